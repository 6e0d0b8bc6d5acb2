#pragma once

#include "platform/Stream.h"
#include "platform/UserServices.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <deque>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes. Path() is a stored-form path ending in '/'.
class CTempDir {
public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + name; }

private:
    std::string m_path;
};

// Lets Qt's events through until the condition holds; false after two seconds.
bool WaitFor(const std::function<bool()>& condition);

// Fonts need a GUI application; one is made for the whole program, on the
// offscreen platform, the first time a test asks (none when the program
// has an application already).
void NeedGuiApplication();

// Writes and reads whole files by stored-form path.
void WriteWholeFile(const std::string& path, const std::string& bytes);
std::string ReadWholeFile(const std::string& path);

// The folder of small test fixtures (tests/data/), ending in '/'.
std::string TestDataFolder();

// Compiles a comma-decimal locale (lt_LT) into a temporary folder and
// switches LC_NUMERIC to it for the object's lifetime. Active() is false
// when the machine cannot build it.
class CCommaLocale {
public:
    CCommaLocale();
    ~CCommaLocale();
    CCommaLocale(const CCommaLocale&) = delete;
    CCommaLocale& operator=(const CCommaLocale&) = delete;
    bool Active() const { return m_active; }

private:
    CTempDir m_dir;
    std::string m_old, m_oldLocpath;
    bool m_hadLocpath = false;
    bool m_active = false;
};

// Writes to regular files past 'bytes' fail for its lifetime (this
// process's writes only), as on a full disk.
class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~CFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// One write fails as on a failing disk (EIO), or with the error given (ENOSPC:
// a full disk), for the object's lifetime: the write numbered failing (from
// 0) among those this process makes to files whose names the test picks.
// A failing of -1 fails none and only counts.
class CFailingWrite {
public:
    CFailingWrite(std::function<bool(const std::string& fileName)> picks, int failing, int error = EIO)
    {
        SetWriteCheckErrorForTesting(error);
        SetWriteCheckForTesting([this, picks = std::move(picks), failing](const std::string& path, int64_t, size_t) {
            const size_t slash = path.find_last_of('/');
            if (!picks(slash == std::string::npos ? path : path.substr(slash + 1)))
                return true;
            const bool fails = m_writes++ == failing;
            m_failed = m_failed || fails;
            return !fails;
        });
    }
    ~CFailingWrite()
    {
        SetWriteCheckForTesting(nullptr);
        SetWriteCheckErrorForTesting(EIO);
    }
    CFailingWrite(const CFailingWrite&) = delete;
    CFailingWrite& operator=(const CFailingWrite&) = delete;

    // Whether the chosen write came and failed.
    bool Failed() const { return m_failed; }
    int Writes() const { return m_writes; }

private:
    int m_writes = 0;
    bool m_failed = false;
};

// Locks tried so many times, so far apart, for the object's lifetime; the
// policy comes back however the test ends.
class CLockRetries {
public:
    explicit CLockRetries(int tries, std::chrono::milliseconds wait = std::chrono::milliseconds(1))
        : m_saved(GetFileRetryPolicy())
    {
        GetFileRetryPolicy().lockTries = tries;
        GetFileRetryPolicy().lockWait = wait;
    }
    ~CLockRetries() { GetFileRetryPolicy() = m_saved; }
    CLockRetries(const CLockRetries&) = delete;
    CLockRetries& operator=(const CLockRetries&) = delete;

private:
    FileRetryPolicy m_saved;
};

// Contended locks waited for as long as it takes, looked at often.
class CPatientLocks : public CLockRetries {
public:
    CPatientLocks() : CLockRetries(1000000, std::chrono::milliseconds(2)) {}
};

// A program in xdg-open's place (platform/Process.h) for the object's
// lifetime: it notes each target it is handed, then exits with the code
// given, as xdg-open exits with 3 when no program would take the target.
class CScriptedOpener {
public:
    explicit CScriptedOpener(int exitCode);
    ~CScriptedOpener();
    CScriptedOpener(const CScriptedOpener&) = delete;
    CScriptedOpener& operator=(const CScriptedOpener&) = delete;

