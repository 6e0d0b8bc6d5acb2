#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class CDrelDoc;
class CDrelView;
class CFeatureSource;
class CLayer;
class CShape;

// The legend's active layer as the object-editing tools change it.
//
// A tool asks for the layer before it does anything: without one, for a
// layer the view does not show, a layer without objects (or of many
// files), a read-only file, or without the flag the tool needs, the user
// is told why and nothing happens: 1022 no layer, 1142 a layer hidden in
// the legend, 1143 one not drawn at the view's scale, 1021 objects that
// may not be changed (also a file whose source cannot make that change: a
// drawing, a Shapefile's objects that are there already, a multipoint
// file), 1044 a read-only file, 1035 information that may not be changed.
//
// Objects are written through the layer file's own source, one operation
// under the source's lock, so that other programs writing the same file
// keep their objects; points of coordinate tables are stored in degrees.
namespace EditedLayer {

// What a tool changes: new objects, the objects there are (their places,
// shapes, deletion), or their information.
enum class Change { kNewObjects, kObjects, kInfo };

// The active layer when it may be changed so; null after telling the user
// why not.
CLayer* GetEditable(CDrelView& view, Change change);
// The same for a given layer: true when it may be changed so.
bool MayChange(CLayer& layer, Change change);
// The layer shows in the view: checked in the legend, and every group
// around it, and drawn at the view's scale; else 1142 (naming the entry
// unchecked) or 1143 and false.
// What the user cannot see is not edited.
bool CheckShown(const CLayer& layer, CDrelView& view);
// The same without a message.
bool IsShown(const CLayer& layer, CDrelView& view);

// Opens the layer's file and runs the write on its source. A write that
// fails leaves the file's object as it was and is told of: by the source
// or the table when they said something, else with 1045. After a write
// every open map with a layer of the file draws it anew and the tools of
// its views check what they hold of it (ShowStoredObjects). The table
// windows of the file hear of the records the write changes or deletes
// (records; an append names none), written or not: another program may
// have changed them.
bool Write(CLayer& layer, CDrelView& view, const std::vector<int32_t>& records,
           const std::function<bool(CFeatureSource&)>& write);

// An object of the file as an edit read it when it began: its record and
// geometry in the map's coordinates (one point for points).
struct CObjectAsRead {
    int record;
    const CShape& geometry;
};

// Write for objects that the file has already: whether it was written,
// failed, was refused because one is deleted in the file
// (CFeatureSource::kObjectDeleted: another program deleted it), or was
// refused because one is no longer as the edit read it. The file's objects
// are compared under the write lock, so no other writer comes between:
// an object that another map or program changed since (or moved to
// another record by packing the file) is never written over; the user is
// told (1161) and the maps show the objects as stored.
enum class Written { kYes, kNo, kObjectDeleted, kChanged };
Written WriteObjects(CLayer& layer, CDrelView& view, const std::vector<CObjectAsRead>& objects,
                     const std::function<bool(CFeatureSource&)>& write);
Written WriteObject(CLayer& layer, CDrelView& view, const CObjectAsRead& object,
                    const std::function<bool(CFeatureSource&)>& write);

// A layer of an open map, or of the document, that reads the layer's file.
struct CFileEntry {
    CDrelDoc& map;
    int index;
    CLayer& layer;
};
std::vector<CFileEntry> EntriesOfFile(const CLayer& layer, CDrelDoc& document);
// The open maps with a layer of this layer's file draw it anew, and the
// tools of their views check what they hold of it (CMapTool::OnObjectsWritten).
void ShowStoredObjects(const CLayer& layer, CDrelDoc& document);
// The two layers read one file.
bool SameFile(const CLayer& a, const CLayer& b);
// The object of the record as stored now; false when the record is gone,
// deleted or cannot be read.
bool ReadStoredObject(const CLayer& layer, CFeatureSource& source, int record, CShape& geometry);
// The same points in the same parts (the extents are not compared).
bool SameGeometry(const CShape& a, const CShape& b);

// The record an append just wrote.
int AppendedRecord(CFeatureSource& source);

// An area whose ring crosses itself is stored only when the user says so
// (message 2031, Yes); No keeps the user at the shape.
bool MayStoreShape(const CLayer& layer, const CShape& shape);

// The geometry of a record of the layer's file in the map's coordinates:
// one point for point layers and tracks. False when it cannot be read or
// is deleted.
bool ReadObject(const CLayer& layer, CDrelView& view, int record, CShape& geometry);

} // namespace EditedLayer
