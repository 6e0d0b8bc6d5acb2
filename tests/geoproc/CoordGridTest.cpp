// The coordinate grid: the step texts, the bounds and counts of the plan,
// the objects and their labels, and the new layer through its dialogs.
#include "geoproc/CoordGrid.h"

#include "core/LatLonText.h"
#include "geoproc/ResultLayerFile.h"
#include "layers/Sublayer.h"
#include "tests/geoproc/FieldDialogsSupport.h"

#include <cmath>
#include <filesystem>

namespace {

// Appended to numbers to write steps and labels in degrees.
const std::string kDegree = "\xB0";

// Off the map in degrees, "km" multiplies by 1000, "m" or no unit keeps the number, and any other
// word is ignored. In degrees, ' divides by 60 and " by 3600, and every other word reads as
// degrees. Zero, negative, missing and non-finite numbers are refused.
TEST(CoordGridStep, ParsesANumberAndAUnit)
{
    struct Case {
        std::string text;
        bool geographic;
        bool parsed;
        double step;
    } const cases[] = {
        {"1 km", false, true, 1000},
        {"2 KM", false, true, 2000},
        {"500 m", false, true, 500},
        {"250", false, true, 250},
        {"3 furlongs", false, true, 3},
        {"7 " + std::string(300, 'x'), false, true, 7},
        {"5'", true, true, 5.0 / 60},
        {"10\"", true, true, 10.0 / 3600},
        {"1" + kDegree, true, true, 1},
        {"1 km", true, true, 1}, // degrees whatever the word
        {"0", false, false, 0},
        {"0 km", false, false, 0},
        {"-1 km", false, false, 0},
        {"abc", false, false, 0},
        {"km", true, false, 0},
        {"", false, false, 0},
        {"inf km", false, false, 0},
        {"nan", true, false, 0},
    };
    for (const Case& c : cases) {
        // step starts at -1 but is compared only when parsing succeeds.
        double step = -1;
        EXPECT_EQ(ParseGridStep(c.text, c.geographic, step), c.parsed) << c.text;
        if (c.parsed) {
            EXPECT_DOUBLE_EQ(step, c.step) << c.text;
        }
    }
}

// Sets extraPoints to 0, so a plan holds only grid nodes unless a test asks for more. whole
// defaults to 1 (whole steps) and type defaults to rectangles.
CCoordGridParams Params(const std::string& step, double west, double south, double east, double north, int whole = 1,
                        int type = CCoordGridParams::kRectangles)
{
    CCoordGridParams params;
    params.step = step;
    params.west = west;
    params.south = south;
    params.east = east;
    params.north = north;
    params.wholeSteps = whole;
    params.objectType = type;
    params.extraPoints = 0;
    return params;
}

// Columns and rows count grid lines, not cells: 2000 to 5000 by 1000 has lines at 2000, 3000, 4000
// and 5000, giving 4. With whole steps the bounds grow outward to multiples of the step. Without
// whole steps a final shorter step is added, so 0 to 2500 gives lines at 0, 1000, 2000 and 2500.
// Degrees are cut to ±180 and ±90, so 10 degrees gives 37 by 19. One degree in 5' steps is 12
// steps and so 13 lines, even though 5/60 is not exact in binary.
TEST(CoordGridPlan, BoundsAndCounts)
{
    struct Case {
        const char* what;
        CCoordGridParams params;
        bool geographic;
        double west, south, east, north, columns, rows;
    } const cases[] = {
        {"on whole steps", Params("1 km", 2000, 1000, 5000, 3000), false, 2000, 1000, 5000, 3000, 4, 3},
        {"grown outward", Params("1 km", 2500, 1200, 4100, 2999), false, 2000, 1000, 5000, 3000, 4, 3},
        {"swapped", Params("1 km", 5000, 3000, 2000, 1000), false, 2000, 1000, 5000, 3000, 4, 3},
        {"not dividing adds one", Params("1 km", 0, 0, 2500, 1000, 0), false, 0, 0, 2500, 1000, 4, 2},
        {"cut at the poles and the date line", Params("10" + kDegree, -200, -95, 185, 91), true, -180, -90, 180,
         90, 37, 19},
        {"minutes meet an exact bound", Params("5'", 23, 54, 24, 55), true, 23, 54, 24, 55, 13, 13},
        {"minutes without whole steps", Params("5'", 23, 54, 24, 55, 0), true, 23, 54, 24, 55, 13, 13},
    };
    for (const Case& c : cases) {
        CCoordGridPlan plan;
        ASSERT_TRUE(PlanCoordGrid(c.params, c.geographic, plan)) << c.what;
        EXPECT_DOUBLE_EQ(plan.west, c.west) << c.what;
        EXPECT_DOUBLE_EQ(plan.south, c.south) << c.what;
        EXPECT_DOUBLE_EQ(plan.east, c.east) << c.what;
        EXPECT_DOUBLE_EQ(plan.north, c.north) << c.what;
        EXPECT_EQ(plan.columns, c.columns) << c.what;
        EXPECT_EQ(plan.rows, c.rows) << c.what;
    }
    CCoordGridPlan plan;
    // A zero step and an infinite bound both leave no plan.
    EXPECT_FALSE(PlanCoordGrid(Params("0", 0, 0, 10, 10), false, plan));
    EXPECT_FALSE(PlanCoordGrid(Params("1 km", 0, 0, INFINITY, 10), false, plan));
}

TEST(CoordGridPlan, ColumnLettersCountLikeSpreadsheets)
{
    // Zero-based like spreadsheet columns: 25 is Z, 26 starts the two-letter AA, and 702 starts
    // AAA.
    const std::pair<long long, const char*> cases[] = {{0, "A"},   {25, "Z"},  {26, "AA"},  {27, "AB"},
                                                       {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto& [column, letters] : cases)
        EXPECT_EQ(GridColumnLetters(column), letters) << column;
}

// Gathers the label of every object in index order; the shape is reused and only the labels are
// kept.
std::vector<std::string> Labels(const CCoordGridPlan& plan)
{
    std::vector<std::string> labels;
    CShape shape;
    for (long long n = 0; n < static_cast<long long>(plan.ObjectCount()); ++n) {
        labels.emplace_back();
        plan.MakeObject(n, shape, labels.back());
    }
    return labels;
}

TEST(CoordGridPlan, LineLabels)
{
    CCoordGridPlan plan;
    ASSERT_TRUE(PlanCoordGrid(Params("1 km", 2000, 1000, 4000, 2000, 1, 1), false, plan));
    // Column lines come first and then row lines: 3 columns at 2000 to 4000, then rows at 1000 and
    // 2000, each labelled by its coordinate.
    EXPECT_EQ(Labels(plan), (std::vector<std::string>{"2000", "3000", "4000", "1000", "2000"}));

    // Not whole: columns by index, rows counted from the top.
    ASSERT_TRUE(PlanCoordGrid(Params("2.5", 0, 0, 5, 5, 1, 1), false, plan));
    // A step of 2.5 is not whole, so labels are indexes: columns 0 to 2, then rows 2 down to 0.
    EXPECT_EQ(Labels(plan), (std::vector<std::string>{"0", "1", "2", "2", "1", "0"}));

    ASSERT_TRUE(PlanCoordGrid(Params("1" + kDegree, 23, 54, 24, 55, 1, 1), true, plan));
    EXPECT_EQ(Labels(plan), (std::vector<std::string>{"23" + kDegree, "24" + kDegree, "54" + kDegree,
                                                      "55" + kDegree}));

    ASSERT_TRUE(PlanCoordGrid(Params("30'", 23, 54, 24, 54.5, 1, 1), true, plan));
    std::string x1, y1;
    FormatLongitudeText(23.5, 0, 7, x1);
    FormatLatitudeText(0, 54.5, 7, y1);
    const std::vector<std::string> labels = Labels(plan);
    // 23 to 24 in 30' steps gives 3 columns and 54 to 54.5 gives 2 rows, so there are 5 labels.
    // labels[1] is the column at 23.5 and labels[4] is the row at 54.5.
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(labels[1], x1);
    EXPECT_EQ(labels[4], y1);
}

TEST(CoordGridPlan, LinesCarryTheExtraPointsBetweenNodes)
{
    CCoordGridParams params = Params("1 km", 0, 0, 2000, 1000, 1, 1);
    params.extraPoints = 3;
    CCoordGridPlan plan;
    ASSERT_TRUE(PlanCoordGrid(params, false, plan));
    CShape column, row;
    std::string label;
    // Objects 0 to 2 are the columns at 0, 1000 and 2000, so object 3 is the first row.
    plan.MakeObject(0, column, label); // x = 0 from y 0 to 1000
    plan.MakeObject(3, row, label);    // y = 0 from x 0 to 2000
    // With 3 extra points per step, the single 1000 step has points every 250, giving 5. The row
    // spans two steps, giving 1 + 2 × 4 = 9 points.
    ASSERT_EQ(column.GetPointCount(), 5);
    EXPECT_EQ(column.GetPoint(1), (CMapPoint{0, 250}));
    EXPECT_EQ(column.GetPoint(4), (CMapPoint{0, 1000}));
    ASSERT_EQ(row.GetPointCount(), 9);
    EXPECT_EQ(row.GetPoint(4), (CMapPoint{1000, 0}));
    EXPECT_EQ(row.GetPoint(5), (CMapPoint{1250, 0}));
}

TEST(CoordGridPlan, RectanglesGoColumnByColumnFromTheTop)
{
    CCoordGridParams params = Params("1", 0, 0, 27, 2);
    params.extraPoints = 1;
    CCoordGridPlan plan;
    ASSERT_TRUE(PlanCoordGrid(params, false, plan));
    // 28 column lines and 3 row lines enclose 27 × 2 cells. Labels go down each column from the
    // top, so index 52 is column 26, which is AA, and row 1.
    ASSERT_EQ(plan.ObjectCount(), 27 * 2);
    const std::vector<std::string> labels = Labels(plan);
    EXPECT_EQ(labels[0], "A1");
    EXPECT_EQ(labels[1], "A2");
    EXPECT_EQ(labels[2], "B1");
    EXPECT_EQ(labels[52], "AA1");
    EXPECT_EQ(labels[53], "AA2");

    CShape ring;
    std::string label;
    plan.MakeObject(0, ring, label); // A1: x 0..1, y 1..2
    ASSERT_EQ(ring.GetPointCount(), 9);
    // A1 is the top-left cell. Its ring starts at the lower-left corner and goes up, right, down
    // and back, with 1 extra point per side: 4 × 2 + 1 closing point = 9.
    const CMapPoint expected[] = {{0, 1}, {0, 1.5}, {0, 2}, {0.5, 2}, {1, 2}, {1, 1.5}, {1, 1}, {0.5, 1}, {0, 1}};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(ring.GetPoint(i), expected[i]) << i;
}

class CoordGridTest : public CGeoprocFixture {
protected:
    // The remembered params are static, so each test starts from the defaults.
    CoordGridTest() { CCoordGridRules::Remember(CCoordGridParams{}); }
    ~CoordGridTest() override
    {
        // Also restores the default step texts for both kinds of map, so a step remembered here
        // does not reach the next test.
        CCoordGridRules::Remember(CCoordGridParams{});
        CCoordGridRules::RememberStep(false, "1 km");
        CCoordGridRules::RememberStep(true, "1" + kDegree);
    }
    // Returns 1 when a layer was made and 0 otherwise.
    int Run() { return CreateCoordinateGrid(doc, newLayer.Dialogs()); }

    CScriptedFieldDialogs dialogs;
};

TEST_F(CoordGridTest, TheDialogStartsFromTheMapAndTheRememberedValues)
{
    // Cancelling the grid dialog still records what it was offered, and the new-layer dialog is
    // never reached.
    dialogs.gridOk = false;
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(dialogs.offeredGeographic);
    EXPECT_EQ(dialogs.offeredGrid.step, "1 km");
    EXPECT_EQ(dialogs.offeredGrid.north, 1000);
    EXPECT_EQ(dialogs.offeredGrid.east, 1000);
    EXPECT_EQ(dialogs.offeredGrid.objectType, 0);
    EXPECT_EQ(dialogs.offeredGrid.wholeSteps, 1);
    EXPECT_EQ(dialogs.offeredGrid.extraPoints, 2);
    EXPECT_EQ(newLayer.runs, 0);

    // On a map in degrees with empty limits, the offered bounds are 0 and the step is the one
    // remembered for degrees.
    doc.Settings().mapUnits = kUnitsDegrees;
    doc.Settings().limits = CMapRect(); // empty
    CCoordGridRules::RememberStep(true, "5'");
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(dialogs.offeredGeographic);
    EXPECT_EQ(dialogs.offeredGrid.step, "5'");
    EXPECT_EQ(dialogs.offeredGrid.north, 0);
    EXPECT_EQ(dialogs.offeredGrid.west, 0);
    EXPECT_EQ(CCoordGridRules::StepTexts(true).size(), 6u);
    EXPECT_EQ(CCoordGridRules::StepTexts(false).size(), 5u);
}

TEST_F(CoordGridTest, RectanglesMakeAHollowAreaLayerNamedGrid)
{
    dialogs.changeGrid = [](CCoordGridParams& p) {
        p.step = "500 m";
        p.extraPoints = 0;
    };
    // 500 m cells over the offered 1000 × 1000 square make 2 × 2 = 4 rectangles, A1 to B2.
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(newLayer.offeredName, "Grid");
    EXPECT_EQ(newLayer.offeredType, CLayer::kArea);
    EXPECT_FALSE(newLayer.offeredOptions.typeChoice);
    EXPECT_EQ(newLayer.offeredOptions.fileTypes, 1 | 8);
    ASSERT_EQ(doc.GetLayerCount(), 1);
    CLayer& grid = *doc.GetLayer(0);
    EXPECT_EQ(grid.GetType(), CLayer::kArea);
    EXPECT_EQ(grid.GetSublayer(0)->m_style.Draw().brushStyle, 1);
    const std::vector<CReadObject> objects = ReadObjects(grid.GetPath(), CLayer::kArea);
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0].fields.at("Id"), "A1");
    // A1 is the top-left cell: x 0 to 500 and y 500 to 1000.
    EXPECT_EQ(objects[0].shape.GetExtent(), CMapRect(0, 1000, 500, 500));
    EXPECT_EQ(objects[3].fields.at("Id"), "B2");
    // The remembered values the next dialog starts from.
    dialogs.gridOk = false;
    // A cancelled run reveals the values remembered from the run that succeeded.
    Run();
    EXPECT_EQ(dialogs.offeredGrid.extraPoints, 0);
}

