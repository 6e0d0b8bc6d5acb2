/*
 * Decodes one page of a TIFF read through libtiff into the image this class derives from. Decode
 * opens the stream, records the directory count as the frame count, moves to the requested
 * directory and hands it to DecodePage. DecodePage reads the page description (CTiffPage), its
 * orientation and resolution, creates the image at the shown size and picks a reader. Pages marked
 * rgba go through libtiff's RGBA reader in ReadRgba; the others are decoded strip by strip or tile
 * by tile in ReadPalettePage, which passes each stored line to PutLine to place it where it shows.
 * The outer decoding loops poll GetEscape so that a cancel ends decoding, and on any failure
 * Decode destroys the partly built image.
 */
#include "render/TiffDecoder.h"

#include "render/ImageStream.h"
#include "render/TiffPage.h"

#include <tiffio.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kCorrupted = "Corrupted TIFF file!";
constexpr const char* kCorruptedTiled = "Corrupted tiled TIFF file!";
constexpr const char* kCancelled = "Cancelled";

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

// A work buffer of a size libtiff worked out; none beyond what a picture
// may take, so a lying directory cannot claim the memory of the machine.
std::unique_ptr<std::uint8_t[]> WorkBuffer(std::uint64_t bytes)
{
    // Zero is what libtiff's size functions give when they fail, and sizes above
    // CXIMAGE_MAX_MEMORY are refused. The nothrow allocation gives null on failure too, so a
    // caller tests one pointer for all three cases.
    if (bytes == 0 || bytes > CXIMAGE_MAX_MEMORY)
        return nullptr;
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(bytes)]);
}

int Dpi(float value)
{
    // Clamps large resolutions to INT_MAX, since the cast would otherwise be out of range. Callers
    // pass only values at or above zero.
    return static_cast<int>(std::min(double(value), double(INT_MAX)));
}

} // namespace

struct CxImageTIF::Page {
    CTiffPage tiff;
    CTiffOrientation shown;
    std::uint64_t lineBytes = 0;
};

bool CxImageTIF::Decode(CxStream& stream)
{
    // The closer owns the TIFF handle, so every return path closes it, including after DecodePage
    // fails.
    const std::unique_ptr<TIFF, TiffCloser> tif(OpenTiffOnStream(&stream, "r"));
    if (!tif) {
        SetLastError("Error encountered while opening TIFF file");
        return false;
    }
    const tdir_t pages = TIFFNumberOfDirectories(tif.get());
    // The page count is kept as the frame count even when the requested frame turns out to be
    // missing.
    SetNumFrames(static_cast<int>(std::min<tdir_t>(pages, INT_MAX)));
    const int frame = GetFrame();
    // Directory 0 is current after opening, so only later frames need TIFFSetDirectory. A frame
    // equal to or past the count is refused; with 3 pages, frame 3 fails here.
    if (frame < 0 || tdir_t(frame) >= pages || (frame > 0 && !TIFFSetDirectory(tif.get(), tdir_t(frame)))) {
        SetLastError("Error: page not present in TIFF file");
        return false;
    }
    if (DecodePage(tif.get()))
        return true;
    // Drops whatever the page readers had created, so a failed decode leaves no half-filled image.
    Destroy();
    return false;
}

bool CxImageTIF::DecodePage(TIFF* tif)
{
    Page p;
    std::string reason;
    // Read refuses floating-point, complex, and 0-bit or over-32-bit samples, and hands back the
    // reason as text.
    if (!p.tiff.Read(tif, reason)) {
        SetUnshowableError(reason);
        return false;
    }
    p.shown = p.tiff.Orientation();
    // -1 marks an absent tag, since TIFFGetField leaves the variable untouched then; only values
    // at or above zero are stored.
    float xResolution = -1, yResolution = -1;
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xResolution);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yResolution);
    // A quarter turn exchanges the resolutions with the sides.
    if (p.shown.IsTurned())
        std::swap(xResolution, yResolution);
    if (xResolution >= 0)
        SetXDPI(Dpi(xResolution));
    if (yResolution >= 0)
        SetYDPI(Dpi(yResolution));
    // A strip may claim more rows than the page has. Both the field and the tag are brought down
    // to the height, so the strip loop and libtiff work with the same row count.
    if (p.tiff.rowsPerStrip > p.tiff.height) {
        p.tiff.rowsPerStrip = p.tiff.height;
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p.tiff.height);
    }

    if (GetEscape()) {
        SetLastError(kCancelled);
        return false;
    }
    const std::uint32_t width = p.shown.ShownWidth(), height = p.shown.ShownHeight();
    // Create takes int sides, so sides above INT_MAX are refused before it is called, with a
    // different error from a failed Create.
    if (width > INT_MAX || height > INT_MAX || !Create(int(width), int(height), p.tiff.depth, CXIMAGE_FORMAT_TIF)) {
        if (width > INT_MAX || height > INT_MAX)
            SetLastError("CxImageTIF can't create image");
        else
            SetCreateError("CxImageTIF can't create image");
        return false;
    }
    // Pages marked rgba by CTiffPage::Read go to libtiff's RGBA reader; all others are decoded
    // here from strips or tiles.
    return p.tiff.rgba ? ReadRgba(tif, p) : ReadPalettePage(tif, p);
}

