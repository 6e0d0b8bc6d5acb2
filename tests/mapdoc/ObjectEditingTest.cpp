// The object-editing tools of modes 7 to 11 on GDB layers and a point
// table: new objects, selection, moving points, shapes, deleting and the
// record form, the refusals, and writes that fail. The view is 400 x 200
// pixels over 2000 x 1000 metres.
#include "core/DbfTable.h"
#include "core/FileUtil.h"
#include "core/Shape.h"
#include "layers/GdbSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "layers/LonLatTableSource.h"
#include "layers/ShapefileSource.h"
#include "layers/Sublayer.h"
#include "mapdoc/DocumentObserver.h"
#include "mapdoc/LineEditTool.h"
#include "mapdoc/NewObjectTool.h"
#include "mapdoc/SelectObjectsTool.h"
#include "platform/CommandState.h"
#include "platform/Path.h"
#include "platform/Strings.h"
#include "platform/VirtualKeys.h"
#include "tests/core/FieldLists.h"
#include "tests/layers/ShapefileTestSupport.h"
#include "tests/mapdoc/DocTestSupport.h"
#include "tests/mapdoc/ToolTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

const CMapRect kLimits(0, 1000, 2000, 0);

// The record form logged, answering as told.
class CFormAnswers : public CLoggingLayerQueries {
public:
    bool EditRecord(CLayer& layer, CDrelView& view, int record, CDbfTable* table) override
    {
        CLoggingLayerQueries::EditRecord(layer, view, record, table);
        return accept;
    }
    bool accept = true;
};

// A live object of a file: its record and its points.
struct CFileObject {
    int record;
    std::vector<CMapPoint> points;
    friend bool operator==(const CFileObject&, const CFileObject&) = default;
};

class ObjectEditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MapToolMode = 0;
        InstallObjectEditing();
        SetMetreMap(doc, kLimits);
        doc.SetPathName(dir.File("miestas.map"));
        f = std::make_unique<CToolFixture>(doc);
        f->view->realTools = true;
        // A new view installs the views' queries.
        SetLayerQueries(&form);
    }
    void TearDown() override
    {
        f.reset();
        SetEditToolMaker(nullptr);
        MapToolMode = 0;
    }

    // A GDB layer of the type with field ID and the objects (one point
    // each for points), active in the legend.
    CLayer& AddGdbLayer(const std::string& name, int type, const std::vector<std::vector<CMapPoint>>& objects,
                        uint32_t flags = CLayer::kDefaultFlags)
    {
        const std::string path = dir.File(name + ".gdb");
        CGdbSource source;
        EXPECT_TRUE(source.Create(path, type, FieldList({{"ID", 'C', 10, 0}}).data()));
        for (size_t n = 0; n < objects.size(); ++n) {
            if (type == CLayer::kPoint) {
                EXPECT_TRUE(source.AppendPoint(objects[n].front(), false));
            } else {
                CShape shape;
                shape.SetPoints(static_cast<int>(objects[n].size()), objects[n].data());
                EXPECT_TRUE(source.AppendShape(shape, false));
            }
            source.GetTable().SetField(0, name + "-" + std::to_string(n));
            EXPECT_TRUE(source.GetTable().WriteRecord());
        }
        source.Close();
        return AddLayer(name, path, type, flags);
    }
    // A Shapefile of one object, its objects unlocked.
    CLayer& AddShapefileLayer(const std::string& name, int type, const std::vector<CMapPoint>& object)
    {
        const std::string path = dir.File(name + ".shp");
        CShapefileSource source;
        EXPECT_TRUE(source.Create(path, type, FieldList({{"ID", 'C', 10, 0}}).data()));
        CShape shape;
        shape.SetPoints(static_cast<int>(object.size()), object.data());
        EXPECT_TRUE(source.AppendShape(shape, false));
        source.GetTable().SetField(0, name + "-0");
        EXPECT_TRUE(source.GetTable().WriteRecord());
        source.Close();
        return AddLayer(name, path, type, CLayer::kDefaultFlags);
    }
    CLayer& AddLayer(const std::string& name, const std::string& path, int type, uint32_t flags)
    {
        auto layer = std::make_unique<CLayer>(name, path, type);
        layer->SetFlags(flags);
        CLayer& added = *doc.GetLayer(doc.AddLayer(std::move(layer), false));
        f->window.activeLayer = &added;
        return added;
    }
    // The live objects of the layer's file, in record order.
    static std::vector<CFileObject> Objects(const CLayer& layer)
    {
        std::vector<CFileObject> objects;
        CLayerReader reader;
        if (!reader.Open(layer.GetPath()))
            return objects;
        CFeatureSource& source = *reader.GetSource();
        if (layer.GetType() == CLayer::kPoint) {
            CMapPoint p;
            while (source.ReadNextPoint(p))
                objects.push_back({source.GetCurrentRecord(), {p}});
        } else {
            CShape shape;
            while (source.ReadNextShape(shape))
                objects.push_back({source.GetCurrentRecord(),
                                   std::vector<CMapPoint>(shape.Points().begin(), shape.Points().end())});
        }
        return objects;
    }
    // Every byte of the files beside the layer's, by name.
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            files[entry.path().filename().string()] = ReadWholeFile(entry.path().string());
        return files;
    }

    // The window, painted as the host paints it, shows more than the map.
    bool Marked()
    {
        f->window.UpdateView();
        return !f->SurfaceIsMap();
    }
    CMapPoint At(int x, int y) const { return f->view->ClientToMap(x, y); }
    CPoint Pixel(const CMapPoint& p) const { return f->view->MapToClient(p); }
    void Use(int mode)
    {
        f->view->SetToolMode(mode);
        f->view->CreateToolForMode();
    }
    void Click(int x, int y, unsigned keys = 0)
    {
        f->view->OnMouseMove(keys, x, y);
        f->view->OnLButtonDown(MK_LBUTTON | keys, x, y);
        f->view->OnLButtonUp(keys, x, y);
    }
    void Drag(CPoint from, CPoint to, unsigned keys = 0)
    {
        f->view->OnMouseMove(keys, from.x, from.y);
        f->view->OnLButtonDown(MK_LBUTTON | keys, from.x, from.y);
        f->view->OnMouseMove(MK_LBUTTON | keys, (from.x + to.x) / 2, (from.y + to.y) / 2);
        f->view->OnMouseMove(MK_LBUTTON | keys, to.x, to.y);
        f->view->OnLButtonUp(keys, to.x, to.y);
    }
    template <class Tool>
    Tool* ToolAs() const
    {
        return dynamic_cast<Tool*>(f->view->GetTool());
    }

    CTempDir dir;
    CRecordingViewHost host;
    CScriptedUserServices user;
    CFormAnswers form;
    CDrelDoc doc;
    std::unique_ptr<CToolFixture> f;
};

} // namespace

