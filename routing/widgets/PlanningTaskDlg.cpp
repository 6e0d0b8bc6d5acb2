/*
 * A Qt dialog that edits a CPlanningTask. The constructor copies the task's values into members,
 * reads the field names of the task layer's table, and builds four groups, each with a field combo
 * and one or two edits. Every combo lists a "none" entry and then the fields, and a change of
 * selection runs UpdateEnabled, so an edit is enabled only while its combo names a field.
 * DoDataExchange moves the edit values, range-checked, into the members. OnOK writes the combos
 * and members back into the task only after that exchange succeeds.
 */
#include "routing/widgets/PlanningTaskDlg.h"

#include "core/DbfTable.h"
#include "layers/Layer.h"
#include "platform/Codepage.h"
#include "platform/QtText.h"
#include "platform/Strings.h"
#include "platform/UserServices.h"
#include "routing/PlanningTask.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/DataExchange.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <climits>

namespace {

// Control ids are given when the widgets are made and used again by FindControl and
// DoDataExchange, so each pair must match.
constexpr int kLayerName = 1059;
constexpr int kRouteCombo = 1012;
constexpr int kRouteValue = 1017;
constexpr int kFlagCombo = 1021;
constexpr int kNumberCombo = 1022;
constexpr int kStepEdit = 1008;
constexpr int kTimeCombo = 1024;
constexpr int kStartEdit = 1009;
constexpr int kPerHourEdit = 1010;
// A string id: its text is the first entry of every combo, meaning no field.
constexpr int kNone = 3000;

QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Returns the group and, through form, the layout the caller fills next. The constructor reuses
// one form pointer for all four groups.
QGroupBox* Group(const char* title, QFormLayout*& form, QWidget* parent)
{
    auto* group = new QGroupBox(Utf8(title), parent);
    form = new QFormLayout(group);
    return group;
}

// The id lets UpdateEnabled and DoDataExchange find the edit later.
QLineEdit* Edit(int id, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    SetControlId(edit, id);
    return edit;
}

} // namespace

// The start time is kept as clock text for its edit. The members hold the edit values until OK and
// leave the task untouched on Cancel.
CPlanningTaskDlg::CPlanningTaskDlg(CPlanningTask& task, QWidget* parent)
    : CDialogBase(parent), m_task(task), m_start(FormatClockTime(static_cast<unsigned>(task.startTime))),
      m_step(task.step), m_perHour(task.clientsPerHour), m_routeValue(task.routeValue)
{
    SetControlId(this, kDialogId);
    setWindowTitle(Utf8("Klientų apvažiavimo uždavinio parametrai"));
    // With no layer, or a table that will not open, m_fields stays empty and every combo offers
    // only the none entry. It must be filled before the first FieldCombo call.
    if (task.layer) {
        CDbfTable table;
        if (task.layer->OpenTable(table))
            for (int i = 0; i < table.GetFieldCount(); ++i)
                m_fields.push_back(table.GetFieldName(i));
    }
    auto* layout = new QVBoxLayout(this);
    auto* layerRow = new QFormLayout;
    auto* layerName = new QLabel(task.layer ? ToQString(task.layer->GetName()) : QString(), this);
    SetControlId(layerName, kLayerName);
    layerRow->addRow(Utf8("Klientų sluoksnis:"), layerName);
    layout->addLayout(layerRow);

    // Each Group call points form at the new group, so the rows added after it land in that group.
    QFormLayout* form = nullptr;
    layout->addWidget(Group("Įrašų filtravimas", form, this));
    form->addRow(Utf8("Maršrutų laukas:"), FieldCombo(kRouteCombo, task.routeField));
    form->addRow(Utf8("Maršruto numeris:"), Edit(kRouteValue, this));
    layout->addWidget(Group("Požymiai", form, this));
    form->addRow(Utf8("Požymių laukas:"), FieldCombo(kFlagCombo, task.flagField));
    form->addRow(new QLabel(Utf8("'s' - starto taškas, '1'- fiksuotas taškas"), this));
    layout->addWidget(Group("Sustojimų numeravimas", form, this));
    form->addRow(Utf8("Numeravimo laukas:"), FieldCombo(kNumberCombo, task.numberField));
    form->addRow(Utf8("Numeravimo žingsnis:"), Edit(kStepEdit, this));
    layout->addWidget(Group("Sustojimo laiko prognozavimas", form, this));
    form->addRow(Utf8("Laiko laukas:"), FieldCombo(kTimeCombo, task.timeField));
    form->addRow(Utf8("Išvažiavimo laikas:"), Edit(kStartEdit, this));
    form->addRow(Utf8("Per valandą aplankoma klientų:"), Edit(kPerHourEdit, this));
    layout->addLayout(MakeOkCancelRow());
    // Run once so the edits start out matching the combos' initial selections.
    UpdateEnabled();
}

