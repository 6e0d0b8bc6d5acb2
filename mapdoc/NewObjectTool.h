#pragma once

#include "core/MapPoint.h"
#include "core/MapPointArray.h"
#include "mapdoc/MapTool.h"
#include "platform/Rect.h"

class CShape;

// New objects on the legend's active layer (mode 7). On a point layer a
// click adds a point there. On a line or area layer the clicks place the
// vertices, drawn with a band to the pointer; a double click (its point
// the last) or Enter ends the object, Del (command 30209) takes the last
// vertex back and Esc drops the object. The new record's attributes are
// blank; the record form opens for them when the layer's information may
// be edited, and cancelling it takes the new object away again where the
// source can delete objects, the layer's extent back as it was. The views
// show the object at once.
class CNewObjectTool : public CMapTool {
public:
    static constexpr int kCursor = 1075;
    static constexpr int kCmdDelete = 30209;

    explicit CNewObjectTool(CDrelView* view) : CMapTool(view, kCursor) {}
    ~CNewObjectTool() override;

    int OnLButtonDown(unsigned flags, int x, int y) override;
    int OnLButtonDblClk(unsigned flags, int x, int y) override;
    int OnMouseMove(unsigned flags, int x, int y) override;
    // Enter ends the object.
    int OnKeyDown(int key, int repeat, unsigned flags) override;
    // Another active layer asks about the object being drawn (message 2003).
    void OnActiveLayerChanged() override;
    void OnCommand(int id) override;
    int OnUpdateCommand(CCommandState& state) override;
    void DrawFinal(CDC& dc) override;
    // The object being drawn is thrown away only after asking (Yes ends
    // it, No drops it).
    int MayQuit() override;
    // An object longer than a screen is drawn zoomed and panned in between.
    int AcceptsNavigationChild() override { return m_vertices.IsEmpty() ? 0 : 1; }
    // Ends the object being drawn; 0, the vertices kept, when it has too
    // few of them or cannot be written.
    int Save() override;
    // Drops the object being drawn (Esc).
    void Clear() override;

    const CMapPointArray& GetVertices() const { return m_vertices; }

private:
    int MinimumVertices() const;
    // Writes the object (a point when shape is null) and runs the record
    // form on it; false when it was not written.
    bool AddObject(CLayer& layer, const CMapPoint& point, const CShape* shape);
    void AddVertex(int x, int y);
    CRect DrawingRect() const;

    CMapPointArray m_vertices;
    CMapPoint m_pointer;
};
