/*
 * Keeps a picture as one calloc'd block laid out as a packed DIB: a copy of m_header, the colour
 * table, then rows padded to 4 bytes with row 0 at the bottom. m_header is the working copy and is
 * written back into the block whenever it changes. Create checks the size with CanCreate before
 * allocating. Destroy frees the block but keeps most of m_info. Transfer moves block, header,
 * information and alpha plane from one image to another. The geometry operations build a fresh
 * image with MakeLike, fill it through RawPixel and SetRawPixel, then Transfer it into this one.
 * Draw picks plain stretching, a keyed transparent copy or DrawBlended's premultiplied 32-bit
 * blend.
 */
#include "render/XImage.h"

#include "platform/ByteOrder.h"
#include "platform/DC.h"
#include "platform/DibReader.h"
#include "render/PaletteLookup.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

// The block starts with a copy of the header; the colour table begins at this offset and the rows
// follow it.
constexpr std::size_t kHeaderSize = sizeof(BITMAPINFOHEADER);
// LastErrorIsTooLarge and SetCreateError recognise failures by comparing the last error with these
// exact texts.
constexpr const char* kCreateNoMemory = "CxImage::Create can't allocate memory";
constexpr const char* kMaxMemory = "CXIMAGE_MAX_MEMORY exceeded";

// Dots per inch to pixels per metre, rounded half up: 96 gives 3779.53, plus 0.5 floored to 3780.
// The clamp keeps the cast defined for huge dpi values.
int PelsPerMeter(int dpi)
{
    const double value = std::floor(dpi * 39.37007874015748 + 0.5);
    return static_cast<int>(std::clamp(value, double(INT_MIN), double(INT_MAX)));
}

// One component of a bit-field pixel as 8 bits: the field's top bits, or
// the field moved up when it is narrower (so 5 bits give v << 3).
std::uint8_t FieldValue(std::uint32_t pixel, std::uint32_t mask)
{
    // An empty mask gives 0 here, before countr_zero would return 32 and the shift would go past
    // the word.
    if (mask == 0)
        return 0;
    // For the 5-5-5 red mask 0x7C00 the shift is 10 and the width 5, so a field value of 31 comes
    // out as 31 << 3 = 248; a 10-bit field is shifted down by 2 instead.
    const int shift = std::countr_zero(mask);
    const int width = std::bit_width(mask >> shift);
    const std::uint32_t value = (pixel & mask) >> shift;
    return static_cast<std::uint8_t>(width >= 8 ? value >> (width - 8) : value << (8 - width));
}

} // namespace

// The block comes from calloc in Create, so it goes back through free.
void CxImage::FreeBlock::operator()(std::uint8_t* block) const
{
    std::free(block);
}

CxImage::CxImage(int format)
{
    Startup(format);
}

CxImage::CxImage(const std::string& fileName, int format)
{
    Startup(format);
    Load(fileName, format);
}

CxImage::CxImage(int width, int height, int bpp, int format)
{
    Startup(format);
    Create(width, height, bpp, format);
}

// Startup gives a clean state first; Copy then takes the source's information, size and depth, and
// its pixels only when copyPixels is set.
CxImage::CxImage(const CxImage& source, bool copyPixels)
{
    Startup(source.GetType());
    Copy(source, copyPixels);
}

CxImage::CxImage(CxImage&& source) noexcept
{
    Startup(source.GetType());
    Transfer(source);
}

// Transfer frees what this image held before taking the source; assigning an image to itself
// leaves it unchanged.
CxImage& CxImage::operator=(CxImage&& source) noexcept
{
    Transfer(source);
    return *this;
}

CxImage::~CxImage()
{
    Destroy();
}

// Resets everything, information included: errors, transparency, frame counts and dpi go back to
// their defaults (96 dpi), and only the format is set.
void CxImage::Startup(int format)
{
    m_dib.reset();
    AlphaDelete();
    m_header = BITMAPINFOHEADER();
    m_info = Info();
    m_info.format = format;
}

