/*
 * Loads a picture file into one of three forms chosen by its extension: a CxImage raster, an icon
 * or a metafile. m_kind records which form is held. Load always starts from Release, so a failed
 * load leaves the picture empty, with the reason kept in m_tooLarge, m_unshowable or
 * m_decodeError. Pictures draw whole, in part, or as point symbols placed by an anchor. Symbol
 * sizes are given in 96-dpi pixels and are turned into logical units of the context first.
 * DrawPictureSymbol gets the picture from the symbol cache by the style's name.
 */
#include "render/Picture.h"

#include "core/FileUtil.h"
#include "layers/PointStyle.h"
#include "platform/AppFolders.h"
#include "platform/Codepage.h"
#include "platform/DC.h"
#include "platform/Path.h"
#include "platform/Strings.h"
#include "platform/UserServices.h"
#include "render/MetafilePicture.h"
#include "render/PictureCache.h"
#include "render/XImage.h"

#include <cstdlib>
#include <utility>

namespace {

// The message shown by ShowUnshowablePicture, with the file name and the reason.
constexpr int kCannotShowPicture = 1125;

struct PictureExtension {
    const char* extension;
    int type;
    int format;
};

// JPG and JPEG share a row's values, as do TIF and TIFF. Metafiles and icons carry
// CXIMAGE_FORMAT_UNKNOWN because CxImage does not decode them. The first matching row wins.
const PictureExtension kExtensions[] = {
    {"BMP", PICTURE_BMP, CXIMAGE_FORMAT_BMP},  {"GIF", PICTURE_GIF, CXIMAGE_FORMAT_GIF},
    {"JPG", PICTURE_JPEG, CXIMAGE_FORMAT_JPG}, {"JPEG", PICTURE_JPEG, CXIMAGE_FORMAT_JPG},
    {"PNG", PICTURE_PNG, CXIMAGE_FORMAT_PNG},  {"TIF", PICTURE_TIFF, CXIMAGE_FORMAT_TIF},
    {"TIFF", PICTURE_TIFF, CXIMAGE_FORMAT_TIF}, {"EMF", PICTURE_METAFILE, CXIMAGE_FORMAT_UNKNOWN},
    {"WMF", PICTURE_METAFILE, CXIMAGE_FORMAT_UNKNOWN}, {"ICO", PICTURE_ICON, CXIMAGE_FORMAT_UNKNOWN},
};

// Rasters draw with black text and a white background, which is what
// monochrome pictures and masks take their colours from.
class CRasterColours {
public:
    // The old colours come from the return values of the setters, and the destructor restores
    // them. Copying is deleted so that the restore happens only once.
    explicit CRasterColours(CDC& dc)
        : m_dc(dc), m_text(dc.SetTextColor(RGB(0, 0, 0))), m_back(dc.SetBkColor(RGB(255, 255, 255)))
    {
    }
    ~CRasterColours()
    {
        m_dc.SetTextColor(m_text);
        m_dc.SetBkColor(m_back);
    }
    CRasterColours(const CRasterColours&) = delete;
    CRasterColours& operator=(const CRasterColours&) = delete;

private:
    CDC& m_dc;
    COLORREF m_text;
    COLORREF m_back;
};

// A length in 96-dpi pixels as logical units of the context.
CSize ToContext(const CDC& dc, CSize pixels)
{
    // In MM_TEXT the pixels are scaled by the device's dots per inch over 96 and then converted to
    // logical units. For example, 32 pixels at 144 dpi gives 48 device units. Any other mapping
    // mode uses a fixed 1000 units per 96 pixels, so 96 pixels gives 1000 units.
    if (dc.GetMapMode() == MM_TEXT) {
        CSize size(MulDiv(pixels.cx, dc.GetDeviceCaps(LOGPIXELSX), 96),
                   MulDiv(pixels.cy, dc.GetDeviceCaps(LOGPIXELSY), 96));
        dc.DPtoLP(&size);
        return size;
    }
    return CSize(MulDiv(pixels.cx, 1000, 96), MulDiv(pixels.cy, 1000, 96));
}

// The picture's top-left corner with the anchor on (x, y), and its size.
CRect SymbolRect(const CDC& dc, int x, int y, CSize size, CSize anchor)
{
    const CSize s = ToContext(dc, size);
    const CSize a = ToContext(dc, anchor);
    // The anchor is subtracted, so an anchor of (8, 8) in MM_TEXT at 96 dpi puts the top-left
    // corner 8 units left of x and 8 units above y.
    return CRect(CPoint(x - a.cx, y - a.cy), s);
}

} // namespace

int GetPictureType(std::string_view fileName, int* imageFormat)
{
    const std::string extension = GetPathExtension(fileName);
    for (const PictureExtension& row : kExtensions)
        if (!extension.empty() && EqualsNoCase1257(extension, row.extension)) {
            if (imageFormat)
                *imageFormat = row.format;
            return row.type;
        }
    // The format is set even when nothing matches, so a caller passing a pointer always gets a
    // value.
    if (imageFormat)
        *imageFormat = CXIMAGE_FORMAT_UNKNOWN;
    return PICTURE_NONE;
}

