/*
 * Runs one named serial port: its settings come from and go to the application profile under its
 * name. Open starts a reader thread that blocks on the device and passes each chunk to
 * ReceiveChunk, which fills the received buffer for DataReceived, the daily raw log and the
 * terminal copy. Close stops and joins that thread before the device is dropped, and
 * ApplyConfiguration closes the port and may reopen it with the saved notify target.
 */
#include "gps/SerialPort.h"

#include "platform/AppFolders.h"
#include "platform/AppProfile.h"
#include "platform/MessageWindow.h"
#include "platform/NumberText.h"
#include "platform/Stream.h"
#include "platform/UserServices.h"

#include <ctime>
#include <system_error>

namespace {

// Whole seconds since the epoch, which OpenRawLog turns into the local date of the log.
int64_t SystemClock()
{
    return static_cast<int64_t>(std::time(nullptr));
}

} // namespace

CSerialPort::CSerialPort(std::string name) : m_name(std::move(name)), m_clock(SystemClock)
{
}

CSerialPort::~CSerialPort()
{
    Close();
}

void CSerialPort::LoadSettings()
{
    CAppProfile& profile = CAppProfile::Instance();
    // A value outside [low, high] is treated like a missing one and the current value stays.
    auto read = [&](const char* key, int current, int low, int high) {
        int v = profile.GetInt(m_name, key, current);
        return v >= low && v <= high ? v : current;
    };
    m_port = read("Port", m_port, 0, 1 << 30);
    m_line.baudRate = static_cast<unsigned>(read("BaudRate", static_cast<int>(m_line.baudRate), 1, 1 << 30));
    m_line.byteSize = read("ByteSize", m_line.byteSize, 4, 8);
    m_line.stopBits = read("StopBits", m_line.stopBits, 0, 2);
    m_line.parity = read("Parity", m_line.parity, 0, 4);
    m_line.flowControl = read("FlowControl", m_line.flowControl, 0, 2);
    m_writeToLog = profile.GetInt(m_name, "WriteToLog", m_writeToLog ? 1 : 0) != 0;
}

void CSerialPort::SaveSettings() const
{
    CAppProfile& profile = CAppProfile::Instance();
    profile.WriteInt(m_name, "Port", m_port);
    profile.WriteInt(m_name, "BaudRate", static_cast<int>(m_line.baudRate));
    profile.WriteInt(m_name, "ByteSize", m_line.byteSize);
    profile.WriteInt(m_name, "StopBits", m_line.stopBits);
    profile.WriteInt(m_name, "Parity", m_line.parity);
    profile.WriteInt(m_name, "FlowControl", m_line.flowControl);
}

bool CSerialPort::Open(IMessageWindow* notifyWindow, unsigned notifyMessage, unsigned access)
{
    Close();
    // Settings are read from the profile only while the port number is still 0, so later opens
    // keep values set in code.
    if (m_port == 0)
        LoadSettings();
    // The target is stored before the range check, so a refused port still keeps it for a later
    // reopen by ApplyConfiguration.
    SetNotifyTarget(notifyWindow, notifyMessage);
    if (m_port < 1 || m_port > kMaxPort)
        return false;

    std::string comName = FormatC("COM%d", m_port);
    auto failed = [&] {
        AppMessageBox(FormatC("Unable to open %s port", comName.c_str()));
        return false;
    };
    auto device = CSerialDevice::Open(SerialDeviceName(m_port), access);
    if (!device || !device->Apply(m_line))
        return failed();
    // A write-only device gets no purge, no raw log and no reader thread.
    if (!device->CanRead()) {
        m_device = std::move(device);
        return true;
    }
    device->Purge();
    m_device = std::move(device);
    // Only received bytes are logged, so a port that only writes keeps no log.
    if (m_writeToLog)
        OpenRawLog();
    m_stopReader.store(false);
    // Marked running before the thread exists, so IsReaderRunning already reports true once Open
    // returns.
    m_readerRunning.store(true);
    if (!StartReaderThread()) {
        m_readerRunning.store(false);
        CloseRawLog();
        m_device.reset();
        return failed();
    }
    return true;
}

