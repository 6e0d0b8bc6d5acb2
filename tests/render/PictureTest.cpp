/*
 * Tests loading BMP, PNG, GIF, icon and enhanced metafile pictures, the bounded caches that hold
 * them, and the symbol library drawing them as point styles. Helpers in the anonymous namespace
 * build fixture files in memory. Each test writes them to a temporary or program folder, loads
 * them through CPicture or CPictureCache, and draws them into a CDC over a QImage filled with
 * kPaper, so the drawn ink can be found afterwards. The symbol tests share the global
 * SymbolPictureCache. The metafile test installs RecordPlay, which records each call into
 * g_played, and removes it again before it ends.
 */
#include "render/Picture.h"

#include "layers/PointStyle.h"
#include "platform/DC.h"
#include "platform/Path.h"
#include "render/MetafilePicture.h"
#include "render/PictureCache.h"
#include "render/SymbolLibrary.h"
#include "render/XImage.h"
#include "tests/render/GifFixtures.h"
#include "tests/render/PixelArt.h"
#include "tests/render/PngFixtures.h"
#include "tests/render/SymbolFixtures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Background grey that test images start with; NotPaper and the PixelArt calls treat this colour
// as empty, so a picture must not draw it to be seen.
constexpr COLORREF kPaper = RGB(200, 200, 200);

// Returns the rectangle Ink reports for the pixels that differ from kPaper. Tests compare it with
// where a picture is expected to land, or check that it is empty when nothing should be drawn.
CRect NotPaper(const QImage& image)
{
    return Ink(image, [](COLORREF c) { return c != kPaper; });
}

