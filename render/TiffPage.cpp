/*
 * Reads the description of one TIFF page and interprets its decoded lines as image indices and
 * colours for the decoder. CTiffPage::Read collects the tags, refuses sample formats it cannot
 * show, and decides the reading path (rgba, colour or index) and the image depth. Palette,
 * IndexAt, PutPixels and ColourAt then read raw line bytes under those choices, using SampleAt to
 * pull out samples of any width up to 32 bits. CTiffOrientation maps between stored and shown
 * pixel positions from the Orientation tag. CTileBufferLoan lends libtiff a tile-sized read buffer
 * while an uncompressed tiled page is read through the RGBA reader.
 */
#include "render/TiffPage.h"

#include "render/XImage.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Sample 'index' of a decoded line. libtiff hands 16-, 24- and 32-bit
// samples in the machine's byte order; other depths are packed most
// significant bit first.
std::uint32_t SampleAt(const std::uint8_t* line, std::size_t index, int bits)
{
    switch (bits) {
    case 8: return line[index];
    case 16: {
        std::uint16_t v;
        std::memcpy(&v, line + 2 * index, 2);
        return v;
    }
    case 24: {
        const std::uint8_t* p = line + 3 * index;
        return p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
    }
    case 32: {
        std::uint32_t v;
        std::memcpy(&v, line + 4 * index, 4);
        return v;
    }
    default: break;
    }
    // Other depths are gathered bit by bit across byte borders. For example, 12-bit sample 1
    // starts at bit 12: the loop takes the low nibble of byte 1, then all of byte 2, giving
    // (nibble << 8) | byte 2.
    std::uint64_t bit = std::uint64_t(index) * bits;
    std::uint32_t value = 0;
    for (int left = bits; left > 0;) {
        const int free = 8 - int(bit & 7);
        const int take = std::min(free, left);
        const std::uint32_t chunk = (line[bit >> 3] >> (free - take)) & ((1u << take) - 1);
        value = (value << take) | chunk;
        bit += static_cast<std::uint64_t>(take);
        left -= take;
    }
    return value;
}

// A sample as a level of 0 to 255: deeper ones by their top byte,
// shallower ones stretched over the range.
std::uint8_t Level(std::uint32_t value, int bits)
{
    // For example, 16-bit 0xABCD gives 0xAB, and 4-bit 7 gives 7 * 255 / 15 = 119.
    if (bits >= 8)
        return static_cast<std::uint8_t>(value >> (bits - 8));
    return static_cast<std::uint8_t>(value * 255 / ((1u << bits) - 1));
}

double SrgbLevel(double v)
{
    // Applies the sRGB transfer curve, which has a linear segment below the threshold. Adding 0.5
    // rounds, because the caller's cast truncates, and the clamp keeps that cast in range.
    v = v > 0.00304 ? 1.055 * std::pow(v, 0.41667) - 0.055 : 12.92 * v;
    return std::clamp(v * 255 + 0.5, 0.0, 255.0);
}

RGBQUAD LabToRgb(std::uint8_t lightness, std::int8_t a, std::int8_t b)
{
    // Lightness is stored over 0..255 and scaled to 0..100 first, while a and b are signed bytes.
    // x and z carry the white point factors, and the matrix below takes XYZ to linear sRGB.
    const double fy = (lightness * 100.0 / 255.0 + 16) / 116;
    const double y = fy * fy * fy;
    const double fx = fy + a * 0.002, fz = fy - b * 0.005;
    const double x = 0.95047 * fx * fx * fx;
    const double z = 1.0883 * fz * fz * fz;
    const double r = 3.240479 * x - 1.53715 * y - 0.498535 * z;
    const double g = -0.969256 * x + 1.875992 * y + 0.041556 * z;
    const double bl = 0.055648 * x - 0.204043 * y + 1.057311 * z;
    // RGBQUAD order is blue, green, red, reserved.
    return RGBQUAD{static_cast<std::uint8_t>(SrgbLevel(bl)), static_cast<std::uint8_t>(SrgbLevel(g)),
                   static_cast<std::uint8_t>(SrgbLevel(r)), 0};
}

