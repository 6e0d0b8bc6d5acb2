/*
 * Tests CLayerListManager, which builds the rows of the layer list for one level of the group tree
 * and carries out the list's edits: opening and leaving groups, moving and regrouping entries,
 * showing and hiding, copying property pages between entries, and removing entries. The fixture
 * derives from CGroupedMap, so every test starts from the same nested map. It resets the shared
 * LayerListSettings before and after each test, because the manager reads those settings when it
 * builds rows or checks a move. Scripted answers, a fake data store and hint recorders capture the
 * questions asked, the files deleted and the view updates that Finish sends.
 */
#include "settings/LayerListManager.h"

#include "layers/Layer.h"
#include "layers/Sublayer.h"
#include "mapdoc/DocumentObserver.h"
#include "tests/settings/GroupedMap.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;
using P = ELayerListPages;

class LayerListManagerTest : public ::testing::Test, protected CGroupedMap {
protected:
    // LayerListSettings returns shared state; without this reset, a test that turns off groups or
    // a visibility flag would leak into the next test.
    LayerListManagerTest() { LayerListSettings() = CLayerListSettings(); }
    ~LayerListManagerTest() override { LayerListSettings() = CLayerListSettings(); }

    // Each row as its text, check, then its images (filter, active, type).
    static Texts Rows(const CLayerListManager& manager)
    {
        Texts rows;
        for (const CLayerListRow& row : manager.Rows())
            rows.push_back(row.text + " " + std::to_string(row.check) + " " + std::to_string(row.filterImage) + "/" +
                           std::to_string(row.activeImage) + "/" + std::to_string(row.typeImage));
        return rows;
    }
    // Keeps only the row texts, for tests that check which entries are listed and in what order.
    static Texts Texts_(const CLayerListManager& manager)
    {
        Texts texts;
        for (const CLayerListRow& row : manager.Rows())
            texts.push_back(row.text);
        return texts;
    }
    // Looks each name up in the fixture's map and keeps the argument order, which matters because
    // the first entry is the source for CopyPages.
    std::vector<CLayer*> Entries(std::initializer_list<const char*> names) const
    {
        std::vector<CLayer*> entries;
        for (const char* name : names)
            entries.push_back(L(name));
        return entries;
    }

    // user scripts answers and records message ids; data records the names of layers whose files
    // get deleted.
    CScriptedUserServices user;
    CFakeLayerData data;
};

TEST_F(LayerListManagerTest, OneLevelWithGroupsAsEntriesOrFlat)
{
    // The filter on Upes changes its filter image from 14 to 11, which shows once Vanduo is
    // opened.
    L("Upes")->SetFilter("N > 1");
    CLayerListManager manager(doc, L("Ortofoto"));
    L("Ortofoto")->SetFlag(CLayer::kFieldStrength, true);
    EXPECT_EQ(Rows(manager), (Texts{"Keliai 1 14/14/3", "[Miestas] 2 14/14/1", "Trasa 0 14/14/6",
                                    "Ortofoto 1 14/13/8", "Reljefas 0 14/14/5"}));
    // Opening a group replaces the rows with its direct members, headed by a [..] row for the
    // group itself.
    manager.OpenGroup(L("Miestas"));
    EXPECT_EQ(Rows(manager),
              (Texts{"[..] - Miestas 2 14/14/10", "Pastatai 1 14/14/4", "[Vanduo] 0 14/14/1", "Taskai 1 14/14/2"}));
    manager.OpenGroup(L("Vanduo"));
    EXPECT_EQ(Rows(manager), (Texts{"[..] - Vanduo 0 14/14/10", "Upes 0 11/14/3", "Ezerai 0 14/14/4"}));
    // Opening a plain layer is ignored, and each GoUp climbs one level until the open group is
    // null at the root.
    manager.OpenGroup(L("Upes"));
    EXPECT_EQ(manager.GetOpenGroup(), L("Vanduo")) << "a layer opens nothing";
    manager.GoUp();
    manager.GoUp();
    EXPECT_EQ(manager.GetOpenGroup(), nullptr);

    // The level of the active entry comes first.
    EXPECT_EQ(CLayerListManager(doc, L("Ezerai")).GetOpenGroup(), L("Vanduo"));

    // With groups off the list is flat: every layer in map order and no group rows.
    LayerListSettings().groups = false;
    EXPECT_EQ(Texts_(CLayerListManager(doc, L("Ezerai"))),
              (Texts{"Keliai", "Pastatai", "Upes", "Ezerai", "Taskai", "Trasa", "Ortofoto", "Reljefas"}));
}

