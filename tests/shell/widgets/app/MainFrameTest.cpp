/*
 * Tests of the main frame, built on the app fixture. Each test starts the application, sometimes
 * with the demo map open. It then drives the frame with posted messages, Enter in focused toolbar
 * boxes and command ids. It checks what reaches the frame core, the map GPS source, the extension
 * hook, the status bar, the shown messages and the symbol library. Fake receiver ports, timers,
 * GPS hooks and openers record what the frame did with them. Tests that swap a global, the timer
 * host or MapToolMode, set it back before they end.
 */
#include "tests/shell/widgets/app/AppFixture.h"

#include "mapdoc/DrelDoc.h"
#include "mapdoc/ExtensionHooks.h"
#include "mapdoc/MapGps.h"
#include "mapdoc/MapTool.h"
#include "mapdoc/DocumentHost.h"
#include "mapdoc/ViewHost.h"
#include "platform/Path.h"
#include "platform/QtText.h"
#include "platform/Strings.h"
#include "render/SymbolLibrary.h"
#include "res/CommandIds.h"
#include "shell/ToolbarBoxes.h"
#include "shell/widgets/CommandActions.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/MdiChild.h"
#include "tests/render/SymbolFixtures.h"
#include "tests/shell/FakeGps.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

using Texts = std::vector<std::string>;

// Gives each test one toolbar on the fixture's frame, made lazily, for the boxes the test adds.
class MainFrameTest : public CAppFixture {
protected:
    // A stand-in toolbar box named by its id, until the toolbars exist.
    template <class Box>
    Box* AddBox(int id)
    {
        // The toolbar is made on the first call only, so every box of a test goes onto the same
        // bar.
        if (!bar) {
            bar = new QToolBar(frame);
            frame->addToolBar(bar);
            bar->show();
        }
        auto* box = new Box(bar);
        // The control id is what lets code that looks boxes up by id find this widget.
        SetControlId(box, id);
        bar->addWidget(box);
        return box;
    }
    // Each test gets a fresh fixture, so this starts null every time and the frame owns the bar
    // once it is added.
    QToolBar* bar = nullptr;
};

TEST_F(MainFrameTest, AFixPostedFromAnotherThreadRestartsTheWatchdog)
{
    CFakeReceiverPort port;
    port.fix.longitude = 25.28;
    port.fix.latitude = 54.69;
    port.open = true; // fixes of a closed port are dropped
    CFakeTimers timers;
    ASSERT_TRUE(Start());
    // The fake timer host records which timers run and with what period, so the watchdog can be
    // fired by hand; the host is cleared at the end of the test.
    frame->SetTimerHostForTesting(&timers);
    EXPECT_EQ(GetMainMessageWindow(), frame);

    // Posting from another thread only queues the message; join makes sure the post happened
    // before the next check.
    std::thread reader([this] { GetMainMessageWindow()->PostMessage(WM_GPS_NEW_FIX, 0, 0); });
    reader.join();
    EXPECT_FALSE(frame->Core().GetFix().HasPosition()); // queued for the window's thread
    // Waits until the window's thread has handled the queued fix.
    ASSERT_TRUE(WaitFor([this] { return frame->Core().GetFix().HasPosition(); }));
    EXPECT_EQ(frame->Core().GetFix().longitude, 25.28);
    // Exactly one timer is running: the watchdog, with period 10000, restarted by the fix.
    EXPECT_EQ(timers.running, (std::map<int, int>{{CMainFrameCore::kWatchdogTimer, 10000}}));
    EXPECT_FALSE(frame->Core().IsGpsLost());
    // The map views draw the same fix.
    EXPECT_EQ(MapGpsSource().GetFix().longitude, 25.28);
    EXPECT_EQ(MapGpsSource().GetFix().latitude, 54.69);
    EXPECT_EQ(MapGpsSource().GetFix().lost, 0);

    // Firing the watchdog with no new fix marks the GPS lost in both the core and the map source,
    // and leaves no timer running.
    frame->OnTimer(CMainFrameCore::kWatchdogTimer);
    EXPECT_TRUE(frame->Core().IsGpsLost());
    EXPECT_EQ(MapGpsSource().GetFix().lost, 1);
    EXPECT_TRUE(timers.running.empty());
    frame->SetTimerHostForTesting(nullptr);
}

