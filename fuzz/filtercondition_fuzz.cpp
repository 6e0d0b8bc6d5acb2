// fuzz-deps: drel_settings
// Loads bytes as a layer's filter into the rows of a filter page. Each row
// must be one comparison as the filter language reads it (a field and an
// unquoted value single words, a delimited value closed only at its end)
// whose text reads back as itself; the list's text must load again to the
// same rows and text (but where it dropped a conjunction that started the
// filter), and stay the same when every row is replaced by what it reads as. A value made again from its typed text must read back whole.
// Removing every row must leave the part of the filter the rows did not show.
#include "layers/Layer.h"
#include "settings/FilterCondition.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

const CLayer& Parcels()
{
    static const CLayer layer = [] {
        CLayer made("Sklypai", "/fuzz/sklypai.gdb", CLayer::kArea);
        made.FieldAliases().SetAt("PAV", "Pavadinimas");
        made.FieldAliases().SetAt("PLOTAS", "Plotas, ha");
        made.SetFlag(CLayer::kHasAliases, true);
        return made;
    }();
    return layer;
}

// The filter language separates words by these.
bool OneWord(std::string_view word)
{
    return !word.empty() && word.find_first_of(" \t") == std::string_view::npos;
}

void CheckRow(const CFilterConditionList& list, int row)
{
    const CFilterCondition condition = list.GetCondition(row);
    const std::string& expr = list.GetExpr(row);
    if (condition.FormatExpr() != expr || !OneWord(condition.field))
        __builtin_trap();
    // A delimited value ends at its first closing delimiter, as the language reads it.
    const std::string& value = condition.value;
    const size_t close = std::string_view("\"'.{").find(value.front());
    if (close != std::string_view::npos ? value.find("\"'.}"[close], 1) != value.size() - 1 : !OneWord(value))
        __builtin_trap();
    for (char type : {'C', 'D', 'F', 'L', 'N'}) {
        CFilterCondition made = condition;
        if (!made.SetTypedValue(type, condition.GetTypedText()))
            continue;
        const std::string text = made.FormatExpr();
        CFilterCondition back;
        if (back.Parse(text) != text.size() || back.value != made.value)
            __builtin_trap();
    }
}

std::string_view Trimmed(std::string_view text)
{
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

bool SameRows(const CFilterConditionList& a, const CFilterConditionList& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (int row = 0; row < a.GetCount(); ++row)
        if (a.GetExpr(row) != b.GetExpr(row) || a.GetDisplay(row) != b.GetDisplay(row))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view filter(reinterpret_cast<const char*>(data), size);
    const CLayer& layer = Parcels();
    CFilterConditionList list;
    list.Load(filter, layer);
    for (int row = 0; row < list.GetCount(); ++row)
        CheckRow(list, row);
    const std::string text = list.GetFilterText();

    // The text written loads back to the same rows and text; but for a
    // conjunction that started the filter, which the list drops: then the
    // text may start with a row.
    const std::string_view trimmed = Trimmed(filter);
    const bool joinDropped = list.IsEmpty() && text != trimmed;
    CFilterConditionList again;
    again.Load(text, layer);
    if (!joinDropped && (!SameRows(list, again) || again.GetFilterText() != text))
        __builtin_trap();

    // A first row joined to nothing before it loses its conjunction when edited.
    const std::string written = again.GetFilterText();
    const bool firstJoined = !again.IsEmpty() && again.GetCondition(0).conjunction != CFilterCondition::kFirst;
    for (int row = 0; row < again.GetCount(); ++row)
        again.Replace(row, again.GetCondition(row), layer);
    if (!firstJoined && again.GetFilterText() != written)
        __builtin_trap();

    while (!list.IsEmpty())
        list.Remove(0);
    if (!trimmed.ends_with(list.GetFilterText()))
        __builtin_trap();
    return 0;
}
