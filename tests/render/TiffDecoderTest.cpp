/*
 * Writes small TIFF pages with the TiffPage fixture, or builds files by hand, then decodes the
 * bytes into a CxImage through DecodeBytes and compares every pixel with a function of its stored
 * position. The grey, bilevel and palette cases check the bits per pixel of the picture they make,
 * 1, 4 or 8. RGB, RGBA, CMYK, 16-bit and tiled colour pages come out at 24 bits. Other tests cover
 * the eight orientations, refused floating-point and shifted signed samples, bytes a damaged strip
 * leaves unwritten, multi-page files with a chosen frame and their resolution, strips longer than
 * the page, and the error text for broken input.
 */
#include "render/TiffDecoder.h"
#include "tests/render/PictureFixtures.h"
#include "tests/render/TiffFixtures.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

// Gives an empty string on success and the decoder's last error otherwise, so a single EXPECT_EQ
// checks both the outcome and the message.
std::string Decoded(const std::string& bytes, CxImage& image)
{
    return DecodeBytes(image, bytes, CXIMAGE_FORMAT_TIF) ? "" : image.GetLastError();
}

// A colour map of 2^bits entries from the test colours, as 8-bit values
// or as the standard's 16-bit ones.
void SetColourMap(TiffPage& p, bool wide)
{
    // 2^bits entries, for example 16 for a 4-bit page and 256 for an 8-bit one.
    const int n = 1 << p.bits;
    for (int i = 0; i < n; ++i) {
        const COLORREF c = FixtureColour(i);
        // Times 257 spreads an 8-bit level over 16 bits exactly: 255 becomes 65535, and shifting
        // right by 8 gives the level back.
        const auto level = [wide](int v) { return static_cast<std::uint16_t>(wide ? v * 257 : v); };
        p.red.push_back(level(GetRValue(c)));
        p.green.push_back(level(GetGValue(c)));
        p.blue.push_back(level(GetBValue(c)));
    }
}

