/*
 * Draws map point symbols of three kinds: library symbols, characters of a symbol font, and
 * pictures passed on to DrawPictureSymbol. Library symbols are drawn shapes for the low numbers,
 * icons from the icon library, or .ico files from the Symbols folder for numbers with the
 * kIconFileSymbol bit. The single library from SymbolLibrary() holds the shared GDI state: four
 * fill brushes, pens sized to the symbol unit, a use-counted cache of library icons, the scanned
 * icon files, the last font made and the faces found missing. Each public entry calls Initialise
 * first. Release undoes it, so the next call rebuilds the state.
 */
#include "render/SymbolLibrary.h"

#include "core/DeviceGeometry.h"
#include "core/FileUtil.h"
#include "layers/PointStyle.h"
#include "platform/AppFolders.h"
#include "platform/Codepage.h"
#include "platform/DC.h"
#include "platform/UserServices.h"
#include "render/IconLibrary.h"
#include "render/LabelPainter.h"
#include "render/Picture.h"
#include "render/SavedDC.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// "The symbol font %1 is not installed: its symbols are not drawn."
constexpr int kFontNotInstalled = 61920;

// These are the fills of shapes 0..23, picked by symbol % 4: symbol 6 is magenta, symbol 13 green.
const COLORREF kBrushColours[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 0, 255), RGB(0, 255, 255)};

bool IsDrawnShape(int symbol)
{
    // Symbols 0..23 and 25..29 are drawn with GDI; 24 and every other number are looked up as
    // icons.
    return (symbol >= 0 && symbol < 24) || (symbol >= 25 && symbol <= 29);
}

// The size k of each drawn shape, in 32nds of the unit.
int ShapeSize(int symbol)
{
    // The groups are: 0..3 and 8..11 take 7, 4..7 and 16..19 take 10, 12..15 take 15, 20..23 take
    // 5. With a 32-pixel unit, symbol 12 is 15 pixels wide.
    if (symbol < 4 || (symbol >= 8 && symbol < 12))
        return 7;
    if (symbol < 8 || (symbol >= 16 && symbol < 20))
        return 10;
    if (symbol < 16)
        return 15;
    if (symbol < 24)
        return 5;
    switch (symbol) {
    case 25: return 8;
    case 26: return 12;
    case 27: return 3;
    default: return 4;
    }
}

CPen BlackPen(int width)
{
    return CPen(PS_SOLID, width, RGB(0, 0, 0));
}

std::string UpperFace(const std::string& face)
{
    // Upper-casing in code page 1257 lets the missing-face set match a face whatever its letter
    // case.
    std::string upper = face;
    for (char& c : upper)
        c = static_cast<char>(Cp1257ToUpper(static_cast<unsigned char>(c)));
    return upper;
}

} // namespace

CSymbolLibrary::CSymbolLibrary() = default;

CSymbolLibrary::~CSymbolLibrary()
{
    Release();
}

CSymbolLibrary& SymbolLibrary()
{
    static CSymbolLibrary library;
    return library;
}

void CSymbolLibrary::Initialise()
{
    // Only the first call after construction or Release does any work.
    if (m_initialised)
        return;
    m_initialised = true;
    for (int i = 0; i < 4; ++i)
        m_brushes[i].CreateSolidBrush(kBrushColours[i]);
    // Indexes from 0x8000 on name icon files.
    m_libraryIconCount = std::clamp(IconLibrary().GetIconCount(), 0, kIconFileSymbol);
    m_iconCache.clear();
    m_iconCache.reserve(kIconCacheSize);
}

void CSymbolLibrary::Release()
{
    FreeIcons();
    for (CBrush& brush : m_brushes)
        brush.DeleteObject();
    m_pens = ShapePens();
    m_iconCache.clear();
    // -1 keeps the fast path of GetLibraryIcon from matching, because library lookups only ever
    // pass numbers of 0 and above.
    m_lastSymbol = -1;
    m_lastEntry = 0;
    m_libraryIconCount = 0;
    m_font.DeleteObject();
    m_logFont = LOGFONT();
    m_missingFaces.clear();
    m_initialised = false;
}

void CSymbolLibrary::FreeIcons()
{
    // Clearing the list and the flag makes the next ScanIconFiles read the folder again.
    m_iconFiles.clear();
    m_iconFilesScanned = false;
}

