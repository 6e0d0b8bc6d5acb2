/*
 * Holds the machinery shared by feature layers: restrictions on reading (query rectangle, spatial
 * filter, attribute filter, record list, spatial index hits), measures of the current object,
 * nearest-object searches, copying between sources, and building the index. The restrictions live
 * in m_read, which the derived readers consult through NextListedRecord, PassesFilter,
 * BoxMeetsQuery and the read-ahead helpers. CUnrestricted swaps m_read out for a default one and
 * puts it back when it goes out of scope. Measures read the current record's geometry through
 * ReadGeometry and cache it by record number in m_measuredShape.
 */
#include "layers/FeatureSource.h"

#include "core/CoordConverter.h"
#include "core/Expr.h"
#include "core/MapGeometry.h"
#include "core/RangeReads.h"
#include "core/RectClipper.h"
#include "core/SpatialFilter.h"
#include "layers/SpatialIndex.h"
#include "platform/Path.h"
#include "platform/UserServices.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Calls visit(first, size) for each part, sizes cut to the points there are.
template <class Visit>
void ForEachPart(const CShape& shape, Visit visit)
{
    // For example, with 10 points and parts of sizes 4 and 8, visits (0, 4) and (4, 6), then
    // stops; a negative part size is clamped to 0.
    int first = 0;
    for (int part = 0; part < shape.GetPartCount() && first < shape.GetPointCount(); ++part) {
        const int size = std::clamp(shape.GetPartSize(part), 0, shape.GetPointCount() - first);
        visit(first, size);
        first += size;
    }
}

bool IsPointType(int type)
{
    return type == CFeatureSource::kPoint || type == CFeatureSource::kText || type == CFeatureSource::kTrack;
}

} // namespace

CFeatureSource::CUnrestricted::CUnrestricted(CFeatureSource& source) : m_source(source), m_saved(source.m_read)
{
    // Rewind runs on the cleared state, so reading starts from the first object; the destructor
    // brings back the saved positions too.
    source.m_read = CReadState();
    source.Rewind();
}

CFeatureSource::CUnrestricted::~CUnrestricted()
{
    m_source.m_read = m_saved;
}

CFeatureSource::~CFeatureSource()
{
    m_table.Close();
}

std::vector<CDbfFieldInfo> CFeatureSource::GetFieldInfos() const
{
    if (!m_table.IsOpen())
        return {};
    return m_table.GetFieldInfos();
}

void CFeatureSource::CopyAttributesTo(CDbfTable& target) const
{
    target.CopyRecordFrom(m_table);
}

bool CFeatureSource::OpenTyped(const std::string& path, int type)
{
    // A type of -1 keeps whatever type Open left.
    return Open(path) && (type == -1 || AcceptType(type));
}

// ------------------------------------------------------------ restrictions

void CFeatureSource::SetQueryRect(const CMapRect* rect)
{
    // A null rectangle lifts the restriction entirely.
    if (!rect) {
        m_read.queryRectSet = false;
        m_read.queryRect = CMapRect();
        // Hits of the old rectangle would hide everything outside it.
        m_read.indexInUse = false;
        m_indexHits.Free();
        return;
    }
    if (m_read.queryRectSet) {
        // Successive rectangles narrow one another, so the query is their intersection.
        m_read.queryRect.IntersectRect(m_read.queryRect, *rect);
    } else {
        m_read.queryRect = *rect;
        m_read.queryRectSet = true;
    }
    CMapRect extent;
    // The index is used only for a valid rectangle on a table of more than kIndexMinRecords
    // records with a known extent, and only when the rectangle covers under a quarter of it: in a
    // 100 by 100 extent, a 40 by 40 rectangle (1600 < 2500) loads hits, a 60 by 60 one (3600) does
    // not.
    if (!m_read.indexInUse && m_read.queryRect.IsValid() && m_table.GetRecordCount() > kIndexMinRecords &&
        GetExtent(extent) && m_read.queryRect.Area() < 0.25 * extent.Area())
        LoadIndexHits();
}

