#include "core/CoordConverter.h"
#include "core/MapGeometry.h"
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reference values computed with PROJ 9.1 (proj, invproj, cs2cs, cct) on the
// system's ellipsoid, +a=6378137 +b=6356752.314, as +proj=tmerc
// +algo=poder_engsager with each grid's central meridian, scale and false
// easting (for UTM the false easting carries the zone: +x_0=35500000 for
// zone 35); the local grid is system 1 followed by +proj=affine with the
// grid's twelve constants. Blocks as PROJ's gie files write them: an
// operation "from to", its tolerance, then accept / expect pairs. Grid
// values in metres, geographic ones in degrees (x the longitude).
constexpr const char kReference[] = R"(
operation 0 1
tolerance 1 mm
accept 24 0
expect 500000.0000 0.0000
accept 24 55
expect 500000.0000 6096010.8668
accept 21 54
expect 303339.7617 5988885.7269
accept 21 56.4
expect 314829.3703 6255889.8655
accept 27 54
expect 696660.2383 5988885.7269
accept 27 56.4
expect 685170.6297 6255889.8655
accept 25.2797 54.6872
expect 582510.3673 6061948.6829
accept 21.1 55.7
expect 317726.7073 6177738.2443
accept 23.9036 54.8985
expect 493816.6407 6084718.1389
accept 26.8 55.9
expect 675089.6925 6199733.2340
accept 20.9 55.3
expect 303174.2603 6133781.4681
# eight degrees off the central meridian
accept 16 55
expect -11278.1523 6125328.8238
accept 32 55
expect 1011278.1523 6125328.8238

operation 1 0
tolerance 1 mm
accept 500000 0
expect 24.0000000000 0.0000000000
accept 582000 6061000
expect 25.2715201901 54.6787614061
accept 310000 6000000
expect 21.0944974283 54.1022364353
accept 690000 6230000
expect 27.0594990489 56.1658563277
accept 500000 5970000
expect 24.0000000000 53.8677332380
accept 320000 6250000
expect 21.0876830281 56.3491586392
accept -11278.1523 6125328.8238
expect 16.0000000000 54.9999999998
accept 1011278.1523 6125328.8238
expect 32.0000000000 54.9999999998

operation 0 3
tolerance 1 mm
accept 24 0
expect 500000.0000 0.0000
accept 24 55
expect 500000.0000 6094791.4207
accept 21 54
expect 303379.1016 5987687.7101
accept 27 56.4
expect 685133.5882 6254638.4372
accept 25.2797 54.6872
expect 582493.8619 6060736.0506
accept 21.1 55.7
expect 317763.1693 6176502.4495
accept 16 55
expect -11175.8762 6124103.5130
accept 32 55
expect 1011175.8762 6124103.5130

operation 3 0
tolerance 1 mm
accept 582000 6061000
expect 25.2721151637 54.6896521395
accept 310000 6000000
expect 21.0931628266 54.1129959837
accept 690000 6230000
expect 27.0610004197 56.1770223728
accept -11278.1523 6125328.8238
expect 15.9962318179 55.0107990492

operation 0 2
tolerance 1 mm
# zone 34, from its western edge to its eastern one
accept 18 54
expect 34303379.1016 5987687.7101
accept 21 54
expect 34500000.0000 5983521.6617
accept 21.1 55.7
expect 34506285.0058 6172695.7491
accept 23.9036 54.8985
expect 34686180.6428 6087357.6845
accept 23.9999999 55
expect 34691875.6257 6098907.8246
accept 23.9999999 56.5
expect 34684647.6935 6265763.0436
# zone 35, from its western edge to its eastern one
accept 24 55
expect 35308124.3679 6098907.8248
accept 24 53.9
expect 35302907.8715 5976566.4411
accept 25 55
expect 35372071.8086 6096620.7062
accept 25.2797 54.6872
expect 35389106.0120 6061342.9049
accept 27 56.4
expect 35500000.0000 6250599.9545
accept 29.9999999 56
expect 35687071.4329 6210141.3263

