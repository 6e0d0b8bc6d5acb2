// The layer management and import dialogs in the program, through the
// settings installer, on the demo town.
#include "tests/shell/widgets/app/AppFixture.h"

#include "core/DbfTable.h"
#include "core/FileUtil.h"
#include "layers/Layer.h"
#include "layers/LayerArray.h"
#include "layers/LayerPropertySheet.h"
#include "mapdoc/DocCommands.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/LegendView.h"
#include "platform/Codepage.h"
#include "platform/QtText.h"
#include "settings/widgets/SettingsInstall.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/DragCheckListBox.h"
#include "shell/widgets/MainFrameBars.h"
#include "shell/widgets/MapFrame.h"
#include "tests/layers/GdbTestSupport.h"

#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

// Fixture for the layer dialogs. Each test gets a demo town made fresh in a temporary folder.
class LayerDialogsAppTest : public CAppFixture {
protected:
    LayerDialogsAppTest()
    {
        InstallMainFrameBars();
        InstallSettingsDialogs(app);
    }
    ~LayerDialogsAppTest() override
    {
        // The program is stopped before the hooks and the layer property sheet it may still use
        // are reset.
        Stop();
        MainFrameHooks().makeBars = nullptr;
        CMapFrame::Hooks() = CMapFrameHooks();
        SetLayerPropertySheet(nullptr);
    }
    // The town in a folder of its own: the commands write beside the map.
    CMapFrame* OpenTown()
    {
        // The town gets 40 streets. On a failed build the error text says why, and the start is
        // still attempted.
        CDemoOptions options;
        options.streets = 40;
        std::string error;
        EXPECT_TRUE(MakeDemoMap(town.Path(), options, error)) << error;
        EXPECT_TRUE(Start({town.File(CDemoMapWriter::kMapFile)}));
        // Null when the start failed or the active child is not a map frame.
        return frame ? dynamic_cast<CMapFrame*>(frame->ActiveChild()) : nullptr;
    }
    CLayer* Select(CMapFrame& child, const char* utf8Name)
    {
        // Layer names are held in code page 1257, so the UTF-8 name is converted before the
        // lookup. Only a found layer is selected in the legend; a missing one records a failure
        // and returns null.
        CLayer* entry = child.GetMapDocument().Layers().FindByName(Utf8ToCp1257(utf8Name));
        EXPECT_TRUE(entry) << utf8Name;
        if (entry)
            child.GetLegend()->SelectLayer(entry);
        return entry;
    }
    // A second modal window that a command opens after the first closed.
    static void ThenModal(int id, std::function<void(QWidget&)> look)
    {
        // The timer lives on the heap because it must outlive this call. It checks every 10 ms
        // until a modal window with the id is active or 10 seconds have passed.
        auto* poll = new QTimer;
        // Shared so that every tick measures from the same start.
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        QObject::connect(poll, &QTimer::timeout, [poll, started, id, look = std::move(look)] {
            QWidget* modal = QApplication::activeModalWidget();
            const bool found = modal && GetControlId(modal) == id;
            if (!found && started->elapsed() < 10000)
                return;
            // Stopped before the look, so a nested event loop inside the look cannot run this
            // check again; deleteLater frees the timer once control is back in the event loop.
            poll->stop();
            poll->deleteLater();
            // A window that never came ends the poll with a failure naming the id.
            ASSERT_TRUE(found) << "no window " << id;
            look(*modal);
            // Closed after the look, whether or not its buttons already closed it.
            modal->close();
        });
        poll->start(10);
    }
    static void SetText(QWidget& dialog, int id, const std::string& cp1257)
    {
        auto* edit = FindControl<QLineEdit>(&dialog, id);
        ASSERT_TRUE(edit) << id;
        // setText puts the text in at once, without key presses, converted from code page 1257.
        edit->setText(ToQString(cp1257));
    }
    static void Click(QWidget& dialog, int id)
    {
        // Any kind of button is found, so check boxes and radio buttons can be clicked too.
        auto* button = FindControl<QAbstractButton>(&dialog, id);
        ASSERT_TRUE(button) << id;
        button->click();
    }

    // The town's folder, holding the map and every file the commands write beside it.
    CTempDir town;
};

TEST_F(LayerDialogsAppTest, TheLayerCommandsAreEnabledAndOpenTheirDialogs)
{
    CMapFrame* child = OpenTown();
    ASSERT_TRUE(child);
    const int count = child->GetMapDocument().Layers().GetSize();
    // Each case gives the layer to select first, the command, the control id of the window it must
    // open, and an optional screenshot name.
    const struct {
        const char* selected; // nothing selected when null
        int command;
        int dialog;
        const char* shot;
    } cases[] = {
        {nullptr, 30069, 102, "new-layer-102-program"},
        {nullptr, 30302, 30788, "group-name-30788-program"},
        {nullptr, 30483, 385, "layer-list-385-program"},
        {"Gatvės", 30484, 102, nullptr},
        {"Gatvės", 30071, 242, "remove-layer-242-program"},
        {"Reljefas", 30066, 30787, "group-props-30787-program"},
        {"Reljefas", 30071, 328, "remove-group-328-program"},
    };
    // Selections carry over between cases, so the cases without one come first, while nothing is
    // selected yet.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        if (c.selected) {
            ASSERT_TRUE(Select(*child, c.selected));
        }
        ASSERT_TRUE(IsEnabled(c.command));
        // The look neither confirms nor edits, and the unchanged layer count at the end shows that
        // every window closed without effect.
        WithModal([&] { Run(c.command); },
                  [&](QWidget& modal) {
                      EXPECT_EQ(GetControlId(&modal), c.dialog);
                      if (c.shot)
                          SaveScreenshot(modal, c.shot);
                  });
    }
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(child->GetMapDocument().Layers().GetSize(), count) << "all cancelled";
}

