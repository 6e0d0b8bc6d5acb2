// The attribute table's document and grid: loading on demand, columns,
// sorting, moving rows and the text search.
#include "search/TableTextSearch.h"
#include "tests/search/TableTestSupport.h"

#include <QItemSelectionModel>
#include <QPersistentModelIndex>

#include <algorithm>

#include <string>

namespace {

class TableGrid : public CTableFixture {
protected:
    // Records "R0" ... with N = n.
    void MakeNumbered(int count)
    {
        // Each record n has NAME "R" + n and N = n, so record number, name and value agree.
        std::vector<Texts> rows;
        for (int n = 0; n < count; ++n)
            rows.push_back({"R" + std::to_string(n), std::to_string(n)});
        MakeLayer({{"NAME", 'C', 12, 0}, {"N", 'N', 6, 0}}, rows);
    }
};

TEST_F(TableGrid, AFilterPassingOverTenThousandRecordsListsThemAllReadAsTheViewScrolls)
{
    MakeNumbered(12000);
    // 12000 records with N = 0..11999; the filter passes the 11500 from 500 up.
    ASSERT_TRUE(Open(CLayer::kDefaultFlags, "N >= 500"));
    // Nothing read until the view asks.
    EXPECT_EQ(model->RowCount(), 0);
    ASSERT_TRUE(model->canFetchMore({}));
    // One fetch reads a first part of the list, not all of it.
    model->fetchMore({});
    const int firstScreen = model->RowCount();
    EXPECT_GT(firstScreen, 0);
    EXPECT_LT(firstScreen, 11500);
    EXPECT_EQ(model->RecordOfRow(0), 500);

    model->FetchAll();
    EXPECT_FALSE(model->canFetchMore({}));
    ASSERT_EQ(model->RowCount(), 11500);
    for (int row = 0; row < model->RowCount(); ++row)
        ASSERT_EQ(model->RecordOfRow(row), row + 500);
    EXPECT_EQ(Cp1257ToUtf8(model->CellText(11499, 0)), "R11999");
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(TableGrid, TheNewestRecordFlagListsOnlyTheLastRecord)
{
    MakeNumbered(5);
    // The filter does not count then.
    ASSERT_TRUE(Open(CLayer::kDefaultFlags | CLayer::kNewestRecordOnly, "N < 2"));
    EXPECT_FALSE(model->canFetchMore({}));
    EXPECT_EQ(ListRecords(), Records{4});
    EXPECT_EQ(Column("NAME"), Texts{"R4"});
}

TEST_F(TableGrid, AnEmptyTableAndDeletedRecordsGiveNoRows)
{
    MakeNumbered(4);
    {
        // A separate handle deletes record 1 before the table opens, so it never appears as a row.
        CGdbSource source;
        ASSERT_TRUE(source.Open(path));
        ASSERT_TRUE(source.DeleteRecord(1));
    }
    ASSERT_TRUE(Open());
    EXPECT_EQ(Column("NAME"), (Texts{"R0", "R2", "R3"}));

    CTempDir other;
    // The path changes before MakeNumbered(0), so the empty layer is written to the new folder.
    path = other.File("tuscias.gdb");
    MakeNumbered(0);
    ASSERT_TRUE(Open(CLayer::kDefaultFlags | CLayer::kNewestRecordOnly));
    EXPECT_EQ(model->RowCount(), 0);
    EXPECT_FALSE(model->canFetchMore({}));
}

TEST_F(TableGrid, AFilterThatDoesNotCompileOpensNothing)
{
    MakeNumbered(3);
    // A filter that does not compile fails the open with message 1190 and leaves no source.
    EXPECT_FALSE(Open(CLayer::kDefaultFlags, "N >"));
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1190});
    EXPECT_EQ(doc->GetSource(), nullptr);
}

