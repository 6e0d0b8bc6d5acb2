// The record form (172), the memo editor (185), the address entry (196)
// and the point information dialog (402) on the offscreen platform.
#include "search/widgets/AddressEntryDlg.h"
#include "search/widgets/MemoEditDlg.h"
#include "search/widgets/PointInfoDlg.h"
#include "search/widgets/RecordEditDlg.h"

#include "core/DbfTable.h"
#include "layers/Layer.h"
#include "layers/Sublayer.h"
#include "mapdoc/DrelDoc.h"
#include "platform/Codepage.h"
#include "platform/QtText.h"
#include "search/PlacemarkEdit.h"
#include "search/RecordForm.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/StyleSampleButton.h"
#include "shell/widgets/SymbolChoice.h"
#include "tests/core/FieldLists.h"
#include "tests/shell/widgets/ShellWidgetSupport.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Shows the dialog's window active, as a user has it.
void Activate(QWidget& window)
{
    window.show();
    window.activateWindow();
    WaitFor([&] { return window.isActiveWindow(); });
    QCoreApplication::processEvents();
}

class RecordDialogsTest : public ::testing::Test, public CWithApplication {
protected:
    // Clears the SymbolListDialog hook when each test ends, so a lambda that captures one test's
    // locals cannot be called by a later test after those locals are gone. Each later test then
    // starts with no hook unless it sets one.
    ~RecordDialogsTest() override { SymbolListDialog() = nullptr; }

    // A table of n character fields F1..Fn (memo where asked), one record.
    void MakeTable(int fields, std::vector<int> memos = {})
    {
        std::vector<CDbfFieldInfo> list;
        for (int i = 1; i <= fields; ++i) {
            const bool memo = std::find(memos.begin(), memos.end(), i) != memos.end();
            list.emplace_back().Set(("F" + std::to_string(i)).c_str(), memo ? 'M' : 'C', 10, 0);
        }
        // Create gets only a pointer to the list, so an entry with an empty name and zero sizes
        // closes it.
        list.emplace_back().Set("", 0, 0, 0);
        path = dir.File("t.dbf");
        ASSERT_TRUE(table.Create(path, list.data()));
        // Writes two records so that saving record 1 can be checked against an untouched record 0.
        // Values follow "v<record>_<field>", so record 1, field 3 holds "v1_3".
        for (int record = 0; record < 2; ++record) {
            table.AppendBlank();
            for (int i = 0; i < fields; ++i)
                table.SetField(i, "v" + std::to_string(record) + "_" + std::to_string(i + 1));
            ASSERT_TRUE(table.WriteRecord());
        }
        // Leaves the table on record 1, the record that most form tests open.
        ASSERT_TRUE(table.GoToRecord(1));
    }
    std::string Stored(int record, int field)
    {
        // A second CDbfTable reopens the file, so the result shows what reached the disk, not what
        // the fixture's table holds in memory.
        CDbfTable check;
        EXPECT_TRUE(check.Open(path));
        EXPECT_TRUE(check.GoToRecord(record));
        std::string text;
        // Memo fields keep their text apart from the record, so they need GetMemo; every other
        // type is read as a field string.
        if (check.GetFieldType(field) == 'M')
            check.GetMemo(field, text);
        else
            check.GetFieldString(field, text);
        return text;
    }
    static QWidget* Focused() { return QApplication::focusWidget(); }
    static void Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_TRUE(widget);
        QTest::keyClick(widget, key, modifiers);
        // Processing events after the key lets the focus moves and scrolling it triggers finish
        // before the caller asserts.
        QCoreApplication::processEvents();
    }

    CTempDir dir;
    std::string path;
    CDbfTable table;
    CScriptedUserServices user;
};

