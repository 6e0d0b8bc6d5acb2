/*
 * Tests how CShape splits lines where they meet. It covers splitting a shape's lines where another
 * shape meets them, splitting a shape where it meets itself, and adding meeting points as vertices
 * without splitting. It also covers dividing a line by a polygon into inside and outside pieces,
 * and telling whether a ring crosses itself. Table cases are written as shape text for Shape and
 * compared through ShapeText, with parts separated by '|' and points by ','. A seeded random test
 * nodes two random walks and checks the result against an independent count of proper crossings
 * and against the total length. One test runs every operation on input with repeated points and a
 * NaN coordinate.
 */
#include "core/MapGeometry.h"
#include "core/Shape.h"
#include "core/ShapeOverlay.h"
#include "tests/core/GeometryText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Sums PolylineLength part by part, with first walking the flat point array: parts of 3 and 2
// points are measured from offsets 0 and 3. Splitting a line adds a repeated point but no length,
// so this total should survive noding.
double TotalLength(const CShape& shape)
{
    double length = 0;
    for (int k = 0, first = 0; k < shape.GetPartCount(); first += shape.GetPartSize(k), ++k)
        length += PolylineLength(shape.Points().GetData() + first, shape.GetPartSize(k));
    return length;
}

// A random walk of n steps from a place in the 100 x 100 square.
CShape RandomWalk(std::mt19937_64& random, int n)
{
    // Steps of up to 12 on each axis can carry the walk out of the square; only its start is
    // inside.
    std::uniform_real_distribution<double> place(0, 100), step(-12, 12);
    CMapPoint p(place(random), place(random));
    CShape line;
    line.SetSize(0, 1);
    // Runs n + 1 times, so the line has n + 1 points and n segments; the position computed on the
    // last pass is never added.
    for (int i = 0; i <= n; ++i) {
        line.AddPoint(p);
        p = CMapPoint(p.x + step(random), p.y + step(random));
    }
    return line;
}

// Segments of different parts that cross inside both.
int ProperCrossings(const CShape& a, const CShape& b)
{
    // Tests every segment of a against every segment of b. Only a result equal to both inside
    // flags together counts, so any meeting reported with other flags, such as at a segment end,
    // is left out.
    int count = 0;
    for (int i = 0, ka = 0, fa = 0; ka < a.GetPartCount(); fa += a.GetPartSize(ka), ++ka)
        for (i = fa; i + 1 < fa + a.GetPartSize(ka); ++i)
            for (int j = 0, kb = 0, fb = 0; kb < b.GetPartCount(); fb += b.GetPartSize(kb), ++kb)
                for (j = fb; j + 1 < fb + b.GetPartSize(kb); ++j) {
                    CMapPoint out[2];
                    if (IntersectSegmentsExact(a.GetPoint(i), a.GetPoint(i + 1), b.GetPoint(j), b.GetPoint(j + 1),
                                               out) == (kInsideAB | kInsideCD))
                        ++count;
                }
    return count;
}

} // namespace

