/*
 * Starts the whole program through CAppFixture with the real toolbars installed and checks them
 * from outside. It covers which bars a configuration file and a saved layout show, the first
 * docking order, box widths and limits, and the customise and toolbar-list dialogs. It also covers
 * how combos sort, complete and report choices through IToolbarSearchHooks, and how Enter in a box
 * reaches commands through the active map window's route. Bars and boxes are reached by id through
 * Bars() and FindBox. State persists only through the profile and configuration files in the
 * fixture's temporary folders, so stopping and starting within one test shows what survives a
 * restart.
 */
#include "tests/shell/widgets/app/AppFixture.h"

#include "mapdoc/AddressTable.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/ViewHost.h"
#include "platform/IniFile.h"
#include "platform/QtText.h"
#include "platform/Strings.h"
#include "res/CommandIds.h"
#include "shell/BarState.h"
#include "shell/BestMapChoice.h"
#include "shell/MainFrameBarTable.h"
#include "shell/MainToolbars.h"
#include "shell/ToolbarBoxes.h"
#include "shell/widgets/CommErrorsDlg.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/CustomToolBar.h"
#include "shell/widgets/MainFrameBars.h"
#include "shell/widgets/MdiChild.h"
#include "shell/widgets/ToleranceDlg.h"
#include "shell/widgets/ToolbarCustomizeDialog.h"
#include "tests/shell/FakeGps.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <set>

namespace {

using Ids = std::vector<int>;
using Texts = std::vector<std::string>;

// "Atgal": the view before the last zoom or pan.
constexpr int kCmdZoomPrevious = 30021;

// The program started with its toolbars.
class MainFrameBarsTest : public CAppFixture {
protected:
    // The bar maker is hooked in before any Start, so every frame built during the test gets
    // CMainFrameBars.
    MainFrameBarsTest() { InstallMainFrameBars(); }
    // The frame is stopped while the bar hook is still set; the hook is then cleared so later
    // fixtures do not build these bars.
    ~MainFrameBarsTest() override
    {
        Stop();
        MainFrameHooks().makeBars = nullptr;
    }

    // dynamic_cast to a reference throws std::bad_cast if MainToolbars() is not the CMainFrameBars
    // installed by the constructor.
    CMainFrameBars& Bars() { return dynamic_cast<CMainFrameBars&>(MainToolbars()); }
    CCustomToolBar* Bar(int id) { return Bars().Bar(id); }
    // isHidden reflects the bar's own show or hide state, whether or not the frame is on screen at
    // the moment.
    bool Shown(int id) { return !Bar(id)->isHidden(); }
    std::string ConfigName() const { return app.ConfigFile().GetFileName(); }
    // The program reads this file from the program folder at start; changes the program makes go
    // to the user folder's copy, as a later test checks.
    void WriteConfig(const std::string& text) const { WriteWholeFile(ProgramFile(ConfigName()), text); }
    template <class Box = QWidget>
    Box* FindBox(int id)
    {
        return FindControl<Box>(frame, id);
    }
    // The command ids of a bar's buttons, 0 for separators, the box ids of its boxes.
    static Ids Buttons(QToolBar* bar)
    {
        Ids ids;
        for (QAction* action : bar->actions()) {
            // A box's action carries no command data, so the box's control id stands for it, or
            // the id of its first child when the wrapper widget has none.
            if (action->isSeparator())
                ids.push_back(0);
            else if (const QWidget* widget = bar->widgetForAction(action); widget && !action->data().isValid())
                ids.push_back(GetControlId(widget) ? GetControlId(widget)
                                                   : GetControlId(widget->findChild<QWidget*>()));
            else
                ids.push_back(action->data().toInt());
        }
        return ids;
    }
    static QString Text(const char* utf8) { return QString::fromUtf8(utf8); }
    // Room for every bar of a row: an overflowing bar tucks its boxes away.
    void Widen()
    {
        // showNormal undoes any maximised state so that resize takes effect; processEvents lets
        // the layout settle before anything is measured.
        frame->showNormal();
        frame->resize(1400, 800);
        QCoreApplication::processEvents();
    }
};

// Each case writes the configuration, starts, collects the shown bars in the order of the
// MainFrameBars() table, and stops, so the next case starts clean.
TEST_F(MainFrameBarsTest, BarsByTheConfigurationFile)
{
    struct Case {
        const char* config;
        Ids shown;
        bool cityBox;
        bool houseBox;
        bool adminListed;
    };
    // With no configuration only the main and scale bars show. HouseNumbers=2 hides the house box
    // just as CityList=0 hides the city box.
    const Case cases[] = {
        {"", {kMainBar, kScaleBar}, false, false, false},
        {"[AddressToolbar]\r\nInitiallyVisible=1\r\nCityList=1\r\nHouseNumbers=1\r\n",
         {kAddressBar, kMainBar, kScaleBar},
         true,
         true,
         false},
        {"[AddressToolbar]\r\nInitiallyVisible=1\r\nCityList=0\r\nHouseNumbers=2\r\n",
         {kAddressBar, kMainBar, kScaleBar},
         false,
         false,
         false},
        {"[AdminToolbar]\r\nHidden=0\r\n[BookmarkToolbar]\r\nInitiallyVisible=1\r\n[LayerToolbar]\r\nInitiallyVisible=1\r\n",
         {kLayerWorkBar, kMainBar, kScaleBar, kAdminSearchBar, kPlacesBar},
         false,
         false,
         true},
    };
    for (const Case& c : cases) {
        WriteConfig(c.config);
        ASSERT_TRUE(Start());
        Ids shown;
        for (const CMainFrameBarInfo& info : MainFrameBars())
            if (Shown(info.resourceId))
                shown.push_back(info.resourceId);
        EXPECT_EQ(shown, c.shown) << c.config;
        EXPECT_EQ(Bars().BoxSlot(kCityBox)->isVisible(), c.cityBox) << c.config;
        EXPECT_EQ(Bars().BoxSlot(kHouseNumberBox)->isVisible(), c.houseBox) << c.config;
        // The street box is visible in every case, whatever the address keys say.
        EXPECT_TRUE(Bars().BoxSlot(kStreetBox)->isVisible());
        std::vector<CCustomToolBar*> listed = Bars().ToolbarListBars();
        // Hidden=0 under AdminToolbar is what puts the admin search bar into the toolbar list.
        EXPECT_EQ(std::find(listed.begin(), listed.end(), Bar(kAdminSearchBar)) != listed.end(), c.adminListed)
            << c.config;
        Stop();
    }
}

// Enabling the street box records, in the user folder's configuration, that the address bar should
// show from the next start; it does not show the bar now. Disabling it writes nothing.
TEST_F(MainFrameBarsTest, TheAddressBarShowsFromTheStartAfterTheFirstStreetBoxEnabling)
{
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Shown(kAddressBar));
    MainToolbars().EnableStreetBox(false);
    EXPECT_FALSE(PathExists(UserFile(ConfigName())));
    MainToolbars().EnableStreetBox(true);
    MainToolbars().EnableHouseNumbers(true);
    EXPECT_TRUE(FindBox(kStreetBox)->isEnabled());
    // HouseNumbers is written once house numbers are enabled. CityList was never touched, so its
    // key stays absent and the default -1 comes back.
    EXPECT_EQ(GetPrivateProfileInt("AddressToolbar", "InitiallyVisible", -1, UserFile(ConfigName())), 1);
    EXPECT_EQ(GetPrivateProfileInt("AddressToolbar", "HouseNumbers", -1, UserFile(ConfigName())), 1);
    EXPECT_EQ(GetPrivateProfileInt("AddressToolbar", "CityList", -1, UserFile(ConfigName())), -1);
    EXPECT_FALSE(Shown(kAddressBar)); // from the next start
    Stop();

