// City blocks and street surfaces from street centre lines: the areas of
// a street grid, the dialog's rules, the filters and the regenerate mode.
#include "geoproc/StreetBlocks.h"

#include "core/FileUtil.h"
#include "platform/Codepage.h"
#include "platform/Strings.h"
#include "tests/core/FieldLists.h"
#include "tests/core/GeometryText.h"
#include "tests/geoproc/GeoprocTestSupport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// One street: its points, width and type.
struct CStreet {
    // Text of the centre line as "x y, x y" pairs, read by Shape; width goes to the Plotis field
    // and type to Tipas, which AddStreets writes only when asked.
    std::string points;
    double width;
    int type;
};

// Tests build street layers in the fixture's document and folder, script the blocks dialog through
// dialogs, and read the written area files back by their Id field; BuildStreetBlocks returns 1
// when it finishes and 0 when it is cancelled or refuses the layer.
class StreetBlocksTest : public CGeoprocFixture {
protected:
    // Snapshot of what Start offers before the test runs, so the destructor can give the rules
    // back the same remembered choice and one test's OK does not carry into the next test.
    StreetBlocksTest() : m_last(CStreetBlockRules::Start()) {}
    ~StreetBlocksTest() override
    {
        // The rules remember the last OK for the next run of the program.
        CStreetBlockChoice back = m_last;
        back.mode = 1;
        int focus = 0;
        CScriptedUserServices quiet;
        // An empty document has no layers, so the name checks in Accept find no clash with the
        // map; focus only receives the control Accept would point at if it refused.
        CDrelDoc empty;
        CStreetBlockRules::Accept(empty, back, focus);
    }

    // name is the layer name in the document and file the gdb file in the test folder; withType
    // false leaves out the Tipas field, which the regenerate mode needs.
    CLayer& AddStreets(const std::string& name, const std::string& file, const std::vector<CStreet>& streets,
                       bool withType = true)
    {
        {
            // The extra braces end source's lifetime before Add reads the file as a layer; NAME is
            // declared but never filled.
            std::vector<CDbfFieldInfo> fields = withType ? FieldList({{"NAME", 'C', 8, 0}, {"Plotis", 'N', 8, 2},
                                                                      {"Tipas", 'N', 3, 0}})
                                                         : FieldList({{"NAME", 'C', 8, 0}, {"Plotis", 'N', 8, 2}});
            CGdbSource source;
            EXPECT_TRUE(source.Create(dir.File(file), CFeatureSource::kLine, fields.data()));
            CDbfTable& table = source.GetTable();
            for (const CStreet& street : streets) {
                // The fields are set after AppendShape because they go to the record it just
                // added, and WriteRecord then stores that record.
                EXPECT_TRUE(source.AppendShape(Shape(street.points), false));
                table.SetFieldDouble(table.FindField("Plotis"), street.width);
                if (withType)
                    table.SetFieldLong(table.FindField("Tipas"), street.type);
                EXPECT_TRUE(table.WriteRecord());
            }
        }
        return Add(name, file, CLayer::kLine);
    }
    // Streets at a, 2a, 3a each way in the frame from 0 to 4a.
    CLayer& AddGrid(double a, double width, int type = 1)
    {
        // With a = 100, verticals at x = 100, 200, 300 and horizontals at y = 100, 200, 300, each
        // running from 0 to 400, cut the framed square into 16 cells of 100 by 100.
        std::vector<CStreet> streets;
        for (int k = 1; k <= 3; ++k) {
            const std::string at = std::to_string(k * a), end = std::to_string(4 * a);
            streets.push_back({at + " 0, " + at + " " + end, width, type});
            streets.push_back({"0 " + at + ", " + end + " " + at, width, type});
        }
        const std::string end = std::to_string(4 * a);
        // The frame is a closed line of five points and is added before the streets, so
        // FrameLayers lists it first in TheDialogRules.
        AddShapeLayer(Utf8ToCp1257("Rėmelis"), "remelis.gdb", CLayer::kLine,
                      {"0 0, " + end + " 0, " + end + " " + end + ", 0 " + end + ", 0 0"});
        return AddStreets(Utf8ToCp1257("Gatvės"), "gatves.gdb", streets);
    }
    // The areas of the layer by "ID".
    std::map<int, double> AreasById(const std::string& name)
    {
        // Keyed by the Id field: a later object with the same Id overwrites the earlier one, and a
        // missing layer fails the test and gives an empty map.
        std::map<int, double> areas;
        CLayer* layer = doc.Layers().FindByName(name);
        EXPECT_TRUE(layer) << name;
        if (!layer)
            return areas;
        for (const CReadObject& object : ReadObjects(layer->GetPath(), CLayer::kArea))
            areas[std::atoi(object.fields.at("Id").c_str())] = object.shape.Area();
        return areas;
    }
    // Counts areas within a relative 1e-6 of area: for 8100, any value from 8099.9919 to 8100.0081
    // counts; an area of 0 matches only exact zeros.
    static int Count(const std::map<int, double>& areas, double area)
    {
        int count = 0;
        for (const auto& [id, value] : areas)
            if (std::fabs(value - area) <= 1e-6 * area)
                ++count;
        return count;
    }

