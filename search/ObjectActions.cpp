/*
 * Runs actions on text-search hits, where each hit names a layer and a record and may name one
 * file of a many-file layer. HitLayer turns a hit index into a non-group layer of the document.
 * CLayerFileScope points a many-file layer at the hit's file for as long as the scope lives, and
 * the show, info and delete actions all run inside that scope. Deleting checks the editable flag,
 * asks the user, writes through a separate reader and then tells the host which record changed.
 */
#include "search/ObjectActions.h"

#include "layers/FeatureSource.h"
#include "layers/LayerReader.h"
#include "mapdoc/DocumentHost.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "platform/UserServices.h"
#include "search/TextSearch.h"

namespace {

constexpr int kObjectsLocked = 1021;
constexpr int kAskDeleteObject = 2006;

CLayer* HitLayer(const CTextSearchResults& results, int index, const CDrelDoc& document)
{
    if (index < 0 || index >= results.GetCount())
        return nullptr;
    CLayer* layer = document.Layers().FindByName(results.GetLayerName(index));
    // Group layers are refused here, so every hit action passes them by.
    return layer && !layer->HasFlag(CLayer::kGroup) ? layer : nullptr;
}

} // namespace

CLayerFileScope::CLayerFileScope(CLayer& layer, int file)
{
    // A file index out of range or a single-file layer leaves m_scope empty, and the layer's file
    // is left as it is.
    if (file < 0 || file >= layer.GetFileCount() || !layer.HasFlag(CLayer::kManyFiles))
        return;
    m_scope.emplace(layer);
    m_scope->SetFile(layer.Files()[static_cast<size_t>(file)].path);
}

bool CanDeleteObjects(const CLayer& layer)
{
    if (layer.HasFlag(CLayer::kObjectsEditable))
        return true;
    AppMessageBox(kObjectsLocked);
    return false;
}

bool AskAndDeleteObject(CLayer& layer, int32_t record, CDrelDoc& document)
{
    if (AppMessageBox(kAskDeleteObject, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    if (layer.CheckReadOnly())
        return false;
    bool deleted = false;
    {
        // The reader is scoped to this block, which ends before the redraw and the host notice.
        CWaitCursor wait;
        CLayerReader reader;
        // Each test short-circuits: a file that does not open or a source that cannot be written
        // skips the delete, and message 1021 follows below.
        deleted = reader.Open(layer.GetPath()) && reader.GetSource()->CanWrite() &&
                  reader.GetSource()->DeleteRecord(record);
    }
    if (!deleted) {
        AppMessageBox(kObjectsLocked);
        return false;
    }
    // Only a shown layer needs the map's views redrawn.
    if (layer.HasFlag(CLayer::kShown))
        document.UpdateAllViews(kHintRedraw);
    DocumentHost().LayerRecordsChanged(layer, {record});
    return true;
}

void ShowTextHit(const CTextSearchResults& results, int index, CDrelView& view)
{
    CLayer* layer = HitLayer(results, index, view.GetDocument());
    if (!layer)
        return;
    const CTextHit& hit = results.GetHit(index);
    CLayerFileScope file(*layer, hit.file);
    layer->ShowRecord(hit.record, view, true);
}

void ShowTextHitInfo(const CTextSearchResults& results, int index, CDrelDoc& document)
{
    CLayer* layer = HitLayer(results, index, document);
    if (!layer)
        return;
    const CTextHit& hit = results.GetHit(index);
    CLayerFileScope file(*layer, hit.file);
    layer->ShowRecordInfo(hit.record, false);
}

bool DeleteTextHit(const CTextSearchResults& results, int index, CDrelDoc& document)
{
    CLayer* layer = HitLayer(results, index, document);
    if (!layer || !CanDeleteObjects(*layer))
        return false;
    const CTextHit& hit = results.GetHit(index);
    // The scope is made before the delete, so the record is removed from the hit's own file.
    CLayerFileScope file(*layer, hit.file);
    return AskAndDeleteObject(*layer, hit.record, document);
}
