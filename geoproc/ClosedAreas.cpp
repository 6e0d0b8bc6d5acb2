/*
 * Builds area features from a line layer whose records carry from- and to-node numbers. Each line
 * becomes two half-edges; the half-edges at each node are sorted by direction and linked into a
 * ring, and following twin-then-next traces closed rings whose signed area tells faces from the
 * outlines of network parts. BuildAreasFromLines reads the lines and node numbers, BuildHalfEdges
 * pairs them, and TraceFaces links, prunes, traces, attaches holes and hands each result to a
 * CAreaWriter, which appends shapes with an ID to a new area source and keeps its first failure.
 * In the street mode each line also has a width: street zones and corner pieces from
 * MakeCornerPiece are cut from each face, giving a block and a street surface under the same
 * number. CreateClosedAreas checks the layer, asks for the result layer and whether to merge
 * neighbours, then runs the build.
 */
#include "geoproc/ClosedAreas.h"

#include "core/MapGeometry.h"
#include "core/Shape.h"
#include "core/ShapeArray.h"
#include "geoproc/GeoprocFrame.h"
#include "geoproc/ShapeBoxIndex.h"
#include "geoproc/ThinVertices.h"
#include "layers/FeatureSource.h"
#include "layers/GdbSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "mapdoc/DocumentObserver.h"
#include "mapdoc/DrelDoc.h"
#include "platform/NumberText.h"
#include "platform/UserServices.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Message identifiers passed to AppMessageBox.
enum ClosedAreasMessage : int {
    kNoTopology = 1079,
    kMergeNeighbours = 2016,
};

// Appended by ResultLayerBase to the source layer's name to propose the result layer.
constexpr char kSuffix[] = "_polyg";
// The block left after the streets is simplified within this many metres.
constexpr double kBlockTolerance = 0.5;
// Degrees between the points of the rounded corner that MakeCornerPiece makes for two streets of
// equal width.
constexpr double kArcStep = 10;

// A ring walked by the tracing, with its street zones in the street mode.
struct CTracedRing {
    CShape ring;
    CShape streets;
    // Signed area from SignedRingArea: TraceFaces keeps negative rings as faces and positive ones
    // as outlines of network parts, and drops zero.
    double area = 0;
};

int Twin(int edge)
{
    // BuildHalfEdges pushes a line's two half-edges together, the start at an even index and the
    // end right after it, so flipping the lowest bit gives the other one; skipping a line skips
    // both, keeping the pairs aligned.
    return edge ^ 1;
}

// The first point after `from` (stepping by step) that differs from the
// point at `from`; false when every point equals it.
bool DirectionFrom(const CShape& line, int from, int step, double& dx, double& dy)
{
    const CMapPoint origin = line.GetPoint(from);
    // Stepping by -1 from the last point gives the direction at the line's end, so both ends face
    // away from their node.
    for (int i = from + step; i >= 0 && i < line.GetPointCount(); i += step) {
        const CMapPoint p = line.GetPoint(i);
        if (p != origin) {
            dx = p.x - origin.x;
            dy = p.y - origin.y;
            return true;
        }
    }
    return false;
}

// The half-edge before `edge` in the ring around its node.
int Previous(const std::vector<CHalfEdge>& edges, int edge)
{
    int previous = edge;
    // Walks the node's ring once round, so edge must belong to a closed ring of next links.
    while (edges[static_cast<size_t>(previous)].next != edge)
        previous = edges[static_cast<size_t>(previous)].next;
    return previous;
}

