/*
 * Exercises the file layer under the table and map code through its streams. It covers opening in
 * several modes, per-handle region locks and the shared or sole holds built on them, and atomic
 * whole-file writes through a temporary. It also covers replacing a group of files with rollback,
 * work files that must be new, and the Lithuanian texts shown when locking fails. Failures are
 * injected through CLockRefusal and the rename check, and retries are bounded with CLockRetries.
 */
#include "platform/Stream.h"
#include "tests/support/TestSupport.h"

#include "platform/Codepage.h"
#include "platform/FileReplacement.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/Strings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include <filesystem>
#include <gtest/gtest.h>

TEST(FileStream, OpensReadsWritesAndRefusesWhatItMust)
{
    CTempDir dir;
    std::string path = dir.File("a.bin");
    int error = 0;
    // Opening a missing file for reading fails and reports a nonzero error through the optional
    // pointer.
    EXPECT_FALSE(CFileStream::Open(path, FileMode::Read, &error));
    EXPECT_NE(error, 0);

    auto s = CFileStream::Open(path, FileMode::CreateNew);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->WriteExact("hello", 5));
    EXPECT_EQ(s->Size(), 5);
    EXPECT_FALSE(CFileStream::Open(path, FileMode::CreateNew)); // exists already

    // 64-bit offsets: a sparse write past 4 GiB.
    ASSERT_TRUE(s->Seek(int64_t(5) << 30));
    // The seek lands at 5 << 30 = 5368709120, beyond any 32-bit offset. One byte there makes the
    // size 5368709121, and truncating back to 5 drops the sparse tail again.
    EXPECT_TRUE(s->WriteExact("z", 1));
    EXPECT_EQ(s->Size(), (int64_t(5) << 30) + 1);
    EXPECT_TRUE(s->Truncate(5));

    auto r = CFileStream::Open(path, FileMode::Read);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->IsWritable());
    EXPECT_EQ(r->Write("x", 1), 0u);
    // The buffer starts zeroed, so after Read returns the 5 bytes present, the zeros that remain
    // end the string for EXPECT_STREQ.
    char buf[8] = {};
    EXPECT_EQ(r->Read(buf, sizeof buf), 5u);
    EXPECT_STREQ(buf, "hello");
    EXPECT_FALSE(CFileStream::Open(dir.Path(), FileMode::Read)); // a folder is no file
}

// Plain POSIX record locks belong to the process, but here a region locked through one handle must
// be refused to another handle of the same process.
TEST(FileStream, TwoHandlesOfOneProcessExcludeEachOther)
{
    CTempDir dir;
    std::string path = dir.File("t.dbf");
    WriteWholeFile(path, "data");
    auto a = CFileStream::Open(path, FileMode::ReadWrite);
    auto b = CFileStream::Open(path, FileMode::ReadWrite);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->TryLockRegion(0, 1000000000));
    EXPECT_FALSE(b->TryLockRegion(0, 1000000000));
    {
        // Closing an unrelated handle of the same file keeps the lock.
        auto c = CFileStream::Open(path, FileMode::Read);
        ASSERT_TRUE(c);
    }
    // Any overlapping part, here bytes 10 to 19, is refused too, and the retrying lock gives up
    // with false.
    EXPECT_FALSE(b->TryLockRegion(10, 10));
    EXPECT_FALSE(LockRegionWithRetry(*b, 0, 1000000000));
    EXPECT_TRUE(a->UnlockRegion(0, 1000000000));
    // Once a unlocks, b gets the same range.
    EXPECT_TRUE(b->TryLockRegion(0, 1000000000));
}