operation 2 0
tolerance 1 mm
accept 34500000 6000000
expect 21.0000000000 54.1481041065
accept 34310000 5990000
expect 18.0994306493 54.0232333232
accept 34692000 6100000
expect 24.0026741951 55.0097533279
accept 34600000 6000000
expect 22.5307012564 54.1383733204
accept 35308000 6100000
expect 23.9973258049 55.0097533279
accept 35400000 6100000
expect 25.4352342909 55.0367489297
accept 35389106 6061343
expect 25.2796997775 54.6872008514
accept 35500000 6250000
expect 27.0000000000 56.3946097909
accept 35690000 6200000
expect 30.0397457464 55.9078580548

operation 1 2
tolerance 1 mm
accept 582000 6061000
expect 35388555.6604 6060417.0096
accept 310000 6000000
expect 34506179.0749 5994900.7617
accept 690000 6230000
expect 35503694.9177 6224540.7904
accept 490000 6080000
expect 34682568.7750 6082479.3727

operation 2 1
tolerance 1 mm
accept 35400000 6100000
expect 591740.9648 6101042.8208
accept 34600000 6000000
expect 403991.9111 6001115.3393
accept 34692000 6100000
expect 500171.0571 6097096.4287
accept 35308000 6100000
expect 499828.9429 6097096.4287

operation 0 4
tolerance 1 mm
accept 24 55
expect 44439.3640 -105596.5404
accept 21 54
expect -151180.3123 -214702.8088
accept 27 56.4
expect 228040.6071 56156.7750
accept 25.2797 54.6872
expect 127302.5502 -138839.4856
accept 21.1 55.7
expect -138678.0914 -25677.9584
accept 23.5 53.9
expect 12796.6653 -228247.7227

operation 4 0
tolerance 1 mm
accept 1000 -4000
expect 23.3215678471 55.9145379432
accept -120000 -150000
expect 21.4493250695 54.5890179751
accept 127302.5456 -138839.4853
expect 25.2796999281 54.6872000038
)";

struct ReferenceCase {
    int from = -1, to = -1;
    double toleranceMetres = 0;
    CMapPoint accept, expect;
    std::string line; // where the expectation stands, for the message
};

std::vector<ReferenceCase> ParseReference(const char* text)
{
    std::vector<ReferenceCase> cases;
    ReferenceCase block;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword) || keyword[0] == '#')
            continue;
        if (keyword == "operation") {
            words >> block.from >> block.to;
        } else if (keyword == "tolerance") {
            std::string unit;
            words >> block.toleranceMetres >> unit;
            EXPECT_EQ(unit, "mm") << "line " << number;
            block.toleranceMetres /= 1000;
        } else if (keyword == "accept") {
            words >> block.accept.x >> block.accept.y;
        } else if (keyword == "expect") {
            words >> block.expect.x >> block.expect.y;
            block.line = "line " + std::to_string(number) + ": " + line;
            cases.push_back(block);
        }
        EXPECT_FALSE(words.fail()) << "line " << number << ": " << line;
    }
    return cases;
}

// The distance in metres between two points of a system: on the ground for
// geographic ones (a sphere of the equator's radius is close enough to
// weigh a millimetre). UTM points are compared on the ground too: one
// place on a zone's edge has an easting in either zone.
double Metres(int system, CMapPoint a, CMapPoint b)
{
    if (system == kCoordUtm) {
        const auto toGeo = CreateCoordConverter(kCoordUtm, kCoordGeographic);
        toGeo->ConvertPoint(a);
        toGeo->ConvertPoint(b);
        system = kCoordGeographic;
    }
    if (system != kCoordGeographic)
        return std::hypot(a.x - b.x, a.y - b.y);
    constexpr double kRadius = 6378137;
    return kRadius * kDegToRad * std::hypot(a.y - b.y, (a.x - b.x) * std::cos(a.y * kDegToRad));
}

} // namespace