bool CFeatureSource::GetQueryRect(CMapRect& rect) const
{
    if (!m_read.queryRectSet)
        return false;
    rect = m_read.queryRect;
    return true;
}

void CFeatureSource::SetSpatialFilter(CSpatialFilter* filter)
{
    // A filter of negative kind clears the spatial filter but leaves the query rectangle.
    if (!filter || filter->GetKind() < 0) {
        m_read.spatialFilter = nullptr;
        return;
    }
    m_read.spatialFilter = filter;
    const CMapRect bounds = filter->GetBounds();
    // The filter's bounds also narrow the query rectangle, which may bring in the index.
    SetQueryRect(&bounds);
}

void CFeatureSource::SetFieldAliases(const CDbfTable::CAliasMap* aliases)
{
    if (m_table.IsOpen())
        m_table.SetFieldAliases(aliases);
}

bool CFeatureSource::SetFilter(std::string_view text)
{
    // The filter counts only when the table accepted the text; the expression gets this source as
    // its object provider.
    m_read.filterInForce = m_table.SetFilter(text);
    if (CExpr* filter = m_table.GetFilter())
        filter->SetObjectProvider(this);
    return m_read.filterInForce;
}

void CFeatureSource::SetRecordList(const int32_t* records, int count)
{
    // A null list with a positive count means last-record mode.
    if (!records && count > 0) {
        SetLastRecordMode();
        return;
    }
    m_read.recordList = count > 0 ? records : nullptr;
    m_read.recordCount = std::max(count, 0);
    m_read.listPosition = 0;
}

bool CFeatureSource::SetLastRecordMode()
{
    m_read.recordList = nullptr;
    // A one-entry list with no array stands for the table's last record, which the readers take as
    // count - 1.
    m_read.recordCount = m_table.GetRecordCount() > 0 ? 1 : 0;
    m_read.listPosition = 0;
    return m_read.recordCount > 0;
}

void CFeatureSource::Rewind()
{
    m_read.listPosition = 0;
    m_read.indexPosition = -1;
    m_read.scanNext = 0;
    m_read.current = -1;
    m_measuredRecord = -1;
    m_table.SetPosition(0);
}

void CFeatureSource::ForgetIndexHits()
{
    m_read.indexInUse = false;
    m_indexHits.Free();
}

void CFeatureSource::ResetReading()
{
    m_read = CReadState();
    m_indexHits.Free();
    m_measuredRecord = -1;
    m_measuredShape = CShape();
}

// ------------------------------------------------------ reading machinery

int CFeatureSource::NextListedRecord()
{
    const int count = m_table.GetRecordCount();
    if (m_read.recordCount > 0) {
        while (m_read.listPosition < m_read.recordCount) {
            // A null array gives the last record. Entries out of range or equal to the excluded
            // record are skipped; -1 marks the end of the list.
            const int n = m_read.recordList ? m_read.recordList[m_read.listPosition] : count - 1;
            ++m_read.listPosition;
            if (n >= 0 && n < count && n != m_read.excluded)
                return n;
        }
        return -1;
    }
    // kFileOrder tells the caller to read the file in order, with no list and no index.
    if (!m_read.indexInUse)
        return kFileOrder;
    for (;;) {
        // indexPosition starts at -1, so the first FindNext gives the first hit.
        const int n = m_indexHits.FindNext(m_read.indexPosition);
        if (n < 0 || n >= count)
            return -1;
        m_read.indexPosition = n;
        if (n != m_read.excluded)
            return n;
    }
}

int CFeatureSource::IndexHitReach(int n, int64_t recordLength) const
{
    // -1 means no reach: there is no index, a record list overrides it, or the record length is
    // unknown.
    if (!m_read.indexInUse || HasRecordList() || recordLength <= 0)
        return -1;
    int last = n;
    // Extends from n over following hits while the bytes skipped between two hits stay within
    // kRangeGapBytes and the bytes from n through the hit stay within kRangeSpanBytes; the last
    // hit so reached is returned.
    for (int next; (next = m_indexHits.FindNext(last)) >= 0 && int64_t(next - last - 1) * recordLength <= kRangeGapBytes &&
                   int64_t(next - n + 1) * recordLength <= kRangeSpanBytes;)
        last = next;
    return last;
}

