#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal, Ctrl+C) reach
// the event loop as a call of the handler given, so that the program ends
// as its own Exit ends it and may still be refused. The signal handler
// only writes a byte into a pipe: nothing else is safe in a signal
// handler. One object a process; the signals' earlier handlers come back
// when it goes.
class CEndSignals : public QObject {
public:
    explicit CEndSignals(std::function<void()> onSignal);
    ~CEndSignals() override;
    CEndSignals(const CEndSignals&) = delete;
    CEndSignals& operator=(const CEndSignals&) = delete;

private:
    void Drain();

    std::function<void()> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};
