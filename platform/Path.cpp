/*
 * Turns stored paths, which are in code page 1257, may use either separator, may start with a
 * drive letter and may differ in letter case from the disk, into Linux paths by matching each part
 * against the disk ignoring case, and then performs file queries, renames, folder creation and
 * folder syncs on the result. ResolvePath is the shared step: most operations that take a stored
 * path call it first, while the Native variants take Linux paths as they are. The drive-to-folder
 * map is shared state behind a mutex, filled by SetDriveFolder and read during resolution. Test
 * hooks can make folder syncs and renames fail on demand.
 */
#include "platform/Path.h"

#include "platform/Codepage.h"
#include "platform/FileReplacement.h"

#include <QString>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Guards the drive map, because SetDriveFolder and ResolvePath may run on different threads.
std::mutex g_driveMutex;
std::map<char, std::string>& DriveFolders()
{
    static std::map<char, std::string> folders;
    return folders;
}

// lstat does not follow links, so a link whose target is gone still counts as present and is not
// replaced by a case-insensitive match.
bool Exists(const std::string& native)
{
    struct stat st;
    return ::lstat(native.c_str(), &st) == 0;
}

// Qt case folding applies to all of Unicode, so non-ASCII letters match across case as well as
// ASCII ones.
QString Fold(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toCaseFolded();
}

