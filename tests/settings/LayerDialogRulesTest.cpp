/*
 * Tests the free functions and the file-list class behind the layer dialogs: file-filter strings
 * built from a type mask or from file options, the checks on a new layer's name and path,
 * group-name checks, the group tree, the lists of layers a user may choose, the folder search and
 * CLayerFileList. Most tests run a table of cases through one function and compare its result with
 * the message ids that CScriptedUserServices recorded. CGroupedMap supplies a map with nested
 * groups, and CTempDir supplies a scratch folder that real files and links are written into.
 */
#include "settings/LayerDialogRules.h"

#include "core/FileUtil.h"
#include "layers/Layer.h"
#include "mapdoc/DocCommands.h"
#include "mapdoc/DrelDoc.h"
#include "platform/Path.h"
#include "tests/settings/GroupedMap.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

TEST(LayerDialogRules, FileFiltersFollowTheMaskAndTheForm)
{
    // Each mask bit adds one filter pair, and the pairs keep a fixed order: 3 gives gdb then dbf,
    // 9 gives gdb then shp, and 15 gives all four. The string ends in a doubled bar, and mask 0
    // yields only the bare separator.
    const struct {
        int mask;
        const char* filter;
    } masks[] = {
        {0, "|"},
        {1, "Drel GDB Files (*.gdb)|*.gdb||"},
        {3, "Drel GDB Files (*.gdb)|*.gdb|DBF Files (*.dbf)|*.dbf||"},
        {4, "Drel Track Files (*.trk)|*.trk||"},
        {9, "Drel GDB Files (*.gdb)|*.gdb|ESRI Shapefiles (*.shp)|*.shp||"},
        {15, "Drel GDB Files (*.gdb)|*.gdb|DBF Files (*.dbf)|*.dbf|Drel Track Files (*.trk)|*.trk|"
             "ESRI Shapefiles (*.shp)|*.shp||"},
    };
    for (const auto& m : masks)
        EXPECT_EQ(NewLayerFileFilter(m.mask), m.filter) << m.mask;

    // Any vector setting wins over elevation, so the first two rows match. Elevation alone gives
    // the elevation filter, and with neither flag set the filter falls back to DBF.
    const struct {
        bool vector, elevation;
        const char* filter;
    } forms[] = {
        {true, false, "Drel GDB Files (*.gdb)|*.gdb|DBF Files (*.dbf)|*.dbf|Drel TRK Files (*.trk)|*.trk||"},
        {true, true, "Drel GDB Files (*.gdb)|*.gdb|DBF Files (*.dbf)|*.dbf|Drel TRK Files (*.trk)|*.trk||"},
        {false, true, "Drel Elevation Model Files (*.rmp)|*.rmp||"},
        {false, false, "DBF Files (*.dbf)|*.dbf||"},
    };
    for (const auto& f : forms) {
        // A fresh options object per case means only the two flags set here differ from the
        // defaults.
        CLayerFileOptions options;
        options.vectorFiles = f.vector;
        options.elevationFiles = f.elevation;
        EXPECT_EQ(LayerFileFilter(options), f.filter) << f.vector << f.elevation;
    }
}

