// The thematic dialog with its value and classification dialogs, and the
// elevation layer's sheet, shown offscreen and worked by their controls' ids.
#include "settings/widgets/DtmLayerSheet.h"
#include "settings/widgets/ThemeDialogs.h"

#include "layers/ClassEditDialogs.h"
#include "layers/DtmLayer.h"
#include "layers/Sublayer.h"
#include "layers/ThemeClassList.h"
#include "mapdoc/DrelDoc.h"
#include "platform/Codepage.h"
#include "platform/QtText.h"
#include "platform/UserServices.h"
#include "settings/StylePageRules.h"
#include "settings/ThemeDialogRules.h"
#include "settings/widgets/LayerChoiceDialogs.h"
#include "settings/widgets/ThemeClassListBox.h"
#include "shell/ControlDrawing.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/PaletteColors.h"
#include "tests/layers/GridTestSupport.h"
#include "tests/settings/ParcelLayer.h"
#include "tests/shell/widgets/ShellWidgetSupport.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <deque>
#include <set>

namespace {

// Looks up a control by its id under root and records a non-fatal failure that names the id when
// none is found; the null pointer is still returned to the caller.
template <class T = QWidget> T* Control(const QWidget& root, int id)
{
    T* control = FindControl<T>(&root, id);
    EXPECT_TRUE(control) << id;
    return control;
}

// The text is read as UTF-8, and QLineEdit::setText emits textChanged but not textEdited, so only
// handlers tied to textChanged react as they would to typing.
void Type(const QWidget& root, int id, const char* text)
{
    // Letters outside ASCII cannot be typed as keys.
    Control<QLineEdit>(root, id)->setText(QString::fromUtf8(text));
}

// QAbstractButton::click does nothing on a disabled button, so clicking a control the dialog has
// disabled leaves the state unchanged.
void Click(const QWidget& root, int id)
{
    Control<QPushButton>(root, id)->click();
}

// isEnabled is false also when an ancestor widget is disabled, so this reports whether the user
// could reach the control.
bool Enabled(const QWidget& root, int id)
{
    return Control(root, id)->isEnabled();
}

// findText needs an exact match of the shown text, not of the field or type name behind it.
void Choose(const QWidget& root, int id, const char* text)
{
    auto* combo = Control<QComboBox>(root, id);
    const int index = combo->findText(QString::fromUtf8(text));
    // A fatal assertion here returns only from this helper; the failure is still recorded against
    // the test.
    ASSERT_GE(index, 0) << text;
    // setCurrentIndex alone does not emit activated, which only a user's choice sends, so the
    // signal is emitted by hand to run the dialog's handlers for a choice.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Gives the texts of a list widget's rows in row order, converted from QString by FromQString.
std::vector<std::string> Items(const QWidget& root, int id)
{
    std::vector<std::string> items;
    auto* list = Control<QListWidget>(root, id);
    for (int i = 0; i < list->count(); ++i)
        items.push_back(FromQString(list->item(i)->text()));
    return items;
}

// Makes the row current, which emits currentRowChanged so the dialog updates which buttons are
// enabled.
void Select(const QWidget& root, int id, int row)
{
    Control<QListWidget>(root, id)->setCurrentRow(row);
}

// Value dialogs that answer from a script, and count the style dialogs.
class CScriptedClassDialogs : public IClassEditDialogs {
public:
    // Registers itself as the value and style dialogs while it lives; the destructor clears the
    // registration so no later test reaches a destroyed object.
    CScriptedClassDialogs() { SetClassEditDialogs(this); }
    ~CScriptedClassDialogs() override { SetClassEditDialogs(nullptr); }

    // Answers with the next scripted value; an empty queue answers as a cancel with false, and
    // every call is counted, cancelled ones included.
    bool EditFieldValue(std::string& value) override
    {
        ++valueDialogs;
        if (values.empty())
            return false;
        value = values.front();
        values.pop_front();
        return true;
    }
    // Always accepts and sets the brush to RGB(1, 2, 3), a colour the tests look for to see that
    // the style reached the right class.
    bool EditAreaStyle(CDrawStyle& style) override
    {
        ++styleDialogs;
        style.brushColor = RGB(1, 2, 3);
        return true;
    }

    // Answers handed out front first, one per value dialog.
    std::deque<std::string> values;
    int valueDialogs = 0;
    int styleDialogs = 0;
};

// Each test gets the parcel layer with its first sublayer made classified; the remembered
// classification is reset on both construction and destruction so one test's choice cannot leak
// into another. Members are destroyed in reverse order, so the dialog goes before the layer it was
// opened on.
class ThemeDialogsTest : public ::testing::Test, private CWithApplication {
protected:
    ThemeDialogsTest()
    {
        band = parcels.layer->GetSublayer(0);
        band->m_kind = CSublayer::kClassified;
        RememberedClassification() = ClassificationChoice();
    }
    ~ThemeDialogsTest() override { RememberedClassification() = ClassificationChoice(); }

    // Assigning a new dialog destroys the one from an earlier Open, which lets a test reopen the
    // dialog in a loop.
    CThemeDlg& Open()
    {
        dialog = std::make_unique<CThemeDlg>(*parcels.layer, *band);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return *dialog;
    }
    // Reads the list of the dialog last opened, so Open must come first.
    std::vector<std::string> Classes() const { return Items(*dialog, CThemeDlg::kClassList); }

    CScriptedUserServices user;
    CScriptedClassDialogs classDialogs;
    CParcelLayer parcels;
    CSublayer* band;
    std::unique_ptr<CThemeDlg> dialog;
};

TEST_F(ThemeDialogsTest, AddingToAnEmptyListAsksTheNewClassAndAddsTheOtherValues)
{
    CThemeDlg& d = Open();
    // Choosing the shown name Pavadinimas selects the field PAV; the first add asks one value and
    // also appends the catch-all class, which becomes row 1 while the new class stays current at
    // row 0.
    EXPECT_FALSE(Enabled(d, CThemeDlg::kAddButton)); // no field yet
    Choose(d, CThemeDlg::kFieldCombo, "Pavadinimas");
    EXPECT_EQ(d.GetField(), "PAV");
    classDialogs.values = {"Beržynas"};
    Click(d, CThemeDlg::kAddButton);
    EXPECT_EQ(classDialogs.valueDialogs, 1);
    EXPECT_EQ(Classes(), (std::vector<std::string>{"Beržynas", "<Kitais atvejais>"}));
    EXPECT_EQ(Control<QListWidget>(d, CThemeDlg::kClassList)->currentRow(), 0);

    // A cancelled value keeps the class with its default value.
    Select(d, CThemeDlg::kClassList, 1);
    // With row 1 chosen, the new class is inserted before the catch-all; the queue is now empty,
    // so the value dialog answers as a cancel.
    Click(d, CThemeDlg::kAddButton);
    EXPECT_EQ(Classes(), (std::vector<std::string>{"Beržynas", "", "<Kitais atvejais>"}));
}

TEST_F(ThemeDialogsTest, TheClassOfOtherValuesTakesOnlyAStyle)
{
    // Row 0 is a text class "A" and the class appended by AddClass is the catch-all at row 1.
    band->m_classField = "PAV";
    band->m_classes.SetKind(true, false);
    band->m_classes.InsertTextClass(0, CLayer::kArea, "A");
    band->m_classes.AddClass(CLayer::kArea);
    CThemeDlg& d = Open();
    EXPECT_EQ(Control<QComboBox>(d, CThemeDlg::kFieldCombo)->currentText(), QString::fromUtf8("Pavadinimas"));
    EXPECT_EQ(Control<QComboBox>(d, CThemeDlg::kTypeCombo)->currentText(), QString::fromUtf8("Reikšmė"));

    // The catch-all has no value to edit or remove, so only the style button is enabled for it.
    Select(d, CThemeDlg::kClassList, 1);
    EXPECT_FALSE(Enabled(d, CThemeDlg::kEditButton));
    EXPECT_FALSE(Enabled(d, CThemeDlg::kRemoveButton));
    EXPECT_TRUE(Enabled(d, CThemeDlg::kStyleButton));
    Click(d, CThemeDlg::kStyleButton);
    EXPECT_EQ(classDialogs.styleDialogs, 1);
    // The style is checked on the dialog's own list, not on the band, which is only written on OK.
    EXPECT_EQ(d.GetClasses().GetClass(1)->m_style.Draw().brushColor, RGB(1, 2, 3));

    Select(d, CThemeDlg::kClassList, 0);
    EXPECT_TRUE(Enabled(d, CThemeDlg::kEditButton));
    EXPECT_TRUE(Enabled(d, CThemeDlg::kRemoveButton));
    // Removing the one text class leaves the catch-all alone in the list.
    Click(d, CThemeDlg::kRemoveButton);
    EXPECT_EQ(Classes(), (std::vector<std::string>{"<Kitais atvejais>"}));
}

TEST_F(ThemeDialogsTest, ChangingFieldOrTypeEmptiesTheList)
{
    band->m_classField = "PAV";
    band->m_classes.SetKind(true, false);
    band->m_classes.InsertTextClass(0, CLayer::kArea, "A");
    band->m_classes.AddClass(CLayer::kArea);
    CThemeDlg& d = Open();
    // Moving from PAV to the area field both empties the list and makes it numeric.
    Choose(d, CThemeDlg::kFieldCombo, "Plotas, ha");
    EXPECT_TRUE(Classes().empty());
    EXPECT_TRUE(d.GetClasses().IsNumeric());
    EXPECT_EQ(d.GetField(), "PLOTAS");

    classDialogs.values = {"5"};
    // The list is not empty again before the type changes, so the second emptying comes from the
    // type choice.
    Click(d, CThemeDlg::kAddButton);
    Choose(d, CThemeDlg::kTypeCombo, "Intervalas");
    EXPECT_TRUE(Classes().empty());
    EXPECT_EQ(d.GetClasses().GetKind(), CThemeClassList::kNumberRanges);
}

TEST_F(ThemeDialogsTest, OkGivesTheBandTheListAndFieldAndCancelNothing)
{
    // Cancel runs first, so the band is still empty when the OK round starts.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        band->m_classField.clear();
        band->m_classes.SetKind(true, false);
        CThemeDlg& d = Open();
        Choose(d, CThemeDlg::kFieldCombo, "KODAS");
        Click(d, CThemeDlg::kFillButton); // single values: no dialog 140
        // Filling with single values takes each distinct value of the field from the table, four
        // here, plus the catch-all.
        EXPECT_EQ(Classes(), (std::vector<std::string>{"A1", "A2", "B1", "C3", "<Kitais atvejais>"}));
        // Only OK copies the field and the five classes to the band; cancel leaves both as they
        // were.
        Click(d, ok ? IDOK : IDCANCEL);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(band->m_classField, ok ? "KODAS" : "");
        EXPECT_EQ(band->m_classes.GetCount(), ok ? 5 : 0);
    }
}

TEST_F(ThemeDialogsTest, RangeFillProposesOneClassFewerAndRemembersTheChoice)
{
    // Five classes are set up, so the classification dialog proposes 4, one fewer.
    band->m_classField = "PLOTAS";
    band->m_classes.SetKind(false, true);
    for (int i = 0; i < 5; ++i)
        band->m_classes.AddClass(CLayer::kArea);
    CThemeDlg& d = Open();
    // The click opens the classification dialog modally; the second lambda works that dialog while
    // it is open.
    WithModalWindow([&] { Click(d, CThemeDlg::kFillButton); },
                    [&](QWidget& classify) {
                        EXPECT_EQ(GetControlId(&classify), CClassifyDlg::kDialogId);
                        EXPECT_EQ(Control<QLineEdit>(classify, CClassifyDlg::kCountEdit)->text(), "4");
                        EXPECT_TRUE(Enabled(classify, CClassifyDlg::kEqualIntervalRadio));
                        SaveScreenshot(classify, "classification-dialog");
                        Type(classify, CClassifyDlg::kCountEdit, "2");
                        Control<QRadioButton>(classify, CClassifyDlg::kEqualIntervalRadio)->setChecked(true);
                        Click(classify, IDOK);
                    });
    // Two classes by equal interval are remembered as count 2 and method 1, and the list gets the
    // 2 ranges plus the catch-all, 3 in all.
    EXPECT_EQ(RememberedClassification().count, 2);
    EXPECT_EQ(RememberedClassification().method, 1);
    EXPECT_EQ(d.GetClasses().GetCount(), 3);
    EXPECT_EQ(Classes().back(), "<Kitais atvejais>");

    // Cancel in dialog 140 keeps the list.
    WithModalWindow([&] { Click(d, CThemeDlg::kFillButton); }, [&](QWidget& classify) { Click(classify, IDCANCEL); });
    // A cancelled classification leaves the three classes from the first fill.
    EXPECT_EQ(d.GetClasses().GetCount(), 3);
}

TEST_F(ThemeDialogsTest, TheClassCountKeepsToOneToSixtyFour)
{
    struct Case {
        const char* typed;
        bool taken;
    };
    // Counts above 64, below 1 or not a number are refused; 1 and 64 are the accepted limits.
    for (const Case& c : {Case{"65", false}, Case{"abc", false}, Case{"0", false}, Case{"1", true}, Case{"64", true}}) {
        SCOPED_TRACE(c.typed);
        // The dialog is made fresh for each case so a refused count from one case cannot affect
        // the next.
        CClassifyDlg classify(4, 1, false);
        classify.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&classify));
        EXPECT_FALSE(Enabled(classify, CClassifyDlg::kEqualIntervalRadio)); // a text field
        EXPECT_TRUE(Control<QRadioButton>(classify, CClassifyDlg::kEqualCountRadio)->isChecked());
        Type(classify, CClassifyDlg::kCountEdit, c.typed);
        // Messages are cleared just before OK so only a message from this click counts.
        user.messages.clear();
        Click(classify, IDOK);
        // A refused count keeps the dialog open with a message; an accepted one closes it without
        // a message.
        EXPECT_EQ(classify.isVisible(), !c.taken);
        EXPECT_EQ(user.messages.empty(), c.taken);
        if (c.taken) {
            EXPECT_EQ(classify.GetCount(), std::atoi(c.typed));
        }
    }
}

