/*
 * Reads and writes the main file and the record index of a Shapefile through two CStream objects.
 * Open decodes both headers and bounds the records by the stated length or, when the file is
 * shorter, by its size. Every read goes through Fetch, which serves bytes from a record that
 * ReadAhead fetched in a batch, from the file's window, or from a newly read window.
 * ReadIndexedRecord finds a record through its index entry and ReadRecord checks its head;
 * ReadPoint, ReadBox and ReadShape then decode its content. Writing starts with Create or
 * OpenForAppend and appends through AppendRecord, which advances m_writePosition, m_written and
 * m_mainEnd; WriteHeaders puts the length and box into both headers, and CutRecords and
 * UndoAppends take appended records back.
 */
#include "layers/ShpFile.h"

#include "core/MapGeometry.h"
#include "core/ReadAhead.h"
#include "core/Shape.h"
#include "platform/ByteOrder.h"
#include "platform/Stream.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace {

// Walking the records reads the files this many bytes at a time; a jump,
// to an object the index named, reads little more than one record.
constexpr size_t kWindowSize = 64 * 1024;
// Where reading jumps, the record's length from the index is read (no more:
// every byte copied past it is a cache miss).
constexpr size_t kJumpSize = 64;
// Longest record length an index entry may make a read take at once.
constexpr int64_t kLargestGuess = 1 << 20;
// Content bytes before a multipoint's points: type, box and the count.
constexpr int64_t kMultiPointFixed = 40;
// A point record's content: its 4-byte shape type, then the x and y doubles that ReadPoint fetches
// at content + 4.
constexpr int64_t kPointContent = 20;

// Other programs read polygon records by the format's own rules: every ring
// closed, outer rings clockwise and holes counter-clockwise. Our readers
// take rings either way, so writing them so loses nothing here.
CShape ToShapefileRings(const CShape& shape)
{
    struct Ring {
        int start;
        int size;
    };
    // Parts of size zero make no ring, but start still moves past them by nothing, so each ring's
    // start indexes the one shared point array.
    std::vector<Ring> rings;
    int start = 0;
    for (uint32_t size : shape.PartSizes()) {
        if (size > 0)
            rings.push_back({start, static_cast<int>(size)});
        start += static_cast<int>(size);
    }
    const CMapPoint* points = shape.Points().GetData();
    CMapPointArray out;
    std::vector<uint32_t> sizes;
    for (size_t i = 0; i < rings.size(); ++i) {
        const Ring& ring = rings[i];
        // A ring is a hole when a vertex of it off every other boundary lies
        // inside an odd number of the other rings.
        int depth = 0;
        // Vertices are tried in order until one lies off the boundary of every other ring; if
        // every vertex touches another ring, depth stays 0 and the ring is written as an outer
        // ring.
        for (int k = 0; k < ring.size; ++k) {
            const CMapPoint& probe = points[ring.start + k];
            int inside = 0;
            bool onBoundary = false;
            for (size_t j = 0; j < rings.size() && !onBoundary; ++j) {
                if (j == i)
                    continue;
                // The code takes 2 from PointInRing as on the boundary, which stops the scan of
                // the other rings, and 1 as inside.
                const int where = PointInRing(points + rings[j].start, rings[j].size, probe);
                onBoundary = where == 2;
                inside += where == 1 ? 1 : 0;
            }
            if (!onBoundary) {
                depth = inside;
                break;
            }
        }
        const double area = SignedRingArea(points + ring.start, ring.size);
        // An outer ring (even depth) is reversed when its signed area is positive, a hole (odd
        // depth) when it is negative; for example depth 1 with area -3 is written reversed, depth
        // 0 with area -3 as given.
        const bool reverse = depth % 2 == 1 ? area < 0 : area > 0;
        const int before = out.GetSize();
        for (int k = 0; k < ring.size; ++k)
            out.Add(points[ring.start + (reverse ? ring.size - 1 - k : k)]);
        // Compares the first and last points as written, so after a reversal out[before] is the
        // original last point; a ring of one point is not closed.
        if (ring.size >= 2 && !(out[before] == out[out.GetSize() - 1]))
            out.Add(out[before]);
        // The part size counts the closing point added above, so the output may hold more points
        // than the input.
        sizes.push_back(static_cast<uint32_t>(out.GetSize() - before));
    }
    CShape result;
    result.SetParts(std::move(out), std::move(sizes));
    return result;
}

CMapPoint GetPoint(const unsigned char* p)
{
    // Two little-endian doubles, x then y: 16 bytes, the layout PutPoint writes.
    return CMapPoint(GetLittleEndian<double>(p), GetLittleEndian<double>(p + 8));
}

void PutPoint(unsigned char* p, const CMapPoint& point)
{
    PutLittleEndian<double>(p, point.x);
    PutLittleEndian<double>(p + 8, point.y);
}

