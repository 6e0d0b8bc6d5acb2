/*
 * Measures the area and perimeter of a ring of points clicked on the map. Each left click adds a
 * point and XOR-draws the new edge, Delete removes the last point, and a double click clears
 * everything. The values go to a box that is created from the view's window when first needed.
 * Because XOR drawing erases a line by drawing it again, each change redraws the band before
 * editing the points and draws it once more afterwards.
 */
#include "mapdoc/AreaPerimeterTool.h"

#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/ViewWindow.h"
#include "platform/VirtualKeys.h"

CAreaPerimeterTool::CAreaPerimeterTool(CDrelView* view) : CMeasureLineTool(view, kCursor) {}

// The lines drawn on the window go with the tool: another tool, Esc or
// leaving the view.
CAreaPerimeterTool::~CAreaPerimeterTool()
{
    Clear();
}

double CAreaPerimeterTool::GetAreaKm2() const
{
    return m_view->GetDocument().GetRingAreaKm2(m_points);
}

double CAreaPerimeterTool::GetPerimeterKm() const
{
    const CDrelDoc& document = m_view->GetDocument();
    const int n = m_points.GetSize();
    // The document closes a ring only from three points; the tool closes
    // it itself.
    if (n == 2)
        return 2 * document.GetDistanceKm(m_points[0], m_points[1]);
    return document.GetRingPerimeterKm(m_points);
}

void CAreaPerimeterTool::ShowValues()
{
    if (!m_box)
        m_box = m_view->GetWindow() ? m_view->GetWindow()->CreateAreaPerimeterBox() : nullptr;
    if (m_box)
        m_box->SetValues(GetAreaKm2(), GetPerimeterKm());
}

void CAreaPerimeterTool::DrawBand(CDC* dc)
{
    CMeasureLineTool::DrawBand(dc);
    // From three points the band also runs back to the first point, showing the closing edge.
    if (m_points.GetSize() > 2)
        m_view->DrawXorLine(m_cursor, m_points[0], dc);
}

int CAreaPerimeterTool::OnLButtonDown(unsigned flags, int x, int y)
{
    // Erases the band at the old cursor before the point list changes.
    DrawBand(nullptr);
    m_cursor = m_view->ClientToMap(x, y);
    m_points.Add(m_cursor);
    const int n = m_points.GetSize();
    if (n >= 2) {
        m_view->DrawXorLine(m_points[n - 2], m_points[n - 1], nullptr);
        ShowValues();
    }
    DrawBand(nullptr);
    return 1;
}

int CAreaPerimeterTool::OnKeyDown(int key, int repeat, unsigned flags)
{
    if (key != VK_DELETE)
        return 0;
    const int n = m_points.GetSize();
    if (n == 0)
        return 1;
    DrawBand(nullptr);
    // Drawing the last edge again erases it before its point is removed.
    if (n >= 2)
        m_view->DrawXorLine(m_points[n - 2], m_points[n - 1], nullptr);
    m_points.RemoveAt(n - 1);
    DrawBand(nullptr);
    if (m_box)
        m_box->SetValues(GetAreaKm2(), GetPerimeterKm());
    return 1;
}

int CAreaPerimeterTool::OnLButtonDblClk(unsigned flags, int x, int y)
{
    // A double click clears the ring instead of adding a point.
    Clear();
    return 1;
}

void CAreaPerimeterTool::Clear()
{
    // The erasing draws need the points, so they must come before RemoveAll.
    DrawBand(nullptr);
    DrawSegments(nullptr);
    m_points.RemoveAll();
    m_box.reset();
}


void CAreaPerimeterTool::DrawAfterCopy(CDC& dc)
{
    // A copied window holds none of the XOR lines, so they are drawn again onto dc.
    DrawSegments(&dc);
    DrawBand(&dc);
}

void CAreaPerimeterTool::DrawAfterRebuild(CDC& dc)
{
    BandHome();
    DrawSegments(&dc);
    DrawBand(&dc);
}
