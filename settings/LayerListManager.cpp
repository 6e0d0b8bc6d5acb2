/*
 * Runs the layer list: which layers appear as rows, and the edits made from it (moving, grouping,
 * removing, showing, copying settings pages). The document keeps its layers in one flat order
 * where each group is followed by its members, and GetGroupSpan gives how many entries follow.
 * Level and Siblings walk one nesting level by jumping over each entry's span. The static
 * LayerListSettings decides what is listed; with groups off, the list is flat and moves are
 * refused. Edits go through Changed or set the flags, and Finish sends the gathered update hints
 * once and clears them, so it belongs after a batch of edits.
 */
#include "settings/LayerListManager.h"

#include "layers/Layer.h"
#include "mapdoc/DocumentObserver.h"
#include "mapdoc/DrelDoc.h"
#include "platform/UserServices.h"

#include <algorithm>

namespace {

enum LayerListMessage : int {
    kDifferentTypes = 1113,
    kGroupIntoItself = 1115,
    kFilterNeedsVectors = 1116,
    kDifferentScales = 1117,
    kLabelsNeedVectors = 1118,
    kDeleteFilesQuestion = 2008,
};

// Null gives false, so callers may pass an absent entry.
bool IsGroup(const CLayer* entry)
{
    return entry && entry->HasFlag(CLayer::kGroup);
}

// A raster's image depends on its flags, checked in order: field strength takes kImageRaster + 1,
// plain values + 2, otherwise kImageRaster. A raster with both flags takes + 1.
int TypeImage(const CLayer& entry)
{
    if (IsGroup(&entry))
        return kImageGroup;
    switch (entry.GetType()) {
    case CLayer::kPoint:
        return kImagePoint;
    case CLayer::kLine:
        return kImageLine;
    case CLayer::kArea:
        return kImageArea;
    case CLayer::kTrack:
        return kImageTrack;
    case CLayer::kElevation:
        return kImageElevation;
    case CLayer::kRaster:
        if (entry.HasFlag(CLayer::kFieldStrength))
            return kImageRaster + 1;
        return entry.HasFlag(CLayer::kPlainValues) ? kImageRaster + 2 : kImageRaster;
    default:
        return kImageNone;
    }
}

// Groups answer to the groups switch whatever their type. Any type not named here is never listed.
bool TypeListed(const CLayer& entry, const CLayerListSettings& s)
{
    if (IsGroup(&entry))
        return s.groups;
    switch (entry.GetType()) {
    case CLayer::kPoint:
        return s.points;
    case CLayer::kLine:
        return s.lines;
    case CLayer::kArea:
        return s.areas;
    case CLayer::kTrack:
        return s.tracks;
    case CLayer::kRaster:
        return s.rasters;
    case CLayer::kElevation:
        return s.elevations;
    default:
        return false;
    }
}

} // namespace

bool CLayerListSettings::AllTypes() const
{
    return groups && points && lines && areas && tracks && rasters && elevations;
}

// Sets or clears every type switch at once; the visible and invisible switches are left alone.
void CLayerListSettings::SetAllTypes(bool on)
{
    groups = points = lines = areas = tracks = rasters = elevations = on;
}

// A function-local static shared by every manager for the rest of the run.
CLayerListSettings& LayerListSettings()
{
    static CLayerListSettings settings;
    return settings;
}

// An active layer not in the document becomes null. With groups on, the list starts inside the
// group that holds the active layer.
CLayerListManager::CLayerListManager(CDrelDoc& document, CLayer* active)
    : m_document(document), m_active(document.FindLayerIndex(active) >= 0 ? active : nullptr)
{
    if (LayerListSettings().groups)
        m_openGroup = document.GetParentGroup(m_active);
}

// The type switch is checked first. A partly visible group then passes whatever the visible and
// invisible switches say; other entries need the switch that matches their kShown flag.
bool CLayerListManager::Listed(const CLayer& entry) const
{
    const CLayerListSettings& s = LayerListSettings();
    if (!TypeListed(entry, s))
        return false;
    // A group partly shown is both.
    if (IsGroup(&entry) && entry.HasFlag(CLayer::kPartlyVisibleGroup))
        return true;
    return entry.HasFlag(CLayer::kShown) ? s.visible : s.invisible;
}