// The box of a record (Xmin, Ymin, Xmax, Ymax) as a map rectangle; false
// for values that are no numbers.
bool GetBox(const unsigned char* p, CMapRect& box)
{
    const double x0 = GetLittleEndian<double>(p), y0 = GetLittleEndian<double>(p + 8);
    const double x1 = GetLittleEndian<double>(p + 16), y1 = GetLittleEndian<double>(p + 24);
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    // min and max sort the corners, so a record whose stored corners are swapped still gives a
    // valid rectangle; top takes the larger y.
    box = CMapRect(std::min(x0, x1), std::max(y0, y1), std::max(x0, x1), std::min(y0, y1));
    return true;
}

void PutBox(unsigned char* p, const CMapRect& box)
{
    // Written in the order GetBox reads: Xmin, Ymin, Xmax, Ymax, with bottom as Ymin and top as
    // Ymax.
    PutLittleEndian<double>(p, box.left);
    PutLittleEndian<double>(p + 8, box.bottom);
    PutLittleEndian<double>(p + 16, box.right);
    PutLittleEndian<double>(p + 24, box.top);
}

} // namespace

// A stretch of one file held in memory.
struct CShpFile::CWindow {
    // Not owned: it points at m_main or m_index and is set by Open or Create.
    CStream* stream = nullptr;
    // Only grows; start and size say which bytes of it are valid, and size 0 makes every lookup
    // miss.
    std::vector<unsigned char> bytes;
    int64_t start = 0;
    size_t size = 0;
    // Decides how much a miss reads: about kJumpSize for a jump, up to kWindowSize when walking
    // on.
    CReadAhead ahead{kJumpSize, kWindowSize};
};

// ------------------------------------------------------------------ header

void CShpFile::CHeader::Encode(unsigned char* bytes) const
{
    // Zeroing first leaves every byte the header does not set at zero; the file code and length
    // are big-endian, the rest little-endian, and the length counts 16-bit words.
    std::fill(bytes, bytes + kHeaderSize, 0);
    PutBigEndian<int32_t>(bytes, kFileCode);
    PutBigEndian<int32_t>(bytes + 24, lengthWords);
    PutLittleEndian<int32_t>(bytes + 28, kVersion);
    PutLittleEndian<int32_t>(bytes + 32, shapeType);
    PutLittleEndian<double>(bytes + 36, xmin);
    PutLittleEndian<double>(bytes + 44, ymin);
    PutLittleEndian<double>(bytes + 52, xmax);
    PutLittleEndian<double>(bytes + 60, ymax);
}

bool CShpFile::CHeader::Decode(const unsigned char* bytes)
{
    // On a wrong file code or version no field is changed.
    if (GetBigEndian<int32_t>(bytes) != kFileCode || GetLittleEndian<int32_t>(bytes + 28) != kVersion)
        return false;
    lengthWords = GetBigEndian<int32_t>(bytes + 24);
    shapeType = GetLittleEndian<int32_t>(bytes + 32);
    xmin = GetLittleEndian<double>(bytes + 36);
    ymin = GetLittleEndian<double>(bytes + 44);
    xmax = GetLittleEndian<double>(bytes + 52);
    ymax = GetLittleEndian<double>(bytes + 60);
    return true;
}

// ---------------------------------------------------------------- opening

CShpFile::CShpFile() : m_mainWindow(std::make_unique<CWindow>()), m_indexWindow(std::make_unique<CWindow>()) {}

CShpFile::~CShpFile() = default;

// Returns the object to its unopened state, so one CShpFile can be reused; Open and Create call it
// first. Replacing the windows drops their stream pointers before the streams they point at go.
void CShpFile::Close()
{
    m_main.reset();
    m_index.reset();
    *m_mainWindow = CWindow();
    *m_indexWindow = CWindow();
    m_header = CHeader();
    m_mainEnd = 0;
    m_truncated = false;
    m_indexCount = 0;
    m_created = false;
    m_appendedCount = -1;
    m_written = 0;
    m_writePosition = 0;
    m_writtenExtent.SetEmpty();
    ForgetReadAhead();
}

void CShpFile::ForgetReadAhead()
{
    // Only the counts and the pointer are reset; the read-ahead buffers stay allocated for the
    // next batch.
    m_aheadCount = m_aheadNext = 0;
    m_recordAhead = nullptr;
}

