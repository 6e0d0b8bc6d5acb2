#pragma once

#include "layers/FeatureSource.h"
#include "layers/ShpFile.h"

#include <functional>
#include <string>

// An ESRI Shapefile as a layer: the main file ".shp", its record index
// ".shx" and the attribute table ".dbf" of one base name. Point, multipoint
// (its first point), polyline and polygon files are read; point, polyline
// and polygon files are written new. Objects are never replaced or deleted.
//
// Objects are appended to files opened for reading too, under a lock of
// the main file, so that programs appending to one layer keep every object.
// A program that ended between the geometry and the attribute record of an
// append leaves one half longer: the objects both hold are read, and the
// next append first cuts the longer half back.
//
// The readers pass over null records and records of no parts, and the
// record number is the record's place in the file, as in the table. A
// malformed record is passed over too: the walk through the main file goes
// on where the index puts the next record (or, lacking an index entry,
// where the bad one's stated length ends), and a record found where the
// last one ended is checked against the index when it does not carry the
// number it should.
//
// Create writes all three files beside the targets under work names
// ("~" before the file name); Close puts them in place all together when
// every write succeeded and else removes them, so a failed export never
// costs the files it was to replace. A Close that could not put them in
// place leaves the write error in the error state; so does one that
// another program keeps the old files open for (message 1054).
class CShapefileSource : public CFeatureSource {
public:
    CShapefileSource() = default;
    ~CShapefileSource() override;

    bool FindNearestVertex(const CMapPoint& point, CMapPoint& vertex) override;
    bool GetRecordBox(int n, CMapRect& box) override;
    bool IsOpen() const override { return m_file.IsOpen(); }
    // Error state 3 when a file is missing; 7 and message 1126 for a file
    // that is no Shapefile; 8 and message 1127 for one of shapes other
    // than points, multipoints, polylines and polygons, which serves no layer.
    bool Open(const std::string& path) override;
    void Close() override;
    bool ReadPoint(int n, CMapPoint& point) override;
    bool ReadShape(int n, CShape& shape) override;
    bool ReadNextPoint(CMapPoint& point) override;
    bool ReadNextShape(CShape& shape) override;
    bool SelectInRect(const CMapRect& rect, CRecordArray& records) override;
    bool FindNearestLine(const CMapPoint& point, CRecordArray& records, double* distance) override;
    bool SelectWithin(const CMapRect& rect, CRecordArray& records) override;
    bool FindAreasAt(const CMapPoint& point, CRecordArray& records) override;
    bool GetExtent(CMapRect& extent) override;
    // Point and multipoint files 0, polyline 1, polygon 2, others -1.
    int GetShapeType() const override;
    bool Create(const std::string& path, int type, const CDbfFieldInfo* fields) override;
    bool AppendPoint(const CMapPoint& point, bool writeAttributes) override;
    bool AppendShape(const CShape& shape, bool writeAttributes) override;
    // Point, polyline and polygon files; a multipoint file is only read.
    bool CanAppend() const override
    {
        const int32_t type = m_file.GetShapeType();
        return type == CShpFile::kPoint || type == CShpFile::kPolyLine || type == CShpFile::kPolygon;
    }

    // The shape type the file's header names.
    int32_t GetFileShapeType() const { return m_file.GetShapeType(); }

protected:
    bool ReadNextBox(CMapRect& box) override;

private:
    enum StepResult { kStepEnd, kStepFound, kStepFailed };
    // What a step reads: the point, the box, or the box and then the shape.
    enum StepMode { kStepPoint, kStepBox, kStepShape };
    // Files written by Create under work names, and where they go.
    struct CWorkFile {
        std::string work, target;
    };

    bool IsPointFile() const;
    bool IsLineOrAreaFile() const;
    // Line and area files only, else error state 8 and message 1034.
    bool RequireLineOrArea();
    bool QueryMissesExtent() const;
    // The record n of the index; 0 or the error.
    int ReadIndexed(int n, CShpFile::CRecord& record);
    bool Fail(int error);
    // A malformed object: reported in the error state, reading goes on.
    bool FailObject(int error);
    // The next record under every restriction, its point, box or shape read.
    StepResult StepNext(StepMode mode, CMapPoint* point, CMapRect* box, CShape* shape,
                        const CBoxProbe* probe = nullptr);
    // Index hit n and those after it read ahead together, unless they are
    // already or lie so close that the plain reader does better.
    void FetchHits(int n);
    // The next record of the file-order walk whose head reads; -1 at the end.
    int NextInFile(CShpFile::CRecord& record);
    bool CollectRecords(const CMapRect& rect, bool inside, CRecordArray& records);
    bool FinishAppend(bool writeAttributes);
    // An append to the files Open opened: the geometry after the records
    // the files hold now, then the attribute record (the geometry goes
    // again when that fails); the source then reads the grown files.
    bool AppendToFile(const std::function<int(CShpFile&)>& append);
    void FinishCreated();

    CShpFile m_file;
    std::string m_path;
    CMapRect m_extent;
    // Records of both the geometry and the table.
    int m_recordCount = 0;
    // Where the file-order walk stands: the record ScanNext() names starts
    // here (kUnknownOffset: where the index says).
    static constexpr int64_t kUnknownOffset = -1;
    int m_scanRecord = 0;
    int64_t m_scanOffset = CShpFile::FirstRecord();
    std::vector<CWorkFile> m_workFiles;
    CShape m_scratch;
    std::vector<int> m_hitsToFetch;
    int m_plainUntil = -1; // hits up to this record lie close: the plain reader reads them
};
