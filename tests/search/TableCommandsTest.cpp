// The commands of the attribute table on its rows: value tokens,
// statistics, copying, deleting, record information and the print pages.
#include "core/DbfEngine.h"
#include "platform/Path.h"
#include "search/FieldValueChange.h"
#include "search/TablePrintLayout.h"
#include "search/TableRowCommands.h"
#include "search/TableStatistics.h"
#include "shell/TableDocument.h"
#include "tests/mapdoc/DocTestSupport.h"
#include "tests/search/TableTestSupport.h"
#include "tests/shell/ClipboardDouble.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

// Names, a short and a decimal number and codes; the fields' last record
// is record 3.
class TableCommands : public CTableFixture {
protected:
    // Builds the four records every test of this fixture starts from; a test still calls Open() to
    // get doc and model on them, and can call SetUp again to start over.
    void SetUp() override
    {
        MakeLayer({{"NAME", 'C', 12, 0}, {"N", 'N', 5, 0}, {"V", 'N', 8, 2}, {"CODE", 'C', 6, 0}},
                  {{"Šilas", "2", "1.5", "A1"},
                   {"ąžuolas", "", "", "B22"},
                   {"Müller", "4", "10", "C333"},
                   {"liepa", "7", "0.25", ""}});
    }
    int Change(const Rows& rows, const std::string& field, const std::string& value, int scope = 0)
    {
        return ChangeFieldValue(*model, rows, field, Utf8ToCp1257(value), scope);
    }
};

TEST_F(TableCommands, ValueTokensChangeTheSelectedRecords)
{
    struct Case {
        const char* value;
        const char* field;
        Texts after;
        int written;
    };
    // Worked examples: "{=num(5" starts at 5 and adds one per row, giving 5, 6, 7, 8. "{=+" alone
    // adds 1 and counts an empty value as 0, so 2, "", 4, 7 become 3, 1, 5, 8. "{=+2.5" on V gives
    // 1.5 + 2.5 = 4.00 and "" + 2.5 = 2.50. Copying a field onto itself, an unknown field or an
    // unknown token writes nothing.
    const Case cases[] = {
        {"{=#101}", "NAME", {"Silas", "azuolas", "Müller", "liepa"}, 4},
        {"{=upper}", "NAME", {"ŠILAS", "ĄŽUOLAS", "MÜLLER", "LIEPA"}, 4},
        {"{=UPPER}", "NAME", {"ŠILAS", "ĄŽUOLAS", "MÜLLER", "LIEPA"}, 4},
        {"{=RECNO}", "N", {"1", "2", "3", "4"}, 4},
        {"{=recno}", "V", {"1.00", "2.00", "3.00", "4.00"}, 4},
        {"{=recno}", "CODE", {"1", "2", "3", "4"}, 4},
        {"{=[CODE]", "NAME", {"A1", "B22", "C333", ""}, 4},
        {"{=[CODE]}", "N", {"2", "", "4", "7"}, 4}, // no number there: nothing taken
        {"{=[NAME]", "NAME", {"Šilas", "ąžuolas", "Müller", "liepa"}, 0},
        {"{=[NERA]", "NAME", {"Šilas", "ąžuolas", "Müller", "liepa"}, 0},
        {"{=num(5", "N", {"5", "6", "7", "8"}, 4},
        {"{=NUM(", "N", {"1", "2", "3", "4"}, 4},
        {"{=num(-2)", "V", {"-2.00", "-1.00", "0.00", "1.00"}, 4},
        {"{=+", "N", {"3", "1", "5", "8"}, 4},
        {"{=+2.5", "V", {"4.00", "2.50", "12.50", "2.75"}, 4},
        {"{=kita}", "NAME", {"Šilas", "ąžuolas", "Müller", "liepa"}, 0},
        {"{=", "NAME", {"Šilas", "ąžuolas", "Müller", "liepa"}, 0},
        {"Kalnas", "NAME", {"Kalnas", "Kalnas", "Kalnas", "Kalnas"}, 4},
        {"12", "V", {"12.00", "12.00", "12.00", "12.00"}, 4},
    };
    // Every case writes to the file, so each one rebuilds the layer from the same four records.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        model.reset();
        doc.reset();
        ASSERT_NO_FATAL_FAILURE(MakeLayer({{"NAME", 'C', 12, 0}, {"N", 'N', 5, 0}, {"V", 'N', 8, 2},
                                           {"CODE", 'C', 6, 0}},
                                          {{"Šilas", "2", "1.5", "A1"},
                                           {"ąžuolas", "", "", "B22"},
                                           {"Müller", "4", "10", "C333"},
                                           {"liepa", "7", "0.25", ""}}));
        ASSERT_TRUE(Open());
        EXPECT_EQ(Change(AllRows(), c.field, c.value), c.written);
        // FileColumn reads what the file holds and Column reads what the grid shows; both must
        // agree after the write.
        EXPECT_EQ(FileColumn(c.field), c.after);
        // The grid reads its cells again.
        EXPECT_EQ(Column(c.field), c.after);
        EXPECT_TRUE(user.messages.empty());
    }
}

