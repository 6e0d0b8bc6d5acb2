// Client visits in the program on the demo town: a small client layer
// added to the map, command 30279 enabled only on it, dialog 310 answered
// by its ids, and the run's numbers, times, result files and route.
#include "tests/shell/widgets/app/AppFixture.h"

#include "core/DbfTable.h"
#include "core/FileUtil.h"
#include "layers/Layer.h"
#include "layers/LayerQueries.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "platform/AppFolders.h"
#include "platform/Codepage.h"
#include "routing/RoutePoints.h"
#include "routing/widgets/RoutingInstall.h"
#include "search/widgets/SearchInstall.h"
#include "shell/widgets/ControlIds.h"
#include "mapdoc/LegendView.h"
#include "shell/widgets/MainFrameBars.h"
#include "shell/widgets/MapFrame.h"
#include "tests/routing/ClientLayer.h"
#include "tools/demo/DemoTown.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The constructor installs the bars, search dialogs and routing before the program starts; the
// destructor stops the program first and only then clears the hooks, so a later fixture begins
// without them.
class ClientVisitsProgramTest : public CAppFixture {
protected:
    ClientVisitsProgramTest()
    {
        InstallMainFrameBars();
        InstallSearchDialogs(app);
        InstallRouting();
    }
    ~ClientVisitsProgramTest() override
    {
        Stop();
        MainFrameHooks().makeBars = nullptr;
        MainFrameHooks().makeObjectInfo = nullptr;
        CMapFrame::Hooks().boxes = {};
    }

    static CDemoOptions Options()
    {
        // The same options feed MakeDemoMap and StreetPoints, which regenerates the town in
        // memory; the client points land on streets only if both towns match.
        CDemoOptions options;
        options.streets = 40;
        return options;
    }
    // The dynamic_cast gives null when the active child is not a map frame, which the tests check
    // through ASSERT_TRUE(MapWindow()).
    CMapFrame* MapWindow() const { return dynamic_cast<CMapFrame*>(frame->ActiveChild()); }
    CDrelView& View() const { return *MapWindow()->GetMapView(); }
    CDrelDoc& Map() const { return MapWindow()->GetMapDocument(); }
    CRoutePoints* Points() const { return dynamic_cast<CRoutePoints*>(View().GetRoutePoints()); }
    void Settle()
    {
        // Twenty rounds, so events posted by earlier events also run before the checks.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    // The middles of the first stretches of five streets spread over the town.
    static std::vector<CMapPoint> StreetPoints()
    {
        const CDemoTown demo = CDemoTown::Generate(Options());
        std::vector<CMapPoint> middles;
        for (const CDemoStreet& s : demo.streets)
            if (s.line.size() >= 2)
                middles.emplace_back((s.line[0].x + s.line[1].x) / 2, (s.line[0].y + s.line[1].y) / 2);
        std::vector<CMapPoint> chosen;
        // The stride is a fifth of the middles, at least 1: with 40 middles it is 8 and picks
        // indexes 0, 8, 16, 24 and 32; with 7 it is 1 and picks the first five.
        for (size_t i = 0; i < middles.size() && chosen.size() < 5; i += std::max<size_t>(1, middles.size() / 5))
            chosen.push_back(middles[i]);
        return chosen;
    }

    CTempDir town;
};

} // namespace

