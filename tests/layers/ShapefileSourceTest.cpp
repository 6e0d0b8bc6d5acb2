/*
 * Exercises the shapefile feature source end to end with gtest: layers are created, appended to,
 * overwritten and read back, and the .shp, .shx, .dbf and .cpg files are checked both through the
 * source's readers and byte by byte. Helpers in the anonymous namespaces write layers, either
 * hand-made from raw records or made by the source, and pull raw field bytes back out, so each
 * test can compare what the source reports with what lies on disk. Failure paths are driven by
 * test-support hooks that fail renames, cap file sizes, fail chosen writes, keep the layer open in
 * another program or plant links at work-file names. Each of those checks expects the old files
 * unchanged and the given message ids. Later tests cover malformed records, unsupported shape
 * types, the spatial index and code-page conversion of text fields.
 */
#include "layers/ShapefileSource.h"

#include "core/DbfEngine.h"
#include "core/FileUtil.h"
#include "core/SpatialFilter.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "platform/Codepage.h"
#include "platform/Path.h"
#include "tests/core/FieldLists.h"
#include "tests/core/GeometryText.h"
#include "tests/layers/GdbTestSupport.h"
#include "tests/layers/LayerFileSupport.h"
#include "tests/layers/ShapefileTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Copies the bytes one to one into a string, so WriteWholeFile stores them unchanged.
std::string AsText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Hand-made main and index files beside a table of as many records,
// record i named "R<i>" with N = i.
void WriteLayer(const std::string& path, const CWrittenFiles& files, int records)
{
    // The .shx and .dbf take the main path with its extension changed, so all three files share
    // one base name, as opening a layer needs.
    WriteWholeFile(path, AsText(files.main));
    WriteWholeFile(ChangeExtensionCopy(path, "shx"), AsText(files.index));
    CDbfTable table;
    const std::vector<CDbfFieldInfo> fields = TestFields();
    // Field 0 takes the name text and field 1 the number, which the null-record test later filters
    // with "N > 2".
    ASSERT_TRUE(table.Create(ChangeExtensionCopy(path, "dbf"), fields.data()));
    for (int i = 0; i < records; ++i) {
        // Each row is appended blank, filled and written before the next one, so table row i pairs
        // with main-file record i when records equals the number of records in files.
        table.AppendBlank();
        table.SetField(0, "R" + std::to_string(i));
        table.SetFieldLong(1, i);
        ASSERT_TRUE(table.WriteRecord());
    }
}

// Reads field 0 of record n as text; the tests use it to check that a record's attributes stay
// with its geometry.
std::string NameOf(CFeatureSource& source, int n)
{
    std::string name;
    source.GetFieldText(n, 0, name);
    return name;
}

// Corners are given in the order the constructor takes them; the box spans 0 to 100 both ways,
// serves as the header box of hand-made files and is a search rectangle holding every test shape.
const CMapRect kBox(0, 100, 100, 0);

// A layer the tests overwrite: one point at (1, 1).
void WriteOnePointLayer(const std::string& path)
{
    CShapefileSource source;
    ASSERT_TRUE(source.Create(path, CFeatureSource::kPoint, nullptr));
    // The true flag is the one tests pass when they set no attributes by hand; with false they
    // fill the table and call WriteRecord themselves.
    ASSERT_TRUE(source.AppendPoint({1, 1}, true));
}

} // namespace

TEST(ShapefileSource, WrittenLayersReadBackWithTheirAttributes)
{
    CTempDir dir;
    struct Case {
        int type;
        std::vector<std::string> shapes; // points as one-point shapes
    };
    // Line and area cases carry several parts split by "|". The area has an outer ring and a hole,
    // so part sizes are compared as well as points.
    const Case cases[] = {
        {CFeatureSource::kPoint, {"1 2", "-3 60.5", "24.25 54.75"}},
        {CFeatureSource::kLine, {"0 0, 1 1, 2 0 | 5 5, 6 7", "10 10, 11 12"}},
        {CFeatureSource::kArea, {"0 0, 0 10, 10 10, 10 0, 0 0 | 2 2, 4 2, 4 4, 2 2"}},
    };
    for (const Case& c : cases) {
        // The type number goes into the file name, so each case writes its own layer in the shared
        // temp dir.
        const std::string path = dir.File("layer" + std::to_string(c.type) + ".shp");
        {
            CShapefileSource source;
            const std::vector<CDbfFieldInfo> fields = TestFields();
            ASSERT_TRUE(source.Create(path, c.type, fields.data()));
            // Nothing is in place until the files are closed.
            EXPECT_FALSE(PathExists(path));
            for (size_t i = 0; i < c.shapes.size(); ++i) {
                const CShape shape = Shape(c.shapes[i]);
                // Points go in with a null shape and their single point. Other types pass the
                // whole shape and still hand over its first point, with name "S<i>" and number i.
                AppendWithAttributes(source, c.type == CFeatureSource::kPoint ? nullptr : &shape,
                                     &shape.GetPoint(0), "S" + std::to_string(i), static_cast<int>(i));
            }
        }
        // The source builds under a work name with a leading tilde and renames it on close, so
        // once the scope ends no work file may be left.
        EXPECT_FALSE(PathExists(dir.File("~layer" + std::to_string(c.type) + ".shp")));
        CShapefileSource source;
        ASSERT_TRUE(source.Open(path)) << c.type;
        EXPECT_EQ(source.GetShapeType(), c.type);
        // expected starts as a default rect and grows by each shape's box, so after the loop it
        // must equal the header extent the source reports.
        CMapRect extent, expected;
        EXPECT_TRUE(source.GetExtent(extent));
        for (size_t i = 0; i < c.shapes.size(); ++i) {
            const int n = static_cast<int>(i);
            const CShape want = Shape(c.shapes[i]);
            expected.UnionRect(expected, want.GetExtent());
            CMapRect box;
            // Each record's own box must match its shape's extent exactly; the line "0 0, 1 1, 2 0
            // | 5 5, 6 7" gives 0..6 in x and 0..7 in y.
            ASSERT_TRUE(source.GetRecordBox(n, box));
            EXPECT_EQ(box, want.GetExtent());
            if (c.type == CFeatureSource::kPoint) {
                CMapPoint point;
                ASSERT_TRUE(source.ReadPoint(n, point));
                EXPECT_EQ(point, want.GetPoint(0));
            } else {
                CShape shape;
                ASSERT_TRUE(source.ReadShape(n, shape));
                EXPECT_EQ(shape.Points(), want.Points());
                EXPECT_EQ(shape.PartSizes(), want.PartSizes());
            }
            EXPECT_EQ(NameOf(source, n), "S" + std::to_string(i));
        }
        EXPECT_EQ(extent, expected);
        // PointRecords and ShapeRecords walk the whole layer. The count must equal the shapes
        // written, so no record is skipped.
        const std::vector<int> all = c.type == CFeatureSource::kPoint ? PointRecords(source) : ShapeRecords(source);
        EXPECT_EQ(all.size(), c.shapes.size());
        EXPECT_EQ(source.GetError(), 0);
    }
}

TEST(ShapefileSource, ClosedWithoutAppendsKeepsTheCreationHeader)
{
    CTempDir dir;
    const std::string path = dir.File("empty.shp");
    {
        CShapefileSource source;
        ASSERT_TRUE(source.Create(path, CFeatureSource::kLine, nullptr));
        // With no field list, the table is still given a field named ID at index 0.
        EXPECT_EQ(source.GetTable().FindField("ID"), 0);
    }
    const std::string main = ReadWholeFile(path);
    // A layer closed with no records is only the 100-byte header; the length at offset 24 counts
    // 16-bit words, so it reads 50.
    ASSERT_EQ(main.size(), 100u);
    // With no records the index file holds the same header, so the two files compare equal byte
    // for byte.
    EXPECT_EQ(main, ReadWholeFile(dir.File("empty.shx")));
    const auto* b = reinterpret_cast<const unsigned char*>(main.data());
    // Offsets and byte orders follow the Shapefile header: the file code is big-endian, and the
    // shape type at 32 is little-endian, where 3 is PolyLine, matching kLine.
    EXPECT_EQ(GetBigEndian<int32_t>(b), 9994);
    EXPECT_EQ(GetBigEndian<int32_t>(b + 24), 50);
    EXPECT_EQ(GetLittleEndian<int32_t>(b + 32), 3);
    // The header's box field at offset 52 is pinned to the value an empty creation leaves there.
    EXPECT_EQ(GetLittleEndian<double>(b + 52), -1.0);
    CShapefileSource source;
    ASSERT_TRUE(source.Open(path));
    CShape shape;
    // Reading an empty layer ends at once and sets no error.
    EXPECT_FALSE(source.ReadNextShape(shape));
    EXPECT_EQ(source.GetError(), 0);
}

