/*
 * Tests CLegendView against a CFakeList, a CFakeFrame and a seven-layer map built by CLegendMap.
 * The tests check which rows it lists, how drops and check boxes change the document, how hints
 * refresh the rows, and what its commands and keys do. CFakeList keeps rows in a vector and counts
 * resets, refreshes and repaints, so a test can tell a full rebuild from a single-row refresh. The
 * fixture builds a fresh CLegendMap in Reset after clearing the recording hosts. Each test then
 * drives the legend through OnListCommand, OnCommand, OnUpdateCommand, drops, box clicks or
 * document hints, and reads back rows, layer order, flags, recorded hints and message ids.
 */
#include "mapdoc/LegendView.h"

#include "layers/Sublayer.h"
#include "mapdoc/LegendList.h"
#include "platform/VirtualKeys.h"
#include "tests/mapdoc/DocTestSupport.h"
#include "tests/mapdoc/ViewTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The list box without a window: rows in a vector, heights as the real
// one measures them (18, and 16 more for a layer listing its classes).
class CFakeList : public ILegendList {
public:
    // One listed row: the layer is not owned by the list, check is read as ticked when nonzero,
    // and height is what MeasureRow gave when the row was inserted or last refreshed.
    struct Row {
        CLayer* layer;
        int check;
        int height;
    };

    // An index outside 0..count appends, so with 4 rows both -1 and 9 insert at 4; the returned
    // index is where the row actually went.
    int InsertLayer(int index, CLayer* layer, int check) override
    {
        const int at = index < 0 || index > GetCount() ? GetCount() : index;
        rows.insert(rows.begin() + at, {layer, check, MeasureRow(*layer)});
        // Keeps the selection on the same layer: with row 2 selected, inserting at 1 moves the
        // selection to 3.
        if (selected >= at)
            ++selected;
        return at;
    }
    // No range check; removing the selected row clears the selection, removing one above it moves
    // the selection up by one.
    void DeleteRow(int index) override
    {
        rows.erase(rows.begin() + index);
        if (selected == index)
            selected = -1;
        else if (selected > index)
            --selected;
    }
    // Counting resets lets a test tell a whole new list from a single-row refresh.
    void ResetContent() override
    {
        rows.clear();
        selected = -1;
        ++resets;
    }
    int GetCount() const override { return static_cast<int>(rows.size()); }
    // Out of range gives nullptr here, while GetCheck, SetCheck, GetRowHeight and RefreshRow use
    // at() and throw instead.
    CLayer* GetLayer(int index) const override
    {
        return index >= 0 && index < GetCount() ? rows[static_cast<size_t>(index)].layer : nullptr;
    }
    // Matches by pointer, not by name; -1 when the layer has no row.
    int FindLayer(const CLayer* layer) const override
    {
        for (int i = 0; i < GetCount(); ++i)
            if (rows[static_cast<size_t>(i)].layer == layer)
                return i;
        return -1;
    }
    int GetCheck(int index) const override { return rows.at(static_cast<size_t>(index)).check; }
    void SetCheck(int index, int check) override { rows.at(static_cast<size_t>(index)).check = check; }
    int GetCurSel() const override { return selected; }
    // Any index outside the rows, -1 included, leaves nothing selected.
    void SetCurSel(int index) override { selected = index >= 0 && index < GetCount() ? index : -1; }
    // The height depends only on kClassesInLegend, so turning that flag on changes a row from 18
    // to 34.
    int MeasureRow(const CLayer& layer) const override
    {
        return layer.HasFlag(CLayer::kClassesInLegend) ? 34 : 18;
    }
    int GetRowHeight(int index) const override { return rows.at(static_cast<size_t>(index)).height; }
    // Re-measures from the layer's current flags and counts the call; HintsKeepTheRows compares
    // this count against resets.
    void RefreshRow(int index) override
    {
        rows.at(static_cast<size_t>(index)).height = MeasureRow(*rows[static_cast<size_t>(index)].layer);
        ++refreshes;
    }
    void Repaint() override { ++repaints; }
    void SetShowsGroupContents(bool on) override { groupContents = on; }
    void SetRedraw(bool on) override { redrawOn = on; }

    // The row's check box clicked, as the list box does it: the box
    // toggles and the owner hears of the change.
    void ClickBox(ILegendListOwner& owner, int row)
    {
        // The owner hears of the click before the toggle and of the change after it. In
        // APartlyShownGroupsBoxOffersTheMenu the box still reads 1 after the toggle, which only
        // the owner's calls can bring about.
        owner.OnBoxClick(row);
        SetCheck(row, GetCheck(row) ? 0 : 1);
        owner.OnCheckChange(row);
    }
    // A row dropped as the list box drops it: moved to the target's
    // place for kinds 0 and 3, taken out for the others; then the owner hears.
    void Drop(ILegendListOwner& owner, CLayer* dragged, CLayer* target, int kind)
    {
        // Both layers must be listed; a failed ASSERT returns from this void function before the
        // owner is told.
        const int from = FindLayer(dragged), onto = FindLayer(target);
        ASSERT_GE(from, 0);
        ASSERT_GE(onto, 0);
        // Read before the row is deleted, so the reinserted row keeps its tick.
        const int check = GetCheck(from);
        DeleteRow(from);
        // For kDropIntoGroup and kDropToParent the row is only taken out; the owner has to list
        // the layer again where it now belongs.
        if (kind == ILegendListOwner::kDropBefore || kind == ILegendListOwner::kDropAfter)
            SetCurSel(InsertLayer(onto, dragged, check));
        // The list has already changed when the owner hears of the drop.
        owner.OnLayerDrop({dragged, target, kind});
    }
    // Unticked rows get a trailing "-", so "Rivers-" is listed with its box clear; the tests
    // compare rows in this form.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Row& row : rows)
            names.push_back(row.layer->GetName() + (row.check ? "" : "-"));
        return names;
    }

    // Rows from the top of the list down; the tests read and change these fields directly.
    std::vector<Row> rows;
    int selected = -1;
    // Set by the legend; the tests expect it on exactly while a group is open.
    bool groupContents = false;
    bool redrawOn = true;
    // resets, refreshes and repaints only ever grow; the tests compare them before and after a
    // hint.
    int resets = 0;
    int refreshes = 0;
    int repaints = 0;
};