    // editBlocks changes the offered choice before OK, blocksOk false cancels, offeredBlocks keeps
    // what was offered, and log gains an entry for each call that reaches the dialog.
    CScriptedGeoprocDialogs dialogs;

private:
    // The choice Start gave when the test began, restored by the destructor.
    CStreetBlockChoice m_last;
};

TEST_F(StreetBlocksTest, BlocksAndStreetSurfacesOfAGrid)
{
    // Mode 0 gives every street the same width w; with a = 100 and w = 10, the 16 cells are 100 by
    // 100.
    const double a = 100, w = 10;
    CLayer& streets = AddGrid(a, w);
    dialogs.editBlocks = [w](CStreetBlockChoice& choice) {
        choice.mode = 0;
        choice.width = w;
    };
    ASSERT_EQ(BuildStreetBlocks(streets, doc, false), 1);
    EXPECT_EQ(dialogs.log, std::vector<std::string>{"30806 " + Utf8ToCp1257("Gatvės")});
    EXPECT_EQ(dialogs.offeredBlocks.blockName, "Kvartalai");
    EXPECT_EQ(dialogs.offeredBlocks.streetName, "Gatvesp");
    // The dialog offered mode 1 although the edit switches to mode 0, so offeredBlocks holds the
    // choice as it was before editBlocks ran.
    EXPECT_EQ(dialogs.offeredBlocks.mode, 1);
    const std::map<int, double> blocks = AreasById("Kvartalai");
    const std::map<int, double> surfaces = AreasById("Gatvesp");
    ASSERT_EQ(blocks.size(), 16u);
    ASSERT_EQ(surfaces.size(), 16u);
    // The frame is no street: blocks along it lose half a street only inwards.
    EXPECT_EQ(Count(blocks, (a - w) * (a - w)), 4);
    EXPECT_EQ(Count(blocks, (a - w / 2) * (a - w / 2)), 4);
    EXPECT_EQ(Count(blocks, (a - w) * (a - w / 2)), 8);
    // Each inner cell's surface is 10000 − 8100 = 1900.
    EXPECT_EQ(Count(surfaces, a * a - (a - w) * (a - w)), 4);
    // A block and its surface share the cell's Id, so together they cover the whole a × a cell.
    for (const auto& [id, block] : blocks)
        EXPECT_NEAR(block + surfaces.at(id), a * a, 1e-6 * a * a) << id;
    // The temporary files are gone.
    EXPECT_TRUE(FindMatchingFiles(dir.File("~*")).empty());
}

// The points of a text in metres written in map units of that many metres.
std::string InUnits(const std::string& metres, double metresPerUnit)
{
    // Each coordinate is divided by metres per unit and printed with 17 significant digits, so 150
    // m in kilometres becomes 150 / 1000 without losing precision to rounding.
    std::string text;
    for (const CMapPoint& p : ParsePoints(metres))
        text += (text.empty() ? "" : ", ") + FormatC("%.17g %.17g", p.x / metresPerUnit, p.y / metresPerUnit);
    return text;
}

