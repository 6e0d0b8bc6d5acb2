/*
 * Builds the main window's toolbars and their boxes, and keeps their layout. CreateBars reads the
 * configuration file and makes each bar listed by MainFrameBars() from its toolbar resource, in
 * list order. It then docks and floats the bars by the initial dock plan and registers the
 * commands that toggle them. Each box is recorded three ways: its QAction slot on the bar (for
 * showing and hiding), an adapter by id (FindBox), and, for map-window boxes, a binding in the
 * frame's actions. LoadBarState and SaveBarState move the frame's Qt layout to and from the named
 * saved layouts, and Enter in any box runs the OK command.
 */
#include "shell/widgets/MainFrameBars.h"

#include "platform/QtText.h"
#include "platform/Strings.h"
#include "res/CommandIds.h"
#include "res/ToolbarTable.h"
#include "shell/BarState.h"
#include "shell/CommandText.h"
#include "shell/ToolbarBoxes.h"
#include "shell/widgets/AutoCompleteCombo.h"
#include "shell/widgets/CommandActions.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/CustomToolBar.h"
#include "shell/widgets/DrelApp.h"
#include "shell/widgets/ReplaySpeedCombo.h"
#include "shell/widgets/ToolbarBoxAdapter.h"
#include "shell/widgets/ToolbarsDlg.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace {

constexpr int kCmdToolbarList = 30457;

// The commands that show and hide a bar, with a check mark while it shows.
constexpr std::pair<int, int> kBarToggles[] = {
    {30023, kObjectEditingBar}, {30014, kRouteSearchBar},    {30087, kLineEditingBar},
    {30296, kAttributeTableBar}, {30356, kAddressBar},
};

// One font serves every bar and box, and also measures the box widths in MakeBox.
constexpr char kToolbarFontFace[] = "MS Sans Serif";
constexpr int kToolbarFontPoints = 8;

// Any side other than bottom, left or right, including unknown values, docks at the top.
Qt::ToolBarArea AreaOf(DockSide side)
{
    switch (side) {
    case kDockBottom:
        return Qt::BottomToolBarArea;
    case kDockLeft:
        return Qt::LeftToolBarArea;
    case kDockRight:
        return Qt::RightToolBarArea;
    default:
        return Qt::TopToolBarArea;
    }
}

// Boxes found here are bound to the frame's actions in MakeBox; the list is fetched and searched
// on each call.
bool IsMapWindowBox(int id)
{
    const auto boxes = MapWindowBoxes();
    return std::find(boxes.begin(), boxes.end(), id) != boxes.end();
}

} // namespace

void InstallMainFrameBars()
{
    // Each call of the hook makes a new bars object tied to the frame it is given.
    MainFrameHooks().makeBars = [](CMainFrame& frame) { return std::make_unique<CMainFrameBars>(frame); };
}

CMainFrameBars::CMainFrameBars(CMainFrame& frame) : m_frame(frame), m_font(kToolbarFontFace, kToolbarFontPoints)
{
    // The object registers itself as MainToolbars() as soon as it exists, before any bar is made.
    SetMainToolbars(this);
}

CMainFrameBars::~CMainFrameBars()
{
    // Clears the registration only while it still points at this object, so destroying an older
    // instance leaves a newer one registered.
    if (&MainToolbars() == static_cast<IMainToolbars*>(this))
        SetMainToolbars(nullptr);
}

bool CMainFrameBars::CreateBars()
{
    // Without an application instance the configuration keeps its defaults.
    if (const CDrelApp* app = CDrelApp::Instance())
        m_config.Read(app->ConfigFile());
    for (const CMainFrameBarInfo& info : MainFrameBars()) {
        // A missing resource ends creation with false before docking and command registration;
        // bars made before it are already in m_bars and parented to the frame.
        if (!FindToolbarResource(info.resourceId))
            return false;
        MakeBar(info);
    }
    // Docking runs only after every bar exists, because the plan looks the bars up through Bar().
    ApplyDockPlan();
    RegisterCommands();
    return true;
}

