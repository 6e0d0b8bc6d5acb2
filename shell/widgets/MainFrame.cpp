/*
 * The program's main window: it builds the status bar panes and the bars, restores and saves its
 * placement, and routes the GPS, drawing-quality, tool, symbol and help commands to its core
 * object or to helpers. Small nested adapters (timers, view host, document host, search hooks,
 * best-map windows, GPS source) each implement an interface the map code calls, and forward to
 * this window, its core or the application. The constructor installs them as the process-wide
 * hosts; the destructor first destroys the map windows that use them, then removes each host only
 * while it is still the one installed. Messages posted from other threads arrive as a custom Qt
 * event and reach the core on the window's thread, as sent messages do.
 */
#include "shell/widgets/MainFrame.h"

#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/ExtensionHooks.h"
#include "mapdoc/MapGps.h"
#include "mapdoc/MapTool.h"
#include "mapdoc/ViewHost.h"
#include "mapdoc/ViewWindow.h"
#include "platform/AppFolders.h"
#include "platform/AppProfile.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/QtText.h"
#include "platform/Strings.h"
#include "platform/UserServices.h"
#include "render/SymbolLibrary.h"
#include "res/CommandIds.h"
#include "shell/BestMapChoice.h"
#include "shell/FrameworkDocumentHost.h"
#include "shell/GpsHooks.h"
#include "shell/MainFrameBarTable.h"
#include "shell/MainToolbars.h"
#include "shell/MapToolCommands.h"
#include "shell/MapFrameWindow.h"
#include "shell/ToolbarBoxes.h"
#include "shell/WindowPlacement.h"
#include "shell/widgets/CommandActions.h"
#include "shell/widgets/CommErrorsDlg.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/DrelApp.h"
#include "shell/widgets/MdiChild.h"
#include "shell/widgets/ToolbarCombo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

// Profile section and key of the saved placement, read by ShowWithSavedPlacement and written by
// closeEvent.
constexpr char kSettings[] = "Settings";
constexpr char kWindowPos[] = "WindowPos";
// Message ids given to AppMessageBox and AppMessageBoxArg by the symbol and help commands.
constexpr int kCannotOpenFile = 1007;
constexpr int kNoProgram = 1036;
constexpr int kNoSymbolEditor = 1105;
// Started from the program folder by RunUserSymbolEditor.
constexpr char kSymbolEditor[] = "Pikso.exe";
// Looked up through FindProgramFile by OpenHelpDocument.
constexpr char kHelpDocument[] = "Atmintine2006.doc";
// Written into the placement flags by PlacementOf when the window is maximized; otherwise the
// flags are 0.
constexpr unsigned kRestoreToMaximized = 2;

// The two quality ids are consecutive, so RegisterCommands reaches them as kCmdQualityStandard
// plus 0 and plus 1.
enum MainFrameCommand : int {
    kCmdGpsStart = 30303,
    kCmdGpsStop = 30305,
    kCmdAutoPan = 30308,
    kCmdQualityStandard = 30350,
    kCmdQualityImproved = 30351,
    kCmdUserSymbols = 30297,
};

// The vehicle and radio commands: only an extension module gives them work.
constexpr int kExtensionOnlyCommands[] = {
    30137, 30139, 30143, 30148, 30152, 30197, 30141, 30145, 30181, 30182, 30185,
    20021, 20022, 20023, 20024, 20025, 20051, 20052, 20413, 20414, 20420,
};

