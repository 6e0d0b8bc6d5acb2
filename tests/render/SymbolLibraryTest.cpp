/*
 * Draws numbered symbols through the SymbolLibrary() singleton onto in-memory images and checks
 * the ink against a plain paper colour. Each test builds a CSymbolWorld fixture, makes a device
 * context in pixels or in thousandths of an inch, calls DrawSymbol or DrawPointStyle, and measures
 * the result with NotPaper or At. Shapes are sized from GetSymbolUnit. Symbols 24 and 30 upward
 * come from an icon library, and ids from 0x8000 come from numbered .ico files listed by
 * ScanIconFiles. The singleton keeps its icon cache and file list between calls, so several tests
 * call Release or FreeIcons before changing what the fixture offers.
 */
#include "render/SymbolLibrary.h"

#include "layers/PointStyle.h"
#include "platform/DC.h"
#include "platform/Path.h"
#include "render/IconLibrary.h"
#include "render/PointSymbolHook.h"
#include "tests/render/PixelArt.h"
#include "tests/render/SymbolFixtures.h"

#include <QDir>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Background of every test image; NotPaper counts any other pixel as ink, so no drawn colour may
// equal it.
constexpr COLORREF kPaper = RGB(200, 200, 200);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kCyan = RGB(0, 255, 255);

// The numbers drawn as shapes: 0 to 23 and 25 to 29, 29 in all; 24 and 30 upward are drawn from
// the icon library in the later tests.
const std::vector<int> kDrawnShapes = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                       15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 27, 28, 29};

// Expected shape width in 32nds of the unit. Symbols 0 to 23 share sizes in groups of four, so
// symbol 13 reads kByFour[3] = 15; 25 to 29 have one each, so 27 reads kOthers[2] = 3. Only called
// with numbers from kDrawnShapes.
int SizeOf(int symbol)
{
    constexpr std::array<int, 6> kByFour = {7, 10, 7, 15, 10, 5};
    constexpr std::array<int, 5> kOthers = {8, 12, 3, 4, 4};
    return symbol < 24 ? kByFour[symbol / 4] : kOthers[symbol - 25];
}

// Bounding box of all pixels that differ from kPaper; the tests take an empty box to mean nothing
// was drawn.
CRect NotPaper(const QImage& image)
{
    return Ink(image, [](COLORREF c) { return c != kPaper; });
}

} // namespace

TEST(SymbolLibrary, TheUnitIs32DevicePixelsAndOnOtherDevicesAtLeast333)
{
    // One device setup and the unit expected back, the same for width and height.
    struct Case {
        bool thousandths;
        int dpi;
        int unit;
    } cases[] = {
        {false, 96, 32}, {false, 300, 32}, // pixels are the units
        {true, 96, 333},                   // 32 pixels are 333.3 thousandths
        {true, 150, 213},                  // above 200: as converted
        {true, 192, 333},                  // 167 is below 200
        {true, 300, 333},                  // 107 is below 200
        {true, 72, 444},
    };
    for (const Case& c : cases) {
        QImage image = MakeImageAt(10, 10, c.dpi);
        CDC dc(image);
        if (c.thousandths)
            SetThousandths(dc, c.dpi);
        // In thousandths the unit is 32 pixels converted at the dpi: 32 * 1000 / 96 = 333, / 150 =
        // 213, / 72 = 444. At 192 or 300 dpi the conversion falls below 200, and 333 is expected
        // instead.
        EXPECT_EQ(CSymbolLibrary::GetSymbolUnit(dc), CSize(c.unit, c.unit)) << c.thousandths << " " << c.dpi;
    }
    QImage image = MakeImageAt(10, 10, 96);
    CDC dc(image);
    dc.SetMapMode(MM_ANISOTROPIC); // one unit a pixel, but not MM_TEXT
    // Even at one logical unit per pixel, a mapping mode other than MM_TEXT gives 333, as
    // thousandths do at 96 dpi.
    EXPECT_EQ(CSymbolLibrary::GetSymbolUnit(dc), CSize(333, 333));
}

