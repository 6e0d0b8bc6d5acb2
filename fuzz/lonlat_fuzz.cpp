// fuzz-deps: drel_layers
// Opens bytes as a coordinate table (a ".dbf" point layer or a GPS track
// ".trk") from disk, plain and as DOS text, and reads its points every way:
// in order, by number, under a query rectangle and a filter, the nearest
// one. Every point delivered must be a number, the sequential reader must
// give each record once at most and only points in the rectangle. Then
// points are written into it (replaced, appended and deleted) and it is
// read again, at last for records that are not there.
#include "fuzz/FuzzSupport.h"
#include "layers/LonLatTableSource.h"

#include <cstdint>

namespace {

void ReadEveryWay(CLonLatTableSource& source)
{
    const int records = source.GetTable().GetRecordCount();
    CMapPoint point;
    int delivered = 0;
    for (source.Rewind(); source.ReadNextPoint(point); ++delivered)
        if (!point.IsFinite() || delivered >= records)
            __builtin_trap();
    for (int n : {0, 1, records - 1}) {
        if (n < 0 || n >= records)
            continue;
        if (source.ReadPoint(n, point) && !point.IsFinite())
            __builtin_trap();
        CMapRect box;
        source.GetRecordBox(n, box);
    }
    CMapPoint vertex;
    if (source.FindNearestVertex(CMapPoint(25.3, 54.7), vertex) && !vertex.IsFinite())
        __builtin_trap();

    const CMapRect query(20, 57, 27, 53);
    source.SetQueryRect(&query);
    source.SetFilter("RECNO() > 1");
    for (source.Rewind(); source.ReadNextPoint(point);)
        if (point.x < query.left || point.x > query.right || point.y < query.bottom || point.y > query.top)
            __builtin_trap();
    source.SetQueryRect(nullptr);
    source.SetFilter("");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietFileServices();
    const std::string folder = FuzzFolder("drel-lonlat-fuzz");
    const struct {
        const char* name;
        bool dosText;
    } opens[] = {{"table.dbf", false}, {"track.trk", true}};
    for (const auto& [name, dosText] : opens) {
        const std::string path = folder + name;
        WriteFuzzFile(path, data, size);
        CLonLatTableSource source;
        source.SetDosText(dosText);
        if (!source.Open(path))
            continue;
        ReadEveryWay(source);
        if (source.HasStoppingError())
            continue;
        source.ReplacePoint(CMapPoint(25.2797, 54.6872), 0);
        source.AppendPoint(CMapPoint(-179.999999, -89.5), false);
        source.AppendPoint(CMapPoint(1e300, -1e-300), false);
        source.DeleteRecord(source.GetTable().GetRecordCount() - 1);
        ReadEveryWay(source);
        // Records that are not there: an error, which stops the readers.
        CMapPoint point;
        if (source.ReadPoint(source.GetTable().GetRecordCount(), point) || source.ReadPoint(-1, point))
            __builtin_trap();
    }
    return 0;
}
