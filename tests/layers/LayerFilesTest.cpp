/*
 * Exercises CLayer's work on its data files: finding an extent by the kind of file, telling of a
 * file that will not open, creating empty data files, packing one file or many, and deleting
 * files. Each test builds real files in a CTempDir with the helpers of LayerFileSupport.h, and a
 * CScriptedUserServices records every message the layer shows and answers its questions in turn
 * from its answers list. The tests compare whole sequences of message ids, so the order in which a
 * layer asks and reports is part of what they pin down. Global hooks (the picture extent reader,
 * the rename and sync checks) are set inside a test and cleared again before it ends.
 */
#include "layers/Layer.h"

#include "core/CoordConverter.h"
#include "core/FileUtil.h"
#include "layers/LayerReader.h"
#include "layers/RasterExtentReader.h"
#include "platform/Codepage.h"
#include "platform/Path.h"
#include "platform/Strings.h"
#include "tests/layers/GridTestSupport.h"
#include "tests/layers/LayerFileSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Ids of the messages a layer shows, as CScriptedUserServices::MessageIds() returns them; the
// tests compare them with expected sequences.
constexpr unsigned kPackFailed = 1041, kCannotPack = 1042, kDeleteFailed = 1114, kAskPack = 2007,
                   kAskRemoveEmpty = 2020, kPackDone = 3011, kFilesRemoved = 3052,
                   kMayNotBeOnDisk = 1178;

// A point layer of the points; with deleteFirst its first record is deleted.
std::string MakePoints(const CTempDir& dir, const std::string& name, const std::vector<CMapPoint>& points,
                       bool deleteFirst = false)
{
    const std::string path = dir.File(name);
    CGdbSource source;
    // A deleted record stays counted until a pack, so a layer made with deleteFirst from three
    // points reports 3 records before Pack and 2 after.
    MakePointLayer(source, path, points);
    if (deleteFirst) {
        // Deleting record 0 gives a later pack something to drop; the file keeps the record until
        // then.
        EXPECT_TRUE(source.DeleteRecord(0));
    }
    return path;
}

// Gives -1 when the file cannot be opened, which keeps a missing file apart from an empty one
// holding 0 records.
int RecordCount(const std::string& path)
{
    CLayerReader reader;
    return reader.Open(path) ? reader.GetSource()->GetTable().GetRecordCount() : -1;
}

// Installs itself as the global picture extent reader for its lifetime and uninstalls itself on
// destruction. Extents are looked up by file name alone, so the folder of the asked path plays no
// part.
class CFakeRasters : public IRasterExtentReader {
public:
    CFakeRasters() { SetRasterExtentReader(this); }
    ~CFakeRasters() override { SetRasterExtentReader(nullptr); }
    bool ReadRasterExtent(const std::string& path, CMapRect& extent) override
    {
        // A name with no entry, such as "kita.tif", makes the read fail, and the layer then
        // reports no extent.
        auto it = extents.find(GetPathFileName(path));
        if (it == extents.end())
            return false;
        extent = it->second;
        return true;
    }
    std::map<std::string, CMapRect> extents; // by file name
};

} // namespace

