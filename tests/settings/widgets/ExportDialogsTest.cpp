// The map export settings dialog (359, 30802) and the HTML export dialogs
// (362, 30804), their controls found by resource id.
#include "settings/widgets/HtmlExportDlg.h"
#include "settings/widgets/MapExportDlg.h"

#include "layers/Layer.h"
#include "mapdoc/DrelDoc.h"
#include "platform/Codepage.h"
#include "platform/QtText.h"
#include "settings/MapExport.h"
#include "shell/widgets/ControlIds.h"
#include "tests/mapdoc/ViewTestSupport.h"
#include "tests/settings/ParcelLayer.h"
#include "tests/shell/widgets/ShellWidgetSupport.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Ids of the OK and Cancel buttons, found with FindControl like any other control.
constexpr int kOk = 1;
constexpr int kCancel = 2;

QString Text(const QWidget& dialog, int id)
{
    if (auto* label = FindControl<QLabel>(&dialog, id))
        return label->text();
    if (auto* edit = FindControl<QLineEdit>(&dialog, id))
        return edit->text();
    if (auto* combo = FindControl<QComboBox>(&dialog, id))
        return combo->currentText();
    return QStringLiteral("<none>");
}

void Type(QWidget& dialog, int id, const char* text)
{
    auto* edit = FindControl<QLineEdit>(&dialog, id);
    ASSERT_TRUE(edit) << id;
    // Selecting all and pressing Backspace empties the edit, then keyClicks types one key at a
    // time, so the dialog sees the same edit signals a user would cause; an empty text leaves the
    // edit cleared.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QString::fromUtf8(text));
}

void Choose(QWidget& dialog, int id, int index)
{
    auto* combo = FindControl<QComboBox>(&dialog, id);
    ASSERT_TRUE(combo) << id;
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
    // emitted by hand to run the dialog's handlers.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

class MapExportDlgTest : public ::testing::Test, private CWithApplication {
protected:
    void SetUp() override
    {
        // A 1000 x 500 window over 10000 x 5000 metres at 96 dpi.
        SetMetreMap(doc, CMapRect(0, 10000, 20000, 0));
        view.SetWindow(&window);
        view.OnSize(1000, 500);
        view.ZoomToRect(CMapRect(0, 5000, 10000, 0), 0);
        // The dialogs keep their last values in LastMapExportValues between runs; resetting it
        // before and after each test keeps one test's OK from setting the next one's starting
        // values.
        LastMapExportValues() = CMapExportValues();
    }
    void TearDown() override { LastMapExportValues() = CMapExportValues(); }

    CRecordingViewHost host;
    CScriptedUserServices user;
    CRecordingWindow window;
    CDrelDoc doc;
    // Declared after doc, which it is built on, so doc exists when the view is constructed.
    CDrelView view{doc};
};

} // namespace

