/*
 * Planar geometry on arrays of CMapPoint: lengths and areas of polylines and rings, point-in-ring
 * tests, nearest vertex and segment search, segment intersection with coded end cases, vector
 * angles, a spherical azimuth and polyline simplification. Near-equality tests use
 * kSegmentTolerance. The nearest-point searches measure with the Chebyshev distance, the larger of
 * the two axis differences. Intersection results are bit codes built from kAtA, kAtB, kAtC, kAtD,
 * kInsideAB and kInsideCD; for a second overlap point, the code is shifted left by 8.
 * SimplifyPolyline supplies only the test for one window, and SimplifyByWindows walks the windows.
 */
#include "core/MapGeometry.h"

#include "core/SimplifyWindow.h"

#include <algorithm>
#include <cmath>

double PolylineLength(const CMapPoint* points, int n)
{
    double length = 0;
    // Fewer than two points give a length of 0.
    for (int i = 1; i < n; ++i)
        length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    return length;
}

double SignedRingArea(const CMapPoint* points, int n)
{
    // Fewer than three points enclose nothing.
    if (n < 3)
        return 0;
    // Sums (p.y+q.y)(p.x-q.x) over every edge, including the closing one. Example: the square
    // (0,0),(1,0),(1,1),(0,1) sums to 2 and gives 1, so this order counts as positive.
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const CMapPoint& p = points[i];
        const CMapPoint& q = points[i + 1 < n ? i + 1 : 0];
        sum += (p.y + q.y) * (p.x - q.x);
    }
    return sum / 2;
}

double PolygonArea(const CMapPoint* points, int n)
{
    return std::fabs(SignedRingArea(points, n));
}

int PointInRing(const CMapPoint* points, int n, const CMapPoint& p)
{
    // A ray from p towards decreasing x. Where it runs through a vertex, the
    // edges on either side decide (horizontal ones between them ignored):
    // the same way up or down is one crossing, a turn is none. A vertex
    // left before any arrival was seen is settled against the last arrival,
    // which closes the ring.
    enum { kUnset = -1 };
    // Returns 1 inside, 0 outside, and 2 when p lies on an edge or vertex. The result flips for
    // each crossing to the left of p.
    int result = 0;
    int arrival = kUnset;
    int firstLeave = kUnset;
    for (int i = 0; i < n; ++i) {
        const CMapPoint& a = points[i];
        const CMapPoint& b = points[i + 1 < n ? i + 1 : 0];
        // Edges wholly above or below p's height cannot meet the ray.
        if (p.y < std::min(a.y, b.y) || p.y > std::max(a.y, b.y))
            continue;
        // A horizontal edge at p's height matters only when it covers p, which puts p on the
        // boundary.
        if (a.y == b.y) {
            if (p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x))
                return 2;
            continue;
        }
        const int up = a.y < b.y ? 1 : 0;
        // The ray passes strictly between the edge's ends, so the x of the crossing decides. A
        // crossing to the left of p flips the result.
        if (p.y != a.y && p.y != b.y) {
            const double x = a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y);
            if (x == p.x)
                return 2;
            if (x < p.x)
                result ^= 1;
        } else if (p.y == a.y) {
            if (p.x == a.x)
                return 2;
            if (a.x < p.x) {
                if (arrival == kUnset) {
                    if (firstLeave == kUnset)
                        firstLeave = up;
                } else if (up == arrival) {
                    // Example: ring (0,0),(2,1),(0,2) with p=(3,1). The first edge arrives at
                    // (2,1) going up and the second leaves it going up, which is one crossing. The
                    // closing edge crosses at x=0, so the result ends at 0, outside.
                    result ^= 1;
                }
            }
        } else {
            // The edge arrives at a vertex on the ray. Its direction is kept for the next
            // departure from a vertex left of p.
            if (p.x == b.x)
                return 2;
            if (b.x < p.x)
                arrival = up;
        }
    }
    // Settles the vertex whose departure came before any arrival: the ring's last edge arrives
    // there and its first edge leaves it.
    if (firstLeave != kUnset && firstLeave == arrival)
        result ^= 1;
    return result;
}

