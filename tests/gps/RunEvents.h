#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <functional>

// Runs this thread's events until the condition holds, however long that
// takes: a machine under load is slow, not wrong. The condition must be
// one that this thread's events (or a wake-up posted to it) change.
inline void RunEventsUntil(const std::function<bool()>& condition)
{
    while (!condition())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Runs this thread's events until those posted so far have run.
inline void RunPostedEvents()
{
    bool reached = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
    RunEventsUntil([&reached] { return reached; });
}