TEST_F(LayerListManagerTest, TheSettingsChooseKindsAndVisibility)
{
    CLayerListManager manager(doc, L("Pastatai"));
    CLayerListSettings& s = LayerListSettings();
    struct Case {
        const char* what;
        void (*set)(CLayerListSettings&);
        Texts rows;
    };
    // Each case starts from default settings, so only the named change applies. The open group's
    // [..] row stays in every case except when all kinds are off. Vanduo, whose members are
    // hidden, counts as invisible, and turning points off drops Taskai.
    const Case cases[] = {
        {"all", [](CLayerListSettings&) {}, {"[..] - Miestas", "Pastatai", "[Vanduo]", "Taskai"}},
        {"no kinds", [](CLayerListSettings& s) { s.SetAllTypes(false); }, {}},
        {"visible", [](CLayerListSettings& s) { s.invisible = false; }, {"[..] - Miestas", "Pastatai", "Taskai"}},
        {"hidden", [](CLayerListSettings& s) { s.visible = false; }, {"[..] - Miestas", "[Vanduo]"}},
        {"neither", [](CLayerListSettings& s) { s.visible = s.invisible = false; }, {"[..] - Miestas"}},
        {"areas", [](CLayerListSettings& s) { s.points = false; }, {"[..] - Miestas", "Pastatai", "[Vanduo]"}},
    };
    for (const Case& c : cases) {
        s = CLayerListSettings();
        c.set(s);
        EXPECT_EQ(Texts_(manager), c.rows) << c.what;
    }

    // A partly shown group passes both visibility tests.
    manager.GoUp();
    for (const auto& [visible, invisible] : {std::pair{true, false}, std::pair{false, true}}) {
        s = CLayerListSettings();
        s.visible = visible;
        s.invisible = invisible;
        const Texts rows = Texts_(manager);
        EXPECT_NE(std::find(rows.begin(), rows.end(), "[Miestas]"), rows.end()) << visible;
    }
    // AllTypes is true only while every kind flag is set, so clearing the raster flag after
    // SetAllTypes(true) makes it false again.
    s = CLayerListSettings();
    s.SetAllTypes(false);
    EXPECT_TRUE(Texts_(manager).empty());
    EXPECT_FALSE(s.AllTypes());
    s.SetAllTypes(true);
    EXPECT_TRUE(s.AllTypes());
    s.rasters = false;
    EXPECT_FALSE(s.AllTypes());
}

