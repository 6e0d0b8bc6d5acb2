#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

// What a file holds, as "<size>:<digest>", known from the bytes a stream
// wrote into it rather than by reading it again. The digest is one of
// fixed blocks' digests, so the bytes may come in any order: a block
// written whole in one go is digested as it passes, one written again
// (held writes send a file's start last) is read back once, when the
// identity is asked for.
//
// Invariants:
// 1. Every byte of [0, size) was written through Write, or is a zero of a
//    gap or an extension, or lies in a block marked unknown.
// 2. A block's digest is kept only while no later write touched it.
// 3. A file changed past its writer (another stream or program) is never
//    given the written identity: its stat no longer matches (see
//    KeepWrittenDigest), or its digest was spoilt (SpoilWrittenDigests).
class CWrittenDigest {
public:
    static constexpr int64_t kBlock = 64 * 1024;

    void Write(int64_t offset, const void* bytes, size_t count);
    void Truncate(int64_t length);
    int64_t Size() const { return m_size; }
    // The identity of the file that fd holds, reading only the blocks
    // written again; false when the file is not of the size written.
    bool Finish(int fd, std::string& identity) const;

private:
    // Bytes at the end; zeros where bytes is null.
    void Append(const unsigned char* bytes, size_t count);

    std::vector<uint64_t> m_blocks; // of the whole blocks
    std::vector<bool> m_known;      // false: written again, read back at Finish
    std::vector<unsigned char> m_tail; // the last, partial block
    bool m_tailKnown = true;
    int64_t m_size = 0;
};

// The identity by reading the file that fd holds, size bytes long.
bool ReadContentIdentity(int fd, int64_t size, std::string& identity);

// A written file's digest, kept once its stream closes, for the file of
// that stat (device, inode, size, modification and change time).
void KeepWrittenDigest(const struct stat& st, CWrittenDigest digest);
// The identity of the file fd holds from the digest of its writer, when
// the file is still as that writer left it; the digest is then let go.
bool TakeWrittenIdentity(int fd, const struct stat& st, std::string& identity);

// A file opened for writing again: digests kept of it are forgotten, and
// a stream digesting it now gives none.
void SpoilWrittenDigests(const struct stat& st);
// A stream that digests the file it writes, for as long as it is open:
// the flag turns true when another open spoils its digest.
std::shared_ptr<std::atomic<bool>> StartDigesting(const struct stat& st);
void StopDigesting(const std::shared_ptr<std::atomic<bool>>& spoilt);
