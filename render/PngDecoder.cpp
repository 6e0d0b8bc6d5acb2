#include "render/PngDecoder.h"

#include "render/ImageStream.h"

#include <png.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

// libpng leaves a failing call through longjmp. Everything that needs
// freeing lives here, in the frame of Decode, so the jump skips no
// destructor; ReadPicture, which holds the jump target, owns nothing.
struct CxImagePNG::Reading {
    explicit Reading(CxStream& from) : stream(from) {}
    ~Reading() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    CxStream& stream;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_byte> row;
    // Every row of an interlaced picture with alpha, as the library merges its passes.
    std::vector<png_byte> rows;
    char message[256] = {};
};

namespace {

void PngRead(png_structp png, png_bytep data, size_t length)
{
    auto* stream = static_cast<CxStream*>(png_get_io_ptr(png));
    if (stream->Read(data, 1, length) != length)
        png_error(png, "Read Error");
}

void PngError(png_structp png, png_const_charp message)
{
    auto* text = static_cast<char*>(png_get_error_ptr(png));
    std::strncpy(text, message ? message : "", 255);
    text[255] = '\0';
    png_longjmp(png, 1);
}

// Warnings change nothing in the result and would only reach stderr.
void PngWarning(png_structp, png_const_charp) {}

int DpiValue(double value)
{
    return static_cast<int>(std::min(value, double(INT_MAX)));
}

// Grey 192 in a grey picture's own sample range, as the library composites
// low depths before widening them.
png_uint_16 GreyBackground(int bitDepth)
{
    if (bitDepth >= 8)
        return 192;
    const int top = (1 << bitDepth) - 1;
    return static_cast<png_uint_16>((192 * top + 127) / 255);
}

// Four 2-bit pixels a byte become two 4-bit ones, the most significant first.
void WidenTwoBitRow(const png_byte* in, std::uint8_t* out, int width)
{
    for (int x = 0; x < width; ++x) {
        const int value = (in[x >> 2] >> (6 - 2 * (x & 3))) & 3;
        std::uint8_t& b = out[x >> 1];
        b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | value) : static_cast<std::uint8_t>(value << 4);
    }
}

} // namespace

bool CxImagePNG::ReadPicture(Reading& reading)
{
    png_structp png = reading.png;
    png_infop info = reading.info;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &reading.stream, PngRead);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const int pixelDepth = bitDepth * png_get_channels(png, info);

    // Every depth is composited, 32-bit pixels too: stripping their alpha
    // alone would show whatever colour the transparent areas store. An
    // alpha channel is also kept beside the pixels, so that a symbol's
    // transparent parts show the map under them; those pictures are
    // composited here, row by row, as the library composites the others.
    // A grey or colour picture's tRNS value (converted icons have one)
    // is read as such a channel: its pixels are as transparent.
    const bool transparentColour = colourType != PNG_COLOR_TYPE_PALETTE && !(colourType & PNG_COLOR_MASK_ALPHA) &&
                                   png_get_valid(png, info, PNG_INFO_tRNS);
    if (transparentColour)
        png_set_tRNS_to_alpha(png);
    const bool alphaChannel = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparentColour;
    png_color_16p fileBackground = nullptr;
    const bool hasBackground = png_get_bKGD(png, info, &fileBackground) && fileBackground;
    if (hasBackground && pixelDepth == 32)
        SetTransColor(RGBQUAD{static_cast<std::uint8_t>(fileBackground->blue),
                              static_cast<std::uint8_t>(fileBackground->green),
                              static_cast<std::uint8_t>(fileBackground->red), 0});
    // Blue, green, red (or grey first) in the 8 bits of the rows read.
    std::uint8_t backdrop[3] = {192, 192, 192};
    if (alphaChannel && hasBackground) {
        const auto level = [bitDepth](png_uint_16 v) {
            if (bitDepth < 8)
                return static_cast<std::uint8_t>(v * 255 / ((1 << bitDepth) - 1));
            return static_cast<std::uint8_t>(bitDepth == 16 ? v >> 8 : v);
        };
        if (colourType & PNG_COLOR_MASK_COLOR) {
            backdrop[0] = level(fileBackground->blue);
            backdrop[1] = level(fileBackground->green);
            backdrop[2] = level(fileBackground->red);
        } else {
            backdrop[0] = backdrop[1] = backdrop[2] = level(fileBackground->gray);
        }
    } else if (hasBackground) {
        png_set_background(png, fileBackground, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
    } else if (!alphaChannel) {
        png_color_16 grey = {0, 192, 192, 192, GreyBackground(bitDepth)};
        png_set_background(png, &grey, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    }
    if (bitDepth == 16)
        png_set_strip_16(png);

    // Grey under 8 bits with a tRNS value is widened to 8 bits by the library.
    const int depth =
        pixelDepth == 16 || (transparentColour && pixelDepth < 8) ? 8 : pixelDepth <= 16 ? pixelDepth : 24;
    if (width > INT_MAX || height > INT_MAX || !Create(int(width), int(height), depth, CXIMAGE_FORMAT_PNG))
        return false;

    png_uint_32 xRes = 0, yRes = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xRes, &yRes, &unit)) {
        if (unit == PNG_RESOLUTION_METER) {
            SetXDPI(DpiValue(std::floor(xRes * 0.0254 + 0.5)));
            SetYDPI(DpiValue(std::floor(yRes * 0.0254 + 0.5)));
        } else {
            SetXDPI(DpiValue(xRes));
            SetYDPI(DpiValue(yRes));
        }
    }

    png_colorp palette = nullptr;
    int paletteSize = 0;
    if (png_get_PLTE(png, info, &palette, &paletteSize) && palette) {
        for (int i = 0; i < paletteSize; ++i)
            SetPaletteColor(i, palette[i].red, palette[i].green, palette[i].blue);
    } else if (!alphaChannel && bitDepth == 2 && colourType == PNG_COLOR_TYPE_GRAY) {
        for (int i = 0; i < 4; ++i)
            SetPaletteColor(i, static_cast<std::uint8_t>(85 * i), static_cast<std::uint8_t>(85 * i),
                            static_cast<std::uint8_t>(85 * i));
    } else {
        SetGrayPalette();
    }
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    if (colourType == PNG_COLOR_TYPE_PALETTE && png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) && alpha &&
        alphaCount > 0) {
        RGBQUAD* entries = GetPalette();
        const int n = GetNumColors();
        for (int i = 0; i < std::min(n, alphaCount); ++i)
            entries[i].rgbReserved = alpha[i];
        if (alphaCount == 1 && alpha[0] == 0) {
            SetTransIndex(0);
        } else {
            AlphaPaletteEnable(true);
            for (int i = alphaCount; i < n; ++i)
                entries[i].rgbReserved = 255;
        }
    }

    if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA && pixelDepth == 32)
        png_set_gray_to_rgb(png);
    if (colourType & PNG_COLOR_MASK_COLOR)
        png_set_bgr(png);
    if (GetEscape())
        return false;

    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int outBits = png_get_bit_depth(png, info) * png_get_channels(png, info);
    if (outBits != (alphaChannel ? depth + 8 : bitDepth == 2 && depth == 4 ? 2 : depth))
        png_error(png, "Unexpected PNG pixel layout");
    if (alphaChannel) {
        if (!AlphaCreate(RGBQUAD{backdrop[0], backdrop[1], backdrop[2], 0}))
            png_error(png, "Can't allocate memory for the alpha channel");
        if (!ReadAlphaRows(reading, passes, backdrop))
            return false;
        png_read_end(png, nullptr);
        AlphaDropOpaque();
        return true;
    }

    const std::size_t stride = GetEffWidth();
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    reading.row.assign(std::max({rowBytes, std::size_t((pixelDepth + 7) / 8) * width + 10, stride}), 0);
    png_bytep row = reading.row.data();
    const bool widen = outBits == 2;
    for (int pass = 0; pass < passes; ++pass) {
        const bool last = pass == passes - 1;
        for (png_uint_32 y = 0; y < height; ++y) {
            if (GetEscape())
                return false;
            std::uint8_t* bits = GetBits(int(height - 1 - y));
            // Later passes add their pixels to what the earlier ones left.
            if (pass > 0)
                std::memcpy(row, bits, stride);
            png_read_row(png, row, nullptr);
            if (widen && last)
                WidenTwoBitRow(row, bits, int(width));
            else
                std::memcpy(bits, row, stride);
        }
    }
    png_read_end(png, nullptr);
    return true;
}