int CSymbolLibrary::ScanIconFiles()
{
    Initialise();
    if (m_iconFilesScanned)
        return static_cast<int>(m_iconFiles.size());
    // The flag is set before scanning, so a folder with no icons is not scanned at every call.
    m_iconFilesScanned = true;
    // Found at each scan: the user's folder may have come since the last.
    m_symbolsFolder = FindProgramFile("Symbols/");
    for (const std::string& name : FindMatchingFiles(m_symbolsFolder + "*.ico")) {
        const int n = IconFileNumber(name);
        // Only numbers 1..kMaxIconFileNumber are listed, and a file's symbol is the flag bit ORed
        // with its number.
        if (n >= 1 && n <= kMaxIconFileNumber)
            m_iconFiles.push_back({kIconFileSymbol | n, name, CIcon(), false});
    }
    // Two files of one number are both listed, in name order.
    std::sort(m_iconFiles.begin(), m_iconFiles.end(), [](const IconFile& a, const IconFile& b) {
        // The sort lets GetIcon binary-search the list; of two files with one number, lower_bound
        // finds the first by name.
        return a.symbol != b.symbol ? a.symbol < b.symbol : a.fileName < b.fileName;
    });
    return static_cast<int>(m_iconFiles.size());
}

int CSymbolLibrary::GetSymbolCount()
{
    Initialise();
    // Only files already scanned are counted, so before ScanIconFiles this is the library count
    // alone.
    return m_libraryIconCount + static_cast<int>(m_iconFiles.size());
}

int CSymbolLibrary::GetSymbolId(int index)
{
    Initialise();
    if (index < 0)
        return -1;
    // Library icons come first, then the sorted icon files: with 100 library icons, index 102
    // gives the third file's symbol.
    if (index < m_libraryIconCount)
        return index;
    const std::size_t file = static_cast<std::size_t>(index - m_libraryIconCount);
    return file < m_iconFiles.size() ? m_iconFiles[file].symbol : -1;
}

CIcon CSymbolLibrary::GetIcon(int symbol)
{
    Initialise();
    if (symbol < 0)
        return CIcon();
    // A number without the flag bit is a library icon index.
    if (!(symbol & kIconFileSymbol))
        return GetLibraryIcon(symbol);
    ScanIconFiles();
    auto entry = std::lower_bound(m_iconFiles.begin(), m_iconFiles.end(), symbol,
                                  [](const IconFile& f, int s) { return f.symbol < s; });
    if (entry == m_iconFiles.end() || entry->symbol != symbol)
        return CIcon();
    // The file is the one listed, so "0042.ico" serves symbol 42 as "42.ico" would.
    if (!entry->tried) {
        // The flag is set before loading, so a file that fails is not read again; its empty icon
        // is returned each time.
        entry->tried = true;
        entry->icon.LoadFile(m_symbolsFolder + entry->fileName);
    }
    return entry->icon;
}

CIcon CSymbolLibrary::GetLibraryIcon(int symbol)
{
    // The symbol drawn last is served without a search. The size check rejects an index left over
    // from a cleared cache.
    if (symbol == m_lastSymbol && m_lastEntry < static_cast<int>(m_iconCache.size())) {
        ++m_iconCache[m_lastEntry].useCount;
        return m_iconCache[m_lastEntry].icon;
    }
    for (std::size_t i = 0; i < m_iconCache.size(); ++i)
        if (m_iconCache[i].symbol == symbol) {
            ++m_iconCache[i].useCount;
            m_lastSymbol = symbol;
            m_lastEntry = static_cast<int>(i);
            return m_iconCache[i].icon;
        }
    CIcon icon;
    // Numbers past the library count and failed extractions return an empty icon and take no cache
    // entry.
    if (symbol >= m_libraryIconCount || !IconLibrary().ExtractIcon(symbol, icon))
        return CIcon();
    int entry;
    if (static_cast<int>(m_iconCache.size()) < kIconCacheSize) {
        entry = static_cast<int>(m_iconCache.size());
        m_iconCache.emplace_back();
    } else {
        // The least used, never the one drawn last; the first of equals.
        entry = -1;
        // In a full cache, the entry with the smallest useCount other than m_lastEntry is
        // replaced, and the newcomer starts at 1. With counts 5, 1, 1 and entry 1 drawn last,
        // entry 2 is chosen.
        for (int i = 0; i < kIconCacheSize; ++i)
            if (i != m_lastEntry && (entry < 0 || m_iconCache[i].useCount < m_iconCache[entry].useCount))
                entry = i;
    }
    m_iconCache[entry] = {icon, symbol, 1};
    m_lastSymbol = symbol;
    m_lastEntry = entry;
    return icon;
}

CSize CSymbolLibrary::GetSymbolUnit(const CDC& dc)
{
    // The unit is kUnitPixels device pixels in logical units. In a mapped mode, a unit under 200
    // is raised to kMinPrintUnit.
    CSize unit(kUnitPixels, kUnitPixels);
    dc.DPtoLP(&unit);
    if (dc.GetMapMode() != MM_TEXT && unit.cx < 200)
        unit = CSize(kMinPrintUnit, kMinPrintUnit);
    return unit;
}

