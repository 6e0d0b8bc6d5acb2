/*
 * Exercises CDbfTable against real and in-memory DBF tables. It covers field lookup by name and
 * caption, how field values are shown as text, dates, memo lines and coordinates, and copying
 * records between tables of different field types. It also covers filtered scans, edits and
 * deletions, and refusing to write back a record another process deleted. The SaveAs tests check
 * filtering, overwriting, failing, cancelling and saving in runs, and further tests cover damaged
 * tables, concurrent appenders and code-page checks. The helpers in the anonymous namespace build
 * tables from FieldSpec lists, read raw field bytes through the handle, and fill and scan numbered
 * tables. Most tests pair a CTempDir for their files with a CScriptedUserServices that collects
 * the message ids the table raises, so a test can check both the files left behind and what the
 * user was told.
 */
#include "core/DateSerial.h"
#include "core/DbfFieldInfoArray.h"
#include "core/DbfTable.h"
#include "core/Expr.h"
#include "platform/Path.h"
#include "platform/Stream.h"
#include "platform/Strings.h"
#include "tests/core/FieldLists.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <dirent.h>
#include <set>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

// The FieldList built from the specs is a temporary that lives until Create returns, so its data
// pointer stays valid for the call. Several tests pass an empty path when they only need a record
// buffer to set and read fields, and expect Create to succeed all the same.
bool CreateTable(CDbfTable& table, const std::string& path, std::initializer_list<FieldSpec> specs)
{
    return table.Create(path, FieldList(specs).data());
}

// The raw bytes of a field in the record buffer.
std::string Raw(const CDbfTable& table, int index)
{
    // Reads through the engine handle rather than the table's text methods, so the expected
    // strings in the tests keep their blank padding, e.g. a 10-wide C field holding "Kaunas" reads
    // "Kaunas    ".
    return DbfGetString(*table.GetHandle(), index);
}

