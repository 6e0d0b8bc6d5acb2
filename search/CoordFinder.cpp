/*
 * Holds the state of a go-to-coordinates search. There are three geographic formats and some
 * planar ones, and which planar ones are offered depends on whether the map counts in degrees. It
 * keeps the last values typed in either kind and the planar values shown for the current format.
 * Start restores the last search from FindState, SetGeographic and SetPlanar record what the user
 * types, SelectFormat converts it into the new format through ShowSource, and TakeMapPoint turns
 * the current values into a map point and saves them back to FindState. Show checks that point
 * against the map's limits before moving the view.
 */
#include "search/CoordFinder.h"

#include "core/CoordConverter.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/MapSettings.h"
#include "platform/Codepage.h"
#include "platform/NumberText.h"
#include "platform/UserServices.h"
#include "search/FindState.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kOutsideLimits = 2028;

// x holds longitude and y latitude.
bool IsUsableGeographic(const CMapPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= 180 && std::fabs(p.y) <= 90;
}

bool IsUsablePlanar(const CMapPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= CCoordFinder::kPlanarLimit &&
           std::fabs(p.y) <= CCoordFinder::kPlanarLimit;
}

// Equal systems skip conversion. The point is changed in place, and the result is false when no
// converter exists or the result is not finite.
bool Convert(CMapPoint& point, int from, int to)
{
    if (from != to) {
        const std::unique_ptr<CCoordConverter> converter = CreateCoordConverter(from, to);
        if (!converter)
            return false;
        converter->ConvertPoint(point);
    }
    return std::isfinite(point.x) && std::isfinite(point.y);
}

} // namespace

CCoordFinder::CCoordFinder(const CDrelDoc& document)
    : m_document(document), m_geographicMap(document.Settings().mapUnits == kUnitsDegrees)
{
    // The system defaults to kMapSystem, the map's own coordinates.
    const auto add = [this](const char* utf8, int form, int system = kMapSystem) {
        m_formats.push_back({Utf8ToCp1257(utf8), form, system});
    };
    add("Ilguma/Platuma (DD°MM'SS.S\")", kDegMinSec);
    add("Ilguma/Platuma (DD°MM.MMMM')", kDegMin);
    add("Ilguma/Platuma (DD.DDDDDD°)", kDecimal);
    // A degree map offers three named planar systems at indices 3 to 5 and the local system at 6.
    // Other maps offer their own coordinates at 3 and the local system at 4.
    if (m_geographicMap) {
        add("LKS94 (metrai)", kPlanar, kCoordTm);
        add("UTM (metrai)", kPlanar, kCoordUtm);
        add("Latvisjo LKS-92 (metrai)", kPlanar, kCoordTm96);
    } else {
        add("Žemėlapio koordinatės (metrai)", kPlanar, kMapSystem);
    }
    add("Šiaulių vietinė (metrai)", kPlanar, kCoordLocal);
}

bool CCoordFinder::IsPlanar(int format) const
{
    return format >= 0 && format < static_cast<int>(m_formats.size()) &&
           m_formats[static_cast<size_t>(format)].form == kPlanar;
}

void CCoordFinder::Start(const CMapRect& viewExtent)
{
    const CFindState& last = FindState();
    int format = last.lastCoordFormat;
    // On a map not in degrees, any saved format above 3 becomes 3, the map's own coordinates; e.g.
    // 6, saved on a degree map, becomes 3.
    if (!m_geographicMap && format > 3)
        format = 3;
    m_format = std::clamp(format, 0, static_cast<int>(m_formats.size()) - 1);
    m_geographic = CMapPoint(last.lastLongitude, last.lastLatitude);
    m_planar = CMapPoint(last.lastX, last.lastY);
    // All-zero saved values count as nothing saved, so the centre of the view is offered instead.
    const bool nothingShown = m_planar.x == 0 && m_planar.y == 0 && m_geographic.x == 0 && m_geographic.y == 0;
    if (nothingShown && viewExtent.IsValid()) {
        const CMapPoint centre = viewExtent.Center();
        if (m_geographicMap) {
            m_geographic = centre;
        } else {
            // A map not in degrees switches to its own coordinates, rounded to whole units.
            m_format = 3;
            m_planar = CMapPoint(std::round(centre.x), std::round(centre.y));
        }
    }
    // Restored planar values count as typed when the format is planar, so ShowSource converts from
    // them.
    m_typedPlanar = IsPlanar(m_format);
    m_planarFormat = m_typedPlanar ? m_format : -1;
    ShowSource();
}

void CCoordFinder::SetGeographic(const CMapPoint& point)
{
    m_geographic = point;
    m_typedPlanar = false;
}

void CCoordFinder::SetPlanar(const CMapPoint& point)
{
    // Ignored unless the current format is planar.
    if (!IsPlanar(m_format))
        return;
    m_planar = m_shownPlanar = point;
    m_planarFormat = m_format;
    m_typedPlanar = true;
}

void CCoordFinder::SelectFormat(int format)
{
    if (format < 0 || format >= static_cast<int>(m_formats.size()))
        return;
    m_format = format;
    ShowSource();
}

