/*
 * Tests CDrelDoc against the fakes of DocTestSupport.h. They cover layer naming and new-file
 * paths, layers made from data files and the map extent they grow, settings layers and route
 * settings, bookmarks, measures and transforms that depend on map units, coordinate text, the
 * order of calls when a map closes, and checks of new layer paths against open maps. Each test
 * builds its own documents. Fakes that install hooks are declared before the documents so they
 * stay installed while the documents live. CScriptedUserServices exposes the messages shown to the
 * user, so tests can compare their ids and text.
 */
#include "mapdoc/DrelDoc.h"

#include "core/CoordConverter.h"
#include "core/MapGeometry.h"
#include "core/Shape.h"
#include "layers/DtmLayer.h"
#include "platform/Path.h"
#include "tests/mapdoc/DocTestSupport.h"
#include "tests/support/TestSupport.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <gtest/gtest.h>

TEST(DrelDoc, LayerNamesAreMadeUnique)
{
    CDrelDoc doc;
    // A repeated name takes the first free " (n)" suffix: the third "Roads" cannot use (2), held
    // by the second layer, so it becomes "Roads (3)".
    doc.AddLayer(MakeLayer("Roads"), false);
    doc.AddLayer(MakeLayer("Roads (2)"), false);
    doc.AddLayer(MakeLayer("Roads"), false);
    EXPECT_EQ(LayerNames(doc), (std::vector<std::string>{"Roads", "Roads (2)", "Roads (3)"}));
    std::string name = "roads"; // names compare with their letter case
    // Returns false and leaves the name alone when no rename is needed.
    EXPECT_FALSE(doc.MakeUniqueLayerName(name));
    EXPECT_EQ(name, "roads");
}

TEST(DrelDoc, NewLayerNamesAvoidTakenNamesAndFiles)
{
    CTempDir dir;
    CDrelDoc doc;
    doc.SetPathName(dir.File("map.map"));
    EXPECT_EQ(doc.GetMapDirectory(), dir.Path());
    // The file must also be free on disk. Roads.gdb exists, and ROADS_2.DBF blocks Roads_2 despite
    // its case and extension, so the path becomes Roads_3.gdb. The layer name only has to avoid
    // the layer "Roads", so it becomes "Roads (2)".
    WriteWholeFile(dir.File("Roads.gdb"), "");
    WriteWholeFile(dir.File("ROADS_2.DBF"), "");
    doc.AddLayer(MakeLayer("Roads"), false);

    std::string name, path;
    doc.SuggestNewLayerNames(name, path, "Roads");
    EXPECT_EQ(path, dir.File("Roads_3.gdb"));
    EXPECT_EQ(name, "Roads (2)");
    doc.SuggestNewLayerNames(name, path, "Rivers");
    EXPECT_EQ(path, dir.File("Rivers.gdb"));
    EXPECT_EQ(name, "Rivers");

    // Without a base: the first LayerN free both as a layer and as a file.
    doc.AddLayer(MakeLayer("Layer1"), false);
    WriteWholeFile(dir.File("Layer2.shp"), "");
    // Layer1 is taken as a layer and Layer2 as a file (Layer2.shp), so the first free LayerN is
    // Layer3.
    doc.SuggestNewLayerNames(name, path, "");
    EXPECT_EQ(name, "Layer3");
    EXPECT_EQ(path, dir.File("Layer3.gdb"));

    // A Windows-written map path keeps its own folder form.
    doc.SetPathName("C:\\Žemėlapiai\\Vilnius.map");
    EXPECT_EQ(doc.GetMapDirectory(), "C:\\Žemėlapiai\\");
    // With no map path, the directory falls back to a folder that exists, written with a trailing
    // slash.
    doc.SetPathName("");
    const std::string current = doc.GetMapDirectory();
    EXPECT_EQ(current.back(), '/');
    EXPECT_TRUE(PathExists(current));
}

