// Folding equal names of a sorted list and unfolding them again through
// the index of the folded pairs.
#include "mapdoc/NameFolding.h"

#include "tests/mapdoc/NameEntriesText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(NameFolding, FoldingThenUnfoldingGivesBackTheListInItsOrder)
{
    struct Case {
        std::vector<CNameEntry> sorted;
        std::string folded;
        // The records of each folded entry, "|" between entries.
        std::string records;
    };
    const Case cases[] = {
        {{}, "", ""},
        {{{"A", 1}}, "A:1", "1"},
        {{{"A", 1}, {"B", 2}}, "A:1 B:2", "1|2"},
        // Records in no order of their own keep the list's.
        {{{"A", 9}, {"A", 2}, {"A", 5}, {"B", 1}}, "A:9 B:1", "9 2 5|1"},
        {{{"A", 3}, {"B", 8}, {"B", 0}, {"C", 4}, {"C", 7}, {"C", 6}}, "A:3 B:8 C:4", "3|8 0|4 7 6"},
        // Record numbers far apart and below 0.
        {{{"A", 2000000000}, {"A", -1}, {"A", 0}, {"B", -7}, {"B", 2147483647}}, "A:2000000000 B:-7",
         "2000000000 -1 0|-7 2147483647"},
        // Equal texts only; neighbours of another name between them stay apart.
        {{{"a", 1}, {"A", 2}, {"a", 3}}, "a:1 A:2 a:3", "1|2|3"},
    };
    for (const Case& c : cases) {
        std::vector<CNameEntry> entries = c.sorted;
        CFoldedPairs pairs;
        FoldEqualNames(entries, &pairs);
        EXPECT_EQ(ShownEntries(entries), c.folded) << ShownEntries(c.sorted);
        const CFoldedIndex index(pairs);
        std::string records;
        for (const CNameEntry& entry : entries)
            records += (records.empty() ? "" : "|") + JoinedRecords(index.Records(entry.record));
        EXPECT_EQ(records, c.records) << ShownEntries(c.sorted);
        UnfoldNames(entries, index);
        EXPECT_EQ(ShownEntries(entries), ShownEntries(c.sorted));
    }
}

// What the pairs say when they were not made by one folding: the same
// record kept twice, a record folded under itself, chains that cross.
TEST(NameFolding, TheIndexWalksThePairsFromTheLastToTheFirst)
{
    struct Case {
        std::vector<int32_t> kept, removed;
        int32_t record;
        std::string records;
    };
    const Case cases[] = {
        {{}, {}, 4, "4"},
        {{1}, {2}, 3, "3"},
        // A later pair is met first.
        {{1, 1}, {2, 3}, 1, "1 3"},
        {{2, 1}, {3, 2}, 1, "1 2 3"},
        // A pair before the one taken is no longer reached.
        {{1, 2}, {2, 3}, 1, "1 2"},
        {{1, 2, 1}, {2, 1, 3}, 2, "2 1 2"},
        // A cycle ends with the pairs.
        {{5, 5, 5}, {5, 5, 5}, 5, "5 5 5 5"},
        {{0, 6, 0}, {6, 0, 6}, 0, "0 6 0 6"},
        // A kept record without its removed one is ignored.
        {{1, 2}, {2}, 1, "1 2"},
    };
    for (const Case& c : cases) {
        const CFoldedIndex index(CFoldedPairs{c.kept, c.removed});
        EXPECT_EQ(JoinedRecords(index.Records(c.record)), c.records) << JoinedRecords(c.kept) << " / " << JoinedRecords(c.removed);
    }
}

// The walk the index stands in for, pair by pair.
std::vector<int32_t> ScanPairs(const CFoldedPairs& pairs, int32_t record)
{
    std::vector<int32_t> records{record};
    for (size_t i = pairs.kept.size(); i-- > 0;)
        if (pairs.kept[i] == records.back())
            records.push_back(pairs.removed[i]);
    return records;
}

TEST(NameFolding, TheIndexAgreesWithAScanOfThePairsOnLongLists)
{
    std::mt19937 random(1257);
    for (int round = 0; round < 40; ++round) {
        // Few names, so long runs; every other round records that repeat.
        const bool distinct = round % 2 == 0;
        const int count = 1 + round * 50;
        std::uniform_int_distribution<int> name(0, 1 + round % 7), repeated(-2, count / 3);
        std::vector<int32_t> records(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            records[static_cast<size_t>(i)] = distinct ? i : repeated(random);
        std::shuffle(records.begin(), records.end(), random);
        std::vector<CNameEntry> entries;
        for (const int32_t record : records)
            entries.push_back({std::string(1, static_cast<char>('A' + name(random))), record});
        SortNameEntries(entries);
        const std::vector<CNameEntry> sorted = entries;
        CFoldedPairs pairs;
        FoldEqualNames(entries, &pairs);
        const CFoldedIndex index(pairs);
        std::vector<CNameEntry> expected;
        for (const CNameEntry& entry : entries) {
            const std::vector<int32_t> scanned = ScanPairs(pairs, entry.record);
            EXPECT_EQ(JoinedRecords(index.Records(entry.record)), JoinedRecords(scanned)) << round;
            for (const int32_t record : scanned)
                expected.push_back({entry.text, record});
        }
        UnfoldNames(entries, index);
        EXPECT_EQ(ShownEntries(entries), ShownEntries(expected)) << round;
        if (distinct) {
            EXPECT_EQ(ShownEntries(entries), ShownEntries(sorted)) << round;
        }
    }
}

} // namespace