// Names of the files in a folder.
std::vector<std::string> FolderFiles(const std::string& folder)
{
    std::vector<std::string> names;
    // Names starting with a dot are skipped, which drops "." and "..". A folder that cannot be
    // opened yields an empty list.
    if (DIR* dir = ::opendir(ResolvePath(folder).c_str())) {
        while (dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.')
                names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    // readdir gives no fixed order, so the names are sorted bytewise before comparing. Uppercase
    // sorts first, which is why "all.FPT" comes before "all.dbf" in the expected lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Records ID 0..count-1, NAME "R<id>", POP id * 100; every third deleted.
void FillNumbered(CDbfTable& table, int count)
{
    for (int i = 0; i < count; ++i) {
        // AppendBlank makes the new blank record current, so the field setters that follow fill
        // that record and WriteRecord stores it at the end of the table.
        table.AppendBlank();
        table.SetFieldLong(table.FindField("ID"), i);
        table.SetField(table.FindField("NAME"), "R" + std::to_string(i));
        table.SetFieldLong(table.FindField("POP"), i * 100L);
        ASSERT_TRUE(table.WriteRecord());
        // With count 9 this deletes ids 2, 5 and 8 and leaves six live records. The scan, filter
        // and save tests below count on that pattern.
        if (i % 3 == 2) {
            ASSERT_TRUE(table.DeleteRecord(false));
        }
    }
}

std::vector<int> ScanIds(CDbfTable& table)
{
    std::vector<int> ids;
    // Rewinds before scanning. After a scan runs off the end the current record is -1, and
    // NextRecord then keeps returning false until SetPosition is called again.
    table.SetPosition(0);
    while (table.NextRecord())
        ids.push_back(DbfGetInt(*table.GetHandle(), table.FindField("ID")));
    return ids;
}

// Widths used by the helpers above: ID takes six digits, NAME ten characters and POP eight digits,
// all with no decimals.
const std::initializer_list<FieldSpec> kNumbered = {{"ID", 'N', 6, 0}, {"NAME", 'C', 10, 0}, {"POP", 'N', 8, 0}};

TEST(DbfTable, FindsFieldsByNameIgnoringCaseAndByCaptionExactly)
{
    CDbfTable table;
    ASSERT_TRUE(CreateTable(table, "", {{"GYVENTOJAI", 'N', 10, 0}, {"PAV", 'C', 5, 0}, {"kodas", 'N', 4, 0}}));
    // Caption keys do not share the stored names' case ("Pav" for field "PAV"). A caption is
    // matched exactly, though, so "trumpas" finds nothing while "KODAS" still finds the field by
    // its name.
    const CDbfTable::CAliasMap aliases = {{"Pav", "Trumpas"}, {"Kodas", "Kodas savivaldybės"}};
    table.SetFieldAliases(&aliases);
    const struct {
        const char* name;
        int index;
    } cases[] = {
        {"gyventojai", 0}, {"PAV", 1}, {"Trumpas", 1}, {"trumpas", -1},
        {"KODAS", 2},       {"Kodas savivaldybės", 2}, {"Nėra", -1}, {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.FindField(c.name), c.index) << c.name;
    // Passing nullptr drops every caption, after which a caption text no longer finds its field.
    table.SetFieldAliases(nullptr);
    EXPECT_EQ(table.FindField("Trumpas"), -1);
}

TEST(DbfTable, NamesTitlesCaptionsAndHiddenFields)
{
    CDbfTable table;
    ASSERT_TRUE(CreateTable(table, "", {{"NAME", 'C', 10, 0}, {"pop", 'N', 8, 0}, {"X_COORD", 'N', 8, 2}}));
    // The name shown for an all-uppercase field is capitalised ("NAME" gives "Name"), while "pop"
    // is shown as stored. The title always gets a capital first letter ("pop" gives "Pop",
    // "X_COORD" gives "X_coord"). Out-of-range indexes give an empty name.
    EXPECT_EQ(table.GetFieldName(0), "Name");
    EXPECT_EQ(table.GetFieldName(1), "pop");
    EXPECT_EQ(table.GetFieldTitle(1), "Pop");
    EXPECT_EQ(table.GetFieldTitle(2), "X_coord");
    EXPECT_EQ(table.GetFieldName(-1), "");
    EXPECT_EQ(table.GetFieldName(3), "");

    const CDbfTable::CAliasMap aliases = {{"Name", "Pavadinimas"}};
    // The hidden list matches field names regardless of case, since "x_Coord" hides X_COORD.
    const std::vector<std::string> hidden = {"x_Coord"};
    EXPECT_EQ(table.GetFieldCaption(0), "Name");
    EXPECT_TRUE(table.IsFieldShown(2));
    table.SetFieldAliases(&aliases);
    table.SetHiddenFields(&hidden);
    EXPECT_EQ(table.GetFieldCaption(0), "Pavadinimas");
    // A field with no alias falls back to its name, not its title, so "pop" stays lowercase here.
    EXPECT_EQ(table.GetFieldCaption(1), "pop");
    EXPECT_TRUE(table.IsFieldShown(0));
    EXPECT_FALSE(table.IsFieldShown(2));

    table.SetField(0, "Vilnius");
    table.SetField(1, "42");
    table.SetField(2, "1.5");
    std::vector<std::string> lines;
    table.GetRecordLines(lines);
    // One "caption<TAB>value" line per shown field. X_COORD is hidden and left out, and the values
    // come back trimmed and formatted.
    EXPECT_EQ(lines, (std::vector<std::string>{"Pavadinimas\tVilnius", "pop\t42"}));
}

TEST(DbfTable, FieldTextsAreTrimmedAndCut)
{
    CDbfTable table;
    ASSERT_TRUE(CreateTable(table, "",
                            {{"NAME", 'C', 12, 0}, {"POP", 'N', 8, 2}, {"DAY", 'D', 8, 0}, {"EXP", 'F', 12, 3}}));
    table.SetField(0, "  Vilnius");
    table.SetField(1, "12.5");
    table.SetField(2, "20060315");
    table.SetField(3, "3.14159");
    const struct {
        int index;
        size_t size;
        const char* text;
        const char* string;
    } cases[] = {
        {0, 100, "Vilnius", "Vilnius"}, {0, 5, "Viln", "Vilnius"},  {0, 1, "", "Vilnius"}, {1, 100, "12.50", "12.50"},
        {2, 100, "06-03-15", "06-03-15"}, {3, 100, "3.142", "3.142"}, {-1, 100, "", ""},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(table.GetFieldText(c.index, text, c.size), static_cast<int>(strlen(c.text))) << c.index;
        EXPECT_EQ(text, c.text) << c.index;
        EXPECT_EQ(table.GetFieldString(c.index, text), c.index >= 0);
        EXPECT_EQ(text, c.string) << c.index;
    }
}

TEST(DbfTable, DatesFromDateAndCharacterFields)
{
    CDbfTable table;
    ASSERT_TRUE(CreateTable(table, "", {{"DAY", 'D', 8, 0}, {"WHEN", 'C', 20, 0}, {"POP", 'N', 8, 0}}));
    const double lastDay = DateToSerial(2006, 12, 31);
    const struct {
        int index;
        const char* text;
        bool valid;
        double date;
    } cases[] = {
        {0, "20061231", true, lastDay},
        {0, "", false, 0},
        {0, "20060230", false, 0},
        {0, "2006123", false, 0},
        {1, "2006-12-31 12:30:00", true, lastDay + 0.5 + 30.0 / 1440},
        {1, "2006-12-31", true, lastDay},
        {1, "2006-12-31 6", true, lastDay + 0.25},
        {1, "2006-12-32", false, 0},
        {1, "2006-12-31 25:00:00", false, 0},
        {1, "31.12.2006", false, 0},
        {1, "", false, 0},
        {2, "20061231", false, 0},
    };
    for (const auto& c : cases) {
        table.SetField(c.index, c.text);
        double date = -1;
        EXPECT_EQ(table.GetDate(c.index, date), c.valid) << c.text;
        EXPECT_NEAR(date, c.date, 1e-9) << c.text;
    }
}

TEST(DbfTable, MemoTextsAsLinesAndRecordLinesWithTheirContinuation)
{
    CTempDir dir;
    // Memo fields need a memo file beside the table, so this test uses a real path in a temporary
    // folder.
    CDbfTable table;
    ASSERT_TRUE(CreateTable(table, dir.File("memo.dbf"), {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}}));
    const struct {
        const char* text;
        std::vector<std::string> lines;
        bool found;
    } cases[] = {
        {"a\r\n\r\nb", {"a", "", "b"}, true},
        {"a\n\rb\r", {"a", "b"}, true},
        {"one line", {"one line"}, true},
        {"\r\n", {""}, true},
        {"", {""}, false},
    };
    std::vector<std::string> lines;
    for (const auto& c : cases) {
        ASSERT_TRUE(table.SetField(1, c.text));
        EXPECT_EQ(table.GetMemoLines(1, lines), c.found) << c.text;
        EXPECT_EQ(lines, c.lines) << c.text;
    }

    table.SetField(0, "Vilnius");
    table.SetField(1, "first\r\nsecond\r\nthird");
    table.GetRecordLines(lines);
    // Each further memo line of a record goes on its own line with an empty caption before the
    // tab.
    EXPECT_EQ(lines, (std::vector<std::string>{"Name\tVilnius", "Note\tfirst", "\tsecond", "\tthird"}));
    std::string text;
    EXPECT_TRUE(table.GetMemo(1, text));
    EXPECT_EQ(text, "first\r\nsecond\r\nthird");
    // GetMemo only answers for memo fields. On a C field it returns false.
    EXPECT_FALSE(table.GetMemo(0, text));
}

TEST(DbfTable, CoordinatesAsTextsByFieldWidthOrAsNumbers)
{
    CDbfTable table;
    ASSERT_TRUE(CreateTable(table, "",
                            {{"LON8", 'C', 8, 0},
                             {"LON10", 'C', 10, 0},
                             {"LON12", 'C', 12, 0},
                             {"LAT7", 'C', 7, 0},
                             {"LAT9", 'C', 9, 0},
                             {"LAT10", 'C', 10, 0},
                             {"NUM", 'N', 12, 6},
                             {"DAY", 'D', 8, 0},
                             {"LON6", 'C', 6, 0}}));
    const struct {
        int index;
        bool longitude;
        double value;
        const char* stored;
        bool whole;
    } cases[] = {
        {0, true, 24.5, "024E3000", true},
        {0, true, -23.75, "023W4500", true},
        {1, true, 24.5, "024E3000.0", true},
        {2, true, 24.50000123, "024E3000.00 ", true},
        {3, false, 54.5, "54N3000", true},
        {4, false, 54.5, "54N3000.0", true},
        {5, false, -54.5, "54S3000.00", true},
        {6, true, 24.5, "   24.500000", true},
        {6, false, 54.25, "   54.250000", true},
        {7, true, 24.5, "        ", false},
        {8, true, 24.5, "024E30", false},
        {0, true, 400, "        ", false},
        {3, false, 91, "       ", false},
        {0, true, std::nan(""), "        ", false},
    };
    for (const auto& c : cases) {
        table.SetField(c.index, "");
        EXPECT_EQ(c.longitude ? table.SetLongitude(c.index, c.value) : table.SetLatitude(c.index, c.value), c.whole)
            << c.stored;
        EXPECT_EQ(Raw(table, c.index), c.stored);
        if (c.whole) {
            // Reading back the degrees must land within half a second of arc of the value set.
            EXPECT_NEAR(DbfGetDegrees(*table.GetHandle(), c.index), c.value, 0.5 / 3600) << c.stored;
        }
    }
}

TEST(DbfTable, CopiesRecordsBetweenTablesConvertingTypes)
{
    CTempDir dir;
    CDbfTable source, target;
    ASSERT_TRUE(CreateTable(source, dir.File("source.dbf"),
                            {{"CN", 'C', 8, 0},
                             {"NC", 'N', 8, 2},
                             {"CL", 'C', 3, 0},
                             {"CX", 'C', 3, 0},
                             {"MC", 'M', 10, 0},
                             {"CM", 'C', 10, 0},
                             {"NN", 'N', 8, 1},
                             {"DC", 'D', 8, 0},
                             {"LONGC", 'C', 10, 0},
                             {"ONLYSRC", 'C', 4, 0}}));
    ASSERT_TRUE(CreateTable(target, dir.File("target.dbf"),
                            {{"cn", 'N', 8, 3},
                             {"NC", 'C', 10, 0},
                             {"CL", 'L', 1, 0},
                             {"CX", 'L', 1, 0},
                             {"MC", 'C', 12, 0},
                             {"CM", 'M', 10, 0},
                             {"NN", 'N', 10, 3},
                             {"DC", 'C', 10, 0},
                             {"LONGC", 'C', 4, 0},
                             {"ONLYDST", 'C', 4, 0}}));
    // Each source value lines up with the source field of the same index. Record fields are
    // matched by name regardless of case ("CN" feeds "cn").
    const char* values[] = {"  12.5", "3.25", "yes", "x", "memo text", "to memo", "7.5", "20060315", "Vilniaus m.",
                            "abc"};
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(source.SetField(i, values[i])) << i;
    // Target values set beforehand show what the copy leaves alone: CX, whose source has no
    // logical value, and ONLYDST, which the source lacks.
    target.SetField(3, "T");
    target.SetField(9, "keep");
    target.CopyRecordFrom(source);

    const struct {
        const char* field;
        const char* raw;
    } expected[] = {
        {"CN", "  12.500"},     // text scanned as a number
        {"NC", "    3.25  "},   // the number's text, blank-padded
        {"CL", "T"},            // y is true
        {"CX", "T"},            // no logical value: unchanged
        {"MC", "memo text   "}, // the memo's text
        {"NN", "     7.500"},   // the number re-stored with the target's decimals
        {"DC", "20060315  "},   // the date's digits
        {"LONGC", "Viln"},      // cut to the target's length
        {"ONLYDST", "keep"},    // no field of that name in the source
    };
    for (const auto& e : expected)
        EXPECT_EQ(Raw(target, target.FindField(e.field)), e.raw) << e.field;
    std::string memo;
    EXPECT_TRUE(target.GetMemo(target.FindField("CM"), memo));
    EXPECT_EQ(memo, "to memo   "); // the field's text as stored

    // One field by index.
    EXPECT_TRUE(target.CopyFieldFrom(source, target.FindField("LONGC"), source.FindField("ONLYSRC")));
    EXPECT_EQ(Raw(target, target.FindField("LONGC")), "abc ");
    EXPECT_FALSE(target.CopyFieldFrom(source, -1, 0));
}

TEST(DbfTable, ScansSkipDeletedAndFilteredRecordsAndEditsHitTheFoundRecord)
{
    CTempDir dir;
    const std::string path = dir.File("scan.dbf");
    {
        CDbfTable table;
        ASSERT_TRUE(CreateTable(table, path, kNumbered));
        // The inner block's table goes out of scope before the file is opened again.
        FillNumbered(table, 10);
    }
    CDbfTable table;
    ASSERT_TRUE(table.Open(path));
    // With ids 2, 5 and 8 deleted, seven of the ten records are found.
    EXPECT_EQ(ScanIds(table), (std::vector<int>{0, 1, 3, 4, 6, 7, 9}));
    EXPECT_EQ(table.GetCurrentRecord(), -1);
    EXPECT_FALSE(table.NextRecord());

    ASSERT_TRUE(table.SetFilter("POP >= 300 .AND. RIGHT(NAME, 1) <> '7'"));
    // POP >= 300 drops ids 0 to 2 and the RIGHT test drops 7. Deleted records stay skipped.
    EXPECT_EQ(ScanIds(table), (std::vector<int>{3, 4, 6, 9}));
    // RECNO counts the record's position from 1.
    ASSERT_TRUE(table.SetFilter("RECNO() < 3"));
    EXPECT_EQ(ScanIds(table), (std::vector<int>{0, 1}));
    ASSERT_TRUE(table.SetFilter("RECNO() = 5"));
    EXPECT_EQ(ScanIds(table), (std::vector<int>{4}));

    // Every record a scan finds is edited and written back while the scan goes on.
    ASSERT_TRUE(table.SetFilter(""));
    const int name = table.FindField("NAME");
    table.SetPosition(0);
    int found = 0;
    // The cap of 20 ends the loop if writing inside the scan made it revisit records. Seven finds
    // means each live record was edited exactly once.
    while (table.NextRecord() && found < 20) {
        ++found;
        ASSERT_TRUE(table.GoToRecord(table.GetCurrentRecord())); // the buffer holds it already
        std::string value;
        table.GetFieldString(name, value);
        ASSERT_TRUE(table.SetField(name, value + "x"));
        ASSERT_TRUE(table.WriteRecord());
    }
    EXPECT_EQ(found, 7);
    EXPECT_EQ(table.GetRecordCount(), 10);
    table.Close();

    ASSERT_TRUE(table.Open(path));
    for (int n = 0; n < 10; ++n) {
        ASSERT_TRUE(table.GoToRecord(n));
        std::string value;
        table.GetFieldString(name, value);
        // Only the live records got the "x", and the deleted ones keep their mark after their
        // neighbours were rewritten.
        EXPECT_EQ(value, "R" + std::to_string(n) + (n % 3 == 2 ? "" : "x")) << n;
        EXPECT_EQ(table.IsDeleted(), n % 3 == 2);
    }
    // The file still ends with the same closing byte after all the rewrites.
    EXPECT_EQ(ReadWholeFile(path).back(), '\x1A');
}

TEST(DbfTable, DeletesWritesFieldsAndAppendsAtTheCurrentRecord)
{
    CTempDir dir;
    const std::string path = dir.File("edit.dbf");
    CDbfTable table;
    ASSERT_TRUE(CreateTable(table, path, {{"ID", 'N', 6, 0}, {"NAME", 'C', 10, 0}, {"POP", 'N', 8, 0},
                                          {"NOTE", 'M', 10, 0}}));
    // Six records, of which 2 and 5 are deleted.
    FillNumbered(table, 6);
    const int name = table.FindField("NAME");
    const int pop = table.FindField("POP");
    const int note = table.FindField("NOTE");

    // Deleting the record a scan found marks it and no other.
    table.SetPosition(0);
    ASSERT_TRUE(table.NextRecord());
    ASSERT_TRUE(table.NextRecord());
    EXPECT_EQ(table.GetCurrentRecord(), 1);
    // After two NextRecord calls record 1 is current. The next NextRecord then skips deleted
    // record 2 and lands on 3, and the scan that follows shows only 0, 3 and 4.
    ASSERT_TRUE(table.DeleteRecord(true));
    ASSERT_TRUE(table.NextRecord());
    EXPECT_EQ(table.GetCurrentRecord(), 3);
    EXPECT_EQ(ScanIds(table), (std::vector<int>{0, 3, 4}));

    // A field written straight into the current record reaches the buffer too,
    // so writing the record later keeps it.
    ASSERT_TRUE(table.GoToRecord(3));
    // Record 3 is current here, so the value also reaches the buffer and the WriteRecord below
    // does not put back the old POP. N 8,0 rounds 1234.7 to "    1235".
    ASSERT_TRUE(table.WriteFieldAt(3, pop, "1234.7"));
    ASSERT_TRUE(table.WriteFieldAt(3, note, "memo of three"));
    ASSERT_TRUE(table.WriteRecord());
    ASSERT_TRUE(table.WriteFieldAt(4, name, "Kaunas"));
    ASSERT_TRUE(table.WriteFieldAt(0, note, "memo of zero"));
    EXPECT_EQ(table.GetCurrentRecord(), 0); // a memo needs its record read
    // Deleting record 0 by index also marks the buffer, since record 0 is current, so the later
    // WriteRecord keeps the mark.
    ASSERT_TRUE(table.DeleteRecordAt(0));
    EXPECT_TRUE(table.IsDeleted());
    ASSERT_TRUE(table.WriteRecord());

    table.AppendBlank();
    // The appended record takes index 6, the record count before the append.
    EXPECT_EQ(table.GetCurrentRecord(), 6);
    table.SetFieldLong(table.FindField("ID"), 6);
    ASSERT_TRUE(table.WriteRecord());
    EXPECT_EQ(table.GetRecordCount(), 7);
    table.Close();

    ASSERT_TRUE(table.Open(path));
    std::string text;
    ASSERT_TRUE(table.GoToRecord(3));
    EXPECT_EQ(Raw(table, pop), "    1235");
    EXPECT_TRUE(table.GetMemo(note, text));
    EXPECT_EQ(text, "memo of three");
    ASSERT_TRUE(table.GoToRecord(4));
    EXPECT_EQ(Raw(table, name), "Kaunas    ");
    ASSERT_TRUE(table.GoToRecord(0));
    EXPECT_TRUE(table.IsDeleted());
    EXPECT_TRUE(table.GetMemo(note, text));
    EXPECT_EQ(text, "memo of zero");
    // Records 1, 2 and 5 were already deleted and 0 has just been, so the scan finds 3, 4 and the
    // appended 6.
    EXPECT_EQ(ScanIds(table), (std::vector<int>{3, 4, 6}));

    // Without a current record there is nothing to write.
    CScriptedUserServices services;
    EXPECT_EQ(table.GetCurrentRecord(), -1);
    EXPECT_FALSE(table.WriteRecord());
    EXPECT_FALSE(table.DeleteRecord(true));
    EXPECT_EQ(services.MessageIds(), std::vector<unsigned>{1045});
    EXPECT_EQ(table.GetRecordCount(), 7);
}

// A program holds record 1 in its buffer when another program deletes it:
// neither the record nor a field of it is written, the record stays
// deleted, and the table keeps every byte. The engine itself refuses to
// write the stale record back, without a word of its own.
TEST(DbfTable, ARecordAnotherProgramDeletedIsNotWrittenBack)
{
    CTempDir dir;
    const std::string path = dir.File("adresai.dbf");
    CDbfTable table;
    ASSERT_TRUE(CreateTable(table, path, {{"ID", 'N', 6, 0}, {"NAME", 'C', 10, 0}, {"POP", 'N', 8, 0}}));
    FillNumbered(table, 2);
    const int name = table.FindField("NAME");
    ASSERT_TRUE(table.GoToRecord(1));
    ASSERT_FALSE(table.IsDeleted());
    // The other process opens the same file and deletes record 1 while this table still holds
    // record 1 in its buffer, unmarked.
    CChildProcesses other;
    ASSERT_TRUE(other.Start([&] {
        CDbfTable theirs;
        return theirs.Open(path) && theirs.DeleteRecordAt(1);
    }));
    ASSERT_TRUE(other.WaitAll());
    const std::string before = ReadWholeFile(path);

    CScriptedUserServices services;
    ASSERT_TRUE(table.SetField(name, "Naujas"));
    // Changing the buffer succeeds, but writing the record or one of its fields is refused, and
    // each refusal raises message 1141.
    EXPECT_FALSE(table.WriteRecord());
    EXPECT_FALSE(table.WriteFieldAt(1, name, "Naujas"));
    EXPECT_EQ(services.MessageIds(), (std::vector<unsigned>{1141, 1141}));
    services.messages.clear();
    DbfHandle& handle = *table.GetHandle();
    ASSERT_FALSE(handle.IsDeleted());
    // Pointing the handle back at record 1 and clearing its flags lets DbfWriteCurrent be called
    // directly, past the table's own methods. The test expects it to refuse with no message and
    // leave the file byte for byte as it was.
    handle.current = 1;
    handle.flags = 0;
    EXPECT_FALSE(DbfWriteCurrent(handle));
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(ReadWholeFile(path), before);

    // The live record is written as before, and a deletion still goes through.
    ASSERT_TRUE(table.GoToRecord(0));
    ASSERT_TRUE(table.SetField(name, "Kitas"));
    EXPECT_TRUE(table.WriteRecord());
    EXPECT_TRUE(table.WriteFieldAt(0, name, "Trecias"));
    EXPECT_TRUE(table.DeleteRecord(true));
    EXPECT_TRUE(services.messages.empty());
    CDbfTable again;
    ASSERT_TRUE(again.Open(path));
    ASSERT_TRUE(again.GoToRecord(1));
    EXPECT_TRUE(again.IsDeleted());
    ASSERT_TRUE(again.GoToRecord(0));
    EXPECT_TRUE(again.IsDeleted());
    // The field written by index after WriteRecord outlives the later deletion of the same record.
    EXPECT_EQ(Raw(again, name), "Trecias   ");
}

// A record written back asks the file once whether another program
// deleted it: beside that, the write reads only the header for the count.
TEST(DbfTable, ARecordWrittenBackAsksTheFileOnceWhetherItWasDeleted)
{
    CTempDir dir;
    const std::string path = dir.File("adresai.dbf");
    CDbfTable table;
    ASSERT_TRUE(CreateTable(table, path, {{"ID", 'N', 6, 0}, {"NAME", 'C', 10, 0}}));
    FillNumbered(table, 3);
    ASSERT_TRUE(table.GoToRecord(1));
    ASSERT_TRUE(table.SetField(table.FindField("NAME"), "Naujas"));
    // Looking costs reads of its own.
    const long first = ProcessIoCount("syscr:");
    const long looking = ProcessIoCount("syscr:") - first;
    const long before = ProcessIoCount("syscr:");
    // A negative reading means there is no counter to compare, so the test stops there.
    ASSERT_GE(before, 0);
    EXPECT_TRUE(table.WriteRecord());
    // Two reads: one checking whether the record was deleted and one of the header for the record
    // count.
    EXPECT_EQ(ProcessIoCount("syscr:") - before - looking, 2);
}

TEST(DbfTable, FiltersThatDoNotCompileLeaveTheTableUnfiltered)
{
    CDbfTable table;
    ASSERT_TRUE(CreateTable(table, "", kNumbered));
    ASSERT_TRUE(table.SetFilter("POP > 5"));
    EXPECT_NE(table.GetFilter(), nullptr);
    // A trailing operator, a non-logical expression, a type mismatch and a blank text all fail.
    // Each leaves no filter object but keeps the given text for GetFilterText.
    for (const char* text : {"POP >", "POP + 1", "NAME = 5", "   "}) {
        EXPECT_FALSE(table.SetFilter(text)) << text;
        EXPECT_EQ(table.GetFilter(), nullptr);
        EXPECT_EQ(table.GetFilterText(), text);
    }
    // An empty text clears the filter and counts as success, unlike the blank "   " above.
    EXPECT_TRUE(table.SetFilter(""));
    EXPECT_EQ(table.GetFilter(), nullptr);
}

class DbfTableSaveAs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateTable(table, dir.File("src.dbf"), {{"ID", 'N', 6, 0}, {"NAME", 'C', 10, 0},
                                                              {"POP", 'N', 8, 0}, {"NOTE", 'M', 10, 0}}));
        // Nine records with ids 2, 5 and 8 deleted. Record 4 then gets a memo, so every save below
        // also has to copy a memo file.
        FillNumbered(table, 9);
        table.GoToRecord(4);
        table.SetField(table.FindField("NOTE"), "memo of four");
        ASSERT_TRUE(table.WriteRecord());
    }

    // The memo of the fifth record of a saved table of that many records.
    static std::string SavedMemo(const std::string& path, int records)
    {
        CDbfTable copy;
        std::string memo;
        EXPECT_TRUE(copy.Open(path));
        EXPECT_EQ(copy.GetRecordCount(), records);
        EXPECT_TRUE(copy.GoToRecord(4));
        EXPECT_TRUE(copy.GetMemo(copy.FindField("NOTE"), memo));
        return memo;
    }

    CTempDir dir;
    CDbfTable table;
    CScriptedUserServices services;
};

