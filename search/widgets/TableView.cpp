/*
 * Shows an attribute table's records as a grid and runs a set of menu commands over the selected
 * rows. The CTableGridModel is created in OnInitialUpdate from the CTableDoc, and most commands do
 * nothing before it exists. Selections are read as sorted, distinct row numbers and written back
 * as runs of rows by SelectRows. Editing commands first need the document's layer, a bound map
 * where used, and the layer's editable flag, then hand the work to dialogs and free functions over
 * the model and refresh it. Commands that need every row fetch the rest of the model first.
 */
#include "search/widgets/TableView.h"

#include "core/DbfTable.h"
#include "core/FileUtil.h"
#include "layers/Layer.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/QueryDialogs.h"
#include "mapdoc/ViewHost.h"
#include "mapdoc/ViewWindow.h"
#include "platform/UserServices.h"
#include "res/CommandIds.h"
#include "search/TableDoc.h"
#include "search/TableGridModel.h"
#include "search/TableRowCommands.h"
#include "search/widgets/DbfFrame.h"
#include "search/widgets/FieldValueChangeDlg.h"
#include "search/widgets/StatisticsDlg.h"
#include "search/widgets/TextSearchDlg.h"
#include "shell/DocManager.h"
#include "shell/MapFrameWindow.h"
#include "shell/widgets/CommandActions.h"
#include "shell/widgets/DrelApp.h"
#include "shell/widgets/MainFrame.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QMenu>

#include <algorithm>

namespace {

// These ids are bound in the view's own command table in RegisterCommands, each with an update
// handler.
enum : int {
    kCmdRecordInfo = 30239,
    kCmdEditRecords = 30240,
    kCmdFindText = 30241,
    kCmdChangeFieldValue = 30242,
    kCmdStatistics = 30243,
    kCmdShowOnMap = 30298,
    kCmdMoveToTop = 30300,
    kCmdDeleteRows = 30433,
    kCmdCopySelected = 30434,
    kCmdCopyTable = 30435,
    kCmdSelectAll = 30437,
};

// The message resource AppMessageBox shows when the layer's values may not be edited.
constexpr int kValuesProtected = 1035;

// The map view of the first window of the map; null when it has none.
CDrelView* FirstMapView(CDrelDoc& map)
{
    CDrelApp* app = CDrelApp::Instance();
    // The shell document wrapping the map is looked up; only its first frame that is a map window
    // counts, later ones are ignored.
    CShellDocument* document = app ? app->DocManager().FindDocumentFor(map) : nullptr;
    if (!document)
        return nullptr;
    for (IDocFrame* frame : document->GetFrames())
        if (auto* window = dynamic_cast<IMapFrameWindow*>(frame))
            return window->GetMapView();
    return nullptr;
}

} // namespace

CTableView::CTableView(CTableDoc& doc, QWidget* parent) : CListViewEx(parent), m_doc(doc)
{
    SetShowSelectionAlways(true);
    header()->setSectionsClickable(true);
    // A header click sorts by that column under a wait cursor; clicks before the model exists are
    // ignored.
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!m_model)
            return;
        CWaitCursor wait;
        m_model->SortByColumn(column);
    });
    // Commands are registered at construction; their handlers and update handlers check the model
    // themselves.
    RegisterCommands();
}

CTableView::~CTableView()
{
    // The text search dialog is made on first use in ShowTextSearch and deleted with the view.
    delete m_textSearch;
    // The view lets its model go first.
    setModel(nullptr);
}

void CTableView::OnInitialUpdate()
{
    // Only the first call builds the model, so later ones keep its order, the widths and the
    // selection.
    if (m_model)
        return;
    CWaitCursor wait;
    m_model = std::make_unique<CTableGridModel>(m_doc);
    setModel(m_model.get());
    // Each column starts at the width the model gives it.
    for (int column = 0; column < m_model->columnCount(); ++column)
        header()->resizeSection(column, m_model->ColumnWidth(column));
    // Every selection change updates command states, so delete and copy-selected follow the
    // selection.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [] { NotifyCommandStatesChanged(); });
}

