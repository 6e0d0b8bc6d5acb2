/*
 * Builds filter conditions directly on the page from a field list, six operator radios and a mode
 * that compares the field either with a typed value or with a second field. MakeCondition pulls
 * the controls into members through DoDataExchange and turns them into a CFilterCondition.
 * OnAppend and OnChange then add or replace that condition in the inherited condition list and
 * show the list again. Selecting a row in that list copies its condition back into the controls so
 * it can be changed. In value mode the combo can be filled with the field's existing values, and
 * m_filledFor remembers which field they were read for.
 */
#include "settings/widgets/LayerFilterPage.h"

#include "layers/Layer.h"
#include "platform/QtText.h"
#include "platform/UserServices.h"
#include "settings/LayerSheetRules.h"
#include "settings/widgets/SheetControls.h"
#include "shell/widgets/DataExchange.h"
#include "shell/widgets/DlgItems.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

constexpr int kEditButton = 1024;
constexpr int kFieldList = 1034;
constexpr int kFirstOperator = 1035; // to 1040: "=" to "<="
constexpr int kValueRadio = 1041;
constexpr int kFieldRadio = 1042;
constexpr int kFillCheck = 1043;
constexpr int kAndButton = 1047;
constexpr int kOrButton = 1048;
constexpr int kSecondFieldList = 1049;
constexpr int kValueCombo = 1050;
// Must equal the number of operator ids listed in DoDataExchange and the operator texts made in
// OnInitDialog, since a radio's position is the stored operator.
constexpr int kOperatorRadios = 6;
// Limits the typed value's length when DoDataExchange reads the combo.
constexpr int kMaxValueText = 254;

// The selected row's text; empty when none is selected.
std::string SelectedText(const QListWidget* list)
{
    // A list can keep a current item after its selection is cleared, so the item must also be
    // selected to count.
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? FromQString(item->text()) : std::string();
}

// Returns the field type that OnSetActive stored in the item's user data, narrowed back to a char;
// 0 when no row is selected.
char SelectedType(const QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? static_cast<char>(item->data(Qt::UserRole).toInt()) : 0;
}

// Needs an exact alias match; when none is found the current item is cleared, so a stale field is
// not left chosen.
void SelectText(QListWidget* list, const std::string& text)
{
    const QList<QListWidgetItem*> found = list->findItems(ToQString(text), Qt::MatchExactly);
    list->setCurrentItem(found.isEmpty() ? nullptr : found.front());
}

} // namespace

CLayerFilterPage::CLayerFilterPage(CLayerPropSheet& sheet) : CFilterListPage("Filtras", sheet) {}