// Unlike Startup, keeps m_info apart from the stride and the colour cache, so format, dpi,
// transparency, frame settings and the last error survive; Copy and Create rely on this.
void CxImage::Destroy()
{
    m_dib.reset();
    AlphaDelete();
    m_header = BITMAPINFOHEADER();
    m_info.effWidth = 0;
    ClearColourCache();
}

// Texts are cut to 255 characters. Each call clears the unshowable flag, so SetUnshowableError
// sets it only afterwards.
void CxImage::SetLastError(std::string text)
{
    if (text.size() > 255)
        text.resize(255);
    m_info.lastError = std::move(text);
    m_info.lastErrorUnshowable = false;
}

void CxImage::SetUnshowableError(std::string text)
{
    SetLastError(std::move(text));
    m_info.lastErrorUnshowable = true;
}

bool CxImage::LastErrorIsTooLarge() const
{
    return m_info.lastError == kMaxMemory;
}

// Only the generic allocation text is replaced; a size refused by CanCreate keeps its invalid-size
// or kMaxMemory text, so LastErrorIsTooLarge still answers true.
void CxImage::SetCreateError(const char* text)
{
    if (m_info.lastError == kCreateNoMemory)
        SetLastError(text);
}

namespace {

// Rounds a requested depth up to a stored one: 2 gives 4, 16 or 32 give 24, and 0 or negative
// values give 1.
int NormalBits(int bpp)
{
    return bpp <= 1 ? 1 : bpp <= 4 ? 4 : bpp <= 8 ? 8 : 24;
}

// Header, colour table and pixels; sides below 2^31 keep it inside 64 bits.
std::uint64_t BlockBytes(int width, int height, int bits)
{
    // Rows are padded to whole 32-bit words: width 10 at 4 bits is 40 bits, (40 + 31) / 32 = 2
    // words, 8 bytes a row; three such rows then take kHeaderSize + 16 * 4 + 24 bytes.
    const std::uint64_t stride = ((std::uint64_t(width) * bits + 31) / 32) * 4;
    const std::uint32_t colours = bits == 24 ? 0 : 1u << bits;
    return kHeaderSize + 4u * colours + stride * std::uint64_t(height);
}

} // namespace

// Measures the size as Create will allocate it, depth normalised first, so a 32-bit request is
// measured as 24 bits.
bool CxImage::CanCreate(int width, int height, int bpp)
{
    if (width <= 0 || height <= 0) {
        SetLastError("CxImage::Create invalid image size");
        return false;
    }
    if (BlockBytes(width, height, NormalBits(bpp)) > CXIMAGE_MAX_MEMORY) {
        SetLastError(kMaxMemory);
        return false;
    }
    return true;
}

std::uint8_t* CxImage::Create(int width, int height, int bpp, int format)
{
    // Destroy comes first, so a refused or failed Create leaves the image without pixels rather
    // than with the old ones.
    Destroy();
    if (!CanCreate(width, height, bpp))
        return nullptr;
    const int bits = NormalBits(bpp);
    const std::uint64_t stride = ((std::uint64_t(width) * bits + 31) / 32) * 4;
    const std::uint32_t colours = bits == 24 ? 0 : 1u << bits;
    const std::uint64_t pixels = stride * std::uint64_t(height);
    const std::uint64_t total = BlockBytes(width, height, bits);
    // Zeroed pixels: a decoder that stops early leaves black, never old memory.
    auto* block = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(total), 1));
    if (!block) {
        SetLastError(kCreateNoMemory);
        return nullptr;
    }
    m_dib.reset(block);
    m_info.format = format;
    m_info.effWidth = static_cast<std::uint32_t>(stride);
    m_header = BITMAPINFOHEADER();
    m_header.biWidth = width;
    m_header.biHeight = height;
    m_header.biBitCount = static_cast<std::uint16_t>(bits);
    m_header.biClrUsed = colours;
    // After CanCreate the pixel bytes are at most CXIMAGE_MAX_MEMORY, so they fit 32 bits.
    m_header.biSizeImage = static_cast<std::uint32_t>(pixels);
    m_header.biXPelsPerMeter = PelsPerMeter(m_info.xDpi);
    m_header.biYPelsPerMeter = PelsPerMeter(m_info.yDpi);
    // The block's header must match m_header: the block is what drawing and Copy take whole.
    std::memcpy(block, &m_header, kHeaderSize);
    // The table is now all zeros, so a cached nearest-colour answer no longer holds.
    ClearColourCache();
    return block;
}

