/*
 * Drives the progress windows through Qt the way a user and an operation would. Each test builds a
 * CProgressDlg or CDoubleProgressDlg over a shown owner widget. It then checks what Create does to
 * the owner, how cancel requests reach CheckCancel, how ranges, positions and steps reach the
 * QProgressBar controls, and that the shell's user services hand out these windows. Bar values are
 * read through WaitFor because an update may only appear once events are processed.
 */
#include "shell/widgets/ProgressDlg.h"

#include "core/Shape.h"
#include "platform/UserServices.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/MessageBox.h"
#include "shell/widgets/ShellUserServices.h"
#include "tests/shell/widgets/ShellWidgetSupport.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace {

// A window whose layout the program does not have.
class CMissingTemplateDlg : public CProgressDlg {
public:
    // Create on this object must return false without showing the window or touching the owner, as
    // the first test checks.
    CMissingTemplateDlg() : CProgressDlg(0, 125, 9999) {}
};

// Base classes are constructed before members, so CWithApplication is in place before the owner
// widget is built.
class ProgressDlgTest : public ::testing::Test, private CWithApplication {
protected:
    ProgressDlgTest()
    {
        // The owner is shown and exposed first so a dialog created over it has a real top-level
        // window to disable; child belongs to owner and lets tests hand Create a widget that is
        // not itself a window.
        owner.resize(400, 300);
        owner.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&owner));
        child = new QWidget(&owner);
    }
    // Runs after every test, including the ones that never installed the services, so no test
    // leaves them installed for the next.
    ~ProgressDlgTest() override { RemoveShellUserServices(); }

    static QProgressBar* Bar(CProgressDlg& dlg, int id) { return FindControl<QProgressBar>(&dlg, id); }
    // The bar shows the value, at once or once the program waits.
    static bool Shows(QProgressBar* bar, int value)
    {
        return WaitFor([&] { return bar->value() == value; });
    }
    static void Press(CProgressDlg& dlg, Qt::Key key) { QTest::keyClick(&dlg, key); }

    QWidget owner;
    QWidget* child;
};

// Create disables the owner while the window exists. DestroyWindow or destruction enables it
// again, also when destruction happens during stack unwinding.
TEST_F(ProgressDlgTest, OwnerDisabledWhileItShowsAlsoWhenTheOperationThrows)
{
    {
        CProgressDlg dlg;
        ASSERT_TRUE(dlg.Create(child));
        // Handed the child widget, Create resolves the owner to the child's top-level window.
        EXPECT_EQ(dlg.GetOwner(), &owner);
        EXPECT_FALSE(owner.isEnabled());
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(dlg.isEnabled());
        EXPECT_EQ(dlg.windowTitle(), "Skaičiuojama...");
        EXPECT_EQ(FindControl<QPushButton>(&dlg, IDCANCEL)->text(), "Nutraukti");
        // A second Create on a window that already exists fails and leaves everything as it was.
        EXPECT_FALSE(dlg.Create(child));
        dlg.DestroyWindow();
        EXPECT_TRUE(owner.isEnabled());
        EXPECT_FALSE(dlg.isVisible());
        // After DestroyWindow the same object can be created again, and the owner is disabled
        // again.
        ASSERT_TRUE(dlg.Create(child));
        EXPECT_FALSE(owner.isEnabled());
    }
    // Leaving the block destroys dlg, which enables the owner without any explicit DestroyWindow.
    EXPECT_TRUE(owner.isEnabled());

    try {
        CProgressDlg dlg(126);
        ASSERT_TRUE(dlg.Create(&owner));
        EXPECT_FALSE(owner.isEnabled());
        // The throw unwinds through dlg's destructor, and that destructor is what restores the
        // owner checked after the catch.
        throw std::runtime_error("the operation failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(owner.isEnabled());

    // An owner disabled before stays so.
    owner.setEnabled(false);
    {
        CProgressDlg dlg;
        ASSERT_TRUE(dlg.Create(&owner));
    }
    EXPECT_FALSE(owner.isEnabled());
    owner.setEnabled(true);

    // A window that cannot be made leaves the owner as it was.
    CMissingTemplateDlg missing;
    EXPECT_FALSE(missing.Create(&owner));
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_FALSE(missing.isVisible());
    EXPECT_FALSE(missing.IsCreated());

    // Without an owner nothing is disabled.
    CProgressDlg alone;
    // A null owner is accepted: Create succeeds and disables nothing.
    EXPECT_TRUE(alone.Create(nullptr));
    EXPECT_TRUE(owner.isEnabled());
}

// Each press only sets a request. CheckCancel returns it once and clears it, so two clicks give
// one true. The window stays open until the operation ends it.
TEST_F(ProgressDlgTest, CancelIsReportedOnceAndOnlyAskedFor)
{
    CProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(&owner));
    auto* cancel = FindControl<QPushButton>(&dlg, IDCANCEL);
    EXPECT_FALSE(dlg.CheckCancel());
    cancel->click();
    cancel->click();
    EXPECT_TRUE(dlg.CheckCancel());
    EXPECT_FALSE(dlg.CheckCancel());
    EXPECT_TRUE(dlg.isVisible());

    // Enter on the focused button does not press it.
    QTest::keyClick(cancel, Qt::Key_Return);
    QTest::keyClick(cancel, Qt::Key_Enter);
    Press(dlg, Qt::Key_Return);
    EXPECT_FALSE(dlg.CheckCancel());
    // Escape asks for a cancel just as the button does, and the window stays visible.
    Press(dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.CheckCancel());
    // close() is turned into a cancel request too; the window is not hidden by it.
    dlg.close();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.CheckCancel());
    EXPECT_FALSE(dlg.CheckCancel());
}