TEST(FileStream, AtomicWriteLeavesTheOldFileWholeOnFailure)
{
    CTempDir dir;
    std::string path = dir.File("map.ini");
    WriteWholeFile(path, "old");
    // A writer callback returning false abandons the write even after bytes went out, and the old
    // content survives.
    EXPECT_FALSE(WriteFileAtomically(path, [](CStream& s) {
        s.WriteExact("half", 4);
        return false;
    }));
    EXPECT_EQ(ReadWholeFile(path), "old");
    EXPECT_TRUE(WriteFileAtomically(path, [](CStream& s) { return s.WriteExact("new", 3); }));
    EXPECT_EQ(ReadWholeFile(path), "new");
    // No temporary is left beside it.
    int files = 0;
    // Counting every entry of the folder shows that neither write left its temporary.
    for (const auto& entry : std::filesystem::directory_iterator(ResolvePath(dir.Path()))) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

namespace {

// Names are sorted so comparisons do not depend on the order in which the directory iterator
// yields entries.
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ResolvePath(folder)))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(FileStream, AtomicWriteKeepsTheFilesProtectionAndWritesALinksTarget)
{
    CTempDir dir;
    const std::string path = dir.File("map.map");
    const auto write = [](const std::string& file, const std::string& text) {
        return WriteFileAtomically(file, [&](CStream& s) { return s.WriteExact(text.data(), text.size()); });
    };
    const auto mode = [](const std::string& file) {
        return std::filesystem::status(ResolvePath(file)).permissions() & std::filesystem::perms::all;
    };
    namespace fs = std::filesystem;
    using P = fs::perms;

    // A private file stays private, and so is the text while it is written:
    // a reader that opened the new file then would keep it.
    WriteWholeFile(path, "old");
    fs::permissions(ResolvePath(path), P::owner_read | P::owner_write);
    P whileWritten = P::none;
    ASSERT_TRUE(WriteFileAtomically(path, [&](CStream& s) {
        // The stream given to the callback is the temporary; its mode is sampled there to show the
        // owner-only mode is already set before any text goes in.
        whileWritten = fs::status(dynamic_cast<CFileStream&>(s).NativePath()).permissions() & P::all;
        return s.WriteExact("new", 3);
    }));
    EXPECT_EQ(whileWritten, P::owner_read | P::owner_write);
    EXPECT_EQ(ReadWholeFile(path), "new");
    EXPECT_EQ(mode(path), P::owner_read | P::owner_write);

    // A read-only file is not replaced, by whomever.
    fs::permissions(ResolvePath(path), P::owner_read | P::group_read);
    // With write permission removed the file counts as write-protected, and an atomic write
    // refuses it, keeping both text and mode.
    EXPECT_TRUE(IsWriteProtected(path));
    EXPECT_FALSE(write(path, "newer"));
    EXPECT_EQ(ReadWholeFile(path), "new");
    EXPECT_EQ(mode(path), P::owner_read | P::group_read);
    fs::permissions(ResolvePath(path), P::owner_read | P::owner_write);
    EXPECT_FALSE(IsWriteProtected(path));
    // A name with no file behind it is not write-protected.
    EXPECT_FALSE(IsWriteProtected(dir.File("none.map")));

    // A link stays a link; its target gets the text.
    ASSERT_TRUE(MakeFolder(dir.File("real")));
    WriteWholeFile(dir.File("real/target.map"), "old");
    // The link's target is relative, so it is resolved from the link's own folder.
    fs::create_symlink("real/target.map", ResolvePath(dir.File("link.map")));
    ASSERT_TRUE(write(dir.File("link.map"), "through"));
    EXPECT_TRUE(fs::is_symlink(ResolvePath(dir.File("link.map"))));
    EXPECT_EQ(ReadWholeFile(dir.File("real/target.map")), "through");
    // Only the target remains in its folder, so no temporary is left beside it.
    EXPECT_EQ(NamesIn(dir.File("real")), std::vector<std::string>{"target.map"});
    EXPECT_EQ(ResolveWriteTarget(dir.File("link.map")), ResolvePath(dir.File("real/target.map")));
}

TEST(FileStream, OpenersShareAHoldThatAReplacementMustHaveAlone)
{
    CTempDir dir;
    const std::string path = dir.File("t.dbf");
    WriteWholeFile(path, "old");
    // CLockRetries(2) bounds the retries, so the refused open below fails with ETIMEDOUT instead
    // of waiting on.
    const CLockRetries impatient(2);
    auto a = CFileStream::OpenShared(path);
    auto b = CFileStream::OpenShared(path);
    ASSERT_TRUE(a && b);
    // A shared open is writable.
    EXPECT_TRUE(a->IsWritable());
    // Neither holds it alone while the other has it open.
    EXPECT_FALSE(HoldFileAlone(*a));
    b.reset();
    // With b closed, a is the only opener and gets the sole hold. While a holds it, a new shared
    // open is refused.
    ASSERT_TRUE(HoldFileAlone(*a));
    int error = 0;
    EXPECT_FALSE(CFileStream::OpenShared(path, &error));
    EXPECT_EQ(error, ETIMEDOUT);
    // The file replaced while held: an opener waiting meanwhile opens the new one.
    WriteWholeFile(dir.File("t.new"), "new");
    ASSERT_TRUE(RenameFile(dir.File("t.new"), path));
    // Once another file is renamed onto the path, a still has the old file open, so IsAtPath
    // reports the path no longer names it; a new opener gets the new content.
    EXPECT_FALSE(a->IsAtPath());
    a.reset();
    auto c = CFileStream::OpenShared(path);
    ASSERT_TRUE(c && c->IsAtPath());
    char text[3] = {};
    EXPECT_TRUE(c->ReadExact(text, 3));
    EXPECT_EQ(std::string(text, 3), "new");
}

