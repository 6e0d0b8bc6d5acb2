// The GPS part in the running program over the demo town: live fixes
// recorded and drawn, the demo track replayed from the playback bar, the
// track dialogs and the saved track as a layer.

#include "tests/gps/widgets/app/GpsAppFixture.h"

#include "core/DbfTable.h"
#include "gps/GpsContext.h"
#include "gps/GpsReceiverPort.h"
#include "gps/widgets/GpsInstall.h"
#include "layers/Layer.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "platform/IniFile.h"
#include "platform/QtText.h"
#include "platform/Strings.h"
#include "shell/MainFrameBarTable.h"
#include "shell/MainToolbars.h"
#include "shell/ToolbarBoxes.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/CustomToolBar.h"
#include "shell/widgets/MainFrameBars.h"
#include "shell/widgets/MapFrame.h"
#include "tests/shell/FakeGps.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <numbers>

namespace {

// The GPS part's own clock, the replay and the demo track.
class GpsProgramTest : public CGpsAppFixture {
protected:
    // The GPS context reads time only from the fixture's now, so the recorder and the replay see
    // the clock move only when a test adds to it. Tick and the fix loops add 1000 per step.
    GpsProgramTest() { GetGpsContext()->SetClock([this] { return now; }); }

    CTrackReplay& Replay() { return GetGpsContext()->Replay(); }
    // The first layer in layer order whose type is track, or null when the map has none. Tests
    // assert it is not null before they use it.
    CLayer* TrackLayer()
    {
        for (int i = 0; i < Map().GetLayerCount(); ++i)
            if (Map().GetLayer(i)->GetType() == CLayer::kTrack)
                return Map().GetLayer(i);
        return nullptr;
    }
    // The playback bar's point box shows one-based numbers, so a current index of 4 reads "5".
    std::string Counter() { return MainToolbars().FindBox(kReplayPointBox)->GetText(); }
    // The clock moves one second before the replay timer fires, so each call lets the replay move
    // as far as its speed factor makes of that second.
    void Tick()
    {
        now += 1000;
        frame->OnTimer(CMainFrameCore::kReplayTimer);
    }
    // Enabled, in this order: close, pause, continue, rewind, next, previous, last.
    std::vector<bool> PlaybackEnabling()
    {
        std::vector<bool> enabled;
        // The ids follow the order given in the comment above, so the expected vectors in the
        // tests read close, pause, continue, rewind, next, previous, last.
        for (const int id : {30426, 30424, 30425, 30428, 30616, 30615, 30617})
            enabled.push_back(IsEnabled(id));
        return enabled;
    }

