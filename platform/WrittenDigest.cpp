/*
 * Gives a file a content identity, "<size>:<16 hex digits>", built from fixed 64 KiB blocks: each
 * block is digested with its index as seed, then the list of block digests is digested with the
 * size as seed. CWrittenDigest follows a stream's writes. Append extends the file, Write marks
 * rewritten whole blocks unknown and patches the partial tail in memory, Truncate cuts, and Finish
 * reads back from the file only the blocks it could not digest. ReadContentIdentity gets the same
 * identity by reading everything. A process-wide registry under one mutex holds finished digests
 * keyed by stat until TakeWrittenIdentity claims them, and holds the spoil flags of streams still
 * digesting.
 */
#include "platform/WrittenDigest.h"

#include "platform/ByteOrder.h"
#include "platform/Stream.h"

#include <algorithm>
#include <list>
#include <map>
#include <mutex>
#include <tuple>
#include <unistd.h>

namespace {

// A 64-bit digest of the xxHash kind: fast enough to take as the bytes
// are written, and what it tells apart is files, not an attacker's.
constexpr uint64_t kP1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kP2 = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t kP3 = 0x165667B19E3779F9ULL;
constexpr uint64_t kP4 = 0x85EBCA77C2B2AE63ULL;
constexpr uint64_t kP5 = 0x27D4EB2F165667C5ULL;

// Callers pass r only between 1 and 31, so neither shift reaches 64, which would be undefined.
uint64_t Rotl(uint64_t x, int r)
{
    return (x << r) | (x >> (64 - r));
}

uint64_t Round(uint64_t acc, uint64_t input)
{
    return Rotl(acc + input * kP2, 31) * kP1;
}

uint64_t Merge(uint64_t acc, uint64_t value)
{
    return (acc ^ Round(0, value)) * kP1 + kP4;
}

// Takes 32-byte stripes through four accumulators, then 8-byte words, one 4-byte word and single
// bytes, then a final mix; for length 45 that is one stripe, one word, one 4-byte word and one
// byte.
uint64_t Digest64(const unsigned char* p, size_t length, uint64_t seed)
{
    const unsigned char* const end = p + length;
    uint64_t h;
    if (length >= 32) {
        uint64_t v1 = seed + kP1 + kP2, v2 = seed + kP2, v3 = seed, v4 = seed - kP1;
        for (; end - p >= 32; p += 32) {
            v1 = Round(v1, GetLittleEndian<uint64_t>(p));
            v2 = Round(v2, GetLittleEndian<uint64_t>(p + 8));
            v3 = Round(v3, GetLittleEndian<uint64_t>(p + 16));
            v4 = Round(v4, GetLittleEndian<uint64_t>(p + 24));
        }
        h = Rotl(v1, 1) + Rotl(v2, 7) + Rotl(v3, 12) + Rotl(v4, 18);
        h = Merge(Merge(Merge(Merge(h, v1), v2), v3), v4);
    } else {
        h = seed + kP5;
    }
    // The length joins the state after the stripes, so inputs of different lengths start the tail
    // steps from different states.
    h += length;
    for (; end - p >= 8; p += 8)
        h = Rotl(h ^ Round(0, GetLittleEndian<uint64_t>(p)), 27) * kP1 + kP4;
    if (end - p >= 4) {
        h = Rotl(h ^ (uint64_t(GetLittleEndian<uint32_t>(p)) * kP1), 23) * kP2 + kP3;
        p += 4;
    }
    for (; p < end; ++p)
        h = Rotl(h ^ (*p * kP5), 11) * kP1;
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    return h ^ (h >> 32);
}

// Each block's digest is seeded with its number, so equal blocks in other
// places differ; the identity digests them all, seeded with the size.
uint64_t BlockDigest(const unsigned char* bytes, size_t count, size_t block)
{
    return Digest64(bytes, count, block);
}

// Each block digest is laid out as 8 little-endian bytes and the whole list is digested with the
// size as seed; size 0 gives no blocks and a digest of empty input.
std::string IdentityOf(int64_t size, const std::vector<uint64_t>& blocks)
{
    std::vector<unsigned char> bytes(blocks.size() * 8);
    for (size_t i = 0; i < blocks.size(); ++i)
        PutLittleEndian<uint64_t>(bytes.data() + 8 * i, blocks[i]);
    const uint64_t digest = Digest64(bytes.data(), bytes.size(), static_cast<uint64_t>(size));
    static const char kHex[] = "0123456789abcdef";
    std::string text = std::to_string(size) + ":";
    // Sixteen nibbles, most significant first, with leading zeros kept, so the hex part always has
    // the same width.
    for (int shift = 60; shift >= 0; shift -= 4)
        text += kHex[(digest >> shift) & 0xF];
    return text;
}

// Block block of the file, count bytes of it.
bool ReadBlock(int fd, size_t block, size_t count, std::vector<unsigned char>& buffer)
{
    // A short read from ReadFileAt counts as failure, so a file shorter than expected yields no
    // identity.
    buffer.resize(count);
    return ReadFileAt(fd, buffer.data(), count, int64_t(block) * CWrittenDigest::kBlock) == count;
}

// Only the last block is short; for size 150000, block 2 has 150000 - 131072 = 18928 bytes.
size_t BlockLength(int64_t size, size_t block)
{
    return static_cast<size_t>(std::min<int64_t>(CWrittenDigest::kBlock, size - int64_t(block) * CWrittenDigest::kBlock));
}

} // namespace

