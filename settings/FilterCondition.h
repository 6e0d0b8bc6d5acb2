#pragma once

#include <string>
#include <string_view>
#include <vector>

class CLayer;

// One simple condition of a layer's filter, (FIELD OP VALUE), with the way
// it joins the conditions before it. It has two texts: the expression
// form, which the filter language reads, and the display form of the
// condition lists, which names fields by their aliases.
class CFilterCondition {
public:
    enum Conjunction : int { kFirst = -1, kAnd = 0, kOr = 1 };
    static constexpr int kOperatorCount = 7;
    // The longest word (field, operator, unquoted value) a stored text may hold.
    static constexpr size_t kMaxWord = 254;

    // "=", "<>", ">", ">=", "<", "<=", ">>"; null outside 0..6.
    static const char* OperatorText(int op);

    // Reads one condition at the start of the text: the characters read,
    // 0 when the text does not start with a condition (and this is left as
    // it was). Never reads past the end of the text.
    size_t Parse(std::string_view text);
    // "(F = V)", ".AND. (F = V)" or ".OR. (F = V)"; empty for another conjunction.
    std::string FormatExpr() const;
    // "[Alias] = V", "AND [Alias] = V" or "OR [Alias] = V", a field value
    // shown as "[Alias]" too.
    std::string FormatDisplay(const CLayer& layer) const;

    // The value of a field of the dBASE type from the text the user typed:
    // C texts quoted ("..." or, when the text holds a double quote, '...';
    // a text holding both kinds cannot be written), D dates typed
    // yyyy-mm-dd written {yyyy-mm-dd}, F and N numbers read with a decimal
    // point or comma and written "%.15g", L ".%s." (a text holding a
    // point cannot be written). False, and nothing changed, when no value
    // can be made.
    bool SetTypedValue(char fieldType, std::string_view typed);
    // The text a user typed for the value: a quoted text, a logical or a
    // date without its delimiters, anything else as it stands.
    std::string GetTypedText() const;

    std::string field;
    // In expression form: a quoted text, a number, a logical between
    // points, a date between braces, or a field name.
    std::string value;
    int op = 0;
    int conjunction = kFirst;
    bool valueIsField = false;
};

// The dBASE types a condition can be made on: C, D, F, L and N.
bool IsFilterFieldType(char type);

// The values a condition on the field may be given: the field's non-empty
// texts over the layer's table, sorted, each once, dates as yyyy-mm-dd
// (as conditions take them). False when the table or field is missing.
bool GetConditionValues(const CLayer& layer, const std::string& field, std::vector<std::string>& values);

// The conditions of a filter page, each row with its expression and its
// display text. The filter text is the expression forms joined by single
// spaces.
//
// A filter written elsewhere may hold more than the rows can show: the
// text after the last condition that parses is kept as it stands, after
// the rows read before it, and is written back with them. Conditions
// appended later join the filter read as one whole: what stands before
// them is then written in parentheses.
class CFilterConditionList {
public:
    // The conditions at the start of the text, up to the first that does
    // not parse, and the rest kept; the list counts as unchanged.
    void Load(std::string_view filter, const CLayer& layer);
    // The list keeps a part of the loaded text that it cannot show.
    bool HasUnreadText() const { return !m_kept.empty(); }
    // There are rows or a kept part for a new condition to join.
    bool HasFilter() const { return !m_rows.empty() || HasUnreadText(); }

    int GetCount() const { return static_cast<int>(m_rows.size()); }
    bool IsEmpty() const { return m_rows.empty(); }
    // Empty outside the rows.
    const std::string& GetExpr(int row) const;
    const std::string& GetDisplay(int row) const;
    // The row's condition as its expression reads; a default one outside the rows.
    CFilterCondition GetCondition(int row) const;
    // The conjunction an edited row keeps: none for the start of the
    // filter, else as its display text begins ("AND ", "OR "), else none.
    int GetRowConjunction(int row) const;

    // Appends with the conjunction, or with none when there is no filter.
    void Append(CFilterCondition condition, int conjunction, const CLayer& layer);
    // Replaces the row, which keeps its conjunction; nothing outside the rows.
    void Replace(int row, CFilterCondition condition, const CLayer& layer);
    // Removes the row; whatever then starts the filter loses its
    // conjunction. The row to select next: the same index, else the last,
    // -1 when none is left.
    int Remove(int row);
    // Empties the list and drops the kept part too.
    void RemoveAll();

    std::string GetFilterText() const;
    // A row was added, replaced or removed, or the list emptied, since the
    // load: until then the loaded text stands as it was, also the part of
    // it that did not parse.
    bool IsChanged() const { return m_changed; }

private:
    struct Row {
        std::string expr;
        std::string display;
    };
    void Add(const CFilterCondition& condition, const CLayer& layer);
    // The row starts the filter: the first, with no kept part before it.
    bool StartsFilter(int row) const { return row <= 0 && !(HasUnreadText() && m_keptAt == 0); }

    std::vector<Row> m_rows;
    // The kept text without the conjunction that joined it to the rows
    // before it (m_keptJoin, written only while rows stand there).
    std::string m_kept;
    std::string m_keptJoin;
    // The rows before the kept part.
    int m_keptAt = 0;
    bool m_changed = false;
};
