// The attribute table window in the program, on a copy of the demo town:
// opened from the legend, its commands through the main window, the
// table toolbar, and its life bound to the map.
#include "tests/shell/widgets/app/AppFixture.h"

#include "core/DbfTable.h"
#include "layers/Layer.h"
#include "layers/FeatureSource.h"
#include "layers/LayerReader.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/LegendView.h"
#include "mapdoc/widgets/MapViewWidget.h"
#include "platform/Codepage.h"
#include "platform/Strings.h"
#include "res/CommandIds.h"
#include "search/TableDoc.h"
#include "search/TableGridModel.h"
#include "search/widgets/DbfFrame.h"
#include "search/widgets/SearchInstall.h"
#include "search/widgets/TableView.h"
#include "search/widgets/TextSearchDlg.h"
#include "settings/widgets/RemoveLayerDialogs.h"
#include "shell/MainToolbars.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/MainFrameBars.h"
#include "shell/widgets/MapFrame.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>

namespace {

// The legend command that opens the selected layer's table window, and the id of the table toolbar
// as MainToolbars knows it.
constexpr int kOpenTable = 30068;
constexpr int kTableBar = 320;

class TableWindowAppTest : public CAppFixture {
protected:
    // Before each test starts the program, the constructor installs the bars, the search dialogs
    // and the group-removal question, then writes a demo town with 40 streets into the temporary
    // folder.
    TableWindowAppTest()
    {
        InstallMainFrameBars();
        InstallSearchDialogs(app);
        CMapFrame::Hooks().legend.removeGroup = AskRemoveGroup;
        CDemoOptions options;
        options.streets = 40;
        std::string error;
        EXPECT_TRUE(MakeDemoMap(town.Path(), options, error)) << error;
    }
    ~TableWindowAppTest() override
    {
        // The program is stopped first, while the hooks are still set; they are cleared afterwards
        // so that later tests in the same process start without them.
        Stop();
        MainFrameHooks().makeBars = nullptr;
        MainFrameHooks().makeObjectInfo = nullptr;
        CMapFrame::Hooks().legend.removeGroup = nullptr;
    }

    // Runs twenty passes of the event queue, so events posted while handling earlier events are
    // handled too; timers not yet due are not waited for.
    void Settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    CMapFrame* MapWindow() const
    {
        // Returns the first map sub-window in the MDI area's list, or null when there is none.
        for (QMdiSubWindow* window : frame->MdiArea()->subWindowList())
            if (auto* map = dynamic_cast<CMapFrame*>(window))
                return map;
        return nullptr;
    }
    std::vector<CDbfFrame*> TableWindows() const
    {
        std::vector<CDbfFrame*> windows;
        for (QMdiSubWindow* window : frame->MdiArea()->subWindowList())
            if (auto* table = dynamic_cast<CDbfFrame*>(window))
                windows.push_back(table);
        return windows;
    }
    CDbfFrame* ActiveTable() const { return dynamic_cast<CDbfFrame*>(frame->MdiArea()->currentSubWindow()); }
    // MapWindow() is dereferenced here, so a map window must be open.
    CLayer* Streets() const { return MapWindow()->GetMapDocument().GetStreetsLayer(); }
    CLayer* Layer(const char* utf8Name) const
    {
        // Layer names are held in CP1257, so the UTF-8 literal is converted before the lookup.
        return MapWindow()->GetMapDocument().Layers().FindByName(Utf8ToCp1257(utf8Name));
    }
    // The layer's table window from its legend entry.
    CDbfFrame* OpenTable(CLayer& layer)
    {
        // The map window is made active first, because the legend command is served by the active
        // window and needs the layer selected in its legend.
        CMapFrame* map = MapWindow();
        frame->MdiArea()->setActiveSubWindow(map);
        Settle();
        map->GetLegend()->SelectLayer(&layer);
        EXPECT_TRUE(IsEnabled(kOpenTable));
        EXPECT_TRUE(Run(kOpenTable));
        Settle();
        // The active sub-window after the command, which is either the new table window or the one
        // reactivated; it is null when a table window is not in front.
        return ActiveTable();
    }
    bool BarShown() const { return MainToolbars().IsBarVisible(kTableBar); }

