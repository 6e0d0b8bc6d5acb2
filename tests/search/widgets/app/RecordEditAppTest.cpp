// The program on a copy of the demo town with the search part: a
// placemark made from the view's context menu through the point
// information dialog, and an address record edited through the address
// entry and the record form.
#include "tests/search/widgets/app/DemoCopyFixture.h"

#include "core/DbfTable.h"
#include "layers/Layer.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "platform/Codepage.h"
#include "platform/QtText.h"
#include "search/widgets/SearchInstall.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/MainFrameBars.h"
#include "shell/widgets/MapFrame.h"
#include "tools/demo/DemoMapWriter.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// Looks at the modal window of the id once it shows, polling the event
// loops that run meanwhile (each dialog runs its own); gives up after
// five seconds.
void WhenModalShows(int id, std::function<void(QWidget&)> look, bool& looked)
{
    // The timer has no parent, so it is never owned by a widget; it removes itself through
    // deleteLater once it stops, whether the window showed or time ran out.
    auto* timer = new QTimer;
    // The tick count lives in a shared pointer because the lambda is stored by value in the
    // connection, and each tick must raise the same counter.
    auto ticks = std::make_shared<int>(0);
    // The flag is captured by reference, so the caller's bool must stay alive until the timer
    // stops, which is at most 500 ticks of 10 ms, i.e. 5000 ms, after the start.
    QObject::connect(timer, &QTimer::timeout, [timer, ticks, id, look, &looked] {
        QWidget* modal = QApplication::activeModalWidget();
        // Only a visible modal window carrying this id counts; another modal window, such as a
        // message box, keeps the polling going.
        const bool shown = modal && GetControlId(modal) == id && modal->isVisible();
        // The timer keeps waiting while nothing matches and fewer than 500 ticks have passed; on
        // the 500th empty tick it falls through, stops, and leaves looked false.
        if (!shown && ++*ticks < 500)
            return;
        timer->stop();
        // deleteLater, not delete, since this code runs inside the timer's own timeout signal.
        timer->deleteLater();
        if (shown) {
            // The flag is set before the handler runs, so a failed ASSERT that returns early from
            // look still records that the window showed.
            looked = true;
            look(*modal);
        }
    });
    // The 10 ms ticks are served by whichever event loop is running, including the exec loop of
    // each dialog.
    timer->start(10);
}

class RecordEditAppTest : public CDemoCopyFixture {};

TEST_F(RecordEditAppTest, APlacemarkMadeFromTheContextMenuIsKeptAndDrawn)
{
    ASSERT_TRUE(StartOnCopy());
    // The middle of the view, in widget coordinates; the context menu is opened here and the
    // marker is looked for here.
    const QPoint at(ViewWidget()->width() / 2, ViewWidget()->height() / 2);
    // The view is captured before the placemark exists, so the pixel comparison below sees only
    // what the new marker changed.
    const QImage before = ViewWidget()->grab().toImage();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, ViewWidget()->mapToGlobal(at));
    QApplication::sendEvent(ViewWidget(), &click);
    Settle();
    // A popup menu, if one opened, is closed without a choice; the command is run through Run
    // below instead.
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();
    // Opening the context menu must leave command 30621 enabled before the test goes on.
    ASSERT_TRUE(IsEnabled(30621));

    bool looked = false;
    WithModal([&] { Run(30621); },
              [&](QWidget& dialog) {
                  looked = true;
                  // The point information dialog is expected here, not some other modal window.
                  EXPECT_EQ(GetControlId(&dialog), 402);
                  auto* name = FindControl<QLineEdit>(&dialog, 1017);
                  ASSERT_TRUE(name);
                  EXPECT_FALSE(name->text().isEmpty()) << "a new placemark is named by its number";
                  // A UTF-8 name with a Lithuanian letter, so the check below covers the
                  // conversion to the table's CP1257 text.
                  name->setText(QString::fromUtf8("Mano taškas"));
                  SaveScreenshot(dialog, "search-app-402-point-info");
                  QTest::mouseClick(FindControl<QPushButton>(&dialog, IDOK), Qt::LeftButton);
              });
    // Fails the test when no dialog showed at all, since the handler's checks would then never
    // have run.
    ASSERT_TRUE(looked);
    Settle();

    // The placemark layer is found by the name held in the document's settings.
    CLayer* placemarks = Document().Layers().FindByName(Document().Settings().placemarksLayer);
    ASSERT_TRUE(placemarks);
    EXPECT_TRUE(EndsWithNoCase1257(placemarks->GetPath(), "MyWpt.dbf")) << placemarks->GetPath();
    CDbfTable table;
    ASSERT_TRUE(placemarks->OpenTable(table));
    // The copy's placemark table holds just the record made by this command.
    ASSERT_EQ(table.GetRecordCount(), 1);
    ASSERT_TRUE(table.GoToRecord(0));
    std::string text;
    table.GetFieldString(table.FindField("NAME"), text);
    EXPECT_EQ(text, Utf8ToCp1257("Mano taškas"));

    // Its marker is drawn where the menu was opened.
    const QImage after = ViewWidget()->grab().toImage();
    ASSERT_EQ(before.size(), after.size());
    // grab() returns device pixels, so widget coordinates are scaled: with ratio 2, the middle
    // (400,300) becomes pixel (800,600).
    const qreal ratio = after.devicePixelRatio();
    int changed = 0;
    // A 9 by 9 square, 81 pixels around the spot; more than 4 changed pixels counts as a marker
    // drawn.
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            const QPoint p(static_cast<int>((at.x() + dx) * ratio), static_cast<int>((at.y() + dy) * ratio));
            changed += before.pixel(p) != after.pixel(p) ? 1 : 0;
        }
    EXPECT_GT(changed, 4);
    // No message box was shown during the whole run.
    EXPECT_TRUE(shown.empty());
}