// A message posted to the window, delivered on its thread.
class CWindowMessageEvent : public QEvent {
public:
    // The values are kept const; event() hands them unchanged to SendMessage.
    CWindowMessageEvent(unsigned message, uintptr_t wParam, intptr_t lParam)
        : QEvent(EventType()), message(message), wParam(wParam), lParam(lParam)
    {
    }
    static QEvent::Type EventType()
    {
        // The function-local static registers the type once, on the first call, so PostMessage and
        // event() compare against the same type for the whole process.
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    const unsigned message;
    const uintptr_t wParam;
    const intptr_t lParam;
};

// In link order; empty when there is no CDrelApp instance.
std::vector<std::string> LinkedMapPaths()
{
    std::vector<std::string> paths;
    if (const CDrelApp* app = CDrelApp::Instance())
        for (int i = 0; i < app->MapLinks().GetCount(); ++i)
            paths.push_back(app->MapLinks().GetMapPath(i));
    return paths;
}

// False without an application instance; otherwise the document manager's answer.
bool OpenMapFile(const std::string& path)
{
    CDrelApp* app = CDrelApp::Instance();
    return app && app->DocManager().OpenDocumentFile(path);
}

// Documents of the map template that have no map document are skipped; empty without an
// application or template.
std::vector<CDrelDoc*> OpenMapDocuments()
{
    std::vector<CDrelDoc*> maps;
    if (const CDrelApp* app = CDrelApp::Instance(); app && app->GetMapTemplate())
        for (CShellDocument* document : app->GetMapTemplate()->GetDocuments())
            if (CDrelDoc* map = document->GetMapDocument())
                maps.push_back(map);
    return maps;
}

// Right and bottom are one past the last pixel: x 100 with width 800 gives left 100 and right 900.
// A maximized or full-screen window records its normal geometry, the rectangle it goes back to;
// full screen still records showCmd as normal.
CWindowPlacement PlacementOf(const QWidget& window)
{
    CWindowPlacement placement;
    const bool maximized = window.isMaximized();
    placement.flags = maximized ? kRestoreToMaximized : 0;
    placement.showCmd = maximized ? kShowMaximized : kShowNormal;
    const QRect normal = maximized || window.isFullScreen() ? window.normalGeometry() : window.geometry();
    placement.left = normal.x();
    placement.top = normal.y();
    placement.right = normal.x() + normal.width();
    placement.bottom = normal.y() + normal.height();
    return placement;
}

} // namespace

// One hook set per process, built on first use; an empty factory in it means the feature is not
// provided and its callers skip it.
CMainFrameHooks& MainFrameHooks()
{
    static CMainFrameHooks hooks;
    return hooks;
}

// The window's own timers, one Qt timer per id.
class CMainFrame::CTimers : public ITimerHost {
public:
    explicit CTimers(CMainFrame& frame) : m_frame(frame) {}
    // A timer is made once per id, owned by the frame, and reused; starting it again restarts its
    // interval. Each timeout calls OnTimer with the id.
    void SetTimer(int id, int milliseconds) override
    {
        QTimer*& timer = m_timers[id];
        if (!timer) {
            timer = new QTimer(&m_frame);
            QObject::connect(timer, &QTimer::timeout, &m_frame, [this, id] { m_frame.OnTimer(id); });
        }
        timer->start(milliseconds);
    }
    void KillTimer(int id) override
    {
        // The subscript inserts a null entry for an id never set, so killing it does nothing.
        if (QTimer* timer = m_timers[id])
            timer->stop();
    }

private:
    CMainFrame& m_frame;
    std::map<int, QTimer*> m_timers;
};

