/*
 * Exercises the map chooser dialog offscreen, against three map link files written into a
 * temporary user folder. The fixture points the program and user folders at the temporary
 * directory, writes the link files and loads them into a CMapLinks. Open then builds a dialog over
 * those links and waits until it is exposed. Tests drive buttons, keys, mouse clicks and the
 * context menu, then check the dialog's model through Rows, the links object, and the messages and
 * answers of the scripted user services. The destructor drops the dialog before it clears the
 * folder overrides.
 */
#include "settings/widgets/MapChooserDialog.h"

#include "platform/AppFolders.h"
#include "platform/Codepage.h"
#include "platform/QtText.h"
#include "shell/MapLinks.h"
#include "shell/widgets/ControlIds.h"
#include "tests/shell/widgets/ShellWidgetSupport.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Texts = std::vector<std::string>;

// Command ids, matched against control ids through Button and Entry; the tests reach kCmdOpen only
// as a context menu entry, while the open button is looked up as IDOK.
constexpr int kCmdOpen = 30198, kCmdAdd = 30199, kCmdRemove = 30200, kCmdRename = 30201, kCmdLarge = 30203,
              kCmdSmall = 30205, kCmdDetails = 30206;

// Three links in a user folder of the test's own, and the chooser over them.
class MapChooserDialogTest : public ::testing::Test, private CWithApplication {
protected:
    MapChooserDialogTest()
    {
        MakeFolder(dir.File("program/"));
        MakeFolder(dir.File("user/"));
        SetProgramFolderForTesting(dir.File("program/"));
        SetUserFolderForTesting(dir.File("user/"));
        // Each link file holds a Title and a Path to a .map file in the temporary directory, which
        // need not exist, with CRLF line ends; they are written in the order Vilnius, Kaunas,
        // Klaipeda.
        for (const char* name : {"Vilnius", "Kaunas", "Klaipeda"})
            WriteWholeFile(dir.File(std::string("user/") + name + ".mln"),
                           std::string("[MapLink]\r\nTitle=") + name + "\r\nPath=" + dir.File(name) + ".map\r\n");
        // Loaded before any Open, so the dialog is built over three links; the first test shows
        // them numbered in file name order, Kaunas 0, Klaipeda 1, Vilnius 2, not in the order they
        // were written.
        links.LoadMapLinks();
    }
    ~MapChooserDialogTest() override
    {
        // The dialog goes first, while the folder overrides still point at the temporary
        // directory.
        dialog.reset();
        SetProgramFolderForTesting("");
        SetUserFolderForTesting("");
    }
    // Replaces any dialog from an earlier call; viewType is passed through as given, and 3 opens
    // the small icon view, as the view mode test checks.
    CMapChooserDialog& Open(int viewType = 0)
    {
        dialog = std::make_unique<CMapChooserDialog>(links, viewType);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return *dialog;
    }
    // One string per model row, as "title | path | index", e.g. "Kaunas | Kaunas.map | 0": the
    // path column loses the temporary directory's prefix through substr, and the index is the
    // UserRole value of column 0.
    Texts Rows() const
    {
        Texts rows;
        const QStandardItemModel* model = dialog->GetModel();
        for (int row = 0; row < model->rowCount(); ++row)
            rows.push_back(model->item(row, 0)->text().toStdString() + " | " +
                           FromQString(model->item(row, 1)->text()).substr(dir.Path().size()) + " | " +
                           std::to_string(model->item(row, 0)->data(Qt::UserRole).toInt()));
        return rows;
    }
    QToolButton* Button(int id) const { return FindControl<QToolButton>(dialog.get(), id); }
    // The context menu as the right click opens it, its entries updated.
    QMenu* Menu() const
    {
        // Checks the menu's control id, then emits aboutToShow, so that the enabled and checked
        // states are brought up to date as before a real popup, without the menu being shown.
        QMenu* menu = dialog->GetContextMenu();
        EXPECT_EQ(GetControlId(menu), 253);
        if (menu)
            emit menu->aboutToShow();
        return menu;
    }
    // Returns the first action whose control id matches, or nullptr when none does.
    static QAction* Entry(QMenu* menu, int id)
    {
        for (QAction* action : menu->actions())
            if (GetControlId(action) == id)
                return action;
        return nullptr;
    }

