/*
 * Keeps the list of map links. Each link is a .mln profile file that holds a title and a map path,
 * read from the user folder and the program folder. Titles, absolute map paths and link file paths
 * sit in three vectors kept in step by Append and RemoveAt, so one index names the same link in
 * all three. LoadMapLinks fills the list. Adding, renaming and deleting write the link files
 * through UpdateProgramIniFile and then change the list to match.
 */
#include "shell/MapLinks.h"

#include "core/FileUtil.h"
#include "platform/AppFolders.h"
#include "platform/Codepage.h"
#include "platform/IniFile.h"
#include "platform/Path.h"
#include "platform/Strings.h"
#include "platform/UserServices.h"
#include "shell/ProgramIniFile.h"

#include <algorithm>

namespace {

constexpr char kSection[] = "MapLink";
constexpr size_t kTitleCap = 100;
constexpr size_t kPathCap = 260;
constexpr int kAlreadyLinked = 1068;
constexpr int kCannotRemoveFile = 1114;

constexpr char kRemovedKey[] = "Removed";

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::any_of(names.begin(), names.end(),
                       [&name](const std::string& n) { return EqualsNoCase1257(n, name); });
}

// The folder holds a link file of that name; letter case is ignored, as
// the scan ignores it.
bool HasLinkFile(const std::string& folder, const std::string& fileName)
{
    // Rescans the folder on each call.
    return Contains(FindMatchingFiles(folder + "*.mln"), fileName);
}

} // namespace

// The user folder is scanned first, so its file shadows a program-folder file of the same name,
// with case ignored. A shadowing file with Removed set hides the link entirely. A stored relative
// path is made absolute against the program folder, the folder AddMapLink makes it relative to.
void CMapLinks::LoadMapLinks()
{
    m_titles.clear();
    m_mapPaths.clear();
    m_linkFiles.clear();
    const std::string programFolder = GetProgramFolder();
    std::vector<std::string> seen;
    for (const std::string& folder : {GetUserFolder(), programFolder}) {
        for (const std::string& name : FindMatchingFiles(folder + "*.mln")) {
            if (Contains(seen, name))
                continue;
            seen.push_back(name);
            const std::string linkFile = folder + name;
            // The user removed the program folder's link of this name.
            if (GetPrivateProfileInt(kSection, kRemovedKey, 0, linkFile) != 0)
                continue;
            Append(GetPrivateProfileString(kSection, "Title", "", linkFile, kTitleCap),
                   MakeAbsolutePath(GetPrivateProfileString(kSection, "Path", "", linkFile, kPathCap), programFolder),
                   linkFile);
        }
    }
}

std::string CMapLinks::GetTitle(int index) const
{
    // An index out of range gives an empty string, and the same holds for the two getters that
    // follow.
    return index >= 0 && index < GetCount() ? m_titles[static_cast<size_t>(index)] : std::string();
}

std::string CMapLinks::GetMapPath(int index) const
{
    return index >= 0 && index < GetCount() ? m_mapPaths[static_cast<size_t>(index)] : std::string();
}

std::string CMapLinks::GetLinkFilePath(int index) const
{
    return index >= 0 && index < GetCount() ? m_linkFiles[static_cast<size_t>(index)] : std::string();
}

bool CMapLinks::IsMapLinked(const std::string& mapPath) const
{
    return std::any_of(m_mapPaths.begin(), m_mapPaths.end(),
                       [&mapPath](const std::string& p) { return EqualPathsNoCase(p, mapPath); });
}

bool CMapLinks::HasTitle(const std::string& title) const
{
    // Titles compare exactly, letter case included, unlike link file names.
    return std::find(m_titles.begin(), m_titles.end(), title) != m_titles.end();
}

int CMapLinks::AddMapLink(const std::string& mapPath)
{
    if (IsMapLinked(mapPath)) {
        AppMessageBox(kAlreadyLinked, MB_OK | MB_ICONWARNING);
        return -1;
    }
    const std::string plainTitle = GetPathTitle(mapPath);
    std::string title = plainTitle;
    // A taken title gets a number: with City and City (2) already listed, a new City map is titled
    // City (3).
    for (int n = 2; HasTitle(title); ++n)
        title = plainTitle + " (" + std::to_string(n) + ")";

    // A name free in both folders, so the new link shadows no other.
    std::string fileName = plainTitle + ".mln";
    std::vector<std::string> taken = FindMatchingFiles(GetUserFolder() + "*.mln");
    const std::vector<std::string> programLinks = FindMatchingFiles(GetProgramFolder() + "*.mln");
    taken.insert(taken.end(), programLinks.begin(), programLinks.end());
    // A file name taken in either folder gets a number: City.mln gives City_2.mln, then
    // City_3.mln.
    for (int n = 2; Contains(taken, fileName); ++n)
        fileName = plainTitle + "_" + std::to_string(n) + ".mln";

    const std::string relative = MakeRelativePath(mapPath, GetProgramFolder());
    if (!UpdateProgramIniFile(fileName, [&](CIniFile& ini) {
            ini.SetString(kSection, "Title", plainTitle);
            ini.SetString(kSection, "Path", relative);
        }))
        return -1;
    // The list records the writable file of that name and returns the new link's index. It returns
    // -1 when the map is already linked or the file could not be written.
    Append(title, mapPath, WritableProgramFile(fileName));
    return GetCount() - 1;
}

bool CMapLinks::RenameMapLink(int index, const std::string& title)
{
    if (index < 0 || index >= GetCount())
        return false;
    // The link file's name is kept. After the write, the list points at the writable file of that
    // name.
    const std::string fileName = GetPathFileName(m_linkFiles[static_cast<size_t>(index)]);
    if (!UpdateProgramIniFile(fileName, [&](CIniFile& ini) { ini.SetString(kSection, "Title", title); }))
        return false;
    m_titles[static_cast<size_t>(index)] = title;
    m_linkFiles[static_cast<size_t>(index)] = WritableProgramFile(fileName);
    return true;
}

bool CMapLinks::DeleteMapLink(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    const std::string& linkFile = m_linkFiles[static_cast<size_t>(index)];
    const std::string fileName = GetPathFileName(linkFile);
    if (HasLinkFile(GetProgramFolder(), fileName)) {
        // The program folder is not the user's to change: the user folder's
        // file of the name, which shadows it, says the link is gone.
        if (!UpdateProgramIniFile(fileName, [](CIniFile& ini) {
                ini.DeleteSection(kSection);
                ini.SetInt(kSection, kRemovedKey, 1);
            }))
            return false;
    } else if (PathExists(linkFile) && !RemoveFile(linkFile)) {
        AppMessageBoxArg(kCannotRemoveFile, linkFile, MB_OK | MB_ICONWARNING);
        return false;
    }
    RemoveAt(index);
    return true;
}

void CMapLinks::Append(std::string title, std::string mapPath, std::string linkFile)
{
    m_titles.push_back(std::move(title));
    m_mapPaths.push_back(std::move(mapPath));
    m_linkFiles.push_back(std::move(linkFile));
}

void CMapLinks::RemoveAt(int index)
{
    // index must be valid; every caller checks it first.
    const auto at = static_cast<ptrdiff_t>(index);
    m_titles.erase(m_titles.begin() + at);
    m_mapPaths.erase(m_mapPaths.begin() + at);
    m_linkFiles.erase(m_linkFiles.begin() + at);
}
