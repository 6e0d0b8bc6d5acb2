// Another program drives the running program over a private session bus:
// the vehicle shown and followed, the planning task, the emulated GPS
// output on a serial line, and the street at a point.

#include "tests/gps/widgets/app/GpsAppFixture.h"

#include "core/DbfTable.h"
#include "core/Shape.h"
#include "gps/GpsContext.h"
#include "gps/GpsReceiverPort.h"
#include "gps/NmeaDecoder.h"
#include "gps/widgets/GpsInstall.h"
#include "layers/FeatureSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "platform/AppProfile.h"
#include "platform/QtText.h"
#include "platform/Strings.h"
#include "routing/widgets/RoutingInstall.h"
#include "shell/widgets/MainFrameBars.h"
#include "shell/widgets/MapFrame.h"
#include "tests/gps/PrivateBus.h"
#include "tests/gps/PseudoTerminal.h"
#include "tests/routing/ClientLayer.h"
#include "tests/shell/FakeGps.h"

namespace {

class AutomationProgramTest : public CGpsAppFixture {
protected:
    // Routing is installed before the automation, and the automation is registered on the
    // fixture's own bus. `registered` keeps the outcome for the tests to check.
    AutomationProgramTest()
    {
        InstallRouting();
        // bus is a member, so it is constructed before this body runs and its address is usable
        // here.
        registered = InstallAutomation(bus.Address());
    }
    // Removes the automation before the bus member is destroyed.
    ~AutomationProgramTest() override { UninstallAutomation(); }

    QDBusMessage App(const char* member, const QVariantList& arguments = {})
    {
        return bus.Call("Drel.Application", "/Application", "Drel.Application", member, arguments);
    }
    static QDBusMessage AppCall(const char* member, const QVariantList& arguments = {})
    {
        return CPrivateBus::MakeCall("Drel.Application", "/Application", "Drel.Application", member, arguments);
    }
    static QVariant Result(const QDBusMessage& reply)
    {
        // Errors and replies without arguments give an invalid QVariant.
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() ? reply.arguments().at(0)
                                                                                          : QVariant();
    }
    // A point in the middle of the first segment of some of the streets,
    // in map coordinates, with the street's identifier.
    std::vector<std::pair<CMapPoint, std::string>> StreetPoints(int count)
    {
        std::vector<std::pair<CMapPoint, std::string>> points;
        // Reads the layer that the map settings name as streets; a missing layer, or one that
        // cannot be opened, gives an empty result.
        CLayer* streets = Map().Layers().FindByName(Map().Settings().streetsLayer);
        CLayerReader reader;
        if (!streets || !reader.OpenLayer(streets))
            return points;
        CFeatureSource& source = *reader.GetSource();
        const int idField = source.GetTable().FindField(streets->GetIdField());
        // Samples records 0, 7, 14, 21, 28 and 35. Shapes with fewer than two points or no
        // identifier are skipped, so fewer than count points may come back.
        for (int record = 0; static_cast<int>(points.size()) < count && record < 40; record += 7) {
            CShape shape;
            std::string id;
            if (source.ReadShape(record, shape) && shape.GetPointCount() > 1
                && source.GetFieldText(record, idField, id))
                points.push_back({CMapPoint((shape.GetPoint(0).x + shape.GetPoint(1).x) / 2,
                                      (shape.GetPoint(0).y + shape.GetPoint(1).y) / 2),
                    id});
        }
        return points;
    }

