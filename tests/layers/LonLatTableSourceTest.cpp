/*
 * Checks a point source kept in a dBASE table with longitude and latitude fields: which fields it
 * finds or asks for, how coordinates are written and read by field type and width, how read and
 * write converters, filters and query rectangles apply, and how DOS text is converted. It also
 * covers editing, packing and creating the table, including while other processes append, delete
 * or pack the same file. Scripted dialogs and user services answer the source's questions and
 * collect its messages. Child processes, refused renames and failing writes drive the shared-file
 * and error paths.
 */
#include "layers/LonLatTableSource.h"

#include "core/CoordConverter.h"
#include "core/FileUtil.h"
#include "layers/CoordTableDialogs.h"
#include "platform/Codepage.h"
#include "platform/Path.h"
#include "platform/Stream.h"
#include "tests/core/FieldLists.h"
#include "tests/layers/GdbTestSupport.h"
#include "tests/layers/LayerFileSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace {

// Dialogs that answer from a script and count what they were asked.
class CScriptedCoordTableDialogs : public ICoordTableDialogs {
public:
    // Registers this object as the global dialog handler for its lifetime, so it must be in scope
    // across each Open or Create that may ask; the destructor clears the registration rather than
    // restoring an earlier handler.
    CScriptedCoordTableDialogs() { SetCoordTableDialogs(this); }
    ~CScriptedCoordTableDialogs() override { SetCoordTableDialogs(nullptr); }

    // Counts the question and records the path it was about; with no scripted answer it returns
    // false, as a cancelled dialog would, and otherwise copies the answer into the choice.
    bool AskCoordinateFields(const CDbfTable& table, const std::string& path, CFieldChoice& choice) override
    {
        ++fieldQuestions;
        askedPath = path;
        if (!fieldAnswer)
            return false;
        choice = *fieldAnswer;
        return true;
    }
    // Returns the scripted format, which stays kCancelled until a test sets one, so an unset
    // format makes Create fail.
    int AskCoordinateFormat() override
    {
        ++formatQuestions;
        return format;
    }

    // Empty means the field question is refused.
    std::optional<CFieldChoice> fieldAnswer;
    int format = kCancelled;
    // Counters show how often the source asked, e.g. twice when a refused open is followed by an
    // answered one.
    int fieldQuestions = 0, formatQuestions = 0;
    std::string askedPath;
};

// Moves points by a fixed amount.
class CShift : public CCoordConverter {
public:
    explicit CShift(double d) : m_d(d) {}
    // Adds the same amount to both coordinates; a +1000 and a -1000 instance form a read and write
    // converter pair that undo each other.
    void ConvertPoint(CMapPoint& point) const override
    {
        point.x += m_d;
        point.y += m_d;
    }

private:
    double m_d;
};

// Rewinds first, so the list starts at the first record and honours whatever filter and query
// rectangle the source holds; deleted records do not appear.
std::vector<CMapPoint> AllPoints(CFeatureSource& source)
{
    std::vector<CMapPoint> points;
    source.Rewind();
    CMapPoint p;
    while (source.ReadNextPoint(p))
        points.push_back(p);
    return points;
}

// Reads from the table's current record, which is the one the last point read or written left
// there.
std::string FieldText(CFeatureSource& source, const char* name)
{
    std::string text;
    source.GetTable().GetFieldString(source.GetTable().FindField(name), text);
    return text;
}

// Point name from writer and index, e.g. writer 2 and k 15 give "2-15", short enough for the
// 10-character NAME field.
std::string NameOf(int writer, int k)
{
    return std::to_string(writer) + "-" + std::to_string(k);
}

// Every point of writers 1 to writers, k from 0 to each - 1, is in the
// table once, under its name; record 0 is not counted.
void ExpectEveryPointOnce(const std::string& path, int writers, int each)
{
    CLonLatTableSource source;
    ASSERT_TRUE(source.Open(path));
    ASSERT_EQ(source.GetTable().GetRecordCount(), 1 + writers * each);
    // One counter per expected point, indexed (writer - 1) * each + k; with each 300, writer 2 and
    // k 5 land at 305.
    std::vector<int> seen(static_cast<size_t>(writers * each), 0);
    CMapPoint p;
    for (source.Rewind(); source.ReadNextPoint(p);) {
        if (source.GetCurrentRecord() == 0)
            continue;
        // The coordinates themselves encode writer and index, because each writer appended
        // CMapPoint(writer, k).
        const int writer = static_cast<int>(p.x), k = static_cast<int>(p.y);
        ASSERT_TRUE(writer >= 1 && writer <= writers && k >= 0 && k < each);
        EXPECT_EQ(FieldText(source, "NAME"), NameOf(writer, k));
        ++seen[static_cast<size_t>((writer - 1) * each + k)];
    }
    // Counting exact ones catches a lost point (0) as well as a duplicated one (2), given that the
    // record count already matched.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), writers * each);
}

