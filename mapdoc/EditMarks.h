#pragma once

#include "platform/Rect.h"

class CDC;
class CDrelView;
class CMapPoint;
class CShape;
class CMapRect;

// What the object-editing tools draw over the map on the window (never
// into the back buffer): selected and edited objects in the highlight
// looks, and square handles on points and vertices. The areas they take
// are repainted when they change, and only those.
namespace EditMarks {

// Client pixels on the window's context while it lives (it is prepared
// for map drawing in the drawing phases).
class CClientPixels {
public:
    explicit CClientPixels(CDC& dc);
    ~CClientPixels();
    CClientPixels(const CClientPixels&) = delete;
    CClientPixels& operator=(const CClientPixels&) = delete;

private:
    CDC& m_dc;
    int m_saved;
};

// Half the side of a handle, in client pixels.
constexpr int kHandleHalf = 3;

// The distance of client points along the farther axis.
int PixelDistance(const CPoint& a, const CPoint& b);
// The handle around a client point.
CRect HandleRect(const CPoint& p);
// The client rectangle of a map box, with room for handles and pens.
CRect ClientRect(CDrelView& view, const CMapRect& box);
// The object of a layer type: points (types 0 and 10) as handles, lines
// and areas in the highlight looks.
void DrawObject(CDC& dc, CDrelView& view, const CShape& geometry, int layerType);
// A handle on each map point; current (when not -1) filled red.
void DrawHandles(CDC& dc, CDrelView& view, const CMapPoint* points, int count, int current = -1);
// The view repaints the client rectangle (nothing when it is empty).
void Repaint(CDrelView& view, const CRect& rect);

} // namespace EditMarks
