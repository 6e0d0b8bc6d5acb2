/*
 * Builds the web-page export of the map view. ExportMapToHtml asks for a file and the options,
 * collects image-map area lines from one layer with WriteHtmlImageMap, renders the view to a PNG
 * beside the page, and writes the page text from HtmlPageText. The options live in one static
 * CHtmlExportOptions that the dialog edits through a copy, so a cancel leaves them as they were.
 * Areas are placed in the view's client pixels, and the page gives the image the view's client
 * size so the two line up. Messages raised while the picture is drawn are held and shown only
 * after the page is written.
 */
#include "settings/HtmlExport.h"

#include "core/DeviceGeometry.h"
#include "core/FileUtil.h"
#include "core/RectClipper.h"
#include "core/Shape.h"
#include "layers/FeatureSource.h"
#include "layers/Layer.h"
#include "layers/LayerArray.h"
#include "layers/LayerReader.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "platform/NumberText.h"
#include "platform/UserServices.h"
#include "settings/GeoreferenceFiles.h"
#include "settings/MapExport.h"

namespace {

enum HtmlExportMessage : int {
    kNoMemory = 1005,
    kCannotOpenFile = 1007,
    kNoProgram = 1036,
};

// Pixels of the circle around a point.
constexpr int kPointRadius = 7;

// A tooltip field found in the layer's table: its column index for reading values, and the caption
// shown before the value when names are on.
struct CResolvedField {
    int index;
    std::string caption;
};

// The tooltip must already be escaped and the link part already built. shape is "circle" or "poly"
// as WriteHtmlImageMap passes it.
std::string AreaLine(const std::string& tooltip, const char* shape, const std::string& coords,
                     const std::string& link)
{
    return "<area alt=\"" + tooltip + "\" shape=\"" + shape + "\" coords=\"" + coords + "\" " + link + ">\n";
}

// "x,y,x,y..." of one part in client pixels, thinned to a pixel.
std::string PolygonCoords(CDrelView& view, const CMapPoint* points, int count)
{
    const std::vector<CPoint>& pixels = view.ShapeToClientPoints(points, count);
    std::vector<CPoint> thinned(pixels.size());
    // Two points or fewer are copied as they are. Longer runs go through SimplifyDevicePolylineTol
    // with tolerance 1, which returns how many points it kept in thinned.
    int kept = static_cast<int>(pixels.size());
    if (kept > 2)
        kept = SimplifyDevicePolylineTol(pixels.data(), thinned.data(), kept, 1);
    else
        thinned = pixels;
    std::string coords;
    // Points are joined with no spaces, e.g. (10,20) and (30,40) give "10,20,30,40".
    for (int i = 0; i < kept; ++i) {
        if (i > 0)
            coords += ',';
        coords += std::to_string(thinned[static_cast<size_t>(i)].x) + "," +
                  std::to_string(thinned[static_cast<size_t>(i)].y);
    }
    return coords;
}

// True when box lies wholly within extent, where map y grows upward (top above bottom); touching
// edges count as inside. A shape inside needs no clipping.
bool Inside(const CMapRect& box, const CMapRect& extent)
{
    return box.left >= extent.left && box.top <= extent.top && box.right <= extent.right &&
           box.bottom >= extent.bottom;
}

} // namespace

// A function-local static, built on first use and kept for the rest of the run.
CHtmlExportOptions& HtmlExportOptions()
{
    static CHtmlExportOptions options;
    return options;
}

