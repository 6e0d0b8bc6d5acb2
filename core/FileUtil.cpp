/*
 * Path-text helpers, temporary-file creation, wildcard lookup, whole-file region locking, line
 * splitting and two 16-bit checksums, built on POSIX calls and the platform layer. Paths are
 * handled as text in which backslash and slash both count as separators and a drive colon also
 * ends the folder part. NameStart is the common split point at which the title, extension,
 * file-name and tilde functions all cut. Wildcard queries go through ForEachMatchingEntry, which
 * resolves the pattern's folder to a native path and converts its name to UTF-8 before matching
 * with fnmatch. All lock helpers use the same byte range from offset 0, so a lock taken by
 * LockFileForWrite or LockFileBriefly is released by UnlockFileForWrite.
 */
#include "core/FileUtil.h"

#include "platform/AppFolders.h"
#include "platform/Codepage.h"
#include "platform/IniFile.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/Stream.h"
#include "platform/Strings.h"
#include "platform/UserServices.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Length of the region that every lock helper locks and unlocks from offset 0. The lock and unlock
// calls must agree on it, or an unlock would not match the lock.
constexpr int64_t kLockLength = 1000000000;

bool SameNoCase(char a, char b)
{
    // Any two separators match, so 'a\b' equals 'a/b'; all other characters compare after
    // Cp1257ToUpper.
    if (IsPathSeparator(a) && IsPathSeparator(b))
        return true;
    return Cp1257ToUpper(static_cast<unsigned char>(a)) == Cp1257ToUpper(static_cast<unsigned char>(b));
}

bool HasDrive(std::string_view path)
{
    // Only the second character is checked, so both 'C:' and 'x:rest' count as having a drive.
    return path.size() >= 2 && path[1] == ':';
}

// Index just after the folder part: after the last separator or drive colon.
size_t NameStart(std::string_view path)
{
    // Example: 'C:\maps\a.dat' gives 8, just after the last backslash; 'C:a.dat' gives 2; 'a.dat'
    // gives 0.
    size_t pos = path.find_last_of("\\/:");
    return pos == std::string_view::npos ? 0 : pos + 1;
}

} // namespace

void ChangeExtension(std::string& path, std::string_view ext)
{
    // The last dot is looked for in the whole path. So 'dir.v2\file' becomes 'dir.' followed by
    // ext, and the file name gains no extension of its own.
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) {
        path += '.';
        path += ext;
    } else {
        path.replace(dot + 1, std::string::npos, ext);
    }
}

std::string ChangeExtensionCopy(std::string_view path, std::string_view ext)
{
    std::string copy(path);
    ChangeExtension(copy, ext);
    return copy;
}

void AddDefaultExtension(std::string& path, std::string_view ext)
{
    // A dot anywhere in the path, including one in a folder name, counts as an extension already
    // present.
    if (path.find('.') == std::string::npos) {
        path += '.';
        path += ext;
    }
}

std::string CopyWithDefaultExtension(std::string_view path, std::string_view ext)
{
    std::string copy(path);
    AddDefaultExtension(copy, ext);
    return copy;
}

std::string MakePathWithExtension(std::string_view path, std::string_view extWithPoint)
{
    // Example: 'C:\maps\a.b.dat' with '.FPT' keeps 'C:\maps\' and takes the title 'a.b', because
    // only the last dot ends it. The result is 'C:\maps\a.b.FPT'.
    size_t start = NameStart(path);
    return std::string(path.substr(0, start)) + GetPathTitle(path) + std::string(extWithPoint);
}

std::string GetPathFolder(std::string_view path)
{
    size_t sep = path.find_last_of("\\/");
    // A last separator at index 0 or 1 is not taken as the end of a folder. The whole text then
    // comes back unchanged, as it also does when there is no separator.
    if (sep == std::string_view::npos || sep < 2)
        return std::string(path);
    return std::string(path.substr(0, sep + 1));
}