    // Declared first, so the temporary directory outlives the services, the links and the dialog.
    CTempDir dir;
    // Records the ids of the messages shown and hands out the queued answers, as the remove tests
    // use it.
    CScriptedUserServices user;
    CMapLinks links;
    std::unique_ptr<CMapChooserDialog> dialog;
};

TEST_F(MapChooserDialogTest, TheLinksInOrderAndOpenNeedsASelection)
{
    Open(kMapListDetails);
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Žemėlapiai"));
    EXPECT_EQ(GetControlId(dialog.get()), 252);
    // The links are numbered by their file names.
    EXPECT_EQ(Rows(), (Texts{"Kaunas | Kaunas.map | 0", "Klaipeda | Klaipeda.map | 1", "Vilnius | Vilnius.map | 2"}));
    const QStandardItemModel* model = dialog->GetModel();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Žemėlapis"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("Failas"));
    const struct {
        int id;
        const char* text;
    } buttons[] = {{IDOK, "At&verti"},
                   {IDCANCEL, "&Atsisakyti"},
                   {kCmdAdd, "Pridėti..."},
                   {kCmdRemove, "Pašalinti"},
                   {kCmdLarge, "Didelės piktogramos"},
                   {kCmdSmall, "Mažos piktogramos"},
                   {kCmdDetails, "Detalus sąrašas"}};
    for (const auto& b : buttons) {
        QToolButton* button = Button(b.id);
        ASSERT_TRUE(button) << b.id;
        EXPECT_EQ(button->text(), QString::fromUtf8(b.text));
        // The tooltip is the text with every '&' taken out, e.g. "At&verti" becomes "Atverti".
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.text).remove(QLatin1Char('&')));
        EXPECT_FALSE(button->icon().isNull()) << b.id;
    }
    SaveScreenshot(*dialog, "map-chooser-details");

    // With nothing selected, OK is disabled and Return in the detail list neither closes the
    // dialog nor chooses a link, which stays -1.
    EXPECT_FALSE(Button(IDOK)->isEnabled());
    QTest::keyClick(dialog->GetDetailView(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->GetChosenLink(), -1);
    dialog->SelectItem(1);
    Button(IDOK)->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->GetChosenLink(), 1);
    EXPECT_EQ(dialog->result(), IDOK);
}

TEST_F(MapChooserDialogTest, AddingAppendsOnlyWhatTheLinksTook)
{
    WriteWholeFile(dir.File("Alytus.map"), "");
    Open();
    std::vector<std::string> offered = {dir.File("Alytus.map"), dir.File("Kaunas.map")};
    // Stands in for the file dialog: each call hands out and drops the next offered path, and once
    // the list is empty it returns false, as a cancel would.
    dialog->chooseMapFile = [&offered](std::string& path) {
        if (offered.empty())
            return false;
        path = offered.front();
        offered.erase(offered.begin());
        return true;
    };
    Button(kCmdAdd)->click();
    // The new link is appended at the end with index 3, not sorted in among the others.
    EXPECT_EQ(Rows().back(), "Alytus | Alytus.map | 3");
    Button(kCmdAdd)->click(); // linked already
    Button(kCmdAdd)->click(); // cancelled
    EXPECT_EQ(Rows().size(), 4u);
    // Across the three clicks, exactly one message is recorded.
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1068});
}

TEST_F(MapChooserDialogTest, RemovingTheFirstOfThreeLeavesIndexesZeroAndOne)
{
    Open();
    EXPECT_FALSE(Button(kCmdRemove)->isEnabled());
    dialog->SelectItem(0);
    EXPECT_TRUE(Button(kCmdRemove)->isEnabled());
    // Answers are used in order, one per confirmation: the click gets IDNO and removes nothing,
    // and the Delete key then gets IDYES.
    user.answers = {IDNO, IDYES};
    Button(kCmdRemove)->click();
    EXPECT_EQ(Rows().size(), 3u);
    // The Delete key in the list does the same.
    QWidget* list = dialog->GetIconView();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{2017, 2017}));
    // After the first row goes, the rest are renumbered from 0, and choosing row 1 gives the index
    // that the links object also calls Vilnius.
    EXPECT_EQ(Rows(), (Texts{"Klaipeda | Klaipeda.map | 0", "Vilnius | Vilnius.map | 1"}));
    EXPECT_EQ(links.GetCount(), 2);
    dialog->SelectItem(1);
    Button(IDOK)->click();
    EXPECT_EQ(dialog->GetChosenLink(), 1);
    EXPECT_EQ(links.GetTitle(1), "Vilnius");
}