bool CxImage::Copy(const CxImage& source, bool copyPixels)
{
    if (&source == this)
        return true;
    // m_info is taken before Create so the new header's pixels per metre come from the source's
    // dpi; Create's Destroy keeps it.
    m_dib.reset();
    m_info = source.m_info;
    if (!Create(source.GetWidth(), source.GetHeight(), source.GetBpp(), source.GetType()))
        return false;
    // The block is copied whole, header and palette included; sizes match because width, height
    // and depth are the source's. m_header then takes fields Create leaves zero, such as
    // biClrImportant. Without pixels only the colour table is copied, and the rows stay zero with
    // no alpha plane.
    if (copyPixels && source.m_dib) {
        std::memcpy(m_dib.get(), source.m_dib.get(), GetSize());
        m_header = source.m_header;
        m_alpha = source.m_alpha;
        m_alphaBackdrop = source.m_alphaBackdrop;
    } else if (PaletteBytes() > 0) {
        std::memcpy(GetPalette(), source.GetPalette(), PaletteBytes());
    }
    return true;
}

void CxImage::CopyInfo(const CxImage& source)
{
    if (!m_dib && &source != this)
        m_info = source.m_info;
}

void CxImage::Transfer(CxImage& source)
{
    if (&source == this)
        return;
    // The old block and plane are freed before taking the source's; the source is then reset,
    // keeping only its format.
    Destroy();
    m_dib = std::move(source.m_dib);
    m_header = source.m_header;
    m_info = std::move(source.m_info);
    m_alpha = std::move(source.m_alpha);
    m_alphaBackdrop = source.m_alphaBackdrop;
    source.Startup(CXIMAGE_FORMAT_UNKNOWN);
    source.m_info.format = m_info.format;
}

std::size_t CxImage::PixelBytes() const
{
    // A negative height counts as no rows.
    return std::size_t(m_info.effWidth) * static_cast<std::size_t>(std::max(0, m_header.biHeight));
}

std::uint8_t* CxImage::PixelStart() const
{
    return m_dib ? m_dib.get() + kHeaderSize + PaletteBytes() : nullptr;
}

std::uint8_t* CxImage::RowAt(int y) const
{
    // No bounds check here: GetBits and the pixel accessors check the row before calling. Row 0 is
    // the bottom row.
    return PixelStart() + std::size_t(m_info.effWidth) * static_cast<std::size_t>(y);
}

std::uint8_t* CxImage::GetBits(int row) const
{
    if (!m_dib || row < 0 || row >= m_header.biHeight)
        return nullptr;
    return RowAt(row);
}

std::size_t CxImage::GetSize() const
{
    return m_dib ? kHeaderSize + PaletteBytes() + PixelBytes() : 0;
}

bool CxImage::IsInside(int x, int y) const
{
    return x >= 0 && y >= 0 && x < m_header.biWidth && y < m_header.biHeight;
}

void CxImage::Clear(std::uint8_t value)
{
    // Every byte is set, padding included: at 24 bits each channel takes the value, at 8 bits
    // every pixel takes it as index, and at 4 bits 0x11 makes every pixel index 1.
    if (m_dib)
        std::memset(PixelStart(), value, PixelBytes());
}

// ---------------------------------------------------------------- palette

RGBQUAD* CxImage::GetPalette() const
{
    // 24-bit images have biClrUsed 0 and so no table.
    if (!m_dib || m_header.biClrUsed == 0)
        return nullptr;
    return reinterpret_cast<RGBQUAD*>(m_dib.get() + kHeaderSize);
}

RGBQUAD CxImage::GetPaletteColor(int index) const
{
    const RGBQUAD* palette = GetPalette();
    if (!palette || index < 0 || index >= GetNumColors())
        return RGBQUAD();
    return palette[index];
}