int CShpFile::Open(std::unique_ptr<CStream> main, std::unique_ptr<CStream> index)
{
    // On any error below the streams are released with the parameters and the object stays closed.
    Close();
    if (!main)
        return kReadError;
    unsigned char bytes[kHeaderSize];
    CHeader indexHeader;
    // The main file decides whether this is a Shapefile at all, before its
    // index is looked at; one shorter than a header is none.
    if (!main->Seek(0))
        return kReadError;
    if (!main->ReadExact(bytes, kHeaderSize))
        return main->Size() < kHeaderSize ? kBadStructure : kReadError;
    if (!m_header.Decode(bytes))
        return kBadStructure;
    // A missing index is reported only once the main file has proved to be a Shapefile.
    if (!index)
        return kOpenError;
    if (!index->Seek(0) || !index->ReadExact(bytes, kHeaderSize))
        return kReadError;
    if (!indexHeader.Decode(bytes))
        return kBadStructure;
    // Lengths are in 16-bit words, so kHeaderSize / 2 is the shortest length that holds the
    // header.
    if (m_header.lengthWords < kHeaderSize / 2 || indexHeader.lengthWords < kHeaderSize / 2)
        return kBadStructure;

    // The records end where the header says, or where the file does when
    // it was cut short; bytes past the stated length are not records.
    const int64_t mainSize = main->Size();
    const int64_t stated = int64_t{m_header.lengthWords} * 2;
    m_truncated = mainSize < stated;
    // For example a stated length of 60 words is 120 bytes; a file of 100 bytes is then truncated
    // and the records end at 100.
    m_mainEnd = std::min(mainSize, stated);
    const int64_t indexEnd = std::min(index->Size(), int64_t{indexHeader.lengthWords} * 2);
    // Only whole entries count: an index end that falls inside an entry drops that entry.
    m_indexCount = static_cast<int>(std::max<int64_t>(indexEnd - kHeaderSize, 0) / kIndexRecordSize);

    m_main = std::move(main);
    m_index = std::move(index);
    m_mainWindow->stream = m_main.get();
    m_indexWindow->stream = m_index.get();
    return kNoError;
}

// ---------------------------------------------------------------- reading

const unsigned char* CShpFile::Fetch(CWindow& window, int64_t offset, size_t count, int64_t end, int64_t guess)
{
    // A range past the end is blamed on a cut-short file when the file is shorter than stated, and
    // on the record otherwise.
    m_fetchError = PastEnd();
    // Compares count with end - offset rather than adding offset and count, so a large count
    // cannot overflow the test.
    if (offset < 0 || offset > end || static_cast<int64_t>(count) > end - offset)
        return nullptr;
    // Only main-file reads use the record read ahead, and only when it holds the whole range;
    // ReadIndexedRecord sets m_recordAhead for the record it reads.
    if (&window == m_mainWindow.get() && m_recordAhead && offset >= m_recordAhead->offset &&
        offset + static_cast<int64_t>(count) <= m_recordAhead->offset + static_cast<int64_t>(m_recordAhead->bytes.size()))
        return m_recordAhead->bytes.data() + (offset - m_recordAhead->offset);
    if (offset >= window.start && offset + static_cast<int64_t>(count) <= window.start + static_cast<int64_t>(window.size))
        return window.bytes.data() + (offset - window.start);
    // At least count, or the guess when larger, adjusted by CReadAhead from the current window;
    // capped at end - offset so no read passes the records' end.
    const size_t want = static_cast<size_t>(std::min<int64_t>(
        window.ahead.Want(offset, std::max(static_cast<int64_t>(count), guess), window.start,
                          window.start + static_cast<int64_t>(window.size)),
        end - offset));
    try {
        // The buffer only grows; a failed allocation leaves the window empty and reports
        // kNoMemory.
        if (window.bytes.size() < want)
            window.bytes.resize(want);
    } catch (const std::bad_alloc&) {
        window.size = 0;
        m_fetchError = kNoMemory;
        return nullptr;
    }
    window.start = offset;
    // The window is empty until the read succeeds, so a failed seek leaves no stale bytes labelled
    // with the new start.
    window.size = 0;
    // Bytes inside the end that cannot be read: the file failed or shrank.
    m_fetchError = kReadError;
    if (!window.stream->Seek(offset))
        return nullptr;
    window.size = window.stream->Read(window.bytes.data(), want);
    // A short read keeps the bytes it got, but a request not fully covered returns null with
    // kReadError.
    return window.size >= count ? window.bytes.data() : nullptr;
}

int CShpFile::PastEnd() const
{
    // In a file shorter than its stated length, missing bytes are a read error; otherwise a range
    // past the end is a malformed record.
    return m_truncated ? kReadError : kBadStructure;
}

