// The program on a copy of the demo town: what the object-editing tools
// leave behind them on the screen, in the status bar and for the next
// start.
#include "tests/search/widgets/app/ObjectEditingFixture.h"

#include "mapdoc/LineEditTool.h"
#include "mapdoc/SelectObjectsTool.h"
#include "shell/MainFrameBarTable.h"
#include "shell/MainToolbars.h"
#include "shell/widgets/DragCheckListBox.h"

#include <QImage>

#include <string>

namespace {

constexpr int kSelectForEdit = 30084;
constexpr int kEditGeometry = 30037;
// Shows or hides the line-editing bar.
constexpr int kLineEditingBarCommand = 30087;

using EditingStateAppTest = CObjectEditingFixture;

} // namespace

TEST_F(EditingStateAppTest, ASelectionGoesWhenAnotherLayerBecomesActive)
{
    ASSERT_TRUE(StartOnCopy());
    CLayer* buildings = Select("Pastatai");
    ASSERT_TRUE(buildings);
    CLayer* addresses = Document().Layers().FindByName(Utf8ToCp1257("Adresai"));
    ASSERT_TRUE(addresses);
    EXPECT_TRUE(Run(kSelectForEdit));
    const QImage unmarked = ViewWidget()->grab().toImage();

    // By the user's click on the row, and by the program (the objects at
    // a point choose a layer so, and so does a new layer).
    const std::function<void()> ways[] = {
        [&] {
            CDragCheckListBox* legend = MapWindow()->GetLegendList();
            const int row = legend->FindLayer(addresses);
            ASSERT_GE(row, 0);
            const QRect rect = legend->visualItemRect(legend->item(row));
            QTest::mouseClick(legend->viewport(), Qt::LeftButton, {}, rect.center());
        },
        [&] { MapWindow()->GetLegend()->SelectLayer(addresses); },
    };
    for (size_t way = 0; way < std::size(ways); ++way) {
        SCOPED_TRACE(way);
        Select("Pastatai");
        CMapPoint inside;
        const int record = ObjectNearTheMiddle(*buildings, inside);
        ASSERT_GE(record, 0);
        Click(WidgetPoint(inside));
        auto* selection = dynamic_cast<CSelectObjectsTool*>(View().GetTool());
        ASSERT_TRUE(selection);
        ASSERT_TRUE(selection->IsSelected(record));
        ASSERT_NE(ViewWidget()->grab().toImage(), unmarked);

        ways[way]();
        Settle();
        EXPECT_EQ(MapWindow()->GetLegend()->GetActiveLayer(), addresses);
        EXPECT_EQ(selection->GetSelectedCount(), 0);
        EXPECT_EQ(ViewWidget()->grab().toImage(), unmarked);
    }
}

// The line-editing bar that an edit showed comes back at the next start
// only when the user had it shown.
TEST_F(EditingStateAppTest, TheLineEditingBarShownByAnEditIsNotKeptForTheNextStart)
{
    for (const bool shownByUser : {false, true}) {
        SCOPED_TRACE(shownByUser ? "shown by the user" : "shown by the edit");
        ASSERT_TRUE(StartOnCopy());
        if (shownByUser) {
            EXPECT_TRUE(Run(kLineEditingBarCommand));
        }
        ASSERT_EQ(MainToolbars().IsBarVisible(kLineEditingBar), shownByUser);
        CLayer* streets = Select("Gatvės");
        ASSERT_TRUE(streets);
        const auto objects = FileObjects(*streets);
        ASSERT_FALSE(objects.empty());
        EXPECT_TRUE(Run(kEditGeometry));
        // A street's first vertex in sight starts its edit.
        for (const auto& [record, points] : objects)
            if (const QPoint p = WidgetPoint(points.front());
                p.x() > 20 && p.y() > 20 && p.x() < ViewWidget()->width() - 20 && p.y() < ViewWidget()->height() - 20) {
                Click(p);
                break;
            }
        auto* editor = dynamic_cast<CLineEditTool*>(View().GetTool());
        ASSERT_TRUE(editor);
        ASSERT_GE(editor->GetRecord(), 0);
        EXPECT_TRUE(MainToolbars().IsBarVisible(kLineEditingBar));
        // Quitting with the edit running, nothing changed.
        CloseAsUser();
        EXPECT_TRUE(shown.empty());

        ASSERT_TRUE(StartOnCopy());
        EXPECT_EQ(MainToolbars().IsBarVisible(kLineEditingBar), shownByUser);
        Stop();
    }
}
