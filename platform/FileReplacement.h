#pragma once

#include <string>
#include <vector>

// Puts written files in the place of old ones as one change: the written
// files are forced to the disk, every old file steps aside under a backup
// name, the written ones are renamed in, and only then are the backups
// removed. Should a step fail, what was renamed in goes back to its
// written name and the old files come back, so the files read exactly as
// before or exactly as after, never a mix. Paths are stored paths.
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
