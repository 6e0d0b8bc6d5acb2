#include "platform/FileReplacement.h"
#include "tests/support/TestSupport.h"

#include "platform/AppFolders.h"
#include "platform/Codepage.h"
#include "platform/Path.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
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
// The old files as they were; the written files not put in place go with
// the journal that named them, their writer gone.
std::map<std::string, std::string> Undone(int /*renames*/)
{
    return {{"a.dat", "old data"}, {"A.IDX", "old index"}, {"a.old", "stale"}};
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
    // Past the last rename once more: the commit point recorded.
    for (int renames = 0; renames <= kRenames + 1; ++renames) {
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
        EXPECT_EQ(Folder(dir), renames >= kRenames ? kAfter : Undone(renames));
    }
}

namespace {

// The commit of Replacement(dir) in another program, which stops before
// its rename after the given number and goes on at Go.
class CStoppedCommit {
public:
    ~CStoppedCommit()
    {
        Go();
        Ended();
    }
    // False when no program stopped so.
    bool Start(const CTempDir& dir, int renames)
    {
        if (::pipe(m_stopped) != 0 || ::pipe(m_go) != 0)
            return false;
        m_child = ::fork();
        if (m_child == 0) {
            SetCommitHookForTesting([this, renames](int done) {
                char c = 0;
                if (done == renames && (::write(m_stopped[1], "s", 1) != 1 || ::read(m_go[0], &c, 1) != 1))
                    ::_exit(2);
            });
            CFileReplacement r = Replacement(dir);
            ::_exit(r.Commit() ? 0 : 1);
        }
        char c = 0;
        return m_child > 0 && ::read(m_stopped[0], &c, 1) == 1;
    }
    void Go()
    {
        if (m_go[1] >= 0 && ::write(m_go[1], "g", 1) == 1) {
            ::close(m_go[1]);
            m_go[1] = -1;
        }
    }
    // Waits for the program; true when its commit was made.
    bool Ended()
    {
        int status = -1;
        const bool ended = m_child > 0 && ::waitpid(m_child, &status, 0) == m_child && WIFEXITED(status) &&
                           WEXITSTATUS(status) == 0;
        m_child = -1;
        for (int* fd : {&m_stopped[0], &m_stopped[1], &m_go[0], &m_go[1]})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        return ended;
    }

private:
    pid_t m_child = -1;
    int m_stopped[2] = {-1, -1};
    int m_go[2] = {-1, -1};
};

} // namespace

// Old files another program wrote, whose bytes this one does not know, are
// known again by what their step aside keeps (device, inode, size and
// modification time): put right after a kill at every step; a file of the
// same bytes put in a backup's place since is not taken for the old file.
TEST(FileReplacement, OldFilesOfAnotherProgramAreKnownByWhatTheirStepAsideKeeps)
{
    CTempDir dir;
    const auto prepareByHand = [&dir] {
        Prepare(dir);
        for (const char* name : {"a.dat", "A.IDX", "a.old"}) {
            const std::string native = ResolvePath(dir.File(name));
            std::filesystem::remove(native);
            std::ofstream(native, std::ios::binary) << kBefore.at(name);
        }
    };
    for (int renames = 0; renames <= kRenames; ++renames) {
        SCOPED_TRACE(renames);
        prepareByHand();
        ASSERT_TRUE(KilledInCommitAfter(renames, [&dir] { Replacement(dir).Commit(); }));
        CScriptedUserServices ui;
        EXPECT_TRUE(CFileStream::Open(dir.File("a.dat"), FileMode::Read));
        EXPECT_EQ(Folder(dir), renames == kRenames ? kAfter : Undone(renames));
        EXPECT_TRUE(ui.messages.empty());
    }
    prepareByHand();
    ASSERT_TRUE(KilledInCommitAfter(3, [&dir] { Replacement(dir).Commit(); }));
    for (const auto& [name, bytes] : Folder(dir)) {
        if (!name.starts_with("a.dat.~"))
            continue;
        const std::string backup = ResolvePath(dir.File(name));
        std::filesystem::copy_file(backup, backup + "copy");
        std::filesystem::rename(backup + "copy", backup);
    }
    const auto copied = Folder(dir);
    CScriptedUserServices ui;
    EXPECT_FALSE(RecoverInterruptedReplacement(dir.File("a.dat")));
    EXPECT_EQ(Folder(dir), copied);
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST(FileReplacement, ACommitStillRunningInAnotherProgramIsLeftAlone)
{
    CTempDir dir;
    for (int renames : {0, 2, 4, kRenames}) {
        SCOPED_TRACE(renames);
        Prepare(dir);
        CStoppedCommit other;
        ASSERT_TRUE(other.Start(dir, renames));
        const auto during = Folder(dir);
        EXPECT_EQ(RecoverInterruptedReplacementNative(ResolvePath(dir.File("a.dat"))), ERecovery::kBusy);
        {
            // An open that will not wait long enough leaves it alone too.
            const CLockRetries impatient(2);
            CScriptedUserServices ui;
            EXPECT_FALSE(RecoverInterruptedReplacement(dir.File("a.dat")));
            int error = 0;
            EXPECT_FALSE(CFileStream::Open(dir.File("a.idx"), FileMode::Read, &error));
            EXPECT_EQ(error, ETIMEDOUT);
            ASSERT_FALSE(ui.messages.empty());
            const std::string& said = ui.messages.back().text;
            EXPECT_TRUE(said.find("a.idx") != std::string::npos || said.find("A.IDX") != std::string::npos) << said;
        }
        EXPECT_EQ(Folder(dir), during);
        other.Go();
        EXPECT_TRUE(other.Ended());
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
                // The written files not put in place go with the journal that named them.
                EXPECT_EQ(files.size(), 2u);
            }
        }
    }
}