    // The targets handed over so far (Linux paths and addresses, UTF-8).
    std::vector<std::string> Targets() const;

private:
    CTempDir m_dir;
};

// Lock attempts fail with the error for its lifetime, as on a file system
// that refuses such locks (or, with EAGAIN, as while another holds them),
// and are counted; they come back however the test ends.
class CLockRefusal {
public:
    explicit CLockRefusal(int error)
    {
        SetLockCheckForTesting([this, error] {
            ++attempts;
            return error;
        });
    }
    ~CLockRefusal() { SetLockCheckForTesting(nullptr); }
    CLockRefusal(const CLockRefusal&) = delete;
    CLockRefusal& operator=(const CLockRefusal&) = delete;

    int attempts = 0;
};

// User services that record every message and answer from a script.
// Installed for its lifetime.
class CScriptedUserServices : public IUserServices {
public:
    struct Message {
        std::string text;
        unsigned type;
        unsigned helpId; // the string id for messages shown by id
    };

    CScriptedUserServices();
    ~CScriptedUserServices() override;

    int MessageBox(const std::string& text, unsigned type, unsigned helpId) override;
    void Beep() override { ++beeps; }
    std::unique_ptr<IProgress> CreateProgress(int captionId) override;
    // Its first bar is recorded as a plain window's bar; the second bar
    // counts its steps and shares the cancel script.
    std::unique_ptr<IDoubleProgress> CreateDoubleProgress(int captionId) override;

    // Answers handed out in order; when none is left, OK/Yes-No boxes get IDOK/IDNO.
    std::deque<int> answers;
    std::vector<Message> messages;
    int beeps = 0;
    // The progress windows cancel after this many CheckCancel calls (-1: never).
    int cancelAfterChecks = -1;
    int progressSteps = 0;
    int cancelChecks = 0;
    // The range and position a window's (first) bar was given last.
    int progressHigh = 0;
    int progressPosition = 0;
    int secondBarSteps = 0;

    std::vector<unsigned> MessageIds() const;

private:
    IUserServices* m_previous;
};

// Child processes, each running one piece of work: several programs on one
// file. The children wait until the first AnyRunning or WaitAll and then
// start together. A child ends with code 0 when its work answers true; it
// must not use the test macros. Children still running when the object
// goes are waited for.
class CChildProcesses {
public:
    CChildProcesses();
    ~CChildProcesses();
    CChildProcesses(const CChildProcesses&) = delete;
    CChildProcesses& operator=(const CChildProcesses&) = delete;

    // False when no process could be made.
    bool Start(const std::function<bool()>& work);
    bool AnyRunning();
    // Waits for every child; true when each ended with code 0.
    bool WaitAll();

private:
    void Release();

    std::vector<pid_t> m_running;
    int m_gate[2] = {-1, -1}; // the children read one byte each before they work
    bool m_allSucceeded = true;
};

// Another program that keeps something open: open runs in a child, which
// keeps what it opened until Release (or the object goes). open must not
// use the test macros.
class COtherProgram {
public:
    COtherProgram() = default;
    ~COtherProgram();
    COtherProgram(const COtherProgram&) = delete;
    COtherProgram& operator=(const COtherProgram&) = delete;

    // False when no child could be made or open answered false.
    bool Start(const std::function<bool()>& open);
    // The child lets go and ends; true when it ended well.
    bool Release();

private:
    pid_t m_child = -1;
    int m_done = -1; // the child ends once this closes
};

// A count of this process's reading or writing as the kernel keeps it in
// /proc/self/io ("rchar:", "syscr:", ...); -1 when it cannot be read.
long ProcessIoCount(const std::string& key);

// Runs work in a child that ends, as a kill would, once a file replacement
// it commits has made the given number of renames (platform/FileReplacement.h);
// false when the child did not end there.
bool KilledInCommitAfter(int renames, const std::function<void()>& work);