namespace {

double Chebyshev(const CMapPoint& p, const CMapPoint& q)
{
    // The larger axis difference: (0,0) to (3,4) gives 4.
    return std::max(std::fabs(p.x - q.x), std::fabs(p.y - q.y));
}

// The vertex replaces the best answer when it is not farther.
bool TakeVertex(const CMapPoint& vertex, int vertexIndex, const CMapPoint& p, double& best, int& index,
                CMapPoint& nearest)
{
    // Rejects a vertex farther than best on either axis. An equal distance still replaces the
    // answer, so among equally near vertices the last one examined wins.
    if (std::fabs(vertex.x - p.x) > best || std::fabs(vertex.y - p.y) > best)
        return false;
    best = Chebyshev(vertex, p);
    index = vertexIndex;
    nearest = vertex;
    return true;
}

} // namespace

bool FindNearestVertex(const CMapPoint* points, int n, const CMapPoint& p, double tolerance, int& index,
                       double* distance, CMapPoint* vertex)
{
    // Only points within tolerance count. When none does, index and both optional outputs are left
    // untouched.
    double best = tolerance;
    CMapPoint nearest;
    bool found = false;
    for (int i = 0; i < n; ++i)
        found |= TakeVertex(points[i], i, p, best, index, nearest);
    if (found) {
        if (distance)
            *distance = best;
        if (vertex)
            *vertex = nearest;
    }
    return found;
}

bool FindNearestSegment(const CMapPoint* points, int n, const CMapPoint& p, double tolerance, int& index,
                        double* distance, CMapPoint* nearestOut)
{
    double best = tolerance;
    CMapPoint nearest;
    bool found = false;
    // A single point is treated as a vertex. With n of 0 nothing is found.
    if (n == 1)
        found = TakeVertex(points[0], 0, p, best, index, nearest);
    for (int i = 0; i + 1 < n; ++i) {
        const CMapPoint& a = points[i];
        const CMapPoint& b = points[i + 1];
        const double minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
        const double minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
        // The Chebyshev distance from p to the segment's bounding box. A segment whose box is
        // farther than the best so far cannot hold a nearer point.
        const double boxDistance =
            std::max({0.0, minX - p.x, p.x - maxX, minY - p.y, p.y - maxY});
        if (boxDistance > best)
            continue;
        // A zero-length segment is just its vertex.
        if (a == b) {
            found |= TakeVertex(a, i, p, best, index, nearest);
        } else {
            const double dx = b.x - a.x;
            const double dy = b.y - a.y;
            // For a horizontal or vertical segment, the nearest point is p's projection when p
            // lies within the segment's span. The distance is then measured along the other axis.
            if (dy == 0) {
                if (p.x >= minX && p.x <= maxX && std::fabs(p.y - a.y) <= best) {
                    best = std::fabs(p.y - a.y);
                    index = i;
                    nearest = CMapPoint(p.x, a.y);
                    found = true;
                }
            } else if (dx == 0) {
                if (p.y >= minY && p.y <= maxY && std::fabs(p.x - a.x) <= best) {
                    best = std::fabs(p.x - a.x);
                    index = i;
                    nearest = CMapPoint(a.x, p.y);
                    found = true;
                }
            } else if (std::fabs(dx) + std::fabs(dy) > boxDistance) {
                // t is the foot's position along a to b, 0 at a and 1 at b. Example: a=(0,0),
                // b=(4,4), p=(0,4) give t=0.5, foot (2,2) and Chebyshev distance 2. A foot outside
                // the segment's box is rejected.
                const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
                const CMapPoint foot(a.x + t * dx, a.y + t * dy);
                const double d = Chebyshev(foot, p);
                if (d <= best && foot.x >= minX && foot.x <= maxX && foot.y >= minY && foot.y <= maxY) {
                    best = d;
                    index = i;
                    nearest = foot;
                    found = true;
                }
            }
            // Each segment's start vertex is tried as well. At an equal distance it replaces the
            // foot, keeping index i.
            found |= TakeVertex(a, i, p, best, index, nearest);
        }
        // Only the last segment tries its end vertex, with index n-1. Every other end is tried as
        // the start of the next segment.
        if (i + 2 == n)
            found |= TakeVertex(b, n - 1, p, best, index, nearest);
    }
    if (found) {
        if (distance)
            *distance = best;
        if (nearestOut)
            *nearestOut = nearest;
    }
    return found;
}