RGBQUAD GreyEntry(int level)
{
    const auto v = static_cast<std::uint8_t>(level);
    return RGBQUAD{v, v, v, 0};
}

} // namespace

CTiffOrientation::CTiffOrientation(std::uint16_t orientation, std::uint32_t storedWidth, std::uint32_t storedHeight)
    : m_storedWidth(storedWidth), m_storedHeight(storedHeight)
{
    // Values outside 1 to 8 leave the members as initialised, so positions map unchanged.
    if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT)
        return;
    // Within each four the first row starts at the top left, top right,
    // bottom right, bottom left corner in turn; the last four hold columns.
    const int corner = (orientation - 1) & 3;
    // For example, orientation 6 gives corner 1, so the page is turned and mirrored in x but not
    // in y.
    m_turned = orientation >= ORIENTATION_LEFTTOP;
    m_mirrorX = corner == 1 || corner == 2;
    m_mirrorY = corner == 2 || corner == 3;
}

CTiffOrientation::Pixel CTiffOrientation::Shown(std::uint32_t column, std::uint32_t row) const
{
    // On turned pages the stored row becomes the shown column. For example, when turned and
    // mirrored in x with a shown width of 3, stored column 0 of row 0 shows at x 2, y 0.
    const std::uint32_t u = m_turned ? row : column;
    const std::uint32_t v = m_turned ? column : row;
    return {m_mirrorX ? ShownWidth() - 1 - u : u, m_mirrorY ? ShownHeight() - 1 - v : v};
}

CTiffOrientation::Pixel CTiffOrientation::Stored(std::uint32_t x, std::uint32_t y) const
{
    // Undoes Shown in reverse order, mirroring first and then exchanging, so Stored(Shown(c, r))
    // gives back (c, r).
    const std::uint32_t u = m_mirrorX ? ShownWidth() - 1 - x : x;
    const std::uint32_t v = m_mirrorY ? ShownHeight() - 1 - y : y;
    return m_turned ? Pixel{v, u} : Pixel{u, v};
}

bool CTiffPage::Read(TIFF* tif, std::string& reason)
{
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);

    // Floating-point samples (elevations, measurements) have no range a
    // picture could show them in; their bytes read as levels would show
    // a picture that is not there.
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    if (sampleFormat == SAMPLEFORMAT_IEEEFP || sampleFormat == SAMPLEFORMAT_COMPLEXIEEEFP) {
        reason = "Sorry, can not handle images with IEEE floating-point samples";
        return false;
    }
    if (sampleFormat == SAMPLEFORMAT_COMPLEXINT) {
        reason = "Sorry, can not handle images with complex samples";
        return false;
    }
    // Signed integer samples are read as plain bits; IndexAt and PutPixels turn the sign bit so
    // that grey levels run upwards.
    signedSamples = sampleFormat == SAMPLEFORMAT_INT;
    // Later code shifts by bits and holds a sample in a 32-bit word, so only 1 to 32 bits are
    // accepted.
    if (bits == 0 || bits > 32) {
        reason = "Sorry, can not handle images with " + std::to_string(bits) + "-bit samples";
        return false;
    }

    // RGB of 8 bits or more and the other colour models go to libtiff's RGBA reader. RGB below 8
    // bits and the Lab kinds stay here for ColourAt, but only when one line holds at least three
    // samples per pixel; separate planes give lineSamples 1 and never count as colour.
    rgba = (photometric == PHOTOMETRIC_RGB && bits > 7) || photometric == PHOTOMETRIC_SEPARATED ||
           photometric == PHOTOMETRIC_YCBCR || photometric == PHOTOMETRIC_LOGL || photometric == PHOTOMETRIC_LOGLUV;
    lineSamples = planar == PLANARCONFIG_SEPARATE ? 1 : samples;
    // Grey or palette samples with extra ones keep their first.
    colour = !rgba && lineSamples >= 3 &&
             (photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_CIELAB ||
              photometric == PHOTOMETRIC_ICCLAB || photometric == PHOTOMETRIC_ITULAB);
    // Depth 1 goes only to bilevel white-is-zero or black-is-zero pages, and 4-bit samples keep
    // depth 4. Everything else, including 2-bit grey and 1-bit palettes, is widened to 8.
    if (rgba || colour)
        depth = 24;
    else if (photometric <= PHOTOMETRIC_MINISBLACK && bits == 1)
        depth = 1;
    else if (bits == 4)
        depth = 4;
    else
        depth = 8;
    return true;
}