TEST_F(ThemeDialogsTest, FailedFillKeepsTheListAndTheBoxInStep)
{
    // One range class from 0 to 10 plus the catch-all: two rows before the fill.
    band->m_classField = "PLOTAS";
    band->m_classes.SetKind(false, true);
    band->m_classes.InsertRangeClass(0, CLayer::kArea, 0, 10);
    band->m_classes.AddClass(CLayer::kArea);
    CThemeDlg& d = Open();
    ASSERT_TRUE(Enabled(d, CThemeDlg::kFillButton));
    // The table goes while the dialog is open: the classification fails.
    ASSERT_EQ(std::remove(parcels.dir.File("sklypai.dbf").c_str()), 0);
    WithModalWindow([&] { Click(d, CThemeDlg::kFillButton); },
                    [&](QWidget& classify) {
                        Type(classify, CClassifyDlg::kCountEdit, "3");
                        Click(classify, IDOK);
                    });
    // The working list and the shown rows both still hold the two original classes after the
    // failed fill.
    EXPECT_EQ(d.GetClasses().GetCount(), 2);
    EXPECT_EQ(Classes(), (std::vector<std::string>{"0 - 10", "<Kitais atvejais>"}));
}

TEST_F(ThemeDialogsTest, ValueDialogsKeepTheirTexts)
{
    // The dialog opens with the text it was given and limits input to 254 characters.
    CFieldValueDlg value("senas");
    value.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&value));
    EXPECT_EQ(value.windowTitle(), QString::fromUtf8("Lauko reikšmė"));
    EXPECT_EQ(Control<QLineEdit>(value, CFieldValueDlg::kValueEdit)->maxLength(), 254);
    Type(value, CFieldValueDlg::kValueEdit, "Ąžuolynas");
    Click(value, IDOK);
    // GetValue gives the typed text converted to the single-byte code page, not the UTF-8 that was
    // typed.
    EXPECT_EQ(value.GetValue(), "\xC0\xFEuolynas");

    // The range dialog opens with both bounds it was given; only the upper one is changed here.
    CFieldRangeDlg range("1", "2");
    range.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&range));
    EXPECT_EQ(Control<QLineEdit>(range, CFieldRangeDlg::kFromEdit)->text(), "1");
    Type(range, CFieldRangeDlg::kToEdit, "20");
    Click(range, IDOK);
    EXPECT_EQ(range.GetFrom(), "1");
    EXPECT_EQ(range.GetTo(), "20");
}

