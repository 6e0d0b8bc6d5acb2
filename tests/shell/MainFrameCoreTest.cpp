/*
 * Drives CMainFrameCore through fake timers, a window that drops posted messages and a fake
 * receiver port, with each test calling OnMessage and OnTimer itself. A new-fix message copies the
 * port's fix, restarts watchdog timer 4 and invalidates the map views, and the watchdog's expiry
 * marks the fix lost. The tests also cover the extension message hook, starting and stopping the
 * receiver, a receiver whose reader ended, and the profile settings. The hooks log records, in
 * order, what the core asked of the GPS hooks.
 */
#include "shell/MainFrameCore.h"

#include "mapdoc/ExtensionHooks.h"
#include "platform/AppProfile.h"
#include "platform/Codepage.h"
#include "platform/MessageWindow.h"
#include "tests/shell/FakeGps.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// Posted messages go nowhere, so each test feeds the core by calling OnMessage directly.
class CNoWindow : public IMessageWindow {
public:
    void PostMessage(unsigned, uintptr_t, intptr_t) override {}
};

// An extension module that answers its message hook.
class CMessageExtension : public CExtensionHooks {
public:
    // Registers itself for its whole lifetime, and the destructor clears the registration so code
    // after the object's scope sees no extension.
    CMessageExtension() { SetExtension(this); }
    ~CMessageExtension() override { SetExtension(nullptr); }
    // Logs each call as code, wParam and lParam and answers ten times the code, so an answer from
    // the extension can be told apart from the core's own.
    intptr_t OnMessage(int code, uintptr_t wParam, intptr_t lParam) override
    {
        calls.push_back(std::to_string(code) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
        return code * 10;
    }
    Log calls;
};

class MainFrameCoreTest : public ::testing::Test {
protected:
    // The fix set below is what the fake port hands over on each WM_GPS_NEW_FIX, so a test that
    // changes it, such as a new longitude, sees the change on the next message.
    MainFrameCoreTest()
    {
        // Counts each invalidation request, so tests can check how many redraws each change asked
        // for.
        core.SetInvalidateMapViews([this] { ++invalidations; });
        port.fix.longitude = 25.2797;
        port.fix.latitude = 54.6872;
        port.fix.speed = 41.5;
        port.fix.valid = true;
    }

