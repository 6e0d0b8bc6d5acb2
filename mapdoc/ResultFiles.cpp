#include "mapdoc/ResultFiles.h"

#include "core/FileUtil.h"
#include "platform/Codepage.h"
#include "platform/FileReplacement.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/Stream.h"
#include "platform/UserServices.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kMaxTitleTries = 1000;

// The files that make up a layer with the data file's extension, beside it.
std::vector<std::string> CompanionsOf(const std::string& extension)
{
    if (EqualsNoCase1257(extension, "gdb"))
        return {"vec", "dbf", "fpt", "spx"};
    if (EqualsNoCase1257(extension, "shp"))
        return {"shx", "dbf", "fpt", "spx"};
    if (EqualsNoCase1257(extension, "dbf") || EqualsNoCase1257(extension, "trk"))
        return {"fpt", "spx"};
    return {};
}

bool Contains(const std::vector<std::string>& extensions, const std::string& extension)
{
    return std::any_of(extensions.begin(), extensions.end(),
                       [&extension](const std::string& e) { return EqualsNoCase1257(e, extension); });
}

void RemoveMatching(const std::string& folder, const std::string& pattern)
{
    for (const std::string& name : FindMatchingFiles(folder + pattern))
        RemoveFile(folder + name);
}

// The file a writer of a temporary title holds while it lives, beside its
// files ("~" before the title, as its writers' own work files).
constexpr char kWriterHoldExtension[] = ".lck";

std::string WriterHoldOf(const std::string& folder, const std::string& tempTitle)
{
    return folder + "~" + tempTitle + kWriterHoldExtension;
}

// The number of the process a file of a temporary title belongs to:
// "~<title>_<pid>_<n>.<anything>", or "~" before that for its writers'
// own work files; 0 for any other name. With tempTitle, the temporary
// title "~<title>_<pid>_<n>" it belongs to.
long WriterOf(const std::string& name, const std::string& title, std::string* tempTitle = nullptr)
{
    const size_t start = name.starts_with("~~") ? 2 : name.starts_with("~") ? 1 : 0;
    if (start == 0 || name.size() < start + title.size() + 1 ||
        !EqualsNoCase1257(std::string_view(name).substr(start, title.size()), title) ||
        name[start + title.size()] != '_')
        return 0;
    const std::string_view rest = std::string_view(name).substr(start + title.size() + 1);
    const size_t pidEnd = rest.find('_');
    const size_t numberEnd = rest.find('.');
    const auto digits = [](std::string_view text) {
        return !text.empty() && text.size() <= 10 &&
               std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (pidEnd == std::string_view::npos || numberEnd == std::string_view::npos || numberEnd < pidEnd ||
        !digits(rest.substr(0, pidEnd)) || !digits(rest.substr(pidEnd + 1, numberEnd - pidEnd - 1)))
        return 0;
    if (tempTitle)
        *tempTitle = name.substr(start - 1, title.size() + 2 + numberEnd);
    return std::strtol(std::string(rest.substr(0, pidEnd)).c_str(), nullptr, 10);
}

} // namespace

CResultFiles::CResultFiles(std::string path) : m_path(std::move(path))
{
    const size_t separator = m_path.find_last_of("\\/");
    m_folder = separator == std::string::npos ? std::string() : m_path.substr(0, separator + 1);
    m_title = GetPathTitle(m_path);
    m_extension = GetPathExtension(m_path);
}

std::vector<std::string> CResultFiles::LayerFiles(const std::string& path)
{
    std::vector<std::string> files{path};
    for (const std::string& extension : CompanionsOf(GetPathExtension(path)))
        files.push_back(MakePathWithExtension(path, "." + extension));
    return files;
}

std::string CResultFiles::ExistingLayerFile(const std::string& path)
{
    // An old file that a replacement cut short left aside is the layer's still.
    RecoverInterruptedReplacement(path);
    for (const std::string& file : LayerFiles(path))
        if (PathExists(file))
            return file;
    return {};
}

CResultFiles::~CResultFiles()
{
    Discard();
}

bool CResultFiles::Reserve()
{
    Discard();
    if (m_title.empty() || m_extension.empty())
        return false;
    RemoveFilesOfGoneWriters();
    const std::string stem = "~" + m_title + "_" + std::to_string(::getpid()) + "_";
    for (int n = 0; n < kMaxTitleTries; ++n) {
        const std::string title = stem + std::to_string(n);
        // Left over from a program that ended abruptly: not to be taken along.
        if (FileExists(m_folder + title + ".*") || PathExists(WriterHoldOf(m_folder, title)))
            continue;
        const std::string path = m_folder + title + "." + m_extension;
        // Held before any file of the title is made, and until the last goes:
        // a writer of another machine or process namespace, whose number
        // means nothing here, is known to live by it.
        m_writerHold = CFileStream::Open(WriterHoldOf(m_folder, title), FileMode::CreateWork);
        if (!m_writerHold)
            return false;
        int error = 0;
        if (CFileStream::Open(path, FileMode::CreateNew, &error)) {
            m_tempTitle = title;
            m_writePath = path;
            return true;
        }
        ReleaseWriterHold(title);
        if (error != EEXIST)
            return false;
    }
    return false;
}

