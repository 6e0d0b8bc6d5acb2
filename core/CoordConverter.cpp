#include "core/CoordConverter.h"

#include "core/MapGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

struct Ellipsoid {
    double a; // semi-major axis, m
    double b; // semi-minor axis, m
    double e2; // squared eccentricity
};

constexpr Ellipsoid MakeEllipsoid(double a, double b)
{
    return Ellipsoid{a, b, 1 - b * b / (a * a)};
}

// Every grid of the system is on this ellipsoid.
constexpr Ellipsoid kGrs = MakeEllipsoid(6378137, 6356752.314);

constexpr double kCentralMeridian24 = 0.4188790204786391; // 24 degrees in radians
constexpr double kFalseEasting = 500000;
constexpr double kTmScale = 0.9998;
constexpr double kTmInverseScale = 1.0002000400080016;
constexpr double kTm96Scale = 0.9996;
constexpr double kTm96InverseScale = 1.0004001600640255;
constexpr double kUtmScale = 0.9996;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Transverse Mercator by Krueger's series in the third flattening n, to
// n^6 as Karney (2011) gives them: within 4000 km of the central meridian
// the error stays below a micrometre, far inside what the grids promise.
struct KruegerSeries {
    double e;          // eccentricity
    double radius;     // rectifying radius A
    double alpha[6];   // latitude and longitude to the grid
    double beta[6];    // and back
};

const KruegerSeries& Series()
{
    static const KruegerSeries series = [] {
        KruegerSeries s{};
        const double n = (kGrs.a - kGrs.b) / (kGrs.a + kGrs.b);
        const double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n, n6 = n5 * n;
        s.e = std::sqrt(kGrs.e2);
        s.radius = kGrs.a / (1 + n) * (1 + n2 / 4 + n4 / 64 + n6 / 256);
        s.alpha[0] = n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180 - 127 * n5 / 288 + 7891 * n6 / 37800;
        s.alpha[1] = 13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440 + 281 * n5 / 630 - 1983433 * n6 / 1935360;
        s.alpha[2] = 61 * n3 / 240 - 103 * n4 / 140 + 15061 * n5 / 26880 + 167603 * n6 / 181440;
        s.alpha[3] = 49561 * n4 / 161280 - 179 * n5 / 168 + 6601661 * n6 / 7257600;
        s.alpha[4] = 34729 * n5 / 80640 - 3418889 * n6 / 1995840;
        s.alpha[5] = 212378941 * n6 / 319334400;
        s.beta[0] = n / 2 - 2 * n2 / 3 + 37 * n3 / 96 - n4 / 360 - 81 * n5 / 512 + 96199 * n6 / 604800;
        s.beta[1] = n2 / 48 + n3 / 15 - 437 * n4 / 1440 + 46 * n5 / 105 - 1118711 * n6 / 3870720;
        s.beta[2] = 17 * n3 / 480 - 37 * n4 / 840 - 209 * n5 / 4480 + 5569 * n6 / 90720;
        s.beta[3] = 4397 * n4 / 161280 - 11 * n5 / 504 - 830251 * n6 / 7257600;
        s.beta[4] = 4583 * n5 / 161280 - 108847 * n6 / 3991680;
        s.beta[5] = 20648693 * n6 / 638668800;
        return s;
    }();
    return series;
}

// The tangent of the conformal latitude from that of the latitude.
double ConformalTan(double tau, double e)
{
    // Tangents stay far below the square root of the largest double.
    const double secant = std::sqrt(1 + tau * tau);
    const double sigma = std::sinh(e * std::atanh(e * tau / secant));
    return tau * std::sqrt(1 + sigma * sigma) - sigma * secant;
}

// Adds sum of c[j] sin(2 (j + 1) (xi + i eta)) for j = 0 to 5 to (xi, eta),
// with the sign given: Clenshaw's recurrence over the complex angle needs
// one sine, cosine, sinh and cosh instead of twelve of each.
void AddSineSeries(const double (&c)[6], double sign, double& xi, double& eta)
{
    const double s = std::sin(2 * xi), co = std::cos(2 * xi);
    const double sh = std::sinh(2 * eta), ch = std::cosh(2 * eta);
    // 2 cos(2z) and sin(2z) of z = xi + i eta.
    const double ar = 2 * co * ch, ai = -2 * s * sh;
    double b1r = 0, b1i = 0, b2r = 0, b2i = 0;
    for (int j = 5; j >= 0; --j) {
        const double b0r = c[j] + ar * b1r - ai * b1i - b2r;
        const double b0i = ar * b1i + ai * b1r - b2i;
        b2r = b1r;
        b2i = b1i;
        b1r = b0r;
        b1i = b0i;
    }
    const double sr = s * ch, si = co * sh;
    xi += sign * (b1r * sr - b1i * si);
    eta += sign * (b1r * si + b1i * sr);
}