TEST_F(MapExportDlgTest, ThePreviewFollowsTheChoices)
{
    CMapExportDlg dialog(359, view, LastMapExportValues());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(GetControlId(&dialog), 359);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Žemėlapio eksportas"));
    // 1000 x 500 pixels at 96 dpi is 1000 / 96 * 2.54 = 26.5 by 13.2 cm.
    EXPECT_EQ(Text(dialog, 1059), "1000x500 piks. (26.5x13.2 cm)");
    // Label 1060 shows bytes, three a pixel: 1000 * 500 * 3 = 1.500.000.
    EXPECT_EQ(Text(dialog, 1060), "1.500.000");
    EXPECT_EQ(Text(dialog, 1017), "96");
    EXPECT_EQ(Text(dialog, 1024), QString::fromUtf8("Pagal lango ribas"));
    SaveScreenshot(dialog, "map-export-359");

    // Option 1 of combo 1012 counts one byte a pixel, which gives 500.000.
    Choose(dialog, 1012, 1);
    EXPECT_EQ(Text(dialog, 1060), "500.000");
    // Back to three bytes a pixel before the rest of the test.
    Choose(dialog, 1012, 0);

    // Typing a resolution, a scale or an edge selects the user's entry.
    Type(dialog, 1017, "192");
    EXPECT_EQ(Text(dialog, 1021), QString::fromUtf8("Nurodyta vartotojo"));
    // Doubling the resolution at the same paper size doubles the pixels, to 2000 x 1000.
    EXPECT_EQ(Text(dialog, 1059), "2000x1000 piks. (26.5x13.2 cm)");
    Type(dialog, 1007, "");
    EXPECT_EQ(Text(dialog, 1022), QString::fromUtf8("Nurodytas vartotojo"));
    EXPECT_EQ(Text(dialog, 1059), "2000x1000 piks. (26.5x13.2 cm)") << "an empty scale changes nothing";
    Type(dialog, 1007, "2000000");
    // At 1:2000000 the 10000 metres shown are 5 mm, and 5 / 25.4 * 192 = 37.8, so 38 pixels; the
    // 5000 metres give 18.9, so 19.
    EXPECT_EQ(Text(dialog, 1059), "38x19 piks. (0.5x0.3 cm)");
    // Option 0 of the scale combo returns to the window's scale and to 2000 x 1000.
    Choose(dialog, 1022, 0);
    EXPECT_EQ(Text(dialog, 1059), "2000x1000 piks. (26.5x13.2 cm)");

    // 1011 is the top edge; -5 lies below the bottom edge of 0, so both preview labels go empty.
    Type(dialog, 1011, "-5");
    EXPECT_EQ(Text(dialog, 1024), QString::fromUtf8("Nurodytos vartotojo"));
    EXPECT_EQ(Text(dialog, 1059), "") << "top below bottom";
    EXPECT_EQ(Text(dialog, 1060), "");
    Type(dialog, 1011, "");
    EXPECT_EQ(Text(dialog, 1059), "") << "an empty edge keeps the last";
    Type(dialog, 1011, "2500");
    // With the top at 2500 the extent is 10000 by 2500 metres, half as high, so 2000 x 500.
    EXPECT_EQ(Text(dialog, 1059), "2000x500 piks. (26.5x6.6 cm)");
    // Option 1 of the extent combo takes the whole map, 20000 by 10000 metres; it fills in right
    // edge 1009 and doubles both sides.
    Choose(dialog, 1024, 1);
    EXPECT_EQ(Text(dialog, 1009), "20000");
    EXPECT_EQ(Text(dialog, 1059), "4000x2000 piks. (52.9x26.5 cm)");

    // A large picture has its byte count too, and its texts show whole.
    Type(dialog, 1017, "1600");
    EXPECT_EQ(Text(dialog, 1059), "33329x16665 piks. (52.9x26.5 cm)");
    EXPECT_EQ(Text(dialog, 1060), "1.666.283.355");
    // 1019 sets the columns and 1018 the rows. The count is for one tile, with the width and
    // height divided and rounded down: floor(33329 / 3) = 11109, and 11109 * 16665 * 3 =
    // 555.394.455.
    Type(dialog, 1019, "3");
    EXPECT_EQ(Text(dialog, 1060), "555.394.455");
    Type(dialog, 1019, "4");
    EXPECT_EQ(Text(dialog, 1060), "416.558.340");
    // Two rows halve the height too: 8332 * 8332 * 3 = 208.266.672.
    Type(dialog, 1018, "2");
    EXPECT_EQ(Text(dialog, 1060), "208.266.672");
    Type(dialog, 1017, "100000");
    Type(dialog, 1018, "1");
    Type(dialog, 1019, "1");
    EXPECT_EQ(Text(dialog, 1059), "2083073x1041536 piks. (52.9x26.5 cm)");
    // 2083073 * 1041536 * 3 is about 6.5e12, far past 32 bits, and it is still shown exactly.
    EXPECT_EQ(Text(dialog, 1060), "6.508.786.560.384");
    // Events are processed so the labels are laid out with their new texts before their widths are
    // checked against sizeHint, which a clipped label would fail.
    QCoreApplication::processEvents();
    for (QLabel* label : dialog.findChildren<QLabel*>())
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    SaveScreenshot(dialog, "map-export-359-large");
}

