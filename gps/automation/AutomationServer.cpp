/*
 * Publishes the program's application and radio objects on D-Bus with the Qt D-Bus module. Each
 * object path gets a CAutomationObject, a QDBusVirtualObject holding tables of CMember and
 * CProperty entries whose lambdas call into the CApplication or CTxObj owned by CImpl.
 * handleMessage checks the caller's user id and the shared busy flag, then dispatches either to
 * the standard Properties interface or to a member by name and signature. Messages the call shows
 * are held, and the plain ones are replayed from the event loop after the reply is sent. Register
 * opens one named connection per service, registers its objects and requests its name; any failure
 * undoes everything through Unregister, which must run before the objects are freed.
 */
#include "gps/automation/AutomationServer.h"

#include "gps/automation/Application.h"
#include "gps/automation/AutomationHost.h"
#include "platform/QtText.h"
#include "platform/UserServices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTimer>
#include <QVariantMap>

#include <cmath>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

const QString kIntrospectable = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString kPeer = QStringLiteral("org.freedesktop.DBus.Peer");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// Standard D-Bus error names; callers match on these, so they stay exactly as the specification
// spells them.
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString kAccessDenied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
const QString kUnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
const QString kUnknownProperty = QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty");
const QString kUnknownInterface = QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface");
const QString kPropertyReadOnly = QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly");
const QString kNullObject = QStringLiteral("/");
// The error text that ShowVehicle and EnsureVisible return when a point fails IsOnEarth.
const QString kNotOnEarth = QStringLiteral("No position on the earth");

// Positions on the earth; map coordinates of any sane map; radii up to
// a thousand kilometres.
constexpr double kMaxLongitude = 180;
constexpr double kMaxLatitude = 90;
constexpr double kMaxCoordinate = 1e9;
constexpr double kMaxRadius = 1e6;

// One call at a time over both services: a call that pumps events must
// not run another underneath it.
bool g_busy = false;

// NaN and both infinities fail because isfinite is tested first; the limit is inclusive and
// symmetric, so Within(-180, 180) holds and Within(180.5, 180) does not.
bool Within(double value, double limit)
{
    return std::isfinite(value) && std::fabs(value) <= limit;
}

// Longitude must lie in [-180, 180] and latitude in [-90, 90], both ends included.
bool IsOnEarth(double longitude, double latitude)
{
    return Within(longitude, kMaxLongitude) && Within(latitude, kMaxLatitude);
}

bool Finite(double value)
{
    return std::isfinite(value);
}

// Wraps the standard InvalidArgs error around a text that says what the caller got wrong.
QDBusMessage InvalidArguments(const QDBusMessage& call, const QString& why)
{
    return call.createErrorReply(kInvalidArgs, why);
}

// A member of an interface: its D-Bus types and what it does with the
// arguments (checked against the input signature before).
struct CMember {
    // Members are matched by this name alone, and the first entry with the name wins.
    QString name;
    // Each character is one argument: introspect splits the string per character, and Dispatch
    // compares it whole with the call's signature, so only one-letter basic types fit here.
    QString in; // argument types
    QString out; // result type, empty for none
    // Read by index alongside in; a missing name becomes an empty string through value(i).
    QStringList argNames;
    // Runs only after Dispatch has matched the signature, so it may index args without range
    // checks.
    std::function<QDBusMessage(const QDBusMessage& call, const QVariantList& args)> run;
};

// A property: its type, what it reads, and for writable ones what a write does.
struct CProperty {
    QString name;
    QString type;
    // Also used by GetAll, so it must not fail for any property.
    std::function<QVariant()> get;
    // Empty: refused as read-only. Gets the value of the property's type.
    std::function<QString(const QVariant& value)> set; // an error text, empty when taken
};

// One argument element of the introspection XML; the name and type are inserted as given.
QString ArgXml(const QString& name, const QString& type, const QString& direction)
{
    return QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"%3\"/>\n").arg(name, type, direction);
}

// The variant's value when it carries the D-Bus type.
bool HasType(const QVariant& value, const QString& type)
{
    // Compares Qt meta type ids, so no conversion is accepted: an Int sent for a "d" property is
    // refused. Any letter not listed here, such as "o", refuses every value.
    const int id = value.metaType().id();
    if (type == QLatin1String("d"))
        return id == QMetaType::Double;
    if (type == QLatin1String("b"))
        return id == QMetaType::Bool;
    if (type == QLatin1String("i"))
        return id == QMetaType::Int;
    if (type == QLatin1String("n"))
        return id == QMetaType::Short;
    if (type == QLatin1String("s"))
        return id == QMetaType::QString;
    return false;
}

} // namespace

