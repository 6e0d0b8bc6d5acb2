/*
 * Tests the layer filter page: how filter text becomes a list of condition rows, how its buttons
 * add, edit and remove rows, and how Ok writes the rows back into the layer's filter. The page's
 * controls are found by id and driven directly. While a CScriptedConditionDialog lives, it answers
 * the page's condition-dialog hook. InlineFilterPageTest instead adds a CLayerFilterPage whose own
 * controls build each condition. Each test follows one order: SetFilter, open the page, click,
 * then Ok and GetFilter to read back what was written.
 */
#include "tests/settings/widgets/SheetFixture.h"

#include "settings/FilterCondition.h"
#include "settings/widgets/LayerFilterPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <deque>
#include <optional>

namespace {

using Names = std::vector<std::string>;
using C = CFilterCondition;

// EnabledButtons returns these ids in the order they are passed, so each expected vector must list
// them in that same order.
constexpr int kList = 1044, kEdit = 1024, kAnd = 1047, kOr = 1048, kRemove = 1077, kRemoveAll = 1046, kNew = 1078;

// isField marks the value as another field's name. For example, the last Or of the first test
// compares PLOTAS with PLOTAS.
C Condition(const char* field, int op, const char* value, bool isField = false)
{
    C condition;
    condition.field = field;
    condition.op = op;
    condition.value = value;
    condition.valueIsField = isField;
    return condition;
}

// Dialog 319 as a test answers it: the answers in order (none cancels),
// each preset it was given recorded as its expression.
class CScriptedConditionDialog {
public:
    CScriptedConditionDialog()
    {
        // The hook is a single shared slot in LayerSheetHooks, so only one scripted dialog may be
        // alive at a time. The preset is recorded before any answer is taken, so a cancelled call
        // still leaves its preset. A condition with an empty field is recorded as "", which is
        // what New passes.
        LayerSheetHooks().filterCondition = [this](const CLayer& layer, C& condition, QWidget* parent) {
            EXPECT_TRUE(parent);
            presets.push_back(condition.field.empty() ? "" : condition.FormatExpr());
            // Running out of answers cancels, just as a queued nullopt does.
            if (answers.empty())
                return false;
            const std::optional<C> answer = answers.front();
            answers.pop_front();
            if (!answer)
                return false;
            // Only the four members that Condition sets are copied. Anything else in the caller's
            // condition stays as the page passed it.
            condition.field = answer->field;
            condition.op = answer->op;
            condition.value = answer->value;
            condition.valueIsField = answer->valueIsField;
            return true;
        };
    }
    // Clearing the hook lets later tests start with no condition dialog, so their buttons that
    // open it are disabled.
    ~CScriptedConditionDialog() { LayerSheetHooks().filterCondition = nullptr; }

