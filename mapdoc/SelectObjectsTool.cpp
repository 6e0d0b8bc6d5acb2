/*
 * A selection tool for the edited layer. A press starts a gesture that ends as one of three
 * things: a click that selects the object under it, a band that selects the objects lying wholly
 * inside the dragged rectangle, or, on point and track layers, a drag that moves one point and
 * writes it at release. Each selection entry keeps a record with its geometry as read, and its
 * marks are repainted whenever it changes. OnObjectsWritten drops entries whose stored geometry no
 * longer matches. Save performs a pending delete of the selected records as one write.
 */
#include "mapdoc/SelectObjectsTool.h"

#include "layers/FeatureSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/EditMarks.h"
#include "mapdoc/EditedLayer.h"
#include "mapdoc/ViewHost.h"
#include "platform/CommandState.h"
#include "platform/CommandTarget.h"
#include "platform/VirtualKeys.h"

#include <cstdlib>

namespace {

// A press this near a point, in client pixels on either axis, takes it.
constexpr int kGrabPixels = EditMarks::kHandleHalf + 2;

// True only when inner lies wholly inside outer, with top as the larger y. Example: outer from 0
// to 10 on both axes and inner from 2 to 12 across fails, because inner.right 12 is greater than
// 10.
bool Contains(const CMapRect& outer, const CMapRect& inner)
{
    return inner.left >= outer.left && inner.right <= outer.right && inner.bottom >= outer.bottom &&
           inner.top <= outer.top;
}

// Shift or Ctrl adds to the selection instead of replacing it, and in Click a second such click on
// a selected object unselects it.
bool AddsToSelection(unsigned flags)
{
    return (flags & (MK_SHIFT | MK_CONTROL)) != 0;
}

} // namespace

CSelectObjectsTool::CSelectObjectsTool(CDrelView* view) : CObjectEditTool(view, kCursor), m_tracker(*view) {}

// Cancels any band, wipes a moving point's mark, and repaints the selection's marks away, so
// nothing of the tool stays drawn in the view.
CSelectObjectsTool::~CSelectObjectsTool()
{
    m_tracker.Cancel();
    EditMarks::Repaint(*m_view, MoveMarkRect());
    ClearSelection();
}

// ------------------------------------------------------------ selection

bool CSelectObjectsTool::IsPointLayer() const
{
    // Objects of these two layer types are single points. Only on these layers can a drag move
    // one, and a band reads them with ReadNextPoint.
    const CLayer* layer = GetLiveEditedLayer();
    return layer && (layer->GetType() == CLayer::kPoint || layer->GetType() == CLayer::kTrack);
}

int CSelectObjectsTool::Find(int record) const
{
    for (size_t i = 0; i < m_selection.size(); ++i)
        if (m_selection[i].record == record)
            return static_cast<int>(i);
    return -1;
}

int CSelectObjectsTool::GetSelectedCount() const
{
    // Zero once the edited layer is no longer live, even while m_selection still holds entries.
    return GetLiveEditedLayer() ? static_cast<int>(m_selection.size()) : 0;
}

// Returns false for an index out of range or no live layer, and then leaves layer and record
// untouched.
bool CSelectObjectsTool::GetSelectedObject(int index, CLayer*& layer, int& record) const
{
    CLayer* selected = GetLiveEditedLayer();
    if (!selected || index < 0 || index >= static_cast<int>(m_selection.size()))
        return false;
    layer = selected;
    record = m_selection[static_cast<size_t>(index)].record;
    return true;
}

const CShape* CSelectObjectsTool::GetSelectedGeometry(int record) const
{
    const int index = Find(record);
    return index < 0 ? nullptr : &m_selection[static_cast<size_t>(index)].geometry;
}

// Without add, the new selection replaces the old one. An already selected record keeps its stored
// geometry and the new one is dropped. The repaint is done with the new geometry's extent, so its
// marks appear.
void CSelectObjectsTool::Select(int record, CShape geometry, bool add)
{
    if (!add)
        ClearSelection();
    if (Find(record) >= 0)
        return;
    EditMarks::Repaint(*m_view, EditMarks::ClientRect(*m_view, geometry.GetExtent()));
    m_selection.push_back({record, std::move(geometry)});
    // Del deletes what is selected.
    NotifyCommandStatesChanged();
}

// index must be a valid position in m_selection; it is not checked here.
void CSelectObjectsTool::Unselect(int index)
{
    const auto at = m_selection.begin() + index;
    EditMarks::Repaint(*m_view, EditMarks::ClientRect(*m_view, at->geometry.GetExtent()));
    m_selection.erase(at);
    NotifyCommandStatesChanged();
}

