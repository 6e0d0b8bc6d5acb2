#include "platform/Stream.h"

#include "platform/FileReplacement.h"
#include "platform/Codepage.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/Strings.h"
#include "platform/UserServices.h"
#include "platform/WrittenDigest.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

FileRetryPolicy& GetFileRetryPolicy()
{
    static FileRetryPolicy policy;
    return policy;
}

bool IsSharingRefusal(int error)
{
    // What Linux and its network file systems answer for a file another
    // holds; EAGAIN and EWOULDBLOCK are one value here.
    return error == EBUSY || error == ETXTBSY || error == EAGAIN;
}

bool RetryAsForLock(const std::function<bool()>& attempt, const std::function<bool()>& hopeless)
{
    const FileRetryPolicy& policy = GetFileRetryPolicy();
    for (int n = 0; n < std::max(1, policy.lockTries); ++n) {
        if (n > 0)
            std::this_thread::sleep_for(policy.lockWait);
        if (attempt())
            return true;
        if (hopeless && hopeless())
            return false;
    }
    return false;
}

namespace {

std::function<bool(const std::string&, int64_t, size_t)>& WriteCheck()
{
    static std::function<bool(const std::string&, int64_t, size_t)> check;
    return check;
}

// Opening again a file replaced while it was being opened; a program
// replacing it again and again for this long is no file to open.
constexpr int kMaxReopens = 100;

constexpr int kLocksRefused = 1153;
constexpr int kWriteFailed = 1170;

int& WriteCheckError()
{
    static int error = EIO;
    return error;
}

thread_local CWriteFailure t_writeFailure;

void NoteWriteFailure(const std::string& nativePath, int error)
{
    t_writeFailure = {nativePath, error ? error : EIO};
}

std::function<int()>& LockCheck()
{
    static std::function<int()> check;
    return check;
}

} // namespace

void SetWriteCheckErrorForTesting(int error)
{
    WriteCheckError() = error;
}

CWriteFailure LastWriteFailure()
{
    return t_writeFailure;
}

void ClearWriteFailure()
{
    t_writeFailure = CWriteFailure();
}

bool ShowWriteFailure()
{
    const CWriteFailure failure = t_writeFailure;
    if (failure.error == 0)
        return false;
    AppMessageBox(LoadStringArgs(kWriteFailed, FromNativePath(failure.nativePath), SystemErrorText(failure.error)),
                  MB_OK | MB_ICONERROR);
    return true;
}

void SetWriteCheckForTesting(std::function<bool(const std::string& nativePath, int64_t offset, size_t count)> check)
{
    WriteCheck() = std::move(check);
}

