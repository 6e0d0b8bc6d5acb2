/*
 * Maps port numbers written as COM<n> to Linux serial devices, and drives an open device through
 * the kernel's termios2 interface. SerialPortEntries scans devRoot through FindSerialDevices and
 * matches each device against the device the profile, or the ttyS default, gives for ports 1 to
 * 127. Devices that match no port are numbered from 13 upward, and RememberSerialDevice writes a
 * chosen device back to the profile. CSerialDevice::Open takes exclusive use of the device and
 * saves its line settings, which the destructor restores; Apply then sets the line. Read waits in
 * poll on both the device and an eventfd, so a Wake from another thread ends the wait until
 * ResetWake drains the eventfd.
 */
#include "platform/SerialDevice.h"

#include "platform/AppProfile.h"
#include "platform/NumberText.h"

// termios2 carries any baud rate (14400 has no Bxxx constant); it comes from
// the kernel's headers, which do not mix with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

// Filled only by Open; the destructor writes it back only when it is non-null.
struct CSerialDevice::SavedSettings {
    struct termios2 tio;
};

// Port n defaults to ttyS<n-1>, so COM1 is /dev/ttyS0.
std::string SerialDeviceName(int portNumber)
{
    std::string key = FormatC("COM%d", portNumber);
    return CAppProfile::Instance().GetString("SerialPorts", key, FormatC("/dev/ttyS%d", portNumber - 1));
}

namespace {

// Ports 1 to kListedPorts are always offered, present or not, and no port above kLastPort is ever
// made.
constexpr int kListedPorts = 12, kLastPort = 127;

std::string CanonicalPath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(path, error);
    // A path that does not resolve, such as a dangling by-id link, gives an empty string, and
    // callers treat that device as absent.
    return error ? std::string() : canonical.string();
}

// The number behind a name of the prefix ("ttyUSB3": 3), -1 for another name.
int DeviceIndex(const std::string& name, std::string_view prefix)
{
    // At least one digit must follow the prefix, so a bare "ttyUSB" gives -1.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return -1;
    int index = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        // The bound stops the accumulator before it can overflow int.
        if (name[i] < '0' || name[i] > '9' || index > 100000)
            return -1;
        index = index * 10 + (name[i] - '0');
    }
    return index;
}

// The canonical field is the resolved path that identifies a device when several names reach it.
struct CFoundDevice {
    std::string path;
    std::string canonical;
    int builtIn = -1; // n of ttyS<n>
};

// The serial devices under the root, stable names first, each device once.
std::vector<CFoundDevice> FindSerialDevices(const std::string& devRoot)
{
    namespace fs = std::filesystem;
    std::vector<CFoundDevice> found;
    // Devices are told apart by their canonical path, so the first name met wins: a by-id link
    // hides the ttyUSB node it resolves to.
    const auto add = [&](const std::string& path, int builtIn) {
        const std::string canonical = CanonicalPath(path);
        if (canonical.empty())
            return;
        for (const CFoundDevice& known : found)
            if (known.canonical == canonical)
                return;
        found.push_back({path, canonical, builtIn});
    };
    std::error_code error;
    std::vector<std::string> stable;
    for (const fs::directory_entry& entry : fs::directory_iterator(devRoot + "/serial/by-id", error))
        stable.push_back(entry.path().string());
    std::sort(stable.begin(), stable.end());
    for (const std::string& path : stable)
        add(path, -1);
    for (const std::string_view prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
        std::vector<int> indices;
        for (const fs::directory_entry& entry : fs::directory_iterator(devRoot, error)) {
            const int index = DeviceIndex(entry.path().filename().string(), prefix);
            if (index >= 0)
                indices.push_back(index);
        }
        // This is numeric order, so ttyS2 comes before ttyS10, which a sort by name would reverse.
        std::sort(indices.begin(), indices.end());
        for (const int index : indices)
            add(FormatC("%s/%s%d", devRoot.c_str(), std::string(prefix).c_str(), index),
                prefix == "ttyS" ? index : -1);
    }
    return found;
}

} // namespace