TEST(SymbolLibrary, ShapesAreKTimesTheUnitOver32WideCentredOnThePoint)
{
    CSymbolWorld world;
    struct Context {
        bool thousandths;
        int dpi;
    } contexts[] = {{false, 96}, {true, 96}, {true, 300}, {true, 150}};
    for (const Context& c : contexts) {
        for (int symbol : kDrawnShapes) {
            // Each shape gets a fresh 200-pixel image, so the ink box holds this shape alone.
            QImage image = MakeImageAt(200, 200, c.dpi, kPaper);
            CDC dc(image);
            CPoint at(100, 100);
            if (c.thousandths) {
                SetThousandths(dc, c.dpi);
                // DrawSymbol takes logical coordinates, so the pixel centre (100, 100) is
                // converted first when the mode is thousandths.
                dc.DPtoLP(&at);
            }
            // A return of 1 means the shape was drawn; every number in kDrawnShapes must draw.
            ASSERT_EQ(SymbolLibrary().DrawSymbol(dc, at.x, at.y, symbol), 1) << symbol;
            const CSize unit = CSymbolLibrary::GetSymbolUnit(dc);
            // The expected size is in logical units before conversion. For symbol 13 at 96 dpi in
            // thousandths it is 15 * 333 / 32 = 156 thousandths, about 15 pixels.
            CSize expected(SizeOf(symbol) * unit.cx / 32, SizeOf(symbol) * unit.cy / 32);
            dc.LPtoDP(&expected);
            const CRect ink = NotPaper(image);
            const std::string what = std::to_string(symbol) + " at " + std::to_string(c.dpi) + " dpi" +
                                     (c.thousandths ? " in thousandths" : "");
            // Wide pens reach half their width beyond the shape, more at a sharp corner.
            CSize pen(unit.cx / (symbol == 25 ? 22 : symbol == 26 ? 23 : 48), 0);
            // Only cx carries the pen width; converting it to device pixels lets the slack grow
            // with the dpi.
            dc.LPtoDP(&pen);
            // One pixel for rounding plus a whole pen width, since the pen can spread half its
            // width on each side.
            const int slack = 1 + pen.cx;
            EXPECT_NEAR(ink.Width(), expected.cx, slack) << what;
            EXPECT_NEAR(ink.Height(), expected.cy, slack) << what;
            // The centre of the ink box must lie within a pixel of the device point the shape was
            // drawn at, in every mode.
            EXPECT_NEAR(ink.left + ink.Width() / 2.0, 100, 1.0) << what;
            EXPECT_NEAR(ink.top + ink.Height() / 2.0, 100, 1.0) << what;
        }
    }
}

