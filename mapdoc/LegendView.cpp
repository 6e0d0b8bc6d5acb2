/*
 * Drives a map window's legend list from a drawing document. It fills the list with the document's
 * layers, either at the top level or inside one open group. It keeps the selected row in step with
 * the map view's active layer, and turns the list's drops, box toggles and keys into document
 * changes. The document's hints arrive in OnUpdate, which inserts, deletes or refreshes rows, or
 * rebuilds the list. Every rebuild goes through Rebuild and FillList, which share m_openGroup and
 * may change it when the open group or the selected entry's group no longer fits. Most paths end
 * in TellActiveLayer.
 */
#include "mapdoc/LegendView.h"

#include "layers/Layer.h"
#include "layers/Sublayer.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/LegendList.h"
#include "mapdoc/ViewHost.h"
#include "platform/UserServices.h"
#include "platform/VirtualKeys.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Command ids handled by the legend; kCmdAllLayers to kCmdVisibleWorkingLayers must stay
// consecutive, since RegisterCommands derives them by adding legend type 0, 1 or 2 to
// kCmdAllLayers.
enum LegendCommand : int {
    kCmdAutoUpdate = 30007,
    kCmdAllLayers = 30008,
    kCmdWorkingLayers = 30009,
    kCmdVisibleWorkingLayers = 30010,
    kCmdFindStreet = 30019,
    kCmdProperties = 30066,
    kCmdObjectList = 30067,
    kCmdAttributeTable = 30068,
    kCmdRemove = 30071,
    kCmdCopyLayer = 30105,
    kCmdPasteLayer = 30106,
    kCmdClassesInLegend = 30193,
    kCmdOpenGroup = 30267,
    kCmdParentGroup = 30268,
    kCmdGroupAllOn = 30487,
    kCmdGroupAllOff = 30488,
    kCmdEditCopy = 57634,
    kCmdEditPaste = 57637,
};

enum LegendMessage : int {
    kNoLayerSelected = 1022,
    kLayerHasNoObjects = 1058,
    kDeleteFilesQuestion = 2008,
};

// The values the removeGroup dialog returns; Remove treats anything outside
// kGroupOnly..kWithFiles, such as -1, as cancel.
enum RemoveGroupChoice : int { kGroupOnly = 0, kWithLayers = 1, kWithFiles = 2 };

// Null counts as not a group, so callers may pass the result of GetActiveLayer unchecked.
bool IsGroup(const CLayer* entry)
{
    return entry && entry->HasFlag(CLayer::kGroup);
}

// Treats a negative stored count as 0 and clamps the sum to 0..INT32_MAX in 64 bits so it cannot
// wrap: a count of 0 with delta -1 stays 0, and 3 with +1 becomes 4. A null group, the top level,
// is left alone.
void AddMembers(CLayer* group, int delta)
{
    if (!group)
        return;
    const int64_t count = static_cast<int64_t>(std::max(group->GetMemberCount(), 0)) + delta;
    group->SetMemberCount(static_cast<int32_t>(std::clamp<int64_t>(count, 0, INT32_MAX)));
}

} // namespace

// Only registers commands and subscribes to hints; the list is filled later by OnInitialUpdate or
// a hint.
CLegendView::CLegendView(CDrelDoc& document, ILegendList& list, ILegendFrame& frame)
    : m_document(document), m_list(list), m_frame(frame)
{
    RegisterCommands();
    m_document.AddObserver(this);
}

// Unsubscribes so the document stops calling OnUpdate on a destroyed view.
CLegendView::~CLegendView()
{
    m_document.RemoveObserver(this);
}

double CLegendView::GetFrameMapScale() const
{
    const CDrelView* view = m_frame.GetMapView();
    return view ? view->GetScaleDenominator() : 0;
}

CLayer* CLegendView::GetActiveLayer() const
{
    return m_list.GetLayer(m_list.GetCurSel());
}

// Used by commands that need an entry: the user is told when nothing is selected, so callers only
// check for null.
CLayer* CLegendView::SelectedOrMessage() const
{
    CLayer* entry = GetActiveLayer();
    if (!entry)
        AppMessageBox(kNoLayerSelected);
    return entry;
}

