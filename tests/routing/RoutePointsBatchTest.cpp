// The distance matrix of a point file and the network check, run on the
// route points of a view over the town's network.

#include "core/CoordConverter.h"
#include "core/DbfTable.h"
#include "layers/LayerReader.h"
#include "layers/GdbSource.h"
#include "platform/Codepage.h"
#include "platform/Path.h"
#include "routing/RoutePoints.h"
#include "tests/core/FieldLists.h"
#include "tests/routing/RouteTown.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A point file named by its first field; a ".dbf" file keeps the points
// in degrees, taken there by toGeo.
std::string WritePoints(const CTempDir& dir, const std::vector<CMapPoint>& points, const char* file = "points.gdb",
                        const CCoordConverter* toGeo = nullptr)
{
    const std::string path = dir.File(file);
    const auto fields = FieldList({{"ID", 'C', 10, 0}, {"Lon", 'N', 13, 8}, {"Lat", 'N', 13, 8}});
    CLayerReader writer;
    EXPECT_TRUE(writer.CreateSource(path));
    CFeatureSource& source = *writer.GetSource();
    source.SetWriteConverter(toGeo);
    EXPECT_TRUE(source.Create(path, CLayer::kPoint, fields.data()));
    // IDs are P1, P2 and so on in record order, numbered from 1, and Pairs reports them back.
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_TRUE(source.AppendPoint(points[i], false));
        source.GetTable().SetField(0, "P" + std::to_string(i + 1));
        EXPECT_TRUE(source.GetTable().WriteRecord());
    }
    source.Close();
    return path;
}

// Each results record becomes "from>to", with "+" added when the third field, the distance, is not
// empty. A table that will not open gives an empty list.
std::vector<std::string> Pairs(const std::string& path)
{
    std::vector<std::string> pairs;
    CDbfTable table;
    if (!table.Open(path))
        return pairs;
    for (int n = 0; n < table.GetRecordCount(); ++n) {
        table.GoToRecord(n);
        std::string from, to, dist;
        table.GetFieldString(0, from);
        table.GetFieldString(1, to);
        table.GetFieldString(2, dist);
        pairs.push_back(from + ">" + to + (dist.empty() ? "" : "+"));
    }
    return pairs;
}

const std::vector<CMapPoint> kThree = {{0, 510}, {2000, 490}, {1000, 0}};

} // namespace

TEST(RouteImportedPoints, TheAnswerChoosesTheRows)
{
    struct Case {
        int answer;
        std::vector<std::string> pairs; // empty: no table
    };
    // IDYES gives every ordered pair, 3 × 2 = 6, and IDNO only the pairs from P1. IDCANCEL writes
    // no table, and the call returns 0.
    const Case cases[] = {
        {IDYES, {"P1>P2+", "P1>P3+", "P2>P1+", "P2>P3+", "P3>P1+", "P3>P2+"}},
        {IDNO, {"P1>P2+", "P1>P3+"}},
        {IDCANCEL, {}},
    };
    for (const Case& c : cases) {
        // A fresh town and folder for each case keep answers and files from carrying over.
        CRouteTownView town;
        CTempDir dir;
        const std::string points = WritePoints(dir, kThree);
        const std::string results = dir.File("Results1.dbf");
        // The queued answer replies to the question RouteImportedPoints asks.
        town.user.answers = {c.answer};
        EXPECT_EQ(town.points->RouteImportedPoints(points, results, *town.view), c.pairs.empty() ? 0 : 1);
        EXPECT_EQ(Pairs(results), c.pairs) << c.answer;
        EXPECT_EQ(PathExists(results), !c.pairs.empty()) << c.answer;
    }
}

// Imported points kept in degrees are routed where the map puts them: the
// distances of the points in map coordinates, to what a trip through
// degrees and back leaves of them.
TEST(RouteImportedPoints, PointsInDegreesGiveTheDistancesOfThePointsInTheMap)
{
    CRouteTownView town;
    // The coordinate system is set so GetMapToGeoConverter can write the .dbf points in degrees.
    // Each run writes its own results file, and the pairs must match exactly while distances may
    // differ by up to 0.005 km.
    town.doc.SetCoordSystem(kCoordTm);
    CTempDir dir;
    std::vector<std::vector<std::string>> pairs;
    std::vector<std::vector<double>> km;
    for (const char* file : {"points.gdb", "points.dbf"}) {
        const std::string results = dir.File(std::string("Results-") + file + ".dbf");
        town.user.answers = {IDYES};
        EXPECT_EQ(town.points->RouteImportedPoints(WritePoints(dir, kThree, file, town.doc.GetMapToGeoConverter()),
                                                   results, *town.view),
                  1)
            << file;
        pairs.push_back(Pairs(results));
        km.emplace_back();
        CDbfTable table;
        EXPECT_TRUE(table.Open(results)) << file;
        for (int n = 0; n < table.GetRecordCount(); ++n) {
            table.GoToRecord(n);
            std::string dist;
            table.GetFieldString(2, dist);
            // atof reads an empty distance as 0.
            km.back().push_back(std::atof(dist.c_str()));
        }
    }
    EXPECT_EQ(pairs[0].size(), 6u);
    EXPECT_EQ(pairs[1], pairs[0]);
    ASSERT_EQ(km[1].size(), km[0].size());
    for (size_t i = 0; i < km[0].size(); ++i)
        EXPECT_NEAR(km[1][i], km[0][i], 0.005) << pairs[0][i];
}