// The entries directly in the open group, or at top level when none is open. With layers [G, a, b,
// c] and G spanning 2, the walk takes G at 0, jumps 1 + 2 to index 3, and takes c.
std::vector<CLayer*> CLayerListManager::Level() const
{
    std::vector<CLayer*> level;
    int first = 0, end = m_document.GetLayerCount();
    if (m_openGroup) {
        first = m_document.FindLayerIndex(m_openGroup) + 1;
        end = first + m_document.GetGroupSpan(m_openGroup);
    }
    for (int index = first; index < end; index += 1 + m_document.GetGroupSpan(m_document.GetLayer(index)))
        level.push_back(m_document.GetLayer(index));
    return level;
}

// With groups off, every layer is listed flat, members included. With groups on, only the open
// level is listed, headed by a "[..]" row for the open group that skips the filters.
std::vector<CLayerListRow> CLayerListManager::Rows() const
{
    std::vector<CLayer*> entries;
    const bool groups = LayerListSettings().groups;
    if (groups) {
        entries = Level();
    } else {
        for (int i = 0; i < m_document.GetLayerCount(); ++i)
            entries.push_back(m_document.GetLayer(i));
    }
    std::vector<CLayerListRow> rows;
    const auto add = [&](CLayer& entry, bool open) {
        CLayerListRow row;
        row.entry = &entry;
        row.openGroup = open;
        // 2 for a partly visible group, 1 for shown, 0 for hidden.
        row.check = IsGroup(&entry) && entry.HasFlag(CLayer::kPartlyVisibleGroup) ? 2
                    : entry.HasFlag(CLayer::kShown)                               ? 1
                                                                                  : 0;
        row.filterImage = entry.GetFilter().empty() ? kImageNone : kImageFilter;
        row.activeImage = &entry == m_active ? kImageActive : kImageNone;
        row.typeImage = open ? kImageOpenGroup : TypeImage(entry);
        // For a group "Roads": "[..] - Roads" when it is the open group, "[Roads]" when it is
        // closed; other layers show their bare name.
        row.text = open ? "[..] - " + entry.GetName() : IsGroup(&entry) ? "[" + entry.GetName() + "]" : entry.GetName();
        rows.push_back(std::move(row));
    };
    if (groups && m_openGroup)
        add(*m_openGroup, true);
    for (CLayer* entry : entries)
        if (Listed(*entry))
            add(*entry, false);
    return rows;
}

// Ignored unless the entry is a group of this document and groups are listed.
void CLayerListManager::OpenGroup(CLayer* group)
{
    if (IsGroup(group) && LayerListSettings().groups && m_document.FindLayerIndex(group) >= 0)
        m_openGroup = group;
}

void CLayerListManager::GoUp()
{
    m_openGroup = m_document.GetParentGroup(m_openGroup);
}

// The same walk as Level, but over the level that holds entry, so entry itself is among the
// results.
std::vector<CLayer*> CLayerListManager::Siblings(const CLayer* entry) const
{
    std::vector<CLayer*> siblings;
    const CLayer* parent = m_document.GetParentGroup(entry);
    int first = 0, end = m_document.GetLayerCount();
    if (parent) {
        first = m_document.FindLayerIndex(parent) + 1;
        end = first + m_document.GetGroupSpan(parent);
    }
    for (int index = first; index < end; index += 1 + m_document.GetGroupSpan(m_document.GetLayer(index)))
        siblings.push_back(m_document.GetLayer(index));
    return siblings;
}

// Drops nulls, repeats, the open group itself and layers not in the document, then sorts by
// document position so moves and removals run in layer order.
std::vector<CLayer*> CLayerListManager::Movable(const std::vector<CLayer*>& selection) const
{
    std::vector<CLayer*> movable;
    for (CLayer* entry : selection)
        if (entry && entry != m_openGroup && m_document.FindLayerIndex(entry) >= 0 &&
            std::find(movable.begin(), movable.end(), entry) == movable.end())
            movable.push_back(entry);
    std::sort(movable.begin(), movable.end(), [this](const CLayer* a, const CLayer* b) {
        return m_document.FindLayerIndex(a) < m_document.FindLayerIndex(b);
    });
    return movable;
}