TEST(CoordConverter, AgreesWithReferenceValues)
{
    const std::vector<ReferenceCase> cases = ParseReference(kReference);
    ASSERT_FALSE(cases.empty());
    for (const ReferenceCase& c : cases) {
        const auto converter = CreateCoordConverter(c.from, c.to);
        ASSERT_TRUE(converter) << c.line;
        CMapPoint p = c.accept;
        converter->ConvertPoint(p);
        EXPECT_LE(Metres(c.to, p, c.expect), c.toleranceMetres)
            << c.line << "\n  got " << FormatC("%.10f %.10f", p.x, p.y);
        // And back to where it came from.
        CreateCoordConverter(c.to, c.from)->ConvertPoint(p);
        EXPECT_LE(Metres(c.from, p, c.accept), c.toleranceMetres) << c.line << " and back";
    }

    // The local grid's own fixed point.
    CMapPoint origin(457658.4112, 6198025.7009);
    CreateCoordConverter(kCoordTm, kCoordLocal)->ConvertPoint(origin);
    EXPECT_NEAR(origin.x, 1072.094, 1e-9);
    EXPECT_NEAR(origin.y, -3989.3161, 1e-9);
}

TEST(CoordConverter, Factory)
{
    for (int from = 0; from < kCoordSystemCount; ++from) {
        for (int to = 0; to < kCoordSystemCount; ++to)
            EXPECT_EQ(CreateCoordConverter(from, to) != nullptr, from != to) << from << " -> " << to;
    }
    EXPECT_FALSE(CreateCoordConverter(2, 2));
    EXPECT_FALSE(CreateCoordConverter(-1, 0));
    EXPECT_FALSE(CreateCoordConverter(0, 5));
    EXPECT_FALSE(CreateCoordConverter(5, 0));

    // ConvertPoints converts each point in place.
    CMapPoint points[] = {{24, 0}, {24, 55}};
    CreateCoordConverter(kCoordGeographic, kCoordTm)->ConvertPoints(points, 2);
    EXPECT_NEAR(points[0].x, 500000, 1e-9);
    EXPECT_NEAR(points[1].y, 6096010.8668, 1e-3);
}

TEST(CoordConverter, RoundTrips)
{
    // Over Lithuania and four degrees beyond it on either side, each grid
    // and back within a millimetre, both ways.
    for (int system = kCoordTm; system <= kCoordLocal; ++system) {
        const auto forward = CreateCoordConverter(kCoordGeographic, system);
        const auto back = CreateCoordConverter(system, kCoordGeographic);
        double worst = 0;
        for (int i = 0; i <= 140; ++i) {
            for (int j = 0; j <= 30; ++j) {
                const CMapPoint geo(17 + i * 0.1, 53.5 + j * 0.1);
                CMapPoint grid = geo;
                forward->ConvertPoint(grid);
                CMapPoint again = grid;
                back->ConvertPoint(again);
                CMapPoint gridAgain = again;
                forward->ConvertPoint(gridAgain);
                worst = std::max({worst, Metres(kCoordGeographic, geo, again), Metres(system, grid, gridAgain)});
            }
        }
        EXPECT_LT(worst, 0.001) << "system " << system;
    }

    // Grid to grid, through geographic degrees and back.
    for (int from = kCoordTm; from <= kCoordLocal; ++from) {
        for (int to = kCoordTm; to <= kCoordLocal; ++to) {
            if (from == to)
                continue;
            CMapPoint p(25.3, 54.7);
            CreateCoordConverter(kCoordGeographic, from)->ConvertPoint(p);
            const CMapPoint start = p;
            CreateCoordConverter(from, to)->ConvertPoint(p);
            CreateCoordConverter(to, from)->ConvertPoint(p);
            EXPECT_LT(std::hypot(p.x - start.x, p.y - start.y), 0.001) << from << " -> " << to;
        }
    }

    // The local grid and system 1 are exact inverses of each other.
    CMapPoint p(582000, 6061000);
    CreateCoordConverter(kCoordTm, kCoordLocal)->ConvertPoint(p);
    CreateCoordConverter(kCoordLocal, kCoordTm)->ConvertPoint(p);
    EXPECT_NEAR(p.x, 582000, 1e-8);
    EXPECT_NEAR(p.y, 6061000, 1e-8);
}

