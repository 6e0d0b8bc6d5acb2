// The point symbol sheet and the sign list in the program, through the
// settings installer, on the demo map.
#include "tests/shell/widgets/app/AppFixture.h"

#include "layers/ClassEditDialogs.h"
#include "layers/Layer.h"
#include "layers/LayerArray.h"
#include "layers/LayerPropertySheet.h"
#include "layers/Sublayer.h"
#include "mapdoc/DrelDoc.h"
#include "platform/Codepage.h"
#include "render/IconLibrary.h"
#include "render/SymbolLibrary.h"
#include "settings/BaseScales.h"
#include "settings/widgets/DlgSymbols.h"
#include "settings/widgets/LayerPropSheet.h"
#include "settings/widgets/LayerSymbolPage.h"
#include "settings/widgets/SettingsInstall.h"
#include "settings/widgets/SymbolListBox.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/DragCheckListBox.h"
#include "shell/widgets/MainFrameBars.h"
#include "shell/widgets/MapFrame.h"
#include "shell/widgets/SymbolChoice.h"

#include <QAbstractButton>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// The command that opens the selected layer's property sheet, and the control id of the symbol
// page's button.
constexpr int kLayerProperties = 30066;
constexpr int kSymbolButton = 1020;

class PointSymbolAppTest : public CAppFixture {
protected:
    PointSymbolAppTest()
    {
        // The program's icon library beside it, read afresh.
        MakeFolder(ProgramFile("Vexil"));
        // Every file of the resource icon folder is copied by name, so the program folder holds
        // the same icons.
        const std::string icons = TestDataFolder() + "../../res/Vexil/";
        for (const auto& entry : std::filesystem::directory_iterator(icons))
            WriteWholeFile(ProgramFile("Vexil/") + entry.path().filename().string(),
                           ReadWholeFile(icons + entry.path().filename().string()));
        // Releasing the library makes its next use read the copied files rather than icons loaded
        // by an earlier test.
        SymbolLibrary().Release();
        InstallMainFrameBars();
        InstallSettingsDialogs(app);
    }
    ~PointSymbolAppTest() override
    {
        // Stopped first. Then every hook, dialog and remembered sheet page is reset, so the next
        // test's sheet opens on its first page, and the library is released again.
        Stop();
        MainFrameHooks().makeBars = nullptr;
        CMapFrame::Hooks() = CMapFrameHooks();
        SetLayerPropertySheet(nullptr);
        SetClassEditDialogs(nullptr);
        LayerSheetHooks() = CLayerSheetHooks();
        SymbolPageHooks() = CSymbolPageHooks();
        SymbolListDialog() = nullptr;
        SetLastLayerSheetPage(0);
        SymbolLibrary().Release();
    }
    CMapFrame* OpenDemo()
    {
        EXPECT_TRUE(Start({DemoMapPath()}));
        return frame ? dynamic_cast<CMapFrame*>(frame->ActiveChild()) : nullptr;
    }
    CLayer* Layer(CMapFrame& child, const char* utf8Name)
    {
        // Null when no layer has the name, which is converted to code page 1257 for the lookup.
        return child.GetMapDocument().Layers().FindByName(Utf8ToCp1257(utf8Name));
    }
    static CPropertyPage* SymbolPage(CPropertySheet& sheet)
    {
        // The page is found by its caption and made active; null when no page has that caption or
        // activation fails.
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            if (sheet.GetPage(i)->GetCaption() == Utf8ToCp1257("Ženklas"))
                return sheet.SetActivePage(i) ? sheet.GetPage(i) : nullptr;
        return nullptr;
    }
    // The symbol page's "Ž&enklas..." of the layer's sheet, with what it opens looked at.
    void OnSymbolButton(CLayer& layer, CMapFrame& child, const std::function<void(QWidget&)>& look)
    {
        // The layer is selected so that the properties command acts on it.
        child.GetLegend()->SelectLayer(&layer);
        ASSERT_TRUE(IsEnabled(kLayerProperties));
        // Set by the look, so the test can show afterwards that the symbol button really opened a
        // window.
        bool looked = false;
        WithModal([this] { Run(kLayerProperties); },
                  [&](QWidget& modal) {
                      auto* sheet = dynamic_cast<CLayerPropSheet*>(&modal);
                      ASSERT_TRUE(sheet);
                      CPropertyPage* page = SymbolPage(*sheet);
                      ASSERT_TRUE(page);
                      auto* symbol = FindControl<QAbstractButton>(page, kSymbolButton);
                      ASSERT_TRUE(symbol && symbol->isEnabled());
                      // The button's window is modal inside the sheet's own modal loop, and the
                      // look runs there.
                      WithModalWindow([&] { symbol->click(); },
                                      [&](QWidget& dialog) {
                                          look(dialog);
                                          looked = true;
                                      });
                      // OK on the sheet, after the inner window has closed, applies its choice to
                      // the layer.
                      sheet->GetOkButton()->click();
                  });
        EXPECT_TRUE(looked);
    }
};