TEST_F(TableGrid, ColumnsAreTheShownFieldsSizedByLengthOrCaptionAndNumbersAlignRight)
{
    MakeLayer({{"ID", 'N', 3, 0},
               {"NAME", 'C', 12, 0},
               {"SECRET", 'C', 4, 0},
               {"NOTE", 'C', 60, 0},
               {"SUM", 'F', 10, 2}},
              {{"1", "Vilnius", "x", "y", "2.5"}});
    auto made = std::make_unique<CLayer>("Taškai", path, CLayer::kPoint);
    made->SetFlags(CLayer::kDefaultFlags | CLayer::kHasAliases | CLayer::kHasHiddenFields);
    // Hidden fields match by name in any case: "secret" hides SECRET.
    made->HiddenFields().push_back("secret");
    made->FieldAliases().SetAt("Name", Utf8ToCp1257("Pavadinimas su labai ilgu paaiškinimu"));
    layer = made.get();
    map.AddLayer(std::move(made), false);
    doc = std::make_unique<CTableDoc>();
    ASSERT_TRUE(doc->LoadRecords(*layer, map));
    model = std::make_unique<CTableGridModel>(*doc);

    struct Expected {
        const char* caption;
        int width;
        bool right;
    };
    // Widths are the field length times 9 plus 4, or the longer caption's, kept between 40 and
    // 200. Numeric fields, 'F' among them, align right.
    const Expected expected[] = {
        {"Id", 40, true},                                      // 3 x 9 + 4 = 31, at least 40
        {"Pavadinimas su labai ilgu paaiškinimu", 200, false}, // the caption's 37 x 9 + 4, at most 200
        {"Note", 200, false},                                  // 60 x 9 + 4
        {"Sum", 94, true},                                     // 10 x 9 + 4
    };
    ASSERT_EQ(model->columnCount(), 4);
    model->FetchAll();
    for (int column = 0; column < 4; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(Cp1257ToUtf8(model->ColumnCaption(column)), expected[column].caption);
        EXPECT_EQ(model->ColumnWidth(column), expected[column].width);
        const auto alignment = model->data(model->index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>();
        EXPECT_EQ(alignment.testFlag(Qt::AlignRight), expected[column].right);
        EXPECT_EQ(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(),
                  expected[column].caption);
    }
    EXPECT_EQ(model->data(model->index(0, 1), Qt::DisplayRole).toString().toStdString(), "Vilnius");
    // Column 3 is SUM, shown with its field's two decimals.
    EXPECT_EQ(model->data(model->index(0, 3), Qt::DisplayRole).toString().toStdString(), "2.50");
}

TEST_F(TableGrid, SortingANumberTwiceReversesAndAnotherColumnStartsAscending)
{
    // Two records hold 7, and the two ąžuolas names differ only in case, so the stable order of
    // ties shows.
    MakeLayer({{"NAME", 'C', 12, 0}, {"N", 'N', 6, 1}},
              {{"beržas", "10"}, {"Ąžuolas", "-2.5"}, {"Uosis", "100"}, {"ąžuolas", "7"}, {"alksnis", "7"}});
    ASSERT_TRUE(Open());
    model->fetchMore({});
    // The persistent index on "Uosis" must follow its record through each sort.
    const QPersistentModelIndex kept = model->index(2, 0); // "Uosis"

    model->SortByColumn(1);
    EXPECT_EQ(model->GetSortField(), 1);
    EXPECT_TRUE(model->IsSortAscending());
    // Equal values keep their order.
    EXPECT_EQ(Column("NAME"), (Texts{"Ąžuolas", "ąžuolas", "alksnis", "beržas", "Uosis"}));
    EXPECT_EQ(kept.row(), 4);
    // A second sort of the same column goes descending. Ties still keep their order: ąžuolas,
    // record 3, stays before alksnis, record 4.
    model->SortByColumn(1);
    EXPECT_FALSE(model->IsSortAscending());
    EXPECT_EQ(Column("NAME"), (Texts{"Uosis", "beržas", "ąžuolas", "alksnis", "Ąžuolas"}));
    EXPECT_EQ(kept.row(), 0);

    // Texts ignore letter case, Lithuanian letters too; another column starts ascending.
    model->SortByColumn(0);
    EXPECT_TRUE(model->IsSortAscending());
    EXPECT_EQ(Column("NAME"), (Texts{"alksnis", "beržas", "Uosis", "ąžuolas", "Ąžuolas"}));
    model->SortByColumn(0);
    EXPECT_EQ(Column("NAME"), (Texts{"ąžuolas", "Ąžuolas", "Uosis", "beržas", "alksnis"}));
}

TEST_F(TableGrid, SortingReadsTheWholeListAndPassesOverDeletedEntries)
{
    MakeNumbered(3000);
    ASSERT_TRUE(Open());
    model->fetchMore({});
    // Only part of the 3000 rows has been read before the sort.
    ASSERT_LT(model->RowCount(), 3000);
    // An entry deleted from the window stands for no record.
    doc->MarkDeleted(0);
    model->SortByColumn(1);
    // Two sorts of N give descending order: record 2999 first. The deleted entry has no record
    // (-1) and empty cells, and sorts last.
    model->SortByColumn(1);
    ASSERT_EQ(model->RowCount(), 3000);
    EXPECT_EQ(model->RecordOfRow(0), 2999);
    EXPECT_EQ(model->RecordOfRow(2998), 1);
    EXPECT_EQ(model->RecordOfRow(2999), -1);
    EXPECT_EQ(model->CellText(2999, 0), "");
}

// Sorting a big table shows its progress, reading and then comparing;
// a cancel in either leaves the rows and the sort state as they were.
TEST_F(TableGrid, ABigSortShowsProgressAndACancelLeavesTheRows)
{
    // N = count - n, so an ascending sort turns the row order around.
    const int count = 60000;
    std::vector<Texts> rows;
    for (int n = 0; n < count; ++n)
        rows.push_back({"R" + std::to_string(n), std::to_string(count - n)});
    MakeLayer({{"NAME", 'C', 12, 0}, {"N", 'N', 6, 0}}, rows);
    ASSERT_TRUE(Open());
    const struct {
        const char* name;
        int cancelAfterChecks;
    } cancels[] = {{"while reading", 2}, {"while comparing", 17}};
    for (const auto& c : cancels) {
        SCOPED_TRACE(c.name);
        user.cancelAfterChecks = c.cancelAfterChecks;
        user.cancelChecks = 0;
        model->SortByColumn(1);
        // Cancel is answered at check cancelAfterChecks + 1, and the progress range covers both
        // passes, one step per row in each.
        EXPECT_EQ(user.cancelChecks, c.cancelAfterChecks + 1);
        EXPECT_EQ(user.progressHigh, 2 * count);
        // After a cancel no sort field is set and the rows are in table order again.
        EXPECT_EQ(model->GetSortField(), -1);
        ASSERT_EQ(model->RowCount(), count);
        EXPECT_EQ(model->RecordOfRow(0), 0);
        EXPECT_EQ(model->RecordOfRow(count - 1), count - 1);
    }
    // -1 never cancels, so this sort completes.
    user.cancelAfterChecks = -1;
    model->SortByColumn(1);
    EXPECT_EQ(model->GetSortField(), 1);
    EXPECT_TRUE(model->IsSortAscending());
    EXPECT_EQ(model->RecordOfRow(0), count - 1);
    EXPECT_EQ(model->RecordOfRow(count - 1), 0);
    EXPECT_GT(user.progressPosition, count);
}

TEST_F(TableGrid, RowsMovedToTheTopKeepTheirOrderAndTheOthersTheirs)
{
    MakeNumbered(6);
    ASSERT_TRUE(Open());
    model->FetchAll();
    const QPersistentModelIndex focus = model->index(4, 0);
    const QPersistentModelIndex other = model->index(1, 0);
    // Records 2, 4 and 5 move up in their own order, and the rest keep theirs.
    model->MoveRowsToTop({2, 4, 5});
    EXPECT_EQ(Column("NAME"), (Texts{"R2", "R4", "R5", "R0", "R1", "R3"}));
    // The persistent indexes follow their records: R4 goes from row 4 to row 1, R1 from row 1 to
    // row 4.
    EXPECT_EQ(focus.row(), 1);
    EXPECT_EQ(other.row(), 4);
    // The list stays in table order.
    EXPECT_EQ(ListRecords(), (Records{0, 1, 2, 3, 4, 5}));
}

// Rows, selected rows (ascending, as ranges give them) and the focus.
Rows SelectedRowsOf(const QItemSelectionModel& selection)
{
    // Flattens the selection ranges into row numbers, sorted because the ranges need not come in
    // row order.
    Rows rows;
    for (const QItemSelectionRange& range : selection.selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST_F(TableGrid, ScatteredRowsGoInOneChangeAndTheRestKeepSelectionAndFocus)
{
    struct Case {
        const char* what;
        Rows selected;
        int focus;
        Rows removed;
        Records left;      // the records of the rows left
        Rows selectedLeft; // the rows still selected
        int focusLeft;     // -1: the focus went with its row
    };
    // Worked case: removing {-1, 0, 0, 10, 2} ignores -1, 10 and the second 0, so rows 0 and 2 go.
    // Eight rows are left, and selected row 9 becomes row 7.
    const Case cases[] = {
        {"every third row, the focus on a row left", {1, 2, 4, 7}, 4, {0, 3, 6, 9}, {1, 2, 4, 5, 7, 8}, {0, 1, 2, 4}, 2},
        {"the selection partly removed", {0, 1, 5, 8, 9}, 8, {1, 5, 9}, {0, 2, 3, 4, 6, 7, 8}, {0, 6}, 6},
        {"the focused row removed", {2, 3}, 3, {2, 3}, {0, 1, 4, 5, 6, 7, 8, 9}, {}, -1},
        {"rows out of range and twice", {9}, 9, {-1, 0, 0, 10, 2}, {1, 3, 4, 5, 6, 7, 8, 9}, {7}, 7},
        {"every row", {0, 9}, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, {}, -1},
        {"nothing", {5}, 5, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {5}, 5},
    };
    MakeNumbered(10);
    for (const Case& c : cases) {
        // Each case opens again and reads all ten rows, so it starts from the full table.
        ASSERT_TRUE(Open());
        model->FetchAll();
        QItemSelectionModel selection(model.get());
        for (const int row : c.selected)
            selection.select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The focus sits on column 1, so the test can see that the column is kept when the row
        // number changes.
        selection.setCurrentIndex(model->index(c.focus, 1), QItemSelectionModel::NoUpdate);
        int removals = 0, layouts = 0;
        QObject::connect(model.get(), &QAbstractItemModel::rowsRemoved, [&removals] { ++removals; });
        QObject::connect(model.get(), &QAbstractItemModel::layoutChanged, [&layouts] { ++layouts; });

        // The whole removal comes as one layoutChanged and never as rowsRemoved. No layout change
        // is signalled when nothing goes.
        model->RemoveRows(c.removed);
        Rows rows;
        for (int row = 0; row < model->RowCount(); ++row)
            rows.push_back(row);
        EXPECT_EQ(RowRecordsOf(rows), c.left) << c.what;
        EXPECT_EQ(SelectedRowsOf(selection), c.selectedLeft) << c.what;
        EXPECT_EQ(selection.currentIndex().row(), c.focusLeft) << c.what;
        if (c.focusLeft >= 0) {
            EXPECT_EQ(selection.currentIndex().column(), 1) << c.what;
        }
        // Whole rows stay selected.
        for (const int row : c.selectedLeft)
            EXPECT_TRUE(selection.isRowSelected(row)) << c.what << " row " << row;
        EXPECT_EQ(removals, 0) << c.what;
        EXPECT_EQ(layouts, c.left.size() < 10 ? 1 : 0) << c.what;
        // The cells are those of the rows now there.
        for (size_t row = 0; row < c.left.size(); ++row)
            EXPECT_EQ(model->data(model->index(static_cast<int>(row), 0), Qt::DisplayRole).toString().toStdString(),
                      "R" + std::to_string(c.left[row]))
                << c.what;
    }
}

TEST_F(TableGrid, CellsComeFromASmallCacheThatForgetsWhatTheFileChanged)
{
    MakeNumbered(400);
    ASSERT_TRUE(Open());
    model->FetchAll();
    // Reading a cell in each block below fetches every block, row 0's among them.
    EXPECT_EQ(model->data(model->index(399, 0), Qt::DisplayRole).toString(), "R399");
    for (int row = 0; row < 400; row += CTableGridModel::kBlockRows)
        model->data(model->index(row, 0), Qt::DisplayRole);
    // Writes record 0's NAME straight into the table, past the grid's cache.
    ASSERT_TRUE(doc->GetTable()->WriteFieldAt(0, 0, "Pakeista"));
    // The cell still comes from the cache until Refresh drops it.
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), "R0");
    model->Refresh();
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), "Pakeista");
}

