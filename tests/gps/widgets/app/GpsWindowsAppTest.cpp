// The GPS windows in the running program over the demo town, with the
// settings installer's layer sheet: the status window and the terminal,
// the port parameters, the UTC correction, the replay source, the saving
// target and the filter page of the track layer.

#include "tests/shell/widgets/app/AppFixture.h"

#include "gps/GpsContext.h"
#include "gps/GpsReceiverPort.h"
#include "gps/widgets/GpsInstall.h"
#include "layers/Layer.h"
#include "layers/LayerPropertySheet.h"
#include "layers/ClassEditDialogs.h"
#include "layers/CoordTableDialogs.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/LegendView.h"
#include "platform/Codepage.h"
#include "platform/QtText.h"
#include "platform/Strings.h"
#include "settings/BaseScales.h"
#include "settings/widgets/LayerPropSheet.h"
#include "settings/widgets/SettingsInstall.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/MainFrameBars.h"
#include "shell/widgets/MapFrame.h"
#include "tests/gps/RunEvents.h"
#include "tests/shell/FakeGps.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <pty.h>
#include <unistd.h>

namespace {

class GpsWindowsAppTest : public CAppFixture {
protected:
    GpsWindowsAppTest()
    {
        // The main bars, the settings dialogs and GPS are installed before any test starts the
        // program. GPS gets the real receiver port object, and the clock is the fixture's now, as
        // in the other GPS fixture.
        InstallMainFrameBars();
        InstallSettingsDialogs(app);
        InstallGps(receiver);
        GetGpsContext()->SetClock([this] { return now; });
        // Writing to the log is turned off, so the receiver writes no log during these tests.
        receiver.Receiver().SetWriteToLog(false);
    }
    // The program is stopped and the receiver closed before every global hook is reset to its
    // default. The next test then starts with no GPS, sheet or dialog hooks left over from this
    // one.
    ~GpsWindowsAppTest() override
    {
        Stop();
        receiver.Close();
        MainFrameHooks().makeBars = nullptr;
        CMapFrame::Hooks() = CMapFrameHooks();
        SetLayerPropertySheet(nullptr);
        SetClassEditDialogs(nullptr);
        LayerSheetHooks() = CLayerSheetHooks();
        SetLastLayerSheetPage(0);
        SetGpsHooks(nullptr);
        SetMapGpsPainter(nullptr);
        SetCoordTableDialogs(nullptr);
    }

    // Timers go to the fake host, so the replay timer fires only when a test calls OnTimer. Twenty
    // rounds of event processing let the work queued at start run. The result is false when the
    // active child is not a map frame.
    bool StartOn(const std::string& map)
    {
        if (!Start({map}))
            return false;
        frame->SetTimerHostForTesting(&timers);
        child = dynamic_cast<CMapFrame*>(frame->ActiveChild());
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        return child != nullptr;
    }
    CDrelDoc& Map() { return child->GetMapDocument(); }
    // Layer names are kept in code page 1257, so the UTF-8 name is converted before the lookup.
    CLayer* Layer(const char* utf8Name) { return Map().Layers().FindByName(Utf8ToCp1257(utf8Name)); }
    // The top-level window of the id; null while there is none.
    template <class T = QWidget>
    static T* Window(int id)
    {
        // Only top-level widgets are searched. The first one with the id decides: if it is not a
        // T, the result is null even when another window would match.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (GetControlId(widget) == id)
                return dynamic_cast<T*>(widget);
        return nullptr;
    }
    bool Checked(int command)
    {
        // Check states are refreshed only by UpdateAll, so they are updated before being read.
        frame->Actions().UpdateAll();
        return frame->Actions().Action(command)->isChecked();
    }
    static std::string Text(QWidget* window, int id)
    {
        // A missing window or label gives an empty string, so WaitFor can poll before the window
        // exists.
        auto* label = window ? FindControl<QLabel>(window, id) : nullptr;
        return label ? FromQString(label->text()) : std::string();
    }
    static void Click(QWidget& window, int id)
    {
        auto* button = FindControl<QAbstractButton>(&window, id);
        ASSERT_TRUE(button) << id;
        button->click();
    }