    ASSERT_TRUE(Start());
    EXPECT_TRUE(Shown(kAddressBar));
    EXPECT_TRUE(Bars().BoxSlot(kHouseNumberBox)->isVisible());
    EXPECT_FALSE(Bars().BoxSlot(kCityBox)->isVisible());
    auto* house = FindBox<QLineEdit>(kHouseNumberBox);
    house->setText("12");
    // Disabling house numbers also clears a number already typed.
    MainToolbars().EnableHouseNumbers(false);
    EXPECT_EQ(house->text(), "");
    EXPECT_FALSE(house->isEnabled());
    // No message box was shown during the whole sequence.
    EXPECT_TRUE(shown.empty());
}

// Each bar takes its caption from its string resource and its allowed docking areas from the
// topBottomOnly flag in the bar table.
TEST_F(MainFrameBarsTest, DockingSidesCustomisationAndTheMainBarsButtons)
{
    ASSERT_TRUE(Start());
    std::set<int> customisable;
    for (const CMainFrameBarInfo& info : MainFrameBars()) {
        CCustomToolBar* bar = Bar(info.resourceId);
        ASSERT_TRUE(bar) << info.resourceId;
        EXPECT_EQ(bar->windowTitle(), ToQString(LoadString(info.captionId)));
        const Qt::ToolBarAreas areas = info.topBottomOnly ? Qt::TopToolBarArea | Qt::BottomToolBarArea
                                                          : Qt::AllToolBarAreas;
        EXPECT_EQ(bar->allowedAreas(), areas) << info.resourceId;
        if (bar->IsCustomisable())
            customisable.insert(info.resourceId);
    }
    EXPECT_EQ(customisable, (std::set<int>{kLayerWorkBar, kMainBar, kRouteSearchBar, kObjectEditingBar,
                                           kLineEditingBar, kAttributeTableBar}));
    // The main bar is named by its id as text; Qt's saveState and restoreState match toolbars by
    // objectName.
    EXPECT_EQ(Bar(kMainBar)->objectName(), "59392");
    const Ids main = Buttons(Bar(kMainBar));
    // None of these command ids may appear on the loaded main bar.
    for (const int removed : {57603, 30091, 57609, 30336, 30018})
        EXPECT_EQ(std::count(main.begin(), main.end(), removed), 0) << removed;
    EXPECT_EQ(main.front(), kCmdFileOpen);
    // The scale bar holds only boxes, so Buttons lists their control ids.
    EXPECT_EQ(Buttons(Bar(kScaleBar)), (Ids{kScaleLabelBox, kScaleBox}));
    EXPECT_EQ(Buttons(Bar(kAddressBar)), (Ids{kCityBox, kStreetBox, kHouseNumberBox, 30331}));
    EXPECT_EQ(FindBox<QLabel>(kScaleLabelBox)->text(), "1: ");
}

