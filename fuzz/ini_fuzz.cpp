// fuzz-deps: drel_platform
// Reads bytes as an ini file from disk and asks it for every key it holds,
// as text, number and binary structure. What it read is changed by one key
// in its first section and written; the text written must read back to the
// same sections, keys and values, the changed key among them, and must
// write again the very same text.
#include "fuzz/FuzzSupport.h"
#include "platform/IniFile.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

Entries AllEntries(const CIniFile& ini)
{
    Entries all;
    for (const std::string& section : ini.SectionNames())
        all.emplace_back(section, ini.SectionEntries(section));
    return all;
}

void AskEveryKey(const CIniFile& ini)
{
    unsigned char buffer[9];
    for (const std::string& section : ini.SectionNames()) {
        if (!ini.HasSection(section))
            __builtin_trap();
        for (const std::string& key : ini.KeyNames(section)) {
            if (!ini.HasKey(section, key))
                __builtin_trap();
            ini.GetInt(section, key, -1);
            if (ini.GetString(section, key, "", 80).size() > 79)
                __builtin_trap();
            for (size_t size = 0; size < sizeof buffer; ++size)
                ini.GetStruct(section, key, buffer, size);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietFileServices();
    const std::string path = FuzzFolder("drel-ini-fuzz") + "Drel.ini";
    WriteFuzzFile(path, data, size);
    CIniFile ini(path);
    if (!ini.Load())
        return 0;
    AskEveryKey(ini);

    // One key set: in the first section, the first key it holds, else a new one.
    const std::vector<std::string> sections = ini.SectionNames();
    const std::string section = sections.empty() ? "Fuzz" : sections.front();
    const std::vector<std::string> keys = ini.KeyNames(section);
    const std::string key = keys.empty() ? "Key" : keys.front();
    ini.SetString(section, key, "set 1");
    if (ini.GetString(section, key) != "set 1")
        __builtin_trap();

    // What a save writes, read back (the disk left out: a save syncs it).
    const std::string written = ini.ToText();
    CIniFile again;
    again.LoadFromText(written);
    if (AllEntries(again) != AllEntries(ini) || again.GetString(section, key) != "set 1" || again.ToText() != written)
        __builtin_trap();
    return 0;
}