// The list draws each class: its sample in the class's own colour, its
// text, and the chosen one on the highlight.
TEST_F(ThemeDialogsTest, TheListShowsEachClassWithItsSampleAndTheChosenOneHighlighted)
{
    // Filling with PAV values gives three classes plus the catch-all; row 1 is chosen so one row
    // is drawn on the highlight.
    band->m_classField = "PAV";
    band->m_classes.SetKind(true, false);
    CThemeDlg& d = Open();
    Click(d, CThemeDlg::kFillButton);
    Select(d, CThemeDlg::kClassList, 1);
    SaveScreenshot(d, "thematic-dialog");
    // The list shows the values in the code page form of the table, hence the conversions.
    EXPECT_EQ(Classes(), (std::vector<std::string>{"Alksnynas", Utf8ToCp1257("Beržynas"), Utf8ToCp1257("Ąžuolynas"),
                                                   "<Kitais atvejais>"}));
    auto* list = Control<QListWidget>(d, CThemeDlg::kClassList);
    // The viewport is grabbed so pixel positions match visualItemRect, which is in viewport
    // coordinates.
    const QImage shown = list->viewport()->grab().toImage();
    const auto pixel = [&shown](int x, int y) {
        const QRgb p = shown.pixel(x, y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    };
    const ControlColors colours = GetControlColors(list);
    std::set<COLORREF> samples;
    for (int i = 0; i < list->count(); ++i) {
        SCOPED_TRACE(i);
        const QRect row = list->visualItemRect(list->item(i));
        const COLORREF fill = d.GetClasses().GetClass(i)->m_style.Draw().brushColor;
        samples.insert(fill);
        // The centre of the sample square, half a row height in from the row's left and top, must
        // be the class's brush colour.
        EXPECT_EQ(pixel(row.left() + kClassItemHeight / 2, row.top() + kClassItemHeight / 2), fill);
        // Only row 1 is selected, so only its background is the selection colour.
        const COLORREF ground = i == 1 ? colours.selection : colours.window;
        EXPECT_EQ(pixel(row.right() - 4, row.center().y()), ground);
        // The text right of the sample.
        int inked = 0;
        // Pixels that differ from the background between the sample and the right edge, two pixels
        // in from top and bottom, are counted as ink; more than 20 shows text was drawn.
        for (int y = row.top() + 2; y < row.bottom() - 2; ++y)
            for (int x = row.left() + kClassItemHeight; x < row.right() - 4; ++x)
                inked += pixel(x, y) != ground;
        EXPECT_GT(inked, 20);
    }
    // Four distinct colours for four rows means no two classes share a sample colour.
    EXPECT_EQ(samples.size(), 4u) << "each class a colour of its own";
}

// ------------------------------------------------------------ elevation sheet

class DtmSheetTest : public ::testing::Test, private CWithApplication {
protected:
    // The elevation layer and a line layer named Keliai are handed to the document, which owns
    // them; layer stays a raw pointer into it, and Keliai gives a name that is already taken.
    DtmSheetTest()
    {
        auto owned = std::make_unique<CDtmLayer>("Reljefas", dir.File("reljefas.dtm"));
        layer = owned.get();
        SetBounds({100, 200, 300});
        doc.AddLayer(std::move(owned), false);
        doc.AddLayer(std::make_unique<CLayer>("Keliai", dir.File("keliai.shp"), CLayer::kLine), false);
    }
    // Each bound is appended as a range from -DBL_MAX up to it, and a last class is added after
    // them; bounds 100, 200 and 300 show as four rows, each lower end taken from the bound before.
    void SetBounds(const std::vector<double>& bounds)
    {
        CThemeClassList& classes = *layer->GetHeightClasses();
        classes.SetKind(false, true);
        for (double bound : bounds)
            classes.InsertRangeClass(classes.GetCount(), CLayer::kElevation, -DBL_MAX, bound);
        classes.AddClass(CLayer::kElevation);
    }
    // The default group -1 shows every page; the tests show that group 0 leaves only Legenda and
    // group 3 only Pastabos.
    CDtmLayerPropertySheet& Open(int group = -1)
    {
        sheet = std::make_unique<CDtmLayerPropertySheet>();
        sheet->SetLayer(*layer, &doc, group);
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        return *sheet;
    }
    // Reads the tab texts from the first tab bar inside the current sheet.
    std::vector<std::string> Tabs() const
    {
        std::vector<std::string> tabs;
        const QTabBar* bar = sheet->findChild<QTabBar*>();
        for (int i = 0; i < bar->count(); ++i)
            tabs.push_back(FromQString(bar->tabText(i)));
        return tabs;
    }
    QWidget& Page() const { return *sheet->GetActivePage(); }
    // Writes the bytes to a file in the temporary directory and returns its path.
    std::string WriteGrid(const std::string& name, const std::vector<unsigned char>& bytes) const
    {
        WriteWholeFile(dir.File(name), std::string(bytes.begin(), bytes.end()));
        return dir.File(name);
    }

    CScriptedUserServices user;
    CTempDir dir;
    CDrelDoc doc;
    CDtmLayer* layer;
    std::unique_ptr<CDtmLayerPropertySheet> sheet;
};

TEST_F(DtmSheetTest, OpensOnTheLegendWithTheHeightRanges)
{
    CDtmLayerPropertySheet& s = Open();
    EXPECT_EQ(FromQString(s.windowTitle()), "Sluoksnio parametrai");
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"Apra\xF0"
                                                "as",
                                                "Legenda", "Pastabos"}));
    // With no group given, the sheet opens on the legend page, not on the first tab.
    EXPECT_EQ(s.GetActivePage(), &s.LegendPage());
    EXPECT_EQ(FromQString(s.GetCancelButton()->text()), "Atsisakyti");
    EXPECT_EQ(Items(Page(), CDtmLayerLegendPage::kClassList),
              (std::vector<std::string>{"<= 100 m", "100 - 200 m", "200 - 300 m", "> 300 m"}));
    SaveScreenshot(s, "elevation-sheet-legend");
}

