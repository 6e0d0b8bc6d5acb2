// The program on a copy of the demo town with the object-editing tools and
// the record form: points added, moved, deleted and described on
// "Adresai", a street's vertex moved, new lines and areas, and the tools
// refused on a layer whose objects may not be edited. Every change is
// read back from the files.
#include "tests/search/widgets/app/ObjectEditingFixture.h"

#include "core/DbfTable.h"
#include "core/Shape.h"
#include "layers/FeatureSource.h"
#include "layers/GdbSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/LineEditTool.h"
#include "mapdoc/ObjectEditTool.h"
#include "mapdoc/SelectObjectsTool.h"
#include "platform/Codepage.h"
#include "platform/Strings.h"
#include "search/TableGridModel.h"
#include "search/widgets/DbfFrame.h"
#include "search/widgets/SearchInstall.h"
#include "search/widgets/TableView.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/MainFrameBars.h"
#include "shell/widgets/MapFrame.h"
#include "tools/demo/DemoMapWriter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

namespace {

class ObjectEditingAppTest : public CObjectEditingFixture {
protected:
    // The layer's attribute-table window, opened from the legend and laid
    // beside the map window, which is active again.
    CDbfFrame* OpenTableBesideMap(CLayer& layer)
    {
        CMapFrame* map = MapWindow();
        map->GetLegend()->SelectLayer(&layer);
        EXPECT_TRUE(Run(30068));
        Settle();
        auto* table = dynamic_cast<CDbfFrame*>(frame->MdiArea()->currentSubWindow());
        if (!table || !table->GetView() || !table->GetView()->Model())
            return nullptr;
        frame->resize(1200, 700);
        frame->MdiArea()->tileSubWindows();
        frame->MdiArea()->setActiveSubWindow(map);
        Settle();
        return table;
    }
    // The row of the grid that shows the record; -1 for none.
    static int RowOf(const CTableGridModel& grid, int record)
    {
        for (int row = 0; row < grid.RowCount(); ++row)
            if (grid.RecordOfRow(row) == record)
                return row;
        return -1;
    }
    // The text the grid shows in the record's row under the field.
    static std::string ShownText(const CTableGridModel& grid, int record, const char* field)
    {
        const int row = RowOf(grid, record);
        for (int column = 0; row >= 0 && column < grid.columnCount(); ++column)
            if (grid.FieldOfColumn(column) == grid.Table()->FindField(field))
                return grid.data(grid.index(row, column), Qt::DisplayRole).toString().toStdString();
        return "<none>";
    }
    // A click of a tool that writes an address: its house number is typed
    // into the address dialog, and the record form is accepted.
    void ClickWithHouseNumber(const QPoint& p, const char* number)
    {
        CModalAnswers modals({{196,
                               [number](QWidget& dialog) {
                                   FindControl<QLineEdit>(&dialog, 1017)->setText(number);
                                   PressOk(dialog);
                               }},
                              {172, PressOk}});
        Click(p);
        EXPECT_EQ(modals.seen, (std::vector<int>{196, 172}));
    }
    // A point of the map where the layer's file has nothing within
};

} // namespace

