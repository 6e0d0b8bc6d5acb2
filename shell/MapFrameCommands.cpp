/*
 * Binds the map window's command ids to handlers and to update rules that enable, check or fill
 * their menu items and buttons. Install registers everything on a CCommandTable. The handlers
 * reach the active map view, the active layer and the map document through the IMapFrameContext
 * given to the constructor, and they reach the optional dialogs through CMapFrameDialogs, whose
 * empty entries disable their commands. Most view commands do nothing while no map view is active.
 * Document work goes through a CDocCommands built anew for each call, while layer packing, new
 * layers by example, remembered places and the layer clipboard are handled here.
 */
#include "shell/MapFrameCommands.h"

#include "core/FileUtil.h"
#include "layers/FeatureSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "mapdoc/AddressSearch.h"
#include "mapdoc/DocumentHost.h"
#include "mapdoc/DocumentObserver.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/EditedLayer.h"
#include "mapdoc/ExtensionHooks.h"
#include "mapdoc/MapTool.h"
#include "mapdoc/ResultFiles.h"
#include "mapdoc/ViewHost.h"
#include "mapdoc/ViewWindow.h"
#include "platform/Clipboard.h"
#include "platform/Codepage.h"
#include "platform/CommandTarget.h"
#include "platform/UserServices.h"
#include "shell/LayerClipboard.h"
#include "shell/MapToolCommands.h"

#include <algorithm>
#include <vector>

