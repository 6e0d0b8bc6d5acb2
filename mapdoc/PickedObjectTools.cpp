/*
 * Two tools that act on the single object clicked on the editable active layer. PickObject
 * hit-tests the click, reads the object's geometry through EditedLayer and marks it alone on the
 * view. The delete tool asks first, then writes the deletion through EditedLayer::WriteObject. The
 * information tool runs the record form and redraws all views when it is accepted. In both, the
 * mark is removed once the user has answered.
 */
#include "mapdoc/PickedObjectTools.h"

#include "core/Shape.h"
#include "layers/FeatureSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "mapdoc/DocumentObserver.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/EditedLayer.h"
#include "platform/UserServices.h"

namespace {

constexpr int kAskDelete = 2024;

// The object of the layer under the click, marked alone on the view, and
// its geometry as read; -1 when there is none.
int PickObject(CLayer& layer, CDrelView& view, int x, int y, CShape& geometry)
{
    CLayerReader reader;
    // The reader serves only the hit test and is closed at once; the geometry is read afresh
    // through EditedLayer::ReadObject.
    const int record = layer.HitTest(view.ClientToMap(x, y), reader, view);
    reader.Close();
    if (record < 0 || !EditedLayer::ReadObject(layer, view, record, geometry))
        return -1;
    // Earlier marks are cleared so that only the picked object is marked.
    view.ClearOverlays();
    // Point and track objects are marked by their first point, the others by their whole shape.
    if (layer.GetType() == CLayer::kPoint || layer.GetType() == CLayer::kTrack)
        view.AddOverlayPoint(geometry.GetPoint(0));
    else
        view.AddOverlayShape(geometry);
    return record;
}

} // namespace

int CDeleteObjectTool::OnLButtonDown(unsigned flags, int x, int y)
{
    CLayer* layer = EditedLayer::GetEditable(*m_view, EditedLayer::Change::kObjects);
    CShape geometry;
    // When GetEditable refuses the layer, record stays -1 and the click is consumed with nothing
    // done.
    const int record = layer ? PickObject(*layer, *m_view, x, y, geometry) : -1;
    if (record < 0)
        return 1;
    const bool yes = AskYesNo(kAskDelete);
    // The mark goes whatever the answer, before anything is written.
    m_view->ClearOverlays();
    // The record and its geometry as read go to WriteObject along with the deletion itself.
    if (yes)
        EditedLayer::WriteObject(*layer, *m_view, {record, geometry},
                                 [record](CFeatureSource& source) { return source.DeleteRecord(record); });
    return 1;
}

int CEditInfoTool::OnLButtonDown(unsigned flags, int x, int y)
{
    CLayer* layer = EditedLayer::GetEditable(*m_view, EditedLayer::Change::kInfo);
    CShape geometry;
    const int record = layer ? PickObject(*layer, *m_view, x, y, geometry) : -1;
    if (record < 0)
        return 1;
    // The form works on the layer's record directly; no geometry write is involved.
    const bool accepted = layer->EditRecord(*m_view, record);
    m_view->ClearOverlays();
    // Labels and classes may follow the values.
    if (accepted)
        m_view->GetDocument().UpdateAllViews(kHintRedraw);
    return 1;
}
