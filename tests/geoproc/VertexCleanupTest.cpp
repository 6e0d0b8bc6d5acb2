// Islands, snapping of near vertices and thinning: the work in memory and
// the commands' frames.
#include "geoproc/Islands.h"
#include "geoproc/SnapVertices.h"
#include "geoproc/ThinVertices.h"
#include "geoproc/TopologyRules.h"

#include "core/ShapeArray.h"
#include "layers/SpatialIndex.h"
#include "tests/geoproc/GeoprocTestSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace {

// Builds the spatial index that MakeIslands takes along with the shapes. Its bounds are the union
// of every shape's extent. Each box goes in under its position in the array, so a lookup names
// entries of that same array.
void BuildIndex(const CShapeArray& shapes, CSpatialIndex& index)
{
    CMapRect all;
    for (int i = 0; i < shapes.GetSize(); ++i)
        all.UnionRect(all, shapes[i]->GetExtent());
    ASSERT_TRUE(index.Create(all, shapes.GetSize(), CSpatialIndex::kSourceCellCount));
    for (int i = 0; i < shapes.GetSize(); ++i)
        index.AddBox(shapes[i]->GetExtent(), i);
    // Build comes after every AddBox call, before anything queries the index.
    ASSERT_TRUE(index.Build());
}

// The tolerances the commands remember, put back after each test.
class CToleranceKeeper {
public:
    // Takes the snapping and thinning tolerances last remembered. The destructor stores them back,
    // so a test that remembers its own tolerance, or a command that remembers the one chosen,
    // leaves the next test starting from the same values.
    CToleranceKeeper()
        : m_snap(CErrorToleranceRules::Last(CErrorToleranceRules::kSnapping)),
          m_thin(CErrorToleranceRules::Last(CErrorToleranceRules::kThinning))
    {
    }
    ~CToleranceKeeper()
    {
        CErrorToleranceRules::Remember(CErrorToleranceRules::kSnapping, m_snap);
        CErrorToleranceRules::Remember(CErrorToleranceRules::kThinning, m_thin);
    }

private:
    // The two tolerances as they stood when the keeper was made.
    double m_snap, m_thin;
};

// ------------------------------------------------------------ islands

const char kFrame[] = "0 0, 100 0, 100 100, 0 100 | 20 20, 80 20, 80 80, 20 80";