// Removes dead ends: a half-edge alone at its node takes its line away,
// and the other end's node may be left with a single half-edge in turn.
// A work list instead of recursion, as a dangling chain may be long.
void PruneDeadEnds(std::vector<CHalfEdge>& edges)
{
    std::vector<int> work;
    // A half-edge whose next is itself is the only one at its node.
    for (int i = 0; i < static_cast<int>(edges.size()); ++i)
        if (edges[static_cast<size_t>(i)].next == i)
            work.push_back(i);
    while (!work.empty()) {
        const int edge = work.back();
        work.pop_back();
        CHalfEdge& alone = edges[static_cast<size_t>(edge)];
        // A half-edge already removed as some other edge's twin, or one that gained company, is
        // left alone.
        if (alone.line < 0 || alone.next != edge)
            continue;
        for (const int removed : {edge, Twin(edge)}) {
            CHalfEdge& half = edges[static_cast<size_t>(removed)];
            const int next = half.next;
            // Unlinks the half-edge from its node's ring; if one half-edge is left there, it
            // becomes a dead end in turn. A twin alone at its node is simply cleared.
            if (next != removed) {
                edges[static_cast<size_t>(Previous(edges, removed))].next = next;
                if (edges[static_cast<size_t>(next)].next == next)
                    work.push_back(next);
            }
            half.line = -1;
            // Marked visited so the tracing never starts a ring from a removed half-edge.
            half.visited = true;
            half.next = removed;
        }
    }
}

// The line of the half-edge as walked from its node.
void AppendLine(CShape& ring, const CShape& line, bool reversed)
{
    CShape piece;
    piece.Copy(line);
    // A half-edge at the line's end node walks the line backwards.
    if (reversed)
        piece.Reverse();
    if (ring.GetPointCount() == 0)
        ring.Copy(piece);
    else
        ring.Append(piece, false);
}

// Unites the shapes one by one; false when an overlay could not be done.
bool UniteInto(CShape& united, const CShape& shape)
{
    if (shape.GetPointCount() == 0)
        return true;
    if (united.GetPointCount() == 0) {
        united.Copy(shape);
        return true;
    }
    CShape out;
    if (!united.Union(shape, out))
        return false;
    united = std::move(out);
    return true;
}

// The street zones of the ring's lines and the corners between them.
bool AddStreetZones(const std::vector<CHalfEdge>& edges, const std::vector<int>& walked, const CShapeArray& lines,
                    const CStreetWidths& widths, CShape& streets)
{
    for (size_t i = 0; i < walked.size(); ++i) {
        const CHalfEdge& edge = edges[static_cast<size_t>(walked[i])];
        if (edge.width > 0) {
            CShape zone;
            if (!lines[edge.line]->Buffer(edge.width / 2, widths.mx, widths.my, zone, CShape::kBufferFlatEnds) ||
                !UniteInto(streets, zone))
                return false;
        }
        // The twin is the half-edge where this step arrives; its end flag tells which end of the
        // line is that node.
        const CHalfEdge& back = edges[static_cast<size_t>(Twin(walked[i]))];
        const CHalfEdge& following = edges[static_cast<size_t>(walked[(i + 1) % walked.size()])];
        const CShape& line = *lines[back.line];
        // The corner is taken between the street just walked and the next one leaving the same
        // node.
        const CMapPoint node = line.GetPoint(back.end ? line.GetPointCount() - 1 : 0);
        CShape corner;
        if (MakeCornerPiece(node, {back.dx, back.dy}, {following.dx, following.dy}, back.width / 2,
                            following.width / 2, widths.mx, widths.my, corner) &&
            !UniteInto(streets, corner))
            return false;
    }
    return true;
}

// Whether the outline lies inside the face: a vertex of it strictly inside.
bool HoldsOutline(const CTracedRing& face, const CTracedRing& outline)
{
    const CMapRect& outer = face.ring.GetExtent();
    const CMapRect& inner = outline.ring.GetExtent();
    // The face must have the larger area (face areas are negative) and its box must hold the
    // outline's box before any vertex is tested.
    if (!(-face.area > outline.area) || inner.left < outer.left || inner.right > outer.right ||
        inner.bottom < outer.bottom || inner.top > outer.top)
        return false;
    for (int i = 0; i < outline.ring.GetPointCount(); ++i) {
        const int where = face.ring.PointInPolygon(outline.ring.GetPoint(i));
        // A result of 2 moves on to the next vertex; the first vertex giving another result
        // decides, 1 counting as inside.
        if (where != 2)
            return where == 1;
    }
    return false;
}