bool CxImageTIF::ReadRgba(TIFF* tif, const Page& p)
{
    const std::uint32_t width = p.tiff.width, height = p.tiff.height;
    // The raster holds the page in the reader's layout, one packed 32-bit word per pixel, which is
    // taken apart with TIFFGetR, TIFFGetG and TIFFGetB.
    const std::size_t pixels = std::size_t(width) * height;
    std::unique_ptr<std::uint32_t[]> raster(new (std::nothrow) std::uint32_t[pixels]);
    if (!raster) {
        SetLastError("No space for raster buffer");
        return false;
    }
    // The loan must outlive TIFFReadRGBAImageOriented, which reads through the buffer it sets up.
    // It is undone when this function returns.
    const CTileBufferLoan loan(tif, p.tiff);
    // The reader is asked only for the flip of the page's corner (RgbaReaderOrientation). The
    // final argument 1 makes it fail on an error instead of returning what it got.
    if (!TIFFReadRGBAImageOriented(tif, width, height, raster.get(), p.tiff.RgbaReaderOrientation(), 1)) {
        SetLastError(kCorrupted);
        return false;
    }
    for (std::uint32_t row = 0; row < height; ++row) {
        if (GetEscape()) {
            SetLastError(kCancelled);
            return false;
        }
        const std::uint32_t* in = raster.get() + std::size_t(row) * width;
        for (std::uint32_t column = 0; column < width; ++column) {
            const CTiffOrientation::Pixel at = p.shown.Shown(column, row);
            // Image rows are stored bottom up, hence GetHeight() - 1 - y. Each pixel takes three
            // bytes, in blue, green, red order.
            std::uint8_t* out = GetBits(GetHeight() - 1 - int(at.y)) + 3 * std::size_t(at.x);
            out[0] = static_cast<std::uint8_t>(TIFFGetB(in[column]));
            out[1] = static_cast<std::uint8_t>(TIFFGetG(in[column]));
            out[2] = static_cast<std::uint8_t>(TIFFGetR(in[column]));
        }
    }
    return true;
}

void CxImageTIF::PutLine(const Page& p, const std::uint8_t* line, std::uint32_t row)
{
    const CTiffPage& page = p.tiff;
    // Rows are copied whole only when the orientation leaves them as rows, each pixel has one
    // sample, the image depth equals the sample size and no sign needs turning. Otherwise each
    // pixel is converted and placed on its own.
    if (p.shown.KeepsRows() && page.lineSamples == 1 && page.bits == page.depth && !page.signedSamples) {
        // 1-, 4- and 8-bit rows are packed as the image packs them.
        std::uint8_t* out = GetBits(GetHeight() - 1 - int(p.shown.Shown(0, row).y));
        // The copy is bounded by whichever is shorter, the decoded line or the image row. For
        // example, a 100-pixel 1-bit page has a 13-byte line.
        std::memcpy(out, line, std::min<std::size_t>(p.lineBytes, GetEffWidth()));
        return;
    }
    for (std::uint32_t column = 0; column < page.width; ++column) {
        const CTiffOrientation::Pixel at = p.shown.Shown(column, row);
        const int x = int(at.x), y = GetHeight() - 1 - int(at.y);
        // Colour pages get an RGB value per pixel; all others get a palette index.
        if (page.colour)
            SetPixelColor(x, y, page.ColourAt(line, column));
        else
            SetPixelIndex(x, y, page.IndexAt(line, column));
    }
}