std::vector<int> CTableView::SelectedRows() const
{
    std::vector<int> rows;
    if (!selectionModel())
        return rows;
    // Rows from every selection range, then sorted and made distinct: ranges 5-6 and 2-3 with a
    // single 3 give 2, 3, 5, 6; empty without a selection model.
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void CTableView::SelectRows(const std::vector<int>& rows)
{
    if (!m_model || !selectionModel())
        return;
    // Runs of adjacent or repeated rows merge into one range spanning all columns: 1, 2, 3, 7, 8
    // gives 1-3 and 7-8.
    std::vector<int> sorted(rows);
    std::sort(sorted.begin(), sorted.end());
    QItemSelection selection;
    const int lastColumn = std::max(m_model->columnCount() - 1, 0);
    for (size_t i = 0; i < sorted.size();) {
        const int first = sorted[i];
        int last = first;
        for (++i; i < sorted.size() && sorted[i] <= last + 1; ++i)
            last = sorted[i];
        selection.select(m_model->index(first, 0), m_model->index(last, lastColumn));
    }
    // ClearAndSelect replaces the whole selection, so an empty list clears it.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!rows.empty()) {
        // The current index goes to the first row in the caller's order, not the lowest, without
        // changing the selection.
        const QModelIndex focus = m_model->index(rows.front(), 0);
        selectionModel()->setCurrentIndex(focus, QItemSelectionModel::NoUpdate);
        scrollTo(focus);
    }
}

std::vector<int> CTableView::ColumnWidths() const
{
    std::vector<int> widths;
    for (int column = 0; m_model && column < m_model->columnCount(); ++column)
        widths.push_back(header()->isSectionHidden(column) ? 0 : header()->sectionSize(column));
    return widths;
}

bool CTableView::FindText(const CTableSearchOptions& options)
{
    if (!m_model)
        return false;
    std::vector<int> found;
    {
        CWaitCursor wait;
        clearSelection();
        // The search runs over the model under a wait cursor; the rows it finds become the
        // selection, and an empty result leaves none selected.
        found = m_search.Find(*m_model, options);
    }
    SelectRows(found);
    return !found.empty();
}

void CTableView::contextMenuEvent(QContextMenuEvent* event)
{
    const CDrelApp* app = CDrelApp::Instance();
    CMainFrame* main = app ? app->GetMainFrame() : nullptr;
    // The popup comes from the main frame's actions; without a main frame or a menu nothing is
    // shown.
    if (QMenu* menu = main ? main->Actions().PopupMenu(kContextMenu, 0) : nullptr)
        menu->popup(event->globalPos());
}

void CTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    CListViewEx::mouseDoubleClickEvent(event);
    // The base handles the click first; only a double click on a cell, not on empty space, opens
    // the record info.
    if (indexAt(event->position().toPoint()).isValid())
        ShowRecordInfo();
}