TEST_F(MapChooserDialogTest, ARenameIsKeptOnlyWhenTheLinksTookIt)
{
    Open();
    QStandardItemModel* model = dialog->GetModel();
    // A title edit in column 0 goes through to the links object, and setData reports success only
    // when it does.
    EXPECT_TRUE(model->setData(model->index(0, 0), QString::fromUtf8("Kaunas ir rajonas"), Qt::EditRole));
    EXPECT_EQ(model->item(0, 0)->text(), QString::fromUtf8("Kaunas ir rajonas"));
    EXPECT_EQ(links.GetTitle(0), "Kaunas ir rajonas");
    // The link file cannot be written: the user folder runs through a file.
    WriteWholeFile(dir.File("blocked"), "");
    // "blocked" is a regular file, so a user folder beneath it cannot exist, and the rename's save
    // has to fail.
    SetUserFolderForTesting(dir.File("blocked/user/"));
    // The failed rename returns false and leaves both the model text and the link title at
    // "Vilnius".
    EXPECT_FALSE(model->setData(model->index(2, 0), QString::fromUtf8("Sostinė"), Qt::EditRole));
    EXPECT_EQ(model->item(2, 0)->text(), QString::fromUtf8("Vilnius"));
    EXPECT_EQ(links.GetTitle(2), "Vilnius");
    EXPECT_FALSE(model->item(0, 1)->isEditable()) << "the path is no title";
}

TEST_F(MapChooserDialogTest, ViewModesPressTheirButtonAndCheckTheirMenuEntry)
{
    Open(3);
    const struct {
        int command;
        MapListView view;
        const char* shot;
    } modes[] = {
        {kCmdLarge, kMapListLargeIcons, "map-chooser-large-icons"},
        {kCmdSmall, kMapListSmallIcons, "map-chooser-small-icons"},
        {kCmdDetails, kMapListDetails, "map-chooser-details-selected"},
    };
    EXPECT_EQ(dialog->GetView(), kMapListSmallIcons);
    QMenu* menu = Menu();
    ASSERT_TRUE(menu);
    // Without a selection, open, remove and rename are disabled in the menu, while add stays
    // enabled.
    for (const int id : {kCmdOpen, kCmdRemove, kCmdRename})
        EXPECT_FALSE(Entry(menu, id)->isEnabled()) << id;
    EXPECT_TRUE(Entry(menu, kCmdAdd)->isEnabled());
    dialog->SelectItem(2);
    menu = Menu();
    for (const int id : {kCmdOpen, kCmdRemove, kCmdRename})
        EXPECT_TRUE(Entry(menu, id)->isEnabled()) << id;

    for (const auto& mode : modes) {
        Button(mode.command)->click();
        EXPECT_EQ(dialog->GetView(), mode.view);
        menu = Menu();
        for (const auto& other : modes) {
            // After each click, only the clicked mode's button and menu entry are checked, so the
            // three behave as a group.
            EXPECT_EQ(Button(other.command)->isChecked(), other.command == mode.command) << other.command;
            EXPECT_EQ(Entry(menu, other.command)->isChecked(), other.command == mode.command) << other.command;
        }
        const bool details = mode.view == kMapListDetails;
        // The stacked widget is found by its object name, the control id as text, and shows the
        // tree in the details view and the list otherwise.
        EXPECT_EQ(dialog->findChild<QStackedWidget*>(QStringLiteral("1014"))->currentWidget(),
                  details ? static_cast<QWidget*>(dialog->GetDetailView()) : dialog->GetIconView());
        if (!details) {
            EXPECT_EQ(dialog->GetIconView()->viewMode(),
                      mode.view == kMapListLargeIcons ? QListView::IconMode : QListView::ListMode);
        }
        EXPECT_EQ(dialog->GetSelectedItem(), 2) << "the selection stays";
        if (details) {
            // In the details view, the first column takes a third of the viewport, within 2 pixels
            // for rounding; e.g. a 600 pixel viewport gives 198 to 202.
            EXPECT_NEAR(dialog->GetDetailView()->columnWidth(0), dialog->GetDetailView()->viewport()->width() / 3, 2);
        }
        SaveScreenshot(*dialog, mode.shot);
    }
    // The menu's entries switch too.
    Entry(Menu(), kCmdLarge)->trigger();
    EXPECT_EQ(dialog->GetView(), kMapListLargeIcons);
    EXPECT_TRUE(Button(kCmdLarge)->isChecked());
}