namespace {

// Command ids handled in this file. kCmdFirstPlace to kCmdLastPlace is a range with one id for
// each remembered place.
enum MapFrameCommand : int {
    kCmdScaleEdit = 30004,
    kCmdRedraw = 30018,
    kCmdZoomPrevious = 30021,
    kCmdFullExtent = 30027,
    kCmdCopyMap = 30104,
    kCmdCopyLayer = 30105,
    kCmdPasteLayer = 30106,
    kCmdPack = 30128,
    kCmdTrackLength = 30207,
    kCmdScaleBar = 30281,
    kCmdTrackPlayback = 30295,
    kCmdZoomToLayer = 30336,
    kCmdContextZoomIn = 30121,
    kCmdContextZoomOut = 30122,
    kCmdContextCenter = 30123,
    kCmdContextCancel = 30124,
    kCmdGoToCoordinates = 30277,
    kCmdFindAddress = 30331,
    kCmdStreetBox = 30328,
    kCmdHouseNumberBox = 30332,
    kCmdCityBox = 30438,
    kCmdPointInformation = 30610,
    kCmdCreatePlacemark = 30621,
    kCmdZoomNext = 30339,
    kCmdClearOverlays = 30439,
    kCmdShowAddress = 30452,
    kCmdNewLayerByExample = 30484,
    kCmdNewLayer = 30069,
    kCmdAddLayer = 30070,
    kCmdImportLayer = 30088,
    kCmdNewGroup = 30302,
    kCmdArchiveTracks = 30278,
    kCmdSaveFix = 30340,
    kCmdSaveTrack = 30629,
    kCmdStreetInfo = 30012,
    kCmdMapProperties = 30025,
    kCmdGpsSaveParams = 30341,
    kCmdCoordinateGrid = 30358,
    kCmdAddressImport = 30412,
    kCmdAdminSearchParams = 30453,
    kCmdDistanceCalculator = 30635,
    kCmdRememberPlace = 30489,
    kCmdPlaces = 30490,
    kCmdFirstPlace = 30491,
    kCmdLastPlace = 30590,
    kCmdShowNamedPlace = 30608,
    kCmdClearRoadDistance = 30627,
    kCmdClearMeasurements = 30628,
};

// Message ids shown through AppMessageBox and AppMessageBoxArg.
enum MapFrameMessage : int {
    kNoLayerSelected = 1022,
    kCloseAttributeTable = 1087,
    kLayerFilesNotCreated = 1088,
    kLayerBeingEdited = 1160,
};

constexpr char kTooManyPlaces[] = "Saugomų vietų skaičius neturi viršyti 100.";
constexpr char kPlaceExists[] = "Vieta su šiuo vardu jau yra.";

// The scale box and the boxes beside it: usable while a map window is active.
constexpr int kAlwaysEnabledBoxes[] = {30003, kCmdScaleEdit, 30327};

// Commands whose work other parts of the program bring: printing and
// export, the settings dialogs, geoprocessing, search and the address
// search, routing, GPS and tracks. Disabled until those parts register
// their handlers for the map window.
constexpr int kWorkNotHere[] = {
    30024, 30359, 30091,                                                  // export, HTML, page setup
    30244, 30245, 30266, 30235, 30260, 30265, 30325, 30614, 30264, 30342, // layer operations
    30349, 30348, 30352, 30347, 30355, 30408, 30409, 30415, 30414, 30440,
    30263, 30632, 30344, 30612, 30619, 30280, 30483,                      //
    30431, 30456, 30444, 30446, 30448, 30450,                             // search
    30035, 30036, 30196, 30279, 30354, 30620,                             // routing
    30417, 30418, 30419, 30420, 30421, 30422, 30423,                      // tracks and their replay
};

// Commands that only an extension module gives work.
constexpr int kExtensionOnly[] = {30162, 30179, kCmdTrackLength, 30246, 30248, 30249, 30250,
                                  30251, 30252, 30253, kCmdTrackPlayback, 30634};

// A null entry is not a group.
bool IsGroup(const CLayer* entry)
{
    return entry && entry->HasFlag(CLayer::kGroup);
}

// Packing gives the file's objects other records: no tool of an open map
// may hold records of the file then. An edit is offered for saving first
// (2003), as removing the layer does, and a selection goes with its tool;
// an edit that stays refuses the pack (1160).
bool ToolsLetGoOf(const CLayer& layer, CDrelDoc& document)
{
    IDocumentHost& host = DocumentHost();
    // The entries that EditedLayer::EntriesOfFile reports for the layer's file in the open maps.
    const std::vector<EditedLayer::CFileEntry> ofTheFile = EditedLayer::EntriesOfFile(layer, document);
    // Edits are left one entry at a time. The first entry whose edit the user keeps ends the loop,
    // and the entries after it are not asked.
    for (const EditedLayer::CFileEntry& entry : ofTheFile)
        if (host.IsLayerBeingEdited(entry.layer) && !host.LeaveLayerEdits(entry.layer))
            break;
    // All entries are checked again, so an edit still running on any of them, for whatever reason,
    // blocks the pack.
    if (std::none_of(ofTheFile.begin(), ofTheFile.end(),
                     [&host](const EditedLayer::CFileEntry& entry) { return host.IsLayerBeingEdited(entry.layer); }))
        return true;
    // The message names the layer given, not the entry whose edit stayed.
    AppMessageBoxArg(kLayerBeingEdited, layer.GetName(), MB_OK | MB_ICONWARNING);
    return false;
}

// The street-information button is checked while the global MapToolMode equals this value.
constexpr int kStreetInfoTool = 12;

// The filters chosen last, for the rest of the process.
int g_addLayerFilter = 1;
int g_importFilter = 1;

} // namespace

// Every handler that Install registers captures this, so this object must outlive the command
// table's use of them.
CMapFrameCommands::CMapFrameCommands(IMapFrameContext& frame, const CMapFrameDialogs& dialogs)
    : m_frame(frame), m_dialogs(dialogs)
{
}

