// The record form's rules: rows, visible rows, key moves and saving.
#include "search/RecordForm.h"

#include "core/DbfEngine.h"
#include "core/DbfTable.h"
#include "platform/Codepage.h"
#include "platform/Path.h"
#include "platform/Stream.h"
#include "tests/core/FieldLists.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using RecordForm::Key;
using RecordForm::Move;

// Hidden names match fields regardless of letter case: "b" hides field B, so only A (0) and C (2)
// remain, still in table order.
TEST(RecordForm, RowsAreTheShownFieldsInTableOrder)
{
    CDbfTable table;
    ASSERT_TRUE(table.Create("",
                             FieldList({{"A", 'C', 5, 0}, {"B", 'C', 5, 0}, {"C", 'N', 4, 0}, {"D", 'C', 5, 0}}).data()));
    const std::vector<std::string> hidden = {"b", "D"};
    table.SetHiddenFields(&hidden);
    EXPECT_EQ(RecordForm::RowFields(table), (std::vector<int>{0, 2}));
    // Passing null clears the hidden list, so every field is a row again.
    table.SetHiddenFields(nullptr);
    EXPECT_EQ(RecordForm::RowFields(table), (std::vector<int>{0, 1, 2, 3}));
}

// Each case is {area, rowHeight, rows, visible, scrollMax}. Visible rows are area / rowHeight,
// rounded down: 240/20 and 250/20 both give 12. They are capped by the row count, but never fewer
// than three: 1 or 0 rows still give 3, 30/20 = 1 gives 3, and a zero row height gives 3 without
// dividing. ScrollMax is rows minus visible, never below zero: 40 - 12 = 28, 40 - 3 = 37, 1 - 3
// gives 0.
TEST(RecordForm, VisibleRowsFitTheAreaAndAreNeverFewerThanThree)
{
    struct Case {
        int area, rowHeight, rows, visible, scrollMax;
    };
    const Case cases[] = {
        {240, 20, 1, 3, 0},  {240, 20, 0, 3, 0},  {240, 20, 5, 5, 0},
        {240, 20, 12, 12, 0}, {240, 20, 40, 12, 28}, {250, 20, 40, 12, 28},
        {30, 20, 40, 3, 37},  {240, 0, 40, 3, 37},
    };
    for (const Case& c : cases) {
        const int visible = RecordForm::VisibleRows(c.area, c.rowHeight, c.rows);
        EXPECT_EQ(visible, c.visible) << c.area << " " << c.rows;
        EXPECT_EQ(RecordForm::ScrollMax(c.rows, visible), c.scrollMax) << c.area << " " << c.rows;
    }
}

// MoveFocus always takes 40 rows with 12 visible, so the scroll never passes 28. Tab and Backtab
// past either end hand the focus to the next or previous control and keep the scroll. Moving a row
// scrolls just enough to keep it visible: Tab from row 11 at scroll 0 reaches row 12, which is
// visible only at scroll 1. Page keys move both row and scroll by 12, then clamp each one.
// PageDown from 30 at scroll 25 gives row 42 → 39 and scroll 37 → 28. Down from 30 at scroll 0
// makes row 31 the last visible: 31 - 12 + 1 = 20.
TEST(RecordForm, KeysMoveTheFocusAndScrollByWholeRows)
{
    // 40 rows, 12 of them visible.
    struct Case {
        Key key;
        int row, scroll;
        Move::Kind kind;
        int toRow, toScroll;
    };
    const Case cases[] = {
        {Key::kTab, 0, 0, Move::kRow, 1, 0},
        {Key::kTab, 11, 0, Move::kRow, 12, 1},
        {Key::kTab, 39, 28, Move::kNextControl, 0, 28},
        {Key::kBacktab, 5, 0, Move::kRow, 4, 0},
        {Key::kBacktab, 12, 12, Move::kRow, 11, 11},
        {Key::kBacktab, 0, 0, Move::kPreviousControl, 0, 0},
        // Up and Down stop at the ends.
        {Key::kUp, 0, 0, Move::kRow, 0, 0},
        {Key::kUp, 20, 20, Move::kRow, 19, 19},
        {Key::kDown, 39, 28, Move::kRow, 39, 28},
        {Key::kDown, 11, 0, Move::kRow, 12, 1},
        // Pages scroll a page and move the focus a page, clamped.
        {Key::kPageDown, 0, 0, Move::kRow, 12, 12},
        {Key::kPageDown, 5, 0, Move::kRow, 17, 12},
        {Key::kPageDown, 30, 25, Move::kRow, 39, 28},
        {Key::kPageUp, 30, 25, Move::kRow, 18, 13},
        {Key::kPageUp, 5, 3, Move::kRow, 0, 0},
        // A focus row out of view first brings it in.
        {Key::kDown, 30, 0, Move::kRow, 31, 20},
    };
    for (const Case& c : cases) {
        const Move move = RecordForm::MoveFocus(c.key, c.row, 40, 12, c.scroll);
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.key) << " from " << c.row);
        EXPECT_EQ(move.kind, c.kind);
        // A move to another control carries no row worth checking, so only the scroll is compared.
        if (c.kind == Move::kRow) {
            EXPECT_EQ(move.row, c.toRow);
        }
        EXPECT_EQ(move.scroll, c.toScroll);
    }
    // Three rows on a panel of three: nothing scrolls.
    EXPECT_EQ(RecordForm::MoveFocus(Key::kPageDown, 0, 1, 3, 0).row, 0);
    // With no row to go to, whether one row or none, Tab leaves the panel at once.
    EXPECT_EQ(RecordForm::MoveFocus(Key::kTab, 0, 1, 3, 0).kind, Move::kNextControl);
    EXPECT_EQ(RecordForm::MoveFocus(Key::kTab, 0, 0, 3, 0).kind, Move::kNextControl);
}