// Records written through another handle (the map's tools, another
// program) and named to the document: the grid shows what the file holds,
// each record once, whether the list was read whole, read in part, or
// filtered, and a record that is no longer listed leaves with its row.
TEST_F(TableGrid, RecordsWrittenElsewhereShowAsTheFileHoldsThem)
{
    struct Case {
        const char* name;
        std::string filter;
        bool readWhole; // the list read to its end before the writes
        uint32_t extraFlags;
        Records named;
        Records expected; // the grid's records in row order
    };
    // The file: R0..R4 with N = 0..4. Written elsewhere: R1 deleted, R2's
    // N 9 and NAME "Pakeista", R3's N 0; R5 (N 7) appended.
    const Case cases[] = {
        {"whole list", "", true, 0, {1, 2, 3}, {0, 2, 3, 4, 5}},
        {"read in part", "", false, 0, {1, 2, 3}, {0, 2, 3, 4, 5}},
        {"filtered", "N >= 2", true, 0, {1, 2, 3}, {2, 4, 5}},
        {"filtered, a record that passes now", "N >= 3", true, 0, {1, 2, 3}, {4, 2, 5}},
        {"newest record only", "", true, CLayer::kNewestRecordOnly, {}, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case makes its own folder, so the previous case's writes cannot carry over; both
        // paths are set before MakeNumbered.
        CTempDir other;
        path = other.File("taskai.gdb");
        tablePath = other.File("taskai.dbf");
        MakeNumbered(5);
        ASSERT_TRUE(Open(CLayer::kDefaultFlags | c.extraFlags, c.filter));
        // The rows the view had, their cells read into the cache.
        std::vector<std::pair<QPersistentModelIndex, int32_t>> shown;
        if (c.readWhole) {
            model->FetchAll();
            for (int row = 0; row < model->RowCount(); ++row) {
                shown.emplace_back(model->index(row, 0), model->RecordOfRow(row));
                model->data(model->index(row, 0), Qt::DisplayRole);
            }
        }
        {
            CGdbSource source;
            ASSERT_TRUE(source.Open(path));
            ASSERT_TRUE(source.DeleteRecord(1));
            CDbfTable& table = source.GetTable();
            ASSERT_TRUE(table.GoToRecord(2));
            table.SetField(0, "Pakeista");
            table.SetFieldLong(1, 9);
            ASSERT_TRUE(table.WriteRecord());
            ASSERT_TRUE(table.GoToRecord(3));
            table.SetFieldLong(1, 0);
            ASSERT_TRUE(table.WriteRecord());
            // After the append the table sits on the new record 5, so the field writes that follow
            // fill it.
            ASSERT_TRUE(source.AppendPoint(CMapPoint(5, 1), false));
            table.SetField(0, "R5");
            table.SetFieldLong(1, 7);
            ASSERT_TRUE(table.WriteRecord());
        }
        // Names the changed records to the document, record 2 among them even when the filter had
        // not listed it.
        doc->RecordsChanged(c.named);
        model->FetchAll();
        EXPECT_EQ(RowRecordsOf(AllRows()), c.expected);
        // Finds the row of record 2, if it is listed, to check its new name.
        if (const int row = static_cast<int>(std::find(c.expected.begin(), c.expected.end(), 2) - c.expected.begin());
            row < static_cast<int>(c.expected.size())) {
            EXPECT_EQ(model->data(model->index(row, 0), Qt::DisplayRole).toString(), "Pakeista");
        }
        // The view's indexes (its selection, its focus) stay with their
        // records; those of rows gone are no more.
        for (const auto& [index, record] : shown) {
            const bool stays = std::find(c.expected.begin(), c.expected.end(), record) != c.expected.end();
            EXPECT_EQ(index.isValid(), stays) << record;
            if (stays && index.isValid()) {
                EXPECT_EQ(model->RecordOfRow(index.row()), record);
            }
        }
        EXPECT_TRUE(user.messages.empty());
        // Model before document, then the next case rebuilds both.
        model.reset();
        doc.reset();
    }
}

// The text search over a sorted table with a memo field.
class TableTextSearch : public CTableFixture {
protected:
    void SetUp() override
    {
        MakeLayer({{"NAME", 'C', 16, 0}, {"CITY", 'C', 12, 0}, {"NOTE", 'M', 10, 0}},
                  {{"Sodo g.", "Vilnius", ""},
                   {"Liepų g.", "Kaunas", "prie upės"},
                   {"SODO G.", "Kaunas", ""},
                   {"Sodų g.", "Šiauliai", "Sodo kvartalas"},
                   {"sodo g.", "Vilnius", ""}});
        // A fatal assertion here ends SetUp, and with it the test.
        ASSERT_TRUE(Open());
    }
    Rows Find(const std::string& text, const std::string& field, bool whole, bool matchCase, bool all = false)
    {
        // The text and the field name are turned into code page 1257. With all set, every match is
        // returned at once.
        return search.Find(*model, {Utf8ToCp1257(text), Utf8ToCp1257(field), whole, matchCase, all});
    }

    // Remembers the row of the last hit between Find calls, which is how repeated searches go on.
    CTableTextSearch search;
};

TEST_F(TableTextSearch, WholeOrPartWithOrWithoutCase)
{
    struct Case {
        const char* text;
        const char* field;
        bool whole;
        bool matchCase;
        Rows found;
    };
    // Whole means the whole cell: "Sodo" finds nothing in "Sodo g.". "ų" without case finds Liepų
    // and Sodų, while "Ų" with case finds none. "<Visi laukai>" searches every field, so row 3 is
    // found through its note "Sodo kvartalas". A field that does not exist finds nothing.
    const Case cases[] = {
        {"Sodo g.", "NAME", true, true, {0}},
        {"sodo g.", "NAME", true, false, {0, 2, 4}},
        {"Sodo", "NAME", true, false, {}},
        {"odo", "NAME", false, true, {0, 4}},
        {"ODO", "Name", false, false, {0, 2, 4}},
        {"ų", "NAME", false, false, {1, 3}},
        {"Ų", "NAME", false, true, {}},
        {"šiaul", "CITY", false, false, {3}},
        {"upės", "NOTE", false, true, {1}},              // the memo's text, not "<Memo>"
        {"sodo", "<Visi laukai>", false, false, {0, 2, 3, 4}}, // any field
        {"Vilnius", "NERA", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        user.messages.clear();
        EXPECT_EQ(Find(c.text, c.field, c.whole, c.matchCase, true), c.found);
        // Nothing found from the top gives message 1070; any hit gives no message.
        EXPECT_EQ(user.MessageIds(), c.found.empty() ? std::vector<unsigned>{1070} : std::vector<unsigned>{});
    }
}

TEST_F(TableTextSearch, SearchingAgainGoesOnBelowTheHitUntilNothingMoreIsFound)
{
    EXPECT_EQ(Find("Kaunas", "CITY", true, true), Rows{1});
    EXPECT_EQ(Find("Kaunas", "CITY", true, true), Rows{2});
    EXPECT_TRUE(user.messages.empty());
    // Past the last hit the search says so with message 1071 and forgets its place, so GetLastRow
    // is -1.
    EXPECT_EQ(Find("Kaunas", "CITY", true, true), Rows{});
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1071});
    EXPECT_EQ(search.GetLastRow(), -1);
    // The place was forgotten: the next search starts at the top.
    EXPECT_EQ(Find("Kaunas", "CITY", true, true), Rows{1});

    // Another text starts at the top, and so does marking all.
    EXPECT_EQ(Find("Vilnius", "CITY", true, true), Rows{0});
    EXPECT_EQ(Find("Vilnius", "CITY", true, true), Rows{4});
    EXPECT_EQ(Find("Vilnius", "CITY", true, true, true), (Rows{0, 4}));

    // Nothing found from the top says so.
    user.messages.clear();
    EXPECT_EQ(Find("Klaipėda", "CITY", true, true), Rows{});
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1070});
}

TEST_F(TableTextSearch, TheSearchReadsTheListFurtherAsItGoes)
{
    // The only match sits at row 2500, beyond the part the single fetch reads.
    std::vector<Texts> rows(3000, Texts{"x", "y", ""});
    rows[2500] = {"tikslas", "y", ""};
    path = dir.File("didele.gdb");
    MakeLayer({{"NAME", 'C', 16, 0}, {"CITY", 'C', 12, 0}, {"NOTE", 'M', 10, 0}}, rows);
    ASSERT_TRUE(Open());
    model->fetchMore({});
    ASSERT_LT(model->RowCount(), 2500);
    // The search reads further into the list until it reaches the match.
    EXPECT_EQ(Find("tikslas", "<Visi laukai>", true, true), Rows{2500});
}

} // namespace