namespace {

// The journal's fields, as the test tampers with them; read past the
// program's streams, which would put the replacement right.
std::vector<std::string> JournalFields(const std::string& path)
{
    std::vector<std::string> fields;
    std::ifstream in(ResolvePath(path), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    size_t start = 0;
    for (size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        fields.push_back(text.substr(start, end - start));
    return fields;
}

void WriteJournal(const std::string& path, const std::vector<std::string>& fields)
{
    std::string text;
    for (const std::string& field : fields)
        text += field + '\0';
    WriteWholeFile(path, text);
    ::chmod(ResolvePath(path).c_str(), 0600);
}

std::map<std::string, std::string> Without(std::map<std::string, std::string> files,
                                           std::initializer_list<const char*> names)
{
    for (const char* name : names)
        files.erase(name);
    return files;
}

} // namespace

TEST(FileReplacement, ACommitWhoseUndoFailsKeepsItsJournalAndTheOldFilesComeBack)
{
    CTempDir dir;
    // The written files kept for the journal, or removed by hand as litter.
    for (const bool removedByHand : {false, true}) {
        SCOPED_TRACE(removedByHand);
        Prepare(dir);
        // a.dat takes no file: neither the written one nor, putting it
        // back, the old one; nor does the removed a.old come back.
        SetRenameCheckForTesting([](std::string_view, std::string_view to) {
            return !to.ends_with("/a.dat") && !to.ends_with("/a.old");
        });
        CFileReplacement r = Replacement(dir);
        EXPECT_FALSE(r.Commit());
        SetRenameCheckForTesting(nullptr);
        EXPECT_TRUE(r.WrittenFilesNamed());
        r.Discard();
        const auto left = Folder(dir);
        ASSERT_TRUE(left.count("a.~replace"));
        EXPECT_FALSE(left.count("a.dat") || left.count("a.old"));
        for (const char* name : {"w.dat", "w.idx", "w.new"}) {
            EXPECT_EQ(left.at(name), kBefore.at(name)) << name;
            if (removedByHand)
                RemoveFile(dir.File(name));
        }
        CScriptedUserServices ui;
        EXPECT_TRUE(CFileStream::Open(dir.File("a.idx"), FileMode::Read));
        EXPECT_TRUE(ui.messages.empty());
        // The written files, kept while the journal named them, go with it.
        EXPECT_EQ(Folder(dir), Without(kBefore, {"w.dat", "w.idx", "w.new"}));
    }
}

TEST(FileReplacement, OldFilesAsideComeBackWhenTheWrittenOnesAreGone)
{
    CTempDir dir;
    // Killed before, among or after the old files step aside, and after
    // the first written file is in: the rest, litter to the eye, removed.
    for (int renames = 0; renames <= 4; ++renames) {
        SCOPED_TRACE(renames);
        Prepare(dir);
        ASSERT_TRUE(KilledInCommitAfter(renames, [&dir] { Replacement(dir).Commit(); }));
        for (const char* name : {"w.dat", "w.idx", "w.new"})
            RemoveFile(dir.File(name));
        CScriptedUserServices ui;
        EXPECT_TRUE(RecoverInterruptedReplacement(dir.File("a.dat")));
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(Folder(dir), Without(kBefore, {"w.dat", "w.idx", "w.new"}));
    }
}

TEST(FileReplacement, AFilePutInPlaceSinceAKillStaysAndTheUserIsToldOnce)
{
    CTempDir dir;
    // Killed with the old data file in place, aside, replaced, and after
    // the last rename; then the user copies a newer data file in.
    for (int renames : {0, 2, 5, kRenames}) {
        SCOPED_TRACE(renames);
        Prepare(dir);
        ASSERT_TRUE(KilledInCommitAfter(renames, [&dir] { Replacement(dir).Commit(); }));
        WriteWholeFile(dir.File("a.dat"), "newer data, 25 objects");
        const auto copied = Folder(dir);
        CScriptedUserServices ui;
        EXPECT_FALSE(RecoverInterruptedReplacement(dir.File("a.dat")));
        EXPECT_TRUE(CFileStream::Open(dir.File("a.dat"), FileMode::Read));
        EXPECT_EQ(Folder(dir), copied);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].text.find("a.dat"), std::string::npos);
        EXPECT_NE(ui.messages[0].text.find("a.~replace"), std::string::npos);
        // Nor does a commit of the files go past it: it says why, every time.
        for (int again = 0; again < 2; ++again) {
            CFileReplacement r = Replacement(dir);
            EXPECT_FALSE(r.Commit());
            EXPECT_TRUE(r.FailureTold());
            EXPECT_EQ(ui.messages.size(), 2u + again);
        }
        EXPECT_EQ(Folder(dir), copied);
        // Once the user has looked and removed the journal, the files are the user's.
        RemoveFile(dir.File("a.~replace"));
        EXPECT_TRUE(RecoverInterruptedReplacement(dir.File("a.dat")));
        EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), "newer data, 25 objects");
    }
}

TEST(FileReplacement, AJournalLeftAloneIsLetGoWhileTheUserReadsWhy)
{
    CTempDir dir;
    Prepare(dir);
    ASSERT_TRUE(KilledInCommitAfter(2, [&dir] { Replacement(dir).Commit(); }));
    WriteWholeFile(dir.File("a.dat"), "newer data");
    // What another program meeting the journal finds while the message is up.
    class CLookWhileTelling : public CServicesOverlay {
    public:
        explicit CLookWhileTelling(std::string path) : m_path(std::move(path)) {}
        int MessageBox(const std::string& text, unsigned type, unsigned helpId) override
        {
            found.push_back(RecoverInterruptedReplacementNative(m_path));
            return CServicesOverlay::MessageBox(text, type, helpId);
        }
        std::vector<ERecovery> found;

    private:
        std::string m_path;
    };
    CScriptedUserServices ui;
    CLookWhileTelling other(ResolvePath(dir.File("a.idx")));
    EXPECT_TRUE(CFileStream::Open(dir.File("a.dat"), FileMode::Read));
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(other.found, std::vector<ERecovery>{ERecovery::kLeft});
}