TEST_F(ObjectEditingTest, NewObjectsReadBackWithTheClickedVertices)
{
    CLayer& points = AddGdbLayer("Taskai", CLayer::kPoint, {{{100, 100}}});
    CLayer& lines = AddGdbLayer("Keliai", CLayer::kLine, {{{100, 100}, {300, 300}}});
    CLayer& areas = AddGdbLayer("Pastatai", CLayer::kArea, {{{100, 100}, {300, 300}, {300, 100}}});
    // Shapefiles whose objects the user unlocked take new objects too.
    CLayer& canals = AddShapefileLayer("Kanalai", CLayer::kLine, {{100, 100}, {300, 300}});
    CLayer& ponds = AddShapefileLayer("Tvenkiniai", CLayer::kArea, {{100, 100}, {300, 300}, {300, 100}});
    struct Case {
        CLayer& layer;
        std::vector<CPoint> clicks;
        // How the object ends: a double click at the last click, else Enter.
        bool doubleClick;
    };
    // The areas are clicked clockwise on the map (y up), as the Shapefile's
    // outer rings go, which repeat their first vertex at their end.
    const Case cases[] = {
        {points, {{150, 60}}, false},
        {lines, {{40, 40}, {120, 70}, {200, 30}}, true},
        {areas, {{240, 150}, {240, 40}, {330, 40}, {330, 150}}, false},
        {canals, {{40, 40}, {120, 70}, {200, 30}}, true},
        {ponds, {{240, 150}, {240, 40}, {330, 40}, {330, 150}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer.GetName());
        f->window.activeLayer = &c.layer;
        Use(7);
        ASSERT_NE(ToolAs<CNewObjectTool>(), nullptr);
        form.log.clear();
        std::vector<CMapPoint> expected;
        for (size_t i = 0; i < c.clicks.size(); ++i) {
            const CPoint& p = c.clicks[i];
            expected.push_back(At(p.x, p.y));
            if (c.doubleClick && i + 1 == c.clicks.size()) {
                // The second press of a double click places no vertex of its own.
                Click(p.x, p.y);
                f->view->OnLButtonDblClk(MK_LBUTTON, p.x, p.y);
                f->view->OnLButtonUp(0, p.x, p.y);
            } else {
                Click(p.x, p.y);
            }
        }
        if (!c.doubleClick)
            f->view->OnKeyDown(VK_RETURN, 1, 0);
        if (&c.layer == &ponds)
            expected.push_back(expected.front());
        const std::vector<CFileObject> objects = Objects(c.layer);
        ASSERT_EQ(objects.size(), 2u);
        EXPECT_EQ(objects.back(), (CFileObject{1, expected}));
        // The record form opened on the new record, its fields blank.
        EXPECT_EQ(form.log, std::vector<std::string>{"edit " + c.layer.GetName() + " 1"});
        CDbfTable table;
        ASSERT_TRUE(c.layer.OpenTable(table));
        ASSERT_TRUE(table.GoToRecord(1));
        std::string id;
        table.GetFieldString(0, id);
        EXPECT_EQ(id, "");
        EXPECT_TRUE(ToolAs<CNewObjectTool>()->GetVertices().IsEmpty());
        EXPECT_TRUE(user.messages.empty());
    }
}

TEST_F(ObjectEditingTest, DrawingALineTakesBackDropsAndAsksBeforeItIsLost)
{
    CLayer& lines = AddGdbLayer("Keliai", CLayer::kLine, {});
    Use(7);
    Click(40, 40);
    // One vertex is no line: Enter only beeps.
    f->view->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(user.beeps, 1);
    Click(100, 40);
    Click(100, 100);
    EXPECT_TRUE(Marked());
    CCommandState del(CNewObjectTool::kCmdDelete);
    f->view->UpdateToolCommand(del);
    EXPECT_TRUE(del.IsEnabled());
    f->view->SendCommandToTool(CNewObjectTool::kCmdDelete);
    EXPECT_EQ(ToolAs<CNewObjectTool>()->GetVertices().GetSize(), 2);

    // Another tool asks first: Cancel keeps the drawing, No drops it.
    user.answers = {IDCANCEL};
    f->view->SetToolMode(8);
    EXPECT_EQ(MapToolMode, 7);
    ASSERT_NE(ToolAs<CNewObjectTool>(), nullptr);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{2003});
    // Esc drops the line without asking and ends the tool.
    user.messages.clear();
    f->view->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(MapToolMode, 0);
    EXPECT_EQ(f->view->GetTool(), nullptr);
    EXPECT_FALSE(Marked());

    Use(7);
    Click(40, 40);
    Click(100, 40);
    user.messages.clear();
    user.answers = {IDNO};
    f->view->SetToolMode(4);
    EXPECT_EQ(MapToolMode, 4);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{2003});
    EXPECT_FALSE(Marked());
    EXPECT_TRUE(Objects(lines).empty());
}

// A line longer than a screen: zoomed and panned while it is drawn, it
// goes on where it was when its tool is chosen again.
TEST_F(ObjectEditingTest, ALineGoesOnOverZoomAndPanAndShowsAtTheNewExtent)
{
    CLayer& lines = AddGdbLayer("Keliai", CLayer::kLine, {});
    Use(7);
    auto* drawing = ToolAs<CNewObjectTool>();
    ASSERT_NE(drawing, nullptr);
    Click(40, 40);
    Click(100, 40);
    const CMapPoint first = At(40, 40), second = At(100, 40);

    // Zoom in at the second vertex: nothing asked, the drawing stays under the zoom.
    f->view->SetToolMode(1);
    EXPECT_EQ(MapToolMode, 1);
    EXPECT_EQ(f->view->GetTool(), drawing);
    EXPECT_NE(drawing->GetChild(), nullptr);
    const double scale = f->view->GetScaleDenominator();
    Click(Pixel(second).x, Pixel(second).y);
    EXPECT_DOUBLE_EQ(f->view->GetScaleDenominator(), scale / 2);
    EXPECT_EQ(drawing->GetVertices().GetSize(), 2);
    // The last vertex shows where the new extent has it.
    f->window.UpdateView();
    const CPoint shown = Pixel(second);
    EXPECT_EQ(f->window.surface.Image().pixel(shown.x, shown.y) & 0xFFFFFF, 0xFF0000u);

    // Panned; the activation of the view keeps the hand.
    f->view->SetToolMode(3);
    Drag(CPoint(200, 100), CPoint(120, 60));
    EXPECT_EQ(Pixel(second), CPoint(shown.x - 80, shown.y - 40));
    f->view->SyncToolMode(0);
    f->view->SyncToolMode(1);
    EXPECT_EQ(MapToolMode, 3);
    EXPECT_NE(drawing->GetChild(), nullptr);

    // Back to drawing: the third vertex at the new extent, Enter writes all three.
    f->view->SetToolMode(7);
    EXPECT_EQ(MapToolMode, 7);
    EXPECT_EQ(f->view->GetTool(), drawing);
    EXPECT_EQ(drawing->GetChild(), nullptr);
    Click(300, 150);
    const CMapPoint third = At(300, 150);
    f->view->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(Objects(lines), (std::vector<CFileObject>{{0, {first, second, third}}}));

    // A tool with nothing drawn takes no child: zoom is a mode of its own.
    f->view->SetToolMode(2);
    EXPECT_EQ(f->view->GetTool(), nullptr);
}

// Enter ends the line and the reshaping while the map is zoomed over them
// too: the zoom uses no key.
TEST_F(ObjectEditingTest, EnterEndsALineAndAReshapingUnderAZoom)
{
    CLayer& lines = AddGdbLayer("Keliai", CLayer::kLine, {});
    Use(7);
    Click(40, 40);
    Click(100, 40);
    const CMapPoint first = At(40, 40), second = At(100, 40);
    f->view->SetToolMode(1);
    ASSERT_NE(f->view->GetTool()->GetChild(), nullptr);
    f->view->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(Objects(lines), (std::vector<CFileObject>{{0, {first, second}}}));

    f->view->SetToolMode(9);
    Click(70, 40);
    auto* editor = ToolAs<CLineEditTool>();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetRecord(), 0);
    const CPoint end = Pixel(second);
    Drag(end, CPoint(end.x, end.y + 20));
    const CMapPoint moved = At(end.x, end.y + 20);
    f->view->SetToolMode(3);
    ASSERT_EQ(f->view->GetTool(), editor);
    f->view->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_FALSE(editor->IsModified());
    EXPECT_EQ(Objects(lines), (std::vector<CFileObject>{{0, {first, moved}}}));
}

// The drawing's own mode chosen in another map window while this one was
// zoomed over it: back here the clicks draw again, as the mode shown says.
TEST_F(ObjectEditingTest, TheDrawingsModeChosenElsewhereEndsItsZoom)
{
    CLayer& lines = AddGdbLayer("Keliai", CLayer::kLine, {});
    Use(7);
    auto* drawing = ToolAs<CNewObjectTool>();
    ASSERT_NE(drawing, nullptr);
    Click(40, 40);
    Click(100, 40);
    f->view->SetToolMode(1);
    ASSERT_NE(drawing->GetChild(), nullptr);
    const double scale = f->view->GetScaleDenominator();

    f->view->SyncToolMode(0);
    MapToolMode = 7;
    f->view->SyncToolMode(1);
    EXPECT_EQ(f->view->GetTool(), drawing);
    EXPECT_EQ(drawing->GetChild(), nullptr);
    Click(160, 40);
    EXPECT_DOUBLE_EQ(f->view->GetScaleDenominator(), scale);
    EXPECT_EQ(drawing->GetVertices().GetSize(), 3);
    f->view->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(Objects(lines), (std::vector<CFileObject>{{0, {At(40, 40), At(100, 40), At(160, 40)}}}));
}