// A 24-bit BMP; colour(x, y) with y = 0 the top row.
std::string Bmp24(int width, int height, const std::function<COLORREF(int, int)>& colour)
{
    // A 24-bit BMP has no colour table, so the pixel data starts right after the 14-byte file
    // header and the 40-byte info header: the 54 passed below.
    InfoHeaderFields f;
    f.width = width;
    f.height = height;
    f.bits = 24;
    const std::string dib = InfoHeader(f) + FixtureRows(width, height, 24, false, [&](int x, int y) {
                                const COLORREF c = colour(x, y);
                                // Packs the COLORREF as 0x00RRGGBB for FixtureRows. For example,
                                // RGB(10, 20, 30) becomes 0x000A141E.
                                return (std::uint32_t(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
                            });
    return WithFileHeader(dib, 54);
}

std::string SolidBmp(int width, int height, COLORREF colour)
{
    // Every pixel gets the one colour. The memory tests rely on its row size: 10 pixels of 3 bytes
    // is 30, stored as 32.
    return Bmp24(width, height, [colour](int, int) { return colour; });
}

// An 8-bit BMP whose palette is the given colours; index(x, y), y = 0 the top row.
std::string Bmp8(int width, int height, const std::vector<COLORREF>& palette,
                 const std::function<int(int, int)>& index)
{
    InfoHeaderFields f;
    f.width = width;
    f.height = height;
    f.bits = 8;
    // clrUsed tells readers how many table entries follow, so the pixel offset below moves by four
    // bytes for each palette colour.
    f.clrUsed = static_cast<std::uint32_t>(palette.size());
    CByteWriter table;
    for (COLORREF c : palette)
        table.U8(GetBValue(c)).U8(GetGValue(c)).U8(GetRValue(c)).U8(0);
    const std::string dib = InfoHeader(f) + table.Str() + FixtureRows(width, height, 8, false, [&](int x, int y) {
                                return static_cast<std::uint32_t>(index(x, y));
                            });
    return WithFileHeader(dib, static_cast<std::uint32_t>(54 + table.Size()));
}

// Builds a picture point style naming a file. The anchor is the pixel of the picture that lands on
// the drawn point, stored in 16 bits.
CPointStyle PictureStyle(const std::string& name, int anchorX = 0, int anchorY = 0)
{
    CPointStyle style;
    style.kind = CPointStyle::kPicture;
    style.SetName(name);
    style.anchorX = static_cast<int16_t>(anchorX);
    style.anchorY = static_cast<int16_t>(anchorY);
    return style;
}

// The metafile the fake player was last asked to play.
struct PlayCall {
    // Incremented by each play, so a test can tell a skipped draw (0) from a single one (1).
    int calls = 0;
    CMetafilePicture::Kind kind = CMetafilePicture::kNone;
    CRect rect;
};
// Shared by RecordPlay and the metafile test, which resets it before each case it checks.
PlayCall g_played;

// Fake metafile player. It records what it was asked to play and paints the rectangle red, so the
// drawn area can be seen. Returning true reports success to the caller.
bool RecordPlay(CDC& dc, const CMetafilePicture& metafile, const CRect& rect)
{
    ++g_played.calls;
    g_played.kind = metafile.GetKind();
    g_played.rect = rect;
    dc.FillSolidRect(rect, RGB(255, 0, 0));
    return true;
}

// An enhanced metafile of a header and an end record, with these bounds.
std::string Emf(const CRect& bounds)
{
    CByteWriter w;
    // Total file size: the 88-byte header record plus the 20-byte end record, the same sizes
    // written into each record below.
    const std::uint32_t total = 88 + 20;
    w.U32(1).U32(88);
    // The bounds decide the picture's size: CRect(10, 20, 110, 70) loads as 100 x 50.
    for (int v : {bounds.left, bounds.top, bounds.right, bounds.bottom})
        w.U32(static_cast<std::uint32_t>(v));
    w.U32(0).U32(0).U32(2540).U32(1270); // frame
    w.U32(0x464D4520).U32(0x10000).U32(total).U32(2).U16(1).U16(0).U32(0).U32(0).U32(0);
    w.U32(1024).U32(768).U32(320).U32(240);
    w.U32(14).U32(20).U32(0).U32(16).U32(20); // EMR_EOF
    return w.Str();
}

} // namespace

TEST(Picture, TypesComeFromTheExtensionInAnyCase)
{
    const struct {
        const char* name;
        int type;
        int format;
    } cases[] = {
        {"a.bmp", PICTURE_BMP, CXIMAGE_FORMAT_BMP},       {"A.GIF", PICTURE_GIF, CXIMAGE_FORMAT_GIF},
        {"c:\\x\\p.Jpg", PICTURE_JPEG, CXIMAGE_FORMAT_JPG}, {"p.jpeg", PICTURE_JPEG, CXIMAGE_FORMAT_JPG},
        {"p.png", PICTURE_PNG, CXIMAGE_FORMAT_PNG},       {"p.TIF", PICTURE_TIFF, CXIMAGE_FORMAT_TIF},
        {"p.tiff", PICTURE_TIFF, CXIMAGE_FORMAT_TIF},     {"m.emf", PICTURE_METAFILE, 0},
        {"m.WMF", PICTURE_METAFILE, 0},                   {"i.ico", PICTURE_ICON, 0},
        {"picture", PICTURE_NONE, 0},                     {"picture.", PICTURE_NONE, 0},
        {"p.wbmp", PICTURE_NONE, 0},                      {"maps.png/picture", PICTURE_NONE, 0},
        {"p.bmp.txt", PICTURE_NONE, 0},
    };
    // Format starts at -1, so each case also proves GetPictureType writes it, as 0 for metafiles,
    // icons and unknown names. The cases show the extension is matched in any case and taken only
    // from the last dot of the final path component: "p.bmp.txt" and "maps.png/picture" are not
    // pictures.
    for (const auto& c : cases) {
        int format = -1;
        EXPECT_EQ(GetPictureType(c.name, &format), c.type) << c.name;
        EXPECT_EQ(format, c.format) << c.name;
    }
}

TEST(Picture, KindsSizesMemoryAndOpacity)
{
    NeedGuiApplication();
    CTempDir dir;
    WriteWholeFile(dir.File("a.bmp"), SolidBmp(10, 6, kRed));
    WriteWholeFile(dir.File("a.ico"), SolidIco(32, 0x00FF00));
    WriteWholeFile(dir.File("a.emf"), Emf(CRect(10, 20, 110, 70)));
    PngFixture keyed;
    keyed.colourType = PNG_COLOR_TYPE_PALETTE;
    keyed.bitDepth = 8;
    keyed.palette = {PngRgb(1, 2, 3), PngRgb(200, 0, 0)};
    keyed.paletteAlpha = {0};
    // Columns alternate between palette indices 0 and 1. paletteAlpha makes index 0 fully
    // transparent in keyed.png; plain.png drops that chunk and so is opaque.
    keyed.pixel = [](int x, int) { return std::vector<unsigned>{unsigned(x % 2)}; };
    WriteWholeFile(dir.File("keyed.png"), WritePng(keyed));
    PngFixture plain = keyed;
    plain.paletteAlpha.clear();
    WriteWholeFile(dir.File("plain.png"), WritePng(plain));
    WriteWholeFile(dir.File("picture"), SolidBmp(4, 4, kRed));
    WriteWholeFile(dir.File("picture.txt"), SolidBmp(4, 4, kRed));

    CPicture picture;
    ASSERT_EQ(picture.Load(dir.File("a.bmp")), 1);
    EXPECT_EQ(picture.GetKind(), CPicture::kRaster);
    EXPECT_EQ(picture.GetSize(), CSize(10, 6));
    // Rows are padded to four bytes: 10 x 3 = 30 bytes become 32, and 6 rows plus 424 make 616.
    EXPECT_EQ(picture.GetMemorySize(), 32u * 6 + 424) << "rows of 32 bytes";
    EXPECT_TRUE(picture.IsOpaque());

    ASSERT_EQ(picture.Load(dir.File("keyed.png")), 1);
    EXPECT_EQ(picture.GetPictureType(), PICTURE_PNG);
    EXPECT_FALSE(picture.IsOpaque());
    EXPECT_EQ(picture.GetMemorySize(), 4u * 3 + 424);
    ASSERT_EQ(picture.Load(dir.File("plain.png")), 1);
    EXPECT_TRUE(picture.IsOpaque());

    ASSERT_EQ(picture.Load(dir.File("a.ico")), 1);
    EXPECT_EQ(picture.GetKind(), CPicture::kIcon);
    EXPECT_EQ(picture.GetSize(), CSize(32, 32));
    // Icons and metafiles report no memory, so they do not count against a cache's byte limit.
    EXPECT_EQ(picture.GetMemorySize(), 0u);
    EXPECT_FALSE(picture.IsOpaque());

    ASSERT_EQ(picture.Load(dir.File("a.emf")), 1);
    EXPECT_EQ(picture.GetKind(), CPicture::kMetafile);
    EXPECT_EQ(picture.GetPictureType(), PICTURE_METAFILE);
    // The size comes from the metafile's bounds: 110 - 10 by 70 - 20.
    EXPECT_EQ(picture.GetSize(), CSize(100, 50));
    EXPECT_EQ(picture.GetMemorySize(), 0u);

    // No extension, an unknown one, a missing or broken file: nothing.
    for (const char* name : {"picture", "picture.txt", "missing.bmp", "a.ico.png"}) {
        // A failed Load leaves the picture empty with no size, even though the metafile loaded
        // just before.
        EXPECT_EQ(picture.Load(dir.File(name)), 0) << name;
        EXPECT_EQ(picture.GetKind(), CPicture::kEmpty) << name;
        EXPECT_EQ(picture.GetSize(), CSize()) << name;
    }
    // Only the PNG signature, followed by bytes that are not a PNG, so decoding fails.
    WriteWholeFile(dir.File("broken.png"), "\x89PNG\r\n\x1a\n and then nothing");
    EXPECT_EQ(picture.Load(dir.File("broken.png")), 0);
}

TEST(Picture, RelativeNamesLieBesideTheProgramTheUserFolderFirst)
{
    CSymbolWorld world;
    // The program folder and the user folder both hold a q.bmp of different sizes, so the size
    // shows which one was read.
    MakeFolder(world.ProgramFolder().File("Pictures"));
    WriteWholeFile(world.ProgramFolder().File("Pictures/p.bmp"), SolidBmp(3, 3, kRed));
    WriteWholeFile(world.ProgramFolder().File("Pictures/q.bmp"), SolidBmp(3, 3, kRed));
    world.WriteUserFile("Pictures/q.bmp", SolidBmp(5, 5, kBlue));
    CPicture picture;
    // A relative name is looked up beside the program. For q.bmp the 5 x 5 user copy wins over the
    // 3 x 3 program copy, and backslashes work as separators.
    ASSERT_EQ(picture.Load("Pictures/p.bmp"), 1);
    EXPECT_EQ(picture.GetSize(), CSize(3, 3));
    ASSERT_EQ(picture.Load("Pictures\\q.bmp"), 1);
    EXPECT_EQ(picture.GetSize(), CSize(5, 5));
    EXPECT_EQ(picture.GetFileName(), "Pictures\\q.bmp") << "kept as given";
    // An absolute name bypasses the lookup and gets the program folder's 3 x 3 copy.
    ASSERT_EQ(picture.Load(world.ProgramFolder().File("Pictures/q.bmp")), 1);
    EXPECT_EQ(picture.GetSize(), CSize(3, 3));
}

TEST(PictureCache, NamesInAnyCaseHitOnePictureMostRecentlyUsedFirst)
{
    CTempDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < 18; ++i) {
        names.push_back(dir.File("p" + std::to_string(i) + ".bmp"));
        WriteWholeFile(names.back(), SolidBmp(4, 4, FixtureColour(i)));
    }
    // kSymbolPictureCount caps this cache at 16 pictures, so filling it with 16 leaves no room.
    CPictureCache cache(kSymbolPictureCount, kSymbolPictureBytes);
    std::vector<CPicture*> pictures;
    for (int i = 0; i < 16; ++i)
        pictures.push_back(cache.Get(names[i]));
    for (CPicture* p : pictures)
        ASSERT_NE(p, nullptr);
    EXPECT_EQ(cache.GetCount(), 16);
    // Each 4 x 4 picture holds rows of 12 bytes, already a multiple of four: 48 + 424 = 472 bytes,
    // times 16.
    EXPECT_EQ(cache.GetMemoryTotal(), 16u * (12 * 4 + 424));
    // Cached pictures are not read again: their files may go.
    for (int i = 0; i < 17; ++i)
        RemoveFile(names[i]);
    std::string upper = names[0];
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The upper-cased name returns the same object, so lookup ignores case. This call also makes
    // p0 the most recently used.
    EXPECT_EQ(cache.Get(upper), pictures[0]);
    EXPECT_EQ(cache.Get(names[0]), pictures[0]);

    // A seventeenth picture evicts the least recently used: p1, now that p0 was used.
    EXPECT_EQ(cache.Get(names[17]) != nullptr, true);
    EXPECT_EQ(cache.GetCount(), 16);
    // names[17] was the only file left on disk, so a nullptr for p1 proves the cache no longer
    // holds it.
    EXPECT_EQ(cache.Get(names[1]), nullptr) << "evicted, and its file is gone";
    for (int i : {0, 2, 15})
        EXPECT_EQ(cache.Get(names[i]), pictures[i]) << i;
    // The total is unchanged because one 4 x 4 picture replaced another of the same size.
    EXPECT_EQ(cache.GetMemoryTotal(), 16u * (12 * 4 + 424));
}

