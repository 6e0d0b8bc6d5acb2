// The demo map in the program's map window: its splitters, its views, its
// commands and the main frame's boxes.
#include "tests/shell/widgets/app/AppFixture.h"

#include "core/FileUtil.h"
#include "layers/GdbSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "mapdoc/ContextView.h"
#include "mapdoc/DocumentHost.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/ViewHost.h"
#include "mapdoc/widgets/MapViewWidget.h"
#include "platform/Codepage.h"
#include "platform/Strings.h"
#include "platform/WindowSurface.h"
#include "shell/MapToolCommands.h"
#include "shell/widgets/DragCheckListBox.h"
#include "shell/widgets/MainFrameBars.h"
#include "shell/widgets/MapFrame.h"
#include "tests/mapdoc/AddressBoxes.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QImage>
#include <QMdiArea>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSplitter>
#include <QTest>

#include <algorithm>

namespace {

// How many pixels of the picture are not white.
int InkedPixels(const QImage& image)
{
    int inked = 0;
    // The mask keeps only the red, green and blue bytes of each QRgb, so alpha never decides; a
    // pixel of 0xFFFEFFFF, one green step below white, counts as inked, and an image of zero size
    // gives 0.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return inked;
}

// The program's window with its toolbars (the scale box among them).
class MapFrameTest : public CAppFixture {
protected:
    // The bars are installed before any test calls Start, so the frame built then has its toolbars
    // and the scale box that tests read through the view host.
    MapFrameTest() { InstallMainFrameBars(); }
    ~MapFrameTest() override
    {
        // Stop comes first, so the frame is gone before the bar factory hook is cleared and the
        // legend dialogs are put back to those captured at construction; a test that swaps
        // CMapFrame::Hooks().legend thus leaves nothing behind for the next one.
        Stop();
        MainFrameHooks().makeBars = nullptr;
        CMapFrame::Hooks().legend = installedLegendDialogs;
    }

    CMapFrame* Open(const std::string& path)
    {
        // The new window is taken as whatever child is active after the open; if that child is not
        // a CMapFrame the result is null, and callers assert on it.
        app.DocManager().OpenDocumentFile(path);
        auto* child = dynamic_cast<CMapFrame*>(frame->ActiveChild());
        Settle();
        return child;
    }
    // A smaller demo town in a folder of its own, in a window of its own.
    CMapFrame* OpenAnotherTown()
    {
        // Twenty streets gives a town smaller than the default demo, written into otherFolder, so
        // the second map's layer files lie in a folder other than the first map's.
        CDemoOptions options;
        options.streets = 20;
        std::string error;
        // A failed write is reported with the writer's error text, but Open is still attempted and
        // its null result is left for the caller's assertion.
        EXPECT_TRUE(MakeDemoMap(otherFolder.Path(), options, error)) << error;
        return Open(otherFolder.File(CDemoMapWriter::kMapFile));
    }
    // The posted drawing passes run.
    void Settle()
    {
        // Drawing passes are posted, and one pass may post another, so events are pumped a fixed
        // twenty times rather than until the queue is idle.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    // Holds the second town and any files a test writes, such as the GDB layers below.
    CTempDir otherFolder;
    // Tests may give the legend dialogs of their own.
    const CLegendDialogs installedLegendDialogs = CMapFrame::Hooks().legend;
};

TEST_F(MapFrameTest, TheDemoMapShowsBesideItsOverviewAndLegend)
{
    ASSERT_TRUE(Start({DemoMapPath()}));
    auto* child = dynamic_cast<CMapFrame*>(frame->ActiveChild());
    ASSERT_TRUE(child);
    Settle();
    // The outer splitter gives the left column a quarter of the MDI viewport width, e.g. 300 of
    // 1200 pixels, and leaves the map column more than half, here more than 600.
    const int cx = frame->MdiArea()->viewport()->width();
    const QList<int> columns = child->GetOuterSplitter()->sizes();
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[0], cx / 4);
    EXPECT_GT(columns[1], cx / 2);
    const QList<int> rows = child->GetInnerSplitter()->sizes();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], cx / 4); // the overview about as tall as the column is wide
    EXPECT_GT(rows[1], 0);

    // More than 1000 non-white pixels in the map and 100 in the overview show that both surfaces
    // were drawn after Settle.
    EXPECT_GT(InkedPixels(child->GetViewWidget()->Surface().Image()), 1000);
    EXPECT_GT(InkedPixels(child->GetOverviewWidget()->Surface().Image()), 100);
    CDrelDoc* map = frame->GetActiveMapDocument();
    ASSERT_TRUE(map);
    EXPECT_GT(child->GetLegendList()->GetCount(), 3);
    // The overview follows the window's own map view, not some other view.
    EXPECT_EQ(child->GetOverview()->GetMainView(), child->GetMapView());
    // Nothing landed in the fixture's shown list while the demo opened.
    EXPECT_TRUE(shown.empty());
    SaveScreenshot(*frame, "map-frame-demo");
}