void CxImage::SetPaletteColor(int index, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t alpha)
{
    // The cache is cleared even when the index is out of range and nothing changes.
    ClearColourCache();
    RGBQUAD* palette = GetPalette();
    if (!palette || index < 0 || index >= GetNumColors())
        return;
    // Entries are stored blue, green, red, then the fourth byte.
    palette[index] = RGBQUAD{b, g, r, alpha};
}

void CxImage::SetPaletteColor(int index, COLORREF colour)
{
    SetPaletteColor(index, static_cast<std::uint8_t>(GetRValue(colour)), static_cast<std::uint8_t>(GetGValue(colour)),
                    static_cast<std::uint8_t>(GetBValue(colour)), 0);
}

void CxImage::SetPalette(const RGBQUAD* entries, int count)
{
    ClearColourCache();
    RGBQUAD* palette = GetPalette();
    if (!palette || !entries || count <= 0)
        return;
    // At most the table is copied: 300 entries on an 8-bit image copy 256; entries past count keep
    // their values.
    std::memcpy(palette, entries, std::min<std::size_t>(4u * std::size_t(count), PaletteBytes()));
}

void CxImage::SetPalette(const CxRgbTriple* triples, int count)
{
    ClearColourCache();
    RGBQUAD* palette = GetPalette();
    if (!palette || !triples)
        return;
    // A negative count copies nothing.
    const int n = std::min(count, GetNumColors());
    for (int i = 0; i < n; ++i)
        palette[i] = RGBQUAD{triples[i].b, triples[i].g, triples[i].r, 0};
}

void CxImage::SetPalette(int count, const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue)
{
    ClearColourCache();
    RGBQUAD* palette = GetPalette();
    if (!palette || !red)
        return;
    // With only red given, every entry gets equal red, green and blue: a grey ramp from one array.
    if (!green)
        green = red;
    if (!blue)
        blue = green;
    const int n = std::min(count, GetNumColors());
    for (int i = 0; i < n; ++i)
        palette[i] = RGBQUAD{blue[i], green[i], red[i], 0};
}

void CxImage::SetGrayPalette()
{
    ClearColourCache();
    RGBQUAD* palette = GetPalette();
    if (!palette)
        return;
    const int n = GetNumColors();
    for (int i = 0; i < n; ++i) {
        // The integer step reaches 255 exactly for each table size: 255 for 2 entries, 17 for 16,
        // 1 for 256.
        const auto grey = static_cast<std::uint8_t>(i * (255 / (n - 1)));
        palette[i] = RGBQUAD{grey, grey, grey, 0};
    }
}

// ---------------------------------------------------------------- pixels

std::uint32_t CxImage::RawPixel(int x, int y) const
{
    // Callers test IsInside first. At 1 bit the leftmost pixel is the top bit, so x = 10 reads
    // byte 1, bit 5; at 4 bits the even pixel is the high half; at 24 bits blue is the low byte.
    const std::uint8_t* row = RowAt(y);
    switch (m_header.biBitCount) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (x & 1) ? row[x >> 1] & 0x0Fu : row[x >> 1] >> 4;
    case 8: return row[x];
    default: {
        const std::uint8_t* p = row + 3 * std::size_t(x);
        return p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
    }
    }
}

// The way back from RawPixel; only the bits of pixel x change, and neighbours sharing its byte
// keep theirs.
void CxImage::SetRawPixel(int x, int y, std::uint32_t value)
{
    std::uint8_t* row = RowAt(y);
    switch (m_header.biBitCount) {
    case 1: {
        const auto bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
        row[x >> 3] = static_cast<std::uint8_t>((value & 1) ? row[x >> 3] | bit : row[x >> 3] & ~bit);
        break;
    }
    case 4: {
        std::uint8_t& b = row[x >> 1];
        b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | (value & 0x0F))
                    : static_cast<std::uint8_t>((b & 0x0F) | ((value & 0x0F) << 4));
        break;
    }
    case 8: row[x] = static_cast<std::uint8_t>(value); break;
    default: {
        std::uint8_t* p = row + 3 * std::size_t(x);
        p[0] = static_cast<std::uint8_t>(value);
        p[1] = static_cast<std::uint8_t>(value >> 8);
        p[2] = static_cast<std::uint8_t>(value >> 16);
    }
    }
}