// The current format's values from those typed last.
void CCoordFinder::ShowSource()
{
    // Typed geographic values are shown as they are. Typed planar values go to geographic and
    // replace them only when the result is usable.
    CMapPoint point = m_typedPlanar ? m_planar : m_geographic;
    if (!IsPlanar(m_format)) {
        if (m_typedPlanar && ToGeographic(point, m_planarFormat) && IsUsableGeographic(point))
            m_geographic = point;
        return;
    }
    const bool carried = m_typedPlanar ? ToPlanar(point, m_planarFormat, m_format) : FromGeographic(point, m_format);
    // A failed conversion shows 0, 0.
    m_shownPlanar = carried ? point : CMapPoint();
}

// The system of a format; the map's own coordinates are those of the
// map's system when it has one and counts in metres. Maps in other units
// go through their own transforms, which know the units.
int CCoordFinder::SystemOf(int format) const
{
    // kMapSystem resolves to the document's system only when that system is not geographic and the
    // map counts in metres; otherwise it stays kMapSystem and goes through the document's own
    // transforms.
    const int system = m_formats[static_cast<size_t>(format)].system;
    if (system == kMapSystem && m_document.GetCoordSystem() != kCoordGeographic &&
        m_document.Settings().mapUnits == kUnitsMetres)
        return m_document.GetCoordSystem();
    return system;
}

bool CCoordFinder::ToGeographic(CMapPoint& point, int format) const
{
    const int system = SystemOf(format);
    if (system != kMapSystem)
        return Convert(point, system, kCoordGeographic);
    m_document.MapToGeo(point);
    return std::isfinite(point.x) && std::isfinite(point.y);
}

bool CCoordFinder::FromGeographic(CMapPoint& point, int format) const
{
    const int system = SystemOf(format);
    if (system != kMapSystem)
        return Convert(point, kCoordGeographic, system);
    m_document.GeoToMap(point);
    return std::isfinite(point.x) && std::isfinite(point.y);
}

bool CCoordFinder::ToPlanar(CMapPoint& point, int from, int to) const
{
    const int fromSystem = SystemOf(from);
    const int toSystem = SystemOf(to);
    // Two known systems convert directly. The same system changes nothing. Otherwise the point
    // goes through geographic coordinates.
    if (fromSystem != kMapSystem && toSystem != kMapSystem)
        return Convert(point, fromSystem, toSystem);
    if (fromSystem == toSystem)
        return true;
    return ToGeographic(point, from) && FromGeographic(point, to);
}

// Gives -1 on a degree map, which lists no planar format of the map's own. TakeMapPoint asks only
// on other maps.
int CCoordFinder::MapFormat() const
{
    for (size_t i = 0; i < m_formats.size(); ++i)
        if (m_formats[i].form == kPlanar && m_formats[i].system == kMapSystem)
            return static_cast<int>(i);
    return -1;
}

bool CCoordFinder::TakeMapPoint(CMapPoint& point)
{
    CFindState& last = FindState();
    // The page and format are saved before the values are tested, so a failed take still remembers
    // the format.
    last.lastPage = CFindState::kCoordPage;
    last.lastCoordFormat = m_format;
    if (IsPlanar(m_format)) {
        if (!IsUsablePlanar(m_shownPlanar))
            return false;
        last.lastX = m_shownPlanar.x;
        last.lastY = m_shownPlanar.y;
        point = m_shownPlanar;
        // On a degree map the planar point becomes geographic; otherwise it becomes the map's own
        // coordinates.
        if (m_geographicMap)
            return ToGeographic(point, m_format) && IsUsableGeographic(point);
        return ToPlanar(point, m_format, MapFormat());
    }
    if (!IsUsableGeographic(m_geographic))
        return false;
    last.lastLongitude = m_geographic.x;
    last.lastLatitude = m_geographic.y;
    point = m_geographic;
    // Geographic values become map coordinates unless the map counts in degrees.
    if (!m_geographicMap)
        m_document.GeoToMap(point);
    return std::isfinite(point.x) && std::isfinite(point.y);
}

bool CCoordFinder::IsInsideLimits(const CMapRect& limits, const CMapPoint& point)
{
    // Invalid limits set no bound.
    if (!limits.IsValid())
        return true;
    // top is the upper bound of y and bottom the lower.
    return point.x >= limits.left && point.x <= limits.right && point.y <= limits.top && point.y >= limits.bottom;
}

bool CCoordFinder::Show(CDrelView& view, const CMapPoint& point) const
{
    // A point outside the limits asks first, with No as the default button.
    if (!IsInsideLimits(m_document.Settings().limits, point) &&
        AppMessageBox(kOutsideLimits, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    view.GoToPoint(point);
    return true;
}

std::string CCoordFinder::DecimalText(double value)
{
    // Zero is written as "0.0" rather than the "0" that %.15g gives.
    return value == 0 ? std::string("0.0") : FormatC("%.15g", value);
}

std::string CCoordFinder::PlanarText(double value)
{
    return FormatC("%.15g", value);
}
