#include "platform/FileReplacement.h"

#include "platform/AppFolders.h"
#include "platform/Codepage.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/Strings.h"
#include "platform/Stream.h"
#include "platform/UserServices.h"
#include "platform/WrittenDigest.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <set>
#include <sys/random.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

constexpr int kMaxBackupTries = 1000;
constexpr char kJournalExtension[] = ".~replace";
constexpr char kJournalMagic[] = "drel-replace 3";
// A journal is a few names; anything far larger is no journal of ours.
constexpr off_t kMaxJournalSize = 1 << 20;

constexpr int kCannotCreate = 1027;
constexpr int kFileInUse = 1054;

// Messages; %1 the journal, %2 a file.
constexpr int kJournalNotTrusted = 1147;
constexpr int kJournalUnusable = 1148;
constexpr int kFileChangedSince = 1149;
constexpr int kCannotFinish = 1150;
constexpr int kStillReplaced = 1151;
constexpr int kFoldersApart = 1152;
constexpr int kOthersJournal = 1175;
constexpr int kBackupsLeft = 1176;
constexpr int kNoBackupsLeft = 1177;
constexpr int kMayNotBeOnDisk = 1178;
constexpr int kOthersFileInStickyFolder = 1179;

std::atomic<int> g_notConfirmed{0};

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

std::string FolderPart(const std::string& native)
{
    const size_t slash = native.find_last_of('/');
    return slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
}

std::string NamePart(const std::string& native)
{
    const size_t slash = native.find_last_of('/');
    return slash == std::string::npos ? native : native.substr(slash + 1);
}

// The folder of a file by the one name the system gives it, so that two
// ways to it (a link, "..") are seen as the same folder.
std::string CanonicalFolderOf(const std::string& native)
{
    const std::string folder = FolderPart(native);
    char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    if (!real)
        return folder;
    std::string canonical(real);
    std::free(real);
    if (canonical.empty() || canonical.back() != '/')
        canonical += '/';
    return canonical;
}

// A name of a file within the journal's folder, and nothing more.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && text.size() <= 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Old files stand aside as <name>.~<pid>_old<n>; a journal may move no other.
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

// The helper's own names beside a file: <name>.~<pid><kind><n>.
bool IsOwnNameOf(const std::string& own, const std::string& name, std::string_view kind)
{
    if (!own.starts_with(name + ".~"))
        return false;
    const std::string_view rest = std::string_view(own).substr(name.size() + 2);
    const size_t mark = rest.find(kind);
    return mark != std::string_view::npos && AllDigits(rest.substr(0, mark)) &&
           AllDigits(rest.substr(mark + kind.size()));
}

bool IsBackupNameOf(const std::string& backup, const std::string& name)
{
    return IsOwnNameOf(backup, name, "_old");
}

// A written file of another folder brought beside its target (a link's).
constexpr char kBroughtKind[] = "_new";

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

// ------------------------------------------------------------- identities

// What a file holds, as "<size>:<digest>" (platform/WrittenDigest.h): a
// file is known again by its bytes, whatever its name, inode or folder (a
// folder may be copied). An old file whose bytes this program does not
// know already is known by what its step aside keeps, as
// "@<device>:<inode>:<size>:<modification time>": no commit reads it.
using Identity = std::string;

// Digests by file and state, so that a journal left alone is not read
// whole again by every open that meets it, and a file a commit put in
// place is known by its bytes when the next commit replaces it.
class CDigestCache {
public:
    bool Find(const struct stat& st, Identity& identity)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_known.find(KeyOf(st));
        if (it == m_known.end())
            return false;
        identity = it->second;
        return true;
    }
    void Add(const struct stat& st, const Identity& identity)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_known.size() > 256)
            m_known.clear();
        m_known[KeyOf(st)] = identity;
    }

private:
    using Key = std::tuple<dev_t, ino_t, off_t, long, long, long, long>;
    static Key KeyOf(const struct stat& st)
    {
        // The change time moves with every write, also one that sets the modification time back.
        return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec,
                st.st_ctim.tv_nsec};
    }
    std::mutex m_mutex;
    std::map<Key, Identity> m_known;
};

CDigestCache& DigestCache()
{
    static CDigestCache cache;
    return cache;
}

// How a name stands: no file, a regular file of the identity, or anything
// else (a folder, a link, a file that cannot be read).
enum class EFileAt { kNothing, kFile, kOther };

// The bytes of the open file: known already, from its writer's digest, else read.
bool ContentIdentity(int fd, const struct stat& st, Identity& identity)
{
    if (DigestCache().Find(st, identity))
        return true;
    if (!TakeWrittenIdentity(fd, st, identity) && !ReadContentIdentity(fd, st.st_size, identity))
        return false;
    DigestCache().Add(st, identity);
    return true;
}

bool IsStatIdentity(const Identity& identity)
{
    return identity.starts_with("@");
}

// What stays with a file through a rename: device, inode, size, modification time.
Identity StatIdentity(const struct stat& st)
{
    return "@" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) +
           ":" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// Opens what stands at the name, a regular file only, without following a link.
EFileAt OpenFileAt(const std::string& native, int& fd, struct stat& st)
{
    fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? EFileAt::kNothing : EFileAt::kOther;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        return EFileAt::kFile;
    ::close(fd);
    fd = -1;
    return EFileAt::kOther;
}

// A written file's identity: its bytes.
EFileAt IdentityAt(const std::string& native, Identity& identity)
{
    int fd = -1;
    struct stat st;
    EFileAt result = OpenFileAt(native, fd, st);
    if (result == EFileAt::kFile) {
        if (!ContentIdentity(fd, st, identity))
            result = EFileAt::kOther;
        ::close(fd);
    }
    return result;
}