// Numeric layout of 13 characters with 8 decimals, so 5 is stored as "5.00000000".
const std::vector<CDbfFieldInfo> kNumeric = FieldList({{"NAME", 'C', 10, 0}, {"LON", 'N', 13, 8}, {"LAT", 'N', 13, 8}});

} // namespace

TEST(LonLatTableSource, FieldNamesFallBackAndAMissingFieldIsNamed)
{
    CTempDir dir;
    const std::string longNames = dir.File("long.dbf");
    MakeTable(longNames, FieldList({{"LONGITUDE", 'N', 10, 4}, {"LATITUDE", 'N', 10, 4}}), {{"24.5", "54.25"}});
    CLonLatTableSource source;
    // With no fields set, the long names LONGITUDE and LATITUDE are found.
    ASSERT_TRUE(source.Open(longNames));
    EXPECT_EQ(AllPoints(source), std::vector<CMapPoint>{CMapPoint(24.5, 54.25)});

    struct Case {
        std::vector<CDbfFieldInfo> fields;
        std::string x, y, missing;
    };
    // Each case lacks one requested field: a table with only LON, asked for Lon and Lat, misses
    // Lat, and LONGITUDE does not answer for X.
    const Case cases[] = {
        {FieldList({{"LON", 'N', 10, 4}}), "Lon", "Lat", "Lat"},
        {FieldList({{"LAT", 'N', 10, 4}}), "Lon", "Lat", "Lon"},
        {FieldList({{"LONGITUDE", 'N', 10, 4}, {"Y", 'N', 10, 4}}), "X", "Y", "X"},
        {FieldList({{"X", 'N', 10, 4}, {"LATITUDE", 'N', 10, 4}}), "X", "Y", "Y"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File("lacking.dbf");
        MakeTable(path, c.fields, {});
        CScriptedUserServices ui;
        CLonLatTableSource lacking;
        lacking.SetCoordinateFields(c.x, c.y);
        EXPECT_FALSE(lacking.Open(path));
        EXPECT_EQ(lacking.GetError(), CFeatureSource::kBadStructure);
        EXPECT_FALSE(lacking.IsOpen());
        ASSERT_EQ(ui.MessageIds(), std::vector<unsigned>{1032});
        // The message is held in code page 1257 and names the path and the missing field as it was
        // requested, in its own letter case.
        EXPECT_EQ(Cp1257ToUtf8(ui.messages[0].text), "Faile \"" + path + "\" nėra lauko \"" + c.missing + "\".");
    }
}

TEST(LonLatTableSource, EmptyFieldNamesAreAskedFor)
{
    CTempDir dir;
    const std::string path = dir.File("ask.dbf");
    MakeTable(path, FieldList({{"E", 'N', 10, 4}, {"N", 'N', 10, 4}}), {{"1", "2"}});
    CScriptedCoordTableDialogs dialogs;
    CLonLatTableSource source;
    // An empty x field name makes Open ask for the fields instead of looking them up.
    source.SetCoordinateFields("", "Lat");
    // No scripted answer yet, so the question is cancelled and the open fails with kOpenError, not
    // kBadStructure.
    EXPECT_FALSE(source.Open(path));
    EXPECT_EQ(source.GetError(), CFeatureSource::kOpenError);
    EXPECT_EQ(dialogs.askedPath, path);
    // The third member of the choice turns on DOS text, which the source then reports through
    // IsDosText.
    dialogs.fieldAnswer = ICoordTableDialogs::CFieldChoice{"E", "N", true};
    ASSERT_TRUE(source.Open(path));
    EXPECT_EQ(source.GetXFieldName(), "E");
    EXPECT_TRUE(source.IsDosText());
    EXPECT_EQ(AllPoints(source), std::vector<CMapPoint>{CMapPoint(1, 2)});
    EXPECT_EQ(dialogs.fieldQuestions, 2);
}

TEST(LonLatTableSource, CoordinatesAreWrittenAndReadByFieldTypeAndWidth)
{
    CTempDir dir;
    const std::string path = dir.File("kinds.dbf");
    MakeTable(path,
              FieldList({{"LON", 'C', 11, 0}, {"LAT", 'C', 11, 0}, {"X8", 'C', 8, 0}, {"XN", 'N', 13, 8}}), {});
    const CMapPoint where(24.123456, -54.5);
    {
        CLonLatTableSource source;
        ASSERT_TRUE(source.Open(path));
        // Appending with true writes the record at once, so the plain table read below sees it.
        ASSERT_TRUE(source.AppendPoint(where, true));
        EXPECT_TRUE(source.IsChanged());
    }
    // The same point in three fields of the x coordinate.
    CDbfTable table;
    ASSERT_TRUE(table.Open(path));
    ASSERT_TRUE(table.GoToRecord(0));
    std::string lon, lat;
    table.GetFieldString(0, lon);
    table.GetFieldString(1, lat);
    // Both fields are 11-character text, so degrees, minutes and seconds are written: 0.123456 *
    // 60 = 7.40736 minutes and 0.40736 * 60 = 24.44 seconds give 024E0724.44, and -54.5 gives 54
    // degrees 30 minutes south.
    EXPECT_EQ(lon, "024E0724.44");
    EXPECT_EQ(lat, "54S3000.00");
    table.Close();
    const struct {
        const char* x;
        double tolerance;
    } reads[] = {{"LON", 0.01 / 3600}, {"X8", 1.0 / 3600}, {"XN", 1e-8}};
    for (const auto& r : reads) {
        {
            // Each pass first rewrites record 0 through the chosen x field, in its own scope so
            // the writer closes before the reader opens.
            CLonLatTableSource writer;
            writer.SetCoordinateFields(r.x, "LAT");
            ASSERT_TRUE(writer.Open(path));
            ASSERT_TRUE(writer.ReplacePoint(where, 0));
        }
        CLonLatTableSource source;
        source.SetCoordinateFields(r.x, "LAT");
        ASSERT_TRUE(source.Open(path));
        CMapPoint point;
        ASSERT_TRUE(source.ReadPoint(0, point));
        EXPECT_NEAR(point.x, where.x, r.tolerance) << r.x;
        EXPECT_NEAR(point.y, where.y, 0.01 / 3600) << r.x;
    }
}

TEST(LonLatTableSource, ConvertersApplyToWhatIsReadAndStored)
{
    CTempDir dir;
    const std::string path = dir.File("conv.dbf");
    MakeTable(path, kNumeric, {{"a", "1", "2"}, {"b", "10", "20"}});
    const CShift toMap(1000), toTable(-1000);
    CLonLatTableSource source;
    ASSERT_TRUE(source.Open(path));
    source.SetReadConverter(&toMap);
    source.SetWriteConverter(&toTable);
    // Compared in map coordinates, the window keeps (1010, 1020) and drops (1001, 1002).
    const CMapRect window(1005, 1025, 1015, 1015);
    source.SetQueryRect(&window);
    EXPECT_EQ(AllPoints(source), std::vector<CMapPoint>{CMapPoint(1010, 1020)});
    // Map point (1003, 1004) is stored as (3, 4), and the appended (1005, 1006) as (5, 6), as the
    // LON text below shows.
    ASSERT_TRUE(source.ReplacePoint({1003, 1004}, 0));
    ASSERT_TRUE(source.AppendPoint({1005, 1006}, true));
    source.SetQueryRect(nullptr);
    EXPECT_EQ(AllPoints(source), (std::vector<CMapPoint>{{1003, 1004}, {1010, 1020}, {1005, 1006}}));
    CMapRect box;
    // A point record's box is the degenerate rectangle at its map point.
    ASSERT_TRUE(source.GetRecordBox(2, box));
    EXPECT_EQ(box, CMapRect(CMapPoint(1005, 1006)));
    // The current record is record 2, so LON shows the stored 5 in the N 13.8 layout.
    EXPECT_EQ(FieldText(source, "LON"), "5.00000000");
    CMapPoint vertex;
    // The search runs in map coordinates, so (1009, 1019) finds (1010, 1020), not a stored table
    // value.
    EXPECT_TRUE(source.FindNearestVertex({1009, 1019}, vertex));
    EXPECT_EQ(vertex, CMapPoint(1010, 1020));
}

TEST(LonLatTableSource, DosTextIsConvertedOncePerReadAndNeverWrittenBack)
{
    CTempDir dir;
    const std::string path = dir.File("dos.dbf");
    const std::string oem = "\xD0\xE0\x80\xA0";
    const std::string ansi = OemToAnsi(oem);
    // Converting the converted text again would change it, so a second conversion on a later read
    // would show.
    ASSERT_NE(OemToAnsi(ansi), ansi);
    MakeTable(path, kNumeric, {{oem, "1", "2"}, {"plain", "3", "4"}});
    CLonLatTableSource source;
    source.SetDosText(true);
    ASSERT_TRUE(source.Open(path));
    CMapPoint point;
    // Three reads of one record give the same text, so each read converts the raw field once and
    // not on top of an earlier result.
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_TRUE(source.ReadPoint(0, point));
        EXPECT_EQ(FieldText(source, "NAME"), ansi) << pass;
    }
    // The sequential reader meets the record already read, and the filter
    // sees the converted text.
    ASSERT_TRUE(source.SetFilter("NAME = '" + ansi + "'"));
    source.Rewind();
    ASSERT_TRUE(source.ReadNextPoint(point));
    EXPECT_EQ(point, CMapPoint(1, 2));
    EXPECT_EQ(FieldText(source, "NAME"), ansi);
    // Record 1 holds "plain", so the filter leaves only record 0.
    EXPECT_FALSE(source.ReadNextPoint(point));
    ASSERT_TRUE(source.ReadPoint(0, point));
    EXPECT_EQ(FieldText(source, "NAME"), ansi);

    // Moving the point writes the coordinates, not the converted name.
    ASSERT_TRUE(source.ReplacePoint({7, 8}, 0));
    source.Close();
    CDbfTable table;
    ASSERT_TRUE(table.Open(path));
    ASSERT_TRUE(table.GoToRecord(0));
    std::string name;
    table.GetFieldString(0, name);
    // The raw bytes are still the DOS text, while field 1 holds the moved x of 7.
    EXPECT_EQ(name, oem);
    EXPECT_EQ(DbfGetDouble(*table.GetHandle(), 1), 7.0);
}