TEST_F(PointSymbolAppTest, AnIconChosenForTheSightsIsTheLayersSymbolInTheLegend)
{
    CMapFrame* child = OpenDemo();
    ASSERT_TRUE(child);
    CLayer* sights = Layer(*child, "Lankytinos vietos");
    ASSERT_TRUE(sights);
    // The band is the sublayer for the view's scale, rounded: a denominator of 24999.6 looks up
    // 25000.
    const int band = sights->GetSublayerIndexForScale(std::round(child->GetMapView()->GetScaleDenominator()));
    ASSERT_GE(band, 0);
    child->GetLegend()->SelectLayer(sights);
    CDragCheckListBox& legend = *child->GetLegendList();
    // The row's rectangle is looked up anew for each grab, in case the row has moved.
    const auto row = [&] { return legend.visualItemRect(legend.item(legend.FindLayer(sights))); };
    const QImage before = legend.grab(row()).toImage();
    const int chosen = 2; // a green square, where the demo has a red disc
    // The chosen symbol must differ from the current one, or the legend could not change.
    ASSERT_NE(sights->GetSublayer(band)->m_style.Point().symbol, chosen);

    OnSymbolButton(*sights, *child, [&](QWidget& dialog) {
        auto* sheet = dynamic_cast<CDlgSymbols*>(&dialog);
        ASSERT_TRUE(sheet) << "the real sheet";
        EXPECT_EQ(sheet->windowTitle(), QString::fromUtf8("Sutartinis ženklas"));
        EXPECT_EQ(sheet->GetActivePage(), &sheet->m_iconPage);
        auto* list = FindControl<CSymbolListBox>(&sheet->m_iconPage, 1072);
        ASSERT_TRUE(list);
        // The list opens on symbol 16.
        EXPECT_EQ(list->GetSelectedSymbol(), 16);
        // With too few rows, row 0 is picked, and the assertion below fails rather than selecting
        // a row out of range.
        list->setCurrentRow(list->count() > chosen ? chosen : 0);
        ASSERT_EQ(list->GetSelectedSymbol(), chosen);
        // Every page is shown once for a screenshot, and page 0 is made active again before OK.
        for (int page = 0; page < sheet->GetPageCount(); ++page) {
            ASSERT_TRUE(sheet->SetActivePage(page));
            SaveScreenshot(*sheet, ("app-point-symbol-sheet-" + std::to_string(page)).c_str());
        }
        ASSERT_TRUE(sheet->SetActivePage(0));
        sheet->GetOkButton()->click();
    });
    // The choice lands in the band's point style, as a library symbol.
    EXPECT_EQ(sights->GetSublayer(band)->m_style.Point().symbol, chosen);
    EXPECT_EQ(sights->GetSublayer(band)->m_style.Point().kind, CPointStyle::kLibrary);
    EXPECT_TRUE(child->GetMapDocument().IsModified());
    // Pending events are processed so the legend repaints before the second grab.
    QCoreApplication::processEvents();
    const QImage after = legend.grab(row()).toImage();
    EXPECT_NE(after, before);
    SaveScreenshotImage(after, "app-sights-legend-row");
    EXPECT_TRUE(shown.empty());
}

