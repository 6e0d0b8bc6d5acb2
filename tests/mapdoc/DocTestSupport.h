/*
 * Recording implementations of the document's observer, host, administrative-search, layer-data
 * and extension interfaces, plus builders for layers, groups and layer-name lists used by the
 * CDrelDoc tests. The host, layer data and extension install themselves as process-wide hooks in
 * their constructors and clear them in their destructors, so tests declare them before the
 * document to keep them live for its whole life. Host, admin search and extension append to one
 * shared CCallLog, so a test can compare the order of calls across all three. The fakes answer
 * from public fields that a test sets before acting and read back afterwards.
 */
#pragma once

#include "layers/Layer.h"
#include "mapdoc/DocumentHost.h"
#include "mapdoc/DocumentObserver.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/ExtensionHooks.h"
#include "mapdoc/LayerDataAccess.h"
#include "platform/Codepage.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

// One log that the host, the extension and the administrative-search
// settings below all write to, so tests see the order of the calls.
using CCallLog = std::vector<std::string>;

// A view that records every hint.
class CHintRecorder : public IDocumentObserver {
public:
    // Registers with the document on construction and unregisters in the destructor, so the
    // document must outlive the recorder.
    explicit CHintRecorder(CDrelDoc& document) : m_document(document) { document.AddObserver(this); }
    ~CHintRecorder() override { m_document.RemoveObserver(this); }
    // Appends every hint in arrival order; the document argument is not used.
    void OnUpdate(CDrelDoc&, uint32_t hint) override { hints.push_back(hint); }

    std::vector<uint32_t> hints;

private:
    CDrelDoc& m_document;
};

// Logs each call with its ini path into the shared log; Save reports success every time.
class CRecordingAdminSearch : public IAdminSearchSettings {
public:
    explicit CRecordingAdminSearch(CCallLog& log) : m_log(log) {}
    void Load(const std::string& iniPath) override { m_log.push_back("admin load " + iniPath); }
    bool Save(const std::string& iniPath) override
    {
        m_log.push_back("admin save " + iniPath);
        return true;
    }
    void FillCounties(CDrelDoc&) override { m_log.push_back("admin counties"); }

private:
    CCallLog& m_log;
};

// The application around the document, answering from its members.
// Installed for its lifetime.
class CRecordingHost : public IDocumentHost {
public:
    explicit CRecordingHost(CCallLog& log) : m_log(log) { SetDocumentHost(this); }
    ~CRecordingHost() override { SetDocumentHost(nullptr); }

    // Returns null unless withAdminSearch is set, so tests can also run documents that have no
    // admin-search settings.
    std::unique_ptr<IAdminSearchSettings> CreateAdminSearchSettings(CDrelDoc&) override
    {
        return withAdminSearch ? std::make_unique<CRecordingAdminSearch>(m_log) : nullptr;
    }
    bool HasAdminSearchBar() const override { return adminSearchBar; }
    CLayer* GetOpenLegendGroup(const CDrelDoc&) override { return openGroup; }
    void FillPlacesBox(CDrelDoc&, const std::vector<std::string>& names) override
    {
        placesBox = names;
        m_log.push_back("places box");
    }
    void OnDocumentDestroyed(CDrelDoc&) override { m_log.push_back("destroyed"); }
    std::vector<CDrelDoc*> GetOpenMaps() override { return openMaps; }
    void SetCoordinateText(const std::string& text) override { coordinateText = text; }
    // Decided by object identity, not by name: only the exact object stored in editedLayer counts
    // as edited.
    bool IsLayerBeingEdited(const CLayer& layer) override { return &layer == editedLayer; }
    // Logs every request. When editsEnd is true and this is the edited layer, editedLayer is
    // cleared, so a later IsLayerBeingEdited returns false. The result is editsEnd, whatever the
    // layer.
    bool LeaveLayerEdits(const CLayer& layer) override
    {
        m_log.push_back("leave edits " + layer.GetName());
        if (editsEnd && &layer == editedLayer)
            editedLayer = nullptr;
        return editsEnd;
    }
    bool IsAttributeTableOpen(const CLayer& layer) override { return &layer == layerWithTable; }
    void CloseTableDocuments(CDrelDoc&) override { m_log.push_back("close tables"); }
    // Setting toolsMayBeLeft to false lets a test make leaving the tools, and so closing, fail.
    bool CanLeaveTools(CDrelDoc&) override
    {
        m_log.push_back("leave tools");
        return toolsMayBeLeft;
    }
    // Answers true after logging, so the save question never stops a close.
    bool SaveModifiedDocument(CDrelDoc&) override
    {
        m_log.push_back("save question");
        return true;
    }

    bool withAdminSearch = false;
    bool adminSearchBar = false;
    CLayer* openGroup = nullptr;
    const CLayer* editedLayer = nullptr;
    // Whether the edit of editedLayer ends when asked to (else it stays).
    bool editsEnd = false;
    const CLayer* layerWithTable = nullptr;
    bool toolsMayBeLeft = true;
    std::vector<std::string> placesBox;
    std::string coordinateText;
    std::vector<CDrelDoc*> openMaps;

private:
    CCallLog& m_log;
};