void CMainFrameBars::MakeBar(const CMainFrameBarInfo& info)
{
    // The frame is the bar's Qt parent; m_bars holds only a raw pointer to it.
    auto* bar = new CCustomToolBar(ToQString(LoadString(info.captionId)), m_frame.Actions(), &m_frame);
    SetControlId(bar, info.controlId);
    bar->setAllowedAreas(info.topBottomOnly ? Qt::TopToolBarArea | Qt::BottomToolBarArea : Qt::AllToolBarAreas);
    bar->setIconSize(QSize(16, 16));
    bar->setFont(m_font);
    m_bars[info.resourceId] = bar;

    const ToolbarResource* resource = FindToolbarResource(info.resourceId);
    // A customisable bar receives the whole button list at once, and only the main bar hides the
    // removed buttons. Its boxes never pass through MakeBox, so no slot or adapter is recorded for
    // them.
    if (info.customisable) {
        const std::vector<int> buttons(resource->buttons.begin(), resource->buttons.end());
        std::set<int> hidden;
        if (info.resourceId == kMainBar)
            hidden.insert(MainBarRemovedButtons().begin(), MainBarRemovedButtons().end());
        bar->MakeCustomisable(info.controlId, buttons, hidden);
        return;
    }
    // In a fixed bar, id 0 is a separator, an id with box info becomes a box, and any other id
    // becomes a command button.
    for (const int id : resource->buttons) {
        if (id == 0)
            bar->addSeparator();
        else if (const CToolbarBoxInfo* box = FindToolbarBoxInfo(id))
            MakeBox(*box, *bar);
        else
            m_frame.Actions().AddToolButton(bar, id);
    }
}

QWidget* CMainFrameBars::MakeBox(const CToolbarBoxInfo& info, CCustomToolBar& bar)
{
    QWidget* box = nullptr;
    QLineEdit* edit = nullptr;
    switch (info.kind) {
    case kBoxLabel: {
        auto* label = new QLabel(QStringLiteral("1: "));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box = label;
        break;
    }
    case kBoxEdit:
        box = edit = new QLineEdit;
        break;
    case kBoxDropList:
    case kBoxDropDown: {
        const bool editable = info.kind == kBoxDropDown;
        CToolbarCombo* combo;
        // The replay-speed combo is kept so UpdateReplaySpeed can refresh it. The places box is a
        // plain combo, and every other drop-down auto-completes against the map document that is
        // active when it is used.
        if (info.id == kReplaySpeedBox) {
            combo = m_replaySpeed = new CReplaySpeedCombo;
        } else if (info.id == kPlacesBox) {
            combo = new CToolbarCombo(editable, info.sorted);
        } else {
            auto* search = new CAutoCompleteCombo(editable, info.sorted);
            search->SetActiveMapFunction([this] { return m_frame.GetActiveMapDocument(); });
            combo = search;
        }
        combo->SetDropDownHeight(kDropDownListExtra);
        // For a drop list the line edit may be null; the later steps check edit before using it.
        edit = combo->lineEdit();
        box = combo;
        break;
    }
    }
    SetControlId(box, info.id);
    box->setFont(m_font);
    box->setToolTip(ToQString(GetCommandToolTip(info.id)));
    box->setEnabled(info.enabled);
    // A limit of zero or less keeps Qt's default maximum length.
    if (edit && info.textLimit > 0)
        edit->setMaxLength(info.textLimit);
    // Labels get no filter. A combo's inner line edit is filtered as well as the combo, because
    // the edit holds the focus and receives the key presses.
    if (info.kind != kBoxLabel) {
        box->installEventFilter(this);
        if (edit && edit != box)
            edit->installEventFilter(this);
    }

    const QFontMetrics metrics(m_font);
    const auto textWidth = [&metrics](std::string_view sample) { return metrics.horizontalAdvance(ToQString(sample)); };
    // Without a screen, a width of 1024 is assumed.
    const int screenWidth = m_frame.screen() ? m_frame.screen()->geometry().width() : 1024;
    int slotWidth = ToolbarBoxSlotWidth(info, textWidth, screenWidth);
    int width = ToolbarBoxWidth(info, textWidth, screenWidth);
    // The label's text fits whatever font stands in for the toolbar font.
    if (auto* label = qobject_cast<QLabel*>(box))
        slotWidth = width = std::max(width, metrics.horizontalAdvance(label->text()) + 1);
    box->setFixedWidth(width);
    QWidget* slot = box;
    // Worked example: with slotWidth 120 and width 85, the left margin is 17 and the right margin
    // 18, so an odd pixel goes to the right.
    if (slotWidth > width) {
        // The box stands centred in a wider slot.
        slot = new QWidget;
        auto* layout = new QHBoxLayout(slot);
        const int margin = (slotWidth - width) / 2;
        layout->setContentsMargins(margin, 0, slotWidth - width - margin, 0);
        layout->addWidget(box);
        slot->setFixedWidth(slotWidth);
    }
    QAction* action = bar.addWidget(slot);
    // The configuration may hide the box's slot. It stays on the bar so EnableAddressBox can show
    // it later.
    action->setVisible(m_config.IsBoxShown(info.id));
    m_slots[info.id] = action;
    m_boxes[info.id] = std::make_unique<CToolbarBoxAdapter>(info.id, box, info.sorted);
    if (IsMapWindowBox(info.id))
        m_frame.Actions().BindWidget(info.id, box);
    return box;
}