// Another tool chosen over a zoom and refused (Cancel) keeps the zoom as
// shown: the next click zooms, it does not add a vertex.
TEST_F(ObjectEditingTest, AToolRefusedOverAZoomKeepsTheZoom)
{
    CLayer& lines = AddGdbLayer("Keliai", CLayer::kLine, {});
    Use(7);
    auto* drawing = ToolAs<CNewObjectTool>();
    ASSERT_NE(drawing, nullptr);
    Click(40, 40);
    Click(100, 40);
    f->view->SetToolMode(1);
    const double scale = f->view->GetScaleDenominator();

    user.answers = {IDCANCEL};
    f->view->SetToolMode(8);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{2003});
    EXPECT_EQ(MapToolMode, 1);
    EXPECT_EQ(f->view->GetTool(), drawing);
    EXPECT_NE(drawing->GetChild(), nullptr);
    Click(200, 100);
    EXPECT_DOUBLE_EQ(f->view->GetScaleDenominator(), scale / 2);
    EXPECT_EQ(drawing->GetVertices().GetSize(), 2);
    EXPECT_TRUE(Objects(lines).empty());
}

// A line being drawn when another layer becomes active (the user's click
// in the legend, a new layer, a window choosing one) is not dropped
// unasked: Yes stores it in its own layer, No drops it, Cancel goes on
// drawing it there.
TEST_F(ObjectEditingTest, ALineBeingDrawnIsAskedForWhenAnotherLayerBecomesActive)
{
    CLayer& points = AddGdbLayer("Taskai", CLayer::kPoint, {{{100, 100}}});
    CLayer& lines = AddGdbLayer("Keliai", CLayer::kLine, {});
    Use(7);
    auto* drawing = ToolAs<CNewObjectTool>();
    ASSERT_NE(drawing, nullptr);
    const auto draw = [&] {
        f->window.activeLayer = &lines;
        f->view->OnActiveLayerChanged();
        Click(40, 40);
        Click(100, 40);
        f->window.activeLayer = &points;
        user.messages.clear();
        f->view->OnActiveLayerChanged();
    };
    const std::vector<unsigned> asked{2003};

    user.answers = {IDCANCEL};
    draw();
    EXPECT_EQ(user.MessageIds(), asked);
    EXPECT_EQ(drawing->GetVertices().GetSize(), 2);
    // The next vertex and Enter go on with the same line, in its layer.
    Click(160, 40);
    f->view->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(Objects(lines), (std::vector<CFileObject>{{0, {At(40, 40), At(100, 40), At(160, 40)}}}));
    EXPECT_EQ(Objects(points).size(), 1u);

    user.answers = {IDNO};
    draw();
    EXPECT_EQ(user.MessageIds(), asked);
    EXPECT_EQ(drawing->GetVertices().GetSize(), 0);
    EXPECT_EQ(Objects(lines).size(), 1u);

    user.answers = {IDYES};
    draw();
    EXPECT_EQ(user.MessageIds(), asked);
    EXPECT_EQ(drawing->GetVertices().GetSize(), 0);
    EXPECT_EQ(Objects(lines), (std::vector<CFileObject>{{0, {At(40, 40), At(100, 40), At(160, 40)}},
                                                       {1, {At(40, 40), At(100, 40)}}}));
    EXPECT_EQ(Objects(points).size(), 1u);
}

// A shape being reshaped keeps its changes over a zoom out and takes more after it.
TEST_F(ObjectEditingTest, AReshapedLineGoesOnOverAZoom)
{
    CLayer& lines = AddGdbLayer("Keliai", CLayer::kLine, {{{500, 500}, {900, 500}, {900, 100}}});
    Use(9);
    Click(Pixel(CMapPoint(700, 500)).x, Pixel(CMapPoint(700, 500)).y);
    auto* editor = ToolAs<CLineEditTool>();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetRecord(), 0);
    const CPoint corner = Pixel(CMapPoint(900, 100));
    Drag(corner, CPoint(corner.x + 20, corner.y));
    const CMapPoint moved = At(corner.x + 20, corner.y);

    f->view->SetToolMode(2);
    Click(200, 100);
    EXPECT_EQ(MapToolMode, 2);
    EXPECT_EQ(f->view->GetTool(), editor);
    EXPECT_TRUE(editor->IsModified());
    f->window.UpdateView();
    EXPECT_EQ(f->window.surface.Image().pixel(Pixel(moved).x, Pixel(moved).y) & 0xFFFFFF, 0xFF0000u);

    f->view->SetToolMode(9);
    const CPoint start = Pixel(CMapPoint(500, 500));
    Drag(start, CPoint(start.x, start.y + 10));
    const CMapPoint dragged = At(start.x, start.y + 10);
    f->view->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(Objects(lines), (std::vector<CFileObject>{{0, {dragged, {900, 500}, moved}}}));
    // The context menu's cancel ends the edit, which would take a zoom.
    ASSERT_EQ(editor->AcceptsNavigationChild(), 1);
    f->view->ContextCancelTool();
    EXPECT_EQ(f->view->GetTool(), nullptr);
    EXPECT_EQ(MapToolMode, 0);
}

TEST_F(ObjectEditingTest, ACancelledFormTakesTheNewObjectAwayAgain)
{
    CLayer& points = AddGdbLayer("Taskai", CLayer::kPoint, {{{100, 100}}});
    form.accept = false;
    Use(7);
    Click(150, 60);
    EXPECT_EQ(form.log, std::vector<std::string>{"edit Taskai 1"});
    EXPECT_EQ(Objects(points), (std::vector<CFileObject>{{0, {{100, 100}}}}));

    // Without 0x10 no form opens and the point stays.
    points.SetFlag(CLayer::kInfoEditable, false);
    form.log.clear();
    Click(150, 60);
    EXPECT_TRUE(form.log.empty());
    EXPECT_EQ(Objects(points).size(), 2u);

    // A Shapefile cannot lose an object: the new one stays, blank, and no
    // write is said to have failed.
    {
        CShapefileSource source;
        ASSERT_TRUE(source.Create(dir.File("medziai.shp"), CLayer::kPoint, FieldList({{"ID", 'C', 10, 0}}).data()));
        ASSERT_TRUE(source.AppendPoint(CMapPoint(100, 100), true));
    }
    CLayer& trees = AddLayer("Medziai", dir.File("medziai.shp"), CLayer::kPoint, CLayer::kDefaultFlags);
    form.log.clear();
    Click(150, 60);
    EXPECT_EQ(form.log, std::vector<std::string>{"edit Medziai 1"});
    EXPECT_EQ(Objects(trees), (std::vector<CFileObject>{{0, {{100, 100}}}, {1, {At(150, 60)}}}));
    EXPECT_TRUE(user.messages.empty());
}