TEST(LayerFiles, ExtentOfVectorPictureAndGridFilesByType)
{
    CScriptedUserServices user;
    CTempDir dir;
    // The points (1,2) and (3,5) give CMapRect(1, 5, 3, 2): left, top, right and bottom, with the
    // top as the greater y.
    const std::string points = MakePoints(dir, "taskai.gdb", {{1, 2}, {3, 5}});
    // A grid whose first row is the southern one still gives a proper rectangle.
    GridBytes grid = NorthFirstGrid(CGridFile::kPacked2, 3, 2, {1, 2, 3, 4, 5, 6});
    // With yFirst 40 below yLast 41, the expected rectangle still has top 41 and bottom 40.
    grid.yFirst = 40;
    grid.yLast = 41;
    const std::vector<unsigned char> bytes = grid.Bytes();
    WriteWholeFile(dir.File("aukstis.rmp"), std::string(bytes.begin(), bytes.end()));
    CFakeRasters rasters;
    rasters.extents["foto.tif"] = CMapRect(5, 6, 7, 4);
    // The triangle gives CMapRect(0, 3, 2, 0). A later case asks for it as "PLOTAI.SHP" and
    // expects it to be found.
    MakeShapefile(dir.File("plotai.shp"), CFeatureSource::kArea, {"0 0, 2 0, 2 3"});
    // The points give left 24, right 25.5, top 55 and bottom 54.25; the empty table below still
    // succeeds, with an empty CMapRect.
    MakeCoordTable(dir.File("vietos.dbf"), {{24, 55}, {25.5, 54.25}, {24.5, 54.5}});
    MakeCoordTable(dir.File("tuscios.dbf"), {});

    // Each case gives a path, a layer type, whether GetExtent should succeed and the rectangle
    // expected. Every failing case expects kUnboundedExtent, so a failure writes that value rather
    // than leaving the argument alone.
    const struct {
        std::string path;
        int type;
        bool found;
        CMapRect extent;
    } cases[] = {
        {points, CLayer::kPoint, true, CMapRect(1, 5, 3, 2)},
        {points, CLayer::kArea, true, CMapRect(1, 5, 3, 2)}, // the file's extent whatever it holds
        {dir.File("nera.gdb"), CLayer::kLine, false, CLayer::kUnboundedExtent},
        {dir.File("PLOTAI.SHP"), CLayer::kArea, true, CMapRect(0, 3, 2, 0)},
        // A table keeps no extent: its points give it.
        {dir.File("vietos.dbf"), CLayer::kPoint, true, CMapRect(24, 55, 25.5, 54.25)},
        {dir.File("tuscios.dbf"), CLayer::kPoint, true, CMapRect()},
        {dir.File("foto.tif"), CLayer::kRaster, true, CMapRect(5, 6, 7, 4)},
        {dir.File("kita.tif"), CLayer::kRaster, false, CLayer::kUnboundedExtent},
        {dir.File("aukstis.rmp"), CLayer::kElevation, true, CMapRect(10, 41, 12, 40)},
        {points, CLayer::kTrack, false, CLayer::kUnboundedExtent},
        {points, 5, false, CLayer::kUnboundedExtent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.type));
        CLayer layer("L", c.path, c.type);
        layer.SetType(c.type);
        // Seeded with (1,1,1,1), a value no case expects, so every case proves that GetExtent
        // wrote its argument.
        CMapRect extent(1, 1, 1, 1);
        EXPECT_EQ(layer.GetExtent(extent), c.found);
        EXPECT_EQ(extent, c.extent);
    }

    // Points kept in degrees come through the map's transform; those of a
    // file that keeps its extent are in the map's units already.
    class CShifted : public CCoordConverter {
    public:
        // Doubles x and adds 100 to y, so a point that went through it is easy to tell from one
        // that did not.
        void ConvertPoint(CMapPoint& point) const override { point = CMapPoint(point.x * 2, point.y + 100); }
    } toMap;
    CLayer table("Vietos", dir.File("vietos.dbf"), CLayer::kPoint);
    CMapRect converted;
    ASSERT_TRUE(table.GetExtent(converted, &toMap));
    // The table's (24, 55, 25.5, 54.25) becomes (48, 155, 51, 154.25) through the converter.
    EXPECT_EQ(converted, CMapRect(48, 155, 51, 154.25));
    CLayer gdb("Taškai", points, CLayer::kPoint);
    ASSERT_TRUE(gdb.GetExtent(converted, &toMap));
    // Unchanged from (1, 5, 3, 2): the converter was not applied to the gdb file's stored extent.
    EXPECT_EQ(converted, CMapRect(1, 5, 3, 2));

    CLayer group("Grupė", points, CLayer::kPoint);
    group.SetFlag(CLayer::kGroup, true);
    CMapRect extent;
    // The path is a readable point file, yet a group layer reports no extent.
    EXPECT_FALSE(group.GetExtent(extent));

    // Without a picture reader no picture has an extent.
    SetRasterExtentReader(nullptr);
    CLayer picture("Foto", dir.File("foto.tif"), CLayer::kRaster);
    EXPECT_FALSE(picture.GetExtent(extent));
}

