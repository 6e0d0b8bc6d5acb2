#include "platform/FileReplacement.h"

#include "platform/Path.h"
#include "platform/Stream.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxBackupTries = 1000;
constexpr char kJournalExtension[] = ".~replace";
constexpr char kJournalMagic[] = "drel-replace 1";
// A journal is a few paths; anything far larger is no journal of ours.
constexpr off_t kMaxJournalSize = 1 << 20;

std::function<void(int)>& CommitHook()
{
    static std::function<void(int)> hook;
    return hook;
}

void AtCommitPoint(int renamesDone)
{
    if (CommitHook())
        CommitHook()(renamesDone);
}

bool Exists(const std::string& native)
{
    struct stat st;
    return ::lstat(native.c_str(), &st) == 0;
}

// A free name beside the file for it to stand aside under.
std::string BackupName(const std::string& native, const std::set<std::string>& taken)
{
    const std::string stem = native + ".~" + std::to_string(::getpid()) + "_old";
    for (int n = 0; n < kMaxBackupTries; ++n) {
        const std::string candidate = stem + std::to_string(n);
        if (!Exists(candidate) && !taken.count(candidate))
            return candidate;
    }
    return std::string();
}

// The journal of the files beside native that share its stem. The stem's
// letter case is folded: a layer's files may differ in case on disk, and
// the name a layer is opened by may differ from both.
std::string JournalPathOf(const std::string& native)
{
    const size_t slash = native.find_last_of('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::string stem = native.substr(start);
    const size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        stem.resize(dot);
    const QByteArray folded =
        QString::fromUtf8(stem.data(), static_cast<qsizetype>(stem.size())).toCaseFolded().toUtf8();
    return native.substr(0, start) + std::string(folded.constData(), static_cast<size_t>(folded.size())) +
           kJournalExtension;
}

// What a commit does, in Linux paths, so that a later program can finish it.
struct CJournal {
    struct CEntry {
        std::string from;   // the written file; empty for a removal
        std::string to;     // the old file's name, or where the written one goes
        std::string backup; // where the old file stands aside; empty when none
    };
    std::vector<std::string> journals; // every copy of this journal
    std::vector<CEntry> entries;
};

// Names cannot hold a NUL byte, so it parts the fields.
std::string Serialize(const CJournal& journal)
{
    std::string out = std::string(kJournalMagic) + '\0';
    const auto field = [&out](const std::string& text) {
        out += text;
        out += '\0';
    };
    for (const std::string& path : journal.journals) {
        field("J");
        field(path);
    }
    for (const CJournal::CEntry& entry : journal.entries) {
        field("S");
        field(entry.from);
        field(entry.to);
        field(entry.backup);
    }
    field("E");
    return out;
}

bool Parse(const std::string& text, CJournal& journal)
{
    std::vector<std::string> fields;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find('\0', pos);
        if (end == std::string::npos)
            return false;
        fields.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    if (fields.size() < 2 || fields.front() != kJournalMagic || fields.back() != "E")
        return false;
    for (size_t i = 1; i + 1 < fields.size();) {
        if (fields[i] == "J" && i + 1 < fields.size() - 1 && !fields[i + 1].empty()) {
            journal.journals.push_back(fields[i + 1]);
            i += 2;
        } else if (fields[i] == "S" && i + 3 < fields.size() - 1 && !fields[i + 2].empty() &&
                   !(fields[i + 1].empty() && fields[i + 3].empty())) {
            journal.entries.push_back({fields[i + 1], fields[i + 2], fields[i + 3]});
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

// An open file description's lock: it goes with the program that holds it,
// however that program ends.
bool TryLockWhole(int fd)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Runs io(done), which moves bytes from done on, until all size bytes moved.
template <typename Io>
bool MoveAll(size_t size, Io io)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = io(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const std::string& text)
{
    return MoveAll(text.size(), [&](size_t done) { return ::write(fd, text.data() + done, text.size() - done); });
}

bool ReadAll(int fd, std::string& text)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size > kMaxJournalSize)
        return false;
    text.resize(static_cast<size_t>(st.st_size));
    return MoveAll(text.size(), [&](size_t done) {
        return ::pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    });
}

// The journals of a commit, each written whole under another name, locked,
// and only then given its own name: a journal by its name is complete, and
// locked for as long as its writer lives.
class CJournalFiles {
public:
    ~CJournalFiles() { Release(); }

    bool Write(const CJournal& journal)
    {
        const std::string text = Serialize(journal);
        for (const std::string& path : journal.journals) {
            // The name is this program's own; one left by an earlier program of its number is litter.
            const std::string temp = path + "~" + std::to_string(::getpid());
            ::unlink(temp.c_str());
            const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0)
                return false;
            m_fds.push_back(fd);
            // Without such locks (some network file systems) no one else can
            // take one either, and so no one finishes this commit for it.
            TryLockWhole(fd);
            const bool written = WriteAll(fd, text) && ::fsync(fd) == 0 && !Exists(path);
            if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
                ::unlink(temp.c_str());
                return false;
            }
            m_paths.push_back(path);
        }
        for (const std::string& path : m_paths)
            if (!SyncFolderOf(path))
                return false;
        return true;
    }

    // The commit is over (done or undone): the journals go, then their locks.
    void Remove()
    {
        for (const std::string& path : m_paths)
            ::unlink(path.c_str());
        for (const std::string& path : m_paths)
            SyncFolderOf(path);
        m_paths.clear();
        Release();
    }

private:
    void Release()
    {
        for (int fd : m_fds)
            ::close(fd);
        m_fds.clear();
    }

    std::vector<std::string> m_paths;
    std::vector<int> m_fds;
};