std::uint8_t CxImage::GetPixelIndex(int x, int y) const
{
    // Images without a table have no indices and give 0.
    if (!GetPalette())
        return 0;
    // Outside the picture the transparent index is returned when set, else the first byte of the
    // bottom row.
    if (!IsInside(x, y))
        return m_info.transIndex >= 0 ? static_cast<std::uint8_t>(m_info.transIndex) : *PixelStart();
    return static_cast<std::uint8_t>(RawPixel(x, y));
}

void CxImage::SetPixelIndex(int x, int y, std::uint8_t index)
{
    if (GetPalette() && IsInside(x, y))
        SetRawPixel(x, y, index);
}

RGBQUAD CxImage::GetPixelColor(int x, int y) const
{
    if (!m_dib)
        return RGBQUAD();
    // Outside the picture: the transparent colour when an index is set (the palette entry, or
    // transColor for 24-bit images), else the bottom-left pixel.
    if (!IsInside(x, y)) {
        if (m_info.transIndex >= 0)
            return GetPalette() ? GetPaletteColor(m_info.transIndex) : m_info.transColor;
        x = 0;
        y = 0;
    }
    if (GetPalette())
        return GetPaletteColor(static_cast<int>(RawPixel(x, y)));
    const std::uint32_t v = RawPixel(x, y);
    return RGBQUAD{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                   static_cast<std::uint8_t>(v >> 16), 0};
}

void CxImage::SetPixelColor(int x, int y, RGBQUAD colour)
{
    if (!m_dib || !IsInside(x, y))
        return;
    // Palette images store the nearest entry, so the colour read back may differ from the one
    // given.
    if (GetPalette())
        SetRawPixel(x, y, GetNearestIndex(colour));
    else
        SetRawPixel(x, y,
                    colour.rgbBlue | (std::uint32_t(colour.rgbGreen) << 8) | (std::uint32_t(colour.rgbRed) << 16));
}

std::uint8_t CxImage::GetNearestIndex(RGBQUAD colour)
{
    const RGBQUAD* palette = GetPalette();
    if (!palette)
        return 0;
    const auto same = [](RGBQUAD a, RGBQUAD b) {
        return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
    };
    // A one-entry cache: repeating the last colour, compared by red, green and blue only, skips
    // the search. Palette changes, Create and Destroy clear it.
    if (m_info.lastColourValid && same(m_info.lastColour, colour))
        return m_info.lastColourIndex;
    // Only the important entries are searched when the header names them, never more than the
    // table holds.
    std::uint32_t n = m_header.biClrImportant != 0 ? m_header.biClrImportant : m_header.biClrUsed;
    n = std::min(n, m_header.biClrUsed);
    m_info.lastColour = colour;
    m_info.lastColourIndex = NearestPaletteIndex(palette, n, colour.rgbRed, colour.rgbGreen, colour.rgbBlue);
    m_info.lastColourValid = true;
    return m_info.lastColourIndex;
}

RGBQUAD CxImage::GetTransColor() const
{
    // Palette images with an index give that entry; 24-bit images, or no index, give the stored
    // colour.
    if (m_header.biBitCount < 24 && m_info.transIndex >= 0)
        return GetPaletteColor(m_info.transIndex);
    return m_info.transColor;
}

void CxImage::SetXDPI(int dpi)
{
    m_info.xDpi = dpi;
    m_header.biXPelsPerMeter = PelsPerMeter(dpi);
    // The block's header copy is kept in step so drawing and copying carry the new resolution.
    if (m_dib)
        std::memcpy(m_dib.get(), &m_header, kHeaderSize);
}

void CxImage::SetYDPI(int dpi)
{
    m_info.yDpi = dpi;
    m_header.biYPelsPerMeter = PelsPerMeter(dpi);
    if (m_dib)
        std::memcpy(m_dib.get(), &m_header, kHeaderSize);
}