// Box widths come from the toolbar font's text advances, so the expectations compute the same
// formulas rather than fixed pixels.
TEST_F(MainFrameBarsTest, BoxesTakeTheirWidthsFromTheToolbarFont)
{
    ASSERT_TRUE(Start());
    const QFontMetrics metrics(Bars().GetToolbarFont());
    const auto width = [&metrics](const char* text) { return metrics.horizontalAdvance(QString::fromLatin1(text)); };
    const int name = width("Xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    ASSERT_LT(frame->screen()->geometry().width(), 1000); // the offscreen screen
    // For example, if "XAdresas:" measures 60 pixels, the city box is 60*5/2 = 150 wide and the
    // street box 60*7/2 = 210. The scale label is at least 10 pixels wide.
    const std::pair<int, int> widths[] = {
        {kCityBox, width("XAdresas:") * 5 / 2},
        {kStreetBox, width("XAdresas:") * 7 / 2},
        {kHouseNumberBox, width("9999999")},
        {kPlacesBox, name},
        {kScaleLabelBox, std::max(10, width("1: ") + 1)},
        {kScaleBox, 80},
        {kAdminCountyBox, name * 4 / 5},
        {kAdminStreetBox, name * 4 / 5},
        {kAdminHouseNumberBox, width("9999999")},
        {kReplaySpeedBox, 52},
        {kReplayPointBox, 48},
    };
    for (const auto& [id, expected] : widths) {
        QWidget* box = FindBox(id);
        ASSERT_TRUE(box) << id;
        EXPECT_EQ(box->width(), expected) << id;
        EXPECT_EQ(box->font().family(), Bars().GetToolbarFont().family()) << id;
    }
    EXPECT_EQ(Bars().BoxSlot(kReplaySpeedBox)->parent(), Bar(kPlaybackBar));
    // The playback bar's slots are wider than their boxes: 60 around the 52-pixel speed box and 54
    // around the 48-pixel point box.
    EXPECT_EQ(Bar(kPlaybackBar)->widgetForAction(Bars().BoxSlot(kReplaySpeedBox))->width(), 60);
    EXPECT_EQ(Bar(kPlaybackBar)->widgetForAction(Bars().BoxSlot(kReplayPointBox))->width(), 54);

    // Maximum input lengths of the line edits; the two editable street combos take 50 below.
    const std::pair<int, int> limits[] = {{kScaleBox, 12}, {kHouseNumberBox, 5}, {kReplayPointBox, 6},
                                          {kAdminHouseNumberBox, 5}};
    for (const auto& [id, limit] : limits)
        EXPECT_EQ(FindBox<QLineEdit>(id)->maxLength(), limit) << id;
    EXPECT_EQ(FindBox<QComboBox>(kStreetBox)->lineEdit()->maxLength(), 50);
    EXPECT_EQ(FindBox<QComboBox>(kAdminStreetBox)->lineEdit()->maxLength(), 50);

    // Enabled at the start: the street box, the house numbers, the scale and replay boxes.
    const std::pair<int, bool> enabled[] = {{kCityBox, false},       {kPlacesBox, false},     {kAdminCountyBox, false},
                                            {kAdminStreetBox, false}, {kAdminHouseNumberBox, false},
                                            {kReplaySpeedBox, true},  {kReplayPointBox, true}};
    // Of the boxes in this list, only the two replay boxes start enabled.
    for (const auto& [id, on] : enabled)
        EXPECT_EQ(FindBox(id)->isEnabled(), on) << id;
}

// Sorting follows Lithuanian order: each accented letter comes right after its base (Ą after A, Č
// after C, Š after S, Ž after Z). The leading space puts " <Apskritis>" first.
TEST_F(MainFrameBarsTest, SortedCombosInLithuanianOrderWithListsTallerThanTheirSlot)
{
    ASSERT_TRUE(Start());
    IToolbarBox* county = MainToolbars().FindBox(kAdminCountyBox);
    ASSERT_TRUE(county);
    const char* names[] = {"Zarasai", "Šiauliai", "Alytus", "Žiežmariai", "Sėdos", "Čekiškė", "Cirkliškis", "Ąžuolynas",
                           " <Apskritis>"};
    intptr_t data = 0;
    for (const char* name : names)
        county->AddString(FromQString(QString::fromUtf8(name)), data++);
    Texts order;
    for (int i = 0; i < county->GetCount(); ++i)
        order.push_back(ToQString(county->GetItemText(i)).toStdString());
    EXPECT_EQ(order, (Texts{" <Apskritis>", "Alytus", "Ąžuolynas", "Cirkliškis", "Čekiškė", "Sėdos", "Šiauliai",
                            "Zarasai", "Žiežmariai"}));
    // Item data moves with the text: " <Apskritis>" was added ninth with data 8, and "Ąžuolynas"
    // eighth with data 7.
    EXPECT_EQ(county->GetItemData(0), 8);
    EXPECT_EQ(county->GetItemData(2), 7);
    county->SetCurSel(2);
    EXPECT_EQ(ToQString(county->GetText()), QString::fromUtf8("Ąžuolynas"));

    // The replay speeds keep their order.
    auto* speed = FindBox<QComboBox>(kReplaySpeedBox);
    // The speed combo keeps its insertion order, so "x100" stays fifth, after x1, x2, x5 and x10.
    EXPECT_EQ(speed->itemText(4), "x100");

    auto* places = FindBox<QComboBox>(kPlacesBox);
    // Sixty entries give a long list; even so, the popup height is expected to equal
    // kDropDownListExtra.
    for (int i = 0; i < 60; ++i)
        MainToolbars().FindBox(kPlacesBox)->AddString("Vieta " + std::to_string(100 + i));
    places->setEnabled(true);
    frame->resize(800, 600);
    QCoreApplication::processEvents();
    places->showPopup();
    QWidget* popup = places->view()->window();
    ASSERT_TRUE(WaitFor([popup] { return popup->isVisible(); }));
    EXPECT_EQ(popup->height(), kDropDownListExtra);
    places->hidePopup();
}

// With every bar shown, the first layout places them by the table. The main, scale, address and
// route search bars share one top row, left to right. The admin, attribute-table and diagram bars
// sit on rows below. Both editing bars dock on the right, and three bars float at fixed points.
TEST_F(MainFrameBarsTest, TheFirstLayoutDocksInTheGivenOrder)
{
    ASSERT_TRUE(Start());
    for (const CMainFrameBarInfo& info : MainFrameBars())
        MainToolbars().ShowBar(info.resourceId, true);
    QCoreApplication::processEvents();
    const auto y = [this](int id) { return Bar(id)->geometry().y(); };
    const auto x = [this](int id) { return Bar(id)->geometry().x(); };
    for (const int id : {kMainBar, kScaleBar, kAddressBar, kRouteSearchBar, kAdminSearchBar, kAttributeTableBar,
                         kDiagramBar})
        EXPECT_EQ(frame->toolBarArea(Bar(id)), Qt::TopToolBarArea) << id;
    EXPECT_EQ(y(kScaleBar), y(kMainBar));
    EXPECT_EQ(y(kAddressBar), y(kMainBar));
    EXPECT_EQ(y(kRouteSearchBar), y(kMainBar));
    EXPECT_LT(x(kMainBar), x(kScaleBar));
    EXPECT_LT(x(kScaleBar), x(kAddressBar));
    EXPECT_LT(x(kAddressBar), x(kRouteSearchBar));
    EXPECT_LT(y(kMainBar), y(kAdminSearchBar));
    EXPECT_LT(y(kAdminSearchBar), y(kAttributeTableBar));
    EXPECT_LT(y(kAttributeTableBar), y(kDiagramBar));
    EXPECT_EQ(frame->toolBarArea(Bar(kObjectEditingBar)), Qt::RightToolBarArea);
    EXPECT_EQ(frame->toolBarArea(Bar(kLineEditingBar)), Qt::RightToolBarArea);
    // No break before the line editing bar, so it shares a line with the object editing bar.
    EXPECT_FALSE(frame->toolBarBreak(Bar(kLineEditingBar)));
    const std::pair<int, QPoint> floating[] = {
        {kPlaybackBar, {300, 150}}, {kLayerWorkBar, {260, 200}}, {kPlacesBar, {180, 150}}};
    for (const auto& [id, at] : floating) {
        EXPECT_TRUE(Bar(id)->isFloating()) << id;
        EXPECT_EQ(Bar(id)->pos(), at) << id;
        EXPECT_EQ(Bar(id)->orientation(), Qt::Horizontal);
    }
    SaveScreenshot(*frame, "main-frame-all-bars");
}

// The two commands show the route search and object editing bars, and the scale bar is hidden.
// CloseAsUser saves the layout that the next start restores.
TEST_F(MainFrameBarsTest, TheSavedLayoutComesBackUnlessItNamesABarThatIsGone)
{
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Run(30014)); // route search shown
    EXPECT_TRUE(Run(30023)); // object editing shown
    MainToolbars().ShowBar(kScaleBar, false);
    CloseAsUser();
    CBarState saved;
    ASSERT_TRUE(saved.Load("TB"));
    // The saved TB entry lists 12 bars.
    EXPECT_EQ(saved.bars.size(), 12u);
    EXPECT_TRUE(saved.Load("General"));

    ASSERT_TRUE(Start());
    EXPECT_TRUE(Shown(kRouteSearchBar));
    EXPECT_TRUE(Shown(kObjectEditingBar));
    EXPECT_FALSE(Shown(kScaleBar));
    frame->Actions().UpdateAll();
    EXPECT_TRUE(frame->Actions().Action(30014)->isChecked());
    EXPECT_FALSE(frame->Actions().Action(30087)->isChecked());
    Stop();

    // A build with one more bar saved it.
    saved.Load("TB");
    saved.bars.push_back("999");
    saved.Save("TB");
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Shown(kRouteSearchBar));
    EXPECT_TRUE(Shown(kScaleBar));
}