// Checks the size first, then every pixel; the first wrong pixel ends the comparison and is
// reported with its coordinates.
void ExpectPicture(const CxImage& image, int width, int height, const std::function<COLORREF(int, int)>& colour)
{
    ASSERT_TRUE(image.IsValid());
    ASSERT_EQ(image.GetWidth(), width);
    ASSERT_EQ(image.GetHeight(), height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(PictureColour(image, x, y), colour(x, y)) << x << "," << y;
}

// One decoding case: the page written, the bits per pixel the picture must have, the colour each
// pixel must show, and whether the file is written big-endian.
struct PaletteCase {
    const char* name;
    TiffPage page;
    int bpp;
    std::function<COLORREF(int x, int y)> shows;
    bool bigEndian = false;
};

// An 11 by 5 page in strips of two rows, so the last strip holds a single row; the grey function
// ignores the sample index.
TiffPage GreyPage(int bits, int photometric, std::function<unsigned(int, int)> value)
{
    TiffPage p;
    p.width = 11;
    p.height = 5;
    p.bits = bits;
    p.photometric = photometric;
    p.rowsPerStrip = 2;
    p.sample = [value](int x, int y, int) { return value(x, y); };
    return p;
}

// Each pixel stores a fixture index below 2^bits, and the colour map turns index i into
// FixtureColour(i), which is what mapped() expects.
TiffPage PalettePage(int bits, bool wideMap)
{
    TiffPage p = GreyPage(bits, PHOTOMETRIC_PALETTE,
                          [bits](int x, int y) { return unsigned(FixtureIndex(x, y, 1 << bits)); });
    SetColourMap(p, wideMap);
    return p;
}

std::vector<PaletteCase> PaletteCases()
{
    // index() gives the stored value and mapped() the colour it shows through the map; both go
    // through FixtureIndex, so they agree pixel for pixel.
    const auto index = [](int levels) { return [levels](int x, int y) { return unsigned(FixtureIndex(x, y, levels)); }; };
    const auto mapped = [](int levels) {
        return [levels](int x, int y) { return FixtureColour(FixtureIndex(x, y, levels)); };
    };
    // The expected greys show how depths reach 8 bits: 4-bit values times 17, 2-bit times 85,
    // 6-bit as v * 255 / 63, and 12 or 16 bits by dropping low bits, so a 16-bit 0x13AB shows
    // 0x13. Min-is-white turns stored 0 to 255. 1-bit and 4-bit grey keep their depth, while
    // 2-bit, 6-bit and 1-bit palette pages are widened to 8 bits.
    std::vector<PaletteCase> cases = {
        {"grey 8", GreyPage(8, PHOTOMETRIC_MINISBLACK, [](int x, int y) { return unsigned(x * 20 + y); }), 8,
         [](int x, int y) { return Grey(x * 20 + y); }},
        {"grey 8 min-is-white", GreyPage(8, PHOTOMETRIC_MINISWHITE, [](int x, int y) { return unsigned(x * 20 + y); }),
         8, [](int x, int y) { return Grey(255 - x * 20 - y); }},
        {"grey 16 by its high bytes",
         GreyPage(16, PHOTOMETRIC_MINISBLACK, [](int x, int y) { return unsigned(x * 5000 + y * 300 + 0xAB); }), 8,
         [](int x, int y) { return Grey((x * 5000 + y * 300 + 0xAB) >> 8); }},
        {"grey 4", GreyPage(4, PHOTOMETRIC_MINISBLACK, index(16)), 4,
         [](int x, int y) { return Grey(17 * FixtureIndex(x, y, 16)); }},
        {"grey 4 min-is-white", GreyPage(4, PHOTOMETRIC_MINISWHITE, index(16)), 4,
         [](int x, int y) { return Grey(255 - 17 * FixtureIndex(x, y, 16)); }},
        {"bilevel min-is-black", GreyPage(1, PHOTOMETRIC_MINISBLACK, index(2)), 1,
         [](int x, int y) { return Grey(FixtureIndex(x, y, 2) ? 255 : 0); }},
        {"bilevel min-is-white", GreyPage(1, PHOTOMETRIC_MINISWHITE, index(2)), 1,
         [](int x, int y) { return Grey(FixtureIndex(x, y, 2) ? 0 : 255); }},
        {"grey 2 unpacked", GreyPage(2, PHOTOMETRIC_MINISBLACK, index(4)), 8,
         [](int x, int y) { return Grey(85 * FixtureIndex(x, y, 4)); }},
        {"grey 6 unpacked", GreyPage(6, PHOTOMETRIC_MINISBLACK, index(64)), 8,
         [](int x, int y) { return Grey(FixtureIndex(x, y, 64) * 255 / 63); }},
        {"grey 12 by its top bits", GreyPage(12, PHOTOMETRIC_MINISBLACK, [](int x, int y) { return unsigned(x * 300 + y * 7); }),
         8, [](int x, int y) { return Grey((x * 300 + y * 7) >> 4); }},
        {"palette 8, 8-bit map kept", PalettePage(8, false), 8, mapped(256)},
        {"palette 8, 16-bit map scaled", PalettePage(8, true), 8, mapped(256)},
        {"palette 4", PalettePage(4, true), 4, mapped(16)},
        {"palette 2 unpacked", PalettePage(2, true), 8, mapped(4)},
        {"palette 1", PalettePage(1, false), 8, mapped(2)},
    };
    // Written big-endian and still shown by the high byte: at x = 1 the sample is 5018 = 0x139A,
    // which shows 0x13.
    PaletteCase bigEndian{"grey 16 big-endian",
                          GreyPage(16, PHOTOMETRIC_MINISBLACK, [](int x, int y) { return unsigned(x * 5000 + y + 0x12); }), 8,
                          [](int x, int y) { return Grey((x * 5000 + y + 0x12) >> 8); }, true};
    cases.push_back(bigEndian);

    // A null grey function, because the sample function is replaced on the next lines.
    TiffPage greyAlpha = GreyPage(8, PHOTOMETRIC_MINISBLACK, nullptr);
    greyAlpha.samples = 2;
    // Sample 0 is the grey and every other sample is 77; only sample 0 may reach the picture.
    greyAlpha.sample = [](int x, int y, int s) { return s == 0 ? unsigned(x * 9 + y) : 77u; };
    cases.push_back({"grey and alpha keep the grey", greyAlpha, 8, [](int x, int y) { return Grey(x * 9 + y); }});
    TiffPage greyExtras = greyAlpha;
    // The same function answers 77 for the third sample as well.
    greyExtras.samples = 3;
    cases.push_back({"grey and two more keep the grey", greyExtras, 8, [](int x, int y) { return Grey(x * 9 + y); }});
    TiffPage rgb4 = GreyPage(4, PHOTOMETRIC_RGB, nullptr);
    rgb4.samples = 3;
    // Each channel is a 4-bit value offset by 5 per sample and shows as 17 times its value in a
    // 24-bit picture.
    rgb4.sample = [](int x, int y, int s) { return unsigned((x + y + 5 * s) % 16); };
    cases.push_back({"rgb 4", rgb4, 24, [](int x, int y) {
                         return RGB(17 * ((x + y) % 16), 17 * ((x + y + 5) % 16), 17 * ((x + y + 10) % 16));
                     }});
    TiffPage planes = greyAlpha;
    // Separate planes store every grey before every alpha value; the picture still comes from the
    // grey plane.
    planes.planar = PLANARCONFIG_SEPARATE;
    cases.push_back({"separate planes by the first", planes, 8, [](int x, int y) { return Grey(x * 9 + y); }});
    TiffPage lzw = GreyPage(8, PHOTOMETRIC_MINISBLACK, [](int x, int y) { return unsigned(x * 3 + y * 40); });
    lzw.compression = COMPRESSION_LZW;
    cases.push_back({"lzw", lzw, 8, [](int x, int y) { return Grey(x * 3 + y * 40); }});
    TiffPage packBits = PalettePage(4, false);
    packBits.compression = COMPRESSION_PACKBITS;
    cases.push_back({"packbits palette 4", packBits, 4, mapped(16)});
    return cases;
}

TEST(TiffDecoder, GreyBilevelAndPalettePages)
{
    for (const PaletteCase& c : PaletteCases()) {
        SCOPED_TRACE(c.name);
        const std::string file = WriteTiff({c.page}, c.bigEndian);
        ASSERT_FALSE(file.empty());
        CxImage image;
        ASSERT_EQ(Decoded(file, image), "");
        EXPECT_EQ(image.GetType(), CXIMAGE_FORMAT_TIF);
        EXPECT_EQ(image.GetBpp(), c.bpp);
        EXPECT_EQ(image.GetNumFrames(), 1);
        // No transparent palette index is set for any case, the grey-and-alpha pages included.
        EXPECT_EQ(image.GetTransIndex(), -1);
        ExpectPicture(image, c.page.width, c.page.height, c.shows);
    }
}

TEST(TiffDecoder, ColourPagesThroughTheRgbaReader)
{
    const auto colour = [](int x, int y) { return FixtureColour(FixtureIndex(x, y, 16)); };
    // The fourth sample is 255, so the RGBA page is fully opaque and must show the same colours as
    // the RGB one.
    const auto channel = [colour](int x, int y, int s) -> unsigned {
        const COLORREF c = colour(x, y);
        return s == 0 ? GetRValue(c) : s == 1 ? GetGValue(c) : s == 2 ? GetBValue(c) : 255;
    };
    TiffPage rgb;
    rgb.width = 7;
    rgb.height = 3;
    rgb.samples = 3;
    rgb.photometric = PHOTOMETRIC_RGB;
    rgb.sample = channel;
    TiffPage rgba = rgb;
    rgba.samples = 4;
    TiffPage wide = rgb;
    wide.bits = 16;
    // Times 257 makes the high byte of each 16-bit sample equal the 8-bit colour.
    wide.sample = [channel](int x, int y, int s) { return channel(x, y, s) * 257; };
    TiffPage lzw = rgb;
    lzw.compression = COMPRESSION_LZW;
    // Inks: cyan, magenta, yellow, black; none black here.
    TiffPage cmyk = rgb;
    cmyk.samples = 4;
    cmyk.photometric = PHOTOMETRIC_SEPARATED;
    // Each ink is 255 minus its colour channel and black is 0, so converting back gives the same
    // RGB.
    cmyk.sample = [channel](int x, int y, int s) { return s == 3 ? 0u : 255 - channel(x, y, s); };
    // Uncompressed tiles of a size libtiff's own buffers are not made in
    // (whole KiB), in one plane or in three.
    const auto tiled = [](TiffPage page, int side) {
        // The 7 by 3 page fits inside a single tile of 16 or 48, which is then only partly filled.
        page.tileWidth = page.tileLength = side;
        return page;
    };
    TiffPage planes = rgb;
    planes.planar = PLANARCONFIG_SEPARATE;
    for (const TiffPage& page :
         {rgb, rgba, wide, lzw, cmyk, tiled(rgb, 16), tiled(rgb, 48), tiled(wide, 16), tiled(planes, 16)}) {
        SCOPED_TRACE(testing::Message() << page.samples << " samples of " << page.bits << " bits, photometric "
                                        << page.photometric << ", tiles of " << page.tileWidth);
        CxImage image;
        ASSERT_EQ(Decoded(WriteTiff({page}), image), "");
        EXPECT_EQ(image.GetBpp(), 24);
        ExpectPicture(image, 7, 3, colour);
    }

    // The reader itself shows the page the right way up.
    TiffPage upsideDown = rgb;
    // The bottom-left orientation stores the bottom row first, so stored row y shows at row 2 - y.
    upsideDown.orientation = ORIENTATION_BOTLEFT;
    CxImage image;
    ASSERT_EQ(Decoded(WriteTiff({upsideDown}), image), "");
    ExpectPicture(image, 7, 3, [colour](int x, int y) { return colour(x, 2 - y); });
}

// A 3 x 2 page of six greys, or six colours, under each orientation,
// against where the standard says each stored pixel shows: pages read by
// the palette way and by the library's RGBA reader turn alike.
TEST(TiffDecoder, OrientationsOfGreyAndColourPages)
{
    const int w = 3, h = 2;
    // Six greys, 30 to 230 in steps of 40, so every stored pixel can be told apart.
    const auto grey = [](int c, int r) { return 30 + 40 * (c + 3 * r); };
    for (const bool colour : {false, true})
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(testing::Message() << (colour ? "colour" : "grey") << ", orientation " << orientation);
        TiffPage p = GreyPage(8, colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK, nullptr);
        p.width = w;
        p.height = h;
        p.samples = colour ? 3 : 1;
        p.orientation = orientation;
        // On colour pages R, G and B are grey, 255 - grey and grey / 3, each channel different.
        p.sample = [&](int c, int r, int s) { return unsigned(s == 1 ? 255 - grey(c, r) : grey(c, r) / (s + 1)); };
        const auto shows = [&](int c, int r) {
            return colour ? RGB(grey(c, r), 255 - grey(c, r), grey(c, r) / 3) : Grey(grey(c, r));
        };
        CxImage image;
        ASSERT_EQ(Decoded(WriteTiff({p}), image), "");
        EXPECT_EQ(image.GetBpp(), colour ? 24 : 8);
        // Orientations 5 to 8 swap width and height, so the 3 by 2 page shows as 2 by 3.
        const bool turned = orientation >= 5;
        ASSERT_EQ(image.GetWidth(), turned ? h : w);
        ASSERT_EQ(image.GetHeight(), turned ? w : h);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                int x = c, y = r;
                // Where stored column c, row r must appear. Orientation 6 puts stored (0, 0) at
                // (1, 0), the top right of the 2-wide picture, and orientation 8 puts it at (0,
                // 2).
                switch (orientation) {
                case 2: x = w - 1 - c; break;
                case 3: x = w - 1 - c, y = h - 1 - r; break;
                case 4: y = h - 1 - r; break;
                case 5: x = r, y = c; break;
                case 6: x = h - 1 - r, y = c; break;
                case 7: x = h - 1 - r, y = w - 1 - c; break;
                case 8: x = r, y = w - 1 - c; break;
                }
                EXPECT_EQ(PictureColour(image, x, y), shows(c, r)) << "stored " << c << "," << r;
            }
    }
}