// Values above 65535 reach the bar unchanged, so the dialog forwards full int ranges to
// QProgressBar.
TEST_F(ProgressDlgTest, RangesPastSixteenBits)
{
    CProgressDlg dlg;
    dlg.SetRange(0, 200000);
    ASSERT_TRUE(dlg.Create(&owner));
    QProgressBar* bar = Bar(dlg, 1003);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 200000);
    // SetRange alone leaves the position at the lower bound 0.
    EXPECT_TRUE(Shows(bar, 0)) << bar->value();
    // The range changes on the live window; 70000 lies within -5..100000.
    dlg.SetRange(-5, 100000);
    dlg.SetPos(70000);
    EXPECT_TRUE(Shows(bar, 70000)) << bar->value();
    dlg.SetStep(20000);
    dlg.StepIt();
    // 70000 plus a step of 20000 gives 90000.
    EXPECT_TRUE(Shows(bar, 90000)) << bar->value();
    dlg.StepIt();
    // 90000 + 20000 = 110000 is past the upper bound, so the bar stops at 100000 and does not
    // wrap.
    EXPECT_TRUE(Shows(bar, 100000)) << bar->value();
    dlg.SetPos(-100);
    // -100 is below the lower bound -5, so the shown position is clamped to -5.
    EXPECT_TRUE(Shows(bar, -5)) << bar->value();
    dlg.SetRange(0, 2147483647);
    dlg.SetPos(2147483600);
    dlg.SetStep(1000);
    // 2147483600 + 1000 does not fit in an int; the bar shows the maximum 2147483647 and does not
    // go negative.
    dlg.StepIt();
    EXPECT_TRUE(Shows(bar, 2147483647)) << bar->value();
}

// The double window keeps its first bar for the caller and exposes SecondBar() as the progress
// object that CShape::Buffer advances and checks for cancel.
TEST_F(ProgressDlgTest, TheBufferDrivesTheSecondBarOfTheDoubleWindow)
{
    CDoubleProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(&owner));
    EXPECT_EQ(dlg.windowTitle(), "Skaičiuojama...");
    dlg.SetRange(0, 3);
    dlg.SetStep(1);
    dlg.StepIt();
    dlg.SetText("Objektas 2 i\xF0 3");
    EXPECT_EQ(FindControl<QLabel>(&dlg, 1005)->text(), "Objektas 2 iš 3");
    // Range 0..3 with step 1 and one StepIt puts the first bar at 1.
    EXPECT_TRUE(Shows(Bar(dlg, 1003), 1)) << Bar(dlg, 1003)->value();

    CShape line;
    const int points = 300;
    // A zigzag of 300 points whose y alternates between 0 and 3.
    for (int i = 0; i < points; ++i)
        line.AddPoint(CMapPoint{i * 1.0, (i % 2) * 3.0});
    CShape zone;
    // The buffer reports to the second bar. A true result means it ran to the end without a
    // cancel.
    ASSERT_TRUE(line.Buffer(0.5, 1, 1, zone, CShape::kBufferBand, &dlg.SecondBar(), true, true));
    QProgressBar* second = Bar(dlg, 1004);
    // Buffer sets the second bar's range to twice the point count, here 600.
    EXPECT_TRUE(WaitFor([&] { return second->maximum() == 2 * points; })) << second->maximum();
    // A value past 300 shows the buffer got beyond half of its reported work.
    EXPECT_TRUE(WaitFor([&] { return second->value() > points; })) << second->value();
    // The first bar is the caller's.
    EXPECT_TRUE(Shows(Bar(dlg, 1003), 1)) << Bar(dlg, 1003)->value();
    SaveScreenshot(dlg, "progress-double");

    // Both bars take ranges past 16 bits.
    dlg.SecondBar().SetRange(0, 100000);
    dlg.SecondBar().SetPos(70000);
    EXPECT_TRUE(Shows(second, 70000)) << second->value();
    dlg.SetRange(0, 1000000);
    dlg.SetPos(999999);
    EXPECT_TRUE(Shows(Bar(dlg, 1003), 999999)) << Bar(dlg, 1003)->value();

    // Cancel stops the buffer at its next check.
    FindControl<QPushButton>(&dlg, IDCANCEL)->click();
    // With a cancel request pending, Buffer sees it at its next check and returns false.
    EXPECT_FALSE(line.Buffer(0.5, 1, 1, zone, CShape::kBufferBand, &dlg.SecondBar(), true, true));
}