// The bar drops 99999, which it does not have, and keeps the rest. The profile entry stays as
// written until the bar is destroyed at Stop.
TEST_F(MainFrameBarsTest, TheCustomiseDialogEditsTheBarAtOnceAndTheBarKeepsItsArrangement)
{
    // A saved arrangement naming a command the bar never had.
    CAppProfile::Instance().WriteString("Toolbars", "TB124", "30036,99999,0,30032");
    ASSERT_TRUE(Start());
    CCustomToolBar* route = Bar(kRouteSearchBar);
    EXPECT_EQ(Buttons(route), (Ids{30036, 0, 30032}));
    ASSERT_TRUE(app.UsesOwnMessageBox());

    // Each edit in the dialog reaches the bar at once, as the Buttons checks between clicks show.
    WithModal([route] { route->Customize(); },
              [&](QWidget& dialog) {
                  EXPECT_EQ(dialog.windowTitle(), Text("Įrankių juostos priderinimas"));
                  const std::pair<int, const char*> buttons[] = {
                      {1, "Pridėti ->"}, {204, "<- Pašalinti"}, {2, "Uždaryti"},
                      {202, "Pradinė"},  {206, "Aukštyn"},      {207, "Žemyn"}};
                  for (const auto& [id, text] : buttons)
                      EXPECT_EQ(FindControl<QPushButton>(&dialog, id)->text(), Text(text)) << id;
                  EXPECT_TRUE(FindControl<QPushButton>(&dialog, 205)->isHidden());
                  auto* offered = FindControl<QListWidget>(&dialog, 201);
                  auto* current = FindControl<QListWidget>(&dialog, 203);
                  const auto labelOf = [&dialog](QWidget* list) {
                      for (QLabel* label : dialog.findChildren<QLabel*>())
                          if (label->buddy() == list)
                              return label->text();
                      return QString();
                  };
                  EXPECT_EQ(labelOf(offered), Text("Neįtraukti mygtukai:"));
                  EXPECT_EQ(labelOf(current), Text("Įtraukti mygtukai:"));
                  // Offered: a separator, then the loaded buttons the bar does not show.
                  ASSERT_EQ(offered->count(), 6);
                  EXPECT_EQ(offered->item(0)->text(), Text("Skirtukas"));
                  EXPECT_EQ(offered->item(1)->text(), Text("Finišas"));
                  EXPECT_EQ(current->count(), 4); // three and the end row

                  // Add "Finišas" before the first, remove the separator, move the first down.
                  offered->setCurrentRow(1);
                  current->setCurrentRow(0);
                  QTest::mouseClick(FindControl<QPushButton>(&dialog, 1), Qt::LeftButton);
                  // Add inserts the offered row before current row 0, so 30033 lands first.
                  EXPECT_EQ(Buttons(route), (Ids{30033, 30036, 0, 30032}));
                  current->setCurrentRow(2);
                  // Row 2 is now the separator.
                  QTest::mouseClick(FindControl<QPushButton>(&dialog, 204), Qt::LeftButton);
                  current->setCurrentRow(0);
                  // Moving row 0 down swaps 30036 and 30033, and the selection follows to row 1.
                  QTest::mouseClick(FindControl<QPushButton>(&dialog, 207), Qt::LeftButton);
                  EXPECT_EQ(Buttons(route), (Ids{30036, 30033, 30032}));
                  EXPECT_EQ(current->currentRow(), 1);
                  SaveScreenshot(dialog, "toolbar-customise");

                  // Reset brings back the bar's full default arrangement.
                  QTest::mouseClick(FindControl<QPushButton>(&dialog, 202), Qt::LeftButton);
                  EXPECT_EQ(Buttons(route), (Ids{30032, 30033, 30034, 30094, 0, 30035, 30036, 0, 30620}));
                  current->setCurrentRow(1);
                  QTest::mouseClick(FindControl<QPushButton>(&dialog, 204), Qt::LeftButton);
              });
    // Row 1 of the reset list, 30033, was removed before the dialog closed.
    EXPECT_EQ(Buttons(route), (Ids{30032, 30034, 30094, 0, 30035, 30036, 0, 30620}));
    EXPECT_EQ(CAppProfile::Instance().GetString("Toolbars", "TB124"), "30036,99999,0,30032"); // when the bar goes
    Stop();
    // Destroying the bar at Stop writes its current arrangement to the profile, which the next
    // start loads.
    EXPECT_EQ(CAppProfile::Instance().GetString("Toolbars", "TB124"), "30032,30034,30094,0,30035,30036,0,30620");

    ASSERT_TRUE(Start());
    EXPECT_EQ(Buttons(Bar(kRouteSearchBar)), (Ids{30032, 30034, 30094, 0, 30035, 30036, 0, 30620}));
}

// Removing a button and then resetting gives exactly what was loaded, so ids kept off the main bar
// at load stay off after Reset.
TEST_F(MainFrameBarsTest, ResetNeverBringsBackTheMainBarsRemovedButtons)
{
    ASSERT_TRUE(Start());
    CCustomToolBar* main = Bar(kMainBar);
    const Ids loaded = Buttons(main);
    main->Model()->Remove(0);
    main->Model()->Reset();
    // Model changes reach the bar's widgets only through OnToolbarChanged.
    main->OnToolbarChanged();
    EXPECT_EQ(Buttons(main), loaded);
}

TEST_F(MainFrameBarsTest, TheBarMenuOffersCustomisingAlsoForAnEmptiedBar)
{
    ASSERT_TRUE(Start());
    const auto menuIds = [](CCustomToolBar* bar) {
        std::unique_ptr<QMenu> menu(bar->MakeContextMenu());
        Ids ids;
        for (const QAction* item : menu->actions())
            ids.push_back(GetControlId(item));
        return ids;
    };
    CCustomToolBar* editing = Bar(kObjectEditingBar);
    // A customisable bar's menu has two items, the toolbar list (30457) and 30481. Emptying the
    // bar keeps both.
    EXPECT_EQ(menuIds(editing), (Ids{30457, 30481}));
    while (!editing->Model()->GetButtons().empty())
        editing->Model()->Remove(0);
    editing->OnToolbarChanged();
    EXPECT_TRUE(editing->actions().isEmpty());
    EXPECT_EQ(menuIds(editing), (Ids{30457, 30481}));
    EXPECT_EQ(menuIds(Bar(kScaleBar)), Ids{30457}); // not one the user rearranges
    EXPECT_EQ(menuIds(Bar(kDiagramBar)), Ids{30457});

    std::unique_ptr<QMenu> menu(Bar(kScaleBar)->MakeContextMenu());
    EXPECT_EQ(menu->actions()[0]->text(), Text("Įrankių juostos..."));
    // The first item of any bar's menu opens the toolbar list dialog, whose control id is 379.
    WithModal([&] { menu->actions()[0]->trigger(); },
              [](QWidget& dialog) { EXPECT_EQ(GetControlId(&dialog), 379); });
}