TEST_F(TableCommands, NumbersFollowTheWalkSelectedRowsInDisplayOrderAllInListOrder)
{
    ASSERT_TRUE(Open());
    // Sorting by name reverses the rows here, so row n shows record 3 - n.
    model->SortByColumn(0); // liepa, Müller, ąžuolas, Šilas
    ASSERT_EQ(RowRecordsOf({0, 1, 2, 3}), (Records{3, 2, 1, 0}));
    // Selected rows 1 and 3 are records 2 and 0, numbered in display order: record 2 gets 5 and
    // record 0 gets 6. Records 1 and 3 keep their values.
    EXPECT_EQ(Change({1, 3}, "N", "{=num(5"), 2);
    EXPECT_EQ(FileColumn("N"), (Texts{"6", "", "5", "7"}));

    // Every record of the list, deleted entries passed over.
    doc->MarkDeleted(2);
    // With scope 1 the single row passed does not matter: the list's records 0, 1 and 3 are
    // numbered 1, 2, 3 in list order. List entry 2 is marked deleted, so it is passed over and
    // record 2 keeps its 5.
    EXPECT_EQ(Change({0}, "N", "{=num(", 1), 3);
    EXPECT_EQ(FileColumn("N"), (Texts{"1", "2", "5", "3"}));
}

TEST_F(TableCommands, ANumberThatDoesNotFitStopsTheWalkWithOneMessage)
{
    ASSERT_TRUE(Open());
    // 2 + 99993 = 99995, the empty value gives 99993 and 4 gives 99997, but 7 + 99993 = 100000 has
    // six digits for a five-digit field. The walk stops there after three writes, and the message
    // names that number.
    EXPECT_EQ(Change(AllRows(), "N", "{=+99993"), 3);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_NE(user.messages[0].text.find("100000"), std::string::npos);
    // The records before stay, the rest as they were: no "*" written.
    EXPECT_EQ(FileColumn("N"), (Texts{"99995", "99993", "99997", "7"}));

    user.messages.clear();
    // 123456789 with V's two decimals cannot fit eight characters in any record, so it is refused
    // before the first write.
    EXPECT_EQ(Change(AllRows(), "V", "123456789"), 0);
    EXPECT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(FileColumn("V"), (Texts{"1.50", "", "10.00", "0.25"}));

    // A copied value too wide for its field leaves the record as it was,
    // in the file and in what the grid shows.
    user.messages.clear();
    // Gives record 2 a code of six digits, which CODE holds but N, five digits wide, does not.
    ASSERT_EQ(Change({2}, "CODE", "999999"), 1);
    // Row 1's code "B22" holds no number, so nothing is taken from it, but it counts as written;
    // row 2's 999999 is too wide and stops the walk with one message.
    EXPECT_EQ(Change({1, 2}, "N", "{=[CODE]"), 1);
    EXPECT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(FileColumn("N"), (Texts{"99995", "99993", "99997", "7"}));
    EXPECT_EQ(Column("N"), (Texts{"99995", "99993", "99997", "7"}));
}