TEST(FileReplacement, FilesReplacedTogetherOrNotAtAll)
{
    CTempDir dir;
    // The files by the names they have on disk.
    const auto folder = [&dir]() {
        std::map<std::string, std::string> files;
        for (const std::string& name : NamesIn(dir.Path()))
            files[name] = ReadWholeFile(dir.File(name));
        return files;
    };
    const auto prepare = [&dir]() {
        for (const char* name : {"a.dat", "A.IDX", "a.old", "w.dat", "w.idx", "a.memo"})
            RemoveFile(dir.File(name));
        WriteWholeFile(dir.File("a.dat"), "old data");
        WriteWholeFile(dir.File("A.IDX"), "old index"); // another letter case on disk
        WriteWholeFile(dir.File("a.old"), "stale");
        WriteWholeFile(dir.File("w.dat"), "new data");
        WriteWholeFile(dir.File("w.idx"), "new index");
    };
    const auto replacement = [&dir]() {
        CFileReplacement r;
        r.Replace(dir.File("w.idx"), dir.File("a.idx"));
        r.Replace(dir.File("w.memo"), dir.File("a.memo")); // not written: passed over
        r.Replace(dir.File("w.dat"), dir.File("a.dat"));
        r.Remove(dir.File("a.old"));
        return r;
    };
    // Each rename failing in turn: everything as it was.
    for (int failing = 0;; ++failing) {
        // Only the rename counted as number failing is refused. The counter keeps rising, so the
        // renames that undo the earlier ones all succeed.
        SCOPED_TRACE(failing);
        prepare();
        const auto before = folder();
        int renames = 0;
        SetRenameCheckForTesting([&](std::string_view, std::string_view) { return renames++ != failing; });
        CFileReplacement r = replacement();
        const bool done = r.Commit();
        SetRenameCheckForTesting(nullptr);
        if (done) {
            // Five renames in all, so failing = 5 is the first run in which none fails. A.IDX
            // keeps its on-disk case while taking the new index, a.old is gone, and the unwritten
            // memo adds nothing.
            EXPECT_EQ(failing, 5); // three aside, two in place
            EXPECT_EQ(folder(), (std::map<std::string, std::string>{{"a.dat", "new data"}, {"A.IDX", "new index"}}));
            break;
        }
        EXPECT_FALSE(r.GetFailedPath().empty());
        // Every failure leaves names and contents exactly as before the commit.
        EXPECT_EQ(folder(), before);
    }
    // A folder of a name is no file to replace.
    prepare();
    // A folder named a.old makes Commit fail, report that path and change nothing.
    ASSERT_TRUE(RemoveFile(dir.File("a.old")) && MakeFolder(dir.File("a.old")));
    const auto before = folder();
    CFileReplacement r = replacement();
    EXPECT_FALSE(r.Commit());
    EXPECT_EQ(r.GetFailedPath(), dir.File("a.old"));
    EXPECT_EQ(folder(), before);
}

TEST(MemoryStream, BehavesLikeAFile)
{
    CMemoryStream m;
    EXPECT_TRUE(m.WriteExact("abc", 3));
    EXPECT_TRUE(m.Seek(1));
    char c = 0;
    EXPECT_TRUE(m.ReadExact(&c, 1));
    EXPECT_EQ(c, 'b');
    // Seeking past the end succeeds and reading there gives 0 bytes; a negative position is
    // refused, and a stream built over fixed bytes takes no writes.
    EXPECT_TRUE(m.Seek(10));
    EXPECT_EQ(m.Read(&c, 1), 0u);
    EXPECT_FALSE(m.Seek(-1));
    CMemoryStream readOnly("xyz", 3);
    EXPECT_EQ(readOnly.Write("a", 1), 0u);
}