// A point and a line drawn far beyond the layer's objects, their forms
// cancelled: the extent of the file and of the layer is what it was, and
// the point's geometry file keeps every byte.
TEST_F(ObjectEditingTest, ANewObjectFarAwayThenCancelledLeavesTheExtent)
{
    form.accept = false;
    struct Case {
        const char* name;
        int type;
    };
    for (const Case c : {Case{"Taskai", CLayer::kPoint}, Case{"Keliai", CLayer::kLine}}) {
        SCOPED_TRACE(c.name);
        CLayer& layer = AddGdbLayer(c.name, c.type, {{{100, 100}, {300, 300}}});
        CMapRect fileExtent;
        {
            CGdbSource source;
            ASSERT_TRUE(source.Open(layer.GetPath()));
            ASSERT_TRUE(source.GetExtent(fileExtent));
        }
        // As drawing leaves it.
        layer.SetExtent(fileExtent);
        const std::string vec = ReadWholeFile(ChangeExtensionCopy(layer.GetPath(), "vec"));
        const auto objects = Objects(layer);
        Use(7);
        Click(390, 10);
        if (c.type == CLayer::kLine) {
            Click(350, 20);
            f->view->OnKeyDown(VK_RETURN, 1, 0);
        }
        ASSERT_EQ(form.log.size(), 1u);
        form.log.clear();
        EXPECT_EQ(Objects(layer), objects);
        CGdbSource source;
        ASSERT_TRUE(source.Open(layer.GetPath()));
        CMapRect extent;
        ASSERT_TRUE(source.GetExtent(extent));
        EXPECT_EQ(extent, fileExtent);
        EXPECT_EQ(layer.GetExtent(), fileExtent);
        if (c.type == CLayer::kPoint) {
            EXPECT_EQ(ReadWholeFile(ChangeExtensionCopy(layer.GetPath(), "vec")), vec);
        }
        f->view->SetToolMode(0);
    }
    EXPECT_TRUE(user.messages.empty());
}

// The record form may change what the map shows of an object (its label,
// its class): the views draw the map again when it is accepted.
TEST_F(ObjectEditingTest, TheMapIsDrawnAgainWhenTheFormIsAccepted)
{
    CLayer& points = AddGdbLayer("Taskai", CLayer::kPoint, {{{500, 500}}});
    class CRedraws : public IDocumentObserver {
    public:
        explicit CRedraws(std::vector<std::string>& log) : m_log(log) {}
        void OnUpdate(CDrelDoc&, uint32_t hint) override
        {
            if (HintOperation(hint) == kHintRedraw)
                m_log.push_back("redraw");
        }

    private:
        std::vector<std::string>& m_log;
    } redraws(form.log);
    doc.AddObserver(&redraws);
    const CPoint point = Pixel(CMapPoint(500, 500));
    const std::function<void()> ways[] = {
        [&] { Use(7), Click(150, 60); },
        [&] { Use(11), Click(point.x, point.y); },
        [&] { Use(8), Click(point.x, point.y), f->view->SetToolMode(11); },
    };
    for (const auto& way : ways) {
        form.log.clear();
        way();
        ASSERT_GE(form.log.size(), 2u);
        EXPECT_EQ(form.log.back(), "redraw");
        EXPECT_EQ(form.log[form.log.size() - 2].rfind("edit Taskai ", 0), 0u);
    }
    doc.RemoveObserver(&redraws);
    EXPECT_EQ(Objects(points).size(), 2u);
}

TEST_F(ObjectEditingTest, EachToolRefusesALayerItMayNotChangeAndChangesNoByte)
{
    const std::vector<std::vector<CMapPoint>> one = {{{500, 500}, {900, 500}}};
    CLayer& locked = AddGdbLayer("Upe", CLayer::kLine, one, CLayer::kDefaultFlags & ~CLayer::kObjectsEditable);
    CLayer& noInfo = AddGdbLayer("Tvoros", CLayer::kLine, one, CLayer::kDefaultFlags & ~CLayer::kInfoEditable);
    CLayer& gone = AddLayer("Nera", dir.File("nera.gdb"), CLayer::kLine, CLayer::kDefaultFlags);
    // A Shapefile's source takes new objects only, whatever the flags say.
    CLayer& shapefile = AddShapefileLayer("Kanalai", CLayer::kLine, one[0]);
    // A multipoint file is read as points, but takes no new one.
    {
        const CWrittenFiles multi = ::Files(CShpFile::kMultiPoint, {Record(1, MultiPoint({{700, 500}, {720, 500}}))},
                                            CMapRect(700, 500, 720, 500));
        WriteWholeFile(dir.File("stulpai.shp"), std::string(multi.main.begin(), multi.main.end()));
        WriteWholeFile(dir.File("stulpai.shx"), std::string(multi.index.begin(), multi.index.end()));
        CDbfTable table;
        ASSERT_TRUE(table.Create(dir.File("stulpai.dbf"), FieldList({{"ID", 'C', 10, 0}}).data()));
        table.AppendBlank();
        ASSERT_TRUE(table.WriteRecord());
    }
    CLayer& multipoints = AddLayer("Stulpai", dir.File("stulpai.shp"), CLayer::kPoint, CLayer::kDefaultFlags);
    const CPoint on = Pixel(CMapPoint(700, 500));
    struct Case {
        CLayer* layer;
        int mode;
        unsigned message;
    };
    std::vector<Case> cases;
    for (const int mode : {7, 8, 9, 10}) {
        cases.push_back({&locked, mode, 1021});
        if (mode != 7)
            cases.push_back({&shapefile, mode, 1021});
        cases.push_back({&multipoints, mode, 1021});
        cases.push_back({&gone, mode, 1044});
        cases.push_back({nullptr, mode, 1022});
    }
    cases.push_back({&noInfo, 11, 1035});
    cases.push_back({&gone, 11, 1044});
    cases.push_back({nullptr, 11, 1022});
    const auto before = Files();
    for (const Case& c : cases) {
        SCOPED_TRACE((c.layer ? c.layer->GetName() : std::string("no layer")) + " mode " + std::to_string(c.mode));
        f->window.activeLayer = c.layer;
        Use(c.mode);
        user.messages.clear();
        Drag(on, CPoint(on.x + 20, on.y + 10));
        f->view->OnKeyDown(VK_RETURN, 1, 0);
        EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{c.message});
        EXPECT_TRUE(form.log.empty());
        f->view->SetToolMode(0);
    }
    EXPECT_EQ(Files(), before);
}

// What the user cannot see is not edited: a layer unchecked in the
// legend, or one whose sublayers draw nothing at the view's scale, is
// refused by the click of every tool, and a selection made before the
// layer was hidden is not deleted.
TEST_F(ObjectEditingTest, TheToolsRefuseALayerTheViewDoesNotShow)
{
    auto made = std::make_unique<CLayer>();
    made->SetName("Grupe");
    made->SetFlags(CLayer::kGroup | CLayer::kShown);
    made->SetMemberCount(1);
    CLayer& group = *doc.GetLayer(doc.AddLayer(std::move(made), false));
    CLayer& lines = AddGdbLayer("Keliai", CLayer::kLine, {{{500, 500}, {900, 500}}});
    ASSERT_EQ(doc.GetParentGroup(&lines), &group);
    const CPoint on = Pixel(CMapPoint(700, 500));
    CSublayer& style = *lines.GetSublayer(0);
    struct Hiding {
        const char* name;
        std::function<void(bool)> hide;
        unsigned message;
        // The entry the message names: the one to turn on.
        const CLayer* named;
    };
    const Hiding hidings[] = {
        {"unchecked", [&](bool hidden) { lines.SetFlag(CLayer::kShown, !hidden); }, 1142, &lines},
        {"group unchecked", [&](bool hidden) { group.SetFlag(CLayer::kShown, !hidden); }, 1142, &group},
        {"sublayer from a larger scale", [&](bool hidden) { style.m_lowerLimit = hidden ? INT32_MAX : 0; }, 1143,
         &lines},
        {"hidden sublayer", [&](bool hidden) { style.m_kind = hidden ? CSublayer::kHidden : CSublayer::kOneStyle; },
         1143, &lines},
    };
    const auto before = Files();
    for (const Hiding& hiding : hidings) {
        for (const int mode : {7, 8, 9, 10, 11}) {
            SCOPED_TRACE(std::string(hiding.name) + " mode " + std::to_string(mode));
            hiding.hide(true);
            Use(mode);
            user.messages.clear();
            user.answers = {IDYES};
            Click(on.x, on.y);
            f->view->OnKeyDown(VK_RETURN, 1, 0);
            EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{hiding.message});
            if (!user.messages.empty()) {
                EXPECT_EQ(user.messages[0].text, LoadStringArg(hiding.message, hiding.named->GetName()));
            }
            EXPECT_TRUE(form.log.empty());
            EXPECT_FALSE(Marked());
            f->view->SetToolMode(0);
            hiding.hide(false);
        }
    }
    EXPECT_EQ(Files(), before);

    // Selected while shown, unchecked, then described or reshaped from
    // the mode switch: neither the form nor the edit starts.
    for (const int mode : {11, 9}) {
        SCOPED_TRACE("switch to mode " + std::to_string(mode));
        Use(8);
        Click(on.x, on.y);
        ASSERT_EQ(ToolAs<CSelectObjectsTool>()->GetSelectedCount(), 1);
        lines.SetFlag(CLayer::kShown, false);
        user.messages.clear();
        f->view->SetToolMode(mode);
        EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1142});
        EXPECT_TRUE(form.log.empty());
        auto* editor = ToolAs<CLineEditTool>();
        EXPECT_TRUE(!editor || editor->GetRecord() < 0);
        f->view->SetToolMode(0);
        lines.SetFlag(CLayer::kShown, true);
    }

    // Selected while shown, unchecked, then deleted from the mode switch.
    Use(8);
    Click(on.x, on.y);
    ASSERT_EQ(ToolAs<CSelectObjectsTool>()->GetSelectedCount(), 1);
    lines.SetFlag(CLayer::kShown, false);
    user.messages.clear();
    user.answers = {IDYES};
    f->view->SetToolMode(10);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1142});
    EXPECT_EQ(ToolAs<CSelectObjectsTool>()->GetSelectedCount(), 0);
    EXPECT_EQ(Files(), before);
    // Shown again, the same layer is edited.
    lines.SetFlag(CLayer::kShown, true);
    Click(on.x, on.y);
    user.messages.clear();
    user.answers = {IDYES};
    f->view->SetToolMode(10);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{2024});
    EXPECT_TRUE(Objects(lines).empty());
}

