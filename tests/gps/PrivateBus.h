#pragma once

#include "tests/gps/RunEvents.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariant>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A session bus of the test's own: a dbus-daemon listening in a temporary
// folder, ended (and waited for) when the object goes. Calls go through a
// client connection of their own; the program's side answers on this
// thread, so the calls keep its events running while they wait. No call
// is given up after a time.
class CPrivateBus {
public:
    // libdbus's "never" for a reply timeout.
    static constexpr int kNoTimeout = INT_MAX;

    CPrivateBus()
    {
        // Unusable unless the daemon says where it listens.
        m_address = "unix:path=" + m_dir.File("bus");
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        const std::string addressArgument = "--address=" + m_address;
        const std::string printArgument = "--print-address=" + std::to_string(ready[1]);
        m_pid = ::fork();
        if (m_pid == 0) {
            // Gone with the test, also when the test is killed.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::fcntl(ready[1], F_SETFD, 0);
            // Its complaints about resource limits are no concern of the test's.
            const int quiet = ::open("/dev/null", O_WRONLY);
            if (quiet >= 0)
                ::dup2(quiet, STDERR_FILENO);
            ::execl("/usr/bin/dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
                addressArgument.c_str(), printArgument.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        // The daemon prints its address once it listens; the pipe ends
        // without one when it could not start.
        std::string printed;
        char c = 0;
        for (;;) {
            const ssize_t got = ::read(ready[0], &c, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got != 1 || c == '\n')
                break;
            printed += c;
        }
        ::close(ready[0]);
        if (m_pid > 0 && c == '\n' && !printed.empty())
            m_address = printed;
        static int clients = 0;
        m_clientName = QStringLiteral("test-client-%1").arg(++clients);
        m_client = QDBusConnection::connectToBus(QString::fromStdString(m_address), m_clientName);
    }
    ~CPrivateBus()
    {
        m_client = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(m_clientName);
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    CPrivateBus(const CPrivateBus&) = delete;
    CPrivateBus& operator=(const CPrivateBus&) = delete;

    const std::string& Address() const { return m_address; }
    bool IsUp() const { return m_pid > 0 && m_client.isConnected(); }
    QDBusConnection& Client() { return m_client; }

    QDBusMessage Call(const QString& service, const QString& path, const QString& interface, const QString& member,
        const QVariantList& arguments = {})
    {
        return m_client.call(MakeCall(service, path, interface, member, arguments), QDBus::BlockWithGui, kNoTimeout);
    }
    static QDBusMessage MakeCall(const QString& service, const QString& path, const QString& interface,
        const QString& member, const QVariantList& arguments = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, member);
        call.setArguments(arguments);
        return call;
    }

    // The calls as another program makes them: in order, from a thread of
    // their own, each waiting for its answer. Meanwhile this thread's
    // events run and serve them; a box that stands in for a person can
    // wait until the caller has gone (a program that waited for the
    // person would then never answer).
    std::vector<QDBusMessage> CallFromAnotherProgram(const std::vector<QDBusMessage>& calls)
    {
        m_callerDone = false;
        std::vector<QDBusMessage> replies(calls.size());
        std::thread caller([&] {
            for (size_t i = 0; i < calls.size(); ++i)
                replies[i] = m_client.call(calls[i], QDBus::Block, kNoTimeout);
            m_callerDone = true;
            // Wakes this thread should it be waiting for events.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        });
        WaitUntilTheCallerHasGone();
        caller.join();
        return replies;
    }
    void WaitUntilTheCallerHasGone() const
    {
        RunEventsUntil([this] { return m_callerDone.load(); });
    }

private:
    CTempDir m_dir;
    std::string m_address;
    pid_t m_pid = -1;
    QString m_clientName;
    QDBusConnection m_client{QString()};
    std::atomic<bool> m_callerDone{true};
};