TEST(PictureCache, LockedPicturesStayOverTheLimit)
{
    CTempDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        // Only the last extension counts, so these names load as BMPs.
        names.push_back(dir.File("p" + std::to_string(i) + ".png.bmp"));
        WriteWholeFile(names.back(), SolidBmp(2, 2, kRed));
    }
    CPictureCache cache(4, kSymbolPictureBytes);
    std::vector<CPicture*> pictures;
    for (int i = 0; i < 4; ++i)
        pictures.push_back(cache.Get(names[i]));
    // With p0 locked, eviction skips it even though it is the oldest, and takes p1 instead.
    pictures[0]->Lock();
    // p0 is the least recently used but locked: p1 goes.
    cache.Get(names[4]);
    EXPECT_EQ(cache.GetCount(), 4);
    RemoveFile(names[1]);
    RemoveFile(names[0]);
    EXPECT_EQ(cache.Get(names[1]), nullptr);
    // p0's file is gone, so getting the same pointer back shows it was served from the cache.
    EXPECT_EQ(cache.Get(names[0]), pictures[0]);

    // All locked: the cache grows past its limit.
    for (int i = 0; i < 4; ++i)
        pictures[i] = cache.Get(names[i == 0 ? 0 : i + 1]);
    for (CPicture* p : pictures)
        p->Lock();
    // Nothing can be evicted, so the cache holds five pictures, one over its limit of 4.
    cache.Get(names[10]);
    EXPECT_EQ(cache.GetCount(), 5);
    // The next load evicts the one unlocked picture that is not the newest.
    cache.Get(names[11]);
    EXPECT_EQ(cache.GetCount(), 5);
    RemoveFile(names[10]);
    EXPECT_EQ(cache.Get(names[10]), nullptr);
    // Unlocked again, the next load brings it back to the limit.
    for (CPicture* p : pictures)
        while (p->GetLockCount())
            p->Unlock();
    cache.Get(names[12]);
    // With nothing locked, one load evicts enough pictures to bring the count back to 4.
    EXPECT_EQ(cache.GetCount(), 4);
    CPicture alone;
    alone.Unlock();
    EXPECT_EQ(alone.GetLockCount(), 0) << "never below zero";
}