TEST_F(ObjectEditingAppTest, APointIsAddedMovedDescribedAndDeletedOnTheAddresses)
{
    ASSERT_TRUE(StartOnCopy());
    CLayer* addresses = Select("Adresai");
    ASSERT_TRUE(addresses);
    const auto before = FileObjects(*addresses);
    ASSERT_FALSE(before.empty());

    // Mode 7: a click adds a point there, its address asked for.
    const QPoint free = EmptyPlaceFor(*addresses);
    ASSERT_FALSE(free.isNull());
    EXPECT_TRUE(Run(30058));
    ClickWithHouseNumber(free, "77");
    auto after = FileObjects(*addresses);
    ASSERT_EQ(after.size(), before.size() + 1);
    const int added = after.rbegin()->first;
    const CMapPoint clicked = MapPoint(free);
    EXPECT_NEAR(after[added][0].x, clicked.x, PixelSize());
    EXPECT_NEAR(after[added][0].y, clicked.y, PixelSize());
    {
        CDbfTable table;
        ASSERT_TRUE(addresses->OpenTable(table));
        ASSERT_TRUE(table.GoToRecord(added));
        std::string number;
        table.GetFieldString(table.FindField("NR"), number);
        EXPECT_EQ(number, "77");
    }

    // Mode 8: a drag moves it; the file keeps the place after the map is
    // closed and opened again.
    EXPECT_TRUE(Run(30084));
    const QPoint to = free + QPoint(12, -9);
    Drag(free, to);
    const CMapPoint movedTo = MapPoint(to);
    auto* selection = dynamic_cast<CSelectObjectsTool*>(View().GetTool());
    ASSERT_TRUE(selection);
    EXPECT_TRUE(selection->IsSelected(added));
    SaveScreenshot(*frame, "mapdoc-app-selected-point");
    Stop();
    ASSERT_TRUE(StartOnCopy());
    addresses = Select("Adresai");
    ASSERT_TRUE(addresses);
    after = FileObjects(*addresses);
    ASSERT_TRUE(after.count(added));
    EXPECT_NEAR(after[added][0].x, movedTo.x, PixelSize());
    EXPECT_NEAR(after[added][0].y, movedTo.y, PixelSize());
    EXPECT_EQ(after.size(), before.size() + 1);

    // Mode 11 on the one selected point opens its form.
    EXPECT_TRUE(Run(30084));
    Click(WidgetPoint(after[added][0]));
    {
        CModalAnswers modals({{196, PressOk}});
        EXPECT_TRUE(Run(30062));
        Settle();
        EXPECT_EQ(modals.seen, (std::vector<int>{196, 172}));
    }
    EXPECT_EQ(MapToolMode, 8);

    // Mode 10 on it asks 2024; Yes deletes the record in the file.
    shown.clear();
    answers = {IDYES};
    EXPECT_TRUE(Run(30060));
    EXPECT_EQ(shown, std::vector<std::string>{LoadString(2024)});
    EXPECT_EQ(MapToolMode, 8);
    after = FileObjects(*addresses);
    EXPECT_FALSE(after.count(added));
    EXPECT_EQ(after.size(), before.size());
    {
        CDbfTable table;
        ASSERT_TRUE(addresses->OpenTable(table));
        ASSERT_TRUE(table.GoToRecord(added));
        EXPECT_TRUE(table.IsDeleted());
    }
}

// The attribute table of "Adresai" open beside the map follows what is
// done on the map: a point added there gets its row with the number its
// form gave, a number changed with mode 11 shows, and a point deleted with
// mode 10 loses its row.
TEST_F(ObjectEditingAppTest, TheTableWindowBesideTheMapFollowsItsEdits)
{
    ASSERT_TRUE(StartOnCopy());
    CLayer* addresses = Select("Adresai");
    ASSERT_TRUE(addresses);
    CDbfFrame* table = OpenTableBesideMap(*addresses);
    ASSERT_TRUE(table);
    CTableGridModel& grid = *table->GetView()->Model();
    grid.FetchAll();
    const int rows = grid.RowCount();
    ASSERT_GT(rows, 0);
    const QPoint free = EmptyPlaceFor(*addresses);
    ASSERT_FALSE(free.isNull());

    // Mode 7: the new point's row, with its number.
    EXPECT_TRUE(Run(30058));
    ClickWithHouseNumber(free, "77");
    const int added = FileObjects(*addresses).rbegin()->first;
    EXPECT_EQ(grid.RowCount(), rows + 1);
    EXPECT_EQ(ShownText(grid, added, "NR"), "77");

    // Mode 11: the number changed on the map shows in its row.
    EXPECT_TRUE(Run(30062));
    ClickWithHouseNumber(free, "78");
    EXPECT_EQ(ShownText(grid, added, "NR"), "78");
    table->GetView()->SelectRows({RowOf(grid, added)});
    SaveScreenshot(*frame, "app-table-beside-map-follows-edits");

    // Mode 10: its row goes with it.
    EXPECT_TRUE(Run(30060));
    shown.clear();
    answers = {IDYES};
    Click(free);
    EXPECT_EQ(shown, std::vector<std::string>{LoadString(2024)});
    EXPECT_FALSE(FileObjects(*addresses).count(added));
    EXPECT_EQ(RowOf(grid, added), -1);
    EXPECT_EQ(grid.RowCount(), rows);
}

