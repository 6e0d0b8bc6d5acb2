// The program on a copy of the demo town: a street longer than the view
// is drawn with zooming and panning in between. Choosing the drawing tool
// again goes on with the same street; the file gets every vertex where it
// was clicked.
#include "tests/search/widgets/app/ObjectEditingFixture.h"

#include "mapdoc/NewObjectTool.h"

#include <vector>

namespace {

constexpr int kDrawObject = 30058;
constexpr int kZoomIn = 30063;
constexpr int kPan = 30057;
// Shows the object-editing bar.
constexpr int kObjectEditingBarCommand = 30023;

using DrawingAcrossScreensAppTest = CObjectEditingFixture;

} // namespace

TEST_F(DrawingAcrossScreensAppTest, AStreetIsDrawnAcrossAZoomAndAPan)
{
    ASSERT_TRUE(StartOnCopy());
    CLayer* streets = Select("Gatvės");
    ASSERT_TRUE(streets);
    const auto before = FileObjects(*streets);
    const int width = ViewWidget()->width(), height = ViewWidget()->height();
    std::vector<CMapPoint> clicked;
    // The vertices where the clicks put them, and how near the file must keep them.
    const double tolerance = PixelSize();
    const auto vertex = [&](const QPoint& p) {
        clicked.push_back(MapPoint(p));
        Click(p);
    };

    EXPECT_TRUE(Run(kObjectEditingBarCommand));
    EXPECT_TRUE(Run(kDrawObject));
    auto* drawing = dynamic_cast<CNewObjectTool*>(View().GetTool());
    ASSERT_TRUE(drawing);
    vertex(QPoint(width / 6, height / 2));
    vertex(QPoint(width / 3, height / 3));
    // Zoomed in at the second vertex, nothing asked.
    EXPECT_TRUE(Run(kZoomIn));
    Click(WidgetPoint(clicked.back()));
    EXPECT_EQ(MapToolMode, 1);
    EXPECT_EQ(View().GetTool(), drawing);
    EXPECT_EQ(drawing->GetVertices().GetSize(), 2);
    EXPECT_TRUE(Run(kDrawObject));
    vertex(QPoint(width * 2 / 3, height / 2));
    // The map moved left by half the view: the first vertices leave it.
    EXPECT_TRUE(Run(kPan));
    Drag(QPoint(width * 3 / 4, height / 2), QPoint(width / 4, height / 2));
    EXPECT_EQ(View().GetTool(), drawing);
    EXPECT_TRUE(Run(kDrawObject));
    vertex(QPoint(width / 2, height * 2 / 3));
    vertex(QPoint(width * 4 / 5, height / 2));
    QTest::mouseMove(ViewWidget(), QPoint(width * 9 / 10, height / 3));
    Settle();
    EXPECT_EQ(drawing->GetVertices().GetSize(), 5);
    EXPECT_LT(WidgetPoint(clicked.front()).x(), 0);
    SaveScreenshot(*frame, "mapdoc-app-street-across-two-screens");

    EXPECT_TRUE(shown.empty());
    {
        CModalAnswers form({{172, PressOk}});
        Key(Qt::Key_Return);
        Settle();
        EXPECT_EQ(form.seen, std::vector<int>{172});
    }
    const auto after = FileObjects(*streets);
    ASSERT_EQ(after.size(), before.size() + 1);
    const std::vector<CMapPoint>& street = after.rbegin()->second;
    ASSERT_EQ(street.size(), clicked.size());
    for (size_t i = 0; i < street.size(); ++i) {
        EXPECT_NEAR(street[i].x, clicked[i].x, tolerance) << i;
        EXPECT_NEAR(street[i].y, clicked[i].y, tolerance) << i;
    }
}
