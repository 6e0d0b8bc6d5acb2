/*
 * Records what a plain table document is bound to. Matches table documents to a layer by object or
 * by table path, and hands a removed layer to the documents bound to it.
 */
#include "shell/TableDocument.h"

#include "core/FileUtil.h"
#include "layers/Layer.h"

bool CLayerTableDocument::LoadRecords(CLayer& layer, CDrelDoc& map)
{
    m_layer = &layer;
    m_map = &map;
    m_tablePath = layer.GetTablePath();
    return true;
}

bool ShowsLayerTable(const ITableDocument& table, const CLayer& layer, const std::string& pathOfLayer)
{
    // An empty layer path matches by object only, so a layer without a table file never matches
    // other path-less tables.
    return table.GetLayer() == &layer || (!pathOfLayer.empty() && EqualPathsNoCase(table.GetTablePath(), pathOfLayer));
}

void HandOverRemovedLayer(std::unique_ptr<CLayer> layer, const std::vector<ITableDocument*>& tables)
{
    if (!layer)
        return;
    // Each document given the layer may keep a copy; the layer is deleted when the last copy, this
    // one included, is released.
    const std::shared_ptr<const CLayer> removed(std::move(layer));
    for (ITableDocument* table : tables)
        if (table->GetLayer() == removed.get())
            table->LayerRemoved(removed);
}