TEST(DrelDoc, DataFilesBecomeLayersAndGrowTheMapExtent)
{
    CFakeLayerData data;
    // CMapRect arguments run left, top, right, bottom, as the unions checked below show.
    data.vectorFiles["C:\\gis\\plotai.shp"] = CVectorFileInfo{2, "KODAS", CMapRect(21, 56, 22, 55)};
    data.vectorFiles["C:\\gis\\tekstai.dxf"] = CVectorFileInfo{5, "TEXT", CMapRect(0, 1, 1, 0)};
    data.vectorFiles["C:\\gis\\kelione.TRK"] = CVectorFileInfo{10, "Status", CMapRect(23, 55.5, 24, 54.5)};
    data.pictures["C:\\gis\\foto.tif"] = CMapRect(20, 57, 21, 56);
    data.grids["C:\\gis\\lauko.rmp"] = {CMapRect(25, 55, 26, 54), 3};

    CDrelDoc doc;
    CHintRecorder views(doc);
    CLayer* areas = doc.AddLayerFromFile("C:\\gis\\plotai.shp", CDrelDoc::kVectorFile);
    ASSERT_NE(areas, nullptr);
    EXPECT_EQ(areas->GetName(), "plotai");
    EXPECT_EQ(areas->GetType(), CLayer::kArea);
    EXPECT_EQ(areas->GetIdField(), "KODAS");
    EXPECT_EQ(doc.Settings().limits, CMapRect(21, 56, 22, 55)); // the empty extent takes the layer's
    // Adding one layer sends these three hints in this order.
    EXPECT_EQ(views.hints, (std::vector<uint32_t>{MakeHint(0, 1), MakeHint(0, 8), kHintOverview}));

    EXPECT_EQ(doc.AddLayerFromFile("C:\\gis\\tekstai.dxf", CDrelDoc::kVectorFile), nullptr); // texts make no layer
    EXPECT_EQ(doc.AddLayerFromFile("C:\\gis\\nera.shp", CDrelDoc::kVectorFile), nullptr);

    // The third argument proposes a name. "plotai" is taken, so the track gets "plotai (2)". The
    // upper-case .TRK extension still makes it a track.
    CLayer* track = doc.AddLayerFromFile("C:\\gis\\kelione.TRK", CDrelDoc::kVectorFile, "plotai");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetType(), CLayer::kTrack);
    EXPECT_EQ(track->GetName(), "plotai (2)");
    // The limits grow to the union: (21,56,22,55) with (23,55.5,24,54.5) gives left 21, top 56,
    // right 24, bottom 54.5.
    EXPECT_EQ(doc.Settings().limits, CMapRect(21, 56, 24, 54.5));

    CLayer* picture = doc.AddLayerFromFile("C:\\gis\\foto.tif", CDrelDoc::kPictureFile);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetType(), CLayer::kRaster);

    // With autoRecalcMapExtent at 0, the grid's extent (25..26) is not added; the picture added
    // before still widened the limits to left 20, top 57.
    doc.Settings().autoRecalcMapExtent = 0;
    auto* grid = dynamic_cast<CDtmLayer*>(doc.AddLayerFromFile("C:\\gis\\lauko.rmp", CDrelDoc::kGridFile));
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->HasFlag(CLayer::kFieldStrength));
    // The grid becomes a CDtmLayer holding one file with the extent read for it, plus a table of
    // height classes.
    ASSERT_EQ(grid->GetFileCount(), 1);
    EXPECT_EQ(grid->Files()[0].extent, CMapRect(25, 55, 26, 54));
    EXPECT_NE(grid->GetHeightClasses(), nullptr);
    EXPECT_EQ(doc.Settings().limits, CMapRect(20, 57, 24, 54.5)); // no longer grown

    // Unread extents never grow the map.
    doc.Settings().autoRecalcMapExtent = 1;
    CLayer unread("u", "u.gdb", CLayer::kPoint);
    EXPECT_FALSE(doc.GrowMapExtent(unread));
    // GrowMapExtent adds no layer: the count is still the four made from files (areas, track,
    // picture, grid).
    EXPECT_EQ(doc.GetLayerCount(), 4);
}

