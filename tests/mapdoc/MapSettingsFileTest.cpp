/*
 * Tests that a map document reads and writes the settings text file kept beside its map file under
 * the same title. Opening applies each key and each bookmark, and broken values keep their
 * defaults. Saving writes the sections in a fixed order, keeps keys it does not know, and numbers
 * bookmarks densely. A refused, failed or killed save leaves the old map and settings pair in
 * place. CopyFixture and WriteMap lay out the files, and ExtentHex encodes bookmark extents the
 * way the file stores them. The tests that change permissions, change ownership or kill the save
 * run the save inside CChildProcesses.
 */
#include "mapdoc/DrelDoc.h"

#include "core/CoordConverter.h"
#include "core/FileUtil.h"
#include "platform/FileReplacement.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"
#include "platform/Path.h"
#include "platform/Stream.h"
#include "tests/mapdoc/DocTestSupport.h"
#include "tests/support/TestSupport.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The fixture map and its settings file copied into the folder; the map's path.
std::string CopyFixture(const CTempDir& dir, const std::string& title = "Vilnius")
{
    // The map and settings are copied under the same title; the two fixtures are named for holding
    // every record and every setting.
    WriteWholeFile(dir.File(title + ".map"), ReadWholeFile(TestDataFolder() + "map_every_record.map"));
    WriteWholeFile(dir.File(title + ".ini"), ReadWholeFile(TestDataFolder() + "map_every_setting.ini"));
    return dir.File(title + ".map");
}

// A map of no layers with the settings text beside it (none when null).
std::string WriteMap(const CTempDir& dir, const char* iniText, const std::string& title = "m")
{
    // An empty layer array still writes a valid map file; no settings file is written when iniText
    // is null.
    CLayerArray empty;
    EXPECT_TRUE(empty.WriteMapFile(dir.File(title + ".map")));
    if (iniText)
        WriteWholeFile(dir.File(title + ".ini"), iniText);
    return dir.File(title + ".map");
}

// Packs left, top, right, bottom as four doubles, 32 bytes, into the same text form as the Extent
// keys, so tests can compare or plant extents.
std::string ExtentHex(double l, double t, double r, double b)
{
    const double v[4] = {l, t, r, b};
    return EncodeProfileStruct(v, sizeof v);
}

// A layer whose record cannot be written: the map file fails half-way.
class CUnwritableLayer : public CLayer {
public:
    using CLayer::CLayer;
    // Loading goes through the base class unchanged; only storing throws, so the document can hold
    // this layer but any save stops partway through the map.
    void Serialize(CArchive& archive) override
    {
        if (archive.IsStoring())
            throw CArchiveException(CArchiveException::writeFailed, "disk full");
        CLayer::Serialize(archive);
    }
};

// The limits the settings fixture holds, in left, top, right, bottom order.
constexpr CMapRect kFixtureLimits{21.25, 56.5, 27, 53.75};

} // namespace

