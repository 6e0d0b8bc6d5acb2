/*
 * Backs the test helpers declared alongside it: temporary folders, whole-file input and output, an
 * offscreen GUI application, a scripted default-program opener, a comma-decimal locale, scripted
 * user services and forked child processes. CScriptedUserServices installs itself as the process's
 * services and gets back progress objects that write into its public fields through a reference,
 * so they must not outlive it. Nested instances form a stack through a global, each restoring its
 * predecessor when destroyed, so they must end in reverse order of creation. CChildProcesses holds
 * its children on a pipe until the first AnyRunning or WaitAll, while COtherProgram keeps one
 * child alive on a second pipe until Release.
 */
#include "tests/support/TestSupport.h"

#include "platform/FileReplacement.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/Stream.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The services installed most recently by a CScriptedUserServices; each new one keeps it as
// m_previous so that destruction unwinds to the one before.
IUserServices* g_current = nullptr;
}

CTempDir::CTempDir()
{
    // mkdtemp replaces the six X's in place and creates the folder; templ.data() is writable, so
    // the buffer itself receives the unique name.
    std::string templ = (std::filesystem::temp_directory_path() / "drel-test-XXXXXX").string();
    char* made = ::mkdtemp(templ.data());
    if (!made)
        throw std::runtime_error("mkdtemp failed");
    // The trailing '/' lets File(name) be plain concatenation.
    m_path = FromNativePath(templ) + "/";
}

CTempDir::~CTempDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(ResolvePath(m_path), ec);
}

void NeedGuiApplication()
{
    // Qt keeps references to argc and argv for the application's lifetime, hence the static
    // storage.
    static int argc = 1;
    static char name[] = "drel_test";
    static char* argv[] = {name, nullptr};
    // The static initialiser runs the lambda once, on the first call; later calls do nothing, and
    // when an application already exists no second one is made.
    static const std::unique_ptr<QGuiApplication> app = []() -> std::unique_ptr<QGuiApplication> {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (QCoreApplication::instance())
            return nullptr;
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
}

void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    auto s = CFileStream::Open(path, FileMode::CreateAlways);
    ASSERT_TRUE(s) << path;
    ASSERT_TRUE(s->WriteExact(bytes.data(), bytes.size()));
}

std::string ReadWholeFile(const std::string& path)
{
    auto s = CFileStream::Open(path, FileMode::Read);
    if (!s)
        return std::string();
    // A missing file and an empty file both give an empty string.
    std::string bytes(static_cast<size_t>(s->Size()), '\0');
    s->ReadExact(bytes.data(), bytes.size());
    return bytes;
}

std::string TestDataFolder()
{
    const char* env = std::getenv("DREL_TEST_DATA");
    // A non-empty DREL_TEST_DATA overrides the compiled-in folder.
    std::string folder = env && *env ? env : DREL_TEST_DATA_FOLDER;
    if (folder.back() != '/')
        folder += '/';
    return FromNativePath(folder);
}

CScriptedOpener::CScriptedOpener(int exitCode)
{
    const std::string opener = m_dir.File("opener.sh");
    // The script appends its first argument plus a newline to targets.txt, then exits with the
    // given code; for example, 3 writes "exit 3".
    WriteWholeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + ResolvePath(m_dir.File("targets.txt")) +
                               "\"\nexit " + std::to_string(exitCode) + "\n");
    // 0755 makes the script executable so it can run as the opener.
    chmod(ResolvePath(opener).c_str(), 0755);
    SetDefaultProgramOpenerForTesting(opener);
}

CScriptedOpener::~CScriptedOpener()
{
    SetDefaultProgramOpenerForTesting("");
}

std::vector<std::string> CScriptedOpener::Targets() const
{
    const std::string path = m_dir.File("targets.txt");
    std::vector<std::string> targets;
    if (!PathExists(path))
        return targets;
    const std::string text = ReadWholeFile(path);
    // Only newline-terminated lines are taken: "a\nb\n" gives {"a", "b"}.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        targets.push_back(text.substr(start, end - start));
    return targets;
}