class CMainFrame::CViewHost : public IViewHost {
public:
    explicit CViewHost(CMainFrame& frame) : m_frame(frame) {}
    void GetScreenLogPixels(int& x, int& y) override
    {
        // Without a screen x and y keep what the caller put in them. Rounded to the nearest: 96
        // dpi at a ratio of 1.5 gives 144.
        if (const QScreen* screen = m_frame.screen()) {
            // The views draw in device pixels.
            const qreal ratio = screen->devicePixelRatio();
            x = static_cast<int>(screen->logicalDotsPerInchX() * ratio + 0.5);
            y = static_cast<int>(screen->logicalDotsPerInchY() * ratio + 0.5);
        }
    }
    void SetScaleText(double denominator) override { m_frame.SetScaleText(denominator); }
    double GetScaleText() override { return m_frame.GetScaleText(); }
    void SetMessageText(const std::string& text) override { m_frame.SetMessageText(text); }
    void ShowObjectInfo(const std::vector<std::string>& lines, const std::string& folder) override
    {
        m_frame.ShowObjectInfo(lines, folder);
    }
    void CloseObjectInfo() override { m_frame.CloseObjectInfo(); }
    // The bar that edits showed goes again when the last of them ends
    // (another map may still reshape its own); one the user shows stays.
    void SetLineEditing(bool on) override
    {
        IMainToolbars& bars = MainToolbars();
        // The count never drops below zero. Two views start editing: the first shows the bar
        // (count 2); the first ends (1), the bar stays; the second ends (0) and the bar hides. If
        // the bar was already visible, it was not shown by an edit and is never hidden here.
        m_lineEdits = std::max(0, m_lineEdits + (on ? 1 : -1));
        if (on && !bars.IsBarVisible(kLineEditingBar)) {
            bars.ShowBar(kLineEditingBar, true);
            m_lineBarShownByEdit = true;
        } else if (m_lineEdits == 0 && m_lineBarShownByEdit) {
            bars.ShowBar(kLineEditingBar, false);
            m_lineBarShownByEdit = false;
        }
        // The bars learn whether the bar now showing was shown by an edit.
        bars.SetLineEditingBarFlag(m_lineBarShownByEdit);
    }
    bool OpenBestMapForExtent(const CMapRect& extent, int units, const std::string& ownPath, int autoLoadOnly,
                              int convert, int zoom) override
    {
        // Any nonzero int flag counts as true.
        return m_frame.BestMap().OpenBestMapForExtent(extent, units, ownPath, autoLoadOnly != 0, convert != 0,
                                                      zoom != 0);
    }
    bool IsMapLinked(const std::string& path) override
    {
        const CDrelApp* app = CDrelApp::Instance();
        return app && app->MapLinks().IsMapLinked(path);
    }
    std::vector<std::string> GetLinkedMapPaths() override { return LinkedMapPaths(); }
    bool OpenMapDocument(const std::string& path) override { return OpenMapFile(path); }
    std::string GetConfigFilePath() override
    {
        const CDrelApp* app = CDrelApp::Instance();
        // An empty path without an application instance.
        return app ? app->ConfigFile().GetPath() : std::string();
    }
    int GetLayerOrderInLegend() override
    {
        const CDrelApp* app = CDrelApp::Instance();
        // 1 without an application instance.
        return app ? app->GetLayerOrderInLegend() : 1;
    }

private:
    CMainFrame& m_frame;
    bool m_lineBarShownByEdit = false;
    int m_lineEdits = 0; // the views' line edits running
};

// The position the map views draw and follow: the main window's fix.
class CMainFrame::CGpsSource : public IMapGpsSource {
public:
    explicit CGpsSource(const CMainFrameCore& core) : m_core(core) {}
    CMapGpsFix GetFix() const override
    {
        const CGpsPosition& position = m_core.GetFix();
        CMapGpsFix fix;
        fix.longitude = position.longitude;
        fix.latitude = position.latitude;
        fix.speed = position.speed;
        fix.course = position.course;
        // Lost is passed as 1 or 0.
        fix.lost = m_core.IsGpsLost() ? 1 : 0;
        return fix;
    }
    // Following the vehicle is the core's auto-pan setting.
    bool GetFollowVehicle() const override { return m_core.GetAutoPan(); }

private:
    const CMainFrameCore& m_core;
};

class CMainFrame::CDocumentHost : public CFrameworkDocumentHost {
public:
    CDocumentHost(CMainFrame& frame, CDocManager& manager) : CFrameworkDocumentHost(manager), m_frame(frame) {}

