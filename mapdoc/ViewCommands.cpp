// The map view's own commands: found objects, typed coordinates, the
// context menu and its commands, the objects at a point and the more
// detailed linked map.
#include "layers/FeatureSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "layers/Sublayer.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/FoundObject.h"
#include "mapdoc/MapTool.h"
#include "mapdoc/ObjectEditTool.h"
#include "mapdoc/SearchDialogs.h"
#include "mapdoc/ViewHost.h"
#include "mapdoc/ViewWindow.h"
#include "platform/DrawInterrupt.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"
#include "platform/UserServices.h"

#include <cfloat>
#include <cmath>
#include <new>

namespace {

constexpr int kOutOfMemory = 1005;
// Half side of the search square in client pixels: the square spans 32 by 32 pixels about the
// point.
constexpr int kSearchPixels = 16;
// Menu identifiers returned by GetContextMenuId.
constexpr int kContextMenu = 186;
constexpr int kSelectedShapesMenu = 278;
constexpr int kSelectedObjectsMenu = 279;
constexpr int kPendingEditMenu = 280;

// The rectangle grown by the factor about its centre.
CMapRect ScaledAbout(CMapRect r, double factor)
{
    // Taken by value, so the caller's rectangle is left unchanged.
    r.Scale(factor);
    return r;
}

} // namespace

void CDrelView::ShowFoundObject(const CFoundObject& found, bool zoom)
{
    // Overlays are cleared for every kind, including negative ones, which then only redraw.
    ClearOverlays();
    ShowOverlays(0);
    // The target starts as the found point alone; kind 2 replaces it with the span of its two
    // ends.
    CMapRect target(found.point);
    switch (found.kind) {
    case 0:
    case 1:
        AddOverlayText(found.point, found.label, 0);
        AddOverlayPoint(found.point);
        break;
    case 2:
        AddOverlayLine(found.second, found.third);
        AddOverlayText(found.second, found.label, 0);
        AddOverlayText(found.third, found.secondLabel, 0);
        AddOverlayPoint(found.point);
        target = CMapRect(found.second);
        target.UnionPoint(found.third);
        break;
    default:
        // Other non-negative kinds show nothing new and leave the view where it is.
        if (found.kind >= 0) {
            ShowOverlays(1);
            return;
        }
        break;
    }
    if (found.kind >= 0) {
        if (zoom)
            // A found point is never shown more detailed than the map's optimum.
            ZoomToRectAtLeast(ScaledAbout(target, 1.2), GetDocument().Settings().optimScale);
        else if (!IsPointInExtent(found.point))
            CenterOn(found.point);
    }
    UpdateWindow();
    ShowOverlays(1);
}

void CDrelView::GoToCoordinates()
{
    CMapPoint point;
    if (!SearchDialogs().AskPointCoordinates(point, GetDocument().Settings().mapUnits == kUnitsDegrees))
        return;
    GoToPoint(point);
}

void CDrelView::GoToPoint(const CMapPoint& point)
{
    // Non-finite coordinates leave the view and its overlays untouched.
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return;
    const double optimum = GetDocument().Settings().optimScale;
    // A larger denominator is a less detailed scale, so this zooms in to the optimum at the point;
    // at the optimum or closer it only recentres when the point is off view.
    if (GetScaleDenominator() > optimum)
        ZoomToScaleAt(optimum, point);
    else if (!IsPointInExtent(point))
        CenterOn(point);
    // Cleared after the move, so only the point's marker remains.
    ClearOverlays();
    AddOverlayPoint(point);
}

void CDrelView::ContextZoomIn()
{
    // Halving the denominator doubles the detail: 1:10000 becomes 1:5000 about the right-clicked
    // point.
    ZoomToScaleAt(GetScaleDenominator() * 0.5, ClientToMap(GetContextPoint()));
}

void CDrelView::ContextZoomOut()
{
    ZoomToScaleAt(GetScaleDenominator() * 2, ClientToMap(GetContextPoint()));
}

void CDrelView::ContextCenter()
{
    CenterOn(ClientToMap(GetContextPoint()));
}

