/*
 * Checks the geo-referenced rasters: how world files place a picture on the map, how map and pixel
 * rectangles convert into each other, which reader a file's extension picks, and how bitmap and
 * TIFF rasters draw a source pixel rectangle into a device rectangle. Drawing tests paint through
 * a CDC onto a QImage filled with kPaper. They then compare device pixels with the colour function
 * that wrote the file, or with a CxImage decoding of the same bytes. TIFF tests also count bands
 * read and rows converted to show the work stays bounded, and the fixture's scripted user services
 * record any message a drawing raises. Source rectangles include their right and bottom pixel;
 * device rectangles do not.
 */
#include "render/GeoRaster.h"

#include "platform/DC.h"
#include "platform/DrawInterrupt.h"
#include "platform/VirtualKeys.h"
#include "render/BitmapRaster.h"
#include "render/Picture.h"
#include "render/PictureCache.h"
#include "render/RasterLayerPicture.h"
#include "render/TiffStripRaster.h"
#include "tests/render/PictureFixtures.h"
#include "tests/render/PixelArt.h"
#include "tests/render/RasterFixtures.h"
#include "tests/render/TiffFixtures.h"
#include "tests/support/ScriptedInputQueue.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

namespace {

// Background of every test image; a pixel still this colour after a draw was never painted, which
// is how the stop and failed-strip checks tell drawn rows from undrawn ones.
constexpr COLORREF kPaper = RGB(10, 20, 30);

// The big picture: each pixel tells its row in red and green, and its
// tenth of a column in blue.
COLORREF RowColour(int x, int y)
{
    // Row 1999, for one, gives red 207 and green 7, so all 2000 rows of the big picture differ;
    // blue repeats every 2560 columns, which does no harm since expectations use this same
    // function.
    return RGB(y % 256, y / 256, (x / 10) % 256);
}

// A stream whose reads of some bytes fail, as a bad disk's would.
class CFailingStream : public CxPlatformStream {
public:
    // Wraps another stream; reads that touch the byte range from..to fail, and all other reads go
    // through unchanged.
    CFailingStream(CStream& stream, std::uint64_t from, std::uint64_t to)
        : CxPlatformStream(stream), m_from(from), m_to(to)
    {
    }
    // A read fails when the bytes it would cover, size * count from Tell(), meet [m_from, m_to):
    // with from 100 and to 200, a 60-byte read at 50 fails (50 + 60 > 100), while one at 200
    // passes.
    std::size_t Read(void* buffer, std::size_t size, std::size_t count) override
    {
        const auto at = static_cast<std::uint64_t>(Tell());
        if (at < m_to && at + size * count > m_from)
            return 0;
        return CxPlatformStream::Read(buffer, size, count);
    }

private:
    // Byte offsets into the wrapped stream; m_to is exclusive.
    std::uint64_t m_from, m_to;
};

// A picture in which each pixel tells its place.
COLORREF PlaceColour(int x, int y)
{
    // Position (37, 11), for one, gives RGB(3, 121, 100); the fixed blue keeps every pixel away
    // from kPaper.
    return RGB(x * 7 % 256, y * 11 % 256, 100);
}

// big.tif, 3000 x 2000 in RowColour, is written once per suite into s_dir because several tests
// only read it; each test writes its own files into dir, and user collects the messages the
// rasters raise.
class GeoRasterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Held by raw pointer because it is made in the static SetUpTestSuite and must last until
        // TearDownTestSuite deletes it.
        s_dir = new CTempDir;
        RasterTiff big;
        big.width = 3000;
        big.height = 2000;
        big.colour = RowColour;
        ASSERT_TRUE(WriteRasterTiff(s_dir->File("big.tif"), big));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    // The draw stop flag is global; it is cleared before and after each test so an Escape seen in
    // one test cannot cut short the drawings of the next.
    void SetUp() override { SetDrawStopFlag(0); }
    void TearDown() override { SetDrawStopFlag(0); }

    // EXPECT rather than ASSERT because a fatal assertion cannot be used in a function returning a
    // value; a failed open is recorded with its path and the raster is still returned.
    static std::unique_ptr<CTiffStripRaster> OpenTiff(const std::string& path)
    {
        auto raster = std::make_unique<CTiffStripRaster>();
        EXPECT_TRUE(raster->Open(path)) << path;
        return raster;
    }

    static CTempDir* s_dir;
    CTempDir dir;
    // Records what the rasters tell the user; tests expect it empty, or holding exactly the
    // message ids listed.
    CScriptedUserServices user;
};

CTempDir* GeoRasterTest::s_dir = nullptr;