TEST(RouteImportedPoints, WritesNothingWhenItCannotOrMayNot)
{
    struct Case {
        const char* what;
        std::vector<CMapPoint> points;
        bool missingFile;
        bool cancel;
        const char* results;
    };
    // The cases cover a single point with no pair to route, a missing input, progress cancelled at
    // its first check, and a missing results folder. Each returns 0 and leaves neither the results
    // file nor a file named "~Results1.dbf".
    const Case cases[] = {
        {"one point", {{0, 510}}, false, false, "Results1.dbf"},
        {"no point file", {}, true, false, "Results1.dbf"},
        {"cancelled progress", kThree, false, true, "Results1.dbf"},
        {"results folder missing", kThree, false, false, "none/Results1.dbf"},
    };
    for (const Case& c : cases) {
        CRouteTownView town;
        CTempDir dir;
        const std::string points = c.missingFile ? dir.File("gone.gdb") : WritePoints(dir, c.points);
        town.user.answers = {IDYES};
        if (c.cancel)
            town.user.cancelAfterChecks = 0;
        EXPECT_EQ(town.points->RouteImportedPoints(points, dir.File(c.results), *town.view), 0) << c.what;
        EXPECT_FALSE(PathExists(dir.File(c.results))) << c.what;
        EXPECT_FALSE(PathExists(dir.File("~Results1.dbf"))) << c.what;
        // A missing input shows message 1007 only, before any question is asked.
        if (c.missingFile) {
            EXPECT_EQ(town.user.MessageIds(), std::vector<unsigned>{1007}) << "the open message, no question";
        }
    }
}

TEST(CheckNetwork, SaysAConnectedNetworkHasNoFaults)
{
    CRouteTownView town;
    // A network with no faults gives one message and leaves no route points.
    EXPECT_EQ(town.points->CheckNetwork(*town.view), 1);
    ASSERT_EQ(town.user.messages.size(), 1u);
    EXPECT_EQ(Cp1257ToUtf8(town.user.messages[0].text), "Klaidų nėra.");
    EXPECT_EQ(town.points->GetPointCount(), 0);
}

TEST(CheckNetwork, MarksTheDeadEndsItCannotReach)
{
    CRouteTownView town;
    // Two separate streets are added whose four ends the check cannot reach.
    town.Street({{0, 100}, {500, 100}}, 8, 9, "500");
    town.Street({{1500, 100}, {1800, 100}}, 10, 11, "300");
    EXPECT_EQ(town.points->CheckNetwork(*town.view), 1);
    EXPECT_TRUE(town.user.messages.empty());
    const CRoutePointsModel& model = town.points->Model();
    // There are six markers. The start and finish both sit at (0, 500) with one serial and show as
    // "S+F", followed by the four street ends in the order they were added. Marker 3, the second
    // end, is labelled "2".
    ASSERT_EQ(model.GetCount(), 6);
    EXPECT_EQ(model.Get(0)->position, CMapPoint(0, 500));
    EXPECT_EQ(model.Get(1)->position, CMapPoint(0, 500));
    EXPECT_EQ(model.Get(0)->serial, model.Get(1)->serial);
    const CMapPoint ends[] = {{0, 100}, {500, 100}, {1500, 100}, {1800, 100}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(model.Get(2 + i)->position, ends[i]) << i;
    std::string text;
    COLORREF colour = 0;
    ASSERT_TRUE(model.MarkerLook(0, false, text, colour));
    EXPECT_EQ(text, "S+F");
    ASSERT_TRUE(model.MarkerLook(3, false, text, colour));
    EXPECT_EQ(text, "2");

    // On the window at once, with nothing else repainted.
    for (int i = 0; i < model.GetCount(); ++i) {
        const CRect& box = model.Get(i)->marker;
        ASSERT_FALSE(box.IsRectEmpty()) << i;
        EXPECT_EQ(town.Pixel(box.right - 2, box.CenterPoint().y), i < 2 ? RGB(128, 255, 255) : RGB(255, 255, 128))
            << i;
    }
}
