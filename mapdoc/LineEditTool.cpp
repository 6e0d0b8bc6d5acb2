/*
 * Edits the vertices of one line or area record in a map view. BeginEditRecord reads the record's
 * shape into a working copy and a kept original. Mouse presses then pick the nearest vertex or
 * insert one on the nearest segment, drags move it, and the delete command removes it; each step
 * repaints through Touch, which also grows the edited extent. Save writes the working shape
 * through EditedLayer and makes it the new original, while OnObjectsWritten and TakeStoredShape
 * follow later writes to the file and end the edit when the record is gone. An area part whose
 * last vertex repeats its first is treated as one vertex: the repeat is never picked and moves
 * with the first.
 */
#include "mapdoc/LineEditTool.h"

#include "core/DbfTable.h"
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
#include "platform/UserServices.h"
#include "platform/VirtualKeys.h"

#include <cmath>
#include <cstdlib>

namespace {

// Message id that StartAt shows when the active layer is neither a line nor an area layer.
constexpr int kNotLineOrArea = 1034;

} // namespace

// Does nothing unless an edit was started. It does not save; it only turns off the line-editing
// flag this tool turned on, clears the pane text and repaints where the marks were.
CLineEditTool::~CLineEditTool()
{
    if (!m_started)
        return;
    ViewHost().SetLineEditing(false);
    // Pane 1 named the record edited.
    ViewHost().SetMessageText({});
    EditMarks::Repaint(*m_view, ShapeRect());
}

bool CLineEditTool::BeginEditRecord(CLayer& layer, int record)
{
    // Checked before any reading, so a refusal leaves the tool's current edit untouched.
    if (record < 0 || (layer.GetType() != CLayer::kLine && layer.GetType() != CLayer::kArea) ||
        !layer.HasFlag(CLayer::kObjectsEditable))
        return false;
    CLayerReader reader;
    CShape shape;
    // A source that cannot replace the shape gets no edit to lose.
    if (!reader.OpenLayer(&layer) || !reader.GetSource()->CanWrite() || !reader.GetSource()->ReadShape(record, shape))
        return false;
    // Reached only after the open, write and read checks have passed, so the source pointer is
    // usable here.
    CFeatureSource& source = *reader.GetSource();
    CDbfTable& table = source.GetTable();

    // From here the previous edit, with any unsaved changes, is replaced by the new record.
    m_record = record;
    m_shape = std::move(shape);
    m_shape.RecalcBounds();
    // m_original is a separate copy that DropChanges restores and Save passes along with the
    // record when writing.
    m_original.Copy(m_shape);
    m_vertex = -1;
    m_dragging = false;
    m_modified = 0;
    // The record's own style at the view's scale when it has one, otherwise the layer's style for
    // that scale.
    if (const CStyleRecord* style = layer.GetRecordStyle(m_view->GetScaleDenominator(), table, record))
        m_style = *style;
    else
        layer.GetStyleForScale(m_view->GetScaleDenominator(), m_style);
    // Each tool counts once among the edits that keep the bar shown.
    if (!m_started)
        ViewHost().SetLineEditing(true);
    m_started = true;
    // OnCommand is virtual, so an override sees every edit start; this class's own handler acts
    // only on kCmdDelete.
    OnCommand(kCmdEditStarted);
    m_editedLayer = &layer;
    m_editedExtent.SetEmpty();
    CDrelDoc& document = m_view->GetDocument();
    // Every view of the document gets a layer-settings hint for the edited layer's index, not only
    // this tool's view.
    document.UpdateAllViews(MakeHint(document.FindLayerIndex(&layer), kHintLayerSettings));
    m_view->Invalidate();

    ViewHost().SetMessageText(layer.GetObjectName(source, record));
    return true;
}