TEST_F(GeoRasterTest, WorldFilesPlaceThePictureOrItStandsAtTheOrigin)
{
    WriteWholeFile(dir.File("plain.bmp"), PlainBmp(40, 30, 24));
    WriteWholeFile(dir.File("six.bmp"), PlainBmp(40, 30, 24));
    // A .WLD in capitals is still found; its six values are pixel size x, two terms left at 0
    // here, pixel size y, then x and y of the top-left pixel's centre.
    WriteWholeFile(dir.File("six.WLD"), "2.5\n0\n0\n-2.5\n1000.25\n5000.75\n");
    WriteWholeFile(dir.File("ten.bmp"), PlainBmp(40, 30, 24));
    // Four numbers after the six are margins in pixels (left 3, top 1, right 4, bottom 2), as the
    // expected CRect(3, 1, 4, 2) and the narrowed extent show.
    WriteWholeFile(dir.File("ten.wld"), "2 0 0 -2 101 299 3 1 4 2\r\n");
    WriteWholeFile(dir.File("tfw.bmp"), PlainBmp(40, 30, 24));
    // With no .wld beside it, a .tfw in mixed case is read.
    WriteWholeFile(dir.File("tfw.Tfw"), "1\n0\n0\n-1\n7\n9\n");
    WriteWholeFile(dir.File("both.bmp"), PlainBmp(40, 30, 24));
    WriteWholeFile(dir.File("both.wld"), "3\n0\n0\n-3\n0\n0\n");
    // Both present: the .wld wins, since the expected pixel size is 3, not 5.
    WriteWholeFile(dir.File("both.tfw"), "5\n0\n0\n-5\n0\n0\n");
    WriteWholeFile(dir.File("short.bmp"), PlainBmp(40, 30, 24));
    // Only three values: the read still reports true and keeps pixel size x 4, while the rest stay
    // as for an unplaced picture.
    WriteWholeFile(dir.File("short.wld"), "4\n0\n0\n");
    WriteWholeFile(dir.File("wild.bmp"), PlainBmp(40, 30, 24));
    // Out-of-range margins are clamped into the picture: -5 becomes 0 and 99999999999 the height
    // 30, while 40 is already the width; the extent's left and right then meet, and its top lies
    // below its bottom.
    WriteWholeFile(dir.File("wild.wld"), "1 0 0 -1 0 0 -5 99999999999 40 12");

    // Unplaced, the top-left pixel centre is at (0, height - 1) with unit pixels, and the extent
    // reaches half a pixel past the outer centres; for six.bmp left is 1000.25 - 1.25 = 999 and
    // right 1000.25 + 39 * 2.5 + 1.25 = 1099; for ten.bmp margins move left to 101 + 3 * 2 - 1 =
    // 106 and right to 101 + 35 * 2 + 1 = 172.
    const struct {
        const char* file;
        bool read;
        double pixelX, pixelY, originX, originY;
        CRect margins;
        CMapRect extent;
    } cases[] = {
        {"plain.bmp", false, 1, -1, 0, 29, CRect(), CMapRect(-0.5, 29.5, 39.5, -0.5)},
        {"six.bmp", true, 2.5, -2.5, 1000.25, 5000.75, CRect(), CMapRect(999, 5002, 1099, 4927)},
        {"ten.bmp", true, 2, -2, 101, 299, CRect(3, 1, 4, 2), CMapRect(106, 298, 172, 244)},
        {"tfw.bmp", true, 1, -1, 7, 9, CRect(), CMapRect(6.5, 9.5, 46.5, -20.5)},
        {"both.bmp", true, 3, -3, 0, 0, CRect(), CMapRect(-1.5, 1.5, 118.5, -88.5)},
        {"short.bmp", true, 4, -1, 0, 29, CRect(), CMapRect(-2, 29.5, 158, -0.5)},
        {"wild.bmp", true, 1, -1, 0, 0, CRect(0, 30, 40, 12), CMapRect(-0.5, -29.5, -0.5, -17.5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CBitmapRaster raster;
        ASSERT_TRUE(raster.Open(dir.File(c.file)));
        EXPECT_EQ(raster.ReadWorldFile(dir.File(c.file)), c.read);
        EXPECT_EQ(raster.GetPixelSizeX(), c.pixelX);
        EXPECT_EQ(raster.GetPixelSizeY(), c.pixelY);
        EXPECT_EQ(raster.GetOriginX(), c.originX);
        EXPECT_EQ(raster.GetOriginY(), c.originY);
        EXPECT_EQ(raster.GetMargins(), c.margins);
        CMapRect extent;
        ASSERT_TRUE(raster.GetMapExtent(extent));
        EXPECT_EQ(extent, c.extent);
    }
    // A raster that was never opened has no extent to give.
    CBitmapRaster closed;
    CMapRect extent;
    EXPECT_FALSE(closed.GetMapExtent(extent));
}

TEST_F(GeoRasterTest, MapAndPixelRectanglesRoundTrip)
{
    WriteWholeFile(dir.File("map.bmp"), PlainBmp(40, 30, 24));
    // Pixel size 2 and origin (101, 299), with margins leaving columns 3..35 and rows 1..27.
    WriteWholeFile(dir.File("map.wld"), "2 0 0 -2 101 299 3 1 4 2\n");
    CBitmapRaster raster;
    ASSERT_TRUE(raster.Open(dir.File("map.bmp")));

    // Whole pixels come back as the rectangle they cover.
    for (const CRect& pixels : {CRect(3, 1, 35, 27), CRect(10, 5, 10, 5), CRect(5, 6, 20, 9)}) {
        // The map rectangle runs to the pixels' outer edges, not their centres, so converting back
        // gives the same pixels exactly.
        const CMapRect map = raster.PixelToMapRect(pixels);
        CRect back;
        ASSERT_TRUE(raster.MapToPixelRect(map, back));
        EXPECT_EQ(back, pixels);
        // Any rectangle inside one pixel is that pixel.
        ASSERT_TRUE(raster.MapToPixelRect(CMapRect(map.left + 0.1, map.top - 0.1, map.left + 0.2, map.top - 0.2), back));
        EXPECT_EQ(back, CRect(pixels.left, pixels.top, pixels.left, pixels.top));
    }
    // Margins do not limit this direction: the whole 40 x 30 picture spans x 101 - 1 = 100 to 101
    // + 78 + 1 = 180 and y 299 + 1 = 300 down to 299 - 58 - 1 = 240.
    EXPECT_EQ(raster.PixelToMapRect(CRect(0, 0, 39, 29)), CMapRect(100, 300, 180, 240));

    // Cut to the picture less its margins; outside it nothing.
    CRect pixels;
    // Edges of ±1e300 do not overflow the int pixel rectangle; they are cut to the picture less
    // its margins.
    ASSERT_TRUE(raster.MapToPixelRect(CMapRect(-1e300, 1e300, 1e300, -1e300), pixels));
    EXPECT_EQ(pixels, CRect(3, 1, 35, 27));
    // With left and right swapped at DBL_MAX the rectangle is empty: the call fails and leaves a
    // null rectangle.
    ASSERT_TRUE(raster.MapToPixelRect(CMapRect(DBL_MAX, -DBL_MAX, -DBL_MAX, DBL_MAX), pixels) == false);
    EXPECT_TRUE(pixels.IsRectNull());
    // Wholly to the right; x 100..104, covering only columns 0 and 1, inside the three-column left
    // margin; far above; and a NaN edge. Presetting pixels shows that failure clears it.
    for (const CMapRect& outside : {CMapRect(500, 300, 600, 200), CMapRect(100, 300, 104, 240),
                                    CMapRect(100, 1e12, 180, 1e11), CMapRect(NAN, 300, 180, 240)}) {
        pixels = CRect(1, 2, 3, 4);
        EXPECT_FALSE(raster.MapToPixelRect(outside, pixels));
        EXPECT_TRUE(pixels.IsRectNull());
    }
}

TEST_F(GeoRasterTest, PicturesOpenByTheirExtension)
{
    RasterTiff small;
    small.width = 8;
    small.height = 6;
    small.colour = PlaceColour;
    // The capitalised .TIFF extension still picks the TIFF reader.
    ASSERT_TRUE(WriteRasterTiff(dir.File("picture.TIFF"), small));
    WriteWholeFile(dir.File("picture.jpg"), PlainBmp(8, 6, 24)); // a BMP inside: the decoders find it
    WriteWholeFile(dir.File("picture.sid"), "MrSID");
    WriteWholeFile(dir.File("broken.tif"), "II*\0\x08\0\0\0");

    auto tiff = OpenGeoRaster(dir.File("picture.TIFF"));
    ASSERT_NE(dynamic_cast<CTiffStripRaster*>(tiff.get()), nullptr);
    EXPECT_EQ(tiff->GetWidth(), 8);
    EXPECT_EQ(tiff->GetHeight(), 6);

    {
        auto bitmap = OpenGeoRaster(dir.File("picture.jpg"));
        auto* raster = dynamic_cast<CBitmapRaster*>(bitmap.get());
        ASSERT_NE(raster, nullptr);
        EXPECT_EQ(raster->GetWidth(), 8);
        // The picture comes from RasterPictureCache: an open raster holds one lock on it, and
        // destroying the raster lets it go, while the test goes on reading cached afterwards.
        EXPECT_EQ(raster->GetPicture()->GetLockCount(), 1) << "locked in the cache while held";
        CPicture* cached = RasterPictureCache().Get(dir.File("picture.jpg"));
        EXPECT_EQ(cached, raster->GetPicture());
        bitmap.reset();
        EXPECT_EQ(cached->GetLockCount(), 0) << "let go on close";
    }

    // Neither spelling finds a plugin, so the .sid file cannot open.
    EXPECT_EQ(IsImagePluginPresent("SID"), 0);
    EXPECT_EQ(IsImagePluginPresent("sid"), 0);
    // Each failure to open returns nullptr without a message to the user: no plugin, broken.tif, a
    // missing file, and an extension no reader takes.
    EXPECT_EQ(OpenGeoRaster(dir.File("picture.sid")), nullptr);
    EXPECT_EQ(OpenGeoRaster(dir.File("broken.tif")), nullptr);
    EXPECT_EQ(OpenGeoRaster(dir.File("missing.png")), nullptr);
    EXPECT_EQ(OpenGeoRaster(dir.File("picture.txt")), nullptr);
    EXPECT_TRUE(user.messages.empty());

    // A CImageHolder tests true only when its raster opened.
    const CImageHolder holder(dir.File("picture.TIFF"));
    ASSERT_TRUE(holder);
    EXPECT_TRUE(holder.Get()->IsOpen());
    EXPECT_FALSE(CImageHolder(dir.File("missing.tif")));
}

TEST_F(GeoRasterTest, BitmapRastersDrawBottomUpRowsOfTheirPicture)
{
    WriteWholeFile(dir.File("rows.bmp"), PlainBmp(6, 5, 24));
    CxImage decoded(dir.File("rows.bmp"), CXIMAGE_FORMAT_BMP);
    CBitmapRaster raster;
    ASSERT_TRUE(raster.Open(dir.File("rows.bmp")));

    // The second context's viewport origin (2, 1) is where a drawing through it lands in back.
    QImage window = MakeImage(10, 6, kPaper), back = MakeImage(12, 8, kPaper);
    CDC dc(window), second(back);
    second.SetViewportOrg(2, 1);
    // Picture columns 1..3 and rows 1..2, from the top, one pixel a pixel.
    ASSERT_TRUE(raster.Draw(dc, CRect(4, 2, 7, 4), CRect(1, 1, 3, 2), nullptr));
    // Through a second context the rows are drawn there at its viewport origin and then copied to
    // dc at the device rectangle.
    ASSERT_TRUE(raster.Draw(dc, CRect(0, 0, 3, 2), CRect(1, 1, 3, 2), &second));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // Rows count from the top although a BMP stores them bottom-up; the expected colour
            // comes from the decoded picture itself.
            const COLORREF expected = PictureColour(decoded, 1 + x, 1 + y);
            EXPECT_EQ(At(window, 4 + x, 2 + y), expected);
            EXPECT_EQ(At(window, x, y), expected) << "copied from the second context";
            EXPECT_EQ(At(back, 2 + x, 1 + y), expected);
        }

    // As a mask: white leaves what lies below.
    WriteWholeFile(dir.File("white.bmp"), WithFileHeader(InfoHeader([] {
                                                             InfoHeaderFields f;
                                                             f.width = 2;
                                                             f.height = 1;
                                                             f.bits = 24;
                                                             return f;
                                                         }()) + std::string(6, '\xFF') + std::string(2, '\0'),
                                                         54));
    CBitmapRaster white;
    ASSERT_TRUE(white.Open(dir.File("white.bmp")));
    // With drawing flag 1, white pixels leave what was already there, so the paper shows through.
    white.SetDrawingFlag(1);
    ASSERT_TRUE(white.Draw(dc, CRect(0, 4, 2, 5), CRect(0, 0, 1, 0), nullptr));
    EXPECT_EQ(At(window, 0, 4), kPaper);
}

// What the big picture must show at device row y of a drawing of source
// rows top.. into device rows from destTop, of destHeight rows for
// sourceHeight rows: sampled when fewer, banded when as many or more.
int ExpectedRow(int top, int sourceHeight, std::int64_t destHeight, std::int64_t deviceRow)
{
    // Shrinking samples one source row per device row: 2000 rows into 200 put source row 370 at
    // device row 37.
    if (destHeight < sourceHeight)
        return static_cast<int>(top + deviceRow * sourceHeight / destHeight);
    // Stretching gives source row j the device rows from j * destHeight / sourceHeight up to (j +
    // 1) * destHeight / sourceHeight; for 2000 rows into 4000, device row 2001 finds j = 1000, the
    // first with (j + 1) * 2 > 2001. The 64-bit arguments keep the products from overflowing.
    for (int j = 0; j < sourceHeight; ++j)
        if ((j + 1) * destHeight / sourceHeight > deviceRow)
            return top + j;
    // A device row at or past destHeight has no source row.
    return -1;
}

TEST_F(GeoRasterTest, StripsAreSampledWhenShrunkAndBandedWhenStretched)
{
    auto raster = OpenTiff(s_dir->File("big.tif"));
    ASSERT_FALSE(raster->IsTiled());
    // With strips of 16 rows, 2000 rows make the 125 strips counted below.
    EXPECT_EQ(raster->GetBandRows(), 16);

    QImage small = MakeImage(300, 200, kPaper);
    {
        CDC dc(small);
        // The whole picture into 300 x 200 is a tenth each way, so device (x, y) shows source
        // (10x, 10y).
        ASSERT_TRUE(raster->Draw(dc, CRect(0, 0, 300, 200), CRect(0, 0, 2999, 1999), nullptr));
    }
    EXPECT_EQ(raster->GetBandsRead(), 125) << "each strip once";
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; x += 7)
            ASSERT_EQ(At(small, x, y), RowColour(10 * x, 10 * y)) << x << ", " << y;

    // Into 6000 x 4000, seen through a window of 640 x 400 from (1000, 2000).
    QImage window = MakeImage(640, 400, kPaper);
    const int readBefore = raster->GetBandsRead();
    {
        CDC dc(window);
        // The device rectangle is 6000 x 4000 with its corner at (-1000, -2000): image rows 0..399
        // are its rows 2000..2399, source rows 1000..1199, found in strips 62 (rows 992..1007)
        // through 74, which makes 13.
        ASSERT_TRUE(raster->Draw(dc, CRect(-1000, -2000, 5000, 2000), CRect(0, 0, 2999, 1999), nullptr));
    }
    EXPECT_EQ(raster->GetBandsRead() - readBefore, 13) << "only the strips of the rows in sight, each once";
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; x += 5)
            ASSERT_EQ(At(window, x, y), RowColour((x + 1000) / 2, ExpectedRow(0, 2000, 4000, y + 2000)))
                << x << ", " << y;

    // A part of the picture, shrunk in rows and stretched in columns, in a mapped context.
    QImage part = MakeImage(200, 50, kPaper);
    {
        CDC dc(part);
        // Window extent 10 on viewport extent 1 turns logical 2000 x 500 into 200 x 50 device
        // pixels: 100 source columns are doubled, and 600 rows fall to 50, every twelfth from row
        // 700.
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(10, 10);
        dc.SetViewportExt(1, 1);
        ASSERT_TRUE(raster->Draw(dc, CRect(0, 0, 2000, 500), CRect(100, 700, 199, 1299), nullptr));
    }
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 200; x += 3)
            ASSERT_EQ(At(part, x, y), RowColour(100 + x / 2, ExpectedRow(700, 600, 50, y))) << x << ", " << y;
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(GeoRasterTest, WithASecondContextTheRowsGoThereAndAreCopied)
{
    auto raster = OpenTiff(s_dir->File("big.tif"));
    for (const CRect& dest : {CRect(0, 0, 300, 200), CRect(0, 0, 600, 400)}) {
        SCOPED_TRACE(dest.Width());
        // 300 source rows go into 200 device rows (shrunk) and into 400 (stretched).
        const CRect source(0, 0, 299, 299);
        QImage first = MakeImage(310, 210, kPaper), back = MakeImage(330, 240, kPaper);
        {
            CDC dc(first), second(back);
            second.SetViewportOrg(20, 30);
            ASSERT_TRUE(raster->Draw(dc, dest, source, &second));
            // Draw must leave the second context's viewport origin as it found it.
            EXPECT_EQ(second.GetViewportOrg(), CPoint(20, 30)) << "put back";
        }
        // first is only 210 rows tall, so just 200 rows are checked even when the drawing is 400.
        const std::int64_t height = std::min(dest.Height(), 200);
        for (int y = 0; y < height; y += 3)
            for (int x = 0; x < 300; x += 11) {
                const COLORREF expected =
                    RowColour(x * 300 / dest.Width(), ExpectedRow(0, 300, dest.Height(), y));
                ASSERT_EQ(At(first, x, y), expected) << x << ", " << y;
                // back, 330 x 240 with the origin at (20, 30), holds only part of the larger
                // drawing; pixels past it are not checked.
                if (20 + x < 330 && 30 + y < 240) {
                    ASSERT_EQ(At(back, 20 + x, 30 + y), expected) << x << ", " << y;
                }
            }
    }
}

