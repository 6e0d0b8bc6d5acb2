/*
 * Exports the map view to a picture or a metafile. ExportMap settles the file type from the typed
 * extension or the dialog's filter and lets the user edit the kept settings. WriteMapExport then
 * either writes one metafile, or plans tiles with PlanExportTiles and draws each with
 * DrawViewToImage, saves it with SavePicture and adds georeference files when asked. Tiles split
 * the chosen extent and pixel size into rows × columns pieces of whole pixels. The filter index
 * and the settings are function-local statics, so choices carry over between exports in one run.
 */
#include "settings/MapExport.h"

#include "core/FileUtil.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "platform/Codepage.h"
#include "platform/DC.h"
#include "platform/UserServices.h"
#include "render/DibImage.h"
#include "settings/GeoreferenceFiles.h"

namespace {

enum ExportMessage : int {
    kNoMemory = 1005,
    kCannotOpenFile = 1007,
};

// Indexed by type - 1, in the same order as the types and kMapExportFilter.
constexpr const char* kExtensions[] = {"bmp", "wmf", "emf", "png", "jpg", "tif"};

// What the map view's window shows under the map.
constexpr COLORREF kBackground = RGB(255, 255, 255);

constexpr char kNoPicture[] = "Žemėlapis neeksportuotas: piešinio ar jo dalies dydis būtų mažesnis nei vienas taškas.";

// Returns 0 for metafile types and unknown types, which are not pictures.
int SavePicture(CDibImage& image, int type, const std::string& path)
{
    switch (type) {
    case kExportBmp:
        return image.SaveBmp(path);
    case kExportPng:
        return image.SavePng(path);
    case kExportJpeg:
        return image.SaveJpeg(path);
    case kExportTiff:
        return image.SaveTiff(path);
    default:
        return 0;
    }
}

// A null extent leaves the view's own extent in force. A failure is reported here, so callers only
// pass the result on.
bool WriteMetafile(CDrelView& view, const std::string& path, int type, const CExportSettings& settings)
{
    const CMapRect* extent = settings.useExtent ? &settings.extent : nullptr;
    const int written = type == kExportWmf
                            ? view.ExportMetafile(path, extent, settings.scale, settings.metafileOption)
                            : view.ExportEnhMetafile(path, extent, settings.scale, settings.metafileOption);
    if (!written)
        AppMessageBoxArg(kCannotOpenFile, path);
    return written != 0;
}

} // namespace

const char kMapExportFilter[] =
    "Windows Bitmap (*.bmp)|*.bmp|Windows Metafile (*.wmf)|*.wmf|Enhanced Metafile (*.emf)|*.emf|"
    "Portable Network Graphics (*.png)|*.png|JPEG File (*.jpg)|*.jpg|Tag Image File Format (*.tif)|*.tif||";

// Null for any type outside kExportBmp..kExportTiff; callers use this as the test for a known
// type.
const char* MapExportExtension(int type)
{
    return type >= kExportBmp && type <= kExportTiff ? kExtensions[type - 1] : nullptr;
}

bool IsMetafileExport(int type)
{
    return type == kExportWmf || type == kExportEmf;
}

int MapExportLayout(int type)
{
    return IsMetafileExport(type) ? kMetafileExportLayout : kPictureExportLayout;
}

// Only the file name's extension is read, so a dot in a folder name does not count. "jpeg" and
// "tiff" map to their short forms; an unknown extension, or none, gives 0.
int MapExportTypeOfName(const std::string& path)
{
    std::string extension = GetPathExtension(GetPathFileName(path));
    if (EqualsNoCase1257(extension, "jpeg"))
        extension = "jpg";
    else if (EqualsNoCase1257(extension, "tiff"))
        extension = "tif";
    for (int type = kExportBmp; type <= kExportTiff; ++type)
        if (EqualsNoCase1257(extension, kExtensions[type - 1]))
            return type;
    return 0;
}

std::string WithExportExtension(const std::string& path, int type)
{
    const char* extension = MapExportExtension(type);
    return extension ? MakePathWithExtension(path, std::string(".") + extension) : path;
}

// True when finite with positive width and height; map y grows upward, so top must be above
// bottom.
bool IsExportExtent(const CMapRect& extent)
{
    return extent.IsFinite() && extent.right > extent.left && extent.top > extent.bottom;
}

// Empty when no tile can be made. A single tile keeps the path; otherwise tiles come row by row
// from the top, each with the same pixel size.
std::vector<CExportTile> PlanExportTiles(const CExportSettings& settings, CSize client, const CMapRect& viewExtent,
                                         const std::string& path)
{
    const bool own = settings.UsesOwnPicture();
    int width = own ? settings.width : client.cx;
    int height = own ? settings.height : client.cy;
    // Off, the settings' extent is no extent at all: the view's stands.
    CMapRect extent = settings.useExtent ? settings.extent : viewExtent;
    const int columns = std::max(settings.columns, 1), rows = std::max(settings.rows, 1);
    // A tile under one pixel, or over no map, is no picture: the drawing
    // would take the window's size and the side files divide by it.
    if (width < columns || height < rows || !IsExportExtent(extent))
        return {};
    // Pixels that do not divide evenly are cut, and the extent shrinks in proportion. Width 1000
    // over 3 columns cuts to 999, moves right to left + 999/1000 of the width, and gives tiles 333
    // pixels wide.
    if (width % columns) {
        const int cut = columns * (width / columns);
        extent.right = extent.left + cut * (extent.right - extent.left) / width;
        width = cut;
    }
    if (height % rows) {
        const int cut = rows * (height / rows);
        // Rows are cut from the bottom, so the top edge stays where it was.
        extent.bottom = extent.top - cut * (extent.top - extent.bottom) / height;
        height = cut;
    }
    if (columns == 1 && rows == 1)
        return {CExportTile{path, extent, width, height}};
    const double tileWidth = (extent.right - extent.left) / columns, tileHeight = (extent.top - extent.bottom) / rows;
    const std::string extension = GetPathExtension(GetPathFileName(path));
    std::vector<CExportTile> tiles;
    tiles.reserve(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            CExportTile tile;
            // Row and column, counted from 1, are added to the name: "map.png" gives "map_2_3.png"
            // for row 2, column 3.
            tile.path = MakePathWithExtension(path, "_" + std::to_string(i + 1) + "_" + std::to_string(j + 1) +
                                                        (extension.empty() ? "" : "." + extension));
            // i counts down from the top, so row 1 is the northern strip.
            tile.extent = CMapRect(extent.left + j * tileWidth, extent.top - i * tileHeight,
                                   extent.left + (j + 1) * tileWidth, extent.top - (i + 1) * tileHeight);
            tile.width = width / columns;
            tile.height = height / rows;
            tiles.push_back(std::move(tile));
        }
    return tiles;
}