TEST(MapSettingsFile, FixtureMapOpensWithEveryKeyApplied)
{
    CCallLog log;
    CRecordingHost host(log);
    // Both flags on, so opening loads the administrative search data and the log gains "admin
    // load" and "admin counties".
    host.withAdminSearch = true;
    host.adminSearchBar = true;
    CLoggingExtension extension(log);
    // The settings are read before the extension hears of the map.
    extension.whileOpening = [&](CDrelDoc& d) { log.push_back("name " + d.Settings().name); };
    CTempDir dir;
    const std::string map = CopyFixture(dir);

    CDrelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(map));
    EXPECT_EQ(LayerNames(doc), (std::vector<std::string>{"Keliai", Cp("Gatvės"), Cp("Taškai"), "Reljefas", "Senas",
                                                         "Trasa"}));
    const CMapSettings& s = doc.Settings();
    EXPECT_EQ(s.name, Cp("Vilniaus apylinkės"));
    EXPECT_EQ(s.autoLoad, 1);
    EXPECT_EQ(s.autoRecalcMapExtent, 0);
    EXPECT_EQ(s.mapUnits, kUnitsDegrees);
    EXPECT_EQ(doc.GetCoordSystem(), 0); // CS=3 is not applied to a map in degrees
    EXPECT_EQ(s.limits, kFixtureLimits);
    EXPECT_EQ(s.optimScale, 25000);
    EXPECT_EQ(s.legendAutoUpdate, 0);
    EXPECT_EQ(s.legendType, 2);
    // All 19 layer and field keys are compared in one vector, so a key read into the wrong member
    // shows up as a mismatch at that position.
    const std::vector<std::string> layerKeys = {
        s.routesLayer,      s.fromNodeField,   s.toNodeField, s.arcLengthField,   s.dirMaskField,
        s.weightField,      s.significanceField, s.streetsLayer, s.streetNameField, s.codeField,
        s.cityNameField,    s.addressesLayer,  s.streetCodeField, s.numField,       s.letterField,
        s.streetCodeField2, s.numField2,       s.letterField2, s.placemarksLayer,
    };
    const std::vector<std::string> expectedKeys = {
        Cp("Gatvės"), "NUO",     "IKI",      "ILGIS",  "KRYPTIS", "SVORIS", "RANGAS",
        Cp("Gatvės"), "PAV",     "KODAS",    "MIESTAS", Cp("Taškai"), "G_KODAS", "NR",
        "RAIDE",      "G_KODAS2", "NR2",     "RAIDE2", "Mano vietos",
    };
    EXPECT_EQ(layerKeys, expectedKeys);
    EXPECT_EQ(s.scaleBarShow, 1);
    EXPECT_EQ(s.scaleBarOffsetX, 500);
    EXPECT_EQ(s.scaleBarOffsetY, 750);
    EXPECT_EQ(s.scaleBarFromLeft, 1);
    EXPECT_EQ(s.scaleBarFromTop, 0);

    // Numbers 0 and 2 load; 3 fails its checksum, 5 has no extent, 7 no name.
    ASSERT_EQ(doc.GetBookmarkCount(), 2);
    EXPECT_EQ(doc.GetBookmarkName(0), "Senamiestis");
    EXPECT_EQ(doc.GetBookmarkExtent(0), CMapRect(25.25, 54.75, 25.3125, 54.6875));
    EXPECT_EQ(doc.GetBookmarkName(1), "Trakai");
    EXPECT_EQ(doc.GetBookmarkExtent(1), CMapRect(24.875, 54.6875, 25, 54.625));
    EXPECT_EQ(host.placesBox, (std::vector<std::string>{"Senamiestis", "Trakai"}));

    // Metres per degree at the centre of the extent (24.125, 55.125).
    EXPECT_DOUBLE_EQ(doc.GetMetresPerDegreeX(), 1000 * GreatCircleDistanceKm(23.625, 55.125, 24.625, 55.125));
    EXPECT_DOUBLE_EQ(doc.GetMetresPerDegreeY(), 1000 * GreatCircleDistanceKm(24.125, 54.625, 24.125, 55.625));
    // The ratio of the two scales comes out as the cosine of the centre latitude, to within 1e-4.
    EXPECT_NEAR(doc.GetMetresPerDegreeX() / doc.GetMetresPerDegreeY(), std::cos(55.125 * M_PI / 180), 1e-4);

    const std::string ini = dir.File("Vilnius.ini");
    // The full order of calls: the extension hears of the new map, then of the open, then reads
    // the name; after that the search data loads and the places box is filled.
    const CCallLog expected = {
        "extension new", "extension open " + map, "name " + Cp("Vilniaus apylinkės"), "admin load " + ini,
        "admin counties", "places box",
    };
    EXPECT_EQ(log, expected);
    // Applying the settings file while opening does not mark the document modified.
    EXPECT_FALSE(doc.IsModified());
}

TEST(MapSettingsFile, UnitsDecideTheCoordinateSystemAndTheMetresPerDegree)
{
    struct Case {
        const char* ini;
        int coordSystem;
        // True when both scales stay at their defaults, 63530 and 111320 metres per degree.
        bool defaultMetres; // 63530 and 111320 stay
    };
    // Units 1 with CS 0 or no CS, and units 3 with CS -4, all end in system 1. Units 2 keeps CS 3,
    // while units 0 ignores CS 3 and recomputes the scales. In the last case the centre (550000,
    // 6150000) lies outside the degree ranges, so the defaults stay.
    const Case cases[] = {
        {"[Map]\r\nMapUnits=1\r\nCS=0\r\n", 1, true},
        {"[Map]\r\nMapUnits=1\r\n", 1, true},
        {"[Map]\r\nMapUnits=3\r\nCS=-4\r\n", 1, true},
        {"[Map]\r\nMapUnits=2\r\nCS=3\r\nLimits=21 56 27 54\r\n", 3, true},
        {"[Map]\r\nMapUnits=0\r\nCS=3\r\n", 0, false},
        // The centre of a geographic map must lie within the degree ranges.
        {"[Map]\r\nLimits=500000 6200000 600000 6100000\r\n", 0, true},
    };
    for (const Case& c : cases) {
        CTempDir dir;
        CDrelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(WriteMap(dir, c.ini))) << c.ini;
        EXPECT_EQ(doc.GetCoordSystem(), c.coordSystem) << c.ini;
        // The defaults are compared exactly, since they are stored rather than computed.
        EXPECT_EQ(doc.GetMetresPerDegreeX() == 63530 && doc.GetMetresPerDegreeY() == 111320, c.defaultMetres)
            << c.ini;
    }

    // With a coordinate system its transforms work both ways.
    CTempDir dir;
    CDrelDoc doc;
    // Units 1 with no CS gives system 1, as in the second case.
    ASSERT_TRUE(doc.OnOpenDocument(WriteMap(dir, "[Map]\r\nMapUnits=1\r\n")));
    CMapPoint p(25.0, 54.5);
    doc.GeoToMap(p);
    // Only a 1000 metre band around 564000 is checked for the forward transform; the round trip
    // back to degrees is checked to 1e-6.
    EXPECT_NEAR(p.x, 564000, 1000);
    doc.MapToGeo(p);
    EXPECT_NEAR(p.x, 25.0, 1e-6);
    EXPECT_NEAR(p.y, 54.5, 1e-6);
}

