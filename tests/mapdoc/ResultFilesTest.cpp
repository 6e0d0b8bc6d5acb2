// A layer's files written under a temporary title and renamed onto the
// chosen name whole, or removed.
#include "mapdoc/ResultFiles.h"

#include "core/FileUtil.h"
#include "layers/FeatureSource.h"
#include "layers/LayerReader.h"
#include "platform/Path.h"
#include "platform/Stream.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Files = std::map<std::string, std::string>; // name -> contents

// Each test works in its own temporary folder and judges the outcome by comparing whole snapshots
// of it, so a stray leftover file or a wrong content fails a test as surely as a missing file
// does.
class ResultFilesTest : public ::testing::Test {
protected:
    // Takes every file in the folder into a name-to-contents map; because the map orders by name,
    // two snapshots compare equal only when the names and every file's contents agree.
    Files Folder() const
    {
        Files files;
        for (const std::string& name : FindMatchingFiles(dir.File("*")))
            files[name] = ReadWholeFile(dir.File(name));
        return files;
    }
    // The layer's files written where the writers write, as a writer would.
    static void Write(const CResultFiles& files, const std::vector<std::string>& extensions, const std::string& text)
    {
        // The contents name the extension, so text "new" with extension "dbf" gives a file holding
        // "new.dbf", and a later check can tell which writer and which file kind ended up under
        // each name.
        for (const std::string& extension : extensions)
            WriteWholeFile(ChangeExtensionCopy(files.GetWritePath(), extension), text + "." + extension);
    }

    CTempDir dir;
};

TEST_F(ResultFilesTest, WrittenFilesTakeTheChosenNameWhole)
{
    // A file of another layer in the same folder, which the commit must leave alone.
    WriteWholeFile(dir.File("other.dbf"), "other");
    {
        CResultFiles files(dir.File("zones.gdb"));
        ASSERT_TRUE(files.Reserve());
        // The writer writes under another name in the same folder as the chosen path, so the
        // commit only has to rename files within that one folder.
        EXPECT_NE(files.GetWritePath(), files.GetPath());
        EXPECT_EQ(GetPathFolder(files.GetWritePath()), dir.Path());
        // Nothing of the chosen name exists before the commit.
        Write(files, {"gdb", "vec", "dbf"}, "new");
        EXPECT_FALSE(FileExists(dir.File("zones.*")));
        ASSERT_TRUE(files.Commit());
        // After a successful commit the reservation holds no write path, as its files now carry
        // their final names.
        EXPECT_TRUE(files.GetWritePath().empty());
    }
    // Checked after the object is gone, so its destruction did not take back the committed files.
    EXPECT_EQ(Folder(), (Files{{"other.dbf", "other"},
                               {"zones.dbf", "new.dbf"},
                               {"zones.gdb", "new.gdb"},
                               {"zones.vec", "new.vec"}}));
}

TEST_F(ResultFilesTest, AReplacedLayerLosesTheFilesOfItsKindNotWrittenAgain)
{
    // Six old files: three kinds the new layer writes again, one of them in capitals, an index and
    // a memo file it does not write, and a text file of no layer kind.
    for (const char* name : {"zones.gdb", "zones.vec", "ZONES.DBF", "zones.spx", "zones.fpt", "zones.txt"})
        WriteWholeFile(dir.File(name), "old");
    CResultFiles files(dir.File("zones.gdb"));
    ASSERT_TRUE(files.Reserve());
    Write(files, {"gdb", "vec", "dbf"}, "new");
    ASSERT_TRUE(files.Commit());
    // The old index and memo file would not match the new data; a file of
    // another kind is no part of the layer.
    const Files after = Folder();
    // Four is the three rewritten kinds plus the text file: the old index and memo file are gone,
    // and the capitalised dbf did not stay beside the new one.
    EXPECT_EQ(after.size(), 4u);
    EXPECT_EQ(after.at("zones.gdb"), "new.gdb");
    EXPECT_EQ(after.at("zones.vec"), "new.vec");
    EXPECT_EQ(ReadWholeFile(dir.File("zones.dbf")), "new.dbf");
    EXPECT_EQ(after.at("zones.txt"), "old");
}

