// Table structure editing: one field's description, the field list, and
// the rebuild of a table file with its memo file and backups.
#include "search/TableStructure.h"

#include "core/DbfEngine.h"
#include "core/DbfTable.h"
#include "platform/Codepage.h"
#include "platform/Path.h"
#include "platform/Stream.h"
#include "tests/core/FieldLists.h"
#include "tests/layers/GdbTestSupport.h"
#include "tests/layers/LayerFileSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Field names sit in a fixed char array that a name using every slot does not end with a NUL, so
// strnlen stops at the array's size instead of reading past it.
std::string NameOf(const CDbfFieldInfo& f)
{
    return std::string(f.name, strnlen(f.name, sizeof f.name));
}

// Strips spaces at both ends only, never tabs or inner spaces: "  ab " gives first 2 and last 3,
// so substr(2, 2) is "ab"; an empty or all-space text gives "".
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// Builds a field description by calling Set on a zeroed CDbfFieldInfo, so no byte of the name
// array is left undefined; length and decimals are cast to the unsigned types Set takes.
CDbfFieldInfo Info(const char* name, char type, int length, int decimals = 0)
{
    CDbfFieldInfo info{};
    return info.Set(name, type, static_cast<unsigned>(length), static_cast<unsigned>(decimals));
}

// A nonzero message means CheckFieldDesc refused the input, left the field as it was and moved
// focus to the faulty control. Zero means it wrote the field: the name with only its first letter
// upper case ("gatve" gives "Gatve"), the size text trimmed (" 6 " gives 6), and fixed sizes for M
// (10), L (1) and D (8) whatever was typed. Decimals count only for N and F, where they may reach
// size - 2 (20 with 18 passes, 6 with 5 fails).
TEST(FieldDescTest, OneTableOfLimitsAndMessages)
{
    using F = FieldDescControl;
    const std::string eleven(11, 'A');
    // Error rows leave madeName, length and madeDecimals at their defaults, since those are read
    // only when message is 0.
    const struct {
        std::string name;
        char type;
        const char* size;
        const char* decimals;
        int message;
        F focus;
        const char* madeName = "";
        int length = 0;
        int madeDecimals = 0;
    } cases[] = {
        {"gatve", 'C', "30", "0", 0, F::Name, "Gatve", 30, 0},
        {"_x1", 'C', "1", "5", 0, F::Name, "_x1", 1, 0},
        {"AAAAAAAAAA", 'C', "254", "", 0, F::Name, "Aaaaaaaaaa", 254, 0},
        {"plotas", 'N', "20", "18", 0, F::Name, "Plotas", 20, 18},
        {"plotas", 'N', " 6 ", "4", 0, F::Name, "Plotas", 6, 4},
        {"kiekis", 'N', "1", "0", 0, F::Name, "Kiekis", 1, 0},
        {"kaina", 'F', "12", "3", 0, F::Name, "Kaina", 12, 3},
        {"pastaba", 'M', "abc", "7", 0, F::Name, "Pastaba", 10, 0},
        {"yra", 'L', "0", "", 0, F::Name, "Yra", 1, 0},
        {"data", 'D', "999", "", 0, F::Name, "Data", 8, 0},
        // 1047: the name.
        {"", 'C', "10", "0", 1047, F::Name},
        {eleven, 'C', "10", "0", 1047, F::Name},
        {"1gatve", 'C', "10", "0", 1047, F::Name},
        {"gat ve", 'C', "10", "0", 1047, F::Name},
        {" gatve", 'C', "10", "0", 1047, F::Name},
        {"gatv\xEB", 'C', "10", "0", 1047, F::Name}, // a Lithuanian letter
        {"a-b", 'C', "10", "0", 1047, F::Name},
        // 1048 and 1049: the size.
        {"a", 'C', "0", "0", 1048, F::Size},
        {"a", 'C', "255", "0", 1048, F::Size},
        {"a", 'C', "999", "0", 1048, F::Size},
        {"a", 'C', "abc", "0", 1048, F::Size},
        {"a", 'C', "", "0", 1048, F::Size},
        {"a", 'C', "-5", "0", 1048, F::Size},
        {"a", 'N', "0", "0", 1049, F::Size},
        {"a", 'N', "21", "0", 1049, F::Size},
        {"a", 'N', "abc", "0", 1049, F::Size},
        {"a", 'F', "999", "0", 1049, F::Size},
        // 1050: decimals above size - 2.
        {"a", 'N', "6", "5", 1050, F::Decimals},
        {"a", 'N', "2", "1", 1050, F::Decimals},
        {"a", 'N', "10", "abc", 1050, F::Decimals},
        {"a", 'N', "10", "-1", 1050, F::Decimals},
        {"a", 'N', "10", "", 1050, F::Decimals},
    };
    for (const auto& c : cases) {
        // std::string plus a char appends that one character, so the trace reads like "gatve C 30
        // 0".
        SCOPED_TRACE(c.name + " " + c.type + " " + c.size + " " + c.decimals);
        // The field starts as "OLD" so that a refused input can be shown to have written nothing
        // into it.
        CDbfFieldInfo field = Info("OLD", 'C', 3);
        // Focus starts on Name, so rows that expect Name confirm it was left there or set back to
        // it; only Size and Decimals rows prove it moved.
        F focus = F::Name;
        EXPECT_EQ(CheckFieldDesc(c.name, c.type, c.size, c.decimals, field, focus), c.message);
        if (c.message) {
            EXPECT_EQ(focus, c.focus);
            EXPECT_EQ(NameOf(field), "OLD");
            continue;
        }
        EXPECT_EQ(NameOf(field), c.madeName);
        EXPECT_EQ(field.type, c.type);
        EXPECT_EQ(field.length, c.length);
        EXPECT_EQ(field.decimals, c.madeDecimals);
    }
    // Type F is shown to the user as N, while other types, C among them, show as they are.
    EXPECT_EQ(ShownFieldType('F'), 'N');
    EXPECT_EQ(ShownFieldType('C'), 'C');
}

