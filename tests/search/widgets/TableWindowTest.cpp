// The attribute table's grid view and its dialogs offscreen: the text
// search (240), the field value change (30768), the statistics (272, 273),
// copying and moving rows, and printing the grid.
#include "mapdoc/PageSetup.h"
#include "mapdoc/widgets/MapPrinting.h"
#include "platform/CommandState.h"
#include "platform/DC.h"
#include "platform/QtText.h"
#include "search/widgets/FieldValueChangeDlg.h"
#include "search/widgets/StatisticsDlg.h"
#include "search/widgets/TablePrinting.h"
#include "search/widgets/TableView.h"
#include "search/widgets/TextSearchDlg.h"
#include "shell/widgets/ControlIds.h"
#include "tests/mapdoc/PdfReadBack.h"
#include "tests/search/TableTestSupport.h"
#include "tests/shell/ClipboardDouble.h"
#include "tests/shell/widgets/ShellWidgetSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>

namespace {

// The window's grid over a small table of streets.
class TableWindow : public CTableFixture {
protected:
    void SetUp() override
    {
        // LEN is empty in the second record and CITY repeats "Kaunas" and "Vilnius", which the
        // sorting, search and statistics tests rely on.
        MakeLayer({{"NAME", 'C', 16, 0}, {"CITY", 'C', 12, 0}, {"LEN", 'N', 8, 2}, {"CODE", 'N', 4, 0}},
                  {{"Sodo g.", "Vilnius", "2", "11"},
                   {"Liepų g.", "Kaunas", "", "12"},
                   {"Sodų g.", "Kaunas", "4", "13"},
                   {"Pievų g.", "Vilnius", "3", "14"}});
    }
    // The layer's window with the field hidden.
    void OpenView(const std::string& hidden = {})
    {
        ASSERT_TRUE(Open());
        // A hidden field is added to the layer's list and flagged, and the records are loaded
        // again so the document reflects it before the view is made.
        if (!hidden.empty()) {
            layer->HiddenFields().push_back(hidden);
            layer->SetFlags(layer->GetFlags() | CLayer::kHasHiddenFields);
            ASSERT_TRUE(doc->LoadRecords(*layer, map));
        }
        model.reset();
        view = std::make_unique<CTableView>(*doc);
        view->resize(520, 260);
        view->OnInitialUpdate();
        view->show();
        // The grid reads its first rows once laid out.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // The window over a table of count records, record n named "R<n>":
    // more than the grid reads at first.
    void OpenLongTable(int count)
    {
        // Each record is named R<n>, has an empty CITY, n in LEN and 1 in CODE.
        std::vector<Texts> rows;
        for (int n = 0; n < count; ++n)
            rows.push_back({"R" + std::to_string(n), "", std::to_string(n), "1"});
        // The path is switched to a new file before MakeLayer, so the long table is made in its
        // own file.
        path = dir.File("ilga.gdb");
        MakeLayer({{"NAME", 'C', 16, 0}, {"CITY", 'C', 12, 0}, {"LEN", 'N', 8, 2}, {"CODE", 'N', 4, 0}}, rows);
        OpenView();
    }
    // Returns whether the view's command handler took the command.
    bool Run(int id) { return view->Commands().OnCommand(id); }
    bool IsEnabled(int id)
    {
        CCommandState state(id);
        // A command counts as enabled only when the update handler took it and left its state
        // enabled.
        return view->Commands().OnUpdateCommand(state) && state.IsEnabled();
    }
    Texts Captions(const QComboBox& combo) const
    {
        Texts texts;
        for (int i = 0; i < combo.count(); ++i)
            texts.push_back(combo.itemText(i).toStdString());
        return texts;
    }
    Texts ViewColumn(int column) const
    {
        Texts texts;
        // Cells are converted from Cp1257 to UTF-8 so they can be compared with the UTF-8
        // literals, and they are read in display order.
        for (int row = 0; row < view->Model()->RowCount(); ++row)
            texts.push_back(Cp1257ToUtf8(view->Model()->CellText(row, column)));
        return texts;
    }

    // Declared before view, so the application outlives the view when the fixture is destroyed.
    CWithApplication application;
    std::unique_ptr<CTableView> view;
};

template <class T>
T* Control(const QWidget& dialog, int id)
{
    T* control = FindControl<T>(&dialog, id);
    // A missing control is reported by its id as a non-fatal failure.
    EXPECT_TRUE(control) << id;
    return control;
}

TEST_F(TableWindow, TheGridShowsTheShownFieldsAtTheirWidthsNumbersToTheRight)
{
    OpenView("CITY");
    CTableGridModel& grid = *view->Model();

    // With CITY hidden, the three columns are Name, Len and Code.
    ASSERT_EQ(grid.columnCount(), 3);
    for (int column = 0; column < grid.columnCount(); ++column)
        EXPECT_EQ(view->header()->sectionSize(column), grid.ColumnWidth(column)) << column;
    EXPECT_EQ(grid.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Name");
    EXPECT_EQ(grid.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Len");
    const auto aligned = [&grid](int column) {
        return grid.data(grid.index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(aligned(0), Qt::AlignLeft);
    EXPECT_EQ(aligned(1), Qt::AlignRight);
    EXPECT_EQ(grid.RowCount(), 4);
    // A click on a header sorts by it; LEN's empty value is least.
    emit view->header()->sectionClicked(1);
    // Sorting by Len: the values 2, empty, 4 and 3 order the records as Liepų (empty), Sodo (2),
    // Pievų (3), Sodų (4).
    EXPECT_EQ(ViewColumn(0), (Texts{"Liepų g.", "Sodo g.", "Pievų g.", "Sodų g."}));
    SaveScreenshot(*view, "table-view");
}

TEST_F(TableWindow, TheTextSearchIsOnePerViewAndFindsTheNextRowEachTime)
{
    OpenView("LEN");
    // The dialog is made the first time 30241 runs.
    EXPECT_FALSE(view->GetTextSearchDialog());
    ASSERT_TRUE(Run(30241));
    CTextSearchDlg* dialog = view->GetTextSearchDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    // Non-modal, so the grid stays usable while the dialog is open.
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(GetControlId(dialog), 240);
    // LEN is hidden, so after the all-fields entry the list holds only Name, City and Code.
    EXPECT_EQ(Captions(*Control<QComboBox>(*dialog, 1012)), (Texts{"<Visi laukai>", "Name", "City", "Code"}));
    EXPECT_EQ(Control<QComboBox>(*dialog, 1012)->currentIndex(), 0);
    SaveScreenshot(*dialog, "text-search");

    Control<QLineEdit>(*dialog, 1017)->setText("kaunas");
    QPushButton* search = Control<QPushButton>(*dialog, IDOK);
    // The search ignores letter case by default: "kaunas" finds the second record, then the third,
    // and the next click finds nothing more.
    search->click();
    EXPECT_EQ(view->SelectedRows(), Rows{1});
    EXPECT_EQ(view->currentIndex().row(), 1);
    search->click();
    EXPECT_EQ(view->SelectedRows(), Rows{2});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(user.messages.empty());
    search->click();
    // Once no further row is found, the selection is cleared, and message 1071 is the only one
    // shown.
    EXPECT_EQ(view->SelectedRows(), Rows{});
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1071});

    // Marking all, in the field chosen, with the letter case.
    user.messages.clear();
    Control<QCheckBox>(*dialog, 1065)->setChecked(true);
    Control<QComboBox>(*dialog, 1012)->setCurrentIndex(1);
    Control<QLineEdit>(*dialog, 1017)->setText("g.");
    search->click();
    // With 1065 checked and index 1, the Name field, chosen, every row holding "g." is marked at
    // once.
    EXPECT_EQ(view->SelectedRows(), (Rows{0, 1, 2, 3}));
    Control<QCheckBox>(*dialog, 1016)->setChecked(true);
    Control<QLineEdit>(*dialog, 1017)->setText("SODO");
    search->click();
    // With 1016 checked, letter case counts: "SODO" doesn't match "Sodo g.", so nothing is marked
    // and message 1070 is shown.
    EXPECT_EQ(view->SelectedRows(), Rows{});
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1070});

    // "Baigti" hides it; 30241 shows the same one again.
    Control<QPushButton>(*dialog, IDCANCEL)->click();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(Run(30241));
    // Cancel only hides the dialog, so the same object is shown again.
    EXPECT_EQ(view->GetTextSearchDialog(), dialog);
    EXPECT_TRUE(dialog->isVisible());

    // Another window's dialog starts with the values of the last search.
    CTableView other(*doc);
    other.OnInitialUpdate();
    ASSERT_TRUE(other.Commands().OnCommand(30241));
    CTextSearchDlg* second = other.GetTextSearchDialog();
    ASSERT_TRUE(second);
    EXPECT_NE(second, dialog);
    EXPECT_EQ(Control<QLineEdit>(*second, 1017)->text(), "SODO");
    EXPECT_TRUE(Control<QCheckBox>(*second, 1016)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(*second, 1065)->isChecked());
    // Option 1015 was never checked, and it stays unchecked in the new dialog.
    EXPECT_FALSE(Control<QCheckBox>(*second, 1015)->isChecked());
}

TEST_F(TableWindow, TheFieldValueDialogNeedsAFieldAndGivesTheScope)
{
    OpenView("CITY");
    CFieldValueChangeDlg dialog(*view->Model()->Table());
    dialog.show();
    EXPECT_EQ(GetControlId(&dialog), 30768);
    // Every field, the hidden one too, by caption in table order.
    QComboBox* fields = Control<QComboBox>(dialog, 1012);
    // CITY is hidden from the grid, yet this list still offers every field.
    EXPECT_EQ(Captions(*fields), (Texts{"Name", "City", "Len", "Code"}));
    EXPECT_EQ(fields->currentIndex(), -1);
    QPushButton* ok = Control<QPushButton>(dialog, IDOK);
    // OK stays disabled until a field is chosen.
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(Control<QRadioButton>(dialog, 1024)->text(), QString::fromUtf8("&Keisti tik pasirinktus įrašus"));
    EXPECT_EQ(Control<QRadioButton>(dialog, 1025)->text(), QString::fromUtf8("Keisti &visus įrašus"));
    EXPECT_TRUE(Control<QRadioButton>(dialog, 1024)->isChecked());
    SaveScreenshot(dialog, "field-value-change");

    fields->setCurrentIndex(3);
    EXPECT_TRUE(ok->isEnabled());
    // The value is kept as typed; the dialog doesn't check it here.
    Control<QLineEdit>(dialog, 1017)->setText("{=num(5");
    Control<QRadioButton>(dialog, 1025)->setChecked(true);
    ok->click();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.GetFieldCaption(), "Code");
    EXPECT_EQ(dialog.GetValue(), "{=num(5");
    // Scope 1 stands for radio 1025, "all records".
    EXPECT_EQ(dialog.GetScope(), 1);