TEST_F(MapFrameTest, KeysAndTheMenuMoveTheMap)
{
    ASSERT_TRUE(Start({DemoMapPath()}));
    auto* child = dynamic_cast<CMapFrame*>(frame->ActiveChild());
    ASSERT_TRUE(child);
    CDrelView& view = *child->GetMapView();
    const CMapRect full = view.GetMapExtent();
    const double fullScale = view.GetScaleDenominator();

    // The plus key halves the scale denominator, e.g. 1:40000 becomes 1:20000; the tolerance is
    // one millionth of the scale at start.
    QTest::keyClick(child->GetViewWidget(), Qt::Key_Plus);
    EXPECT_NEAR(view.GetScaleDenominator(), fullScale / 2, fullScale * 1e-6);
    QTest::keyClick(child->GetViewWidget(), Qt::Key_End); // half a view to the east
    EXPECT_GT(view.GetMapExtent().left, full.left);
    // 30339 must be disabled until 30021 has run, so the order of these checks is the point; 30027
    // then brings the scale back to the one at start.
    ASSERT_TRUE(IsEnabled(30021));
    EXPECT_FALSE(IsEnabled(30339));

    EXPECT_TRUE(Run(30021));
    EXPECT_TRUE(IsEnabled(30339));
    EXPECT_TRUE(Run(30339));
    EXPECT_TRUE(Run(30027));
    EXPECT_NEAR(view.GetScaleDenominator(), fullScale, fullScale * 1e-6);

    // The scale typed into the box: the box is the toolbars'; its text is
    // what the view host holds.
    ViewHost().SetScaleText(25000);
    // The value is read back before 30004 runs, so a failure here lies in the box, not in the
    // command that applies it to the view.
    ASSERT_DOUBLE_EQ(ViewHost().GetScaleText(), 25000);
    EXPECT_TRUE(Run(30004));
    EXPECT_NEAR(view.GetScaleDenominator(), 25000, 1e-6);
    Settle();
    SaveScreenshot(*frame, "map-frame-demo-25000");
}

TEST_F(MapFrameTest, TheViewsContextMenuAndItsCommandsAtItsPoint)
{
    ASSERT_TRUE(Start({DemoMapPath()}));
    auto* child = dynamic_cast<CMapFrame*>(frame->ActiveChild());
    ASSERT_TRUE(child);
    CDrelView& view = *child->GetMapView();
    QWidget* widget = child->GetViewWidget();
    // The request is sent straight to the widget at client point (40, 30), with its global
    // position mapped from it, instead of through a real right click.
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(40, 30), widget->mapToGlobal(QPoint(40, 30)));
    QCoreApplication::sendEvent(widget, &request);
    Settle();
    QMenu* shown = nullptr;
    // The menu is found as a visible top-level QMenu; if several were visible, the last in the
    // list would be taken.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
            shown = menu;
    ASSERT_TRUE(shown);
    QStringList texts;
    // Separators are skipped, so the count of ten is of items with text only.
    for (QAction* action : shown->actions())
        if (!action->isSeparator())
            texts << action->text();
    EXPECT_EQ(texts.size(), 10);
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Sukurti žymę")));
    // The menu is hidden before commands run, so it does not stay open over the rest of the test.
    shown->hide();

    const double before = view.GetScaleDenominator();
    EXPECT_TRUE(Run(30121)); // zoom in at the menu's point
    EXPECT_NEAR(view.GetScaleDenominator(), before / 2, before * 1e-6);
    // The point the menu was asked at, turned into map coordinates after the zoom; 30123 must
    // centre the view on it to within a millionth of a map unit.
    const CMapPoint there = view.ClientToMap(view.GetContextPoint());
    EXPECT_TRUE(Run(30123));
    EXPECT_NEAR(view.GetMapExtent().Center().x, there.x, 1e-6);
    EXPECT_NEAR(view.GetMapExtent().Center().y, there.y, 1e-6);
}

