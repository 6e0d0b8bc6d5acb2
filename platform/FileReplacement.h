#pragma once

#include <functional>
#include <string>
#include <vector>

// Puts written files in the place of old ones as one change: the written
// files are forced to the disk, every old file steps aside under a backup
// name, the written ones are renamed in, and only then are the backups
// removed. Should a step fail, what was renamed in goes back to its
// written name and the old files come back, so the files read exactly as
// before or exactly as after, never a mix. Paths are stored paths.
//
// A program killed among the renames cannot put things back itself: a
// journal beside the files (<stem>.~replace) lists the renames for the
// whole commit, and the next open of any of the files puts them right.
class CFileReplacement {
public:
    // The written file from takes the place of to, which need not exist.
    // A from that does not exist is passed over (a memo file not written).
    void Replace(std::string from, std::string to);
    // The old file goes with the change, and comes back should it fail.
    void Remove(std::string old);

    // False when anything failed; everything is then as it was, and the
    // written files are still at their written names.
    bool Commit();
    // The file that could not be put in place or stepped aside (for a message).
    const std::string& GetFailedPath() const { return m_failed; }

private:
    struct CStep {
        std::string from; // empty: a removal
        std::string to;
    };
    std::vector<CStep> m_steps;
    std::string m_failed;
};

// Finishes a replacement of files beside path that its program left
// half done: when every written file was put in place the old ones go,
// else the old files come back. A commit still running (its journal
// locked) is left alone. False when a journal stays behind.
bool RecoverInterruptedReplacement(const std::string& path);
// The same for a Linux path; no journal costs one lstat.
enum class ERecovery { kNoJournal, kFinished, kLeft };
ERecovery RecoverInterruptedReplacementNative(const std::string& nativePath);

// Tests stop a commit where a kill would: the hook hears the number of
// renames done before each rename, and once more after the last of them
// while the journal is still there.
void SetCommitHookForTesting(std::function<void(int renamesDone)> hook);