TEST(SymbolLibrary, ShapeColoursFollowTheNumberModFourAndTheStateComesBack)
{
    CSymbolWorld world;
    // The expected centre colour for symbols 0 to 23 by symbol % 4; for example, symbol 6 gives
    // index 2, magenta.
    const COLORREF byRemainder[4] = {kRed, kGreen, kMagenta, kCyan};
    QImage image = MakeImageAt(40, 40, 96, kPaper);
    CDC dc(image);
    // A blue pen and a yellow brush are selected so the last two checks can show that drawing puts
    // the caller's objects back.
    const CPen pen(PS_SOLID, 0, kBlue);
    const CBrush brush(kYellow);
    dc.SelectObject(pen);
    dc.SelectObject(brush);
    // The image is not cleared between these shapes; only the centre pixel is checked, and each
    // shape must cover it in its own colour.
    for (int symbol = 0; symbol < 24; ++symbol) {
        SymbolLibrary().DrawSymbol(dc, 20, 20, symbol);
        EXPECT_EQ(At(image, 20, 20), byRemainder[symbol % 4]) << symbol;
    }
    // Symbols 25 to 29 do not follow the mod-four rule: 29 is white at the centre and the rest
    // black.
    const std::pair<int, COLORREF> others[] = {{25, kBlack}, {26, kBlack}, {27, kBlack}, {28, kBlack}, {29, kWhite}};
    for (const auto& [symbol, colour] : others) {
        // This grey is the same as kPaper, so each of these shapes is checked on a clean sheet.
        image.fill(QColor(200, 200, 200));
        SymbolLibrary().DrawSymbol(dc, 20, 20, symbol);
        EXPECT_EQ(At(image, 20, 20), colour) << symbol;
    }
    // The diamond is white inside, its strokes reach half-way to the corners.
    image.fill(QColor(200, 200, 200));
    SymbolLibrary().DrawSymbol(dc, 20, 20, 26);
    // Drawn at (20, 20): five pixels above the centre lies inside the diamond, (17, 17) lies on a
    // stroke, and (15, 15) lies beyond it.
    EXPECT_EQ(At(image, 20, 15), kWhite);
    EXPECT_EQ(At(image, 17, 17), kBlack);
    EXPECT_EQ(At(image, 15, 15), kPaper) << "outside the diamond";
    EXPECT_TRUE(dc.GetCurrentPen() == pen);
    EXPECT_TRUE(dc.GetCurrentBrush() == brush);
}

TEST(SymbolLibrary, EveryDrawnShapeOnASheetAt96And300Dpi)
{
    NeedGuiApplication();
    CSymbolWorld world;
    // Both are cleared so the icons come from beside the program, and Release drops anything the
    // singleton cached before.
    SetIconLibrary(nullptr); // the icons the program ships
    SetProgramFolderForTesting("");
    SymbolLibrary().Release();
    const int dpis[] = {96, 300};
    for (int dpi : dpis) {
        // 48 pixels at 96 dpi and 150 at 300 dpi; the sheet is eight cells wide and six tall.
        const int cell = dpi / 2; // half an inch
        QImage sheet = MakeImageAt(cell * 8, cell * 6, dpi, kPaper);
        CDC dc(sheet);
        SetThousandths(dc, dpi);
        std::vector<int> symbols = kDrawnShapes;
        for (int icon : {24, 30, 31, 32, 33, 34})
            symbols.push_back(icon);
        // 29 shapes and 6 icons make 35 entries in rows of eight, filling rows 0 to 4 and leaving
        // row 5 for the font symbols.
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            const int column = static_cast<int>(i % 8), row = static_cast<int>(i / 8);
            CPoint at(column * cell + cell / 2, row * cell + cell / 2);
            dc.DPtoLP(&at);
            EXPECT_EQ(SymbolLibrary().DrawSymbol(dc, at.x, at.y, symbols[i]), 1) << symbols[i];
            // The label takes the bottom three tenths of the cell, under the symbol, and is
            // converted to logical units like the point.
            CRect label(column * cell, row * cell + cell * 7 / 10, (column + 1) * cell, (row + 1) * cell);
            dc.DPtoLP(&label);
            dc.SetBkMode(TRANSPARENT);
            dc.DrawText(std::to_string(symbols[i]), &label, DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
        }
        // A row of font symbols: plain, bold, turned, shadow, white and black halo, shadow and halo.
        const uint32_t options[] = {0, CPointStyle::kBold, 0, CPointStyle::kShadow, CPointStyle::kWhiteHalo,
                                    CPointStyle::kBlackHalo, CPointStyle::kShadow | CPointStyle::kWhiteHalo};
        // Index 2 has the same options as index 0 and differs only by its angle of 450.
        for (int i = 0; i < 7; ++i) {
            CPointStyle font;
            font.kind = CPointStyle::kFontCharacter;
            font.symbol = 'R';
            font.SetName("DejaVu Sans");
            font.size = 200;
            font.color = RGB(0, 90, 200);
            font.options = options[i];
            font.angle = i == 2 ? 450 : 0;
            CPoint at(i * cell + cell / 2, 5 * cell + cell / 2);
            dc.DPtoLP(&at);
            // A font-character style draws through DrawPointStyle and must also return 1.
            EXPECT_EQ(SymbolLibrary().DrawPointStyle(dc, at.x, at.y, font, 0), 1) << i;
        }
        // Saving is optional; this test checks only the return values.
        if (const char* folder = std::getenv("DREL_SCREENSHOT_DIR"))
            sheet.save(QDir(QString::fromLocal8Bit(folder)).filePath(QString("symbol-sheet-%1dpi.png").arg(dpi)));
    }
}