int CSymbolLibrary::DrawPointStyle(CDC& dc, int x, int y, const CPointStyle& style, int scale)
{
    switch (style.kind) {
    case CPointStyle::kLibrary: return DrawSymbol(dc, x, y, style.symbol);
    case CPointStyle::kFontCharacter: return DrawFontSymbol(dc, x, y, style, scale);
    case CPointStyle::kPicture: return DrawPictureSymbol(dc, x, y, style, scale);
    default: return 0;
    }
}

int CSymbolLibrary::DrawSymbol(CDC& dc, int x, int y, int symbol)
{
    Initialise();
    if (IsDrawnShape(symbol))
        return DrawShape(dc, x, y, symbol) ? 1 : 0;
    const CIcon icon = GetIcon(symbol);
    if (!icon.GetSafeHandle())
        return 0;
    const CSize unit = GetSymbolUnit(dc);
    // The icon is stretched to one unit square centred on (x, y).
    return dc.DrawIconEx(x - unit.cx / 2, y - unit.cy / 2, icon, unit.cx, unit.cy) ? 1 : 0;
}

const CSymbolLibrary::ShapePens& CSymbolLibrary::PensFor(int unit)
{
    // Pens are rebuilt only when the unit changes, and their widths are fractions of it: a unit of
    // 96 gives outline 2, cross 4, diamond 4 and spokes 2.
    if (m_pens.unit != unit) {
        m_pens.unit = unit;
        m_pens.outline = BlackPen(unit / 48);
        m_pens.cross = BlackPen(unit / 22);
        m_pens.diamond = BlackPen(unit / 23);
        m_pens.spokes = BlackPen(unit / 44);
    }
    return m_pens;
}

