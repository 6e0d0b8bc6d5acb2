/*
 * Wraps one open engine table handle and keeps a record cursor of its own. m_current names the
 * record in the engine's buffer, or -1, and m_appending marks a blank record that is not yet in
 * the file. Moves fill the buffer through the engine, and field getters and setters work on that
 * buffer by index, with captions and hidden fields taken from optional alias and hidden lists.
 * Writes go through AtCurrentRecord, which points the engine at m_current and then restores a
 * scan's position. A compiled filter limits what NextRecord and the record copies keep, and SaveAs
 * writes temporary files that replace the target only on full success.
 */
#include "core/DbfTable.h"

#include "core/DateSerial.h"
#include "core/DbfFieldInfoArray.h"
#include "core/Expr.h"
#include "core/FileUtil.h"
#include "core/LatLonText.h"
#include "platform/Codepage.h"
#include "platform/FileReplacement.h"
#include "platform/NumberText.h"
#include "platform/Path.h"
#include "platform/Stream.h"
#include "platform/Strings.h"
#include "platform/UserServices.h"
#include "platform/WriteBehindStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Progress is reported, and cancelling is checked, once per this many records.
constexpr int kProgressEvery = 4096;
// "Lauko "%1" reikšmės įrašyti negalima: failo ženklų lentelėje ("%2") nėra kai kurių jos ženklų."
constexpr int kTextNotInCodePage = 1165;

// Lowers only A–Z; all other bytes, including letters above 127, stay as they are.
char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Trims spaces only, not tabs; an all-blank text gives an empty view.
std::string_view TrimBlanks(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Reads a signed whole number after optional blanks; false when none stands there.
bool ReadInt(std::string_view text, size_t& i, int& value)
{
    // Skips spaces and the control characters tab through carriage return.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    // A sign with no digits after it still moves i past the sign but returns false.
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    const size_t first = i;
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = std::min(v * 10 + (text[i] - '0'), 1000000000LL);
    value = static_cast<int>(negative ? -v : v);
    return i > first;
}

// "y-m-d h:m:s" as a date with the time of day; the time may be missing.
bool ParseDateTimeText(std::string_view text, double& date)
{
    // kSeparators[k] is the character expected after part k. For the blank after the day, nothing
    // is consumed, because ReadInt skips blanks itself.
    static const char kSeparators[] = {'-', '-', ' ', ':', ':'};
    int parts[6] = {};
    int count = 0;
    size_t i = 0;
    // Stops at the first missing number or wrong separator. Parts not reached stay 0, and any text
    // after the parsed parts is ignored.
    while (count < 6 && ReadInt(text, i, parts[count])) {
        ++count;
        if (count == 6)
            break;
        const char separator = kSeparators[count - 1];
        if (separator == ' ')
            continue; // any blanks, or none
        if (i >= text.size() || text[i] != separator)
            break;
        ++i;
    }
    // At least year, month and day are needed, so "2021-03" fails.
    if (count < 3 || !IsValidCalendarDate(parts[0], parts[1], parts[2]))
        return false;
    if (parts[3] < 0 || parts[3] > 23 || parts[4] < 0 || parts[4] > 59 || parts[5] < 0 || parts[5] > 59)
        return false;
    // Example: "2021-03-04 06:00:00" gives the serial of the date plus 21600/86400 = 0.25.
    date = DateToSerial(parts[0], parts[1], parts[2]) + (parts[3] * 3600 + parts[4] * 60 + parts[5]) / 86400.0;
    return true;
}

} // namespace

CDbfTable::CDbfTable() = default;

CDbfTable::~CDbfTable()
{
    Close();
}

// ---------------------------------------------------- opening and closing

bool CDbfTable::Open(const std::string& path)
{
    // Any table already open is closed first, so a failed open leaves this object with no table.
    Close();
    m_handle = DbfOpen(path);
    if (!m_handle) {
        // The failure is shown to the user here; callers only see false.
        AppMessageBoxArg(1007, path);
        return false;
    }
    // The code page comes from the file beside the table, when there is one.
    DbfTakeCodePageBeside(*m_handle, path);
    // A damaged table is reported but stays open, and the call still succeeds.
    if (m_handle->damaged)
        AppMessageBox(1030);
    return true;
}

