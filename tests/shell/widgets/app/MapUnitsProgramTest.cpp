// The demo's sights and track, kept in degrees, on new maps of every unit
// in the program's map windows: drawn and found where the grid puts them in
// the map's own units; and a new map in degrees drawn and measured as it
// is once saved and reopened.
#include "tests/shell/widgets/app/AppFixture.h"

#include "core/CoordConverter.h"
#include "core/MapPointArray.h"
#include "layers/GdbSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/MapSettings.h"
#include "mapdoc/widgets/MapViewWidget.h"
#include "platform/Codepage.h"
#include "platform/WindowSurface.h"
#include "shell/widgets/MapFrame.h"
#include "tests/layers/GdbTestSupport.h"

#include <QImage>

#include <memory>
#include <string>
#include <vector>

namespace {

class MapUnitsProgramTest : public CAppFixture {
protected:
    CMapFrame* MapWindow() const { return dynamic_cast<CMapFrame*>(frame->ActiveChild()); }
    void Settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    // A new map of the units, as the user makes it.
    CMapFrame* NewMap(int units)
    {
        app.SetMapUnitsPrompt([units](int& chosen) {
            chosen = units;
            return true;
        });
        EXPECT_TRUE(Run(30015));
        Settle();
        return MapWindow();
    }
    // The layer of the demo map, with its styles, added to the map.
    CLayer* AddCopy(CDrelDoc& map, const CLayer& layer)
    {
        auto copy = std::make_unique<CLayer>(layer.GetName(), layer.GetPath(), layer.GetType());
        copy->Copy(layer);
        CLayer* added = copy.get();
        map.AddLayer(std::move(copy), true);
        return added;
    }
    // The first object of a layer as its file keeps it.
    static CMapPoint StoredPoint(const CLayer& layer)
    {
        CLayerReader reader;
        CMapPoint point;
        EXPECT_TRUE(reader.Open(layer.GetPath()) && reader.GetSource()->ReadPoint(0, point));
        return point;
    }
    static CMapPoint InGrid(CMapPoint degrees, double metresPerUnit)
    {
        CreateCoordConverter(kCoordGeographic, kCoordTm)->ConvertPoint(degrees);
        return CMapPoint(degrees.x / metresPerUnit, degrees.y / metresPerUnit);
    }
    static bool IsRed(QRgb pixel) { return qRed(pixel) > 150 && qGreen(pixel) < 100 && qBlue(pixel) < 100; }
};

} // namespace

TEST_F(MapUnitsProgramTest, TheDemosSightsAndTrackLandInTheMapsUnits)
{
    ASSERT_TRUE(Start({DemoMapPath()}));
    Settle();
    const CLayerArray& demo = MapWindow()->GetMapDocument().Layers();
    const CLayer* sights = demo.FindByName(Utf8ToCp1257("Lankytinos vietos"));
    const CLayer* track = demo.FindByName("GPS trasa");
    ASSERT_TRUE(sights && track);
    const CMapPoint sight = StoredPoint(*sights), fix = StoredPoint(*track);

    struct Case {
        int units;
        double factor;
        const char* screenshot;
    };
    for (const Case& c : {Case{kUnitsMetres, 1, "map-units-metres"}, Case{kUnitsKilometres, 1000, "map-units-km"},
                          Case{kUnitsNauticalMiles, 1853, "map-units-nm"}}) {
        SCOPED_TRACE(c.units);
        CMapFrame* window = NewMap(c.units);
        ASSERT_TRUE(window);
        CDrelDoc& map = window->GetMapDocument();
        EXPECT_EQ(map.Settings().mapUnits, c.units);
        CLayer* sightsCopy = AddCopy(map, *sights);
        CLayer* trackCopy = AddCopy(map, *track);
        CDrelView& view = *window->GetMapView();
        const CMapPoint atSight = InGrid(sight, c.factor), atFix = InGrid(fix, c.factor);
        const double half = 400 / c.factor;
        view.ZoomToRect(CMapRect(atSight.x - half, atSight.y + half, atSight.x + half, atSight.y - half), 0);
        view.Redraw();
        Settle();
        SaveScreenshot(*frame, c.screenshot);

        const QImage picture = window->GetViewWidget()->Surface().Image();
        const CPoint sightPixel = view.MapToClient(atSight);
        ASSERT_TRUE(picture.rect().contains(sightPixel.x, sightPixel.y));
        EXPECT_TRUE(IsRed(picture.pixel(sightPixel.x, sightPixel.y))) << "the sight's red disc";
        CLayerReader reader;
        EXPECT_EQ(sightsCopy->HitTest(atSight, reader, view), 0);
        const CPoint fixPixel = view.MapToClient(atFix);
        if (picture.rect().contains(fixPixel.x, fixPixel.y)) {
            EXPECT_TRUE(IsRed(picture.pixel(fixPixel.x, fixPixel.y))) << "the track's first fix";
        }
        view.ZoomToRect(CMapRect(atFix.x - half, atFix.y + half, atFix.x + half, atFix.y - half), 0);
        CLayerReader trackReader;
        EXPECT_EQ(trackCopy->HitTest(atFix, trackReader, view), 0);
    }
    EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : Cp1257ToUtf8(shown[0]));
}

