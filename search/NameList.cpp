/*
 * Keeps name entries in sorted order, with a folded flag and the CFoldedIndex built when equal
 * names were folded. Fold passes the entries to FoldEqualNames and keeps the pairs it reports as
 * m_foldedAway. Unfold hands that index back to UnfoldNames and then clears it. Assign resets both
 * to the unfolded state. Lookups by index give an empty text or -1 for an index out of range, and
 * Records consults the folded index only while the list is folded.
 */
#include "search/NameList.h"

#include <algorithm>

void CNameList::Assign(std::vector<CNameEntry> entries)
{
    m_entries = std::move(entries);
    SortNameEntries(m_entries);
    m_foldedAway = {};
    m_folded = false;
}

const std::string& CNameList::GetText(int index) const
{
    // A static empty string lets the reference returned for a bad index outlive the call.
    static const std::string none;
    return IsEntry(index) ? m_entries[static_cast<size_t>(index)].text : none;
}

int32_t CNameList::GetRecord(int index) const
{
    return IsEntry(index) ? m_entries[static_cast<size_t>(index)].record : -1;
}

std::vector<std::string> CNameList::Texts() const
{
    std::vector<std::string> texts;
    texts.reserve(m_entries.size());
    for (const CNameEntry& entry : m_entries)
        texts.push_back(entry.text);
    return texts;
}

void CNameList::Fold()
{
    // A second Fold returns here and keeps the index built by the first one.
    if (m_folded)
        return;
    CFoldedPairs pairs;
    FoldEqualNames(m_entries, &pairs);
    m_foldedAway = CFoldedIndex(pairs);
    m_folded = true;
}

void CNameList::Unfold()
{
    if (!m_folded)
        return;
    UnfoldNames(m_entries, m_foldedAway);
    m_foldedAway = {};
    m_folded = false;
}

std::vector<int32_t> CNameList::Records(int index) const
{
    if (!IsEntry(index))
        return {};
    const int32_t record = GetRecord(index);
    // For example, an entry for record 7 gives what m_foldedAway holds for 7 while folded, and
    // just {7} while unfolded.
    return m_folded ? m_foldedAway.Records(record) : std::vector<int32_t>{record};
}

bool CNameList::StandsForSeveral(int index) const
{
    return Records(index).size() > 1;
}

int CNameList::Resolve(int selection, const std::string& typed, int notFoundMessage) const
{
    // Texts copies every entry's text on each call.
    return ResolveTypedName(Texts(), selection, typed, notFoundMessage);
}

int CNameList::ResolveExact(int selection, const std::string& typed) const
{
    // A valid selection wins even when its text differs from what was typed.
    if (IsEntry(selection))
        return selection;
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&typed](const CNameEntry& entry) { return entry.text == typed; });
    return it == m_entries.end() ? -1 : static_cast<int>(it - m_entries.begin());
}

int CNameList::Add(CNameEntry entry)
{
    // upper_bound puts the entry after every equal one, so the list stays sorted and equal names
    // keep their order of arrival.
    const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), entry, NameEntryLess);
    return static_cast<int>(m_entries.insert(at, std::move(entry)) - m_entries.begin());
}

void CNameList::Remove(int index)
{
    if (IsEntry(index))
        m_entries.erase(m_entries.begin() + index);
}
