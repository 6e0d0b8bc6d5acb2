/*
 * Shows a map document in a window. It holds a scale denominator, map-units-per-pixel scales and
 * an origin (the map point under the client's top-left pixel), and converts between map,
 * client-pixel and thousandth-of-an-inch device coordinates. Zooms and pans first go through
 * CheckAutoLoad, which may hand over to another map; they then change the scale or origin, push an
 * extent history entry and invalidate. Input goes to a dragged route point first, then to the
 * active tool, which is created lazily from the shared MapToolMode; a zoom or pan child lent to a
 * tool comes before the tool itself. Painting copies or rebuilds a back buffer of layers and
 * labels, then draws buffer zones, GPS, routes, overlays and tool feedback over it. Printing and
 * export temporarily override scale, origin and dpi, and draw the layers straight into the target.
 */
#include "mapdoc/DrelView.h"

#include "layers/Layer.h"
#include "mapdoc/AreaPerimeterTool.h"
#include "mapdoc/AzimuthTool.h"
#include "mapdoc/DistanceTool.h"
#include "mapdoc/EditedLayer.h"
#include "mapdoc/InfoTool.h"
#include "mapdoc/LineEditTool.h"
#include "mapdoc/ObjectEditTool.h"
#include "mapdoc/PanTool.h"
#include "mapdoc/PointCoordTool.h"
#include "mapdoc/RoadDistance.h"
#include "mapdoc/StreetInfoTool.h"
#include "mapdoc/ZoomStepTool.h"
#include "mapdoc/ZoomWindowTool.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/ExtensionHooks.h"
#include "mapdoc/LayerDataAccess.h"
#include "mapdoc/LayerQueries.h"
#include "mapdoc/LineOverlay.h"
#include "mapdoc/MapGps.h"
#include "mapdoc/MapOverlay.h"
#include "mapdoc/MapTool.h"
#include "mapdoc/ObjectMeasureBox.h"
#include "mapdoc/PageSetup.h"
#include "mapdoc/PlacemarkTools.h"
#include "mapdoc/PointOverlay.h"
#include "mapdoc/RoutePoints.h"
#include "mapdoc/ScaleBar.h"
#include "mapdoc/ScaleBarPainter.h"
#include "mapdoc/ShapeOverlay.h"
#include "mapdoc/TextOverlay.h"
#include "mapdoc/ViewHost.h"
#include "mapdoc/ViewWindow.h"
#include "platform/CommandTarget.h"
#include "platform/DC.h"
#include "platform/DrawInterrupt.h"
#include "platform/IniFile.h"
#include "platform/UserServices.h"
#include "platform/VirtualKeys.h"
#include "platform/WindowSurface.h"
#include "render/LayerDrawing.h"

#include <algorithm>
#include <cmath>

