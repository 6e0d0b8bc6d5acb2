// The map export (30024) and the HTML export (30359) in the program,
// through the settings installer, on the demo map.
#include "tests/shell/widgets/app/AppFixture.h"

#include "core/FileUtil.h"
#include "mapdoc/DrelView.h"
#include "platform/Codepage.h"
#include "platform/DC.h"
#include "platform/Path.h"
#include "settings/HtmlExport.h"
#include "settings/MapExport.h"
#include "settings/MapExportRules.h"
#include "settings/widgets/ExportCommands.h"
#include "settings/widgets/SettingsInstall.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/MainFrameBars.h"
#include "shell/widgets/MapFrame.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using Look = std::function<void(QWidget&)>;

// Each modal window the work opens, in turn, is looked at (and answered).
void AnswerModals(std::shared_ptr<std::vector<Look>> looks, size_t step, QWidget* previous, int tries = 0)
{
    // The first check runs as soon as the event loop turns, and each retry 10 ms later. The timers
    // fire inside the event loop of whatever modal window the work has opened, so the look runs
    // while the command is still blocked in it.
    QTimer::singleShot(tries ? 10 : 0, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        // Wait while no window is up, or while the one the previous step answered is still active
        // as it closes; 200 tries at 10 ms bound the wait to about two seconds.
        if ((!modal || modal == previous) && tries < 200)
            return AnswerModals(looks, step, previous, tries + 1);
        // When no window came, the step number tells which answer found none. The assertion
        // returns from this lambda only, so no later step is armed.
        ASSERT_TRUE(modal) << "step " << step;
        (*looks)[step](*modal);
        // The next step is armed only after this look ran, with this window as the one to skip, so
        // a window still closing is not answered twice.
        if (step + 1 < looks->size())
            AnswerModals(looks, step + 1, modal);
    });
}

// Runs the work with its windows answered in order, one look per window. The answering must be
// armed before run(), because run() blocks inside the first window's event loop and only the
// queued timers can act there.
void RunAnswering(const std::function<void()>& run, std::vector<Look> looks)
{
    // The looks live in a shared vector because every queued lambda copies the pointer, and one
    // may still be pending after run() returns.
    const auto shared = std::make_shared<std::vector<Look>>(std::move(looks));
    AnswerModals(shared, 0, nullptr);
    run();
}

// The save dialog answered with a name and the filter of the index (from 1).
Look SaveAs(const std::string& path, int filter, QString* preselected = nullptr)
{
    // Filter 0 cancels the dialog, which lets a test read the preselected filter without saving.
    // Any other filter n selects the n-th name filter, so SaveAs(page, 1) picks the first.
    return [=](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_TRUE(dialog);
        // Read before anything is changed, so it shows the filter the program preselected, such as
        // the one remembered from the previous export.
        if (preselected)
            *preselected = dialog->selectedNameFilter();
        if (filter == 0) {
            dialog->reject();
            return;
        }
        dialog->selectNameFilter(dialog->nameFilters()[filter - 1]);
        const QFileInfo file(QString::fromStdString(ResolvePath(path)));
        // The folder is set first and events are processed, so the dialog has taken the folder in
        // before the bare file name goes into its name edit, found by that edit's object name in
        // the widget-based dialog.
        dialog->setDirectory(file.absolutePath());
        QCoreApplication::processEvents();
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(file.fileName());
        // Through the meta-object, the dialog's own accept runs synchronously on the typed name,
        // so the visibility check below already sees its outcome.
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        // A dialog still shown did not accept the name; the path in the message says which save
        // that was.
        EXPECT_FALSE(dialog->isVisible()) << path;
    };
}