// With a single field the panel still reports three visible rows, and its height fits three row
// heights.
TEST_F(RecordDialogsTest, TheFormHasARowPerShownFieldAndAtLeastThreeRows)
{
    MakeTable(1);
    CRecordEditDlg dialog(&table, 1, nullptr, nullptr);
    WithModalWindow([&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); },
                    [&](QWidget& shown) {
                        EXPECT_EQ(&shown, &dialog);
                        EXPECT_EQ(GetControlId(&dialog), 172);
                        EXPECT_EQ(dialog.windowTitle(), Text("Informacijos redagavimas"));
                        EXPECT_EQ(FindControl<QPushButton>(&dialog, 1)->text(), Text("Išsaugoti"));
                        EXPECT_EQ(FindControl<QPushButton>(&dialog, 2)->text(), Text("Atsisakyti"));
                        CRecordFormPanel* panel = FindControl<CRecordFormPanel>(&dialog, 101);
                        ASSERT_TRUE(panel);
                        EXPECT_EQ(panel->GetVisibleRows(), 3);
                        EXPECT_GE(panel->contentsRect().height(), 3 * panel->GetRowHeight());
                        // Controls 102 onward are the rows' edits in field order. The edit's
                        // maxLength of 10 is the width given to every field in MakeTable.
                        auto* edit = FindControl<QLineEdit>(&dialog, 102);
                        ASSERT_TRUE(edit);
                        EXPECT_EQ(edit->text(), "v1_1");
                        EXPECT_EQ(edit->maxLength(), 10);
                        EXPECT_EQ(edit->selectedText(), "v1_1") << "the first row focused, its text selected";
                        // One field gives exactly one row, so there is no control 103.
                        EXPECT_FALSE(FindControl<QWidget>(&dialog, 103));
                        const QList<QLabel*> labels = panel->findChildren<QLabel*>();
                        ASSERT_EQ(labels.size(), 1);
                        EXPECT_EQ(labels[0]->text(), "F1:");
                    });
}