TEST_F(DbfTableSaveAs, CopiesLiveRecordsThatPassTheFilterOrAllWithTheirMarks)
{
    ASSERT_TRUE(table.SetFilter("POP >= 200"));
    const std::string live = dir.File("out/live.dbf");
    // The second argument keeps deleted records with their marks and the third allows replacing an
    // existing file. The filter still applies when deleted records are kept.
    ASSERT_TRUE(table.SaveAs(live, false, false));
    const std::string all = dir.File("out/all.dbf");
    ASSERT_TRUE(table.SaveAs(all, true, false));
    EXPECT_TRUE(services.messages.empty());

    CDbfTable copy;
    ASSERT_TRUE(copy.Open(live));
    // POP >= 200 passes ids 2 to 8. Without deleted records that leaves 3, 4, 6 and 7, and with
    // them it leaves 7 records, of which 2, 5 and 8 are marked.
    EXPECT_EQ(copy.GetRecordCount(), 4);
    EXPECT_EQ(ScanIds(copy), (std::vector<int>{3, 4, 6, 7}));
    ASSERT_TRUE(copy.GoToRecord(1));
    std::string memo;
    EXPECT_TRUE(copy.GetMemo(copy.FindField("NOTE"), memo));
    // Record 4 is second in the copy, and its memo comes over into the copy's own memo file.
    EXPECT_EQ(memo, "memo of four");

    ASSERT_TRUE(copy.Open(all));
    EXPECT_EQ(copy.GetRecordCount(), 7);
    std::vector<int> deleted;
    for (int n = 0; n < copy.GetRecordCount(); ++n) {
        ASSERT_TRUE(copy.GoToRecord(n));
        if (copy.IsDeleted())
            deleted.push_back(DbfGetInt(*copy.GetHandle(), 0));
    }
    EXPECT_EQ(deleted, (std::vector<int>{2, 5, 8}));
    // Each saved table gets a memo file of its own name with the .FPT extension.
    EXPECT_EQ(FolderFiles(dir.File("out")), (std::vector<std::string>{"all.FPT", "all.dbf", "live.FPT", "live.dbf"}));
}

