#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The byte stream every reader and writer goes through, so a reader can be
// fed from memory in tests and fuzzers, and from files in the program.
class CStream {
public:
    enum SeekFrom { Begin = 0, Current = 1, End = 2 };

    virtual ~CStream() = default;

    // Returns the number of bytes moved; short counts mean end of data or an error.
    virtual size_t Read(void* buffer, size_t count) = 0;
    virtual size_t Write(const void* buffer, size_t count) = 0;
    // Read at offset, the position left alone; several threads may read so
    // at once while none writes or moves the stream.
    virtual size_t ReadAt(void* buffer, size_t count, int64_t offset) const = 0;
    virtual bool Seek(int64_t offset, SeekFrom from = Begin) = 0;
    virtual int64_t Tell() const = 0;
    virtual int64_t Size() const = 0;
    virtual bool Truncate(int64_t length) = 0;
    virtual bool Flush() = 0;

    // Opened for writing or updating.
    virtual bool IsWritable() const = 0;

    // Streams that can keep writes back (CWriteBehindStream) keep them from
    // HoldWrites until ReleaseWrites, which sends them and answers whether
    // they were written; others write at once.
    virtual void HoldWrites() {}
    virtual bool ReleaseWrites() { return Flush(); }
    // Forgets the writes kept back.
    virtual void DropWrites() {}
    // Bytes kept back.
    virtual size_t WritesWaiting() const { return 0; }

    // One attempt at an exclusive lock of a byte range; no waiting.
    // Two streams of one process exclude each other, as two programs do.
    virtual bool TryLockRegion(int64_t offset, int64_t length) = 0;
    virtual bool UnlockRegion(int64_t offset, int64_t length) = 0;
    // One attempt at a shared lock of a byte range: any number share it,
    // none while another holds it alone (TryLockRegion on a writable
    // stream); a range this stream holds alone becomes shared.
    virtual bool TryShareRegion(int64_t offset, int64_t length) { return true; }
    // The error with which the file system refused the last lock attempt
    // as a lock it does not keep; 0 when it was had, or only another's
    // lock stood in the way.
    virtual int LockRefusal() const { return 0; }

    // Reads exactly count bytes or fails.
    bool ReadExact(void* buffer, size_t count) { return Read(buffer, count) == count; }
    bool WriteExact(const void* buffer, size_t count) { return Write(buffer, count) == count; }
};

// How often and how long file opens and locks are retried. Tests shorten the waits.
struct FileRetryPolicy {
    int lockTries = 10;
    std::chrono::milliseconds lockWait{1000};
    int openRetries = 3;
    std::chrono::milliseconds openWait{500};
};
FileRetryPolicy& GetFileRetryPolicy();
// Whether an open failing with this errno value may succeed once another
// program lets go of the file (a sharing or lock refusal), and so is worth
// retrying.
bool IsSharingRefusal(int error);

// Tests make chosen writes fail as a failing disk does (EIO): while a
// check is set, a file stream asks it before each write and fails without
// writing when it answers false. Null removes it.
void SetWriteCheckForTesting(std::function<bool(const std::string& nativePath, int64_t offset, size_t count)> check);
// The error the writes the check fails report (EIO until set; ENOSPC for a full disk).
void SetWriteCheckErrorForTesting(int error);

// The file and error of the last write, size change or sync of a file
// stream that failed in this thread, so that a message can say which file
// and why when the failure is met later (a flush on closing).
struct CWriteFailure {
    std::string nativePath;
    int error = 0;
};
CWriteFailure LastWriteFailure();
void ClearWriteFailure();
// Tells the user which file could not be written and why (1170), when a
// write failed since ClearWriteFailure; false when none did.
bool ShowWriteFailure();

// Tries again and again, as the policy says locks are tried, until
// attempt answers true; stops at once when hopeless answers true.
bool RetryAsForLock(const std::function<bool()>& attempt, const std::function<bool()>& hopeless = nullptr);

// One attempt at an open file description's lock of a range of the open
// file (length 0: to its end, however long it grows), exclusive or
// shared: 0 when it is had, else the errno value. Every lock the program
// takes is taken here.
int TryLockOpenFile(int fd, bool exclusive, int64_t offset, int64_t length);
// Whether a lock failed for another's lock, and so is worth waiting for,
// rather than for a file system that refuses such locks.
bool IsLockConflict(int error);
// Tests make lock attempts fail: while a check is set, every attempt asks
// it first and fails with the error it answers (0: the attempt goes on),
// as on a file system that refuses the locks. Null removes it.
void SetLockCheckForTesting(std::function<int()> check);