// State shared by every object of the server: the application and the two radio objects the
// lambdas point into, the expected user id, the bus records and the objects themselves.
class CAutomationServer::CImpl {
public:
    explicit CImpl(IAutomationHost& host) : application(host) {}

    // Asks the bus daemon for the Unix user id behind the sender's unique name. The answer is no
    // when the connection has no bus interface or the reply is invalid.
    bool CallerAllowed(const QDBusMessage& call, const QDBusConnection& connection) const
    {
        QDBusConnectionInterface* bus = connection.interface();
        if (!bus)
            return false;
        const QDBusReply<uint> uid = bus->serviceUid(call.service());
        return uid.isValid() && uid.value() == ownUid;
    }

    // What calls told the user is shown from here; gone with the server.
    QObject messageContext;
    CApplication application;
    CTxObj transmitter{RadioRole::kTransmitter};
    CTxObj receiver{RadioRole::kReceiver};
    // The process's real user id, read once at construction; SetOwnUidForTesting replaces it.
    unsigned ownUid = ::getuid();
    // One connection per service: its name, the service name it actually obtained (empty when not
    // obtained) and the paths that were actually registered. Unregister undoes exactly these.
    struct CBus {
        QString connectionName;
        QString service;
        std::vector<QString> paths;
    };
    std::vector<CBus> buses;
    // registerVirtualObject takes a plain pointer without ownership, so the objects are kept here
    // and must outlive their registration; they are declared after the application and radio
    // objects their lambdas refer to, so they are destroyed first.
    std::vector<std::unique_ptr<QDBusVirtualObject>> objects;
};

namespace {

// One object of the services: its interface's methods and properties,
// behind the caller check and the one-call-at-a-time guard.
class CAutomationObject : public QDBusVirtualObject {
public:
    CAutomationObject(CAutomationServer::CImpl& server, QString interfaceName) :
        m_server(server),
        m_interface(std::move(interfaceName))
    {
    }

    void AddMethod(CMember member) { m_members.push_back(std::move(member)); }
    void AddProperty(CProperty property) { m_properties.push_back(std::move(property)); }

    // Builds the fragment for this object's single interface. Each character of a member's in
    // string becomes an in argument, a non-empty out becomes an out argument named result, and a
    // property with a setter is marked readwrite.
    QString introspect(const QString&) const override
    {
        QString xml = QStringLiteral("  <interface name=\"%1\">\n").arg(m_interface);
        for (const CMember& member : m_members) {
            xml += QStringLiteral("    <method name=\"%1\">\n").arg(member.name);
            for (qsizetype i = 0; i < member.in.size(); ++i)
                xml += ArgXml(member.argNames.value(i), member.in.mid(i, 1), QStringLiteral("in"));
            if (!member.out.isEmpty())
                xml += ArgXml(QStringLiteral("result"), member.out, QStringLiteral("out"));
            xml += QStringLiteral("    </method>\n");
        }
        for (const CProperty& property : m_properties)
            xml += QStringLiteral("    <property name=\"%1\" type=\"%2\" access=\"%3\"/>\n")
                       .arg(property.name, property.type,
                           property.set ? QStringLiteral("readwrite") : QStringLiteral("read"));
        xml += QStringLiteral("  </interface>\n");
        return xml;
    }