void CDrelView::ContextCancelTool()
{
    // A tool that refuses to quit keeps the mode unchanged.
    if (CMapTool* tool = GetTool(); tool && !tool->MayQuit())
        return;
    // Gone first: a tool that takes a navigation child would keep itself under mode 0.
    m_tool.reset();
    SetToolMode(0);
}

void CDrelView::ContextCreatePlacemark()
{
    GetDocument().AddPlacemark(ClientToMap(GetContextPoint()));
}

int CDrelView::GetContextMenuId() const
{
    const auto* editing = dynamic_cast<const CObjectEditTool*>(GetTool());
    // The default menu unless the last mode is select-for-edit with an edit tool holding at least
    // one selected object.
    if (GetLastToolMode() != kModeSelectForEdit || !editing || editing->GetSelectedCount() <= 0)
        return kContextMenu;
    if (editing->IsModified())
        return kPendingEditMenu;
    CLayer* layer = nullptr;
    int record = -1;
    // The choice rests on the first selected object's layer: lines and areas get the shapes menu,
    // others the objects menu.
    const bool shapes = editing->GetSelectedObject(0, layer, record) && layer &&
                        (layer->GetType() == CLayer::kLine || layer->GetType() == CLayer::kArea);
    return shapes ? kSelectedShapesMenu : kSelectedObjectsMenu;
}

void CDrelView::ShowContextMenu(int x, int y)
{
    if (m_window)
        m_window->ActivateFrame();
    // The tool gets first chance; a nonzero return means it handled the menu itself.
    if (CMapTool* tool = GetTool(); tool && tool->OnContextMenu(0, x, y))
        return;
    if (m_window)
        m_window->ShowContextMenu(GetContextMenuId(), CPoint(x, y));
}