bool CSymbolLibrary::DrawShape(CDC& dc, int x, int y, int symbol)
{
    const CSize unit = GetSymbolUnit(dc);
    const int k = ShapeSize(symbol);
    // Centred in device pixels, so every shape of a size covers the same pixels.
    CPoint centre(x, y);
    // The shape is k/32 of the unit: k 7 on a unit of 32 gives 7.
    CSize size(k * unit.cx / 32, k * unit.cy / 32);
    dc.LPtoDP(&centre);
    dc.LPtoDP(&size);
    // The right edge is left plus size, so the width is exact: size 7 about centre 100 spans
    // 97..104.
    CRect r(centre.x - size.cx / 2, centre.y - size.cy / 2, centre.x - size.cx / 2 + size.cx,
            centre.y - size.cy / 2 + size.cy);
    dc.DPtoLP(&r);
    const CPoint middle((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const CPoint corners[4] = {r.TopLeft(), {r.right, r.top}, r.BottomRight(), {r.left, r.bottom}};

    const ShapePens& pens = PensFor(unit.cx);
    CSavedDC saved(dc);
    dc.SelectObject(pens.outline);
    // Shapes 0..23 take the coloured brushes and 25..29 white; 27 and 28 replace it with black
    // below.
    dc.SelectObject(symbol < 24 ? m_brushes[symbol % 4] : CBrush::FromStock(WHITE_BRUSH));
    bool drawn = true;
    switch (symbol) {
    // Lines from the middle to the four corners make a cross with the thicker cross pen.
    case 25:
        dc.SelectObject(pens.cross);
        for (const CPoint& corner : corners) {
            dc.MoveTo(middle);
            dc.LineTo(corner);
        }
        break;
    // A diamond through the edge midpoints, with spokes halfway to each corner.
    case 26: {
        const CPoint diamond[4] = {{middle.x, r.top}, {r.right, middle.y}, {middle.x, r.bottom}, {r.left, middle.y}};
        dc.SelectObject(pens.diamond);
        drawn = dc.Polygon(diamond, 4);
        dc.SelectObject(pens.spokes);
        for (const CPoint& corner : corners) {
            dc.MoveTo(middle);
            dc.LineTo(middle.x + (corner.x - middle.x) / 2, middle.y + (corner.y - middle.y) / 2);
        }
        break;
    }
    // Solid black discs, 3 and 4 thirty-seconds of the unit wide.
    case 27:
    case 28:
        dc.SelectObject(CBrush::FromStock(BLACK_BRUSH));
        dc.SelectObject(CPen::FromStock(BLACK_PEN));
        drawn = dc.Ellipse(r);
        break;
    case 29: drawn = dc.Rectangle(r); break;
    default:
        // Symbols 0..3 are rectangles, 4..7 triangles with the apex on r.top, and 8..23 ellipses.
        if (symbol < 4) {
            drawn = dc.Rectangle(r);
        } else if (symbol < 8) {
            const CPoint triangle[3] = {{middle.x, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
            drawn = dc.Polygon(triangle, 3);
        } else {
            drawn = dc.Ellipse(r);
        }
        break;
    }
    return drawn;
}

bool CSymbolLibrary::HasFace(const std::string& face)
{
    // A face found missing is kept upper-cased, so its warning shows once until Release and later
    // calls skip the font lookup.
    const std::string upper = UpperFace(face);
    if (m_missingFaces.count(upper))
        return false;
    if (CFont::IsFaceInstalled(face))
        return true;
    m_missingFaces.insert(upper);
    AppMessageBoxArg(kFontNotInstalled, face, MB_OK | MB_ICONWARNING);
    return false;
}

int CSymbolLibrary::DrawFontSymbol(CDC& dc, int x, int y, const CPointStyle& style, int scale)
{
    Initialise();
    // Only single-byte codes 32..255 are drawn.
    if (style.symbol < 32 || style.symbol > 255)
        return 0;
    const std::string face = style.GetName();
    if (face.empty())
        return 0;
    int height = style.size;
    // A symbol that scales with the map grows as the denominator shrinks: size 100 with reference
    // 10000 drawn at 5000 becomes 200.
    if ((style.options & CPointStyle::kScalesWithMap) && scale != 0)
        height = MulDiv(height, style.referenceScale, scale);
    // The size is taken in tenths of a point. On screen the height is dpi × size / 720, so 96 dpi
    // and 100 give 13; mapped modes use 1000 units per inch.
    height = MulDiv(dc.GetMapMode() == MM_TEXT ? dc.GetDeviceCaps(LOGPIXELSY) : 1000, height, 720);
    if (height == 0)
        return 0;

    LOGFONT logFont;
    logFont.lfHeight = height;
    logFont.lfEscapement = logFont.lfOrientation = style.angle;
    logFont.lfWeight = (style.options & CPointStyle::kBold) ? FW_BOLD : FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfQuality = ANTIALIASED_QUALITY;
    std::strncpy(logFont.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    // The face check and CreateFontIndirect run only when the description differs from the last
    // font made.
    if (!m_font.GetSafeHandle() || std::memcmp(&logFont, &m_logFont, sizeof logFont) != 0) {
        // A face that is not there would draw its codes as letters of another.
        if (!HasFace(face))
            return 0;
        m_font.CreateFontIndirect(logFont);
        m_logFont = logFont;
    }

    CSavedDC saved(dc);
    dc.SelectObject(m_font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    const std::string text(1, static_cast<char>(style.symbol));
    const CSize extent = dc.GetTextExtent(text);
    // The cell's top-left corner, half the extent above and left of (x, y), is rotated about (x,
    // y), so a turned character stays centred.
    CPoint corner = RotatePoint(CPoint(x, y), CPoint(x - extent.cx / 2, y - extent.cy / 2), style.angle);

    const bool shadow = (style.options & CPointStyle::kShadow) != 0;
    const bool halo = (style.options & (CPointStyle::kWhiteHalo | CPointStyle::kBlackHalo)) != 0;
    if (shadow || halo) {
        const int s = style.size;
        // The offset is a fraction of the height that depends on the size: size 100 with height
        // 133 gives 133/100/20 = 0. hx and hy then raise it to at least one device pixel.
        int h = s <= 80 ? height / s / 10 : s <= 160 ? height / s / 20 : height / 40;
        CSize pixel(1, 1);
        dc.DPtoLP(&pixel);
        const int hx = std::max(h, std::abs(pixel.cx));
        const int hy = std::max(h, std::abs(pixel.cy));
        // The round trip through device units snaps the corner to a whole pixel, so the offset
        // copies line up with the main character.
        dc.LPtoDP(&corner);
        dc.DPtoLP(&corner);
        if (shadow) {
            // With a halo too, the shadow lies two offsets away so that it shows beyond the halo.
            const int k = halo ? 2 : 1;
            const COLORREF before = dc.SetTextColor(RGB(128, 128, 128));
            dc.TextOut(corner.x + k * hx, corner.y + k * hy, text);
            dc.SetTextColor(before);
        }
        if (halo) {
            const COLORREF colour = (style.options & CPointStyle::kWhiteHalo) ? RGB(255, 255, 255) : RGB(0, 0, 0);
            DrawTextAround(dc, corner.x, corner.y, text, colour, hx, hy);
        }
    }
    // The top byte of the colour is masked off so the text gets a plain RGB value.
    dc.SetTextColor(style.color & 0xFFFFFF);
    dc.TextOut(corner.x, corner.y, text);
    return 1;
}