TEST_F(DbfTableSaveAs, RefusesToOverwriteUnlessAskedAndNeverItsOwnFiles)
{
    const std::string target = dir.File("target.dbf");
    WriteWholeFile(target, "old bytes");
    // Without leave to overwrite, an existing target is refused with message 1074 and keeps its
    // bytes.
    EXPECT_FALSE(table.SaveAs(target, false, false));
    EXPECT_EQ(services.MessageIds(), std::vector<unsigned>{1074});
    EXPECT_EQ(ReadWholeFile(target), "old bytes");

    services.messages.clear();
    ASSERT_TRUE(table.SaveAs(target, false, true));
    EXPECT_TRUE(services.messages.empty());
    CDbfTable copy;
    ASSERT_TRUE(copy.Open(target));
    // The six live records of the nine.
    EXPECT_EQ(copy.GetRecordCount(), 6);
    copy.Close(); // a table open anywhere is not replaced
    // Replacing a table with a memo file replaces both.
    ASSERT_TRUE(table.SaveAs(target, true, true));
    ASSERT_TRUE(copy.Open(target));
    EXPECT_EQ(copy.GetRecordCount(), 9);
    std::string memo;
    ASSERT_TRUE(copy.GoToRecord(4));
    EXPECT_TRUE(copy.GetMemo(copy.FindField("NOTE"), memo));
    EXPECT_EQ(memo, "memo of four");

    // The table itself, under any letter case, and a table whose memo file
    // would be the table's own.
    const std::string before = ReadWholeFile(dir.File("src.dbf"));
    const std::string memoBefore = ReadWholeFile(dir.File("src.FPT"));
    // The table's own file under another letter case is refused, and so is a name whose memo file
    // would be src.FPT. Each raises 1027, and neither source file changes nor any stray file
    // appears.
    for (const char* name : {"src.dbf", "SRC.DBF", "src.gdb"}) {
        services.messages.clear();
        EXPECT_FALSE(table.SaveAs(dir.File(name), false, true)) << name;
        EXPECT_EQ(services.MessageIds(), std::vector<unsigned>{1027}) << name;
    }
    EXPECT_EQ(ReadWholeFile(dir.File("src.dbf")), before);
    EXPECT_EQ(ReadWholeFile(dir.File("src.FPT")), memoBefore);
    EXPECT_EQ(FolderFiles(dir.Path()), (std::vector<std::string>{"src.FPT", "src.dbf", "target.FPT", "target.dbf"}));

    CDbfTable closed;
    // A table never opened has nothing to save.
    EXPECT_FALSE(closed.SaveAs(dir.File("none.dbf"), false, false));
}