    // The next dialog starts with them.
    CFieldValueChangeDlg next(*view->Model()->Table());
    next.show();
    EXPECT_EQ(Control<QLineEdit>(next, 1017)->text(), "{=num(5");
    EXPECT_TRUE(Control<QRadioButton>(next, 1025)->isChecked());
}

TEST_F(TableWindow, LettersForANumberFieldKeepTheDialogOpenAndWriteNothing)
{
    OpenView();
    view->SelectRows({0, 1, 2, 3});
    const Texts before = FileColumn("LEN");
    WithModalWindow([this] { Run(30242); },
                    [this](QWidget& dialog) {
                        // Index 2 is LEN, a number field.
                        Control<QComboBox>(dialog, 1012)->setCurrentIndex(2);
                        auto* value = Control<QLineEdit>(dialog, 1017);
                        value->setText("xyz");
                        Control<QRadioButton>(dialog, 1025)->setChecked(true);
                        Control<QPushButton>(dialog, IDOK)->click();
                        EXPECT_TRUE(dialog.isVisible()) << "the value can be typed again";
                        ASSERT_EQ(user.messages.size(), 1u);
                        EXPECT_EQ(user.messages[0].text, Utf8ToCp1257("Įveskite skaičių."));
                        // The refused text is left selected, so typing replaces it.
                        EXPECT_EQ(value->selectedText(), "xyz");
                        // A text field takes the same text.
                        Control<QComboBox>(dialog, 1012)->setCurrentIndex(1);
                        Control<QPushButton>(dialog, IDOK)->click();
                        EXPECT_FALSE(dialog.isVisible());
                    });
    EXPECT_EQ(FileColumn("LEN"), before);
    // Scope 1025 writes "xyz" to all four records of CITY, and LEN is left as it was.
    EXPECT_EQ(FileColumn("CITY"), Texts(4, "xyz"));
    EXPECT_EQ(user.messages.size(), 1u);
}

TEST_F(TableWindow, ChangingAFieldValueWritesTheSelectedRecordsInDisplayOrder)
{
    OpenView();
    // Display rows 1 and 2 are now Pievų (record 3) and Sodo (record 0).
    emit view->header()->sectionClicked(0); // by name: Liepų, Pievų, Sodo, Sodų
    view->SelectRows({1, 2});
    WithModalWindow([this] { Run(30242); },
                    [](QWidget& dialog) {
                        Control<QComboBox>(dialog, 1012)->setCurrentIndex(3);
                        Control<QLineEdit>(dialog, 1017)->setText("{=num(7");
                        Control<QRadioButton>(dialog, 1024)->setChecked(true);
                        Control<QPushButton>(dialog, IDOK)->click();
                    });
    // "{=num(7" numbers the selected records in display order from 7: Pievų gets 7 and Sodo 8,
    // which in file order reads 8, 12, 13, 7.
    EXPECT_EQ(FileColumn("CODE"), (Texts{"8", "12", "13", "7"}));
    EXPECT_EQ(ViewColumn(3), (Texts{"12", "7", "8", "13"}));
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(TableWindow, ChangingValuesOfAProtectedLayerIsRefused)
{
    MakeLayer({{"NAME", 'C', 8, 0}}, {{"a"}});
    // The layer is opened without kInfoEditable.
    ASSERT_TRUE(Open(CLayer::kDefaultFlags & ~CLayer::kInfoEditable));
    CTableView protectedView(*doc);
    protectedView.OnInitialUpdate();
    // The command is still taken, but it shows only message 1035 and writes nothing.
    ASSERT_TRUE(protectedView.Commands().OnCommand(30242));
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1035});
    EXPECT_EQ(FileColumn("NAME"), Texts{"a"});
}