// Registers on c the handlers (On, OnRange) and the update rules (OnUpdate, OnUpdateRange). Some
// ids get only a handler here and some only an update rule.
void CMapFrameCommands::Install(CCommandTable& c)
{
    // onView turns a CDrelView member function into a handler that calls it on the active view, or
    // does nothing when no view is active.
    const auto onView = [this](void (CDrelView::*operation)()) {
        return [this, operation] {
            if (CDrelView* view = m_frame.GetMapView())
                (view->*operation)();
        };
    };
    // withView enables a command exactly while a map view is active.
    const auto withView = [this](CCommandState& state) { state.Enable(m_frame.GetMapView() != nullptr); };

    // These ids get an update rule that always disables them and no handler.
    for (const int id : kWorkNotHere)
        c.OnUpdate(id, [](CCommandState& state) { state.Enable(false); });

    // The check marks are the main window's, which shows them also
    // without a map window.
    for (const CMapToolCommand& tool : MapToolCommands())
        c.On(tool.id, [this, mode = tool.mode] {
            // The mode is captured by value, so each tool command sets its own mode on whichever
            // view is active when it runs.
            if (CDrelView* view = m_frame.GetMapView())
                view->SetToolMode(mode);
        });

    c.On(kCmdFullExtent, onView(&CDrelView::ZoomToFullExtent));
    c.On(kCmdRedraw, onView(&CDrelView::Redraw));
    c.On(kCmdZoomPrevious, onView(&CDrelView::ZoomPrevious));
    // Enabled only when the view's history has an earlier extent to go back to. The rule for
    // ZoomNext below does the same with the forward direction.
    c.OnUpdate(kCmdZoomPrevious, [this](CCommandState& state) {
        const CDrelView* view = m_frame.GetMapView();
        state.Enable(view && view->GetHistory().CanGoBack());
    });
    c.On(kCmdZoomNext, onView(&CDrelView::ZoomNext));
    c.OnUpdate(kCmdZoomNext, [this](CCommandState& state) {
        const CDrelView* view = m_frame.GetMapView();
        state.Enable(view && view->GetHistory().CanGoForward());
    });

    c.On(kCmdScaleEdit, [this] {
        // Only a positive scale reaches the view. Any other value leaves the scale unchanged.
        const double scale = ViewHost().GetScaleText();
        if (CDrelView* view = m_frame.GetMapView(); view && scale > 0)
            view->SetScale(scale);
    });
    for (const int id : kAlwaysEnabledBoxes)
        c.OnUpdate(id, withView);

    c.On(kCmdScaleBar, onView(&CDrelView::ToggleScaleBar));
    // Checked while the active view shows its scale bar. Without a view the command is unchecked
    // and disabled.
    c.OnUpdate(kCmdScaleBar, [this](CCommandState& state) {
        const CDrelView* view = m_frame.GetMapView();
        state.Enable(view != nullptr);
        state.SetCheck(view && view->IsScaleBarVisible() ? 1 : 0);
    });
    c.On(kCmdClearOverlays, onView(&CDrelView::ClearOverlays));
    // Enabled only while the view holds at least one overlay to clear.
    c.OnUpdate(kCmdClearOverlays, [this](CCommandState& state) {
        const CDrelView* view = m_frame.GetMapView();
        state.Enable(view && view->GetOverlayCount() > 0);
    });
    c.On(kCmdFindAddress, [this] {
        // Focus moves to the map only when FindToolbarAddress reports success and the view has a
        // window.
        if (CDrelView* view = m_frame.GetMapView(); view && FindToolbarAddress(*view) && view->GetWindow())
            view->GetWindow()->FocusView();
    });
    c.OnUpdate(kCmdFindAddress, withView);
    // The address boxes serve while the map names what they look up.
    const auto streetsNamed = [this](CCommandState& state, bool addresses, bool city) {
        const CMapSettings& s = m_frame.GetMapDocument().Settings();
        // For example, with a streets layer named but no addresses layer, the street box is
        // enabled and the house-number box is not. The city box needs a city-name field as well as
        // the streets layer.
        state.Enable(m_frame.GetMapView() && !s.streetsLayer.empty() && (!addresses || !s.addressesLayer.empty()) &&
                     (!city || !s.cityNameField.empty()));
    };
    c.OnUpdate(kCmdStreetBox, [streetsNamed](CCommandState& state) { streetsNamed(state, false, false); });
    c.OnUpdate(kCmdHouseNumberBox, [streetsNamed](CCommandState& state) { streetsNamed(state, true, false); });
    c.OnUpdate(kCmdCityBox, [streetsNamed](CCommandState& state) { streetsNamed(state, false, true); });
    c.On(kCmdGoToCoordinates, onView(&CDrelView::GoToCoordinates));
    c.OnUpdate(kCmdGoToCoordinates, withView);
    c.On(kCmdContextZoomIn, onView(&CDrelView::ContextZoomIn));
    c.On(kCmdContextZoomOut, onView(&CDrelView::ContextZoomOut));
    c.On(kCmdContextCenter, onView(&CDrelView::ContextCenter));
    c.On(kCmdContextCancel, onView(&CDrelView::ContextCancelTool));
    c.On(kCmdPointInformation, onView(&CDrelView::ShowObjectsAt));
    c.On(kCmdCreatePlacemark, onView(&CDrelView::ContextCreatePlacemark));
    // The context-menu commands are usable whenever a view is active.
    for (const int id : {kCmdContextZoomIn, kCmdContextZoomOut, kCmdContextCenter, kCmdContextCancel,
                         kCmdPointInformation, kCmdCreatePlacemark})
        c.OnUpdate(id, withView);
    c.On(kCmdCopyMap, [this] { CopyMap(); });
    c.OnUpdate(kCmdCopyMap, withView);

    c.On(kCmdCopyLayer, [this] { CopyLayer(); });
    c.OnUpdate(kCmdCopyLayer, [this](CCommandState& state) { state.Enable(m_frame.GetActiveLayer() != nullptr); });
    c.On(kCmdPasteLayer, [this] { PasteLayer(); });
    // Paste is enabled only while the clipboard holds something LayerClipboard can paste.
    c.OnUpdate(kCmdPasteLayer, [](CCommandState& state) { state.Enable(LayerClipboard::CanPaste(Clipboard())); });

    c.On(kCmdZoomToLayer, [this] {
        CDrelView* view = m_frame.GetMapView();
        if (CLayer* layer = m_frame.GetActiveLayer(); layer && view)
            view->ZoomToLayer(*layer);
    });
    c.OnUpdate(kCmdZoomToLayer, [this](CCommandState& state) {
        const CLayer* layer = m_frame.GetActiveLayer();
        // A point table's extent is that of its points.
        state.Enable(layer && !IsGroup(layer) && layer->GetType() != CLayer::kTrack);
    });
    // The steps run in order: a layer must be chosen, its attribute table must be closed, and
    // every tool of the file must be released before Pack runs. Each step before Pack that fails
    // shows its message and ends the command.
    c.On(kCmdPack, [this] {
        CLayer* layer = LayerOrMessage();
        if (!layer)
            return;
        if (DocumentHost().IsAttributeTableOpen(*layer)) {
            AppMessageBox(kCloseAttributeTable, MB_OK | MB_ICONWARNING);
            return;
        }
        CDrelDoc& document = m_frame.GetMapDocument();
        if (!ToolsLetGoOf(*layer, document))
            return;
        // Every map of the file draws it anew, and no tool keeps a record
        // that the pack gave to another object.
        if (layer->Pack())
            EditedLayer::ShowStoredObjects(*layer, document);
    });
    c.OnUpdate(kCmdPack, [this](CCommandState& state) {
        const CLayer* layer = m_frame.GetActiveLayer();
        // Only a non-group layer flagged with editable objects can be packed.
        state.Enable(layer && !IsGroup(layer) && layer->HasFlag(CLayer::kObjectsEditable));
    });
    c.On(kCmdNewLayerByExample, [this] { NewLayerByExample(); });
    c.OnUpdate(kCmdNewLayerByExample, [this](CCommandState& state) {
        const CLayer* layer = m_frame.GetActiveLayer();
        // Needs the new-layer dialog and an active non-group vector layer, the same conditions
        // that NewLayerByExample checks again when it runs.
        state.Enable(m_dialogs.document.newLayer && layer && !IsGroup(layer) && layer->IsVectorType());
    });

    // Each rule is copied into its update lambda. c is captured by reference and is used only
    // while Install runs.
    const auto enableWhen = [&c](int id, auto rule) {
        c.OnUpdate(id, [rule](CCommandState& state) { state.Enable(rule()); });
    };
    // The rules capture d by reference, so they read the dialogs at each update, not at install
    // time.
    const CMapFrameDialogs& d = m_dialogs;
    c.On(kCmdNewLayer, [this] { DocumentCommands().CreateNewLayer(); });
    enableWhen(kCmdNewLayer, [&d] { return static_cast<bool>(d.document.newLayer); });
    c.On(kCmdAddLayer, [this] { AddExistingLayers(); });
    enableWhen(kCmdAddLayer, [&d] { return static_cast<bool>(d.openFiles); });
    c.On(kCmdImportLayer, [this] { ImportLayer(); });
    // Every import ends in the new-layer dialog.
    enableWhen(kCmdImportLayer, [&d] { return d.openFiles && d.document.newLayer; });
    c.On(kCmdNewGroup, [this] { DocumentCommands().CreateGroup(); });
    enableWhen(kCmdNewGroup, [&d] { return static_cast<bool>(d.document.groupName); });
    c.On(kCmdArchiveTracks, [this] { DocumentCommands().ArchiveTrackLayers(); });
    // Archiving needs both the date dialog and the archiving service.
    enableWhen(kCmdArchiveTracks, [&d] { return d.document.archiveDate && d.services.archiveOldTrackData; });
    c.On(kCmdSaveFix, [this] { DocumentCommands().SaveFixAsPlacemark(); });
    enableWhen(kCmdSaveFix, [this] { return DocumentCommands().CanSaveFixAsPlacemark(); });
    c.On(kCmdSaveTrack, [this] { DocumentCommands().SaveTrack(); });
    enableWhen(kCmdSaveTrack, [&d] { return d.services.trackFileHasRecords && d.services.copyTrackFile; });
    c.On(kCmdMapProperties, [this] { DocumentCommands().EditMapProperties(); });
    enableWhen(kCmdMapProperties, [&d] { return static_cast<bool>(d.document.mapProperties); });
    c.On(kCmdGpsSaveParams, [this] { DocumentCommands().EditGpsSaveParams(); });
    enableWhen(kCmdGpsSaveParams, [&d] { return static_cast<bool>(d.document.gpsSaveParams); });
    using DocumentDialog = std::function<void(CDrelDoc&)> CDocCommandDialogs::*;
    // These three dialogs are reached through pointers to members of CDocCommandDialogs, so one
    // handler shape and one rule shape serve all of them. An empty dialog disables its command,
    // and its handler then does nothing.
    for (const auto& [id, member] : {std::pair<int, DocumentDialog>{kCmdCoordinateGrid, &CDocCommandDialogs::coordinateGrid},
                                     {kCmdAdminSearchParams, &CDocCommandDialogs::adminSearchParams},
                                     {kCmdDistanceCalculator, &CDocCommandDialogs::distanceCalculator}}) {
        // Init-captures: clang 14 captures no structured binding.
        c.On(id, [this, dialog = member] {
            if (const auto& open = m_dialogs.document.*dialog)
                open(m_frame.GetMapDocument());
        });
        enableWhen(id, [&d, dialog = member] { return static_cast<bool>(d.document.*dialog); });
    }
    c.On(kCmdAddressImport, [this] {
        // This command uses its own filter variable, which starts at 1 on every call, instead of
        // the kept add and import filters. Only the first chosen path is imported.
        int filter = 1;
        std::vector<std::string> paths;
        if (m_dialogs.document.addressImport && m_dialogs.openFiles &&
            m_dialogs.openFiles(CDocCommands::kAddressFilter, filter, false, paths) && !paths.empty())
            m_dialogs.document.addressImport(m_frame.GetMapDocument(), paths.front());
    });
    enableWhen(kCmdAddressImport, [&d] { return d.openFiles && d.document.addressImport; });
    // Update only: the street-information tool's button.
    c.OnUpdate(kCmdStreetInfo, [this](CCommandState& state) {
        // Enabled when the map has a streets layer, and checked while the street-information tool
        // is the current tool mode.
        state.Enable(DocumentCommands().HasStreetsLayer());
        state.SetCheck(MapToolMode == kStreetInfoTool ? 1 : 0);
    });

    c.On(kCmdRememberPlace, [this] { RememberPlace(); });
    c.OnUpdate(kCmdRememberPlace, [this](CCommandState& state) {
        // Needs the place-name dialog and an active view, whose extent is the one stored.
        state.Enable(m_dialogs.placeName && m_frame.GetMapView());
    });
    c.On(kCmdPlaces, [this] {
        if (m_dialogs.places)
            m_dialogs.places(m_frame.GetMapDocument());
    });
    c.OnUpdate(kCmdPlaces, [this](CCommandState& state) { state.Enable(static_cast<bool>(m_dialogs.places)); });
    // Each id in the range stands for one remembered place by its offset: 30493 shows the place at
    // index 2.
    c.OnRange(kCmdFirstPlace, kCmdLastPlace, [this](int id) { ShowPlace(id - kCmdFirstPlace); });
    // The update of the first id fills the places menu with one entry for each remembered place,
    // at most 100 (kCmdLastPlace - kCmdFirstPlace + 1). The menu is disabled when the map has no
    // places.
    c.OnUpdate(kCmdFirstPlace, [this](CCommandState& state) {
        const CDrelDoc& document = m_frame.GetMapDocument();
        std::vector<CCommandState::MenuEntry> entries;
        for (int i = 0; i < document.GetBookmarkCount() && i <= kCmdLastPlace - kCmdFirstPlace; ++i)
            entries.push_back({kCmdFirstPlace + i, document.GetBookmarkName(i)});
        state.Enable(!entries.empty());
        state.SetMenuEntries(std::move(entries));
    });
    c.On(kCmdShowNamedPlace, [this] { ShowNamedPlace(); });
    // This command gets an empty handler, so choosing it does nothing here.
    c.On(kCmdShowAddress, [] {});

    c.On(kCmdClearRoadDistance, [this] {
        if (CDrelView* view = m_frame.GetMapView())
            view->ClearRoadDistance();
    });
    c.OnUpdate(kCmdClearRoadDistance, [this](CCommandState& state) {
        const CDrelView* view = m_frame.GetMapView();
        state.Enable(view && view->HasRoadDistance());
    });
    c.On(kCmdClearMeasurements, [this] {
        if (CDrelView* view = m_frame.GetMapView())
            view->SendCommandToTool(kCmdClearMeasurements);
    });
    // Both id ranges belong to the active map tool: each command goes to the view's tool, and the
    // view sets each command's state. Without a view they are disabled.
    for (const auto& [first, last] : {std::pair{21000, 21099}, std::pair{30209, 30230}}) {
        c.OnRange(first, last, [this](int id) {
            if (CDrelView* view = m_frame.GetMapView())
                view->SendCommandToTool(id);
        });
        c.OnUpdateRange(first, last, [this](CCommandState& state) {
            if (CDrelView* view = m_frame.GetMapView())
                view->UpdateToolCommand(state);
            else
                state.Enable(false);
        });
    }
    // Extension commands. The first range gets the active view, which may be null, and the second
    // range gets the map document.
    c.OnRange(20400, 20599, [this](int id) { ExtensionOnCommand(id, m_frame.GetMapView()); });
    c.OnRange(20200, 20399, [this](int id) { ExtensionOnCommand(id, &m_frame.GetMapDocument()); });

    // The extension-only commands get empty handlers here. The two rules that follow enable track
    // length for a non-group track layer and playback for any active layer.
    for (const int id : kExtensionOnly)
        c.On(id, [] {});
    c.OnUpdate(kCmdTrackLength, [this](CCommandState& state) {
        const CLayer* layer = m_frame.GetActiveLayer();
        state.Enable(layer && layer->GetType() == CLayer::kTrack && !IsGroup(layer));
    });
    c.OnUpdate(kCmdTrackPlayback, [this](CCommandState& state) { state.Enable(m_frame.GetActiveLayer() != nullptr); });
}

