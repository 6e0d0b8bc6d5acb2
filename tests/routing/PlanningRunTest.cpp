// A client-visit run over a point file in the small town: what it writes
// into the clients' table, the result files, and what the view shows.

#include "core/CoordConverter.h"
#include "core/DbfTable.h"
#include "core/FileUtil.h"
#include "layers/FeatureSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "platform/AppFolders.h"
#include "platform/Codepage.h"
#include "routing/PlanningTask.h"
#include "routing/RoutePoints.h"
#include "tests/routing/ClientLayer.h"
#include "tests/routing/RouteTown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Holds the text of NR, LAIKAS, ILGIS and ATK, which are fields 2 to 5 of the layout WriteClients
// makes.
struct Row {
    std::string number, time, length, arc;
};

// Reads the table at the path with its extension changed to dbf, so a .gdb layer is read through
// its .dbf table. An empty vector means the table did not open.
std::vector<Row> ReadRows(const std::string& path)
{
    CDbfTable table;
    std::vector<Row> rows;
    if (!table.Open(ChangeExtensionCopy(path, "dbf")))
        return rows;
    for (int n = 0; n < table.GetRecordCount(); ++n) {
        table.GoToRecord(n);
        Row row;
        table.GetFieldString(2, row.number);
        table.GetFieldString(3, row.time);
        table.GetFieldString(4, row.length);
        table.GetFieldString(5, row.arc);
        rows.push_back(row);
    }
    return rows;
}

class PlanningRunTest : public ::testing::Test, protected CRouteTownView {
protected:
    // The user folder is pointed into the temporary folder and created, so the ini runs find
    // mplan.ini there; the destructor sets it back to empty. The task fields name the columns
    // WriteClients makes, and only route "a" is planned.
    PlanningRunTest()
    {
        SetUserFolderForTesting(dir.File("user/"));
        std::filesystem::create_directories(dir.File("user"));
        task.routeField = "MARS";
        task.flagField = "POZ";
        task.numberField = "NR";
        task.timeField = "LAIKAS";
        task.lengthField = "ILGIS";
        task.arcLengthField = "ATK";
        task.routeValue = "a";
    }
    ~PlanningRunTest() override { SetUserFolderForTesting(""); }

    CTempDir dir;
    CPlanningTask task;
};

TEST_F(PlanningRunTest, NumbersTimesLengthsAndResults)
{
    const std::string path = dir.File("klientai.gdb");
    // The start off the route; three clients on the branches round node 2; one of another route.
    WriteClients(path, {{2000, 500, "A ", ""}, {0, 500, "B", "S"}, {1000, 1000, "a", ""}, {1000, 500, "B", ""},
                        {1000, 0, "A", ""}});
    // Route values match ignoring case and a trailing space, so "A ", "a" and "A" are all planned.
    // The "B" record flagged "S" is still taken as the start, and the other "B" record is skipped.
    CLayer layer("Klientai", path, CLayer::kPoint);
    task.layer = &layer;
    task.step = 10;
    task.clientsPerHour = 10;
    // Expected results: the start is numbered 0 at 08:00, and clients are numbered by step 10 and
    // timed 6 minutes apart, as 60 / 10 clients per hour gives. Each client's ILGIS is the whole
    // tour length of 6.
    ASSERT_EQ(points->RunPlanning(task, *view), 1) << (user.messages.empty() ? "" : user.messages[0].text);
    EXPECT_TRUE(user.messages.empty());

    const std::vector<Row> rows = ReadRows(path);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1].number, "0");
    EXPECT_EQ(rows[1].time, "08:00");
    EXPECT_EQ(rows[1].arc, "0.000");
    EXPECT_EQ(rows[3].number, "");
    EXPECT_EQ(rows[3].time, "");
    // The order of clients along the tour is not pinned down, so numbers and times are sorted
    // before comparing.
    std::vector<std::string> numbers, times;
    for (int i : {0, 2, 4}) {
        numbers.push_back(rows[static_cast<size_t>(i)].number);
        times.push_back(rows[static_cast<size_t>(i)].time);
        EXPECT_EQ(rows[static_cast<size_t>(i)].length, "6.000");
    }
    std::sort(numbers.begin(), numbers.end());
    std::sort(times.begin(), times.end());
    EXPECT_EQ(numbers, (std::vector<std::string>{"10", "20", "30"}));
    EXPECT_EQ(times, (std::vector<std::string>{"08:06", "08:12", "08:18"}));

    // A closed tour of four points: four legs; one marker for start and
    // finish and one for each client.
    EXPECT_EQ(points->GetLegCount(), 4);
    EXPECT_DOUBLE_EQ(points->GetTotalLength(), 6);
    EXPECT_EQ(points->Model().GetCount(), 5);

    // Each result layer holds four records, matching the four legs of the tour.
    CLayerReader results;
    ASSERT_TRUE(results.Open(WritableProgramFile("Results_p.gdb")));
    EXPECT_EQ(results.GetSource()->GetTable().GetRecordCount(), 4);
    CLayerReader lines;
    ASSERT_TRUE(lines.Open(WritableProgramFile("Results_l.gdb")));
    EXPECT_EQ(lines.GetSource()->GetTable().GetRecordCount(), 4);
}