// Each case fills fresh shapes and a fresh index, runs MakeIslands and checks how many parts each
// shape ends with. A shape taken in as a ring of another is left with no points.
TEST(MakeIslands, WhichAreasBecomeRingsOfAnother)
{
    struct Case {
        const char* name;
        std::vector<std::string> areas;
        std::vector<int> partsAfter; // 0: emptied
    };
    // In the second case the small square is shape 0 and the large one is shape 1, so the expected
    // result is {0, 2}: the order in the array does not decide which area takes the other in.
    const Case cases[] = {
        {"an area inside becomes a hole", {"0 0, 10 0, 10 10, 0 10", "2 2, 4 2, 4 4, 2 4"}, {2, 0}},
        {"the inner one may come first", {"2 2, 4 2, 4 4, 2 4", "0 0, 10 0, 10 10, 0 10"}, {0, 2}},
        {"an area in a hole becomes a filled island", {kFrame, "40 40, 60 40, 60 60, 40 60"}, {3, 0}},
        {"a box reaching beyond stays apart", {"0 0, 10 0, 10 10, 0 10", "5 5, 12 5, 12 8, 5 8"}, {1, 1}},
        // A U whose notch holds half of the candidate: its box and first
        // vertex lie in the U, yet it would cross the U's outline.
        {"only partly inside a concave area stays apart",
         {"0 0, 30 0, 30 30, 20 30, 20 10, 10 10, 10 30, 0 30", "5 20, 15 20, 15 25, 5 25"},
         {1, 1}},
        {"apart areas stay apart", {"0 0, 10 0, 10 10, 0 10", "20 0, 30 0, 30 10, 20 10"}, {1, 1}},
    };
    for (const Case& c : cases) {
        CShapeArray shapes;
        FillShapes(shapes, c.areas);
        CSpatialIndex index;
        BuildIndex(shapes, index);
        // MakeIslands returns 1 in every case, also when nothing changes, as in the last three.
        ASSERT_EQ(MakeIslands(shapes, index, nullptr), 1) << c.name;
        for (int i = 0; i < shapes.GetSize(); ++i) {
            // A shape left without points is counted as 0 parts, whatever part count it still
            // reports.
            const int parts = shapes[i]->GetPointCount() == 0 ? 0 : shapes[i]->GetPartCount();
            EXPECT_EQ(parts, c.partsAfter[static_cast<size_t>(i)]) << c.name << " " << i;
        }
    }
    // The island in the frame's hole is filled again by the even-odd rule.
    CShapeArray shapes;
    // The frame's two rings and the island make three rings. Under even-odd a point is inside when
    // it lies within an odd number of them: (50 50) is within all three, (30 30) within the outer
    // ring and the hole only, and (10 10) within the outer ring only.
    FillShapes(shapes, {kFrame, "40 40, 60 40, 60 60, 40 60"});
    CSpatialIndex index;
    BuildIndex(shapes, index);
    ASSERT_EQ(MakeIslands(shapes, index, nullptr), 1);
    EXPECT_EQ(shapes[0]->PointInPolygon({50, 50}), 1);
    EXPECT_EQ(shapes[0]->PointInPolygon({30, 30}), 0);
    EXPECT_EQ(shapes[0]->PointInPolygon({10, 10}), 1);
}

// An editable area layer of three lakes: the second lies inside the first, and the third lies
// apart.
class IslandsCommandTest : public CGeoprocFixture {
protected:
    CLayer& AddLakes()
    {
        CLayer& layer = AddShapeLayer("Lakes", "lakes.gdb", CLayer::kArea,
                                      {"0 0, 10 0, 10 10, 0 10", "2 2, 4 2, 4 4, 2 4", "20 0, 30 0, 30 10, 20 10"});
        layer.SetFlag(CLayer::kObjectsEditable, true);
        return layer;
    }
    CScriptedGeoprocDialogs dialogs;
};

// A yes writes the result into the source layer itself. The inner lake's record disappears, S0
// holds two parts, S2 is untouched, and the new-layer dialog never runs.
TEST_F(IslandsCommandTest, InPlaceTheInnerAreaLosesItsRecord)
{
    CLayer& layer = AddLakes();
    user.answers = {IDYES};
    ASSERT_EQ(CreateIslands(layer, doc, newLayer.Dialogs()), 1);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{2021});
    EXPECT_EQ(newLayer.runs, 0);
    const std::vector<CReadObject> objects = ReadObjects(layer.GetPath(), CLayer::kArea);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].fields.at("Name"), "S0");
    EXPECT_EQ(objects[0].shape.GetPartCount(), 2);
    EXPECT_EQ(objects[1].fields.at("Name"), "S2");
}

TEST_F(IslandsCommandTest, NoWritesANewAreaLayerAndCancelNothing)
{
    CLayer& layer = AddLakes();
    // Cancel must leave every file in the folder as it was. A no then takes the new-layer path,
    // offered the source file's name and the area type.
    const auto before = Folder();
    user.answers = {IDCANCEL};
    EXPECT_EQ(CreateIslands(layer, doc, newLayer.Dialogs()), 0);
    EXPECT_EQ(Folder(), before);

    user.answers = {IDNO};
    ASSERT_EQ(CreateIslands(layer, doc, newLayer.Dialogs()), 1);
    EXPECT_EQ(newLayer.offeredName, "lakes");
    EXPECT_EQ(newLayer.offeredType, CLayer::kArea);
    CLayer* result = doc.Layers().FindByName("lakes");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetType(), CLayer::kArea);
    const std::vector<CReadObject> objects = ReadObjects(result->GetPath(), CLayer::kArea);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].shape.GetPartCount(), 2);
    // The source is as it was.
    EXPECT_EQ(ReadObjects(layer.GetPath(), CLayer::kArea).size(), 3u);
}

