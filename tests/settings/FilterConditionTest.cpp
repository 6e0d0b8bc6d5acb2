/*
 * Checks that filter conditions made the way the filter pages make them, and conditions loaded
 * from stored filter text, produce the same filter text and the same row displays in both
 * directions. Build sets a field and an operator on each condition. It then takes either a typed
 * value converted by SetTypedValue or a second field, and appends the condition with a conjunction
 * against the parcel layer, whose aliases appear in the displays. Shown collects one display per
 * row. Compiles asks the expression compiler whether a text is a logical expression over the
 * layer's table. The later tests cover removing and replacing rows, refused values, malformed
 * texts, and stored text the list keeps unread beside its rows.
 */
#include "settings/FilterCondition.h"

#include "core/DbfTable.h"
#include "core/Expr.h"
#include "tests/settings/ParcelLayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;
using C = CFilterCondition;

// A condition as a user makes it: a field, an operator, and either a
// typed value of the field's type or a second field.
struct Made {
    // The field name as stored in the table; the expected displays show the layer's alias instead
    // where it has one.
    const char* field;
    // Operator index; in the cases here 0 writes =, 1 writes <>, 2 writes >, 3 writes >=, 4 writes
    // <, 5 writes <= and 6 writes >>.
    int op;
    // kFirst, kAnd or kOr, given to Append separately; the first row written drops it even when it
    // is kAnd.
    int conjunction;
    // The value as the user typed it; not read when secondField is set, and may then be nullptr.
    const char* typed;
    // When set, the condition compares the field with this field, and the typed text is ignored.
    const char* secondField = nullptr;
};

// Maps a field of the parcel layer to its table type letter for SetTypedValue; an unknown field
// gives 0, a type SetTypedValue refuses.
char TypeOf(const std::string& field)
{
    // A linear search over a short fixed list; PAV and KODAS are both character fields.
    for (const auto& [name, type] : {std::pair{"PAV", 'C'}, {"PLOTAS", 'N'}, {"KAINA", 'F'}, {"ARCHYV", 'L'},
                                      {"DATA", 'D'}, {"PASTABA", 'M'}, {"KODAS", 'C'}})
        if (field == name)
            return type;
    return 0;
}

// The parcel layer gives the field aliases used in displays and the sklypai.dbf table that
// Compiles opens.
class FilterConditionTest : public ::testing::Test {
protected:
    // The conditions appended as the filter pages append them.
    CFilterConditionList Build(const std::vector<Made>& made)
    {
        CFilterConditionList list;
        for (const Made& m : made) {
            // A fresh condition for each row, so no value or flag from the previous row carries
            // over.
            C condition;
            condition.field = m.field;
            condition.op = m.op;
            // A second field is stored raw as the value with valueIsField set, so SetTypedValue is
            // not involved.
            if (m.secondField) {
                condition.value = m.secondField;
                condition.valueIsField = true;
            } else {
                // A refused value fails the test, but the condition is still appended with
                // whatever value it holds.
                EXPECT_TRUE(condition.SetTypedValue(TypeOf(m.field), m.typed)) << m.typed;
            }
            // The conjunction goes to Append apart from the condition, and the layer is passed
            // along; the expected displays show its aliases.
            list.Append(condition, m.conjunction, *parcels.layer);
        }
        return list;
    }
    static Names Shown(const CFilterConditionList& list)
    {
        // One display per row in row order; every row after the first starts with its conjunction
        // word.
        Names shown;
        for (int row = 0; row < list.GetCount(); ++row)
            shown.push_back(list.GetDisplay(row));
        return shown;
    }
    // The filter language's own verdict over the layer's table.
    bool Compiles(const std::string& text)
    {
        // The table is opened again on each call; a failed open fails the test, but compiling
        // still runs.
        CDbfTable table;
        EXPECT_TRUE(table.Open(parcels.dir.File("sklypai.dbf")));
        CExpr expr(&table, text);
        expr.RequireLogical();
        return expr.IsCompiled();
    }

    // Owns the test layer and its directory for the length of one test.
    CParcelLayer parcels;
};