bool CSerialPort::StartReaderThread()
{
    try {
        m_reader = std::thread(&CSerialPort::ReaderLoop, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CSerialPort::StopReader()
{
    if (m_reader.joinable()) {
        m_stopReader.store(true);
        // Read waits without a time-out, so the device is woken to let the loop see the stop flag;
        // after the join the wake is reset and DTR dropped.
        m_device->Wake();
        m_reader.join();
        m_device->ResetWake();
        m_device->ClearDtr();
    }
    m_readerRunning.store(false);
    CloseRawLog();
}

bool CSerialPort::Close()
{
    if (m_device) {
        StopReader();
        m_device.reset();
    }
    // The reader has been joined by now, so clearing the buffer cannot race with it.
    m_received.clear();
    return true;
}

bool CSerialPort::ApplyConfiguration(int port, const SerialLineSettings& line)
{
    m_line = line;
    const bool wasOpen = IsOpen();
    if (wasOpen)
        Close();
    m_port = port;
    SaveSettings();
    // Port 0 is still saved, but the port then stays closed.
    if (!wasOpen || port == 0)
        return true;
    return Open(m_notifyWindow, m_notifyMessage, GENERIC_READ | GENERIC_WRITE);
}

void CSerialPort::ReaderLoop()
{
    char chunk[kReadChunk];
    while (!m_stopReader.load()) {
        long n = m_device->Read(chunk, sizeof chunk, -1);
        // A negative count means the device failed or hung up, which ends the reader.
        if (n < 0)
            break;
        if (n > 0)
            ReceiveChunk(chunk, static_cast<size_t>(n));
    }
    {
        // Clearing the flag under the lock keeps WaitForReaderEnd from checking the flag and then
        // missing the notify.
        std::lock_guard<std::mutex> lock(m_readerEndLock);
        m_readerRunning.store(false);
    }
    m_readerEnded.notify_all();
    // Nobody closed the port: the device went away (a receiver unplugged).
    if (!m_stopReader.load() && m_notifyWindow)
        m_notifyWindow->PostMessage(WM_GPS_PORT_LOST, reinterpret_cast<uintptr_t>(this), 0);
}

bool CSerialPort::WaitForReaderEnd(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_readerEndLock);
    return m_readerEnded.wait_for(lock, timeout, [this] { return !m_readerRunning.load(); });
}

void CSerialPort::ReceiveChunk(const char* chunk, size_t length)
{
    // A held line that would overflow is lost rather than the new bytes.
    if (m_received.size() + length >= kReceiveCapacity)
        m_received.assign(chunk, length);
    else
        m_received.append(chunk, length);
    DataReceived();

    {
        std::lock_guard<std::mutex> lock(m_logLock);
        if (m_log)
            m_log->Write(chunk, length);
    }

    if (m_terminalEcho.load()) {
        bool copied = false;
        {
            std::lock_guard<std::mutex> lock(m_terminalLock);
            // A chunk that does not fit is left out of the terminal, not cut.
            if (kTerminalCapacity - m_terminal.size() > length) {
                m_terminal.append(chunk, length);
                copied = true;
            }
        }
        IMessageWindow* main = GetMainMessageWindow();
        if (copied && main)
            main->PostMessage(WM_GPS_TERMINAL_TEXT, reinterpret_cast<uintptr_t>(this), 0);
    }
}

std::string CSerialPort::TakeTerminalText()
{
    std::lock_guard<std::mutex> lock(m_terminalLock);
    std::string text;
    // The swap leaves the shared buffer empty for the next chunks.
    text.swap(m_terminal);
    return text;
}

bool CSerialPort::ConsumeReceived(size_t n)
{
    if (n > m_received.size())
        return false;
    m_received.erase(0, n);
    return true;
}

std::chrono::milliseconds CSerialPort::WriteTimeout(unsigned baudRate, size_t length)
{
    // At 4800 baud each byte gets 4 ms, so 82 bytes allow 428 ms. Above 19200 baud the integer
    // division gives 0 and only the 100 ms remain.
    long long perByte = baudRate > 0 ? 19200 / baudRate : 0;
    return std::chrono::milliseconds(perByte * static_cast<long long>(length) + 100);
}

bool CSerialPort::Write(const void* bytes, size_t length)
{
    if (!m_device)
        return false;
    return m_device->Write(bytes, length, WriteTimeout(m_line.baudRate, length));
}

bool CSerialPort::OpenRawLog()
{
    CloseRawLog();
    time_t now = static_cast<time_t>(m_clock());
    struct tm local;
    char name[64];
    // The file name holds the local date, so every day gets its own log.
    if (!localtime_r(&now, &local) || !std::strftime(name, sizeof name, "GPSLog/GPS%Y%m%d.log", &local))
        return false;
    std::string path = WritableProgramFile(name);
    auto log = CFileStream::Open(path, FileMode::ReadWrite);
    if (!log)
        log = CFileStream::Open(path, FileMode::CreateNew);
    // When CreateNew fails because the file appeared after the first attempt, opening it for
    // read-write again picks it up.
    if (!log)
        log = CFileStream::Open(path, FileMode::ReadWrite);
    // Other writers are kept out, as the log's sharing mode did.
    if (!log || !log->TryLockRegion(0, 1'000'000'000) || !log->Seek(0, CStream::End)) {
        AppMessageBoxArg(1007, path);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_logLock);
    m_log = std::move(log);
    return true;
}

void CSerialPort::CloseRawLog()
{
    std::unique_ptr<CFileStream> log;
    {
        std::lock_guard<std::mutex> lock(m_logLock);
        // The stream is destroyed when the local goes out of scope, after the lock is released, so
        // the reader is not held up while the file closes.
        log.swap(m_log);
    }
}

void CSerialPort::SetWriteToLog(bool on)
{
    if (on == m_writeToLog)
        return;
    CAppProfile::Instance().WriteInt(m_name, "WriteToLog", on ? 1 : 0);
    m_writeToLog = on;
    bool logOpen;
    {
        std::lock_guard<std::mutex> lock(m_logLock);
        logOpen = m_log != nullptr;
    }
    // The log is opened only for a device the reader is reading from.
    if (on && !logOpen && m_device && m_device->CanRead())
        OpenRawLog();
    else if (!on)
        CloseRawLog();
}
