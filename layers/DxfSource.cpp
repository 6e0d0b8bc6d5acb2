/*
 * Reads the ENTITIES section of a DXF drawing through a CDxfReader and serves it as a read-only
 * layer, numbering the objects of the points pass and the shapes pass separately. Open and
 * OpenStream build the in-memory attribute table, find the section and keep its start position.
 * Every read goes through SeekRecord and Step, which go back to that start or to the walk saved
 * before the last object, then step forward counting records. A CWalk carries the reader position,
 * pass, next record number and the layer and colour handed on between entities. The per-pass
 * tallies count skipped entity names only on ground no earlier walk reached.
 */
#include "layers/DxfSource.h"

#include "platform/NumberText.h"
#include "platform/Stream.h"
#include "platform/UserServices.h"

#include <utility>

namespace {

constexpr int kCannotOpen = 1007;

std::vector<CDbfFieldInfo> DxfFields()
{
    // The six named fields sit at the indices of the Field enum; Create gets only a pointer, with
    // no count, and the seventh entry, empty and of type 0, follows them.
    std::vector<CDbfFieldInfo> fields(7);
    fields[CDxfSource::kLabelField].Set("LABEL", 'C', 30, 0);
    fields[CDxfSource::kLayerField].Set("LAYER", 'C', 30, 0);
    fields[CDxfSource::kShapeField].Set("SHAPE", 'C', 10, 0);
    fields[CDxfSource::kColorField].Set("COLOR", 'N', 3, 0);
    fields[CDxfSource::kClosedField].Set("CLOSED", 'C', 1, 0);
    fields[CDxfSource::kPointCountField].Set("NP", 'N', 6, 0);
    fields[6].Set("", 0, 0, 0);
    return fields;
}

} // namespace

CDxfSource::~CDxfSource()
{
    Close();
}

bool CDxfSource::Fail(int error)
{
    SetError(error);
    return false;
}

// ---------------------------------------------------------------- opening

bool CDxfSource::Open(const std::string& path)
{
    // OpenStream closes again, so a failed Open here leaves nothing of an earlier drawing open.
    Close();
    SetError(kNoError);
    std::unique_ptr<CStream> stream = CFileStream::Open(path, FileMode::Read);
    if (!stream) {
        AppMessageBoxArg(kCannotOpen, path);
        return Fail(kOpenError);
    }
    return OpenStream(std::move(stream));
}

bool CDxfSource::OpenStream(std::unique_ptr<CStream> stream)
{
    Close();
    SetError(kNoError);
    const std::vector<CDbfFieldInfo> fields = DxfFields();
    // The table gets no path, so it lives in memory; a null stream or a failed table gives
    // kOpenError before any state is kept.
    if (!stream || !m_table.Create("", fields.data()))
        return Fail(kOpenError);
    m_stream = std::move(stream);
    m_reader = std::make_unique<CDxfReader>(*m_stream);
    const CDxfReader::Result found = m_reader->FindEntities();
    // Only a bad group code is fatal; it releases the reader and stream it was given before
    // failing.
    if (found == CDxfReader::kBadCode) {
        Close();
        return Fail(kBadStructure);
    }
    // Without the section the readers stand at the end and find nothing.
    m_hasEntities = found == CDxfReader::kFound;
    // Every Restart returns to this position, so both passes begin at the first entity.
    m_sectionStart = m_reader->GetPosition();
    // Nothing has been walked yet, so the pass follows the layer type set by AcceptType.
    Restart(RecordPass());
    return true;
}

void CDxfSource::Close()
{
    // The reader holds a reference to *m_stream, so it must go before the stream it reads.
    m_reader.reset();
    m_stream.reset();
    m_table.Close();
    ResetReading();
    m_sectionStart = CDxfReader::CPosition();
    m_hasEntities = false;
    m_walk = CWalk();
    m_walked = false;
    m_hasBeforeLast = false;
    m_tallies[CDxfReader::kPoints] = CTally();
    m_tallies[CDxfReader::kShapes] = CTally();
}

// ---------------------------------------------------------------- walking

CDxfSource::CWalk CDxfSource::Save() const
{
    // The walk's own position can be stale; the reader's current position is the true one.
    CWalk walk = m_walk;
    walk.at = m_reader->GetPosition();
    return walk;
}

void CDxfSource::Restore(const CWalk& walk)
{
    m_walk = walk;
    m_reader->SetPosition(walk.at);
}

void CDxfSource::Restart(CDxfReader::Pass pass)
{
    CWalk start;
    start.at = m_sectionStart;
    start.pass = pass;
    Restore(start);
    // A walk saved before the restart belongs to an older position and must not be restored.
    m_hasBeforeLast = false;
}

CDxfReader::Pass CDxfSource::RecordPass() const
{
    if (m_walked)
        return m_walk.pass;
    // Point, text and track layers read the points pass; every other type reads the shapes pass.
    return m_type == kPoint || m_type == kText || m_type == kTrack ? CDxfReader::kPoints : CDxfReader::kShapes;
}