std::vector<SerialPortEntry> SerialPortEntries(const std::string& devRoot)
{
    const std::vector<CFoundDevice> found = FindSerialDevices(devRoot);
    // The ports the profile names a device for, and the device each stands for now.
    std::vector<std::string> named(kLastPort + 1), canonical(kLastPort + 1);
    for (int port = 1; port <= kLastPort; ++port) {
        named[port] = CAppProfile::Instance().GetString("SerialPorts", FormatC("COM%d", port));
        // Each port's device is resolved once here, so found devices compare by identity rather
        // than by spelling.
        canonical[port] = CanonicalPath(SerialDeviceName(port));
    }
    std::vector<SerialPortEntry> ports;
    std::vector<bool> taken(kLastPort + 1, false);
    // Ports 1 to 12 enter as absent under their configured name and are marked taken, so free
    // numbering starts at 13.
    for (int port = 1; port <= kListedPorts; ++port) {
        ports.push_back({port, SerialDeviceName(port), false});
        taken[port] = true;
    }
    // The place lambda marks an existing entry present or appends a new one; a later place on the
    // same port overwrites the device.
    const auto place = [&](int port, const std::string& device) {
        for (SerialPortEntry& entry : ports) {
            if (entry.port == port) {
                entry.device = device;
                entry.present = true;
                return;
            }
        }
        ports.push_back({port, device, true});
        taken[port] = true;
    };
    std::vector<const CFoundDevice*> unplaced;
    for (const CFoundDevice& device : found) {
        int port = 0;
        // The lowest port whose configured device resolves to this device claims it, and the entry
        // shows the configured name, not the found path.
        for (int n = 1; n <= kLastPort && !port; ++n)
            if (canonical[n] == device.canonical)
                port = n;
        // Example: under devRoot /tmp/dev, ttyS4 matches no configured path, since those name
        // /dev/ttyS4. Unless the profile names COM5, it lands on port 5 as /tmp/dev/ttyS4.
        if (port) {
            place(port, SerialDeviceName(port));
        } else if (device.builtIn >= 0 && device.builtIn < kLastPort && named[device.builtIn + 1].empty()) {
            // A built-in port under another root is its own number still.
            place(device.builtIn + 1, device.path);
        } else {
            unplaced.push_back(&device);
        }
    }
    // The search skips ports the profile names, so an unplugged configured device keeps its
    // number. With COM13 configured, the first unplaced device gets 14, and devices left after 127
    // are not offered.
    int next = kListedPorts + 1;
    for (const CFoundDevice* device : unplaced) {
        while (next <= kLastPort && (taken[next] || !named[next].empty()))
            ++next;
        if (next > kLastPort)
            break;
        place(next, device->path);
    }
    std::sort(ports.begin(), ports.end(),
              [](const SerialPortEntry& a, const SerialPortEntry& b) { return a.port < b.port; });
    return ports;
}

bool RememberSerialDevice(const SerialPortEntry& entry)
{
    // Nothing is written when the device already equals SerialDeviceName, so a default ttyS
    // mapping never enters the profile.
    if (entry.port <= 0 || entry.device.empty() || SerialDeviceName(entry.port) == entry.device)
        return true;
    return CAppProfile::Instance().WriteString("SerialPorts", FormatC("COM%d", entry.port), entry.device);
}

CSerialDevice::CSerialDevice(int fd, int wakeFd, bool canRead, bool canWrite)
    : m_fd(fd), m_wakeFd(wakeFd), m_canRead(canRead), m_canWrite(canWrite)
{
}

CSerialDevice::~CSerialDevice()
{
    if (m_saved)
        ::ioctl(m_fd, TCSETS2, &m_saved->tio);
    ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    ::close(m_wakeFd);
}

std::unique_ptr<CSerialDevice> CSerialDevice::Open(const std::string& nativePath, unsigned access, int* error)
{
    bool canRead = (access & GENERIC_READ) != 0;
    bool canWrite = (access & GENERIC_WRITE) != 0;
    // O_NONBLOCK keeps open from waiting on the modem's carrier and stays set; Read and Write
    // handle EAGAIN themselves. O_NOCTTY keeps the port from becoming the controlling terminal.
    int flags = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    // With neither access bit set, the device opens read-only and CanRead reports false.
    flags |= canRead && canWrite ? O_RDWR : canWrite ? O_WRONLY : O_RDONLY;
    int fd = ::open(nativePath.c_str(), flags);
    if (fd < 0) {
        if (error)
            *error = errno;
        return nullptr;
    }
    struct termios2 tio;
    // TCGETS2 captures the settings to restore, and it fails on a file that is not a terminal.
    // TIOCEXCL then refuses further opens of the device.
    if (::ioctl(fd, TCGETS2, &tio) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
        int e = errno;
        ::close(fd);
        if (error)
            *error = e;
        return nullptr;
    }
    int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        int e = errno;
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        if (error)
            *error = e;
        return nullptr;
    }
    std::unique_ptr<CSerialDevice> device(new CSerialDevice(fd, wakeFd, canRead, canWrite));
    device->m_saved = std::make_unique<SavedSettings>();
    device->m_saved->tio = tio;
    return device;
}

namespace {

// A rate with a Bxxx constant uses that constant. Any other rate, such as 14400, gives BOTHER, and
// the kernel then takes the number from c_ispeed and c_ospeed.
tcflag_t StandardBaud(unsigned baud)
{
    switch (baud) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return BOTHER;
    }
}

} // namespace