TEST(LayerDialogRules, ANewLayerNeedsAFreeNameAndAFileNoOpenMapHolds)
{
    CTempDir dir;
    CScriptedUserServices user;
    CDrelDoc doc;
    // The map file lies in the temp folder and holds a Roads layer on roads.gdb. old.gdb is a real
    // file with known content, so the end of the test can show that asking left it unchanged.
    doc.SetPathName(dir.File("town.map"));
    doc.AddLayer(std::make_unique<CLayer>("Roads", dir.File("roads.gdb"), CLayer::kLine), false);
    WriteWholeFile(dir.File("old.gdb"), "old");
    // Each case gives a name, a path as typed and scripted Yes/No answers. It then states the
    // refusal, the message ids shown, the path as the check leaves it and the replace flag it
    // sets.
    struct Case {
        std::string name;
        std::string path;
        std::vector<int> answers;
        ENewLayerRefusal refusal;
        std::vector<unsigned> messages;
        std::string checkedPath; // the path afterwards
        bool replace;
    };
    // A relative path is resolved against the map's folder, except when the name is refused first;
    // then the path stays as typed. Open data is matched regardless of case and extension, as
    // ROADS.dbf against roads.gdb shows.
    const Case cases[] = {
        {"Roads", "new.gdb", {}, ENewLayerRefusal::kName, {1001}, "new.gdb", false},
        {"New", "new.gdb", {}, ENewLayerRefusal::kNone, {}, dir.File("new.gdb"), false},
        {"New", dir.File("sub/x.shp"), {}, ENewLayerRefusal::kNone, {}, dir.File("sub/x.shp"), false},
        // An open map's data and the map itself: refused before any question.
        {"New", "roads.gdb", {}, ENewLayerRefusal::kFile, {1144}, dir.File("roads.gdb"), false},
        {"New", "ROADS.dbf", {}, ENewLayerRefusal::kFile, {1144}, dir.File("ROADS.dbf"), false},
        {"New", "town.map", {}, ENewLayerRefusal::kFile, {1145}, dir.File("town.map"), false},
        // A file there: asked.
        {"New", "old.gdb", {IDNO}, ENewLayerRefusal::kFile, {2000}, dir.File("old.gdb"), false},
        {"New", "old.gdb", {IDYES}, ENewLayerRefusal::kNone, {2000}, dir.File("old.gdb"), true},
    };
    for (const Case& c : cases) {
        user.messages.clear();
        user.answers.assign(c.answers.begin(), c.answers.end());
        std::string path = c.path;
        // Starting replace at the opposite of the expected value proves that the check writes the
        // flag in every case, whichever way it goes.
        bool replace = !c.replace;
        EXPECT_EQ(CheckNewLayerChoice(doc, c.name, path, replace), c.refusal) << c.name << " " << c.path;
        EXPECT_EQ(user.MessageIds(), c.messages) << c.path;
        EXPECT_EQ(path, c.checkedPath);
        EXPECT_EQ(replace, c.replace) << c.path;
    }
    // Messages are cleared per case, so only the last case's single question remains, and it must
    // carry Yes/No buttons.
    EXPECT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].type & MB_YESNO, unsigned(MB_YESNO));
    EXPECT_EQ(ReadWholeFile(dir.File("old.gdb")), "old") << "asking writes nothing";
}

TEST(LayerDialogRules, AGroupNameIsFreeOrTheGroupsOwn)
{
    CScriptedUserServices user;
    CGroupedMap map;
    struct Case {
        const char* name;
        const char* group; // null: a new group
        bool taken;
    };
    // Any name already used by a layer or group is taken, as Keliai (a layer) shows. Passing a
    // group lets it keep its own name, but not take another existing one.
    const Case cases[] = {
        {"Vanduo", nullptr, true}, {"Keliai", nullptr, true},  {"Parkai", nullptr, false},
        {"Vanduo", "Vanduo", false}, {"Miestas", "Vanduo", true}, {"Pastatai", "Miestas", true},
    };
    for (const Case& c : cases) {
        user.messages.clear();
        EXPECT_EQ(CheckGroupName(map.doc, c.name, c.group ? map.L(c.group) : nullptr), !c.taken) << c.name;
        EXPECT_EQ(user.MessageIds(), c.taken ? std::vector<unsigned>{1001} : std::vector<unsigned>{}) << c.name;
    }
}

// The tree as "text(children)" lines, depth by indentation.
void Flatten(const CGroupTreeItem& item, int depth, Texts& lines)
{
    // Each line is the indentation, the item text, its image index and, for a group item, the
    // group's name.
    lines.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + item.text + " " + std::to_string(item.image) +
                    (item.group ? " " + item.group->GetName() : ""));
    for (const CGroupTreeItem& child : item.children)
        Flatten(child, depth + 1, lines);
}