TEST_F(ResultFilesTest, WhatIsNotCommittedGoesAndTheOldLayerStays)
{
    for (const char* name : {"zones.gdb", "zones.vec", "zones.dbf"})
        WriteWholeFile(dir.File(name), "old");
    const Files before = Folder();
    {
        // This reservation goes out of scope uncommitted, after writing four kinds and a work file
        // named with a tilde before its file name.
        CResultFiles files(dir.File("zones.gdb"));
        ASSERT_TRUE(files.Reserve());
        Write(files, {"gdb", "vec", "dbf", "spx"}, "new");
        // A writer that writes beside its file and renames, stopped midway.
        WriteWholeFile(GetPathFolder(files.GetWritePath()) + "~" + GetPathFileName(files.GetWritePath()), "work");
    }
    // Leaving scope without a commit removes everything written under the reserved name, the tilde
    // work file included, and the old layer is as it was.
    EXPECT_EQ(Folder(), before);

    CResultFiles files(dir.File("zones.gdb"));
    ASSERT_TRUE(files.Reserve());
    Write(files, {"gdb"}, "new");
    // Discard has the same effect as destruction, and afterwards Commit has nothing to put in
    // place and returns false.
    files.Discard();
    EXPECT_EQ(Folder(), before);
    EXPECT_FALSE(files.Commit());
}

TEST_F(ResultFilesTest, AFolderOfTheNameIsNoFileToReplace)
{
    for (const char* name : {"zones.gdb", "zones.vec", "zones.spx"})
        WriteWholeFile(dir.File(name), "old");
    // A folder bearing the name of one of the layer's files, with a file inside it.
    ASSERT_TRUE(MakeFolder(dir.File("zones.dbf")));
    WriteWholeFile(dir.File("zones.dbf/inside.txt"), "kept");
    const Files before = Folder();
    CResultFiles files(dir.File("zones.gdb"));
    ASSERT_TRUE(files.Reserve());
    Write(files, {"gdb", "vec", "dbf"}, "new");
    // The commit fails rather than removing or replacing the folder, and the new files are removed
    // so the folder is exactly as before.
    EXPECT_FALSE(files.Commit());
    EXPECT_EQ(Folder(), before);
    EXPECT_EQ(ReadWholeFile(dir.File("zones.dbf/inside.txt")), "kept");
}

TEST_F(ResultFilesTest, ACommitWhoseRenameFailsLeavesTheOldLayer)
{
    // Each rename failing in turn: the old layer comes back whole and what
    // was written goes.
    for (int failing = 0;; ++failing) {
        SCOPED_TRACE(failing);
        // Each pass rebuilds the folder from scratch so it never sees the previous pass's
        // leftovers.
        for (const std::string& name : FindMatchingFiles(dir.File("*")))
            RemoveFile(dir.File(name));
        for (const char* name : {"zones.gdb", "zones.vec", "zones.dbf", "zones.spx"})
            WriteWholeFile(dir.File(name), "old");
        const Files before = Folder();
        CResultFiles files(dir.File("zones.gdb"));
        ASSERT_TRUE(files.Reserve());
        Write(files, {"gdb", "vec", "dbf"}, "new");
        int renames = 0;
        // The check counts rename calls and refuses only the one whose index equals failing, so
        // pass 0 fails the first rename, pass 1 the second, and so on.
        SetRenameCheckForTesting([&](std::string_view, std::string_view) { return renames++ != failing; });
        const bool committed = files.Commit();
        // Cleared straight after the commit, so the snapshot and the next pass rename without the
        // check.
        SetRenameCheckForTesting(nullptr);
        if (committed) {
            // Seven renames make up a full commit here: the four old files, spx included, go aside
            // and the three new ones take their names, so with failing at 7 no call is refused and
            // the old spx, having no successor, is gone.
            EXPECT_EQ(failing, 7); // four old files aside, three new ones in place
            EXPECT_EQ(Folder(), (Files{{"zones.dbf", "new.dbf"}, {"zones.gdb", "new.gdb"}, {"zones.vec", "new.vec"}}));
            break;
        }
        // For every earlier index the commit returns false and the folder matches its snapshot:
        // old files back under their names, new ones removed.
        EXPECT_EQ(Folder(), before);
    }
}