std::string GetPathTitle(std::string_view path)
{
    std::string_view name = path.substr(NameStart(path));
    size_t dot = name.find_last_of('.');
    // Only the part after the last dot of the file name is cut off, so 'a.b.dat' gives 'a.b'. A
    // name without a dot is returned whole.
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string GetPathFileName(std::string_view path)
{
    return std::string(path.substr(NameStart(path)));
}

std::string GetPathExtension(std::string_view path)
{
    // Only a point in the file name starts an extension.
    std::string_view name = path.substr(NameStart(path));
    size_t dot = name.find_last_of('.');
    // A trailing dot gives an empty extension, the same result as no dot at all.
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

bool EqualPathsNoCase(std::string_view a, std::string_view b)
{
    // The sizes must match first, because SameNoCase compares character by character and does not
    // collapse doubled separators.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameNoCase);
}

std::string MakeRelativePath(std::string_view path, std::string_view baseFolder)
{
    // Folders on a Linux disk that differ in letter case are other folders;
    // paths with a drive come from Windows and resolve ignoring case.
    const bool ignoreCase = HasDrive(path) && HasDrive(baseFolder);
    // Outside the drive case, characters compare exactly, except that any two separators still
    // match.
    const auto same = [ignoreCase](char a, char b) {
        return ignoreCase ? SameNoCase(a, b) : a == b || (IsPathSeparator(a) && IsPathSeparator(b));
    };
    size_t i = 0;
    size_t lastSep = std::string_view::npos;
    // Walks the common prefix and remembers the last separator inside it, so the shared part
    // always ends on a whole folder. Example: 'C:\maps\a\x.dat' against 'C:\maps\b\' stops at
    // index 8, with lastSep 7.
    while (i < baseFolder.size() && i < path.size() && same(path[i], baseFolder[i])) {
        if (IsPathSeparator(path[i]))
            lastSep = i;
        ++i;
    }
    // When nothing is shared, or the shared part ends at index 0 or 1, the path is left as it is.
    if (lastSep == std::string_view::npos || lastSep < 2)
        return std::string(path);

    // Written with backslashes so map files stay exchangeable with Windows.
    std::string out;
    // Adds one '..\' for each separator left in the base after the shared part. Continuing the
    // example, the rest 'b\' adds one, giving '..\a\x.dat'.
    for (size_t k = lastSep + 1; k < baseFolder.size(); ++k)
        if (IsPathSeparator(baseFolder[k]))
            out += "..\\";
    for (size_t k = lastSep + 1; k < path.size(); ++k)
        out += path[k] == '/' ? '\\' : path[k];
    return out;
}

std::string MakeAbsolutePath(std::string_view path, std::string_view baseFolder)
{
    // A drive colon, a leading backslash followed by a separator, or a leading '/' already make
    // the path absolute.
    if (path.size() >= 2 && path[1] == ':')
        return std::string(path);
    if (path.size() >= 2 && path[0] == '\\' && IsPathSeparator(path[1]))
        return std::string(path);
    if (!path.empty() && path[0] == '/')
        return std::string(path); // a Linux absolute path
    // Without a base there is nothing to resolve against.
    if (baseFolder.empty())
        return std::string(path);
    // A single leading backslash means the root of the base's drive. Example: base 'C:\maps\' with
    // '\x.dat' gives 'C:\x.dat'.
    if (!path.empty() && path[0] == '\\') {
        // The root of the base's drive; a base without a drive is a Linux folder.
        if (baseFolder.size() >= 2 && baseFolder[1] == ':')
            return std::string(baseFolder.substr(0, 2)) + std::string(path);
        return std::string(path);
    }

    std::string base(baseFolder);
    // The base is not empty here. Ending it with a separator lets each '..' step cut back to the
    // separator before the last one.
    if (!IsPathSeparator(base.back()))
        base += '\\';
    const bool linuxRoot = base[0] == '/';
    std::string_view rest = path;
    // Example: base 'C:\maps\old\' with '..\new\x.dat' finds the backslash at index 7. The base
    // shrinks to 'C:\maps\', and the result is 'C:\maps\new\x.dat'.
    while (rest.size() >= 3 && rest[0] == '.' && rest[1] == '.' && IsPathSeparator(rest[2])) {
        // Drop the base's last folder: back to the separator before its final one.
        size_t prev = base.size() >= 2 ? base.find_last_of("\\/", base.size() - 2) : std::string::npos;
        // No separator before the final one means the '..' would climb out of the base, so the
        // path comes back as given.
        if (prev == std::string::npos)
            return std::string(path);
        size_t newLength = prev + 1;
        // A Windows base cannot shrink below 'C:\' (length 3). A base starting with '/' may shrink
        // to '/' alone.
        if (newLength < 3 && !(linuxRoot && newLength >= 1))
            return std::string(path);
        base.resize(newLength);
        rest.remove_prefix(3);
    }
    return base + std::string(rest);
}

std::string GetModuleFolder()
{
    return GetProgramFolder();
}

std::string MakeProgramPath(std::string_view path)
{
    // A path shorter than 3 characters, or one that neither starts with a separator nor has a
    // drive colon, is appended to the program folder.
    if (path.size() < 3 || (!IsPathSeparator(path[0]) && path[1] != ':'))
        return GetModuleFolder() + std::string(path);
    return std::string(path);
}

std::string MakeTildePath(std::string_view path)
{
    size_t start = NameStart(path);
    // Example: 'C:\maps\a.dat' gives 'C:\maps\~a.dat'. A path with no folder just gets a leading
    // '~'.
    return std::string(path.substr(0, start)) + "~" + std::string(path.substr(start));
}

std::string MakeTempFileName()
{
    const char* env = std::getenv("TMPDIR");
    // Uses TMPDIR when it is set and not empty, otherwise /tmp. A slash is added so the file name
    // can be appended.
    std::string folder = env && *env ? env : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    // Mixes the time with the process id shifted left by 4. Only the low 16 bits of seed plus n
    // choose each name.
    unsigned seed = static_cast<unsigned>(std::time(nullptr)) ^ static_cast<unsigned>(::getpid() << 4);
    int lastError = 0;
    // There are at most 65536 four-hex-digit names. O_EXCL makes the open fail with EEXIST when a
    // name is taken, and the loop moves on to the next name; any other error ends the search at
    // once.
    for (unsigned n = 0; n < 0x10000; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "dr%04X.tmp", (seed + n) & 0xFFFF);
        std::string native = folder + name;
        int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // The new empty file stays on disk so the name remains taken; only the descriptor is
        // closed.
        if (fd >= 0) {
            ::close(fd);
            return FromNativePath(native);
        }
        lastError = errno;
        if (lastError != EEXIST)
            break;
    }
    // Reached after an error other than EEXIST, or once every name was taken, in which case
    // lastError is EEXIST.
    AppMessageBox(SystemErrorText(lastError), MB_OK | MB_ICONERROR);
    return std::string();
}

namespace {

// Calls visit with the native name of every entry whose name matches the
// pattern's file name (folders too unless filesOnly), until visit answers false.
void ForEachMatchingEntry(std::string_view pattern, bool filesOnly,
                          const std::function<bool(const std::string& nativeName)>& visit)
{
    std::string_view folderPart = pattern.substr(0, NameStart(pattern));
    // An empty folder part means the current folder. The name is converted with Cp1257ToUtf8 so it
    // can be compared with native names.
    std::string folder = ResolvePath(folderPart.empty() ? std::string_view(".") : folderPart);
    std::string name = Cp1257ToUtf8(pattern.substr(NameStart(pattern)));
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened yields no entries, which callers see as no match.
    if (!dir)
        return;
    if (folder.back() != '/')
        folder += '/';
    while (dirent* entry = ::readdir(dir)) {
        // FNM_CASEFOLD makes matching ignore letter case. Without FNM_PERIOD, '*' also matches
        // '.', '..' and hidden names.
        if (::fnmatch(name.c_str(), entry->d_name, FNM_CASEFOLD) != 0)
            continue;
        struct stat st;
        // stat follows links, so a link to a folder is left out as well. When only files are
        // wanted, an entry that stat cannot examine is skipped.
        if (filesOnly && (::stat((folder + entry->d_name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)))
            continue;
        if (!visit(entry->d_name))
            break;
    }
    ::closedir(dir);
}

} // namespace

bool FileExists(std::string_view path)
{
    std::string_view name = path.substr(NameStart(path));
    // Without wildcards this is a plain existence check. Otherwise the first matching entry, file
    // or folder, ends the scan.
    if (name.find_first_of("*?") == std::string_view::npos)
        return PathExists(path);
    bool found = false;
    ForEachMatchingEntry(path, false, [&found](const std::string&) {
        found = true;
        return false;
    });
    return found;
}

std::vector<std::string> FindMatchingFiles(std::string_view pattern)
{
    std::vector<std::string> names;
    ForEachMatchingEntry(pattern, true, [&names](const std::string& nativeName) {
        // Each native name is converted with FromNativePath before it is collected.
        names.push_back(FromNativePath(nativeName));
        return true;
    });
    // Letter case aside, as the folders of the original platform list them.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // Characters compare after Cp1257ToUpper, so 'b.dat' and 'B.DAT' tie, and std::sort leaves
        // their relative order unspecified.
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return Cp1257ToUpper(static_cast<unsigned char>(x)) < Cp1257ToUpper(static_cast<unsigned char>(y));
        });
    });
    return names;
}