// Floating-point samples (a float elevation model, say) have no levels a
// picture could show; read as bytes they would make a picture that is not
// there. Signed samples are shown from their lowest value up.
TEST(TiffDecoder, FloatingPointSamplesAreRefusedAndSignedOnesShownFromTheLowest)
{
    // bit_cast stores the float's own 32 bits as the sample.
    const auto floatBits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    TiffPage elevation = GreyPage(32, PHOTOMETRIC_MINISBLACK, [&](int x, int y) { return floatBits(95.5f + x + y); });
    elevation.sampleFormat = SAMPLEFORMAT_IEEEFP;
    TiffPage colour = elevation;
    colour.photometric = PHOTOMETRIC_RGB;
    colour.samples = 3;
    TiffPage half = elevation;
    half.bits = 16;
    half.sample = [](int x, int, int) { return 0x3C00u + unsigned(x); }; // 1.0 and a little more
    for (const TiffPage& page : {elevation, colour, half}) {
        SCOPED_TRACE(testing::Message() << page.samples << " samples of " << page.bits << " bits");
        CxImage image;
        EXPECT_EQ(Decoded(WriteTiff({page}), image), "Sorry, can not handle images with IEEE floating-point samples");
        EXPECT_FALSE(image.IsValid());
    }

    // The signed values -100 to 100 are written as two's-complement bytes and shown plus 128, so
    // -100 shows as 28.
    TiffPage signed8 = GreyPage(8, PHOTOMETRIC_MINISBLACK, [](int x, int) { return unsigned(std::uint8_t(x * 20 - 100)); });
    signed8.sampleFormat = SAMPLEFORMAT_INT;
    TiffPage signed16 =
        GreyPage(16, PHOTOMETRIC_MINISBLACK, [](int x, int) { return unsigned(std::uint16_t(x * 5000 - 25000)); });
    signed16.sampleFormat = SAMPLEFORMAT_INT;
    CxImage image;
    ASSERT_EQ(Decoded(WriteTiff({signed8}), image), "");
    ExpectPicture(image, 11, 5, [](int x, int) { return Grey(x * 20 - 100 + 128); });
    ASSERT_EQ(Decoded(WriteTiff({signed16}), image), "");
    // At x = 0 the sample is -25000; adding 32768 gives 7768, whose high byte is 30.
    ExpectPicture(image, 11, 5, [](int x, int) { return Grey((x * 5000 - 25000 + 32768) >> 8); });
}