void CSelectObjectsTool::ClearSelection()
{
    if (m_selection.empty())
        return;
    // Repaints the union of all extents once, and clears the status text that Click may have set.
    CMapRect box;
    for (const CSelected& selected : m_selection)
        box.UnionRect(box, selected.geometry.GetExtent());
    m_selection.clear();
    EditMarks::Repaint(*m_view, EditMarks::ClientRect(*m_view, box));
    ViewHost().SetMessageText({});
    NotifyCommandStatesChanged();
}

void CSelectObjectsTool::Clear()
{
    ClearSelection();
    // A pending delete is dropped together with the selection it would have applied to.
    m_pendingOperation = 0;
    m_modified = 0;
}

void CSelectObjectsTool::OnActiveLayerChanged()
{
    // Ends any band or drag, so that a half-made gesture never acts on the newly active layer.
    m_tracker.Cancel();
    m_gesture = Gesture::kNone;
    ClearSelection();
}

// ------------------------------------------------------------ mouse

int CSelectObjectsTool::OnLButtonDown(unsigned flags, int x, int y)
{
    // Reset before the checks, so a press that is refused leaves no gesture and no picked point
    // behind.
    m_gesture = Gesture::kNone;
    m_moveRecord = -1;
    CLayer* layer = EditedLayer::GetEditable(*m_view, EditedLayer::Change::kObjects);
    if (!layer)
        return 1;
    // A different edited layer starts with an empty selection, because the old records belong to
    // another file.
    if (layer != GetLiveEditedLayer()) {
        ClearSelection();
        m_editedLayer = layer;
    }
    m_gesture = Gesture::kPressed;
    m_press = CPoint(x, y);
    m_pressFlags = flags;
    if (IsPointLayer())
        FindPointToMove(flags, x, y);
    return 1;
}

void CSelectObjectsTool::FindPointToMove(unsigned flags, int x, int y)
{
    const CPoint press(x, y);
    // best starts one past the grab distance, so only a selected point within kGrabPixels can win.
    // Of several such points, the nearest one is taken.
    int best = kGrabPixels + 1;
    for (const CSelected& selected : m_selection) {
        const int distance = EditMarks::PixelDistance(m_view->MapToClient(selected.geometry.GetPoint(0)), press);
        if (distance < best) {
            best = distance;
            m_moveRecord = selected.record;
            m_moveFrom = selected.geometry.GetPoint(0);
        }
    }
    // Only when no selected point is near enough and the press does not add to the selection.
    if (m_moveRecord < 0 && !AddsToSelection(flags)) {
        // Only a point right under the press: a drag a little beside it
        // selects by rectangle instead.
        CLayer& layer = *GetLiveEditedLayer();
        std::vector<int32_t> candidates;
        CShape point;
        if (layer.FindNearest(m_view->ClientToMap(x, y), *m_view, candidates, nullptr) && !candidates.empty() &&
            EditedLayer::ReadObject(layer, *m_view, candidates.front(), point) &&
            EditMarks::PixelDistance(m_view->MapToClient(point.GetPoint(0)), press) <= kGrabPixels) {
            m_moveRecord = candidates.front();
            m_moveFrom = point.GetPoint(0);
        }
    }
    // The move starts where the point is, so a release without real motion changes nothing in
    // MovePoint.
    m_moveTo = m_moveFrom;
}

int CSelectObjectsTool::OnMouseMove(unsigned flags, int x, int y)
{
    if (m_gesture == Gesture::kNone)
        return CMapTool::OnMouseMove(flags, x, y);
    if (m_gesture == Gesture::kPressed) {
        // Motion smaller than kDragStart pixels keeps the press a click.
        if (EditMarks::PixelDistance(CPoint(x, y), m_press) < kDragStart)
            return 1;
        // A picked point turns the drag into a move, and the point becomes the only selected
        // object unless it is already selected. Otherwise the drag becomes a band.
        if (m_moveRecord >= 0) {
            m_gesture = Gesture::kMovePoint;
            if (!IsSelected(m_moveRecord)) {
                CShape point;
                point.SetPoints(1, &m_moveFrom);
                Select(m_moveRecord, std::move(point), false);
            }
        } else {
            m_gesture = Gesture::kBand;
            m_tracker.Begin(m_press.x, m_press.y);
        }
    }
    if (m_gesture == Gesture::kBand) {
        m_tracker.Move(x, y);
    } else {
        // The old mark position and the new one are repainted together, so the dragged mark leaves
        // no trail.
        CRect touched = MoveMarkRect();
        m_moveTo = m_view->ClientToMap(x, y);
        touched.UnionRect(touched, MoveMarkRect());
        EditMarks::Repaint(*m_view, touched);
    }
    return 1;
}