void CWrittenDigest::Append(const unsigned char* bytes, size_t count)
{
    static const std::vector<unsigned char> zeros(kBlock, 0);
    while (count > 0) {
        // Whole blocks are digested where they lie, not copied first.
        if (m_tail.empty() && bytes && count >= static_cast<size_t>(kBlock)) {
            m_blocks.push_back(BlockDigest(bytes, static_cast<size_t>(kBlock), m_blocks.size()));
            m_known.push_back(true);
            bytes += kBlock;
            count -= static_cast<size_t>(kBlock);
            m_size += kBlock;
            continue;
        }
        const size_t take = std::min(count, static_cast<size_t>(kBlock) - m_tail.size());
        // For zeros the source never advances, and take never exceeds one block, so the static
        // zero block always suffices.
        const unsigned char* from = bytes ? bytes : zeros.data();
        m_tail.insert(m_tail.end(), from, from + take);
        if (bytes)
            bytes += take;
        count -= take;
        m_size += static_cast<int64_t>(take);
        if (m_tail.size() == static_cast<size_t>(kBlock)) {
            // A tail left unknown by Truncate becomes an unknown block with a placeholder 0, which
            // Finish reads back.
            m_blocks.push_back(m_tailKnown ? BlockDigest(m_tail.data(), m_tail.size(), m_blocks.size()) : 0);
            m_known.push_back(m_tailKnown);
            m_tail.clear();
            m_tailKnown = true;
        }
    }
}

void CWrittenDigest::Write(int64_t offset, const void* buffer, size_t count)
{
    if (offset < 0 || count == 0)
        return;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    // A gap past the end reads as zeros.
    if (offset > m_size)
        Append(nullptr, static_cast<size_t>(offset - m_size));
    const int64_t end = offset + static_cast<int64_t>(count);
    // Always a multiple of kBlock, because every completed block leaves the tail.
    const int64_t tailStart = m_size - static_cast<int64_t>(m_tail.size());
    // Bytes written again: a whole block's digest is dropped, the tail takes them.
    for (int64_t at = offset; at < std::min(end, m_size);) {
        if (at < tailStart) {
            const size_t block = static_cast<size_t>(at / kBlock);
            // The bytes of a whole block are not held, so even a partial overwrite can only flag
            // it for reading back.
            m_known[block] = false;
            at = int64_t(block + 1) * kBlock;
        } else {
            const int64_t to = std::min(end, m_size);
            std::copy(bytes + (at - offset), bytes + (to - offset), m_tail.begin() + (at - tailStart));
            at = to;
        }
    }
    if (end > m_size)
        Append(bytes + (m_size - offset), static_cast<size_t>(end - m_size));
}

void CWrittenDigest::Truncate(int64_t length)
{
    if (length < 0)
        return;
    // Growing reads as zeros, the same as a gap left by Write.
    if (length >= m_size) {
        Append(nullptr, static_cast<size_t>(length - m_size));
        return;
    }
    const size_t whole = static_cast<size_t>(length / kBlock);
    const size_t rest = static_cast<size_t>(length % kBlock);
    // The cut falls inside a digested block. Length 70000 with three whole blocks keeps block 0
    // and a 4464-byte tail of zero placeholders marked unknown.
    if (whole < m_blocks.size()) {
        // The cut block was digested whole and its bytes are gone: read back at Finish.
        m_tail.assign(rest, 0);
        m_tailKnown = false;
        m_blocks.resize(whole);
        m_known.resize(whole);
    } else {
        // The cut lies within the held tail, so its surviving bytes stay valid.
        m_tail.resize(rest);
    }
    m_size = length;
}

