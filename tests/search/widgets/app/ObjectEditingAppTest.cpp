// The program on a copy of the demo town with the object-editing tools and
// the record form: points added, moved, deleted and described on
// "Adresai", a street's vertex moved, new lines and areas, and the tools
// refused on a layer whose objects may not be edited. Every change is
// read back from the files.
#include "tests/search/widgets/app/ObjectEditingFixture.h"

#include "core/DbfTable.h"
#include "core/Shape.h"
#include "layers/FeatureSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/LineEditTool.h"
#include "mapdoc/ObjectEditTool.h"
#include "mapdoc/SelectObjectsTool.h"
#include "platform/Codepage.h"
#include "platform/Strings.h"
#include "search/widgets/SearchInstall.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/MainFrameBars.h"
#include "shell/widgets/MapFrame.h"
#include "tools/demo/DemoMapWriter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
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

using ObjectEditingAppTest = CObjectEditingFixture;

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
    {
        CModalAnswers modals({{196,
                               [](QWidget& dialog) {
                                   FindControl<QLineEdit>(&dialog, 1017)->setText("77");
                                   PressOk(dialog);
                               }},
                              {172, PressOk}});
        Click(free);
        EXPECT_EQ(modals.seen, (std::vector<int>{196, 172}));
    }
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
