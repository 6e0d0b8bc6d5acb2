#include "render/TiffStripRaster.h"

#include "platform/DC.h"
#include "platform/DrawInterrupt.h"
#include "platform/UserServices.h"
#include "render/ImageStream.h"
#include "render/PackedDib.h"
#include "render/Picture.h"
#include "render/SavedDC.h"
#include "render/XImage.h"

#include <tiffio.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int kOutOfMemory = 1005;
constexpr int kReadFailed = 1028;
constexpr int kBadFormat = 1030;
constexpr int kPictureTooLarge = 1124;
// Rows painted between two looks at waiting user input.
constexpr int kRowsPerPoll = 8;
// A band of rows is read whole; strips (or tiles) taller than this many
// bytes of pixels are read in parts of it. Rows of a turned page are
// gathered in as many bytes at most.
constexpr std::uint64_t kMaxBandBytes = 16 * 1024 * 1024;

// Device pixels of a context for the length of a drawing.
class CDevicePixels {
public:
    explicit CDevicePixels(CDC& dc) : m_saved(dc)
    {
        dc.SetMapMode(MM_TEXT);
        dc.SetWindowOrg(0, 0);
        dc.SetViewportOrg(0, 0);
    }

private:
    CSavedDC m_saved;
};

// Where the logical rectangle lies in device pixels, top-left first.
CRect DeviceRectOf(const CDC& dc, const CRect& logical)
{
    CPoint corners[2] = {logical.TopLeft(), logical.BottomRight()};
    dc.LPtoDP(corners, 2);
    CRect device(corners[0], corners[1]);
    device.NormalizeRect();
    return device;
}

// The stream, where it stands, holds the first bytes of a file of
// another kind: they are there and begin no TIFF nor BigTIFF.
bool StartsAsAnotherKind(CxStream& stream)
{
    const std::int64_t at = stream.Tell();
    unsigned char magic[4] = {};
    const bool read = stream.Read(magic, 1, 4) == 4;
    stream.Seek(at, 0);
    const bool little = magic[0] == 'I' && magic[1] == 'I' && (magic[2] == 42 || magic[2] == 43) && magic[3] == 0;
    const bool big = magic[0] == 'M' && magic[1] == 'M' && magic[2] == 0 && (magic[3] == 42 || magic[3] == 43);
    return read && !little && !big;
}

class CRgbaImage {
public:
    // The reader asked for the orientation hands rows in that order.
    bool Begin(TIFF* tif, std::uint16_t orientation)
    {
        char message[1024];
        // Stopping on errors, so that a strip that cannot be read says so.
        m_begun = TIFFRGBAImageOK(tif, message) && TIFFRGBAImageBegin(&m_image, tif, 1, message);
        if (m_begun)
            m_image.req_orientation = orientation;
        return m_begun;
    }
    ~CRgbaImage()
    {
        if (m_begun)
            TIFFRGBAImageEnd(&m_image);
    }
    TIFFRGBAImage& Get() { return m_image; }

private:
    TIFFRGBAImage m_image{};
    bool m_begun = false;
};

// A colour packed as libtiff's RGBA reader packs its pixels.
std::uint32_t Abgr(RGBQUAD c)
{
    return c.rgbRed | (std::uint32_t(c.rgbGreen) << 8) | (std::uint32_t(c.rgbBlue) << 16) | 0xFF000000u;
}

// At least 'count' elements, never more bytes than a picture may take;
// false, with message 1005, when they cannot be had.
template <class T>
bool Reserve(std::vector<T>& buffer, std::uint64_t count)
{
    try {
        if (count * sizeof(T) > CXIMAGE_MAX_MEMORY)
            throw std::bad_alloc();
        if (buffer.size() < count)
            buffer.assign(static_cast<std::size_t>(count), T());
        return true;
    } catch (const std::bad_alloc&) {
        buffer = std::vector<T>();
        AppMessageBox(kOutOfMemory);
        return false;
    }
}

} // namespace

