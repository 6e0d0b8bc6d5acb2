#pragma once

#include <functional>
#include <string>
#include <vector>

// Puts written files in the place of old ones as one change: the written
// files are forced to the disk, every old file steps aside under a backup
// name, the written ones are renamed in, and only then are the backups
// removed. Should a step fail, what was renamed in goes back to its
// written name and the old files come back, so the files read exactly as
// before or exactly as after, never a mix. Paths are stored paths; a
// symbolic link's target is replaced, the link stays.
//
// A program killed among the renames cannot put things back itself: a
// journal beside the files (<stem>.~replace) lists the renames for the
// whole commit, by names within its folder, with the size and a digest of
// every written file (taken as it was written) and of every old file
// whose bytes are known (else its device, inode, size and modification
// time, which its step aside keeps), and the next open of any of the files
// puts them right: forward when every target holds what the commit put
// there or the journal records that every rename was in, else back to the
// old files, and only over targets that hold the written file or nothing.
// Targets that hold anything else (a file put there since), and journals
// not sealed with this user's own secret, are left as they are and the
// user is told.
class CFileReplacement {
public:
    // The written file from takes the place of to, which need not exist.
    // A from that does not exist is passed over (a memo file not written).
    // With keepOldAs the old file is kept under that name (beside to)
    // instead of going; a file of that name goes with the change.
    void Replace(std::string from, std::string to, std::string keepOldAs = std::string());
    // The old file goes with the change, and comes back should it fail;
    // with keepAs it takes that name instead.
    void Remove(std::string old, std::string keepAs = std::string());

    // False when anything failed; everything is then as it was, and the
    // written files are still at their written names.
    bool Commit();
    // The file that could not be put in place or stepped aside (for a
    // message), and the system's error number for it.
    const std::string& GetFailedPath() const { return m_failed; }
    int GetFailedError() const { return m_error; }
    // The commit told the user why it failed already.
    bool FailureTold() const { return m_told; }
    // Tells the user that the commit failed (1027 with the file), unless
    // the commit told why already.
    void ShowFailure() const;
    // Removes the written files of a commit not made or failed, but none
    // that a journal left behind still names.
    void Discard();
    // The failed commit left its journal, which names the written files.
    bool WrittenFilesNamed() const { return m_journalLeft; }

private:
    struct CStep {
        std::string from; // empty: a removal
        std::string to;
        std::string keep; // where the old file stays; empty when it goes
    };
    std::vector<CStep> m_steps;
    std::string m_failed;
    int m_error = 0;
    bool m_told = false;
    bool m_journalLeft = false;
};

// Commits of this process whose renames the system did not confirm on the
// disk (the user was warned); a caller that would report success compares
// it before and after.
int CommitsNotConfirmedOnDisk();

// Finishes a replacement of files beside path that its program left
// half done, waiting as for a lock while another program is still
// committing (or finishing) it. False when a journal stays behind.
bool RecoverInterruptedReplacement(const std::string& path);
// One look for a Linux path, no waiting; no journal costs one lstat.
enum class ERecovery {
    kNoJournal,
    kFinished,
    kBusy, // being committed or put right by another program
    kLeft, // not to be followed, or not finished; the user was told
};
ERecovery RecoverInterruptedReplacementNative(const std::string& nativePath);
// The same, waiting as for a lock while the answer is kBusy; says why
// when it gives up.
ERecovery SettleReplacementNative(const std::string& nativePath);

// Tests stop a commit where a kill would: the hook hears the number of
// renames done before each rename, once more after the last of them, and
// with one more once the commit point is in the journal (which is still
// there).
void SetCommitHookForTesting(std::function<void(int renamesDone)> hook);

// Removes what writes of the file at nativeTarget that were cut short left
// beside it (their temporaries, written files brought beside a link's
// target), once no journal may name them and no live program holds them.
void RemoveLeftWorkFilesBeside(const std::string& nativeTarget);