// Load reads the table's fields into rows whose oldIndex is their place in the file, and CanApply
// stays false until the list differs from what was loaded. Rows inserted or added get oldIndex -1,
// and Edit keeps a row's oldIndex, which is how a rebuild later knows which old column feeds each
// new one.
TEST(TableStructureListTest, RowsKeepTheOldFieldTheyAreMadeFrom)
{
    CTempDir dir;
    MakeTable(dir.File("t.dbf"),
              FieldList({{"NAME", 'C', 10, 0}, {"AREA", 'N', 10, 2}, {"RATE", 'F', 8, 3}, {"SEEN", 'L', 1, 0}}), {});
    CTableStructure list;
    ASSERT_TRUE(list.Load(dir.File("t.dbf")));
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_FALSE(list.CanApply());
    // Decimals show blank for C and L fields and as the number for N and F, and names appear with
    // only their first letter upper case.
    const std::vector<std::vector<std::string>> texts = {
        {"Name", "C", "10", ""}, {"Area", "N", "10", "2"}, {"Rate", "F", "8", "3"}, {"Seen", "L", "1", ""}};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(CTableStructure::RowTexts(list.GetRows()[row]), texts[row]);
        EXPECT_EQ(list.GetRows()[row].oldIndex, row);
    }

    // Names match regardless of case; a second argument leaves that row out of the search, so with
    // row 1 the only Area the result is -1.
    EXPECT_EQ(list.FindName("area"), 1);
    EXPECT_EQ(list.FindName("Area", 1), -1);
    EXPECT_EQ(list.FindName("NONE"), -1);

    list.Edit(1, Info("Surface", 'N', 12, 3));
    EXPECT_TRUE(list.CanApply());
    EXPECT_EQ(list.GetRows()[1].oldIndex, 1);
    list.Insert(0, Info("First", 'C', 5));
    // An index past the end appends, which is why Last lands after Seen and before the later Add.
    list.Insert(99, Info("Last", 'D', 8));
    list.Add(Info("Added", 'C', 5));
    std::vector<std::string> names;
    std::vector<int> olds;
    for (const CStructureRow& row : list.GetRows()) {
        names.push_back(NameOf(row.info));
        olds.push_back(row.oldIndex);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"First", "Name", "Surface", "Rate", "Seen", "Last", "Added"}));
    EXPECT_EQ(olds, (std::vector<int>{-1, 0, 1, 2, 3, -1, -1}));

    // Removed in any order, rows outside passed over.
    list.Remove({4, 0, 99, 4, -1});
    // Rows were First, Name, Surface, Rate, Seen, Last, Added; removing 0 and 4 (the second 4
    // once, 99 and -1 ignored) leaves Name, Surface, Rate, Last, Added.
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_EQ(NameOf(list.GetRows()[0].info), "Name");
    EXPECT_EQ(NameOf(list.GetRows()[3].info), "Last");
    EXPECT_TRUE(list.CanApply());
    list.Remove({0, 1, 2, 3, 4});
    EXPECT_EQ(list.GetCount(), 0);
    // An empty field list cannot be applied even though it differs from the loaded one.
    EXPECT_FALSE(list.CanApply()) << "a table without fields";
    list.Add(Info("Only", 'C', 5));
    EXPECT_TRUE(list.CanApply());

    EXPECT_FALSE(list.Load(dir.File("missing.dbf")));
}

// ------------------------------------------------------------ rebuilds

class RebuildTest : public ::testing::Test {
protected:
    // The table gets four records with a memo field, and record 1 (Beta) is marked deleted through
    // CDbfTable, so later checks can see that marks survive a rebuild. The memo file's name
    // follows the table's, and both files' bytes are kept to prove untouched files later.
    RebuildTest()
    {
        MakeTable(table, FieldList({{"NAME", 'C', 10, 0}, {"VAL", 'C', 8, 0}, {"NUM", 'N', 5, 0},
                                    {"NOTE", 'M', 10, 0}}),
                  {{"Alpha", "12.5", "7", "first note"},
                   {"Beta", "3", "8", ""},
                   {"Gamma", "x", "9", "third note"},
                   {"Delta", "", "10", ""}});
        // The table is closed before its bytes are read so that everything written is on disk.
        CDbfTable t;
        EXPECT_TRUE(t.Open(table));
        EXPECT_TRUE(t.DeleteRecordAt(1));
        t.Close();
        memo = dir.File("T.fpt");
        EXPECT_TRUE(PathExists(memo));
        oldTable = ReadWholeFile(table);
        oldMemo = ReadWholeFile(memo);
    }
    // The rows of the old fields, each as it is.
    std::vector<CStructureRow> Unchanged() const
    {
        // Loading the table as it is now gives each row its own index as oldIndex, so the rows
        // describe a rebuild that changes nothing.
        CTableStructure list;
        EXPECT_TRUE(list.Load(table));
        return list.GetRows();
    }
    // The old files as they were, and nothing else of the rebuild's left
    // but what is named.
    void ExpectUntouched() const
    {
        EXPECT_EQ(ReadWholeFile(table), oldTable);
        EXPECT_EQ(ReadWholeFile(memo), oldMemo);
    }
    // Moves to the record first, then reads a memo field's text from the memo file and any other
    // field's text from the record itself.
    std::string Field(CDbfTable& t, int record, const char* name)
    {
        EXPECT_TRUE(t.GoToRecord(record));
        std::string text;
        if (t.GetFieldType(t.FindField(name)) == 'M')
            t.GetMemo(t.FindField(name), text);
        else
            t.GetFieldString(t.FindField(name), text);
        return text;
    }