std::string PicturePathToOpen(const std::string& name)
{
    // A name shorter than 3 characters, or one with neither a leading separator nor a colon
    // second, is looked up with FindProgramFile. So "pin.png" is looked up, while "C:\a.png" is
    // opened as given.
    if (name.size() < 3 || (!IsPathSeparator(name[0]) && name[1] != ':'))
        return FindProgramFile(name);
    return name;
}

void ShowUnshowablePicture(const std::string& fileName, const std::string& reason)
{
    AppMessageBox(LoadStringArgs(kCannotShowPicture, fileName, reason), MB_OK | MB_ICONWARNING, kCannotShowPicture);
}

bool IsPrinterOrMetafile(const CDC& dc)
{
    const int technology = dc.GetDeviceCaps(TECHNOLOGY);
    return dc.IsPrinting() || technology == DT_RASPRINTER || technology == DT_METAFILE;
}

CPicture::CPicture() = default;
CPicture::~CPicture() = default;

void CPicture::Release()
{
    m_kind = kEmpty;
    m_type = PICTURE_NONE;
    m_image.reset();
    m_icon.DestroyIcon();
    m_metafile.reset();
}

int CPicture::Load(const std::string& fileName)
{
    Release();
    m_fileName = fileName;
    m_tooLarge = false;
    m_unshowable.clear();
    m_decodeError.clear();
    int format = CXIMAGE_FORMAT_UNKNOWN;
    const int type = ::GetPictureType(fileName, &format);
    if (type == PICTURE_NONE)
        return 0;
    const std::string path = PicturePathToOpen(fileName);
    // Types from 8 up go to the icon loader and types up to PICTURE_TIFF go to CxImage. Anything
    // in between is loaded as a metafile.
    if (type >= 8) {
        if (m_icon.LoadFile(path))
            m_kind = kIcon;
    } else if (type <= PICTURE_TIFF) {
        auto image = std::make_unique<CxImage>(path, format);
        if (image->IsValid()) {
            m_image = std::move(image);
            m_kind = kRaster;
        } else {
            m_tooLarge = image->LastErrorIsTooLarge();
            if (image->LastErrorIsUnshowable())
                m_unshowable = image->GetLastError();
            // A missing file gives no decode error, and neither does a file that is too large.
            if (!m_tooLarge && PathExists(path))
                m_decodeError = image->GetLastError();
        }
    } else {
        auto metafile = std::make_unique<CMetafilePicture>();
        if (metafile->Load(path)) {
            m_metafile = std::move(metafile);
            m_kind = kMetafile;
        }
    }
    if (m_kind == kEmpty)
        return 0;
    // m_type is set only on success, so it stays PICTURE_NONE after a failed load.
    m_type = type;
    return 1;
}

CSize CPicture::GetSize() const
{
    switch (m_kind) {
    case kRaster: return CSize(m_image->GetWidth(), m_image->GetHeight());
    case kIcon: return m_icon.GetSize();
    case kMetafile: return m_metafile->GetSize();
    default: return CSize();
    }
}

std::size_t CPicture::GetMemorySize() const
{
    if (m_kind != kRaster)
        return 0;
    // For rasters the estimate is the effective row width times the height, plus the alpha size
    // and a fixed overhead. Every other kind counts as zero.
    return std::size_t(m_image->GetEffWidth()) * std::size_t(m_image->GetHeight()) + m_image->GetAlphaSize() +
           kRasterOverhead;
}

bool CPicture::IsOpaque() const
{
    // BMP and TIFF count as opaque whatever their kind. Other rasters count as opaque only without
    // a transparent index, valid alpha or an enabled alpha palette.
    return m_type == PICTURE_BMP || m_type == PICTURE_TIFF ||
           (m_kind == kRaster && m_image->GetTransIndex() < 0 && !m_image->AlphaIsValid() &&
            !m_image->AlphaPaletteIsEnabled());
}

int CPicture::DrawRaster(CDC& dc, const CRect& rect, bool masked)
{
    CRasterColours colours(dc);
    if (!masked)
        return m_image->Draw(&dc, rect.left, rect.top, rect.Width(), rect.Height());
    // The image's own drawing copies through the mask; a printer keeps its stretch mode.
    const int mode = dc.GetStretchBltMode();
    const int drawn = m_image->Draw(&dc, rect.left, rect.top, rect.Width(), rect.Height());
    dc.SetStretchBltMode(mode);
    return drawn;
}

int CPicture::Draw(CDC& dc, const CRect& rect)
{
    switch (m_kind) {
    case kRaster: return DrawRaster(dc, rect, false);
    case kIcon:
        // A zero extent would draw the icon at its own size.
        return rect.Width() != 0 && rect.Height() != 0 &&
               dc.DrawIconEx(rect.left, rect.top, m_icon, rect.Width(), rect.Height());
    case kMetafile: return m_metafile->Draw(dc, rect) ? 1 : 0;
    default: return 0;
    }
}