bool CxImagePNG::ReadAlphaRows(Reading& reading, int passes, const std::uint8_t (&backdrop)[3])
{
    png_structp png = reading.png;
    const png_uint_32 height = png_get_image_height(png, reading.info);
    const std::size_t rowBytes = png_get_rowbytes(png, reading.info);
    const int colours = GetBpp() == 24 ? 3 : 1;
    const int width = GetWidth();
    // The passes of an interlaced picture each add to the rows the others
    // left, so all of them are kept until the last.
    png_bytep rows = nullptr;
    if (passes > 1) {
        if (std::uint64_t(rowBytes) * height > CXIMAGE_MAX_MEMORY)
            png_error(png, "CXIMAGE_MAX_MEMORY exceeded");
        reading.rows.assign(rowBytes * height, 0);
        rows = reading.rows.data();
    } else {
        reading.row.assign(rowBytes, 0);
    }
    for (int pass = 0; pass < passes; ++pass) {
        const bool last = pass == passes - 1;
        for (png_uint_32 y = 0; y < height; ++y) {
            if (GetEscape())
                return false;
            png_bytep row = rows ? rows + rowBytes * y : reading.row.data();
            png_read_row(png, row, nullptr);
            if (!last)
                continue;
            std::uint8_t* bits = GetBits(int(height - 1 - y));
            std::uint8_t* alpha = AlphaGetRow(int(height - 1 - y));
            for (int x = 0; x < width; ++x, row += colours + 1) {
                const unsigned a = row[colours];
                for (int k = 0; k < colours; ++k)
                    bits[colours * x + k] = static_cast<std::uint8_t>((row[k] * a + backdrop[k] * (255 - a) + 127) / 255);
                alpha[x] = static_cast<std::uint8_t>(a);
            }
        }
    }
    return true;
}

bool CxImagePNG::Decode(CxStream& stream)
{
    Reading reading(stream);
    reading.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, reading.message, PngError, PngWarning);
    if (!reading.png) {
        SetLastError("Failed to create PNG structure");
        return false;
    }
    reading.info = png_create_info_struct(reading.png);
    if (!reading.info) {
        SetLastError("Failed to initialize PNG info structure");
        return false;
    }
    if (ReadPicture(reading))
        return true;
    // A refused size keeps Create's own reason.
    if (reading.message[0] != '\0')
        SetLastError(reading.message);
    Destroy();
    return false;
}