TEST_F(DtmSheetTest, PageGroupsLeaveOnePage)
{
    Open(0);
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"Legenda"}));
    Open(3);
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"Pastabos"}));
}

TEST_F(DtmSheetTest, OnlyInnerClassesAreEditedOrRemovedButAllRecoloured)
{
    CDtmLayerPropertySheet& s = Open();
    QWidget& page = Page();
    // The colour chooser is replaced so no colour dialog opens; every choice gives RGB(10, 20,
    // 30).
    s.LegendPage().chooseColour = [](COLORREF& colour, QWidget*) {
        colour = RGB(10, 20, 30);
        return true;
    };
    // Rows 0 and 3 are the open-ended classes at the two ends, whose bounds cannot be edited or
    // removed, though their colour can.
    for (int row : {0, 3}) {
        Select(page, CDtmLayerLegendPage::kClassList, row);
        EXPECT_FALSE(Enabled(page, CDtmLayerLegendPage::kEditButton));
        EXPECT_FALSE(Enabled(page, CDtmLayerLegendPage::kRemoveButton));
        EXPECT_TRUE(Enabled(page, CDtmLayerLegendPage::kColourButton));
        Click(page, CDtmLayerLegendPage::kColourButton);
        // The colour lands on the sheet's working copy of the layer, not on the layer itself.
        EXPECT_EQ(GetLegendColour(s.GetWorkingLayer().GetSublayer(0)->m_classes, row), RGB(10, 20, 30));
    }
    Select(page, CDtmLayerLegendPage::kClassList, 1);
    EXPECT_TRUE(Enabled(page, CDtmLayerLegendPage::kEditButton));
    WithModalWindow([&] { Click(page, CDtmLayerLegendPage::kEditButton); },
                    [&](QWidget& value) {
                        EXPECT_EQ(GetControlId(&value), CLegendValueDlg::kDialogId);
                        // Row 1 runs from 100 to 200, and the edit dialog offers its upper bound,
                        // 200.
                        EXPECT_EQ(Control<QLineEdit>(value, CLegendValueDlg::kValueEdit)->text(), "200");
                        Type(value, CLegendValueDlg::kValueEdit, "250");
                        Click(value, IDOK);
                    });
    // Moving the bound to 250 changes both the top of row 1 and the bottom of row 2, since each
    // lower end is the bound before.
    EXPECT_EQ(Items(page, CDtmLayerLegendPage::kClassList),
              (std::vector<std::string>{"<= 100 m", "100 - 250 m", "250 - 300 m", "> 300 m"}));
    Select(page, CDtmLayerLegendPage::kClassList, 2);
    // Removing 250 - 300 lets the next class start at 250, so the top class becomes "> 250 m".
    Click(page, CDtmLayerLegendPage::kRemoveButton);
    EXPECT_EQ(Items(page, CDtmLayerLegendPage::kClassList),
              (std::vector<std::string>{"<= 100 m", "100 - 250 m", "> 250 m"}));
    // The layer itself is untouched until OK.
    EXPECT_EQ(layer->GetHeightClasses()->GetCount(), 4);
}

