// bench-deps: drel_search
// Writes that end in a commit putting files in place of old ones, as the
// user meets them: the pack of a 1,000,000-object GDB layer with every
// ninth object deleted, a dBASE Save As of 1,000,000 records over an
// existing file, a table-structure rebuild of the same table, and a
// Shapefile of 200,000 lines written over one of 200,000. The data is made
// once per run in the temporary folder; each run first checks what the
// operation left (records, objects), then times the operation alone (the
// copies it starts from are made outside the clock). Counters give the
// bytes the process read during the operation ("read_MB", from
// /proc/self/io) beside the bytes of the files it had to read ("input_MB").
#include "BenchClock.h"
#include "core/DbfEngine.h"
#include "core/DbfFieldInfo.h"
#include "core/DbfTable.h"
#include "layers/GdbSource.h"
#include "layers/ShapefileSource.h"
#include "platform/Path.h"
#include "search/TableStructure.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kObjects = 1000000;
constexpr int kRecords = 1000000;
constexpr int kLines = 200000;
constexpr int kVertices = 8;

fs::path Folder()
{
    // The folder is named by the process id and held in a function static, so it is worked out
    // once and every benchmark of one run shares it, while two runs at once get folders of their
    // own.
    static const fs::path folder = fs::temp_directory_path() / ("drel-bench-commit-" + std::to_string(::getpid()));
    // The result is false when the folder already exists; it is kept only so the creation runs
    // once, on the first call.
    static const bool made = fs::create_directories(folder);
    (void)made;
    return folder;
}

// Every path given to the library's Create, Open, SaveAs and rebuild calls goes through here
// rather than as a native path string.
std::string Stored(const fs::path& path)
{
    return FromNativePath(path.string());
}

// Bytes this process read so far, as the kernel counts them.
double BytesReadSoFar()
{
    // Reads the file as key and value pairs; "rchar" counts the bytes passed through read calls,
    // page-cache hits included, so the counters show what an operation asked for rather than what
    // came off the disk.
    std::ifstream io("/proc/self/io");
    std::string key;
    double value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    // Without the file or its key the count is 0, and so is every "read_MB" taken from it.
    return 0;
}

std::vector<CDbfFieldInfo> StreetFields()
{
    // Five fields and a closing entry with an empty name and type 0, as in every field list here.
    std::vector<CDbfFieldInfo> fields(6);
    fields[0].Set("PAVAD", 'C', 40, 0);
    fields[1].Set("KODAS", 'N', 8, 0);
    fields[2].Set("MIESTAS", 'C', 30, 0);
    fields[3].Set("ILGIS", 'N', 10, 1);
    fields[4].Set("RANGAS", 'N', 1, 0);
    fields[5].Set("", 0, 0, 0);
    return fields;
}

// Object k sits in a 100 m cell at column k % 1000 and row k / 1000: k = 1234 starts at (23400,
// 100); its eight points step 12.5 m in x, so each line spans the 87.5 m written to ILGIS, and
// zigzag 3 m in y.
CShape Line(int k)
{
    CMapPoint points[kVertices];
    for (int i = 0; i < kVertices; ++i)
        points[i] = CMapPoint(k % 1000 * 100.0 + i * 12.5, k / 1000 * 100.0 + (i % 2) * 3.0);
    CShape shape;
    shape.SetPoints(kVertices, points);
    return shape;
}

bool FillStreet(CDbfTable& table, int k)
{
    // KODAS runs from 1000 to 3999 and RANGAS from 0 to 3.
    table.SetField(0, "Gatve " + std::to_string(k));
    table.SetFieldLong(1, 1000 + k % 3000);
    table.SetField(2, "Demo");
    table.SetFieldDouble(3, 87.5);
    table.SetFieldLong(4, k % 4);
    return table.WriteRecord();
}

uintmax_t SizeOfFiles(const fs::path& folder, const std::string& stem)
{
    // Only the top level of the folder is looked at; every file with the stem counts, whatever its
    // extension, so a layer's side files count toward "input_MB".
    uintmax_t size = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().stem() == stem)
            size += entry.file_size();
    return size;
}

void CopyFiles(const fs::path& from, const fs::path& to, const std::string& stem)
{
    // copy_file with default options fails on an existing target, so the folder is emptied and
    // made again before each copy.
    fs::remove_all(to);
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from))
        if (entry.path().stem() == stem)
            fs::copy_file(entry.path(), to / entry.path().filename());
}

// ------------------------------------------------------------------ pack