TEST_F(DbfTableSaveAs, WaitsForAProgramAppendingToTheOldTableAndRefusesWhenItKeepsIt)
{
    // The other program appends and keeps the table open: its records
    // would go into a file that lost its name.
    const std::string target = dir.File("target.dbf");
    ASSERT_TRUE(table.SaveAs(target, false, true));
    // The refusal below has to come while the other program still holds the table open, so the
    // save cannot wait on it indefinitely.
    const CLockRetries impatient(2);
    COtherProgram other;
    CDbfTable appending;
    ASSERT_TRUE(other.Start([&] {
        if (!appending.Open(target))
            return false;
        for (int k = 0; k < 100; ++k) {
            appending.AppendBlank();
            if (!appending.SetFieldLong(0, 1000 + k) || !appending.WriteRecord())
                return false;
        }
        return true;
    }));
    const std::string before = ReadWholeFile(target);
    const std::string memoBefore = ReadWholeFile(dir.File("target.FPT"));
    // The save is refused with 1054, and both files and the folder stay as the other program left
    // them, including its 100 appended records (6 + 100 = 106).
    EXPECT_FALSE(table.SaveAs(target, true, true));
    EXPECT_EQ(services.MessageIds(), std::vector<unsigned>{1054});
    EXPECT_EQ(ReadWholeFile(target), before);
    EXPECT_EQ(ReadWholeFile(dir.File("target.FPT")), memoBefore);
    EXPECT_EQ(FolderFiles(dir.Path()), (std::vector<std::string>{"src.FPT", "src.dbf", "target.FPT", "target.dbf"}));
    CDbfTable copy;
    ASSERT_TRUE(copy.Open(target));
    EXPECT_EQ(copy.GetRecordCount(), 106);
    copy.Close();

    // Once it has let go, the table is replaced.
    EXPECT_TRUE(other.Release());
    services.messages.clear();
    ASSERT_TRUE(table.SaveAs(target, true, true));
    EXPECT_TRUE(services.messages.empty());
    ASSERT_TRUE(copy.Open(target));
    EXPECT_EQ(copy.GetRecordCount(), 9);
}

