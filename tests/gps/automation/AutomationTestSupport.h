/*
 * Test doubles and a bench for driving the automation server over a private D-Bus. The fake host
 * answers the server from public fields and counts repaint requests. The best-map recorder and the
 * radio records put themselves into process-wide slots when constructed and clear those slots when
 * destroyed, so each must outlive the calls that reach it. CAutomationBench builds the bus, a
 * replay GPS context, the fake host and a server over that host, then registers the server on the
 * bus. Its helpers call the application and radio objects and unwrap the replies.
 */
#pragma once

#include "gps/automation/Application.h"
#include "gps/automation/AutomationHost.h"
#include "gps/automation/AutomationServer.h"
#include "gps/automation/RadioRecords.h"
#include "shell/BestMapChoice.h"
#include "tests/gps/PrivateBus.h"
#include "tests/gps/ReplayTestSupport.h"

#include <QDBusObjectPath>
#include <QDBusVariant>

#include <functional>
#include <map>
#include <string>
#include <vector>

// The program as the automation sees it, answered from members.
class CFakeAutomationHost : public IAutomationHost {
public:
    CDrelView* GetActiveMapView() override { return active; }
    std::vector<CDrelDoc*> GetOpenMaps() override { return maps; }
    std::vector<std::string> GetLinkedMapPaths() override { return paths; }
    // Counts each repaint request before the optional hook runs, so a hook that reads `repaints`
    // already sees the current call included.
    void RepaintMapViews() override
    {
        ++repaints;
        if (onRepaint)
            onRepaint();
    }

    // Tests fill these fields directly; the getters above return the vectors by value.
    CDrelView* active = nullptr;
    std::vector<CDrelDoc*> maps;
    std::vector<std::string> paths;
    int repaints = 0;
    std::function<void()> onRepaint;
};

// The best-map choice, recording the extents asked for; installed for its
// lifetime.
class CRecordingBestMap : public IBestMapService {
public:
    // Puts this object into the process-wide best-map slot, and the destructor puts null back, so
    // it must outlive every call that reaches the service.
    CRecordingBestMap() { SetBestMapService(this); }
    ~CRecordingBestMap() override { SetBestMapService(nullptr); }
    bool OpenBestMapForExtent(const CMapRect& extent, int units, const std::string& ownPath, bool autoLoadOnly,
        bool convert, bool zoom) override
    {
        extents.push_back(extent);
        // Only whether an own path was given is kept, not the path itself. The hook runs after
        // both records are pushed, and the result is always true.
        asked.push_back({units, ownPath.empty(), autoLoadOnly, convert, zoom});
        if (onOpen)
            onOpen();
        return true;
    }

    // One entry per call, in the same order as `extents`.
    struct Ask {
        int units;
        bool noOwnMap, autoLoadOnly, convert, zoom;
    };
    std::vector<CMapRect> extents;
    std::vector<Ask> asked;
    std::function<void()> onOpen;
};

// The radio extension's records: one transmitter, receivers of which one
// is current; installed for its lifetime.
class CFakeRadioRecords : public IRadioRecords {
public:
    struct Record {
        std::map<RadioField, double> numbers;
        std::map<RadioField, std::string> texts;
    };

    CFakeRadioRecords() { SetRadioRecords(this); }
    ~CFakeRadioRecords() override { SetRadioRecords(nullptr); }

    // Each accessor resolves the role through Find and returns false, leaving the output
    // untouched, when no record matches.
    bool GetNumber(RadioRole role, RadioField field, double& value) override
    {
        Record* record = Find(role);
        // operator[] inserts a field that is missing, so reading an unset number gives 0.0 (and an
        // unset text gives an empty string) and adds the field to the record.
        if (record)
            value = record->numbers[field];
        return record != nullptr;
    }
    bool SetNumber(RadioRole role, RadioField field, double value) override
    {
        Record* record = Find(role);
        if (record)
            record->numbers[field] = value;
        return record != nullptr;
    }
    bool GetText(RadioRole role, RadioField field, std::string& text) override
    {
        Record* record = Find(role);
        if (record)
            text = record->texts[field];
        return record != nullptr;
    }
    bool SetText(RadioRole role, RadioField field, const std::string& text) override
    {
        Record* record = Find(role);
        if (record)
            record->texts[field] = text;
        return record != nullptr;
    }

    Record transmitter;
    std::vector<Record> receivers;
    // Chosen by the test; any value outside 0..size-1 makes every receiver call fail.
    int currentReceiver = 0;

private:
    // The transmitter always resolves. Any other role resolves to the current receiver: with two
    // receivers and currentReceiver 2, it returns null.
    Record* Find(RadioRole role)
    {
        if (role == RadioRole::kTransmitter)
            return &transmitter;
        if (currentReceiver < 0 || currentReceiver >= static_cast<int>(receivers.size()))
            return nullptr;
        return &receivers[static_cast<size_t>(currentReceiver)];
    }
};

// A private bus with the automation on it over the fake host, the main
// window's core and the GPS context.
class CAutomationBench {
public:
    // NeedGuiApplication comes first, then the GPS context is installed, and only then is the
    // server registered at the address of the bus member, which is already constructed. The
    // destructor undoes these steps in reverse.
    CAutomationBench()
    {
        NeedGuiApplication();
        SetGpsContext(&gps.gps);
        registered = server.Register(bus.Address());
    }
    ~CAutomationBench()
    {
        server.Unregister();
        SetGpsContext(nullptr);
    }

    // Sends through the bench's own bus and returns the reply or error message.
    QDBusMessage App(const char* member, const QVariantList& arguments = {})
    {
        return bus.Call("Drel.Application", "/Application", "Drel.Application", member, arguments);
    }
    // The call as another program would make it.
    static QDBusMessage AppCall(const char* member, const QVariantList& arguments = {})
    {
        // Only builds the message, for a caller that sends calls as another program would.
        return CPrivateBus::MakeCall("Drel.Application", "/Application", "Drel.Application", member, arguments);
    }
    QDBusMessage Radio(const char* path, const char* interface, const char* member, const QVariantList& arguments = {})
    {
        // Radio calls go to a different service name than App, on the path and interface the
        // caller gives.
        return bus.Call("DrelR.Application", path, interface, member, arguments);
    }
    QDBusMessage GetProperty(const char* path, const char* interface, const char* name)
    {
        // Uses the standard D-Bus Properties interface; its Get reply carries the value wrapped in
        // a variant, which Value unwraps.
        return Radio(path, "org.freedesktop.DBus.Properties", "Get", {interface, name});
    }
    QDBusMessage SetProperty(const char* path, const char* interface, const char* name, const QVariant& value)
    {
        // Properties.Set takes its value as a D-Bus variant, so the value is wrapped in
        // QDBusVariant rather than passed bare.
        return Radio(path, "org.freedesktop.DBus.Properties", "Set",
            {interface, name, QVariant::fromValue(QDBusVariant(value))});
    }
    // The value a property read gave; invalid after an error.
    static QVariant Value(const QDBusMessage& reply)
    {
        // Errors and empty replies give an invalid QVariant, so a failed read compares unequal to
        // any real value.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return qvariant_cast<QDBusVariant>(reply.arguments().at(0)).variant();
    }
    // Like Value but without unwrapping, for plain method results.
    static QVariant Result(const QDBusMessage& reply)
    {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().at(0);
    }

    CPrivateBus bus;
    CReplayBench gps;
    CFakeAutomationHost host;
    // Declared after host so that host exists when the server takes it.
    CAutomationServer server{host};
    bool registered = false;
};