TEST_F(FilterConditionTest, ConditionsGoOutAndComeBackTheSame)
{
    // Each case gives the rows as made, the filter text they must write, and their displays;
    // loading that text back must give both again.
    struct Case {
        const char* name;
        std::vector<Made> made;
        std::string text;
        Names shown;
    };
    // Values are written by type. Texts go in double quotes, or in single quotes when they hold a
    // double quote, and logicals go between points. Dates go in braces with month and day padded,
    // so 1999-1-2 becomes {1999-01-02}. Numbers take a decimal comma as a point and drop trailing
    // zeros, so 1,5 and 1.50 both write 1.5, and 2e3 writes 2000.
    const Case cases[] = {
        {"a text or a number, fields shown by alias",
         {{"PAV", 0, C::kFirst, "ab"}, {"PLOTAS", 2, C::kOr, "1000"}},
         "(PAV = \"ab\") .OR. (PLOTAS > 1000)",
         {"[Pavadinimas] = \"ab\"", "OR [Plotas, ha] > 1000"}},
        {"a logical between points", {{"ARCHYV", 0, C::kFirst, "T"}}, "(ARCHYV = .T.)", {"[ARCHYV] = .T."}},
        {"a text holding a double quote in single quotes",
         {{"PAV", 0, C::kFirst, "say \"hi\""}, {"KODAS", 1, C::kAnd, "it's"}},
         "(PAV = 'say \"hi\"') .AND. (KODAS <> \"it's\")",
         {"[Pavadinimas] = 'say \"hi\"'", "AND [KODAS] <> \"it's\""}},
        {"a text holding the end of a condition",
         {{"PAV", 0, C::kFirst, "a) .OR. (b"}},
         "(PAV = \"a) .OR. (b\")",
         {"[Pavadinimas] = \"a) .OR. (b\""}},
        {"decimal comma or point, trailing zeros dropped",
         {{"PLOTAS", 3, C::kFirst, "1,5"}, {"KAINA", 4, C::kAnd, " 1.50 "}, {"KAINA", 5, C::kOr, "2e3"}},
         "(PLOTAS >= 1.5) .AND. (KAINA < 1.5) .OR. (KAINA <= 2000)",
         {"[Plotas, ha] >= 1.5", "AND [KAINA] < 1.5", "OR [KAINA] <= 2000"}},
        {"another field, and contains",
         {{"KODAS", 0, C::kFirst, nullptr, "PAV"}, {"PAV", 6, C::kAnd, "yn"}},
         "(KODAS = PAV) .AND. (PAV >> \"yn\")",
         {"[KODAS] = [Pavadinimas]", "AND [Pavadinimas] >> \"yn\""}},
        {"a date between braces, which compares with a date field",
         {{"DATA", 0, C::kFirst, "2005-06-17"}, {"DATA", 4, C::kAnd, " 1999-1-2 "}},
         "(DATA = {2005-06-17}) .AND. (DATA < {1999-01-02})",
         {"[DATA] = {2005-06-17}", "AND [DATA] < {1999-01-02}"}},
        {"the first appended condition has no conjunction",
         {{"PLOTAS", 0, C::kAnd, "7"}},
         "(PLOTAS = 7)",
         {"[Plotas, ha] = 7"}},
        {"no rows", {}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Build appends every made condition; in the last case with rows, a first row made with
        // kAnd still writes no conjunction.
        const CFilterConditionList made = Build(c.made);
        EXPECT_EQ(made.GetFilterText(), c.text);
        EXPECT_EQ(Shown(made), c.shown);
        // Appending marks the list changed; an empty case appends nothing, so it is excused.
        EXPECT_TRUE(made.IsChanged() || c.made.empty());

        CFilterConditionList loaded;
        // Loading the written text must rebuild the same rows, which shows that the writer and the
        // reader agree.
        loaded.Load(c.text, *parcels.layer);
        EXPECT_EQ(loaded.GetFilterText(), c.text);
        EXPECT_EQ(Shown(loaded), c.shown);
        // Loading is not a change, and every case's text is read whole with nothing left unread.
        EXPECT_FALSE(loaded.IsChanged());
        EXPECT_FALSE(loaded.HasUnreadText());
        // An empty text has no expression to compile, so only non-empty texts go to the compiler.
        if (!c.text.empty()) {
            EXPECT_TRUE(Compiles(c.text)) << c.text;
        }
    }
}

TEST_F(FilterConditionTest, ALeadingMinusReadsBackAsAFieldReference)
{
    // The typed -5 is a number for the numeric field, so it is written bare after <>.
    const CFilterConditionList made = Build({{"PLOTAS", 1, C::kFirst, "-5"}});
    EXPECT_EQ(made.GetFilterText(), "(PLOTAS <> -5)");
    EXPECT_EQ(made.GetDisplay(0), "[Plotas, ha] <> -5");
    EXPECT_TRUE(Compiles(made.GetFilterText()));

    CFilterConditionList loaded;
    loaded.Load(made.GetFilterText(), *parcels.layer);
    EXPECT_EQ(loaded.GetFilterText(), "(PLOTAS <> -5)");
    // Read back, a bare value starting with a minus is taken as a field reference, so the display
    // brackets it even though the filter text is unchanged.
    EXPECT_EQ(loaded.GetDisplay(0), "[Plotas, ha] <> [-5]");
    EXPECT_TRUE(loaded.GetCondition(0).valueIsField);
}

TEST_F(FilterConditionTest, RemovingTheFirstRowTakesTheConjunctionOfTheNext)
{
    CFilterConditionList list =
        Build({{"PAV", 0, C::kFirst, "a"}, {"PLOTAS", 2, C::kOr, "3"}, {"KODAS", 0, C::kAnd, "B1"}});
    // Remove returns the row to select next; removing row 0 of three selects the new row 0.
    EXPECT_EQ(list.Remove(0), 0);
    // The former second row carried OR; now it starts the filter and its conjunction is no longer
    // written.
    EXPECT_EQ(list.GetFilterText(), "(PLOTAS > 3) .AND. (KODAS = \"B1\")");
    EXPECT_EQ(Shown(list), (Names{"[Plotas, ha] > 3", "AND [KODAS] = \"B1\""}));
    EXPECT_TRUE(Compiles(list.GetFilterText()));
    // The new first row reports kFirst, while the former third row keeps its AND.
    EXPECT_EQ(list.GetRowConjunction(0), C::kFirst);
    EXPECT_EQ(list.GetRowConjunction(1), C::kAnd);

    // Removing the last row selects the row before it; nothing is left at the end.
    EXPECT_EQ(list.Remove(1), 0);
    // Removing the only row returns -1, meaning there is no row left to select.
    EXPECT_EQ(list.Remove(0), -1);
    EXPECT_EQ(list.GetFilterText(), "");
    // Removing from an empty list also returns -1.
    EXPECT_EQ(list.Remove(0), -1);
}

TEST_F(FilterConditionTest, AReplacedRowKeepsItsConjunction)
{
    CFilterConditionList list = Build({{"PAV", 0, C::kFirst, "a"}, {"PLOTAS", 2, C::kOr, "3"}});
    // GetCondition hands back a copy, so editing it changes nothing until Replace is called.
    C edited = list.GetCondition(1);
    EXPECT_EQ(edited.field, "PLOTAS");
    EXPECT_EQ(edited.op, 2);
    // GetTypedText turns the stored value back into the text as typed; for a number it is the bare
    // digits.
    EXPECT_EQ(edited.GetTypedText(), "3");
    edited.op = 4;
    // Replace ignores the conjunction on the condition it receives, so row 1 keeps its OR.
    edited.conjunction = C::kAnd; // the row's own stays
    list.Replace(1, edited, *parcels.layer);
    C first = list.GetCondition(0);
    EXPECT_EQ(first.GetTypedText(), "a");
    // OR on the first row is ignored as well; the row still starts the filter with no conjunction.
    first.conjunction = C::kOr;
    list.Replace(0, first, *parcels.layer);
    // A row index past the end is ignored and leaves the text as it was.
    list.Replace(5, first, *parcels.layer);
    // Op 4 writes <, so the edited row reads PLOTAS < 3 under its old OR.
    EXPECT_EQ(list.GetFilterText(), "(PAV = \"a\") .OR. (PLOTAS < 3)");
}

TEST_F(FilterConditionTest, ValuesThatCannotBeWrittenMakeNoCondition)
{
    // Refused are numbers with letters, spaces, a thousands separator or infinity, and a text
    // holding both quote kinds, since neither delimiter could hold it. Memo and unknown types are
    // refused, as are dates the language would not read as dates and logicals holding a point.
    const struct {
        char type;
        const char* typed;
    } refused[] = {
        {'N', "abc"}, {'N', ""}, {'F', "1 000"}, {'N', "1,000.5"}, {'N', "12abc"}, {'N', "inf"},
        {'C', "both \" and '"}, {'M', "x"}, {0, "x"},
        // Dates are written only when the language reads them back as dates.
        {'D', ""}, {'D', "2005-02-30"}, {'D', "05-06-17"}, {'D', "2005-06"}, {'D', "2005/06/17"},
        {'D', "20050617"}, {'D', "2005-06-17x"}, {'D', "12005-06-17"}, {'D', "\"2005-06-17\""},
        // A point would end the logical there.
        {'L', "T."}, {'L', "a.)b"},
    };
    for (const auto& r : refused) {
        C condition;
        // A value set beforehand shows that a refused value leaves the old one untouched.
        condition.value = "before";
        EXPECT_FALSE(condition.SetTypedValue(r.type, r.typed)) << r.type << " " << r.typed;
        EXPECT_EQ(condition.value, "before");
    }
    C date;
    EXPECT_TRUE(date.SetTypedValue('D', "2005-06-17"));
    // An accepted date is stored with its braces, and GetTypedText strips them again.
    EXPECT_EQ(date.value, "{2005-06-17}");
    EXPECT_FALSE(date.valueIsField);
    EXPECT_EQ(date.GetTypedText(), "2005-06-17");
}

TEST_F(FilterConditionTest, AStoredDateReadsBackAsAValue)
{
    // Braces delimit the value as quotes do, up to the first closing one.
    CFilterConditionList list;
    list.Load("(DATA >= {2001-02-03}) .OR. (DATA = {1999-12-31})", *parcels.layer);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_FALSE(list.HasUnreadText());
    const C first = list.GetCondition(0);
    // The stored value keeps its braces and counts as a value, not as a field reference as a bare
    // -5 does.
    EXPECT_EQ(first.value, "{2001-02-03}");
    EXPECT_FALSE(first.valueIsField);
    EXPECT_EQ(first.GetTypedText(), "2001-02-03");
    EXPECT_EQ(list.GetDisplay(1), "OR [DATA] = {1999-12-31}");

    CFilterConditionList open;
    // A brace not closed before the closing parenthesis reads no row and leaves the text unread.
    open.Load("(DATA = {2001-02-03)", *parcels.layer);
    EXPECT_EQ(open.GetCount(), 0);
    EXPECT_TRUE(open.HasUnreadText());
}

TEST_F(FilterConditionTest, MalformedTextsLoadUpToTheFirstBadCondition)
{
    // A field name or a value may be up to 254 characters long; 255 is refused.
    const std::string word254(254, 'W'), word255(255, 'W');
    // Each case gives the text, how many rows are read before the first bad condition, and whether
    // any text is left unread.
    const struct {
        std::string text;
        int rows;
        bool unread;
    } cases[] = {
        {"PAV = \"a\")", 0, true},                             // no "("
        {"(PAV ~ \"a\")", 0, true},                            // unknown operator
        {"(PAV = \"a\") .AND. (PLOTAS => 3)", 1, true},        // the second one's operator
        {"(PAV = \"a\") .XOR. (PLOTAS > 3)", 1, true},         // unknown conjunction
        {"(PAV = \"a\") .AND.", 1, true},                      // the text ends in the word
        {"(" + word255 + " = 1)", 0, true},                    // a field name too long
        {"(" + word254 + " = 1)", 1, false},
        {"(PLOTAS = " + word255 + ")", 0, true},               // a value too long
        {"(PLOTAS = " + word254 + ")", 1, false},
        {"(PAV = \"a\"", 0, true},                             // no ")"
        {"(PAV = \"a) .AND. (b", 0, true},                      // the quote never closes before ")"
        {"(PAV = 1) (PLOTAS = 2", 1, true},
        {"(PAV =", 0, true},
        {"(PAV", 0, true},
        {"(", 0, true},
        {"   ", 0, false},
        {"(PAV  = 1)", 0, true},                               // an empty operator
        {"( = 1)", 0, true},                                   // an empty field
        {"(PAV = )", 0, true},                                 // an empty value
        // Parentheses a row would not hold whole.
        {"(PAV = LEFT(KODAS, 2))", 0, true},
        {"((PAV = \"a\") .OR. (PLOTAS > 3))", 0, true},
        {"(PAV = \"(\") .AND. (UPPER(KODAS) = \"B1\")", 1, true},
        {"  (PAV = 1)  .OR.  (PLOTAS = 2) ", 2, false},
        {"(PAV = 1) .OR.(PLOTAS = 2) .AND.(KODAS = 3)", 3, false}, // as the language reads it
        {"(PAV = 1) .OR.PLOTAS", 1, true},
        // More than one word where a row holds one: the language reads
        // another condition there, which the row would show as its value.
        {"(PAV = PLOTAS > 1)", 0, true},
        {"(PLOTAS = 1 .OR. KODAS = \"B1\")", 0, true},
        {"(PLOTAS = 1\t.OR.\tARCHYV)", 0, true},
        {"(PLOTAS = 1\t)", 0, true},
        {"(PLOTAS\t.OR.\tARCHYV = .T.)", 0, true},
        // The language ends a delimited value at its first closing delimiter.
        {"(PAV = \"a\" .OR. KODAS = \"b\")", 0, true},
        {"(PAV = \"x\"y\")", 0, true},
        {"(ARCHYV = .T. .OR. .F.)", 0, true},
        {"(DATA = {2005-06-17} .OR. {1999-01-01})", 0, true},
        {"(DATA >= {2005-06-\"a\") .AND. (PAV = \"b}\")", 0, true},
    };
    for (const auto& c : cases) {
        // Exactly the text's bytes, so reading past them shows.
        const std::vector<char> bytes(c.text.begin(), c.text.end());
        CFilterConditionList list;
        list.Load(std::string_view(bytes.data(), bytes.size()), *parcels.layer);
        // Rows read before the first bad condition are kept; the rest counts as unread text.
        EXPECT_EQ(list.GetCount(), c.rows) << c.text;
        EXPECT_EQ(list.HasUnreadText(), c.unread) << c.text;
        // No case marks the list changed, however much of its text was read.
        EXPECT_FALSE(list.IsChanged());
    }

    // Emptying a list that read nothing of its text is a change: the text goes.
    CFilterConditionList unread;
    // Text with no parenthesised condition reads no row, so the list is empty but still holds
    // text.
    unread.Load("POP > 5", *parcels.layer);
    EXPECT_TRUE(unread.IsEmpty());
    // RemoveAll on the empty list counts as a change because it discards the unread text.
    unread.RemoveAll();
    EXPECT_TRUE(unread.IsChanged());
    EXPECT_EQ(unread.GetFilterText(), "");
}

TEST_F(FilterConditionTest, TextTheListCannotShowIsKeptAndJoined)
{
    using Edit = std::function<void(CFilterConditionList&)>;
    // append and replace return edits that build a condition from typed text; a failed ASSERT
    // inside the lambda ends only that edit, not the test.
    const auto append = [this](const char* field, int op, int conjunction, const char* typed) {
        return [=, this](CFilterConditionList& list) {
            C condition;
            condition.field = field;
            condition.op = op;
            ASSERT_TRUE(condition.SetTypedValue(TypeOf(field), typed));
            list.Append(condition, conjunction, *parcels.layer);
        };
    };
    // The row that Remove returns is not used here.
    const auto remove = [](int row) { return [row](CFilterConditionList& list) { list.Remove(row); }; };
    const auto replace = [this](int row, const char* field, int op, const char* typed) {
        return [=, this](CFilterConditionList& list) {
            C condition;
            condition.field = field;
            condition.op = op;
            ASSERT_TRUE(condition.SetTypedValue(TypeOf(field), typed));
            list.Replace(row, condition, *parcels.layer);
        };
    };
    // Text with no condition the list can read, so all of it is kept unread.
    const std::string unreadable = "UPPER(PAV) = \"VILNIUS\"";
    // One readable row followed by text that is kept as it stands.
    const std::string mixed = "(PAV = \"a\") .AND. LEFT(KODAS, 1) = \"B\"";
    struct Case {
        const char* name;
        std::string stored;
        std::vector<Edit> edits;
        std::string text;
        Names shown;
    };
    // When rows follow the kept text, the kept part is wrapped in parentheses and each new row
    // brings its own conjunction, so UPPER(PAV) = "VILNIUS" plus PLOTAS > 50 under AND writes
    // (UPPER(PAV) = "VILNIUS") .AND. (PLOTAS > 50). A kept part that comes to start the filter
    // loses its conjunction and stands bare. The lowercase .or. is read, while a bare AND without
    // points stays part of the kept text.
    const Case cases[] = {
        {"a condition joined to a filter shown not at all",
         unreadable,
         {append("PLOTAS", 2, C::kAnd, "50")},
         "(UPPER(PAV) = \"VILNIUS\") .AND. (PLOTAS > 50)",
         {"AND [Plotas, ha] > 50"}},
        {"the filter read stays one whole beside the conditions joined",
         "PAV = \"a\" .OR. PLOTAS > 3",
         {append("KODAS", 0, C::kAnd, "B1"), append("KAINA", 4, C::kOr, "2")},
         "(PAV = \"a\" .OR. PLOTAS > 3) .AND. (KODAS = \"B1\") .OR. (KAINA < 2)",
         {"AND [KODAS] = \"B1\"", "OR [KAINA] < 2"}},
        {"with the rows read before the kept part",
         mixed,
         {append("PLOTAS", 2, C::kOr, "3")},
         "((PAV = \"a\") .AND. LEFT(KODAS, 1) = \"B\") .OR. (PLOTAS > 3)",
         {"[Pavadinimas] = \"a\"", "OR [Plotas, ha] > 3"}},
        {"a row read before it edited", mixed, {replace(0, "KODAS", 1, "X")},
         "(KODAS <> \"X\") .AND. LEFT(KODAS, 1) = \"B\"", {"[KODAS] <> \"X\""}},
        {"the kept part starting the filter loses its conjunction", mixed, {remove(0)}, "LEFT(KODAS, 1) = \"B\"", {}},
        {"a conjunction in any case, then a condition joined",
         "(PAV = \"a\") .or.  LEFT(KODAS, 1) = \"B\" ",
         {remove(0), append("PLOTAS", 2, C::kAnd, "3")},
         "(LEFT(KODAS, 1) = \"B\") .AND. (PLOTAS > 3)",
         {"AND [Plotas, ha] > 3"}},
        {"rows before the kept part removed one by one",
         "(PAV = \"a\") .OR. (PLOTAS > 3) AND UPPER(KODAS) = \"B1\"",
         {remove(1)},
         "(PAV = \"a\") AND UPPER(KODAS) = \"B1\"",
         {"[Pavadinimas] = \"a\""}},
        {"", "(PAV = \"a\") .OR. (PLOTAS > 3) AND UPPER(KODAS) = \"B1\"", {remove(0), remove(0)},
         "UPPER(KODAS) = \"B1\"", {}},
        {"a joined row edited keeps its conjunction",
         unreadable,
         {append("PLOTAS", 2, C::kOr, "50"), replace(0, "PLOTAS", 4, "5")},
         "(UPPER(PAV) = \"VILNIUS\") .OR. (PLOTAS < 5)",
         {"OR [Plotas, ha] < 5"}},
        {"the joined rows removed again", unreadable, {append("PLOTAS", 2, C::kAnd, "50"), remove(0)}, unreadable, {}},
        {"removing the whole filter drops the kept part too",
         mixed,
         {[](CFilterConditionList& list) { list.RemoveAll(); }, append("PLOTAS", 2, C::kAnd, "50")},
         "(PLOTAS > 50)",
         {"[Plotas, ha] > 50"}},
    };
    for (const Case& c : cases) {
        // The trace joins the case name with the stored text, because one case has no name.
        SCOPED_TRACE(c.name + (" " + c.stored));
        CFilterConditionList list;
        list.Load(c.stored, *parcels.layer);
        // Every stored text leaves something unread, so each case works with a kept part.
        ASSERT_TRUE(list.HasUnreadText());
        for (const Edit& edit : c.edits)
            edit(list);
        EXPECT_TRUE(list.IsChanged());
        EXPECT_EQ(list.GetFilterText(), c.text);
        EXPECT_EQ(Shown(list), c.shown);
        // Every text made by joining must still compile as a logical expression.
        EXPECT_TRUE(Compiles(c.text)) << c.text;

        CFilterConditionList again;
        // Reloading the result must write the same text again, however it is split between rows
        // and kept text.
        again.Load(c.text, *parcels.layer);
        EXPECT_EQ(again.GetFilterText(), c.text);
    }

    // Before the kept part no condition starts the filter.
    CFilterConditionList list;
    // Only kept text, so the list holds a filter but no rows.
    list.Load(unreadable, *parcels.layer);
    EXPECT_TRUE(list.HasFilter());
    EXPECT_TRUE(list.IsEmpty());
    // The first appended row keeps OR, because the kept part stands before it.
    append("PLOTAS", 2, C::kOr, "50")(list);
    EXPECT_EQ(list.GetRowConjunction(0), C::kOr);
}

} // namespace
