// The GPS windows offscreen, their controls found by id: the status
// window, the terminal, the port parameters, the UTC correction, the
// replay source, the saving target and the filter page of track layers.

#include "gps/GpsContext.h"
#include "gps/GpsReceiver.h"
#include "gps/GpsReceiverPort.h"
#include "gps/widgets/GpsLayerPPFiler.h"
#include "gps/widgets/GpsSettingsDialogs.h"
#include "gps/widgets/GpsStatusDlg.h"
#include "gps/widgets/PortParamsDlg.h"
#include "gps/widgets/TerminalDlg.h"
#include "layers/Layer.h"
#include "mapdoc/DrelDoc.h"
#include "platform/Codepage.h"
#include "platform/QtText.h"
#include "shell/MainFrameCore.h"
#include "shell/widgets/ControlIds.h"
#include "tests/gps/RecordingWindow.h"
#include "tests/gps/TrackTestSupport.h"
#include "tests/shell/FakeGps.h"
#include "tests/shell/widgets/ShellWidgetSupport.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <filesystem>

#include <pty.h>
#include <unistd.h>

namespace {

class GpsWindowsTest : public ::testing::Test, protected CWithApplication {
protected:
    // core is built from the timers and window members, which are declared before it and so
    // already exist. It is then installed as the global main-frame core used by the dialogs under
    // test.
    GpsWindowsTest() : core(timers, window) { SetMainFrameCore(&core); }
    ~GpsWindowsTest() override
    {
        SetMainFrameCore(nullptr);
        // Restores the default layer-sheet hooks, so a page factory installed by one test, such as
        // the filter page, does not reach later tests.
        LayerSheetHooks() = CLayerSheetHooks();
    }

    // Looks a control up by id and records a failure when it is missing. It still returns null, so
    // each helper below skips its action instead of crashing.
    template <class T = QWidget>
    static T* Control(const QWidget& dialog, int id)
    {
        T* control = FindControl<T>(&dialog, id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    static std::string Text(const QWidget& dialog, int id)
    {
        auto* label = Control<QLabel>(dialog, id);
        return label ? FromQString(label->text()) : std::string();
    }
    static void Choose(const QWidget& dialog, int id, int index)
    {
        if (auto* list = Control<QComboBox>(dialog, id))
            list->setCurrentIndex(index);
    }
    static int Chosen(const QWidget& dialog, int id)
    {
        auto* list = Control<QComboBox>(dialog, id);
        // -2 marks a missing list. This keeps it apart from -1, which a QComboBox reports when
        // nothing is selected.
        return list ? list->currentIndex() : -2;
    }
    static void Click(const QWidget& dialog, int id)
    {
        if (auto* button = Control<QAbstractButton>(dialog, id))
            button->click();
    }

    CGpsFolders folders;
    CScriptedUserServices user;
    CFakeTimers timers;
    CRecordingWindow window;
    CMainFrameCore core;
};

// ------------------------------------------------------------ status window

TEST_F(GpsWindowsTest, TheStatusWindowShowsTheFixWithTheCorrection)
{
    // The correction is also persisted: the profile's GPS/TimeCorrection reads 3 straight after.
    core.SetTimeCorrection(3);
    EXPECT_EQ(CAppProfile::Instance().GetInt("GPS", "TimeCorrection", 0), 3);
    CDlgGps status;
    GpsFix fix = MakeFix(25.279652, 54.687157);
    fix.time = MakeUtcTime(2005, 6, 17, 22, 0, 0);
    fix.course = 271.6;
    fix.speed = 50.2;
    status.ShowFix(fix);
    EXPECT_EQ(Text(status, CDlgGps::kStatus), "7 - OK");
    // The fix is 22:00:00 UTC on 2005.06.17. Adding 3 hours gives 01:00:00 and rolls the date over
    // to 2005.06.18.
    EXPECT_EQ(Text(status, CDlgGps::kTime), "01:00:00");
    EXPECT_EQ(Text(status, CDlgGps::kDate), "2005.06.18");
    // The course 271.6 and the speed 50.2 are shown rounded to whole numbers.
    EXPECT_EQ(Text(status, CDlgGps::kCourse), "272\xB0");
    EXPECT_EQ(Text(status, CDlgGps::kSpeed), "50 km/h");
    EXPECT_EQ(Text(status, CDlgGps::kLongitude), CMapPoint(fix.longitude, fix.latitude).FormatLongitude(0));
    EXPECT_EQ(Text(status, CDlgGps::kLatitude), CMapPoint(fix.longitude, fix.latitude).FormatLatitude(0));
    // Label 1065 counts the fixes taken into the trip figures; one has been shown so far.
    EXPECT_EQ(Text(status, 1065), "1");

    // Both a missing satellite count and zero satellites on an invalid fix show NOK.
    fix.satellites = -1;
    fix.valid = 0;
    status.ShowFix(fix);
    EXPECT_EQ(Text(status, CDlgGps::kStatus), "NOK");
    fix.satellites = 0;
    status.ShowFix(fix);
    EXPECT_EQ(Text(status, CDlgGps::kStatus), "NOK");

    // A new correction reaches the fix shown.
    core.SetTimeCorrection(-2);
    // RefreshFix redraws the last fix with the new correction: 22:00 minus 2 hours is 20:00:00 on
    // the same date.
    status.RefreshFix();
    EXPECT_EQ(Text(status, CDlgGps::kTime), "20:00:00");
    EXPECT_EQ(Text(status, CDlgGps::kDate), "2005.06.17");
}

TEST_F(GpsWindowsTest, TheStatusWindowOpensFoldedAndTheFiguresReset)
{
    CDlgGps status;
    status.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&status));
    // The window opens folded: the fold button reads ">>" and the reset button stays hidden until
    // the window unfolds.
    auto* fold = Control<QPushButton>(status, CDlgGps::kFold);
    auto* reset = Control<QPushButton>(status, CDlgGps::kReset);
    ASSERT_TRUE(fold && reset);
    EXPECT_EQ(fold->text(), ">>");
    EXPECT_FALSE(reset->isVisible());
    const int folded = status.width();