void CxImage::Bitfield2RGB(const std::uint8_t* source, std::uint32_t redMask, std::uint32_t greenMask,
                           std::uint32_t blueMask, int bpp)
{
    // Nothing happens unless the image is 24-bit and the source 16 or 32 bits a pixel.
    if (!m_dib || !source || m_header.biBitCount != 24 || (bpp != 16 && bpp != 32))
        return;
    const int width = GetWidth();
    // 16-bit rows are padded to 4 bytes: width 3 gives (3 + 1) / 2 * 4 = 8 bytes, two more than
    // the pixels take.
    const std::size_t inStride = bpp == 16 ? std::size_t((width + 1) / 2) * 4 : std::size_t(width) * 4;
    // Last row first and right to left: the wider output never overtakes
    // unread 16-bit input in the same buffer.
    for (int y = GetHeight() - 1; y >= 0; --y) {
        const std::uint8_t* in = source + inStride * std::size_t(y);
        std::uint8_t* out = RowAt(y);
        for (int x = width - 1; x >= 0; --x) {
            // Source pixels are read little-endian whatever the machine's byte order.
            const std::uint32_t pixel = bpp == 16 ? GetLittleEndian<std::uint16_t>(in + 2 * std::size_t(x))
                                                  : GetLittleEndian<std::uint32_t>(in + 4 * std::size_t(x));
            std::uint8_t* p = out + 3 * std::size_t(x);
            p[0] = FieldValue(pixel, blueMask);
            p[1] = FieldValue(pixel, greenMask);
            p[2] = FieldValue(pixel, redMask);
        }
    }
}

void CxImage::RGBtoBGR(std::uint8_t* row, std::size_t length) const
{
    if (!m_dib || !row || GetPalette())
        return;
    // At most one stored row is swapped, and a trailing part-pixel is skipped: length 8 swaps two
    // pixels.
    length = std::min<std::size_t>(length, m_info.effWidth);
    for (std::size_t i = 0; i + 2 < length; i += 3)
        std::swap(row[i], row[i + 2]);
}

// ---------------------------------------------------------------- alpha

bool CxImage::AlphaCreate(RGBQUAD backdrop)
{
    if (!m_dib)
        return false;
    // On bad_alloc AlphaDelete also drops the backdrop just set, leaving no plane.
    m_alphaBackdrop = backdrop;
    try {
        m_alpha.assign(std::size_t(GetWidth()) * std::size_t(GetHeight()), 255);
    } catch (const std::bad_alloc&) {
        AlphaDelete();
        return false;
    }
    return true;
}

std::uint8_t CxImage::AlphaGet(int x, int y) const
{
    // No plane, or a point outside, reads as opaque; DrawBlended relies on this for pictures with
    // palette alpha only.
    if (!AlphaIsValid() || !IsInside(x, y))
        return 255;
    return m_alpha[std::size_t(y) * std::size_t(GetWidth()) + std::size_t(x)];
}

void CxImage::AlphaSet(int x, int y, std::uint8_t alpha)
{
    if (AlphaIsValid() && IsInside(x, y))
        m_alpha[std::size_t(y) * std::size_t(GetWidth()) + std::size_t(x)] = alpha;
}

std::uint8_t* CxImage::AlphaGetRow(int y)
{
    if (!AlphaIsValid() || y < 0 || y >= GetHeight())
        return nullptr;
    return m_alpha.data() + std::size_t(y) * std::size_t(GetWidth());
}

void CxImage::AlphaDropOpaque()
{
    if (std::all_of(m_alpha.begin(), m_alpha.end(), [](std::uint8_t a) { return a == 255; }))
        AlphaDelete();
}

// ---------------------------------------------------------------- geometry

bool CxImage::MakeLike(CxImage& result, int width, int height) const
{
    // The result's information is taken before Create, so it gets this image's dpi, transparency
    // and format.
    result.CopyInfo(*this);
    if (!result.Create(width, height, GetBpp(), GetType()))
        return false;
    // Create zeroes biClrImportant; it is restored and the header rewritten into the block so
    // GetNearestIndex searches the same entries.
    result.m_header.biClrImportant = m_header.biClrImportant;
    std::memcpy(result.m_dib.get(), &result.m_header, kHeaderSize);
    if (PaletteBytes() > 0)
        std::memcpy(result.GetPalette(), GetPalette(), PaletteBytes());
    return true;
}