TEST(SymbolLibrary, LibraryIconsAre24And30UpCentredAtTheUnitsSize)
{
    CSymbolWorld world;
    // The fake library offers 40 icons, so 24 and 30 to 39 can be drawn from it.
    world.icons.count = 40;
    QImage image = MakeImageAt(100, 100, 96, kPaper);
    CDC dc(image);
    for (int symbol : {24, 30, 39}) {
        image.fill(QColor(200, 200, 200));
        ASSERT_EQ(SymbolLibrary().DrawSymbol(dc, 50, 50, symbol), 1) << symbol;
        // At 96 dpi in pixels the unit is 32, so the icon spans 34 to 66 around 50 on both axes.
        EXPECT_EQ(NotPaper(image), CRect(34, 34, 66, 66)) << symbol;
        // The centre pixel must be the colour the fake gives this icon number.
        EXPECT_EQ(At(image, 50, 50), CFakeIconLibrary::IconColourRef(symbol)) << symbol;
    }
    // Shapes keep their numbers although the library has icons there.
    for (int symbol : {0, 25, 29}) {
        image.fill(QColor(200, 200, 200));
        SymbolLibrary().DrawSymbol(dc, 50, 50, symbol);
        // 0, 25 and 29 are shapes, so the centre must not show the fake icon of the same number.
        EXPECT_NE(At(image, 50, 50), CFakeIconLibrary::IconColourRef(symbol)) << symbol;
    }
    // Icon 25 is never even extracted.
    EXPECT_EQ(world.icons.extracted.count(25), 0u);
    // Beyond the library, and without one, nothing.
    image.fill(QColor(200, 200, 200));
    // 40 lies past the last icon, 39, so nothing is drawn and 0 is returned.
    EXPECT_EQ(SymbolLibrary().DrawSymbol(dc, 50, 50, 40), 0);
    world.icons.count = 0;
    // Release lets the next draw start from the emptied library; symbol 24 then draws nothing.
    SymbolLibrary().Release();
    EXPECT_EQ(SymbolLibrary().DrawSymbol(dc, 50, 50, 24), 0);
    EXPECT_TRUE(NotPaper(image).IsRectEmpty());

    // On a 300-dpi page the icon keeps a third of an inch.
    world.icons.count = 40;
    SymbolLibrary().Release();
    QImage page = MakeImageAt(300, 300, 300, kPaper);
    CDC pageDc(page);
    SetThousandths(pageDc, 300);
    // At 300 dpi the unit of 333 thousandths is about 100 pixels, and logical x 500 is pixel 150.
    SymbolLibrary().DrawSymbol(pageDc, 500, 500, 30);
    const CRect ink = NotPaper(page);
    EXPECT_NEAR(ink.Width(), 100, 1);
    EXPECT_NEAR(ink.left + ink.Width() / 2.0, 150, 1);
}