TEST_F(GeoRasterTest, WaitingInputStopsTheDrawingWithinEightRows)
{
    auto raster = OpenTiff(s_dir->File("big.tif"));
    for (const int destHeight : {200, 4000}) {
        SCOPED_TRACE(destHeight);
        SetDrawStopFlag(0);
        CScriptedInputQueue queue;
        // A single Escape is queued for the drawing to find when it looks at waiting input.
        queue.waiting.push_back({CWaitingInput::kKeyDown, VK_ESCAPE});
        QImage image = MakeImage(300, 4000, kPaper);
        {
            CDC dc(image);
            // A drawing stopped by the user still reports success.
            EXPECT_TRUE(raster->Draw(dc, CRect(0, 0, 300, destHeight), CRect(0, 0, 2999, 1999), nullptr));
        }
        // Input was looked at once, and the Escape found there set the stop flag.
        EXPECT_EQ(queue.polls, 1);
        EXPECT_EQ(GetDrawStopFlag(), 1);
        // 2000 rows into 200 is a shrink, so eight source rows give eight device rows; into 4000
        // each doubles, giving 16. The last painted row is 8 * rowsPerSource - 1.
        const int rowsPerSource = destHeight / 2000 > 0 ? destHeight / 2000 : 1;
        EXPECT_NE(At(image, 0, 8 * rowsPerSource - 1), kPaper);
        EXPECT_EQ(At(image, 0, 8 * rowsPerSource), kPaper) << "nothing after the stop";
    }
}