bool CDbfTable::Create(const std::string& path, const CDbfFieldInfo* fields, const std::string& shownPath)
{
    Close();
    // An empty path gives a table built from the fields with no file behind it, and no message on
    // failure.
    m_handle = path.empty() ? DbfNewFromFields(fields) : DbfCreate(path, fields);
    if (!m_handle) {
        if (!path.empty())
            AppMessageBoxArg(1007, shownPath.empty() ? path : shownPath);
        return false;
    }
    // The file it replaces keeps its ".cpg": the new text goes in that code page.
    if (!shownPath.empty() && EndsWithNoCase1257(shownPath, ".dbf")) {
        std::string name;
        const TextCodePage page = DbfCodePageBeside(shownPath, &name);
        DbfSetCodePage(*m_handle, page, std::move(name));
    }
    return true;
}

bool CDbfTable::CanStoreText(int index, std::string_view text) const
{
    const DbfField* f = Field(index);
    // Only character and memo fields are checked; a missing field or any other type passes as
    // storable.
    if (!f || (f->type != 'C' && f->type != 'M') || DbfCanStoreText(*m_handle, text))
        return true;
    AppMessageBox(LoadStringArgs(kTextNotInCodePage, GetFieldCaption(index), m_handle->codePageName),
                  MB_OK | MB_ICONWARNING, kTextNotInCodePage);
    return false;
}

bool CDbfTable::CreateFromInfoArray(const std::string& path, const CDbfFieldInfoArray& infos)
{
    // The field array ends with an entry whose name is empty, which is added after the copied
    // fields.
    std::vector<CDbfFieldInfo> fields(static_cast<size_t>(infos.GetSize()) + 1);
    for (int i = 0; i < infos.GetSize(); ++i) {
        CDbfFieldInfo& f = fields[static_cast<size_t>(i)];
        f = infos[i];
        // Forces a terminator in case the name fills its buffer, then upper-cases it in code page
        // 1257.
        f.name[sizeof f.name - 1] = '\0';
        for (char& c : f.name)
            c = static_cast<char>(Cp1257ToUpper(static_cast<unsigned char>(c)));
    }
    fields.back().Set("", 0, 0, 0);
    return Create(path, fields.data());
}

void CDbfTable::Close()
{
    // The filter points into the record buffer: it goes first.
    m_filter.reset();
    DbfClose(m_handle);
    // -1 means no record is current.
    m_current = -1;
    m_appending = false;
}

const std::string& CDbfTable::GetPath() const
{
    // A static empty string lets the reference stay valid when no table is open.
    static const std::string kNone;
    return m_handle ? m_handle->path : kNone;
}

int CDbfTable::GetRecordCount() const
{
    return m_handle ? m_handle->RecordCount() : 0;
}

int CDbfTable::GetFieldCount() const
{
    return m_handle ? m_handle->FieldCount() : 0;
}

bool CDbfTable::IsDeleted() const
{
    return m_handle && m_handle->IsDeleted();
}

// ------------------------------------------------------ moving and reading

void CDbfTable::SetCurrent(int n)
{
    m_current = n;
    // Any move to a record makes it a file record, so appending ends.
    m_appending = false;
}

bool CDbfTable::GoToRecord(int n)
{
    if (!m_handle)
        return false;
    // A record already current is not read again, so changes in the buffer survive; Reread forces
    // a fresh read.
    if (n == m_current)
        return true;
    // On failure the buffer may hold part of a record.
    SetCurrent(DbfReadRecord(*m_handle, n) ? n : -1);
    return m_current == n;
}

bool CDbfTable::Reread()
{
    if (!m_handle || m_current < 0)
        return false;
    if (m_appending) {
        // A record being appended has no copy in the file, so rereading it means blanking its
        // RecordLength bytes.
        std::fill(m_handle->record.begin(), m_handle->record.begin() + m_handle->RecordLength(), ' ');
        return true;
    }
    const int n = m_current;
    SetCurrent(DbfReadRecord(*m_handle, n) ? n : -1);
    return m_current == n;
}

bool CDbfTable::ReadRecordAhead(int n, int reach)
{
    if (!m_handle)
        return false;
    if (n == m_current)
        return true;
    SetCurrent(DbfReadRecordAhead(*m_handle, n, reach) ? n : -1);
    return m_current == n;
}