// Each part of the network inside a face becomes a hole of the smallest
// face that holds it, its streets joining the face's. The faces are found
// by their boxes, as a network may have many parts.
bool AddHoles(std::vector<CTracedRing>& rings, bool streetMode)
{
    CShapeArray faces;
    std::vector<size_t> faceRings;
    bool outlines = false;
    for (size_t i = 0; i < rings.size(); ++i) {
        // Faces are the negative rings; only they go into the box index, so hit numbers map back
        // through faceRings.
        if (rings[i].area < 0) {
            faces.AddCopy(rings[i].ring);
            faceRings.push_back(i);
        } else {
            outlines = true;
        }
    }
    if (!outlines || faceRings.empty())
        return true;
    CShapeBoxIndex index;
    if (!index.Build(faces))
        return false;
    std::vector<int> hits;
    for (const CTracedRing& outline : rings) {
        if (outline.area <= 0)
            continue;
        index.Query(outline.ring.GetExtent(), hits);
        CTracedRing* holder = nullptr;
        for (const int hit : hits) {
            CTracedRing& face = rings[faceRings[static_cast<size_t>(hit)]];
            // Of the faces holding the outline, the one with area nearest zero wins, which is the
            // smallest face, since face areas are negative.
            if (HoldsOutline(face, outline) && (!holder || face.area > holder->area))
                holder = &face;
        }
        if (!holder)
            continue;
        // The outline's ring is added as another part of the face, as its hole.
        holder->ring.AppendParts(outline.ring);
        if (streetMode && !UniteInto(holder->streets, outline.streets))
            return false;
    }
    return true;
}

// The block and street surface of a face in the street mode.
bool WriteBlock(const CTracedRing& face, int number, const CStreetWidths& widths, CAreaWriter* blocks,
                CAreaWriter* streetAreas)
{
    CShape block;
    // With no street zones the whole face becomes the block.
    if (face.streets.GetPointCount() == 0)
        block.Copy(face.ring);
    else
        face.ring.Subtract(face.streets, block);
    if (block.GetPointCount() > 0) {
        // Small parts are dropped before and after thinning, as thinning by half a metre can leave
        // new slivers.
        block.RemoveSmallParts(0);
        ThinShape(block, true, kBlockTolerance, widths.mx, widths.my);
        block.RemoveSmallParts(0);
    }
    // Fewer than three points make no area, so no block is written and the whole face counts as
    // street surface.
    const bool hasBlock = block.GetPointCount() > 2;
    if (blocks && hasBlock && !blocks->Write(block, number))
        return false;
    if (!streetAreas)
        return true;
    CShape surface;
    if (!hasBlock)
        surface.Copy(face.ring);
    else
        face.ring.Subtract(block, surface);
    // A surface of fewer than three points is skipped without failing.
    return surface.GetPointCount() < 3 || streetAreas->Write(surface, number);
}

// The node fields of the table: the names with the underscore, else those
// without it.
int FindNodeField(const CDbfTable& table, const char* name, const char* fallback)
{
    const int field = table.FindField(name);
    return field >= 0 ? field : table.FindField(fallback);
}

} // namespace

// Shared by the writer's calls: the area source written, the column of the ID field, and a failure
// flag that stays set once raised.
struct CAreaWriter::CState {
    CGdbSource target;
    int idField = -1;
    bool failed = false;
};

CAreaWriter::CAreaWriter() = default;
CAreaWriter::~CAreaWriter() = default;

