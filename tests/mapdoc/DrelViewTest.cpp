/*
 * Exercises the map view through a test subclass: coordinate conversions, fitting and zooming, the
 * zoom history, keyboard and mouse routing to tools, overlays, opening a linked map, resizing and
 * drawing. Each test gets a fresh document with metre limits and a view built on it, attached to a
 * recording window, alongside a recording host and scripted user services whose recorded texts,
 * requests and beeps the tests read. Most tests call Show first, so the view has a client size and
 * has finished its first paint. The view's own log of tool, menu and drawing events is cleared by
 * Show, so it lists only what the test itself causes.
 */
#include "mapdoc/DrelView.h"
#include "mapdoc/MapOverlay.h"

#include "platform/DrawInterrupt.h"
#include "platform/VirtualKeys.h"
#include "tests/mapdoc/DocTestSupport.h"
#include "tests/mapdoc/ViewTestSupport.h"
#include "tests/support/ScriptedInputQueue.h"
#include "tests/support/TestSupport.h"

#include <QImage>

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Limits are given as left, top, right, bottom with y growing upwards, so top exceeds bottom.
// Enlarging 2000 x 1000 by 1.02 about (1000, 500) gives 2040 x 1020, that is -20..2020 by
// -10..1010, exactly twice as wide as high.
const CMapRect kLimits(0, 1000, 2000, 0);
// The limits enlarged by 1.02, which fill a 400 x 200 client exactly.
const CMapRect kFullExtent(-20, 1010, 2020, -10);

// Checks each side on its own, so a failure names the side; the default tolerance absorbs floating
// error from the scale arithmetic.
void ExpectRectNear(const CMapRect& actual, const CMapRect& expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.left, expected.left, tolerance);
    EXPECT_NEAR(actual.top, expected.top, tolerance);
    EXPECT_NEAR(actual.right, expected.right, tolerance);
    EXPECT_NEAR(actual.bottom, expected.bottom, tolerance);
}

// Drops the alpha channel so the pixel compares directly with RGB() values.
COLORREF PixelAt(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

class DrelViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // MapToolMode and the right-click flag are process-wide, so each test starts them at 0;
        // the document gets its limits before the view is built on it.
        MapToolMode = 0;
        SetRightClickFlag(0);
        SetMetreMap(doc, kLimits);
        view = std::make_unique<CTestView>(doc);
        view->SetWindow(&window);
    }

    // The window's first size and first paint, after which a resize no
    // longer counts as the first.
    void Show(int width, int height)
    {
        view->OnSize(width, height);
        CDC dc;
        view->OnDraw(dc);
        // Clearing the log leaves only the events caused by the test's own steps.
        view->log.clear();
    }

    // Read by the tests: the host's scale texts, message texts, open requests and flags, the
    // window's invalidation and legend-rebuild counts, and the user's beep count.
    CRecordingViewHost host;
    CScriptedUserServices user;
    CRecordingWindow window;
    CDrelDoc doc;
    // Declared last, so it is destroyed first, before the document it was built on.
    std::unique_ptr<CTestView> view;
};

} // namespace