    for (int i = 0; i < 3; ++i)
        status.ShowFix(MakeFix(25, 54 + i * 0.001, i * 10));
    fold->click();
    EXPECT_EQ(fold->text(), "<<");
    EXPECT_TRUE(reset->isVisible());
    EXPECT_EQ(reset->text(), "0");
    // Unfolding exactly doubles the width recorded while folded, and folding again restores it.
    EXPECT_EQ(status.width(), 2 * folded);
    EXPECT_EQ(Text(status, 1065), "3");
    EXPECT_EQ(Text(status, 1066), FormatC("%4.2f km", status.Trip().GetTotalDistance()));
    EXPECT_EQ(Text(status, 1069), "00:00:20");
    SaveScreenshot(status, "gps-status-unfolded");

    // The reset asks before acting, and the scripted answers are used in order. The No keeps the
    // three fixes; the Yes clears the count, the distance and the time.
    user.answers.push_back(IDNO);
    reset->click();
    EXPECT_EQ(Text(status, 1065), "3");
    user.answers.push_back(IDYES);
    reset->click();
    EXPECT_EQ(Text(status, 1065), "0");
    EXPECT_EQ(Text(status, 1066), "0.00 km");
    EXPECT_EQ(Text(status, 1069), "00:00:00");
    ASSERT_EQ(user.messages.size(), 2u);
    // Both resets raised a question; the first carried help id 2027.
    EXPECT_EQ(user.messages[0].helpId, 2027u);