bool CAreaWriter::Create(const std::string& path)
{
    // Each call starts fresh state; Write and Close before any Create return false.
    m_state = std::make_unique<CState>();
    if (!m_state->target.Create(path, CFeatureSource::kArea, nullptr))
        return false;
    m_state->idField = m_state->target.GetTable().FindField("ID");
    m_state->target.BeginWrites();
    return true;
}

bool CAreaWriter::Write(const CShape& area, int id)
{
    if (!m_state || m_state->failed)
        return false;
    CDbfTable& table = m_state->target.GetTable();
    // A failed append, ID or record write sets the flag, after which every Write returns false
    // without touching the source.
    if (!m_state->target.AppendShape(area, false) || !table.SetFieldLong(m_state->idField, id) ||
        !table.WriteRecord())
        m_state->failed = true;
    return !m_state->failed;
}

bool CAreaWriter::Close()
{
    if (!m_state)
        return false;
    // Close always closes the source, and reports success only if no write, EndWrites or the
    // source itself failed.
    if (!m_state->target.EndWrites())
        m_state->failed = true;
    m_state->target.Close();
    return !m_state->failed && m_state->target.GetError() == CFeatureSource::kNoError;
}

void BuildHalfEdges(const CShapeArray& lines, const std::vector<int>& fromNodes, const std::vector<int>& toNodes,
                    const std::vector<double>* widths, std::vector<CHalfEdge>& edges)
{
    edges.clear();
    for (int i = 0; i < lines.GetSize(); ++i) {
        const CShape& line = *lines[i];
        const int count = line.GetPointCount();
        // Lines of more than one part, fewer than two points or any non-finite point get no
        // half-edges, so they take no part in any ring.
        if (line.GetPartCount() != 1 || count < 2 ||
            !std::all_of(line.Points().begin(), line.Points().end(), [](const CMapPoint& p) { return p.IsFinite(); }))
            continue;
        CHalfEdge start, end;
        // A line whose points are all equal has no direction at either end and is skipped.
        if (!DirectionFrom(line, 0, 1, start.dx, start.dy) || !DirectionFrom(line, count - 1, -1, end.dx, end.dy))
            continue;
        start.node = fromNodes[static_cast<size_t>(i)];
        end.node = toNodes[static_cast<size_t>(i)];
        start.line = end.line = i;
        end.end = true;
        start.width = end.width = widths ? (*widths)[static_cast<size_t>(i)] : 0;
        edges.push_back(start);
        edges.push_back(end);
    }
}

