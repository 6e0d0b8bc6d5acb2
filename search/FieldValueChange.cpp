/*
 * Writes one value into one field of a list of records. ParseValueToken reads the value as plain
 * text or as a "{=" token: the current text in Latin-1 best fit or in upper case, the record
 * number, a running number, an increment, or a copy of another field. Apply tests the token once
 * against the field and the records, locks the table, writes each record through ApplyTo and
 * unlocks it, counting writes and stopping at the first failure. m_failed tells the caller whether
 * anything failed. The text helpers format numbers to the field's width and report values that do
 * not fit.
 */
#include "search/FieldValueChange.h"

#include "core/DbfEngine.h"
#include "core/DbfTable.h"
#include "search/FieldInput.h"
#include "platform/Codepage.h"
#include "platform/NumberText.h"
#include "platform/Strings.h"
#include "platform/UserServices.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr int kReadOnly = 1044;
constexpr int kWriteError = 1045;
constexpr int kReadError = 1028;

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase1257(text.substr(0, prefix.size()), prefix);
}

// Numeric fields are read and written through doubles: whole numbers
// beyond this would be written rounded.
constexpr long long kExactInDouble = 1LL << 53;

// The number after a token's prefix as a double reads it (1 when none
// stands there), and the text it was read from.
double TokenNumber(std::string_view rest, std::string& typed)
{
    // If no number was read, the result is 1 and typed stays empty, e.g. "{=+}" adds 1.
    size_t consumed = 0;
    const double value = ParseDoubleC(rest, &consumed);
    if (consumed == 0)
        return 1;
    typed = rest.substr(0, consumed);
    // Leading blanks are dropped so the sign comes first for ReadWholeNumber.
    typed.erase(0, typed.find_first_not_of(" \t\n\r\v\f"));
    return value;
}

// The whole number at the start of a token's number, as AtollC reads it (a
// sign, then digits); false when the digits pass the range of long long,
// which AtollC would clamp.
bool ReadWholeNumber(std::string_view typed, long long& value)
{
    // "-5" gives negative true and a magnitude of 5.
    const bool negative = !typed.empty() && typed.front() == '-';
    if (!typed.empty() && (typed.front() == '-' || typed.front() == '+'))
        typed.remove_prefix(1);
    unsigned long long magnitude = 0;
    // from_chars stops at the first non-digit, so "12.5" reads 12; only a run of digits too long
    // for the type fails here.
    if (std::from_chars(typed.data(), typed.data() + typed.size(), magnitude).ec == std::errc::result_out_of_range)
        return false;
    constexpr auto kMost = static_cast<unsigned long long>(LLONG_MAX);
    // The magnitude may reach LLONG_MAX, or LLONG_MAX + 1 when negative, which 0 - magnitude wraps
    // to LLONG_MIN.
    if (magnitude > kMost + (negative ? 1 : 0))
        return false;
    value = negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
    return true;
}

} // namespace

CValueToken ParseValueToken(std::string_view value)
{
    CValueToken token;
    // Anything not starting with "{=" is written as it stands, with the token's default kind.
    if (value.substr(0, 2) != "{=") {
        token.text = value;
        return token;
    }
    // "{=#101}" must match exactly. "upper" and "recno" match in any case.
    if (value == "{=#101}") {
        token.kind = CValueToken::kLatin1;
    } else if (EqualsNoCase1257(value, "{=upper}")) {
        token.kind = CValueToken::kUpper;
    } else if (EqualsNoCase1257(value, "{=recno}")) {
        token.kind = CValueToken::kRecordNumber;
    } else if (value.substr(0, 3) == "{=[") {
        token.kind = CValueToken::kCopyField;
        const std::string_view name = value.substr(3);
        // The name runs to the first ']', or to the end when there is none; e.g. "{=[NAME]}" gives
        // "NAME".
        token.text = name.substr(0, name.find(']'));
    } else if (StartsWithNoCase(value, "{=num(")) {
        // Numbering starts at 1 unless a number follows; e.g. "{=num(5)}" gives typed "5" and
        // first 5, while the double that TokenNumber returns is ignored.
        token.kind = CValueToken::kNumbering;
        token.first = 1;
        TokenNumber(value.substr(6), token.text);
        if (!token.text.empty())
            token.outOfRange = !ReadWholeNumber(token.text, token.first);
    } else if (value.substr(0, 3) == "{=+") {
        token.kind = CValueToken::kIncrement;
        token.number = TokenNumber(value.substr(3), token.text);
        // A number too large for a double, or infinite, is reported as too wide before anything is
        // written.
        token.outOfRange = !std::isfinite(token.number);
    } else {
        // An unknown token writes nothing, and Apply returns 0 without a message.
        token.kind = CValueToken::kNothing;
    }
    return token;
}

