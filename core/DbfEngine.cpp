/*
 * Reads and writes dBASE-style tables through a DbfHandle, whose 32-byte header gives the record
 * count, header length and record length as little-endian words; 32-byte field descriptors follow
 * it, then fixed-length records whose first byte is the deletion mark. The handle holds one record
 * buffer. Callers move the current position, read a record into the buffer, get and put field
 * values as text there, then write the buffer back; other functions write single fields, deletion
 * marks or runs of records straight into the file. 'C' fields are converted from the file's code
 * page to 1257 on read and back on write, and memo fields hold block numbers into a separate memo
 * file. Writes need the file lock, taken for a whole session by DbfLock or for one operation by
 * CWriteAccess. Taking the lock rereads the header so other programs' appends are counted, and
 * DbfUnlock sends held writes before it releases the lock.
 */
#include "core/DbfEngine.h"

#include "core/DateSerial.h"
#include "core/FileUtil.h"
#include "platform/ByteOrder.h"
#include "platform/Codepage.h"
#include "platform/NumberText.h"
#include "platform/Path.h"
#include "platform/UserServices.h"
#include "platform/WriteBehindStream.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

// The fixed header and each field descriptor are 32 bytes each, so a header holds 32 * (fields +
// 1) + 1 bytes. Three fields give 129, and opening reads (129 - 33) / 32 = 3 descriptors back.
constexpr int kDescriptorSize = 32;
// Written just past the last counted record by a finished append, DbfFlush, DbfZap and
// DbfTruncate.
constexpr char kEndMark = 0x1A;
// Ends the descriptor list: DbfCreateStream writes it after the last descriptor, and ReadFields
// stops early when a descriptor starts with it.
constexpr char kHeaderEnd = 0x0D;
// The lengths of the header are signed 16-bit words.
constexpr int kMaxLength = 0x7FFF;
// (32767 - 33) / 32 = 1022 descriptors: 1022 fields need a header of 32 * 1023 + 1 = 32737 bytes,
// while 1023 would need 32769, past what the signed word holds.
constexpr int kMaxFields = (kMaxLength - 33) / kDescriptorSize;
// Null for any index outside the field list, including DbfFindField's -1, so each accessor below
// turns a bad index into false, blank, zero or empty text rather than touching memory.
const DbfField* FieldAt(const DbfHandle& h, int index)
{
    return index >= 0 && index < h.FieldCount() ? &h.fields[static_cast<size_t>(index)] : nullptr;
}

// A view into the record buffer, valid only until the buffer is reassigned. Field offsets start at
// 1 because byte 0 is the deletion mark.
std::string_view FieldBytes(const DbfHandle& h, const DbfField& f)
{
    return std::string_view(h.record.data() + f.offset, static_cast<size_t>(f.length));
}

// The raw text: the field's bytes up to a zero byte.
std::string_view RawText(const DbfHandle& h, int index)
{
    const DbfField* f = FieldAt(h, index);
    if (!f)
        return {};
    std::string_view bytes = FieldBytes(h, *f);
    // find gives npos when there is no zero byte, and the min keeps the whole field then: bytes
    // "AB\0  " give "AB", while "AB   " keeps its blanks.
    return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
}

// True for an empty view as well, since nothing in it is not a blank.
bool AllBlank(std::string_view bytes)
{
    return bytes.find_first_not_of(' ') == std::string_view::npos;
}

// Computed in 64 bits, because a record number times the record length can pass INT_MAX on a large
// table. A header of 129 bytes with 50-byte records puts record 2 at 229, and record RecordCount()
// lands just past the last record, where appends and the end mark go.
int64_t RecordOffset(const DbfHandle& h, int record)
{
    return h.HeaderLength() + int64_t(record) * h.RecordLength();
}

// Right-justified in the field; false when the text is wider than the field.
bool RightJustify(const DbfField& f, const std::string& text, std::string& out)
{
    // out is left untouched on refusal. A field of 6 given "3.14" gets "  3.14".
    if (static_cast<int>(text.size()) > f.length)
        return false;
    out.assign(static_cast<size_t>(f.length) - text.size(), ' ');
    out += text;
    return true;
}

// "%.*E" with the exponent written as a sign and three digits: 3.14159E+000.
std::string FormatExponent(double value, int decimals)
{
    // C's exponent form, such as "3.14159E+00", is rewritten so the exponent has three digits. e +
    // 2 skips the 'E' and its sign, so the sign is kept and only the digits are rewritten: "E-05"
    // becomes "E-005".
    std::string text = FormatExponentC(value, decimals);
    size_t e = text.find('E');
    // With no 'E', or nothing after the sign, the text is returned as C wrote it.
    if (e == std::string::npos || e + 2 >= text.size())
        return text;
    int exponent = AtoiC(std::string_view(text).substr(e + 2));
    return text.substr(0, e + 2) + FormatC("%03d", exponent);
}

// The stored text of a number: 'F' fields in exponent form with the field
// length - 7 decimals, others in fixed form with the field's decimals. A
// number too wide drops decimals until it fits, else the field is filled
// with '*' and the answer is false.
bool FormatNumber(const DbfField& f, double value, std::string& out)
{
    if (std::isfinite(value)) {
        // For a 'N' field of length 5 with 2 decimals, 123.456 gives "123.46", which is 6 wide and
        // too wide, so it falls back to one decimal, "123.5", which fits. The value 123456 fails
        // at every count of decimals and gets "*****".
        int decimals = f.type == 'F' ? std::max(f.length - 7, 0) : f.decimals;
        for (; decimals >= 0; --decimals) {
            std::string text = f.type == 'F' ? FormatExponent(value, decimals) : FormatFixedC(value, decimals);
            if (RightJustify(f, text, out))
                return true;
        }
    }
    // Reached for NaN or an infinity as well as for a finite value that fits at no count of
    // decimals.
    out.assign(static_cast<size_t>(f.length), '*');
    return false;
}

// Whole numbers: with the field's decimals when it has some.
bool FormatInteger(const DbfField& f, long value, std::string& out)
{
    // Goes through the decimal form, so 7 in a field of width 6 with 2 decimals is stored as "
    // 7.00".
    if (f.decimals > 0)
        return FormatNumber(f, static_cast<double>(value), out);
    if (RightJustify(f, FormatC("%ld", value), out))
        return true;
    // Filled with stars of the field's length, so the text has the width that StoreBytes copies.
    out.assign(static_cast<size_t>(f.length), '*');
    return false;
}

// Left-justified and blank-padded to the field length, cut at a zero byte
// and at the field length.
std::string PadText(const DbfField& f, std::string_view text)
{
    // The text is cut at a zero byte first and then to the field: with length 4, "AB" gives "AB  "
    // and "ABCDEF" gives "ABCD".
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    std::string out(text.substr(0, static_cast<size_t>(f.length)));
    out.resize(static_cast<size_t>(f.length), ' ');
    return out;
}

void StoreBytes(DbfHandle& h, const DbfField& f, const std::string& bytes)
{
    // Copies exactly the field length, so bytes must be at least that long; every caller in this
    // file passes text built by PadText, RightJustify or the star fill, which all have that width.
    std::memcpy(h.record.data() + f.offset, bytes.data(), static_cast<size_t>(f.length));
}

bool ConvertsText(const DbfHandle& h)
{
    // Text kept in code page 1257 is stored as it stands. For any other page, 'C' fields are
    // converted on each read and each write.
    return h.codePage != TextCodePage::kCp1257;
}

// A record that came into the buffer from the file: its text as code page 1257.
void DecodeRecord(DbfHandle& h)
{
    if (!ConvertsText(h))
        return;
    // The undecoded bytes are kept so that EncodeField can write an unchanged field back exactly
    // as the file had it, rather than encoding it again.
    h.fileRecord = h.record;
    // Only 'C' fields are converted; numbers, dates, logicals, memo block numbers and the deletion
    // mark stay as read. ReadFields has already turned 'P' fields into 'C'.
    for (const DbfField& f : h.fields)
        if (f.type == 'C')
            StoreBytes(h, f, PadText(f, CodePageToCp1257(h.codePage, FieldBytes(h, f))));
}