TEST_F(ResultFilesTest, AWriterThatCouldNotPutItsFilesInPlaceCommitsNothing)
{
    // A Shapefile writes beside its files and renames them on closing: that
    // rename fails, and the empty data file Reserve made is all there is.
    for (const char* name : {"zones.shp", "zones.shx", "zones.dbf"})
        WriteWholeFile(dir.File(name), "old");
    const Files before = Folder();
    // Records the messages shown to the user while it exists.
    CScriptedUserServices ui;
    CResultFiles files(dir.File("zones.shp"));
    ASSERT_TRUE(files.Reserve());
    CLayerReader writer;
    // A real layer writer creates a Shapefile source at the reserved write path.
    ASSERT_TRUE(writer.CreateSource(files.GetWritePath()));
    ASSERT_TRUE(writer.GetSource()->Create(files.GetWritePath(), CFeatureSource::kPoint, nullptr));
    ASSERT_TRUE(writer.GetSource()->AppendPoint({1, 1}, true));
    SetRenameCheckForTesting([](std::string_view, std::string_view) { return false; });
    // With every rename refused, closing the writer fails, so its files never reach the reserved
    // names.
    EXPECT_FALSE(writer.Close());
    SetRenameCheckForTesting(nullptr);
    // The commit fails, the folder is back to its snapshot, and message 1027 is the only one
    // shown.
    EXPECT_FALSE(files.Commit());
    EXPECT_EQ(Folder(), before);
    EXPECT_EQ(ui.MessageIds(), std::vector<unsigned>{1027});
}

TEST_F(ResultFilesTest, ALayerAnotherProgramKeepsOpenIsNotReplaced)
{
    // The other program would go on appending to files that lost their names.
    const std::string path = dir.File("zones.gdb");
    {
        CLayerReader writer;
        // A genuine layer written by the layer reader, so the other program can open it.
        ASSERT_TRUE(writer.Create(path, CFeatureSource::kPoint));
        ASSERT_TRUE(writer.GetSource()->AppendPoint({1, 1}, true));
        ASSERT_TRUE(writer.Close());
    }
    const Files before = Folder();
    // Each call makes a fresh reservation, writes the three kinds and commits, returning false as
    // soon as Reserve fails; it runs once while the layer is held and once after.
    const auto replace = [&]() {
        CResultFiles files(path);
        if (!files.Reserve())
            return false;
        Write(files, {"gdb", "vec", "dbf"}, "new");
        return files.Commit();
    };
    {
        COtherProgram other;
        CLayerReader reader;
        // The other program opens the layer and keeps it open until Release.
        ASSERT_TRUE(other.Start([&] { return reader.Open(path); }));
        CScriptedUserServices ui;
        // Refused with message 1054 as the only message, and the folder untouched.
        EXPECT_FALSE(replace());
        EXPECT_EQ(ui.MessageIds(), std::vector<unsigned>{1054});
        EXPECT_EQ(Folder(), before);
        EXPECT_TRUE(other.Release());
    }
    // Once it has let go, the layer is replaced.
    CScriptedUserServices ui;
    EXPECT_TRUE(replace());
    // Once the layer is free, the replacement shows no message at all.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ReadWholeFile(path), "new.gdb");
}