// Records each frame call as a line of text in log, and hands out the map view that CLegendMap
// sets.
class CFakeFrame : public ILegendFrame {
public:
    CDrelView* GetMapView() override { return view; }
    void FocusMapView() override { log.push_back("focus map"); }
    void ShowGroupMenu() override { log.push_back("menu 388"); }
    void SendToMapFrame(int id) override { log.push_back("frame " + std::to_string(id)); }

    CDrelView* view = nullptr;
    std::vector<std::string> log;
};

//  0 Roads       line, working, shown
//  1 City        group of 2, working
//  2   Parks     area, working
//  3   Water     group of 1, working
//  4     Lakes   area, working
//  5 Rivers      line, working, hidden
//  6 Photo       raster, neither working nor shown
struct CLegendMap {
    // The document is filled first, then the view is sized and scaled, then the legend is built on
    // the document, list and frame and listed by OnInitialUpdate. Clearing the modified flag last
    // means a test sees only the changes it makes itself.
    CLegendMap()
    {
        SetMetreMap(doc, CMapRect(0, 1000, 2000, 0));
        const uint32_t shownWorking = CLayer::kShown | CLayer::kWorking;
        doc.AddLayer(MakeExtentLayer("Roads", CMapRect(0, 1000, 2000, 0), shownWorking), false);
        // A group is added before its members, and its count takes the layers that follow: City
        // takes Parks and Water, and Water takes Lakes.
        doc.AddLayer(MakeGroup("City", 2, CLayer::kShown), false);
        doc.AddLayer(MakeExtentLayer("Parks", CMapRect(0, 1000, 1000, 0), shownWorking), false);
        doc.AddLayer(MakeGroup("Water", 1, CLayer::kShown), false);
        doc.AddLayer(MakeExtentLayer("Lakes", CMapRect(1000, 1000, 2000, 0), shownWorking), false);
        doc.AddLayer(MakeLayer("Rivers", CLayer::kLine, CLayer::kWorking), false);
        doc.AddLayer(MakeLayer("Photo", CLayer::kRaster, 0), false);
        // Per RowsByOrderTypeAndOpenGroup, type 0 lists every layer, type 1 leaves out Photo, and
        // type 2 also leaves out the hidden Rivers.
        doc.Settings().legendType = 0;
        view = std::make_unique<CTestView>(doc);
        view->SetWindow(&window);
        view->OnSize(200, 100);
        view->SetScaleDenominator(25000);
        frame.view = view.get();
        legend = std::make_unique<CLegendView>(doc, list, frame);
        legend->OnInitialUpdate();
        doc.SetModifiedFlag(false);
    }

    // Members are destroyed in reverse order, so the legend goes first, while the document, list
    // and frame it was built on still exist.
    CDrelDoc doc;
    CRecordingWindow window;
    std::unique_ptr<CTestView> view;
    CFakeList list;
    CFakeFrame frame;
    std::unique_ptr<CLegendView> legend;
};

class LegendViewTest : public ::testing::Test {
protected:
    // MapToolMode is global state, so each test sets it back before building its map.
    void SetUp() override
    {
        MapToolMode = 0;
        Reset();
    }
    // A map as it was at the start.
    void Reset()
    {
        m.reset();
        host.openGroup = nullptr;
        host.editedLayer = nullptr;
        viewHost.layerOrder = 1;
        m = std::make_unique<CLegendMap>();
    }

    // Gives nullptr for a name not in the map, which ClassesInTheLegendForLayersThatHaveThem
    // relies on before adding a layer.
    CLayer* Layer(const std::string& name) const { return m->doc.Layers().FindByName(name); }
    // A layer without a row gives FindLayer -1, so the selection is cleared.
    void Select(const std::string& name) { m->list.SetCurSel(m->list.FindLayer(Layer(name))); }
    bool Run(int id) { return m->legend->OnCommand(id); }
    // A fresh state for each call, so every check reads only the legend's answer for that id.
    CCommandState Update(int id)
    {
        CCommandState state(id);
        m->legend->OnUpdateCommand(state);
        return state;
    }
    // Opens the group through its row, as a double click does.
    void Open(const std::string& group)
    {
        // The group must be listed at the current level, or nothing is selected and the command
        // has no row to open.
        Select(group);
        m->legend->OnListCommand(30267);
    }

    // Set and read by the tests: viewHost.layerOrder chooses the row order, host holds the open
    // group, the edited layer and the layer with an open table, user holds messages and answers,
    // and data holds the deleted files.
    CRecordingViewHost viewHost;
    CCallLog calls;
    // Built from calls, so calls has to be declared above it; m is declared last, so the map is
    // destroyed before these recorders.
    CRecordingHost host{calls};
    CScriptedUserServices user;
    CFakeLayerData data;
    std::unique_ptr<CLegendMap> m;
};