int CSelectObjectsTool::OnLButtonUp(unsigned flags, int x, int y)
{
    const Gesture gesture = m_gesture;
    m_gesture = Gesture::kNone;
    switch (gesture) {
    case Gesture::kNone:
        return CMapTool::OnLButtonUp(flags, x, y);
    // A press with no drag acts as a click at the press position, using the flags of the press
    // rather than those of the release.
    case Gesture::kPressed:
        Click(m_pressFlags, m_press.x, m_press.y);
        break;
    case Gesture::kBand: {
        m_tracker.Move(x, y);
        CRect band;
        // Selects only when End reports a band.
        if (m_tracker.End(band))
            SelectInRect(band, AddsToSelection(m_pressFlags));
        break;
    }
    case Gesture::kMovePoint: {
        // The mark of the drag goes with the gesture.
        CRect touched = MarkRectAt(m_moveTo);
        m_moveTo = m_view->ClientToMap(x, y);
        touched.UnionRect(touched, MarkRectAt(m_moveTo));
        EditMarks::Repaint(*m_view, touched);
        MovePoint(m_moveTo);
        break;
    }
    }
    m_moveRecord = -1;
    return 1;
}

void CSelectObjectsTool::OnKillFocus()
{
    // Losing focus abandons a band or a move without writing anything.
    m_tracker.Cancel();
    if (m_gesture == Gesture::kMovePoint)
        EditMarks::Repaint(*m_view, MoveMarkRect());
    m_gesture = Gesture::kNone;
    m_moveRecord = -1;
    CMapTool::OnKillFocus();
}

void CSelectObjectsTool::Click(unsigned flags, int x, int y)
{
    CLayer* layer = GetLiveEditedLayer();
    if (!layer)
        return;
    const bool add = AddsToSelection(flags);
    CLayerReader reader;
    const int record = layer->HitTest(m_view->ClientToMap(x, y), reader, *m_view);
    if (record == -1) // the choice was cancelled
        return;
    // Any other negative result means that nothing was hit; without add, the selection is cleared.
    if (record < 0) {
        if (!add)
            ClearSelection();
        return;
    }
    if (add && IsSelected(record)) {
        Unselect(Find(record));
        return;
    }
    CShape geometry;
    if (!EditedLayer::ReadObject(*layer, *m_view, record, geometry))
        return;
    Select(record, std::move(geometry), add);
    // The object's name is shown only while it is the single selected object.
    if (m_selection.size() == 1 && reader.GetSource())
        ViewHost().SetMessageText(layer->GetObjectName(*reader.GetSource(), record));
}

void CSelectObjectsTool::SelectInRect(const CRect& client, bool add)
{
    CLayer* layer = GetLiveEditedLayer();
    if (!layer)
        return;
    if (!add)
        ClearSelection();
    // The query rectangle limits what is read. Points are selected exactly as the query returns
    // them, but shapes must also pass the containment test below.
    CMapRect box = m_view->ClientRectToMap(client);
    CLayerReader reader;
    if (!reader.OpenLayer(layer))
        return;
    CFeatureSource& source = *reader.GetSource();
    source.SetReadConverter(m_view->GetGeoToMapConverter());
    source.SetQueryRect(&box);
    if (IsPointLayer()) {
        CMapPoint point;
        while (source.ReadNextPoint(point)) {
            CShape geometry;
            geometry.SetPoints(1, &point);
            Select(source.GetCurrentRecord(), std::move(geometry), true);
        }
        return;
    }
    CShape shape;
    while (source.ReadNextShape(shape)) {
        // The extent must be current for the containment test.
        shape.RecalcBounds();
        if (!Contains(box, shape.GetExtent()))
            continue;
        const int record = source.GetCurrentRecord();
        Select(record, std::move(shape), true);
        // The moved-from shape is replaced by a fresh one before the next read.
        shape = CShape();
    }
}

void CSelectObjectsTool::MovePoint(const CMapPoint& to)
{
    CLayer* layer = GetLiveEditedLayer();
    const int index = Find(m_moveRecord);
    // Nothing is written when the point was not moved or its record is no longer selected.
    if (!layer || index < 0 || to == m_moveFrom)
        return;
    const int record = m_moveRecord;
    const CMapPoint from = m_moveFrom;
    CShape read;
    read.SetPoints(1, &from);
    // Computed before the write, because the write's news may change or clear the selection.
    CRect touched = MarkRectAt(from);
    touched.UnionRect(touched, MarkRectAt(to));
    // The selection shows the point where the file has it: the write's
    // own news finds it there.
    m_selection[static_cast<size_t>(index)].geometry.SetPoints(1, &to);
    const EditedLayer::Written moved = EditedLayer::WriteObject(
        *layer, *m_view, {record, read}, [&](CFeatureSource& source) { return source.ReplacePoint(to, record); });
    // A point that another map or program changed left the selection at
    // that news; one deleted takes with it what was selected with it, read
    // before that program wrote.
    if (const int kept = Find(record); moved != EditedLayer::Written::kYes && kept >= 0)
        m_selection[static_cast<size_t>(kept)].geometry.SetPoints(1, &from);
    EditMarks::Repaint(*m_view, touched);
    if (moved == EditedLayer::Written::kObjectDeleted)
        ClearSelection();
}