CTiffStripRaster::CTiffStripRaster() = default;

CTiffStripRaster::~CTiffStripRaster()
{
    Close();
}

bool CTiffStripRaster::Open(const std::string& fileName)
{
    Close();
    auto stream = std::make_unique<CxStdioStream>();
    const std::string path = PicturePathToOpen(fileName);
    if (!stream->Open(path, "rb"))
        return false;
    m_ownStream = std::move(stream);
    m_stream = m_ownStream.get();
    return OpenTiff(path);
}

bool CTiffStripRaster::Open(CxStream& stream, const std::string& fileName)
{
    Close();
    m_stream = &stream;
    return OpenTiff(fileName);
}

bool CTiffStripRaster::OpenTiff(const std::string& fileName)
{
    // A picture of another kind named so is no file that could not be read.
    if (StartsAsAnotherKind(*m_stream)) {
        AppMessageBox(kBadFormat);
        Close();
        return false;
    }
    m_tif = OpenTiffOnStream(m_stream, "r");
    if (!m_tif) {
        Close();
        return false;
    }
    // A page whose samples cannot be drawn would draw nothing at every redraw.
    std::string reason;
    if (!m_page.Read(m_tif, reason)) {
        ShowUnshowablePicture(fileName, reason);
        Close();
        return false;
    }
    const std::uint32_t width = m_page.width, height = m_page.height;
    if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX) {
        Close();
        return false;
    }
    if (m_page.rgba) {
        char message[1024] = {};
        if (!TIFFRGBAImageOK(m_tif, message)) {
            ShowUnshowablePicture(fileName, message);
            Close();
            return false;
        }
    } else {
        if (!m_page.LineHoldsPixels(static_cast<std::uint64_t>(TIFFScanlineSize64(m_tif)))) {
            Close();
            return false;
        }
        for (const RGBQUAD& entry : m_page.Palette(m_tif))
            m_colours.push_back(Abgr(entry));
    }
    m_shown = m_page.Orientation();
    m_width = static_cast<int>(m_shown.ShownWidth());
    m_height = static_cast<int>(m_shown.ShownHeight());
    m_tiled = TIFFIsTiled(m_tif) != 0;
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(m_tif, TIFFTAG_COMPRESSION, &compression);
    m_rowsSeekable = compression == COMPRESSION_NONE;
    m_tileBuffer.emplace(m_tif, m_page);
    // Without the tag the library answers 2^32 - 1 rows: one strip of the whole picture.
    std::uint32_t stripRows = m_page.rowsPerStrip;
    if (m_tiled && !TIFFGetField(m_tif, TIFFTAG_TILELENGTH, &stripRows))
        stripRows = 0;
    m_stripRows = static_cast<int>(std::clamp<std::uint32_t>(stripRows, 1, height));
    // The library decodes a whole strip or tile (each plane's samples of
    // it) in one block of at most what a picture may take: a picture of
    // larger ones cannot be read at all.
    const std::uint64_t chunkBytes =
        (m_tiled ? TIFFTileSize64(m_tif) : TIFFStripSize64(m_tif)) *
        (m_page.planar == PLANARCONFIG_SEPARATE ? std::clamp<std::uint16_t>(m_page.samples, 1, 4) : 1);
    if (chunkBytes > CXIMAGE_MAX_MEMORY) {
        AppMessageBoxArg(kPictureTooLarge, fileName);
        Close();
        return false;
    }
    // A band's rows take four bytes a pixel, or as decoded when more.
    std::uint64_t rowBytes = std::uint64_t(width) * 4;
    if (!m_page.rgba)
        rowBytes = std::max(rowBytes, static_cast<std::uint64_t>(TIFFScanlineSize64(m_tif)));
    m_bandRows = static_cast<int>(
        std::clamp<std::uint64_t>(kMaxBandBytes / rowBytes, 1, static_cast<std::uint64_t>(m_stripRows)));
    ReadWorldFile(fileName);
    return true;
}