// Returns the active layer, or null after the no-layer message, so callers just return on null.
CLayer* CMapFrameCommands::LayerOrMessage()
{
    CLayer* layer = m_frame.GetActiveLayer();
    if (!layer)
        AppMessageBox(kNoLayerSelected, MB_OK | MB_ICONWARNING);
    return layer;
}

// Returns the index of the first remembered place whose name equals name, ignoring letter case in
// code page 1257, or -1 when none does.
int CMapFrameCommands::FindPlaceNoCase(const std::string& name) const
{
    const CDrelDoc& document = m_frame.GetMapDocument();
    for (int i = 0; i < document.GetBookmarkCount(); ++i)
        if (EqualsNoCase1257(document.GetBookmarkName(i), name))
            return i;
    return -1;
}

// Stores the active view's extent under a new name. It stops before asking for a name when there
// is no view, when the map already holds kMaxPlaces places (after a message), or when there is no
// name dialog.
void CMapFrameCommands::RememberPlace()
{
    CDrelDoc& document = m_frame.GetMapDocument();
    CDrelView* view = m_frame.GetMapView();
    if (!view)
        return;
    if (document.GetBookmarkCount() >= kMaxPlaces) {
        AppMessageBox(Utf8ToCp1257(kTooManyPlaces), MB_OK | MB_ICONWARNING);
        return;
    }
    if (!m_dialogs.placeName)
        return;
    std::string name;
    // Asks again until the dialog is cancelled, which ends the command, or until it gives a
    // non-empty name not yet used. An empty name asks again without a message, and a name already
    // used asks again after one, with case ignored.
    for (;;) {
        if (!m_dialogs.placeName(name))
            return;
        if (name.empty())
            continue;
        if (FindPlaceNoCase(name) < 0)
            break;
        AppMessageBox(Utf8ToCp1257(kPlaceExists), MB_OK | MB_ICONWARNING);
    }
    // The map is marked changed and the places combo is refilled, so the new name can be chosen at
    // once.
    document.AddBookmark(name, view->GetMapExtent());
    document.SetModifiedFlag();
    document.FillBookmarkCombo();
}