    fold->click();
    EXPECT_EQ(fold->text(), ">>");
    EXPECT_FALSE(reset->isVisible());
    EXPECT_EQ(status.width(), folded);
}

TEST_F(GpsWindowsTest, ShowTripUpToShowsTheFixBeforeItWithTheFiguresUpToThere)
{
    std::vector<GpsFix> fixes;
    for (int i = 0; i < 5; ++i) {
        // Fixes one minute apart, with speeds 0, 10, 20, 30 and 40.
        fixes.push_back(MakeFix(25, 54 + i * 0.01, i * 60));
        fixes.back().speed = 10.0 * i;
    }
    CDlgGps status;
    status.ShowFix(fixes[4]);
    // Index 3 takes fixes 0..2 into the figures and shows fix 2. That fix is 120 seconds after the
    // first, which gives 12:02:00 and a speed of 20 km/h.
    status.ShowTripUpTo(fixes, 3);
    EXPECT_EQ(Text(status, 1065), "3");
    EXPECT_EQ(Text(status, CDlgGps::kTime), "12:02:00");
    EXPECT_EQ(Text(status, CDlgGps::kSpeed), "20 km/h");
    CTripStatistics expected;
    for (int i = 0; i < 3; ++i)
        expected.AddPoint(fixes[i].longitude, fixes[i].latitude, fixes[i].time, fixes[i].speed);
    // The trip summary must match statistics built by hand from the same three fixes.
    EXPECT_EQ(FormatTripSummary(status.Trip()), FormatTripSummary(expected));

    // Beyond the fixes, all of them; none, no figures.
    status.ShowTripUpTo(fixes, 9);
    // An index of 9, past the five fixes, takes all five; an index of 0 takes none.
    EXPECT_EQ(Text(status, 1065), "5");
    status.ShowTripUpTo(fixes, 0);
    EXPECT_EQ(Text(status, 1065), "0");
    // A fix without a place or time joins no figures.
    status.ShowFix(GpsFix{});
    // A default fix adds nothing to the figures that were just cleared.
    EXPECT_EQ(Text(status, 1065), "0");
    EXPECT_EQ(Text(status, 1066), "0.00 km");
}

// ------------------------------------------------------------ terminal

TEST_F(GpsWindowsTest, TheTerminalJoinsPiecesAndKeepsTheNewestText)
{
    CDlgTerminal terminal;
    auto* view = Control<QPlainTextEdit>(terminal, CDlgTerminal::kText);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isReadOnly());
    // The first piece is 17 bytes with a NUL inside, and the view shows the NUL as a space. A CR
    // that ends one piece pairs with the LF that opens the next, giving one line break.
    terminal.AppendText(std::string_view("$GPGGA,1\0$GPRMC,2", 17));
    terminal.AppendText("\r\n$GPRMC,3\r");
    terminal.AppendText("\n");
    EXPECT_EQ(FromQString(view->toPlainText()), "$GPGGA,1 $GPRMC,2\n$GPRMC,3\n") << "one line break per CR LF";
    // Text keeps the CR LF pairs that the view turns into line breaks, with the NUL already
    // replaced.
    EXPECT_EQ(terminal.Text(), "$GPGGA,1 $GPRMC,2\r\n$GPRMC,3\r\n");
    // Appending more than kCapacity bytes keeps only the newest kCapacity of them, so the text
    // still ends with the appended END.
    terminal.AppendText(std::string(CTerminalText::kCapacity, 'x') + "END");
    EXPECT_EQ(terminal.Text().size(), CTerminalText::kCapacity);
    const QString shown = view->toPlainText();
    EXPECT_EQ(shown.size(), static_cast<qsizetype>(CTerminalText::kCapacity));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("xxEND")));
}

// ------------------------------------------------------------ port parameters

TEST_F(GpsWindowsTest, ThePortListsShowTheSettingsAndOkWritesThem)
{
    CAppProfile::Instance().WriteString("SerialPorts", "COM3", "/dev/ttyUSB0");
    // The profile maps COM3 to a device, so that device's name shows beside the port list.
    CPortParamsDlg dialog(3, SerialLineSettings{4800, 8, 1, 1, 2});
    dialog.show();
    EXPECT_EQ(Chosen(dialog, CPortParamsDlg::kPort), 3);
    EXPECT_EQ(Text(dialog, CPortParamsDlg::kDevice), "/dev/ttyUSB0");
    EXPECT_EQ(Chosen(dialog, CPortParamsDlg::kBaudRate), 5);
    EXPECT_EQ(Chosen(dialog, CPortParamsDlg::kByteSize), 4);
    // Each list selects the index of its stored value, and the index need not equal the value.
    EXPECT_EQ(Chosen(dialog, CPortParamsDlg::kParity), 2) << "odd";
    EXPECT_EQ(Chosen(dialog, CPortParamsDlg::kStopBits), 1);
    EXPECT_EQ(Chosen(dialog, CPortParamsDlg::kFlowControl), 2);
    // Index 0 is the no-port entry, so index n lists COMn here.
    EXPECT_EQ(Control<QComboBox>(dialog, CPortParamsDlg::kPort)->itemText(12), "COM12");
    EXPECT_EQ(Control<QComboBox>(dialog, CPortParamsDlg::kPort)->itemText(0), "<None>");
    SaveScreenshot(dialog, "gps-port-parameters");

    Choose(dialog, CPortParamsDlg::kPort, 4);
    // Port 4 is not named in the profile, so it falls back to /dev/ttyS with the number minus one,
    // giving /dev/ttyS3.
    EXPECT_EQ(Text(dialog, CPortParamsDlg::kDevice), "/dev/ttyS3");
    Choose(dialog, CPortParamsDlg::kParity, 1);
    Choose(dialog, CPortParamsDlg::kBaudRate, 11);
    // Parity index 1 comes back as value 2, and baud index 11 comes back as 115200. Flow control
    // keeps its stored value.
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.GetPort(), 4);
    EXPECT_EQ(dialog.GetLineSettings().parity, 2) << "even";
    EXPECT_EQ(dialog.GetLineSettings().baudRate, 115200u);
    EXPECT_EQ(dialog.GetLineSettings().flowControl, 2);
}