// An old file's identity: its bytes where they are known without reading
// it, else what its step aside keeps.
EFileAt OldIdentityAt(const std::string& native, Identity& identity)
{
    int fd = -1;
    struct stat st;
    const EFileAt result = OpenFileAt(native, fd, st);
    if (result == EFileAt::kFile) {
        const bool bytesKnown = DigestCache().Find(st, identity) || TakeWrittenIdentity(fd, st, identity);
        if (bytesKnown)
            DigestCache().Add(st, identity);
        else
            identity = StatIdentity(st);
        ::close(fd);
    }
    return result;
}

// What stands at a name, against the written and the old file's identities.
struct CFound {
    bool nothing = false;
    bool written = false;
    bool old = false;
    bool Other() const { return !nothing && !written && !old; }
};

CFound Look(const std::string& native, const Identity& written, const Identity& old)
{
    CFound found;
    int fd = -1;
    struct stat st;
    const EFileAt at = OpenFileAt(native, fd, st);
    found.nothing = at == EFileAt::kNothing;
    if (at != EFileAt::kFile)
        return found;
    // The bytes are read only where an identity of bytes asks for them.
    Identity content;
    int contentKnown = -1;
    const auto holds = [&](const Identity& identity) {
        if (identity.empty())
            return false;
        if (IsStatIdentity(identity))
            return StatIdentity(st) == identity;
        if (contentKnown < 0)
            contentKnown = ContentIdentity(fd, st, content) ? 1 : 0;
        return contentKnown == 1 && content == identity;
    };
    found.written = holds(written);
    found.old = holds(old);
    ::close(fd);
    return found;
}


// ---------------------------------------------------------------- journal

// What a commit does, by names within the journal's folder, so that a
// later program can finish it there, whatever the folder is called then.
struct CJournal {
    struct CEntry {
        std::string from;   // the written file; empty for a removal
        std::string to;     // the old file's name, or where the written one goes
        std::string backup; // where the old file stands aside; empty when none
        std::string keep;   // where the old file stays after the change; empty when it goes
        Identity written;   // of from
        Identity old;       // of the old file
    };
    std::vector<std::string> journals; // every copy of this journal
    std::vector<CEntry> entries;
    // As read: the body, the code that seals it, and what follows.
    std::string body, code, tail;
};

// Names cannot hold a NUL byte, so it parts the fields.
std::string Serialize(const CJournal& journal)
{
    std::string out = std::string(kJournalMagic) + '\0';
    const auto field = [&out](const std::string& text) {
        out += text;
        out += '\0';
    };
    for (const std::string& name : journal.journals) {
        field("J");
        field(name);
    }
    for (const CJournal::CEntry& entry : journal.entries) {
        field("S");
        for (const std::string* text : {&entry.from, &entry.to, &entry.backup, &entry.keep, &entry.written, &entry.old})
            field(*text);
    }
    field("E");
    return out;
}

// Only what the commit itself would have written: names within the
// folder, backups by the backup names, an identity for every file.
bool IsSoundEntry(const CJournal::CEntry& e)
{
    return IsPlainName(e.to) && (e.from.empty() || IsPlainName(e.from)) && e.from.empty() == e.written.empty() &&
           e.backup.empty() == e.old.empty() && !(e.from.empty() && e.backup.empty()) &&
           (e.backup.empty() || IsBackupNameOf(e.backup, e.to)) && (e.keep.empty() || IsPlainName(e.keep)) &&
           (e.keep.empty() || !e.backup.empty()) && e.from != e.to && e.keep != e.to;
}

// The body through "E", then the code that seals it, then, once every
// rename of the commit is in, the commit point with a code of its own.
// Bytes after the seal that are no whole commit point are an append cut
// short: the commit point was not reached.
bool Parse(const std::string& text, CJournal& journal)
{
    std::vector<std::string> fields;
    std::vector<size_t> ends; // of each field, past its NUL
    for (size_t pos = 0, end; (end = text.find('\0', pos)) != std::string::npos; pos = end + 1) {
        fields.push_back(text.substr(pos, end - pos));
        ends.push_back(end + 1);
    }
    if (fields.empty() || fields.front() != kJournalMagic)
        return false;
    std::set<std::string> targets;
    size_t i = 1;
    while (i < fields.size() && fields[i] != "E") {
        if (fields[i] == "J" && i + 1 < fields.size() && IsPlainName(fields[i + 1]) &&
            fields[i + 1].ends_with(kJournalExtension)) {
            journal.journals.push_back(fields[i + 1]);
            i += 2;
        } else if (fields[i] == "S" && i + 6 < fields.size()) {
            CJournal::CEntry entry{fields[i + 1], fields[i + 2], fields[i + 3],
                                   fields[i + 4], fields[i + 5], fields[i + 6]};
            if (!IsSoundEntry(entry) || !targets.insert(entry.to).second)
                return false;
            journal.entries.push_back(std::move(entry));
            i += 7;
        } else {
            return false;
        }
    }
    if (i + 1 >= fields.size() || journal.journals.empty() || journal.entries.empty())
        return false;
    journal.body = text.substr(0, ends[i]);
    journal.code = fields[i + 1];
    journal.tail = text.substr(ends[i + 1]);
    return true;
}