// libtiff reads some damaged deflated strips "successfully" while leaving
// their end unwritten; those bytes must not reach the picture (in the
// first strip they would be uninitialised memory, in the second what the
// first held): the rows show what the library wrote and blank where it
// wrote nothing.
TEST(TiffDecoder, WhatADamagedStripLeavesUnwrittenStaysBlank)
{
    struct Case {
        const char* name;
        int bits, photometric;
    };
    const Case cases[] = {{"grey 4", 4, PHOTOMETRIC_MINISBLACK}, {"palette 2", 2, PHOTOMETRIC_PALETTE}};
    // Counts the cases where damage could be made; if none could, the test is skipped rather than
    // passed.
    int exercised = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TiffPage p;
        p.width = 37;
        p.height = 10;
        p.bits = c.bits;
        p.photometric = c.photometric;
        p.compression = COMPRESSION_ADOBE_DEFLATE;
        // Two strips of five rows each.
        p.rowsPerStrip = 5;
        if (c.photometric == PHOTOMETRIC_PALETTE)
            SetColourMap(p, true);
        // Patterns long enough to deflate to more than a few bytes, the
        // first strip's of the highest indexes.
        const unsigned top = (1u << c.bits) - 1;
        p.sample = [&](int x, int y, int) { return y < 5 ? top - unsigned((x * x + y) % 2) : unsigned((x * x + y) % 3); };
        std::string bytes = WriteTiff({p});
        ASSERT_FALSE(bytes.empty());

        // Each strip read by libtiff alone over a buffer of zeros and one
        // of ones: where they differ it left bytes unwritten. A strip is
        // damaged from one of a few places on, the first damage that the
        // library reads so; else it stays whole.
        const auto readStrip = [](const std::string& file, std::uint32_t strip, std::vector<std::uint8_t>& zeros,
                                  std::vector<std::uint8_t>& ones) {
            // Opens the whole file afresh and reads one strip twice, first over zeros and then
            // over 0xFF bytes; it fails if either read fails.
            CMemoryStream memory(file.data(), file.size());
            CxPlatformStream stream(memory);
            TIFF* tif = OpenTiffOnStream(&stream, "r");
            if (!tif)
                return false;
            // Both buffers hold one full strip, so a byte libtiff writes comes out the same in
            // both and a byte it skips does not.
            const tmsize_t size = TIFFStripSize(tif);
            zeros.assign(static_cast<std::size_t>(size), 0);
            ones.assign(static_cast<std::size_t>(size), 0xFF);
            const bool read = TIFFReadEncodedStrip(tif, strip, zeros.data(), size) >= 0 &&
                              TIFFReadEncodedStrip(tif, strip, ones.data(), size) >= 0;
            TIFFClose(tif);
            return read;
        };
        std::vector<std::uint8_t> zeros[2], ones[2];
        bool damaged = false;
        for (std::uint32_t strip = 0; strip < 2; ++strip) {
            // The strip's place in the file, read through a handle that is closed before any byte
            // is changed.
            std::uint64_t offset = 0, count = 0;
            {
                CMemoryStream memory(bytes.data(), bytes.size());
                CxPlatformStream stream(memory);
                TIFF* tif = OpenTiffOnStream(&stream, "r");
                ASSERT_NE(tif, nullptr);
                offset = TIFFGetStrileOffset(tif, strip);
                count = TIFFGetStrileByteCount(tif, strip);
                TIFFClose(tif);
            }
            // More than 8 bytes, so each start point below lies inside the strip.
            ASSERT_GT(count, 8u);
            ASSERT_LE(offset + count, bytes.size());
            bool found = false;
            // From a start point to the strip's end the bytes become all 0xFF or all 0. The first
            // change that libtiff still reads, while leaving bytes unwritten, is kept.
            for (const std::uint64_t from : {count / 2, count / 3, 2 * count / 3, count - 3})
                for (const char value : {'\xFF', '\x00'}) {
                    if (found)
                        break;
                    std::string candidate = bytes;
                    for (std::uint64_t i = offset + from; i < offset + count; ++i)
                        candidate[i] = value;
                    if (readStrip(candidate, strip, zeros[strip], ones[strip]) && zeros[strip] != ones[strip]) {
                        // The kept file carries into the next strip's pass, so the second strip is
                        // damaged on top of the first.
                        bytes = candidate;
                        found = true;
                    }
                }
            damaged = damaged || found;
        }
        if (!damaged)
            continue; // this libtiff writes every byte of these strips, or refuses them
        ++exercised;
        // Reads again on the final file, so zeros[strip] holds each strip as libtiff leaves it
        // over zeros, which is what the picture must show.
        for (std::uint32_t strip = 0; strip < 2; ++strip)
            ASSERT_TRUE(readStrip(bytes, strip, zeros[strip], ones[strip]));
        CxImage image;
        ASSERT_EQ(Decoded(bytes, image), "");
        // A packed row: 37 pixels of 4 bits take 19 bytes, and of 2 bits take 10.
        const std::size_t lineBytes = (37 * std::size_t(c.bits) + 7) / 8;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 37; ++x) {
                // Pixel x of row y sits in strip y / 5, at row y % 5 and byte x * bits / 8, high
                // bits first; for 2 bits, x = 5 is byte 1 at shift 8 - 2 - 2 = 4.
                const std::uint8_t byte = zeros[y / 5][std::size_t(y % 5) * lineBytes + std::size_t(x * c.bits / 8)];
                const int shift = 8 - c.bits - (x * c.bits) % 8;
                // CxImage counts rows from the bottom, hence 9 - y.
                EXPECT_EQ(image.GetPixelIndex(x, 9 - y), (byte >> shift) & top) << x << "," << y;
            }
    }
    if (exercised == 0)
        GTEST_SKIP() << "this libtiff leaves no byte of these damaged strips unwritten";
}

