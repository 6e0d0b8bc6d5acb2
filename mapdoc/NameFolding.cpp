/*
 * Handles name lists for searches. Entries are sorted by Lithuanian collation, and FoldEqualNames
 * then merges equal neighbouring texts into one entry, noting each merge as a kept/removed record
 * pair. CFoldedIndex is an open-addressing hash from kept records to their pairs; AppendFolded
 * follows it to list every record folded into an entry, and UnfoldNames uses that to expand a
 * folded list again. The remaining functions match a typed name against a list of texts.
 */
#include "mapdoc/NameFolding.h"

#include "mapdoc/SearchDialogs.h"
#include "platform/Codepage.h"
#include "platform/Collation.h"
#include "platform/UserServices.h"

#include <algorithm>

// Texts that compare equal keep their order, since sorting is stable.
bool NameEntryLess(const CNameEntry& a, const CNameEntry& b)
{
    return CompareLithuanian(a.text, b.text) < 0;
}

void SortNameEntries(std::vector<CNameEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), NameEntryLess);
}

void FoldEqualNames(std::vector<CNameEntry>& entries, CFoldedPairs* pairs)
{
    // Equal texts must already be adjacent, as after SortNameEntries; the match is exact, not by
    // collation. Example: entries with one text for records 1, 2, 3 leave record 1 and give the
    // pairs (2 keeps, 3 removed) then (1 keeps, 2 removed).
    if (entries.size() < 2)
        return;
    // From the end, so that each pair names the entry that stays after it.
    std::vector<CNameEntry> folded;
    folded.reserve(entries.size());
    folded.push_back(std::move(entries.back()));
    for (size_t i = entries.size() - 1; i-- > 0;) {
        if (entries[i].text == folded.back().text) {
            if (pairs) {
                pairs->kept.push_back(entries[i].record);
                pairs->removed.push_back(folded.back().record);
            }
            folded.back() = std::move(entries[i]);
        } else {
            folded.push_back(std::move(entries[i]));
        }
    }
    std::reverse(folded.begin(), folded.end());
    entries = std::move(folded);
}

namespace {

// Fibonacci hashing spreads neighbouring record numbers over the slots.
uint32_t SlotHash(int32_t kept, int shift)
{
    // The top bits of the product pick the slot, so m_shift sets how many bits are used.
    return (static_cast<uint32_t>(kept) * 0x9E3779B1u) >> shift;
}

} // namespace

CFoldedIndex::CFoldedIndex(const CFoldedPairs& pairs)
{
    const size_t count = std::min(pairs.kept.size(), pairs.removed.size());
    if (count == 0)
        return;
    m_kept.assign(pairs.kept.begin(), pairs.kept.begin() + static_cast<std::ptrdiff_t>(count));
    m_removed.assign(pairs.removed.begin(), pairs.removed.begin() + static_cast<std::ptrdiff_t>(count));
    // At most half full.
    size_t slots = 2;
    // Slots double until they reach twice the pair count, and each doubling uses one more top bit.
    // Example: 3 pairs give 8 slots and a shift of 29, so the hash is 0 to 7.
    m_shift = 31;
    while (slots < 2 * count) {
        slots *= 2;
        --m_shift;
    }
    m_slots.resize(slots);
    // Counts the pairs of each distinct kept record; its first probe claims the record's slot.
    for (const int32_t kept : m_kept)
        ++SlotFor(kept).count;
    // Each group's end first; filled from the last pair down it ends at
    // its start.
    uint32_t end = 0;
    // A running sum gives each group's exclusive end. Filling then counts down, so each group
    // holds pair positions in ascending order and first ends at its start.
    for (CSlot& slot : m_slots) {
        end += slot.count;
        slot.first = end;
    }
    m_byKept.resize(count);
    for (size_t i = count; i-- > 0;)
        m_byKept[--SlotFor(m_kept[i]).first] = static_cast<uint32_t>(i);
}

CFoldedIndex::CSlot& CFoldedIndex::SlotFor(int32_t kept)
{
    // Linear probing; the table is at most half full, so a free slot always exists.
    const size_t mask = m_slots.size() - 1;
    for (size_t i = SlotHash(kept, m_shift);; i = (i + 1) & mask) {
        CSlot& slot = m_slots[i];
        if (slot.count == 0 || slot.kept == kept) {
            slot.kept = kept;
            return slot;
        }
    }
}