    // It answers the coordinate-format question with decimal degrees, so making a new point table
    // needs no extra dialog.
    struct CDecimalDegrees : ICoordTableDialogs {
        int AskCoordinateFormat() override { return kDecimalDegrees; }
    } decimalDegrees;
    // port is the fake receiver the program uses unless a test points it at receiver, the real one
    // over a serial device.
    CFakeReceiverPort port;
    CGpsReceiverPort receiver;
    CFakeTimers timers;
    CMapFrame* child = nullptr;
    int64_t now = 1000000;
};

TEST_F(GpsWindowsAppTest, TheStatusWindowFollowsTheReceiverAndItsCommand)
{
    ASSERT_TRUE(StartOn(DemoMapPath()));
    // The status command needs an open port or a loaded replay; here there is neither.
    EXPECT_FALSE(IsEnabled(30306)) << "no port open, no replay";
    ASSERT_TRUE(Run(30303));
    ASSERT_TRUE(IsEnabled(30306));
    QWidget* status = Window(330);
    ASSERT_TRUE(status) << "GPS start shows it";
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->parentWidget(), frame) << "owned by the main window";
    EXPECT_TRUE(Checked(30306));

    port.fix.longitude = 25.28;
    port.fix.latitude = 54.69;
    port.fix.valid = true;
    port.fix.satellites = 7;
    port.fix.time = MakeUtcTime(2024, 5, 3, 8, 0, 0);
    frame->PostMessage(WM_GPS_NEW_FIX, 0, 0);
    // Label 1064 shows the satellite count and validity, and 1063 the fix's time.
    ASSERT_TRUE(WaitFor([&] { return Text(status, 1064) == "7 - OK"; }));
    EXPECT_EQ(Text(status, 1063), "08:00:00");

    EXPECT_TRUE(Run(30306));
    EXPECT_FALSE(status->isVisible());
    EXPECT_FALSE(Checked(30306));
    EXPECT_TRUE(Run(30306));
    // Hiding keeps the window, so showing it again gives back the same widget.
    EXPECT_EQ(Window(330), status) << "made once";
    EXPECT_TRUE(status->isVisible());

    // The UTC correction reaches the profile and the window.
    ASSERT_TRUE(IsEnabled(30208));
    WithModal([&] { EXPECT_TRUE(Run(30208)); },
              [&](QWidget& dialog) {
                  EXPECT_EQ(GetControlId(&dialog), 257);
                  auto* list = FindControl<QComboBox>(&dialog, 1012);
                  ASSERT_TRUE(list);
                  EXPECT_EQ(list->currentIndex(), 0);
                  // The test expects index 15 to store a correction of −3 hours, which moves the
                  // shown 08:00:00 to 05:00:00 in the same open window.
                  list->setCurrentIndex(15);
                  Click(dialog, IDOK);
              });
    EXPECT_EQ(frame->Core().GetTimeCorrection(), -3);
    EXPECT_EQ(CAppProfile::Instance().GetInt("GPS", "TimeCorrection", 0), -3);
    EXPECT_EQ(Text(status, 1063), "05:00:00");

    EXPECT_TRUE(Run(30305));
    EXPECT_FALSE(status->isVisible());
    // Stopping hides the status window and disables its command again, since there is no port and
    // no replay.
    EXPECT_FALSE(IsEnabled(30306));
    EXPECT_TRUE(shown.empty());
}