TEST(LayerFiles, ExtentOfManyFilesUnitesWhatIsKnownAndReadsOnlyTheRest)
{
    CScriptedUserServices user;
    CTempDir dir;
    // An empty path: the layer's extent comes only from the files added below.
    CLayer layer("Plytelės", "", CLayer::kPoint);
    const CMapRect known(0, 1, 1, 0), empty;
    // The known (0,1,1,0) is united with skaitoma.gdb's (4,6,5,4) to give the expected (0,6,5,0).
    // The empty known rectangle and the empty file add nothing.
    layer.AddFile(dir.File("nera1.gdb"), &known); // never opened: its extent is known
    layer.AddFile(dir.File("nera2.gdb"), &empty);
    layer.AddFile(MakePoints(dir, "skaitoma.gdb", {{4, 4}, {5, 6}}));
    layer.AddFile(MakePoints(dir, "tuscia.gdb", {}));
    // Set after the files are added so the test can check that GetExtent leaves the path and the
    // flags as they were.
    layer.SetPath("kelias");
    const uint32_t flags = layer.GetFlags();

    CMapRect extent;
    ASSERT_TRUE(layer.GetExtent(extent));
    EXPECT_EQ(extent, CMapRect(0, 6, 5, 0));
    EXPECT_EQ(layer.GetPath(), "kelias");
    EXPECT_EQ(layer.GetFlags(), flags);
    // The entry whose extent was read still holds kUnboundedExtent: the extent read is used but
    // not stored back in the entry.
    EXPECT_EQ(layer.Files()[2].extent, CLayer::kUnboundedExtent); // the entries stay as they were

    // A file whose extent must be read and cannot be fails the whole layer.
    layer.AddFile(dir.File("nera3.gdb"));
    // The earlier files would still give an extent, but one unreadable file without a known extent
    // fails the whole call.
    EXPECT_FALSE(layer.GetExtent(extent));
    EXPECT_EQ(layer.GetPath(), "kelias");
    EXPECT_EQ(layer.GetFlags(), flags);

    // Files that are all empty give the unbounded extent.
    CLayer blank("Tuščias", "", CLayer::kPoint);
    blank.AddFile(dir.File("tuscia.gdb"));
    ASSERT_TRUE(blank.GetExtent(extent));
    // Success, with kUnboundedExtent rather than an empty rectangle, when no file contributes a
    // point.
    EXPECT_EQ(extent, CLayer::kUnboundedExtent);
}

TEST(LayerFiles, WhatAFileSaysWhileItOpensIsToldOnceForAllTheExtentsAsked)
{
    CScriptedUserServices user;
    CTempDir dir;
    // A folder named like a table, so the open fails for a reason other than a missing path.
    ASSERT_TRUE(MakeFolder(dir.File("aplankas.dbf")));
    const struct {
        const char* file;
        int type;
        std::vector<unsigned> messages;
    } cases[] = {
        {"nera.dbf", CLayer::kPoint, {1007}},     // a point table whose table is missing
        {"aplankas.dbf", CLayer::kPoint, {1007}}, // a folder in the table's place
        {"nera.shp", CLayer::kArea, {}},          // its drawing tells of it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        user.messages.clear();
        CLayer layer("L", dir.File(c.file), c.type);
        // Three queries, yet each case expects its id at most once: a file's failure is told on
        // the first query only.
        for (int query = 0; query < 3; ++query) {
            CMapRect extent;
            EXPECT_FALSE(layer.GetExtent(extent));
        }
        ASSERT_EQ(user.MessageIds(), c.messages);
        if (!c.messages.empty()) {
            // The message text must name the path that failed.
            EXPECT_NE(user.messages[0].text.find(dir.File(c.file)), std::string::npos);
        }
    }

    // A table that comes back opens without a word; gone again, it is
    // told of again, once.
    user.messages.clear();
    CLayer layer("Vietos", dir.File("vietos.dbf"), CLayer::kPoint);
    CMapRect extent;
    // Missing: told (the first 1007). Created: read with no message. Removed: told again (the
    // second 1007). Queried once more: nothing new.
    layer.GetExtent(extent);
    MakeCoordTable(dir.File("vietos.dbf"), {{24, 55}});
    layer.GetExtent(extent);
    ASSERT_TRUE(RemoveFile(dir.File("vietos.dbf")));
    layer.GetExtent(extent);
    layer.GetExtent(extent);
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{1007, 1007}));
}