// Longitude difference to the central meridian and latitude (radians) to
// grid x and y before scaling.
void TmForward(double dl, double phi, double& x, double& y)
{
    const KruegerSeries& s = Series();
    const double taup = ConformalTan(std::tan(phi), s.e);
    const double cosDl = std::cos(dl);
    double xi = std::atan2(taup, cosDl);
    double eta = std::asinh(std::sin(dl) / std::hypot(taup, cosDl));
    AddSineSeries(s.alpha, 1, xi, eta);
    x = s.radius * eta;
    y = s.radius * xi;
}

void TmInverse(double x, double y, double& dl, double& phi)
{
    const KruegerSeries& s = Series();
    double xip = y / s.radius, etap = x / s.radius;
    AddSineSeries(s.beta, -1, xip, etap);
    const double sinhEtap = std::sinh(etap), cosXip = std::cos(xip);
    dl = std::atan2(sinhEtap, cosXip);
    const double taup = std::sin(xip) / std::hypot(sinhEtap, cosXip);
    // The latitude's tangent from the conformal one by Newton's method:
    // two steps bring it to the last bits.
    const double e2m = 1 - kGrs.e2;
    double tau = taup / e2m;
    for (int i = 0; i < 2; ++i) {
        const double taupi = ConformalTan(tau, s.e);
        tau += (taup - taupi) * (1 + e2m * tau * tau) / (e2m * std::sqrt((1 + tau * tau) * (1 + taupi * taupi)));
    }
    phi = std::atan(tau);
}

void GeoToTm(CMapPoint& p, double scale)
{
    double x = 0, y = 0;
    TmForward(p.x * kDegToRad - kCentralMeridian24, p.y * kDegToRad, x, y);
    p = CMapPoint(x * scale + kFalseEasting, y * scale);
}

void TmToGeo(CMapPoint& p, double inverseScale)
{
    double dl = 0, phi = 0;
    TmInverse((p.x - kFalseEasting) * inverseScale, p.y * inverseScale, dl, phi);
    p = CMapPoint(24 + dl * kRadToDeg, phi * kRadToDeg);
}

void GeoToUtm(CMapPoint& p)
{
    if (!std::isfinite(p.x)) {
        p = CMapPoint(kNaN, kNaN);
        return;
    }
    // The standard zones, west of Greenwich and past 180 degrees as well:
    // z runs from -29 to 30 and the zone number is 30 + z.
    double lon = std::remainder(p.x, 360.0);
    if (lon >= 180)
        lon -= 360;
    const int z = static_cast<int>(std::floor(lon / 6)) + 1;
    const double centralMeridian = (z - 0.5) * 6;
    double x = 0, y = 0;
    TmForward(lon * kDegToRad - centralMeridian * kDegToRad, p.y * kDegToRad, x, y);
    p = CMapPoint(z * 1000000.0 + 30500000 + x * kUtmScale, y * kUtmScale);
}

void UtmToGeo(CMapPoint& p)
{
    const double zone = std::trunc(p.x / 1000000);
    if (!(std::fabs(zone) <= 1e6)) {
        p = CMapPoint(kNaN, kNaN);
        return;
    }
    double dl = 0, phi = 0;
    TmInverse((p.x - (zone * 1000000 + 500000)) / kUtmScale, p.y / kUtmScale, dl, phi);
    p = CMapPoint((zone - 30 - 0.5) * 6 + dl * kRadToDeg, phi * kRadToDeg);
}

// The local grid: a similarity transformation of system 1 with these fixed
// constants; the inverse coefficients are the forward ones divided by the
// sum of their squares.
constexpr double kLocalOriginX = 457658.4112, kLocalOriginY = 6198025.7009;
constexpr double kLocalShiftX = 1072.094, kLocalShiftY = -3989.3161;
constexpr double kLocalA = 1.0001513723, kLocalB = -0.0099914081;
constexpr double kLocalInverseA = 0.9997488776513962, kLocalInverseB = -0.009987387220357533;

void TmToLocal(CMapPoint& p)
{
    const double dx = p.x - kLocalOriginX;
    const double dy = p.y - kLocalOriginY;
    p = CMapPoint(kLocalA * dx + kLocalB * dy + kLocalShiftX, kLocalA * dy - kLocalB * dx + kLocalShiftY);
}

void LocalToTm(CMapPoint& p)
{
    const double dx = p.x - kLocalShiftX;
    const double dy = p.y - kLocalShiftY;
    p = CMapPoint(kLocalOriginX + kLocalInverseA * dx - kLocalInverseB * dy,
                  kLocalOriginY + kLocalInverseA * dy + kLocalInverseB * dx);
}

// Steps out of and into geographic degrees.
class CFromGeoStep : public CCoordConverter {};
class CToGeoStep : public CCoordConverter {};