    CTempDir town;
    // mapPath is initialised from town, which is declared before it; the demo map itself is
    // written later, in the constructor body.
    const std::string mapPath = town.File(CDemoMapWriter::kMapFile);
};

TEST_F(TableWindowAppTest, TheLegendOpensOneWindowPerLayerWithTheTableToolbar)
{
    ASSERT_TRUE(Start({mapPath}));
    Settle();
    EXPECT_FALSE(BarShown());
    CLayer* streets = Streets();
    ASSERT_TRUE(streets);
    CDbfFrame* table = OpenTable(*streets);
    ASSERT_TRUE(table);
    // Only the first four characters are compared, because the name is CP1257 text read here as
    // UTF-8.
    EXPECT_TRUE(table->windowTitle().contains(QString::fromUtf8(streets->GetName().c_str()).left(4)))
        << table->windowTitle().toStdString();
    EXPECT_TRUE(app.IsAttributeTableOpen(*streets));
    EXPECT_TRUE(BarShown());
    CTableView* view = table->GetView();
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->Model());
    EXPECT_GT(view->Model()->RowCount(), 0);
    EXPECT_GT(view->Model()->columnCount(), 0);
    EXPECT_TRUE(shown.empty());

    // The window's commands, as its menus and toolbar ask them.
    for (const int id : {30239, 30240, 30241, 30242, 30243, 30298, 30300, 30435, int(kCmdEditCopy), 30437,
                         int(kCmdFilePrint), int(kCmdFilePrintDirect), int(kCmdFilePrintPreview)})
        EXPECT_TRUE(IsEnabled(id)) << id;
    // Saving is never offered here, and commands 30433 and 30434 stay off until a row is selected.
    for (const int id : {int(kCmdFileSave), int(kCmdFileSaveAs), 30433, 30434})
        EXPECT_FALSE(IsEnabled(id)) << id;
    view->SelectRows({0});
    EXPECT_TRUE(IsEnabled(30433));
    EXPECT_TRUE(IsEnabled(30434));

    // The text search from the main window's command, modeless.
    ASSERT_TRUE(Run(30241));
    ASSERT_TRUE(view->GetTextSearchDialog());
    EXPECT_TRUE(view->GetTextSearchDialog()->isVisible());
    SaveScreenshot(*view->GetTextSearchDialog(), "app-text-search");
    view->GetTextSearchDialog()->hide();

    // The field value change and the statistics, as the program shows them.
    WithModal([this] { Run(30242); },
              [](QWidget& dialog) {
                  EXPECT_EQ(GetControlId(&dialog), 30768);
                  SaveScreenshot(dialog, "app-field-value-change");
              });
    // Every record is fetched first, so RowCount is the full count the statistics result must
    // show, not only the rows loaded so far.
    view->Model()->FetchAll();
    const QString records = QString::number(view->Model()->RowCount());
    WithModal([this] { Run(30243); },
              [&records](QWidget& dialog) {
                  EXPECT_EQ(GetControlId(&dialog), 272);
                  // Pressing OK in dialog 272 opens result window 273, which is checked inside a
                  // nested handler.
                  WithModalWindow([&dialog] { FindControl<QPushButton>(&dialog, IDOK)->click(); },
                                  [&records](QWidget& result) {
                                      EXPECT_EQ(GetControlId(&result), 273);
                                      // Every record of the grid counted.
                                      EXPECT_EQ(FindControl<QLabel>(&result, 1007)->text(), records);
                                      SaveScreenshot(result, "app-statistics-result");
                                  });
              });
    EXPECT_TRUE(shown.empty());

    // A fixed frame size, so the screenshot has the same size on every run.
    frame->resize(900, 620);
    table->showMaximized();
    Settle();
    SaveScreenshot(*frame, "app-table-window");

    // A second open activates the same window.
    table->showNormal();
    frame->MdiArea()->setActiveSubWindow(MapWindow());
    Settle();
    // With the map window in front the table bar is hidden, and the second open must bring it
    // back.
    EXPECT_FALSE(BarShown());
    EXPECT_EQ(OpenTable(*streets), table);
    EXPECT_EQ(TableWindows().size(), 1u);
    EXPECT_TRUE(BarShown());

