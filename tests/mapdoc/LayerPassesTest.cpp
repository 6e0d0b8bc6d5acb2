// The map view's two drawing passes over real layer files: the objects of
// every shown layer, then their labels.
#include "core/CoordConverter.h"
#include "layers/GdbSource.h"
#include "layers/Layer.h"
#include "layers/LonLatTableSource.h"
#include "layers/Sublayer.h"
#include "layers/TrackFields.h"
#include "layers/TrackStyle.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "platform/DC.h"
#include "platform/Path.h"
#include "platform/WindowSurface.h"
#include "render/PointSymbolHook.h"
#include "tests/core/FieldLists.h"
#include "tests/mapdoc/ViewTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Red pen of the road layer. Paint fills the image black first, so a red pixel can only come from
// the road.
constexpr COLORREF kRoad = RGB(255, 0, 0);

// Device position of each point symbol drawn while the hook below is installed. SetUp clears it,
// and the degree tests clear it again before their own paint.
std::vector<CPoint> g_symbols;

// Installed as the point symbol drawer in SetUp: it only records where a symbol would go and draws
// nothing.
int RecordSymbol(CDC&, int x, int y, const CPointStyle&, int)
{
    g_symbols.emplace_back(x, y);
    return 1;
}

COLORREF PixelAt(const QImage& image, CPoint p)
{
    const QRgb c = image.pixel(p.x, p.y);
    // Drops alpha and rebuilds a COLORREF so drawn pixels compare directly with kRoad.
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// Letters are smoothed: their ink is every dark pixel.
int DarkPixels(const QImage& image)
{
    // qGray is (11r + 16g + 5b) / 32, so pure red gives 87, below 100. The road's own red pixels
    // therefore count here as well as the label's letters.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    return dark;
}

// Each test gets a fresh temporary folder, document and window. The symbol hook is set in SetUp
// and removed in TearDown, so no later test records into g_symbols.
class LayerPasses : public ::testing::Test {
protected:
    void SetUp() override
    {
        NeedGuiApplication();
        SetPointSymbolDrawer(RecordSymbol);
        g_symbols.clear();
        // Map limits of 2000 by 1000 units, the same 2:1 shape as the 400 x 200 view MakeView
        // gives.
        SetMetreMap(doc, CMapRect(0, 1000, 2000, 0));
    }
    void TearDown() override { SetPointSymbolDrawer(nullptr); }

    // A road along y = 500 named "Pylimo g.".
    std::string MakeRoad(const std::string& name)
    {
        const std::string path = dir.File(name + ".gdb");
        CGdbSource source;
        // NAME is the text field AddRoadLayer names as the label field.
        EXPECT_TRUE(source.Create(path, CFeatureSource::kLine, FieldList({{"NAME", 'C', 20, 0}}).data()));
        CShape road;
        road.SetPoints(2, std::vector<CMapPoint>{{100, 500}, {1900, 500}}.data());
        // The shape is appended first; only then does the table's current record get its name and
        // get written.
        EXPECT_TRUE(source.AppendShape(road, false));
        source.GetTable().SetField(0, "Pylimo g.");
        EXPECT_TRUE(source.GetTable().WriteRecord());
        return path;
    }

    CLayer& AddRoadLayer(const std::string& path)
    {
        // The reference taken before the move stays valid: the document takes ownership of the
        // same object.
        auto layer = std::make_unique<CLayer>("Roads", path, CLayer::kLine);
        CSublayer& sublayer = *layer->GetSublayer(0);
        CDrawStyle style;
        // A pen 40 wide, so the pixel mapped from (300, 500) falls on red.
        style.penWidth = 40;
        style.penColor = kRoad;
        style.brushStyle = BS_HOLLOW;
        sublayer.m_style = style;
        sublayer.m_labelField = "NAME";
        CLayer& added = *layer;
        doc.AddLayer(std::move(layer), false);
        return added;
    }

    std::unique_ptr<CDrelView> MakeView(CDrelDoc& document)
    {
        auto view = std::make_unique<CDrelView>(document);
        view->SetWindow(&window);
        // The client size matches the 400 x 200 image that Paint draws into.
        view->OnSize(400, 200);
        return view;
    }

    QImage Paint(CDrelView& view)
    {
        QImage image(400, 200, QImage::Format_RGB32);
        image.setDotsPerMeterX(kPixelsPerMetre);
        image.setDotsPerMeterY(kPixelsPerMetre);
        image.fill(Qt::black);
        CDC dc(image);
        view.OnDraw(dc);
        return image;
    }

    CTempDir dir;
    CRecordingViewHost host;
    CScriptedUserServices user;
    CRecordingWindow window;
    CDrelDoc doc;
};

TEST_F(LayerPasses, ShownLayersDrawTheirObjectsAndLabelsIntoTheWindowAndTheBackBuffer)
{
    AddRoadLayer(MakeRoad("road"));
    auto view = MakeView(doc);
    // x 300 lies between the road's ends at 100 and 1900, on its line y = 500.
    const CPoint onRoad = view->MapToClient(CMapPoint(300, 500));

    const QImage drawn = Paint(*view);
    EXPECT_EQ(PixelAt(drawn, onRoad), kRoad);
    const int ink = DarkPixels(drawn);
    EXPECT_GT(ink, 20) << "the road's name";
    // A second paint with no Redraw between must give the same road pixel and the same ink count.
    const QImage copied = Paint(*view);
    EXPECT_EQ(PixelAt(copied, onRoad), kRoad) << "from the back buffer";
    EXPECT_EQ(DarkPixels(copied), ink);

    // Each pass places its labels anew.
    view->Redraw();
    // After Redraw the passes run again; an unchanged ink count shows the labels are neither lost
    // nor doubled.
    EXPECT_EQ(DarkPixels(Paint(*view)), ink);

    doc.SetLayerVisible(doc.GetLayer(0), false);
    view->Redraw();
    const QImage hidden = Paint(*view);
    EXPECT_NE(PixelAt(hidden, onRoad), kRoad);
    // Zero dark pixels with the layer hidden means the drawing leaves no part of the black fill
    // showing.
    EXPECT_EQ(DarkPixels(hidden), 0);
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(LayerPasses, AFileThatWillNotOpenIsReportedOnceEachTimeTheMapOpens)
{
    const std::string road = MakeRoad("road");
    AddRoadLayer(road);
    const std::string map = dir.File("roads.map");
    // The map is saved while the road file still exists, so the saved map names a file that is
    // then removed.
    ASSERT_TRUE(doc.OnSaveDocument(map));
    ASSERT_TRUE(RemoveFile(road));

    for (int open = 1; open <= 2; ++open) {
        CDrelDoc opened;
        ASSERT_TRUE(opened.OnOpenDocument(map));
        auto view = MakeView(opened);
        for (int pass = 0; pass < 3; ++pass) {
            view->Redraw();
            Paint(*view);
        }
        // user lives for the whole test, so messages accumulate across opens: {1007} after the
        // first open, {1007, 1007} after the second. Three redraws per open add none.
        EXPECT_EQ(user.MessageIds(), std::vector<unsigned>(open, 1007));
    }
}

TEST_F(LayerPasses, PointTablesInDegreesArePlacedByTheMapsConverter)
{
    // A map in the Transverse Mercator grid round Vilnius, its sights kept in degrees.
    CMapPoint vilnius(25.28, 54.69);
    doc.SetCoordSystem(kCoordTm);
    CMapPoint centre = vilnius;
    // GeoToMap converts centre in place, from degrees to the map's grid.
    doc.GeoToMap(centre);
    SetMetreMap(doc, CMapRect(centre.x - 2000, centre.y + 1000, centre.x + 2000, centre.y - 1000));
    const std::string path = dir.File("sights.dbf");
    {
        CLonLatTableSource table;
        ASSERT_TRUE(table.Create(path, CFeatureSource::kPoint,
                                 FieldList({{"Lon", 'N', 13, 8}, {"Lat", 'N', 13, 8}}).data()));
        ASSERT_TRUE(table.AppendPoint(vilnius, true));
    }
    doc.AddLayer(std::make_unique<CLayer>("Sights", path, CLayer::kPoint), false);
    auto view = MakeView(doc);
    Paint(*view);
    // The window and the back buffer.
    ASSERT_EQ(g_symbols.size(), 2u);
    EXPECT_EQ(g_symbols[0], view->MapToDevice(centre));
}

// The same sight and track, kept in degrees, drawn on maps in metres,
// kilometres and nautical miles of the grid: where the grid puts them,
// in the map's units.
TEST_F(LayerPasses, PointTablesAndTracksInDegreesLandWhereTheMapsUnitsPutThem)
{
    const CMapPoint sight(25.28, 54.69);
    const CMapPoint fixes[2] = {{25.27, 54.685}, {25.29, 54.695}};
    const std::string sights = dir.File("sights.dbf");
    const std::string track = dir.File("trip.trk");
    {
        CLonLatTableSource table;
        ASSERT_TRUE(table.Create(sights, CFeatureSource::kPoint,
                                 FieldList({{"Lon", 'N', 13, 8}, {"Lat", 'N', 13, 8}}).data()));
        ASSERT_TRUE(table.AppendPoint(sight, true));
        CLonLatTableSource trip;
        ASSERT_TRUE(trip.Create(track, CFeatureSource::kPoint, TrackFieldList().data()));
        for (const CMapPoint& fix : fixes)
            ASSERT_TRUE(trip.AppendPoint(fix, true));
    }
    // Converts degrees to grid metres on its own, apart from any document, to give the expected
    // positions.
    const auto gridMetres = [](CMapPoint p) {
        CreateCoordConverter(kCoordGeographic, kCoordTm)->ConvertPoint(p);
        return p;
    };
    struct Case {
        int units;
        double factor;
    };
    // Map units are grid metres divided by factor: half the map width is 2000 m, so 2 in
    // kilometres and about 1.079 in nautical miles.
    for (const Case& c : {Case{kUnitsMetres, 1}, Case{kUnitsKilometres, 1000}, Case{kUnitsNauticalMiles, 1853}}) {
        // A fresh document per case, so no unit setting or layer carries over.
        CDrelDoc map;
        map.SetMapUnits(c.units);
        const CMapPoint metres = gridMetres(sight);
        const CMapPoint centre(metres.x / c.factor, metres.y / c.factor);
        const double half = 2000 / c.factor;
        // The limits are 2 * half wide by half high, keeping the view's 2:1 shape around the
        // sight.
        map.Settings().limits = CMapRect(centre.x - half, centre.y + half / 2, centre.x + half, centre.y - half / 2);
        map.AddLayer(std::make_unique<CLayer>("Sights", sights, CLayer::kPoint), false);
        auto trip = std::make_unique<CLayer>("Trip", track, CLayer::kTrack);
        CTrackStyle style;
        style.symbol = 20;
        style.lineShown = 1;
        style.penStyle = PS_SOLID;
        style.penWidth = 3;
        style.penColor = kRoad;
        trip->GetSublayer(0)->m_style = style;
        map.AddLayer(std::move(trip), false);
        auto view = MakeView(map);
        view->ZoomToRect(map.Settings().limits, 0);
        // Clears the symbols recorded in the previous case.
        g_symbols.clear();
        const QImage drawn = Paint(*view);

        // The sight in the middle, the two fixes of the track, each into the window and the back buffer.
        std::vector<CPoint> expected;
        // Three points, each pushed twice: six expected symbols.
        for (const CMapPoint& p : {sight, fixes[0], fixes[1]}) {
            const CMapPoint m = gridMetres(p);
            expected.push_back(view->MapToDevice(CMapPoint(m.x / c.factor, m.y / c.factor)));
            expected.push_back(expected.back());
        }
        // Both lists are sorted by x, then y, so the comparison ignores the order in which layers
        // and passes drew the symbols.
        std::sort(expected.begin(), expected.end(), [](CPoint a, CPoint b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
        std::sort(g_symbols.begin(), g_symbols.end(), [](CPoint a, CPoint b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
        EXPECT_EQ(g_symbols, expected) << c.units;
        EXPECT_EQ(view->MapToClient(centre), CPoint(200, 100)) << c.units;
        const CMapPoint a = gridMetres(fixes[0]), b = gridMetres(fixes[1]);
        // The grid midpoint of the two fixes lies on the straight segment between them, so a red
        // pixel there shows the track's line was drawn.
        const CPoint between = view->MapToClient(CMapPoint((a.x + b.x) / 2 / c.factor, (a.y + b.y) / 2 / c.factor));
        EXPECT_EQ(PixelAt(drawn, between), kRoad) << "the track's line, " << c.units;
    }
}

} // namespace
