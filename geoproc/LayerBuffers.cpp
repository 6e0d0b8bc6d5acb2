/*
 * Builds a new layer of buffer zones around each object of a point, line, area or track layer.
 * CreateBuffers asks for the radius, the zone kind (areas only) and the result layer, then has
 * CNewResultLayer reserve the files. WriteZones reads each object, buffers it and appends the zone
 * with a running Id. End then adds the layer or drops the files, depending on how WriteZones
 * ended. Two CCancelWatch objects share one cancel flag, so a cancel seen on either bar of the
 * progress window stops the loop.
 */
#include "geoproc/LayerBuffers.h"

#include "core/Shape.h"
#include "geoproc/GeoprocDialogs.h"
#include "geoproc/LayerBufferRules.h"
#include "geoproc/NewResultLayer.h"
#include "layers/FeatureSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "layers/Sublayer.h"
#include "mapdoc/BufferZoneSet.h"
#include "mapdoc/DocumentObserver.h"
#include "mapdoc/DrelDoc.h"
#include "platform/Codepage.h"
#include "platform/UserServices.h"

#include <string>
#include <utility>

namespace {

// Message shown when the source reports a read error after the loop.
constexpr int kReadError = 1028;
// Passed with the source layer to ResultLayerBase to form the proposed result name.
constexpr char kSuffix[] = "_buffer";
// Shown, converted from UTF-8 to code page 1257, when Buffer fails without a cancel; the operation
// then ends as kFailed, so End discards the files.
constexpr char kZoneFailed[] = "Nepavyko apskaičiuoti objekto buferinės zonos, todėl sluoksnis nesukurtas.";

// Forwards to a bar of the progress window, if there is one, and
// remembers a cancel, which the window reports only once.
class CCancelWatch : public IProgress {
public:
    // bar may be null when no progress window was made, and each call then only touches the flag.
    // cancelled is held by reference, so both watches in WriteZones share it.
    CCancelWatch(IProgress* bar, bool& cancelled) : m_bar(bar), m_cancelled(cancelled) {}
    void SetRange(int low, int high) override
    {
        if (m_bar)
            m_bar->SetRange(low, high);
    }
    void SetStep(int step) override
    {
        if (m_bar)
            m_bar->SetStep(step);
    }
    void SetPos(int position) override
    {
        if (m_bar)
            m_bar->SetPos(position);
    }
    void StepIt() override
    {
        if (m_bar)
            m_bar->StepIt();
    }
    // Once the bar has reported a cancel the flag stays set, so later calls still return true
    // although the window reports it once. Because the flag is shared, a cancel seen on the zone
    // bar also shows on the record watch.
    bool CheckCancel() override
    {
        if (m_bar && m_bar->CheckCancel())
            m_cancelled = true;
        return m_cancelled;
    }

private:
    IProgress* m_bar;
    bool& m_cancelled;
};

// CreateBuffers refuses any other layer type before asking anything.
bool IsBufferSource(int type)
{
    return type == CLayer::kPoint || type == CLayer::kLine || type == CLayer::kArea || type == CLayer::kTrack;
}

// The zones of the layer's objects into the new file at the path.
EOperationEnd WriteZones(CLayer& layer, CDrelDoc& document, const std::string& path, int resultType, double radius,
                         int zoneType)
{
    CLayerReader reader;
    if (!reader.OpenLayer(&layer))
        return EOperationEnd::kFailed;
    CFeatureSource& source = *reader.GetSource();
    source.SetReadConverter(document.GetGeoToMapConverter());
    CLayerReader writer;
    // Failing to open the source or create the target returns kFailed before any progress window
    // is made.
    if (!writer.Create(path, resultType))
        return EOperationEnd::kFailed;
    CFeatureSource& target = *writer.GetSource();
    // The zones reach the files in blocks, not a write for every field.
    target.BeginWrites();
    CDbfTable& table = target.GetTable();
    // Id is filled only when the result table has that field; -1 skips it.
    const int idField = table.FindField("Id");
    // Metres per map unit on each axis, left at 1 if the document does not set them. Buffer gets
    // them as kilometres, e.g. 0.5 m per unit gives 0.0005.
    double metresX = 1, metresY = 1;
    document.GetMetresPerUnit(metresX, metresY);
    const double kmX = metresX * 0.001, kmY = metresY * 0.001;

    CWaitCursor wait;
    // The window may be null; then both watches work on the flag alone and Buffer gets no progress
    // object.
    std::unique_ptr<IDoubleProgress> window = UserServices().CreateDoubleProgress(0);
    bool cancelled = false;
    CCancelWatch records(window.get(), cancelled);
    // One bar counts records, and the window's second bar counts the steps inside a single Buffer
    // call.
    CCancelWatch zoneSteps(window ? &window->SecondBar() : nullptr, cancelled);
    records.SetRange(0, source.GetTable().GetRecordCount());
    records.SetStep(1);
    records.SetPos(0);

    // Points and tracks are read as single points and always buffered as a band, whatever zone
    // type was passed.
    const bool points = layer.GetType() == CLayer::kPoint || layer.GetType() == CLayer::kTrack;
    if (points)
        zoneType = CShape::kBufferBand;
    int written = 0;
    CShape object;
    for (;;) {
        if (points) {
            CMapPoint point;
            if (!source.ReadNextPoint(point))
                break;
            object.SetPoints(1, &point);
        } else if (!source.ReadNextShape(object)) {
            break;
        }
        // Around an area's outline the ring closes.
        if (layer.GetType() == CLayer::kArea && zoneType == CShape::kBufferBand)
            object.CloseRings();
        CShape zone;
        // A false result is a cancel if either watch saw one; otherwise it is a failure, told to
        // the user here.
        if (!object.Buffer(radius, kmX, kmY, zone, zoneType, window ? &zoneSteps : nullptr, true, window != nullptr)) {
            if (cancelled)
                return EOperationEnd::kCancelled;
            AppMessageBox(Utf8ToCp1257(kZoneFailed), MB_OK | MB_ICONWARNING);
            return EOperationEnd::kFailed;
        }
        // An empty zone writes no record and does not advance the Id. For example, zones from only
        // the 1st and 3rd objects get Ids 1 and 2.
        if (zone.GetPointCount() > 0) {
            // A line result keeps the zone's outline as closed lines.
            if (resultType == CLayer::kLine)
                zone.CloseRings();
            if (!target.AppendShape(zone, false))
                return EOperationEnd::kFailed;
            ++written;
            // Id takes the count of zones written so far, starting at 1.
            if ((idField >= 0 && !table.SetFieldLong(idField, written)) || !table.WriteRecord())
                return EOperationEnd::kFailed;
        }
        // Records the filter passed over count as passed too.
        records.SetPos(source.GetCurrentRecord() + 1);
        if (records.CheckCancel())
            return EOperationEnd::kCancelled;
    }
    // An object passed over would be missing from the zones.
    if (source.GetError() != CFeatureSource::kNoError) {
        AppMessageBox(kReadError, MB_OK | MB_ICONWARNING);
        return EOperationEnd::kFailed;
    }
    // CloseWritten ends the block writes and closes the target; an error there turns kDone into
    // kFailed.
    return CloseWritten(target, EOperationEnd::kDone);
}

} // namespace