size_t CFeatureSource::CollectHitsToFetch(int n, int64_t objectBytes, std::vector<int>& hits, int& plainUntil) const
{
    // Below this mean gap between objects the plain readers read far ahead.
    constexpr int64_t kDenseGapBytes = 4096;
    if (!m_read.indexInUse || HasRecordList())
        return 0;
    const int count = m_table.GetRecordCount();
    hits.resize(kFetchBatch);
    size_t found = 0;
    // Record n itself is taken first, then up to kFetchBatch hits in all; found, not the size of
    // hits, tells how many are valid.
    for (int k = n; k >= 0 && k < count && found < kFetchBatch; k = m_indexHits.FindNext(k))
        hits[found++] = k;
    // Dense hits are read plainly. For example, 5 hits from 100 to 110 with 200-byte objects span
    // 2000 bytes, below 4 × 4096, so plainUntil becomes 110 and 0 is returned.
    if (found > 1 && int64_t(hits[found - 1] - n) * objectBytes < int64_t(found - 1) * kDenseGapBytes) {
        plainUntil = hits[found - 1];
        return 0;
    }
    return found;
}

bool CFeatureSource::BoxMeetsQuery(const CMapRect& box) const
{
    if (!m_read.queryRectSet)
        return true;
    const CMapRect& q = m_read.queryRect;
    // An invalid query rectangle meets nothing; touching edges count as meeting.
    return q.IsValid() && box.left <= q.right && box.right >= q.left && box.bottom <= q.top && box.top >= q.bottom;
}

bool CFeatureSource::PointInQuery(const CMapPoint& point) const
{
    if (!m_read.queryRectSet)
        return true;
    const CMapRect& q = m_read.queryRect;
    return point.x >= q.left && point.x <= q.right && point.y >= q.bottom && point.y <= q.top;
}

bool CFeatureSource::PassesFilter(int n, bool ahead)
{
    CExpr* filter = m_read.filterInForce ? m_table.GetFilter() : nullptr;
    if (!filter)
        return true;
    // Measures the filter asks for are read afresh for this record.
    m_measuredRecord = -1;
    int reach = -1;
    // Reading ahead only when the table does not already hold n; the index reach lets the table
    // read several hit records at once.
    if (const DbfHandle* handle = m_table.GetHandle(); ahead && handle && !m_table.HoldsRecord(n))
        reach = IndexHitReach(n, handle->RecordLength());
    if (!(ahead ? m_table.ReadRecordAhead(n, reach) : m_table.GoToRecord(n))) {
        // A failed read sets kReadError and rejects the record.
        SetError(kReadError);
        return false;
    }
    return filter->EvalBool();
}

bool CFeatureSource::PassesSpatialFilter(const CShape& shape) const
{
    return !m_read.spatialFilter || m_read.spatialFilter->Test(shape, GetShapeType());
}

bool CFeatureSource::PassesSpatialFilter(const CMapPoint& point) const
{
    if (!m_read.spatialFilter)
        return true;
    CShape shape;
    // The point is tested as a one-point shape of the layer's type.
    shape.SetPoints(1, &point);
    shape.RecalcBounds();
    return m_read.spatialFilter->Test(shape, GetShapeType());
}

bool CFeatureSource::TakeMeasuredShape(int n, CShape& shape)
{
    // The cached geometry is handed over once, only when measured for n and read without failure.
    if (n != m_measuredRecord || !m_measuredOk)
        return false;
    shape = std::move(m_measuredShape);
    m_measuredShape = CShape();
    m_measuredRecord = -1;
    return true;
}

