#pragma once

#include "mapdoc/MapTool.h"

// The tools that act on the object clicked on the legend's active layer
// when no selection came before them: delete it after asking (mode 10) and
// edit its information in the record form (mode 11). The object is marked
// while it is asked about. A layer that may not be changed is refused as
// the editing tools refuse it (EditedLayer::GetEditable).
class CDeleteObjectTool : public CMapTool {
public:
    static constexpr int kCursor = 1077;
    explicit CDeleteObjectTool(CDrelView* view) : CMapTool(view, kCursor) {}
    int OnLButtonDown(unsigned flags, int x, int y) override;
};

class CEditInfoTool : public CMapTool {
public:
    static constexpr int kCursor = 116;
    explicit CEditInfoTool(CDrelView* view) : CMapTool(view, kCursor) {}
    int OnLButtonDown(unsigned flags, int x, int y) override;
};