// A device folder as a system with a USB receiver, an ACM one and two
// built-in ports has it: the list offers each under a port, the receiver
// by its stable name, and the port chosen opens the receiver.
TEST_F(GpsWindowsTest, ThePortListOffersTheSerialDevicesTheSystemHas)
{
    int master = -1, slave = -1;
    // A pseudo-terminal stands in for the receiver, so the chosen port can really be opened.
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    CTempDir dev;
    // The device root is the temp path without its last character.
    const std::string root = dev.Path().substr(0, dev.Path().size() - 1);
    // ttyUSB0 points to the pseudo-terminal, and the by-id name points to ttyUSB0 by a relative
    // path.
    ASSERT_EQ(::symlink(::ttyname(slave), dev.File("ttyUSB0").c_str()), 0);
    std::filesystem::create_directories(dev.File("serial/by-id"));
    const std::string receiver = dev.File("serial/by-id/usb-u-blox_AG_u-blox_7_GPS_GNSS_Receiver-if00");
    ASSERT_EQ(::symlink("../../ttyUSB0", receiver.c_str()), 0);
    // Plain files for the other devices; ttyUSBx does not appear in the list.
    for (const char* name : {"ttyACM0", "ttyS0", "ttyS1", "ttyUSBx"})
        WriteWholeFile(dev.File(name), "");
    // A port the profile names keeps its number; so does the built-in ttyS1.
    CAppProfile::Instance().WriteString("SerialPorts", "COM13", "/dev/gone");

    CPortParamsDlg dialog(0, SerialLineSettings{}, nullptr, root);
    dialog.show();
    auto* ports = Control<QComboBox>(dialog, CPortParamsDlg::kPort);
    ASSERT_NE(ports, nullptr);
    std::vector<std::string> entries;
    for (int i = 0; i < ports->count(); ++i)
        entries.push_back(FromQString(ports->itemText(i)));
    // The built-in ports take COM1 and COM2, and the numbers up to COM12 stay plain. COM13 is kept
    // for the profile's entry and is absent from the list. The receiver, under its by-id name, and
    // the ACM device take COM14 and COM15; ttyUSB0 is not listed on its own.
    const std::vector<std::string> expected = {
        "<None>", "COM1  " + dev.File("ttyS0"), "COM2  " + dev.File("ttyS1"), "COM3", "COM4", "COM5", "COM6", "COM7",
        "COM8", "COM9", "COM10", "COM11", "COM12", "COM14  " + receiver, "COM15  " + dev.File("ttyACM0")};
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(Chosen(dialog, CPortParamsDlg::kPort), 0);

    // Index 13 is COM14, because COM13 is absent from the list.
    Choose(dialog, CPortParamsDlg::kPort, 13);
    EXPECT_EQ(Text(dialog, CPortParamsDlg::kDevice), receiver);
    SaveScreenshot(dialog, "gps-port-usb-receiver");
    // The popup is opened only when screenshots are being saved.
    if (!qEnvironmentVariableIsEmpty("DREL_SCREENSHOT_DIR")) {
        ports->showPopup();
        SaveScreenshot(*ports->view()->window(), "gps-port-list");
        ports->hidePopup();
    }
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.GetPort(), 14);
    // Port 14 now resolves to the by-id path, which leads to the pseudo-terminal that Open uses
    // below.
    EXPECT_EQ(SerialDeviceName(14), receiver);
    {
        CGpsReceiver gps;
        gps.SetPort(dialog.GetPort());
        // Logging is switched off before Open.
        CAppProfile::Instance().WriteInt("GPS", "WriteToLog", 0);
        EXPECT_TRUE(gps.Open(&window, WM_GPS_NEW_FIX, GENERIC_READ));
    }

    // Chosen once, the receiver stays on its port in the next list.
    CPortParamsDlg again(14, SerialLineSettings{}, nullptr, root);
    again.show();
    // Reopened on port 14, the receiver is found at list index 13 again.
    EXPECT_EQ(Chosen(again, CPortParamsDlg::kPort), 13);
    EXPECT_EQ(Text(again, CPortParamsDlg::kDevice), receiver);
    ::close(master);
    ::close(slave);
}