TEST(ShapefileSource, FailedCreationLeavesTheOldFiles)
{
    CTempDir dir;
    const std::string path = dir.File("keep.shp");
    WriteOnePointLayer(path);
    // The three files are joined, so one comparison covers all of them after the failed creation.
    const std::string before = ReadWholeFile(path) + ReadWholeFile(dir.File("keep.shx")) + ReadWholeFile(dir.File("keep.dbf"));
    {
        CScriptedUserServices ui;
        CShapefileSource source;
        // Create writes to work files, so the point appended next does not touch keep.shp yet.
        ASSERT_TRUE(source.Create(path, CFeatureSource::kPoint, nullptr));
        ASSERT_TRUE(source.AppendPoint({2, 2}, true));
        // A shape in a point file is refused and spoils the whole creation.
        EXPECT_FALSE(source.AppendShape(Shape("0 0, 1 1"), true));
        // The error stays kWrongType after the refusal. Ending the scope leaves the old files as
        // they were and no work file behind, which the checks below prove.
        EXPECT_EQ(source.GetError(), CFeatureSource::kWrongType);
    }
    EXPECT_EQ(ReadWholeFile(path) + ReadWholeFile(dir.File("keep.shx")) + ReadWholeFile(dir.File("keep.dbf")), before);
    EXPECT_FALSE(PathExists(dir.File("~keep.shp")));
    EXPECT_FALSE(PathExists(dir.File("~keep.dbf")));

    CShapefileSource source;
    // A text layer cannot be a shapefile: creation fails before any file is made and reports
    // kWrongType.
    EXPECT_FALSE(source.Create(dir.File("text.shp"), CFeatureSource::kText, nullptr));
    EXPECT_EQ(source.GetError(), CFeatureSource::kWrongType);
    // Objects that are there are never replaced or deleted.
    ASSERT_TRUE(source.Open(path));
    // A layer opened from existing files allows appends but not rewriting; the same source that
    // failed to create can still open keep.shp.
    EXPECT_FALSE(source.CanWrite());
    EXPECT_TRUE(source.CanAppend());
}