    // dir must stay declared above table: members start in declaration order and table's
    // initializer calls dir.File.
    CTempDir dir;
    // Records every message shown and answers questions from its answers list, which the tests
    // fill before each call.
    CScriptedUserServices user;
    std::string table = dir.File("T.dbf");
    std::string memo;
    std::string oldTable, oldMemo;
};

TEST_F(RebuildTest, RecordsKeepTheirPlacesMarksAndConvertedValues)
{
    // Row 1 turns C into N(6,2), NUM is dropped and added back with oldIndex -1 so it has no
    // source and comes out blank, and the new field order is NAME, VAL, NOTE, NUM.
    std::vector<CStructureRow> rows = Unchanged();
    rows[1].info = Info("VAL", 'N', 6, 2); // C "12.5" into N(6,2)
    rows.erase(rows.begin() + 2);          // NUM removed...
    rows.push_back({Info("NUM", 'N', 5), -1}); // ...and added again: blank
    ASSERT_TRUE(RebuildTable(table, rows));
    EXPECT_TRUE(user.messages.empty());

    // The backups T.~db and T.~fp hold the old files byte for byte, and the work files ~T.dbf and
    // ~T.fpt are gone once the rebuild succeeds.
    EXPECT_EQ(ReadWholeFile(dir.File("T.~db")), oldTable);
    EXPECT_EQ(ReadWholeFile(dir.File("T.~fp")), oldMemo);
    EXPECT_FALSE(PathExists(dir.File("~T.dbf")));
    EXPECT_FALSE(PathExists(dir.File("~T.fpt")));

    CDbfTable t;
    ASSERT_TRUE(t.Open(table));
    // The deleted record is still counted: a rebuild keeps every record in its place.
    ASSERT_EQ(t.GetRecordCount(), 4);
    ASSERT_EQ(t.GetFieldCount(), 4);
    EXPECT_EQ(t.GetFieldType(t.FindField("VAL")), 'N');
    const char* names[] = {"Alpha", "Beta", "Gamma", "Delta"};
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(Field(t, n, "NAME"), names[n]);
        EXPECT_EQ(t.IsDeleted(), n == 1) << n;
        EXPECT_EQ(Field(t, n, "NUM"), "") << n;
    }
    // "12.5" converted into N(6,2) is written with two decimals.
    EXPECT_EQ(Field(t, 0, "VAL"), "12.50");
    EXPECT_EQ(Field(t, 0, "NOTE"), "first note");
    EXPECT_EQ(Field(t, 2, "NOTE"), "third note");
    EXPECT_EQ(Field(t, 3, "NOTE"), "");
}

// A table of another program in UTF-8 (its ".cpg" says so) stays UTF-8
// byte for byte, letters code page 1257 lacks included; a text cut to a
// narrower field loses whole characters, never half of one.
TEST(RebuildCodePageTest, AUtf8TableKeepsItsBytesAndWholeCharacters)
{
    CTempDir dir;
    const std::string path = dir.File("vietos.dbf");
    {
        std::unique_ptr<DbfHandle> raw = DbfCreate(path, FieldList({{"NAME", 'C', 10, 0}, {"OTHER", 'C', 10, 0}}).data());
        ASSERT_TRUE(raw);
        for (const char* name : {"aŠilas", "ab"}) {
            DbfAppendBlank(*raw);
            DbfPutString(*raw, 0, name);
            DbfPutString(*raw, 1, "Жук");
            ASSERT_TRUE(DbfWriteRecord(*raw));
        }
        // The raw handle is closed before the .cpg file is written, so the table is whole on disk
        // when Load reads it.
        DbfClose(raw);
    }
    // The .cpg file beside the table names its code page, and Load and RebuildTable read it to
    // treat the text as UTF-8.
    WriteWholeFile(FindSiblingByExtension(path, "cpg"), "UTF-8");
    CTableStructure list;
    ASSERT_TRUE(list.Load(path));
    std::vector<CStructureRow> rows = list.GetRows();
    rows[0].info = Info("NAME", 'C', 2);
    ASSERT_TRUE(RebuildTable(path, rows));
    std::unique_ptr<DbfHandle> rebuilt = DbfOpen(path);
    ASSERT_TRUE(rebuilt);
    ASSERT_TRUE(DbfReadRecord(*rebuilt, 0));
    EXPECT_EQ(DbfGetString(*rebuilt, 0), "a ");
    EXPECT_EQ(DbfGetString(*rebuilt, 1), "Жук    ");
    ASSERT_TRUE(DbfReadRecord(*rebuilt, 1));
    EXPECT_EQ(DbfGetString(*rebuilt, 0), "ab");
}

TEST_F(RebuildTest, ADroppedMemoFieldLeavesOnlyTheMemoBackup)
{
    // Dropping NOTE, the last row, leaves the table without a memo field.
    std::vector<CStructureRow> rows = Unchanged();
    rows.pop_back();
    ASSERT_TRUE(RebuildTable(table, rows));
    // The memo file is removed while its backup stays, and the version byte is set to that of a
    // table without memo.
    EXPECT_EQ(ReadWholeFile(dir.File("T.~fp")), oldMemo);
    EXPECT_FALSE(PathExists(memo));
    CDbfTable t;
    ASSERT_TRUE(t.Open(table));
    EXPECT_EQ(t.GetHandle()->Version(), kDbfVersionPlain);
    EXPECT_EQ(Field(t, 2, "NAME"), "Gamma");
}

