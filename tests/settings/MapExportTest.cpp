// The map picture export: its tile plan, the settings dialog's rules, the
// pictures and metafiles it writes and their georeference files.
#include "settings/MapExport.h"

#include "core/FileUtil.h"
#include "platform/Codepage.h"
#include "platform/MetaFile.h"
#include "platform/Path.h"
#include "platform/Strings.h"
#include "platform/UserServices.h"
#include "settings/GeoreferenceFiles.h"
#include "settings/MapExportRules.h"
#include "tests/mapdoc/ViewTestSupport.h"
#include "tests/settings/WideMap.h"
#include "tests/support/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The export's word when its settings give no picture.
const char kNoPictureMessage[] =
    "Žemėlapis neeksportuotas: piešinio ar jo dalies dydis būtų mažesnis nei vienas taškas.";

// 400 x 200 pixels over 4000 x 2000 metres at 96 dpi and 1:10000: ten
// metres a pixel.
CExportViewInfo TenMetresAPixel()
{
    // The fields describe a 400 x 200 client showing 4000 x 2000 metres, so one screen pixel
    // covers ten metres. The rules tests derive every pixel count from this.
    CExportViewInfo view;
    view.client = CSize(400, 200);
    view.scale = 10000;
    // 0.96 is ten metres a pixel times 96 pixels an inch over a thousand, the same form the
    // preview test spells out. The Y factor carries the opposite sign.
    view.printScaleX = 0.96;
    view.printScaleY = -0.96;
    view.visible = CMapRect(0, 2000, 4000, 0);
    // The limits are twice the visible extent each way. The whole-map choice turns them into 800 x
    // 400 screen pixels, which at 300 dpi gives the 2500 x 1250 checked in the choice test.
    view.limits = CMapRect(0, 4000, 8000, 0);
    return view;
}

// The values of a user extent, the choices applied.
CMapExportValues UserExtent(const CExportViewInfo& view, double left, double bottom, double right, double top)
{
    CMapExportValues values;
    // Only the resolution and scale choices are applied below. ApplyExtentChoice is not called, so
    // the four edges stay exactly as passed.
    values.extentChoice = kUserExtent;
    values.left = left, values.bottom = bottom, values.right = right, values.top = top;
    // Resolution comes before scale, the order every caller in this file keeps, so the values
    // carry the view-derived dpi and denominator that the checks and previews read.
    ApplyResolutionChoice(values, view);
    ApplyScaleChoice(values, view);
    return values;
}

// Settings of their own extent and size, in a grid of tiles.
CExportSettings OwnPicture(int width, int height, const CMapRect& extent, int columns = 1, int rows = 1)
{
    CExportSettings settings;
    // Both switches on make PlanExportTiles use this width, height and extent rather than the
    // view's size and visible extent. That is why the callers can pass dummies for the view's.
    settings.useSize = settings.useExtent = 1;
    settings.width = width;
    settings.height = height;
    settings.extent = extent;
    settings.columns = columns;
    settings.rows = rows;
    return settings;
}

// Reads a pixel as a COLORREF with alpha dropped, so it compares directly with kLeftHalfColour,
// kRightHalfColour and RGB values.
COLORREF PixelOf(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

QImage Picture(const std::string& path)
{
    // Loads through ResolvePath. A missing or unreadable file gives a null QImage of size 0 x 0,
    // so the size assertions catch it.
    return QImage(QString::fromStdString(ResolvePath(path)));
}

// The bits per pixel a BMP file's header states.
int BmpBitCount(const std::string& path)
{
    // Bytes 28 and 29 are the little-endian bit count in the BITMAPINFOHEADER that follows the
    // 14-byte file header; for 24 bits they read 0x18, 0x00. A file of 30 bytes or fewer gives 0,
    // so a short or missing file fails the comparison without reading past its end.
    const std::string bytes = ReadWholeFile(path);
    return bytes.size() > 30 ? static_cast<unsigned char>(bytes[28]) | static_cast<unsigned char>(bytes[29]) << 8 : 0;
}

// Each test gets a fresh document and view drawn as two coloured halves, at ten metres a pixel in
// a 400 x 200 client. It also gets a temporary folder whose contents Files() lists.
class MapExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The GUI application must exist before the map and its view are built and drawn into
        // QImages.
        NeedGuiApplication();
        // 400 x 200 pixels show 4000 x 2000 metres: the left half green,
        // the right half red; ten metres a pixel.
        MakeTwoHalvesMap(doc, view, CMapRect(0, 2000, 4000, 0), CMapRect(0, 2000, 4000, 0), 2000);
        // The window is attached before OnSize, and the zoom comes after it. This way the 4000 x
        // 2000 metre rectangle is fitted into the 400 x 200 client: 4000 over 400 is ten metres a
        // pixel.
        view.SetWindow(&window);
        view.OnSize(400, 200);
        view.ZoomToRect(CMapRect(0, 2000, 4000, 0), 0);
    }

    // Bare file names are returned. The tile test expects .MET, .NAV, .png, .TAB, .WLD in that
    // order, so it relies on the case-insensitive order FindMatchingFiles gives.
    std::vector<std::string> Files() const { return FindMatchingFiles(dir.File("*")); }

    // The recording host and scripted user services live as long as each test; the recording
    // window is the one SetUp attaches to the view.
    CRecordingViewHost host;
    CScriptedUserServices user;
    CRecordingWindow window;
    CDrelDoc doc;
    // view is declared after doc because it is built from doc, and members are initialised in
    // declaration order.
    CTestView view{doc};
    CTempDir dir;
};

} // namespace