    CLayer* GetOpenLegendGroup(const CDrelDoc& document) override
    {
        IMapFrameWindow* map = m_frame.ActiveMapFrame();
        // Only the document of the active map window gets its open group; any other document gets
        // null.
        return map && m_frame.GetActiveMapDocument() == &document ? map->GetOpenLegendGroup() : nullptr;
    }
    void FillPlacesBox(CDrelDoc& document, const std::vector<std::string>& names) override
    {
        // The owner is noted even when the box is not found, so OnDocumentDestroyed still lets it
        // go. The box is enabled only when there are names.
        m_placesOwner = &document;
        auto* box = FindControl<QComboBox>(&m_frame, kPlacesBox);
        if (!box)
            return;
        box->clear();
        for (const std::string& name : names)
            AddComboItem(box, ToQString(name), 0, true);
        box->setEnabled(!names.empty());
    }
    std::unique_ptr<IAdminSearchSettings> CreateAdminSearchSettings(CDrelDoc& document) override
    {
        const auto& make = MainFrameHooks().makeAdminSearch;
        // Without the hook the document gets no settings.
        return make ? make(document) : nullptr;
    }
    bool HasAdminSearchBar() const override { return MainToolbars().FindBox(kAdminCountyBox) != nullptr; }
    const IAdminSearchSettings* GetAdminSearchBarSettings() const override { return m_adminBarSettings; }
    void SetAdminSearchBarSettings(const IAdminSearchSettings* settings) override { m_adminBarSettings = settings; }
    void OnDocumentDestroyed(CDrelDoc& document) override
    {
        // The administrative boxes are emptied and disabled only when the destroyed map owns the
        // settings the bar shows.
        if (m_adminBarSettings && document.GetAdminSearchSettings() == m_adminBarSettings) {
            m_adminBarSettings = nullptr;
            for (const int id : {kAdminCountyBox, kAdminMunicipalityBox, kAdminWardBox, kAdminSettlementBox,
                                 kAdminStreetBox, kAdminHouseNumberBox})
                if (IToolbarBox* box = MainToolbars().FindBox(id)) {
                    box->ResetContent();
                    box->Enable(false);
                }
        }
        for (const int id : {kCityBox, kStreetBox})
            if (IToolbarBox* box = MainToolbars().FindBox(id); box && box->GetOwnerDocument() == &document) {
                box->SetOwnerDocument(nullptr);
                box->ResetContent();
                box->Enable(false);
                // The house number was typed for one of its streets.
                if (IToolbarBox* house = MainToolbars().FindBox(kHouseNumberBox); house && id == kStreetBox)
                    house->SetText({});
            }
        // The places box is cleared only for the map that filled it last.
        if (m_placesOwner != &document)
            return;
        m_placesOwner = nullptr;
        if (auto* box = FindControl<QComboBox>(&m_frame, kPlacesBox)) {
            box->clear();
            box->setEnabled(false);
        }
    }
    IToolbarBox* GetAddressBox(AddressBox which) override { return MainToolbars().FindBox(BoxId(which)); }
    void EnableAddressBox(AddressBox which, bool on) override
    {
        switch (which) {
        case AddressBox::kCity:
            MainToolbars().EnableCityList(on);
            break;
        case AddressBox::kStreet:
            MainToolbars().EnableStreetBox(on);
            break;
        case AddressBox::kHouseNumber:
            MainToolbars().EnableHouseNumbers(on);
            break;
        }
    }
    void SetCoordinateText(const std::string& text) override { m_frame.SetCoordinateText(text); }
    std::vector<CDrelDoc*> GetOpenMaps() override { return OpenMapDocuments(); }
    bool IsAttributeTableOpen(const CLayer& layer) override
    {
        const CDrelApp* app = CDrelApp::Instance();
        return app && app->IsAttributeTableOpen(layer);
    }
    void CloseTableDocuments(CDrelDoc& document) override
    {
        if (CDrelApp* app = CDrelApp::Instance())
            app->CloseTableDocuments(document);
    }
    void OpenAttributeTable(CLayer& layer, CDrelDoc& document) override
    {
        if (CDrelApp* app = CDrelApp::Instance())
            app->OpenAttributeTable(layer, document);
    }
    void LayerRemoved(std::unique_ptr<CLayer> layer) override
    {
        if (CDrelApp* app = CDrelApp::Instance())
            app->LayerRemoved(std::move(layer));
    }
    void LayerRecordsChanged(const CLayer& layer, const std::vector<int32_t>& records) override
    {
        if (CDrelApp* app = CDrelApp::Instance())
            app->LayerRecordsChanged(layer, records);
    }
    // Every way out of a map (quitting, closing its window, closing the
    // map) comes here first: an edit not saved is never dropped unasked.
    bool CanLeaveTools(CDrelDoc& document) override
    {
        // One view whose tool refuses keeps the map; a map with no views may always be left.
        for (CDrelView* view : m_frame.MapViews(&document))
            if (CMapTool* tool = view->GetTool(); tool && !tool->MayQuit())
                return false;
        return true;
    }
    bool IsLayerBeingEdited(const CLayer& layer) override
    {
        // True as soon as any view, of any map, edits the layer.
        for (const CDrelView* view : m_frame.MapViews())
            if (view->IsEditingLayer(layer))
                return true;
        return false;
    }
    bool LeaveLayerEdits(const CLayer& layer) override
    {
        // Stops at the first view that refuses; the views before it have already left their edits.
        for (CDrelView* view : m_frame.MapViews())
            if (!view->LeaveLayerEdit(layer))
                return false;
        return true;
    }

private:
    static int BoxId(AddressBox which)
    {
        // Anything other than city or street maps to the house-number box.
        return which == AddressBox::kCity ? kCityBox : which == AddressBox::kStreet ? kStreetBox : kHouseNumberBox;
    }