TEST_F(TableCommands, NumbersTheFieldCannotHoldAreRefusedBeforeAnythingIsWritten)
{
    // A long text, a wide whole number, a short one, a wide one with decimals.
    const auto make = [this] {
        // Three records in four fields: T is 24 characters of text, W 20 whole digits, S 5 whole
        // digits and D 24 characters with two decimals.
        return MakeLayer({{"T", 'C', 24, 0}, {"W", 'N', 20, 0}, {"S", 'N', 5, 0}, {"D", 'N', 24, 2}},
                         {{"a", "1", "1", "1"}, {"b", "2", "2", "2"}, {"c", "3", "3", "3"}});
    };
    struct Case {
        const char* value;
        const char* field;
        // The number the one message names; none when all is written.
        const char* refused;
        Texts after;
    };
    // For example, "{=num(9223372036854775807" fits the first record, but the third would need
    // 9223372036854775809, past the 64-bit range, so the one message names that number and nothing
    // is written. In W, 9007199254740991 + 2 is the first whole number a double cannot hold
    // exactly; 9007199254740990 to 9007199254740992 all are exact.
    const Case cases[] = {
        // Past the 64-bit range: typed, or reached by the walk.
        {"{=num(9223372036854775807", "T", "9223372036854775809", {}},
        {"{=num(9223372036854775808", "T", "9223372036854775808", {}},
        {"{=num(99999999999999999999999", "T", "99999999999999999999999", {}},
        {"{=num(-9223372036854775809", "T", "-9223372036854775809", {}},
        {"{=num(9223372036854775805", "T", nullptr,
         {"9223372036854775805", "9223372036854775806", "9223372036854775807"}},
        {"{=num(-9223372036854775808", "T", nullptr,
         {"-9223372036854775808", "-9223372036854775807", "-9223372036854775806"}},
        // Numeric fields go through doubles: every whole number exact, or none written.
        {"{=num(9007199254740991", "W", "9007199254740993", {}},
        {"{=num(9007199254740990", "W", nullptr, {"9007199254740990", "9007199254740991", "9007199254740992"}},
        {"{=num(-9007199254740993", "D", "-9007199254740993", {}},
        // Wider than the field at either end.
        {"{=num(99998", "S", "100000", {}},
        {"{=num(-99999", "S", "-99999", {}},
        {"{=num(99997", "S", nullptr, {"99997", "99998", "99999"}},
        {"{=num(-9999", "S", nullptr, {"-9999", "-9998", "-9997"}},
        // An addend no double holds.
        {"{=+1e999", "T", "1e999", {}},
        {"{=+-1e999", "D", "-1e999", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " into " + c.field);
        model.reset();
        doc.reset();
        ASSERT_NO_FATAL_FAILURE(make());
        ASSERT_TRUE(Open());
        const Texts old = FileColumn(c.field);
        user.messages.clear();
        // A refused case must leave every record as it was: the check covers the whole walk before
        // the first write.
        if (c.refused) {
            EXPECT_EQ(Change(AllRows(), c.field, c.value), 0);
            EXPECT_EQ(user.messages.size(), 1u);
            for (const auto& message : user.messages)
                EXPECT_NE(message.text.find(std::string("\"") + c.refused), std::string::npos) << message.text;
            EXPECT_EQ(FileColumn(c.field), old);
        } else {
            EXPECT_EQ(Change(AllRows(), c.field, c.value), 3);
            EXPECT_TRUE(user.messages.empty());
            EXPECT_EQ(FileColumn(c.field), c.after);
        }
    }

    // Record numbers up to 10 into a field of one digit.
    model.reset();
    doc.reset();
    // Ten records with the one-digit field R at "0".
    ASSERT_NO_FATAL_FAILURE(MakeLayer({{"R", 'N', 1, 0}}, std::vector<Texts>(10, Texts{"0"})));
    ASSERT_TRUE(Open());
    user.messages.clear();
    // Record number 10 does not fit one digit, so none of the ten is written, not even 1 to 9.
    EXPECT_EQ(Change(AllRows(), "R", "{=recno}"), 0);
    EXPECT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(FileColumn("R"), Texts(10, "0"));
    // Rows 0 and 8 need only 1 and 9, which fit.
    EXPECT_EQ(Change({0, 8}, "R", "{=recno}"), 2);
    EXPECT_EQ(FileColumn("R")[8], "9");
}

