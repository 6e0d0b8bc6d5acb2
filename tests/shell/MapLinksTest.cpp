/*
 * Tests CMapLinks and CConfigFile against a program folder and a user folder, both made under a
 * temporary directory. Link files ending in .mln are read from the user folder first. A user file
 * hides a program-folder file of the same name in any letter case, and relative map paths are
 * resolved against the program folder. Adding, renaming and deleting write to the user folder, and
 * the tests check that program-folder files stay as they were. CConfigFile reads the program
 * folder's file until the first write, which goes to a copy in the user folder.
 */
#include "shell/ConfigFile.h"
#include "shell/MapLinks.h"

#include "platform/AppFolders.h"
#include "platform/IniFile.h"
#include "platform/Path.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using Ids = std::vector<unsigned>;

// A program folder and a user folder of the test's own.
class MapLinksTest : public ::testing::Test {
protected:
    // Points the program and user folders at two subfolders of the test's temporary directory.
    // These are global settings, so the destructor sets them back to empty.
    MapLinksTest()
    {
        MakeFolder(ProgramFile(""));
        MakeFolder(UserFile(""));
        SetProgramFolderForTesting(ProgramFile(""));
        SetUserFolderForTesting(UserFile(""));
    }
    ~MapLinksTest() override
    {
        SetProgramFolderForTesting("");
        SetUserFolderForTesting("");
    }

    std::string ProgramFile(const std::string& name) const { return m_dir.File("program/" + name); }
    std::string UserFile(const std::string& name) const { return m_dir.File("user/" + name); }
    static void WriteLink(const std::string& file, const std::string& title, const std::string& path)
    {
        // Writes a link file in INI layout with CRLF line ends.
        WriteWholeFile(file, "[MapLink]\r\nTitle=" + title + "\r\nPath=" + path + "\r\n");
    }
    static std::string Key(const std::string& file, const char* key)
    {
        return GetPrivateProfileString("MapLink", key, "<none>", file);
    }
    // Writes into the user folder fail: its path runs through a file.
    void BreakUserFolder()
    {
        WriteWholeFile(m_dir.File("blocked"), "");
        // The name blocked belongs to a file, so no folder can be made under it and each write to
        // the user folder fails.
        SetUserFolderForTesting(m_dir.File("blocked/user/"));
    }

    CTempDir m_dir;
    CScriptedUserServices ui;
    CMapLinks links;
};