void CFeatureSource::ReportBadObject(int error)
{
    // The first error stands; later ones are dropped.
    if (m_error != kNoError)
        return;
    m_error = error;
    m_objectError = true;
}

bool CFeatureSource::RefuseDeletedObject()
{
    AppMessageBox(1140, MB_OK | MB_ICONWARNING);
    SetError(kObjectDeleted);
    return false;
}

bool CFeatureSource::ReadGeometry(int n, CShape& shape)
{
    // The read is only for measures: the error state and the reader's current record are put back,
    // whatever ReadShape changed.
    const int error = m_error;
    const bool objectError = m_objectError;
    const int current = m_read.current;
    const bool done = ReadShape(n, shape);
    m_error = error;
    m_objectError = objectError;
    m_read.current = current;
    return done;
}

bool CFeatureSource::ReadNextBox(CMapRect& box)
{
    CShape shape;
    if (!ReadNextShape(shape))
        return false;
    box = shape.GetExtent();
    return true;
}

std::string CFeatureSource::GetIndexedTablePath() const
{
    return m_table.GetPath();
}

int CFeatureSource::GetIndexedRecordCount() const
{
    return m_table.GetRecordCount();
}

std::string CFeatureSource::GetIndexPath() const
{
    const std::string& table = m_table.GetPath();
    // The index file is the table's sibling with extension spx; a table without a path has none.
    return table.empty() ? std::string() : FindSiblingByExtension(table, "spx");
}

// ------------------------------------------------------- object measures

const CShape* CFeatureSource::MeasuredShape()
{
    const int n = m_table.GetCurrentRecord();
    if (n < 0)
        return nullptr;
    // Cached per table record; a failed read is cached too, until the record changes.
    if (n != m_measuredRecord) {
        m_measuredRecord = n;
        m_measuredOk = ReadGeometry(n, m_measuredShape);
    }
    return m_measuredOk ? &m_measuredShape : nullptr;
}

double CFeatureSource::GetArea()
{
    if (GetShapeType() != kArea)
        return 0;
    const CShape* shape = MeasuredShape();
    return shape ? shape->Area() : 0;
}

double CFeatureSource::GetLength()
{
    if (IsPointType(GetShapeType()))
        return 0;
    const CShape* shape = MeasuredShape();
    if (!shape)
        return 0;
    const bool rings = GetShapeType() == kArea;
    double length = 0;
    ForEachPart(*shape, [&](int first, int size) {
        const CMapPoint* points = shape->Points().GetData() + first;
        length += PolylineLength(points, size);
        // Rings add the closing segment: an open unit square of 4 points gives 3 + 1 = 4.
        if (rings && size > 2)
            length += std::hypot(points[size - 1].x - points[0].x, points[size - 1].y - points[0].y);
    });
    return length;
}

int CFeatureSource::GetPartCount()
{
    if (IsPointType(GetShapeType()))
        return 1;
    const CShape* shape = MeasuredShape();
    return shape ? shape->GetPartCount() : 0;
}

int CFeatureSource::GetPointCount()
{
    if (IsPointType(GetShapeType()))
        return 1;
    const CShape* shape = MeasuredShape();
    return shape ? shape->GetPointCount() : 0;
}

bool CFeatureSource::IsClosed()
{
    if (IsPointType(GetShapeType()))
        return false;
    // Areas always count as closed, without reading geometry.
    if (GetShapeType() == kArea)
        return true;
    const CShape* shape = MeasuredShape();
    if (!shape || shape->GetPointCount() < 2)
        return false;
    bool closed = true;
    ForEachPart(*shape, [&](int first, int size) {
        // Each part of two or more points must end where it starts; shorter parts do not count
        // against closure.
        closed = closed && (size < 2 || shape->GetPoint(first) == shape->GetPoint(first + size - 1));
    });
    return closed;
}

// ------------------------------------------------------------- operations