// The second rebuild starts from the table the first one made, so its backups must hold the first
// rebuild's output rather than the original files.
TEST_F(RebuildTest, ASecondRebuildReplacesTheFirstBackup)
{
    std::vector<CStructureRow> rows = Unchanged();
    rows.push_back({Info("EXTRA", 'C', 4), -1});
    ASSERT_TRUE(RebuildTable(table, rows));
    const std::string first = ReadWholeFile(table);
    const std::string firstMemo = ReadWholeFile(memo);
    CTableStructure second;
    ASSERT_TRUE(second.Load(table));
    second.Add(Info("MORE", 'L', 1));
    ASSERT_TRUE(RebuildTable(table, second.GetRows()));
    EXPECT_EQ(ReadWholeFile(dir.File("T.~db")), first);
    EXPECT_EQ(ReadWholeFile(dir.File("T.~fp")), firstMemo);
    CDbfTable t;
    ASSERT_TRUE(t.Open(table));
    // Six fields: the original four, then EXTRA and MORE.
    EXPECT_EQ(t.GetFieldCount(), 6);
    EXPECT_EQ(Field(t, 0, "NOTE"), "first note");
}

// A folder holding a file sits at a backup name, so moving the old file aside fails; with T.~db
// the table's move fails, with T.~fp the memo file's.
TEST_F(RebuildTest, AFailedMoveShowsTheSystemsTextAndPutsEverythingBack)
{
    // A folder that holds a file takes no file's name: the table's move,
    // then the memo file's.
    const struct {
        const char* blocked;
    } cases[] = {{"T.~db"}, {"T.~fp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocked);
        // The folder gets a file so that a rename cannot replace it as it could replace an empty
        // one.
        ASSERT_TRUE(MakeFolder(dir.File(c.blocked)));
        WriteWholeFile(dir.File(c.blocked) + "/x", "x");
        user.messages.clear();
        EXPECT_FALSE(RebuildTable(table, Unchanged()));
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_FALSE(user.messages[0].text.empty());
        // One error message carries the system's text; the old table and memo file must be back in
        // place.
        EXPECT_EQ(user.messages[0].type & MB_ICONMASK, MB_ICONERROR);
        ExpectUntouched();
        EXPECT_TRUE(PathExists(dir.File("~T.dbf"))) << "the new table stays on disk";
        // Each case clears away the blocking folder and the work files left behind, so the next
        // case starts from the fixture's state.
        RemoveFile(dir.File(c.blocked) + "/x");
        ::rmdir(ResolvePath(dir.File(c.blocked)).c_str());
        RemoveFile(dir.File("~T.dbf"));
        RemoveFile(dir.File("~T.fpt"));
    }
}

// The first rebuild adds EXTRA and leaves backups; the second, adding MORE, runs in a child
// process that is ended at its killedAt-th rename. Each round restores all four files first, so
// every kill point starts from the same state.
TEST_F(RebuildTest, ARebuildKilledAmongItsRenamesLeavesTheTableAndItsBackupsWhole)
{
    // A first rebuild left its backups; the second is killed at every step.
    std::vector<CStructureRow> rows = Unchanged();
    rows.push_back({Info("EXTRA", 'C', 4), -1});
    ASSERT_TRUE(RebuildTable(table, rows));
    const std::string firstTable = ReadWholeFile(table), firstMemo = ReadWholeFile(memo);
    const std::string backup = ReadWholeFile(dir.File("T.~db")), memoBackup = ReadWholeFile(dir.File("T.~fp"));
    rows = Unchanged();
    rows.push_back({Info("MORE", 'L', 1), -1});
    // Killed before each rename it makes: with the table, its memo file and
    // both backups aside and the two new files in, the change is made.
    const int renames = 6;
    // The loop stops at the first round whose rebuild ran to its end; ASSERT_LT caps it at 20
    // rounds.
    for (int killedAt = 0;; ++killedAt) {
        SCOPED_TRACE(killedAt);
        ASSERT_LT(killedAt, 20);
        WriteWholeFile(table, firstTable);
        WriteWholeFile(memo, firstMemo);
        WriteWholeFile(dir.File("T.~db"), backup);
        WriteWholeFile(dir.File("T.~fp"), memoBackup);
        CChildProcesses child;
        ASSERT_TRUE(child.Start([&] {
            int done = 0;
            // The rename check sees every rename the rebuild makes, counts them in done and ends
            // the process before the one numbered killedAt, so that rename never happens.
            SetRenameCheckForTesting([&done, killedAt](std::string_view, std::string_view) {
                if (done++ == killedAt)
                    ::_exit(0);
                return true;
            });
            // The child's result is false only when the rebuild finished, and that is what ends
            // the loop.
            return !RebuildTable(table, rows); // a rebuild made whole ends the steps
        }));
        const bool killed = child.WaitAll();
        // Killed before the sixth rename, the table must still be the first rebuild's (5 fields);
        // past it, the change is made (6 fields) and the backups hold the first rebuild's files.
        const bool changed = killedAt >= renames;
        CDbfTable t;
        ASSERT_TRUE(t.Open(table));
        EXPECT_EQ(t.GetFieldCount(), changed ? 6 : 5);
        // Whichever state the table is in, it opens with all records and memo texts intact.
        EXPECT_EQ(Field(t, 0, "NOTE"), "first note");
        EXPECT_EQ(Field(t, 1, "NOTE"), "");
        EXPECT_EQ(Field(t, 2, "NOTE"), "third note");
        t.Close();
        if (changed) {
            EXPECT_EQ(ReadWholeFile(dir.File("T.~db")), firstTable);
            EXPECT_EQ(ReadWholeFile(dir.File("T.~fp")), firstMemo);
        } else {
            EXPECT_EQ(ReadWholeFile(table), firstTable);
            EXPECT_EQ(ReadWholeFile(memo), firstMemo);
            EXPECT_EQ(ReadWholeFile(dir.File("T.~db")), backup);
            EXPECT_EQ(ReadWholeFile(dir.File("T.~fp")), memoBackup);
        }
        // The next rebuild keeps what the table holds now as its backup.
        const std::string now = ReadWholeFile(table);
        // A further rebuild from the current state must work and back up the table as it stands,
        // showing that no kill point leaves files that block the next rebuild.
        ASSERT_TRUE(RebuildTable(table, Unchanged()));
        EXPECT_EQ(ReadWholeFile(dir.File("T.~db")), now);
        if (!killed)
            break;
    }
    // Only messages shown in this process are recorded; any the child showed stay with the child.
    EXPECT_TRUE(user.messages.empty());
}

// The table and memo file are moved to another folder and replaced by symbolic links. The rebuild
// writes to the link targets, keeps the links and puts the backups in the target folder under the
// link's name; the link folder holds only the two links afterwards.
TEST_F(RebuildTest, ALinkedTableHasItsTargetRebuiltAndStaysALink)
{
    CTempDir store;
    for (const char* name : {"T.dbf", "T.fpt"}) {
        // ResolvePath gives the full path, so the symlink's target does not depend on the working
        // folder.
        const std::string real = ResolvePath(store.File(name == std::string("T.dbf") ? "roads.dbf" : "roads.fpt"));
        ASSERT_EQ(std::rename(ResolvePath(dir.File(name)).c_str(), real.c_str()), 0);
        ASSERT_EQ(::symlink(real.c_str(), ResolvePath(dir.File(name)).c_str()), 0);
    }
    std::vector<CStructureRow> rows = Unchanged();
    rows.push_back({Info("EXTRA", 'C', 4), -1});
    ASSERT_TRUE(RebuildTable(table, rows));
    struct stat st;
    ASSERT_EQ(::lstat(ResolvePath(table).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadWholeFile(store.File("T.~db")), oldTable) << "the old table kept beside the one it was";
    EXPECT_EQ(ReadWholeFile(store.File("T.~fp")), oldMemo);
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"T.dbf", "T.fpt"}));
    CDbfTable t;
    ASSERT_TRUE(t.Open(store.File("roads.dbf")));
    EXPECT_EQ(t.GetFieldCount(), 5);
    EXPECT_EQ(Field(t, 2, "NOTE"), "third note");
}