TEST_F(CoordGridTest, LinesIntoAShapefile)
{
    dialogs.changeGrid = [](CCoordGridParams& p) { p.objectType = CCoordGridParams::kLines; };
    newLayer.chosenPath = dir.File("tinklas.shp");
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(newLayer.offeredType, CLayer::kLine);
    ASSERT_EQ(doc.GetLayerCount(), 1);
    EXPECT_EQ(doc.GetLayer(0)->GetPath(), dir.File("tinklas.shp"));
    const std::vector<CReadObject> objects = ReadObjects(dir.File("tinklas.shp"), CLayer::kLine);
    // 2 columns and 2 rows of 1 km lines over the square make 4 lines. objects[1] is the column at
    // x 1000, and its 4 points are 2 nodes plus the 2 extra points offered by default.
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[1].fields.at("Id"), "1000");
    EXPECT_EQ(objects[1].shape.GetPointCount(), 4); // two extra points
}

TEST_F(CoordGridTest, NothingIsMadeOfABadStepOrWithoutConsent)
{
    dialogs.changeGrid = [](CCoordGridParams& p) { p.step = "abc"; };
    // An unreadable step ends the run with no message and no new-layer dialog.
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(newLayer.runs, 0);
    EXPECT_TRUE(user.messages.empty());

    // 1000 x 1000 m in 1 m cells: a million objects asks first; No writes nothing.
    dialogs.changeGrid = [](CCoordGridParams& p) { p.step = "1 m"; };
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].type & MB_TYPEMASK, static_cast<unsigned>(MB_YESNO));
    EXPECT_EQ(newLayer.runs, 0);

    user.messages.clear();
    // A step this small is refused with an OK-only message, with no question asked.
    dialogs.changeGrid = [](CCoordGridParams& p) { p.step = "1e-6 m"; };
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].type & MB_TYPEMASK, static_cast<unsigned>(MB_OK));

    user.messages.clear();
    // A grid with no height also ends with one message.
    dialogs.changeGrid = [](CCoordGridParams& p) { p.north = p.south = 0; };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(user.messages.size(), 1u);

    // Cancelling the new-layer dialog leaves no layer and no file.
    newLayer.ok = false;
    dialogs.changeGrid = nullptr;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(doc.GetLayerCount(), 0);
    EXPECT_TRUE(Folder().empty());
}