bool TryLockWhole(int fd, int* refusal = nullptr)
{
    const int error = TryLockOpenFile(fd, true, 0, 0);
    if (refusal)
        *refusal = error != 0 && !IsLockConflict(error) ? error : 0;
    return error == 0;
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

// ------------------------------------------------------------- the seal

// The user's own secret, kept in the user's settings folder where no one
// else may read it: a journal sealed with it was written by this user's
// program, whatever the file system shows of the journal's owner, mode or
// links (a USB disk or a network share shows every file writable by all),
// and one from anywhere else (a folder unpacked from an archive) is not.
constexpr char kSecretName[] = "replace.key";
constexpr size_t kSecretSize = 32;

std::string ReadSecret(const std::string& native)
{
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::string();
    struct stat st;
    std::string secret;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
        st.st_size == static_cast<off_t>(kSecretSize)) {
        secret.resize(kSecretSize);
        if (::pread(fd, secret.data(), kSecretSize, 0) != static_cast<ssize_t>(kSecretSize))
            secret.clear();
    }
    ::close(fd);
    return secret;
}

// Made once, whole under another name and then given its own: of two
// programs making it at once, the first one's stays and both use it.
std::string UserSecret()
{
    const std::string folder = ResolvePath(GetUserConfigFolder());
    static std::mutex mutex;
    static std::map<std::string, std::string> known;
    std::lock_guard<std::mutex> lock(mutex);
    if (const auto it = known.find(folder); it != known.end())
        return it->second;
    const std::string path = folder + kSecretName;
    std::string secret = ReadSecret(path);
    if (secret.empty() && !Exists(path)) {
        std::string bytes(kSecretSize, '\0');
        const std::string temp = path + "~" + std::to_string(::getpid());
        ::unlink(temp.c_str());
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            const bool written = ::getrandom(bytes.data(), kSecretSize, 0) == static_cast<ssize_t>(kSecretSize) &&
                                 WriteAll(fd, bytes) && ::fsync(fd) == 0;
            ::close(fd);
            if (written && RenameNativeNoReplace(temp, path))
                SyncFolderOf(path);
            ::unlink(temp.c_str());
        }
        secret = ReadSecret(path);
    }
    // Without one no journal is proven, and none is followed.
    if (!secret.empty())
        known[folder] = secret;
    return secret;
}

std::string CodeOf(const std::string& text)
{
    const std::string secret = UserSecret();
    if (secret.empty())
        return std::string();
    const QByteArray code = QMessageAuthenticationCode::hash(
        QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())),
        QByteArray::fromRawData(secret.data(), static_cast<qsizetype>(secret.size())), QCryptographicHash::Sha256);
    return code.toHex().toStdString();
}

bool IsCodeOf(const std::string& code, const std::string& text)
{
    const std::string expected = CodeOf(text);
    if (expected.empty() || code.size() != expected.size())
        return false;
    unsigned char differs = 0;
    for (size_t i = 0; i < code.size(); ++i)
        differs |= static_cast<unsigned char>(code[i] ^ expected[i]);
    return differs == 0;
}

std::string Sealed(const std::string& body)
{
    return body + CodeOf(body) + '\0';
}

// Appended to the sealed journal once every rename is in and on the disk.
std::string CommitPoint(const std::string& sealed)
{
    return std::string("C") + '\0' + CodeOf(sealed + "C") + '\0';
}

// The one rule for a journal to be followed: sealed by this user's program.
bool IsOwnJournal(const CJournal& journal)
{
    return IsCodeOf(journal.code, journal.body);
}

// Whether the journal's commit had every rename in: then only its backups
// are left to go, whatever its targets hold since.
bool IsCommitted(const CJournal& journal)
{
    const std::string sealed = journal.body + journal.code + '\0';
    return IsOwnJournal(journal) && journal.tail == CommitPoint(sealed);
}

// Journals half written (<journal>~<pid>) by programs that are gone: they
// never took their names, and no one else removes them.
void RemoveDeadWritersJournals(const std::string& folder, const std::vector<std::string>& names)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> dead;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        for (const std::string& journal : names) {
            const std::string_view number = std::string_view(name).substr(std::min(name.size(), journal.size() + 1));
            if (name.starts_with(journal + "~") && AllDigits(number) &&
                IsProcessGone(std::strtol(std::string(number).c_str(), nullptr, 10)))
                dead.push_back(folder + name);
        }
    }
    ::closedir(dir);
    for (const std::string& path : dead) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        struct stat st;
        if (fd < 0)
            continue;
        // Not while anyone holds it, whatever its number says. It is never
        // followed, so a file of this user is all it takes: only its name
        // goes (a kill between the two names of a journal leaves both).
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && TryLockWhole(fd))
            ::unlink(path.c_str());
        ::close(fd);
    }
}

// The journals of a commit, each written whole under another name, locked,
// and only then given its own name: a journal by its name is complete, and
// locked for as long as its writer lives.
class CJournalFiles {
public:
    ~CJournalFiles() { Release(); }

    bool Write(const CJournal& journal, const std::string& folder)
    {
        const std::string text = Sealed(Serialize(journal));
        m_commitPoint = CommitPoint(text);
        RemoveDeadWritersJournals(folder, journal.journals);
        for (const std::string& name : journal.journals) {
            const std::string path = folder + name;
            // The name is this program's own; one left by an earlier program of its number is litter.
            const std::string temp = path + "~" + std::to_string(::getpid());
            const int fd = CreateWorkFileNative(temp, 0600);
            if (fd < 0)
                return false;
            m_fds.push_back(fd);
            // Without such locks (some network file systems) no one else can
            // take one either, and so no one finishes this commit for it.
            TryLockWhole(fd);
            // Another program committing files of the same names meanwhile
            // takes the journal's name first, or fails to.
            const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
            if (!written || !RenameNativeNoReplace(temp, path)) {
                ::unlink(temp.c_str());
                return false;
            }
            m_paths.push_back(path);
        }
        return SyncFolderOf(folder + ".");
    }