TEST_F(MapFrameTest, TheLegendSwitchesLayersOnAndOff)
{
    ASSERT_TRUE(Start({DemoMapPath()}));
    auto* child = dynamic_cast<CMapFrame*>(frame->ActiveChild());
    ASSERT_TRUE(child);
    Settle();
    CDragCheckListBox& list = *child->GetLegendList();
    int row = 0;
    // Groups and hidden layers are skipped, so the row found is the first drawn layer and a click
    // must hide it.
    while (row < list.GetCount() &&
           (list.GetLayer(row)->HasFlag(CLayer::kGroup) || !list.GetLayer(row)->HasFlag(CLayer::kShown)))
        ++row;
    ASSERT_LT(row, list.GetCount());
    CLayer* layer = list.GetLayer(row);
    // copy() detaches the snapshot, so later redraws of the surface cannot change the picture it
    // is compared with.
    const QImage before = child->GetViewWidget()->Surface().Image().copy();
    // The offset from the row's top-left corner is meant to hit the row's check box, at the left
    // of the item.
    const QPoint box = list.visualItemRect(list.item(row)).topLeft() + QPoint(8, 9);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box);
    EXPECT_FALSE(layer->HasFlag(CLayer::kShown));
    Settle();
    EXPECT_NE(child->GetViewWidget()->Surface().Image(), before);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box);
    EXPECT_TRUE(layer->HasFlag(CLayer::kShown));
    Settle();
    // Shown again, the layer brings back the same picture pixel for pixel, so the drawing must not
    // depend on what was drawn before.
    EXPECT_EQ(child->GetViewWidget()->Surface().Image(), before);
}

TEST_F(MapFrameTest, TheLegendsMenuActsOnTheRowRightClicked)
{
    ASSERT_TRUE(Start({DemoMapPath()}));
    auto* child = dynamic_cast<CMapFrame*>(frame->ActiveChild());
    ASSERT_TRUE(child);
    Settle();
    CDragCheckListBox& list = *child->GetLegendList();
    std::vector<int> rows; // of layers that can list their classes
    // Only the first two such rows are needed: one to select and one to right-click.
    for (int row = 0; row < list.GetCount() && rows.size() < 2; ++row)
        if (!list.GetLayer(row)->HasFlag(CLayer::kGroup) && list.GetLayer(row)->GetType() != CLayer::kRaster)
            rows.push_back(row);
    ASSERT_EQ(rows.size(), 2u);
    CLayer* chosen = list.GetLayer(rows[0]);
    CLayer* clicked = list.GetLayer(rows[1]);
    const bool chosenClasses = chosen->HasFlag(CLayer::kClassesInLegend);
    const bool clickedClasses = clicked->HasFlag(CLayer::kClassesInLegend);
    // One layer is selected and the other right-clicked, so the menu's command must act on the
    // clicked row and not on the selection.
    child->GetLegend()->SelectLayer(chosen);

    const QPoint point = list.visualItemRect(list.item(rows[1])).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, point, list.viewport()->mapToGlobal(point));
    QApplication::sendEvent(list.viewport(), &menuEvent);
    // The frame keeps the popup it opened under id 107, submenu 0; it must be visible after the
    // event alone.
    QMenu* menu = frame->Actions().PopupMenu(107, 0);
    ASSERT_TRUE(menu && menu->isVisible());
    EXPECT_EQ(child->GetLegend()->GetActiveLayer(), clicked);
    QAction* classes = nullptr;
    // Items are matched by the command id kept in their data; should two match, the last is taken.
    for (QAction* action : menu->actions())
        if (action->data().toInt() == 30193)
            classes = action;
    ASSERT_TRUE(classes);
    EXPECT_TRUE(classes->isEnabled());
    EXPECT_EQ(classes->isChecked(), clickedClasses); // the menu shows the clicked row's state
    classes->trigger();
    menu->hide();
    EXPECT_EQ(clicked->HasFlag(CLayer::kClassesInLegend), !clickedClasses);
    // Only the clicked layer's flag turns over; the chosen layer keeps its own.
    EXPECT_EQ(chosen->HasFlag(CLayer::kClassesInLegend), chosenClasses);
}

