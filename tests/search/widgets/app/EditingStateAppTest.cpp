// The program on a copy of the demo town: what the object-editing tools
// leave behind them on the screen, in the status bar and for the next
// start.
#include "tests/search/widgets/app/ObjectEditingFixture.h"

#include "mapdoc/SelectObjectsTool.h"
#include "shell/widgets/DragCheckListBox.h"

#include <QImage>

#include <string>

namespace {

constexpr int kSelectForEdit = 30084;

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