void CLayerFilterPage::OnInitDialog()
{
    // MakeList comes first, because the layout below uses m_list and looks up the base page's
    // remove buttons by id.
    MakeList("Pašalinti &viską");
    auto* fields = WithId(kFieldList, new QListWidget(this));
    auto* operators = new QWidget(this);
    auto* operatorColumn = new QVBoxLayout(operators);
    operatorColumn->setContentsMargins(0, 0, 0, 0);
    const char* const texts[kOperatorRadios] = {"=", "<>", ">", ">=", "<", "<="};
    // The radio ids run on from kFirstOperator, so radio i carries texts[i] and becomes operator
    // i; for example ">" is third and gives 2.
    for (int i = 0; i < kOperatorRadios; ++i)
        operatorColumn->addWidget(MakeRadio(operators, kFirstOperator + i, texts[i]));
    operatorColumn->addStretch();

    auto* modes = new QWidget(this);
    auto* modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->addWidget(MakeRadio(modes, kValueRadio, "&Reikšmė"));
    modeRow->addWidget(MakeRadio(modes, kFieldRadio, "L&aukas"));
    modeRow->addStretch();
    m_values = WithId(kValueCombo, new QComboBox(this));
    // With NoInsert, typed text never becomes a new item; it is read only as the combo's text.
    m_values->setEditable(true);
    m_values->setInsertPolicy(QComboBox::NoInsert);
    auto* fill = MakeCheck(this, kFillCheck, "&Užpildyti");
    auto* second = WithId(kSecondFieldList, new QListWidget(this));

    auto* builderButtons = new QHBoxLayout;
    const std::pair<int, const char*> buttons[] = {{kAndButton, "IR"}, {kOrButton, "ARBA"}, {kEditButton, "Keisti"}};
    for (const auto& [id, text] : buttons)
        builderButtons->addWidget(MakeButton(this, id, text));
    builderButtons->addStretch();

    auto* valueColumn = new QVBoxLayout;
    valueColumn->addWidget(modes);
    valueColumn->addWidget(m_values);
    valueColumn->addWidget(fill);
    valueColumn->addWidget(second, 1);
    valueColumn->addStretch();

    auto* builder = new QGridLayout;
    builder->addWidget(MakeLabel(this, 0, "&Laukas:", fields), 0, 0);
    builder->addWidget(fields, 1, 0);
    builder->addWidget(operators, 1, 1);
    builder->addLayout(valueColumn, 1, 2);
    builder->setColumnStretch(0, 1);
    builder->setColumnStretch(2, 1);

    auto* removeButtons = new QVBoxLayout;
    removeButtons->addWidget(FindControl(this, kRemoveButton));
    removeButtons->addWidget(FindControl(this, kRemoveAllButton));
    removeButtons->addStretch();
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(m_list, 1);
    listRow->addLayout(removeButtons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(builder, 1);
    layout->addLayout(builderButtons);
    layout->addLayout(listRow, 1);

    connect(FindControl<QPushButton>(this, kAndButton), &QPushButton::clicked, this,
            [this] { OnAppend(CFilterCondition::kAnd); });
    connect(FindControl<QPushButton>(this, kOrButton), &QPushButton::clicked, this,
            [this] { OnAppend(CFilterCondition::kOr); });
    connect(FindControl<QPushButton>(this, kEditButton), &QPushButton::clicked, this, [this] { OnChange(); });
    connect(fields, &QListWidget::currentRowChanged, this, [this] { OnFieldChosen(); });
    connect(second, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    for (const int id : {kValueRadio, kFieldRadio})
        connect(FindControl<QRadioButton>(this, id), &QRadioButton::clicked, this, [this] { OnModeChosen(); });
    // m_fill is set from the box at once, not through UpdateData, so FillValues sees the new state
    // immediately.
    connect(fill, &QCheckBox::clicked, this, [this] {
        m_fill = FindControl<QCheckBox>(this, kFillCheck)->isChecked() ? 1 : 0;
        FillValues();
    });
    CFilterListPage::OnInitDialog();
    // -1 shows the list with no row selected.
    ShowRows(-1);
}

void CLayerFilterPage::OnSetActive()
{
    // Both lists are rebuilt on every activation. Signals are blocked so clearing and refilling do
    // not run OnFieldChosen or UpdateButtons halfway through.
    for (const int id : {kFieldList, kSecondFieldList}) {
        auto* list = FindControl<QListWidget>(this, id);
        const QSignalBlocker quiet(list);
        list->clear();
        for (const CFieldChoice& field : ChoosableFields(Layer())) {
            auto* item = new QListWidgetItem(ToQString(field.alias), list);
            item->setData(Qt::UserRole, static_cast<int>(field.type));
        }
    }
    // Clearing the cache makes the next fill read the values again, even for the same field.
    m_filledFor.clear();
    CFilterListPage::OnSetActive();
    ShowMode();
    UpdateButtons();
}

void CLayerFilterPage::DoDataExchange(CDataExchange& dx)
{
    // Operator radio order gives m_operator 0 to 5, and the mode radios give 0 for a value and 1
    // for a field.
    dx.Radio({kFirstOperator, kFirstOperator + 1, kFirstOperator + 2, kFirstOperator + 3, kFirstOperator + 4,
              kFirstOperator + 5},
             m_operator);
    dx.Radio({kValueRadio, kFieldRadio}, m_mode);
    dx.Check(kFillCheck, m_fill);
    dx.Text(kValueCombo, m_value, kMaxValueText);
}

// Fails when no field is selected, when UpdateData fails, or when no operator is chosen. The field
// is checked first, so nothing is read from the controls without one. In field mode the second
// field's name becomes the value. Otherwise the typed text is converted by the first field's type,
// and that conversion can also fail.
bool CLayerFilterPage::MakeCondition(CFilterCondition& condition)
{
    const auto* fields = FindControl<QListWidget>(this, kFieldList);
    const std::string alias = SelectedText(fields);
    if (alias.empty() || !UpdateData(true) || m_operator < 0)
        return false;
    // Lists show aliases, while conditions store field names.
    condition.field = Layer().GetFieldName(alias);
    condition.op = m_operator;
    if (m_mode == 1) {
        const std::string second = SelectedText(FindControl<QListWidget>(this, kSecondFieldList));
        if (second.empty())
            return false;
        condition.value = Layer().GetFieldName(second);
        condition.valueIsField = true;
        return true;
    }
    return condition.SetTypedValue(SelectedType(fields), m_value);
}

void CLayerFilterPage::OnAppend(int conjunction)
{
    CFilterCondition condition;
    if (!MakeCondition(condition))
        return;
    m_conditions.Append(condition, conjunction, Layer());
    // The appended condition is the last row, and it is shown selected.
    ShowRows(m_conditions.GetCount() - 1);
}

void CLayerFilterPage::OnChange()
{
    const int row = GetSelectedRow();
    // With no row selected, the edit button acts as an AND append.
    if (row < 0) {
        OnAppend(CFilterCondition::kAnd);
        return;
    }
    CFilterCondition condition;
    if (!MakeCondition(condition))
        return;
    // The edited condition keeps its place in the list.
    m_conditions.Replace(row, condition, Layer());
    ShowRows(row);
}

// Does nothing to the controls when the selection is cleared; only the buttons are updated.
void CLayerFilterPage::OnSelectionChanged()
{
    const int row = GetSelectedRow();
    if (row >= 0) {
        // The row into the controls, to be changed there.
        const CFilterCondition condition = m_conditions.GetCondition(row);
        // Selecting the field here also fires OnFieldChosen through the list's signal.
        SelectText(FindControl<QListWidget>(this, kFieldList), Layer().GetFieldAlias(condition.field));
        // An operator beyond the six radios leaves none checked, so MakeCondition refuses until
        // one is picked.
        m_operator = condition.op < kOperatorRadios ? condition.op : -1;
        m_mode = condition.valueIsField ? 1 : 0;
        if (condition.valueIsField)
            SelectText(FindControl<QListWidget>(this, kSecondFieldList), Layer().GetFieldAlias(condition.value));
        else
            m_value = condition.GetTypedText();
        // Pushes the members into the controls; ShowMode follows because the mode may have
        // changed.
        UpdateData(false);
        ShowMode();
    }
    UpdateButtons();
}

void CLayerFilterPage::UpdateButtons()
{
    const bool field = !SelectedText(FindControl<QListWidget>(this, kFieldList)).empty();
    const bool second = !SelectedText(FindControl<QListWidget>(this, kSecondFieldList)).empty();
    // A condition can be made from a field, plus a second field when in field mode.
    const bool makable = field && (m_mode != 1 || second);
    // A filter that the list shows only in part can still be joined and removed.
    const bool filter = m_conditions.HasFilter();
    EnableDlgItem(this, kAndButton, makable && filter);
    EnableDlgItem(this, kOrButton, makable && filter);
    // The edit button needs no existing filter, since with no row selected it appends.
    EnableDlgItem(this, kEditButton, makable);
    EnableDlgItem(this, kRemoveButton, !m_conditions.IsEmpty());
    EnableDlgItem(this, kRemoveAllButton, filter);
}

void CLayerFilterPage::OnFieldChosen()
{
    FillValues();
    UpdateButtons();
}

void CLayerFilterPage::OnModeChosen()
{
    // Reads the radio directly so the mode takes effect without a full UpdateData.
    m_mode = FindControl<QRadioButton>(this, kFieldRadio)->isChecked() ? 1 : 0;
    ShowMode();
    FillValues();
    UpdateButtons();
}

void CLayerFilterPage::ShowMode()
{
    const bool fieldMode = m_mode == 1;
    ShowDlgItem(this, kValueCombo, !fieldMode);
    ShowDlgItem(this, kFillCheck, !fieldMode);
    ShowDlgItem(this, kSecondFieldList, fieldMode);
}

// Fills only when filling is on, the mode is value mode and a field is selected. It skips the work
// when the combo already holds that field's values.
void CLayerFilterPage::FillValues()
{
    const auto* fields = FindControl<QListWidget>(this, kFieldList);
    const std::string alias = SelectedText(fields);
    if (!m_fill || m_mode != 0 || alias.empty())
        return;
    const std::string field = Layer().GetFieldName(alias);
    if (field == m_filledFor)
        return;
    m_filledFor = field;
    CWaitCursor wait;
    std::vector<std::string> values;
    GetConditionValues(Layer(), field, values);
    // The user's typed text is saved and put back, so refilling the items does not lose it.
    const QString typed = m_values->currentText();
    // Repainting is held off while the items are replaced one by one.
    m_values->setUpdatesEnabled(false);
    m_values->clear();
    for (const std::string& value : values)
        m_values->addItem(ToQString(value));
    m_values->setEditText(typed);
    m_values->setUpdatesEnabled(true);
}