int TryLockOpenFile(int fd, bool exclusive, int64_t offset, int64_t length)
{
    if (LockCheck())
        if (const int refusal = LockCheck()())
            return refusal;
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = length;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

bool IsLockConflict(int error)
{
    // POSIX lets a held range answer either; a signal only cut the try short.
    return error == EAGAIN || error == EACCES || error == EINTR;
}

void SetLockCheckForTesting(std::function<int()> check)
{
    LockCheck() = std::move(check);
}

bool LockRegionWithRetry(CStream& stream, int64_t offset, int64_t length)
{
    return RetryAsForLock([&] { return stream.TryLockRegion(offset, length); },
                          [&stream] { return stream.LockRefusal() != 0; });
}

void ShowLockFailure(int refusal, unsigned type)
{
    if (refusal == 0)
        AppMessageBox(1054, type);
    else
        AppMessageBox(LoadStringArg(kLocksRefused, SystemErrorText(refusal)),
                      MB_OK | MB_ICONERROR);
}

bool HoldFileShared(CStream& stream)
{
    return RetryAsForLock([&stream] { return stream.TryShareRegion(kFileHoldOffset, 1); });
}

bool HoldFileAlone(CStream& stream)
{
    return LockRegionWithRetry(stream, kFileHoldOffset, 1);
}

CFilesHeldAlone::CFilesHeldAlone() = default;
CFilesHeldAlone::~CFilesHeldAlone() = default;

bool CFilesHeldAlone::Hold(const std::vector<std::string>& paths)
{
    m_files.clear();
    m_refusal = 0;
    m_told = false;
    for (const std::string& path : paths) {
        // A file replaced while it was being held is held again under its name.
        for (int n = 0;; ++n) {
            if (n == kMaxReopens) {
                m_files.clear();
                return false;
            }
            int failure = 0;
            std::unique_ptr<CFileStream> file = CFileStream::Open(path, FileMode::ReadWrite, &failure);
            if (!file && failure != ETIMEDOUT)
                file = CFileStream::Open(path, FileMode::Read, &failure);
            if (!file && failure == ETIMEDOUT) {
                // Another program's replacement of it did not end; the open told why.
                m_told = true;
                m_files.clear();
                return false;
            }
            if (!file)
                break; // gone, or not to be read: no hold to take
            if (!HoldFileAlone(*file)) {
                m_refusal = file->LockRefusal();
                m_files.clear();
                return false;
            }
            if (file->IsAtPath()) {
                m_files.push_back(std::move(file));
                break;
            }
        }
    }
    return true;
}

void CFilesHeldAlone::ShowFailure() const
{
    if (!m_told)
        ShowLockFailure(m_refusal);
}

// ---------------------------------------------------------------- CFileStream

CFileStream::CFileStream(int fd, std::string path, std::string nativePath, bool writable)
    : m_fd(fd), m_path(std::move(path)), m_nativePath(std::move(nativePath)), m_writable(writable)
{
}

CFileStream::~CFileStream()
{
    if (m_digestSpoilt) {
        StopDigesting(m_digestSpoilt);
        struct stat st;
        if (!*m_digestSpoilt && m_fd >= 0 && ::fstat(m_fd, &st) == 0)
            KeepWrittenDigest(st, std::move(*m_digest));
    }
    if (m_fd >= 0)
        ::close(m_fd);
}

std::unique_ptr<CFileStream> CFileStream::Open(const std::string& path, FileMode mode, int* error)
{
    std::string native = ResolvePath(path);
    std::unique_ptr<CFileStream> stream;
    if (mode == FileMode::Read || mode == FileMode::ReadWrite) {
        // Files a program left half replaced are put right before anyone
        // reads them, and one replacing them now is waited for: the file
        // may be aside for a moment. One begun since the look is met as
        // a file that went missing, and may be over by the next look.
        for (int n = 0; n < kMaxReopens; ++n) {
            const ERecovery settled = SettleReplacementNative(native);
            if (settled == ERecovery::kBusy) {
                if (error)
                    *error = ETIMEDOUT;
                return nullptr; // the user was told why
            }
            if (settled == ERecovery::kFinished)
                native = ResolvePath(path);
            int failure = 0;
            stream = OpenNative(native, mode, &failure);
            if (error)
                *error = failure;
            if (stream || failure != ENOENT)
                break;
            const ERecovery again = RecoverInterruptedReplacementNative(native);
            native = ResolvePath(path);
            struct stat st;
            if (again != ERecovery::kBusy && again != ERecovery::kFinished && ::lstat(native.c_str(), &st) != 0)
                break;
        }
    } else {
        stream = OpenNative(native, mode, error);
    }
    if (stream)
        stream->m_path = path;
    return stream;
}

std::unique_ptr<CFileStream> CFileStream::OpenShared(const std::string& path, int* error)
{
    int failure = 0;
    for (int n = 0; n < kMaxReopens; ++n) {
        std::unique_ptr<CFileStream> stream = Open(path, FileMode::ReadWrite, &failure);
        // Given up on a replacement another program makes (the user was
        // told): reading alone would wait and tell again.
        if (!stream && failure != ETIMEDOUT)
            stream = Open(path, FileMode::Read, &failure);
        if (!stream)
            break;
        if (!HoldFileShared(*stream)) {
            failure = ETIMEDOUT;
            break;
        }
        if (stream->IsAtPath()) {
            if (error)
                *error = 0;
            return stream;
        }
        failure = ETIMEDOUT;
    }
    if (error)
        *error = failure;
    return nullptr;
}

std::unique_ptr<CFileStream> CFileStream::OpenNative(const std::string& native, FileMode mode, int* error,
                                                     unsigned createMode)
{
    // Not blocking: opening a FIFO for reading would wait for a writer.
    int flags = O_CLOEXEC | O_NONBLOCK;
    bool writable = true;
    switch (mode) {
    case FileMode::Read:
        flags |= O_RDONLY;
        writable = false;
        break;
    case FileMode::ReadWrite:
        flags |= O_RDWR;
        break;
    case FileMode::CreateAlways:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    case FileMode::CreateNew:
        flags |= O_RDWR | O_CREAT | O_EXCL;
        break;
    case FileMode::CreateWork:
        break;
    }
    int fd;
    do {
        fd = mode == FileMode::CreateWork ? CreateWorkFileNative(native, createMode)
                                          : ::open(native.c_str(), flags, static_cast<mode_t>(createMode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (error)
            *error = errno;
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        if (error)
            *error = EISDIR;
        ::close(fd);
        return nullptr;
    }
    // A FIFO or socket would block the first read for ever.
    const int status = ::fcntl(fd, F_GETFL);
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        if (error)
            *error = ENXIO;
        ::close(fd);
        return nullptr;
    }
    if (error)
        *error = 0;
    auto stream = std::unique_ptr<CFileStream>(new CFileStream(fd, FromNativePath(native), native, writable));
    // Held as an opened file is while it is open: a program that clears
    // work files left behind passes over it.
    if (mode == FileMode::CreateNew || mode == FileMode::CreateWork)
        stream->TryShareRegion(kFileHoldOffset, 1);
    if (writable) {
        // Written by another stream too, it is no longer what one stream wrote.
        SpoilWrittenDigests(st);
        if (mode != FileMode::ReadWrite && st.st_size == 0) {
            stream->m_digest = std::make_unique<CWrittenDigest>();
            stream->m_digestSpoilt = StartDigesting(st);
        }
    }
    return stream;
}

CLeftWorkFile::CLeftWorkFile(const std::string& nativePath)
{
    const int fd = ::open(nativePath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        TryLockOpenFile(fd, true, kFileHoldOffset, 1) == 0) {
        m_fd = fd;
        return;
    }
    if (fd >= 0)
        ::close(fd);
}

CLeftWorkFile::~CLeftWorkFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ClearWorkName(const std::string& nativePath)
{
    // A folder of the name is no work file of ours: it stays.
    struct stat st;
    if (::lstat(nativePath.c_str(), &st) != 0)
        return true;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    return ::unlink(nativePath.c_str()) == 0 || errno == ENOENT;
}

int CreateWorkFileNative(const std::string& nativePath, unsigned mode)
{
    if (!ClearWorkName(nativePath))
        return -1;
    int fd;
    do {
        // O_EXCL: a link put at the name meanwhile fails the creation, never redirects it.
        fd = ::open(nativePath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                    static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

size_t ReadFileAt(int fd, void* buffer, size_t count, int64_t offset, int* error)
{
    size_t done = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (done < count) {
        ssize_t n = ::pread(fd, bytes + done, count - done, offset + static_cast<int64_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0 && error)
                *error = errno;
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

size_t CFileStream::Read(void* buffer, size_t count)
{
    const size_t done = ReadFileAt(m_fd, buffer, count, m_position, &m_lastError);
    m_position += static_cast<int64_t>(done);
    return done;
}

size_t CFileStream::ReadAt(void* buffer, size_t count, int64_t offset) const
{
    return offset < 0 ? 0 : ReadFileAt(m_fd, buffer, count, offset, nullptr);
}

size_t CFileStream::Write(const void* buffer, size_t count)
{
    if (!m_writable) {
        m_lastError = EBADF;
        return 0;
    }
    if (WriteCheck() && !WriteCheck()(m_nativePath, m_position, count)) {
        m_lastError = WriteCheckError();
        NoteWriteFailure(m_nativePath, m_lastError);
        return 0;
    }
    size_t done = 0;
    auto* bytes = static_cast<const unsigned char*>(buffer);
    while (done < count) {
        ssize_t n = ::pwrite(m_fd, bytes + done, count - done, m_position);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_lastError = n < 0 ? errno : EIO;
            NoteWriteFailure(m_nativePath, m_lastError);
            break;
        }
        if (m_digest)
            m_digest->Write(m_position, bytes + done, static_cast<size_t>(n));
        done += static_cast<size_t>(n);
        m_position += n;
    }
    return done;
}

bool CFileStream::Seek(int64_t offset, SeekFrom from)
{
    int64_t base = from == Begin ? 0 : from == Current ? m_position : Size();
    if (base < 0)
        return false;
    int64_t target = base + offset;
    if (target < 0)
        return false;
    m_position = target;
    return true;
}

int64_t CFileStream::Tell() const
{
    return m_position;
}

int64_t CFileStream::Size() const
{
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return -1;
    return st.st_size;
}

bool CFileStream::Truncate(int64_t length)
{
    if (!m_writable || length < 0)
        return false;
    if (::ftruncate(m_fd, length) != 0) {
        NoteWriteFailure(m_nativePath, errno);
        return false;
    }
    if (m_digest)
        m_digest->Truncate(length);
    return true;
}

bool CFileStream::Flush()
{
    // Writes go straight to the file; nothing is buffered here.
    return true;
}

bool CFileStream::Sync()
{
    if (::fsync(m_fd) == 0)
        return true;
    NoteWriteFailure(m_nativePath, errno);
    return false;
}

// Open-file-description locks: two handles of one process exclude each
// other, and closing an unrelated descriptor does not drop the lock.
bool CFileStream::TryLockRegion(int64_t offset, int64_t length)
{
    const int error = TryLockOpenFile(m_fd, m_writable, offset, length);
    m_lockRefusal = error != 0 && !IsLockConflict(error) ? error : 0;
    return error == 0;
}

bool CFileStream::TryShareRegion(int64_t offset, int64_t length)
{
    const int error = TryLockOpenFile(m_fd, false, offset, length);
    // A file system that keeps no locks lets everyone share.
    return error == 0 || !IsLockConflict(error);
}

bool CFileStream::IsAtPath() const
{
    struct stat open, named;
    return ::fstat(m_fd, &open) == 0 && ::stat(m_nativePath.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

bool CFileStream::UnlockRegion(int64_t offset, int64_t length)
{
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = length;
    return ::fcntl(m_fd, F_OFD_SETLK, &lock) == 0;
}

// -------------------------------------------------------------- CMemoryStream

CMemoryStream::CMemoryStream(std::vector<unsigned char> data, bool writable)
    : m_data(std::move(data)), m_writable(writable)
{
}

CMemoryStream::CMemoryStream(const void* data, size_t size, bool writable)
    : m_data(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size),
      m_writable(writable)
{
}

size_t CMemoryStream::Read(void* buffer, size_t count)
{
    if (m_position >= Size())
        return 0;
    size_t n = std::min(count, static_cast<size_t>(Size() - m_position));
    if (n == 0)
        return 0; // memcpy wants real pointers even for no bytes
    std::memcpy(buffer, m_data.data() + m_position, n);
    m_position += static_cast<int64_t>(n);
    return n;
}

size_t CMemoryStream::ReadAt(void* buffer, size_t count, int64_t offset) const
{
    if (offset < 0 || offset >= Size())
        return 0;
    const size_t n = std::min(count, static_cast<size_t>(Size() - offset));
    if (n > 0)
        std::memcpy(buffer, m_data.data() + offset, n);
    return n;
}

size_t CMemoryStream::Write(const void* buffer, size_t count)
{
    if (!m_writable)
        return 0;
    if (count == 0)
        return 0;
    size_t end = static_cast<size_t>(m_position) + count;
    if (end > m_data.size())
        m_data.resize(end);
    std::memcpy(m_data.data() + m_position, buffer, count);
    m_position = static_cast<int64_t>(end);
    return count;
}

bool CMemoryStream::Seek(int64_t offset, SeekFrom from)
{
    int64_t base = from == Begin ? 0 : from == Current ? m_position : Size();
    int64_t target = base + offset;
    if (target < 0)
        return false;
    m_position = target;
    return true;
}

bool CMemoryStream::Truncate(int64_t length)
{
    if (!m_writable || length < 0)
        return false;
    m_data.resize(static_cast<size_t>(length));
    return true;
}

// ------------------------------------------------------------ atomic writes

bool SyncFileAt(const std::string& path)
{
    auto file = CFileStream::Open(path, FileMode::Read);
    return file && file->Sync();
}

std::unique_ptr<CFileStream> BeginAtomicWrite(const std::string& path, std::string* tempPath)
{
    // A protected file is not replaced, as it would not be written in place.
    if (IsWriteProtected(path))
        return nullptr;
    // The temporary lies beside the file written (a link's target) so the
    // rename stays on one file system.
    const std::string native = ResolveWriteTarget(path);
    RemoveLeftWorkFilesBeside(native);
    // Readable by no one the old file keeps out while it is written: a
    // reader that opened it meanwhile would keep the text after the mode
    // is set.
    struct stat old;
    const unsigned mode = ::stat(native.c_str(), &old) == 0 ? (old.st_mode & 0666) : 0666;
    for (int n = 0; n < 1000; ++n) {
        std::string candidate = native + ".~" + std::to_string(::getpid()) + "_" + std::to_string(n);
        int error = 0;
        auto stream = CFileStream::OpenNative(candidate, FileMode::CreateNew, &error, mode);
        if (stream) {
            *tempPath = stream->Path();
            return stream;
        }
        if (error != EEXIST)
            return nullptr;
    }
    return nullptr;
}

bool TakeOwnerAndModeOf(const std::string& path, const std::string& writtenNative)
{
    // The new file keeps the old one's owner and mode: a private file stays private.
    struct stat old;
    if (::stat(ResolveWriteTarget(path).c_str(), &old) != 0)
        return true;
    if (::chown(writtenNative.c_str(), old.st_uid, old.st_gid) != 0)
        ::chown(writtenNative.c_str(), static_cast<uid_t>(-1), old.st_gid);
    return ::chmod(writtenNative.c_str(), old.st_mode & 07777) == 0;
}

bool CommitAtomicWrite(std::unique_ptr<CFileStream> stream, const std::string& /*tempPath*/, const std::string& path)
{
    std::string tempNative = stream->NativePath();
    const std::string target = ResolveWriteTarget(path);
    // Renamed while still held: a temporary by its name is never one a
    // program clearing what killed writes left may take.
    const bool done = TakeOwnerAndModeOf(path, tempNative) && stream->Sync() &&
                      std::rename(tempNative.c_str(), target.c_str()) == 0;
    if (!done)
        ::unlink(tempNative.c_str());
    stream.reset();
    if (!done)
        return false;
    // The rename is on the disk only with its folder.
    SyncFolderOf(target);
    return true;
}

void AbandonAtomicWrite(std::unique_ptr<CFileStream> stream, const std::string& tempPath)
{
    std::string tempNative = stream ? stream->NativePath() : ResolvePath(tempPath);
    stream.reset();
    ::unlink(tempNative.c_str());
}