TEST_F(GpsWindowsAppTest, TheTerminalShowsTheReceiversText)
{
    int master = -1, slave = -1;
    // openpty gives a pseudo-terminal pair. The profile maps COM4 to the slave's device path, so
    // port 4 opens it as a serial line, and text written to master reaches the receiver.
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    CAppProfile::Instance().WriteString("SerialPorts", "COM4", ::ttyname(slave));
    ASSERT_TRUE(StartOn(DemoMapPath()));
    ASSERT_TRUE(IsEnabled(30636));
    EXPECT_FALSE(Checked(30636));
    EXPECT_FALSE(receiver.Receiver().GetTerminalEcho());
    EXPECT_TRUE(Run(30636));
    auto* terminal = Window(30822);
    ASSERT_TRUE(terminal);
    EXPECT_TRUE(terminal->isVisible());
    EXPECT_TRUE(Checked(30636));
    EXPECT_TRUE(receiver.Receiver().GetTerminalEcho());

    receiver.Receiver().SetPort(4);
    ASSERT_TRUE(receiver.Receiver().Open(frame, WM_GPS_NEW_FIX, GENERIC_READ));
    // Exactly 17 bytes: the sentence, its checksum and CR LF.
    ASSERT_EQ(::write(master, "$GPTXT,hello*00\r\n", 17), 17);
    auto* view = FindControl<QPlainTextEdit>(terminal, 1109);
    ASSERT_TRUE(view);
    const char more[] = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
    ASSERT_EQ(::write(master, more, sizeof more - 1), static_cast<ssize_t>(sizeof more - 1));
    EXPECT_TRUE(WaitFor([&] { return view->toPlainText().contains(QStringLiteral("W*6A")); }));
    // Each CR LF ends a line in the view, and the first sentence came in before the terminal's
    // text was read.
    EXPECT_TRUE(view->toPlainText().startsWith(QStringLiteral("$GPTXT,hello*00\n$GPRMC,123519,A,")))
        << view->toPlainText().toStdString();
    SaveScreenshot(*terminal, "gps-terminal-program");
    // A message from a port that is not the receiver's takes nothing.
    const QString before = view->toPlainText();
    // 0x1234 is not the receiver's port, so the text message is ignored and the view stays as it
    // was.
    frame->PostMessage(WM_GPS_TERMINAL_TEXT, 0x1234, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->toPlainText(), before);

    EXPECT_TRUE(Run(30636));
    EXPECT_FALSE(terminal->isVisible());
    EXPECT_FALSE(Checked(30636));
    // Hiding the terminal leaves echo on, so text keeps being collected for the next showing.
    EXPECT_TRUE(receiver.Receiver().GetTerminalEcho()) << "kept";
    EXPECT_TRUE(Run(30636));
    EXPECT_EQ(Window(30822), terminal);
    receiver.Close();
    ::close(master);
    ::close(slave);
}

// The receiver unplugged while the program follows it: the user hears of
// it once, and "Pradėti stebėjimą" starts it again.
TEST_F(GpsWindowsAppTest, AnUnpluggedReceiverIsToldOnceAndStartsAgain)
{
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    CAppProfile::Instance().WriteString("SerialPorts", "COM4", ::ttyname(slave));
    receiver.Receiver().SetPort(4);
    // The program now uses the real receiver; the end of the test points it back at the fake port.
    SetGpsReceiverPort(&receiver);
    ASSERT_TRUE(StartOn(DemoMapPath()));
    ASSERT_TRUE(IsEnabled(30303));
    EXPECT_TRUE(Run(30303));
    ASSERT_TRUE(receiver.IsReading());
    QWidget* status = Window(330);
    ASSERT_TRUE(status && status->isVisible());
    EXPECT_FALSE(IsEnabled(30303));
    EXPECT_TRUE(IsEnabled(30305));

    // The reader thread hears the hang-up whenever the machine lets it.
    ::close(master);
    // Closing master hangs up the slave. The reader thread notices at its own pace, so events run
    // until the message box is raised; the posted events after it finish the stop.
    RunEventsUntil([&] { return !shown.empty(); });
    RunPostedEvents();
    EXPECT_EQ(shown, std::vector<std::string>{Utf8ToCp1257("Ryšys su GPS imtuvu nutrūko. Stebėjimas baigtas: "
                                                           "prijungę imtuvą, vėl pasirinkite \"Pradėti stebėjimą\".")});
    // The hang-up closes the port, hides the status window and enables start in place of stop.
    EXPECT_FALSE(receiver.IsOpen());
    EXPECT_FALSE(status->isVisible());
    EXPECT_FALSE(IsEnabled(30305));
    ASSERT_TRUE(IsEnabled(30303));

    // Plugged in again.
    ::close(slave);
    // A new pair may get a different device path, so the profile is written again before the new
    // start.
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    CAppProfile::Instance().WriteString("SerialPorts", "COM4", ::ttyname(slave));
    EXPECT_TRUE(Run(30303));
    EXPECT_TRUE(receiver.IsReading());
    EXPECT_TRUE(status->isVisible());
    // Still one message: the restart raised no second one.
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(Run(30305));
    SetGpsReceiverPort(&port);
    ::close(master);
    ::close(slave);
}