    // Returning true tells Qt the message was handled. Returning false for non-call messages and
    // for the Introspectable and Peer interfaces lets the library answer those itself.
    bool handleMessage(const QDBusMessage& call, const QDBusConnection& connection) override
    {
        if (call.type() != QDBusMessage::MethodCallMessage)
            return false;
        // What the bus library answers itself.
        if (call.interface() == kIntrospectable || call.interface() == kPeer)
            return false;
        QDBusMessage reply;
        // Plain OK messages collected during the call, to be shown only after the reply has gone
        // out.
        std::vector<CHeldMessages::Message> told;
        // The caller check runs before the busy check, so a foreign caller is refused even while a
        // call is running.
        if (!m_server.CallerAllowed(call, connection)) {
            reply = call.createErrorReply(kAccessDenied, QStringLiteral("Only the program's own user may call it."));
        } else if (g_busy) {
            reply = call.createErrorReply(
                QString::fromLatin1(CAutomationServer::kBusyError), QStringLiteral("Another call is running."));
        } else {
            // The flag is file-global and therefore shared by both services. A call that pumps
            // events and lets another message reach handleMessage gives that nested call the busy
            // error rather than running it inside the first.
            g_busy = true;
            {
                // No call waits on a person: a question gets the answer of
                // a run without a user, and what the call tells shows once
                // its caller has the answer.
                CHeldMessages held;
                reply = Dispatch(call);
                // Only MB_OK messages are replayed; questions already got their no-user answers
                // inside the held scope.
                for (const CHeldMessages::Message& message : held.Messages())
                    if ((message.type & MB_TYPEMASK) == MB_OK)
                        told.push_back(message);
            }
            g_busy = false;
        }
        // A call sent without wanting a reply still runs and still has its messages shown.
        if (call.isReplyRequired())
            connection.send(reply);
        if (!told.empty())
            QTimer::singleShot(0, &m_server.messageContext, [told] {
                for (const CHeldMessages::Message& message : told)
                    AppMessageBox(message.text, message.type, message.helpId);
            });
        return true;
    }

private:
    // Properties calls go to DispatchProperties first. An empty interface name is accepted and
    // matched by member name alone. A wrong signature returns the expected one, for example
    // "ShowVehicle takes (ddnn)".
    QDBusMessage Dispatch(const QDBusMessage& call)
    {
        if (call.interface() == kProperties)
            return DispatchProperties(call);
        if (!call.interface().isEmpty() && call.interface() != m_interface)
            return call.createErrorReply(kUnknownInterface, QStringLiteral("No interface %1").arg(call.interface()));
        for (const CMember& member : m_members) {
            if (member.name != call.member())
                continue;
            if (call.signature() != member.in)
                return InvalidArguments(call, QStringLiteral("%1 takes (%2)").arg(member.name, member.in));
            return member.run(call, call.arguments());
        }
        return call.createErrorReply(kUnknownMethod, QStringLiteral("No method %1").arg(call.member()));
    }

    // Linear search; the first property with the name wins.
    const CProperty* FindProperty(const QString& name) const
    {
        for (const CProperty& property : m_properties)
            if (property.name == name)
                return &property;
        return nullptr;
    }

    // Get needs "ss", Set "ssv" and GetAll "s", so args.at(1) and args.at(2) exist once the
    // signature matches. An empty interface argument is accepted, as Dispatch does.
    QDBusMessage DispatchProperties(const QDBusMessage& call)
    {
        const QVariantList args = call.arguments();
        const QString member = call.member();
        const QString expected = member == QLatin1String("Get") ? QStringLiteral("ss")
            : member == QLatin1String("Set")                    ? QStringLiteral("ssv")
            : member == QLatin1String("GetAll")                 ? QStringLiteral("s")
                                                                : QString();
        if (expected.isEmpty())
            return call.createErrorReply(kUnknownMethod, QStringLiteral("No method %1").arg(member));
        if (call.signature() != expected)
            return InvalidArguments(call, QStringLiteral("%1 takes (%2)").arg(member, expected));
        const QString interfaceName = args.at(0).toString();
        if (!interfaceName.isEmpty() && interfaceName != m_interface)
            return call.createErrorReply(kUnknownInterface, QStringLiteral("No interface %1").arg(interfaceName));
        if (member == QLatin1String("GetAll")) {
            QVariantMap all;
            for (const CProperty& property : m_properties)
                all.insert(property.name, property.get());
            // GetAll answers a name-to-variant map with every property, each read through its
            // getter.
            return call.createReply(QVariant::fromValue(all));
        }
        const CProperty* property = FindProperty(args.at(1).toString());
        if (!property)
            return call.createErrorReply(kUnknownProperty, QStringLiteral("No property %1").arg(args.at(1).toString()));
        if (member == QLatin1String("Get"))
            return call.createReply(QVariant::fromValue(QDBusVariant(property->get())));
        // Read-only is checked before the value's type, so a write to a property without a setter
        // always gets PropertyReadOnly.
        if (!property->set)
            return call.createErrorReply(kPropertyReadOnly, QString::fromLatin1(CAutomationServer::kReadOnlyText));
        // The value arrives wrapped in a D-Bus variant and is unwrapped before its exact type is
        // checked.
        const QVariant value = qvariant_cast<QDBusVariant>(args.at(2)).variant();
        if (!HasType(value, property->type))
            return InvalidArguments(call, QStringLiteral("%1 is of type %2").arg(property->name, property->type));
        const QString refused = property->set(value);
        if (!refused.isEmpty())
            return InvalidArguments(call, refused);
        return call.createReply();
    }