// bytes is the record length the index gives, used only as a read-size guess capped at
// kLargestGuess; the check of the head does not trust it.
int CShpFile::ReadRecord(int64_t offset, CRecord& record, int64_t bytes)
{
    if (!m_main)
        return kReadError;
    // A record must start after the header, and its head must fit before the records' end.
    if (offset < kHeaderSize || offset + kRecordHeadSize > m_mainEnd)
        return PastEnd();
    const unsigned char* head =
        Fetch(*m_mainWindow, offset, kRecordHeadSize + 4, m_mainEnd, std::min(bytes, kLargestGuess));
    if (!head)
        return m_fetchError;
    const int32_t words = GetBigEndian<int32_t>(head + 4);
    record.offset = offset;
    record.number = GetBigEndian<int32_t>(head);
    // The length counts 16-bit words: 10 words are 20 content bytes.
    record.contentBytes = int64_t{words} * 2;
    // Every record holds at least its shape type.
    if (words < 2 || record.contentBytes > m_mainEnd - offset - kRecordHeadSize)
        return words < 2 ? kBadStructure : PastEnd();
    record.type = GetLittleEndian<int32_t>(head + kRecordHeadSize);
    return kNoError;
}

bool CShpFile::IsReadAhead(int n)
{
    // m_aheadNext only moves forward, so numbers must be asked for in ascending order; a number
    // below one already asked for is not found and goes through the plain reader.
    while (m_aheadNext < m_aheadCount && m_ahead[m_aheadNext] < n)
        ++m_aheadNext;
    return m_aheadNext < m_aheadCount && m_ahead[m_aheadNext] == n;
}

// Two batched passes: first the index entries of all the hits, then the records those entries
// point to. The numbers are expected in ascending order for IsReadAhead.
void CShpFile::ReadAhead(const std::vector<int>& records, size_t count)
{
    ForgetReadAhead();
    if (!m_index || !m_main)
        return;
    count = std::min(count, records.size());
    // Only the first count numbers are taken, and count is capped at the list's size.
    m_ahead.assign(records.begin(), records.begin() + static_cast<ptrdiff_t>(count));
    for (std::vector<CRangeRead>* reads : {&m_aheadEntries, &m_aheadRecords})
        if (reads->size() < count)
            reads->resize(count);
    for (size_t i = 0; i < count; ++i) {
        const int n = m_ahead[i];
        m_aheadEntries[i].offset = kHeaderSize + int64_t{n} * kIndexRecordSize;
        // Numbers outside the index get length 0.
        m_aheadEntries[i].length = n >= 0 && n < m_indexCount ? kIndexRecordSize : 0;
    }
    ReadRanges(*m_index, m_aheadEntries, count);
    for (size_t i = 0; i < count; ++i) {
        const std::vector<unsigned char>& entry = m_aheadEntries[i].bytes;
        CRangeRead& record = m_aheadRecords[i];
        record.length = 0;
        if (entry.size() != size_t(kIndexRecordSize))
            continue;
        // The entry gives the offset and content length in 16-bit words; the length read adds the
        // record head.
        record.offset = int64_t{GetBigEndian<int32_t>(entry.data())} * 2;
        const int64_t length = kRecordHeadSize + int64_t{GetBigEndian<int32_t>(entry.data() + 4)} * 2;
        // Lying entries are read as the plain reader reads them.
        if (record.offset >= kHeaderSize && length > kRecordHeadSize && length <= kLargestGuess &&
            record.offset + length <= m_mainEnd)
            record.length = length;
    }
    ReadRanges(*m_main, m_aheadRecords, count);
    // Set only once both passes are done, so nothing is served from a half-built batch.
    m_aheadCount = count;
}

int CShpFile::ReadIndexedRecord(int n, CRecord& record)
{
    // Cleared first so a record read ahead for another number is never served for this one.
    m_recordAhead = nullptr;
    if (!m_index || n < 0 || n >= m_indexCount)
        return kReadError;
    const unsigned char* entry = nullptr;
    // An entry from the batch is used only when its whole entry was read; otherwise the index
    // window reads it.
    if (IsReadAhead(n) && m_aheadEntries[m_aheadNext].bytes.size() == size_t(kIndexRecordSize)) {
        entry = m_aheadEntries[m_aheadNext].bytes.data();
        m_recordAhead = &m_aheadRecords[m_aheadNext];
    } else {
        const int64_t at = kHeaderSize + int64_t{n} * kIndexRecordSize;
        // The window ends after the last whole entry Open counted.
        entry = Fetch(*m_indexWindow, at, kIndexRecordSize, kHeaderSize + int64_t{m_indexCount} * kIndexRecordSize);
    }
    if (!entry)
        return kReadError;
    return ReadRecord(int64_t{GetBigEndian<int32_t>(entry)} * 2, record,
                      kRecordHeadSize + int64_t{GetBigEndian<int32_t>(entry + 4)} * 2);
}