TEST(MapSettingsFile, MissingAndBrokenValuesKeepTheirDefaults)
{
    CTempDir dir;
    {
        // No settings file: a geographic map whose empty extent centres on (0, 0).
        CDrelDoc doc;
        // No settings file at all, so every value comes from the defaults.
        ASSERT_TRUE(doc.OnOpenDocument(WriteMap(dir, nullptr, "none")));
        EXPECT_FALSE(doc.Settings().limits.IsValid());
        EXPECT_EQ(doc.Settings().optimScale, 10000);
        EXPECT_EQ(doc.Settings().legendType, 1);
        EXPECT_EQ(doc.Settings().legendAutoUpdate, 1);
        EXPECT_EQ(doc.Settings().autoRecalcMapExtent, 1);
        // An invalid extent centres on (0, 0), so X is one degree of longitude across the equator,
        // from -0.5 to 0.5.
        EXPECT_DOUBLE_EQ(doc.GetMetresPerDegreeX(), 1000 * GreatCircleDistanceKm(-0.5, 0, 0.5, 0));
    }
    {
        // A place that is not a number, however well its checksum matches.
        const std::string text = "[Map]\r\nLimits=1 2 3\r\nOptimScale=0\r\n"
                                 "[ScaleBar]\r\nPos=10 20 x 4\r\n"
                                 "[Bookmarks]\r\nBookmark0=NaN\r\nExtent0=" +
                                 ExtentHex(std::nan(""), 1, 2, 0) + "\r\n";
        CDrelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(WriteMap(dir, text.c_str(), "short")));
        EXPECT_EQ(doc.GetBookmarkCount(), 0);
        EXPECT_FALSE(doc.Settings().limits.IsValid()); // three numbers change nothing
        EXPECT_EQ(doc.Settings().optimScale, 10000);   // no scale to zoom to
        // The two offsets before the "x" are kept, while both flags stay 0 even though a 4
        // follows.
        EXPECT_EQ(doc.Settings().scaleBarOffsetX, 10);
        EXPECT_EQ(doc.Settings().scaleBarOffsetY, 20);
        EXPECT_EQ(doc.Settings().scaleBarFromLeft, 0);
        EXPECT_EQ(doc.Settings().scaleBarFromTop, 0);
    }
    {
        // Over a hundred places: only numbers 0 to 99 are read.
        std::string text = "[Bookmarks]\r\n";
        // Bookmark n has the extent (n, 1, n + 1, 0), so the one named P42 must come back as (42,
        // 1, 43, 0).
        for (int n = 0; n < 105; ++n)
            text += FormatC("Bookmark%d=P%d\r\nExtent%d=", n, n, n) + ExtentHex(n, 1, n + 1, 0) + "\r\n";
        CDrelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(WriteMap(dir, text.c_str(), "many")));
        // Reading stops at 100 bookmarks, and numbers 100 to 104 are dropped.
        ASSERT_EQ(doc.GetBookmarkCount(), 100);
        EXPECT_EQ(doc.GetBookmarkName(99), "P99");
        CMapRect found;
        EXPECT_TRUE(doc.FindBookmark("P42", found));
        EXPECT_EQ(found, CMapRect(42, 1, 43, 0));
        // Bookmark names are matched with case, so "p42" finds nothing.
        EXPECT_FALSE(doc.FindBookmark("p42", found));
    }
}

