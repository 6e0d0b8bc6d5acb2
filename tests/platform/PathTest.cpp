/*
 * Checks how stored paths, written with backslashes, in any letter case or with a drive letter,
 * map onto the host file system. It covers lookups that ignore case, drive letters bound to
 * folders, resolution that keeps parts that do not exist, folding of dot folders into full paths,
 * and a rename that refuses to replace a taken name.
 */
#include "platform/Path.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

TEST(Path, StoredPathsFindFilesWhateverTheirCase)
{
    CTempDir dir;
    ASSERT_TRUE(PathExists(dir.Path()));
    WriteWholeFile(dir.File("Roads.DBF"), "x");
    WriteWholeFile(dir.File("roads.FPT"), "y");

    // Backslashes and letter case of the stored path do not matter.
    std::string stored = dir.Path() + "roads.dbf";
    for (char& c : stored)
        if (c == '/')
            c = '\\';
    EXPECT_TRUE(PathExists(stored));
    EXPECT_EQ(ReadWholeFile(stored), "x");

    // The extension may come with or without its dot. An existing sibling comes back in its
    // on-disk case (roads.FPT), while a missing one is built from the given name, so Roads.DBF
    // with .shx gives Roads.shx.
    EXPECT_EQ(FindSiblingByExtension(dir.File("roads.dbf"), "fpt"), dir.File("roads.FPT"));
    EXPECT_EQ(FindSiblingByExtension(dir.File("Roads.DBF"), ".shx"), dir.File("Roads.shx"));
}

TEST(Path, DriveLettersMapToFolders)
{
    CTempDir dir;
    WriteWholeFile(dir.File("x.gdb"), "g");
    // The drive is bound as q and then used as Q, so drive letters match in either case. The
    // binding is reset to the root at the end so later tests do not inherit it.
    SetDriveFolder('q', ResolvePath(dir.Path()));
    EXPECT_TRUE(PathExists("Q:\\X.GDB"));
    EXPECT_EQ(ReadWholeFile("q:/x.gdb"), "g");
    SetDriveFolder('Q', "/");
}

TEST(Path, ResolveKeepsWhatDoesNotExist)
{
    EXPECT_EQ(ResolvePath("relative\\name.txt"), "relative/name.txt");
    EXPECT_EQ(ResolvePath("/no/such//folder/"), "/no/such/folder/");
    // An empty path resolves to the current folder, a doubled slash collapses and a trailing slash
    // is kept.
    EXPECT_EQ(ResolvePath(""), ".");
}

TEST(Path, FullPathsFoldTheirDotFoldersWhateverTheCurrentFolder)
{
    CTempDir dir;
    ASSERT_TRUE(MakeFolder(dir.File("work")));
    // getcwd with a null buffer allocates the saved folder, which is why it is released with free
    // after the chdir back.
    char* before = ::getcwd(nullptr, 0);
    ASSERT_TRUE(before);
    ASSERT_EQ(::chdir(ResolvePath(dir.File("work")).c_str()), 0);
    const std::string here = MakeFullPath(".");
    const std::string up = MakeFullPath("..");
    const struct {
        const char* given;
        std::string full;
    } cases[] = {
        {"./demo.map", here + "/demo.map"},
        {"demo.map", here + "/demo.map"},
        {"sub/../demo.map", here + "/demo.map"},
        {"..\\in\\.\\roads.shp", up + "/in/roads.shp"},
        {"/a/./b/../c.map", "/a/c.map"},
        {"/../../x.map", "/x.map"},
        {"C:\\maps\\..\\..\\x.map", "C:/x.map"},
        {"c:/maps/", "c:/maps/"},
        {"\\\\server\\maps\\x.map", "/server/maps/x.map"},
    };
    // A .. at the root stays at the root, C:\maps\..\.. stops at the drive root C:/, and a leading
    // double backslash becomes a single slash.
    for (const auto& c : cases)
        EXPECT_EQ(MakeFullPath(c.given), c.full) << c.given;
    EXPECT_EQ(here, dir.File("work"));
    EXPECT_EQ(ResolvePath(MakeFullPath("demo.map")), ResolvePath(dir.File("work/demo.map")));
    ASSERT_EQ(::chdir(before), 0);
    std::free(before);
}

TEST(Path, ARenameThatMayNotReplaceLeavesATakenNameAndItsFileAlone)
{
    CTempDir dir;
    WriteWholeFile(dir.File("mine~1"), "mine");
    WriteWholeFile(dir.File("taken"), "theirs");
    const std::string mine = ResolvePath(dir.File("mine~1"));
    errno = 0;
    // A refused rename sets errno to EEXIST and leaves both files as they were; the second rename,
    // to a free name, moves the file.
    EXPECT_FALSE(RenameNativeNoReplace(mine, ResolvePath(dir.File("taken"))));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadWholeFile(dir.File("taken")), "theirs");
    EXPECT_EQ(ReadWholeFile(dir.File("mine~1")), "mine");

    ASSERT_TRUE(RenameNativeNoReplace(mine, ResolvePath(dir.File("free"))));
    EXPECT_EQ(ReadWholeFile(dir.File("free")), "mine");
    EXPECT_FALSE(PathExists(dir.File("mine~1")));
}
