// The layer sheet in the program reaching the search part's dialogs: the
// table structure (160) and the filter condition (319), on a demo map of
// the test's own.
#include "tests/shell/widgets/app/AppFixture.h"

#include "core/DbfTable.h"
#include "core/FileUtil.h"
#include "layers/Layer.h"
#include "layers/LayerArray.h"
#include "layers/LayerPropertySheet.h"
#include "layers/ClassEditDialogs.h"
#include "platform/Codepage.h"
#include "platform/QtText.h"
#include "search/widgets/SearchInstall.h"
#include "settings/BaseScales.h"
#include "settings/widgets/LayerPropSheet.h"
#include "settings/widgets/SettingsInstall.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/ListViewEx.h"
#include "tests/search/widgets/ModalAnswers.h"
#include "shell/widgets/MainFrameBars.h"
#include "shell/widgets/MapFrame.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace {

using Look = ModalLook;

// Runs the program on a 40-street demo map of its own with the settings and search dialogs
// installed, so the layer sheet's buttons open their dialogs. The destructor stops the program and
// resets every hook and the remembered sheet page, so nothing set here reaches the next test.
class LayerSheetDialogsTest : public CAppFixture {
protected:
    LayerSheetDialogsTest()
    {
        InstallMainFrameBars();
        InstallSettingsDialogs(app);
        InstallSearchDialogs(app);
        CDemoOptions options;
        options.streets = 40;
        std::string error;
        EXPECT_TRUE(MakeDemoMap(demo.Path(), options, error)) << error;
    }
    ~LayerSheetDialogsTest() override
    {
        Stop();
        MainFrameHooks().makeBars = nullptr;
        MainFrameHooks().makeObjectInfo = nullptr;
        CMapFrame::Hooks() = CMapFrameHooks();
        SetLayerPropertySheet(nullptr);
        SetClassEditDialogs(nullptr);
        LayerSheetHooks() = CLayerSheetHooks();
        // Page 0 is remembered again, so a page made active in this test is not where the next
        // sheet opens.
        SetLastLayerSheetPage(0);
    }
    // The sights of the demo map, selected in the legend.
    CLayer* OpenSights()
    {
        // EXPECT only reports a failed start; the null checks after it return null, and the
        // caller's ASSERT on the layer stops the test.
        EXPECT_TRUE(Start({demo.File(CDemoMapWriter::kMapFile)}));
        auto* child = frame ? dynamic_cast<CMapFrame*>(frame->ActiveChild()) : nullptr;
        if (!child)
            return nullptr;
        // The name is converted to code page 1257 before the lookup; a map without this layer
        // gives null.
        CLayer* sights = child->GetMapDocument().Layers().FindByName(Utf8ToCp1257("Lankytinos vietos"));
        // Selected in the legend, so the sheet run below and the checks on its table concern this
        // layer.
        if (sights)
            child->GetLegend()->SelectLayer(sights);
        return sights;
    }
    // Runs the layer sheet on its page of that kind; look works the page
    // and the sheet is closed with OK.
    void WithSheetPage(LayerSheetPage which, const std::function<void(CLayerPropSheet&, QWidget&)>& look)
    {
        // Checked first, so a disabled command fails here rather than somewhere in the modal
        // handling.
        ASSERT_TRUE(IsEnabled(30066));
        WithModal([this] { Run(30066); },
                  [&](QWidget& modal) {
                      auto* sheet = dynamic_cast<CLayerPropSheet*>(&modal);
                      ASSERT_TRUE(sheet);
                      CLayerSheetPage* page = sheet->FindPage(which);
                      ASSERT_TRUE(page);
                      // The page is made active before look runs, so its controls are the ones on
                      // screen when they are clicked.
                      ASSERT_TRUE(sheet->SetActivePage(sheet->GetPageIndex(page)));
                      look(*sheet, *page);
                      // OK applies whatever look changed; the sheet must be hidden afterwards.
                      sheet->GetOkButton()->click();
                      EXPECT_FALSE(sheet->isVisible());
                  });
    }