// Data files that exist only as entries of its tables. Installed for its lifetime.
class CFakeLayerData : public ILayerDataAccess {
public:
    CFakeLayerData() { SetLayerDataAccess(this); }
    ~CFakeLayerData() override { SetLayerDataAccess(nullptr); }

    bool ReadVectorFileInfo(const std::string& path, CVectorFileInfo& info) override
    {
        return Find(vectorFiles, path, info);
    }
    bool ReadRasterExtent(const std::string& path, CMapRect& extent) override
    {
        return Find(pictures, path, extent);
    }
    // The stored pair is copied out only on a hit; on a miss, extent and cellKind keep the
    // caller's values.
    bool ReadGridInfo(const std::string& path, CMapRect& extent, int& cellKind) override
    {
        std::pair<CMapRect, int> grid;
        if (!Find(grids, path, grid))
            return false;
        std::tie(extent, cellKind) = grid;
        return true;
    }
    // Records every layer name asked for, found or not, so tests can check which layers had their
    // extent recomputed. The converter is ignored.
    bool ComputeLayerExtent(CLayer& layer, CMapRect& extent, const CCoordConverter*) override
    {
        extentsAsked.push_back(layer.GetName());
        return Find(layerExtents, layer.GetName(), extent);
    }
    // Records the name and reports success without touching any file.
    bool DeleteLayerFiles(CLayer& layer) override
    {
        deleted.push_back(layer.GetName());
        return true;
    }

    std::map<std::string, CVectorFileInfo> vectorFiles;
    std::map<std::string, CMapRect> pictures;
    std::map<std::string, std::pair<CMapRect, int>> grids;
    std::map<std::string, CMapRect> layerExtents; // by layer name
    std::vector<std::string> extentsAsked;
    std::vector<std::string> deleted;

private:
    // Copies the entry into value and returns true. For an absent key it returns false and leaves
    // value unchanged.
    template <class T>
    static bool Find(const std::map<std::string, T>& table, const std::string& key, T& value)
    {
        auto it = table.find(key);
        if (it == table.end())
            return false;
        value = it->second;
        return true;
    }
};

// Converts a UTF-8 literal to code page 1257; tests wrap literals that hold non-ASCII letters in
// it.
inline std::string Cp(const char* utf8)
{
    return Utf8ToCp1257(utf8);
}

// A plain layer of the type with the flags.
inline std::unique_ptr<CLayer> MakeLayer(const std::string& name, int type = CLayer::kPoint,
                                         uint32_t flags = CLayer::kDefaultFlags)
{
    // The data path is derived from the name: "Roads" gives C:\data\Roads.gdb, so layers with
    // equal names also share a path.
    auto layer = std::make_unique<CLayer>(name, "C:\\data\\" + name + ".gdb", type);
    layer->SetFlags(flags);
    return layer;
}

// A group entry with its direct member count, as the legend makes it.
inline std::unique_ptr<CLayer> MakeGroup(const std::string& name, int members, uint32_t flags = 0)
{
    // A group has an empty path and type -1. kGroup and kWorking are always set, and any extra
    // flags are ORed in.
    auto group = std::make_unique<CLayer>(name, "", -1);
    group->SetFlags(CLayer::kGroup | CLayer::kWorking | flags);
    group->SetMemberCount(members);
    return group;
}

// The names of the document's layers in list order.
inline std::vector<std::string> LayerNames(const CDrelDoc& document)
{
    // Walks indices 0 to GetLayerCount()-1, so the result follows the document's list order.
    std::vector<std::string> names;
    for (int i = 0; i < document.GetLayerCount(); ++i)
        names.push_back(document.GetLayer(i)->GetName());
    return names;
}

// An extension that logs the document hooks. Installed for its lifetime.
class CLoggingExtension : public CExtensionHooks {
public:
    explicit CLoggingExtension(CCallLog& log) : m_log(log) { SetExtension(this); }
    ~CLoggingExtension() override { SetExtension(nullptr); }
    void OnNewDocument(CDrelDoc*) override { m_log.push_back("extension new"); }
    // The log entry is written before whileOpening runs, so entries made by a test's callback come
    // after it.
    void OnOpenDocument(CDrelDoc* document, const std::string& path) override
    {
        m_log.push_back("extension open " + path);
        if (whileOpening)
            whileOpening(*document);
    }
    void OnSaveDocument(CDrelDoc* document, const std::string& path) override
    {
        m_log.push_back("extension save " + path);
        if (whileSaving)
            whileSaving(*document);
    }

    // Optional callbacks run during open and save; empty ones are skipped.
    std::function<void(CDrelDoc&)> whileOpening;
    std::function<void(CDrelDoc&)> whileSaving;

private:
    CCallLog& m_log;
};