int CShpFile::ReadPoint(const CRecord& record, CMapPoint& point, bool& empty)
{
    empty = false;
    const int64_t content = record.offset + kRecordHeadSize;
    // A null record is empty, not an error.
    if (record.type == kNullShape) {
        empty = true;
        return kNoError;
    }
    if (record.type == kPoint) {
        if (record.contentBytes < kPointContent)
            return kBadStructure;
        // The coordinates follow the 4-byte type.
        const unsigned char* p = Fetch(*m_mainWindow, content + 4, 16, m_mainEnd);
        if (!p)
            return m_fetchError;
        point = GetPoint(p);
        return point.IsFinite() ? kNoError : kBadStructure;
    }
    if (record.type != kMultiPoint || record.contentBytes < kMultiPointFixed)
        return kBadStructure;
    // A multipoint's count follows its 4-byte type and 32-byte box.
    const unsigned char* p = Fetch(*m_mainWindow, content + 36, 4, m_mainEnd);
    if (!p)
        return m_fetchError;
    const int64_t count = GetLittleEndian<int32_t>(p);
    // Computed in 64 bits; a count of 3 needs 40 + 48 = 88 content bytes.
    if (count < 0 || kMultiPointFixed + 16 * count > record.contentBytes)
        return kBadStructure;
    if (count == 0) {
        empty = true;
        return kNoError;
    }
    // Only the first point of a multipoint is read.
    p = Fetch(*m_mainWindow, content + kMultiPointFixed, 16, m_mainEnd);
    if (!p)
        return m_fetchError;
    point = GetPoint(p);
    return point.IsFinite() ? kNoError : kBadStructure;
}

int CShpFile::ReadPolyHead(const CRecord& record, CPolyHead& head)
{
    // The head starts empty, so a null record yields no parts, no points and no error.
    head = CPolyHead();
    if (record.type == kNullShape)
        return kNoError;
    if ((record.type != kPolyLine && record.type != kPolygon) || record.contentBytes < kPolyFixed)
        return kBadStructure;
    const unsigned char* p = Fetch(*m_mainWindow, record.offset + kRecordHeadSize, kPolyFixed, m_mainEnd);
    if (!p)
        return m_fetchError;
    // The fixed part holds the type, the box at +4, then the part count at +36 and the point count
    // at +40.
    const int32_t parts = GetLittleEndian<int32_t>(p + 36);
    const int32_t points = GetLittleEndian<int32_t>(p + 40);
    // Computed in 64 bits, so large counts cannot overflow; 2 parts and 10 points need kPolyFixed
    // + 8 + 160 bytes.
    if (parts < 0 || points < 0 || kPolyFixed + 4 * int64_t{parts} + 16 * int64_t{points} > record.contentBytes)
        return kBadStructure;
    if (parts == 0 && points == 0)
        return kNoError;
    // A part needs a point to start at.
    if (parts == 0 || points == 0 || parts > points || !GetBox(p + 4, head.box))
        return kBadStructure;
    head.parts = parts;
    head.points = points;
    return kNoError;
}

int CShpFile::ReadBox(const CRecord& record, CMapRect& box, bool& empty)
{
    CPolyHead head;
    const int error = ReadPolyHead(record, head);
    box = head.box;
    // Empty for null records and for records of no parts and no points; the box then stays that of
    // an empty head.
    empty = head.points == 0;
    return error;
}