TEST_F(TableCommands, TextThatIsNoNumberIsRefusedForANumberFieldAndNothingIsWritten)
{
    struct Case {
        const char* value;
        const char* field;
        const char* refusal; // null: taken
        Texts after;
    };
    // The two refusal texts the user sees, compared after conversion to code page 1257: one for
    // any number, one for a whole number.
    const char* const number = "Įveskite skaičių.";
    const char* const whole = "Įveskite sveikąjį skaičių.";
    // "12,5" and "1.5.2" are no numbers; surrounding spaces are trimmed from " 12.5 "; "-3e1" is
    // read as -30. A fraction for a field without decimals is refused, while "3.0" is the whole
    // number 3. "{=+0.5}" into N would give fractions, so it is refused before any write.
    const Case cases[] = {
        {"xyz", "N", whole, {"2", "", "4", "7"}},
        {"12,5", "V", number, {"1.50", "", "10.00", "0.25"}},
        {"2 aukštai", "N", whole, {"2", "", "4", "7"}},
        {"1.5.2", "V", number, {"1.50", "", "10.00", "0.25"}},
        {" 12.5 ", "V", nullptr, {"12.50", "12.50", "12.50", "12.50"}},
        {"-3e1", "N", nullptr, {"-30", "-30", "-30", "-30"}},
        // A field without decimals would store a fraction rounded.
        {"3.7", "N", whole, {"2", "", "4", "7"}},
        {"3,5", "N", whole, {"2", "", "4", "7"}},
        {"{=+0.5}", "N", whole, {"2", "", "4", "7"}},
        {"3.0", "N", nullptr, {"3", "3", "3", "3"}},
        {"{=+2}", "N", nullptr, {"4", "2", "6", "9"}},
        // An empty value is written as before.
        {"", "N", nullptr, {"0", "0", "0", "0"}},
        // Text fields take any text.
        {"xyz", "CODE", nullptr, {"xyz", "xyz", "xyz", "xyz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " into " + c.field);
        model.reset();
        doc.reset();
        // Rebuilds the fixture's four records after the resets above.
        ASSERT_NO_FATAL_FAILURE(SetUp());
        ASSERT_TRUE(Open());
        user.messages.clear();
        // A refusal writes no record; a value that is taken goes into all four.
        EXPECT_EQ(Change(AllRows(), c.field, c.value), c.refusal ? 0 : 4);
        EXPECT_EQ(FileColumn(c.field), c.after);
        EXPECT_EQ(Column(c.field), c.after);
        if (c.refusal) {
            ASSERT_EQ(user.messages.size(), 1u);
            EXPECT_EQ(user.messages[0].text, Utf8ToCp1257(c.refusal));
        } else {
            EXPECT_TRUE(user.messages.empty());
        }
    }
}

TEST_F(TableCommands, ADamagedTableIsRefusedOnceAndNothingChanges)
{
    // A table cut short opens with its whole records, read-only.
    std::string bytes = ReadWholeFile(tablePath);
    // Cutting five bytes leaves the last record incomplete, so only the three whole records are
    // listed.
    bytes.resize(bytes.size() - 5);
    WriteWholeFile(tablePath, bytes);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(doc->GetTable()->IsDamaged());
    // The damage is reported once, when the table opens.
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1030});
    EXPECT_EQ(AllRows().size(), 3u);
    user.messages.clear();
    // Each of the three refused commands gives the same message 1044, one per command, and writes
    // nothing.
    EXPECT_EQ(Change(AllRows(), "N", "{=num(1"), 0);
    EXPECT_EQ(Change(AllRows(), "NAME", "{=upper}"), 0);
    EXPECT_EQ(DeleteTableRows(*model, {0, 1}), 0);
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{1044, 1044, 1044}));
    EXPECT_EQ(model->RowCount(), 3);
    EXPECT_EQ(FileColumn("N"), (Texts{"2", "", "4"}));
    EXPECT_EQ(FileColumn("NAME"), (Texts{"Šilas", "ąžuolas", "Müller"}));
}

TEST_F(TableCommands, AReadOnlyTableIsRefusedOnceAndNothingChanges)
{
    // root ignores file permissions, so the read-only mode would not stop the writes.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes anything";
    // Makes the table file read-only for everyone; the mode is set back at the end of the test.
    ASSERT_EQ(::chmod(ResolvePath(tablePath).c_str(), 0444), 0);
    ASSERT_TRUE(Open());
    EXPECT_EQ(Change(AllRows(), "NAME", "Kalnas"), 0);
    EXPECT_EQ(DeleteTableRows(*model, {0, 1}), 0);
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{1044, 1044}));
    EXPECT_EQ(model->RowCount(), 4);
    EXPECT_EQ(FileColumn("NAME"), (Texts{"Šilas", "ąžuolas", "Müller", "liepa"}));
    ::chmod(ResolvePath(tablePath).c_str(), 0644);
}