class CGeoToTmStep final : public CFromGeoStep {
public:
    void ConvertPoint(CMapPoint& p) const override { GeoToTm(p, kTmScale); }
};
class CGeoToUtmStep final : public CFromGeoStep {
public:
    void ConvertPoint(CMapPoint& p) const override { GeoToUtm(p); }
};
class CGeoToTm96Step final : public CFromGeoStep {
public:
    void ConvertPoint(CMapPoint& p) const override { GeoToTm(p, kTm96Scale); }
};
class CTmToGeoStep final : public CToGeoStep {
public:
    void ConvertPoint(CMapPoint& p) const override { TmToGeo(p, kTmInverseScale); }
};
class CUtmToGeoStep final : public CToGeoStep {
public:
    void ConvertPoint(CMapPoint& p) const override { UtmToGeo(p); }
};
class CTm96ToGeoStep final : public CToGeoStep {
public:
    void ConvertPoint(CMapPoint& p) const override { TmToGeo(p, kTm96InverseScale); }
};
class CTmToLocalStep final : public CCoordConverter {
public:
    void ConvertPoint(CMapPoint& p) const override { TmToLocal(p); }
};
class CLocalToTmStep final : public CCoordConverter {
public:
    void ConvertPoint(CMapPoint& p) const override { LocalToTm(p); }
};
class CGeoToLocalStep final : public CCoordConverter {
public:
    void ConvertPoint(CMapPoint& p) const override
    {
        GeoToTm(p, kTmScale);
        TmToLocal(p);
    }
};
class CLocalToGeoStep final : public CCoordConverter {
public:
    void ConvertPoint(CMapPoint& p) const override
    {
        LocalToTm(p);
        TmToGeo(p, kTmInverseScale);
    }
};

class CChainedConverter final : public CCoordConverter {
public:
    CChainedConverter(std::unique_ptr<CCoordConverter> first, std::unique_ptr<CCoordConverter> second)
        : m_first(std::move(first)), m_second(std::move(second))
    {
    }
    void ConvertPoint(CMapPoint& p) const override
    {
        m_first->ConvertPoint(p);
        m_second->ConvertPoint(p);
    }

private:
    std::unique_ptr<CCoordConverter> m_first;
    std::unique_ptr<CCoordConverter> m_second;
};

template <class Step>
std::unique_ptr<CCoordConverter> Make()
{
    return std::unique_ptr<CCoordConverter>(new (std::nothrow) Step);
}

std::unique_ptr<CCoordConverter> FromGeo(int to)
{
    switch (to) {
    case kCoordTm:
        return Make<CGeoToTmStep>();
    case kCoordUtm:
        return Make<CGeoToUtmStep>();
    case kCoordTm96:
        return Make<CGeoToTm96Step>();
    case kCoordLocal:
        return Make<CGeoToLocalStep>();
    default:
        return nullptr;
    }
}

std::unique_ptr<CCoordConverter> ToGeo(int from)
{
    switch (from) {
    case kCoordTm:
        return Make<CTmToGeoStep>();
    case kCoordUtm:
        return Make<CUtmToGeoStep>();
    case kCoordTm96:
        return Make<CTm96ToGeoStep>();
    case kCoordLocal:
        return Make<CLocalToGeoStep>();
    default:
        return nullptr;
    }
}

} // namespace

std::unique_ptr<CCoordConverter> CreateCoordConverter(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= kCoordSystemCount || to >= kCoordSystemCount)
        return nullptr;
    if (from == kCoordGeographic)
        return FromGeo(to);
    if (to == kCoordGeographic)
        return ToGeo(from);
    if (from == kCoordTm && to == kCoordLocal)
        return Make<CTmToLocalStep>();
    if (from == kCoordLocal && to == kCoordTm)
        return Make<CLocalToTmStep>();
    auto first = ToGeo(from);
    auto second = FromGeo(to);
    if (!first || !second)
        return nullptr;
    return std::unique_ptr<CCoordConverter>(new (std::nothrow)
                                                CChainedConverter(std::move(first), std::move(second)));
}

double GreatCircleDistanceKm(double lon1, double lat1, double lon2, double lat2)
{
    constexpr double kRadiusKm = 6385.543;
    // Below 0.05 seconds of arc the arc cosine is too near 1 to resolve a
    // distance: measure a step enlarged to that size and scale it back.
    constexpr double kSmallStep = 2.42406840554768e-07;
    constexpr double kEpsilon = 2.220446049250313e-16;
    const auto arc = [](double phi1, double phi2, double dl) {
        const double c = std::cos(phi1) * std::cos(dl) * std::cos(phi2) + std::sin(phi1) * std::sin(phi2);
        // Rounding can carry the cosine just past 1 for nearly equal points.
        return kRadiusKm * std::acos(std::clamp(c, -1.0, 1.0));
    };
    const double phi1 = lat1 * kDegToRad;
    const double phi2 = lat2 * kDegToRad;
    const double dl = (lon2 - lon1) * kDegToRad;
    const double dphi = phi2 - phi1;
    if (std::fabs(dphi) < kSmallStep && std::fabs(dl) < kSmallStep) {
        if (std::fabs(dphi) == std::fabs(dl) && std::fabs(dphi) <= kEpsilon)
            return 0;
        const double f = kSmallStep / std::max(std::fabs(dphi), std::fabs(dl));
        if (!std::isfinite(f))
            return 0;
        return arc(phi1, phi1 + dphi * f, dl * f) / f;
    }
    return arc(phi1, phi2, dl);
}