TEST_F(LayerDialogsAppTest, ANewLayerIsInTheLegendAndOnDisk)
{
    CMapFrame* child = OpenTown();
    ASSERT_TRUE(child);
    // The name in code page 1257, as the layers hold it.
    const std::string name = Utf8ToCp1257("Medžiai");
    WithModal([this] { Run(30069); },
              [&](QWidget& dialog) {
                  SetText(dialog, 1004, name);
                  SetText(dialog, 1005, "medziai.gdb");
                  // The first type in combo 1007 gives a point layer, as checked below.
                  FindControl<QComboBox>(&dialog, 1007)->setCurrentIndex(0);
                  Click(dialog, IDOK);
                  EXPECT_FALSE(dialog.isVisible());
              });
    EXPECT_TRUE(shown.empty());
    CLayer* layer = child->GetMapDocument().Layers().FindByName(name);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->GetType(), CLayer::kPoint);
    // The bare file name typed in is joined to the town's folder.
    EXPECT_EQ(layer->GetPath(), town.File("medziai.gdb")) << "made absolute against the map's folder";
    // The layer's data file and its table are both created, with the same base name.
    EXPECT_TRUE(::FileExists(town.File("medziai.gdb")));
    EXPECT_TRUE(::FileExists(town.File("medziai.dbf")));
    // The legend lists the new layer, and the document counts as modified.
    EXPECT_GE(child->GetLegendList()->FindLayer(layer), 0);
    EXPECT_TRUE(child->GetMapDocument().IsModified());
}

TEST_F(LayerDialogsAppTest, ANewLayerOnAnOpenLayersFileIsRefusedAndTheFileKept)
{
    CMapFrame* child = OpenTown();
    ASSERT_TRUE(child);
    // The street layer's three files are read first, so their bytes can be compared afterwards.
    const std::vector<std::string> files = {"gatves.gdb", "gatves.dbf", "gatves.vec"};
    std::vector<std::string> before;
    for (const std::string& file : files)
        before.push_back(ReadWholeFile(town.File(file)));
    const int count = child->GetMapDocument().Layers().GetSize();
    // A Yes is ready for an overwrite question, so only the refusal can have kept the files.
    answers = {IDYES};
    WithModal([this] { Run(30069); },
              [&](QWidget& dialog) {
                  SetText(dialog, 1004, "Naujos gatves");
                  SetText(dialog, 1005, "gatves.gdb");
                  Click(dialog, IDOK);
                  // OK is refused: the dialog stays open for another name.
                  EXPECT_TRUE(dialog.isVisible());
              });
    ASSERT_EQ(shown.size(), 1u) << "refused before the question";
    // The single message names the file by its absolute path and names the layer that uses it.
    EXPECT_EQ(Cp1257ToUtf8(shown[0]),
              "Failo \"" + town.File("gatves.gdb") + "\" negalima perrašyti: jį naudoja žemėlapio sluoksnis \"Gatvės\".");
    EXPECT_EQ(child->GetMapDocument().Layers().GetSize(), count);
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(ReadWholeFile(town.File(files[i])), before[i]) << files[i];
}

TEST_F(LayerDialogsAppTest, ImportingACoordinateTableAsksItsFieldsThenTheLayer)
{
    const std::string table = town.File("medziai.dbf");
    // The hook replaces the open-files dialog by choosing the table import and the table. It is
    // set before the town is opened.
    CMapFrame::Hooks().frame.openFiles = [&](const std::string&, int& index, bool,
                                             std::vector<std::string>& paths) {
        index = CDocCommands::kImportDbf;
        paths = {table};
        return true;
    };
    CMapFrame* child = OpenTown();
    ASSERT_TRUE(child);
    // The table is made after the town: PAV as text of 20, X and Y as numbers of 12 with 6
    // decimals, and two rows.
    MakeTable(table, FieldList({{"PAV", 'C', 20, 0}, {"X", 'N', 12, 6}, {"Y", 'N', 12, 6}}),
              {{"Liepa", "24.000000", "55.000000"}, {"Klevas", "24.001000", "55.001000"}});
    ASSERT_TRUE(IsEnabled(30088));
    WithModal([this] { Run(30088); },
              [&](QWidget& dialog) {
                  ASSERT_EQ(GetControlId(&dialog), 178);
                  auto* x = FindControl<QComboBox>(&dialog, 1012);
                  auto* y = FindControl<QComboBox>(&dialog, 1021);
                  // The dialog proposes "lon" and "lat", which the table lacks, so X and Y are
                  // typed in.
                  EXPECT_EQ(x->currentText(), "lon");
                  EXPECT_EQ(y->currentText(), "lat");
                  SaveScreenshot(dialog, "dbf-import-178-program");
                  x->setEditText("X");
                  y->setEditText("Y");
                  // Armed before OK, because the click opens the window with id 102 modally and
                  // does not return until that window closes.
                  ThenModal(102, [&](QWidget& names) {
                      SetText(names, 1005, "medziu_taskai.gdb");
                      Click(names, IDOK);
                  });
                  Click(dialog, IDOK);
              });
    // shown.front() is read only when the check fails, so an empty list is never read.
    EXPECT_TRUE(shown.empty()) << Cp1257ToUtf8(shown.front());
    // The layer takes the table's base name, while its path is the file name typed into the second
    // window.
    CLayer* layer = child->GetMapDocument().Layers().FindByName("medziai");
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->GetPath(), town.File("medziu_taskai.gdb"));
    CDbfTable written;
    ASSERT_TRUE(written.Open(town.File("medziu_taskai.dbf")));
    // Both rows became records of the new layer's table.
    EXPECT_EQ(written.GetRecordCount(), 2);
}

} // namespace
