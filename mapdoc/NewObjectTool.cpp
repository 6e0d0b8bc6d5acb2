#include "mapdoc/NewObjectTool.h"

#include "core/MapRect.h"
#include "core/Shape.h"
#include "layers/FeatureSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "mapdoc/DocumentObserver.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/EditMarks.h"
#include "mapdoc/EditedLayer.h"
#include "platform/CommandState.h"
#include "platform/CommandTarget.h"
#include "platform/UserServices.h"
#include "platform/VirtualKeys.h"

#include <cstdlib>

namespace {

// A second click this near the last vertex, in client pixels on either
// axis, places no new one (the second press of a double click).
constexpr int kSamePlace = 2;
constexpr int kHiddenByFilter = 1162;

// The layer's reading (its filter) delivers the record. A layer that
// cannot be read has said why.
bool LayerDelivers(const CLayer& layer, int record)
{
    CLayerReader reader;
    if (!reader.OpenLayer(&layer))
        return true;
    CFeatureSource& source = *reader.GetSource();
    const int32_t list[] = {record};
    source.SetRecordList(list, 1);
    CMapPoint point;
    CShape shape;
    return layer.GetType() == CLayer::kPoint || layer.GetType() == CLayer::kTrack ? source.ReadNextPoint(point)
                                                                                 : source.ReadNextShape(shape);
}

} // namespace

CNewObjectTool::~CNewObjectTool()
{
    EditMarks::Repaint(*m_view, DrawingRect());
}

int CNewObjectTool::MinimumVertices() const
{
    const CLayer* layer = GetLiveEditedLayer();
    return layer && layer->GetType() == CLayer::kArea ? 3 : 2;
}

CRect CNewObjectTool::DrawingRect() const
{
    if (m_vertices.IsEmpty())
        return CRect();
    CMapRect box(m_pointer);
    for (const CMapPoint& p : m_vertices)
        box.UnionPoint(p);
    return EditMarks::ClientRect(*m_view, box);
}

int CNewObjectTool::OnLButtonDown(unsigned flags, int x, int y)
{
    if (m_vertices.IsEmpty()) {
        CLayer* layer = EditedLayer::GetEditable(*m_view, EditedLayer::Change::kNewObjects);
        if (!layer)
            return 1;
        if (layer->GetType() == CLayer::kPoint || layer->GetType() == CLayer::kTrack) {
            AddObject(*layer, m_view->ClientToMap(x, y), nullptr);
            return 1;
        }
        m_editedLayer = layer;
    } else if (!GetLiveEditedLayer()) {
        Clear();
        return 1;
    } else if (!EditedLayer::CheckShown(*m_editedLayer, *m_view)) {
        return 1;
    }
    AddVertex(x, y);
    return 1;
}

void CNewObjectTool::AddVertex(int x, int y)
{
    if (!m_vertices.IsEmpty()) {
        const CPoint last = m_view->MapToClient(m_vertices[m_vertices.GetUpperBound()]);
        if (std::abs(last.x - x) <= kSamePlace && std::abs(last.y - y) <= kSamePlace)
            return;
    }
    const CRect before = DrawingRect();
    m_pointer = m_view->ClientToMap(x, y);
    m_vertices.Add(m_pointer);
    m_modified = 1;
    if (m_vertices.GetSize() == 1)
        NotifyCommandStatesChanged();
    CRect touched = DrawingRect();
    touched.UnionRect(touched, before);
    EditMarks::Repaint(*m_view, touched);
}

int CNewObjectTool::OnLButtonDblClk(unsigned flags, int x, int y)
{
    if (m_vertices.IsEmpty())
        return CMapTool::OnLButtonDblClk(flags, x, y);
    // Its press was refused already when the layer is not shown.
    if (const CLayer* layer = GetLiveEditedLayer(); layer && !EditedLayer::IsShown(*layer, *m_view))
        return 1;
    AddVertex(x, y);
    Save();
    return 1;
}

int CNewObjectTool::OnMouseMove(unsigned flags, int x, int y)
{
    if (m_vertices.IsEmpty())
        return CMapTool::OnMouseMove(flags, x, y);
    CRect touched = DrawingRect();
    m_pointer = m_view->ClientToMap(x, y);
    touched.UnionRect(touched, DrawingRect());
    EditMarks::Repaint(*m_view, touched);
    return 1;
}

int CNewObjectTool::OnKeyDown(int key, int repeat, unsigned flags)
{
    if (m_vertices.IsEmpty())
        return CMapTool::OnKeyDown(key, repeat, flags);
    if (key == VK_RETURN) {
        Save();
        return 1;
    }
    return CMapTool::OnKeyDown(key, repeat, flags);
}

void CNewObjectTool::OnActiveLayerChanged()
{
    // The program changes the active layer too (a new layer, a window
    // choosing one): the object being drawn stays with its layer until the
    // user says what becomes of it; Cancel goes on drawing it there.
    if (m_vertices.IsEmpty() || m_view->GetActiveLayer() == m_editedLayer)
        return;
    if (!GetLiveEditedLayer())
        Clear();
    else
        MayQuit();
}