    CAutomationServer::CImpl& m_server;
    QString m_interface;
    std::vector<CMember> m_members;
    std::vector<CProperty> m_properties;
};

// The application object's methods forward to the CApplication in CImpl. The lambdas capture it by
// reference, which stays valid because the objects live in the same CImpl and are freed before it.
std::unique_ptr<CAutomationObject> MakeApplicationObject(CAutomationServer::CImpl& server)
{
    auto object = std::make_unique<CAutomationObject>(server, QString::fromLatin1(CAutomationServer::kService));
    CApplication& app = server.application;
    object->AddMethod({"UpdateAllMaps", "", "", {}, [&app](const QDBusMessage& call, const QVariantList&) {
                           app.UpdateAllMaps();
                           return call.createReply();
                       }});
    // Course and follow travel as 16-bit integers ("n"); the position is checked before the
    // application sees it.
    object->AddMethod({"ShowVehicle", "ddnn", "", {"longitude", "latitude", "course", "follow"},
        [&app](const QDBusMessage& call, const QVariantList& a) {
            const double longitude = a[0].toDouble(), latitude = a[1].toDouble();
            if (!IsOnEarth(longitude, latitude))
                return InvalidArguments(call, kNotOnEarth);
            app.ShowVehicle(longitude, latitude, a[2].value<qint16>(), a[3].value<qint16>());
            return call.createReply();
        }});
    object->AddMethod({"HideVehicle", "", "", {}, [&app](const QDBusMessage& call, const QVariantList&) {
                           app.HideVehicle();
                           return call.createReply();
                       }});
    // The reply is the application's boolean result for opening that port.
    object->AddMethod({"OpenSerialPort", "n", "b", {"port"}, [&app](const QDBusMessage& call, const QVariantList& a) {
                           return call.createReply(app.OpenSerialPort(a[0].value<qint16>()));
                       }});
    object->AddMethod({"CloseSerialPort", "", "", {}, [&app](const QDBusMessage& call, const QVariantList&) {
                           app.CloseSerialPort();
                           return call.createReply();
                       }});
    // Three 32-bit integers are passed through unchanged, and the application's integer result is
    // returned.
    object->AddMethod({"SendMessage", "iii", "i", {"code", "wParam", "lParam"},
        [&app](const QDBusMessage& call, const QVariantList& a) {
            return call.createReply(app.SendMessage(a[0].toInt(), a[1].toInt(), a[2].toInt()));
        }});
    object->AddMethod({"EnsureVisible", "dddd", "b", {"x1", "y1", "x2", "y2"},
        [&app](const QDBusMessage& call, const QVariantList& a) {
            const double x1 = a[0].toDouble(), y1 = a[1].toDouble(), x2 = a[2].toDouble(), y2 = a[3].toDouble();
            // Both corners are checked as longitude and latitude pairs, x being the longitude.
            if (!IsOnEarth(x1, y1) || !IsOnEarth(x2, y2))
                return InvalidArguments(call, kNotOnEarth);
            return call.createReply(app.EnsureVisible(x1, y1, x2, y2));
        }});
    object->AddMethod(
        {"GetNearestStreet", "ddd", "s", {"x", "y", "radius"}, [&app](const QDBusMessage& call, const QVariantList& a) {
             const double x = a[0].toDouble(), y = a[1].toDouble(), radius = a[2].toDouble();
             // Map coordinates are only bounded in magnitude, at 1e9.
             if (!Within(x, kMaxCoordinate) || !Within(y, kMaxCoordinate))
                 return InvalidArguments(call, QStringLiteral("Coordinates out of range"));
             // Written negated so NaN is refused too, since every comparison with NaN is false; a
             // radius of 0 is refused, and 1e6 is still accepted.
             if (!(radius > 0 && radius <= kMaxRadius))
                 return InvalidArguments(call, QStringLiteral("Radius out of range"));
             return call.createReply(ToQString(app.GetNearestStreet(x, y, radius)));
         }});
    return object;
}

// The radio service's application object. Transmitter and Receiver give the paths Register uses
// for the two CTxObj objects, and Coverage and Profile give "/". PropModel reads as an empty
// string and accepts any string written, keeping nothing. Its methods check their numbers and then
// return fixed answers.
std::unique_ptr<CAutomationObject> MakeRadioObject(CAutomationServer::CImpl& server)
{
    auto object = std::make_unique<CAutomationObject>(server, QString::fromLatin1(CAutomationServer::kRadioService));
    // Makes a getter that returns the string literal as an object path; the pointer refers to a
    // literal, so capturing it is enough.
    const auto path = [](const char* value) {
        return [value] { return QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(value))); };
    };
    object->AddProperty({"Transmitter", "o", path("/Transmitter"), {}});
    object->AddProperty({"Receiver", "o", path("/Receiver"), {}});
    object->AddProperty(
        {"PropModel", "s", [] { return QVariant(QString()); }, [](const QVariant&) { return QString(); }});
    object->AddProperty({"Coverage", "o", path("/"), {}});
    object->AddProperty({"Profile", "o", path("/"), {}});
    object->AddMethod({"GetSiteElevation", "dd", "d", {"x", "y"}, [](const QDBusMessage& call, const QVariantList& a) {
                           if (!Finite(a[0].toDouble()) || !Finite(a[1].toDouble()))
                               return InvalidArguments(call, QStringLiteral("Coordinates out of range"));
                           return call.createReply(0.0);
                       }});
    object->AddMethod(
        {"RedrawMap", "", "", {}, [](const QDBusMessage& call, const QVariantList&) { return call.createReply(); }});
    // Both names get the same lambda: a finite value is answered with true, anything else with
    // InvalidArgs.
    for (const char* name : {"FindTxPosition", "FindRxPosition"})
        object->AddMethod({name, "d", "b", {"value"}, [](const QDBusMessage& call, const QVariantList& a) {
                               if (!Finite(a[0].toDouble()))
                                   return InvalidArguments(call, QStringLiteral("Not a number"));
                               return call.createReply(true);
                           }});
    return object;
}