    std::deque<std::optional<C>> answers;
    Names presets;
};

class FilterPagesTest : public CSheetFixture {
protected:
    // A failed ASSERT returns only from this helper, so the calling test carries on.
    void OpenFilterPage(CLayer& layer)
    {
        Open(layer);
        ASSERT_TRUE(sheet->SetActivePage(sheet->GetPageIndex(sheet->FindPage(LayerSheetPage::kFilter))));
    }
    Names Rows() const
    {
        // Rows are the list's display texts, in order, with field aliases such as "[Plotas, ha]"
        // in place of the field names.
        Names rows;
        auto* list = Control<QListWidget>(kList);
        for (int i = 0; i < list->count(); ++i)
            rows.push_back(FromQString(list->item(i)->text()));
        return rows;
    }
    std::vector<int> EnabledButtons(std::initializer_list<int> ids) const
    {
        std::vector<int> enabled;
        for (const int id : ids)
            if (Enabled(id))
                enabled.push_back(id);
        return enabled;
    }
    void Click(int id) { Control<QPushButton>(id)->click(); }
    void Select(int row) { Control<QListWidget>(kList)->setCurrentRow(row); }
};

TEST_F(FilterPagesTest, TheFilterPageButtonsWithAConditionDialog)
{
    parcel->SetFilter("(PAV = \"a\") .OR. (PLOTAS > 3)");
    OpenFilterPage(*parcel);
    EXPECT_EQ(Rows(), (Names{"[Pavadinimas] = \"a\"", "OR [Plotas, ha] > 3"}));
    EXPECT_EQ(Control<QListWidget>(kList)->currentRow(), 0);
    // No condition dialog: the buttons that open it are disabled.
    EXPECT_EQ(EnabledButtons({kNew, kAnd, kOr, kEdit, kRemove, kRemoveAll}), (std::vector<int>{kRemove, kRemoveAll}));

    // The page is opened again after the hook is installed, and the test expects all six buttons
    // to be enabled then.
    CScriptedConditionDialog dialog;
    OpenFilterPage(*parcel);
    EXPECT_EQ(EnabledButtons({kNew, kAnd, kOr, kEdit, kRemove, kRemoveAll}),
              (std::vector<int>{kNew, kAnd, kOr, kEdit, kRemove, kRemoveAll}));
    // Edit: the row's condition as the preset, the row's conjunction kept.
    dialog.answers = {Condition("KODAS", 1, "\"X\""), std::nullopt};
    // Edit acts on row 0, which became current when the page opened.
    Click(kEdit);
    Select(1);
    // A double-click on a row opens the same dialog as Edit.
    emit Control<QListWidget>(kList)->itemDoubleClicked(Control<QListWidget>(kList)->item(1));
    EXPECT_EQ(dialog.presets, (Names{"(PAV = \"a\")", ".OR. (PLOTAS > 3)"}));
    EXPECT_EQ(Rows(), (Names{"[KODAS] <> \"X\"", "OR [Plotas, ha] > 3"}));

    // Three answers for And, Or and Or: the nullopt cancels the first Or, so only two rows are
    // added.
    dialog.answers = {Condition("ARCHYV", 0, ".T."), std::nullopt, Condition("PLOTAS", 4, "PLOTAS", true)};
    Click(kAnd);
    Click(kOr); // cancelled
    Click(kOr);
    EXPECT_EQ(Rows(), (Names{"[KODAS] <> \"X\"", "OR [Plotas, ha] > 3", "AND [ARCHYV] = .T.",
                             "OR [Plotas, ha] < [Plotas, ha]"}));
    // The newest row, index 3 of four, becomes current.
    EXPECT_EQ(Control<QListWidget>(kList)->currentRow(), 3);
    SaveScreenshot(*sheet, "layer-filter-page-30786");

    // New: a cancelled dialog keeps the filter.
    dialog.presets.clear();
    // New here finds no answers and so cancels; its preset is "" and the four rows stay.
    Click(kNew);
    EXPECT_EQ(dialog.presets, Names{""});
    EXPECT_EQ(Rows().size(), 4u);

    // Removing the first row: the next one loses its OR.
    Select(0);
    // Rows go from four to three, and the former second row loses its leading "OR".
    Click(kRemove);
    EXPECT_EQ(Rows().front(), "[Plotas, ha] > 3");
    EXPECT_EQ(Control<QListWidget>(kList)->currentRow(), 0);
    // The rows are now Plotas, AND ARCHYV and OR Plotas<Plotas. Removing the last of them leaves
    // two rows, with row 1 current.
    Select(2);
    Click(kRemove);
    EXPECT_EQ(Control<QListWidget>(kList)->currentRow(), 1) << "the selection moves to the last row";
    ASSERT_TRUE(Ok(*parcel));
    EXPECT_EQ(parcel->GetFilter(), "(PLOTAS > 3) .AND. (ARCHYV = .T.)");

    // Removing the filter leaves only New.
    OpenFilterPage(*parcel);
    // Remove all must leave New as the only enabled button.
    Click(kRemoveAll);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(EnabledButtons({kNew, kAnd, kOr, kEdit, kRemove, kRemoveAll}), std::vector<int>{kNew});
    dialog.answers = {Condition("PAV", 6, "\"yn\"")};
    Click(kNew);
    EXPECT_EQ(Rows(), Names{"[Pavadinimas] >> \"yn\""});
    Click(kRemoveAll);
    ASSERT_TRUE(Ok(*parcel));
    // An emptied list writes an empty filter after Ok.
    EXPECT_EQ(parcel->GetFilter(), "");
}

TEST_F(FilterPagesTest, AFilterWrittenElsewhereStaysWhenTheListChanges)
{
    CScriptedConditionDialog dialog;
    // Only the parenthesised part reads as a row; the LEFT(...) part is kept but not shown.
    const std::string mixed = "(PAV = \"a\") .AND. LEFT(KODAS, 1) = \"B\"";
    parcel->SetFilter(mixed);
    OpenFilterPage(*parcel);
    EXPECT_EQ(Rows(), Names{"[Pavadinimas] = \"a\""});
    // An Ok with no change writes the mixed text back unchanged.
    ASSERT_TRUE(Ok(*parcel));
    EXPECT_EQ(parcel->GetFilter(), mixed);
    // The row it shows removed, the rest stays.
    OpenFilterPage(*parcel);
    // Removing the only shown row also drops the ".AND." that joined it to the hidden part.
    Click(kRemove);
    EXPECT_TRUE(Rows().empty());
    ASSERT_TRUE(Ok(*parcel));
    EXPECT_EQ(parcel->GetFilter(), "LEFT(KODAS, 1) = \"B\"");

    // One that shows nothing: a condition joins it, or it is removed.
    const std::string foreign = "UPPER(PAV) = \"VILNIUS\"";
    parcel->SetFilter(foreign);
    OpenFilterPage(*parcel);
    EXPECT_TRUE(Rows().empty());
    // With no rows but a non-empty filter, And, Or and Remove all are enabled, while Edit and
    // Remove are not.
    EXPECT_EQ(EnabledButtons({kAnd, kOr, kEdit, kRemove, kRemoveAll}), (std::vector<int>{kAnd, kOr, kRemoveAll}));
    ASSERT_TRUE(Ok(*parcel));
    EXPECT_EQ(parcel->GetFilter(), foreign);
    OpenFilterPage(*parcel);
    dialog.answers = {Condition("PLOTAS", 2, "50")};
    // The new row joins the hidden part, and the written filter wraps that part in parentheses.
    Click(kAnd);
    EXPECT_EQ(Rows(), Names{"AND [Plotas, ha] > 50"});
    ASSERT_TRUE(Ok(*parcel));
    EXPECT_EQ(parcel->GetFilter(), "(UPPER(PAV) = \"VILNIUS\") .AND. (PLOTAS > 50)");
    OpenFilterPage(*parcel);
    // Remove all drops the hidden part too, after which And has nothing to join.
    Click(kRemoveAll);
    EXPECT_FALSE(Enabled(kRemoveAll));
    EXPECT_FALSE(Enabled(kAnd));
    ASSERT_TRUE(Ok(*parcel));
    EXPECT_EQ(parcel->GetFilter(), "");
}

// Page 154 beside the sheet's filter page.
class InlineFilterPageTest : public FilterPagesTest {
protected:
    // Builds a fresh sheet with the inline page added after the sheet's own pages, at index 1, and
    // makes that page active. The size gives the screenshots a fixed frame.
    void OpenInline(CLayer& layer)
    {
        sheet = std::make_unique<CLayerPropSheet>();
        sheet->SetLayer(layer, &doc, 2);
        page = std::make_unique<CLayerFilterPage>(*sheet);
        sheet->AddPage(page.get());
        sheet->SetActivePage(1);
        sheet->resize(520, 460);
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        ASSERT_EQ(sheet->GetActivePage(), page.get());
    }
    // The page was built over *sheet and added to it, so it is destroyed while the sheet still
    // exists.
    ~InlineFilterPageTest() override
    {
        page.reset();
        sheet.reset();
    }
    // Fails unless exactly one item matches the alias exactly; a missing or duplicated alias stops
    // the helper.
    void ChooseField(int id, const char* alias)
    {
        auto* list = Control<QListWidget>(id);
        const QList<QListWidgetItem*> found = list->findItems(QString::fromUtf8(alias), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << alias;
        list->setCurrentItem(found.front());
    }
    // A condition typed into the controls.
    void Type(const char* alias, int op, const char* value)
    {
        ChooseField(1034, alias);
        // op is the offset from the first operator radio button. 1041 switches to value mode
        // before the value text is set.
        Control<QRadioButton>(1035 + op)->click();
        Control<QRadioButton>(1041)->click();
        Control<QComboBox>(1050)->setEditText(QString::fromUtf8(value));
    }
    std::unique_ptr<CLayerFilterPage> page;
};

TEST_F(InlineFilterPageTest, TheValueListIsSortedWithoutEqualNeighbours)
{
    OpenInline(*parcel);
    std::vector<QString> fields;
    for (int i = 0; i < Control<QListWidget>(1034)->count(); ++i)
        fields.push_back(Control<QListWidget>(1034)->item(i)->text());
    // The field list shows each field by its alias where it has one, such as "Plotas, ha" for
    // PLOTAS.
    EXPECT_EQ(fields, (std::vector<QString>{"Pavadinimas", "Plotas, ha", "KAINA", "ARCHYV", "DATA", "KODAS"}));

    Control<QRadioButton>(1041)->click();
    ChooseField(1034, "Pavadinimas");
    // The value combo stays empty until checkbox 1043 asks for it to be filled.
    EXPECT_EQ(Control<QComboBox>(1050)->count(), 0) << "filled only when asked";
    Control<QComboBox>(1050)->setEditText("Al");
    // Filling the combo keeps the text the user typed, as the next check shows.
    Control<QCheckBox>(1043)->click();
    const auto values = [this] {
        std::vector<std::string> texts;
        for (int i = 0; i < Control<QComboBox>(1050)->count(); ++i)
            texts.push_back(FromQString(Control<QComboBox>(1050)->itemText(i)));
        return texts;
    };
    EXPECT_EQ(values(), (Names{"Alksnynas", "Ber\xFE" "ynas", "\xC0\xFE" "uolynas"}));
    EXPECT_EQ(Control<QComboBox>(1050)->currentText(), "Al") << "the typed text stays";
    // Once filled, a change of field refills the combo with that field's values without another
    // click.
    ChooseField(1034, "KODAS");
    EXPECT_EQ(values(), (Names{"A1", "A2", "B1", "C3"}));
    SaveScreenshot(*sheet, "layer-filter-page-154");

    // The second field list in place of the values in field mode.
    Control<QRadioButton>(1042)->click();
    EXPECT_FALSE(Visible(1050));
    EXPECT_FALSE(Visible(1043));
    EXPECT_TRUE(Visible(1049));
    Control<QRadioButton>(1041)->click();
    EXPECT_TRUE(Visible(1050));
    EXPECT_FALSE(Visible(1049));
}

TEST_F(InlineFilterPageTest, ConditionsAreMadeOnThePage)
{
    OpenInline(*parcel);
    // Nothing chosen: nothing can be made.
    EXPECT_EQ(EnabledButtons({kAnd, kOr, kEdit, kRemove, kRemoveAll}), std::vector<int>{});
    // "1,5" is read with a comma as the decimal separator and is shown and written as 1.5.
    Type("Plotas, ha", 2, "1,5");
    // With an empty list only "Keisti" adds.
    EXPECT_EQ(EnabledButtons({kAnd, kOr, kEdit}), std::vector<int>{kEdit});
    Click(kEdit);
    EXPECT_EQ(Rows(), Names{"[Plotas, ha] > 1.5"});
    // A number that does not read makes nothing.
    Type("KAINA", 0, "abc");
    Click(kAnd);
    EXPECT_EQ(Rows().size(), 1u);

    // Another field.
    ChooseField(1034, "KODAS");
    // 1042 selects field mode. Or stays disabled until the second field list 1049 has a current
    // item.
    Control<QRadioButton>(1035)->click();
    Control<QRadioButton>(1042)->click();
    EXPECT_FALSE(Enabled(kOr)) << "no second field";
    ChooseField(1049, "Pavadinimas");
    Click(kOr);
    EXPECT_EQ(Rows(), (Names{"[Plotas, ha] > 1.5", "OR [KODAS] = [Pavadinimas]"}));

    // A row selected comes back into the controls and is changed there.
    Select(0);
    EXPECT_EQ(Control<QListWidget>(1034)->currentItem()->text(), "Plotas, ha");
    EXPECT_TRUE(Control<QRadioButton>(1037)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(1041)->isChecked());
    EXPECT_EQ(Control<QComboBox>(1050)->currentText(), "1.5");
    // A different operator is chosen, and Edit rewrites row 0 in place rather than adding a row.
    Control<QRadioButton>(1039)->click();
    Click(kEdit);
    Select(1);
    EXPECT_TRUE(Control<QRadioButton>(1042)->isChecked());
    EXPECT_EQ(Control<QListWidget>(1049)->currentItem()->text(), "Pavadinimas");
    // A value that contains double quotes is written inside single quotes, as the expected row and
    // filter show.
    Type("Pavadinimas", 1, "say \"x\"");
    Click(kEdit);
    EXPECT_EQ(Rows(), (Names{"[Plotas, ha] < 1.5", "OR [Pavadinimas] <> 'say \"x\"'"}));
    ASSERT_TRUE(Ok(*parcel));
    EXPECT_EQ(parcel->GetFilter(), "(PLOTAS < 1.5) .OR. (PAV <> 'say \"x\"')");
}

TEST_F(InlineFilterPageTest, AConditionJoinsAFilterTheListCannotShow)
{
    // Without parentheses around its parts, this filter yields no rows at all.
    parcel->SetFilter("PAV = \"a\" .OR. PLOTAS > 3");
    OpenInline(*parcel);
    EXPECT_TRUE(Rows().empty());
    Type("KODAS", 0, "B1");
    EXPECT_EQ(EnabledButtons({kAnd, kOr, kEdit, kRemove, kRemoveAll}),
              (std::vector<int>{kAnd, kOr, kEdit, kRemoveAll}));
    // "Keisti" with no row chosen joins with AND.
    Click(kEdit);
    Type("KAINA", 4, "2");
    Click(kOr);
    EXPECT_EQ(Rows(), (Names{"AND [KODAS] = \"B1\"", "OR [KAINA] < 2"}));
    ASSERT_TRUE(Ok(*parcel));
    // The unshown filter is wrapped in parentheses, and each added row follows it with its own
    // conjunction.
    EXPECT_EQ(parcel->GetFilter(), "(PAV = \"a\" .OR. PLOTAS > 3) .AND. (KODAS = \"B1\") .OR. (KAINA < 2)");
}

} // namespace
