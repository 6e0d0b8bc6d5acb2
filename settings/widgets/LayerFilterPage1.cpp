/*
 * A filter page whose conditions are made and edited in a separate dialog reached through the
 * sheet hooks' filterCondition. New, AND, OR and Edit each ask that hook for a condition and
 * change the inherited condition list only when it returns true. Every asking button is disabled
 * when no hook is set. New replaces the whole filter with a single first condition.
 */
#include "settings/widgets/LayerFilterPage1.h"

#include "settings/widgets/SheetControls.h"
#include "shell/widgets/DlgItems.h"

#include <QGridLayout>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

constexpr int kEditButton = 1024;
constexpr int kAndButton = 1047;
constexpr int kOrButton = 1048;
constexpr int kNewButton = 1078;

} // namespace

CLayerFilterPage1::CLayerFilterPage1(CLayerPropSheet& sheet) : CFilterListPage("Filtras", sheet) {}

void CLayerFilterPage1::OnInitDialog()
{
    MakeList("Paša&linti filtrą");
    auto* buttons = new QVBoxLayout;
    // Makes a button, connects its handler and stacks it in the button column.
    const auto add = [&](int id, const char* text, auto handler) {
        auto* button = MakeButton(this, id, text);
        connect(button, &QPushButton::clicked, this, handler);
        buttons->addWidget(button);
    };
    add(kNewButton, "&Naujas...", [this] { OnNew(); });
    add(kAndButton, "<&IR>...", [this] { OnAppend(CFilterCondition::kAnd); });
    add(kOrButton, "<&ARBA>...", [this] { OnAppend(CFilterCondition::kOr); });
    add(kEditButton, "&Redaguoti...", [this] { OnEdit(); });
    buttons->addSpacing(12);
    buttons->addWidget(FindControl(this, kRemoveButton));
    buttons->addWidget(FindControl(this, kRemoveAllButton));
    buttons->addStretch();

    auto* layout = new QGridLayout(this);
    layout->addWidget(MakeLabel(this, 0, "&Filtras:", m_list), 0, 0);
    layout->addWidget(m_list, 1, 0);
    layout->addLayout(buttons, 1, 1);
    // A double click edits the clicked row, just as the edit button does.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnEdit(); });
    CFilterListPage::OnInitDialog();
    // Opens with the first row selected when the filter has one.
    ShowRows(m_conditions.IsEmpty() ? -1 : 0);
}

void CLayerFilterPage1::UpdateButtons()
{
    // The hooks' filterCondition decides whether any condition can be asked for.
    const bool dialog = static_cast<bool>(LayerSheetHooks().filterCondition);
    // A filter that the list shows only in part can still be joined and removed.
    const bool filter = m_conditions.HasFilter();
    const bool selected = GetSelectedRow() >= 0;
    EnableDlgItem(this, kNewButton, dialog);
    EnableDlgItem(this, kAndButton, dialog && filter);
    EnableDlgItem(this, kOrButton, dialog && filter);
    EnableDlgItem(this, kEditButton, dialog && selected);
    EnableDlgItem(this, kRemoveButton, selected);
    EnableDlgItem(this, kRemoveAllButton, filter);
}

bool CLayerFilterPage1::AskCondition(CFilterCondition& condition)
{
    const CLayerSheetHooks& hooks = LayerSheetHooks();
    // False without a hook or when the dialog is not accepted, and callers then change nothing.
    return hooks.filterCondition && hooks.filterCondition(Layer(), condition, this);
}

void CLayerFilterPage1::OnNew()
{
    // The old filter goes only once the new condition is there.
    CFilterCondition condition;
    if (!AskCondition(condition))
        return;
    m_conditions.RemoveAll();
    // kFirst marks the only condition, which has no conjunction before it.
    m_conditions.Append(condition, CFilterCondition::kFirst, Layer());
    ShowRows(0);
}

void CLayerFilterPage1::OnAppend(int conjunction)
{
    CFilterCondition condition;
    if (!AskCondition(condition))
        return;
    m_conditions.Append(condition, conjunction, Layer());
    ShowRows(m_conditions.GetCount() - 1);
}

void CLayerFilterPage1::OnEdit()
{
    const int row = GetSelectedRow();
    if (row < 0)
        return;
    // The dialog starts from the selected condition; a cancel leaves the row unchanged.
    CFilterCondition condition = m_conditions.GetCondition(row);
    if (!AskCondition(condition))
        return;
    m_conditions.Replace(row, condition, Layer());
    ShowRows(row);
}