TEST_F(DtmSheetTest, AddedValueAsksDialog231AndGoesToItsPlace)
{
    Open();
    QWidget& page = Page();
    WithModalWindow([&] { Click(page, CDtmLayerLegendPage::kAddButton); },
                    [&](QWidget& value) {
                        EXPECT_EQ(FromQString(value.windowTitle()), "Redaguoti legend\xE0");
                        // The new value dialog starts at -1; 150 is then put in sorted order
                        // between 100 and 200, and the new row becomes current.
                        EXPECT_EQ(Control<QLineEdit>(value, CLegendValueDlg::kValueEdit)->text(), "-1");
                        Type(value, CLegendValueDlg::kValueEdit, "150");
                        Click(value, IDOK);
                    });
    EXPECT_EQ(Items(page, CDtmLayerLegendPage::kClassList),
              (std::vector<std::string>{"<= 100 m", "100 - 150 m", "150 - 200 m", "200 - 300 m", "> 300 m"}));
    EXPECT_EQ(Control<QListWidget>(page, CDtmLayerLegendPage::kClassList)->currentRow(), 1);
}

TEST_F(DtmSheetTest, RecalculationThroughTheLegendDialog)
{
    Open();
    QWidget& page = Page();
    WithModalWindow([&] { Click(page, CDtmLayerLegendPage::kRecalculateButton); },
                    [&](QWidget& legend) {
                        // Minimum 0, maximum 100 and 4 intervals give a step of (100 - 0) / 4 =
                        // 25, so bounds 0, 25, 50, 75 and 100 make six classes, both open ends
                        // included.
                        EXPECT_EQ(Control<QComboBox>(legend, CLegendEditDlg::kIntervalsCombo)->currentText(), "2");
                        Type(legend, CLegendEditDlg::kMinimumEdit, "0");
                        Type(legend, CLegendEditDlg::kMaximumEdit, "100");
                        Control<QComboBox>(legend, CLegendEditDlg::kIntervalsCombo)->setEditText("4");
                        Click(legend, IDOK);
                    });
    EXPECT_EQ(Items(page, CDtmLayerLegendPage::kClassList),
              (std::vector<std::string>{"<= 0 m", "0 - 25 m", "25 - 50 m", "50 - 75 m", "75 - 100 m", "> 100 m"}));
}