TEST(DrelDoc, FilesThatCannotBeReadAddNoLayer)
{
    CScriptedUserServices user;
    CDrelDoc doc;
    // An unreadable file of each kind yields null and leaves the document empty and unmodified.
    EXPECT_EQ(doc.AddLayerFromFile("/nera/a.gdb", CDrelDoc::kVectorFile), nullptr);
    EXPECT_EQ(doc.AddLayerFromFile("/nera/a.rmp", CDrelDoc::kGridFile), nullptr);
    EXPECT_EQ(doc.AddLayerFromFile("/nera/a.tif", CDrelDoc::kPictureFile), nullptr);
    EXPECT_EQ(doc.GetLayerCount(), 0);
    EXPECT_FALSE(doc.IsModified());
}

TEST(DrelDoc, LayersExtentRecomputesOnlyWhatIsUnknown)
{
    CFakeLayerData data;
    data.layerExtents["unread"] = CMapRect(10, 20, 11, 19);
    data.layerExtents["tiles"] = CMapRect(30, 40, 31, 39);
    CDrelDoc doc;
    auto known = MakeLayer("known");
    known->SetExtent(CMapRect(0, 5, 1, 4));
    doc.AddLayer(std::move(known), false);
    doc.AddLayer(MakeLayer("unread"), false); // the unbounded extent of unread data
    auto tiles = MakeLayer("tiles");
    tiles->SetExtent(CMapRect(0, 1, 1, 0));
    tiles->AddFile("t1.gdb");
    doc.AddLayer(std::move(tiles), false);
    auto empty = MakeLayer("empty");
    empty->SetExtent(CMapRect());
    doc.AddLayer(std::move(empty), false);
    // The group is skipped. "known" keeps its stored extent, while "unread", the multi-file
    // "tiles" and "empty" are recomputed, in list order.
    doc.AddLayer(MakeGroup("group", 0), false);

    CMapRect extent;
    ASSERT_TRUE(doc.GetLayersExtent(extent));
    // Union of known (0,5,1,4), unread (10,20,11,19) and tiles (30,40,31,39): left 0, top 40,
    // right 31, bottom 4. "empty" adds nothing because the fake has no extent for it.
    EXPECT_EQ(extent, CMapRect(0, 40, 31, 4));
    EXPECT_EQ(data.extentsAsked, (std::vector<std::string>{"unread", "tiles", "empty"}));
    // The recomputed extent is stored back on the layer.
    EXPECT_EQ(doc.Layers().FindByName("unread")->GetExtent(), CMapRect(10, 20, 11, 19));

    CDrelDoc none;
    // With no layers the call fails and leaves extent invalid.
    EXPECT_FALSE(none.GetLayersExtent(extent));
    EXPECT_FALSE(extent.IsValid());
}

TEST(DrelDoc, SettingsLayersAreReportedWhenUnsetMissingOrOfTheWrongType)
{
    CScriptedUserServices user;
    CDrelDoc doc;
    doc.AddLayer(MakeLayer(Cp("Gatvės"), CLayer::kLine), false);
    doc.AddLayer(MakeLayer("Namai", CLayer::kPoint), false);
    CMapSettings& s = doc.Settings();

    EXPECT_EQ(doc.GetRoutesLayer(), nullptr);
    EXPECT_EQ(doc.GetStreetsLayer(), nullptr);
    EXPECT_EQ(doc.GetAddressesLayer(), nullptr);
    // Each settings name gets a layer of the wrong type: routes and streets name a point layer,
    // addresses a line layer.
    s.routesLayer = "Namai";
    s.streetsLayer = "Namai";
    s.addressesLayer = Cp("Gatvės");
    EXPECT_EQ(doc.GetRoutesLayer(), nullptr);
    EXPECT_EQ(doc.GetStreetsLayer(), nullptr);
    EXPECT_EQ(doc.GetAddressesLayer(), nullptr);
    s.routesLayer = "Keliai";
    EXPECT_EQ(doc.GetRoutesLayer(), nullptr);
    // Seven failed lookups, seven messages: three unset, three of the wrong type and one naming a
    // layer that does not exist.
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{1011, 1010, 1009, 1017, 1016, 1015, 1006}));
    EXPECT_EQ(user.messages.back().text, Cp("Nerastas sluoksnis \"Keliai\"."));

    user.messages.clear();
    s.routesLayer = s.streetsLayer = Cp("Gatvės");
    s.addressesLayer = "Namai";
    s.fromNodeField = "NUO";
    s.significanceField = "RANGAS";
    // Line layers are accepted for streets and routes, point layers for addresses.
    EXPECT_EQ(doc.GetStreetsLayer(), doc.GetLayer(0));
    EXPECT_EQ(doc.GetAddressesLayer(), doc.GetLayer(1));
    CRouteSettings route;
    ASSERT_TRUE(doc.GetRouteSettings(route));
    EXPECT_EQ(route.layer, doc.GetLayer(0));
    EXPECT_EQ(route.unitKind, 0);
    EXPECT_EQ(route.fromNodeField, "NUO");
    EXPECT_EQ(route.significanceField, "RANGAS");
    s.mapUnits = kUnitsMetres;
    doc.GetRouteSettings(route);
    // unitKind follows mapUnits; changing to metres changes it.
    EXPECT_EQ(route.unitKind, 4);
    // Successful lookups show no messages.
    EXPECT_TRUE(user.messages.empty());
}