namespace {

bool Near(const CMapPoint& p, const CMapPoint& q)
{
    // Within kSegmentTolerance on each axis: a square test, not a circle.
    return std::fabs(p.x - q.x) <= kSegmentTolerance && std::fabs(p.y - q.y) <= kSegmentTolerance;
}

double Cross(double ux, double uy, double vx, double vy)
{
    return ux * vy - uy * vx;
}

// p lies between the ends of s0-s1 along x, or along y when the segment is
// vertical; strictly means inside the open range by more than the tolerance.
bool LiesWithin(const CMapPoint& p, const CMapPoint& s0, const CMapPoint& s1, bool strictly)
{
    // A near-vertical segment is measured along y, because its x range is too narrow to place p.
    const bool vertical = std::fabs(s1.x - s0.x) <= kSegmentTolerance;
    const double v = vertical ? p.y : p.x;
    const double lo = vertical ? std::min(s0.y, s1.y) : std::min(s0.x, s1.x);
    const double hi = vertical ? std::max(s0.y, s1.y) : std::max(s0.x, s1.x);
    if (strictly)
        return v > lo + kSegmentTolerance && v < hi - kSegmentTolerance;
    return v >= lo && v <= hi;
}

int EndCode(double parameter, int atStart, int atEnd, int inside)
{
    // A parameter within tolerance of 0 or 1 becomes the start or end code. The tolerance applies
    // to the parameter, not to a distance.
    if (std::fabs(parameter) <= kSegmentTolerance)
        return atStart;
    if (std::fabs(parameter - 1) <= kSegmentTolerance)
        return atEnd;
    return inside;
}

int IntersectSegmentsImpl(const CMapPoint& a, const CMapPoint& b, const CMapPoint& c, const CMapPoint& d,
                          CMapPoint out[2], bool strictOverlap)
{
    const double abx = b.x - a.x, aby = b.y - a.y;
    const double cdx = d.x - c.x, cdy = d.y - c.y;
    const double acx = c.x - a.x, acy = c.y - a.y;
    // cross is the 2D cross product of the two directions. Beyond the tolerance the segments are
    // treated as not parallel.
    const double cross = Cross(abx, aby, cdx, cdy);
    if (std::fabs(cross) > kSegmentTolerance) {
        // s is the position along a to b and t the position along c to d. Example: a=(0,0),
        // b=(2,0), c=(1,-1), d=(1,1) give s=t=0.5, a crossing at (1,0).
        const double s = Cross(acx, acy, cdx, cdy) / cross;
        const double t = Cross(acx, acy, abx, aby) / cross;
        const double lo = -kSegmentTolerance, hi = 1 + kSegmentTolerance;
        // Parameters slightly outside 0..1 still count, so a crossing just past an end is reported
        // at that end.
        if (!(s >= lo && s <= hi && t >= lo && t <= hi))
            return 0;
        const int codeAB = EndCode(s, kAtA, kAtB, kInsideAB);
        const int codeCD = EndCode(t, kAtC, kAtD, kInsideCD);
        // An end hit is reported at the exact end point; the ends of a to b take precedence over
        // those of c to d.
        if (codeAB == kAtA)
            out[0] = a;
        else if (codeAB == kAtB)
            out[0] = b;
        else if (codeCD == kAtC)
            out[0] = c;
        else if (codeCD == kAtD)
            out[0] = d;
        else
            out[0] = CMapPoint(a.x + s * abx, a.y + s * aby);
        // The code ORs one code from each segment. For example, b lying inside c to d gives kAtB |
        // kInsideCD.
        if (codeAB != kInsideAB || codeCD != kInsideCD)
            return codeAB | codeCD;
        // An inner crossing that lands on an end is that end.
        const struct {
            const CMapPoint& end;
            int code;
        } ends[] = {{a, kAtA | kInsideCD}, {b, kAtB | kInsideCD}, {c, kInsideAB | kAtC}, {d, kInsideAB | kAtD}};
        // The ends are checked in the order a, b, c, d, and the first one within tolerance wins.
        for (const auto& e : ends) {
            if (Near(out[0], e.end)) {
                out[0] = e.end;
                return e.code;
            }
        }
        return kInsideAB | kInsideCD;
    }
    // Parallel: if c lies off the line through a and b there is no common point. Otherwise the
    // segments are collinear, and the overlap is found from the ends.
    if (std::fabs(Cross(abx, aby, acx, acy)) > kSegmentTolerance)
        return 0; // parallel, apart

    int code = 0;
    int found = 0;
    // report keeps at most two distinct points and shifts the second point's code by 8 bits. A
    // point equal to the first is dropped.
    const auto report = [&](const CMapPoint& p, int pointCode) {
        if (found == 2 || (found == 1 && out[0] == p))
            return;
        out[found] = p;
        code |= pointCode << (8 * found);
        ++found;
    };
    const auto onAB = [&](const CMapPoint& p) { return p == a ? kAtA : p == b ? kAtB : kInsideAB; };
    const auto onCD = [&](const CMapPoint& p) { return p == c ? kAtC : p == d ? kAtD : kInsideCD; };
    // The ends of c to d lying on a to b are tried first, then the ends of a to b lying on c to d.
    // Once a point is found, a or b as the second point is coded as inside c to d.
    if (LiesWithin(c, a, b, strictOverlap))
        report(c, onAB(c) | kAtC);
    if (LiesWithin(d, a, b, strictOverlap))
        report(d, onAB(d) | kAtD);
    if (LiesWithin(a, c, d, strictOverlap))
        report(a, found == 0 ? kAtA | onCD(a) : kAtA | kInsideCD);
    if (LiesWithin(b, c, d, strictOverlap))
        report(b, found == 0 ? kAtB | onCD(b) : kAtB | kInsideCD);
    return code;
}

bool IsDegenerate(const CMapPoint& p, const CMapPoint& q)
{
    return Near(p, q);
}

} // namespace