    int64_t now = 1000000;
};

TEST_F(GpsProgramTest, ALiveFixIsSavedInTheUserFolderAndDrawnWithTrailAndArrow)
{
    // The user's GPS.ini is written before the program starts, so the recorder begins with
    // SaveTrack=1; without it there would be no Track0001.trk to open further down.
    WriteWholeFile(UserFile("GPS.ini"), "[Track]\r\nSaveTrack=1\r\n");
    ASSERT_TRUE(StartOn(DemoMapPath()));
    ASSERT_TRUE(Run(30303));
    ASSERT_TRUE(port.open);
    std::vector<CMapPoint> fixes;
    for (int i = 0; i < 4; ++i) {
        // Each fix lies 0.03 of the map further east at the same height, so the trail is a level
        // line, and course 90 puts the arrow east of the last fix.
        const CMapPoint p = GeoAt(0.40 + 0.03 * i, 0.5);
        fixes.push_back(p);
        port.fix.longitude = p.x;
        port.fix.latitude = p.y;
        port.fix.speed = 30;
        port.fix.course = 90;
        port.fix.valid = true;
        port.fix.satellites = 7;
        port.fix.time = MakeUtcTime(2024, 5, 3, 8, 0, i);
        // PostMessage only queues the message. Waiting until the core's fix has this longitude
        // makes sure each fix is handled before the next one overwrites port.fix.
        frame->PostMessage(WM_GPS_NEW_FIX, 0, 0);
        ASSERT_TRUE(WaitFor([&] { return frame->Core().GetFix().longitude == p.x; }));
        now += 1000;
    }
    CDbfTable track;
    ASSERT_TRUE(track.Open(UserFile("Tracks/Track0001.trk")));
    // There is one record per posted fix: four fixes give four records.
    EXPECT_EQ(track.GetRecordCount(), 4);

    const QImage picture = ViewPicture();
    const CPoint last = ClientOfGeo(fixes.back());
    const CPoint before = ClientOfGeo(fixes[2]);
    // The arrow is drawn 16 pixels from the vehicle along the course. Course 90 gives (x + 16, y),
    // the same offset the replay test derives from sine and cosine.
    EXPECT_TRUE(RedNear(picture, CPoint(last.x + 16, last.y))) << "the arrow east of the vehicle";
    // The midpoint of the last two fixes lies on the segment between them, so red there shows the
    // trail and not only the arrow.
    EXPECT_TRUE(RedNear(picture, CPoint((last.x + before.x) / 2, (last.y + before.y) / 2))) << "the trail";
    SaveScreenshot(*frame, "gps-live-fix");
    // shown collects the message boxes the program raised; it stays empty when nothing went wrong.
    EXPECT_TRUE(shown.empty());
}

// A receiver plugged in again: the new start's trail begins at its own
// first fix, with no line across the town from the last session's last.
TEST_F(GpsProgramTest, ANewStartBeginsANewTrail)
{
    ASSERT_TRUE(StartOn(DemoMapPath()));
    // The lambda returns whether the core took the fix within WaitFor's time, so each call can be
    // asserted.
    const auto send = [&](const CMapPoint& p) {
        port.fix.longitude = p.x;
        port.fix.latitude = p.y;
        port.fix.valid = true;
        port.fix.satellites = 7;
        frame->PostMessage(WM_GPS_NEW_FIX, 0, 0);
        return WaitFor([&] { return frame->Core().GetFix().longitude == p.x; });
    };
    ASSERT_TRUE(Run(30303));
    ASSERT_TRUE(send(GeoAt(0.2, 0.2)));
    ASSERT_TRUE(send(GeoAt(0.25, 0.2)));
    ASSERT_EQ(GetGpsContext()->Recorder().Trail().size(), 2u);
    // Run(30305) stops following the receiver, as the closed port asserted next shows; 30303 opens
    // it again.
    ASSERT_TRUE(Run(30305));
    ASSERT_FALSE(port.open);

    ASSERT_TRUE(Run(30303));
    ASSERT_TRUE(port.open);
    const CMapPoint again = GeoAt(0.8, 0.8);
    ASSERT_TRUE(send(again));
    // After the stop and the new start, the trail holds only the new fix. If the trail carried
    // over, it would hold three points, with a line back to GeoAt(0.25, 0.2).
    EXPECT_EQ(GetGpsContext()->Recorder().Trail(), std::deque<CMapPoint>{again});
}

TEST_F(GpsProgramTest, TheDemoTrackReplaysFromThePlaybackBar)
{
    ASSERT_TRUE(StartOn(DemoMapPath()));
    CLayer* track = TrackLayer();
    ASSERT_TRUE(track);
    // Before any track is loaded, all seven playback commands are disabled.
    EXPECT_EQ(PlaybackEnabling(), std::vector<bool>(7, false));
    ASSERT_TRUE(Replay().Load(*track));
    auto& bars = dynamic_cast<CMainFrameBars&>(MainToolbars());
    EXPECT_TRUE(bars.IsBarVisible(kPlaybackBar));
    // Loading sets the replay running: only close and pause are enabled, while continue and the
    // moves wait for a pause.
    EXPECT_EQ(PlaybackEnabling(), (std::vector<bool>{true, true, false, false, false, false, false}));

    for (int i = 0; i < 3; ++i)
        Tick();
    const int current = Replay().GetCurrent();
    // After three ticks the index is past 3, so each tick moved the replay by more than one fix.
    EXPECT_GT(current, 3);
    EXPECT_EQ(Counter(), std::to_string(current + 1));
    const QImage picture = ViewPicture();
    const GpsFix& fix = Replay().Fixes()[static_cast<size_t>(current)];
    const CPoint at = ClientOfGeo(CMapPoint(fix.longitude, fix.latitude));
    // The course is rounded to whole degrees, then turned into radians. Screen y grows downward,
    // so the tip sits at x + sin·16, y − cos·16. Course 0 gives (x, y − 16), north.
    const double course = std::round(fix.course) * std::numbers::pi / 180;
    EXPECT_TRUE(RedNear(picture, CPoint(at.x + static_cast<int>(std::lround(std::sin(course) * 16)),
                                        at.y - static_cast<int>(std::lround(std::cos(course) * 16)))))
        << "the arrow along the course";
    SaveScreenshot(*frame, "gps-replay-mid");
    SaveScreenshot(*bars.Bar(kPlaybackBar), "gps-replay-playback-bar");

    EXPECT_TRUE(Run(30424));
    // Once paused, pause is disabled and every other command is enabled.
    EXPECT_EQ(PlaybackEnabling(), (std::vector<bool>{true, false, true, true, true, true, true}));
    EXPECT_TRUE(Run(30616));
    // The next command moves one fix from where the pause left the replay.
    EXPECT_EQ(Replay().GetCurrent(), current + 1);
    EXPECT_TRUE(Run(30617));
    EXPECT_EQ(Replay().GetCurrent(), Replay().GetCount() - 1);
    EXPECT_EQ(Counter(), std::to_string(Replay().GetCount()));
    // The previous command goes back one from the last fix, to count − 2; rewind then returns to
    // index 0, shown as "1".
    EXPECT_TRUE(Run(30615));
    EXPECT_EQ(Replay().GetCurrent(), Replay().GetCount() - 2);
    EXPECT_TRUE(Run(30428));
    EXPECT_EQ(Replay().GetCurrent(), 0);
    EXPECT_EQ(Counter(), "1");

    // Enter in the counter goes to the fix typed.
    auto* point = FindControl<QLineEdit>(frame, kReplayPointBox);
    ASSERT_TRUE(point);
    point->setText("5");
    ASSERT_TRUE(FocusOn(point));
    QTest::keyClick(point, Qt::Key_Return);
    // The typed "5" is one-based, so Enter moves the replay to index 4.
    EXPECT_EQ(Replay().GetCurrent(), 4);

    EXPECT_TRUE(Run(30425));
    EXPECT_TRUE(Replay().IsRunning());
    EXPECT_TRUE(Run(30426));
    EXPECT_FALSE(bars.IsBarVisible(kPlaybackBar));
    EXPECT_EQ(PlaybackEnabling(), std::vector<bool>(7, false));
    // Closing the replay also clears the core's fix, so no position stays drawn.
    EXPECT_FALSE(frame->Core().GetFix().HasPosition());
    EXPECT_TRUE(shown.empty());
}

TEST_F(GpsProgramTest, LoopAndSpeedsFromTheMenus)
{
    ASSERT_TRUE(StartOn(DemoMapPath()));
    auto& actions = frame->Actions();
    // The loop command is enabled and toggles with no track loaded; the menu's check follows only
    // after UpdateAll.
    EXPECT_TRUE(IsEnabled(30429));
    EXPECT_TRUE(Run(30429));
    EXPECT_TRUE(Replay().GetLoop());
    actions.UpdateAll();
    EXPECT_TRUE(actions.Action(30429)->isChecked());
    EXPECT_TRUE(IsEnabled(30421));
    EXPECT_TRUE(Run(30423));
    // After command 30423 the speed factor is 100 and the speed combo shows index 4. 30423 is
    // checked and 30422 is not, so only one speed is checked at a time.
    EXPECT_EQ(Replay().GetSpeedFactor(), 100);
    EXPECT_EQ(FindControl<QComboBox>(frame, kReplaySpeedBox)->currentIndex(), 4) << "the speed combo follows";
    actions.UpdateAll();
    EXPECT_TRUE(actions.Action(30423)->isChecked());
    EXPECT_FALSE(actions.Action(30422)->isChecked());
}

TEST_F(GpsProgramTest, TrackParametersWriteGpsIni)
{
    ASSERT_TRUE(StartOn(DemoMapPath()));
    WithModal([&] { EXPECT_TRUE(Run(30416)); },
              [&](QWidget& dialog) {
                  EXPECT_EQ(GetControlId(&dialog), 368);
                  // Checkbox 1015 in dialog 368 turns on saving: after OK, GPS.ini holds
                  // SaveTrack=1 and the default track file name, and the file exists.
                  FindControl<QCheckBox>(&dialog, 1015)->setChecked(true);
                  FindControl<QAbstractButton>(&dialog, IDOK)->click();
              });
    CIniFile ini(UserFile("GPS.ini"));
    ASSERT_TRUE(ini.Load());
    EXPECT_EQ(ini.GetInt("Track", "SaveTrack", 0), 1);
    EXPECT_EQ(ini.GetString("Track", "TrackFileName"), "Tracks\\Track0001.trk");
    EXPECT_TRUE(PathExists(UserFile("Tracks/Track0001.trk")));
}

TEST_F(GpsProgramTest, TrackStatisticsOfTheSelectedTrackLayer)
{
    ASSERT_TRUE(StartOn(DemoMapPath()));
    // With no layer selected, the command shows message 1119 instead of the dialog.
    child->GetLegend()->SelectLayer(nullptr);
    EXPECT_TRUE(Run(30417));
    EXPECT_EQ(shown, std::vector<std::string>{LoadString(1119)});
    child->GetLegend()->SelectLayer(TrackLayer());
    std::string points;
    WithModal([&] { EXPECT_TRUE(Run(30417)); },
              [&](QWidget& dialog) {
                  EXPECT_EQ(GetControlId(&dialog), 370);
                  points = FromQString(FindControl<QLabel>(&dialog, 1059)->text());
                  SaveScreenshot(dialog, "gps-370-demo-track");
              });
    CDbfTable table;
    ASSERT_TRUE(TrackLayer()->OpenTable(table));
    // The statistics dialog's label 1059 shows the number of records in the track layer's table.
    EXPECT_EQ(points, std::to_string(table.GetRecordCount()));
}

TEST_F(GpsProgramTest, TheRecordedTrackIsSavedAsALayer)
{
    // A town of its own: the new layer's file goes beside the map.
    CDemoOptions options;
    // A map of its own in the test directory, so the saved layer's file is written beside it and
    // not beside the shared demo map.
    options.streets = 40;
    std::string error;
    ASSERT_TRUE(MakeDemoMap(dir.File("town/"), options, error)) << error;
    WriteWholeFile(UserFile("GPS.ini"), "[Track]\r\nSaveTrack=1\r\n");
    ASSERT_TRUE(StartOn(dir.File("town/") + CDemoMapWriter::kMapFile));
    ASSERT_TRUE(Run(30303));
    for (int i = 0; i < 3; ++i) {
        const CMapPoint p = GeoAt(0.5, 0.4 + 0.05 * i);
        port.fix.longitude = p.x;
        port.fix.latitude = p.y;
        port.fix.valid = true;
        port.fix.time = MakeUtcTime(2024, 5, 3, 9, 0, i);
        frame->PostMessage(WM_GPS_NEW_FIX, 0, 0);
        ASSERT_TRUE(WaitFor([&] { return frame->Core().GetFix().latitude == p.y; }));
    }
    const int layers = Map().GetLayerCount();
    ASSERT_TRUE(IsEnabled(30629));
    // answers supplies IDYES to the program's next question, which is whether to clear the
    // recorded track; the empty file checked at the end follows from that yes.
    answers = {IDYES};
    EXPECT_TRUE(Run(30629));
    ASSERT_EQ(Map().GetLayerCount(), layers + 1);
    CLayer* saved = nullptr;
    for (int i = 0; i < Map().GetLayerCount(); ++i)
        if (Map().GetLayer(i)->GetName().rfind("Track_", 0) == 0)
            saved = Map().GetLayer(i);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->GetType(), CLayer::kTrack);
    CDbfTable copy;
    ASSERT_TRUE(saved->OpenTable(copy));
    // The saved layer holds the three fixes posted above.
    EXPECT_EQ(copy.GetRecordCount(), 3);
    CDbfTable recorded;
    ASSERT_TRUE(recorded.Open(UserFile("Tracks/Track0001.trk")));
    EXPECT_EQ(recorded.GetRecordCount(), 0) << "cleared when the user said yes";
}

} // namespace