// The window's control id is checked before pressing, and on a mismatch the class name and title
// tell which window came instead. The button is found by its control id; button 2 cancels, as the
// EMF step of the first test shows.
Look Click(int button, int expectedId, const char* shot = nullptr)
{
    return [=](QWidget& modal) {
        EXPECT_EQ(GetControlId(&modal), expectedId) << modal.metaObject()->className() << " " << modal.windowTitle().toStdString();
        if (shot)
            SaveScreenshot(modal, shot);
        auto* push = FindControl<QPushButton>(&modal, button);
        ASSERT_TRUE(push);
        push->click();
    };
}

// The edit's text replaced as the user types it.
void Type(QWidget& modal, int id, const QString& text)
{
    // Selecting all and pressing Backspace clears the edit with a key, and the text then goes in
    // key by key, so the dialog handles it as typed input.
    auto* edit = FindControl<QLineEdit>(&modal, id);
    ASSERT_TRUE(edit) << id;
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Only red, green and blue are taken, so a loaded picture and a drawn image compare on colour
// whatever their alpha or format.
COLORREF PixelOf(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

class ExportAppTest : public CAppFixture {
protected:
    ExportAppTest()
    {
        InstallMainFrameBars();
        InstallSettingsDialogs(app);
        // The opener the program installed is saved before the recorder replaces it, so the last
        // web-page test can put it back; in the other order it would hold the recorder.
        installedOpener = HtmlPageOpener();
        // The recorder logs each page it is asked to open and answers with browserStarts, so a
        // test makes the opening fail by setting that false.
        HtmlPageOpener() = [this](const std::string& path) {
            opened.push_back(path);
            return browserStarts;
        };
        // Export settings are reset so that choices from another test, such as a remembered
        // filter, do not leak in.
        LastMapExportValues() = CMapExportValues();
        HtmlExportOptions() = CHtmlExportOptions();
    }
    ~ExportAppTest() override
    {
        // The program is stopped before the hooks and settings it may still use are reset. The
        // filter index goes back to the BMP filter and the options to their defaults.
        Stop();
        MainFrameHooks().makeBars = nullptr;
        CMapFrame::Hooks() = CMapFrameHooks();
        HtmlPageOpener() = nullptr;
        MapExportFilterIndex() = kExportBmp;
        HtmlExportOptions() = CHtmlExportOptions();
    }
    CMapFrame* OpenDemo()
    {
        EXPECT_TRUE(Start({DemoMapPath()}));
        // Null when the start failed or the active child is not a map frame.
        return frame ? dynamic_cast<CMapFrame*>(frame->ActiveChild()) : nullptr;
    }
    QAction* FileMenuEntry(int id) const
    {
        // Only the top menu with exactly this text is searched, and only its direct entries; null
        // when no entry has the id.
        for (QAction* top : frame->menuBar()->actions())
            if (top->menu() && top->text() == QString::fromUtf8("&Failas"))
                for (QAction* entry : top->menu()->actions())
                    if (GetControlId(entry) == id)
                        return entry;
        return nullptr;
    }

    // Every path handed to the recorder, in order.
    std::vector<std::string> opened;
    bool browserStarts = true;
    // The desktop's opener, as the program installs it.
    std::function<bool(const std::string& path)> installedOpener;
};

} // namespace

TEST_F(ExportAppTest, TheMapIsExportedAsAPictureOfWhatTheViewShows)
{
    CMapFrame* child = OpenDemo();
    ASSERT_TRUE(child);
    QAction* entry = FileMenuEntry(30024);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->text(), QString::fromUtf8("&Eksportuoti žemėlapį..."));
    ASSERT_TRUE(IsEnabled(30024));
    CDrelView& view = *child->GetMapView();

    // A name without an extension in a dotted folder; the PNG filter.
    ASSERT_TRUE(MakeFolder(dir.File("export.d")));
    // The written name should be "demo.png": the extension comes from the filter, and the dot of
    // "export.d" must not count as one.
    const std::string chosen = dir.File("export.d/demo");
    // After the save dialog, the window with id 359 comes up and is confirmed with button 1, after
    // a screenshot.
    RunAnswering([this] { Run(30024); }, {SaveAs(chosen, kExportPng), Click(1, 359, "app-map-export-359")});
    const CSize client = view.GetClientSize();
    ASSERT_GT(client.cx, 0);
    const std::string written = dir.File("export.d/demo.png");
    // Only that one file may appear in the folder, with no extensionless "demo" beside it.
    EXPECT_EQ(FindMatchingFiles(dir.File("export.d/*")), std::vector<std::string>{"demo.png"});
    const QImage picture(QString::fromStdString(ResolvePath(written)));
    ASSERT_EQ(picture.size(), QSize(client.cx, client.cy));
    // The view is drawn again into a white image of its client size, so the picture must equal
    // what the view shows, pixel for pixel.
    QImage shown(client.cx, client.cy, QImage::Format_RGB32);
    shown.fill(Qt::white);
    {
        CDC dc(shown);
        view.DrawToDC(dc, nullptr, 0, 0);
    }
    int differing = 0;
    for (int y = 0; y < client.cy; ++y)
        for (int x = 0; x < client.cx; ++x)
            differing += PixelOf(picture, x, y) != PixelOf(shown, x, y);
    // Zero differing pixels: the comparison allows no tolerance.
    EXPECT_EQ(differing, 0);
    SaveScreenshotImage(picture, "app-map-export-picture");

    // The filter is preselected next time; the metafile layout for EMF.
    QString preselected;
    // Second export: the save dialog reports the filter it opens with and is answered with EMF,
    // then the window with id 30802 is cancelled with button 2.
    RunAnswering([this] { Run(30024); },
                 {SaveAs(dir.File("export.d/other"), kExportEmf, &preselected),
                  Click(2, 30802, "app-map-export-30802")});
    // The PNG filter chosen in the first export is preselected.
    EXPECT_EQ(preselected, "Portable Network Graphics (*.png)");
    EXPECT_EQ(FindMatchingFiles(dir.File("export.d/*")), std::vector<std::string>{"demo.png"}) << "cancelled";
    // A third run only reads the preselected filter and cancels at once. EMF is remembered even
    // though its export was cancelled after the save dialog.
    RunAnswering([this] { Run(30024); }, {SaveAs({}, 0, &preselected)});
    EXPECT_EQ(preselected, "Enhanced Metafile (*.emf)");
}