bool CxImage::Flip()
{
    CxImage result;
    if (!m_dib || !MakeLike(result, GetWidth(), GetHeight()))
        return false;
    const int height = GetHeight();
    // Whole stored rows move, padding included, so the depth does not matter.
    for (int y = 0; y < height; ++y)
        std::memcpy(result.RowAt(height - 1 - y), RowAt(y), m_info.effWidth);
    if (AlphaIsValid()) {
        result.m_alpha.resize(m_alpha.size());
        result.m_alphaBackdrop = m_alphaBackdrop;
        const std::size_t width = static_cast<std::size_t>(GetWidth());
        for (int y = 0; y < height; ++y)
            std::memcpy(result.m_alpha.data() + width * std::size_t(height - 1 - y),
                        m_alpha.data() + width * std::size_t(y), width);
    }
    // This image changes only once the result is complete; on failure it keeps its pixels.
    Transfer(result);
    return true;
}

template <class Place>
bool CxImage::Rearrange(bool quarterTurn, Place place)
{
    CxImage result;
    const int width = GetWidth(), height = GetHeight();
    if (!m_dib || !MakeLike(result, quarterTurn ? height : width, quarterTurn ? width : height))
        return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // place gives each source pixel its own destination, so every pixel of the result is
            // written.
            const auto [toX, toY] = place(x, y, width, height);
            result.SetRawPixel(toX, toY, RawPixel(x, y));
        }
    if (AlphaIsValid()) {
        result.m_alpha.resize(m_alpha.size());
        result.m_alphaBackdrop = m_alphaBackdrop;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const auto [toX, toY] = place(x, y, width, height);
                // AlphaSet checks against the result's sides, already exchanged for a quarter
                // turn.
                result.AlphaSet(toX, toY, AlphaGet(x, y));
            }
    }
    // Horizontal and vertical resolutions follow the sides they belong to.
    if (quarterTurn) {
        result.SetXDPI(GetYDPI());
        result.SetYDPI(GetXDPI());
    }
    Transfer(result);
    return true;
}

bool CxImage::Mirror()
{
    return Rearrange(false, [](int x, int y, int width, int) { return std::pair(width - 1 - x, y); });
}

bool CxImage::RotateLeft()
{
    // With y from the bottom, width 3 and height 2: pixel (0, 0), bottom left, goes to (1, 0), the
    // bottom right of the 2-by-3 result.
    return Rearrange(true, [](int x, int y, int, int height) { return std::pair(height - 1 - y, x); });
}

bool CxImage::RotateRight()
{
    // Same example: (0, 0) goes to (0, 2), the top left of the result.
    return Rearrange(true, [](int x, int y, int width, int) { return std::pair(y, width - 1 - x); });
}

// ---------------------------------------------------------------- drawing

int CxImage::Draw(CDC* dc, int x, int y, int cx, int cy) const
{
    if (!m_dib || !dc || cx == 0 || cy == 0 || !m_info.enabled)
        return 0;
    if (cx < 0)
        cx = GetWidth();
    if (cy < 0)
        cy = GetHeight();
    // Blending is tried first; when it fails for memory or the context refuses it, the picture is
    // drawn as if it had no alpha.
    if ((AlphaIsValid() || (m_info.alphaPalette && GetPalette())) && DrawBlended(*dc, x, y, cx, cy))
        return 1;
    const DibData dib = DibData::Packed(m_dib.get(), GetSize());
    // Without a transparent index the block is stretched as it is; COLORONCOLOR drops rows and
    // columns rather than averaging them.
    if (m_info.transIndex < 0) {
        dc->SetStretchBltMode(COLORONCOLOR);
        dc->StretchDIBits(x, y, cx, cy, 0, 0, GetWidth(), GetHeight(), dib, DIB_RGB_COLORS, SRCCOPY);
        return 1;
    }
    // x + cx is worked in 64 bits and clamped so a far-off rectangle cannot wrap; a hidden target
    // counts as drawn.
    const auto clamp = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); };
    CRect target(x, y, clamp(std::int64_t(x) + cx), clamp(std::int64_t(y) + cy));
    target.NormalizeRect();
    if (!dc->RectVisible(target))
        return 1;
    const RGBQUAD key = GetTransColor();
    // Palette images are keyed by index, 24-bit images by colour with index -1.
    dc->TransparentDIBits(x, y, cx, cy, 0, 0, GetWidth(), GetHeight(), dib,
                          GetBpp() < 24 ? m_info.transIndex : -1, RGB(key.rgbRed, key.rgbGreen, key.rgbBlue));
    return 1;
}