TEST_F(GpsWindowsTest, ListsWithoutASelectionKeepTheStoredValues)
{
    // None of port 20, baud 2000 or byte size 3 is in its list. Those lists therefore select
    // nothing, the device falls back to /dev/ttyS19, and OK returns the values unchanged.
    CPortParamsDlg dialog(20, SerialLineSettings{2000, 3, 0, 0, 0});
    dialog.show();
    EXPECT_EQ(Chosen(dialog, CPortParamsDlg::kPort), -1);
    EXPECT_EQ(Chosen(dialog, CPortParamsDlg::kBaudRate), -1);
    EXPECT_EQ(Chosen(dialog, CPortParamsDlg::kByteSize), -1);
    EXPECT_EQ(Text(dialog, CPortParamsDlg::kDevice), "/dev/ttyS19");
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.GetPort(), 20);
    EXPECT_EQ(dialog.GetLineSettings().baudRate, 2000u);
    EXPECT_EQ(dialog.GetLineSettings().byteSize, 3);
}

TEST_F(GpsWindowsTest, ConfigureReopensAnOpenPortOrReportsTheDevice)
{
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // COM2 maps to the pseudo-terminal, and COM9 to a path that does not exist.
    CAppProfile::Instance().WriteString("SerialPorts", "COM2", ::ttyname(slave));
    CAppProfile::Instance().WriteString("SerialPorts", "COM9", folders.dir.File("none"));
    CAppProfile::Instance().WriteInt("GPS", "WriteToLog", 0);
    {
        CGpsReceiver receiver;
        receiver.SetPort(2);
        // The port is opened for reading only; the later Write shows that an accepted
        // configuration reopens it with write access as well.
        ASSERT_TRUE(receiver.Open(&window, WM_GPS_NEW_FIX, GENERIC_READ));
        int result = -1;
        // Cancel changes nothing.
        WithModalWindow([&] { result = ConfigureSerialPort(receiver); },
                        [](QWidget& dialog) {
                            Choose(dialog, CPortParamsDlg::kBaudRate, 0);
                            Click(dialog, IDCANCEL);
                        });
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(receiver.IsOpen());
        // Cancel leaves the receiver's 4800 and writes no BaudRate to the profile.
        EXPECT_EQ(receiver.GetLineSettings().baudRate, 4800u);
        EXPECT_EQ(CAppProfile::Instance().GetInt("GPS", "BaudRate", -1), -1);

        WithModalWindow([&] { result = ConfigureSerialPort(receiver); },
                        [](QWidget& dialog) {
                            // Baud index 6 is 9600. OK returns 1, leaves the port open and stores
                            // the rate.
                            Choose(dialog, CPortParamsDlg::kBaudRate, 6);
                            Click(dialog, IDOK);
                        });
        EXPECT_EQ(result, 1);
        ASSERT_TRUE(receiver.IsOpen());
        EXPECT_TRUE(receiver.Write("ok")) << "reopened for writing too";
        EXPECT_EQ(CAppProfile::Instance().GetInt("GPS", "BaudRate", -1), 9600);

        WithModalWindow([&] { result = ConfigureSerialPort(receiver); },
                        [](QWidget& dialog) {
                            // Switching to COM9, which does not exist, makes the reopen fail. The
                            // result is 0, the receiver ends closed with one message shown, and
                            // the profile still records port 9.
                            Choose(dialog, CPortParamsDlg::kPort, 9);
                            Click(dialog, IDOK);
                        });
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(receiver.IsOpen());
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_EQ(user.messages[0].text, "Unable to open COM9 port");
        EXPECT_EQ(CAppProfile::Instance().GetInt("GPS", "Port", -1), 9);
    }
    ::close(master);
    ::close(slave);
}