// The world and the demo's sights on a new map in degrees: a degree of
// longitude at the equator is as long as one of latitude before the map is
// saved, as after it is reopened.
TEST_F(MapUnitsProgramTest, ANewMapInDegreesDrawsAndMeasuresAsWhenReopened)
{
    ASSERT_TRUE(Start({DemoMapPath()}));
    Settle();
    const CLayer* sights = MapWindow()->GetMapDocument().Layers().FindByName(Utf8ToCp1257("Lankytinos vietos"));
    ASSERT_TRUE(sights);
    const std::string world = dir.File("pasaulis.gdb");
    {
        CGdbSource source;
        MakeShapeLayer(source, world, CLayer::kArea, {"-180 -90, 180 -90, 180 90, -180 90"});
    }
    const CMapRect whole(-180, 90, 180, -90);
    CMapPointArray square;
    for (const CMapPoint& p : {CMapPoint(24, 55), CMapPoint(25, 55), CMapPoint(25, 56), CMapPoint(24, 56)})
        square.Add(p);

    CMapFrame* window = NewMap(kUnitsDegrees);
    ASSERT_TRUE(window);
    CDrelDoc& map = window->GetMapDocument();
    ASSERT_TRUE(map.AddLayerFromFile(world, CDrelDoc::kVectorFile));
    AddCopy(map, *sights);
    window->GetMapView()->ZoomToRect(whole, 0);
    Settle();
    SaveScreenshot(*frame, "map-units-new-degrees");
    const CPoint topLeft = window->GetMapView()->MapToClient(CMapPoint(whole.left, whole.top));
    const CPoint bottomRight = window->GetMapView()->MapToClient(CMapPoint(whole.right, whole.bottom));
    EXPECT_NEAR(double(bottomRight.x - topLeft.x) / (bottomRight.y - topLeft.y), 2.0, 0.02) << "not stretched";
    const double area = map.GetRingAreaKm2(square);
    const std::string path = dir.File("naujas.map");
    ASSERT_TRUE(map.OnSaveDocument(path));
    app.DocManager().CloseAllDocuments();
    Settle();

    app.DocManager().OpenDocumentFile(path);
    Settle();
    CMapFrame* reopened = MapWindow();
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->GetMapDocument().GetPathName(), path);
    reopened->GetMapView()->ZoomToRect(whole, 0);
    Settle();
    // The reopened window may be of another size (the bars' layout is the
    // profile's): the world keeps its proportions, not its pixels.
    const CPoint topLeftAgain = reopened->GetMapView()->MapToClient(CMapPoint(whole.left, whole.top));
    const CPoint bottomRightAgain = reopened->GetMapView()->MapToClient(CMapPoint(whole.right, whole.bottom));
    EXPECT_NEAR(double(bottomRightAgain.x - topLeftAgain.x) / (bottomRightAgain.y - topLeftAgain.y),
                double(bottomRight.x - topLeft.x) / (bottomRight.y - topLeft.y), 0.02);
    EXPECT_EQ(reopened->GetMapDocument().GetRingAreaKm2(square), area);
    EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : Cp1257ToUtf8(shown[0]));
}