// The item of the menu bar's menus that gives the command, with the
// titles of the menus that lead to it; null when none does.
QAction* MenuItem(const QMenuBar& bar, int id, QStringList& path)
{
    // A std::function lets the lambda call itself for submenus; path works as a stack, each title
    // pushed before descending and popped when that submenu has no match, so on success it holds
    // the titles from the bar down to the item and on failure it is empty again.
    const std::function<QAction*(const QList<QAction*>&)> find = [&](const QList<QAction*>& actions) -> QAction* {
        for (QAction* action : actions) {
            if (QMenu* menu = action->menu()) {
                path.append(menu->title());
                if (QAction* found = find(menu->actions()))
                    return found;
                path.removeLast();
            } else if (!action->isSeparator() && action->data().toInt() == id) {
                // The search is depth-first in menu order, so the first match wins; separators
                // never match, whatever data they carry.
                return action;
            }
        }
        return nullptr;
    };
    return find(bar.actions());
}

// The legend's layer order is chosen in the map window's layer menu; the
// item of the order in force is checked, and the legends follow at once.
TEST_F(MapFrameTest, TheLegendsLayerOrderIsChosenInTheLayerMenu)
{
    ASSERT_TRUE(Start({DemoMapPath()}));
    auto* child = dynamic_cast<CMapFrame*>(frame->ActiveChild());
    ASSERT_TRUE(child);
    Settle();
    const CDrelDoc& map = child->GetMapDocument();
    CDragCheckListBox& list = *child->GetLegendList();
    QStringList bottomUpPath, topDownPath;
    QAction* bottomUp = MenuItem(*frame->menuBar(), 30482, bottomUpPath);
    QAction* topDown = MenuItem(*frame->menuBar(), 30485, topDownPath);
    ASSERT_TRUE(bottomUp && topDown);
    // Both order items must sit under the same two menus, layer and then legend.
    const QStringList legendMenu{QString::fromUtf8("&Sluoksnis"), QString::fromUtf8("&Legenda")};
    EXPECT_EQ(bottomUpPath, legendMenu);
    EXPECT_EQ(topDownPath, legendMenu);
    EXPECT_EQ(bottomUp->text(), QString::fromUtf8("Pirmas piešiamas sluoksnis &apačioje"));
    EXPECT_EQ(topDown->text(), QString::fromUtf8("Pirmas piešiamas sluoksnis vi&ršuje"));

    // Order 0 puts the map's layer 0 at the legend's top and order 1 its last layer, e.g. in a map
    // of 12 layers, layer 11.
    const struct {
        QAction* item;
        int order;
        const CLayer* firstRow;
    } cases[] = {
        {topDown, 0, map.GetLayer(0)},
        {bottomUp, 1, map.GetLayer(map.GetLayerCount() - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        ASSERT_TRUE(c.item->isEnabled());
        c.item->trigger();
        Settle();
        EXPECT_EQ(app.GetLayerOrderInLegend(), c.order);
        // The choice is also written to the profile; the default of -1 tells an unwritten key from
        // a written 0.
        EXPECT_EQ(CAppProfile::Instance().GetInt("Settings", "LayerOrderInLegend", -1), c.order);
        EXPECT_EQ(list.GetLayer(0), c.firstRow);
        // The two items behave as a pair: exactly the one for the order in force is checked.
        EXPECT_EQ(bottomUp->isChecked(), c.order == 1);
        EXPECT_EQ(topDown->isChecked(), c.order == 0);
    }
}

TEST_F(MapFrameTest, TheShowStateFollowsTheWindowOnlyWhileItShows)
{
    ASSERT_TRUE(Start({DemoMapPath()}));
    auto* child = dynamic_cast<CMapFrame*>(frame->ActiveChild());
    ASSERT_TRUE(child);
    // The first map window opens maximized, so showNormal is a real change of state.
    EXPECT_TRUE(child->isMaximized());
    child->showNormal();
    EXPECT_EQ(app.GetMapWindowShowState(), kShowNormal);
    child->showMaximized();
    EXPECT_EQ(app.GetMapWindowShowState(), kShowMaximized);
    // A state the hidden window hears of is not the user's.
    child->hide();
    app.SetMapWindowShowState(kShowNormal);
    // The maximized state is sent directly to the hidden window; the state set just before must
    // survive it.
    QWindowStateChangeEvent change(Qt::WindowMaximized);
    QCoreApplication::sendEvent(child, &change);
    EXPECT_EQ(app.GetMapWindowShowState(), kShowNormal);
}

// The main frame's boxes as a fake host of the documents sees them.
class CBoxesHost : public IDocumentHost {
public:
    // Records each document whose places box is filled, in order, so the test can see it happened
    // exactly once.
    void FillPlacesBox(CDrelDoc& document, const std::vector<std::string>&) override { filled.push_back(&document); }
    // Only the street box exists; any other box asked for is null.
    IToolbarBox* GetAddressBox(AddressBox which) override { return which == AddressBox::kStreet ? &street : nullptr; }
    std::vector<CDrelDoc*> filled;
    CFakeToolbarBox street{30328, true};
};

TEST_F(MapFrameTest, ActivatingAMapWindowTakesUpTheToolModeAndTheBoxes)
{
    ASSERT_TRUE(Start({DemoMapPath()}));
    auto* first = dynamic_cast<CMapFrame*>(frame->ActiveChild());
    ASSERT_TRUE(first);
    CMapFrame* second = OpenAnotherTown();
    ASSERT_TRUE(second);
    ASSERT_NE(first, second);
    // Two different scales, so the scale box shows which window's view took it up.
    first->GetMapView()->SetScale(12000);
    second->GetMapView()->SetScale(34000);

    // The fake host is installed only around the activation and the previous one put back before
    // the checks, as the local host dies at the end of the test.
    IDocumentHost& previous = DocumentHost();
    CBoxesHost host;
    SetDocumentHost(&host);
    // A tool mode is set before activation, so the test can see that activation keeps it; it is
    // reset to 0 at the end so later tests start without a tool.
    MapToolMode = 3;
    frame->MdiArea()->setActiveSubWindow(first);
    Settle();
    SetDocumentHost(&previous);
    EXPECT_EQ(host.street.owner, &first->GetMapDocument());
    // The places box is filled exactly once, and with the first window's document.
    EXPECT_EQ(host.filled, std::vector<CDrelDoc*>{&first->GetMapDocument()});
    EXPECT_DOUBLE_EQ(frame->GetScaleText(), 12000); // the view took up its part
    EXPECT_EQ(MapToolMode, 3);
    EXPECT_EQ(frame->GetActiveMapView(), first->GetMapView());
    MapToolMode = 0;
}

TEST_F(MapFrameTest, ALayerGroupTravelsToAnotherMapThroughTheClipboard)
{
    ASSERT_TRUE(Start({DemoMapPath()}));
    auto* first = dynamic_cast<CMapFrame*>(frame->ActiveChild());
    ASSERT_TRUE(first);
    CDrelDoc& source = first->GetMapDocument();
    CLayer* group = nullptr;
    // The first group that has at least one member is taken, so the paste has layers to carry
    // along.
    for (int i = 0; i < source.GetLayerCount() && !group; ++i)
        if (source.GetLayer(i)->HasFlag(CLayer::kGroup) && source.GetGroupSpan(source.GetLayer(i)) > 0)
            group = source.GetLayer(i);
    ASSERT_TRUE(group);
    const int span = source.GetGroupSpan(group);
    first->GetLegend()->SelectLayer(group);
    ASSERT_TRUE(IsEnabled(30105));
    // 30105 runs in the first window with the group selected, 30106 in the second, active after
    // OpenAnotherTown.
    EXPECT_TRUE(Run(30105));

    CMapFrame* second = OpenAnotherTown();
    ASSERT_TRUE(second);
    CDrelDoc& target = second->GetMapDocument();
    const int before = target.GetLayerCount();
    ASSERT_TRUE(IsEnabled(30106));
    EXPECT_TRUE(Run(30106));
    // The group and all its members arrive after the old layers, e.g. a group of three adds four
    // layers starting at index before.
    ASSERT_EQ(target.GetLayerCount(), before + span + 1);
    const CLayer* pasted = target.GetLayer(before);
    // The name clashes with the target's own group, so the pasted one takes the suffix " (2)".
    EXPECT_EQ(pasted->GetName(), group->GetName() + " (2)");
    for (int i = 1; i <= span; ++i) {
        // Same files as in the first map, whose folder is another.
        EXPECT_EQ(target.GetLayer(before + i)->GetPath(), source.GetLayer(source.FindLayerIndex(group) + i)->GetPath());
    }
    EXPECT_TRUE(target.IsModified());
    EXPECT_GE(second->GetLegendList()->FindLayer(pasted), 0);
}

// "Langas" lists the open windows in the order they opened, numbered, the
// active one checked; an entry brings its window to the front.
TEST_F(MapFrameTest, TheWindowMenuListsTheOpenWindows)
{
    ASSERT_TRUE(Start({DemoMapPath()}));
    auto* first = dynamic_cast<CMapFrame*>(frame->ActiveChild());
    ASSERT_TRUE(first);
    CMapFrame* second = OpenAnotherTown();
    ASSERT_TRUE(second);
    ASSERT_EQ(frame->ActiveChild(), second);
    QMenu* windows = nullptr;
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu() && top->text() == QString::fromUtf8("&Langas"))
            windows = top->menu();
    ASSERT_TRUE(windows);

    // The entries after the last separator, as the menu shows them.
    const auto listed = [&] {
        // The menu is brought up to date first, so the entries reflect the windows open now; only
        // visible entries after the last separator count.
        frame->Actions().UpdateMenu(windows);
        std::vector<QAction*> entries;
        for (QAction* action : windows->actions()) {
            if (action->isSeparator())
                entries.clear();
            else if (action->isVisible())
                entries.push_back(action);
        }
        return entries;
    };
    std::vector<QAction*> entries = listed();
    ASSERT_EQ(entries.size(), 2u);
    // Each entry carries its number as a mnemonic, "&1 " and so on, before the window's title.
    EXPECT_EQ(entries[0]->text(), "&1 " + first->windowTitle());
    EXPECT_EQ(entries[1]->text(), "&2 " + second->windowTitle());
    EXPECT_FALSE(entries[0]->isChecked());
    EXPECT_TRUE(entries[1]->isChecked());
    windows->popup(frame->mapToGlobal(QPoint(40, 40)));
    Settle();
    SaveScreenshot(*windows, "map-frame-window-menu");
    windows->hide();

    // Triggering the first entry must bring the first window to the front, and the check mark
    // moves with it.
    entries[0]->trigger();
    Settle();
    EXPECT_EQ(frame->ActiveChild(), first);
    entries = listed();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0]->isChecked());
    EXPECT_FALSE(entries[1]->isChecked());

    // A closed window leaves the list.
    second->close();
    Settle();
    entries = listed();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->text(), "&1 " + first->windowTitle());
}