// Works on a copy of the block list, so Finish stays const and changes no state.
bool CWrittenDigest::Finish(int fd, std::string& identity) const
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size != m_size)
        return false;
    std::vector<uint64_t> blocks = m_blocks;
    std::vector<unsigned char> buffer;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (m_known[i])
            continue;
        if (!ReadBlock(fd, i, static_cast<size_t>(kBlock), buffer))
            return false;
        blocks[i] = BlockDigest(buffer.data(), buffer.size(), i);
    }
    // The tail is seeded with its block index, the same as ReadContentIdentity's last short block,
    // so both paths give equal identities.
    if (!m_tail.empty()) {
        if (m_tailKnown) {
            blocks.push_back(BlockDigest(m_tail.data(), m_tail.size(), blocks.size()));
        } else {
            if (!ReadBlock(fd, blocks.size(), m_tail.size(), buffer))
                return false;
            blocks.push_back(BlockDigest(buffer.data(), buffer.size(), blocks.size()));
        }
    }
    identity = IdentityOf(m_size, blocks);
    return true;
}

bool ReadContentIdentity(int fd, int64_t size, std::string& identity)
{
    if (size < 0)
        return false;
    // Rounds up, so size 0 gives no blocks and 65537 gives two.
    const size_t count = static_cast<size_t>((size + CWrittenDigest::kBlock - 1) / CWrittenDigest::kBlock);
    std::vector<uint64_t> blocks(count);
    std::vector<unsigned char> buffer;
    for (size_t i = 0; i < count; ++i) {
        if (!ReadBlock(fd, i, BlockLength(size, i), buffer))
            return false;
        blocks[i] = BlockDigest(buffer.data(), buffer.size(), i);
    }
    // Grown meanwhile: not the file of that size.
    unsigned char more = 0;
    // This must return 0, meaning end of file; a byte read (the file grew) or an error (-1) both
    // refuse.
    if (::pread(fd, &more, 1, static_cast<off_t>(size)) != 0)
        return false;
    identity = IdentityOf(size, blocks);
    return true;
}

// ------------------------------------------------------------- the registry

namespace {

using FileKey = std::tuple<dev_t, ino_t, off_t, long, long, long, long>;

// The tuple compares every field, so any change in size or times makes the key differ.
FileKey KeyOf(const struct stat& st)
{
    // The change time moves with every write, also one that sets the modification time back.
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec,
            st.st_ctim.tv_nsec};
}

// The files a commit will soon ask about: a few.
constexpr size_t kMaxKept = 64;

// kept stays capped and ordered newest first; digesting may hold several flags per device and
// inode, one for each open stream.
struct CRegistry {
    std::mutex mutex;
    std::list<std::pair<FileKey, CWrittenDigest>> kept; // newest first
    std::multimap<std::pair<dev_t, ino_t>, std::shared_ptr<std::atomic<bool>>> digesting;
};

// A function-local static is built once, even with callers on several threads.
CRegistry& Registry()
{
    static CRegistry registry;
    return registry;
}

} // namespace

// Any older entry for the same device and inode is dropped whatever its times, so at most one
// entry per file remains; past 64 entries, the oldest goes.
void KeepWrittenDigest(const struct stat& st, CWrittenDigest digest)
{
    CRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.kept.remove_if([&st](const auto& entry) {
        return std::get<0>(entry.first) == st.st_dev && std::get<1>(entry.first) == st.st_ino;
    });
    r.kept.emplace_front(KeyOf(st), std::move(digest));
    if (r.kept.size() > kMaxKept)
        r.kept.pop_back();
}

// The key must match exactly. The entry is removed under the lock, so only one caller gets it, and
// the reads in Finish run outside the lock; a failed Finish still uses the entry up.
bool TakeWrittenIdentity(int fd, const struct stat& st, std::string& identity)
{
    CWrittenDigest digest;
    {
        CRegistry& r = Registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        const FileKey key = KeyOf(st);
        const auto it = std::find_if(r.kept.begin(), r.kept.end(), [&key](const auto& e) { return e.first == key; });
        if (it == r.kept.end())
            return false;
        digest = std::move(it->second);
        r.kept.erase(it);
    }
    return digest.Finish(fd, identity);
}

// Flags every stream currently digesting this file, not just one of them.
void SpoilWrittenDigests(const struct stat& st)
{
    CRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.kept.remove_if([&st](const auto& entry) {
        return std::get<0>(entry.first) == st.st_dev && std::get<1>(entry.first) == st.st_ino;
    });
    const auto [from, to] = r.digesting.equal_range({st.st_dev, st.st_ino});
    for (auto it = from; it != to; ++it)
        *it->second = true;
}

std::shared_ptr<std::atomic<bool>> StartDigesting(const struct stat& st)
{
    auto spoilt = std::make_shared<std::atomic<bool>>(false);
    CRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.digesting.emplace(std::make_pair(st.st_dev, st.st_ino), spoilt);
    return spoilt;
}

// Only the entry holding this very flag is erased; other streams on the same file keep theirs.
void StopDigesting(const std::shared_ptr<std::atomic<bool>>& spoilt)
{
    CRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto it = r.digesting.begin(); it != r.digesting.end(); ++it) {
        if (it->second == spoilt) {
            r.digesting.erase(it);
            return;
        }
    }
}