bool CxImageTIF::ReadPalettePage(TIFF* tif, const Page& page)
{
    // Takes a copy, because lineBytes is filled in here and the caller's page is const.
    Page p = page;
    const CTiffPage& t = p.tiff;
    // An empty palette (24-bit colour pages) leaves the image's palette unset here.
    const std::vector<RGBQUAD> palette = t.Palette(tif);
    if (!palette.empty())
        SetPalette(palette.data(), int(palette.size()));
    // lineBytes is the size of one decoded line; the strip and tile buffers are laid out in steps
    // of it.
    p.lineBytes = static_cast<std::uint64_t>(TIFFScanlineSize64(tif));
    // Every sample the rows are read by must lie inside a decoded line.
    if (!t.LineHoldsPixels(p.lineBytes)) {
        SetLastError(kCorrupted);
        return false;
    }

    if (TIFFIsTiled(tif)) {
        std::uint32_t tileWidth = 0, tileLength = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
        const std::uint64_t tileRowBytes = static_cast<std::uint64_t>(TIFFTileRowSize64(tif));
        const std::uint64_t tileBytes = static_cast<std::uint64_t>(TIFFTileSize64(tif));
        // Tiles must start on a byte of the line to be laid side by side.
        if (tileWidth == 0 || tileLength == 0 || tileRowBytes == 0 ||
            (std::uint64_t(tileWidth) * std::uint64_t(t.lineSamples) * t.bits) % 8 != 0) {
            SetLastError(kCorruptedTiled);
            return false;
        }
        // The band gathers one row of tiles across the whole width, and it never needs more rows
        // than the page has.
        const std::uint32_t bandRows = std::min(tileLength, t.height);
        const std::unique_ptr<std::uint8_t[]> tile = WorkBuffer(tileBytes);
        const std::unique_ptr<std::uint8_t[]> band = WorkBuffer(p.lineBytes * bandRows);
        if (!tile || !band) {
            SetLastError(kCorruptedTiled);
            return false;
        }
        // This is the byte offset between neighbouring tiles within a line. For example, tiles 16
        // pixels wide of one 4-bit sample step 8 bytes.
        const std::uint64_t stepBytes = std::uint64_t(tileWidth) * std::uint64_t(t.lineSamples) * t.bits / 8;
        for (std::uint32_t top = 0; top < t.height; top += tileLength) {
            if (GetEscape()) {
                SetLastError(kCancelled);
                return false;
            }
            const std::uint32_t rows = std::min(tileLength, t.height - top);
            // Clears the band, so columns or rows that no tile supplied stay zero instead of
            // carrying the previous band.
            std::memset(band.get(), 0, static_cast<std::size_t>(p.lineBytes * rows));
            std::uint64_t offset = 0;
            for (std::uint32_t left = 0; left < t.width; left += tileWidth, offset += stepBytes) {
                // The library may call a damaged tile read while leaving
                // its end unwritten: that part stays blank, not old bytes.
                std::memset(tile.get(), 0, static_cast<std::size_t>(tileBytes));
                const tmsize_t got = TIFFReadTile(tif, tile.get(), left, top, 0, 0);
                if (got < 0) {
                    SetLastError(kCorruptedTiled);
                    return false;
                }
                // Only rows the tile read fully decoded are copied, and never more than the band
                // holds, so a short read leaves the later rows blank.
                const std::uint64_t whole = std::min<std::uint64_t>(rows, std::uint64_t(got) / tileRowBytes);
                // The last tile of a row may reach past the page's width and is clipped to the
                // line. For example, a 100-pixel 1-bit page has 13-byte lines, so 64-pixel tiles
                // with 8-byte rows copy 8 bytes, then 5 bytes at offset 8.
                const std::uint64_t bytes = std::min(tileRowBytes, p.lineBytes - offset);
                for (std::uint64_t r = 0; r < whole; ++r)
                    std::memcpy(band.get() + r * p.lineBytes + offset, tile.get() + r * tileRowBytes,
                                static_cast<std::size_t>(bytes));
            }
            // Every row of the band is passed on, blank where no tile wrote.
            for (std::uint32_t r = 0; r < rows; ++r)
                PutLine(p, band.get() + std::uint64_t(r) * p.lineBytes, top + std::uint32_t(r));
        }
        return true;
    }

    const std::uint64_t stripBytes = static_cast<std::uint64_t>(TIFFStripSize64(tif));
    const std::unique_ptr<std::uint8_t[]> strip = WorkBuffer(stripBytes);
    // With zero rows per strip the loop below would never advance, so it is refused like a failed
    // buffer.
    if (t.rowsPerStrip == 0 || !strip) {
        SetLastError(kCorrupted);
        return false;
    }
    for (std::uint32_t top = 0; top < t.height; top += t.rowsPerStrip) {
        if (GetEscape()) {
            SetLastError(kCancelled);
            return false;
        }
        const std::uint32_t rows = std::min(t.rowsPerStrip, t.height - top);
        // As for tiles: what a damaged strip leaves unwritten stays blank.
        std::memset(strip.get(), 0, static_cast<std::size_t>(stripBytes));
        const tmsize_t got =
            TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, top, 0), strip.get(), static_cast<tmsize_t>(stripBytes));
        if (got < 0) {
            SetLastError(kCorrupted);
            return false;
        }
        // Only whole decoded lines are used; the rows after them stay blank.
        const std::uint64_t whole = std::min<std::uint64_t>(rows, std::uint64_t(got) / p.lineBytes);
        for (std::uint64_t r = 0; r < whole; ++r)
            PutLine(p, strip.get() + r * p.lineBytes, top + std::uint32_t(r));
    }
    return true;
}
