/*
 * Gives the map document its way to layer data files through one replaceable global.
 * CLayerFileAccess reads the real files: vector files through the layer reader, grid headers
 * through CGridFile, and picture extents through ReadRasterExtent; extents and deletion are left
 * to the layer. SetLayerDataAccess installs another implementation, and LayerDataAccess returns
 * that one, or the file reader when none is installed.
 */
#include "mapdoc/LayerDataAccess.h"

#include "layers/FeatureSource.h"
#include "layers/GridFile.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "layers/RasterExtentReader.h"

namespace {

// The data files themselves.
class CLayerFileAccess : public ILayerDataAccess {
public:
    bool ReadVectorFileInfo(const std::string& path, CVectorFileInfo& info) override
    {
        CLayerReader reader;
        if (!reader.Open(path))
            return false;
        CFeatureSource& source = *reader.GetSource();
        info.geometryKind = source.GetShapeType();
        info.firstField = source.GetTable().GetFieldName(0);
        // A layer without objects yet must not be passed over when they come.
        if (!source.GetExtent(info.extent) || !info.extent.IsValid())
            info.extent = CLayer::kUnboundedExtent;
        return true;
    }
    bool ReadRasterExtent(const std::string& path, CMapRect& extent) override
    {
        return ::ReadRasterExtent(path, extent);
    }
    bool ReadGridInfo(const std::string& path, CMapRect& extent, int& cellKind) override
    {
        CGridFile grid;
        // A grid whose bounds cannot be read fails like one that will not open, and cellKind is
        // then left untouched.
        if (!grid.Open(path) || !grid.GetBounds(extent))
            return false;
        cellKind = grid.GetCellType();
        return true;
    }
    bool ComputeLayerExtent(CLayer& layer, CMapRect& extent, const CCoordConverter* toMap) override
    {
        return layer.GetExtent(extent, toMap);
    }
    bool DeleteLayerFiles(CLayer& layer) override { return layer.DeleteFiles(); }
};

// This default lives for the whole program, so LayerDataAccess always has an object to return.
CLayerFileAccess g_files;
// This pointer is not owned; an installed implementation must outlive its installation.
ILayerDataAccess* g_access = nullptr;

} // namespace

ILayerDataAccess& LayerDataAccess()
{
    // A null pointer falls back to reading the files.
    return g_access ? *g_access : g_files;
}

void SetLayerDataAccess(ILayerDataAccess* access)
{
    g_access = access;
}