TEST(LayerDialogRules, TheGroupTreeNestsGroupsByTheirSpans)
{
    CGroupedMap map;
    // An empty group appended after the others lies outside Miestas's span, so it becomes a second
    // child of the root.
    map.doc.AddLayer(MakeGroup("Tuscia", 0), false);
    Texts lines;
    Flatten(BuildGroupTree(map.doc), 0, lines);
    EXPECT_EQ(lines, (Texts{"[.] 0", "  [Miestas] 1 Miestas", "    [Vanduo] 1 Vanduo", "  [Tuscia] 1 Tuscia"}));

    // A count beyond the list ends with it.
    map.L("Vanduo")->SetMemberCount(100);
    // Vanduo's count now reaches past the appended Tuscia, so the rebuilt tree nests Tuscia one
    // level deeper, under Vanduo.
    lines.clear();
    Flatten(BuildGroupTree(map.doc), 0, lines);
    EXPECT_EQ(lines, (Texts{"[.] 0", "  [Miestas] 1 Miestas", "    [Vanduo] 1 Vanduo", "      [Tuscia] 1 Tuscia"}));

    // A map without groups still gets the root item, and its plain layers add no items to the
    // tree.
    CDrelDoc plain;
    plain.AddLayer(MakeLayer("Keliai", CLayer::kLine), false);
    lines.clear();
    Flatten(BuildGroupTree(plain), 0, lines);
    EXPECT_EQ(lines, Texts{"[.] 0"});
}

TEST(LayerDialogRules, ChoicesListLayersOfTheTypesAndFlags)
{
    CGroupedMap map;
    // With Upes no longer editable, the flag argument excludes it while the type mask alone still
    // lists it. The overview choices also take tracks and rasters in map order, and they skip
    // groups.
    map.L("Upes")->SetFlag(CLayer::kObjectsEditable, false);
    const auto names = [](const std::vector<CLayer*>& layers) {
        Texts texts;
        for (const CLayer* layer : layers)
            texts.push_back(layer->GetName());
        return texts;
    };
    EXPECT_EQ(names(ChoosableLayers(map.doc.Layers(), LayerTypeBit(CLayer::kLine))), (Texts{"Keliai", "Upes"}));
    EXPECT_EQ(names(ChoosableLayers(map.doc.Layers(), LayerTypeBit(CLayer::kLine), CLayer::kObjectsEditable)),
              Texts{"Keliai"});
    EXPECT_EQ(names(ChoosableLayers(map.doc.Layers(), kVectorObjectTypes)),
              (Texts{"Keliai", "Pastatai", "Upes", "Ezerai", "Taskai"}));
    EXPECT_EQ(names(OverviewLayerChoices(map.doc)),
              (Texts{"Keliai", "Pastatai", "Upes", "Ezerai", "Taskai", "Trasa", "Ortofoto", "Reljefas"}));
}

