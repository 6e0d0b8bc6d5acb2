/*
 * Tools that add, delete, edit and move placemarks on the document's placemark layer, chosen by
 * mode in MakePlacemarkTool. The delete, edit and move tools find the layer through
 * UsablePlacemarkLayer, which needs the layer named in the settings, writable and carrying the
 * right flag. Delete and edit then work on the source left open in the hit-test reader. Adding
 * draws a preview symbol while the document appends the placemark. Moving takes two clicks: the
 * first picks a placemark and keeps its record and geometry, and the second writes the new point.
 */
#include "mapdoc/PlacemarkTools.h"

#include "layers/FeatureSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "layers/StyleRecord.h"
#include "layers/Sublayer.h"
#include "mapdoc/DocumentObserver.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/EditedLayer.h"
#include "mapdoc/SearchDialogs.h"
#include "mapdoc/ViewWindow.h"
#include "platform/UserServices.h"
#include "render/SymbolLibrary.h"

namespace {

constexpr int kObjectsLocked = 1021;
constexpr int kInfoLocked = 1035;
constexpr int kDeleteObjects = 2024;
// Side in client pixels of the square repainted around a library symbol centred on its point; a
// point at (100, 50) repaints x 84 to 116 and y 34 to 66.
constexpr int kSymbolSquare = 32;
constexpr int kPlaceCursor = 401;
constexpr int kDeleteCursor = 1077;
constexpr int kPickCursor = 175;
constexpr int kEditCursor = 116;

// The placemark layer named in the map's settings when it is a point ".dbf"
// layer that may be written and has the flag; null (a message for the last
// two) otherwise.
CLayer* UsablePlacemarkLayer(CDrelDoc& document, uint32_t flag, int refusal)
{
    // Without a placemark layer, null is returned with no message.
    if (!document.HasPlacemarksLayer())
        return nullptr;
    CLayer* layer = document.Layers().FindByName(document.Settings().placemarksLayer);
    // A missing or read-only layer also gives null without the refusal message; only a missing
    // flag shows it.
    if (!layer || layer->CheckReadOnly())
        return nullptr;
    if (!layer->HasFlag(flag)) {
        AppMessageBox(refusal);
        return nullptr;
    }
    return layer;
}

// The placemark under the click, marked alone on the view; -1 when none.
int PickPlacemark(CLayer& layer, CDrelView& view, CLayerReader& reader, int x, int y)
{
    // The reader is left open for the caller: its source reads the point here, and the delete and
    // edit tools go on using it.
    const int record = layer.HitTest(view.ClientToMap(x, y), reader, view);
    CMapPoint point;
    if (record < 0 || !reader.GetSource() || !reader.GetSource()->ReadPoint(record, point))
        return -1;
    view.ClearOverlays();
    view.AddOverlayPoint(point);
    return record;
}

// The usable placemark layer's placemark under the click, marked, open in
// the reader; -1 when none.
int PickUsablePlacemark(CDrelView& view, uint32_t flag, int refusal, CLayerReader& reader, int x, int y,
                        CLayer*& layer)
{
    layer = UsablePlacemarkLayer(view.GetDocument(), flag, refusal);
    return layer ? PickPlacemark(*layer, view, reader, x, y) : -1;
}

} // namespace

// ------------------------------------------------------------ add

int CAddPlacemarkTool::OnLButtonDown(unsigned flags, int x, int y)
{
    CDrelDoc& document = m_view->GetDocument();
    // Unlike the other placemark tools, adding checks no layer flag; only a missing or read-only
    // layer stops it.
    CLayer* layer = document.GetPlacemarksLayer();
    if (!layer || layer->CheckReadOnly())
        return 1;
    m_point = m_view->ClientToMap(x, y);
    CStyleRecord style;
    // The scale's style, replaced just below by the last class's style when the first sublayer is
    // classified.
    layer->GetStyleForScale(m_view->GetScaleDenominator(), style);
    // New placemarks take the symbol of the classes' last one (SYMBOL -1).
    if (const CSublayer* first = layer->GetSublayer(0);
        first && first->m_kind == CSublayer::kClassified && first->m_classes.GetCount() > 0)
        style = first->m_classes.GetClass(first->m_classes.GetCount() - 1)->m_style;
    m_style = style.Point();
    // A non-null m_layer makes DrawFinal draw the preview symbol at m_point, and the repaint shows
    // it while the placemark is appended and the user accepts or cancels.
    m_layer = layer;
    RepaintSymbolArea();

    document.AppendPlacemark(*layer, m_point, true);
    // Accepted, the views redraw anyway; cancelled, the symbol goes.
    m_layer = nullptr;
    // With m_layer null, this repaint erases the preview.
    RepaintSymbolArea();
    return 1;
}

int CAddPlacemarkTool::OnSetCursor()
{
    m_view->SetCursor(kPlaceCursor);
    return 1;
}

void CAddPlacemarkTool::RepaintSymbolArea()
{
    IViewWindow* window = m_view->GetWindow();
    if (!window)
        return;
    // Only a library symbol repaints just the square around its point; any other kind invalidates
    // the whole view.
    if (m_style.kind != CPointStyle::kLibrary) {
        window->InvalidateView();
    } else {
        const CPoint p = m_view->MapToClient(m_point);
        window->InvalidateRect(CRect(p.x - kSymbolSquare / 2, p.y - kSymbolSquare / 2, p.x + kSymbolSquare / 2,
                                     p.y + kSymbolSquare / 2));
    }
    window->UpdateView();
}

