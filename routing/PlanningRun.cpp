/*
 * Carries out one client-visit planning run on a point layer. RunPlanning reads the layer's
 * records and selects the points. It checks that the stop numbers fit the number field, plans the
 * route on a CRouteNetwork and shows the legs. It then writes stop numbers, times and lengths back
 * into the layer's table, writes two result files and sets the route markers. RunPlanningFromIni
 * and RunRoundTrip only fill a CPlanningTask, from an ini file or a dialog, and then call
 * RunPlanning.
 */
#include "core/DbfTable.h"
#include "core/FileUtil.h"
#include "core/Shape.h"
#include "core/ShapeArray.h"
#include "geoproc/GeoprocFrame.h"
#include "layers/FeatureSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "platform/AppFolders.h"
#include "platform/Codepage.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"
#include "platform/UserServices.h"
#include "routing/PlanningRun.h"
#include "routing/PlanningTask.h"
#include "routing/RouteNetwork.h"
#include "routing/RoutePoints.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Message ids passed to AppMessageBox and AppMessageBoxArg.
constexpr int kCannotOpen = 1007;
constexpr int kTooManyPoints = 1082;
const char kIniName[] = "mplan.ini";
const char kResultLines[] = "Results_l.gdb";
const char kResultPoints[] = "Results_p.gdb";

// Every point of the layer in map coordinates (a table of degrees through
// toMap) with what the selection reads of its record; hasRouteField tells
// whether the route field exists. False, after
// message 1007, when the layer cannot be read.
bool ReadTaskRecords(CLayer& layer, const CPlanningTask& task, const std::string& numberField,
                     const CCoordConverter* toMap, std::vector<CTaskRecord>& records, bool& hasRouteField)
{
    CLayerReader reader;
    if (!reader.OpenLayer(&layer)) {
        AppMessageBoxArg(kCannotOpen, layer.GetPath());
        return false;
    }
    CFeatureSource& source = *reader.GetSource();
    source.SetReadConverter(toMap);
    const CDbfTable& table = source.GetTable();
    // An empty field name maps to -1 without a lookup, and each later read skips -1 fields.
    const auto field = [&](const std::string& name) { return name.empty() ? -1 : table.FindField(name); };
    const int route = field(task.routeField), flag = field(task.flagField), number = field(numberField);
    hasRouteField = route >= 0;
    CMapPoint point;
    std::string text;
    while (source.ReadNextPoint(point)) {
        CTaskRecord record;
        record.position = point;
        record.record = source.GetCurrentRecord();
        // A record whose table row cannot be reached stops the read with false and no message.
        if (!source.GetRecordTable(record.record))
            return false;
        if (number >= 0 && table.GetFieldString(number, text))
            record.number = static_cast<int>(std::atol(text.c_str()));
        if (flag >= 0)
            table.GetFieldString(flag, record.flag);
        if (route >= 0)
            table.GetFieldString(route, record.route);
        records.push_back(std::move(record));
    }
    return true;
}

// The connector from each point to the network, in km, with AddSeg.
std::vector<double> ConnectorLengths(const CRouteNetwork& network, const std::vector<CTaskPoint>& points, bool addSeg)
{
    // One entry per point, all 0 when addSeg is off, so callers can always index connectors by
    // point.
    std::vector<double> km(points.size(), 0.0);
    if (addSeg)
        for (size_t i = 0; i < points.size(); ++i)
            km[i] = network.DistanceKm(points[i].position, points[i].snapped);
    return km;
}

// The stop number of the k-th visited point.
long long StopNumber(int step, size_t k)
{
    // Computed in long long so step times k cannot overflow before StopNumbersFit checks the int
    // range. Step 10 and k = 3 give 30.
    return static_cast<long long>(step) * static_cast<long long>(k);
}

