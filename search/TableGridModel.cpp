/*
 * Shows the document's record list as a flat Qt table: each row holds an index into that list, and
 * each column holds a shown field number. Rows are only ever appended through AddNewRows. The
 * constructor, fetchMore, FetchAll and the document's change listener all call it. Cells are read
 * on demand by Block, 64 rows at a time in record order, into a list of blocks kept
 * most-recently-used first. Sorting, moving rows to the top and removing rows build a
 * new-row-of-old-row map. The map is applied inside one layout change that moves the persistent
 * indexes and drops the cache, because cached blocks are keyed by row number.
 */
#include "search/TableGridModel.h"

#include "core/DbfEngine.h"
#include "core/DbfTable.h"
#include "platform/Codepage.h"
#include "platform/QtText.h"
#include "platform/UserServices.h"
#include "search/TableDoc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <numeric>

namespace {

// Rows read at a time as the view scrolls: enough for a screen at first,
// then in proportion to what is there, so that each step costs the view
// about as much as all before it, up to a bound.
constexpr int kFirstFetch = 512;
// fetchMore asks the document for RowCount clamped to these bounds: 512 with no rows yet, 3000
// with 3000 rows, and 65536 from 65536 rows on.
constexpr int kMaxFetch = 65536;

// These two types get right alignment in cells and headers, and are compared as numbers when
// sorting.
bool IsNumericType(char type)
{
    return type == 'F' || type == 'N';
}

} // namespace

// m_fields is filled only here, so the columns are the fields shown at construction, in table
// order.
CTableGridModel::CTableGridModel(CTableDoc& doc, QObject* parent) : QAbstractTableModel(parent), m_doc(doc)
{
    if (const CDbfTable* table = Table())
        for (int field = 0; field < table->GetFieldCount(); ++field)
            if (table->IsFieldShown(field))
                m_fields.push_back(field);
    // Rows for the entries the document already holds come before the listener is registered.
    AddNewRows();
    // The listener captures this, so its lifetime is tied to m_listener, which the model owns.
    m_listener = std::make_shared<const CTableDoc::CChangeListener>(
        [this](const std::vector<size_t>& gone) { FollowListChanges(gone); });
    m_doc.SetChangeListener(m_listener);
}

CTableGridModel::~CTableGridModel() = default;

void CTableGridModel::FollowListChanges(const std::vector<size_t>& gone)
{
    if (!gone.empty()) {
        // One flag per list entry makes each row's test constant time, so the pass costs rows plus
        // gone entries instead of their product. Entries past the list's size are ignored.
        std::vector<bool> isGone(m_doc.RecordList().size(), false);
        for (const size_t entry : gone)
            if (entry < isGone.size())
                isGone[entry] = true;
        // Rows are collected in ascending order because m_rows is scanned in order.
        std::vector<int> rows;
        for (size_t row = 0; row < m_rows.size(); ++row)
            if (const auto entry = static_cast<size_t>(m_rows[row]); entry < isGone.size() && isGone[entry])
                rows.push_back(static_cast<int>(row));
        RemoveRows(rows);
    }
    // Entries that appeared at the list's end get rows, and Refresh then rereads every cell, since
    // records may have changed too.
    AddNewRows();
    Refresh();
}

CDbfTable* CTableGridModel::Table() const
{
    return m_doc.GetTable();
}

// Returns -1 for a column out of range. ColumnCaption passes that straight on to the table.
int CTableGridModel::FieldOfColumn(int column) const
{
    return column >= 0 && column < static_cast<int>(m_fields.size()) ? m_fields[static_cast<size_t>(column)] : -1;
}

bool CTableGridModel::IsNumericColumn(int column) const
{
    const CDbfTable* table = Table();
    return table && IsNumericType(table->GetFieldType(FieldOfColumn(column)));
}