TEST(FileStream, ALockTheFileSystemRefusesIsNotWaitedForAndSaysWhatIsRefused)
{
    CTempDir dir;
    const std::string path = dir.File("t.dbf");
    WriteWholeFile(path, "0123456789");
    auto file = CFileStream::Open(path, FileMode::ReadWrite);
    ASSERT_TRUE(file);
    // CLockRetries(5) makes a lock that another holds be tried five times.
    const CLockRetries tries(5);
    // Another's lock is waited for, as the policy says; a refusal is not.
    const struct {
        int error;
        int attempts;
        bool refused;
    } cases[] = {{EAGAIN, 5, false}, {EACCES, 5, false}, {ENOLCK, 1, true}, {EINVAL, 1, true}};
    // EAGAIN and EACCES count as another's lock and are retried, while ENOLCK and EINVAL count as
    // the file system refusing locks and are tried once.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        CScriptedUserServices ui;
        {
            CLockRefusal refusal(c.error);
            EXPECT_FALSE(LockRegionWithRetry(*file, 0, 1));
            EXPECT_FALSE(HoldFileAlone(*file));
            // A file system without locks lets everyone share.
            EXPECT_EQ(HoldFileShared(*file), c.refused);
            ShowLockFailure(file->LockRefusal());
            // Three locking calls each make their attempts: 3 × 5 = 15 for another's lock, 3 × 1 =
            // 3 for a refusal.
            EXPECT_EQ(refusal.attempts, 3 * c.attempts);
        }
        // The refusal stays recorded on the stream after CLockRefusal is gone, and it is 0 when
        // the failure was only another's lock.
        EXPECT_EQ(file->LockRefusal(), c.refused ? c.error : 0);
        ASSERT_EQ(ui.messages.size(), 1u);
        // A refusal is shown with the system's error text and without string 1054, while another's
        // lock is shown with help topic 1054.
        if (c.refused) {
            EXPECT_NE(ui.messages[0].text.find(SystemErrorText(c.error)), std::string::npos);
            EXPECT_EQ(ui.messages[0].text.find(LoadString(1054)), std::string::npos);
        } else {
            EXPECT_EQ(ui.messages[0].helpId, 1054u);
        }
    }
    // With the injected refusal gone, the same lock succeeds.
    EXPECT_TRUE(LockRegionWithRetry(*file, 0, 1));
}

TEST(FileStream, AWorkFileIsANewFileWhateverStoodAtItsName)
{
    // What someone may have put at a work name before the program makes it.
    enum EPlanted { kNothing, kStaleFile, kLinkToFile, kLinkToNothing };
    // Whatever was planted, the name must end as a new, empty, plain file: no stale bytes, no
    // writing through a link into notes.txt and no creating the dangling link's target.
    for (const EPlanted planted : {kNothing, kStaleFile, kLinkToFile, kLinkToNothing}) {
        SCOPED_TRACE(planted);
        CTempDir dir;
        const std::string work = dir.File("~w.dbf");
        const std::string notes = dir.File("notes.txt");
        WriteWholeFile(notes, "the owner's notes");
        if (planted == kStaleFile)
            WriteWholeFile(work, "left by an earlier run");
        if (planted == kLinkToFile)
            std::filesystem::create_symlink(ResolvePath(notes), ResolvePath(work));
        if (planted == kLinkToNothing)
            std::filesystem::create_symlink(ResolvePath(dir.File("elsewhere.txt")), ResolvePath(work));
        auto stream = CFileStream::Open(work, FileMode::CreateWork);
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->Size(), 0);
        ASSERT_TRUE(stream->WriteExact("table bytes", 11));
        stream.reset();
        EXPECT_FALSE(std::filesystem::is_symlink(ResolvePath(work)));
        EXPECT_EQ(ReadWholeFile(work), "table bytes");
        EXPECT_EQ(ReadWholeFile(notes), "the owner's notes");
        EXPECT_FALSE(PathExists(dir.File("elsewhere.txt")));
    }
    // A folder of the name is nobody's work file: it stays, and the creation fails.
    CTempDir dir;
    std::filesystem::create_directory(ResolvePath(dir.File("~w.dbf")));
    int error = 0;
    // A folder at the name is not replaced; the open fails with a nonzero error.
    EXPECT_FALSE(CFileStream::Open(dir.File("~w.dbf"), FileMode::CreateWork, &error));
    EXPECT_NE(error, 0);
    EXPECT_TRUE(std::filesystem::is_directory(ResolvePath(dir.File("~w.dbf"))));
}

