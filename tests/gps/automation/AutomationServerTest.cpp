// The automation on a private bus: what it shows of itself, the radio
// objects, and the calls it refuses.

#include "tests/gps/automation/AutomationTestSupport.h"

#include "platform/AppProfile.h"
#include "tests/gps/TrackTestSupport.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unistd.h>

namespace {

// "interface: method Name(in)->out" and "interface: property Name type access"
// for the object's own interfaces (the bus library's left out).
QStringList Members(const QString& xml)
{
    QStringList members;
    QXmlStreamReader reader(xml);
    // These carry state between elements: in and out collect the arg type codes of the current
    // method until its end element, and interface names every member nested in it.
    QString interface, method, in, out;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto name = reader.name();
            const auto attributes = reader.attributes();
            if (name == QLatin1String("interface")) {
                interface = attributes.value(QLatin1String("name")).toString();
            } else if (name == QLatin1String("method")) {
                method = attributes.value(QLatin1String("name")).toString();
                // Clearing at each method start keeps the args of an earlier method or signal out
                // of this one.
                in.clear();
                out.clear();
            } else if (name == QLatin1String("arg")) {
                (attributes.value(QLatin1String("direction")) == QLatin1String("out") ? out : in)
                    += attributes.value(QLatin1String("type")).toString();
            } else if (name == QLatin1String("property") && !interface.startsWith(QLatin1String("org.freedesktop"))) {
                // A property is complete in its start element, so it is listed at once, with its
                // type code and access.
                members << QStringLiteral("%1: property %2 %3 %4")
                               .arg(interface, attributes.value(QLatin1String("name")).toString(),
                                   attributes.value(QLatin1String("type")).toString(),
                                   attributes.value(QLatin1String("access")).toString());
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("method")
            && !interface.startsWith(QLatin1String("org.freedesktop"))) {
            // A method is listed only at its end element, once all its args have been
            // concatenated; "ddnn" thus means four args, two doubles followed by two shorts.
            members << QStringLiteral("%1: method %2(%3)->%4").arg(interface, method, in, out);
        }
    }
    return members;
}

// The bench supplies the private bus, the server with its host and GPS state, and the App, Radio,
// GetProperty and SetProperty calls used below.
class AutomationServerTest : public ::testing::Test, protected CAutomationBench {
protected:
    QStringList Introspect(const char* service, const char* path)
    {
        // The standard introspection call returns XML, which Members reduces to the object's own
        // interfaces.
        const QDBusMessage reply = bus.Call(service, path, "org.freedesktop.DBus.Introspectable", "Introspect");
        return Members(Result(reply).toString());
    }
};

TEST_F(AutomationServerTest, IntrospectionShowsTheMembersAndTheirTypes)
{
    ASSERT_TRUE(bus.IsUp());
    ASSERT_TRUE(registered);
    // QStringList equality is ordered, so the members must appear in the order the XML lists them.
    EXPECT_EQ(Introspect("Drel.Application", "/Application"),
        QStringList({"Drel.Application: method UpdateAllMaps()->", "Drel.Application: method ShowVehicle(ddnn)->",
            "Drel.Application: method HideVehicle()->", "Drel.Application: method OpenSerialPort(n)->b",
            "Drel.Application: method CloseSerialPort()->", "Drel.Application: method SendMessage(iii)->i",
            "Drel.Application: method EnsureVisible(dddd)->b", "Drel.Application: method GetNearestStreet(ddd)->s"}));
    EXPECT_EQ(Introspect("DrelR.Application", "/Application"),
        QStringList({"DrelR.Application: method GetSiteElevation(dd)->d", "DrelR.Application: method RedrawMap()->",
            "DrelR.Application: method FindTxPosition(d)->b", "DrelR.Application: method FindRxPosition(d)->b",
            "DrelR.Application: property Transmitter o read", "DrelR.Application: property Receiver o read",
            "DrelR.Application: property PropModel s readwrite", "DrelR.Application: property Coverage o read",
            "DrelR.Application: property Profile o read"}));
    // The transmitter and the receiver expose the same sixteen properties, all readwrite, in this
    // order.
    QStringList tx;
    for (const char* p :
        {"Erp d", "Freq d", "Ha d", "UserHloc d", "FreqOffs d", "Azimuth d", "Tilt d", "Longitude d", "Latitude d",
            "AutoHloc b", "Directional b", "Digital b", "VertPol b", "ChanelSpacing i", "AntDiagr s", "Name s"})
        tx << QStringLiteral("DrelR.TxObj: property %1 readwrite").arg(QString::fromLatin1(p));
    EXPECT_EQ(Introspect("DrelR.Application", "/Transmitter"), tx);
    EXPECT_EQ(Introspect("DrelR.Application", "/Receiver"), tx);
}

