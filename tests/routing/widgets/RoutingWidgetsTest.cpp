// The routing part's windows on the offscreen platform: the save-route
// dialog found by its ids, and a route point dragged in a map view window
// with the mouse and the keys.
#include "mapdoc/widgets/MapViewWidget.h"
#include "platform/Codepage.h"
#include "routing/SaveRoute.h"
#include "routing/widgets/SaveRouteDlg.h"
#include "res/ToolbarPictures.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/DialogBase.h"
#include "shell/widgets/ToolbarIcons.h"
#include "tests/routing/RouteTown.h"
#include "tests/shell/widgets/ShellWidgetSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds the expected texts from UTF-8 literals, which hold the Lithuanian letters.
QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The remembered layer name is static state of CSaveRouteRules; the fixture keeps it at
// construction and puts it back on destruction, so names remembered here do not reach other tests.
class SaveRouteDialogTest : public ::testing::Test, public CWithApplication {
protected:
    SaveRouteDialogTest() : m_saved(CSaveRouteRules::GetName()) { doc.SetPathName(dir.File("map.map")); }
    ~SaveRouteDialogTest() override { CSaveRouteRules::Remember(m_saved); }

    // processEvents lets the show and layout events run before the test measures the dialog and
    // looks up its controls.
    static void Open(CDialogBase& dialog)
    {
        dialog.show();
        QCoreApplication::processEvents();
    }
    static void Click(QWidget& dialog, int id)
    {
        auto* button = FindControl<QAbstractButton>(&dialog, id);
        ASSERT_TRUE(button) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    CScriptedUserServices user;
    CTempDir dir;
    CDrelDoc doc;

private:
    std::string m_saved;
};

TEST_F(SaveRouteDialogTest, OffersEditableLineLayersAndRemembersTheName)
{
    CSaveRouteRules::Remember("Route");
    const std::pair<const char*, int> layers[] = {
        {"Adresai", CLayer::kPoint}, {"Gatvės", CLayer::kLine}, {"Keliai", CLayer::kLine}, {"Parkai", CLayer::kArea}};
    // Names are converted to code page 1257 before they reach the layers; the four are a point
    // layer, two line layers and an area layer.
    for (const auto& [name, type] : layers)
        doc.AddLayer(std::make_unique<CLayer>(Utf8ToCp1257(name), std::string("/m/x.gdb"), type), false);
    // Index 1 is the second layer added, the line layer "Gatvės"; with its objects not editable,
    // "Keliai" is the only entry left for the combo.
    doc.GetLayer(1)->SetFlag(CLayer::kObjectsEditable, false);

    CSaveRouteDlg dialog(doc);
    Open(dialog);
    SaveScreenshot(dialog, "routing-30817-save-route");
    EXPECT_EQ(GetControlId(&dialog), 30817);
    EXPECT_EQ(dialog.windowTitle(), Text("Apskaičiuoto maršruto išsaugojimas"));
    EXPECT_GE(dialog.frameGeometry().width(), CaptionFrameWidth(dialog)) << "the whole title shows";
    const auto labels = dialog.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), Text("Irašyti maršrutą į sluoksnį:"));
    auto* combo = FindControl<QComboBox>(&dialog, 1012);
    ASSERT_TRUE(combo && combo->isEditable());
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), "Keliai");
    // The text is the remembered "Route" although no layer has that name, which the editable combo
    // allows.
    EXPECT_EQ(combo->currentText(), "Route");
    EXPECT_EQ(combo->lineEdit()->maxLength(), 80);
    ASSERT_TRUE(FindControl<QAbstractButton>(&dialog, IDCANCEL));
    EXPECT_EQ(FindControl<QAbstractButton>(&dialog, IDCANCEL)->text(), Text("Atsisakyti"));

    // Nothing to name a layer by: the dialog waits.
    combo->setEditText("");
    Click(dialog, IDOK);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(user.beeps, 1);
    combo->setEditText(Text("Mano maršrutai"));
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.result(), IDOK);
    // GetName hands the name back in code page 1257.
    EXPECT_EQ(dialog.GetName(), Utf8ToCp1257("Mano maršrutai"));

    // A fresh dialog starts from the name the last OK remembered.
    CSaveRouteDlg next(doc);
    Open(next);
    EXPECT_EQ(FindControl<QComboBox>(&next, 1012)->currentText(), Text("Mano maršrutai"));
    // Cancel keeps what the last OK gave.
    FindControl<QComboBox>(&next, 1012)->setEditText("Kitas");
    Click(next, IDCANCEL);
    EXPECT_EQ(CSaveRouteRules::GetName(), Utf8ToCp1257("Mano maršrutai"));
}