CFieldValueChange::CFieldValueChange(CDbfTable& table, int field, std::string value)
    : m_table(table), m_field(field), m_token(ParseValueToken(value))
{
}

int CFieldValueChange::Apply(const std::vector<int32_t>& records)
{
    // Reset on each call, so the flag describes only the last Apply.
    m_failed = false;
    DbfHandle* handle = m_table.GetHandle();
    // Nothing to do is not a failure: 0 comes back with m_failed false.
    if (m_token.kind == CValueToken::kNothing || !handle || m_table.GetFieldType(m_field) == 0)
        return 0;
    // Tested once, not refused record by record.
    if (!handle->stream) {
        AppMessageBox(kReadOnly, MB_OK | MB_ICONWARNING);
        m_failed = true;
        return 0;
    }
    // The token is tested before the read-only refusal and the lock, so a value that does not fit
    // writes no record.
    if (!TokenFits(records) || DbfRefuseIfReadOnly(*handle) || !DbfLock(*handle)) {
        m_failed = true;
        return 0;
    }
    int written = 0;
    // ordinal counts only non-negative records, so numbering skips the negative ones without
    // leaving gaps.
    long long ordinal = 0;
    for (const int32_t record : records) {
        if (record < 0)
            continue;
        const Step step = ApplyTo(record, ordinal++);
        if (step == Step::kFailed) {
            m_failed = true;
            break;
        }
        // Records left unchanged are not counted.
        written += step == Step::kWritten;
    }
    // Unlocking is tried even after a failure, but its message is shown only when nothing failed
    // before.
    if (!DbfUnlock(*handle) && !m_failed) {
        AppMessageBox(kWriteError, MB_OK | MB_ICONWARNING);
        m_failed = true;
    }
    return written;
}

bool CFieldValueChange::TokenFits(const std::vector<int32_t>& records) const
{
    if (m_token.outOfRange) {
        TellTooWide(m_token.text);
        return false;
    }
    // A plain value is the same for every record: letters in a number
    // field are refused here, not written as 0.
    if (m_token.kind == CValueToken::kPlain)
        return CheckTypedValue(m_table, m_field, m_token.text);
    if (m_token.kind == CValueToken::kIncrement)
        return CheckFieldNumber(m_table, m_field, m_token.number);
    std::string text;
    if (m_token.kind == CValueToken::kRecordNumber) {
        // Only the largest record is tested. Records are not negative, so its number + 1 is the
        // widest; with no valid record there is nothing to test.
        const int32_t last = records.empty() ? -1 : *std::max_element(records.begin(), records.end());
        return last < 0 || IntegerText(last + 1LL, text);
    }
    if (m_token.kind != CValueToken::kNumbering)
        return true;
    const long long count = std::count_if(records.begin(), records.end(), [](int32_t r) { return r >= 0; });
    if (count == 0)
        return true;
    // The widest numbers stand at the ends.
    if (m_token.first > LLONG_MAX - (count - 1)) {
        // The last number would pass LLONG_MAX, so it is computed unsigned for the message; e.g.
        // first LLONG_MAX with two records gives LLONG_MAX + 1.
        const auto last = static_cast<unsigned long long>(m_token.first) + static_cast<unsigned long long>(count - 1);
        TellTooWide(FormatC("%llu", last));
        return false;
    }
    // Both ends are tested because a negative start can be wider; e.g. first -5 over 10 records
    // tests -5 and 4.
    return IntegerText(m_token.first, text) && IntegerText(m_token.first + (count - 1), text);
}