TEST_F(GpsWindowsAppTest, PortParametersReopenTheReceiverAndUnsetTheFix)
{
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    CAppProfile::Instance().WriteString("SerialPorts", "COM4", ::ttyname(slave));
    ASSERT_TRUE(StartOn(DemoMapPath()));
    ASSERT_TRUE(IsEnabled(30307));
    // Closed: the settings are stored, nothing opens.
    WithModal([&] { EXPECT_TRUE(Run(30307)); },
              [&](QWidget& dialog) {
                  EXPECT_EQ(GetControlId(&dialog), 201);
                  // The test expects port combo 544 at index 4 to store port 4, and parity combo
                  // 547 at index 1 to store parity 2. With the receiver closed, the dialog only
                  // saves them.
                  FindControl<QComboBox>(&dialog, 544)->setCurrentIndex(4);
                  FindControl<QComboBox>(&dialog, 547)->setCurrentIndex(1);
                  SaveScreenshot(dialog, "gps-201-program");
                  Click(dialog, IDOK);
              });
    EXPECT_FALSE(receiver.IsOpen());
    EXPECT_EQ(CAppProfile::Instance().GetInt("GPS", "Port", 0), 4);
    EXPECT_EQ(CAppProfile::Instance().GetInt("GPS", "Parity", 0), 2);

    // Opened for reading only; after OK the dialog reopens it. The write that then succeeds shows
    // it is open for writing too, and the fix set just before is cleared.
    ASSERT_TRUE(receiver.Receiver().Open(frame, WM_GPS_NEW_FIX, GENERIC_READ));
    CGpsPosition fix;
    fix.longitude = 25;
    fix.latitude = 54;
    frame->Core().SetFix(fix);
    WithModal([&] { EXPECT_TRUE(Run(30307)); }, [&](QWidget& dialog) { Click(dialog, IDOK); });
    EXPECT_TRUE(receiver.IsOpen());
    EXPECT_TRUE(receiver.Receiver().Write("x")) << "open for reading and writing";
    EXPECT_FALSE(frame->Core().GetFix().HasPosition());
    EXPECT_TRUE(shown.empty());
    receiver.Close();
    ::close(master);
    ::close(slave);
}

TEST_F(GpsWindowsAppTest, TheTrackLayerIsReplayedFromTheReplayDialog)
{
    ASSERT_TRUE(StartOn(DemoMapPath()));
    CLayer* track = Layer("GPS trasa");
    ASSERT_TRUE(track);
    // With a layer selected that is not a track, choosing source 1025 gives message 1119 and loads
    // nothing.
    child->GetLegend()->SelectLayer(Layer("Adresai"));
    ASSERT_TRUE(IsEnabled(30418));
    WithModal([&] { EXPECT_TRUE(Run(30418)); },
              [&](QWidget& dialog) {
                  EXPECT_EQ(GetControlId(&dialog), 30816);
                  EXPECT_TRUE(FindControl<QRadioButton>(&dialog, 1024)->isChecked());
                  Click(dialog, 1025);
                  Click(dialog, IDOK);
              });
    EXPECT_EQ(shown, std::vector<std::string>{LoadString(1119)});
    EXPECT_FALSE(GetGpsContext()->Replay().IsLoaded());

    child->GetLegend()->SelectLayer(track);
    WithModal([&] { EXPECT_TRUE(Run(30418)); },
              [&](QWidget& dialog) {
                  // With the track layer selected, the dialog preselects source 1025, so OK alone
                  // loads it.
                  EXPECT_TRUE(FindControl<QRadioButton>(&dialog, 1025)->isChecked());
                  Click(dialog, IDOK);
              });
    CTrackReplay& replay = GetGpsContext()->Replay();
    ASSERT_TRUE(replay.IsLoaded());
    auto* status = Window(330);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(IsEnabled(30306));
    // After button 1055 on the status window is clicked, the four ticks below move the replay past
    // its first fix.
    Click(*status, 1055);
    for (int i = 0; i < 4; ++i) {
        now += 1000;
        frame->OnTimer(CMainFrameCore::kReplayTimer);
    }
    const int current = replay.GetCurrent();
    ASSERT_GT(current, 0);
    // Label 1065 shows the one-based index of the current fix, and 1063 that fix's time.
    EXPECT_EQ(Text(status, 1065), std::to_string(current + 1));
    EXPECT_EQ(Text(status, 1063), FormatFixTime(replay.Fixes()[static_cast<size_t>(current)].time, "%H:%M:%S"));
    SaveScreenshot(*status, "gps-status-replay");
    replay.Close();
}