TEST_F(DtmSheetTest, InterpolationAndVisibilityZones)
{
    // With plain values set, the legend shows zone names in place of height ranges and
    // recalculation is disabled.
    layer->SetFlag(CLayer::kPlainValues, true);
    layer->GetSublayer(0)->m_labelFlags |= CSublayer::kInterpolateGrid;
    CDtmLayerPropertySheet& s = Open();
    QWidget& page = Page();
    EXPECT_FALSE(Enabled(page, CDtmLayerLegendPage::kRecalculateButton));
    EXPECT_EQ(Items(page, CDtmLayerLegendPage::kClassList),
              (std::vector<std::string>{"Matoma zona", "Nematoma zona", "Nematoma zona", "Nematoma zona"}));
    auto* interpolate = Control<QCheckBox>(page, CDtmLayerLegendPage::kInterpolateCheck);
    EXPECT_TRUE(interpolate->isChecked());
    // Unticking takes effect on the working layer at once, before OK.
    interpolate->click();
    EXPECT_EQ(s.GetWorkingLayer().GetSublayer(0)->m_labelFlags & CSublayer::kInterpolateGrid, 0u);
}

TEST_F(DtmSheetTest, GridFilesAddedAtOnceAndTheBrokenOnesSkipped)
{
    // Three whole 2 x 2 grids and one cut to 30 bytes; the cut one is third in the list handed
    // back by the file chooser.
    const GridBytes grid = NorthFirstGrid(CGridFile::kInt16, 2, 2, {1, 2, 3, 4});
    std::vector<unsigned char> cut = grid.Bytes();
    cut.resize(30);
    const std::vector<std::string> paths = {WriteGrid("a.rmp", grid.Bytes()), WriteGrid("b.rmp", grid.Bytes()),
                                            WriteGrid("kirptas.rmp", cut), WriteGrid("c.rmp", grid.Bytes())};
    CDtmLayerPropertySheet& s = Open();
    s.SetActivePage(0);
    QWidget& page = Page();
    std::string filter;
    // The file chooser is replaced so the filter it was asked with can be checked and all four
    // paths are chosen at once.
    s.DefPage().chooseFiles = [&](const std::string& asked, std::vector<std::string>& chosen) {
        filter = asked;
        chosen = paths;
        return true;
    };
    Click(page, CDtmLayerDefPage::kAddButton);
    EXPECT_EQ(filter, "Drel Elevation Model Files (*.rmp)|*.rmp||");
    // The cut file is left out while the ones after it are still added, and a single message is
    // shown for the whole batch.
    EXPECT_EQ(Items(page, CDtmLayerDefPage::kFileList), (std::vector<std::string>{paths[0], paths[1], paths[3]}));
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{1028}));
    EXPECT_EQ(s.GetWorkingLayer().GetFileCount(), 3);

    Select(page, CDtmLayerDefPage::kFileList, 1);
    // Row 1 is the second whole grid; its info dialog shows that file's path and grid size.
    WithModalWindow([&] { Click(page, CDtmLayerDefPage::kInfoButton); },
                    [&](QWidget& info) {
                        EXPECT_EQ(GetControlId(&info), CDtmFileInfoDlg::kDialogId);
                        EXPECT_EQ(FromQString(Control<QLabel>(info, CDtmFileInfoDlg::kNameText)->text()), paths[1]);
                        EXPECT_EQ(FromQString(Control<QLabel>(info, CDtmFileInfoDlg::kGridSizeText)->text()), "2 x 2");
                        EXPECT_EQ(FromQString(Control<QLabel>(info, CDtmFileInfoDlg::kCellSizeText)->text()),
                                  "3.6e+03\" x 3.6e+03\"");
                        SaveScreenshot(info, "grid-file-info");
                    });
    // Remove drops only the chosen row 1; Remove All then empties both the list and the working
    // layer.
    Click(page, CDtmLayerDefPage::kRemoveButton);
    EXPECT_EQ(Items(page, CDtmLayerDefPage::kFileList), (std::vector<std::string>{paths[0], paths[3]}));
    Click(page, CDtmLayerDefPage::kRemoveAllButton);
    EXPECT_TRUE(Items(page, CDtmLayerDefPage::kFileList).empty());
    EXPECT_EQ(s.GetWorkingLayer().GetFileCount(), 0);
    SaveScreenshot(s, "elevation-sheet-files");
}