TEST_F(StreetBlocksTest, BlocksAreTheSameInEveryUnitOfLength)
{
    // A grid of streets 100 m apart, 10 m wide, with a dead end into one
    // block, framed at 400 m: its blocks and street surfaces measured in
    // metres must not depend on the unit the map is drawn in.
    std::vector<std::string> metres;
    // The same three-by-three grid as AddGrid with a = 100, written in metres before conversion.
    for (int k = 1; k <= 3; ++k) {
        const std::string at = std::to_string(k * 100);
        metres.push_back(at + " 0, " + at + " 400");
        metres.push_back("0 " + at + ", 400 " + at);
    }
    metres.push_back("150 200, 150 260");
    struct Unit {
        const char* what;
        int units;
        double metresPerUnit;
    };
    const Unit units[] = {{"metres", kUnitsMetres, 1},
                          {"kilometres", kUnitsKilometres, 1000},
                          {"nautical miles", kUnitsNauticalMiles, 1853}};
    // Per unit: each block's area in square metres and point count by "ID".
    std::vector<std::map<int, std::pair<double, int>>> blocks, surfaces;
    for (const Unit& unit : units) {
        // Each run sets the map units and uses layer and file names built from the unit's number
        // n, so the layers of earlier runs do not clash.
        doc.Settings().mapUnits = unit.units;
        double mx = 0, my = 0;
        doc.GetMetresPerUnit(mx, my);
        // The factors in the table must be what the document reports, or the areas converted below
        // would not be in square metres.
        ASSERT_EQ(mx, unit.metresPerUnit) << unit.what;
        const std::string n = std::to_string(unit.units);
        std::vector<CStreet> streets;
        for (const std::string& street : metres)
            streets.push_back({InUnits(street, mx), 10, 1});
        CLayer& layer = AddStreets("S" + n, "s" + n + ".gdb", streets);
        AddShapeLayer("R" + n, "r" + n + ".gdb", CLayer::kLine,
                      {InUnits("0 0, 400 0, 400 400, 0 400, 0 0", mx)});
        // The lambda holds n by reference and is used only by this iteration's BuildStreetBlocks
        // call, while n is alive.
        dialogs.editBlocks = [this, &n](CStreetBlockChoice& choice) {
            choice.frameLayer = "R" + n;
            choice.blockName = "K" + n;
            choice.blockPath = dir.File("k" + n + ".gdb");
            choice.streetName = "G" + n;
            choice.streetPath = dir.File("g" + n + ".gdb");
        };
        ASSERT_EQ(BuildStreetBlocks(layer, doc, false), 1) << unit.what;
        // Area in square units times mx × my gives square metres; the map pushed here has the same
        // index as the unit in units.
        for (auto [name, into] : {std::pair{"K", &blocks}, std::pair{"G", &surfaces}}) {
            std::map<int, std::pair<double, int>>& areas = into->emplace_back();
            for (const CReadObject& object : ReadObjects(dir.File(name + n + ".gdb"), CLayer::kArea))
                areas[std::atoi(object.fields.at("Id").c_str())] = {object.shape.Area() * mx * my,
                                                                    object.shape.GetPointCount()};
        }
    }
    // The stub from (150, 200) to (150, 260) ends inside one block, so the metres run still has 16
    // blocks and 16 surfaces.
    EXPECT_EQ(blocks[0].size(), 16u);
    EXPECT_EQ(surfaces[0].size(), 16u);
    // Every other unit must give the same Ids, the same area within a relative 1e-6, and the same
    // point count per object.
    for (size_t u = 1; u < std::size(units); ++u)
        for (const auto* of : {&blocks, &surfaces}) {
            const std::map<int, std::pair<double, int>>& expected = (*of)[0];
            const std::map<int, std::pair<double, int>>& got = (*of)[u];
            ASSERT_EQ(got.size(), expected.size()) << units[u].what;
            for (const auto& [id, area] : expected) {
                ASSERT_EQ(got.count(id), 1u) << units[u].what << " " << id;
                EXPECT_NEAR(got.at(id).first, area.first, 1e-6 * area.first) << units[u].what << " " << id;
                EXPECT_EQ(got.at(id).second, area.second) << units[u].what << " " << id;
            }
        }
}