    CMainFrame& m_frame;
    const CDrelDoc* m_placesOwner = nullptr;
    const IAdminSearchSettings* m_adminBarSettings = nullptr;
};

// A confirmed choice in a toolbar box reaches the map's street lookup or
// its administrative search.
class CMainFrame::CSearchHooks : public IToolbarSearchHooks {
public:
    // A nonzero refill counts as true.
    void FillCityStreetCombos(CDrelDoc& owner, int refill) override { owner.FillCityStreetCombos(refill != 0); }
    void OnAdminComboSelChange(CDrelDoc& activeMap, int comboId) override { activeMap.OnAdminComboSelChange(comboId); }
};

// The open maps and their views for the choice of the best map.
class CMainFrame::CBestMapWindows : public IBestMapWindows {
public:
    explicit CBestMapWindows(CMainFrame& frame) : m_frame(frame) {}

    std::vector<std::string> GetLinkedMapPaths() override { return LinkedMapPaths(); }
    bool OpenMap(const std::string& path) override { return OpenMapFile(path); }
    bool IsMapWindowActive() override { return m_frame.ActiveMapFrame() != nullptr; }
    CDrelView* GetActiveMapView() override { return m_frame.GetActiveMapView(); }
    std::vector<CDrelDoc*> GetOpenMaps() override { return OpenMapDocuments(); }
    std::vector<CDrelView*> GetMapViews(CDrelDoc& map) override { return m_frame.MapViews(&map); }
    void ActivateView(CDrelView& view) override
    {
        // The first child showing the view is activated; the main window is activated even when no
        // child shows it.
        for (CMdiChild* child : m_frame.Children())
            if (auto* window = dynamic_cast<IMapFrameWindow*>(child); window && window->GetMapView() == &view) {
                m_frame.MdiArea()->setActiveSubWindow(child);
                break;
            }
        m_frame.activateWindow();
    }

private:
    CMainFrame& m_frame;
};

IBestMapWindows& CMainFrame::BestMapWindows()
{
    return *m_bestMapWindows;
}

// The application object must be a CFrameworkApp, as its instance is dereferenced here. The core
// takes the timers, the best-map choice takes its windows and the GPS source takes the core, so
// each needs the one it takes to be built first.
CMainFrame::CMainFrame()
    : CMdiFrame(128),
      m_timers(std::make_unique<CTimers>(*this)),
      m_core(*m_timers, *this),
      m_viewHost(std::make_unique<CViewHost>(*this)),
      m_documentHost(std::make_unique<CDocumentHost>(*this, CFrameworkApp::Instance()->DocManager())),
      m_bestMapWindows(std::make_unique<CBestMapWindows>(*this)),
      m_bestMap(std::make_unique<CBestMapChoice>(*m_bestMapWindows)),
      m_gpsSource(std::make_unique<CGpsSource>(m_core)),
      m_searchHooks(std::make_unique<CSearchHooks>())
{
    // Does nothing when there is no CDrelApp instance.
    m_core.SetInvalidateMapViews([] {
        if (CDrelApp* app = CDrelApp::Instance())
            app->InvalidateMapViews();
    });
    // These install the adapters process-wide; the destructor takes back each one still installed.
    SetViewHost(m_viewHost.get());
    SetDocumentHost(m_documentHost.get());
    SetToolbarSearchHooks(m_searchHooks.get());
    SetBestMapService(m_bestMap.get());
    SetMapGpsSource(m_gpsSource.get());
    SetMainFrameCore(&m_core);
    SetMainMessageWindow(this);
    // The table is filled before it is installed.
    RegisterCommands();
    InstallRegisteredCommands(*this);
    // Once the last map window is gone the panes and the scale box have no
    // map left to speak of.
    connect(MdiArea(), &QMdiArea::subWindowActivated, this, [this] {
        // Runs on every change of the active sub-window and returns at the first map window, so
        // the panes and the scale box are cleared only when no map window is left.
        for (CMdiChild* child : Children())
            if (dynamic_cast<IMapFrameWindow*>(child))
                return;
        SetMessageText({});
        SetCoordinateText({});
        if (auto* box = FindControl<QLineEdit>(this, kScaleBox))
            box->clear();
    });
}