// Locks a range, retrying as the policy says. True when locked; a file
// system that refuses the lock is not waited for.
bool LockRegionWithRetry(CStream& stream, int64_t offset, int64_t length);
// Tells the user why a lock or hold could not be had: the error with
// which the file system refused it (LockRefusal), or 0 when another
// program holds the file (1054).
void ShowLockFailure(int refusal, unsigned type = 0);

// Every program that has a file of a layer or a table open keeps a shared
// hold on it: a lock of the byte after those the write lock covers. One
// that replaces the file whole (a pack) must hold it alone from before it
// copies until its renames are done, so it never replaces a file that
// another program goes on writing into, and nobody opens the file midway.
constexpr int64_t kFileHoldOffset = 1000000000;
// The shared hold, waiting as the retry policy says while another holds it alone.
bool HoldFileShared(CStream& stream);
// The hold alone, waiting as the retry policy says while others share it.
bool HoldFileAlone(CStream& stream);

class CFileStream;
class CWrittenDigest;
// The holds alone of files about to be replaced whole by one that has
// none of them open: the files of paths that exist, opened and held in
// the order given (the order their openers take them), until the object
// goes, once the new files have their names. A file that cannot be
// opened for writing is held as far as reading allows: nobody writes
// into it.
class CFilesHeldAlone {
public:
    CFilesHeldAlone();
    ~CFilesHeldAlone();
    CFilesHeldAlone(const CFilesHeldAlone&) = delete;
    CFilesHeldAlone& operator=(const CFilesHeldAlone&) = delete;

    // False, and nothing held, when another program will not let go of
    // one, or goes on replacing it.
    bool Hold(const std::vector<std::string>& paths);
    // Tells the user why the last Hold failed, unless the open told already.
    void ShowFailure() const;

private:
    std::vector<std::unique_ptr<CFileStream>> m_files;
    int m_refusal = 0;
    bool m_told = false;
};

enum class FileMode {
    Read,         // existing file, reading only
    ReadWrite,    // existing file, reading and writing
    CreateAlways, // new or emptied file, reading and writing
    CreateNew,    // new file only; fails when it exists
    CreateWork,   // a work file of this program (CreateWorkFileNative)
};

// Creates a work file of this program at a name only it writes (a "~" name,
// a temporary): whatever stands at the name is removed first (a file an
// earlier run left, a link someone planted), then the file is created
// exclusively, not through a link, so nothing but a new file of this
// program is ever written there. The descriptor, or -1 with errno set.
int CreateWorkFileNative(const std::string& nativePath, unsigned mode);
// Its first half, for a work name written by other means (a table saved
// to it): whatever stands there goes; a folder stays, and false.
bool ClearWorkName(const std::string& nativePath);

// A work file whose creator let go of it (ended, or done with it): its
// creation's hold (FileMode::CreateWork, CreateNew) taken alone, and kept
// until the object goes, so that none takes the file meanwhile. False
// while a live program holds it, and where that cannot be told (no file
// of ours to open, a link, a file system that refuses the locks).
class CLeftWorkFile {
public:
    explicit CLeftWorkFile(const std::string& nativePath);
    ~CLeftWorkFile();
    CLeftWorkFile(const CLeftWorkFile&) = delete;
    CLeftWorkFile& operator=(const CLeftWorkFile&) = delete;

    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// A file on disk. Paths are in the system's stored form (code page 1257,
// either separator, drive letters); they are resolved to the disk through
// ResolvePath of platform/Path.h.
class CFileStream : public CStream {
public:
    ~CFileStream() override;
    CFileStream(const CFileStream&) = delete;
    CFileStream& operator=(const CFileStream&) = delete;