int CTableGridModel::ColumnWidth(int column) const
{
    const CDbfTable* table = Table();
    const int field = FieldOfColumn(column);
    if (!table || field < 0)
        return 0;
    const int length = table->GetFieldLength(field);
    const int caption = static_cast<int>(table->GetFieldCaption(field).size());
    // For example, length 10 with a 4-letter caption gives max(94, 40) = 94. Length 50 gives 454,
    // cut to 200. Length 1 with the caption "ID" gives max(13, 22) = 22, raised to 40.
    return std::clamp(std::max(length * 9 + 4, caption * 9 + 4), 40, 200);
}

std::string CTableGridModel::ColumnCaption(int column) const
{
    const CDbfTable* table = Table();
    return table ? table->GetFieldCaption(FieldOfColumn(column)) : std::string();
}

int CTableGridModel::ListIndexOfRow(int row) const
{
    return row >= 0 && row < RowCount() ? m_rows[static_cast<size_t>(row)] : -1;
}

int CTableGridModel::RecordOfRow(int row) const
{
    const int entry = ListIndexOfRow(row);
    // m_rows holds list indexes; the list holds record numbers. A list entry holding -1 also
    // yields -1 here.
    return entry < 0 ? -1 : m_doc.RecordList()[static_cast<size_t>(entry)];
}

void CTableGridModel::FetchAll()
{
    m_doc.ReadAll();
    AddNewRows();
}

void CTableGridModel::AddNewRows()
{
    const std::vector<int32_t>& list = m_doc.RecordList();
    // With nothing new, no insert is announced, since beginInsertRows needs a non-empty range.
    if (list.size() <= m_listSeen)
        return;
    const int first = RowCount();
    // For example, with 100 rows and a list grown from 100 to 612 entries, rows 100..611 are
    // announced. New entries always go to the end, even when the rows are sorted.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(list.size() - m_listSeen) - 1);
    for (; m_listSeen < list.size(); ++m_listSeen)
        m_rows.push_back(static_cast<int32_t>(m_listSeen));
    // A block that ended with the rows it now goes on into is read again.
    m_cache.remove_if([](const CBlock& block) { return block.rows.size() < static_cast<size_t>(kBlockRows); });
    endInsertRows();
}

void CTableGridModel::ReadFieldText(const CDbfTable& table, int field, std::string& text) const
{
    // The limit handed to the table is kMaxCellText + 1, that is 256.
    table.GetFieldText(field, text, kMaxCellText + 1);
}

// Reads around the cache for ForEachRowTexts. Returns false, and the callback is skipped for that
// row, when there is no table or record or the read fails. texts is reused across rows.
bool CTableGridModel::ReadRowTexts(int row, std::vector<std::string>& texts) const
{
    CDbfTable* table = Table();
    const int record = RecordOfRow(row);
    if (!table || record < 0 || !table->ReadRecordAhead(record))
        return false;
    texts.resize(m_fields.size());
    for (size_t c = 0; c < m_fields.size(); ++c)
        ReadFieldText(*table, m_fields[c], texts[c]);
    return true;
}

std::string CTableGridModel::CellText(int row, int column) const
{
    CDbfTable* table = Table();
    const int record = RecordOfRow(row);
    std::string text;
    // Any failure leaves the text empty.
    if (table && record >= 0 && FieldOfColumn(column) >= 0 && table->ReadRecordAhead(record))
        ReadFieldText(*table, FieldOfColumn(column), text);
    return text;
}

