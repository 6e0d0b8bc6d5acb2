// bench-deps: drel_geoproc drel_shell_widgets drel_demo drel_maprender
// bench-uses: geos
// Buffer zones of 20 m around the demo town's 20,000 streets as the user
// runs the command: in the program's own user-interface services, so its
// two-bar progress window shows on the offscreen platform over a main
// window, and the zones' writes held. Where GEOS is installed, its buffer
// of each of the same streets at the same resolution (nine segments a
// quarter circle) runs alternately with the command: "geos_ms" and
// "vs_geos". The zones are checked first: one for every street, and GEOS's
// total area within a thousandth of ours.
#include "bench/BigDemoTown.h"
#include "bench/FontBenchMain.h"
#include "bench/GeoprocLayers.h"
#include "core/MapGeometry.h"
#include "core/Shape.h"
#include "geoproc/GeoprocDialogs.h"
#include "geoproc/LayerBuffers.h"
#include "layers/FeatureSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "mapdoc/DocCommands.h"
#include "mapdoc/DrelDoc.h"
#include "shell/widgets/ShellUserServices.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#ifdef DREL_HAVE_GEOS
#include <geos_c.h>
#endif

namespace {

constexpr int kStreets = 20000;
constexpr double kRadiusKm = 0.02;
constexpr double kRadius = 20; // metres: the map's unit

CBigDemoTown& Town()
{
    static CBigDemoTown town(64, 64, kStreets);
    return town;
}

CLayer* Streets()
{
    CDrelDoc& map = Town().renderer.Document();
    for (int i = 0; i < map.GetLayerCount(); ++i) {
        CLayer* layer = map.GetLayer(i);
        if (layer->GetType() == CLayer::kLine && layer->GetPath().ends_with("gatves.gdb"))
            return layer;
    }
    return nullptr;
}

class CBenchDialogs : public IGeoprocDialogs {
public:
    bool AskLayerBuffer(const CLayer&, double& radius) override
    {
        radius = kRadiusKm;
        return true;
    }
};

// The command on the streets; the new layer, or null.
CLayer* Zones(CLayer& streets)
{
    CDrelDoc& map = Town().renderer.Document();
    CBenchDialogs dialogs;
    SetGeoprocDialogs(&dialogs);
    CDocCommandDialogs newLayer;
    newLayer.newLayer = [](CDrelDoc&, std::string&, std::string&, int&, CNewLayerOptions&) { return true; };
    const int before = map.GetLayerCount();
    const int done = CreateBuffers(streets, map, newLayer);
    SetGeoprocDialogs(nullptr);
    return done && map.GetLayerCount() == before + 1 ? map.GetLayer(before) : nullptr;
}

void Forget(CLayer* zones)
{
    if (zones)
        Town().renderer.Document().RemoveLayer(zones, true, false, false);
}

// The streets' lines as the layer holds them.
std::vector<std::vector<CMapPoint>> ReadLines(const std::string& path)
{
    std::vector<std::vector<CMapPoint>> lines;
    CLayerReader reader;
    if (!reader.Open(path))
        return lines;
    CShape shape;
    while (reader.GetSource()->ReadNextShape(shape))
        lines.emplace_back(shape.Points().GetData(), shape.Points().GetData() + shape.GetPointCount());
    return lines;
}

#ifdef DREL_HAVE_GEOS
// GEOS's buffer of each line; the zones' total area.
double GeosZones(GEOSContextHandle_t context, const std::vector<std::vector<CMapPoint>>& lines)
{
    double total = 0;
    for (const std::vector<CMapPoint>& line : lines) {
        GEOSCoordSequence* points = GEOSCoordSeq_create_r(context, static_cast<unsigned>(line.size()), 2);
        for (size_t i = 0; i < line.size(); ++i)
            GEOSCoordSeq_setXY_r(context, points, static_cast<unsigned>(i), line[i].x, line[i].y);
        GEOSGeometry* geometry = GEOSGeom_createLineString_r(context, points);
        GEOSGeometry* zone = GEOSBuffer_r(context, geometry, kRadius, 9);
        double area = 0;
        if (zone && GEOSArea_r(context, zone, &area))
            total += area;
        GEOSGeom_destroy_r(context, zone);
        GEOSGeom_destroy_r(context, geometry);
    }
    return total;
}
#endif

void BM_StreetZonesWithProgressWindow(benchmark::State& state)
{
    CBigDemoTown& town = Town();
    CLayer* streets = town.Ready() ? Streets() : nullptr;
    if (!streets) {
        state.SkipWithError(("the demo town could not be made: " + town.error).c_str());
        return;
    }
    QWidget mainWindow;
    mainWindow.resize(800, 600);
    mainWindow.show();
    mainWindow.activateWindow();
    QApplication::processEvents();
    InstallShellUserServices();

    int count = 0;
    double area = 0;
    CLayer* zones = Zones(*streets);
    const bool read = zones && ReadZoneTotals(zones->GetPath(), count, area);
    Forget(zones);
    const std::vector<std::vector<CMapPoint>> lines = ReadLines(streets->GetPath());
    double length = 0;
    for (const std::vector<CMapPoint>& line : lines)
        length += PolylineLength(line.data(), static_cast<int>(line.size()));
    // Each band is at most its length twice the radius wide and its two
    // round ends; the town's streets are straight enough to fill nine tenths.
    const double most = 2 * kRadius * length + count * M_PI * kRadius * kRadius;
    if (!read || count != static_cast<int>(lines.size()) || area > most || area < 0.9 * most) {
        char error[160];
        std::snprintf(error, sizeof error, "%d zones of %.0f m2 for %zu streets of %.0f m", count, area, lines.size(),
                      length);
        state.SkipWithError(error);
        RemoveShellUserServices();
        return;
    }
#ifdef DREL_HAVE_GEOS
    GEOSContextHandle_t context = GEOS_init_r();
    const double geosArea = GeosZones(context, lines);
    if (std::fabs(geosArea - area) > 1e-3 * area) {
        GEOS_finish_r(context);
        state.SkipWithError("the zones of GEOS and ours differ in area");
        RemoveShellUserServices();
        return;
    }
    double geosTotal = 0;
#endif
    double oursTotal = 0;
    for (auto _ : state) {
        const double ours = Milliseconds([&] {
            zones = Zones(*streets);
        });
        if (!zones)
            state.SkipWithError("the command failed");
        Forget(zones);
        oursTotal += ours;
        state.SetIterationTime(ours / 1000);
#ifdef DREL_HAVE_GEOS
        geosTotal += Milliseconds([&] { benchmark::DoNotOptimize(GeosZones(context, lines)); });
#endif
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["streets"] = count;
#ifdef DREL_HAVE_GEOS
    GEOS_finish_r(context);
    state.counters["geos_ms"] = geosTotal / runs;
    state.counters["vs_geos"] = oursTotal / geosTotal;
#endif
    RemoveShellUserServices();
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(BM_StreetZonesWithProgressWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    return RunBenchmarksWithFonts<QApplication>(argc, argv);
}
