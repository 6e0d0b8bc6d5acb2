#pragma once

#include "mapdoc/NameFolding.h"

#include <sstream>
#include <string>
#include <vector>

// Name lists as one line for comparing: "text:record" of every entry, and
// records, each apart by a blank.
inline std::string ShownEntries(const std::vector<CNameEntry>& entries)
{
    std::ostringstream out;
    for (const CNameEntry& entry : entries)
        out << (out.tellp() > 0 ? " " : "") << entry.text << ':' << entry.record;
    return out.str();
}

inline std::string JoinedRecords(const std::vector<int32_t>& records)
{
    std::ostringstream out;
    for (const int32_t record : records)
        out << (out.tellp() > 0 ? " " : "") << record;
    return out.str();
}