TEST(MapSettingsFile, SaveWritesTheSettingsInTheirOrderThenTheMap)
{
    CCallLog log;
    CRecordingHost host(log);
    CLoggingExtension extension(log);
    CTempDir dir;
    const std::string map = dir.File("Naujas.map");
    const std::string ini = dir.File("Naujas.ini");
    // When the extension hears of the save the settings are written (beside
    // the map, to be put in place with it) and the map is not.
    extension.whileSaving = [&](CDrelDoc&) {
        bool settings = false;
        for (const std::string& name : FindMatchingFiles(dir.File("*")))
            settings = settings || ReadWholeFile(dir.File(name)).starts_with("[Map]");
        log.push_back(settings ? "settings written" : "no settings");
        log.push_back(PathExists(map) ? "map written" : "no map");
    };

    CDrelDoc doc;
    doc.AddLayer(MakeLayer("Keliai", CLayer::kLine), true);
    CMapSettings& s = doc.Settings();
    s.name = Cp("Bandymas šiaurėje");
    s.mapUnits = kUnitsMetres;
    doc.SetCoordSystem(3);
    // Fifteen significant digits, which must appear unchanged in the text and compare equal after
    // reopening.
    s.limits = CMapRect(21.1234567890123, 56.7890123456789, 26.9876543210987, 53.0000000000001);
    s.optimScale = 50000;
    s.routesLayer = "Keliai";
    s.placemarksLayer = "Vietos";
    s.scaleBarShow = 1;
    s.scaleBarOffsetX = 100;
    s.scaleBarOffsetY = 200;
    s.scaleBarFromLeft = 1;
    doc.AddBookmark("Centras", CMapRect(21.25, 56.5, 27, 53.75));
    doc.AddBookmark(Cp("Pajūris"), CMapRect(1, 2, 3, 1));
    ASSERT_TRUE(doc.OnSaveDocument(map));

    // Keys with no value are still written. Pos is offset X, offset Y, from-left, from-top, and
    // each Extent value is the hex text that ExtentHex would produce.
    const std::string expected = "[Map]\r\n"
                                 "Name=" + Cp("Bandymas šiaurėje") + "\r\n"
                                 "MapUnits=1\r\n"
                                 "CS=3\r\n"
                                 "AutoRecalcMapExtent=1\r\n"
                                 "AutoLoad=0\r\n"
                                 "Limits=21.1234567890123 56.7890123456789 26.9876543210987 53.0000000000001\r\n"
                                 "OptimScale=50000\r\n"
                                 "[Legend]\r\n"
                                 "AutoUpdate=1\r\n"
                                 "Type=1\r\n"
                                 "[Routes]\r\n"
                                 "Layer=Keliai\r\n"
                                 "FromNodeField=\r\n"
                                 "ToNodeField=\r\n"
                                 "ArcLengthField=\r\n"
                                 "DirMaskField=\r\n"
                                 "WeightField=\r\n"
                                 "SignificanceField=\r\n"
                                 "[Streets]\r\n"
                                 "Layer=\r\n"
                                 "StreetNameField=\r\n"
                                 "CodeField=\r\n"
                                 "CityNameField=\r\n"
                                 "[Addresses]\r\n"
                                 "Layer=\r\n"
                                 "StreetCodeField=\r\n"
                                 "NumField=\r\n"
                                 "LetterField=\r\n"
                                 "StreetCodeField2=\r\n"
                                 "NumField2=\r\n"
                                 "LetterField2=\r\n"
                                 "[Placemarks]\r\n"
                                 "Layer=Vietos\r\n"
                                 "[Bookmarks]\r\n"
                                 "Bookmark0=Centras\r\n"
                                 // 21.25 56.5 27 53.75 as four doubles and their checksum, worked out by hand
                                 "Extent0=00000000004035400000000000404C400000000000003B400000000000E04A4066\r\n"
                                 "Bookmark1=" + Cp("Pajūris") + "\r\n"
                                 "Extent1=000000000000F03F00000000000000400000000000000840000000000000F03FE6\r\n"
                                 "[ScaleBar]\r\n"
                                 "Show=1\r\n"
                                 "Pos=100 200 1 0\r\n";
    EXPECT_EQ(ReadWholeFile(ini), expected);
    // At the moment the extension hears of the save, the settings exist and the map file does not.
    EXPECT_EQ(log, (CCallLog{"extension new", "extension save " + map, "settings written", "no map"}));
    EXPECT_FALSE(doc.IsModified());

    // Both files read back into what was saved; 15 digits round-trip exactly.
    CDrelDoc again;
    ASSERT_TRUE(again.OnOpenDocument(map));
    EXPECT_EQ(LayerNames(again), (std::vector<std::string>{"Keliai"}));
    // The limits must compare equal after the round trip, not just close.
    EXPECT_EQ(again.Settings().limits, s.limits);
    EXPECT_EQ(again.Settings().optimScale, 50000);
    EXPECT_EQ(again.GetCoordSystem(), 3);
    EXPECT_EQ(again.GetBookmarkName(1), Cp("Pajūris"));
    EXPECT_EQ(again.Settings().scaleBarFromLeft, 1);
}