// Only an editable active layer can start an edit; a layer of another type gets a message instead
// of a silent refusal.
void CLineEditTool::StartAt(int x, int y)
{
    CLayer* layer = EditedLayer::GetEditable(*m_view, EditedLayer::Change::kObjects);
    if (!layer)
        return;
    if (layer->GetType() != CLayer::kLine && layer->GetType() != CLayer::kArea) {
        AppMessageBox(kNotLineOrArea);
        return;
    }
    CLayerReader reader;
    // The reader is closed right after the hit test because BeginEditRecord opens its own reader.
    const int record = layer->HitTest(m_view->ClientToMap(x, y), reader, *m_view);
    reader.Close();
    // A click on the record already being edited does nothing; BeginEditRecord would otherwise
    // reread the shape and drop its changes.
    if (record < 0 || (record == m_record && layer == m_editedLayer))
        return;
    // Taken before BeginEditRecord replaces m_shape, so the old record's marks are repainted away.
    const CRect before = ShapeRect();
    if (BeginEditRecord(*layer, record))
        EditMarks::Repaint(*m_view, before);
}

// ------------------------------------------------------------ the shape's parts

bool CLineEditTool::IsClosingTwin(int i) const
{
    // True only for the last point of an area part that has at least two points and repeats the
    // part's first point. Example: a part starting at 4 with 5 points, where point 8 equals point
    // 4, gives true for 8 and false for 4 to 7.
    const CLayer* layer = GetLiveEditedLayer();
    const int part = m_shape.PartFromPoint(i);
    if (!layer || layer->GetType() != CLayer::kArea || part < 0)
        return false;
    const int start = m_shape.GetPartStart(part);
    const int last = start + m_shape.GetPartSize(part) - 1;
    return i == last && last > start && m_shape.GetPoint(start) == m_shape.GetPoint(last);
}

// Maps a part's first vertex to its closing twin, so in the example above TwinOf(4) is 8. Any
// index that does not start a part gives -1.
int CLineEditTool::TwinOf(int i) const
{
    const int part = m_shape.PartFromPoint(i);
    if (part < 0 || i != m_shape.GetPartStart(part))
        return -1;
    const int last = i + m_shape.GetPartSize(part) - 1;
    return IsClosingTwin(last) ? last : -1;
}

