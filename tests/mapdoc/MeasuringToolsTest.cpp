// Distance, area and perimeter, azimuth, point coordinates and the
// distance along the road, with their result boxes and their rubber bands.

#include "mapdoc/AreaPerimeterTool.h"
#include "mapdoc/AzimuthTool.h"
#include "mapdoc/DistanceTool.h"
#include "mapdoc/PointCoordTool.h"
#include "mapdoc/PointOverlay.h"
#include "mapdoc/RoadDistance.h"
#include "mapdoc/TextOverlay.h"
#include "platform/VirtualKeys.h"
#include "tests/mapdoc/ToolTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// 400 x 200 pixels over 2040 x 1020 metres: 5.1 m a pixel, the client
// origin at (-20, 1010).
const CMapRect kLimits(0, 1000, 2000, 0);
// 2040 m over 400 pixels gives 5.1 m a pixel. A pixel x lies at -20 + 5.1·x metres and a pixel y
// at 1010 - 5.1·y, so a click at (100, 100) lands on (490, 500).
constexpr double kMetresPerPixel = 5.1;

// Each test gets a fresh document with the metre map of kLimits and a tool fixture over it. Its
// window's result boxes are recorded, so results are read from boxes.log, boxes.open and
// boxes.Last().
class MeasuringToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // MapToolMode is not a member of the fixture, so it is set back to 0 both before and after
        // each test, keeping a mode chosen in one test out of the next.
        MapToolMode = 0;
        SetMetreMap(doc, kLimits);
        f = std::make_unique<CToolFixture>(doc);
        f->view->realTools = true;
        f->window.boxes = &boxes;
    }
    void TearDown() override { MapToolMode = 0; }

    template <class Tool>
    Tool& Use(int mode)
    {
        // The tests pass these modes: 5 for distance, 6 for area and perimeter, 19 for azimuth, 22
        // for point coordinates and 23 for road distance.
        Tool* tool = f->Use<Tool>(mode);
        EXPECT_NE(tool, nullptr);
        return *tool;
    }
    // The move comes before the press so the view sees the cursor at the clicked point, as the
    // tools that track the cursor need.
    void Click(int x, int y)
    {
        f->view->OnMouseMove(0, x, y);
        f->view->OnLButtonDown(MK_LBUTTON, x, y);
        f->view->OnLButtonUp(0, x, y);
    }
    // Turns a pixel length into kilometres: Km(100) = 100 · 5.1 · 0.001 = 0.51.
    static double Km(int pixels) { return pixels * kMetresPerPixel * 0.001; }

    CRecordingViewHost host;
    CScriptedUserServices user;
    CRecordingBoxes boxes;
    CDrelDoc doc;
    // f is declared after doc and boxes, so it is destroyed before them.
    std::unique_ptr<CToolFixture> f;
};

} // namespace