bool IsFileReadOnly(std::string_view path)
{
    std::string native = ResolvePath(path);
    struct stat st;
    // A path that stat cannot examine counts as read-only. An existing path is judged by
    // IsWriteProtected.
    if (::stat(native.c_str(), &st) != 0)
        return true;
    return IsWriteProtected(path);
}

bool RefuseIfReadOnly(const CStream& stream)
{
    if (stream.IsWritable())
        return false;
    AppMessageBox(1044, MB_OK | MB_ICONWARNING);
    return true;
}

bool LockFileForWrite(CStream& stream)
{
    // LockRegionWithRetry does the retrying. On failure, the stream's LockRefusal decides which
    // message ShowLockFailure gives.
    if (LockRegionWithRetry(stream, 0, kLockLength))
        return true;
    ShowLockFailure(stream.LockRefusal(), MB_OK | MB_ICONWARNING);
    return false;
}

bool LockFileBriefly(CStream& stream)
{
    constexpr int kTries = 5;
    // Waits at most 100 ms between tries, even when the retry policy asks for longer. The five
    // tries therefore include at most four waits, about 400 ms in total.
    const auto wait = std::min<std::chrono::milliseconds>(GetFileRetryPolicy().lockWait, std::chrono::milliseconds(100));
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(wait);
        if (stream.TryLockRegion(0, kLockLength))
            return true;
    }
    return false;
}