void CResultFiles::ReleaseWriterHold(const std::string& tempTitle)
{
    if (!m_writerHold)
        return;
    RemoveFile(WriterHoldOf(m_folder, tempTitle));
    m_writerHold.reset();
}

std::string CResultFiles::Target(const std::string& extension) const
{
    return m_folder + m_title + "." + extension;
}

std::string CResultFiles::Temporary(const std::string& extension) const
{
    return m_folder + m_tempTitle + "." + extension;
}

std::vector<std::string> CResultFiles::WrittenExtensions() const
{
    std::vector<std::string> extensions;
    bool dataFile = false;
    for (const std::string& name : FindMatchingFiles(m_folder + m_tempTitle + ".*")) {
        std::string extension = name.substr(m_tempTitle.size() + 1);
        if (EqualsNoCase1257(extension, m_extension))
            dataFile = true;
        else
            extensions.push_back(std::move(extension));
    }
    // The data file goes last: a reader finds the layer only once all is there.
    if (dataFile)
        extensions.push_back(m_extension);
    return extensions;
}

bool CResultFiles::Commit()
{
    const CMessageCounter told;
    const bool done = CommitFiles();
    m_told = !done && told.GetCount() > 0;
    return done;
}

bool CResultFiles::CommitFiles()
{
    if (m_tempTitle.empty())
        return false;
    const std::vector<std::string> written = WrittenExtensions();
    // The empty data file Reserve made is no layer: a writer that could not
    // put its files in place left it so.
    FileStamp stamp;
    if (!Contains(written, m_extension) || !GetFileStamp(Temporary(m_extension), stamp) || stamp.size == 0) {
        Discard();
        return false;
    }
    // The old files of the layer's kind that are not written again go with
    // the change: an index or memo file of the old data would not match.
    CFileReplacement replacement;
    for (const std::string& extension : written)
        replacement.Replace(Temporary(extension), Target(extension));
    for (const std::string& extension : CompanionsOf(m_extension))
        if (!Contains(written, extension) && PathExists(Target(extension)))
            replacement.Remove(Target(extension));
    // Another program with the old layer open would go on writing into
    // files that lose their names: the commit waits until it lets go, and
    // refuses when it does not. Held in the order the openers take them.
    std::vector<std::string> targets = LayerFiles(m_path);
    for (const std::string& extension : written)
        if (!Contains(CompanionsOf(m_extension), extension) && !EqualsNoCase1257(extension, m_extension))
            targets.push_back(Target(extension));
    CFilesHeldAlone held;
    if (!held.Hold(targets)) {
        held.ShowFailure();
        Discard();
        return false;
    }
    if (!replacement.Commit()) {
        // Written files a journal still names stay for it.
        if (replacement.WrittenFilesNamed()) {
            RemoveMatching(m_folder, "~" + m_tempTitle + ".*");
            ReleaseWriterHold(m_tempTitle);
            m_tempTitle.clear();
            m_writePath.clear();
        }
        Discard();
        return false;
    }
    ReleaseWriterHold(m_tempTitle);
    m_tempTitle.clear();
    m_writePath.clear();
    return true;
}

void CResultFiles::RemoveFilesOfGoneWriters() const
{
    // Not while a replacement of the layer is left half made: its journal
    // may name them.
    if (!RecoverInterruptedReplacement(m_path))
        return;
    std::map<std::string, std::vector<std::string>> byWriter;
    for (std::string& name : FindMatchingFiles(m_folder + "~*" + m_title + "_*")) {
        std::string tempTitle;
        if (WriterOf(name, m_title, &tempTitle) != 0)
            byWriter[tempTitle].push_back(std::move(name));
    }
    for (const auto& [tempTitle, names] : byWriter) {
        const std::string hold = WriterHoldOf(m_folder, tempTitle);
        if (PathExists(hold)) {
            // Its writer's hold had alone: no writer anywhere has them.
            const CLeftWorkFile left(ResolvePath(hold));
            if (!left)
                continue;
            for (const std::string& name : names)
                if (!EqualsNoCase1257(m_folder + name, hold))
                    RemoveFile(m_folder + name);
            RemoveFile(hold);
        } else if (IsProcessGone(WriterOf(names.front(), m_title))) {
            // Made before writers held their titles, or the hold already
            // gone with the rest: its number is all there is to go by.
            for (const std::string& name : names)
                RemoveFile(m_folder + name);
        }
    }
}

void CResultFiles::Discard()
{
    if (m_tempTitle.empty())
        return;
    RemoveMatching(m_folder, m_tempTitle + ".*");
    // The work files of writers that write beside their file and rename.
    RemoveMatching(m_folder, "~" + m_tempTitle + ".*");
    ReleaseWriterHold(m_tempTitle);
    m_tempTitle.clear();
    m_writePath.clear();
}
