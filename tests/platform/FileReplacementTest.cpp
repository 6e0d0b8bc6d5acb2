#include "platform/FileReplacement.h"
#include "tests/support/TestSupport.h"

#include "platform/Path.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Three old files aside, three written ones in place (one where no file was).
constexpr int kRenames = 6;

// Every file of the folder by its name on disk, read past the program's
// own streams, which would put a half-done replacement right.
std::map<std::string, std::string> Folder(const CTempDir& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(ResolvePath(dir.Path()))) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

const std::map<std::string, std::string> kBefore = {
    {"a.dat", "old data"}, {"A.IDX", "old index"}, {"a.old", "stale"},
    {"w.dat", "new data"}, {"w.idx", "new index"}, {"w.new", "new file"}};
// The old index's name keeps its letter case.
const std::map<std::string, std::string> kAfter = {
    {"a.dat", "new data"}, {"A.IDX", "new index"}, {"a.new", "new file"}};
// The old files as they were; written files not put in place are left at
// their names, as by a program that ends before its commit.
std::map<std::string, std::string> Undone(int renames)
{
    std::map<std::string, std::string> files = {{"a.dat", "old data"}, {"A.IDX", "old index"}, {"a.old", "stale"}};
    const char* written[] = {"w.idx", "w.dat", "w.new"}; // in the order they go in, after three aside
    for (int n = std::max(0, renames - 3); n < 3; ++n)
        files[written[n]] = kBefore.at(written[n]);
    return files;
}

void Prepare(const CTempDir& dir)
{
    for (const auto& entry : std::filesystem::directory_iterator(ResolvePath(dir.Path())))
        std::filesystem::remove(entry.path());
    for (const auto& [name, bytes] : kBefore)
        WriteWholeFile(dir.File(name), bytes);
}

CFileReplacement Replacement(const CTempDir& dir)
{
    CFileReplacement r;
    r.Replace(dir.File("w.idx"), dir.File("a.idx"));
    r.Replace(dir.File("w.memo"), dir.File("a.memo")); // not written: passed over
    r.Replace(dir.File("w.dat"), dir.File("a.dat"));
    r.Replace(dir.File("w.new"), dir.File("a.new"));
    r.Remove(dir.File("a.old"));
    return r;
}

} // namespace

TEST(FileReplacement, AProgramKilledAmongTheRenamesLeavesNoMixOnceTheFilesAreOpened)
{
    CTempDir dir;
    for (int renames = 0; renames <= kRenames; ++renames) {
        SCOPED_TRACE(renames);
        Prepare(dir);
        ASSERT_TRUE(KilledInCommitAfter(renames, [&dir] { Replacement(dir).Commit(); }));
        const auto left = Folder(dir);
        EXPECT_TRUE(left.count("a.~replace"));
        if (renames > 0 && renames < kRenames) {
            EXPECT_TRUE(left != kBefore && left != kAfter);
        }
        // Opening any of the files, by any letter case, puts them right.
        auto stream = CFileStream::Open(dir.File(renames % 2 ? "A.DAT" : "a.idx"), FileMode::Read);
        EXPECT_TRUE(stream);
        EXPECT_EQ(Folder(dir), renames == kRenames ? kAfter : Undone(renames));
    }
}

TEST(FileReplacement, ACommitStillRunningInAnotherProgramIsLeftAlone)
{
    CTempDir dir;
    for (int renames : {0, 2, 4, kRenames}) {
        SCOPED_TRACE(renames);
        Prepare(dir);
        int stopped[2], go[2];
        ASSERT_EQ(::pipe(stopped), 0);
        ASSERT_EQ(::pipe(go), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SetCommitHookForTesting([&](int done) {
                char c = 0;
                if (done == renames && (::write(stopped[1], "s", 1) != 1 || ::read(go[0], &c, 1) != 1))
                    ::_exit(2);
            });
            CFileReplacement r = Replacement(dir);
            ::_exit(r.Commit() ? 0 : 1);
        }
        char c = 0;
        ASSERT_EQ(::read(stopped[0], &c, 1), 1);
        const auto during = Folder(dir);
        EXPECT_FALSE(RecoverInterruptedReplacement(dir.File("a.dat")));
        CFileStream::Open(dir.File("a.dat"), FileMode::Read);
        EXPECT_EQ(Folder(dir), during);
        ASSERT_EQ(::write(go[1], "g", 1), 1);
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        for (int fd : {stopped[0], stopped[1], go[0], go[1]})
            ::close(fd);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(Folder(dir), kAfter);
    }
}