TEST_F(MapExportDlgTest, RowsOrColumnsOutOfRangeKeepItOpenAndOkKeepsTheValues)
{
    for (const char* bad : {"0", "100"}) {
        bool accepted = true;
        WithModalWindow([&] { CExportSettings settings; accepted = EditMapExportSettings(30802, view, settings); },
                        [&](QWidget& dialog) {
                            EXPECT_EQ(GetControlId(&dialog), 30802);
                            // 1018 is the row count; OK refuses both 0 and 100 and leaves the
                            // dialog open.
                            Type(dialog, 1018, bad);
                            FindControl<QPushButton>(&dialog, kOk)->click();
                            EXPECT_TRUE(dialog.isVisible()) << bad;
                            FindControl<QPushButton>(&dialog, kCancel)->click();
                        });
        // Cancel after the refused OK makes EditMapExportSettings return false.
        EXPECT_FALSE(accepted);
    }
    // One message for each refused value.
    EXPECT_EQ(user.messages.size(), 2u);

    CExportSettings settings;
    WithModalWindow([&] { EXPECT_TRUE(EditMapExportSettings(359, view, settings)); },
                    [&](QWidget& dialog) {
                        // Index 5 of the resolution combo, which the checks below show to be 300
                        // dpi.
                        Choose(dialog, 1021, 5);
                        Type(dialog, 1018, "2");
                        FindControl<QAbstractButton>(&dialog, 1015)->setChecked(true);
                        FindControl<QAbstractButton>(&dialog, 1016)->setChecked(true);
                        FindControl<QPushButton>(&dialog, kOk)->click();
                    });
    EXPECT_TRUE(settings.useResolution);
    EXPECT_FALSE(settings.useExtent);
    EXPECT_EQ(settings.dpi, 300);
    // The window's 1000 pixels at 96 dpi are 1000 * 300 / 96 = 3125 at 300 dpi.
    EXPECT_EQ(settings.width, 3125);
    EXPECT_EQ(settings.rows, 2);
    EXPECT_EQ(settings.georeference, 1);
    EXPECT_EQ(settings.metafileOption, 0);
    // The next run opens with them.
    WithModalWindow([&] { EXPECT_FALSE(EditMapExportSettings(30802, view, settings)); },
                    [&](QWidget& dialog) {
                        // Layout 30802 opens with what layout 359 accepted, so both layouts share
                        // the kept values.
                        EXPECT_EQ(Text(dialog, 1021), "300 dpi");
                        EXPECT_EQ(Text(dialog, 1018), "2");
                        EXPECT_TRUE(FindControl<QAbstractButton>(&dialog, 1016)->isChecked());
                        SaveScreenshot(dialog, "map-export-30802");
                        FindControl<QPushButton>(&dialog, kCancel)->click();
                    });
}

