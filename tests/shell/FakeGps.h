/*
 * Test doubles for the GPS code: timers that record starts and stops instead of scheduling
 * anything, a receiver port whose open, reading and fix state the test sets, and hooks that write
 * each call as one line of text. The port and the hooks register themselves as the global ones
 * when constructed and unregister when destroyed, so a test declares them before the code under
 * test runs and afterwards compares what they recorded. Unregistering always sets the global to
 * null, so two instances of one kind should not be alive at once.
 */
#pragma once

#include "shell/GpsHooks.h"
#include "shell/GpsReceiverPort.h"
#include "shell/MainFrameCore.h"

#include <map>
#include <string>
#include <vector>

// Timers that only run when the test fires them.
class CFakeTimers : public ITimerHost {
public:
    void SetTimer(int id, int milliseconds) override
    {
        // Starting an id that is already running replaces its period and still counts as a start.
        running[id] = milliseconds;
        ++starts;
    }
    // Erasing an id that is not running does nothing.
    void KillTimer(int id) override { running.erase(id); }
    bool IsRunning(int id) const { return running.count(id) != 0; }

    std::map<int, int> running; // id -> period
    int starts = 0;
};

// A receiver port whose last fix the test sets; installed for its lifetime.
class CFakeReceiverPort : public IGpsReceiverPort {
public:
    CFakeReceiverPort() { SetGpsReceiverPort(this); }
    ~CFakeReceiverPort() override { SetGpsReceiverPort(nullptr); }

    bool Open(IMessageWindow& window, unsigned message) override
    {
        opened = &window;
        openMessage = message;
        // Setting opens to false makes the open fail and leaves the port closed; the window and
        // message are recorded either way.
        open = opens;
        return opens;
    }
    void Close() override
    {
        open = false;
        // Counted even when the port was not open.
        ++closes;
    }
    bool IsOpen() const override { return open; }
    bool IsReading() const override { return open && reading; }
    CGpsPosition GetLastFix() const override { return fix; }

    bool opens = true;
    bool open = false;
    bool reading = true; // false: the device hung up
    int closes = 0;
    IMessageWindow* opened = nullptr;
    unsigned openMessage = 0;
    CGpsPosition fix;
};

// Hooks that log what reached them; installed for their lifetime.
class CLoggingGpsHooks : public IGpsHooks {
public:
    CLoggingGpsHooks() { SetGpsHooks(this); }
    ~CLoggingGpsHooks() override { SetGpsHooks(nullptr); }

    // Each call appends one line, so the log shows the order of the calls.
    void RecordTrackFix(const CGpsPosition& fix) override { log.push_back("record " + Text(fix)); }
    void ShowFixInStatusWindow(const CGpsPosition& fix) override { log.push_back("status " + Text(fix)); }
    void ShowStatusWindow(bool show) override { log.push_back(show ? "show status" : "hide status"); }
    void CloseTrackReplay() override { log.push_back("close replay"); }
    void BeginTrail() override { log.push_back("new trail"); }
    void ShowTerminalText(uintptr_t port) override { log.push_back("terminal " + std::to_string(port)); }
    void OnEmulationTimer() override { log.push_back("emulation"); }
    void OnReplayTimer() override { log.push_back("replay timer"); }
    void GoToReplayPoint(int index) override { log.push_back("replay point " + std::to_string(index)); }
    int GetReplaySpeedFactor() override { return speedFactor; }
    void SetReplaySpeedFactor(int factor) override
    {
        speedFactor = factor;
        log.push_back("speed " + std::to_string(factor));
    }

    static std::string Text(const CGpsPosition& fix)
    {
        // The first six characters of the longitude written with six decimals: 24.123456 gives
        // "24.123" and -3.5 gives "-3.500"; without a position the text is "unset".
        return fix.HasPosition() ? std::to_string(fix.longitude).substr(0, 6) : "unset";
    }

    std::vector<std::string> log;
    int speedFactor = 1;
};