    // Every rename is in and on the disk: a program ended from here on
    // leaves a change to be finished forward, whatever happens to the
    // files meanwhile.
    void MarkCommitted()
    {
        for (int fd : m_fds) {
            struct stat st;
            const auto append = [&](size_t done) {
                return ::pwrite(fd, m_commitPoint.data() + done, m_commitPoint.size() - done,
                                st.st_size + static_cast<off_t>(done));
            };
            if (::fstat(fd, &st) != 0 || !MoveAll(m_commitPoint.size(), append))
                return;
            ::fdatasync(fd);
        }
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
    std::string m_commitPoint;
};

// ---------------------------------------------------------------- recovery

// Tells the user about a journal left alone; from opens once for each
// journal however many meet it, from a commit (the user's own act) always.
void Tell(const std::string& journalNative, int text, const std::string& said, bool always)
{
    struct stat st {};
    ::lstat(journalNative.c_str(), &st);
    const std::string key = journalNative + '\0' + std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino) +
                            ':' + std::to_string(st.st_mtim.tv_sec) + ':' + std::to_string(st.st_mtim.tv_nsec) +
                            '\0' + std::to_string(text);
    static std::mutex mutex;
    static std::set<std::string> told;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!told.insert(key).second && !always)
            return;
    }
    AppMessageBox(said, MB_OK | MB_ICONWARNING, static_cast<unsigned>(text));
}

std::string UserNameOf(uid_t uid)
{
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return FromNativePath(found->pw_name);
    return std::to_string(uid);
}

// The old files a journal not followed keeps aside: those it names, or,
// when it cannot be read, those by the backup names of its files.
std::vector<std::string> BackupsOf(const std::string& journalNative, const CJournal& journal)
{
    const std::string folder = FolderPart(journalNative);
    std::vector<std::string> backups;
    for (const CJournal::CEntry& e : journal.entries)
        if (!e.backup.empty() && Exists(folder + e.backup))
            backups.push_back(e.backup);
    if (!journal.entries.empty())
        return backups;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return backups;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const size_t mark = name.rfind(".~");
        if (mark != std::string::npos && mark > 0 && IsBackupNameOf(name, name.substr(0, mark)) &&
            JournalPathOf(folder + name.substr(0, mark)) == journalNative)
            backups.push_back(name);
    }
    ::closedir(dir);
    std::sort(backups.begin(), backups.end());
    return backups;
}