TEST_F(MapExportDlgTest, OkIsRefusedWhileThePreviewShowsNoPictureOrATileUnderOnePixel)
{
    // Ten metres a pixel: 0..110 by 0..60 is a picture of 11 x 6.
    const std::vector<std::pair<int, const char*>> small = {{1008, "0"}, {1009, "110"}, {1010, "0"}, {1011, "60"}};
    struct Case {
        const char* name;
        int layout;
        std::vector<std::pair<int, const char*>> typed;
        int faulty; // the control that takes the focus, 0 when OK closes
        const char* message; // UTF-8
    };
    // Appends one edit to the small extent, so that value is typed after the extent it is checked
    // against.
    const auto with = [&](std::pair<int, const char*> last) {
        auto typed = small;
        typed.push_back(last);
        return typed;
    };
    // Columns may be 1 to the picture's 11 pixels and rows 1 to its 6, but metafile layout 30802
    // takes 20 columns without that check. Left 0 and right 4 give 0.4 pixels, so the picture
    // would be nothing wide and the focus goes to the resolution edit.
    const Case cases[] = {
        {"0 dpi", 359, {{1017, "0"}}, 1017, "Įveskite sveikąjį skaičių nuo 1 iki 100000."},
        {"top below bottom", 359, {{1011, "-5"}}, 1011, "Viršutinė riba turi būti didesnė už apatinę."},
        {"right before left", 359, {{1009, "-5"}}, 1009, "Dešinė riba turi būti didesnė už kairę."},
        {"right before left, a metafile", 30802, {{1009, "-5"}}, 1009, "Dešinė riba turi būti didesnė už kairę."},
        {"scale 0", 359, {{1007, "0"}}, 1007, "Mastelio vardiklis turi būti didesnis už 0."},
        {"a negative scale", 359, {{1007, "-1000"}}, 1007, "Mastelio vardiklis turi būti didesnis už 0."},
        {"20 columns of 11 pixels", 359, with({1019, "20"}), 1019, "Įveskite sveikąjį skaičių nuo 1 iki 11."},
        {"7 rows of 6 pixels", 359, with({1018, "7"}), 1018, "Įveskite sveikąjį skaičių nuo 1 iki 6."},
        {"under one pixel", 359, {{1008, "0"}, {1009, "4"}}, 1017,
         "Piešinio dydis būtų 0 taškų: pakeiskite rezoliuciją, mastelį arba ribas."},
        {"20 columns of a metafile", 30802, with({1019, "20"}), 0, nullptr},
        {"11 columns of 11 pixels", 359, with({1019, "11"}), 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, because an accepted case keeps its values.
        LastMapExportValues() = CMapExportValues();
        user.messages.clear();
        bool accepted = false;
        CExportSettings settings;
        WithModalWindow([&] { accepted = EditMapExportSettings(c.layout, view, settings); },
                        [&](QWidget& dialog) {
                            for (const auto& [id, text] : c.typed)
                                Type(dialog, id, text);
                            FindControl<QPushButton>(&dialog, kOk)->click();
                            if (!c.faulty)
                                return;
                            EXPECT_TRUE(dialog.isVisible());
                            EXPECT_EQ(dialog.focusWidget(), FindControl<QLineEdit>(&dialog, c.faulty));
                            FindControl<QPushButton>(&dialog, kCancel)->click();
                        });
        // OK closes the dialog only in the cases with no faulty control.
        EXPECT_EQ(accepted, c.faulty == 0);
        if (c.faulty) {
            ASSERT_EQ(user.messages.size(), 1u);
            EXPECT_EQ(user.messages[0].text, Utf8ToCp1257(c.message));
            // A refused OK stores nothing, so columns is still 1 as after the reset.
            EXPECT_EQ(LastMapExportValues().columns, 1) << "nothing kept";
        } else {
            EXPECT_TRUE(user.messages.empty());
            // 0..110 at ten metres a pixel is 11 pixels.
            EXPECT_EQ(settings.width, 11);
            // Compared as text against the value typed last.
            EXPECT_EQ(std::to_string(settings.columns), c.typed.back().second) << "the columns typed last";
        }
    }
}

namespace {

class HtmlExportDlgTest : public ::testing::Test, private CWithApplication {
protected:
    HtmlExportDlgTest()
    {
        // Captions are keyed by the field's name as the table gives it.
        parcels.layer->FieldAliases().SetAt("Pav", "Pavadinimas");
        parcels.layer->FieldAliases().SetAt("Plotas", "Plotas, ha");
        // The parcels layer moves into doc, leaving parcels.layer empty; later tests reach it as
        // doc's layer 0.
        doc.AddLayer(std::move(parcels.layer), false);
        // Keliai is the line layer the HTML layer combo leaves out; Tuščias is the layer with no
        // table.
        doc.AddLayer(std::make_unique<CLayer>("Keliai", parcels.dir.File("keliai.gdb"), CLayer::kLine), false);
        doc.AddLayer(std::make_unique<CLayer>(Utf8ToCp1257("Tuščias"), parcels.dir.File("nera.gdb"), CLayer::kPoint),
                     false);
        doc.AddLayer(std::make_unique<CLayer>("Trasa", parcels.dir.File("trasa.trk"), CLayer::kTrack), false);
    }

    CScriptedUserServices user;
    CParcelLayer parcels;
    // Declared last, so doc is destroyed before parcels.
    CDrelDoc doc;
};

} // namespace

TEST_F(HtmlExportDlgTest, TheLayerComboOffersPointsAreasAndTracks)
{
    CHtmlExportOptions options;
    options.layerName = "Sklypai";
    options.infoFields = {"Pavadinimas"};
    CHtmlExportDlg dialog(doc, options);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Išsaugojimas HTML formatu"));
    auto* layers = FindControl<QComboBox>(&dialog, 1012);
    ASSERT_TRUE(layers);
    QStringList names;
    for (int i = 0; i < layers->count(); ++i)
        names << layers->itemText(i);
    // Keliai, the line layer, is left out.
    EXPECT_EQ(names, (QStringList{QString::fromUtf8("<Nėra>"), "Sklypai", QString::fromUtf8("Tuščias"), "Trasa"}));
    EXPECT_EQ(layers->currentText(), "Sklypai");
    EXPECT_EQ(Text(dialog, 1007), "Windows-1257");
    // Button 1055 is enabled only while a layer is chosen.
    EXPECT_TRUE(FindControl<QPushButton>(&dialog, 1055)->isEnabled());
    SaveScreenshot(dialog, "html-export-362");
    Choose(dialog, 1012, 0);
    EXPECT_FALSE(FindControl<QPushButton>(&dialog, 1055)->isEnabled());
    // OK with no layer clears both the layer name and the fields given in the options.
    FindControl<QPushButton>(&dialog, kOk)->click();
    EXPECT_TRUE(dialog.GetOptions().layerName.empty());
    EXPECT_TRUE(dialog.GetOptions().infoFields.empty());
}

TEST_F(HtmlExportDlgTest, TheFieldsDialogListsShownFieldsByCaption)
{
    CLayer& layer = *doc.Layers().GetAt(0);
    // KAINA is hidden, so no caption for it is listed.
    layer.HiddenFields() = {"KAINA"};
    // Captions compare exactly: "KODAS" is not "Kodas".
    CHtmlFieldsDlg dialog(layer, {"Plotas, ha", "Kodas", "KODAS"}, "Kodas", 0);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(GetControlId(&dialog), 30804);
    auto* list = FindControl<QListWidget>(&dialog, 1014);
    ASSERT_TRUE(list);
    QStringList captions, checked;
    for (int i = 0; i < list->count(); ++i) {
        captions << list->item(i)->text();
        if (list->item(i)->checkState() == Qt::Checked)
            checked << list->item(i)->text();
    }
    EXPECT_FALSE(captions.contains("Kaina")) << captions.join(',').toStdString();
    EXPECT_TRUE(captions.contains("Pavadinimas"));
    EXPECT_EQ(checked.size(), 2) << checked.join(',').toStdString();
    // Combo 1012 shows the last listed caption.
    EXPECT_EQ(Text(dialog, 1012), captions.last());
    EXPECT_FALSE(FindControl<QAbstractButton>(&dialog, 1015)->isChecked());
    SaveScreenshot(dialog, "html-export-30804");
    // None checked: message 1100 and the dialog stays.
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(Qt::Unchecked);
    FindControl<QPushButton>(&dialog, kOk)->click();
    EXPECT_TRUE(dialog.isVisible());
    // Message 1100 is shown once and no other message appears.
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1100});
    list->item(0)->setCheckState(Qt::Checked);
    // Option 0 of the link combo leaves the link field empty.
    Choose(dialog, 1012, 0);
    FindControl<QPushButton>(&dialog, kOk)->click();
    EXPECT_FALSE(dialog.isVisible());
    // Only the one checked field is returned, by its shown text.
    EXPECT_EQ(dialog.GetInfoFields(), std::vector<std::string>{FromQString(list->item(0)->text())});
    EXPECT_EQ(dialog.GetLinkField(), "");
}

