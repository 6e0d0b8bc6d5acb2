/*
 * Tests how the map reads layer data straight from files: vector file summaries, grid headers and
 * picture extents through the layer data access service, then the document adding, measuring and
 * deleting real layers. Each test builds its files in a temporary folder and records user
 * messages, so that failures that should stay silent can be checked. Layers with no stored extent
 * (empty layers, tracks and coordinate tables) are checked to report kUnboundedExtent. Their
 * extent is then worked out from the file again each time it is asked for. Pictures take their
 * place from a world file, or from their pixel grid when there is none.
 */
#include "mapdoc/LayerDataAccess.h"

#include "layers/DtmLayer.h"
#include "layers/RasterExtentReader.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/MapSettings.h"
#include "platform/Path.h"
#include "tests/layers/LayerFileSupport.h"
#include "tests/layers/GridTestSupport.h"
#include "tests/render/PictureFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

namespace {

// Writes a line layer holding one object for each coordinate string and returns its path. The
// points "0 0, 2 1" and "1 3, 4 2" give the extent (0, 3, 4, 0) that later checks expect.
std::string MakeLines(const CTempDir& dir, const std::string& name, const std::vector<std::string>& lines)
{
    const std::string path = dir.File(name);
    CGdbSource source;
    MakeShapeLayer(source, path, CFeatureSource::kLine, lines);
    return path;
}

// A field-strength grid of 3 x 2 cells from (10, 50) with its first row the northern one.
std::string MakeGrid(const CTempDir& dir, const std::string& name)
{
    // The expected extent (10, 50, 12, 49) runs across 3 columns as x 10 to 12 and 2 rows as y 50
    // down to 49, one unit a cell.
    const std::vector<unsigned char> bytes = NorthFirstGrid(CGridFile::kHundredths, 3, 2, {1, 2, 3, 4, 5, 6}).Bytes();
    const std::string path = dir.File(name);
    WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

// Installs itself as the raster extent reader for its lifetime and removes itself on destruction.
// Until one exists, the default reader answers picture extents.
class COnePicture : public IRasterExtentReader {
public:
    COnePicture() { SetRasterExtentReader(this); }
    ~COnePicture() override { SetRasterExtentReader(nullptr); }
    bool ReadRasterExtent(const std::string& path, CMapRect& extent) override
    {
        extent = CMapRect(1, 2, 3, 0);
        // The extent is fixed, but success depends only on the file existing.
        return PathExists(path);
    }
};

} // namespace

TEST(LayerDataAccess, VectorFilesAreReadThroughTheLayerReader)
{
    CScriptedUserServices user;
    CTempDir dir;
    ILayerDataAccess& data = LayerDataAccess();
    CVectorFileInfo info;
    // One call gives the geometry kind, the first attribute field and the union of both lines'
    // points.
    ASSERT_TRUE(data.ReadVectorFileInfo(MakeLines(dir, "keliai.gdb", {"0 0, 2 1", "1 3, 4 2"}), info));
    EXPECT_EQ(info.geometryKind, CLayer::kLine);
    EXPECT_EQ(info.firstField, "Name");
    EXPECT_EQ(info.extent, CMapRect(0, 3, 4, 0));

    // A layer without objects is never passed over once it gets some.
    CGdbSource empty;
    ASSERT_TRUE(empty.Create(dir.File("tuscias.gdb"), CFeatureSource::kArea, nullptr));
    empty.Close();
    ASSERT_TRUE(data.ReadVectorFileInfo(dir.File("tuscias.gdb"), info));
    EXPECT_EQ(info.geometryKind, CLayer::kArea);
    EXPECT_EQ(info.firstField, "Id");
    // With no objects there is no extent to store, so the unbounded marker is reported instead.
    EXPECT_EQ(info.extent, CLayer::kUnboundedExtent);

    // A missing file fails, and so does a path with the .shx extension.
    EXPECT_FALSE(data.ReadVectorFileInfo(dir.File("nera.gdb"), info));
    EXPECT_FALSE(data.ReadVectorFileInfo(dir.File("keliai.shx"), info));
}

TEST(LayerDataAccess, GridHeadersAndPictureExtents)
{
    CScriptedUserServices user;
    CTempDir dir;
    ILayerDataAccess& data = LayerDataAccess();
    CMapRect extent;
    // Starts at -1 so the check proves that ReadGridInfo wrote it.
    int cellKind = -1;
    ASSERT_TRUE(data.ReadGridInfo(MakeGrid(dir, "lauko.rmp"), extent, cellKind));
    EXPECT_EQ(extent, CMapRect(10, 50, 12, 49));
    EXPECT_EQ(cellKind, CGridFile::kHundredths);
    // The failed read is the only one to reach the user, as the single message 1007.
    EXPECT_FALSE(data.ReadGridInfo(dir.File("nera.rmp"), extent, cellKind));
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1007});

    WriteWholeFile(dir.File("foto.tif"), "II*");
    // Three header bytes alone do not satisfy the default reader.
    EXPECT_FALSE(data.ReadRasterExtent(dir.File("foto.tif"), extent)) << "not a picture";
    COnePicture pictures;
    ASSERT_TRUE(data.ReadRasterExtent(dir.File("foto.tif"), extent));
    EXPECT_EQ(extent, CMapRect(1, 2, 3, 0));
}