// The lock retry policy is cut to two tries 1 ms apart so the refusal comes at once; the saved
// policy is put back afterwards.
TEST_F(RebuildTest, ATableAnotherProgramHasOpenIsNotRebuilt)
{
    // Two handles exclude each other as two programs do. The other one
    // would go on writing into the file that becomes the backup.
    const FileRetryPolicy saved = GetFileRetryPolicy();
    GetFileRetryPolicy().lockTries = 2;
    GetFileRetryPolicy().lockWait = std::chrono::milliseconds(1);
    std::vector<CStructureRow> rows = Unchanged();
    rows.push_back({Info("EXTRA", 'C', 4), -1});
    {
        CDbfTable other;
        // While this handle holds the table open, RebuildTable must refuse with message 1054 and
        // create neither work files nor backups.
        ASSERT_TRUE(other.Open(table));
        EXPECT_FALSE(RebuildTable(table, rows));
        EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1054});
        ExpectUntouched();
        EXPECT_FALSE(PathExists(dir.File("~T.dbf")));
        EXPECT_FALSE(PathExists(dir.File("T.~db")));
    }
    // Once it has let go, the rebuild is made.
    user.messages.clear();
    EXPECT_TRUE(RebuildTable(table, rows));
    GetFileRetryPolicy() = saved;
    EXPECT_TRUE(user.messages.empty());
    CDbfTable t;
    ASSERT_TRUE(t.Open(table));
    EXPECT_EQ(t.GetFieldCount(), 5);
}

// Each case starts from the fixture's files and loads its rows before spoiling them, so the rows
// are valid and only the files are bad. Each bad file must be refused with exactly the listed
// message and left byte for byte as spoiled, without any work file or backup created.
TEST_F(RebuildTest, BadFilesAreRefusedBeforeAnythingIsWritten)
{
    const struct {
        const char* name;
        std::function<void(const std::string& table, const std::string& memo)> spoil;
        std::vector<unsigned> messages;
    } cases[] = {
        {"a table cut short",
         [](const std::string& t, const std::string&) {
             const std::string bytes = ReadWholeFile(t);
             WriteWholeFile(t, bytes.substr(0, bytes.size() - 30));
         },
         {1044}},
        {"a missing memo file", [](const std::string&, const std::string& m) { RemoveFile(m); }, {1007}},
        {"a memo file cut to its header",
         [](const std::string&, const std::string& m) { WriteWholeFile(m, ReadWholeFile(m).substr(0, 512)); },
         {1028}},
        {"no table", [](const std::string& t, const std::string&) { RemoveFile(t); }, {1007}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWholeFile(table, oldTable);
        WriteWholeFile(memo, oldMemo);
        const std::vector<CStructureRow> rows = Unchanged();
        c.spoil(table, memo);
        const std::string spoiltTable = PathExists(table) ? ReadWholeFile(table) : "";
        const std::string spoiltMemo = PathExists(memo) ? ReadWholeFile(memo) : "";
        user.messages.clear();
        EXPECT_FALSE(RebuildTable(table, rows));
        EXPECT_EQ(user.MessageIds(), c.messages);
        EXPECT_EQ(PathExists(table) ? ReadWholeFile(table) : "", spoiltTable);
        EXPECT_EQ(PathExists(memo) ? ReadWholeFile(memo) : "", spoiltMemo);
        EXPECT_FALSE(PathExists(dir.File("~T.dbf")));
        EXPECT_FALSE(PathExists(dir.File("~T.fpt")));
        EXPECT_FALSE(PathExists(dir.File("T.~db")));
    }
}

// ApplyTableStructure first asks question 2004 with Yes, No and Cancel: Cancel gives StayOpen, No
// gives CloseUnchanged, and neither changes a file.
TEST_F(RebuildTest, TheQuestionDecidesAndAReadOnlyTableStaysAsItIs)
{
    std::vector<CStructureRow> rows = Unchanged();
    rows.pop_back();
    user.answers = {IDCANCEL};
    EXPECT_EQ(ApplyTableStructure(table, rows), StructureAnswer::StayOpen);
    user.answers = {IDNO};
    EXPECT_EQ(ApplyTableStructure(table, rows), StructureAnswer::CloseUnchanged);
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{2004, 2004}));
    EXPECT_EQ(user.messages[0].type & MB_TYPEMASK, MB_YESNOCANCEL);
    ExpectUntouched();

    // A process running as root can write a file whatever its mode, so the read-only case is
    // checked only for other users.
    if (::geteuid() != 0) { // root writes anything
        ::chmod(ResolvePath(table).c_str(), 0444);
        user.messages.clear();
        user.answers = {IDYES};
        // With the table read-only, Yes leads to message 1044 and StayOpen, the files unchanged;
        // the mode is set back before the final Yes.
        EXPECT_EQ(ApplyTableStructure(table, rows), StructureAnswer::StayOpen);
        EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{2004, 1044}));
        ExpectUntouched();
        ::chmod(ResolvePath(table).c_str(), 0644);
    }

    user.messages.clear();
    user.answers = {IDYES};
    EXPECT_EQ(ApplyTableStructure(table, rows), StructureAnswer::Rebuilt);
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{2004}));
    // Only question 2004 is asked when no value would be lost, and the rebuild backs up the old
    // table.
    EXPECT_EQ(ReadWholeFile(dir.File("T.~db")), oldTable);
}