    CFakeTimers timers;
    CNoWindow window;
    CFakeReceiverPort port;
    CLoggingGpsHooks hooks;
    // Declared after timers and window, so the references it is built from point at objects that
    // are already constructed, and it is destroyed before them.
    CMainFrameCore core{timers, window};
    int invalidations = 0;
};

TEST_F(MainFrameCoreTest, ANewFixRestartsTheWatchdogWhoseExpiryMarksTheFixLost)
{
    port.open = true;
    EXPECT_FALSE(core.GetFix().HasPosition());
    // The handled message answers 1, and the hooks log shows the longitude cut to three decimals:
    // 25.2797 as 25.279.
    EXPECT_EQ(core.OnMessage(WM_GPS_NEW_FIX, 0, 0), 1);
    EXPECT_EQ(core.GetFix().longitude, 25.2797);
    EXPECT_EQ(core.GetFix().speed, 41.5);
    // Only the watchdog runs: id 4 with the value 10000.
    EXPECT_EQ(timers.running, (std::map<int, int>{{4, 10000}}));
    EXPECT_EQ(core.GetWatchdogId(), 4);
    EXPECT_FALSE(core.IsGpsLost());
    EXPECT_EQ(invalidations, 1);
    EXPECT_EQ(hooks.log, (Log{"record 25.279", "status 25.279"}));

    // The watchdog's tick sets the lost flag, kills timer 4, clears the id and invalidates once
    // more, taking the count from 1 to 2.
    core.OnTimer(4);
    EXPECT_TRUE(core.IsGpsLost());
    EXPECT_FALSE(timers.IsRunning(4));
    EXPECT_EQ(core.GetWatchdogId(), 0);
    EXPECT_EQ(invalidations, 2);
    core.OnTimer(4); // a late tick of the killed timer
    // With the watchdog id now 0, tick 4 no longer belongs to the watchdog and changes nothing.
    EXPECT_EQ(invalidations, 2);

    port.fix.longitude = 25.3;
    core.OnMessage(WM_GPS_NEW_FIX, 0, 0);
    EXPECT_FALSE(core.IsGpsLost());
    EXPECT_TRUE(timers.IsRunning(4));
    EXPECT_EQ(core.GetFix().longitude, 25.3);
    // The second start of the watchdog came from the fix that arrived after the loss.
    EXPECT_EQ(timers.starts, 2);

    // Other timer ids go to their own hooks, emulation for 3 and replay for 101, and leave the
    // lost flag alone.
    core.OnTimer(3);
    EXPECT_EQ(hooks.log.back(), "emulation");
    core.OnTimer(101);
    EXPECT_EQ(hooks.log.back(), "replay timer");
    EXPECT_FALSE(core.IsGpsLost());
}

TEST_F(MainFrameCoreTest, TheReplaysFixIsCurrentAndNotLost)
{
    port.open = true;
    core.OnMessage(WM_GPS_NEW_FIX, 0, 0);
    core.OnTimer(4);
    ASSERT_TRUE(core.IsGpsLost());
    CGpsPosition replayed;
    replayed.longitude = 24.1;
    replayed.latitude = 56.2;
    replayed.satellites = 6;
    const int before = invalidations;
    // SetFix takes the replayed position as the current one, clears the lost flag and asks for
    // exactly one redraw.
    core.SetFix(replayed);
    EXPECT_FALSE(core.IsGpsLost());
    EXPECT_EQ(core.GetFix().longitude, 24.1);
    EXPECT_EQ(core.GetFix().satellites, 6);
    EXPECT_EQ(invalidations, before + 1);
}

TEST_F(MainFrameCoreTest, PrivateMessages)
{
    struct Case {
        unsigned message;
        intptr_t withExtension;
        intptr_t without;
    };
    // Messages 0x403 to 0x406 reach the extension with their own value as the code (0x403 is
    // 1027), so the answers run from 10270 to 10300. 0x408 answers 1 with or without an extension,
    // and the rest answer 0.
    const Case cases[] = {
        {0x401, 0, 0},     {0x402, 0, 0},     {0x403, 10270, 0}, {0x404, 10280, 0}, {0x405, 10290, 0},
        {0x406, 10300, 0}, {0x408, 1, 1},     {0x409, 0, 0},     {0x40A, 0, 0},
    };
    {
        // Scoped so that its destructor unregisters it before the second loop.
        CMessageExtension extension;
        for (const Case& c : cases)
            EXPECT_EQ(core.OnMessage(c.message, 7, -3), c.withExtension) << std::hex << c.message;
        EXPECT_EQ(extension.calls, (Log{"1027 7 -3", "1028 7 -3", "1029 7 -3", "1030 7 -3"}));
    }
    for (const Case& c : cases)
        EXPECT_EQ(core.OnMessage(c.message, 7, -3), c.without) << std::hex << c.message;
    // Both terminal entries carry wParam 7, and none of the messages starts a timer or sets a fix.
    EXPECT_EQ(hooks.log, (Log{"terminal 7", "terminal 7"}));
    EXPECT_TRUE(timers.running.empty());
    EXPECT_FALSE(core.GetFix().HasPosition());
}

TEST_F(MainFrameCoreTest, StartAndStop)
{
    // The fixture's fake port makes a start possible; without a receiver, as in
    // MainFrameCoreNoReceiver, both answers are false.
    EXPECT_TRUE(core.CanStartGps());
    EXPECT_FALSE(core.CanStopGps());
    core.OnMessage(WM_GPS_NEW_FIX, 0, 0);
    hooks.log.clear();

    // A port that fails to open leaves only the replay closed and the fix cleared, and the start
    // command stays available.
    port.opens = false;
    core.StartGps();
    EXPECT_EQ(hooks.log, (Log{"close replay"}));
    EXPECT_FALSE(core.GetFix().HasPosition());
    EXPECT_TRUE(core.CanStartGps());

    port.opens = true;
    core.StartGps();
    // The port is opened with the frame's window and WM_GPS_NEW_FIX, so the port can post fixes to
    // that window as that message.
    EXPECT_EQ(port.opened, &window);
    EXPECT_EQ(port.openMessage, WM_GPS_NEW_FIX);
    EXPECT_FALSE(core.CanStartGps());
    EXPECT_TRUE(core.CanStopGps());
    EXPECT_EQ(hooks.log.back(), "show status");

    core.OnMessage(WM_GPS_NEW_FIX, 0, 0);
    invalidations = 0;
    // Stopping closes the port, kills the watchdog, clears the fix and redraws once.
    core.StopGps();
    EXPECT_FALSE(port.open);
    EXPECT_FALSE(timers.IsRunning(4));
    EXPECT_EQ(core.GetWatchdogId(), 0);
    EXPECT_FALSE(core.GetFix().HasPosition());
    EXPECT_EQ(invalidations, 1);
    EXPECT_EQ(hooks.log.back(), "hide status");
    EXPECT_TRUE(core.CanStartGps());

    // A fix posted before the stop and taken after it stays away.
    core.OnMessage(WM_GPS_NEW_FIX, 0, 0);
    // After the stop the core drops the late fix: it gets no position, no watchdog, no status
    // change and no redraw.
    EXPECT_FALSE(core.GetFix().HasPosition());
    EXPECT_FALSE(timers.IsRunning(4));
    EXPECT_EQ(hooks.log.back(), "hide status");
    EXPECT_EQ(invalidations, 1);
}

TEST_F(MainFrameCoreTest, GpsStartBeginsFromNoFix)
{
    // The last fix of a replay, as it was left.
    CGpsPosition replayed;
    replayed.longitude = 25.2797;
    replayed.latitude = 54.6872;
    replayed.speed = 41;
    replayed.course = 90;
    replayed.time = 1714723200;
    replayed.satellites = 8;
    replayed.valid = true;
    // A replayed fix left in the core, which StartGps must clear.
    core.SetFix(replayed);
    hooks.log.clear();

    core.StartGps();
    ASSERT_TRUE(port.open);
    const CGpsPosition& fix = core.GetFix();
    // Every field is back at its no-fix value: satellites -1, speed and course 0, and time
    // kNoTime.
    EXPECT_FALSE(fix.HasPosition());
    EXPECT_FALSE(fix.valid);
    EXPECT_EQ(fix.satellites, -1);
    EXPECT_EQ(fix.speed, 0);
    EXPECT_EQ(fix.course, 0);
    EXPECT_EQ(fix.time, CGpsPosition::kNoTime);
    EXPECT_EQ(hooks.log, (Log{"close replay", "new trail", "status unset", "show status"}))
        << "the window shows no fix";
    EXPECT_FALSE(timers.IsRunning(4)) << "no fix, nothing to lose";
}

// The receiver was unplugged: its reader ended without a stop.
TEST_F(MainFrameCoreTest, AReceiverThatHungUpStopsTheGpsAndSaysSoOnce)
{
    CScriptedUserServices ui;
    core.StartGps();
    core.OnMessage(WM_GPS_NEW_FIX, 0, 0);
    ASSERT_TRUE(core.CanStopGps());
    hooks.log.clear();
    invalidations = 0;

    // The fake reader has ended, so the port-lost notice is taken as real.
    port.reading = false;
    // The notice answers 0 and stops the GPS just as StopGps does, and the user gets exactly one
    // message.
    EXPECT_EQ(core.OnMessage(WM_GPS_PORT_LOST, 0, 0), 0);
    EXPECT_FALSE(port.open);
    EXPECT_TRUE(core.CanStartGps());
    EXPECT_FALSE(core.CanStopGps());
    EXPECT_FALSE(timers.IsRunning(4));
    EXPECT_FALSE(core.GetFix().HasPosition());
    EXPECT_EQ(invalidations, 1);
    EXPECT_EQ(hooks.log, (Log{"hide status"}));
    ASSERT_EQ(ui.messages.size(), 1u);
    // The expected text is converted from UTF-8 to CP1257 before the comparison.
    EXPECT_EQ(ui.messages[0].text, Utf8ToCp1257("Ryšys su GPS imtuvu nutrūko. Stebėjimas baigtas: prijungę imtuvą, "
                                                "vėl pasirinkite \"Pradėti stebėjimą\"."));

    // Said once; a notice of a reader that ended before a new start is old news.
    core.OnMessage(WM_GPS_PORT_LOST, 0, 0);
    port.reading = true;
    // After a new start with a live reader, a stale port-lost notice leaves the port open and
    // shows nothing.
    core.StartGps();
    core.OnMessage(WM_GPS_PORT_LOST, 0, 0);
    EXPECT_TRUE(port.open);
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST(MainFrameCoreNoReceiver, GpsCommandsHaveNothingToDo)
{
    CFakeTimers timers;
    CNoWindow window;
    CMainFrameCore core(timers, window);
    // Without a fake receiver port, neither start nor stop is offered.
    EXPECT_FALSE(core.CanStartGps());
    EXPECT_FALSE(core.CanStopGps());
    core.StartGps();
    // Fixes of the emulation still keep the watchdog.
    EXPECT_EQ(core.OnMessage(WM_GPS_NEW_FIX, 0, 0), 1);
    EXPECT_TRUE(timers.IsRunning(4));
}

TEST(MainFrameCoreProfile, TimeCorrectionAndViewType)
{
    CTempDir dir;
    CAppProfile& profile = CAppProfile::Instance();
    // The profile is one shared instance. Pointing it at a temporary file keeps the test away from
    // any other file, and the empty path at the end undoes this for later tests.
    profile.SetFilePathForTesting(dir.File("Drel.ini"));
    CFakeTimers timers;
    CNoWindow window;
    CMainFrameCore core(timers, window);
    profile.WriteInt("GPS", "TimeCorrection", 3);
    profile.WriteInt("Map List", "View Type", 2);
    core.ReadProfile();
    EXPECT_EQ(core.GetTimeCorrection(), 3);
    EXPECT_EQ(core.GetMapListViewType(), 2);
    profile.WriteInt("GPS", "TimeCorrection", 40);
    core.ReadProfile();
    // ReadProfile does not take the stored value as it is: 40 comes back as 12.
    EXPECT_EQ(core.GetTimeCorrection(), 12);
    core.SetMapListViewType(1);
    core.WriteProfile();
    // WriteProfile stores the view type under Map List, View Type.
    EXPECT_EQ(profile.GetInt("Map List", "View Type", 0), 1);
    profile.SetFilePathForTesting("");
}

} // namespace