TEST(PictureCache, APictureAboveTheMemoryLimitStillLoadsAndStaysAlone)
{
    NeedGuiApplication();
    CTempDir dir;
    WriteWholeFile(dir.File("a.bmp"), SolidBmp(10, 10, kRed));  // 32 x 10 + 424 = 744
    WriteWholeFile(dir.File("b.bmp"), SolidBmp(10, 10, kBlue)); // 744
    WriteWholeFile(dir.File("c.bmp"), SolidBmp(40, 20, kRed));  // 120 x 20 + 424 = 2824
    WriteWholeFile(dir.File("d.ico"), SolidIco(32, 0xFF0000));  // counts nothing
    WriteWholeFile(dir.File("e.emf"), Emf(CRect(0, 0, 10, 10)));
    // The 2000-byte limit holds a and b (744 each, 1488 in all) but not c (2824) alongside
    // anything else.
    CPictureCache cache(kRasterPictureCount, 2000);
    cache.Get(dir.File("a.bmp"));
    cache.Get(dir.File("b.bmp"));
    EXPECT_EQ(cache.GetMemoryTotal(), 1488u);
    cache.Get(dir.File("d.ico"));
    cache.Get(dir.File("e.emf"));
    // The icon and the metafile count 0 bytes, so the total stays 1488.
    EXPECT_EQ(cache.GetMemoryTotal(), 1488u);
    CPicture* big = cache.Get(dir.File("c.bmp"));
    ASSERT_NE(big, nullptr);
    // Even evicting everything else leaves c over the limit. It is still kept, as the only
    // picture.
    EXPECT_EQ(cache.GetCount(), 1) << "every older picture is evicted, the icon and metafile too";
    EXPECT_EQ(cache.GetMemoryTotal(), 2824u);
    EXPECT_EQ(cache.Get(dir.File("C.BMP")), big);
    // Failures take no place among the pictures.
    EXPECT_EQ(cache.Get(dir.File("missing.bmp")), nullptr);
    // "c" has no extension, so it fails like the missing file, and neither failure adds an entry.
    EXPECT_EQ(cache.Get(dir.File("c")), nullptr);
    EXPECT_EQ(cache.GetCount(), 1);
    cache.RemoveAll();
    EXPECT_EQ(cache.GetCount(), 0);
    EXPECT_EQ(cache.GetMemoryTotal(), 0u);

    EXPECT_EQ(SymbolPictureCache().GetMaxCount(), 16);
    // 20 MiB for symbol pictures and 8 MiB for raster pictures: 20 x 1048576 and 8 x 1048576.
    EXPECT_EQ(SymbolPictureCache().GetMaxBytes(), 20971520u);
    EXPECT_EQ(RasterPictureCache().GetMaxCount(), 10);
    EXPECT_EQ(RasterPictureCache().GetMaxBytes(), 8388608u);
}