int IntersectSegments(const CMapPoint& a, const CMapPoint& b, const CMapPoint& c, const CMapPoint& d,
                      CMapPoint out[2])
{
    // A segment within tolerance of zero length on both axes has no direction, so no intersection
    // is reported.
    if (IsDegenerate(a, b) || IsDegenerate(c, d))
        return 0;
    return IntersectSegmentsImpl(a, b, c, d, out, false);
}

int IntersectSegmentsExact(const CMapPoint& a, const CMapPoint& b, const CMapPoint& c, const CMapPoint& d,
                           CMapPoint out[2])
{
    if (IsDegenerate(a, b) || IsDegenerate(c, d))
        return 0;
    int code = 0;
    int found = 0;
    // Shared ends are reported first and alone. For example, a near c gives kAtA | kAtC with
    // out[0] = a, and a second shared end at b is coded in the upper byte.
    if (Near(a, c) || Near(a, d)) {
        code = kAtA | (Near(a, c) ? kAtC : kAtD);
        out[found++] = a;
    }
    if (Near(b, c) || Near(b, d)) {
        code |= (kAtB | (Near(b, c) ? kAtC : kAtD)) << (8 * found);
        out[found++] = b;
    }
    if (found > 0)
        return code;
    // With no shared end, an overlap counts an end only when it lies strictly inside the other
    // segment by more than the tolerance.
    return IntersectSegmentsImpl(a, b, c, d, out, true);
}

bool PointRightOfSegment(const CMapPoint& p0, const CMapPoint& p1, const CMapPoint& q)
{
    // True when q lies on the clockwise side of p0 to p1. A point on the line gives a cross
    // product of 0 and is not to the right.
    return Cross(p1.x - p0.x, p1.y - p0.y, q.x - p0.x, q.y - p0.y) < 0;
}

double VectorAngle(double u, double v)
{
    // The angle is measured from the v axis towards the u axis, in [0, 2π). So (u,v)=(1,0) gives
    // π/2, (0,-1) gives π and (-1,0) gives 3π/2.
    if (u == 0)
        return v >= 0 ? 0 : kPi;
    if (v == 0)
        return u > 0 ? kPi / 2 : 3 * kPi / 2;
    double angle = std::atan2(u, v);
    if (angle < 0) {
        angle += 2 * kPi;
        if (angle >= 2 * kPi) // a tiny negative angle rounds up to a full turn
            angle = 0;
    }
    return angle;
}