bool CFeatureSource::MoveNext()
{
    if (HasStoppingError())
        return false;
    m_measuredRecord = -1;
    // Without a record list the table moves itself; with one, out-of-range and deleted entries are
    // skipped and a failed move ends the reading.
    if (m_read.recordCount == 0) {
        if (!m_table.NextRecord())
            return false;
        m_read.current = m_table.GetCurrentRecord();
        return true;
    }
    const int count = m_table.GetRecordCount();
    while (m_read.listPosition < m_read.recordCount) {
        const int n = m_read.recordList ? m_read.recordList[m_read.listPosition] : count - 1;
        ++m_read.listPosition;
        if (n < 0 || n >= count)
            continue;
        if (!m_table.GoToRecord(n))
            return false;
        if (m_table.IsDeleted())
            continue;
        m_read.current = n;
        return true;
    }
    return false;
}

bool CFeatureSource::ReadNextShapeLabelPoint(CMapPoint& point)
{
    CShape shape;
    while (ReadNextShape(shape)) {
        CMapPoint inside;
        // The label point must lie inside the query rectangle; shapes without one are passed over.
        if (shape.GetInteriorPoint(inside) && PointInQuery(inside)) {
            point = inside;
            return true;
        }
    }
    return false;
}

bool CFeatureSource::FindNearestPointOf(const CMapPoint& point, CMapPoint& nearest)
{
    Rewind();
    bool found = false;
    double best = DBL_MAX;
    CMapPoint p;
    while (ReadNextPoint(p)) {
        // Distance is the sum of the x and y differences; <= makes the last of equal points win.
        const double d = std::fabs(p.x - point.x) + std::fabs(p.y - point.y);
        if (d <= best) {
            best = d;
            nearest = p;
            found = true;
        }
    }
    return found;
}

namespace {

// How far the nearest-object searches look: the query rectangle's width
// plus height, or everywhere.
double SearchTolerance(const CFeatureSource& source)
{
    CMapRect rect;
    // Width plus height: a 10 by 4 query rectangle gives a tolerance of 14.
    return source.GetQueryRect(rect) ? rect.Width() + rect.Height() : DBL_MAX;
}

} // namespace

bool CFeatureSource::FindNearestShapeVertex(const CMapPoint& point, CMapPoint& vertex)
{
    Rewind();
    bool found = false;
    double tolerance = SearchTolerance(*this);
    CShape shape;
    while (ReadNextShape(shape)) {
        for (const CMapPoint& v : shape.Points()) {
            // Distance is the larger of the x and y differences; the tolerance shrinks to each
            // vertex found, and later equal ones replace it.
            const double d = std::max(std::fabs(v.x - point.x), std::fabs(v.y - point.y));
            if (d <= tolerance && PointInQuery(v)) {
                tolerance = d;
                vertex = v;
                found = true;
            }
        }
    }
    return found;
}

bool CFeatureSource::FindNearestShapeLine(const CMapPoint& point, CRecordArray& records, double* distance)
{
    records.clear();
    Rewind();
    double best = SearchTolerance(*this);
    CShape shape;
    while (ReadNextShape(shape)) {
        const int record = GetCurrentRecord();
        ForEachPart(shape, [&](int first, int size) {
            int index = 0;
            double d = 0;
            // Parts with no segment found within best are passed over.
            if (!FindNearestSegment(shape.Points().GetData() + first, size, point, best, index, &d))
                return;
            // A clearly nearer segment restarts the list; best is set 1e-9 above it, so near ties
            // within that margin are added. The back check keeps one record from entering twice
            // for its consecutive parts.
            if (d < best - 2e-9) {
                records.assign(1, record);
                best = d + 1e-9;
            } else if (records.empty() || records.back() != record) {
                records.push_back(record);
            }
        });
    }
    if (distance)
        *distance = best;
    return !records.empty();
}

