#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Sorted lists of names with the record each stands for, as the street
// box and the search dialogs show them (code page 1257).
struct CNameEntry {
    std::string text;
    int32_t record = -1;

    bool operator==(const CNameEntry&) const = default;
};

// Of each entry that folding took out: the record of the entry that
// stayed, and its own; in the order the pairs arose (from the list's end
// towards its start).
struct CFoldedPairs {
    std::vector<int32_t> kept;
    std::vector<int32_t> removed;

    void clear()
    {
        kept.clear();
        removed.clear();
    }
    bool empty() const { return kept.empty(); }
};

// The pairs indexed once by kept record, so that the records of every
// entry of a long list are found without scanning every pair each time.
class CFoldedIndex {
public:
    CFoldedIndex() = default;
    explicit CFoldedIndex(const CFoldedPairs& pairs);

    bool empty() const { return m_kept.empty(); }
    // The records folded away.
    size_t size() const { return m_kept.size(); }
    // The record and every record folded under it: walking the pairs from
    // the last to the first, a pair whose kept record is the current one
    // adds its removed record, which becomes the current one.
    std::vector<int32_t> Records(int32_t record) const;
    // The same without the record itself, appended.
    void AppendFolded(int32_t record, std::vector<int32_t>& records) const;

private:
    // Open addressing; count 0 marks a free slot.
    struct CSlot {
        int32_t kept = 0;
        uint32_t first = 0; // of its pairs in m_byKept
        uint32_t count = 0;
    };
    CSlot& SlotFor(int32_t kept);
    const CSlot* Find(int32_t kept) const;

    // The pairs as given.
    std::vector<int32_t> m_kept;
    std::vector<int32_t> m_removed;
    // Their positions grouped by kept record, each group ascending.
    std::vector<uint32_t> m_byKept;
    std::vector<CSlot> m_slots;
    int m_shift = 32;
};

// The order of the lists: Lithuanian (CompareLithuanian); sorting keeps
// equal texts in the order given.
bool NameEntryLess(const CNameEntry& a, const CNameEntry& b);
void SortNameEntries(std::vector<CNameEntry>& entries);

// Equal neighbours of a sorted list fold into the first of them; each
// entry taken out is recorded as a pair unless pairs is null.
void FoldEqualNames(std::vector<CNameEntry>& entries, CFoldedPairs* pairs);
// Every entry the pairs took out comes back right after the ones of its
// name, with its own record, in the order it had before folding.
void UnfoldNames(std::vector<CNameEntry>& entries, const CFoldedIndex& folded);

// The entries whose text holds the typed text, both upper-cased and the
// typed text's Lithuanian letters, the entries' capitals replaced by Latin
// ones ("vilniaus" finds "VILNIAUS G." and "Vilniaus pl.").
std::vector<int> FindNameCandidates(const std::vector<std::string>& entries, std::string_view typed);

// The entry the user means: the selection; else, for a typed text, the
// entry of exactly that text, else the normalised match: one candidate is
// taken, several go to the object choice (SearchDialogs().ChooseText).
// -1 when the text is empty, the choice is cancelled, or nothing matches;
// then message notFoundMessage is shown unless it is 0.
int ResolveTypedName(const std::vector<std::string>& entries, int selection, const std::string& typed,
                     int notFoundMessage);
