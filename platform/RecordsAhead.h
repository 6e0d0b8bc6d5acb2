#pragma once

#include <cstdint>
#include <string>

// A writer that sends the records of one file ahead of the records of
// another that make them count (a layer's attribute records before its
// geometry records) notes beside the file how many it sends, before it
// sends them, and forgets the note once both are written. A program that
// ended between the two left at most the noted records: the next writer
// takes back those, and nothing beyond them. No note, one cut short, or
// one of a file since replaced (a pack) allows nothing. The layer's own
// files are not touched.
bool NoteRecordsAhead(const std::string& path, int64_t from, int64_t count);
// The records from..from+count a note beside path allows to take back.
bool FindRecordsAhead(const std::string& path, int64_t& from, int64_t& count);
void ForgetRecordsAhead(const std::string& path);
