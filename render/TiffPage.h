#pragma once

#include "platform/Gdi.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct tiff;

// Where the stored pixels of a TIFF page show under its Orientation tag.
// Stored columns and rows count from the first stored pixel, shown ones
// from the picture's top left; the turned ways (5 to 8) exchange the sides.
class CTiffOrientation {
public:
    struct Pixel {
        std::uint32_t x = 0;
        std::uint32_t y = 0;
    };

    CTiffOrientation() = default;
    // Values outside 1 to 8 show the page as stored.
    CTiffOrientation(std::uint16_t orientation, std::uint32_t storedWidth, std::uint32_t storedHeight);

    bool IsTurned() const { return m_turned; }
    // A shown row is a stored row read from its first pixel on.
    bool KeepsRows() const { return !m_turned && !m_mirrorX; }
    std::uint32_t ShownWidth() const { return m_turned ? m_storedHeight : m_storedWidth; }
    std::uint32_t ShownHeight() const { return m_turned ? m_storedWidth : m_storedHeight; }

    // Where stored pixel (column, row) shows.
    Pixel Shown(std::uint32_t column, std::uint32_t row) const;
    // The stored pixel (x: column, y: row) shown at (x, y).
    Pixel Stored(std::uint32_t x, std::uint32_t y) const;

private:
    std::uint32_t m_storedWidth = 0;
    std::uint32_t m_storedHeight = 0;
    bool m_turned = false;
    bool m_mirrorX = false;
    bool m_mirrorY = false;
};

// One page (directory) of a TIFF as pictures and raster layers both read
// it: which pages go through libtiff's RGBA reader, how the samples of a
// decoded line of the others become palette indices or colours, and
// where the pixels show.
struct CTiffPage {
    // As stored.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t samples = 1;
    std::uint16_t bits = 1;
    std::uint16_t photometric = 0; // min-is-white
    std::uint16_t orientation = 1;
    std::uint16_t planar = 1;
    std::uint32_t rowsPerStrip = 0;
    // Two's complement samples, shown from the lowest value up.
    bool signedSamples = false;
    // Samples of one pixel in a decoded line: a page of separate planes
    // is read by its first plane.
    int lineSamples = 1;
    // 1, 4 or 8 bits of palette indices, or 24 bits of colour.
    int depth = 8;
    // Colour, separated, YCbCr and LogLuv pages of 8 bits or more: read
    // by libtiff's RGBA reader.
    bool rgba = false;
    // RGB of few bits or CIE L*a*b*: converted pixel by pixel.
    bool colour = false;

    // Reads the current directory's tags. False, with the reason shown to
    // the user, for samples no picture can show (floating point, complex).
    bool Read(tiff* tif, std::string& reason);
    CTiffOrientation Orientation() const { return CTiffOrientation(orientation, width, height); }
    // The orientation to ask libtiff's RGBA reader for, so that it hands
    // the rows as stored, the first one first, to be placed as any other.
    std::uint16_t RgbaReaderOrientation() const;

    // Pages read by decoded lines: whether a line of so many bytes holds
    // every sample the pixels are read by.
    bool LineHoldsPixels(std::uint64_t lineBytes) const;
    // Their colour table: 2, 16 or 256 entries by depth (none for colour).
    std::vector<RGBQUAD> Palette(tiff* tif) const;
    // Pixel x of a decoded line (or of a tile's line): its palette index,
    // or its colour on colour pages.
    std::uint8_t IndexAt(const std::uint8_t* line, std::size_t x) const;
    RGBQUAD ColourAt(const std::uint8_t* line, std::size_t x) const;
    // Pixels first .. first + count - 1 of a decoded line (or of a tile's
    // line) as the words of 'table' their indices give, or as 'colour'
    // makes their colours. The sample format is looked at once for the run.
    void PutPixels(const std::uint8_t* line, std::size_t first, std::size_t count, const std::uint32_t* table,
                   std::uint32_t (*colourWord)(RGBQUAD), std::uint32_t* out) const;
};

// libtiff's RGBA reader takes an uncompressed tile only while the
// library's raw buffer is exactly one tile long, and the buffers the
// library makes itself are whole KiB: on a file it has not mapped into
// memory (none here), tiles of other sizes (16 x 16 RGB) were refused as
// damaged. While this lives, the buffer of such a page is one tile long.
class CTileBufferLoan {
public:
    CTileBufferLoan(tiff* tif, const CTiffPage& page);
    ~CTileBufferLoan();
    CTileBufferLoan(const CTileBufferLoan&) = delete;
    CTileBufferLoan& operator=(const CTileBufferLoan&) = delete;

private:
    tiff* m_tif = nullptr;
    std::vector<std::uint8_t> m_buffer;
};
