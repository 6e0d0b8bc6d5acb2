/*
 * A modal dialog for choosing a serial port and its line settings. The constructor builds one
 * combo row per setting from label and list tables, with a selectable label under the port list
 * that names the device. m_choice holds the list indexes, starts from the stored port and
 * SerialLineSettings, and DoDataExchange moves those indexes to and from the lists. On save it
 * turns them back into m_port and m_line. ConfigureSerialPort runs the dialog for a CSerialPort
 * and applies the result.
 */
#include "gps/widgets/PortParamsDlg.h"

#include "gps/SerialPort.h"
#include "platform/NumberText.h"
#include "platform/QtText.h"
#include "platform/UserServices.h"
#include "shell/widgets/DataExchange.h"
#include "shell/widgets/DialogControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {

QComboBox* MakeList(QWidget* parent, int id, const std::vector<std::string>& texts)
{
    auto* list = WithId(id, new QComboBox(parent));
    for (const std::string& text : texts)
        list->addItem(ToQString(text));
    return list;
}

// Copies any iterable of string-like texts, such as the fixed parity or stop-bit tables, into
// entries for MakeList.
template <class Texts>
std::vector<std::string> Entries(const Texts& texts)
{
    std::vector<std::string> entries;
    for (const auto& text : texts)
        entries.push_back(text);
    return entries;
}

// A device the system has is named beside its port, so the user finds the receiver.
std::vector<std::string> PortEntries(const std::vector<SerialPortEntry>& ports)
{
    // "<None>" sits at index 0, so list index i + 1 is m_ports[i]. With ports 1 and 3, COM3 is
    // entry 2; a present device's name follows after two spaces.
    std::vector<std::string> entries{"<None>"};
    for (const SerialPortEntry& entry : ports)
        entries.push_back(FormatC("COM%d", entry.port) + (entry.present ? "  " + entry.device : std::string()));
    return entries;
}

std::vector<std::string> BaudRateEntries()
{
    std::vector<std::string> entries;
    for (const unsigned rate : kBaudRates)
        entries.push_back(std::to_string(rate));
    return entries;
}

std::vector<std::string> ByteSizeEntries()
{
    std::vector<std::string> entries;
    for (int size = kFirstByteSize; size <= kLastByteSize; ++size)
        entries.push_back(std::to_string(size));
    return entries;
}

} // namespace

CPortParamsDlg::CPortParamsDlg(int port, const SerialLineSettings& line, QWidget* parent, const std::string& devRoot)
    : CDialogBase(parent), m_port(port), m_line(line), m_ports(SerialPortEntries(devRoot)),
      m_choice(PortChoiceFromSettings(port, line))
{
    // Replaces the port index with the list position of the stored port; -1 when that port is not
    // in the list.
    m_choice.port = PortEntry(port);
    SetControlId(this, kDialogId);
    setWindowTitle(QString::fromUtf8("Porto parametrai"));
    struct Row {
        const char* caption;
        int id;
        std::vector<std::string> entries;
    };
    const Row rows[] = {
        {"&Portas:", kPort, PortEntries(m_ports)},
        {"Perdavimo &greitis:", kBaudRate, BaudRateEntries()},
        {"&Duomenų bitai:", kByteSize, ByteSizeEntries()},
        {"&Lygiškumas:", kParity, Entries(kParityTexts)},
        {"&Stop bitai:", kStopBits, Entries(kStopBitTexts)},
        {"Srauto &valdymas:", kFlowControl, Entries(kFlowControlTexts)},
    };
    auto* grid = new QGridLayout;
    int row = 0;
    for (const Row& r : rows) {
        QComboBox* list = MakeList(this, r.id, r.entries);
        grid->addWidget(MakeLabel(this, 0, r.caption, list), row, 0);
        grid->addWidget(list, row++, 1);
        // The port row gets an extra row below it for the device label, so row advances twice
        // here. Changing the selection refreshes the label.
        if (r.id == kPort) {
            auto* device = WithId(kDevice, new QLabel(this));
            device->setTextInteractionFlags(Qt::TextSelectableByMouse);
            grid->addWidget(device, row++, 1);
            connect(list, &QComboBox::currentIndexChanged, this, [this](int entry) { ShowDevice(entry); });
        }
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(MakeOkCancelRow());
}

// 0 maps to "<None>"; a listed port maps to its position plus one, for example port 3 in {1, 3}
// gives 2; an unlisted port gives -1.
int CPortParamsDlg::PortEntry(int port) const
{
    if (port == 0)
        return 0;
    for (size_t i = 0; i < m_ports.size(); ++i)
        if (m_ports[i].port == port)
            return static_cast<int>(i) + 1;
    return -1;
}

void CPortParamsDlg::ShowDevice(int entry)
{
    auto* device = FindControl<QLabel>(this, kDevice);
    if (!device)
        return;
    // A listed entry shows its device; -1 with a stored port names that port's device; "<None>"
    // and anything else clear the label.
    if (entry > 0 && entry <= static_cast<int>(m_ports.size()))
        device->setText(ToQString(m_ports[static_cast<size_t>(entry) - 1].device));
    else if (entry < 0 && m_port > 0) // a stored port beyond the list still names its device
        device->setText(ToQString(SerialDeviceName(m_port)));
    else
        device->setText(QString());
}

void CPortParamsDlg::DoDataExchange(CDataExchange& dx)
{
    dx.ComboIndex(kPort, m_choice.port);
    dx.ComboIndex(kBaudRate, m_choice.baudRate);
    dx.ComboIndex(kByteSize, m_choice.byteSize);
    dx.ComboIndex(kParity, m_choice.parity);
    dx.ComboIndex(kStopBits, m_choice.stopBits);
    dx.ComboIndex(kFlowControl, m_choice.flowControl);
    // Loading only needs the device label to match the selected port.
    if (!dx.IsSaving()) {
        ShowDevice(m_choice.port);
        return;
    }
    CPortChoice lines = m_choice;
    // The copy handed to ApplyPortChoice carries no port index; the port is decided below from the
    // list.
    lines.port = -1;
    ApplyPortChoice(lines, m_port, m_line);
    // With -1 (the stored port, not listed and left unchanged) neither branch runs, so these lines
    // leave m_port as it is.
    if (m_choice.port == 0) {
        m_port = 0;
    } else if (m_choice.port > 0 && m_choice.port <= static_cast<int>(m_ports.size())) {
        // A device found by its name gets its port in the profile, where the open looks.
        const SerialPortEntry& entry = m_ports[static_cast<size_t>(m_choice.port) - 1];
        m_port = entry.port;
        RememberSerialDevice(entry);
    }
}

// Returns 1 when the user confirms and the port accepts the new configuration, 0 on cancel or when
// ApplyConfiguration fails.
int ConfigureSerialPort(CSerialPort& port, QWidget* parent)
{
    CPortParamsDlg dialog(port.GetPort(), port.GetLineSettings(), parent);
    if (dialog.DoModal() != IDOK)
        return 0;
    return port.ApplyConfiguration(dialog.GetPort(), dialog.GetLineSettings()) ? 1 : 0;
}