// Why a journal not proven this user's own is left, whose it is, and where
// the old files stand meanwhile. Removing it is advised only once none is
// left: the journal is what tells their owner where they are.
std::string NotOursText(const std::string& journalNative, CJournal journal)
{
    if (journal.entries.empty()) {
        const int fd = ::open(journalNative.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        std::string text;
        if (fd >= 0 && (!ReadAll(fd, text) || !Parse(text, journal)))
            journal = CJournal();
        if (fd >= 0)
            ::close(fd);
    }
    const std::string shown = FromNativePath(journalNative);
    struct stat st {};
    std::string said = ::lstat(journalNative.c_str(), &st) == 0 && st.st_uid != ::geteuid()
                           ? LoadStringArgs(kOthersJournal, shown, UserNameOf(st.st_uid))
                           : LoadStringArg(kJournalNotTrusted, shown);
    std::string names;
    for (const std::string& backup : BackupsOf(journalNative, journal))
        names += (names.empty() ? "\"" : ", \"") + FromNativePath(backup) + "\"";
    return said + ' ' + (names.empty() ? LoadStringArg(kNoBackupsLeft, shown) : LoadStringArg(kBackupsLeft, names));
}

// What finishing a journal came to, and the file that stood in the way.
struct CFinish {
    enum { kDone, kFailed, kRefused, kNotOnDisk } result = kDone;
    std::string file; // native
    int error = 0;
};

// Puts right what the journal's commit left, by what the files hold:
// forward (the backups go, or take their keep names) only when every
// target holds what the commit put there; else back, each backup over a
// target that holds the written file or nothing. Written files are never
// moved, so a run cut short and made again takes the same way; those not
// put in place stay at their names, as when a program ends before its
// commit. A name that holds anything else (a file put there since) stops
// it all before anything is moved: nothing is lost that it cannot put back.
// A commit past its commit point goes forward whatever its targets hold.
// The journal stays until what was done is on the disk.
CFinish Finish(const CJournal& journal, const std::string& folder, bool committed)
{
    CFinish finish;
    const auto at = [&folder](const std::string& name) { return folder + name; };
    const auto refuse = [&finish](const std::string& native) {
        if (finish.result == CFinish::kDone) {
            finish.result = CFinish::kRefused;
            finish.file = native;
        }
    };
    // A removed file's name may take another's old file, kept there.
    std::map<std::string, Identity> keptAt;
    for (const CJournal::CEntry& e : journal.entries)
        if (!e.keep.empty())
            keptAt[e.keep] = e.old;
    const auto lookAtTarget = [&](const CJournal::CEntry& e) {
        return Look(at(e.to), e.from.empty() ? keptAt[e.to] : e.written, e.old);
    };
    bool forward = true;
    for (const CJournal::CEntry& e : journal.entries) {
        if (committed)
            break; // every rename was in
        const CFound target = lookAtTarget(e);
        // A removed file is gone, or its name holds the file kept there
        // (its bytes may be the removed one's too).
        if (e.from.empty() ? !target.nothing && !target.written : !target.written)
            forward = false;
    }
    struct CMove {
        std::string from, to; // to empty: from goes
    };
    std::vector<CMove> moves;
    for (const CJournal::CEntry& e : journal.entries) {
        const CFound target = lookAtTarget(e);
        const CFound backup = e.backup.empty() ? CFound{true} : Look(at(e.backup), std::string(), e.old);
        if (backup.Other())
            refuse(at(e.backup));
        if (forward) {
            if (e.keep.empty()) {
                if (backup.old)
                    moves.push_back({at(e.backup), std::string()});
                continue;
            }
            const CFound kept = Look(at(e.keep), std::string(), e.old);
            if (backup.old && kept.nothing)
                moves.push_back({at(e.backup), at(e.keep)});
            else if (!(backup.nothing && (kept.old || (kept.nothing && (committed || target.old)))))
                refuse(at(e.keep));
        } else if (target.Other() || (e.from.empty() && target.written && !target.old)) {
            refuse(at(e.to));
        } else if (backup.old) {
            if (!target.written && !target.nothing)
                refuse(at(e.to));
            moves.push_back({at(e.backup), at(e.to)});
        } else if (!e.backup.empty() && !target.old) {
            refuse(at(e.to)); // the old file is neither back nor aside
        } else if (e.backup.empty() && target.written) {
            moves.push_back({at(e.to), std::string()}); // no file of that name was there before
        }
        // A written file the commit brought beside its target is the commit's own, and goes with it.
        if (!forward && IsOwnNameOf(e.from, e.to, kBroughtKind) && Look(at(e.from), e.written, std::string()).written)
            moves.push_back({at(e.from), std::string()});
    }
    if (finish.result != CFinish::kDone)
        return finish;
    for (const CMove& move : moves) {
        const bool moved = move.to.empty() ? ::unlink(move.from.c_str()) == 0 : RenameNative(move.from, move.to);
        if (!moved && finish.result == CFinish::kDone) {
            finish.result = CFinish::kFailed;
            finish.file = move.from;
            finish.error = errno;
        }
    }
    if (!SyncFolderOf(folder + ".") && finish.result == CFinish::kDone) {
        finish.result = CFinish::kNotOnDisk;
        finish.error = errno;
    }
    return finish;
}

// Closes what it holds however the recovery ends.
class CFds {
public:
    ~CFds()
    {
        for (int fd : m_fds)
            ::close(fd);
    }
    void Add(int fd) { m_fds.push_back(fd); }

private:
    std::vector<int> m_fds;
};

enum class EHold { kHeld, kGone, kBusy, kNotOurs, kUnusable, kLocksRefused, kUnreadable };

// Opens a journal and holds it alone while its change is put right; a
// lock already held is a commit (or a recovery) still running. Held only
// when it is whole and proven this user's own; read either way when it can be.
EHold HoldJournal(const std::string& path, CFds& fds, CJournal& journal, int& error)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        struct stat st;
        if (error == ENOENT || ::lstat(path.c_str(), &st) != 0)
            return EHold::kGone;
        // One this user's program could not have written, or a link.
        return error == EACCES || error == EPERM || error == ELOOP || !S_ISREG(st.st_mode) ? EHold::kNotOurs
                                                                                         : EHold::kUnreadable;
    }
    fds.Add(fd);
    struct stat held, named;
    if (::fstat(fd, &held) != 0)
        return EHold::kUnreadable;
    // Removed meanwhile: its change was finished.
    if (held.st_nlink == 0)
        return EHold::kGone;
    if (!S_ISREG(held.st_mode))
        return EHold::kNotOurs;
    int refusal = 0;
    if (!TryLockWhole(fd, &refusal)) {
        error = refusal;
        return refusal ? EHold::kLocksRefused : EHold::kBusy;
    }
    if (::fstat(fd, &held) != 0 || held.st_nlink == 0 || ::lstat(path.c_str(), &named) != 0 ||
        named.st_ino != held.st_ino || named.st_dev != held.st_dev)
        return EHold::kGone;
    std::string text;
    if (!ReadAll(fd, text) || !Parse(text, journal))
        return EHold::kUnusable;
    return IsOwnJournal(journal) ? EHold::kHeld : EHold::kNotOurs;
}

// The written files a finished journal named that were not put in place
// (the change went back): the dead commit's work files, which nothing
// names now. One that holds other bytes since, or that a live program
// holds, is another's and stays.
void RemoveWrittenFilesLeft(const CJournal& journal, const std::string& folder)
{
    for (const CJournal::CEntry& e : journal.entries) {
        if (e.from.empty())
            continue;
        const std::string from = folder + e.from;
        const CLeftWorkFile left(from);
        if (left && Look(from, e.written, std::string()).written)
            ::unlink(from.c_str());
    }
}

// The written files of a commit held as their writer's for as long as it
// lives, as a work file is from its creation: the recovery of another
// commit that named the same files leaves them be (RemoveWrittenFilesLeft).
std::vector<std::unique_ptr<CFileStream>> HoldWrittenFiles(const std::vector<std::string>& natives)
{
    std::vector<std::unique_ptr<CFileStream>> held;
    for (const std::string& native : natives)
        if (auto stream = CFileStream::OpenNative(native, FileMode::Read)) {
            stream->TryShareRegion(kFileHoldOffset, 1);
            held.push_back(std::move(stream));
        }
    return held;
}