TEST_F(ObjectEditingTest, SelectingByClickKeysAndRectangleThenDeleting)
{
    CLayer& points = AddGdbLayer("Taskai", CLayer::kPoint, {{{500, 500}}, {{700, 500}}, {{900, 500}}, {{1500, 200}}});
    Use(8);
    auto* tool = ToolAs<CSelectObjectsTool>();
    ASSERT_NE(tool, nullptr);
    const auto selected = [&] {
        std::vector<int> records;
        for (int i = 0; i < tool->GetSelectedCount(); ++i) {
            CLayer* layer = nullptr;
            int record = -1;
            EXPECT_TRUE(tool->GetSelectedObject(i, layer, record));
            EXPECT_EQ(layer, &points);
            records.push_back(record);
        }
        return records;
    };
    const CPoint a = Pixel(CMapPoint(500, 500)), b = Pixel(CMapPoint(700, 500)), c = Pixel(CMapPoint(900, 500));
    Click(a.x, a.y);
    EXPECT_EQ(selected(), std::vector<int>{0});
    EXPECT_EQ(host.messageTexts.back(), "Taskai-0");
    EXPECT_TRUE(Marked());
    Click(b.x, b.y, MK_SHIFT);
    Click(c.x, c.y, MK_CONTROL);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2}));
    Click(b.x, b.y, MK_SHIFT);
    EXPECT_EQ(selected(), (std::vector<int>{0, 2}));
    // Empty map clears the selection; the window shows the map alone.
    Click(300, 20);
    EXPECT_TRUE(selected().empty());
    EXPECT_FALSE(Marked());
    // A rectangle from empty map takes what lies inside it.
    Drag(CPoint(a.x - 30, a.y - 30), CPoint(b.x + 10, b.y + 30));
    EXPECT_EQ(selected(), (std::vector<int>{0, 1}));

    // Delete: mode 10 asks, No keeps everything and the mode.
    user.answers = {IDNO};
    f->view->SetToolMode(10);
    EXPECT_EQ(MapToolMode, 8);
    EXPECT_EQ(Objects(points).size(), 4u);
    EXPECT_TRUE(selected().empty());
    Drag(CPoint(a.x - 30, a.y - 30), CPoint(b.x + 10, b.y + 30));
    user.messages.clear();
    user.answers = {IDYES};
    f->view->SendCommandToTool(CSelectObjectsTool::kCmdDelete);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{2024});
    EXPECT_EQ(Objects(points), (std::vector<CFileObject>{{2, {{900, 500}}}, {3, {{1500, 200}}}}));
    EXPECT_TRUE(selected().empty());
    CCommandState del(CSelectObjectsTool::kCmdDelete);
    f->view->UpdateToolCommand(del);
    EXPECT_FALSE(del.IsEnabled());
}

TEST_F(ObjectEditingTest, APointDraggedGoesToItsNewPlaceAndAFailedWriteLeavesIt)
{
    CLayer& points = AddGdbLayer("Taskai", CLayer::kPoint, {{{500, 500}}, {{900, 500}}});
    Use(8);
    const CPoint from = Pixel(CMapPoint(500, 500));
    // A drag from a point not selected yet selects and moves it.
    Drag(from, CPoint(from.x + 40, from.y - 20));
    const CMapPoint moved = At(from.x + 40, from.y - 20);
    EXPECT_EQ(Objects(points), (std::vector<CFileObject>{{0, {moved}}, {1, {{900, 500}}}}));
    auto* tool = ToolAs<CSelectObjectsTool>();
    EXPECT_TRUE(tool->IsSelected(0));
    EXPECT_EQ(tool->GetSelectedGeometry(0)->GetPoint(0), moved);
    // A drag beside the point is a rectangle that selects nothing.
    Drag(CPoint(from.x + 52, from.y - 40), CPoint(from.x + 70, from.y - 25));
    EXPECT_EQ(tool->GetSelectedCount(), 0);
    EXPECT_EQ(Objects(points).front(), (CFileObject{0, {moved}}));

    // A point table stores the place it is dragged to as well.
    {
        CLonLatTableSource table;
        ASSERT_TRUE(table.Create(dir.File("vietos.dbf"), CLayer::kPoint,
                                 FieldList({{"ID", 'C', 10, 0}, {"Lon", 'N', 13, 3}, {"Lat", 'N', 13, 3}}).data()));
        ASSERT_TRUE(table.AppendPoint(CMapPoint(1500, 200), true));
    }
    CLayer& sights = AddLayer("Vietos", dir.File("vietos.dbf"), CLayer::kPoint, CLayer::kDefaultFlags);
    f->view->OnActiveLayerChanged();
    const CPoint sight = Pixel(CMapPoint(1500, 200));
    Drag(sight, CPoint(sight.x - 10, sight.y - 10));
    const CMapPoint place = At(sight.x - 10, sight.y - 10);
    ASSERT_EQ(Objects(sights).size(), 1u);
    EXPECT_NEAR(Objects(sights)[0].points[0].x, place.x, 0.001);
    EXPECT_NEAR(Objects(sights)[0].points[0].y, place.y, 0.001);
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(ObjectEditingTest, ShapesGetVerticesMovedInsertedAndDeleted)
{
    CLayer& lines = AddGdbLayer("Keliai", CLayer::kLine,
                                {{{100, 900}, {300, 900}}, {{500, 500}, {900, 500}, {900, 100}}});
    // The mode switch edits the one selected line.
    Use(8);
    const CPoint middle = Pixel(CMapPoint(700, 500));
    Click(middle.x, middle.y);
    f->view->SetToolMode(9);
    auto* editor = ToolAs<CLineEditTool>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetRecord(), 1);
    EXPECT_EQ(host.lineEditing, std::vector<bool>{true});

    // Drag a vertex, put one on a segment, delete the first.
    const CPoint corner = Pixel(CMapPoint(900, 100));
    Drag(corner, CPoint(corner.x + 20, corner.y));
    Drag(middle, CPoint(middle.x, middle.y - 20));
    EXPECT_EQ(editor->GetCurrentVertex(), 1);
    f->view->OnLButtonDown(MK_LBUTTON, Pixel(CMapPoint(500, 500)).x, Pixel(CMapPoint(500, 500)).y);
    f->view->OnLButtonUp(0, Pixel(CMapPoint(500, 500)).x, Pixel(CMapPoint(500, 500)).y);
    f->view->SendCommandToTool(CLineEditTool::kCmdDelete);
    const std::vector<CMapPoint> edited = {At(middle.x, middle.y - 20), CMapPoint(900, 500),
                                           At(corner.x + 20, corner.y)};
    EXPECT_EQ(std::vector<CMapPoint>(editor->GetShape().Points().begin(), editor->GetShape().Points().end()),
              edited);
    // Nothing is written until the edit ends; a line keeps two vertices.
    EXPECT_EQ(Objects(lines)[1].points, (std::vector<CMapPoint>{{500, 500}, {900, 500}, {900, 100}}));
    f->view->OnLButtonDown(MK_LBUTTON, Pixel(CMapPoint(900, 500)).x, Pixel(CMapPoint(900, 500)).y);
    f->view->OnLButtonUp(0, Pixel(CMapPoint(900, 500)).x, Pixel(CMapPoint(900, 500)).y);
    f->view->SendCommandToTool(CLineEditTool::kCmdDelete);
    EXPECT_EQ(editor->GetShape().GetPointCount(), 2);
    f->view->OnLButtonDown(MK_LBUTTON, Pixel(edited[2]).x, Pixel(edited[2]).y);
    f->view->OnLButtonUp(0, Pixel(edited[2]).x, Pixel(edited[2]).y);
    f->view->SendCommandToTool(CLineEditTool::kCmdDelete);
    EXPECT_EQ(editor->GetShape().GetPointCount(), 2);
    EXPECT_EQ(user.beeps, 1);

    // Esc drops the changes without asking, with the tool.
    f->view->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(MapToolMode, 0);
    EXPECT_EQ(f->view->GetTool(), nullptr);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(Objects(lines)[1].points, (std::vector<CMapPoint>{{500, 500}, {900, 500}, {900, 100}}));
    EXPECT_EQ(host.lineEditing, (std::vector<bool>{true, false}));
    // The status pane no longer names the street.
    ASSERT_FALSE(host.messageTexts.empty());
    EXPECT_EQ(host.messageTexts.back(), "");
    // Enter writes.
    Use(9);
    Click(middle.x, middle.y);
    editor = ToolAs<CLineEditTool>();
    ASSERT_NE(editor, nullptr);
    Drag(corner, CPoint(corner.x, corner.y + 10));
    f->view->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(Objects(lines)[1].points,
              (std::vector<CMapPoint>{{500, 500}, {900, 500}, At(corner.x, corner.y + 10)}));
    EXPECT_EQ(Objects(lines)[0].points, (std::vector<CMapPoint>{{100, 900}, {300, 900}}));

    // Another tool asks about changes: Yes writes them.
    Drag(corner, CPoint(corner.x, corner.y + 20));
    Drag(Pixel(At(corner.x, corner.y + 10)), CPoint(corner.x, corner.y + 20));
    user.answers = {IDYES};
    f->view->SetToolMode(4);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{2003});
    EXPECT_EQ(Objects(lines)[1].points.back(), At(corner.x, corner.y + 20));
    EXPECT_EQ(host.lineEditing, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(f->view->GetTool(), nullptr);
}