TEST(LayerFiles, CreatesTheEmptyFilesOfTheLayersType)
{
    CScriptedUserServices user;
    CTempDir dir;
    CLayer lines("Keliai", dir.File("keliai.gdb"), CLayer::kArea);
    // A .gdb path yields three files, keliai.dbf, keliai.gdb and keliai.vec, and the reader then
    // reports the layer's area shape type.
    ASSERT_TRUE(lines.CreateDataFiles());
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"keliai.dbf", "keliai.gdb", "keliai.vec"}));
    CLayerReader reader;
    ASSERT_TRUE(reader.Open(lines.GetPath()));
    EXPECT_EQ(reader.GetSource()->GetShapeType(), CFeatureSource::kArea);

    CLayer picture("Foto", dir.File("foto.tif"), CLayer::kRaster);
    // A picture layer has no empty data files to create, so the call fails.
    EXPECT_FALSE(picture.CreateDataFiles());
    EXPECT_EQ(lines.GetDataFolder(), dir.Path());
}

TEST(LayerFiles, PackingOneFileAsksFirstAndReports)
{
    CScriptedUserServices user;
    CTempDir dir;
    CLayer layer("Taškai", MakePoints(dir, "taskai.gdb", {{1, 1}, {2, 3}, {4, 2}}, true), CLayer::kPoint);

    layer.SetFlag(CLayer::kObjectsEditable, false);
    // A layer whose objects are not editable refuses at once with kCannotPack, without asking
    // first.
    EXPECT_FALSE(layer.Pack());
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{kCannotPack});

    layer.SetFlag(CLayer::kObjectsEditable, true);
    user.messages.clear();
    user.answers = {IDNO};
    // Answering no leaves the file alone, still at 3 records, with the question naming the layer.
    EXPECT_FALSE(layer.Pack());
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{kAskPack});
    EXPECT_EQ(user.messages[0].text, LoadStringArg(kAskPack, "Taškai"));
    EXPECT_EQ(user.messages[0].type, unsigned{MB_YESNO | MB_ICONQUESTION});
    EXPECT_EQ(RecordCount(layer.GetPath()), 3);

    user.messages.clear();
    user.answers = {IDYES};
    EXPECT_TRUE(layer.Pack());
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{kAskPack, kPackDone}));
    EXPECT_EQ(RecordCount(layer.GetPath()), 2);
    // The expected (1,3,4,1) spans all three points written, including the deleted (1,1).
    EXPECT_EQ(layer.GetExtent(), CMapRect(1, 3, 4, 1)); // refreshed from the file

    // A file that cannot be opened cannot be packed.
    user.messages.clear();
    user.answers = {IDYES};
    layer.SetPath(dir.File("nera.gdb"));
    // The answer is yes, but the missing file cannot be opened; only the last message is checked,
    // and it must be kPackFailed.
    EXPECT_FALSE(layer.Pack());
    EXPECT_EQ(user.MessageIds().back(), kPackFailed);
}