// ScrollToShow(scroll, row, rows, visible) keeps the scroll when the row is already in view. Row
// 15 lies in 10..21, so the scroll stays 10. A row above the view becomes the top: row 5 gives 5.
// A row below becomes the bottom: 25 - 12 + 1 = 14. ClampScroll keeps a scroll within 0..rows -
// visible: 99 gives 28, -4 gives 0.
TEST(RecordForm, ScrollToShowMovesTheLeast)
{
    EXPECT_EQ(RecordForm::ScrollToShow(10, 5, 40, 12), 5);
    EXPECT_EQ(RecordForm::ScrollToShow(10, 15, 40, 12), 10);
    EXPECT_EQ(RecordForm::ScrollToShow(10, 25, 40, 12), 14);
    EXPECT_EQ(RecordForm::ScrollToShow(0, 39, 40, 12), 28);
    EXPECT_EQ(RecordForm::ClampScroll(99, 40, 12), 28);
    EXPECT_EQ(RecordForm::ClampScroll(-4, 40, 12), 0);
}

// Each test gets a fresh temporary t.dbf with three records. NAME C(10) holds "r0".."r2", VAL
// N(6,2) holds 0..2, and the memo NOTE holds "memo 0".."memo 2". The memo text goes to t.FPT,
// which a later test deletes.
class RecordFormSave : public ::testing::Test {
protected:
    RecordFormSave()
    {
        path = dir.File("t.dbf");
        CDbfTable table;
        EXPECT_TRUE(
            table.Create(path, FieldList({{"NAME", 'C', 10, 0}, {"VAL", 'N', 6, 2}, {"NOTE", 'M', 10, 0}}).data()));
        for (int i = 0; i < 3; ++i) {
            table.AppendBlank();
            table.SetField(0, "r" + std::to_string(i));
            table.SetFieldDouble(1, i);
            table.SetField(2, "memo " + std::to_string(i));
            EXPECT_TRUE(table.WriteRecord());
        }
    }
    // Reads one value as text, moving the table to that record first. Memo fields need GetMemo
    // because their text is not held in the record itself.
    std::string Text(CDbfTable& table, int record, int field)
    {
        EXPECT_TRUE(table.GoToRecord(record));
        std::string text;
        if (table.GetFieldType(field) == 'M')
            table.GetMemo(field, text);
        else
            table.GetFieldString(field, text);
        return text;
    }

    CTempDir dir;
    std::string path;
    // Records each message the code under test shows, so tests can check ids and texts.
    CScriptedUserServices user;
};