// What a user does with the mouse, in each view: a click selects a link,
// which "Atverti" and "Pašalinti" then act on; a double click opens one.
TEST_F(MapChooserDialogTest, AClickedLinkOpensAndGoesInEveryView)
{
    const struct {
        int viewType;
        const char* shot;
    } views[] = {
        {kMapListLargeIcons, "map-chooser-large-icons-clicked"},
        {kMapListSmallIcons, "map-chooser-small-icons-clicked"},
        {kMapListDetails, "map-chooser-details-clicked"},
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.viewType);
        // Reloaded on each pass, because the previous pass removed Klaipeda and then rewrote its
        // file at the bottom of the loop.
        links.LoadMapLinks();
        Open(view.viewType);
        auto* list = qobject_cast<QAbstractItemView*>(
            dialog->findChild<QStackedWidget*>(QStringLiteral("1014"))->currentWidget());
        ASSERT_TRUE(list);
        // The lists lay their items out once the events come round.
        const auto linkAt = [&](int row) {
            const QModelIndex index = dialog->GetModel()->index(row, 0);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !list->visualRect(index).isEmpty(); }));
            return list->visualRect(index).center();
        };
        EXPECT_FALSE(Button(IDOK)->isEnabled());
        EXPECT_FALSE(Button(kCmdRemove)->isEnabled());

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, linkAt(1));
        EXPECT_EQ(dialog->GetSelectedItem(), 1);
        EXPECT_TRUE(Button(IDOK)->isEnabled());
        EXPECT_TRUE(Button(kCmdRemove)->isEnabled());
        QMenu* menu = Menu();
        ASSERT_TRUE(menu);
        for (const int id : {kCmdOpen, kCmdRemove, kCmdRename})
            EXPECT_TRUE(Entry(menu, id)->isEnabled()) << id;
        SaveScreenshot(*dialog, view.shot);

        // One yes per pass, for the single remove each pass makes.
        user.answers = {IDYES};
        Button(kCmdRemove)->click();
        // Removing the clicked row 1, Klaipeda, leaves Kaunas 0 and Vilnius 1 in the model and two
        // links.
        EXPECT_EQ(Rows(), (Texts{"Kaunas | Kaunas.map | 0", "Vilnius | Vilnius.map | 1"}));
        EXPECT_EQ(links.GetCount(), 2);

        // The link clicked is the one opened, by the button or a double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, linkAt(0));
        EXPECT_EQ(dialog->GetSelectedItem(), 0);
        // A double click: a click, then the second press as the double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, linkAt(1));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, linkAt(1));
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), IDOK);
        // The double click on row 1 closes the dialog with IDOK, and the link chosen is the one
        // the links object calls Vilnius.
        EXPECT_EQ(dialog->GetChosenLink(), 1);
        EXPECT_EQ(links.GetTitle(1), "Vilnius");

        // The link removed comes back for the next view.
        WriteWholeFile(dir.File("user/Klaipeda.mln"),
                       "[MapLink]\r\nTitle=Klaipeda\r\nPath=" + dir.File("Klaipeda") + ".map\r\n");
    }
}

TEST_F(MapChooserDialogTest, TheListFollowsTheDialogsSize)
{
    Open(kMapListDetails);
    auto* list = dialog->findChild<QStackedWidget*>(QStringLiteral("1014"));
    const QSize before = list->size();
    // Grows the dialog by 200 by 100; processEvents lets the layout apply the new size before the
    // stacked widget is measured.
    dialog->resize(dialog->width() + 200, dialog->height() + 100);
    QCoreApplication::processEvents();
    // The list takes the whole growth in both directions, so nothing else in the layout stretches.
    EXPECT_EQ(list->width(), before.width() + 200);
    EXPECT_EQ(list->height(), before.height() + 100);
    const QTreeView* details = dialog->GetDetailView();
    // The first column's share of a third is applied again after the resize.
    EXPECT_NEAR(details->columnWidth(0), details->viewport()->width() / 3, 2);
}

} // namespace
