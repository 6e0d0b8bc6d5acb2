// bench-deps: drel_core
#include "core/CoordConverter.h"
#include "core/MapGeometry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

// Ten million geographic points over Lithuania, through each grid and back.

namespace {

// Every timed iteration converts all ten million points forward and back, so items processed grows
// by this count per iteration.
constexpr int kPointCount = 10'000'000;

const std::vector<CMapPoint>& GeographicPoints()
{
    // Built once on the first call and shared by every system's run; the fixed seed gives the same
    // longitudes 21–27 and latitudes 53.5–56.5 each time.
    static const std::vector<CMapPoint> points = [] {
        std::mt19937_64 random(20240611);
        std::uniform_real_distribution<double> lon(21, 27), lat(53.5, 56.5);
        std::vector<CMapPoint> result(kPointCount);
        for (CMapPoint& p : result)
            p = CMapPoint(lon(random), lat(random));
        return result;
    }();
    return points;
}

// The largest distance in metres between the points and their round trip.
double WorstRoundTrip(const CCoordConverter& forward, const CCoordConverter& back, const CMapPoint* points, int n)
{
    // Round-trip error in metres, taking 111,320 m per degree of latitude and that times
    // cos(latitude) per degree of longitude. At 55°, cos ≈ 0.574, so a longitude drift of 1e-8° is
    // about 0.00064 m.
    double worst = 0;
    for (int i = 0; i < n; ++i) {
        CMapPoint p = points[i];
        forward.ConvertPoint(p);
        back.ConvertPoint(p);
        const double metres = std::hypot((p.y - points[i].y) * 111320,
                                         (p.x - points[i].x) * 111320 * std::cos(points[i].y * kDegToRad));
        worst = std::max(worst, metres);
    }
    return worst;
}

void BM_ThroughSystemAndBack(benchmark::State& state)
{
    const int system = static_cast<int>(state.range(0));
    const auto forward = CreateCoordConverter(kCoordGeographic, system);
    const auto back = CreateCoordConverter(system, kCoordGeographic);
    const std::vector<CMapPoint>& source = GeographicPoints();
    // WorstRoundTrip runs only when both converters exist, and it checks just the first 100,000
    // points against a 1 mm (0.001 m) tolerance so that a converter that loses precision is
    // skipped before any timing.
    if (!forward || !back || WorstRoundTrip(*forward, *back, source.data(), 100000) > 0.001) {
        state.SkipWithError("round trip out of tolerance");
        return;
    }
    std::vector<CMapPoint> points;
    for (auto _ : state) {
        // The copy is untimed and restores the geographic input, because the conversions work in
        // place and would otherwise start from the previous iteration's output.
        state.PauseTiming();
        points = source;
        state.ResumeTiming();
        forward->ConvertPoints(points.data(), kPointCount);
        back->ConvertPoints(points.data(), kPointCount);
        // Keeps the in-place writes from being optimised away, since nothing reads the points
        // afterwards.
        benchmark::DoNotOptimize(points.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPointCount);
}

} // namespace

// DenseRange runs every system id from kCoordTm to kCoordLocal inclusive, each for a single
// iteration.
BENCHMARK(BM_ThroughSystemAndBack)
    ->ArgName("system")
    ->DenseRange(kCoordTm, kCoordLocal)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