TEST_F(TableCommands, TokensParse)
{
    // The fields of CValueToken a parse fills in; first is compared only when the number is in
    // range.
    struct Case {
        const char* value;
        CValueToken::Kind kind;
        const char* text;
        double number;
        long long first = 0;
        bool outOfRange = false;
    };
    // "{=#101} " with a trailing space, and "{=upper" without its brace, are kNothing: those
    // tokens must end the value. "{=[KODAS" and "{=num(12" need no closing sign. For "{=num(
    // +7.9x" the leading space is skipped, text keeps "+7.9" and first takes 7. An empty start
    // gives 1, and "{=+" alone adds 1.
    const Case cases[] = {
        {"Sodas", CValueToken::kPlain, "Sodas", 0},
        {"{=#101}", CValueToken::kLatin1, "", 0},
        {"{=#101} ", CValueToken::kNothing, "", 0},
        {"{=Upper}", CValueToken::kUpper, "", 0},
        {"{=ReCnO}", CValueToken::kRecordNumber, "", 0},
        {"{=[KODAS]", CValueToken::kCopyField, "KODAS", 0},
        {"{=[KODAS", CValueToken::kCopyField, "KODAS", 0},
        {"{=Num(12", CValueToken::kNumbering, "12", 0, 12},
        {"{=num(", CValueToken::kNumbering, "", 0, 1},
        {"{=num()", CValueToken::kNumbering, "", 0, 1},
        {"{=num( +7.9x", CValueToken::kNumbering, "+7.9", 0, 7},
        {"{=num(-9223372036854775808", CValueToken::kNumbering, "-9223372036854775808", 0, LLONG_MIN},
        {"{=num(0009223372036854775807", CValueToken::kNumbering, "0009223372036854775807", 0, LLONG_MAX},
        {"{=num(9223372036854775808", CValueToken::kNumbering, "9223372036854775808", 0, 1, true},
        {"{=num(-9223372036854775809", CValueToken::kNumbering, "-9223372036854775809", 0, 1, true},
        {"{=+", CValueToken::kIncrement, "", 1},
        {"{=+-0.5", CValueToken::kIncrement, "-0.5", -0.5},
        {"{=+1e999", CValueToken::kIncrement, "1e999", HUGE_VAL, 0, true},
        {"{=upper", CValueToken::kNothing, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const CValueToken token = ParseValueToken(c.value);
        EXPECT_EQ(token.kind, c.kind);
        EXPECT_EQ(token.text, c.text);
        EXPECT_DOUBLE_EQ(token.number, c.number);
        // Out of range, first holds no defined start, so only the flag is checked.
        if (!c.outOfRange) {
            EXPECT_EQ(token.first, c.first);
        }
        EXPECT_EQ(token.outOfRange, c.outOfRange);
    }
}

TEST_F(TableCommands, StatisticsCountEmptyValuesAsZeroOrPassThemOver)
{
    // The filter leaves records 0, 1 and 2; liepa, with N = 7, is not counted.
    ASSERT_TRUE(Open(CLayer::kDefaultFlags, "N <> 7"));
    CFieldStatistics s;
    // Empty values counted as zero: 2 + 0 + 4 = 6 over three records gives a mean of 2, with 0 the
    // minimum.
    ASSERT_TRUE(ComputeFieldStatistics(*doc->GetTable(), "N", true, s));
    EXPECT_EQ(s.caption, "N");
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.sum, 6);
    EXPECT_EQ(s.minimum, 0);
    EXPECT_EQ(s.maximum, 4);
    EXPECT_EQ(s.mean, "2");
    // Empty values passed over: 2 + 4 over two records gives 3.
    ASSERT_TRUE(ComputeFieldStatistics(*doc->GetTable(), "N", false, s));
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.minimum, 2);
    EXPECT_EQ(s.maximum, 4);
    EXPECT_EQ(s.mean, "3");

    // The mean with the field's decimals.
    ASSERT_TRUE(ComputeFieldStatistics(*doc->GetTable(), "V", false, s));
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.sum, 11.5);
    EXPECT_EQ(s.mean, "5.75");
    // 11.5 / 3 = 3.8333..., shown with V's two decimals as 3.83.
    ASSERT_TRUE(ComputeFieldStatistics(*doc->GetTable(), "V", true, s));
    EXPECT_EQ(s.mean, "3.83");

    // Texts only count; no counted record gives zeros.
    ASSERT_TRUE(ComputeFieldStatistics(*doc->GetTable(), "Code", true, s));
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.sum, 0);
    EXPECT_EQ(s.mean, "0");
    // Numbers the three filtered records 1, 2, 3, so that the filter below passes none.
    ASSERT_EQ(Change(AllRows(), "N", "{=num(1"), 3);
    ASSERT_TRUE(doc->GetTable()->SetFilter("N > 100"));
    ASSERT_TRUE(ComputeFieldStatistics(*doc->GetTable(), "V", false, s));
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.minimum, 0);
    EXPECT_EQ(s.maximum, 0);
    // With no record counted, every figure is zero, and the mean still takes V's two decimals.
    EXPECT_EQ(s.mean, "0.00");
    // A field the table does not have makes the call fail.
    EXPECT_FALSE(ComputeFieldStatistics(*doc->GetTable(), "NERA", false, s));
}

TEST_F(TableCommands, AMeanOfTwoAndAHalfWithTwoDecimalsShowsTwoFifty)
{
    MakeLayer({{"V", 'N', 8, 2}}, {{"2"}, {"3"}});
    ASSERT_TRUE(Open());
    CFieldStatistics s;
    ASSERT_TRUE(ComputeFieldStatistics(*doc->GetTable(), "V", true, s));
    // (2 + 3) / 2 = 2.5, shown with both of the field's decimals.
    EXPECT_EQ(s.mean, "2.50");
}