std::unique_ptr<CLayer> MakeZoneLayer(const CResultLayerChoice& choice)
{
    auto layer = std::make_unique<CLayer>(choice.name, choice.path, choice.type);
    if (CSublayer* first = layer->GetSublayer(0))
        first->m_style = CStyleRecord(CBufferZoneSet::Settings().style);
    return layer;
}

int CreateBuffers(CLayer& layer, CDrelDoc& document, const CDocCommandDialogs& dialogs)
{
    const int type = layer.GetType();
    if (layer.HasFlag(CLayer::kGroup) || !IsBufferSource(type))
        return 0;
    double radius = CLayerBufferRules::LastRadius();
    if (!GeoprocDialogs().AskLayerBuffer(layer, radius) || !CLayerBufferRules::Accepts(radius))
        return 0;
    int zoneType = CShape::kBufferBand;
    if (type == CLayer::kArea && (!GeoprocDialogs().AskBufferType(zoneType) || zoneType < CShape::kBufferBand ||
                                  zoneType > CShape::kBufferShrink))
        return 0;
    CResultLayerChoice choice;
    if (!PromptResultLayer(document, dialogs, ResultLayerBase(layer, kSuffix), CLayer::kArea, choice,
                           1u << CLayer::kLine))
        return 0;
    CNewResultLayer result(document, choice);
    if (!result.Begin())
        return 0;
    const EOperationEnd end = WriteZones(layer, document, result.GetWritePath(), choice.type, radius, zoneType);
    if (!result.End(end, MakeZoneLayer(choice)))
        return 0;
    document.UpdateAllViews(kHintAll);
    return 1;
}