// CountChangedValues counts, per changed field, the values the new description would not keep: all
// four names lose letters at width 3, the deleted Beta included. Of VAL's "12.5", "3", "x" and "",
// only "x" is counted, and of NUM's 7 to 10 only 10 needs more than one place.
TEST_F(RebuildTest, NarrowedFieldsAskFirstAndNoLeavesTheTableWhole)
{
    std::vector<CStructureRow> rows = Unchanged();
    rows[0].info = Info("NAME", 'C', 3);    // every name cut, the deleted one's too
    rows[1].info = Info("VAL", 'N', 6, 2);  // "x" is no number
    rows[2].info = Info("NUM", 'N', 1);     // 10 does not fit
    const std::vector<CChangedValues> changed = CountChangedValues(table, rows);
    ASSERT_EQ(changed.size(), 3u);
    EXPECT_EQ(changed[0].field, "NAME");
    EXPECT_EQ(changed[0].count, 4);
    EXPECT_EQ(changed[1].field, "VAL");
    EXPECT_EQ(changed[1].count, 1);
    EXPECT_EQ(changed[2].field, "NUM");
    EXPECT_EQ(changed[2].count, 1);

    // After Yes to 2004 a second question, built by ChangedValuesQuestion with a "field: count"
    // line for each field in field order, asks Yes or No; No leaves the table open and every file
    // as it was.
    user.answers = {IDYES, IDNO};
    EXPECT_EQ(ApplyTableStructure(table, rows), StructureAnswer::StayOpen);
    ASSERT_EQ(user.messages.size(), 2u);
    const std::string& question = user.messages[1].text;
    EXPECT_EQ(question, ChangedValuesQuestion(changed));
    EXPECT_NE(question.find("NAME: 4\nVAL: 1\nNUM: 1\n"), std::string::npos) << question;
    EXPECT_EQ(user.messages[1].type & MB_TYPEMASK, MB_YESNO);
    ExpectUntouched();
    EXPECT_FALSE(PathExists(dir.File("T.~db")));

    // Yes twice: the values are cut as the user was told.
    user.messages.clear();
    user.answers = {IDYES, IDYES};
    EXPECT_EQ(ApplyTableStructure(table, rows), StructureAnswer::Rebuilt);
    EXPECT_EQ(user.messages.size(), 2u);
    CDbfTable t;
    ASSERT_TRUE(t.Open(table));
    EXPECT_EQ(Field(t, 2, "NAME"), "Gam");
    // "Gamma" is cut to "Gam", and 10 in a one-place number field is written as "*".
    EXPECT_EQ(Field(t, 3, "NUM"), "*");
}

// Wider text, a wider number with more decimals and a new field lose no value, so
// CountChangedValues finds nothing and only question 2004 is asked.
TEST_F(RebuildTest, FieldsKeptOrMadeWiderAskNothingMore)
{
    std::vector<CStructureRow> rows = Unchanged();
    rows[0].info = Info("NAME", 'C', 20);
    rows[2].info = Info("NUM", 'N', 8, 2);
    rows.push_back({Info("EXTRA", 'C', 4), -1});
    EXPECT_TRUE(CountChangedValues(table, rows).empty());
    user.answers = {IDYES};
    EXPECT_EQ(ApplyTableStructure(table, rows), StructureAnswer::Rebuilt);
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{2004}));
}