TEST_F(StreetBlocksTest, StreetsOfNoWidthLeaveBlocksTouchingTheirCentreLines)
{
    const double a = 50;
    // Width 0 leaves no street surface, so each of the 16 cells stays a whole 50 × 50 = 2500
    // block.
    CLayer& streets = AddGrid(a, 0);
    // With a filter of its own every street of the layer takes part.
    streets.SetFilter("Tipas = 1");
    ASSERT_EQ(BuildStreetBlocks(streets, doc, false), 1);
    const std::map<int, double> blocks = AreasById("Kvartalai");
    EXPECT_EQ(blocks.size(), 16u);
    EXPECT_EQ(Count(blocks, a * a), 16);
    EXPECT_TRUE(AreasById("Gatvesp").empty());

    // Without one, streets of no width are left out: one face, the frame's.
    streets.SetFilter("");
    // New names and files, since the rules refuse names the map already has after the first run.
    dialogs.editBlocks = [this](CStreetBlockChoice& choice) {
        choice.blockName = "K2";
        choice.blockPath = dir.File("k2.gdb");
        choice.streetName = "G2";
        choice.streetPath = dir.File("g2.gdb");
    };
    ASSERT_EQ(BuildStreetBlocks(streets, doc, false), 1);
    const std::map<int, double> whole = AreasById("K2");
    ASSERT_EQ(whole.size(), 1u);
    // All 16 cells as one face: 16 × 2500 = 40000.
    EXPECT_NEAR(whole.begin()->second, 16 * a * a, 1e-6);
}

TEST_F(StreetBlocksTest, CornerPiecesCloseTheOuterSideOfABend)
{
    // One street bending at a node of its own in a frame of 100 m: the
    // face outside the bend has a corner of 270 degrees there.
    struct Case {
        // across is the width of the street along y = 50 and up that of the street along x = 50;
        // outerLow and outerHigh bound the larger block.
        const char* what;
        double across;
        double up;
        double inner;      // the block inside the bend
        double outerLow;   // the block outside it, within
        double outerHigh;
    };
    // Equal widths: an arc of 10-degree points round the node, later
    // simplified within 0.5 m (a quarter disc at the most); different
    // ones: the rectangle where the outer edges meet. Without a piece the
    // flat ends would leave the square between them to the block.
    const Case cases[] = {
        {"equal widths", 10, 10, 45 * 45, 7500 - 500 - 19.7, 7500 - 500 - 1},
        {"different widths", 10, 20, 40 * 45, 7500 - 250 - 500 - 50, 7500 - 250 - 500 - 50},
    };
    // The frame here is an area layer of four points. With equal widths, the inner block is 45 ×
    // 45, and the outer 7500 loses 50 × 5 along each street (500) and a quarter disc of radius 5,
    // about 19.63, or less once simplified. With widths 10 and 20, the inner block is 40 × 45, and
    // the outer loses 250, 500 and the 10 × 5 = 50 corner rectangle.
    AddShapeLayer(Utf8ToCp1257("Rėmelis"), "remelis.gdb", CLayer::kArea, {"0 0, 100 0, 100 100, 0 100"});
    int run = 0;
    for (const Case& c : cases) {
        // run numbers the layers and files of each case, so the names of the second case are free.
        const std::string n = std::to_string(++run);
        CLayer& streets =
            AddStreets("S" + n, "s" + n + ".gdb", {{"0 50, 50 50", c.across, 1}, {"50 50, 50 100", c.up, 1}});
        dialogs.editBlocks = [this, &n](CStreetBlockChoice& choice) {
            choice.blockName = "K" + n;
            choice.blockPath = dir.File("k" + n + ".gdb");
            choice.streetName = "G" + n;
            choice.streetPath = dir.File("g" + n + ".gdb");
        };
        ASSERT_EQ(BuildStreetBlocks(streets, doc, false), 1) << c.what;
        const std::map<int, double> blocks = AreasById("K" + n);
        ASSERT_EQ(blocks.size(), 2u) << c.what;
        std::vector<double> areas;
        for (const auto& [id, area] : blocks)
            areas.push_back(area);
        // Sorted so that the smaller area, the inner block, comes first.
        std::sort(areas.begin(), areas.end());
        EXPECT_NEAR(areas[0], c.inner, 1e-6) << c.what;
        EXPECT_GE(areas[1], c.outerLow - 1e-6) << c.what;
        EXPECT_LE(areas[1], c.outerHigh + 1e-6) << c.what;
    }
}