// Objects appended to a layer opened for reading go after its records:
// the box grows, geometry and table stay in step, and the source reads
// the new object at once.
TEST(ShapefileSource, AppendsToAnOpenedLayerGoAfterItsRecords)
{
    CTempDir dir;
    struct Case {
        int type;
        std::vector<std::string> shapes;
        std::string added;
        // As the file keeps it: rings closed and clockwise.
        std::string stored;
    };
    // The area is given open. Its stored form repeats the first point to close the ring.
    const Case cases[] = {
        {CFeatureSource::kPoint, {"1 2", "3 4"}, "-5 40", "-5 40"},
        {CFeatureSource::kLine, {"0 0, 1 1"}, "10 10, 11 12, 20 5 | 30 30, 31 31", "10 10, 11 12, 20 5 | 30 30, 31 31"},
        {CFeatureSource::kArea, {"0 0, 0 10, 10 10, 10 0, 0 0"}, "50 50, 50 60, 60 60", "50 50, 50 60, 60 60, 50 50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string path = dir.File("layer" + std::to_string(c.type) + ".shp");
        {
            // The original layer is written and closed in its own scope, so its files are final
            // before the append opens them.
            CShapefileSource created;
            if (c.type == CFeatureSource::kPoint)
                MakePointLayer(created, path, {Shape(c.shapes[0]).GetPoint(0), Shape(c.shapes[1]).GetPoint(0)});
            else
                MakeShapeLayer(created, path, c.type, c.shapes);
        }
        const int count = static_cast<int>(c.shapes.size());
        const CShape added = Shape(c.added);
        {
            CShapefileSource source;
            ASSERT_TRUE(source.Open(path));
            // The appended object gets name "NEW" and number 99 through the same helper used for
            // creation.
            AppendWithAttributes(source, c.type == CFeatureSource::kPoint ? nullptr : &added, &added.GetPoint(0),
                                 "NEW", 99);
            // After the append, the table and the source both stand on the new record. Records
            // count from 0, so its number equals the old count.
            EXPECT_EQ(source.GetTable().GetCurrentRecord(), count);
            EXPECT_EQ(source.GetCurrentRecord(), count);
            // Read at once by the same source.
            const std::vector<int> all =
                c.type == CFeatureSource::kPoint ? PointRecords(source) : ShapeRecords(source);
            EXPECT_EQ(all.size(), size_t(count + 1));
        }
        // A fresh source reopens the files, checking that the append reached disk and not just the
        // first source's buffers.
        CShapefileSource source;
        ASSERT_TRUE(source.Open(path));
        const std::vector<int> all = c.type == CFeatureSource::kPoint ? PointRecords(source) : ShapeRecords(source);
        ASSERT_EQ(all.size(), size_t(count + 1));
        const CShape stored = Shape(c.stored);
        if (c.type == CFeatureSource::kPoint) {
            CMapPoint point;
            ASSERT_TRUE(source.ReadPoint(count, point));
            EXPECT_EQ(point, stored.GetPoint(0));
        } else {
            CShape shape;
            ASSERT_TRUE(source.ReadShape(count, shape));
            EXPECT_EQ(shape.Points(), stored.Points());
            EXPECT_EQ(shape.PartSizes(), stored.PartSizes());
        }
        EXPECT_EQ(NameOf(source, count), "NEW");
        CMapRect extent, expected;
        EXPECT_TRUE(source.GetExtent(extent));
        for (const std::string& text : c.shapes)
            expected.UnionRect(expected, Shape(text).GetExtent());
        // The layer's extent must grow to take in the appended shape's box; in the point case it
        // goes from 1..3 to -5..3 in x and from 2..4 to 2..40 in y.
        expected.UnionRect(expected, stored.GetExtent());
        EXPECT_EQ(extent, expected);
        // The index lists every record, the main file's length says where they end.
        const std::string main = ReadWholeFile(path), index = ReadWholeFile(ChangeExtensionCopy(path, "shx"));
        // The header length in words, times two, must equal the file's size in bytes, so the
        // append updated it.
        EXPECT_EQ(GetBigEndian<int32_t>(reinterpret_cast<const unsigned char*>(main.data()) + 24) * 2,
                  static_cast<int32_t>(main.size()));
        // Each index entry takes 8 bytes after the 100-byte header; two points plus one appended
        // give 124 bytes.
        EXPECT_EQ(index.size(), 100u + 8u * (count + 1));
        EXPECT_EQ(source.GetError(), 0);
    }
}

TEST(ShapefileSource, AnAppendThatFailsLeavesTheFilesAsTheyWere)
{
    CTempDir dir;
    const std::string path = dir.File("full.shp");
    {
        CShapefileSource created;
        MakeShapeLayer(created, path, CFeatureSource::kLine, {"0 0, 1 1", "2 2, 3 3"});
    }
    // Joining with "|" keeps bytes shifted from one file to another from cancelling out in the
    // comparison.
    const auto files = [&] {
        return ReadWholeFile(path) + "|" + ReadWholeFile(dir.File("full.shx")) + "|" + ReadWholeFile(dir.File("full.dbf"));
    };
    const std::string before = files();
    CScriptedUserServices ui;
    {
        CShapefileSource source;
        ASSERT_TRUE(source.Open(path));
        // The cap lets the main file grow by only 20 bytes. The four-point line needs an 8-byte
        // record head plus 112 bytes of content (type, box, two counts, one part start, four
        // 16-byte points), so it cannot be written.
        CFileSizeLimit full(static_cast<rlim_t>(ReadWholeFile(path).size() + 20));
        EXPECT_FALSE(source.AppendShape(Shape("5 5, 6 6, 7 7, 8 8"), true));
    }
    // Exactly one message is expected, id 1045, the same id the overwrite test expects when a
    // table write fails.
    EXPECT_EQ(ui.MessageIds(), std::vector<unsigned>{1045});
    // All three files must match byte for byte, so nothing the failed append wrote is left.
    EXPECT_EQ(files(), before);
    CShapefileSource source;
    ASSERT_TRUE(source.Open(path));
    // Only the two original lines read back.
    EXPECT_EQ(ShapeRecords(source).size(), 2u);
}

// A program ended between the two halves of an append, so that one holds
// an object more: the layer reads the objects both hold, and the next
// append takes the half object back first. The files end as though the
// unfinished append had never been.
TEST(ShapefileSource, AnAppendCutShortBetweenItsTwoRecordsCostsNoObject)
{
    struct Case {
        int type;
        std::vector<std::string> shapes;
        // The half object: one beyond the layer's box, one inside it.
        std::string lost;
        std::string next;
    };
    const Case cases[] = {
        {CFeatureSource::kPoint, {"1 2", "3 4"}, "50 -60", "2 3"},
        {CFeatureSource::kPoint, {"1 2", "5 6"}, "3 4", "2 3"},
        {CFeatureSource::kLine, {"0 0, 10 10", "5 5, 20 0"}, "-30 40, 0 0", "1 1, 2 2"},
        {CFeatureSource::kLine, {"0 0, 10 10"}, "2 2, 3 3", "1 1, 12 12"},
        {CFeatureSource::kArea, {"0 0, 0 10, 10 10, 10 0, 0 0"}, "50 50, 50 60, 60 60", "1 1, 1 2, 2 2"},
    };
    // The extensions are listed once, so snapshot, the restore loop and the comparisons all index
    // the files in the same order.
    const char* const parts[] = {"shp", "shx", "dbf"};
    const auto snapshot = [&](const CTempDir& dir, const std::string& base) {
        std::vector<std::string> files;
        for (const char* part : parts)
            files.push_back(ReadWholeFile(dir.File(base + "." + part)));
        return files;
    };
    // Each append opens its own source, so it goes through the path that reopens existing files;
    // the source closes when the lambda returns.
    const auto append = [](const std::string& path, int type, const std::string& text, const std::string& name) {
        CShapefileSource source;
        ASSERT_TRUE(source.Open(path));
        const CShape shape = Shape(text);
        AppendWithAttributes(source, type == CFeatureSource::kPoint ? nullptr : &shape, &shape.GetPoint(0), name, 7);
    };
    // Every object the layer reads, its name and its geometry.
    const auto objects = [](CShapefileSource& source) {
        // Each entry joins the record's name with its geometry text, so a name moved onto another
        // object fails the comparison.
        std::vector<std::string> texts;
        // Rewind comes first because the source may already have been read.
        source.Rewind();
        CShape shape;
        CMapPoint point;
        while (source.GetShapeType() == CFeatureSource::kPoint ? source.ReadNextPoint(point)
                                                                : source.ReadNextShape(shape)) {
            const std::string geometry =
                source.GetShapeType() == CFeatureSource::kPoint ? PointsText(&point, 1) : ShapeText(shape);
            texts.push_back(NameOf(source, source.GetCurrentRecord()) + " " + geometry);
        }
        return texts;
    };
    for (const Case& c : cases) {
        // Which half was written before the program ended.
        for (const bool geometryWritten : {true, false}) {
            SCOPED_TRACE(c.lost + (geometryWritten ? ": geometry written" : ": attributes written"));
            CTempDir dir;
            const std::string path = dir.File("l.shp");
            {
                CShapefileSource created;
                if (c.type == CFeatureSource::kPoint) {
                    std::vector<CMapPoint> points;
                    for (const std::string& text : c.shapes)
                        points.push_back(Shape(text).GetPoint(0));
                    MakePointLayer(created, path, points);
                } else {
                    MakeShapeLayer(created, path, c.type, c.shapes);
                }
            }
            // before holds the files as they were before any append; it is used both to build the
            // clean copy and to undo one half of the lost append.
            const std::vector<std::string> before = snapshot(dir, "l");
            // The same layer with only the next object appended.
            for (size_t i = 0; i < before.size(); ++i)
                WriteWholeFile(dir.File(std::string("clean.") + parts[i]), before[i]);
            // clean gets only NEXT, so its files are what l must become once the half object is
            // gone and NEXT is added.
            append(dir.File("clean.shp"), c.type, c.next, "NEXT");
            const std::vector<std::string> expected = snapshot(dir, "clean");

            // The lost append writes both halves. The loop below puts one half back to before,
            // which leaves the files as a program stopped between the halves would.
            append(path, c.type, c.lost, "LOST");
            // When geometryWritten is true only the dbf is put back, leaving the geometry files
            // one record longer; otherwise shp and shx are put back and the table keeps the extra
            // row.
            for (size_t i = 0; i < before.size(); ++i)
                if ((parts[i] == std::string("dbf")) == geometryWritten)
                    WriteWholeFile(dir.File(std::string("l.") + parts[i]), before[i]);

            CScriptedUserServices ui;
            CShapefileSource source;
            ASSERT_TRUE(source.Open(path));
            const std::vector<std::string> held = objects(source);
            // Only the objects both halves hold are read, so the count equals the original shapes.
            ASSERT_EQ(held.size(), c.shapes.size());
            // This append opens a second source while the reading source is still open; the reader
            // is closed after it.
            append(path, c.type, c.next, "NEXT");
            source.Close();
            // The half object is dropped silently, with no message raised.
            EXPECT_TRUE(ui.messages.empty());
            const std::vector<std::string> after = snapshot(dir, "l");
            EXPECT_EQ(after[0], expected[0]);
            EXPECT_EQ(after[1], expected[1]);
            // The table's date of change aside.
            ASSERT_GE(after[2].size(), 4u);
            ASSERT_GE(expected[2].size(), 4u);
            // Bytes 1 to 3 of a dBase header hold the date of the last update, which can differ
            // between the two runs, so only the bytes around them are compared.
            EXPECT_EQ(after[2].substr(0, 1) + after[2].substr(4), expected[2].substr(0, 1) + expected[2].substr(4));

            ASSERT_TRUE(source.Open(path));
            std::vector<std::string> all = objects(source);
            ASSERT_EQ(all.size(), held.size() + 1);
            // The surviving objects read exactly as they did before the NEXT append, and the last
            // object is NEXT.
            EXPECT_EQ(std::vector<std::string>(all.begin(), all.end() - 1), held);
            EXPECT_EQ(all.back().substr(0, 5), "NEXT ");
            // The table's row count matches the objects read, so no LOST row is left in the table.
            EXPECT_EQ(source.GetTable().GetRecordCount(), static_cast<int>(all.size()));
            CShapefileSource clean;
            ASSERT_TRUE(clean.Open(dir.File("clean.shp")));
            EXPECT_EQ(all, objects(clean));
            EXPECT_EQ(source.GetError(), 0);
        }
    }
}

TEST(ShapefileSource, SeveralProgramsAppendingToOneLayerKeepEveryObjectOnce)
{
    CTempDir dir;
    const std::string path = dir.File("shared.shp");
    {
        CShapefileSource created;
        // The layer starts with a single point at (0, 0) as record 0, which the check below skips.
        MakePointLayer(created, path, {CMapPoint(0, 0)});
    }
    CPatientLocks patient;
    constexpr int kWriters = 4;
    constexpr int kEach = 60;
    CScriptedUserServices services;
    CChildProcesses children;
    for (int writer = 1; writer <= kWriters; ++writer) {
        // Each child appends kEach points of its own, with x = writer and y = k, name "W<writer>"
        // and N = k. It reports failure if any step fails or any message was raised.
        ASSERT_TRUE(children.Start([&, writer] {
            CShapefileSource source;
            if (!source.Open(path))
                return false;
            for (int k = 0; k < kEach; ++k) {
                const CMapPoint point(writer, k);
                CDbfTable& table = source.GetTable();
                // AppendPoint with false leaves the attributes to the caller, who sets NAME and N
                // and writes the record, so the check below can see whether each record's name
                // matches its point.
                if (!source.AppendPoint(point, false) || !table.SetField(table.FindField("NAME"), "W" + std::to_string(writer)) ||
                    !table.SetFieldLong(table.FindField("N"), k) || !table.WriteRecord())
                    return false;
            }
            return services.messages.empty();
        }));
    }
    EXPECT_TRUE(children.WaitAll());
    CShapefileSource source;
    ASSERT_TRUE(source.Open(path));
    std::set<std::pair<int, int>> seen;
    CMapPoint point;
    while (source.ReadNextPoint(point)) {
        // Each record's attributes belong to its point.
        const int n = source.GetCurrentRecord();
        if (n == 0)
            continue;
        // The name is compared with the point's x, which is the writer number, so each record's
        // attributes must come from the same child as its geometry.
        EXPECT_EQ(NameOf(source, n), "W" + std::to_string(static_cast<int>(point.x))) << n;
        seen.emplace(static_cast<int>(point.x), static_cast<int>(point.y));
    }
    // 4 writers times 60 points give 240 distinct (writer, k) pairs, all of which must be found.
    EXPECT_EQ(seen.size(), size_t(kWriters * kEach));
    EXPECT_EQ(source.GetError(), 0);
    EXPECT_TRUE(services.messages.empty());
}

TEST(ShapefileSource, AnOverwriteWhoseRenameFailsLeavesTheOldFilesAndSaysSo)
{
    CTempDir dir;
    const std::string path = dir.File("keep.shp");
    const std::vector<std::string> names = {"keep.shp", "keep.shx", "keep.dbf", "keep.spx"};
    const auto layerFiles = [&]() {
        std::vector<std::string> files;
        for (const std::string& name : names)
            files.push_back(ReadWholeFile(dir.File(name)));
        return files;
    };
    WriteOnePointLayer(path);
    WriteWholeFile(dir.File("keep.spx"), "index");
    const std::vector<std::string> before = layerFiles();
    // Every rename of the overwrite fails in turn.
    for (int failing = 0;; ++failing) {
        SCOPED_TRACE(failing);
        int renames = 0;
        // The check counts every rename and refuses only the one whose count equals failing.
        SetRenameCheckForTesting([&](std::string_view, std::string_view) { return renames++ != failing; });
        CScriptedUserServices ui;
        CLayerReader writer;
        // CreateSource picks the source for the path; Create on it writes over the existing layer
        // through work files.
        ASSERT_TRUE(writer.CreateSource(path));
        CFeatureSource& source = *writer.GetSource();
        ASSERT_TRUE(source.Create(path, CFeatureSource::kPoint, nullptr));
        ASSERT_TRUE(source.AppendPoint({2, 2}, true));
        ASSERT_TRUE(source.AppendPoint({3, 3}, true));
        const bool closed = writer.Close();
        // The hook is cleared before any assertion, so a failed assertion leaves no hook behind
        // for later tests.
        SetRenameCheckForTesting(nullptr);
        if (closed) {
            EXPECT_GT(failing, 5); // four old files aside, three new ones in place
            EXPECT_TRUE(ui.messages.empty());
            // On success, keep.spx is gone along with the old files, and only the three new files
            // remain.
            EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"keep.dbf", "keep.shp", "keep.shx"}));
            CShapefileSource reader;
            ASSERT_TRUE(reader.Open(path));
            EXPECT_EQ(reader.GetTable().GetRecordCount(), 2);
            CMapPoint point;
            ASSERT_TRUE(reader.ReadPoint(1, point));
            EXPECT_EQ(point, CMapPoint(3, 3));
            break;
        }
        // A refused rename gives one 1027 message and leaves all four old files, keep.spx
        // included, with their old bytes and no work file left over.
        EXPECT_EQ(ui.MessageIds(), std::vector<unsigned>{1027});
        EXPECT_EQ(layerFiles(), before);
        EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"keep.dbf", "keep.shp", "keep.shx", "keep.spx"}));
    }
}

