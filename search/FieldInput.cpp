#include "search/FieldInput.h"

#include "core/DbfEngine.h"
#include "core/DbfTable.h"
#include "platform/Strings.h"
#include "platform/UserServices.h"
#include "shell/FieldText.h"

#include <cmath>

namespace {

// "Įveskite skaičių."
constexpr int kEnterNumber = 61912;
// "Įveskite sveikąjį skaičių."
constexpr int kEnterInteger = 61910;
// "Reikšmė "%1" netelpa lauke "%2"."
constexpr char kTooWide[] = "Reik\xF0m\xEB \"%1\" netelpa lauke \"%2\".";

std::string_view Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A number field that stores no decimals; an 'F' field keeps a fraction in
// its exponent form whatever decimals it shows.
bool IsWholeNumberField(const CDbfTable& table, int field)
{
    return table.GetFieldType(field) == 'N' && table.GetFieldDecimals(field) == 0;
}

} // namespace

bool CheckTypedValue(const CDbfTable& table, int field, std::string_view text)
{
    const char type = table.GetFieldType(field);
    if (type != 'N' && type != 'F')
        return table.CanStoreText(field, text);
    text = Trimmed(text);
    if (text.empty())
        return true;
    double value = 0;
    if (!ParseRealField(text, value)) {
        AppMessageBox(IsWholeNumberField(table, field) ? kEnterInteger : kEnterNumber, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!CheckFieldNumber(table, field, value))
        return false;
    std::string stored;
    if (!DbfNumberText(*table.GetHandle(), field, value, stored)) {
        TellValueTooWide(table, field, std::string(text));
        return false;
    }
    return true;
}

bool CheckFieldNumber(const CDbfTable& table, int field, double value)
{
    // The store would round a fraction to another whole number.
    if (IsWholeNumberField(table, field) && value != std::trunc(value)) {
        AppMessageBox(kEnterInteger, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

void TellValueTooWide(const CDbfTable& table, int field, const std::string& value)
{
    AppMessageBox(InsertStringArgs(kTooWide, value, table.GetFieldCaption(field)), MB_OK | MB_ICONWARNING);
}