int CPicture::DrawPart(CDC& dc, const CRect& dest, const CRect& source, std::uint32_t rop)
{
    if (m_kind != kRaster)
        return 0;
    // The source rectangle is inclusive, so left 0 and right 99 give a width of 100.
    const int sourceWidth = source.right - source.left + 1;
    const int sourceHeight = source.bottom - source.top + 1;
    if (sourceWidth <= 0 || sourceHeight <= 0 || dest.Width() == 0 || dest.Height() == 0)
        return 0;
    CRasterColours colours(dc);
    CPoint corners[2] = {dest.TopLeft(), dest.BottomRight()};
    // The destination is converted to device pixels so that it can be compared with the source
    // size. When it is smaller along either axis, HALFTONE is used instead of COLORONCOLOR.
    dc.LPtoDP(corners, 2);
    const bool shrinking =
        std::abs(corners[1].x - corners[0].x) < sourceWidth || std::abs(corners[1].y - corners[0].y) < sourceHeight;
    const int mode = dc.SetStretchBltMode(shrinking ? HALFTONE : COLORONCOLOR);
    // Halftone stretching wants the brush origin set after it.
    const CPoint origin = dc.GetBrushOrg();
    if (shrinking)
        dc.SetBrushOrg(0, 0);
    const CxImage& image = *m_image;
    const int rows = dc.StretchDIBits(dest.left, dest.top, dest.Width(), dest.Height(), source.left, source.top,
                                      sourceWidth, sourceHeight, DibData::Packed(image.GetDIB(), image.GetSize()),
                                      DIB_RGB_COLORS, rop);
    // The brush origin and the stretch mode go back to what the context had before.
    dc.SetBrushOrg(origin);
    dc.SetStretchBltMode(mode);
    // StretchDIBits returns the number of rows copied, so any positive count counts as drawn.
    return rows > 0 ? 1 : 0;
}

int CPicture::DrawSymbol(CDC& dc, int x, int y, const CPointStyle& style, int scale)
{
    const CSize anchor(style.anchorX, style.anchorY);
    switch (m_kind) {
    case kRaster: {
        CxImage& image = *m_image;
        const CRect rect = SymbolRect(dc, x, y, GetSize(), anchor);
        const bool keyed = (style.options & CPointStyle::kTransparentColour) != 0;
        const int index = image.GetTransIndex();
        const RGBQUAD colour = image.GetTransColor();
        // The style's colour becomes the transparent key. Palette images take the nearest palette
        // index; others take index 0 and the colour itself.
        if (keyed) {
            RGBQUAD key;
            key.rgbRed = static_cast<std::uint8_t>(GetRValue(style.color));
            key.rgbGreen = static_cast<std::uint8_t>(GetGValue(style.color));
            key.rgbBlue = static_cast<std::uint8_t>(GetBValue(style.color));
            if (image.GetPalette()) {
                image.SetTransIndex(image.GetNearestIndex(key));
            } else {
                image.SetTransIndex(0);
                image.SetTransColor(key);
            }
        }
        // Drawing is masked on printers and metafile contexts.
        const int drawn = DrawRaster(dc, rect, IsPrinterOrMetafile(dc));
        // The image's own key is restored after drawing, so the cached picture comes out unchanged
        // for other styles that use it.
        if (keyed) {
            image.SetTransIndex(index);
            // Palette pictures take their key from the palette; only 24-bit ones hold a colour.
            if (!image.GetPalette())
                image.SetTransColor(colour);
        }
        return drawn;
    }
    case kIcon: return Draw(dc, SymbolRect(dc, x, y, GetSize(), anchor));
    case kMetafile: {
        CSize size = GetSize();
        CSize at = anchor;
        const auto scaled = [&](int v) {
            // A style size of 10000 means the natural size, so 5000 halves it. When the picture
            // scales with the map, it is further multiplied by referenceScale over scale, so 10000
            // over 20000 halves it again. A scale of 0 skips this step.
            v = MulDiv(v, style.size, 10000);
            if ((style.options & CPointStyle::kScalesWithMap) && scale != 0)
                v = MulDiv(v, style.referenceScale, scale);
            return v;
        };
        size = CSize(scaled(size.cx), scaled(size.cy));
        at = CSize(scaled(at.cx), scaled(at.cy));
        // A zero size returns 0 instead of letting Draw fall back to the picture's own size.
        if (size.cx == 0 || size.cy == 0)
            return 0;
        return Draw(dc, SymbolRect(dc, x, y, size, at));
    }
    default: return 0;
    }
}

int DrawPictureSymbol(CDC& dc, int x, int y, const CPointStyle& style, int scale)
{
    // The picture comes from the symbol cache by the style's name, and a null result draws
    // nothing.
    CPicture* picture = SymbolPictureCache().Get(style.GetName());
    return picture ? picture->DrawSymbol(dc, x, y, style, scale) : 0;
}