// A field's text in the file's code page, blank-padded to its width (a
// width of bytes, which a character is not cut across); held: the field as
// the file holds it, kept when the text is what it reads as. False when a
// character has no place in the code page.
bool EncodeField(const DbfHandle& h, const DbfField& f, std::string_view text, const char* held, std::string& bytes)
{
    const std::string padded = PadText(f, text);
    // held is null when no copy of the file's bytes matches the buffer, for instance after
    // DbfSetCodePage clears it or when DbfWriteFieldString writes a field directly.
    if (held) {
        const std::string_view before(held + f.offset, static_cast<size_t>(f.length));
        // Both sides are padded 1257 text, so a field whose text did not change keeps its original
        // bytes.
        if (PadText(f, CodePageToCp1257(h.codePage, before)) == padded) {
            bytes.assign(before);
            return true;
        }
    }
    // Trailing blanks are trimmed before conversion and padded back afterwards. An all-blank text
    // converts as empty and comes out as blanks alone.
    const size_t end = padded.find_last_not_of(' ');
    if (!Cp1257ToCodePage(h.codePage, std::string_view(padded).substr(0, end == std::string::npos ? 0 : end + 1),
                          bytes))
        return false;
    // CodePageFitLength cuts the converted bytes so that no character is split at the field width;
    // the next resize then pads the rest with blanks.
    bytes.resize(CodePageFitLength(h.codePage, bytes, static_cast<size_t>(f.length)));
    bytes.resize(static_cast<size_t>(f.length), ' ');
    return true;
}

// The record buffer as the file's code page has it; false when a text has
// no place in it, and then nothing may be written.
bool EncodeRecord(const DbfHandle& h, std::vector<char>& out)
{
    // Starting from a copy keeps the deletion mark and every non-'C' field as the buffer has them.
    out = h.record;
    // Both buffers carry the trailing zero byte, so equal sizes mean the held copy belongs to this
    // record layout.
    const char* held = h.fileRecord.size() == h.record.size() ? h.fileRecord.data() : nullptr;
    std::string bytes;
    for (const DbfField& f : h.fields) {
        if (f.type != 'C')
            continue;
        if (!EncodeField(h, f, FieldBytes(h, f), held, bytes))
            return false;
        // bytes is exactly the field's length on both paths of EncodeField, so the copy stays
        // inside the field.
        std::memcpy(out.data() + f.offset, bytes.data(), bytes.size());
    }
    return true;
}

// Stores the text that format makes for the field into the record buffer.
// format answers whether the value fit; a number that did not is stored as
// the '*' that format made, as dBASE does, and the answer is false.
template <class Formatter>
bool PutFormatted(DbfHandle& h, int index, Formatter format)
{
    const DbfField* f = FieldAt(h, index);
    if (!f)
        return false;
    std::string text;
    // The text is stored even when it did not fit, so a caller that ignores the false still has a
    // field of stars rather than the old value.
    const bool fits = format(*f, text);
    StoreBytes(h, *f, text);
    return fits;
}

// Declared ahead because CWriteAccess needs it; the definition sits with DbfLock.
bool TakeLock(DbfHandle& h, bool holdWrites);

// Write access for one operation: refuses a read-only table and holds the
// file lock until it goes, unless the caller already held it (its writes
// then wait for the caller's release).
class CWriteAccess {
public:
    // Access is refused when there is no stream, or when DbfRefuseIfReadOnly objects to a
    // read-only or damaged table.
    explicit CWriteAccess(DbfHandle& h) : m_handle(h)
    {
        if (!h.stream || DbfRefuseIfReadOnly(h))
            return;
        // Read before TakeLock, which sets h.locked; it tells whether an outer DbfLock or
        // CWriteAccess already held the lock.
        const bool held = h.locked;
        // Passes false, so a lock taken for a single operation does not ask the stream to hold its
        // writes.
        m_granted = TakeLock(h, false);
        // Only the object that took the lock releases it, so nested accesses (WriteMemo inside
        // DbfWriteMemoAt, for one) leave it to the outer one.
        m_release = m_granted && !held;
    }
    ~CWriteAccess()
    {
        // DbfUnlock sends the stream's waiting writes before it releases the file.
        if (m_release)
            DbfUnlock(m_handle);
    }
    CWriteAccess(const CWriteAccess&) = delete;
    CWriteAccess& operator=(const CWriteAccess&) = delete;

    explicit operator bool() const { return m_granted; }

private:
    DbfHandle& m_handle;
    bool m_granted = false;
    bool m_release = false;
};

// Every raw write to the table file goes through here.
bool WriteAt(DbfHandle& h, int64_t offset, const void* bytes, size_t count)
{
    // The read-ahead cache could hold the bytes being overwritten, so it is dropped.
    h.readAhead.clear();
    // A write over the held record's deletion mark may mark it deleted.
    const int64_t held = h.recordHeldSinceRead >= 0 ? RecordOffset(h, h.recordHeldSinceRead) : -1;
    // When the write covers the first byte of the record held since read, that record no longer
    // counts as held, and the next write of it checks the file's deletion mark again. For example,
    // with record 3 held at offset 279, a one-byte mark written at 279 clears the hold.
    if (held >= offset && held < offset + static_cast<int64_t>(count))
        h.recordHeldSinceRead = -1;
    const bool written = h.stream->Seek(offset) && h.stream->WriteExact(bytes, count);
    // writeFailed is only ever set here, never cleared, so one failure stays on record for later
    // checks.
    h.writeFailed = h.writeFailed || !written;
    return written;
}

// Writes the record buffer as the current record; appending at the end.
bool WriteCurrentRecord(DbfHandle& h, bool finish)
{
    // A new record goes to the end as the file has it once the lock is
    // held: another program may have appended since.
    const bool append = (h.flags & kDbfPastLast) || h.current == h.RecordCount();
    // Cleared on each call, so the flag tells only about this write.
    h.refusedDeletedInFile = false;
    std::vector<char> encoded;
    // Encoding happens before the lock is taken, so a text the code page cannot hold fails without
    // locking or writing anything.
    if (ConvertsText(h) && !EncodeRecord(h, encoded))
        return false;
    const char* bytes = ConvertsText(h) ? encoded.data() : h.record.data();
    CWriteAccess access(h);
    if (!access)
        return false;
    // Read after the lock is taken: TakeLock has refreshed the header unless this handle has
    // appends still pending, so appends by other programs are counted.
    const int count = h.RecordCount();
    if (append)
        h.current = count;
    // A position past the end is refused, and so is an append to a table whose count has reached
    // INT_MAX.
    if (h.current < 0 || h.current > count || (h.current == count && count == INT_MAX))
        return false;
    // A buffer read before another program deleted the record would bring
    // it back, and its partner table would disagree. A copy read or written
    // under this hold cannot be stale; one still waiting to be sent is
    // answered from memory.
    if (!append && !h.IsDeleted() && h.recordHeldSinceRead != h.current && DbfRecordDeletedInFile(h, h.current)) {
        // Tells the caller that the write failed because of a deletion in the file, not because of
        // an I/O error.
        h.refusedDeletedInFile = true;
        return false;
    }
    const int64_t offset = RecordOffset(h, h.current);
    if (!WriteAt(h, offset, bytes, static_cast<size_t>(h.RecordLength())))
        return false;
    // After the write the file holds exactly the encoded bytes, which become the copy that the
    // next EncodeRecord compares against.
    if (ConvertsText(h))
        h.fileRecord = std::move(encoded);
    if (h.current == count) {
        // The stream already stands just past the new record, so the end mark follows it directly.
        if (finish && !h.stream->WriteExact(&kEndMark, 1)) {
            h.writeFailed = true;
            return false;
        }
        h.SetRecordCount(count + 1);
        h.flags = 0;
        // Without finish no header is written, so the new count waits in memory; headerPending
        // stops TakeLock from rereading a header that does not count it yet.
        h.headerPending = h.headerPending || !finish;
    }
    if (finish && !DbfWriteHeader(h)) {
        // The in-memory count goes back when the header could not be written.
        h.SetRecordCount(count);
        return false;
    }
    // A record written under the lock matches the file, so a later write of it skips the deletion
    // check.
    h.recordHeldSinceRead = h.current;
    // Leaves the stream at the start of the record just written; the result reports that seek.
    return h.stream->Seek(offset);
}

// Writes field bytes of record n straight into the file.
bool WriteFieldBytes(DbfHandle& h, int record, int index, const std::string& bytes)
{
    const DbfField* f = FieldAt(h, index);
    if (!f)
        return false;
    CWriteAccess access(h);
    // The range is checked only after the lock is held, so the count includes appends by other
    // programs.
    if (!access || record < 0 || record > h.RecordCount())
        return false;
    return WriteAt(h, RecordOffset(h, record) + f->offset, bytes.data(), static_cast<size_t>(f->length));
}

// The same straight into one field of record n in the file.
template <class Formatter>
bool WriteFormatted(DbfHandle& h, int record, int index, Formatter format)
{
    const DbfField* f = FieldAt(h, index);
    if (!f)
        return false;
    std::string text;
    const bool fits = format(*f, text);
    // The bytes are written first, so a number that did not fit still lands as stars in the file
    // and the answer is false.
    return WriteFieldBytes(h, record, index, text) && fits;
}

