/*
 * A dialog that asks for the layer to save a computed route into. An editable combo offers the
 * layers CSaveRouteRules lists for the document and starts from the name it remembers. OK reads
 * the text through DoDataExchange, refuses an empty name with a beep, and remembers the name;
 * GetOrCreateLayer then resolves that name in the document.
 */
#include "routing/widgets/SaveRouteDlg.h"

#include "platform/QtText.h"
#include "platform/UserServices.h"
#include "routing/SaveRoute.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/DataExchange.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kSaveRouteDialog = 30817;
constexpr int kLayerCombo = 1012;
} // namespace

CSaveRouteDlg::CSaveRouteDlg(CDrelDoc& document, QWidget* parent)
    : CDialogBase(parent), m_document(document), m_name(CSaveRouteRules::GetName())
{
    SetControlId(this, kSaveRouteDialog);
    setWindowTitle(QString::fromUtf8("Apskaičiuoto maršruto išsaugojimas"));
    auto* label = new QLabel(QString::fromUtf8("Irašyti maršrutą į sluoksnį:"), this);
    auto* combo = new QComboBox(this);
    SetControlId(combo, kLayerCombo);
    combo->setEditable(true);
    // The user may type a new name, but it is not added to the list; DoDataExchange reads the
    // combo's text.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumWidth(240);
    for (const std::string& name : CSaveRouteRules::OfferedLayers(document))
        combo->addItem(ToQString(name));
    label->setBuddy(combo);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(combo);
    layout->addLayout(MakeOkCancelRow());
    combo->setFocus();
}

void CSaveRouteDlg::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // The title is longer than the one line of controls.
    WidenForWholeTitle(*this);
}

void CSaveRouteDlg::DoDataExchange(CDataExchange& dx)
{
    // The name is limited to kMaxName characters.
    dx.Text(kLayerCombo, m_name, CSaveRouteRules::kMaxName);
}

void CSaveRouteDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    // No layer can be named so: the dialog waits for a name.
    if (m_name.empty()) {
        AppBeep();
        return;
    }
    // A name is remembered only when it is not empty and the exchange succeeded.
    CSaveRouteRules::Remember(m_name);
    EndDialog(IDOK);
}

CLayer* CSaveRouteDlg::GetOrCreateLayer()
{
    // Meant for use after DoModal returns OK, when m_name holds the accepted name.
    return CSaveRouteRules::GetOrCreateLayer(m_document, m_name);
}