void CMapFrameCommands::ShowPlace(int index)
{
    const CDrelDoc& document = m_frame.GetMapDocument();
    // An index out of range or a missing view does nothing.
    if (CDrelView* view = m_frame.GetMapView(); view && index >= 0 && index < document.GetBookmarkCount())
        view->ZoomToRect(document.GetBookmarkExtent(index), 0);
}

void CMapFrameCommands::ShowNamedPlace()
{
    // The text of the places box is matched without regard to case; an unknown name does nothing.
    const int index = FindPlaceNoCase(m_frame.GetPlacesBoxText());
    if (index >= 0)
        ShowPlace(index);
}

void CMapFrameCommands::CopyLayer()
{
    if (const CLayer* entry = m_frame.GetActiveLayer())
        LayerClipboard::Copy(m_frame.GetMapDocument(), *entry, Clipboard());
}

void CMapFrameCommands::PasteLayer()
{
    LayerClipboard::Paste(m_frame.GetMapDocument(), Clipboard());
}

void CMapFrameCommands::CopyMap()
{
    if (CDrelView* view = m_frame.GetMapView())
        view->CopyToClipboard();
}

// Creates an empty layer file with the example layer's type and fields, then adds it to the map.
// The example must be the active, non-group vector layer, and a new-layer dialog must exist.
void CMapFrameCommands::NewLayerByExample()
{
    CLayer* example = LayerOrMessage();
    if (!example || IsGroup(example) || !example->IsVectorType() || !m_dialogs.document.newLayer)
        return;
    CDrelDoc& document = m_frame.GetMapDocument();
    const int type = example->GetType();
    const bool track = type == CLayer::kTrack;
    std::string name;
    std::string path;
    // The suggestion starts from the example file's title. Dbf layers and tracks then get the dbf
    // or trk extension.
    document.SuggestNewLayerNames(name, path, GetPathTitle(example->GetPath()));
    if (example->IsDbfLayer())
        ChangeExtension(path, "dbf");
    else if (track)
        ChangeExtension(path, "trk");
    // The suggested name is replaced by the example's own name, made unique among the map's
    // layers.
    name = example->GetName();
    document.MakeUniqueLayerName(name);
    // The example's type stands.
    int chosenType = type;
    CNewLayerOptions options;
    // The dialog offers no type choice, because the fields copied below belong to the example's
    // type.
    options.typeChoice = false;
    if (!m_dialogs.document.newLayer(document, name, path, chosenType, options))
        return;
    // A new file never writes over what an open map holds, nor over other
    // files unless the user agreed to replace them.
    if (!CheckNewLayerFiles(document, path, options.replaceConfirmed))
        return;
    CLayerReader reader;
    // The example must open for reading, and the chosen path must end in trk exactly when the
    // example is a track. Otherwise nothing is created.
    if (!reader.OpenLayer(example) || EndsWithNoCase1257(path, "trk") != track) {
        AppMessageBox(kLayerFilesNotCreated, MB_OK | MB_ICONWARNING);
        return;
    }
    // The new entry copies the example's settings. A layer of many files is reduced to the one
    // chosen path.
    auto layer = std::make_unique<CLayer>(*example);
    layer->SetName(name);
    layer->SetPath(path);
    if (layer->HasFlag(CLayer::kManyFiles)) {
        layer->Files().clear();
        layer->SetFlag(CLayer::kManyFiles, false);
    }
    CFeatureSource& source = *reader.GetSource();
    std::vector<CDbfFieldInfo> fields = source.GetFieldInfos();
    // Written beside the chosen file and renamed onto it once whole.
    CResultFiles files(path);
    // A track's file is created as a point file. With no fields, null goes to Create.
    const bool created = files.Reserve() && source.Create(files.GetWritePath(), track ? CLayer::kPoint : type,
                                                          fields.empty() ? nullptr : fields.data());
    // The reader is closed before Commit renames the written file onto the chosen path.
    reader.Close();
    if (!created || !files.Commit()) {
        // No second message is shown when CResultFiles has already reported its failure.
        if (!files.FailureTold())
            AppMessageBox(kLayerFilesNotCreated, MB_OK | MB_ICONWARNING);
        return;
    }
    // The layer is added only after its files are complete.
    document.AddLayer(std::move(layer), true);
}