// A step costs what the work costs: the messages are let through a few
// times a second however many steps there are, the button still cancels,
// and the last state shows once the program waits.
TEST_F(ProgressDlgTest, MessagesAreLetThroughByTimeNotAtEveryStep)
{
    CDoubleProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(&owner));
    int turns = 0;
    // awake is emitted each time the event dispatcher wakes, so turns counts how often the dialog
    // let events through during the loop.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &dlg, [&] { ++turns; });
    constexpr int kSteps = 20000;
    dlg.SetRange(0, kSteps);
    dlg.SetStep(1);
    const auto start = std::chrono::steady_clock::now();
    // 20000 outer steps, each with ten inner steps, give 220000 calls that could each process
    // events if none were throttled.
    for (int i = 0; i < kSteps; ++i) {
        dlg.SecondBar().SetRange(0, 10);
        for (int k = 0; k < 10; ++k)
            dlg.SecondBar().StepIt();
        dlg.StepIt();
        EXPECT_FALSE(dlg.CheckCancel());
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // One turn at the start and one each tenth of a second after it; the dispatcher may wake twice a turn.
    EXPECT_LE(turns, 2 * (elapsed.count() / 100 + 2)) << elapsed.count() << " ms";
    // Throttled updates must still leave the final values visible once events run: 20000 on the
    // first bar and 10 on the second.
    EXPECT_TRUE(Shows(Bar(dlg, 1003), kSteps)) << Bar(dlg, 1003)->value();
    EXPECT_TRUE(Shows(Bar(dlg, 1004), 10)) << Bar(dlg, 1004)->value();

    // A press that waits in the queue reaches the operation.
    auto* cancel = FindControl<QPushButton>(&dlg, IDCANCEL);
    // A zero-delay singleShot queues the click, so it runs only when the dialog next processes
    // events from inside StepIt.
    QTimer::singleShot(0, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
    bool cancelled = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The ten-second limit keeps the test from hanging if the queued press never gets delivered.
    while (!cancelled && std::chrono::steady_clock::now() < until) {
        dlg.StepIt();
        cancelled = dlg.CheckCancel();
    }
    EXPECT_TRUE(cancelled);
}

// Once the shell services are installed, CreateProgress returns a CProgressDlg owned by the active
// window. Message boxes go through the shell's own box or through a handler given at install.
TEST_F(ProgressDlgTest, InstalledServicesShowTheWindowsOfTheShell)
{
    owner.activateWindow();
    // CreateProgress takes the active window as its owner, so the owner is activated first.
    QApplication::setActiveWindow(&owner);
    InstallShellUserServices();
    {
        std::unique_ptr<IProgress> progress = UserServices().CreateProgress(0);
        ASSERT_TRUE(progress);
        auto* dlg = dynamic_cast<CProgressDlg*>(progress.get());
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->GetOwner(), &owner);
        EXPECT_FALSE(owner.isEnabled());
        progress->SetRange(0, 10);
        progress->SetPos(4);
        SaveScreenshot(*dlg, "progress");
    }
    // Destroying the progress through its unique_ptr enables the owner again.
    EXPECT_TRUE(owner.isEnabled());

    // Messages in the program's own box, captioned with the application's name.
    QCoreApplication::setApplicationName("Drel Lite");
    QString caption, text;
    // The box is modal, so the check runs from a queued timer inside the box's event loop and
    // presses No to end it.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box) {
            caption = box->windowTitle();
            FindControl<QPushButton>(box, IDNO)->click();
        }
    });
    EXPECT_EQ(AppMessageBox("Pa\xF0" "alinti?", MB_YESNO), IDNO);
    EXPECT_EQ(caption, "Drel Lite");

    // The application's own handler takes them once start-up hands it in.
    std::vector<std::string> shown;
    // Installing again with a handler routes every message to it, passing the text, the box type
    // and a help id.
    InstallShellUserServices([&](const std::string& message, unsigned type, unsigned helpId) {
        shown.push_back(message + " " + std::to_string(type) + " " + std::to_string(helpId));
        return IDYES;
    });
    EXPECT_TRUE(AskYesNo("Tikrai?"));
    // The handler saw the question with the type AskYesNo passes and help id 0, and its IDYES
    // answer made AskYesNo return true.
    EXPECT_EQ(shown, std::vector<std::string>{"Tikrai? 36 0"});
    RemoveShellUserServices();
    // With the services removed, the box answers No without reaching the handler, so the log keeps
    // one entry.
    EXPECT_EQ(AppMessageBox("Headless", MB_YESNO), IDNO);
    EXPECT_EQ(shown.size(), 1u);
}

} // namespace