using Names = std::vector<std::string>;

TEST_F(LegendViewTest, RowsByOrderTypeAndOpenGroup)
{
    // Each case gives the row order, the legend type, the groups to open from the top down, and
    // the rows expected.
    const struct {
        int order;
        int type;
        std::vector<std::string> open; // groups opened one inside the other
        Names rows;
    } cases[] = {
        {1, 0, {}, {"Photo-", "Rivers-", "City", "Roads"}},
        {0, 0, {}, {"Roads", "City", "Rivers-", "Photo-"}},
        {1, 1, {}, {"Rivers-", "City", "Roads"}},
        {1, 2, {}, {"City", "Roads"}},
        {1, 0, {"City"}, {"City", "Water", "Parks"}},
        {0, 0, {"City"}, {"City", "Parks", "Water"}},
        {1, 0, {"City", "Water"}, {"Water", "Lakes"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.rows));
        viewHost.layerOrder = c.order;
        m->doc.Settings().legendType = c.type;
        // Sends the row-rebuild hint, so the new order and type take effect without building a new
        // map.
        m->legend->OnUpdate(m->doc, kHintLegendRows);
        for (const std::string& group : c.open)
            Open(group);
        // Inside an open group the group's own row comes first. City in order 1 gives City, then
        // its members last to first: Water, Parks.
        EXPECT_EQ(m->list.Names(), c.rows);
        EXPECT_EQ(m->list.groupContents, !c.open.empty());
        EXPECT_EQ(m->legend->IsGroupOpen(), c.open.empty() ? 0 : 1);
        EXPECT_EQ(m->legend->GetOpenGroup(), c.open.empty() ? nullptr : Layer(c.open.back()));
        EXPECT_TRUE(m->list.redrawOn);
        // Back to the top.
        while (m->legend->GetOpenGroup()) {
            m->list.SetCurSel(0);
            m->legend->OnListCommand(30268);
        }
    }
}

TEST_F(LegendViewTest, UpOneLevelAndRemovingOnTheOpenGroupsRow)
{
    Open("City");
    Open("Water");
    // Opening Water inside City leaves only Water's row and its member.
    ASSERT_EQ(m->list.Names(), (Names{"Water", "Lakes"}));

    // On a member's row the level stays.
    Select("Lakes");
    m->legend->OnListCommand(30268);
    EXPECT_EQ(m->legend->GetOpenGroup(), Layer("Water"));

    // The open group's own row is the way up; removing it is refused.
    m->list.SetCurSel(0);
    // Command 30071 on the open group's row is refused with message 1022 and all 7 layers stay.
    Run(30071);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1022});
    EXPECT_EQ(m->doc.GetLayerCount(), 7);
    m->legend->OnListCommand(30268);
    EXPECT_EQ(m->legend->GetOpenGroup(), Layer("City"));
    EXPECT_EQ(m->list.Names(), (Names{"City", "Water", "Parks"}));
    // Going up keeps the selection on the group just left, not on the new level's first row.
    EXPECT_EQ(m->legend->GetActiveLayer(), Layer("Water")) << "the group come out of stays selected";
    m->list.SetCurSel(0);
    m->legend->OnListCommand(30268);
    EXPECT_EQ(m->legend->GetOpenGroup(), nullptr);
    EXPECT_EQ(m->legend->GetActiveLayer(), Layer("City"));

    // Selecting an entry of a closed group opens it.
    m->legend->SelectLayer(Layer("Lakes"));
    EXPECT_EQ(m->legend->GetOpenGroup(), Layer("Water"));
    EXPECT_EQ(m->legend->GetActiveLayer(), Layer("Lakes"));
    m->legend->SelectLayer(nullptr);
    EXPECT_EQ(m->legend->GetActiveLayer(), nullptr);
}

TEST_F(LegendViewTest, DropsMoveLayersAndMembers)
{
    // Layer names after each drop and the member counts of City and Water.
    const struct {
        // order and open set the level the drop is made from, kind is the drop kind, layers is the
        // map's order afterwards, and city and water are direct member counts, so City counts
        // Water but not Lakes.
        int order;
        std::string open;
        std::string dragged;
        std::string target;
        int kind;
        Names layers;
        int city;
        int water;
    } cases[] = {
        // Row above the target's in reverse order: after it in the map.
        {1, "", "Roads", "Rivers", ILegendListOwner::kDropBefore,
         {"City", "Parks", "Water", "Lakes", "Rivers", "Roads", "Photo"}, 2, 1},
        {0, "", "Roads", "Rivers", ILegendListOwner::kDropBefore,
         {"City", "Parks", "Water", "Lakes", "Roads", "Rivers", "Photo"}, 2, 1},
        {1, "", "Rivers", "City", ILegendListOwner::kDropAfter,
         {"Roads", "Rivers", "City", "Parks", "Water", "Lakes", "Photo"}, 2, 1},
        {0, "", "Photo", "City", ILegendListOwner::kDropAfter,
         {"Roads", "City", "Parks", "Water", "Lakes", "Photo", "Rivers"}, 2, 1},
        {1, "", "Rivers", "City", ILegendListOwner::kDropIntoGroup,
         {"Roads", "City", "Parks", "Water", "Lakes", "Rivers", "Photo"}, 3, 1},
        {1, "City", "Parks", "City", ILegendListOwner::kDropToParent,
         {"Roads", "Parks", "City", "Water", "Lakes", "Rivers", "Photo"}, 1, 1},
        {1, "Water", "Lakes", "Water", ILegendListOwner::kDropToParent,
         {"Roads", "City", "Parks", "Lakes", "Water", "Rivers", "Photo"}, 3, 0},
        {1, "City", "Parks", "Water", ILegendListOwner::kDropIntoGroup,
         {"Roads", "City", "Water", "Lakes", "Parks", "Rivers", "Photo"}, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dragged + " on " + c.target + " " + std::to_string(c.kind));
        // Each case starts from the initial map, since the drops change the layer order.
        Reset();
        viewHost.layerOrder = c.order;
        if (!c.open.empty()) {
            // Selecting the group's row at the top level lets command 30267 open it.
            m->legend->SelectLayer(Layer(c.open));
            m->legend->OnListCommand(30267);
        }
        // Recording starts after the setup, so only the drop's hints are counted.
        CHintRecorder others(m->doc);
        m->list.Drop(*m->legend, Layer(c.dragged), Layer(c.target), c.kind);
        EXPECT_EQ(LayerNames(m->doc), c.layers);
        EXPECT_EQ(Layer("City")->GetMemberCount(), c.city);
        EXPECT_EQ(Layer("Water")->GetMemberCount(), c.water);
        EXPECT_TRUE(m->doc.IsModified());
        EXPECT_NE(std::find(others.hints.begin(), others.hints.end(), kHintLegendRows), others.hints.end());
    }
}