// ------------------------------------------------------------ UTC correction

TEST_F(GpsWindowsTest, TheCorrectionListSelectsAndReturnsTheHours)
{
    // -3 hours is index 15 of the 25 entries and reads UTC-03:00.
    CTimeCorrectionDlg dialog(-3);
    dialog.show();
    auto* list = Control<QComboBox>(dialog, CTimeCorrectionDlg::kList);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 25);
    EXPECT_EQ(list->currentIndex(), 15);
    EXPECT_EQ(list->currentText(), "UTC-03:00");
    SaveScreenshot(dialog, "gps-utc-correction");
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.GetHours(), -3);
    // Every entry round-trips: the hours it returns reopen the dialog on that same entry.
    for (int entry = 0; entry < 25; ++entry) {
        CTimeCorrectionDlg each(0);
        each.show();
        Choose(each, CTimeCorrectionDlg::kList, entry);
        Click(each, IDOK);
        CTimeCorrectionDlg back(each.GetHours());
        back.show();
        EXPECT_EQ(Chosen(back, CTimeCorrectionDlg::kList), entry);
    }
}

// ------------------------------------------------------------ replay source

TEST_F(GpsWindowsTest, TheReplaySourceIsTheLayerForATrackLayerAndElseTheFile)
{
    const CLayer track("Trasa", folders.User("a.trk"), CLayer::kTrack);
    const CLayer points("Taškai", folders.User("a.dbf"), CLayer::kPoint);
    struct Case {
        const CLayer* layer;
        int checked;
    };
    // A track layer preselects the active-layer source, while a point layer or no layer preselects
    // the track file. OK returns the id that was checked.
    for (const Case& c : {Case{&track, CDlgReplay::kActiveLayer}, Case{&points, CDlgReplay::kTrackFile},
                          Case{nullptr, CDlgReplay::kTrackFile}}) {
        CDlgReplay dialog(c.layer);
        dialog.show();
        EXPECT_TRUE(Control<QRadioButton>(dialog, c.checked)->isChecked());
        Click(dialog, IDOK);
        EXPECT_EQ(dialog.GetSource(), c.checked);
    }

    CGpsReceiverPort receiver;
    CGpsContext gps(&receiver);
    // Forcing the active-layer source with a point layer is refused with a message, and no replay
    // is loaded.
    WithModalWindow([&] { RunReplayDialog(gps, &points); },
                    [](QWidget& dialog) {
                        Click(dialog, CDlgReplay::kActiveLayer);
                        Click(dialog, IDOK);
                    });
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].helpId, 1119u);
    EXPECT_FALSE(gps.Replay().IsLoaded());
}

// ------------------------------------------------------------ saving target

class GpsSaveParamsTest : public GpsWindowsTest {
protected:
    GpsSaveParamsTest()
    {
        // Line and area layers are added too, so the list below shows which layer types the dialog
        // keeps.
        for (const auto& [name, type] : {std::pair{"Keliai", CLayer::kLine}, {"Taškai", CLayer::kPoint},
                                          {"Trasa", CLayer::kTrack}, {"Kvartalai", CLayer::kArea}}) {
            // Layer names go through Utf8ToCp1257, so list entries are compared against converted
            // names.
            doc.AddLayer(std::make_unique<CLayer>(Utf8ToCp1257(name), folders.User(name), type), false);
        }
    }
    static std::vector<std::string> Entries(const QWidget& dialog)
    {
        std::vector<std::string> entries;
        auto* list = Control<QComboBox>(dialog, CDlgGpsSaveParams::kLayers);
        // Stops at once when the list is missing.
        for (int i = 0; list && i < list->count(); ++i)
            entries.push_back(FromQString(list->itemText(i)));
        return entries;
    }
    CDrelDoc doc;
};