// The extension's message hook, with the thread it ran on.
class CThreadExtension : public CExtensionHooks {
public:
    // Registration in the constructor and removal in the destructor keep the hook from outliving
    // the test.
    CThreadExtension() { SetExtension(this); }
    ~CThreadExtension() override { SetExtension(nullptr); }
    // Returns 5, so a SendMessage result shows whether the message went through this hook.
    intptr_t OnMessage(int code, uintptr_t wParam, intptr_t lParam) override
    {
        codes.push_back(code);
        thread = std::this_thread::get_id();
        return 5;
    }
    std::vector<int> codes;
    std::thread::id thread;
};

TEST_F(MainFrameTest, PrivateMessagesReachTheWindowsThread)
{
    CThreadExtension extension;
    ASSERT_TRUE(Start());
    // Posts eight messages, 0x402 to 0x409. Only four reach the hook, with codes 1027 to 1030,
    // which are 0x403 to 0x406.
    std::thread sender([this] {
        for (unsigned message = 0x402; message <= 0x409; ++message)
            frame->PostMessage(message, 0, 0);
    });
    sender.join();
    ASSERT_TRUE(WaitFor([&] { return extension.codes.size() == 4; }));
    EXPECT_EQ(extension.codes, (std::vector<int>{1027, 1028, 1029, 1030}));
    // The hook ran on the test's thread, which owns the window, not on the sender thread.
    EXPECT_EQ(extension.thread, std::this_thread::get_id());
    // 0x404 returns the hook's 5, while 0x408 and 0x402 give 1 and 0 instead.
    EXPECT_EQ(frame->SendMessage(0x404, 0, 0), 5);
    EXPECT_EQ(frame->SendMessage(0x408, 0, 0), 1);
    EXPECT_EQ(frame->SendMessage(0x402, 0, 0), 0);
}

TEST_F(MainFrameTest, EnterInTheToolbarBoxes)
{
    CLoggingGpsHooks hooks;
    ASSERT_TRUE(Start({DemoMapPath()}));
    auto* scale = AddBox<QLineEdit>(kScaleBox);
    auto* street = AddBox<QComboBox>(kStreetBox);
    street->setEditable(true);
    auto* county = AddBox<QComboBox>(kAdminCountyBox);
    county->setEditable(true);
    auto* replay = AddBox<QLineEdit>(kReplayPointBox);
    auto* places = AddBox<QComboBox>(kPlacesBox);

    // The map window's commands, as the map frame will have them.
    std::vector<int> ran;
    CMdiChild* child = frame->ActiveChild();
    ASSERT_TRUE(child);
    // The commands are registered on the active child, not the frame, so Enter must route to the
    // map window. Each one is enabled so that its update check passes.
    for (const int id : {30004, 30331, 30456}) {
        child->Commands().On(id, [&ran, id] { ran.push_back(id); });
        child->Commands().OnUpdate(id, [](CCommandState& state) { state.Enable(true); });
    }

    ASSERT_TRUE(FocusOn(scale));
    EXPECT_TRUE(Run(kIdOk));
    ASSERT_TRUE(FocusOn(street->lineEdit())); // the edit inside the combo
    EXPECT_TRUE(Run(kIdOk));
    ASSERT_TRUE(FocusOn(county->lineEdit()));
    EXPECT_TRUE(Run(kIdOk));
    EXPECT_EQ(ran, (std::vector<int>{30004, 30331, 30456}));

    // The typed 1 appears in the hook log as replay point 0.
    replay->setText("1");
    ASSERT_TRUE(FocusOn(replay));
    EXPECT_TRUE(Run(kIdOk));
    EXPECT_EQ(hooks.log, Texts{"replay point 0"});

    // The places box has no entries, so Enter there runs no further command and shows no message.
    ASSERT_TRUE(FocusOn(places));
    EXPECT_TRUE(Run(kIdOk));
    EXPECT_EQ(ran.size(), 3u);
    EXPECT_TRUE(shown.empty());
}