// The town of tests/routing in a map view window.
class RouteDragTest : public ::testing::Test, public CWithApplication, protected CRouteTown {
protected:
    RouteDragTest()
    {
        // The raw pointer is taken before the unique_ptr moves into the widget, which holds the
        // view from then on.
        auto owned = std::make_unique<CTestView>(doc);
        view = owned.get();
        widget = std::make_unique<CMapViewWidget>(std::move(owned));
        widget->resize(400, 200);
        widget->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        // The 2000 by 1000 map rectangle fills the 400 by 200 window, so the pixel-to-map pairs
        // below fit 5 map units per pixel with y growing upward: pixel (100, 103) is map (500,
        // 485).
        view->ZoomToRect(CMapRect(0, 1000, 2000, 0), 0);
        auto made = MakePoints();
        // points stays a raw pointer after the unique_ptr is handed to the view.
        points = made.get();
        view->SetRoutePoints(std::move(made));
        Settle();
    }
    ~RouteDragTest() override
    {
        // The tool mode is reset so the next test does not start in the move tool.
        MapToolMode = 0;
        widget.reset();
    }

    void Settle()
    {
        // Ten rounds, so events posted while others are handled also run before the checks.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    void ClickIn(int mode, QPoint p)
    {
        MapToolMode = mode;
        QTest::mouseClick(widget.get(), Qt::LeftButton, {}, p);
        Settle();
    }
    // A press on the marker of the point, in the move tool; sent straight
    // to the window, past any grab, when direct.
    void Grab(int index, bool direct = false)
    {
        MapToolMode = 16;
        const CRect box = points->Model().Get(index)->marker;
        // The press lands on the horizontal middle of the marker's box, 3 pixels below its top
        // edge.
        const QPoint p((box.left + box.right) / 2, box.top + 3);
        if (direct)
            Send(QEvent::MouseButtonPress, Qt::LeftButton, p);
        else
            QTest::mousePress(widget.get(), Qt::LeftButton, {}, p);
    }
    void Send(QEvent::Type type, Qt::MouseButton button, QPoint p)
    {
        // A release reports no buttons held; a press or a move reports its own button as held, as
        // during a real drag.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(p), widget->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget.get(), &event);
    }
    const CRoutePoint& Point(int i) const { return *points->Model().Get(i); }
    bool MenuOpened() const
    {
        // rfind from position 0 can match only at the start, so this is a prefix test for "menu ".
        for (const std::string& entry : view->log)
            if (entry.rfind("menu ", 0) == 0)
                return true;
        return false;
    }

    CTestView* view = nullptr;
    std::unique_ptr<CMapViewWidget> widget;
    CRoutePoints* points = nullptr;
};

TEST_F(RouteDragTest, AMarkerIsDraggedMovedKeptOrDeleted)
{
    // Tool modes 13, 14 and 15 place the start, the finish and intermediates; the model keeps
    // start, finish, then intermediates as added, which the later indexes 2 and 3 rely on.
    ClickIn(13, {100, 103}); // start (500, 500)
    ClickIn(14, {300, 97});  // finish (1500, 500)
    ClickIn(15, {203, 50});  // 1: (1000, 750)
    ClickIn(15, {50, 104});  // 2: (250, 500)
    ClickIn(15, {380, 103}); // 3: (1900, 500)
    ASSERT_EQ(points->Model().GetCount(), 5);
    ASSERT_EQ(user.beeps, 0);
    widget->UpdateView();
    SaveScreenshot(*widget, "routing-route-markers");

    // The right button ends the drag where it began and opens no menu.
    Grab(0);
    ASSERT_TRUE(points->IsDragging());
    EXPECT_TRUE(widget->HasCapture());
    EXPECT_EQ(QWidget::mouseGrabber(), widget.get());
    EXPECT_EQ(widget->GetCursorId(), 112);
    // x = -20 lies left of the window; the cursor id changes there and goes back to 112 once the
    // pointer is inside again.
    Send(QEvent::MouseMove, Qt::LeftButton, {-20, 50});
    EXPECT_EQ(widget->GetCursorId(), 30982);
    Send(QEvent::MouseMove, Qt::LeftButton, {150, 100});
    EXPECT_EQ(widget->GetCursorId(), 112);
    // A right click brings both a press and a context menu event, and both are sent here during
    // the drag.
    QTest::mousePress(widget.get(), Qt::RightButton, {}, {150, 100});
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(150, 100), widget->mapToGlobal(QPoint(150, 100)));
    QApplication::sendEvent(widget.get(), &menu);
    // The left release still follows, ending the press the first Grab began.
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, {150, 100});
    EXPECT_FALSE(points->IsDragging());
    EXPECT_FALSE(widget->HasCapture());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_FALSE(MenuOpened());
    EXPECT_EQ(Point(0).position, CMapPoint(500, 500));
    // The serial stays 1 because the point did not move.
    EXPECT_EQ(Point(0).serial, 1);
    EXPECT_EQ(widget->GetCursorId(), 174);

    // Escape and a lost focus keep it too.
    Grab(0);
    QTest::keyClick(widget.get(), Qt::Key_Escape);
    EXPECT_FALSE(points->IsDragging());
    // Escape ends the drag but keeps the move tool chosen.
    EXPECT_EQ(MapToolMode, 16);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, {150, 100});
    Grab(0);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(widget.get(), &out);
    EXPECT_FALSE(points->IsDragging());
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, {150, 100});
    EXPECT_EQ(Point(0).position, CMapPoint(500, 500));
    EXPECT_EQ(Point(0).serial, 1);

    // Released inside: moved there, snapped again.
    Grab(0);
    Send(QEvent::MouseMove, Qt::LeftButton, {150, 104});
    QTest::mouseRelease(widget.get(), Qt::LeftButton, {}, {150, 104});
    // Pixel (150, 104) is map (750, 480); the point lands at y 500 and its serial changes from 1
    // to 6.
    EXPECT_EQ(Point(0).position, CMapPoint(750, 500));
    EXPECT_EQ(Point(0).serial, 6);

    // Start and finish may meet; an intermediate may not be met.
    Grab(1);
    // Pixel (51, 103) is map (255, 485), beside intermediate 2 at (250, 500); the drop is refused
    // with a beep and the finish stays at (1500, 500).
    QTest::mouseRelease(widget.get(), Qt::LeftButton, {}, {51, 103});
    EXPECT_EQ(user.beeps, 1);
    EXPECT_EQ(Point(1).position, CMapPoint(1500, 500));
    Grab(1);
    // Pixel (151, 102) is map (755, 490), beside the start at (750, 500); the finish goes to (755,
    // 500) with no new beep.
    QTest::mouseRelease(widget.get(), Qt::LeftButton, {}, {151, 102});
    EXPECT_EQ(Point(1).position, CMapPoint(755, 500));
    EXPECT_EQ(user.beeps, 1);

    // The Delete key: intermediate 2 of 3 goes, the third is 2 now.
    Grab(3);
    QTest::keyClick(widget.get(), Qt::Key_Delete);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, {50, 80});
    ASSERT_EQ(points->Model().GetCount(), 4);
    EXPECT_EQ(Point(3).position, CMapPoint(1900, 500));

    // Released outside the window: deleted.
    Grab(3);
    // y 230 lies below the 200-pixel-high window.
    QTest::mouseRelease(widget.get(), Qt::LeftButton, {}, {390, 230});
    EXPECT_EQ(points->Model().GetCount(), 3);

    // Another window holding the mouse: no drag.
    QWidget other;
    other.resize(50, 50);
    other.show();
    other.grabMouse();
    Grab(2, true);
    EXPECT_FALSE(points->IsDragging());
    EXPECT_EQ(QWidget::mouseGrabber(), &other);
    other.releaseMouse();
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, {200, 40});
    EXPECT_EQ(Point(2).position, CMapPoint(1000, 750));
    EXPECT_EQ(user.beeps, 1);
}