// One property per entry of CTxObj::kProperties, typed by its kind. Getters and setters hold tx by
// reference and the field by value, so the transmitter and receiver objects reach their own
// CTxObj.
std::unique_ptr<CAutomationObject> MakeTxObject(CAutomationServer::CImpl& server, CTxObj& tx)
{
    auto object = std::make_unique<CAutomationObject>(server, QString::fromLatin1(CAutomationServer::kTxInterface));
    for (const CTxObj::CProperty& property : CTxObj::kProperties) {
        const RadioField field = property.field;
        switch (property.kind) {
        case CTxObj::Kind::kDouble:
            object->AddProperty({property.name, "d", [&tx, field] { return QVariant(tx.GetDouble(field)); },
                [&tx, field](const QVariant& value) {
                    // Only doubles are checked; NaN and infinities are refused before they reach
                    // tx.
                    if (!Finite(value.toDouble()))
                        return QStringLiteral("Not a number");
                    tx.SetDouble(field, value.toDouble());
                    return QString();
                }});
            break;
        case CTxObj::Kind::kBoolean:
            object->AddProperty({property.name, "b", [&tx, field] { return QVariant(tx.GetBoolean(field)); },
                [&tx, field](const QVariant& value) {
                    tx.SetBoolean(field, value.toBool());
                    return QString();
                }});
            break;
        case CTxObj::Kind::kLong:
            object->AddProperty({property.name, "i", [&tx, field] { return QVariant(tx.GetLong(field)); },
                [&tx, field](const QVariant& value) {
                    tx.SetLong(field, value.toInt());
                    return QString();
                }});
            break;
        case CTxObj::Kind::kString:
            object->AddProperty({property.name, "s", [&tx, field] { return QVariant(ToQString(tx.GetString(field))); },
                [&tx, field](const QVariant& value) {
                    tx.SetString(field, FromQString(value.toString()));
                    return QString();
                }});
            break;
        }
    }
    return object;
}