    // Opens the file; on failure returns null and, when given, sets *error to errno.
    // An existing file that another program is replacing whole is waited
    // for as locks are; ETIMEDOUT, the user told why, when that takes too long.
    static std::unique_ptr<CFileStream> Open(const std::string& path, FileMode mode, int* error = nullptr);
    // Opens an existing file that other programs share: for reading and
    // writing, else for reading, with the shared hold (HoldFileShared)
    // taken. When the path names another file once the hold is taken (the
    // file was replaced meanwhile), that file is opened instead. Null, with
    // *error set, when the file cannot be opened or held (ETIMEDOUT).
    static std::unique_ptr<CFileStream> OpenShared(const std::string& path, int* error = nullptr);
    // The same for a path already in Linux form (UTF-8, resolved); a file
    // created gets createMode less the umask.
    static std::unique_ptr<CFileStream> OpenNative(const std::string& nativePath, FileMode mode,
                                                   int* error = nullptr, unsigned createMode = 0666);

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    size_t ReadAt(void* buffer, size_t count, int64_t offset) const override;
    bool Seek(int64_t offset, SeekFrom from = Begin) override;
    int64_t Tell() const override;
    int64_t Size() const override;
    bool Truncate(int64_t length) override;
    bool Flush() override;
    bool IsWritable() const override { return m_writable; }
    bool TryLockRegion(int64_t offset, int64_t length) override;
    // Forces the written bytes to the disk.
    bool Sync();
    bool UnlockRegion(int64_t offset, int64_t length) override;
    bool TryShareRegion(int64_t offset, int64_t length) override;
    int LockRefusal() const override { return m_lockRefusal; }
    // The path still names the file this stream has open.
    bool IsAtPath() const;

    const std::string& Path() const { return m_path; }
    const std::string& NativePath() const { return m_nativePath; }
    int LastError() const { return m_lastError; }

private:
    CFileStream(int fd, std::string path, std::string nativePath, bool writable);

    int m_fd;
    std::string m_path;
    std::string m_nativePath;
    bool m_writable;
    int64_t m_position = 0;
    int m_lastError = 0;
    int m_lockRefusal = 0;
    // A file this stream created or emptied: what it holds, as written,
    // for the commit that puts it in place (platform/WrittenDigest.h).
    std::unique_ptr<CWrittenDigest> m_digest;
    std::shared_ptr<std::atomic<bool>> m_digestSpoilt;
};

// A growable stream in memory; locks always succeed.
class CMemoryStream : public CStream {
public:
    CMemoryStream() = default;
    explicit CMemoryStream(std::vector<unsigned char> data, bool writable = true);
    CMemoryStream(const void* data, size_t size, bool writable = false);

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    size_t ReadAt(void* buffer, size_t count, int64_t offset) const override;
    bool Seek(int64_t offset, SeekFrom from = Begin) override;
    int64_t Tell() const override { return m_position; }
    int64_t Size() const override { return static_cast<int64_t>(m_data.size()); }
    bool Truncate(int64_t length) override;
    bool Flush() override { return true; }
    bool IsWritable() const override { return m_writable; }
    bool TryLockRegion(int64_t, int64_t) override { return true; }
    bool UnlockRegion(int64_t, int64_t) override { return true; }

    const std::vector<unsigned char>& Data() const { return m_data; }

private:
    std::vector<unsigned char> m_data;
    int64_t m_position = 0;
    bool m_writable = true;
};

// Bytes of an open file read at offset until count or its end; errno's
// value on failure in *error.
size_t ReadFileAt(int fd, void* buffer, size_t count, int64_t offset, int* error = nullptr);

// Forces a written file's bytes to the disk, whoever wrote them.
bool SyncFileAt(const std::string& path);

// Writes a whole file beside the target and renames it over the target, so a
// failure leaves the old file whole. The writer gets a stream to fill and
// returns false to abandon the write. A protected file (IsWriteProtected)
// is not replaced; a symbolic link's target is written, the link stays;
// the new file keeps the old one's mode and, where allowed, its owner.
template <class Writer>
bool WriteFileAtomically(const std::string& path, Writer&& writer);

// Non-template core of WriteFileAtomically: opens "<path>.~new" style temporary.
std::unique_ptr<CFileStream> BeginAtomicWrite(const std::string& path, std::string* tempPath);
bool CommitAtomicWrite(std::unique_ptr<CFileStream> stream, const std::string& tempPath, const std::string& path);
void AbandonAtomicWrite(std::unique_ptr<CFileStream> stream, const std::string& tempPath);
// The written file (Linux form) takes the owner and mode of the file a
// write to path reaches, where there is one; false when it could not.
bool TakeOwnerAndModeOf(const std::string& path, const std::string& writtenNative);

template <class Writer>
bool WriteFileAtomically(const std::string& path, Writer&& writer)
{
    std::string temp;
    auto stream = BeginAtomicWrite(path, &temp);
    if (!stream)
        return false;
    if (!writer(static_cast<CStream&>(*stream))) {
        AbandonAtomicWrite(std::move(stream), temp);
        return false;
    }
    return CommitAtomicWrite(std::move(stream), temp, path);
}