TEST(LayerDataAccess, TheDocumentAddsMeasuresAndDeletesRealFiles)
{
    CScriptedUserServices user;
    CTempDir dir;
    CDrelDoc doc;
    // The layer takes its name from the file stem and its id field from the first field. Because
    // the map starts empty, its limits become the layer's extent.
    CLayer* roads = doc.AddLayerFromFile(MakeLines(dir, "keliai.gdb", {"0 0, 2 1", "1 3, 4 2"}), CDrelDoc::kVectorFile);
    ASSERT_NE(roads, nullptr);
    EXPECT_EQ(roads->GetName(), "keliai");
    EXPECT_EQ(roads->GetType(), CLayer::kLine);
    EXPECT_EQ(roads->GetIdField(), "Name");
    EXPECT_EQ(roads->GetExtent(), CMapRect(0, 3, 4, 0));
    EXPECT_EQ(doc.Settings().limits, CMapRect(0, 3, 4, 0));

    MakeCoordTable(dir.File("kelione.trk"), {{24, 55}});
    // A one-point track file becomes a track layer with no stored extent.
    CLayer* track = doc.AddLayerFromFile(dir.File("kelione.trk"), CDrelDoc::kVectorFile);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetType(), CLayer::kTrack);
    EXPECT_EQ(track->GetIdField(), "Id");
    EXPECT_EQ(track->GetExtent(), CLayer::kUnboundedExtent);
    EXPECT_TRUE(doc.RemoveLayer(track, false, false, false));

    // A grid file yields a DTM layer marked as field strength, holding one file entry with the
    // header's extent.
    auto* grid = dynamic_cast<CDtmLayer*>(doc.AddLayerFromFile(MakeGrid(dir, "lauko.rmp"), CDrelDoc::kGridFile));
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->HasFlag(CLayer::kFieldStrength));
    ASSERT_EQ(grid->GetFileCount(), 1);
    EXPECT_EQ(grid->Files()[0].extent, CMapRect(10, 50, 12, 49));

    CMapRect extent;
    ASSERT_TRUE(LayerDataAccess().ComputeLayerExtent(*grid, extent, nullptr));
    EXPECT_EQ(extent, CMapRect(10, 50, 12, 49));
    // With the stored extent cleared, the union is (0, 3, 4, 0) with (10, 50, 12, 49), which is
    // (0, 50, 12, 0).
    roads->SetExtent(CLayer::kUnboundedExtent);
    ASSERT_TRUE(doc.GetLayersExtent(extent));
    EXPECT_EQ(extent, CMapRect(0, 50, 12, 0));
    EXPECT_EQ(roads->GetExtent(), CMapRect(0, 3, 4, 0)); // read again from its file

    // With true as the second argument, the files of both layers are gone afterwards, including
    // keliai's .vec and .dbf.
    EXPECT_TRUE(doc.RemoveLayer(roads, true, false, false));
    EXPECT_TRUE(doc.RemoveLayer(grid, true, false, false));
    EXPECT_FALSE(PathExists(dir.File("keliai.gdb")));
    EXPECT_FALSE(PathExists(dir.File("keliai.vec")));
    EXPECT_FALSE(PathExists(dir.File("keliai.dbf")));
    EXPECT_FALSE(PathExists(dir.File("lauko.rmp")));
    EXPECT_TRUE(user.messages.empty());
}