bool CDbfTable::HoldsRecord(int n) const
{
    return n == m_current || (m_handle && DbfHoldsRecord(*m_handle, n));
}

// Moves only the engine; m_current is left as it was.
bool CDbfTable::SetPosition(int n)
{
    return m_handle && DbfGoTo(*m_handle, n);
}

bool CDbfTable::NextRecord()
{
    if (m_handle) {
        while (DbfReadNextUndeleted(*m_handle)) {
            // The engine stands on the record after the one it read.
            SetCurrent(m_handle->current - 1);
            if (!m_filter || m_filter->EvalBool())
                return true;
        }
    }
    SetCurrent(-1);
    return false;
}

void CDbfTable::AppendBlank()
{
    if (!m_handle)
        return;
    DbfAppendBlank(*m_handle);
    // The blank record goes to the file only through WriteRecord, which appends it because
    // m_appending is set.
    m_current = m_handle->current;
    m_appending = true;
}

bool CDbfTable::StartMemoryRecord(int n)
{
    // Only a table with no stream behind it (one built from fields alone) takes records this way.
    if (!m_handle || m_handle->stream)
        return false;
    DbfAppendBlank(*m_handle);
    // m_current takes the caller's number directly, so m_appending keeps its earlier value.
    m_current = n;
    return true;
}

// ------------------------------------------------------------ field access

const DbfField* CDbfTable::Field(int index) const
{
    return m_handle && index >= 0 && index < m_handle->FieldCount() ? &m_handle->fields[static_cast<size_t>(index)]
                                                                      : nullptr;
}

int CDbfTable::FindField(std::string_view name) const
{
    if (!m_handle)
        return -1;
    // A field name is tried first; only when none matches are the alias captions searched.
    const int index = DbfFindField(*m_handle, name);
    if (index >= 0 || !m_aliases)
        return index;
    // Captions are matched exactly, letter case included.
    for (const auto& [field, caption] : *m_aliases)
        if (caption == name)
            return DbfFindField(*m_handle, field);
    return -1;
}

char CDbfTable::GetFieldType(int index) const
{
    const DbfField* f = Field(index);
    return f ? f->type : '\0';
}

int CDbfTable::GetFieldLength(int index) const
{
    const DbfField* f = Field(index);
    return f ? f->length : 0;
}

int CDbfTable::GetFieldDecimals(int index) const
{
    const DbfField* f = Field(index);
    return f ? f->decimals : 0;
}

std::string CDbfTable::GetFieldName(int index) const
{
    const DbfField* f = Field(index);
    if (!f)
        return {};
    // The name may fill its buffer with no terminator, so its length is bounded.
    std::string name(f->name, strnlen(f->name, sizeof f->name));
    // The first character stays as stored and the rest go to lower case: "KODAS" becomes "Kodas".
    std::transform(name.begin() + (name.empty() ? 0 : 1), name.end(), name.begin() + (name.empty() ? 0 : 1),
                   AsciiLower);
    return name;
}

std::string CDbfTable::GetFieldTitle(int index) const
{
    std::string title = GetFieldName(index);
    // Makes sure the first letter is upper case even when the name was stored in lower case.
    if (!title.empty() && title[0] >= 'a' && title[0] <= 'z')
        title[0] = static_cast<char>(title[0] - 'a' + 'A');
    return title;
}

std::string CDbfTable::GetFieldCaption(int index) const
{
    std::string name = GetFieldName(index);
    if (m_aliases) {
        // Aliases are looked up by the form GetFieldName gives, first letter as stored and the
        // rest lower case.
        if (const std::string* caption = m_aliases->Find(name))
            return *caption;
    }
    return name;
}

bool CDbfTable::IsFieldShown(int index) const
{
    const DbfField* f = Field(index);
    if (!f || !m_hidden)
        return true;
    const std::string_view name(f->name, strnlen(f->name, sizeof f->name));
    // A field is hidden when its name matches any entry, ignoring case in code page 1257.
    return std::none_of(m_hidden->begin(), m_hidden->end(),
                        [&](const std::string& hidden) { return EqualsNoCase1257(hidden, name); });
}