// Each RowValue is {field, changed, text}. Only rows marked changed are stored. VAL comes back
// with the field's two decimals ("7.50"), and the memo keeps its CR LF. A second table opened on
// the file shows what actually reached the disk.
TEST_F(RecordFormSave, OnlyChangedValuesAreWritten)
{
    CDbfTable table;
    ASSERT_TRUE(table.Open(path));
    ASSERT_TRUE(table.GoToRecord(1));
    // An edit left as it was sets nothing, whatever it holds.
    const std::vector<RecordForm::RowValue> rows = {
        {0, false, "kitas"}, {1, true, "7.5"}, {2, true, "naujas\r\ntekstas"}};
    ASSERT_TRUE(RecordForm::Save(table, 1, rows));
    CDbfTable check;
    ASSERT_TRUE(check.Open(path));
    EXPECT_EQ(Text(check, 1, 0), "r1");
    EXPECT_EQ(Text(check, 1, 1), "7.50");
    EXPECT_EQ(Text(check, 1, 2), "naujas\r\ntekstas");
    // No other record touched.
    EXPECT_EQ(Text(check, 0, 2), "memo 0");
    EXPECT_EQ(Text(check, 2, 0), "r2");
    EXPECT_EQ(Text(check, 2, 2), "memo 2");
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(RecordFormSave, ADamagedTableIsRefusedAndKeepsItsBytes)
{
    // Cutting five bytes off the end damages the table, yet Open still succeeds. Save must refuse
    // it with message 1044 and write not a single byte.
    std::string bytes = ReadWholeFile(path);
    bytes.resize(bytes.size() - 5);
    WriteWholeFile(path, bytes);
    CDbfTable table;
    ASSERT_TRUE(table.Open(path));
    user.messages.clear();
    EXPECT_FALSE(RecordForm::Save(table, 0, {{0, true, "x"}}));
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1044});
    EXPECT_EQ(ReadWholeFile(path), bytes);
}

TEST_F(RecordFormSave, AMemoWithoutItsMemoFileIsRefusedAndTheRecordKept)
{
    // Once the memo file is gone, GetMemo fails and clears its output. A save that changes the
    // memo is then refused with 1045, and the file stays byte-for-byte the same.
    ASSERT_EQ(std::remove(dir.File("t.FPT").c_str()), 0);
    const std::string bytes = ReadWholeFile(path);
    CDbfTable table;
    ASSERT_TRUE(table.Open(path));
    ASSERT_TRUE(table.GoToRecord(0));
    std::string memo = "?";
    EXPECT_FALSE(table.GetMemo(2, memo));
    EXPECT_EQ(memo, "");
    user.messages.clear();
    EXPECT_FALSE(RecordForm::Save(table, 0, {{0, true, "pakeistas"}, {2, true, "tekstas"}}));
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1045});
    EXPECT_EQ(ReadWholeFile(path), bytes);
    EXPECT_EQ(Text(table, 0, 0), "r0") << "the name stored before the memo failed is taken back";
    // Without the memo changed the record is written.
    EXPECT_TRUE(RecordForm::Save(table, 0, {{0, true, "pakeistas"}, {2, false, "tekstas"}}));
    // A save whose only change is the name does not touch the memo, so it succeeds. Only record 0
    // changes.
    CDbfTable check;
    ASSERT_TRUE(check.Open(path));
    EXPECT_EQ(Text(check, 0, 0), "pakeistas");
    EXPECT_EQ(Text(check, 1, 0), "r1");
}

TEST_F(RecordFormSave, ARefusedValueStoresNothingAndTheNextSaveWritesOnlyItsOwnValues)
{
    const std::string bytes = ReadWholeFile(path);
    CDbfTable table;
    ASSERT_TRUE(table.Open(path));
    user.messages.clear();
    // The name changed, the number too wide for N(6,2): nothing is stored.
    int refused = -1;
    // "1234567" has seven characters and cannot fit N(6,2). The save is refused, and refused
    // reports that row, 1. The valid name in row 0 is not stored either, on disk or in the record
    // buffer.
    EXPECT_FALSE(RecordForm::Save(table, 1, {{0, true, "kitas"}, {1, true, "1234567"}, {2, false, ""}}, &refused));
    EXPECT_EQ(refused, 1);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].text, Utf8ToCp1257("Reikšmė \"1234567\" netelpa lauke \"Val\"."));
    EXPECT_EQ(ReadWholeFile(path), bytes);
    EXPECT_EQ(Text(table, 1, 0), "r1");
    EXPECT_EQ(Text(table, 1, 1), "1.00");

    // The user gives up on that and saves another value of the record:
    // the name refused with the number is not written with it.
    ASSERT_TRUE(RecordForm::Save(table, 1, {{0, false, "kitas"}, {1, true, "3"}, {2, false, ""}}));
    // The second save marks the name unchanged, so the earlier "kitas" does not slip in with the
    // new number.
    CDbfTable check;
    ASSERT_TRUE(check.Open(path));
    EXPECT_EQ(Text(check, 1, 0), "r1");
    EXPECT_EQ(Text(check, 1, 1), "3.00");
}

