/*
 * Chooses the tool object that each object-editing mode gets, through one process-wide maker that
 * the views ask for it. Until InstallObjectEditing runs, the default maker builds only the
 * geometry editor. The installed maker adds the selection, delete and attribute tools and the
 * drawing tool, and hands the drawing and geometry modes back to the base switch.
 * DeleteSelectedObjects is the shared deletion path of the selection-based tools.
 */
#include "mapdoc/ObjectEditTool.h"

#include "mapdoc/EditedLayer.h"
#include "mapdoc/LineEditTool.h"
#include "mapdoc/NewObjectTool.h"
#include "mapdoc/PickedObjectTools.h"
#include "mapdoc/SelectObjectsTool.h"
#include "platform/UserServices.h"

namespace {

// The fallback maker; the base MakeDrawTool returns null, so this one yields only the geometry
// editor.
IEditToolMaker g_defaultMaker;
// Not owned; while null, EditToolMaker answers with g_defaultMaker.
IEditToolMaker* g_maker = nullptr;

class CObjectEditingTools : public IEditToolMaker {
public:
    std::unique_ptr<CMapTool> MakeTool(CDrelView& view, int mode) override
    {
        switch (mode) {
        case kModeSelectForEdit:
            return std::make_unique<CSelectObjectsTool>(&view);
        case kModeDeleteObjects:
            return std::make_unique<CDeleteObjectTool>(&view);
        case kModeEditAttributes:
            return std::make_unique<CEditInfoTool>(&view);
        default:
            // The base switch calls back into this class's MakeDrawTool for the drawing mode.
            return IEditToolMaker::MakeTool(view, mode);
        }
    }
    std::unique_ptr<CMapTool> MakeDrawTool(CDrelView& view) override
    {
        return std::make_unique<CNewObjectTool>(&view);
    }
};

} // namespace

int CObjectEditTool::DeleteSelectedObjects()
{
    if (GetSelectedCount() <= 0)
        return 0;
    // A layer hidden since its objects were selected is not edited unseen.
    CLayer* layer = nullptr;
    int record = -1;
    // Only the first selected object's layer is checked; when it is hidden, the selection is
    // dropped without asking and 1 is returned as if handled.
    if (GetSelectedObject(0, layer, record) && !EditedLayer::CheckShown(*layer, *m_view)) {
        Clear();
        return 1;
    }
    if (AppMessageBox(2024, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // Save carries out the pending edit, which here is the removal of the selection.
        m_pendingOperation = kDeleteSelected;
        m_modified = 1;
        Save();
    }
    // Runs on Yes and on No alike, so the selection is gone either way.
    Clear();
    return 1;
}

std::unique_ptr<CMapTool> IEditToolMaker::MakeTool(CDrelView& view, int mode)
{
    switch (mode) {
    case kModeDrawObject:
        return MakeDrawTool(view);
    case kModeEditGeometry:
        return MakeLineEditTool(view);
    default:
        return nullptr;
    }
}

std::unique_ptr<CLineEditTool> IEditToolMaker::MakeLineEditTool(CDrelView& view)
{
    return std::make_unique<CLineEditTool>(&view);
}

IEditToolMaker& EditToolMaker()
{
    return g_maker ? *g_maker : g_defaultMaker;
}

void SetEditToolMaker(IEditToolMaker* maker)
{
    g_maker = maker;
}

void InstallObjectEditing()
{
    // A function-local static lives for the whole run, so calling this again only sets the same
    // pointer again.
    static CObjectEditingTools tools;
    SetEditToolMaker(&tools);
}