// Each case changes one field of a loaded table and expects either no entry or a single entry for
// that field with the number of values lost. Blank values are never counted: to C(6) only
// "Vilnius" is cut, to N(5) the three non-blank texts fail, and to L "Y" passes, leaving two.
// Numbers 1.234, 2.5, "" and -7 lose decimals at N(8,1) once and at N(3) twice.
TEST(ChangedValues, EachConversionCountsTheValuesItWouldNotKeep)
{
    CTempDir dir;
    CScriptedUserServices user;
    const std::string path = dir.File("v.dbf");
    MakeTable(path,
              FieldList({{"T", 'C', 10, 0}, {"D", 'N', 8, 3}, {"W", 'D', 8, 0}, {"L", 'L', 1, 0}, {"F", 'F', 12, 0}}),
              {{"Vilnius", "1.234", "20060315", "T", "2.5"},
               {"Kaunas", "2.5", "", "", "1.234567"},
               {"", "", "", "F", ""},
               {"Y", "-7", "19991231", "", "-3"}});
    struct Case {
        const char* name;
        int field;
        CDbfFieldInfo info;
        int changed;
    };
    const Case cases[] = {
        {"text cut", 0, Info("T", 'C', 6), 1},
        {"text kept", 0, Info("T", 'C', 7), 0},
        {"texts that are no number", 0, Info("T", 'N', 5), 3},
        {"texts that are no logical value", 0, Info("T", 'L', 1), 2},
        {"texts that are no date", 0, Info("T", 'D', 8), 3},
        {"texts into a memo", 0, Info("T", 'M', 10), 0},
        {"decimals dropped", 1, Info("D", 'N', 8, 1), 1},
        {"numbers rounded whole", 1, Info("D", 'N', 3), 2},
        {"numbers too wide", 1, Info("D", 'N', 1), 3},
        {"numbers made wider", 1, Info("D", 'N', 12, 4), 0},
        {"numbers as text", 1, Info("D", 'C', 8), 0},
        {"numbers as shorter text", 1, Info("D", 'C', 5), 3},
        {"dates as text", 2, Info("W", 'C', 8), 0},
        {"dates cut", 2, Info("W", 'C', 4), 2},
        {"logical values as text", 3, Info("L", 'C', 1), 0},
        {"exponent numbers as fixed", 4, Info("F", 'N', 10, 2), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTableStructure list;
        ASSERT_TRUE(list.Load(path));
        std::vector<CStructureRow> rows = list.GetRows();
        rows[static_cast<size_t>(c.field)].info = c.info;
        const std::vector<CChangedValues> changed = CountChangedValues(path, rows);
        if (c.changed == 0) {
            EXPECT_TRUE(changed.empty());
            continue;
        }
        ASSERT_EQ(changed.size(), 1u);
        EXPECT_EQ(changed[0].field, NameOf(c.info));
        EXPECT_EQ(changed[0].count, c.changed);
    }
    // Counting shows no message, and a table that cannot be opened gives an empty list.
    EXPECT_TRUE(user.messages.empty());
    EXPECT_TRUE(CountChangedValues(dir.File("none.dbf"), {}).empty());
}

// A table whose bytes in one range cannot be read.
class CHoledStream : public CMemoryStream {
public:
    // Reads touching the range from from up to but not including to return 0 bytes, as a failed
    // read does; writes go through unchanged.
    CHoledStream(std::vector<unsigned char> data, int64_t from, int64_t to)
        : CMemoryStream(std::move(data)), m_from(from), m_to(to)
    {
    }
    size_t Read(void* buffer, size_t count) override
    {
        if (Hits(Tell(), count))
            return 0;
        return CMemoryStream::Read(buffer, count);
    }
    size_t ReadAt(void* buffer, size_t count, int64_t offset) const override
    {
        return Hits(offset, count) ? 0 : CMemoryStream::ReadAt(buffer, count, offset);
    }

private:
    // True when [offset, offset + count) overlaps [m_from, m_to): with from 102 and to 103, a
    // 15-byte read at 100 hits, while one at 103 does not.
    bool Hits(int64_t offset, size_t count) const
    {
        return offset < m_to && offset + static_cast<int64_t>(count) > m_from;
    }
    int64_t m_from, m_to;
};

// Three records go into a memory stream, and one byte inside the second record's NAME is made
// unreadable (offset 0 of a record is its deletion mark). CopyIntoStructure must go on past it,
// count it in unreadable and show no message.
TEST(RebuildCopyTest, AnUnreadableRecordKeepsItsPlaceBlankAndDeleted)
{
    const std::vector<CDbfFieldInfo> fields = FieldList({{"NAME", 'C', 10, 0}, {"N", 'N', 4, 0}});
    auto memory = std::make_unique<CMemoryStream>();
    // bytes points into the stream that DbfCreateStream now owns, so it is used only inside the
    // block while made keeps that stream alive.
    CMemoryStream* bytes = memory.get();
    {
        std::unique_ptr<DbfHandle> made = DbfCreateStream(std::move(memory), nullptr, fields.data());
        ASSERT_TRUE(made);
        const char* names[] = {"one", "two", "three"};
        for (int n = 0; n < 3; ++n) {
            DbfAppendBlank(*made);
            DbfPutString(*made, 0, names[n]);
            DbfPutLong(*made, 1, n + 1);
            ASSERT_TRUE(DbfWriteRecord(*made));
        }
        std::vector<unsigned char> data = bytes->Data();
        const int64_t second = DbfRecordOffset(*made, 1);
        // One byte of the second record's name cannot be read.
        std::unique_ptr<DbfHandle> source =
            DbfOpenStream(std::make_unique<CHoledStream>(data, second + 2, second + 3), nullptr);
        ASSERT_TRUE(source);
        std::unique_ptr<DbfHandle> target = DbfCreateStream(std::make_unique<CMemoryStream>(), nullptr, fields.data());
        ASSERT_TRUE(target);
        const std::vector<CStructureRow> rows = {{fields[0], 0}, {fields[1], 1}};
        CScriptedUserServices user;
        int unreadable = -1;
        ASSERT_TRUE(CopyIntoStructure(*source, *target, rows, unreadable));
        EXPECT_EQ(unreadable, 1);
        EXPECT_TRUE(user.messages.empty());
        ASSERT_EQ(target->RecordCount(), 3);
        const struct {
            bool deleted;
            const char* name;
            const char* n;
        } expected[] = {{false, "one", "1"}, {true, "", ""}, {false, "three", "3"}};
        for (int n = 0; n < 3; ++n) {
            ASSERT_TRUE(DbfReadRecord(*target, n));
            EXPECT_EQ(target->IsDeleted(), expected[n].deleted) << n;
            EXPECT_EQ(Trimmed(DbfGetString(*target, 0)), expected[n].name) << n;
            EXPECT_EQ(Trimmed(DbfGetString(*target, 1)), expected[n].n) << n;
        }
    }
}

// Records wider than a run holds a few thousand of: the copy writes them
// in several runs, and each keeps its place, its mark and its values.
TEST(RebuildCopyTest, ATableOfManyRunsKeepsEveryRecord)
{
    const std::vector<CDbfFieldInfo> fields = FieldList({{"ID", 'N', 6, 0}, {"TEXT", 'C', 250, 0}});
    const std::vector<CDbfFieldInfo> wider = FieldList({{"ID", 'N', 6, 0}, {"TEXT", 'C', 254, 0}});
    std::unique_ptr<DbfHandle> source = DbfCreateStream(std::make_unique<CMemoryStream>(), nullptr, fields.data());
    ASSERT_TRUE(source);
    const int records = 10000;
    const auto deleted = [](int n) { return n % 7 == 3 || n == 0 || n == records - 1; };
    // The table is locked once and records are written with DbfWriteHere, instead of a lock per
    // record, then flushed and unlocked.
    ASSERT_TRUE(DbfLock(*source));
    for (int n = 0; n < records; ++n) {
        DbfAppendBlank(*source);
        DbfPutLong(*source, 0, n);
        DbfPutString(*source, 1, "eilute " + std::to_string(n));
        // The first byte of the record buffer is the deletion mark, '*' for deleted and a space
        // otherwise.
        source->record[0] = deleted(n) ? '*' : ' ';
        ASSERT_TRUE(DbfWriteHere(*source));
    }
    ASSERT_TRUE(DbfFlush(*source) && DbfUnlock(*source));
    std::unique_ptr<DbfHandle> target = DbfCreateStream(std::make_unique<CMemoryStream>(), nullptr, wider.data());
    ASSERT_TRUE(target);
    const std::vector<CStructureRow> rows = {{wider[0], 0}, {wider[1], 1}};
    CScriptedUserServices user;
    int unreadable = -1;
    ASSERT_TRUE(CopyIntoStructure(*source, *target, rows, unreadable));
    EXPECT_EQ(unreadable, 0);
    EXPECT_TRUE(user.messages.empty());
    ASSERT_EQ(target->RecordCount(), records);
    // The count is checked again after the header is read back from the stream, so the header
    // written holds the same count as the handle.
    ASSERT_TRUE(DbfRefreshHeader(*target));
    EXPECT_EQ(target->RecordCount(), records);
    for (int n = 0; n < records; ++n) {
        ASSERT_TRUE(DbfReadRecord(*target, n));
        ASSERT_EQ(target->IsDeleted(), deleted(n)) << n;
        ASSERT_EQ(DbfGetInt(*target, 0), n);
        ASSERT_EQ(Trimmed(DbfGetString(*target, 1)), "eilute " + std::to_string(n));
    }
}

} // namespace