TEST(DrelDoc, SavedPlacesAreFoundByExactName)
{
    CCallLog log;
    CRecordingHost host(log);
    CDrelDoc doc;
    doc.AddBookmark("Centras", CMapRect(1, 2, 3, 1));
    doc.AddBookmark("Uostas", CMapRect(4, 5, 6, 4));
    // Duplicate bookmark names are kept: FindBookmark returns the first, and DeleteBookmark
    // removes only that one.
    doc.AddBookmark("Centras", CMapRect(7, 8, 9, 7));
    CMapRect found;
    ASSERT_TRUE(doc.FindBookmark("Centras", found));
    EXPECT_EQ(found, CMapRect(1, 2, 3, 1));
    EXPECT_TRUE(doc.DeleteBookmark("Centras"));
    ASSERT_TRUE(doc.FindBookmark("Centras", found));
    EXPECT_EQ(found, CMapRect(7, 8, 9, 7));
    EXPECT_EQ(doc.GetBookmarkName(0), "Uostas");
    // Bookmark names compare with their letter case, so "centras" matches nothing.
    EXPECT_FALSE(doc.DeleteBookmark("centras"));
    doc.FillBookmarkCombo();
    // The places box lists the remaining names in stored order.
    EXPECT_EQ(host.placesBox, (std::vector<std::string>{"Uostas", "Centras"}));
}