// A table of coordinates keeps no extent: the map reads its points, in
// the map's units, wherever an extent is asked, and keeps none that a
// point added later could fall outside of.
TEST(LayerDataAccess, APointTableGivesTheMapTheExtentOfItsPoints)
{
    CScriptedUserServices user;
    CTempDir dir;
    const std::string path = dir.File("vietos.dbf");
    MakeCoordTable(path, {{24.25, 54.75}, {24.5, 54.5}, {24.125, 54.625}});
    // A fresh document for each unit system, so that limits from one pass cannot leak into the
    // next.
    for (const int units : {kUnitsDegrees, kUnitsMetres}) {
        SCOPED_TRACE(units);
        CDrelDoc doc;
        doc.SetMapUnits(units);
        CMapPoint sights[] = {{24.25, 54.75}, {24.5, 54.5}, {24.125, 54.625}};
        CMapRect expected;
        // The expected rectangle goes through the same GeoToMap transform that the layer's points
        // must take.
        for (CMapPoint& sight : sights) {
            doc.GeoToMap(sight);
            expected.UnionPoint(sight);
        }
        if (units == kUnitsMetres) {
            EXPECT_GT(expected.left, 400000) << "the points come through the map's transform";
        }
        CLayer* layer = doc.AddLayerFromFile(path, CDrelDoc::kVectorFile);
        ASSERT_NE(layer, nullptr);
        EXPECT_TRUE(layer->IsPointTable());
        const auto near = [](const CMapRect& a, const CMapRect& b) {
            // The tolerance scales with the coordinate size, because metre values exceed 400000
            // where a fixed 1e-6 would be too strict.
            const double tolerance = 1e-6 * std::max(1.0, std::fabs(b.left));
            return std::fabs(a.left - b.left) < tolerance && std::fabs(a.right - b.right) < tolerance &&
                   std::fabs(a.top - b.top) < tolerance && std::fabs(a.bottom - b.bottom) < tolerance;
        };
        EXPECT_PRED2(near, doc.Settings().limits, expected);
        EXPECT_EQ(layer->GetExtent(), CLayer::kUnboundedExtent);

        CMapRect extent;
        // Cleared limits force GetLayersExtent to compute the extent from the layer itself.
        doc.Settings().limits = CMapRect();
        ASSERT_TRUE(doc.GetLayersExtent(extent));
        EXPECT_PRED2(near, extent, expected);
        EXPECT_EQ(layer->GetExtent(), CLayer::kUnboundedExtent);

        // A sight added after the extent was asked for counts the next time.
        {
            // Scoped so that the table is closed before the extent is asked for again.
            CLonLatTableSource table;
            ASSERT_TRUE(table.Open(path));
            ASSERT_TRUE(table.AppendPoint(CMapPoint(24.75, 54.875), true));
        }
        CMapPoint added(24.75, 54.875);
        doc.GeoToMap(added);
        ASSERT_TRUE(doc.GetLayersExtent(extent));
        // The added point has the largest longitude (24.75) and latitude (54.875), so it must now
        // set the right and top edges.
        EXPECT_NEAR(extent.right, added.x, 1e-6 * std::max(1.0, std::fabs(added.x)));
        EXPECT_NEAR(extent.top, added.y, 1e-6 * std::max(1.0, std::fabs(added.y)));
        {
            // Removing the appended record restores the three-point table for the next pass.
            CLonLatTableSource table;
            ASSERT_TRUE(table.Open(path));
            ASSERT_TRUE(table.DeleteRecord(table.GetTable().GetRecordCount() - 1));
        }
    }
    EXPECT_TRUE(user.messages.empty());
}

TEST(LayerDataAccess, PicturesAddedToAMapTakeTheirPlaceFromTheirWorldFiles)
{
    CScriptedUserServices user;
    CTempDir dir;
    CDrelDoc doc;
    WriteWholeFile(dir.File("orto.png.bmp"), PlainBmp(40, 20, 24));
    // The world file gives pixel sizes 0.5 and -0.5 and a top-left pixel centre of (500000.25,
    // 6000009.75). Half a pixel back gives (500000, 6000010). Then 40 pixels times 0.5 reach x
    // 500020, and 20 pixels times 0.5 reach y 6000000.
    WriteWholeFile(dir.File("orto.png.WLD"), "0.5\n0\n0\n-0.5\n500000.25\n6000009.75\n");
    CLayer* picture = doc.AddLayerFromFile(dir.File("orto.png.bmp"), CDrelDoc::kPictureFile);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetType(), CLayer::kRaster);
    EXPECT_EQ(picture->GetExtent(), CMapRect(500000, 6000010, 500020, 6000000));
    CMapRect extent;
    ASSERT_TRUE(LayerDataAccess().ComputeLayerExtent(*picture, extent, nullptr));
    EXPECT_EQ(extent, CMapRect(500000, 6000010, 500020, 6000000));

    // Without a world file a picture stands on the origin, a unit a pixel.
    WriteWholeFile(dir.File("scan.bmp"), PlainBmp(8, 6, 24));
    picture = doc.AddLayerFromFile(dir.File("scan.bmp"), CDrelDoc::kPictureFile);
    ASSERT_NE(picture, nullptr);
    // An 8 x 6 image has pixel centres at x 0 to 7 and y 0 to 5. Half a pixel beyond those centres
    // gives these edges.
    EXPECT_EQ(picture->GetExtent(), CMapRect(-0.5, 5.5, 7.5, -0.5));
    // A missing picture adds no layer.
    EXPECT_EQ(doc.AddLayerFromFile(dir.File("missing.bmp"), CDrelDoc::kPictureFile), nullptr);
}
