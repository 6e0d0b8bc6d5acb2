// The program on a copy of the demo town: a street longer than the view
// is drawn with zooming and panning in between. Choosing the drawing tool
// again goes on with the same street; the file gets every vertex where it
// was clicked.
#include "tests/search/widgets/app/ObjectEditingFixture.h"

#include "mapdoc/NewObjectTool.h"
#include "platform/Strings.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kDrawObject = 30058;
constexpr int kZoomIn = 30063;
constexpr int kZoomOut = 30064;
constexpr int kZoomWindow = 30065;
constexpr int kPan = 30057;
// Shows the object-editing bar.
constexpr int kObjectEditingBarCommand = 30023;

using DrawingAcrossScreensAppTest = CObjectEditingFixture;
using Objects = std::map<int, std::vector<CMapPoint>>;

// The file gained one object since before, through the points (within
// tolerance); a closed area may end in one more.
void ExpectOneAddedThrough(const Objects& before, const Objects& after, const std::vector<CMapPoint>& points,
                           double tolerance, bool closed = false)
{
    ASSERT_EQ(after.size(), before.size() + 1);
    const std::vector<CMapPoint>& added = after.rbegin()->second;
    if (closed) {
        ASSERT_GE(added.size(), points.size());
    } else {
        ASSERT_EQ(added.size(), points.size());
    }
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(added[i].x, points[i].x, tolerance) << i;
        EXPECT_NEAR(added[i].y, points[i].y, tolerance) << i;
    }
}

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
    ExpectOneAddedThrough(before, FileObjects(*streets), clicked, tolerance);
}