TEST(ShapefileSource, AnOverwriteWhoseAttributeWriteFailsLeavesTheOldFiles)
{
    CTempDir dir;
    const std::string path = dir.File("keep.shp");
    WriteOnePointLayer(path);
    // names lists every file in the directory, so a leftover work file would make the lists
    // differ.
    const std::vector<std::string> names = FilesIn(dir.Path());
    const std::vector<std::string> before = FileBytes(dir.Path(), names);
    // Each write to the new table fails in turn: its records, held back
    // until the layer closes, and its header.
    for (int failing = 0;; ++failing) {
        SCOPED_TRACE(failing);
        CScriptedUserServices ui;
        CLayerReader writer;
        ASSERT_TRUE(writer.CreateSource(path));
        CFeatureSource& source = *writer.GetSource();
        ASSERT_TRUE(source.Create(path, CFeatureSource::kPoint, nullptr));
        bool closed = false, failed = false;
        {
            // The failing write lives only in this block, so writer.Close runs under it and Failed
            // is read before it goes.
            const CFailingWrite write([](const std::string& name) { return name == "~keep.dbf"; }, failing);
            for (int i = 2; i <= 3; ++i) {
                if (!source.AppendPoint({double(i), double(i)}, false))
                    break;
                source.GetTable().SetField(0, "P" + std::to_string(i));
                // The WriteRecord result is not checked here; the outcome is judged by Close and
                // Failed.
                source.GetTable().WriteRecord();
            }
            closed = writer.Close();
            failed = write.Failed();
        }
        if (!failed) {
            // The new table receives at least two writes, so passes 0 and 1 always hit one.
            EXPECT_GT(failing, 1);
            EXPECT_TRUE(closed);
            EXPECT_TRUE(ui.messages.empty());
            CShapefileSource reader;
            ASSERT_TRUE(reader.Open(path));
            EXPECT_EQ(reader.GetTable().GetRecordCount(), 2);
            EXPECT_EQ(NameOf(reader, 1), "P3");
            break;
        }
        // Every failed write makes Close return false, with one 1045 message and the directory
        // exactly as before.
        EXPECT_FALSE(closed);
        EXPECT_EQ(ui.MessageIds(), std::vector<unsigned>{1045});
        EXPECT_EQ(FilesIn(dir.Path()), names);
        EXPECT_EQ(FileBytes(dir.Path(), names), before);
    }
}

TEST(ShapefileSource, AnOverwriteWaitsForAnotherProgramToLetGoOfTheLayer)
{
    // The other program would go on appending to files that lost their names.
    CTempDir dir;
    const std::string path = dir.File("keep.shp");
    WriteOnePointLayer(path);
    const std::vector<std::string> names = FilesIn(dir.Path());
    const std::vector<std::string> before = FileBytes(dir.Path(), names);
    // Runs a whole overwrite with two points and reports whether every step, close included,
    // succeeded.
    const auto overwrite = [&]() {
        CLayerReader writer;
        return writer.CreateSource(path) && writer.GetSource()->Create(path, CFeatureSource::kPoint, nullptr) &&
               writer.GetSource()->AppendPoint({2, 2}, true) && writer.GetSource()->AppendPoint({3, 3}, true) &&
               writer.Close();
    };
    {
        COtherProgram other;
        CShapefileSource reader;
        // The other program opens the layer and keeps it open until Release.
        ASSERT_TRUE(other.Start([&] { return reader.Open(path); }));
        CScriptedUserServices ui;
        // While the layer is held, the overwrite is refused with message 1054 and no file changes.
        EXPECT_FALSE(overwrite());
        EXPECT_EQ(ui.MessageIds(), std::vector<unsigned>{1054});
        EXPECT_EQ(FilesIn(dir.Path()), names);
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(ReadWholeFile(dir.File(names[i])), before[i]) << names[i];
        EXPECT_TRUE(other.Release());
    }
    // Once it has let go, the layer is overwritten.
    CScriptedUserServices ui;
    // After the release the same overwrite succeeds and raises no message.
    EXPECT_TRUE(overwrite());
    EXPECT_TRUE(ui.messages.empty());
    CShapefileSource reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.GetTable().GetRecordCount(), 2);
}