TEST_F(LegendViewTest, DropsKeepGroupsShownAsTheirMembers)
{
    // A hidden layer into a shown group leaves it partly shown; the last
    // hidden member moving out shows its group whole again.
    m->list.Drop(*m->legend, Layer("Rivers"), Layer("City"), ILegendListOwner::kDropIntoGroup);
    // Rivers is hidden, so City, now holding it, is only partly shown.
    EXPECT_TRUE(Layer("City")->HasFlag(CLayer::kPartlyVisibleGroup));
    // Rivers is inside City now, so selecting it opens City, the level the next drop is made from.
    m->legend->SelectLayer(Layer("Rivers"));
    ASSERT_EQ(m->legend->GetOpenGroup(), Layer("City"));
    m->list.Drop(*m->legend, Layer("Rivers"), Layer("Water"), ILegendListOwner::kDropIntoGroup);
    EXPECT_TRUE(Layer("Water")->HasFlag(CLayer::kPartlyVisibleGroup));
    // The partly shown state reaches City through its member Water.
    EXPECT_TRUE(Layer("City")->HasFlag(CLayer::kPartlyVisibleGroup)) << "through Water";
    m->legend->SelectLayer(Layer("Rivers"));
    // Selecting Rivers opened Water, so the drop to parent takes Rivers out of Water and leaves
    // all of Water's members shown.
    m->list.Drop(*m->legend, Layer("Rivers"), Layer("Water"), ILegendListOwner::kDropToParent);
    EXPECT_FALSE(Layer("Water")->HasFlag(CLayer::kPartlyVisibleGroup));
    EXPECT_TRUE(Layer("Water")->HasFlag(CLayer::kShown));

    // The legend does not hear its own rebuild; the map redraws for a shown layer.
    m->legend->SelectLayer(Layer("Roads"));
    ASSERT_EQ(m->legend->GetOpenGroup(), nullptr);
    CHintRecorder others(m->doc);
    const int resets = m->list.resets;
    m->list.Drop(*m->legend, Layer("Roads"), Layer("City"), ILegendListOwner::kDropBefore);
    // The drop rebuilds rows through the hint sent to other views, not through a reset of this
    // list.
    EXPECT_EQ(m->list.resets, resets);
    // Roads is shown, so its move also redraws the map.
    EXPECT_EQ(others.hints, (std::vector<uint32_t>{kHintLegendRows, kHintRedraw}));
    // With auto-update off, only the row hint goes out.
    m->doc.Settings().legendAutoUpdate = 0;
    others.hints.clear();
    m->list.Drop(*m->legend, Layer("Roads"), Layer("City"), ILegendListOwner::kDropAfter);
    EXPECT_EQ(others.hints, (std::vector<uint32_t>{kHintLegendRows}));
}