void CTableView::RegisterCommands()
{
    CCommandTable& c = m_commands;
    c.On(kCmdRecordInfo, [this] { ShowRecordInfo(); });
    c.On(kCmdEditRecords, [this] { EditRecords(); });
    c.On(kCmdFindText, [this] { ShowTextSearch(); });
    c.On(kCmdChangeFieldValue, [this] { ChangeFieldValue(); });
    c.On(kCmdStatistics, [this] { ShowStatistics(); });
    c.On(kCmdShowOnMap, [this] { ShowOnMap(); });
    c.On(kCmdMoveToTop, [this] { MoveToTop(); });
    c.On(kCmdDeleteRows, [this] { DeleteRows(); });
    c.On(kCmdCopySelected, [this] { CopyRows(true); });
    c.On(kCmdCopyTable, [this] { CopyRows(false); });
    // The edit-copy command copies the whole table, like kCmdCopyTable.
    c.On(kCmdEditCopy, [this] { CopyRows(false); });
    c.On(kCmdSelectAll, [this] { SelectAllRows(); });
    // Most commands need a model with an open table; deleting and copying the selection need a
    // selection instead.
    const auto withTable = [this](CCommandState& state) { state.Enable(m_model && m_model->Table()); };
    for (const int id : std::initializer_list<int>{kCmdRecordInfo, kCmdEditRecords, kCmdFindText, kCmdChangeFieldValue, kCmdStatistics,
                         kCmdShowOnMap, kCmdMoveToTop, kCmdCopyTable, kCmdEditCopy, kCmdSelectAll})
        c.OnUpdate(id, withTable);
    const auto withSelection = [this](CCommandState& state) {
        state.Enable(m_model && selectionModel() && selectionModel()->hasSelection());
    };
    c.OnUpdate(kCmdDeleteRows, withSelection);
    c.OnUpdate(kCmdCopySelected, withSelection);
}

bool CTableView::CanEditValues() const
{
    // A window whose layer left its map edits nothing, without a word.
    const CLayer* layer = m_doc.GetLayer();
    // A null layer refuses without a message; a layer without kInfoEditable shows the warning and
    // refuses.
    if (!layer)
        return false;
    if (layer->HasFlag(CLayer::kInfoEditable))
        return true;
    AppMessageBox(kValuesProtected, MB_OK | MB_ICONWARNING);
    return false;
}

void CTableView::ShowRecordInfo()
{
    std::vector<std::string> lines;
    // Info is shown only when RecordInfoLines fills lines for the selected rows, with the table's
    // folder passed along.
    if (m_model && RecordInfoLines(*m_model, SelectedRows(), lines))
        ViewHost().ShowObjectInfo(lines, GetPathFolder(m_doc.GetTablePath()));
}

void CTableView::EditRecords()
{
    CDbfTable* table = m_model ? m_model->Table() : nullptr;
    CLayer* layer = m_doc.GetLayer();
    CDrelDoc* map = m_doc.GetBoundMap();
    if (!table || !layer || !map || !CanEditValues())
        return;
    // One form per selected record in row order; the loop stops when a record cannot be taken or a
    // form is not saved.
    for (const int32_t record : RowRecords(*m_model, SelectedRows())) {
        if (!TakeLiveRecord(*m_model, record))
            break;
        const bool saved = QueryDialogs().EditRecord(*table, *layer, *map);
        // A cancelled form may have shown values the file does not hold; a
        // refused one, a record deleted while it was open.
        if (saved || !DropDeletedRecords(*m_model, {record}))
            m_model->Refresh();
        if (!saved)
            break;
    }
}

void CTableView::ShowTextSearch()
{
    if (!m_model)
        return;
    // One modeless search dialog is reused and brought to the front each time.
    if (!m_textSearch)
        m_textSearch = new CTextSearchDlg(*this, window());
    m_textSearch->show();
    m_textSearch->raise();
    m_textSearch->activateWindow();
}

void CTableView::ChangeFieldValue()
{
    CDbfTable* table = m_model ? m_model->Table() : nullptr;
    if (!table || !CanEditValues())
        return;
    // The caption, value and scope from the dialog go with the selected rows to the free
    // ChangeFieldValue over the model.
    CFieldValueChangeDlg dialog(*table, window());
    if (dialog.DoModal() != IDOK)
        return;
    ::ChangeFieldValue(*m_model, SelectedRows(), dialog.GetFieldCaption(), dialog.GetValue(), dialog.GetScope());
}

void CTableView::ShowStatistics()
{
    if (CDbfTable* table = m_model ? m_model->Table() : nullptr) {
        // Statistics run modal over the table; without a table nothing opens.
        CStatisticsDlg dialog(*table, window());
        dialog.DoModal();
    }
}