TEST(LonLatTableSource, AppendReplaceAndDelete)
{
    CTempDir dir;
    // A .trk table opens the same way as a .dbf.
    const std::string path = dir.File("edit.trk");
    MakeTable(path, kNumeric, {{"a", "1", "1"}, {"b", "2", "2"}, {"c", "3", "3"}});
    CLonLatTableSource source;
    ASSERT_TRUE(source.Open(path));
    EXPECT_TRUE(source.CanWrite());
    EXPECT_EQ(source.GetShapeType(), CFeatureSource::kPoint);
    EXPECT_FALSE(source.AcceptType(CFeatureSource::kLine));
    CMapRect extent;
    EXPECT_FALSE(source.GetExtent(extent));
    // Deleting record 1 keeps its slot, so record numbers stay put and the appended point becomes
    // record 3.
    ASSERT_TRUE(source.DeleteRecord(1));
    ASSERT_TRUE(source.ReplacePoint({9, 9}, 2));
    // Not written at once: the caller fills the record first.
    ASSERT_TRUE(source.AppendPoint({4, 4}, false));
    CDbfTable& table = source.GetTable();
    table.SetField(0, "d");
    ASSERT_TRUE(table.WriteRecord());
    // The deleted record is skipped; records 0, 2 and 3 remain, with 2 moved to (9, 9).
    EXPECT_EQ(AllPoints(source), (std::vector<CMapPoint>{{1, 1}, {9, 9}, {4, 4}}));
    EXPECT_EQ(PointRecords(source), (std::vector<int>{0, 2, 3}));
    // AllPoints left the table on record 3, the appended one whose NAME was set to d.
    EXPECT_EQ(FieldText(source, "NAME"), "d");
    // Replacing a record past the end fails; the table holds 4.
    EXPECT_FALSE(source.ReplacePoint({1, 1}, 17));
}