TEST(PictureCache, AFileThatFailsIsNotDecodedAgainUntilItChanges)
{
    CTempDir dir;
    const std::string hostile = dir.File("hostile.gif");
    WriteWholeFile(hostile, FramesLargerThanTheirDataGif(2, 0));
    PngFixture small;
    small.pixel = [](int x, int y) { return std::vector<unsigned>{unsigned(x * 50 + y)}; };
    const std::string huge = dir.File("huge.png");
    WriteWholeFile(huge, WithPngSize(WritePng(small), 60000, 60000));
    CPictureCache cache(kRasterPictureCount, kRasterPictureBytes);
    // Counts how many times the CxImage decoder for a format has run, so a test can tell a fresh
    // decode from a remembered failure.
    const auto runs = [](int format) { return CxImage::GetDecodeRuns(format); };

    const struct {
        std::string name;
        int format;
        bool tooLarge;
    } cases[] = {
        {hostile, CXIMAGE_FORMAT_GIF, false},
        {huge, CXIMAGE_FORMAT_PNG, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = runs(c.format), others = runs(CXIMAGE_FORMAT_BMP);
        std::string upper = c.name;
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        for (const std::string& name : {c.name, c.name, upper}) {
            // Starts as the opposite of the expected answer, so the check proves Get writes the
            // flag on every call, including the remembered failures.
            bool tooLarge = !c.tooLarge;
            EXPECT_EQ(cache.Get(name, &tooLarge), nullptr);
            EXPECT_EQ(tooLarge, c.tooLarge) << "remembered with the reason";
        }
        // Three requests, including the upper-cased name, decode once, so the failure is
        // remembered under a case-insensitive name. The BMP count rising too shows that a failed
        // file is also tried with another decoder.
        EXPECT_EQ(runs(c.format), before + 1) << "its own decoder ran once";
        EXPECT_EQ(runs(CXIMAGE_FORMAT_BMP), others + 1) << "and each of the others once";
    }
    EXPECT_EQ(cache.GetCount(), 0);

    // Changed, the file is read again, and is a picture now.
    const int before = runs(CXIMAGE_FORMAT_GIF);
    // Rewriting the file with a valid three-by-two GIF counts as a change, so the next Get decodes
    // it again and now succeeds.
    WriteWholeFile(hostile, CGifBuilder(3, 2, GifTestTable(4)).Frame(GifTestFrame(3, 2, 4)).Bytes());
    ASSERT_NE(cache.Get(hostile), nullptr);
    EXPECT_EQ(runs(CXIMAGE_FORMAT_GIF), before + 1);
    // Emptied, the cache forgets its failures too.
    const int pngBefore = runs(CXIMAGE_FORMAT_PNG);
    cache.RemoveAll();
    // RemoveAll forgets remembered failures too, so the huge PNG is decoded once more.
    EXPECT_EQ(cache.Get(huge), nullptr);
    EXPECT_EQ(runs(CXIMAGE_FORMAT_PNG), pngBefore + 1);
}

TEST(Picture, DrawPartShrinksWithHalftoneAndCopiesOtherwiseSourceEdgesIncluded)
{
    CTempDir dir;
    // Columns black and white by turns, rows the same: 8 x 2.
    WriteWholeFile(dir.File("stripes.bmp"), Bmp24(8, 2, [](int x, int) { return x % 2 ? kWhite : kBlack; }));
    CPicture picture;
    ASSERT_EQ(picture.Load(dir.File("stripes.bmp")), 1);

    QImage image = MakeImageAt(20, 4, 96, kPaper);
    CDC dc(image);
    dc.SetStretchBltMode(BLACKONWHITE);
    dc.SetBrushOrg(3, 5);
    // Shrinking eight columns into four: each pixel mixes black and white.
    ASSERT_EQ(picture.DrawPart(dc, CRect(0, 0, 4, 1), CRect(0, 0, 7, 1)), 1);
    for (int x = 0; x < 4; ++x) {
        const COLORREF c = At(image, x, 0);
        EXPECT_TRUE(GetRValue(c) > 60 && GetRValue(c) < 195) << x << ": " << std::hex << c;
    }
    // DrawPart changes these settings to draw and then restores what the caller had set.
    EXPECT_EQ(dc.GetStretchBltMode(), BLACKONWHITE);
    EXPECT_EQ(dc.GetBrushOrg(), CPoint(3, 5));
    // Columns 2 to 5 (right edge included) twice as wide: whole pixels.
    ASSERT_EQ(picture.DrawPart(dc, CRect(4, 1, 12, 2), CRect(2, 0, 5, 0)), 1);
    EXPECT_EQ(PixelArt(image.copy(4, 1, 8, 1), kPaper), "##ww##ww\n");
    // At the same size nothing is mixed either.
    ASSERT_EQ(picture.DrawPart(dc, CRect(12, 2, 16, 3), CRect(4, 1, 7, 1)), 1);
    EXPECT_EQ(PixelArt(image.copy(12, 2, 4, 1), kPaper), "#w#w\n");
    // Only raster pictures, only real rectangles.
    EXPECT_EQ(picture.DrawPart(dc, CRect(0, 0, 4, 1), CRect(5, 0, 4, 0)), 0);
    EXPECT_EQ(picture.DrawPart(dc, CRect(0, 0, 0, 1), CRect(0, 0, 7, 1)), 0);
    NeedGuiApplication();
    WriteWholeFile(dir.File("i.ico"), SolidIco(16, 0xFF0000));
    ASSERT_EQ(picture.Load(dir.File("i.ico")), 1);
    // The icon loads, but DrawPart returns 0 because it only draws raster pictures.
    EXPECT_EQ(picture.DrawPart(dc, CRect(0, 0, 4, 1), CRect(0, 0, 7, 1)), 0);
}

TEST(Picture, DrawStretchesTheWholePictureWithBlackTextOnWhite)
{
    NeedGuiApplication();
    CTempDir dir;
    // A monochrome picture draws in the text and background colours... of the picture: here a
    // 24-bit one, whose colours stay, and the context's colours come back.
    WriteWholeFile(dir.File("two.bmp"), Bmp24(2, 1, [](int x, int) { return x ? kBlue : kRed; }));
    WriteWholeFile(dir.File("i.ico"), SolidIco(16, 0x00FF00));
    QImage image = MakeImageAt(20, 10, 96, kPaper);
    CDC dc(image);
    dc.SetTextColor(kGreen);
    dc.SetBkColor(kYellow);
    CPicture picture;
    ASSERT_EQ(picture.Load(dir.File("two.bmp")), 1);
    ASSERT_EQ(picture.Draw(dc, CRect(2, 2, 10, 4)), 1);
    // Each source pixel covers 4 x 2 destination pixels, so the stretch copies whole pixels
    // without mixing.
    EXPECT_EQ(PixelArt(image.copy(2, 2, 8, 2), kPaper), "rrrrbbbb\nrrrrbbbb\n");
    EXPECT_EQ(dc.GetTextColor(), kGreen);
    EXPECT_EQ(dc.GetBkColor(), kYellow);
    ASSERT_EQ(picture.Load(dir.File("i.ico")), 1);
    ASSERT_EQ(picture.Draw(dc, CRect(12, 2, 18, 8)), 1);
    // The 16 x 16 icon is stretched into the 6 x 6 rectangle, so its ink spans device columns 12
    // to 18 and rows 2 to 8.
    EXPECT_EQ(NotPaper(image.copy(12, 0, 8, 10)), CRect(0, 2, 6, 8));
    EXPECT_EQ(picture.Draw(dc, CRect(12, 2, 12, 8)), 0) << "no width";
}

TEST(PictureSymbol, SizesAndAnchorsAreNinetySixDpiPixelsOfTheContext)
{
    CSymbolWorld world;
    const std::string path = world.ProgramFolder().File("sym.bmp");
    WriteWholeFile(path, SolidBmp(10, 6, kRed));
    struct Case {
        bool thousandths;
        int dpi;
        // Sizes are in 96-DPI pixels: at 192 DPI the 10 x 6 picture covers 20 x 12 device pixels
        // and the anchor moves to (6, 4).
        CRect ink; // device pixels, the point at (60, 40)
    } cases[] = {
        {false, 96, CRect(57, 38, 67, 44)},   // anchor (3, 2)
        {false, 192, CRect(54, 36, 74, 48)},  // twice
        {true, 96, CRect(57, 38, 67, 44)},    // 104 and 31 thousandths
        {true, 300, CRect(51, 34, 83, 53)},   // 31 and 9 pixels
    };
    for (const Case& c : cases) {
        QImage image = MakeImageAt(120, 80, c.dpi, kPaper);
        CDC dc(image);
        CPoint at(60, 40);
        if (c.thousandths) {
            // In thousandths of an inch the device point (60, 40) becomes a logical point, so the
            // ink must still land at the same device pixels.
            SetThousandths(dc, c.dpi);
            dc.DPtoLP(&at);
        }
        EXPECT_EQ(SymbolLibrary().DrawPointStyle(dc, at.x, at.y, PictureStyle(path, 3, 2), 0), 1);
        // A one-pixel tolerance allows for rounding: 10 pixels at 300 DPI is 31.25 device pixels.
        EXPECT_NEAR(NotPaper(image).left, c.ink.left, 1) << c.dpi << " " << c.thousandths;
        EXPECT_NEAR(NotPaper(image).top, c.ink.top, 1) << c.dpi << " " << c.thousandths;
        EXPECT_NEAR(NotPaper(image).right, c.ink.right, 1) << c.dpi << " " << c.thousandths;
        EXPECT_NEAR(NotPaper(image).bottom, c.ink.bottom, 1) << c.dpi << " " << c.thousandths;
    }
    // Every case drew the same path, so the shared symbol cache decoded it once.
    EXPECT_EQ(SymbolPictureCache().GetCount(), 1) << "one picture for every drawing";

    // Relative to the program, and a missing picture draws nothing.
    QImage image = MakeImageAt(40, 40, 96, kPaper);
    CDC dc(image);
    EXPECT_EQ(SymbolLibrary().DrawPointStyle(dc, 20, 20, PictureStyle("sym.bmp"), 0), 1);
    // A relative name resolves in the program folder. With anchor (0, 0) the picture's top-left
    // corner sits on the point.
    EXPECT_EQ(NotPaper(image), CRect(20, 20, 30, 26));
    image.fill(QColor(200, 200, 200));
    EXPECT_EQ(SymbolLibrary().DrawPointStyle(dc, 20, 20, PictureStyle("none.bmp"), 0), 0);
    // A missing file and a name without an extension both return 0 and leave the paper untouched.
    EXPECT_EQ(SymbolLibrary().DrawPointStyle(dc, 20, 20, PictureStyle("sym"), 0), 0);
    EXPECT_TRUE(NotPaper(image).IsRectEmpty());
}

TEST(PictureSymbol, TheTransparentColourOptionKeysTheNearestPaletteColourForThisDrawingOnly)
{
    CSymbolWorld world;
    // A white frame around a blue middle, on a palette of red, white, blue and near-white.
    const std::vector<COLORREF> palette = {kRed, kWhite, kBlue, RGB(240, 240, 240)};
    const std::string eight = world.ProgramFolder().File("eight.bmp");
    // Index 1 (white) forms the border and index 2 (blue) the middle. Red and near-white are in
    // the palette but not in any pixel.
    WriteWholeFile(eight, Bmp8(6, 6, palette, [](int x, int y) { return x == 0 || y == 0 || x == 5 || y == 5 ? 1 : 2; }));
    const std::string deep = world.ProgramFolder().File("deep.bmp");
    WriteWholeFile(deep, Bmp24(6, 6, [](int x, int y) { return x == 0 || y == 0 || x == 5 || y == 5 ? kWhite : kBlue; }));

    const std::string frame = Rows({"......", ".bbbb.", ".bbbb.", ".bbbb.", ".bbbb.", "......"});
    const std::string whole = Rows({"wwwwww", "wbbbbw", "wbbbbw", "wbbbbw", "wbbbbw", "wwwwww"});
    for (const std::string& path : {eight, deep}) {
        for (bool printer : {false, true}) {
            CPointStyle style = PictureStyle(path);
            style.options = CPointStyle::kTransparentColour;
            // The distance to white is (5, 4, 3), against (10, 11, 12) to the near-white entry, so
            // white is keyed. The 24-bit picture has no pixel of exactly this colour, so nothing
            // is keyed there.
            style.color = RGB(250, 251, 252); // nearest to white, of the palette
            QImage image = MakeImageAt(6, 6, 96, kPaper);
            CDC dc(image);
            dc.SetPrinting(printer);
            // On a printer the mode set here must still be set after drawing.
            dc.SetStretchBltMode(HALFTONE);
            ASSERT_EQ(SymbolLibrary().DrawPointStyle(dc, 0, 0, style, 0), 1);
            const bool palettePicture = path == eight;
            // The palette picture keys its nearest entry; the 24-bit one the style's colour itself.
            EXPECT_EQ(PixelArt(image, kPaper), palettePicture ? frame : whole) << path << " " << printer;
            if (printer) {
                EXPECT_EQ(dc.GetStretchBltMode(), HALFTONE) << "a printer's mode is kept";
            }

            // Looks at the cached image after the draw. The key used for this drawing must not
            // stay on it, or later drawings without the option would also be keyed.
            const CxImage* picture = SymbolPictureCache().Get(path)->GetImage();
            EXPECT_EQ(picture->GetTransIndex(), -1) << "put back";
            EXPECT_EQ(ColourOf(picture->GetTransColor()), RGB(0, 0, 0));

            // Exactly white keys the border in both pictures.
            style.color = kWhite;
            image.fill(QColor(200, 200, 200));
            SymbolLibrary().DrawPointStyle(dc, 0, 0, style, 0);
            EXPECT_EQ(PixelArt(image, kPaper), frame) << path << " " << printer;
            // Without the option the same style draws the whole picture, white border included.
            style.options = 0;
            image.fill(QColor(200, 200, 200));
            SymbolLibrary().DrawPointStyle(dc, 0, 0, style, 0);
            EXPECT_EQ(PixelArt(image, kPaper), whole) << "without the option";
        }
    }
}

// A PNG symbol's transparent pixels show the map under it, whatever
// colour they store, as an icon's do; a half-transparent one mixes with
// it. Alpha channels and palette alpha alike, on screens and printers.
TEST(PictureSymbol, PngAlphaLetsTheMapShowThrough)
{
    CSymbolWorld world;
    // 6 x 6: a see-through frame storing green, a blue middle, a red pixel at half alpha.
    const auto part = [](int x, int y) { return x == 0 || y == 0 || x == 5 || y == 5 ? 0 : x == 2 && y == 3 ? 2 : 1; };
    PngFixture rgba;
    rgba.width = rgba.height = 6;
    rgba.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    rgba.pixel = [&](int x, int y) {
        switch (part(x, y)) {
        case 0: return std::vector<unsigned>{0, 255, 0, 0};
        case 1: return std::vector<unsigned>{0, 0, 255, 255};
        default: return std::vector<unsigned>{255, 0, 0, 128};
        }
    };
    PngFixture palette = rgba;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    palette.bitDepth = 8;
    palette.palette = {PngRgb(0, 255, 0), PngRgb(0, 0, 255), PngRgb(255, 0, 0)};
    // The palette picture stores the same three parts as indices, with their alpha in the palette.
    palette.paletteAlpha = {0, 255, 128};
    palette.pixel = [&](int x, int y) { return std::vector<unsigned>{unsigned(part(x, y))}; };
    const std::string alphaPath = world.ProgramFolder().File("alpha.png");
    const std::string palettePath = world.ProgramFolder().File("palette.png");
    WriteWholeFile(alphaPath, WritePng(rgba));
    WriteWholeFile(palettePath, WritePng(palette));

    // Red at alpha 128 over the grey paper, rounded: (255 x 128 + 200 x 127 + 127) / 255 gives 228
    // red, and the same sum without the red term gives 100 green and 100 blue.
    const COLORREF half = RGB((255 * 128 + 200 * 127 + 127) / 255, (200 * 127 + 127) / 255, (200 * 127 + 127) / 255);
    for (const std::string& path : {alphaPath, palettePath})
        for (const bool printer : {false, true}) {
            SCOPED_TRACE(testing::Message() << path << (printer ? " on a printer" : " on the screen"));
            QImage image = MakeImageAt(8, 8, 96, kPaper);
            CDC dc(image);
            dc.SetPrinting(printer);
            // The picture's top-left corner lands on (1, 1), so the outer ring of the 8 x 8 image
            // stays paper.
            ASSERT_EQ(SymbolLibrary().DrawPointStyle(dc, 1, 1, PictureStyle(path), 0), 1);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    const int p = x < 1 || y < 1 || x > 6 || y > 6 ? 0 : part(x - 1, y - 1);
                    const COLORREF expected = p == 0 ? kPaper : p == 1 ? kBlue : half;
                    // Blending may differ by rounding, so colours only need to lie within 2 of the
                    // expected value.
                    EXPECT_TRUE(Near(At(image, x, y), expected, 2)) << x << "," << y << ": " << std::hex << At(image, x, y);
                }
        }
}