// Uncompressed tiles are at least 32 pixels a side: libtiff 4.5.0's RGBA
// reader refuses uncompressed tiles whose bytes are not a multiple of 1024
// unless the file is mapped into memory, which the system never does.
TEST_F(GeoRasterTest, TiledAndBottomUpPicturesDrawAsStrippedOnes)
{
    // Uncompressed and LZW tiles of 16, 32 and 48, plain and LZW strips, and bottom-up strips and
    // tiles.
    const struct {
        const char* name;
        int tileSide, orientation, compression;
    } cases[] = {
        {"tiled.tif", 32, ORIENTATION_TOPLEFT, COMPRESSION_NONE},
        {"tiled-lzw.tif", 16, ORIENTATION_TOPLEFT, COMPRESSION_LZW},
        {"bottom-up.tif", 0, ORIENTATION_BOTLEFT, COMPRESSION_NONE},
        {"bottom-up-tiled.tif", 32, ORIENTATION_BOTLEFT, COMPRESSION_NONE},
        {"tiled-48-lzw.tif", 48, ORIENTATION_TOPLEFT, COMPRESSION_LZW},
        {"tiled-48.tif", 48, ORIENTATION_TOPLEFT, COMPRESSION_NONE},
        {"tiled-16.tif", 16, ORIENTATION_TOPLEFT, COMPRESSION_NONE},
        {"lzw.tif", 0, ORIENTATION_TOPLEFT, COMPRESSION_LZW},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RasterTiff picture;
        picture.width = 100;
        picture.height = 70;
        // 70 rows in strips of 9 make eight strips, the last of 7 rows.
        picture.rowsPerStrip = 9;
        picture.tileSide = c.tileSide;
        picture.orientation = c.orientation;
        picture.compression = c.compression;
        picture.colour = PlaceColour;
        ASSERT_TRUE(WriteRasterTiff(dir.File(c.name), picture));
        auto raster = OpenTiff(dir.File(c.name));
        EXPECT_EQ(raster->IsTiled(), c.tileSide != 0);
        // A band is a row of tiles when tiled, otherwise a strip.
        EXPECT_EQ(raster->GetBandRows(), c.tileSide ? c.tileSide : 9);
        QImage image = MakeImage(100, 70, kPaper);
        {
            CDC dc(image);
            ASSERT_TRUE(raster->Draw(dc, CRect(0, 0, 100, 70), CRect(0, 0, 99, 69), nullptr));
        }
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ(At(image, x, y), PlaceColour(x, y)) << x << ", " << y;
        // Bands read count rows of tiles: 70 rows give ceil(70 / 32) = 3 for side 32, 2 for 48, 5
        // for 16; strips give 8.
        const int bands = c.tileSide ? (70 + c.tileSide - 1) / c.tileSide : 8;
        EXPECT_EQ(raster->GetBandsRead(), bands);

        // A part that cuts through strips and tiles on every side.
        image = MakeImage(52, 50, kPaper);
        {
            CDC dc(image);
            // Columns 37..88 and rows 11..60, one to one, cut across strip edges every 9 rows and
            // tile edges every 16, 32 or 48 pixels.
            ASSERT_TRUE(raster->Draw(dc, CRect(0, 0, 52, 50), CRect(37, 11, 88, 60), nullptr));
        }
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 52; ++x)
                ASSERT_EQ(At(image, x, y), PlaceColour(37 + x, 11 + y)) << x << ", " << y;
    }
    EXPECT_TRUE(user.messages.empty());
}

// The pages of a TIFF picture drawn as a layer at one device pixel a
// pixel, every pixel against the picture the same file makes: samples of
// every kind, read by lines and by the RGBA reader, in every orientation.
struct LayerPage {
    std::string name;
    TiffPage page;
};

