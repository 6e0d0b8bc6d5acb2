#include "platform/WrittenDigest.h"
#include "tests/support/TestSupport.h"

#include "platform/FileReplacement.h"
#include "platform/Path.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

// The identity of the file as one who reads it whole finds it.
std::string ReadIdentity(const std::string& path)
{
    const int fd = ::open(ResolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    std::string identity;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !ReadContentIdentity(fd, st.st_size, identity))
        identity = "unreadable";
    if (fd >= 0)
        ::close(fd);
    return identity;
}

// The identity its writer's digest gives, or "none".
std::string WrittenIdentity(const std::string& path)
{
    const int fd = ::open(ResolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    std::string identity = "none";
    if (fd < 0 || ::fstat(fd, &st) != 0 || !TakeWrittenIdentity(fd, st, identity))
        identity = "none";
    if (fd >= 0)
        ::close(fd);
    return identity;
}


} // namespace

// Whatever order the bytes come in (appends, a header written again last,
// gaps, cuts, blocks written again across their edges), the digest taken
// as they were written is the one a reader of the whole file finds.
TEST(WrittenDigest, TheIdentityTakenAsTheBytesAreWrittenIsTheOneReadingFinds)
{
    CTempDir dir;
    constexpr int64_t kBlock = CWrittenDigest::kBlock;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const auto below = [&](int64_t n) { return static_cast<int64_t>(random() % static_cast<uint32_t>(n)); };
        const std::string path = dir.File("w" + std::to_string(seed) + ".dat");
        {
            auto file = CFileStream::Open(path, FileMode::CreateAlways);
            ASSERT_TRUE(file);
            for (int step = 0; step < 60; ++step) {
                const int64_t size = file->Size();
                const int64_t pick = below(10);
                int64_t offset = pick < 6 ? size : pick < 8 ? below(size + 1) : size + below(2 * kBlock);
                if (pick == 9 && size > 0) {
                    ASSERT_TRUE(file->Truncate(below(size + kBlock)));
                    continue;
                }
                std::string bytes(static_cast<size_t>(1 + below(seed % 3 == 0 ? 3 * kBlock : 5000)), '\0');
                for (char& c : bytes)
                    c = static_cast<char>(random());
                ASSERT_TRUE(file->Seek(offset) && file->WriteExact(bytes.data(), bytes.size()));
            }
            // The start last, as held writes send it.
            ASSERT_TRUE(file->Seek(0) && file->WriteExact("HEAD", 4));
        }
        const std::string read = ReadIdentity(path);
        EXPECT_EQ(WrittenIdentity(path), read);
        // Taken once: a second ask finds nothing kept.
        EXPECT_EQ(WrittenIdentity(path), "none");
    }
    // Files of the same bytes are the same; one byte apart, not.
    WriteWholeFile(dir.File("a"), std::string(3 * kBlock + 5, 'x'));
    WriteWholeFile(dir.File("b"), std::string(3 * kBlock + 5, 'x'));
    std::string other(3 * kBlock + 5, 'x');
    other[kBlock + 7] = 'y';
    WriteWholeFile(dir.File("c"), other);
    EXPECT_EQ(ReadIdentity(dir.File("a")), ReadIdentity(dir.File("b")));
    EXPECT_NE(ReadIdentity(dir.File("a")), ReadIdentity(dir.File("c")));
}

// A file written on by another stream, or changed past the streams, is
// not taken for what its first writer wrote.
TEST(WrittenDigest, AFileChangedPastItsWriterIsNotKnownByItsWritersDigest)
{
    CTempDir dir;
    const std::string path = dir.File("t.dbf");
    // Another stream writes while the first is open, and after it closed.
    for (bool whileOpen : {true, false}) {
        SCOPED_TRACE(whileOpen);
        {
            auto first = CFileStream::Open(path, FileMode::CreateAlways);
            ASSERT_TRUE(first && first->WriteExact("first writer", 12));
            if (whileOpen) {
                auto second = CFileStream::Open(path, FileMode::ReadWrite);
                ASSERT_TRUE(second && second->WriteExact("SECOND", 6));
            }
        }
        if (!whileOpen) {
            auto second = CFileStream::Open(path, FileMode::ReadWrite);
            ASSERT_TRUE(second && second->WriteExact("SECOND", 6));
        }
        EXPECT_EQ(WrittenIdentity(path), "none");
    }
    // Written past the streams, its stat no longer is the one kept.
    WriteWholeFile(path, "first writer");
    {
        std::ofstream out(ResolvePath(path), std::ios::binary | std::ios::app);
        out << "!";
    }
    EXPECT_EQ(WrittenIdentity(path), "none");
}

// A commit knows the written files by the digests their writers took and
// the old ones by what their step aside keeps: it reads neither again.
TEST(WrittenDigest, ACommitReadsNoFileWhole)
{
    CTempDir dir;
    const std::string big(4 << 20, 'n');
    {
        // The old file by another program's hand: its bytes are not known here.
        std::ofstream out(ResolvePath(dir.File("t.dat")), std::ios::binary);
        out << std::string(4 << 20, 'o');
    }
    {
        auto written = CFileStream::Open(dir.File("~t.dat"), FileMode::CreateAlways);
        ASSERT_TRUE(written && written->WriteExact(big.data(), big.size()));
        ASSERT_TRUE(written->Seek(0) && written->WriteExact("HDR", 3));
    }
    CFileReplacement r;
    r.Replace(dir.File("~t.dat"), dir.File("t.dat"));
    const long before = ProcessIoCount("rchar:");
    ASSERT_GE(before, 0);
    ASSERT_TRUE(r.Commit());
    // The block written again, a little besides.
    EXPECT_LT(ProcessIoCount("rchar:") - before, 4 * CWrittenDigest::kBlock);
    EXPECT_EQ(ReadWholeFile(dir.File("t.dat")).substr(0, 5), "HDRnn");
}