TEST(MapExportTypes, TheFilterIndexSetsTheExtensionOnTheFileName)
{
    struct Case {
        const char* path;
        int type;
        const char* expected;
    };
    // The cases show the rules. An existing extension is replaced, and only the last one counts
    // (town.old.wmf keeps .old). A dot in a folder name is not an extension, and backslash paths
    // behave alike.
    const Case cases[] = {
        {"/maps/town", kExportPng, "/maps/town.png"},
        {"/maps/town.bmp", kExportJpeg, "/maps/town.jpg"},
        {"/maps.2024/town", kExportTiff, "/maps.2024/town.tif"},
        {"/maps.2024/town.old.wmf", kExportEmf, "/maps.2024/town.old.emf"},
        {"C:\\maps.v2\\town", kExportWmf, "C:\\maps.v2\\town.wmf"},
        {"/maps/town", kExportBmp, "/maps/town.bmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithExportExtension(c.path, c.type), c.expected) << c.path;
    // The two metafile types share one layout value and the picture types another; the numbers are
    // checked as they stand.
    EXPECT_EQ(MapExportLayout(kExportWmf), 30802);
    EXPECT_EQ(MapExportLayout(kExportEmf), 30802);
    EXPECT_EQ(MapExportLayout(kExportPng), 359);
    // An index beyond the known types has no extension and gives nullptr.
    EXPECT_EQ(MapExportExtension(7), nullptr);
}

TEST(MapExportTiles, PlansCutTheSizeToTheGridAndMoveTheEdgesIn)
{
    struct Case {
        const char* name;
        int width, height, columns, rows;
        CMapRect extent;
        int tileWidth, tileHeight;
        CMapRect cut; // the extent after the cut
    };
    // Leftover pixels that do not fill a whole tile are dropped, and the right and bottom edges
    // move in by their share while left and top stay. In "both", 10300 metres over 103 pixels is
    // 100 a pixel. Five columns of 20 keep 100 pixels, so the right edge moves in 300 to 11000;
    // five rows of 10 keep 50 of 52, raising the bottom by 200.
    const Case cases[] = {
        {"one tile", 640, 480, 1, 1, CMapRect(0, 480, 640, 0), 640, 480, CMapRect(0, 480, 640, 0)},
        {"2 x 2 even", 400, 200, 2, 2, CMapRect(0, 200, 400, 0), 200, 100, CMapRect(0, 200, 400, 0)},
        {"width not a multiple", 401, 200, 2, 1, CMapRect(0, 200, 401, 0), 200, 200, CMapRect(0, 200, 400, 0)},
        {"height not a multiple", 300, 101, 1, 3, CMapRect(0, 101, 300, 0), 300, 33, CMapRect(0, 101, 300, 2)},
        {"both", 103, 52, 5, 5, CMapRect(1000, 5200, 11300, 0), 20, 10, CMapRect(1000, 5200, 11000, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CExportSettings settings = OwnPicture(c.width, c.height, c.extent, c.columns, c.rows);
        // The view size and extent are dummies here: with both switches on they are not used.
        const auto tiles = PlanExportTiles(settings, CSize(1, 1), CMapRect(0, 1, 1, 0), "/out.d/map.png");
        ASSERT_EQ(tiles.size(), static_cast<size_t>(c.columns * c.rows));
        // Expected spans come from the cut extent split evenly, e.g. 400 / 2 = 200 map units a
        // column in "width not a multiple".
        const double w = (c.cut.right - c.cut.left) / c.columns, h = (c.cut.top - c.cut.bottom) / c.rows;
        for (int i = 0; i < c.rows; ++i)
            for (int j = 0; j < c.columns; ++j) {
                // Tiles are listed row by row from the top, each row from left to right.
                const CExportTile& tile = tiles[static_cast<size_t>(i * c.columns + j)];
                // A single tile keeps the given path. Otherwise "_row_column", counted from 1,
                // goes before the extension.
                EXPECT_EQ(tile.path, tiles.size() == 1 ? std::string("/out.d/map.png")
                                                       : "/out.d/map_" + std::to_string(i + 1) + "_" +
                                                             std::to_string(j + 1) + ".png");
                EXPECT_EQ(tile.width, c.tileWidth);
                EXPECT_EQ(tile.height, c.tileHeight);
                EXPECT_DOUBLE_EQ(tile.extent.left, c.cut.left + j * w);
                EXPECT_DOUBLE_EQ(tile.extent.right, c.cut.left + (j + 1) * w);
                // Rows count down from the top edge, so row i spans top - i*h down to top -
                // (i+1)*h.
                EXPECT_DOUBLE_EQ(tile.extent.top, c.cut.top - i * h);
                EXPECT_DOUBLE_EQ(tile.extent.bottom, c.cut.top - (i + 1) * h);
            }
    }
}

TEST(MapExportTiles, WithoutItsSwitchTheSettingsExtentGivesWayToTheViews)
{
    // With the extent and size switches off, the 400 x 200 client and the 0..4000 metre view are
    // split instead: two columns of 200 pixels and 2000 metres each.
    CExportSettings settings; // extent all 0, switches off
    settings.columns = 2;
    const auto tiles = PlanExportTiles(settings, CSize(400, 200), CMapRect(0, 2000, 4000, 0), "/m/a.bmp");
    ASSERT_EQ(tiles.size(), 2u);
    // Even default settings get the tile suffix once there is more than one tile.
    EXPECT_EQ(tiles[0].path, "/m/a_1_1.bmp");
    EXPECT_EQ(tiles[1].path, "/m/a_1_2.bmp");
    EXPECT_DOUBLE_EQ(tiles[1].extent.left, 2000);
    EXPECT_DOUBLE_EQ(tiles[1].extent.right, 4000);
    EXPECT_DOUBLE_EQ(tiles[1].extent.top, 2000);
    EXPECT_EQ(tiles[1].width, 200);
}

TEST(MapExportTiles, NoTileUnderOnePixelNorOverNoMap)
{
    // 110 x 60 metres planned as 11 x 6 pixels. Each case leaves a tile under one pixel, an extent
    // with no area, or an infinite edge, and the plan comes back empty rather than holding
    // zero-sized tiles.
    const CMapRect box(0, 60, 110, 0);
    // 20 columns of 11 pixels leave 0 pixels a tile, as do 7 rows of 6. HUGE_VAL makes the
    // extent's width infinite.
    const std::pair<const char*, CExportSettings> cases[] = {
        {"no width", OwnPicture(0, 6, box)},
        {"a negative height", OwnPicture(11, -6, box)},
        {"20 columns of 11 pixels", OwnPicture(11, 6, box, 20)},
        {"7 rows of 6 pixels", OwnPicture(11, 6, box, 1, 7)},
        {"right on left", OwnPicture(11, 6, CMapRect(110, 60, 110, 0))},
        {"top below bottom", OwnPicture(11, 6, CMapRect(0, -60, 110, 0))},
        {"an endless edge", OwnPicture(11, 6, CMapRect(0, 60, HUGE_VAL, 0))},
    };
    for (const auto& [name, settings] : cases)
        EXPECT_TRUE(PlanExportTiles(settings, CSize(400, 200), box, "/m/a.png").empty()) << name;
    // Default settings fall back to the window's size, here 0 x 0, so no tile is planned.
    EXPECT_TRUE(PlanExportTiles(CExportSettings(), CSize(0, 0), box, "/m/a.png").empty()) << "a window without pixels";
    // One pixel a tile is a picture still.
    const auto tiles = PlanExportTiles(OwnPicture(11, 6, box, 11, 6), CSize(), CMapRect(), "/m/a.png");
    ASSERT_EQ(tiles.size(), 66u);
    EXPECT_EQ(tiles.back().width, 1);
    EXPECT_EQ(tiles.back().height, 1);
    EXPECT_DOUBLE_EQ(tiles.back().extent.left, 100);
}

TEST(MapExportRules, ChoicesGiveTheirValues)
{
    // The third argument is what choice 0 gives back. Choices 1 and 5 give fixed 72 and 300 dpi,
    // and the user choice gives the typed value.
    EXPECT_EQ(ResolutionOfChoice(0, 5, 120), 120u);
    EXPECT_EQ(ResolutionOfChoice(1, 5, 120), 72u);
    EXPECT_EQ(ResolutionOfChoice(5, 5, 120), 300u);
    EXPECT_EQ(ResolutionOfChoice(kUserResolution, 5, 120), 5u);
    struct Case {
        int choice;
        double typed, view, expected;
    };
    // Choice 0 takes the view's denominator rounded: 12345.6 and 100.4 to whole numbers, 99.456
    // and 0.012345 to three significant digits. Choices 1, 4 and 11 give fixed denominators, and
    // the user choice gives the typed one whatever the view holds.
    const Case scales[] = {
        {0, 7, 12345.6, 12346}, {0, 7, 100.4, 100},     {0, 7, 99.456, 99.5},
        {0, 7, 0.012345, 0.0123}, {1, 7, 5, 500},       {4, 7, 5, 5000},
        {11, 7, 5, 1000000},    {kUserScale, 7, 5, 7},
    };
    for (const Case& c : scales)
        EXPECT_DOUBLE_EQ(ScaleOfChoice(c.choice, c.typed, c.view), c.expected) << c.choice << " " << c.view;
}

TEST(MapExportRules, ByteCountsGroupThreeDigits)
{
    // Dots group the digits by three; 2147483647 checks that the top of a signed 32-bit count
    // comes through whole.
    const std::pair<long long, const char*> cases[] = {
        {0, "0"},           {999, "999"},           {1000, "1.000"},
        {500000, "500.000"}, {1500000, "1.500.000"}, {768000000, "768.000.000"},
        {2147483647, "2.147.483.647"},
    };
    for (const auto& [count, text] : cases)
        EXPECT_EQ(FormatByteCount(count), text);
}

TEST(MapExportRules, PreviewShowsSizeAndTileBytes)
{
    // A 1000 x 500 client at ten metres a pixel shows 10000 x 5000 metres, half of the 20000 x
    // 10000 limits each way.
    CExportViewInfo view;
    view.client = CSize(1000, 500);
    view.screenDpi = 96;
    view.scale = 10000;
    // Ten metres a pixel at 96 dpi: map units per thousandth of an inch.
    view.printScaleX = 10 * 96 / 1000.0;
    view.printScaleY = -10 * 96 / 1000.0;
    view.visible = CMapRect(0, 5000, 10000, 0);
    view.limits = CMapRect(0, 10000, 20000, 0);

    struct Case {
        const char* name;
        void (*change)(CMapExportValues&);
        const char* size;
        const char* bytes;
    };
    // The size text gives pixels and centimetres at the chosen dpi: 1000 pixels at 96 dpi is 10.42
    // inches, 26.46 cm, shown 26.5. Bytes are three a pixel, 1000 x 500 x 3 = 1.500.000, or one a
    // pixel for 256 colours. The whole map doubles both sides for four times the bytes; twice the
    // denominator halves both sides at the same dpi.
    const Case cases[] = {
        {"the view as it is", [](CMapExportValues&) {}, "1000x500 piks. (26.5x13.2 cm)", "1.500.000"},
        {"256 colours", [](CMapExportValues& v) { v.colourIndex = 1; }, "1000x500 piks. (26.5x13.2 cm)", "500.000"},
        {"96 dpi chosen", [](CMapExportValues& v) { v.resolutionChoice = 2; }, "1000x500 piks. (26.5x13.2 cm)",
         "1.500.000"},
        {"the whole map", [](CMapExportValues& v) { v.extentChoice = 1; }, "2000x1000 piks. (52.9x26.5 cm)",
         "6.000.000"},
        {"twice the denominator", [](CMapExportValues& v) { v.scaleChoice = kUserScale, v.scale = 20000; },
         "500x250 piks. (13.2x6.6 cm)", "375.000"},
        {"300 dpi in 2 x 2 tiles",
         [](CMapExportValues& v) {
             // 1000 x 300 / 96 = 3125 and 500 x 300 / 96 = 1562.5, shown 1563, while the
             // centimetres stay. The byte count is one tile's: 3125 / 2 = 1562 and 1563 / 2 = 781
             // whole pixels, so 1562 x 781 x 3 = 3.659.766.
             v.resolutionChoice = 5;
             v.rows = v.columns = 2;
         },
         "3125x1563 piks. (26.5x13.2 cm)", "3.659.766"},
        {"a tile 20000 pixels wide",
         [](CMapExportValues& v) {
             // 400000 by 10 metres is 40000 x 1 pixels. Two columns give tiles of 20000 x 1, so
             // 60.000 bytes, again one tile's.
             v.extentChoice = kUserExtent;
             v.left = 0, v.right = 400000, v.bottom = 0, v.top = 10;
             v.columns = 2;
         },
         "40000x1 piks. (1058.3x0.0 cm)", "60.000"},
        {"a tile of more bytes than 32 bits count",
         [](CMapExportValues& v) {
             v.extentChoice = kUserExtent;
             v.left = 0, v.right = 400000, v.bottom = 0, v.top = 400000;
         },
         "40000x40000 piks. (1058.3x1058.3 cm)", "4.800.000.000"},
        {"the largest picture, of more bytes than a signed 64-bit count holds",
         [](CMapExportValues& v) {
             v.extentChoice = kUserExtent;
             // 19999999000 metres is 1999999900 pixels. Its square times 3 is
             // 11999998800000030000, above the signed 64-bit maximum near 9.22e18, yet the text is
             // exact.
             v.left = 0, v.right = 19999999000, v.bottom = 0, v.top = 19999999000;
         },
         "1999999900x1999999900 piks. (52916664.0x52916664.0 cm)", "11.999.998.800.000.030.000"},
        {"top below bottom",
         [](CMapExportValues& v) {
             v.extentChoice = kUserExtent;
             // With the top below the bottom, with no dpi, or with no scale, both texts are empty.
             v.left = 0, v.right = 100, v.bottom = 50, v.top = 10;
         },
         "", ""},
        {"no resolution", [](CMapExportValues& v) { v.resolutionChoice = kUserResolution, v.dpi = 0; }, "", ""},
        {"no scale", [](CMapExportValues& v) { v.scaleChoice = kUserScale, v.scale = 0; }, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMapExportValues values;
        // The change comes first, so the choices applied after it derive dpi, scale and extent
        // from the changed values.
        c.change(values);
        ApplyResolutionChoice(values, view);
        ApplyScaleChoice(values, view);
        ApplyExtentChoice(values, view);
        const CExportPreview preview = ComputeExportPreview(values, view);
        EXPECT_EQ(preview.sizeText, c.size);
        EXPECT_EQ(preview.bytesText, c.bytes);
    }
}

TEST(MapExportRules, AChoiceOtherThanTheFirstTurnsItsSwitchOn)
{
    const CExportViewInfo view = TenMetresAPixel();

    // Untouched values give no own picture, scale 0, the 400-pixel client width and metafileOption
    // 1; the second block shows the option turns 0 once transparent is set.
    CMapExportValues values;
    ApplyResolutionChoice(values, view);
    ApplyScaleChoice(values, view);
    ApplyExtentChoice(values, view);
    CExportSettings settings = ExportSettingsFrom(values, view);
    EXPECT_FALSE(settings.UsesOwnPicture());
    EXPECT_EQ(settings.scale, 0);
    EXPECT_EQ(settings.width, 400);
    EXPECT_EQ(settings.metafileOption, 1);

    // Whole map at 300 dpi: 8000 metres is 800 screen pixels, times 300 / 96 is 2500, and 4000
    // metres gives 1250. ApplyScaleChoice is not repeated, so the denominator 10000 from the first
    // pass is kept. The scale choice is still the first, so useSize stays off.
    values.extentChoice = 1;
    values.resolutionChoice = 5;
    values.colourIndex = 1;
    values.transparent = 1;
    values.georeference = 1;
    values.columns = 3;
    ApplyResolutionChoice(values, view);
    ApplyExtentChoice(values, view);
    settings = ExportSettingsFrom(values, view);
    EXPECT_TRUE(settings.useExtent);
    EXPECT_TRUE(settings.useResolution);
    EXPECT_FALSE(settings.useSize);
    EXPECT_EQ(settings.dpi, 300);
    EXPECT_EQ(settings.scale, 10000);
    EXPECT_EQ(settings.width, 2500);
    EXPECT_EQ(settings.height, 1250);
    EXPECT_DOUBLE_EQ(settings.extent.right, 8000);
    EXPECT_DOUBLE_EQ(settings.extent.top, 4000);
    EXPECT_EQ(settings.colourReduction, 1);
    EXPECT_EQ(settings.columns, 3);
    EXPECT_EQ(settings.georeference, 1);
    EXPECT_EQ(settings.metafileOption, 0);

    values = CMapExportValues();
    // Scale choice 3 gives 1:2000: the 400 client pixels at 1:10000 become 400 x 10000 / 2000 =
    // 2000 pixels, and useSize turns on.
    values.scaleChoice = 3;
    ApplyResolutionChoice(values, view);
    ApplyScaleChoice(values, view);
    ApplyExtentChoice(values, view);
    settings = ExportSettingsFrom(values, view);
    EXPECT_TRUE(settings.useSize);
    EXPECT_EQ(settings.scale, 2000);
    EXPECT_EQ(settings.width, 2000);
}

TEST(MapExportRules, OkIsRefusedWhileThePreviewShowsNoPictureOrATileUnderOnePixel)
{
    const CExportViewInfo view = TenMetresAPixel();
    struct Case {
        const char* name;
        CMapExportValues values;
        bool picture;
        MapExportFault fault;
        const char* message; // UTF-8
    };
    // The values are taken by copy, so each case edits its own copy of small.
    const auto change = [](CMapExportValues values, void (*edit)(CMapExportValues&)) {
        edit(values);
        return values;
    };
    const CMapExportValues small = UserExtent(view, 0, 0, 110, 60); // 11 x 6 pixels
    // The flag after the values says whether a picture (true) or a metafile (false) is checked. 4
    // metres is 0.4 pixel, too small only for a picture. 1e12 metres is 1e11 pixels, past an int.
    // Too many columns is not a fault for a metafile, while dpi, scale and edge faults hold for
    // both.
    const Case cases[] = {
        {"the view as it is", UserExtent(view, 0, 0, 4000, 2000), true, kExportValuesFine, ""},
        {"0 dpi", change(small, [](CMapExportValues& v) { v.resolutionChoice = kUserResolution, v.dpi = 0; }),
         true, kExportNoResolution, "Įveskite sveikąjį skaičių nuo 1 iki 100000."},
        {"0 dpi, a metafile",
         change(small, [](CMapExportValues& v) { v.resolutionChoice = kUserResolution, v.dpi = 0; }), false,
         kExportNoResolution, "Įveskite sveikąjį skaičių nuo 1 iki 100000."},
        {"scale 0", change(small, [](CMapExportValues& v) { v.scaleChoice = kUserScale, v.scale = 0; }), true,
         kExportNoScale, "Mastelio vardiklis turi būti didesnis už 0."},
        {"a negative scale", change(small, [](CMapExportValues& v) { v.scaleChoice = kUserScale, v.scale = -500; }),
         false, kExportNoScale, "Mastelio vardiklis turi būti didesnis už 0."},
        {"right on left", UserExtent(view, 110, 0, 110, 60), true, kExportRightNotPastLeft,
         "Dešinė riba turi būti didesnė už kairę."},
        {"right before left, a metafile", UserExtent(view, 110, 0, 0, 60), false, kExportRightNotPastLeft,
         "Dešinė riba turi būti didesnė už kairę."},
        {"top below bottom", UserExtent(view, 0, 60, 110, -60), true, kExportTopNotAboveBottom,
         "Viršutinė riba turi būti didesnė už apatinę."},
        {"under half a pixel wide", UserExtent(view, 0, 0, 4, 60), true, kExportPictureTooSmall,
         "Piešinio dydis būtų 0 taškų: pakeiskite rezoliuciją, mastelį arba ribas."},
        {"under half a pixel, a metafile", UserExtent(view, 0, 0, 4, 60), false, kExportValuesFine, ""},
        {"beyond an int", UserExtent(view, 0, 0, 1e12, 60), true, kExportPictureTooLarge,
         "Piešinys būtų per didelis: pakeiskite rezoliuciją, mastelį arba ribas."},
        {"20 columns of 11 pixels", change(small, [](CMapExportValues& v) { v.columns = 20; }), true,
         kExportTooManyColumns, "Įveskite sveikąjį skaičių nuo 1 iki 11."},
        {"11 columns of 11 pixels", change(small, [](CMapExportValues& v) { v.columns = 11; }), true,
         kExportValuesFine, ""},
        {"7 rows of 6 pixels", change(small, [](CMapExportValues& v) { v.rows = 7; }), true, kExportTooManyRows,
         "Įveskite sveikąjį skaičių nuo 1 iki 6."},
        {"20 columns, a metafile", change(small, [](CMapExportValues& v) { v.columns = 20; }), false,
         kExportValuesFine, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CExportValuesCheck check = CheckExportValues(c.values, view, c.picture);
        EXPECT_EQ(check.fault, c.fault);
        // The expected messages are UTF-8 in this source, but the check returns them in the Baltic
        // code page, hence the conversion.
        EXPECT_EQ(check.message, Utf8ToCp1257(c.message));
        // Refused exactly where the preview shows no picture or a tile under one pixel.
        const CExportPreview preview = ComputeExportPreview(c.values, view);
        // For pictures, a fine check must coincide with a preview of at least one pixel a tile
        // each way. Metafile cases are exempt because a sub-pixel metafile is still accepted.
        const bool shown = preview.width >= c.values.columns && preview.height >= c.values.rows;
        if (c.picture) {
            EXPECT_EQ(check.fault == kExportValuesFine, shown);
        }
    }
}

TEST_F(MapExportTest, SettingsWithoutAPictureWriteNothingAndSayWhy)
{
    const CExportViewInfo info = ExportViewInfo(view);
    struct Case {
        const char* name;
        CMapExportValues values;
    };
    // Each case fails a different check, yet every one must end in the same single message and no
    // file at all.
    CMapExportValues noDpi = UserExtent(info, 0, 0, 110, 60);
    noDpi.resolutionChoice = kUserResolution;
    noDpi.dpi = 0;
    CMapExportValues manyColumns = UserExtent(info, 0, 0, 110, 60); // 11 x 6 pixels
    manyColumns.columns = 20;
    CMapExportValues noScale = UserExtent(info, 0, 0, 110, 60);
    noScale.scaleChoice = kUserScale;
    noScale.scale = 0;
    const Case cases[] = {
        {"0 dpi", noDpi},
        {"top below bottom", UserExtent(info, 0, 60, 110, -60)},
        {"right before left", UserExtent(info, 110, 0, 0, 60)},
        {"scale 0", noScale},
        {"20 columns of 11 pixels", manyColumns},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMapExportValues values = c.values;
        // Georeference is on, so the empty folder also shows that no side file is written without
        // a picture.
        values.georeference = 1;
        const CExportSettings settings = ExportSettingsFrom(values, info);
        for (const int type : {kExportBmp, kExportPng}) {
            // A fresh holder for each type means exactly one message is counted per attempt.
            CHeldMessages held;
            EXPECT_FALSE(WriteMapExport(view, WithExportExtension(dir.File("map"), type), type, settings));
            ASSERT_EQ(held.Messages().size(), 1u);
            EXPECT_EQ(held.Messages()[0].text, Utf8ToCp1257(kNoPictureMessage));
            EXPECT_TRUE(Files().empty());
        }
    }
}

TEST_F(MapExportTest, UntouchedSettingsGiveOnePictureOfTheClientArea)
{
    const std::string path = dir.File("map.bmp");
    CHeldMessages held;
    // Default settings draw the 400 x 200 client as it shows. x 100 and 300 sample the middles of
    // the two halves.
    ASSERT_TRUE(WriteMapExport(view, path, kExportBmp, CExportSettings()));
    EXPECT_TRUE(held.Messages().empty());
    EXPECT_EQ(Files(), std::vector<std::string>{"map.bmp"}) << "no tile suffix, no side files";
    EXPECT_EQ(BmpBitCount(path), 24);
    const QImage picture = Picture(path);
    ASSERT_EQ(picture.size(), QSize(400, 200));
    EXPECT_EQ(PixelOf(picture, 100, 100), kLeftHalfColour);
    EXPECT_EQ(PixelOf(picture, 300, 100), kRightHalfColour);
}

TEST_F(MapExportTest, EveryPictureTypeIsWritten)
{
    // BMP, PNG, JPEG and TIFF, each in full colour and reduced, each written under its own file
    // name.
    for (const int type : {kExportBmp, kExportPng, kExportJpeg, kExportTiff})
        for (const int reduce : {0, 1}) {
            SCOPED_TRACE(std::to_string(type) + (reduce ? " reduced" : ""));
            CExportSettings settings;
            settings.colourReduction = reduce;
            const std::string path =
                WithExportExtension(dir.File("map" + std::to_string(type) + "_" + std::to_string(reduce)), type);
            CHeldMessages held;
            // A reduced JPEG stays 24 bits: its writer takes no other.
            ASSERT_TRUE(WriteMapExport(view, path, type, settings));
            EXPECT_TRUE(held.Messages().empty());
            if (type == kExportTiff) {
                // A TIFF is checked only by its first four bytes, the big-endian TIFF signature;
                // it is not read back as a picture.
                EXPECT_EQ(ReadWholeFile(path).substr(0, 4), std::string("MM\0*", 4));
                continue;
            }
            const QImage picture = Picture(path);
            ASSERT_EQ(picture.size(), QSize(400, 200));
            // JPEG is lossy, so its colours are not compared exactly.
            if (type != kExportJpeg) {
                EXPECT_EQ(PixelOf(picture, 300, 150), kRightHalfColour);
            }
            if (type == kExportBmp) {
                // Colour reduction writes a BMP of 8 bits a pixel.
                EXPECT_EQ(BmpBitCount(path), reduce ? 8 : 24);
            }
        }
}

TEST_F(MapExportTest, TilesCarryTheirPartOfTheMapAndTheirSideFiles)
{
    CExportSettings settings;
    // 2 x 2 tiles of the 400 x 200 client are 200 x 100 each. With georeference, every tile gets
    // .MET, .NAV, .TAB and .WLD files beside it.
    settings.columns = 2;
    settings.rows = 2;
    settings.georeference = 1;
    ASSERT_TRUE(WriteMapExport(view, dir.File("map.png"), kExportPng, settings));
    EXPECT_EQ(Files(), (std::vector<std::string>{"map_1_1.MET", "map_1_1.NAV", "map_1_1.png", "map_1_1.TAB",
                                                 "map_1_1.WLD", "map_1_2.MET", "map_1_2.NAV", "map_1_2.png",
                                                 "map_1_2.TAB", "map_1_2.WLD", "map_2_1.MET", "map_2_1.NAV",
                                                 "map_2_1.png", "map_2_1.TAB", "map_2_1.WLD", "map_2_2.MET",
                                                 "map_2_2.NAV", "map_2_2.png", "map_2_2.TAB", "map_2_2.WLD"}));
    for (const char* name : {"map_1_1.png", "map_2_1.png", "map_1_2.png", "map_2_2.png"}) {
        SCOPED_TRACE(name);
        const QImage tile = Picture(dir.File(name));
        ASSERT_EQ(tile.size(), QSize(200, 100));
        // name[6] is the column digit of "map_r_c.png"; column 1 lies over the left half.
        const COLORREF colour = name[6] == '1' ? kLeftHalfColour : kRightHalfColour;
        // The samples stay a pixel or more inside the tile edges.
        for (const int x : {1, 100, 198})
            for (const int y : {1, 50, 98})
                EXPECT_EQ(PixelOf(tile, x, y), colour) << x << "," << y;
    }
    // The bottom right tile: 2000..4000 by 0..1000 metres.
    EXPECT_EQ(ReadWholeFile(dir.File("map_2_2.WLD")), "       10.00000000000000\r\n"
                                                      "        0.00000000000000\r\n"
                                                      "        0.00000000000000\r\n"
                                                      "      -10.00000000000000\r\n"
                                                      "     2005.00000000000000\r\n"
                                                      "      995.00000000000000");
    // The lat fields carry x and the lon fields y as written. The top-left corner (2000, 1000)
    // sits at pixel (0, 0) and the bottom-right (4000, 0) at pixel (199, 99). sx and sy are half
    // the tile size.
    EXPECT_EQ(ReadWholeFile(dir.File("map_2_2.NAV")),
              "x1=0\r\ny1=0\r\nlat1=2000.00000\r\nlon1=1000.00000\r\nx2=199\r\ny2=99\r\nlat2=4000.00000\r\n"
              "lon2=0.00000\r\nsx=100\r\nsy=50\r\n");
}

TEST_F(MapExportTest, OwnExtentAndResolutionDrawThatExtentAtThatSize)
{
    CExportViewInfo info = ExportViewInfo(view);
    CMapExportValues values;
    values.resolutionChoice = 1; // 72 dpi
    values.extentChoice = kUserExtent;
    // 2000 x 1000 metres is 200 x 100 screen pixels at ten metres a pixel; the height at 72 of 96
    // dpi is 100 x 0.75 = 75.
    values.left = 1000, values.right = 3000, values.bottom = 500, values.top = 1500;
    ApplyResolutionChoice(values, info);
    ApplyScaleChoice(values, info);
    const CExportSettings settings = ExportSettingsFrom(values, info);
    ASSERT_EQ(settings.width, 150); // 200 screen pixels at 72 of 96 dpi
    ASSERT_EQ(settings.height, 75);
    ASSERT_TRUE(WriteMapExport(view, dir.File("part.bmp"), kExportBmp, settings));
    const QImage picture = Picture(dir.File("part.bmp"));
    ASSERT_EQ(picture.size(), QSize(150, 75));
    // 72 dots an inch over 0.0254 metres an inch is 2834.6, stored as 2835.
    EXPECT_EQ(picture.dotsPerMeterX(), 2835); // 72 dpi
    // The halves meet at x = 2000 metres, 1000 into the extent, which is pixel 75 of 150. Pixels
    // 70 and 80 sit on either side.
    EXPECT_EQ(PixelOf(picture, 70, 40), kLeftHalfColour);
    EXPECT_EQ(PixelOf(picture, 80, 40), kRightHalfColour);
}

TEST_F(MapExportTest, MetafilesTakeTheExtentOnlyWithItsSwitch)
{
    // Writes the metafile, loads it back and reads its frame width: from the EMF header's frame or
    // the WMF placeable header's bounding box.
    const auto frameWidth = [&](const CExportSettings& settings, int type) {
        const std::string path = WithExportExtension(dir.File("map"), type);
        EXPECT_TRUE(WriteMapExport(view, path, type, settings));
        CMetaFile file;
        EXPECT_TRUE(file.Load(path));
        return type == kExportEmf ? file.GetEnhHeader().frame.Width() : file.GetPlaceableHeader().boundingBox.Width();
    };
    for (const int type : {kExportEmf, kExportWmf}) {
        SCOPED_TRACE(type);
        CExportSettings settings;
        // Default settings set the reference width from the whole visible view.
        const int whole = frameWidth(settings, type);
        settings.extent = CMapRect(0, 2000, 2000, 0);
        EXPECT_EQ(frameWidth(settings, type), whole) << "the switch is off";
        settings.useExtent = 1;
        // 2000 of 4000 metres halves the frame, and doubling the denominator halves it again. Each
        // comparison allows one unit for rounding.
        EXPECT_NEAR(frameWidth(settings, type), whole / 2, 1);
        settings.scale = view.GetScaleDenominator() * 2;
        EXPECT_NEAR(frameWidth(settings, type), whole / 4, 1);
    }
    // The transparent flag leaves out the white background.
    CExportSettings settings;
    // The view is zoomed to a square 4000 x 4000 metres for the background check. The sampled
    // pixel (200, 20) must come out grey or white, never a map colour.
    view.ZoomToRect(CMapRect(0, 4000, 4000, 0), 0);
    for (const int transparent : {0, 1}) {
        // metafileOption 0 is the transparent export and 1 the opaque one.
        settings.metafileOption = transparent ? 0 : 1;
        ASSERT_TRUE(WriteMapExport(view, dir.File("map.emf"), kExportEmf, settings));
        CMetaFile emf;
        ASSERT_TRUE(emf.Load(dir.File("map.emf")));
        QImage played(400, 200, QImage::Format_RGB32);
        // The grey prefill shows through wherever playback leaves the image unpainted.
        played.fill(QColor(128, 128, 128));
        {
            // The block ends dc's life before the pixels are read.
            CDC dc(played);
            ASSERT_TRUE(emf.Play(dc, CRect(0, 0, 400, 200)));
        }
        EXPECT_EQ(PixelOf(played, 200, 20), transparent ? RGB(128, 128, 128) : RGB(255, 255, 255));
    }
}

TEST_F(MapExportTest, APictureTooLargeForMemoryIsReportedAndTheOldFileStays)
{
    const std::string path = dir.File("map.png");
    WriteWholeFile(path, "old");
    CExportSettings settings;
    // 100000 x 100000 pixels at the view's own scale and 96 dpi: ten billion pixels.
    settings.useSize = 1;
    settings.width = 100000;
    settings.height = 100000;
    settings.scale = view.GetScaleDenominator();
    settings.dpi = 96;
    CHeldMessages held;
    EXPECT_FALSE(WriteMapExport(view, path, kExportPng, settings));
    ASSERT_EQ(held.Messages().size(), 1u);
    // The report is string 1005, and the file from before keeps its content.
    EXPECT_EQ(held.Messages()[0].text, LoadString(1005));
    EXPECT_EQ(ReadWholeFile(path), "old");
}

TEST_F(MapExportTest, TilesWrittenBeforeAFailureStay)
{
    // The second tile's name is taken by a folder: its writer fails and
    // tells why; the first tile is whole.
    ASSERT_TRUE(MakeFolder(dir.File("map_1_2.png")));
    // Two columns of the 400 x 200 client make the first tile 200 x 200.
    CExportSettings settings;
    settings.columns = 2;
    CHeldMessages held;
    EXPECT_FALSE(WriteMapExport(view, dir.File("map.png"), kExportPng, settings));
    EXPECT_FALSE(held.Messages().empty());
    EXPECT_EQ(Picture(dir.File("map_1_1.png")).size(), QSize(200, 200));
}

TEST_F(MapExportTest, AMetafileThatCannotBeWrittenIsReported)
{
    // The folder "no folder" is never made, so the metafile cannot be created. The message is
    // string 1007 formatted with the path.
    const std::string path = dir.File("no folder/map.emf");
    CHeldMessages held;
    EXPECT_FALSE(WriteMapExport(view, path, kExportEmf, CExportSettings()));
    ASSERT_EQ(held.Messages().size(), 1u);
    EXPECT_EQ(held.Messages()[0].text, LoadStringArg(1007, path));
}

TEST_F(MapExportTest, TheCommandAsksForTheFileThenTheSettings)
{
    // MapExportFilterIndex returns a reference to state shared across ExportMap calls, which read
    // and change it. It is saved here and restored at the end.
    const int before = MapExportFilterIndex();
    std::vector<std::string> steps;
    CMapExportPrompts prompts;
    // askFile records the index it is shown, then picks TIFF under town.dir.
    prompts.askFile = [&](std::string& path, int& index) {
        steps.push_back("file " + std::to_string(index));
        path = dir.File("town.dir/view");
        index = kExportTiff;
        return true;
    };
    // editSettings receives the layout of the chosen type; returning false cancels the export.
    prompts.editSettings = [&](int layout, CDrelView&, CExportSettings&) {
        steps.push_back("settings " + std::to_string(layout));
        return false;
    };
    ASSERT_TRUE(MakeFolder(dir.File("town.dir")));
    MapExportFilterIndex() = kExportPng;
    // The first run starts at PNG and picks TIFF, and the settings are cancelled, so nothing is
    // written. The picked index is still kept, as the second run's "file 6" shows.
    ExportMap(view, prompts);
    EXPECT_TRUE(FindMatchingFiles(dir.File("town.dir/*")).empty()) << "cancelled";
    prompts.editSettings = [&](int layout, CDrelView&, CExportSettings&) {
        steps.push_back("settings " + std::to_string(layout));
        return true;
    };
    // The second run writes view.tif, the extension added to the typed name.
    ExportMap(view, prompts);
    EXPECT_EQ(FindMatchingFiles(dir.File("town.dir/*")), std::vector<std::string>{"view.tif"});
    prompts.askFile = [&](std::string&, int& index) {
        steps.push_back("file " + std::to_string(index));
        return false;
    };
    // The third run's askFile fails, so editSettings is not called.
    ExportMap(view, prompts);
    EXPECT_EQ(steps, (std::vector<std::string>{"file 4", "settings 359", "file 6", "settings 359", "file 6"}));
    MapExportFilterIndex() = before;
}

// Pictures 4000 pixels wide and wider: the view as it shows (as
// drel-render draws it), its own extent and resolution, and tiles of it.
TEST(WidePictures, EveryColumnIsDrawn)
{
    NeedGuiApplication();
    // Widths just below, at and above 4000, and 4096.
    for (const int width : {3999, 4000, 4096}) {
        SCOPED_TRACE(width);
        CWideMap map(width);
        const CMapRect extent(0, CWideMap::kHeight, width, 0);
        ASSERT_EQ(map.view.GetMapExtent(), extent);
        const std::string path = map.dir.File("view.png");
        // RenderViewToImage returns 1 when the picture is written.
        ASSERT_EQ(RenderViewToImage(path, map.view, kExportPng, 0), 1);
        ExpectEveryColumnDrawn(Picture(path), extent);

        // The export of the visible extent, or of its right half, at 96
        // and at 192 dpi, as the export's settings size it.
        const CExportViewInfo info = ExportViewInfo(map.view);
        // Full extent or right half, at 96 and 192 dpi, with the user resolution choice carrying
        // the dpi.
        for (const double left : {0.0, width / 2.0})
            for (const int dpi : {96, 192}) {
                SCOPED_TRACE(std::to_string(left) + " " + std::to_string(dpi) + " dpi");
                CMapExportValues values = UserExtent(info, left, 0, width, CWideMap::kHeight);
                values.resolutionChoice = kUserResolution;
                values.dpi = static_cast<unsigned>(dpi);
                const std::string own = map.dir.File("own.png");
                ASSERT_TRUE(WriteMapExport(map.view, own, kExportPng, ExportSettingsFrom(values, info)));
                ExpectEveryColumnDrawn(Picture(own), CMapRect(left, CWideMap::kHeight, width, 0));
            }
    }
    // Tiles of a view twice as wide.
    for (const int width : {3999, 4000, 4096}) {
        SCOPED_TRACE("tiles of " + std::to_string(width));
        // The view is twice as wide and split into two columns, so each tile covers width map
        // units, the same span as the single pictures above.
        CWideMap map(2 * width);
        CExportSettings settings;
        settings.columns = 2;
        ASSERT_TRUE(WriteMapExport(map.view, map.dir.File("tile.png"), kExportPng, settings));
        const int top = CWideMap::kHeight;
        ExpectEveryColumnDrawn(Picture(map.dir.File("tile_1_1.png")), CMapRect(0, top, width, 0));
        ExpectEveryColumnDrawn(Picture(map.dir.File("tile_1_2.png")), CMapRect(width, top, 2 * width, 0));
    }
}

TEST_F(MapExportTest, TheTypedExtensionOfAKnownTypeChoosesTheType)
{
    // Saved for the restore at the end.
    const int before = MapExportFilterIndex();
    const struct {
        const char* typed;
        int filter; // as the dialog left it
        const char* written;
        int type;
    } cases[] = {
        {"a.png", kExportBmp, "a.png", kExportPng},
        {"b.JPEG", kExportBmp, "b.jpg", kExportJpeg},
        {"c.tiff", kExportPng, "c.tif", kExportTiff},
        {"d.emf", kExportBmp, "d.emf", kExportEmf},
        {"e.txt", kExportPng, "e.png", kExportPng},
        {"f", kExportBmp, "f.bmp", kExportBmp},
        {"g.png.d/h", kExportJpeg, "g.png.d/h.jpg", kExportJpeg},
    };
    // The last case writes into g.png.d, so that folder must exist.
    ASSERT_TRUE(MakeFolder(dir.File("g.png.d")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CMapExportPrompts prompts;
        int layout = 0;
        prompts.askFile = [&](std::string& path, int& index) {
            path = dir.File(c.typed);
            index = c.filter;
            return true;
        };
        prompts.editSettings = [&](int shown, CDrelView&, CExportSettings&) {
            layout = shown;
            return true;
        };
        ExportMap(view, prompts);
        EXPECT_TRUE(PathExists(dir.File(c.written)));
        // The chosen type becomes the remembered filter index, and the settings step got that
        // type's layout.
        EXPECT_EQ(MapExportFilterIndex(), c.type);
        EXPECT_EQ(layout, MapExportLayout(c.type));
    }
    // a.png was written as PNG, not under the BMP filter's extension.
    EXPECT_FALSE(PathExists(dir.File("a.bmp")));
    MapExportFilterIndex() = before;
}

TEST(GeoreferenceFiles, MetricMapOneTile)
{
    // 1000 x 500 metres over 1000 x 500 pixels is one metre a pixel; the half-metre left edge
    // shows coordinates kept as given.
    const CMapRect extent(500000.5, 6100000, 501000.5, 6099500);
    // The world file holds the pixel size and the top-left pixel centre: 500000.5 + 0.5 and
    // 6100000 - 0.5. These text functions end lines in \n, while the files written to disk in the
    // other tests use CR LF.
    EXPECT_EQ(WorldFileText(extent, 1000, 500), "        1.00000000000000\n"
                                                "        0.00000000000000\n"
                                                "        0.00000000000000\n"
                                                "       -1.00000000000000\n"
                                                "   500001.00000000000000\n"
                                                "  6099999.50000000000000");
    // false selects plain projected coordinates, giving NonEarth and metres. The corners are the
    // extent's outer edges tied to pixel indices 0 and width - 1 or height - 1.
    EXPECT_EQ(TabFileText("map.png", extent, 1000, 500, false),
              "!table\n!version 300\n!charset WindowsBalticRim\n\nDefinition Table\n"
              "  File \"map.png\"\n  Type \"RASTER\"\n"
              "  (500000.5000000000,6100000.0000000000) (0,0) Label \"Pt 1\",\n"
              "  (501000.5000000000,6100000.0000000000) (999,0) Label \"Pt 2\",\n"
              "  (501000.5000000000,6099500.0000000000) (999,499) Label \"Pt 3\",\n"
              "  (500000.5000000000,6099500.0000000000) (0,499) Label \"Pt 4\"\n"
              "  CoordSys NonEarth\n  Units \"m\"\n");
    EXPECT_EQ(MetFileText("map.png", extent, 1000, 500, false),
              "\"map.png\"\n(500000.5000000000, 6100000.0000000000) (0,0)\n"
              "(501000.5000000000, 6099500.0000000000) (999,499)\n");
    // sx and sy are half of 1000 x 500.
    EXPECT_EQ(NavFileText(extent, 1000, 500), "x1=0\ny1=0\nlat1=500000.50000\nlon1=6100000.00000\nx2=999\ny2=499\n"
                                              "lat2=501000.50000\nlon2=6099500.00000\nsx=500\nsy=250\n");
}

TEST(GeoreferenceFiles, GeographicMapWrittenBesideEachTile)
{
    NeedGuiApplication();
    CTempDir dir;
    // 2 x 2 tiles of 24.0 .. 26.0 E by 54.0 .. 55.5 N, 201 x 101 pixels each.
    const auto tiles = PlanExportTiles(OwnPicture(403, 203, CMapRect(24, 55.5, 26, 54), 2, 2), CSize(), CMapRect(),
                                       dir.File("\xE0" "zuolai.bmp"));
    ASSERT_EQ(tiles.size(), 4u);
    // true selects geographic coordinates, and each tile gets all four files.
    for (const CExportTile& tile : tiles)
        EXPECT_EQ(WriteGeoreferenceFiles(tile.path, tile.extent, tile.width, tile.height, true), 4);
    // The top right tile; the cut moved the right and bottom edges in.
    const std::string stem = dir.File("\xE0" "zuolai_1_2");
    // The top-right tile starts 201 pixels in: 24 + 201 x 0.0049627792 = 24.9975186, written as 24
    // degrees 59.8511 minutes. Its bottom, 55.5 - 101 x 0.0073891626 = 54.7536946, becomes 54
    // degrees 45.2217 minutes. The name's bytes are copied as given.
    EXPECT_EQ(ReadWholeFile(stem + ".MET"), "\"\xE0" "zuolai_1_2.bmp\"\r\n"
                                            "(024E59.8511, 55N30) (0,0)\r\n"
                                            "(025E59.7022, 54N45.2217) (200,100)\r\n");
    // The geographic TAB keeps decimal degrees, with an Earth projection and degree units.
    EXPECT_EQ(ReadWholeFile(stem + ".TAB"),
              "!table\r\n!version 300\r\n!charset WindowsBalticRim\r\n\r\nDefinition Table\r\n"
              "  File \"\xE0" "zuolai_1_2.bmp\"\r\n  Type \"RASTER\"\r\n"
              "  (24.9975186104,55.5000000000) (0,0) Label \"Pt 1\",\r\n"
              "  (25.9950372208,55.5000000000) (200,0) Label \"Pt 2\",\r\n"
              "  (25.9950372208,54.7536945813) (200,100) Label \"Pt 3\",\r\n"
              "  (24.9975186104,54.7536945813) (0,100) Label \"Pt 4\"\r\n"
              "  CoordSys Earth Projection 1, 104\r\n  Units \"degree\"\r\n");
    EXPECT_EQ(ReadWholeFile(stem + ".NAV"), "x1=0\r\ny1=0\r\nlat1=24.99752\r\nlon1=55.50000\r\nx2=200\r\ny2=100\r\n"
                                            "lat2=25.99504\r\nlon2=54.75369\r\nsx=100\r\nsy=50\r\n");
    const std::string world = ReadWholeFile(stem + ".WLD");
    // The centre of the top-left pixel: 24.9975186 plus half of 0.0049628 rounds to 25, and 55.5
    // minus half of 0.0073892 is 55.4963054.
    EXPECT_EQ(world, "        0.00496277915633\r\n"
                     "        0.00000000000000\r\n"
                     "        0.00000000000000\r\n"
                     "       -0.00738916256158\r\n"
                     "       25.00000000000000\r\n"
                     "       55.49630541871921");
}

TEST(GeoreferenceFiles, NoneForAPictureWithoutPixels)
{
    CTempDir dir;
    // Zero width, zero height, or both negative.
    for (const auto& [width, height] : {std::pair{0, 6}, std::pair{11, 0}, std::pair{-1, -1}}) {
        EXPECT_EQ(WriteGeoreferenceFiles(dir.File("map.png"), CMapRect(0, 60, 110, 0), width, height, false), 0);
        // No world text either.
        EXPECT_EQ(WorldFileText(CMapRect(0, 60, 110, 0), width, height), "");
    }
    EXPECT_TRUE(FindMatchingFiles(dir.File("*")).empty());
}

TEST(GeoreferenceFiles, AFileThatCannotBeWrittenIsPassedOver)
{
    CTempDir dir;
    // A folder in place of the .TAB file makes that one fail. The other three are still written,
    // so the count is 3.
    ASSERT_TRUE(MakeFolder(dir.File("map.TAB")));
    EXPECT_EQ(WriteGeoreferenceFiles(dir.File("map.png"), CMapRect(0, 10, 10, 0), 10, 10, false), 3);
    EXPECT_TRUE(PathExists(dir.File("map.NAV")));
}