TEST_F(DbfTableSaveAs, AFailedSaveLeavesNoFileAndTheOldOneWhole)
{
    // A folder in the way: the copy is made but cannot take its name, and
    // the memo file of that name stays as it was.
    ASSERT_TRUE(MakeFolder(dir.File("folder.dbf")));
    WriteWholeFile(dir.File("folder.FPT"), "old memo");
    EXPECT_FALSE(table.SaveAs(dir.File("folder.dbf"), false, true));
    EXPECT_EQ(services.MessageIds(), std::vector<unsigned>{1027});
    EXPECT_EQ(ReadWholeFile(dir.File("folder.FPT")), "old memo");
    ASSERT_TRUE(RemoveFile(dir.File("folder.FPT")));
    // With no memo file in the way the save still fails, and the folder shows no leftover
    // temporary file.
    EXPECT_FALSE(table.SaveAs(dir.File("folder.dbf"), false, true));
    EXPECT_EQ(FolderFiles(dir.Path()), (std::vector<std::string>{"folder.dbf", "src.FPT", "src.dbf"}));
    ASSERT_EQ(::rmdir(ResolvePath(dir.File("folder.dbf")).c_str()), 0);
    services.messages.clear();

    const std::string target = dir.File("target.dbf");
    WriteWholeFile(target, "old bytes");
    // Another program cuts the table short: the read of its fifth record fails.
    {
        auto stream = CFileStream::Open(dir.File("src.dbf"), FileMode::ReadWrite);
        ASSERT_TRUE(stream);
        // Cutting src.dbf after four records makes reading record 4 fail partway through the save.
        ASSERT_TRUE(stream->Truncate(table.GetHandle()->HeaderLength() + 4 * table.GetHandle()->RecordLength()));
    }
    EXPECT_FALSE(table.SaveAs(target, true, true));
    // The failed read raises 1028, the existing target keeps its bytes, and a target that did not
    // exist is never created.
    EXPECT_EQ(services.MessageIds(), std::vector<unsigned>{1028});
    EXPECT_EQ(ReadWholeFile(target), "old bytes");
    EXPECT_FALSE(table.SaveAs(dir.File("new.dbf"), true, false));
    EXPECT_FALSE(PathExists(dir.File("new.dbf")));
    EXPECT_EQ(FolderFiles(dir.Path()), (std::vector<std::string>{"src.FPT", "src.dbf", "target.dbf"}));
}

// Asks to cancel at every check and records the last position reported, so the test can tell the
// save got as far as reporting progress before stopping.
class CCancelProgress : public IProgress {
public:
    void SetRange(int, int) override {}
    void SetStep(int) override {}
    void SetPos(int position) override { last = position; }
    void StepIt() override {}
    bool CheckCancel() override { return true; }
    int last = -1;
};

TEST(DbfTable, ASaveCancelledFromItsProgressLeavesNothing)
{
    CTempDir dir;
    CDbfTable table;
    ASSERT_TRUE(CreateTable(table, dir.File("big.dbf"), kNumbered));
    // The records are appended straight through the engine under one lock and then flushed, which
    // keeps 10000 appends quick.
    ASSERT_TRUE(DbfLock(*table.GetHandle()));
    for (int i = 0; i < 10000; ++i) {
        DbfAppendBlank(*table.GetHandle());
        ASSERT_TRUE(DbfWriteHere(*table.GetHandle()));
    }
    ASSERT_TRUE(DbfFlush(*table.GetHandle()));
    CCancelProgress progress;
    EXPECT_FALSE(table.SaveAs(dir.File("copy.dbf"), true, false, &progress));
    EXPECT_GT(progress.last, 0);
    // A cancelled save leaves nothing in the folder besides the source table. The table has no
    // memo field, so there is no memo file either.
    EXPECT_EQ(FolderFiles(dir.Path()), std::vector<std::string>{"big.dbf"});
}

// A table of wide records, so that a save copies it in several runs, with
// deleted records at the runs' edges and at both ends.
TEST(DbfTable, ASaveInRunsWritesWhatARecordByRecordSaveWrites)
{
    CTempDir dir;
    CScriptedUserServices services;
    CDbfTable table;
    ASSERT_TRUE(CreateTable(table, dir.File("wide.dbf"), {{"ID", 'N', 6, 0}, {"TEXT", 'C', 250, 0}}));
    DbfHandle& h = *table.GetHandle();
    const int records = 10000;
    // How many whole records fit in one run of the save. The deleted set puts deleted records on
    // both sides of the first and second run boundaries, and at the first and last record.
    const int run = kDbfRunBytes / h.RecordLength();
    const std::set<int> deleted = {0, run - 1, run, run + 1, 2 * run, records - 1};
    ASSERT_TRUE(DbfLock(h));
    for (int i = 0; i < records; ++i) {
        DbfAppendBlank(h);
        DbfPutLong(h, 0, i);
        DbfPutString(h, 1, "eilute " + std::to_string(i));
        if (deleted.count(i) || i % 7 == 3)
            h.record[0] = '*';
        ASSERT_TRUE(DbfWriteHere(h));
    }
    ASSERT_TRUE(DbfFlush(h) && DbfUnlock(h));

    for (const bool all : {false, true}) {
        SCOPED_TRACE(all);
        const std::string inRuns = dir.File(all ? "runs-all.dbf" : "runs.dbf");
        const std::string oneByOne = dir.File(all ? "one-all.dbf" : "one.dbf");
        ASSERT_TRUE(table.SetFilter(""));
        ASSERT_TRUE(table.SaveAs(inRuns, all, false));
        // A save leaves the last record of the table current.
        EXPECT_EQ(table.GetCurrentRecord(), records - 1);
        // A filter that passes every record makes the save go one record at a time.
        ASSERT_TRUE(table.SetFilter("ID >= 0"));
        ASSERT_TRUE(table.SaveAs(oneByOne, all, false));
        // Saving in runs and saving one record at a time must give byte-identical files, with and
        // without deleted records.
        EXPECT_EQ(ReadWholeFile(inRuns), ReadWholeFile(oneByOne));
        CDbfTable copy;
        ASSERT_TRUE(copy.Open(inRuns));
        int expected = 0;
        for (int i = 0; i < records; ++i)
            expected += all || !(deleted.count(i) || i % 7 == 3);
        EXPECT_EQ(copy.GetRecordCount(), expected);
    }
    EXPECT_TRUE(services.messages.empty());

    // Another program cuts the table short within the second run: nothing is put in place.
    ASSERT_TRUE(table.SetFilter(""));
    const std::string target = dir.File("target.dbf");
    WriteWholeFile(target, "old bytes");
    {
        auto stream = CFileStream::Open(dir.File("wide.dbf"), FileMode::ReadWrite);
        ASSERT_TRUE(stream);
        // The cast to 64 bits keeps the byte count from overflowing int. The table keeps run + 10
        // records, so the save fails inside its second run and reports 1028.
        ASSERT_TRUE(stream->Truncate(h.HeaderLength() + int64_t(run + 10) * h.RecordLength()));
    }
    EXPECT_FALSE(table.SaveAs(target, true, true));
    EXPECT_EQ(services.MessageIds(), std::vector<unsigned>{1028});
    EXPECT_EQ(ReadWholeFile(target), "old bytes");
}

