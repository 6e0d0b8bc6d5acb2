// bench-deps: drel_search
// Unfolding the equal names of an object list ("Be pasikartojimų" unticked
// in dialog 134, the find sheet's object page): 100,000 objects with
// 10,000 names and 1,000,000 with 100,000, each object given one of the
// names by a seeded generator. Folding, untimed, comes before each run. The
// first run is checked (each name once while folded; afterwards every
// object back in its place) before any is timed.
#include "platform/Codepage.h"
#include "search/NameList.h"

#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

struct CObjectNames {
    CNameList list;
    int distinct = 0;
};

const CObjectNames& ObjectNames(int objects, int names)
{
    static std::map<std::pair<int, int>, CObjectNames> made;
    CObjectNames& result = made[{objects, names}];
    if (result.list.GetCount() == objects)
        return result;
    const std::string stems[] = {Utf8ToCp1257("Ąžuolų g. "), Utf8ToCp1257("Šilo g. "), "Sodo g. ",
                                 Utf8ToCp1257("Žalgirio g. "), "Vilniaus pl. "};
    std::mt19937 random(20240229);
    std::uniform_int_distribution<int> name(0, names - 1);
    std::vector<bool> used(static_cast<size_t>(names));
    std::vector<CNameEntry> entries;
    entries.reserve(static_cast<size_t>(objects));
    for (int record = 0; record < objects; ++record) {
        const int n = name(random);
        result.distinct += used[static_cast<size_t>(n)] ? 0 : 1;
        used[static_cast<size_t>(n)] = true;
        entries.push_back({stems[n % 5] + std::to_string(n), record});
    }
    result.list.Assign(std::move(entries));
    return result;
}

void BM_UnfoldNames(benchmark::State& state)
{
    const int objects = static_cast<int>(state.range(0));
    const CObjectNames& names = ObjectNames(objects, static_cast<int>(state.range(1)));
    CNameList list = names.list;
    list.Fold();
    const int folded = list.GetCount();
    list.Unfold();
    if (folded != names.distinct || list.Entries() != names.list.Entries()) {
        state.SkipWithError("unfolding did not give back every object in its place");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        list.Fold();
        state.ResumeTiming();
        list.Unfold();
    }
    if (list.GetCount() != objects) {
        state.SkipWithError("a timed unfolding lost objects");
        return;
    }
    state.counters["names"] = folded;
    state.counters["objects/s"] =
        benchmark::Counter(static_cast<double>(objects) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Objects, names.
BENCHMARK(BM_UnfoldNames)->Args({100000, 10000})->Args({1000000, 100000})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
