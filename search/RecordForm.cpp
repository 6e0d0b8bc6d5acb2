/*
 * Holds the record form's layout arithmetic and its save routine. RowFields picks the rows, and
 * VisibleRows and ClampScroll size the view. MoveFocus maps a key to a new row and scroll, and it
 * ends with ScrollToShow so the focused row is in view. Save checks the table, moves to the
 * record, tests every changed value, and only then stores the values and writes, restoring the
 * record buffer on failure.
 */
#include "search/RecordForm.h"

#include "core/DbfEngine.h"
#include "core/DbfTable.h"
#include "platform/UserServices.h"
#include "search/FieldInput.h"

#include <algorithm>

namespace RecordForm {

namespace {
constexpr int kWriteError = 1045;
}

std::vector<int> RowFields(const CDbfTable& table)
{
    std::vector<int> fields;
    for (int i = 0, count = table.GetFieldCount(); i < count; ++i)
        if (table.IsFieldShown(i))
            fields.push_back(i);
    return fields;
}

int VisibleRows(int areaHeight, int rowHeight, int rows)
{
    const int fit = rowHeight > 0 ? areaHeight / rowHeight : 0;
    // The floor of kMinVisibleRows wins even over the row count. For example, area 100 with row
    // height 20 and 12 rows gives min(5, 12) = 5, while 2 rows give 3.
    return std::max(std::min(fit, rows), kMinVisibleRows);
}

int ScrollMax(int rows, int visible)
{
    return std::max(rows - visible, 0);
}

int ClampScroll(int scroll, int rows, int visible)
{
    return std::clamp(scroll, 0, ScrollMax(rows, visible));
}

// Example: with scroll 0, visible 5 and row 7, the scroll becomes 7 - 5 + 1 = 3, which shows rows
// 3 to 7.
int ScrollToShow(int scroll, int row, int rows, int visible)
{
    if (row < scroll)
        scroll = row;
    else if (row >= scroll + visible)
        scroll = row - visible + 1;
    return ClampScroll(scroll, rows, visible);
}

Move MoveFocus(Key key, int row, int rows, int visible, int scroll)
{
    Move move;
    move.scroll = scroll;
    if (rows <= 0) {
        // With no rows, Shift+Tab leaves to the previous control and every other key to the next
        // one.
        move.kind = key == Key::kBacktab ? Move::kPreviousControl : Move::kNextControl;
        return move;
    }
    const int last = rows - 1;
    // A stale row index is pulled into range before the key acts.
    row = std::clamp(row, 0, last);
    switch (key) {
    case Key::kTab:
        if (row == last) {
            move.kind = Move::kNextControl;
            return move;
        }
        ++row;
        break;
    case Key::kBacktab:
        if (row == 0) {
            move.kind = Move::kPreviousControl;
            return move;
        }
        --row;
        break;
    case Key::kUp: row = std::max(row - 1, 0); break;
    case Key::kDown: row = std::min(row + 1, last); break;
    case Key::kPageUp:
        // Page keys move both scroll and row by one page; ScrollToShow below corrects the scroll
        // if the clamped row falls outside it.
        move.scroll = ClampScroll(scroll - visible, rows, visible);
        row = std::max(row - visible, 0);
        break;
    case Key::kPageDown:
        move.scroll = ClampScroll(scroll + visible, rows, visible);
        row = std::min(row + visible, last);
        break;
    }
    move.row = row;
    move.scroll = ScrollToShow(move.scroll, row, rows, visible);
    return move;
}

bool Save(CDbfTable& table, int record, const std::vector<RowValue>& rows, int* refusedRow)
{
    if (refusedRow)
        *refusedRow = -1;
    if (!table.IsOpen())
        return false;
    // A true result ends the save, and no message is given here.
    if (DbfRefuseIfReadOnly(*table.GetHandle()))
        return false;
    // A record of -1 keeps the current record.
    if (record >= 0 && !table.GoToRecord(record)) {
        AppMessageBox(kWriteError);
        return false;
    }
    // Every value is tested before any is stored.
    for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].changed && !CheckTypedValue(table, rows[r].field, rows[r].text)) {
            if (refusedRow)
                *refusedRow = static_cast<int>(r);
            return false;
        }
    }
    // A save that fails puts the buffer back as it was, so that nothing
    // of it reaches the file with a later write of the record.
    DbfHandle& handle = *table.GetHandle();
    // The raw buffer is copied after validation and before the first SetField.
    const std::vector<char> before = handle.record;
    const auto fail = [&](bool tell) {
        handle.record = before;
        if (tell)
            AppMessageBox(kWriteError);
        return false;
    };
    for (const RowValue& row : rows)
        if (row.changed && !table.SetField(row.field, row.text))
            return fail(true);
    // A failed WriteRecord adds no 1045 message and leaves the report to the table's write.
    return table.WriteRecord() || fail(false);
}

} // namespace RecordForm