// Follows the journal while holding it; kLeft with what to tell.
ERecovery FollowJournal(const std::string& path, int& message, std::string& said)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return ERecovery::kNoJournal;
    CFds fds;
    CJournal journal;
    int error = 0;
    const std::string shown = FromNativePath(path);
    const auto left = [&](int text, std::string why) {
        message = text;
        said = std::move(why);
        return ERecovery::kLeft;
    };
    switch (HoldJournal(path, fds, journal, error)) {
    case EHold::kHeld:
        break;
    case EHold::kGone:
        return ERecovery::kFinished;
    case EHold::kBusy:
        return ERecovery::kBusy;
    case EHold::kNotOurs:
        return left(kJournalNotTrusted, NotOursText(path, journal));
    case EHold::kUnusable:
        return left(kJournalUnusable, LoadStringArg(kJournalUnusable, shown));
    case EHold::kLocksRefused:
    case EHold::kUnreadable:
        return left(kCannotFinish, LoadStringArgs(kCannotFinish, shown, SystemErrorText(error)));
    }
    const std::string folder = FolderPart(path);
    if (std::find(journal.journals.begin(), journal.journals.end(), NamePart(path)) == journal.journals.end())
        return left(kJournalUnusable, LoadStringArg(kJournalUnusable, shown));
    // The copies beside the other files of the change; one that says
    // something else belongs to another change and stays. The commit point
    // may have reached some of them only.
    bool committed = IsCommitted(journal);
    std::vector<std::string> copies{path};
    for (const std::string& name : journal.journals) {
        const std::string copy = folder + name;
        if (copy == path)
            continue;
        CJournal other;
        switch (HoldJournal(copy, fds, other, error)) {
        case EHold::kHeld:
            if (other.body == journal.body && other.code == journal.code) {
                copies.push_back(copy);
                committed = committed || IsCommitted(other);
            }
            break;
        case EHold::kGone:
        case EHold::kNotOurs:
        case EHold::kUnusable:
        case EHold::kUnreadable:
            break;
        case EHold::kBusy:
            return ERecovery::kBusy;
        case EHold::kLocksRefused:
            return left(kCannotFinish, LoadStringArgs(kCannotFinish, shown, SystemErrorText(error)));
        }
    }
    const CFinish finish = Finish(journal, folder, committed);
    switch (finish.result) {
    case CFinish::kDone:
        break;
    case CFinish::kRefused:
        return left(kFileChangedSince, LoadStringArgs(kFileChangedSince, shown, FromNativePath(finish.file)));
    case CFinish::kFailed:
        return left(kCannotFinish, LoadStringArgs(kCannotFinish, shown,
                                                  FromNativePath(finish.file) + ": " + SystemErrorText(finish.error)));
    case CFinish::kNotOnDisk:
        return left(kMayNotBeOnDisk, LoadStringArgs(kMayNotBeOnDisk, shown, SystemErrorText(finish.error)));
    }
    for (const std::string& copy : copies)
        ::unlink(copy.c_str());
    RemoveWrittenFilesLeft(journal, folder);
    SyncFolderOf(path);
    return ERecovery::kFinished;
}

ERecovery RecoverJournal(const std::string& path, bool tellAlways)
{
    int message = 0;
    std::string said;
    const ERecovery result = FollowJournal(path, message, said);
    // Told once the journal is let go: others meeting it meanwhile hear
    // why it is left, not that it is still being changed.
    if (result == ERecovery::kLeft)
        Tell(path, message, said, tellAlways);
    return result;
}

// The journals that may speak of the file: beside it, and beside the file
// a link leads to.
std::vector<std::string> JournalsOf(const std::string& nativePath)
{
    std::vector<std::string> journals{JournalPathOf(nativePath)};
    const std::string target = ResolveWriteTargetNative(nativePath);
    if (target != nativePath && JournalPathOf(target) != journals.front())
        journals.push_back(JournalPathOf(target));
    return journals;
}

ERecovery Recover(const std::string& nativePath, bool tellAlways)
{
    ERecovery result = ERecovery::kNoJournal;
    for (const std::string& journal : JournalsOf(nativePath)) {
        const ERecovery one = RecoverJournal(journal, tellAlways);
        if (one == ERecovery::kBusy || one == ERecovery::kLeft)
            return one;
        if (one == ERecovery::kFinished)
            result = one;
    }
    return result;
}

// Waits, as for a lock, while another program commits or puts right a
// change of the file; kFinished once one was finished meanwhile.
ERecovery Settle(const std::string& nativePath, bool tellAlways)
{
    ERecovery result = ERecovery::kNoJournal;
    bool changed = false;
    RetryAsForLock([&] {
        result = Recover(nativePath, tellAlways);
        changed = changed || result == ERecovery::kBusy || result == ERecovery::kFinished;
        return result != ERecovery::kBusy;
    });
    return result == ERecovery::kNoJournal && changed ? ERecovery::kFinished : result;
}