QComboBox* CPlanningTaskDlg::FieldCombo(int id, const std::string& selected)
{
    auto* combo = new QComboBox(this);
    SetControlId(combo, id);
    combo->addItem(ToQString(LoadString(kNone)));
    // Index 0 is the none entry, so field i sits at i + 1. The first case-insensitive match wins,
    // and an empty or unmatched name leaves none, e.g. a name matching m_fields[2] selects index
    // 3.
    int current = 0;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        combo->addItem(ToQString(m_fields[i]));
        if (current == 0 && !selected.empty() && EqualsNoCase1257(m_fields[i], selected))
            current = static_cast<int>(i) + 1;
    }
    combo->setCurrentIndex(current);
    // Connected after the index is set, so the initial selection calls nothing while later edits
    // may not exist yet; the constructor calls UpdateEnabled itself at the end.
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabled(); });
    return combo;
}

void CPlanningTaskDlg::UpdateEnabled()
{
    // A missing combo counts as no field chosen, and a missing edit is skipped.
    const auto chosen = [this](int id) {
        auto* combo = FindControl<QComboBox>(this, id);
        return combo && combo->currentIndex() > 0;
    };
    const auto enable = [this](int id, bool on) {
        if (auto* edit = FindControl<QLineEdit>(this, id))
            edit->setEnabled(on);
    };
    enable(kRouteValue, chosen(kRouteCombo));
    enable(kStepEdit, chosen(kNumberCombo));
    // The start time and clients per hour both depend on the time field.
    enable(kStartEdit, chosen(kTimeCombo));
    enable(kPerHourEdit, chosen(kTimeCombo));
}

void CPlanningTaskDlg::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // The title is longer than the fields beneath it.
    WidenForWholeTitle(*this);
}

void CPlanningTaskDlg::DoDataExchange(CDataExchange& dx)
{
    // The route value may hold at most kTextCap - 1 characters.
    dx.Text(kRouteValue, m_routeValue, static_cast<int>(CPlanningTask::kTextCap) - 1);
    // The numbering step must lie between 1 and kMaxNumberingStep.
    dx.Int(kStepEdit, m_step, 1, kMaxNumberingStep);
    dx.Text(kStartEdit, m_start);
    // Times divide by it.
    dx.Int(kPerHourEdit, m_perHour, 1, INT_MAX);
}

void CPlanningTaskDlg::OnOK()
{
    // If the exchange fails, the dialog stays open and the task is not changed.
    if (!UpdateData(true))
        return;
    const auto field = [this](int id) {
        auto* combo = FindControl<QComboBox>(this, id);
        const int index = combo ? combo->currentIndex() : 0;
        // The index maps back to m_fields[index - 1]. Index 0, or one past the list, gives an
        // empty string, which means no field.
        return index > 0 && static_cast<size_t>(index) <= m_fields.size() ? m_fields[static_cast<size_t>(index) - 1]
                                                                          : std::string();
    };
    m_task.routeField = field(kRouteCombo);
    m_task.flagField = field(kFlagCombo);
    m_task.numberField = field(kNumberCombo);
    m_task.timeField = field(kTimeCombo);
    m_task.routeValue = m_routeValue;
    m_task.step = m_step;
    // The start text is parsed back into the task's numeric time.
    m_task.startTime = ParseClockTime(m_start);
    m_task.clientsPerHour = m_perHour;
    // Called only after every value has been assigned.
    m_task.TakeDialogDefaults();
    EndDialog(IDOK);
}