    CTempDir demo;
};

// Adding a date field through dialog 160 rebuilds the table, with the same record count and the
// PAVAD values kept.
TEST_F(LayerSheetDialogsTest, TheStructureButtonRebuildsTheLayersTable)
{
    CLayer* sights = OpenSights();
    ASSERT_TRUE(sights);
    const std::string tablePath = sights->GetTablePath();
    int records = 0;
    {
        CDbfTable before;
        ASSERT_TRUE(before.Open(tablePath));
        records = before.GetRecordCount();
    }
    ASSERT_GT(records, 0);
    WithSheetPage(LayerSheetPage::kTable, [&](CLayerPropSheet& sheet, QWidget& page) {
        auto* structure = In<QPushButton>(page, 1052);
        ASSERT_TRUE(structure);
        ASSERT_TRUE(structure->isEnabled());
        // The answers run in the order the modals appear: 160 first, then 161, which the click on
        // 1075 opens from inside 160.
        AnswerModals([structure] { structure->click(); },
                     {[this](QWidget& dialog) {
                          EXPECT_EQ(GetControlId(&dialog), 160);
                          // OK stays disabled while the structure is unchanged.
                          EXPECT_FALSE(In(dialog, IDOK)->isEnabled());
                          SaveScreenshot(dialog, "app-160-table-structure");
                          In<QPushButton>(dialog, 1075)->click(); // answered below
                          // Set only now, so the Yes answers the confirmation that OK raises; its
                          // text is checked in shown afterwards.
                          answers = {IDYES};
                          In<QPushButton>(dialog, IDOK)->click();
                          EXPECT_FALSE(dialog.isVisible());
                      },
                      [](QWidget& field) {
                          EXPECT_EQ(GetControlId(&field), 161);
                          In<QLineEdit>(field, 1078)->setText(QStringLiteral("lankyta"));
                          // This choice is the field type that the rebuilt file reports as 'D'.
                          In<QRadioButton>(field, 1083)->click();
                          SaveScreenshot(field, "app-161-field-description");
                          In<QPushButton>(field, IDOK)->click();
                      }});
    });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], Utf8ToCp1257("Pertvarkyti duomenų bazę?"));
    CDbfTable after;
    ASSERT_TRUE(after.Open(tablePath));
    EXPECT_EQ(after.GetRecordCount(), records);
    const int added = after.FindField("LANKYTA");
    ASSERT_GE(added, 0);
    EXPECT_EQ(after.GetFieldType(added), 'D');
    EXPECT_GE(after.FindField("PAVAD"), 0);
    std::string name;
    // A non-empty PAVAD in record 0 shows that the old data survived the rebuild.
    ASSERT_TRUE(after.GoToRecord(0));
    after.GetFieldString(after.FindField("PAVAD"), name);
    EXPECT_FALSE(name.empty());
}