TEST_F(CoordGridTest, StepsInMetresOnMapsOfOtherUnits)
{
    // The same 10 km square in 1 km lines on maps in metres, kilometres
    // and nautical miles: eleven lines each way, a kilometre apart.
    struct Case {
        const char* what;
        int units;
        double metresPerUnit;
        const char* firstLabel;
        const char* lastLabel;
    } const cases[] = {
        {"metres", kUnitsMetres, 1, "0", "10000"},
        {"kilometres", kUnitsKilometres, 1000, "0", "10"},
        {"nautical miles", kUnitsNauticalMiles, 1853, "0", "0"}, // by number, as the step is not whole
    };
    int run = 0;
    for (const Case& c : cases) {
        doc.Settings().mapUnits = c.units;
        // The 10 km side in map units: 10000 in metres, 10 in kilometres, and about 5.4 in
        // nautical miles.
        const double side = 10000 / c.metresPerUnit;
        dialogs.changeGrid = [side](CCoordGridParams& p) {
            p = Params("1 km", 0, 0, side, side, 0, CCoordGridParams::kLines);
        };
        newLayer.chosenPath = dir.File("grid" + std::to_string(++run) + ".gdb");
        ASSERT_EQ(Run(), 1) << c.what;
        const std::vector<CReadObject> lines = ReadObjects(newLayer.chosenPath, CLayer::kLine);
        // 11 column lines plus 11 row lines. lines[10] is the last column, at 10 km.
        ASSERT_EQ(lines.size(), 22u) << c.what;
        EXPECT_NEAR((lines[1].shape.GetPoint(0).x - lines[0].shape.GetPoint(0).x) * c.metresPerUnit, 1000, 1e-6)
            << c.what;
        EXPECT_NEAR(lines[10].shape.GetPoint(0).x * c.metresPerUnit, 10000, 1e-6) << c.what;
        // In nautical miles 1 km is not a whole number of units, so labels are indexes and rows
        // count from the top, which makes the last row 0.
        EXPECT_EQ(lines[0].fields.at("Id"), c.firstLabel) << c.what;
        EXPECT_EQ(lines[21].fields.at("Id"), c.lastLabel) << c.what;
    }
}