// The point read, then deleted by another program: moving it is refused
// and the table keeps every byte.
TEST(LonLatTableSource, APointAnotherProgramDeletedIsNotMoved)
{
    CTempDir dir;
    const std::string path = dir.File("vietos.dbf");
    MakeTable(path, kNumeric, {{"a", "1", "1"}, {"b", "2", "2"}});
    CLonLatTableSource source;
    ASSERT_TRUE(source.Open(path));
    CMapPoint point;
    // The source reads record 1 before the other process deletes it.
    ASSERT_TRUE(source.ReadPoint(1, point));
    CChildProcesses other;
    // The deletion runs in a child process with its own source, so it reaches this source only
    // through the file.
    ASSERT_TRUE(other.Start([&] {
        CLonLatTableSource theirs;
        return theirs.Open(path) && theirs.DeleteRecord(1);
    }));
    ASSERT_TRUE(other.WaitAll());
    // Snapshot taken after the deletion, so the comparison shows the refused replace wrote
    // nothing.
    const std::string before = ReadWholeFile(path);
    CScriptedUserServices services;
    EXPECT_FALSE(source.ReplacePoint({9, 9}, 1));
    EXPECT_EQ(source.GetError(), CFeatureSource::kObjectDeleted);
    EXPECT_EQ(services.MessageIds(), std::vector<unsigned>{1140});
    EXPECT_EQ(ReadWholeFile(path), before);
}