// The build's own program folder, not the copy the other tests make: the
// icons of the library lie beside the program, and its icon page lists
// every one.
TEST_F(PointSymbolAppTest, TheIconPageListsTheIconsBesideTheProgram)
{
    // The program folder is pointed at the build's own, and the library is released so it loads
    // from there.
    SetProgramFolderForTesting(DREL_PROGRAM_FOLDER);
    SymbolLibrary().Release();
    std::vector<int> icons;
    for (const auto& entry : std::filesystem::directory_iterator(TestDataFolder() + "../../res/Vexil/"))
        icons.push_back(IconFileNumber(entry.path().filename().string()));
    ASSERT_FALSE(icons.empty());
    for (int n : icons) {
        CIcon icon;
        // Each numbered icon must be extractable from the library.
        EXPECT_TRUE(IconLibrary().ExtractIcon(n, icon)) << n << ".ico beside the program";
    }
    CMapFrame* child = OpenDemo();
    ASSERT_TRUE(child);
    CLayer* sights = Layer(*child, "Lankytinos vietos");
    ASSERT_TRUE(sights);
    OnSymbolButton(*sights, *child, [&](QWidget& dialog) {
        auto* sheet = dynamic_cast<CDlgSymbols*>(&dialog);
        ASSERT_TRUE(sheet);
        auto* list = FindControl<CSymbolListBox>(&sheet->m_iconPage, 1072);
        ASSERT_TRUE(list);
        // Icon n is the library's symbol n: the list runs to the highest.
        EXPECT_EQ(list->count(), *std::max_element(icons.begin(), icons.end()) + 1);
    });
}

TEST_F(PointSymbolAppTest, TheTrackLayersSymbolComesFromTheSignList)
{
    CMapFrame* child = OpenDemo();
    ASSERT_TRUE(child);
    CLayer* track = Layer(*child, "GPS trasa");
    ASSERT_TRUE(track);
    const int band = track->GetSublayerIndexForScale(std::round(child->GetMapView()->GetScaleDenominator()));
    ASSERT_GE(band, 0);
    OnSymbolButton(*track, *child, [&](QWidget& dialog) {
        // The track layer's button opens the window with id 159, not the symbol sheet.
        EXPECT_EQ(GetControlId(&dialog), 159);
        auto* list = FindControl<CSymbolListBox>(&dialog, 1072);
        ASSERT_TRUE(list);
        // The list opens on 20. Row 5 gives symbol 5 in the band's track style, so the row number
        // is the symbol.
        EXPECT_EQ(list->GetSelectedSymbol(), 20);
        list->setCurrentRow(5);
        FindControl<QPushButton>(&dialog, IDOK)->click();
    });
    EXPECT_EQ(track->GetSublayer(band)->m_style.Track().symbol, 5);
}

TEST_F(PointSymbolAppTest, ClassStylesOfPointsOpenTheSheet)
{
    // Started without a map; the class edit dialogs reach the same sheet directly.
    ASSERT_TRUE(Start());
    CPointStyle style;
    style.symbol = 4;
    bool result = false;
    // Row 7 on the icon page replaces symbol 4, and EditPointStyle returns true after OK.
    WithModal([&] { result = ClassEditDialogs().EditPointStyle(style); },
              [&](QWidget& dialog) {
                  auto* sheet = dynamic_cast<CDlgSymbols*>(&dialog);
                  ASSERT_TRUE(sheet);
                  FindControl<CSymbolListBox>(&sheet->m_iconPage, 1072)->setCurrentRow(7);
                  sheet->GetOkButton()->click();
              });
    EXPECT_TRUE(result);
    EXPECT_EQ(style.symbol, 7);
    // The list dialog is registered once the sheet has been used; the destructor clears it again.
    ASSERT_TRUE(SymbolListDialog());
}

} // namespace