// A memo text stored under the table's lock, so two programs never take the
// same free block.
bool WriteMemo(DbfHandle& h, uint32_t& block, std::string_view text)
{
    if (!h.memo)
        return false;
    CWriteAccess access(h);
    // The memo file may be read-only on its own, so it is checked separately from the table.
    if (!access || RefuseIfReadOnly(*h.memo->stream))
        return false;
    std::string encoded;
    // A text the code page cannot hold stops the write before anything reaches the memo file.
    if (ConvertsText(h) && !Cp1257ToCodePage(h.codePage, text, encoded))
        return false;
    // block goes in by reference; MemoWrite may give it a new value, which the caller then stores
    // in the field. A return of 0 counts as success.
    const bool written = MemoWrite(*h.memo, block, ConvertsText(h) ? std::string_view(encoded) : text) == 0;
    h.writeFailed = h.writeFailed || !written;
    return written;
}

// The block number a memo field names; 0 for none or a number no block can have.
uint32_t FieldBlock(const DbfHandle& h, int index)
{
    // "  12" gives 12, while blank text, zero, a negative number or anything above UINT32_MAX
    // gives 0, which means no memo.
    long long block = AtollC(RawText(h, index));
    return block > 0 && block <= UINT32_MAX ? static_cast<uint32_t>(block) : 0;
}

std::string BlockNumberText(const DbfField& f, uint32_t block)
{
    // Block 0 leaves the field all blank. Otherwise FormatInteger writes the number, or stars if
    // it is wider than the field.
    std::string text(static_cast<size_t>(f.length), ' ');
    if (block != 0)
        FormatInteger(f, static_cast<long>(block), text);
    return text;
}