TEST_F(LegendViewTest, HintsKeepTheRows)
{
    // 1: a new layer comes on top, selected; inside the open group below its row.
    m->doc.AddLayer(MakeLayer("Wells", CLayer::kPoint, CLayer::kShown | CLayer::kWorking), true);
    EXPECT_EQ(m->list.Names(), (Names{"Wells", "Photo-", "Rivers-", "City", "Roads"}));
    EXPECT_EQ(m->legend->GetActiveLayer(), Layer("Wells"));
    Open("City");
    // Tells the host which group is open, so the layer added next goes into City.
    host.openGroup = m->legend->GetOpenGroup();
    m->doc.AddLayer(MakeLayer("Pools", CLayer::kArea, CLayer::kWorking), true);
    EXPECT_EQ(m->list.Names(), (Names{"City", "Pools-", "Water", "Parks"}));
    EXPECT_EQ(m->legend->GetActiveLayer(), Layer("Pools"));
    host.openGroup = nullptr;
    // With no open group in the host, the layer goes to the top level and this list of City's rows
    // keeps 4 rows.
    m->doc.AddLayer(MakeLayer("Elsewhere", CLayer::kPoint), true);
    EXPECT_EQ(m->list.GetCount(), 4) << "not at this level";

    // 2: the row of a layer going goes first.
    m->doc.RemoveLayer(Layer("Pools"), false, false, true);
    EXPECT_EQ(m->list.Names(), (Names{"City", "Water", "Parks"}));

    // 3: boxes follow the layers.
    m->doc.SetLayerVisible(Layer("Parks"), false);
    EXPECT_EQ(m->list.Names(), (Names{"City", "Water", "Parks-"}));
    // City's box stays ticked while only part of it is hidden.
    EXPECT_EQ(m->list.rows[0].check, 1) << "City is partly shown";

    // 6: a row that grows is measured in a new list.
    const int resets = m->list.resets;
    Layer("Water")->SetFlag(CLayer::kClassesInLegend, true);
    m->doc.UpdateAllViews(MakeHint(m->doc.FindLayerIndex(Layer("Water")), kHintLayerSettings));
    EXPECT_EQ(m->list.resets, resets + 1);
    const int refreshes = m->list.refreshes;
    // The height is already 34, so only Water's row is refreshed.
    m->doc.UpdateAllViews(MakeHint(m->doc.FindLayerIndex(Layer("Water")), kHintLayerSettings));
    EXPECT_EQ(m->list.refreshes, refreshes + 1) << "same height: the row alone";
    EXPECT_EQ(m->list.resets, resets + 1);

    // 5: the rows anew; 0: painted again; the others nothing.
    m->doc.Settings().legendType = 1;
    m->doc.UpdateAllViews(kHintLegendRows);
    EXPECT_EQ(m->list.Names(), (Names{"City", "Water", "Parks-"}));
    const int repaints = m->list.repaints;
    m->doc.UpdateAllViews(kHintAll);
    EXPECT_EQ(m->list.repaints, repaints + 1);
    // The redraw and overview hints leave the rows as they are.
    const Names before = m->list.Names();
    m->doc.UpdateAllViews(kHintRedraw);
    m->doc.UpdateAllViews(kHintOverview);
    EXPECT_EQ(m->list.Names(), before);

    // An open group removed with its enclosing group leaves the top level listed.
    m->doc.RemoveLayer(Layer("City"), false, true, true);
    EXPECT_EQ(m->legend->GetOpenGroup(), nullptr);
    EXPECT_EQ(m->list.Names(), (Names{"Elsewhere", "Wells", "Rivers-", "Roads"}));
}

TEST_F(LegendViewTest, TypeTwoDropsAWorkingLayerSwitchedOff)
{
    // RebuildList takes the new type at once, without a hint.
    m->doc.Settings().legendType = 2;
    m->legend->RebuildList();
    ASSERT_EQ(m->list.Names(), (Names{"City", "Roads"}));
    // Unticking Roads hides it, and type 2 no longer lists a hidden layer.
    m->list.ClickBox(*m->legend, m->list.FindLayer(Layer("Roads")));
    EXPECT_FALSE(Layer("Roads")->HasFlag(CLayer::kShown));
    EXPECT_EQ(m->list.Names(), (Names{"City"}));

    // An open group that the legend stops listing closes.
    Open("City");
    // Hiding City removes its row under type 2, so the legend leaves it; Rivers and Photo are not
    // listed either, so no rows are left.
    m->doc.SetLayerVisible(Layer("City"), false);
    EXPECT_EQ(m->legend->GetOpenGroup(), nullptr);
    EXPECT_EQ(m->list.Names(), Names{});
}

TEST_F(LegendViewTest, ALayerSwitchedOffIsMissingFromTheNextDrawing)
{
    // Draws into a 200 by 100 image, the size the view was given, and returns the layers drawn in
    // this pass only.
    auto draw = [&] {
        QImage image(200, 100, QImage::Format_RGB32);
        CDC dc(image);
        m->view->log.clear();
        m->view->OnDraw(dc);
        return m->view->Drawn("layer ");
    };
    // Only the shown, working layers are drawn: Rivers is hidden and Photo is neither.
    EXPECT_EQ(draw(), (Names{"Roads", "Parks", "Lakes"}));
    m->list.ClickBox(*m->legend, m->list.FindLayer(Layer("Roads")));
    EXPECT_EQ(m->list.rows[static_cast<size_t>(m->list.FindLayer(Layer("Roads")))].check, 0);
    EXPECT_EQ(draw(), (Names{"Parks", "Lakes"}));
    // A group's box switches its members.
    m->list.ClickBox(*m->legend, m->list.FindLayer(Layer("City")));
    EXPECT_FALSE(Layer("Lakes")->HasFlag(CLayer::kShown));
    EXPECT_EQ(draw(), Names{});
    EXPECT_TRUE(m->doc.IsModified());
}