TEST_F(HtmlExportDlgTest, OkWithoutFieldsOpensTheFieldsDialogWhichStaysUntilOneIsChecked)
{
    CHtmlExportOptions options;
    CHtmlExportDlg dialog(doc, options);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    Choose(dialog, 1012, 2); // "Tuščias": no table, no fields
    int opened = 0;
    // The fields dialog is modal, so WithModalWindow presses its buttons while the OK click is
    // still being handled.
    WithModalWindow([&] { FindControl<QPushButton>(&dialog, kOk)->click(); },
                    [&](QWidget& fields) {
                        ++opened;
                        EXPECT_EQ(GetControlId(&fields), 30804);
                        FindControl<QPushButton>(&fields, kOk)->click();
                        // With nothing checked, the fields dialog refuses OK, and only Cancel
                        // closes it.
                        EXPECT_TRUE(fields.isVisible());
                        FindControl<QPushButton>(&fields, kCancel)->click();
                    });
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(dialog.isVisible()) << "no field, no page";
    // The missing table says so as it opens.
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{1007, 1100}));

    // A layer with fields: one checked, and OK closes both.
    Choose(dialog, 1012, 1);
    WithModalWindow([&] { FindControl<QPushButton>(&dialog, kOk)->click(); },
                    [&](QWidget& fields) {
                        auto* list = FindControl<QListWidget>(&fields, 1014);
                        // Checking item 1 gives one info field; link option 1 is the Pavadinimas
                        // caption, which is stored as the link field.
                        list->item(1)->setCheckState(Qt::Checked);
                        Choose(fields, 1012, 1);
                        FindControl<QPushButton>(&fields, kOk)->click();
                    });
    // The fields dialog's OK also closes the export dialog, with Sklypai as the layer.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.GetOptions().layerName, "Sklypai");
    EXPECT_EQ(dialog.GetOptions().infoFields.size(), 1u);
    EXPECT_EQ(dialog.GetOptions().linkField, "Pavadinimas");
}