bool CxImage::DrawBlended(CDC& dc, int x, int y, int cx, int cy) const
{
    const auto clamp = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); };
    CRect target(x, y, clamp(std::int64_t(x) + cx), clamp(std::int64_t(y) + cy));
    target.NormalizeRect();
    if (!dc.RectVisible(target))
        return true;
    const int width = GetWidth(), height = GetHeight();
    std::vector<std::uint8_t> bits;
    try {
        // Four bytes a pixel need no row padding; rows keep the pixels' bottom-up order.
        bits.resize(std::size_t(width) * std::size_t(height) * 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const RGBQUAD* palette = GetPalette();
    const bool keyed = m_info.transIndex >= 0;
    const RGBQUAD key = GetTransColor();
    const bool plane = AlphaIsValid();
    // The blend takes colours premultiplied by their alpha. A pixel that
    // shows colour c at alpha a over the backdrop b holds c a + b (1 - a):
    // less the backdrop's part, that is c a already.
    const auto premultiplied = [plane](std::uint8_t shown, std::uint8_t backdrop, unsigned alpha) {
        // Plane pixels hold the colour over the backdrop: shown 200, backdrop 255, alpha 128 give
        // 200 - 32512 / 255 = 200 - 127 = 73. Palette alpha scales the colour itself: (200 * 128 +
        // 127) / 255 = 100. The clamp keeps each value within 0 .. alpha, as a premultiplied
        // colour must be.
        const int value = plane ? shown - int((backdrop * (255 - alpha) + 127) / 255)
                                : int((shown * alpha + 127) / 255);
        return static_cast<std::uint8_t>(std::clamp(value, 0, int(alpha)));
    };
    const RGBQUAD b = m_alphaBackdrop;
    std::uint8_t* out = bits.data();
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column, out += 4) {
            const std::uint32_t raw = RawPixel(column, row);
            RGBQUAD c;
            unsigned alpha = AlphaGet(column, row);
            if (palette) {
                c = palette[raw];
                // Palette alpha counts only without a plane; the transparent index or colour
                // overrides either with 0.
                if (m_info.alphaPalette && !plane)
                    alpha = c.rgbReserved;
                if (keyed && raw == static_cast<std::uint32_t>(m_info.transIndex))
                    alpha = 0;
            } else {
                c = RGBQUAD{static_cast<std::uint8_t>(raw), static_cast<std::uint8_t>(raw >> 8),
                            static_cast<std::uint8_t>(raw >> 16), 0};
                if (keyed && c.rgbRed == key.rgbRed && c.rgbGreen == key.rgbGreen && c.rgbBlue == key.rgbBlue)
                    alpha = 0;
            }
            out[0] = premultiplied(c.rgbBlue, b.rgbBlue, alpha);
            out[1] = premultiplied(c.rgbGreen, b.rgbGreen, alpha);
            out[2] = premultiplied(c.rgbRed, b.rgbRed, alpha);
            out[3] = static_cast<std::uint8_t>(alpha);
        }
    BITMAPINFOHEADER header;
    header.biWidth = width;
    // A positive height keeps the buffer's rows bottom-up, in the order they were filled.
    header.biHeight = height;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biClrUsed = 0;
    const DibData dib{&header, sizeof header, bits.data(), bits.size()};
    // Constant alpha 255 leaves each pixel's own alpha to decide the blend; a refusal here sends
    // Draw to its plain path.
    return dc.AlphaBlendDIBits(x, y, cx, cy, 0, 0, width, height, dib, 255);
}
