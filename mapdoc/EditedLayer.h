#pragma once

#include <cstdint>
#include <functional>
#include <vector>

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
// the views of the document draw the map anew. The table windows of the
// file hear of the records the write changes or deletes (records; an
// append names none), written or not: another program may have changed
// them.
bool Write(CLayer& layer, CDrelView& view, const std::vector<int32_t>& records,
           const std::function<bool(CFeatureSource&)>& write);

// Write for one object that the file has already (record): whether it was
// written, failed, or was refused because it is deleted in the file
// (CFeatureSource::kObjectDeleted: another program deleted it).
enum class Written { kYes, kNo, kObjectDeleted };
Written WriteObject(CLayer& layer, CDrelView& view, int record, const std::function<bool(CFeatureSource&)>& write);

// The record an append just wrote.
int AppendedRecord(CFeatureSource& source);

// An area whose ring crosses itself is stored only when the user says so
// (message 2031, Yes); No keeps the user at the shape.
bool MayStoreShape(const CLayer& layer, const CShape& shape);

// The geometry of a record of the layer's file in the map's coordinates:
// one point for point layers and tracks. False when it cannot be read.
bool ReadObject(const CLayer& layer, CDrelView& view, int record, CShape& geometry);

} // namespace EditedLayer