TEST_F(GpsSaveParamsTest, PointAndTrackLayersAreListedTheTargetChosen)
{
    CDlgGpsSaveParams dialog(doc, "Trasa", nullptr);
    dialog.show();
    // Only point and track layers appear, in map order. The current target "Trasa" is selected,
    // and Create is disabled when there is no maker.
    EXPECT_EQ(Entries(dialog), (std::vector<std::string>{Utf8ToCp1257("Taškai"), "Trasa"}));
    EXPECT_EQ(Chosen(dialog, CDlgGpsSaveParams::kLayers), 1);
    EXPECT_FALSE(Control(dialog, CDlgGpsSaveParams::kCreate)->isEnabled());
    Choose(dialog, CDlgGpsSaveParams::kLayers, 0);
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.GetLayerName(), Utf8ToCp1257("Taškai"));

    // A target the map no longer has stays while nothing is chosen.
    CDlgGpsSaveParams gone(doc, "Senas", nullptr);
    // "Senas" names no layer, so nothing is selected and OK returns the stored name.
    gone.show();
    EXPECT_EQ(Chosen(gone, CDlgGpsSaveParams::kLayers), -1);
    Click(gone, IDOK);
    EXPECT_EQ(gone.GetLayerName(), "Senas");
}

TEST_F(GpsSaveParamsTest, ANewWaypointsLayerIsAddedAndChosen)
{
    int made = 0;
    // The maker fails on its first call and adds a Waypoints point layer on its second, so both
    // outcomes of Create are covered.
    auto maker = [&](CDrelDoc& map) -> CLayer* {
        if (++made == 1)
            return nullptr;
        auto layer = std::make_unique<CLayer>("Waypoints", folders.User("Waypoints.dbf"), CLayer::kPoint);
        CLayer* added = layer.get();
        map.AddLayer(std::move(layer), true);
        return added;
    };
    CDlgGpsSaveParams dialog(doc, "Trasa", maker);
    dialog.show();
    Click(dialog, CDlgGpsSaveParams::kCreate);
    // A null result leaves the list at its two entries.
    EXPECT_EQ(Entries(dialog).size(), 2u) << "nothing made";
    Click(dialog, CDlgGpsSaveParams::kCreate);
    EXPECT_EQ(Entries(dialog).back(), "Waypoints");
    // The new layer is appended and selected.
    EXPECT_EQ(Chosen(dialog, CDlgGpsSaveParams::kLayers), 2);
    SaveScreenshot(dialog, "gps-save-params");
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.GetLayerName(), "Waypoints");
}

// ------------------------------------------------------------ filter page

class TrackFilterPageTest : public GpsWindowsTest {
protected:
    TrackFilterPageTest()
    {
        // Installs the factory that adds the filter page to a track layer's sheet; the base
        // destructor puts the default hooks back.
        LayerSheetHooks().trackFilterPage = [](CLayerPropSheet& sheet) {
            return std::make_unique<CGpsLayerPPFiler>(sheet);
        };
    }
    ~TrackFilterPageTest() override { sheet.reset(); }
    // The sheet on its filter pages, as the modal run shows it.
    QWidget& Open()
    {
        sheet = std::make_unique<CLayerPropSheet>();
        sheet->SetLayer(track, nullptr, 2);
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        // The sheet's active page is returned, so controls are looked up on the filter page.
        return *sheet->GetActivePage();
    }
    bool Ok()
    {
        sheet->GetOkButton()->click();
        // If the sheet is still visible after OK, it refused to close, and the layer is left as it
        // was. Only an accepted sheet is applied.
        if (sheet->isVisible())
            return false;
        sheet->ApplyToLayer(track);
        return true;
    }

    CLayer track{"Trasa", "trasa.trk", CLayer::kTrack};
    std::unique_ptr<CLayerPropSheet> sheet;
};