const CTableGridModel::CBlock& CTableGridModel::Block(int row) const
{
    // A block starts at a multiple of kBlockRows: row 130 belongs to the block at 128.
    const int first = row - row % kBlockRows;
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
        if (it->first == first) {
            // splice moves the found block to the front without copying it. The returned reference
            // stays valid until a later call evicts that block.
            m_cache.splice(m_cache.begin(), m_cache, it);
            return m_cache.front();
        }
    // When 32 blocks are held, the least recently used one, at the back, goes.
    if (static_cast<int>(m_cache.size()) >= kCachedBlocks)
        m_cache.pop_back();
    CBlock& block = m_cache.emplace_front();
    block.first = first;
    // The last block may be short: with 200 rows, the block at 192 holds 8 rows. AddNewRows drops
    // such blocks when rows are added.
    const int count = std::min(kBlockRows, RowCount() - first);
    // The block is never given a negative size.
    block.rows.resize(static_cast<size_t>(std::max(count, 0)));
    CDbfTable* table = Table();
    if (!table || count <= 0)
        return block;
    // The block's records in file order, each read once through the read-ahead.
    std::vector<std::pair<int, int>> records; // record, row in the block
    for (int i = 0; i < count; ++i)
        if (const int record = RecordOfRow(first + i); record >= 0)
            records.emplace_back(record, i);
    // Sorting by record number makes the reads go forward through the file.
    std::sort(records.begin(), records.end());
    // reach is the block's highest record, passed with every read.
    const int reach = records.empty() ? -1 : records.back().first;
    std::string text;
    for (const auto& [record, i] : records) {
        // An unreadable record leaves its row's cell vector empty, and data then shows an empty
        // string in each column.
        if (!table->ReadRecordAhead(record, reach))
            continue;
        std::vector<QString>& cells = block.rows[static_cast<size_t>(i)];
        cells.reserve(m_fields.size());
        for (const int field : m_fields) {
            ReadFieldText(*table, field, text);
            cells.push_back(ToQString(text));
        }
    }
    return block;
}

int CTableGridModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: any valid parent has no children.
    return parent.isValid() ? 0 : RowCount();
}

int CTableGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_fields.size());
}

QVariant CTableGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= RowCount() || index.column() >= columnCount())
        return {};
    // Alignment is answered without reading any cells.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (IsNumericColumn(index.column()) ? Qt::AlignRight : Qt::AlignLeft));
    if (role != Qt::DisplayRole)
        return {};
    const CBlock& block = Block(index.row());
    // This index is in range because the block covers its first row up to min(64, RowCount -
    // first) rows.
    const std::vector<QString>& cells = block.rows[static_cast<size_t>(index.row() - block.first)];
    return static_cast<size_t>(index.column()) < cells.size() ? cells[static_cast<size_t>(index.column())] : QString();
}

QVariant CTableGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections are left to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return ToQString(ColumnCaption(section));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (IsNumericColumn(section) ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

bool CTableGridModel::canFetchMore(const QModelIndex& parent) const
{
    // The view keeps calling fetchMore while this is true, as it scrolls towards the end.
    return !parent.isValid() && !m_doc.IsListComplete();
}

void CTableGridModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    m_doc.ReadMore(std::clamp(RowCount(), kFirstFetch, kMaxFetch));
    AddNewRows();
}

namespace {

// The progress of a sort of many rows: reading the values, then the
// comparisons, each half of the bar. Small sorts show nothing.
class CSortProgress {
public:
    struct CCancelled {};
    // Below this count m_window stays null, so both progress methods return at once.
    static constexpr size_t kShownFrom = 50000;