void CNewObjectTool::OnCommand(int id)
{
    if (id != kCmdDelete || m_vertices.IsEmpty())
        return;
    const CRect before = DrawingRect();
    m_vertices.RemoveAt(m_vertices.GetUpperBound());
    m_modified = m_vertices.IsEmpty() ? 0 : 1;
    EditMarks::Repaint(*m_view, before);
    if (m_vertices.IsEmpty())
        NotifyCommandStatesChanged();
}

int CNewObjectTool::OnUpdateCommand(CCommandState& state)
{
    if (state.GetId() != kCmdDelete)
        return CMapTool::OnUpdateCommand(state);
    state.Enable(!m_vertices.IsEmpty());
    return 1;
}

int CNewObjectTool::MayQuit()
{
    const int quit = AskSave();
    if (quit)
        Clear();
    return quit;
}

int CNewObjectTool::Save()
{
    if (m_vertices.IsEmpty()) {
        m_modified = 0;
        return 1;
    }
    CLayer* layer = GetLiveEditedLayer();
    if (!layer) {
        Clear();
        return 1;
    }
    // Zoomed out past the layer's scales, or the layer hidden, since the
    // first vertex: nothing goes where the user cannot see it.
    if (!EditedLayer::CheckShown(*layer, *m_view))
        return 0;
    if (m_vertices.GetSize() < MinimumVertices()) {
        AppBeep();
        return 0;
    }
    CShape shape;
    shape.SetPoints(m_vertices.GetSize(), m_vertices.GetData());
    if (!EditedLayer::MayStoreShape(*layer, shape))
        return 0;
    // A write that fails keeps the vertices for another try.
    if (!AddObject(*layer, CMapPoint(), &shape))
        return 0;
    Clear();
    return 1;
}

void CNewObjectTool::Clear()
{
    EditMarks::Repaint(*m_view, DrawingRect());
    m_vertices.RemoveAll();
    // With nothing drawn no layer is being edited.
    m_editedLayer = nullptr;
    m_modified = 0;
    NotifyCommandStatesChanged();
}

bool CNewObjectTool::AddObject(CLayer& layer, const CMapPoint& point, const CShape* shape)
{
    // The layer may have been locked, or its file made read-only, since
    // the first vertex.
    if (shape && !EditedLayer::MayChange(layer, EditedLayer::Change::kNewObjects))
        return false;
    int record = -1;
    bool removable = false;
    CMapRect extentBefore;
    const CMapRect layerExtentBefore = layer.GetExtent();
    const bool written = EditedLayer::Write(layer, *m_view, {}, [&](CFeatureSource& source) {
        // An object taken back leaves the extent it widened as it was.
        source.GetExtent(extentBefore);
        if (!(shape ? source.AppendShape(*shape, true) : source.AppendPoint(point, true)))
            return false;
        record = EditedLayer::AppendedRecord(source);
        // A source that only appends (a Shapefile) keeps the object.
        removable = source.CanWrite();
        return true;
    });
    if (!written)
        return false;
    bool kept = true;
    // The attributes come from the user, else the object goes again. The
    // values may change its label or class.
    if (layer.HasFlag(CLayer::kInfoEditable) && record >= 0) {
        if (layer.EditRecord(*m_view, record))
            m_view->GetDocument().UpdateAllViews(kHintRedraw);
        else if (removable)
            kept = !EditedLayer::Write(layer, *m_view, {record}, [&](CFeatureSource& source) {
                if (!source.TakeBackAppend(record, extentBefore))
                    return false;
                // The layer's extent as drawing takes it from the file; a file
                // without objects says nothing of it.
                CMapRect extent;
                layer.SetExtent(source.GetExtent(extent) && extent.IsValid() ? extent : layerExtentBefore);
                return true;
            });
    }
    // Else the user, seeing nothing, would add it again.
    if (kept && record >= 0 && !LayerDelivers(layer, record))
        AppMessageBoxArg(kHiddenByFilter, layer.GetName());
    return true;
}

void CNewObjectTool::DrawFinal(CDC& dc)
{
    CMapTool::DrawFinal(dc);
    const CLayer* layer = GetLiveEditedLayer();
    if (m_vertices.IsEmpty() || !layer)
        return;
    CShape outline;
    outline.SetPoints(m_vertices.GetSize(), m_vertices.GetData());
    outline.AddPoint(m_pointer);
    if (layer->GetType() == CLayer::kArea && m_vertices.GetSize() >= 2)
        outline.AddPoint(m_vertices[0]);
    EditMarks::DrawObject(dc, *m_view, outline, CLayer::kLine);
    EditMarks::DrawHandles(dc, *m_view, m_vertices.GetData(), m_vertices.GetSize(), m_vertices.GetUpperBound());
}