TEST_F(TableCommands, CopyingTakesTheCaptionsAndCellsOfColumnsWiderThanZero)
{
    ASSERT_TRUE(Open());
    // Sorted by N ascending, the empty value comes first: ąžuolas, then 2, 4 and 7.
    model->SortByColumn(1);
    // A width of 0 drops N, caption and cells alike; captions appear as Name, V and Code, not as
    // the field names in capitals.
    const std::vector<int> widths = {100, 0, 80, 60};
    EXPECT_EQ(Cp1257ToUtf8(TableCopyText(*model, AllRows(), widths)),
              "Name\tV\tCode\n"
              "ąžuolas\t\tB22\n"
              "Šilas\t1.50\tA1\n"
              "Müller\t10.00\tC333\n"
              "liepa\t0.25\t\n");
    // Rows come out in the order passed, row 3 (liepa) before row 1 (Šilas). Here only N and Code
    // are wider than zero.
    EXPECT_EQ(Cp1257ToUtf8(TableCopyText(*model, {3, 1}, {0, 10, 0, 10})), "N\tCode\n7\t\n2\tA1\n");

    // Deleted rows are gone from the copy; the clipboard gets UTF-8 text.
    CTestClipboard clipboard;
    // The queued IDYES answers the question the deletion asks.
    user.answers.push_back(IDYES);
    ASSERT_EQ(DeleteTableRows(*model, {0}), 1);
    EXPECT_TRUE(CopyTableRows(*model, AllRows(), widths));
    EXPECT_EQ(clipboard.held, "text/plain");
    EXPECT_EQ(clipboard.Text(), "Name\tV\tCode\nŠilas\t1.50\tA1\nMüller\t10.00\tC333\nliepa\t0.25\t\n");
}

TEST_F(TableCommands, DeletingAsksThenRemovesTheRowsWhoseRecordsWent)
{
    // The host registers the map as open, and the hint recorder logs the hints the map sends,
    // checked below for redraws.
    CCallLog log;
    CRecordingHost host(log);
    host.openMaps = {&map};
    CHintRecorder hints(map);

    // Objects that may not be edited.
    ASSERT_TRUE(Open(CLayer::kDefaultFlags & ~CLayer::kObjectsEditable));
    model->FetchAll();
    EXPECT_EQ(DeleteTableRows(*model, {1}), 0);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1021});

    ASSERT_TRUE(Open());
    model->FetchAll();
    user.messages.clear();
    // An empty row list deletes nothing, asks nothing and says nothing.
    EXPECT_EQ(DeleteTableRows(*model, {}), 0);
    EXPECT_TRUE(user.messages.empty());
    // No.
    user.answers.push_back(IDNO);
    EXPECT_EQ(DeleteTableRows(*model, {1, 3}), 0);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{2024});
    EXPECT_EQ(model->RowCount(), 4);
    EXPECT_TRUE(hints.hints.empty());

    user.answers.push_back(IDYES);
    // Rows 1 and 3 are records 1 and 3. Their list entries become -1, their rows leave the grid,
    // and one redraw hint goes out.
    EXPECT_EQ(DeleteTableRows(*model, {1, 3}), 2);
    EXPECT_EQ(Column("NAME"), (Texts{"Šilas", "Müller"}));
    EXPECT_EQ(ListRecords(), (Records{0, -1, 2, -1}));
    EXPECT_EQ(hints.hints, std::vector<uint32_t>{kHintRedraw});
    {
        // A separate table on the same file sees only records 0 and 2 as live.
        CDbfTable table;
        ASSERT_TRUE(table.Open(tablePath));
        std::vector<int> live;
        while (table.NextRecord())
            live.push_back(table.GetCurrentRecord());
        EXPECT_EQ(live, (std::vector<int>{0, 2}));
    }

    // A layer not shown redraws nothing.
    layer->SetFlag(CLayer::kShown, false);
    user.answers.push_back(IDYES);
    // The record is still deleted, but no second hint is sent for a layer that is not shown.
    EXPECT_EQ(DeleteTableRows(*model, {0}), 1);
    EXPECT_EQ(hints.hints.size(), 1u);
}

// Records another program deleted while their rows still show: the form
// is not opened on one, a value is not written into one (the walk stops
// there after one message), and their rows leave the grid. The file keeps
// them deleted, the other records as they were.
TEST_F(TableCommands, RecordsDeletedElsewhereAreNotEditedAndTheirRowsGo)
{
    ASSERT_TRUE(Open());
    model->FetchAll();
    {
        // A second handle deletes records 1 and 2 while the grid still lists them.
        CGdbSource other;
        ASSERT_TRUE(other.Open(path));
        ASSERT_TRUE(other.DeleteRecord(1));
        ASSERT_TRUE(other.DeleteRecord(2));
    }
    const Texts file = FileColumn("CODE");

    // Row 0's record is live, so the table moves onto record 0.
    EXPECT_TRUE(TakeLiveRecord(*model, 0));
    EXPECT_EQ(doc->GetTable()->GetCurrentRecord(), 0);
    // Record 1 was deleted elsewhere, so it gives message 1141 and its row leaves the grid.
    EXPECT_FALSE(TakeLiveRecord(*model, 1));
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1141});
    EXPECT_EQ(RowRecordsOf(AllRows()), (Records{0, 2, 3}));

    // Selected rows 0 and 1 (records 0 and 2): record 0 takes the value,
    // record 2 stops the walk.
    user.messages.clear();
    // Rows 0 and 1 are now records 0 and 2. Only record 0 is written before record 2 stops the
    // walk.
    EXPECT_EQ(Change({0, 1}, "CODE", "Z9"), 1);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1141});
    EXPECT_EQ(RowRecordsOf(AllRows()), (Records{0, 3}));
    EXPECT_EQ(FileColumn("CODE"), (Texts{"Z9", file[1], file[2], file[3]}));
    CDbfTable table;
    ASSERT_TRUE(table.Open(tablePath));
    for (const int record : {1, 2}) {
        ASSERT_TRUE(table.GoToRecord(record));
        EXPECT_TRUE(table.IsDeleted()) << record;
    }
}