TEST(MapSettingsFile, SavingKeepsUnknownKeysAndNumbersPlacesDensely)
{
    CCallLog log;
    CRecordingHost host(log);
    host.withAdminSearch = true;
    host.adminSearchBar = true;
    CLoggingExtension extension(log);
    CTempDir dir;
    const std::string map = CopyFixture(dir);
    const std::string ini = dir.File("Vilnius.ini");
    CDrelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(map));
    // The open's entries are cleared, so only the save's calls are checked.
    log.clear();
    ASSERT_TRUE(doc.OnSaveDocument(map));
    // The search settings go into the settings being written, which take
    // their place together with the map.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].starts_with("admin save " + ini)) << log[0];
    EXPECT_EQ(log[1], "extension save " + map);

    // The archive comes out as it went in.
    EXPECT_EQ(ReadWholeFile(map), ReadWholeFile(TestDataFolder() + "map_every_record.map"));

    CIniFile saved(ini);
    ASSERT_TRUE(saved.Load());
    // These keys are not part of the settings the document reads, yet they survive the save.
    EXPECT_EQ(saved.GetString("Map", "Owner"), "Jonas");
    EXPECT_EQ(saved.GetString("AdminSearch", "County"), "Vilniaus");
    EXPECT_EQ(saved.GetString("Map", "CS"), "0");
    EXPECT_EQ(saved.GetString("Map", "Limits"), "21.25 56.5 27 53.75");
    const std::vector<std::pair<std::string, std::string>> places = {
        {"Bookmark0", "Senamiestis"},
        {"Extent0", ExtentHex(25.25, 54.75, 25.3125, 54.6875)},
        {"Bookmark1", "Trakai"},
        {"Extent1", ExtentHex(24.875, 54.6875, 25, 54.625)},
    };
    // The fixture's bookmarks numbered 0 and 2 are written back as 0 and 1, with nothing left in
    // between.
    EXPECT_EQ(saved.SectionEntries("Bookmarks"), places);
    const std::string text = ReadWholeFile(ini);
    EXPECT_EQ(text.rfind("; Vilniaus", 0), 0u) << "the comment stays first";
    // The unknown key keeps its place right after the known key it followed.
    EXPECT_NE(text.find("OptimScale=25000\r\nOwner=Jonas\r\n"), std::string::npos);

    CDrelDoc again;
    ASSERT_TRUE(again.OnOpenDocument(map));
    EXPECT_EQ(again.Settings().limits, kFixtureLimits);
    EXPECT_EQ(again.Settings().addressesLayer, Cp("Taškai"));
    EXPECT_EQ(again.Settings().scaleBarOffsetY, 750);
    EXPECT_EQ(again.GetBookmarkCount(), 2);
}

TEST(MapSettingsFile, TheEmptyExtentReadsBackEmpty)
{
    CTempDir dir;
    const std::string map = dir.File("e.map");
    CDrelDoc doc;
    // A new document has the default empty extent in its settings.
    ASSERT_TRUE(doc.OnSaveDocument(map));
    // One step beyond the largest double in either direction, as the file has always held it.
    EXPECT_EQ(GetPrivateProfileString("Map", "Limits", "", dir.File("e.ini")),
              "1.79769313486232e+308 -1.79769313486232e+308 -1.79769313486232e+308 1.79769313486232e+308");

    CDrelDoc again;
    ASSERT_TRUE(again.OnOpenDocument(map));
    // Those written numbers read back as the default rectangle, not as huge finite limits.
    EXPECT_EQ(again.Settings().limits, CMapRect());
    EXPECT_FALSE(again.Settings().limits.IsValid());
    // Its centre is (0, 0), not a sum of infinities.
    EXPECT_DOUBLE_EQ(again.GetMetresPerDegreeY(), 1000 * GreatCircleDistanceKm(0, -0.5, 0, 0.5));
}

