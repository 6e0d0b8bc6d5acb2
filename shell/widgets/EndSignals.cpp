#include "shell/widgets/EndSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <iterator>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Read end, write end; -1 while no object listens.
int s_pipe[2] = {-1, -1};
struct sigaction s_before[std::size(kSignals)];

extern "C" void OnEndSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // The write end does not block: a full pipe has a wake-up in it already.
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

CEndSignals::CEndSignals(std::function<void()> onSignal) : m_onSignal(std::move(onSignal))
{
    if (s_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, s_pipe) != 0)
        return;
    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { Drain(); });
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &s_before[i]);
}

CEndSignals::~CEndSignals()
{
    if (!m_notifier)
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &s_before[i], nullptr);
    delete m_notifier;
    ::close(s_pipe[0]);
    ::close(s_pipe[1]);
    s_pipe[0] = s_pipe[1] = -1;
}

void CEndSignals::Drain()
{
    // Signals that came together end the program once.
    char bytes[64];
    while (::read(s_pipe[0], bytes, sizeof bytes) > 0) {
    }
    m_onSignal();
}
