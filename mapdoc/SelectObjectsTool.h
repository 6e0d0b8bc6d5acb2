#pragma once

#include "core/MapPoint.h"
#include "core/Shape.h"
#include "mapdoc/ObjectEditTool.h"
#include "mapdoc/RectTracker.h"

#include <vector>

// Selecting objects of the legend's active layer for editing (mode 8).
// A click selects the object under the pointer (the layer's hit test, with
// its choice among several), Shift or Ctrl adds it to the selection or
// takes it out again; a click on empty map clears the selection. A drag
// from empty map selects the objects inside the rectangle (Shift or Ctrl:
// in addition). A drag from a point of a point layer moves the point; the
// file takes the new place at the release, unless another program deleted
// the point meanwhile: then the selection goes. The selection is drawn over
// the map; the mode switch deletes it (mode 10) or edits the record of
// its one object (modes 9 and 11), and so does Del (command 30209).
class CSelectObjectsTool : public CObjectEditTool {
public:
    static constexpr int kCursor = 175;
    // Command and accelerator Del.
    static constexpr int kCmdDelete = 30209;
    // A press moved this far, in client pixels on either axis, is a drag.
    static constexpr int kDragStart = 3;

    explicit CSelectObjectsTool(CDrelView* view);
    ~CSelectObjectsTool() override;

    int OnLButtonDown(unsigned flags, int x, int y) override;
    int OnMouseMove(unsigned flags, int x, int y) override;
    int OnLButtonUp(unsigned flags, int x, int y) override;
    void OnKillFocus() override;
    void OnActiveLayerChanged() override;
    // Another write to the file: objects no longer as selected leave the selection.
    void OnObjectsWritten(const CLayer& layer) override;
    void OnCommand(int id) override;
    int OnUpdateCommand(CCommandState& state) override;
    void DrawFinal(CDC& dc) override;
    // Carries out the pending edit: the selected objects deleted.
    int Save() override;
    // The selection and the pending edit are gone.
    void Clear() override;

    int GetSelectedCount() const override;
    bool GetSelectedObject(int index, CLayer*& layer, int& record) const override;
    bool IsSelected(int record) const { return Find(record) >= 0; }
    // The selected object's geometry as read (one point for points).
    const CShape* GetSelectedGeometry(int record) const;

private:
    struct CSelected {
        int record;
        CShape geometry;
    };
    enum class Gesture { kNone, kPressed, kBand, kMovePoint };

    int Find(int record) const;
    bool IsPointLayer() const;
    void Select(int record, CShape geometry, bool add);
    void Unselect(int index);
    void ClearSelection();
    void Click(unsigned flags, int x, int y);
    void SelectInRect(const CRect& client, bool add);
    void MovePoint(const CMapPoint& to);
    // The selected point (else, without Shift or Ctrl, any point) within
    // the hit distance of the press: the one a drag moves.
    void FindPointToMove(unsigned flags, int x, int y);
    CRect MoveMarkRect() const;
    CRect MarkRectAt(const CMapPoint& point) const;

    std::vector<CSelected> m_selection;
    Gesture m_gesture = Gesture::kNone;
    unsigned m_pressFlags = 0;
    CPoint m_press;
    CRectTracker m_tracker;
    int m_moveRecord = -1;
    CMapPoint m_moveFrom;
    CMapPoint m_moveTo;
};