void CSelectObjectsTool::OnObjectsWritten(const CLayer& layer)
{
    // Only a write to the file of the live edited layer concerns this selection.
    const CLayer* own = GetLiveEditedLayer();
    if (!own || m_selection.empty() || !EditedLayer::SameFile(*own, layer))
        return;
    CLayerReader reader;
    if (!reader.Open(own->GetPath()))
        return;
    CFeatureSource& source = *reader.GetSource();
    source.SetReadConverter(m_view->GetGeoToMapConverter());
    // What is no longer as it was selected (gone, or another object on its
    // record since a pack) is selected no more.
    for (int i = static_cast<int>(m_selection.size()) - 1; i >= 0; --i) {
        CShape stored;
        const CSelected& selected = m_selection[static_cast<size_t>(i)];
        if (!EditedLayer::ReadStoredObject(*own, source, selected.record, stored) ||
            !EditedLayer::SameGeometry(stored, selected.geometry))
            Unselect(i);
    }
}

CRect CSelectObjectsTool::MoveMarkRect() const
{
    return m_gesture == Gesture::kMovePoint ? MarkRectAt(m_moveTo) : CRect();
}

CRect CSelectObjectsTool::MarkRectAt(const CMapPoint& point) const
{
    CRect mark = EditMarks::HandleRect(m_view->MapToClient(point));
    // One pixel wider on each side, so a repaint also covers the edge of the mark.
    mark.InflateRect(1, 1);
    return mark;
}

// ------------------------------------------------------------ commands and drawing

void CSelectObjectsTool::OnCommand(int id)
{
    if (id == kCmdDelete)
        DeleteSelectedObjects();
}

int CSelectObjectsTool::OnUpdateCommand(CCommandState& state)
{
    if (state.GetId() != kCmdDelete)
        return CMapTool::OnUpdateCommand(state);
    // Delete is enabled only while a live layer has selected objects.
    state.Enable(GetSelectedCount() > 0);
    return 1;
}

int CSelectObjectsTool::Save()
{
    if (m_pendingOperation != kDeleteSelected)
        return CMapTool::Save();
    // Pending and modified are cleared first, so a refused delete is not repeated by a later Save.
    m_pendingOperation = 0;
    m_modified = 0;
    CLayer* layer = GetLiveEditedLayer();
    // An empty selection, or no live layer, counts as done.
    if (!layer || m_selection.empty())
        return 1;
    // The layer may have been locked, or its file made read-only, since.
    if (!EditedLayer::MayChange(*layer, EditedLayer::Change::kObjects))
        return 0;
    // Copied: the write's news changes the selection.
    std::vector<CSelected> selection(m_selection.size());
    std::vector<EditedLayer::CObjectAsRead> objects;
    for (size_t i = 0; i < m_selection.size(); ++i) {
        selection[i].record = m_selection[i].record;
        selection[i].geometry.Copy(m_selection[i].geometry);
        objects.push_back({selection[i].record, selection[i].geometry});
    }
    // The first record that fails to delete stops the loop and reports failure for the whole
    // write.
    const EditedLayer::Written deleted =
        EditedLayer::WriteObjects(*layer, *m_view, objects, [&selection](CFeatureSource& source) {
            for (const CSelected& selected : selection)
                if (!source.DeleteRecord(selected.record))
                    return false;
            return true;
        });
    // 0 only when nothing was written. Any other outcome of the write counts as saved.
    return deleted == EditedLayer::Written::kNo ? 0 : 1;
}

void CSelectObjectsTool::DrawFinal(CDC& dc)
{
    CMapTool::DrawFinal(dc);
    if (const CLayer* layer = GetLiveEditedLayer())
        for (const CSelected& selected : m_selection)
            EditMarks::DrawObject(dc, *m_view, selected.geometry, layer->GetType());
    // The handle of the point being moved is drawn at its current drag position.
    if (m_gesture == Gesture::kMovePoint)
        EditMarks::DrawHandles(dc, *m_view, &m_moveTo, 1, 0);
    EditMarks::CClientPixels pixels(dc);
    m_tracker.DrawBand(dc);
}