TEST(ShapefileSource, ReadersPassOverNullAndEmptyRecordsWithoutLosingStep)
{
    CTempDir dir;
    const std::string path = dir.File("lines.shp");
    // Null and box-only records between lines; the middle line lies far away.
    WriteLayer(path,
               Files(CShpFile::kPolyLine,
                     {Record(1, ShapeContent(3, {{{1, 1}, {2, 2}}})), Record(2, NullContent()),
                      Record(3, ShapeContent(3, {})), Record(4, ShapeContent(3, {{{80, 80}, {90, 90}}})),
                      Record(5, NullContent()), Record(6, ShapeContent(3, {{{3, 3}, {4, 5}}, {{6, 6}, {7, 7}}}))},
                     kBox),
               6);
    // Table rows 0 to 5 pair with records 1 to 6: a line, a null, a record with no parts, the far
    // line, a null and a two-part line.
    CShapefileSource source;
    ASSERT_TRUE(source.Open(path));
    // The null records 1 and 4 and the partless record 2 are skipped, leaving 0, 3 and 5.
    EXPECT_EQ(ShapeRecords(source), (std::vector<int>{0, 3, 5}));
    // A record that fails the rectangle or the filter is passed over by its
    // stated length, whatever kind it is.
    const CMapRect window(0, 10, 10, 0);
    // The window 0..10 drops record 3, which lies at 80..90.
    source.SetQueryRect(&window);
    EXPECT_EQ(ShapeRecords(source), (std::vector<int>{0, 5}));
    CShape shape;
    source.Rewind();
    ASSERT_TRUE(source.ReadNextShape(shape));
    // The second read is record 5. The null, empty and far records passed over before it did not
    // shift the table, so its name is R5.
    ASSERT_TRUE(source.ReadNextShape(shape));
    EXPECT_EQ(shape.PartSizes(), (std::vector<uint32_t>{2, 2}));
    EXPECT_EQ(NameOf(source, source.GetCurrentRecord()), "R5");
    source.SetQueryRect(nullptr);
    // WriteLayer set N to the record number, so "N > 2" keeps 3, 4 and 5, and record 4 being null
    // leaves 3 and 5.
    ASSERT_TRUE(source.SetFilter("N > 2"));
    EXPECT_EQ(ShapeRecords(source), (std::vector<int>{3, 5}));
    // By number the empty records read as empty shapes.
    CShape empty;
    // The partless record reads as a shape with no points and an invalid extent, while a null
    // record gives no box at all.
    ASSERT_TRUE(source.ReadShape(2, empty));
    EXPECT_EQ(empty.GetPointCount(), 0);
    EXPECT_FALSE(empty.GetExtent().IsValid());
    CMapRect box;
    EXPECT_FALSE(source.GetRecordBox(1, box));
    EXPECT_EQ(source.GetError(), 0);
}

TEST(ShapefileSource, NullPointsAreSkippedAndMultipointsGiveTheirFirstPoint)
{
    CTempDir dir;
    const std::string points = dir.File("points.shp");
    // Record index 1 is a null shape among three points; the table gets four rows to match.
    WriteLayer(points,
               Files(CShpFile::kPoint, {Record(1, PointContent({1, 1})), Record(2, NullContent()),
                                        Record(3, PointContent({2, 2})), Record(4, PointContent({3, 3}))},
                     kBox),
               4);
    CScriptedUserServices ui;
    CShapefileSource source;
    ASSERT_TRUE(source.Open(points));
    // Every later point is still drawn, and nobody is asked to click anything.
    EXPECT_EQ(PointRecords(source), (std::vector<int>{0, 2, 3}));
    EXPECT_TRUE(ui.messages.empty());
    // Asked for by number, the null point says what it is.
    CMapPoint point(5, 5);
    EXPECT_FALSE(source.ReadPoint(1, point));
    EXPECT_EQ(point, CMapPoint(0, 0));
    // The only message, 1078, comes from this read by number; the walk above raised none.
    EXPECT_EQ(ui.MessageIds(), std::vector<unsigned>{1078});
    EXPECT_EQ(source.GetError(), 0);

    const std::string multi = dir.File("multi.shp");
    // Record index 1 is an empty multipoint, which the walk skips like a null point.
    WriteLayer(multi,
               Files(CShpFile::kMultiPoint,
                     {Record(1, MultiPoint({{7, 8}, {9, 10}})), Record(2, MultiPoint({})), Record(3, MultiPoint({{1, 2}}))},
                     kBox),
               3);
    ASSERT_TRUE(source.Open(multi));
    // A multipoint file serves as a point layer, and each record gives its first point, here (7,
    // 8).
    EXPECT_EQ(source.GetShapeType(), CFeatureSource::kPoint);
    EXPECT_EQ(PointRecords(source), (std::vector<int>{0, 2}));
    ASSERT_TRUE(source.ReadPoint(0, point));
    EXPECT_EQ(point, CMapPoint(7, 8));
}

// A file of shapes the program does not read opens as no layer: it says
// which type it holds, once, and the error state is 8, not a failed open.
TEST(ShapefileSource, OtherShapeTypesServeNoLayer)
{
    CTempDir dir;
    const std::pair<int32_t, const char*> types[] = {{11, "PointZ"},      {13, "PolyLineZ"},   {15, "PolygonZ"},
                                                     {18, "MultiPointZ"}, {21, "PointM"},      {23, "PolyLineM"},
                                                     {25, "PolygonM"},    {28, "MultiPointM"}, {31, "MultiPatch"},
                                                     {0, "Null"},         {77, "77"}};
    // Each type is written as a header-only file with that type number; 0 is the null type and 77
    // is no type of the format.
    for (const auto& [type, name] : types) {
        SCOPED_TRACE(name);
        const std::string path = dir.File("z" + std::to_string(type) + ".shp");
        WriteLayer(path, Files(type, {}, kBox), 0);
        CScriptedUserServices ui;
        CShapefileSource source;
        // Open fails with kWrongType and leaves the source closed with shape type -1.
        EXPECT_FALSE(source.Open(path));
        EXPECT_EQ(source.GetError(), CFeatureSource::kWrongType);
        EXPECT_FALSE(source.IsOpen());
        EXPECT_EQ(source.GetShapeType(), -1);
        // OpenTyped fails as well and raises the message again, so two 1127 ids are expected. The
        // first message names the path and the type, with spaces on both sides of the type.
        EXPECT_FALSE(source.OpenTyped(path, CFeatureSource::kLine));
        ASSERT_EQ(ui.MessageIds(), (std::vector<unsigned>{1127, 1127}));
        EXPECT_NE(ui.messages[0].text.find(path), std::string::npos);
        EXPECT_NE(ui.messages[0].text.find(std::string(" ") + name + " "), std::string::npos) << ui.messages[0].text;
    }
}

