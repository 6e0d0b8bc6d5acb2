/*
 * Builds the texts of four georeference files that place a picture of width by height pixels over
 * a map extent, and writes each one at the picture's path with its own extension. The world text
 * gives the pixel size and the centre of the top-left pixel. The TAB and MET texts pair corner
 * pixels with extent corners, in degrees or metres as geographic says, and the NAV text adds the
 * centre pixel. WriteCrLfText writes each text with CRLF line ends, and WriteGeoreferenceFiles
 * returns how many of the four were written.
 */
#include "settings/GeoreferenceFiles.h"

#include "core/FileUtil.h"
#include "core/MapPoint.h"
#include "platform/NumberText.h"
#include "platform/Stream.h"

namespace {

// Degree texts as the map's own coordinate format 6 writes them.
constexpr int kDegreeForm = 6;

std::string ControlPoint(double x, double y, int column, int row, const char* label, const char* end)
{
    return FormatC("  (%10.10f,%10.10f) (%d,%d) Label \"%s\"%s\n", x, y, column, row, label, end);
}

} // namespace

std::string WorldFileText(const CMapRect& extent, int width, int height)
{
    // A zero size would divide by zero below, so no text is made.
    if (width < 1 || height < 1)
        return {};
    // a is one pixel's width in map units and e its height, with the sign of bottom minus top:
    // with left 0, right 1000 and width 500, a is 2 and the fifth line is 0 + 1 = 1.
    const double a = (extent.right - extent.left) / width;
    const double e = (extent.bottom - extent.top) / height;
    // The last two place the centre of the top-left pixel.
    return FormatC("%24.14f\n%24.14f\n%24.14f\n%24.14f\n%24.14f\n%24.14f", a, 0.0, 0.0, e, extent.left + a / 2,
                   extent.top + e / 2);
}

std::string TabFileText(const std::string& pictureName, const CMapRect& extent, int width, int height,
                        bool geographic)
{
    std::string text = "!table\n!version 300\n!charset WindowsBalticRim\n\nDefinition Table\n  File \"" +
                       pictureName + "\"\n  Type \"RASTER\"\n";
    // Corner pixels run to width - 1 and height - 1, so a width of 800 puts the right corners at
    // column 799; the last point ends without a comma.
    text += ControlPoint(extent.left, extent.top, 0, 0, "Pt 1", ",");
    text += ControlPoint(extent.right, extent.top, width - 1, 0, "Pt 2", ",");
    text += ControlPoint(extent.right, extent.bottom, width - 1, height - 1, "Pt 3", ",");
    text += ControlPoint(extent.left, extent.bottom, 0, height - 1, "Pt 4", "");
    text += geographic ? "  CoordSys Earth Projection 1, 104\n  Units \"degree\"\n"
                       : "  CoordSys NonEarth\n  Units \"m\"\n";
    return text;
}

std::string MetFileText(const std::string& pictureName, const CMapRect& extent, int width, int height,
                        bool geographic)
{
    std::string text = "\"" + pictureName + "\"\n";
    // A projected extent is written as plain numbers; a geographic one goes through CMapPoint's
    // degree texts.
    if (!geographic)
        return text + FormatC("(%10.10f, %10.10f) (%d,%d)\n(%10.10f, %10.10f) (%d,%d)\n", extent.left, extent.top, 0,
                              0, extent.right, extent.bottom, width - 1, height - 1);
    const CMapPoint topLeft(extent.left, extent.top), bottomRight(extent.right, extent.bottom);
    text += "(" + topLeft.FormatLongitude(kDegreeForm) + ", " + topLeft.FormatLatitude(kDegreeForm) + ") (0,0)\n";
    text += "(" + bottomRight.FormatLongitude(kDegreeForm) + ", " + bottomRight.FormatLatitude(kDegreeForm) + ") " +
            FormatC("(%d,%d)\n", width - 1, height - 1);
    return text;
}

std::string NavFileText(const CMapRect& extent, int width, int height)
{
    // lat1 and lat2 hold the x values, lon1 and lon2 the y values: the
    // readers of these files take them so.
    return FormatC("x1=0\ny1=0\nlat1=%6.5f\nlon1=%6.5f\nx2=%d\ny2=%d\nlat2=%6.5f\nlon2=%6.5f\nsx=%d\nsy=%d\n",
                   extent.left, extent.top, width - 1, height - 1, extent.right, extent.bottom, width / 2,
                   height / 2);
}

bool WriteCrLfText(const std::string& path, const std::string& text)
{
    std::string bytes;
    // This leaves room for about one added CR per 16 characters; the string grows if more are
    // needed.
    bytes.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return WriteFileAtomically(path, [&](CStream& stream) { return stream.WriteExact(bytes.data(), bytes.size()); });
}

int WriteGeoreferenceFiles(const std::string& picturePath, const CMapRect& extent, int width, int height,
                           bool geographic)
{
    // A picture without pixels has no pixel to place.
    if (width < 1 || height < 1)
        return 0;
    // Only the file name, without its folder, goes into the TAB and MET texts.
    const std::string name = GetPathFileName(picturePath);
    const std::pair<const char*, std::string> files[] = {
        {".WLD", WorldFileText(extent, width, height)},
        {".TAB", TabFileText(name, extent, width, height, geographic)},
        {".MET", MetFileText(name, extent, width, height, geographic)},
        {".NAV", NavFileText(extent, width, height)},
    };
    int written = 0;
    // A failed file does not stop the rest, so the count runs from 0 to 4.
    for (const auto& [extension, text] : files)
        written += WriteCrLfText(MakePathWithExtension(picturePath, extension), text) ? 1 : 0;
    return written;
}