int CDbfTable::GetFieldText(int index, std::string& text, size_t size) const
{
    text.clear();
    // size counts a terminator as a C buffer would, so at most size - 1 characters are kept.
    if (!Field(index) || size == 0)
        return 0;
    const std::string display = DbfGetDisplayText(*m_handle, index);
    std::string_view view(display);
    // Leading blanks go before cutting and trailing ones after: "  abc  " with size 3 gives "ab".
    view.remove_prefix(std::min(view.find_first_not_of(' '), view.size()));
    text.assign(view.substr(0, size - 1));
    TrimTrailingBlanks(text);
    return static_cast<int>(text.size());
}

bool CDbfTable::GetFieldString(int index, std::string& text) const
{
    text.clear();
    if (!Field(index))
        return false;
    text.assign(TrimBlanks(DbfGetDisplayText(*m_handle, index)));
    return true;
}

bool CDbfTable::GetMemo(int index, std::string& text) const
{
    text.clear();
    return Field(index) && DbfReadMemo(*m_handle, index, text);
}

bool CDbfTable::GetMemoLines(int index, std::vector<std::string>& lines) const
{
    lines.clear();
    std::string text;
    if (!GetMemo(index, text)) {
        // Even on failure one empty line is left, so callers may always use front(), as
        // GetRecordLines does.
        lines.emplace_back();
        return false;
    }
    SplitLines(text, lines);
    if (lines.empty())
        lines.emplace_back();
    return true;
}

bool CDbfTable::GetDate(int index, double& date) const
{
    date = 0;
    const DbfField* f = Field(index);
    if (!f)
        return false;
    const std::string raw = DbfGetString(*m_handle, index);
    if (f->type == 'D') {
        CCalendarDate d;
        // Only the first 8 characters of a date field are parsed.
        if (raw.size() < 8 || !ParseDbfDate(std::string_view(raw).substr(0, 8), d))
            return false;
        date = DateToSerial(d.year, d.month, d.day);
        return true;
    }
    if (f->type == 'C') {
        // A character field counts as a date when it reads as "y-m-d", optionally followed by a
        // time.
        if (ParseDateTimeText(raw, date))
            return true;
        // A failed parse may have left nothing useful, so date is reset to 0 for every false
        // return.
        date = 0;
    }
    return false;
}

std::vector<CDbfFieldInfo> CDbfTable::GetFieldInfos() const
{
    if (!m_handle) {
        // With no table, the list holds only the terminating empty entry.
        std::vector<CDbfFieldInfo> empty(1);
        empty.back().Set("", 0, 0, 0);
        return empty;
    }
    return DbfFieldList(*m_handle);
}

void CDbfTable::GetRecordLines(std::vector<std::string>& lines) const
{
    lines.clear();
    std::string value;
    std::vector<std::string> memo;
    for (int i = 0; i < GetFieldCount(); ++i) {
        if (!IsFieldShown(i))
            continue;
        const std::string caption = GetFieldCaption(i);
        if (GetFieldType(i) != 'M') {
            GetFieldString(i, value);
            // Each shown field gives one line: caption, a tab, then the trimmed value.
            lines.push_back(caption + "\t" + value);
            continue;
        }
        GetMemoLines(i, memo);
        lines.push_back(caption + "\t" + memo.front());
        // The remaining memo lines start with a tab, so they line up under the value column.
        for (size_t k = 1; k < memo.size(); ++k)
            lines.push_back("\t" + memo[k]);
    }
}

// ----------------------------------------------------------------- storing

bool CDbfTable::SetField(int index, std::string_view text)
{
    const DbfField* f = Field(index);
    if (!f)
        return false;
    switch (f->type) {
    case 'F':
    case 'N':
        // Numeric text is converted with AtofC and stored as a number.
        return DbfPutDouble(*m_handle, index, AtofC(text));
    case 'M':
        return DbfPutMemo(*m_handle, index, text);
    default:
        return DbfPutString(*m_handle, index, text);
    }
}

bool CDbfTable::SetFieldLong(int index, long value)
{
    return Field(index) && DbfPutLong(*m_handle, index, value);
}

