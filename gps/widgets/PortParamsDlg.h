#pragma once

#include "gps/GpsWindowRules.h"
#include "platform/SerialDevice.h"
#include "shell/widgets/DialogBase.h"

#include <string>
#include <vector>

class CSerialPort;

// The port parameters (201 "Porto parametrai"): the port 544, baud rate
// 545, data bits 546, parity 547, stop bits 548 and flow control 550, and
// beside the port the device its entry stands for (549). The ports are
// COM1 to COM12 and the serial devices the system has, each named beside
// its port; a device chosen gets its port in the profile. A stored value
// no entry stands for selects none and is kept.
class CPortParamsDlg : public CDialogBase {
public:
    static constexpr int kDialogId = 201;
    enum ControlId : int {
        kPort = 544,
        kBaudRate = 545,
        kByteSize = 546,
        kParity = 547,
        kStopBits = 548,
        kDevice = 549,
        kFlowControl = 550,
    };

    // The system's serial devices are looked for under devRoot.
    CPortParamsDlg(int port, const SerialLineSettings& line, QWidget* parent = nullptr,
                   const std::string& devRoot = "/dev");

    int GetPort() const { return m_port; }
    const SerialLineSettings& GetLineSettings() const { return m_line; }

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void ShowDevice(int entry);
    // The list entry of the port; -1 for one the list does not offer.
    int PortEntry(int port) const;

    int m_port;
    SerialLineSettings m_line;
    std::vector<SerialPortEntry> m_ports; // the list's entries after "<None>"
    CPortChoice m_choice;
};

// The dialog on the port's settings; on OK the port takes them
// (CSerialPort::ApplyConfiguration). 1 when they stand, 0 when cancelled
// or the port could not be opened again.
int ConfigureSerialPort(CSerialPort& port, QWidget* parent = nullptr);