// A line layer is turned down before any question is asked or the new-layer dialog runs.
TEST_F(IslandsCommandTest, OnlyAreaLayersAreServed)
{
    CLayer& lines = AddShapeLayer("Lines", "lines.gdb", CLayer::kLine, {"0 0, 1 0"});
    EXPECT_EQ(CreateIslands(lines, doc, newLayer.Dialogs()), 0);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(newLayer.runs, 0);
}

// ------------------------------------------------------------ snapping

// The steps as written, every comparison made.
int64_t LiteralSnap(CShapeArray& shapes, double tx, double ty)
{
    // Near means strictly below the tolerance on each axis and not already equal. A vertex that
    // already sits on its target is therefore neither moved nor counted.
    const auto near = [&](const CMapPoint& v, const CMapPoint& w) {
        return std::fabs(w.x - v.x) < tx && std::fabs(w.y - v.y) < ty && !(w.x == v.x && w.y == v.y);
    };
    // Steps per shape, in array order. First, each nearly closed part is closed. Then each vertex
    // moves onto the first near earlier vertex of the same shape. Then each vertex moves onto the
    // first near vertex of an earlier shape. Moves are made in place, so later comparisons see the
    // moved positions.
    int64_t moved = 0;
    for (int a = 0; a < shapes.GetSize(); ++a) {
        CShape& s = *shapes[a];
        if (s.GetPointCount() == 0)
            continue;
        CMapPointArray& p = s.Points();
        for (int part = 0; part < s.GetPartCount(); ++part) {
            // last is the part's final index; a part of one point has last equal to first and is
            // skipped.
            const int first = s.GetPartStart(part), last = first + s.GetPartSize(part) - 1;
            if (last > first && near(p[last], p[first])) {
                p[last] = p[first];
                ++moved;
            }
        }
        // Only earlier indices are searched and the break keeps the first near one. With tx 1, in
        // (10 10, 10.6 10) the second vertex moves onto the first.
        for (int v = 1; v < s.GetPointCount(); ++v)
            for (int w = 0; w < v; ++w)
                if (near(p[v], p[w])) {
                    p[v] = p[w];
                    ++moved;
                    break;
                }
        const CMapRect box = s.GetExtent();
        // The shape's box grown by the tolerances, with y growing toward top. Earlier shapes whose
        // box misses it, or that have no points, are skipped without looking at their vertices.
        const CMapRect wide(box.left - tx, box.top + ty, box.right + tx, box.bottom - ty);
        for (int b = 0; b < a; ++b) {
            const CShape& o = *shapes[b];
            const CMapRect& ob = o.GetExtent();
            if (o.GetPointCount() == 0 || ob.left > wide.right || ob.right < wide.left || ob.bottom > wide.top ||
                ob.top < wide.bottom)
                continue;
            for (int v = 0; v < s.GetPointCount(); ++v) {
                // A vertex outside the other shape's box, grown by the tolerance, cannot be near
                // any of that shape's vertices, so the inner search is skipped.
                if (p[v].x < ob.left - tx || p[v].x > ob.right + tx || p[v].y < ob.bottom - ty || p[v].y > ob.top + ty)
                    continue;
                for (int w = 0; w < o.GetPointCount(); ++w)
                    if (near(p[v], o.GetPoint(w))) {
                        p[v] = o.GetPoint(w);
                        ++moved;
                        break;
                    }
            }
        }
        // The extent is recomputed after the moves, since the tests compare extents.
        s.RecalcBounds();
    }
    return moved;
}