    // From one table window to another the toolbar stays.
    CLayer* other = nullptr;
    CDrelDoc& map = MapWindow()->GetMapDocument();
    // Any vector layer other than the streets will do, as long as it gives a second table window.
    for (int i = 0; i < map.GetLayerCount() && !other; ++i)
        if (CLayer* layer = map.GetLayer(i); layer != streets && layer->IsVectorType())
            other = layer;
    ASSERT_TRUE(other);
    CDbfFrame* second = OpenTable(*other);
    ASSERT_TRUE(second);
    EXPECT_NE(second, table);
    frame->MdiArea()->setActiveSubWindow(table);
    Settle();
    EXPECT_EQ(ActiveTable(), table);
    EXPECT_TRUE(BarShown());
}

// The table bar belongs to the table window while it is active: quitting
// from it keeps the bars as the map window shows them.
TEST_F(TableWindowAppTest, QuittingFromATableWindowLeavesTheTableBarOutOfTheNextStart)
{
    ASSERT_TRUE(Start({mapPath}));
    Settle();
    ASSERT_TRUE(Streets());
    ASSERT_TRUE(OpenTable(*Streets()));
    ASSERT_TRUE(BarShown());
    // The program quits while the table window is active; the restart below shows which bars were
    // kept.
    CloseAsUser();

    ASSERT_TRUE(Start({mapPath}));
    Settle();
    EXPECT_FALSE(BarShown());
    SaveScreenshot(*frame, "table-window-next-start");
    EXPECT_TRUE(OpenTable(*Streets()));
    EXPECT_TRUE(BarShown());
}

TEST_F(TableWindowAppTest, TheWindowMarksDeletesAndClosesWithItsMap)
{
    ASSERT_TRUE(Start({mapPath}));
    Settle();
    CLayer* streets = Streets();
    ASSERT_TRUE(streets);
    CDbfFrame* table = OpenTable(*streets);
    ASSERT_TRUE(table);
    CTableView* view = table->GetView();
    ASSERT_TRUE(view && view->Model());

    // The rows chosen are marked in the map window, which comes forward.
    view->SelectRows({1, 2});
    CDrelView* mapView = MapWindow()->GetMapView();
    // No overlays before the command, so any overlay found afterwards comes from marking the two
    // rows.
    EXPECT_EQ(mapView->GetOverlayCount(), 0);
    ASSERT_TRUE(Run(30298));
    Settle();
    EXPECT_EQ(frame->MdiArea()->currentSubWindow(), MapWindow());
    EXPECT_GT(mapView->GetOverlayCount(), 0);
    // The map window is now in front, so the table bar has gone.
    EXPECT_FALSE(BarShown());

    // Deleting the rows asks first; with Yes they go from the grid and the file.
    frame->MdiArea()->setActiveSubWindow(table);
    Settle();
    CTableGridModel& grid = *view->Model();
    grid.FetchAll();
    const int rows = grid.RowCount();
    // The record numbers are kept, because rows shift once the two rows leave the grid.
    const int32_t first = grid.RecordOfRow(1), second = grid.RecordOfRow(2);
    view->SelectRows({1, 2});
    // The confirmation asked before deleting is answered Yes; its text is recorded in shown.
    answers = {IDYES};
    ASSERT_TRUE(Run(30433));
    EXPECT_EQ(shown, std::vector<std::string>{LoadString(2024)});
    EXPECT_EQ(grid.RowCount(), rows - 2);
    const std::vector<int32_t>& list = table->GetTableDocument()->RecordList();
    // The table document keeps -1 in place of each deleted record, so exactly two such entries are
    // expected.
    EXPECT_EQ(std::count(list.begin(), list.end(), -1), 2);
    for (int row = 0; row < grid.RowCount(); ++row)
        EXPECT_TRUE(grid.RecordOfRow(row) != first && grid.RecordOfRow(row) != second);
    CDbfTable& file = *table->GetTableDocument()->GetTable();
    // The record is still in the file, but it is flagged as deleted.
    ASSERT_TRUE(file.GoToRecord(first));
    EXPECT_TRUE(file.IsDeleted());

    // The layer cannot go while its table is open.
    shown.clear();
    // The removal is refused, and the refusal is reported with message 1087.
    EXPECT_FALSE(MapWindow()->GetMapDocument().CanRemoveLayer(*streets));
    EXPECT_EQ(shown, std::vector<std::string>{LoadString(1087)});

    // Closing the map closes its table windows.
    app.DocManager().CloseDocument(*MapDocuments().front());
    // Pending deferred deletions are run here, so the closed table windows are really gone before
    // they are counted.
    FlushDeletes();
    Settle();
    EXPECT_TRUE(TableWindows().empty());
    EXPECT_FALSE(BarShown());
}