TEST(MapSettingsFile, AFailedSaveLeavesTheMapAndItsSettingsWhole)
{
    CScriptedUserServices user;
    CTempDir dir;
    const std::string map = CopyFixture(dir);
    const std::string ini = dir.File("Vilnius.ini");
    const std::string oldMap = ReadWholeFile(map);
    const std::string oldIni = ReadWholeFile(ini);

    CDrelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(map));
    doc.Settings().name = "Kitas";
    // The name and a bookmark change, and the added layer makes writing the map throw partway
    // through.
    doc.DeleteBookmark("Trakai");
    doc.AddLayer(std::make_unique<CUnwritableLayer>("Sugedęs", "x.gdb", CLayer::kPoint), true);
    EXPECT_FALSE(doc.OnSaveDocument(map));
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{1045}));
    // Neither file changed, and the document is still modified, so the changes are not lost.
    EXPECT_EQ(ReadWholeFile(map), oldMap);
    EXPECT_EQ(ReadWholeFile(ini), oldIni);
    EXPECT_TRUE(doc.IsModified());

    // A map saved for the first time leaves no settings file behind.
    const std::string fresh = dir.File("Naujas.map");
    // No file is created under either new name.
    EXPECT_FALSE(doc.OnSaveDocument(fresh));
    EXPECT_FALSE(PathExists(fresh));
    EXPECT_FALSE(PathExists(dir.File("Naujas.ini")));

    // A settings file that cannot be read is not written over; the map stays.
    CTempDir other;
    const std::string map2 = CopyFixture(other, "Antras");
    // A folder in place of the settings file makes it unreadable, yet the map still opens; the
    // saved map is compared with oldMap because both copies come from the same fixture.
    RemoveFile(other.File("Antras.ini"));
    ASSERT_EQ(::mkdir(ResolvePath(other.File("Antras.ini")).c_str(), 0700), 0);
    user.messages.clear();
    CDrelDoc second;
    ASSERT_TRUE(second.OnOpenDocument(map2));
    EXPECT_FALSE(second.OnSaveDocument(map2));
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{1028}));
    EXPECT_EQ(ReadWholeFile(map2), oldMap);
}

TEST(MapSettingsFile, AMapInAFolderThatTakesNoNewFileIsNotSavedAndTheUserHearsWhy)
{
    CScriptedUserServices user;
    CTempDir dir;
    const std::string folder = dir.File("maps");
    ASSERT_TRUE(MakeFolder(folder));
    const std::string map = folder + "/Vilnius.map", ini = folder + "/Vilnius.ini";
    WriteWholeFile(map, ReadWholeFile(TestDataFolder() + "map_every_record.map"));
    WriteWholeFile(ini, ReadWholeFile(TestDataFolder() + "map_every_setting.ini"));
    const std::string oldMap = ReadWholeFile(map), oldIni = ReadWholeFile(ini);
    CDrelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(map));
    doc.Settings().name = "Kitas";

    // The user may write the map and its settings, not the folder. The
    // superuser writes in any folder: the save is made by another user.
    const bool superuser = ::geteuid() == 0;
    constexpr uid_t kOtherUser = 65534;
    if (superuser) {
        ASSERT_EQ(::chmod(ResolvePath(dir.Path()).c_str(), 0755), 0);
        for (const std::string& file : {map, ini})
            ASSERT_EQ(::chown(ResolvePath(file).c_str(), kOtherUser, kOtherUser), 0);
    } else {
        ASSERT_EQ(::chmod(ResolvePath(folder).c_str(), 0555), 0);
    }
    CChildProcesses child;
    ASSERT_TRUE(child.Start([&] {
        if (superuser && (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0))
            return false;
        // The child succeeds only if the save fails with exactly message 1146 and the message text
        // names the resolved folder in quotes.
        return !doc.OnSaveDocument(map) && user.MessageIds() == std::vector<unsigned>{1146} &&
               user.messages[0].text.find("\"" + ResolvePath(folder) + "\"") != std::string::npos;
    }));
    EXPECT_TRUE(child.WaitAll());
    // Write permission on the folder comes back before the checks.
    ASSERT_EQ(::chmod(ResolvePath(folder).c_str(), 0755), 0);
    EXPECT_EQ(ReadWholeFile(map), oldMap);
    EXPECT_EQ(ReadWholeFile(ini), oldIni);
    // Only the map and its settings remain, so no temporary file was left in the folder.
    EXPECT_EQ(FindMatchingFiles(folder + "/*").size(), 2u);
}