// Links planted at the work files' names must be left as they are, with their targets unchanged,
// while the rebuild still succeeds without a message.
TEST_F(RebuildTest, ARebuildMakesItsWorkFilesAnewThroughNoLinkPlantedAtTheirNames)
{
    const CPlantedLinks links(dir.Path(), {"~T.dbf", "~T.fpt"});
    std::vector<CStructureRow> rows = Unchanged();
    rows.push_back({Info("EXTRA", 'C', 4), -1});
    ASSERT_TRUE(RebuildTable(table, rows));
    EXPECT_TRUE(user.messages.empty());
    EXPECT_TRUE(links.Untouched());
    CDbfTable t;
    ASSERT_TRUE(t.Open(table));
    EXPECT_EQ(t.GetFieldCount(), 5);
    EXPECT_EQ(Field(t, 2, "NOTE"), "third note");
}

// A first pass with failing index -1 fails no write and only counts writes to files whose name
// starts with '~', the work files. The loop then fails each of those writes in turn with ENOSPC
// and expects one message naming the work file and holding the full-disk text in code page 1257,
// with the old files untouched.
TEST_F(RebuildTest, AFailedRebuildSaysInLithuanianWhatFailedOnWhichFile)
{
    // A full disk at each write of the new table and its memo file, and a
    // failed rename that puts the new table in place.
    int writes = 0;
    {
        const CFailingWrite count([](const std::string& name) { return name[0] == '~'; }, -1);
        std::vector<CStructureRow> rows = Unchanged();
        ASSERT_TRUE(RebuildTable(table, rows));
        writes = count.Writes();
        // The second rebuild runs with backups already present, so the failing rebuilds below meet
        // the same files.
        ASSERT_TRUE(RebuildTable(dir.File("T.dbf"), rows)); // the backups of a second rebuild stand as before
    }
    // The two rebuilds rewrote the table and memo file, so the fixture's copies are taken again
    // before ExpectUntouched compares them.
    oldTable = ReadWholeFile(table);
    oldMemo = ReadWholeFile(memo);
    for (int failing = 0; failing < writes; ++failing) {
        SCOPED_TRACE(failing);
        user.messages.clear();
        const CFailingWrite write([](const std::string& name) { return name[0] == '~'; }, failing, ENOSPC);
        EXPECT_FALSE(RebuildTable(table, Unchanged()));
        ASSERT_EQ(user.messages.size(), 1u);
        const std::string& said = user.messages[0].text;
        EXPECT_TRUE(said.find("~T.dbf") != std::string::npos || said.find("~T.FPT") != std::string::npos) << said;
        EXPECT_NE(said.find(Utf8ToCp1257("diske nebėra vietos")), std::string::npos) << said;
        ExpectUntouched();
    }
    user.messages.clear();
    // Renames from the new table's work file are refused, so the failure comes when the new table
    // would be put in place; the message must name T.dbf without an Input/output error text, and
    // the check is removed at once afterwards.
    SetRenameCheckForTesting([](std::string_view from, std::string_view) { return !from.ends_with("/~T.dbf"); });
    EXPECT_FALSE(RebuildTable(table, Unchanged()));
    SetRenameCheckForTesting(nullptr);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_NE(user.messages[0].text.find("T.dbf"), std::string::npos) << user.messages[0].text;
    EXPECT_EQ(user.messages[0].text.find("Input/output"), std::string::npos) << user.messages[0].text;
    ExpectUntouched();
}
