// The point symbol sheet, its three pages and the sign list, offscreen,
// found by their controls' ids.
#include "settings/widgets/DlgSymbols.h"
#include "settings/widgets/SignListDlg.h"
#include "settings/widgets/SymbolListBox.h"

#include "platform/Codepage.h"
#include "platform/QtText.h"
#include "platform/Strings.h"
#include "platform/UserServices.h"
#include "settings/BaseScales.h"
#include "settings/PointSymbolRules.h"
#include "shell/widgets/CharListBox.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/PictureCtrl.h"
#include "shell/widgets/StyleSampleButton.h"
#include "tests/render/SymbolFixtures.h"
#include "tests/render/TiffFixtures.h"
#include "tests/shell/widgets/ShellWidgetSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <bit>

namespace {

// Control id of the symbol list, both on the sheet's icon page and in the sign list dialog.
constexpr int kSymbolList = 1072;

// A font character style with a fixed face, colour, size 120 and angle 450; the font page tests
// show both in tenths, as "12" and "45".
CPointStyle FontStyle(uint16_t code, uint32_t options = 0)
{
    CPointStyle style;
    style.kind = CPointStyle::kFontCharacter;
    style.symbol = code;
    style.SetName("DejaVu Sans");
    style.size = 120;
    style.angle = 450;
    style.color = RGB(200, 0, 0);
    style.options = options;
    return style;
}

class PointSymbolDialogsTest : public ::testing::Test, private CWithApplication {
protected:
    PointSymbolDialogsTest()
    {
        // With the user's Symbols/5.ico file, the last row of the symbol list carries 0x8005,
        // which the icon page and sign list tests expect.
        world.icons.count = 30;
        world.WriteUserFile("Symbols/5.ico", SolidIco(32, 0x3070F0));
        // Reset here and in the destructor, so that the 25000 set by the font page test does not
        // reach other tests.
        SetSymbolBaseScale(0);
    }
    ~PointSymbolDialogsTest() override { SetSymbolBaseScale(0); }
    // The sheet shown on the style, as DoModal would show it.
    std::unique_ptr<CDlgSymbols> Show(const CPointStyle& style)
    {
        auto sheet = std::make_unique<CDlgSymbols>();
        // The style is set before show, and the page that the sheet opens on follows its kind.
        sheet->m_style = style;
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        return sheet;
    }
    static QString Number(const CDlgSymbols& sheet)
    {
        // The text of the number label, e.g. "Ženklo numeris: 65" for symbol 65.
        return FindControl<QLabel>(&sheet, CDlgSymbols::kNumberId)->text();
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        WriteWholeFile(dir.File(name), bytes);
        // Returns the full path of the file just written, for handing to the dialog.
        return dir.File(name);
    }
    CSymbolWorld world;
    CTempDir dir;
};

TEST_F(PointSymbolDialogsTest, TheSheetStartsOnThePageOfTheStylesKindWithTheSampleBeside)
{
    CPointStyle picture;
    picture.kind = CPointStyle::kPicture;
    picture.size = 10000;
    const struct {
        const char* what;
        CPointStyle style;
        const char* page;
        const char* number;
    } cases[] = {
        {"library", [] { CPointStyle s; s.symbol = 7; return s; }(), "Piktograma", "Ženklo numeris: 7"},
        {"font", FontStyle(65), "Tekstinis", "Ženklo numeris: 65"},
        {"picture", picture, "Piešinys", "Ženklo numeris: 0"},
    };
    for (const auto& c : cases) {
        auto sheet = Show(c.style);
        EXPECT_EQ(sheet->windowTitle(), QString::fromUtf8("Sutartinis ženklas")) << c.what;
        ASSERT_TRUE(sheet->GetActivePage()) << c.what;
        // GetCaption is compared against the page name converted from UTF-8 to code page 1257.
        EXPECT_EQ(sheet->GetActivePage()->GetCaption(), Utf8ToCp1257(c.page)) << c.what;
        EXPECT_EQ(Number(*sheet), QString::fromUtf8(c.number)) << c.what;
        EXPECT_EQ(sheet->GetCancelButton()->text(), QString::fromUtf8("Atsisakyti"));
        // The sample stands right of the pages, the sheet that much wider.
        auto* sample = FindControl<CStyleSampleButton>(sheet.get(), CDlgSymbols::kSampleId);
        auto* stack = sheet->findChild<QStackedWidget*>();
        ASSERT_TRUE(sample && stack);
        EXPECT_EQ(sample->size(), QSize(100, 100));
        EXPECT_FALSE(sample->isEnabled());
        const QPoint sampleLeft = sample->mapTo(sheet.get(), QPoint(0, 0));
        EXPECT_GT(sampleLeft.x(), stack->geometry().right());
        // The space right of the stacked pages, less the layout's right margin, is exactly
        // kSideWidth; right() is the last pixel column, hence the +1.
        EXPECT_EQ(sheet->width() - (stack->geometry().right() + 1) - sheet->layout()->contentsMargins().right(),
                  CDlgSymbols::kSideWidth);
        SaveScreenshot(*sheet, (std::string("point-symbol-sheet-") + c.what).c_str());
    }
}

TEST_F(PointSymbolDialogsTest, OkHandsBackTheStyleAndCancelNothing)
{
    const CPointStyle before = FontStyle(66);
    for (const bool ok : {true, false}) {
        CPointStyle style = before;
        // Starts opposite to the expected value, so the check can only pass if RunDlgSymbols sets
        // it.
        bool result = !ok;
        // The first function runs the modal dialog; the second acts on the modal window while it
        // is up and ends it by clicking OK or Cancel.
        WithModalWindow([&] { result = RunDlgSymbols(style, nullptr); },
                        [&](QWidget& modal) {
                            auto& sheet = dynamic_cast<CDlgSymbols&>(modal);
                            auto* chars = FindControl<CCharListBox>(sheet.GetActivePage(), 1011);
                            ASSERT_TRUE(chars);
                            chars->SelectChar(90);
                            EXPECT_EQ(Number(sheet), QString::fromUtf8("Ženklo numeris: 90"));
                            (ok ? sheet.GetOkButton() : sheet.GetCancelButton())->click();
                        });
        EXPECT_EQ(result, ok);
        CPointStyle expected = before;
        if (ok)
            expected.symbol = 90;
        // Compares every byte, so any field other than symbol that changed on OK, or anything that
        // changed on Cancel, shows up.
        EXPECT_EQ(std::memcmp(&style, &expected, sizeof style), 0) << ok;
    }
}

TEST_F(PointSymbolDialogsTest, AStyleWithoutASymbolLeavesTheSampleAsItWas)
{
    auto sheet = Show(FontStyle(65));
    const CPointStyle shown = sheet->m_style;
    CPointStyle none = FontStyle(kNoSymbol);
    none.size = 480;
    // A style with kNoSymbol is ignored as a whole: its size of 480 is not taken, and the number
    // label and sample keep symbol 65.
    sheet->SetStyle(none);
    EXPECT_EQ(sheet->m_style.size, shown.size);
    EXPECT_EQ(Number(*sheet), QString::fromUtf8("Ženklo numeris: 65"));
    EXPECT_EQ(FindControl<CStyleSampleButton>(sheet.get(), CDlgSymbols::kSampleId)->GetSample().point.symbol, 65);
}

TEST_F(PointSymbolDialogsTest, TheIconPageDoubleClickChoosesTheSymbolNumberAndClosesWithOk)
{
    CPointStyle style;
    style.symbol = 3;
    bool result = false;
    WithModalWindow([&] { result = RunDlgSymbols(style, nullptr); },
                    [&](QWidget& modal) {
                        auto& sheet = dynamic_cast<CDlgSymbols&>(modal);
                        auto* list = FindControl<CSymbolListBox>(sheet.GetActivePage(), kSymbolList);
                        ASSERT_TRUE(list);
                        EXPECT_EQ(list->GetSelectedSymbol(), 3);
                        const int row = list->count() - 1;
                        EXPECT_EQ(list->item(row)->data(Qt::UserRole).toInt(), 0x8005);
                        SaveScreenshot(sheet, "point-symbol-icon-page");
                        list->setCurrentRow(row);
                        // The double click is emitted by hand on the current row; it closes the
                        // sheet with OK, and the symbol comes from the row's UserRole value.
                        emit list->itemDoubleClicked(list->item(row));
                        EXPECT_FALSE(sheet.isVisible());
                    });
    EXPECT_TRUE(result);
    EXPECT_EQ(style.kind, CPointStyle::kLibrary);
    EXPECT_EQ(style.symbol, 0x8005) << "the number, not the row";
}

TEST_F(PointSymbolDialogsTest, TheSignListGivesTheNumberOfTheItemOrMinusOne)
{
    const struct {
        const char* what;
        int start;
        bool doubleClick;
        // clear empties the selection before OK; a start number missing from the list, such as
        // 999, also leaves nothing selected, and both give -1.
        bool clear;
        int result;
    } cases[] = {
        {"the one given stays", 4, false, false, 4},
        {"a double-click on an icon file", 4, true, false, 0x8005},
        {"no selection", 4, false, true, -1},
        {"a number the list lacks", 999, false, false, -1},
    };
    for (const auto& c : cases) {
        int symbol = c.start;
        bool ok = false;
        WithModalWindow([&] { ok = RunSignList(symbol, nullptr); },
                        [&](QWidget& dialog) {
                            EXPECT_EQ(GetControlId(&dialog), 159);
                            EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Sutartiniai ženklai"));
                            auto* list = FindControl<CSymbolListBox>(&dialog, kSymbolList);
                            ASSERT_TRUE(list);
                            if (c.doubleClick) {
                                emit list->itemDoubleClicked(list->item(list->count() - 1));
                                EXPECT_FALSE(dialog.isVisible()) << c.what;
                                // The double click has already closed the dialog, so OK is not
                                // clicked; RunSignList still returns true.
                                return;
                            }
                            if (c.clear)
                                list->clearSelection();
                            SaveScreenshot(dialog, "sign-list");
                            FindControl<QPushButton>(&dialog, IDOK)->click();
                        });
        EXPECT_TRUE(ok) << c.what;
        EXPECT_EQ(symbol, c.result) << c.what;
    }
}

TEST_F(PointSymbolDialogsTest, TheFontPageEditsTheCharactersStyle)
{
    SetSymbolBaseScale(25000);
    auto sheet = Show(FontStyle(65, CPointStyle::kBlackHalo | CPointStyle::kBold));
    QWidget* page = sheet->GetActivePage();
    auto* faces = FindControl<QComboBox>(page, 1000);
    ASSERT_TRUE(faces);
    QStringList listed;
    for (int i = 0; i < faces->count(); ++i)
        listed << faces->itemText(i).toLower();
    // removeDuplicates returns how many entries it dropped, and the names were lowercased first,
    // so faces differing only in case count as one.
    EXPECT_EQ(listed.removeDuplicates(), 0) << "each face once";
    EXPECT_EQ(faces->currentText(), QString::fromUtf8("DejaVu Sans"));
    auto* size = FindControl<QComboBox>(page, 1002);
    EXPECT_EQ(size->currentText(), "12");
    EXPECT_EQ(FindControl<QLineEdit>(page, 1007)->text(), "45");
    EXPECT_TRUE(FindControl<QRadioButton>(page, 1005)->isChecked());
    EXPECT_TRUE(FindControl<QCheckBox>(page, 1001)->isChecked());
    EXPECT_FALSE(FindControl<QLineEdit>(page, 1010)->isEnabled());
    // The base scale set at the start of the test is shown, but disabled until checkbox 1009 turns
    // it on.
    EXPECT_EQ(FindControl<QLineEdit>(page, 1010)->text(), "25000") << "the proposed base scale";
    SaveScreenshot(*sheet, "point-symbol-font-page");

    size->setCurrentIndex(size->findText("24"));
    // setCurrentIndex does not emit activated, so the signal is emitted by hand; "24" becomes size
    // 240.
    emit size->activated(size->currentIndex());
    EXPECT_EQ(sheet->m_style.size, 240);
    // Typed text takes effect without activation: "17" becomes 170, and an angle of "90" becomes
    // 900.
    size->setEditText("17");
    EXPECT_EQ(sheet->m_style.size, 170);
    auto* angle = FindControl<QLineEdit>(page, 1007);
    angle->setText("90");
    EXPECT_EQ(sheet->m_style.angle, 900);
    FindControl<QRadioButton>(page, 1004)->click();
    // Radios 1004 and 1003 share the 0x18 bits of options: 1004 leaves 0x08 set and 1003 leaves
    // both clear.
    EXPECT_EQ(sheet->m_style.options & 0x18u, 0x08u);
    FindControl<QRadioButton>(page, 1003)->click();
    EXPECT_EQ(sheet->m_style.options & 0x18u, 0u);
    FindControl<QCheckBox>(page, 1006)->click();
    EXPECT_EQ(sheet->m_style.options & 0x04u, 0x04u);
    FindControl<QCheckBox>(page, 1009)->click();
    EXPECT_TRUE(FindControl<QLineEdit>(page, 1010)->isEnabled());
    // Turning on checkbox 1009 sets bit 0x01, enables the scale field and copies the shown 25000
    // into referenceScale.
    EXPECT_EQ(sheet->m_style.options & 0x01u, 0x01u);
    EXPECT_EQ(sheet->m_style.referenceScale, 25000);
}

TEST_F(PointSymbolDialogsTest, ThePicturePageAnchorsTheChosenPictureAndPicksFromIt)
{
    CPointStyle style;
    style.kind = CPointStyle::kPicture;
    style.symbol = kNoSymbol;
    style.size = 10000;
    auto sheet = Show(style);
    auto* page = dynamic_cast<CDlgSymbPicture*>(sheet->GetActivePage());
    ASSERT_TRUE(page);
    EXPECT_FALSE(FindControl<QWidget>(page, 1036)->isEnabled()) << "no picture yet";
    EXPECT_TRUE(FindControl<QWidget>(page, 1071)->isHidden());
    EXPECT_TRUE(FindControl<QWidget>(page, 1026)->isHidden());

    page->SetPictureFile(Write("vieta.bmp", PlainBmp(40, 30, 24)));
    // Loading a 40 by 30 bitmap sets symbol 0 and centres the anchor at 40/2 = 20 and 30/2 = 15.
    EXPECT_EQ(sheet->m_style.symbol, 0);
    EXPECT_EQ(sheet->m_style.anchorX, 20);
    EXPECT_EQ(sheet->m_style.anchorY, 15);
    EXPECT_EQ(FindControl<QLineEdit>(page, 1005)->text(), ToQString(dir.File("vieta.bmp")));
    EXPECT_EQ(Number(*sheet), QString::fromUtf8("Ženklo numeris: 0"));
    auto* picture = FindControl<CPictureCtrl>(page, 1017);
    ASSERT_TRUE(picture && picture->IsLoaded());
    // A raster picture: a transparent colour, no size.
    EXPECT_FALSE(FindControl<QWidget>(page, 1071)->isHidden());
    EXPECT_FALSE(FindControl<QWidget>(page, 133)->isEnabled()) << "only with the colour on";
    EXPECT_TRUE(FindControl<QWidget>(page, 1026)->isHidden());
    EXPECT_TRUE(FindControl<QWidget>(page, 1033)->isHidden());

    auto* x = FindControl<QLineEdit>(page, 1036);
    x->setText("500");
    // The anchor is clamped to the picture's width, so 500 becomes 40, and editingFinished
    // rewrites the field to match.
    EXPECT_EQ(sheet->m_style.anchorX, 40) << "kept inside the picture";
    emit x->editingFinished();
    EXPECT_EQ(x->text(), "40");
    FindControl<QPushButton>(page, 1027)->click();
    // Button 1027 puts the anchor back at the centre, x 20.
    EXPECT_EQ(sheet->m_style.anchorX, 20);

    auto* anchorPick = FindControl<QPushButton>(page, 134);
    auto* colourPick = FindControl<QPushButton>(page, 133);
    EXPECT_EQ(anchorPick->toolTip(), QString::fromUtf8("Pririšimo tašką nurodyti piešinyje"));
    EXPECT_EQ(colourPick->toolTip(), QString::fromUtf8("Peršviečiamą spalvą nurodyti piešinyje"));
    anchorPick->click();
    // The pick cursor reported is the id of the pick button pressed.
    EXPECT_EQ(picture->GetPickCursor(), 134);
    const CRect r = picture->GetPictureRect();
    // Clicks 3 and 4 pixels inside the drawn picture's corner, and the anchor becomes 3 and 4, so
    // offsets from GetPictureRect map one to one onto picture pixels here.
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(r.left + 3, r.top + 4));
    EXPECT_EQ(sheet->m_style.anchorX, 3);
    EXPECT_EQ(sheet->m_style.anchorY, 4);