TEST(ShapefileSource, AMalformedRecordIsPassedOverToTheNextSoundOne)
{
    CTempDir dir;
    // The middle record has three parts, so its part starts lie at content offsets 44, 48 and 52
    // and its points start at 56.
    const Bytes first = ShapeContent(3, {{{0, 0}, {1, 1}}});
    const Bytes second = ShapeContent(3, {{{2, 2}, {3, 3}}, {{4, 4}, {5, 5}}, {{6, 6}, {7, 7}}});
    const Bytes third = ShapeContent(3, {{{8, 8}, {9, 9}}});
    const CWrittenFiles good = Files(3, {Record(1, first), Record(2, second), Record(3, third)}, kBox);
    // Where the second record's head and content lie, and its index entry.
    const size_t head = 100 + 8 + first.size(), content = head + 8, entry = 100 + 8;
    // Counts inside the content are little-endian; putWords writes the big-endian word values of
    // record heads and index entries.
    const auto putInt = [](Bytes& b, size_t at, int32_t v) { PutLittleEndian<int32_t>(b.data() + at, v); };
    const auto putWords = [](Bytes& b, size_t at, int32_t v) { PutBigEndian<int32_t>(b.data() + at, v); };
    struct Case {
        const char* what;
        std::function<void(CWrittenFiles&)> spoil;
        std::vector<int> delivered;
        int error;
        bool secondReads; // by number
    };
    // The second record holds 152 bytes of content, 76 words: 4 type, 32 box, 8 counts, 12 part
    // starts and 96 point bytes. A stated 80 words still ends inside the file; 30 is too short to
    // hold it. The other offsets are 36 for the part count, 40 for the point count, 48 and 52 for
    // the later part starts, 56 + 24 for the second point's y, and 4 for the box.
    const Case cases[] = {
        {"a length past the end of the file", [&](CWrittenFiles& f) { putWords(f.main, head + 4, 0x40000000); },
         {0, 2}, CFeatureSource::kBadStructure, false},
        {"a length that lies inside the file", [&](CWrittenFiles& f) { putWords(f.main, head + 4, 80); },
         {0, 1, 2}, CFeatureSource::kNoError, true},
        {"a length too short for the content", [&](CWrittenFiles& f) { putWords(f.main, head + 4, 30); },
         {0, 2}, CFeatureSource::kBadStructure, false},
        {"a huge part count", [&](CWrittenFiles& f) { putInt(f.main, content + 36, 1 << 28); }, {0, 2},
         CFeatureSource::kBadStructure, false},
        {"a negative point count", [&](CWrittenFiles& f) { putInt(f.main, content + 40, -3); }, {0, 2},
         CFeatureSource::kBadStructure, false},
        {"a part start past the points", [&](CWrittenFiles& f) { putInt(f.main, content + 48, 7); }, {0, 2},
         CFeatureSource::kBadStructure, false},
        {"descending part starts", [&](CWrittenFiles& f) { putInt(f.main, content + 52, 1); }, {0, 2},
         CFeatureSource::kBadStructure, false},
        {"a point record among lines", [&](CWrittenFiles& f) { putInt(f.main, content, CShpFile::kPoint); }, {0, 2},
         CFeatureSource::kBadStructure, false},
        {"a coordinate that is no number",
         [&](CWrittenFiles& f) { PutLittleEndian<double>(f.main.data() + content + 56 + 24, std::nan("")); },
         {0, 2}, CFeatureSource::kBadStructure, false},
        {"a box that is no number",
         [&](CWrittenFiles& f) { PutLittleEndian<double>(f.main.data() + content + 4, std::nan("")); }, {0, 2},
         CFeatureSource::kBadStructure, false},
        // The walk finds the record where the first one ends; by number it is lost.
        {"an index entry past the end", [&](CWrittenFiles& f) { putWords(f.index, entry, 0x30000000); },
         {0, 1, 2}, CFeatureSource::kNoError, false},
        // Neither the head nor the index tells where the third record starts.
        {"a lying length and an index that ends there",
         [&](CWrittenFiles& f) {
             // The lying length sends the walk past the file's end.
             putWords(f.main, head + 4, 0x40000000);
             // This moves the third record's index entry out of the file too, so nothing places
             // record 2.
             putWords(f.index, entry + 8, 0x30000000);
         },
         {0}, CFeatureSource::kBadStructure, false},
        {"a file cut short", [&](CWrittenFiles& f) { f.main.resize(head + 40); }, {0},
         CFeatureSource::kReadError, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils a fresh copy of the good files and rewrites broken.shp with three table
        // rows.
        CWrittenFiles files = good;
        c.spoil(files);
        const std::string path = dir.File("broken.shp");
        WriteLayer(path, files, 3);
        CScriptedUserServices ui;
        CShapefileSource source;
        ASSERT_TRUE(source.Open(path));
        EXPECT_EQ(ShapeRecords(source), c.delivered);
        EXPECT_EQ(source.GetError(), c.error);
        // Bad records set an error state, but none that stops the layer.
        EXPECT_FALSE(source.HasStoppingError());
        // Searching sees what drawing sees.
        CRecordArray records;
        // SelectWithin over the whole box must return the same records as the walk.
        source.SelectWithin(kBox, records);
        EXPECT_EQ(std::vector<int>(records.begin(), records.end()), c.delivered);
        // The objects around it still read by number.
        CShape shape;
        // Record 1 reads by number only in the case whose stated length still lies inside the
        // file.
        EXPECT_EQ(source.ReadShape(1, shape), c.secondReads);
        EXPECT_TRUE(source.ReadShape(0, shape));
        EXPECT_EQ(ShapeText(shape), "0 0, 1 1");
        if (c.delivered.back() == 2) {
            ASSERT_TRUE(source.ReadShape(2, shape));
            EXPECT_EQ(ShapeText(shape), "8 8, 9 9");
            EXPECT_EQ(NameOf(source, 2), "R2");
        }
        EXPECT_TRUE(ui.messages.empty());
    }

    // A length that spans the next record lands on a sound head of the
    // wrong number: the index puts the walk back in step.
    {
        // Four records alternate first and third. The second record's length is made to cover its
        // own content plus the third record's head and content, so reading on lands at the head of
        // record 4.
        CWrittenFiles files = Files(3, {Record(1, first), Record(2, third), Record(3, first), Record(4, third)}, kBox);
        putWords(files.main, head + 4, static_cast<int32_t>((third.size() + 8 + first.size()) / 2));
        const std::string path = dir.File("spanning.shp");
        WriteLayer(path, files, 4);
        CShapefileSource source;
        ASSERT_TRUE(source.Open(path));
        std::vector<std::string> shapes;
        source.Rewind();
        CShape shape;
        while (source.ReadNextShape(shape))
            shapes.push_back(std::to_string(source.GetCurrentRecord()) + ": " + ShapeText(shape));
        // All four records read with their own geometry and no error.
        EXPECT_EQ(shapes, (std::vector<std::string>{"0: 0 0, 1 1", "1: 8 8, 9 9", "2: 0 0, 1 1", "3: 8 8, 9 9"}));
        EXPECT_EQ(source.GetError(), CFeatureSource::kNoError);
    }

    // Points that do not read are passed over the same way.
    Bytes nanPoint = PointContent({2, 2});
    // Offset 4 of a point's content is x, after the 4-byte type; a NaN there spoils record index
    // 1.
    PutLittleEndian<double>(nanPoint.data() + 4, std::nan(""));
    const std::string points = dir.File("points.shp");
    WriteLayer(points,
               Files(CShpFile::kPoint,
                     {Record(1, PointContent({1, 1})), Record(2, nanPoint),
                      Record(3, ShapeContent(3, {{{3, 3}, {4, 4}}})), Record(4, PointContent({4, 4}))},
                     kBox),
               4);
    {
        CShapefileSource source;
        ASSERT_TRUE(source.Open(points));
        // Index 1 (NaN) and index 2 (a line in a point file) are skipped, and kBadStructure is
        // set.
        EXPECT_EQ(PointRecords(source), (std::vector<int>{0, 3}));
        EXPECT_EQ(source.GetError(), CFeatureSource::kBadStructure);
        CMapPoint point;
        EXPECT_TRUE(source.ReadPoint(3, point));
        EXPECT_EQ(point, CMapPoint(4, 4));
    }

    // Files that are no Shapefile say so, with or without companions
    // (random bytes named ".shp"); a sound one without them cannot be opened.
    CScriptedUserServices ui;
    const std::string path = dir.File("junk.shp");
    // WriteLayer leaves sound .shx and .dbf files before the main file is replaced with text, so
    // the failure comes from the main file alone.
    WriteLayer(path, Files(3, {}, kBox), 0);
    WriteWholeFile(path, "not a shapefile");
    CShapefileSource source;
    EXPECT_FALSE(source.Open(path));
    EXPECT_EQ(source.GetError(), CFeatureSource::kBadStructure);
    EXPECT_FALSE(source.IsOpen());
    // The noise is a fixed sequence of byte values, the same on every run, and noise.shp has no
    // companion files.
    std::string noise(3000, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    WriteWholeFile(dir.File("noise.shp"), noise);
    EXPECT_FALSE(source.Open(dir.File("noise.shp")));
    EXPECT_EQ(source.GetError(), CFeatureSource::kBadStructure);
    // Each file that is no shapefile gives one 1126 message naming that file.
    ASSERT_EQ(ui.MessageIds(), (std::vector<unsigned>{1126, 1126}));
    EXPECT_NE(ui.messages[1].text.find(dir.File("noise.shp")), std::string::npos);
    ui.messages.clear();
    WriteLayer(path, Files(3, {}, kBox), 0);
    RemoveFile(dir.File("junk.shx"));
    // A sound main file without its .shx fails with kOpenError and raises no message.
    EXPECT_FALSE(source.Open(path));
    EXPECT_EQ(source.GetError(), CFeatureSource::kOpenError);
    EXPECT_TRUE(ui.messages.empty());
}

TEST(ShapefileSource, ListedRecordsAndSearches)
{
    CTempDir dir;
    const std::string path = dir.File("areas.shp");
    {
        CShapefileSource source;
        // The first area has a hole at 2..4, the second lies at 20..30, and the third lies at
        // 5..6, inside the first.
        MakeShapeLayer(source, path, CFeatureSource::kArea,
                       {"0 0, 0 10, 10 10, 10 0 | 2 2, 4 2, 4 4, 2 4", "20 20, 20 30, 30 30, 30 20",
                        "5 5, 5 6, 6 6, 6 5"});
    }
    CShapefileSource source;
    ASSERT_TRUE(source.Open(path));
    const int32_t list[] = {2, 0};
    // The list's order is kept as given, not sorted; passing null and 0 clears the list.
    source.SetRecordList(list, 2);
    EXPECT_EQ(ShapeRecords(source), (std::vector<int>{2, 0}));
    source.SetRecordList(nullptr, 0);

    CRecordArray records;
    // (5.5, 5.5) lies in the first area outside its hole, and in the third area, so both are
    // found.
    EXPECT_TRUE(source.FindAreasAt({5.5, 5.5}, records));
    EXPECT_EQ(records, (CRecordArray{0, 2}));
    EXPECT_FALSE(source.FindAreasAt({3, 3}, records)); // in the hole
    EXPECT_TRUE(source.SelectWithin(CMapRect(0, 10, 10, 0), records));
    EXPECT_EQ(records, (CRecordArray{0, 2}));
    double distance = 0;
    // The nearest edge is area 1's top at y = 30, one unit below (25, 31).
    EXPECT_TRUE(source.FindNearestLine({25, 31}, records, &distance));
    EXPECT_EQ(records, CRecordArray{1});
    EXPECT_NEAR(distance, 1.0, 1e-6);
    CMapPoint vertex;
    EXPECT_TRUE(source.FindNearestVertex({29, 29}, vertex));
    EXPECT_EQ(vertex, CMapPoint(30, 30));
    // A point shapefile answers point searches.
    const std::string points = dir.File("points.shp");
    {
        CShapefileSource writer;
        MakePointLayer(writer, points, {{1, 1}, {5, 5}, {9, 9}});
    }
    ASSERT_TRUE(source.Open(points));
    // The rectangle 0..6 holds the points (1, 1) and (5, 5).
    EXPECT_TRUE(source.SelectInRect(CMapRect(0, 6, 6, 0), records));
    EXPECT_EQ(records, (CRecordArray{0, 1}));
    EXPECT_TRUE(source.FindNearestVertex({8, 8.5}, vertex));
    EXPECT_EQ(vertex, CMapPoint(9, 9));
}

TEST(ShapefileSource, LargeLayersAnswerSmallWindowsFromTheSpatialIndex)
{
    CTempDir dir;
    const std::string path = dir.File("many.shp");
    // One record more than the index threshold, laid on a grid 100 columns wide: x = i % 100, y =
    // i / 100.
    constexpr int kCount = CFeatureSource::kIndexMinRecords + 1;
    {
        CShapefileSource source;
        ASSERT_TRUE(source.Create(path, CFeatureSource::kPoint, nullptr));
        for (int i = 0; i < kCount; ++i)
            ASSERT_TRUE(source.AppendPoint({static_cast<double>(i % 100), static_cast<double>(i / 100)}, true));
    }
    // The window takes integer x and y from 11 to 20, ten values each way, so 100 points fall
    // inside.
    const CMapRect window(10.5, 20.5, 20.5, 10.5);
    std::vector<int> scanned;
    {
        CShapefileSource source;
        ASSERT_TRUE(source.Open(path));
        source.SetQueryRect(&window);
        // No index exists yet, so the first query scans the records; BuildSpatialIndex then writes
        // one for the next open.
        EXPECT_FALSE(source.IsIndexInUse());
        scanned = PointRecords(source);
        ASSERT_TRUE(source.BuildSpatialIndex());
    }
    EXPECT_EQ(scanned.size(), 100u);
    CShapefileSource source;
    ASSERT_TRUE(source.Open(path));
    source.SetQueryRect(&window);
    // The reopened source finds the index and answers the same window from it, returning the same
    // records in the same order.
    EXPECT_TRUE(source.IsIndexInUse());
    EXPECT_EQ(PointRecords(source), scanned);
}

TEST(ShapefileSource, IndexQueriesDeliverWhatTheWalkDelivers)
{
    // Two records in the small window spoilt, which the index does not
    // stamp: a lying point count and a negative part count.
    CTempDir dir;
    const std::string path = dir.File("l.shp");
    {
        CShapefileSource source;
        MakeScatteredLines(source, path);
    }
    {
        CShapefileSource source;
        ASSERT_TRUE(source.Open(path));
        ASSERT_TRUE(source.BuildSpatialIndex());
    }
    const std::vector<int> inSmall = IndexHitsOf<CShapefileSource>(path, kSmallWindow);
    ASSERT_GT(inSmall.size(), 1100u); // more than one batch read ahead
    const std::string shx = ReadWholeFile(dir.File("l.shx"));
    // An index entry's first word is the record's offset in 16-bit words; doubling it and skipping
    // the 8-byte record head gives the content's byte offset, so an offset of 50 words puts the
    // content at 108.
    const auto contentOf = [&](int record) {
        const auto* entry = reinterpret_cast<const unsigned char*>(shx.data()) + 100 + 8 * record;
        return 2 * static_cast<size_t>(GetBigEndian<int32_t>(entry)) + 8;
    };
    std::string shp = ReadWholeFile(path);
    // Content offset 40 is the point count and 36 the part count; both spoilt records must drop
    // out, hence two fewer than the hits.
    PutInt32At(shp, contentOf(inSmall[10]) + 40, 1 << 28);
    PutInt32At(shp, contentOf(inSmall[100]) + 36, -1);
    WriteWholeFile(path, shp);
    ExpectIndexReadsAsTheWalk<CShapefileSource>(path, dir.File("l.spx"), inSmall.size() - 2);
}

// A layer of a map on a file it cannot show (PolygonZ shapes, or random
// bytes) says why once, not at every query that opens it after (a click
// with the info tool, a search): a file that opens again cleanly is news.
TEST(ShapefileSource, ALayerOnAFileNotShownSaysWhyOnceToItsQueries)
{
    CTempDir dir;
    const std::string plots = dir.File("plots.shp");
    // Type 15 is PolygonZ, written as a header-only layer.
    WriteLayer(plots, Files(15, {}, kBox), 0);
    const std::string noise = dir.File("noise.shp");
    WriteLayer(noise, Files(5, {}, kBox), 0);
    // noise starts as a sound type-5 layer whose main file is then filled with 300 bytes of one
    // value.
    WriteWholeFile(noise, std::string(300, '\x5A'));
    for (const auto& [path, message] : {std::pair{plots, 1127u}, std::pair{noise, 1126u}}) {
        SCOPED_TRACE(path);
        CScriptedUserServices ui;
        CLayer layer("Plots", path, CLayer::kArea);
        // Three readers open the same layer object in turn, yet only one message is expected for
        // each file.
        for (int pass = 0; pass < 3; ++pass) {
            CLayerReader reader;
            EXPECT_FALSE(reader.OpenLayer(&layer));
        }
        EXPECT_EQ(ui.MessageIds(), std::vector<unsigned>{message});
    }

    CScriptedUserServices ui;
    CLayer layer("Plots", plots, CLayer::kArea);
    CLayerReader reader;
    EXPECT_FALSE(reader.OpenLayer(&layer));
    // Rewriting the file with type 5 lets the same reader open it; turning it back to 15 makes a
    // new failure, so the message comes a second time.
    WriteLayer(plots, Files(5, {}, kBox), 0);
    EXPECT_TRUE(reader.OpenLayer(&layer));
    WriteLayer(plots, Files(15, {}, kBox), 0);
    EXPECT_FALSE(reader.OpenLayer(&layer));
    EXPECT_EQ(ui.MessageIds(), (std::vector<unsigned>{1127, 1127}));
}

TEST(ShapefileSource, AWriterMakesItsWorkFilesAnewThroughNoLinkPlantedAtTheirNames)
{
    CTempDir dir;
    const std::string path = dir.File("s.shp");
    // Links are planted at the three work-file names before creation.
    const CPlantedLinks links(dir.Path(), {"~s.shp", "~s.shx", "~s.dbf"});
    CScriptedUserServices ui;
    {
        CShapefileSource source;
        const std::vector<CDbfFieldInfo> fields = TestFields();
        ASSERT_TRUE(source.Create(path, CFeatureSource::kPoint, fields.data()));
        const CMapPoint point(1, 2);
        AppendWithAttributes(source, nullptr, &point, "P0", 0);
    }
    EXPECT_TRUE(ui.messages.empty());
    // Creation left the links as they were, and after the rename only the three layer files
    // remain.
    EXPECT_TRUE(links.Untouched());
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"s.dbf", "s.shp", "s.shx"}));
    CShapefileSource source;
    ASSERT_TRUE(source.Open(path));
    EXPECT_EQ(source.GetTable().GetRecordCount(), 1);
}