// A point selected and a street under edit, when another program deletes
// them: the drag and the Enter that would write are refused with one
// message, the selection and the edit go, and the files keep every byte.
TEST_F(ObjectEditingTest, ObjectsAnotherProgramDeletedAreNotWrittenAndTheirSelectionGoes)
{
    CLayer& points = AddGdbLayer("Taskai", CLayer::kPoint, {{{500, 500}}, {{900, 500}}});
    CLayer& lines = AddGdbLayer("Keliai", CLayer::kLine, {{{100, 900}, {300, 900}}, {{500, 300}, {900, 300}}});
    const auto deleteElsewhere = [](const std::string& path, int record) {
        CChildProcesses other;
        return other.Start([&] {
            CGdbSource source;
            return source.Open(path) && source.DeleteRecord(record);
        }) && other.WaitAll();
    };

    f->window.activeLayer = &points;
    Use(8);
    const CPoint point = Pixel(CMapPoint(500, 500));
    Click(point.x, point.y);
    auto* selection = ToolAs<CSelectObjectsTool>();
    ASSERT_NE(selection, nullptr);
    ASSERT_TRUE(selection->IsSelected(0));
    ASSERT_TRUE(deleteElsewhere(points.GetPath(), 0));
    auto before = Files();
    Drag(point, CPoint(point.x + 30, point.y + 20));
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1140});
    EXPECT_EQ(selection->GetSelectedCount(), 0);
    EXPECT_FALSE(Marked());
    EXPECT_EQ(Files(), before);

    f->window.activeLayer = &lines;
    Use(9);
    const CPoint onLine = Pixel(CMapPoint(700, 300)), end = Pixel(CMapPoint(900, 300));
    Click(onLine.x, onLine.y);
    auto* editor = ToolAs<CLineEditTool>();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetRecord(), 1);
    Drag(end, CPoint(end.x, end.y + 20));
    ASSERT_TRUE(deleteElsewhere(lines.GetPath(), 1));
    before = Files();
    user.messages.clear();
    f->view->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1140});
    EXPECT_EQ(editor->GetRecord(), -1);
    EXPECT_FALSE(editor->IsModified());
    EXPECT_EQ(host.lineEditing, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Marked());
    // Nothing is left to ask about.
    f->view->SetToolMode(0);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1140});
    EXPECT_EQ(Files(), before);
}

TEST_F(ObjectEditingTest, AnAreaKeepsThreeVerticesAndItsRepeatedFirstOne)
{
    CLayer& areas = AddGdbLayer("Pastatai", CLayer::kArea,
                                {{{500, 500}, {900, 500}, {900, 100}, {500, 500}}, {{1200, 500}, {1600, 500}, {1600, 100}}});
    f->window.activeLayer = &areas;
    // Mode 9 alone: a click on an area starts its edit.
    Use(9);
    const CPoint inside = Pixel(CMapPoint(800, 400));
    Click(inside.x, inside.y);
    auto* editor = ToolAs<CLineEditTool>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetRecord(), 0);
    // The first vertex moves with its repeat at the end.
    const CPoint first = Pixel(CMapPoint(500, 500));
    Drag(first, CPoint(first.x - 10, first.y));
    const CMapPoint to = At(first.x - 10, first.y);
    EXPECT_EQ(editor->GetShape().GetPoint(0), to);
    EXPECT_EQ(editor->GetShape().GetPoint(3), to);
    // Three corners and the repeat: no vertex can go.
    f->view->SendCommandToTool(CLineEditTool::kCmdDelete);
    EXPECT_EQ(editor->GetShape().GetPointCount(), 4);
    EXPECT_EQ(user.beeps, 1);
    f->view->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(Objects(areas)[0].points, (std::vector<CMapPoint>{to, {900, 500}, {900, 100}, to}));

    // The other area's closing side takes a new vertex at its end.
    Click(Pixel(CMapPoint(1500, 400)).x, Pixel(CMapPoint(1500, 400)).y);
    EXPECT_EQ(editor->GetRecord(), 1);
    const CPoint side = Pixel(CMapPoint(1400, 300));
    f->view->OnLButtonDown(MK_LBUTTON, side.x, side.y);
    f->view->OnLButtonUp(0, side.x, side.y);
    EXPECT_EQ(editor->GetShape().GetPointCount(), 4);
    EXPECT_EQ(editor->GetCurrentVertex(), 3);
    f->view->SendCommandToTool(CLineEditTool::kCmdDelete);
    f->view->SendCommandToTool(CLineEditTool::kCmdDelete);
    EXPECT_EQ(editor->GetShape().GetPointCount(), 3);
}