TEST(LonLatTableSource, PackKeepsEveryLiveRecordAsItStands)
{
    CTempDir dir;
    // Both extensions pack the same way; for .trk no .dbf is left behind.
    for (const char* ext : {"dbf", "trk"}) {
        const std::string path = dir.File(std::string("pack.") + ext);
        MakeTable(path, FieldList({{"NAME", 'C', 10, 0}, {"E", 'C', 11, 0}, {"N", 'C', 11, 0}, {"NOTE", 'M', 10, 0}}),
                  {{"a", "024E0000.00", "54N0000.00"}, {"b", "025E0000.00", "55N0000.00"},
                   {"c", "026E0000.00", "56N0000.00"}});
        CLonLatTableSource source;
        source.SetCoordinateFields("E", "N");
        source.SetDosText(true);
        ASSERT_TRUE(source.Open(path));
        // Memo text on record 2 shows that memos follow their record when the pack renumbers it
        // from 2 to 1.
        ASSERT_TRUE(source.GetTable().WriteFieldAt(2, 3, "memo of c"));
        ASSERT_TRUE(source.DeleteRecord(0));
        // Restrictions of the readers and their conversions play no part.
        const CShift shift(100);
        source.SetReadConverter(&shift);
        source.SetCoordConverter(&shift);
        ASSERT_TRUE(source.SetFilter("NAME = 'b'"));
        // A window far from the points and a filter matching only b would each exclude c, yet the
        // pack keeps it.
        const CMapRect window(0, 1, 1, 0);
        source.SetQueryRect(&window);
        // A stale sibling .spx file is removed by the pack.
        WriteWholeFile(ChangeExtensionCopy(path, "spx"), "stale");
        ASSERT_TRUE(source.Pack()) << ext;
        EXPECT_FALSE(source.IsOpen());
        EXPECT_FALSE(PathExists(dir.File(std::string("~pack.") + ext)));
        EXPECT_FALSE(PathExists(ChangeExtensionCopy(path, "spx")));
        if (std::string(ext) == "trk") {
            EXPECT_FALSE(PathExists(dir.File("pack.dbf")));
        }

        CDbfTable table;
        ASSERT_TRUE(table.Open(path));
        ASSERT_EQ(table.GetRecordCount(), 2) << ext;
        std::string text;
        ASSERT_TRUE(table.GoToRecord(0));
        table.GetFieldString(1, text);
        // b's text is unshifted although a converter was set: the pack copies records as stored.
        EXPECT_EQ(text, "025E0000.00");
        ASSERT_TRUE(table.GoToRecord(1));
        table.GetFieldString(0, text);
        EXPECT_EQ(text, "c");
        ASSERT_TRUE(table.GetMemo(3, text));
        EXPECT_EQ(text, "memo of c");
        table.Close();
        // Removing the table and its memo file lets the next extension start in a clean folder.
        RemoveFile(path);
        RemoveFile(FindSiblingByExtension(path, "FPT"));
    }
}