TEST_F(GpsWindowsAppTest, GpsStartAfterAReplayShowsNoFixUntilTheReceiverSendsOne)
{
    ASSERT_TRUE(StartOn(DemoMapPath()));
    child->GetLegend()->SelectLayer(Layer("GPS trasa"));
    // OK alone takes the preselected source, which is the selected track layer.
    WithModal([&] { EXPECT_TRUE(Run(30418)); }, [&](QWidget& dialog) { Click(dialog, IDOK); });
    ASSERT_TRUE(GetGpsContext()->Replay().IsLoaded());
    for (int i = 0; i < 4; ++i) {
        now += 1000;
        frame->OnTimer(CMainFrameCore::kReplayTimer);
    }
    QWidget* status = Window(330);
    ASSERT_TRUE(status);
    ASSERT_NE(Text(status, 1059), "") << "the replay's position is shown";

    // Nothing comes from the receiver: no position, no speed, no status.
    ASSERT_TRUE(Run(30303));
    // Starting GPS unloads the replay and clears the fix: the status labels go blank, "NOK" and 0
    // km/h until the receiver sends a fix.
    EXPECT_FALSE(GetGpsContext()->Replay().IsLoaded());
    EXPECT_TRUE(status->isVisible());
    EXPECT_FALSE(frame->Core().GetFix().HasPosition());
    EXPECT_FALSE(frame->Core().GetFix().valid);
    EXPECT_EQ(Text(status, 1059), "");
    EXPECT_EQ(Text(status, 1060), "");
    EXPECT_EQ(Text(status, 1063), "");
    EXPECT_EQ(Text(status, 1064), "NOK");
    EXPECT_EQ(Text(status, 1061), "0 km/h");
    SaveScreenshot(*status, "gps-status-start-after-replay");

    // The first fix of the receiver is the first shown.
    port.fix.longitude = 25.28;
    port.fix.latitude = 54.69;
    port.fix.valid = true;
    port.fix.satellites = 5;
    frame->PostMessage(WM_GPS_NEW_FIX, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return Text(status, 1064) == "5 - OK"; }));
}

TEST_F(GpsWindowsAppTest, TheCurrentTrackFileIsReplayedAsATrackLayer)
{
    ASSERT_TRUE(StartOn(DemoMapPath()));
    // The demo track becomes the current track file.
    CGpsContext& gps = *GetGpsContext();
    const std::string file = gps.Recorder().GetTrackFileName();
    ASSERT_FALSE(file.empty());
    // The current track file gets the demo track's bytes. With no layer selected, source 1024 is
    // preselected and the replay reads that file.
    WriteWholeFile(file, ReadWholeFile(Layer("GPS trasa")->GetPath()));
    child->GetLegend()->SelectLayer(nullptr);
    WithModal([&] { EXPECT_TRUE(Run(30418)); },
              [&](QWidget& dialog) {
                  EXPECT_TRUE(FindControl<QRadioButton>(&dialog, 1024)->isChecked());
                  Click(dialog, IDOK);
              });
    ASSERT_TRUE(gps.Replay().IsLoaded());
    EXPECT_GT(gps.Replay().GetCount(), 1);
    gps.Replay().Close();
    EXPECT_TRUE(shown.empty());
}

