/*
 * Checks CWriteBehindStream against a plain CMemoryStream, with a CNotingStream underneath that
 * notes each write's offset and counts reads and size queries. While writes are held they collect
 * in memory as stretches that reads and sizes already see. Releasing, flushing or unlocking sends
 * them in few writes, appended records before the header at offset 0. A failed write drops what
 * waits after it, and the file's size is asked only when the send order depends on it.
 */
#include "platform/WriteBehindStream.h"
#include "tests/support/NotingStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Bytes(const CMemoryStream& stream)
{
    return std::string(stream.Data().begin(), stream.Data().end());
}

// Reads from the start as many bytes as Size reports, then shrinks the string to what Read
// returned.
std::string ReadAll(CStream& stream)
{
    std::string text(static_cast<size_t>(stream.Size()), '\0');
    stream.Seek(0);
    text.resize(stream.Read(text.data(), text.size()));
    return text;
}

bool WriteAt(CStream& stream, int64_t offset, const std::string& bytes)
{
    return stream.Seek(offset) && stream.WriteExact(bytes.data(), bytes.size());
}

// A table's writes: records appended one after another, each followed by
// its end mark (overwritten by the next record) and by the header.
void AppendRecords(CStream& stream, int from, int count)
{
    // Record k is the 8 bytes rec(1000+k)| at 8 + 8k, with its end mark at 16 + 8k, followed by
    // the header. For from = 0 and k = 2 that gives rec1002| at 24, the mark at 32 and H0000002 at
    // 0.
    for (int k = from; k < from + count; ++k) {
        const std::string record = "rec" + std::to_string(1000 + k) + "|";
        ASSERT_TRUE(WriteAt(stream, 8 + int64_t(k) * 8, record));
        ASSERT_TRUE(WriteAt(stream, 16 + int64_t(k) * 8, "\x1A"));
        ASSERT_TRUE(WriteAt(stream, 0, "H" + std::to_string(10000000 + k - from).substr(1)));
    }
}

} // namespace

TEST(WriteBehindStream, HeldWritesGoOutInFewWritesRecordsBeforeTheHeader)
{
    auto inner = std::make_unique<CNotingStream>();
    CNotingStream& file = *inner;
    CMemoryStream plain;
    CWriteBehindStream stream(std::move(inner));
    stream.HoldWrites();
    AppendRecords(stream, 0, 1000);
    AppendRecords(plain, 0, 1000);
    // Nothing reaches the file while writes are held.
    EXPECT_TRUE(file.writes.empty());
    // This program reads what it wrote, though the file has none of it.
    EXPECT_EQ(stream.Size(), plain.Size());
    EXPECT_EQ(ReadAll(stream), Bytes(plain));
    std::string header(8, '\0');
    EXPECT_EQ(stream.ReadAt(header.data(), header.size(), 0), header.size());
    EXPECT_EQ(header, Bytes(plain).substr(0, 8));

    ASSERT_TRUE(stream.ReleaseWrites());
    EXPECT_EQ(Bytes(file), Bytes(plain));
    // The 1000 records and their marks, bytes 8 to 8008, go out as one write before the header's
    // single write at 0.
    ASSERT_EQ(file.writes.size(), 2u);
    EXPECT_EQ(file.writes[0].offset, 8);
    EXPECT_EQ(file.writes[1].offset, 0);

    // Released, writes go straight through.
    ASSERT_TRUE(WriteAt(stream, 3, "x"));
    // After release each write goes straight to the file.
    EXPECT_EQ(file.writes.size(), 3u);
}

TEST(WriteBehindStream, ReadsSizesAndTruncationsSeeEveryWriteAsAPlainStreamDoes)
{
    // Random writes, reads and truncations against a plain stream, the
    // hold taken and released now and then, with a bound small enough to
    // be met.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        auto inner = std::make_unique<CNotingStream>();
        CNotingStream& file = *inner;
        CMemoryStream plain;
        CWriteBehindStream stream(std::move(inner), 300);
        const auto below = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
        for (int step = 0; step < 400; ++step) {
            const std::string what = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            const int size = static_cast<int>(plain.Size());
            switch (below(10)) {
            case 0:
                if (stream.IsHeld())
                    ASSERT_TRUE(stream.ReleaseWrites()) << what;
                else
                    stream.HoldWrites();
                break;
            case 1: {
                // Lengths up to 19 past the end make truncation grow the stream as well.
                const int length = below(size + 20);
                ASSERT_TRUE(stream.Truncate(length)) << what;
                plain.Truncate(length);
                break;
            }
            case 2: {
                const int offset = below(size + 30), count = 1 + below(40);
                std::string got(static_cast<size_t>(count), '?'), want(static_cast<size_t>(count), '?');
                got.resize(stream.ReadAt(got.data(), got.size(), offset));
                want.resize(plain.ReadAt(want.data(), want.size(), offset));
                ASSERT_EQ(got, want) << what;
                break;
            }
            default: {
                // Mostly at or near the end, sometimes anywhere, sometimes past it.
                const int pick = below(4);
                // pick 0 writes anywhere up to the end, pick 3 up to 19 bytes past it leaving a
                // gap, and picks 1 and 2 within 7 bytes before the end.
                const int offset = pick == 0 ? below(size + 1) : pick == 3 ? size + below(20) : std::max(0, size - below(8));
                std::string bytes(static_cast<size_t>(1 + below(30)), '\0');
                for (char& c : bytes)
                    c = static_cast<char>('a' + below(26));
                ASSERT_TRUE(WriteAt(stream, offset, bytes)) << what;
                ASSERT_TRUE(WriteAt(plain, offset, bytes));
                break;
            }
            }
            ASSERT_EQ(stream.Size(), plain.Size()) << what;
            // A single write is at most 30 bytes, so the waiting count may pass the bound of 300
            // by up to that much.
            ASSERT_LE(stream.WritesWaiting(), 300u + 30u) << what;
        }
        // At the end the whole content, and after Flush the file itself, must match the plain
        // stream.
        ASSERT_EQ(ReadAll(stream), Bytes(plain)) << seed;
        ASSERT_TRUE(stream.Flush()) << seed;
        ASSERT_EQ(Bytes(file), Bytes(plain)) << seed;
    }
}