std::vector<LayerPage> LayerPages()
{
    // 7 x 5 with two rows a strip gives three strips, the last short, and rows of 1- or 4-bit
    // samples that end inside a byte.
    const auto base = [](int bits, int photometric, int samples, std::function<unsigned(int, int, int)> sample) {
        TiffPage p;
        p.width = 7;
        p.height = 5;
        p.bits = bits;
        p.photometric = photometric;
        p.samples = samples;
        p.rowsPerStrip = 2;
        p.sample = std::move(sample);
        return p;
    };
    // Each pixel its own colour or grey.
    const auto colour = [](int x, int y, int s) { return unsigned((x * 36 + y * 9 + s * 85) % 256); };
    const auto grey = [](int x, int y, int) { return unsigned(10 + x * 30 + y * 7); };
    std::vector<LayerPage> pages;
    // All eight orientations, in colour and in grey: 16 pages.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        TiffPage rgb = base(8, PHOTOMETRIC_RGB, 3, colour);
        rgb.orientation = orientation;
        pages.push_back({"colour, orientation " + std::to_string(orientation), rgb});
        TiffPage g = base(8, PHOTOMETRIC_MINISBLACK, 1, grey);
        g.orientation = orientation;
        pages.push_back({"grey, orientation " + std::to_string(orientation), g});
    }
    // Heights below and above sea level: no wrap at 0.
    pages.push_back({"signed 16", base(16, PHOTOMETRIC_MINISBLACK, 1, [](int x, int y, int) {
                         // The 16-bit cast keeps two's-complement bits, so column 0's -16000 is
                         // stored as 49536.
                         return unsigned(std::uint16_t(x * 5000 - 16000 + y * 300));
                     })});
    pages.back().page.sampleFormat = SAMPLEFORMAT_INT;
    pages.push_back({"signed 8", base(8, PHOTOMETRIC_MINISBLACK, 1, [](int x, int y, int) {
                         return unsigned(std::uint8_t(x * 20 - 70 + y));
                     })});
    pages.back().page.sampleFormat = SAMPLEFORMAT_INT;
    // The largest 12-bit sample is 6 * 500 + 4 * 90 = 3360, under 4096.
    pages.push_back({"grey 12", base(12, PHOTOMETRIC_MINISBLACK, 1, [](int x, int y, int) {
                         return unsigned(x * 500 + y * 90);
                     })});
    pages.push_back({"counts of 32 bits", base(32, PHOTOMETRIC_MINISBLACK, 1, [](int x, int y, int) {
                         // Column 6 reaches 0xBA000000, so the values sit in the top bits of the
                         // 32-bit sample.
                         return unsigned(x * 0x1F000000u + unsigned(y) * 0x00300000u);
                     })});
    pages.push_back({"grey 4 min-is-white", base(4, PHOTOMETRIC_MINISWHITE, 1, [](int x, int y, int) {
                         return unsigned((x + 2 * y) % 16);
                     })});
    pages.push_back(
        {"bilevel", base(1, PHOTOMETRIC_MINISBLACK, 1, [](int x, int y, int) { return unsigned((x + y) % 2); })});
    // A colour map of the test colours, 2^bits entries.
    const auto mapped = [](TiffPage p) {
        for (int i = 0; i < 1 << p.bits; ++i) {
            const COLORREF c = FixtureColour(i);
            p.red.push_back(static_cast<std::uint16_t>(GetRValue(c) * 257));
            p.green.push_back(static_cast<std::uint16_t>(GetGValue(c) * 257));
            p.blue.push_back(static_cast<std::uint16_t>(GetBValue(c) * 257));
        }
        return p;
    };
    const TiffPage palette =
        mapped(base(4, PHOTOMETRIC_PALETTE, 1, [](int x, int y, int) { return unsigned((x * 3 + y) % 16); }));
    pages.push_back({"palette 4", palette});
    pages.push_back(
        {"rgb 4", base(4, PHOTOMETRIC_RGB, 3, [](int x, int y, int s) { return unsigned((x + y + 5 * s) % 16); })});
    pages.push_back({"lab", base(8, PHOTOMETRIC_CIELAB, 3, [](int x, int y, int s) {
                         // L rises with the column; the other two samples are signed bytes from
                         // the row, one apart, so row 0 stores -40 and -39.
                         return unsigned(s == 0 ? 40 + x * 25 : std::uint8_t(y * 20 - 40 + s));
                     })});
    pages.push_back({"grey and alpha", base(8, PHOTOMETRIC_MINISBLACK, 2, [](int x, int y, int s) {
                         return s == 0 ? unsigned(x * 30 + y) : 77u;
                     })});
    TiffPage planes = pages.back().page;
    // The same grey and alpha samples, stored as separate planes.
    planes.planar = PLANARCONFIG_SEPARATE;
    pages.push_back({"separate planes", planes});
    TiffPage wide = base(16, PHOTOMETRIC_RGB, 3, [](int x, int y, int s) {
        return unsigned((x * 9000 + y * 700 + s * 20000) % 65536);
    });
    pages.push_back({"colour 16", wide});
    wide.orientation = ORIENTATION_LEFTBOT;
    pages.push_back({"colour 16, orientation 8", wide});
    TiffPage tiled = base(8, PHOTOMETRIC_MINISBLACK, 1, grey);
    // 37 x 21 in 16-pixel tiles leaves partial tiles of 5 columns at the right and 5 rows at the
    // bottom.
    tiled.width = 37;
    tiled.height = 21;
    tiled.tileWidth = tiled.tileLength = 16;
    tiled.orientation = ORIENTATION_RIGHTTOP;
    tiled.sample = [](int x, int y, int) { return unsigned(x * 6 + y * 5); };
    pages.push_back({"tiled grey, orientation 6", tiled});
    TiffPage tiledColour = tiled;
    tiledColour.photometric = PHOTOMETRIC_RGB;
    tiledColour.samples = 3;
    tiledColour.compression = COMPRESSION_LZW;
    tiledColour.orientation = ORIENTATION_RIGHTBOT;
    tiledColour.sample = colour;
    pages.push_back({"tiled colour, orientation 7", tiledColour});
    TiffPage tiledSigned = tiled;
    tiledSigned.bits = 16;
    tiledSigned.sampleFormat = SAMPLEFORMAT_INT;
    tiledSigned.orientation = ORIENTATION_TOPLEFT;
    tiledSigned.sample = [](int x, int y, int) { return unsigned(std::uint16_t(x * 1700 - 30000 + y * 50)); };
    pages.push_back({"tiled signed 16", tiledSigned});
    pages.push_back({"grey 16 and alpha", base(16, PHOTOMETRIC_MINISBLACK, 2, [](int x, int y, int s) {
                         return s == 0 ? unsigned(x * 9000 + y * 300) : 1234u;
                     })});
    pages.push_back({"palette 8", mapped(base(8, PHOTOMETRIC_PALETTE, 1, [](int x, int y, int) {
                         return unsigned(x * 33 + y * 5);
                     }))});
    return pages;
}