// The program's table windows as the map asks them: the fixture's one.
class CTableWindowHost : public CRecordingHost {
public:
    // Keeps a reference to the fixture's pointer, not to the document, so later resets or
    // replacements of doc are seen. The host must not outlive that member.
    CTableWindowHost(CCallLog& log, const std::unique_ptr<CTableDoc>& table) : CRecordingHost(log), m_table(table) {}
    // The window counts as open only while a document exists and shows exactly this layer.
    bool IsAttributeTableOpen(const CLayer& layer) override { return m_table && m_table->GetLayer() == &layer; }
    void LayerRemoved(std::unique_ptr<CLayer> layer) override
    {
        // A removed layer goes to the one window there is, the fixture's document.
        HandOverRemovedLayer(std::move(layer), {m_table.get()});
    }

private:
    const std::unique_ptr<CTableDoc>& m_table;
};

TEST_F(TableCommands, AWindowWhoseLayerLeavesItsMapKeepsItsRowsAndChangesNothing)
{
    CCallLog log;
    CTableWindowHost host(log, doc);
    host.openMaps = {&map};
    // The layer in a group, its names under an alias, its codes hidden.
    map.AddLayer(MakeGroup("Gamta", 1), false);
    CLayer* group = map.GetLayer(0);
    ASSERT_TRUE(Open(CLayer::kDefaultFlags | CLayer::kHasAliases | CLayer::kHasHiddenFields));
    ASSERT_EQ(map.GetParentGroup(layer), group);
    layer->FieldAliases().SetAt("Name", "Pavadinimas");
    layer->HiddenFields().push_back("CODE");
    // The aliases and hidden fields are set after Open, so the document loads again. The old model
    // goes first because it refers to what the document holds.
    model.reset();
    ASSERT_TRUE(doc->LoadRecords(*layer, map));
    model = std::make_unique<CTableGridModel>(*doc);
    const Texts names = Column("NAME");
    const Texts file = FileColumn("NAME");
    // CODE is hidden, leaving three columns, and the alias replaces the caption of NAME.
    ASSERT_EQ(model->columnCount(), 3);
    ASSERT_EQ(model->ColumnCaption(0), "Pavadinimas");

    // The group may go alone, not with the layer whose window is open.
    EXPECT_TRUE(map.CanRemoveLayer(*group));
    EXPECT_FALSE(map.CanRemoveLayer(*group, true));
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1087});

    // Removed all the same, by a caller that does not ask: the window lets
    // the layer go and still shows its rows as the layer had them.
    ASSERT_TRUE(map.RemoveLayer(group, false, true, true));
    EXPECT_EQ(map.GetLayerCount(), 0);
    EXPECT_EQ(doc->GetLayer(), nullptr);
    EXPECT_EQ(doc->GetBoundMap(), nullptr);
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->ColumnCaption(0), "Pavadinimas");
    EXPECT_EQ(Column("NAME"), names);

    // Deleting and changing values need the layer: nothing asked, nothing written.
    user.messages.clear();
    user.answers.push_back(IDYES);
    // Even with IDYES queued, no question is asked and nothing is deleted once the layer is gone.
    EXPECT_EQ(DeleteTableRows(*model, {0, 1}), 0);
    EXPECT_EQ(Change(AllRows(), "NAME", "Kalnas"), 0);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(model->RowCount(), 4);
    EXPECT_EQ(ListRecords(), (Records{0, 1, 2, 3}));
    EXPECT_EQ(FileColumn("NAME"), file);

    // A map that goes away lets its layers go the same way.
    auto other = std::make_unique<CDrelDoc>();
    auto made = std::make_unique<CLayer>("Taškai", path, CLayer::kPoint);
    made->SetFlags(CLayer::kDefaultFlags | CLayer::kHasAliases);
    made->FieldAliases().SetAt("Name", "Vardas");
    CLayer& bound = *made;
    other->AddLayer(std::move(made), false);
    model.reset();
    ASSERT_TRUE(doc->LoadRecords(bound, *other));
    model = std::make_unique<CTableGridModel>(*doc);
    // Destroying the map clears the document's layer, as removal did, and the alias caption stays.
    other.reset();
    EXPECT_EQ(doc->GetLayer(), nullptr);
    EXPECT_EQ(model->ColumnCaption(0), "Vardas");
    EXPECT_EQ(Column("NAME"), names);
    EXPECT_EQ(DeleteTableRows(*model, {0}), 0);
}

