/*
 * Wraps a coordinate conversion step that works in metres with scaling to and from the map's own
 * units. The units are looked up in the shared settings at every point.
 */
#include "mapdoc/MapUnitsConverter.h"

#include "mapdoc/MapSettings.h"

double MetresPerGridUnit(int mapUnits)
{
    switch (mapUnits) {
    case kUnitsKilometres:
        return 1000;
    case kUnitsNauticalMiles:
        return 1853;
    default:
        return 1;
    }
}

CMapUnitsConverter::CMapUnitsConverter(std::unique_ptr<CCoordConverter> step, const CMapSettings& settings,
                                       EDirection direction)
    : m_step(std::move(step)), m_settings(settings), m_direction(direction)
{
}

void CMapUnitsConverter::ConvertPoint(CMapPoint& point) const
{
    const double metres = MetresPerGridUnit(m_settings.mapUnits);
    // Map units become metres before the step in one direction, and the step's metres become map
    // units after it in the other. Example: a map in kilometres turns (2.5, 1) into (2500, 1000)
    // before the step.
    if (m_direction == kMapToGeo) {
        point.x *= metres;
        point.y *= metres;
    }
    m_step->ConvertPoint(point);
    if (m_direction == kGeoToMap) {
        point.x /= metres;
        point.y /= metres;
    }
}