// Numbers may carry a sign, a leading dot, an exponent and surrounding spaces. Commas, hex, inf,
// nan and trailing units are refused with "Įveskite skaičių.", and refused is set to row 1. A
// refusal also drops the name typed with it. An empty or blank entry is taken and stored as 0.00.
TEST_F(RecordFormSave, NumberFieldsTakeNumbersOnly)
{
    struct Case {
        const char* typed;
        bool taken;
        const char* stored; // as the field then holds it
    };
    const Case cases[] = {
        {"du", false, "0.00"},    {"12,5", false, "0.00"}, {"7.5 m", false, "0.00"}, {"-", false, "0.00"},
        {"0x10", false, "0.00"},  {"inf", false, "0.00"}, {"nan", false, "0.00"},    {" 7.5 ", true, "7.50"},
        {"-2", true, "-2.00"},    {"+3", true, "3.00"},   {".5", true, "0.50"},      {"1e2", true, "100.00"},
        // An empty value stays allowed.
        {"", true, "0.00"},       {"   ", true, "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CDbfTable table;
        ASSERT_TRUE(table.Open(path));
        // Taken cases write record 0, so each case compares with the file as it stands when that
        // case starts.
        const std::string bytes = ReadWholeFile(path);
        user.messages.clear();
        int refused = -1;
        EXPECT_EQ(RecordForm::Save(table, 0, {{0, true, "naujas"}, {1, true, c.typed}}, &refused), c.taken);
        if (!c.taken) {
            EXPECT_EQ(refused, 1);
            ASSERT_EQ(user.messages.size(), 1u);
            EXPECT_EQ(user.messages[0].text, Utf8ToCp1257("Įveskite skaičių."));
            EXPECT_EQ(ReadWholeFile(path), bytes);
            EXPECT_EQ(Text(table, 0, 0), "r0");
            continue;
        }
        EXPECT_EQ(refused, -1);
        EXPECT_TRUE(user.messages.empty());
        EXPECT_EQ(Text(table, 0, 1), c.stored);
        EXPECT_EQ(Text(table, 0, 0), "naujas");
    }
}

// A field without decimals takes whole numbers only: a fraction would be
// stored rounded, another number (another street's code) than the one typed.
TEST_F(RecordFormSave, FieldsWithoutDecimalsTakeWholeNumbersOnly)
{
    // GAT_KODAS is N(8,0) and MASTAS is F(12,0). With no decimals, only values that are exactly
    // whole are taken: "1e-1" is 0.1 and refused, while "-4.000" is stored as "-4". A refusal
    // shows "Įveskite sveikąjį skaičių." and reports refused as 0.
    const std::string codes = dir.File("adresai.dbf");
    {
        CDbfTable table;
        ASSERT_TRUE(table.Create(codes, FieldList({{"GAT_KODAS", 'N', 8, 0}, {"MASTAS", 'F', 12, 0}}).data()));
        table.AppendBlank();
        table.SetFieldDouble(0, 12);
        ASSERT_TRUE(table.WriteRecord());
    }
    struct Case {
        const char* typed;
        const char* stored; // null: refused
    };
    const Case cases[] = {
        {"3.7", nullptr}, {"3,5", nullptr}, {"0.5", nullptr}, {"-2.25", nullptr}, {"1e-1", nullptr}, {"du", nullptr},
        // A number that is exactly whole is that number.
        {"3", "3"}, {"3.0", "3"}, {" 1e2 ", "100"}, {"-4.000", "-4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CDbfTable table;
        ASSERT_TRUE(table.Open(codes));
        const std::string bytes = ReadWholeFile(codes);
        user.messages.clear();
        int refused = -1;
        EXPECT_EQ(RecordForm::Save(table, 0, {{0, true, c.typed}}, &refused), c.stored != nullptr);
        if (!c.stored) {
            EXPECT_EQ(refused, 0);
            ASSERT_EQ(user.messages.size(), 1u);
            EXPECT_EQ(user.messages[0].text, Utf8ToCp1257("Įveskite sveikąjį skaičių."));
            EXPECT_EQ(ReadWholeFile(codes), bytes);
            continue;
        }
        EXPECT_TRUE(user.messages.empty());
        EXPECT_EQ(Text(table, 0, 0), c.stored);
    }

    // An F field keeps the fraction, whatever decimals it shows.
    CDbfTable table;
    ASSERT_TRUE(table.Open(codes));
    user.messages.clear();
    // MASTAS is type F, so the no-decimals rule does not apply to it. The raw double read through
    // the handle must be exactly 3.7.
    EXPECT_TRUE(RecordForm::Save(table, 0, {{1, true, "3.7"}}));
    EXPECT_TRUE(user.messages.empty());
    CDbfTable check;
    ASSERT_TRUE(check.Open(codes));
    ASSERT_TRUE(check.GoToRecord(0));
    EXPECT_DOUBLE_EQ(DbfGetDouble(*check.GetHandle(), 1), 3.7);
}

// A table whose ".cpg" names DOS code page 775, which has no euro sign:
// a value with one is refused with its own message, before anything is
// stored, and no write error follows it.
TEST_F(RecordFormSave, TextTheTablesCodePageLacksIsRefusedBeforeAnythingIsStored)
{
    const std::string prices = dir.File("kainos.dbf");
    {
        CDbfTable table;
        ASSERT_TRUE(table.Create(prices, FieldList({{"PAVAD", 'C', 12, 0}, {"KAINA", 'C', 8, 0}}).data()));
        table.AppendBlank();
        ASSERT_TRUE(table.WriteRecord());
    }
    // The .cpg sibling names code page 775 for kainos.dbf. A value the code page lacks is refused
    // with message 1165 and refused set to row 1, even though row 0 was valid and comes first.
    WriteWholeFile(FindSiblingByExtension(prices, "cpg"), "775");
    CDbfTable table;
    ASSERT_TRUE(table.Open(prices));
    const std::string bytes = ReadWholeFile(prices);
    int refused = -1;
    EXPECT_FALSE(RecordForm::Save(table, 0, {{0, true, Utf8ToCp1257("Žuvis")}, {1, true, Utf8ToCp1257("5 €")}},
                                  &refused));
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1165});
    EXPECT_EQ(ReadWholeFile(prices), bytes);
    user.messages.clear();
    EXPECT_TRUE(RecordForm::Save(table, 0, {{0, true, Utf8ToCp1257("Žuvis")}, {1, true, "5 EUR"}}, &refused));
    EXPECT_TRUE(user.messages.empty());
    // The offset is the 32-byte header, plus 32 bytes per field descriptor for two fields (96 in
    // all), plus the terminator byte and the record's delete flag. That puts PAVAD at byte 98, and
    // its 12 bytes are padded with spaces.
    EXPECT_EQ(ReadWholeFile(prices).substr(32 * 3 + 1 + 1, 12), "\xCFuvis       ");
}