CMainFrame::~CMainFrame()
{
    // The map windows go while the bars and hosts they use are still here.
    DestroyChildren();
    // The reader thread posts here: it ends before the window goes.
    if (IGpsReceiverPort* port = GetGpsReceiverPort(); port && port->IsOpen())
        port->Close();
    // Each global is reset only while it still points at this window's object, so one installed by
    // another frame is left alone.
    if (GetMainMessageWindow() == this)
        SetMainMessageWindow(nullptr);
    if (&ViewHost() == m_viewHost.get())
        SetViewHost(nullptr);
    if (&DocumentHost() == m_documentHost.get())
        SetDocumentHost(nullptr);
    if (&ToolbarSearchHooks() == m_searchHooks.get())
        SetToolbarSearchHooks(nullptr);
    if (&BestMapService() == m_bestMap.get())
        SetBestMapService(nullptr);
    if (&MapGpsSource() == m_gpsSource.get())
        SetMapGpsSource(nullptr);
    if (GetMainFrameCore() == &m_core)
        SetMainFrameCore(nullptr);
    // The extension module is told last, after the hosts are gone.
    ExtensionDestroy(1);
}

void CMainFrame::RegisterCommands()
{
    CCommandTable& commands = Commands();
    // Enter in a toolbar box comes as this id.
    commands.On(kIdOk, [this] { OnEnterInBox(); });

    commands.On(kCmdGpsStart, [this] { m_core.StartGps(); });
    commands.OnUpdate(kCmdGpsStart, [this](CCommandState& state) { state.Enable(m_core.CanStartGps()); });
    commands.On(kCmdGpsStop, [this] { m_core.StopGps(); });
    commands.OnUpdate(kCmdGpsStop, [this](CCommandState& state) { state.Enable(m_core.CanStopGps()); });
    commands.On(kCmdAutoPan, [this] { m_core.SetAutoPan(!m_core.GetAutoPan()); });
    commands.OnUpdate(kCmdAutoPan, [this](CCommandState& state) { state.SetCheck(m_core.GetAutoPan() ? 1 : 0); });
    // Quality 0 is the standard command, 1 the improved one; the update makes the command matching
    // the core's quality the chosen radio item.
    for (const int quality : {0, 1}) {
        commands.On(kCmdQualityStandard + quality, [this, quality] { m_core.SetDrawingQuality(quality); });
        commands.OnUpdate(kCmdQualityStandard + quality, [this, quality](CCommandState& state) {
            state.SetRadio(m_core.GetDrawingQuality() == quality);
        });
    }
    commands.On(kCmdUserSymbols, [this] { RunUserSymbolEditor(); });
    commands.On(kCmdHelp, [this] { OpenHelpDocument(); });

    for (const CMapToolCommand& tool : MapToolCommands())
        commands.OnUpdate(tool.id, [mode = tool.mode](CCommandState& state) { state.SetCheck(MapToolMode == mode ? 1 : 0); });
    for (const int id : MapWindowBoxes())
        commands.OnUpdate(id, [](CCommandState& state) { state.Enable(false); });
    // Empty handlers: the frame claims these ids, does nothing with them and leaves their state as
    // it is.
    for (const int id : kExtensionOnlyCommands) {
        commands.On(id, [] {});
        commands.OnUpdate(id, [](CCommandState&) {});
    }
}

bool CMainFrame::Create()
{
    // Each pane is at least as wide as the text of the string with its id, plus 8 pixels.
    auto* bar = new QStatusBar(this);
    SetControlId(bar, kStatusBarId);
    setStatusBar(bar);
    for (const int id : {kMessagePaneId, kCoordinatePaneId}) {
        auto* pane = new QLabel(bar);
        SetControlId(pane, id);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(ToQString(LoadString(id))) + 8);
        bar->addPermanentWidget(pane);
    }

    // Without the hook there are no bars and Create still succeeds; with it, a null result or a
    // failed CreateBars fails Create.
    if (MainFrameHooks().makeBars) {
        m_bars = MainFrameHooks().makeBars(*this);
        if (!m_bars || !m_bars->CreateBars())
            return false;
    }
    ExtensionOnFrameCreate(this);
    // Bar state is loaded only after the extension module has had the frame.
    if (m_bars)
        m_bars->LoadBarState();
    m_core.ReadProfile();
    return true;
}