TEST_F(MainFrameBarsTest, EnglishLabelsWithoutTheOwnMessageBox)
{
    ASSERT_TRUE(Start());
    // Built with false as its third argument, the dialog shows English texts rather than the
    // program's own.
    CToolbarCustomizeDialog dialog(*Bar(kMainBar), frame->Actions(), false, frame);
    EXPECT_EQ(dialog.windowTitle(), "Customize Toolbar");
    EXPECT_EQ(FindControl<QPushButton>(&dialog, 1)->text(), "Add ->");
    EXPECT_EQ(FindControl<QPushButton>(&dialog, 202)->text(), "Reset");
    EXPECT_EQ(FindControl<QListWidget>(&dialog, 201)->item(0)->text(), "Separator");
}

TEST_F(MainFrameBarsTest, TheToolbarListShowsHidesAndCustomises)
{
    // Hidden=1 keeps the admin search bar out of the list checked below.
    WriteConfig("[AdminToolbar]\r\nHidden=1\r\n");
    ASSERT_TRUE(Start());
    MainToolbars().SetPlaybackBarFlag(true);
    EXPECT_TRUE(IsEnabled(30457));
    WithModal([this] { Run(30457); },
              [&](QWidget& dialog) {
                  EXPECT_EQ(dialog.windowTitle(), Text("Įrankių juostos"));
                  auto* list = FindControl<QListWidget>(&dialog, 1014);
                  auto* customise = FindControl<QPushButton>(&dialog, 1055);
                  ASSERT_TRUE(list && customise);
                  QStringList captions;
                  for (int i = 0; i < list->count(); ++i)
                      captions << list->item(i)->text();
                  EXPECT_EQ(captions, (QStringList{Text("Pagrindinė"), Text("Mastelis"),
                                                   Text("Gatvių ir adresų paieška"), Text("Mano vietos"),
                                                   Text("Judėjimo atkūrimas")}));
                  EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
                  EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked);

                  list->item(1)->setCheckState(Qt::Unchecked);
                  EXPECT_FALSE(Shown(kScaleBar)); // at once
                  list->item(2)->setCheckState(Qt::Checked);
                  EXPECT_TRUE(Shown(kAddressBar));

                  list->setCurrentRow(0);
                  EXPECT_TRUE(customise->isEnabled());
                  // Customise is enabled only for a row whose bar is customisable: the main bar
                  // is, the scale bar is not.
                  list->setCurrentRow(1);
                  EXPECT_FALSE(customise->isEnabled());
                  list->setCurrentRow(0);
                  EXPECT_EQ(FindControl<QPushButton>(&dialog, IDOK)->text(), Text("Uždaryti"));
                  // Customising: the list waits, disabled, and takes the focus back.
                  list->setFocus();
                  bool customised = false;
                  // The nested customise dialog is modal, so this check runs from a queued timer
                  // inside its loop and then closes it.
                  QTimer::singleShot(0, [&] {
                      QWidget* nested = QApplication::activeModalWidget();
                      ASSERT_TRUE(nested);
                      customised = nested->windowTitle() == Text("Įrankių juostos priderinimas");
                      EXPECT_FALSE(dialog.isEnabled());
                      nested->close();
                  });
                  customise->click(); // as its key would, leaving the focus where it is
                  EXPECT_TRUE(customised);
                  EXPECT_TRUE(dialog.isEnabled());
                  EXPECT_EQ(dialog.focusWidget(), list);
                  SaveScreenshot(dialog, "toolbar-list");
              });
    // The scale bar stays hidden after the list closes, and the layout saved at exit keeps it so.
    EXPECT_FALSE(Shown(kScaleBar));
    CloseAsUser();
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Shown(kScaleBar)); // the layout saved at exit
    EXPECT_TRUE(Shown(kAddressBar));
}

// Accepted values run from 0 to 1000 inclusive. Empty, negative, larger or non-numeric text keeps
// the dialog open and shows a message through the fixture's box.
TEST_F(MainFrameBarsTest, ToleranceFromZeroToOneThousandMetres)
{
    ASSERT_TRUE(Start());
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {{"1000", true}, {"1000.5", false}, {"", false}, {"-1", false}, {"0", true},
                          {"25.5", true}, {"abc", false}};
    for (const Case& c : cases) {
        shown.clear();
        CToleranceDlg dialog(frame);
        EXPECT_EQ(GetControlId(&dialog), 287);
        EXPECT_EQ(dialog.windowTitle(), "Tolerancija");
        dialog.show();
        auto* edit = FindControl<QLineEdit>(&dialog, 1017);
        ASSERT_TRUE(edit);
        edit->setText(QString::fromLatin1(c.text));
        QTest::mouseClick(FindControl<QPushButton>(&dialog, IDOK), Qt::LeftButton);
        EXPECT_EQ(dialog.result() == IDOK, c.accepted) << c.text;
        EXPECT_EQ(dialog.isVisible(), !c.accepted) << c.text;
        EXPECT_EQ(shown.empty(), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(dialog.GetTolerance(), std::atof(c.text)) << c.text;
        }
    }
    // The next one starts with the last accepted value.
    CToleranceDlg next(frame);
    // 25.5 was the last accepted case, so a new dialog starts with it; the value outlives the
    // dialog object.
    EXPECT_EQ(next.GetTolerance(), 25.5);
}

// What a confirmed choice asked of the searches.
class CLoggingSearchHooks : public IToolbarSearchHooks {
public:
    // Registers itself as the toolbar search hooks for its lifetime and unregisters on
    // destruction.
    CLoggingSearchHooks() { SetToolbarSearchHooks(this); }
    ~CLoggingSearchHooks() override { SetToolbarSearchHooks(nullptr); }
    void FillCityStreetCombos(CDrelDoc& owner, int refill) override
    {
        log.push_back({&owner, refill});
    }
    void OnAdminComboSelChange(CDrelDoc& activeMap, int comboId) override { log.push_back({&activeMap, comboId}); }
    // Each entry holds the document passed and the refill value or combo id.
    std::vector<std::pair<CDrelDoc*, int>> log;
};