TEST_F(ResultFilesTest, TwoWritersOfOneNameWriteApart)
{
    // Two reservations of the same chosen name, both live at once.
    CResultFiles first(dir.File("zones.gdb"));
    CResultFiles second(dir.File("zones.gdb"));
    ASSERT_TRUE(first.Reserve());
    ASSERT_TRUE(second.Reserve());
    // Each gets its own write path, so their files cannot collide.
    EXPECT_NE(first.GetWritePath(), second.GetWritePath());
    // A title left over from a program that ended abruptly is passed by.
    const std::string leftover = ChangeExtensionCopy(first.GetWritePath(), "spx");
    // After the discard, a file under the first write title is put back as if left behind, and the
    // next reservation must not pick that title again.
    first.Discard();
    WriteWholeFile(leftover, "stale");
    CResultFiles third(dir.File("zones.gdb"));
    ASSERT_TRUE(third.Reserve());
    EXPECT_NE(GetPathTitle(third.GetWritePath()), GetPathTitle(leftover));
}

TEST_F(ResultFilesTest, NoFolderToWriteInReservesNothing)
{
    // A chosen path inside a folder that does not exist: Reserve fails and leaves no write path.
    CResultFiles missing(dir.File("absent/zones.gdb"));
    EXPECT_FALSE(missing.Reserve());
    EXPECT_TRUE(missing.GetWritePath().empty());
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes in any folder";
    ASSERT_TRUE(MakeFolder(dir.File("locked")));
    // Read and search only, without write, so nothing can be created inside.
    std::filesystem::permissions(ResolvePath(dir.File("locked")), std::filesystem::perms::owner_read |
                                                                       std::filesystem::perms::owner_exec);
    CResultFiles locked(dir.File("locked/zones.gdb"));
    EXPECT_FALSE(locked.Reserve());
    // Write permission is restored so the temporary folder can be removed at the end.
    std::filesystem::permissions(ResolvePath(dir.File("locked")), std::filesystem::perms::owner_all);
}

TEST_F(ResultFilesTest, WhatAKilledWriterLeftGoesWithTheNextWriterAndALiveWritersStays)
{
    // An old layer of three files, each holding "old." and its extension.
    const std::string path = dir.File("zones.gdb");
    for (const char* extension : {"gdb", "vec", "dbf"})
        WriteWholeFile(ChangeExtensionCopy(path, extension), std::string("old.") + extension);
    // One still writing.
    COtherProgram living;
    // The reservation is static so it outlives the callback in the other program and keeps its
    // hold until Release; a local one would be destroyed on return, and destruction discards.
    ASSERT_TRUE(living.Start([this] {
        static CResultFiles files(dir.File("zones.gdb"));
        if (!files.Reserve())
            return false;
        Write(files, {"gdb", "dbf"}, "living");
        return true;
    }));
    // One killed as it wrote, and one killed among the renames of its
    // commit, every old file aside.
    CChildProcesses killed;
    // _exit skips destructors, so this child's reservation is never discarded: its three written
    // files and a tilde work file stay as a killed writer leaves them.
    ASSERT_TRUE(killed.Start([this] {
        CResultFiles files(dir.File("zones.gdb"));
        if (!files.Reserve())
            return false;
        Write(files, {"gdb", "vec", "dbf"}, "dead");
        WriteWholeFile(dir.File("~") + GetPathTitle(files.GetWritePath()) + ".shp", "a writer's own work file");
        ::_exit(0);
    }));
    ASSERT_TRUE(killed.WaitAll());
    // Three is the number of old files, so this process dies with all of them moved aside and none
    // of its new files in place.
    ASSERT_TRUE(KilledInCommitAfter(3, [this, &path] {
        CResultFiles files(path);
        files.Reserve();
        Write(files, {"gdb", "vec", "dbf"}, "killed");
        files.Commit();
    }));
    // Files of the user's that only look alike.
    const Files users = {{"~zones_notes.txt", "mine"}, {"~zones_1x_0.gdb", "mine"}, {"~other_1_0.gdb", "mine"}};
    for (const auto& [name, text] : users)
        WriteWholeFile(dir.File(name), text);
    Files expected = users;
    for (const auto& [name, text] : Folder())
        if (text.starts_with("living."))
            expected[name] = text;
    // Two more than the user's files: the living writer's gdb and dbf, the only files whose
    // contents begin with "living.".
    ASSERT_EQ(expected.size(), users.size() + 2);

    // The old layer's file stands aside until the journal is followed.
    EXPECT_EQ(CResultFiles::ExistingLayerFile(path), path);
    CScriptedUserServices ui;
    CResultFiles next(path);
    // This reservation clears up after the dead writers without a message: the killed commit's old
    // files come back under their names, and everything else the two dead writers left is removed.
    ASSERT_TRUE(next.Reserve());
    EXPECT_TRUE(ui.messages.empty());
    for (const char* extension : {"gdb", "vec", "dbf"})
        expected["zones." + std::string(extension)] = std::string("old.") + extension;
    // The new reservation's own data file, created empty by Reserve.
    expected[GetPathTitle(next.GetWritePath()) + ".gdb"] = "";
    // Each live writer's hold stays with its files, the dead ones' went with theirs.
    int holds = 0;
    for (const auto& [name, text] : Folder())
        if (name.ends_with(".lck")) {
            expected[name] = text;
            ++holds;
        }
    EXPECT_EQ(holds, 2);
    // Old files restored, the user's look-alikes, the living writer's files, the new empty data
    // file and the two holds, and nothing more.
    EXPECT_EQ(Folder(), expected);
    EXPECT_TRUE(living.Release());
}