// With tx 1 and ty 0.5, (0.9 0.4) differs from (0 0) by 0.9 and 0.4, both below the tolerances, so
// it moves; (1 0) and (0 0.5) lie exactly on an edge and stay. In the last case the part's end
// (10.3 10.1) first closes onto (10 10), then (10.6 10) moves onto (10 10): 2 moves. The middle
// vertex then equals the others and is not counted.
TEST(SnapVertices, NearMeansStrictlyInsideTheBoxAndNotEqual)
{
    struct Case {
        const char* name;
        std::string second;
        int64_t moved;
        std::string after;
    };
    // tx = 1, ty = 0.5; the first line holds the vertex (0 0).
    const Case cases[] = {
        {"inside the box", "0.9 0.4, 5 5", 1, "0 0, 5 5"},
        {"on the box's x edge", "1 0, 5 5", 0, "1 0, 5 5"},
        {"on the box's y edge", "0 0.5, 5 5", 0, "0 0.5, 5 5"},
        {"equal is not near", "0 0, 5 5", 0, "0 0, 5 5"},
        {"a part nearly closed closes", "10 10, 20 10, 20 20, 10.5 10.25", 1, "10 10, 20 10, 20 20, 10 10"},
        {"the first near vertex of the shape wins", "10 10, 10.6 10, 10.3 10.1", 2, "10 10, 10 10, 10 10"},
    };
    for (const Case& c : cases) {
        CShapeArray shapes;
        FillShapes(shapes, {"0 0, -5 -5", c.second});
        EXPECT_EQ(SnapVertices(shapes, 1, 0.5, nullptr), c.moved) << c.name;
        EXPECT_EQ(ShapeText(*shapes[1]), c.after) << c.name;
        // The first shape never changes: it has no earlier shape and its two vertices are far
        // apart.
        EXPECT_EQ(ShapeText(*shapes[0]), "0 0, -5 -5") << c.name;
    }
}

TEST(SnapVertices, AVertexTakesTheFirstNearVertexOfTheFirstEarlierShape)
{
    CShapeArray shapes;
    FillShapes(shapes, {"0.2 0, 9 9", "-0.2 0, -9 9", "0 0.1, 0 -9"});
    EXPECT_EQ(SnapVertices(shapes, 0.5, 0.5, nullptr), 2);
    // (-0.2 0) and (0 0.1) both to (0.2 0) of shape 0; shape 1 holds the
    // same point by then, which is not near.
    EXPECT_EQ(ShapeTexts(shapes), (std::vector<std::string>{"0.2 0, 9 9", "0.2 0, -9 9", "0.2 0, 0 -9"}));
    // The extent follows the move: once (-0.2 0) goes to (0.2 0), shape 1's right edge becomes
    // 0.2.
    EXPECT_EQ(shapes[1]->GetExtent().right, 0.2);
}

// Random shapes over a 20 by 20 square are compared with LiteralSnap, count and coordinates alike.
// A fixed seed gives the same sets on every run.
TEST(SnapVertices, EqualsTheLiteralStepsOnSeededSets)
{
    for (unsigned seed = 1; seed <= 10; ++seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> at(0, 20);
        std::vector<std::string> texts;
        // Between 5 and 14 shapes per seed.
        const int count = 5 + static_cast<int>(random() % 10);
        for (int i = 0; i < count; ++i) {
            // Some long enough for the search through a grid.
            const int n = i % 3 == 0 ? 60 + static_cast<int>(random() % 40) : 2 + static_cast<int>(random() % 6);
            std::string text;
            for (int k = 0; k < n; ++k)
                text += FormatC("%s%.3f %.3f", k ? ", " : "", at(random), at(random));
            // Shapes 1, 5, 9 and so on get a second part of three points, which brings in part
            // closing and shapes of several parts.
            if (i % 4 == 1)
                text += " | " + FormatC("%.3f %.3f, %.3f %.3f, %.3f %.3f", at(random), at(random), at(random), at(random),
                                        at(random), at(random));
            texts.push_back(text);
        }
        CShapeArray fast, literal;
        FillShapes(fast, texts);
        FillShapes(literal, texts);
        const int64_t moved = SnapVertices(fast, 0.8, 0.6, nullptr);
        EXPECT_EQ(moved, LiteralSnap(literal, 0.8, 0.6)) << seed;
        // A seed that moved nothing would make the comparison prove little, so each seed must move
        // at least one vertex.
        EXPECT_GT(moved, 0) << seed;
        EXPECT_EQ(ShapeTexts(fast), ShapeTexts(literal)) << seed;
    }
}