TEST_F(TableCommands, RecordInformationTakesOneRow)
{
    ASSERT_TRUE(Open());
    model->FetchAll();
    std::vector<std::string> lines;
    // More than one row is refused with message 1069.
    EXPECT_FALSE(RecordInfoLines(*model, {0, 1}, lines));
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1069});
    EXPECT_FALSE(RecordInfoLines(*model, {}, lines));
    ASSERT_TRUE(RecordInfoLines(*model, {2}, lines));
    // Each line is a caption, a tab and the value, in code page 1257 (\xFC in Müller). V keeps its
    // two decimals.
    EXPECT_EQ(lines, (Texts{"Name\tM\xFCller", "N\t4", "V\t10.00", "Code\tC333"}));
    // The rows' records come back in the order the rows were passed.
    EXPECT_EQ(RowRecords(*model, {3, 0}), (Records{3, 0}));
}

TEST(TablePrintLayout, ColumnsScaleToThePrinterAndTheFontAndSplitIntoParts)
{
    // 600-dpi printer, 96-dpi screen, 14-point font: twelve and a half times wider.
    const CTablePrintLayout layout({40, 80, 0, 48}, 96, 600, 140, 1600, 1001, 100, 25);
    EXPECT_EQ(layout.GetColumnWidth(0), 500);
    EXPECT_EQ(layout.GetColumnWidth(1), 1000);
    EXPECT_EQ(layout.GetColumnWidth(2), 0);
    // 500 + 1000 + 0 = 1500 fits a width of 1600; adding 600 would pass it, so column 3 starts the
    // second part.
    EXPECT_EQ(layout.GetColumnWidth(3), 600);
    // 500 + 1000 fit, the next passes the edge.
    ASSERT_EQ(layout.GetHorizontalPageCount(), 2);
    // (1001 - 1) / 100 rows less the header.
    EXPECT_EQ(layout.GetRowsPerPage(), 9);
    // 25 rows at 9 per page take three pages down, each in two parts across, making six pages.
    EXPECT_EQ(layout.GetPageCount(), 6);

    struct Part {
        int page, firstColumn, endColumn, firstRow, endRow;
    };
    // The parts across change fastest: page 2 is the second column part of the first rows, and
    // page 3 starts the next nine rows. Page 7 is past the end and gives an empty part.
    const Part parts[] = {{1, 0, 3, 0, 9}, {2, 3, 4, 0, 9}, {3, 0, 3, 9, 18}, {6, 3, 4, 18, 25}, {7, 0, 0, 0, 0}};
    for (const Part& p : parts) {
        SCOPED_TRACE(p.page);
        const CTablePrintLayout::CPagePart part = layout.GetPagePart(p.page);
        EXPECT_EQ(part.firstColumn, p.firstColumn);
        EXPECT_EQ(part.endColumn, p.endColumn);
        EXPECT_EQ(part.firstRow, p.firstRow);
        EXPECT_EQ(part.endRow, p.endRow);
    }
}

TEST(TablePrintLayout, AHugeFontStillPrintsARowAndATooWideColumnStandsAlone)
{
    // A row taller than the page.
    const CTablePrintLayout tall({100}, 96, 96, 70, 1000, 500, 800, 3);
    EXPECT_EQ(tall.GetRowsPerPage(), 1);
    EXPECT_EQ(tall.GetPageCount(), 3);

    // The middle column is wider than the page: a part of its own.
    const CTablePrintLayout wide({100, 5000, 100, 100}, 96, 96, 70, 1000, 500, 50, 1);
    ASSERT_EQ(wide.GetHorizontalPageCount(), 3);
    EXPECT_EQ(wide.GetPagePart(1).endColumn, 1);
    EXPECT_EQ(wide.GetPagePart(2).firstColumn, 1);
    EXPECT_EQ(wide.GetPagePart(2).endColumn, 2);
    EXPECT_EQ(wide.GetPagePart(3).endColumn, 4);

    // No rows: the header on one page.
    EXPECT_EQ(CTablePrintLayout({10}, 96, 96, 70, 1000, 500, 50, 0).GetPageCount(), 1);

    // Font heights in thousandths of an inch: 7 points, none, 14 points.
    EXPECT_EQ(PrintFontTenths(-97), 70);
    EXPECT_EQ(PrintFontTenths(0), 70);
    EXPECT_EQ(PrintFontTenths(194), 140);
    EXPECT_EQ(PrintRowHeight(30, 2), 40);
}

} // namespace