TEST_F(ResultFilesTest, AWriterWhoseNumberMeansNothingHereKeepsItsFilesWhileItHoldsThem)
{
    // A writer of another machine or process namespace: its number names
    // no process here.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    // The title a writer of that process number would use.
    const std::string title = "~zones_" + std::to_string(gone) + "_0";
    COtherProgram elsewhere;
    // The hold stream is static so it stays open in the other program after the callback returns,
    // until Release.
    ASSERT_TRUE(elsewhere.Start([this, &title] {
        static std::unique_ptr<CFileStream> hold;
        hold = CFileStream::Open(dir.File("~" + title + ".lck"), FileMode::CreateWork);
        WriteWholeFile(dir.File(title + ".gdb"), "its result");
        WriteWholeFile(dir.File("~" + title + ".shp"), "its writer's work file");
        return hold != nullptr;
    }));
    const Files its = Folder();
    // Three files: the hold, the result and the work file.
    ASSERT_EQ(its.size(), 3u);
    const std::string path = dir.File("zones.gdb");
    {
        CResultFiles second(path);
        // While the hold is open, a new reservation leaves all three, though their number names no
        // living process.
        ASSERT_TRUE(second.Reserve());
        for (const auto& [name, text] : its)
            EXPECT_EQ(Folder().count(name), 1u) << name;
    }
    // Once it let go, its files are a dead writer's.
    ASSERT_TRUE(elsewhere.Release());
    CResultFiles third(path);
    // With the hold released, the next reservation removes all three as a dead writer's.
    ASSERT_TRUE(third.Reserve());
    for (const auto& [name, text] : its)
        EXPECT_EQ(Folder().count(name), 0u) << name;
}

TEST(ResultFilesKinds, TheFilesOfALayerFollowItsDataFile)
{
    // For each data file, the layer's files with the data file first; a dbf or trk layer has only
    // a memo and index file beside it, and an rmp layer is its data file alone.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"/m/a.gdb", {"/m/a.gdb", "/m/a.vec", "/m/a.dbf", "/m/a.fpt", "/m/a.spx"}},
        {"/m/a.shp", {"/m/a.shp", "/m/a.shx", "/m/a.dbf", "/m/a.fpt", "/m/a.spx"}},
        {"/m/a.dbf", {"/m/a.dbf", "/m/a.fpt", "/m/a.spx"}},
        {"/m/a.trk", {"/m/a.trk", "/m/a.fpt", "/m/a.spx"}},
        {"/m/a.rmp", {"/m/a.rmp"}},
    };
    for (const auto& [path, files] : cases)
        EXPECT_EQ(CResultFiles::LayerFiles(path), files) << path;
}

} // namespace