    FindControl<QCheckBox>(page, 1071)->click();
    // Checkbox 1071 sets bit 0x20 and enables the colour pick button.
    EXPECT_EQ(sheet->m_style.options & 0x20u, 0x20u);
    ASSERT_TRUE(colourPick->isEnabled());
    colourPick->click();
    EXPECT_TRUE(colourPick->isChecked());
    EXPECT_FALSE(anchorPick->isChecked()) << "the pick buttons exclude each other";
    EXPECT_EQ(picture->GetPickCursor(), 133);
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(r.left + 7, r.top + 2));
    // The colour taken is the fixture's colour at column 7, row 2, of the 16 wide pattern that
    // FixtureIndex describes.
    EXPECT_EQ(sheet->m_style.color, FixtureColour(FixtureIndex(7, 2, 16)));
    SaveScreenshot(*sheet, "point-symbol-picture-page");
    FindControl<QCheckBox>(page, 1071)->click();
    EXPECT_EQ(sheet->m_style.options & 0x20u, 0u);
    EXPECT_FALSE(colourPick->isChecked());
    // Turning the colour off clears bit 0x20, releases the colour pick button and sets the pick
    // cursor to 0.
    EXPECT_EQ(picture->GetPickCursor(), 0);
}

TEST_F(PointSymbolDialogsTest, ABadBitmapOnThePicturePageDrawsNothingAndTakesTheFocusOnward)
{
    CPointStyle style;
    style.kind = CPointStyle::kPicture;
    style.size = 10000;
    auto sheet = Show(style);
    auto* page = dynamic_cast<CDlgSymbPicture*>(sheet->GetActivePage());
    ASSERT_TRUE(page);
    // A good bitmap is loaded first, so the anchor field is enabled and can hold the focus before
    // each bad file arrives.
    page->SetPictureFile(Write("geras.bmp", PlainBmp(40, 30, 24)));
    auto* x = FindControl<QLineEdit>(page, 1036);
    sheet->activateWindow();
    x->setFocus();
    // Focus arrives through events once the window is active, so the test waits for it.
    ASSERT_TRUE(WaitFor([x] { return x->hasFocus(); }));

    const std::string good = PlainBmp(6, 4, 8);
    std::string lying = good;
    // Byte 10 begins the pixel data offset field of the BMP file header, so the offset no longer
    // matches the data.
    lying[10] = '\x70';
    InfoHeaderFields huge;
    // The header claims a 24 bit picture of 100000 by 100000 pixels, with the pixel data at byte
    // 54 of a file that holds only the headers.
    huge.width = huge.height = 100000;
    huge.bits = 24;
    const std::pair<const char*, std::string> files[] = {
        {"cut-short.bmp", good.substr(0, good.size() - 9)},
        {"pixel-offset-past-end.bmp", lying},
        {"header-100000-square.bmp", WithFileHeader(InfoHeader(huge), 54)},
    };
    for (const auto& [name, bytes] : files) {
        page->SetPictureFile(Write(name, bytes));
        auto* picture = FindControl<CPictureCtrl>(page, 1017);
        EXPECT_FALSE(picture->IsLoaded()) << name;
        EXPECT_FALSE(x->isEnabled()) << name;
        EXPECT_FALSE(x->hasFocus()) << name;
        const QImage shown = picture->grab().toImage();
        // The centre pixel of the grabbed control matches the one at (10, 10), so no picture is
        // drawn in the middle.
        EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), shown.pixelColor(10, 10)) << name;
    }
}