std::string FolderPart(const std::string& native)
{
    const size_t slash = native.find_last_of('/');
    return slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
}

// A journal speaks only of files of its own folder, and a backup only of
// its own file: one placed there by someone else then changes no more
// than a writer of that folder could change anyway.
bool KeepsToItsFolder(const CJournal& journal, const std::string& path)
{
    const std::string folder = FolderPart(path);
    for (const std::string& copy : journal.journals)
        if (FolderPart(copy) != folder || !copy.ends_with(kJournalExtension))
            return false;
    for (const CJournal::CEntry& entry : journal.entries) {
        if (FolderPart(entry.to) != folder || entry.to.size() == folder.size())
            return false;
        if (!entry.backup.empty() &&
            (FolderPart(entry.backup) != folder || !entry.backup.starts_with(entry.to + ".~")))
            return false;
    }
    return true;
}

// Puts right what the journal's commit left: forward when every written
// file is in place and every removed one gone, else back to the old files.
// The written files are never moved here, so a run cut short and made
// again takes the same way. Those not put in place stay at their names,
// as when a program ends before its commit: a writer of the same names
// may be writing them again already. False when an old file stays aside.
bool Finish(const CJournal& journal)
{
    bool placed = true;
    for (const CJournal::CEntry& entry : journal.entries)
        if (entry.from.empty() ? Exists(entry.to) : Exists(entry.from))
            placed = false;
    bool whole = true;
    std::set<std::string> folders, old;
    for (const CJournal::CEntry& entry : journal.entries)
        if (!entry.backup.empty())
            old.insert(entry.to);
    for (const CJournal::CEntry& entry : journal.entries) {
        folders.insert(FolderPart(entry.to));
        if (placed) {
            if (!entry.backup.empty())
                ::unlink(entry.backup.c_str());
        } else if (!entry.backup.empty()) {
            if (Exists(entry.backup) && std::rename(entry.backup.c_str(), entry.to.c_str()) != 0)
                whole = false;
        } else if (!old.count(entry.to) && Exists(entry.to) && ::unlink(entry.to.c_str()) != 0) {
            whole = false; // no file of that name was there before
        }
    }
    for (const std::string& folder : folders)
        SyncFolderOf(folder);
    return whole;
}

} // namespace

void CFileReplacement::Replace(std::string from, std::string to)
{
    m_steps.push_back({std::move(from), std::move(to)});
}

void CFileReplacement::Remove(std::string old)
{
    m_steps.push_back({std::string(), std::move(old)});
}