TEST_F(GeoRasterTest, TiffLayersShowEachPixelAsTheTiffPictureOfTheFile)
{
    for (const LayerPage& c : LayerPages()) {
        SCOPED_TRACE(c.name);
        const std::string bytes = WriteTiff({c.page});
        ASSERT_FALSE(bytes.empty());
        WriteWholeFile(dir.File("page.tif"), bytes);
        CxImage picture;
        // The expected picture is the CxImage decoding of the very bytes the raster opens.
        ASSERT_TRUE(DecodeBytes(picture, bytes, CXIMAGE_FORMAT_TIF)) << picture.GetLastError();
        const int width = picture.GetWidth(), height = picture.GetHeight();
        const auto shows = [&](int x, int y) { return PictureColour(picture, x, y); };

        auto raster = OpenTiff(dir.File("page.tif"));
        // Width and height come from the decoded picture, so turned orientations must swap them
        // alike.
        ASSERT_EQ(raster->GetWidth(), width);
        ASSERT_EQ(raster->GetHeight(), height);
        QImage whole = MakeImage(width, height, kPaper);
        {
            CDC dc(whole);
            ASSERT_TRUE(raster->Draw(dc, CRect(0, 0, width, height), CRect(0, 0, width - 1, height - 1), nullptr));
        }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(At(whole, x, y), shows(x, y)) << x << ", " << y;

        // A part cutting through strips and tiles, twice as large, through a second context.
        const CRect part(1, 2, width - 2, height - 2);
        // back starts as a copy of the paper image and must end holding the drawing too.
        QImage large = MakeImage(2 * part.Width() + 2, 2 * part.Height() + 2, kPaper), back = large;
        {
            CDC dc(large), second(back);
            ASSERT_TRUE(raster->Draw(dc, CRect(0, 0, 2 * part.Width() + 2, 2 * part.Height() + 2), part, &second));
        }
        for (int y = 0; y < 2 * part.Height() + 2; ++y)
            for (int x = 0; x < 2 * part.Width() + 2; ++x) {
                ASSERT_EQ(At(large, x, y), shows(part.left + x / 2, part.top + y / 2)) << x << ", " << y;
                ASSERT_EQ(At(back, x, y), shows(part.left + x / 2, part.top + y / 2)) << x << ", " << y;
            }
    }
    EXPECT_TRUE(user.messages.empty());
}

// A 16-bit page drawn shrunk turns into colours only the rows it shows,
// in strips and in tiles, read in bands of many rows.
TEST_F(GeoRasterTest, DeepTiffLayersConvertOnlyTheRowsShown)
{
    TiffPage page;
    page.width = 300;
    page.height = 1000;
    page.bits = 16;
    page.sampleFormat = SAMPLEFORMAT_INT;
    page.rowsPerStrip = 100;
    // Greys by the row, and by tens of columns, as the drawing samples them.
    page.sample = [](int x, int y, int) { return unsigned(std::uint16_t(y * 60 - 30000 + x / 10 * 256)); };
    TiffPage tiled = page;
    tiled.tileWidth = tiled.tileLength = 128;
    for (const TiffPage& p : {page, tiled}) {
        SCOPED_TRACE(p.tileWidth);
        const std::string bytes = WriteTiff({p});
        WriteWholeFile(dir.File("deep.tif"), bytes);
        CxImage picture;
        ASSERT_TRUE(DecodeBytes(picture, bytes, CXIMAGE_FORMAT_TIF)) << picture.GetLastError();
        auto raster = OpenTiff(dir.File("deep.tif"));
        QImage image = MakeImage(30, 10, kPaper);
        {
            CDC dc(image);
            // 1000 rows into 10: one row in a hundred is shown.
            ASSERT_TRUE(raster->Draw(dc, CRect(0, 0, 30, 10), CRect(0, 0, 299, 999), nullptr));
        }
        // Only the ten shown rows are turned into colours, not the whole strips or tiles that hold
        // them.
        EXPECT_EQ(raster->GetRowsConverted(), 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(At(image, x, y), PictureColour(picture, 10 * x + 5, 100 * y)) << x << ", " << y;
    }
}

// The two pictures the layers showed wrongly, against what their files say.
TEST_F(GeoRasterTest, TurnedAndSignedTiffLayersShowWhatTheFileSays)
{
    // Stored 3 x 2, orientation 6: the first stored row is the right column, top down.
    TiffPage turned;
    turned.width = 3;
    turned.height = 2;
    turned.samples = 3;
    turned.photometric = PHOTOMETRIC_RGB;
    turned.orientation = ORIENTATION_RIGHTTOP;
    // stored[r][c] is stored row r, column c.
    const COLORREF stored[2][3] = {{kRed, kGreen, kBlue}, {RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255)}};
    turned.sample = [&](int x, int y, int s) {
        const COLORREF c = stored[y][x];
        return unsigned(s == 0 ? GetRValue(c) : s == 1 ? GetGValue(c) : GetBValue(c));
    };
    WriteWholeFile(dir.File("turned.tif"), WriteTiff({turned}));
    auto raster = OpenTiff(dir.File("turned.tif"));
    ASSERT_EQ(raster->GetWidth(), 2);
    // Orientation 6 swaps the axes: the stored 3 x 2 page shows as 2 x 3.
    ASSERT_EQ(raster->GetHeight(), 3);
    QImage image = MakeImage(2, 3, kPaper);
    {
        CDC dc(image);
        ASSERT_TRUE(raster->Draw(dc, CRect(0, 0, 2, 3), CRect(0, 0, 1, 2), nullptr));
    }
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(At(image, 1 - r, c), stored[r][c]) << "stored " << c << ", " << r;

    // Heights from -16000 to 14000 across the columns: darkest left, brightest right.
    TiffPage heights;
    heights.width = 7;
    heights.height = 1;
    heights.bits = 16;
    heights.sampleFormat = SAMPLEFORMAT_INT;
    heights.sample = [](int x, int, int) { return unsigned(std::uint16_t(x * 5000 - 16000)); };
    WriteWholeFile(dir.File("heights.tif"), WriteTiff({heights}));
    raster = OpenTiff(dir.File("heights.tif"));
    image = MakeImage(7, 1, kPaper);
    {
        CDC dc(image);
        ASSERT_TRUE(raster->Draw(dc, CRect(0, 0, 7, 1), CRect(0, 0, 6, 0), nullptr));
    }
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(At(image, x, 0), Grey((x * 5000 - 16000 + 32768) >> 8)) << x;
    EXPECT_TRUE(user.messages.empty());
}

// A turned page's rows are stored columns: drawn shrunk and in parts, each
// shown row still comes from its stored column, with bands read bounded.
TEST_F(GeoRasterTest, TurnedTiffLayersAreSampledAndBandedAsOthers)
{
    // Stored pixel (c, r) tells its column in red and green, its row in blue.
    const auto stored = [](int c, int r) { return RGB(c % 256, c / 256, r % 256); };
    RasterTiff big;
    big.width = 300;
    big.height = 200;
    big.rowsPerStrip = 7;
    big.orientation = ORIENTATION_LEFTBOT;
    big.colour = stored;
    ASSERT_TRUE(WriteRasterTiff(dir.File("turned.tif"), big));
    // Orientation 8: stored pixel (c, r) shows at (r, 299 - c).
    const auto shows = [&](int x, int y) { return stored(299 - y, x); };
    auto raster = OpenTiff(dir.File("turned.tif"));
    ASSERT_EQ(raster->GetWidth(), 200);
    // Orientation 8 swaps the axes as well.
    ASSERT_EQ(raster->GetHeight(), 300);

    QImage small = MakeImage(100, 150, kPaper);
    {
        CDC dc(small);
        ASSERT_TRUE(raster->Draw(dc, CRect(0, 0, 100, 150), CRect(0, 0, 199, 299), nullptr));
    }
    // 200 stored rows in strips of 7 make 29 strips.
    EXPECT_EQ(raster->GetBandsRead(), 29) << "each strip once";
    // Each device row the stored column of its sampled row; across it,
    // stored rows near twice the device column, as the row is stretched.
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 100; ++x) {
            // 300 shown rows into 150 take every other one; 200 shown columns into 100 take near
            // every other.
            const COLORREF expected = shows(2 * x, ExpectedRow(0, 300, 150, y)), got = At(small, x, y);
            // Red and green, the low 16 bits of a COLORREF, carry the stored column and must
            // match; blue carries the stored row, which may come from a neighbour of 2x.
            ASSERT_EQ(got & 0xFFFF, expected & 0xFFFF) << x << ", " << y;
            ASSERT_LE(std::abs(int(GetBValue(got)) - int(GetBValue(expected))), 1) << x << ", " << y;
        }

    QImage part = MakeImage(60, 90, kPaper);
    {
        CDC dc(part);
        // Columns 50..79 and rows 100..144, 30 x 45, into 60 x 90: each pixel doubled both ways.
        ASSERT_TRUE(raster->Draw(dc, CRect(0, 0, 60, 90), CRect(50, 100, 79, 144), nullptr));
    }
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(At(part, x, y), shows(50 + x / 2, ExpectedRow(100, 45, 90, y))) << x << ", " << y;
    EXPECT_TRUE(user.messages.empty());
}

