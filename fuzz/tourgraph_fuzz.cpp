// fuzz-deps: drel_routing
// Gives bytes to the stop-order solver as its graph file. A tour it finds
// must be the tour file of the graph: its header, then a cycle from node 0
// through every node once, each step an edge of the graph at that edge's
// lowest cost; and the same graph must give the same tour again.
#include "routing/TourFileSolver.h"

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The lowest cost of each edge of a graph file the solver took, so well formed.
std::map<std::pair<int64_t, int64_t>, int64_t> LowestCosts(const std::string& graph, int64_t& nodes)
{
    std::istringstream in(graph);
    int64_t edges = 0;
    in >> nodes >> edges;
    std::map<std::pair<int64_t, int64_t>, int64_t> lowest;
    for (int64_t a, b, cost; in >> a >> b >> cost;) {
        for (const auto& edge : {std::pair{a, b}, std::pair{b, a}}) {
            auto [at, added] = lowest.emplace(edge, cost);
            if (!added && cost < at->second)
                at->second = cost;
        }
    }
    return lowest;
}

void CheckTour(const std::string& graph, const std::string& tour)
{
    int64_t nodes = 0;
    const auto lowest = LowestCosts(graph, nodes);
    std::istringstream in(tour);
    int64_t header[2];
    if (!(in >> header[0] >> header[1]) || header[0] != nodes || header[1] != nodes)
        __builtin_trap();
    std::vector<char> seen(static_cast<size_t>(nodes), 0);
    int64_t at = 0;
    for (int64_t step = 0; step < nodes; ++step) {
        int64_t a, b, cost;
        if (!(in >> a >> b >> cost) || a != at || b < 0 || b >= nodes || seen[static_cast<size_t>(b)])
            __builtin_trap();
        const auto edge = lowest.find({a, b});
        if (a == b || edge == lowest.end() || edge->second != cost)
            __builtin_trap();
        seen[static_cast<size_t>(b)] = 1;
        at = b;
    }
    std::string rest;
    if (at != 0 || (in >> rest))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string graph(reinterpret_cast<const char*>(data), size);
    std::string tour;
    if (!SolveTourGraph(graph, tour)) {
        if (!tour.empty())
            __builtin_trap();
        return 0;
    }
    CheckTour(graph, tour);
    std::string again;
    if (!SolveTourGraph(graph, again) || again != tour)
        __builtin_trap();
    return 0;
}