// A client table kept in degrees is visited where the map puts its points:
// the same numbers and lengths as the same clients in map coordinates.
TEST_F(PlanningRunTest, ClientsKeptInDegreesAreVisitedWhereTheMapPutsThem)
{
    // The coordinate system is set first so GetMapToGeoConverter returns a converter for
    // WriteClients. The .gdb run and the .dbf run must then give the same NR, ILGIS and ATK text,
    // record by record, and total lengths within 1e-3.
    doc.SetCoordSystem(kCoordTm);
    const std::vector<CClient> clients = {
        {2000, 500, "A ", ""}, {0, 500, "B", "S"}, {1000, 1000, "a", ""}, {1000, 500, "B", ""}, {1000, 0, "A", ""}};
    std::vector<std::vector<Row>> runs;
    for (const char* file : {"klientai.gdb", "klientai.dbf"}) {
        const std::string path = dir.File(file);
        WriteClients(path, clients, 'N', 6, doc.GetMapToGeoConverter());
        CLayer layer("Klientai", path, CLayer::kPoint);
        task.layer = &layer;
        ASSERT_EQ(points->RunPlanning(task, *view), 1) << file;
        // The streamed text is built only when the expectation fails, that is when messages is not
        // empty, so messages[0] exists then.
        EXPECT_TRUE(user.messages.empty()) << file << ": " << user.messages[0].text;
        EXPECT_EQ(points->GetLegCount(), 4) << file;
        EXPECT_NEAR(points->GetTotalLength(), 6, 1e-3) << file;
        runs.push_back(ReadRows(path));
    }
    ASSERT_EQ(runs[1].size(), 5u);
    for (size_t i = 0; i < runs[0].size(); ++i) {
        EXPECT_EQ(runs[1][i].number, runs[0][i].number) << i;
        EXPECT_EQ(runs[1][i].length, runs[0][i].length) << i;
        EXPECT_EQ(runs[1][i].arc, runs[0][i].arc) << i;
    }
}

TEST_F(PlanningRunTest, TooFewPointsOrNoTimeRateChangeNothingOrWriteNoTimes)
{
    const std::string path = dir.File("klientai.gdb");
    // Only the start matches route "a" here, since "B" belongs to another route, so the run
    // returns 0 and writes no number.
    WriteClients(path, {{0, 500, "A", "s"}, {2000, 500, "B", ""}});
    CLayer layer("Klientai", path, CLayer::kPoint);
    task.layer = &layer;
    EXPECT_EQ(points->RunPlanning(task, *view), 0);
    EXPECT_EQ(ReadRows(path)[0].number, "");

    // A start "s" and a finish "f" alone make one leg of 2 km. With clientsPerHour 0, the finish
    // gets number 10 and ATK 2.000 but no time.
    WriteClients(path, {{0, 500, "A", "s"}, {2000, 500, "A", "f"}});
    task.clientsPerHour = 0;
    ASSERT_EQ(points->RunPlanning(task, *view), 1);
    const std::vector<Row> rows = ReadRows(path);
    EXPECT_EQ(rows[1].number, "10");
    EXPECT_EQ(rows[1].time, "");
    EXPECT_EQ(rows[1].arc, "2.000");
    EXPECT_EQ(points->GetLegCount(), 1);
}