TEST_F(StreetBlocksTest, AVanishedBlockKeepsItsNumberAndWritesItsSurface)
{
    // A narrow face between two close streets of width 4.
    CLayer& streets = AddStreets("S", "s.gdb",
                                 {{"10 0, 10 30", 4, 1}, {"12 0, 12 30", 4, 1}});
    // The 30 × 30 frame is cut by the centre lines at x = 10 and 12 into faces 10, 2 and 18 wide;
    // half widths of 2 cover the 2-wide middle face entirely.
    AddShapeLayer(Utf8ToCp1257("Rėmelis"), "remelis.gdb", CLayer::kLine, {"0 0, 30 0, 30 30, 0 30, 0 0"});
    ASSERT_EQ(BuildStreetBlocks(streets, doc, false), 1);
    const std::map<int, double> blocks = AreasById("Kvartalai");
    const std::map<int, double> surfaces = AreasById("Gatvesp");
    ASSERT_EQ(surfaces.size(), 3u);
    EXPECT_EQ(blocks.size(), 2u);
    int vanished = 0;
    for (const auto& [id, surface] : surfaces)
        if (!blocks.count(id)) {
            vanished = id;
            EXPECT_NEAR(surface, 2 * 30, 1e-6);
        }
    // vanished stays 0 only if every surface had a block.
    EXPECT_GT(vanished, 0);
}

TEST_F(StreetBlocksTest, TheWidthFieldFiltersOnlyALayerWithoutAFilterOfItsOwn)
{
    const double a = 100;
    CLayer& streets = AddGrid(a, 10);
    // A street of no width in the middle: left out in mode 1.
    dialogs.editBlocks = [](CStreetBlockChoice& choice) { choice.widthField = "Plotis"; };
    streets.SetFilter("Tipas = 1");
    ASSERT_EQ(BuildStreetBlocks(streets, doc, false), 1);
    // The run leaves the layer's own filter as it found it.
    EXPECT_EQ(streets.GetFilter(), "Tipas = 1");
    EXPECT_EQ(AreasById("Kvartalai").size(), 16u);

    streets.SetFilter("");
    dialogs.editBlocks = [this](CStreetBlockChoice& choice) {
        // Tipas holds 1 on every street of the grid, so each street is 1 wide and an inner block
        // is 99 × 99 = 9801.
        choice.widthField = "Tipas";
        choice.blockName = "K2";
        choice.blockPath = dir.File("k2.gdb");
        choice.streetName = "G2";
        choice.streetPath = dir.File("g2.gdb");
    };
    ASSERT_EQ(BuildStreetBlocks(streets, doc, false), 1);
    // Any width filter the run put on a layer without one is gone again afterwards.
    EXPECT_EQ(streets.GetFilter(), "");
    // The width of the chosen field, 1 metre.
    EXPECT_EQ(Count(AreasById("K2"), 99 * 99), 4);
}

TEST_F(StreetBlocksTest, TheFrameIsReadWithoutTheWidthFilter)
{
    // The street layer holds its own frame, of no width, and is chosen as
    // the frame layer: the frame closes the network all the same.
    const double a = 100;
    std::vector<CStreet> streets;
    for (int k = 1; k <= 3; ++k) {
        const std::string at = std::to_string(k * a), end = std::to_string(4 * a);
        streets.push_back({at + " 0, " + at + " " + end, 10, 1});
        streets.push_back({"0 " + at + ", " + end + " " + at, 10, 1});
    }
    // The closed ring of width 0 sits in the same layer; the width field would drop it from the
    // streets, yet it still closes the network as the frame.
    streets.push_back({"0 0, 400 0, 400 400, 0 400, 0 0", 0, 1});
    CLayer& layer = AddStreets("Tinklas", "tinklas.gdb", streets);
    dialogs.editBlocks = [](CStreetBlockChoice& choice) {
        choice.widthField = "Plotis";
        choice.frameLayer = "Tinklas";
    };
    ASSERT_EQ(BuildStreetBlocks(layer, doc, false), 1);
    EXPECT_EQ(layer.GetFilter(), "");
    EXPECT_EQ(AreasById("Kvartalai").size(), 16u);
}