// Typing completes to the first entry that begins with the typed text. The completed tail is
// selected, so the next typed key replaces it.
TEST_F(MainFrameBarsTest, CombosCompleteWhatIsTyped)
{
    ASSERT_TRUE(Start());
    MainToolbars().ShowBar(kAdminSearchBar, true);
    IToolbarBox* street = MainToolbars().FindBox(kAdminStreetBox);
    street->AddString("Visaginas");
    street->AddString("Vilnius");
    street->Enable(true);
    auto* combo = FindBox<QComboBox>(kAdminStreetBox);
    QLineEdit* edit = combo->lineEdit();
    Widen();
    ASSERT_TRUE(FocusOn(edit));

    QTest::keyClick(edit, Qt::Key_V, Qt::ShiftModifier);
    // The box sorts, so Vilnius comes before Visaginas and is the first match for V.
    EXPECT_EQ(edit->text(), "Vilnius");
    EXPECT_EQ(edit->selectedText(), "ilnius");
    QTest::keyClicks(edit, "is");
    // "Vis" matches only Visaginas.
    EXPECT_EQ(edit->text(), "Visaginas");
    EXPECT_EQ(edit->selectedText(), "aginas");
    // Deleting never completes.
    QTest::keyClick(edit, Qt::Key_Backspace);
    // The first Backspace removes only the selected tail, leaving "Vis".
    EXPECT_EQ(edit->text(), "Vis");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "Vi");
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(edit->text(), "Vix"); // nothing begins so
    EXPECT_EQ(combo->count(), 2);   // typing adds nothing to the list

    // A box with an owner document leaves the text as typed.
    CDrelDoc owner;
    IToolbarBox* address = MainToolbars().FindBox(kStreetBox);
    address->AddString("Vilniaus g.");
    address->SetOwnerDocument(&owner);
    QLineEdit* addressEdit = FindBox<QComboBox>(kStreetBox)->lineEdit();
    MainToolbars().ShowBar(kAddressBar, true);
    FindBox<QComboBox>(kStreetBox)->setEnabled(true);
    QTest::keyClicks(addressEdit, "Vil");
    EXPECT_EQ(addressEdit->text(), "Vil");
    // Clearing the owner keeps the box from pointing at the local document after it goes out of
    // scope.
    address->SetOwnerDocument(nullptr);
}

// A choice made with an arrow key is confirmed at once. The county box reports to
// OnAdminComboSelChange with the active map and its own id; the city box reports to
// FillCityStreetCombos with its owner document.
TEST_F(MainFrameBarsTest, AConfirmedChoiceTellsTheSearches)
{
    ASSERT_TRUE(Start({DemoMapPath()}));
    CDrelDoc* map = frame->GetActiveMapDocument();
    ASSERT_TRUE(map);
    CLoggingSearchHooks hooks;
    MainToolbars().ShowBar(kAdminSearchBar, true);
    MainToolbars().ShowBar(kAddressBar, true);

    IToolbarBox* county = MainToolbars().FindBox(kAdminCountyBox);
    county->AddString(" <Apskritis>", -1);
    county->AddString("Vilniaus apskritis", 0);
    county->Enable(true);
    auto* countyCombo = FindBox<QComboBox>(kAdminCountyBox);
    countyCombo->setCurrentIndex(0);
    // Down moves from index 0 to index 1, whose data is 0.
    QTest::keyClick(countyCombo, Qt::Key_Down);
    ASSERT_EQ(hooks.log.size(), 1u);
    EXPECT_EQ(hooks.log[0], std::make_pair(map, int{kAdminCountyBox}));
    EXPECT_EQ(county->GetItemData(county->GetCurSel()), 0);

    CDrelDoc owner;
    IToolbarBox* city = MainToolbars().FindBox(kCityBox);
    city->ResetContent(); // the demo map's own cities
    city->AddString("Kaunas");
    city->AddString("Alytus");
    city->SetOwnerDocument(&owner);
    auto* cityCombo = FindBox<QComboBox>(kCityBox);
    cityCombo->setEnabled(true);
    cityCombo->setCurrentIndex(0);
    // Sorted, the city list is Alytus then Kaunas; Down from Alytus picks Kaunas, and the hook
    // receives refill 1.
    QTest::keyClick(cityCombo, Qt::Key_Down);
    ASSERT_EQ(hooks.log.size(), 2u);
    EXPECT_EQ(hooks.log[1], std::make_pair(&owner, 1));
    EXPECT_EQ(city->GetText(), "Kaunas");

    // The owner goes: its boxes are emptied.
    city->SetOwnerDocument(map);
    app.DocManager().CloseAllDocuments();
    FlushDeletes();
    EXPECT_EQ(city->GetCount(), 0);
    EXPECT_EQ(city->GetOwnerDocument(), nullptr);
    EXPECT_EQ(county->GetCount(), 2); // no owner: not the map's
}

TEST_F(MainFrameBarsTest, TheReplaySpeedComboFollowsTheReplay)
{
    CLoggingGpsHooks hooks;
    hooks.speedFactor = 10;
    ASSERT_TRUE(Start());
    auto* speed = FindBox<QComboBox>(kReplaySpeedBox);
    // The combo selects the entry that matches the replay's speed factor: 10 is index 3. Factor 3
    // has no entry, so the selection is cleared to -1.
    EXPECT_EQ(speed->currentIndex(), 3);
    QStringList entries;
    for (int i = 0; i < speed->count(); ++i)
        entries << speed->itemText(i);
    EXPECT_EQ(entries, (QStringList{"x1", "x2", "x5", "x10", "x100"}));
    hooks.speedFactor = 3;
    MainToolbars().UpdateReplaySpeed();
    EXPECT_EQ(speed->currentIndex(), -1);

    MainToolbars().ShowBar(kPlaybackBar, true);
    speed->setCurrentIndex(1);
    // Down from x2 picks x5, and the combo passes factor 5 to the GPS hooks.
    QTest::keyClick(speed, Qt::Key_Down);
    EXPECT_EQ(hooks.speedFactor, 5);
    EXPECT_EQ(hooks.log, Texts{"speed 5"});
}