TEST(FileStream, AWorkFileIsLeftOnlyOnceItsCreatorLetsGo)
{
    CTempDir dir;
    const std::string work = dir.File("~w.dbf");
    COtherProgram other;
    ASSERT_TRUE(other.Start([&] {
        // The static keeps the stream open after the lambda returns, so the work file stays held
        // until Release.
        static std::unique_ptr<CFileStream> held;
        held = CFileStream::Open(work, FileMode::CreateWork);
        return held != nullptr;
    }));
    // A work file counts as left only once no one holds it.
    EXPECT_FALSE(CLeftWorkFile(ResolvePath(work)));
    ASSERT_TRUE(other.Release());
    EXPECT_TRUE(CLeftWorkFile(ResolvePath(work)));
    // A link is nobody's work file to take.
    std::filesystem::create_symlink(ResolvePath(work), ResolvePath(dir.File("~l.dbf")));
    // A link at a work name is never reported as left.
    EXPECT_FALSE(CLeftWorkFile(ResolvePath(dir.File("~l.dbf"))));
}

TEST(FileStream, WhatAKilledAtomicWriteLeftGoesWithTheNextWriteOfTheFile)
{
    CTempDir dir;
    const std::string map = dir.File("m.map");
    WriteWholeFile(map, "old map");
    // A write killed before its rename, and one of a program still writing.
    CChildProcesses killed;
    // The child begins an atomic write, writes part of it and exits through _exit without
    // finishing, so its temporary is never renamed or removed.
    ASSERT_TRUE(killed.Start([&] {
        std::string temp;
        auto stream = BeginAtomicWrite(map, &temp);
        if (!stream || !stream->WriteExact("half", 4))
            return false;
        ::_exit(0);
    }));
    ASSERT_TRUE(killed.WaitAll());
    std::string live;
    auto living = BeginAtomicWrite(map, &live);
    ASSERT_TRUE(living);
    const auto leftovers = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(ResolvePath(dir.Path())))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // Only two entries remain, the map and the live temporary, so the killed write's temporary is
    // not among them.
    ASSERT_EQ(leftovers().size(), 2u); // the map and this program's temporary
    // A backup a journal may yet need is never such a leftover.
    WriteWholeFile(map + ".~999999999_old0", "old map");
    ASSERT_TRUE(WriteFileAtomically(map, [](CStream& s) { return s.WriteExact("new map", 7); }));
    EXPECT_EQ(ReadWholeFile(map), "new map");
    std::vector<std::string> names = leftovers();
    // The folder now holds the map, the temporary of the write still in progress and the backup;
    // none of these is taken for a leftover.
    EXPECT_EQ(names.size(), 3u);
    EXPECT_TRUE(PathExists(live));
    EXPECT_TRUE(PathExists(map + ".~999999999_old0"));
    // The living write is abandoned so its temporary does not outlive the test.
    AbandonAtomicWrite(std::move(living), live);
}

TEST(FileStream, AFileSystemThatRefusesLocksIsToldInLithuanian)
{
    // As a file system without byte-range locks answers.
    for (const int refusal : {EINVAL, ENOLCK, EOPNOTSUPP}) {
        SCOPED_TRACE(refusal);
        CScriptedUserServices ui;
        ShowLockFailure(refusal);
        ASSERT_EQ(ui.messages.size(), 1u);
        const std::string& said = ui.messages[0].text;
        // For these refusals the message must not repeat the system's strerror text, but must name
        // the file system in Lithuanian.
        EXPECT_EQ(said.find(std::strerror(refusal)), std::string::npos) << said;
        EXPECT_NE(said.find(Utf8ToCp1257("failų sistema")), std::string::npos) << said;
    }
    // A full disk is told as a full disk.
    EXPECT_EQ(SystemErrorText(ENOSPC), Utf8ToCp1257("diske nebėra vietos"));
    EXPECT_EQ(SystemErrorText(EIO), Utf8ToCp1257("disko įvesties ar išvesties klaida"));
}
