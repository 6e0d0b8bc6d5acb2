// Dialog 310 on the offscreen platform, its controls found by their ids:
// the field combos, the edits they enable, the start time both ways and
// what OK leaves in the task.

#include "platform/Codepage.h"
#include "routing/PlanningTask.h"
#include "routing/widgets/PlanningTaskDlg.h"
#include "shell/widgets/ControlIds.h"
#include "tests/routing/ClientLayer.h"
#include "tests/shell/widgets/ShellWidgetSupport.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The fixture's members are built in declaration order: the temp folder before the layer whose
// path is made from it, and the dialog last, once the task holds the values it starts from.
class PlanningTaskDlgTest : public ::testing::Test, public CWithApplication {
protected:
    PlanningTaskDlgTest() : layer("Klientai", dir.File("klientai.gdb"), CLayer::kPoint)
    {
        WriteClients(layer.GetPath(), {{0, 0, "1", "s"}});
        task.layer = &layer;
        task.routeField = "mars";
        task.flagField = "NERA";
        task.numberField = "NR";
        task.timeField.clear();
        // 25 * 60 + 5 is 1505 minutes, more than a day; the start edit is expected to show it as
        // 01:05, since 1505 - 1440 = 65 minutes.
        task.startTime = 25 * 60 + 5;
        task.lengthField = "ILGIS";
        task.addSeg = 1;
        task.taskId = 2;
        // The test reads its results back from task, so OK is expected to write into this same
        // object.
        dialogOwner = std::make_unique<CPlanningTaskDlg>(task);
    }

    QComboBox* Combo(int id) { return FindControl<QComboBox>(&dialog(), id); }
    QLineEdit* Edit(int id) { return FindControl<QLineEdit>(&dialog(), id); }
    // An ASSERT here returns only from Ok, so with no button the caller's later checks still run
    // and fail.
    void Ok()
    {
        auto* ok = FindControl<QAbstractButton>(&dialog(), 1);
        ASSERT_TRUE(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
    }

    CScriptedUserServices user;
    CTempDir dir;
    CLayer layer;
    CPlanningTask task;
    std::unique_ptr<CPlanningTaskDlg> dialogOwner;
    CPlanningTaskDlg& dialog() { return *dialogOwner; }
};

TEST_F(PlanningTaskDlgTest, CombosEditsAndOk)
{
    dialog().show();
    QCoreApplication::processEvents();
    SaveScreenshot(dialog(), "planning-task-310");
    EXPECT_EQ(dialog().windowTitle(), QString::fromUtf8("Klientų apvažiavimo uždavinio parametrai"));
    EXPECT_GE(dialog().frameGeometry().width(), CaptionFrameWidth(dialog())) << "the whole title shows";
    EXPECT_EQ(FindControl<QLabel>(&dialog(), 1059)->text(), "Klientai");
    for (int id : {1012, 1021, 1022, 1024}) {
        ASSERT_TRUE(Combo(id)) << id;
        ASSERT_EQ(Combo(id)->count(), 8) << id;
        EXPECT_EQ(Combo(id)->itemText(0), QString::fromUtf8("<Nėra>")) << id;
    }
    // "mars" and "NR" come back as "Mars" and "Nr", so the combos match field names regardless of
    // case and show the layer's own spelling.
    EXPECT_EQ(Combo(1012)->currentText(), "Mars");
    EXPECT_EQ(Combo(1021)->currentIndex(), 0);
    EXPECT_EQ(Combo(1022)->currentText(), "Nr");
    EXPECT_EQ(Combo(1024)->currentIndex(), 0);
    EXPECT_EQ(Edit(1009)->text(), "01:05");
    EXPECT_TRUE(Edit(1017)->isEnabled());
    EXPECT_TRUE(Edit(1008)->isEnabled());
    EXPECT_FALSE(Edit(1009)->isEnabled());
    EXPECT_FALSE(Edit(1010)->isEnabled());

    // Picking the fifth entry as the time field and none as the route field turns the start and
    // per-hour edits on and 1017 off.
    Combo(1024)->setCurrentIndex(4);
    Combo(1012)->setCurrentIndex(0);
    EXPECT_TRUE(Edit(1009)->isEnabled());
    EXPECT_TRUE(Edit(1010)->isEnabled());
    EXPECT_FALSE(Edit(1017)->isEnabled());

    // "25:75" is taken as it stands and stored as 75, as checked after the second OK.
    Edit(1009)->setText("25:75");
    Edit(1010)->setText("0");
    Ok();
    EXPECT_TRUE(dialog().isVisible()); // no clients per hour, no times to compute
    EXPECT_EQ(user.MessageIds().size(), 1u);
    Edit(1010)->setText("7");
    Edit(1008)->setText("5");
    Ok();
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(task.startTime, 75);
    EXPECT_EQ(task.clientsPerHour, 7);
    EXPECT_EQ(task.step, 5);
    // Fields whose combo sits on the none entry come back empty; lengthField, addSeg and taskId,
    // set in the fixture and touched by no control here, are expected to be empty or zero after
    // OK.
    EXPECT_EQ(task.routeField, "");
    EXPECT_EQ(task.flagField, "");
    EXPECT_EQ(task.numberField, "Nr");
    EXPECT_EQ(task.timeField, "Laikas");
    EXPECT_EQ(task.lengthField, "");
    EXPECT_EQ(task.addSeg, 0);
    EXPECT_EQ(task.taskId, 0);
}

TEST_F(PlanningTaskDlgTest, TheStepStaysWhereEveryStopNumberIsAnInt)
{
    dialog().show();
    const struct {
        const char* step;
        bool taken;
    } cases[] = {{"2147483647", false}, {"1000001", false}, {"0", false}, {"-10", false}, {"1000000", true}};
    // Every case runs on the one shown dialog; the accepted value comes last because accepting
    // closes the dialog, while each refused case expects it still open.
    for (const auto& c : cases) {
        // Cleared each round so the single message checked belongs to this value alone.
        user.messages.clear();
        Edit(1008)->setText(c.step);
        Ok();
        EXPECT_EQ(dialog().isVisible(), !c.taken) << c.step;
        if (c.taken) {
            EXPECT_EQ(task.step, 1000000);
            EXPECT_TRUE(user.messages.empty());
        } else {
            ASSERT_EQ(user.messages.size(), 1u) << c.step;
            // Messages are held in code page 1257, so the text is converted before comparing; the
            // cases and the message put the allowed range at 1 to 1000000.
            EXPECT_EQ(Cp1257ToUtf8(user.messages[0].text), "Įveskite sveikąjį skaičių nuo 1 iki 1000000.") << c.step;
        }
    }
}

} // namespace