TEST_F(LegendViewTest, APartlyShownGroupsBoxOffersTheMenu)
{
    // Hiding Lakes makes both Water and City partly shown.
    m->doc.SetLayerVisible(Layer("Lakes"), false);
    ASSERT_TRUE(Layer("City")->HasFlag(CLayer::kPartlyVisibleGroup));
    const int row = m->list.FindLayer(Layer("City"));
    m->list.SetCurSel(row);
    // Flags are taken before the click, to show that the click changes no layer.
    std::vector<uint32_t> flags;
    for (int i = 0; i < m->doc.GetLayerCount(); ++i)
        flags.push_back(m->doc.GetLayer(i)->GetFlags());
    m->list.ClickBox(*m->legend, row);
    EXPECT_EQ(m->list.rows[static_cast<size_t>(row)].check, 1) << "the box stays ticked";
    EXPECT_EQ(m->frame.log, (Names{"menu 388"}));
    for (int i = 0; i < m->doc.GetLayerCount(); ++i)
        EXPECT_EQ(m->doc.GetLayer(i)->GetFlags(), flags[static_cast<size_t>(i)]);

    // The menu's items: all on, all off.
    Run(30487);
    EXPECT_TRUE(Layer("Lakes")->HasFlag(CLayer::kShown));
    EXPECT_FALSE(Layer("City")->HasFlag(CLayer::kPartlyVisibleGroup));
    Run(30488);
    EXPECT_FALSE(Layer("Parks")->HasFlag(CLayer::kShown));
    EXPECT_FALSE(Layer("Water")->HasFlag(CLayer::kShown));
}