// The entry of folder whose name equals name ignoring case, or empty.
std::string FindNoCase(const std::string& folder, const std::string& name)
{
    // An empty folder means the current one. The first match in readdir order is returned; an
    // exact-case name never reaches this scan because Exists accepts it first.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::string();
    QString wanted = Fold(name);
    std::string found;
    while (dirent* entry = ::readdir(dir)) {
        std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..")
            continue;
        if (Fold(candidate) == wanted) {
            found = candidate;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

void SetDriveFolder(char driveLetter, std::string nativeFolder)
{
    std::lock_guard<std::mutex> lock(g_driveMutex);
    // The key is upper-cased, so 'c' and 'C' name the same drive.
    DriveFolders()[static_cast<char>(std::toupper(static_cast<unsigned char>(driveLetter)))] = std::move(nativeFolder);
}

std::string ResolvePath(std::string_view storedPath)
{
    // Converting first lets the folded stored names compare with directory entries, which are
    // UTF-8.
    std::string path = Cp1257ToUtf8(storedPath);
    for (char& c : path)
        if (c == '\\')
            c = '/';

    // root is empty (relative), or a folder ending with '/'.
    std::string root;
    size_t pos = 0;
    // With a drive, the root is its mapped folder; an unmapped drive leaves root empty, and it
    // becomes "/" below. For example, "C:\Data\x.dbf" with C mapped to "/srv/c" gives root
    // "/srv/c/" and then the parts "Data" and "x.dbf".
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
        {
            std::lock_guard<std::mutex> lock(g_driveMutex);
            auto it = DriveFolders().find(drive);
            if (it != DriveFolders().end())
                root = it->second;
        }
        // Trailing slashes are trimmed and exactly one is added back, so a mapping of "/" or
        // "/srv/c/" yields "/" or "/srv/c/".
        while (!root.empty() && root.back() == '/')
            root.pop_back();
        root += '/';
        pos = 2;
    } else if (!path.empty() && path[0] == '/') {
        root = "/";
    }

    std::string current = root;
    // Once one part is missing on disk, matching is switched off and later parts are appended as
    // written, without reading directories.
    bool matching = true;
    while (pos < path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        std::string part = path.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty())
            continue; // doubled separators
        std::string candidate = current + part;
        // "." and ".." are kept literally. An exact-case hit skips the directory scan.
        if (matching && part != "." && part != ".." && !Exists(candidate)) {
            std::string found = FindNoCase(current.empty() ? "." : current, part);
            if (found.empty())
                matching = false; // nothing below a missing folder can match
            else
                candidate = current + found;
        }
        current = candidate + "/";
    }
    // Current stays empty only for a stored path with no root and no parts, such as "".
    if (current.empty())
        return ".";
    // The trailing '/' added after the last part is dropped unless the stored path itself ended
    // with a separator. A lone "/" is kept.
    if (current.size() > 1 && current.back() == '/' && !(!path.empty() && path.back() == '/'))
        current.pop_back();
    return current;
}

std::string FromNativePath(std::string_view nativePath)
{
    return Utf8ToCp1257(nativePath);
}

std::string MakeFullPath(std::string_view storedPath)
{
    std::string whole(storedPath);
    // A second character of ':' counts as a drive whatever the first character is.
    const bool rooted = (whole.size() >= 2 && whole[1] == ':') || (!whole.empty() && IsPathSeparator(whole[0]));
    if (!rooted) {
        std::string folder = "/";
        // A null buffer with size 0 makes getcwd allocate the buffer, which is freed here. When
        // getcwd fails, the root is used. The folder is converted back to code page 1257 so the
        // whole path stays in stored form.
        if (char* cwd = ::getcwd(nullptr, 0)) {
            folder = FromNativePath(cwd);
            std::free(cwd);
        }
        whole = folder + '/' + whole;
    }
    std::string full = "/";
    std::string_view rest = whole;
    if (whole.size() >= 2 && whole[1] == ':') {
        full = whole.substr(0, 2) + '/';
        rest.remove_prefix(2);
    }
    std::vector<std::string_view> parts;
    while (!rest.empty()) {
        const size_t next = rest.find_first_of("\\/");
        const std::string_view part = rest.substr(0, next);
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
        // ".." drops the last kept part, and does nothing when none is left, so "/a/../../b" gives
        // "/b".
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
    }
    for (size_t i = 0; i < parts.size(); ++i)
        full.append(i > 0 ? "/" : "").append(parts[i]);
    // A trailing separator of the input survives, except when no parts remain and the result is
    // just the root.
    if (!parts.empty() && !storedPath.empty() && IsPathSeparator(storedPath.back()))
        full += '/';
    return full;
}

std::string FindSiblingByExtension(std::string_view storedPath, std::string_view extension)
{
    std::string ext(extension);
    if (!ext.empty() && ext[0] == '.')
        ext.erase(0, 1);
    std::string base(storedPath);
    size_t slash = base.find_last_of("\\/");
    size_t dot = base.find_last_of('.');
    // The extension is cut only when the last dot follows the last separator, so "dir.v1\file"
    // keeps its whole name.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        base.erase(dot);
    std::string wanted = base + "." + ext;

    std::string native = ResolvePath(wanted);
    // A file that a replacement cut short left aside is there still. One
    // that stands is looked at by the open that follows: once is enough.
    if (!Exists(native) && SettleReplacementNative(native) == ERecovery::kFinished)
        native = ResolvePath(wanted);
    // The folder is kept as the caller wrote it, and only the file name is taken from the disk:
    // "Roads\MAP.dbf" with "fpt" can give "Roads\MAP.FPT".
    if (Exists(native)) {
        // Give back the name as it stands on disk, in the stored path's own folder form.
        size_t nativeSlash = native.find_last_of('/');
        std::string diskName = FromNativePath(native.substr(nativeSlash == std::string::npos ? 0 : nativeSlash + 1));
        size_t storedSlash = wanted.find_last_of("\\/");
        return (storedSlash == std::string::npos ? std::string() : wanted.substr(0, storedSlash + 1)) + diskName;
    }
    return wanted;
}

bool PathExists(std::string_view storedPath)
{
    return Exists(ResolvePath(storedPath));
}

bool IsFolder(std::string_view storedPath)
{
    struct stat st {};
    // stat follows links, so a link to a folder counts as a folder.
    return ::stat(ResolvePath(storedPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsWriteProtected(std::string_view storedPath)
{
    const std::string native = ResolvePath(storedPath);
    struct stat st;
    if (::stat(native.c_str(), &st) != 0)
        return false;
    // Permission bits catch a file with no write bit at all, which may still pass access for the
    // superuser; access catches a file this process alone cannot write.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(native.c_str(), W_OK) != 0;
}

std::string ResolveWriteTarget(std::string_view storedPath)
{
    return ResolveWriteTargetNative(ResolvePath(storedPath));
}

std::string ResolveWriteTargetNative(std::string native)
{
    // A bound on the links followed, as the system itself keeps one.
    for (int links = 0; links < 40; ++links) {
        struct stat st;
        if (::lstat(native.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        // Links can report st_size 0, so 4096 is tried then. A result that fills the buffer may be
        // truncated and stops the walk.
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(native.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<size_t>(length) >= target.size())
            break;
        target.resize(static_cast<size_t>(length));
        // A relative target is taken from the folder of the link, as the system reads it.
        if (target.front() != '/') {
            const size_t slash = native.find_last_of('/');
            target.insert(0, slash == std::string::npos ? std::string() : native.substr(0, slash + 1));
        }
        native = std::move(target);
    }
    return native;
}

std::string FolderRefusingNewFiles(std::string_view storedPath)
{
    const std::string native = ResolveWriteTarget(storedPath);
    const size_t slash = native.find_last_of('/');
    // A name with no slash lies in ".", and a slash at index 0 means the root folder.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
    if (::access(folder.c_str(), W_OK | X_OK) == 0)
        return {};
    // Only permission or read-only errors name the folder; a missing folder or any other error
    // gives empty, meaning the answer cannot be told.
    return errno == EACCES || errno == EPERM || errno == EROFS ? folder : std::string();
}

bool RemoveFile(std::string_view storedPath)
{
    return ::unlink(ResolvePath(storedPath).c_str()) == 0;
}

namespace {

std::function<bool(const std::string&)>& SyncCheck()
{
    static std::function<bool(const std::string&)> check;
    return check;
}

} // namespace

void SetSyncCheckForTesting(std::function<bool(const std::string& nativeFolder)> check)
{
    SyncCheck() = std::move(check);
}

bool SyncFolderOf(const std::string& nativePath)
{
    const size_t slash = nativePath.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? "." : slash == 0 ? "/" : nativePath.substr(0, slash);
    // A hook refusal looks like a disk failure, so callers take the same error path.
    if (SyncCheck() && !SyncCheck()(folder)) {
        errno = EIO;
        return false;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // errno is saved, because close could overwrite the error from fsync.
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

namespace {

std::function<bool(std::string_view, std::string_view)>& RenameCheck()
{
    static std::function<bool(std::string_view, std::string_view)> check;
    return check;
}

} // namespace

void SetRenameCheckForTesting(std::function<bool(std::string_view from, std::string_view to)> check)
{
    RenameCheck() = std::move(check);
}

bool RenameFile(std::string_view fromStoredPath, std::string_view toStoredPath)
{
    if (RenameCheck() && !RenameCheck()(fromStoredPath, toStoredPath))
        return false;
    // std::rename replaces an existing target in one step.
    return std::rename(ResolvePath(fromStoredPath).c_str(), ResolvePath(toStoredPath).c_str()) == 0;
}

bool RenameNative(const std::string& fromNativePath, const std::string& toNativePath)
{
    // Native paths are converted to stored form, so a single hook sees both kinds of rename in one
    // form.
    if (RenameCheck() && !RenameCheck()(FromNativePath(fromNativePath), FromNativePath(toNativePath))) {
        errno = EIO;
        return false;
    }
    return std::rename(fromNativePath.c_str(), toNativePath.c_str()) == 0;
}

bool RenameNativeNoReplace(const std::string& fromNativePath, const std::string& toNativePath)
{
    if (::renameat2(AT_FDCWD, fromNativePath.c_str(), AT_FDCWD, toNativePath.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL or ENOSYS means the file system or kernel lacks RENAME_NOREPLACE; any other error,
    // EEXIST included, is returned to the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that rename: a second name fails as surely on a
    // name taken meanwhile.
    if (::link(fromNativePath.c_str(), toNativePath.c_str()) == 0) {
        ::unlink(fromNativePath.c_str());
        return true;
    }
    // link fails with EEXIST on a taken name, which is returned. Only errors meaning links are
    // unsupported fall through.
    if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS)
        return false;
    // Neither (FAT): a look just before the rename is all that is left.
    struct stat st {};
    if (::lstat(toNativePath.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(fromNativePath.c_str(), toNativePath.c_str()) == 0;
}

bool MakeFolder(std::string_view storedPath)
{
    return ::mkdir(ResolvePath(storedPath).c_str(), 0755) == 0;
}

bool MakeFolders(std::string_view storedPath)
{
    const std::string native = ResolvePath(storedPath);
    // Each prefix that ends before a '/' is created in turn, and errors for existing folders are
    // ignored; the final stat decides. "/a/b" tries "/a" and then "/a/b", and starting at 1 skips
    // the empty prefix.
    for (size_t i = 1; i <= native.size(); ++i)
        if (i == native.size() || native[i] == '/')
            ::mkdir(native.substr(0, i).c_str(), 0755);
    struct stat folder {};
    return ::stat(native.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
}

bool IsSameFile(std::string_view storedPath1, std::string_view storedPath2)
{
    struct stat a {};
    struct stat b {};
    // The same device and inode mean the same file, whatever the names or links.
    return ::stat(ResolvePath(storedPath1).c_str(), &a) == 0 && ::stat(ResolvePath(storedPath2).c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool GetFileModifiedTime(std::string_view storedPath, int64_t& nanoseconds)
{
    FileStamp stamp;
    if (!GetFileStamp(storedPath, stamp))
        return false;
    nanoseconds = stamp.modified;
    return true;
}

bool GetFileStamp(std::string_view storedPath, FileStamp& stamp)
{
    struct stat st {};
    if (::stat(ResolvePath(storedPath).c_str(), &st) != 0)
        return false;
    stamp.size = static_cast<int64_t>(st.st_size);
    // Seconds are scaled to nanoseconds; an int64_t holds these values for some centuries past
    // 1970.
    stamp.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}