TEST_F(RecordDialogsTest, FortyFieldsScrollByWholeRowsAndKeysMoveAsTheyShould)
{
    // Forty fields are more than kAreaRows, so a scroll bar appears. Its maximum of 40 - visible
    // lets the last page end exactly at row 39.
    MakeTable(40);
    CRecordEditDlg dialog(&table, 1, nullptr, nullptr);
    WithModalWindow([&] { dialog.DoModal(); }, [&](QWidget&) {
        Activate(dialog);
        CRecordFormPanel* panel = dialog.Panel();
        const int visible = panel->GetVisibleRows();
        EXPECT_EQ(visible, CRecordEditDlg::kAreaRows);
        auto* bar = panel->findChild<QScrollBar*>();
        ASSERT_TRUE(bar);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->maximum(), 40 - visible);
        const auto row = [&](int r) { return FindControl<QLineEdit>(&dialog, 102 + r); };
        // Rows stand one row height apart, scrolled by whole rows.
        EXPECT_EQ(row(1)->y() - row(0)->y(), panel->GetRowHeight());
        // A scroll value of 5 puts row 5 at y 0, so rows sit at (index - scroll) * row height.
        bar->setValue(5);
        EXPECT_EQ(row(5)->y(), 0);

        // The tab order checked here runs first row, rows, last row, control 1, control 2, then
        // back to the first row. Up and Down stay inside the panel.
        panel->FocusRow(0, Qt::TabFocusReason);
        EXPECT_EQ(panel->GetScroll(), 0);
        EXPECT_EQ(Focused(), row(0));
        Key(row(0), Qt::Key_Tab);
        EXPECT_EQ(Focused(), row(1));
        EXPECT_EQ(row(1)->selectedText(), "v1_2") << "Tab selects the whole text";
        Key(row(1), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(Focused(), row(0));
        Key(row(0), Qt::Key_Up);
        EXPECT_EQ(Focused(), row(0)) << "Up never leaves the panel";
        Key(row(0), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(Focused(), FindControl<QWidget>(&dialog, 2)) << "Shift+Tab from the first row leaves";
        Key(Focused(), Qt::Key_Tab);
        EXPECT_EQ(Focused(), row(0)) << "Tab on Atsisakyti reaches the first row";
        // PageDown moves focus by a whole page and scrolls it to the top. With V = kAreaRows,
        // focus goes from row 0 to row V at scroll V.
        Key(row(0), Qt::Key_PageDown);
        EXPECT_EQ(Focused(), row(visible));
        EXPECT_EQ(panel->GetScroll(), visible);
        EXPECT_EQ(row(visible)->y(), 0);
        Key(row(visible), Qt::Key_Down);
        EXPECT_EQ(Focused(), row(visible + 1));
        // From row V + 1, three more pages would pass row 39, so focus stops at row 39 and scroll
        // at 40 - V.
        Key(Focused(), Qt::Key_PageDown);
        Key(Focused(), Qt::Key_PageDown);
        Key(Focused(), Qt::Key_PageDown);
        EXPECT_EQ(Focused(), row(39)) << "clamped to the last row";
        EXPECT_EQ(panel->GetScroll(), 40 - visible);
        Key(row(39), Qt::Key_Down);
        EXPECT_EQ(Focused(), row(39));
        Key(row(39), Qt::Key_Tab);
        EXPECT_EQ(Focused(), FindControl<QWidget>(&dialog, 1)) << "Tab from the last row leaves";
        Key(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(Focused(), row(39)) << "Shift+Tab on Išsaugoti goes to the last row";
        // PageUp from row 39 goes to row 39 - V with scroll 40 - 2V. The focused row then sits at
        // position V - 1, the bottom of the view.
        Key(row(39), Qt::Key_PageUp);
        EXPECT_EQ(Focused(), row(39 - visible));
        EXPECT_EQ(panel->GetScroll(), 40 - 2 * visible);
        // A row focused out of view scrolls just enough to show.
        row(2)->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(panel->GetScroll(), 2);
        SaveScreenshot(dialog, "search-172-record-form");
    });
}

TEST_F(RecordDialogsTest, HiddenFieldsGetNoRowAndMemosOpenTheirOwnField)
{
    // F4 is a memo and F2 is hidden. The shown fields F1, F3, F4 and F5 take controls 102 to 105,
    // so control 103 holds F3 and the memo button is 104.
    MakeTable(5, {4});
    const std::vector<std::string> hidden = {"F2"};
    table.SetHiddenFields(&hidden);
    table.GoToRecord(1);
    CRecordEditDlg dialog(&table, 1, nullptr, nullptr);
    WithModalWindow([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }, [&](QWidget&) {
        Activate(dialog);
        for (int id = 102; id < 106; ++id)
            EXPECT_TRUE(FindControl<QWidget>(&dialog, id)) << id;
        EXPECT_FALSE(FindControl<QWidget>(&dialog, 106));
        EXPECT_EQ(FindControl<QLineEdit>(&dialog, 103)->text(), "v1_3");
        auto* memo = FindControl<QPushButton>(&dialog, 104);
        ASSERT_TRUE(memo);
        EXPECT_EQ(memo->text(), Text("Tekstas..."));
        // Field 4's memo, its title as the caption, the caret at the end.
        WithModalWindow([&] { QTest::mouseClick(memo, Qt::LeftButton); },
                        [&](QWidget& memoDialog) {
                            EXPECT_EQ(GetControlId(&memoDialog), 185);
                            EXPECT_EQ(memoDialog.windowTitle(), "F4");
                            auto* edit = FindControl<QPlainTextEdit>(&memoDialog, 1017);
                            ASSERT_TRUE(edit);
                            EXPECT_EQ(edit->toPlainText(), "v1_4");
                            // The caret stands at position 4, the length of "v1_4", which is the
                            // end of the text.
                            EXPECT_EQ(edit->textCursor().position(), 4);
                            SaveScreenshot(memoDialog, "search-185-memo");
                            edit->setPlainText("eilutė\nkita");
                            QTest::mouseClick(FindControl<QPushButton>(&memoDialog, 1), Qt::LeftButton);
                        });
        QTest::keyClicks(FindControl<QLineEdit>(&dialog, 105), "X");
        // Only the modified edit and the changed memo are written.
        FindControl<QLineEdit>(&dialog, 102)->setText("not modified by the user");
        FindControl<QLineEdit>(&dialog, 102)->setModified(false);
        QTest::mouseClick(FindControl<QPushButton>(&dialog, 1), Qt::LeftButton);
    });
    EXPECT_EQ(Stored(1, 0), "v1_1");
    EXPECT_EQ(Stored(1, 3), Utf8ToCp1257("eilutė\r\nkita"));
    EXPECT_EQ(Stored(1, 4), "v1_5X");
    // Record 0's memo still reads "v0_4", so the save wrote to record 1 only.
    EXPECT_EQ(Stored(0, 3), "v0_4") << "no other record touched";
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(RecordDialogsTest, AReadOnlyTableKeepsTheFormOpenWithWhatWasTyped)
{
    MakeTable(2);
    // Cuts four bytes off the end of the written file and reopens it. The save from this table is
    // then expected to fail with message 1044 and leave the bytes unchanged.
    table.Close();
    std::string bytes = ReadWholeFile(path);
    bytes.resize(bytes.size() - 4);
    WriteWholeFile(path, bytes);
    ASSERT_TRUE(table.Open(path));
    ASSERT_TRUE(table.GoToRecord(0));
    // Messages are counted from here, so only the ones from this dialog are compared.
    user.messages.clear();
    CRecordEditDlg dialog(&table, 0, nullptr, nullptr);
    WithModalWindow([&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); }, [&](QWidget&) {
        // The first row gets focus with its text selected, so typing "Z" replaces "v0_1". The
        // refused save must keep "Z" in the still-open form.
        QTest::keyClicks(FindControl<QLineEdit>(&dialog, 102), "Z");
        QTest::mouseClick(FindControl<QPushButton>(&dialog, 1), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(FindControl<QLineEdit>(&dialog, 102)->text(), "Z");
    });
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1044});
    EXPECT_EQ(ReadWholeFile(path), bytes);
}

TEST_F(RecordDialogsTest, LettersInANumberFieldAreRefusedWithTheirRowFocused)
{
    path = dir.File("pastatai.dbf");
    // AUKSTAI is a numeric field of width 2 with no decimals. Its edit must take only whole
    // numbers, and a refusal keeps the dialog open, shows the message, focuses that row and leaves
    // the file unchanged.
    ASSERT_TRUE(table.Create(path, FieldList({{"PASKIRTIS", 'C', 20, 0}, {"AUKSTAI", 'N', 2, 0}}).data()));
    table.AppendBlank();
    table.SetField(0, "namas");
    table.SetFieldLong(1, 5);
    ASSERT_TRUE(table.WriteRecord());
    const std::string bytes = ReadWholeFile(path);
    CRecordEditDlg dialog(&table, 0, nullptr, nullptr);
    WithModalWindow([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }, [&](QWidget&) {
        Activate(dialog);
        auto* kind = FindControl<QLineEdit>(&dialog, 102);
        auto* floors = FindControl<QLineEdit>(&dialog, 103);
        kind->selectAll();
        QTest::keyClicks(kind, "garazas");
        floors->selectAll();
        QTest::keyClicks(floors, "du");
        QTest::mouseClick(FindControl<QPushButton>(&dialog, 1), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_EQ(user.messages[0].text, Utf8ToCp1257("Įveskite sveikąjį skaičių."));
        EXPECT_EQ(Focused(), floors);
        EXPECT_EQ(floors->text(), "du");
        EXPECT_EQ(ReadWholeFile(path), bytes);
        // A fraction would be stored rounded.
        floors->selectAll();
        // ".5" is refused rather than rounded into the field.
        QTest::keyClicks(floors, ".5");
        QTest::mouseClick(FindControl<QPushButton>(&dialog, 1), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(user.messages.size(), 2u);
        EXPECT_EQ(user.messages[1].text, Utf8ToCp1257("Įveskite sveikąjį skaičių."));
        EXPECT_EQ(Focused(), floors);
        EXPECT_EQ(ReadWholeFile(path), bytes);
        // Wider than the field's two places: what was typed is checked,
        // not what a box of the field's width would have kept ("3.").
        floors->selectAll();
        QTest::keyClicks(floors, "3.7");
        // The edit holds all three characters, so it has no limit of the field's width 2, and the
        // check sees "3.7" as typed.
        EXPECT_EQ(floors->text(), "3.7");
        QTest::mouseClick(FindControl<QPushButton>(&dialog, 1), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(user.messages.size(), 3u);
        EXPECT_EQ(user.messages[2].text, Utf8ToCp1257("Įveskite sveikąjį skaičių."));
        EXPECT_EQ(ReadWholeFile(path), bytes);
        floors->selectAll();
        // "2" is accepted. The save also writes "garazas" to the text field, and no fourth message
        // appears.
        QTest::keyClicks(floors, "2");
        QTest::mouseClick(FindControl<QPushButton>(&dialog, 1), Qt::LeftButton);
    });
    EXPECT_EQ(Stored(0, 0), "garazas");
    EXPECT_EQ(Stored(0, 1), "2");
    EXPECT_EQ(user.messages.size(), 3u);
}

TEST_F(RecordDialogsTest, ACancelledFormLeavesTheRecordAsTheFileHoldsIt)
{
    // An address record: the address entry sets its street and number
    // before the form shows.
    CDbfTable streets;
    ASSERT_TRUE(streets.Create(dir.File("gatves.dbf"), FieldList({{"PAVAD", 'C', 40, 0}, {"KODAS", 'N', 8, 0}}).data()));
    streets.Close();
    CDrelDoc doc;
    // The streets table exists but has no records. The doc's settings link the street layer, its
    // KODAS code field, and the address layer's GAT and NR fields.
    auto streetLayer = std::make_unique<CLayer>("Gatves", dir.File("gatves.dbf"), CLayer::kLine);
    streetLayer->SetIdField("PAVAD");
    doc.AddLayer(std::move(streetLayer), false);
    CMapSettings& settings = doc.Settings();
    settings.streetsLayer = "Gatves";
    settings.codeField = "KODAS";
    settings.addressesLayer = "Adresai";
    settings.streetCodeField = "GAT";
    settings.numField = "NR";
    path = dir.File("adresai.dbf");
    ASSERT_TRUE(table.Create(path, FieldList({{"GAT", 'N', 8, 0}, {"NR", 'N', 4, 0}, {"PASTABA", 'C', 20, 0}}).data()));
    table.AppendBlank();
    table.SetFieldLong(0, 10);
    table.SetFieldLong(1, 3);
    table.SetField(2, "sena");
    ASSERT_TRUE(table.WriteRecord());
    CLayer addresses("Adresai", path, CLayer::kPoint);

    CRecordEditDlg dialog(&table, 0, &doc, &addresses);
    // The prompt stands in for the address entry dialog. It sets street code 20 and number "12"
    // before the form shows, so the NR row (103) reads "12".
    dialog.SetAddressPrompt([](CAddressEntryValues& values, CLayer&, CDrelDoc&) {
        values.streetCode = 20;
        values.number = "12";
        return true;
    });
    WithModalWindow([&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); }, [&](QWidget&) {
        EXPECT_EQ(FindControl<QLineEdit>(&dialog, 103)->text(), "12") << "the entry's number in the form";
        QTest::keyClicks(FindControl<QLineEdit>(&dialog, 104), "x");
        QTest::mouseClick(FindControl<QPushButton>(&dialog, 2), Qt::LeftButton);
    });
    // Reads from the fixture's table in memory. After the cancel it must again hold 10, 3 and
    // "sena", not the prompt's 20 and "12" or the typed "x".
    const auto held = [&](int field) {
        std::string text;
        table.GetFieldString(field, text);
        return text;
    };
    EXPECT_EQ(held(0), "10");
    EXPECT_EQ(held(1), "3");
    EXPECT_EQ(held(2), "sena");
    // A later save of another value writes none of what was cancelled.
    ASSERT_TRUE(RecordForm::Save(table, 0, {{2, true, "nauja"}}));
    EXPECT_EQ(Stored(0, 0), "10");
    EXPECT_EQ(Stored(0, 1), "3");
    EXPECT_EQ(Stored(0, 2), "nauja");
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(RecordDialogsTest, WithoutATableOrFieldsTheFormEndsUnshown)
{
    // These DoModal calls run without WithModalWindow, so each must return without showing a
    // window. A null table and a record past the two in the file (7) give IDCANCEL; a table whose
    // fields are all hidden gives IDOK.
    CRecordEditDlg none(nullptr, -1, nullptr, nullptr);
    EXPECT_EQ(none.DoModal(), IDCANCEL);
    MakeTable(2);
    const std::vector<std::string> hidden = {"F1", "F2"};
    table.SetHiddenFields(&hidden);
    CRecordEditDlg empty(&table, 0, nullptr, nullptr);
    EXPECT_EQ(empty.DoModal(), IDOK);
    CRecordEditDlg missing(&table, 7, nullptr, nullptr);
    EXPECT_EQ(missing.DoModal(), IDCANCEL);
}

// ------------------------------------------------------------ address entry

class AddressEntryTest : public RecordDialogsTest {
protected:
    // Five street rows, two of them the same name and code, so the dialog is expected to merge
    // them into four entries. Names are stored in code page 1257.
    AddressEntryTest()
    {
        CDbfTable streets;
        EXPECT_TRUE(streets.Create(dir.File("gatves.dbf"), FieldList({{"PAVAD", 'C', 40, 0}, {"KODAS", 'N', 8, 0}}).data()));
        const std::pair<const char*, int> rows[] = {
            {"Vilniaus g.", 20}, {"Ąžuolų g.", 10}, {"Vilniaus g.", 20}, {"Vilties g.", 30}, {"Beržų g.", 40}};
        for (const auto& [name, code] : rows) {
            streets.AppendBlank();
            streets.SetField(0, Utf8ToCp1257(name));
            streets.SetFieldLong(1, code);
            EXPECT_TRUE(streets.WriteRecord());
        }
        streetLayer.SetIdField("PAVAD");
        doc.Settings().addressesLayer = "Adresai";
        doc.Settings().codeField = "KODAS";
    }

    // dir belongs to the base class and is built first, so dir.File is ready when this member is
    // initialised.
    CLayer streetLayer{"Gatvės", dir.File("gatves.dbf"), CLayer::kLine};
    CDrelDoc doc;
};

TEST_F(AddressEntryTest, StreetsListedTheCurrentOneSelectedAndCodesGivenOnOk)
{
    CAddressEntryValues values;
    // Code 20 selects "Vilniaus g.". Item 0 is "Ąžuolų g.", ahead of "Beržų g.", so the list is
    // not sorted in plain code order.
    values.streetCode = 20;
    values.number = "12A";
    CAddressEntryDlg dialog(values, streetLayer, doc);
    WithModalWindow([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }, [&](QWidget&) {
        Activate(dialog);
        EXPECT_EQ(GetControlId(&dialog), 196);
        EXPECT_EQ(dialog.windowTitle(), Text("Adreso įvedimas"));
        auto* street = FindControl<QComboBox>(&dialog, 1012);
        ASSERT_TRUE(street);
        ASSERT_EQ(street->count(), 4) << "equal name and code merged";
        EXPECT_EQ(street->itemText(0), Text("Ąžuolų g."));
        EXPECT_EQ(street->currentText(), Text("Vilniaus g."));
        EXPECT_EQ(FindControl<QLineEdit>(&dialog, 1017)->text(), "12A");
        EXPECT_EQ(FindControl<QLineEdit>(&dialog, 1017)->maxLength(), 4);
        EXPECT_EQ(FindControl<QLineEdit>(&dialog, 1007)->maxLength(), 4);
        // With secondAddress left false, the second street (1021), its number (1007) and control
        // 1060 are disabled. The next test shows 1021 enabled when it is set.
        for (int id : {1021, 1007, 1060})
            EXPECT_FALSE(FindControl<QWidget>(&dialog, id)->isEnabled()) << id;
        SaveScreenshot(dialog, "search-196-address-entry");
        // Typing completes; the typed name's street is taken.
        street->lineEdit()->clear();
        street->lineEdit()->setFocus();
        // Typing "Vilt" completes to "Vilties g.", and OK turns that name into its code 30.
        QTest::keyClicks(street->lineEdit(), "Vilt");
        EXPECT_EQ(street->currentText(), Text("Vilties g."));
        auto* number = FindControl<QLineEdit>(&dialog, 1017);
        number->clear();
        // maxLength 4 keeps only "1234" of the six digits typed.
        QTest::keyClicks(number, "123456");
        EXPECT_EQ(number->text(), "1234");
        QTest::mouseClick(FindControl<QPushButton>(&dialog, 1), Qt::LeftButton);
    });
    EXPECT_EQ(values.streetCode, 30);
    EXPECT_EQ(values.number, "1234");
}

TEST_F(AddressEntryTest, BothAddressesAndUnknownStreets)
{
    CAddressEntryValues values;
    // maxNumber 99 bounds the house number. No street has code 99, so the first combo starts
    // empty, while code 10 selects "Ąžuolų g." in the second.
    values.secondAddress = true;
    values.streetCode = 99;
    values.streetCode2 = 10;
    values.number2 = "5";
    values.maxNumber = 99;
    CAddressEntryDlg dialog(values, streetLayer, doc);
    WithModalWindow([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }, [&](QWidget&) {
        Activate(dialog);
        auto* street = FindControl<QComboBox>(&dialog, 1012);
        auto* street2 = FindControl<QComboBox>(&dialog, 1021);
        EXPECT_TRUE(street2->isEnabled());
        EXPECT_EQ(street->currentText(), "") << "no street of code 99";
        EXPECT_EQ(street2->currentText(), Text("Ąžuolų g."));
        EXPECT_EQ(street2->count(), 4);
        street->setEditText(Text("Nežinoma g."));
        // A number its field cannot hold is refused, the dialog stays.
        QTest::keyClicks(FindControl<QLineEdit>(&dialog, 1017), "100");
        QTest::mouseClick(FindControl<QPushButton>(&dialog, 1), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_EQ(user.messages[0].text, Utf8ToCp1257("Įveskite sveikąjį skaičių nuo 0 iki 99."));
        // Letters without a number are no house number either.
        FindControl<QLineEdit>(&dialog, 1017)->setText("abc");
        QTest::mouseClick(FindControl<QPushButton>(&dialog, 1), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(user.messages.size(), 2u);
        EXPECT_EQ(user.messages[1].text, user.messages[0].text);
        EXPECT_EQ(Focused(), FindControl<QLineEdit>(&dialog, 1017));
        FindControl<QLineEdit>(&dialog, 1017)->setText("7b");
        QTest::mouseClick(FindControl<QPushButton>(&dialog, 1), Qt::LeftButton);
    });
    // A typed name that is not in the list yields code 0. The untouched second address keeps code
    // 10 and "5".
    EXPECT_EQ(values.streetCode, 0) << "neither chosen nor a name of the list";
    EXPECT_EQ(values.number, "7b");
    EXPECT_EQ(values.streetCode2, 10);
    EXPECT_EQ(values.number2, "5");
}

TEST_F(AddressEntryTest, WithoutTheStreetsNameFieldTheEntryEndsCancelled)
{
    // NERA is not a field of the streets table, so the dialog ends with IDCANCEL without showing
    // and reports message 1004.
    streetLayer.SetIdField("NERA");
    CAddressEntryValues values;
    CAddressEntryDlg dialog(values, streetLayer, doc);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1004});
}

// ------------------------------------------------------------ point information

class PointInfoTest : public RecordDialogsTest {
protected:
    PointInfoTest()
    {
        // LON and LAT have 8 decimals in width 13. SYMBOL -1 leaves the symbol to the layer, so
        // the button is expected to show 4, the symbol of the class added below.
        path = dir.File("MyWpt.dbf");
        EXPECT_TRUE(table.Create(path, FieldList({{"NAME", 'C', 30, 0},
                                                  {"DESCR", 'C', 100, 0},
                                                  {"LON", 'N', 13, 8},
                                                  {"LAT", 'N', 13, 8},
                                                  {"SYMBOL", 'N', 8, 0}})
                                           .data()));
        table.AppendBlank();
        table.SetField(0, "Namai");
        table.SetFieldDouble(2, 25.5);
        table.SetFieldDouble(3, 54.25);
        table.SetFieldLong(4, -1);
        EXPECT_TRUE(table.WriteRecord());
        // The classified band gets one library-point class with symbol 4, the symbol the button
        // starts from.
        CSublayer& band = *layer.GetSublayer(0);
        band.m_kind = CSublayer::kClassified;
        band.m_classes.SetKind(true, true);
        CThemeClass* other = band.m_classes.AddClass(CLayer::kPoint);
        CPointStyle style = other->m_style.Point();
        style.kind = CPointStyle::kLibrary;
        style.symbol = 4;
        other->m_style = CStyleRecord(style);
    }
    CLayer layer{"My Placemarks", "MyWpt.dbf", CLayer::kPoint};
};

TEST_F(PointInfoTest, ValuesShownCheckedAndWritten)
{
    std::vector<int> offered;
    // The hook records the symbol it was offered and answers 12, which must reach both the button
    // and the SYMBOL field.
    SymbolListDialog() = [&](int& symbol, QWidget*) {
        offered.push_back(symbol);
        symbol = 12;
        return true;
    };
    CPlacemarkEdit placemark(table, layer);
    CPointInfoDlg dialog(placemark);
    WithModalWindow([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }, [&](QWidget&) {
        Activate(dialog);
        EXPECT_EQ(GetControlId(&dialog), 402);
        EXPECT_EQ(dialog.windowTitle(), Text("Taško informacija"));
        auto* name = FindControl<QLineEdit>(&dialog, 1017);
        EXPECT_EQ(name->text(), "Namai");
        EXPECT_EQ(FindControl<QLineEdit>(&dialog, 1008)->text(), "25.5");
        EXPECT_EQ(FindControl<QLineEdit>(&dialog, 1009)->text(), "54.25");
        auto* symbol = FindControl<CStyleSampleButton>(&dialog, 1070);
        ASSERT_TRUE(symbol);
        EXPECT_TRUE(symbol->isEnabled());
        EXPECT_EQ(symbol->GetSample().point.symbol, 4) << "the default symbol";
        SaveScreenshot(dialog, "search-402-point-info");
        QTest::mouseClick(symbol, Qt::LeftButton);
        EXPECT_EQ(offered, std::vector<int>{4});
        EXPECT_EQ(symbol->GetSample().point.symbol, 12);
        // 31 characters do not go in; 181 and "abc" are refused.
        name->clear();
        QTest::keyClicks(name, QString(31, QLatin1Char('n')));
        EXPECT_EQ(name->text().size(), 30);
        // Longitude 181, non-numeric text and -180.5 each give one message and keep the dialog
        // open. Messages are cleared each time, so each value is counted on its own.
        for (const char* bad : {"181", "abc", "-180.5"}) {
            FindControl<QLineEdit>(&dialog, 1008)->setText(bad);
            user.messages.clear();
            QTest::mouseClick(FindControl<QPushButton>(&dialog, 1), Qt::LeftButton);
            EXPECT_TRUE(dialog.isVisible()) << bad;
            EXPECT_EQ(user.messages.size(), 1u) << bad;
        }
        // The boundary values -180 and 90 are accepted. -180 is stored as "-180.00000000", which
        // is 13 characters, the field's full width with 8 decimals.
        FindControl<QLineEdit>(&dialog, 1008)->setText("-180");
        FindControl<QLineEdit>(&dialog, 1009)->setText("90");
        QTest::mouseClick(FindControl<QPushButton>(&dialog, 1), Qt::LeftButton);
    });
    EXPECT_EQ(Stored(0, 0), std::string(30, 'n'));
    EXPECT_EQ(Stored(0, 2), "-180.00000000");
    EXPECT_EQ(Stored(0, 3), "90.00000000");
    EXPECT_EQ(Stored(0, 4), "12");
}

TEST_F(PointInfoTest, WithoutTheSymbolListOrAClassifiedBandTheButtonOnlyShows)
{
    // No hook is set here, because the fixture's destructor cleared the last one, so the symbol
    // button is disabled.
    CPlacemarkEdit withoutList(table, layer);
    CPointInfoDlg first(withoutList);
    // These dialogs are shown without a modal loop, so each is closed by hand before the next is
    // built.
    Activate(first);
    EXPECT_FALSE(FindControl<QWidget>(&first, 1070)->isEnabled());
    first.close();

    SymbolListDialog() = [](int&, QWidget*) { return true; };
    // With a hook present, a band switched to kOneStyle still leaves the button disabled.
    layer.GetSublayer(0)->m_kind = CSublayer::kOneStyle;
    CPlacemarkEdit oneStyle(table, layer);
    CPointInfoDlg second(oneStyle);
    Activate(second);
    EXPECT_FALSE(FindControl<QWidget>(&second, 1070)->isEnabled());
    second.close();
}

TEST_F(PointInfoTest, CancelWritesNothing)
{
    const std::string bytes = ReadWholeFile(path);
    CPlacemarkEdit placemark(table, layer);
    CPointInfoDlg dialog(placemark);
    // Only the name changes before Cancel. The file's bytes must match the copy taken before the
    // dialog opened.
    WithModalWindow([&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); }, [&](QWidget&) {
        FindControl<QLineEdit>(&dialog, 1017)->setText("Kitur");
        QTest::mouseClick(FindControl<QPushButton>(&dialog, 2), Qt::LeftButton);
    });
    EXPECT_EQ(ReadWholeFile(path), bytes);
}

} // namespace