// Without a map document there is no child, so a handler registered on the frame alone stays
// disabled. Run still returns true, but the handler never runs.
TEST_F(MainFrameTest, EnterInTheScaleBoxDoesNothingWithoutAMapWindow)
{
    ASSERT_TRUE(Start());
    auto* scale = AddBox<QLineEdit>(kScaleBox);
    int runs = 0;
    frame->Commands().On(30004, [&runs] { ++runs; });
    ASSERT_TRUE(FocusOn(scale));
    EXPECT_FALSE(IsEnabled(30004)); // the main window disables the map window's boxes
    EXPECT_TRUE(Run(kIdOk));
    EXPECT_EQ(runs, 0);
}

TEST_F(MainFrameTest, ScaleBoxAndStatusPanes)
{
    ASSERT_TRUE(Start());
    auto* scale = AddBox<QLineEdit>(kScaleBox);
    // 99.94 is shown with one decimal as 99.9, and 12345.5 is rounded to 12346; GetScaleText reads
    // that value back as a number.
    ViewHost().SetScaleText(99.94);
    EXPECT_EQ(scale->text(), "99.9");
    ViewHost().SetScaleText(12345.5);
    EXPECT_EQ(scale->text(), "12346");
    EXPECT_EQ(frame->GetScaleText(), 12346);
    int x = 0, y = 0;
    GetScreenLogPixels(x, y);
    EXPECT_GT(x, 0);

    QStatusBar* status = frame->statusBar();
    ASSERT_TRUE(status);
    EXPECT_EQ(GetControlId(status), 0xE801);
    // The panes are found by control ids 121 and 103. The coordinates pane must be at least as
    // wide as string 103 in its own font, and the message pane wider still.
    auto* message = FindControl<QLabel>(status, 121);
    auto* coordinates = FindControl<QLabel>(status, 103);
    ASSERT_TRUE(message && coordinates);
    EXPECT_EQ(message->text(), "");
    EXPECT_GE(coordinates->minimumWidth(), coordinates->fontMetrics().horizontalAdvance(ToQString(LoadString(103))));
    EXPECT_GT(message->minimumWidth(), coordinates->minimumWidth());

    frame->SetMessageText("Gedimino pr. 9");
    DocumentHost().SetCoordinateText(LoadString(103));
    status->showMessage(QString::fromUtf8("Atverti žemėlapį"));
    // Processing events brings visibility up to date; both panes must stay visible while the
    // status bar shows a temporary message.
    QCoreApplication::processEvents();
    EXPECT_TRUE(message->isVisible());
    EXPECT_TRUE(coordinates->isVisible());
    EXPECT_EQ(frame->GetPaneText(121), "Gedimino pr. 9");
    EXPECT_EQ(frame->GetPaneText(103), LoadString(103));
    EXPECT_EQ(status->currentMessage(), QString::fromUtf8("Atverti žemėlapį"));
    SaveScreenshot(*frame, "main-frame-status-panes");
}

TEST_F(MainFrameTest, PlacesBoxFollowsItsDocument)
{
    ASSERT_TRUE(Start({DemoMapPath()}));
    auto* places = AddBox<QComboBox>(kPlacesBox);
    // The demo map opened at Start is the active map document.
    CDrelDoc& map = *frame->GetActiveMapDocument();
    DocumentHost().FillPlacesBox(map, {"Centras", "Stotis"});
    EXPECT_EQ(places->count(), 2);
    EXPECT_TRUE(places->isEnabled());
    {
        // A second document, created and destroyed in this scope, leaves the box as the active map
        // filled it.
        CDrelDoc other; // goes without touching the box it does not own
    }
    EXPECT_EQ(places->count(), 2);
    // An empty list disables the box.
    DocumentHost().FillPlacesBox(map, {});
    EXPECT_FALSE(places->isEnabled());
    DocumentHost().FillPlacesBox(map, {"Centras"});
    // Closing all documents takes effect only after deferred deletes are flushed; then the box is
    // emptied and disabled.
    app.DocManager().CloseAllDocuments();
    FlushDeletes();
    EXPECT_EQ(places->count(), 0);
    EXPECT_FALSE(places->isEnabled());
}