TEST_F(AutomationServerTest, SendMessageRunsOnlyRequest100WithAView)
{
    // Any request other than 100 answers 0, and so does 100 while no view is active.
    EXPECT_EQ(Result(App("SendMessage", {99, 0, 0})).toInt(), 0);
    EXPECT_EQ(Result(App("SendMessage", {100, 0, 0})).toInt(), 0) << "no active view";
    EXPECT_EQ(Result(App("SendMessage", {-1, 7, 7})).toInt(), 0);
}

TEST_F(AutomationServerTest, RadioObjectsWithoutTheExtensionAnswerDefaults)
{
    // The transmitter and the receiver have objects of their own, whereas Coverage and Profile
    // answer the root path "/".
    EXPECT_EQ(
        qvariant_cast<QDBusObjectPath>(Value(GetProperty("/Application", "DrelR.Application", "Transmitter"))).path(),
        "/Transmitter");
    EXPECT_EQ(
        qvariant_cast<QDBusObjectPath>(Value(GetProperty("/Application", "DrelR.Application", "Receiver"))).path(),
        "/Receiver");
    for (const char* name : {"Coverage", "Profile"})
        EXPECT_EQ(
            qvariant_cast<QDBusObjectPath>(Value(GetProperty("/Application", "DrelR.Application", name))).path(), "/")
            << name;
    EXPECT_EQ(Value(GetProperty("/Application", "DrelR.Application", "PropModel")), QVariant(QString()));
    // The write of PropModel is answered with a plain reply, yet the next read still gives an
    // empty string.
    const QDBusMessage model = SetProperty("/Application", "DrelR.Application", "PropModel", QStringLiteral("x"));
    EXPECT_EQ(model.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Value(GetProperty("/Application", "DrelR.Application", "PropModel")), QVariant(QString()));

    for (const char* name : {"Transmitter", "Receiver", "Coverage", "Profile"}) {
        const QDBusMessage refused = SetProperty(
            "/Application", "DrelR.Application", name, QVariant::fromValue(QDBusObjectPath("/Transmitter")));
        // The four object properties are read-only, and the error name and message are the bus
        // library's standard ones.
        EXPECT_EQ(refused.errorName(), "org.freedesktop.DBus.Error.PropertyReadOnly") << name;
        EXPECT_EQ(refused.errorMessage(), "Unable to write read-only property.");
    }

    EXPECT_EQ(Result(Radio("/Application", "DrelR.Application", "GetSiteElevation", {25.0, 54.0})), QVariant(0.0));
    EXPECT_EQ(Radio("/Application", "DrelR.Application", "RedrawMap").type(), QDBusMessage::ReplyMessage);
    for (const char* method : {"FindTxPosition", "FindRxPosition"})
        EXPECT_EQ(Result(Radio("/Application", "DrelR.Application", method, {5.0})), QVariant(true)) << method;

    for (const char* path : {"/Transmitter", "/Receiver"}) {
        SCOPED_TRACE(path);
        // Without records each property reads the default for its kind and accepts a write of that
        // kind, and the comparison after the switch shows that the write changed nothing.
        for (const CTxObj::CProperty& property : CTxObj::kProperties) {
            SCOPED_TRACE(property.name);
            const QVariant value = Value(GetProperty(path, "DrelR.TxObj", property.name));
            switch (property.kind) {
            case CTxObj::Kind::kDouble:
                EXPECT_EQ(value, QVariant(0.0));
                EXPECT_EQ(SetProperty(path, "DrelR.TxObj", property.name, 5.0).type(), QDBusMessage::ReplyMessage);
                break;
            case CTxObj::Kind::kBoolean:
                EXPECT_EQ(value, QVariant(true));
                EXPECT_EQ(SetProperty(path, "DrelR.TxObj", property.name, false).type(), QDBusMessage::ReplyMessage);
                break;
            case CTxObj::Kind::kLong:
                EXPECT_EQ(value, QVariant(0));
                EXPECT_EQ(SetProperty(path, "DrelR.TxObj", property.name, 5).type(), QDBusMessage::ReplyMessage);
                break;
            case CTxObj::Kind::kString:
                EXPECT_EQ(value, QVariant(QString()));
                EXPECT_EQ(SetProperty(path, "DrelR.TxObj", property.name, QStringLiteral("x")).type(),
                    QDBusMessage::ReplyMessage);
                break;
            }
            EXPECT_EQ(Value(GetProperty(path, "DrelR.TxObj", property.name)), value) << "the write was ignored";
        }
    }
}