namespace {

constexpr uid_t kOtherUser = 65534; // nobody

// Work run in a child as another user, with settings of its own; false
// when it could not run so (only the superuser may) or work said false.
bool AsOtherUser(const CTempDir& dir, const CTempDir& settings, const std::function<bool()>& work)
{
    if (::geteuid() != 0)
        return false;
    for (const CTempDir* folder : {&dir, &settings}) {
        struct stat st;
        const std::string native = ResolvePath(folder->Path());
        if (::stat(native.c_str(), &st) != 0 || ::chmod(native.c_str(), (st.st_mode & 07777) | 0777) != 0)
            return false;
    }
    CChildProcesses child;
    return child.Start([&] {
        SetUserConfigFolderForTesting(settings.Path());
        return ::setgid(kOtherUser) == 0 && ::setuid(kOtherUser) == 0 && work();
    }) && child.WaitAll();
}

// A commit killed with two old files aside and one written file in place.
bool KilledInCommit(const CTempDir& dir)
{
    SetCommitHookForTesting([](int done) {
        if (done == 4)
            ::_exit(0);
    });
    Replacement(dir).Commit();
    return false;
}

std::vector<std::string> BackupsIn(const std::map<std::string, std::string>& files)
{
    std::vector<std::string> backups;
    for (const auto& [name, bytes] : files)
        if (name.find("_old") != std::string::npos)
            backups.push_back(name);
    return backups;
}

} // namespace