TEST(MapSettingsFile, AMapKeepsItsProtectionWhenSaved)
{
    CScriptedUserServices user;
    CTempDir dir;
    const std::string map = CopyFixture(dir);
    const std::string ini = dir.File("Vilnius.ini");
    // Returns the permission bits, or 0 if the file cannot be examined.
    const auto mode = [](const std::string& file) {
        struct stat st;
        return ::stat(ResolvePath(file).c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    CDrelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(map));
    doc.Settings().name = "Kitas";

    // A private map and its settings stay private.
    ASSERT_EQ(::chmod(ResolvePath(map).c_str(), 0600), 0);
    ASSERT_EQ(::chmod(ResolvePath(ini).c_str(), 0600), 0);
    // A saved file keeps the 0600 mode of the file it replaces.
    ASSERT_TRUE(doc.OnSaveDocument(map));
    EXPECT_EQ(mode(map), 0600u);
    EXPECT_EQ(mode(ini), 0600u);

    // A read-only map, or settings file, is refused as read-only layers are, and stays as it was.
    for (const std::string& file : {map, ini}) {
        SCOPED_TRACE(file);
        const std::string oldMap = ReadWholeFile(map), oldIni = ReadWholeFile(ini);
        ASSERT_EQ(::chmod(ResolvePath(file).c_str(), 0444), 0);
        doc.Settings().name = "Trečias";
        user.messages.clear();
        EXPECT_FALSE(doc.OnSaveDocument(map));
        EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1044});
        EXPECT_EQ(ReadWholeFile(map), oldMap);
        EXPECT_EQ(ReadWholeFile(ini), oldIni);
        EXPECT_EQ(mode(file), 0444u);
        ASSERT_EQ(::chmod(ResolvePath(file).c_str(), 0644), 0);
    }

    // A map reached through a link is written where the link points.
    ASSERT_TRUE(MakeFolder(dir.File("real")));
    ASSERT_TRUE(RenameFile(map, dir.File("real/Vilnius.map")));
    // The relative link makes the map's path reach the real file in another folder.
    ASSERT_EQ(::symlink("real/Vilnius.map", ResolvePath(map).c_str()), 0);
    user.messages.clear();
    const int layers = doc.GetLayerCount();
    // A new layer makes the saved map differ from the one already behind the link.
    doc.AddLayer(std::make_unique<CLayer>("Naujas", dir.File("naujas.gdb"), CLayer::kPoint), true);
    ASSERT_TRUE(doc.OnSaveDocument(map));
    EXPECT_TRUE(user.messages.empty());
    struct stat st;
    // lstat shows the path is still a link after the save, so the save wrote the file the link
    // points to.
    ASSERT_EQ(::lstat(ResolvePath(map).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    CDrelDoc again;
    ASSERT_TRUE(again.OnOpenDocument(dir.File("real/Vilnius.map")));
    EXPECT_EQ(again.GetLayerCount(), layers + 1);
    // Its layers are stored as seen from the link, which the map is opened by.
    CDrelDoc viaLink;
    ASSERT_TRUE(viaLink.OnOpenDocument(map));
    // The layer's path is stored relative to the folder the map was opened from, the link's
    // folder, so it resolves beside the link and not inside real/.
    EXPECT_EQ(viaLink.GetLayer(layers)->GetPath(), dir.File("naujas.gdb"));
}

TEST(MapSettingsFile, AMapThatCannotBeReadLeavesItsSettingsUnread)
{
    CScriptedUserServices user;
    CTempDir dir;
    // A map file that does not read, next to a settings file that would change the name if it were
    // read.
    WriteWholeFile(dir.File("bad.map"), std::string("\x05\x00\xFF\xFF\x01\x00", 6));
    WriteWholeFile(dir.File("bad.ini"), "[Map]\r\nName=Nematomas\r\n");
    CDrelDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(dir.File("bad.map")));
    EXPECT_FALSE(doc.OnOpenDocument(dir.File("missing.map")));
    // One message for each failed open, in order: one for the unreadable map, one for the missing
    // file.
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{1030, 1007}));
    EXPECT_EQ(doc.Settings().name, "");
    EXPECT_EQ(doc.GetPathName(), "");
}