// A record deleted while its row still shows (another program deleted it)
// is never brought back from the table window: "Redaguoti įrašą" refuses it
// before the form, and a form open when the record goes does not save over
// it. Its row leaves, and the layer's two tables agree that it is deleted.
TEST_F(ObjectEditingAppTest, TheTableWindowNeverBringsADeletedRecordBack)
{
    ASSERT_TRUE(StartOnCopy());
    CLayer* addresses = Select("Adresai");
    ASSERT_TRUE(addresses);
    CDbfFrame* table = OpenTableBesideMap(*addresses);
    ASSERT_TRUE(table);
    CTableView& view = *table->GetView();
    CTableGridModel& grid = *view.Model();
    grid.FetchAll();
    ASSERT_GT(grid.RowCount(), 2);
    const int first = grid.RecordOfRow(0), second = grid.RecordOfRow(1);
    const std::string path = addresses->GetPath();
    const auto deleteElsewhere = [&path](int record) {
        CGdbSource other;
        return other.Open(path) && other.DeleteRecord(record);
    };
    frame->MdiArea()->setActiveSubWindow(table);
    Settle();

    // Deleted before the command: no form.
    ASSERT_TRUE(deleteElsewhere(first));
    view.SelectRows({RowOf(grid, first)});
    shown.clear();
    {
        CModalAnswers modals({});
        EXPECT_TRUE(Run(30240));
        Settle();
        EXPECT_TRUE(modals.seen.empty());
    }
    EXPECT_EQ(shown, std::vector<std::string>{LoadString(1141)});
    EXPECT_EQ(RowOf(grid, first), -1);

    // Deleted while the form is open: "Išsaugoti" is refused, the form is
    // left to be cancelled.
    view.SelectRows({RowOf(grid, second)});
    shown.clear();
    {
        bool deleted = false;
        CModalAnswers modals({{196, PressOk},
                              {172, [&](QWidget& form) {
                                   deleted = deleteElsewhere(second);
                                   PressOk(form);
                                   EXPECT_TRUE(form.isVisible());
                               }}});
        EXPECT_TRUE(Run(30240));
        Settle();
        EXPECT_EQ(modals.seen, (std::vector<int>{196, 172}));
        EXPECT_TRUE(deleted);
    }
    EXPECT_EQ(shown, std::vector<std::string>{LoadString(1141)});
    EXPECT_EQ(RowOf(grid, second), -1);

    const auto objects = FileObjects(*addresses);
    CDbfTable attributes;
    ASSERT_TRUE(addresses->OpenTable(attributes));
    for (const int record : {first, second}) {
        EXPECT_FALSE(objects.count(record)) << record;
        ASSERT_TRUE(attributes.GoToRecord(record));
        EXPECT_TRUE(attributes.IsDeleted()) << record;
    }
}

// A new address clicked beyond the layer's objects, its forms cancelled:
// the point goes again, and so does the widening of the extent, in the
// file and in the layer the map draws.
TEST_F(ObjectEditingAppTest, ANewPointFarAwayThenCancelledLeavesTheLayersExtent)
{
    ASSERT_TRUE(StartOnCopy());
    CLayer* addresses = Select("Adresai");
    ASSERT_TRUE(addresses);
    const auto fileExtent = [addresses] {
        CGdbSource source;
        CMapRect extent;
        EXPECT_TRUE(source.Open(addresses->GetPath()) && source.GetExtent(extent));
        return extent;
    };
    const CMapRect before = fileExtent();
    const CMapRect drawn = addresses->GetExtent();
    const auto objectsBefore = FileObjects(*addresses);
    const QPoint corner(3, 3);
    const CMapPoint far = MapPoint(corner);
    ASSERT_TRUE(far.x < before.left || far.y > before.top) << "the corner lies inside the layer's extent";

    EXPECT_TRUE(Run(30058));
    {
        CModalAnswers modals({});
        Click(corner);
        EXPECT_EQ(modals.seen, (std::vector<int>{196, 172}));
    }
    Settle();
    EXPECT_EQ(FileObjects(*addresses), objectsBefore);
    EXPECT_EQ(fileExtent(), before);
    EXPECT_EQ(addresses->GetExtent(), drawn);
}