TEST_F(TrackFilterPageTest, AFilterTextFillsThePageAndOkWritesItBack)
{
    // A status clause AND-ed with an upper bound on date and time.
    track.SetFilter("(Status = \"NOK\") .AND. "
                    "((Date < \"2005.06.17\") .OR. (Date = \"2005.06.17\") .AND. (Time <= \"18:00:00\"))");
    QWidget& page = Open();
    EXPECT_EQ(sheet->findChild<QTabBar*>()->tabText(0), "Filtras");
    EXPECT_TRUE(Control<QCheckBox>(page, CGpsLayerPPFiler::kStatus)->isChecked());
    // The NOK status is index 1 of the status list.
    EXPECT_EQ(Chosen(page, CGpsLayerPPFiler::kStatusList), 1);
    EXPECT_FALSE(Control<QCheckBox>(page, CGpsLayerPPFiler::kFrom)->isChecked());
    // An unused From has its date disabled, but it still holds today's date and midnight.
    EXPECT_FALSE(Control(page, CGpsLayerPPFiler::kFromDate)->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(page, CGpsLayerPPFiler::kTo)->isChecked());
    EXPECT_EQ(Control<QDateEdit>(page, CGpsLayerPPFiler::kToDate)->date(), QDate(2005, 6, 17));
    EXPECT_EQ(Control<QTimeEdit>(page, CGpsLayerPPFiler::kToTime)->time(), QTime(18, 0, 0));
    EXPECT_EQ(Control<QDateEdit>(page, CGpsLayerPPFiler::kFromDate)->date(), QDate::currentDate());
    EXPECT_EQ(Control<QTimeEdit>(page, CGpsLayerPPFiler::kFromTime)->time(), QTime(0, 0, 0));
    SaveScreenshot(*sheet, "gps-track-filter-page");

    // Unchecking status disables its list and drops the status clause, so only the To clause is
    // written back.
    Click(page, CGpsLayerPPFiler::kStatus);
    EXPECT_FALSE(Control(page, CGpsLayerPPFiler::kStatusList)->isEnabled());
    ASSERT_TRUE(Ok());
    EXPECT_EQ(track.GetFilter(),
              "((Date < \"2005.06.17\") .OR. (Date = \"2005.06.17\") .AND. (Time <= \"18:00:00\"))");
}

TEST_F(TrackFilterPageTest, TheFromCheckWritesItsMomentAndLastRecordDisablesTheRest)
{
    QWidget& page = Open();
    // Checking From enables its date. The moment set here is written as a clause with > and >=,
    // mirroring the < and <= of a To clause.
    Click(page, CGpsLayerPPFiler::kFrom);
    EXPECT_TRUE(Control(page, CGpsLayerPPFiler::kFromDate)->isEnabled());
    Control<QDateEdit>(page, CGpsLayerPPFiler::kFromDate)->setDate(QDate(2006, 1, 2));
    Control<QTimeEdit>(page, CGpsLayerPPFiler::kFromTime)->setTime(QTime(3, 4, 5));
    // Last record disables the controls with the ids below and sets the newest-record flag on OK.
    Click(page, CGpsLayerPPFiler::kLastRecord);
    for (const int id : {1015, 1012, 1016, 1079, 1081, 1065, 1080, 1082})
        EXPECT_FALSE(Control(page, id)->isEnabled()) << id;
    ASSERT_TRUE(Ok());
    EXPECT_EQ(track.GetFilter(),
              "((Date > \"2006.01.02\") .OR. (Date = \"2006.01.02\") .AND. (Time >= \"03:04:05\"))");
    EXPECT_TRUE(track.HasFlag(CLayer::kNewestRecordOnly));

    QWidget& again = Open();
    EXPECT_TRUE(Control<QCheckBox>(again, CGpsLayerPPFiler::kLastRecord)->isChecked());
    // Reopened with the flag set, the sheet shows Last record checked and From disabled.
    EXPECT_FALSE(Control(again, CGpsLayerPPFiler::kFrom)->isEnabled());
    Click(again, CGpsLayerPPFiler::kLastRecord);
    // Unchecking Last record enables the controls of the checked From again, but not those of the
    // unchecked To.
    EXPECT_TRUE(Control(again, CGpsLayerPPFiler::kFromTime)->isEnabled());
    EXPECT_FALSE(Control(again, CGpsLayerPPFiler::kToTime)->isEnabled());
    // Cancel is clicked instead of Ok, so nothing is applied to the layer.
    sheet->GetCancelButton()->click();
    EXPECT_TRUE(track.HasFlag(CLayer::kNewestRecordOnly)) << "Cancel leaves the layer";
}

} // namespace