TEST_F(PlanningRunTest, StopNumbersBeyondAnIntOrTheFieldAreNotWritten)
{
    struct Case {
        char type; // of NR
        int width;
        int step;
        std::vector<std::string> numbers; // empty: refused
        const char* message;
    };
    // Numbers run 0, step, 2 × step in record order. 2 × 2147483647 = 4294967294 overflows an int,
    // and 1000000 and -100000 (-50000 × 2, with its sign) need seven characters in a six-wide
    // field. A 'D' field refuses even 0. A step of 499999 gives 999998, which fits in both 'N' and
    // 'C' fields.
    const Case cases[] = {
        {'N', 11, 2147483647, {}, "Sustojimo numeris 4294967294 netelpa lauke \"Nr\"."},
        {'N', 6, 500000, {}, "Sustojimo numeris 1000000 netelpa lauke \"Nr\"."},
        {'N', 6, -50000, {}, "Sustojimo numeris -100000 netelpa lauke \"Nr\"."},
        {'D', 8, 1, {}, "Sustojimo numeris 0 netelpa lauke \"Nr\"."},
        {'N', 6, 499999, {"0", "499999", "999998"}, ""},
        {'C', 6, 499999, {"0", "499999", "999998"}, ""},
    };
    const std::string path = dir.File("klientai.gdb");
    for (const Case& c : cases) {
        // A start and a finish with one client between: numbered in record order.
        WriteClients(path, {{0, 500, "a", "s"}, {1000, 500, "a", ""}, {2000, 500, "a", "f"}}, c.type, c.width);
        CLayer layer("Klientai", path, CLayer::kPoint);
        task.layer = &layer;
        task.step = c.step;
        user.messages.clear();
        // The file is removed before each run so the check below sees only what this run wrote.
        std::filesystem::remove(WritableProgramFile("Results_p.gdb"));
        const int ran = points->RunPlanning(task, *view);
        std::vector<std::string> numbers;
        for (const Row& row : ReadRows(path))
            numbers.push_back(row.number);
        // A refused run writes nothing: every NR stays empty, one message is shown, and no
        // Results_p.gdb appears.
        if (c.numbers.empty()) {
            EXPECT_EQ(ran, 0) << c.step;
            EXPECT_EQ(numbers, (std::vector<std::string>{"", "", ""})) << c.step;
            ASSERT_EQ(user.messages.size(), 1u) << c.step;
            const std::string message = Cp1257ToUtf8(user.messages[0].text);
            // rfind at position 0 checks that the message starts with the expected text.
            EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
            EXPECT_FALSE(FileExists(WritableProgramFile("Results_p.gdb"))) << c.step;
        } else {
            EXPECT_EQ(ran, 1) << c.step;
            EXPECT_EQ(numbers, c.numbers) << c.step;
            EXPECT_TRUE(user.messages.empty()) << c.step;
        }
    }
}

TEST_F(PlanningRunTest, IniTaskWithAMissingInputFileWritesNothing)
{
    // InputFile names a file that does not exist, so the run must report it and create no result
    // lines.
    WriteWholeFile(dir.File("user/mplan.ini"), "[Fields]\nNumber=NR\n[Task]\nInputFile=nera.gdb\n");
    EXPECT_EQ(points->RunPlanningFromIni(*view), 0);
    EXPECT_FALSE(user.messages.empty());
    EXPECT_FALSE(FileExists(WritableProgramFile("Results_l.gdb")));
}

TEST_F(PlanningRunTest, IniTaskReadsItsInputBesideTheIni)
{
    // InputFile is a bare name resolved in the ini's folder. Route 7 picks the first two records,
    // so the "8" record stays unnumbered, and with no Time key in the ini no time is written.
    WriteClients(dir.File("user/klientai.gdb"), {{0, 500, "7", "s"}, {2000, 500, "7", ""}, {1000, 0, "8", ""}});
    WriteWholeFile(dir.File("user/mplan.ini"),
                   "[Fields]\nNumber=NR\nRoute=MARS\nFlag=POZ\nArcLength=ATK\n[Task]\nRoute=7\nInputFile=klientai.gdb\n");
    ASSERT_EQ(points->RunPlanningFromIni(*view), 1);
    const std::vector<Row> rows = ReadRows(dir.File("user/klientai.gdb"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].number, "0");
    EXPECT_EQ(rows[1].number, "1"); // the ini's step
    EXPECT_EQ(rows[1].arc, "2.000");
    EXPECT_EQ(rows[2].number, "");
    EXPECT_EQ(rows[1].time, "");
}

} // namespace