TEST_F(MainFrameTest, MainWindowCommands)
{
    ASSERT_TRUE(Start());
    CCommandActions& actions = frame->Actions();

    // Tool buttons are checked by the one tool mode.
    QAction* pan = actions.Action(30057);
    QAction* zoomWindow = actions.Action(30065);
    QAction* placemark = actions.Action(30623);
    // The global tool mode is saved and restored. Mode 3 checks only pan, and mode 24 checks only
    // placemark.
    const int oldMode = MapToolMode;
    MapToolMode = 3;
    actions.UpdateAll();
    EXPECT_TRUE(pan->isChecked());
    EXPECT_FALSE(zoomWindow->isChecked());
    MapToolMode = 24;
    actions.UpdateAll();
    EXPECT_TRUE(placemark->isChecked());
    EXPECT_FALSE(pan->isChecked());
    EXPECT_FALSE(pan->isEnabled()); // no map window takes it
    MapToolMode = oldMode;

    // The map window's boxes wait for a map window.
    auto* street = AddBox<QComboBox>(kStreetBox);
    // Binding the box lets UpdateToolbarItems set its enabled state, which is off while no map
    // window exists.
    actions.BindWidget(kStreetBox, street);
    actions.UpdateToolbarItems();
    EXPECT_FALSE(street->isEnabled());

    // GPS start and stop only with a receiver.
    EXPECT_FALSE(IsEnabled(30303));
    EXPECT_FALSE(IsEnabled(30305));
    {
        // While the fake port exists, start is enabled. Start opens the port for the frame with
        // WM_GPS_NEW_FIX as its message. Stop closes the port, and the hooks are called in the
        // logged order.
        CFakeReceiverPort port;
        CLoggingGpsHooks hooks;
        EXPECT_TRUE(IsEnabled(30303));
        EXPECT_TRUE(Run(30303));
        EXPECT_EQ(port.opened, frame);
        EXPECT_EQ(port.openMessage, unsigned{WM_GPS_NEW_FIX});
        EXPECT_FALSE(IsEnabled(30303));
        EXPECT_TRUE(Run(30305));
        EXPECT_FALSE(port.open);
        EXPECT_EQ(hooks.log, (Texts{"close replay", "new trail", "status unset", "show status", "hide status"}));
    }

    // Switches.
    QAction* autoPan = actions.Action(30308);
    // Auto pan starts checked; toggling it off also stops the map views from following the
    // vehicle.
    actions.UpdateAll();
    EXPECT_TRUE(autoPan->isChecked());
    EXPECT_TRUE(Run(30308));
    EXPECT_FALSE(autoPan->isChecked());
    EXPECT_FALSE(frame->Core().GetAutoPan());
    EXPECT_FALSE(MapGpsSource().GetFollowVehicle()) << "the map views follow the switch";
    QAction* improved = actions.Action(30351);
    // Quality 1 checks 30351 and unchecks 30350, as a radio pair.
    EXPECT_TRUE(Run(30351));
    EXPECT_EQ(frame->Core().GetDrawingQuality(), 1);
    EXPECT_TRUE(improved->isChecked());
    EXPECT_FALSE(actions.Action(30350)->isChecked());

    // What is not built yet is disabled.
    for (const int id : {30306, 30307, 30208, 30416, 30636, 30457, 30611, 30023, 30426, 30429})
        EXPECT_FALSE(IsEnabled(id)) << id;
    // The vehicle and radio commands wait for an extension, enabled and empty.
    EXPECT_TRUE(Run(30137));

    // The user-symbol editor and the help document are not here.
    EXPECT_TRUE(Run(30297));
    // With neither the editor program nor the help file present, each command shows one message:
    // string 1105, then string 1007 filled with the help file's path.
    EXPECT_TRUE(Run(kCmdHelp));
    EXPECT_EQ(shown, (Texts{LoadString(1105), LoadStringArg(1007, ProgramFile("Atmintine2006.doc"))}));
}