bool CFileReplacement::Commit()
{
    m_failed.clear();
    std::vector<CStep> steps;
    for (const CStep& step : m_steps) {
        if (!step.from.empty() && !PathExists(step.from))
            continue;
        // A folder of the name is no file to replace.
        if (IsFolder(step.to)) {
            m_failed = step.to;
            return false;
        }
        steps.push_back(step);
    }
    // What is written reaches the disk before any name changes.
    for (const CStep& step : steps)
        if (!step.from.empty() && !SyncFileAt(step.from)) {
            m_failed = step.from;
            return false;
        }

    // One a program left behind is finished first; one still being
    // committed by another program leaves this one undone.
    CJournal journal;
    for (const CStep& step : steps) {
        const std::string native = ResolvePath(step.to);
        const std::string journalPath = JournalPathOf(native);
        if (std::find(journal.journals.begin(), journal.journals.end(), journalPath) != journal.journals.end())
            continue;
        if (RecoverInterruptedReplacementNative(native) == ERecovery::kLeft) {
            m_failed = step.to;
            return false;
        }
        journal.journals.push_back(journalPath);
    }
    // Every rename is chosen, and journaled, before the first is made.
    std::set<std::string> backups, aside;
    for (const CStep& step : steps) {
        // The old file by the name it has on disk, which may differ in letter case.
        const std::string native = ResolvePath(step.to);
        CJournal::CEntry entry{step.from.empty() ? std::string() : ResolvePath(step.from), native, std::string()};
        if (Exists(native) && aside.insert(native).second) {
            entry.backup = BackupName(native, backups);
            if (entry.backup.empty()) {
                m_failed = step.to;
                return false;
            }
            backups.insert(entry.backup);
        }
        if (!entry.from.empty() || !entry.backup.empty())
            journal.entries.push_back(std::move(entry));
    }
    if (journal.entries.empty()) {
        m_steps.clear();
        return true;
    }
    CJournalFiles journalFiles;
    if (!journalFiles.Write(journal)) {
        journalFiles.Remove();
        m_failed = steps.empty() ? std::string() : steps.front().to;
        return false;
    }

    int renames = 0;
    struct CAside {
        std::string old, backup; // stored paths
    };
    std::vector<CAside> stepped;
    std::vector<const CJournal::CEntry*> placed;
    bool done = true;
    for (const CJournal::CEntry& entry : journal.entries) {
        if (entry.backup.empty())
            continue;
        const std::string old = FromNativePath(entry.to);
        AtCommitPoint(renames);
        if (!RenameFile(old, FromNativePath(entry.backup))) {
            m_failed = old;
            done = false;
            break;
        }
        ++renames;
        stepped.push_back({old, FromNativePath(entry.backup)});
    }
    for (const CJournal::CEntry& entry : journal.entries) {
        if (!done)
            break;
        if (entry.from.empty())
            continue;
        AtCommitPoint(renames);
        if (!RenameFile(FromNativePath(entry.from), FromNativePath(entry.to))) {
            m_failed = FromNativePath(entry.to);
            done = false;
            break;
        }
        ++renames;
        placed.push_back(&entry);
    }
    if (!done) {
        bool undone = true;
        for (auto it = placed.rbegin(); it != placed.rend(); ++it)
            undone = RenameFile(FromNativePath((*it)->to), FromNativePath((*it)->from)) && undone;
        for (auto it = stepped.rbegin(); it != stepped.rend(); ++it)
            undone = RenameFile(it->backup, it->old) && undone;
        // What could not be put back is left to the journal's next reader.
        if (undone)
            journalFiles.Remove();
        return false;
    }
    std::set<std::string> folders;
    for (const CJournal::CEntry& entry : journal.entries)
        folders.insert(FolderPart(entry.to));
    for (const std::string& folder : folders)
        SyncFolderOf(folder);
    AtCommitPoint(renames);
    // The backups before the journal: a program ended between the two has
    // its journal finish the change, and leaves no backups behind.
    for (const CAside& file : stepped)
        RemoveFile(file.backup);
    journalFiles.Remove();
    m_steps.clear();
    return true;
}

bool RecoverInterruptedReplacement(const std::string& path)
{
    return RecoverInterruptedReplacementNative(ResolvePath(path)) != ERecovery::kLeft;
}

ERecovery RecoverInterruptedReplacementNative(const std::string& nativePath)
{
    const std::string path = JournalPathOf(nativePath);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return ERecovery::kNoJournal;
    // The journal and its copies are held alone while the change is put
    // right; a lock still held is a commit still running.
    std::vector<int> fds;
    const auto held = [&fds](const std::string& journalPath, bool& gone) {
        gone = false;
        const int fd = ::open(journalPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            gone = errno == ENOENT;
            return false;
        }
        fds.push_back(fd);
        struct stat locked, named;
        if (!TryLockWhole(fd) || ::fstat(fd, &locked) != 0)
            return false;
        // Removed meanwhile: its change was finished.
        gone = locked.st_nlink == 0 || ::lstat(journalPath.c_str(), &named) != 0 ||
               named.st_ino != locked.st_ino || named.st_dev != locked.st_dev;
        return !gone;
    };
    ERecovery result = ERecovery::kLeft;
    bool gone = false;
    std::string text;
    CJournal journal;
    if (held(path, gone)) {
        // A journal copied here from elsewhere speaks of other files.
        if (ReadAll(fds.front(), text) && Parse(text, journal) &&
            std::find(journal.journals.begin(), journal.journals.end(), path) != journal.journals.end() &&
            KeepsToItsFolder(journal, path)) {
            bool all = true;
            for (const std::string& copy : journal.journals)
                if (copy != path && !held(copy, gone) && !gone)
                    all = false;
            if (all && Finish(journal)) {
                for (const std::string& copy : journal.journals)
                    ::unlink(copy.c_str());
                for (const std::string& copy : journal.journals)
                    SyncFolderOf(copy);
                result = ERecovery::kFinished;
            }
        }
    } else if (gone) {
        result = ERecovery::kFinished;
    }
    for (int fd : fds)
        ::close(fd);
    return result;
}

void SetCommitHookForTesting(std::function<void(int renamesDone)> hook)
{
    CommitHook() = std::move(hook);
}