// The route tools' icons in the menus and on the bar wear the colours of
// the markers their points get on the map.
TEST_F(RouteDragTest, TheToolIconsWearTheColoursOfTheirMarkers)
{
    ClickIn(13, {100, 103});
    ClickIn(14, {300, 97});
    ClickIn(15, {203, 50});
    ASSERT_EQ(points->Model().GetCount(), 3);
    widget->UpdateView();
    Settle();
    // grab() renders the whole widget into an image, which is sampled below.
    const QImage map = widget->grab().toImage();
    // Tool ids 30032 to 30034 pair with points 0 to 2, the start, finish and intermediate placed
    // above through modes 13 to 15.
    const struct {
        int tool;
        int point;
    } cases[] = {{30032, 0}, {30033, 1}, {30034, 2}};
    for (const auto& c : cases) {
        // SCOPED_TRACE adds the tool id to any failure reported in this round.
        SCOPED_TRACE(c.tool);
        // Inside the marker's frame, left of its text.
        const CRect box = Point(c.point).marker;
        ASSERT_FALSE(box.IsRectEmpty());
        const QColor marker = map.pixelColor(box.left + 1, (box.top + box.bottom) / 2);
        // The middle of the flag's cloth.
        const ToolbarPicture picture = FindToolbarPicture(c.tool);
        // The icon is painted at 32 pixels and read at (14, 8).
        const QColor flag = PaintToolbarPicture(picture.base, picture.badge, 32).pixelColor(14, 8);
        EXPECT_EQ(flag.rgb(), marker.rgb()) << flag.name().toStdString() << " " << marker.name().toStdString();
    }
}

} // namespace