TEST_F(ObjectEditingAppTest, AStreetVertexMovesAndNewLinesAndAreasKeepTheirClicks)
{
    ASSERT_TRUE(StartOnCopy());
    CLayer* streets = Select("Gatvės");
    ASSERT_TRUE(streets);
    auto objects = FileObjects(*streets);
    ASSERT_FALSE(objects.empty());
    // A street with a vertex well inside the view.
    int record = -1, vertex = -1;
    for (const auto& [r, points] : objects) {
        for (size_t i = 0; i < points.size() && record < 0; ++i) {
            const QPoint p = WidgetPoint(points[i]);
            if (p.x() > 60 && p.y() > 60 && p.x() < ViewWidget()->width() - 60 && p.y() < ViewWidget()->height() - 60) {
                record = r;
                vertex = static_cast<int>(i);
            }
        }
    }
    ASSERT_GE(record, 0);
    const std::vector<CMapPoint> street = objects[record];

    // Mode 9: a click on the street starts its edit, a vertex is dragged,
    // Enter writes it.
    EXPECT_TRUE(Run(30037));
    const CMapPoint& a = street[static_cast<size_t>(vertex)];
    const CMapPoint& b = street[static_cast<size_t>(vertex + 1 < static_cast<int>(street.size()) ? vertex + 1 : vertex - 1)];
    const QPoint onStreet = WidgetPoint(CMapPoint(a.x + (b.x - a.x) * 0.5, a.y + (b.y - a.y) * 0.5));
    {
        CModalAnswers choice({{198, PressOk}});
        Click(onStreet);
    }
    auto* editor = dynamic_cast<CLineEditTool*>(View().GetTool());
    ASSERT_TRUE(editor);
    const int edited = editor->GetRecord();
    ASSERT_GE(edited, 0);
    const std::vector<CMapPoint> shape(editor->GetShape().Points().begin(), editor->GetShape().Points().end());
    int inside = -1;
    for (size_t i = 0; i < shape.size() && inside < 0; ++i) {
        const QPoint p = WidgetPoint(shape[i]);
        if (p.x() > 30 && p.y() > 30 && p.x() < ViewWidget()->width() - 30 && p.y() < ViewWidget()->height() - 30)
            inside = static_cast<int>(i);
    }
    ASSERT_GE(inside, 0);
    const QPoint from = WidgetPoint(shape[static_cast<size_t>(inside)]);
    const QPoint to = from + QPoint(15, 10);
    Drag(from, to);
    SaveScreenshot(*frame, "mapdoc-app-street-in-edit");
    Key(Qt::Key_Return);
    objects = FileObjects(*streets);
    ASSERT_EQ(objects[edited].size(), shape.size());
    EXPECT_NEAR(objects[edited][static_cast<size_t>(inside)].x, MapPoint(to).x, PixelSize());
    EXPECT_NEAR(objects[edited][static_cast<size_t>(inside)].y, MapPoint(to).y, PixelSize());
    for (size_t i = 0; i < shape.size(); ++i) {
        if (static_cast<int>(i) != inside) {
            EXPECT_EQ(objects[edited][i], shape[i]) << i;
        }
    }
    Key(Qt::Key_Escape);
    EXPECT_EQ(MapToolMode, 0);

    // Mode 7: a new street of four clicks ended by a double click, a new
    // building ended by Enter, and a new stretch of the river (a
    // Shapefile) once its objects are unlocked.
    struct Case {
        const char* layer;
        bool doubleClick;
    };
    for (const Case& c : {Case{"Gatvės", true}, Case{"Pastatai", false}, Case{"Upė", true}}) {
        SCOPED_TRACE(c.layer);
        CLayer* layer = Select(c.layer);
        ASSERT_TRUE(layer);
        layer->SetFlag(CLayer::kObjectsEditable, true);
        const auto old = FileObjects(*layer);
        const QPoint corner = EmptyPlaceFor(*layer, 45);
        ASSERT_FALSE(corner.isNull());
        const std::vector<QPoint> clicks = {corner + QPoint(-25, -25), corner + QPoint(25, -25), corner + QPoint(25, 25),
                                            corner + QPoint(-25, 25)};
        EXPECT_TRUE(Run(30058));
        std::vector<CMapPoint> expected;
        {
            CModalAnswers form({{172, PressOk}});
            for (size_t i = 0; i < clicks.size(); ++i) {
                expected.push_back(MapPoint(clicks[i]));
                if (c.doubleClick && i + 1 == clicks.size()) {
                    Click(clicks[i]);
                    DoubleClick(clicks[i]);
                } else {
                    Click(clicks[i]);
                }
            }
            if (!c.doubleClick)
                Key(Qt::Key_Return);
            Settle();
            EXPECT_EQ(form.seen, std::vector<int>{172});
        }
        const auto now = FileObjects(*layer);
        ASSERT_EQ(now.size(), old.size() + 1);
        EXPECT_EQ(now.rbegin()->second, expected);
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(ObjectEditingAppTest, ALayerWhoseObjectsMayNotBeEditedRefusesEveryTool)
{
    ASSERT_TRUE(StartOnCopy());
    CLayer* river = Select("Upė");
    ASSERT_TRUE(river);
    ASSERT_FALSE(river->HasFlag(CLayer::kObjectsEditable));
    const auto before = Files();
    {
        const auto objects = FileObjects(*river);
        ASSERT_FALSE(objects.empty());
    }
    const QPoint somewhere(ViewWidget()->width() / 2, ViewWidget()->height() / 2);
    for (const int command : {30058, 30084, 30037, 30060}) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(Run(command));
        shown.clear();
        Click(somewhere);
        EXPECT_EQ(shown, std::vector<std::string>{LoadString(1021)});
    }
    // Its information is locked by the other flag.
    river->SetFlag(CLayer::kInfoEditable, false);
    EXPECT_TRUE(Run(30062));
    shown.clear();
    Click(somewhere);
    EXPECT_EQ(shown, std::vector<std::string>{LoadString(1035)});
    EXPECT_EQ(Files(), before);
}

TEST_F(ObjectEditingAppTest, ASelectedBuildingIsDrawnAndItsMenuOffersTheEditingCommands)
{
    ASSERT_TRUE(StartOnCopy());
    CLayer* buildings = Select("Pastatai");
    ASSERT_TRUE(buildings);
    EXPECT_TRUE(Run(30023)); // the object-editing bar
    EXPECT_TRUE(Run(30084));
    CMapPoint inside;
    const int record = ObjectNearTheMiddle(*buildings, inside);
    ASSERT_GE(record, 0);
    const QImage before = ViewWidget()->grab().toImage();
    Click(WidgetPoint(inside));
    auto* selection = dynamic_cast<CSelectObjectsTool*>(View().GetTool());
    ASSERT_TRUE(selection);
    EXPECT_TRUE(selection->IsSelected(record));
    EXPECT_NE(ViewWidget()->grab().toImage(), before);
    SaveScreenshot(*frame, "mapdoc-app-selected-building");

    const QPoint at = WidgetPoint(inside);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, ViewWidget()->mapToGlobal(at));
    QApplication::sendEvent(ViewWidget(), &click);
    Settle();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    menu->close();
    EXPECT_EQ(texts, (QStringList{QString::fromUtf8("&Redaguoti formą"), QString::fromUtf8("Pašalinti objektą"),
                                  QString::fromUtf8("Re&daguoti informaciją"), QString::fromUtf8("Atsisakyti")}));
    // Del asks to delete it; No keeps it (the selection goes either way).
    answers = {IDNO};
    Key(Qt::Key_Delete);
    EXPECT_EQ(shown, std::vector<std::string>{LoadString(2024)});
    EXPECT_EQ(FileObjects(*buildings).count(record), 1u);
    EXPECT_FALSE(selection->IsSelected(record));
    shown.clear();
    // Its shape command edits the selected building.
    Click(WidgetPoint(inside));
    EXPECT_TRUE(Run(30037));
    auto* editor = dynamic_cast<CLineEditTool*>(View().GetTool());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->GetRecord(), record);
    EXPECT_TRUE(shown.empty());
}
