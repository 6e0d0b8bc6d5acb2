/*
 * Builds a coordinate grid as a new line or area layer. Initial seeds the dialog from values kept
 * in a static CGridMemory for the run, and the Remember functions store them back. PlanCoordGrid
 * turns the parameters into a CCoordGridPlan, which must exist before ObjectCount, PointCount or
 * MakeObject is called. CreateCoordinateGrid checks the object count and the file size, asking the
 * user or refusing as needed. It then has MakeObject build each object by its index and writes it
 * with its label to the chosen file, showing progress and allowing cancel.
 */
#include "geoproc/CoordGrid.h"

#include "core/LatLonText.h"
#include "core/Shape.h"
#include "geoproc/GeoprocDialogs.h"
#include "geoproc/NewResultLayer.h"
#include "geoproc/ResultLayerFile.h"
#include "layers/FeatureSource.h"
#include "layers/GdbSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "layers/ShpFile.h"
#include "layers/Sublayer.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/MapSettings.h"
#include "platform/Codepage.h"
#include "platform/NumberText.h"
#include "platform/UserServices.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr int kProgressCaption = 125;
constexpr char kDegreeSign[] = "\xB0";
// The message formats are UTF-8 and are converted to code page 1257 before they are shown; each
// %.0f takes a double.
constexpr char kManyObjects[] = "Tinklelį sudarys %.0f objektų. Ar tikrai jį kurti?";
constexpr char kTooManyObjects[] = "Tinklelį sudarytų %.0f objektų, o galima ne daugiau kaip %.0f. Padidinkite "
                                   "atstumą tarp linijų arba sumažinkite ribas.";
constexpr char kEmptyGrid[] = "Tarp nurodytų ribų tinklelio nėra: ribos sutampa arba neįvestos.";
constexpr char kLargeFile[] = "Tinklelio failas užims apie %.0f MB (objektų: %.0f, taškų: %.0f). Ar tikrai jį kurti?";
constexpr char kTooLargeFile[] = "Tinklelio failas užimtų apie %.0f MB (taškų: %.0f), o %s sluoksnio failas gali būti "
                                 "ne didesnis kaip %.0f MB. Padidinkite atstumą tarp linijų, sumažinkite ribas arba "
                                 "papildomų taškų skaičių.";
// Turns byte counts into megabytes for the messages, rounded up, so even 1 byte shows as 1 MB.
constexpr double kMegabyte = 1024.0 * 1024;

// Dialog values of the run: the step for each kind of map, the rest shared.
struct CGridMemory {
    // These defaults apply until Remember is first called; unlike the step, the object type,
    // whole-step flag and extra points are shared by both kinds of map.
    int objectType = CCoordGridParams::kRectangles;
    int wholeSteps = 1;
    int extraPoints = 2;
    std::string projectedStep = "1 km";
    std::string geographicStep = std::string("1") + kDegreeSign;
};

CGridMemory& Memory()
{
    // A function-local static is built on the first call and lives until the process ends, so the
    // values last for the run but are never saved.
    static CGridMemory memory;
    return memory;
}

// Floating quotients a hair from a whole number (5' is 0.083333... of a
// degree) count as that number, so an exact bound gains no extra step.
double NearWhole(double q)
{
    // Example: a bound of 0.5° with a 5' step gives 0.5 / 0.0833… which may come out a hair above
    // 6. It is snapped to 6, so the ceiling stays 6 instead of 7. The tolerance grows with |q|
    // above 1.
    const double whole = std::nearbyint(q);
    return std::fabs(q - whole) <= 1e-9 * std::max(1.0, std::fabs(q)) ? whole : q;
}

double TolerantFloor(double q)
{
    return std::floor(NearWhole(q));
}

double TolerantCeil(double q)
{
    return std::ceil(NearWhole(q));
}

bool IsWhole(double value)
{
    // True when value lies within NearWhole's tolerance of an integer, because NearWhole then
    // returns exactly nearbyint: 2.9999999999 is whole, 2.5 is not.
    return NearWhole(value) == std::nearbyint(value);
}