// The help document goes to the desktop's program for it; when there is
// none the user is told so.
TEST_F(MainFrameTest, TheHelpDocumentSaysWhenNoProgramOpensIt)
{
    ASSERT_TRUE(Start());
    WriteWholeFile(ProgramFile("Atmintine2006.doc"), "help");
    {
        // An opener scripted with 3 is given the resolved help path and the frame shows message
        // 1036. One scripted with 0 below is given one target and no message is shown.
        CScriptedOpener none(3);
        EXPECT_TRUE(Run(kCmdHelp));
        EXPECT_EQ(none.Targets(), Texts{ResolvePath(ProgramFile("Atmintine2006.doc"))});
        EXPECT_EQ(shown, Texts{LoadString(1036)});
    }
    shown.clear();
    CScriptedOpener word(0);
    EXPECT_TRUE(Run(kCmdHelp));
    EXPECT_EQ(word.Targets().size(), 1u);
    EXPECT_TRUE(shown.empty());
}

// The user-symbol editor runs on the user's "Symbols" folder; what it
// changed there is drawn as soon as it has ended, also in a folder it made.
TEST_F(MainFrameTest, TheSymbolEditorsIconsShowAsSoonAsItEnds)
{
    const std::string green = SolidIco(32, 0x00FF00);
    const struct {
        const char* name;
        std::vector<int> before;  // red icons in the folder, drawn once
        std::vector<int> written; // green icons the editor writes
        std::vector<int> listed;  // after
    } cases[] = {
        {"no folder yet", {}, {7}, {7}},
        {"edited and added", {5}, {5, 6}, {5, 6}},
    };
    ASSERT_TRUE(Start());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no user Symbols folder, so the no-folder case really makes it.
        std::filesystem::remove_all(ResolvePath(UserFile("Symbols")));
        for (const int n : c.before)
            WriteWholeFile(WritableProgramFile("Symbols/" + std::to_string(n) + ".ico"), SolidIco(32, 0xFF0000));
        // Releasing and rescanning loads the red icons first. The test then proves that the
        // editor's writes replace the images already cached.
        SymbolLibrary().Release();
        SymbolLibrary().ScanIconFiles();
        for (const int n : c.before)
            ASSERT_TRUE(SymbolLibrary().GetIcon(CSymbolLibrary::kIconFileSymbol + n).Image());

        // The editor, in the program's folder, is given the folder.
        std::string script = "#!/bin/sh\nmkdir -p \"$1\"\n";
        for (const int n : c.written)
            script += "cp \"$(dirname \"$0\")/green.ico\" \"$1/" + std::to_string(n) + ".ico\"\n";
        WriteWholeFile(ProgramFile("green.ico"), green);
        WriteWholeFile(ProgramFile("Pikso.exe"), script);
        // The execute bit is needed so the frame can launch the script.
        ASSERT_EQ(::chmod(ResolvePath(ProgramFile("Pikso.exe")).c_str(), 0755), 0);
        EXPECT_TRUE(Run(30297));
        EXPECT_TRUE(shown.empty());

        std::vector<int> listed;
        // Icon-file symbols carry kIconFileSymbol in their id; subtracting it gives back the file
        // number, for example 5 or 6.
        for (int i = 0; i < SymbolLibrary().GetSymbolCount(); ++i)
            if (const int id = SymbolLibrary().GetSymbolId(i); id & CSymbolLibrary::kIconFileSymbol)
                listed.push_back(id - CSymbolLibrary::kIconFileSymbol);
        EXPECT_EQ(listed, c.listed);
        // The colour of each icon written, 0 for none.
        std::vector<QRgb> colours;
        for (const int n : c.written) {
            const CIcon icon = SymbolLibrary().GetIcon(CSymbolLibrary::kIconFileSymbol + n);
            // Takes the centre pixel of the 32-pixel icon, with alpha masked off, so a stale red
            // image would give 0xFF0000 and a missing one 0.
            colours.push_back(icon.Image() ? icon.Image()->pixel(16, 16) & 0xFFFFFF : 0);
        }
        EXPECT_EQ(colours, std::vector<QRgb>(c.written.size(), 0x00FF00));
    }
    // Leaves the library empty for the tests that follow.
    SymbolLibrary().Release();
}

} // namespace
