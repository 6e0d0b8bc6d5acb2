/*
 * Decides whether a layer may be edited, tells the user when it may not, and writes to a layer's
 * file through a reader opened for each operation. GetEditable runs three checks in turn: that
 * there is an active layer, then CheckShown, then MayChange. Write opens the file, sets the
 * document's converters, runs the caller's callback, and then has every open map that reads the
 * file redraw it, and has table windows hear of the records. WriteObjects adds a check inside that
 * callback: it reads each object again under the source's write hold and writes only when each one
 * still matches what the edit read. Further helpers read stored geometry, find every layer that
 * reads the same file, and ask before a self-crossing area is stored.
 */
#include "mapdoc/EditedLayer.h"

#include "core/DbfEngine.h"
#include "core/DbfTable.h"
#include "core/FileUtil.h"
#include "core/Shape.h"
#include "layers/FeatureSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "mapdoc/DocumentHost.h"
#include "mapdoc/DocumentObserver.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "platform/Path.h"
#include "platform/UserServices.h"
#include "render/LayerPass.h"

#include <algorithm>

namespace {

enum : int {
    kObjectsLocked = 1021,
    kNoLayer = 1022,
    kInfoLocked = 1035,
    kWriteFailed = 1045,
    kLayerHidden = 1142,
    kNotDrawnAtScale = 1143,
    kChangedElsewhere = 1161,
    kAreaCrossesItself = 2031,
};

// Points and tracks come back as a one-point shape, which matches how an edit holds them, so
// SameGeometry can compare the two.
bool ReadGeometry(const CLayer& layer, CFeatureSource& source, int record, CShape& geometry)
{
    if (layer.GetType() != CLayer::kPoint && layer.GetType() != CLayer::kTrack)
        return source.ReadShape(record, geometry);
    CMapPoint point;
    if (!source.ReadPoint(record, point))
        return false;
    geometry.SetPoints(1, &point);
    return true;
}

// As the file stands now, not as a buffer read before the lock holds it.
bool IsDeletedInFile(const CFeatureSource& source, int record)
{
    // Without a table handle the record counts as not deleted.
    const DbfHandle* table = source.GetTable().GetHandle();
    return table && DbfRecordDeletedInFile(*table, record);
}

} // namespace