// The grid's file fits its format, else the user is told and it is not.
bool GridFileFits(const CCoordGridPlan& plan, int fileKind)
{
    const double bytes = GridFileBytes(plan, fileKind), limit = GridFileLimit(fileKind);
    if (bytes <= limit)
        return true;
    // Only two names are used, so every kind other than a Shapefile is reported as GDB.
    const char* format = fileKind == kResultShapefile ? "Shapefile" : "GDB";
    AppMessageBox(Utf8ToCp1257(FormatC(kTooLargeFile, std::ceil(bytes / kMegabyte), plan.PointCount(), format,
                                       limit / kMegabyte)),
                  MB_OK | MB_ICONWARNING);
    return false;
}

// The points of a side from a to b: the extra points, then b.
void AddSide(CShape& shape, const CMapPoint& a, const CMapPoint& b, int extra)
{
    // Point a is not added here; the caller adds the first node, so neighbouring sides never
    // repeat a node. With extra = 2, t is 1/3 and 2/3.
    for (int j = 1; j <= extra; ++j) {
        const double t = static_cast<double>(j) / (extra + 1);
        shape.AddPoint(CMapPoint{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
    shape.AddPoint(b);
}

} // namespace

std::vector<std::string> CCoordGridRules::StepTexts(bool geographic)
{
    if (geographic) {
        const std::string degree(kDegreeSign);
        return {"5'", "10'", "30'", "1" + degree, "5" + degree, "10" + degree};
    }
    return {"100 m", "500 m", "1 km", "5 km", "10 km"};
}

CCoordGridParams CCoordGridRules::Initial(bool geographic, const CMapRect& limits)
{
    const CGridMemory& memory = Memory();
    CCoordGridParams params;
    params.objectType = memory.objectType;
    params.wholeSteps = memory.wholeSteps;
    params.extraPoints = memory.extraPoints;
    params.step = geographic ? memory.geographicStep : memory.projectedStep;
    if (limits.right > limits.left && limits.top > limits.bottom) {
        params.north = limits.top;
        params.south = limits.bottom;
        params.west = limits.left;
        params.east = limits.right;
    }
    return params;
}

// The conditional picks which member to assign; the other kind's step is left unchanged.
void CCoordGridRules::RememberStep(bool geographic, const std::string& step)
{
    (geographic ? Memory().geographicStep : Memory().projectedStep) = step;
}

// The step is not stored here; RememberStep keeps it.
void CCoordGridRules::Remember(const CCoordGridParams& params)
{
    Memory().objectType = params.objectType;
    Memory().wholeSteps = params.wholeSteps;
    Memory().extraPoints = params.extraPoints;
}

bool ParseGridStep(const std::string& text, bool geographic, double& step)
{
    size_t consumed = 0;
    const double number = ParseDoubleC(text, &consumed);
    // consumed of 0 means no number could be read at the start of the text.
    if (consumed == 0 || !std::isfinite(number) || number <= 0)
        return false;
    // The unit is the next word, as "%lf%s" reads it.
    size_t begin = consumed;
    // Blanks are skipped, then the unit runs to the next blank. So "1km" gives "km", and "1 km
    // more" ignores "more".
    while (begin < text.size() && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    size_t end = begin;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t')
        ++end;
    const std::string unit = text.substr(begin, end - begin);
    if (geographic)
        step = unit.starts_with('\'') ? number / 60 : unit.starts_with('"') ? number / 3600 : number;
    else
        step = EqualsNoCase1257(unit, "km") ? number * 1000 : number;
    // Checked again because the conversion can overflow (number · 1000) or underflow to 0 (number
    // / 3600).
    return std::isfinite(step) && step > 0;
}

bool PlanCoordGrid(const CCoordGridParams& params, bool geographic, CCoordGridPlan& plan, double metresPerUnit)
{
    double step = 0;
    if (!ParseGridStep(params.step, geographic, step))
        return false;
    // Example: 1 km on a map whose unit is 0.3048 m becomes about 3280.8 units. A zero, negative
    // or non-finite factor leaves the step in metres.
    if (!geographic && metresPerUnit > 0 && std::isfinite(metresPerUnit))
        step /= metresPerUnit;
    plan = {};
    plan.geographic = geographic;
    plan.lines = params.objectType == CCoordGridParams::kLines;
    plan.step = step;
    // Outside values are forced into 0 to kMaxExtraPoints.
    plan.extraPoints = std::clamp(params.extraPoints, 0, CCoordGridRules::kMaxExtraPoints);
    plan.west = std::min(params.west, params.east);
    plan.east = std::max(params.west, params.east);
    plan.south = std::min(params.south, params.north);
    plan.north = std::max(params.south, params.north);
    if (params.wholeSteps) {
        // Example: west 12.3 and east 27.9 with step 5 become 10 and 30. Clipping to ±180 and ±90
        // is done after this rounding.
        plan.west = TolerantFloor(plan.west / step) * step;
        plan.south = TolerantFloor(plan.south / step) * step;
        plan.east = TolerantCeil(plan.east / step) * step;
        plan.north = TolerantCeil(plan.north / step) * step;
    }
    if (geographic) {
        plan.west = std::max(plan.west, -180.0);
        plan.east = std::min(plan.east, 180.0);
        plan.south = std::max(plan.south, -90.0);
        plan.north = std::min(plan.north, 90.0);
    }
    // Counts lines including both ends: a span of 10 to 30 with step 5 gives 4 + 1 = 5. Equal
    // bounds give 1, and a span that is not a whole number of steps rounds up, so the last line
    // lies at or past east.
    plan.columns = std::max(0.0, TolerantCeil((plan.east - plan.west) / step)) + 1;
    plan.rows = std::max(0.0, TolerantCeil((plan.north - plan.south) / step)) + 1;
    // A huge span or tiny step can make the count infinite, and such plans are refused.
    return std::isfinite(plan.columns) && std::isfinite(plan.rows);
}

double CCoordGridPlan::ObjectCount() const
{
    // Fewer than two lines either way encloses nothing, as when the bounds are equal.
    if (columns < 2 || rows < 2)
        return 0;
    // With 5 columns and 3 rows there are 8 lines, or 4 × 2 = 8 rectangles.
    return lines ? columns + rows : (columns - 1) * (rows - 1);
}

double CCoordGridPlan::PointCount() const
{
    if (ObjectCount() == 0)
        return 0;
    // A side between two nodes adds its extra points and its far node.
    const double side = extraPoints + 1.0;
    if (lines)
        return columns * (1 + (rows - 1) * side) + rows * (1 + (columns - 1) * side);
    return ObjectCount() * (1 + 4 * side);
}

double GridFileBytes(const CCoordGridPlan& plan, int fileKind)
{
    // Every object is one part; a point is two doubles.
    const double objects = plan.ObjectCount(), points = plan.PointCount();
    if (fileKind == kResultShapefile)
        return CShpFile::kHeaderSize + objects * static_cast<double>(CShpFile::ShapeRecordSize(1, 0)) + 16 * points;
    return CGdbSource::kHeaderSize + objects * static_cast<double>(CGdbSource::BlockSize(1, 0)) + 16 * points;
}

double GridFileLimit(int fileKind)
{
    return static_cast<double>(fileKind == kResultShapefile ? CShpFile::kMaxFileBytes : CGdbSource::kMaxFileLength);
}

std::string GridColumnLetters(long long column)
{
    std::string letters;
    // Counts in base 26 without a zero digit. Column 25 gives n = 26, which is "Z". Column 27
    // gives n = 28: first 'B', then n = 1 gives 'A', so the result is "AB". A negative column
    // gives "".
    for (long long n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

void CCoordGridPlan::MakeObject(long long n, CShape& shape, std::string& label) const
{
    // The caller reuses one shape for every object, so it is emptied first.
    shape = CShape();
    const auto x = [this](double i) { return west + i * step; };
    const auto y = [this](double k) { return south + k * step; };
    // PlanCoordGrid leaves columns and rows whole-valued, so truncating them keeps the counts.
    const long long nx = static_cast<long long>(columns);
    const long long ny = static_cast<long long>(rows);
    const std::string degree = geographic ? kDegreeSign : "";
    // Indexes below nx are vertical lines at x_n; the rest are horizontal lines at row n − nx,
    // from the bottom.
    if (lines && n < nx) {
        const double xi = x(static_cast<double>(n));
        shape.AddPoint(CMapPoint{xi, y(0)});
        for (long long k = 1; k < ny; ++k)
            AddSide(shape, CMapPoint{xi, y(static_cast<double>(k - 1))}, CMapPoint{xi, y(static_cast<double>(k))},
                    extraPoints);
        // A whole step with a whole west makes every x whole, printed without decimals, with the
        // degree sign on geographic maps. Otherwise projected lines show their index and
        // geographic ones a longitude text.
        if (IsWhole(step) && IsWhole(west))
            label = FormatC("%1.0lf", xi) + degree;
        else if (!geographic)
            label = FormatC("%lld", n);
        else
            FormatLongitudeText(xi, 0, 7, label);
    } else if (lines) {
        const long long k = n - nx;
        const double yk = y(static_cast<double>(k));
        shape.AddPoint(CMapPoint{x(0), yk});
        for (long long i = 1; i < nx; ++i)
            AddSide(shape, CMapPoint{x(static_cast<double>(i - 1)), yk}, CMapPoint{x(static_cast<double>(i)), yk},
                    extraPoints);
        if (IsWhole(step) && IsWhole(south))
            label = FormatC("%1.0lf", yk) + degree;
        else if (!geographic)
            label = FormatC("%lld", ny - 1 - k);
        else
            FormatLatitudeText(0, yk, 7, label);
    } else {
        // Each column holds ny − 1 cells, and k runs down from the top. For ny = 3: n = 0 gives i
        // 0, k 1; n = 1 gives i 0, k 0; n = 2 gives i 1, k 1.
        const long long i = n / (ny - 1);
        const long long k = ny - 2 - n % (ny - 1);
        const double x0 = x(static_cast<double>(i)), x1 = x(static_cast<double>(i + 1));
        const double y0 = y(static_cast<double>(k)), y1 = y(static_cast<double>(k + 1));
        // The ring goes up, right, down and back to its start, so its last point equals its first.
        const CMapPoint corners[] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
        shape.AddPoint(corners[0]);
        for (int side = 0; side < 4; ++side)
            AddSide(shape, corners[side], corners[side + 1], extraPoints);
        // Rows count from 1 at the top, so the top-left cell is "A1".
        label = GridColumnLetters(i) + FormatC("%lld", ny - 1 - k);
    }
}

int CreateCoordinateGrid(CDrelDoc& document, const CDocCommandDialogs& dialogs)
{
    const bool geographic = document.Settings().mapUnits == kUnitsDegrees;
    CCoordGridParams params = CCoordGridRules::Initial(geographic, document.Settings().limits);
    if (!GeoprocDialogs().AskCoordGrid(geographic, params))
        return 0;
    // Kept as soon as the dialog closes with OK, so the values stay remembered even if the grid is
    // refused below.
    CCoordGridRules::Remember(params);
    double metresPerUnit = 1, unused = 1;
    // Only the first output is used.
    document.GetMetresPerUnit(metresPerUnit, unused);
    CCoordGridPlan plan;
    if (!PlanCoordGrid(params, geographic, plan, metresPerUnit))
        return 0;
    const double count = plan.ObjectCount();
    if (count < 1) {
        AppMessageBox(Utf8ToCp1257(kEmptyGrid), MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    if (count > kMaxGridObjects) {
        AppMessageBox(Utf8ToCp1257(FormatC(kTooManyObjects, count, kMaxGridObjects)), MB_OK | MB_ICONWARNING);
        return 0;
    }
    // The file is chosen later: refused now only when neither kind offered
    // could hold it, asked about by the larger.
    if (!GridFileFits(plan, kResultShapefile))
        return 0;
    // The question uses the Shapefile size. Above kGridBytesWithoutQuestion the user is asked
    // about the file; otherwise about the count above kGridObjectsWithoutQuestion. At most one
    // question is asked.
    if (const double bytes = GridFileBytes(plan, kResultShapefile); bytes > kGridBytesWithoutQuestion) {
        if (!AskYesNo(Utf8ToCp1257(FormatC(kLargeFile, std::ceil(bytes / kMegabyte), count, plan.PointCount()))))
            return 0;
    } else if (count > kGridObjectsWithoutQuestion && !AskYesNo(Utf8ToCp1257(FormatC(kManyObjects, count)))) {
        return 0;
    }

    const int type = plan.lines ? CLayer::kLine : CLayer::kArea;
    CResultLayerChoice choice;
    if (!PromptResultLayerFile(document, dialogs, "Grid", type, kResultGdb | kResultShapefile, choice))
        return 0;
    // Checked again against the kind actually chosen, whose size and limit can differ.
    if (!GridFileFits(plan, IsResultFileKind(choice.path, kResultShapefile) ? kResultShapefile : kResultGdb))
        return 0;
    CNewResultLayer result(document, choice);
    if (!result.Begin())
        return 0;
    // Stays kFailed when the source cannot be created; the layer is still handed to End below.
    EOperationEnd end = EOperationEnd::kFailed;
    {
        // The braces end the writer's life before End is called.
        CLayerReader writer;
        const std::string& path = result.GetWritePath();
        if (writer.CreateSource(path) && writer.GetSource()->Create(path, type, nullptr)) {
            CFeatureSource& to = *writer.GetSource();
            CDbfTable& table = to.GetTable();
            std::unique_ptr<IProgress> progress = UserServices().CreateProgress(kProgressCaption);
            const long long total = static_cast<long long>(count);
            // The bar counts in steps of a thousandth, as its range is an int.
            const long long perStep = std::max(1LL, total / 1000);
            if (progress)
                progress->SetRange(0, static_cast<int>((total + perStep - 1) / perStep));
            end = EOperationEnd::kDone;
            to.BeginWrites();
            CShape shape;
            std::string label;
            // The loop condition stops at the first failed write.
            for (long long n = 0; n < total && end == EOperationEnd::kDone; ++n) {
                if (progress && n % perStep == 0) {
                    progress->SetPos(static_cast<int>(n / perStep));
                    if (progress->CheckCancel()) {
                        end = EOperationEnd::kCancelled;
                        break;
                    }
                }
                plan.MakeObject(n, shape, label);
                if (!to.AppendShape(shape, false))
                    end = EOperationEnd::kFailed;
                else if (table.IsOpen()) {
                    table.SetField(0, label);
                    if (!table.WriteRecord())
                        end = EOperationEnd::kFailed;
                }
            }
            // EndWrites and Close run even after a cancel or failure; an earlier outcome is not
            // overwritten.
            if (!to.EndWrites() && end == EOperationEnd::kDone)
                end = EOperationEnd::kFailed;
            to.Close();
            if (to.GetError() != CFeatureSource::kNoError && end == EOperationEnd::kDone)
                end = EOperationEnd::kFailed;
        }
    }
    // The layer is built whatever the outcome, and End receives it together with end.
    auto layer = std::make_unique<CLayer>(choice.name, choice.path, type);
    if (type == CLayer::kArea) {
        // Every sublayer of an area layer gets brush style 1.
        for (int i = 0; i < layer->GetSublayerCount(); ++i) {
            CDrawStyle style = layer->GetSublayer(i)->m_style.Draw();
            style.brushStyle = 1;
            layer->GetSublayer(i)->m_style = CStyleRecord(style);
        }
    }
    // 1 only when End reports success.
    return result.End(end, std::move(layer)) ? 1 : 0;
}