// Short streets between the crossings of a grid, ends pulled apart by up
// to nearly the tolerance, in shuffled order: most ends snap onto ends of
// earlier streets, some in turn onto others, and a few streets bend.
TEST(SnapVertices, EqualsTheLiteralStepsOnShuffledStreetEnds)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> off(-0.45, 0.45);
        // Each call draws new offsets, so two streets meeting at a crossing get different ends
        // there. Each end lies within 0.45 of the crossing on each axis, so two ends can be up to
        // 0.9 apart, beyond the 0.5 tolerance. Such ends may still meet through a third end.
        const auto end = [&](int c, int r) { return FormatC("%.3f %.3f", c * 10 + off(random), r * 10 + off(random)); };
        std::vector<std::string> texts;
        constexpr int kSide = 12;
        // With kSide 12 there are 13 by 13 crossings and 312 streets: 156 along x and 156 along y.
        for (int r = 0; r <= kSide; ++r)
            for (int c = 0; c <= kSide; ++c) {
                // About one street in eight along x gets a middle vertex 5 along and 2 above its
                // row. The draw is made at every crossing, also where no street along x starts.
                const std::string bend = random() % 8 == 0 ? FormatC("%.3f %.3f, ", c * 10 + 5.0, r * 10 + 2.0) : "";
                if (c < kSide)
                    texts.push_back(end(c, r) + ", " + bend + end(c + 1, r));
                if (r < kSide)
                    texts.push_back(end(c, r) + ", " + end(c, r + 1));
            }
        // After shuffling, the earlier shapes of a street are seldom its neighbours on the grid.
        std::shuffle(texts.begin(), texts.end(), random);
        CShapeArray fast, literal;
        FillShapes(fast, texts);
        FillShapes(literal, texts);
        const int64_t moved = SnapVertices(fast, 0.5, 0.5, nullptr);
        EXPECT_EQ(moved, LiteralSnap(literal, 0.5, 0.5)) << seed;
        // More moves than streets: on average each street has more than one vertex moved.
        EXPECT_GT(moved, static_cast<int64_t>(texts.size())) << seed;
        EXPECT_EQ(ShapeTexts(fast), ShapeTexts(literal)) << seed;
    }
}

// The keeper puts back the snapping tolerance that the command remembers.
class SnapCommandTest : public CGeoprocFixture {
protected:
    CScriptedGeoprocDialogs dialogs;
    CToleranceKeeper keeper;
};