TEST_F(TableWindow, StatisticsOfAFieldShowTheirResultInTheirOwnDialog)
{
    OpenView("CITY");
    CStatisticsDlg dialog(*view->Model()->Table());
    dialog.show();
    EXPECT_EQ(GetControlId(&dialog), 272);
    QListWidget* fields = Control<QListWidget>(dialog, 1014);
    // CITY is hidden, so only three fields are listed; Len is second.
    ASSERT_EQ(fields->count(), 3);
    EXPECT_EQ(fields->item(1)->text(), "Len");
    EXPECT_EQ(fields->currentRow(), 0);
    EXPECT_TRUE(Control<QRadioButton>(dialog, 1024)->isChecked());
    SaveScreenshot(dialog, "statistics");

    struct Case {
        int radio;
        const char* count;
        const char* sum;
        const char* minimum;
        const char* mean;
    };
    // Len holds 2, empty, 4 and 3. With 1024 the empty value counts as 0: count 4, sum 9, least 0,
    // mean 9/4 = 2.25. With 1025 it is skipped: count 3, least 2, mean 9/3 = 3.00. Label 1010
    // reads 4 in both cases.
    for (const Case& c : {Case{1024, "4", "9", "0", "2.25"}, Case{1025, "3", "9", "2", "3.00"}}) {
        SCOPED_TRACE(c.radio);
        fields->setCurrentRow(1);
        Control<QRadioButton>(dialog, c.radio)->setChecked(true);
        // The result dialog is modal, so it is checked from inside WithModalWindow.
        WithModalWindow([&dialog] { Control<QPushButton>(dialog, IDOK)->click(); },
                        [&c](QWidget& result) {
                            EXPECT_EQ(GetControlId(&result), 273);
                            EXPECT_EQ(Control<QLabel>(result, 1017)->text(), "Len");
                            EXPECT_EQ(Control<QLabel>(result, 1007)->text(), c.count);
                            EXPECT_EQ(Control<QLabel>(result, 1008)->text(), c.sum);
                            EXPECT_EQ(Control<QLabel>(result, 1009)->text(), c.minimum);
                            EXPECT_EQ(Control<QLabel>(result, 1010)->text(), "4");
                            EXPECT_EQ(Control<QLabel>(result, 1011)->text(), c.mean);
                            SaveScreenshot(result, "statistics-result");
                        });
        // It stays open for another field.
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST_F(TableWindow, CopyingLeavesOutAHiddenColumnAndMovingToTheTopKeepsTheFocus)
{
    OpenView();
    CTestClipboard clipboard;
    // Hiding CITY in the header alone is enough to leave it out of the copy.
    view->header()->hideSection(1);
    // The selection is given in reverse, and the copy still comes out in display order: row 1,
    // Liepų, then row 3, Pievų.
    view->SelectRows({3, 1});
    ASSERT_TRUE(Run(30434));
    EXPECT_EQ(clipboard.held, "text/plain");
    EXPECT_EQ(clipboard.Text(), "Name\tLen\tCode\n"
                                "Liepų g.\t\t12\n"
                                "Pievų g.\t3.00\t14\n");
    ASSERT_TRUE(Run(57634));
    const std::string all = clipboard.Text();
    // Command 57634 copies the whole table: a header line and four records make five newlines.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 5);

    // The focus stays on its record as the selected rows go up.
    view->selectionModel()->setCurrentIndex(view->Model()->index(3, 0), QItemSelectionModel::NoUpdate);
    // The selected rows move to the top in their own order, the others keep theirs, and the
    // current row follows Pievų from row 3 to row 1.
    ASSERT_TRUE(Run(30300));
    EXPECT_EQ(ViewColumn(0), (Texts{"Liepų g.", "Pievų g.", "Sodo g.", "Sodų g."}));
    EXPECT_EQ(view->SelectedRows(), (Rows{0, 1}));
    EXPECT_EQ(view->currentIndex().row(), 1);
}

TEST_F(TableWindow, DeletingScatteredRowsLeavesTheFocusOnTheNearestRowAboveThatStayed)
{
    struct Case {
        const char* what;
        Rows selected;
        int focus;
        int focusRecord; // afterwards; -1 for none
    };
    Rows all(30);
    std::iota(all.begin(), all.end(), 0);
    const Case cases[] = {
        {"every ninth row, the focus on one of them", {0, 9, 18, 27}, 18, 17},
        {"the focus on a row that stays", {0, 3, 6, 9}, 4, 4},
        {"no row above the focus stays", {0, 1, 5}, 1, 2},
        {"the last rows", {28, 29}, 29, 27},
        {"every row", all, 7, -1},
    };
    for (const Case& c : cases) {
        const Rows& selected = c.selected;
        std::vector<Texts> rows;
        for (int n = 0; n < 30; ++n)
            rows.push_back({"R" + std::to_string(n), "", std::to_string(n), "1"});
        // Each case builds its own file, named by its index, so the deletions of one case don't
        // reach the next.
        path = dir.File("case" + std::to_string(&c - cases) + ".gdb");
        MakeLayer({{"NAME", 'C', 16, 0}, {"CITY", 'C', 12, 0}, {"LEN", 'N', 8, 2}, {"CODE", 'N', 4, 0}}, rows);
        OpenView();
        view->activateWindow();
        // The view must be the active window before the focus checks mean anything.
        ASSERT_TRUE(WaitFor([this] { return view->isActiveWindow(); }));
        view->setFocus();
        view->SelectRows(selected);
        view->selectionModel()->setCurrentIndex(view->Model()->index(c.focus, 2), QItemSelectionModel::NoUpdate);

        // The scripted user confirms the deletion.
        user.answers.push_back(IDYES);
        ASSERT_TRUE(Run(30433));
        const CTableGridModel& grid = *view->Model();
        Records left, expected;
        for (int row = 0; row < grid.RowCount(); ++row)
            left.push_back(grid.RecordOfRow(row));
        for (int n = 0; n < 30; ++n)
            if (std::find(selected.begin(), selected.end(), n) == selected.end())
                expected.push_back(n);
        EXPECT_EQ(left, expected) << c.what;
        // No row is left selected after the deletion, though the focus stays.
        EXPECT_TRUE(view->SelectedRows().empty()) << c.what;
        EXPECT_EQ(grid.RecordOfRow(view->currentIndex().row()), c.focusRecord) << c.what;
        EXPECT_TRUE(view->hasFocus()) << c.what;
        if (c.focusRecord < 0)
            continue;
        // The focus keeps its column, 2, as well as moving to the nearest row.
        EXPECT_EQ(view->currentIndex().column(), 2) << c.what;
        // The keys go on from there.
        const int focusRow = view->currentIndex().row();
        const bool below = focusRow + 1 < grid.RowCount();
        // Down moves the selection to the next row, or Up from the last row, which shows that key
        // handling carries on from the new focus.
        QTest::keyClick(view.get(), below ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(view->SelectedRows(), Rows{below ? focusRow + 1 : focusRow - 1}) << c.what;
    }
}

TEST_F(TableWindow, SelectingAllReadsTheWholeList)
{
    OpenLongTable(2000);
    // The grid has read only part of the 2000 records.
    EXPECT_LT(view->Model()->RowCount(), 2000);
    // Delete is disabled while nothing is selected.
    EXPECT_FALSE(IsEnabled(30433));
    // Select all reads the rest of the list, so all 2000 rows end up selected and delete becomes
    // enabled.
    ASSERT_TRUE(Run(30437));
    EXPECT_EQ(view->SelectedRows().size(), 2000u);
    EXPECT_TRUE(IsEnabled(30433));
}

TEST_F(TableWindow, CtrlEndGoesToTheLastRecordOfALargeTable)
{
    OpenLongTable(3000);
    ASSERT_LT(view->Model()->RowCount(), 3000);
    view->setFocus();
    view->setCurrentIndex(view->Model()->index(0, 0));
    // Ctrl+End reads the rest of the records before moving, so the row count reaches 3000 and the
    // current row is the last, R2999.
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->Model()->RowCount(), 3000);
    EXPECT_EQ(view->currentIndex().row(), 2999);
    EXPECT_EQ(Cp1257ToUtf8(view->Model()->CellText(view->currentIndex().row(), 0)), "R2999");
    QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view->currentIndex().row(), 0);
}

TEST_F(TableWindow, APrintToPdfHasThePagesCounted)
{
    std::vector<Texts> rows;
    for (int n = 0; n < 300; ++n)
        rows.push_back({"Gatvė " + std::to_string(n), "Vilnius", std::to_string(n), std::to_string(n)});
    path = dir.File("spausdinti.gdb");
    MakeLayer({{"NAME", 'C', 16, 0}, {"CITY", 'C', 12, 0}, {"LEN", 'N', 8, 2}, {"CODE", 'N', 4, 0}}, rows);
    OpenView();
    // Wide columns: two parts across.
    for (int column = 0; column < 4; ++column)
        view->header()->resizeSection(column, 300);

    QPrinter printer(QPrinter::HighResolution);
    const std::string pdf = ResolvePath(dir.File("lentele.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    const CPrintJob job = TablePrintJob(*view);
    CDC probe;
    // The probe device is given the printer's description, so the pages are counted for the same
    // device that prints.
    probe.SetDeviceInfo(CDC::DescribeDevice(printer));
    const int count = job.countPages(probe);
    ASSERT_GT(count, 2);
    EXPECT_EQ(count % 2, 0);
    // The printed page count must match the count made beforehand.
    EXPECT_EQ(RunPrintJob(job, nullptr, &printer, true), count);

    std::string info;
    // The pdfinfo command lists the page count after "Pages:", and the count's digits start 6
    // characters after that label.
    ASSERT_EQ(RunCommand("pdfinfo '" + pdf + "'", info), 0) << info;
    const size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), count);
    // The header row heads the first page, and the first rows follow it.
    const std::string first = PdfText(pdf).substr(0, 400);
    EXPECT_NE(first.find("Name"), std::string::npos) << first;
    EXPECT_NE(first.find("Gatvė 0"), std::string::npos) << first;
    KeepForLooking(pdf, "table-print.pdf");
    EXPECT_TRUE(user.messages.empty());
}

} // namespace
