// The vehicle marker by pixel probes, over the program's own icons.

#include "gps/VehicleMarker.h"

#include "core/CoordConverter.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/MapSettings.h"
#include "mapdoc/ViewWindow.h"
#include "platform/DC.h"
#include "platform/WindowSurface.h"
#include "render/IconLibrary.h"
#include "render/SymbolLibrary.h"
#include "tests/support/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cfloat>

namespace {

// The expected colours are RGB without the alpha byte, because Pixel masks every read with
// 0xFFFFFF before comparing.
constexpr QRgb kArrow = 0xFF0000;
constexpr QRgb kVehicleRed = 0xDC1E1E;
constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kBlack = 0x000000;
constexpr QRgb kLostGrey = 0xAAAAAA;

// The window of a map view: pixels and nothing else.
class CSurfaceOnly : public IViewWindow {
public:
    // Invalidation does nothing, so the surface changes only when a test calls Draw itself.
    void InvalidateView() override {}
    CWindowSurface* GetSurface() override { return &surface; }
    // 400 x 200 pixels keep the 2:1 shape of the 2000 x 1000 map, so each pixel covers 5 by 5 map
    // units.
    CWindowSurface surface{400, 200, 96};
};

// A map of 2000 x 1000 metres (map units taken as the marker's degrees)
// in a window of 400 x 200 pixels.
class VehicleMarkerTest : public ::testing::Test {
protected:
    VehicleMarkerTest() : icons(TestDataFolder() + "../../res/Vexil/")
    {
        NeedGuiApplication();
        // The symbol library is released here and again in the destructor, so each test starts and
        // ends without a loaded library.
        SymbolLibrary().Release();
        SetIconLibrary(&icons);
        doc.Settings().mapUnits = kUnitsMetres;
        doc.Settings().limits = CMapRect(0, 1000, 2000, 0);
        view.SetWindow(&window);
        view.OnSize(400, 200);
        // Zooming to exactly the map's limits makes the map centre (1000, 500) land on the window
        // centre.
        view.ZoomToRect(CMapRect(0, 1000, 2000, 0), 0);
        // Every probe through Pixel is an offset in pixels from this client point.
        at = view.MapToClient(CMapPoint(1000, 500));
    }
    ~VehicleMarkerTest() override
    {
        // The window member is destroyed before the view, so the view is detached from it first.
        view.SetWindow(nullptr);
        SetIconLibrary(nullptr);
        SymbolLibrary().Release();
    }

    // A white fill makes every pixel the marker leaves alone read as kWhite.
    void Paint() { window.surface.Image().fill(Qt::white); }
    // The DC takes the view's mapping before drawing, and the marker is placed through that
    // mapping.
    void Draw(double x, double y, double course, int lost)
    {
        CDC dc(window.surface);
        view.PrepareDCMapping(dc);
        DrawVehicleMarker(dc, view, x, y, course, lost);
    }
    // Offsets are screen offsets, with y growing downwards, so a course of 0 points to negative
    // dy.
    QRgb Pixel(int dx, int dy) const { return window.surface.Image().pixel(at.x + dx, at.y + dy) & 0xFFFFFF; }