TEST(FileReplacement, AJournalNotProvenThisUsersOwnMovesNothing)
{
    CTempDir dir;
    CTempDir otherSettings;
    const std::string journal = ResolvePath(dir.File("a.~replace"));
    const struct {
        const char* what;
        std::function<bool()> plant; // false: not possible for this user
    } cases[] = {
        {"written by this user's program elsewhere (other settings)", [&] {
             CChildProcesses child;
             return child.Start([&] {
                 SetUserConfigFolderForTesting(otherSettings.Path());
                 return KilledInCommit(dir);
             }) && child.WaitAll();
         }},
        {"a link", [&] {
             return KilledInCommitAfter(4, [&dir] { Replacement(dir).Commit(); }) &&
                    std::rename(journal.c_str(), (journal + "2").c_str()) == 0 &&
                    ::symlink((journal + "2").c_str(), journal.c_str()) == 0;
         }},
        {"its seal broken", [&] {
             if (!KilledInCommitAfter(4, [&dir] { Replacement(dir).Commit(); }))
                 return false;
             std::vector<std::string> fields = JournalFields(dir.File("a.~replace"));
             fields.back()[0] = fields.back()[0] == '0' ? '1' : '0';
             WriteJournal(dir.File("a.~replace"), fields);
             return true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(dir);
        if (!c.plant())
            continue;
        const auto planted = Folder(dir);
        CScriptedUserServices ui;
        // A read, as drel-render makes, and the check before a new layer.
        EXPECT_FALSE(CFileStream::Open(dir.File("a.dat"), FileMode::Read));
        EXPECT_FALSE(RecoverInterruptedReplacement(dir.File("A.IDX")));
        EXPECT_EQ(Folder(dir), planted);
        ASSERT_EQ(ui.messages.size(), 1u);
        const std::string& said = ui.messages[0].text;
        EXPECT_NE(said.find("a.~replace"), std::string::npos);
        // The old files are named, and the journal that tells where they are is kept.
        for (const std::string& backup : BackupsIn(planted))
            EXPECT_NE(said.find("\"" + backup + "\""), std::string::npos) << said;
        EXPECT_EQ(said.find(Utf8ToCp1257("ištrin")), std::string::npos) << said;
    }
}

TEST(FileReplacement, AJournalOfThisUsersProgramIsFinishedWhateverTheFileSystemShowsOfIt)
{
    CTempDir dir;
    const std::string folder = ResolvePath(dir.Path());
    const std::string journal = ResolvePath(dir.File("a.~replace"));
    const struct {
        const char* what;
        std::function<bool()> show;
    } cases[] = {
        // As ntfs-3g, a FAT disk mounted by the desktop, or an SMB share show every file.
        {"every file writable by all", [&] {
             bool shown = ::chmod(folder.c_str(), 0777) == 0;
             for (const auto& entry : std::filesystem::directory_iterator(folder))
                 shown = ::chmod(entry.path().c_str(), 0777) == 0 && shown;
             return shown;
         }},
        // A group folder with umask 002.
        {"group writable", [&] { return ::chmod(journal.c_str(), 0664) == 0; }},
        // A kill between the link and the unlink of a rename that cannot refuse to replace.
        {"a second name left by a killed writer", [&] {
             return ::link(journal.c_str(), (journal + "~999999999").c_str()) == 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(dir);
        ASSERT_TRUE(KilledInCommitAfter(4, [&dir] { Replacement(dir).Commit(); }));
        ASSERT_TRUE(c.show());
        CScriptedUserServices ui;
        EXPECT_TRUE(CFileStream::Open(dir.File("a.dat"), FileMode::Read));
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(Without(Folder(dir), {"a.~replace~999999999"}), Undone(4));
        // A commit after it finds nothing in its way, and takes the litter away.
        for (const char* written : {"w.dat", "w.idx", "w.new"})
            WriteWholeFile(dir.File(written), kBefore.at(written));
        CFileReplacement r = Replacement(dir);
        EXPECT_TRUE(r.Commit());
        EXPECT_EQ(Folder(dir), kAfter);
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST(FileReplacement, AnotherUsersJournalSaysWhoseItIsAndWhereTheOldFilesAre)
{
    CTempDir dir;
    CTempDir otherSettings;
    // Another user's program killed in its commit; then this user's open.
    if (::geteuid() != 0)
        GTEST_SKIP() << "no second user to run as";
    Prepare(dir);
    for (const auto& entry : std::filesystem::directory_iterator(ResolvePath(dir.Path())))
        ASSERT_EQ(::chown(entry.path().c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_TRUE(AsOtherUser(dir, otherSettings, [&dir] { return KilledInCommit(dir); }));
    const auto planted = Folder(dir);
    ASSERT_TRUE(planted.count("a.~replace"));
    {
        CScriptedUserServices ui;
        EXPECT_FALSE(CFileStream::Open(dir.File("a.dat"), FileMode::Read));
        EXPECT_EQ(Folder(dir), planted);
        ASSERT_EQ(ui.messages.size(), 1u);
        const std::string& said = ui.messages[0].text;
        EXPECT_NE(said.find("\"nobody\""), std::string::npos) << said;
        for (const std::string& backup : BackupsIn(planted))
            EXPECT_NE(said.find("\"" + backup + "\""), std::string::npos) << said;
        EXPECT_EQ(said.find(Utf8ToCp1257("ištrin")), std::string::npos) << said;
    }
    // That user's next open finishes it.
    EXPECT_TRUE(AsOtherUser(dir, otherSettings, [&dir] { return RecoverInterruptedReplacement(dir.File("a.dat")); }));
    EXPECT_EQ(Folder(dir), Undone(4));

    // This user's journal, which the other user may not even read, is
    // told of by its owner and by the backups beside it.
    Prepare(dir);
    ASSERT_TRUE(KilledInCommitAfter(4, [&dir] { Replacement(dir).Commit(); }));
    ASSERT_EQ(::chmod(ResolvePath(dir.File("a.~replace")).c_str(), 0600), 0);
    const auto mine = Folder(dir);
    CScriptedUserServices ui;
    EXPECT_TRUE(AsOtherUser(dir, otherSettings, [&dir, &ui, &mine] {
        if (RecoverInterruptedReplacement(dir.File("a.dat")) || ui.messages.size() != 1)
            return false;
        const std::string& said = ui.messages[0].text;
        for (const std::string& backup : BackupsIn(mine))
            if (said.find("\"" + backup + "\"") == std::string::npos)
                return false;
        return said.find("\"root\"") != std::string::npos && said.find(Utf8ToCp1257("ištrin")) == std::string::npos;
    }));
    EXPECT_EQ(Folder(dir), mine);
}

TEST(FileReplacement, AJournalFromElsewhereNamingAFileByItsBytesRemovesNothingOnARead)
{
    CTempDir dir;
    Prepare(dir);
    ASSERT_TRUE(KilledInCommitAfter(3, [&dir] { Replacement(dir).Commit(); }));
    // A folder unpacked from an archive: a journal beside the user's table
    // names it, with its exact size and digest, as new where nothing stood.
    WriteWholeFile(dir.File("gatves.dbf"), kBefore.at("w.new"));
    std::vector<std::string> fields = JournalFields(dir.File("a.~replace"));
    std::replace(fields.begin(), fields.end(), std::string("a.new"), std::string("gatves.dbf"));
    std::replace(fields.begin(), fields.end(), std::string("a.~replace"), std::string("gatves.~replace"));
    WriteJournal(dir.File("gatves.~replace"), fields);
    ASSERT_TRUE(RemoveFile(dir.File("a.~replace")));
    const auto unpacked = Folder(dir);
    CScriptedUserServices ui;
    // As drel-render reads the layer.
    CFileStream::Open(dir.File("gatves.dbf"), FileMode::Read);
    EXPECT_EQ(Folder(dir), unpacked);
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST(FileReplacement, ACraftedJournalMovesNoFileItDidNotStepAside)
{
    CTempDir dir;
    // A genuine journal of a commit killed with every old file aside,
    // changed to speak of other files of the folder.
    const struct {
        const char* what;
        std::function<void(std::vector<std::string>&)> craft;
    } cases[] = {
        // A target that had no file before, so its written file would go.
        {"a user's file as a new file's target", [](std::vector<std::string>& f) {
             std::replace(f.begin(), f.end(), std::string("a.new"), std::string("report.txt"));
         }},
        // A backup over a file, by a name the commit never gives a backup.
        {"a user's file as a backup", [](std::vector<std::string>& f) {
             for (std::string& field : f)
                 if (field.starts_with("a.dat.~"))
                     field = "notes.txt";
         }},
        {"a backup by its name, of another file's bytes", [&dir](std::vector<std::string>& f) {
             for (const std::string& field : f)
                 if (field.starts_with("a.dat.~"))
                     WriteWholeFile(dir.File(field), "the planter's text");
         }},
        {"a file of another folder", [](std::vector<std::string>& f) {
             std::replace(f.begin(), f.end(), std::string("a.new"), std::string("../report.txt"));
         }},
        {"the journal's own name elsewhere", [](std::vector<std::string>& f) {
             std::replace(f.begin(), f.end(), std::string("a.~replace"), std::string("b.~replace"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(dir);
        ASSERT_TRUE(KilledInCommitAfter(3, [&dir] { Replacement(dir).Commit(); }));
        WriteWholeFile(dir.File("report.txt"), "the user's report");
        WriteWholeFile(dir.File("notes.txt"), "notes");
        std::vector<std::string> fields = JournalFields(dir.File("a.~replace"));
        c.craft(fields);
        WriteJournal(dir.File("a.~replace"), fields);
        const auto crafted = Folder(dir);
        CScriptedUserServices ui;
        EXPECT_FALSE(RecoverInterruptedReplacement(dir.File("a.dat")));
        EXPECT_EQ(Folder(dir), crafted);
        EXPECT_EQ(ui.messages.size(), 1u);
    }
}

TEST(FileReplacement, AFolderRenamedOrCopiedAfterAKillIsPutRightWhereItIs)
{
    CTempDir dir;
    const std::string root = ResolvePath(dir.Path());
    for (int renames : {2, 4, kRenames}) {
        SCOPED_TRACE(renames);
        for (const auto& entry : std::filesystem::directory_iterator(root))
            std::filesystem::remove_all(entry.path());
        ASSERT_TRUE(MakeFolder(dir.File("maps")));
        const std::string maps = dir.File("maps/");
        for (const auto& [name, bytes] : kBefore)
            WriteWholeFile(maps + name, bytes);
        ASSERT_TRUE(KilledInCommitAfter(renames, [&maps] {
            CFileReplacement r;
            r.Replace(maps + "w.idx", maps + "a.idx");
            r.Replace(maps + "w.dat", maps + "a.dat");
            r.Replace(maps + "w.new", maps + "a.new");
            r.Remove(maps + "a.old");
            r.Commit();
        }));
        std::filesystem::copy(root + "maps", root + "copy");
        ASSERT_TRUE(RenameFile(dir.File("maps"), dir.File("moved")));
        CScriptedUserServices ui;
        for (const char* folder : {"moved/", "copy/"}) {
            EXPECT_TRUE(CFileStream::Open(dir.File(folder) + "a.dat", FileMode::Read));
            std::map<std::string, std::string> files;
            for (const auto& entry : std::filesystem::directory_iterator(root + folder))
                files[entry.path().filename().string()] = ReadWholeFile(dir.File(folder) + entry.path().filename().string());
            EXPECT_EQ(files, renames == kRenames ? kAfter : Undone(renames)) << folder;
        }
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST(FileReplacement, AJournalThatCannotBeUsedTellsWhatToDoInsteadOfBlockingSilently)
{
    CTempDir dir;
    Prepare(dir);
    // As an earlier version wrote it, naming files by whole paths.
    const std::string old = std::string("drel-replace 1") + '\0' + "J" + '\0' + ResolvePath(dir.File("a.~replace")) +
                            '\0' + "S" + '\0' + '\0' + ResolvePath(dir.File("a.dat")) + '\0' +
                            ResolvePath(dir.File("a.dat.~1_old0")) + '\0' + "E" + '\0';
    WriteJournal(dir.File("a.~replace"), {});
    WriteWholeFile(dir.File("a.~replace"), old);
    const auto before = Folder(dir);
    CScriptedUserServices ui;
    CFileReplacement r = Replacement(dir);
    EXPECT_FALSE(r.Commit());
    r.ShowFailure(); // as the callers do: nothing more than what was said
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(dir.File("a.~replace")), std::string::npos);
    EXPECT_NE(ui.messages[0].text.find(Utf8ToCp1257("ištrinkite")), std::string::npos);
    EXPECT_EQ(Folder(dir), before);
    // Removed as told, the journal no longer stands in the way.
    RemoveFile(dir.File("a.~replace"));
    CFileReplacement again = Replacement(dir);
    EXPECT_TRUE(again.Commit());
    EXPECT_EQ(Folder(dir), kAfter);
}

TEST(FileReplacement, AnOpenMeetingACommitOfAnotherProgramWaitsForIt)
{
    CTempDir dir;
    // Stopped before it begins, with the data file aside, with it replaced, and at its end.
    for (int renames : {0, 2, 4, 5, kRenames}) {
        SCOPED_TRACE(renames);
        Prepare(dir);
        CStoppedCommit other;
        ASSERT_TRUE(other.Start(dir, renames));
        ASSERT_EQ(RecoverInterruptedReplacementNative(ResolvePath(dir.File("a.dat"))), ERecovery::kBusy);
        // The commit goes on once this program is about to open the file.
        const CPatientLocks patient;
        std::atomic<bool> opening = false;
        std::thread release([&] {
            while (!opening)
                std::this_thread::yield();
            other.Go();
        });
        opening = true;
        CScriptedUserServices ui;
        auto stream = CFileStream::Open(dir.File("a.dat"), FileMode::Read);
        release.join();
        ASSERT_TRUE(stream);
        std::string text(16, '\0');
        text.resize(stream->Read(text.data(), text.size()));
        EXPECT_EQ(text, "new data");
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_TRUE(other.Ended());
        EXPECT_EQ(Folder(dir), kAfter);
    }
}

TEST(FileReplacement, AnOpenThatGivesUpOnACommitOfAnotherProgramSaysWhyOnce)
{
    CTempDir dir;
    Prepare(dir);
    CStoppedCommit other;
    ASSERT_TRUE(other.Start(dir, 2));
    const CLockRetries brief(3);
    CScriptedUserServices ui;
    int error = 0;
    EXPECT_FALSE(CFileStream::OpenShared(dir.File("a.dat"), &error));
    EXPECT_EQ(error, ETIMEDOUT);
    EXPECT_EQ(ui.messages.size(), 1u);
    // Nor does a hold on the file pass it by as a file that is not there.
    CFilesHeldAlone held;
    EXPECT_FALSE(held.Hold({dir.File("a.dat")}));
    held.ShowFailure();
    EXPECT_EQ(ui.messages.size(), 2u);
    other.Go();
    EXPECT_TRUE(other.Ended());
    EXPECT_EQ(Folder(dir), kAfter);
}

// A layer's file found beside another and opened is looked for in a
// journal once: a replacement still running is waited for, and told, once.
TEST(FileReplacement, AFileFoundBesideAnotherAndOpenedWaitsForAReplacementOnce)
{
    CTempDir dir;
    Prepare(dir);
    CStoppedCommit other;
    ASSERT_TRUE(other.Start(dir, 0));
    const CLockRetries brief(3);
    CScriptedUserServices ui;
    int error = 0;
    EXPECT_FALSE(CFileStream::Open(FindSiblingByExtension(dir.File("a.idx"), "dat"), FileMode::Read, &error));
    EXPECT_EQ(error, ETIMEDOUT);
    EXPECT_EQ(ui.messages.size(), 1u);
    other.Go();
    EXPECT_TRUE(other.Ended());
    EXPECT_EQ(Folder(dir), kAfter);
}

TEST(FileReplacement, ALinksTargetIsReplacedAndTheLinkStays)
{
    CTempDir dir, store;
    const std::string real = ResolvePath(store.File("roads.dat"));
    // Killed among the renames, the changes are put right through the link.
    for (int renames : {0, 1, 2, -1}) {
        SCOPED_TRACE(renames);
        for (const CTempDir* folder : {&dir, &store})
            for (const auto& entry : std::filesystem::directory_iterator(ResolvePath(folder->Path())))
                std::filesystem::remove(entry.path());
        WriteWholeFile(store.File("roads.dat"), "old data");
        ASSERT_EQ(::symlink(real.c_str(), ResolvePath(dir.File("a.dat")).c_str()), 0);
        WriteWholeFile(dir.File("~a.dat"), "new data");
        const auto commit = [&dir] {
            CFileReplacement r;
            r.Replace(dir.File("~a.dat"), dir.File("a.dat"));
            return r.Commit();
        };
        if (renames < 0) {
            EXPECT_TRUE(commit());
        } else {
            ASSERT_TRUE(KilledInCommitAfter(renames, commit));
            EXPECT_TRUE(CFileStream::Open(dir.File("a.dat"), FileMode::Read));
        }
        EXPECT_TRUE(std::filesystem::is_symlink(ResolvePath(dir.File("a.dat"))));
        EXPECT_EQ(ReadWholeFile(store.File("roads.dat")), renames == 0 || renames == 1 ? "old data" : "new data");
        EXPECT_EQ(Folder(store).size(), 1u);
    }
}

TEST(FileReplacement, AnOldFileKeptUnderAnotherNameSurvivesAKillAtEveryStep)
{
    CTempDir dir;
    // The table and its memo file replaced, the old ones kept as backups
    // over earlier backups, which go only with a whole change.
    const std::map<std::string, std::string> before = {{"t.dbf", "old table"}, {"t.fpt", "old memo"},
                                                       {"t.~db", "first table"}, {"t.~fp", "first memo"},
                                                       {"~t.dbf", "new table"}, {"~t.fpt", "new memo"}};
    const std::map<std::string, std::string> after = {{"t.dbf", "new table"}, {"t.fpt", "new memo"},
                                                      {"t.~db", "old table"}, {"t.~fp", "old memo"}};
    const int renames = 6; // four aside, two put in place
    for (int killedAfter = 0; killedAfter <= renames + 1; ++killedAfter) {
        SCOPED_TRACE(killedAfter);
        for (const auto& entry : std::filesystem::directory_iterator(ResolvePath(dir.Path())))
            std::filesystem::remove(entry.path());
        for (const auto& [name, bytes] : before)
            WriteWholeFile(dir.File(name), bytes);
        const auto commit = [&dir] {
            CFileReplacement r;
            r.Replace(dir.File("~t.dbf"), dir.File("t.dbf"), dir.File("t.~db"));
            r.Replace(dir.File("~t.fpt"), dir.File("t.fpt"), dir.File("t.~fp"));
            return r.Commit();
        };
        if (killedAfter > renames) {
            EXPECT_TRUE(commit());
        } else {
            ASSERT_TRUE(KilledInCommitAfter(killedAfter, commit));
            EXPECT_TRUE(RecoverInterruptedReplacement(dir.File("t.dbf")));
        }
        const auto files = Folder(dir);
        if (killedAfter >= renames) {
            EXPECT_EQ(files, after);
        } else {
            EXPECT_EQ(Without(files, {"~t.dbf", "~t.fpt"}), Without(before, {"~t.dbf", "~t.fpt"}));
        }
    }
}

TEST(FileReplacement, AnOldFileThatCouldNotTakeItsKeptNameTakesItWithTheNextOpen)
{
    CTempDir dir;
    WriteWholeFile(dir.File("t.dbf"), "old table");
    WriteWholeFile(dir.File("t.~db"), "first table");
    WriteWholeFile(dir.File("~t.dbf"), "new table");
    bool failed = false;
    SetRenameCheckForTesting([&failed](std::string_view, std::string_view to) {
        const bool fails = !failed && to.ends_with("t.~db");
        failed = failed || fails;
        return !fails;
    });
    CFileReplacement r;
    r.Replace(dir.File("~t.dbf"), dir.File("t.dbf"), dir.File("t.~db"));
    EXPECT_TRUE(r.Commit());
    SetRenameCheckForTesting(nullptr);
    EXPECT_TRUE(failed);
    // The old table is not left under a name no one looks for.
    CScriptedUserServices ui;
    EXPECT_TRUE(CFileStream::Open(dir.File("t.dbf"), FileMode::Read));
    const std::map<std::string, std::string> after = {{"t.dbf", "new table"}, {"t.~db", "old table"}};
    EXPECT_EQ(Folder(dir), after);
    EXPECT_TRUE(ui.messages.empty());
}

TEST(FileReplacement, JournalsHalfWrittenByProgramsThatAreGoneAreRemovedByTheNextCommit)
{
    CTempDir dir;
    Prepare(dir);
    // A program killed while it wrote its journal, and one still writing.
    pid_t gone = 0;
    {
        CChildProcesses child;
        ASSERT_TRUE(child.Start([&dir] {
            WriteWholeFile(dir.File("a.~replace~") + std::to_string(::getpid()), "half");
            ::chmod(ResolvePath(dir.File("a.~replace~") + std::to_string(::getpid())).c_str(), 0600);
            return true;
        }));
        ASSERT_TRUE(child.WaitAll());
    }
    for (const auto& [name, bytes] : Folder(dir))
        if (name.starts_with("a.~replace~"))
            gone = static_cast<pid_t>(std::stol(name.substr(11)));
    ASSERT_GT(gone, 0);
    COtherProgram writing;
    std::string living;
    ASSERT_TRUE(writing.Start([&dir] {
        const std::string path = ResolvePath(dir.File("a.~replace~") + std::to_string(::getpid()));
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0; // kept while it lives
    }));
    for (const auto& [name, bytes] : Folder(dir))
        if (name.starts_with("a.~replace~") && name != "a.~replace~" + std::to_string(gone))
            living = name;
    ASSERT_FALSE(living.empty());
    CFileReplacement r = Replacement(dir);
    EXPECT_TRUE(r.Commit());
    EXPECT_EQ(Without(Folder(dir), {living.c_str()}), kAfter);
    EXPECT_TRUE(Folder(dir).count(living));
    EXPECT_TRUE(writing.Release());
}

TEST(FileReplacement, AChangeThatWritesTheBytesAlreadyThereIsPutRightAfterAKillAtEveryRename)
{
    CTempDir dir;
    // A pack that found nothing to drop writes the same bytes again; the
    // kept copies of an earlier change hold them too.
    const std::map<std::string, std::string> before = {{"t.dbf", "table"}, {"t.fpt", "memo"}, {"t.~db", "table"},
                                                       {"t.~fp", "memo"}, {"~t.dbf", "table 2"}, {"~t.fpt", "memo"}};
    for (int killedAt = 0;; ++killedAt) {
        SCOPED_TRACE(killedAt);
        ASSERT_LT(killedAt, 20);
        for (const auto& entry : std::filesystem::directory_iterator(ResolvePath(dir.Path())))
            std::filesystem::remove(entry.path());
        for (const auto& [name, bytes] : before)
            WriteWholeFile(dir.File(name), bytes);
        CChildProcesses child;
        ASSERT_TRUE(child.Start([&dir, killedAt] {
            int done = 0;
            SetRenameCheckForTesting([&done, killedAt](std::string_view, std::string_view) {
                if (done++ == killedAt)
                    ::_exit(0);
                return true;
            });
            CFileReplacement r;
            r.Replace(dir.File("~t.dbf"), dir.File("t.dbf"), dir.File("t.~db"));
            r.Replace(dir.File("~t.fpt"), dir.File("t.fpt"), dir.File("t.~fp"));
            return !r.Commit(); // a whole commit ends the steps
        }));
        const bool killed = child.WaitAll();
        CScriptedUserServices ui;
        EXPECT_TRUE(RecoverInterruptedReplacement(dir.File("t.dbf")));
        EXPECT_TRUE(ui.messages.empty());
        const auto files = Without(Folder(dir), {"~t.dbf", "~t.fpt"});
        EXPECT_EQ(files.at("t.fpt"), "memo");
        EXPECT_EQ(files.at("t.~fp"), "memo");
        EXPECT_EQ(files.size(), 4u);
        if (files.at("t.dbf") == "table 2")
            EXPECT_EQ(files.at("t.~db"), "table");
        else
            EXPECT_EQ(files, Without(before, {"~t.dbf", "~t.fpt"}));
        if (!killed)
            break;
    }
}

TEST(FileReplacement, AFileThatOnlyStandsAsideIsFoundBesideItsSiblings)
{
    CTempDir dir;
    Prepare(dir);
    ASSERT_TRUE(KilledInCommitAfter(3, [&dir] { Replacement(dir).Commit(); }));
    EXPECT_EQ(FindSiblingByExtension(dir.File("a.new"), "idx"), dir.File("A.IDX"));
    EXPECT_EQ(Folder(dir), Undone(3));
}

TEST(FileReplacement, ACommitKilledPastItsRenamesIsFinishedWhateverItsFilesHoldSince)
{
    CTempDir dir;
    // Every file another tool may change or remove before the next open.
    const char* changed[] = {"a.dat", "A.IDX", "a.new"};
    for (const char* name : changed) {
        for (const bool removed : {false, true}) {
            SCOPED_TRACE(std::string(name) + (removed ? " removed" : " changed"));
            Prepare(dir);
            ASSERT_TRUE(KilledInCommitAfter(kRenames + 1, [&dir] { Replacement(dir).Commit(); }));
            auto expected = kAfter;
            if (removed) {
                ASSERT_TRUE(RemoveFile(dir.File(name)));
                expected.erase(name);
            } else {
                std::ofstream(ResolvePath(dir.File(name)), std::ios::binary | std::ios::trunc) << "another tool's";
                expected[name] = "another tool's";
            }
            CScriptedUserServices ui;
            EXPECT_TRUE(RecoverInterruptedReplacement(dir.File("a.dat")));
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_EQ(Folder(dir), expected);
            // And the next pack is not refused.
            for (const char* written : {"w.dat", "w.idx", "w.new"})
                WriteWholeFile(dir.File(written), kBefore.at(written));
            CFileReplacement r = Replacement(dir);
            EXPECT_TRUE(r.Commit());
        }
    }
}

TEST(FileReplacement, AFolderSyncThatFailsKeepsTheJournalAndTheOldFilesAndSaysSo)
{
    CTempDir dir;
    // The commit: its renames made, the folder's sync after them fails.
    Prepare(dir);
    bool renamed = false;
    SetRenameCheckForTesting([&renamed](std::string_view, std::string_view) {
        renamed = true;
        return true;
    });
    SetSyncCheckForTesting([&renamed](const std::string&) { return !renamed; });
    {
        CScriptedUserServices ui;
        CFileReplacement r = Replacement(dir);
        EXPECT_TRUE(r.Commit()); // the files are the new ones, though maybe not on the disk
        EXPECT_EQ(ui.MessageIds(), std::vector<unsigned>{1178});
    }
    SetRenameCheckForTesting(nullptr);
    auto files = Folder(dir);
    EXPECT_TRUE(files.count("a.~replace"));
    EXPECT_EQ(BackupsIn(files).size(), 3u);
    // The next open, with a disk that syncs again, finishes it.
    SetSyncCheckForTesting(nullptr);
    {
        CScriptedUserServices ui;
        EXPECT_TRUE(CFileStream::Open(dir.File("a.dat"), FileMode::Read));
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(Folder(dir), kAfter);
    }

    // The recovery: what it moved may not be on the disk either.
    for (int renames : {2, kRenames, kRenames + 1}) {
        SCOPED_TRACE(renames);
        Prepare(dir);
        ASSERT_TRUE(KilledInCommitAfter(renames, [&dir] { Replacement(dir).Commit(); }));
        SetSyncCheckForTesting([](const std::string&) { return false; });
        {
            CScriptedUserServices ui;
            EXPECT_FALSE(RecoverInterruptedReplacement(dir.File("a.dat")));
            EXPECT_EQ(ui.MessageIds(), std::vector<unsigned>{1178});
            EXPECT_TRUE(Folder(dir).count("a.~replace"));
        }
        SetSyncCheckForTesting(nullptr);
        CScriptedUserServices ui;
        EXPECT_TRUE(RecoverInterruptedReplacement(dir.File("a.dat")));
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(Folder(dir), renames >= kRenames ? kAfter : Undone(renames));
    }
}

TEST(FileReplacement, AnotherUsersFileInAStickyFolderIsRefusedBeforeAnythingMovesAndTheUserHearsWhy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "no second user to run as";
    CTempDir dir, settings;
    // A shared folder as /tmp is, a colleague's files the user may write.
    Prepare(dir);
    for (const auto& entry : std::filesystem::directory_iterator(ResolvePath(dir.Path())))
        ASSERT_EQ(::chmod(entry.path().c_str(), 0666), 0);
    ASSERT_EQ(::chmod(ResolvePath(dir.Path()).c_str(), 01777), 0);
    const auto before = Folder(dir);
    CScriptedUserServices ui;
    EXPECT_TRUE(AsOtherUser(dir, settings, [&dir, &ui] {
        CFileReplacement r = Replacement(dir);
        if (r.Commit() || !r.FailureTold())
            return false;
        r.ShowFailure();
        return ui.MessageIds() == std::vector<unsigned>{1179} &&
               ui.messages[0].text.find("\"root\"") != std::string::npos &&
               ui.messages[0].text.find(dir.Path()) != std::string::npos;
    }));
    EXPECT_EQ(Folder(dir), before);
}

TEST(FileReplacement, ACommitPointCutShortIsNoCommitPointAndSpoilsNoJournal)
{
    CTempDir dir;
    const std::string journal = ResolvePath(dir.File("a.~replace"));
    // A kill while the commit point is appended: any part of it written.
    for (off_t cut = 1; cut <= 66; cut += 13) {
        SCOPED_TRACE(cut);
        Prepare(dir);
        ASSERT_TRUE(KilledInCommitAfter(kRenames + 1, [&dir] { Replacement(dir).Commit(); }));
        struct stat st;
        ASSERT_EQ(::stat(journal.c_str(), &st), 0);
        ASSERT_EQ(::truncate(journal.c_str(), st.st_size - cut), 0);
        // The change is finished by what the files hold, as before the point.
        CScriptedUserServices ui;
        EXPECT_TRUE(RecoverInterruptedReplacement(dir.File("a.dat")));
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(Folder(dir), kAfter);
    }
}

TEST(FileReplacement, FilesAKilledCommitBroughtBesideALinksTargetGoWithTheNextCommit)
{
    // Killed after it brought its written file beside the link's target,
    // before it wrote its journal; its number names no process now.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    CTempDir dir, store;
    WriteWholeFile(store.File("a.dat"), "old data");
    ASSERT_EQ(::symlink(ResolvePath(store.File("a.dat")).c_str(), ResolvePath(dir.File("a.dat")).c_str()), 0);
    const std::string stem = store.File("a.dat.~" + std::to_string(gone));
    WriteWholeFile(stem + "_new0", "brought by the killed commit");
    WriteWholeFile(stem + "_0", "an atomic write's temporary");
    // An old file aside is the user's data, whoever left it.
    WriteWholeFile(stem + "_old0", "old data");
    WriteWholeFile(dir.File("w.dat"), "new data");
    CFileReplacement r;
    r.Replace(dir.File("w.dat"), dir.File("a.dat"));
    ASSERT_TRUE(r.Commit());
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(ResolvePath(store.Path())))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a.dat", "a.dat.~" + std::to_string(gone) + "_old0"}));
    EXPECT_EQ(ReadWholeFile(store.File("a.dat")), "new data");
}