TEST(SymbolLibrary, TheIconCacheReplacesTheLeastUsedButNeverTheLastDrawn)
{
    CSymbolWorld world;
    world.icons.count = 100;
    QImage image = MakeImageAt(40, 40, 96, kPaper);
    CDC dc(image);
    const auto draw = [&](int symbol) { return SymbolLibrary().DrawSymbol(dc, 20, 20, symbol); };
    // Two rounds over 30 icons leave 30 cache entries, each used twice and each extracted only
    // once.
    for (int round = 0; round < 2; ++round)
        for (int symbol = 30; symbol < 60; ++symbol)
            ASSERT_EQ(draw(symbol), 1);
    for (int symbol = 30; symbol < 60; ++symbol)
        EXPECT_EQ(world.icons.extracted[symbol], 1) << "thirty icons are kept";

    // All used twice: the 31st takes the first entry and is used once.
    draw(60);
    // The 32nd: the 31st is now the least used, but it was drawn last.
    draw(61);
    // 61 could not take the entry of 60, the last one drawn, so 60 is still held and is not
    // extracted again.
    draw(60);
    EXPECT_EQ(world.icons.extracted[60], 1) << "kept as the last drawn";
    // 61 took the entry of 31 instead, so 31 has to be extracted a second time.
    draw(31);
    EXPECT_EQ(world.icons.extracted[31], 2) << "the least used after it went";
    draw(30);
    EXPECT_EQ(world.icons.extracted[30], 2) << "the first replaced";
    // 45 has stayed cached through all these replacements.
    draw(45);
    EXPECT_EQ(world.icons.extracted[45], 1);

    // Release forgets the cache.
    SymbolLibrary().Release();
    // After Release even 45 is extracted again.
    draw(45);
    EXPECT_EQ(world.icons.extracted[45], 2);
}

TEST(SymbolLibrary, IconFilesAreNumbered1To10000WhateverTheirLeadingZeros)
{
    CSymbolWorld world;
    world.icons.count = 35;
    // Two files share the number 42, one with leading zeros, and 7 and 10000 mark the ends of the
    // range; the .ICO capitals are also read.
    world.WriteUserFile("Symbols/0042.ico", SolidIco(32, 0x0000FF));
    world.WriteUserFile("Symbols/42.ico", SolidIco(32, 0x00FF00));
    world.WriteUserFile("Symbols/7.ICO", SolidIco(32, 0xFF0000));
    world.WriteUserFile("Symbols/10000.ico", SolidIco(16, 0xFFFF00));
    // 10001, a name without a number, 0 and a negative number all fall outside 1 to 10000, and
    // none of these is listed.
    for (const char* ignored : {"Symbols/10001.ico", "Symbols/abc.ico", "Symbols/0.ico", "Symbols/-3.ico"})
        world.WriteUserFile(ignored, SolidIco(32, 0x000000));
    world.WriteUserFile("Symbols/5.bmp", PlainBmp(4, 4, 24));

    CSymbolLibrary& library = SymbolLibrary();
    // Before any scan only the library's 35 icons are counted.
    EXPECT_EQ(library.GetSymbolCount(), 35) << "the files are listed when scanned";
    // A second scan reports the same 4 files and does not list them twice.
    EXPECT_EQ(library.ScanIconFiles(), 4);
    EXPECT_EQ(library.ScanIconFiles(), 4);
    ASSERT_EQ(library.GetSymbolCount(), 39);
    // Indexes below the library count map to themselves. The files follow in number order as
    // 0x8000 plus the number, both files for 42 included, and an index past the end gives -1.
    EXPECT_EQ(library.GetSymbolId(0), 0);
    EXPECT_EQ(library.GetSymbolId(34), 34);
    EXPECT_EQ(library.GetSymbolId(35), 0x8000 + 7);
    EXPECT_EQ(library.GetSymbolId(36), 0x8000 + 42);
    EXPECT_EQ(library.GetSymbolId(37), 0x8000 + 42);
    EXPECT_EQ(library.GetSymbolId(38), 0x8000 + 10000);
    EXPECT_EQ(library.GetSymbolId(39), -1);

    QImage image = MakeImageAt(60, 60, 96, kPaper);
    CDC dc(image);
    ASSERT_EQ(library.DrawSymbol(dc, 30, 30, 0x8000 + 7), 1);
    EXPECT_EQ(At(image, 30, 30), kRed);
    // A 32-pixel icon at 96 dpi covers 14 to 46 around (30, 30).
    EXPECT_EQ(NotPaper(image), CRect(14, 14, 46, 46));
    // The first of two files of one number, by name.
    ASSERT_EQ(library.DrawSymbol(dc, 30, 30, 0x8000 + 42), 1);
    // Of the two files for 42, 0042.ico is drawn, and it was written blue.
    EXPECT_EQ(At(image, 30, 30), kBlue);
    // No file carries number 1, and 10001 was not listed, so both draws return 0.
    EXPECT_EQ(library.DrawSymbol(dc, 30, 30, 0x8000 + 1), 0);
    EXPECT_EQ(library.DrawSymbol(dc, 30, 30, 0x8000 + 10001), 0);
    // A small icon is stretched to the unit.
    image.fill(QColor(200, 200, 200));
    ASSERT_EQ(library.DrawSymbol(dc, 30, 30, 0x8000 + 10000), 1);
    // The 16-pixel icon still fills the full 32-pixel unit.
    EXPECT_EQ(NotPaper(image), CRect(14, 14, 46, 46));

    // A file with leading zeros alone still draws its symbol.
    RemoveFile(world.UserFolder().File("Symbols/42.ico"));
    world.WriteUserFile("Symbols/8.ico", SolidIco(32, 0x00FF00));
    // Without FreeIcons the listing is not redone, so the count stays at the old 4.
    EXPECT_EQ(library.ScanIconFiles(), 4) << "listed once until freed";
    library.FreeIcons();
    EXPECT_EQ(library.ScanIconFiles(), 4);
    // The rescan lists 7, 8, 0042 and 10000 in number order, so index 36 is now 8.
    EXPECT_EQ(library.GetSymbolId(36), 0x8000 + 8);
    image.fill(QColor(200, 200, 200));
    // 42 still draws from 0042.ico, whose number is read past the leading zeros.
    ASSERT_EQ(library.DrawSymbol(dc, 30, 30, 0x8000 + 42), 1);
    EXPECT_EQ(At(image, 30, 30), kBlue);
}