// Whether every stop number of a run over count points is an int that the
// field stores as it is, tried in the record buffer (which is not
// written); the message when one is not.
bool StopNumbersFit(CDbfTable& table, int field, int step, size_t count)
{
    const char type = table.GetFieldType(field);
    const bool holdsNumbers = type == 'N' || type == 'F' || type == 'C';
    for (size_t k = 0; k < count; ++k) {
        const long long number = StopNumber(step, k);
        std::string text;
        size_t used = 0;
        // Each number is written into the record buffer, read back and parsed. It passes only when
        // the whole text parses to exactly that number, so a field that would change it is
        // refused.
        if (holdsNumbers && number >= INT_MIN && number <= INT_MAX &&
            table.SetFieldLong(field, static_cast<long>(number)) && table.GetFieldString(field, text) &&
            ParseDoubleC(text, &used) == static_cast<double>(number) && used > 0 && used == text.size())
            continue;
        AppMessageBox(Utf8ToCp1257("Sustojimo numeris ") + std::to_string(number) +
                          Utf8ToCp1257(" netelpa lauke \"") + table.GetFieldName(field) +
                          Utf8ToCp1257("\". Pasirinkite mažesnį numeravimo žingsnį arba kitą lauką."),
                      MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

// Asked before the route is computed, so a run that could not number its
// stops changes nothing.
bool CanNumberStops(const CLayer& layer, const std::string& numberField, int step, size_t count)
{
    CDbfTable table;
    // No number field, a table that cannot be opened, or a field the table lacks means nothing to
    // number, so the run may go on.
    const int field = numberField.empty() || !layer.OpenTable(table) ? -1 : table.FindField(numberField);
    return field < 0 || StopNumbersFit(table, field, step, count);
}

} // namespace

void WritePlanningBack(CLayer& layer, const CPlanningTask& task, const std::string& numberField,
                       const std::vector<CTaskPoint>& points, const std::vector<double>& connectors,
                       double routeLength, const std::vector<std::string>& streetLists)
{
    CDbfTable table;
    if (!layer.OpenTable(table))
        return;
    const auto field = [&](const std::string& name) { return name.empty() ? -1 : table.FindField(name); };
    const int number = field(numberField), time = field(task.timeField), length = field(task.lengthField),
              arc = field(task.arcLengthField), streets = field(task.streetsField);
    // Checked again on this table before any record is written, so a failing check writes nothing.
    if (number >= 0 && !StopNumbersFit(table, number, task.step, points.size()))
        return;
    double total = routeLength;
    // Each connector is driven there and back: a route of 12 km with connectors 0.5 and 1 gives
    // 15.
    for (double km : connectors)
        total += 2 * km;
    for (size_t k = 0; k < points.size(); ++k) {
        const CTaskPoint& p = points[k];
        // Records before a failed GoToRecord or WriteRecord stay written.
        if (!table.GoToRecord(p.record))
            return;
        table.SetFieldLong(number, static_cast<long>(StopNumber(task.step, k)));
        // No count of clients per hour, no times.
        if (time >= 0 && task.clientsPerHour > 0)
            table.SetField(time, FormatClockTime(ArrivalMinute(task.startTime, static_cast<int>(k), task.clientsPerHour)));
        table.SetFieldDouble(length, total);
        if (arc >= 0) {
            // The first stop has no arriving leg, so 0. Any other stop gets its leg plus the
            // connectors at both of its ends.
            const double leg = k == 0 ? 0.0 : p.legKm + connectors[k - 1] + connectors[k];
            table.SetFieldDouble(arc, leg);
        }
        // streetLists[k - 1] belongs to the leg arriving at point k.
        if (streets >= 0 && k > 0 && k - 1 < streetLists.size())
            table.SetField(streets, streetLists[k - 1]);
        if (!table.WriteRecord())
            return;
    }
}

void WritePlanningResults(CLayer& layer, const std::vector<CTaskPoint>& points, const std::vector<std::unique_ptr<CShape>>& legs)
{
    const std::string linePath = WritableProgramFile(kResultLines);
    CLayerReader lines;
    if (lines.CreateSource(linePath) && lines.GetSource()->Create(linePath, CLayer::kLine, nullptr)) {
        for (const auto& leg : legs)
            if (leg->GetPointCount() > 0 && !lines.GetSource()->AppendShape(*leg, true))
                break;
        lines.GetSource()->Close();
    }
    CShapeArray stops;
    std::vector<int32_t> records;
    for (const CTaskPoint& p : points) {
        auto shape = std::make_unique<CShape>();
        shape->SetPoints(1, &p.position);
        shape->RecalcBounds();
        stops.Add(std::move(shape));
        records.push_back(p.record);
    }
    WriteShapesToFile(layer, WritableProgramFile(kResultPoints), CLayer::kPoint, stops, &records);
}

int CRoutePoints::RunPlanning(CPlanningTask& task, CDrelView& view)
{
    Clear(view);
    view.Invalidate();
    if (!task.layer)
        return 0;
    CWaitCursor wait;
    CLayer& layer = *task.layer;
    // Priority tasks (taskId 2) number into the priority field when one is named.
    const std::string& numberField =
        task.taskId == 2 && !task.priorityField.empty() ? task.priorityField : task.numberField;
    std::vector<CTaskRecord> records;
    bool hasRouteField = false;
    if (!ReadTaskRecords(layer, task, numberField, view.GetDocument().GetGeoToMapConverter(), records,
                         hasRouteField) ||
        records.empty())
        return 0;
    CTaskSelection selection;
    switch (SelectTaskPoints(records, hasRouteField, task.routeValue, selection)) {
    case ETaskSelect::kTooMany:
        AppMessageBox(kTooManyPoints, MB_OK | MB_ICONWARNING);
        return 0;
    case ETaskSelect::kTooFew:
        return 0;
    case ETaskSelect::kOk:
        break;
    }
    std::vector<CTaskPoint>& points = selection.points;
    // Checked before the slow routing, so a run whose numbers cannot fit returns 0 with the table
    // unchanged.
    if (!CanNumberStops(layer, numberField, task.step, points.size()))
        return 0;
    const int mode = ResolvePlanningMode(task.taskId, selection, !task.priorityField.empty());

    CRouteNetwork network;
    if (!network.LoadSettings(view.GetDocument()))
        return 0;
    if (m_source)
        network.SetLayerSource(m_source);
    // Without link weights the weight field is cleared from the network's fields before routing.
    if (!task.useLinkWeight) {
        CRouteFields fields = network.GetFields();
        fields.weightField.clear();
        network.SetFields(fields);
    }
    std::unique_ptr<IProgress> progress = UserServices().CreateProgress(0);
    network.progress = progress.get();
    if (!network.PlanRoute(points, mode, !selection.hasFinish))
        return 0;
    // The progress display is closed before the results are written.
    progress.reset();

    const std::vector<double> connectors = ConnectorLengths(network, points, task.addSeg != 0);
    std::vector<std::unique_ptr<CShape>> shown;
    // Connectors go first in shown, and the legs follow them.
    if (task.addSeg) {
        for (const CTaskPoint& p : points) {
            auto connector = std::make_unique<CShape>();
            const CMapPoint ends[2] = {p.position, p.snapped};
            connector->SetPoints(2, ends);
            connector->RecalcBounds();
            shown.push_back(std::move(connector));
        }
    }
    for (auto& leg : network.legs)
        shown.push_back(std::move(leg));
    // The moved-from entries are null, so the network's list is emptied.
    network.legs.clear();
    ShowLegs(view, shown, network.totalLength);

    WritePlanningBack(layer, task, numberField, points, connectors, network.totalLength, network.names);
    WritePlanningResults(layer, points, shown);

    // One marker for start and finish on the first point, then one for
    // every place not marked yet.
    m_model.Clear();
    // Start and finish share one serial on the first point. Each later point gets a marker only
    // when no stored marker has the same snapped position, which the scan checks against every
    // marker stored so far.
    const int serial = m_model.NextSerial();
    m_model.Store(CRoutePointsModel::kStart, points.front().snapped, serial);
    m_model.Store(CRoutePointsModel::kFinish, points.front().snapped, serial);
    for (size_t i = 1; i < points.size(); ++i) {
        bool marked = false;
        for (int k = 0; k < m_model.GetCount() && !marked; ++k)
            marked = m_model.Get(k)->position == points[i].snapped;
        if (!marked)
            m_model.Store(m_model.GetCount(), points[i].snapped, m_model.NextSerial());
    }
    view.Invalidate();
    return 1;
}

int CRoutePoints::RunPlanningFromIni(CDrelView& view)
{
    const std::string ini = FindProgramFile(kIniName);
    CPlanningTask task;
    if (!task.LoadIni(ini))
        return 0;
    // Keeps the ini's folder with its trailing separator; with no separator, npos + 1 is 0 and the
    // folder is empty.
    std::string folder = ini.substr(0, ini.find_last_of("/\\") + 1);
    // A relative input file is taken relative to the ini's folder. The layer lives on the stack
    // only for this run.
    CLayer points("", MakeAbsolutePath(task.inputFile, folder), CLayer::kPoint);
    task.layer = &points;
    return RunPlanning(task, view);
}

int CRoutePoints::RunRoundTrip(CLayer& layer, CDrelView& view)
{
    // Static, so the dialog shows the values of the last run. The layer pointer is cleared
    // afterwards so no stale layer stays in it, and link weights are switched on for every call.
    static CPlanningTask task;
    task.layer = &layer;
    task.useLinkWeight = 1;
    const int ran = task.RunDialog() == 1 ? RunPlanning(task, view) : 0;
    task.layer = nullptr;
    return ran;
}