    explicit CSortProgress(size_t rows) : m_rows(rows)
    {
        if (rows < kShownFrom)
            return;
        // When no window can be made, the sort runs without progress or cancel.
        m_window = UserServices().CreateProgress(0);
        if (!m_window)
            return;
        // The range is 2 × rows: the first half covers reading values, the second half covers
        // comparisons. It is cut to INT_MAX.
        m_window->SetRange(0, static_cast<int>(std::min<size_t>(2 * rows, INT_MAX)));
        m_window->SetPos(0);
        // A stable sort compares about n log2 n times.
        m_comparisons = std::max(1.0, static_cast<double>(rows) * std::log2(static_cast<double>(rows)));
    }
    // After read of the rows' values: true when the user cancelled.
    bool Cancelled(size_t read)
    {
        // The bar updates every 4096 rows read, starting with read 0.
        if (!m_window || read % 4096 != 0)
            return false;
        m_window->SetPos(Position(read));
        return m_window->CheckCancel();
    }
    // One comparison more; a cancel throws CCancelled out of the sort.
    void Compared()
    {
        if (!m_window || ++m_compared % 65536 != 0)
            return;
        // The share is capped at 1 because the estimate can be exceeded. For example, with 100000
        // rows the estimate is about 1660964 comparisons; after 851968 comparisons the share is
        // about 0.51, giving a position of about 151300 of 200000.
        const double share = std::min(1.0, static_cast<double>(m_compared) / m_comparisons);
        m_window->SetPos(Position(m_rows + static_cast<size_t>(share * static_cast<double>(m_rows))));
        if (m_window->CheckCancel())
            throw CCancelled{};
    }

private:
    static int Position(size_t at) { return static_cast<int>(std::min<size_t>(at, INT_MAX)); }

    size_t m_rows;
    std::unique_ptr<IProgress> m_window;
    double m_comparisons = 1;
    size_t m_compared = 0;
};

} // namespace

void CTableGridModel::SortByColumn(int column)
{
    const int field = FieldOfColumn(column);
    CDbfTable* table = Table();
    if (field < 0 || !table)
        return;
    // Every list entry has a row before the sort, so the whole list is ordered.
    FetchAll();
    // m_sortField holds a field number, not a column.
    const bool ascending = field == m_sortField ? !m_ascending : true;
    const bool numeric = IsNumericType(table->GetFieldType(field));

    // Each row's value, reading the records in file order.
    const size_t count = m_rows.size();
    // Seconds on a big table: the window shows how far, and a cancel leaves the rows as they were.
    CSortProgress progress(count);
    // Pairs are sorted by record so that values are read in file order. Rows without a record keep
    // 0.0 or an empty text and sort as such.
    std::vector<std::pair<int, int>> byRecord; // record, row
    byRecord.reserve(count);
    for (size_t row = 0; row < count; ++row)
        if (const int record = RecordOfRow(static_cast<int>(row)); record >= 0)
            byRecord.emplace_back(record, static_cast<int>(row));
    std::sort(byRecord.begin(), byRecord.end());
    std::vector<double> numbers(numeric ? count : 0);
    std::vector<std::string> texts(numeric ? 0 : count);
    size_t read = 0;
    for (const auto& [record, row] : byRecord) {
        // A cancel here returns before anything has changed.
        if (progress.Cancelled(read++))
            return;
        if (!table->ReadRecordAhead(record))
            continue;
        if (numeric)
            numbers[static_cast<size_t>(row)] = DbfGetDouble(*table->GetHandle(), field);
        else
            ReadFieldText(*table, field, texts[static_cast<size_t>(row)]);
    }
    // Folded once, so that the comparisons are plain byte compares.
    for (std::string& text : texts)
        std::transform(text.begin(), text.end(), text.begin(),
                       [](char c) { return static_cast<char>(Cp1257ToUpper(static_cast<unsigned char>(c))); });

    // order is a permutation of row indexes; after the sort, order[k] is the old row that goes to
    // place k.
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    // less is captured by reference in the descending lambda. Its Compared call may throw out of
    // stable_sort.
    const auto less = [&](int a, int b) {
        progress.Compared();
        if (numeric)
            return numbers[static_cast<size_t>(a)] < numbers[static_cast<size_t>(b)];
        return texts[static_cast<size_t>(a)] < texts[static_cast<size_t>(b)];
    };
    try {
        if (ascending)
            std::stable_sort(order.begin(), order.end(), less);
        else
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(b, a); });
    } catch (const CSortProgress::CCancelled&) {
        // On cancel, m_sortField and m_ascending stay as they were, so clicking that column again
        // asks for the same direction.
        return;
    }
    m_ascending = ascending;
    m_sortField = field;
    // Inverts order into the map Reorder wants: order {2,0,1} gives newRowOf {1,2,0}.
    std::vector<int> newRowOf(count);
    for (size_t k = 0; k < count; ++k)
        newRowOf[static_cast<size_t>(order[k])] = static_cast<int>(k);
    Reorder(newRowOf);
}

