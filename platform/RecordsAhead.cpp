#include "platform/RecordsAhead.h"

#include "platform/Path.h"
#include "platform/Stream.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char kMagic[] = "drel-ahead 1";

std::string NotePath(const std::string& path)
{
    return ResolvePath(path) + ".~ahead";
}

} // namespace

bool NoteRecordsAhead(const std::string& path, int64_t from, int64_t count)
{
    const std::string note = NotePath(path);
    // Not forced to the disk: records that reach it without their note are
    // refused (read only, nothing cut), never taken for a write's leftovers.
    const int fd = CreateWorkFileNative(note, 0644);
    if (fd < 0)
        return false;
    char text[96];
    const int length = std::snprintf(text, sizeof text, "%s\n%" PRId64 " %" PRId64 "\n", kMagic, from, count);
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
    char text[96] = {};
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    char magic[16] = {};
    char end = 0;
    // The whole note or none: one cut short by a kill ends without its line end.
    return length > 0 &&
           std::sscanf(text, "%15[^\n]\n%" SCNd64 " %" SCNd64 "%c", magic, &from, &count, &end) == 4 &&
           std::string(magic) == kMagic && end == '\n' && from >= 0 && count > 0;
}

void ForgetRecordsAhead(const std::string& path)
{
    ::unlink(NotePath(path).c_str());
}