TEST(ShapeNoding, SplitAtIntersections)
{
    // splitOther says whether o is split as well, and crossings whether proper crossings split at
    // all. A line end lying on the other line splits it either way, as the fourth and fifth cases
    // show.
    struct Case {
        const char* what;
        const char* t;
        const char* o;
        bool splitOther;
        bool crossings;
        const char* tAfter;
        const char* oAfter;
    };
    // Expected parts follow the original direction of each line, each new part starting at the end
    // point of the one before.
    const Case cases[] = {
        {"crossing lines split with the flag", "0 0, 10 10", "0 10, 10 0", false, true, "0 0, 5 5 | 5 5, 10 10",
         "0 10, 10 0"},
        {"crossing lines stay whole without it", "0 0, 10 10", "0 10, 10 0", true, false, "0 0, 10 10",
         "0 10, 10 0"},
        {"both split", "0 0, 10 10", "0 10, 10 0", true, true, "0 0, 5 5 | 5 5, 10 10", "0 10, 5 5 | 5 5, 10 0"},
        // The other ends on this line: the end splits even without the flag.
        {"a line ending on this one", "0 0, 10 0", "5 5, 5 0", true, false, "0 0, 5 0 | 5 0, 10 0", "5 5, 5 0"},
        {"ending on the other", "5 5, 5 0", "0 0, 10 0", true, false, "5 5, 5 0", "0 0, 5 0 | 5 0, 10 0"},
        {"at an inner vertex of this line", "0 0, 5 0, 10 0", "5 -5, 5 5", false, true, "0 0, 5 0 | 5 0, 10 0",
         "5 -5, 5 5"},
        {"lines meeting at their ends only", "0 0, 5 0", "5 0, 5 5", true, true, "0 0, 5 0", "5 0, 5 5"},
        {"two crossings on one segment, in order", "0 0, 10 0", "2 -1, 2 1 | 7 1, 7 -1", false, true,
         "0 0, 2 0 | 2 0, 7 0 | 7 0, 10 0", "2 -1, 2 1 | 7 1, 7 -1"},
        {"a collinear overlap splits at both ends", "0 0, 10 0", "3 0, 6 0", false, true,
         "0 0, 3 0 | 3 0, 6 0 | 6 0, 10 0", "3 0, 6 0"},
        // The shared stretch becomes a two-point part of both; this shape
        // loses its copy.
        {"the shared piece stays only in the other", "0 0, 10 0", "3 0, 6 0, 6 5", true, true,
         "0 0, 3 0 | 6 0, 10 0", "3 0, 6 0 | 6 0, 6 5"},
        {"an identical line is left to the other", "0 0, 5 0, 10 0", "10 0, 5 0, 0 0", true, true, "",
         "10 0, 5 0 | 5 0, 0 0"},
        {"extents apart", "0 0, 1 1", "5 5, 6 6", true, true, "0 0, 1 1", "5 5, 6 6"},
        {"a lone point of the other changes nothing", "0 0, 10 0", "5 0", true, true, "0 0, 10 0", "5 0"},
    };
    for (const Case& c : cases) {
        CShape t = Shape(c.t);
        CShape o = Shape(c.o);
        // The call is expected to return true in every case, including when nothing changes and
        // when the other shape is a single point.
        EXPECT_TRUE(t.SplitAtIntersections(o, c.splitOther, 0, c.crossings));
        EXPECT_EQ(ShapeText(t), c.tAfter) << c.what;
        EXPECT_EQ(ShapeText(o), c.oAfter) << c.what;
    }
}

TEST(ShapeNoding, RandomLinesNodedLeaveNoCrossingAndKeepTheirLength)
{
    // The fixed seed makes the five rounds, and so any failure, repeatable.
    std::mt19937_64 random(11);
    for (int round = 0; round < 5; ++round) {
        CShape a = RandomWalk(random, 60);
        CShape b = RandomWalk(random, 60);
        // Counted before splitting, because afterwards each crossing is a shared part end, which
        // ProperCrossings does not count.
        const int crossings = ProperCrossings(a, b);
        const double lengthA = TotalLength(a), lengthB = TotalLength(b);
        ASSERT_TRUE(a.SplitAtIntersections(b, true, 0, true));
        EXPECT_EQ(ProperCrossings(a, b), 0);
        // Each proper crossing cuts each line once: a walk with 3 crossings ends with 4 parts.
        // This holds only while every meeting of the walks is a proper crossing.
        EXPECT_EQ(a.GetPartCount(), 1 + crossings);
        EXPECT_EQ(b.GetPartCount(), 1 + crossings);
        // The tolerance is relative to the length, to allow for rounding in the inserted crossing
        // points.
        EXPECT_NEAR(TotalLength(a), lengthA, 1e-9 * lengthA);
        EXPECT_NEAR(TotalLength(b), lengthB, 1e-9 * lengthB);
        // Each piece starts where the one before it ends.
        for (int k = 1, first = b.GetPartSize(0); k < b.GetPartCount(); first += b.GetPartSize(k), ++k)
            EXPECT_EQ(b.GetPoint(first), b.GetPoint(first - 1));
    }
}

