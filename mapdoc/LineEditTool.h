#pragma once

#include "core/MapRect.h"
#include "core/Shape.h"
#include "layers/StyleRecord.h"
#include "mapdoc/MapTool.h"
#include "platform/Rect.h"

class CLayer;

// The tool that edits the geometry of one line or area record (mode 9):
// the record's shape as it is being changed, a copy of it as the file has
// it, and the record's style at the view's scale.
//
// A click on an object of the legend's active line or area layer starts
// its edit (as the mode switch does for the one selected object). Then
// the vertices show as handles: a vertex is dragged to a new place, a
// press on a segment puts a new vertex there (and drags it), Del (command
// 30209) deletes the vertex last touched while its part keeps 2 vertices
// on a line and 3 on an area. An area's part that repeats its first
// vertex at its end keeps the two together. The shape goes to the file
// when the edit ends: Enter, or another tool after asking; Esc drops the
// changes with the tool.
class CLineEditTool : public CMapTool {
public:
    static constexpr int kCursor = 363;
    // Handed to the tool's own command handler when an edit starts.
    static constexpr int kCmdEditStarted = 21002;
    static constexpr int kCmdDelete = 30209;
    // A press this near a vertex or a segment, in client pixels, takes it.
    static constexpr int kGrabPixels = 5;

    explicit CLineEditTool(CDrelView* view) : CMapTool(view, kCursor) {}
    ~CLineEditTool() override;

    // Starts editing the record of the layer of the tool's view: the layer
    // becomes the edited one, the main window shows its line-editing bar
    // and pane 1 the record's name (its id field, else "<n>"), and the
    // view hears of it. Refused, with nothing changed, for a negative
    // record, a layer that is neither a line nor an area layer or whose
    // objects may not be edited, a source that cannot replace shapes, and
    // data that cannot be read.
    bool BeginEditRecord(CLayer& layer, int record);

    int OnLButtonDown(unsigned flags, int x, int y) override;
    int OnMouseMove(unsigned flags, int x, int y) override;
    int OnLButtonUp(unsigned flags, int x, int y) override;
    // Enter saves the shape.
    int OnKeyDown(int key, int repeat, unsigned flags) override;
    void OnKillFocus() override;
    void OnCommand(int id) override;
    int OnUpdateCommand(CCommandState& state) override;
    void DrawFinal(CDC& dc) override;
    // Changes are thrown away only after asking (Yes saves them, No drops them).
    int MayQuit() override;
    // The edit goes on while the map is zoomed or panned over it.
    int AcceptsNavigationChild() override { return m_record >= 0 && GetLiveEditedLayer() ? 1 : 0; }
    // The changed shape into the file; 0, the changes kept, when it was
    // not written. An object that another program deleted meanwhile has
    // nothing to keep: the edit ends (1).
    int Save() override;
    // Another write to the file: an edit without changes takes the object
    // as stored, and ends when it is gone.
    void OnObjectsWritten(const CLayer& layer) override;
    // The shape as the file has it again (Esc).
    void DropChanges();
    void Clear() override { DropChanges(); }

    int GetRecord() const { return m_record; }
    const CShape& GetShape() const { return m_shape; }
    const CShape& GetOriginalShape() const { return m_original; }
    const CStyleRecord& GetRecordStyle() const { return m_style; }
    // The vertex last pressed or inserted; -1 for none.
    int GetCurrentVertex() const { return m_vertex; }
    // What the edits have touched so far, for repainting it.
    const CMapRect& GetEditedExtent() const { return m_editedExtent; }

protected:
    int m_record = -1;
    CShape m_shape;
    CShape m_original;
    CStyleRecord m_style;
    CMapRect m_editedExtent;

private:
    // The object of the active layer under the click starts an edit.
    void StartAt(int x, int y);
    // No record is edited any more; the marks and the line-editing bar go.
    void EndEdit();
    // The edit drops its changes and goes on from the record as the file
    // has it now; it ends when the record is gone.
    void TakeStoredShape(const CLayer& layer);
    int VertexAt(const CPoint& p) const;
    // The segment nearest the point within the grab distance: its part,
    // the place after which a vertex goes, and the point on it.
    bool SegmentAt(const CPoint& p, int& part, int& after, CMapPoint& at) const;
    // Whether vertex i repeats its part's first vertex at the part's end.
    bool IsClosingTwin(int i) const;
    int TwinOf(int i) const;
    void MoveVertex(int i, const CMapPoint& to);
    bool DeleteVertex(int i);
    // The vertex, its neighbours in its part and its twin, in client pixels.
    CRect VertexRect(int i) const;
    CRect ShapeRect() const;
    // Repaints both, and the edited extent grows by them.
    void Touch(const CRect& before, const CRect& after);

    int m_vertex = -1;
    bool m_dragging = false;
    CPoint m_press;
    bool m_started = false;
    // Save is writing: the write's own news takes the stored shape.
    bool m_saving = false;
};