// Example: with layer B inside closed group G, B has no row, so G opens, the list refills with G
// and its members, and B is selected. An unknown pointer, or a layer the legend hides, ends with
// the selection cleared.
void CLegendView::SelectLayer(CLayer* layer)
{
    if (!layer) {
        m_list.SetCurSel(-1);
        return;
    }
    int row = m_list.FindLayer(layer);
    if (row < 0 && m_document.FindLayerIndex(layer) >= 0) {
        CLayer* parent = m_document.GetParentGroup(layer);
        if (parent != m_openGroup) {
            m_openGroup = parent;
            // The entry selected now must not take the list back to its group.
            m_list.SetCurSel(-1);
            RebuildList();
        }
        row = m_list.FindLayer(layer);
    }
    m_list.SetCurSel(row);
    TellActiveLayer();
}

// Compares with the last entry reported, not the previous selection, so repeated calls after one
// change notify the map view once; m_toldActive is updated even without a map view.
void CLegendView::TellActiveLayer()
{
    const CLayer* active = GetActiveLayer();
    if (active == m_toldActive)
        return;
    m_toldActive = active;
    if (CDrelView* view = m_frame.GetMapView())
        view->OnActiveLayerChanged();
}

// ------------------------------------------------------------ rows

int CLegendView::NewRowIndex() const
{
    // Last drawn on top, below the open group's own row.
    if (ViewHost().GetLayerOrderInLegend() == 1)
        return std::min(m_openGroup ? 1 : 0, m_list.GetCount());
    // For any other order setting, -1 is passed on to InsertLayer as the row index.
    return -1;
}

// In last-on-top order, when FillList walks open group G, B, C, G goes to row 0, then B and C each
// to row 1, so the members end up under G in reverse document order.
void CLegendView::AddRow(CLayer* entry)
{
    m_list.InsertLayer(NewRowIndex(), entry, entry->HasFlag(CLayer::kShown) ? 1 : 0);
}

// Example: with document order A, G (span 2), B, C, D and nothing open, the loop adds A, G, D and
// jumps over B and C; with G open it walks G to C and adds G, B, C. The removed entry's continue
// also skips the span jump, so a removed group's members appear at its level.
void CLegendView::FillList(const CLayer* removing)
{
    m_list.ResetContent();
    int first = 0, end = m_document.GetLayerCount();
    if (m_openGroup) {
        const int index = m_document.FindLayerIndex(m_openGroup);
        // A group that went, or that the legend no longer shows, leaves the top.
        if (index < 0 || !IsGroup(m_openGroup) || !m_document.IsLayerShownInLegend(m_openGroup, false)) {
            m_openGroup = nullptr;
        } else {
            // Only the open group's row and its members are walked; nested groups inside it stay
            // closed by the jump below.
            first = index;
            end = index + 1 + m_document.GetGroupSpan(m_openGroup);
        }
    }
    for (int i = first; i < end; ++i) {
        CLayer* entry = m_document.GetLayer(i);
        if (entry == removing)
            continue;
        if (m_document.IsLayerShownInLegend(entry, false))
            AddRow(entry);
        // A closed group is one row; its members stay inside.
        if (IsGroup(entry) && entry != m_openGroup)
            i += m_document.GetGroupSpan(entry);
    }
    // Set after the check above, which may have closed the group.
    m_groupOpen = m_openGroup ? 1 : 0;
    m_list.SetShowsGroupContents(m_groupOpen != 0);
}

void CLegendView::RebuildList()
{
    Rebuild(nullptr);
}

// The selection is remembered as an entry, since rows shift; an entry being removed or already
// gone from the document is dropped. Redraw stays off across one or two fills so the list paints
// once.
void CLegendView::Rebuild(const CLayer* removing)
{
    CLayer* selected = GetActiveLayer();
    if (selected == removing || m_document.FindLayerIndex(selected) < 0)
        selected = nullptr;
    m_list.SetRedraw(false);
    FillList(removing);
    if (selected && m_list.FindLayer(selected) < 0) {
        // The selected entry lies in another group: that one opens.
        CLayer* parent = m_document.GetParentGroup(selected);
        if (parent != m_openGroup && parent != removing) {
            m_openGroup = parent;
            FillList(removing);
        }
    }
    m_list.SetCurSel(m_list.FindLayer(selected));
    m_list.SetRedraw(true);
    TellActiveLayer();
}