void CAddPlacemarkTool::DrawFinal(CDC& dc)
{
    CMapTool::DrawFinal(dc);
    if (!m_layer)
        return;
    const CPoint p = m_view->MapToDevice(m_point);
    // The scale denominator is rounded to the nearest whole number: 2500.4 gives 2500 and 2500.5
    // gives 2501.
    SymbolLibrary().DrawPointStyle(dc, p.x, p.y, m_style, static_cast<int>(m_view->GetScaleDenominator() + 0.5));
}

// ------------------------------------------------------------ delete

int CDeletePlacemarkTool::OnLButtonDown(unsigned flags, int x, int y)
{
    CLayerReader reader;
    CLayer* layer;
    const int record = PickUsablePlacemark(*m_view, CLayer::kObjectsEditable, kObjectsLocked, reader, x, y, layer);
    if (record < 0)
        return 1;
    CDrelDoc& document = m_view->GetDocument();
    const bool yes = AskYesNo(kDeleteObjects);
    m_view->ClearOverlays();
    // The record is deleted on the reader's source directly; when the delete fails, the views are
    // not redrawn.
    if (yes && reader.GetSource()->DeleteRecord(record)) {
        reader.Close();
        document.UpdateAllViews(kHintRedraw);
    }
    return 1;
}

int CDeletePlacemarkTool::OnSetCursor()
{
    m_view->SetCursor(kDeleteCursor);
    return 1;
}

// ------------------------------------------------------------ edit

int CEditPlacemarkTool::OnSetCursor()
{
    m_view->SetCursor(kEditCursor);
    return 1;
}

int CEditPlacemarkTool::OnLButtonDown(unsigned flags, int x, int y)
{
    CLayerReader reader;
    CLayer* layer;
    const int record = PickUsablePlacemark(*m_view, CLayer::kInfoEditable, kInfoLocked, reader, x, y, layer);
    if (record < 0)
        return 1;
    CDrelDoc& document = m_view->GetDocument();
    // Without the record's table, no form opens and nothing is written.
    CDbfTable* table = reader.GetSource()->GetRecordTable(record);
    const bool accepted = table && SearchDialogs().EditPlacemark(*table, *layer);
    m_view->ClearOverlays();
    if (accepted) {
        // The form's values are written only on acceptance; the reader is then closed and the
        // views redrawn.
        table->WriteRecord();
        reader.Close();
        document.UpdateAllViews(kHintRedraw);
    }
    return 1;
}

// ------------------------------------------------------------ move

CMovePlacemarkTool::~CMovePlacemarkTool()
{
    // The mark of a placemark still picked does not outlive the tool.
    Clear();
}

void CMovePlacemarkTool::Clear()
{
    if (m_view)
        m_view->ClearOverlays();
}

int CMovePlacemarkTool::OnSetCursor()
{
    // The cursor shows the stage: picking until a placemark is held, placing after that.
    m_view->SetCursor(m_record < 0 ? kPickCursor : kPlaceCursor);
    return 1;
}

int CMovePlacemarkTool::OnLButtonDown(unsigned flags, int x, int y)
{
    CDrelDoc& document = m_view->GetDocument();
    // The layer is looked up again on each click; if it is refused on the second click, nothing is
    // written and the picked record stays.
    CLayer* layer = UsablePlacemarkLayer(document, CLayer::kInfoEditable, kInfoLocked);
    if (!layer)
        return 1;
    if (m_record < 0) {
        CLayerReader reader;
        m_record = PickPlacemark(*layer, *m_view, reader, x, y);
        reader.Close();
        // The geometry as read is kept for the write; if it cannot be read, the pick is dropped.
        if (m_record >= 0 && !EditedLayer::ReadObject(*layer, *m_view, m_record, m_picked))
            m_record = -1;
        return 1;
    }
    // m_record is reset before the write, so the tool is back to picking whatever the write does.
    const int record = m_record;
    const CMapPoint to = m_view->ClientToMap(x, y);
    m_view->ClearOverlays();
    m_record = -1;
    // The picked record and its earlier geometry go to WriteObject along with the new point.
    EditedLayer::WriteObject(*layer, *m_view, {record, m_picked},
                             [&](CFeatureSource& source) { return source.ReplacePoint(to, record); });
    return 1;
}

std::unique_ptr<CMapTool> MakePlacemarkTool(CDrelView& view, int mode)
{
    switch (mode) {
    case kModeAddPlacemark:
        return std::make_unique<CAddPlacemarkTool>(&view);
    case kModeDeletePlacemark:
        return std::make_unique<CDeletePlacemarkTool>(&view);
    case kModeMovePlacemark:
        return std::make_unique<CMovePlacemarkTool>(&view);
    case kModeEditPlacemark:
        return std::make_unique<CEditPlacemarkTool>(&view);
    default:
        // A mode that is not a placemark mode gets no tool.
        return nullptr;
    }
}