TEST(LayerDialogRules, TheFolderSearchAddsMatchingFilesAndEndsOverLinkLoops)
{
    CTempDir dir;
    namespace fs = std::filesystem;
    // x.gdb is a folder, so a name matching the pattern is listed only if it is a file.
    for (const char* folder : {"sub", "sub/Deeper", ".hidden", "x.gdb"})
        ASSERT_TRUE(MakeFolders(dir.File(folder)));
    // The expectations below show that matching ignores case in both the pattern and the name, and
    // that a.gdb.bak does not match. A dot-named file is found, but a dot-named folder is not
    // searched. Within a folder, results sort without regard to case, and a folder's files come
    // before its subfolders' files.
    for (const char* file : {"a.gdb", "B.GDB", "c.shp", "a.gdb.bak", "sub/d.gdb", "sub/Deeper/e.Gdb",
                             ".hidden/f.gdb", "sub/.g.gdb"})
        WriteWholeFile(dir.File(file), "x");
    // A link back up: followed, it would never end.
    fs::create_directory_symlink(ResolvePath(dir.Path()), ResolvePath(dir.File("sub/loop")));
    // The sideways link reaches sub a second time, yet no file appears twice in the recursive
    // result.
    fs::create_directory_symlink(ResolvePath(dir.File("sub")), ResolvePath(dir.File("sideways")));

    EXPECT_EQ(FindFilesInFolder(dir.Path(), "*.gdb", false), (Texts{dir.File("a.gdb"), dir.File("B.GDB")}));
    EXPECT_EQ(FindFilesInFolder(dir.File("sub"), "*.GDB", false), (Texts{dir.File("sub/.g.gdb"), dir.File("sub/d.gdb")}));
    EXPECT_EQ(FindFilesInFolder(dir.Path(), "*.gdb", true),
              (Texts{dir.File("a.gdb"), dir.File("B.GDB"), dir.File("sub/.g.gdb"), dir.File("sub/d.gdb"),
                     dir.File("sub/Deeper/e.Gdb")}));
    // ? matches exactly one character, so c.shp is the only match.
    EXPECT_EQ(FindFilesInFolder(dir.Path(), "?.shp", true), Texts{dir.File("c.shp")});
    EXPECT_TRUE(FindFilesInFolder(dir.File("missing"), "*.gdb", true).empty());
    EXPECT_TRUE(FindFilesInFolder(dir.File("a.gdb"), "*", true).empty()) << "a file is no folder";
}

TEST(LayerDialogRules, TheLayerFileListChangesTheLayerOnlyWhenItHoldsFiles)
{
    CLayer layer("Tiles", "/maps/t1.gdb", CLayer::kArea);
    const CMapRect first{0, 10, 10, 0};
    // The first file carries an extent and the second has none; the extent must survive the later
    // ApplyTo.
    layer.AddFile("/maps/t1.gdb", &first);
    layer.AddFile("/maps/t2.gdb");
    CLayerFileList list(&layer);
    EXPECT_EQ(list.GetFiles(), (Texts{"/maps/t1.gdb", "/maps/t2.gdb"}));
    EXPECT_EQ(list.GetExtension(), "gdb");
    EXPECT_EQ(list.GetOpenFilter(), "Files (*.gdb)|*.gdb||");
    EXPECT_EQ(list.GetSearchPattern(), "*.gdb");

    // Add returns the number actually added. T2.GDB duplicates t2.gdb regardless of case, the
    // second t3.gdb duplicates the first, and the empty path is skipped, so only t3 is added.
    EXPECT_EQ(list.Add({"/maps/T2.GDB", "/maps/t3.gdb", "/maps/t3.gdb", ""}), 1);
    list.Remove(1);
    // Remove(1) drops t2.gdb, and index 7 is past the end and ignored.
    list.Remove(7);
    EXPECT_EQ(list.GetFiles(), (Texts{"/maps/t1.gdb", "/maps/t3.gdb"}));
    ASSERT_TRUE(list.ApplyTo(layer));
    ASSERT_EQ(layer.GetFileCount(), 2);
    EXPECT_EQ(layer.Files()[0].extent, first) << "a file kept keeps its extent";
    EXPECT_EQ(layer.Files()[1].path, "/maps/t3.gdb");

    // Emptying the list makes ApplyTo return false, and the layer keeps its two files and its
    // many-files flag.
    list.RemoveAll();
    EXPECT_FALSE(list.ApplyTo(layer));
    EXPECT_EQ(layer.GetFileCount(), 2) << "an emptied list changes nothing";
    EXPECT_TRUE(layer.HasFlag(CLayer::kManyFiles));

    // With no layer the list is empty, and its filter and pattern fall back to all files.
    const CLayerFileList none(nullptr);
    EXPECT_TRUE(none.GetFiles().empty());
    EXPECT_EQ(none.GetOpenFilter(), "Files (*.*)|*.*||");
    EXPECT_EQ(none.GetSearchPattern(), "*.*");
}

} // namespace