bool CSerialDevice::Apply(const SerialLineSettings& s)
{
    struct termios2 tio;
    if (::ioctl(m_fd, TCGETS2, &tio) != 0)
        return false;
    // Binary: no translation, no echo, no signals, bytes as they come.
    tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // Clearing CBAUD and its shifted copy empties both the output and the input speed fields
    // before the new codes are ORed in.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    // Modem lines do not gate the data of a GPS receiver.
    tio.c_cflag |= CLOCAL | (m_canRead ? CREAD : 0);
    switch (s.byteSize) {
    case 5: tio.c_cflag |= CS5; break;
    case 6: tio.c_cflag |= CS6; break;
    case 7: tio.c_cflag |= CS7; break;
    // Sizes 8 and 4 both land here.
    default: tio.c_cflag |= CS8; break;
    }
    if (s.parity != 0) {
        tio.c_cflag |= PARENB;
        tio.c_iflag |= INPCK;
        // Parity 1 is odd, 2 even, 3 mark (PARODD with CMSPAR) and 4 space (CMSPAR alone). INPCK
        // turns on checking of the received parity.
        if (s.parity == 1 || s.parity == 3)
            tio.c_cflag |= PARODD;
        if (s.parity >= 3)
            tio.c_cflag |= CMSPAR;
    }
    // Linux has no one and a half stop bits; two is the nearest.
    if (s.stopBits != 0)
        tio.c_cflag |= CSTOPB;
    // These are the standard XON and XOFF characters, which take effect only when IXON or IXOFF is
    // set below.
    tio.c_cc[VSTART] = 0x11;
    tio.c_cc[VSTOP] = 0x13;
    // A read completes with any byte available and has no inter-byte timer; the waiting is done by
    // poll in Read.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (s.flowControl == 1)
        tio.c_iflag |= IXON | IXOFF;
    else if (s.flowControl == 2)
        tio.c_cflag |= CRTSCTS;
    tcflag_t baud = StandardBaud(s.baudRate);
    // The same code in the input field makes the input speed equal to the output speed.
    tio.c_cflag |= baud | (baud << IBSHIFT);
    tio.c_ispeed = tio.c_ospeed = s.baudRate;
    if (::ioctl(m_fd, TCSETS2, &tio) != 0)
        return false;
    // DTR and RTS: on without handshake, off for XON/XOFF; the driver drives
    // them for hardware handshake. Not every device has modem lines.
    if (s.flowControl != 2) {
        int lines = TIOCM_DTR | TIOCM_RTS;
        ::ioctl(m_fd, s.flowControl == 0 ? TIOCMBIS : TIOCMBIC, &lines);
    }
    return true;
}

void CSerialDevice::Purge()
{
    ::ioctl(m_fd, TCFLSH, TCIOFLUSH);
}

void CSerialDevice::ClearDtr()
{
    int lines = TIOCM_DTR;
    ::ioctl(m_fd, TIOCMBIC, &lines);
}

long CSerialDevice::Read(void* buffer, size_t size, int timeoutMs)
{
    // The wake descriptor is checked first: once signalled, it makes Read return 0 even with data
    // waiting. Read never drains it, so every later Read also returns 0 until ResetWake.
    struct pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {m_fd, POLLIN, 0}};
    int ready = ::poll(fds, 2, timeoutMs);
    if (ready < 0)
        return errno == EINTR ? 0 : -1;
    if (ready == 0 || (fds[0].revents & POLLIN))
        return 0;
    if (fds[1].revents & POLLNVAL)
        return -1;
    // POLLHUP or POLLERR without input still reaches read, which reports end of file or EIO and
    // becomes -1 below.
    ssize_t n = ::read(m_fd, buffer, size);
    if (n > 0)
        return static_cast<long>(n);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return 0;
    // End of file or EIO: the line hung up.
    return -1;
}

void CSerialDevice::Wake()
{
    uint64_t one = 1;
    // Each write adds 1 to the eventfd counter. A counter at its limit answers EAGAIN, but it is
    // then already readable.
    while (::write(m_wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void CSerialDevice::ResetWake()
{
    uint64_t count;
    // One read drains the counter to zero. On an empty counter, the non-blocking read fails with
    // EAGAIN and the loop ends.
    while (::read(m_wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

bool CSerialDevice::Write(const void* data, size_t size, std::chrono::milliseconds timeout)
{
    if (!m_canWrite)
        return false;
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole buffer, so time spent on earlier chunks shortens later waits.
    const auto deadline = Clock::now() + timeout;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(m_fd, p, size);
        if (n > 0) {
            p += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return false;
        // Example: with a 2000 ms timeout, 100 of 300 bytes go out and the next write answers
        // EAGAIN, so poll waits at most the time left. If that poll times out, the next EAGAIN
        // finds left <= 0 and the call fails.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        struct pollfd fd = {m_fd, POLLOUT, 0};
        // The 60 s cap keeps the wait within poll's int argument, and the loop then recomputes the
        // time left.
        if (::poll(&fd, 1, static_cast<int>(std::min<long long>(left, 60'000))) < 0 && errno != EINTR)
            return false;
        if (fd.revents & (POLLERR | POLLHUP | POLLNVAL))
            return false;
    }
    return true;
}
