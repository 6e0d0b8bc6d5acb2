#include "platform/Process.h"

#include "platform/Codepage.h"
#include "platform/Path.h"
#include "platform/UserServices.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::vector<std::string> SplitArguments(const std::string& text)
{
    std::vector<std::string> args;
    std::string current;
    bool inQuotes = false, have = false;
    for (char c : text) {
        if (c == '"') {
            inQuotes = !inQuotes;
            have = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (have)
                args.push_back(current);
            current.clear();
            have = false;
        } else {
            current += c;
            have = true;
        }
    }
    if (have)
        args.push_back(current);
    return args;
}

// A started process's end, which a thread of its own waits for, so that
// no zombie stays behind whether or not anyone asks for it.
struct CProcessEnd {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool statusKnown = false;
    int status = 0;
};

// args[0] is the program, looked for in PATH when searchPath is set; null
// when it could not be started.
std::shared_ptr<CProcessEnd> Launch(std::vector<std::string> args, bool searchPath)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int started = searchPath ? posix_spawnp(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), environ)
                                   : posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), environ);
    if (started != 0)
        return nullptr;
    auto end = std::make_shared<CProcessEnd>();
    std::thread([pid, end] {
        int status = 0;
        pid_t reaped;
        while ((reaped = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        std::lock_guard lock(end->mutex);
        end->done = true;
        end->statusKnown = reaped == pid;
        end->status = status;
        end->ended.notify_all();
    }).detach();
    return end;
}

constexpr char kDesktopOpener[] = "xdg-open";
// xdg-open answers as soon as it handed the target on; this long for an
// answer keeps the program from hanging on an opener that does not.
constexpr std::chrono::milliseconds kOpenerAnswerWait{5000};

// How often the windows are drawn while the answer is awaited.
constexpr std::chrono::milliseconds kRedrawEvery{50};

std::string g_opener = kDesktopOpener;
std::chrono::milliseconds g_openerAnswerWait = kOpenerAnswerWait;

// The opener's exit status tells whether a program took the target: xdg-open
// exits with 0 once one has, with an error when none would (a desktop
// without a browser).
bool RunOpener(const std::string& target)
{
    CWaitCursor wait;
    const std::shared_ptr<CProcessEnd> end = Launch({g_opener, target}, true);
    if (!end)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + g_openerAnswerWait;
    // The windows are drawn again meanwhile; what the user does waits.
    QCoreApplication* app = QCoreApplication::instance();
    const bool drawsWindows = app && QThread::currentThread() == app->thread();
    std::unique_lock lock(end->mutex);
    while (!end->done) {
        const auto now = std::chrono::steady_clock::now();
        // An opener still running runs the program itself (a browser in the
        // foreground): that program took the target.
        if (now >= deadline)
            return true;
        if (end->ended.wait_for(lock, std::min<std::chrono::steady_clock::duration>(deadline - now, kRedrawEvery),
                                [&end] { return end->done; }))
            break;
        if (drawsWindows) {
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            lock.lock();
        }
    }
    if (!end->statusKnown)
        return true;
    return WIFEXITED(end->status) && WEXITSTATUS(end->status) == 0;
}

} // namespace

bool StartProgram(const std::string& program, const std::string& arguments, bool wait)
{
    return StartProgramWithArguments(program, SplitArguments(arguments), wait);
}

bool StartProgramWithArguments(const std::string& program, const std::vector<std::string>& arguments, bool wait)
{
    std::vector<std::string> args;
    args.push_back(ResolvePath(program));
    for (const std::string& a : arguments)
        args.push_back(Cp1257ToUtf8(a));
    const std::shared_ptr<CProcessEnd> end = Launch(std::move(args), false);
    if (!end)
        return false;
    if (wait) {
        std::unique_lock lock(end->mutex);
        end->ended.wait(lock, [&end] { return end->done; });
    }
    return true;
}

bool OpenFileWithDefaultProgram(const std::string& storedPath)
{
    std::string path = ResolvePath(storedPath);
    // A relative path that starts with '-' would read as an option.
    if (path.empty() || path[0] != '/')
        path.insert(0, "./");
    return RunOpener(path);
}

bool OpenUrlWithDefaultProgram(const std::string& url)
{
    const QUrl parsed(QString::fromStdString(Cp1257ToUtf8(url)), QUrl::TolerantMode);
    // Without a scheme the text would be taken for a file, or for an option when it starts with '-'.
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return false;
    return RunOpener(parsed.toEncoded().toStdString());
}

void SetDefaultProgramOpenerForTesting(const std::string& program, std::chrono::milliseconds answerWait)
{
    g_opener = program.empty() ? kDesktopOpener : program;
    g_openerAnswerWait = program.empty() ? kOpenerAnswerWait : answerWait;
}

std::string SystemErrorText(int error)
{
    // The errors users meet with their files, in their language; the rest as the system says them.
    static const std::pair<int, const char*> kTexts[] = {
        {ENOSPC, "diske nebėra vietos"},
        {EDQUOT, "išnaudota naudotojui skirta vieta diske"},
        {EIO, "disko įvesties ar išvesties klaida"},
        {EROFS, "diskas skirtas tik skaityti"},
        {EACCES, "neleidžiama"},
        {EPERM, "neleidžiama"},
        {ENOENT, "failo ar aplanko nėra"},
        {EEXIST, "toks failas jau yra"},
        {EISDIR, "tai aplankas, o ne failas"},
        {ENOTDIR, "kelyje yra failas, o ne aplankas"},
        {ELOOP, "tai simbolinė nuoroda, o ne failas"},
        {ENAMETOOLONG, "per ilgas failo vardas"},
        {EBUSY, "failas užimtas"},
        {ETIMEDOUT, "per ilgai laukta"},
        {EXDEV, "failai skirtinguose diskuose"},
        {EMFILE, "atverta per daug failų"},
        {ENFILE, "atverta per daug failų"},
        {ENOMEM, "trūksta atminties"},
        {EFBIG, "failas per didelis"},
        {ENOLCK, "failų sistema neleidžia užrakinti failų"},
        {EINVAL, "failų sistema nepalaiko šio veiksmo"},
        {EOPNOTSUPP, "failų sistema nepalaiko šio veiksmo"},
        {ENOSYS, "failų sistema nepalaiko šio veiksmo"},
        {ENXIO, "tai ne įprastas failas"},
    };
    for (const auto& [number, text] : kTexts)
        if (number == error)
            return Utf8ToCp1257(text);
    return Utf8ToCp1257(std::strerror(error));
}

bool IsProcessGone(long processId)
{
    return processId > 0 && processId <= INT_MAX && ::kill(static_cast<pid_t>(processId), 0) != 0 && errno == ESRCH;
}