TEST_F(StreetBlocksTest, CancelAndFailuresAddNothing)
{
    CLayer& streets = AddGrid(100, 10);
    const int layers = doc.GetLayerCount();
    // The dialog is cancelled: the call returns 0 and adds no layer.
    dialogs.blocksOk = false;
    EXPECT_EQ(BuildStreetBlocks(streets, doc, false), 0);
    EXPECT_EQ(doc.GetLayerCount(), layers);

    dialogs.blocksOk = true;
    CLayer& area = AddShapeLayer("A", "a.gdb", CLayer::kArea, {"0 0, 1 0, 1 1"});
    // Another type of layer is refused without a word.
    EXPECT_EQ(BuildStreetBlocks(area, doc, false), 0);
    EXPECT_TRUE(user.messages.empty());
    // A layer with the many-files flag is refused before the dialog too: the log keeps only the
    // first call's entry, and the layer count is up by one only for A.
    streets.SetFlag(CLayer::kManyFiles, true);
    EXPECT_EQ(BuildStreetBlocks(streets, doc, false), 0);
    EXPECT_EQ(doc.GetLayerCount(), layers + 1);
    EXPECT_EQ(dialogs.log.size(), 1u);
}

TEST_F(StreetBlocksTest, CancelBeforeTheTracingAddsAndWritesNothing)
{
    CLayer& streets = AddGrid(100, 10);
    const int layers = doc.GetLayerCount();
    dialogs.editBlocks = [](CStreetBlockChoice& choice) {
        choice.mode = 0;
        choice.width = 10;
    };
    // The first check of a cancel flag is in the topology of the network.
    user.cancelAfterChecks = 0;
    EXPECT_EQ(BuildStreetBlocks(streets, doc, false), 0);
    EXPECT_EQ(doc.GetLayerCount(), layers);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_TRUE(FindMatchingFiles(dir.File("Kvartalai*")).empty());
    EXPECT_TRUE(FindMatchingFiles(dir.File("Gatvesp*")).empty());
    EXPECT_TRUE(FindMatchingFiles(dir.File("~*")).empty());

    // Regenerating with files named: neither file is made.
    dialogs.editBlocks = [this](CStreetBlockChoice& choice) {
        choice.mode = 0;
        choice.width = 10;
        choice.blockPath = dir.File("k.gdb");
        choice.streetPath = dir.File("g.gdb");
    };
    user.cancelChecks = 0;
    EXPECT_EQ(BuildStreetBlocks(streets, doc, true), 0);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_FALSE(FileExists(dir.File("k.gdb")));
    EXPECT_FALSE(FileExists(dir.File("g.gdb")));
    // The regenerate mode derives gatves_topo.gdb from the street file's name; a cancel must not
    // leave it either.
    EXPECT_FALSE(FileExists(dir.File("gatves_topo.gdb")));
    EXPECT_TRUE(FindMatchingFiles(dir.File("~*")).empty());
}

TEST_F(StreetBlocksTest, RegeneratingWritesTheDerivedStreetFiles)
{
    // Types 1, 7, 101 and -1; the type 7 street meets the type 1 street at (50, 0).
    CLayer& streets = AddStreets(Utf8ToCp1257("Gatvės"), "gatves.gdb",
                                 {{"0 0, 100 0", 5, 1}, {"50 0, 50 50", 5, 7}, {"0 20, 100 20", 5, 101},
                                  {"0 40, 100 40", 5, -1}});
    streets.SetFilter("Plotis > 1");
    // A layer of the map on an older lanes file: replaced without a word.
    AddShapeLayer("Gatveles", "gatveles.gdb", CLayer::kLine, {"0 0, 1 1", "1 1, 2 2", "2 2, 3 3"});
    const int layers = doc.GetLayerCount();
    ASSERT_EQ(BuildStreetBlocks(streets, doc, true), 1);
    EXPECT_TRUE(user.messages.empty());
    // In the regenerate mode the dialog offers the names <None1> and <None2> with no paths, and
    // the map gains no layer.
    EXPECT_EQ(dialogs.offeredBlocks.blockName, "<None1>");
    EXPECT_EQ(dialogs.offeredBlocks.streetName, "<None2>");
    EXPECT_TRUE(dialogs.offeredBlocks.blockPath.empty());
    EXPECT_TRUE(dialogs.offeredBlocks.streetPath.empty());
    EXPECT_EQ(doc.GetLayerCount(), layers);
    EXPECT_EQ(streets.GetFilter(), "Plotis > 1");
    // Types 0 and up but 101, cut where they meet.
    const std::vector<CReadObject> links = ReadObjects(dir.File("gatves_topo.gdb"), CLayer::kLine);
    // The type 1 street cut at (50, 0) gives two links and type 7 one more, three in all; 101 and
    // -1 are left out.
    EXPECT_EQ(links.size(), 3u);
    for (const CReadObject& link : links) {
        EXPECT_NE(link.fields.at("Tipas"), "101");
        EXPECT_NE(link.fields.at("Tipas"), "-1");
        EXPECT_EQ(link.fields.count("Fnode_"), 1u);
    }
    // The lanes file now holds the type 7 and 101 streets, in that order, instead of the three
    // lines it had.
    const std::vector<CReadObject> lanes = ReadObjects(dir.File("gatveles.gdb"), CLayer::kLine);
    ASSERT_EQ(lanes.size(), 2u);
    EXPECT_EQ(lanes[0].fields.at("Tipas"), "7");
    EXPECT_EQ(lanes[1].fields.at("Tipas"), "101");
    EXPECT_TRUE(FindMatchingFiles(dir.File("~*")).empty());
}