bool CFeatureSource::FindNearestPoints(const CMapPoint& point, CRecordArray& records, double* distance)
{
    records.clear();
    Rewind();
    double best = DBL_MAX;
    CMapPoint p;
    while (ReadNextPoint(p)) {
        const double d = std::fabs(p.x - point.x) + std::fabs(p.y - point.y);
        // Exact ties collect every record at that distance.
        if (d < best) {
            best = d;
            records.assign(1, m_read.current);
        } else if (d == best) {
            records.push_back(m_read.current);
        }
    }
    if (distance)
        *distance = best;
    return !records.empty();
}

void CFeatureSource::GetRecordLines(std::vector<std::string>& lines) const
{
    lines.clear();
    if (m_table.IsOpen())
        m_table.GetRecordLines(lines);
}

bool CFeatureSource::GetRecordLinesAt(int n, std::vector<std::string>& lines)
{
    lines.clear();
    if (!GetRecordTable(n))
        return false;
    m_table.GetRecordLines(lines);
    return true;
}

CDbfTable* CFeatureSource::GetRecordTable(int n)
{
    return m_table.IsOpen() && GoToAttributeRecord(n) ? &m_table : nullptr;
}

bool CFeatureSource::GetFieldText(int n, int field, std::string& text)
{
    text.clear();
    if (!GetRecordTable(n) || field < 0 || field >= m_table.GetFieldCount())
        return false;
    m_table.GetFieldText(field, text, 0x10000);
    return true;
}

bool CFeatureSource::BeginWrites()
{
    DbfHandle* table = m_table.GetHandle();
    // Writes need a writable, undamaged table stream and its lock.
    return table && table->stream && table->stream->IsWritable() && !table->damaged && DbfLock(*table);
}

bool CFeatureSource::EndWrites()
{
    DbfHandle* table = m_table.GetHandle();
    // A source without a table has nothing to unlock.
    return !table || DbfUnlock(*table);
}

bool CFeatureSource::WorkCancelled(int step, int steps)
{
    constexpr int kStride = 256;
    // Progress reports only every 256th step; step 0 also sets the range.
    if (!m_progress || step % kStride != 0)
        return false;
    if (step == 0)
        m_progress->SetRange(0, steps);
    m_progress->SetPos(step);
    if (!m_progress->CheckCancel())
        return false;
    SetError(kCancelled);
    return true;
}

bool CFeatureSource::CopyFeaturesFrom(CFeatureSource& source, bool clip, IProgress* progress)
{
    // One hold for the whole copy; without it each object locks on its own.
    const bool held = BeginWrites();
    const bool copied = CopyEachFeature(source, clip, progress);
    // The lock is released only when taken; either a failed copy or a failed unlock fails.
    return (!held || EndWrites()) && copied;
}

bool CFeatureSource::CopyEachFeature(CFeatureSource& source, bool clip, IProgress* progress)
{
    CWaitCursor wait;
    source.Rewind();
    int read = 0;
    const auto stopped = [&]() {
        if (!progress)
            return false;
        progress->SetPos(read);
        // The position is set for each object, cancellation checked only on reads 0, 64, 128 and
        // so on.
        return read++ % 64 == 0 && progress->CheckCancel();
    };
    const auto copyAttributes = [&]() {
        // A target without a table copies geometry alone.
        if (!m_table.IsOpen())
            return true;
        source.CopyAttributesTo(m_table);
        return m_table.WriteRecord();
    };
    const int type = GetShapeType();
    if (type == kPoint || type == kTrack) {
        CMapPoint point;
        while (source.ReadNextPoint(point)) {
            // Moves the source table to the object just read, so its attributes are the ones
            // copied.
            if (stopped() || !source.GetRecordTable(source.GetCurrentRecord()))
                return false;
            if (source.m_converter)
                source.m_converter->ConvertPoint(point);
            if (!AppendPoint(point, true) || !copyAttributes())
                return false;
        }
        // A read failure is no end of the source: a copy short of an object
        // fails, though it holds every object that could be read.
        return source.GetError() == kNoError;
    }
    // Only point, track, line and area targets are copied.
    if (type != kLine && type != kArea)
        return false;
    CMapRect window;
    // Clipping needs both the request and a query rectangle on the source.
    const bool clipping = clip && source.GetQueryRect(window);
    CShape shape;
    while (source.ReadNextShape(shape)) {
        if (stopped() || !source.GetRecordTable(source.GetCurrentRecord()))
            return false;
        // Shapes wholly inside the window are kept as they are; a shape the clipper rejects is
        // skipped.
        if (clipping && !BoxContains(window, shape.GetExtent())) {
            CRectClipper clipper(window);
            if (!(type == kArea ? clipper.ClipPolygon(shape, shape) : clipper.ClipPolyline(shape, shape)))
                continue;
            shape.RecalcBounds();
        }
        // Shapes left with fewer than two points are skipped.
        if (shape.GetPointCount() < 2)
            continue;
        if (source.m_converter) {
            source.m_converter->ConvertPoints(shape.Points().GetData(), shape.GetPointCount());
            shape.RecalcBounds();
        }
        if (!AppendShape(shape, true) || !copyAttributes())
            return false;
    }
    return source.GetError() == kNoError;
}