// Pictures whose transparency is one grey or colour (a tRNS value, as
// converted icons and "-transparent" write them) let the map show through
// there as palette and alpha pictures do, whatever their background chunk.
TEST(PictureSymbol, PngTransparentColoursLetTheMapShowThrough)
{
    CSymbolWorld world;
    constexpr COLORREF kMap = RGB(40, 160, 60);
    // 6 x 6: a see-through frame around a figure of two colours (or greys).
    const auto inside = [](int x, int y) { return x > 0 && y > 0 && x < 5 && y < 5; };
    const auto second = [](int x, int y) { return x == 2 && y == 3; };
    struct Case {
        const char* name;
        int colourType, bitDepth;
        png_color_16 key;
        std::vector<unsigned> keyed, first, other;
        COLORREF firstShows, otherShows;
        std::optional<png_color_16> background;
    };
    const Case cases[] = {
        {"rgb 8, red bKGD", PNG_COLOR_TYPE_RGB, 8, PngColour16(255, 255, 255), {255, 255, 255}, {0, 0, 255},
         {255, 0, 0}, kBlue, kRed, PngColour16(255, 0, 0)},
        {"rgb 16, black bKGD", PNG_COLOR_TYPE_RGB, 16, PngColour16(0xFFFF, 0xFFFF, 0xFFFF), {0xFFFF, 0xFFFF, 0xFFFF},
         {0, 0, 0xFFFF}, {0xFFFF, 0, 0}, kBlue, kRed, PngColour16(0, 0, 0)},
        {"grey 1, black bKGD", PNG_COLOR_TYPE_GRAY, 1, PngColour16(0, 0, 0, 0), {0}, {1}, {1}, kWhite, kWhite,
         PngColour16(0, 0, 0, 0)},
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8, PngColour16(0, 0, 0, 9), {9}, {0}, {255}, kBlack, kWhite, std::nullopt},
    };
    for (const Case& c : cases) {
        PngFixture f;
        f.width = f.height = 6;
        f.colourType = c.colourType;
        f.bitDepth = c.bitDepth;
        f.transparentColour = c.key;
        f.background = c.background;
        f.pixel = [&](int x, int y) { return !inside(x, y) ? c.keyed : second(x, y) ? c.other : c.first; };
        // Each case overwrites the same file name.
        const std::string path = world.ProgramFolder().File("keyed.png");
        WriteWholeFile(path, WritePng(f));
        // Clears the symbol cache, so each case's picture is read from its new contents instead of
        // being taken from the previous case's entry.
        SymbolPictureCache().RemoveAll();
        for (const bool printer : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (printer ? " on a printer" : " on the screen"));
            QImage image = MakeImageAt(8, 8, 96, kMap);
            CDC dc(image);
            dc.SetPrinting(printer);
            ASSERT_EQ(SymbolLibrary().DrawPointStyle(dc, 1, 1, PictureStyle(path), 0), 1);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    const int px = x - 1, py = y - 1;
                    const COLORREF expected = !inside(px, py) ? kMap : second(px, py) ? c.otherShows : c.firstShows;
                    // The comparison is exact: keyed pixels must show the green map unchanged,
                    // with no blending.
                    EXPECT_EQ(At(image, x, y), expected) << x << "," << y;
                }
        }
    }
}

