// Starting to edit the geometry of a line or area record.
#include "mapdoc/LineEditTool.h"

#include "core/Shape.h"
#include "layers/GdbSource.h"
#include "layers/Layer.h"
#include "layers/ShapefileSource.h"
#include "layers/Sublayer.h"
#include "platform/Path.h"
#include "tests/core/FieldLists.h"
#include "tests/mapdoc/DocTestSupport.h"
#include "tests/mapdoc/ViewTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps every command id the tool sends in a list instead of acting on it, so a test can check
// which commands BeginEditRecord issued and in what order; the constructors are inherited
// unchanged.
class CCommandLoggingTool : public CLineEditTool {
public:
    using CLineEditTool::CLineEditTool;
    void OnCommand(int id) override { commands.push_back(id); }
    std::vector<int> commands;
};

// The members are built in declaration order, and the view needs the document while the tool needs
// the view, so each one must stay declared after what it uses.
class LineEditToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Gives the document a metre map 2000 wide and 1000 high; the rectangle is left, top,
        // right, bottom, so top is larger than bottom.
        SetMetreMap(doc, CMapRect(0, 1000, 2000, 0));
        view.SetWindow(&window);
        view.OnSize(400, 200);
        // Resets the count after SetWindow and OnSize, so later checks count only the repaints the
        // tool causes.
        window.invalidations = 0;
    }

    // Two objects of the type, ids "K-1" and "K-2".
    CLayer& AddFileLayer(const std::string& name, int type, uint32_t flags = CLayer::kDefaultFlags)
    {
        // Each layer gets its own .gdb file with a single character field "ID" of width 10, which
        // holds "K-1" and "K-2".
        const std::string path = dir.File(name + ".gdb");
        CGdbSource source;
        EXPECT_TRUE(source.Create(path, type, FieldList({{"ID", 'C', 10, 0}}).data()));
        for (int n = 0; n < 2; ++n) {
            CShape shape;
            if (type == CLayer::kPoint) {
                // Point records sit at (100, 100) and (101, 100).
                EXPECT_TRUE(source.AppendPoint(CMapPoint(100 + n, 100), false));
            } else {
                // The middle vertex of record n is at x = 500 + 100n, so record 1 has (600, 400),
                // which the second test checks.
                shape.SetPoints(3, std::vector<CMapPoint>{{100, 100}, {500.0 + 100 * n, 400}, {900, 100}}.data());
                EXPECT_TRUE(source.AppendShape(shape, false));
            }
            // The field is set after the shape is appended, and WriteRecord commits that record
            // before the next one starts.
            source.GetTable().SetField(0, "K-" + std::to_string(n + 1));
            EXPECT_TRUE(source.GetTable().WriteRecord());
        }
        // Closing comes before the CLayer is made, so the layer opens a finished file by path.
        source.Close();
        auto layer = std::make_unique<CLayer>(name, path, type);
        layer->SetFlags(flags);
        // AddLayer takes ownership and returns an index, so the returned reference points to the
        // document's copy and lives as long as the document does.
        return *doc.GetLayer(doc.AddLayer(std::move(layer), false));
    }

    CTempDir dir;
    CRecordingViewHost host;
    CScriptedUserServices user;
    CRecordingWindow window;
    CDrelDoc doc;
    CDrelView view{doc};
    CCommandLoggingTool tool{&view};
};

} // namespace