TEST(SymbolLibrary, TheSymbolsFolderOfTheUserComesBeforeTheProgramsAndAMissingOneListsNothing)
{
    CSymbolWorld world;
    // Neither fixture folder has a Symbols folder yet, so nothing is listed and the count is 0.
    EXPECT_EQ(SymbolLibrary().ScanIconFiles(), 0);
    EXPECT_EQ(SymbolLibrary().GetSymbolCount(), 0);

    MakeFolder(world.ProgramFolder().File("Symbols"));
    WriteWholeFile(world.ProgramFolder().File("Symbols/3.ico"), SolidIco(32, 0xFF0000));
    // Release makes the next scan look again, so the new program folder is found.
    SymbolLibrary().Release();
    ASSERT_EQ(SymbolLibrary().ScanIconFiles(), 1);
    // With no library icons, index 0 is the first file: 0x8000 + 3.
    EXPECT_EQ(SymbolLibrary().GetSymbolId(0), 0x8003);

    // The user's folder made since (by the symbol editor) is taken once the
    // files are freed.
    world.WriteUserFile("Symbols/4.ico", SolidIco(32, 0x00FF00));
    // The earlier listing is kept, so the user's new file is not seen yet.
    EXPECT_EQ(SymbolLibrary().GetSymbolId(0), 0x8003);
    SymbolLibrary().FreeIcons();
    ASSERT_EQ(SymbolLibrary().ScanIconFiles(), 1);
    EXPECT_EQ(SymbolLibrary().GetSymbolId(0), 0x8004);
    // GetIcon takes the symbol id and returns the file's picture; its centre pixel is checked with
    // alpha masked off.
    const CIcon icon = SymbolLibrary().GetIcon(0x8004);
    ASSERT_TRUE(icon.Image());
    EXPECT_EQ(icon.Image()->pixel(16, 16) & 0xFFFFFF, 0x00FF00u);
    // A broken icon file draws nothing.
    world.WriteUserFile("Symbols/5.ico", "not an icon");
    SymbolLibrary().FreeIcons();
    QImage image = MakeImageAt(40, 40, 96, kPaper);
    CDC dc(image);
    // The undecodable 5.ico draws nothing and leaves every pixel as paper.
    EXPECT_EQ(SymbolLibrary().DrawSymbol(dc, 20, 20, 0x8005), 0);
    EXPECT_TRUE(NotPaper(image).IsRectEmpty());
}