TEST_F(TableWindowAppTest, AGroupGoesWithItsLayersOnlyWhenNoneHasATableWindowOpen)
{
    ASSERT_TRUE(Start({mapPath}));
    Settle();
    CLayer* group = Layer("Gamta");
    CLayer* parks = Layer("Parkai");
    ASSERT_TRUE(group && parks);
    ASSERT_EQ(MapWindow()->GetMapDocument().GetParentGroup(parks), group);
    CDbfFrame* table = OpenTable(*parks);
    ASSERT_TRUE(table);
    CTableView* view = table->GetView();
    ASSERT_TRUE(view && view->Model());
    const int rows = view->Model()->RowCount();
    ASSERT_GT(rows, 1);
    // The first cell is remembered, to show later that the window still holds the same rows.
    const std::string firstCell = view->Model()->CellText(0, 0);

    // "Pašalinti" on the group with its layers: refused, as for the layer itself.
    CDrelDoc& map = MapWindow()->GetMapDocument();
    const int layers = map.GetLayerCount();
    frame->MdiArea()->setActiveSubWindow(MapWindow());
    Settle();
    // Up from the group the table was opened in, then the group's row.
    CLegendView& legend = *MapWindow()->GetLegend();
    legend.SelectLayer(nullptr);
    legend.OnCommand(30268);
    // The legend must be at top level, where the group has its own row to select.
    ASSERT_EQ(legend.GetOpenGroup(), nullptr);
    legend.SelectLayer(group);
    WithModal([this] { Run(30071); },
              [](QWidget& dialog) {
                  // The group removal dialog; the choice is removal together with the layers.
                  ASSERT_EQ(GetControlId(&dialog), 328);
                  FindControl<QRadioButton>(&dialog, CRemoveGroupDlg::kWithLayers)->click();
                  FindControl<QPushButton>(&dialog, IDOK)->click();
              });
    EXPECT_EQ(shown, std::vector<std::string>{LoadString(1087)});
    // Nothing was removed: the layer count, the layer itself and the table document's link to it
    // are all unchanged.
    EXPECT_EQ(map.GetLayerCount(), layers);
    EXPECT_EQ(Layer("Parkai"), parks);
    EXPECT_EQ(table->GetTableDocument()->GetLayer(), parks);

    // A removal that does not ask leaves the window its rows, and the
    // commands that need the layer do nothing.
    ASSERT_TRUE(map.RemoveLayer(group, false, true, true));
    EXPECT_EQ(Layer("Parkai"), nullptr);
    Settle();
    ASSERT_EQ(TableWindows().size(), 1u);
    // The table document's layer pointer is cleared, yet the window stays open with its rows.
    EXPECT_EQ(table->GetTableDocument()->GetLayer(), nullptr);
    frame->MdiArea()->setActiveSubWindow(table);
    Settle();
    view->SelectRows({0, 1});
    shown.clear();
    answers = {IDYES};
    // The delete command is still enabled, but running it, and command 30242, asks nothing and
    // changes no row or record list.
    ASSERT_TRUE(IsEnabled(30433));
    Run(30433);
    Run(30242);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(view->Model()->RowCount(), rows);
    const std::vector<int32_t>& list = table->GetTableDocument()->RecordList();
    EXPECT_EQ(std::count(list.begin(), list.end(), -1), 0);
    EXPECT_EQ(view->Model()->CellText(0, 0), firstCell);
    EXPECT_FALSE(QApplication::activeModalWidget());
}