namespace {

// Far enough for any drawing, near enough that differences of two
// coordinates still fit an int.
constexpr double kMaxDeviceCoordinate = 1e9;

// One thousandth of an inch in metres.
constexpr double kMetresPerMil = 0.0000254;

// White fills the window, the back buffer and the strips a pan uncovers, so all three match.
constexpr COLORREF kWindowColour = RGB(255, 255, 255);

// v + 0.5 cut towards zero, so -1.7 becomes -1.
int Round(double v)
{
    // A NaN coordinate maps to 0 instead of reaching the int conversion.
    if (std::isnan(v))
        return 0;
    // Clamping before the cast keeps far-off points at a close scale inside int; 2.5 gives 3 and
    // -2.5 gives -2.
    return static_cast<int>(std::clamp(std::trunc(v + 0.5), -kMaxDeviceCoordinate, kMaxDeviceCoordinate));
}

bool IsEmptyExtent(const CMapRect& r)
{
    // Map y grows upwards, so a rectangle is empty when its top lies below its bottom or its left
    // lies right of its right; a zero-width rectangle is not empty.
    return r.left > r.right || r.top < r.bottom;
}

void Offset(CMapRect& r, double dx, double dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

} // namespace

CDrelView::CDrelView(CDrelDoc& document) : m_document(document)
{
    GetScreenLogPixels(m_logPixelsX, m_logPixelsY);
    GetScreenPixelsPerMeter(m_pixelsPerMetreX, m_pixelsPerMetreY);
    // Until SetScales runs, one pixel spans one metre divided by the pixels per metre, as at
    // denominator 1 with one metre a unit. The y scale is negative because client rows grow
    // downwards while map y grows upwards.
    m_scaleX = 1.0 / m_pixelsPerMetreX;
    m_scaleY = -1.0 / m_pixelsPerMetreY;
    InstallLayerDrawing();
    InstallLayerQueries();
    // Registered so that OnUpdate receives the document's hints; the destructor unregisters.
    m_document.AddObserver(this);
}

CDrelView::~CDrelView()
{
    // Tools reach the view's members as they go.
    m_tool.reset();
    m_roadDistance.reset();
    m_document.RemoveObserver(this);
}

// ------------------------------------------------------------ conversions

CMapPoint CDrelView::ClientToMap(int x, int y) const
{
    // The origin is the map point under the client's top-left pixel. With scales 2.5 and -2.5 and
    // origin (1000, 5000), pixel (40, 20) gives (1100, 4950), lower on the map.
    return CMapPoint(x * m_scaleX + m_originX, y * m_scaleY + m_originY);
}

CPoint CDrelView::MapToClient(const CMapPoint& p) const
{
    // Inverse of ClientToMap, rounded to whole pixels; points very far off clamp to plus or minus
    // 1e9 in Round.
    return CPoint(Round((p.x - m_originX) / m_scaleX), Round((p.y - m_originY) / m_scaleY));
}

CRect CDrelView::RectToClient(const CMapRect& r) const
{
    // Only the two corners are converted; the result's top is above its bottom on screen because
    // the y scale is negative.
    return CRect(MapToClient(CMapPoint(r.left, r.top)), MapToClient(CMapPoint(r.right, r.bottom)));
}

CMapRect CDrelView::ClientRectToMap(const CRect& r) const
{
    const CMapPoint topLeft = ClientToMap(r.left, r.top);
    const CMapPoint bottomRight = ClientToMap(r.right, r.bottom);
    return CMapRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

const std::vector<CPoint>& CDrelView::ConvertShape(const CMapPoint* points, int count,
                                                    CPoint (CDrelView::*convert)(const CMapPoint&) const)
{
    // Every call refills the one member buffer, so a returned reference is good only until the
    // next ShapeToClientPoints or ShapeToDevicePoints call; holding two shapes at once needs a
    // copy.
    m_devicePoints.clear();
    for (int i = 0; i < count; ++i)
        m_devicePoints.push_back((this->*convert)(points[i]));
    return m_devicePoints;
}

const std::vector<CPoint>& CDrelView::ShapeToClientPoints(const CMapPoint* points, int count)
{
    return ConvertShape(points, count, &CDrelView::MapToClient);
}

CPoint CDrelView::MapToDevice(const CMapPoint& p) const
{
    // Device units are thousandths of an inch counted from the origin, the logical unit
    // PrepareDCMapping sets up; m_printScaleX is map units per such unit.
    return CPoint(Round((p.x - m_originX) / m_printScaleX), Round((p.y - m_originY) / m_printScaleY));
}

CRect CDrelView::RectToDevice(const CMapRect& r) const
{
    return CRect(MapToDevice(CMapPoint(r.left, r.top)), MapToDevice(CMapPoint(r.right, r.bottom)));
}

const std::vector<CPoint>& CDrelView::ShapeToDevicePoints(const CMapPoint* points, int count)
{
    return ConvertShape(points, count, &CDrelView::MapToDevice);
}

CMapPoint CDrelView::DeviceToMap(const CPoint& p) const
{
    return CMapPoint(p.x * m_printScaleX + m_originX, p.y * m_printScaleY + m_originY);
}

void CDrelView::ClientSizeToMap(int dx, int dy, double& x, double& y) const
{
    // Adding and then taking away the origin gives dx times m_scaleX with the rounding of an
    // absolute position; a positive dy gives a negative y.
    x = (dx * m_scaleX + m_originX) - m_originX;
    y = (dy * m_scaleY + m_originY) - m_originY;
}

int CDrelView::IsPointInExtent(const CMapPoint& p) const
{
    const CMapRect e = GetMapExtent();
    // Bounds are inclusive, and a fixed extent set for printing or export is tested instead of the
    // window's own.
    return e.left <= p.x && p.x <= e.right && e.bottom <= p.y && p.y <= e.top;
}

int CDrelView::PrepareDCMapping(CDC& dc) const
{
    // Every branch makes a logical unit a thousandth of an inch; the export branches fit the
    // extent onto the export rectangle instead of onto the client.
    const int previous = dc.SetMapMode(MM_ANISOTROPIC);
    if ((!m_exportFlag || m_exportRect.IsRectEmpty()) && (m_client.cx <= 0 || m_client.cy <= 0)) {
        // No window yet (printing from a tool): the same thousandths of an
        // inch, which a client area of no size cannot give.
        dc.SetWindowExt(1000, 1000);
        dc.SetViewportExt(std::max(dc.GetDeviceCaps(LOGPIXELSX), 1), std::max(dc.GetDeviceCaps(LOGPIXELSY), 1));
    } else if (!m_exportFlag || m_exportRect.IsRectEmpty()) {
        // Example: a 960-pixel-wide client at 96 dpi gets a window extent of 10000 over a viewport
        // of 960, so the client spans ten inches of logical units.
        dc.SetWindowExt(m_client.cx * 1000 / std::max(dc.GetDeviceCaps(LOGPIXELSX), 1),
                        m_client.cy * 1000 / std::max(dc.GetDeviceCaps(LOGPIXELSY), 1));
        dc.SetViewportExt(m_client.cx, m_client.cy);
    } else if (m_exportExtentSize.cx > 0 && m_exportExtentSize.cy > 0) {
        // Set by DrawToDC: the extent's size in thousandths of an inch is stretched exactly over
        // the export pixels.
        dc.SetWindowExt(m_exportExtentSize.cx, m_exportExtentSize.cy);
        dc.SetViewportExt(m_exportRect.Width(), m_exportRect.Height());
    } else {
        // m_logPixelsX may be the dpi DrawToDC asked for rather than the screen's; MulDiv rounds
        // and keeps the intermediate product in 64 bits.
        dc.SetWindowExt(MulDiv(m_exportRect.Width(), 1000, m_logPixelsX),
                        MulDiv(m_exportRect.Height(), 1000, m_logPixelsY));
        dc.SetViewportExt(m_exportRect.Width(), m_exportRect.Height());
    }
    return previous;
}

// ------------------------------------------------------------ extent and scale

CMapRect CDrelView::GetMapExtent() const
{
    // A fixed extent, set for printing, for export or by SetFixedExtent, overrides the window's
    // own until DrawToDC clears the flag.
    if (m_fixedExtentFlag)
        return m_fixedExtent;
    // The window's extent starts at the origin; its bottom lies lower than its top because
    // m_scaleY is negative.
    return CMapRect(m_originX, m_originY, m_client.cx * m_scaleX + m_originX, m_client.cy * m_scaleY + m_originY);
}

void CDrelView::GetMetresPerUnit(double& x, double& y) const
{
    m_document.GetMetresPerUnit(x, y);
    // A map at a pole has no metres to a degree of longitude.
    if (!(std::isfinite(x) && x > 0))
        x = 1;
    if (!(std::isfinite(y) && y > 0))
        y = 1;
}

void CDrelView::SetScales(double denominator)
{
    double mx, my;
    GetMetresPerUnit(mx, my);
    m_scale = denominator;
    // The denominator d is the map scale 1:d. With d 10000, 3780 pixels a metre and one metre a
    // unit, m_scaleX is 10000/3780, about 2.65 units a pixel, and m_printScaleX is 10000 times
    // 0.0000254, 0.254 units a thousandth of an inch.
    m_scaleX = denominator / m_pixelsPerMetreX / mx;
    m_scaleY = -(denominator / m_pixelsPerMetreY / my);
    m_printScaleX = denominator / mx * kMetresPerMil;
    m_printScaleY = -(denominator / my * kMetresPerMil);
}

void CDrelView::SetScaleDenominator(double denominator)
{
    SetScales(denominator);
}

int CDrelView::FitRect(const CMapRect& r)
{
    // Without a client area no scale can be derived; 0 tells the caller nothing changed.
    if (m_client.cx <= 0 || m_client.cy <= 0)
        return 0;
    double mx, my;
    GetMetresPerUnit(mx, my);
    // Each term is the denominator needed to fit one side: map units per pixel, times metres a
    // unit, times pixels a metre. A rectangle 2000 units wide on an 800-pixel client at 3780
    // pixels a metre needs 2000/800 times 3780, which is 9450; the larger side wins, so the whole
    // rectangle shows.
    double d = std::max((r.right - r.left) / m_client.cx * m_pixelsPerMetreX * mx,
                        -(r.bottom - r.top) / m_client.cy * m_pixelsPerMetreY * my);
    // A point or a zero-size rectangle takes the document's optimal scale instead.
    if (d == 0)
        d = m_document.Settings().optimScale;
    // The document's minimum denominator bounds how far the view zooms in.
    if (d < m_document.GetMinUnitsPerPixel())
        d = m_document.GetMinUnitsPerPixel();
    const CMapPoint centre = r.Center();
    // An unbounded or broken rectangle would leave the view nowhere.
    if (!std::isfinite(d) || !std::isfinite(centre.x) || !std::isfinite(centre.y))
        return 0;
    SetScales(d);
    // The origin is placed so the rectangle's centre falls at the client's centre.
    m_originX = centre.x - m_client.cx * m_scaleX / 2;
    m_originY = centre.y - m_client.cy * m_scaleY / 2;
    return 1;
}

void CDrelView::AfterZoom()
{
    // Callers run this after the scale changed, so the scale text, legend, overview and map all
    // follow the new scale.
    ViewHost().SetScaleText(m_scale);
    if (m_window)
        m_window->RebuildLegend();
    RepaintOverview();
    Invalidate();
}

void CDrelView::ZoomToRect(const CMapRect& r, int checkAutoLoad)
{
    if (checkAutoLoad) {
        const CMapRect current = GetMapExtent();
        // The denominator the rectangle would need is estimated from its size against the current
        // extent: a rectangle half as wide at 1:10000 gives 1:5000.
        const double d = std::max(r.Width() / current.Width(), r.Height() / current.Height()) * m_scale;
        // A nonzero result means another map was opened for this extent, so this view does not
        // zoom.
        if (CheckAutoLoad(r, d))
            return;
    }
    if (!FitRect(r))
        return;
    // A chosen rectangle is no longer the full extent, so later resizes keep it instead of
    // re-fitting the limits.
    m_fullExtent = 0;
    PushExtentHistory();
    AfterZoom();
}

void CDrelView::ZoomToRectAtLeast(const CMapRect& r, double minimumDenominator)
{
    const double minimum = m_document.GetMinUnitsPerPixel();
    // The minimum is raised only for this zoom, so the rectangle shows no closer than
    // minimumDenominator; the old minimum comes back afterwards.
    m_document.SetMinUnitsPerPixel(std::max(minimum, minimumDenominator));
    ZoomToRect(r, 0);
    m_document.SetMinUnitsPerPixel(minimum);
}

void CDrelView::ZoomToScaleAt(double denominator, const CMapPoint& p)
{
    CMapRect moved = GetMapExtent();
    // The resulting extent is built first, for the auto-load check: the current extent scaled by
    // the ratio of the scales and moved so that p is its centre.
    moved.Scale(denominator / m_scale);
    const CMapPoint centre = moved.Center();
    Offset(moved, p.x - centre.x, p.y - centre.y);
    if (CheckAutoLoad(moved, denominator))
        return;
    const double minimum = m_document.GetMinUnitsPerPixel();
    // Asking for less than the minimum zooms to the minimum; if the view is already there, the
    // request only beeps.
    if (denominator < minimum) {
        if (m_scale == minimum) {
            AppBeep();
            return;
        }
        denominator = minimum;
    }
    // A request that is not finite, such as repeated doubling that overflowed, leaves the view as
    // it is.
    if (!std::isfinite(denominator))
        return;
    m_fullExtent = 0;
    SetScales(denominator);
    // At the new scale, p becomes the client's centre.
    m_originX = p.x - m_client.cx * m_scaleX / 2;
    m_originY = p.y - m_client.cy * m_scaleY / 2;
    PushExtentHistory();
    AfterZoom();
}

void CDrelView::SetScale(double denominator)
{
    // Zooms about the current centre.
    ZoomToScaleAt(denominator, GetMapExtent().Center());
}

void CDrelView::MoveExtent(double dx, double dy)
{
    CMapRect moved = GetMapExtent();
    Offset(moved, dx, dy);
    // The moved extent is checked first, so a pan beyond the map's limits may open another map
    // instead.
    if (CheckAutoLoad(moved, m_scale))
        return;
    m_fullExtent = 0;
    m_originX += dx;
    m_originY += dy;
    PushExtentHistory();
    // The scale is unchanged, so AfterZoom's scale text and legend are not refreshed; the overview
    // and the map still are.
    RepaintOverview();
    Invalidate();
}

void CDrelView::CenterOn(const CMapPoint& p)
{
    const CMapPoint centre = GetMapExtent().Center();
    MoveExtent(p.x - centre.x, p.y - centre.y);
}

void CDrelView::CenterOnGeoPoint(CMapPoint p)
{
    // GeoToMap converts in place, which is why p is taken by value.
    m_document.GeoToMap(p);
    CenterOn(p);
}

void CDrelView::PanBy(double dx, double dy)
{
    // Dragging the picture by (dx, dy) moves the extent the opposite way.
    MoveExtent(-dx, -dy);
}

// The map's limits enlarged a little, without a history entry.
void CDrelView::ShowFullExtent()
{
    CMapRect r = m_document.Settings().limits;
    r.Scale(1.02);
    const int index = m_history.GetIndex();
    // The history sits at kSuspended during the zoom and the old index comes back afterwards, so
    // ZoomToRect's PushExtentHistory leaves the history as it was.
    m_history.SetIndex(CExtentHistory::kSuspended);
    ZoomToRect(r, 0);
    m_history.SetIndex(index);
}

void CDrelView::ZoomToFullExtent()
{
    if (IsEmptyExtent(m_document.Settings().limits)) {
        // With no limits to fit, denominator 1 is used and the origin is kept.
        SetScaleDenominator(1.0);
        // The picture must follow the new scale.
        m_backBuffer.DeleteObject();
        Invalidate();
        return;
    }
    ShowFullExtent();
    // Set after the zoom, which clears it, so that PushExtentHistory stores the empty-rectangle
    // marker; returning to this entry then re-fits the limits to the window's size at that time,
    // not to an old rectangle.
    m_fullExtent = 1;
    PushExtentHistory();
}

int CDrelView::ZoomToLayer(CLayer& layer)
{
    CMapRect extent;
    // The extent comes in map units through the document's converter; a failure, an empty extent
    // or the unbounded marker leaves the view alone and returns 0.
    if (!LayerDataAccess().ComputeLayerExtent(layer, extent, m_document.GetGeoToMapConverter()))
        return 0;
    if (IsEmptyExtent(extent) || extent == CLayer::kUnboundedExtent)
        return 0;
    ZoomToRect(extent, 0);
    return 1;
}

void CDrelView::GoToHistoryEntry(int index)
{
    const CMapRect entry = m_history.GetAt(index);
    // History stays suspended during the zoom so that revisiting an entry pushes nothing new;
    // afterwards the index moves to the entry visited.
    m_history.SetIndex(CExtentHistory::kSuspended);
    // An empty entry marks the full extent, as ZoomToFullExtent stores it.
    if (entry == CMapRect::Empty())
        ZoomToFullExtent();
    else
        ZoomToRect(entry, 0);
    m_history.SetIndex(index);
}

void CDrelView::ZoomPrevious()
{
    if (m_history.CanGoBack())
        GoToHistoryEntry(m_history.GetIndex() - 1);
}

void CDrelView::ZoomNext()
{
    if (m_history.CanGoForward())
        GoToHistoryEntry(m_history.GetIndex() + 1);
}

void CDrelView::Redraw()
{
    // Dropping the back buffer makes the next OnDraw rebuild it from the layers instead of copying
    // it.
    m_backBuffer.DeleteObject();
    Invalidate();
}

int CDrelView::CheckAutoLoad(const CMapRect& extent, double denominator)
{
    const CMapSettings& settings = m_document.Settings();
    // Only a map with auto-load on and linked in the host may hand over to another map.
    if (!settings.autoLoad || !ViewHost().IsMapLinked(m_document.GetPathName()))
        return 0;
    const CMapRect& limits = settings.limits;
    const bool inside = extent.left >= limits.left && extent.top <= limits.top && extent.right <= limits.right &&
                        extent.bottom >= limits.bottom;
    // The view is kept when the extent lies wholly within the limits and the scale is no closer
    // than the optimal one; zooming in below 1:optimScale, or past any edge, asks the host for a
    // better map.
    if (inside && settings.optimScale <= denominator)
        return 0;
    // Nonzero when the host opened another map, which tells the caller to stop.
    return ViewHost().OpenBestMapForExtent(extent, settings.mapUnits, m_document.GetPathName(), 1, 1, 1);
}

void CDrelView::PushExtentHistory()
{
    // The settled scale and origin are kept, and the cached picture no longer matches, so it is
    // dropped.
    m_lastScale = m_scale;
    m_lastOriginX = m_originX;
    m_lastOriginY = m_originY;
    m_backBuffer.DeleteObject();
    // The full extent is pushed as the empty rectangle; any other view is pushed as its extent.
    m_history.Push(m_fullExtent ? CMapRect::Empty() : GetMapExtent());
}

// ------------------------------------------------------------ window events

void CDrelView::Invalidate()
{
    if (m_window)
        m_window->InvalidateView();
}

void CDrelView::UpdateWindow()
{
    if (m_window)
        m_window->UpdateView();
}

void CDrelView::RepaintOverview()
{
    if (m_window) {
        if (CDrelView* overview = m_window->GetOverview())
            overview->Invalidate();
    }
}

void CDrelView::FitFullExtentAndOverview()
{
    const CMapRect& limits = m_document.Settings().limits;
    // Empty limits: denominator 1, no full-extent flag, and the overview is left untouched.
    if (IsEmptyExtent(limits)) {
        SetScaleDenominator(1.0);
        return;
    }
    ZoomToFullExtent();
    if (CDrelView* overview = m_window ? m_window->GetOverview() : nullptr) {
        CMapRect around = limits;
        // The overview shows the limits with a wider margin than the main view's 1.02.
        around.Scale(1.04);
        overview->FitRect(around);
        overview->Invalidate();
    }
}

void CDrelView::OnInitialUpdate()
{
    // Every hint redraws first; then the view and its overview fit the map's limits, and a stored
    // scale bar setting reopens the bar, placed for drawing without storing its place again.
    OnUpdate(m_document, kHintAll);
    FitFullExtentAndOverview();
    if (m_document.Settings().scaleBarShow)
        ShowScaleBar(false);
}

void CDrelView::OnUpdate(CDrelDoc& document, uint32_t hint)
{
    switch (HintOperation(hint)) {
    case kHintAll:
    case kHintRedraw:
        Redraw();
        break;
    case kHintObjectsWritten:
        // A selection or an edit may hold objects that are no longer there.
        if (const CLayer* layer = document.GetLayer(HintIndex(hint)); layer && m_tool)
            m_tool->OnObjectsWritten(*layer);
        Redraw();
        break;
    case kHintBufferZones:
    case kHintOverlays:
        // These change only what DrawOverMap draws over the cached picture, so the back buffer is
        // kept.
        Invalidate();
        break;
    default:
        break;
    }
}

void CDrelView::OnSize(int width, int height)
{
    // Negative sizes clamp to 0, which FitRect and PrepareDCMapping treat as no client area.
    m_client = CSize(std::max(width, 0), std::max(height, 0));
    m_backBuffer.DeleteObject();
    // An overview is fitted by its main view. Until the first OnDraw clears m_firstSize, every
    // resize re-fits the map and the overview; a view still at full extent re-fits to the new
    // size.
    if (m_overviewFlag)
        return;
    // Any other resize keeps origin and scale: more or less of the map shows.
    if (m_firstSize)
        FitFullExtentAndOverview();
    else if (m_fullExtent)
        ZoomToFullExtent();
}

CMapTool* CDrelView::ActiveTool() const
{
    if (!m_tool)
        return nullptr;
    // A zoom or pan child lent to a tool takes input before the tool itself.
    return m_tool->GetChild() ? m_tool->GetChild() : m_tool.get();
}

void CDrelView::OnKeyDown(int key, int repeat, unsigned flags)
{
    // While route points are being dragged, they take every key.
    if (IRoutePoints* dragged = DraggedRoutePoints()) {
        dragged->OnDragKeyDown(*this, key);
        return;
    }
    const CMapRect extent = GetMapExtent();
    switch (key) {
    case VK_ESCAPE:
        // Esc over a zoom or pan ends that only: the drawing or shape under
        // it goes on. Else it throws away what the tool holds unsaved (an
        // object being drawn, a changed shape) without asking.
        if (m_tool && m_tool->GetChild()) {
            EndNavigation();
            break;
        }
        if (m_tool)
            m_tool->Clear();
        if (!m_tool || m_tool->MayQuit()) {
            m_tool.reset();
            SetToolMode(0);
        }
        break;
    case VK_PRIOR:
        // Page Up and Page Down move by half the extent's height, Home and End by half its width.
        MoveExtent(0, extent.Height() / 2);
        break;
    case VK_NEXT:
        MoveExtent(0, -extent.Height() / 2);
        break;
    case VK_END:
        MoveExtent(extent.Width() / 2, 0);
        break;
    case VK_HOME:
        MoveExtent(-extent.Width() / 2, 0);
        break;
    default:
        // A key the child does not use (a zoom over a drawing uses none)
        // is the tool's: Enter still ends what the tool holds.
        if (CMapTool* tool = ActiveTool(); tool && !tool->OnKeyDown(key, repeat, flags) && tool != m_tool.get())
            m_tool->OnKeyDown(key, repeat, flags);
        break;
    }
}

void CDrelView::OnChar(int ch, int repeat, unsigned flags)
{
    if (DraggedRoutePoints())
        return;
    // The '+' key halves the denominator (1:10000 becomes 1:5000) and '-' doubles it, both about
    // the centre.
    if (ch == '+')
        ZoomToScaleAt(m_scale * 0.5, GetMapExtent().Center());
    else if (ch == '-')
        ZoomToScaleAt(m_scale * 2, GetMapExtent().Center());
}

void CDrelView::OnLButtonDown(unsigned flags, int x, int y)
{
    // The pointer is noted first, even when a drag takes the press.
    NotePointer(flags, x, y);
    if (DraggedRoutePoints())
        return;
    // A mode with a tool class gets its tool lazily on the first press; the other modes act here
    // on each click.
    if (CreateToolForMode())
        ActiveTool()->OnLButtonDown(flags, x, y);
    else
        ClickWithoutTool(flags, x, y);
}

void CDrelView::ClickWithoutTool(unsigned flags, int x, int y)
{
    const int mode = MapToolMode;
    switch (mode) {
    case kModeRouteStart:
    case kModeRouteFinish:
    case kModeRouteIntermediate:
        // Route points are created on the first route click; MakeRoutePoints may fail, and the
        // click then does nothing.
        if (!m_routePoints)
            m_routePoints = MakeRoutePoints(*this);
        if (!m_routePoints)
            return;
        if (mode == kModeRouteStart)
            m_routePoints->SetStart(*this, x, y);
        else if (mode == kModeRouteFinish)
            m_routePoints->SetFinish(*this, x, y);
        else
            m_routePoints->AddIntermediate(*this, x, y);
        return;
    case kModeRouteMove:
        if (m_routePoints)
            m_routePoints->MovePoint(*this, x, y);
        return;
    case kModeObjectArea:
    case kModeObjectLength:
        // The area and length popups come from the active layer at the clicked map point; with no
        // active layer, the click beeps.
        if (CLayer* layer = GetActiveLayer()) {
            if (mode == kModeObjectArea)
                layer->ShowAreaAt(ClientToMap(x, y), *this);
            else
                layer->ShowLengthAt(ClientToMap(x, y), *this);
        } else {
            AppBeep();
        }
        return;
    case kModeBufferZone:
        m_document.BufferZones().AddAtPoint(*this, x, y);
        return;
    default:
        // Modes in the extension range go to the extension hooks; any other mode without a tool
        // ignores the click.
        if (mode >= kModeFirstExtension && mode <= kModeLastExtension)
            ExtensionOnLButtonDown(this, flags, x, y);
        return;
    }
}

void CDrelView::OnLButtonUp(unsigned flags, int x, int y)
{
    if (IRoutePoints* dragged = DraggedRoutePoints()) {
        dragged->OnDragLButtonUp(*this, x, y);
        return;
    }
    if (CMapTool* tool = ActiveTool())
        tool->OnLButtonUp(flags, x, y);
}

void CDrelView::OnMouseMove(unsigned flags, int x, int y)
{
    NotePointer(flags, x, y);
    if (IRoutePoints* dragged = DraggedRoutePoints()) {
        dragged->OnDragMouseMove(*this, x, y);
        return;
    }
    if (CMapTool* tool = ActiveTool())
        tool->OnMouseMove(flags, x, y);
    m_document.ShowCoordinates(ClientToMap(x, y));
    ExtensionOnMouseMove(this, flags, x, y);
}

int CDrelView::CursorForMode(int mode, unsigned keyFlags)
{
    const bool shift = (keyFlags & MK_SHIFT) != 0;
    switch (mode) {
    // The result is a cursor resource number, and 0 means no cursor is chosen here.
    case kModeZoomWindow:
        return 0;
    case kModeZoomIn:
        return shift ? CZoomStepTool::kCursorZoomOut : CZoomStepTool::kCursorZoomIn;
    case kModeZoomOut:
        return shift ? CZoomStepTool::kCursorZoomIn : CZoomStepTool::kCursorZoomOut;
    case kModePan:
        return CPanTool::kCursor;
    case kModeDistance:
    case kModeObjectLength:
    case kModeRoadDistance:
        return 113;
    case kModeAreaPerimeter:
    case kModeObjectArea:
        return 118;
    case kModeDrawObject:
        return 1075;
    case kModeSelectForEdit:
    case kModeMovePlacemark:
        return 175;
    case kModeEditGeometry:
        return 363;
    case kModeDeleteObjects:
    case kModeDeletePlacemark:
        return 1077;
    case kModeRouteStart:
    case kModeRouteFinish:
    case kModeRouteIntermediate:
        return 112;
    case kModeRouteMove:
        return 174;
    case kModeAzimuth:
        return 184;
    case kModeBufferZone:
        return 1080;
    case kModePointCoordinates:
        return 1087;
    case kModeAddPlacemark:
        return 401;
    default:
        // Other modes from 1 to kModeEditPlacemark share one cursor; 0 and anything beyond get
        // none.
        return mode >= 1 && mode <= kModeEditPlacemark ? 116 : 0;
    }
}

int CDrelView::OnSetCursor(unsigned keyFlags)
{
    // Kept for OnContextMenu, which passes these key flags to the tool.
    m_keyFlags = keyFlags;
    // The drag shows its own cursors.
    if (DraggedRoutePoints())
        return 1;
    // With a tool, the cursor is its own (or its child's) or none; the mode's table below is not
    // consulted.
    if (m_tool) {
        if (ActiveTool()->OnSetCursor())
            return 1;
        SetCursor(0);
        return 0;
    }
    const int mode = MapToolMode;
    if (mode >= kModeFirstExtension && mode <= kModeLastExtension) {
        if (ExtensionOnSetCursor())
            return 1;
        SetCursor(0);
        return 0;
    }
    const int cursor = CursorForMode(mode, keyFlags);
    SetCursor(cursor);
    // Returns whether a cursor was chosen.
    return cursor != 0;
}

void CDrelView::SetCursor(int cursorId)
{
    if (m_window)
        m_window->SetCursor(cursorId);
}

void CDrelView::OnKillFocus()
{
    if (IRoutePoints* dragged = DraggedRoutePoints()) {
        dragged->OnDragFocusLost(*this);
        return;
    }
    if (CMapTool* tool = ActiveTool())
        tool->OnKillFocus();
}

void CDrelView::OnRButtonDown(unsigned flags, int x, int y)
{
    NotePointer(flags, x, y);
    if (IRoutePoints* dragged = DraggedRoutePoints())
        dragged->OnDragRButtonDown(*this);
}

IRoutePoints* CDrelView::DraggedRoutePoints() const
{
    // Only a drag in progress counts; route points at rest let input through to the tools.
    return m_routePoints && m_routePoints->IsDragging() ? m_routePoints.get() : nullptr;
}

void CDrelView::OnMouseLeave()
{
    if (CMapTool* tool = ActiveTool())
        tool->OnMouseLeave();
}

CLayer* CDrelView::GetActiveLayer() const
{
    return m_window ? m_window->GetActiveLayer() : nullptr;
}

bool CDrelView::DoubleClickShowsObjects()
{
    // Read once from the LB_DBLCLK entry in the config file's Options section, default 1; no
    // config file also means 1. The value -1 marks "not read yet".
    if (m_doubleClickShowsObjects < 0) {
        const std::string config = ViewHost().GetConfigFilePath();
        m_doubleClickShowsObjects = config.empty() ? 1 : GetPrivateProfileInt("Options", "LB_DBLCLK", 1, config);
    }
    return m_doubleClickShowsObjects != 0;
}

void CDrelView::OnLButtonDblClk(unsigned flags, int x, int y)
{
    // A tool that handles the double click ends it here. Otherwise Ctrl reports the map point, and
    // with no mode the objects under the point are listed.
    if (CMapTool* tool = ActiveTool(); tool && tool->OnLButtonDblClk(flags, x, y))
        return;
    if (flags & MK_CONTROL) {
        OnPointInMap(ClientToMap(x, y));
    } else if (MapToolMode == 0 && DoubleClickShowsObjects()) {
        m_contextPoint = CPoint(x, y);
        ShowObjectsAtPoint();
    }
}

void CDrelView::OnContextMenu(int x, int y)
{
    // The press that stopped a drawing pass asks for no menu.
    if (GetRightClickFlag()) {
        SetRightClickFlag(0);
        return;
    }
    // A tool may have a menu of its own.
    if (m_tool && m_tool->OnContextMenu(m_keyFlags, x, y))
        return;
    // Kept in m_contextPoint, as a double click does before ShowObjectsAtPoint.
    m_contextPoint = CPoint(x, y);
    ShowContextMenu(x, y);
}

void CDrelView::OnKeyUp(int key, int repeat, unsigned flags)
{
    if (CMapTool* tool = ActiveTool())
        tool->OnKeyUp(key, repeat, flags);
}

// ------------------------------------------------------------ tools

std::unique_ptr<CMapTool> CDrelView::MakeNavigationTool(int mode)
{
    // Only the four navigation modes are handled; any other mode returns nullptr, which MakeTool
    // also returns for modes with no tool.
    switch (mode) {
    case kModeZoomWindow:
        return std::make_unique<CZoomWindowTool>(this);
    case kModeZoomIn:
        return std::make_unique<CZoomInTool>(this);
    case kModeZoomOut:
        return std::make_unique<CZoomOutTool>(this);
    case kModePan:
        return std::make_unique<CPanTool>(this);
    default:
        return nullptr;
    }
}

std::unique_ptr<CMapTool> CDrelView::MakeTool(int mode)
{
    switch (mode) {
    case kModeInfo:
        return std::make_unique<CInfoTool>(this);
    case kModeDistance:
        return std::make_unique<CDistanceTool>(this);
    case kModeAreaPerimeter:
        return std::make_unique<CAreaPerimeterTool>(this);
    case kModeStreetInfo:
        return std::make_unique<CStreetInfoTool>(this);
    case kModeAzimuth:
        return std::make_unique<CAzimuthTool>(this);
    case kModePointCoordinates:
        return std::make_unique<CPointCoordTool>(this);
    case kModeRoadDistance:
        return std::make_unique<CRoadDistanceTool>(this);
    case kModeDrawObject:
    case kModeSelectForEdit:
    case kModeEditGeometry:
    case kModeDeleteObjects:
    case kModeEditAttributes:
        // All the edit modes come from EditToolMaker, which may return nullptr.
        return EditToolMaker().MakeTool(*this, mode);
    default:
        // Placemark modes are tried first, then navigation; anything else has no tool.
        if (std::unique_ptr<CMapTool> placemarks = MakePlacemarkTool(*this, mode))
            return placemarks;
        return MakeNavigationTool(mode);
    }
}

int CDrelView::CreateToolForMode()
{
    if (!m_tool) {
        // An existing tool is kept even if MapToolMode has changed since; m_lastToolMode records
        // the mode the new tool serves.
        m_lastToolMode = MapToolMode;
        m_tool = MakeTool(MapToolMode);
    }
    return m_tool != nullptr;
}

void CDrelView::SetTool(std::unique_ptr<CMapTool> tool, int mode)
{
    m_tool = std::move(tool);
    m_lastToolMode = mode;
}

int CDrelView::AttachNavigationTool(int mode)
{
    // A zoom or pan over a tool that accepts a child keeps the tool and what it holds; MapToolMode
    // shows the navigation mode while m_lastToolMode keeps the tool's.
    if (!m_tool || !m_tool->AcceptsNavigationChild() || mode < kModeZoomWindow || mode > kModePan)
        return 0;
    m_tool->SetChild(MakeNavigationTool(mode));
    m_navigationMode = mode;
    MapToolMode = mode;
    NotifyCommandStatesChanged();
    return 1;
}

void CDrelView::EndNavigation()
{
    // m_tool must exist, and callers check for a child first; MapToolMode returns to the tool's
    // mode.
    m_tool->SetChild(nullptr);
    MapToolMode = m_lastToolMode;
    NotifyCommandStatesChanged();
}

void CDrelView::SetToolMode(int mode)
{
    // Taken before AttachNavigationTool, which may replace the child.
    const bool navigating = m_tool && m_tool->GetChild();
    if (AttachNavigationTool(mode))
        return;
    // Back from zooming or panning over it, the tool goes on with what it holds.
    if (navigating && mode == m_lastToolMode) {
        EndNavigation();
        return;
    }
    CLayer* selectedLayer = nullptr;
    int selectedRecord = -1;
    // Leaving select-for-edit with one unmodified selected object carries that object into the
    // next mode.
    if (m_tool && MapToolMode == kModeSelectForEdit) {
        if (auto* editor = dynamic_cast<CObjectEditTool*>(m_tool.get())) {
            if (mode == kModeDeleteObjects) {
                // Delete acts on the selection at once and keeps the selection tool.
                editor->DeleteSelectedObjects();
                return;
            }
            if (!editor->IsModified() && editor->GetSelectedCount() == 1 &&
                editor->GetSelectedObject(0, selectedLayer, selectedRecord) && selectedLayer) {
                // Attribute editing happens here and keeps the selection tool; the views redraw
                // only when the edit succeeded.
                if (mode == kModeEditAttributes && selectedLayer->HasFlag(CLayer::kInfoEditable)) {
                    // Labels and classes may follow the values. A layer
                    // hidden since the selection is not edited unseen.
                    if (EditedLayer::CheckShown(*selectedLayer, *this) &&
                        selectedLayer->EditRecord(*this, selectedRecord))
                        m_document.UpdateAllViews(kHintRedraw);
                    return;
                }
            } else {
                // A modified tool, or a selection of none or several objects, carries nothing
                // over.
                selectedLayer = nullptr;
            }
        }
    }
    if (m_tool) {
        // A tool that refuses to quit leaves both itself and MapToolMode as they were.
        if (!m_tool->MayQuit())
            return;
        m_tool.reset();
    }
    MapToolMode = mode;
    // Drawing gets its tool now; the other modes get theirs lazily from CreateToolForMode on the
    // first press.
    if (mode == kModeDrawObject)
        SetTool(EditToolMaker().MakeDrawTool(*this), mode);
    // The carried object is edited only on the active layer, and only if that layer is editable,
    // shown, and of line or area type; otherwise edit geometry starts with nothing.
    if (selectedLayer && mode == kModeEditGeometry && selectedLayer == GetActiveLayer() &&
        selectedLayer->HasFlag(CLayer::kObjectsEditable) &&
        (selectedLayer->GetType() == CLayer::kLine || selectedLayer->GetType() == CLayer::kArea) &&
        EditedLayer::CheckShown(*selectedLayer, *this)) {
        if (std::unique_ptr<CLineEditTool> editor = EditToolMaker().MakeLineEditTool(*this)) {
            // The raw pointer is taken before the unique_ptr moves into m_tool, so editing can
            // begin once the tool is installed.
            CLineEditTool* started = editor.get();
            SetTool(std::move(editor), mode);
            started->BeginEditRecord(*selectedLayer, selectedRecord);
        }
    }
    NotifyCommandStatesChanged();
}

void CDrelView::SyncToolMode(int entering)
{
    // Leaving: a tool with no unsaved changes is dropped, while a modified one stays for the
    // return.
    if (!entering) {
        if (m_tool && !m_tool->IsModified())
            m_tool.reset();
        return;
    }
    if (m_tool && m_lastToolMode == MapToolMode) {
        // The tool's own mode, chosen in another view, ends a zoom or pan
        // over it: the clicks do what the mode shown says.
        m_tool->SetChild(nullptr);
        return;
    }
    // A zoom or pan that already matches the shared mode is left running.
    if (m_tool && m_tool->GetChild() && m_navigationMode == MapToolMode)
        return;
    if (m_tool) {
        // A modified tool wins over the shared mode: its navigation child ends and MapToolMode
        // reverts to the tool's mode. An unmodified tool is replaced by the tool for the shared
        // mode.
        if (m_tool->IsModified()) {
            m_tool->SetChild(nullptr);
            MapToolMode = m_lastToolMode;
            NotifyCommandStatesChanged();
        } else {
            m_tool.reset();
            SetToolMode(MapToolMode);
        }
    }
    // The scale text is set from the view being entered.
    ViewHost().SetScaleText(m_scale);
}

void CDrelView::SendCommandToTool(int id)
{
    // Creates the mode's tool if none exists; a mode without a tool drops the command.
    if (CreateToolForMode())
        m_tool->OnCommand(id);
}

void CDrelView::UpdateToolCommand(CCommandState& state)
{
    // A command that no tool claims shows disabled and unchecked.
    if (!m_tool || !m_tool->OnUpdateCommand(state)) {
        state.Enable(false);
        state.SetCheck(0);
    }
}

bool CDrelView::IsEditingLayer(const CLayer& layer) const
{
    // Compared by address, so the tool's edited layer must be this very layer.
    return m_tool && m_tool->GetEditedLayer() == &layer;
}

int CDrelView::LeaveLayerEdit(const CLayer& layer)
{
    if (!IsEditingLayer(layer))
        return 1;
    // Returns 1 when the layer is not being edited or the tool agreed to quit, and 0 when the tool
    // refuses.
    if (!m_tool->MayQuit())
        return 0;
    m_tool.reset();
    NotifyCommandStatesChanged();
    return 1;
}

int CDrelView::ResetTool()
{
    // Zoom window is the resting mode; it becomes a child if the current tool accepts one.
    SetToolMode(kModeZoomWindow);
    return 1;
}

void CDrelView::ClearMeasurements()
{
    SendCommandToTool(CDistanceTool::kCmdClearMeasurement);
}

std::unique_ptr<CDC> CDrelView::OpenWindowDC()
{
    // Without a window surface, a default-constructed DC is returned.
    if (CWindowSurface* surface = m_window ? m_window->GetSurface() : nullptr)
        return std::make_unique<CDC>(*surface);
    return std::make_unique<CDC>();
}

std::unique_ptr<CDC> CDrelView::OpenBackBufferDC(const CDC& reference)
{
    // Returns nullptr when there is no cached picture.
    if (!m_backBuffer.GetSafeHandle())
        return nullptr;
    auto dc = std::make_unique<CDC>();
    dc->CreateCompatibleDC(&reference);
    dc->SelectObject(m_backBuffer);
    // A rebuild holds the buffer in its own context.
    if (!(dc->GetCurrentBitmap() == m_backBuffer))
        return nullptr;
    return dc;
}

const CCoordConverter* CDrelView::GetGeoToMapConverter() const
{
    return m_document.GetGeoToMapConverter();
}

int CDrelView::ReserveLabelQuad(const CPoint corners[4], int force)
{
    // m_labels is cleared at each rebuild and each print or export, so only the current picture's
    // labels can block a new one; force is passed through.
    return m_labels.ReserveQuad({corners[0], corners[1], corners[2], corners[3]}, force);
}

// ------------------------------------------------------------ drawing

void CDrelView::DrawLayer(CDC& dc, CLayer& layer)
{
    layer.Draw(dc, *this);
}

void CDrelView::DrawLayerLabels(CDC& dc, CLayer& layer)
{
    layer.DrawLabels(dc, *this);
}

void CDrelView::ForEachShownLayer(int (*stopBefore)(), const std::function<void(CLayer&)>& draw)
{
    // The count is read again on each pass because events may change the list.
    for (int i = 0; i < m_document.GetLayerCount(); ++i) {
        // Checked before each layer, so a stop ends drawing between layers, not inside one.
        if (stopBefore())
            break;
        // Events let through while drawing may have changed the list.
        CLayer* layer = m_document.GetLayer(i);
        if (!layer)
            break;
        // A hidden group skips its members: i moves on by GetGroupSpan and the loop's own step
        // follows. A shown group draws nothing itself, and its members come next.
        if (layer->HasFlag(CLayer::kGroup)) {
            if (!layer->HasFlag(CLayer::kShown))
                i += m_document.GetGroupSpan(layer);
            continue;
        }
        if (layer->HasFlag(CLayer::kShown))
            draw(*layer);
    }
}

void CDrelView::RebuildBackBuffer(CDC& dc)
{
    // Fills the window, maps it and starts a fresh buffer.
    BeginBackBuffer(dc);
    if (m_scaleBarPainter)
        m_scaleBarPainter->OnMapRedrawn(*this);
    else if (m_scaleBar && m_scaleBarShown)
        m_scaleBar->PlaceForDrawing();
    // Labels go in a second pass so that no layer covers them; the layer pass stops on the draw
    // stop flag, the label pass on the draw interrupt check.
    ForEachShownLayer(GetDrawStopFlag, [&](CLayer& layer) { DrawLayer(dc, layer); });
    ForEachShownLayer(CheckDrawInterrupt, [&](CLayer& layer) { DrawLayerLabels(dc, layer); });
    // The memory context releases the bitmap here, so OpenBackBufferDC can select it again.
    EndBackBuffer();
    // Feedback is drawn after the buffer is closed, so it never enters the cached picture.
    if (m_roadDistance)
        m_roadDistance->DrawAfterRebuild(dc);
    if (m_tool)
        m_tool->DrawAfterRebuild(dc);
}

bool CDrelView::FollowVehicle()
{
    const IMapGpsSource& gps = MapGpsSource();
    // Continues only when following is on and the fix is set, not lost and finite.
    if (!gps.GetFollowVehicle())
        return false;
    const CMapGpsFix fix = gps.GetFix();
    if (!fix.IsSet() || fix.lost || !std::isfinite(fix.longitude) || !std::isfinite(fix.latitude))
        return false;
    CMapPoint vehicle(fix.longitude, fix.latitude);
    m_document.GeoToMap(vehicle);
    CMapRect middle = GetMapExtent();
    // The vehicle may wander within the extent scaled by 0.6; once it leaves that area, the view
    // recentres on it.
    middle.Scale(0.6);
    if (!vehicle.IsFinite() || (middle.left <= vehicle.x && vehicle.x <= middle.right &&
                                middle.bottom <= vehicle.y && vehicle.y <= middle.top))
        return false;
    // CenterOn invalidates the window, so this paint stops and the next one draws the new extent;
    // an auto-load takeover also returns true.
    CenterOn(vehicle);
    return true;
}

void CDrelView::OnDraw(CDC& dc)
{
    // A stop left over from an earlier pass must not cut this one short.
    SetDrawStopFlag(0);
    // The first paint ends the re-fitting that OnSize does for early sizes.
    m_firstSize = 0;
    // Print and export draw straight into the target, without the back buffer.
    if (dc.IsPrinting() || m_exportFlag) {
        DrawForPrintOrExport(dc);
        return;
    }
    // Returns early when no part of the client needs painting.
    if (!dc.RectVisible(CRect(0, 0, m_client.cx, m_client.cy)))
        return;
    if (FollowVehicle())
        return;
    // m_drawing stays 1 until DrawOverMap or the early return below clears it.
    m_drawing = 1;
    if (m_backBuffer.GetSafeHandle()) {
        CopyBackBuffer(dc);
        if (m_panOffset != CSize() || m_fixedExtentFlag) {
            // Nothing else is drawn while the pan tool drags or a page prints.
            m_drawing = 0;
            return;
        }
        // The copy used the DC as given; the feedback after it needs the view's
        // thousandths-of-an-inch mapping.
        PrepareDCMapping(dc);
        if (m_roadDistance)
            m_roadDistance->DrawAfterCopy(dc);
        if (m_tool)
            m_tool->DrawAfterCopy(dc);
    } else {
        // With no cached picture, the buffer is rebuilt, which also leaves the DC mapped.
        RebuildBackBuffer(dc);
    }
    DrawOverMap(dc);
}

// What lies over the layers on the screen, in this order.
void CDrelView::DrawOverMap(CDC& dc)
{
    m_document.BufferZones().Draw(dc, *this);
    ExtensionOnDraw(&dc, this);
    const CMapGpsFix fix = MapGpsSource().GetFix();
    if (fix.IsSet()) {
        IMapGpsPainter& gps = MapGpsPainter();
        // The marker receives the course only at speeds above 3, and -1 otherwise.
        gps.DrawRecentTrack(dc, *this);
        // Standing still the course says nothing.
        gps.DrawVehicleMarker(dc, *this, fix, fix.speed > 3 ? fix.course : -1, fix.lost);
    }
    MapGpsPainter().DrawAutomationVehicle(dc, *this);
    // Route points and overlays may change the DC's mode and objects; the DC is restored before
    // the feedback draws.
    const int saved = dc.SaveDC();
    if (m_routePoints)
        m_routePoints->Draw(dc, *this);
    if (m_overlaysShown)
        DrawOverlays(dc);
    dc.RestoreDC(saved);
    // Map content is finished here, and the feedback below draws over it.
    m_drawing = 0;
    if (m_roadDistance)
        m_roadDistance->DrawFinal(dc);
    if (m_tool)
        m_tool->DrawFinal(dc);
    DrawPageOutline(dc);
    // The DC is left in MM_TEXT.
    dc.SetMapMode(MM_TEXT);
}

void CDrelView::BeginBackBuffer(CDC& dc)
{
    const CRect client(0, 0, m_client.cx, m_client.cy);
    // The window's background erase.
    dc.FillSolidRect(client, kWindowColour);
    PrepareDCMapping(dc);
    CBitmap bitmap;
    // If the bitmap can't be made, m_backBuffer stays empty and the next paint rebuilds again.
    if (bitmap.CreateCompatibleBitmap(&dc, m_client.cx, m_client.cy)) {
        // m_backBuffer holds the bitmap, and m_memDC keeps it selected until EndBackBuffer.
        m_backBuffer = bitmap;
        m_memDC = std::make_unique<CDC>();
        m_memDC->CreateCompatibleDC(&dc);
        m_memDC->SelectObject(bitmap);
        m_memDC->FillSolidRect(client, kWindowColour);
        PrepareDCMapping(*m_memDC);
    }
    // Labels reserved for the previous picture no longer block new ones.
    m_labels.Clear();
}

void CDrelView::EndBackBuffer()
{
    m_memDC.reset();
}

void CDrelView::CopyBackBuffer(CDC& dc)
{
    // What the moved picture uncovers shows the window's colour.
    const int dx = m_panOffset.cx, dy = m_panOffset.cy;
    // Example: a drag of 50 pixels to the right fills columns 0 to 50 white, then the picture is
    // copied 50 pixels right. The min and max calls keep the strips inside the client.
    if (dx > 0)
        dc.FillSolidRect(CRect(0, 0, std::min(dx, m_client.cx), m_client.cy), kWindowColour);
    else if (dx < 0)
        dc.FillSolidRect(CRect(std::max(m_client.cx + dx, 0), 0, m_client.cx, m_client.cy), kWindowColour);
    if (dy > 0)
        dc.FillSolidRect(CRect(0, 0, m_client.cx, std::min(dy, m_client.cy)), kWindowColour);
    else if (dy < 0)
        dc.FillSolidRect(CRect(0, std::max(m_client.cy + dy, 0), m_client.cx, m_client.cy), kWindowColour);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    memory.SelectObject(m_backBuffer);
    dc.BitBlt(m_panOffset.cx, m_panOffset.cy, m_client.cx, m_client.cy, &memory, 0, 0, SRCCOPY);
}

// ------------------------------------------------------------ scale bar

void CDrelView::ShowScaleBar(bool storePlace)
{
    // Made once, and given a window only when the view has one.
    if (!m_scaleBar) {
        m_scaleBar = std::make_unique<CScaleBar>(*this);
        if (m_window)
            m_scaleBar->SetWindow(m_window->CreateScaleBarWindow(*m_scaleBar));
    }
    m_scaleBarShown = 1;
    // Toggling the bar on stores its place; the initial show only places it for drawing.
    if (storePlace)
        m_scaleBar->PlaceAndStore();
    else
        m_scaleBar->PlaceForDrawing();
    if (IScaleBarWindow* window = m_scaleBar->GetWindow())
        window->ShowWindow(true);
}

void CDrelView::ToggleScaleBar()
{
    if (m_scaleBarShown) {
        m_scaleBarShown = 0;
        if (IScaleBarWindow* window = m_scaleBar ? m_scaleBar->GetWindow() : nullptr)
            window->ShowWindow(false);
    } else {
        ShowScaleBar(true);
    }
    // The setting is saved with the map, so the document is marked modified.
    m_document.Settings().scaleBarShow = m_scaleBarShown;
    m_document.SetModifiedFlag();
}

void CDrelView::DrawOverlays(CDC& dc)
{
    for (const auto& overlay : m_overlays) {
        // Overlays are placed in client pixels.
        dc.SetMapMode(MM_TEXT);
        overlay->Draw(dc, *this);
    }
}

void CDrelView::DrawForPrintOrExport(CDC& dc)
{
    // A page or a picture is drawn whole: no input stops it.
    IDrawInputQueue* queue = SetDrawInputQueue(nullptr);
    // The stop flag is cleared for this pass and restored afterwards, as the input queue is.
    const int stop = GetDrawStopFlag();
    SetDrawStopFlag(0);
    // The extent's device rectangle, in thousandths of an inch, clips everything to the page area.
    const CRect device = RectToDevice(GetMapExtent());
    // The caller's clipping and mapping come back afterwards.
    const int saved = dc.SaveDC();
    PrepareDCMapping(dc);
    dc.IntersectClipRect(device);
    // Labels start fresh, so reservations made on the screen don't hide labels on the page.
    m_labels.Clear();
    auto never = [] { return 0; };
    ForEachShownLayer(never, [&](CLayer& layer) { DrawLayer(dc, layer); });
    ForEachShownLayer(never, [&](CLayer& layer) { DrawLayerLabels(dc, layer); });
    m_document.BufferZones().Draw(dc, *this);
    if (m_roadDistance)
        m_roadDistance->DrawAfterRebuild(dc);
    ExtensionOnDraw(&dc, this);
    if (m_routePoints)
        m_routePoints->Draw(dc, *this);
    // The scale bar is drawn into exports only; a printed page gets none here.
    if (m_exportFlag) {
        if (m_scaleBarPainter)
            m_scaleBarPainter->DrawForExport(dc, *this, device);
        else if (m_scaleBar)
            m_scaleBar->DrawOnPage(dc, device);
    }
    dc.RestoreDC(saved);
    SetDrawStopFlag(stop);
    SetDrawInputQueue(queue);
}

void CDrelView::DrawPageOutline(CDC& dc)
{
    const CPageSetupValues page = PageSetup().GetValues();
    // Shown only when page setup asks for it and the scale mode is beyond fitting the extent.
    if (!page.showPageOutline || page.scaleMode <= CPageSetupValues::kFitExtent)
        return;
    const CMapRect extent = GetMapExtent();
    const CPoint lt = MapToDevice(CMapPoint(extent.left, extent.top));
    const CPoint rb = MapToDevice(CMapPoint(extent.right, extent.bottom));
    // Hundredths of a millimetre to thousandths of an inch.
    auto mils = [](int v) { return std::max<int64_t>(0, (static_cast<int64_t>(v) * 100 + 127) / 254); };
    // An A4 width of 21000 gives (2100000 + 127) / 254 = 8268 thousandths of an inch.
    int64_t width = mils(page.pageWidth);
    int64_t height = mils(page.pageHeight);
    if (page.scaleMode == CPageSetupValues::kFixedScale) {
        // At a fixed print scale, a page covers more or less of the view: printing at 1:5000 a
        // view shown at 1:10000 halves the page in view units.
        const double factor = page.printScale / m_scale;
        if (!std::isfinite(factor))
            return;
        // Clamped like device coordinates, so the products below stay within 64 bits.
        width = static_cast<int64_t>(std::clamp(width * factor, 0.0, kMaxDeviceCoordinate));
        height = static_cast<int64_t>(std::clamp(height * factor, 0.0, kMaxDeviceCoordinate));
    }
    if (width <= 0 || height <= 0)
        return;
    // Beyond this many pages the lines would only blacken the map.
    constexpr int64_t kMostPageLines = 1000;
    const CPen pen = dc.SelectObject(CPen::FromStock(BLACK_PEN));
    auto line = [&dc](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
        dc.MoveTo(static_cast<int>(x1), static_cast<int>(y1));
        dc.LineTo(static_cast<int>(x2), static_cast<int>(y2));
    };
    // Device y grows downwards here, so B lies below T.
    const int64_t L = lt.x, T = lt.y, R = rb.x, B = rb.y;
    if (page.scaleMode == CPageSetupValues::kFillPage) {
        // The largest rectangle of the page's shape from the top left corner.
        int64_t w = R - L, h = B - T;
        // Compares aspect ratios without dividing. An extent of 10000 by 6000 with a page of 8268
        // by 11693 is wider than the page, so w becomes 6000 times 8268 over 11693, which is 4242,
        // and h stays 6000.
        if (w * height > h * width)
            w = h * width / height;
        else
            h = w * height / width;
        // Only the right and bottom edges are drawn; the top and left edges are the extent's own.
        line(L + w, T, L + w, T + h);
        line(L, T + h, L + w, T + h);
    } else if (page.onePageOnly) {
        line(L + width, T, L + width, T + height);
        line(L, T + height, L + width, T + height);
    } else {
        // Lines fall every page width and page height across the extent, at most kMostPageLines
        // each way.
        for (int64_t k = 1; L + k * width < R && k <= kMostPageLines; ++k)
            line(L + k * width, T, L + k * width, B);
        for (int64_t k = 1; T + k * height < B && k <= kMostPageLines; ++k)
            line(L, T + k * height, R, T + k * height);
    }
    dc.SelectObject(pen);
}

void CDrelView::DrawToDC(CDC& dc, const CMapRect* extent, double denominator, int dpi, const CSize* pixels)
{
    // Every member changed below is saved here and restored after the draw, so the screen view
    // keeps its state.
    const double printScaleX = m_printScaleX, printScaleY = m_printScaleY, scale = m_scale;
    const double originX = m_originX, originY = m_originY;
    const int logPixelsX = m_logPixelsX, logPixelsY = m_logPixelsY;
    const bool printing = dc.IsPrinting();

    CMapRect e = extent ? *extent : GetMapExtent();
    if (denominator > 0 && denominator != m_scale) {
        // A different scale changes the print scales by the ratio of the scales; m_scaleX and
        // m_scaleY stay, so screen conversions are untouched.
        m_printScaleX *= denominator / m_scale;
        m_printScaleY *= denominator / m_scale;
        m_scale = denominator;
    }
    // The dpi replaces the pixel density used by PrepareDCMapping's export branch and by the
    // rectangle below.
    if (dpi > 0)
        m_logPixelsX = m_logPixelsY = dpi;
    if (extent) {
        // The extent's top-left becomes the origin that device coordinates count from.
        m_originX = e.left;
        m_originY = e.top;
    }
    // With nothing given, the client is exported as it stands, pixel for pixel.
    if (!extent && dpi < 1 && denominator <= 0) {
        m_exportRect = CRect(0, 0, m_client.cx, m_client.cy);
    } else {
        // The extent's size in thousandths of an inch times the dots per inch over 1000: 10000
        // thousandths at 300 dpi gives 3000 pixels.
        m_exportRect = CRect(0, 0, Round((e.right - e.left) / m_printScaleX * m_logPixelsX * 0.001),
                             Round((e.bottom - e.top) / m_printScaleY * m_logPixelsY * 0.001));
        m_fixedExtent = e;
        m_fixedExtentFlag = 1;
        // From 150 dpi up, the DC is treated as printing; the flag is restored afterwards.
        if (dpi > 149)
            dc.SetPrinting(true);
    }
    // A pixel size given by the caller wins over the computed one.
    if (pixels && pixels->cx > 0 && pixels->cy > 0)
        m_exportRect = CRect(0, 0, pixels->cx, pixels->cy);
    // The extent is mapped onto the rectangle, not a rectangle's worth of
    // thousandths of an inch: the view's scale counts whole pixels a metre
    // (3780 at 96 dpi, not 3779.5), and from 4000 pixels on the extent
    // would end a pixel short of the picture's last column.
    const CRect logical = RectToDevice(GetMapExtent());
    // Read by PrepareDCMapping's export branch for the window extent.
    m_exportExtentSize = CSize(std::abs(logical.Width()), std::abs(logical.Height()));

    m_exportFlag = 1;
    // OnDraw takes the print or export path because m_exportFlag is set.
    OnDraw(dc);
    m_exportFlag = 0;
    m_exportExtentSize = CSize();
    m_fixedExtentFlag = 0;
    m_printScaleX = printScaleX;
    m_printScaleY = printScaleY;
    m_scale = scale;
    m_originX = originX;
    m_originY = originY;
    m_logPixelsX = logPixelsX;
    m_logPixelsY = logPixelsY;
    // An empty export rectangle sends PrepareDCMapping back to its screen branches.
    m_exportRect.SetRectEmpty();
    dc.SetPrinting(printing);
}

void CDrelView::SetFixedExtent(const CMapRect& extent)
{
    // The fixed extent stays until a DrawToDC call clears it; meanwhile OnDraw copies the cached
    // picture and draws nothing over it.
    m_fixedExtent = extent;
    m_fixedExtentFlag = 1;
}

void CDrelView::AddOverlay(std::unique_ptr<CMapOverlay> overlay)
{
    // A null overlay is ignored.
    if (!overlay)
        return;
    m_overlays.push_back(std::move(overlay));
    // Drawn onto the window at once, without a repaint; later paints draw it with the others.
    if (m_overlaysShown) {
        std::unique_ptr<CDC> dc = OpenWindowDC();
        m_overlays.back()->Draw(*dc, *this);
    }
}

void CDrelView::AddOverlayShape(const CShape& shape)
{
    AddOverlay(std::make_unique<CShapeOverlay>(shape));
}

void CDrelView::AddOverlayPoint(const CMapPoint& point)
{
    AddOverlay(std::make_unique<CPointOverlay>(point));
}

void CDrelView::AddOverlayText(const CMapPoint& point, const std::string& text, int offset)
{
    AddOverlay(std::make_unique<CTextOverlay>(point, text, offset));
}

void CDrelView::AddOverlayLine(const CMapPoint& from, const CMapPoint& to)
{
    AddOverlay(std::make_unique<CLineOverlay>(from, to));
}

void CDrelView::ClearOverlays()
{
    // The area and length popups close along with the overlays.
    m_areaBox.reset();
    m_lengthBox.reset();
    if (m_overlays.empty())
        return;
    for (const auto& overlay : m_overlays) {
        CRect rect;
        // Only the overlays' own rectangles are invalidated, and UpdateWindow then paints them at
        // once.
        if (overlay->GetRect(*this, rect) && !rect.IsRectEmpty() && m_window)
            m_window->InvalidateRect(rect);
    }
    m_overlays.clear();
    // The status message is cleared as well.
    ViewHost().SetMessageText({});
    UpdateWindow();
}

int CDrelView::ShowOverlays(int on)
{
    // Turning overlays off only stops later paints from drawing them; nothing is erased here.
    m_overlaysShown = on;
    if (!on)
        return 0;
    std::unique_ptr<CDC> dc = OpenWindowDC();
    // Saved and restored because DrawOverlays leaves the DC in MM_TEXT.
    const int saved = dc->SaveDC();
    DrawOverlays(*dc);
    dc->RestoreDC(saved);
    return 1;
}

void CDrelView::ShowAreaPopup(const std::string& name, double km2)
{
    // Made on first use, and only when there is a window.
    if (!m_areaBox && m_window)
        m_areaBox = m_window->CreateObjectAreaBox();
    if (m_areaBox)
        m_areaBox->ShowMeasure(name, km2);
}

void CDrelView::ShowLengthPopup(const std::string& name, double km)
{
    if (!m_lengthBox && m_window)
        m_lengthBox = m_window->CreateObjectLengthBox();
    if (m_lengthBox)
        m_lengthBox->ShowMeasure(name, km);
}

void CDrelView::SetRoutePoints(std::unique_ptr<IRoutePoints> points)
{
    m_routePoints = std::move(points);
}

void CDrelView::SetRoadDistance(std::unique_ptr<CMapFeedback> distance)
{
    m_roadDistance = std::move(distance);
}

CRoadDistance* CDrelView::GetRoadDistanceMeasure() const
{
    // Returns nullptr when the feedback is not a road distance.
    return dynamic_cast<CRoadDistance*>(m_roadDistance.get());
}

void CDrelView::ClearRoadDistance()
{
    if (CRoadDistance* measure = GetRoadDistanceMeasure())
        measure->ClearMeasure();
}

int CDrelView::HasRoadDistance() const
{
    const CRoadDistance* measure = GetRoadDistanceMeasure();
    // A single point is only a start, so a distance needs at least two points.
    return measure && measure->GetPoints().GetSize() > 1;
}

void CDrelView::DrawXorLine(const CMapPoint& a, const CMapPoint& b, CDC* dc)
{
    CMapPoint p, q;
    // The segment is clipped to the visible extent first; one lying wholly outside draws nothing.
    if (!GetMapExtent().ClipSegment(a, b, p, q))
        return;
    std::unique_ptr<CDC> own;
    if (!dc) {
        own = OpenWindowDC();
        dc = own.get();
    }
    const int saved = dc->SaveDC();
    // The client pixels from MapToClient need MM_TEXT with zero origins, whatever the DC held
    // before.
    dc->SetMapMode(MM_TEXT);
    dc->SetWindowOrg(0, 0);
    dc->SetViewportOrg(0, 0);
    dc->SelectObject(CPen::FromStock(WHITE_PEN));
    // R2_NOT inverts whatever lies under the line, so drawing the same line again restores the
    // picture, and the pen's colour doesn't matter.
    dc->SetROP2(R2_NOT);
    dc->MoveTo(MapToClient(p));
    dc->LineTo(MapToClient(q));
    dc->SetROP2(R2_COPYPEN);
    dc->RestoreDC(saved);
}