// Nearest vertex within kGrabPixels, since only distances below kGrabPixels + 1 are taken. Ties
// keep the lower index, and twins are skipped so the part's first vertex is picked instead.
int CLineEditTool::VertexAt(const CPoint& p) const
{
    int best = -1;
    int bestDistance = kGrabPixels + 1;
    for (int i = 0; i < m_shape.GetPointCount(); ++i) {
        if (IsClosingTwin(i))
            continue;
        const int distance = EditMarks::PixelDistance(m_view->MapToClient(m_shape.GetPoint(i)), p);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

bool CLineEditTool::SegmentAt(const CPoint& p, int& part, int& after, CMapPoint& at) const
{
    const CLayer* layer = GetLiveEditedLayer();
    const bool area = layer && layer->GetType() == CLayer::kArea;
    // The limit is 5.5 pixels, so a segment is taken at a distance of up to 5 pixels.
    double best = kGrabPixels + 0.5;
    bool found = false;
    for (int k = 0; k < m_shape.GetPartCount(); ++k) {
        const int start = m_shape.GetPartStart(k);
        const int size = m_shape.GetPartSize(k);
        // An area's ring closes by itself unless it repeats its first vertex.
        const bool closes = area && size >= 3 && !IsClosingTwin(start + size - 1);
        // A part of n points has n - 1 segments, plus the segment back to the start when its area
        // ring closes by itself.
        const int segments = closes ? size : size - 1;
        for (int j = 0; j < segments; ++j) {
            const CMapPoint& a = m_shape.GetPoint(start + j);
            // The modulo matters only for that closing segment, whose end is the part's first
            // point.
            const CMapPoint& b = m_shape.GetPoint(start + (j + 1) % size);
            const CPoint ca = m_view->MapToClient(a), cb = m_view->MapToClient(b);
            const double dx = cb.x - ca.x, dy = cb.y - ca.y;
            const double length2 = dx * dx + dy * dy;
            if (length2 == 0)
                continue;
            // Projects the press onto the segment in client pixels, clamped to its ends. Example:
            // ends (0,0) and (10,0) with a press at (4,3) give t = 40 / 100 = 0.4 and a distance
            // of 3, so the segment is taken.
            const double t = std::clamp(((p.x - ca.x) * dx + (p.y - ca.y) * dy) / length2, 0.0, 1.0);
            const double distance = std::hypot(ca.x + t * dx - p.x, ca.y + t * dy - p.y);
            if (distance < best) {
                best = distance;
                part = k;
                after = j;
                // The view's transform keeps ratios along a segment.
                at = CMapPoint(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
                found = true;
            }
        }
    }
    return found;
}

void CLineEditTool::MoveVertex(int i, const CMapPoint& to)
{
    const int twin = TwinOf(i);
    // The twin gets the same point, so a closed ring stays closed.
    m_shape.Points()[i] = to;
    if (twin >= 0)
        m_shape.Points()[twin] = to;
    m_shape.RecalcBounds();
    m_modified = 1;
}

bool CLineEditTool::DeleteVertex(int i)
{
    const CLayer* layer = GetLiveEditedLayer();
    const int part = m_shape.PartFromPoint(i);
    // A twin is never deleted by itself; it changes only through its first vertex.
    if (!layer || part < 0 || IsClosingTwin(i))
        return false;
    const int start = m_shape.GetPartStart(part);
    const int twin = TwinOf(start);
    // Distinct vertices: the twin is not counted. An area part of 5 points with a twin has 4, so
    // one may go and 3 remain.
    const int vertices = m_shape.GetPartSize(part) - (twin >= 0 ? 1 : 0);
    if (vertices <= (layer->GetType() == CLayer::kArea ? 3 : 2))
        return false;
    // DeletePoint shifts later points down by one, so the twin found before now sits at twin - 1.
    m_shape.DeletePoint(i);
    // The ring still repeats its (new) first vertex at its end.
    if (i == start && twin >= 0)
        m_shape.Points()[twin - 1] = m_shape.GetPoint(start);
    m_shape.RecalcBounds();
    m_modified = 1;
    return true;
}

// ------------------------------------------------------------ repainting

CRect CLineEditTool::VertexRect(int i) const
{
    // A point outside every part gives an empty rectangle, which Touch then ignores.
    const int part = m_shape.PartFromPoint(i);
    if (part < 0)
        return CRect();
    const int start = m_shape.GetPartStart(part);
    const int size = m_shape.GetPartSize(part);
    const int local = i - start;
    CMapRect box(m_shape.GetPoint(i));
    // Neighbours wrap within the part, so a line's end vertex also takes in the other end. For a
    // first vertex with a twin, the previous neighbour is the twin itself, so the point before the
    // twin is added instead.
    box.UnionPoint(m_shape.GetPoint(start + (local + 1) % size));
    box.UnionPoint(m_shape.GetPoint(start + (local + size - 1) % size));
    if (const int twin = TwinOf(i); twin >= 0)
        box.UnionPoint(m_shape.GetPoint(twin - 1));
    return EditMarks::ClientRect(*m_view, box);
}

CRect CLineEditTool::ShapeRect() const
{
    // Empty while no record is edited, so callers need no check of their own.
    return m_record < 0 ? CRect() : EditMarks::ClientRect(*m_view, m_shape.GetExtent());
}

void CLineEditTool::Touch(const CRect& before, const CRect& after)
{
    CRect touched = before;
    touched.UnionRect(touched, after);
    // Nothing repaints and the extent does not grow when both rectangles are empty.
    if (touched.IsRectEmpty())
        return;
    m_editedExtent.UnionRect(m_editedExtent, m_view->ClientRectToMap(touched));
    EditMarks::Repaint(*m_view, touched);
}

// ------------------------------------------------------------ mouse and keys

int CLineEditTool::OnLButtonDown(unsigned flags, int x, int y)
{
    m_dragging = false;
    // With no edit, or with its layer gone from the document, a press only tries to start a new
    // edit.
    if (m_record < 0 || !GetLiveEditedLayer()) {
        StartAt(x, y);
        return 1;
    }
    const CPoint p(x, y);
    // The previously current vertex's area is repainted too, so its highlight goes.
    const CRect before = m_vertex >= 0 ? VertexRect(m_vertex) : CRect();
    int vertex = VertexAt(p);
    int part = 0, after = 0;
    CMapPoint at;
    if (vertex < 0 && SegmentAt(p, part, after, at)) {
        // The new vertex goes right after the segment's first point. Example: a part starting at 6
        // with after = 2 inserts at 9.
        vertex = m_shape.GetPartStart(part) + after + 1;
        m_shape.Points().InsertAt(vertex, at);
        // The raw point array is changed directly, so the part's size is raised alongside it.
        ++m_shape.PartSizes()[static_cast<size_t>(part)];
        m_shape.RecalcBounds();
        m_modified = 1;
    }
    // Neither a vertex nor a segment was close enough.
    if (vertex < 0) {
        // Beside the shape another object may take its place, unless
        // changes are waiting.
        if (!m_modified)
            StartAt(x, y);
        return 1;
    }
    // Observers are told only when the current vertex changes, since the Delete command's state
    // depends on it.
    if (m_vertex != vertex) {
        m_vertex = vertex;
        NotifyCommandStatesChanged();
    }
    m_dragging = true;
    // Kept so that OnLButtonUp can tell a plain click from a drag.
    m_press = p;
    Touch(before, VertexRect(vertex));
    return 1;
}

int CLineEditTool::OnMouseMove(unsigned flags, int x, int y)
{
    // Without a drag, moves go to the base tool, which passes them to a child such as a navigation
    // tool.
    if (!m_dragging)
        return CMapTool::OnMouseMove(flags, x, y);
    // The button came up without a button-up event reaching the tool, so the drag ends with the
    // vertex where it was last moved.
    if (!(flags & MK_LBUTTON)) {
        m_dragging = false;
        return 1;
    }
    const CRect before = VertexRect(m_vertex);
    MoveVertex(m_vertex, m_view->ClientToMap(x, y));
    Touch(before, VertexRect(m_vertex));
    return 1;
}

int CLineEditTool::OnLButtonUp(unsigned flags, int x, int y)
{
    if (!m_dragging)
        return CMapTool::OnLButtonUp(flags, x, y);
    m_dragging = false;
    // A release at the press point moves nothing, so a click on a vertex does not mark the shape
    // as changed.
    if (CPoint(x, y) != m_press) {
        const CRect before = VertexRect(m_vertex);
        MoveVertex(m_vertex, m_view->ClientToMap(x, y));
        Touch(before, VertexRect(m_vertex));
    }
    return 1;
}

void CLineEditTool::OnKillFocus()
{
    // Ends a drag so that moves after focus returns do not carry the vertex along.
    m_dragging = false;
    CMapTool::OnKillFocus();
}

int CLineEditTool::OnKeyDown(int key, int repeat, unsigned flags)
{
    // Save's result is not checked here; a refused save keeps the changes waiting.
    if (key == VK_RETURN && m_record >= 0) {
        Save();
        return 1;
    }
    return CMapTool::OnKeyDown(key, repeat, flags);
}

void CLineEditTool::OnCommand(int id)
{
    // Other ids, including kCmdEditStarted, are ignored here and are not passed to the base tool.
    if (id != kCmdDelete || m_vertex < 0)
        return;
    const CRect before = VertexRect(m_vertex);
    // A refused delete (a twin, or too few vertices left) beeps and keeps the current vertex.
    if (!DeleteVertex(m_vertex)) {
        AppBeep();
        return;
    }
    // Indices after the deleted vertex have shifted, so no vertex stays current.
    m_vertex = -1;
    Touch(before, CRect());
    NotifyCommandStatesChanged();
}

int CLineEditTool::OnUpdateCommand(CCommandState& state)
{
    if (state.GetId() != kCmdDelete)
        return CMapTool::OnUpdateCommand(state);
    // Delete is enabled only while a record is edited and a vertex is current.
    state.Enable(m_record >= 0 && m_vertex >= 0);
    return 1;
}

int CLineEditTool::MayQuit()
{
    // 0 (Cancel, or a save that failed) keeps the tool and its changes. Otherwise the changes are
    // dropped; after a successful save the original already equals the shape, so this only clears
    // the current vertex.
    const int quit = AskSave();
    if (quit)
        DropChanges();
    return quit;
}

void CLineEditTool::DropChanges()
{
    // Both the changed outline and the restored one are repainted.
    const CRect before = ShapeRect();
    m_shape.Copy(m_original);
    m_modified = 0;
    m_vertex = -1;
    m_dragging = false;
    Touch(before, ShapeRect());
}

int CLineEditTool::Save()
{
    // Nothing to write counts as success.
    if (!m_modified)
        return 1;
    CLayer* layer = GetLiveEditedLayer();
    // With no record or no live layer there is nowhere to write, so the changes are discarded and
    // the tool may quit.
    if (!layer || m_record < 0) {
        m_modified = 0;
        return 1;
    }
    // The layer may have been locked, or its file made read-only, since.
    if (!EditedLayer::MayChange(*layer, EditedLayer::Change::kObjects))
        return 0;
    // Bounds are refreshed before MayStoreShape checks the shape.
    m_shape.RecalcBounds();
    if (!EditedLayer::MayStoreShape(*layer, m_shape))
        return 0;
    const int record = m_record;
    // A copy, because while m_saving is set a notification from this write makes TakeStoredShape
    // replace m_shape during WriteObject.
    CShape edited;
    edited.Copy(m_shape);
    m_saving = true;
    const EditedLayer::Written written =
        EditedLayer::WriteObject(*layer, *m_view, {record, m_original},
                                 [&](CFeatureSource& source) { return source.ReplaceShape(edited, record); });
    m_saving = false;
    // kNo keeps m_modified set, so the changes stay waiting and 0 reports the refusal.
    if (written == EditedLayer::Written::kNo)
        return 0;
    if (written != EditedLayer::Written::kYes) {
        // Another map or program deleted or changed the object: the edit
        // has nothing left to keep, and goes on from the stored object.
        TakeStoredShape(*layer);
        // TakeStoredShape ends the edit when the object is gone; otherwise the stored shape
        // replaces the edited one.
        return 1;
    }
    // Restores the shape as written, in case the write's own notification replaced m_shape.
    m_shape.Copy(edited);
    m_original.Copy(m_shape);
    m_modified = 0;
    m_editedExtent.SetEmpty();
    return 1;
}

void CLineEditTool::OnObjectsWritten(const CLayer& layer)
{
    // Only a write to the edited layer's file matters. Waiting changes are left alone unless they
    // are the ones Save is writing right now.
    const CLayer* edited = GetLiveEditedLayer();
    // Changes waiting are compared when they are written (Save).
    if (m_record < 0 || !edited || !EditedLayer::SameFile(*edited, layer) || (m_modified && !m_saving))
        return;
    TakeStoredShape(*edited);
}

void CLineEditTool::TakeStoredShape(const CLayer& layer)
{
    if (m_record < 0)
        return;
    CShape stored;
    // A record that can no longer be read ends the edit.
    if (!EditedLayer::ReadObject(layer, *m_view, m_record, stored)) {
        EndEdit();
        return;
    }
    // An unchanged edit whose stored geometry still equals the original keeps its current vertex
    // and repaints nothing.
    if (!m_modified && EditedLayer::SameGeometry(stored, m_original))
        return;
    const CRect before = ShapeRect();
    stored.RecalcBounds();
    m_shape = std::move(stored);
    m_original.Copy(m_shape);
    m_modified = 0;
    m_vertex = -1;
    m_dragging = false;
    m_editedExtent.SetEmpty();
    Touch(before, ShapeRect());
    NotifyCommandStatesChanged();
}

void CLineEditTool::EndEdit()
{
    // Taken before the shape is cleared, because ShapeRect is empty once m_record is -1.
    const CRect before = ShapeRect();
    m_record = -1;
    m_shape = CShape();
    m_original = CShape();
    m_modified = 0;
    m_vertex = -1;
    m_dragging = false;
    m_editedExtent.SetEmpty();
    // The line-editing flag is turned off only if this tool turned it on, and only once.
    if (m_started) {
        m_started = false;
        ViewHost().SetLineEditing(false);
    }
    ViewHost().SetMessageText({});
    EditMarks::Repaint(*m_view, before);
    NotifyCommandStatesChanged();
}

void CLineEditTool::DrawFinal(CDC& dc)
{
    // The base draws the child first, so the edited object and its handles are drawn over it.
    CMapTool::DrawFinal(dc);
    const CLayer* layer = GetLiveEditedLayer();
    if (m_record < 0 || !layer)
        return;
    EditMarks::DrawObject(dc, *m_view, m_shape, layer->GetType());
    // The current vertex index is passed so its handle is drawn apart from the others.
    EditMarks::DrawHandles(dc, *m_view, m_shape.Points().GetData(), m_shape.GetPointCount(), m_vertex);
}