void CDrelView::ShowObjectsAt()
{
    std::vector<CObjectHit> hits;
    try {
        // Reserving up front reports a shortage once, before any search, instead of in the middle
        // of push_back.
        hits.reserve(kMaxObjectsAtPoint);
    } catch (const std::bad_alloc&) {
        AppMessageBox(kOutOfMemory);
        return;
    }
    const CMapPoint point = ClientToMap(GetContextPoint());
    double dx, dy;
    // The pixel size is converted to map units; fabs drops the sign an upward map y axis gives dy.
    ClientSizeToMap(kSearchPixels, kSearchPixels, dx, dy);
    dx = std::fabs(dx);
    dy = std::fabs(dy);
    CMapRect box;
    // The square is clipped to the map extent; with no overlap nothing is searched and no list is
    // shown.
    if (!box.IntersectRect(CMapRect(point.x - dx, point.y + dy, point.x + dx, point.y - dy), GetMapExtent()))
        return;

    double nearest = DBL_MAX;
    bool stopped = false;
    // The objects of the file the layer names now; file is that of a
    // layer made of many files.
    const auto searchFile = [&](CLayer& layer, const std::string& file) {
        // Point and track layers are read through the query rectangle; other layers go through
        // FindNearest.
        if (layer.GetType() == CLayer::kPoint || layer.GetType() == CLayer::kTrack) {
            CLayerReader reader;
            if (!reader.OpenLayer(&layer))
                return;
            CFeatureSource& source = *reader.GetSource();
            source.SetQueryRect(&box);
            source.SetReadConverter(GetGeoToMapConverter());
            CMapPoint p;
            while (hits.size() < kMaxObjectsAtPoint && source.ReadNextPoint(p)) {
                // The query may return points outside the square, so they are checked exactly
                // here.
                if (p.x < box.left || p.x > box.right || p.y < box.bottom || p.y > box.top)
                    continue;
                const double distance = std::hypot(p.x - point.x, p.y - point.y);
                hits.push_back({&layer, source.GetCurrentRecord(), distance, file});
                nearest = std::min(nearest, distance);
            }
            return;
        }
        std::vector<int32_t> candidates;
        CMapPoint snapped;
        if (layer.FindNearest(point, *this, candidates, &snapped) <= 0)
            return;
        // The candidates are the records of the nearest line, or the areas
        // holding the point.
        const double distance =
            layer.GetType() == CLayer::kLine ? std::hypot(snapped.x - point.x, snapped.y - point.y) : 0.0;
        nearest = std::min(nearest, distance);
        for (int32_t record : candidates)
            if (hits.size() < kMaxObjectsAtPoint)
                hits.push_back({&layer, record, distance, file});
    };

    {
        CWaitCursor wait;
        CDrelDoc& document = GetDocument();
        for (int i = 0; i < document.GetLayerCount() && hits.size() < kMaxObjectsAtPoint; ++i) {
            CLayer& layer = *document.GetLayer(i);
            // Group layers, hidden layers and layers the legend does not show are skipped.
            if (layer.HasFlag(CLayer::kGroup) || !layer.HasFlag(CLayer::kShown) ||
                !document.IsLayerShownInLegend(&layer, true))
                continue;
            const CSublayer* style = layer.GetSublayerForScale(GetScaleDenominator());
            if (!style || style->m_kind == CSublayer::kHidden)
                continue;
            // Checked per layer and per file, so a long search can be stopped between reads.
            if (CheckDrawInterrupt()) {
                stopped = true;
                break;
            }
            if (!layer.HasFlag(CLayer::kManyFiles)) {
                searchFile(layer, {});
                continue;
            }
            const std::vector<CLayerFileEntry> files = layer.Files();
            // The scope switches the layer to one file at a time while the loop below runs.
            CLayer::COneFileScope scope(layer);
            for (const CLayerFileEntry& file : files) {
                if (hits.size() >= kMaxObjectsAtPoint)
                    break;
                // A file is skipped only when its extent is valid and misses the square; files
                // without a valid extent are always read.
                if (file.extent.IsValid() && !CMapRect().IntersectRect(file.extent, box))
                    continue;
                if (CheckDrawInterrupt()) {
                    stopped = true;
                    break;
                }
                scope.SetFile(file.path);
                searchFile(layer, file.path);
            }
            if (stopped)
                break;
        }
    }
    // The user asked to stop: no list then.
    if (stopped)
        return;
    const CPoint screen = m_window ? m_window->ClientToScreen(GetContextPoint()) : GetContextPoint();
    // The radius passed is 1.5 times the nearest hit (nearest 10 gives 15), or 0 when nothing was
    // hit.
    SearchDialogs().ShowObjectsAtPoint(point, hits, nearest == DBL_MAX ? 0 : 1.5 * nearest, *this, screen);
}

int CDrelView::OpenDetailMapAt(const CMapPoint& p)
{
    const CMapSettings& own = GetDocument().Settings();
    // Invalid own limits give an area of 0, and then no linked map can qualify.
    const double ownArea = own.limits.IsValid() ? own.limits.Width() * own.limits.Height() : 0;
    std::string best;
    double bestArea = -1;
    for (const std::string& path : ViewHost().GetLinkedMapPaths()) {
        CIniFile ini(CDrelDoc::GetSettingsFilePath(path));
        if (!ini.Load())
            continue;
        double v[4];
        // Exactly four numbers are required for the limits.
        if (ScanRealsC(ini.GetString("Map", "Limits", "", 90), v, 4) != 4)
            continue;
        const CMapRect limits(v[0], v[1], v[2], v[3]);
        if (ini.GetInt("Map", "MapUnits", 0) != own.mapUnits || !limits.IsValid() || !limits.IsFinite())
            continue;
        if (p.x < limits.left || p.x > limits.right || p.y < limits.bottom || p.y > limits.top)
            continue;
        const double area = limits.Width() * limits.Height();
        // A candidate must cover at most half of this map's area; the smallest wins, and on equal
        // areas the first: own 10000, candidates 6000, 4000 and 1000 give 1000.
        if (area > ownArea / 2 || area <= bestArea)
            continue;
        best = path;
        bestArea = area;
    }
    if (best.empty())
        return 0;
    // 1 when a map was found and opened, 0 otherwise.
    return ViewHost().OpenMapDocument(best) ? 1 : 0;
}