bool DigitAt(std::string_view text, size_t i)
{
    // False past the end of the text, so callers can probe without checking bounds.
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

// Reads at most maxDigits digits as a whole number; used gets their count.
double ReadDigits(std::string_view text, size_t& i, int maxDigits, int& used)
{
    double value = 0;
    // used counts leading zeros too, so a fraction can be scaled by it: ".05" reads 5 with used 2,
    // which gives 5 / 100.
    for (used = 0; used < maxDigits && DigitAt(text, i); ++used, ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// The 32-byte header and then the file's size; false when the header does
// not make a table (the lengths) or promises a header the file lacks.
bool ReadHeader(CStream& stream, DbfHandle& h, int64_t& size)
{
    // Only the fixed 32 bytes; the descriptors are read later by the caller.
    if (!stream.Seek(0) || !stream.ReadExact(h.header, sizeof h.header))
        return false;
    size = stream.Size();
    const int headerLength = h.HeaderLength();
    // 33 is the smallest header, the fixed part plus the terminator. The header must also fit in
    // the file, a record needs at least its deletion byte, and a count must not be negative. A
    // length word above 0x7FFF reads as negative and fails here.
    return headerLength >= 33 && headerLength <= size && h.RecordLength() >= 1 && h.RecordCount() >= 0;
}

// Every record the header counts lies in the file.
bool RecordsFit(const DbfHandle& h, int64_t size)
{
    return h.HeaderLength() + int64_t(h.RecordCount()) * h.RecordLength() <= size;
}

std::unique_ptr<DbfHandle> Fail(DbfError* error, DbfError why)
{
    if (error)
        *error = why;
    return nullptr;
}

// The fields of a header; false when they do not fit a table. A field of
// width 0 holds nothing and is passed over.
bool ReadFields(DbfHandle& h, const unsigned char* descriptors, int count)
{
    // Fields start at 1, after the deletion byte. The offset stored in each descriptor is ignored,
    // and offsets are rebuilt from the lengths in order.
    int offset = 1;
    for (int i = 0; i < count; ++i) {
        const unsigned char* d = descriptors + i * kDescriptorSize;
        if (d[0] == kHeaderEnd)
            break; // the header ends before its length says
        DbfField f;
        std::memcpy(f.name, d, 10);
        // 'P' fields are handled as text from here on.
        f.type = d[11] == 'P' ? 'C' : static_cast<char>(d[11]);
        // One byte, so a field read from a file is at most 255 bytes wide.
        f.length = d[16];
        f.decimals = d[17];
        f.offset = offset;
        // A zero-width field neither advances the offset nor joins the list, so later field
        // indexes skip it.
        if (f.length == 0)
            continue;
        // A field running past the record length makes the file unreadable as a table.
        if (offset + f.length > h.RecordLength())
            return false;
        offset += f.length;
        h.fields.push_back(f);
    }
    return true;
}

} // namespace

// ------------------------------------------------------------------ handle

int DbfHandle::RecordCount() const
{
    // Bytes 4 to 7, signed, so a count above INT_MAX reads negative, which ReadHeader and
    // DbfRefreshHeader refuse.
    return GetLittleEndian<int32_t>(header + 4);
}

int DbfHandle::HeaderLength() const
{
    // Bytes 8 and 9 as a signed word.
    return GetLittleEndian<int16_t>(header + 8);
}

// Bytes 10 and 11 as a signed word; the length includes the deletion byte.
int DbfHandle::RecordLength() const
{
    return GetLittleEndian<int16_t>(header + 10);
}

void DbfHandle::SetRecordCount(int count)
{
    // Written back in the same bytes that RecordCount reads.
    PutLittleEndian<uint32_t>(header + 4, static_cast<uint32_t>(count));
}

// ------------------------------------------------------- opening, closing

std::unique_ptr<DbfHandle> DbfOpenStream(std::unique_ptr<CStream> stream, std::unique_ptr<CStream> memo,
                                         std::string path, DbfError* error)
{
    // Every failure sets *error when error is given, and the stream is destroyed with the partly
    // built handle.
    if (!stream)
        return Fail(error, DbfError::CannotOpen);
    auto h = std::make_unique<DbfHandle>();
    // The header before the size: writers extend the file before its
    // header counts the new record, so what the header counts is there.
    int64_t size = 0;
    // Reads the header first and the size after it, for the reason given just above.
    if (!ReadHeader(*stream, *h, size))
        return Fail(error, DbfError::BadStructure);
    if (!RecordsFit(*h, size)) {
        // A writer of another program may be at work: asked once more
        // while none is. Still more than the file holds: it was cut short.
        if (LockFileBriefly(*stream)) {
            const bool read = ReadHeader(*stream, *h, size);
            UnlockFileForWrite(*stream);
            if (!read)
                return Fail(error, DbfError::BadStructure);
        }
        // Whole records that fit are what the table is taken to hold: a header of 129 bytes,
        // 50-byte records and 379 bytes of file give (379 - 129) / 50 = 5 records.
        if (!RecordsFit(*h, size))
            DbfMarkDamaged(*h, static_cast<int>((size - h->HeaderLength()) / h->RecordLength()));
    }
    const int headerLength = h->HeaderLength();
    const int recordLength = h->RecordLength();
    if (!stream->Seek(sizeof h->header))
        return Fail(error, DbfError::BadStructure);

    // Descriptors fill the header between the fixed 32 bytes and the terminator; a header of
    // exactly 33 bytes gives 0 fields.
    const int fieldCount = (headerLength - 33) / kDescriptorSize;
    std::vector<unsigned char> descriptors(static_cast<size_t>(fieldCount) * kDescriptorSize);
    // A zero-length read is skipped when there are no descriptors; ReadFields still runs and
    // leaves the field list empty.
    if ((fieldCount > 0 && !stream->ReadExact(descriptors.data(), descriptors.size())) ||
        !ReadFields(*h, descriptors.data(), fieldCount))
        return Fail(error, DbfError::BadStructure);

    // One byte longer than a record, with a zero at the end that no field covers, since ReadFields
    // keeps every field inside RecordLength.
    h->record.assign(static_cast<size_t>(recordLength) + 1, ' ');
    h->record.back() = '\0';
    h->path = std::move(path);
    h->stream = std::move(stream);
    // A memo stream is used only when the header's version byte names a table with memos.
    if (h->Version() == kDbfVersionMemo && memo)
        h->memo = MemoOpenStream(std::move(memo));
    DbfGoTop(*h);
    if (error)
        *error = DbfError::None;
    return h;
}

bool DbfFileHoldsRecords(const std::string& path, int count)
{
    // The table is opened read-only without write-behind and closed again when h goes out of
    // scope.
    const auto h = DbfOpenStream(CFileStream::Open(path, FileMode::Read), nullptr, path);
    // False when the file cannot be opened as a table, is shorter than its header claims, or
    // counts a different number of records.
    return h && !h->damaged && h->RecordCount() == count;
}

std::unique_ptr<DbfHandle> DbfOpen(const std::string& path, DbfError* error)
{
    const FileRetryPolicy& policy = GetFileRetryPolicy();
    std::unique_ptr<CStream> stream;
    // Tries once, and then retries up to policy.openRetries more times with a wait between.
    for (int attempt = 0;; ++attempt) {
        int refusal = 0;
        stream = CFileStream::OpenShared(path, &refusal);
        // Another program may hold the file for a moment; anything else
        // (missing, a folder, unreadable) fails at once.
        if (stream || attempt >= policy.openRetries || !IsSharingRefusal(refusal))
            break;
        std::this_thread::sleep_for(policy.openWait);
    }
    if (!stream)
        return Fail(error, DbfError::CannotOpen);
    // Opened with no memo stream here; the memo file beside the table, with the FPT extension, is
    // opened next when the version calls for one.
    auto h = DbfOpenStream(std::make_unique<CWriteBehindStream>(std::move(stream)), nullptr, path, error);
    if (h && h->Version() == kDbfVersionMemo)
        h->memo = MemoOpen(FindSiblingByExtension(path, "FPT"));
    return h;
}

std::unique_ptr<DbfHandle> DbfNewFromFields(const CDbfFieldInfo* fields)
{
    if (!fields)
        return nullptr;
    auto h = std::make_unique<DbfHandle>();
    bool hasMemo = false;
    int offset = 1;
    // The list ends at the first entry of length 0, which is the entry DbfFieldList appends.
    for (const CDbfFieldInfo* info = fields; info->length != 0; ++info) {
        DbfField f;
        std::memcpy(f.name, info->name, 10);
        f.type = info->type;
        f.length = info->length;
        f.decimals = info->decimals;
        f.offset = offset;
        offset += f.length;
        // The offset has already been moved past this field, so the limit applies to the record
        // length including it. An empty name or a 1023rd field is refused as well.
        if (f.name[0] == '\0' || h->FieldCount() >= kMaxFields || offset > kMaxLength)
            return nullptr;
        hasMemo = hasMemo || f.type == 'M';
        h->fields.push_back(f);
    }
    const CCalendarDate today = LocalToday();
    // The version byte follows whether any field is of type 'M'.
    h->header[0] = hasMemo ? kDbfVersionMemo : kDbfVersionPlain;
    // The year is stored as an offset from 1900 in one byte.
    h->header[1] = static_cast<unsigned char>(today.year - 1900);
    h->header[2] = static_cast<unsigned char>(today.month);
    h->header[3] = static_cast<unsigned char>(today.day);
    // 32 * (fields + 1) + 1, the layout that DbfCreateStream writes and that opening expects.
    PutLittleEndian<uint16_t>(h->header + 8, static_cast<uint16_t>(kDescriptorSize * (h->FieldCount() + 1) + 1));
    // After the loop, offset is the full record length, deletion byte included.
    PutLittleEndian<uint16_t>(h->header + 10, static_cast<uint16_t>(offset));
    h->record.assign(static_cast<size_t>(offset) + 1, ' ');
    h->record.back() = '\0';
    return h;
}

std::unique_ptr<DbfHandle> DbfCreateStream(std::unique_ptr<CStream> stream, std::unique_ptr<CStream> memoStream,
                                           const CDbfFieldInfo* fields, std::string path)
{
    auto h = DbfNewFromFields(fields);
    if (!h || !stream)
        return nullptr;
    // The header as DbfNewFromFields built it, followed by one descriptor per field and the
    // terminator.
    std::vector<unsigned char> bytes(h->header, h->header + sizeof h->header);
    for (const DbfField& f : h->fields) {
        unsigned char d[kDescriptorSize] = {};
        std::memcpy(d, f.name, 10);
        d[11] = static_cast<unsigned char>(f.type);
        // The descriptor's offset bytes are filled, although ReadFields does not read them back.
        PutLittleEndian<uint32_t>(d + 12, static_cast<uint32_t>(f.offset));
        d[16] = static_cast<unsigned char>(f.length);
        d[17] = static_cast<unsigned char>(f.decimals);
        bytes.insert(bytes.end(), d, d + sizeof d);
    }
    bytes.push_back(kHeaderEnd);
    // Any existing contents are discarded first, and the header is flushed before the handle takes
    // the stream.
    if (!stream->Truncate(0) || !stream->Seek(0) || !stream->WriteExact(bytes.data(), bytes.size()) ||
        !stream->Flush())
        return nullptr;
    if (h->Version() == kDbfVersionMemo) {
        if (!memoStream)
            return nullptr;
        h->memo = std::make_unique<DbfMemoFile>();
        h->memo->stream = std::move(memoStream);
        // A table built from bare streams has no path, so its memo file has none either.
        if (!path.empty())
            h->memo->path = FindSiblingByExtension(path, "FPT");
        if (!MemoReset(*h->memo, kDbfMemoDefaultBlockSize))
            return nullptr;
    }
    // The stream moves into the handle only once every step has worked. Until then a failure
    // returns null and the stream is destroyed here.
    h->stream = std::move(stream);
    h->path = std::move(path);
    DbfGoTop(*h);
    return h;
}

std::unique_ptr<DbfHandle> DbfCreate(const std::string& path, const CDbfFieldInfo* fields)
{
    // A list that makes no table must not cost an existing file.
    auto check = DbfNewFromFields(fields);
    if (!check)
        return nullptr;
    // Held as an opened table is (by its creation): a pack elsewhere waits for this writer.
    std::unique_ptr<CStream> stream = CFileStream::Open(path, FileMode::CreateWork);
    // DbfCreate never takes a stream that failed to open.
    if (!stream)
        return nullptr;
    std::unique_ptr<CStream> memoStream;
    std::string memoPath;
    if (check->Version() == kDbfVersionMemo) {
        memoPath = FindSiblingByExtension(path, "FPT");
        // The memo stream may fail to open; DbfCreateStream then returns null, and both files are
        // removed below.
        memoStream = CFileStream::Open(memoPath, FileMode::CreateWork);
    }
    auto h = DbfCreateStream(std::make_unique<CWriteBehindStream>(std::move(stream)), std::move(memoStream), fields,
                             path);
    if (!h) {
        // Both files go, since a half-made table or memo file would be read later as a real one.
        RemoveFile(path);
        if (!memoPath.empty())
            RemoveFile(memoPath);
    }
    return h;
}

std::vector<CDbfFieldInfo> DbfFieldList(const DbfHandle& handle)
{
    // One entry longer than the field list; the last entry has length 0, which is the end mark
    // DbfNewFromFields looks for.
    std::vector<CDbfFieldInfo> list(handle.fields.size() + 1);
    for (size_t i = 0; i < handle.fields.size(); ++i) {
        const DbfField& f = handle.fields[i];
        list[i].Set(f.name, f.type, static_cast<unsigned>(f.length), static_cast<unsigned>(f.decimals));
    }
    list.back().Set("", 0, 0, 0);
    return list;
}

std::unique_ptr<DbfHandle> DbfCreateLike(const DbfHandle& like, const std::string& path)
{
    // The temporary list lives until DbfCreate returns, so its data pointer stays valid for the
    // whole call.
    return DbfCreate(path, DbfFieldList(like).data());
}

void DbfClose(std::unique_ptr<DbfHandle>& handle)
{
    if (handle) {
        // Unlocking first sends any held writes to the file before the memo file closes and the
        // handle goes.
        DbfUnlock(*handle);
        MemoClose(handle->memo);
    }
    handle.reset();
}

TextCodePage DbfCodePageBeside(const std::string& path, std::string* name)
{
    std::string text;
    if (const std::string cpg = FindSiblingByExtension(path, "cpg"); PathExists(cpg)) {
        // A name is a few letters: what is past them names nothing.
        if (std::unique_ptr<CStream> file = CFileStream::Open(cpg, FileMode::Read)) {
            // At most 64 bytes are read; a shorter file shrinks the text to what was read.
            text.resize(64);
            text.resize(file->Read(text.data(), text.size()));
        }
    }
    const size_t end = text.find_last_not_of(" \t\r\n");
    // Trailing blanks and line ends are cut, so "UTF-8\r\n" and "UTF-8" name the same page.
    // Without a .cpg file the empty text goes to CodePageFromName.
    text.resize(end == std::string::npos ? 0 : end + 1);
    if (name)
        *name = text;
    return CodePageFromName(text);
}

void DbfSetCodePage(DbfHandle& handle, TextCodePage page, std::string name)
{
    handle.codePage = page;
    handle.codePageName = std::move(name);
    // The held file bytes were in the old page, and clearing them keeps EncodeRecord from reusing
    // them.
    handle.fileRecord.clear();
}

void DbfTakeCodePageBeside(DbfHandle& handle, const std::string& path)
{
    // Only a dBASE file of its own name has a ".cpg" of its own (a track,
    // or a GDB's geometry table, has none).
    if (!EndsWithNoCase1257(path, ".dbf"))
        return;
    std::string name;
    const TextCodePage page = DbfCodePageBeside(path, &name);
    // A 1257 page changes nothing, so the handle and its field names stay as they were.
    if (page == TextCodePage::kCp1257)
        return;
    DbfSetCodePage(handle, page, std::move(name));
    for (DbfField& f : handle.fields) {
        // Names are converted too, so DbfFindField compares 1257 text with 1257 text. strnlen
        // keeps the read within the 10 name bytes.
        const std::string converted = CodePageToCp1257(page, std::string_view(f.name, strnlen(f.name, 10)));
        std::memset(f.name, 0, sizeof f.name);
        // A converted name longer than 10 bytes is cut at 10.
        std::memcpy(f.name, converted.data(), std::min<size_t>(converted.size(), 10));
    }
}

bool DbfCanStoreText(const DbfHandle& handle, std::string_view text)
{
    std::string bytes;
    // Converts only to test it; the bytes are thrown away.
    return Cp1257ToCodePage(handle.codePage, text, bytes);
}

// ------------------------------------------------------------------ moving

void DbfGoTop(DbfHandle& handle)
{
    // Every move drops the read-ahead cache, since ReadNextReaching fills it for a sequence of
    // reads that the move ends.
    handle.readAhead.clear();
    handle.current = 0;
    handle.flags = 0;
}

void DbfGoBottom(DbfHandle& handle)
{
    handle.readAhead.clear();
    // An empty table puts the position at -1.
    handle.current = handle.RecordCount() - 1;
    handle.flags = 0;
}

bool DbfGoTo(DbfHandle& handle, int record)
{
    handle.readAhead.clear();
    // An out-of-range record leaves the position and flags unchanged, though the cache is still
    // dropped.
    if (record < 0 || record >= handle.RecordCount())
        return false;
    handle.current = record;
    handle.flags = 0;
    return true;
}

bool DbfSkip(DbfHandle& handle, int count)
{
    handle.readAhead.clear();
    // A move that succeeds leaves only the flag of the end it reached.
    const int64_t target = int64_t(handle.current) + count;
    // A zero count takes this branch: it returns true and clears the flags unless the position is
    // already before the first record.
    if (count <= 0) {
        if (handle.flags & kDbfBeforeFirst)
            return false;
        // From record 2, a skip of -5 targets -3: the position stops at 0 with kDbfBeforeFirst
        // set, and the next backward skip returns false.
        handle.current = static_cast<int>(std::max<int64_t>(target, 0));
        handle.flags = target < 0 ? kDbfBeforeFirst : 0;
    } else {
        if (handle.flags & kDbfPastLast)
            return false;
        const int records = handle.RecordCount();
        // From record 8 of 10, a skip of 5 targets 13: the position stops at 10, one past the
        // last, with kDbfPastLast set, which WriteCurrentRecord treats as an append.
        handle.current = static_cast<int>(std::min<int64_t>(target, records));
        handle.flags = target >= records ? kDbfPastLast : 0;
    }
    return true;
}

// ----------------------------------------------------------------- reading

bool DbfReadRecord(DbfHandle& handle, int record)
{
    handle.readAhead.clear();
    if (!handle.stream || record < 0 || record >= handle.RecordCount())
        return false;
    // Cleared before reading, so a failed read does not leave an old record marked as held.
    handle.recordHeldSinceRead = -1;
    if (!handle.stream->Seek(RecordOffset(handle, record)) ||
        !handle.stream->ReadExact(handle.record.data(), static_cast<size_t>(handle.RecordLength())))
        return false;
    DecodeRecord(handle);
    handle.current = record;
    // Only a record read under the lock counts as held, since without it another program may
    // delete the record at any moment.
    if (handle.locked)
        handle.recordHeldSinceRead = record;
    return true;
}

bool DbfReread(DbfHandle& handle)
{
    return DbfReadRecord(handle, handle.current);
}

namespace {

bool ReadNextReaching(DbfHandle& handle, int reach)
{
    const int count = handle.RecordCount();
    // Records taken from the read-ahead cache never count as held, even under the lock.
    handle.recordHeldSinceRead = -1;
    if (!handle.stream || handle.current < 0 || handle.current >= count)
        return false;
    const int64_t length = handle.RecordLength();
    const int64_t offset = RecordOffset(handle, handle.current);
    std::vector<char>& ahead = handle.readAhead;
    // The cache is read again only when the current record is not wholly inside it.
    if (offset < handle.readAheadOffset || offset + length > handle.readAheadOffset + int64_t(ahead.size())) {
        // With a reach at or past the current record, the read covers the records up to it, capped
        // at the last record: current 10 with reach 19 reads 10 records. A smaller reach, such as
        // DbfReadNext's -1, leaves the size to readAheadSize.Want, capped at the records left.
        const int64_t records =
            reach >= handle.current
                ? int64_t(std::min(reach, count - 1)) - handle.current + 1
                : std::min(handle.readAheadSize.Want(offset, length, handle.readAheadOffset,
                                                     handle.readAheadOffset + int64_t(ahead.size())) /
                               length,
                           int64_t(count - handle.current));
        // At least one record is asked for, even when the wanted size is smaller than a record.
        const int64_t want = std::max<int64_t>(records, 1) * length;
        ahead.resize(static_cast<size_t>(want));
        const size_t got = handle.stream->Seek(offset) ? handle.stream->Read(ahead.data(), ahead.size()) : 0;
        // A short read is kept as long as it holds the current record.
        ahead.resize(got);
        handle.readAheadOffset = offset;
        if (int64_t(got) < length) {
            ahead.clear();
            return false;
        }
    }
    std::memcpy(handle.record.data(), ahead.data() + (offset - handle.readAheadOffset), static_cast<size_t>(length));
    DecodeRecord(handle);
    // The position moves to the record after the one read, so a loop of DbfReadNext walks the
    // table in order.
    ++handle.current;
    return true;
}

} // namespace

bool DbfReadNext(DbfHandle& handle)
{
    return ReadNextReaching(handle, -1);
}

bool DbfHoldsRecord(const DbfHandle& handle, int record)
{
    if (record < 0 || record >= handle.RecordCount())
        return false;
    const int64_t offset = RecordOffset(handle, record);
    // True means the record's bytes are in the cache, so reading it next will not touch the file.
    return offset >= handle.readAheadOffset &&
           offset + handle.RecordLength() <= handle.readAheadOffset + int64_t(handle.readAhead.size());
}

bool DbfReadNextUndeleted(DbfHandle& handle)
{
    // Deleted records are read and passed over; the result is false once no record is left.
    while (DbfReadNext(handle))
        if (!handle.IsDeleted())
            return true;
    return false;
}

int64_t DbfRecordOffset(const DbfHandle& handle, int record)
{
    return RecordOffset(handle, record);
}

bool DbfRecordDeletedInFile(const DbfHandle& handle, int record)
{
    char mark = ' ';
    // Reads the mark byte from the file itself, not from the buffer; false for an out-of-range
    // record or a failed read.
    return handle.stream && record >= 0 && record < handle.RecordCount() &&
           handle.stream->ReadAt(&mark, 1, RecordOffset(handle, record)) == 1 && mark == '*';
}

bool DbfPutRecordRead(DbfHandle& handle, int record, const void* bytes)
{
    if (record < 0 || record >= handle.RecordCount())
        return false;
    // The bytes are taken as the file has them, in its code page, and decoded like a record read
    // from the file.
    std::memcpy(handle.record.data(), bytes, static_cast<size_t>(handle.RecordLength()));
    // Bytes from elsewhere do not prove the record is undeleted under the lock, so it does not
    // count as held.
    handle.recordHeldSinceRead = -1;
    DecodeRecord(handle);
    // The position ends one past the record, where DbfReadNext would leave it.
    handle.current = record + 1;
    handle.flags = 0;
    return true;
}

bool DbfReadRecordAhead(DbfHandle& handle, int record, int reach)
{
    if (record < 0 || record >= handle.RecordCount())
        return false;
    // Moving with DbfGoTo would clear the read-ahead cache; setting the position directly keeps it
    // for the read that follows.
    handle.current = record; // not DbfGoTo: the records read ahead stay
    handle.flags = 0;
    return ReadNextReaching(handle, reach);
}

bool DbfRefreshHeader(DbfHandle& handle)
{
    // A damaged table keeps the reduced count that DbfMarkDamaged gave it, so the file's header is
    // not read again.
    if (!handle.stream || handle.damaged)
        return true;
    handle.readAhead.clear();
    unsigned char header[sizeof handle.header];
    if (!handle.stream->Seek(0) || !handle.stream->ReadExact(header, sizeof header))
        return false;
    const int count = GetLittleEndian<int32_t>(header + 4);
    // A header of a different layout, a negative count or more records than the file holds is
    // refused, and the handle's header is left unchanged.
    if (GetLittleEndian<int16_t>(header + 8) != handle.HeaderLength() ||
        GetLittleEndian<int16_t>(header + 10) != handle.RecordLength() || count < 0 ||
        handle.HeaderLength() + int64_t(count) * handle.RecordLength() > handle.stream->Size())
        return false;
    // The whole 32 bytes are taken, the count included.
    std::memcpy(handle.header, header, sizeof header);
    return true;
}

void DbfMarkDamaged(DbfHandle& handle, int count)
{
    handle.damaged = true;
    handle.readAhead.clear();
    // The count is only ever lowered, never raised, and a negative count becomes 0.
    if (count < handle.RecordCount())
        handle.SetRecordCount(std::max(count, 0));
}

bool DbfRefuseIfReadOnly(const DbfHandle& handle)
{
    if (handle.stream && RefuseIfReadOnly(*handle.stream))
        return true;
    // A damaged table refuses writes with a message to the user, so its reduced count never
    // reaches the file.
    if (!handle.damaged)
        return false;
    AppMessageBox(1044, MB_OK | MB_ICONWARNING);
    return true;
}

// ------------------------------------------------------------ field access

int DbfFindField(const DbfHandle& handle, std::string_view name)
{
    // The first field whose name matches in 1257 without case wins; -1 when none matches.
    for (int i = 0; i < handle.FieldCount(); ++i)
        if (EqualsNoCase1257(handle.fields[static_cast<size_t>(i)].name, name))
            return i;
    return -1;
}

char* DbfFieldPtr(DbfHandle& handle, int index)
{
    const DbfField* f = FieldAt(handle, index);
    // Points into the record buffer, so it is valid only until the buffer is reassigned.
    return f ? handle.record.data() + f->offset : nullptr;
}

int DbfCopyFieldText(const DbfHandle& handle, int index, std::string& text)
{
    text.assign(RawText(handle, index));
    return static_cast<int>(text.size());
}

std::string DbfGetString(const DbfHandle& handle, int index)
{
    return std::string(RawText(handle, index));
}

double DbfGetDouble(const DbfHandle& handle, int index)
{
    return AtofC(RawText(handle, index));
}

long DbfGetLong(const DbfHandle& handle, int index)
{
    return static_cast<long>(AtollC(RawText(handle, index)));
}

int DbfGetInt(const DbfHandle& handle, int index)
{
    return AtoiC(RawText(handle, index));
}

char DbfGetChar(const DbfHandle& handle, int index)
{
    const DbfField* f = FieldAt(handle, index);
    // Only the field's first byte, such as the letter of a logical field.
    return f ? handle.record[static_cast<size_t>(f->offset)] : '\0';
}

bool DbfIsBlank(const DbfHandle& handle, int index)
{
    const DbfField* f = FieldAt(handle, index);
    // A bad index counts as blank.
    return !f || AllBlank(FieldBytes(handle, *f));
}

int DbfFieldText(const DbfHandle& handle, int index, std::string& text)
{
    const DbfField* f = FieldAt(handle, index);
    std::string_view raw = RawText(handle, index);
    if (!f) {
        text.clear();
    } else if (f->type == 'M') {
        // The case of the word shows whether the field names a memo block.
        text = FieldBlock(handle, index) >= 1 ? "<Memo>" : "<memo>";
    } else if (f->type == 'D' && raw.size() >= 8 && !AllBlank(raw)) {
        text = std::string(raw.substr(2, 2)) + "-" + std::string(raw.substr(4, 2)) + "-" +
               std::string(raw.substr(6, 2));
    } else if (f->type == 'F' && !AllBlank(raw)) {
        // 'F' fields are shown in fixed form with the field's decimals, right-aligned to the field
        // length, whatever exponent form the file holds.
        text = FormatC("%*s", f->length, FormatFixedC(AtofC(raw), f->decimals).c_str());
    } else {
        text.assign(raw);
    }
    return static_cast<int>(text.size());
}

std::string DbfGetDisplayText(const DbfHandle& handle, int index)
{
    std::string text;
    DbfFieldText(handle, index, text);
    return text;
}

double ParseDegreesText(std::string_view text)
{
    // Coordinates have a few digits; longer runs must not overflow, and
    // digits past the precision of a double add nothing.
    constexpr int kMaxDigits = 15;
    size_t i = 0;
    // Leading blanks are skipped and a minus sign is read before the digits.
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    int used = 0;
    double degrees = ReadDigits(text, i, kMaxDigits, used);
    if (i < text.size()) {
        const char c = text[i];
        // Plain decimal degrees: "-23.5" gives -23.5.
        if (c == '.') {
            ++i;
            const double fraction = ReadDigits(text, i, kMaxDigits, used);
            degrees += fraction / std::pow(10.0, used);
        } else if (c == 'N' || c == 'E' || c == 'S' || c == 'W') {
            negative = negative || c == 'S' || c == 'W';
            ++i;
            // Minutes are at most two digits: "24E07" reads 7 minutes, which is 24 + 7 / 60.
            degrees += ReadDigits(text, i, 2, used) / 60;
            if (DigitAt(text, i)) {
                // Digits after the minutes are seconds: "24E0730" gives 24 + 7 / 60 + 30 / 3600 =
                // 24.125.
                degrees += AtofC(text.substr(i)) / 3600;
            } else if (i < text.size() && text[i] == '.') {
                ++i;
                const double decimal = ReadDigits(text, i, kMaxDigits, used);
                // Minutes can carry a decimal fraction instead: "56N30.5" gives 56 + 30 / 60 + 5 /
                // 600, about 56.508333.
                degrees += decimal / (std::pow(10.0, used) * 60);
            }
        }
    }
    return negative ? -degrees : degrees;
}

double DbfGetDegrees(const DbfHandle& handle, int index)
{
    const DbfField* f = FieldAt(handle, index);
    if (!f)
        return 0;
    // 'C' fields may hold hemisphere forms; numeric fields are parsed as plain numbers, and every
    // other type gives 0.
    if (f->type == 'C')
        return ParseDegreesText(RawText(handle, index));
    if (f->type == 'F' || f->type == 'N')
        return AtofC(RawText(handle, index));
    return 0;
}

// ----------------------------------------------------------------- storing

bool DbfPutString(DbfHandle& handle, int index, std::string_view text)
{
    // The text is put into the buffer as 1257 text, cut or padded to the field, and is converted
    // only when the record is written.
    return PutFormatted(handle, index, [&](const DbfField& f, std::string& out) {
        out = PadText(f, text);
        return true;
    });
}

bool DbfPutDouble(DbfHandle& handle, int index, double value)
{
    return PutFormatted(handle, index,
                        [&](const DbfField& f, std::string& out) { return FormatNumber(f, value, out); });
}

bool DbfNumberText(const DbfHandle& handle, int index, double value, std::string& text)
{
    const DbfField* f = FieldAt(handle, index);
    // The text is cleared first, so a bad index leaves it empty; a value that does not fit leaves
    // stars in it.
    text.clear();
    return f && FormatNumber(*f, value, text);
}

bool DbfPutLong(DbfHandle& handle, int index, long value)
{
    return PutFormatted(handle, index,
                        [&](const DbfField& f, std::string& out) { return FormatInteger(f, value, out); });
}

bool DbfPutBlockNumber(DbfHandle& handle, int index, long block)
{
    // Block 0 leaves the field blank, as FieldBlock reads it back.
    if (block == 0)
        return DbfPutString(handle, index, {});
    return DbfPutLong(handle, index, block);
}

bool DbfPutMemo(DbfHandle& handle, int index, std::string_view text)
{
    const DbfField* f = FieldAt(handle, index);
    // The field's current block is passed to WriteMemo, which may replace it.
    uint32_t block = FieldBlock(handle, index);
    if (!f || !WriteMemo(handle, block, text))
        return false;
    // The memo text is written first and the new block number goes only into the buffer; the
    // record still has to be written for the file to name the block.
    return DbfPutBlockNumber(handle, index, static_cast<long>(block));
}

bool DbfCopyField(DbfHandle& target, const DbfHandle& source, int targetIndex, int sourceIndex)
{
    const DbfField* to = FieldAt(target, targetIndex);
    const DbfField* from = FieldAt(source, sourceIndex);
    if (!to || !from)
        return false;
    // Read as text only where a conversion reads it: a plain copy needs no scan.
    const auto raw = [&] { return RawText(source, sourceIndex); };

    // The memo text goes into the text field, cut to its width by PadText.
    if (from->type == 'M' && to->type == 'C') {
        std::string text;
        DbfReadMemo(source, sourceIndex, text);
        return DbfPutString(target, targetIndex, text);
    }
    // Fields of the same shape are copied byte for byte, except memo fields, whose block numbers
    // belong to the source's memo file.
    if (from->type == to->type && from->length == to->length && from->decimals == to->decimals &&
        to->type != 'M') {
        std::memcpy(target.record.data() + to->offset, source.record.data() + from->offset,
                    static_cast<size_t>(to->length));
        return true;
    }
    switch (to->type) {
    case 'C':
    case 'P': {
        // Raw bytes are copied, cut or padded with blanks to the target's width, with no code page
        // conversion.
        const std::string_view bytes = FieldBytes(source, *from);
        const size_t length = static_cast<size_t>(to->length);
        const size_t kept = std::min(bytes.size(), length);
        char* const out = target.record.data() + to->offset;
        std::memmove(out, bytes.data(), kept); // the two may be one handle's record
        std::fill(out + kept, out + length, ' ');
        return true;
    }
    case 'F':
    case 'N': {
        size_t consumed = 0;
        const double value = ParseDoubleC(raw(), &consumed);
        // Text that starts no number leaves the target unchanged and still counts as success:
        // "abc" gives consumed 0 and the answer true.
        return consumed == 0 || DbfPutDouble(target, targetIndex, value);
    }
    case 'L': {
        char& letter = target.record[static_cast<size_t>(to->offset)];
        const std::string_view text = raw();
        // Only the first character decides the value, so "Yes" and "y" both store 'T'.
        switch (text.empty() ? '\0' : text[0]) {
        case 'F': case 'N': case 'f': case 'n':
            letter = 'F';
            break;
        case 'T': case 'Y': case 't': case 'y':
            letter = 'T';
            break;
        default:
            break; // no logical value: the target stays as it was
        }
        return true;
    }
    case 'M': {
        std::string text;
        if (from->type == 'M')
            DbfReadMemo(source, sourceIndex, text);
        else
            text.assign(raw());
        // A new block: the target must not share the source's blocks.
        uint32_t block = 0;
        if (!text.empty() && !WriteMemo(target, block, text))
            return false;
        return DbfPutBlockNumber(target, targetIndex, static_cast<long>(block));
    }
    default:
        // Other types whose shapes differ, such as dates of another width, are left unchanged.
        return true;
    }
}

void DbfCopyMatchingFields(DbfHandle& target, const DbfHandle& source)
{
    for (int i = 0; i < source.FieldCount(); ++i) {
        // Fields are matched by name; names the target lacks are skipped, and each copy's result
        // is ignored.
        int t = DbfFindField(target, source.fields[static_cast<size_t>(i)].name);
        if (t >= 0)
            DbfCopyField(target, source, t, i);
    }
}

// ----------------------------------------------------------------- writing

bool DbfWriteRecord(DbfHandle& handle)
{
    // Writes the end mark after a new record and the header too.
    return WriteCurrentRecord(handle, true);
}

bool DbfWriteCurrent(DbfHandle& handle)
{
    return WriteCurrentRecord(handle, true);
}

bool DbfWriteHere(DbfHandle& handle)
{
    // Writes neither the end mark nor the header, leaving the count pending until DbfFlush or a
    // later finished write.
    return WriteCurrentRecord(handle, false);
}

bool DbfFlush(DbfHandle& handle)
{
    CWriteAccess access(handle);
    if (!access)
        return false;
    // The end mark goes after the last counted record, then the header, which clears
    // headerPending.
    return WriteAt(handle, RecordOffset(handle, handle.RecordCount()), &kEndMark, 1) && DbfWriteHeader(handle);
}

bool DbfWriteHeader(DbfHandle& handle)
{
    // The count of a damaged table is what could be read, not what the file claims.
    if (!handle.stream || handle.damaged || !WriteAt(handle, 0, handle.header, sizeof handle.header))
        return false;
    handle.headerPending = false;
    return true;
}

void DbfAppendBlank(DbfHandle& handle)
{
    // Positions at one past the last record with kDbfPastLast set, so the next write of the buffer
    // appends.
    handle.current = handle.RecordCount();
    handle.flags = kDbfPastLast;
    handle.recordHeldSinceRead = -1;
    // Everything up to the trailing zero is blanked, the deletion byte included, so the new record
    // is not deleted.
    std::fill(handle.record.begin(), handle.record.end() - 1, ' ');
    // The blank buffer stands as the file copy, so fields left blank are written as blanks without
    // being encoded.
    if (ConvertsText(handle))
        handle.fileRecord = handle.record;
}

bool DbfDeleteCurrent(DbfHandle& handle)
{
    // The record is read again first, so only its mark differs from what the file holds when it is
    // written back.
    if (!DbfReread(handle))
        return false;
    handle.record[0] = '*';
    return DbfWriteCurrent(handle);
}

bool DbfDeleteRecordAt(DbfHandle& handle, int record)
{
    CWriteAccess access(handle);
    if (!access || record < 0 || record >= handle.RecordCount())
        return false;
    const char mark = '*';
    // Just the one byte is written; WriteAt ends the hold if this is the held record.
    return WriteAt(handle, RecordOffset(handle, record), &mark, 1);
}

bool DbfZap(DbfHandle& handle)
{
    CWriteAccess access(handle);
    if (!access)
        return false;
    const int count = handle.RecordCount();
    // The zero count goes to the file before the data is cut off. If the header cannot be written,
    // the count goes back and the file is untouched.
    handle.SetRecordCount(0);
    if (!DbfWriteHeader(handle)) {
        handle.SetRecordCount(count);
        return false;
    }
    DbfGoTop(handle);
    // The file is cut back to its header, and the end mark goes where the first record would
    // start.
    if (!handle.stream->Truncate(handle.HeaderLength()) ||
        !WriteAt(handle, handle.HeaderLength(), &kEndMark, 1))
        return false;
    if (handle.Version() != kDbfVersionMemo)
        return true;
    if (!handle.memo) {
        if (handle.path.empty())
            return true; // a table from a stream: no memo file to make
        // A table with memos but no memo file gets a new one beside it.
        handle.memo = MemoCreate(FindSiblingByExtension(handle.path, "FPT"), kDbfMemoDefaultBlockSize);
        return handle.memo != nullptr;
    }
    // An existing memo file is emptied back to its default block size, unless it is read-only.
    return !RefuseIfReadOnly(*handle.memo->stream) && MemoReset(*handle.memo, kDbfMemoDefaultBlockSize);
}

bool DbfTruncate(DbfHandle& handle, int count)
{
    CWriteAccess access(handle);
    const int records = handle.RecordCount();
    if (!access || count < 0 || count > records)
        return false;
    // The header with the smaller count is written first, and the records past it are then cut off
    // behind the end mark.
    handle.SetRecordCount(count);
    if (!DbfWriteHeader(handle)) {
        handle.SetRecordCount(records);
        return false;
    }
    DbfGoTop(handle);
    const int64_t end = RecordOffset(handle, count);
    return handle.stream->Truncate(end) && WriteAt(handle, end, &kEndMark, 1);
}

bool DbfAppendCopy(DbfHandle& target, const DbfHandle& source)
{
    // Only the record length and the count of fields must match; names and types are not compared.
    if (target.RecordLength() != source.RecordLength() || target.FieldCount() != source.FieldCount())
        return false;
    // Held across the whole copy, so the memo writes and DbfWriteHere inside it share this one
    // lock.
    CWriteAccess access(target);
    if (!access)
        return false;
    DbfAppendBlank(target);
    // The raw source bytes go in, so every non-memo field arrives exactly as the source buffer has
    // it.
    std::memcpy(target.record.data(), source.record.data(), static_cast<size_t>(target.RecordLength()));
    for (int i = 0; i < target.FieldCount(); ++i) {
        if (target.fields[static_cast<size_t>(i)].type != 'M')
            continue;
        // The source's block numbers mean nothing in the target's memo file.
        DbfPutString(target, i, {});
        // Each memo text goes into a new block of the target's memo file, and its number goes into
        // the buffer.
        if (!DbfCopyField(target, source, i, i))
            return false;
    }
    // Appends without the end mark or the header; the count stays pending.
    return DbfWriteHere(target);
}

bool DbfCopiesRecordsAsTheyAre(const DbfHandle& target, const DbfHandle& source)
{
    // Raw copying needs both tables in 1257 with the same record length and field count, and
    // neither may have memo fields, whose block numbers would point into the wrong memo file.
    if (target.RecordLength() != source.RecordLength() || target.FieldCount() != source.FieldCount() ||
        ConvertsText(target) || ConvertsText(source))
        return false;
    const auto memo = [](const DbfField& f) { return f.type == 'M'; };
    return std::none_of(target.fields.begin(), target.fields.end(), memo) &&
           std::none_of(source.fields.begin(), source.fields.end(), memo);
}

DbfRunCopy DbfAppendRecordRun(DbfHandle& target, const DbfHandle& source, int first, int count, bool allRecords,
                              std::vector<char>& buffer)
{
    DbfRunCopy result;
    const int64_t length = source.RecordLength();
    // A count of 0 or less returns the result untouched.
    if (count <= 0)
        return result;
    // Written as count > RecordCount() - first so that first + count cannot overflow.
    if (!source.stream || first < 0 || count > source.RecordCount() - first) {
        result.read = false;
        return result;
    }
    // The caller's buffer is reused across runs so that it is not allocated again each time.
    buffer.resize(static_cast<size_t>(length * count));
    if (source.stream->ReadAt(buffer.data(), buffer.size(), RecordOffset(source, first)) != buffer.size()) {
        result.read = false;
        return result;
    }
    // No CWriteAccess is taken here: the target must already be locked by the caller, and the
    // tables must allow raw copying. The source is read even when writing is then refused.
    if (!target.locked || !DbfCopiesRecordsAsTheyAre(target, source)) {
        result.written = false;
        return result;
    }
    // Runs of records that go over lie side by side in the buffer: each is one write.
    const char* const bytes = buffer.data();
    for (int n = 0; n < count;) {
        // With marks ' ', '*', ' ', ' ', '*', ' ' over six records and allRecords false, the loop
        // writes records 0, then 2 and 3 together, then 5: three writes.
        if (!allRecords && bytes[n * length] == '*') {
            ++n;
            continue;
        }
        int end = n + 1;
        while (end < count && (allRecords || bytes[end * length] != '*'))
            ++end;
        if (!DbfAppendRecords(target, bytes + n * length, end - n)) {
            result.written = false;
            return result;
        }
        n = end;
    }
    return result;
}

bool DbfAppendRecords(DbfHandle& target, const char* bytes, int count)
{
    if (count <= 0)
        return true;
    const int at = target.RecordCount();
    const int64_t length = target.RecordLength();
    // The caller must hold the lock and the target must need no conversion. count > INT_MAX - at
    // refuses a count that would overflow.
    if (!target.locked || ConvertsText(target) || count > INT_MAX - at ||
        !WriteAt(target, RecordOffset(target, at), bytes, static_cast<size_t>(count * length)))
        return false;
    // As an append of one record at a time leaves it: the last is the current one.
    target.SetRecordCount(at + count);
    target.current = at + count - 1;
    target.flags = 0;
    // The records land where the next record would start, with no end mark; the header waits for
    // DbfFlush or DbfUnlock's caller to write it.
    target.headerPending = true;
    // The buffer holds a copy of the last appended record, which counts as held because it was
    // written under the lock.
    std::memcpy(target.record.data(), bytes + (count - 1) * length, static_cast<size_t>(length));
    target.recordHeldSinceRead = target.current;
    return true;
}

CDbfRecordRun::CDbfRecordRun(DbfHandle& target)
    : m_target(target), m_length(static_cast<size_t>(std::max(1, target.RecordLength())))
{
    // The largest whole number of records within kDbfRunBytes, and at least one record: a
    // 1000-byte run with 300-byte records gives a limit of 900, three records.
    m_limit = std::max<size_t>(1, size_t(kDbfRunBytes) / m_length) * m_length;
}

bool CDbfRecordRun::Add(const char* record)
{
    m_bytes.insert(m_bytes.end(), record, record + m_length);
    // Records gather in memory until the limit is reached; true means the record was buffered or
    // the run was sent.
    return m_bytes.size() < m_limit || Send();
}

bool CDbfRecordRun::Send()
{
    // An empty run appends nothing and succeeds.
    const bool sent = DbfAppendRecords(m_target, m_bytes.data(), static_cast<int>(m_bytes.size() / m_length));
    // The buffer is emptied whether or not the append worked.
    m_bytes.clear();
    return sent;
}

bool DbfWriteFieldString(DbfHandle& handle, int record, int index, std::string_view text)
{
    const DbfField* f = FieldAt(handle, index);
    // With no file copy to compare against, a converted text field is always encoded; a text the
    // code page cannot hold writes nothing.
    if (f && f->type == 'C' && ConvertsText(handle)) {
        std::string bytes;
        return EncodeField(handle, *f, text, nullptr, bytes) && WriteFieldBytes(handle, record, index, bytes);
    }
    return WriteFormatted(handle, record, index, [&](const DbfField& f, std::string& out) {
        out = PadText(f, text);
        return true;
    });
}

bool DbfWriteFieldLong(DbfHandle& handle, int record, int index, long value)
{
    // Goes through WriteFormatted, so a number that does not fit is written as stars and the
    // answer is false.
    return WriteFormatted(handle, record, index,
                          [&](const DbfField& f, std::string& out) { return FormatInteger(f, value, out); });
}

bool DbfWriteFieldDouble(DbfHandle& handle, int record, int index, double value)
{
    return WriteFormatted(handle, record, index,
                          [&](const DbfField& f, std::string& out) { return FormatNumber(f, value, out); });
}

bool DbfWriteMemoAt(DbfHandle& handle, int record, int index, std::string_view text)
{
    const DbfField* f = FieldAt(handle, index);
    if (!f)
        return false;
    // The outer lock covers both writes, so the nested accesses in WriteMemo and WriteFieldBytes
    // leave the release to this one.
    CWriteAccess access(handle);
    if (!access || record < 0 || record > handle.RecordCount())
        return false;
    // The block number is read from the field in the record buffer, not from the record in the
    // file.
    uint32_t block = FieldBlock(handle, index);
    // The memo text goes first, and then the number of the block it landed in is written into that
    // record's field in the file.
    return WriteMemo(handle, block, text) && WriteFieldBytes(handle, record, index, BlockNumberText(*f, block));
}

namespace {

bool TakeLock(DbfHandle& handle, bool holdWrites)
{
    // A lock already held counts as taken, so nested accesses nest without taking it again.
    if (handle.locked)
        return true;
    if (!handle.stream)
        return false;
    handle.locked = LockFileForWrite(*handle.stream);
    if (!handle.locked)
        return false;
    // What other programs appended is counted before anything is written;
    // appends of this handle that the header does not count yet stand.
    if (!handle.headerPending && !DbfRefreshHeader(handle)) {
        // The refusal releases the file again, so a failed refresh never leaves the table locked.
        DbfUnlock(handle);
        AppMessageBox(1030, MB_OK | MB_ICONWARNING);
        return false;
    }
    // DbfLock asks the stream to hold writes until DbfUnlock, while a per-operation CWriteAccess
    // does not.
    if (holdWrites)
        handle.stream->HoldWrites();
    return true;
}

} // namespace

bool DbfLock(DbfHandle& handle)
{
    return TakeLock(handle, true);
}

bool DbfUnlock(DbfHandle& handle)
{
    if (!handle.locked)
        return true;
    // Held writes are sent while the lock is still held, so other programs never see a
    // half-written state; a send failure still lets the lock go.
    const bool written = DbfSendWrites(handle);
    handle.stream->ReleaseWrites();
    // Others may delete the record once the lock goes.
    handle.recordHeldSinceRead = -1;
    // If the file lock cannot be released, the handle stays locked and the answer is false.
    if (!UnlockFileForWrite(*handle.stream))
        return false;
    handle.locked = false;
    return written;
}

namespace {

// Writes were lost: the file's count holds.
void CountWhatTheFileHas(DbfHandle& handle)
{
    // headerPending is cleared so the header really is reread; any count raised by lost appends
    // falls back to the file's. The refresh result is ignored.
    handle.readAhead.clear();
    handle.headerPending = false;
    DbfRefreshHeader(handle);
}

} // namespace

bool DbfSendWrites(DbfHandle& handle)
{
    // No stream, or a flush that works, counts as success.
    if (!handle.stream || handle.stream->Flush())
        return true;
    handle.writeFailed = true;
    // The count is set back to what the file holds, since appends in the lost writes never
    // arrived.
    CountWhatTheFileHas(handle);
    return false;
}

void DbfDropWrites(DbfHandle& handle)
{
    // Nothing waiting means nothing to drop, and the count stays as it is.
    if (!handle.stream || handle.stream->WritesWaiting() == 0)
        return;
    handle.stream->DropWrites();
    CountWhatTheFileHas(handle);
}

bool DbfReadMemo(const DbfHandle& handle, int index, std::string& text)
{
    // The text is cleared first, so every false answer leaves it empty: no memo file, a blank or
    // unusable block number, or a failed read.
    text.clear();
    const uint32_t block = FieldBlock(handle, index);
    if (!handle.memo || block == 0 || !MemoRead(*handle.memo, block, text))
        return false;
    if (ConvertsText(handle))
        text = CodePageToCp1257(handle.codePage, text);
    return true;
}