TEST_F(SnapCommandTest, MovedVerticesGoToANewLayerAndAreTold)
{
    // The ends (10 0) and (10.0005 0) are 0.0005 apart, below the chosen 0.002, so exactly one
    // vertex moves. The third road is far from both.
    CLayer& layer = AddShapeLayer("Roads", "roads.gdb", CLayer::kLine, {"0 0, 10 0", "10.0005 0, 20 0", "50 50, 60 60"});
    CErrorToleranceRules::Remember(CErrorToleranceRules::kSnapping, 0.001);
    dialogs.tolerance = 0.002;
    // The dialog is offered the remembered 0.001, and the test's answer 0.002 becomes the
    // remembered value. The new-layer dialog is offered the source file's name and its line type.
    ASSERT_EQ(SnapAdjacentPoints(layer, doc, newLayer.Dialogs()), 1);
    EXPECT_EQ(dialogs.log, std::vector<std::string>{"287"});
    EXPECT_EQ(dialogs.offeredTolerance, 0.001);
    EXPECT_EQ(CErrorToleranceRules::Last(CErrorToleranceRules::kSnapping), 0.002);
    EXPECT_EQ(newLayer.offeredName, "roads");
    EXPECT_EQ(newLayer.offeredType, CLayer::kLine);
    ASSERT_EQ(user.messages.size(), 1u);
    // The count of moved vertices is shown in an information box. Its text is compared after
    // conversion to code page 1257.
    EXPECT_EQ(user.messages[0].text, Utf8ToCp1257("Pataisyta viršūnių: 1"));
    EXPECT_EQ(user.messages[0].type & MB_ICONMASK, static_cast<unsigned>(MB_ICONINFORMATION));
    CLayer* result = doc.Layers().FindByName("roads");
    ASSERT_TRUE(result);
    const std::vector<CReadObject> objects = ReadObjects(result->GetPath(), CLayer::kLine);
    ASSERT_EQ(objects.size(), 3u);
    // The snapped road keeps its record: its first vertex is now (10 0) and its Name is still S1.
    EXPECT_EQ(ShapeText(objects[1].shape), "10 0, 20 0");
    EXPECT_EQ(objects[1].fields.at("Name"), "S1");
}

TEST_F(SnapCommandTest, NothingNearIsToldWithZeroAndMakesNoLayer)
{
    // 10.5 is 0.5 from 10, far above 0.1, so nothing moves. The count 0 is still shown, but no
    // layer is added and no file is written.
    CLayer& layer = AddShapeLayer("Roads", "roads.gdb", CLayer::kLine, {"0 0, 10 0", "10.5 0, 20 0"});
    const auto before = Folder();
    dialogs.tolerance = 0.1;
    ASSERT_EQ(SnapAdjacentPoints(layer, doc, newLayer.Dialogs()), 1);
    EXPECT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].text, Utf8ToCp1257("Pataisyta viršūnių: 0"));
    EXPECT_EQ(doc.GetLayerCount(), 1);
    EXPECT_EQ(Folder(), before);
}

TEST_F(SnapCommandTest, ATolerancesOfNoneOrCancelEndsWithoutAWord)
{
    CLayer& layer = AddShapeLayer("Roads", "roads.gdb", CLayer::kLine, {"0 0, 10 0", "10.0005 0, 20 0"});
    CErrorToleranceRules::Remember(CErrorToleranceRules::kSnapping, 0.004);
    // Tolerances of 0 and -1 that are confirmed, and a 0.5 that is cancelled, each end the command
    // with 0. None of them is remembered, so the stored 0.004 stays.
    for (const auto& [tolerance, ok] : {std::pair{0.0, true}, {-1.0, true}, {0.5, false}}) {
        dialogs.tolerance = tolerance;
        dialogs.toleranceOk = ok;
        EXPECT_EQ(SnapAdjacentPoints(layer, doc, newLayer.Dialogs()), 0) << tolerance;
    }
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(doc.GetLayerCount(), 1);
    EXPECT_EQ(CErrorToleranceRules::Last(CErrorToleranceRules::kSnapping), 0.004);
}

TEST_F(SnapCommandTest, AnAreaSourceWantsAnAreaResult)
{
    CLayer& layer = AddShapeLayer("Plots", "plots.gdb", CLayer::kArea, {"0 0, 10 0, 10 10"});
    // Asking for a line result from an area source is refused with a message. The tolerance dialog
    // never shows, so the type is checked first.
    newLayer.chosenType = CLayer::kLine;
    EXPECT_EQ(SnapAdjacentPoints(layer, doc, newLayer.Dialogs()), 0);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1062});
    EXPECT_TRUE(dialogs.log.empty());
}

// ------------------------------------------------------------ thinning