// Enter in a box runs its command through the active map window's route, so handlers registered on
// the child receive it.
TEST_F(MainFrameBarsTest, EnterInTheBoxesAndTheirEnablingThroughTheRoute)
{
    CLoggingGpsHooks hooks;
    ASSERT_TRUE(Start({DemoMapPath()}));
    CMdiChild* child = frame->ActiveChild();
    ASSERT_TRUE(child);
    std::vector<int> ran;
    // Handlers in the map window in place of its own, and the address
    // search's rules, as the address search will register them.
    for (const int id : {30004, 30331})
        child->Commands().On(id, [&ran, id] { ran.push_back(id); });
    for (const int id : {static_cast<int>(kStreetBox), 30331})
        child->Commands().OnUpdate(id, [](CCommandState& state) { state.Enable(true); });

    auto* scale = FindBox<QLineEdit>(kScaleBox);
    auto* street = FindBox<QComboBox>(kStreetBox);
    auto* house = FindBox<QLineEdit>(kHouseNumberBox);
    frame->Actions().UpdateToolbarItems();
    EXPECT_TRUE(scale->isEnabled());
    EXPECT_TRUE(street->isEnabled());
    EXPECT_TRUE(house->isEnabled()); // the demo map names its streets and addresses
    EXPECT_TRUE(FindBox(kScaleLabelBox)->isEnabled()); // with the scale box, while a map window is active

    ViewHost().SetScaleText(25000);
    EXPECT_EQ(frame->GetScaleText(), 25000);
    Widen();
    ASSERT_TRUE(FocusOn(scale));
    QTest::keyClick(scale, Qt::Key_Return);
    MainToolbars().ShowBar(kAddressBar, true);
    ASSERT_TRUE(FocusOn(street->lineEdit()));
    const int streets = street->count(); // the demo map's
    QTest::keyClicks(street->lineEdit(), "Gedimino");
    QTest::keyClick(street->lineEdit(), Qt::Key_Enter);
    // Enter in the scale box and then in the street box ran 30004 and 30331, in that order.
    EXPECT_EQ(ran, (Ids{30004, 30331}));
    // Enter does not add the typed street to the list.
    EXPECT_EQ(street->count(), streets);

    MainToolbars().ShowBar(kPlaybackBar, true);
    auto* point = FindBox<QLineEdit>(kReplayPointBox);
    point->setText("7");
    ASSERT_TRUE(FocusOn(point));
    QTest::keyClick(point, Qt::Key_Return);
    // Typed 7 reaches the hooks as 6, one less than typed.
    EXPECT_EQ(hooks.log, Texts{"replay point 6"});
    EXPECT_TRUE(shown.empty());
}

// The address bar as a new user meets it: switched on after the first map
// with streets, its boxes all there; a street picked from the list, typed
// whole or typed in part, then a house number, shows that house.
TEST_F(MainFrameBarsTest, TheAddressBarFindsAHouseAsTheUserTypesOrPicks)
{
    ASSERT_TRUE(Start({DemoMapPath()}));
    EXPECT_FALSE(Shown(kAddressBar));
    EXPECT_TRUE(Run(30356)); // "Rodymas": the address bar
    EXPECT_TRUE(Shown(kAddressBar));
    Widen();
    frame->Actions().UpdateToolbarItems();
    for (const int box : {kCityBox, kStreetBox, kHouseNumberBox}) {
        EXPECT_TRUE(Bars().BoxSlot(box)->isVisible()) << box;
        EXPECT_TRUE(FindBox(box)->isEnabled()) << box;
    }
    auto* street = FindBox<QComboBox>(kStreetBox);
    auto* house = FindBox<QLineEdit>(kHouseNumberBox);
    CDrelDoc* map = frame->GetActiveMapDocument();
    CDrelView* view = frame->GetActiveMapView();
    // Where house 12 of the street is.
    const auto houseOf = [&](const QString& name) {
        const int item = street->findText(name);
        EXPECT_GE(item, 0) << name.toStdString();
        CAddressResult result;
        EXPECT_TRUE(map->CollectStreetAddresses(map->GetStreetCode(street->itemData(item).toInt()), "12", result));
        EXPECT_EQ(result.status, 0) << name.toStdString();
        return result.point;
    };
    const QString dvaro = Text("Dvaro g."), strazdo = Text("Strazdo g.");
    const auto type = [&](const QString& text) {
        ASSERT_TRUE(FocusOn(street->lineEdit()));
        street->lineEdit()->selectAll();
        QTest::keyClicks(street->lineEdit(), text);
    };
    // In the third case the box keeps the partial text "dvar", yet the search resolves it to Dvaro
    // g., the street chosen before.
    const struct {
        const char* how;
        QString typed;  // empty: picked from the list
        QString shown;  // in the box then
        QString street; // whose house is shown
    } cases[] = {
        {"picked", "", dvaro, dvaro},
        {"typed whole", strazdo, strazdo, strazdo},
        {"typed in part after another was chosen", Text("dvar"), Text("dvar"), dvaro},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        if (c.typed.isEmpty()) {
            ASSERT_TRUE(FocusOn(street));
            street->showPopup();
            QAbstractItemView* list = street->view();
            ASSERT_TRUE(WaitFor([list] { return list->isVisible(); }));
            list->setCurrentIndex(list->model()->index(street->findText(c.street), 0));
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            type(c.typed);
        }
        EXPECT_EQ(street->currentText(), c.shown);
        ASSERT_TRUE(FocusOn(house));
        EXPECT_EQ(street->currentText(), c.shown) << "the street stays when the focus moves on";
        house->clear();
        QTest::keyClicks(house, "12");
        QTest::keyClick(house, Qt::Key_Return);
        EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown.front());
        shown.clear();
        // The pane shows the box text followed by the house number 12.
        EXPECT_EQ(frame->GetPaneText(121), FromQString(c.shown) + " 12");
        const CMapRect extent = view->GetMapExtent();
        const CMapPoint found = houseOf(c.street);
        // The view is centred on the found house to within 1e-6 map units on both axes.
        EXPECT_NEAR((extent.left + extent.right) / 2, found.x, 1e-6);
        EXPECT_NEAR((extent.top + extent.bottom) / 2, found.y, 1e-6);
    }
    SaveScreenshot(*frame, "address-bar-house-found");
}

// Errors are appended as lines to one window, created on the first error and reused after that.
// Clear empties it and keeps it open, close hides it, and a new error shows the same window again.
TEST_F(MainFrameBarsTest, ConnectionErrorsCollectUntilCleared)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(frame->GetCommErrorsWindow(), nullptr);
    frame->AppendConnectionError("COM1: nepavyko atidaryti");
    frame->AppendConnectionError("COM1: ryšys nutrūko");
    CCommErrorsDlg* errors = frame->GetCommErrorsWindow();
    ASSERT_TRUE(errors);
    ASSERT_TRUE(WaitFor([errors] { return errors->isVisible(); }));
    EXPECT_EQ(GetControlId(errors), 1043);
    EXPECT_EQ(errors->windowTitle(), Text("Ryšio klaidos"));
    EXPECT_EQ(errors->GetText(), "COM1: nepavyko atidaryti\nCOM1: ryšys nutrūko");
    auto* clear = FindControl<QPushButton>(errors, 1);
    auto* close = FindControl<QPushButton>(errors, 2);
    EXPECT_EQ(clear->text(), Text("&Išvalyti"));
    EXPECT_EQ(close->text(), Text("&Uždaryti"));
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(errors->GetText(), "");
    EXPECT_TRUE(errors->isVisible());
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(errors->isVisible());
    frame->AppendConnectionError("COM2");
    EXPECT_EQ(frame->GetCommErrorsWindow(), errors);
    EXPECT_TRUE(errors->isVisible());
}