// Refused with groups off. Only the selection's leading end is checked: the first entry for up,
// the last for down. The move is allowed unless that entry already sits at that end of its level.
bool CLayerListManager::CanMove(const std::vector<CLayer*>& selection, bool up) const
{
    const std::vector<CLayer*> movable = Movable(selection);
    if (!LayerListSettings().groups || movable.empty())
        return false;
    const CLayer* end = up ? movable.front() : movable.back();
    const std::vector<CLayer*> siblings = Siblings(end);
    return !siblings.empty() && (up ? siblings.front() : siblings.back()) != end;
}

void CLayerListManager::Move(const std::vector<CLayer*>& selection, bool up)
{
    if (!CanMove(selection, up))
        return;
    std::vector<CLayer*> movable = Movable(selection);
    // The one nearest the end goes first, so the others follow as a block.
    if (!up)
        std::reverse(movable.begin(), movable.end());
    for (CLayer* entry : movable) {
        const std::vector<CLayer*> siblings = Siblings(entry);
        const auto at = std::find(siblings.begin(), siblings.end(), entry);
        // An entry already at the end of its own level is skipped. Selected entries in other
        // levels move within their own level.
        if (at == siblings.end() || (up ? at == siblings.begin() : at + 1 == siblings.end()))
            continue;
        // The entry goes beside its neighbouring sibling; the third argument is true for downward
        // moves.
        m_document.MoveLayer(entry, up ? *(at - 1) : *(at + 1), !up);
        Changed(*entry);
    }
}

// Returns how many entries were moved; refused entries are skipped with a warning.
int CLayerListManager::MoveInto(const std::vector<CLayer*>& selection, CLayer* group)
{
    int moved = 0;
    for (CLayer* entry : Movable(selection)) {
        const int from = m_document.FindLayerIndex(entry);
        // Indexes are read again for each entry, because earlier moves shift positions. A null
        // group gives -1.
        const int to = group ? m_document.FindLayerIndex(group) : -1;
        // A group cannot go into itself or any of its members: the target index lies in [from,
        // from + span]. A group at 4 spanning 3 cannot go into the layer at 6.
        if (IsGroup(entry) && group && to >= from && to <= from + m_document.GetGroupSpan(entry)) {
            AppMessageBox(kGroupIntoItself, MB_OK | MB_ICONWARNING);
            continue;
        }
        if (m_document.MoveLayerIntoGroup(entry, group)) {
            Changed(*entry);
            ++moved;
        }
    }
    return moved;
}

void CLayerListManager::Remove(const std::vector<CLayer*>& selection, bool withMembers, bool deleteFiles)
{
    // Files go only when the user says so once more.
    if (deleteFiles)
        deleteFiles = AskYesNo(kDeleteFilesQuestion);
    // Reversing the sorted list means a group's members come before the group.
    std::vector<CLayer*> removed = Movable(selection);
    // From the last: the members of a group go before the group does.
    std::reverse(removed.begin(), removed.end());
    for (CLayer* entry : removed) {
        const int index = m_document.FindLayerIndex(entry);
        if (!m_document.CanRemoveLayer(*entry, withMembers))
            continue;
        // The active layer's index is read again each time, since removals shift indexes. When it
        // falls in the removed range, the active layer is cleared.
        const int active = m_document.FindLayerIndex(m_active);
        // The range covers the entry and, when members go too, its span: a group at 2 spanning 3
        // covers 2 to 5.
        const int last = index + (IsGroup(entry) && withMembers ? m_document.GetGroupSpan(entry) : 0);
        if (active >= index && active <= last)
            m_active = nullptr;
        // The flags are read before RemoveLayer, while the entry is still in the document.
        m_shownChanged = m_shownChanged || entry->HasFlag(CLayer::kShown);
        m_overviewChanged = m_overviewChanged || entry->HasFlag(CLayer::kInOverview);
        m_document.RemoveLayer(entry, deleteFiles, withMembers, false);
    }
}