TEST(ThinShape, TheToleranceIsInMetresWhateverTheUnits)
{
    struct Case {
        const char* name;
        double mx, my;
        int removed;
    };
    // A line of map units with a bump of 0.004 units in its middle.
    const Case cases[] = {
        {"metres", 1, 1, 1},
        {"kilometres: the bump is 4 m", 1000, 1000, 0},
        {"units of 100 m: the bump is 0.4 m", 100, 100, 1},
        {"unequal factors: the bump is 6 m", 1000, 1500, 0},
        {"unequal factors: the bump is 0.6 m", 100, 150, 1},
    };
    // The bump runs along y from a chord along x, so my alone scales it before it is compared with
    // the 1 m tolerance.
    for (const Case& c : cases) {
        CShape line = Shape("0 0, 1 0.004, 2 0");
        EXPECT_EQ(ThinShape(line, false, 1.0, c.mx, c.my), c.removed) << c.name;
    }
}

TEST(ThinShape, AreaRingsLeftFlatGo)
{
    // The sliver ring thins to two points; the square keeps its corners.
    CShape area = Shape("0 0, 10 0, 10 10, 0 10 | 20 0, 25 0.1, 30 0, 30.2 0");
    // Four points go, all of them from the sliver ring. Its (25 0.1) and (30 0) lie within 1 of
    // the chord from (20 0) to (30.2 0), and its two remaining ends go with them.
    EXPECT_EQ(ThinShape(area, true, 1.0, 1, 1), 4);
    EXPECT_EQ(ShapeText(area), "0 0, 10 0, 10 10, 0 10");
    // The extent is recomputed without the removed ring.
    EXPECT_EQ(area.GetExtent().right, 10);
    CShape sliver = Shape("20 0, 25 0.1, 30 0, 30.2 0");
    EXPECT_EQ(ThinShape(sliver, true, 1.0, 1, 1), 4);
    // A shape whose only ring goes is left with no points at all.
    EXPECT_EQ(sliver.GetPointCount(), 0);
    // A line keeps its two ends.
    CShape line = Shape("20 0, 25 0.1, 30 0, 30.2 0");
    // As a line, the same points lose only the two middle ones.
    EXPECT_EQ(ThinShape(line, false, 1.0, 1, 1), 2);
    EXPECT_EQ(ShapeText(line), "20 0, 30.2 0");
}

TEST(ThinShape, SpursLongerThanTheToleranceStay)
{
    // A 10 m spur at 1 m goes nowhere; a part that runs out 1000 m and
    // back stays whole; a spur within the tolerance goes.
    CShape line = Shape("0 0, 10 0, 0 0, 0 5 | 0 0, 1000 0, 0 0 | 0 10, 20 10, 20.5 10, 20 10, 40 10");
    // Three points go, all from the third part. (20.5 10) and the return to (20 10) form a spur
    // 0.5 long, and (20 10) then lies on the straight run from (0 10) to (40 10).
    EXPECT_EQ(ThinShape(line, false, 1.0, 1, 1), 3);
    EXPECT_EQ(ShapeText(line), "0 0, 10 0, 0 0, 0 5 | 0 0, 1000 0, 0 0 | 0 10, 40 10");
    // Likewise with unequal metres per unit in x and y.
    CShape degrees = Shape("24 55, 24.001 55, 24 55, 24 55.0001");
    // 0.001 along x at 63530 m per unit is a spur of about 63.5 m. 0.0001 along y at 111320 is
    // about 11.1 m. Both are above 1 m, so nothing goes.
    EXPECT_EQ(ThinShape(degrees, false, 1.0, 63530, 111320), 0);
}

// The keeper puts back the thinning tolerance that the command remembers.
class ThinCommandTest : public CGeoprocFixture {
protected:
    CScriptedGeoprocDialogs dialogs;
    CToleranceKeeper keeper;
};