TEST(MapSettingsFile, AMapAndItsSettingsChangeAsOneWhereverTheSaveIsKilled)
{
    CScriptedUserServices user;
    CTempDir dir;
    const std::string map = CopyFixture(dir);
    const std::string ini = dir.File("Vilnius.ini");
    const std::string oldMap = ReadWholeFile(map), oldIni = ReadWholeFile(ini);
    CDrelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(map));
    doc.Settings().name = "Kitas";
    // Switching mapUnits between 0 and 1, together with a new layer, makes both files differ from
    // the old ones.
    doc.Settings().mapUnits = doc.Settings().mapUnits ? 0 : 1;
    doc.AddLayer(std::make_unique<CLayer>("Naujas", dir.File("naujas.gdb"), CLayer::kPoint), true);
    // What a whole save writes.
    ASSERT_TRUE(doc.OnSaveDocument(map));
    const std::string newMap = ReadWholeFile(map), newIni = ReadWholeFile(ini);
    ASSERT_NE(newMap, oldMap);
    ASSERT_NE(newIni, oldIni);

    // Killed at every write of the save, then at every rename of its commit.
    for (const bool atRenames : {false, true}) {
        // killedAt moves up one step at a time until a save finishes without being killed, which
        // ends the loop; 1000 is a bound against looping forever.
        for (int killedAt = 0;; ++killedAt) {
            SCOPED_TRACE(std::string(atRenames ? "rename " : "write ") + std::to_string(killedAt));
            ASSERT_LT(killedAt, 1000);
            // Every file is deleted, including anything a killed save left behind, and the old
            // pair is written back, so each try starts from the same state.
            for (const std::string& name : FindMatchingFiles(dir.File("*")))
                RemoveFile(dir.File(name));
            WriteWholeFile(map, oldMap);
            WriteWholeFile(ini, oldIni);
            CChildProcesses child;
            ASSERT_TRUE(child.Start([&] {
                int done = 0;
                // done counts the calls to the chosen hook; the call numbered killedAt ends the
                // child at once, and the write check lets every earlier write through.
                if (atRenames)
                    SetCommitHookForTesting([&done, killedAt](int) {
                        if (done++ == killedAt)
                            ::_exit(0);
                    });
                else
                    SetWriteCheckForTesting([&done, killedAt](const std::string&, int64_t, size_t) {
                        if (done++ == killedAt)
                            ::_exit(0);
                        return true;
                    });
                return !doc.OnSaveDocument(map); // a whole save ends the steps
            }));
            // The child returns false only when the save completes, so killed is false then and
            // the loop for this pass ends.
            const bool killed = child.WaitAll();
            // The next open puts the pair right.
            CDrelDoc again;
            EXPECT_TRUE(again.OnOpenDocument(map));
            const std::string nowMap = ReadWholeFile(map), nowIni = ReadWholeFile(ini);
            // After reopening, both files must be the old pair or the new pair, never a mix; the
            // message says which version of each file was found.
            EXPECT_TRUE((nowMap == oldMap && nowIni == oldIni) || (nowMap == newMap && nowIni == newIni))
                << (nowMap == oldMap ? "old" : nowMap == newMap ? "new" : "other") << " map, "
                << (nowIni == oldIni ? "old" : nowIni == newIni ? "new" : "other") << " settings";
            EXPECT_TRUE(user.messages.empty());
            if (!killed)
                break;
        }
    }
}

TEST(MapSettingsFile, AColleaguesMapInASharedStickyFolderIsNotSavedAndTheUserHearsWhy)
{
    // Switching to another user needs the superuser, so the test is skipped otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "no second user to run as";
    CScriptedUserServices user;
    CTempDir dir;
    // A folder as /tmp, the map and its settings a colleague's that anyone may write.
    const std::string map = CopyFixture(dir);
    const std::string ini = dir.File("Vilnius.ini");
    // Anyone may write the files, but the folder is root-owned with the sticky bit set, so a user
    // who owns neither the files nor the folder cannot rename or remove them there.
    for (const std::string& file : {map, ini})
        ASSERT_EQ(::chmod(ResolvePath(file).c_str(), 0666), 0);
    ASSERT_EQ(::chmod(ResolvePath(dir.Path()).c_str(), 01777), 0);
    const std::string oldMap = ReadWholeFile(map), oldIni = ReadWholeFile(ini);
    CDrelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(map));
    doc.Settings().name = "Kitas";
    constexpr uid_t kOtherUser = 65534;
    CChildProcesses child;
    ASSERT_TRUE(child.Start([&] {
        if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)
            return false;
        // The save must fail with exactly message 1179, the message must name the owner "root" in
        // quotes, and the folder must still hold just the two files.
        return !doc.OnSaveDocument(map) && user.MessageIds() == std::vector<unsigned>{1179} &&
               user.messages[0].text.find("\"root\"") != std::string::npos &&
               FindMatchingFiles(dir.File("*")).size() == 2;
    }));
    EXPECT_TRUE(child.WaitAll());
    EXPECT_EQ(ReadWholeFile(map), oldMap);
    EXPECT_EQ(ReadWholeFile(ini), oldIni);
}
