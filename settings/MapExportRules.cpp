/*
 * Turns the values of the map export settings dialog into a picture size, a preview, a check and
 * the settings the export runs with. ExportViewInfo reads what the rules need of the view once, so
 * every function after it works on plain values. The Apply functions fill the values from the
 * combo choices. ComputeExportPreview and CheckExportValues both measure the picture through
 * PictureSizeOf, and ExportSettingsFrom takes its pixel size from the preview. LastMapExportValues
 * keeps the values of the last OK for the rest of the run.
 */
#include "settings/MapExportRules.h"

#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "platform/Codepage.h"
#include "platform/NumberText.h"
#include "settings/MapExport.h"
#include "shell/FieldText.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace {

// The dpi of resolution choices 1 to 5, in list order. Choice 0 is the screen's, and any later
// choice is the typed value.
constexpr unsigned kListedDpi[] = {72, 96, 150, 200, 300};
// The denominators of scale choices 1 to 11, in list order.
constexpr double kListedScales[] = {500, 1000, 2000, 5000, 10000, 20000, 50000, 100000, 200000, 500000, 1000000};

// The messages of the faults that name no range.
constexpr std::pair<MapExportFault, const char*> kFaultTexts[] = {
    {kExportNoScale, "Mastelio vardiklis turi būti didesnis už 0."},
    {kExportRightNotPastLeft, "Dešinė riba turi būti didesnė už kairę."},
    {kExportTopNotAboveBottom, "Viršutinė riba turi būti didesnė už apatinę."},
    {kExportPictureTooSmall, "Piešinio dydis būtų 0 taškų: pakeiskite rezoliuciją, mastelį arba ribas."},
    {kExportPictureTooLarge, "Piešinys būtų per didelis: pakeiskite rezoliuciją, mastelį arba ribas."},
};

// True when any combo is off its first entry, so the picture no longer simply copies the view's
// client area.
bool AnyChoice(const CMapExportValues& values)
{
    return values.resolutionChoice != 0 || values.scaleChoice != 0 || values.extentChoice != 0;
}

// The picture's size by the values, or what keeps it from having one.
struct CPictureSize {
    MapExportFault fault = kExportValuesFine;
    int width = 0;
    int height = 0;
};

// With every choice at its first entry, only dpi and scale are checked and the picture is the
// client size. Otherwise the extent's map width is divided by the map units per thousandth of an
// inch, giving thousandths of an inch. Multiplying by dpi * 0.001 turns that into pixels, and
// adding 0.5 rounds. For example, a width of 1000 with a factor of 1 and the view's own scale is
// one inch, so at 96 dpi w is 96.5 and gives 96 pixels.
CPictureSize PictureSizeOf(const CMapExportValues& values, const CExportViewInfo& view)
{
    // Negated so that a NaN is refused too.
    if (!(values.dpi > 0))
        return {kExportNoResolution};
    if (!(values.scale > 0))
        return {kExportNoScale};
    // The edges are not checked on this path, because the client size does not use them.
    if (!AnyChoice(values))
        return {kExportValuesFine, view.client.cx, view.client.cy};
    if (!(values.right > values.left))
        return {kExportRightNotPastLeft};
    if (!(values.top > values.bottom))
        return {kExportTopNotAboveBottom};
    // The factor is rescaled from the view's denominator to the chosen one. For example, a view at
    // 1:1000 exported at 1:2000 doubles the factor, which halves the picture. With no view scale
    // the factor stays as it is. A zero factor makes the size infinite, and the check below
    // refuses it.
    double factorX = std::fabs(view.printScaleX), factorY = std::fabs(view.printScaleY);
    if (view.scale > 0) {
        factorX /= view.scale / values.scale;
        factorY /= view.scale / values.scale;
    }
    const double w = (values.right - values.left) / factorX * values.dpi * 0.001 + 0.5;
    const double h = (values.top - values.bottom) / factorY * values.dpi * 0.001 + 0.5;
    // Sizes no int holds are no picture.
    if (!(w >= 0 && h >= 0 && w < 2e9 && h < 2e9))
        return {kExportPictureTooLarge};
    return {kExportValuesFine, static_cast<int>(w), static_cast<int>(h)};
}