    // The test's own session bus.
    CPrivateBus bus;
    bool registered = false;
};

TEST_F(AutomationProgramTest, TheVehicleIsShownFollowedAndPassedOnAsGpsOutput)
{
    ASSERT_TRUE(bus.IsUp());
    ASSERT_TRUE(registered);
    ASSERT_TRUE(StartOn(DemoMapPath()));

    // Off the view to the east: the view follows and the arrow points east.
    const CMapPoint vehicle = GeoAt(1.3, 0.5);
    // The course of 90 and the second argument are sent as 16-bit integers.
    const QDBusMessage shown
        = App("ShowVehicle", {vehicle.x, vehicle.y, QVariant::fromValue<short>(90), QVariant::fromValue<short>(1)});
    ASSERT_EQ(shown.type(), QDBusMessage::ReplyMessage) << shown.errorMessage().toStdString();
    CMapPoint inMap = vehicle;
    Map().GeoToMap(inMap);
    CMapRect inner = View().GetMapExtent();
    // The view extent is shrunk to 90% to check that the vehicle lies well inside, not on the
    // edge.
    inner.Scale(0.9);
    EXPECT_TRUE(inner.left <= inMap.x && inMap.x <= inner.right && inner.bottom <= inMap.y && inMap.y <= inner.top)
        << "the view moved to the vehicle";
    const CPoint at = ClientOfGeo(vehicle);
    // Red pixels 16 pixels to the right of the vehicle show the arrow pointing east.
    EXPECT_TRUE(RedNear(ViewPicture(), CPoint(at.x + 16, at.y))) << "the arrow east of the vehicle";
    SaveScreenshot(*frame, "automation-vehicle");

    // The emulated receiver on a serial line.
    CPseudoTerminal line;
    ASSERT_TRUE(line.IsOpen());
    // The pseudo-terminal answers for port 6, so OpenSerialPort(6) opens it.
    line.MapAs(6);
    EXPECT_EQ(Result(App("OpenSerialPort", {QVariant::fromValue<short>(6)})), QVariant(true));
    ASSERT_TRUE(timers.IsRunning(CMainFrameCore::kEmulationTimer));
    // Opening starts the emulation timer at 2000 ms; the test fires it once by hand.
    EXPECT_EQ(timers.running[CMainFrameCore::kEmulationTimer], 2000);
    frame->OnTimer(CMainFrameCore::kEmulationTimer);
    const std::string sent = line.ReadLine(-1);
    EXPECT_EQ(sent.rfind("$GPRMC,000000,A,", 0), 0u) << sent;
    NmeaSentence sentence;
    // The line end is cut off before decoding, and the position and course must match what
    // ShowVehicle sent.
    ASSERT_TRUE(DecodeNmeaSentence(sent.substr(0, sent.find_first_of("\r\n")), sentence)) << sent;
    EXPECT_NEAR(sentence.longitude, vehicle.x, 1e-6);
    EXPECT_NEAR(sentence.latitude, vehicle.y, 1e-6);
    EXPECT_EQ(sentence.course, 90);

    // Hidden: gone from the map, and the line stays quiet.
    ASSERT_EQ(App("HideVehicle").type(), QDBusMessage::ReplyMessage);
    EXPECT_FALSE(RedNear(ViewPicture(), CPoint(at.x + 16, at.y)));
    EXPECT_FALSE(GetGpsContext()->Vehicle().IsSet());
    ASSERT_EQ(App("CloseSerialPort").type(), QDBusMessage::ReplyMessage);
    EXPECT_FALSE(timers.IsRunning(CMainFrameCore::kEmulationTimer));
    // this-> reaches the fixture's message list, which the local reply named shown hides; no
    // message came up.
    EXPECT_TRUE(this->shown.empty());
}

TEST_F(AutomationProgramTest, RequestHundredRunsThePlanningTaskOfTheUserFolder)
{
    ASSERT_TRUE(StartOn(DemoMapPath()));
    const auto streets = StreetPoints(4);
    ASSERT_EQ(streets.size(), 4u);
    std::vector<CClient> clients;
    for (const auto& [point, id] : streets)
        clients.push_back({point.x, point.y, clients.size() < 3 ? "7" : "8", clients.empty() ? "s" : ""});
    WriteClients(UserFile("klientai.gdb"), clients);
    // The task file names the fields and runs route 7 from klientai.gdb.
    WriteWholeFile(UserFile("mplan.ini"),
        "[Fields]\r\nNumber=NR\r\nRoute=MARS\r\nFlag=POZ\r\nArcLength=ATK\r\n"
        "[Task]\r\nRoute=7\r\nInputFile=klientai.gdb\r\n");
    // Message 100 runs the planning task and answers 1; on failure, the first message shown is
    // printed.
    const QDBusMessage reply = App("SendMessage", {100, 0, 0});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(Result(reply), QVariant(1)) << (shown.empty() ? "" : shown[0]);

    CDbfTable table;
    ASSERT_TRUE(table.Open(UserFile("klientai.dbf")));
    std::vector<std::string> numbers;
    for (int n = 0; n < table.GetRecordCount(); ++n) {
        table.GoToRecord(n);
        std::string number;
        // Field 2 holds each record's number. The start gets 0, the other route-7 clients get
        // numbers, and the route-8 client gets none.
        table.GetFieldString(2, number);
        numbers.push_back(number);
    }
    ASSERT_EQ(numbers.size(), 4u);
    EXPECT_EQ(numbers[0], "0") << "the start";
    EXPECT_FALSE(numbers[1].empty());
    EXPECT_FALSE(numbers[2].empty());
    EXPECT_EQ(numbers[3], "") << "another route";
    EXPECT_EQ(Result(App("SendMessage", {99, 0, 0})), QVariant(0));
}

TEST_F(AutomationProgramTest, ACallThatMeetsAMessageAnswersAtOnceAndTheBoxFollows)
{
    ASSERT_TRUE(StartOn(DemoMapPath()));
    CAppProfile::Instance().WriteString("SerialPorts", "COM127", dir.File("no such device"));
    // The person is away from the boxes until the caller has gone.
    app.SetOwnMessageBox([this](QWidget*, const std::string& text, const std::string&, unsigned) {
        bus.WaitUntilTheCallerHasGone();
        shown.push_back(text);
        return IDOK;
    });
    const struct {
        const char* member;
        QVariantList arguments;
        QVariant result;
        std::string told;
    } cases[] = {
        // No "mplan.ini": its InputFile is empty, so the folder is what cannot be opened.
        {"SendMessage", {100, 0, 0}, 0, LoadStringArg(1007, ProgramFile(""))},
        {"OpenSerialPort", {QVariant::fromValue<short>(127)}, false, "Unable to open COM127 port"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        shown.clear();
        // Two calls are sent in one batch; the second being served shows that the first did not
        // hold the program.
        const std::vector<QDBusMessage> replies
            = bus.CallFromAnotherProgram({AppCall(c.member, c.arguments), AppCall("SendMessage", {99, 0, 0})});
        EXPECT_EQ(replies[0].type(), QDBusMessage::ReplyMessage) << replies[0].errorName().toStdString();
        EXPECT_EQ(Result(replies[0]), c.result);
        EXPECT_EQ(replies[1].type(), QDBusMessage::ReplyMessage)
            << "the next call is served: " << replies[1].errorName().toStdString();
        EXPECT_EQ(Result(replies[1]), QVariant(0));
        // The box still comes.
        RunEventsUntil([this] { return !shown.empty(); });
        RunPostedEvents();
        EXPECT_EQ(shown, std::vector<std::string>{c.told});
    }
}

TEST_F(AutomationProgramTest, TheStreetAtAPointInMetres)
{
    ASSERT_TRUE(StartOn(DemoMapPath()));
    const auto streets = StreetPoints(3);
    ASSERT_EQ(streets.size(), 3u);
    for (const auto& [point, id] : streets) {
        CMapPoint geo = point;
        Map().MapToGeo(geo);
        // The point is given in geographic coordinates with a search distance; 5 around a street's
        // midpoint finds that street.
        EXPECT_EQ(FromQString(Result(App("GetNearestStreet", {geo.x, geo.y, 5.0})).toString()), id);
    }
    CMapPoint geo = streets[0].first;
    Map().MapToGeo(geo);
    // Moved five degrees east, with a distance of 30, the point finds no street.
    EXPECT_EQ(Result(App("GetNearestStreet", {geo.x + 5, geo.y, 30.0})).toString(), QString()) << "far from the town";
}

TEST_F(AutomationProgramTest, AnExtentOffTheViewIsBroughtIntoTheProjectedMap)
{
    ASSERT_TRUE(StartOn(DemoMapPath()));
    const auto inView = [this](CMapPoint geo) {
        Map().GeoToMap(geo);
        const CMapRect e = View().GetMapExtent();
        return e.left <= geo.x && geo.x <= e.right && e.bottom <= geo.y && geo.y <= e.top;
    };
    const CMapPoint a = GeoAt(1.5, 1.4), b = GeoAt(1.9, 1.6);
    ASSERT_FALSE(inView(a));
    // The corners are passed as (b.x, a.y, a.x, b.y), mixing the two points, and both still end up
    // in view.
    EXPECT_EQ(Result(App("EnsureVisible", {b.x, a.y, a.x, b.y})), QVariant(true));
    EXPECT_TRUE(inView(a));
    EXPECT_TRUE(inView(b));

    // A single point comes to the middle at the scale the view has.
    const double scale = View().GetScaleDenominator();
    const CMapPoint point = GeoAt(-1, 0.5);
    // An extent of a single point keeps the scale denominator and centres the view on the point.
    EXPECT_EQ(Result(App("EnsureVisible", {point.x, point.y, point.x, point.y})), QVariant(true));
    EXPECT_NEAR(View().GetScaleDenominator(), scale, scale * 1e-6);
    CMapPoint centre = View().GetMapExtent().Center();
    Map().MapToGeo(centre);
    EXPECT_NEAR(centre.x, point.x, 1e-6);
    EXPECT_NEAR(centre.y, point.y, 1e-6);

    // No place on the earth: refused, and the view stays.
    const CMapRect before = View().GetMapExtent();
    // Coordinates of 1e9 are rejected with InvalidArgs, and the extent stays as it was.
    EXPECT_EQ(App("EnsureVisible", {1e9, 1e9, 1e9, 1e9}).errorName().toStdString(),
        "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_TRUE(View().GetMapExtent() == before);
}

} // namespace