int MakeCornerPiece(const CMapPoint& node, const CMapPoint& back, const CMapPoint& next, double halfWidth,
                    double nextHalfWidth, double mx, double my, CShape& out)
{
    // Zero, negative or NaN widths and scales make no piece; the function returns 0 then and 1
    // when out holds a piece.
    if (!(halfWidth > 0) || !(nextHalfWidth > 0) || !(mx > 0) || !(my > 0))
        return 0;
    // In metres from here on.
    const double bx = back.x * mx, by = back.y * my, nx = next.x * mx, ny = next.y * my;
    const double backLength = std::hypot(bx, by), nextLength = std::hypot(nx, ny);
    if (!(backLength > 0) || !(nextLength > 0) || !std::isfinite(backLength) || !std::isfinite(nextLength))
        return 0;
    const double backDegrees = std::atan2(by, bx) * kRadToDeg;
    const double nextDegrees = std::atan2(ny, nx) * kRadToDeg;
    // The face's corner, clockwise from the next street to the back one.
    double corner = std::fmod(nextDegrees - backDegrees, 360.0);
    if (corner < 0)
        corner += 360;
    const double angle = corner - 90;
    // Only corners above 180 degrees get a piece: with back along +x and next along +y, corner is
    // 90 and angle 0, so none.
    if (angle <= 90)
        return 0;
    const double smaller = std::min(halfWidth, nextHalfWidth), larger = std::max(halfWidth, nextHalfWidth);
    const bool equal = smaller == larger;
    // With unequal half-widths the wider flat end covers more of the gap; for half-widths 5 and
    // 10, asin(0.5) is 30 degrees, so the corner must exceed 210.
    if (!equal && !(angle > 90 + std::asin(smaller / larger) * kRadToDeg))
        return 0;
    // The flat ends' outer corners: the current street's on the left of
    // the back direction, the next one's on the right of its direction.
    const double ux = bx / backLength, uy = by / backLength, vx = nx / nextLength, vy = ny / nextLength;
    const CMapPoint endA(-uy * halfWidth, ux * halfWidth);
    const CMapPoint endB(vy * nextHalfWidth, -vx * nextHalfWidth);
    std::vector<CMapPoint> metres{{0, 0}, endA};
    if (equal) {
        // Counter-clockwise from the current end to the next one, round
        // the node through the open wedge.
        const double from = std::atan2(endA.y, endA.x) * kRadToDeg;
        const double sweep = corner - 180;
        // For back +x and next -y, endA is at 90 degrees, sweep is 90, and points are added at 100
        // to 170 degrees before endB at 180; the tiny margin keeps a step landing on the sweep
        // from repeating endB.
        for (double step = kArcStep; step < sweep - 1e-9; step += kArcStep) {
            const double a = (from + step) * kDegToRad;
            metres.emplace_back(halfWidth * std::cos(a), halfWidth * std::sin(a));
        }
    } else {
        // Where the outer edges meet: endA + t·u = endB + s·v, both ahead
        // of their flat ends (t and s not above 0) and not too far.
        const double det = vx * uy - ux * vy;
        const double rx = endB.x - endA.x, ry = endB.y - endA.y;
        CMapPoint meet;
        bool found = false;
        // Nearly parallel outer edges have no usable meeting point and fall back to the bisector
        // below.
        if (std::fabs(det) > 1e-12) {
            const double t = (vx * ry - vy * rx) / det, s = (ux * ry - uy * rx) / det;
            meet = CMapPoint(endA.x + t * ux, endA.y + t * uy);
            found = t <= 0 && s <= 0 && std::hypot(meet.x, meet.y) <= 4 * larger;
        }
        if (!found) {
            // The sum of the two unit offsets points between the flat ends; scaled to the larger
            // half-width it closes the piece. Opposite offsets sum to zero, and then no piece is
            // made.
            const double cx = endA.x / halfWidth + endB.x / nextHalfWidth;
            const double cy = endA.y / halfWidth + endB.y / nextHalfWidth;
            const double length = std::hypot(cx, cy);
            if (!(length > 0))
                return 0;
            meet = CMapPoint(cx / length * larger, cy / length * larger);
        }
        metres.push_back(meet);
    }
    metres.push_back(endB);
    std::vector<CMapPoint> points;
    for (const CMapPoint& p : metres)
        points.emplace_back(node.x + p.x / mx, node.y + p.y / my);
    out.SetPoints(static_cast<int>(points.size()), points.data());
    return 1;
}