// One lock try makes the save fail at once while another handle holds the lock. Messages 1054 and
// then 1045 follow, and the buffer keeps "r2". The policy is restored afterwards so later tests
// lock normally.
TEST_F(RecordFormSave, AWriteThatFailsLeavesTheBufferAsBefore)
{
    FileRetryPolicy& policy = GetFileRetryPolicy();
    const FileRetryPolicy saved = policy;
    policy.lockTries = 1;
    CDbfTable table;
    ASSERT_TRUE(table.Open(path));
    {
        // Another writer holds the table while the record is saved.
        std::unique_ptr<DbfHandle> other = DbfOpen(path);
        ASSERT_TRUE(other && DbfLock(*other));
        user.messages.clear();
        EXPECT_FALSE(RecordForm::Save(table, 2, {{0, true, "kitas"}}));
        EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{1054, 1045}));
        EXPECT_EQ(Text(table, 2, 0), "r2");
        DbfUnlock(*other);
    }
    policy = saved;
    // This save changes only VAL, so the name refused before stays "r2" on disk.
    ASSERT_TRUE(RecordForm::Save(table, 2, {{1, true, "4"}}));
    CDbfTable check;
    ASSERT_TRUE(check.Open(path));
    EXPECT_EQ(Text(check, 2, 0), "r2");
    EXPECT_EQ(Text(check, 2, 1), "4.00");
}

// Reread throws away values set but not written, and stays on the current record (1).
TEST_F(RecordFormSave, RereadDropsWhatTheFileDoesNotHold)
{
    CDbfTable table;
    ASSERT_TRUE(table.Open(path));
    ASSERT_TRUE(table.GoToRecord(1));
    table.SetField(0, "niekada");
    ASSERT_TRUE(table.Reread());
    EXPECT_EQ(table.GetCurrentRecord(), 1);
    EXPECT_EQ(Text(table, 1, 0), "r1");
    // A new record not yet appended is blank again.
    table.AppendBlank();
    table.SetField(0, "naujas");
    ASSERT_TRUE(table.Reread());
    std::string text = "?";
    table.GetFieldString(0, text);
    EXPECT_EQ(text, "");
    ASSERT_TRUE(table.WriteRecord());
    EXPECT_EQ(table.GetRecordCount(), 4);
}

} // namespace
