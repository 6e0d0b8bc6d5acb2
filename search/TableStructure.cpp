#include "search/TableStructure.h"

#include "core/DbfEngine.h"
#include "core/DbfFieldInfoArray.h"
#include "core/FileUtil.h"
#include "platform/Codepage.h"
#include "platform/FileReplacement.h"
#include "platform/NumberText.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/Stream.h"
#include "platform/Strings.h"
#include "platform/UserServices.h"
#include "shell/FieldText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

constexpr int kBadName = 1047;
constexpr int kBadCharSize = 1048;
constexpr int kBadNumericSize = 1049;
constexpr int kBadDecimals = 1050;
constexpr int kCannotOpen = 1007;
constexpr int kCannotCreate = 1027;
constexpr int kReadError = 1028;
constexpr int kReadOnly = 1044;
constexpr int kWriteError = 1045;
constexpr int kAskRebuild = 2004;
constexpr int kReplaceFailed = 1171;

constexpr char kUnreadableRecords[] =
    "Nepavyko perskaityti įrašų: %d. Jų vietose įrašyti tušti įrašai, pažymėti kaip pašalinti.";

constexpr size_t kMaxNameLength = 10;
constexpr int kMaxCharSize = 254;
constexpr int kMaxNumericSize = 20;

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsNameChar(char c)
{
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

// A whole number typed in an edit, blanks around it allowed; false for
// anything else.
bool ReadTypedInt(std::string_view text, int& value)
{
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    text = text.substr(0, text.find_last_not_of(' ') + 1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// "Name" for "NAME" (letters, digits and "_" only): the table engine
// writes names upper-cased anyway.
std::string TitleCase(std::string_view upper)
{
    std::string name(upper);
    for (size_t i = 1; i < name.size(); ++i)
        if (name[i] >= 'A' && name[i] <= 'Z')
            name[i] = static_cast<char>(name[i] - 'A' + 'a');
    return name;
}

// The block number a memo field names; 0 for none.
long MemoBlock(const DbfHandle& table, int index)
{
    return DbfIsBlank(table, index) ? 0 : DbfGetLong(table, index);
}

// A failed write said with its file and reason where the stream knows them.
void ShowWriteError()
{
    if (!ShowWriteFailure())
        AppMessageBox(kWriteError);
}

} // namespace

// ------------------------------------------------------------ one field

int FixedFieldLength(char type)
{
    switch (type) {
    case 'M':
        return 10;
    case 'L':
        return 1;
    case 'D':
        return 8;
    default:
        return 0;
    }
}

char ShownFieldType(char type)
{
    return type == 'F' ? 'N' : type;
}

int CheckFieldDesc(std::string_view name, char type, std::string_view sizeText, std::string_view decimalsText,
                   CDbfFieldInfo& field, FieldDescControl& focus)
{
    const std::string upper = ToUpper1257(name);
    if (upper.empty() || upper.size() > kMaxNameLength || !(IsAsciiLetter(upper[0]) || upper[0] == '_') ||
        !std::all_of(upper.begin(), upper.end(), IsNameChar)) {
        focus = FieldDescControl::Name;
        return kBadName;
    }
    int size = FixedFieldLength(type);
    int decimals = 0;
    if (type == 'C') {
        if (!ReadTypedInt(sizeText, size) || size < 1 || size > kMaxCharSize) {
            focus = FieldDescControl::Size;
            return kBadCharSize;
        }
    } else if (type == 'N' || type == 'F') {
        if (!ReadTypedInt(sizeText, size) || size < 1 || size > kMaxNumericSize) {
            focus = FieldDescControl::Size;
            return kBadNumericSize;
        }
        if (!ReadTypedInt(decimalsText, decimals) || decimals < 0 || (decimals > 0 && decimals > size - 2)) {
            focus = FieldDescControl::Decimals;
            return kBadDecimals;
        }
    } else if (size == 0) {
        focus = FieldDescControl::Name;
        return kBadName;
    }
    field.Set(TitleCase(upper), type, static_cast<unsigned>(size), static_cast<unsigned>(decimals));
    return 0;
}

// ------------------------------------------------------- the field list

bool CTableStructure::Load(const std::string& path)
{
    CDbfFieldInfoArray infos;
    if (!infos.LoadFromFile(path))
        return false;
    m_rows.clear();
    for (int i = 0; i < infos.GetSize(); ++i)
        m_rows.push_back({infos[i], i});
    m_canApply = false;
    return true;
}

int CTableStructure::FindName(std::string_view name, int except) const
{
    for (int row = 0; row < GetCount(); ++row)
        if (row != except && EqualsNoCase1257(m_rows[static_cast<size_t>(row)].info.name, name))
            return row;
    return -1;
}

void CTableStructure::Add(const CDbfFieldInfo& info)
{
    Insert(GetCount(), info);
}

void CTableStructure::Insert(int before, const CDbfFieldInfo& info)
{
    const int at = before >= 0 && before < GetCount() ? before : GetCount();
    m_rows.insert(m_rows.begin() + at, CStructureRow{info, -1});
    m_canApply = true;
}

void CTableStructure::Edit(int row, const CDbfFieldInfo& info)
{
    if (row < 0 || row >= GetCount())
        return;
    m_rows[static_cast<size_t>(row)].info = info;
    m_canApply = true;
}

void CTableStructure::Remove(std::vector<int> rows)
{
    // From the last, so the rows before keep their places.
    std::sort(rows.rbegin(), rows.rend());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    bool removed = false;
    for (const int row : rows) {
        if (row < 0 || row >= GetCount())
            continue;
        m_rows.erase(m_rows.begin() + row);
        removed = true;
    }
    if (removed)
        m_canApply = !m_rows.empty();
}

std::vector<std::string> CTableStructure::RowTexts(const CStructureRow& row)
{
    const CDbfFieldInfo& f = row.info;
    const bool numeric = f.type == 'F' || f.type == 'N';
    return {std::string(f.name, strnlen(f.name, sizeof f.name)), std::string(1, f.type), std::to_string(f.length),
            numeric ? std::to_string(f.decimals) : std::string()};
}

// --------------------------------------------------------- the rebuild

namespace {

// A UTF-8 text cut to a narrower field: the bytes of the character the cut
// split are blanked, so the field ends with a whole one.
void KeepWholeCharacters(DbfHandle& newTable, int to, const DbfHandle& oldTable, int from)
{
    const std::string text = DbfGetString(oldTable, from);
    const size_t width = static_cast<size_t>(newTable.fields[static_cast<size_t>(to)].length);
    if (text.size() <= width)
        return;
    char* bytes = DbfFieldPtr(newTable, to);
    std::fill(bytes + CodePageFitLength(TextCodePage::kUtf8, text, width), bytes + width, ' ');
}

} // namespace

bool CopyIntoStructure(DbfHandle& oldTable, DbfHandle& newTable, const std::vector<CStructureRow>& rows,
                       int& unreadable)
{
    // The text is copied byte for byte, in whatever code page the table's
    // ".cpg" names.
    const bool utf8 = !oldTable.path.empty() && DbfCodePageBeside(oldTable.path) == TextCodePage::kUtf8;
    unreadable = 0;
    // One lock for the whole copy instead of one per record.
    if (!DbfLock(newTable)) {
        ShowWriteError();
        return false;
    }
    const auto fail = [&newTable](int message) {
        DbfUnlock(newTable);
        if (message == kWriteError)
            ShowWriteError();
        else
            AppMessageBox(message);
        return false;
    };
    const int count = oldTable.RecordCount();
    std::string memo;
    // Records made go out in runs of about a megabyte, not one write each,
    // where the new table keeps its text as the buffer has it.
    const bool inRuns = newTable.codePage == TextCodePage::kCp1257;
    CDbfRecordRun run(newTable);
    for (int n = 0; n < count; ++n) {
        const bool read = DbfReadRecordAhead(oldTable, n) || DbfReadRecord(oldTable, n);
        DbfAppendBlank(newTable);
        if (!read) {
            // Its place kept, so later records keep their numbers (and a
            // GDB layer's attributes their objects).
            newTable.record[0] = '*';
            ++unreadable;
        } else {
            newTable.record[0] = oldTable.record[0] == '*' ? '*' : ' ';
            for (size_t i = 0; i < rows.size(); ++i) {
                const int from = rows[i].oldIndex;
                if (from < 0 || from >= oldTable.FieldCount())
                    continue;
                const int to = static_cast<int>(i);
                const bool fromMemo = oldTable.fields[static_cast<size_t>(from)].type == 'M';
                if (fromMemo && MemoBlock(oldTable, from) > 0 && !DbfReadMemo(oldTable, from, memo))
                    return fail(kReadError);
                // A number too wide for its new field is starred, not a failure.
                if (!DbfCopyField(newTable, oldTable, to, from) && newTable.fields[i].type == 'M')
                    return fail(kWriteError);
                if (utf8 && newTable.fields[i].type == 'C' && oldTable.fields[static_cast<size_t>(from)].type == 'C')
                    KeepWholeCharacters(newTable, to, oldTable, from);
            }
        }
        if (inRuns ? !run.Add(newTable.record.data()) : !DbfWriteHere(newTable))
            return fail(kWriteError);
    }
    if (!run.Send())
        return fail(kWriteError);
    if (!DbfFlush(newTable) || !DbfUnlock(newTable)) {
        ShowWriteError();
        return false;
    }
    return true;
}

bool RebuildTable(const std::string& path, const std::vector<CStructureRow>& rows)
{
    std::unique_ptr<DbfHandle> oldTable = DbfOpen(path);
    if (!oldTable) {
        AppMessageBoxArg(kCannotOpen, path);
        return false;
    }
    // Records past the cut are gone: a copy would lose them for good.
    if (oldTable->damaged) {
        AppMessageBox(kReadOnly);
        return false;
    }
    const std::string memoPath = FindSiblingByExtension(path, "FPT");
    const bool memoFields = std::any_of(oldTable->fields.begin(), oldTable->fields.end(),
                                        [](const DbfField& f) { return f.type == 'M'; });
    if (memoFields && !oldTable->memo) {
        AppMessageBoxArg(kCannotOpen, memoPath);
        return false;
    }
    // Another program with the table open would go on writing into the file
    // that becomes the backup: the rebuild waits until it lets go, and
    // refuses when it does not. The hold goes with the old table's handle,
    // once the new table has its name.
    if (!HoldFileAlone(*oldTable->stream)) {
        ShowLockFailure(oldTable->stream->LockRefusal());
        return false;
    }

    std::vector<CDbfFieldInfo> fields(rows.size() + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        const CDbfFieldInfo& f = rows[i].info;
        fields[i].Set(ToUpper1257(std::string_view(f.name, strnlen(f.name, sizeof f.name))), f.type, f.length,
                      f.decimals);
    }
    fields.back().Set("", 0, 0, 0);
    const std::string newPath = MakeTildePath(path);
    ClearWriteFailure();
    std::unique_ptr<DbfHandle> newTable = DbfCreate(newPath, fields.data());
    if (!newTable) {
        if (!ShowWriteFailure())
            AppMessageBoxArg(kCannotCreate, newPath);
        return false;
    }
    const std::string newMemoPath = newTable->memo ? newTable->memo->path : std::string();

    int unreadable = 0;
    bool copied = false;
    {
        CWaitCursor wait;
        // Writers of the old table wait until the copy is whole.
        copied = DbfLock(*oldTable) && CopyIntoStructure(*oldTable, *newTable, rows, unreadable);
        DbfUnlock(*oldTable);
    }
    const bool memoMoves = oldTable->Version() == kDbfVersionMemo || newTable->Version() == kDbfVersionMemo;
    DbfClose(newTable);
    if (!copied) {
        RemoveFile(newPath);
        if (!newMemoPath.empty())
            RemoveFile(newMemoPath);
        return false;
    }

    // The swap as one change that a kill cannot leave half made: the old
    // table and memo file stay as backups, an earlier rebuild's going
    // only once the new ones have their names.
    const bool oldMemo = memoMoves && PathExists(memoPath);
    const std::string memoTarget = oldMemo ? memoPath : ChangeExtensionCopy(path, "fpt");
    const std::string memoBackup = ChangeExtensionCopy(path, "~fp");
    CFileReplacement replacement;
    replacement.Replace(newPath, path, ChangeExtensionCopy(path, "~db"));
    if (!newMemoPath.empty())
        replacement.Replace(newMemoPath, memoTarget, memoBackup);
    else if (oldMemo)
        replacement.Remove(memoPath, memoBackup);
    if (!replacement.Commit()) {
        if (!replacement.FailureTold())
            AppMessageBox(LoadStringArgs(kReplaceFailed, replacement.GetFailedPath(),
                                         SystemErrorText(replacement.GetFailedError())),
                          MB_OK | MB_ICONERROR);
        return false;
    }
    if (unreadable > 0)
        AppMessageBox(Utf8ToCp1257(FormatC(kUnreadableRecords, unreadable)), MB_OK | MB_ICONWARNING);
    return true;
}

namespace {

// The copy may change a field's values unless the new field holds every
// text of the old one as it is.
bool MayChangeValues(const DbfField& from, const CDbfFieldInfo& to)
{
    const int length = to.length;
    const int decimals = to.decimals;
    if (to.type == 'M' || (from.type == to.type && from.length == length && from.decimals == decimals))
        return false;
    if (from.type == 'C' && to.type == 'C')
        return length < from.length;
    if (from.type == 'N' && to.type == 'N') {
        // The digits before the point, the sign included.
        const auto whole = [](int fieldLength, int fieldDecimals) {
            return fieldLength - (fieldDecimals > 0 ? fieldDecimals + 1 : 0);
        };
        return decimals < from.decimals || whole(length, decimals) < whole(from.length, from.decimals);
    }
    return true;
}

std::string TrimmedText(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The value as the user sees it: a memo's text, else the field's text,
// blanks trimmed.
std::string ValueText(const DbfHandle& table, int index)
{
    if (table.fields[static_cast<size_t>(index)].type != 'M')
        return TrimmedText(DbfGetString(table, index));
    std::string memo;
    if (MemoBlock(table, index) > 0)
        DbfReadMemo(table, index, memo);
    return TrimmedText(memo);
}

// Whether field `to` of the new record holds the value of field `from` of
// the old one: numbers compared as numbers, logical values by their
// letter (a text becoming T or F keeps its meaning), the rest as text.
bool KeepsValue(const DbfHandle& oldTable, int from, const DbfHandle& newTable, int to)
{
    const std::string before = ValueText(oldTable, from);
    if (before.empty())
        return true;
    const std::string after = ValueText(newTable, to);
    const char type = newTable.fields[static_cast<size_t>(to)].type;
    const char oldType = oldTable.fields[static_cast<size_t>(from)].type;
    if (type == 'N' || type == 'F') {
        double a = 0, b = 0;
        // A number field holding no number (stars) has nothing to lose.
        if (!ParseRealField(before, a))
            return oldType == 'N' || oldType == 'F';
        return ParseRealField(after, b) && a == b;
    }
    if (type == 'L')
        return !after.empty();
    return before == after;
}

} // namespace

std::vector<CChangedValues> CountChangedValues(const std::string& path, const std::vector<CStructureRow>& rows)
{
    std::vector<CChangedValues> changed;
    std::unique_ptr<DbfHandle> oldTable = DbfOpen(path);
    // A table the rebuild refuses is not read for nothing.
    if (!oldTable || oldTable->damaged)
        return changed;
    // The fields to look at, and a record of the new structure to convert into.
    std::vector<size_t> watched;
    std::vector<CDbfFieldInfo> fields(rows.size() + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        fields[i] = rows[i].info;
        const int from = rows[i].oldIndex;
        if (from >= 0 && from < oldTable->FieldCount() &&
            MayChangeValues(oldTable->fields[static_cast<size_t>(from)], rows[i].info))
            watched.push_back(i);
    }
    fields.back().Set("", 0, 0, 0);
    if (watched.empty())
        return changed;
    std::unique_ptr<DbfHandle> converted = DbfNewFromFields(fields.data());
    if (!converted)
        return changed;
    CWaitCursor wait;
    std::vector<int> counts(rows.size(), 0);
    for (int n = 0, count = oldTable->RecordCount(); n < count; ++n) {
        if (!DbfReadRecordAhead(*oldTable, n) && !DbfReadRecord(*oldTable, n))
            continue;
        for (const size_t i : watched) {
            const int to = static_cast<int>(i);
            std::fill(converted->record.begin(), converted->record.begin() + converted->RecordLength(), ' ');
            DbfCopyField(*converted, *oldTable, to, rows[i].oldIndex);
            if (!KeepsValue(*oldTable, rows[i].oldIndex, *converted, to))
                ++counts[i];
        }
    }
    for (const size_t i : watched)
        if (counts[i] > 0)
            changed.push_back({std::string(rows[i].info.name, strnlen(rows[i].info.name, sizeof rows[i].info.name)),
                               counts[i]});
    return changed;
}

std::string ChangedValuesQuestion(const std::vector<CChangedValues>& changed)
{
    constexpr size_t kMostListed = 10;
    std::string list;
    for (size_t i = 0; i < changed.size() && i < kMostListed; ++i)
        list += changed[i].field + ": " + std::to_string(changed[i].count) + "\n";
    if (changed.size() > kMostListed)
        list += "...\n";
    return Utf8ToCp1257("Pertvarkius duomenų bazę, pasikeis šių laukų reikšmės (tekstai bus nukirpti, skaičiai "
                        "suapvalinti, netinkamos reikšmės prarastos):\n\n") +
           list + Utf8ToCp1257("\nVis tiek pertvarkyti duomenų bazę?");
}

StructureAnswer ApplyTableStructure(const std::string& path, const std::vector<CStructureRow>& rows)
{
    switch (AppMessageBox(kAskRebuild, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        break;
    case IDNO:
        return StructureAnswer::CloseUnchanged;
    default:
        return StructureAnswer::StayOpen;
    }
    if (IsFileReadOnly(path)) {
        AppMessageBox(kReadOnly);
        return StructureAnswer::StayOpen;
    }
    // The old table stays only as the one backup the next rebuild replaces:
    // values are not cut without a word.
    const std::vector<CChangedValues> changed = CountChangedValues(path, rows);
    if (!changed.empty() && AppMessageBox(ChangedValuesQuestion(changed), MB_YESNO | MB_ICONWARNING) != IDYES)
        return StructureAnswer::StayOpen;
    return RebuildTable(path, rows) ? StructureAnswer::Rebuilt : StructureAnswer::StayOpen;
}