TEST_F(MapLinksTest, ScanReadsTheUserFolderFirstAndResolvesAgainstTheProgramFolder)
{
    WriteLink(ProgramFile("b.mln"), "Kaunas", "..\\data\\m.map");
    WriteLink(ProgramFile("A.MLN"), "Vilnius", "maps\\vilnius.map");
    WriteLink(ProgramFile("shadowed.mln"), "Old title", "old.map");
    WriteLink(UserFile("Shadowed.mln"), "New title", "/elsewhere/new.map");
    // A title of 150 characters with an empty path.
    WriteLink(UserFile("empty.mln"), std::string(150, 'T'), "");
    // Not an .mln file, so it is not a link.
    WriteWholeFile(ProgramFile("notes.txt"), "");

    // Wherever the program was started.
    char old[4096];
    // The scan runs from the root directory to show that relative paths resolve against the
    // program folder, not the working directory.
    ASSERT_TRUE(getcwd(old, sizeof old));
    ASSERT_EQ(chdir("/"), 0);
    links.LoadMapLinks();
    ASSERT_EQ(chdir(old), 0);

    // There are four links: the user folder's empty and Shadowed, then the program folder's A.MLN
    // and b.mln. Shadowed.mln hides shadowed.mln, and notes.txt is skipped. Within each folder the
    // order ignores letter case.
    ASSERT_EQ(links.GetCount(), 4);
    EXPECT_EQ(links.GetTitle(0), std::string(99, 'T')); // the 100-character buffer
    EXPECT_EQ(links.GetMapPath(0), ProgramFile(""));    // an empty Path still makes a link
    EXPECT_EQ(links.GetLinkFilePath(0), UserFile("empty.mln"));
    EXPECT_EQ(links.GetTitle(1), "New title");
    EXPECT_EQ(links.GetMapPath(1), "/elsewhere/new.map");
    EXPECT_EQ(links.GetTitle(2), "Vilnius");
    EXPECT_EQ(links.GetLinkFilePath(2), ProgramFile("A.MLN"));
    EXPECT_EQ(links.GetTitle(3), "Kaunas");
    // The relative path ..\data\m.map in b.mln is taken from the program folder, which puts it in
    // the temporary directory's data folder.
    EXPECT_EQ(ResolvePath(links.GetMapPath(3)), ResolvePath(m_dir.File("data/m.map")));
    // IsMapLinked compares paths without regard to letter case.
    EXPECT_TRUE(links.IsMapLinked(m_dir.File("DATA/M.map")));
    EXPECT_FALSE(links.IsMapLinked(m_dir.File("data/n.map")));
    // An index past the end gives an empty title.
    EXPECT_EQ(links.GetTitle(4), "");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(MapLinksTest, SameFileTitlesAreNumberedAndTheFilesKeepThePlainTitle)
{
    // Each added link returns its index. The same file name makes titles numbered from (2) and
    // link files numbered _2 and _3.
    EXPECT_EQ(links.AddMapLink(m_dir.File("north/Vilnius.map")), 0);
    EXPECT_EQ(links.AddMapLink(m_dir.File("south/Vilnius.map")), 1);
    EXPECT_EQ(links.AddMapLink("/maps/Vilnius.map"), 2);
    EXPECT_EQ(links.GetTitle(0), "Vilnius");
    EXPECT_EQ(links.GetTitle(1), "Vilnius (2)");
    EXPECT_EQ(links.GetTitle(2), "Vilnius (3)");
    EXPECT_EQ(links.GetLinkFilePath(0), UserFile("Vilnius.mln"));
    EXPECT_EQ(links.GetLinkFilePath(1), UserFile("Vilnius_2.mln"));
    EXPECT_EQ(links.GetLinkFilePath(2), UserFile("Vilnius_3.mln"));
    // The title written into every file stays plain, without the number.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Key(links.GetLinkFilePath(i), "Title"), "Vilnius");
    // Relative to the program folder where they share a folder, else as given.
    EXPECT_EQ(Key(UserFile("Vilnius_2.mln"), "Path"), "..\\south\\Vilnius.map");
    EXPECT_EQ(Key(UserFile("Vilnius_3.mln"), "Path"), "/maps/Vilnius.map");

    CMapLinks again;
    again.LoadMapLinks();
    ASSERT_EQ(again.GetCount(), 3);
    EXPECT_EQ(ResolvePath(again.GetMapPath(1)), ResolvePath(m_dir.File("south/Vilnius.map")));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(MapLinksTest, ALinkFileOfTheProgramFolderIsNotShadowed)
{
    WriteLink(ProgramFile("Kaunas.mln"), "Kaunas", "kaunas.map");
    links.LoadMapLinks();
    // A Kaunas.mln already exists in the program folder, so the new link gets Kaunas_2.mln and a
    // numbered title, and the program file keeps its path.
    EXPECT_EQ(links.AddMapLink("/other/Kaunas.map"), 1);
    EXPECT_EQ(links.GetTitle(1), "Kaunas (2)");
    EXPECT_EQ(links.GetLinkFilePath(1), UserFile("Kaunas_2.mln"));
    EXPECT_EQ(Key(ProgramFile("Kaunas.mln"), "Path"), "kaunas.map");
}

TEST_F(MapLinksTest, AMapLinkedTwiceInOtherLetterCaseIsRefused)
{
    EXPECT_EQ(links.AddMapLink("C:\\maps\\A.map"), 0);
    // Both spellings name the first map once case and slash direction are ignored, so each is
    // refused with message 1068 and no link file is written.
    EXPECT_EQ(links.AddMapLink("c:\\MAPS\\a.map"), -1);
    EXPECT_EQ(links.AddMapLink("c:/maps/A.MAP"), -1);
    EXPECT_EQ(ui.MessageIds(), (Ids{1068, 1068}));
    EXPECT_EQ(links.GetCount(), 1);
    EXPECT_FALSE(PathExists(UserFile("a_2.mln")));
}

TEST_F(MapLinksTest, RenameWritesTheUserCopyAndDeleteRemovesTheFile)
{
    WriteLink(ProgramFile("Kaunas.mln"), "Kaunas", "kaunas.map");
    links.LoadMapLinks();
    // Renaming a program-folder link writes a copy with the same file name into the user folder,
    // with the new title and the old path, and leaves the program file as it was.
    EXPECT_TRUE(links.RenameMapLink(0, "Kauno centras"));
    EXPECT_EQ(links.GetTitle(0), "Kauno centras");
    EXPECT_EQ(links.GetLinkFilePath(0), UserFile("Kaunas.mln"));
    EXPECT_EQ(Key(UserFile("Kaunas.mln"), "Title"), "Kauno centras");
    EXPECT_EQ(Key(UserFile("Kaunas.mln"), "Path"), "kaunas.map");
    EXPECT_EQ(Key(ProgramFile("Kaunas.mln"), "Title"), "Kaunas");
    // An index with no link behind it fails.
    EXPECT_FALSE(links.RenameMapLink(1, "nothing there"));

    CMapLinks again;
    again.LoadMapLinks();
    ASSERT_EQ(again.GetCount(), 1);
    EXPECT_EQ(again.GetTitle(0), "Kauno centras");

    ASSERT_EQ(links.AddMapLink("/maps/Vilnius.map"), 1);
    // Deleting a user-folder link removes its file.
    EXPECT_TRUE(links.DeleteMapLink(1));
    EXPECT_EQ(links.GetCount(), 1);
    EXPECT_FALSE(PathExists(UserFile("Vilnius.mln")));
    EXPECT_FALSE(links.DeleteMapLink(5));
    EXPECT_TRUE(ui.messages.empty());
}

// The program folder is not the user's: a link of it that the user
// removed, renamed first or not, stays away at the next start, and the
// program folder's files stay as they were.
TEST_F(MapLinksTest, ARemovedLinkOfTheProgramFolderStaysRemoved)
{
    WriteLink(ProgramFile("Kaunas.mln"), "Kaunas", "kaunas.map");
    WriteLink(ProgramFile("Vilnius.mln"), "Vilnius", "vilnius.map");
    WriteLink(ProgramFile("Alytus.mln"), "Alytus", "alytus.map");
    links.LoadMapLinks();
    ASSERT_EQ(links.GetCount(), 3);
    ASSERT_EQ(links.GetTitle(1), "Kaunas");
    // This link is deleted after being renamed, and the reload below shows that its rename does
    // not bring it back.
    ASSERT_TRUE(links.RenameMapLink(1, "Kauno centras"));
    EXPECT_TRUE(links.DeleteMapLink(1));
    ASSERT_EQ(links.GetTitle(1), "Vilnius");
    EXPECT_TRUE(links.DeleteMapLink(1));
    ASSERT_EQ(links.GetCount(), 1);

    CMapLinks again;
    again.LoadMapLinks();
    ASSERT_EQ(again.GetCount(), 1);
    EXPECT_EQ(again.GetTitle(0), "Alytus");
    EXPECT_EQ(Key(ProgramFile("Kaunas.mln"), "Title"), "Kaunas");
    EXPECT_EQ(Key(ProgramFile("Vilnius.mln"), "Path"), "vilnius.map");

    // The map linked again gets a link of its own.
    EXPECT_EQ(again.AddMapLink(ProgramFile("kaunas.map")), 1);
    CMapLinks third;
    third.LoadMapLinks();
    ASSERT_EQ(third.GetCount(), 2);
    EXPECT_EQ(third.GetTitle(0), "kaunas"); // the user folder's come first
    EXPECT_EQ(third.GetLinkFilePath(0), UserFile("kaunas_2.mln"));
    EXPECT_EQ(third.GetTitle(1), "Alytus");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(MapLinksTest, FailedWritesAreReportedAndChangeNothing)
{
    WriteLink(ProgramFile("Kaunas.mln"), "Kaunas", "kaunas.map");
    links.LoadMapLinks();
    BreakUserFolder();

    // With the user folder unwritable, adding fails with -1 and renaming fails, and each leaves
    // the list as it was.
    EXPECT_EQ(links.AddMapLink("/maps/Vilnius.map"), -1);
    EXPECT_EQ(links.GetCount(), 1);
    EXPECT_FALSE(links.RenameMapLink(0, "Kauno centras"));
    EXPECT_EQ(links.GetTitle(0), "Kaunas");
    EXPECT_EQ(links.GetLinkFilePath(0), ProgramFile("Kaunas.mln"));

    CConfigFile config("drel");
    EXPECT_FALSE(config.WriteInt("AddressToolbar", "InitiallyVisible", 1));
    // Each of the three failed writes, the configuration file's included, reports message 1045
    // once.
    EXPECT_EQ(ui.MessageIds(), (Ids{1045, 1045, 1045}));
}

TEST_F(MapLinksTest, ConfigurationFileIsNamedAfterTheProgramAndWrittenAsACopy)
{
    // The file name is the program name with its extension, if any, replaced by .cfg.
    EXPECT_EQ(CConfigFile("drel").GetFileName(), "drel.cfg");
    EXPECT_EQ(CConfigFile("Other.bin").GetFileName(), "Other.cfg");

    WriteWholeFile(ProgramFile("Other.cfg"), "[Options]\r\nLB_DBLCLK=1\r\n[AdminToolbar]\r\nHidden=0\r\n");
    const CConfigFile config("Other.bin");
    EXPECT_EQ(config.GetPath(), ProgramFile("Other.cfg"));
    EXPECT_EQ(config.GetInt("Options", "LB_DBLCLK", 0), 1);
    EXPECT_EQ(config.GetInt("AddressToolbar", "InitiallyVisible", -1), -1);

    // The first write moves the file to the user folder as a copy that keeps every key the program
    // folder's file held, and the program file gets no new key.
    EXPECT_TRUE(config.WriteInt("AddressToolbar", "InitiallyVisible", 1));
    EXPECT_EQ(config.GetPath(), UserFile("Other.cfg"));
    EXPECT_EQ(config.GetInt("AddressToolbar", "InitiallyVisible", -1), 1);
    EXPECT_EQ(config.GetInt("Options", "LB_DBLCLK", 0), 1);
    EXPECT_EQ(config.GetInt("AdminToolbar", "Hidden", 1), 0);
    EXPECT_EQ(GetPrivateProfileInt("AddressToolbar", "InitiallyVisible", -1, ProgramFile("Other.cfg")), -1);
    EXPECT_TRUE(ui.messages.empty());
}

} // namespace