TEST(TiffDecoder, TiledPages)
{
    struct Case {
        int bits, photometric, width, height, tile;
    };
    // No page size is a multiple of its tile, so the right and bottom tiles reach past the page.
    const Case cases[] = {
        {8, PHOTOMETRIC_MINISBLACK, 40, 21, 16},
        {1, PHOTOMETRIC_MINISBLACK, 37, 18, 16},
        {4, PHOTOMETRIC_PALETTE, 33, 17, 32},
        {16, PHOTOMETRIC_MINISBLACK, 20, 35, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits");
        // 16-bit samples carry the index in their high byte, so the grey shown is the index
        // itself.
        const int levels = c.bits >= 8 ? 256 : 1 << c.bits;
        TiffPage p = GreyPage(c.bits, c.photometric, [&](int x, int y) {
            const unsigned v = unsigned(FixtureIndex(x, y, levels));
            return c.bits == 16 ? v << 8 : v;
        });
        p.width = c.width;
        p.height = c.height;
        p.tileWidth = p.tileLength = c.tile;
        if (c.photometric == PHOTOMETRIC_PALETTE)
            SetColourMap(p, true);
        CxImage image;
        ASSERT_EQ(Decoded(WriteTiff({p}), image), "");
        ExpectPicture(image, c.width, c.height, [&](int x, int y) {
            const int i = FixtureIndex(x, y, levels);
            // A bilevel index of 1 shows as white, 255.
            return c.photometric == PHOTOMETRIC_PALETTE ? FixtureColour(i) : Grey(c.bits == 1 ? 255 * i : i);
        });
    }
}

// Reference colours of CIE L*a*b* (D65) in sRGB. The conversion takes
// the cube law down to black, so the darkest come out a few levels light.
TEST(TiffDecoder, LabPagesAreConverted)
{
    struct Colour {
        int l, a, b; // L in 0..255, a and b signed
        COLORREF rgb;
    };
    const Colour colours[] = {
        {255, 0, 0, RGB(255, 255, 255)}, {0, 0, 0, RGB(0, 0, 0)},         {128, 0, 0, RGB(119, 119, 119)},
        {136, 80, 67, RGB(255, 0, 0)},   {224, -86, 83, RGB(0, 255, 0)}, {82, 79, -108, RGB(0, 0, 255)},
    };
    TiffPage p;
    p.width = 6;
    p.height = 2;
    p.samples = 3;
    p.photometric = PHOTOMETRIC_CIELAB;
    // a and b are written as signed bytes through the uint8_t cast; both rows are the same.
    p.sample = [&](int x, int, int s) {
        const Colour& c = colours[x];
        return unsigned(static_cast<std::uint8_t>(s == 0 ? c.l : s == 1 ? c.a : c.b));
    };
    CxImage image;
    ASSERT_EQ(Decoded(WriteTiff({p}), image), "");
    EXPECT_EQ(image.GetBpp(), 24);
    // A tolerance of 10 levels absorbs the conversion's rounding and the darkest colours coming
    // out light.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_TRUE(Near(PictureColour(image, x, y), colours[x].rgb, 10))
                << x << ": " << std::hex << PictureColour(image, x, y);
}

TEST(TiffDecoder, PagesAndResolution)
{
    TiffPage first = GreyPage(8, PHOTOMETRIC_MINISBLACK, [](int x, int y) { return unsigned(x + y); });
    first.xResolution = 300;
    // The picture reports 150.7 as a whole 150 dpi.
    first.yResolution = 150.7f;
    TiffPage second = PalettePage(4, true);
    second.width = 5;
    second.height = 2;
    const std::string file = WriteTiff({first, second});

    CxImage image;
    ASSERT_EQ(Decoded(file, image), "");
    EXPECT_EQ(image.GetNumFrames(), 2);
    EXPECT_EQ(image.GetXDPI(), 300);
    EXPECT_EQ(image.GetYDPI(), 150);
    EXPECT_EQ(image.GetWidth(), 11);

    // Destroy and SetFrame(1) ask for the second page; the 96 dpi set beforehand is still reported
    // after decoding it.
    image.Destroy();
    image.SetFrame(1);
    image.SetXDPI(96);
    image.SetYDPI(96);
    ASSERT_EQ(Decoded(file, image), "");
    EXPECT_EQ(image.GetBpp(), 4);
    EXPECT_EQ(image.GetXDPI(), 96);
    ExpectPicture(image, 5, 2, [](int x, int y) { return FixtureColour(FixtureIndex(x, y, 16)); });

    // A missing page: the caller's picture stays, and learns how many there are.
    for (const int frame : {2, -1, 1000}) {
        // Frames 2, -1 and 1000 are all outside the two pages. Each decode fails, yet sets the
        // frame count to 2 and leaves the 5-pixel-wide second page in place.
        image.SetFrame(frame);
        image.SetNumFrames(0);
        EXPECT_EQ(Decoded(file, image), "Error: page not present in TIFF file") << frame;
        EXPECT_EQ(image.GetNumFrames(), 2);
        EXPECT_EQ(image.GetWidth(), 5);
    }
}

// One strip of 16-bit samples is twice the size of the image it makes; a
// strip of more rows than the page, or no RowsPerStrip at all, is one strip.
TEST(TiffDecoder, StripsLongerThanThePage)
{
    const int w = 5, h = 3;
    std::string rows;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char b[2];
            // The high byte of each sample is x * 40 + y, and the low byte is a constant 0x5A that
            // must be dropped.
            PutLittleEndian<std::uint16_t>(b, static_cast<std::uint16_t>((x * 40 + y) << 8 | 0x5A));
            rows.append(reinterpret_cast<char*>(b), 2);
        }
    // Tags for a hand-made file whose single strip holds the whole page; a rowsPerStrip of 0
    // leaves the tag out.
    const auto tags = [&](std::uint32_t rowsPerStrip) {
        std::vector<std::pair<std::uint16_t, std::uint32_t>> t = {
            {TIFFTAG_IMAGEWIDTH, w}, {TIFFTAG_IMAGELENGTH, h}, {TIFFTAG_BITSPERSAMPLE, 16},
            {TIFFTAG_COMPRESSION, 1}, {TIFFTAG_PHOTOMETRIC, 1}, {TIFFTAG_STRIPOFFSETS, 0},
            {TIFFTAG_SAMPLESPERPIXEL, 1}};
        if (rowsPerStrip)
            t.push_back({TIFFTAG_ROWSPERSTRIP, rowsPerStrip});
        // 30 bytes: 5 by 3 samples of two bytes each.
        t.push_back({TIFFTAG_STRIPBYTECOUNTS, std::uint32_t(rows.size())});
        return t;
    };
    // 0 leaves the tag out, 1000 and 0xFFFFFFFF exceed the page, and 3 equals it; each must read
    // as one strip of the whole page.
    for (const std::uint32_t rowsPerStrip : {0u, 1000u, 0xFFFFFFFFu, 3u}) {
        SCOPED_TRACE(rowsPerStrip);
        CxImage image;
        ASSERT_EQ(Decoded(HandMadeTiff(tags(rowsPerStrip), rows), image), "");
        ExpectPicture(image, w, h, [](int x, int y) { return Grey(x * 40 + y); });
    }

    // The same strip cut short.
    CxImage image;
    // The data is 3 bytes shorter than the 30 the byte count claims.
    EXPECT_EQ(Decoded(HandMadeTiff(tags(0), rows.substr(0, rows.size() - 3)), image), "Corrupted TIFF file!");
    EXPECT_FALSE(image.IsValid());
}