const CFoldedIndex::CSlot* CFoldedIndex::Find(int32_t kept) const
{
    if (m_slots.empty())
        return nullptr;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = SlotHash(kept, m_shift);; i = (i + 1) & mask) {
        const CSlot& slot = m_slots[i];
        // An empty slot ends the probe: the record keeps nothing.
        if (slot.count == 0)
            return nullptr;
        if (slot.kept == kept)
            return &slot;
    }
}

void CFoldedIndex::AppendFolded(int32_t record, std::vector<int32_t>& records) const
{
    // Only pairs before the last one taken can follow it.
    uint32_t bound = static_cast<uint32_t>(m_kept.size());
    // Each step moves from current to the record removed by the latest earlier pair that kept
    // current. bound only falls, so the loop ends. Example with the pairs above: record 1 gives 2
    // and then 3, and stops because 3 kept nothing.
    int32_t current = record;
    for (;;) {
        // Folding leaves the pairs of a name next to each other, so the
        // pair just before is most often the next.
        if (bound > 0 && m_kept[bound - 1] == current) {
            // The fast path works without the hash lookup.
            --bound;
        } else {
            const CSlot* slot = Find(current);
            if (!slot)
                break;
            // The last position below bound, found by binary search over the group's ascending
            // positions.
            const uint32_t* begin = m_byKept.data() + slot->first;
            const uint32_t* next =
                std::partition_point(begin, begin + slot->count, [bound](uint32_t position) { return position < bound; });
            if (next == begin)
                break;
            bound = *--next;
        }
        current = m_removed[bound];
        records.push_back(current);
    }
}

std::vector<int32_t> CFoldedIndex::Records(int32_t record) const
{
    std::vector<int32_t> records{record};
    AppendFolded(record, records);
    return records;
}

void UnfoldNames(std::vector<CNameEntry>& entries, const CFoldedIndex& folded)
{
    if (folded.empty())
        return;
    std::vector<CNameEntry> unfolded;
    unfolded.reserve(entries.size() + folded.size());
    std::vector<int32_t> records;
    for (CNameEntry& entry : entries) {
        records.clear();
        folded.AppendFolded(entry.record, records);
        // Each entry is followed by one entry with the same text for every record folded into it.
        unfolded.push_back(std::move(entry));
        // The entry first, its folded records after it.
        for (const int32_t record : records)
            unfolded.push_back({unfolded.back().text, record});
    }
    entries = std::move(unfolded);
}

std::vector<int> FindNameCandidates(const std::vector<std::string>& entries, std::string_view typed)
{
    const std::string wanted = ReplaceLithuanianLetters(ToUpper1257(typed));
    std::vector<int> found;
    // An empty wanted string would match every entry, so it finds nothing instead.
    if (wanted.empty())
        return found;
    // A substring match on both sides after upper-casing and letter replacement.
    for (size_t i = 0; i < entries.size(); ++i)
        if (ReplaceLithuanianCapitals(ToUpper1257(entries[i])).find(wanted) != std::string::npos)
            found.push_back(static_cast<int>(i));
    return found;
}

int ResolveTypedName(const std::vector<std::string>& entries, int selection, const std::string& typed,
                     int notFoundMessage)
{
    // The order is: a valid selection, an exact text, a single candidate, and then a choice among
    // several.
    if (selection >= 0 && selection < static_cast<int>(entries.size()))
        return selection;
    if (typed.empty())
        return -1;
    if (auto it = std::find(entries.begin(), entries.end(), typed); it != entries.end())
        return static_cast<int>(it - entries.begin());
    const std::vector<int> candidates = FindNameCandidates(entries, typed);
    if (candidates.empty()) {
        // A message id of 0 means no message is shown.
        if (notFoundMessage)
            AppMessageBox(notFoundMessage);
        return -1;
    }
    if (candidates.size() == 1)
        return candidates.front();
    std::vector<std::string> texts;
    for (const int c : candidates)
        texts.push_back(entries[static_cast<size_t>(c)]);
    const int chosen = SearchDialogs().ChooseText(texts);
    // A choice outside the candidate list gives -1.
    return chosen >= 0 && chosen < static_cast<int>(candidates.size()) ? candidates[static_cast<size_t>(chosen)] : -1;
}