TEST_F(LayerListManagerTest, UpAndDownMoveTheSelectionAsABlockWithinTheLevel)
{
    CLayerListManager manager(doc, nullptr);
    struct Case {
        std::vector<const char*> selection;
        bool up;
        bool enabled;
        Texts order;
    };
    // A selection cannot move if it sits at the level's top or bottom or includes the first entry
    // in the moving direction. Otherwise it moves as one block by one place, keeps map order
    // whatever the selection order, carries group members along, and leaves Miestas with 3
    // members.
    const Case cases[] = {
        {{"Keliai"}, true, false, {}},
        {{"Reljefas"}, false, false, {}},
        {{"Miestas", "Keliai"}, true, false, {}},
        {{"Trasa"}, true, true,
         {"Keliai", "Trasa", "Miestas", "Pastatai", "Vanduo", "Upes", "Ezerai", "Taskai", "Ortofoto", "Reljefas"}},
        {{"Ortofoto", "Trasa"}, true, true,
         {"Keliai", "Trasa", "Ortofoto", "Miestas", "Pastatai", "Vanduo", "Upes", "Ezerai", "Taskai", "Reljefas"}},
        {{"Keliai", "Miestas"}, false, true,
         {"Trasa", "Keliai", "Miestas", "Pastatai", "Vanduo", "Upes", "Ezerai", "Taskai", "Ortofoto", "Reljefas"}},
    };
    for (const Case& c : cases) {
        // Each case uses a fresh map because Move changes layer order and the modified flag;
        // IsModified then shows that a disabled move changes nothing.
        CGroupedMap fresh;
        CLayerListManager m(fresh.doc, nullptr);
        std::vector<CLayer*> selection;
        for (const char* name : c.selection)
            selection.push_back(fresh.L(name));
        EXPECT_EQ(m.CanMove(selection, c.up), c.enabled) << c.selection.front();
        m.Move(selection, c.up);
        if (c.enabled) {
            EXPECT_EQ(LayerNames(fresh.doc), c.order) << c.selection.front();
            EXPECT_EQ(fresh.L("Miestas")->GetMemberCount(), 3);
        }
        EXPECT_EQ(fresh.doc.IsModified(), c.enabled) << c.selection.front();
    }
    // Inside a group, at its ends; and never without groups as entries.
    manager.OpenGroup(L("Miestas"));
    // Pastatai is Miestas's first member, so it cannot go up, and the [..] row for Miestas cannot
    // move at all. Taskai moving up jumps over the whole Vanduo group, members included.
    EXPECT_FALSE(manager.CanMove(Entries({"Pastatai"}), true));
    EXPECT_TRUE(manager.CanMove(Entries({"Pastatai"}), false));
    EXPECT_FALSE(manager.CanMove(Entries({"Miestas"}), true)) << "the open group's row stays";
    manager.Move(Entries({"Taskai"}), true);
    EXPECT_EQ(LayerNames(doc), (Texts{"Keliai", "Miestas", "Pastatai", "Taskai", "Vanduo", "Upes", "Ezerai", "Trasa",
                                      "Ortofoto", "Reljefas"}));
    // With groups off, neither direction is allowed, whatever the selection.
    LayerListSettings().groups = false;
    EXPECT_FALSE(manager.CanMove(Entries({"Taskai"}), true));
    EXPECT_FALSE(manager.CanMove(Entries({"Taskai"}), false));
}

TEST_F(LayerListManagerTest, MovingIntoAGroupSkipsAGroupBoundForItsOwnSubgroup)
{
    CLayerListManager manager(doc, nullptr);
    // Miestas is refused with message 1115 because it holds Vanduo. The return value 2 counts the
    // entries moved. Keliai and Trasa are appended after Vanduo's members, raising its count from
    // 2 to 4, while Miestas keeps its 3 direct members.
    EXPECT_EQ(manager.MoveInto(Entries({"Keliai", "Miestas", "Trasa"}), L("Vanduo")), 2);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1115});
    EXPECT_EQ(LayerNames(doc), (Texts{"Miestas", "Pastatai", "Vanduo", "Upes", "Ezerai", "Keliai", "Trasa", "Taskai",
                                      "Ortofoto", "Reljefas"}));
    EXPECT_EQ(L("Vanduo")->GetMemberCount(), 4);
    EXPECT_EQ(L("Miestas")->GetMemberCount(), 3);
    EXPECT_TRUE(doc.IsModified());

    // The root: the end of the list.
    user.messages.clear();
    // Vanduo into itself and Miestas, which holds it, are both refused with 1115 and nothing
    // moves. A null target then puts Vanduo and its members last, leaving Miestas 2 members.
    EXPECT_EQ(manager.MoveInto(Entries({"Vanduo", "Miestas"}), L("Vanduo")), 0);
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{1115, 1115}));
    EXPECT_EQ(manager.MoveInto(Entries({"Vanduo"}), nullptr), 1);
    EXPECT_EQ(LayerNames(doc), (Texts{"Miestas", "Pastatai", "Taskai", "Ortofoto", "Reljefas", "Vanduo", "Upes",
                                      "Ezerai", "Keliai", "Trasa"}));
    EXPECT_EQ(L("Miestas")->GetMemberCount(), 2);
}