// Esc while a zoom rectangle is dragged, a zoom is chosen or a pan drags
// over a street being drawn ends the zoom or the pan only: the street
// goes on with its vertices, in the drawing's own mode.
TEST_F(DrawingAcrossScreensAppTest, EscOverAZoomOrAPanKeepsTheStreetBeingDrawn)
{
    ASSERT_TRUE(StartOnCopy());
    CLayer* streets = Select("Gatvės");
    ASSERT_TRUE(streets);
    const int width = ViewWidget()->width(), height = ViewWidget()->height();
    const struct {
        const char* name;
        int command;
        bool pressed; // the button is down over the map when Esc comes
    } cases[] = {
        {"zoom rectangle being dragged", kZoomWindow, true},
        {"zoom in chosen", kZoomIn, false},
        {"pan being dragged", kPan, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = FileObjects(*streets);
        std::vector<CMapPoint> clicked;
        const auto vertex = [&](const QPoint& p) {
            clicked.push_back(MapPoint(p));
            Click(p);
        };
        ASSERT_TRUE(Run(kDrawObject));
        auto* drawing = dynamic_cast<CNewObjectTool*>(View().GetTool());
        ASSERT_TRUE(drawing);
        vertex(QPoint(width / 4, height / 2));
        vertex(QPoint(width / 3, height / 3));
        ASSERT_TRUE(Run(c.command));
        ASSERT_EQ(MapToolMode, c.command == kZoomWindow ? 0 : c.command == kZoomIn ? 1 : 3);
        const QPoint from(width / 2, height / 2), to(width * 3 / 4, height * 3 / 4);
        if (c.pressed) {
            QTest::mouseMove(ViewWidget(), from);
            QTest::mousePress(ViewWidget(), Qt::LeftButton, {}, from);
            QMouseEvent move(QEvent::MouseMove, to, ViewWidget()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(ViewWidget(), &move);
            Settle();
        }
        Key(Qt::Key_Escape);
        if (c.pressed)
            QTest::mouseRelease(ViewWidget(), Qt::LeftButton, {}, to);
        Settle();
        EXPECT_TRUE(shown.empty());
        ASSERT_EQ(View().GetTool(), drawing);
        EXPECT_EQ(MapToolMode, 7);
        ASSERT_EQ(drawing->GetVertices().GetSize(), 2);
        EXPECT_EQ(drawing->GetChild(), nullptr);
        // The next click is a vertex again, and Enter stores all three.
        vertex(QPoint(width * 2 / 3, height / 2));
        {
            CModalAnswers form({{172, PressOk}});
            Key(Qt::Key_Return);
            EXPECT_EQ(form.seen, std::vector<int>{172});
        }
        const auto after = FileObjects(*streets);
        ExpectOneAddedThrough(before, after, clicked, PixelSize());
        // Esc on the drawing itself still drops it.
        ASSERT_TRUE(Run(kDrawObject));
        Click(QPoint(width / 4, height / 2));
        Key(Qt::Key_Escape);
        EXPECT_EQ(View().GetTool(), nullptr);
        EXPECT_EQ(FileObjects(*streets).size(), after.size());
        shown.clear();
    }
}

// A building begun where "Pastatai" is drawn, then the map zoomed out past
// the layer's scales or the layer unchecked: the next vertex and Enter are
// refused with the messages the first vertex gets there; back where it
// shows, the drawing goes on and is stored.
TEST_F(DrawingAcrossScreensAppTest, ABuildingIsNotDrawnOnWhereItsLayerIsNotShown)
{
    ASSERT_TRUE(StartOnCopy());
    CLayer* buildings = Select("Pastatai");
    ASSERT_TRUE(buildings);
    const std::string name = buildings->GetName();
    const int width = ViewWidget()->width(), height = ViewWidget()->height();
    const QPoint middle(width / 2, height / 2);
    View().ZoomToScaleAt(2000, MapPoint(middle));
    Settle();
    const double near = View().GetScaleDenominator();
    struct Hiding {
        const char* name;
        std::function<void()> hide;
        std::function<void()> show;
        std::string message;
    };
    const Hiding hidings[] = {
        {"zoomed out past its scales",
         [&] {
             // The zoom out tool over the drawing, clicked until the layer goes.
             ASSERT_TRUE(Run(kZoomOut));
             while (View().GetScaleDenominator() < 20000)
                 Click(middle);
             ASSERT_TRUE(Run(kDrawObject));
         },
         [&] {
             View().ZoomToScaleAt(near, MapPoint(middle));
             Settle();
         },
         LoadStringArg(1143, name)},
        {"unchecked in the legend", [&] { Document().SetLayerVisible(buildings, false); },
         [&] { Document().SetLayerVisible(buildings, true); }, LoadStringArg(1142, name)},
    };
    for (const Hiding& hiding : hidings) {
        SCOPED_TRACE(hiding.name);
        const auto before = FileObjects(*buildings);
        ASSERT_TRUE(Run(kDrawObject));
        auto* drawing = dynamic_cast<CNewObjectTool*>(View().GetTool());
        ASSERT_TRUE(drawing);
        const QPoint corner = EmptyPlaceFor(*buildings, 20);
        ASSERT_FALSE(corner.isNull());
        std::vector<CMapPoint> placed = {MapPoint(corner), MapPoint(corner + QPoint(30, 0))};
        Click(corner);
        Click(corner + QPoint(30, 0));
        ASSERT_EQ(drawing->GetVertices().GetSize(), 2);
        EXPECT_TRUE(shown.empty());

        hiding.hide();
        ASSERT_EQ(View().GetTool(), drawing);
        ASSERT_EQ(MapToolMode, 7);
        shown.clear();
        Click(QPoint(width / 5, height / 5));
        EXPECT_EQ(shown, std::vector<std::string>{hiding.message});
        EXPECT_EQ(drawing->GetVertices().GetSize(), 2);
        shown.clear();
        {
            // No record form either: nothing was stored.
            CModalAnswers none({});
            Key(Qt::Key_Return);
            EXPECT_TRUE(none.seen.empty());
        }
        EXPECT_EQ(shown, std::vector<std::string>{hiding.message});
        EXPECT_EQ(FileObjects(*buildings), before);
        ASSERT_EQ(View().GetTool(), drawing);

        // Shown again: the third vertex, and Enter stores the building.
        hiding.show();
        shown.clear();
        const QPoint third = WidgetPoint(placed[1]) + QPoint(0, 30);
        placed.push_back(MapPoint(third));
        Click(third);
        EXPECT_TRUE(shown.empty());
        ASSERT_EQ(drawing->GetVertices().GetSize(), 3);
        {
            CModalAnswers form({{172, PressOk}});
            Key(Qt::Key_Return);
        }
        ExpectOneAddedThrough(before, FileObjects(*buildings), placed, PixelSize(), true);
        shown.clear();
    }
}