bool CDbfTable::SetFieldDouble(int index, double value)
{
    return Field(index) && DbfPutDouble(*m_handle, index, value);
}

bool CDbfTable::SetCoordinate(int index, double value, bool longitude)
{
    const DbfField* f = Field(index);
    if (!f)
        return false;
    if (f->type == 'F' || f->type == 'N')
        return DbfPutDouble(*m_handle, index, value);
    if (f->type != 'C')
        return false;
    // The compact forms DDDLMMSS, DDDLMMSS.s and DDDLMMSS.ss: the most precise
    // that the field holds whole.
    std::string text;
    // Tries the most precise form first and keeps the first one that fits the field. If none fits,
    // the least precise form is stored anyway and the call returns false. A value that is not
    // finite stores an empty text.
    for (int form = 3; form >= 1 && std::isfinite(value); --form) {
        if (longitude)
            FormatLongitudeText(value, 0, form, text);
        else
            FormatLatitudeText(0, value, form, text);
        if (static_cast<int>(text.size()) <= f->length)
            break;
    }
    DbfPutString(*m_handle, index, text);
    return !text.empty() && static_cast<int>(text.size()) <= f->length;
}

bool CDbfTable::SetLongitude(int index, double x)
{
    return SetCoordinate(index, x, true);
}

bool CDbfTable::SetLatitude(int index, double y)
{
    return SetCoordinate(index, y, false);
}

void CDbfTable::CopyRecordFrom(const CDbfTable& other)
{
    if (m_handle && other.m_handle)
        DbfCopyMatchingFields(*m_handle, *other.m_handle);
}

bool CDbfTable::CopyFieldFrom(const CDbfTable& other, int index, int otherIndex)
{
    return m_handle && other.m_handle && DbfCopyField(*m_handle, *other.m_handle, index, otherIndex);
}

// ----------------------------------------------------------------- writing

// Runs a write of the engine's current record with the engine on this
// table's current record, then puts a scan's position back. An appended
// record becomes current under the number the engine gave it.
template <class Write>
bool CDbfTable::AtCurrentRecord(Write write)
{
    if (!m_handle || m_current < 0)
        return false;
    DbfHandle& h = *m_handle;
    // Saves the engine's own position, which may belong to a scan that is still going on.
    const int cursor = h.current;
    const int flags = h.flags;
    h.current = m_current;
    // kDbfPastLast makes the engine append the record instead of overwriting one.
    h.flags = m_appending ? kDbfPastLast : 0;
    const bool done = write(h);
    const int written = h.current;
    // The old position is restored only when it was another record. When the engine already stood
    // on this record, it keeps wherever the write left it.
    if (cursor != m_current) {
        h.current = cursor;
        h.flags = flags;
    }
    if (done)
        SetCurrent(written);
    return done;
}

bool CDbfTable::WriteRecord()
{
    if (m_handle)
        m_handle->refusedDeletedInFile = false;
    if (AtCurrentRecord([](DbfHandle& h) { return DbfWriteCurrent(h); }))
        return true;
    // The engine asked the file under the lock whether another program deleted it.
    if (m_handle && m_handle->refusedDeletedInFile)
        AppMessageBox(1141, MB_OK | MB_ICONWARNING);
    else
        AppMessageBox(1045);
    return false;
}

bool CDbfTable::RefuseIfDeletedInFile(int n) const
{
    // Returns true when the write must be refused, after warning the user.
    if (!m_handle || !DbfRecordDeletedInFile(*m_handle, n))
        return false;
    AppMessageBox(1141, MB_OK | MB_ICONWARNING);
    return true;
}

bool CDbfTable::DeleteRecord(bool write)
{
    if (!AtCurrentRecord([](DbfHandle& h) { return DbfDeleteCurrent(h); }))
        return false;
    // With write set, the deletion mark also goes to the file; otherwise it stays only in the
    // buffer.
    return !write || WriteRecord();
}