// The renames made but the folder's sync failing: the user was warned that
// the pack may not be on the disk (1178), and is not told it succeeded.
TEST(LayerFiles, APackTheDiskMayNotHoldIsNotReportedAsASuccess)
{
    CScriptedUserServices user;
    CTempDir dir;
    CLayer layer("Taškai", MakePoints(dir, "taskai.gdb", {{1, 1}, {2, 3}, {4, 2}}, true), CLayer::kPoint);
    layer.SetFlag(CLayer::kObjectsEditable, true);
    bool renamed = false;
    // The rename hook marks that renaming has begun and lets it succeed. The sync check then fails
    // once renamed is true, so only syncs after the renames fail.
    SetRenameCheckForTesting([&renamed](std::string_view, std::string_view) {
        renamed = true;
        return true;
    });
    SetSyncCheckForTesting([&renamed](const std::string&) { return !renamed; });
    user.answers = {IDYES};
    // Pack still returns true, since the records were packed; only the final report changes.
    EXPECT_TRUE(layer.Pack());
    // Both hooks are cleared before the checks below, so a failing EXPECT cannot leave them set
    // for later tests.
    SetSyncCheckForTesting(nullptr);
    SetRenameCheckForTesting(nullptr);
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{kAskPack, kMayNotBeOnDisk}));
    EXPECT_EQ(RecordCount(layer.GetPath()), 2);

    // The next pack, on a disk that syncs, is a success again.
    user.messages.clear();
    user.answers = {IDYES};
    EXPECT_TRUE(layer.Pack());
    // The second pack finds no deleted record, yet it still asks and reports kPackDone.
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{kAskPack, kPackDone}));
}

// A pack given a progress window shows its steps; Cancel stops it with
// the files byte for byte as they were and no work file left.
TEST(LayerFiles, APackCancelledLeavesTheLayerExactlyAsItWas)
{
    CScriptedUserServices user;
    CTempDir dir;
    std::vector<CMapPoint> points;
    // 2000 points laid out as 50 columns by 40 rows, the first of them deleted by MakePoints.
    for (int i = 0; i < 2000; ++i)
        points.emplace_back(i % 50, i / 50);
    const std::string path = MakePoints(dir, "taskai.gdb", points, true);
    const std::vector<std::string> files = FilesIn(dir.Path());
    // A snapshot of every file's name and bytes, compared after the cancelled pack.
    const std::vector<std::string> bytes = FileBytes(dir.Path(), files);

    // The first two cancel checks pass and the third cancels, hence cancelChecks 3 below.
    user.cancelAfterChecks = 2;
    {
        CLayerReader reader;
        ASSERT_TRUE(reader.Open(path));
        const std::unique_ptr<IProgress> progress = user.CreateProgress(0);
        reader.GetSource()->SetProgress(progress.get());
        EXPECT_FALSE(reader.GetSource()->Pack());
        EXPECT_EQ(reader.GetSource()->GetError(), CFeatureSource::kCancelled);
    }
    EXPECT_TRUE(user.messages.empty());
    // The progress range is the full record count, 2000, including the deleted record.
    EXPECT_EQ(user.progressHigh, 2000);
    EXPECT_EQ(user.cancelChecks, 3);
    EXPECT_EQ(FilesIn(dir.Path()), files);
    EXPECT_EQ(FileBytes(dir.Path(), files), bytes);

    // Not cancelled, the same pack goes through.
    user.cancelAfterChecks = -1;
    {
        CLayerReader reader;
        ASSERT_TRUE(reader.Open(path));
        const std::unique_ptr<IProgress> progress = user.CreateProgress(0);
        reader.GetSource()->SetProgress(progress.get());
        EXPECT_TRUE(reader.GetSource()->Pack());
    }
    // One record fewer, 1999, once the deleted one is dropped.
    EXPECT_EQ(RecordCount(path), 1999);
}