TEST(DbfTable, OpenAndCreateReportFailures)
{
    CTempDir dir;
    CScriptedUserServices services;
    CDbfTable table;
    EXPECT_FALSE(table.Open(dir.File("missing.dbf")));
    EXPECT_FALSE(table.IsOpen());
    EXPECT_FALSE(table.Create(dir.File("no/such/folder/x.dbf"), FieldList({{"A", 'C', 1, 0}}).data()));
    // A missing file and a missing folder each raise 1007, and the message text carries the path.
    EXPECT_EQ(services.MessageIds(), (std::vector<unsigned>{1007, 1007}));
    EXPECT_EQ(services.messages[0].text, LoadStringArg(1007, dir.File("missing.dbf")));
    EXPECT_FALSE(table.GoToRecord(0));
    EXPECT_FALSE(table.NextRecord());
    // A table that failed to open finds no record and no field.
    EXPECT_EQ(table.FindField("A"), -1);
}

TEST(DbfTable, FieldListsGoThroughInfoArrays)
{
    CTempDir dir;
    CDbfFieldInfoArray infos;
    CDbfFieldInfo info;
    EXPECT_EQ(infos.Add(info.Set("Name", 'C', 20, 0)), 0);
    // SetAtGrow grows the array to three entries and leaves slot 1 empty until it is filled below.
    // A negative index is refused.
    EXPECT_TRUE(infos.SetAtGrow(2, info.Set("pop", 'N', 9, 2)));
    EXPECT_FALSE(infos.SetAtGrow(-1, info));
    infos.SetAtGrow(1, info.Set("Day", 'D', 8, 0));
    // Field lookup in the array ignores case.
    EXPECT_EQ(infos.FindField("POP"), 2);
    EXPECT_EQ(infos.FindField("x"), -1);

    CDbfTable table;
    ASSERT_TRUE(table.CreateFromInfoArray(dir.File("made.dbf"), infos));
    const std::vector<CDbfFieldInfo> list = table.GetFieldInfos();
    // The list holds one entry more than there are fields, and the last entry has length 0. Names
    // come back as stored, in uppercase.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_STREQ(list[2].name, "POP");
    EXPECT_EQ(list[2].length, 9);
    EXPECT_EQ(list[2].decimals, 2);
    EXPECT_EQ(list[3].length, 0);
    table.Close();

    CDbfFieldInfoArray loaded;
    ASSERT_TRUE(loaded.LoadFromFile(dir.File("made.dbf")));
    // Loading from the file gives just the three fields, with names in their displayed form ("Pop"
    // for POP).
    ASSERT_EQ(loaded.GetSize(), 3);
    EXPECT_STREQ(loaded[0].name, "Name");
    EXPECT_STREQ(loaded[2].name, "Pop");
    EXPECT_EQ(loaded[1].type, 'D');
    CScriptedUserServices services;
    EXPECT_FALSE(loaded.LoadFromFile(dir.File("missing.dbf")));
}

} // namespace

TEST(DbfTable, ATableCutShortSaysSoOnceAndOpensReadOnly)
{
    CTempDir dir;
    const std::string path = dir.File("cut.dbf");
    {
        CDbfTable table;
        ASSERT_TRUE(CreateTable(table, path, kNumbered));
        FillNumbered(table, 4);
    }
    std::string bytes = ReadWholeFile(path);
    // Cutting the last 10 bytes leaves three whole records.
    bytes.resize(bytes.size() - 10); // the last record cut in two
    WriteWholeFile(path, bytes);

    CScriptedUserServices services;
    CDbfTable table;
    ASSERT_TRUE(table.Open(path));
    EXPECT_TRUE(table.IsDamaged());
    EXPECT_EQ(services.MessageIds(), std::vector<unsigned>{1030});
    // Only whole records count. Record 2 is deleted, so the scan finds 0 and 1, and scanning
    // raises no second message.
    EXPECT_EQ(table.GetRecordCount(), 3);
    EXPECT_EQ(ScanIds(table), (std::vector<int>{0, 1}));
    EXPECT_EQ(services.MessageIds(), std::vector<unsigned>{1030});

    services.messages.clear();
    table.AppendBlank();
    table.SetFieldLong(table.FindField("ID"), 9);
    EXPECT_FALSE(table.WriteRecord());
    ASSERT_TRUE(table.GoToRecord(0));
    EXPECT_FALSE(table.DeleteRecord(true));
    // A damaged table opens read-only, so neither the appended record nor the deletion is written.
    // The refusals raise messages 1044, 1045 and 1044, and the file keeps every byte.
    EXPECT_EQ(services.MessageIds(), (std::vector<unsigned>{1044, 1045, 1044}));
    EXPECT_EQ(ReadWholeFile(path), bytes);
}