TEST(DrelDoc, MeasuresFollowTheMapUnits)
{
    CDrelDoc doc;
    CMapSettings& s = doc.Settings();
    const CMapPoint a(25, 54), b(26, 55);

    // Degrees: great circles, areas through the metres per degree.
    EXPECT_DOUBLE_EQ(doc.GetDistanceKm(a, b), GreatCircleDistanceKm(25, 54, 26, 55));
    EXPECT_DOUBLE_EQ(doc.GetAzimuth(a, b), GeoAzimuthDegrees(a, b));
    CMapPointArray square;
    for (const CMapPoint& p : {CMapPoint(0, 0), CMapPoint(1, 0), CMapPoint(1, 1), CMapPoint(0, 1)})
        square.Add(p);
    // In degrees, the unit square is 63530 m by 111320 m, the metres per degree used before any
    // extent is known, giving 63530*111320*1e-6 km2.
    EXPECT_DOUBLE_EQ(doc.GetRingAreaKm2(square), 63530.0 * 111320.0 * 1e-6);
    EXPECT_DOUBLE_EQ(doc.GetRingPerimeterKm(square),
                     GreatCircleDistanceKm(0, 0, 1, 0) + GreatCircleDistanceKm(1, 0, 1, 1) +
                         GreatCircleDistanceKm(1, 1, 0, 1) + GreatCircleDistanceKm(0, 1, 0, 0));

    struct Case {
        int units;
        double factor;
    };
    // Each factor is metres per map unit; a nautical mile counts as 1853 m here.
    for (const Case& c : {Case{kUnitsMetres, 1}, Case{kUnitsKilometres, 1000}, Case{kUnitsNauticalMiles, 1853}}) {
        s.mapUnits = c.units;
        double x, y;
        doc.GetMetresPerUnit(x, y);
        EXPECT_EQ(x, c.factor);
        // A 3-4-5 triangle: 5 map units times the factor, in kilometres.
        EXPECT_DOUBLE_EQ(doc.GetDistanceKm(CMapPoint(0, 0), CMapPoint(3, 4)), 5 * c.factor * 0.001);
        EXPECT_DOUBLE_EQ(doc.GetRingAreaKm2(square), c.factor * c.factor * 1e-6);
        EXPECT_DOUBLE_EQ(doc.GetRingPerimeterKm(square), 4 * c.factor * 0.001);
        // Planar azimuth: due east gives 90 in every linear unit.
        EXPECT_DOUBLE_EQ(doc.GetAzimuth(CMapPoint(0, 0), CMapPoint(1, 0)), 90);
    }

    // Two points make no ring to close; fewer than three enclose nothing.
    CMapPointArray pair;
    pair.Add(CMapPoint(0, 0));
    pair.Add(CMapPoint(0, 1000));
    s.mapUnits = kUnitsMetres;
    // Perimeter of the open pair: a single 1000 m side, 1 km.
    EXPECT_DOUBLE_EQ(doc.GetRingPerimeterKm(pair), 1);
    EXPECT_EQ(doc.GetRingAreaKm2(pair), 0);

    // Length per part; a part size claiming more points than there are stops at the last.
    CShape shape;
    const CMapPoint points[] = {{0, 0}, {3000, 4000}, {10000, 0}, {10000, 2000}};
    shape.SetPoints(4, points);
    // The first part, (0,0) to (3000,4000), is 5 km. The oversized second part stops at the last
    // point, so it runs from (10000,0) to (10000,2000), 2 km. The gap between the parts is not
    // counted.
    shape.PartSizes() = {2, 0xFFFFFFFF};
    EXPECT_DOUBLE_EQ(doc.GetShapeLengthKm(shape), 5 + 2);
    shape.PartSizes() = {4};
    // As one part, the 7000 by 4000 step between the middle points is added as well.
    EXPECT_DOUBLE_EQ(doc.GetShapeLengthKm(shape), 5 + std::hypot(7000, 4000) * 0.001 + 2);
    s.mapUnits = kUnitsDegrees;
    const CMapPoint degrees[] = {{25, 54}, {26, 55}, {21, 56}, {21, 55}};
    shape.SetPoints(4, degrees);
    shape.PartSizes() = {2, 2};
    EXPECT_DOUBLE_EQ(doc.GetShapeLengthKm(shape),
                     GreatCircleDistanceKm(25, 54, 26, 55) + GreatCircleDistanceKm(21, 56, 21, 55));
    CShape ring;
    ring.SetPoints(4, square.GetData());
    // Shape areas in degrees use the same scale as ring areas.
    EXPECT_DOUBLE_EQ(doc.GetShapeAreaKm2(ring), 63530.0 * 111320.0 * 1e-6);
}

