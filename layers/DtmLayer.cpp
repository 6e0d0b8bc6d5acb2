/*
 * Paints an elevation layer's grid tiles as coloured cells through the height classes of its first
 * sublayer, and shows the grid value under a point. Draw and ShowObjectInfoAt walk the file
 * entries in order. Each skips any entry whose stored extent, widened by ReachOf, misses the view
 * or point, and gives the rest to UseTile. UseTile opens the tile afresh, writes its extent back
 * and holds its messages while the work runs. GetColourClasses turns the class list, which
 * SetDefaultClasses can fill from the table, into the ranges DrawGrid paints with.
 */
#include "layers/DtmLayer.h"

#include "layers/DrawingView.h"
#include "layers/DtmLayerPropertySheet.h"
#include "layers/LayerQueries.h"
#include "layers/Sublayer.h"
#include "platform/NumberText.h"
#include "platform/UserServices.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <iterator>

namespace {

// One built-in class: values up to upperBound metres take fill, and each such range is inserted
// with its lower end open at -DBL_MAX.
struct HeightClass {
    double upperBound; // metres
    COLORREF fill;
};

constexpr HeightClass kHeightClasses[] = {
    {-1, 0xFFFFFF},    {0, 0xFFE680},    {20, 0x006E01},   {40, 0x008201},   {60, 0x348C64},
    {80, 0x00A440},    {100, 0x00CD00},  {120, 0x32CD9A},  {140, 0x76DBAB},  {160, 0x00FFB5},
    {180, 0x68EEBC},   {200, 0x8FF6FF},  {220, 0x47DFF6},  {260, 0x00C9EE},  {300, 0x26B1EE},
    {500, 0x499AEE},   {1000, 0x3E66DD}, {2000, 0x3333CD}, {3000, 0x2F44A7}, {4000, 0x2B5682},
};
constexpr COLORREF kOtherHeights = 0xC0C0C0;

void SetFill(CThemeClass& themeClass, COLORREF fill)
{
    // Only the brush colour changes; the rest of the class's draw style is written back as it was.
    CDrawStyle style = themeClass.m_style.Draw();
    style.brushColor = fill;
    themeClass.m_style = style;
}

// Where a tile's cells may reach, from its stored extent (cell centres)
// alone: a cell is no wider than the extent, so half a cell past it lies
// within the extent grown by half its size on every side. An entry
// without an extent reaches everywhere.
CMapRect ReachOf(const CMapRect& stored)
{
    CMapRect reach = CGridFile::BoundsOf(stored);
    // Only a finite reach is doubled; one that is unbounded already takes in everything.
    if (std::isfinite(reach.Width()) && std::isfinite(reach.Height()))
        reach.Scale(2);
    return reach;
}

} // namespace

const CRuntimeClass CDtmLayer::kClass = {"CDtmLayer", 1, true, &CDtmLayer::CreateObject};

CDtmLayer::CDtmLayer(const std::string& name, const std::string& path) : CLayer(name, path, kElevation)
{
    if (CSublayer* first = GetSublayer(0))
        first->m_kind = CSublayer::kClassified;
}

CThemeClassList* CDtmLayer::GetHeightClasses() const
{
    CSublayer* first = GetSublayer(0);
    return first ? &first->m_classes : nullptr;
}

void CDtmLayer::SetDefaultClasses()
{
    CThemeClassList* classes = GetHeightClasses();
    if (!classes)
        return;
    classes->SetKind(false, true);
    // Row i goes in at position i with the range -DBL_MAX to its bound; for example, row 2 becomes
    // -DBL_MAX to 20 m.
    for (size_t i = 0; i < std::size(kHeightClasses); ++i) {
        CThemeClass* themeClass =
            classes->InsertRangeClass(static_cast<int>(i), GetType(), -DBL_MAX, kHeightClasses[i].upperBound);
        SetFill(*themeClass, kHeightClasses[i].fill);
    }
    SetFill(*classes->AddClass(GetType()), kOtherHeights);
}