TEST_F(AutomationServerTest, RadioPropertiesReadAndWriteTheCurrentRecords)
{
    // While records exists, the radio properties read and write its fields instead of answering
    // defaults.
    CFakeRadioRecords records;
    records.receivers.resize(2);
    // Receiver 1 is filled in advance for the moment it becomes the current record further down.
    records.receivers[1].texts[RadioField::kName] = "Antrasis";
    records.receivers[1].numbers[RadioField::kFreq] = 101.5;

    // Every property reaches its own field.
    for (const CTxObj::CProperty& property : CTxObj::kProperties) {
        SCOPED_TRACE(property.name);
        QVariant written;
        switch (property.kind) {
        case CTxObj::Kind::kDouble:
            written = 12.25;
            break;
        case CTxObj::Kind::kBoolean:
            written = false;
            break;
        case CTxObj::Kind::kLong:
            written = 25;
            break;
        case CTxObj::Kind::kString:
            written = QStringLiteral("Šiauliai");
            break;
        }
        ASSERT_EQ(
            SetProperty("/Transmitter", "DrelR.TxObj", property.name, written).type(), QDBusMessage::ReplyMessage);
        EXPECT_EQ(Value(GetProperty("/Transmitter", "DrelR.TxObj", property.name)), written);
        // Every kind other than strings is stored as a double, so false is compared as 0 and 25 as
        // 25.0.
        if (property.kind == CTxObj::Kind::kString)
            EXPECT_EQ(records.transmitter.texts[property.field], "\xD0iauliai") << "code page 1257";
        else
            EXPECT_EQ(records.transmitter.numbers[property.field], written.toDouble());
    }
    // Each property writes one field, and the two map sizes add up to the property count, so no
    // two properties share a field.
    EXPECT_EQ(records.transmitter.numbers.size() + records.transmitter.texts.size(), CTxObj::kProperties.size())
        << "one field each";
    // Writes to the transmitter leave receiver 0, the current record at this point, empty.
    EXPECT_TRUE(records.receivers[0].numbers.empty()) << "the receiver untouched";

    // The receiver follows the current record on every request.
    ASSERT_EQ(
        SetProperty("/Receiver", "DrelR.TxObj", "Name", QStringLiteral("Pirmasis")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(records.receivers[0].texts[RadioField::kName], "Pirmasis");
    // Switching the current index changes what /Receiver reads on the very next request, with
    // nothing registered again.
    records.currentReceiver = 1;
    EXPECT_EQ(Value(GetProperty("/Receiver", "DrelR.TxObj", "Name")), QVariant(QStringLiteral("Antrasis")));
    EXPECT_EQ(Value(GetProperty("/Receiver", "DrelR.TxObj", "Freq")), QVariant(101.5));
    // So does the transmitter: the record is never kept between calls.
    records.transmitter.numbers[RadioField::kErp] = 3;
    EXPECT_EQ(Value(GetProperty("/Transmitter", "DrelR.TxObj", "Erp")), QVariant(3.0));
    // No current receiver: the defaults.
    records.currentReceiver = 5;
    EXPECT_EQ(Value(GetProperty("/Receiver", "DrelR.TxObj", "Digital")), QVariant(true));
    EXPECT_EQ(SetProperty("/Receiver", "DrelR.TxObj", "Freq", 7.0).type(), QDBusMessage::ReplyMessage);
}

TEST_F(AutomationServerTest, TheChannelSpacingKeepsEveryLong)
{
    CFakeRadioRecords records;
    // Every int32 survives the round trip, the extremes included, so the stored double never loses
    // a long.
    for (const int32_t spacing : {INT32_MIN, INT32_MIN + 1, -1, 0, 12500, INT32_MAX}) {
        SCOPED_TRACE(spacing);
        ASSERT_EQ(SetProperty("/Transmitter", "DrelR.TxObj", "ChanelSpacing", spacing).type(),
            QDBusMessage::ReplyMessage);
        EXPECT_EQ(Value(GetProperty("/Transmitter", "DrelR.TxObj", "ChanelSpacing")), QVariant(spacing));
    }
    // A record whose number is no long reads 0.
    for (const double stored : {2147483648.0, -2147483649.0, std::numeric_limits<double>::quiet_NaN()}) {
        records.transmitter.numbers[RadioField::kChanelSpacing] = stored;
        EXPECT_EQ(Value(GetProperty("/Transmitter", "DrelR.TxObj", "ChanelSpacing")), QVariant(0)) << stored;
    }
}

TEST_F(AutomationServerTest, BadCallsAreRefusedAndChangeNothing)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const QString invalid = "org.freedesktop.DBus.Error.InvalidArgs";
    // ShowVehicle takes shorts for its last two args, and plain ints travel as 32-bit longs, so
    // those are refused by type.
    const QVariant n90 = QVariant::fromValue<short>(90), n1 = QVariant::fromValue<short>(1);
    struct Case {
        const char* member;
        QVariantList arguments;
        QString error;
    };
    // The cases cover non-finite and out-of-range coordinates, wrong arg counts and types, and
    // GetNearestStreet radii of 0, below 0, 1e6 + 1, NaN and infinity.
    std::vector<Case> cases = {
        {"ShowVehicle", {kNaN, 54.0, n90, n1}, invalid},
        {"ShowVehicle", {25.0, kNaN, n90, n1}, invalid},
        {"ShowVehicle", {kInf, 54.0, n90, n1}, invalid},
        {"ShowVehicle", {25.0, -kInf, n90, n1}, invalid},
        {"ShowVehicle", {180.5, 54.0, n90, n1}, invalid},
        {"ShowVehicle", {-25.0, 90.01, n90, n1}, invalid},
        {"ShowVehicle", {1e300, 54.0, n90, n1}, invalid},
        {"ShowVehicle", {25.0, 54.0, 90, 1}, invalid}, // longs for shorts
        {"ShowVehicle", {25.0, 54.0}, invalid},
        {"OpenSerialPort", {3}, invalid},
        {"SendMessage", {100, 0}, invalid},
        {"SendMessage", {100.0, 0.0, 0.0}, invalid},
        {"GetNearestStreet", {kNaN, 54.0, 1.0}, invalid},
        {"GetNearestStreet", {25.0, 2e9, 1.0}, invalid},
        {"GetNearestStreet", {25.0, 54.0, 0.0}, invalid},
        {"GetNearestStreet", {25.0, 54.0, -1.0}, invalid},
        {"GetNearestStreet", {25.0, 54.0, 1e6 + 1}, invalid},
        {"GetNearestStreet", {25.0, 54.0, kNaN}, invalid},
        {"GetNearestStreet", {25.0, 54.0, kInf}, invalid},
        {"GetNearestStreet", {QStringLiteral("25"), 54.0, 1.0}, invalid},
        {"NoSuchMethod", {}, "org.freedesktop.DBus.Error.UnknownMethod"},
    };
    // Each of the four EnsureVisible corners takes each of the five bad values in turn, adding 4 x
    // 5 = 20 cases.
    for (int i = 0; i < 4; ++i)
        for (double bad : {kNaN, kInf, -kInf, 1.5e9, -1e300}) {
            QVariantList arguments = {25.0, 54.0, 26.0, 55.0};
            arguments[i] = bad;
            cases.push_back({"EnsureVisible", arguments, invalid});
        }

    for (const Case& c : cases) {
        // The case index comes from the element's offset in cases, so a failure names which entry
        // it was.
        SCOPED_TRACE(std::string(c.member) + " case " + std::to_string(&c - cases.data()));
        const QDBusMessage reply = App(c.member, c.arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorName(), c.error);
    }
    EXPECT_EQ(Radio("/Application", "DrelR.Application", "GetSiteElevation", {kNaN, 54.0}).errorName(), invalid);
    EXPECT_EQ(SetProperty("/Transmitter", "DrelR.TxObj", "Freq", kInf).errorName(), invalid);
    EXPECT_EQ(SetProperty("/Transmitter", "DrelR.TxObj", "Freq", QStringLiteral("1")).errorName(), invalid);
    EXPECT_EQ(
        GetProperty("/Transmitter", "DrelR.TxObj", "Power").errorName(), "org.freedesktop.DBus.Error.UnknownProperty");

    // The refused calls left no vehicle shown, no timer running and no RMC sentence behind.
    EXPECT_FALSE(gps.gps.Vehicle().IsSet());
    EXPECT_TRUE(gps.timers.running.empty());
    EXPECT_TRUE(gps.gps.Vehicle().RmcSentence().empty());

    // Ports out of range give false and open nothing.
    for (short port : {0, -1, 128, 32767, -32768}) {
        EXPECT_EQ(Result(App("OpenSerialPort", {QVariant::fromValue(port)})), QVariant(false)) << port;
        EXPECT_FALSE(gps.gps.EmulationPort().IsOpen());
        EXPECT_FALSE(gps.timers.IsRunning(CMainFrameCore::kEmulationTimer));
    }

    // The program still answers.
    EXPECT_EQ(Result(App("SendMessage", {99, 0, 0})), QVariant(0));
    EXPECT_EQ(App("ShowVehicle", {25.0, 54.0, n90, QVariant::fromValue<short>(0)}).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(gps.gps.Vehicle().IsSet());
    EXPECT_EQ(gps.gps.Vehicle().GetCourse(), 90);
    EXPECT_EQ(App("HideVehicle").type(), QDBusMessage::ReplyMessage);
    EXPECT_FALSE(gps.gps.Vehicle().IsSet());
}

TEST_F(AutomationServerTest, AnotherUserIsDenied)
{
    // With the server's own uid set one above the caller's, every call from this process counts as
    // another user's.
    server.SetOwnUidForTesting(::getuid() + 1);
    const QDBusMessage denied
        = App("ShowVehicle", {25.0, 54.0, QVariant::fromValue<short>(90), QVariant::fromValue<short>(1)});
    EXPECT_EQ(denied.errorName(), "org.freedesktop.DBus.Error.AccessDenied");
    EXPECT_FALSE(gps.gps.Vehicle().IsSet());
    EXPECT_EQ(App("UpdateAllMaps").errorName(), "org.freedesktop.DBus.Error.AccessDenied");
    // The refused UpdateAllMaps never reached the host, so no repaint was counted.
    EXPECT_EQ(host.repaints, 0);
    EXPECT_EQ(GetProperty("/Application", "DrelR.Application", "PropModel").errorName(),
        "org.freedesktop.DBus.Error.AccessDenied");

    // Restoring the real uid lets calls through again at once.
    server.SetOwnUidForTesting(::getuid());
    EXPECT_EQ(App("UpdateAllMaps").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(host.repaints, 1);
}

TEST_F(AutomationServerTest, ACallWhileAnotherRunsIsBusy)
{
    QDBusMessage nested;
    // The hook runs inside UpdateAllMaps and clears itself first, so it fires only once.
    host.onRepaint = [&] {
        host.onRepaint = nullptr;
        nested = App("HideVehicle");
        // The vehicle is shown after the nested call, so a Hide deferred rather than refused would
        // leave it unset by the end.
        gps.gps.Vehicle().Show(1, 2, 3, 0);
    };
    const QDBusMessage first = App("UpdateAllMaps");
    EXPECT_EQ(first.type(), QDBusMessage::ReplyMessage) << "the first completes";
    // The nested call is refused with the program's own Busy error, while the outer call still
    // completes.
    EXPECT_EQ(nested.errorName(), "Drel.Error.Busy");
    EXPECT_TRUE(gps.gps.Vehicle().IsSet()) << "the nested call did nothing";
    EXPECT_EQ(App("HideVehicle").type(), QDBusMessage::ReplyMessage);
    EXPECT_FALSE(gps.gps.Vehicle().IsSet());
}

// Message boxes that stay until the person comes back, who does so only
// once the caller has gone.
class CBoxesLeftOpen : public CScriptedUserServices {
public:
    // The bus is held by reference and must outlive this object, as the fixture's bus does.
    explicit CBoxesLeftOpen(const CPrivateBus& bus) : m_bus(bus) {}
    int MessageBox(const std::string& text, unsigned type, unsigned helpId) override
    {
        // The box blocks until the calling program has disconnected, so a server that waited for
        // the box before replying would never answer.
        m_bus.WaitUntilTheCallerHasGone();
        return CScriptedUserServices::MessageBox(text, type, helpId);
    }

private:
    const CPrivateBus& m_bus;
};

TEST_F(AutomationServerTest, ACallThatMeetsAMessageAnswersWithoutWaitingForThePerson)
{
    CGpsFolders folders;
    // COM127 is mapped to a file that does not exist, so opening port 127 fails and reports it in
    // a message.
    CAppProfile::Instance().WriteString("SerialPorts", "COM127", folders.dir.File("no such device"));
    CBoxesLeftOpen person(bus);
    int asked = 0;
    // The repaint asks a yes-or-no question and then shows an information box with help id 7.
    host.onRepaint = [&] {
        asked = AppMessageBox("Ar tikrai?", MB_YESNO | MB_ICONQUESTION);
        AppMessageBox("Perpie\xF0ta", MB_OK | MB_ICONINFORMATION, 7);
    };
    const struct {
        const char* member;
        QVariantList arguments;
        QVariant result;
        std::vector<std::string> told;
    } cases[] = {
        {"OpenSerialPort", {QVariant::fromValue<short>(127)}, false, {"Unable to open COM127 port"}},
        // A question gets the answer of a run without a user and is not shown afterwards.
        {"UpdateAllMaps", {}, QVariant(), {"Perpie\xF0ta"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        person.messages.clear();
        // The second call comes from the same program right after the first, which proves the
        // server is free again before any box is dismissed.
        const std::vector<QDBusMessage> replies
            = bus.CallFromAnotherProgram({AppCall(c.member, c.arguments), AppCall("SendMessage", {99, 0, 0})});
        EXPECT_EQ(replies[0].type(), QDBusMessage::ReplyMessage) << replies[0].errorName().toStdString();
        EXPECT_EQ(Result(replies[0]), c.result);
        EXPECT_EQ(replies[1].type(), QDBusMessage::ReplyMessage) << "the next call is served: "
                                                                 << replies[1].errorName().toStdString();
        EXPECT_EQ(Result(replies[1]), QVariant(0));
        // What the call told reaches the person afterwards.
        RunEventsUntil([&] { return person.messages.size() >= c.told.size(); });
        RunPostedEvents();
        std::vector<std::string> told;
        for (const CScriptedUserServices::Message& message : person.messages)
            told.push_back(message.text);
        EXPECT_EQ(told, c.told);
    }
    // The question got IDNO without being shown; only the information box reached the person, with
    // its type and help id intact.
    EXPECT_EQ(asked, IDNO);
    EXPECT_EQ(person.messages.front().helpId, 7u);
    EXPECT_EQ(person.messages.front().type, MB_OK | MB_ICONINFORMATION);
}

TEST_F(AutomationServerTest, EnsureVisibleRefusesWhatShowVehicleRefuses)
{
    // bestMap records each extent the server asks the best-map lookup for.
    CRecordingBestMap bestMap;
    const QVariant course = QVariant::fromValue<short>(90), follow = QVariant::fromValue<short>(0);
    const struct {
        double longitude, latitude;
        bool onEarth;
    } positions[] = {
        {1e9, 1e9, false},
        {180.5, 54, false},
        {-180.5, 54, false},
        {25, 90.5, false},
        {25, -90.5, false},
        {1e9, 54, false},
        {25, 1e9, false},
        {180, 90, true},
        {-180, -90, true},
        {25, 54, true},
    };
    size_t asked = 0;
    for (const auto& p : positions) {
        SCOPED_TRACE(testing::Message() << p.longitude << " " << p.latitude);
        const QDBusMessage vehicle = App("ShowVehicle", {p.longitude, p.latitude, course, follow});
        // ShowVehicle is accepted exactly when the point lies within ±180 and ±90, the edges
        // included.
        EXPECT_EQ(vehicle.type() == QDBusMessage::ReplyMessage, p.onEarth);
        for (const bool second : {false, true}) {
            QVariantList corners = {25.0, 54.0, 26.0, 55.0};
            // The position is put into the first corner and then into the second, and each must be
            // refused or accepted just as ShowVehicle was.
            corners[second ? 2 : 0] = p.longitude;
            corners[second ? 3 : 1] = p.latitude;
            const QDBusMessage visible = App("EnsureVisible", corners);
            EXPECT_EQ(visible.type(), vehicle.type()) << "corner " << second;
            EXPECT_EQ(visible.errorName().toStdString(), vehicle.errorName().toStdString());
            EXPECT_EQ(visible.errorMessage().toStdString(), vehicle.errorMessage().toStdString());
            // Each position on the earth makes two EnsureVisible calls, both expected to reach the
            // lookup, so the three such positions give 6.
            asked += p.onEarth ? 1 : 0;
        }
    }
    EXPECT_EQ(bestMap.extents.size(), asked) << "only places on the earth are looked for";
}

TEST_F(AutomationServerTest, ASecondInstanceRegistersNothing)
{
    CFakeAutomationHost otherHost;
    CAutomationServer second(otherHost);
    // The second server cannot register while the first holds the names on the bus.
    EXPECT_FALSE(second.Register(bus.Address()));
    EXPECT_FALSE(second.IsRegistered());
    // The first still serves.
    EXPECT_EQ(App("UpdateAllMaps").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(host.repaints, 1);

    server.Unregister();
    // Once the first server is unregistered, the second registers and serves calls through its own
    // host.
    EXPECT_TRUE(second.Register(bus.Address()));
    EXPECT_EQ(App("UpdateAllMaps").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(otherHost.repaints, 1);
}

TEST(AutomationWithoutBusTest, NoBusRegistersNothing)
{
    NeedGuiApplication();
    CFakeAutomationHost host;
    CAutomationServer server(host);
    CTempDir dir;
    // A socket path in an empty temporary folder has no bus behind it, so registering fails.
    EXPECT_FALSE(server.Register("unix:path=" + dir.File("no-bus")));
    EXPECT_FALSE(server.IsRegistered());
}

} // namespace