// The grid gives metres: on maps in kilometres and nautical miles the
// map's transforms give and take the map's own units, whichever way the
// units were set.
TEST(DrelDoc, TheMapsTransformsGiveAndTakeItsOwnUnits)
{
    const CMapPoint vilnius(25.28, 54.69);
    CMapPoint metres = vilnius;
    // The reference TM coordinates in metres come from a plain converter; the map is expected to
    // give them divided by its unit factor.
    CreateCoordConverter(kCoordGeographic, kCoordTm)->ConvertPoint(metres);
    struct Case {
        int units;
        double factor;
    };
    for (const Case& c : {Case{kUnitsMetres, 1}, Case{kUnitsKilometres, 1000}, Case{kUnitsNauticalMiles, 1853}}) {
        for (const bool directly : {false, true}) {
            CDrelDoc doc;
            if (directly) {
                // Set as an older caller does: the units after the system.
                doc.SetCoordSystem(kCoordTm);
                doc.Settings().mapUnits = c.units;
            } else {
                doc.SetMapUnits(c.units);
            }
            ASSERT_EQ(doc.GetCoordSystem(), kCoordTm);
            CMapPoint p = vilnius;
            doc.GeoToMap(p);
            EXPECT_NEAR(p.x, metres.x / c.factor, 1e-9 * metres.x) << c.units;
            EXPECT_NEAR(p.y, metres.y / c.factor, 1e-9 * metres.y) << c.units;
            CMapPoint q = vilnius;
            doc.GetGeoToMapConverter()->ConvertPoint(q);
            EXPECT_EQ(q, p) << "one transform for every caller";
            doc.MapToGeo(p);
            EXPECT_NEAR(p.x, vilnius.x, 1e-6) << c.units;
            EXPECT_NEAR(p.y, vilnius.y, 1e-6) << c.units;
            // Map-to-geo must accept unit-scaled input given directly, not only undo GeoToMap.
            CMapPoint r = CMapPoint(metres.x / c.factor, metres.y / c.factor);
            doc.GetMapToGeoConverter()->ConvertPoint(r);
            EXPECT_NEAR(r.x, vilnius.x, 1e-6) << c.units;
        }
    }
    CDrelDoc degrees;
    degrees.SetMapUnits(kUnitsDegrees);
    // A map in degrees has no transform, so both converters are null.
    EXPECT_EQ(degrees.GetGeoToMapConverter(), nullptr);
    EXPECT_EQ(degrees.GetMapToGeoConverter(), nullptr);
}

// A new map in degrees measures a degree where its extent lies as soon as
// it has one, as it will when it is reopened.
TEST(DrelDoc, ANewMapInDegreesMeasuresAsItWillWhenReopened)
{
    CTempDir dir;
    CFakeLayerData data;
    data.vectorFiles[dir.File("pasaulis.shp")] = CVectorFileInfo{2, "NAME", CMapRect(-180, 90, 180, -90)};
    data.vectorFiles[dir.File("lietuva.shp")] = CVectorFileInfo{2, "NAME", CMapRect(21, 56.5, 27, 53.5)};
    CMapPointArray square;
    for (const CMapPoint& p : {CMapPoint(24, 55), CMapPoint(25, 55), CMapPoint(25, 56), CMapPoint(24, 56)})
        square.Add(p);
    // Saves the map and reopens it into a new document, so the numbers can be compared with those
    // of a freshly opened map.
    const auto reopened = [&](CDrelDoc& doc) {
        EXPECT_TRUE(doc.OnSaveDocument(dir.File("naujas.map")));
        auto again = std::make_unique<CDrelDoc>();
        EXPECT_TRUE(again->OnOpenDocument(dir.File("naujas.map")));
        return again;
    };
    struct Case {
        const char* first; // the first layer's file, or none
        double x, y;       // metres per degree of the centre
    };
    // With no layer, or with the whole-world extent centred at (0,0), a degree is measured at the
    // equator. Lithuania's extent centres on (24,55), so the degree is measured from 23.5 to 24.5
    // and from 54.5 to 55.5.
    const Case cases[] = {
        {nullptr, 1000 * GreatCircleDistanceKm(-0.5, 0, 0.5, 0), 1000 * GreatCircleDistanceKm(0, -0.5, 0, 0.5)},
        {"pasaulis.shp", 1000 * GreatCircleDistanceKm(-0.5, 0, 0.5, 0), 1000 * GreatCircleDistanceKm(0, -0.5, 0, 0.5)},
        {"lietuva.shp", 1000 * GreatCircleDistanceKm(23.5, 55, 24.5, 55), 1000 * GreatCircleDistanceKm(24, 54.5, 24, 55.5)},
    };
    for (const Case& c : cases) {
        CDrelDoc doc;
        doc.SetMapUnits(kUnitsDegrees);
        if (c.first) {
            ASSERT_NE(doc.AddLayerFromFile(dir.File(c.first), CDrelDoc::kVectorFile), nullptr);
        }
        EXPECT_DOUBLE_EQ(doc.GetMetresPerDegreeX(), c.x) << (c.first ? c.first : "no layer");
        EXPECT_DOUBLE_EQ(doc.GetMetresPerDegreeY(), c.y) << (c.first ? c.first : "no layer");
        const auto again = reopened(doc);
        // Exact equality: the reopened map must compute identical numbers, not just close ones.
        EXPECT_EQ(again->GetMetresPerDegreeX(), doc.GetMetresPerDegreeX());
        EXPECT_EQ(again->GetMetresPerDegreeY(), doc.GetMetresPerDegreeY());
        EXPECT_EQ(again->GetRingAreaKm2(square), doc.GetRingAreaKm2(square));
    }

    // A map that turns to degrees measures its extent; one whose centre is
    // no place on earth keeps the defaults, as it does when opened.
    CDrelDoc turned;
    turned.SetMapUnits(kUnitsMetres);
    turned.Settings().limits = CMapRect(21, 56.5, 27, 53.5);
    // While the map is in metres, its limits do not change the degree scale, which stays 63530.
    EXPECT_EQ(turned.GetMetresPerDegreeX(), 63530);
    turned.SetMapUnits(kUnitsDegrees);
    EXPECT_DOUBLE_EQ(turned.GetMetresPerDegreeX(), 1000 * GreatCircleDistanceKm(23.5, 55, 24.5, 55));
    // Limits in projected metres centre at (550000, 6150000), not a valid longitude and latitude,
    // so recomputing returns the defaults 63530 and 111320.
    turned.Settings().limits = CMapRect(500000, 6200000, 600000, 6100000);
    turned.ComputeMetresPerDegree();
    EXPECT_EQ(turned.GetMetresPerDegreeX(), 63530);
    EXPECT_EQ(turned.GetMetresPerDegreeY(), 111320);
    EXPECT_EQ(reopened(turned)->GetMetresPerDegreeX(), 63530);
}

