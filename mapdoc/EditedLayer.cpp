#include "mapdoc/EditedLayer.h"

#include "core/DbfTable.h"
#include "core/Shape.h"
#include "layers/FeatureSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "mapdoc/DocumentHost.h"
#include "mapdoc/DocumentObserver.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "platform/UserServices.h"
#include "render/LayerPass.h"

namespace {

enum : int {
    kObjectsLocked = 1021,
    kNoLayer = 1022,
    kInfoLocked = 1035,
    kWriteFailed = 1045,
    kLayerHidden = 1142,
    kNotDrawnAtScale = 1143,
    kAreaCrossesItself = 2031,
};

} // namespace

namespace EditedLayer {

CLayer* GetEditable(CDrelView& view, Change change)
{
    CLayer* layer = view.GetActiveLayer();
    if (!layer) {
        AppMessageBox(kNoLayer);
        return nullptr;
    }
    return CheckShown(*layer, view) && MayChange(*layer, change) ? layer : nullptr;
}

namespace {

// The legend entry unchecked that hides the layer: a layer hidden by its
// group is turned on with the group. Null when none does.
const CLayer* HiddenBy(const CLayer& layer, const CDrelDoc& document)
{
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
        CMessageCounter told;
        if (reader.Open(layer.GetPath()))
            source = reader.GetSource();
        else if (told.GetCount() > 0)
            return false;
    }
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
        CMessageCounter told;
        CLayerReader reader;
        if (reader.Open(layer.GetPath())) {
            CFeatureSource& source = *reader.GetSource();
            source.SetReadConverter(document.GetGeoToMapConverter());
            source.SetWriteConverter(document.GetMapToGeoConverter());
            written = write(source);
            reader.Close();
        }
        if (!written && told.GetCount() == 0)
            AppMessageBox(kWriteFailed);
    }
    if (written)
        document.UpdateAllViews(kHintRedraw);
    DocumentHost().LayerRecordsChanged(layer, records);
    return written;
}

Written WriteObject(CLayer& layer, CDrelView& view, int record, const std::function<bool(CFeatureSource&)>& write)
{
    bool deleted = false;
    const bool written = Write(layer, view, {record}, [&](CFeatureSource& source) {
        if (write(source))
            return true;
        deleted = source.GetError() == CFeatureSource::kObjectDeleted;
        return false;
    });
    return written ? Written::kYes : deleted ? Written::kObjectDeleted : Written::kNo;
}

int AppendedRecord(CFeatureSource& source)
{
    return source.GetTable().GetCurrentRecord();
}

bool MayStoreShape(const CLayer& layer, const CShape& shape)
{
    if (layer.GetType() != CLayer::kArea || !shape.RingCrossesItself())
        return true;
    return AppMessageBox(kAreaCrossesItself, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool ReadObject(const CLayer& layer, CDrelView& view, int record, CShape& geometry)
{
    CLayerReader reader;
    if (record < 0 || !reader.Open(layer.GetPath()))
        return false;
    CFeatureSource& source = *reader.GetSource();
    source.SetReadConverter(view.GetGeoToMapConverter());
    if (layer.GetType() != CLayer::kPoint && layer.GetType() != CLayer::kTrack)
        return source.ReadShape(record, geometry);
    CMapPoint point;
    if (!source.ReadPoint(record, point))
        return false;
    geometry.SetPoints(1, &point);
    return true;
}

} // namespace EditedLayer