TEST(PictureSymbol, IconPicturesDrawAtTheirOwnSizeOnTheAnchor)
{
    NeedGuiApplication();
    CSymbolWorld world;
    const std::string path = world.ProgramFolder().File("sign.ico");
    WriteWholeFile(path, SolidIco(16, 0x0000FF));
    QImage image = MakeImageAt(60, 60, 96, kPaper);
    CDC dc(image);
    // Anchor (8, 16) puts the 16 x 16 icon's bottom centre on (30, 30), so it spans 22 to 38
    // across and 14 to 30 down.
    ASSERT_EQ(SymbolLibrary().DrawPointStyle(dc, 30, 30, PictureStyle(path, 8, 16), 0), 1);
    EXPECT_EQ(NotPaper(image), CRect(22, 14, 38, 30));
    EXPECT_EQ(At(image, 30, 20), kBlue);
}

TEST(PictureSymbol, MetafilesScaleByTheSizeAndTheMapAndPlayThroughTheInstalledPlayer)
{
    CSymbolWorld world;
    const std::string path = world.ProgramFolder().File("m.emf");
    WriteWholeFile(path, Emf(CRect(0, 0, 40, 20))); // 40 x 20 pixels
    QImage image = MakeImageAt(200, 200, 96, kPaper);
    CDC dc(image);
    CPointStyle style = PictureStyle(path, 10, 4);
    style.size = 10000;
    // The platform's player plays it; the picture holds no drawing.
    EXPECT_EQ(SymbolLibrary().DrawPointStyle(dc, 100, 100, style, 0), 1);
    EXPECT_TRUE(NotPaper(image).IsRectEmpty());

    SetMetafilePlayer(RecordPlay);
    struct Case {
        int size;
        uint32_t options;
        int referenceScale;
        int scale;
        CRect rect;
    } cases[] = {
        {10000, 0, 0, 0, CRect(90, 96, 130, 116)},
        {5000, 0, 0, 0, CRect(95, 98, 115, 108)},
        {20000, CPointStyle::kScalesWithMap, 10000, 20000, CRect(90, 96, 130, 116)},
        {10000, CPointStyle::kScalesWithMap, 20000, 10000, CRect(80, 92, 160, 132)},
        {10000, CPointStyle::kScalesWithMap, 20000, 0, CRect(90, 96, 130, 116)},
    };
    for (const Case& c : cases) {
        style.size = c.size;
        style.options = c.options;
        style.referenceScale = c.referenceScale;
        g_played = PlayCall();
        EXPECT_EQ(SymbolLibrary().DrawPointStyle(dc, 100, 100, style, c.scale), 1) << c.size;
        EXPECT_EQ(g_played.calls, 1);
        EXPECT_EQ(g_played.kind, CMetafilePicture::kEnhanced);
        EXPECT_EQ(g_played.rect, c.rect) << c.size << " at 1:" << c.scale;
    }
    style.size = 0;
    g_played = PlayCall();
    EXPECT_EQ(SymbolLibrary().DrawPointStyle(dc, 100, 100, style, 0), 0);
    EXPECT_EQ(g_played.calls, 0) << "a size of 0 draws nothing";
    // In thousandths of an inch.
    SetThousandths(dc, 96);
    style.size = 10000;
    SymbolLibrary().DrawPointStyle(dc, 1000, 1000, style, 0);
    // In thousandths at 96 DPI, 40 x 20 pixels become 417 x 208 and the anchor (10, 4) becomes
    // (104, 42), each rounded from x 1000 / 96.
    EXPECT_EQ(g_played.rect, CRect(1000 - 104, 1000 - 42, 1000 - 104 + 417, 1000 - 42 + 208));
    // Removes RecordPlay, so later drawing no longer goes to the fake player.
    SetMetafilePlayer(nullptr);
}