TEST(LonLatTableSource, APackWhoseRenameFailsLeavesTheTableAsItWas)
{
    CTempDir dir;
    const std::string path = dir.File("pack.trk");
    const std::vector<std::string> names = {"pack.trk", "pack.FPT", "pack.spx"};
    const auto tableFiles = [&]() {
        std::vector<std::string> files;
        for (const std::string& name : names)
            files.push_back(ReadWholeFile(dir.File(name)));
        return files;
    };
    // Every rename of the pack fails in turn: what was replaced comes back,
    // and no memo text goes to another record.
    for (int failing = 0;; ++failing) {
        SCOPED_TRACE(failing);
        MakeTable(path, FieldList({{"NAME", 'C', 10, 0}, {"LON", 'N', 13, 8}, {"LAT", 'N', 13, 8}, {"NOTE", 'M', 10, 0}}),
                  {{"a", "24", "54", "memo of a"}, {"b", "25", "55", "memo of b"}, {"c", "26", "56", "memo of c"}});
        WriteWholeFile(dir.File("pack.spx"), "index");
        const std::vector<std::string> before = tableFiles();
        int renames = 0;
        // Counts every rename and refuses the one numbered failing, from 0; once failing passes
        // the number of renames a pack makes, the pack succeeds.
        SetRenameCheckForTesting([&](std::string_view, std::string_view) { return renames++ != failing; });
        CScriptedUserServices ui;
        CLonLatTableSource source;
        ASSERT_TRUE(source.Open(path));
        ASSERT_TRUE(source.DeleteRecord(0));
        // Snapshot after the delete mark reaches disk; a failed pack must restore exactly this,
        // which differs from before.
        const std::vector<std::string> deleted = tableFiles();
        const bool packed = source.Pack();
        SetRenameCheckForTesting(nullptr);
        CDbfTable table;
        std::string text;
        if (packed) {
            // Success comes only once failing exceeds 4, so a pack makes at least five renames,
            // each refused in an earlier pass.
            EXPECT_GT(failing, 4);
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"pack.FPT", "pack.trk"}));
            ASSERT_TRUE(table.Open(path));
            ASSERT_EQ(table.GetRecordCount(), 2);
            ASSERT_TRUE(table.GoToRecord(1) && table.GetMemo(3, text));
            EXPECT_EQ(text, "memo of c");
            break;
        }
        EXPECT_EQ(ui.MessageIds(), std::vector<unsigned>{1027});
        EXPECT_EQ(tableFiles(), deleted);
        EXPECT_NE(deleted, before);
        // The stale .spx survives a failed pack but not a successful one.
        EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"pack.FPT", "pack.spx", "pack.trk"}));
        ASSERT_TRUE(table.Open(path));
        ASSERT_EQ(table.GetRecordCount(), 3);
        // c is still record 2 with its own memo: no memo text moved to another record.
        ASSERT_TRUE(table.GoToRecord(2) && table.GetMemo(3, text));
        EXPECT_EQ(text, "memo of c");
        table.Close();
        source.Close();
        for (const std::string& name : names)
            RemoveFile(dir.File(name));
    }
}

TEST(LonLatTableSource, APackWhoseWriteFailsLeavesTheTableAsItWas)
{
    CTempDir dir;
    const std::string path = dir.File("pack.trk");
    const std::vector<std::string> names = {"pack.FPT", "pack.trk"};
    const auto tableFiles = [&]() {
        std::vector<std::string> files;
        for (const std::string& name : names)
            files.push_back(ReadWholeFile(dir.File(name)));
        return files;
    };
    MakeTable(path, FieldList({{"NAME", 'C', 10, 0}, {"LON", 'N', 13, 8}, {"LAT", 'N', 13, 8}, {"NOTE", 'M', 10, 0}}),
              {{"a", "24", "54", "memo of a"}, {"b", "25", "55", "memo of b"}, {"c", "26", "56", "memo of c"}});
    {
        // Deleting and closing first makes the captured state already hold the deleted record.
        CLonLatTableSource source;
        ASSERT_TRUE(source.Open(path));
        ASSERT_TRUE(source.DeleteRecord(0));
    }
    const std::vector<std::string> before = tableFiles();
    // Every write to a work file fails in turn, the last ones included.
    const auto workFile = [](const std::string& name) { return name[0] == '~'; };
    for (int failing = 0;; ++failing) {
        SCOPED_TRACE(failing);
        CScriptedUserServices ui;
        CLonLatTableSource source;
        ASSERT_TRUE(source.Open(path));
        bool packed = false, failed = false;
        {
            // Fails the write numbered failing among writes to names starting with ~; Failed tells
            // whether that write was reached, so the loop ends on the first pass whose writes all
            // succeed.
            const CFailingWrite write(workFile, failing);
            packed = source.Pack();
            failed = write.Failed();
        }
        CDbfTable table;
        std::string text;
        if (!failed) {
            // That pass comes only after failing 0 and 1, so a pack writes to its work files at
            // least twice.
            EXPECT_GT(failing, 1);
            EXPECT_TRUE(packed);
            EXPECT_TRUE(ui.messages.empty());
            ASSERT_TRUE(table.Open(path));
            ASSERT_EQ(table.GetRecordCount(), 2);
            ASSERT_TRUE(table.GoToRecord(1) && table.GetMemo(3, text));
            EXPECT_EQ(text, "memo of c");
            break;
        }
        EXPECT_FALSE(packed);
        EXPECT_EQ(source.GetError(), CFeatureSource::kWriteError);
        EXPECT_FALSE(ui.messages.empty());
        // No work file is left and both table files keep their bytes.
        EXPECT_EQ(FilesIn(dir.Path()), names);
        EXPECT_EQ(tableFiles(), before);
    }
}