TEST_F(LayerListManagerTest, AGroupsCheckShowsOrHidesItsMembers)
{
    CLayerListManager manager(doc, nullptr);
    CHintRecorder views(doc);
    // Hiding a group clears the shown flag on the group and on every member at any depth. Showing
    // Vanduo again turns its members back on, so Miestas's row reports check 2.
    manager.SetShown(L("Miestas"), false);
    for (const char* name : {"Miestas", "Pastatai", "Vanduo", "Upes", "Ezerai", "Taskai"})
        EXPECT_FALSE(L(name)->HasFlag(CLayer::kShown)) << name;
    EXPECT_TRUE(doc.IsModified());
    manager.SetShown(L("Vanduo"), true);
    EXPECT_TRUE(L("Upes")->HasFlag(CLayer::kShown));
    EXPECT_EQ(manager.Rows()[1].check, 2) << "Miestas partly shown";
    views.hints.clear();
    // The recorder is cleared first, so only Finish's hints count: legend rows, then redraw.
    manager.Finish();
    EXPECT_EQ(views.hints, (std::vector<uint32_t>{kHintLegendRows, kHintRedraw}));
}

TEST_F(LayerListManagerTest, PagesOpenForSelectionsThatCanShareThem)
{
    L("Keliai")->AddSublayer(5000);
    struct Case {
        P pages;
        std::vector<const char*> selection;
        bool open;
        std::vector<unsigned> messages;
    };
    // Symbol pages refuse entries of differing types with 1113 and refuse an all-group selection
    // silently. Label pages refuse Ortofoto or a group with 1118, and refuse Upes with Keliai,
    // whose extra sublayer differs, with 1117. Filter pages refuse Reljefas with 1116, while notes
    // accept any mix.
    const Case cases[] = {
        {P::kSymbol, {"Keliai", "Upes"}, true, {}},
        {P::kSymbol, {"Keliai", "Pastatai"}, false, {1113}},
        {P::kSymbol, {"Miestas", "Vanduo"}, false, {}}, // nothing for a group
        {P::kSymbol, {"Keliai", "Miestas"}, false, {1113}},
        {P::kLabels, {"Pastatai", "Ezerai"}, true, {}},
        {P::kLabels, {"Pastatai", "Ortofoto"}, false, {1118}},
        {P::kLabels, {"Pastatai", "Miestas"}, false, {1118}},
        {P::kLabels, {"Pastatai", "Taskai"}, false, {1113}},
        {P::kLabels, {"Upes", "Keliai"}, false, {1117}},
        {P::kFilter, {"Pastatai", "Taskai", "Trasa"}, true, {}},
        {P::kFilter, {"Pastatai", "Reljefas"}, false, {1116}},
        {P::kNotes, {"Miestas", "Ortofoto", "Keliai"}, true, {}},
    };
    CLayerListManager manager(doc, nullptr);
    for (const Case& c : cases) {
        user.messages.clear();
        std::vector<CLayer*> selection;
        for (const char* name : c.selection)
            selection.push_back(L(name));
        EXPECT_EQ(manager.CanEditPages(c.pages, selection), c.open) << c.selection[0] << " " << c.selection[1];
        EXPECT_EQ(user.MessageIds(), c.messages) << c.selection[0] << " " << c.selection[1];
    }
}

