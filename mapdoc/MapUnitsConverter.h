#pragma once

#include "core/CoordConverter.h"

#include <memory>

struct CMapSettings;

// Metres in one unit of a projected map: 1000 for kilometres, 1853 for
// nautical miles, 1 otherwise.
double MetresPerGridUnit(int mapUnits);

// A transform of the map between geographic degrees and its own
// coordinates. The grid systems give metres, which are map units only on
// maps in metres: on maps in kilometres or nautical miles the metres are
// scaled on the way in and back on the way out. The map's units are read
// at every point, so a change of units needs no new converter.
class CMapUnitsConverter final : public CCoordConverter {
public:
    enum EDirection { kGeoToMap, kMapToGeo };

    CMapUnitsConverter(std::unique_ptr<CCoordConverter> step, const CMapSettings& settings, EDirection direction);
    void ConvertPoint(CMapPoint& point) const override;

private:
    std::unique_ptr<CCoordConverter> m_step;
    const CMapSettings& m_settings;
    EDirection m_direction;
};