bool WaitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is checked before each round of events, and each round processes events for at
    // most 10 ms.
    while (!condition()) {
        if (timer.elapsed() > 2000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

CCommaLocale::CCommaLocale()
{
    std::string folder = ResolvePath(m_dir.Path());
    std::string cmd = "localedef -i lt_LT -f UTF-8 " + folder + "lt_LT.UTF-8 >/dev/null 2>&1";
    // If localedef fails, the constructor returns with m_old empty and m_active false, which the
    // destructor takes as nothing to undo.
    if (std::system(cmd.c_str()) != 0)
        return;
    const char* old = std::getenv("LOCPATH");
    m_oldLocpath = old ? old : "";
    m_hadLocpath = old != nullptr;
    // glibc searches LOCPATH for locales, so the compiled locale can be found by name.
    setenv("LOCPATH", folder.c_str(), 1);
    // A null argument queries the current name without changing it; the name is copied because the
    // next setlocale call may overwrite the returned buffer.
    m_old = std::setlocale(LC_NUMERIC, nullptr);
    m_active = std::setlocale(LC_NUMERIC, "lt_LT.UTF-8") != nullptr;
}

CCommaLocale::~CCommaLocale()
{
    if (m_old.empty() && !m_active)
        return;
    // "C" is used when no earlier name was recorded.
    std::setlocale(LC_NUMERIC, m_old.empty() ? "C" : m_old.c_str());
    if (m_hadLocpath)
        setenv("LOCPATH", m_oldLocpath.c_str(), 1);
    else
        unsetenv("LOCPATH");
}

namespace {

// Window progress that writes into its owner's counters; SetRange records only the upper bound.
class CScriptedProgress : public IProgress {
public:
    explicit CScriptedProgress(CScriptedUserServices& owner) : m_owner(owner) {}
    void SetRange(int, int high) override { m_owner.progressHigh = high; }
    void SetStep(int step) override { m_step = step; }
    void SetPos(int position) override { m_owner.progressPosition = position; }
    void StepIt() override
    {
        ++m_owner.progressSteps;
        m_owner.progressPosition += m_step;
    }
    bool CheckCancel() override
    {
        ++m_owner.cancelChecks;
        // With cancelAfterChecks 2, the first two checks answer false and the third and every
        // later one answer true; -1 never cancels.
        return m_owner.cancelAfterChecks >= 0 && m_owner.cancelChecks > m_owner.cancelAfterChecks;
    }

private:
    CScriptedUserServices& m_owner;
    // StepIt advances by 10 until SetStep is called.
    int m_step = 10;
};

class CScriptedSecondBar : public IProgress {
public:
    explicit CScriptedSecondBar(CScriptedProgress& window, CScriptedUserServices& owner)
        : m_window(window), m_owner(owner)
    {
    }
    void SetRange(int, int) override {}
    void SetStep(int) override {}
    void SetPos(int) override {}
    void StepIt() override { ++m_owner.secondBarSteps; }
    // Cancel checks go through the first bar, so they also increase cancelChecks and follow the
    // same script.
    bool CheckCancel() override { return m_window.CheckCancel(); }

private:
    CScriptedProgress& m_window;
    CScriptedUserServices& m_owner;
};

class CScriptedDoubleProgress : public IDoubleProgress {
public:
    // m_first is declared before m_second, so it is constructed before m_second takes a reference
    // to it.
    explicit CScriptedDoubleProgress(CScriptedUserServices& owner) : m_first(owner), m_second(m_first, owner) {}
    void SetRange(int low, int high) override { m_first.SetRange(low, high); }
    void SetStep(int step) override { m_first.SetStep(step); }
    void SetPos(int position) override { m_first.SetPos(position); }
    void StepIt() override { m_first.StepIt(); }
    bool CheckCancel() override { return m_first.CheckCancel(); }
    IProgress& SecondBar() override { return m_second; }
    void SetText(const std::string&) override {}

private:
    CScriptedProgress m_first;
    CScriptedSecondBar m_second;
};

} // namespace

// The current services are saved before this object replaces them.
CScriptedUserServices::CScriptedUserServices() : m_previous(g_current)
{
    g_current = this;
    SetUserServices(this);
}

CScriptedUserServices::~CScriptedUserServices()
{
    g_current = m_previous;
    SetUserServices(m_previous);
}

int CScriptedUserServices::MessageBox(const std::string& text, unsigned type, unsigned helpId)
{
    messages.push_back(Message{text, type, helpId});
    // Scripted answers are used first, in FIFO order; after that the answer depends only on the
    // box type.
    if (!answers.empty()) {
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return HeadlessAnswer(type);
}

std::unique_ptr<IProgress> CScriptedUserServices::CreateProgress(int)
{
    return std::make_unique<CScriptedProgress>(*this);
}

std::unique_ptr<IDoubleProgress> CScriptedUserServices::CreateDoubleProgress(int)
{
    return std::make_unique<CScriptedDoubleProgress>(*this);
}

std::vector<unsigned> CScriptedUserServices::MessageIds() const
{
    std::vector<unsigned> ids;
    for (const Message& m : messages)
        ids.push_back(m.helpId);
    return ids;
}

CChildProcesses::CChildProcesses()
{
    // A failed pipe leaves both ends at -1, so Start refuses and Release does nothing.
    if (::pipe(m_gate) != 0)
        m_gate[0] = m_gate[1] = -1;
}

CChildProcesses::~CChildProcesses()
{
    WaitAll();
    for (int fd : m_gate)
        if (fd >= 0)
            ::close(fd);
}

bool CChildProcesses::Start(const std::function<bool()>& work)
{
    if (m_gate[0] < 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::close(m_gate[1]); // a parent gone without releasing them ends them
        char go = 0;
        // Blocks until the parent writes one byte for this child, or until EOF when every write
        // end is gone.
        const bool released = ::read(m_gate[0], &go, 1) == 1;
        ::_exit(released && work() ? 0 : 1); // no test teardown, no exit handlers of the parent's
    }
    m_running.push_back(child);
    return true;
}

void CChildProcesses::Release()
{
    if (m_gate[1] < 0)
        return;
    // One byte per running child, so each child's read consumes exactly one; closing afterwards
    // gives any further reader EOF.
    const std::string go(m_running.size(), 'g');
    // A short write counts as a failed run.
    m_allSucceeded = m_allSucceeded && ::write(m_gate[1], go.data(), go.size()) == static_cast<ssize_t>(go.size());
    ::close(m_gate[1]);
    m_gate[1] = -1;
}

bool CChildProcesses::AnyRunning()
{
    Release();
    for (size_t i = 0; i < m_running.size();) {
        int status = 0;
        // With WNOHANG, 0 means the child is still running, so the index advances; otherwise
        // erasing the entry brings the next child to index i.
        const pid_t done = ::waitpid(m_running[i], &status, WNOHANG);
        if (done == 0) {
            ++i;
            continue;
        }
        // An error result (-1) counts as a failure, like a nonzero exit.
        m_allSucceeded = m_allSucceeded && done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        m_running.erase(m_running.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return !m_running.empty();
}

bool CChildProcesses::WaitAll()
{
    Release();
    for (pid_t child : m_running) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, 0);
        m_allSucceeded = m_allSucceeded && done == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    m_running.clear();
    // m_allSucceeded only ever goes from true to false, so one failure sticks across calls.
    return m_allSucceeded;
}

COtherProgram::~COtherProgram()
{
    Release();
}

bool COtherProgram::Start(const std::function<bool()>& open)
{
    // ready carries the child's one-byte answer to the parent, and the parent holds done's write
    // end so that the child waits.
    int ready[2], done[2];
    if (::pipe(ready) != 0)
        return false;
    if (::pipe(done) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return false;
    }
    m_child = ::fork();
    if (m_child == 0) {
        ::close(ready[0]);
        ::close(done[1]);
        const char said = open() ? 'y' : 'n';
        char go = 0;
        const bool told = ::write(ready[1], &said, 1) == 1;
        // The parent's end closing, or its going, ends the wait.
        (void)::read(done[0], &go, 1);
        ::_exit(told && said == 'y' ? 0 : 1); // no test teardown, no exit handlers of the parent's
    }
    ::close(ready[1]);
    ::close(done[0]);
    m_done = done[1];
    char said = 0;
    // The parent closed its copy of ready's write end, so a child dying before it answers gives
    // EOF rather than a hang.
    const bool opened = m_child > 0 && ::read(ready[0], &said, 1) == 1 && said == 'y';
    ::close(ready[0]);
    return opened;
}

bool COtherProgram::Release()
{
    // Closing the only remaining write end of done ends the child's read, so it exits and can be
    // reaped.
    if (m_done >= 0)
        ::close(m_done);
    m_done = -1;
    if (m_child <= 0)
        return false;
    int status = 0;
    const bool ended = ::waitpid(m_child, &status, 0) == m_child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    m_child = -1;
    return ended;
}

bool KilledInCommitAfter(int renames, const std::function<void()>& work)
{
    CChildProcesses child;
    return child.Start([&] {
        // The child exits 0 the moment the commit reaches the given rename count; if work finishes
        // without reaching it, the lambda returns false and the exit code is 1.
        SetCommitHookForTesting([renames](int done) {
            if (done == renames)
                ::_exit(0);
        });
        work();
        return false;
    }) && child.WaitAll();
}

long ProcessIoCount(const std::string& key)
{
    std::ifstream io("/proc/self/io");
    std::string name;
    long value = 0;
    // Each line of /proc/self/io reads as a name with its colon followed by a number, so key must
    // include the colon, for example "rchar:".
    while (io >> name >> value)
        if (name == key)
            return value;
    return -1;
}