TEST_F(LegendViewTest, ClassesInTheLegendForLayersThatHaveThem)
{
    // Each layer is selected and command 30193 is checked: enabled as given, unchecked at first,
    // and toggling kClassesInLegend when run.
    const struct {
        std::string name;
        int type;
        bool enabled;
    } cases[] = {
        {"Roads", CLayer::kLine, true},     {"Wells", CLayer::kPoint, true}, {"Pools", CLayer::kArea, true},
        {"Track", CLayer::kTrack, true},    {"Photo", CLayer::kRaster, false},
        {"Heights", CLayer::kElevation, true}, {"City", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Layers missing from the map are added; City and Roads exist, so City's -1 type is never
        // used.
        if (!Layer(c.name))
            m->doc.AddLayer(MakeLayer(c.name, c.type), true);
        m->legend->SelectLayer(Layer(c.name));
        EXPECT_EQ(Update(30193).IsEnabled(), c.enabled);
        EXPECT_EQ(Update(30193).GetCheck(), 0);
        if (!c.enabled)
            continue;
        Run(30193);
        EXPECT_TRUE(Layer(c.name)->HasFlag(CLayer::kClassesInLegend));
        EXPECT_EQ(Update(30193).GetCheck(), 1);
        Run(30193);
        EXPECT_FALSE(Layer(c.name)->HasFlag(CLayer::kClassesInLegend));
    }
    // With no row selected the command is disabled.
    m->list.SetCurSel(-1);
    EXPECT_FALSE(Update(30193).IsEnabled());

    // A classified style in force is redrawn in its row, and the map is modified.
    CLayer* roads = Layer("Roads");
    // With Roads' first sublayer classified, turning classes on sends one layer-settings hint for
    // Roads' index.
    roads->GetSublayer(0)->m_kind = CSublayer::kClassified;
    m->legend->SelectLayer(roads);
    // Cleared here so IsModified reflects only the run below.
    m->doc.SetModifiedFlag(false);
    CHintRecorder others(m->doc);
    Run(30193);
    EXPECT_EQ(others.hints, std::vector<uint32_t>{MakeHint(m->doc.FindLayerIndex(roads), kHintLayerSettings)});
    EXPECT_TRUE(m->doc.IsModified());
}

TEST_F(LegendViewTest, NavigationKeysGoToTheMapView)
{
    // With tool mode 0 in the view's list, the mouse press creates a tool that the keys can reach.
    m->view->modesWithTool = {0};
    m->view->OnLButtonDown(0, 5, 5);
    ASSERT_NE(m->view->GetTool(), nullptr);
    const double top = m->view->GetMapExtent().top;
    // Delete goes to the tool, which logs it as "key 46", the value of VK_DELETE.
    m->legend->OnListKey(VK_DELETE);
    m->legend->OnListKey(VK_PRIOR);
    // Page Up moves the extent up; the remaining keys bring the top back within 1e-9.
    EXPECT_GT(m->view->GetMapExtent().top, top);
    m->legend->OnListKey(VK_NEXT);
    m->legend->OnListKey(VK_END);
    m->legend->OnListKey(VK_HOME);
    EXPECT_NEAR(m->view->GetMapExtent().top, top, 1e-9);
    m->legend->OnListKey(VK_ADD);
    // Escape ends the tool, which logs that it may quit and was deleted, and the view then has no
    // tool.
    m->legend->OnListKey(VK_ESCAPE);
    EXPECT_EQ(m->view->GetTool(), nullptr);
    EXPECT_EQ(m->view->Drawn("tool0 "), (Names{"down 5,5", "key 46", "may quit", "deleted"}));
    // Across these seven keys the frame is asked to focus the map six times.
    EXPECT_EQ(std::count(m->frame.log.begin(), m->frame.log.end(), "focus map"), 6);
}

// Properties and removal act on any entry; the object list and the table
// on a vector layer: elsewhere they could only refuse.
TEST_F(LegendViewTest, CommandsOnTheSelectedRowAreEnabledForWhatTheyActOn)
{
    m->doc.AddLayer(MakeLayer("Wells", CLayer::kPoint), false);
    m->doc.AddLayer(MakeLayer("Trip", CLayer::kTrack), false);
    m->doc.AddLayer(MakeLayer("Heights", CLayer::kElevation), false);
    m->legend->RebuildList();
    // Accepts any arguments and returns true, so it fits every dialog that answers with a bool.
    const auto always = [](auto&&...) { return true; };
    CLegendDialogs dialogs;
    dialogs.groupProperties = always;
    dialogs.layerProperties = always;
    dialogs.objectList = [](CLayer&, CDrelView&) {};
    dialogs.attributeTable = [](CLayer&) {};
    // In RemovingLayersAndGroups, -1 from this dialog leaves every layer in place.
    dialogs.removeGroup = [](const CLayer&) { return -1; };
    dialogs.removeLayer = always;
    m->legend->SetDialogs(dialogs);

    const struct {
        const char* entry; // none when empty
        bool propertiesAndRemove;
        bool listAndTable;
    } cases[] = {
        {"", false, false},
        {"City", true, false}, // a group
        {"Roads", true, true},
        {"Wells", true, true},
        {"Parks", true, true},
        {"Trip", true, true},
        {"Photo", true, false},
        {"Heights", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // An empty entry clears the selection. Only update states are asked for, so none of the
        // dialogs is opened.
        m->legend->SelectLayer(*c.entry ? Layer(c.entry) : nullptr);
        ASSERT_EQ(m->legend->GetActiveLayer(), *c.entry ? Layer(c.entry) : nullptr);
        for (const int id : {30066, 30071})
            EXPECT_EQ(Update(id).IsEnabled(), c.propertiesAndRemove) << id;
        for (const int id : {30067, 30068})
            EXPECT_EQ(Update(id).IsEnabled(), c.listAndTable) << id;
    }
}

TEST_F(LegendViewTest, CommandsOnTheSelectedRow)
{
    EXPECT_DOUBLE_EQ(m->legend->GetLegendScale(), 25000) << "rows show the styles of the map's scale";

    // Without a selection they say so.
    m->list.SetCurSel(-1);
    // With no selection each of the four commands shows message 1022.
    for (const int id : {30066, 30071, 30193, 30487})
        Run(id);
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{1022, 1022, 1022, 1022}));
    user.messages.clear();

    // Work not there: disabled.
    for (const int id : {30066, 30067, 30068, 30071, 30019})
        EXPECT_FALSE(Update(id).IsEnabled()) << id;

    std::vector<std::string> opened;
    CLegendDialogs dialogs;
    // Checks that the group's current name comes in, then renames it to Town and clears its
    // working flag through the out parameters.
    dialogs.groupProperties = [&](const CLayer& group, CDrelDoc& document, std::string& name, bool& working) {
        EXPECT_EQ(&document, &m->doc);
        EXPECT_EQ(group.GetName(), name);
        opened.push_back("group " + name);
        name = "Town";
        working = false;
        return true;
    };
    dialogs.layerProperties = [&](CLayer& layer, CDrelDoc& document, double scale) {
        EXPECT_EQ(&document, &m->doc);
        opened.push_back("layer " + layer.GetName() + " " + std::to_string(static_cast<int>(scale)));
        // Setting kInOverview makes the legend also send the overview and redraw hints.
        layer.SetFlag(CLayer::kInOverview, true);
        return true;
    };
    dialogs.objectList = [&](CLayer& layer, CDrelView&) { opened.push_back("objects " + layer.GetName()); };
    dialogs.chooseLayerFile = [&](CLayer& layer) {
        opened.push_back("files " + layer.GetName());
        return false;
    };
    dialogs.attributeTable = [&](CLayer& layer) { opened.push_back("table " + layer.GetName()); };
    dialogs.findStreet = [&](CLayer& streets, CDrelView&) { opened.push_back("street " + streets.GetName()); };
    m->legend->SetDialogs(dialogs);
    EXPECT_TRUE(Update(30019).IsEnabled());

    // The view's scale is 24999.6, but the dialog records 25000, so the scale it gets is not that
    // value truncated.
    m->view->SetScaleDenominator(24999.6);
    m->legend->SelectLayer(Layer("Roads"));
    CHintRecorder others(m->doc);
    Run(30066);
    const int roads = m->doc.FindLayerIndex(Layer("Roads"));
    EXPECT_EQ(others.hints,
              (std::vector<uint32_t>{MakeHint(roads, kHintLayerSettings), kHintOverview, kHintRedraw}));
    m->legend->SelectLayer(Layer("City"));
    others.hints.clear();
    Run(30066);
    // The renamed group keeps index 1, and only its row hint is sent.
    EXPECT_EQ(Layer("Town"), m->doc.GetLayer(1));
    EXPECT_FALSE(Layer("Town")->HasFlag(CLayer::kWorking));
    EXPECT_EQ(others.hints, std::vector<uint32_t>{MakeHint(1, kHintLayerSettings)});

    // City and Photo have no objects and each give message 1058. Roads opens its object list and
    // its table.
    Run(30067); // a group has no objects
    m->legend->SelectLayer(Layer("Photo"));
    Run(30067);
    m->legend->SelectLayer(Layer("Roads"));
    Run(30067);
    Run(30068);
    // With a second file Roads asks which file to use; the dialog cancels, so no object list
    // opens.
    Layer("Roads")->AddFile("C:\\data\\roads2.gdb");
    Run(30067); // the file choice cancelled
    // No streets layer is named, which gives message 1010; naming Rivers opens the street search
    // on it.
    Run(30019); // no streets layer named
    m->doc.Settings().streetsLayer = "Rivers";
    Run(30019);
    EXPECT_EQ(opened, (Names{"layer Roads 25000", "group City", "objects Roads", "table Roads", "files Roads",
                             "street Rivers"}));
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{1058, 1058, 1010}));

    // Copy and paste are the map window's.
    Run(57634);
    Run(57637);
    EXPECT_EQ(m->frame.log, (Names{"frame 30105", "frame 30106"}));

    // What the legend lists, and whether the map follows it.
    Run(30010);
    EXPECT_EQ(m->doc.Settings().legendType, 2);
    EXPECT_TRUE(Update(30010).IsRadio());
    EXPECT_EQ(Update(30010).GetCheck(), 1);
    EXPECT_EQ(Update(30008).GetCheck(), 0);
    Run(30008);
    EXPECT_EQ(m->list.GetCount(), 4);
    Run(30007);
    EXPECT_EQ(m->doc.Settings().legendAutoUpdate, 0);
    EXPECT_EQ(Update(30007).GetCheck(), 0);
}