TEST(WriteBehindStream, AFailedWriteDropsWhatFollowsItAndSaysSo)
{
    auto inner = std::make_unique<CNotingStream>();
    CNotingStream& file = *inner;
    CWriteBehindStream stream(std::move(inner));
    AppendRecords(stream, 0, 2);
    const std::string before = Bytes(file);
    // The file takes no more records: their header must not reach it either.
    file.failFrom = file.Size();
    stream.HoldWrites();
    AppendRecords(stream, 2, 5);
    // Release fails, and the header written after the records is dropped with them. Nothing waits
    // afterwards, and the stream reads back the file's old bytes.
    EXPECT_FALSE(stream.ReleaseWrites());
    EXPECT_EQ(Bytes(file), before);
    EXPECT_EQ(stream.WritesWaiting(), 0u);
    EXPECT_EQ(ReadAll(stream), before);

    // A lock released sends what waits first, and says when it could not.
    stream.HoldWrites();
    ASSERT_TRUE(WriteAt(stream, 0, "Hxxxxxx"));
    // Unlocking first sends the waiting header, so the file has it.
    EXPECT_TRUE(stream.UnlockRegion(0, 1));
    EXPECT_EQ(Bytes(file).substr(0, 7), "Hxxxxxx");
    AppendRecords(stream, 2, 1);
    // The record written next cannot reach the file, and the unlock reports that with false.
    EXPECT_FALSE(stream.UnlockRegion(0, 1));
}

// The file starts at 16 bytes, and the header always goes last. A lone stretch, or a record with
// the header, needs no size, but a rewrite at 4 with an append at 20 needs it to tell the append,
// which goes first.
TEST(WriteBehindStream, TheFileIsAskedItsSizeOnlyWhereTheOrderOfStretchesDependsOnIt)
{
    struct CCase {
        const char* what;
        std::vector<std::pair<int64_t, std::string>> writes; // held, in this order
        bool sizeAsked;
        std::vector<int64_t> sentOffsets;
    };
    // The file holds 16 bytes before each case.
    const std::vector<CCase> cases = {
        {"nothing waits", {}, false, {}},
        {"one record rewritten", {{8, "R"}}, false, {8}},
        {"the header alone", {{0, "H"}}, false, {0}},
        {"a record, then the header", {{16, "rec"}, {0, "H"}}, false, {16, 0}},
        {"the header, then a record", {{0, "H"}, {16, "rec"}}, false, {16, 0}},
        {"a rewrite and an append: the append first", {{4, "w"}, {20, "rec"}, {0, "H"}}, true, {20, 4, 0}},
    };
    for (const CCase& c : cases) {
        auto inner = std::make_unique<CNotingStream>();
        CNotingStream& file = *inner;
        ASSERT_TRUE(WriteAt(file, 0, std::string(16, '.')));
        file.writes.clear();
        CWriteBehindStream stream(std::move(inner));
        stream.HoldWrites();
        for (const auto& [offset, bytes] : c.writes)
            ASSERT_TRUE(WriteAt(stream, offset, bytes)) << c.what;
        // Counters reset after the held writes, so only the size queries made by Flush count.
        file.sizesAsked = 0;
        ASSERT_TRUE(stream.Flush()) << c.what;
        EXPECT_EQ(file.sizesAsked > 0, c.sizeAsked) << c.what;
        std::vector<int64_t> sent;
        for (const CNotingStream::CNoted& w : file.writes)
            sent.push_back(w.offset);
        EXPECT_EQ(sent, c.sentOffsets) << c.what;
    }
}

TEST(WriteBehindStream, ReadsInsideAWaitingStretchAreAnsweredFromMemory)
{
    auto inner = std::make_unique<CNotingStream>();
    CNotingStream& file = *inner;
    ASSERT_TRUE(WriteAt(file, 0, "H......."));
    CWriteBehindStream stream(std::move(inner));
    stream.HoldWrites();
    AppendRecords(stream, 0, 3);
    file.readsAt = 0;
    file.sizesAsked = 0;
    // A record appended and waiting, and the header rewritten.
    std::string record(8, '?');
    // Offset 16 holds record 1, rec1001|, and the first 3 bytes of the last header, H0000002, are
    // H00; both come from memory.
    ASSERT_EQ(stream.ReadAt(record.data(), record.size(), 16), record.size());
    EXPECT_EQ(record, "rec1001|");
    std::string header(3, '?');
    ASSERT_EQ(stream.ReadAt(header.data(), header.size(), 0), header.size());
    EXPECT_EQ(header, "H00");
    EXPECT_EQ(file.readsAt, 0);
    EXPECT_EQ(file.sizesAsked, 0);
    // Across a stretch's edge the file is read, and past its end sized, as before.
    std::string across(12, '?');
    // Twelve bytes asked at 27 give only 6, 1002| and the end mark at 32, because three records
    // end the stream at 33.
    ASSERT_EQ(stream.ReadAt(across.data(), across.size(), 27), 6u);
    EXPECT_EQ(across.substr(0, 6), "1002|\x1A");
    EXPECT_GT(file.readsAt, 0);
}