void CMainFrameBars::ApplyDockPlan()
{
    // The first row on a side starts that side, and each later row on the same side gets a break
    // first. For rows top, top, left, the only break falls before the second top row.
    const CDockPlan plan = InitialDockPlan();
    std::set<DockSide> started;
    for (const CDockPlan::Row& row : plan.rows) {
        const Qt::ToolBarArea area = AreaOf(row.side);
        if (!started.insert(row.side).second)
            m_frame.addToolBarBreak(area);
        for (const int id : row.bars)
            m_frame.addToolBar(area, Bar(id));
    }
    for (const CDockPlan::Floating& floating : plan.floating) {
        CCustomToolBar* bar = Bar(floating.bar);
        // A floating bar is first added to the frame, then made a frameless tool window placed at
        // the plan's coordinates.
        m_frame.addToolBar(Qt::TopToolBarArea, bar);
        // As a floating bar is made: a tool window the layout leaves out.
        bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        bar->adjustSize();
        bar->move(floating.x, floating.y);
    }
    // Visibility is set last, after every bar is docked or floated.
    for (const auto& [id, bar] : m_bars)
        bar->setVisible(m_config.IsInitiallyVisible(id));
}

void CMainFrameBars::RegisterCommands()
{
    CCommandTable& commands = m_frame.Commands();
    for (const auto& [command, barId] : kBarToggles) {
        const int bar = barId;
        // The command flips the bar's visibility, and its update checks the command while the bar
        // shows.
        commands.On(command, [this, bar] { ShowBar(bar, !IsBarVisible(bar)); });
        commands.OnUpdate(command, [this, bar](CCommandState& state) { state.SetCheck(IsBarVisible(bar) ? 1 : 0); });
    }
    commands.On(kCmdToolbarList, [this] { ShowToolbarList(); });
}

void CMainFrameBars::ShowToolbarList()
{
    CToolbarsDlg dialog(ToolbarListBars(), &m_frame);
    dialog.DoModal();
}

std::vector<CCustomToolBar*> CMainFrameBars::ToolbarListBars() const
{
    std::vector<CCustomToolBar*> bars;
    // The offered bars depend on whether the admin bar is hidden by configuration, whether it is
    // visible, and on the attribute-table and playback flags.
    for (const int id :
         ::ToolbarListBars(IsAdminBarHidden(), IsBarVisible(kAdminSearchBar), m_attributeTableFlag, m_playbackFlag))
        bars.push_back(Bar(id));
    return bars;
}

CCustomToolBar* CMainFrameBars::Bar(int resourceId) const
{
    auto it = m_bars.find(resourceId);
    return it == m_bars.end() ? nullptr : it->second;
}

QAction* CMainFrameBars::BoxSlot(int id) const
{
    auto it = m_slots.find(id);
    return it == m_slots.end() ? nullptr : it->second;
}