TEST(DrelDoc, CoordinatesShowAsTheStatusBarWritesThem)
{
    CCallLog log;
    CRecordingHost host(log);
    CDrelDoc doc;
    struct Case {
        int units;
        CMapPoint point;
        std::string text;
    };
    const Case cases[] = {
        {kUnitsMetres, {582345.678, 6061234.5}, "(582345.68; 6061234.50)"},
        {kUnitsKilometres, {1.2346, -2}, "(1.235; -2.000)"},
        {kUnitsNauticalMiles, {0, 0}, "(0.000; 0.000)"},
        {kUnitsDegrees, {25.2797, 54.6872}, "E025\xB0" "16'46.9\"  N54\xB0" "41'13.9\""},
        {kUnitsDegrees, {-0.5, -0.5}, "W000\xB0" "30'00.0\"  S00\xB0" "30'00.0\""},
        {kUnitsDegrees, {190, 10}, "W170\xB0" "00'00.0\"  N10\xB0" "00'00.0\""},
        {kUnitsDegrees, {10, 91}, ""},
        {kUnitsDegrees, {361, 10}, ""},
    };
    for (const Case& c : cases) {
        doc.Settings().mapUnits = c.units;
        doc.ShowCoordinates(c.point);
        EXPECT_EQ(host.coordinateText, c.text) << c.point.x << " " << c.point.y;
    }
}

TEST(DrelDoc, TheApplicationIsAskedBeforeAMapCloses)
{
    CCallLog log;
    CRecordingHost host(log);
    host.withAdminSearch = true; // without the bar its settings are neither filled nor saved
    CTempDir dir;
    {
        CDrelDoc doc;
        ASSERT_NE(doc.GetAdminSearchSettings(), nullptr);
        ASSERT_TRUE(doc.OnSaveDocument(dir.File("a.map")));
        // Opening loads the admin settings from a.ini beside the map and fills the places box.
        // Without the search bar, the save logs nothing.
        ASSERT_TRUE(doc.OnOpenDocument(dir.File("a.map")));
        host.toolsMayBeLeft = false;
        // A refusal from CanLeaveTools makes SaveModified fail before any save question is asked.
        EXPECT_FALSE(doc.SaveModified());
        host.toolsMayBeLeft = true;
        EXPECT_TRUE(doc.SaveModified());
        // Closing closes the table documents, then tells the host the document is destroyed.
        doc.OnCloseDocument();
    }
    const CCallLog expected = {"admin load " + dir.File("a.ini"), "places box", "leave tools", "leave tools",
                               "save question", "close tables", "destroyed"};
    EXPECT_EQ(log, expected);
}

