// bench-deps: drel_geoproc
// Buffer zones of a layer's objects written into a new layer, the whole
// command as the user runs it (read, zone, write): 100k street lines,
// 50k buildings in each kind of zone, 100k points. Each first checks the
// zones it wrote against the town's closed-form answers.
#include "bench/GeoprocLayers.h"
#include "core/Shape.h"
#include "geoproc/GeoprocDialogs.h"
#include "geoproc/LayerBuffers.h"
#include "layers/FeatureSource.h"
#include "layers/LayerReader.h"
#include "mapdoc/DocCommands.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {

// The dialog answers in kilometres (0.005 km) while the expected areas use metres (5 m); the two
// must stay equal.
constexpr double kRadiusKm = 0.005;
// kCircle is the area of a 36-gon, n/2·r²·sin(2π/n) = 18·sin(10°)·25 ≈ 78.14 m², slightly below
// π·25 ≈ 78.54.
constexpr double kRadius = 5; // metres: the map's unit
// A zone's round parts are polygons of ten-degree steps.
const double kCircle = 18 * std::sin(M_PI / 18) * kRadius * kRadius;

// 223 x 223 blocks: 99,904 streets, 49,729 buildings, 99,458 points.
CGeoprocTown& Town()
{
    // Built once and shared by every benchmark, so all runs zone the same layers of one document.
    static CGeoprocTown town([] {
        CGeoprocTownPlan plan;
        plan.columns = plan.rows = 223;
        plan.districtsPerSide = 1;
        plan.pointsPerBuilding = 2;
        return plan;
    }());
    return town;
}

class CBenchDialogs : public IGeoprocDialogs {
public:
    // Ignores the layer and always accepts, so the command never stops at its radius question.
    bool AskLayerBuffer(const CLayer&, double& radius) override
    {
        radius = kRadiusKm;
        return true;
    }
    bool AskBufferType(int& type) override
    {
        type = zoneType;
        return true;
    }
    // Band by default; BenchZones sets the kind for each run.
    int zoneType = CShape::kBufferBand;
};

CDocCommandDialogs NewLayerAsProposed()
{
    CDocCommandDialogs dialogs;
    // Accepts whatever name, path and options the command proposes.
    dialogs.newLayer = [](CDrelDoc&, std::string&, std::string&, int&, CNewLayerOptions&) { return true; };
    return dialogs;
}

// Runs the command on the layer; the new layer, or null.
CLayer* Zones(CLayer& layer, CBenchDialogs& dialogs)
{
    // The dialogs are installed only around the command and reset to null afterwards. The new
    // layer must be the one appended at index before; if the command reports success but the count
    // did not grow by exactly one, null is returned.
    CDrelDoc& map = Town().Document();
    SetGeoprocDialogs(&dialogs);
    const int before = map.GetLayerCount();
    const int done = CreateBuffers(layer, map, NewLayerAsProposed());
    SetGeoprocDialogs(nullptr);
    return done && map.GetLayerCount() == before + 1 ? map.GetLayer(before) : nullptr;
}

void Forget(CLayer* zones)
{
    // Accepts null, so callers remove the result without testing whether the command worked.
    if (zones)
        Town().Document().RemoveLayer(zones, true, false, false);
}

// layer is a member-function pointer choosing which town layer to zone; areaEach is the expected
// area of one zone.
void BenchZones(benchmark::State& state, CLayer& (CGeoprocTown::*layer)(), int zoneType, int objects,
                double areaEach)
{
    CGeoprocTown& town = Town();
    if (!town.IsReady()) {
        state.SkipWithError("the town could not be written");
        return;
    }
    CBenchDialogs dialogs;
    dialogs.zoneType = zoneType;
    int count = 0;
    double area = 0;
    CLayer* zones = Zones((town.*layer)(), dialogs);
    const bool read = zones && ReadZoneTotals(zones->GetPath(), count, area);
    // The zones are removed before the check, so a failing run still leaves the document with its
    // original layers.
    Forget(zones);
    // The tolerance is one millionth of the expected total: 99,458 points × 78.14 m² ≈ 7.77e6 m²
    // allows about 7.8 m².
    if (!read || count != objects || std::abs(area - objects * areaEach) > objects * areaEach * 1e-6) {
        char error[160];
        std::snprintf(error, sizeof error, "%d zones of %.3f m2 where %d of %.3f m2 were due", count, area, objects,
                      objects * areaEach);
        state.SkipWithError(error);
        return;
    }
    for (auto _ : state) {
        zones = Zones((town.*layer)(), dialogs);
        // Only the command is timed. Removing its layer untimed keeps the layer count, and with it
        // the new layer's index, the same for the next iteration.
        state.PauseTiming();
        if (!zones)
            state.SkipWithError("the command failed");
        Forget(zones);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * objects);
}

void BM_StreetZones(benchmark::State& state)
{
    const CGeoprocTown& town = Town();
    // Each street zone is a 2r-wide strip along the street plus two half-circle ends, which
    // together make one kCircle.
    BenchZones(state, &CGeoprocTown::Streets, CShape::kBufferBand, town.StreetCount(),
               2 * kRadius * town.StreetLength() + kCircle);
}

void BM_BuildingZones(benchmark::State& state)
{
    const CGeoprocTown& town = Town();
    const double w = town.Plan().width, h = town.Plan().height;
    // Grown: the building, four r-wide strips along its sides, and four quarter-circle corners
    // making one kCircle. Shrunk: the building inset by r on every side, (w−10)·(h−10) for r = 5.
    const double grown = w * h + 2 * kRadius * (w + h) + kCircle;
    const double shrunk = (w - 2 * kRadius) * (h - 2 * kRadius);
    const int type = static_cast<int>(state.range(0));
    // The band is the ring between the grown and shrunk outlines.
    const double area = type == CShape::kBufferBand ? grown - shrunk : type == CShape::kBufferGrow ? grown : shrunk;
    BenchZones(state, &CGeoprocTown::Buildings, type, town.BuildingCount(), area);
}

void BM_PointZones(benchmark::State& state)
{
    BenchZones(state, &CGeoprocTown::Points, CShape::kBufferBand, Town().PointCount(), kCircle);
}

} // namespace

// Two iterations, each a full read, zone and write of the whole layer.
BENCHMARK(BM_StreetZones)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BuildingZones)
    ->ArgName("kind")
    ->Arg(CShape::kBufferBand)
    ->Arg(CShape::kBufferGrow)
    ->Arg(CShape::kBufferShrink)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_PointZones)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