TEST_F(ClientVisitsProgramTest, ClientsOfTheLegendsPointLayerAreVisited)
{
    std::string error;
    ASSERT_TRUE(MakeDemoMap(town.Path(), Options(), error)) << error;
    const std::vector<CMapPoint> streets = StreetPoints();
    ASSERT_EQ(streets.size(), 5u);
    std::vector<CClient> clients;
    // Only the first client gets "s" in its last field; its record is the one later expected to
    // hold number 0 and time 08:00.
    for (size_t i = 0; i < streets.size(); ++i)
        clients.push_back({streets[i].x, streets[i].y, "1", i == 0 ? "s" : ""});
    WriteClients(town.File("klientai.gdb"), clients);
    ASSERT_TRUE(Start({town.File(CDemoMapWriter::kMapFile)}));
    Settle();
    ASSERT_TRUE(MapWindow());
    CLayer* layer = Map().AddLayerFromFile(town.File("klientai.gdb"), CDrelDoc::kVectorFile, "Klientai");
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->GetType(), CLayer::kPoint);

    // With the street layer chosen in the legend, command 30279 is off; it turns on once the
    // client layer is chosen.
    MapWindow()->GetLegend()->SelectLayer(Map().Layers().FindByName(Utf8ToCp1257("Gatvės")));
    EXPECT_FALSE(IsEnabled(30279));
    MapWindow()->GetLegend()->SelectLayer(layer);
    EXPECT_TRUE(IsEnabled(30279));

    // Counts how often the dialog handler ran, so a dialog that never opened is caught.
    int looked = 0;
    WithModal([&] { Run(30279); },
              [&](QWidget& dialog) {
                  ++looked;
                  EXPECT_EQ(GetControlId(&dialog), 310);
                  SaveScreenshot(dialog, "client-visits-app-310");
                  auto* route = FindControl<QComboBox>(&dialog, 1012);
                  auto* flag = FindControl<QComboBox>(&dialog, 1021);
                  auto* number = FindControl<QComboBox>(&dialog, 1022);
                  auto* time = FindControl<QComboBox>(&dialog, 1024);
                  ASSERT_TRUE(route && flag && number && time);
                  // Items are picked by their text, so the test does not depend on the order of
                  // the fields in the combos.
                  route->setCurrentIndex(route->findText("Mars"));
                  flag->setCurrentIndex(flag->findText("Poz"));
                  number->setCurrentIndex(number->findText("Nr"));
                  time->setCurrentIndex(time->findText("Laikas"));
                  FindControl<QLineEdit>(&dialog, 1017)->setText("1");
                  FindControl<QLineEdit>(&dialog, 1008)->setText("1");
                  FindControl<QLineEdit>(&dialog, 1009)->setText("08:00");
                  FindControl<QLineEdit>(&dialog, 1010)->setText("7");
                  QTest::mouseClick(FindControl<QAbstractButton>(&dialog, IDOK), Qt::LeftButton);
              });
    Settle();
    EXPECT_EQ(looked, 1);
    // shown[0] is read only when the list is not empty.
    EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown[0]);
    ASSERT_TRUE(Points());
    // Six route points in the model for five clients, with five legs between them.
    EXPECT_EQ(Points()->GetLegCount(), 5);
    EXPECT_GT(Points()->GetTotalLength(), 0);
    EXPECT_EQ(Points()->Model().GetCount(), 6);
    SaveScreenshot(*frame, "client-visits-app-route");

    CDbfTable table;
    ASSERT_TRUE(table.Open(town.File("klientai.dbf")));
    std::vector<std::string> numbers, times;
    // Field 2 holds the stop number and field 3 the visit time, both read as text from each
    // record.
    for (int n = 0; n < table.GetRecordCount(); ++n) {
        ASSERT_TRUE(table.GoToRecord(n));
        std::string text;
        table.GetFieldString(2, text);
        numbers.push_back(text);
        table.GetFieldString(3, text);
        times.push_back(text);
    }
    EXPECT_EQ(numbers[0], "0");
    EXPECT_EQ(times[0], "08:00");
    // Record order need not follow the visit order, so apart from record 0 the values are compared
    // sorted.
    std::sort(numbers.begin(), numbers.end());
    std::sort(times.begin(), times.end());
    EXPECT_EQ(numbers, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    // The times fit 7 clients per hour, 60 / 7 = 8.57 minutes apart: 8.57, 17.14, 25.71 and 34.29
    // minutes round to 08:09, 08:17, 08:26 and 08:34.
    EXPECT_EQ(times, (std::vector<std::string>{"08:00", "08:09", "08:17", "08:26", "08:34"}));
    EXPECT_TRUE(FileExists(UserFile("Results_l.gdb")));
    EXPECT_TRUE(FileExists(UserFile("Results_p.gdb")));
}

// The demo's sights are a table of degrees on a map in metres: the run
// takes them where the map draws them and makes its tour, the same tour
// as over the same points stored in map coordinates.
TEST_F(ClientVisitsProgramTest, TheDemosSightsInDegreesAreVisited)
{
    std::string error;
    ASSERT_TRUE(MakeDemoMap(town.Path(), CDemoOptions(), error)) << error;
    ASSERT_TRUE(Start({town.File(CDemoMapWriter::kMapFile)}));
    Settle();
    ASSERT_TRUE(MapWindow());
    CLayer* sights = Map().Layers().FindByName(Utf8ToCp1257("Lankytinos vietos"));
    ASSERT_TRUE(sights);
    std::vector<CNamedPoint> inMap;
    // The converter turns the sights' degrees into map coordinates, the ones the map draws them
    // at.
    ASSERT_TRUE(sights->GetNamedPoints(inMap, Map().GetGeoToMapConverter()));
    ASSERT_GE(inMap.size(), 2u);
    std::vector<CClient> copies;
    // The copies carry empty text fields; only their coordinates take part in the comparison.
    for (const CNamedPoint& p : inMap)
        copies.push_back({p.x, p.y, "", ""});
    WriteClients(town.File("copies.gdb"), copies);
    CLayer* copy = Map().AddLayerFromFile(town.File("copies.gdb"), CDrelDoc::kVectorFile, "Kopijos");
    ASSERT_TRUE(copy);

    const auto visit = [&](CLayer* layer) {
        MapWindow()->GetLegend()->SelectLayer(layer);
        WithModal([&] { Run(30279); },
                  [&](QWidget& dialog) {
                      // Every field combo goes to its first, none entry, so both runs use the same
                      // settings.
                      for (int id : {1012, 1021, 1022, 1024}) {
                          auto* combo = FindControl<QComboBox>(&dialog, id);
                          ASSERT_TRUE(combo);
                          combo->setCurrentIndex(0);
                      }
                      QTest::mouseClick(FindControl<QAbstractButton>(&dialog, IDOK), Qt::LeftButton);
                  });
        Settle();
    };
    visit(sights);
    EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : Cp1257ToUtf8(shown[0]));
    ASSERT_TRUE(Points());
    EXPECT_EQ(Points()->GetLegCount(), static_cast<int>(inMap.size())) << "a closed tour";
    const double sightsKm = Points()->GetTotalLength();
    EXPECT_GT(sightsKm, 1);
    SaveScreenshot(*frame, "client-visits-app-sights");

    visit(copy);
    EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : Cp1257ToUtf8(shown[0]));
    // Within 1e-6 the copies give the same length as the sights, so the degree points were taken
    // at the places their map copies hold.
    EXPECT_NEAR(Points()->GetTotalLength(), sightsKm, 1e-6);
}