TEST_F(StreetBlocksTest, RegeneratingWithoutTipasToldOnceWritesNeither)
{
    CLayer& streets = AddStreets(Utf8ToCp1257("Gatvės"), "gatves.gdb", {{"0 0, 100 0", 5, 1}}, false);
    streets.SetFilter("Plotis > 1");
    // The run still returns 1, and the missing Tipas field is told in exactly one message.
    EXPECT_EQ(BuildStreetBlocks(streets, doc, true), 1);
    EXPECT_EQ(user.messages.size(), 1u);
    EXPECT_FALSE(FileExists(dir.File("gatves_topo.gdb")));
    EXPECT_FALSE(FileExists(dir.File("gatveles.gdb")));
    EXPECT_EQ(streets.GetFilter(), "Plotis > 1");
}

TEST_F(StreetBlocksTest, ARegeneratedFileThatCannotTakeItsNameIsTold)
{
    CLayer& streets = AddStreets(Utf8ToCp1257("Gatvės"), "gatves.gdb",
                                 {{"0 0, 100 0", 5, 1}, {"50 0, 50 50", 5, 7}, {"0 20, 100 20", 5, 101}});
    streets.SetFilter("Plotis > 1");
    // A folder where the lanes file goes: the topology is written, the
    // lanes are told.
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("gatveles.gdb")));
    EXPECT_EQ(BuildStreetBlocks(streets, doc, true), 1);
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{1027}));
    EXPECT_TRUE(FileExists(dir.File("gatves_topo.gdb")));
    EXPECT_EQ(streets.GetFilter(), "Plotis > 1");

    // A folder where the topology goes: told, and no lanes either.
    user.messages.clear();
    // The first case's files are cleared so that a folder can take the topology path.
    RemoveFile(dir.File("gatves_topo.gdb"));
    ASSERT_TRUE(std::filesystem::remove(dir.File("gatveles.gdb")));
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("gatves_topo.gdb")));
    EXPECT_EQ(BuildStreetBlocks(streets, doc, true), 1);
    EXPECT_EQ(user.MessageIds(), (std::vector<unsigned>{1027}));
    // When the topology cannot be written, the lanes file is not written either.
    EXPECT_FALSE(FileExists(dir.File("gatveles.gdb")));
    EXPECT_EQ(streets.GetFilter(), "Plotis > 1");
    EXPECT_TRUE(FindMatchingFiles(dir.File("~*")).empty());
}