// Faults with a range build their message through IntFieldMessage. Every other fault looks up its
// fixed text and converts it from UTF-8 to code page 1257. A fault in neither group gets an empty
// message.
std::string FaultMessage(MapExportFault fault, const CPictureSize& size)
{
    switch (fault) {
    case kExportValuesFine:
        return {};
    case kExportNoResolution:
        return IntFieldMessage(true, 1, kMostDpi);
    // A tile takes at least one pixel: the grid's range shrinks to the picture's.
    case kExportTooManyColumns:
        // For example, a picture 40 pixels wide allows 1 to 40 columns, and one 500 pixels wide
        // allows 1 to 99.
        return IntFieldMessage(true, 1, std::min(kMostTiles, size.width));
    case kExportTooManyRows:
        return IntFieldMessage(true, 1, std::min(kMostTiles, size.height));
    default:
        break;
    }
    for (const auto& [known, text] : kFaultTexts)
        if (known == fault)
            return Utf8ToCp1257(text);
    return {};
}

} // namespace

CExportViewInfo ExportViewInfo(const CDrelView& view)
{
    CExportViewInfo info;
    info.client = view.GetClientSize();
    info.screenDpi = view.GetLogPixelsX();
    info.scale = view.GetScaleDenominator();
    info.printScaleX = view.GetPrintScaleX();
    info.printScaleY = view.GetPrintScaleY();
    info.visible = view.GetMapExtent();
    info.limits = view.GetDocument().Settings().limits;
    return info;
}

// A negative screen dpi becomes 0, which PictureSizeOf then refuses as no resolution. The user's
// choice (6), and any number outside the list, keeps the typed value.
unsigned ResolutionOfChoice(int choice, unsigned typed, int screenDpi)
{
    if (choice == 0)
        return static_cast<unsigned>(std::max(screenDpi, 0));
    if (choice >= 1 && choice <= static_cast<int>(std::size(kListedDpi)))
        return kListedDpi[choice - 1];
    return typed;
}

// For choice 0, a view scale of 100 or more is rounded to a whole number, so 1234.6 gives 1235. A
// smaller one is cut to three significant digits through text, so 12.345 gives 12.3.
double ScaleOfChoice(int choice, double typed, double viewScale)
{
    if (choice == 0) {
        if (viewScale >= 100)
            return std::floor(viewScale + 0.5);
        return AtofC(FormatC("%1.3g", viewScale));
    }
    if (choice >= 1 && choice <= static_cast<int>(std::size(kListedScales)))
        return kListedScales[choice - 1];
    return typed;
}

void ApplyResolutionChoice(CMapExportValues& values, const CExportViewInfo& view)
{
    values.dpi = ResolutionOfChoice(values.resolutionChoice, values.dpi, view.screenDpi);
}

void ApplyScaleChoice(CMapExportValues& values, const CExportViewInfo& view)
{
    values.scale = ScaleOfChoice(values.scaleChoice, values.scale, view.scale);
}

// For the user's extent, or any unknown choice, the typed edges stay as they are. Choice 0 copies
// the visible extent and choice 1 copies the map's limits.
void ApplyExtentChoice(CMapExportValues& values, const CExportViewInfo& view)
{
    if (values.extentChoice != 0 && values.extentChoice != 1)
        return;
    const CMapRect& extent = values.extentChoice == 0 ? view.visible : view.limits;
    values.left = extent.left;
    values.right = extent.right;
    values.bottom = extent.bottom;
    values.top = extent.top;
}

// Points are inserted every three digits counting from the right, and the loop stops before the
// first digit. For example, "1500000" gets a point at 4 and then at 1, giving "1.500.000", while
// "999" is left unchanged.
std::string FormatByteCount(unsigned long long count)
{
    std::string text = std::to_string(count);
    for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(text.size()) - 3; at > 0; at -= 3)
        text.insert(static_cast<size_t>(at), 1, '.');
    return text;
}

