/*
 * Hands the main window's open, close and fix requests to the held receiver: it is opened for
 * reading only, and its last raw fix comes back converted to a position.
 */
#include "gps/GpsReceiverPort.h"

#include "platform/SerialDevice.h"

bool CGpsReceiverPort::Open(IMessageWindow& window, unsigned message)
{
    return m_receiver.Open(&window, message, GENERIC_READ);
}

void CGpsReceiverPort::Close()
{
    m_receiver.Close();
}

bool CGpsReceiverPort::IsOpen() const
{
    return m_receiver.IsOpen();
}

bool CGpsReceiverPort::IsReading() const
{
    return m_receiver.IsOpen() && m_receiver.IsReaderRunning();
}

CGpsPosition CGpsReceiverPort::GetLastFix() const
{
    GpsFix fix;
    m_receiver.GetFix(fix);
    return PositionFromFix(fix);
}
