// fuzz-deps: drel_gps
// Feeds bytes to the GPS receiver as its serial reader would: the first
// byte, plus one, is the size of the reads, the rest what the device sent. The
// receiver must use up every finished line, hold less than it can, and keep
// a fix of sound values; below the receive capacity the reads' size must not
// change the fix the whole text gives.
#include "fuzz/FuzzSupport.h"
#include "gps/GpsReceiver.h"
#include "platform/AppProfile.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

class CFedReceiver : public CGpsReceiver {
public:
    void Feed(std::string_view text, size_t readSize)
    {
        for (size_t at = 0; at < text.size(); at += readSize) {
            const std::string_view chunk = text.substr(at, readSize);
            ReceiveChunk(chunk.data(), chunk.size());
            const std::string_view held = ReceivedText();
            if (held.find('\r') != std::string_view::npos || held.size() >= kReceiveCapacity)
                __builtin_trap();
        }
    }
    GpsFix Fix() const
    {
        GpsFix fix;
        GetFix(fix);
        return fix;
    }
};

void CheckFix(const GpsFix& fix)
{
    if (fix.HasPosition() && !(std::fabs(fix.latitude) <= 90 && std::fabs(fix.longitude) <= 180))
        __builtin_trap();
    if (!(std::isfinite(fix.speed) && fix.speed >= 0 && std::isfinite(fix.course) && fix.course >= 0))
        __builtin_trap();
    if (fix.satellites < -1 || fix.satellites >= 1000 || fix.ggaTime < -1 || fix.ggaTime > 240000)
        __builtin_trap();
    FormatFixTime(fix.time, "%Y-%m-%d %H:%M:%S", 3);
}

bool SameFix(const GpsFix& a, const GpsFix& b)
{
    return std::memcmp(&a.longitude, &b.longitude, sizeof a.longitude) == 0 &&
           std::memcmp(&a.latitude, &b.latitude, sizeof a.latitude) == 0 && a.time == b.time &&
           a.ggaTime == b.ggaTime && a.speed == b.speed && a.course == b.course && a.satellites == b.satellites &&
           a.valid == b.valid;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const bool profiled = [] {
        QuietFileServices();
        CAppProfile::Instance().SetFilePathForTesting(FuzzFolder("drel-nmea-fuzz") + "Drel.ini");
        return true;
    }();
    (void)profiled;
    const size_t readSize = 1u + data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    CFedReceiver chunked;
    chunked.Feed(text, readSize);
    CheckFix(chunked.Fix());
    if (text.size() < CSerialPort::kReceiveCapacity) {
        CFedReceiver whole;
        whole.Feed(text, text.size());
        if (!SameFix(whole.Fix(), chunked.Fix()))
            __builtin_trap();
    }
    return 0;
}