    CIconFolderLibrary icons;
    CScriptedUserServices user;
    CDrelDoc doc;
    CDrelView view{doc};
    CSurfaceOnly window;
    CPoint at;
};

TEST_F(VehicleMarkerTest, TheArrowPointsAlongTheCourseWithTheVehicleOnThePoint)
{
    struct Case {
        double course;
        int dx, dy; // the way the arrow points
    };
    // 450.7 must behave like 90, so the course wraps at 360 and the leftover 0.7 degree does not
    // move the tip by a whole pixel.
    for (const Case& c : {Case{90, 1, 0}, Case{0, 0, -1}, Case{180, 0, 1}, Case{270, -1, 0}, Case{450.7, 1, 0}}) {
        SCOPED_TRACE(c.course);
        Paint();
        Draw(1000, 500, c.course, 0);
        // The arrow is probed at 16 and 18 pixels along the course; at 21 pixels and behind the
        // point the probes must stay white.
        EXPECT_EQ(Pixel(16 * c.dx, 16 * c.dy), kArrow);
        EXPECT_EQ(Pixel(18 * c.dx, 18 * c.dy), kArrow) << "the tip 19 px out";
        EXPECT_EQ(Pixel(21 * c.dx, 21 * c.dy), kWhite);
        EXPECT_EQ(Pixel(-16 * c.dx, -16 * c.dy), kWhite) << "nothing behind";
        EXPECT_EQ(Pixel(0, 0), kVehicleRed) << "symbol 119 on the point";
        // Swapping dx and dy probes 6 pixels across the arrow rather than along it, where the ring
        // around the vehicle symbol sits.
        EXPECT_EQ(Pixel(6 * c.dy, 6 * c.dx), kWhite) << "its ring";
    }
}

TEST_F(VehicleMarkerTest, NoCourseAndLostDrawTheirSymbolsWithoutArrow)
{
    struct Case {
        const char* what;
        double course;
        int lost;
        QRgb centre, four, seven;
    };
    // With lost nonzero, symbol 118 is drawn whatever the course; a course of -1 with lost 0 picks
    // symbol 121.
    const Case cases[] = {
        {"no course: 121", -1, 0, kVehicleRed, kWhite, kVehicleRed},
        {"lost: 118", 90, 1, kBlack, kLostGrey, kLostGrey},
        {"lost without course: 118", -1, 1, kBlack, kLostGrey, kLostGrey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Paint();
        Draw(1000, 500, c.course, c.lost);
        EXPECT_EQ(Pixel(0, 0), c.centre);
        EXPECT_EQ(Pixel(0, -4), c.four);
        EXPECT_EQ(Pixel(0, -7), c.seven);
        EXPECT_EQ(Pixel(16, 0), kWhite) << "no arrow";
    }
}

// A fix stands where the grid puts it in the map's own units, on maps in
// metres, kilometres and nautical miles alike.
TEST_F(VehicleMarkerTest, TheVehicleStandsOnItsGridPointInTheMapsUnits)
{
    const double longitude = 25.28, latitude = 54.69;
    CMapPoint metres(longitude, latitude);
    // The fix is converted to transverse Mercator metres once, and each case then scales those
    // metres into its own map units.
    CreateCoordConverter(kCoordGeographic, kCoordTm)->ConvertPoint(metres);
    struct Case {
        int units;
        double factor;
    };
    for (const Case& c : {Case{kUnitsMetres, 1}, Case{kUnitsKilometres, 1000}, Case{kUnitsNauticalMiles, 1853}}) {
        SCOPED_TRACE(c.units);
        doc.SetMapUnits(c.units);
        const CMapPoint grid(metres.x / c.factor, metres.y / c.factor);
        // half is 1000 metres in map units, so with kilometres it is 1; the rect is 2 * half wide
        // and half tall, which keeps the window's 2:1 shape.
        const double half = 1000 / c.factor;
        view.ZoomToRect(CMapRect(grid.x - half, grid.y + half / 2, grid.x + half, grid.y - half / 2), 0);
        at = view.MapToClient(grid);
        EXPECT_EQ(at, CPoint(200, 100));
        Paint();
        // The marker is given degrees, not grid coordinates, so it must convert them into the
        // map's current units itself to hit the centre pixel.
        Draw(longitude, latitude, -1, 0);
        EXPECT_EQ(Pixel(0, 0), kVehicleRed) << "symbol 121 on the point";
        EXPECT_EQ(Pixel(0, -7), kVehicleRed);
    }
}

TEST_F(VehicleMarkerTest, NothingOutsideTheExtentOrWithoutAPosition)
{
    // 2100 lies past the 2000-unit width and -30 lies below the bottom, while DBL_MAX and NaN
    // stand for positions that cannot be placed.
    for (const CMapPoint& p : {CMapPoint(2100, 500), CMapPoint(1000, -30), CMapPoint(DBL_MAX, 500),
                               CMapPoint(1000, DBL_MAX), CMapPoint(std::nan(""), 500)}) {
        Paint();
        // copy() takes a snapshot of its own, so the comparison below sees any pixel the draw
        // changes.
        const QImage before = window.surface.Image().copy();
        Draw(p.x, p.y, 90, 0);
        EXPECT_EQ(window.surface.Image(), before) << p.x << " " << p.y;
    }
}

TEST_F(VehicleMarkerTest, TheAutomationVehicleIsNeverDrawnAsLost)
{
    // The marker keeps the position given to Show until the next Show or Hide, and Draw paints
    // from that state.
    CVehicleMarker vehicle;
    const auto drawVehicle = [&] {
        Paint();
        CDC dc(window.surface);
        view.PrepareDCMapping(dc);
        vehicle.Draw(dc, view);
    };
    vehicle.Show(1000, 500, -1, 0);
    drawVehicle();
    EXPECT_EQ(Pixel(0, 0), kVehicleRed) << "symbol 121";
    EXPECT_EQ(Pixel(0, -4), kWhite);
    EXPECT_EQ(Pixel(16, 0), kWhite) << "no arrow";

    vehicle.Show(1000, 500, 90, 0);
    drawVehicle();
    EXPECT_EQ(Pixel(16, 0), kArrow);

    // After Hide, drawing paints nothing at all.
    vehicle.Hide();
    drawVehicle();
    EXPECT_EQ(Pixel(0, 0), kWhite);
    EXPECT_EQ(Pixel(16, 0), kWhite);
}

} // namespace