// The part starts follow the fixed part, then the points; starts are turned into sizes, so starts
// 0 and 3 with 7 points give sizes 3 and 4.
int CShpFile::ReadShape(const CRecord& record, CShape& shape)
{
    CPolyHead head;
    if (const int error = ReadPolyHead(record, head); error != kNoError)
        return error;
    if (head.points == 0) {
        // Null and empty records clear the shape and succeed.
        shape.RemoveAll();
        return kNoError;
    }
    const int parts = head.parts, points = head.points;
    // Both lists lie inside the record, which lies inside the file.
    const size_t bytes = 4 * static_cast<size_t>(parts) + 16 * static_cast<size_t>(points);
    const unsigned char* p = Fetch(*m_mainWindow, record.offset + kRecordHeadSize + kPolyFixed, bytes, m_mainEnd);
    if (!p)
        return m_fetchError;
    try {
        std::vector<uint32_t>& sizes = shape.PartSizes();
        sizes.resize(static_cast<size_t>(parts));
        int32_t start = GetLittleEndian<int32_t>(p);
        if (start != 0)
            return kBadStructure;
        for (int i = 0; i < parts; ++i) {
            const int32_t next = i + 1 < parts ? GetLittleEndian<int32_t>(p + 4 * (i + 1)) : points;
            // Starts must rise strictly and stay within the points, so no part is empty and the
            // last ends at the point count.
            if (next <= start || next > points)
                return kBadStructure;
            sizes[static_cast<size_t>(i)] = static_cast<uint32_t>(next - start);
            start = next;
        }
        CMapPointArray& array = shape.Points();
        array.SetSize(points);
        // A false return from ReadLittleEndianPoints is taken as a malformed record.
        if (!ReadLittleEndianPoints(p + 4 * static_cast<size_t>(parts), static_cast<size_t>(points), array.GetData()))
            return kBadStructure;
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    // The extent is the record's stored box, not one computed from the points read.
    shape.SetExtent(head.box);
    return kNoError;
}

// ---------------------------------------------------------------- writing

int CShpFile::Create(std::unique_ptr<CStream> main, std::unique_ptr<CStream> index, int32_t type)
{
    // Only point, polyline and polygon files are written.
    Close();
    if (type != kPoint && type != kPolyLine && type != kPolygon)
        return kWrongType;
    if (!main || !index)
        return kWriteError;
    m_header = CHeader();
    m_header.shapeType = type;
    unsigned char bytes[kHeaderSize];
    m_header.Encode(bytes);
    // Both files get a header with default length and box, then are cut to the header so older
    // content goes; WriteHeaders must run after the appends to set the real values.
    if (!main->Seek(0) || !main->WriteExact(bytes, kHeaderSize) || !main->Truncate(kHeaderSize) ||
        !index->Seek(0) || !index->WriteExact(bytes, kHeaderSize) || !index->Truncate(kHeaderSize))
        return kWriteError;
    m_main = std::move(main);
    m_index = std::move(index);
    m_mainWindow->stream = m_main.get();
    m_indexWindow->stream = m_index.get();
    // Marks the files writable for the append, cut and header methods.
    m_created = true;
    m_writePosition = kHeaderSize;
    m_mainEnd = kHeaderSize;
    return kNoError;
}

int CShpFile::OpenForAppend(std::unique_ptr<CStream> main, std::unique_ptr<CStream> index)
{
    if (const int error = Open(std::move(main), std::move(index)); error != kNoError)
        return error;
    const int64_t indexBytes = kHeaderSize + int64_t{m_indexCount} * kIndexRecordSize;
    // The index must hold every counted entry in full, the main file its stated length, and the
    // type must be no null type, or the files are closed again.
    if (m_truncated || m_index->Size() < indexBytes || m_header.shapeType == kNullShape) {
        Close();
        return kBadStructure;
    }
    m_created = true;
    // The header and count as opened are what UndoAppends returns to.
    m_appendedTo = m_header;
    m_appendedCount = m_indexCount;
    // Appended records are numbered and indexed after those present.
    m_written = m_indexCount;
    m_writePosition = m_mainEnd;
    // The box grows from the one the file has (the creation box is none).
    const CMapRect box = m_header.Box();
    if (box.IsValid() && box.IsFinite())
        m_writtenExtent = box;
    return kNoError;
}

// Widens the given box, which the caller starts, by the records from to to - 1; points give a
// rectangle of one point, empty records add nothing. False when any record failed to read, though
// the others still count.
bool CShpFile::RecordsBox(int from, int to, CMapRect& box)
{
    bool whole = true;
    for (int n = from; n < to; ++n) {
        CRecord record;
        bool empty = false;
        CMapRect recordBox;
        int error = ReadIndexedRecord(n, record);
        if (error == kNoError && m_header.shapeType == kPoint) {
            CMapPoint point;
            error = ReadPoint(record, point, empty);
            recordBox = CMapRect(point);
        } else if (error == kNoError) {
            error = ReadBox(record, recordBox, empty);
        }
        if (error != kNoError)
            whole = false;
        else if (!empty)
            box.UnionRect(box, recordBox);
    }
    return whole;
}

int CShpFile::CutRecords(int count)
{
    // Allowed only on files opened for append and before any record is appended since the open or
    // last cut; count may not exceed the records present.
    if (!m_created || m_appendedCount < 0 || m_written != m_appendedCount || count < 0 || count > m_indexCount)
        return kWriteError;
    if (m_header.shapeType != kPoint && m_header.shapeType != kPolyLine && m_header.shapeType != kPolygon)
        return kWrongType;
    // The records kept end where the farthest of them does, whatever order
    // the file has them in.
    int64_t end = kHeaderSize;
    const int64_t indexEnd = kHeaderSize + int64_t{m_indexCount} * kIndexRecordSize;
    // Entries placing a record before the header are passed over; the end is capped at the
    // records' end below.
    for (int n = 0; n < count; ++n) {
        const int64_t at = kHeaderSize + int64_t{n} * kIndexRecordSize;
        const unsigned char* entry = Fetch(*m_indexWindow, at, kIndexRecordSize, indexEnd);
        if (!entry)
            return m_fetchError != kNoError ? m_fetchError : kReadError;
        const int64_t offset = int64_t{GetBigEndian<int32_t>(entry)} * 2;
        const int64_t length = int64_t{GetBigEndian<int32_t>(entry + 4)} * 2;
        if (offset >= kHeaderSize && length >= 0)
            end = std::max(end, offset + kRecordHeadSize + length);
    }
    end = std::min(end, m_mainEnd);
    // A record taken back that lay strictly inside the box did not grow
    // it; else the box is found again from the records kept (those that
    // read, as the readers see them).
    const CMapRect box = m_header.Box();
    CMapRect taken, kept = box;
    // The box stays when it is valid and finite, every record cut back read, and their union lay
    // strictly inside it or was empty; a cut record touching an edge may have set it.
    const bool inside = box.IsValid() && box.IsFinite() && RecordsBox(count, m_indexCount, taken) &&
                        (!taken.IsValid() || (taken.left > box.left && taken.right < box.right &&
                                              taken.bottom > box.bottom && taken.top < box.top));
    if (!inside) {
        kept.SetEmpty();
        // Otherwise the box is built from the kept records; ones that fail to read add nothing.
        RecordsBox(0, count, kept);
    }
    if (kept.IsValid()) {
        m_header.xmin = kept.left;
        m_header.ymin = kept.bottom;
        m_header.xmax = kept.right;
        m_header.ymax = kept.top;
    } else {
        // With no kept record that has a box, the header gets the box of a newly created file.
        const CHeader creation;
        m_header.xmin = creation.xmin;
        m_header.ymin = creation.ymin;
        m_header.xmax = creation.xmax;
        m_header.ymax = creation.ymax;
    }
    m_writtenExtent = kept.IsValid() ? kept : CMapRect();
    m_writePosition = end;
    m_mainEnd = end;
    // All counts become count, so later appends are numbered from count + 1 and another cut stays
    // allowed.
    m_written = m_indexCount = m_appendedCount = count;
    ForgetReadAhead();
    // The headers are written before both files are cut.
    if (const int error = WriteHeaders(); error != kNoError)
        return error;
    // UndoAppends now returns to the cut state rather than to the state at opening.
    m_appendedTo = m_header;
    if (!m_main->Truncate(end) || !m_index->Truncate(kHeaderSize + int64_t{count} * kIndexRecordSize))
        return kWriteError;
    return kNoError;
}

// Returns both files to the header and count saved by OpenForAppend or the last CutRecords,
// cutting off later records before rewriting the headers.
int CShpFile::UndoAppends()
{
    if (!m_created || m_appendedCount < 0)
        return kWriteError;
    m_header = m_appendedTo;
    m_writePosition = int64_t{m_appendedTo.lengthWords} * 2;
    m_written = m_appendedCount;
    m_indexCount = m_appendedCount;
    m_mainEnd = m_writePosition;
    const CMapRect box = m_header.Box();
    m_writtenExtent = box.IsValid() && box.IsFinite() ? box : CMapRect();
    if (!m_main->Truncate(m_writePosition) ||
        !m_index->Truncate(kHeaderSize + int64_t{m_written} * kIndexRecordSize))
        return kWriteError;
    return WriteHeaders();
}

int CShpFile::AppendRecord(const std::vector<unsigned char>& bytes, const CMapRect& box)
{
    if (!m_created)
        return kWriteError;
    const int64_t size = static_cast<int64_t>(bytes.size());
    // The entry for the new record goes in slot m_written, after the last written one.
    const int64_t indexEnd = kHeaderSize + int64_t{m_written + 1} * kIndexRecordSize;
    // Each file must stay under kMaxFileBytes and the record count must fit an int32.
    if (m_written == INT32_MAX || m_writePosition + size > kMaxFileBytes || indexEnd > kMaxFileBytes)
        return kWriteError;
    unsigned char entry[kIndexRecordSize];
    // Offset and content length are stored in 16-bit words: a record at byte 1000 gets offset 500.
    PutBigEndian<int32_t>(entry, static_cast<int32_t>(m_writePosition / 2));
    PutBigEndian<int32_t>(entry + 4, static_cast<int32_t>((size - kRecordHeadSize) / 2));
    // The record goes at m_writePosition, not the stream's end, so after a cut it replaces the
    // bytes cut off.
    if (!m_main->Seek(m_writePosition) || !m_main->WriteExact(bytes.data(), bytes.size()) ||
        !m_index->Seek(indexEnd - kIndexRecordSize) || !m_index->WriteExact(entry, kIndexRecordSize))
        return kWriteError;
    m_writePosition += size;
    m_mainEnd = m_writePosition;
    ++m_written;
    m_indexCount = m_written;
    // An empty shape's invalid box leaves the extent as it is.
    if (box.IsValid())
        m_writtenExtent.UnionRect(m_writtenExtent, box);
    // What the windows hold may end before the new record.
    m_mainWindow->size = 0;
    m_indexWindow->size = 0;
    // Copies read ahead may show the file as it was before this record.
    ForgetReadAhead();
    return kNoError;
}

int CShpFile::AppendPoint(const CMapPoint& point)
{
    // The type is checked only on writable files; on others AppendRecord refuses.
    if (m_created && m_header.shapeType != kPoint)
        return kWrongType;
    if (!point.IsFinite())
        return kWrongType;
    m_recordBuffer.assign(kPointRecordSize, 0);
    unsigned char* p = m_recordBuffer.data();
    // Record numbers start at 1: the first appended record of a new file is number 1.
    PutBigEndian<int32_t>(p, m_written + 1);
    PutBigEndian<int32_t>(p + 4, (kPointRecordSize - kRecordHeadSize) / 2);
    PutLittleEndian<int32_t>(p + 8, kPoint);
    PutPoint(p + 12, point);
    return AppendRecord(m_recordBuffer, CMapRect(point));
}

// A polygon is first turned into closed, oriented rings, which may add points; a polyline is
// written as given. Parts of size zero are not written.
int CShpFile::AppendShape(const CShape& given)
{
    if (m_created && m_header.shapeType != kPolyLine && m_header.shapeType != kPolygon)
        return kWrongType;
    int64_t givenTotal = 0;
    for (uint32_t size : given.PartSizes())
        givenTotal += size;
    // Part sizes that do not sum to the point count are refused before any conversion.
    if (givenTotal != given.GetPointCount())
        return kWrongType;
    const CShape rings = m_header.shapeType == kPolygon ? ToShapefileRings(given) : CShape();
    const CShape& shape = m_header.shapeType == kPolygon ? rings : given;
    const int points = shape.GetPointCount();
    int64_t total = 0;
    int parts = 0;
    for (uint32_t size : shape.PartSizes()) {
        total += size;
        parts += size > 0 ? 1 : 0;
    }
    if (total != points)
        return kWrongType;
    CMapRect box;
    // A point that is no number refuses the whole shape; the box unites every point written.
    for (const CMapPoint& p : shape.Points()) {
        if (!p.IsFinite())
            return kWrongType;
        box.UnionPoint(p);
    }
    const int64_t size = ShapeRecordSize(parts, points);
    // Compared as room left, so the sum cannot overflow.
    if (size > kMaxFileBytes - m_writePosition)
        return kWriteError;
    try {
        m_recordBuffer.assign(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    unsigned char* p = m_recordBuffer.data();
    PutBigEndian<int32_t>(p, m_written + 1);
    PutBigEndian<int32_t>(p + 4, static_cast<int32_t>((size - kRecordHeadSize) / 2));
    PutLittleEndian<int32_t>(p + 8, m_header.shapeType);
    // A shape of no points leaves the box bytes at zero.
    if (points > 0)
        PutBox(p + 12, box);
    // Counts at +44 and +48 of the record, part starts from +52, then the points: the layout
    // ReadPolyHead and ReadShape read after the head.
    PutLittleEndian<int32_t>(p + 44, parts);
    PutLittleEndian<int32_t>(p + 48, points);
    unsigned char* q = p + 52;
    int32_t start = 0;
    for (uint32_t partSize : shape.PartSizes()) {
        if (partSize == 0)
            continue;
        PutLittleEndian<int32_t>(q, start);
        q += 4;
        start += static_cast<int32_t>(partSize);
    }
    for (const CMapPoint& point : shape.Points()) {
        PutPoint(q, point);
        q += 16;
    }
    return AppendRecord(m_recordBuffer, box);
}

// The same header goes to both files with a different length each: the main file's write position
// and the index's header plus entries, in 16-bit words. The box is the written extent when valid,
// else the header's own.
int CShpFile::WriteHeaders()
{
    if (!m_created)
        return kWriteError;
    CHeader header = m_header;
    if (m_writtenExtent.IsValid()) {
        header.xmin = m_writtenExtent.left;
        header.ymin = m_writtenExtent.bottom;
        header.xmax = m_writtenExtent.right;
        header.ymax = m_writtenExtent.top;
    }
    unsigned char bytes[kHeaderSize];
    header.lengthWords = static_cast<int32_t>(m_writePosition / 2);
    header.Encode(bytes);
    if (!m_main->Seek(0) || !m_main->WriteExact(bytes, kHeaderSize))
        return kWriteError;
    header.lengthWords = static_cast<int32_t>((kHeaderSize + int64_t{m_written} * kIndexRecordSize) / 2);
    header.Encode(bytes);
    if (!m_index->Seek(0) || !m_index->WriteExact(bytes, kHeaderSize))
        return kWriteError;
    // The header kept is the one written; the windows are emptied as their header bytes may be
    // stale.
    m_header = header;
    m_mainWindow->size = 0;
    m_indexWindow->size = 0;
    return kNoError;
}

bool CShpFile::Flush()
{
    // A file not open counts as flushed.
    return (!m_main || m_main->Flush()) && (!m_index || m_index->Flush());
}
