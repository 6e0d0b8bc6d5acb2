// The program on a copy of the demo town: what the object-editing tools
// leave behind them on the screen, in the status bar and for the next
// start.
#include "tests/search/widgets/app/ObjectEditingFixture.h"

#include "mapdoc/LineEditTool.h"
#include "mapdoc/SelectObjectsTool.h"
#include "shell/MainFrameBarTable.h"
#include "shell/MainToolbars.h"
#include "shell/widgets/DragCheckListBox.h"
#include "tools/demo/DemoMapWriter.h"

#include <QImage>
#include <QMdiArea>

#include <string>

namespace {

constexpr int kSelectForEdit = 30084;
constexpr int kEditGeometry = 30037;
// Shows or hides the line-editing bar.
constexpr int kLineEditingBarCommand = 30087;

class EditingStateAppTest : public CObjectEditingFixture {
protected:
    // Mode 9 on the active map's streets, started on the first street
    // whose first vertex is in sight.
    bool StartStreetEdit()
    {
        CLayer* streets = Select("Gatvės");
        if (!streets || !Run(kEditGeometry))
            return false;
        for (const auto& [record, points] : FileObjects(*streets))
            if (const QPoint p = WidgetPoint(points.front());
                p.x() > 20 && p.y() > 20 && p.x() < ViewWidget()->width() - 20 && p.y() < ViewWidget()->height() - 20) {
                Click(p);
                break;
            }
        const auto* editor = dynamic_cast<CLineEditTool*>(View().GetTool());
        return editor && editor->GetRecord() >= 0;
    }
};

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
        ASSERT_TRUE(StartStreetEdit());
        EXPECT_TRUE(MainToolbars().IsBarVisible(kLineEditingBar));
        // Quitting with the edit running, nothing changed.
        CloseAsUser();
        EXPECT_TRUE(shown.empty());

        ASSERT_TRUE(StartOnCopy());
        EXPECT_EQ(MainToolbars().IsBarVisible(kLineEditingBar), shownByUser);
        Stop();
    }
}

// Two maps each reshaping a street: the bar the edits showed stays until
// the last of them ends, also after a second street taken up in one.
TEST_F(EditingStateAppTest, TheLineEditingBarStaysWhileAnyMapReshapesAStreet)
{
    ASSERT_TRUE(StartOnCopy());
    ASSERT_FALSE(MainToolbars().IsBarVisible(kLineEditingBar));
    // Changed, so that it stays while another map is worked on.
    CStreetEdit edit;
    ASSERT_TRUE(DragStreetVertex(edit));
    CMapFrame* first = MapWindow();
    CTempDir otherDir;
    std::string error;
    ASSERT_TRUE(MakeDemoMap(otherDir.Path(), CDemoOptions(), error)) << error;
    ASSERT_TRUE(app.DocManager().OpenDocumentFile(otherDir.File(CDemoMapWriter::kMapFile)));
    Settle();
    ASSERT_NE(MapWindow(), first);
    ASSERT_TRUE(StartStreetEdit());
    const int record = dynamic_cast<CLineEditTool*>(View().GetTool())->GetRecord();
    for (const auto& [other, points] : FileObjects(*Select("Gatvės")))
        if (other != record && points.size() > 1) {
            const QPoint p = WidgetPoint(
                CMapPoint((points[0].x + points[1].x) / 2, (points[0].y + points[1].y) / 2));
            if (ViewWidget()->rect().adjusted(20, 20, -20, -20).contains(p)) {
                Click(p);
                break;
            }
        }
    ASSERT_NE(dynamic_cast<CLineEditTool*>(View().GetTool())->GetRecord(), record);

    shown.clear();
    EXPECT_TRUE(Run(kSelectForEdit));
    Settle();
    EXPECT_TRUE(MainToolbars().IsBarVisible(kLineEditingBar));
    frame->MdiArea()->setActiveSubWindow(first);
    Settle();
    ASSERT_TRUE(dynamic_cast<CLineEditTool*>(View().GetTool()));
    Key(Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(MainToolbars().IsBarVisible(kLineEditingBar));
    EXPECT_TRUE(shown.empty());
}