TEST(LonLatTableSource, CreationTakesTheLayoutTheFormatChoiceGives)
{
    CTempDir dir;
    CScriptedCoordTableDialogs dialogs;
    CLonLatTableSource source;
    // The format is still kCancelled, so without a field list Create asks, is cancelled and makes
    // no file.
    EXPECT_FALSE(source.Create(dir.File("none.dbf"), CFeatureSource::kPoint, nullptr));
    EXPECT_FALSE(PathExists(dir.File("none.dbf")));
    struct Case {
        int format;
        char type;
        int length, decimals;
    };
    // The format choice sets both coordinate fields: N 13.8 for decimal degrees, C 11 for degree
    // text.
    for (const Case& c : {Case{ICoordTableDialogs::kDecimalDegrees, 'N', 13, 8},
                          Case{ICoordTableDialogs::kDegreeText, 'C', 11, 0}}) {
        dialogs.format = c.format;
        const std::string path = dir.File("new" + std::to_string(c.format) + ".dbf");
        // An existing file at the path is replaced, and no tilde work file is left.
        WriteWholeFile(path, "an old file in the way");
        ASSERT_TRUE(source.Create(path, CFeatureSource::kPoint, nullptr));
        EXPECT_FALSE(PathExists(MakeTildePath(path)));
        const std::vector<CDbfFieldInfo> fields = source.GetFieldInfos();
        ASSERT_EQ(fields.size(), 4u);
        EXPECT_STREQ(fields[0].name, "ID");
        EXPECT_EQ(fields[0].length, 20);
        for (int i : {1, 2}) {
            EXPECT_EQ(fields[i].type, c.type);
            EXPECT_EQ(fields[i].length, c.length);
            EXPECT_EQ(fields[i].decimals, c.decimals);
        }
        EXPECT_EQ(source.GetXField(), 1);
        EXPECT_EQ(source.GetYField(), 2);
        ASSERT_TRUE(source.AppendPoint({23.5, 55.25}, true));
        EXPECT_EQ(AllPoints(source), std::vector<CMapPoint>{CMapPoint(23.5, 55.25)});
    }
    // One question per Create without a field list: the cancelled one and the two cases.
    EXPECT_EQ(dialogs.formatQuestions, 3);

    // A given field list must hold the fields this source looks for.
    CScriptedUserServices ui;
    source.SetCoordinateFields("X", "Y");
    // kNumeric holds LON and LAT, not the requested X and Y.
    EXPECT_FALSE(source.Create(dir.File("given.dbf"), CFeatureSource::kPoint, kNumeric.data()));
    EXPECT_EQ(source.GetError(), CFeatureSource::kBadStructure);
    EXPECT_EQ(ui.MessageIds(), std::vector<unsigned>{1032});
    // A line shape is refused with kWrongType.
    EXPECT_FALSE(source.Create(dir.File("line.dbf"), CFeatureSource::kLine, kNumeric.data()));
    EXPECT_EQ(source.GetError(), CFeatureSource::kWrongType);
}

TEST(LonLatTableSource, SeveralProgramsAppendingPointsKeepEveryPointOnce)
{
    CTempDir dir;
    const std::string path = dir.File("shared.trk");
    MakeTable(path, kNumeric, {{"base", "0", "0"}});
    CPatientLocks patient;

    // Three writers of 300 points each, plus one process moving record 0 150 times, all on one
    // file.
    constexpr int kWriters = 3;
    constexpr int kEach = 300;
    CScriptedUserServices services;
    CChildProcesses children;
    for (int writer = 1; writer <= kWriters; ++writer) {
        ASSERT_TRUE(children.Start([&, writer] {
            CLonLatTableSource source;
            if (!source.Open(path))
                return false;
            for (int k = 0; k < kEach; ++k) {
                // The attributes are filled after the append, into the record it made.
                if (!source.AppendPoint(CMapPoint(writer, k), false))
                    return false;
                CDbfTable& table = source.GetTable();
                if (!table.SetField(0, NameOf(writer, k)) || !table.WriteRecord())
                    return false;
                // The source names the record the point went to.
                CMapPoint back;
                // Reading back through GetCurrentRecord checks that the append left the source on
                // the record it made, while others append too.
                if (!source.ReadPoint(source.GetCurrentRecord(), back) || back != CMapPoint(writer, k))
                    return false;
            }
            return services.messages.empty();
        }));
    }
    // The last replace writes (-1, 149), which the final check expects at record 0 with its name
    // kept.
    ASSERT_TRUE(children.Start([&] {
        CLonLatTableSource source;
        if (!source.Open(path))
            return false;
        for (int i = 0; i < 150; ++i)
            if (!source.ReplacePoint(CMapPoint(-1, i), 0))
                return false;
        return services.messages.empty();
    }));

    int opens = 0;
    // At least once after the children are let go, however fast they are.
    children.AnyRunning();
    do {
        CLonLatTableSource reader;
        ASSERT_TRUE(reader.Open(path));
        ++opens;
        CMapPoint p;
        // A point just appended may not have its name yet, but never another's.
        for (reader.Rewind(); reader.ReadNextPoint(p);) {
            const std::string name = FieldText(reader, "NAME");
            // Record 0 is skipped because the replacer moves its coordinates, which encode no
            // name.
            if (reader.GetCurrentRecord() > 0 && !name.empty()) {
                ASSERT_EQ(name, NameOf(static_cast<int>(p.x), static_cast<int>(p.y)));
            }
        }
    } while (children.AnyRunning());
    EXPECT_TRUE(children.WaitAll());
    EXPECT_GT(opens, 0);
    EXPECT_TRUE(services.messages.empty());

    // 901 records: the base record plus 3 * 300 appended.
    ExpectEveryPointOnce(path, kWriters, kEach);
    CLonLatTableSource source;
    ASSERT_TRUE(source.Open(path));
    CMapPoint p;
    ASSERT_TRUE(source.ReadPoint(0, p));
    EXPECT_EQ(p, CMapPoint(-1, 149));
    EXPECT_EQ(FieldText(source, "NAME"), "base");
}