TEST_F(CoordGridTest, TheFileSizeIsWhatTheWriterWrites)
{
    // Lines and rectangles with extra points, into both kinds of file: the
    // geometry file is as long as the plan says, and the limits are the
    // formats' own (32-bit byte offsets; 32-bit counts of 16-bit words).
    EXPECT_EQ(GridFileLimit(kResultGdb), 2147483647.0);
    // 2147483647 bytes is about 2048 MB for GDB, and the Shapefile limit of twice that is about
    // 4096 MB.
    EXPECT_EQ(GridFileLimit(kResultShapefile), 2 * 2147483647.0);
    struct Case {
        const char* what;
        int type;
        int extra;
        const char* file;
        const char* geometry;
        double points;
    } const cases[] = {
        {"lines, GDB", CCoordGridParams::kLines, 3, "lg.gdb", "lg.vec", 3 * (1 + 2 * 4) + 3 * (1 + 2 * 4)},
        {"lines, Shapefile", CCoordGridParams::kLines, 3, "ls.shp", "ls.shp", 3 * (1 + 2 * 4) + 3 * (1 + 2 * 4)},
        {"rectangles, GDB", CCoordGridParams::kRectangles, 1, "rg.gdb", "rg.vec", 4 * (1 + 4 * 2)},
        {"rectangles, Shapefile", CCoordGridParams::kRectangles, 0, "rs.shp", "rs.shp", 4 * 5},
    };
    for (const Case& c : cases) {
        const CCoordGridParams params = [&c] {
            CCoordGridParams p = Params("500 m", 0, 0, 1000, 1000, 1, c.type);
            p.extraPoints = c.extra;
            return p;
        }();
        dialogs.changeGrid = [&params](CCoordGridParams& p) { p = params; };
        newLayer.chosenPath = dir.File(c.file);
        ASSERT_EQ(Run(), 1) << c.what;
        CCoordGridPlan plan;
        ASSERT_TRUE(PlanCoordGrid(params, false, plan)) << c.what;
        EXPECT_EQ(plan.PointCount(), c.points) << c.what;
        // GDB geometry is measured in the .vec file beside the .gdb, and Shapefile geometry in the
        // .shp itself.
        const int kind = IsResultFileKind(c.file, kResultShapefile) ? kResultShapefile : kResultGdb;
        const double written = static_cast<double>(std::filesystem::file_size(dir.File(c.geometry)));
        EXPECT_EQ(GridFileBytes(plan, kind), written) << c.what;
    }
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(CoordGridTest, AGridIsBoundedByTheSizeOfItsFile)
{
    // Nothing is written in any case: the new-layer dialog is cancelled,
    // and must not even be reached where the size stops the grid first.
    newLayer.ok = false;
    struct Case {
        const char* what;
        const char* step;
        double extent;
        int extra;
        std::vector<int> answers;
        int dialogs;
        unsigned buttons;
        const char* megabytes;
    } const cases[] = {
        // 202 lines of 100,101 points each: 323 MB, few objects.
        {"a large file asks, No", "1 m", 100, 1000, {}, 0, MB_YESNO, "apie 309 MB"},
        {"a large file asks, Yes", "1 m", 100, 1000, {IDYES}, 1, MB_YESNO, "apie 309 MB"},
        // 20,002 lines of 10,001 x 1,001 points: no file holds 3 TB.
        {"beyond every file", "1 m", 10000, 1000, {}, 0, MB_OK, "4096 MB"},
        {"a small file asks nothing", "1 m", 100, 2, {}, 1, MB_OK, ""},
    };
    for (const Case& c : cases) {
        dialogs.changeGrid = [&c](CCoordGridParams& p) {
            p = Params(c.step, 0, 0, c.extent, c.extent, 1, CCoordGridParams::kLines);
            p.extraPoints = c.extra;
        };
        user.messages.clear();
        user.answers.assign(c.answers.begin(), c.answers.end());
        newLayer.runs = 0;
        EXPECT_EQ(Run(), 0) << c.what;
        EXPECT_EQ(newLayer.runs, c.dialogs) << c.what;
        // An empty expected text marks a case that must show no message at all.
        if (*c.megabytes == '\0') {
            EXPECT_TRUE(user.messages.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(user.messages.size(), 1u) << c.what;
        EXPECT_EQ(user.messages[0].type & MB_TYPEMASK, c.buttons) << c.what;
        EXPECT_NE(user.messages[0].text.find(c.megabytes), std::string::npos) << c.what << ": "
                                                                              << user.messages[0].text;
    }
    EXPECT_TRUE(Folder().empty());
}

TEST_F(CoordGridTest, AGdbFileTooLargeIsRefusedOnceChosen)
{
    // 2,002 lines of 1,001 x 101 points, about 3 GB: a Shapefile could
    // hold it, a GDB layer cannot; asked, then refused for the GDB file.
    dialogs.changeGrid = [](CCoordGridParams& p) {
        p = Params("1 m", 0, 0, 1000, 1000, 1, CCoordGridParams::kLines);
        p.extraPoints = 100;
    };
    user.answers = {IDYES};
    EXPECT_EQ(Run(), 0);
    // After Yes the new-layer dialog runs once. A second, OK-only message then names the 2048 MB
    // GDB limit, which matches GridFileLimit(kResultGdb).
    EXPECT_EQ(newLayer.runs, 1);
    ASSERT_EQ(user.messages.size(), 2u);
    EXPECT_EQ(user.messages[0].type & MB_TYPEMASK, static_cast<unsigned>(MB_YESNO));
    EXPECT_EQ(user.messages[1].type & MB_TYPEMASK, static_cast<unsigned>(MB_OK));
    EXPECT_NE(user.messages[1].text.find(Utf8ToCp1257("GDB sluoksnio failas gali būti ne didesnis kaip 2048 MB")),
              std::string::npos)
        << user.messages[1].text;
    EXPECT_EQ(doc.GetLayerCount(), 0);
    EXPECT_TRUE(Folder().empty());
}

} // namespace