TEST_F(ThinCommandTest, TheThinnedCopyIsAddedAndTheCountTold)
{
    // (5 0.1) lies 0.1 from the first area's bottom edge, below 0.5, and all four of the sliver's
    // points go: 5 in all. The triangle keeps its three points.
    CLayer& layer = AddShapeLayer("Plots", "plots.gdb", CLayer::kArea,
                                  {"0 0, 5 0.1, 10 0, 10 10, 0 10", "20 0, 25 0.1, 30 0, 30.2 0", "40 0, 50 0, 50 10"});
    // The name taken by the user is made unique.
    AddShapeLayer("Taken", "taken.gdb", CLayer::kLine, {"0 0, 1 1"});
    // The user picks Taken, the name of a layer already present, and the result is added as "Taken
    // (2)".
    newLayer.chosenName = "Taken";
    CErrorToleranceRules::Remember(CErrorToleranceRules::kThinning, 1.0);
    dialogs.tolerance = 0.5;
    // The remembered 1.0 is offered, and 0.5 is used and remembered. The new-layer dialog offers
    // only the area type, without a type choice.
    ASSERT_EQ(ThinVertices(layer, doc, newLayer.Dialogs()), 1);
    EXPECT_EQ(dialogs.offeredTolerance, 1.0);
    EXPECT_EQ(CErrorToleranceRules::Last(CErrorToleranceRules::kThinning), 0.5);
    EXPECT_EQ(newLayer.offeredType, CLayer::kArea);
    EXPECT_FALSE(newLayer.offeredOptions.typeChoice);
    EXPECT_EQ(newLayer.offeredOptions.fileTypes, 1);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].text, Utf8ToCp1257("Pašalinta viršūnių: 5."));
    EXPECT_EQ(user.messages[0].type & MB_ICONMASK, static_cast<unsigned>(MB_ICONINFORMATION));
    CLayer* result = doc.Layers().FindByName("Taken (2)");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetType(), CLayer::kArea);
    const std::vector<CReadObject> objects = ReadObjects(result->GetPath(), CLayer::kArea);
    // The emptied sliver's record is not written, so the result holds the records S0 and S2.
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(ShapeText(objects[0].shape), "0 0, 10 0, 10 10, 0 10");
    EXPECT_EQ(objects[0].fields.at("Name"), "S0");
    EXPECT_EQ(objects[1].fields.at("Name"), "S2");
}

TEST_F(ThinCommandTest, AFailureIsToldInsteadOfTheCount)
{
    CLayer& layer = AddShapeLayer("Roads", "roads.gdb", CLayer::kLine, {"0 0, 5 0.1, 10 0", "0 5, 10 5"});
    // The source's file is spoiled after the layer was added, so reading its objects fails.
    SpoilSecondBlock(dir.File("roads.gdb"));
    ASSERT_EQ(ThinVertices(layer, doc, newLayer.Dialogs()), 0);
    // Only a failure message is shown, with no count. No layer is added, and no file of that name
    // pattern is left behind.
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1028});
    EXPECT_EQ(doc.GetLayerCount(), 1);
    EXPECT_TRUE(FindMatchingFiles(dir.File("roads_2.*")).empty());
}

TEST_F(ThinCommandTest, OnlyLinesAndAreasAndAToleranceAboveZero)
{
    // A point layer is refused before any dialog shows.
    CLayer& points = AddPointLayer("Points", "points.gdb", {{1, 1}});
    EXPECT_EQ(ThinVertices(points, doc, newLayer.Dialogs()), 0);
    EXPECT_TRUE(dialogs.log.empty());
    CLayer& lines = AddShapeLayer("Roads", "roads.gdb", CLayer::kLine, {"0 0, 5 0.1, 10 0"});
    // A tolerance of zero ends the command before the new-layer dialog runs, and without a
    // message.
    dialogs.tolerance = 0;
    EXPECT_EQ(ThinVertices(lines, doc, newLayer.Dialogs()), 0);
    EXPECT_EQ(newLayer.runs, 0);
    EXPECT_TRUE(user.messages.empty());
}

} // namespace
