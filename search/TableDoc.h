#pragma once

#include "layers/LayerReader.h"
#include "platform/CommandTarget.h"
#include "shell/TableDocument.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDbfTable;
class CFeatureSource;

// The document of an attribute-table window (template 130): the layer's
// data source, kept open through its reader for the window's lifetime,
// and the record list, the records that pass the layer's filter in table
// order. The list grows as it is read (ReadMore), so a large table opens
// without being read whole; an entry of -1 is a record deleted from the
// window. It cannot be saved: Save and Save As are disabled while it is
// active.
class CTableDoc : public CShellDocument, public ITableDocument {
public:
    CTableDoc();
    ~CTableDoc() override;

    // Opens the layer through its reader. With kNewestRecordOnly and
    // records in the table the list is the last record alone; else the
    // layer's filter is in force and the list starts empty, to be read.
    bool LoadRecords(CLayer& layer, CDrelDoc& map) override;
    // Null once the layer has left its map (LayerRemoved): the rows stay
    // readable, the commands that need the layer or the map do nothing.
    CLayer* GetLayer() const override { return m_layer; }
    CDrelDoc* GetSourceMap() const override { return m_map; }
    std::string GetTablePath() const override { return m_tablePath; }
    void LayerRemoved(std::shared_ptr<const CLayer> layer) override;

    // The map the window came from while the program has it open and it
    // holds the layer; else null.
    CDrelDoc* GetBoundMap() const;
    // Null until LoadRecords opened the layer.
    CFeatureSource* GetSource() const { return m_reader.GetSource(); }
    CDbfTable* GetTable() const;

    const std::vector<int32_t>& RecordList() const { return m_records; }
    bool IsListComplete() const { return m_complete; }
    // Appends the next records that pass the filter, at most count of
    // them; the number appended (0 at the end of the table).
    int ReadMore(int count);
    void ReadAll();
    // Entry i of the list stands for a deleted record from now on.
    void MarkDeleted(size_t i);

    // The list follows what the file holds after records were written
    // elsewhere (the map's tools and forms, another program): a record
    // named that is deleted now, or no longer passes the filter, leaves
    // the list (its entries become -1); one that passes and is not listed
    // joins the list at its end; records appended to the file are read on
    // when the list had been read to its end. The listener hears of it.
    void RecordsChanged(const std::vector<int32_t>& records) override;
    // Told after RecordsChanged, with the entries that became -1; entries
    // added follow the list's end. One listener, the grid of the window,
    // which owns it: it is told while it lives, whichever goes first.
    using CChangeListener = std::function<void(const std::vector<size_t>& gone)>;
    void SetChangeListener(std::weak_ptr<const CChangeListener> listener) { m_listener = std::move(listener); }

    // Tables come from layers, not from files of their own.
    bool OnOpenDocument(const std::string& path) override { return false; }
    bool OnSaveDocument(const std::string& path) override { return false; }
    bool IsModified() const override { return false; }
    void SetModifiedFlag(bool modified) override {}
    std::string GetPathName() const override { return {}; }
    void SetPathName(const std::string& path) override {}
    ICommandTarget* GetCommandTarget() override { return &m_commands; }

private:
    CLayerReader m_reader;
    CLayer* m_layer = nullptr;
    // A layer that left its map while the reader's source still borrows
    // its aliases, hidden fields, record list and spatial filter.
    std::shared_ptr<const CLayer> m_removedLayer;
    CDrelDoc* m_map = nullptr;
    std::string m_tablePath;
    std::vector<int32_t> m_records;
    // Where reading the list goes on: other reads of the table move its
    // scan, so the list keeps its own place.
    int m_nextRecord = 0;
    bool m_complete = true;
    bool m_newestOnly = false;
    std::weak_ptr<const CChangeListener> m_listener;
    CCommandTable m_commands;
};