TEST_F(GpsWindowsAppTest, TheSavingTargetIsChosenAndANewLayerMade)
{
    // A town of its own: the new layer's file goes beside the map.
    CDemoOptions options;
    options.streets = 10;
    std::string error;
    ASSERT_TRUE(MakeDemoMap(dir.File("town/"), options, error)) << error;
    ASSERT_TRUE(StartOn(dir.File("town/") + CDemoMapWriter::kMapFile));
    ASSERT_TRUE(IsEnabled(30341));
    // The flag is cleared first, so the unmodified map after Cancel shows that only listing the
    // targets changed nothing.
    Map().SetModifiedFlag(false);
    std::vector<std::string> entries;
    WithModal([&] { EXPECT_TRUE(Run(30341)); },
              [&](QWidget& dialog) {
                  EXPECT_EQ(GetControlId(&dialog), 354);
                  auto* list = FindControl<QComboBox>(&dialog, 1012);
                  for (int i = 0; i < list->count(); ++i)
                      entries.push_back(FromQString(list->itemText(i)));
                  Click(dialog, IDCANCEL);
              });
    EXPECT_FALSE(Map().IsModified());
    std::vector<std::string> expected;
    for (int i = 0; i < Map().GetLayerCount(); ++i) {
        const CLayer* layer = Map().GetLayer(i);
        // The listed targets are point and track layers that are not groups, in layer order.
        if ((layer->GetType() == CLayer::kPoint || layer->GetType() == CLayer::kTrack) &&
            !layer->HasFlag(CLayer::kGroup))
            expected.push_back(layer->GetName());
    }
    EXPECT_EQ(entries, expected);
    EXPECT_FALSE(entries.empty());

    // The search part would ask the new table's coordinate format.
    SetCoordTableDialogs(&decimalDegrees);
    const int layers = Map().GetLayerCount();
    WithModal([&] { EXPECT_TRUE(Run(30341)); },
              [&](QWidget& dialog) {
                  // "Sukurti naują..." asks for the new layer's names and file.
                  WithModalWindow([&] { Click(dialog, 1055); },
                                  [&](QWidget& names) {
                                      EXPECT_EQ(GetControlId(&names), 30772);
                                      Click(names, IDOK);
                                  });
                  auto* list = FindControl<QComboBox>(&dialog, 1012);
                  EXPECT_EQ(list->count(), static_cast<int>(entries.size()) + 1);
                  EXPECT_EQ(list->currentIndex(), list->count() - 1);
                  Click(dialog, IDOK);
              });
    ASSERT_EQ(Map().GetLayerCount(), layers + 1);
    EXPECT_TRUE(Map().IsModified());
    // The map's settings name the new layer as the target; it is a point layer, and its file
    // exists on disk.
    const std::string target = Map().Settings().gpsSaveLayer;
    const CLayer* made = Map().Layers().FindByName(target);
    ASSERT_TRUE(made) << target;
    EXPECT_EQ(made->GetType(), CLayer::kPoint);
    EXPECT_TRUE(PathExists(made->GetPath()));
}

TEST_F(GpsWindowsAppTest, TheTrackLayersSheetHasTheFilterPage)
{
    ASSERT_TRUE(StartOn(DemoMapPath()));
    CLayer* track = Layer("GPS trasa");
    ASSERT_TRUE(track);
    child->GetLegend()->SelectLayer(track);
    WithModal([&] { EXPECT_TRUE(Run(30066)); },
              [&](QWidget& modal) {
                  auto* sheet = dynamic_cast<CLayerPropSheet*>(&modal);
                  ASSERT_TRUE(sheet);
                  CLayerSheetPage* page = sheet->FindPage(LayerSheetPage::kTrackFilter);
                  ASSERT_TRUE(page);
                  // The filter page is made active before its checkboxes are set.
                  ASSERT_TRUE(sheet->SetActivePage(sheet->GetPageIndex(page)));
                  EXPECT_EQ(page->GetCaption(), "Filtras");
                  auto* status = FindControl<QCheckBox>(page, 1015);
                  ASSERT_TRUE(status);
                  status->setChecked(true);
                  FindControl<QCheckBox>(page, 1069)->setChecked(true);
                  SaveScreenshot(*sheet, "gps-227-program");
                  sheet->GetOkButton()->click();
              });
    // Checkbox 1015 becomes the filter on Status = "OK", and 1069 becomes the newest-record-only
    // flag, once OK is pressed.
    EXPECT_EQ(track->GetFilter(), "(Status = \"OK\")");
    EXPECT_TRUE(track->HasFlag(CLayer::kNewestRecordOnly));
}

} // namespace