CFieldValueChange::Step CFieldValueChange::ApplyTo(int record, long long ordinal)
{
    std::string text;
    switch (m_token.kind) {
    case CValueToken::kPlain:
        // Plain text was checked once in TokenFits.
        return Write(record, m_token.text);
    case CValueToken::kLatin1:
    case CValueToken::kUpper:
        // The record is read first so the field's current text is in the buffer.
        if (!ReadRecord(record))
            return Step::kFailed;
        m_table.GetFieldString(m_field, text);
        return Write(record, m_token.kind == CValueToken::kUpper ? ToUpper1257(text) : Cp1257ToLatin1BestFit(text));
    case CValueToken::kRecordNumber:
        if (!IntegerText(record + 1LL, text))
            return Step::kFailed;
        return Write(record, text);
    case CValueToken::kNumbering:
        // ordinal comes from Apply; e.g. first 10 gives the third valid record 12.
        if (!IntegerText(m_token.first + ordinal, text))
            return Step::kFailed;
        return Write(record, text);
    case CValueToken::kIncrement:
        if (!ReadRecord(record))
            return Step::kFailed;
        // The field's current value in the buffer plus the increment; NumberText reports a sum
        // that does not fit.
        if (!NumberText(DbfGetDouble(*m_table.GetHandle(), m_field) + m_token.number, text))
            return Step::kFailed;
        return Write(record, text);
    case CValueToken::kCopyField: {
        const int source = m_table.FindField(m_token.text);
        // A missing source, or the field itself, leaves the record unchanged and is not a failure.
        if (source < 0 || source == m_field)
            return Step::kUnchanged;
        if (!ReadRecord(record))
            return Step::kFailed;
        // A value that does not fit leaves the record as it was.
        DbfHandle& handle = *m_table.GetHandle();
        char* bytes = DbfFieldPtr(handle, m_field);
        // The field's bytes are kept so a failed copy can restore the buffer before the message;
        // the failure stops Apply.
        const std::string before(bytes, static_cast<size_t>(m_table.GetFieldLength(m_field)));
        if (!m_table.CopyFieldFrom(m_table, m_field, source)) {
            std::memcpy(DbfFieldPtr(handle, m_field), before.data(), before.size());
            m_table.GetFieldString(source, text);
            TellTooWide(text);
            return Step::kFailed;
        }
        return m_table.WriteRecord() ? Step::kWritten : Step::kFailed;
    }
    case CValueToken::kNothing:
        break;
    }
    return Step::kUnchanged;
}

bool CFieldValueChange::NumberText(double value, std::string& text) const
{
    const char type = m_table.GetFieldType(m_field);
    const int length = m_table.GetFieldLength(m_field);
    const int decimals = m_table.GetFieldDecimals(m_field);
    bool fits;
    if (type == 'N' || type == 'F') {
        fits = DbfNumberText(*m_table.GetHandle(), m_field, value, text);
    } else {
        // Other fields get the number right-aligned to the field's length with its decimals; text
        // longer than the length does not fit.
        text = FormatC("%*s", length, FormatFixedC(value, decimals).c_str());
        fits = std::isfinite(value) && static_cast<int>(text.size()) <= length;
    }
    if (!fits)
        TellTooWide(FormatFixedC(value, decimals));
    return fits;
}

bool CFieldValueChange::IntegerText(long long value, std::string& text) const
{
    const char type = m_table.GetFieldType(m_field);
    const int length = m_table.GetFieldLength(m_field);
    const int decimals = m_table.GetFieldDecimals(m_field);
    bool fits;
    if (type == 'N' || type == 'F') {
        // Numbers beyond 2^53 are refused because the store writes them through a double.
        fits = value >= -kExactInDouble && value <= kExactInDouble &&
               DbfNumberText(*m_table.GetHandle(), m_field, static_cast<double>(value), text);
    } else {
        std::string digits = FormatC("%lld", value);
        // E.g. 7 with 2 decimals becomes "7.00", padded to the field's length.
        if (decimals > 0)
            digits += "." + std::string(static_cast<size_t>(decimals), '0');
        text = FormatC("%*s", length, digits.c_str());
        fits = static_cast<int>(text.size()) <= length;
    }
    if (!fits)
        TellTooWide(FormatC("%lld", value));
    return fits;
}

bool CFieldValueChange::ReadRecord(int record)
{
    if (m_table.GoToRecord(record))
        return true;
    // A record that cannot be read gets its own message and fails the step.
    AppMessageBox(kReadError, MB_OK | MB_ICONWARNING);
    return false;
}

CFieldValueChange::Step CFieldValueChange::Write(int record, const std::string& text)
{
    // messages counts what WriteFieldAt showed. The general write error is added only when it
    // showed nothing, so each failure is told once.
    CMessageCounter messages;
    if (m_table.WriteFieldAt(record, m_field, text))
        return Step::kWritten;
    if (messages.GetCount() == 0)
        AppMessageBox(kWriteError, MB_OK | MB_ICONWARNING);
    return Step::kFailed;
}

void CFieldValueChange::TellTooWide(const std::string& value) const
{
    TellValueTooWide(m_table, m_field, value);
}