TEST_F(MapFrameTest, EveryToolModeShowsItsCheckMark)
{
    ASSERT_TRUE(Start({DemoMapPath()}));
    // The route is built once and asked for every command's state after each tool is run.
    const CCommandRoute route = frame->BuildRoute();
    for (const CMapToolCommand& tool : MapToolCommands()) {
        // Each tool command must set its own mode, leave every tool command enabled and make its
        // own the only one checked.
        ASSERT_TRUE(Run(tool.id)) << tool.id;
        EXPECT_EQ(MapToolMode, tool.mode);
        for (const CMapToolCommand& other : MapToolCommands()) {
            CCommandState state(other.id);
            route.Update(state);
            EXPECT_TRUE(state.IsEnabled()) << other.id;
            EXPECT_EQ(state.GetCheck(), other.id == tool.id ? 1 : 0) << tool.id << " " << other.id;
        }
    }
    Run(30065);
}

// The legend's properties and removal are there for any entry, its object
// list and attribute table for a vector layer: nowhere else could they do
// more than refuse.
TEST_F(MapFrameTest, TheLegendsLayerCommandsAreEnabledForWhatTheyActOn)
{
    // The program's dialogs, none of which opens here.
    CLegendDialogs& dialogs = CMapFrame::Hooks().legend;
    // All five dialogs are stubs that refuse or do nothing, set before Start; the fixture's
    // destructor puts the program's own back.
    dialogs.groupProperties = [](const CLayer&, CDrelDoc&, std::string&, bool&) { return false; };
    dialogs.layerProperties = [](CLayer&, CDrelDoc&, double) { return false; };
    dialogs.objectList = [](CLayer&, CDrelView&) {};
    dialogs.removeGroup = [](const CLayer&) { return -1; };
    dialogs.removeLayer = [](const CLayer&, bool&) { return false; };
    ASSERT_TRUE(Start({DemoMapPath()}));
    auto* child = dynamic_cast<CMapFrame*>(frame->ActiveChild());
    ASSERT_TRUE(child);
    const CDrelDoc& map = child->GetMapDocument();
    const struct {
        const char* entry; // UTF-8; none when empty
        bool propertiesAndRemove;
        bool listAndTable;
    } cases[] = {
        {"", false, false},
        {"Gamta", true, false}, // a group
        {"Reljefo šešėliai", true, false},
        {"Aukščiai", true, false},
        {"Gatvės", true, true},
        {"Lankytinos vietos", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // The map keeps layer names in code page 1257, so the test's UTF-8 names are converted
        // before the search; an empty entry selects nothing.
        CLayer* entry = *c.entry ? map.Layers().FindByName(Utf8ToCp1257(c.entry)) : nullptr;
        ASSERT_EQ(entry == nullptr, !*c.entry);
        child->GetLegend()->SelectLayer(entry);
        for (const int id : {30066, 30071})
            EXPECT_EQ(IsEnabled(id), c.propertiesAndRemove) << id;
        for (const int id : {30067, 30068})
            EXPECT_EQ(IsEnabled(id), c.listAndTable) << id;
    }
    // A command disabled does nothing, and says nothing.
    child->GetLegend()->SelectLayer(nullptr);
    // Run returns false for a disabled command, and nothing is shown.
    EXPECT_FALSE(Run(30068));
    EXPECT_TRUE(shown.empty());
}

TEST_F(MapFrameTest, AddedLayerFilesJoinTheMapAndItsLegend)
{
    const std::string path = otherFolder.File("wells.gdb");
    int offeredFilter = 0;
    CMapFrame::Hooks().frame.openFiles = [&](const std::string&, int& index, bool multiple,
                                             std::vector<std::string>& paths) {
        offeredFilter = index;
        EXPECT_TRUE(multiple);
        paths = {path};
        return true;
    };
    ASSERT_TRUE(Start({DemoMapPath()}));
    auto* child = dynamic_cast<CMapFrame*>(frame->ActiveChild());
    ASSERT_TRUE(child);
    CDrelDoc& map = *frame->GetActiveMapDocument();
    // Points across the middle of the town, in the file the dialog gives.
    {
        // Five points on the diagonal of the visible extent, at 30 to 70 percent of its width and
        // height, e.g. f = 0.5 is its centre; the block ends so the source is destroyed before the
        // command reads the file.
        const CMapRect visible = child->GetMapView()->GetMapExtent();
        CGdbSource wells;
        ASSERT_TRUE(wells.Create(path, CFeatureSource::kPoint, nullptr));
        for (const double f : {0.3, 0.4, 0.5, 0.6, 0.7})
            ASSERT_TRUE(wells.AppendPoint(CMapPoint(visible.left + f * (visible.right - visible.left),
                                                    visible.bottom + f * (visible.top - visible.bottom)),
                                          true));
    }
    const int rows = child->GetLegendList()->GetCount();
    ASSERT_TRUE(IsEnabled(30070));
    EXPECT_TRUE(Run(30070));
    // The hook is cleared at once, so no later dialog in this test is answered by it.
    CMapFrame::Hooks().frame.openFiles = nullptr;
    Settle();
    EXPECT_EQ(offeredFilter, 1);
    // The new layer is named after the file's title, "wells", without its extension.
    EXPECT_TRUE(map.Layers().FindByName("wells"));
    EXPECT_EQ(child->GetLegendList()->GetCount(), rows + 1);
    EXPECT_TRUE(shown.empty());
    SaveScreenshot(*frame, "map-frame-added-layer");
}

// A new map has no extent: its first layer shows whole at once, as an
// imported one does, and not at 1:1 in an empty view; a point table (the
// demo's sights, kept in degrees) as well as a layer that keeps its
// extent, in a map in degrees as in one in metres.
TEST_F(MapFrameTest, TheFirstLayerAddedToANewMapShowsWhole)
{
    const std::string wells = otherFolder.File("wells.gdb");
    {
        CGdbSource source;
        ASSERT_TRUE(source.Create(wells, CFeatureSource::kPoint, nullptr));
        // Three points in metres, a few kilometres apart.
        for (const CMapPoint& p : {CMapPoint(582000, 6061000), CMapPoint(583500, 6062200), CMapPoint(584000, 6060500)})
            ASSERT_TRUE(source.AppendPoint(p, true));
    }
    const std::string sights = GetPathFolder(DemoMapPath()) + "lankytinos.dbf";
    const struct {
        const char* what;
        std::string path;
        // The answer the map units prompt gives: 0 in the degrees case and 1 in the metres cases.
        int units;
        const char* shot;
    } cases[] = {
        {"a GDB layer, metres", wells, 1, "map-frame-new-map-first-layer"},
        {"a point table, degrees", sights, 0, "map-frame-new-map-point-table-degrees"},
        {"a point table, metres", sights, 1, "map-frame-new-map-point-table"},
    };
    std::string chosen;
    CMapFrame::Hooks().frame.openFiles = [&](const std::string&, int&, bool, std::vector<std::string>& paths) {
        paths = {chosen};
        return true;
    };
    int units = 0;
    // The prompt answers with the current case's units, read when the prompt is raised.
    app.SetMapUnitsPrompt([&](int& answer) {
        answer = units;
        return true;
    });
    // Started with no map, so each case begins with 30015 opening a new, empty map window.
    ASSERT_TRUE(Start());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        chosen = c.path;
        units = c.units;
        ASSERT_TRUE(Run(30015));
        auto* child = dynamic_cast<CMapFrame*>(frame->ActiveChild());
        ASSERT_TRUE(child);
        Settle();
        ASSERT_TRUE(Run(30070));
        Settle();
        CDrelDoc& map = child->GetMapDocument();
        CLayer* layer = map.Layers().FindByName(GetPathTitle(c.path));
        ASSERT_TRUE(layer);
        // The box of the points in the map's units.
        CMapRect points;
        {
            CLayerReader reader;
            ASSERT_TRUE(reader.Open(c.path));
            // The reader converts through the map's own converter, so the box is in the map's
            // units, degrees or metres as the case chose.
            reader.GetSource()->SetReadConverter(map.GetGeoToMapConverter());
            CMapPoint point;
            while (reader.GetSource()->ReadNextPoint(point))
                points.UnionPoint(point);
        }
        ASSERT_TRUE(points.IsValid());
        const auto showsThePoints = [&] {
            const CMapRect visible = child->GetMapView()->GetMapExtent();
            EXPECT_LT(visible.left, points.left);
            EXPECT_GT(visible.right, points.right);
            EXPECT_LT(visible.bottom, points.bottom);
            EXPECT_GT(visible.top, points.top);
            // Not a town's width around a few streets.
            EXPECT_LT(visible.right - visible.left, 4 * std::max(points.right - points.left, points.top - points.bottom));
        };
        showsThePoints();
        // The map's limits are set exactly to the layer's points, not widened.
        EXPECT_EQ(map.Settings().limits, points);
        EXPECT_GT(InkedPixels(child->GetViewWidget()->Surface().Image()), 30);
        SaveScreenshot(*frame, c.shot);

        // Elsewhere and back: the full view and the layer's own.
        child->GetMapView()->ZoomToRect(CMapRect(points.right + 10, points.top + 20, points.right + 11, points.top + 19), 0);
        EXPECT_TRUE(Run(30027));
        showsThePoints();
        child->GetLegend()->SelectLayer(layer);
        // 30336 needs the layer selected in the legend to be enabled.
        ASSERT_TRUE(IsEnabled(30336));
        child->GetMapView()->ZoomToRect(CMapRect(points.right + 10, points.top + 20, points.right + 11, points.top + 19), 0);
        EXPECT_TRUE(Run(30336));
        // The layer fills the view: its outer points lie on the edges, as
        // near as the scale's rounding puts them.
        const CMapRect visible = child->GetMapView()->GetMapExtent();
        // The tolerance is a billionth of the points' width, e.g. 3e-6 for a width of 3000 metres.
        const double rounding = (points.right - points.left) * 1e-9;
        EXPECT_LE(visible.left, points.left + rounding);
        EXPECT_GE(visible.right, points.right - rounding);
        // What recomputes the limits finds them too.
        map.Settings().limits = CMapRect();
        CMapRect extent;
        ASSERT_TRUE(map.GetLayersExtent(extent));
        EXPECT_EQ(extent, points);
        // Only the point table is checked for the unbounded extent.
        if (c.path == sights) {
            EXPECT_EQ(layer->GetExtent(), CLayer::kUnboundedExtent) << "a point table is drawn wherever its points go";
        }
    }
    // Cleared after the last case, so the hook does not outlive this test.
    CMapFrame::Hooks().frame.openFiles = nullptr;
    EXPECT_TRUE(shown.empty());
}

} // namespace