TEST(LayerFiles, PackingManyFilesPacksTheFullAndRemovesTheEmpty)
{
    CTempDir dir;
    // Rebuilt for every case. a.gdb and c.gdb each have their first record deleted, and b.gdb is
    // empty.
    const auto makeLayer = [&dir](CLayer& layer) {
        layer.AddFile(MakePoints(dir, "a.gdb", {{0, 0}, {1, 1}}, true));
        layer.AddFile(MakePoints(dir, "b.gdb", {}));
        layer.AddFile(MakePoints(dir, "c.gdb", {{5, 5}, {6, 7}}, true));
        layer.AddFile(dir.File("nera.gdb")); // cannot be opened: left alone
        layer.SetPath("pirmas");
        layer.SetFlag(CLayer::kObjectsEditable, true);
    };
    const struct {
        int pack, remove;
        std::vector<unsigned> messages;
        int records;    // of a.gdb and c.gdb afterwards
        size_t entries; // left
    } cases[] = {
        {IDYES, IDYES, {kAskPack, kAskRemoveEmpty, kFilesRemoved, kPackDone}, 1, 3},
        {IDNO, IDYES, {kAskPack, kAskRemoveEmpty, kFilesRemoved}, 2, 3},
        {IDYES, IDNO, {kAskPack, kAskRemoveEmpty, kPackDone}, 1, 4},
    };
    for (const auto& c : cases) {
        // IDYES is 6 and IDNO is 7, so the traces read 66, 76 and 67.
        SCOPED_TRACE(c.pack * 10 + c.remove);
        CScriptedUserServices user;
        CLayer layer("Plytelės", "", CLayer::kPoint);
        makeLayer(layer);
        const uint32_t flags = layer.GetFlags();
        user.answers = {c.pack, c.remove};
        EXPECT_TRUE(layer.Pack());
        ASSERT_EQ(user.MessageIds(), c.messages);
        // The count in kFilesRemoved is 1, for b.gdb.
        if (c.remove == IDYES) {
            EXPECT_EQ(user.messages[2].text, Utf8ToCp1257("Pašalinta failų: 1."));
        }
        // a.gdb and c.gdb go from 2 records to 1 only when the pack was accepted.
        EXPECT_EQ(RecordCount(dir.File("a.gdb")), c.records);
        EXPECT_EQ(RecordCount(dir.File("c.gdb")), c.records);
        // Removing b.gdb drops its entry: 3 entries instead of 4. Entry c.entries - 2 is c.gdb in
        // either case, and the unopenable nera.gdb stays last.
        ASSERT_EQ(layer.Files().size(), c.entries);
        EXPECT_EQ(layer.Files()[0].extent, CMapRect(0, 1, 1, 0));
        EXPECT_EQ(layer.Files().back().path, dir.File("nera.gdb"));
        EXPECT_EQ(layer.Files()[c.entries - 2].extent, CMapRect(5, 7, 6, 5));
        EXPECT_EQ(PathExists(dir.File("b.gdb")), c.remove == IDNO);
        EXPECT_EQ(layer.GetPath(), "pirmas");
        EXPECT_EQ(layer.GetFlags(), flags);
    }

    CScriptedUserServices user;
    CLayer layer("Plytelės", "", CLayer::kPoint);
    makeLayer(layer);
    user.answers = {IDNO, IDNO};
    // Declining both questions makes Pack return false.
    EXPECT_FALSE(layer.Pack());
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{kAskPack, kAskRemoveEmpty}));
}

TEST(LayerFiles, DeletingAGdbLayerTakesEveryFileOfItsNameAndReportsWhatStays)
{
    CScriptedUserServices user;
    CTempDir dir;
    const std::string path = MakePoints(dir, "Keliai.gdb", {{1, 1}});
    CGdbSource indexed;
    ASSERT_TRUE(indexed.Open(path));
    // Builds the spatial index so that Keliai.spx exists to be deleted.
    ASSERT_TRUE(indexed.BuildSpatialIndex());
    indexed.Close();
    // Memo files as other programs spell them, and a neighbour that is not the layer's.
    WriteWholeFile(dir.File("KELIAI.FPT"), "memo");
    WriteWholeFile(dir.File("keliai.fpt"), "memo");
    WriteWholeFile(dir.File("Keliai2.dbf"), "kitas");
    // The .vec file is removed so that one of the layer's files cannot be deleted.
    ASSERT_TRUE(RemoveFile(dir.File("Keliai.vec")));
    ASSERT_TRUE(PathExists(dir.File("Keliai.spx")));

    CLayer layer("Keliai", path, CLayer::kLine);
    // Still returns true. The single failure, naming Keliai.vec, is reported, and both memo
    // spellings go while Keliai2.dbf stays.
    EXPECT_TRUE(layer.DeleteFiles());
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{kDeleteFailed});
    EXPECT_EQ(user.messages[0].text, LoadStringArg(kDeleteFailed, dir.File("Keliai.vec")));
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"Keliai2.dbf"});

    // Without its data file nothing more is touched.
    user.messages.clear();
    WriteWholeFile(dir.File("Keliai.dbf"), "lentelė");
    // With only Keliai.dbf present, the call fails, reports kDeleteFailed and leaves the .dbf in
    // place.
    EXPECT_FALSE(layer.DeleteFiles());
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{kDeleteFailed});
    EXPECT_TRUE(PathExists(dir.File("Keliai.dbf")));
}