// "Parodyti žemėlapyje" centres what it marks, at the limit scale too, in
// the map window as it shows once it has come forward (its size changes
// as it does, and the table toolbar goes).
TEST_F(TableWindowAppTest, ShowOnMapCentresTheMarkedObject)
{
    struct Case {
        const char* layer; // UTF-8
        const char* field;
        const char* value; // UTF-8
        const char* screenshot;
    };
    // One case per layer: the target box is built from all vertices for an area layer, and from
    // the single point for any other type.
    const Case cases[] = {
        {"Pastatai", "ID", "6", "app-show-on-map-building"},
        {"Lankytinos vietos", "PAVAD", "Bažnyčia", "app-show-on-map-sight"},
    };
    ASSERT_TRUE(Start({mapPath}));
    Settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        CLayer* layer = MapWindow()->GetMapDocument().Layers().FindByName(Utf8ToCp1257(c.layer));
        ASSERT_TRUE(layer);
        CDbfFrame* table = OpenTable(*layer);
        ASSERT_TRUE(table);
        CTableGridModel& grid = *table->GetView()->Model();
        grid.FetchAll();
        CDbfTable& file = *table->GetTableDocument()->GetTable();
        const int field = file.FindField(c.field);
        ASSERT_GE(field, 0);
        int row = 0;
        std::string text;
        // Rows are scanned until the record's field text equals the CP1257 form of the value; the
        // ASSERT below fails when none matches.
        while (row < grid.RowCount() &&
               !(file.GoToRecord(grid.RecordOfRow(row)) && file.GetFieldString(field, text) &&
                 text == Utf8ToCp1257(c.value)))
            ++row;
        ASSERT_LT(row, grid.RowCount());
        CDrelView& view = *MapWindow()->GetMapView();
        // Where the object lies on the map.
        CLayerReader reader;
        ASSERT_TRUE(reader.Open(layer->GetPath()));
        // The file is read on its own with the view's converter, so the coordinates read are in
        // the same map units the view uses.
        reader.GetSource()->SetReadConverter(view.GetGeoToMapConverter());
        const int record = grid.RecordOfRow(row);
        CMapRect box;
        if (layer->GetType() == CLayer::kArea) {
            CShape area;
            ASSERT_TRUE(reader.GetSource()->ReadShape(record, area));
            for (int i = 0; i < area.GetPointCount(); ++i)
                box.UnionPoint(area.GetPoint(i));
        } else {
            CMapPoint point;
            ASSERT_TRUE(reader.GetSource()->ReadPoint(record, point));
            box.UnionPoint(point);
        }

        table->GetView()->SelectRows({row});
        ASSERT_TRUE(Run(30298));
        Settle();
        ASSERT_EQ(frame->MdiArea()->currentSubWindow(), MapWindow());
        // Exactly one overlay, since one row was selected.
        EXPECT_EQ(view.GetOverlayCount(), 1);
        const QWidget& widget = *MapWindow()->GetViewWidget();
        const CPoint centre = view.MapToClient(box.Center());
        // A tolerance of one pixel around the middle: for a widget 800 pixels wide, centre.x must
        // lie between 399 and 401.
        EXPECT_NEAR(centre.x, widget.width() / 2, 1);
        EXPECT_NEAR(centre.y, widget.height() / 2, 1);
        SaveScreenshot(*frame, c.screenshot);
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(TableWindowAppTest, ABuildingsFloorsTakeNumbersOnlyAndACancelledEditWritesNothing)
{
    ASSERT_TRUE(Start({mapPath}));
    Settle();
    CLayer* buildings = Layer("Pastatai");
    ASSERT_TRUE(buildings);
    CDbfFrame* window = OpenTable(*buildings);
    ASSERT_TRUE(window);
    CTableView* view = window->GetView();
    ASSERT_TRUE(view && view->Model());
    CTableGridModel& grid = *view->Model();
    const int32_t record = grid.RecordOfRow(0);
    // Each call reopens the table file, so it reports what is on disk and not what the window
    // holds.
    const auto stored = [&](const char* name) {
        CDbfTable file;
        EXPECT_TRUE(file.Open(buildings->GetTablePath()));
        EXPECT_TRUE(file.GoToRecord(record));
        std::string text;
        file.GetFieldString(file.FindField(name), text);
        return text;
    };
    const std::string use = stored("PASKIRTIS"), floors = stored("AUKSTAI"), area = stored("PLOTAS");
    // All the bytes are kept, to show later that the refused edits wrote nothing at all.
    const std::string tableBytes = ReadWholeFile(buildings->GetTablePath());
    // Rows of the form: ID, PASKIRTIS, AUKSTAI, PLOTAS.
    const auto edit = [](QWidget& dialog, int id, const char* text) {
        auto* box = FindControl<QLineEdit>(&dialog, id);
        ASSERT_TRUE(box);
        box->selectAll();
        QTest::keyClicks(box, text);
    };
    // Button 1 saves the form; button 2, clicked below, gives up.
    const auto save = [](QWidget& dialog) { FindControl<QPushButton>(&dialog, 1)->click(); };

    // An area too wide for its field is refused, the form stays, and the
    // user gives up; then "du" floors, refused the same way.
    view->SelectRows({0});
    WithModal([this] { Run(30240); },
              [&](QWidget& dialog) {
                  EXPECT_EQ(GetControlId(&dialog), 172);
                  edit(dialog, 103, "sandelis");
                  edit(dialog, 105, "1e20");
                  save(dialog);
                  // After the refusal the form is still open with its values.
                  EXPECT_TRUE(dialog.isVisible());
                  SaveScreenshot(dialog, "app-172-number-refused");
                  FindControl<QPushButton>(&dialog, 2)->click();
              });
    WithModal([this] { Run(30240); },
              [&](QWidget& dialog) {
                  edit(dialog, 104, "du");
                  save(dialog);
                  EXPECT_TRUE(dialog.isVisible());
                  FindControl<QPushButton>(&dialog, 2)->click();
              });
    EXPECT_EQ(shown, (std::vector<std::string>{Utf8ToCp1257("Reikšmė \"1e20\" netelpa lauke \"Plotas\"."),
                                               Utf8ToCp1257("Įveskite sveikąjį skaičių.")}));
    EXPECT_EQ(ReadWholeFile(buildings->GetTablePath()), tableBytes);
    const int useColumn = 1;
    // Column 1 must be the PASKIRTIS field, so the cell check reads that field, which still holds
    // the stored value and not "sandelis".
    ASSERT_EQ(grid.FieldOfColumn(useColumn), grid.Table()->FindField("PASKIRTIS"));
    EXPECT_EQ(grid.CellText(0, useColumn), use) << "the grid shows what the file holds";

    // The next edit of the record starts from the file and writes only its own value.
    shown.clear();
    WithModal([this] { Run(30240); },
              [&](QWidget& dialog) {
                  // The stored use is CP1257 and is converted for the comparison with the dialog's
                  // text; floors is compared as it stands.
                  EXPECT_EQ(FindControl<QLineEdit>(&dialog, 103)->text().toStdString(), Cp1257ToUtf8(use));
                  EXPECT_EQ(FindControl<QLineEdit>(&dialog, 104)->text().toStdString(), floors);
                  edit(dialog, 105, "99.5");
                  save(dialog);
                  EXPECT_FALSE(dialog.isVisible());
              });
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(stored("PASKIRTIS"), use);
    EXPECT_EQ(stored("AUKSTAI"), floors);
    EXPECT_EQ(stored("PLOTAS"), "99.5");
    // This ensures the saved 99.5 really differs from the area stored before, so the check above
    // proves a write.
    EXPECT_NE(area, "99.5");

    // "Keisti lauko reikšmę" with letters for the floors keeps its dialog open.
    WithModal([this] { Run(30242); },
              [&](QWidget& dialog) {
                  EXPECT_EQ(GetControlId(&dialog), 30768);
                  // The field is chosen by its index in the table.
                  FindControl<QComboBox>(&dialog, 1012)->setCurrentIndex(grid.Table()->FindField("AUKSTAI"));
                  FindControl<QLineEdit>(&dialog, 1017)->setText("xyz");
                  FindControl<QRadioButton>(&dialog, 1025)->setChecked(true);
                  FindControl<QPushButton>(&dialog, IDOK)->click();
                  // Letters for the floors are refused, and the dialog stays open until Cancel.
                  EXPECT_TRUE(dialog.isVisible());
                  FindControl<QPushButton>(&dialog, IDCANCEL)->click();
              });
    EXPECT_EQ(shown, std::vector<std::string>{Utf8ToCp1257("Įveskite sveikąjį skaičių.")});
    // The refused change leaves the stored floors as they were.
    EXPECT_EQ(stored("AUKSTAI"), floors);
}

} // namespace