TEST_F(ExportAppTest, SettingsWithoutAPictureAreRefusedAndNothingIsWritten)
{
    ASSERT_TRUE(OpenDemo());
    ASSERT_TRUE(MakeFolder(dir.File("export.d")));
    bool refusedTwice = false;
    // After the save dialog, the window with id 359 gets two bad entries in turn; OK must refuse
    // each by leaving the window open, and the window is then cancelled.
    RunAnswering([this] { Run(30024); },
                 {SaveAs(dir.File("export.d/demo"), kExportPng), [&](QWidget& modal) {
                      EXPECT_EQ(GetControlId(&modal), 359);
                      auto* ok = FindControl<QPushButton>(&modal, 1);
                      // A 0 in edit 1017 is refused. Typing 96 back means the second refusal comes
                      // from the edges alone.
                      Type(modal, 1017, "0");
                      ok->click();
                      const bool refusedDpi = modal.isVisible();
                      Type(modal, 1017, "96");
                      // The top edge below the bottom one.
                      const double bottom = FindControl<QLineEdit>(&modal, 1010)->text().toDouble();
                      // The top edge (1011) is set 100 below the bottom one (1010): if the bottom
                      // reads 500, the top gets "400", with no decimals.
                      Type(modal, 1011, QString::number(bottom - 100, 'f', 0));
                      ok->click();
                      // True only when both clicks left the window open.
                      refusedTwice = refusedDpi && modal.isVisible();
                      FindControl<QPushButton>(&modal, 2)->click();
                  }});
    EXPECT_TRUE(refusedTwice);
    // Each refusal showed exactly one message, in this order, compared in code page 1257 as they
    // were recorded.
    EXPECT_EQ(shown, (std::vector<std::string>{Utf8ToCp1257("Įveskite sveikąjį skaičių nuo 1 iki 100000."),
                                               Utf8ToCp1257("Viršutinė riba turi būti didesnė už apatinę.")}));
    // Neither the refusals nor the cancel wrote anything.
    EXPECT_TRUE(FindMatchingFiles(dir.File("export.d/*")).empty());
}