// ---------------------------------------------------------------- code pages

namespace {

// "Žaliųjų aikštė" and the like: Lithuanian names as UTF-8 in this source.
const char* const kNames[] = {"Žaliųjų aikštė", "Šv. Jono g.", "Ąžuolynas"};

// A point layer whose table holds the names (field NAME C(20)) and OTHER
// C(10) as the bytes given, with the ".cpg" text when there is one.
void WriteNamedLayer(const std::string& path, const std::vector<std::string>& names,
                     const std::vector<std::string>& others, const char* cpg)
{
    {
        // MakePointLayer writes the geometry. Its table is then replaced by one made straight
        // through the dbf engine, so the name bytes land exactly as given.
        CShapefileSource source;
        std::vector<CMapPoint> points;
        for (size_t i = 0; i < names.size(); ++i)
            points.emplace_back(double(i), double(i));
        MakePointLayer(source, path, points);
    }
    const std::string dbf = ChangeExtensionCopy(path, "dbf");
    // NAME is 20 wide and OTHER 10 wide, matching the offsets StoredField assumes.
    std::unique_ptr<DbfHandle> table = DbfCreate(dbf, FieldList({{"NAME", 'C', 20, 0}, {"OTHER", 'C', 10, 0}}).data());
    ASSERT_TRUE(table);
    for (size_t i = 0; i < names.size(); ++i) {
        DbfAppendBlank(*table);
        DbfPutString(*table, 0, names[i]);
        DbfPutString(*table, 1, i < others.size() ? others[i] : "");
        ASSERT_TRUE(DbfWriteRecord(*table));
    }
    DbfClose(table);
    // With cpg null no .cpg is written, so the layer is read in its default code page.
    if (cpg)
        WriteWholeFile(ChangeExtensionCopy(path, "cpg"), cpg);
}

// The bytes of field NAME (20 wide) or OTHER (10) of record n in the table file.
std::string StoredField(const std::string& shpPath, int n, int field)
{
    const std::string bytes = ReadWholeFile(ChangeExtensionCopy(shpPath, "dbf"));
    // The header is 32 bytes plus two 32-byte field descriptors plus a one-byte terminator, 97 in
    // all. Each record is a one-byte deletion flag plus 20 and 10, so OTHER of record 1 starts at
    // 97 + 31 + 21 = 149.
    const size_t header = 32 * 3 + 1, record = 1 + 20 + 10;
    const size_t at = header + record * size_t(n) + (field == 0 ? 1 : 21);
    // A file too short to hold the field gives an empty string.
    return at + (field == 0 ? 20 : 10) <= bytes.size() ? bytes.substr(at, field == 0 ? 20 : 10) : std::string();
}

std::string Padded(std::string text, size_t width)
{
    // resize pads with spaces up to width, the way character fields are stored.
    text.resize(width, ' ');
    return text;
}

std::string InCodePage(TextCodePage page, const std::string& utf8)
{
    std::string bytes;
    // The UTF-8 text goes through code page 1257 into the target page; a failed conversion fails
    // the test.
    EXPECT_TRUE(Cp1257ToCodePage(page, Utf8ToCp1257(utf8), bytes));
    return bytes;
}

} // namespace