// An area whose outline crosses itself is asked about before it is
// stored: No goes back to the shape, Yes stores it. A drawn one and a
// reshaped one alike.
TEST_F(ObjectEditingTest, AnAreaCrossingItselfIsStoredOnlyWhenTheUserSaysSo)
{
    CLayer& areas = AddGdbLayer("Pastatai", CLayer::kArea, {{{500, 500}, {900, 500}, {900, 100}, {500, 100}}});
    Use(7);
    const std::vector<CPoint> bowTie = {{40, 40}, {120, 120}, {120, 40}, {40, 120}};
    std::vector<CMapPoint> drawn;
    for (const CPoint& p : bowTie) {
        Click(p.x, p.y);
        drawn.push_back(At(p.x, p.y));
    }
    user.answers = {IDNO};
    f->view->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{2031});
    EXPECT_EQ(ToolAs<CNewObjectTool>()->GetVertices().GetSize(), 4);
    EXPECT_EQ(Objects(areas).size(), 1u);
    user.messages.clear();
    user.answers = {IDYES};
    f->view->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{2031});
    EXPECT_EQ(Objects(areas), (std::vector<CFileObject>{{0, {{500, 500}, {900, 500}, {900, 100}, {500, 100}}},
                                                        {1, drawn}}));

    // A corner dragged across the opposite side.
    Use(9);
    Click(Pixel(CMapPoint(700, 300)).x, Pixel(CMapPoint(700, 300)).y);
    ASSERT_EQ(ToolAs<CLineEditTool>()->GetRecord(), 0);
    const CPoint corner = Pixel(CMapPoint(500, 500));
    const CPoint across = Pixel(CMapPoint(1100, 300));
    Drag(corner, across);
    user.messages.clear();
    user.answers = {IDNO};
    f->view->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{2031});
    EXPECT_TRUE(ToolAs<CLineEditTool>()->IsModified());
    EXPECT_EQ(Objects(areas)[0].points, (std::vector<CMapPoint>{{500, 500}, {900, 500}, {900, 100}, {500, 100}}));
    // Leaving the tool asks to save; Yes to both stores it.
    user.messages.clear();
    user.answers = {IDYES, IDYES};
    f->view->SetToolMode(4);
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{2003, 2031}));
    EXPECT_EQ(Objects(areas)[0].points,
              (std::vector<CMapPoint>{At(across.x, across.y), {900, 500}, {900, 100}, {500, 100}}));
    EXPECT_EQ(MapToolMode, 4);
}

TEST_F(ObjectEditingTest, DeletingAndTheFormOnTheObjectClicked)
{
    CLayer& areas = AddGdbLayer("Pastatai", CLayer::kArea,
                                {{{500, 500}, {900, 500}, {900, 100}}, {{1200, 500}, {1600, 500}, {1600, 100}}});
    const CPoint first = Pixel(CMapPoint(800, 400)), second = Pixel(CMapPoint(1500, 400));
    Use(10);
    user.answers = {IDNO};
    Click(first.x, first.y);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{2024});
    EXPECT_EQ(f->view->GetOverlayCount(), 0);
    user.answers = {IDYES};
    Click(first.x, first.y);
    EXPECT_EQ(Objects(areas).size(), 1u);
    EXPECT_EQ(Objects(areas)[0].record, 1);

    Use(11);
    Click(second.x, second.y);
    EXPECT_EQ(form.log, std::vector<std::string>{"edit Pastatai 1"});
    EXPECT_EQ(f->view->GetOverlayCount(), 0);
    // From the selection mode, the one selected object's form.
    Use(8);
    Click(second.x, second.y);
    f->view->SetToolMode(11);
    EXPECT_EQ(MapToolMode, 8);
    EXPECT_EQ(form.log, (std::vector<std::string>{"edit Pastatai 1", "edit Pastatai 1"}));
}

TEST_F(ObjectEditingTest, AWriteThatFailsLeavesTheFileAndTheEditAsTheyWere)
{
    CLayer& lines = AddGdbLayer("Keliai", CLayer::kLine,
                                {{{100, 500}, {1900, 500}}, {{100, 900}, {300, 900}}});
    const auto before = Files();
    long long smallest = LLONG_MAX;
    for (const auto& [name, bytes] : before)
        smallest = std::min<long long>(smallest, static_cast<long long>(bytes.size()));

    // A new line that does not fit: told once, its vertices kept.
    Use(7);
    Click(40, 40);
    Click(100, 40);
    {
        CFileSizeLimit full(static_cast<rlim_t>(smallest));
        f->view->OnKeyDown(VK_RETURN, 1, 0);
    }
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1045});
    EXPECT_EQ(ToolAs<CNewObjectTool>()->GetVertices().GetSize(), 2);
    EXPECT_EQ(Files(), before);

    // A longer shape for the first line: the file keeps the old one.
    user.answers = {IDNO};
    Use(9);
    Click(Pixel(CMapPoint(700, 500)).x, Pixel(CMapPoint(700, 500)).y);
    ASSERT_EQ(ToolAs<CLineEditTool>()->GetRecord(), 0);
    for (int i = 1; i <= 20; ++i) {
        const CPoint on = Pixel(CMapPoint(100 + 85 * i, 500));
        Drag(on, CPoint(on.x, on.y + (i % 2 ? 3 : -3)));
    }
    ASSERT_GT(ToolAs<CLineEditTool>()->GetShape().GetPointCount(), 20);
    user.messages.clear();
    {
        CFileSizeLimit full(static_cast<rlim_t>(smallest));
        f->view->OnKeyDown(VK_RETURN, 1, 0);
    }
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1045});
    EXPECT_TRUE(ToolAs<CLineEditTool>()->IsModified());
    EXPECT_EQ(Objects(lines)[0].points, (std::vector<CMapPoint>{{100, 500}, {1900, 500}}));
    EXPECT_EQ(Objects(lines)[1].points, (std::vector<CMapPoint>{{100, 900}, {300, 900}}));
}

namespace {

// A second map over the files of the first, with a view of its own; both
// are the open maps.
class CSecondMap {
public:
    explicit CSecondMap(CDrelDoc& first) : host(log)
    {
        SetMetreMap(doc, kLimits);
        doc.SetPathName(first.GetPathName() + ".kitas.map");
        for (int i = 0; i < first.GetLayerCount(); ++i) {
            const CLayer& layer = *first.GetLayer(i);
            auto copy = std::make_unique<CLayer>(layer.GetName(), layer.GetPath(), layer.GetType());
            copy->SetFlags(layer.GetFlags());
            doc.AddLayer(std::move(copy), false);
        }
        f = std::make_unique<CToolFixture>(doc);
        f->view->realTools = true;
        host.openMaps = {&first, &doc};
    }
    ~CSecondMap() { f.reset(); }

    CLayer& Layer(const std::string& name) { return *doc.Layers().FindByName(name); }
    void Click(const CPoint& p)
    {
        f->view->OnMouseMove(0, p.x, p.y);
        f->view->OnLButtonDown(MK_LBUTTON, p.x, p.y);
        f->view->OnLButtonUp(0, p.x, p.y);
    }
    void Drag(CPoint from, CPoint to)
    {
        f->view->OnMouseMove(0, from.x, from.y);
        f->view->OnLButtonDown(MK_LBUTTON, from.x, from.y);
        f->view->OnMouseMove(MK_LBUTTON, to.x, to.y);
        f->view->OnLButtonUp(0, to.x, to.y);
    }
    template <class Tool>
    Tool* Use(int mode, CLayer& active)
    {
        f->window.activeLayer = &active;
        return f->Use<Tool>(mode);
    }
    // How often the view drew the layer's objects into its map.
    int Draws(const std::string& layer) const { return static_cast<int>(f->view->Drawn("layer " + layer).size()); }

    CCallLog log;
    CRecordingHost host;
    CDrelDoc doc;
    std::unique_ptr<CToolFixture> f;
};

} // namespace