TEST_F(MeasuringToolsTest, DistanceAlongClickedPoints)
{
    auto& tool = Use<CDistanceTool>(5);
    // Before a click a move measures nothing.
    f->view->OnMouseMove(0, 50, 50);
    EXPECT_TRUE(boxes.log.empty());
    Click(100, 100);
    EXPECT_TRUE(f->SurfaceIsMap());
    f->view->OnMouseMove(0, 200, 100);
    // The pair is the open segment under the cursor, then the fixed total: (100, 100) to (200,
    // 100) is 100 pixels, 0.51 km, with nothing fixed yet.
    EXPECT_EQ(boxes.Last(), CRecordingBoxes::Pair("distance", Km(100), 0));
    EXPECT_FALSE(f->SurfaceIsMap());
    f->view->OnLButtonDown(MK_LBUTTON, 200, 100);
    // The press fixes the point: the 0.51 km moves into the total and the open segment drops to 0.
    EXPECT_EQ(boxes.Last(), CRecordingBoxes::Pair("distance", 0, Km(100)));
    // The same point twice: a segment of no length.
    f->view->OnLButtonDown(MK_LBUTTON, 200, 100);
    // A press on the last point still adds it, giving three points, while the total stays 0.51.
    EXPECT_EQ(tool.GetPoints().GetSize(), 3);
    EXPECT_EQ(boxes.Last(), CRecordingBoxes::Pair("distance", 0, Km(100)));
    f->view->OnMouseMove(0, 200, 160);
    EXPECT_EQ(boxes.Last(), CRecordingBoxes::Pair("distance", Km(60), Km(100)));

    // A redraw takes the band away until the next move.
    f->view->Redraw();
    f->Paint();
    const int lineOnly = f->MarkedPixels();
    // After the redraw only the fixed line is painted: 100 pixels from (100, 100) to (200, 100),
    // and the zero-length segment adds none.
    EXPECT_EQ(lineOnly, 100);
    EXPECT_TRUE(tool.GetCursorPoint() == tool.GetPoints()[2]);
    f->view->OnMouseMove(0, 200, 150);
    // Moving to (200, 150) adds the band's 50 pixels.
    EXPECT_EQ(f->MarkedPixels(), lineOnly + 50);
    // A copy of the map shows line and band again.
    f->Paint();
    EXPECT_EQ(f->MarkedPixels(), lineOnly + 50);

    // Delete takes the last point; the band runs from the one before.
    f->view->OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_EQ(tool.GetPoints().GetSize(), 2);
    // Two points are left, and the band from (200, 100) to the cursor at (200, 150) measures 50
    // pixels.
    EXPECT_EQ(boxes.Last(), CRecordingBoxes::Pair("distance", Km(50), Km(100)));
    f->view->OnKeyDown(VK_DELETE, 1, 0);
    // One point is left: the band runs from (100, 100) to (200, 150), hypot(100, 50) pixels ≈
    // 0.570 km, and there is no total.
    EXPECT_EQ(boxes.Last(), CRecordingBoxes::Pair("distance", std::hypot(Km(100), Km(50)), 0));
    f->view->OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_EQ(tool.GetPoints().GetSize(), 0);
    EXPECT_EQ(boxes.Last(), CRecordingBoxes::Pair("distance", 0, 0));
    EXPECT_TRUE(f->SurfaceIsMap());
    // Delete with no points left is still accepted.
    f->view->OnKeyDown(VK_DELETE, 1, 0);

    // Clearing the measurement, and a double click ending it.
    Click(10, 10);
    Click(60, 10);
    f->view->ClearMeasurements();
    EXPECT_EQ(tool.GetPoints().GetSize(), 0);
    EXPECT_EQ(boxes.Last(), CRecordingBoxes::Pair("distance", 0, 0));
    // The repaint it asked for takes the line off.
    f->window.UpdateView();
    EXPECT_TRUE(f->SurfaceIsMap());
    Click(10, 10);
    Click(60, 10);
    // The double click ends the measurement: line, band and box all go, and the status text is
    // emptied.
    f->view->OnLButtonDblClk(MK_LBUTTON, 60, 10);
    EXPECT_TRUE(f->SurfaceIsMap());
    EXPECT_EQ(boxes.open, 0);
    EXPECT_EQ(host.messageTexts.back(), "");
    f->view->OnSetCursor(0);
    EXPECT_EQ(f->window.cursor, 113);
}

TEST_F(MeasuringToolsTest, DeleteWithOnePointShowsZeroAndLeavesNoPoints)
{
    auto& tool = Use<CDistanceTool>(5);
    Click(100, 100);
    f->view->OnMouseMove(0, 150, 100);
    // The move puts a band on the only point; Delete takes both the point and the band.
    f->view->OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_EQ(boxes.Last(), CRecordingBoxes::Pair("distance", 0, 0));
    EXPECT_EQ(tool.GetPoints().GetSize(), 0);
    EXPECT_TRUE(f->SurfaceIsMap());
}

TEST_F(MeasuringToolsTest, AreaAndPerimeterCloseTheRing)
{
    auto& tool = Use<CAreaPerimeterTool>(6);
    Click(100, 100);
    Click(200, 100);
    // Two points: no area, there and back.
    EXPECT_EQ(boxes.Last(), CRecordingBoxes::Pair("area", 0, 2 * Km(100)));
    Click(200, 150);
    const double side = Km(100), up = Km(50);
    // The triangle has legs side = 0.51 km and up = 0.255 km. Its area is 0.51 · 0.255 / 2 ≈
    // 0.0650 km², and its perimeter is 0.51 + 0.255 + hypot ≈ 1.335 km.
    EXPECT_EQ(boxes.Last(), CRecordingBoxes::Pair("area", side * up / 2, side + up + std::hypot(side, up)));
    EXPECT_NEAR(tool.GetAreaKm2(), side * up / 2, 1e-12);
    f->view->OnMouseMove(0, 100, 150);
    f->view->OnKeyDown(VK_DELETE, 1, 0);
    // The cursor at (100, 150) adds nothing here, so after Delete the box is back to the two-point
    // values.
    EXPECT_EQ(boxes.Last(), CRecordingBoxes::Pair("area", 0, 2 * Km(100)));
    f->view->Redraw();
    f->Paint();
    f->view->OnMouseMove(0, 250, 20);
    f->view->OnLButtonDblClk(MK_LBUTTON, 250, 20);
    EXPECT_TRUE(f->SurfaceIsMap());
    EXPECT_EQ(boxes.open, 0);
    EXPECT_EQ(tool.GetPoints().GetSize(), 0);
}

