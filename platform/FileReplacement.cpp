#include "platform/FileReplacement.h"

#include "platform/Path.h"
#include "platform/Stream.h"

#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxBackupTries = 1000;

// A free name beside the file for it to stand aside under.
std::string BackupName(const std::string& native)
{
    const std::string stem = native + ".~" + std::to_string(::getpid()) + "_old";
    for (int n = 0; n < kMaxBackupTries; ++n) {
        const std::string candidate = stem + std::to_string(n);
        struct stat st;
        if (::lstat(candidate.c_str(), &st) != 0)
            return candidate;
    }
    return std::string();
}

} // namespace

void CFileReplacement::Replace(std::string from, std::string to)
{
    m_steps.push_back({std::move(from), std::move(to)});
}

void CFileReplacement::Remove(std::string old)
{
    m_steps.push_back({std::string(), std::move(old)});
}

bool CFileReplacement::Commit()
{
    m_failed.clear();
    std::vector<CStep> steps;
    for (const CStep& step : m_steps) {
        if (!step.from.empty() && !PathExists(step.from))
            continue;
        // A folder of the name is no file to replace.
        if (IsFolder(step.to)) {
            m_failed = step.to;
            return false;
        }
        steps.push_back(step);
    }
    // What is written reaches the disk before any name changes.
    for (const CStep& step : steps)
        if (!step.from.empty() && !SyncFileAt(step.from)) {
            m_failed = step.from;
            return false;
        }

    struct CAside {
        std::string old, backup; // stored paths
    };
    std::vector<CAside> aside;
    std::vector<const CStep*> placed;
    std::set<std::string> folders; // a file of each, Linux form
    bool done = true;
    for (const CStep& step : steps) {
        if (!PathExists(step.to))
            continue;
        // The old file by the name it has on disk, which may differ in letter case.
        const std::string native = ResolvePath(step.to);
        const std::string backup = BackupName(native);
        const std::string old = FromNativePath(native);
        if (backup.empty() || !RenameFile(old, FromNativePath(backup))) {
            m_failed = step.to;
            done = false;
            break;
        }
        aside.push_back({old, FromNativePath(backup)});
        folders.insert(native);
    }
    for (const CStep& step : steps) {
        if (!done)
            break;
        if (step.from.empty())
            continue;
        if (!RenameFile(step.from, step.to)) {
            m_failed = step.to;
            done = false;
            break;
        }
        placed.push_back(&step);
        folders.insert(ResolvePath(step.to));
    }
    if (!done) {
        for (auto it = placed.rbegin(); it != placed.rend(); ++it)
            RenameFile((*it)->to, (*it)->from);
        for (auto it = aside.rbegin(); it != aside.rend(); ++it)
            RenameFile(it->backup, it->old);
        return false;
    }
    for (const std::string& file : folders)
        SyncFolderOf(file);
    for (const CAside& file : aside)
        RemoveFile(file.backup);
    m_steps.clear();
    return true;
}