TEST(TiffDecoder, DamagedFilesFailCleanly)
{
    CxImage image;
    EXPECT_EQ(Decoded("", image), "Error encountered while opening TIFF file");
    EXPECT_EQ(Decoded("II*\0 not a directory", image), "Error encountered while opening TIFF file");
    // A BMP is not a TIFF and fails at opening.
    EXPECT_EQ(Decoded(PlainBmp(3, 2, 8), image), "Error encountered while opening TIFF file");

    // libtiff writes the directory last, so a file cut anywhere has none;
    // the hand-made one has it first, and its cut strip fails the read.
    TiffPage p = GreyPage(8, PHOTOMETRIC_MINISBLACK, [](int x, int y) { return unsigned(x * y); });
    const std::string written = WriteTiff({p});
    // 55 bytes are 11 by 5 samples of 8 bits, one strip.
    std::string bytes(55, 'x');
    const std::string handMade = HandMadeTiff({{TIFFTAG_IMAGEWIDTH, 11},
                                               {TIFFTAG_IMAGELENGTH, 5},
                                               {TIFFTAG_BITSPERSAMPLE, 8},
                                               {TIFFTAG_PHOTOMETRIC, 1},
                                               {TIFFTAG_STRIPOFFSETS, 0},
                                               {TIFFTAG_ROWSPERSTRIP, 5},
                                               {TIFFTAG_STRIPBYTECOUNTS, 55}},
                                              bytes);
    ASSERT_EQ(Decoded(handMade, image), "");
    // Every prefix of both files, from empty to one byte short, must fail and leave the picture
    // invalid.
    for (const std::string* file : {&written, &handMade})
        for (std::size_t size = 0; size < file->size(); ++size) {
            CxImage cut;
            ASSERT_NE(Decoded(file->substr(0, size), cut), "") << size;
            EXPECT_FALSE(cut.IsValid());
        }

    // A tile shorter than its byte count says.
    const auto tiledFile = [](const std::string& data) {
        return HandMadeTiff({{TIFFTAG_IMAGEWIDTH, 16},
                             {TIFFTAG_IMAGELENGTH, 16},
                             {TIFFTAG_BITSPERSAMPLE, 8},
                             {TIFFTAG_PHOTOMETRIC, 1},
                             {TIFFTAG_TILEWIDTH, 16},
                             {TIFFTAG_TILELENGTH, 16},
                             {TIFFTAG_TILEOFFSETS, 0},
                             {TIFFTAG_TILEBYTECOUNTS, 256}},
                            data);
    };
    ASSERT_EQ(Decoded(tiledFile(std::string(256, '\x40')), image), "");
    EXPECT_EQ(PictureColour(image, 15, 15), Grey(0x40));
    EXPECT_EQ(Decoded(tiledFile(std::string(100, '\x40')), image), "Corrupted tiled TIFF file!");

    // Sizes no picture may have are refused before anything is read.
    const std::string huge = HandMadeTiff({{TIFFTAG_IMAGEWIDTH, 100000},
                                           {TIFFTAG_IMAGELENGTH, 100000},
                                           {TIFFTAG_BITSPERSAMPLE, 8},
                                           {TIFFTAG_PHOTOMETRIC, 1},
                                           {TIFFTAG_STRIPOFFSETS, 0},
                                           {TIFFTAG_ROWSPERSTRIP, 100000},
                                           {TIFFTAG_STRIPBYTECOUNTS, 10}},
                                          std::string(10, '\0'));
    // 100000 by 100000 one-byte pixels come to 10^10 bytes, over the memory limit, and are refused
    // although only 10 bytes of data follow.
    EXPECT_EQ(Decoded(huge, image), "CXIMAGE_MAX_MEMORY exceeded");

    CxImage cancelled;
    // An escape flag set before decoding makes the decoder stop with its own message.
    cancelled.SetEscape(1);
    EXPECT_EQ(Decoded(written, cancelled), "Cancelled");
}

TEST(TiffDecoder, FoundByEveryDecoderInTurn)
{
    CxImage image;
    // With the format unknown the decoders are tried in turn, and the TIFF one must recognise the
    // file, so the type comes out as TIF.
    ASSERT_TRUE(DecodeBytes(image, WriteTiff({PalettePage(8, false)}), CXIMAGE_FORMAT_UNKNOWN))
        << image.GetLastError();
    EXPECT_EQ(image.GetType(), CXIMAGE_FORMAT_TIF);
    EXPECT_EQ(PictureColour(image, 3, 2), FixtureColour(FixtureIndex(3, 2, 256)));
}

} // namespace