namespace EditedLayer {

CLayer* GetEditable(CDrelView& view, Change change)
{
    CLayer* layer = view.GetActiveLayer();
    if (!layer) {
        AppMessageBox(kNoLayer);
        return nullptr;
    }
    // The && stops at the first refusal, so the user gets exactly one message.
    return CheckShown(*layer, view) && MayChange(*layer, change) ? layer : nullptr;
}

namespace {

// The legend entry unchecked that hides the layer: a layer hidden by its
// group is turned on with the group. Null when none does.
const CLayer* HiddenBy(const CLayer& layer, const CDrelDoc& document)
{
    // The layer itself is checked first, then each enclosing group from the inside out, stopping
    // at the first unchecked one. With the layer checked inside unchecked group A, which sits
    // inside unchecked group B, the result is A.
    const CLayer* hidden = layer.HasFlag(CLayer::kShown) ? nullptr : &layer;
    for (const CLayer* group = document.GetParentGroup(&layer); !hidden && group; group = document.GetParentGroup(group))
        if (!group->HasFlag(CLayer::kShown))
            hidden = group;
    return hidden;
}

} // namespace

bool CheckShown(const CLayer& layer, CDrelView& view)
{
    if (const CLayer* hidden = HiddenBy(layer, view.GetDocument())) {
        AppMessageBoxArg(kLayerHidden, hidden->GetName());
        return false;
    }
    // The scale is checked only for a layer the legend shows, so a hidden layer gets message 1142
    // and not 1143.
    if (!DrawnAtScale(layer, view)) {
        AppMessageBoxArg(kNotDrawnAtScale, layer.GetName());
        return false;
    }
    return true;
}

bool IsShown(const CLayer& layer, CDrelView& view)
{
    return !HiddenBy(layer, view.GetDocument()) && DrawnAtScale(layer, view);
}

bool MayChange(CLayer& layer, Change change)
{
    // Which file of a layer of many files a new object goes to is nobody's
    // guess: such layers are edited file by file.
    if (!layer.IsVectorType() || layer.HasFlag(CLayer::kGroup) || layer.HasFlag(CLayer::kManyFiles)) {
        AppMessageBox(kObjectsLocked);
        return false;
    }
    if (layer.CheckReadOnly())
        return false;
    // Information changes need only the layer's flag, and the file is not opened.
    if (change == Change::kInfo) {
        if (layer.HasFlag(CLayer::kInfoEditable))
            return true;
        AppMessageBox(kInfoLocked);
        return false;
    }
    // Opened, as what a file takes may follow what it holds (a Shapefile's
    // shape type); a file that will not open has said why.
    CLayerReader reader;
    const CFeatureSource* source = nullptr;
    {
        // CMessageCounter counts the messages shown while it lives. When opening fails and a
        // message was already shown, the function returns without adding 1021. When opening fails
        // silently, source stays null and the user gets 1021 below.
        CMessageCounter told;
        if (reader.Open(layer.GetPath()))
            source = reader.GetSource();
        else if (told.GetCount() > 0)
            return false;
    }
    // New objects need an appending source; changes to existing objects need a writable one.
    const bool writes = source && (change == Change::kNewObjects ? source->CanAppend() : source->CanWrite());
    if (!layer.HasFlag(CLayer::kObjectsEditable) || !writes) {
        AppMessageBox(kObjectsLocked);
        return false;
    }
    return true;
}

bool Write(CLayer& layer, CDrelView& view, const std::vector<int32_t>& records,
           const std::function<bool(CFeatureSource&)>& write)
{
    CDrelDoc& document = view.GetDocument();
    bool written = false;
    {
        // The counter covers opening, the callback and closing, so 1045 appears only when nothing
        // else told the user about the failure.
        CMessageCounter told;
        CLayerReader reader;
        if (reader.Open(layer.GetPath())) {
            CFeatureSource& source = *reader.GetSource();
            // Both converters are set before the callback, so the callback works in map
            // coordinates and the file receives its own.
            source.SetReadConverter(document.GetGeoToMapConverter());
            source.SetWriteConverter(document.GetMapToGeoConverter());
            written = write(source);
            // The reader is closed before the maps are told to redraw from the file.
            reader.Close();
        }
        if (!written && told.GetCount() == 0)
            AppMessageBox(kWriteFailed);
    }
    if (written)
        ShowStoredObjects(layer, document);
    // Table windows are told even after a failure, because another program may have changed these
    // records.
    DocumentHost().LayerRecordsChanged(layer, records);
    return written;
}

Written WriteObjects(CLayer& layer, CDrelView& view, const std::vector<CObjectAsRead>& objects,
                     const std::function<bool(CFeatureSource&)>& write)
{
    std::vector<int32_t> records;
    for (const CObjectAsRead& object : objects)
        records.push_back(object.record);
    bool changed = false;
    bool deleted = false;
    // Because the 1161 message is shown inside Write's counter, Write adds no 1045 when a changed
    // object stops the write.
    const bool written = Write(layer, view, records, [&](CFeatureSource& source) {
        // One hold over the comparison and the write: no other writer
        // comes between them.
        const bool held = source.BeginWrites();
        for (const CObjectAsRead& object : objects) {
            CShape stored;
            // A record deleted meanwhile is the write's to refuse (1140).
            if (IsDeletedInFile(source, object.record))
                continue;
            // The first object that is unreadable or differs stops the loop, and the write
            // callback is then never called.
            if (!ReadStoredObject(layer, source, object.record, stored) || !SameGeometry(stored, object.geometry)) {
                changed = true;
                break;
            }
        }
        const bool done = !changed && write(source);
        // The source's error is read before EndWrites, and only when the write ran and failed.
        deleted = !done && source.GetError() == CFeatureSource::kObjectDeleted;
        const bool released = !held || source.EndWrites();
        if (changed) {
            // The stored objects show while the user reads why.
            ShowStoredObjects(layer, view.GetDocument());
            AppMessageBox(kChangedElsewhere, MB_OK | MB_ICONWARNING);
        }
        // A failed release counts as a failed write.
        return done && released;
    });
    if (written)
        return Written::kYes;
    if (deleted)
        ShowStoredObjects(layer, view.GetDocument());
    // kChanged comes before kObjectDeleted. Since the write does not run when something changed,
    // both cannot happen at once.
    return changed ? Written::kChanged : deleted ? Written::kObjectDeleted : Written::kNo;
}

Written WriteObject(CLayer& layer, CDrelView& view, const CObjectAsRead& object,
                    const std::function<bool(CFeatureSource&)>& write)
{
    // The object's geometry is held by reference, so it must outlive the call.
    return WriteObjects(layer, view, {object}, write);
}

bool SameFile(const CLayer& a, const CLayer& b)
{
    // The layers match when they are the same object, when their paths are equal ignoring case, or
    // when the two paths name one file.
    return &a == &b || EqualPathsNoCase(a.GetPath(), b.GetPath()) || IsSameFile(a.GetPath(), b.GetPath());
}

std::vector<CFileEntry> EntriesOfFile(const CLayer& layer, CDrelDoc& document)
{
    // The given document is searched too, even when the host's list of open maps lacks it.
    std::vector<CDrelDoc*> maps = DocumentHost().GetOpenMaps();
    if (std::find(maps.begin(), maps.end(), &document) == maps.end())
        maps.push_back(&document);
    std::vector<CFileEntry> entries;
    for (CDrelDoc* map : maps)
        for (int i = 0; i < map->GetLayerCount(); ++i)
            if (CLayer* entry = map->GetLayer(i); entry->IsVectorType() && !entry->HasFlag(CLayer::kGroup) &&
                                                  SameFile(*entry, layer))
                entries.push_back({*map, i, *entry});
    return entries;
}

void ShowStoredObjects(const CLayer& layer, CDrelDoc& document)
{
    // Entries come map by map, so comparing each with the last map notified sends one hint per
    // map, naming its first layer that reads the file.
    const CDrelDoc* told = nullptr;
    for (const CFileEntry& entry : EntriesOfFile(layer, document))
        if (&entry.map != told) {
            told = &entry.map;
            entry.map.UpdateAllViews(MakeHint(entry.index, kHintObjectsWritten));
        }
}

bool SameGeometry(const CShape& a, const CShape& b)
{
    // Coordinates are compared for exact equality, so any difference counts as a change.
    return a.Points() == b.Points() && a.PartSizes() == b.PartSizes();
}

bool ReadStoredObject(const CLayer& layer, CFeatureSource& source, int record, CShape& geometry)
{
    // The shape is cleared first, so a failure leaves it empty.
    geometry = CShape();
    // The range is checked before the deletion lookup and the read.
    return record >= 0 && record < source.GetTable().GetRecordCount() && !IsDeletedInFile(source, record) &&
           ReadGeometry(layer, source, record, geometry);
}

int AppendedRecord(CFeatureSource& source)
{
    // This relies on an append leaving the table's current record on the new record.
    return source.GetTable().GetCurrentRecord();
}

bool MayStoreShape(const CLayer& layer, const CShape& shape)
{
    // Only area layers are checked; every other shape is stored without asking.
    if (layer.GetType() != CLayer::kArea || !shape.RingCrossesItself())
        return true;
    return AppMessageBox(kAreaCrossesItself, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool ReadObject(const CLayer& layer, CDrelView& view, int record, CShape& geometry)
{
    CLayerReader reader;
    // A negative record is refused before the file is opened.
    if (record < 0 || !reader.Open(layer.GetPath()))
        return false;
    CFeatureSource& source = *reader.GetSource();
    // The converter comes from the view here, whereas Write uses the document's.
    source.SetReadConverter(view.GetGeoToMapConverter());
    return ReadStoredObject(layer, source, record, geometry);
}

} // namespace EditedLayer