TEST_F(LayerListManagerTest, TheFirstEntrysPagesGoToTheOthers)
{
    CLayerListManager manager(doc, nullptr);
    CLayer& first = *L("Keliai");
    first.SetFilter("N > 2");
    first.SetNotes("Pastaba");
    first.AddSublayer(10000);
    first.GetSublayer(1)->m_labelField = "PAV";
    first.GetSublayer(0)->m_kind = CSublayer::kHidden;
    const std::vector<CLayer*> lines = Entries({"Keliai", "Upes"});

    // The first entry is the source: its filter and notes are copied to every other entry, a group
    // included.
    manager.CopyPages(P::kFilter, Entries({"Keliai", "Pastatai", "Taskai"}));
    EXPECT_EQ(L("Pastatai")->GetFilter(), "N > 2");
    EXPECT_EQ(L("Taskai")->GetFilter(), "N > 2");
    manager.CopyPages(P::kNotes, Entries({"Keliai", "Miestas"}));
    EXPECT_EQ(L("Miestas")->GetNotes(), "Pastaba");
    EXPECT_TRUE(doc.IsModified());

    // Labels copy only between layers whose sublayers match, so Upes first keeps its single
    // sublayer. The symbol copy brings the sublayers and their kinds over, after which a label
    // change on Keliai does reach Upes.
    manager.CopyPages(P::kLabels, lines);
    EXPECT_EQ(L("Upes")->GetSublayerCount(), 1) << "labels need the same bands";
    manager.CopyPages(P::kSymbol, lines);
    ASSERT_EQ(L("Upes")->GetSublayerCount(), 2);
    EXPECT_EQ(L("Upes")->GetSublayer(0)->m_kind, CSublayer::kHidden);
    EXPECT_TRUE(first.SublayerScalesMatch(*L("Upes")));
    first.GetSublayer(1)->m_labelField = "KODAS";
    manager.CopyPages(P::kLabels, lines);
    EXPECT_EQ(L("Upes")->GetSublayer(1)->m_labelField, "KODAS");

    CHintRecorder views(doc);
    // Page copies add an overview hint between the legend and redraw hints.
    manager.Finish();
    EXPECT_EQ(views.hints, (std::vector<uint32_t>{kHintLegendRows, kHintOverview, kHintRedraw}));
}

TEST_F(LayerListManagerTest, RemovingTakesMembersAndFilesOnlyWhenAsked)
{
    CLayerListManager manager(doc, L("Upes"));
    manager.GoUp();
    manager.GoUp();
    user.answers = {IDYES};
    // The second argument set to false removes Miestas without its members, which stay in place.
    // Answering Yes deletes only Trasa's data, and the active Upes survives because it is not
    // removed.
    manager.Remove(Entries({"Miestas", "Trasa"}), false, true);
    EXPECT_EQ(LayerNames(doc), (Texts{"Keliai", "Pastatai", "Vanduo", "Upes", "Ezerai", "Taskai", "Ortofoto",
                                      "Reljefas"}));
    EXPECT_EQ(data.deleted, Texts{"Trasa"}) << "a group has no files of its own";
    EXPECT_EQ(manager.GetActive(), L("Upes"));

    // Removing the group with its members takes the active layer along;
    // the files stay when the second question is answered No.
    data.deleted.clear();
    user.answers = {IDNO};
    // Removing Vanduo with its members records two 2008 questions. No file is deleted, and because
    // Upes was among the removed entries, the active entry becomes null.
    manager.Remove(Entries({"Vanduo"}), true, true);
    EXPECT_EQ(LayerNames(doc), (Texts{"Keliai", "Pastatai", "Taskai", "Ortofoto", "Reljefas"}));
    EXPECT_TRUE(data.deleted.empty());
    EXPECT_EQ(manager.GetActive(), nullptr);
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{2008, 2008}));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(LayerListManagerTest, AGroupStaysWithItsMembersWhileOneHasItsTableOpen)
{
    CCallLog log;
    CRecordingHost host(log);
    // The host reports Ezerai's table as open. Ezerai is a member of Miestas, so removing the
    // group with its members is refused with message 1087 and the list is unchanged.
    host.layerWithTable = L("Ezerai");
    CLayerListManager manager(doc, L("Keliai"));
    manager.Remove(Entries({"Miestas"}), true, false);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1087});
    EXPECT_EQ(LayerNames(doc), (Texts{"Keliai", "Miestas", "Pastatai", "Vanduo", "Upes", "Ezerai", "Taskai", "Trasa",
                                      "Ortofoto", "Reljefas"}));

    // Without its members it goes, and they stay.
    user.messages.clear();
    // No message is shown, because no member with an open table leaves the map.
    manager.Remove(Entries({"Miestas"}), false, false);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(LayerNames(doc), (Texts{"Keliai", "Pastatai", "Vanduo", "Upes", "Ezerai", "Taskai", "Trasa", "Ortofoto",
                                      "Reljefas"}));
}

} // namespace