void CTiffStripRaster::Close()
{
    m_tileBuffer.reset();
    if (m_tif)
        TIFFClose(m_tif);
    m_tif = nullptr;
    m_ownStream.reset();
    m_stream = nullptr;
    m_page = CTiffPage();
    m_shown = CTiffOrientation();
    m_colours.clear();
    m_line = std::vector<std::uint8_t>();
    m_raw = std::vector<std::uint8_t>();
    m_rawLineBytes = m_tileRowBytes = 0;
    m_tileWidth = m_rawLeft = 0;
    m_rowColours = std::vector<std::uint32_t>();
    m_rowConverted = -1;
    m_rowsConverted = 0;
    m_band = std::vector<std::uint32_t>();
    m_bandStart = -1;
    m_bandLeft = m_bandWidth = 0;
    m_bandsRead = 0;
    m_shownRow = std::vector<std::uint32_t>();
    m_block = std::vector<std::uint32_t>();
    m_blockFirst = m_blockCount = 0;
    m_width = m_height = 0;
}

const std::uint32_t* CTiffStripRaster::StoredRow(TIFFRGBAImage* rgba, int row, int left, int width)
{
    const int stripStart = row - row % m_stripRows;
    const int start = stripStart + (row - stripStart) / m_bandRows * m_bandRows;
    if (start != m_bandStart || left != m_bandLeft || width != m_bandWidth) {
        m_bandStart = -1;
        m_rowConverted = -1;
        if (rgba && !Reserve(m_band, std::uint64_t(m_bandRows) * std::uint64_t(width)))
            return nullptr;
        // The last strip of a picture near the largest height ends past int.
        const int count = static_cast<int>(std::min<std::int64_t>(
            {m_bandRows, std::int64_t(stripStart) + m_stripRows - start, std::int64_t(m_page.height) - start}));
        ++m_bandsRead;
        if (!ReadBand(rgba, start, count, left, width))
            return nullptr;
        m_bandStart = start;
        m_bandLeft = left;
        m_bandWidth = width;
    }
    if (!rgba)
        return ConvertedRow(row);
    return m_band.data() + static_cast<std::size_t>(row - m_bandStart) * static_cast<std::size_t>(width);
}

bool CTiffStripRaster::ReadBand(TIFFRGBAImage* rgba, int start, int count, int left, int width)
{
    if (!rgba)
        return m_tiled ? ReadTiles(start, count, left, width) : ReadLines(start, count);
    rgba->row_offset = start;
    rgba->col_offset = left;
    if (!TIFFRGBAImageGet(rgba, m_band.data(), static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(count))) {
        AppMessageBox(kReadFailed);
        return false;
    }
    return true;
}

bool CTiffStripRaster::ReadLines(int start, int count)
{
    const auto lineBytes = static_cast<std::uint64_t>(TIFFScanlineSize64(m_tif));
    if (!Reserve(m_line, lineBytes) || !Reserve(m_raw, lineBytes * std::uint64_t(count)))
        return false;
    m_rawLineBytes = lineBytes;
    m_tileWidth = m_rawLeft = 0;
    // A compressed strip is decoded from its first row on: a band that
    // starts inside one is reached through the rows before it, from where
    // the last read stopped when that is on the way.
    int first = start;
    if (!m_rowsSeekable) {
        const int stripStart = start - start % m_stripRows;
        const std::uint32_t current = TIFFCurrentRow(m_tif);
        first = current >= std::uint32_t(stripStart) && current <= std::uint32_t(start) ? static_cast<int>(current)
                                                                                       : stripStart;
    }
    for (int r = first - start; r < count; ++r) {
        std::uint8_t* line = r < 0 ? m_line.data() : m_raw.data() + std::uint64_t(r) * lineBytes;
        if (TIFFReadScanline(m_tif, line, static_cast<std::uint32_t>(start + r), 0) < 0) {
            AppMessageBox(kReadFailed);
            return false;
        }
    }
    return true;
}