TEST_F(LineEditToolTest, RefusesWhatCannotBeEditedAndLeavesEverythingAsItWas)
{
    CLayer& lines = AddFileLayer("Keliai", CLayer::kLine);
    CLayer& points = AddFileLayer("Taskai", CLayer::kPoint);
    // The same line data as the first layer, with only kObjectsEditable cleared from the flags.
    CLayer& locked = AddFileLayer("Upes", CLayer::kLine, CLayer::kDefaultFlags & ~CLayer::kObjectsEditable);
    CLayer& gone = AddFileLayer("Nera", CLayer::kArea);
    // The file is deleted after the layer is added, so the layer points at data that no longer
    // opens.
    ASSERT_TRUE(RemoveFile(gone.GetPath()));
    // A Shapefile's shapes are never replaced, whatever its flags say.
    const std::string shp = dir.File("kanalai.shp");
    {
        CShapefileSource source;
        // A null field list gives the Shapefile no attribute fields, and the block closes before a
        // layer is built on the file.
        ASSERT_TRUE(source.Create(shp, CLayer::kLine, nullptr));
        CShape shape;
        shape.SetPoints(2, std::vector<CMapPoint>{{100, 100}, {900, 100}}.data());
        ASSERT_TRUE(source.AppendShape(shape, true));
    }
    auto canals = std::make_unique<CLayer>("Kanalai", shp, CLayer::kLine);
    canals->SetFlags(CLayer::kDefaultFlags);
    CLayer& shapefile = *doc.GetLayer(doc.AddLayer(std::move(canals), false));
    struct Case {
        const char* name;
        CLayer& layer;
        int record;
    };
    // Each case must fail on its own. Record 7 is past the end because AddFileLayer writes only
    // records 0 and 1.
    const Case cases[] = {
        {"negative record", lines, -1},
        {"point layer", points, 0},
        {"objects not editable", locked, 0},
        {"data that do not open", gone, 0},
        {"record past the end", lines, 7},
        {"a Shapefile", shapefile, 0},
    };
    // Made after all the layers are added, so hints from adding them are not counted.
    CHintRecorder hints(doc);
    for (const Case& c : cases) {
        // One tool is used for every case, so the -1 record and null layer after each refusal show
        // that no earlier attempt left state behind.
        EXPECT_FALSE(tool.BeginEditRecord(c.layer, c.record)) << c.name;
        EXPECT_EQ(tool.GetRecord(), -1) << c.name;
        EXPECT_EQ(tool.GetEditedLayer(), nullptr) << c.name;
    }
    // A refusal sends no command, no message, no editing state, no hint and no repaint.
    EXPECT_TRUE(tool.commands.empty());
    EXPECT_TRUE(host.messageTexts.empty());
    EXPECT_TRUE(host.lineEditing.empty());
    EXPECT_TRUE(hints.hints.empty());
    EXPECT_EQ(window.invalidations, 0);
}

TEST_F(LineEditToolTest, StartsOnTheRecordsShapeAndStyleAndNamesIt)
{
    // The point layer comes first, so the edited layer is not the document's first layer.
    AddFileLayer("Taskai", CLayer::kPoint);
    CLayer& roads = AddFileLayer("Keliai", CLayer::kArea);
    CDrawStyle red = CDrawStyle::ResetArea();
    red.penColor = RGB(255, 0, 0);
    // Sublayer 0 gets a red pen, which the record's style must pick up.
    roads.GetSublayer(0)->m_style = red;
    CHintRecorder hints(doc);

    // Record 1 is the second record: its ID is "K-2" and its middle vertex is (600, 400).
    ASSERT_TRUE(tool.BeginEditRecord(roads, 1));
    EXPECT_EQ(tool.GetRecord(), 1);
    EXPECT_EQ(tool.GetShape().GetPoint(1), CMapPoint(600, 400));
    // When editing starts, the working shape is an exact copy of the shape it keeps as the
    // original.
    EXPECT_TRUE(tool.GetOriginalShape().IsEqual(tool.GetShape()));
    EXPECT_EQ(tool.GetRecordStyle().Draw().penColor, RGB(255, 0, 0));
    EXPECT_EQ(tool.GetEditedLayer(), &roads);
    // No vertex has moved yet, so there is no edited extent.
    EXPECT_FALSE(tool.GetEditedExtent().IsValid());
    EXPECT_EQ(tool.commands, std::vector<int>{CLineEditTool::kCmdEditStarted});
    EXPECT_EQ(host.lineEditing, std::vector<bool>{true});
    EXPECT_EQ(hints.hints, std::vector<uint32_t>{(1 << 16) | 6});
    // Starting an edit causes exactly one repaint and one started command.
    EXPECT_EQ(window.invalidations, 1);
    EXPECT_EQ(host.messageTexts, std::vector<std::string>{"K-2"});

    // A table without the layer's id field names the record by number.
    roads.SetIdField("KODAS");
    // A separate tool starts its own edit on record 0, this time with an id field the table does
    // not have.
    CCommandLoggingTool other(&view);
    ASSERT_TRUE(other.BeginEditRecord(roads, 0));
    EXPECT_EQ(host.messageTexts.back(), "<0>");
}