std::uint16_t CTiffPage::RgbaReaderOrientation() const
{
    // The reader only flips: it takes each turned orientation (5 to 8) for
    // the unturned one of the same corner.
    if (orientation >= ORIENTATION_LEFTTOP && orientation <= ORIENTATION_LEFTBOT)
        return static_cast<std::uint16_t>(orientation - 4);
    if (orientation >= ORIENTATION_TOPLEFT && orientation <= ORIENTATION_BOTLEFT)
        return orientation;
    // Unknown orientation values read as top left.
    return ORIENTATION_TOPLEFT;
}

bool CTiffPage::LineHoldsPixels(std::uint64_t lineBytes) const
{
    // The line must hold width times samples times bits. For example, 100 pixels of one 1-bit
    // sample need 100 bits, so 13 bytes suffice and 12 do not.
    return bits != 0 && bits <= 32 && lineBytes != 0 &&
           lineBytes * 8 >= std::uint64_t(width) * std::uint64_t(lineSamples) * bits;
}

std::vector<RGBQUAD> CTiffPage::Palette(TIFF* tif) const
{
    // 24-bit images have no palette.
    if (depth > 8)
        return {};
    const int n = 1 << depth;
    std::vector<RGBQUAD> entries(static_cast<std::size_t>(n), RGBQUAD{0, 0, 0, 0});
    if (photometric == PHOTOMETRIC_PALETTE && bits <= 16) {
        std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) && red && green && blue) {
            // libtiff's map has 1 << bits entries per channel, and only the first n of them fit
            // the image's palette.
            const int mapped = 1 << bits;
            // Maps of 8-bit values exist beside the 16-bit ones of the standard.
            bool wide = false;
            for (int i = 0; i < mapped && !wide; ++i)
                wide = red[i] >= 256 || green[i] >= 256 || blue[i] >= 256;
            const auto level = [wide](std::uint16_t v) {
                // For example, with 16-bit values 65535 becomes 255 and 32768 becomes 127.
                return static_cast<std::uint8_t>(wide ? v * 255 / 65535 : v);
            };
            for (int i = 0; i < std::min(mapped, n); ++i)
                entries[std::size_t(i)] = RGBQUAD{level(blue[i]), level(green[i]), level(red[i]), 0};
            return entries;
        }
    }
    // Both bilevel entries start black, and the one that means white is set.
    if (depth == 1 && photometric <= PHOTOMETRIC_MINISBLACK) {
        entries[photometric == PHOTOMETRIC_MINISBLACK ? 1 : 0] = GreyEntry(255);
        return entries;
    }
    for (int i = 0; i < n; ++i) {
        // Builds a ramp of equal steps, 17 for 16 entries and 1 for 256; white-is-zero pages run
        // it backwards.
        const int grey = i * (255 / (n - 1));
        entries[std::size_t(i)] = GreyEntry(photometric == PHOTOMETRIC_MINISWHITE ? 255 - grey : grey);
    }
    return entries;
}