EOperationEnd TraceFaces(std::vector<CHalfEdge>& edges, const CShapeArray& lines, CAreaWriter* areas,
                         bool mergeNeighbours, CAreaWriter* streetAreas, const CStreetWidths* widths,
                         IProgress* progress)
{
    const int count = static_cast<int>(edges.size());
    if (count == 0)
        return EOperationEnd::kDone;
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Equal directions keep their record order: the same faces every run.
    std::stable_sort(order.begin(), order.end(), [&edges](int a, int b) {
        const CHalfEdge &ea = edges[static_cast<size_t>(a)], &eb = edges[static_cast<size_t>(b)];
        if (ea.node != eb.node)
            return ea.node < eb.node;
        return CompareVectorAngles(ea.dx, ea.dy, eb.dx, eb.dy) < 0;
    });
    for (int i = 0; i < count;) {
        int group = i + 1;
        while (group < count &&
               edges[static_cast<size_t>(order[static_cast<size_t>(group)])].node ==
                   edges[static_cast<size_t>(order[static_cast<size_t>(i)])].node)
            ++group;
        // Each half-edge's next is the one before it in the run, the first wrapping to the last:
        // for sorted a, b, c at a node, a goes to c, b to a and c to b.
        for (int k = i; k < group; ++k)
            edges[static_cast<size_t>(order[static_cast<size_t>(k)])].next =
                order[static_cast<size_t>(k == i ? group - 1 : k - 1)];
        i = group;
    }
    // In the street mode dead ends stay, so the walk goes out and back along them (a lone
    // half-edge is its own next) and their street zones are added to the face.
    if (!widths)
        PruneDeadEnds(edges);
    if (progress) {
        // One step per half-edge in the sorted order, visited or not, so the bar reaches count.
        progress->SetRange(0, count);
        progress->SetStep(1);
        progress->SetPos(0);
    }

    std::vector<CTracedRing> rings;
    EOperationEnd end = EOperationEnd::kDone;
    std::vector<int> walked;
    for (const int h : order) {
        if (progress) {
            progress->StepIt();
            if (progress->CheckCancel()) {
                // Cancelling stops the tracing only: rings traced so far still get their holes and
                // are written before kCancelled is returned.
                end = EOperationEnd::kCancelled;
                break;
            }
        }
        if (edges[static_cast<size_t>(h)].visited)
            continue;
        CTracedRing traced;
        walked.clear();
        // Arriving at the far node through the twin, the walk leaves by the twin's next; the step
        // limit ends a walk that never comes back to h.
        for (int edge = h, steps = 0; steps < count; ++steps) {
            CHalfEdge& half = edges[static_cast<size_t>(edge)];
            half.visited = true;
            walked.push_back(edge);
            AppendLine(traced.ring, *lines[half.line], half.end);
            edge = edges[static_cast<size_t>(Twin(edge))].next;
            if (edge == h)
                break;
        }
        traced.ring.RecalcBounds();
        traced.area = SignedRingArea(traced.ring.Points().GetData(), traced.ring.GetPointCount());
        // Zero-area rings, such as a walk out and back along a tree, are dropped; merging keeps
        // only the outlines, which become the merged areas.
        if (traced.area == 0 || (mergeNeighbours && traced.area < 0))
            continue;
        if (widths && !AddStreetZones(edges, walked, lines, *widths, traced.streets))
            return EOperationEnd::kFailed;
        rings.push_back(std::move(traced));
    }

    // Holes are only needed for faces; in the merge mode the outlines are written as they are.
    if (!mergeNeighbours && !AddHoles(rings, widths != nullptr))
        return EOperationEnd::kFailed;

    int number = 0;
    for (const CTracedRing& traced : rings) {
        // Numbers go from 1 over the rings written only; in the street mode a face's block and its
        // street surface share the number.
        if (mergeNeighbours ? traced.area <= 0 : traced.area >= 0)
            continue;
        ++number;
        if (widths) {
            if (!WriteBlock(traced, number, *widths, areas, streetAreas))
                return EOperationEnd::kFailed;
        } else if (areas && !areas->Write(traced.ring, number)) {
            return EOperationEnd::kFailed;
        }
    }
    return end;
}