TEST(ShapefileSource, TextIsReadInTheCodePageItsCpgNames)
{
    CTempDir dir;
    // The same page is named several ways, by name, by number or with a trailing CR LF; with no
    // .cpg the layer reads as 1257.
    const struct {
        const char* cpg; // none: no ".cpg"
        TextCodePage page;
    } cases[] = {
        {"UTF-8", TextCodePage::kUtf8},      {"utf8\r\n", TextCodePage::kUtf8}, {"65001", TextCodePage::kUtf8},
        {"1257", TextCodePage::kCp1257},     {"ANSI 1257", TextCodePage::kCp1257},
        {nullptr, TextCodePage::kCp1257},    {"CP775", TextCodePage::kCp775},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cpg ? c.cpg : "no .cpg");
        const std::string path = dir.File("vietos.shp");
        // Removing the .cpg first keeps the case without one from reading a file left by an
        // earlier case.
        RemoveFile(ChangeExtensionCopy(path, "cpg"));
        std::vector<std::string> names;
        for (const char* name : kNames)
            names.push_back(InCodePage(c.page, name));
        if (c.page == TextCodePage::kCp775) {
            // Checks the test's own conversion: the CP775 bytes map back to the 1257 text through
            // OemToAnsi.
            ASSERT_EQ(OemToAnsi(names[0]), Utf8ToCp1257(kNames[0]));
        }
        WriteNamedLayer(path, names, {}, c.cpg);
        CShapefileSource source;
        // Whatever page the file uses, the source hands out field text in code page 1257.
        ASSERT_TRUE(source.Open(path));
        // Object information and labels read the field texts.
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(NameOf(source, n), Utf8ToCp1257(kNames[n]));
        // A search finds the name as typed.
        ASSERT_TRUE(source.SetFilter("NAME = '" + Utf8ToCp1257(kNames[1]) + "'"));
        EXPECT_EQ(PointRecords(source), std::vector<int>{1});
        // The table window and the lists of a field's values open the table by itself.
        CDbfTable table;
        // A table opened on its own also reads the .cpg and converts its text.
        ASSERT_TRUE(table.Open(ChangeExtensionCopy(path, "dbf")));
        ASSERT_TRUE(table.GoToRecord(2));
        std::string text;
        table.GetFieldText(0, text, 100);
        EXPECT_EQ(text, Utf8ToCp1257(kNames[2]));
    }
}

TEST(ShapefileSource, TextIsWrittenInTheFilesOwnCodePage)
{
    CTempDir dir;
    const std::string path = dir.File("vietos.shp");
    // Letters code page 1257 lacks (Cyrillic) stay as they are where nobody changed them.
    WriteNamedLayer(path, {kNames[0], kNames[1]}, {"Жук", "Жук"}, "UTF-8");
    // Record 1's NAME is kept as stored, so it can be compared after the edits that do not touch
    // it.
    const std::string untouched = StoredField(path, 1, 0);
    {
        CShapefileSource source;
        ASSERT_TRUE(source.Open(path));
        CDbfTable& table = source.GetTable();
        ASSERT_TRUE(table.GoToRecord(0));
        std::string other;
        table.GetFieldText(1, other, 100);
        // Letters that code page 1257 lacks come out as question marks, one for each letter here.
        EXPECT_EQ(other, "???");
        ASSERT_TRUE(table.SetField(0, Utf8ToCp1257("Šilų g.")));
        // Rewriting record 0 changes NAME, yet OTHER keeps its original Cyrillic bytes, as checked
        // below.
        ASSERT_TRUE(table.WriteRecord());
        // One field straight into the file, of a record not in the buffer.
        ASSERT_TRUE(table.WriteFieldAt(1, 1, Utf8ToCp1257("Ėglė")));
        // An appended object: a UTF-8 width counts bytes, and no
        // character is cut in two (a + nine ą = 19 bytes; the tenth ą would not fit).
        ASSERT_TRUE(source.AppendPoint({5, 5}, false));
        ASSERT_TRUE(table.SetField(0, Utf8ToCp1257("aąąąąąąąąąąąą")));
        ASSERT_TRUE(table.WriteRecord());
    }
    EXPECT_EQ(StoredField(path, 0, 0), Padded("Šilų g.", 20));
    EXPECT_EQ(StoredField(path, 0, 1), Padded("Жук", 10));
    EXPECT_EQ(StoredField(path, 1, 0), untouched);
    EXPECT_EQ(StoredField(path, 1, 1), Padded("Ėglė", 10));
    // ą takes two bytes in UTF-8, so a plus nine ą is 1 + 9 × 2 = 19 bytes within the 20-wide
    // field; a tenth ą would need 21 and is dropped whole.
    EXPECT_EQ(StoredField(path, 2, 0), Padded("aąąąąąąąąą", 20));

    CShapefileSource source;
    ASSERT_TRUE(source.Open(path));
    EXPECT_EQ(NameOf(source, 0), Utf8ToCp1257("Šilų g."));
    EXPECT_EQ(NameOf(source, 1), Utf8ToCp1257(kNames[1]));
    EXPECT_EQ(NameOf(source, 2), Utf8ToCp1257("aąąąąąąąąą"));
    source.Close();

    // A layer written anew over it takes the code page its ".cpg" keeps naming.
    {
        CShapefileSource created;
        // The .cpg left from before still names UTF-8, so the new layer's table writes the name in
        // UTF-8.
        ASSERT_TRUE(created.Create(path, CFeatureSource::kPoint, FieldList({{"NAME", 'C', 20, 0}, {"OTHER", 'C', 10, 0}}).data()));
        ASSERT_TRUE(created.AppendPoint({1, 1}, false));
        ASSERT_TRUE(created.GetTable().SetField(0, Utf8ToCp1257(kNames[0])));
        ASSERT_TRUE(created.GetTable().WriteRecord());
    }
    EXPECT_EQ(StoredField(path, 0, 0), Padded(kNames[0], 20));
    ASSERT_TRUE(source.Open(path));
    EXPECT_EQ(NameOf(source, 0), Utf8ToCp1257(kNames[0]));
}