TEST(LayerFiles, DeletingByKindOfFile)
{
    const struct {
        const char* path;
        int type;
        std::vector<std::string> files; // beside the data file
        bool deleted;
        std::vector<std::string> left;
    } cases[] = {
        {"plotai.shp", CLayer::kArea, {"plotai.SHX", "plotai.dbf", "plotai.fpt", "plotai.spx", "plotai.prj"}, true,
         {"plotai.prj"}},
        {"lentele.DBF", CLayer::kPoint, {"lentele.FPT", "lentele.spx", "lentele.cpg"}, true, {"lentele.cpg"}},
        {"brezinys.dxf", CLayer::kLine, {"brezinys.dbf"}, true, {"brezinys.dbf"}},
        {"kelione.trk", CLayer::kTrack, {"kelione.fpt", "kelione.dbf"}, true, {"kelione.dbf"}},
        {"foto.tif", CLayer::kRaster, {"foto.tfw"}, true, {"foto.tfw"}},
        {"aukstis.rmp", CLayer::kElevation, {"aukstis.dbf"}, true, {"aukstis.dbf"}},
        {"tekstai.gdb", 5, {"tekstai.vec"}, false, {"tekstai.gdb", "tekstai.vec"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CScriptedUserServices user;
        CTempDir dir;
        WriteWholeFile(dir.File(c.path), "duomenys");
        for (const std::string& file : c.files)
            WriteWholeFile(dir.File(file), "x");
        CLayer layer("L", dir.File(c.path), c.type);
        layer.SetType(c.type);
        EXPECT_EQ(layer.DeleteFiles(), c.deleted);
        EXPECT_EQ(FilesIn(dir.Path()), c.left);
        EXPECT_TRUE(user.messages.empty());
    }

    // A picture that is not there.
    CScriptedUserServices user;
    // A missing picture fails, with a kDeleteFailed message.
    CLayer picture("Foto", "/nera/foto.tif", CLayer::kRaster);
    EXPECT_FALSE(picture.DeleteFiles());
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{kDeleteFailed});
}

TEST(LayerFiles, DeletingManyFilesTakesEachAndForgetsThem)
{
    CScriptedUserServices user;
    CTempDir dir;
    CLayer layer("Plytelės", "", CLayer::kPoint);
    layer.AddFile(MakePoints(dir, "a.gdb", {{0, 0}}));
    layer.AddFile(dir.File("nera.gdb"));
    layer.AddFile(MakePoints(dir, "c.gdb", {{1, 1}}));
    layer.SetPath("kelias");
    const uint32_t flags = layer.GetFlags();

    // Returns true although nera.gdb is missing: its failure is told and deletion goes on with
    // c.gdb.
    EXPECT_TRUE(layer.DeleteFiles());
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{kDeleteFailed}); // the missing one, and on
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{});
    // Every entry is forgotten, including the missing one, while the path and the flags stay.
    EXPECT_EQ(layer.GetFileCount(), 0);
    EXPECT_EQ(layer.GetPath(), "kelias");
    EXPECT_EQ(layer.GetFlags(), flags);
}