// Entries not in the document are ignored; any other call marks the view for a redraw, even when
// the visibility was already as asked.
void CLayerListManager::SetShown(CLayer* entry, bool shown)
{
    if (m_document.FindLayerIndex(entry) < 0)
        return;
    m_document.SetLayerVisible(entry, shown);
    m_shownChanged = true;
}

// The first selected layer is the pattern. A refusal shows its warning and returns false; the
// symbol page for a group gives false with no message.
bool CLayerListManager::CanEditPages(ELayerListPages pages, const std::vector<CLayer*>& selection) const
{
    if (selection.empty() || !selection.front())
        return false;
    const CLayer& first = *selection.front();
    const auto all = [&selection](auto rule) {
        return std::all_of(selection.begin(), selection.end(), [&rule](const CLayer* entry) { return rule(*entry); });
    };
    const auto refuse = [](int message) {
        AppMessageBox(message, MB_OK | MB_ICONWARNING);
        return false;
    };
    const auto vector = [](const CLayer& entry) { return !IsGroup(&entry) && entry.IsVectorType(); };
    const auto sameType = [&first](const CLayer& entry) {
        return IsGroup(&entry) == IsGroup(&first) && entry.GetType() == first.GetType();
    };
    switch (pages) {
    case ELayerListPages::kSymbol:
        if (IsGroup(&first))
            return false;
        // refuse runs only when the rule fails, and its false becomes the answer.
        return all(sameType) || refuse(kDifferentTypes);
    case ELayerListPages::kLabels:
        if (!all(vector))
            return refuse(kLabelsNeedVectors);
        if (!all(sameType))
            return refuse(kDifferentTypes);
        // Labels also need every layer's sublayer scales to match the first layer's.
        return all([&first](const CLayer& entry) { return first.SublayerScalesMatch(entry); }) ||
               refuse(kDifferentScales);
    case ELayerListPages::kFilter:
        return all(vector) || refuse(kFilterNeedsVectors);
    case ELayerListPages::kNotes:
        return true;
    }
    return false;
}

// Copies the chosen page from the first selected layer to each of the others, skipping nulls and
// repeats of the first. Types are not checked here; CanEditPages holds those rules.
void CLayerListManager::CopyPages(ELayerListPages pages, const std::vector<CLayer*>& selection)
{
    if (selection.empty() || !selection.front())
        return;
    const CLayer& first = *selection.front();
    for (CLayer* other : selection) {
        if (!other || other == &first)
            continue;
        switch (pages) {
        case ELayerListPages::kSymbol:
            first.CopySublayers(*other);
            break;
        case ELayerListPages::kLabels:
            first.CopySublayerLabels(*other);
            break;
        case ELayerListPages::kFilter:
            other->SetFilter(first.GetFilter());
            break;
        case ELayerListPages::kNotes:
            other->SetNotes(first.GetNotes());
            break;
        }
        Changed(*other);
    }
    // The first layer is reported as well, though only the others were written.
    Changed(*selection.front());
}

// Sends a settings hint for the entry's index and marks the document modified. The entry's shown
// and overview flags decide whether Finish must redraw or refresh the overview.
void CLayerListManager::Changed(CLayer& entry)
{
    m_document.UpdateAllViews(MakeHint(m_document.FindLayerIndex(&entry), kHintLayerSettings));
    m_document.SetModifiedFlag();
    m_shownChanged = m_shownChanged || entry.HasFlag(CLayer::kShown);
    m_overviewChanged = m_overviewChanged || entry.HasFlag(CLayer::kInOverview);
}

// The legend rows are refreshed on every call; the overview and the redraw only when a change
// touched them.
void CLayerListManager::Finish()
{
    m_document.UpdateAllViews(kHintLegendRows);
    if (m_overviewChanged)
        m_document.UpdateAllViews(kHintOverview);
    if (m_shownChanged)
        m_document.UpdateAllViews(kHintRedraw);
    m_shownChanged = m_overviewChanged = false;
}
