/*
 * Tests the PNG decoder by building PNG files in memory with PngFixture and WritePng, decoding
 * them through DecodeBytes into CxImage, and checking bit depth, palette, transparency, alpha,
 * resolution and pixel colours. The fixture's pixel callback supplies each pixel's raw samples.
 * Most cases derive both the samples and the expected colour from FixtureIndex, so the file and
 * the expectation cannot drift apart. Later tests compare interlaced with plain decoding, check
 * that the content rather than the named format picks the decoder, and cut files short byte by
 * byte to check that every failure leaves an invalid image and a reason.
 */
#include "render/PngDecoder.h"
#include "tests/render/PictureFixtures.h"
#include "tests/render/PngFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

std::string Decoded(const std::string& bytes, CxImage& image)
{
    // Gives "" on success and the image's last error otherwise, so a failure prints its reason; a
    // failure that sets no error text also gives "", which the cancelled case relies on.
    return DecodeBytes(image, bytes, CXIMAGE_FORMAT_PNG) ? "" : image.GetLastError();
}

// Turns the first n fixture colours into a PNG palette, so palette entry i is FixtureColour(i).
std::vector<png_color> FixturePng(int n)
{
    std::vector<png_color> palette;
    for (int i = 0; i < n; ++i) {
        const COLORREF c = FixtureColour(i);
        palette.push_back(PngRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
    return palette;
}

// Each picture with what its pixels must show; the pixel samples and the
// colour they stand for come from one index (x + 3y) mod levels.
TEST(PngDecoder, DepthsAndColourTypes)
{
    struct Case {
        const char* name;
        // bpp is the depth the decoded image must have, which can differ from the file's bit
        // depth.
        int colourType, bitDepth, bpp;
        // The samples of a pixel of index i, and the colour it shows.
        std::function<std::vector<unsigned>(int)> samples;
        std::function<COLORREF(int)> colour;
        int levels;
    };
    // Indexes run over all 1 << depth values the depth allows; a 2-bit palette must come out at 4
    // bpp.
    const auto paletteCase = [](int depth, int bpp) {
        return Case{"palette", PNG_COLOR_TYPE_PALETTE, depth, bpp,
                    [](int i) { return std::vector<unsigned>{unsigned(i)}; }, FixtureColour, 1 << depth};
    };
    // Grey of depth d maps sample i to 255 i / (2^d - 1): 1 bit gives 0 or 255, 2 bits steps of
    // 85, 4 bits steps of 17. 8-bit grey uses multiples of 13 up to 18 × 13 = 234, and 16-bit grey
    // shows only its high byte: i = 1 gives 3256 and grey 12.
    const std::vector<Case> cases = {
        paletteCase(1, 1),
        paletteCase(2, 4),
        paletteCase(4, 4),
        paletteCase(8, 8),
        {"grey 1", PNG_COLOR_TYPE_GRAY, 1, 1, [](int i) { return std::vector<unsigned>{unsigned(i)}; },
         [](int i) { return Grey(255 * i); }, 2},
        {"grey 2 without PLTE", PNG_COLOR_TYPE_GRAY, 2, 4, [](int i) { return std::vector<unsigned>{unsigned(i)}; },
         [](int i) { return Grey(85 * i); }, 4},
        {"grey 4", PNG_COLOR_TYPE_GRAY, 4, 4, [](int i) { return std::vector<unsigned>{unsigned(i)}; },
         [](int i) { return Grey(17 * i); }, 16},
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8, 8, [](int i) { return std::vector<unsigned>{unsigned(i * 13)}; },
         [](int i) { return Grey(i * 13); }, 19},
        {"grey 16 by its high bytes", PNG_COLOR_TYPE_GRAY, 16, 8,
         [](int i) { return std::vector<unsigned>{unsigned(i * 3001 + 0xFF)}; },
         [](int i) { return Grey((i * 3001 + 0xFF) >> 8); }, 21},
        {"rgb 8", PNG_COLOR_TYPE_RGB, 8, 24,
         [](int i) {
             const COLORREF c = FixtureColour(i);
             return std::vector<unsigned>{unsigned(GetRValue(c)), unsigned(GetGValue(c)), unsigned(GetBValue(c))};
         },
         FixtureColour, 16},
        {"rgb 16", PNG_COLOR_TYPE_RGB, 16, 24,
         [](int i) {
             const COLORREF c = FixtureColour(i);
             // Low bytes 77 and 200 must be dropped, not rounded into the high byte, since the
             // expected colour is FixtureColour(i) exactly.
             return std::vector<unsigned>{GetRValue(c) * 256u + 77, GetGValue(c) * 256u + 200, GetBValue(c) * 256u};
         },
         FixtureColour, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << c.bitDepth << " bits");
        PngFixture f;
        f.width = 9;
        f.height = 4;
        f.colourType = c.colourType;
        f.bitDepth = c.bitDepth;
        if (c.colourType == PNG_COLOR_TYPE_PALETTE)
            f.palette = FixturePng(c.levels);
        // Captures c by reference; the lambda is only called by WritePng during this iteration.
        f.pixel = [&](int x, int y) { return c.samples(FixtureIndex(x, y, c.levels)); };
        CxImage image;
        ASSERT_EQ(Decoded(WritePng(f), image), "");
        EXPECT_EQ(image.GetType(), CXIMAGE_FORMAT_PNG);
        EXPECT_EQ(image.GetBpp(), c.bpp);
        // These files carry no transparency, so no index is transparent, and the decoder must
        // report 96 dpi for them.
        EXPECT_EQ(image.GetTransIndex(), -1);
        EXPECT_EQ(image.GetXDPI(), 96);
        ASSERT_EQ(image.GetWidth(), 9);
        ASSERT_EQ(image.GetHeight(), 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ(PictureColour(image, x, y), c.colour(FixtureIndex(x, y, c.levels))) << x << "," << y;
    }
}

TEST(PngDecoder, TwoBitPaletteKeepsItsIndicesInAFourBitImage)
{
    PngFixture f;
    f.width = 5;
    f.height = 2;
    f.colourType = PNG_COLOR_TYPE_PALETTE;
    f.bitDepth = 2;
    f.palette = FixturePng(4);
    f.pixel = [](int x, int y) { return std::vector<unsigned>{unsigned((x + y) % 4)}; };
    CxImage image;
    ASSERT_EQ(Decoded(WritePng(f), image), "");
    // Two-bit indexes widen to four bits a pixel with a 16-entry palette; entries past the file's
    // four are black.
    EXPECT_EQ(image.GetBpp(), 4);
    EXPECT_EQ(image.GetNumColors(), 16);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ColourOf(image.GetPaletteColor(i)), FixtureColour(i));
    EXPECT_EQ(ColourOf(image.GetPaletteColor(4)), RGB(0, 0, 0));
    // Top row 0 1 2 3 0, packed two a byte.
    const std::uint8_t* top = image.GetBits(1);
    EXPECT_EQ(top[0], 0x01);
    EXPECT_EQ(top[1], 0x23);
    EXPECT_EQ(top[2], 0x00);
    // GetPixelIndex counts y from the bottom, so (4, 0) is file pixel (4, 1): (4 + 1) % 4 = 1.
    EXPECT_EQ(image.GetPixelIndex(4, 0), 1);
}

TEST(PngDecoder, PaletteTransparency)
{
    struct Case {
        std::vector<png_byte> alpha;
        int transIndex;
        bool alphaPalette;
        std::vector<int> fourthBytes; // of entries 0 to 3
    };
    // A tRNS holding a single 0 gives transparent index 0 and no alpha palette; every other table
    // here, even one of 255 alone, turns on the alpha palette, and entries past the table's end
    // read 255.
    const Case cases[] = {
        {{0}, 0, false, {0, 0, 0, 0}},
        {{255}, -1, true, {255, 255, 255, 255}},
        {{0, 128}, -1, true, {0, 128, 255, 255}},
        {{10, 0, 0, 30}, -1, true, {10, 0, 0, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alpha.size() << " alpha values");
        PngFixture f;
        // The library composites its own copy of the palette on the
        // background; the picture keeps the file's colours and indices.
        f.background = PngColour16(0, 0, 0, 0, 3);
        f.colourType = PNG_COLOR_TYPE_PALETTE;
        f.bitDepth = 8;
        f.palette = FixturePng(4);
        f.paletteAlpha = c.alpha;
        f.pixel = [](int x, int y) { return std::vector<unsigned>{unsigned(FixtureIndex(x, y, 4))}; };
        CxImage image;
        ASSERT_EQ(Decoded(WritePng(f), image), "");
        EXPECT_EQ(image.GetTransIndex(), c.transIndex);
        EXPECT_EQ(image.AlphaPaletteIsEnabled(), c.alphaPalette);
        for (int i = 0; i < 4; ++i) {
            // rgbReserved holds the entry's alpha.
            EXPECT_EQ(image.GetPaletteColor(i).rgbReserved, c.fourthBytes[i]) << i;
            EXPECT_EQ(ColourOf(image.GetPaletteColor(i)), FixtureColour(i)) << i;
        }
        // Pixel (1, 0) still shows entry 1's own colour, not one composited on the black
        // background.
        EXPECT_EQ(PictureColour(image, 1, 0), FixtureColour(1));
    }
}

// A picture decoded into an object that held another takes nothing of the
// first one's transparency, palette alpha or resolution.
TEST(PngDecoder, ReusedObjectKeepsNothingOfTheEarlierPicture)
{
    PngFixture transparent;
    transparent.colourType = PNG_COLOR_TYPE_PALETTE;
    transparent.bitDepth = 8;
    transparent.palette = FixturePng(4);
    transparent.paletteAlpha = {0};
    transparent.pixel = [](int x, int y) { return std::vector<unsigned>{unsigned(FixtureIndex(x, y, 4))}; };
    PngFixture opaque = transparent;
    opaque.paletteAlpha.clear();

    CxImage image;
    ASSERT_EQ(Decoded(WritePng(transparent), image), "");
    ASSERT_EQ(image.GetTransIndex(), 0);
    // Decoding into the same object again must reset the transparent index to -1 and turn off the
    // alpha palette.
    ASSERT_EQ(Decoded(WritePng(opaque), image), "");
    EXPECT_EQ(image.GetTransIndex(), -1);
    EXPECT_FALSE(image.AlphaPaletteIsEnabled());
}

// Pixels of alpha 0, 255 and about half, each over a stored colour that
// must not show where the pixel is transparent.
TEST(PngDecoder, AlphaAndTransparentColoursAreCompositedOnTheBackground)
{
    // Its channels differ, so a swapped or dropped channel would show.
    const COLORREF stored = RGB(20, 200, 40);
    struct Case {
        const char* name;
        int colourType, bitDepth;
        std::optional<png_color_16> background;
        COLORREF shows; // where the picture is transparent
        int bpp;
    };
    const png_color_16 blue = PngColour16(0, 0, 255);
    // Without bKGD, transparent parts show grey 192; 8-bit grey with alpha stays at 8 bpp, while
    // 16-bit grey with alpha decodes to 24 bpp.
    const Case cases[] = {
        {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, std::nullopt, Grey(192), 24},
        {"rgba 8 on bKGD", PNG_COLOR_TYPE_RGB_ALPHA, 8, blue, RGB(0, 0, 255), 24},
        {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, std::nullopt, Grey(192), 24},
        {"rgba 16 on bKGD", PNG_COLOR_TYPE_RGB_ALPHA, 16, PngColour16(0, 0, 65535), RGB(0, 0, 255), 24},
        {"grey alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, std::nullopt, Grey(192), 8},
        {"grey alpha 8 on bKGD", PNG_COLOR_TYPE_GRAY_ALPHA, 8, PngColour16(0, 0, 0, 30), Grey(30), 8},
        {"grey alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, std::nullopt, Grey(192), 24},
        {"grey alpha 16 on bKGD", PNG_COLOR_TYPE_GRAY_ALPHA, 16, PngColour16(0, 0, 0, 30 * 257), Grey(30), 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool grey = c.colourType == PNG_COLOR_TYPE_GRAY_ALPHA;
        // 16-bit samples are the 8-bit value × 257, so 128 becomes 32896 and the high byte is
        // unchanged.
        const unsigned scale = c.bitDepth == 16 ? 257 : 1;
        PngFixture f;
        f.width = 3;
        f.height = 1;
        f.colourType = c.colourType;
        f.bitDepth = c.bitDepth;
        f.background = c.background;
        f.pixel = [&](int x, int) {
            const unsigned alpha = (x == 0 ? 0 : x == 1 ? 255 : 128) * scale;
            if (grey)
                return std::vector<unsigned>{GetGValue(stored) * scale, alpha};
            return std::vector<unsigned>{GetRValue(stored) * scale, GetGValue(stored) * scale,
                                         GetBValue(stored) * scale, alpha};
        };
        CxImage image;
        ASSERT_EQ(Decoded(WritePng(f), image), "");
        EXPECT_EQ(image.GetBpp(), c.bpp);
        const COLORREF opaque = grey ? Grey(GetGValue(stored)) : stored;
        EXPECT_EQ(PictureColour(image, 0, 0), c.shows);
        EXPECT_EQ(PictureColour(image, 1, 0), opaque);
        // Alpha 128 blends to about the mean; for rgba 8 without bKGD that is (106, 196, 116) from
        // (20, 200, 40) and grey 192, accepted within 2.
        const COLORREF half = RGB((GetRValue(opaque) + GetRValue(c.shows)) / 2,
                                  (GetGValue(opaque) + GetGValue(c.shows)) / 2,
                                  (GetBValue(opaque) + GetBValue(c.shows)) / 2);
        EXPECT_TRUE(Near(PictureColour(image, 2, 0), half, 2)) << std::hex << PictureColour(image, 2, 0);
        // The alpha stays beside the pixels, for drawing over a map.
        ASSERT_TRUE(image.AlphaIsValid());
        EXPECT_EQ(image.AlphaGet(0, 0), 0);
        EXPECT_EQ(image.AlphaGet(1, 0), 255);
        EXPECT_EQ(image.AlphaGet(2, 0), 128);
    }

    // A tRNS grey or colour: those pixels are transparent, and show the
    // background where the picture cannot be blended.
    struct Keyed {
        const char* name;
        int colourType, bitDepth;
        png_color_16 key;
        std::vector<unsigned> keyed, other;
        COLORREF shows, otherShows;
        std::optional<png_color_16> background = std::nullopt;
    };
    // Pixels matching the key get alpha 0 and show the background, or grey 192 without bKGD. The
    // other pixels stay opaque: 2-bit grey 3 shows 255, and 16-bit keys match on all 16 bits, so
    // 0x1235 shows its high byte 0x12 and a blue of 0x3334 is not transparent.
    const Keyed keyed[] = {
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8, PngColour16(0, 0, 0, 7), {7}, {100}, Grey(192), Grey(100)},
        {"grey 2", PNG_COLOR_TYPE_GRAY, 2, PngColour16(0, 0, 0, 1), {1}, {3}, Grey(192), Grey(255)},
        {"grey 1 on bKGD", PNG_COLOR_TYPE_GRAY, 1, PngColour16(0, 0, 0, 0), {0}, {1}, Grey(255), Grey(255),
         PngColour16(0, 0, 0, 1)},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16, PngColour16(0, 0, 0, 0x1234), {0x1234}, {0x1235}, Grey(192), Grey(0x12)},
        {"rgb 8", PNG_COLOR_TYPE_RGB, 8, PngColour16(1, 2, 3), {1, 2, 3}, {9, 8, 7}, Grey(192), RGB(9, 8, 7)},
        {"rgb 8 on bKGD", PNG_COLOR_TYPE_RGB, 8, PngColour16(1, 2, 3), {1, 2, 3}, {9, 8, 7}, RGB(250, 0, 100),
         RGB(9, 8, 7), PngColour16(250, 0, 100)},
        {"rgb 16 on bKGD", PNG_COLOR_TYPE_RGB, 16, PngColour16(0x1111, 0x2222, 0x3333), {0x1111, 0x2222, 0x3333},
         {0x1111, 0x2222, 0x3334}, RGB(0, 0, 255), RGB(0x11, 0x22, 0x33), PngColour16(0, 0, 0xFFFF)},
        {"grey 8 on bKGD", PNG_COLOR_TYPE_GRAY, 8, PngColour16(0, 0, 0, 7), {7}, {100}, Grey(60), Grey(100),
         PngColour16(0, 0, 0, 60)},
    };
    for (const Keyed& k : keyed) {
        SCOPED_TRACE(k.name);
        PngFixture f;
        f.width = 2;
        f.height = 1;
        f.colourType = k.colourType;
        f.bitDepth = k.bitDepth;
        f.transparentColour = k.key;
        f.background = k.background;
        // x = 0 carries the key and x = 1 the other samples.
        f.pixel = [&](int x, int) { return x == 0 ? k.keyed : k.other; };
        CxImage image;
        ASSERT_EQ(Decoded(WritePng(f), image), "");
        EXPECT_EQ(PictureColour(image, 0, 0), k.shows);
        EXPECT_EQ(PictureColour(image, 1, 0), k.otherShows);
        ASSERT_TRUE(image.AlphaIsValid());
        EXPECT_EQ(image.AlphaGet(0, 0), 0);
        EXPECT_EQ(image.AlphaGet(1, 0), 255);
    }
}

TEST(PngDecoder, ResolutionInBothUnits)
{
    struct Case {
        int unit;
        png_uint_32 x, y;
        int dpiX, dpiY;
    };
    // Metre units are converted and rounded: 3780 gives 96, 11811 gives 300, and both 2834 and
    // 2835 give 72. With an unknown unit the numbers pass through unchanged, up to 0x7FFFFFFF.
    const Case cases[] = {
        {PNG_RESOLUTION_METER, 3780, 11811, 96, 300},
        {PNG_RESOLUTION_METER, 2834, 2835, 72, 72},
        {PNG_RESOLUTION_UNKNOWN, 2, 3, 2, 3},
        {PNG_RESOLUTION_UNKNOWN, 0x7FFFFFFF, 1, 0x7FFFFFFF, 1},
    };
    for (const Case& c : cases) {
        PngFixture f;
        f.physUnit = c.unit;
        f.physX = c.x;
        f.physY = c.y;
        f.pixel = [](int, int) { return std::vector<unsigned>{50}; };
        CxImage image;
        ASSERT_EQ(Decoded(WritePng(f), image), "");
        EXPECT_EQ(image.GetXDPI(), c.dpiX) << c.x;
        EXPECT_EQ(image.GetYDPI(), c.dpiY) << c.y;
    }
}

// Each interlaced picture must decode exactly as the same picture stored plainly.
TEST(PngDecoder, InterlacedPassesMergeIntoThePicture)
{
    struct Case {
        int colourType, bitDepth, channels;
        bool seeThrough = false; // alpha varying, else opaque
    };
    // Palette and grey below 8 bits, 8- and 16-bit colour, and two cases with varying alpha.
    const Case cases[] = {
        {PNG_COLOR_TYPE_PALETTE, 2, 1},         {PNG_COLOR_TYPE_PALETTE, 1, 1},
        {PNG_COLOR_TYPE_GRAY, 4, 1},            {PNG_COLOR_TYPE_GRAY, 8, 1},
        {PNG_COLOR_TYPE_RGB, 8, 3},             {PNG_COLOR_TYPE_RGB_ALPHA, 16, 4},
        {PNG_COLOR_TYPE_RGB_ALPHA, 8, 4, true}, {PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colourType << "/" << c.bitDepth);
        PngFixture f;
        f.width = 13;
        f.height = 11;
        f.colourType = c.colourType;
        f.bitDepth = c.bitDepth;
        if (c.colourType == PNG_COLOR_TYPE_PALETTE)
            f.palette = FixturePng(1 << c.bitDepth);
        // The largest sample the depth allows, 65535 at 16 bits.
        const unsigned top = (1u << c.bitDepth) - 1;
        f.pixel = [&](int x, int y) {
            std::vector<unsigned> samples;
            for (int k = 0; k < c.channels; ++k)
                samples.push_back(unsigned((x * 7 + y * 5 + k * 3) * (c.bitDepth == 16 ? 2749 : 1)) % (top + 1));
            if (c.channels == 4 || c.channels == 2)
                samples.back() = c.seeThrough ? unsigned(x * y * 37) % (top + 1) : top;
            return samples;
        };
        CxImage plain, interlaced;
        ASSERT_EQ(Decoded(WritePng(f), plain), "");
        f.interlaced = true;
        const std::string file = WritePng(f);
        ASSERT_EQ(Decoded(file, interlaced), "");
        ASSERT_EQ(interlaced.GetBpp(), plain.GetBpp());
        ASSERT_EQ(interlaced.GetSize(), plain.GetSize());
        // Compares the whole block GetSize counts, byte for byte.
        EXPECT_EQ(std::memcmp(interlaced.GetDIB(), plain.GetDIB(), plain.GetSize()), 0);
        // Fully opaque alpha leaves no alpha channel; varying alpha keeps one.
        ASSERT_EQ(interlaced.AlphaIsValid(), c.seeThrough);
        ASSERT_EQ(plain.AlphaIsValid(), c.seeThrough);
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                ASSERT_EQ(interlaced.AlphaGet(x, y), plain.AlphaGet(x, y)) << x << "," << y;
        // And not all one colour: the passes carried different pixels.
        std::set<COLORREF> colours;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                colours.insert(PictureColour(interlaced, x, y));
        // min(2 << depth, 8) / 2 is 2 for 1 bit and 4 for every deeper case.
        EXPECT_GE(colours.size(), std::min(2u << c.bitDepth, 8u) / 2);
    }
}

TEST(PngDecoder, FoundByEveryDecoderInTurnWhenNamedAsBmp)
{
    CTempDir dir;
    PngFixture f;
    f.colourType = PNG_COLOR_TYPE_PALETTE;
    f.bitDepth = 4;
    f.palette = FixturePng(16);
    f.pixel = [](int x, int y) { return std::vector<unsigned>{unsigned(FixtureIndex(x, y, 16))}; };
    WriteWholeFile(dir.File("vaizdas.bmp"), WritePng(f));
    // Named and typed as BMP, the file is still decoded as PNG, because its content decides.
    CxImage image(dir.File("vaizdas.bmp"), CXIMAGE_FORMAT_BMP);
    ASSERT_TRUE(image.IsValid()) << image.GetLastError();
    EXPECT_EQ(image.GetType(), CXIMAGE_FORMAT_PNG);
    EXPECT_EQ(PictureColour(image, 2, 1), FixtureColour(FixtureIndex(2, 1, 16)));

    CxImage chain;
    // With an unknown format the decoders are tried in turn until the PNG one accepts.
    ASSERT_TRUE(DecodeBytes(chain, WritePng(f), CXIMAGE_FORMAT_UNKNOWN)) << chain.GetLastError();
    EXPECT_EQ(chain.GetType(), CXIMAGE_FORMAT_PNG);
}

TEST(PngDecoder, DamagedFilesFailWithTheLibrarysReason)
{
    PngFixture f;
    f.width = 6;
    f.height = 5;
    f.colourType = PNG_COLOR_TYPE_RGB;
    f.pixel = [](int x, int y) { return std::vector<unsigned>{unsigned(x * 40), unsigned(y * 50), 7}; };
    const std::string good = WritePng(f);
    ASSERT_FALSE(good.empty());

    // Every cut short file fails, and says why: pictures with alpha too,
    // whose rows are read apart (an interlaced one all kept till the last pass).
    struct Cut {
        int colourType;
        bool interlaced;
    };
    // A plain RGB file and three with alpha, two of them interlaced.
    for (const Cut c : {Cut{PNG_COLOR_TYPE_RGB, false}, Cut{PNG_COLOR_TYPE_RGB_ALPHA, false},
                        Cut{PNG_COLOR_TYPE_RGB_ALPHA, true}, Cut{PNG_COLOR_TYPE_GRAY_ALPHA, true}}) {
        PngFixture cut = f;
        cut.colourType = c.colourType;
        cut.interlaced = c.interlaced;
        const int channels = c.colourType == PNG_COLOR_TYPE_RGB ? 3 : c.colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 2;
        cut.pixel = [channels](int x, int y) {
            // Grey and alpha take the first and the last.
            const std::vector<unsigned> rgba{unsigned(x * 40), unsigned(y * 50), 7, unsigned(x * y * 9)};
            return channels == 2 ? std::vector<unsigned>{rgba[0], rgba[3]}
                                 : std::vector<unsigned>(rgba.begin(), rgba.begin() + channels);
        };
        const std::string whole = WritePng(cut);
        ASSERT_FALSE(whole.empty());
        // Every prefix from 0 bytes to one short of the whole file must fail with a reason,
        // leaving neither image nor alpha.
        for (std::size_t size = 0; size < whole.size(); ++size) {
            CxImage image;
            const std::string reason = Decoded(whole.substr(0, size), image);
            ASSERT_NE(reason, "") << c.colourType << "/" << c.interlaced << " " << size;
            EXPECT_FALSE(image.IsValid());
            EXPECT_FALSE(image.AlphaIsValid());
        }
    }
    CxImage image;
    EXPECT_EQ(Decoded("", image), "Read Error");
    // 20 bytes end inside the IHDR chunk, so this fails as a read error too.
    EXPECT_EQ(Decoded(good.substr(0, 20), image), "Read Error");
    EXPECT_EQ(Decoded("GIF89a and more bytes", image), "Not a PNG file");

    std::string badCrc = good;
    // 8 signature + 4 length + 4 type + 13 data bytes put the IHDR CRC at bytes 29 to 32.
    badCrc[29] ^= 0x01; // inside the header's CRC
    EXPECT_EQ(Decoded(badCrc, image), "IHDR: CRC error");

    // A header of 60000 x 60000 colour pixels is refused before anything is read.
    EXPECT_EQ(Decoded(WithPngSize(good, 60000, 60000), image), "CXIMAGE_MAX_MEMORY exceeded");
    // The size refusal is also flagged apart from its message text.
    EXPECT_TRUE(image.LastErrorIsTooLarge());

    // Cancelled: false without a message; the caller knows why.
    CxImage cancelled;
    cancelled.SetEscape(1);
    // The escape set beforehand makes the decode fail, yet Decoded gives "" because no error text
    // is set.
    EXPECT_EQ(Decoded(good, cancelled), "");
    EXPECT_FALSE(cancelled.IsValid());
}

} // namespace