TEST(LayerFiles, PackingACoordinateTableLayer)
{
    CScriptedUserServices user;
    CTempDir dir;
    MakeCoordTable(dir.File("vietos.dbf"), {{24, 55}, {25, 55}, {26, 55}});
    {
        CLonLatTableSource table;
        ASSERT_TRUE(table.Open(dir.File("vietos.dbf")));
        ASSERT_TRUE(table.DeleteRecord(1));
    }
    CLayer layer("Vietos", dir.File("vietos.dbf"), CLayer::kPoint);
    user.answers = {IDYES};
    EXPECT_TRUE(layer.Pack());
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{kAskPack, kPackDone}));
    EXPECT_EQ(RecordCount(layer.GetPath()), 2);
    // GetExtent() with no argument gives kUnboundedExtent for the packed table.
    EXPECT_EQ(layer.GetExtent(), CLayer::kUnboundedExtent); // a table tells no extent
}

TEST(LayerFiles, PackingManyCoordinateTablesPacksEachByTheExtentOfItsPoints)
{
    CScriptedUserServices user;
    CTempDir dir;
    // Tables tell no extent of their own: their points do.
    MakeCoordTable(dir.File("a.dbf"), {{24, 55}, {25, 56}, {26, 57}});
    MakeCoordTable(dir.File("b.dbf"), {});
    MakeCoordTable(dir.File("c.dbf"), {{21, 54}, {22, 54}});
    for (const char* name : {"a.dbf", "c.dbf"}) {
        CLonLatTableSource table;
        ASSERT_TRUE(table.Open(dir.File(name)));
        ASSERT_TRUE(table.DeleteRecord(0));
    }
    CLayer layer("Vietos", "", CLayer::kPoint);
    for (const char* name : {"a.dbf", "b.dbf", "c.dbf"})
        layer.AddFile(dir.File(name));
    layer.SetFlag(CLayer::kObjectsEditable, true);
    user.answers = {IDYES, IDYES};
    EXPECT_TRUE(layer.Pack());
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{kAskPack, kAskRemoveEmpty, kFilesRemoved, kPackDone}));
    EXPECT_EQ(RecordCount(dir.File("a.dbf")), 2);
    EXPECT_EQ(RecordCount(dir.File("c.dbf")), 1);
    EXPECT_FALSE(PathExists(dir.File("b.dbf")));
    ASSERT_EQ(layer.GetFileCount(), 2);
    // Each table's extent comes from its remaining points: a.gdb's (25,56) and (26,57) give
    // (25,57,26,56), and c's lone (22,54) gives a degenerate rectangle.
    EXPECT_EQ(layer.Files()[0].extent, CMapRect(25, 57, 26, 56));
    EXPECT_EQ(layer.Files()[1].extent, CMapRect(22, 54, 22, 54));
}

TEST(LayerFiles, AFileWithRecordsIsNeverRemovedAsEmpty)
{
    CScriptedUserServices user;
    CTempDir dir;
    // A header whose extent was lost while the file still holds a point.
    const std::string path = MakePoints(dir, "a.gdb", {{1, 1}});
    std::string vec = ReadWholeFile(dir.File("a.vec"));
    const CMapRect empty;
    for (int i = 0; i < 4; ++i) {
        const double side[] = {empty.left, empty.top, empty.right, empty.bottom};
        // Overwrites the four header doubles from byte 40, 8 bytes apart, in the order left, top,
        // right and bottom, with an empty rectangle's sides.
        PutLittleEndian<double>(reinterpret_cast<unsigned char*>(vec.data()) + 40 + 8 * i, side[i]);
    }
    // The patched header is resealed before the file is written back.
    ResealHeader(vec);
    WriteWholeFile(dir.File("a.vec"), vec);

    CLayer layer("Plytelės", "", CLayer::kPoint);
    layer.AddFile(path);
    layer.SetFlag(CLayer::kObjectsEditable, true);
    user.answers = {IDNO, IDYES};
    // Pack declined, removal accepted: kFilesRemoved is still shown, yet the file stays in the
    // layer with its one record.
    EXPECT_TRUE(layer.Pack());
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{kAskPack, kAskRemoveEmpty, kFilesRemoved}));
    EXPECT_EQ(layer.GetFileCount(), 1);
    EXPECT_EQ(RecordCount(path), 1);
}