void CMainFrame::ShowWithSavedPlacement()
{
    CWindowPlacement placement;
    // A missing or unreadable placement shows the window maximized. The bar state is loaded again
    // once the window is shown.
    if (placement.Parse(CAppProfile::Instance().GetString(kSettings, kWindowPos))) {
        setGeometry(placement.left, placement.top, placement.right - placement.left, placement.bottom - placement.top);
        if (placement.showCmd == kShowMaximized)
            showMaximized();
        else
            showNormal();
    } else {
        showMaximized();
    }
    if (m_bars)
        m_bars->LoadBarState();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    ExtensionOnFrameClose(this);
    // All settings are written before the base class handles the close.
    m_core.WriteProfile();
    if (m_bars)
        m_bars->SaveBarState();
    // A minimized window leaves the last saved placement as it is.
    if (!isMinimized())
        CAppProfile::Instance().WriteString(kSettings, kWindowPos, PlacementOf(*this).Format());
    CMdiFrame::closeEvent(event);
}

IMapFrameWindow* CMainFrame::ActiveMapFrame() const
{
    // Null without an active child or when it is not a map window.
    return dynamic_cast<IMapFrameWindow*>(ActiveChild());
}

// A null map collects the views of every map.
std::vector<CDrelView*> CMainFrame::MapViews(const CDrelDoc* map) const
{
    std::vector<CDrelView*> views;
    for (CMdiChild* child : Children())
        if (auto* window = dynamic_cast<IMapFrameWindow*>(child))
            if (CDrelView* view = window->GetMapView(); view && (!map || &view->GetDocument() == map))
                views.push_back(view);
    return views;
}

CDrelDoc* CMainFrame::GetActiveMapDocument() const
{
    const CMdiChild* child = ActiveChild();
    // Null without an active child; may also be null for a document that is not a map.
    return child ? child->GetDocument()->GetMapDocument() : nullptr;
}

CDrelView* CMainFrame::GetActiveMapView() const
{
    IMapFrameWindow* map = ActiveMapFrame();
    return map ? map->GetMapView() : nullptr;
}

CLayer* CMainFrame::GetSelectedLayer() const
{
    IMapFrameWindow* map = ActiveMapFrame();
    return map ? map->GetActiveLayer() : nullptr;
}

QLabel* CMainFrame::Pane(int id) const
{
    // Panes are found by control id in the status bar; null before Create has built it.
    return statusBar() ? FindControl<QLabel>(statusBar(), id) : nullptr;
}

void CMainFrame::SetMessageText(const std::string& text)
{
    if (QLabel* pane = Pane(kMessagePaneId))
        pane->setText(ToQString(text));
}

void CMainFrame::SetCoordinateText(const std::string& text)
{
    if (QLabel* pane = Pane(kCoordinatePaneId))
        pane->setText(ToQString(text));
}

std::string CMainFrame::GetPaneText(int paneId) const
{
    const QLabel* pane = Pane(paneId);
    // Empty for an id with no pane.
    return pane ? FromQString(pane->text()) : std::string();
}

void CMainFrame::SetScaleText(double scale)
{
    if (auto* box = FindControl<QLineEdit>(this, kScaleBox))
        box->setText(ToQString(FormatScaleText(scale)));
}

double CMainFrame::GetScaleText() const
{
    const auto* box = FindControl<QLineEdit>(this, kScaleBox);
    // 0 without the scale box.
    return box ? ParseScaleText(FromQString(box->text())) : 0;
}

void CMainFrame::AppendConnectionError(const std::string& text)
{
    // The dialog is made on the first error, owned by the frame and kept; each error is appended
    // and shows it again.
    if (!m_commErrors)
        m_commErrors = new CCommErrorsDlg(this);
    m_commErrors->AppendText(text);
    m_commErrors->show();
}