TEST(DbfTable, SeveralProgramsAppendingToOneTableKeepEveryRecordOnce)
{
    CTempDir dir;
    const std::string path = dir.File("shared.dbf");
    const std::initializer_list<FieldSpec> fields = {
        {"WRITER", 'N', 2, 0}, {"SEQ", 'N', 6, 0}, {"NAME", 'C', 12, 0}, {"NOTE", 'M', 10, 0}};
    {
        CDbfTable table;
        ASSERT_TRUE(CreateTable(table, path, fields));
        table.AppendBlank();
        table.SetFieldLong(0, 0);
        table.SetField(2, "replace me");
        ASSERT_TRUE(table.WriteRecord());
    }
    // Kept for the whole test, around every child and the reader loop below.
    CPatientLocks patient;

    constexpr int kWriters = 4;
    constexpr int kEach = 400;
    const auto memoOf = [](long writer, long seq) {
        // The trailing dots make memo lengths vary with seq, so the memo blocks differ in size.
        return "writer " + std::to_string(writer) + " record " + std::to_string(seq) + std::string(seq % 90, '.');
    };
    CScriptedUserServices services;
    CChildProcesses children;
    for (int writer = 1; writer <= kWriters; ++writer) {
        ASSERT_TRUE(children.Start([&, writer] {
            CDbfTable table;
            if (!table.Open(path))
                return false;
            for (int seq = 0; seq < kEach; ++seq) {
                table.AppendBlank();
                table.SetFieldLong(0, writer);
                table.SetFieldLong(1, seq);
                // A memo text before the record: it takes its block at once.
                if (!table.SetField(3, memoOf(writer, seq)) || !table.WriteRecord())
                    return false;
                // The record written stays current: writing again changes it only.
                if (seq % 50 == 0 && (!table.SetField(2, "again") || !table.WriteRecord()))
                    return false;
            }
            return services.messages.empty();
        }));
    }
    // Record 0 is replaced again and again while the others append.
    ASSERT_TRUE(children.Start([&] {
        CDbfTable table;
        if (!table.Open(path))
            return false;
        for (int i = 0; i < 200; ++i) {
            if (!table.GoToRecord(0) || !table.SetField(2, "replaced" + std::to_string(i)) || !table.WriteRecord())
                return false;
            table.SetPosition(0); // the next GoToRecord reads the file again
            table.NextRecord();
        }
        return services.messages.empty();
    }));

    // Opening meanwhile always succeeds and shows whole records.
    int opens = 0;
    // At least once after the children are let go, however fast they are.
    children.AnyRunning();
    do {
        CDbfTable reader;
        ASSERT_TRUE(reader.Open(path));
        ASSERT_FALSE(reader.IsDamaged());
        ++opens;
        const int count = reader.GetRecordCount();
        ASSERT_TRUE(reader.GoToRecord(count - 1));
        std::string memo;
        // Record 0 has no memo, so the memo is checked only once appended records exist. Each last
        // record's memo must match its own WRITER and SEQ fields.
        if (count > 1) {
            ASSERT_TRUE(reader.GetMemo(3, memo));
            EXPECT_EQ(memo, memoOf(DbfGetLong(*reader.GetHandle(), 0), DbfGetLong(*reader.GetHandle(), 1)));
        }
    } while (children.AnyRunning());
    EXPECT_TRUE(children.WaitAll());
    EXPECT_GT(opens, 0);
    EXPECT_TRUE(services.messages.empty());

    CDbfTable table;
    ASSERT_TRUE(table.Open(path));
    // Record 0 plus 4 x 400 appended records.
    ASSERT_EQ(table.GetRecordCount(), 1 + kWriters * kEach);
    std::vector<std::vector<int>> seen(kWriters + 1, std::vector<int>(kEach, 0));
    std::string text;
    ASSERT_TRUE(table.GoToRecord(0));
    table.GetFieldString(2, text);
    // The replacing child's last write, of its 200, is the one kept.
    EXPECT_EQ(text, "replaced199");
    for (int n = 1; n < table.GetRecordCount(); ++n) {
        ASSERT_TRUE(table.GoToRecord(n));
        const long writer = DbfGetLong(*table.GetHandle(), 0), seq = DbfGetLong(*table.GetHandle(), 1);
        ASSERT_TRUE(writer >= 1 && writer <= kWriters && seq >= 0 && seq < kEach) << n;
        ++seen[static_cast<size_t>(writer)][static_cast<size_t>(seq)];
        ASSERT_TRUE(table.GetMemo(3, text));
        EXPECT_EQ(text, memoOf(writer, seq)) << n;
        table.GetFieldString(2, text);
        EXPECT_EQ(text, seq % 50 == 0 ? "again" : "") << n;
    }
    for (int writer = 1; writer <= kWriters; ++writer)
        EXPECT_EQ(std::count(seen[writer].begin(), seen[writer].end(), 1), kEach) << writer;
}

TEST_F(DbfTableSaveAs, SavedOntoALinkTheMemoFileGoesBesideTheLinksTarget)
{
    // A link to a table of another folder, with its memo file or without one yet.
    for (const bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists);
        CTempDir links, store;
        // A new pair of folders on each pass. When targetExists is false the link below points at
        // a file that does not exist yet.
        const std::string target = store.File("roads.dbf");
        if (targetExists) {
            ASSERT_TRUE(table.SaveAs(target, false, true));
            ASSERT_TRUE(PathExists(store.File("roads.FPT")));
        }
        ASSERT_EQ(::symlink(ResolvePath(target).c_str(), ResolvePath(links.File("roads.dbf")).c_str()), 0);
        ASSERT_TRUE(table.SaveAs(links.File("roads.dbf"), true, true));
        EXPECT_TRUE(services.messages.empty());
        // The link stays a link. The table and its memo file are written beside the file it points
        // to, not beside the link.
        EXPECT_EQ(FolderFiles(links.Path()), std::vector<std::string>{"roads.dbf"});
        EXPECT_EQ(FolderFiles(store.Path()), (std::vector<std::string>{"roads.FPT", "roads.dbf"}));
        // Read through its own name, each memo is there.
        EXPECT_EQ(SavedMemo(target, 9), "memo of four");
    }
}

// A table whose ".cpg" names a code page that lacks some code page 1257
// characters: a value with one is refused before the record is stored, and
// the engine writes no record that holds one.
TEST(DbfTable, TextItsCodePageLacksIsNeverWritten)
{
    CTempDir dir;
    const std::string path = dir.File("vardai.dbf");
    {
        CDbfTable table;
        ASSERT_TRUE(CreateTable(table, path, {{"NAME", 'C', 10, 0}, {"N", 'N', 4, 0}}));
        FillNumbered(table, 1);
    }
    const struct {
        const char* cpg;
        const char* refused; // code page 1257
        const char* taken;
        const char* stored; // as the file holds it
    } cases[] = {
        {"775", "\x80", "\xDE" "algiris", "\xCF" "algiris  "},
        {"1251", "\xDE" "algiris", "Zalgiris", "Zalgiris  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cpg);
        // The .cpg file beside the table holds the code page the table reads at Open.
        WriteWholeFile(FindSiblingByExtension(path, "cpg"), c.cpg);
        CScriptedUserServices services;
        CDbfTable table;
        ASSERT_TRUE(table.Open(path));
        ASSERT_TRUE(table.GoToRecord(0));
        const std::string before = ReadWholeFile(path);
        // Only text fields are checked, so the same value is accepted for the N field. The refusal
        // raises one 1165 message naming the field's caption and the code page.
        EXPECT_FALSE(table.CanStoreText(0, c.refused));
        EXPECT_TRUE(table.CanStoreText(1, c.refused)) << "a number field is no text";
        ASSERT_EQ(services.MessageIds(), std::vector<unsigned>{1165});
        EXPECT_EQ(services.messages[0].text,
                  LoadStringArgs(1165, "Name", c.cpg));
        DbfPutString(*table.GetHandle(), 0, c.refused);
        // Writing the refused text straight through the engine, as a whole record or as one field,
        // is refused as well, and the file does not change.
        EXPECT_FALSE(DbfWriteCurrent(*table.GetHandle()));
        EXPECT_FALSE(DbfWriteFieldString(*table.GetHandle(), 0, 0, c.refused));
        EXPECT_EQ(ReadWholeFile(path), before);

        EXPECT_TRUE(table.CanStoreText(0, c.taken));
        ASSERT_TRUE(table.SetField(0, c.taken));
        ASSERT_TRUE(table.WriteRecord());
        // The offset skips the 32-byte header, two 32-byte field descriptors, the byte that ends
        // them and record 0's mark byte, landing on NAME's 10 bytes. For the first case the stored
        // bytes differ from the ones given, because the text is converted to the file's code page.
        EXPECT_EQ(ReadWholeFile(path).substr(32 * 3 + 1 + 1, 10), c.stored);
        EXPECT_EQ(services.MessageIds(), std::vector<unsigned>{1165});
    }
}