TEST_F(DrelViewTest, ConversionsRoundHalfUpAndCutTowardsZero)
{
    // Without limits the view starts at (0, 0); one map unit a pixel.
    doc.Settings().limits = CMapRect();
    Show(400, 200);
    // The x scale is the denominator divided by kPixelsPerMetre, so this denominator gives one map
    // unit a pixel; y is negative because client y grows downwards while map y grows upwards.
    view->SetScaleDenominator(kPixelsPerMetre);
    ASSERT_EQ(view->GetOriginX(), 0);
    ASSERT_EQ(view->GetOriginY(), 0);
    ASSERT_EQ(view->GetScaleX(), 1);
    ASSERT_EQ(view->GetScaleY(), -1);

    struct Case {
        double x, y;
        CPoint pixel;
    };
    // Each pixel is the value plus 0.5 cut towards zero, with y negated first: 2.5 gives 3, -2.5
    // gives -2, and y 0.6 becomes -0.6 + 0.5 = -0.1, cut to 0. A NaN coordinate comes out as 0.
    const Case cases[] = {
        {-1.7, 1.7, CPoint(-1, -1)},   // -1.7 + 0.5 cut towards zero
        {-0.6, 0.6, CPoint(0, 0)},
        {2.5, -2.5, CPoint(3, 3)},
        {-2.5, 2.5, CPoint(-2, -2)},
        {1e300, -1e300, CPoint(1000000000, 1000000000)}, // held to the device range
        {-1e300, NAN, CPoint(-1000000000, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view->MapToClient(CMapPoint(c.x, c.y)), c.pixel) << c.x << " " << c.y;

    // The inverse needs no rounding; only y changes sign.
    EXPECT_EQ(view->ClientToMap(10, 20), CMapPoint(10, -20));
    double dx, dy;
    // Sizes are lengths, so no origin is added; only the y sign flips.
    view->ClientSizeToMap(3, 4, dx, dy);
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, -4);
}

TEST_F(DrelViewTest, ClientAndDeviceConversionsRoundTrip)
{
    Show(400, 200);
    view->ZoomToRect(CMapRect(13.3, 87.1, 57.9, 41.2), 0); // a scale and origin with fractions
    // Inside the client area; left of or above it the cut towards zero
    // moves whole numbers by one (-5 + 0.5 becomes -4).
    for (const CPoint& p : {CPoint(0, 0), CPoint(399, 199), CPoint(5, 7), CPoint(123, 45)}) {
        // The round trip is exact here because client values are not negative, where cutting
        // towards zero is the same as rounding down.
        EXPECT_EQ(view->MapToClient(view->ClientToMap(p)), p);
        // A pixel is 1000 / 96 thousandths of an inch.
        const CPoint device = view->MapToDevice(view->ClientToMap(p));
        // Device units are thousandths of an inch, so 96 pixels make 1000; the tolerance of 1
        // covers rounding.
        EXPECT_NEAR(device.x, p.x * 1000.0 / 96, 1);
        EXPECT_NEAR(device.y, p.y * 1000.0 / 96, 1);
        const CMapPoint back = view->DeviceToMap(device);
        const CMapPoint map = view->ClientToMap(p);
        // The print scales are map units per device unit, negative in y, so the y tolerance is
        // negated to keep it positive.
        EXPECT_NEAR(back.x, map.x, view->GetPrintScaleX());
        EXPECT_NEAR(back.y, map.y, -view->GetPrintScaleY());
    }
    const CRect client(10, 20, 300, 150);
    EXPECT_EQ(view->RectToClient(view->ClientRectToMap(client)), client);
    const CMapPoint shape[] = {view->ClientToMap(1, 2), view->ClientToMap(30, 40), view->ClientToMap(7, 9)};
    // Shapes convert point by point with the same rounding as MapToClient.
    EXPECT_EQ(view->ShapeToClientPoints(shape, 3), (std::vector<CPoint>{{1, 2}, {30, 40}, {7, 9}}));
    EXPECT_EQ(view->ShapeToDevicePoints(shape, 3).size(), 3u);
    EXPECT_EQ(view->RectToDevice(view->ClientRectToMap(CRect(0, 0, 96, 96))), CRect(0, 0, 1000, 1000));

    const CMapRect e = view->GetMapExtent();
    // Both corners count as inside, and IsPointInExtent answers 1 or 0; the smallest step past the
    // right edge is already outside.
    EXPECT_EQ(view->IsPointInExtent(CMapPoint(e.left, e.top)), 1);
    EXPECT_EQ(view->IsPointInExtent(CMapPoint(e.right, e.bottom)), 1);
    EXPECT_EQ(view->IsPointInExtent(CMapPoint(e.right + 1e-9, e.bottom)), 0);
}

TEST_F(DrelViewTest, FitRectFillsTheClientCentred)
{
    // No client area yet: nothing changes.
    EXPECT_EQ(view->FitRect(CMapRect(0, 100, 200, 0)), 0);
    // The view keeps its starting denominator of 1.
    EXPECT_EQ(view->GetScaleDenominator(), 1);

    // A size without a paint is enough for fitting.
    view->OnSize(300, 300);
    // Twice as wide as high in a square client: the width fits, the height is centred.
    view->ZoomToRect(CMapRect(0, 100, 200, 0), 0);
    // 200 map units over 300 pixels is 2/3 unit a pixel, so 300 pixels of height show 200 units
    // centred on 50, from -50 to 150.
    ExpectRectNear(view->GetMapExtent(), CMapRect(0, 150, 200, -50));
    // The denominator is the units per pixel times kPixelsPerMetre.
    EXPECT_NEAR(view->GetScaleDenominator(), 200.0 / 300 * kPixelsPerMetre, 1e-9);
    // 0.0000254 m is one thousandth of an inch, so at 1:denominator one device unit covers
    // denominator x 0.0000254 map metres.
    EXPECT_NEAR(view->GetPrintScaleX(), view->GetScaleDenominator() * 0.0000254, 1e-15);
    EXPECT_NEAR(view->GetPrintScaleY(), -view->GetScaleDenominator() * 0.0000254, 1e-15);

    // A single point takes the map's best scale, a tiny rectangle the smallest denominator.
    doc.Settings().optimScale = 5000;
    // A point has no size to fit, so the document's best scale is used, centred on the point.
    ASSERT_EQ(view->FitRect(CMapRect(CMapPoint(7, 8))), 1);
    EXPECT_EQ(view->GetScaleDenominator(), 5000);
    EXPECT_NEAR(view->GetMapExtent().Center().x, 7, 1e-9);
    // Fitting this would need a denominator below the document's smallest, so it is clamped there.
    ASSERT_EQ(view->FitRect(CMapRect(0, 1e-12, 1e-12, 0)), 1);
    EXPECT_EQ(view->GetScaleDenominator(), doc.GetMinUnitsPerPixel());

    // The unbounded extent and broken numbers leave the view as it was.
    EXPECT_EQ(view->FitRect(CLayer::kUnboundedExtent), 0);
    EXPECT_EQ(view->FitRect(CMapRect(NAN, 1, 2, 0)), 0);
    // The refused calls left the earlier denominator in place.
    EXPECT_EQ(view->GetScaleDenominator(), doc.GetMinUnitsPerPixel());
}

TEST_F(DrelViewTest, ZoomToRectRecordsAndShowsTheNewScale)
{
    Show(400, 200);
    // After the first paint the view shows the full extent.
    ASSERT_EQ(view->IsFullExtent(), 1);
    // Counters are read relative to their values now, since Show already repainted.
    const int repaints = window.invalidations;
    window.legendRebuilds = 0;
    host.scaleTexts.clear();

    view->ZoomToRect(CMapRect(100, 300, 300, 200), 0);
    // The rectangle is 2:1 like the 400 x 200 client, so it is shown exactly.
    ExpectRectNear(view->GetMapExtent(), CMapRect(100, 300, 300, 200));
    EXPECT_EQ(view->IsFullExtent(), 0);
    // Two entries, the full-extent marker and the new extent, with the index on the newest.
    EXPECT_EQ(view->GetHistory().GetSize(), 2);
    EXPECT_EQ(view->GetHistory().GetIndex(), 1);
    // One zoom posts one scale text, rebuilds the legend once and repaints once.
    EXPECT_EQ(host.scaleTexts, std::vector<double>{view->GetScaleDenominator()});
    EXPECT_EQ(window.legendRebuilds, 1);
    EXPECT_EQ(window.invalidations, repaints + 1);
    EXPECT_EQ(view->GetLastDrawnScale(), view->GetScaleDenominator());

    // The same extent again is no new entry.
    view->ZoomToRect(CMapRect(100, 300, 300, 200), 0);
    EXPECT_EQ(view->GetHistory().GetSize(), 2);
}

TEST_F(DrelViewTest, ZoomToScaleAtCentresAndStopsAtTheSmallestDenominator)
{
    Show(400, 200);
    // The denominator is set exactly and the extent centred on the given point.
    view->ZoomToScaleAt(1000, CMapPoint(500, 400));
    EXPECT_EQ(view->GetScaleDenominator(), 1000);
    ExpectRectNear(CMapRect(view->GetMapExtent().Center()), CMapRect(CMapPoint(500, 400)), 1e-9);

    // Below the smallest: clamped to it the first time.
    const double minimum = doc.GetMinUnitsPerPixel();
    // A denominator below the smallest is clamped silently, without a beep.
    view->ZoomToScaleAt(minimum / 10, CMapPoint(500, 400));
    EXPECT_EQ(view->GetScaleDenominator(), minimum);
    EXPECT_EQ(user.beeps, 0);

    // '+' there beeps and changes nothing.
    const int entries = view->GetHistory().GetSize();
    const CMapRect before = view->GetMapExtent();
    // Zooming in is impossible at the smallest denominator, so the user hears a beep and the
    // extent and history stay.
    view->OnChar('+', 1, 0);
    EXPECT_EQ(user.beeps, 1);
    EXPECT_EQ(view->GetScaleDenominator(), minimum);
    EXPECT_EQ(view->GetMapExtent(), before);
    EXPECT_EQ(view->GetHistory().GetSize(), entries);

    // '-' doubles the denominator about the centre.
    view->OnChar('-', 1, 0);
    // minimum x 2.
    EXPECT_EQ(view->GetScaleDenominator(), minimum * 2);
    // SetScale keeps the centre, as the check against (500, 400) shows.
    view->SetScale(2000);
    EXPECT_EQ(view->GetScaleDenominator(), 2000);
    ExpectRectNear(CMapRect(view->GetMapExtent().Center()), CMapRect(CMapPoint(500, 400)), 1e-6);
}

TEST_F(DrelViewTest, PreviousAfterFullExtentShowsTheLimitsOfNow)
{
    Show(400, 200);
    view->ZoomToRect(CMapRect(100, 300, 300, 200), 0);
    doc.Settings().limits = CMapRect(0, 2000, 4000, 0);
    // The first entry is a full-extent marker, not a stored rectangle, so going back fits the
    // limits of now: 4000 x 2000 enlarged by 1.02 about (2000, 1000) gives -40..4040 by -20..2020.
    view->ZoomPrevious();
    ExpectRectNear(view->GetMapExtent(), CMapRect(-40, 2020, 4040, -20));
    EXPECT_EQ(view->IsFullExtent(), 1);
    EXPECT_EQ(view->GetHistory().GetIndex(), 0);
    EXPECT_EQ(view->GetHistory().GetSize(), 2);
    view->ZoomPrevious(); // nothing before the first
    EXPECT_EQ(view->GetHistory().GetIndex(), 0);

    // Going forward restores the stored rectangle.
    view->ZoomNext();
    ExpectRectNear(view->GetMapExtent(), CMapRect(100, 300, 300, 200));
    EXPECT_EQ(view->IsFullExtent(), 0);
    EXPECT_EQ(view->GetHistory().GetIndex(), 1);
}

TEST_F(DrelViewTest, MovingAfterGoingBackDropsTheEntriesAhead)
{
    Show(400, 200);
    view->ZoomToRect(CMapRect(100, 300, 300, 200), 0);
    view->ZoomToRect(CMapRect(120, 280, 160, 260), 0);
    // Back to the middle of three entries.
    view->ZoomPrevious();
    ASSERT_EQ(view->GetHistory().GetIndex(), 1);
    ASSERT_EQ(view->GetHistory().GetSize(), 3);

    // Moving after going back replaces the entries ahead of the index: the 120..160 entry gives
    // way to the panned extent, so the size stays 3.
    view->PanBy(50, 0);
    // PanBy(50, 0) moved the shown extent 50 map units to the left.
    ExpectRectNear(view->GetMapExtent(), CMapRect(50, 300, 250, 200));
    EXPECT_EQ(view->GetHistory().GetIndex(), 2);
    ASSERT_EQ(view->GetHistory().GetSize(), 3);
    ExpectRectNear(view->GetHistory().GetAt(2), CMapRect(50, 300, 250, 200));
    view->ZoomNext(); // nothing ahead any more
    ExpectRectNear(view->GetMapExtent(), CMapRect(50, 300, 250, 200));

    // CenterOn keeps the size of the extent (200 x 100) and adds an entry.
    view->CenterOn(CMapPoint(0, 0));
    ExpectRectNear(view->GetMapExtent(), CMapRect(-100, 50, 100, -50));
    EXPECT_EQ(view->GetHistory().GetSize(), 4);
}

TEST_F(DrelViewTest, FullExtentWithoutLimitsIsOneToOneWhereTheViewIs)
{
    Show(400, 200);
    view->ZoomToRect(CMapRect(100, 300, 300, 200), 0);
    const int entries = view->GetHistory().GetSize();
    doc.Settings().limits = CMapRect();
    // Without limits the full extent is 1:1, keeping the top-left corner where it was (100, 300),
    // and no history entry is added.
    view->ZoomToFullExtent();
    EXPECT_EQ(view->GetScaleDenominator(), 1);
    EXPECT_EQ(view->GetOriginX(), 100);
    EXPECT_EQ(view->GetOriginY(), 300);
    EXPECT_EQ(view->GetScaleX(), 1.0 / kPixelsPerMetre);
    EXPECT_EQ(view->GetHistory().GetSize(), entries);
}

TEST_F(DrelViewTest, ZoomToLayerRefusesExtentsItCannotShow)
{
    // ZoomToLayer looks the layer's extent up in this fake data by layer name.
    CFakeLayerData data;
    Show(400, 200);
    auto layer = MakeExtentLayer("Roads", CMapRect());
    // No entry for the layer yet; an empty and an unbounded extent are refused too.
    EXPECT_EQ(view->ZoomToLayer(*layer), 0); // no data
    data.layerExtents["Roads"] = CMapRect();
    EXPECT_EQ(view->ZoomToLayer(*layer), 0);
    data.layerExtents["Roads"] = CLayer::kUnboundedExtent;
    EXPECT_EQ(view->ZoomToLayer(*layer), 0);
    // Refused zooms add nothing to the history.
    EXPECT_EQ(view->GetHistory().GetSize(), 1);
    data.layerExtents["Roads"] = CMapRect(100, 300, 300, 200);
    EXPECT_EQ(view->ZoomToLayer(*layer), 1);
    ExpectRectNear(view->GetMapExtent(), CMapRect(100, 300, 300, 200));
}

TEST_F(DrelViewTest, NavigationKeysMoveByHalfTheExtent)
{
    Show(400, 200);
    // The extent is 200 x 100, so half steps are 50 up or down and 100 left or right.
    view->ZoomToRect(CMapRect(100, 300, 300, 200), 0);
    struct Case {
        int key;
        CMapRect expected;
    };
    const Case cases[] = {
        {VK_PRIOR, CMapRect(100, 350, 300, 250)},
        {VK_NEXT, CMapRect(100, 300, 300, 200)},
        {VK_END, CMapRect(200, 300, 400, 200)},
        {VK_HOME, CMapRect(100, 300, 300, 200)},
    };
    // Each key move adds one history entry.
    int entries = view->GetHistory().GetSize();
    for (const Case& c : cases) {
        view->OnKeyDown(c.key, 1, 0);
        ExpectRectNear(view->GetMapExtent(), c.expected);
        EXPECT_EQ(view->GetHistory().GetSize(), ++entries) << c.key;
    }
}

TEST_F(DrelViewTest, EscEndsTheToolThatMayQuitAndOtherKeysReachIt)
{
    Show(400, 200);
    // The test view makes a tool only for the modes listed here.
    view->modesWithTool = {4};
    MapToolMode = 4;
    // Makes the tool for the current MapToolMode and remembers that mode.
    ASSERT_EQ(view->CreateToolForMode(), 1);
    EXPECT_EQ(view->GetLastToolMode(), 4);
    auto* tool = static_cast<CRecordingTool*>(view->GetTool());

    // Keys other than Esc go to the tool, logged by code: VK_DELETE is 46, 'A' is 65.
    view->OnKeyDown(VK_DELETE, 1, 0);
    view->OnKeyDown('A', 1, 0);
    // With mayQuit 0 the tool refuses Esc: it stays and the mode is kept.
    tool->mayQuit = 0;
    view->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(view->GetTool(), tool);
    EXPECT_EQ(MapToolMode, 4);

    // A child tool takes the keys of its parent.
    tool->SetChild(std::make_unique<CRecordingTool>(view.get(), view->logOwner, "child"));
    // Return (13) is logged by the child, not by tool4.
    view->OnKeyDown(VK_RETURN, 1, 0);

    // Esc over the child ends the child only, in the tool's own mode;
    // the next Esc ends the tool.
    tool->mayQuit = 1;
    // Another mode was chosen meanwhile; Esc over the child deletes only the child without asking
    // the tool and sets the tool's mode 4 back.
    MapToolMode = 1;
    view->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(view->GetTool(), tool);
    EXPECT_EQ(tool->GetChild(), nullptr);
    EXPECT_EQ(MapToolMode, 4);
    // The tool agrees to quit, is deleted, and the mode falls to 0.
    view->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(view->GetTool(), nullptr);
    EXPECT_EQ(MapToolMode, 0);
    EXPECT_EQ(view->log, (std::vector<std::string>{"tool4 key 46", "tool4 key 65", "tool4 may quit",
                                                   "child key 13", "child deleted", "tool4 may quit",
                                                   "tool4 deleted"}));
    // Without a tool Esc just sets mode 0.
    MapToolMode = 3;
    // With no tool to ask, Esc just sets the mode.
    view->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(MapToolMode, 0);
}

TEST_F(DrelViewTest, ActivationTakesUpTheToolModeUnlessTheToolHoldsChanges)
{
    Show(400, 200);
    view->modesWithTool = {4, 5};
    MapToolMode = 4;
    ASSERT_EQ(view->CreateToolForMode(), 1);

    // Leaving: a tool without changes goes, one with changes stays.
    view->SyncToolMode(0);
    EXPECT_EQ(view->GetTool(), nullptr);
    ASSERT_EQ(view->CreateToolForMode(), 1);
    auto* tool = static_cast<CRecordingTool*>(view->GetTool());
    tool->SetModified(1);
    view->SyncToolMode(0);
    EXPECT_EQ(view->GetTool(), tool);

    // Entering in the tool's own mode changes nothing.
    host.scaleTexts.clear();
    // SyncToolMode(1) enters it again; in the tool's own mode nothing changes and no scale text is
    // posted.
    view->SyncToolMode(1);
    EXPECT_EQ(view->GetTool(), tool);
    EXPECT_TRUE(host.scaleTexts.empty());

    // Another mode was chosen meanwhile: the changes win and their mode comes back.
    tool->SetChild(std::make_unique<CRecordingTool>(view.get(), view->logOwner, "child"));
    MapToolMode = 5;
    // The modified tool stays, loses its child and puts its mode 4 back over the mode chosen
    // meanwhile.
    view->SyncToolMode(1);
    EXPECT_EQ(view->GetTool(), tool);
    EXPECT_EQ(tool->GetChild(), nullptr);
    EXPECT_EQ(MapToolMode, 4);

    // Without changes the tool goes and the view takes the mode of now.
    tool->SetModified(0);
    MapToolMode = 5;
    // An unmodified tool is deleted and the chosen mode 5 is kept.
    view->SyncToolMode(1);
    EXPECT_EQ(view->GetTool(), nullptr);
    // Both entries since the clear, the one that restored mode 4 and this one, posted a scale
    // text, hence two below.
    EXPECT_EQ(MapToolMode, 5);
    // The scale box shows this view's scale then, as it does for a view without a tool.
    EXPECT_EQ(host.scaleTexts, std::vector<double>(2, view->GetScaleDenominator()));
}

TEST_F(DrelViewTest, ClearingOverlaysEmptiesTheStatusPaneAndRepaints)
{
    Show(400, 200);
    // A minimal overlay with a fixed 2 x 2 client rectangle.
    struct CMark : CMapOverlay {
        void Draw(CDC&, CDrelView&) override {}
        bool GetRect(CDrelView&, CRect& rect) override
        {
            rect = CRect(0, 0, 2, 2);
            return true;
        }
    };
    // Clearing an empty list posts no message text.
    view->ClearOverlays();
    EXPECT_TRUE(host.messageTexts.empty());
    view->AddOverlay(std::make_unique<CMark>());
    const int before = window.invalidations;
    // With an overlay present, clearing posts one empty message text and one repaint.
    view->ClearOverlays();
    EXPECT_EQ(view->GetOverlayCount(), 0);
    EXPECT_EQ(host.messageTexts, std::vector<std::string>{""});
    EXPECT_EQ(window.invalidations, before + 1);
}

TEST_F(DrelViewTest, AnotherMapOpensOnlyForLinkedMapsLeavingTheirLimitsOrBestScale)
{
    Show(400, 200);
    doc.SetPathName("/maps/city.map");
    // Settings for an automatic switch to another map, with 1000 as the best denominator.
    doc.Settings().autoLoad = 1;
    doc.Settings().optimScale = 1000;
    // The host reports that a map was opened for any request.
    host.opensMap = true;

    // Not linked: never asked.
    view->ZoomToRect(CMapRect(10, 300, 210, 200), 1);
    EXPECT_TRUE(host.openRequests.empty());
    ExpectRectNear(view->GetMapExtent(), CMapRect(10, 300, 210, 200));

    // The linked path equals the document's own path, which makes this map linked.
    host.linkedPath = "/maps/city.map";
    // Inside the limits at a denominator above the best one: kept.
    view->SetScale(1500);
    EXPECT_TRUE(host.openRequests.empty());
    EXPECT_EQ(view->GetScaleDenominator(), 1500);
    const CMapRect here = view->GetMapExtent();
    const int entries = view->GetHistory().GetSize();

    // Leaving the limits: another map is opened and this view stays.
    view->OnKeyDown(VK_HOME, 1, 0);
    ASSERT_EQ(host.openRequests.size(), 1u);
    EXPECT_EQ(host.openRequests[0].units, kUnitsMetres);
    EXPECT_EQ(host.openRequests[0].ownPath, "/maps/city.map");
    EXPECT_LT(host.openRequests[0].extent.left, 0);
    EXPECT_EQ(view->GetMapExtent(), here);
    EXPECT_EQ(view->GetHistory().GetSize(), entries);

    // Zooming in below the best scale asks too; no map found goes on.
    host.opensMap = false;
    // 500 is below the best 1000, so the host is asked; nothing opens, and the view takes 500
    // itself.
    view->SetScale(500);
    EXPECT_EQ(host.openRequests.size(), 2u);
    EXPECT_EQ(view->GetScaleDenominator(), 500);
}

TEST_F(DrelViewTest, ResizeRefitsOnlyWhileTheFullExtentShows)
{
    Show(400, 200);
    ExpectRectNear(view->GetMapExtent(), kFullExtent);
    // While the full extent shows, a resize refits the same extent and adds no entry.
    view->OnSize(800, 400);
    ExpectRectNear(view->GetMapExtent(), kFullExtent);
    EXPECT_EQ(view->GetHistory().GetSize(), 1);

    view->ZoomToRect(CMapRect(100, 300, 300, 200), 0);
    const double scale = view->GetScaleDenominator();
    // Now the denominator and top-left corner are kept: at 800 x 400 the 200 x 100 rectangle gave
    // 0.25 units a pixel, so 400 x 200 shows 100 x 50, from 100..200 and 250..300.
    view->OnSize(400, 200);
    EXPECT_EQ(view->GetScaleDenominator(), scale);
    EXPECT_EQ(view->GetOriginX(), 100);
    EXPECT_EQ(view->GetOriginY(), 300);
    ExpectRectNear(view->GetMapExtent(), CMapRect(100, 300, 200, 250));
}

TEST_F(DrelViewTest, FirstShowFitsTheFullExtentAndTheOverview)
{
    // The window hands this second view out as its overview.
    CTestView overview(doc);
    overview.OnSize(100, 100);
    window.overview = &overview;
    // Before any size the view only marks the full extent.
    view->OnInitialUpdate();
    EXPECT_EQ(view->IsFullExtent(), 1);
    EXPECT_EQ(view->GetHistory().GetSize(), 1); // the full-extent marker; no client yet
    view->OnSize(400, 200);
    ExpectRectNear(view->GetMapExtent(), kFullExtent);
    // The overview fits the limits enlarged by 1.04 into its square: 2080 wide about x 1000 gives
    // -40..2040, and 2080 high about y 500 gives -540..1540.
    ExpectRectNear(overview.GetMapExtent(), CMapRect(-40, 1540, 2040, -540));
    EXPECT_EQ(view->GetHistory().GetSize(), 1);
}

TEST_F(DrelViewTest, DrawingFillsTheWindowAndTheBackBufferFromShownLayers)
{
    // A, a hidden group with B and a nested group with C, then D.
    doc.AddLayer(MakeExtentLayer("A", CMapRect(0, 1000, 500, 0)), false);
    doc.AddLayer(MakeGroup("G", 2, 0), false);
    doc.AddLayer(MakeExtentLayer("B", CMapRect(600, 1000, 1000, 0)), false);
    doc.AddLayer(MakeGroup("H", 1, CLayer::kShown), false);
    doc.AddLayer(MakeExtentLayer("C", CMapRect(600, 1000, 1000, 0)), false);
    doc.AddLayer(MakeExtentLayer("D", CMapRect(1500, 1000, 2000, 0)), false);
    doc.AddLayer(MakeExtentLayer("E", CMapRect(1100, 1000, 1400, 0), 0), false); // hidden
    // The test view fills each layer's extent with the colour listed for its name.
    view->colours = {{"A", RGB(255, 0, 0)}, {"B", RGB(0, 0, 255)}, {"C", RGB(0, 0, 255)},
                     {"D", RGB(0, 255, 0)}, {"E", RGB(0, 0, 0)}};
    view->OnSize(400, 200);

    QImage image(400, 200, QImage::Format_RGB32);
    // Black marks pixels nothing was drawn on; the window background comes out white.
    image.fill(Qt::black);
    {
        CDC dc(image);
        view->OnDraw(dc);
        // Drawing leaves the DC's map mode back at MM_TEXT.
        EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
    }
    // Only A and D draw: B is in hidden G, C is in H inside G, and E is hidden itself.
    EXPECT_EQ(view->Drawn("layer "), (std::vector<std::string>{"A", "D"}));
    EXPECT_EQ(view->Drawn("labels "), (std::vector<std::string>{"A", "D"}));
    // The back buffer is kept, the memory DC released and the drawing flag cleared once painting
    // ends.
    EXPECT_TRUE(view->HasBackBuffer());
    EXPECT_EQ(view->GetMemoryDC(), nullptr);
    EXPECT_EQ(view->IsDrawing(), 0);
    // Pixels at the middle of A, of B's and E's places, and of D; the
    // border outside the limits is the window's colour.
    const CPoint a = view->MapToClient(CMapPoint(250, 500));
    const CPoint b = view->MapToClient(CMapPoint(800, 500));
    const CPoint d = view->MapToClient(CMapPoint(1750, 500));
    const CPoint e = view->MapToClient(CMapPoint(1250, 500));
    const CPoint border = view->MapToClient(CMapPoint(-10, 500));
    EXPECT_EQ(PixelAt(image, a.x, a.y), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(image, b.x, b.y), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(image, d.x, d.y), RGB(0, 255, 0));
    EXPECT_EQ(PixelAt(image, e.x, e.y), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(image, border.x, border.y), RGB(255, 255, 255));

    // Only the overlays changed: the buffer is copied, no layer drawn.
    view->log.clear();
    // An overlays hint keeps the back buffer, so the next paint copies it and draws no layer.
    view->OnUpdate(doc, MakeHint(0, kHintOverlays));
    EXPECT_TRUE(view->HasBackBuffer());
    QImage copy(400, 200, QImage::Format_RGB32);
    copy.fill(Qt::black);
    {
        CDC dc(copy);
        view->OnDraw(dc);
    }
    EXPECT_TRUE(view->Drawn("layer ").empty());
    EXPECT_EQ(copy, image);

    // Opening the group shows C; a redraw hint draws anew.
    doc.SetLayerVisible(doc.GetLayer(1), true);
    view->log.clear();
    // A redraw hint drops the back buffer, so the next paint draws every shown layer again.
    view->OnUpdate(doc, MakeHint(0, kHintRedraw));
    EXPECT_FALSE(view->HasBackBuffer());
    {
        CDC dc(image);
        view->OnDraw(dc);
    }
    EXPECT_EQ(view->Drawn("layer "), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(PixelAt(image, b.x, b.y), RGB(0, 0, 255));
}

TEST_F(DrelViewTest, LabelPassStopsOnEscAndTheNextPassStartsAfresh)
{
    CScriptedInputQueue queue;
    for (const char* name : {"A", "B", "C"})
        doc.AddLayer(MakeExtentLayer(name, CMapRect(0, 1000, 500, 0)), false);
    view->OnSize(400, 200);
    // Runs after each layer's labels; queuing Esc after A stops the label pass.
    view->afterLabels = [&](const std::string& name) {
        if (name == "A")
            queue.waiting.push_back({CWaitingInput::kKeyDown, VK_ESCAPE});
    };
    QImage image(400, 200, QImage::Format_RGB32);
    {
        CDC dc(image);
        view->OnDraw(dc);
    }
    EXPECT_EQ(view->Drawn("labels "), (std::vector<std::string>{"A"}));
    // The view took the Esc from the queue instead of leaving it for later.
    EXPECT_TRUE(queue.kept.empty()); // Esc was taken
    // The stop flag records that drawing was interrupted.
    EXPECT_EQ(GetDrawStopFlag(), 1);
    // The buffer is kept, holding the labels drawn before the stop.
    EXPECT_TRUE(view->HasBackBuffer()); // with the labels drawn so far

    view->afterLabels = nullptr;
    view->log.clear();
    // A redraw starts a fresh pass that clears the stop flag and draws all labels.
    view->Redraw();
    {
        CDC dc(image);
        view->OnDraw(dc);
    }
    EXPECT_EQ(view->Drawn("labels "), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(GetDrawStopFlag(), 0);
}

TEST_F(DrelViewTest, ContextMenuAfterAStoppingRightClickIsNotShown)
{
    // Marks a right click that stopped drawing.
    SetRightClickFlag(1);
    // That right click's menu is swallowed and the flag cleared, so only the next one shows a menu
    // and records its point.
    view->OnContextMenu(5, 6);
    EXPECT_TRUE(view->log.empty());
    EXPECT_EQ(GetRightClickFlag(), 0);
    view->OnContextMenu(5, 6);
    EXPECT_EQ(view->log, std::vector<std::string>{"menu 5,6"});
    EXPECT_EQ(view->GetContextPoint(), CPoint(5, 6));
}

TEST_F(DrelViewTest, DoubleClickGoesToTheToolThenToTheMapCommands)
{
    CTempDir dir;
    Show(400, 200);
    // With no tool in mode 0, Ctrl-double-click runs the point-in-map command and a plain one the
    // objects-at-point command.
    view->OnLButtonDblClk(MK_LBUTTON | MK_CONTROL, 10, 20);
    view->OnLButtonDblClk(MK_LBUTTON, 10, 20);
    EXPECT_EQ(view->log, (std::vector<std::string>{"point in map", "objects at point"}));
    EXPECT_EQ(view->GetContextPoint(), CPoint(10, 20));

    // Switched off in the configuration file.
    WriteWholeFile(dir.File("drel.ini"), "[Options]\r\nLB_DBLCLK=0\r\n");
    host.configPath = dir.File("drel.ini");
    CTestView other(doc);
    // A view made after the file is in place logs nothing on double click.
    other.OnLButtonDblClk(MK_LBUTTON, 10, 20);
    EXPECT_TRUE(other.log.empty());
}

TEST_F(DrelViewTest, MouseButtonMakesTheToolOfTheMode)
{
    Show(400, 200);
    view->modesWithTool = {1};
    view->OnLButtonDown(MK_LBUTTON, 3, 4); // mode 0 has no tool here
    EXPECT_EQ(view->GetTool(), nullptr);
    MapToolMode = 1;
    // In mode 1 the press creates the tool and is then passed to it.
    view->OnLButtonDown(MK_LBUTTON, 3, 4);
    ASSERT_NE(view->GetTool(), nullptr);
    EXPECT_EQ(view->log, std::vector<std::string>{"tool1 down 3,4"});
}