// The demo map is opened only to read its limits and units, then closed, so OpenBestMapForExtent
// must find it again through the link file.
TEST_F(MainFrameBarsTest, TheViewHostOpensTheBestLinkedMapForAnExtent)
{
    WriteLink("demo.mln", "Demo", DemoMapPath());
    ASSERT_TRUE(Start({DemoMapPath()}));
    CDrelDoc* demo = frame->GetActiveMapDocument();
    ASSERT_TRUE(demo);
    const CMapRect limits = demo->Settings().limits;
    const int units = demo->Settings().mapUnits;
    app.DocManager().CloseAllDocuments();
    FlushDeletes();
    ASSERT_EQ(frame->GetActiveMapDocument(), nullptr);

    CMapRect inside = limits;
    // Scaling by 0.5 gives the extent the requests below ask about.
    inside.Scale(0.5);
    EXPECT_FALSE(ViewHost().OpenBestMapForExtent(inside, units, DemoMapPath(), 0, 1, 1)); // the caller's own
    EXPECT_TRUE(MapDocuments().empty());
    EXPECT_FALSE(ViewHost().OpenBestMapForExtent(inside, units, "", 1, 1, 1)); // not auto-loaded
    // With that argument at 0, the linked demo map opens as a new document with a view.
    EXPECT_TRUE(ViewHost().OpenBestMapForExtent(inside, units, "", 0, 1, 1));
    ASSERT_EQ(MapDocuments().size(), 1u);
    ASSERT_TRUE(frame->GetActiveMapView());
    EXPECT_EQ(&BestMapService(), static_cast<IBestMapService*>(&frame->BestMap()));
    EXPECT_EQ(BestMapService().ChooseMapForPoint(CMapPoint(0, 0), false), -1);
}

// At 1280 pixels the bars the configuration and the user show hold every
// button and box in sight, beside the map and apart, each button in the
// state the program's route gives it, the boxes with their texts.
TEST_F(MainFrameBarsTest, ShownBarsHoldEveryButtonInSightInTheRoutesState)
{
    WriteConfig("[AddressToolbar]\r\nInitiallyVisible=1\r\nCityList=1\r\nHouseNumbers=1\r\n");
    ASSERT_TRUE(Start({DemoMapPath()}));
    IToolbarBox* city = MainToolbars().FindBox(kCityBox);
    for (const char* name : {"Vilnius", "Kaunas", "Šiauliai"})
        city->AddString(FromQString(QString::fromUtf8(name)));
    city->SetCurSel(2);
    MainToolbars().FindBox(kStreetBox)->SetText(FromQString(QString::fromUtf8("Gedimino pr.")));
    MainToolbars().FindBox(kHouseNumberBox)->SetText("9");
    MainToolbars().ShowBar(kRouteSearchBar, true);
    MainToolbars().ShowBar(kObjectEditingBar, true);
    frame->showNormal();
    frame->resize(1280, 800);
    ViewHost().SetScaleText(10000);
    frame->Actions().UpdateAll();
    QCoreApplication::processEvents();
    SaveScreenshot(*frame, "main-frame-bars");

    Ids shownBars;
    // The central widget and every shown bar must not overlap one another, and each bar must lie
    // within the frame.
    std::vector<QRect> areas{frame->centralWidget()->geometry()};
    for (const CMainFrameBarInfo& info : MainFrameBars()) {
        if (!Shown(info.resourceId))
            continue;
        shownBars.push_back(info.resourceId);
        CCustomToolBar* bar = Bar(info.resourceId);
        areas.push_back(bar->geometry());
        EXPECT_TRUE(frame->rect().contains(bar->geometry())) << info.resourceId;
        for (QAction* action : bar->actions()) {
            if (action->isSeparator())
                continue;
            const QWidget* widget = bar->widgetForAction(action);
            ASSERT_TRUE(widget) << info.resourceId;
            // A widget that is hidden or outside its bar's rect means the bar tucked it into its
            // overflow.
            EXPECT_TRUE(widget->isVisible() && bar->rect().contains(widget->geometry()))
                << info.resourceId << " " << action->data().toInt() << " tucked away";
            if (const int id = action->data().toInt(); id != 0) {
                // After UpdateAll, each button's enabled state must match the route's answer for
                // its command.
                EXPECT_EQ(action->isEnabled(), IsEnabled(id)) << id;
            }
        }
    }
    EXPECT_EQ(shownBars, (Ids{kAddressBar, kMainBar, kScaleBar, kRouteSearchBar, kObjectEditingBar}));
    for (size_t i = 0; i < areas.size(); ++i)
        for (size_t j = i + 1; j < areas.size(); ++j)
            EXPECT_FALSE(areas[i].intersects(areas[j])) << i << " " << j;

    EXPECT_EQ(FindBox<QComboBox>(kCityBox)->currentText(), Text("Šiauliai"));
    EXPECT_EQ(FindBox<QComboBox>(kStreetBox)->currentText(), Text("Gedimino pr."));
    EXPECT_EQ(FindBox<QLineEdit>(kHouseNumberBox)->text(), "9");
    EXPECT_EQ(FindBox<QLineEdit>(kScaleBox)->text(), "10000");

    // Two known buttons: the open one in colour; the back one, with no
    // earlier view yet, in greys.
    const auto colourful = [this](int id) {
        QAction* button = nullptr;
        for (QAction* action : Bar(kMainBar)->actions())
            if (action->data().toInt() == id)
                button = action;
        EXPECT_TRUE(button) << id;
        const QImage picture = button ? Bar(kMainBar)->widgetForAction(button)->grab().toImage() : QImage();
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                count += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60;
            }
        return count;
    };
    ASSERT_TRUE(IsEnabled(kCmdFileOpen));
    ASSERT_FALSE(IsEnabled(kCmdZoomPrevious));
    // The enabled open button shows more than 20 coloured pixels; the disabled back button shows
    // none.
    EXPECT_GT(colourful(kCmdFileOpen), 20);
    EXPECT_EQ(colourful(kCmdZoomPrevious), 0);
}

} // namespace