EOperationEnd BuildAreasFromLines(CLayer& layer, CDrelDoc& document, const std::string& path, bool mergeNeighbours,
                                  const std::string* streetAreaPath, const CStreetWidths* widths)
{
    CShapeArray lines;
    std::vector<int32_t> records;
    CLayerReader reader;
    if (!reader.OpenLayer(&layer))
        return EOperationEnd::kFailed;
    CFeatureSource& source = *reader.GetSource();
    CDbfTable& table = source.GetTable();
    // Node fields named with the trailing underscore win over those without.
    const int fromField = FindNodeField(table, "Fnode_", "Fnode");
    const int toField = FindNodeField(table, "Tnode_", "Tnode");
    if (!table.IsOpen() || fromField < 0 || toField < 0) {
        AppMessageBox(kNoTopology, MB_OK | MB_ICONWARNING);
        return EOperationEnd::kFailed;
    }
    // A missing width field leaves every width 0, so no street zones or corner pieces are made.
    const int widthField = widths ? table.FindField(widths->field) : -1;
    if (!LoadShapesIndexed(layer, lines, &records, nullptr))
        return EOperationEnd::kFailed;

    std::vector<int> fromNodes, toNodes;
    std::vector<double> lineWidths;
    std::string text;
    for (int i = 0; i < lines.GetSize(); ++i) {
        const CDbfTable* record = source.GetRecordTable(records[static_cast<size_t>(i)]);
        if (!record)
            return EOperationEnd::kFailed;
        // Node numbers are read as text of up to 64 characters and converted with AtoiC.
        record->GetFieldText(fromField, text, 64);
        fromNodes.push_back(AtoiC(text));
        record->GetFieldText(toField, text, 64);
        toNodes.push_back(AtoiC(text));
        if (widths) {
            double width = 0;
            if (widthField >= 0) {
                record->GetFieldText(widthField, text, 64);
                width = AtofC(text);
            }
            // Non-finite or non-positive widths become 0, which BuildHalfEdges passes on and
            // AddStreetZones and MakeCornerPiece skip.
            lineWidths.push_back(std::isfinite(width) && width > 0 ? width : 0);
            lines[i]->RemoveDuplicatePoints();
        }
    }
    // The shapes and node numbers are held in memory, so the reader can be closed before tracing.
    reader.Close();
    std::vector<CHalfEdge> edges;
    BuildHalfEdges(lines, fromNodes, toNodes, widths ? &lineWidths : nullptr, edges);

    CAreaWriter areas, streets;
    // Street areas are written only in the street mode and with a non-empty path; an empty area
    // path writes no blocks.
    const bool withAreas = !path.empty(), withStreets = widths && streetAreaPath && !streetAreaPath->empty();
    if ((withAreas && !areas.Create(path)) || (withStreets && !streets.Create(*streetAreaPath)))
        return EOperationEnd::kFailed;
    EOperationEnd end = EOperationEnd::kDone;
    {
        // The progress object and wait cursor go out of scope before the writers are closed.
        std::unique_ptr<IProgress> progress = UserServices().CreateProgress(0);
        CWaitCursor wait;
        end = TraceFaces(edges, lines, withAreas ? &areas : nullptr, mergeNeighbours,
                         withStreets ? &streets : nullptr, widths, progress.get());
    }
    // The writers are closed whatever TraceFaces returned; a failed close overrides its result.
    const bool closed = (!withAreas || areas.Close()) && (!withStreets || streets.Close());
    if (!closed)
        return EOperationEnd::kFailed;
    return end;
}

int CreateClosedAreas(CLayer& layer, CDrelDoc& document, const CDocCommandDialogs& dialogs)
{
    // Only a single line layer is accepted; group layers, layers of many files and other types
    // return 0 at once.
    if (layer.HasFlag(CLayer::kGroup) || layer.HasFlag(CLayer::kManyFiles) || layer.GetType() != CLayer::kLine)
        return 0;
    CResultLayerChoice choice;
    if (!PromptResultLayer(document, dialogs, ResultLayerBase(layer, kSuffix), CLayer::kArea, choice))
        return 0;
    const bool merge = AppMessageBox(kMergeNeighbours, MB_YESNO | MB_ICONQUESTION) == IDYES;
    CNewResultLayer result(document, choice, CNewResultLayer::kCancelKeepsWritten);
    if (!result.Begin())
        return 0;
    // Called without street widths, so the command builds plain areas and no street surface.
    if (!result.End(BuildAreasFromLines(layer, document, result.GetWritePath(), merge)))
        return 0;
    document.UpdateAllViews(kHintAll);
    return 1;
}
