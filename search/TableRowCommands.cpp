/*
 * Carries out a table window's commands on its selected rows through CTableGridModel. Each command
 * maps grid rows to record numbers via the model, acts on the table or the layer's feature source,
 * and then brings the grid up to date with RemoveRows, FollowChanges or Refresh. The commands that
 * write check the layer and the table first, and deleting asks the user before any change. The
 * numbers below are message ids passed to AppMessageBox.
 */
#include "search/TableRowCommands.h"

#include "core/DbfEngine.h"
#include "core/DbfTable.h"
#include "layers/FeatureSource.h"
#include "layers/Layer.h"
#include "mapdoc/DrelDoc.h"
#include "platform/Clipboard.h"
#include "platform/Codepage.h"
#include "platform/UserServices.h"
#include "search/FieldValueChange.h"
#include "search/TableDoc.h"
#include "search/TableGridModel.h"

#include <algorithm>
#include <new>

namespace {

constexpr int kNoMemory = 1005;
constexpr int kObjectsProtected = 1021;
constexpr int kWriteError = 1045;
constexpr int kOneRecordOnly = 1069;
constexpr int kRecordDeleted = 1141;
constexpr int kAskDelete = 2024;

} // namespace

bool RecordInfoLines(const CTableGridModel& model, const std::vector<int>& rows, std::vector<std::string>& lines)
{
    lines.clear();
    // More than one row is refused before the table is touched; no rows give false without a
    // message.
    if (rows.size() > 1) {
        AppMessageBox(kOneRecordOnly, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    CDbfTable* table = model.Table();
    const int record = rows.empty() ? -1 : model.RecordOfRow(rows.front());
    // GoToRecord makes the record current, and GetRecordLines then reads it.
    if (!table || record < 0 || !table->GoToRecord(record))
        return false;
    table->GetRecordLines(lines);
    return true;
}

std::vector<int32_t> RowRecords(const CTableGridModel& model, const std::vector<int>& rows)
{
    std::vector<int32_t> records;
    records.reserve(rows.size());
    for (const int row : rows)
        if (const int record = model.RecordOfRow(row); record >= 0)
            records.push_back(record);
    return records;
}

bool TakeLiveRecord(CTableGridModel& model, int32_t record)
{
    CDbfTable* table = model.Table();
    // Reread takes the record from the file again, so IsDeleted sees a deletion made elsewhere.
    if (!table || !table->GoToRecord(record) || !table->Reread())
        return false;
    if (!table->IsDeleted())
        return true;
    AppMessageBox(kRecordDeleted, MB_OK | MB_ICONWARNING);
    // Passing the single record to FollowChanges takes its rows out of the grid.
    model.FollowChanges({record});
    return false;
}

bool DropDeletedRecords(CTableGridModel& model, const std::vector<int32_t>& records)
{
    const CDbfTable* table = model.Table();
    if (!table)
        return false;
    std::vector<int32_t> deleted;
    for (const int32_t record : records)
        if (record >= 0 && DbfRecordDeletedInFile(*table->GetHandle(), record))
            deleted.push_back(record);
    if (deleted.empty())
        return false;
    model.FollowChanges(deleted);
    return true;
}

int DeleteTableRows(CTableGridModel& model, const std::vector<int>& rows)
{
    CTableDoc& doc = model.Document();
    CLayer* layer = doc.GetLayer();
    CFeatureSource* source = doc.GetSource();
    // Without a layer or source, nothing happens and no message is shown.
    if (!layer || !source)
        return 0;
    if (!layer->HasFlag(CLayer::kObjectsEditable)) {
        AppMessageBox(kObjectsProtected, MB_OK | MB_ICONWARNING);
        return 0;
    }
    if (rows.empty())
        return 0;
    // A read-only table is refused before the question is asked.
    if (layer->CheckReadOnly() || DbfRefuseIfReadOnly(*source->GetTable().GetHandle()))
        return 0;
    if (AppMessageBox(kAskDelete, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;

    std::vector<int> deleted;
    {
        CWaitCursor wait;
        std::vector<int> fromLast(rows);
        // Rows are sorted descending, so the walk goes from the bottom row up.
        std::sort(fromLast.begin(), fromLast.end(), std::greater<>());
        CMessageCounter messages;
        for (const int row : fromLast) {
            const int record = model.RecordOfRow(row);
            if (record < 0)
                continue;
            // The write-error box appears only while the counter reads zero, and the walk stops at
            // the first failed deletion.
            if (!source->DeleteRecord(record)) {
                if (messages.GetCount() == 0)
                    AppMessageBox(kWriteError, MB_OK | MB_ICONWARNING);
                break;
            }
            // The list entry is marked while the row still maps to it. RemoveRows comes after the
            // loop because it renumbers the rows.
            doc.MarkDeleted(static_cast<size_t>(model.ListIndexOfRow(row)));
            deleted.push_back(row);
        }
        // All deleted rows leave the grid in one layout change.
        model.RemoveRows(deleted);
    }
    // The map redraws only when something was deleted and the layer is shown.
    if (!deleted.empty() && layer->HasFlag(CLayer::kShown))
        if (CDrelDoc* map = doc.GetBoundMap())
            map->UpdateAllViews(kHintRedraw);
    return static_cast<int>(deleted.size());
}

int ChangeFieldValue(CTableGridModel& model, const std::vector<int>& rows, const std::string& caption,
                     const std::string& value, int scope)
{
    CDbfTable* table = model.Table();
    const int field = table ? table->FindField(caption) : -1;
    // A window whose layer left its map has no rights left to write with.
    if (field < 0 || !model.Document().GetLayer())
        return 0;
    std::vector<int32_t> records;
    // Scope 1 takes every record of the list; any other value takes the given rows' records.
    if (scope == 1) {
        model.FetchAll();
        records = model.Document().RecordList();
    } else {
        records = RowRecords(model, rows);
    }
    int written = 0;
    bool failed = false;
    {
        CWaitCursor wait;
        CFieldValueChange change(*table, field, value);
        written = change.Apply(records);
        failed = change.Failed();
    }
    // When a failed write left records that DropDeletedRecords found deleted, it has already
    // handed them to FollowChanges; otherwise the cells are reread here.
    if (!failed || !DropDeletedRecords(model, records))
        model.Refresh();
    return written;
}

std::string TableCopyText(const CTableGridModel& model, const std::vector<int>& rows, const std::vector<int>& widths)
{
    std::vector<size_t> columns;
    for (int column = 0; column < model.columnCount(); ++column)
        if (static_cast<size_t>(column) < widths.size() && widths[static_cast<size_t>(column)] > 0)
            columns.push_back(static_cast<size_t>(column));
    std::string text;
    // Writes one line of TAB-separated cells, calling cell for each chosen column.
    const auto line = [&text, &columns](const auto& cell) {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                text += '\t';
            text += cell(columns[i]);
        }
        text += '\n';
    };
    line([&model](size_t column) { return model.ColumnCaption(static_cast<int>(column)); });
    model.ForEachRowTexts(rows, [&line](int, const std::vector<std::string>& texts) {
        // texts holds one string per column, as ReadRowTexts fills it. Rows that cannot be read
        // produce no line.
        line([&texts](size_t column) -> const std::string& { return texts[column]; });
    });
    return text;
}

bool CopyTableRows(const CTableGridModel& model, const std::vector<int>& rows, const std::vector<int>& widths)
{
    try {
        CWaitCursor wait;
        // The text is built in code page 1257 and converted to UTF-8 only for the clipboard.
        const std::string utf8 = Cp1257ToUtf8(TableCopyText(model, rows, widths));
        return Clipboard().SetData("text/plain", std::vector<unsigned char>(utf8.begin(), utf8.end()));
    } catch (const std::bad_alloc&) {
        AppMessageBox(kNoMemory, MB_OK | MB_ICONERROR);
        return false;
    }
}