std::vector<std::string> CMainFrameBars::BarNames() const
{
    std::vector<std::string> names;
    for (const auto& [id, bar] : m_bars)
        names.push_back(bar->objectName().toStdString());
    return names;
}

void CMainFrameBars::LoadBarState()
{
    CBarState saved;
    // A missing saved layout, or one whose bar names do not match the made bars, leaves the dock
    // plan's layout in place.
    if (!saved.Load(kLayoutName) || !saved.IsConsistentWith(BarNames()))
        return;
    m_frame.restoreState(
        QByteArray(reinterpret_cast<const char*>(saved.state.data()), static_cast<qsizetype>(saved.state.size())));
}

void CMainFrameBars::SaveBarState()
{
    // A table window shows the table bar only while it is active, an edit
    // the line-editing bar only while it runs: the layout kept is the one
    // the map windows show without them.
    std::vector<CCustomToolBar*> shownForNow;
    // For example, with the table flag set and the table bar showing, the bar is hidden for
    // saveState and then shown again.
    for (const auto& [flag, id] : {std::pair{m_attributeTableFlag, kAttributeTableBar},
                                   std::pair{m_lineEditingFlag, kLineEditingBar}})
        if (CCustomToolBar* bar = flag ? Bar(id) : nullptr; bar && !bar->isHidden())
            shownForNow.push_back(bar);
    for (CCustomToolBar* bar : shownForNow)
        bar->setVisible(false);
    const QByteArray state = m_frame.saveState();
    for (CCustomToolBar* bar : shownForNow)
        bar->setVisible(true);
    CBarState layout;
    layout.state.assign(state.begin(), state.end());
    layout.bars = BarNames();
    // The same layout and bar names are stored under both names.
    layout.Save(kLayoutName);
    layout.Save(kSecondLayoutName);
}

IToolbarBox* CMainFrameBars::FindBox(int id)
{
    auto it = m_boxes.find(id);
    return it == m_boxes.end() ? nullptr : it->second.get();
}

void CMainFrameBars::EnableAddressBox(int id, bool on)
{
    if (IToolbarBox* box = FindBox(id)) {
        box->Enable(on);
        // The house-number box loses its content on every enable or disable.
        if (id == kHouseNumberBox)
            box->ResetContent();
    }
    // Turning a box off only disables it; the configuration and the slot's visibility stay as they
    // were.
    if (!on)
        return;
    if (const CDrelApp* app = CDrelApp::Instance())
        m_config.address.OnBoxEnabled(id, app->ConfigFile());
    // A switch turned on shows its box from now on, not only from the next start.
    if (QAction* slot = BoxSlot(id))
        slot->setVisible(m_config.IsBoxShown(id));
}

void CMainFrameBars::EnableStreetBox(bool on)
{
    EnableAddressBox(kStreetBox, on);
}

void CMainFrameBars::EnableCityList(bool on)
{
    EnableAddressBox(kCityBox, on);
}

void CMainFrameBars::EnableHouseNumbers(bool on)
{
    EnableAddressBox(kHouseNumberBox, on);
}

void CMainFrameBars::ShowBar(int resourceId, bool show)
{
    if (CCustomToolBar* bar = Bar(resourceId))
        bar->setVisible(show);
}

bool CMainFrameBars::IsBarVisible(int resourceId) const
{
    const CCustomToolBar* bar = Bar(resourceId);
    return bar && !bar->isHidden();
}

void CMainFrameBars::UpdateReplaySpeed()
{
    if (m_replaySpeed)
        m_replaySpeed->UpdateSelection();
}

bool CMainFrameBars::eventFilter(QObject* watched, QEvent* event)
{
    // Every other event passes on unfiltered.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // An open drop-down list takes its own Enter.
    auto* combo = qobject_cast<QComboBox*>(watched);
    if (!combo && watched->parent())
        combo = qobject_cast<QComboBox*>(watched->parent());
    // While the popup list is open, Enter picks its item instead of running the command.
    if (combo && combo->view() && combo->view()->isVisible())
        return false;
    // Enter runs the OK command through the frame's actions and is consumed, so the box never
    // receives it.
    m_frame.Actions().Execute(kIdOk);
    return true;
}