void CTableView::ShowOnMap()
{
    CLayer* layer = m_doc.GetLayer();
    CDrelDoc* map = m_doc.GetBoundMap();
    CDrelView* view = map ? FirstMapView(*map) : nullptr;
    // Needs a model, the document's layer and a map view of its bound map; an empty selection also
    // does nothing.
    if (!m_model || !layer || !view)
        return;
    const std::vector<int32_t> records = RowRecords(*m_model, SelectedRows());
    if (records.empty())
        return;
    // The map window comes forward first and the main window lays out what
    // that changed (the window's size, the table toolbar) at once: the
    // records are to be centred in the view as it then shows.
    if (IViewWindow* window = view->GetWindow())
        window->ActivateFrame();
    CDbfFrame::FitTableBarToCurrentWindow();
    // Pending layout requests are handled now, before the records are placed in the view.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    layer->ShowRecords(records, *view, true);
    // The status text is cleared afterwards.
    ViewHost().SetMessageText({});
}

void CTableView::MoveToTop()
{
    if (!m_model)
        return;
    // The selected rows move to the top and the view scrolls there to show them.
    m_model->MoveRowsToTop(SelectedRows());
    scrollToTop();
}

void CTableView::DeleteRows()
{
    if (!m_model)
        return;
    const std::vector<int> rows = SelectedRows();
    // Rows and the current index are read before deleting, since deleting renumbers the rows.
    const QModelIndex focus = currentIndex();
    // The list entries of the rows above the focus: those deleted are -1 afterwards.
    std::vector<int> entriesAbove;
    for (const int row : rows)
        if (row < focus.row())
            entriesAbove.push_back(m_model->ListIndexOfRow(row));
    // Nothing more to do when no row went, there was no focus, the model kept a valid current
    // index or the table is now empty.
    if (DeleteTableRows(*m_model, rows) == 0 || !focus.isValid() || currentIndex().isValid() ||
        m_model->RowCount() == 0)
        return;
    // The focused row went. As when one row goes, the nearest row above it
    // that stayed takes the focus, else the first.
    const std::vector<int32_t>& list = m_doc.RecordList();
    const auto goneAbove = std::count_if(entriesAbove.begin(), entriesAbove.end(), [&list](int entry) {
        return entry >= 0 && static_cast<size_t>(entry) < list.size() && list[static_cast<size_t>(entry)] < 0;
    });
    // Focus at row 10 with rows 3, 4 and 10 deleted: two went above, so row 10 - 2 - 1 = 7 takes
    // it, the old row 9.
    const int row = std::max(focus.row() - static_cast<int>(goneAbove) - 1, 0);
    // Clamped to the last row that remains.
    const QModelIndex next = m_model->index(std::min(row, m_model->RowCount() - 1), focus.column());
    selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
    scrollTo(next);
}

void CTableView::CopyRows(bool selectedOnly)
{
    if (!m_model)
        return;
    std::vector<int> rows;
    if (selectedOnly) {
        rows = SelectedRows();
    } else {
        CWaitCursor wait;
        m_model->FetchAll();
        // Without selectedOnly every row is fetched and listed, 0 to the row count minus one.
        rows.resize(static_cast<size_t>(m_model->RowCount()));
        for (size_t row = 0; row < rows.size(); ++row)
            rows[row] = static_cast<int>(row);
    }
    // The widths go along, hidden columns as 0.
    CopyTableRows(*m_model, rows, ColumnWidths());
}

QModelIndex CTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // End fetches every row first, so it reaches the table's true last row rather than the last
    // one loaded.
    if (action == MoveEnd && m_model && m_model->canFetchMore({})) {
        CWaitCursor wait;
        m_model->FetchAll();
    }
    return CListViewEx::moveCursor(action, modifiers);
}

void CTableView::SelectAllRows()
{
    if (!m_model)
        return;
    {
        CWaitCursor wait;
        // Every row is fetched before selecting, so Select All covers all records and not only
        // those loaded.
        m_model->FetchAll();
    }
    selectAll();
}