// Two maps over one street file, the usual case of maps sharing a layer:
// each edit begins from the object as it read it. After one map writes,
// the other draws the file anew; its reshaping waits, and its Enter is
// refused (1161) with the street shown as stored, the first map's change
// kept. A point the first map moved leaves the second map's selection.
TEST_F(ObjectEditingTest, AnEditOfAnObjectAnotherMapChangedIsRefused)
{
    CLayer& lines = AddGdbLayer("Keliai", CLayer::kLine, {{{100, 900}, {300, 900}}, {{500, 300}, {900, 300}}});
    CLayer& points = AddGdbLayer("Taskai", CLayer::kPoint, {{{500, 500}}, {{900, 500}}});
    CSecondMap second(doc);
    const CPoint onLine = Pixel(CMapPoint(700, 300)), start = Pixel(CMapPoint(500, 300)),
                 end = Pixel(CMapPoint(900, 300));

    auto* stale = second.Use<CLineEditTool>(9, second.Layer("Keliai"));
    ASSERT_NE(stale, nullptr);
    second.Click(onLine);
    ASSERT_EQ(stale->GetRecord(), 1);
    second.Drag(end, CPoint(end.x, end.y + 20));
    ASSERT_TRUE(stale->IsModified());

    f->window.activeLayer = &lines;
    Use(9);
    Click(onLine.x, onLine.y);
    Drag(start, CPoint(start.x, start.y - 20));
    const int drawn = second.Draws("Keliai");
    f->view->OnKeyDown(VK_RETURN, 1, 0);
    const std::vector<CMapPoint> firstMaps{At(start.x, start.y - 20), {900, 300}};
    ASSERT_EQ(Objects(lines)[1].points, firstMaps);
    EXPECT_TRUE(user.messages.empty());
    second.f->window.UpdateView();
    EXPECT_GT(second.Draws("Keliai"), drawn);
    EXPECT_TRUE(stale->IsModified());

    second.f->view->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1161});
    EXPECT_EQ(Objects(lines)[1].points, firstMaps);
    EXPECT_FALSE(stale->IsModified());
    EXPECT_EQ(stale->GetRecord(), 1);
    EXPECT_EQ(std::vector<CMapPoint>(stale->GetShape().Points().begin(), stale->GetShape().Points().end()),
              firstMaps);

    // A selection of the second map.
    user.messages.clear();
    auto* selection = second.Use<CSelectObjectsTool>(8, second.Layer("Taskai"));
    ASSERT_NE(selection, nullptr);
    const CPoint point = Pixel(CMapPoint(900, 500));
    second.Click(point);
    ASSERT_TRUE(selection->IsSelected(1));
    f->window.activeLayer = &points;
    Use(8);
    Drag(point, CPoint(point.x + 20, point.y));
    ASSERT_EQ(Objects(points)[1].points, std::vector<CMapPoint>{At(point.x + 20, point.y)});
    EXPECT_EQ(selection->GetSelectedCount(), 0);
    EXPECT_TRUE(user.messages.empty());
}

// Another program reshapes a street, moves a point or packs the points
// while this map edits them: the stale edit is refused (1161), the files
// keep every byte of what that program wrote, and the map shows it.
TEST_F(ObjectEditingTest, AnEditOfAnObjectAnotherProgramChangedIsRefused)
{
    CLayer& lines = AddGdbLayer("Keliai", CLayer::kLine, {{{100, 900}, {300, 900}}, {{500, 300}, {900, 300}}});
    CLayer& points = AddGdbLayer("Taskai", CLayer::kPoint, {{{500, 500}}, {{900, 500}}, {{1300, 500}}});
    const auto elsewhere = [](const std::function<bool()>& work) {
        CChildProcesses other;
        return other.Start(work) && other.WaitAll();
    };

    // A reshaping.
    f->window.activeLayer = &lines;
    Use(9);
    const CPoint onLine = Pixel(CMapPoint(700, 300)), end = Pixel(CMapPoint(900, 300));
    Click(onLine.x, onLine.y);
    auto* editor = ToolAs<CLineEditTool>();
    ASSERT_NE(editor, nullptr);
    Drag(end, CPoint(end.x, end.y + 20));
    const std::vector<CMapPoint> others{{500, 300}, {900, 100}};
    ASSERT_TRUE(elsewhere([&] {
        CGdbSource source;
        CShape shape;
        shape.SetPoints(2, others.data());
        return source.Open(lines.GetPath()) && source.ReplaceShape(shape, 1);
    }));
    auto before = Files();
    f->view->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1161});
    EXPECT_EQ(Files(), before);
    EXPECT_FALSE(editor->IsModified());
    EXPECT_EQ(std::vector<CMapPoint>(editor->GetShape().Points().begin(), editor->GetShape().Points().end()), others);

    // A point moved.
    user.messages.clear();
    f->window.activeLayer = &points;
    Use(8);
    const CPoint point = Pixel(CMapPoint(900, 500));
    Click(point.x, point.y);
    auto* selection = ToolAs<CSelectObjectsTool>();
    ASSERT_NE(selection, nullptr);
    ASSERT_TRUE(selection->IsSelected(1));
    ASSERT_TRUE(elsewhere([&] {
        CGdbSource source;
        return source.Open(points.GetPath()) && source.ReplacePoint(CMapPoint(950, 550), 1);
    }));
    before = Files();
    Drag(point, CPoint(point.x + 20, point.y + 20));
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1161});
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(selection->GetSelectedCount(), 0);

    // The points packed: the selected one is on another record now.
    user.messages.clear();
    const CPoint last = Pixel(CMapPoint(1300, 500));
    Click(last.x, last.y);
    ASSERT_TRUE(selection->IsSelected(2));
    ASSERT_TRUE(elsewhere([&] {
        CGdbSource source;
        return source.Open(points.GetPath()) && source.DeleteRecord(0) && source.Pack();
    }));
    before = Files();
    user.answers = {IDYES};
    f->view->SetToolMode(10);
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{2024, 1161}));
    EXPECT_EQ(Files(), before);
}

// A point move that another program's deletion refuses (1140) leaves no
// point where it was dragged: the map is drawn anew from the file.
TEST_F(ObjectEditingTest, AMoveRefusedForADeletedPointDrawsTheMapAnew)
{
    CLayer& points = AddGdbLayer("Taskai", CLayer::kPoint, {{{500, 500}}, {{900, 500}}});
    Use(8);
    const CPoint point = Pixel(CMapPoint(500, 500));
    Click(point.x, point.y);
    ASSERT_TRUE(ToolAs<CSelectObjectsTool>()->IsSelected(0));
    CChildProcesses other;
    ASSERT_TRUE(other.Start([&] {
        CGdbSource source;
        return source.Open(points.GetPath()) && source.DeleteRecord(0);
    }) && other.WaitAll());
    f->window.UpdateView();
    const size_t drawn = f->view->Drawn("layer Taskai").size();
    Drag(point, CPoint(point.x + 30, point.y + 20));
    ASSERT_EQ(user.MessageIds(), std::vector<unsigned>{1140});
    f->window.UpdateView();
    EXPECT_GT(f->view->Drawn("layer Taskai").size(), drawn);
    EXPECT_FALSE(Marked());
}

// A new object that the layer's filter does not deliver is stored, and
// vanishes from the map and the table: the user hears why (1162).
TEST_F(ObjectEditingTest, ANewObjectTheFilterHidesIsToldOf)
{
    CLayer& points = AddGdbLayer("Taskai", CLayer::kPoint, {{{500, 500}}});
    CLayer& lines = AddGdbLayer("Keliai", CLayer::kLine, {{{100, 900}, {300, 900}}});
    const struct {
        CLayer& layer;
        const char* filter;
        bool told;
    } cases[] = {
        {points, "ID = \"A\"", true},
        {points, "ID = \"\"", false},
        {points, "", false},
        {lines, "ID = \"A\"", true},
    };
    int x = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer.GetName() + " " + c.filter);
        c.layer.SetFilter(c.filter);
        f->window.activeLayer = &c.layer;
        Use(7);
        user.messages.clear();
        const size_t count = Objects(c.layer).size();
        Click(x, 60);
        if (&c.layer == &lines) {
            Click(x + 30, 80);
            f->view->OnKeyDown(VK_RETURN, 1, 0);
        }
        x += 60;
        EXPECT_EQ(Objects(c.layer).size(), count + 1);
        EXPECT_EQ(user.MessageIds(), c.told ? std::vector<unsigned>{1162} : std::vector<unsigned>{});
        if (c.told)
            EXPECT_EQ(user.messages.front().text, LoadStringArg(1162, c.layer.GetName()));
    }
}
