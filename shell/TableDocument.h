#pragma once

#include "shell/ShellDocument.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDrelDoc;
class CLayer;

// The document of an attribute-table window as the application asks it:
// the layer it is bound to and the map it came from.
class ITableDocument {
public:
    virtual ~ITableDocument() = default;
    // Binds the layer's table; false when it cannot be read.
    virtual bool LoadRecords(CLayer& layer, CDrelDoc& map) = 0;
    virtual CLayer* GetLayer() const = 0;
    virtual CDrelDoc* GetSourceMap() const = 0;
    // The table file shown (code page 1257).
    virtual std::string GetTablePath() const = 0;
    // The bound layer has left its map: the document no longer acts
    // through it (GetLayer gives null) and keeps the object only while its
    // open table borrows from it.
    virtual void LayerRemoved(std::shared_ptr<const CLayer> layer) = 0;
    // Records of the table's file were written from the map: the records
    // named were changed or deleted, and any appended follow the last.
    virtual void RecordsChanged(const std::vector<int32_t>& records) = 0;
};

// The document shows the layer: bound to it, or to a table file of the
// same path (pathOfLayer, the layer's GetTablePath).
bool ShowsLayerTable(const ITableDocument& table, const CLayer& layer, const std::string& pathOfLayer);

// A layer that left its map goes to the table documents bound to it; the
// last of them to let it go deletes it, and without any it goes now.
void HandOverRemovedLayer(std::unique_ptr<CLayer> layer, const std::vector<ITableDocument*>& tables);

// A table document that only remembers what it is bound to, for as long
// as the program has no table window of its own.
class CLayerTableDocument : public CShellDocument, public ITableDocument {
public:
    bool LoadRecords(CLayer& layer, CDrelDoc& map) override;
    CLayer* GetLayer() const override { return m_layer; }
    CDrelDoc* GetSourceMap() const override { return m_map; }
    std::string GetTablePath() const override { return m_tablePath; }
    // Nothing borrowed: the layer is dropped.
    void LayerRemoved(std::shared_ptr<const CLayer>) override { m_layer = nullptr; }
    // Nothing shown.
    void RecordsChanged(const std::vector<int32_t>&) override {}

    // Tables come from layers, not from files of their own.
    bool OnOpenDocument(const std::string& path) override { return false; }
    bool OnSaveDocument(const std::string& path) override { return true; }
    bool IsModified() const override { return false; }
    void SetModifiedFlag(bool modified) override {}
    std::string GetPathName() const override { return {}; }
    void SetPathName(const std::string& path) override {}

private:
    CLayer* m_layer = nullptr;
    CDrelDoc* m_map = nullptr;
    std::string m_tablePath;
};