struct CPackLayer {
    fs::path folder = Folder() / "pack";
    int live = 0;
    bool made = false;
    CPackLayer()
    {
        fs::create_directories(folder);
        const std::vector<CDbfFieldInfo> fields = StreetFields();
        CGdbSource source;
        // Each early return leaves `made` false, and the benchmark skips.
        if (!source.Create(Stored(folder / "streets.gdb"), CFeatureSource::kLine, fields.data()) ||
            !source.BeginWrites())
            return;
        for (int k = 0; k < kObjects; ++k)
            if (!source.AppendShape(Line(k), false) || !FillStreet(source.GetTable(), k))
                return;
        // Deletes records 0, 9, 18, up to 999,999: 111,112 of them.
        for (int k = 0; k < kObjects; k += 9)
            if (!source.DeleteRecord(k))
                return;
        // (1,000,000 + 8) / 9 rounds the deletions up, so 888,888 stay live.
        live = kObjects - (kObjects + 8) / 9;
        source.Close();
        // The layer counts as made only if closing it left no error.
        made = source.GetError() == CFeatureSource::kNoError;
    }
};

void BM_PackGdbLayer(benchmark::State& state)
{
    // Built once, on the first call, before any clock runs.
    static CPackLayer layer;
    const fs::path work = Folder() / "pack-work";
    // Pack changes the files it works on, so each call starts from a fresh copy; the copy and the
    // open stay outside both the clock and the read count.
    const auto pack = [&](double& ms, double& read) {
        CopyFiles(layer.folder, work, "streets");
        CGdbSource source;
        if (!source.Open(Stored(work / "streets.gdb")))
            return false;
        const double before = BytesReadSoFar();
        bool packed = false;
        ms = Milliseconds([&] { packed = source.Pack(); });
        read = BytesReadSoFar() - before;
        return packed;
    };
    double ms = 0, read = 0;
    CGdbSource check;
    // A first pack outside the timed loop checks that exactly the live records remain.
    if (!layer.made || !pack(ms, read) || !check.Open(Stored(work / "streets.gdb")) ||
        check.GetTable().GetRecordCount() != layer.live) {
        state.SkipWithError("the layer was not packed whole");
        return;
    }
    // Closed before the loop, whose copies empty the work folder.
    check.Close();
    const double input = static_cast<double>(SizeOfFiles(layer.folder, "streets"));
    for (auto _ : state) {
        if (!pack(ms, read)) {
            state.SkipWithError("pack failed");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
    // Only the last iteration's read count is kept.
    state.counters["read_MB"] = read / 1e6;
    state.counters["input_MB"] = input / 1e6;
}
BENCHMARK(BM_PackGdbLayer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// ---------------------------------------------- Save As and the rebuild

struct CBigTable {
    fs::path path = Folder() / "table" / "adresai.dbf";
    bool made = false;
    CBigTable()
    {
        fs::create_directories(path.parent_path());
        // Eight fields and the closing entry.
        std::vector<CDbfFieldInfo> fields(9);
        fields[0].Set("ID", 'N', 10, 0);
        fields[1].Set("NAME", 'C', 30, 0);
        fields[2].Set("X", 'N', 12, 3);
        fields[3].Set("Y", 'N', 12, 3);
        fields[4].Set("DAY", 'D', 8, 0);
        fields[5].Set("TOWN", 'C', 20, 0);
        fields[6].Set("CODE", 'N', 8, 0);
        fields[7].Set("NOTE", 'C', 20, 0);
        fields[8].Set("", 0, 0, 0);
        // The table stays locked while the records are appended; any failure returns with `made`
        // false.
        auto h = DbfCreate(Stored(path), fields.data());
        if (!h || !DbfLock(*h))
            return;
        for (int n = 0; n < kRecords; ++n) {
            DbfAppendBlank(*h);
            DbfPutLong(*h, 0, n);
            DbfPutString(*h, 1, "Objektas " + std::to_string(n * 7 % 100000));
            DbfPutDouble(*h, 2, n * 0.731);
            DbfPutDouble(*h, 3, n * 0.377);
            DbfPutString(*h, 4, "20240229");
            DbfPutString(*h, 5, "Vilnius");
            DbfPutLong(*h, 6, n % 5000);
            DbfPutString(*h, 7, "pastaba");
            if (!DbfWriteHere(*h))
                return;
        }
        // Both the flush and the unlock must succeed.
        made = DbfFlush(*h) && DbfUnlock(*h);
    }
};

CBigTable& BigTable()
{
    // Function static, so the table is built on first use and shared by the Save As and rebuild
    // benchmarks.
    static CBigTable table;
    return table;
}

int RecordsOf(const fs::path& path)
{
    auto h = DbfOpen(Stored(path));
    // -1 when the file does not open, which never equals kRecords, so the checks fail.
    return h ? h->RecordCount() : -1;
}

void BM_SaveAsOverExistingTable(benchmark::State& state)
{
    const fs::path target = Folder() / "table-copy" / "kopija.dbf";
    fs::create_directories(target.parent_path());
    CDbfTable table;
    if (!BigTable().made || !table.Open(Stored(BigTable().path))) {
        state.SkipWithError("the table could not be made");
        return;
    }
    double ms = 0, read = 0;
    const auto saveAs = [&] {
        const double before = BytesReadSoFar();
        bool saved = false;
        // Only the SaveAs call is timed; the read count spans the same call.
        ms = Milliseconds([&] { saved = table.SaveAs(Stored(target), true, true); });
        read = BytesReadSoFar() - before;
        return saved;
    };
    // Twice: the second goes over the first.
    if (!saveAs() || !saveAs() || RecordsOf(target) != kRecords) {
        state.SkipWithError("the table was not saved whole");
        return;
    }
    // Each iteration saves over the copy the one before left.
    for (auto _ : state) {
        if (!saveAs()) {
            state.SkipWithError("Save As failed");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
    state.counters["read_MB"] = read / 1e6;
    // The size of the source table, the one file the operation has to read.
    state.counters["input_MB"] = static_cast<double>(fs::file_size(BigTable().path)) / 1e6;
}
BENCHMARK(BM_SaveAsOverExistingTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RebuildTableStructure(benchmark::State& state)
{
    const fs::path work = Folder() / "rebuild";
    if (!BigTable().made) {
        state.SkipWithError("the table could not be made");
        return;
    }
    CTableStructure structure;
    const fs::path path = work / "adresai.dbf";
    // The structure is loaded from the working copy, since the rebuild rewrites that copy in
    // place.
    CopyFiles(BigTable().path.parent_path(), work, "adresai");
    if (!structure.Load(Stored(path))) {
        state.SkipWithError("the table does not open");
        return;
    }
    // One field wider: every record is rewritten.
    std::vector<CStructureRow> rows = structure.GetRows();
    // Index 1 is NAME: widening it from 30 to 31 lengthens every record by a byte.
    rows[1].info.Set("NAME", 'C', 31, 0);
    double ms = 0, read = 0;
    const auto rebuild = [&] {
        // A fresh copy each time, so every rebuild starts from the original 30-wide table rather
        // than from the last result.
        CopyFiles(BigTable().path.parent_path(), work, "adresai");
        const double before = BytesReadSoFar();
        bool rebuilt = false;
        ms = Milliseconds([&] { rebuilt = RebuildTable(Stored(path), rows); });
        read = BytesReadSoFar() - before;
        return rebuilt;
    };
    // A first rebuild outside the loop checks that all 1,000,000 records came through.
    if (!rebuild() || RecordsOf(path) != kRecords) {
        state.SkipWithError("the table was not rebuilt whole");
        return;
    }
    for (auto _ : state) {
        if (!rebuild()) {
            state.SkipWithError("the rebuild failed");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
    state.counters["read_MB"] = read / 1e6;
    state.counters["input_MB"] = static_cast<double>(fs::file_size(BigTable().path)) / 1e6;
}
BENCHMARK(BM_RebuildTableStructure)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// ------------------------------------------------- Shapefile overwrite

bool WriteLines(const std::string& path)
{
    const std::vector<CDbfFieldInfo> fields = StreetFields();
    CShapefileSource source;
    if (!source.Create(path, CFeatureSource::kLine, fields.data()))
        return false;
    for (int k = 0; k < kLines; ++k)
        if (!source.AppendShape(Line(k), false) || !FillStreet(source.GetTable(), k))
            return false;
    // Errors are checked after Close, so a failure while finishing the files also counts.
    source.Close();
    return source.GetError() == CFeatureSource::kNoError;
}

void BM_ShapefileOverwrite(benchmark::State& state)
{
    const fs::path folder = Folder() / "shape";
    fs::create_directories(folder);
    const std::string path = Stored(folder / "linijos.shp");
    CShapefileSource check;
    // Written twice, so the second write, like every timed one, goes over an existing Shapefile of
    // the same size.
    if (!WriteLines(path) || !WriteLines(path) || !check.Open(path) || check.GetTable().GetRecordCount() != kLines) {
        state.SkipWithError("the Shapefile was not written whole");
        return;
    }
    check.Close();
    // The Shapefile needs nothing read, so no read counters are kept here.
    for (auto _ : state) {
        bool written = false;
        const double ms = Milliseconds([&] { written = WriteLines(path); });
        if (!written) {
            state.SkipWithError("the Shapefile was not written");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
}
BENCHMARK(BM_ShapefileOverwrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Built during static initialization, which also creates the folder before main; at exit it
// removes the folder and everything the benchmarks left in it, ignoring errors.
struct CCleanUp {
    fs::path folder = Folder(); // made first, so it outlives this
    ~CCleanUp()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
} cleanUp;

} // namespace

// Provides main for the benchmarks registered above; no Qt application is needed here.
BENCHMARK_MAIN();
