/*
 * Draws the object-editing marks over a view's window and works out which client areas they cover.
 * Handles are drawn in plain client pixels: CClientPixels saves the context's state, switches it
 * to MM_TEXT with zero origins, and restores the saved state when it goes out of scope, so the map
 * mapping comes back after each drawing. DrawObject draws point and track layers as handles, and
 * other layers through the shape renderer in the context's current mapping. ClientRect and Repaint
 * give the area a map box covers and invalidate it.
 */
#include "mapdoc/EditMarks.h"

#include "core/MapRect.h"
#include "core/Shape.h"
#include "layers/Layer.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/ViewWindow.h"
#include "platform/DC.h"
#include "render/ShapeDrawing.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr COLORREF kHandleFrame = RGB(0, 0, 0);
constexpr COLORREF kHandleFill = RGB(255, 255, 255);
constexpr COLORREF kCurrentFill = RGB(255, 0, 0);
constexpr COLORREF kSelectedPointFill = RGB(0, 200, 0);
// Room around a box for the handles and the highlight pen.
constexpr int kMargin = 8;

// The caller must hold a CClientPixels, because HandleRect gives client pixels. The whole square
// is painted in the frame colour and then its inside, one pixel smaller on each side, in the fill
// colour, which leaves a one-pixel frame.
void DrawHandle(CDC& dc, const CPoint& p, COLORREF fill)
{
    CRect frame = EditMarks::HandleRect(p);
    dc.FillSolidRect(frame, kHandleFrame);
    frame.DeflateRect(1, 1);
    dc.FillSolidRect(frame, fill);
}

bool IsPointType(int type)
{
    return type == CLayer::kPoint || type == CLayer::kTrack;
}

} // namespace

namespace EditMarks {

// SaveDC returns the number of the saved state; the destructor restores that state, undoing the
// mapping changes below.
CClientPixels::CClientPixels(CDC& dc) : m_dc(dc), m_saved(dc.SaveDC())
{
    dc.SetMapMode(MM_TEXT);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
}

CClientPixels::~CClientPixels()
{
    m_dc.RestoreDC(m_saved);
}

int PixelDistance(const CPoint& a, const CPoint& b)
{
    // This is the larger of the two axis distances, which matches square handles: (0,0) and (3,-5)
    // are 5 apart.
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

CRect HandleRect(const CPoint& p)
{
    // CRect leaves out its right and bottom edges, hence the +1. For p=(10,10) this gives
    // (7,7,14,14), which is 7 pixels square and centred on p.
    return CRect(p.x - kHandleHalf, p.y - kHandleHalf, p.x + kHandleHalf + 1, p.y + kHandleHalf + 1);
}

CRect ClientRect(CDrelView& view, const CMapRect& box)
{
    // An invalid box gives an empty rectangle, which Repaint ignores.
    if (!box.IsValid())
        return CRect();
    CRect rect = view.RectToClient(box);
    // The conversion can swap the sides, so they are put in order before the rectangle is widened.
    rect.NormalizeRect();
    rect.InflateRect(kMargin, kMargin);
    return rect;
}

void DrawObject(CDC& dc, CDrelView& view, const CShape& geometry, int layerType)
{
    if (geometry.GetPointCount() == 0)
        return;
    if (IsPointType(layerType)) {
        EditMarks::CClientPixels pixels(dc);
        for (int i = 0; i < geometry.GetPointCount(); ++i)
            DrawHandle(dc, view.MapToClient(geometry.GetPoint(i)), kSelectedPointFill);
        return;
    }
    // Lines and areas are drawn in the map mapping the context already carries, without
    // CClientPixels.
    if (layerType == CLayer::kArea)
        DrawShapePolygon(geometry, view, &dc, nullptr, kShapeHighlight);
    else
        DrawShapePolyline(geometry, view, &dc, nullptr, kShapeHighlight);
}

void DrawHandles(CDC& dc, CDrelView& view, const CMapPoint* points, int count, int current)
{
    EditMarks::CClientPixels pixels(dc);
    for (int i = 0; i < count; ++i)
        DrawHandle(dc, view.MapToClient(points[i]), i == current ? kCurrentFill : kHandleFill);
}

void Repaint(CDrelView& view, const CRect& rect)
{
    if (rect.IsRectEmpty())
        return;
    if (IViewWindow* window = view.GetWindow())
        window->InvalidateRect(rect);
}

} // namespace EditMarks