TEST_F(LegendViewTest, RemovingLayersAndGroups)
{
    // The choice of each dialog and the answer to "delete the files?".
    const struct {
        // groupChoice answers the group dialog: 0 removes the group alone, 1 removes it with its
        // layers, 2 also asks about the files, and -1 cancels. layerFiles asks about a layer's
        // files.
        std::string entry;
        int groupChoice;  // dialog 328
        bool layerFiles;  // dialog 242's box
        int filesAnswer;  // message 2008, when asked
        Names layers;
        Names deleted;
        std::vector<unsigned> messages;
    } cases[] = {
        {"Rivers", 0, false, 0, {"Roads", "City", "Parks", "Water", "Lakes", "Photo"}, {}, {}},
        {"Rivers", 0, true, IDNO, {"Roads", "City", "Parks", "Water", "Lakes", "Photo"}, {}, {2008}},
        {"Rivers", 0, true, IDYES, {"Roads", "City", "Parks", "Water", "Lakes", "Photo"}, {"Rivers"}, {2008}},
        {"City", 0, false, 0, {"Roads", "Parks", "Water", "Lakes", "Rivers", "Photo"}, {}, {}},
        {"City", 1, false, 0, {"Roads", "Rivers", "Photo"}, {}, {}},
        {"City", 2, false, IDYES, {"Roads", "Rivers", "Photo"}, {"Lakes", "Parks"}, {2008}},
        {"City", 2, false, IDNO, {"Roads", "Rivers", "Photo"}, {}, {2008}},
        {"City", -1, false, 0, {"Roads", "City", "Parks", "Water", "Lakes", "Rivers", "Photo"}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry + " " + std::to_string(c.groupChoice) + " " + std::to_string(c.filesAnswer));
        // Each case starts from the full map and with empty messages, answers and deleted files.
        Reset();
        data.deleted.clear();
        user.messages.clear();
        user.answers.clear();
        // An answer is queued only for cases where the files question is asked.
        if (c.filesAnswer)
            user.answers.push_back(c.filesAnswer);
        CLegendDialogs dialogs;
        dialogs.removeGroup = [&](const CLayer&) { return c.groupChoice; };
        dialogs.removeLayer = [&](const CLayer&, bool& files) {
            files = c.layerFiles;
            return true;
        };
        m->legend->SetDialogs(dialogs);
        m->legend->SelectLayer(Layer(c.entry));
        Run(30071);
        EXPECT_EQ(LayerNames(m->doc), c.layers);
        EXPECT_EQ(data.deleted, c.deleted);
        EXPECT_EQ(user.MessageIds(), c.messages);
        const Names rows = m->list.Names();
        // The removed entry's row is gone unless the dialog cancelled.
        EXPECT_EQ(std::count(rows.begin(), rows.end(), c.entry), c.groupChoice < 0 ? 1 : 0);
    }

    // Refused while the layer is edited.
    Reset();
    CLegendDialogs dialogs;
    dialogs.removeLayer = [](const CLayer&, bool&) { return true; };
    m->legend->SetDialogs(dialogs);
    // Roads is being edited, so its removal is refused with message 1056.
    host.editedLayer = Layer("Roads");
    m->legend->SelectLayer(Layer("Roads"));
    user.messages.clear();
    Run(30071);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1056});
    EXPECT_EQ(m->doc.GetLayerCount(), 7);

    // A group goes with its layers only while none of them has its table
    // open, before the files are asked about; alone it may go.
    const struct {
        int groupChoice;
        Names layers;
        std::vector<unsigned> messages;
    } busy[] = {
        {1, {"Roads", "City", "Parks", "Water", "Lakes", "Rivers", "Photo"}, {1087}},
        {2, {"Roads", "City", "Parks", "Water", "Lakes", "Rivers", "Photo"}, {1087}},
        {0, {"Roads", "Parks", "Water", "Lakes", "Rivers", "Photo"}, {}},
    };
    for (const auto& c : busy) {
        SCOPED_TRACE(c.groupChoice);
        Reset();
        // Lakes, a member of City, has its table open.
        host.layerWithTable = Layer("Lakes");
        // Captures the current case by reference; Reset replaces the legend before the next case
        // sets new dialogs.
        dialogs.removeGroup = [&c](const CLayer&) { return c.groupChoice; };
        m->legend->SetDialogs(dialogs);
        m->legend->SelectLayer(Layer("City"));
        user.messages.clear();
        // For choices 1 and 2 the answer is never used: message 1087 ends the removal before the
        // files are asked about.
        user.answers = {IDYES};
        Run(30071);
        EXPECT_EQ(LayerNames(m->doc), c.layers);
        EXPECT_EQ(user.MessageIds(), c.messages);
        EXPECT_TRUE(data.deleted.empty());
    }
    // Reset leaves this field set, so it is cleared here.
    host.layerWithTable = nullptr;
}

} // namespace