bool UnlockFileForWrite(CStream& stream)
{
    return stream.UnlockRegion(0, kLockLength);
}

void SplitLines(std::string_view text, std::vector<std::string>& lines)
{
    size_t start = 0, i = 0;
    while (i < text.size()) {
        char c = text[i];
        // A CR or LF ends a line, and its opposite partner directly after it is skipped. So
        // 'a\r\nb' gives 'a', 'b', while 'a\n\nb' gives 'a', '', 'b'.
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            char pair = c == '\r' ? '\n' : '\r';
            i += (i + 1 < text.size() && text[i + 1] == pair) ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // A text that ends with a break adds no empty last line, and an empty text adds nothing.
    if (start < text.size())
        lines.emplace_back(text.substr(start));
}

void TrimTrailingBlanks(std::string& text)
{
    // Only spaces are trimmed; a text made only of spaces becomes empty.
    size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
}

int MessageBoxFmt(int stringId, const std::string& arg, unsigned type, unsigned helpId)
{
    return AppMessageBox(LoadStringArg(stringId, arg), type, helpId);
}

void ShowLastError()
{
    AppMessageBox(SystemErrorText(errno), MB_OK | MB_ICONERROR);
}

bool WriteIniInt(std::string_view section, std::string_view key, int value, const std::string& file)
{
    return WritePrivateProfileInt(section, key, value, file);
}

bool RunProgram(const std::string& program, const std::string& arguments, bool wait)
{
    return StartProgram(program, arguments, wait);
}

int CNamedRecordArray::Add(std::string_view name, const Data& data)
{
    m_records.push_back(Record{std::string(name), data});
    // Returns the index of the new record. Names are not checked for duplicates.
    return GetSize() - 1;
}

uint16_t Checksum16(const uint16_t* words, size_t count)
{
    uint16_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        // Rotates the sum left by one bit before adding each word, with addition wrapping at
        // 65536. Word order therefore matters: {1,2} gives 4, while {2,1} gives 5.
        sum = static_cast<uint16_t>((sum << 1) | (sum >> 15));
        sum = static_cast<uint16_t>(sum + words[i]);
    }
    return sum;
}

uint16_t Checksum16Bytes(const unsigned char* bytes, size_t wordCount)
{
    uint16_t sum = 0;
    for (size_t i = 0; i < wordCount; ++i) {
        // Each byte pair forms one word, low byte first. So the bytes {1,0,2,0} are summed like
        // the words {1,2}, giving 4.
        uint16_t word = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        sum = static_cast<uint16_t>((sum << 1) | (sum >> 15));
        sum = static_cast<uint16_t>(sum + word);
    }
    return sum;
}
