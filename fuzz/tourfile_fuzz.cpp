// fuzz-deps: drel_routing
// Gives bytes back as the tour file the stop-order solver wrote, for four
// orders of 16 stops: over a symmetric and an asymmetric matrix, closed
// tours and open paths. An order taken from it must visit every stop once,
// start (and end) where asked, use only ways of the matrix and cost what
// they add up to.
#include "fuzz/FuzzSupport.h"
#include "routing/StopOrder.h"
#include "routing/TourSolverRunner.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kStops = 16;

// Stands in for the solver: writes the input as its tour file.
class CInputRunner : public ITourSolverRunner {
public:
    CInputRunner(const uint8_t* data, size_t size) : m_data(data), m_size(size) { SetTourSolverRunner(this); }
    ~CInputRunner() override { SetTourSolverRunner(nullptr); }
    bool Run(const std::string&, const std::string& tourFile) override
    {
        WriteFuzzFile(tourFile, m_data, m_size);
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

int Cost(int i, int j, bool asymmetric)
{
    if (i == j || (i + j) % 11 == 0)
        return INT_MAX;
    return asymmetric ? 1 + (i * 31 + j * 17) % 89 : 1 + ((i + 1) * (j + 1) * 37) % 97;
}

void CheckOrder(bool asymmetric, int start, int end)
{
    std::vector<std::vector<int>> matrix(kStops, std::vector<int>(kStops));
    std::vector<int*> rows(kStops);
    for (int i = 0; i < kStops; ++i) {
        for (int j = 0; j < kStops; ++j)
            matrix[i][j] = Cost(i, j, asymmetric);
        rows[i] = matrix[i].data();
    }
    std::vector<int> order(kStops + 1, -1);
    int64_t cost = -1;
    if (!SolveTourExternal(rows.data(), kStops, start, end, order.data(), &cost, nullptr))
        return;
    const bool closed = start == end;
    std::vector<char> seen(kStops, 0);
    int64_t total = 0;
    for (int k = 0; k < kStops; ++k) {
        const int stop = order[k];
        if (stop < 0 || stop >= kStops || seen[stop])
            __builtin_trap();
        seen[stop] = 1;
        if (k + 1 < kStops || closed) {
            const int next = order[k + 1];
            if (next < 0 || next >= kStops || Cost(stop, next, asymmetric) == INT_MAX)
                __builtin_trap();
            total += Cost(stop, next, asymmetric);
        }
    }
    if (order[0] != start || (closed ? order[kStops] != start : order[kStops - 1] != end) || cost != total)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietFileServices();
    CInputRunner runner(data, size);
    for (bool asymmetric : {false, true}) {
        CheckOrder(asymmetric, 0, 0);
        CheckOrder(asymmetric, 3, 12);
    }
    return 0;
}