// A picture read whole whose samples no picture can show says why, as
// the raster layer of it does; one that cannot be read at all says nothing.
TEST_F(PointSymbolDialogsTest, AFloatTiffOnThePicturePageSaysWhyItShowsNothing)
{
    // Created before the sheet, so the message that the picture page raises is recorded here.
    CScriptedUserServices user;
    CPointStyle style;
    style.kind = CPointStyle::kPicture;
    style.size = 10000;
    auto sheet = Show(style);
    auto* page = dynamic_cast<CDlgSymbPicture*>(sheet->GetActivePage());
    ASSERT_TRUE(page);

    TiffPage elevation;
    elevation.bits = 32;
    elevation.sampleFormat = SAMPLEFORMAT_IEEEFP;
    // Each sample is the bit pattern of the float 95.5 + x + y, held in a 32 bit IEEE floating
    // point sample.
    elevation.sample = [](int x, int y, int) { return std::bit_cast<std::uint32_t>(95.5f + float(x + y)); };
    const std::string path = Write("elevation.tif", WriteTiff({elevation}));
    page->SetPictureFile(path);
    EXPECT_FALSE(FindControl<CPictureCtrl>(page, 1017)->IsLoaded());
    // Exactly one message is raised, with id 1125, and its text combines the path with the reason
    // the image reader gives.
    ASSERT_EQ(user.MessageIds(), std::vector<unsigned>{1125});
    EXPECT_EQ(user.messages[0].text,
              LoadStringArgs(1125, path, "Sorry, can not handle images with IEEE floating-point samples"));
    // The path field keeps the file that was chosen, even though it shows nothing.
    EXPECT_EQ(FindControl<QLineEdit>(page, 1005)->text(), ToQString(path)) << "the choice stands";

    user.messages.clear();
    const std::string bmp = PlainBmp(6, 4, 8);
    page->SetPictureFile(Write("cut-short.bmp", bmp.substr(0, bmp.size() - 9)));
    // A bitmap that cannot be read at all raises no message.
    EXPECT_TRUE(user.messages.empty());
}

} // namespace