// A compressed strip taller than a band (a scanned sheet in one strip)
// is decoded from its start: its later bands show wherever the drawing
// starts, also upside down.
TEST_F(GeoRasterTest, BandsInsideACompressedStripShowWhereverTheDrawingStarts)
{
    TiffPage sheet;
    sheet.width = 2048;
    sheet.height = 2100;
    // One LZW strip of all 2100 rows, more than one band holds.
    sheet.rowsPerStrip = 2100;
    sheet.compression = COMPRESSION_LZW;
    sheet.sample = [](int x, int y, int) { return unsigned((x * 7 + y * 3) % 256); };
    for (const int orientation : {ORIENTATION_TOPLEFT, ORIENTATION_BOTLEFT}) {
        SCOPED_TRACE(orientation);
        // Bottom-up, the shown last rows are the strip's first stored rows; top-down, they are its
        // last, reached only by decoding from the strip's start.
        sheet.orientation = orientation;
        const std::string bytes = WriteTiff({sheet});
        WriteWholeFile(dir.File("sheet.tif"), bytes);
        CxImage picture;
        ASSERT_TRUE(DecodeBytes(picture, bytes, CXIMAGE_FORMAT_TIF)) << picture.GetLastError();
        auto raster = OpenTiff(dir.File("sheet.tif"));
        ASSERT_LT(raster->GetBandRows(), 2100);
        // The last rows of the sheet as shown, then a part across both bands.
        for (const CRect& part : {CRect(100, 2060, 139, 2099), CRect(300, 2000, 339, 2079)}) {
            QImage image = MakeImage(part.Width() + 1, part.Height() + 1, kPaper);
            {
                CDC dc(image);
                ASSERT_TRUE(raster->Draw(dc, CRect(0, 0, part.Width() + 1, part.Height() + 1), part, nullptr));
            }
            for (int y = 0; y <= part.Height(); ++y)
                for (int x = 0; x <= part.Width(); ++x)
                    ASSERT_EQ(At(image, x, y), PictureColour(picture, part.left + x, part.top + y)) << x << ", " << y;
        }
    }
    EXPECT_TRUE(user.messages.empty());
}