TEST_F(ExportAppTest, TheMapIsSavedAsAWebPage)
{
    CMapFrame* child = OpenDemo();
    ASSERT_TRUE(child);
    QAction* entry = FileMenuEntry(30359);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->text(), QString::fromUtf8("Išsaugoti HTML formatu..."));
    ASSERT_TRUE(IsEnabled(30359));

    const std::string page = dir.File("demo.html");
    // The save dialog takes the first filter. The window with id 362 must offer more than one
    // entry in combo 1012 before OK is pressed.
    RunAnswering([this] { Run(30359); },
                 {SaveAs(page, 1), [](QWidget& modal) {
                      EXPECT_EQ(GetControlId(&modal), 362);
                      auto* layers = FindControl<QComboBox>(&modal, 1012);
                      ASSERT_TRUE(layers);
                      EXPECT_GT(layers->count(), 1) << "the demo map has points or areas";
                      SaveScreenshot(modal, "app-html-export-362");
                      FindControl<QPushButton>(&modal, 1)->click();
                  }});
    // The finished page is handed to the opener exactly once, under the chosen path.
    EXPECT_EQ(opened, std::vector<std::string>{page});
    const CSize client = child->GetMapView()->GetClientSize();
    const std::string text = ReadWholeFile(page);
    // The page shows the picture by its bare name at the view's client size: a client of 800 by
    // 600 must give width="800" height="600".
    EXPECT_NE(text.find("<img src=\"demo.png\" border=\"0\" width=\"" + std::to_string(client.cx) + "\" height=\"" +
                        std::to_string(client.cy) + "\">"),
              std::string::npos)
        << text;
    // The picture is written beside the page under the page's base name, "demo.png" for
    // "demo.html", at the view's size.
    const QImage picture(QString::fromStdString(ResolvePath(dir.File("demo.png"))));
    EXPECT_EQ(picture.size(), QSize(client.cx, client.cy));
    // A successful opening shows no message.
    EXPECT_TRUE(shown.empty());

    // No program shows the page: the user hears why nothing opened.
    browserStarts = false;
    const std::string again = dir.File("again.html");
    RunAnswering([this] { Run(30359); },
                 {SaveAs(again, 1), [](QWidget& modal) { FindControl<QPushButton>(&modal, 1)->click(); }});
    // The opener is still asked; its false answer alone makes the message appear.
    EXPECT_EQ(opened, (std::vector<std::string>{page, again}));
    EXPECT_EQ(shown, std::vector<std::string>{Utf8ToCp1257("Nėra atitinkamos programos.")});

    // The desktop's opener starts, and finds no browser.
    shown.clear();
    // The recorder gives way to the opener the program installed, which the fixture saved before
    // overwriting it.
    HtmlPageOpener() = installedOpener;
    CScriptedOpener noBrowser(3);
    const std::string third = dir.File("third.html");
    RunAnswering([this] { Run(30359); },
                 {SaveAs(third, 1), [](QWidget& modal) { FindControl<QPushButton>(&modal, 1)->click(); }});
    // The installed opener passes on the page's resolved path, and noBrowser records that it was
    // asked exactly once.
    EXPECT_EQ(noBrowser.Targets(), std::vector<std::string>{ResolvePath(third)});
    // Its failure ends in the same message as the recorder's false answer.
    EXPECT_EQ(shown, std::vector<std::string>{Utf8ToCp1257("Nėra atitinkamos programos.")});
}