TEST_F(DtmSheetTest, ATakenNameKeepsTheDefinitionPage)
{
    CDtmLayerPropertySheet& s = Open();
    s.SetActivePage(0);
    QWidget& page = Page();
    // The definition page opens with the layer's name and the map box ticked.
    EXPECT_EQ(Control<QLineEdit>(page, CDtmLayerDefPage::kNameEdit)->text(), "Reljefas");
    EXPECT_TRUE(Control<QCheckBox>(page, CDtmLayerDefPage::kMapCheck)->isChecked());
    // Keliai is the name of the document's other layer, so OK is refused with a message and the
    // sheet stays open.
    Type(page, CDtmLayerDefPage::kNameEdit, "Keliai");
    s.GetOkButton()->click();
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{1001}));

    Type(page, CDtmLayerDefPage::kNameEdit, "Aukščiai");
    Control<QCheckBox>(page, CDtmLayerDefPage::kWorkingCheck)->setChecked(true);
    s.GetOkButton()->click();
    ASSERT_FALSE(s.isVisible());
    // The sheet keeps its changes to itself until ApplyToLayer copies them onto the layer; the
    // name is stored in the code page, not as typed in UTF-8.
    s.ApplyToLayer(*layer);
    EXPECT_EQ(layer->GetName(), "Auk\xF0\xE8iai");
    EXPECT_TRUE(layer->HasFlag(CLayer::kWorking));
}

} // namespace