TEST_F(RecordEditAppTest, AnAddressRecordGoesThroughTheAddressEntryAndTheForm)
{
    ASSERT_TRUE(StartOnCopy());
    CLayer* addresses = Document().Layers().FindByName("Adresai");
    ASSERT_TRUE(addresses);
    // The street code of record 0 is read in its own scope, so this table is closed before the
    // edit writes the file.
    std::string code;
    {
        CDbfTable table;
        ASSERT_TRUE(addresses->OpenTable(table));
        ASSERT_TRUE(table.GoToRecord(0));
        table.GetFieldString(table.FindField("GAT_KODAS"), code);
    }

    bool entered = false, edited = false;
    // Both watchers are set up before EditRecord, because that call blocks inside the two dialogs'
    // loops and only their timers can answer them.
    WhenModalShows(196, [&](QWidget& dialog) {
        auto* street = FindControl<QComboBox>(&dialog, 1012);
        ASSERT_TRUE(street);
        EXPECT_GT(street->count(), 1);
        // The street combo holds street codes as item data and starts on the record's own street.
        EXPECT_EQ(street->currentData().toString(), ToQString(code)) << "the record's street selected";
        EXPECT_FALSE(FindControl<QWidget>(&dialog, 1021)->isEnabled());
        FindControl<QLineEdit>(&dialog, 1017)->setText("12A");
        SaveScreenshot(dialog, "search-app-196-address-entry");
        QTest::mouseClick(FindControl<QPushButton>(&dialog, IDOK), Qt::LeftButton);
    }, entered);
    // The record form shows after the address entry closes; it is expected to have split the
    // entered "12A" into number 12 and letter A.
    WhenModalShows(172, [&](QWidget& dialog) {
        // Street code, number, letter, number text, address: the set ones shown.
        EXPECT_EQ(FindControl<QLineEdit>(&dialog, 103)->text(), "12");
        EXPECT_EQ(FindControl<QLineEdit>(&dialog, 104)->text(), "A");
        EXPECT_EQ(FindControl<QLineEdit>(&dialog, 106)->text(), "12A");
        auto* numberText = FindControl<QLineEdit>(&dialog, 105);
        // The old text is selected and then typed over, so the form receives real key input.
        numberText->selectAll();
        QTest::keyClicks(numberText, "12A");
        SaveScreenshot(dialog, "search-app-172-record-form");
        QTest::mouseClick(FindControl<QPushButton>(&dialog, IDOK), Qt::LeftButton);
    }, edited);
    // This call returns only after both dialogs are answered, so the flags are checked after it.
    EXPECT_TRUE(addresses->EditRecord(View(), 0));
    EXPECT_TRUE(entered);
    EXPECT_TRUE(edited);

    CDbfTable table;
    ASSERT_TRUE(addresses->OpenTable(table));
    ASSERT_TRUE(table.GoToRecord(0));
    const auto field = [&](const char* name) {
        std::string text;
        table.GetFieldString(table.FindField(name), text);
        return text;
    };
    // The street code is unchanged; the other fields hold what the two dialogs produced.
    EXPECT_EQ(field("GAT_KODAS"), code);
    EXPECT_EQ(field("NR"), "12");
    EXPECT_EQ(field("RAIDE"), "A");
    EXPECT_EQ(field("NUMERIS"), "12A");
    EXPECT_EQ(field("ADRESAS"), "12A");
    EXPECT_TRUE(shown.empty());
}

} // namespace