TEST_F(StreetBlocksTest, TheDialogRules)
{
    // The grid adds the two line layers that FrameLayers lists below.
    CLayer& streets = AddGrid(100, 10);
    (void)streets;
    const CStreetBlockChoice start = CStreetBlockRules::Start();
    EXPECT_EQ(start.mode, 1);
    EXPECT_EQ(start.width, 1.0);
    EXPECT_EQ(start.tolerance, 1.0);

    CDbfTable table;
    const std::vector<CDbfFieldInfo> fields =
        FieldList({{"NAME", 'C', 8, 0}, {"PLOTIS", 'N', 8, 2}, {"F", 'F', 8, 2}, {"D", 'D', 8, 0}});
    ASSERT_TRUE(table.Create(dir.File("t.dbf"), fields.data()));
    // Only the numeric N and F fields qualify; PLOTIS comes back as Plotis, and the C and D fields
    // are left out.
    const std::vector<std::string> widthFields = CStreetBlockRules::WidthFields(table);
    EXPECT_EQ(widthFields, (std::vector<std::string>{"Plotis", "F"}));
    EXPECT_EQ(CStreetBlockRules::ProposedField(widthFields), 0);
    const std::vector<std::string> frames = CStreetBlockRules::FrameLayers(doc);
    // Line layers in the order they were added, the street layer included; the frame comes first
    // and is proposed.
    EXPECT_EQ(frames, (std::vector<std::string>{Utf8ToCp1257("Rėmelis"), Utf8ToCp1257("Gatvės")}));
    EXPECT_EQ(CStreetBlockRules::ProposedFrame(frames), 0);

    struct Case {
        const char* what;
        std::function<void(CStreetBlockChoice&)> edit;
        std::vector<int> answers;
        bool accepted;
        int focus;
        std::vector<unsigned> messages;
    };
    // An empty file, so taken.gdb exists and Accept asks before it is used.
    WriteWholeFile(dir.File("taken.gdb"), "");
    // Each refused case names the control focus should go to and the message ids told; answers
    // feed the Yes/No questions in turn.
    const Case cases[] = {
        {"mode 0 needs a width above 0", [](CStreetBlockChoice& c) { c.mode = 0, c.width = 0; }, {}, false,
         CStreetBlockRules::kWidth, {1103}},
        {"mode 1 needs a field", [](CStreetBlockChoice& c) { c.widthField.clear(); }, {}, false,
         CStreetBlockRules::kWidthField, {1103}},
        {"a block name the map has", [](CStreetBlockChoice& c) { c.blockName = Utf8ToCp1257("Gatvės"); }, {},
         false, CStreetBlockRules::kBlockName, {1001}},
        {"a street-area name the map has", [](CStreetBlockChoice& c) { c.streetName = Utf8ToCp1257("Rėmelis"); },
         {}, false, CStreetBlockRules::kStreetName, {1001}},
        {"an existing file, No", [](CStreetBlockChoice& c) { c.streetPath = "taken.gdb"; }, {IDNO}, false,
         CStreetBlockRules::kStreetFile, {2000}},
        {"an existing file, Yes", [](CStreetBlockChoice& c) { c.blockPath = "taken.gdb"; }, {IDYES}, true, 0,
         {2000}},
        {"free names and files", [](CStreetBlockChoice&) {}, {}, true, 0, {}},
    };
    for (const Case& c : cases) {
        // Each case starts from free names and relative paths, which come back joined to the test
        // folder when accepted.
        CStreetBlockChoice choice = CStreetBlockRules::Start();
        choice.widthField = "Plotis";
        choice.blockName = "Kvartalai";
        choice.blockPath = "kvartalai.gdb";
        choice.streetName = "Gatvesp";
        choice.streetPath = "gatvesp.gdb";
        c.edit(choice);
        user.messages.clear();
        user.answers.assign(c.answers.begin(), c.answers.end());
        int focus = 0;
        EXPECT_EQ(CStreetBlockRules::Accept(doc, choice, focus), c.accepted) << c.what;
        EXPECT_EQ(user.MessageIds(), c.messages) << c.what;
        if (!c.accepted) {
            EXPECT_EQ(focus, c.focus) << c.what;
        } else {
            // Only the Yes case keeps taken.gdb as its block file; every other accepted case keeps
            // kvartalai.gdb.
            EXPECT_EQ(choice.blockPath, c.answers.empty() ? dir.File("kvartalai.gdb") : dir.File("taken.gdb"))
                << c.what;
        }
    }
    // OK remembers the field, the frame layer and the tolerance.
    CStreetBlockChoice choice = CStreetBlockRules::Start();
    choice.widthField = "F";
    // Kitas is not a layer of the map, yet Accept still takes it here.
    choice.frameLayer = "Kitas";
    choice.tolerance = 2.5;
    int focus = 0;
    ASSERT_TRUE(CStreetBlockRules::Accept(doc, choice, focus));
    // Start now returns what the last OK stored; the destructor sets it back.
    const CStreetBlockChoice next = CStreetBlockRules::Start();
    EXPECT_EQ(next.widthField, "F");
    EXPECT_EQ(next.frameLayer, "Kitas");
    EXPECT_EQ(next.tolerance, 2.5);
}

} // namespace