bool CTiffStripRaster::ReadTiles(int start, int count, int left, int width)
{
    std::uint32_t tileWidth = 0, tileLength = 0;
    TIFFGetField(m_tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(m_tif, TIFFTAG_TILELENGTH, &tileLength);
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(TIFFTileRowSize64(m_tif));
    const std::uint64_t tileBytes = static_cast<std::uint64_t>(TIFFTileSize64(m_tif));
    // Every sample read must lie inside the tile read.
    if (tileWidth == 0 || tileLength == 0 ||
        rowBytes * 8 < std::uint64_t(tileWidth) * std::uint64_t(m_page.lineSamples) * m_page.bits ||
        tileBytes < rowBytes * tileLength) {
        AppMessageBox(kReadFailed);
        return false;
    }
    const std::uint32_t top = std::uint32_t(start) - std::uint32_t(start) % tileLength;
    const std::uint32_t right = std::uint32_t(left) + std::uint32_t(width);
    const std::uint32_t firstLeft = std::uint32_t(left) - std::uint32_t(left) % tileWidth;
    const std::uint64_t across = (std::uint64_t(right) - firstLeft + tileWidth - 1) / tileWidth;
    if (!Reserve(m_line, tileBytes) || !Reserve(m_raw, across * rowBytes * std::uint64_t(count)))
        return false;
    m_rawLineBytes = across * rowBytes;
    m_tileRowBytes = rowBytes;
    m_tileWidth = tileWidth;
    m_rawLeft = firstLeft;
    for (std::uint64_t k = 0; k < across; ++k) {
        // What a damaged tile leaves unwritten stays blank, not old pixels.
        std::memset(m_line.data(), 0, static_cast<std::size_t>(tileBytes));
        if (TIFFReadTile(m_tif, m_line.data(), static_cast<std::uint32_t>(firstLeft + k * tileWidth), top, 0, 0) < 0) {
            AppMessageBox(kReadFailed);
            return false;
        }
        for (int r = 0; r < count; ++r)
            std::memcpy(m_raw.data() + std::uint64_t(r) * m_rawLineBytes + k * rowBytes,
                        m_line.data() + (std::uint32_t(start + r) - top) * rowBytes, static_cast<std::size_t>(rowBytes));
    }
    return true;
}

const std::uint32_t* CTiffStripRaster::ConvertedRow(int row)
{
    if (row == m_rowConverted)
        return m_rowColours.data();
    if (!Reserve(m_rowColours, std::uint64_t(m_bandWidth)))
        return nullptr;
    const std::uint8_t* line = m_raw.data() + std::uint64_t(row - m_bandStart) * m_rawLineBytes;
    const auto left = std::uint32_t(m_bandLeft), right = left + std::uint32_t(m_bandWidth);
    if (m_tileWidth == 0) {
        m_page.PutPixels(line, left, std::size_t(m_bandWidth), m_colours.data(), Abgr, m_rowColours.data());
    } else {
        // The tiles side by side, each from its own first column.
        for (std::uint64_t tileLeft = m_rawLeft; tileLeft < right; tileLeft += m_tileWidth, line += m_tileRowBytes) {
            const std::uint64_t from = std::max<std::uint64_t>(tileLeft, left);
            const std::uint64_t to = std::min<std::uint64_t>(tileLeft + m_tileWidth, right);
            m_page.PutPixels(line, static_cast<std::size_t>(from - tileLeft), static_cast<std::size_t>(to - from),
                             m_colours.data(), Abgr, m_rowColours.data() + (from - left));
        }
    }
    m_rowConverted = row;
    ++m_rowsConverted;
    return m_rowColours.data();
}

const std::uint32_t* CTiffStripRaster::ShownRow(TIFFRGBAImage* rgba, const CRect& source, const std::vector<int>& rows,
                                                std::size_t next)
{
    const int width = source.right - source.left + 1;
    const std::uint32_t row = static_cast<std::uint32_t>(rows[next]);
    const std::uint32_t first = static_cast<std::uint32_t>(source.left);
    const std::uint32_t last = static_cast<std::uint32_t>(source.right);
    // Only the columns drawn are read, except where the samples of
    // several columns are packed together, and where libtiff's RGBA reader
    // would start a row at the wrong byte: it counts the columns it skips
    // as if every sample took one byte.
    const bool columnsOnly = !m_page.rgba || (m_page.photometric != PHOTOMETRIC_YCBCR && m_page.bits == 8);

    if (!m_shown.IsTurned()) {
        const CTiffOrientation::Pixel a = m_shown.Stored(first, row), b = m_shown.Stored(last, row);
        const int left = columnsOnly ? static_cast<int>(std::min(a.x, b.x)) : 0;
        const std::uint32_t* stored =
            StoredRow(rgba, static_cast<int>(a.y), left, columnsOnly ? width : static_cast<int>(m_page.width));
        if (!stored)
            return nullptr;
        if (m_shown.KeepsRows())
            return stored + (a.x - std::uint32_t(left));
        if (!Reserve(m_shownRow, std::uint64_t(width)))
            return nullptr;
        for (int x = 0; x < width; ++x)
            m_shownRow[std::size_t(x)] = stored[m_shown.Stored(first + std::uint32_t(x), row).x - std::uint32_t(left)];
        return m_shownRow.data();
    }

    if (next < m_blockFirst || next >= m_blockFirst + m_blockCount) {
        // A shown row is a stored column, and its pixels lie in as many
        // stored rows: the rows next shown are gathered in one pass over those.
        m_blockCount = 0;
        const std::uint64_t rowBytes = std::uint64_t(width) * 4;
        const std::size_t count = static_cast<std::size_t>(
            std::min<std::uint64_t>(rows.size() - next, std::max<std::uint64_t>(kMaxBandBytes / rowBytes, 1)));
        if (!Reserve(m_block, std::uint64_t(count) * std::uint64_t(width)))
            return nullptr;
        std::vector<std::uint32_t> columns(count);
        for (std::size_t i = 0; i < count; ++i)
            columns[i] = m_shown.Stored(first, static_cast<std::uint32_t>(rows[next + i])).x;
        const auto [low, high] = std::minmax_element(columns.begin(), columns.end());
        const int left = columnsOnly ? static_cast<int>(*low) : 0;
        const int bandWidth = columnsOnly ? static_cast<int>(*high - *low + 1) : static_cast<int>(m_page.width);
        const std::uint32_t a = m_shown.Stored(first, row).y, b = m_shown.Stored(last, row).y;
        for (std::uint32_t r = std::min(a, b); r <= std::max(a, b); ++r) {
            const std::uint32_t* stored = StoredRow(rgba, static_cast<int>(r), left, bandWidth);
            if (!stored)
                return nullptr;
            std::uint32_t* out = m_block.data() + (m_shown.Shown(0, r).x - first);
            for (std::size_t i = 0; i < count; ++i)
                out[i * std::size_t(width)] = stored[columns[i] - std::uint32_t(left)];
        }
        m_blockFirst = next;
        m_blockCount = count;
    }
    return m_block.data() + (next - m_blockFirst) * std::size_t(width);
}

bool CTiffStripRaster::Draw(CDC& dc, const CRect& dest, const CRect& source, CDC* second)
{
    if (!m_tif || source.left < 0 || source.top < 0 || source.right < source.left || source.bottom < source.top ||
        source.right >= m_width || source.bottom >= m_height)
        return false;
    CRgbaImage rgba;
    if (m_page.rgba && !rgba.Begin(m_tif, m_page.RgbaReaderOrientation()))
        return false;
    TIFFRGBAImage* reader = m_page.rgba ? &rgba.Get() : nullptr;
    if (second == &dc)
        second = nullptr;
    m_blockCount = 0;

    const CRect device = DeviceRectOf(dc, dest);
    const CRect secondDevice = second ? DeviceRectOf(*second, dest) : device;
    const std::int64_t destWidth = std::int64_t(device.right) - device.left;
    const std::int64_t destHeight = std::int64_t(device.bottom) - device.top;
    if (destWidth <= 0 || destHeight <= 0)
        return true;
    const int sourceWidth = source.right - source.left + 1;
    const int sourceHeight = source.bottom - source.top + 1;
    HDIB row = AllocDib(sourceWidth, 1, 24);
    if (!row) {
        AppMessageBox(kOutOfMemory);
        return false;
    }
    std::uint8_t* const bgr = FindDibPixels(row->Data());
    const CRect rowSource(0, 0, sourceWidth, 1);
    const bool mask = m_drawingFlag != 0;

    CDevicePixels firstPixels(dc);
    std::optional<CDevicePixels> secondPixels;
    if (second)
        secondPixels.emplace(*second);

    // Only the rows some context can show are read and painted.
    CRect clip;
    dc.GetClipBox(&clip);
    std::int64_t firstVisible = std::int64_t(clip.top) - device.top;
    std::int64_t lastVisible = std::int64_t(clip.bottom) - device.top;
    if (second) {
        second->GetClipBox(&clip);
        firstVisible = std::min(firstVisible, std::int64_t(clip.top) - secondDevice.top);
        lastVisible = std::max(lastVisible, std::int64_t(clip.bottom) - secondDevice.top);
    }
    firstVisible = std::max<std::int64_t>(firstVisible, 0);
    lastVisible = std::min(lastVisible, destHeight);

    // The source rows painted, in order, each over the device rows
    // [top, bottom): with fewer device rows than source rows each device
    // row shows the source row it falls on, else each source row is
    // painted over its band.
    const bool shrinking = destHeight < sourceHeight;
    std::vector<int> rows;
    std::vector<std::pair<std::int64_t, std::int64_t>> bands;
    if (shrinking) {
        for (std::int64_t i = firstVisible; i < lastVisible; ++i) {
            rows.push_back(static_cast<int>(source.top + i * sourceHeight / destHeight));
            bands.emplace_back(i, i + 1);
        }
    } else {
        for (int j = 0; j < sourceHeight; ++j) {
            const std::int64_t top = j * destHeight / sourceHeight;
            const std::int64_t bottom = (j + 1) * destHeight / sourceHeight;
            if (bottom <= firstVisible || top >= lastVisible || bottom <= top)
                continue;
            rows.push_back(source.top + j);
            bands.emplace_back(top, bottom);
        }
    }
    const auto band = [](const CRect& at, std::int64_t top, std::int64_t bottom) {
        return CRect(at.left, static_cast<int>(at.top + top), at.right, static_cast<int>(at.top + bottom));
    };

    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::uint32_t* pixels = ShownRow(reader, source, rows, k);
        if (!pixels)
            return false;
        for (int x = 0; x < sourceWidth; ++x) {
            bgr[3 * x] = static_cast<std::uint8_t>(TIFFGetB(pixels[x]));
            bgr[3 * x + 1] = static_cast<std::uint8_t>(TIFFGetG(pixels[x]));
            bgr[3 * x + 2] = static_cast<std::uint8_t>(TIFFGetR(pixels[x]));
        }
        const auto [top, bottom] = bands[k];
        if (shrinking && second) {
            const CRect at = band(secondDevice, top, bottom);
            PaintDibToDc(*second, at, *row, rowSource, nullptr, mask);
            dc.BitBlt(device.left, static_cast<int>(device.top + top), at.Width(), 1, second, at.left, at.top, SRCCOPY);
        } else {
            PaintDibToDc(dc, band(device, top, bottom), *row, rowSource, nullptr, mask);
            if (second && !shrinking)
                PaintDibToDc(*second, band(secondDevice, top, bottom), *row, rowSource, nullptr, mask);
        }
        if ((k + 1) % kRowsPerPoll == 0 && CheckDrawInterrupt())
            return true;
    }
    return true;
}