// Qt connection names are process-wide, and connectToBus with a name already in use hands back
// that connection. The counter gives every Register fresh names: the first Register uses 1 and 2,
// the next 3 and 4.
int g_connectionCount = 0;

} // namespace

CAutomationServer::CAutomationServer(IAutomationHost& host) : m_impl(std::make_unique<CImpl>(host)) {}

// Unregistering first stops the bus from routing calls to objects that CImpl is about to free.
CAutomationServer::~CAutomationServer()
{
    Unregister();
}

void CAutomationServer::SetOwnUidForTesting(unsigned uid)
{
    m_impl->ownUid = uid;
}

// A failed Register ends in Unregister, which clears the records, so this holds only after a
// complete Register.
bool CAutomationServer::IsRegistered() const
{
    return !m_impl->buses.empty();
}

// Starts from nothing registered. The objects are built before any connection is made, and each
// service's objects are registered on that service's own connection.
bool CAutomationServer::Register(const std::string& busAddress)
{
    Unregister();
    struct CObject {
        const char* path;
        std::unique_ptr<CAutomationObject> object;
    };
    struct CService {
        const char* name;
        std::vector<CObject> objects;
    };
    std::vector<CService> services;
    services.push_back({kService, {}});
    services.back().objects.push_back({"/Application", MakeApplicationObject(*m_impl)});
    services.push_back({kRadioService, {}});
    services.back().objects.push_back({"/Application", MakeRadioObject(*m_impl)});
    services.back().objects.push_back({"/Transmitter", MakeTxObject(*m_impl, m_impl->transmitter)});
    services.back().objects.push_back({"/Receiver", MakeTxObject(*m_impl, m_impl->receiver)});

    // A connection of its own for each service, so each one shows only its
    // objects.
    for (CService& service : services) {
        const QString connectionName = QStringLiteral("drel-automation-%1").arg(++g_connectionCount);
        // An empty address means the session bus; otherwise the text is taken as a D-Bus address.
        QDBusConnection connection = busAddress.empty()
            ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)
            : QDBusConnection::connectToBus(QString::fromStdString(busAddress), connectionName);
        CImpl::CBus bus{connectionName, QString(), {}};
        // connectToBus returns a connection object even when it fails, so it has to be tested. The
        // bus interface is needed both for registerService and for CallerAllowed.
        if (!connection.isConnected() || !connection.interface()) {
            // This connection has no bus record yet, so Unregister would not disconnect it; it is
            // closed here.
            QDBusConnection::disconnectFromBus(connectionName);
            Unregister();
            return false;
        }
        for (CObject& object : service.objects) {
            const QString path = QString::fromLatin1(object.path);
            // SingleNode serves only this path, with no child paths below it.
            if (connection.registerVirtualObject(path, object.object.get(), QDBusConnection::SingleNode))
                bus.paths.push_back(path);
            // The object is kept even if registering failed, so a partly registered service still
            // owns everything it built.
            m_impl->objects.push_back(std::move(object.object));
        }
        // DontQueueService fails at once when another process holds the name, instead of waiting
        // in line for it.
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply
            = connection.interface()->registerService(QString::fromLatin1(service.name),
                QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
        const bool taken = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
        if (taken)
            bus.service = QString::fromLatin1(service.name);
        const bool complete = taken && bus.paths.size() == service.objects.size();
        // The record is kept before the check so that Unregister releases whatever this connection
        // did obtain.
        m_impl->buses.push_back(std::move(bus));
        if (!complete) {
            Unregister();
            return false;
        }
    }
    return true;
}

// Paths and names are released on every connection before any is disconnected. The objects are
// destroyed last, after the bus no longer refers to them. With no records this only clears empty
// lists, so it can run any number of times.
void CAutomationServer::Unregister()
{
    for (const CImpl::CBus& bus : m_impl->buses) {
        // Constructing a QDBusConnection from a name looks up the connection that Register opened
        // under that name.
        QDBusConnection connection(bus.connectionName);
        for (const QString& path : bus.paths)
            connection.unregisterObject(path);
        if (!bus.service.isEmpty() && connection.interface())
            connection.interface()->unregisterService(bus.service);
    }
    for (const CImpl::CBus& bus : m_impl->buses)
        QDBusConnection::disconnectFromBus(bus.connectionName);
    m_impl->buses.clear();
    m_impl->objects.clear();
}