TEST(CoordConverter, UtmZones)
{
    const auto toUtm = CreateCoordConverter(kCoordGeographic, kCoordUtm);
    const auto fromUtm = CreateCoordConverter(kCoordUtm, kCoordGeographic);
    const struct {
        double lon;
        int zone;
    } cases[] = {
        {25, 35}, {21, 34}, {23.999, 34}, {24, 35}, {27, 35}, {-3, 30}, {-6, 30}, {-6.5, 29},
        {-177, 1}, {179, 60}, {180, 1}, {183, 1}, {-183, 60}, {0, 31},
    };
    for (const auto& c : cases) {
        CMapPoint p(c.lon, 55);
        toUtm->ConvertPoint(p);
        EXPECT_EQ(static_cast<int>(p.x / 1000000), c.zone) << c.lon;
        // Within its own zone a point lies within 3 degrees of the central meridian.
        EXPECT_LT(std::fabs(p.x - (c.zone * 1000000 + 500000)), 200000) << c.lon;
        fromUtm->ConvertPoint(p);
        // Back within a millimetre, also three degrees off the central meridian.
        EXPECT_LT(Metres(kCoordGeographic, p, CMapPoint(p.x - std::remainder(p.x - c.lon, 360), 55)), 0.001) << c.lon;
    }
    CMapPoint p(25, 55);
    toUtm->ConvertPoint(p);
    EXPECT_GT(p.x, 35000000);
    EXPECT_LT(p.x, 36000000);
    fromUtm->ConvertPoint(p);
    EXPECT_LT(Metres(kCoordGeographic, p, CMapPoint(25, 55)), 0.001); // 2 degrees off the central meridian

    // Nonsense goes through as NaN, without undefined behaviour; a longitude
    // many turns round is taken modulo 360.
    for (const CMapPoint bad : {CMapPoint(NAN, 55), CMapPoint(INFINITY, 55), CMapPoint(1e300, 55)}) {
        CMapPoint q = bad;
        fromUtm->ConvertPoint(q);
        EXPECT_TRUE(std::isnan(q.x)) << bad.x;
        q = bad;
        toUtm->ConvertPoint(q);
        EXPECT_EQ(std::isnan(q.x), !std::isfinite(bad.x)) << bad.x;
    }
    CMapPoint turns(24 + 360 * 1000, 55);
    toUtm->ConvertPoint(turns);
    EXPECT_EQ(static_cast<int>(turns.x / 1000000), 35);
}

TEST(CoordConverter, GreatCircleDistance)
{
    const struct {
        double lon1, lat1, lon2, lat2;
        double km;
        double tolerance;
    } cases[] = {
        // Expected values by the haversine formula on the same sphere.
        {24, 54, 24, 55, 111.44874987767626, 1e-9}, // one degree: 6385.543 * pi / 180
        {25.2797, 54.6872, 23.9036, 54.8985, 91.50048084828832, 1e-8},
        {21.1, 55.7, 25.2797, 54.6872, 288.80091477029407, 1e-8},
        {0, 0, 90, 0, 10030.387488990862, 1e-7},
        {0, 0, 180, 0, 20060.774977981728, 1e-7},
        {24, 54, 24, 54, 0, 0},
        // 0.01 seconds of arc: still measured, through the enlarged step.
        {24, 54, 24 + 0.01 / 3600, 54, 0.00018196647649660442, 2e-6},
        {24, 54, 24, 54 + 0.01 / 3600, 0.0003095798609713817, 2e-6},
    };
    for (const auto& c : cases) {
        const double km = GreatCircleDistanceKm(c.lon1, c.lat1, c.lon2, c.lat2);
        EXPECT_NEAR(km, c.km, c.tolerance) << c.lon1 << " " << c.lat1 << " - " << c.lon2 << " " << c.lat2;
    }
    EXPECT_GT(GreatCircleDistanceKm(24, 54, 24 + 0.01 / 3600, 54), 0);
    // Antipodes whose cosine rounds just past -1 are half the circumference, not NaN.
    for (double lat : {14.7, 16.1, 23.8, 25.2, 69.3}) {
        EXPECT_NEAR(GreatCircleDistanceKm(0, lat, 180, -lat), 20060.774977981728, 1e-6) << lat;
        EXPECT_NEAR(GreatCircleDistanceKm(24, lat, -156, -lat), 20060.774977981728, 1e-6) << lat;
    }
    EXPECT_DOUBLE_EQ(GreatCircleDistanceKm(24, 54, 24, 54), 0);
}