TEST(ShapeNoding, SplitAtSelfIntersections)
{
    struct Case {
        const char* what;
        const char* before;
        const char* after;
    };
    // The cases show that neighbouring segments sharing a vertex, and a line returning to its
    // first point, cause no split. Separate parts do split each other.
    const Case cases[] = {
        {"a figure of eight", "0 0, 10 10, 10 0, 0 10", "0 0, 5 5 | 5 5, 10 10, 10 0, 5 5 | 5 5, 0 10"},
        {"consecutive segments split nothing", "0 0, 10 0, 10 10, 0 10", "0 0, 10 0, 10 10, 0 10"},
        {"a closed line splits nothing", "0 0, 10 0, 10 10, 0 0", "0 0, 10 0, 10 10, 0 0"},
        {"coming back to an inner vertex", "0 0, 5 0, 10 0, 10 5, 5 0, 5 -5",
         "0 0, 5 0 | 5 0, 10 0, 10 5, 5 0 | 5 0, 5 -5"},
        {"crossing itself", "0 0, 10 0, 10 5, 5 5, 5 -1", "0 0, 5 0 | 5 0, 10 0, 10 5, 5 5, 5 0 | 5 0, 5 -1"},
        {"ending on itself", "0 0, 10 0, 10 5, 5 5, 5 0", "0 0, 5 0 | 5 0, 10 0, 10 5, 5 5, 5 0"},
        {"parts crossing each other", "0 0, 10 0 | 5 -5, 5 5", "0 0, 5 0 | 5 0, 10 0 | 5 -5, 5 0 | 5 0, 5 5"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        CShape shape = Shape(c.before);
        shape.SplitAtSelfIntersections();
        EXPECT_EQ(ShapeText(shape), c.after) << c.what;
    }
}

TEST(ShapeNoding, InsertIntersectionVertices)
{
    CShape t = Shape("0 0, 10 0 | 0 5, 10 5");
    CShape o = Shape("3 -1, 3 6, 8 6, 8 0");
    CShape points;
    int here = -1, other = -1;
    // here and other receive the number of vertices added to t and to o, and points receives the
    // added points in t's order.
    ASSERT_TRUE(t.InsertIntersectionVertices(o, &here, &other, &points));
    // Crossings at x 3 on both lines; at (8, 0) o ends on t's segment.
    EXPECT_EQ(ShapeText(t), "0 0, 3 0, 8 0, 10 0 | 0 5, 3 5, 8 5, 10 5");
    EXPECT_EQ(ShapeText(o), "3 -1, 3 0, 3 5, 3 6, 8 6, 8 5, 8 0");
    // t gains (3,0), (8,0), (3,5) and (8,5), which makes 4. o gains only 3 vertices, because (8,0)
    // is already o's last point.
    EXPECT_EQ(here, 4);
    EXPECT_EQ(other, 3);
    EXPECT_EQ(ShapeText(points), "3 0, 8 0, 3 5, 8 5");

    // Nothing new on a second run.
    ASSERT_TRUE(t.InsertIntersectionVertices(o, &here, &other, &points));
    EXPECT_EQ(here, 0);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(points.GetPointCount(), 0);

    // Apart, or against itself: nothing.
    CShape far = Shape("50 50, 60 60");
    // Both calls overwrite here and other, as the zeros after the second run show, so the check
    // below covers only the call of t against itself.
    EXPECT_TRUE(t.InsertIntersectionVertices(far, &here, &other, nullptr));
    EXPECT_TRUE(t.InsertIntersectionVertices(t, &here, &other, nullptr));
    EXPECT_EQ(here + other, 0);
}

TEST(ShapeNoding, SplitLineByPolygon)
{
    struct Case {
        const char* what;
        const char* line;
        const char* inside;
        const char* outside;
    };
    // The ring does not repeat its first point; its closing edge runs from (0,10) back to (0,0).
    const char* square = "0 0, 10 0, 10 10, 0 10";
    const Case cases[] = {
        {"through", "-5 5, 15 5", "0 5, 10 5", "-5 5, 0 5 | 10 5, 15 5"},
        {"along an edge counts inside", "-5 0, 15 0", "0 0, 10 0", "-5 0, 0 0 | 10 0, 15 0"},
        {"wholly inside, with a bend", "2 2, 5 8, 8 2", "2 2, 5 8, 8 2", ""},
        {"in and out by the closing edge", "-5 5, 5 5, 5 15", "0 5, 5 5, 5 10", "-5 5, 0 5 | 5 10, 5 15"},
        {"outside, extents apart", "20 20, 30 30", "", "20 20, 30 30"},
        {"outside, extents meet", "-5 5, 5 -5", "", "-5 5, 0 0 | 0 0, 5 -5"},
        {"a lone point inside", "5 5 | 20 5, 30 5", "5 5", "20 5, 30 5"},
    };
    // Each case returns true. Points on the boundary count as inside, except where the line only
    // touches a corner, as in "outside, extents meet", where the line is split at (0,0) but
    // nothing is inside.
    const CShape polygon = Shape(square);
    for (const Case& c : cases) {
        CShape inside, outside;
        EXPECT_TRUE(SplitLineByPolygon(Shape(c.line), polygon, &inside, &outside));
        EXPECT_EQ(ShapeText(inside), c.inside) << c.what;
        EXPECT_EQ(ShapeText(outside), c.outside) << c.what;
    }
    // The line itself may take the outside pieces; an out shape may be left out.
    CShape line = Shape("-5 5, 15 5");
    // The outside pieces go back into the input shape itself, and the inside output is omitted
    // with nullptr.
    SplitLineByPolygon(line, polygon, nullptr, &line);
    EXPECT_EQ(ShapeText(line), "-5 5, 0 5 | 10 5, 15 5");
    // The extent is checked as well, because it must describe the two pieces now held by line.
    EXPECT_EQ(line.GetExtent(), CMapRect(-5, 5, 15, 5));
}

TEST(ShapeNoding, DegenerateInputEnds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CShape t = Shape("0 0, 0 0, 10 10, 10 10, 10 10, 20 0");
    CShape o = Shape("0 10, 10 0, 10 0, 20 10");
    // The NaN replaces index 4, the second of the repeated 10 10 points. Because the new point is
    // written straight into the point array, RecalcBounds is called after it.
    t.Points()[4] = CMapPoint(nan, 5);
    t.RecalcBounds();
    t.SplitAtIntersections(o, true, 0, true);
    t.SplitAtSelfIntersections();
    int here = 0, other = 0;
    t.InsertIntersectionVertices(o, &here, &other, nullptr);
    CShape inside, outside;
    SplitLineByPolygon(t, o, &inside, &outside);
    EXPECT_GE(t.GetPartCount(), 2);
    // o meets t properly only at (5,5), because the segment of t that would cross o near (15,5)
    // now runs through the NaN point. So o ends with exactly 2 parts.
    EXPECT_EQ(o.GetPartCount(), 2);
}

TEST(ShapeNoding, RingsThatCrossThemselves)
{
    const struct {
        const char* what;
        const char* shape;
        bool crosses;
    } cases[] = {
        {"a square", "0 0, 0 10, 10 10, 10 0", false},
        {"a square repeating its first point", "0 0, 0 10, 10 10, 10 0, 0 0", false},
        {"a bow tie", "0 0, 10 10, 10 0, 0 10", true},
        {"a bow tie by its closing side", "0 0, 0 10, 10 0, 10 10", true},
        {"two loops touching at a vertex", "0 0, 5 5, 10 0, 10 10, 5 5, 0 10", true},
        {"a vertex on another side", "0 0, 10 0, 10 10, 5 0, 0 10", true},
        {"a spike folding back", "0 0, 10 0, 5 0, 5 5", true},
        {"the closing side folding back", "0 0, 10 0, 10 10, 0 10, 0 20", true},
        {"three points on a line", "0 0, 5 0, 10 0", true},
        {"a straight run through a vertex", "0 0, 5 0, 10 0, 10 10", false},
        {"a vertex given twice", "0 0, 0 10, 0 10, 10 0", false},
        {"a hole apart and a part crossing the outer ring", "0 0, 0 10, 10 10, 10 0 | 2 2, 2 4, 4 4 | 8 8, 8 12, 12 12",
         false},
        {"a crossing in the second part", "0 0, 0 10, 10 10, 10 0 | 20 0, 30 10, 30 0, 20 10", true},
        // Five metres in degrees: no tolerance makes its sides one line.
        {"a small building in degrees", "25.28 54.68, 25.28 54.68005, 25.28008 54.68005, 25.28008 54.68", false},
        {"a small bow tie in degrees", "25.28 54.68, 25.28008 54.68005, 25.28008 54.68, 25.28 54.68005", true},
    };
    // A ring closes by itself, so repeating the first point changes nothing. Three collinear
    // points fold back on themselves and count as crossing, while a straight run through a vertex
    // and a repeated vertex do not. The two cases with several parts show that only a part
    // crossing itself counts, not parts crossing each other.
    for (const auto& c : cases)
        EXPECT_EQ(Shape(c.shape).RingCrossesItself(), c.crosses) << c.what;
}