std::uint8_t CTiffPage::IndexAt(const std::uint8_t* line, std::size_t x) const
{
    // The first sample is the picture; any further one (alpha) is dropped.
    std::uint32_t value = SampleAt(line, x * std::size_t(lineSamples), bits);
    const bool grey = photometric != PHOTOMETRIC_PALETTE;
    if (signedSamples && grey)
        value ^= 1u << (bits - 1);
    // 1- and 4-bit images and palettes of up to 8 bits use the sample itself as the index; other
    // samples are stretched or cut to a byte by Level.
    if (depth < 8 || (!grey && bits <= 8))
        return static_cast<std::uint8_t>(value);
    return Level(value, bits);
}

void CTiffPage::PutPixels(const std::uint8_t* line, std::size_t first, std::size_t count, const std::uint32_t* table,
                          std::uint32_t (*colourWord)(RGBQUAD), std::uint32_t* out) const
{
    const std::size_t step = std::size_t(lineSamples);
    const bool grey = photometric != PHOTOMETRIC_PALETTE;
    // As IndexAt, for 8 and 16 bits of grey or palette indices: the
    // sample's top byte, a signed grey sample's sign turned.
    if (!colour && bits == 8) {
        const unsigned flip = signedSamples && grey ? 0x80 : 0;
        const std::uint8_t* sample = line + first * step;
        // Steps by lineSamples, so only the first sample of each pixel is looked up.
        for (std::size_t i = 0; i < count; ++i, sample += step)
            out[i] = table[*sample ^ flip];
        return;
    }
    if (!colour && bits == 16) {
        const unsigned flip = signedSamples && grey ? 0x8000 : 0;
        const std::uint8_t* sample = line + 2 * first * step;
        for (std::size_t i = 0; i < count; ++i, sample += 2 * step) {
            std::uint16_t v;
            std::memcpy(&v, sample, 2);
            // Takes the top byte, as Level does for 16 bits.
            out[i] = table[(v ^ flip) >> 8];
        }
        return;
    }
    // All other depths and colour pages go through the per-pixel readers, with colourWord packing
    // each colour for the caller.
    for (std::size_t i = 0; i < count; ++i)
        out[i] = colour ? colourWord(ColourAt(line, first + i)) : table[IndexAt(line, first + i)];
}

RGBQUAD CTiffPage::ColourAt(const std::uint8_t* line, std::size_t x) const
{
    const std::size_t first = x * std::size_t(lineSamples);
    std::uint8_t c[3];
    // Reads three samples at the page's sample size, each brought to 0..255.
    for (int k = 0; k < 3; ++k)
        c[k] = Level(SampleAt(line, first + std::size_t(k), bits), bits);
    if (photometric == PHOTOMETRIC_RGB)
        return RGBQUAD{c[2], c[1], c[0], 0};
    // For the Lab kinds, the bytes of a and b are taken as signed.
    return LabToRgb(c[0], static_cast<std::int8_t>(c[1]), static_cast<std::int8_t>(c[2]));
}

CTileBufferLoan::CTileBufferLoan(TIFF* tif, const CTiffPage& page)
{
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const tmsize_t tileBytes = TIFFIsTiled(tif) ? TIFFTileSize(tif) : 0;
    // A tile larger than a picture may be is not read anyway.
    if (!page.rgba || compression != COMPRESSION_NONE || tileBytes <= 0 ||
        std::uint64_t(tileBytes) > CXIMAGE_MAX_MEMORY)
        return;
    try {
        m_buffer.assign(static_cast<std::size_t>(tileBytes), 0);
    } catch (const std::bad_alloc&) {
        return; // the reader then fails as it did
    }
    // From now on libtiff reads raw data into this vector. m_tif is set only when libtiff accepted
    // the buffer, which tells the destructor there is something to undo.
    if (TIFFReadBufferSetup(tif, m_buffer.data(), tileBytes))
        m_tif = tif;
}

CTileBufferLoan::~CTileBufferLoan()
{
    // The library goes on with a buffer of its own.
    if (m_tif)
        TIFFReadBufferSetup(m_tif, nullptr, static_cast<tmsize_t>(m_buffer.size()));
}
