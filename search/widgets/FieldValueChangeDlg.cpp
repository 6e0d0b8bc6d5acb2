/*
 * Asks for a field of a table, a new value and whether to change only the selected records or all
 * of them. The value and the scope live in one function-local static shared by every dialog.
 * DoDataExchange moves them between that static and the controls, and GetValue and GetScope read
 * it. So the last values entered seed the next dialog. OK stays disabled until a field is picked.
 * OnOK then checks a plain value against that field's type before closing.
 */
#include "search/widgets/FieldValueChangeDlg.h"

#include "core/DbfTable.h"
#include "platform/QtText.h"
#include "platform/UserServices.h"
#include "search/FieldInput.h"
#include "search/FieldValueChange.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/DataExchange.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

enum : int { kFieldCombo = 1012, kValueEdit = 1017, kSelectedOnly = 1024, kAllRecords = 1025 };

struct CChangeValues {
    std::string value;
    int scope = 0;
};

// Made on first use and never reset, so a value refused in OnOK also stays here.
CChangeValues& Values()
{
    static CChangeValues values;
    return values;
}

} // namespace

CFieldValueChangeDlg::CFieldValueChangeDlg(const CDbfTable& table, QWidget* parent)
    : CDialogBase(parent), m_table(table)
{
    SetControlId(this, kDialogId);
    setWindowTitle(QString::fromUtf8("Lauko reikšmės keitimas"));
    m_fields = WithId(kFieldCombo, new QComboBox(this));
    for (int field = 0; field < table.GetFieldCount(); ++field)
        m_fields->addItem(ToQString(table.GetFieldCaption(field)));
    // No field starts selected, so the dialog opens with OK disabled.
    m_fields->setCurrentIndex(-1);
    auto* value = WithId(kValueEdit, new QLineEdit(this));
    auto* form = new QFormLayout;
    form->addRow(QString::fromUtf8("&Laukas:"), m_fields);
    form->addRow(QString::fromUtf8("&Nauja reikšmė:"), value);

    auto* scope = new QGroupBox(QString::fromUtf8("Keitimo sritis"), this);
    auto* scopeLayout = new QVBoxLayout(scope);
    scopeLayout->addWidget(WithId(kSelectedOnly, new QRadioButton(QString::fromUtf8("&Keisti tik pasirinktus įrašus"), scope)));
    scopeLayout->addWidget(WithId(kAllRecords, new QRadioButton(QString::fromUtf8("Keisti &visus įrašus"), scope)));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(scope);
    layout->addLayout(MakeOkCancelRow());
    setMinimumWidth(340);

    auto* ok = FindControl<QPushButton>(this, IDOK);
    ok->setEnabled(false);
    // An index of -1, a cleared selection, disables OK again.
    connect(m_fields, &QComboBox::currentIndexChanged, ok, [ok](int index) { ok->setEnabled(index >= 0); });
}

const std::string& CFieldValueChangeDlg::GetValue() const
{
    return Values().value;
}

int CFieldValueChangeDlg::GetScope() const
{
    return Values().scope;
}

void CFieldValueChangeDlg::DoDataExchange(CDataExchange& dx)
{
    CChangeValues& values = Values();
    dx.Text(kValueEdit, values.value);
    // scope holds which of the two radio buttons is checked, in the order listed here.
    dx.Radio({kSelectedOnly, kAllRecords}, values.scope);
}

void CFieldValueChangeDlg::OnOK()
{
    // An empty caption covers both a missing selection and a field whose caption is empty.
    m_caption = m_fields->currentIndex() >= 0 ? FromQString(m_fields->currentText()) : std::string();
    if (m_caption.empty() || !UpdateData(true))
        return;
    // The combo lists every field in table order.
    const std::string& value = Values().value;
    // Only plain tokens are checked against the field's type; other token kinds are accepted as
    // typed. On a refusal the whole text is selected for retyping and the dialog stays open.
    if (ParseValueToken(value).kind == CValueToken::kPlain &&
        !CheckTypedValue(m_table, m_fields->currentIndex(), value)) {
        auto* edit = FindControl<QLineEdit>(this, kValueEdit);
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        return;
    }
    EndDialog(IDOK);
}