bool CDbfTable::WriteFieldAt(int n, int index, std::string_view text)
{
    const DbfField* f = Field(index);
    if (!f || RefuseIfDeletedInFile(n))
        return false;
    // A memo text reuses the blocks its record names: that record must be in the buffer.
    if (f->type == 'M' && n != m_current && !GoToRecord(n))
        return false;
    if (n == m_current) {
        // The buffer takes the value too, so a later WriteRecord keeps it.
        const bool stored = SetField(index, text);
        return DbfWriteFieldString(*m_handle, n, index, DbfGetString(*m_handle, index)) && stored;
    }
    if (f->type == 'F' || f->type == 'N')
        return DbfWriteFieldDouble(*m_handle, n, index, AtofC(text));
    return DbfWriteFieldString(*m_handle, n, index, text);
}

bool CDbfTable::DeleteRecordAt(int n)
{
    if (!m_handle || !DbfDeleteRecordAt(*m_handle, n))
        return false;
    if (n == m_current)
        m_handle->record[0] = '*';
    return true;
}

bool CDbfTable::CopyRecords(DbfHandle& target, bool allRecords, IProgress* progress)
{
    DbfHandle& h = *m_handle;
    const int count = h.RecordCount();
    if (progress) {
        progress->SetRange(0, count);
        progress->SetPos(0);
    }
    // One lock for the whole copy instead of one per record.
    if (!DbfLock(target)) {
        AppMessageBox(1045);
        return false;
    }
    // Records that go over byte for byte go in runs, a few large writes in
    // place of one a record; what the filter or a memo must see goes one by one.
    if (!m_filter && DbfCopiesRecordsAsTheyAre(target, h))
        return CopyRecordRuns(target, allRecords, progress);
    DbfGoTop(h);
    for (int n = 0; n < count; ++n) {
        // Every record is read, deleted ones included; a failed read ends the copy with message
        // 1028.
        if (!DbfReadNext(h)) {
            SetCurrent(-1);
            AppMessageBox(1028);
            return false;
        }
        // The record is made current so the filter expression reads its fields.
        SetCurrent(n);
        // Deleted records are skipped unless allRecords is set.
        if ((allRecords || !h.IsDeleted()) && (!m_filter || m_filter->EvalBool()) && !DbfAppendCopy(target, h)) {
            AppMessageBox(1045);
            return false;
        }
        if (progress && (n + 1) % kProgressEvery == 0) {
            progress->SetPos(n + 1);
            if (progress->CheckCancel())
                return false;
        }
    }
    // The records held back go out with the lock.
    if (!DbfFlush(target) || !DbfUnlock(target)) {
        AppMessageBox(1045);
        return false;
    }
    return true;
}

bool CDbfTable::CopyRecordRuns(DbfHandle& target, bool allRecords, IProgress* progress)
{
    DbfHandle& h = *m_handle;
    const int count = h.RecordCount();
    // Copies as many records as fit in kDbfRunBytes at a time, and at least one.
    const int run = std::max(1, kDbfRunBytes / std::max(1, h.RecordLength()));
    std::vector<char> buffer;
    for (int n = 0; n < count;) {
        const int take = std::min(run, count - n);
        const DbfRunCopy copied = DbfAppendRecordRun(target, h, n, take, allRecords, buffer);
        if (!copied.read) {
            SetCurrent(-1);
            AppMessageBox(1028);
            return false;
        }
        if (!copied.written) {
            AppMessageBox(1045);
            return false;
        }
        n += take;
        // Reports whenever n crosses a multiple of kProgressEvery, and at the end. For example,
        // going from 4000 to 4200 reports, because 4200/4096 is 1 and 4000/4096 is 0.
        if (progress && (n / kProgressEvery != (n - take) / kProgressEvery || n == count)) {
            progress->SetPos(n);
            if (progress->CheckCancel())
                return false;
        }
    }
    // The source stands as a copy one record at a time leaves it: past its last record.
    if (count > 0 && DbfGoTo(h, count - 1) && DbfReadNext(h))
        SetCurrent(count - 1);
    if (!DbfFlush(target) || !DbfUnlock(target)) {
        AppMessageBox(1045);
        return false;
    }
    return true;
}