TEST(FileReplacement, ACommitFinishesWhatAKilledOneLeftFirst)
{
    CTempDir dir;
    Prepare(dir);
    ASSERT_TRUE(KilledInCommitAfter(4, [&dir] { Replacement(dir).Commit(); }));
    // The written files again, as the next try writes them.
    for (const char* name : {"w.dat", "w.idx", "w.new"})
        WriteWholeFile(dir.File(name), kBefore.at(name));
    CFileReplacement r = Replacement(dir);
    EXPECT_TRUE(r.Commit());
    EXPECT_EQ(Folder(dir), kAfter);
}

TEST(FileReplacement, AJournalThatIsNotWholeOrNotOfThisFolderChangesNothing)
{
    CTempDir dir;
    const std::string elsewhere = std::string("drel-replace 1") + '\0' + "J" + '\0' + "/elsewhere/a.~replace" +
                                  '\0' + "S" + '\0' + '\0' + ResolvePath(dir.File("a.dat")) + '\0' + "/x" + '\0' +
                                  "E" + '\0';
    // Of this folder, but naming files of another: a target that had no
    // old file would be removed, a backup put over another file.
    CTempDir other;
    WriteWholeFile(other.File("keep.txt"), "kept");
    WriteWholeFile(other.File("keep.txt.~1_old0"), "not this");
    const std::string here = ResolvePath(dir.File("a.~replace"));
    const auto journalOf = [&here](const std::string& from, const std::string& to, const std::string& backup) {
        return std::string("drel-replace 1") + '\0' + "J" + '\0' + here + '\0' + "S" + '\0' + from + '\0' + to +
               '\0' + backup + '\0' + "E" + '\0';
    };
    const std::string outside = ResolvePath(other.File("keep.txt"));
    const std::string cases[] = {"",
                                 "not a journal",
                                 std::string("drel-replace 1") + '\0' + "S" + '\0',
                                 elsewhere,
                                 journalOf(here, outside, ""),
                                 journalOf(here, outside, outside + ".~1_old0"),
                                 journalOf(here, ResolvePath(dir.File("a.dat")), outside + ".~1_old0")};
    for (const std::string& journal : cases) {
        SCOPED_TRACE(journal);
        Prepare(dir);
        WriteWholeFile(dir.File("a.~replace"), journal);
        const auto before = Folder(dir);
        EXPECT_FALSE(RecoverInterruptedReplacement(dir.File("a.dat")));
        EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), "old data");
        EXPECT_EQ(ReadWholeFile(other.File("keep.txt")), "kept");
        EXPECT_TRUE(CFileStream::Open(dir.File("a.dat"), FileMode::Read));
        EXPECT_EQ(Folder(dir), before);
        // Nor is such a journal taken for one of a commit running.
        CFileReplacement r = Replacement(dir);
        EXPECT_FALSE(r.Commit());
        EXPECT_EQ(Folder(dir), before);
    }
}

TEST(FileReplacement, AReplacementOfFilesOfTwoNamesIsPutRightFromEitherOfThem)
{
    CTempDir dir;
    for (const char* opened : {"a.txt", "B.TXT"}) {
        for (int renames = 0; renames <= 4; ++renames) {
            SCOPED_TRACE(std::string(opened) + " " + std::to_string(renames));
            for (const auto& entry : std::filesystem::directory_iterator(ResolvePath(dir.Path())))
                std::filesystem::remove(entry.path());
            for (const char* name : {"a.txt", "b.txt"})
                WriteWholeFile(dir.File(name), std::string("old ") + name);
            for (const char* name : {"w1", "w2"})
                WriteWholeFile(dir.File(name), std::string("new ") + name);
            ASSERT_TRUE(KilledInCommitAfter(renames, [&dir] {
                CFileReplacement r;
                r.Replace(dir.File("w1"), dir.File("a.txt"));
                r.Replace(dir.File("w2"), dir.File("b.txt"));
                r.Commit();
            }));
            EXPECT_TRUE(Folder(dir).count("a.~replace") && Folder(dir).count("b.~replace"));
            EXPECT_TRUE(RecoverInterruptedReplacement(dir.File(opened)));
            const auto files = Folder(dir);
            if (renames == 4) {
                EXPECT_EQ(files, (std::map<std::string, std::string>{{"a.txt", "new w1"}, {"b.txt", "new w2"}}));
            } else {
                EXPECT_EQ(files.at("a.txt"), "old a.txt");
                EXPECT_EQ(files.at("b.txt"), "old b.txt");
                // The written files not put in place stay at their names.
                EXPECT_EQ(files.size(), static_cast<size_t>(4 - std::max(0, renames - 2)));
            }
        }
    }
}