// Puts a written file beside the file it replaces, where the rename that
// puts it in place stays in one folder: renamed when it can be, else copied.
bool MoveBeside(const std::string& from, const std::string& beside, std::string& moved)
{
    for (int n = 0; n < kMaxBackupTries; ++n) {
        moved = beside + ".~" + std::to_string(::getpid()) + kBroughtKind + std::to_string(n);
        if (!Exists(moved))
            break;
    }
    if (Exists(moved))
        return false;
    if (RenameNative(from, moved))
        return true;
    if (errno != EXDEV)
        return false;
    std::error_code error;
    if (!std::filesystem::copy_file(from, moved, error) || error) {
        ::unlink(moved.c_str());
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

// In a folder with the sticky bit (a shared one, as /tmp) only a file's
// owner, or the folder's, may rename or remove it, whatever the file's
// own mode lets others write: the old file could not step aside.
bool TellIfOthersFileInStickyFolder(const std::string& native)
{
    struct stat file, folder;
    const uid_t user = ::geteuid();
    if (user == 0 || ::lstat(native.c_str(), &file) != 0 || file.st_uid == user)
        return false;
    const std::string folderPath = FolderPart(native);
    if (::stat(folderPath.empty() ? "." : folderPath.c_str(), &folder) != 0 || !(folder.st_mode & S_ISVTX) ||
        folder.st_uid == user)
        return false;
    AppMessageBox(LoadStringArgs(kOthersFileInStickyFolder, FromNativePath(native), UserNameOf(file.st_uid)),
                  MB_OK | MB_ICONWARNING, kOthersFileInStickyFolder);
    return true;
}

// The files a commit put in place are known by their bytes to the next
// commit that replaces them, without reading them again.
void RememberPlaced(const std::vector<const CJournal::CEntry*>& placed, const std::string& folder)
{
    for (const CJournal::CEntry* entry : placed) {
        struct stat st;
        if (::lstat((folder + entry->to).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            DigestCache().Add(st, entry->written);
    }
}

} // namespace

void CFileReplacement::Replace(std::string from, std::string to, std::string keepOldAs)
{
    m_steps.push_back({std::move(from), std::move(to), std::move(keepOldAs)});
}

void CFileReplacement::Remove(std::string old, std::string keepAs)
{
    m_steps.push_back({std::string(), std::move(old), std::move(keepAs)});
}

void CFileReplacement::ShowFailure() const
{
    if (!m_told)
        AppMessageBoxArg(kCannotCreate, m_failed);
}

void CFileReplacement::Discard()
{
    if (!m_journalLeft)
        for (const CStep& step : m_steps)
            if (!step.from.empty() && PathExists(step.from))
                RemoveFile(step.from);
    m_steps.clear();
}

bool CFileReplacement::Commit()
{
    m_failed.clear();
    m_error = 0;
    m_told = false;
    m_journalLeft = false;
    const auto fail = [this](const std::string& file) {
        m_error = errno ? errno : EIO;
        m_failed = file;
        return false;
    };
    // The targets by their names on disk, a link's target for a link, all in one folder.
    struct CPlanned {
        CStep* step;
        std::string from, to, keep; // native
    };
    std::vector<CPlanned> planned;
    std::string folder;
    std::set<std::string> targets;
    for (CStep& step : m_steps) {
        if (!step.from.empty() && !PathExists(step.from))
            continue;
        const std::string resolved = ResolveWriteTarget(step.to);
        const std::string to = CanonicalFolderOf(resolved) + NamePart(resolved);
        struct stat st;
        // A folder of the name, or anything else but a file, is no file to replace.
        errno = EISDIR;
        if (::lstat(to.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return fail(step.to);
        if (!step.from.empty() && (::lstat(ResolvePath(step.from).c_str(), &st) != 0 || !S_ISREG(st.st_mode)))
            return fail(step.from);
        if (folder.empty())
            folder = FolderPart(to);
        if (FolderPart(to) != folder) {
            AppMessageBox(LoadStringArgs(kFoldersApart, FromNativePath(planned.front().to),
                                           FromNativePath(to)),
                          MB_OK | MB_ICONERROR);
            m_told = true;
            return fail(step.to);
        }
        if (!targets.insert(to).second)
            return fail(step.to);
        std::string keep;
        if (!step.keep.empty())
            keep = ResolvePath(FromNativePath(folder) + FromNativePath(NamePart(ResolvePath(step.keep))));
        planned.push_back({&step, step.from.empty() ? std::string() : ResolvePath(step.from), to, keep});
    }
    // A name the old file is kept under goes with the change, its file kept aside until it is done.
    for (size_t i = 0, count = planned.size(); i < count; ++i) {
        const std::string keep = planned[i].keep;
        struct stat st;
        if (keep.empty() || ::lstat(keep.c_str(), &st) != 0 || !targets.insert(keep).second)
            continue;
        errno = EISDIR;
        if (!S_ISREG(st.st_mode))
            return fail(FromNativePath(keep));
        planned.push_back({nullptr, std::string(), keep, std::string()});
    }

    for (const CPlanned& p : planned)
        if (TellIfOthersFileInStickyFolder(p.to)) {
            m_told = true;
            errno = EPERM;
            return fail(p.step ? p.step->to : FromNativePath(p.to));
        }

    std::vector<std::string> writtenFiles;
    for (const CPlanned& p : planned)
        if (!p.from.empty())
            writtenFiles.push_back(p.from);
    const auto writtenHeld = HoldWrittenFiles(writtenFiles);
    // One a program left behind is finished first; one still being
    // committed or put right by another program is waited for.
    std::set<std::string> journalPaths;
    for (const CPlanned& p : planned)
        journalPaths.insert(JournalPathOf(p.to));
    for (const CPlanned& p : planned) {
        const ERecovery recovery = Settle(p.to, true);
        if (recovery == ERecovery::kBusy) {
            AppMessageBox(kFileInUse);
            m_told = true;
        }
        if (recovery == ERecovery::kBusy || recovery == ERecovery::kLeft) {
            m_told = true;
            return fail(FromNativePath(p.to));
        }
    }
    for (const CPlanned& p : planned)
        RemoveLeftWorkFilesBeside(p.to);

    // A written file of another folder (beside a link) comes beside its target first.
    for (CPlanned& p : planned) {
        if (p.from.empty() || CanonicalFolderOf(p.from) == folder)
            continue;
        std::string moved;
        if (!MoveBeside(p.from, p.to, moved))
            return fail(p.step->from);
        p.from = moved;
        p.step->from = FromNativePath(moved);
    }
    // What is written reaches the disk before any name changes.
    for (const CPlanned& p : planned)
        if (!p.from.empty() && !SyncFileAt(FromNativePath(p.from)))
            return fail(p.step->from);

    // Every rename is chosen, and journaled with what each file holds, before the first is made.
    CJournal journal;
    for (const std::string& path : journalPaths)
        journal.journals.push_back(NamePart(path));
    std::set<std::string> backups;
    for (const CPlanned& p : planned) {
        CJournal::CEntry entry;
        const std::string failed = p.step ? p.step->to : FromNativePath(p.to);
        if (!p.from.empty()) {
            entry.from = NamePart(p.from);
            if (IdentityAt(p.from, entry.written) != EFileAt::kFile)
                return fail(p.step->from);
        }
        entry.to = NamePart(p.to);
        const EFileAt old = OldIdentityAt(p.to, entry.old);
        if (old == EFileAt::kOther)
            return fail(failed);
        if (old == EFileAt::kFile) {
            const std::string backup = BackupName(p.to, backups);
            if (backup.empty())
                return fail(failed);
            backups.insert(backup);
            entry.backup = NamePart(backup);
            if (!p.keep.empty())
                entry.keep = NamePart(p.keep);
        } else {
            entry.old.clear();
        }
        if (!entry.from.empty() || !entry.backup.empty())
            journal.entries.push_back(std::move(entry));
    }
    if (journal.entries.empty()) {
        m_steps.clear();
        return true;
    }
    CJournalFiles journalFiles;
    if (!journalFiles.Write(journal, folder)) {
        journalFiles.Remove();
        return fail(m_steps.front().to);
    }

    int renames = 0;
    std::vector<const CJournal::CEntry*> stepped, placed;
    bool done = true;
    for (const CJournal::CEntry& entry : journal.entries) {
        if (entry.backup.empty())
            continue;
        AtCommitPoint(renames);
        if (!RenameNative(folder + entry.to, folder + entry.backup)) {
            fail(FromNativePath(folder + entry.to));
            done = false;
            break;
        }
        ++renames;
        stepped.push_back(&entry);
    }
    for (const CJournal::CEntry& entry : journal.entries) {
        if (!done)
            break;
        if (entry.from.empty())
            continue;
        AtCommitPoint(renames);
        if (!RenameNative(folder + entry.from, folder + entry.to)) {
            fail(FromNativePath(folder + entry.to));
            done = false;
            break;
        }
        ++renames;
        placed.push_back(&entry);
    }
    if (!done) {
        bool undone = true;
        for (auto it = placed.rbegin(); it != placed.rend(); ++it)
            undone = RenameNative(folder + (*it)->to, folder + (*it)->from) && undone;
        for (auto it = stepped.rbegin(); it != stepped.rend(); ++it)
            undone = RenameNative(folder + (*it)->backup, folder + (*it)->to) && undone;
        // What could not be put back is left to the journal's next reader,
        // and the written files it names stay for it.
        if (undone)
            journalFiles.Remove();
        else
            m_journalLeft = true;
        return false;
    }
    RememberPlaced(placed, folder);
    AtCommitPoint(renames);
    // Renames the disk may not hold: a crash could still bring the old
    // files back, so they and the journal stay for the next open.
    if (!SyncFolderOf(folder + ".")) {
        const int error = errno;
        AppMessageBox(LoadStringArgs(kMayNotBeOnDisk, FromNativePath(folder + journal.journals.front()),
                                     SystemErrorText(error)),
                      MB_OK | MB_ICONWARNING, kMayNotBeOnDisk);
        ++g_notConfirmed;
        m_steps.clear();
        return true;
    }
    journalFiles.MarkCommitted();
    AtCommitPoint(renames + 1);
    // The backups before the journal: a program ended between the two has
    // its journal finish the change, and leaves no backups behind. One
    // that did not go, or take its kept name, leaves the journal to the
    // next open, which finishes the change.
    bool settled = true;
    for (const CJournal::CEntry* entry : stepped) {
        if (entry->keep.empty())
            settled = ::unlink((folder + entry->backup).c_str()) == 0 && settled;
        else
            settled = RenameNative(folder + entry->backup, folder + entry->keep) && settled;
    }
    settled = SyncFolderOf(folder + ".") && settled;
    if (settled)
        journalFiles.Remove();
    m_steps.clear();
    return true;
}

bool RecoverInterruptedReplacement(const std::string& path)
{
    const ERecovery result = SettleReplacementNative(ResolvePath(path));
    return result == ERecovery::kNoJournal || result == ERecovery::kFinished;
}

ERecovery RecoverInterruptedReplacementNative(const std::string& nativePath)
{
    return Recover(nativePath, false);
}

ERecovery SettleReplacementNative(const std::string& nativePath)
{
    const ERecovery result = Settle(nativePath, false);
    if (result == ERecovery::kBusy) {
        const std::string journal = JournalPathOf(ResolveWriteTargetNative(nativePath));
        Tell(journal, kStillReplaced,
             LoadStringArgs(kStillReplaced, FromNativePath(journal), FromNativePath(nativePath)), true);
    }
    return result;
}

void SetCommitHookForTesting(std::function<void(int renamesDone)> hook)
{
    CommitHook() = std::move(hook);
}

void RemoveLeftWorkFilesBeside(const std::string& nativeTarget)
{
    // A journal beside may name any of them; its next reader clears them.
    if (Exists(JournalPathOf(nativeTarget)))
        return;
    const std::string folder = FolderPart(nativeTarget);
    const std::string name = NamePart(nativeTarget);
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> left;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string own = entry->d_name;
        // <name>.~<pid>_<n> (an atomic write's), <name>.~<pid>_new<n> (brought beside a link's target).
        if (!own.starts_with(name + ".~"))
            continue;
        const std::string_view rest = std::string_view(own).substr(name.size() + 2);
        const size_t mark = rest.find('_');
        if (mark == std::string_view::npos || !AllDigits(rest.substr(0, mark)))
            continue;
        std::string_view number = rest.substr(mark + 1);
        if (number.starts_with(kBroughtKind + 1))
            number.remove_prefix(sizeof kBroughtKind - 2);
        if (AllDigits(number) && IsProcessGone(std::strtol(std::string(rest.substr(0, mark)).c_str(), nullptr, 10)))
            left.push_back(folder + own);
    }
    ::closedir(dir);
    for (const std::string& path : left)
        if (const CLeftWorkFile held(path); held)
            ::unlink(path.c_str());
}

int CommitsNotConfirmedOnDisk()
{
    return g_notConfirmed;
}