bool CDbfTable::SaveAs(const std::string& path, bool allRecords, bool overwrite, IProgress* progress)
{
    // The file's own folder is made when missing (one level).
    const size_t separator = path.find_last_of("\\/");
    // A separator within the first three characters, as in "C:\name", names a root, and no folder
    // is made for it.
    if (separator != std::string::npos && separator > 2) {
        const std::string folder = path.substr(0, separator);
        if (!PathExists(folder))
            MakeFolder(folder);
    }
    if (!overwrite && PathExists(path)) {
        AppMessageBoxArg(1074, path);
        return false;
    }
    if (!m_handle)
        return false;

    const std::vector<CDbfFieldInfo> fields = DbfFieldList(*m_handle);
    const bool hasMemo = std::any_of(fields.begin(), fields.end(), [](const CDbfFieldInfo& f) { return f.type == 'M'; });
    // The memo file lies beside the table written: a link's target, not the link.
    const std::string memoPath =
        hasMemo ? FindSiblingByExtension(FromNativePath(ResolveWriteTarget(path)), "FPT") : std::string();
    // Replacing the table's own files would destroy what is being copied.
    const DbfMemoFile* ownMemo = m_handle->memo.get();
    if (IsSameFile(path, m_handle->path) || (hasMemo && ownMemo && IsSameFile(memoPath, ownMemo->path))) {
        AppMessageBoxArg(1027, path);
        return false;
    }

    // Written beside the target under temporary names and renamed at the end.
    std::string tempTable, tempMemo;
    // Both temporary files are created beside their targets; the memo file is created only when
    // the table file could be.
    std::unique_ptr<CFileStream> tableStream = BeginAtomicWrite(path, &tempTable);
    std::unique_ptr<CFileStream> memoStream = tableStream && hasMemo ? BeginAtomicWrite(memoPath, &tempMemo) : nullptr;
    // Raw pointers are kept for Sync: the target handle owns the streams until DbfClose, and the
    // pointers are valid only until then.
    CFileStream* const tableFile = tableStream.get();
    CFileStream* const memoFile = memoStream.get();
    std::unique_ptr<DbfHandle> target;
    if (tableStream && (memoStream || !hasMemo))
        target = DbfCreateStream(std::make_unique<CWriteBehindStream>(std::move(tableStream)), std::move(memoStream),
                                 fields.data(), path);
    // These resets close the temporary streams only when DbfCreateStream did not take them.
    tableStream.reset();
    memoStream.reset();
    if (!target)
        AppMessageBoxArg(1027, path);

    const bool copied = target && CopyRecords(*target, allRecords, progress);
    const int records = copied ? target->RecordCount() : 0;
    bool done = copied && tableFile->Sync() && (!memoFile || memoFile->Sync());
    DbfClose(target);
    // After closing, the temporary table is checked to really hold the number of records copied.
    done = done && DbfFileHoldsRecords(tempTable, records);
    // Another program with the old table open would go on appending to a
    // file that loses its name: the save waits until it lets go, and
    // refuses when it does not. Held in the order the openers take them.
    CFilesHeldAlone held;
    // A failed copy skips holding: alone is then true, and done already decides the result.
    const bool alone = !done || held.Hold(hasMemo ? std::vector<std::string>{path, memoPath}
                                                  : std::vector<std::string>{path});
    if (!alone)
        held.ShowFailure();
    // The new table and its memo file take their names as one change, so
    // a failure leaves the old pair as it was.
    CFileReplacement replacement;
    // Temporary files are registered even after a failure, so that Discard can remove them.
    if (!tempMemo.empty())
        replacement.Replace(tempMemo, memoPath);
    if (!tempTable.empty())
        replacement.Replace(tempTable, path);
    done = done && alone && replacement.Commit();
    // Message 1027 appears only when no earlier step has already told the user why the save
    // failed.
    if (copied && alone && !done && !replacement.FailureTold())
        AppMessageBoxArg(1027, path);
    if (!done)
        replacement.Discard();
    return done;
}

// ------------------------------------------------------------------ filter

bool CDbfTable::SetFilter(std::string_view text)
{
    // The text is kept even when it does not compile, and a failed compile leaves no filter at
    // all.
    m_filterText.assign(text);
    m_filter.reset();
    if (text.empty())
        return true;
    // The expression is built on this table, so it reads the fields of the current record buffer.
    auto filter = std::make_unique<CExpr>(this, text);
    filter->RequireLogical();
    if (!filter->IsCompiled() || filter->GetErrorCode() != 0)
        return false;
    m_filter = std::move(filter);
    return true;
}