// Without a positive width and height, the picture takes the view's client size. The bitmap is
// filled with the window's background and then drawn on.
bool DrawViewToImage(CDrelView& view, CDibImage& image, const CRenderOptions& options)
{
    const bool sized = options.width > 0 && options.height > 0;
    const CSize size = sized ? CSize(options.width, options.height) : view.GetClientSize();
    CBitmap* bitmap = image.Create(size.cx, size.cy);
    if (!bitmap)
        return false;
    // Without a given dpi, each axis takes the view's own resolution separately.
    const int dpi = options.dpi > 0 ? options.dpi : view.GetLogPixelsX();
    image.SetResolution(dpi, options.dpi > 0 ? options.dpi : view.GetLogPixelsY());
    CWaitCursor wait;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    const CBitmap previous = dc.SelectObject(*bitmap);
    dc.FillSolidRect(CRect(0, 0, size.cx, size.cy), kBackground);
    view.DrawToDC(dc, options.extent, options.scale, options.dpi, &size);
    // The old bitmap is put back so the picture's bitmap is not left selected in the DC.
    dc.SelectObject(previous);
    return true;
}

// 0 when the picture cannot be drawn or reduced to 8 bits, -1 when it was drawn but not saved, 1
// when saved.
int RenderViewToImage(const std::string& path, CDrelView& view, int type, int colourMode,
                      const CRenderOptions& options)
{
    CDibImage image;
    if (!DrawViewToImage(view, image, options))
        return 0;
    // The JPEG writer takes 24-bit pictures only.
    if (colourMode == 1 && type != kExportJpeg && !image.ReduceTo8Bit())
        return 0;
    return SavePicture(image, type, path) ? 1 : -1;
}

bool WriteMapExport(CDrelView& view, const std::string& path, int type, const CExportSettings& settings)
{
    if (IsMetafileExport(type))
        return WriteMetafile(view, path, type, settings);
    const std::vector<CExportTile> tiles =
        PlanExportTiles(settings, view.GetClientSize(), view.GetMapExtent(), path);
    if (tiles.empty()) {
        AppMessageBox(Utf8ToCp1257(kNoPicture), MB_OK | MB_ICONWARNING);
        return false;
    }
    const bool own = settings.UsesOwnPicture();
    // Side files treat the map as geographic when map units are degrees.
    const bool geographic = view.GetDocument().Settings().mapUnits == kUnitsDegrees;
    bool allWritten = true;
    for (const CExportTile& tile : tiles) {
        CRenderOptions options;
        options.width = tile.width;
        options.height = tile.height;
        // One tile of the view as it shows draws as the window does.
        if (own || tiles.size() > 1) {
            options.extent = &tile.extent;
            options.scale = settings.scale;
        }
        if (own)
            options.dpi = settings.dpi;
        const int result = RenderViewToImage(tile.path, view, type, settings.colourReduction, options);
        // 0 ends the whole export at this tile. -1 goes on to the rest, but the result becomes
        // false.
        if (result == 0) {
            AppMessageBox(kNoMemory);
            return false;
        }
        allWritten = allWritten && result > 0;
        if (settings.georeference)
            WriteGeoreferenceFiles(tile.path, tile.extent, tile.width, tile.height, geographic);
    }
    return allWritten;
}

// A function-local static, so the next export's dialog opens on the type chosen last.
int& MapExportFilterIndex()
{
    static int index = kExportBmp;
    return index;
}

void ExportMap(CDrelView& view, const CMapExportPrompts& prompts)
{
    std::string path;
    int type = MapExportFilterIndex();
    if (!prompts.askFile || !prompts.askFile(path, type))
        return;
    // "town.png" typed under the filter the dialog kept from last time
    // means a PNG picture, not "town.bmp".
    if (const int typed = MapExportTypeOfName(path))
        type = typed;
    // An unknown type falls back to a bitmap, so the extension and layout below always match a
    // known type.
    if (!MapExportExtension(type))
        type = kExportBmp;
    MapExportFilterIndex() = type;
    path = WithExportExtension(path, type);
    // Kept for the run; the dialog edits a copy, and only an accepted dialog stores it.
    static CExportSettings settings;
    CExportSettings edited = settings;
    if (prompts.editSettings && !prompts.editSettings(MapExportLayout(type), view, edited))
        return;
    settings = edited;
    // The result is not used; WriteMapExport shows its own messages.
    WriteMapExport(view, path, type, settings);
}