// A layer taller than 2^30 rows shows its last rows where the map has
// them: one column of 8-bit greys in one uncompressed strip, black but for
// its last 64 rows (the file holds its black as a hole, a sparse file).
TEST_F(GeoRasterTest, TiffLayersTallerThanTwoToTheThirtyDrawTheirLastRows)
{
    // One column of 8-bit samples, so the strip's byte count equals the row count.
    const std::uint32_t height = (1u << 30) + 4096;
    const std::string header = HandMadeTiff({{TIFFTAG_IMAGEWIDTH, 1},
                                             {TIFFTAG_IMAGELENGTH, height},
                                             {TIFFTAG_BITSPERSAMPLE, 8},
                                             {TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK},
                                             {TIFFTAG_STRIPOFFSETS, 0},
                                             {TIFFTAG_ROWSPERSTRIP, height},
                                             {TIFFTAG_STRIPBYTECOUNTS, height}},
                                            "");
    std::string last(64, '\0');
    for (int i = 0; i < 64; ++i)
        last[std::size_t(i)] = static_cast<char>(100 + i);
    {
        std::unique_ptr<CFileStream> file = CFileStream::Open(dir.File("tall.tif"), FileMode::CreateAlways);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->WriteExact(header.data(), header.size()));
        // Seeking past the header leaves a hole that reads as zero bytes, black rows, without
        // writing a gigabyte.
        ASSERT_TRUE(file->Seek(std::int64_t(header.size()) + height - 64));
        ASSERT_TRUE(file->WriteExact(last.data(), last.size()));
    }
    // Without a world file row r has its centre at y = height - 1 - r.
    std::unique_ptr<IRasterLayerPicture> picture = OpenGeoRasterPicture(dir.File("tall.tif"));
    ASSERT_TRUE(picture);
    CMapRect extent;
    ASSERT_TRUE(picture->GetMapExtent(extent));
    // Unit pixels with row 0's centre at height - 1, so the top edge is height - 0.5.
    EXPECT_EQ(extent, CMapRect(-0.5, height - 0.5, 0.5, -0.5));
    const std::unique_ptr<CGeoRaster> raster = OpenGeoRaster(dir.File("tall.tif"));
    ASSERT_TRUE(raster);
    // The last 64 rows hold 100..163 in order; every other row is 0.
    const auto levelOf = [&](std::uint32_t row) { return row >= height - 64 ? int(row - (height - 64)) + 100 : 0; };
    // Eight rows from the first: the last ones, across the edge of the
    // greys, and across row 2^30.
    for (const std::uint32_t first : {height - 8, height - 68, (1u << 30) - 4}) {
        SCOPED_TRACE(first);
        // first = height - 8 gives top 7.5 and bottom -0.5, the rows height - 8 through height -
        // 1.
        const double top = double(height - first) - 0.5;
        const CMapRect part(-0.5, top, 0.5, top - 8);
        CRect pixels;
        ASSERT_TRUE(raster->MapToPixelRect(part, pixels));
        EXPECT_EQ(pixels, CRect(0, int(first), 0, int(first + 7)));
        QImage image = MakeImage(4, 8, kPaper);
        {
            CDC dc(image);
            // The one column is drawn 4 device pixels wide; column 2 is checked.
            ASSERT_TRUE(picture->DrawPart(dc, part, CRect(0, 0, 4, 8), nullptr));
        }
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(At(image, 2, y), Grey(levelOf(first + std::uint32_t(y)))) << y;
    }
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(GeoRasterTest, HostileTiffsAreRefusedCleanly)
{
    // No RowsPerStrip: one strip of the whole picture.
    const std::string noRowsPerStrip = HandMadeTiff({{TIFFTAG_IMAGEWIDTH, 4},
                                                     {TIFFTAG_IMAGELENGTH, 3},
                                                     {TIFFTAG_BITSPERSAMPLE, 8},
                                                     {TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK},
                                                     {TIFFTAG_STRIPOFFSETS, 0},
                                                     {TIFFTAG_STRIPBYTECOUNTS, 12}},
                                                    std::string("\x00\x40\x80\xFF"
                                                                "\x10\x20\x30\x40"
                                                                "\xFF\xFF\x00\x00",
                                                                12));
    WriteWholeFile(dir.File("no-rows-per-strip.tif"), noRowsPerStrip);
    auto raster = OpenTiff(dir.File("no-rows-per-strip.tif"));
    // Without RowsPerStrip the whole 3-row picture is one strip and one band.
    EXPECT_EQ(raster->GetBandRows(), 3);
    QImage image = MakeImage(4, 3, kPaper);
    {
        CDC dc(image);
        ASSERT_TRUE(raster->Draw(dc, CRect(0, 0, 4, 3), CRect(0, 0, 3, 2), nullptr));
    }
    // The expected greys are the samples at those places in the 12 data bytes; 0xFF shows as
    // white.
    EXPECT_EQ(At(image, 1, 0), Grey(0x40));
    EXPECT_EQ(At(image, 3, 1), Grey(0x40));
    EXPECT_EQ(At(image, 0, 2), kWhite);
    EXPECT_TRUE(user.messages.empty());

    // One huge strip of a few bytes: the band is read and found short.
    const std::string hugeStrip = HandMadeTiff({{TIFFTAG_IMAGEWIDTH, 60000},
                                                {TIFFTAG_IMAGELENGTH, 60000},
                                                {TIFFTAG_BITSPERSAMPLE, 8},
                                                {TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK},
                                                {TIFFTAG_STRIPOFFSETS, 0},
                                                {TIFFTAG_ROWSPERSTRIP, 60000},
                                                {TIFFTAG_STRIPBYTECOUNTS, 16}},
                                               std::string(16, 'x'));
    WriteWholeFile(dir.File("huge-strip.tif"), hugeStrip);
    raster = OpenTiff(dir.File("huge-strip.tif"));
    // Band rows are cut so a band of 60000-pixel rows at 4 bytes a pixel stays under 17 MiB,
    // rather than taking the whole 60000-row strip.
    EXPECT_LT(std::int64_t(raster->GetBandRows()) * 60000 * 4, 17 * 1024 * 1024) << "a band of bounded size";
    {
        CDC dc(image);
        // 16 bytes cannot fill a band, so Draw fails and exactly one message, id 1028, is raised.
        EXPECT_FALSE(raster->Draw(dc, CRect(0, 0, 4, 3), CRect(0, 0, 59999, 59999), nullptr));
    }
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1028});

    // A row wider than any picture may be: no memory for it.
    user.messages.clear();
    const std::string wide = HandMadeTiff({{TIFFTAG_IMAGEWIDTH, 100000000},
                                           {TIFFTAG_IMAGELENGTH, 1},
                                           {TIFFTAG_BITSPERSAMPLE, 8},
                                           {TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK},
                                           {TIFFTAG_STRIPOFFSETS, 0},
                                           {TIFFTAG_STRIPBYTECOUNTS, 16}},
                                          std::string(16, 'x'));
    WriteWholeFile(dir.File("wide.tif"), wide);
    raster = OpenTiff(dir.File("wide.tif"));
    {
        CDC dc(image);
        // A 100,000,000-pixel row fails the drawing with message 1005.
        EXPECT_FALSE(raster->Draw(dc, CRect(0, 0, 4, 3), CRect(0, 0, 99999999, 0), nullptr));
    }
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1005});

    // As tall as a picture may be, in strips of a sixteenth of it: the band
    // of its last rows is found without overflow, and found unreadable.
    user.messages.clear();
    // 0x7FFFFFFF rows in strips of 0x08000000 make 16 strips; source rows 0x7FFFFFFC..0x7FFFFFFE
    // lie in the last.
    const std::string tall = HandMadeTiff({{TIFFTAG_IMAGEWIDTH, 1},
                                           {TIFFTAG_IMAGELENGTH, 0x7FFFFFFF},
                                           {TIFFTAG_BITSPERSAMPLE, 8},
                                           {TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK},
                                           {TIFFTAG_STRIPOFFSETS, 0},
                                           {TIFFTAG_ROWSPERSTRIP, 0x08000000},
                                           {TIFFTAG_STRIPBYTECOUNTS, 16}},
                                          std::string(16, 'x'));
    WriteWholeFile(dir.File("tall.tif"), tall);
    raster = OpenTiff(dir.File("tall.tif"));
    {
        CDC dc(image);
        EXPECT_FALSE(raster->Draw(dc, CRect(0, 0, 4, 3), CRect(0, 0x7FFFFFFF - 3, 0, 0x7FFFFFFF - 1), nullptr));
    }
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1028});

    // A strip that cannot be read: the rows before it are drawn, then the drawing ends.
    user.messages.clear();
    RasterTiff cut;
    cut.width = 50;
    cut.height = 40;
    // 40 rows in strips of 4 make 10 strips; strip 4 holds rows 16..19.
    cut.rowsPerStrip = 4;
    cut.colour = PlaceColour;
    ASSERT_TRUE(WriteRasterTiff(dir.File("cut.tif"), cut));
    std::uint64_t badFrom = 0, badTo = 0;
    {
        CxStdioStream file;
        ASSERT_TRUE(file.Open(dir.File("cut.tif"), "rb"));
        TIFF* tif = OpenTiffOnStream(&file, "r");
        ASSERT_NE(tif, nullptr);
        std::uint64_t* offsets = nullptr;
        ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets));
        badFrom = offsets[4];
        // The failing range is the strip's 600 bytes as the test counts them: 4 rows * 50 pixels *
        // 3 bytes.
        badTo = offsets[4] + 4 * 50 * 3;
        TIFFClose(tif);
    }
    const std::string bytes = ReadWholeFile(dir.File("cut.tif"));
    CMemoryStream memory(bytes.data(), bytes.size());
    // The bytes are served from memory through CFailingStream, so only reads that touch strip 4
    // fail.
    CFailingStream stream(memory, badFrom, badTo);
    CTiffStripRaster failing;
    ASSERT_TRUE(failing.Open(stream, ""));
    QImage rows = MakeImage(50, 40, kPaper);
    {
        CDC dc(rows);
        EXPECT_FALSE(failing.Draw(dc, CRect(0, 0, 50, 40), CRect(0, 0, 49, 39), nullptr));
    }
    // Rows 0..15 from strips 0..3 are drawn; row 16, the first of the failed strip, keeps the
    // paper.
    EXPECT_EQ(At(rows, 3, 15), PlaceColour(3, 15));
    EXPECT_EQ(At(rows, 3, 16), kPaper);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1028});

    // Source rectangles outside the picture draw nothing.
    raster = OpenTiff(dir.File("no-rows-per-strip.tif"));
    CDC dc(image);
    // Column 4 is past the last column 3, column -1 lies before the first, and left 2 past right 1
    // is inverted: each draws nothing and returns false.
    EXPECT_FALSE(raster->Draw(dc, CRect(0, 0, 4, 3), CRect(0, 0, 4, 2), nullptr));
    EXPECT_FALSE(raster->Draw(dc, CRect(0, 0, 4, 3), CRect(-1, 0, 3, 2), nullptr));
    EXPECT_FALSE(raster->Draw(dc, CRect(0, 0, 4, 3), CRect(2, 0, 1, 2), nullptr));
}

} // namespace