TEST(LonLatTableSource, APackBesideProgramsThatAppendLosesNoPoint)
{
    CTempDir dir;
    const std::string path = dir.File("shared.trk");
    MakeTable(path, kNumeric, {{"base", "0", "0"}});
    CPatientLocks patient;
    // Writers 1 and 2 keep the table open while they append; 3 and 4 open
    // it for every point. Another program packs it again and again meanwhile.
    constexpr int kWriters = 4;
    constexpr int kEach = 150;
    CScriptedUserServices services;
    CChildProcesses children;
    for (int writer = 1; writer <= kWriters; ++writer) {
        ASSERT_TRUE(children.Start([&, writer] {
            CLonLatTableSource kept;
            // Writers 1 and 2 reuse one open source, so their appends must survive packs made
            // through other sources.
            const bool keeping = writer <= 2;
            if (keeping && !kept.Open(path))
                return false;
            for (int k = 0; k < kEach; ++k) {
                CLonLatTableSource once;
                if (!keeping && !once.Open(path))
                    return false;
                CLonLatTableSource& source = keeping ? kept : once;
                if (!source.AppendPoint(CMapPoint(writer, k), false) ||
                    !source.GetTable().SetField(0, NameOf(writer, k)) || !source.GetTable().WriteRecord())
                    return false;
            }
            return services.messages.empty();
        }));
    }
    ASSERT_TRUE(children.Start([&] {
        // No record is ever deleted, so after five packs the table must still hold 1 + 4 * 150 =
        // 601 records.
        for (int i = 0; i < 5; ++i) {
            CLonLatTableSource source;
            if (!source.Open(path) || !source.Pack())
                return false;
        }
        return services.messages.empty();
    }));
    EXPECT_TRUE(children.WaitAll());

    ExpectEveryPointOnce(path, kWriters, kEach);
    EXPECT_TRUE(services.messages.empty());
}

TEST(LonLatTableSource, APackWritesNoTableThroughALinkPlantedAtItsWorkName)
{
    CTempDir dir;
    const std::string path = dir.File("pack.dbf");
    MakeTable(path, FieldList({{"NAME", 'C', 10, 0}, {"E", 'C', 11, 0}, {"N", 'C', 11, 0}, {"NOTE", 'M', 10, 0}}),
              {{"a", "024E0000.00", "54N0000.00"}, {"b", "025E0000.00", "55N0000.00"}});
    // Links are planted at both work names the pack uses for the table and its memo.
    const CPlantedLinks links(dir.Path(), {"~pack.dbf", "~pack.FPT"});
    CScriptedUserServices ui;
    {
        CLonLatTableSource source;
        source.SetCoordinateFields("E", "N");
        source.SetDosText(true);
        ASSERT_TRUE(source.Open(path));
        ASSERT_TRUE(source.DeleteRecord(0));
        // The pack succeeds and writes nothing through either link.
        ASSERT_TRUE(source.Pack());
    }
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(links.Untouched());
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"pack.FPT", "pack.dbf"}));
    CDbfTable table;
    ASSERT_TRUE(table.Open(path));
    // Only b remains after the delete and the pack.
    EXPECT_EQ(table.GetRecordCount(), 1);
}