CGridFile::ColourClasses CDtmLayer::GetColourClasses() const
{
    CGridFile::ColourClasses result;
    const CThemeClassList* list = GetHeightClasses();
    if (!list || !list->IsNumeric())
        return result;
    const int count = list->GetCount();
    for (int i = 0; i < count; ++i) {
        const CThemeClass* themeClass = list->GetClass(i);
        double low = -DBL_MAX, high = DBL_MAX;
        // Every class but the last gets its own range, or a single value for a number class; the
        // last, and a class of neither type, keeps -DBL_MAX to DBL_MAX. With the 21 default
        // classes, class 20 is the catch-all.
        if (i + 1 < count) {
            if (const auto* range = dynamic_cast<const CThemeRangeClass*>(themeClass)) {
                low = range->m_low;
                high = range->m_high;
            } else if (const auto* number = dynamic_cast<const CThemeNumberClass*>(themeClass)) {
                low = high = number->m_value;
            }
        }
        result.classes.push_back({low, high, themeClass->m_style.Draw().brushColor});
    }
    return result;
}

void CDtmLayer::Draw(CDC& dc, IDrawingView& view)
{
    CGridFile::ColourClasses classes = GetColourClasses();
    const CSublayer* first = GetSublayer(0);
    const bool interpolate = first && (first->m_labelFlags & CSublayer::kInterpolateGrid) != 0;
    const CMapRect viewExtent = view.GetMapExtent();
    for (size_t i = 0; i < Files().size(); ++i) {
        // A tile whose rows start in the south stores its extent upside down.
        if (!MeetsView(ReachOf(Files()[i].extent), view))
            continue;
        UseTile(i, [&](CGridFile& grid) {
            // Each cell painted whole, so that neighbouring tiles meet.
            CMapRect area, part;
            grid.GetCellArea(area);
            // Nothing is drawn when the cells' area and the view do not overlap or meet only along
            // an edge; MapToCells turns the shared part into the cells to paint.
            if (part.IntersectRect(area, viewExtent) && part.Width() > 0 && part.Height() > 0) {
                CMapRect cells;
                grid.MapToCells(part, cells);
                grid.DrawGrid(dc, view.RectToDevice(part), cells, view.GetMemoryDC(), classes, interpolate);
            }
        });
    }
}

bool CDtmLayer::UseTile(size_t i, const std::function<void(CGridFile&)>& work)
{
    const std::string path = Files()[i].path;
    // Every use opens the tile anew: a missing or broken one would
    // otherwise complain at every redraw.
    CHeldMessages held;
    CGridFile grid;
    const bool opened = grid.Open(path);
    if (opened) {
        CMapRect extent;
        grid.GetExtent(extent);
        // The extent read from the file replaces the stored one, so the next ReachOf check works
        // from it.
        Files()[i].extent = extent;
        work(grid);
    }
    held.Release();
    // Whether anything was said goes to ShouldReportOpenProblem, and the held messages are shown
    // only when it agrees.
    if (ShouldReportOpenProblem(path, !held.Messages().empty()))
        held.Show();
    return opened;
}

bool CDtmLayer::ShowObjectInfoAt(const CMapPoint& point, CDrelView& view)
{
    const auto holds = [&](const CMapRect& r) {
        return r.left <= point.x && point.x <= r.right && r.bottom <= point.y && point.y <= r.top;
    };
    for (size_t i = 0; i < Files().size(); ++i) {
        // An entry added without an extent holds every point: the grid's
        // own bounds decide.
        if (!holds(ReachOf(Files()[i].extent)))
            continue;
        bool found = false;
        int value = -1;
        UseTile(i, [&](CGridFile& grid) {
            CMapRect area;
            // The point must lie in the tile's cells' area and the grid must yield a value there;
            // otherwise the next tile is tried.
            found = grid.GetCellArea(area) && holds(area) && grid.GetValueAt(point, value);
        });
        if (!found)
            continue;
        // Without layer queries no tip is shown, yet the point still counts as found and no beep
        // sounds.
        if (ILayerQueries* queries = GetLayerQueries())
            queries->ShowValueTip(point, FormatValue(value), view);
        return true;
    }
    AppBeep();
    return false;
}

bool CDtmLayer::EditProperties(CDrelDoc* document, int pageGroup)
{
    // Page group 0 or 3 passes through; any other, such as 2, becomes -1.
    return DtmLayerPropertySheet().Run(*this, document, pageGroup == 0 || pageGroup == 3 ? pageGroup : -1);
}

std::string CDtmLayer::FormatValue(double value) const
{
    // kPlainValues wins over kFieldStrength. For example, 4523 reads "4523" plain, "45.23
    // dB(uV/m)" as field strength and "4523 m" otherwise.
    if (HasFlag(kPlainValues))
        return FormatC("%1.0lf", value);
    if (HasFlag(kFieldStrength))
        return FormatC("%2.2lf dB(uV/m)", value * 0.01);
    return FormatC("%g m", value);
}