void CMainFrame::ShowObjectInfo(const std::vector<std::string>& lines, const std::string& folder)
{
    // The window is made only once, through the hook; without a hook nothing shows. It opens at
    // the top-left screen corner of the active view, or centred on the frame; later calls keep its
    // place and only refresh its contents.
    if (!m_objectInfoWindow) {
        m_objectInfo = MainFrameHooks().makeObjectInfo ? MainFrameHooks().makeObjectInfo(*this) : nullptr;
        if (!m_objectInfo)
            return;
        m_objectInfoWindow = m_objectInfo->Window();
        QWidget& window = *m_objectInfoWindow;
        const CDrelView* view = GetActiveMapView();
        IViewWindow* viewWindow = view ? view->GetWindow() : nullptr;
        if (viewWindow) {
            const CPoint corner = viewWindow->ClientToScreen(CPoint(0, 0));
            window.move(corner.x, corner.y);
        } else {
            window.move(geometry().center() - window.rect().center());
        }
    }
    m_objectInfo->SetInfo(lines, folder);
    m_objectInfoWindow->show();
    m_objectInfoWindow->raise();
    m_objectInfoWindow->activateWindow();
    m_objectInfoWindow->setFocus();
}

void CMainFrame::CloseObjectInfo()
{
    if (QWidget* window = m_objectInfoWindow.data()) {
        // It may be closing from inside one of its own handlers.
        m_objectInfoWindow = nullptr;
        m_objectInfo = nullptr;
        window->hide();
        window->deleteLater();
    }
}

IObjectInfoWindow* CMainFrame::GetObjectInfoWindow() const
{
    // The window is the test, so no info object is returned once it is gone.
    return m_objectInfoWindow ? m_objectInfo : nullptr;
}

void CMainFrame::OnEnterInBox()
{
    // The box is found from the focused widget or its parent, as an editable combo's line edit has
    // the combo as parent.
    QWidget* focus = QApplication::focusWidget();
    QWidget* parent = focus ? focus->parentWidget() : nullptr;
    const int box = FindEnterBox(GetControlId(focus), GetControlId(parent));
    if (box == kReplayPointBox) {
        const auto* edit = qobject_cast<const QLineEdit*>(GetControlId(focus) == box ? focus : parent);
        if (edit)
            GpsHooks().GoToReplayPoint(std::atoi(FromQString(edit->text()).c_str()) - 1);
        return;
    }
    // A box with no Enter command (0) does nothing.
    if (const int command = EnterCommandOfBox(box))
        Actions().Execute(command);
}

void CMainFrame::RunUserSymbolEditor()
{
    const std::string symbols = GetUserFolder() + "Symbols";
    // The editor gets the user's Symbols folder in quotes. The icons are reloaded only when it
    // started.
    if (!StartProgram(GetProgramFolder() + kSymbolEditor, "\"" + symbols + "\"", true)) {
        AppMessageBox(kNoSymbolEditor, MB_OK | MB_ICONWARNING);
        return;
    }
    // What the editor changed shows from the next drawing on.
    SymbolLibrary().FreeIcons();
    SymbolLibrary().ScanIconFiles();
}

void CMainFrame::OpenHelpDocument()
{
    const std::string path = FindProgramFile(kHelpDocument);
    // A missing file names its path in the warning; a file that exists but cannot be opened gets
    // another warning.
    if (!PathExists(path))
        AppMessageBoxArg(kCannotOpenFile, path, MB_OK | MB_ICONWARNING);
    else if (!OpenFileWithDefaultProgram(path))
        AppMessageBox(kNoProgram, MB_OK | MB_ICONWARNING);
}

void CMainFrame::PostMessage(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    // Queued, so this may be called from another thread; the event comes back through event() on
    // the window's thread.
    QCoreApplication::postEvent(this, new CWindowMessageEvent(message, wParam, lParam));
}

intptr_t CMainFrame::SendMessage(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    // Handled at once on the caller's thread.
    return m_core.OnMessage(message, wParam, lParam);
}

bool CMainFrame::event(QEvent* event)
{
    // Posted messages are taken here; every other event goes to the base class.
    if (event->type() == CWindowMessageEvent::EventType()) {
        const auto* posted = static_cast<const CWindowMessageEvent*>(event);
        SendMessage(posted->message, posted->wParam, posted->lParam);
        return true;
    }
    return CMdiFrame::event(event);
}

void CMainFrame::OnTimer(int id)
{
    m_core.OnTimer(id);
}

void CMainFrame::SetTimerHostForTesting(ITimerHost* timers)
{
    // Null puts the frame's own timers back.
    m_core.SetTimerHost(timers ? *timers : *m_timers);
}