// A shown entry keeps its row and its box follows kShown. Only that row is repainted unless
// MeasureRow gives a height other than the row's present one, in which case the whole list is
// rebuilt.
void CLegendView::RefreshItem(CLayer* entry)
{
    const int row = entry ? m_list.FindLayer(entry) : -1;
    if (row < 0)
        return;
    if (m_document.IsLayerShownInLegend(entry, false)) {
        m_list.SetCheck(row, entry->HasFlag(CLayer::kShown) ? 1 : 0);
        if (m_list.MeasureRow(*entry) == m_list.GetRowHeight(row))
            m_list.RefreshRow(row);
        else
            RebuildList();
        return;
    }
    // A hidden entry loses its row; if it was the open group, the list returns to the top, not to
    // the group's parent.
    m_list.DeleteRow(row);
    if (entry == m_openGroup) {
        m_openGroup = nullptr;
        RebuildList();
    }
    TellActiveLayer();
}

// The entry is looked up before the switch, so for a removal it must still be in the document.
// Each hint ends in TellActiveLayer, since inserting or deleting rows can move the selection.
void CLegendView::OnUpdate(CDrelDoc&, uint32_t hint)
{
    CLayer* entry = m_document.GetLayer(HintIndex(hint));
    switch (HintOperation(hint)) {
    case kHintAll:
        m_list.Repaint();
        break;
    // A new entry gets a row and the selection only when it belongs to the level on show; one
    // added inside a closed group stays hidden.
    case kHintLayerAdded:
        if (entry && m_document.IsLayerShownInLegend(entry, false) &&
            m_document.GetParentGroup(entry) == m_openGroup) {
            m_list.SetCurSel(m_list.InsertLayer(NewRowIndex(), entry, entry->HasFlag(CLayer::kShown) ? 1 : 0));
        }
        break;
    case kHintLayerRemoving:
        // When the open group itself goes, its parent opens and Rebuild skips only the group, so
        // any members still there appear at that level.
        if (entry && entry == m_openGroup) {
            // The level above shows, with what the group leaves there.
            m_openGroup = m_document.GetParentGroup(entry);
            Rebuild(entry);
        } else if (const int row = entry ? m_list.FindLayer(entry) : -1; row >= 0) {
            m_list.DeleteRow(row);
        }
        break;
    case kHintVisibility:
    case kHintLayerSettings:
        RefreshItem(entry);
        break;
    case kHintLegendRows:
        RebuildList();
        break;
    default:
        break;
    }
    TellActiveLayer();
}

// ------------------------------------------------------------ the list's reports

void CLegendView::OnLayerDrop(const CLayerDrop& drop)
{
    CLayer* dragged = drop.dragged;
    CLayer* target = drop.target;
    // Drops naming an entry outside the document, or a row dropped onto itself, are ignored.
    if (m_document.FindLayerIndex(dragged) < 0 || m_document.FindLayerIndex(target) < 0 || dragged == target)
        return;
    // Before and after are list positions, so their meaning in document order depends on the
    // legend order; the flag given to MoveLayer is flipped when the last layer is drawn on top.
    const bool lastOnTop = ViewHost().GetLayerOrderInLegend() == 1;
    switch (drop.kind) {
    case kDropBefore:
        m_document.MoveLayer(dragged, target, lastOnTop);
        break;
    case kDropAfter:
        m_document.MoveLayer(dragged, target, !lastOnTop);
        break;
    case kDropToParent: {
        // The target is the group the dragged entry leaves. The entry goes beside it, the group's
        // member count drops by one and its parent's rises by one (a null parent, the top, is
        // skipped), and the group's visibility is updated.
        if (!IsGroup(target))
            return;
        CLayer* parent = m_document.GetParentGroup(target);
        m_document.MoveLayer(dragged, target, false);
        AddMembers(target, -1);
        AddMembers(parent, 1);
        m_document.UpdateGroupVisibility(target);
        break;
    }
    case kDropIntoGroup: {
        if (!IsGroup(target) || !m_document.MoveLayerIntoGroup(dragged, target)) {
            // The list took the row away.
            RebuildList();
            return;
        }
        break;
    }
    default:
        return;
    }
    // The list has moved the row already.
    m_document.UpdateAllViews(kHintLegendRows, this);
    if (m_document.Settings().legendAutoUpdate) {
        if (dragged->HasFlag(CLayer::kInOverview))
            m_document.UpdateAllViews(kHintOverview);
        if (dragged->HasFlag(CLayer::kShown))
            m_document.UpdateAllViews(kHintRedraw);
    }
    m_document.SetModifiedFlag();
}