bool CDxfSource::Step(CDxfReader::Pass pass)
{
    // Saved before the read, so restoring it puts the same object under the next Step.
    m_beforeLast = Save();
    m_hasBeforeLast = true;
    CTally& tally = m_tallies[pass];
    // Counts only past the furthest record ever reached. For example, with furthest 5, a walk
    // restarted at 0 counts nothing until next reaches 5, then furthest becomes 6; once the pass
    // has ended, nothing is counted again.
    const bool newGround = !tally.ended && m_walk.next >= tally.furthest;
    const CDxfReader::Result result = m_reader->Next(pass, m_entity);
    if (newGround && result != CDxfReader::kBadCode) {
        for (const std::string& name : m_reader->PassedOver())
            ++tally.names[name];
        tally.furthest = m_walk.next + 1;
        tally.ended = result == CDxfReader::kEnd;
    }
    switch (result) {
    case CDxfReader::kFound:
        break;
    case CDxfReader::kEnd:
        m_hasBeforeLast = false;
        return false;
    case CDxfReader::kBadCode:
        m_hasBeforeLast = false;
        return Fail(kBadStructure);
    }
    // An entity without a layer or colour keeps the one carried in the walk from the object before
    // it.
    if (m_entity.hasLayer)
        m_walk.layer = m_entity.layer;
    if (m_entity.hasColor)
        m_walk.color = m_entity.color;
    // After a Step, next minus one is the number of the object now in m_entity.
    ++m_walk.next;
    m_walked = true;
    return true;
}

bool CDxfSource::SeekRecord(CDxfReader::Pass pass, int n)
{
    // Going back, or changing pass, needs a rewind. For example, after reading record 4 (next 5),
    // a request for 4 restores m_beforeLast (next 4) and reads it again without walking from the
    // section start.
    if (pass != m_walk.pass || n < m_walk.next) {
        // The object read last is read again from just before it.
        if (m_hasBeforeLast && m_beforeLast.pass == pass && m_beforeLast.next <= n)
            Restore(m_beforeLast);
        else
            Restart(pass);
    }
    // Steps forward over the records before n; the end or a bad code stops the seek with false.
    while (m_walk.next < n)
        if (!Step(pass))
            return false;
    return true;
}

void CDxfSource::Deliver()
{
    // The object Step just read, as Step left next one beyond it.
    const int n = m_walk.next - 1;
    Current() = n;
    m_tablePass = m_walk.pass;
    m_table.StartMemoryRecord(n);
    const bool text = m_entity.kind == CDxfEntity::kText;
    // Non-text objects are labelled by number from one: record 0 gets "0001".
    m_table.SetField(kLabelField, text ? m_entity.text : FormatC("%04d", n + 1));
    m_table.SetField(kLayerField, m_walk.layer);
    m_table.SetField(kShapeField, m_entity.KindName());
    // Point kinds leave COLOR, CLOSED and NP as StartMemoryRecord left them.
    if (m_entity.IsPointKind())
        return;
    m_table.SetFieldLong(kColorField, m_walk.color);
    m_table.SetField(kClosedField, m_entity.closed ? "1" : "");
    m_table.SetFieldLong(kPointCountField, m_entity.shape.GetPointCount());
}

bool CDxfSource::ReadNext(CDxfReader::Pass pass)
{
    if (GetError() != kNoError || !IsOpen())
        return false;
    // A walk that was rewound or moved finds its place again.
    if (!SeekRecord(pass, ScanNext()) || !Step(pass))
        return false;
    ScanNext() = m_walk.next;
    Deliver();
    return true;
}

bool CDxfSource::ReadRecord(CDxfReader::Pass pass, int n)
{
    // A negative record number is refused before any reading.
    if (GetError() != kNoError || !IsOpen() || n < 0)
        return false;
    if (!SeekRecord(pass, n) || !Step(pass))
        return false;
    Deliver();
    return true;
}

// ---------------------------------------------------------------- reading

bool CDxfSource::ReadNextPoint(CMapPoint& point)
{
    if (!ReadNext(CDxfReader::kPoints))
        return false;
    point = m_entity.point;
    return true;
}

bool CDxfSource::ReadNextShape(CShape& shape)
{
    if (!ReadNext(CDxfReader::kShapes))
        return false;
    // The caller's old points make room for the next object.
    std::swap(shape, m_entity.shape);
    return true;
}

bool CDxfSource::ReadPoint(int n, CMapPoint& point)
{
    if (!ReadRecord(CDxfReader::kPoints, n))
        return false;
    point = m_entity.point;
    return true;
}

bool CDxfSource::ReadShape(int n, CShape& shape)
{
    if (!ReadRecord(CDxfReader::kShapes, n))
        return false;
    std::swap(shape, m_entity.shape);
    return true;
}

bool CDxfSource::FindNearestLine(const CMapPoint& point, CRecordArray& records, double* distance)
{
    records.clear();
    if (GetError() != kNoError || !IsOpen())
        return false;
    return FindNearestShapeLine(point, records, distance);
}

bool CDxfSource::FindAreasAt(const CMapPoint& point, CRecordArray& records)
{
    records.clear();
    if (GetError() != kNoError || !IsOpen())
        return false;
    // Walks every shape from the first, so any sequential read in progress starts over.
    Rewind();
    CShape shape;
    while (ReadNextShape(shape))
        if (shape.PointInPolygon(point) != 0)
            records.push_back(GetCurrentRecord());
    return !records.empty();
}

bool CDxfSource::GoToAttributeRecord(int n)
{
    const CDxfReader::Pass pass = RecordPass();
    // The table already holds record n of this pass, so nothing is read.
    if (n >= 0 && m_table.GetCurrentRecord() == n && m_tablePass == pass)
        return true;
    // The attributes alone: the readers' current record stays.
    const int current = Current();
    const bool read = ReadRecord(pass, n);
    Current() = current;
    return read;
}