bool CFeatureSource::CreateFrom(const std::string& path, CFeatureSource& source, bool clip, IProgress* progress)
{
    std::vector<CDbfFieldInfo> fields = source.GetFieldInfos();
    // An empty field list passes null to Create.
    if (!Create(path, source.GetShapeType(), fields.empty() ? nullptr : fields.data()))
        return false;
    return CopyFeaturesFrom(source, clip, progress);
}

bool CFeatureSource::ReadAllPoints(CShape& shape)
{
    Rewind();
    CMapPointArray points;
    CMapPoint p;
    while (ReadNextPoint(p))
        points.Add(p);
    const uint32_t size = static_cast<uint32_t>(points.GetSize());
    // Every point becomes one part; false when there are none.
    shape.SetParts(std::move(points), {size});
    return size > 0;
}

// ---------------------------------------------------------- spatial index

bool CFeatureSource::LoadIndexHits()
{
    const std::string path = GetIndexPath();
    CSpatialIndex::TableStamp stamp;
    // Needs an existing index file and a stamp of the table to check it against.
    if (path.empty() || !PathExists(path) ||
        !CSpatialIndex::TableStamp::OfFile(GetIndexedTablePath(), GetIndexedRecordCount(), stamp))
        return false;
    // A foreign or stale index does not load: the readers walk the file.
    if (CSpatialIndex::LoadAndQuery(path, m_read.queryRect, m_indexHits, stamp) < 0) {
        m_indexHits.Free();
        return false;
    }
    m_read.indexInUse = true;
    m_read.indexPosition = -1;
    return true;
}

bool CFeatureSource::BuildSpatialIndex()
{
    const int type = GetShapeType();
    const bool points = type == kPoint || type == kTrack;
    const int count = GetIndexedRecordCount();
    CMapRect extent;
    // Only open sources with records, a point, track, line or area type and a known extent are
    // indexed.
    if (!IsOpen() || count <= 0 || !(points || type == kLine || type == kArea) || !GetExtent(extent))
        return false;
    CWaitCursor wait;
    CSpatialIndex index;
    if (!index.Create(extent, count, CSpatialIndex::kSourceCellCount))
        return false;
    {
        // Every object enters the index, whatever restrictions are set; they return when this
        // scope ends, before the build.
        CUnrestricted everything(*this);
        if (points) {
            CMapPoint point;
            while (ReadNextPoint(point))
                index.AddPoint(point, GetCurrentRecord());
        } else {
            CMapRect box;
            while (ReadNextBox(box))
                index.AddBox(box, GetCurrentRecord());
        }
    }
    // An index short of an object would hide it: a failed read saves none.
    CSpatialIndex::TableStamp stamp;
    return !HasStoppingError() && index.Build() &&
           CSpatialIndex::TableStamp::OfFile(GetIndexedTablePath(), count, stamp) && index.Save(GetIndexPath(), stamp);
}