void CLegendView::OnCheckChange(int row)
{
    CLayer* entry = m_list.GetLayer(row);
    if (!entry)
        return;
    // The group menu's all-on and all-off choices are carried out by kCmdGroupAllOn and
    // kCmdGroupAllOff.
    if (IsGroup(entry) && entry->HasFlag(CLayer::kPartlyVisibleGroup)) {
        // Partly shown: the box stays ticked and the menu offers all or none.
        m_list.SetCheck(row, 1);
        m_frame.ShowGroupMenu();
        return;
    }
    // Otherwise the box state, which the list has already changed, becomes the entry's visibility.
    m_document.SetLayerVisible(entry, m_list.GetCheck(row) != 0);
}

void CLegendView::OnSelectionChange()
{
    TellActiveLayer();
}

void CLegendView::OnListKey(int virtualKey)
{
    // Navigation and delete keys go to the map view after focus moves there; other keys, or any
    // key without a map view, do nothing.
    switch (virtualKey) {
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_DELETE:
        if (CDrelView* view = m_frame.GetMapView()) {
            m_frame.FocusMapView();
            view->OnKeyDown(virtualKey, 1, 0);
        }
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------ commands

void CLegendView::RegisterCommands()
{
    // The helpers capture the fields of m_dialogs by reference, and SetDialogs move-assigns into
    // those same fields, so dialogs installed later enable the commands.
    CCommandTable& c = m_commands;
    // Enabled while the work is there; without a selection they say so.
    const auto enabledWith = [](const auto& dialog) {
        return [&dialog](CCommandState& state) { state.Enable(static_cast<bool>(dialog)); };
    };
    // Enabled with an entry selected whose dialog is there.
    const auto enabledForEntry = [this](const auto& groupDialog, const auto& layerDialog) {
        return [this, &groupDialog, &layerDialog](CCommandState& state) {
            const CLayer* entry = GetActiveLayer();
            state.Enable(entry && (IsGroup(entry) ? static_cast<bool>(groupDialog) : static_cast<bool>(layerDialog)));
        };
    };
    // Enabled with a vector layer selected, while the dialog is there.
    const auto enabledForVectorLayer = [this](const auto& dialog) {
        return [this, &dialog](CCommandState& state) {
            const CLayer* entry = GetActiveLayer();
            state.Enable(dialog && entry && !IsGroup(entry) && entry->IsVectorType());
        };
    };

    c.On(kCmdProperties, [this] { EditProperties(); });
    c.OnUpdate(kCmdProperties, enabledForEntry(m_dialogs.groupProperties, m_dialogs.layerProperties));
    c.On(kCmdObjectList, [this] { ShowObjectList(); });
    c.OnUpdate(kCmdObjectList, enabledForVectorLayer(m_dialogs.objectList));
    c.On(kCmdAttributeTable, [this] {
        if (CLayer* entry = SelectedOrMessage(); entry && m_dialogs.attributeTable)
            m_dialogs.attributeTable(*entry);
    });
    c.OnUpdate(kCmdAttributeTable, enabledForVectorLayer(m_dialogs.attributeTable));
    c.On(kCmdRemove, [this] { Remove(); });
    c.OnUpdate(kCmdRemove, enabledForEntry(m_dialogs.removeGroup, m_dialogs.removeLayer));
    // Without a streets layer the command does nothing, though its update handler enables it
    // whenever the dialog exists.
    c.On(kCmdFindStreet, [this] {
        CDrelView* view = m_frame.GetMapView();
        if (!view || !m_dialogs.findStreet)
            return;
        if (CLayer* streets = m_document.GetStreetsLayer())
            m_dialogs.findStreet(*streets, *view);
    });
    c.OnUpdate(kCmdFindStreet, enabledWith(m_dialogs.findStreet));

    c.On(kCmdClassesInLegend, [this] { ToggleClasses(); });
    // Rasters and groups cannot list classes; the check mark shows the selected entry's
    // kClassesInLegend flag.
    c.OnUpdate(kCmdClassesInLegend, [this](CCommandState& state) {
        const CLayer* entry = GetActiveLayer();
        state.Enable(entry && entry->GetType() != CLayer::kRaster && !IsGroup(entry));
        state.SetCheck(entry && entry->HasFlag(CLayer::kClassesInLegend) ? 1 : 0);
    });
    c.On(kCmdOpenGroup, [this] { OpenSelectedGroup(); });
    c.On(kCmdParentGroup, [this] { GoUp(); });
    // One handler per state: kCmdGroupAllOn shows the selected entry and kCmdGroupAllOff hides it.
    for (const bool on : {true, false})
        c.On(on ? kCmdGroupAllOn : kCmdGroupAllOff, [this, on] {
            if (CLayer* entry = SelectedOrMessage())
                m_document.SetLayerVisible(entry, on);
        });

    // The standard edit commands are sent on to the map window as the layer copy and paste
    // commands.
    c.On(kCmdEditCopy, [this] { m_frame.SendToMapFrame(kCmdCopyLayer); });
    c.On(kCmdEditPaste, [this] { m_frame.SendToMapFrame(kCmdPasteLayer); });

    // Type 0 goes with kCmdAllLayers, 1 with kCmdWorkingLayers and 2 with
    // kCmdVisibleWorkingLayers; the radio mark follows the stored setting.
    for (const int type : {0, 1, 2}) {
        const int id = kCmdAllLayers + type;
        c.On(id, [this, type] { SetLegendType(type); });
        c.OnUpdate(id, [this, type](CCommandState& state) {
            state.SetRadio(m_document.Settings().legendType == type);
        });
    }
    // The flag is kept as 0 or 1 in the document's settings, so the document is marked modified.
    c.On(kCmdAutoUpdate, [this] {
        int& autoUpdate = m_document.Settings().legendAutoUpdate;
        autoUpdate = autoUpdate ? 0 : 1;
        m_document.SetModifiedFlag();
    });
    c.OnUpdate(kCmdAutoUpdate, [this](CCommandState& state) {
        state.SetCheck(m_document.Settings().legendAutoUpdate ? 1 : 0);
    });
}

void CLegendView::EditProperties()
{
    CLayer* entry = SelectedOrMessage();
    if (!entry)
        return;
    const int index = m_document.FindLayerIndex(entry);
    if (IsGroup(entry)) {
        // The dialog edits copies of the name and working flag, which are written back only on OK.
        std::string name = entry->GetName();
        bool working = entry->HasFlag(CLayer::kWorking);
        if (!m_dialogs.groupProperties || !m_dialogs.groupProperties(*entry, m_document, name, working))
            return;
        entry->SetName(name);
        entry->SetFlag(CLayer::kWorking, working);
        m_document.UpdateAllViews(MakeHint(index, kHintLayerSettings));
        m_document.SetModifiedFlag();
        return;
    }
    // Flags before and after are OR'ed so a change either way counts. A layer the dialog hides had
    // kShown before, so the map is still redrawn to clear it.
    const uint32_t before = entry->GetFlags();
    if (!m_dialogs.layerProperties || !m_dialogs.layerProperties(*entry, m_document, std::round(GetFrameMapScale())))
        return;
    const uint32_t either = before | entry->GetFlags();
    m_document.UpdateAllViews(MakeHint(index, kHintLayerSettings));
    if (either & CLayer::kInOverview)
        m_document.UpdateAllViews(kHintOverview);
    if (either & CLayer::kShown)
        m_document.UpdateAllViews(kHintRedraw);
    m_document.SetModifiedFlag();
}

void CLegendView::ShowObjectList()
{
    CLayer* entry = SelectedOrMessage();
    CDrelView* view = m_frame.GetMapView();
    if (!entry || !view || !m_dialogs.objectList)
        return;
    const int type = entry->GetType();
    // Rasters, elevation layers and groups have no objects and get a message. A layer of many
    // files first needs one file chosen, and cancelling ends the command.
    if (type == CLayer::kRaster || type == CLayer::kElevation || IsGroup(entry)) {
        AppMessageBox(kLayerHasNoObjects);
        return;
    }
    if (entry->HasFlag(CLayer::kManyFiles) && (!m_dialogs.chooseLayerFile || !m_dialogs.chooseLayerFile(*entry)))
        return;
    m_dialogs.objectList(*entry, *view);
}

void CLegendView::Remove()
{
    CLayer* entry = SelectedOrMessage();
    if (!entry)
        return;
    // The open group's own row is the way back up, not the group.
    if (entry == m_openGroup) {
        AppMessageBox(kNoLayerSelected);
        return;
    }
    // This first check covers the entry alone; choices that remove the members too are checked
    // again with true below.
    if (!m_document.CanRemoveLayer(*entry))
        return;
    if (IsGroup(entry)) {
        if (!m_dialogs.removeGroup)
            return;
        const int choice = m_dialogs.removeGroup(*entry);
        // A choice below kGroupOnly, such as -1 for cancel, or above kWithFiles ends the command.
        if (choice < kGroupOnly || choice > kWithFiles)
            return;
        if (choice != kGroupOnly && !m_document.CanRemoveLayer(*entry, true))
            return;
        // Files go only when the user says so once more.
        const bool deleteFiles = choice == kWithFiles && AskYesNo(kDeleteFilesQuestion);
        // The third argument removes the members as well for choices 1 and 2; kHintLegendRows then
        // rebuilds every legend's rows.
        m_document.RemoveLayer(entry, deleteFiles, choice != kGroupOnly, true);
        m_document.UpdateAllViews(kHintLegendRows);
        return;
    }
    bool deleteFiles = false;
    if (!m_dialogs.removeLayer || !m_dialogs.removeLayer(*entry, deleteFiles))
        return;
    // A file deletion ticked in the dialog is confirmed once more.
    if (deleteFiles)
        deleteFiles = AskYesNo(kDeleteFilesQuestion);
    m_document.RemoveLayer(entry, deleteFiles, false, true);
}

void CLegendView::ToggleClasses()
{
    CLayer* entry = SelectedOrMessage();
    if (!entry || entry->GetType() == CLayer::kRaster || IsGroup(entry))
        return;
    // The flag always flips, but views hear of it and the document is marked modified only when
    // the sublayer used at the current map scale is classified.
    entry->SetFlag(CLayer::kClassesInLegend, !entry->HasFlag(CLayer::kClassesInLegend));
    const CSublayer* sublayer = entry->GetSublayerForScale(GetFrameMapScale());
    if (sublayer && sublayer->m_kind == CSublayer::kClassified) {
        m_document.UpdateAllViews(MakeHint(m_document.FindLayerIndex(entry), kHintLayerSettings));
        m_document.SetModifiedFlag();
    }
}

void CLegendView::OpenSelectedGroup()
{
    CLayer* entry = SelectedOrMessage();
    // An entry that is not a group, or the group already open, changes nothing; with no selection
    // the user sees the message first.
    if (!IsGroup(entry) || entry == m_openGroup)
        return;
    m_openGroup = entry;
    RebuildList();
}

void CLegendView::GoUp()
{
    if (!m_openGroup)
        return;
    // Without a selection the level above the open group.
    CLayer* entry = GetActiveLayer();
    // Example: with group G open inside group P and G's own row selected, P opens; with nothing
    // selected, G's parent is used the same way, and a null parent returns the list to the top.
    m_openGroup = m_document.GetParentGroup(entry ? entry : m_openGroup);
    RebuildList();
}

void CLegendView::SetLegendType(int type)
{
    // The type is saved in the document's settings and every legend rebuilds its rows.
    m_document.Settings().legendType = type;
    m_document.UpdateAllViews(kHintLegendRows);
    m_document.SetModifiedFlag();
}