void CTableGridModel::MoveRowsToTop(const std::vector<int>& rows)
{
    const size_t count = m_rows.size();
    std::vector<bool> moved(count, false);
    std::vector<int> newRowOf(count, -1);
    int next = 0;
    // Out-of-range and repeated rows are skipped. The rest take places 0, 1, … in the order given.
    for (const int row : rows)
        if (row >= 0 && static_cast<size_t>(row) < count && !moved[static_cast<size_t>(row)]) {
            moved[static_cast<size_t>(row)] = true;
            newRowOf[static_cast<size_t>(row)] = next++;
        }
    // With no valid row there is no layout change.
    if (next == 0)
        return;
    // For example, 5 rows with rows {3,1} moved give newRowOf {2,1,3,0,4}.
    for (size_t row = 0; row < count; ++row)
        if (!moved[row])
            newRowOf[row] = next++;
    Reorder(newRowOf);
}

void CTableGridModel::Reorder(const std::vector<int>& newRowOf)
{
    // The signal goes before m_rows changes so that views can record their persistent indexes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int32_t> rows(m_rows.size());
    for (size_t row = 0; row < m_rows.size(); ++row)
        rows[static_cast<size_t>(newRowOf[row])] = m_rows[row];
    m_rows = std::move(rows);
    MovePersistentIndexes(newRowOf);
    // Cached blocks are keyed by row number, so after the reorder they would show the wrong rows.
    m_cache.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CTableGridModel::MovePersistentIndexes(const std::vector<int>& newRowOf)
{
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from) {
        // Rows outside the map, or mapped to -1, become invalid indexes. The column is kept.
        const int row = index.row() >= 0 && static_cast<size_t>(index.row()) < newRowOf.size()
                            ? newRowOf[static_cast<size_t>(index.row())]
                            : -1;
        to.append(row >= 0 ? this->index(row, index.column()) : QModelIndex());
    }
    changePersistentIndexList(from, to);
}

void CTableGridModel::RemoveRows(const std::vector<int>& rows)
{
    const size_t count = m_rows.size();
    // 0 marks a kept row and -1 a removed one. Kept rows get their new numbers below, and
    // duplicate rows change nothing.
    std::vector<int> newRowOf(count, 0);
    bool any = false;
    for (const int row : rows)
        if (row >= 0 && static_cast<size_t>(row) < count) {
            newRowOf[static_cast<size_t>(row)] = -1;
            any = true;
        }
    if (!any)
        return;
    // One change for all the rows: a removal per run of rows makes a view
    // and its selection go over every row each time.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The compaction is done in place: writes go to kept ≤ row, so no unread entry is overwritten.
    // For example, removing {1,3} of 5 gives newRowOf {0,-1,1,-1,2}. List entries and m_listSeen
    // are untouched, so removed rows do not come back through AddNewRows.
    size_t kept = 0;
    for (size_t row = 0; row < count; ++row)
        if (newRowOf[row] >= 0) {
            newRowOf[row] = static_cast<int>(kept);
            m_rows[kept++] = m_rows[row];
        }
    m_rows.resize(kept);
    MovePersistentIndexes(newRowOf);
    m_cache.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CTableGridModel::FollowChanges(const std::vector<int32_t>& records)
{
    m_doc.RecordsChanged(records);
}

void CTableGridModel::Refresh()
{
    // The cache goes first, so views asking again get fresh reads.
    m_cache.clear();
    // An empty grid sends no signal, since it has no valid corner indexes.
    if (RowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(RowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}