// Built anew on every call, so it always works on the map document that is current at that moment.
CDocCommands CMapFrameCommands::DocumentCommands()
{
    return CDocCommands(m_frame.GetMapDocument(), m_dialogs.document, m_dialogs.services);
}

void CMapFrameCommands::AddExistingLayers()
{
    CDocCommands commands = DocumentCommands();
    std::vector<std::string> paths;
    // Several files may be chosen; the chosen filter is kept in g_addLayerFilter.
    if (!m_dialogs.openFiles || !m_dialogs.openFiles(commands.GetAddLayerFilter(), g_addLayerFilter, true, paths))
        return;
    const CMapRect& limits = m_frame.GetMapDocument().Settings().limits;
    // limits refers into the settings, so after the add it shows the extent the new layers gave.
    // For example, with no valid extent before and one layer added that gives one, the view zooms
    // to the full extent; a map that already had an extent keeps its view.
    const bool hadExtent = limits.IsValid();
    // A map that had no extent shows its first layers whole, as after an import.
    if (commands.AddLayerFiles(paths) > 0 && !hadExtent && limits.IsValid())
        if (CDrelView* view = m_frame.GetMapView())
            view->ZoomToFullExtent();
}

void CMapFrameCommands::ImportLayer()
{
    std::vector<std::string> paths;
    if (!m_dialogs.openFiles || !m_dialogs.openFiles(CDocCommands::kImportFilter, g_importFilter, false, paths) ||
        paths.empty())
        return;
    // One file is imported with the filter the user chose. The view zooms to the whole map only
    // when the import reports that it gave the map its first extent.
    if (DocumentCommands().ImportLayer(paths.front(), g_importFilter) == CDocCommands::kDoneFirstExtent)
        if (CDrelView* view = m_frame.GetMapView())
            view->ZoomToFullExtent();
}