TEST(SymbolLibrary, TheProgramsIconLibraryIsItsFolderOfNumberedIcons)
{
    CTempDir folder;
    // The folder does not exist yet, so the library has no icons.
    CIconFolderLibrary none(folder.File("Vexil/"));
    EXPECT_EQ(none.GetIconCount(), 0);
    MakeFolder(folder.File("Vexil"));
    WriteWholeFile(folder.File("Vexil/24.ico"), SolidIco(32, 0xFF0000));
    WriteWholeFile(folder.File("Vexil/31.ICO"), SolidIco(32, 0x00FF00));
    WriteWholeFile(folder.File("Vexil/031.ico"), SolidIco(32, 0x0000FF)); // not as the index is written
    WriteWholeFile(folder.File("Vexil/40000.ico"), SolidIco(32, 0x0000FF));
    CIconFolderLibrary library(folder.File("Vexil/"));
    // The count is one more than the highest number in use, 31, so 40000.ico does not raise it.
    EXPECT_EQ(library.GetIconCount(), 32);
    CIcon icon;
    EXPECT_TRUE(library.ExtractIcon(24, icon));
    EXPECT_EQ(icon.GetSize(), CSize(32, 32));
    EXPECT_TRUE(library.ExtractIcon(31, icon));
    // There is no 30.ico; the failed extraction leaves the icon without a handle, although it held
    // icon 31 before.
    EXPECT_FALSE(library.ExtractIcon(30, icon));
    EXPECT_FALSE(icon.GetSafeHandle());

    // The icons the program ships beside itself.
    CSymbolWorld world;
    SetProgramFolderForTesting("");
    SetIconLibrary(nullptr);
    // Icons 24 and 30 must both be present, so the count is at least 31.
    EXPECT_GE(IconLibrary().GetIconCount(), 31);
    for (int index : {24, 30})
        EXPECT_TRUE(IconLibrary().ExtractIcon(index, icon)) << index;
}

TEST(SymbolLibrary, IconFileNumbersAreReadAsAtoiReadsThem)
{
    // A leading space, a sign and leading zeros are accepted, reading stops at the first
    // non-digit, a name without digits gives 0, and too large a number is expected to give
    // 0x7FFFFFFF.
    const std::pair<const char*, int> cases[] = {
        {"42.ico", 42}, {"0042.ico", 42}, {" 7.ico", 7}, {"12abc.ico", 12}, {"abc.ico", 0},
        {"-5.ico", -5}, {"+3.ico", 3},    {"99999999999.ico", 0x7FFFFFFF},
    };
    for (const auto& [name, number] : cases)
        EXPECT_EQ(IconFileNumber(name), number) << name;
}

TEST(SymbolLibrary, StyleSwatchesDrawThroughTheLibrary)
{
    CSymbolWorld world;
    // With the hook cleared, symbol 9 comes out green, the colour for 9 % 4 = 1 in the shape test
    // above.
    SetPointSymbolDrawer(nullptr);
    QImage image = MakeImageAt(40, 40, 96, kPaper);
    CDC dc(image);
    CPointStyle style;
    style.symbol = 9;
    EXPECT_EQ(DrawPointSymbol(dc, 20, 20, style, 0), 1);
    EXPECT_EQ(At(image, 20, 20), kGreen);
    // A kind with no drawing draws nothing and returns 0.
    style.kind = 7; // no such kind
    EXPECT_EQ(DrawPointSymbol(dc, 20, 20, style, 0), 0);
}