namespace {

TEST(DrelDoc, ANewLayersFileMayNotWriteOverWhatAnOpenMapHolds)
{
    CCallLog log;
    CRecordingHost host(log);
    CScriptedUserServices user;
    CDrelDoc own;
    CDrelDoc other;
    own.SetPathName("/maps/town.map");
    other.SetPathName("/maps/other/region.map");
    own.AddLayer(std::make_unique<CLayer>("Gatvės", "/maps/streets.gdb", CLayer::kLine), false);
    auto many = std::make_unique<CLayer>("Lapai", "/maps/sheets/a.shp", CLayer::kArea);
    many->AddFile("/maps/sheets/b.shp");
    other.AddLayer(std::move(many), false);
    other.AddLayer(std::make_unique<CLayer>("Upės", "/maps/other/rivers.shp", CLayer::kLine), false);
    host.openMaps = {&own, &other};

    // Refused with what uses the file: the layer named, or the map.
    struct Case {
        const char* path;
        unsigned message; // 0: allowed
        const char* layer;
    };
    // Matching ignores letter case and extension within the same folder and file title. The map
    // file and its settings file are refused with their own message.
    const Case cases[] = {
        {"/maps/streets.gdb", 1144, "Gatvės"},   // the layer's own data file
        {"/maps/STREETS.dbf", 1144, "Gatvės"},   // its table, another letter case
        {"/maps/other/rivers.gdb", 1144, "Upės"}, // a new GDB layer would write the Shapefile's table
        {"/maps/sheets/b.dbf", 1144, "Lapai"},   // a file of a layer made of many files
        {"/maps/town.map", 1145, ""},            // a map file
        {"/maps/other/region.ini", 1145, ""},    // a map's settings file
        {"/maps/town.gdb", 0, ""},               // beside the map, its own title
        {"/maps/streets2.gdb", 0, ""},
        {"/maps/other/streets.gdb", 0, ""},      // another folder
    };
    for (const Case& c : cases) {
        user.messages.clear();
        // True means allowed. A refusal shows exactly one message naming the path in quotes, and
        // the layer too when one is involved.
        EXPECT_EQ(own.CheckNewLayerPath(c.path), c.message == 0) << c.path;
        EXPECT_EQ(user.MessageIds(), c.message ? std::vector<unsigned>{c.message} : std::vector<unsigned>{}) << c.path;
        if (c.message) {
            EXPECT_NE(user.messages[0].text.find(std::string("\"") + c.path + "\""), std::string::npos);
        }
        if (*c.layer) {
            EXPECT_NE(user.messages[0].text.find(std::string("\"") + c.layer + "\""), std::string::npos);
        }
    }
    // Without a host's list the document knows only itself.
    host.openMaps.clear();
    // Without open maps only own's layers are checked: other's rivers file is allowed, while own's
    // streets title is still refused.
    EXPECT_TRUE(own.CheckNewLayerPath("/maps/other/rivers.gdb"));
    EXPECT_FALSE(own.CheckNewLayerPath("/maps/streets.vec"));
}

TEST(DrelDoc, AnActivatedMapWindowFillsTheMainFramesBoxes)
{
    CCallLog log;
    CRecordingHost host(log);
    CDrelDoc doc;
    doc.AddBookmark("Centras", CMapRect{0, 1, 1, 0});
    // Deactivation calls nothing on the host; activation fills its places box from the bookmarks.
    doc.OnMapFrameActivate(false);
    EXPECT_TRUE(log.empty());
    doc.OnMapFrameActivate(true);
    EXPECT_EQ(log, (CCallLog{"places box"}));
    EXPECT_EQ(host.placesBox, std::vector<std::string>{"Centras"});
}

} // namespace