// Another tool, Esc, or leaving the view take the drawn lines off the
// window with the tool that drew them.
TEST_F(MeasuringToolsTest, TheLinesGoWithTheirTool)
{
    // The cases run in turn on one fixture, so each ending must leave the view clean for the next.
    struct Case {
        const char* name;
        int mode;
        std::function<void(CToolFixture&)> end;
    };
    const Case cases[] = {
        {"distance, then another tool", 5, [](CToolFixture& f) { f.view->SetToolMode(0); }},
        {"area, then another tool", 6, [](CToolFixture& f) { f.view->SetToolMode(4); }},
        {"distance, then Esc", 5, [](CToolFixture& f) { f.view->OnKeyDown(VK_ESCAPE, 1, 0); }},
        {"area, then the view left", 6, [](CToolFixture& f) { f.view->SyncToolMode(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f->view->SetToolMode(c.mode);
        ASSERT_TRUE(f->view->CreateToolForMode());
        Click(100, 100);
        Click(200, 100);
        Click(200, 150);
        f->view->OnMouseMove(0, 120, 40);
        // Asserted first so the checks after the ending show the lines were taken off, not never
        // drawn.
        ASSERT_FALSE(f->SurfaceIsMap());
        c.end(*f);
        EXPECT_EQ(f->view->GetTool(), nullptr);
        EXPECT_TRUE(f->SurfaceIsMap());
        EXPECT_EQ(boxes.open, 0);
    }
}

TEST_F(MeasuringToolsTest, AzimuthShowsNothingBeforeAClick)
{
    auto& tool = Use<CAzimuthTool>(19);
    f->view->OnMouseMove(0, 50, 50);
    EXPECT_TRUE(boxes.log.empty());
    EXPECT_FALSE(tool.IsShown());
    f->view->OnLButtonDown(MK_LBUTTON, 100, 100);
    f->view->OnMouseMove(0, 200, 100);
    // A move east along the pixel row gives azimuth 90 and back azimuth 270.
    EXPECT_EQ(boxes.Last(), CRecordingBoxes::Pair("azimuth", 90, 270));
    f->view->OnMouseMove(0, 100, 20);
    // Pixel y falling means map y rising, so (100, 20) is due north: 0 and 180.
    EXPECT_EQ(boxes.Last(), CRecordingBoxes::Pair("azimuth", 0, 180));
    EXPECT_FALSE(f->SurfaceIsMap());
    f->view->OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_TRUE(f->SurfaceIsMap());
    // Delete takes the line off the window, but the box stays open.
    EXPECT_EQ(boxes.open, 1);
    f->view->OnLButtonDown(MK_LBUTTON, 100, 100);
    f->view->OnMouseMove(0, 120, 120);
    f->view->OnLButtonDblClk(MK_LBUTTON, 120, 120);
    EXPECT_TRUE(f->SurfaceIsMap());
    EXPECT_EQ(boxes.open, 0);
}

TEST_F(MeasuringToolsTest, PointCoordinatesByMapUnits)
{
    const CMapPoint p(12.3456, 54.6789);
    struct Case {
        int units;
        std::string text;
    };
    // Metres show two decimals, and kilometres and nautical miles three. Degrees join the
    // longitude and latitude texts with a space.
    const Case cases[] = {
        {kUnitsMetres, "(12.35; 54.68)"},
        {kUnitsKilometres, "(12.346; 54.679)"},
        {kUnitsNauticalMiles, "(12.346; 54.679)"},
        {kUnitsDegrees, p.FormatLongitude(0) + " " + p.FormatLatitude(0)},
    };
    for (const Case& c : cases) {
        doc.Settings().mapUnits = c.units;
        EXPECT_EQ(CPointCoordTool::FormatPoint(doc, p), c.text);
    }
    EXPECT_NE(cases[3].text.find('"'), std::string::npos);

    // Units go back to metres so the label below reads in metres.
    doc.Settings().mapUnits = kUnitsMetres;
    Use<CPointCoordTool>(22);
    f->view->OnLButtonDown(MK_LBUTTON, 100, 100);
    // The second press at (120, 100) is map (592, 500).
    f->view->OnLButtonDown(MK_LBUTTON, 120, 100);
    // One marker and its label: the click before is cleared.
    ASSERT_EQ(f->view->GetOverlayCount(), 2);
    EXPECT_NE(dynamic_cast<CPointOverlay*>(f->view->GetOverlay(0)), nullptr);
    auto* label = dynamic_cast<CTextOverlay*>(f->view->GetOverlay(1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), "(592.00; 500.00)");
}

TEST_F(MeasuringToolsTest, ObjectAreaAndLengthBoxesAreMadeOnceAndClosedWithTheOverlays)
{
    f->view->ShowAreaPopup("Parkas", 0.25);
    f->view->ShowAreaPopup("Aikštė", 0.5);
    f->view->ShowLengthPopup("Gatvė", 1.5);
    // The second area call reuses the open object-area box. The log has one open line per kind,
    // and each entry writes its value and a 0.000 with three decimals.
    EXPECT_EQ(boxes.log, (std::vector<std::string>{"open object-area", "object-area Parkas 0.250 0.000",
                                                   "object-area Aikštė 0.500 0.000", "open object-length",
                                                   "object-length Gatvė 1.500 0.000"}));
    f->view->ClearOverlays();
    EXPECT_EQ(boxes.open, 0);
}

// ------------------------------------------------------------ along the road

namespace {

class RoadDistanceTest : public MeasuringToolsTest {
protected:
    void SetUp() override
    {
        MeasuringToolsTest::SetUp();
        // A line layer named Roads spanning kLimits becomes the routes layer the road tool routes
        // along.
        auto roads = MakeExtentLayer("Roads", kLimits);
        roads->SetType(CLayer::kLine);
        doc.AddLayer(std::move(roads), false);
        doc.Settings().routesLayer = "Roads";
    }
    // The road measure is asked of the view, not of the tool.
    CRoadDistance* Measure() const { return f->view->GetRoadDistanceMeasure(); }
};

// A road distance that logs the symbols it draws at the legs' ends.
class CSymbolLoggingRoadDistance : public CRoadDistance {
public:
    using CRoadDistance::CRoadDistance;
    std::vector<int> symbols;

protected:
    // Each end symbol is logged instead of drawn, so a test sees which symbols a paint asked for.
    void DrawEndSymbol(CDC& dc, const CPoint& at, int symbol) override { symbols.push_back(symbol); }
};

} // namespace

TEST_F(RoadDistanceTest, NothingWithoutARoutingLayer)
{
    CInstalledLineRouter router;
    // With routesLayer empty the clicks add no points and open no box, though the measure object
    // exists.
    doc.Settings().routesLayer.clear();
    Use<CRoadDistanceTool>(23);
    user.messages.clear();
    Click(100, 100);
    Click(200, 100);
    ASSERT_NE(Measure(), nullptr);
    EXPECT_EQ(Measure()->GetPoints().GetSize(), 0);
    EXPECT_TRUE(boxes.log.empty());
    EXPECT_EQ(f->view->HasRoadDistance(), 0);
}

TEST_F(RoadDistanceTest, LegsSnapTheirEndsAndDeleteTakesTheLastLeg)
{
    // The road runs along y = 0: client row 1010 / 5.1.
    CInstalledLineRouter router(1500);
    Use<CRoadDistanceTool>(23);
    Click(100, 100); // (490, 500)
    // The point is snapped onto the road, (1000, 500) becoming (1000, 0). The leg is 1000 − 490 =
    // 510 m, or 0.510 km.
    Click(200, 100); // (1000, 500): a leg along the road from 490 to 1000
    CRoadDistance& m = *Measure();
    ASSERT_EQ(m.GetLegs().size(), 1u);
    EXPECT_TRUE(m.GetPoints()[1] == CMapPoint(1000, 0));
    EXPECT_NEAR(m.GetTotalKm(), 0.510, 1e-9);
    EXPECT_EQ(boxes.Last(), CRecordingBoxes::Pair("distance", 0, 0.510));
    EXPECT_EQ(f->view->HasRoadDistance(), 1);
    Click(250, 100); // (1255, 500)
    // The third click adds 1255 − 1000 = 255 m, so 0.510 + 0.255 = 0.765 km.
    EXPECT_NEAR(m.GetTotalKm(), 0.765, 1e-9);
    f->view->OnMouseMove(0, 250, 200);
    // Straight from the last snapped point (1255, 0) to (1255, -10).
    EXPECT_EQ(boxes.Last(), CRecordingBoxes::Pair("distance", 0.010, 0.765));

    // Delete: the last leg goes with its point.
    f->view->OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_EQ(m.GetLegs().size(), 1u);
    EXPECT_EQ(m.GetPoints().GetSize(), 2);
    EXPECT_NEAR(m.GetTotalKm(), 0.510, 1e-9);
    f->view->OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_EQ(m.GetLegs().size(), 0u);
    // With one point there is no leg, so the total is 0.
    EXPECT_EQ(m.GetPoints().GetSize(), 1);
    EXPECT_NEAR(m.GetTotalKm(), 0, 1e-12);
    f->view->OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_EQ(m.GetPoints().GetSize(), 0);
    EXPECT_EQ(boxes.Last(), CRecordingBoxes::Pair("distance", 0, 0));
}

TEST_F(RoadDistanceTest, AClickThatCannotBeRoutedIsDroppedWithABeep)
{
    CInstalledLineRouter router(1500);
    Use<CRoadDistanceTool>(23);
    Click(100, 100);
    Click(200, 100);
    // Routing fails at 1969: there is one beep, and neither point nor leg is kept.
    Click(390, 100); // x = 1969: no road there
    CRoadDistance& m = *Measure();
    EXPECT_EQ(user.beeps, 1);
    EXPECT_EQ(m.GetPoints().GetSize(), 2);
    EXPECT_EQ(m.GetLegs().size(), 1u);
    EXPECT_NEAR(m.GetTotalKm(), 0.510, 1e-9);
    // Delete still takes the leg of the last point kept, and the total is right.
    f->view->OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_EQ(m.GetLegs().size(), 0u);
    EXPECT_NEAR(m.GetTotalKm(), 0, 1e-12);
}

TEST_F(RoadDistanceTest, TheMeasureOutlivesItsToolAndEndsWithItsCommand)
{
    CInstalledLineRouter router;
    auto owned = std::make_unique<CSymbolLoggingRoadDistance>(f->view.get());
    // A raw pointer is kept for the checks after ownership moves to the view.
    CSymbolLoggingRoadDistance* measure = owned.get();
    f->view->SetRoadDistance(std::move(owned));
    Use<CRoadDistanceTool>(23);
    Click(100, 100);
    Click(200, 100);
    Click(300, 100);
    EXPECT_EQ(Measure(), measure);
    ASSERT_EQ(measure->GetLegs().size(), 2u);
    EXPECT_EQ(boxes.open, 1);

    // Another tool: the box closes, the road stays and is drawn under it.
    f->view->SetToolMode(5);
    ASSERT_EQ(f->view->CreateToolForMode(), 1);
    // Choosing the distance tool closes the road box but keeps the measure.
    EXPECT_EQ(boxes.open, 0);
    EXPECT_EQ(Measure(), measure);
    measure->symbols.clear();
    f->view->Redraw();
    f->Paint(); // phase 4
    // Both paint phases log the same four end symbols for the two legs, so the road is drawn in
    // either phase.
    EXPECT_EQ(measure->symbols, (std::vector<int>{183, 79, 79, 185}));
    measure->symbols.clear();
    f->Paint(); // phase 3
    EXPECT_EQ(measure->symbols, (std::vector<int>{183, 79, 79, 185}));
    // The road drawn in blue along y = 0.
    const CPoint on = f->Client(750, 0);
    // The top byte is masked off, so only the colour is compared: pure blue at map (750, 0), on
    // the road.
    EXPECT_EQ(f->window.surface.Image().pixel(on.x, on.y) & 0xFFFFFF, 0x0000FFu);

    f->view->ClearRoadDistance();
    // After ClearRoadDistance the measure has no points, and the next paint asks for no symbols.
    EXPECT_EQ(measure->GetPoints().GetSize(), 0);
    EXPECT_EQ(f->view->HasRoadDistance(), 0);
    measure->symbols.clear();
    f->Paint();
    EXPECT_TRUE(measure->symbols.empty());
    EXPECT_TRUE(f->SurfaceIsMap());
}
