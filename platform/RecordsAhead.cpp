#include "platform/RecordsAhead.h"

#include "platform/Path.h"
#include "platform/Stream.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMagic[] = "drel-ahead 1";

std::string NotePath(const std::string& path)
{
    return ResolvePath(path) + ".~ahead";
}

// The file the note speaks of: one put in its place since (a pack) makes
// the note another file's.
bool FileIdentity(const std::string& path, uintmax_t& device, uintmax_t& inode)
{
    struct stat st;
    if (::stat(ResolvePath(path).c_str(), &st) != 0)
        return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

} // namespace

bool NoteRecordsAhead(const std::string& path, int64_t from, int64_t count)
{
    const std::string note = NotePath(path);
    uintmax_t device = 0, inode = 0;
    if (!FileIdentity(path, device, inode))
        return false;
    // Not forced to the disk: records that reach it without their note are
    // refused (read only, nothing cut), never taken for a write's leftovers.
    const int fd = CreateWorkFileNative(note, 0644);
    if (fd < 0)
        return false;
    char text[128];
    const int length = std::snprintf(text, sizeof text, "%s\n%ju %ju %" PRId64 " %" PRId64 "\n", kMagic, device, inode,
                                     from, count);
    const bool written = length > 0 && ::write(fd, text, static_cast<size_t>(length)) == length;
    ::close(fd);
    if (!written)
        ::unlink(note.c_str());
    return written;
}

bool FindRecordsAhead(const std::string& path, int64_t& from, int64_t& count)
{
    const int fd = ::open(NotePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    char text[128] = {};
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    char magic[16] = {};
    char end = 0;
    uintmax_t device = 0, inode = 0, noted = 0, notedInode = 0;
    // The whole note or none: one cut short by a kill ends without its line end.
    return length > 0 &&
           std::sscanf(text, "%15[^\n]\n%ju %ju %" SCNd64 " %" SCNd64 "%c", magic, &noted, &notedInode, &from, &count,
                       &end) == 6 &&
           std::string(magic) == kMagic && end == '\n' && from >= 0 && count > 0 &&
           FileIdentity(path, device, inode) && device == noted && inode == notedInode;
}

void ForgetRecordsAhead(const std::string& path)
{
    ::unlink(NotePath(path).c_str());
}
