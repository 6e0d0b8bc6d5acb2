// bench-deps: drel_search_widgets
// Deleting every 9th row of an attribute table window ("Pašalinti", 30433,
// answered Yes) with its grid shown on the offscreen platform, at 100,000
// and 1,000,000 records: the records go from the file, the rows from the
// grid, and the view lays itself out again. The same deletion with a plain
// QTableView over the grid instead of the window's view. Each run starts
// from a fresh copy of the layer; the first is checked (the rows left, no
// selection, the focus on the row above the focused one that went) before
// any is timed.
#include "bench/FontBenchMain.h"
#include "core/DbfTable.h"
#include "layers/GdbSource.h"
#include "layers/Layer.h"
#include "mapdoc/DrelDoc.h"
#include "platform/UserServices.h"
#include "search/TableDoc.h"
#include "search/TableGridModel.h"
#include "search/TableRowCommands.h"
#include "search/widgets/TableView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QTableView>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kStep = 9;
constexpr int kCommandDelete = 30433;

namespace fs = std::filesystem;

// A point layer of count records (ID, NAME), written once per size.
struct CMasterLayer {
    fs::path folder;
    bool made = false;

    explicit CMasterLayer(int count)
    {
        folder = fs::temp_directory_path() /
                 ("drel-delete-bench-" + std::to_string(::getpid()) + "-" + std::to_string(count));
        fs::create_directories(folder / "master");
        std::vector<CDbfFieldInfo> fields(3);
        fields[0].Set("ID", 'N', 10, 0);
        fields[1].Set("NAME", 'C', 24, 0);
        fields[2].Set("", 0, 0, 0);
        CGdbSource source;
        if (!source.Create((folder / "master" / "taskai.gdb").string(), CFeatureSource::kPoint, fields.data()))
            return;
        source.BeginWrites();
        CDbfTable& table = source.GetTable();
        for (int n = 0; n < count; ++n) {
            if (!source.AppendPoint(CMapPoint(n % 1000, n / 1000), false))
                return;
            table.SetFieldLong(0, n);
            table.SetField(1, "Gatve " + std::to_string(n % 7919));
            if (!table.WriteRecord())
                return;
        }
        made = source.EndWrites();
    }
    ~CMasterLayer() { fs::remove_all(folder); }
};

CMasterLayer& Master(int count)
{
    static std::map<int, std::unique_ptr<CMasterLayer>> layers;
    auto& slot = layers[count];
    if (!slot)
        slot = std::make_unique<CMasterLayer>(count);
    return *slot;
}

// The deletion's question answered Yes.
class CAnswerYes : public CServicesOverlay {
public:
    int MessageBox(const std::string&, unsigned, unsigned) override { return IDYES; }
};

// A fresh copy of the layer in a map, its table window with every row
// read, every 9th row selected and the focus on one of them.
struct CTableWindow {
    CDrelDoc map;
    CTableDoc doc;
    std::unique_ptr<CTableGridModel> plainModel;
    std::unique_ptr<QTableView> plainView;
    std::unique_ptr<CTableView> windowView;
    std::vector<int> selected;
    int focusRecord = -1;

    bool Open(const CMasterLayer& master, bool plain)
    {
        const fs::path copy = master.folder / "copy";
        fs::remove_all(copy);
        fs::copy(master.folder / "master", copy);
        auto layer = std::make_unique<CLayer>("Taskai", (copy / "taskai.gdb").string(), CLayer::kPoint);
        CLayer& opened = *layer;
        map.AddLayer(std::move(layer), false);
        if (!doc.LoadRecords(opened, map))
            return false;
        CTableGridModel* model = nullptr;
        QAbstractItemView* view = nullptr;
        if (plain) {
            plainModel = std::make_unique<CTableGridModel>(doc);
            plainView = std::make_unique<QTableView>();
            plainView->setModel(plainModel.get());
            model = plainModel.get();
            view = plainView.get();
        } else {
            windowView = std::make_unique<CTableView>(doc);
            windowView->OnInitialUpdate();
            model = windowView->Model();
            view = windowView.get();
        }
        model->FetchAll();
        for (int row = 0; row < model->RowCount(); row += kStep)
            selected.push_back(row);
        QItemSelection selection;
        for (const int row : selected)
            selection.select(model->index(row, 0), model->index(row, model->columnCount() - 1));
        view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        const int focus = selected[selected.size() / 2];
        view->selectionModel()->setCurrentIndex(model->index(focus, 0), QItemSelectionModel::NoUpdate);
        focusRecord = model->RecordOfRow(focus);
        view->resize(800, 600);
        view->show();
        QCoreApplication::processEvents();
        return true;
    }
    CTableGridModel& Model() const { return windowView ? *windowView->Model() : *plainModel; }
    QAbstractItemView& View() const
    {
        return windowView ? static_cast<QAbstractItemView&>(*windowView) : static_cast<QAbstractItemView&>(*plainView);
    }

    void Delete()
    {
        CAnswerYes yes;
        if (windowView)
            windowView->Commands().OnCommand(kCommandDelete);
        else
            DeleteTableRows(*plainModel, selected);
        // The view's layout once the change is in, and its drawing.
        QCoreApplication::processEvents();
        View().visualRect(View().currentIndex());
    }
    // Empty when the rows left, the selection and the focus are right.
    std::string Check(int count) const
    {
        const CTableGridModel& model = Model();
        const int left = count - static_cast<int>(selected.size());
        if (model.RowCount() != left)
            return "rows left " + std::to_string(model.RowCount()) + ", not " + std::to_string(left);
        for (int row = 0; row < left; row += 997)
            if (model.RecordOfRow(row) % kStep == 0)
                return "a deleted record still shows";
        if (View().selectionModel()->hasSelection())
            return "rows are still selected";
        // The plain view has no one to move its focus.
        if (windowView && model.RecordOfRow(View().currentIndex().row()) != focusRecord - 1)
            return "the focus is not on the row above the focused one";
        return {};
    }
};

void BM_DeleteEveryNinthRow(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool plain = state.range(1) != 0;
    const CMasterLayer& master = Master(count);
    if (!master.made) {
        state.SkipWithError("the layer was not written");
        return;
    }
    {
        CTableWindow window;
        if (!window.Open(master, plain)) {
            state.SkipWithError("the table did not open");
            return;
        }
        window.Delete();
        if (const std::string fault = window.Check(count); !fault.empty()) {
            state.SkipWithError(fault.c_str());
            return;
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<CTableWindow>();
        const bool opened = window->Open(master, plain);
        state.ResumeTiming();
        if (!opened) {
            state.SkipWithError("the table did not open");
            return;
        }
        window->Delete();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["deleted"] = static_cast<double>((count + kStep - 1) / kStep);
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(count) * state.iterations(), benchmark::Counter::kIsRate);
}
// Records, then 0 for the window's view, 1 for a plain QTableView.
BENCHMARK(BM_DeleteEveryNinthRow)
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithFonts<QApplication>(argc, argv);
}