double VectorAngleDegrees(double u, double v)
{
    return VectorAngle(u, v) * kRadToDeg;
}

int CompareVectorAngles(double x1, double y1, double x2, double y2)
{
    // Quadrant 0 is x≥0, y≥0; 1 is x≥0, y<0; 2 is x<0, y<0; 3 is x<0, y≥0. This numbers them
    // clockwise from the +y direction, and a later quadrant compares greater.
    const auto quadrant = [](double x, double y) {
        if (x >= 0)
            return y >= 0 ? 0 : 1;
        return y < 0 ? 2 : 3;
    };
    const int q1 = quadrant(x1, y1);
    const int q2 = quadrant(x2, y2);
    if (q1 != q2)
        return q1 > q2 ? 1 : -1;
    // Within one quadrant, the sign of the cross product decides. Example: (1,0) against (0,1)
    // gives 1, because (1,0) lies further clockwise.
    const double cross = x1 * y2 - y1 * x2;
    return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

double GeoAzimuth(const CMapPoint& a, const CMapPoint& b)
{
    // The shorter way round decides east or west, also across 180 degrees.
    const double dl = std::remainder(b.x - a.x, 2 * kPi);
    // On the same meridian, or when the difference is undefined, the answer is due north unless b
    // lies south of a.
    if (dl == 0 || std::isnan(dl))
        return b.y >= a.y ? 0 : kPi;
    // The denominator of tan e = sin Δλ / (cos φa tan φb - sin φa cos Δλ), with φ the y values.
    // atan then gives e in (-π/2, π/2).
    const double d = std::cos(a.y) * std::sin(b.y) / std::cos(b.y) - std::sin(a.y) * std::cos(dl);
    if (d == 0)
        return dl > 0 ? kPi / 2 : 3 * kPi / 2;
    double e = std::atan(std::sin(dl) / d);
    // Folds e into [0, π), then moves it to the western half-turn when the difference is negative.
    // The result is measured clockwise from north.
    if (e < 0)
        e += kPi;
    return dl >= 0 ? e : e + kPi;
}

double GeoAzimuthDegrees(const CMapPoint& a, const CMapPoint& b)
{
    // Both points are converted to radians, and the azimuth is converted back to degrees.
    return GeoAzimuth(CMapPoint(a.x * kDegToRad, a.y * kDegToRad), CMapPoint(b.x * kDegToRad, b.y * kDegToRad)) *
           kRadToDeg;
}

int SimplifyPolyline(const CMapPoint* src, CMapPoint* dst, int n, double tolerance)
{
    const double tolerance2 = tolerance * tolerance;
    // Returns the first inner point of the window from anchor to last that lies farther than
    // tolerance from the chord, or -1 when every point fits.
    const auto firstFailure = [tolerance2](const CMapPoint* p, int anchor, int last) {
        const double dx = p[last].x - p[anchor].x;
        const double dy = p[last].y - p[anchor].y;
        const double chord2 = dx * dx + dy * dy;
        // Squares avoid square roots. The distance from the line is |cross| / chord, so cross² >
        // chord² · tolerance² means the point is farther than tolerance.
        const double limit = chord2 * tolerance2;
        for (int i = anchor + 1; i < last; ++i) {
            const double ax = p[i].x - p[anchor].x, ay = p[i].y - p[anchor].y;
            // Measured from the chord itself, not the line through it: a
            // point out beyond either end (a spur that goes out and comes
            // back) lies as far as from that end.
            const double along = ax * dx + ay * dy;
            // A zero-length chord also lands here, with every point measured from the anchor.
            // Example: chord (0,0)-(10,0), tolerance 1 and point (-2,0.5) give along = -20. The
            // squared distance to the anchor, 4.25, is over 1, so the point fails although it is
            // only 0.5 from the line.
            if (along <= 0 || along >= chord2) {
                const double ex = along <= 0 ? ax : p[i].x - p[last].x;
                const double ey = along <= 0 ? ay : p[i].y - p[last].y;
                if (ex * ex + ey * ey > tolerance2)
                    return i;
                continue;
            }
            const double area2 = Cross(dx, dy, ax, ay);
            if (area2 * area2 > limit)
                return i;
        }
        return -1;
    };
    return SimplifyByWindows(src, dst, n, 10, firstFailure);
}
