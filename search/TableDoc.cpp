/*
 * Backs an attribute-table window with a reader that holds the layer's source open and a list of
 * record numbers grown lazily by ReadMore from m_nextRecord. LoadRecords resets the list and opens
 * the layer. LayerRemoved drops the layer pointer but keeps the layer alive in m_removedLayer
 * while the source borrows from it. RecordsChanged rereads the header after outside writes, drops
 * entries whose records no longer show, appends records that now show, reads on past appended
 * records, and tells the grid's listener which entries went.
 */
#include "search/TableDoc.h"

#include "core/DbfEngine.h"
#include "core/DbfTable.h"
#include "core/Expr.h"
#include "layers/FeatureSource.h"
#include "layers/Layer.h"
#include "mapdoc/DocumentHost.h"
#include "mapdoc/DrelDoc.h"
#include "res/CommandIds.h"

#include <algorithm>
#include <climits>

CTableDoc::CTableDoc()
{
    // Both save commands stay disabled in every state.
    const auto disabled = [](CCommandState& state) { state.Enable(false); };
    m_commands.OnUpdate(kCmdFileSave, disabled);
    m_commands.OnUpdate(kCmdFileSaveAs, disabled);
}

CTableDoc::~CTableDoc() = default;

bool CTableDoc::LoadRecords(CLayer& layer, CDrelDoc& map)
{
    m_records.clear();
    m_nextRecord = 0;
    m_complete = true;
    m_newestOnly = false;
    const bool opened = m_reader.OpenLayer(&layer);
    // The source borrowed from the earlier layer is closed now.
    m_removedLayer.reset();
    if (!opened)
        return false;
    m_layer = &layer;
    m_map = &map;
    m_tablePath = layer.GetTablePath();
    const int count = GetTable()->GetRecordCount();
    m_newestOnly = layer.HasFlag(CLayer::kNewestRecordOnly);
    // Example: a newest-only layer with 10 records lists record 9 alone and is complete; without
    // the flag, a table with records starts empty and incomplete.
    if (m_newestOnly && count > 0)
        m_records.push_back(count - 1);
    else
        m_complete = count == 0;
    return true;
}

void CTableDoc::LayerRemoved(std::shared_ptr<const CLayer> layer)
{
    if (layer.get() != m_layer)
        return;
    m_removedLayer = std::move(layer);
    m_layer = nullptr;
}

CDbfTable* CTableDoc::GetTable() const
{
    CFeatureSource* source = m_reader.GetSource();
    return source ? &source->GetTable() : nullptr;
}

CDrelDoc* CTableDoc::GetBoundMap() const
{
    if (!m_map || !m_layer)
        return nullptr;
    const std::vector<CDrelDoc*> open = DocumentHost().GetOpenMaps();
    // m_map is only compared, not used, until it is found among the maps the host still has open.
    if (std::find(open.begin(), open.end(), m_map) == open.end())
        return nullptr;
    return m_map->FindLayerIndex(m_layer) >= 0 ? m_map : nullptr;
}

int CTableDoc::ReadMore(int count)
{
    CDbfTable* table = GetTable();
    if (m_complete || !table || count <= 0)
        return 0;
    int added = 0;
    table->SetPosition(m_nextRecord);
    while (added < count) {
        if (!table->NextRecord()) {
            m_complete = true;
            break;
        }
        m_records.push_back(table->GetCurrentRecord());
        // The place moves past each listed record, so records the filter skipped are not scanned
        // again.
        m_nextRecord = table->GetCurrentRecord() + 1;
        ++added;
    }
    return added;
}

void CTableDoc::ReadAll()
{
    // The loop runs until a call appends nothing.
    while (ReadMore(INT_MAX) > 0) {
    }
}

void CTableDoc::MarkDeleted(size_t i)
{
    // An index out of range is ignored.
    if (i < m_records.size())
        m_records[i] = -1;
}

void CTableDoc::RecordsChanged(const std::vector<int32_t>& records)
{
    CDbfTable* table = GetTable();
    if (!table)
        return;
    // What this table read or counted before may be stale: the file was
    // written through another handle.
    const int countBefore = table->GetRecordCount();
    DbfRefreshHeader(*table->GetHandle());
    table->Reread();
    const int count = table->GetRecordCount();

    std::vector<int32_t> changed(records);
    std::sort(changed.begin(), changed.end());
    // Sorting and removing duplicates lets each list entry be matched by binary search and each
    // record be handled once.
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    // The entries that show each record named.
    std::vector<std::vector<size_t>> entries(changed.size());
    for (size_t i = 0; i < m_records.size(); ++i)
        if (const auto it = std::lower_bound(changed.begin(), changed.end(), m_records[i]);
            m_records[i] >= 0 && it != changed.end() && *it == m_records[i])
            entries[static_cast<size_t>(it - changed.begin())].push_back(i);

    std::vector<size_t> gone;
    const auto drop = [&](size_t i) {
        m_records[i] = -1;
        gone.push_back(i);
    };
    for (size_t k = 0; k < changed.size(); ++k) {
        const int32_t record = changed[k];
        CExpr* filter = table->GetFilter();
        // A record shows when it lies within the table, can be reached, is not deleted and passes
        // the filter evaluated at that record.
        const bool shown = record >= 0 && record < count && table->GoToRecord(record) && !table->IsDeleted() &&
                           (!filter || filter->EvalBool());
        if (!shown) {
            for (const size_t i : entries[k])
                drop(i);
            continue;
        }
        // Records not read yet come in their turn.
        const bool read = record < m_nextRecord || (m_complete && record < countBefore);
        if (entries[k].empty() && !m_newestOnly && read)
            m_records.push_back(record);
    }

    if (m_newestOnly) {
        // The list is the newest record alone.
        if (count > countBefore) {
            for (size_t i = 0; i < m_records.size(); ++i)
                if (m_records[i] >= 0)
                    drop(i);
            // The last record replaces every live entry, and the entries that became -1 reach the
            // listener.
            m_records.push_back(count - 1);
        }
    } else if (m_complete && count > countBefore) {
        // Reading resumes at the old end at the earliest, and m_nextRecord never moves back.
        m_nextRecord = std::max(m_nextRecord, countBefore);
        m_complete = false;
        ReadAll();
    }
    // The weak pointer lets the grid go first; a listener that has died is skipped.
    if (const auto listener = m_listener.lock())
        (*listener)(gone);
}