// Narrowing Pavad to width 3 warns with the values that would be cut; answering No keeps dialog
// 160 open, and Cancel leaves the table untouched.
TEST_F(LayerSheetDialogsTest, NarrowingAFieldNamesTheValuesItWouldCutAndCanBeCancelled)
{
    CLayer* sights = OpenSights();
    ASSERT_TRUE(sights);
    const std::string tablePath = sights->GetTablePath();
    const std::string before = ReadWholeFile(tablePath);
    WithSheetPage(LayerSheetPage::kTable, [&](CLayerPropSheet&, QWidget& page) {
        auto* structure = In<QPushButton>(page, 1052);
        ASSERT_TRUE(structure);
        AnswerModals([structure] { structure->click(); },
                     {[this](QWidget& dialog) {
                          auto* list = FindControl<CListViewEx>(&dialog, 1073);
                          ASSERT_TRUE(list);
                          const QModelIndexList names = list->model()->match(
                              list->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Pavad"), 1, Qt::MatchExactly);
                          ASSERT_EQ(names.size(), 1);
                          list->selectionModel()->select(names.front(),
                                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
                          In<QPushButton>(dialog, 1074)->click(); // answered below
                          // Yes goes to the restructure question and No to the second message, the
                          // one that names the Pavad values a width of 3 would cut.
                          answers = {IDYES, IDNO};
                          In<QPushButton>(dialog, IDOK)->click();
                          EXPECT_TRUE(dialog.isVisible()) << "No keeps the structure to be mended";
                          In<QPushButton>(dialog, IDCANCEL)->click();
                      },
                      [](QWidget& field) {
                          EXPECT_EQ(GetControlId(&field), 161);
                          In<QLineEdit>(field, 1084)->setText(QStringLiteral("3"));
                          In<QPushButton>(field, IDOK)->click();
                      }});
    });
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], Utf8ToCp1257("Pertvarkyti duomenų bazę?"));
    EXPECT_NE(shown[1].find("Pavad: "), std::string::npos) << shown[1];
    // Comparing the file byte for byte shows that nothing was written; the next check shows that
    // no file with the ~db extension was left beside it.
    EXPECT_EQ(ReadWholeFile(tablePath), before);
    EXPECT_FALSE(PathExists(ChangeExtensionCopy(tablePath, "~db")));
}

// A condition built in dialog 319 becomes the layer's filter, and the filtered values are only the
// chosen name.
TEST_F(LayerSheetDialogsTest, ANewConditionFromTheRealDialogFiltersTheLayer)
{
    CLayer* sights = OpenSights();
    ASSERT_TRUE(sights);
    std::vector<std::string> names;
    ASSERT_TRUE(sights->GetFieldTextValues("PAVAD", names, CLayer::kSkipEmpty));
    // At least two names are needed, so the filter has something to leave out.
    ASSERT_GT(names.size(), 1u);
    const std::string wanted = names.front();
    WithSheetPage(LayerSheetPage::kFilter, [&](CLayerPropSheet&, QWidget& page) {
        auto* newButton = In<QPushButton>(page, 1078);
        ASSERT_TRUE(newButton->isEnabled());
        AnswerModals([newButton] { newButton->click(); },
                     {[&](QWidget& dialog) {
                         EXPECT_EQ(GetControlId(&dialog), 319);
                         auto* fields = In<QListWidget>(dialog, 1034);
                         const auto found = fields->findItems(QStringLiteral("PAVAD"), Qt::MatchExactly);
                         ASSERT_EQ(found.size(), 1);
                         fields->setCurrentItem(found.front());
                         // The first non-empty name is the value the condition compares PAVAD
                         // with.
                         In<QComboBox>(dialog, 1050)->setEditText(ToQString(wanted));
                         SaveScreenshot(dialog, "app-319-filter-condition");
                         In<QPushButton>(dialog, IDOK)->click();
                     }});
        auto* list = In<QListWidget>(page, 1044);
        // Exactly one row means the dialog's OK added the new condition to the page.
        ASSERT_EQ(list->count(), 1);
    });
    // The dialog writes the condition as the field, an equals sign and the quoted value, in
    // parentheses.
    EXPECT_EQ(sights->GetFilter(), "(PAVAD = \"" + wanted + "\")");
    std::vector<std::string> filtered;
    ASSERT_TRUE(sights->GetFieldTextValues("PAVAD", filtered, CLayer::kApplyFilter));
    EXPECT_FALSE(filtered.empty());
    // Fewer values than before holds only while some name differs from the wanted one.
    EXPECT_LT(filtered.size(), names.size());
    for (const std::string& name : filtered)
        EXPECT_EQ(name, wanted);
    // No message box may appear anywhere on the way.
    EXPECT_TRUE(shown.empty());
}

} // namespace