// For example "a<b & c" becomes "a&lt;b &amp; c". Apostrophes and all other bytes pass through
// unchanged.
std::string EscapeHtml(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

int WriteHtmlImageMap(CLayer& layer, CDrelView& view, std::vector<std::string>& areas,
                      const std::vector<std::string>& infoFields, const std::string& linkField, int showNames,
                      const std::string& extra)
{
    // Only point, area and track layers give areas; any other type returns 0 and leaves areas
    // untouched.
    const int type = layer.GetType();
    if (type != CLayer::kPoint && type != CLayer::kArea && type != CLayer::kTrack)
        return 0;
    CLayerReader reader;
    if (!reader.OpenLayer(&layer))
        return 0;
    CFeatureSource& source = *reader.GetSource();
    const CMapRect extent = view.GetMapExtent();
    source.SetQueryRect(&extent);
    const CDbfTable& table = source.GetTable();
    // Both an empty link name and a name FindField cannot find leave linkIndex at -1, and then no
    // link is read.
    const int linkIndex = linkField.empty() ? -1 : table.FindField(linkField);
    std::vector<CResolvedField> fields;
    // At most kMostHtmlInfoFields names are looked up, and names not found are skipped. When none
    // are found, nothing is read and the result is 0.
    for (size_t i = 0; i < infoFields.size() && i < static_cast<size_t>(kMostHtmlInfoFields); ++i)
        if (const int index = table.FindField(infoFields[i]); index >= 0)
            fields.push_back({index, table.GetFieldCaption(index)});
    if (fields.empty())
        return 0;
    // Point and track reads pass through the view's geo-to-map converter before MapToClient; area
    // shapes are read without a converter.
    if (type != CLayer::kArea)
        source.SetReadConverter(view.GetGeoToMapConverter());

    // Areas already in the vector are kept; the result compares the final size against this count.
    const size_t before = areas.size();
    CShape shape;
    CMapPoint point;
    std::string value;
    // One reader serves both kinds: areas fill shape, and points and tracks fill point. The loop
    // ends when the read returns false.
    const auto next = [&] { return type == CLayer::kArea ? source.ReadNextShape(shape) : source.ReadNextPoint(point); };
    while (next()) {
        const int record = source.GetCurrentRecord();
        std::string link;
        if (linkIndex >= 0)
            source.GetFieldText(record, linkIndex, link);
        std::string tooltip;
        bool anyValue = false;
        for (size_t i = 0; i < fields.size(); ++i) {
            source.GetFieldText(record, fields[i].index, value);
            // An object whose field values are all empty still gets an area when it has a link.
            anyValue = anyValue || !value.empty();
            if (i > 0)
                tooltip += '\n';
            // With showNames, caption "Name" and value "A&B" give "Name: A&amp;B". The caption is
            // escaped together with the value.
            tooltip += EscapeHtml(showNames ? fields[i].caption + ": " + value : value);
        }
        if (!anyValue && link.empty())
            continue;
        // A link gives an href. Otherwise the area has "nohref", followed by extra when extra is
        // not empty; extra goes in as given, without escaping.
        const std::string linkPart =
            !link.empty() ? "href=\"" + EscapeHtml(link) + "\"" : extra.empty() ? "nohref" : "nohref " + extra;
        if (type != CLayer::kArea) {
            const CPoint at = view.MapToClient(point);
            // Track points are treated the same as points: a circle of kPointRadius pixels at the
            // client position.
            areas.push_back(AreaLine(tooltip, "circle", FormatC("%d,%d,%d", at.x, at.y, kPointRadius), linkPart));
            continue;
        }
        // Cut as rings: each piece stays a closed area along the edge.
        if (!Inside(shape.GetExtent(), extent) && !CRectClipper(extent).ClipPolygon(shape, shape))
            continue;
        // start is the index of the part's first point within the shape and advances by each
        // part's size. Empty parts are skipped, so no empty coords are written.
        for (int part = 0, start = 0; part < shape.GetPartCount(); start += shape.GetPartSize(part), ++part) {
            if (shape.GetPartSize(part) > 0)
                areas.push_back(AreaLine(tooltip, "poly",
                                         PolygonCoords(view, &shape.GetPoint(start), shape.GetPartSize(part)),
                                         linkPart));
        }
    }
    // 1 only when this call appended at least one area.
    return areas.size() > before ? 1 : 0;
}

// Title and charset are escaped. The H2 heading appears only when a title is given; without areas,
// the img has no usemap and the page has no map element.
std::string HtmlPageText(const std::string& title, const std::string& charset, const std::string& pictureName,
                         int width, int height, const std::vector<std::string>& areas)
{
    std::string page = "<html>\n<head>\n<title>" + EscapeHtml(title.empty() ? "Map" : title) +
                       "</title>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=" +
                       EscapeHtml(charset) + "\">\n</head>\n<body>\n";
    if (!title.empty())
        page += "<p><H2 align=\"center\">" + EscapeHtml(title) + "</H2></p>";
    // This text also closes the img tag, so it always comes last in the tag.
    const std::string size = FormatC("border=\"0\" width=\"%d\" height=\"%d\">\n", width, height);
    const std::string source = "<p align=\"center\"><img src=\"" + EscapeHtml(pictureName) + "\" ";
    if (areas.empty()) {
        page += source + size;
    } else {
        page += source + "usemap=\"#imgMap\" " + size + "<map name=\"imgMap\">\n";
        for (const std::string& area : areas)
            page += area;
        page += "</map></p>\n";
    }
    return page + "</body>\n</html>\n";
}

void ExportMapToHtml(CDrelView& view, const CHtmlExportPrompts& prompts)
{
    std::string path;
    // With no askFile callback, or when the user cancels, the export ends before any option
    // changes.
    if (!prompts.askFile || !prompts.askFile(path))
        return;
    CHtmlExportOptions& options = HtmlExportOptions();
    // The dialog edits a copy; only an accepted dialog stores it.
    CHtmlExportOptions edited = options;
    if (prompts.editOptions && !prompts.editOptions(view, edited))
        return;
    options = edited;

    std::vector<std::string> areas;
    // An empty layer name, or one not found, leaves areas empty, and the page then has a plain
    // image. The 0 or 1 result is not needed, since HtmlPageText checks whether areas is empty.
    if (CLayer* layer = options.layerName.empty() ? nullptr
                                                  : view.GetDocument().Layers().FindByName(options.layerName))
        WriteHtmlImageMap(*layer, view, areas, options.infoFields, options.linkField, options.showNames);

    // The page names the picture by its file title plus ".png", a relative src, so the picture and
    // the page stay in one folder.
    const std::string picture = MakePathWithExtension(path, ".png");
    CHeldMessages pictureMessages;
    // Colour mode 0 keeps full colour, and default options draw at the client size used below. 0
    // means the picture could not be drawn; -1 means it was drawn but not saved.
    const int drawn = RenderViewToImage(picture, view, kExportPng, 0);
    pictureMessages.Release();
    const CSize client = view.GetClientSize();
    if (!WriteCrLfText(path, HtmlPageText(options.title, options.charset, GetPathTitle(path) + ".png", client.cx,
                                          client.cy, areas))) {
        // The folder that took neither says so once.
        AppMessageBoxArg(kCannotOpenFile, path);
        return;
    }
    // The page is written already; only the picture failed.
    if (drawn == 0)
        AppMessageBox(kNoMemory);
    for (const CHeldMessages::Message& message : pictureMessages.Messages())
        AppMessageBox(message.text, message.type, message.helpId);
    // Opened only when the option is on and an openPage callback exists; a false answer gives
    // message 1036.
    if (options.openInBrowser && prompts.openPage && !prompts.openPage(path))
        AppMessageBox(kNoProgram, MB_OK | MB_ICONWARNING);
}