// When the values have a fault, the preview stays empty with a width of 0. The size text gives
// centimetres as pixels * 2.54 / dpi. The byte count is for a single tile: width / columns by
// height / rows, at 3 bytes per pixel for RGB and 1 byte for 256 colours. For example, 1000x600
// pixels in 3 columns and 2 rows gives 333 * 300 * 3, which shows as "299.700".
CExportPreview ComputeExportPreview(const CMapExportValues& values, const CExportViewInfo& view)
{
    CExportPreview preview;
    const CPictureSize size = PictureSizeOf(values, view);
    if (size.fault != kExportValuesFine)
        return preview;
    const int width = size.width, height = size.height;
    preview.width = width;
    preview.height = height;
    preview.sizeText = FormatC("%dx%d piks. (%3.1fx%3.1f cm)", width, height, width * 2.54 / values.dpi,
                               height * 2.54 / values.dpi);
    // Counted in 64 bits, a tile of any size has its count: the bigger the
    // picture, the more the user needs to see what it takes. Unsigned, as
    // three bytes a pixel of the largest picture pass the signed range.
    const int columns = std::max(values.columns, 1), rows = std::max(values.rows, 1);
    const unsigned long long tileWidth = static_cast<unsigned>(width / columns);
    const unsigned long long tileHeight = static_cast<unsigned>(height / rows);
    preview.bytesText = FormatByteCount(tileWidth * tileHeight * (values.colourIndex == 0 ? 3u : 1u));
    return preview;
}

// A metafile is not too large, since it has no pixels. For a picture whose size passed, a side
// under one pixel is checked first, then more columns than pixels across, then more rows than
// pixels down.
CExportValuesCheck CheckExportValues(const CMapExportValues& values, const CExportViewInfo& view, bool picture)
{
    CExportValuesCheck check;
    const CPictureSize size = PictureSizeOf(values, view);
    check.fault = size.fault;
    if (!picture && check.fault == kExportPictureTooLarge)
        check.fault = kExportValuesFine;
    if (picture && check.fault == kExportValuesFine) {
        if (size.width < 1 || size.height < 1)
            check.fault = kExportPictureTooSmall;
        else if (values.columns > size.width)
            check.fault = kExportTooManyColumns;
        else if (values.rows > size.height)
            check.fault = kExportTooManyRows;
    }
    check.message = FaultMessage(check.fault, size);
    return check;
}

// The dpi is capped at kMostDpi so that it fits an int. The scale is passed only when a switch is
// on; otherwise it stays 0, which means the view's scale. Only colour index 1 asks for 8 bits, and
// a transparent background sets the metafile option to 0.
CExportSettings ExportSettingsFrom(const CMapExportValues& values, const CExportViewInfo& view)
{
    CExportSettings settings;
    settings.useResolution = values.resolutionChoice != 0;
    settings.useSize = values.scaleChoice != 0;
    settings.useExtent = values.extentChoice != 0;
    settings.extent = CMapRect(values.left, values.top, values.right, values.bottom);
    const CExportPreview preview = ComputeExportPreview(values, view);
    settings.width = preview.width;
    settings.height = preview.height;
    settings.dpi = static_cast<int>(std::min<unsigned>(values.dpi, kMostDpi));
    settings.scale = settings.UsesOwnPicture() ? values.scale : 0;
    settings.colourReduction = values.colourIndex == 1 ? 1 : 0;
    settings.columns = values.columns;
    settings.rows = values.rows;
    settings.georeference = values.georeference;
    settings.metafileOption = values.transparent ? 0 : 1;
    return settings;
}

// The function-local static is created with its default values on the first call, and it is the
// one set shared for the whole run.
CMapExportValues& LastMapExportValues()
{
    static CMapExportValues values;
    return values;
}
