/*
 * Tests CGdbSource, a layer kept in three files: a geometry table (.gdb) whose records hold a box
 * and a block pointer, a geometry file (.vec) made of a 104-byte header followed by one block per
 * object, and an attribute table (.dbf) that must hold as many records as the geometry table. Each
 * test builds a layer, then spoils its bytes, ends a child process in the middle of a write, or
 * makes a write or rename fail through a test hook. It then reopens the layer and checks that only
 * whole objects are delivered and that refused writes change no byte. Held writes (BeginWrites,
 * EndWrites), several processes appending to one layer, and Pack with its rename steps and
 * recovery are covered. Each case also checks the user message ids it expects.
 */
#include "tests/layers/LayerFileSupport.h"

#include "core/DbfEngine.h"
#include "core/FileUtil.h"
#include "platform/Codepage.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/RecordsAhead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The check word as the file format defines it, computed apart from the source.
uint32_t ExpectedCheckWord(const std::string& vec)
{
    // The check word covers the 46 little-endian 16-bit words of bytes 0 to 91, that is,
    // everything in the header before the check word at offset 92. Keeping the sum in a uint16_t
    // makes every addition wrap modulo 65536.
    uint16_t sum = 0;
    for (size_t i = 0; i < 46; ++i) {
        const uint16_t word = static_cast<uint16_t>(static_cast<unsigned char>(vec[2 * i]) |
                                                    (static_cast<unsigned char>(vec[2 * i + 1]) << 8));
        // Each step rotates the running sum left by one bit before adding the next word, so the
        // order of the words counts. For example, a sum of 0x8001 becomes 0x0003 before the
        // addition.
        sum = static_cast<uint16_t>(((sum << 1) | (sum >> 15)) + word);
    }
    // The length word at offset 24 is mixed in as well, so a length word changed without a new
    // check word no longer matches.
    const uint32_t length = static_cast<uint32_t>(Int32At(vec, 24));
    // The length is rotated right by five bits and XORed with the sum shifted left by five. For
    // the 104-byte header of an empty layer, 104 >> 5 is 3 and 104 << 27 wraps to 0x40000000, so
    // the rotated length is 0x40000003 before the XOR.
    return ((length >> 5) | (length << 27)) ^ (static_cast<uint32_t>(sum) << 5);
}

// Lists a table's columns as name, type letter and length, for example "PTR C4". When DbfOpen
// fails it returns an empty list, which compares unequal to any expected column list.
std::vector<std::string> FieldNames(const std::string& path)
{
    std::vector<std::string> names;
    auto h = DbfOpen(path);
    if (!h)
        return names;
    for (const DbfField& f : h->fields)
        names.push_back(std::string(f.name) + " " + f.type + std::to_string(f.length));
    return names;
}

// A line of so many vertices, (0, 0), (1, 1), ... in the text reader's form.
std::string LongLine(int vertices)
{
    // LongLine(3) gives "0 0, 1 1, 2 2": a comma goes before every vertex except the first.
    // LongLine(20) needs a 24 + 4 + 20 * 16 = 348-byte block, far more than the 60 bytes of a
    // two-point line.
    std::string line;
    for (int i = 0; i < vertices; ++i)
        line += (i ? ", " : "") + std::to_string(i) + " " + std::to_string(i);
    return line;
}

// A triangle of the text reader's form with its corner at (i, 0).
CShape Triangle(int i)
{
    // Triangle(2) gives "2 0, 3 0, 2 1". Triangles of different i never share a first vertex, so a
    // test can tell which triangle a record holds from that vertex alone.
    const std::string x = std::to_string(i), next = std::to_string(i + 1);
    return Shape(x + " 0, " + next + " 0, " + x + " 1");
}

} // namespace

TEST(GdbSource, ANewLayerHasTheHeaderAndTheColumnsOfItsType)
{
    CTempDir dir;
    // Each case pairs a geometry type with the geometry-table columns Create must give it. Type 0
    // has only a coordinate column, types 1 and 2 a box and a pointer, and type 5 adds the
    // parameter, text and font columns as well.
    const struct {
        int type;
        std::vector<std::string> columns;
    } cases[] = {
        {0, {"COORDD C16"}},
        {1, {"RECTD C32", "PTR C4"}},
        {2, {"RECTD C32", "PTR C4"}},
        {5, {"RECTD C32", "PTR C4", "COORDD C16", "PARAM C72", "TEXT C32", "FONT C32"}},
    };
    // Each type gets its own file name in one shared directory, so no case opens another case's
    // files.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string path = dir.File("t" + std::to_string(c.type) + ".gdb");
        CGdbSource source;
        // A null field list still yields an attribute table; the check below expects it to hold
        // the single column ID.
        ASSERT_TRUE(source.Create(path, c.type, nullptr));
        // The files are read only after Close, so the checks see what reached the disk.
        source.Close();

        const std::string vec = ReadWholeFile(ChangeExtensionCopy(path, "vec"));
        // The geometry file of an empty layer is its header alone: 104 bytes and no block.
        ASSERT_EQ(vec.size(), 104u);
        // Offset 0 holds the magic word, offset 4 the version, offset 24 the file length and
        // offset 32 the geometry type. Version 1 is the version that carries a check word (see the
        // version 0 case in the next test).
        EXPECT_EQ(static_cast<uint32_t>(Int32At(vec, 0)), 0x99999999u);
        EXPECT_EQ(Int32At(vec, 4), 1);
        EXPECT_EQ(Int32At(vec, 24), 104);
        EXPECT_EQ(Int32At(vec, 32), c.type);
        // The four extent doubles start inverted, two at DBL_MAX and two at -DBL_MAX, so the first
        // point written narrows them. GetExtent reports this state as a default CMapRect, as
        // checked at the end of the loop.
        EXPECT_EQ(DoubleAt(vec, 40), DBL_MAX);
        EXPECT_EQ(DoubleAt(vec, 48), -DBL_MAX);
        EXPECT_EQ(DoubleAt(vec, 56), -DBL_MAX);
        EXPECT_EQ(DoubleAt(vec, 64), DBL_MAX);
        EXPECT_EQ(Int32At(vec, 84), 255);
        // The expected check word is computed here by ExpectedCheckWord from the other header
        // bytes, not taken from the code under test.
        EXPECT_EQ(static_cast<uint32_t>(Int32At(vec, 92)), ExpectedCheckWord(vec));
        // Offset 96 is the head of the free-block list and offset 100 the offset of the last
        // block. Both are 0 while there is no block; AppendsReplacesAndReusesFreeBlocks shows them
        // filled in.
        EXPECT_EQ(Int32At(vec, 96), 0);
        EXPECT_EQ(Int32At(vec, 100), 0);
        // Every remaining word of a new header is zero; the stream message names the offset of a
        // failing one.
        for (size_t i : {8, 12, 16, 20, 28, 36, 72, 76, 80, 88})
            EXPECT_EQ(Int32At(vec, i), 0) << "at " << i;

        EXPECT_EQ(FieldNames(path), c.columns);
        // The attribute table gets only the ID column because no field list was given.
        EXPECT_EQ(FieldNames(ChangeExtensionCopy(path, "dbf")), std::vector<std::string>{"ID C20"});
        // Every type opens again, texts included.
        ASSERT_TRUE(source.Open(path));
        // The same CGdbSource object must reopen the layer after Close for every type, text layers
        // included, and report the type from the header.
        EXPECT_EQ(source.GetShapeType(), c.type);
        CMapRect extent;
        EXPECT_TRUE(source.GetExtent(extent));
        // An empty layer's extent compares equal to a default-constructed CMapRect.
        EXPECT_EQ(extent, CMapRect());
    }
}

TEST(GdbSource, RefusesGeometryFilesThatDoNotHoldTogether)
{
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    const std::string vecPath = dir.File("l.vec");
    {
        CGdbSource source;
        // Two two-point lines give a 224-byte geometry file: the 104-byte header and two 60-byte
        // blocks at offsets 104 and 164.
        MakeShapeLayer(source, path, CFeatureSource::kLine, {"0 0, 1 1", "2 2, 3 3"});
    }
    // Each case below spoils its own copy of these good bytes, so the cases do not build on one
    // another.
    const std::string good = ReadWholeFile(vecPath);
    // A case gives a spoiling function and the error code and message id Open must produce. Only
    // the check-word case and the two size cases leave the header without ResealHeader.
    const struct {
        const char* what;
        std::function<void(std::string&)> spoil;
        // A message of 0 means that no message at all is expected, as the comparison at the end of
        // the loop shows.
        unsigned message;
        int error;
    } cases[] = {
        {"one byte less than its length word", [](std::string& v) { v.pop_back(); }, 1030, 7},
        {"another magic number", [](std::string& v) { v[0] = 1; ResealHeader(v); }, 1030, 7},
        {"a wrong check word", [](std::string& v) { v[92] ^= 1; }, 1030, 7},
        {"a length word that was not sealed", [](std::string& v) { PutInt32At(v, 24, 105); v += '\0'; }, 1030, 7},
        {"an unknown geometry type", [](std::string& v) { PutInt32At(v, 32, 3); ResealHeader(v); }, 1030, 7},
        {"a point type over line columns", [](std::string& v) { PutInt32At(v, 32, 0); ResealHeader(v); }, 0, 7},
        {"a header cut short", [](std::string& v) { v.resize(60); }, 1028, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string vec = good;
        // Only the geometry file is spoiled; both tables stay as MakeShapeLayer wrote them.
        c.spoil(vec);
        WriteWholeFile(vecPath, vec);
        // A fresh ui per case records the messages shown during this one Open.
        CScriptedUserServices ui;
        CGdbSource source;
        EXPECT_FALSE(source.Open(path));
        EXPECT_EQ(source.GetError(), c.error);
        // A refused Open leaves the source closed, not half open.
        EXPECT_FALSE(source.IsOpen());
        // Exactly one message is expected, or none when the case's message is 0: the point-type
        // case fails without telling the user.
        EXPECT_EQ(ui.MessageIds(), c.message ? std::vector<unsigned>{c.message} : std::vector<unsigned>{});
    }

    // Files of version 0 carry no check word.
    std::string old = good;
    // Version 0 at offset 4 and a zero check word at offset 92: such a file opens, so the check
    // word is enforced only for version 1.
    PutInt32At(old, 4, 0);
    PutInt32At(old, 92, 0);
    WriteWholeFile(vecPath, old);
    CGdbSource source;
    EXPECT_TRUE(source.Open(path));
    // Both objects of the old-version file read normally.
    EXPECT_EQ(ShapeRecords(source), (std::vector<int>{0, 1}));
    source.Close();

    // A missing geometry file is reported with the system's reason.
    RemoveFile(vecPath);
    CScriptedUserServices ui;
    EXPECT_FALSE(source.Open(path));
    // With the geometry file gone, Open fails with kOpenError and shows one message. The test
    // checks only the count, not the text.
    EXPECT_EQ(source.GetError(), CFeatureSource::kOpenError);
    ASSERT_EQ(ui.messages.size(), 1u);
}

TEST(GdbSource, AnAppendCutShortBetweenItsTwoRecordsCostsNoObject)
{
    // A program ended between the geometry record and the attribute record
    // of an append (or, the other way round, a longer attribute table).
    for (const char* longer : {"l.gdb", "l.dbf"}) {
        // The first case makes the geometry table one record longer, the second the attribute
        // table.
        SCOPED_TRACE(longer);
        // Every case starts from a fresh directory, since each leaves its files changed.
        CTempDir dir;
        const std::string path = dir.File("l.gdb");
        {
            CGdbSource source;
            MakeShapeLayer(source, path, CFeatureSource::kLine, {"0 0, 1 1", "2 2, 3 3"});
        }
        // A copy of the last record appended to one table.
        auto table = DbfOpen(dir.File(longer));
        // Reading record 1 puts its bytes in the table's record buffer.
        ASSERT_TRUE(table && DbfReadRecord(*table, 1));
        // Pointing current at RecordCount and setting kDbfPastLast makes DbfWriteCurrent append
        // the buffer as a new record 2, instead of writing it over record 1.
        table->current = table->RecordCount();
        table->flags = kDbfPastLast;
        ASSERT_TRUE(DbfWriteCurrent(*table));
        // The chosen table now has three records and the other has two: one half-written object.
        ASSERT_EQ(table->RecordCount(), 3);
        // The raw table handle is dropped before CGdbSource opens the layer.
        table.reset();
        // Attribute records go ahead only from held writes, which note them first.
        if (std::string(longer) == "l.dbf") {
            // The extra attribute record is noted with NoteRecordsAhead, as a held write would
            // note it. Without such a note, a longer attribute table is refused rather than cut;
            // see AnAttributeTableLongerThanAnUnfinishedWriteLeftIsNeitherCutNorWritten.
            ASSERT_TRUE(NoteRecordsAhead(path, 2, 1));
        }

        CScriptedUserServices ui;
        CGdbSource source;
        ASSERT_TRUE(source.Open(path));
        // Open goes by the shorter table: the extra record is hidden, and no message is shown (see
        // the check below).
        EXPECT_EQ(source.GetTable().GetRecordCount(), 2);
        EXPECT_EQ(ShapeRecords(source), (std::vector<int>{0, 1}));
        // The next write takes the half object back first.
        const CShape next = Shape("7 7, 8 8");
        // The append first drops the extra record and then writes record 2 to both tables. Each
        // table therefore ends with three records, not four.
        ASSERT_TRUE(source.AppendShape(next, true));
        source.Close();
        // Neither the open nor the append nor the cleanup of the half object told the user
        // anything.
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(DbfOpen(path)->RecordCount(), 3);
        EXPECT_EQ(DbfOpen(dir.File("l.dbf"))->RecordCount(), 3);
        ASSERT_TRUE(source.Open(path));
        CShape shape;
        // Record 2 is the new line, not the copy of record 1 that stood there before.
        ASSERT_TRUE(source.ReadShape(2, shape));
        EXPECT_EQ(ShapeText(shape), "7 7, 8 8");
        EXPECT_EQ(ShapeRecords(source), (std::vector<int>{0, 1, 2}));
    }
}

TEST(GdbSource, BytesPastTheGeometryFilesLengthAreAWriteThatNeverEndedAndGo)
{
    // A program ended between a block's write past the end and the
    // header's write that counts it: for a new object, and for an object
    // that grew out of its block.
    const std::string larger = LongLine(20);
    const struct {
        const char* what;
        std::function<bool(CGdbSource&)> write;
    } cases[] = {
        {"an append", [&](CGdbSource& s) { return s.AppendShape(Shape(larger), true); }},
        {"a replacement by a larger shape", [&](CGdbSource& s) { return s.ReplaceShape(Shape(larger), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTempDir dir;
        const std::string path = dir.File("l.gdb");
        {
            CGdbSource source;
            MakeShapeLayer(source, path, CFeatureSource::kLine, {"0 0, 1 1", "2 2, 3 3"});
        }
        const std::string vecBefore = ReadWholeFile(dir.File("l.vec"));
        // The write runs in a child process so that it can end abruptly, as a kill would end it,
        // without taking the test down.
        CChildProcesses child;
        // In the child, every write is let through, but the process ends at the first header write
        // (offset 0) that follows a block write past the header. The new block is then on the disk
        // without the header that would count it.
        ASSERT_TRUE(child.Start([&] {
            bool blockWritten = false;
            // The check is called before each write with the file, the offset and the size;
            // returning true lets the write go on.
            SetWriteCheckForTesting([&](const std::string& file, int64_t offset, size_t) {
                // Only writes to l.vec count; the two tables are written normally.
                if (file.size() > 5 && file.substr(file.size() - 5) == "l.vec") {
                    // The header is written at offset 0; it comes after the block, so reaching it
                    // with blockWritten set is the moment to stop.
                    if (offset == 0 && blockWritten)
                        ::_exit(0); // as a kill would end it
                    // An offset at or beyond kHeaderSize is a block write, whether it is a new
                    // block or a moved one.
                    blockWritten = blockWritten || offset >= CGdbSource::kHeaderSize;
                }
                return true;
            });
            CGdbSource source;
            if (source.Open(path))
                c.write(source);
            // Returning false makes WaitAll fail if the hook never ended the child, so a case
            // cannot pass without reaching the cut.
            return false;
        }));
        ASSERT_TRUE(child.WaitAll());
        const std::string vecLeft = ReadWholeFile(dir.File("l.vec"));
        // The cut left bytes past the old length, and every byte before them is unchanged, the
        // header included.
        ASSERT_GT(vecLeft.size(), vecBefore.size());
        EXPECT_EQ(vecLeft.substr(0, vecBefore.size()), vecBefore);

        CScriptedUserServices ui;
        CGdbSource source;
        // Open ignores the bytes past the length word. The layer still reads its two original
        // objects, and in the replacement case record 0 still points at its old block.
        ASSERT_TRUE(source.Open(path));
        EXPECT_EQ(ShapeRecords(source), (std::vector<int>{0, 1}));
        CShape shape;
        ASSERT_TRUE(source.ReadShape(0, shape));
        EXPECT_EQ(ShapeText(shape), "0 0, 1 1");
        // The next write cuts the bytes off before it writes.
        ASSERT_TRUE(source.AppendShape(Shape("7 7, 8 8"), true));
        source.Close();
        const std::string vec = ReadWholeFile(dir.File("l.vec"));
        // After the append, the file size again equals the length word at offset 24.
        EXPECT_EQ(static_cast<int64_t>(vec.size()), Int32At(vec, 24));
        // The file grows by only 60 bytes: the append cut off the 348 stale bytes and wrote its
        // two-point block at the old end.
        EXPECT_EQ(vec.size(), vecBefore.size() + 24 + 4 + 2 * 16);
        ASSERT_TRUE(source.Open(path));
        EXPECT_EQ(ShapeRecords(source), (std::vector<int>{0, 1, 2}));
        ASSERT_TRUE(source.ReadShape(2, shape));
        EXPECT_EQ(ShapeText(shape), "7 7, 8 8");
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST(GdbSource, ALayerCutShortOpensReadOnlyWithItsWholeObjects)
{
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    {
        CGdbSource source;
        MakeShapeLayer(source, path, CFeatureSource::kLine, {"0 0, 1 1", "2 2, 3 3", "4 4, 5 5"});
    }
    // The geometry file as written; it must come out of every case unchanged.
    const std::string vec = ReadWholeFile(dir.File("l.vec"));
    // Either table cut in its last record; the message comes once.
    for (const char* cut : {"l.gdb", "l.dbf"}) {
        SCOPED_TRACE(cut);
        // Each case works on a fresh copy of all three files, so the cut of one table does not
        // carry over into the next case.
        CTempDir copy;
        for (const char* file : {"l.gdb", "l.vec", "l.dbf"})
            WriteWholeFile(copy.File(file), ReadWholeFile(dir.File(file)));
        std::string bytes = ReadWholeFile(copy.File(cut));
        // Cutting six bytes off the end leaves that table's last record partial, so three records
        // become two whole ones.
        bytes.resize(bytes.size() - 6);
        WriteWholeFile(copy.File(cut), bytes);
        CScriptedUserServices ui;
        CGdbSource source;
        // Open still succeeds, and message 1030 is shown exactly once while the error state stays
        // kNoError.
        ASSERT_TRUE(source.Open(copy.File("l.gdb")));
        EXPECT_EQ(ui.MessageIds(), std::vector<unsigned>{1030});
        // Both tables are read only up to the two whole objects.
        EXPECT_EQ(source.GetTable().GetRecordCount(), 2);
        EXPECT_EQ(ShapeRecords(source), (std::vector<int>{0, 1}));
        EXPECT_EQ(source.GetError(), CFeatureSource::kNoError);
        ui.messages.clear();
        // Both writes are refused, each with message 1044. The byte comparisons below show that
        // neither reached a file.
        EXPECT_FALSE(source.AppendShape(Shape("7 7, 8 8"), true));
        EXPECT_FALSE(source.ReplaceShape(Shape("7 7, 8 8"), 0));
        EXPECT_EQ(ui.MessageIds(), (std::vector<unsigned>{1044, 1044}));
        source.Close();
        // The geometry file and the cut table are byte for byte what they were before the refused
        // writes.
        EXPECT_EQ(ReadWholeFile(copy.File("l.vec")), vec);
        EXPECT_EQ(ReadWholeFile(copy.File(cut)), bytes);
    }
}

TEST(GdbSource, AppendsReplacesAndReusesFreeBlocks)
{
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    const std::string vecPath = dir.File("l.vec");
    CGdbSource source;
    // Blocks of two points need 24 + 4 + 32 = 60 bytes.
    MakeShapeLayer(source, path, CFeatureSource::kLine, {"0 0, 1 1", "2 2, 3 3", "4 4, 5 5"});
    std::string vec = ReadWholeFile(vecPath);
    // The 104-byte header plus three 60-byte blocks at 104, 164 and 224 gives 284 bytes; offset 24
    // agrees.
    ASSERT_EQ(vec.size(), 284u);
    EXPECT_EQ(Int32At(vec, 24), 284);
    // Offset 100 holds the offset of the last block, 224.
    EXPECT_EQ(Int32At(vec, 100), 224);
    // Within a block, +4 is the block size, +16 the part count, +20 the point count and +28 the
    // first point's x. The block at 164 holds "2 2, 3 3", so +52, the second point's y, is 3.
    EXPECT_EQ(Int32At(vec, 164 + 4), 60);
    EXPECT_EQ(Int32At(vec, 164 + 16), 1);
    EXPECT_EQ(Int32At(vec, 164 + 20), 2);
    EXPECT_EQ(DoubleAt(vec, 164 + 28), 2.0);
    EXPECT_EQ(DoubleAt(vec, 164 + 52), 3.0);
    // Every append leaves files that open, written or not.
    {
        // A second source reads the files while the first is still open, so every append must
        // leave the files consistent without a Close.
        CGdbSource reader;
        ASSERT_TRUE(reader.Open(path));
        EXPECT_EQ(ShapeRecords(reader), (std::vector<int>{0, 1, 2}));
        CMapRect extent;
        reader.GetExtent(extent);
        // The extent of the three lines runs from (0, 0) to (5, 5).
        EXPECT_EQ(extent, CMapRect(0, 5, 5, 0));
    }

    // A block too small, the last one too, is not written over: the shape
    // goes past the end, and the old block on the free list.
    ASSERT_TRUE(source.ReplaceShape(Shape("4 4, 5 5, 6 6, 7 7"), 2));
    // Four points need 24 + 4 + 64 = 92 bytes. The last block at 224 has only 60, so the shape is
    // written at 284 and the file becomes 376 bytes.
    vec = ReadWholeFile(vecPath);
    EXPECT_EQ(vec.size(), 376u);
    EXPECT_EQ(Int32At(vec, 284 + 4), 92);
    // The freed block 224 now heads the free list at offset 96. Its first word, the link to the
    // next free block, is 0 because it is the only one.
    EXPECT_EQ(Int32At(vec, 96), 224);
    EXPECT_EQ(Int32At(vec, 224), 0);
    // The new block at 284 is now the last block.
    EXPECT_EQ(Int32At(vec, 100), 284);

    // A freed block too small for the next shape stays free behind the one freed then.
    ASSERT_TRUE(source.ReplaceShape(Shape("0 0, 1 1, 2 0"), 0));
    vec = ReadWholeFile(vecPath);
    // Three points need 76 bytes, and the free block of 60 is too small. The shape goes to 376 and
    // the file grows to 452 bytes.
    EXPECT_EQ(vec.size(), 452u);
    // Block 104 is freed and becomes the new head, and its link points on to 224, the block freed
    // before it.
    EXPECT_EQ(Int32At(vec, 96), 104);
    EXPECT_EQ(Int32At(vec, 104), 224);
    EXPECT_EQ(Int32At(vec, 100), 376);

    // The next small shape takes the first freed block whole.
    const CShape small = Shape("9 9, 8 8");
    AppendWithAttributes(source, &small, nullptr, "S3", 3);
    vec = ReadWholeFile(vecPath);
    EXPECT_EQ(vec.size(), 452u);
    EXPECT_EQ(Int32At(vec, 96), 224);
    EXPECT_EQ(Int32At(vec, 104), 0);
    EXPECT_EQ(Int32At(vec, 104 + 4), 60);

    // A shape that fits stays in its block.
    ASSERT_TRUE(source.ReplaceShape(Shape("2 2"), 1));
    // One point needs 44 bytes, fewer than the 60 of block 164. The shape is rewritten there, the
    // block keeps its size of 60, and the point count becomes 1.
    vec = ReadWholeFile(vecPath);
    EXPECT_EQ(vec.size(), 452u);
    EXPECT_EQ(Int32At(vec, 164 + 4), 60);
    EXPECT_EQ(Int32At(vec, 164 + 20), 1);

    // A shape without points leaves the extent alone.
    const CShape empty = Shape("");
    AppendWithAttributes(source, &empty, nullptr, "S4", 4);
    CMapRect extent;
    source.GetExtent(extent);
    EXPECT_EQ(extent, CMapRect(0, 9, 9, 0));

    // A deletion leaves the block where it was.
    vec = ReadWholeFile(vecPath);
    // DeleteRecord only marks the record deleted: the geometry file stays byte for byte the same,
    // and the block is not freed.
    ASSERT_TRUE(source.DeleteRecord(1));
    EXPECT_EQ(ReadWholeFile(vecPath), vec);
    EXPECT_TRUE(source.GetRecordTable(1)->IsDeleted());
    // Walking the shapes skips the deleted record 1.
    EXPECT_EQ(ShapeRecords(source), (std::vector<int>{0, 2, 3, 4}));

    // Reopened, record n holds the shape it was last given and the name "S" plus n that
    // AppendWithAttributes wrote. Deleted record 1 still reads directly.
    const char* expected[] = {"0 0, 1 1, 2 0", "2 2", "4 4, 5 5, 6 6, 7 7", "9 9, 8 8", ""};
    CGdbSource again;
    ASSERT_TRUE(again.Open(path));
    for (int n = 0; n < 5; ++n) {
        CShape shape;
        ASSERT_TRUE(again.ReadShape(n, shape)) << n;
        EXPECT_EQ(ShapeText(shape), expected[n]) << n;
        std::string name;
        ASSERT_TRUE(again.GetFieldText(n, 0, name));
        EXPECT_EQ(name, "S" + std::to_string(n));
    }
}

TEST(GdbSource, TwoWritersNeverShareABlock)
{
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    {
        CGdbSource source;
        MakeShapeLayer(source, path, CFeatureSource::kArea, {"0 0, 1 0, 1 1"});
    }
    // Two sources open the same layer in one process, each with its own view of the files.
    CGdbSource a, b;
    ASSERT_TRUE(a.Open(path));
    ASSERT_TRUE(b.Open(path));
    // Odd i appends through a and even i through b. Records 1 to 4 therefore alternate between the
    // writers, and record 3 is a's last append.
    for (int i = 1; i <= 4; ++i) {
        CGdbSource& writer = i % 2 ? a : b;
        const CShape shape = Triangle(i);
        AppendWithAttributes(writer, &shape, nullptr, "S" + std::to_string(i), i);
    }
    // A grows its last block after B appended behind it: no longer the last.
    ASSERT_TRUE(a.ReplaceShape(Shape("0 0, 9 0, 9 9, 0 9, 0 0, 5 5"), 3));
    a.Close();
    b.Close();

    CGdbSource source;
    ASSERT_TRUE(source.Open(path));
    ASSERT_EQ(source.GetTable().GetRecordCount(), 5);
    // The raw geometry table is read to collect each record's block pointer, stored little-endian
    // in field 1.
    auto geo = DbfOpen(path);
    std::set<int32_t> blocks;
    for (int n = 0; n < 5; ++n) {
        ASSERT_TRUE(DbfReadRecord(*geo, n));
        // A set holds one entry per distinct pointer.
        blocks.insert(GetLittleEndian<int32_t>(reinterpret_cast<unsigned char*>(DbfFieldPtr(*geo, 1))));
        CShape shape;
        ASSERT_TRUE(source.ReadShape(n, shape));
        std::string name;
        source.GetFieldText(n, 0, name);
        EXPECT_EQ(name, "S" + std::to_string(n));
        // Record 0 is the layer's first triangle and record 3 was replaced. Every other record
        // must start at (n, 0), the corner that Triangle(n) gave it.
        if (n > 0 && n != 3) {
            EXPECT_EQ(shape.GetPoint(0), CMapPoint(n, 0));
        }
    }
    // Five distinct pointers: no two records share a block.
    EXPECT_EQ(blocks.size(), 5u);
    CShape grown;
    ASSERT_TRUE(source.ReadShape(3, grown));
    EXPECT_EQ(grown.GetPointCount(), 6);
    CMapRect extent;
    source.GetExtent(extent);
    // The extent takes in (9, 9), the far corner of the grown shape.
    EXPECT_EQ(extent, CMapRect(0, 9, 9, 0));
}

namespace {

// Objects of the several-writer tests: writer w's object k is a line of
// 2 + k % 40 vertices named "w-k" with N = k, so every object tells
// whether its shape and attributes belong together.
CShape WriterLine(int writer, int k)
{
    // Writer w's object k has x values w * 1000 onward and y values k onward, so the first vertex
    // alone names both numbers.
    CMapPointArray points;
    // For writer 2 and k = 41 there are 2 + 41 % 40 = 3 vertices: (2000, 41), (2001, 41.5), (2002,
    // 42). Shapes of 2 to 41 vertices make the blocks vary in size.
    for (int i = 0; i < 2 + k % 40; ++i)
        points.Add(CMapPoint(writer * 1000 + i, k + i * 0.5));
    CShape shape;
    // The shape is filled from the point array in one call.
    shape.SetPoints(points.GetSize(), points.GetData());
    return shape;
}

// Appends the shape with false as AppendShape's second argument, then fills field 0 with "w-k" and
// field 1 with k and writes the record. Between the two writes, a reader can see the object with a
// blank name.
bool AppendWriterLine(CGdbSource& source, int writer, int k)
{
    // A failed shape append stops here before any attribute is written.
    if (!source.AppendShape(WriterLine(writer, k), false))
        return false;
    // The table's current record is taken to be the one the append just made, so SetField writes
    // into the new object.
    CDbfTable& table = source.GetTable();
    // If any step fails, the whole append reports false, and the child processes turn that into a
    // failed exit.
    return table.SetField(0, std::to_string(writer) + "-" + std::to_string(k)) && table.SetFieldLong(1, k) &&
           table.WriteRecord();
}

// The layer's objects as (writer, k); a failure names the first object
// that is not whole. Attribute records still blank are passed over when
// allowed (an object appended on its own gets its attributes by a second
// write); object 0 is not read when another program changes it.
std::string ReadWriterLines(const std::string& path, std::vector<std::pair<int, int>>& objects, bool blankAllowed,
                            bool firstChanging = false)
{
    // The output is cleared first, so a failure leaves only the objects read before it.
    objects.clear();
    // Opening compares the two tables' counts.
    CGdbSource source;
    // A layer that does not open at all is reported as such.
    if (!source.Open(path))
        return "the layer does not open";
    // The count is the attribute table's, which Open has already squared with the geometry table.
    const int count = source.GetTable().GetRecordCount();
    for (int n = 0; n < count; ++n) {
        std::string name;
        CShape shape;
        // Read while its block moves, the object would be as malformed as a
        // bad one: the error state would stop the reads after it.
        if (n == 0 && firstChanging) {
            objects.emplace_back(-1, -1);
            continue;
        }
        // A shape or name that does not read ends the walk, and the message names the object.
        if (!source.ReadShape(n, shape) || !source.GetFieldText(n, 0, name))
            return "object " + std::to_string(n) + " does not read";
        // A blank name is an object caught between its two writes. It is skipped only when
        // blankAllowed; the final checks pass false.
        if (name.empty() && blankAllowed) {
            objects.emplace_back(-1, -1);
            continue;
        }
        int writer = -1, k = -1;
        // The name must parse as two non-negative numbers; anything else, such as another object's
        // text, fails.
        if (std::sscanf(name.c_str(), "%d-%d", &writer, &k) != 2 || writer < 0 || k < 0)
            return "object " + std::to_string(n) + " is named " + name;
        // The expected shape is rebuilt from the parsed name, so a name paired with another
        // object's shape fails.
        const CShape expected = WriterLine(writer, k);
        // Only the point count and the first and last vertices are compared, and these already
        // tell writer and k apart.
        if (shape.GetPointCount() != expected.GetPointCount() || shape.GetPoint(0) != expected.GetPoint(0) ||
            shape.GetPoint(shape.GetPointCount() - 1) != expected.GetPoint(expected.GetPointCount() - 1))
            return "object " + std::to_string(n) + " has another's shape";
        objects.emplace_back(writer, k);
    }
    // An empty string means success, so callers compare the result with "" and see the failing
    // object's text on a mismatch.
    return "";
}

// Every object of writers 1 to writers, k from 0 to each - 1, is among the
// objects once; object 0, the first writer's, is not counted.
void ExpectEveryObjectOnce(const std::vector<std::pair<int, int>>& objects, int writers, int each)
{
    // There must be one entry per written object plus object 0; extra or lost objects fail here.
    ASSERT_EQ(objects.size(), size_t(1 + writers * each));
    // The vector has one slot per expected object, all starting at zero.
    std::vector<int> seen(static_cast<size_t>(writers * each), 0);
    // Index 0 is skipped: it is object 0, written by MakeWriterLayer and perhaps replaced
    // meanwhile.
    for (size_t i = 1; i < objects.size(); ++i) {
        const auto [writer, k] = objects[i];
        // A writer out of range, or k not under each, would index past seen, so the assertion
        // stops first.
        ASSERT_TRUE(writer >= 1 && writer <= writers && k < each) << i;
        // Writer w's object k lands in slot (w - 1) * each + k. With each = 180, writer 3's object
        // 5 is slot 365.
        ++seen[static_cast<size_t>((writer - 1) * each + k)];
    }
    // Every slot must be exactly 1. Together with the size check above, this rules out both
    // duplicates and losses.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), writers * each);
}

// Creates a line layer with TestFields and writes object 0 as writer 0's k = 0. This is the object
// the several-writer checks skip.
void MakeWriterLayer(const std::string& path)
{
    CGdbSource source;
    const std::vector<CDbfFieldInfo> fields = TestFields();
    ASSERT_TRUE(source.Create(path, CFeatureSource::kLine, fields.data()));
    ASSERT_TRUE(AppendWriterLine(source, 0, 0));
}

} // namespace

TEST(GdbSource, HeldWritesReachTheFilesInBlocksAndShowOnceTheHoldEnds)
{
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    MakeWriterLayer(path);
    // The geometry file before the hold; held appends must not change it.
    const std::string vecBefore = ReadWholeFile(dir.File("l.vec"));
    // A reader does not wait for the writer's hold here.
    const CLockRetries once(1);
    CScriptedUserServices services;

    CGdbSource writer;
    ASSERT_TRUE(writer.Open(path));
    // From BeginWrites on, the writer holds its changes. None of the 40 appends below reaches the
    // files before EndWrites.
    ASSERT_TRUE(writer.BeginWrites());
    for (int k = 1; k <= 40; ++k)
        ASSERT_TRUE(AppendWriterLine(writer, 1, k));
    // The writer reads what it holds back, and changes it.
    CShape shape;
    // The writer reads its own held object 20 back.
    ASSERT_TRUE(writer.ReadShape(20, shape));
    EXPECT_EQ(shape.GetPoint(0), WriterLine(1, 20).GetPoint(0));
    // Held object 5 is replaced with k = 45, which has 2 + 45 % 40 = 7 vertices, and renamed
    // "1-45", so its shape and name still match.
    ASSERT_TRUE(writer.ReplaceShape(WriterLine(1, 45), 5));
    ASSERT_TRUE(writer.GetTable().GoToRecord(5));
    ASSERT_TRUE(writer.GetTable().SetField(0, "1-45"));
    ASSERT_TRUE(writer.GetTable().WriteRecord());
    // The deletion of record 7 is held like the appends.
    ASSERT_TRUE(writer.DeleteRecord(7));
    std::vector<std::pair<int, int>> objects;
    // Another reader sees only object 0, and the geometry file is byte for byte as before.
    EXPECT_EQ(ReadWriterLines(path, objects, false), "");
    EXPECT_EQ(objects.size(), 1u);
    EXPECT_EQ(ReadWholeFile(dir.File("l.vec")), vecBefore);

    ASSERT_TRUE(writer.EndWrites());
    // After EndWrites all 41 objects are there, object 5 with its new shape and name.
    EXPECT_EQ(ReadWriterLines(path, objects, false), "");
    ASSERT_EQ(objects.size(), 41u);
    EXPECT_EQ(objects[5], std::make_pair(1, 45));
    auto geo = DbfOpen(path);
    // The held deletion of record 7 reached the geometry table.
    ASSERT_TRUE(geo && DbfReadRecord(*geo, 7));
    EXPECT_TRUE(geo->IsDeleted());

    // A long hold goes out block by block: a reader meanwhile sees whole
    // objects, more than there were and fewer than there will be.
    ASSERT_TRUE(writer.BeginWrites());
    for (int k = 0; k < 3000; ++k)
        ASSERT_TRUE(AppendWriterLine(writer, 2, k));
    // A reader during the hold sees whole objects only, more than the 41 from before and fewer
    // than the final 3041.
    EXPECT_EQ(ReadWriterLines(path, objects, false), "");
    EXPECT_GT(objects.size(), 41u);
    EXPECT_LT(objects.size(), 3041u);
    // Close ends the hold and sends the rest.
    writer.Close();
    EXPECT_EQ(ReadWriterLines(path, objects, false), "");
    EXPECT_EQ(objects.size(), 3041u);
    EXPECT_TRUE(services.messages.empty());
}

TEST(GdbSource, SeveralProgramsAppendingToOneLayerKeepEveryObjectOnce)
{
    CTempDir dir;
    const std::string path = dir.File("shared.gdb");
    MakeWriterLayer(path);
    CPatientLocks patient;
    // Writers 1-4 hold their writes in turns of 60 objects, writers 5-8
    // append one object at a time; another replaces object 0 meanwhile.
    constexpr int kWriters = 8;
    constexpr int kEach = 180;
    CScriptedUserServices services;
    // Each child reports success or failure through the value its function returns; WaitAll
    // collects them.
    CChildProcesses children;
    for (int writer = 1; writer <= kWriters; ++writer) {
        // The writer number is captured by value so that each child sees its own number.
        ASSERT_TRUE(children.Start([&, writer] {
            CGdbSource source;
            if (!source.Open(path))
                return false;
            // Writers 1 to 4 hold their writes; writers 5 to 8 write each object directly.
            const bool holding = writer <= 4;
            for (int k = 0; k < kEach; ++k) {
                // At k = 0, 60 and 120, a holding writer ends its hold and starts a new one, so
                // its objects go out in three turns. At k = 0 EndWrites is called with nothing
                // held and must still succeed.
                if (holding && k % 60 == 0 && !(source.EndWrites() && source.BeginWrites()))
                    return false;
                // Any refused append makes the child fail at once.
                if (!AppendWriterLine(source, writer, k))
                    return false;
            }
            // A writer passes only if its last EndWrites succeeds and no message was shown.
            return source.EndWrites() && services.messages.empty();
        }));
    }
    // This child replaces object 0 with WriterLine(0, i) for i from 1 to 99: 3 to 41 vertices and
    // back to 2, so its block keeps moving, being freed and being taken again.
    ASSERT_TRUE(children.Start([&] {
        CGdbSource source;
        if (!source.Open(path))
            return false;
        // Shapes that grow and shrink: blocks move, and are freed and taken again.
        for (int i = 1; i < 100; ++i)
            if (!source.ReplaceShape(WriterLine(0, i), 0))
                return false;
        // The replacing child passes only if no message was shown.
        return services.messages.empty();
    }));

    int opens = 0;
    std::vector<std::pair<int, int>> objects;
    children.AnyRunning();
    // While any child runs, the parent opens and reads the layer again and again. Blank names are
    // allowed because writers 5 to 8 name their objects in a second write, and object 0 is not
    // read because its block may be moving.
    do {
        // Any torn or mismatched object stops the test at once with its description.
        ASSERT_EQ(ReadWriterLines(path, objects, true, true), "");
        ++opens;
    } while (children.AnyRunning());
    EXPECT_TRUE(children.WaitAll());
    // The loop always runs at least once.
    EXPECT_GT(opens, 0);
    EXPECT_TRUE(services.messages.empty());

    // Once all children have finished, no name may be blank.
    ASSERT_EQ(ReadWriterLines(path, objects, false, true), "");
    // 8 writers times 180 objects, each exactly once, plus object 0.
    ExpectEveryObjectOnce(objects, kWriters, kEach);
    CGdbSource source;
    ASSERT_TRUE(source.Open(path));
    CShape first;
    ASSERT_TRUE(source.ReadShape(0, first));
    // Object 0 holds the last replacement, k = 99, with 2 + 99 % 40 = 21 vertices.
    EXPECT_EQ(first.GetPointCount(), WriterLine(0, 99).GetPointCount());
}

TEST(GdbSource, APackBesideProgramsThatAppendLosesNoObject)
{
    CTempDir dir;
    const std::string path = dir.File("shared.gdb");
    MakeWriterLayer(path);
    CPatientLocks patient;
    // Writers 1 and 2 keep the layer open while they append; 3 and 4 open
    // it for every object, as the editing tools do. Another program packs
    // it again and again meanwhile.
    constexpr int kWriters = 4;
    constexpr int kEach = 150;
    CScriptedUserServices services;
    CChildProcesses children;
    for (int writer = 1; writer <= kWriters; ++writer) {
        ASSERT_TRUE(children.Start([&, writer] {
            CGdbSource kept;
            // Writers 1 and 2 keep one source for all their appends. Writers 3 and 4 open a fresh
            // source for every object and drop it at the end of each loop pass.
            const bool keeping = writer <= 2;
            if (keeping && !kept.Open(path))
                return false;
            for (int k = 0; k < kEach; ++k) {
                CGdbSource once;
                if (!keeping && !once.Open(path))
                    return false;
                // The append goes through whichever source this writer uses.
                if (!AppendWriterLine(keeping ? kept : once, writer, k))
                    return false;
            }
            return services.messages.empty();
        }));
    }
    ASSERT_TRUE(children.Start([&] {
        // The packer opens the layer anew for each of its five packs, since Pack leaves the source
        // closed (see PackKeepsEveryLiveRecordAndReplacesTheFiles).
        for (int i = 0; i < 5; ++i) {
            CGdbSource source;
            if (!source.Open(path) || !source.Pack())
                return false;
        }
        return services.messages.empty();
    }));
    EXPECT_TRUE(children.WaitAll());

    // Every object each writer was told it appended is there, once.
    std::vector<std::pair<int, int>> objects;
    // After all packs and appends, every writer's 150 objects are there exactly once.
    ASSERT_EQ(ReadWriterLines(path, objects, false), "");
    ExpectEveryObjectOnce(objects, kWriters, kEach);
    EXPECT_TRUE(services.messages.empty());
}

TEST(GdbSource, APackRefusesWhileAnotherProgramKeepsTheLayerOpen)
{
    CTempDir dir;
    const std::string path = dir.File("shared.gdb");
    MakeWriterLayer(path);
    const std::string vecBefore = ReadWholeFile(dir.File("shared.vec"));
    const CLockRetries impatient(2);
    {
        COtherProgram other;
        CGdbSource kept;
        // The other program opens its own source and keeps it until Release.
        ASSERT_TRUE(other.Start([&] { return kept.Open(path); }));
        CScriptedUserServices ui;
        CGdbSource source;
        ASSERT_TRUE(source.Open(path));
        // Pack is refused with message 1054 while the other source is open, and no work file named
        // ~shared.* is left behind.
        EXPECT_FALSE(source.Pack());
        EXPECT_EQ(ui.MessageIds(), std::vector<unsigned>{1054});
        EXPECT_FALSE(FileExists(dir.File("~shared.*")));
        // Still open, and still writable.
        EXPECT_TRUE(AppendWriterLine(source, 1, 0));
        // Release ends the other program's hold on the layer before the scope closes.
        EXPECT_TRUE(other.Release());
    }
    // Once the other program has let go, the pack is made.
    CScriptedUserServices ui;
    CGdbSource source;
    ASSERT_TRUE(source.Open(path));
    // With no other program holding the layer, the same pack succeeds without a message.
    EXPECT_TRUE(source.Pack());
    EXPECT_TRUE(ui.messages.empty());
    std::vector<std::pair<int, int>> objects;
    ASSERT_EQ(ReadWriterLines(path, objects, false), "");
    // Object 0 and the "1-0" appended while the pack was refused.
    EXPECT_EQ(objects.size(), 2u);
}

TEST(GdbSource, AProgramKilledWhileHoldingWritesLeavesWholeObjects)
{
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    MakeWriterLayer(path);
    int ready[2];
    // The pipe lets the child report that its appends are done, so the kill comes after them and
    // not before.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // In the child: 3000 held appends, enough that some blocks are already on the disk when the
    // kill comes.
    if (child == 0) {
        // Some blocks out, and the writer in the middle of the next.
        CGdbSource source;
        bool written = source.Open(path) && source.BeginWrites();
        for (int k = 0; written && k < 3000; ++k)
            written = AppendWriterLine(source, 1, k);
        // 'y' means every append was accepted, 'n' that one failed.
        const char said = written ? 'y' : 'n';
        // After reporting, the child waits in pause for the kill. _exit(1) is reached only if
        // writing to the pipe fails.
        if (::write(ready[1], &said, 1) == 1)
            ::pause();
        ::_exit(1);
    }
    ::close(ready[1]);
    char said = 0;
    // A read of one byte means the child reported; on EOF the child ended without a word.
    const bool heard = ::read(ready[0], &said, 1) == 1;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The check comes only after the child has been reaped, so a failed assertion leaves no
    // process behind.
    ASSERT_TRUE(heard && said == 'y');

    std::vector<std::pair<int, int>> objects;
    // The reader finds whole objects only: more than object 0 and fewer than all 3000 appends.
    ASSERT_EQ(ReadWriterLines(path, objects, false), "");
    EXPECT_GT(objects.size(), 1u);
    EXPECT_LT(objects.size(), 3001u);
    // Object i is writer 1's k = i - 1: what reached the disk is an unbroken prefix of the
    // appends, in order.
    for (size_t i = 1; i < objects.size(); ++i)
        ASSERT_EQ(objects[i], std::make_pair(1, static_cast<int>(i) - 1));
    // The lock went with the program.
    CScriptedUserServices services;
    CGdbSource source;
    ASSERT_TRUE(source.Open(path));
    // A new writer can append at once and without a message, so the killed program's lock is gone.
    EXPECT_TRUE(AppendWriterLine(source, 2, 0));
    EXPECT_TRUE(services.messages.empty());
}

TEST(GdbSource, AProgramKilledBetweenTheTablesOfItsHeldWritesCostsOnlyThoseObjects)
{
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    MakeWriterLayer(path);
    {
        CGdbSource source;
        ASSERT_TRUE(source.Open(path));
        // Ten plain appends that are fully on the disk before the child starts.
        for (int k = 0; k < 10; ++k)
            ASSERT_TRUE(AppendWriterLine(source, 1, k));
    }
    CChildProcesses child;
    // The child holds 50 appends and is ended while its records go out.
    ASSERT_TRUE(child.Start([&] {
        CGdbSource source;
        if (!source.Open(path) || !source.BeginWrites())
            return false;
        for (int k = 0; k < 50; ++k)
            if (!AppendWriterLine(source, 2, k))
                return false;
        // The held records go out table by table: ended as a kill would
        // between the first table's records and the second's.
        std::string first;
        // The hook lets through the writes to whichever table is written first and ends the child
        // at its first write to the other. One table then has the 50 held records and the other
        // has none.
        SetWriteCheckForTesting([&](const std::string& file, int64_t, size_t) {
            // Only the base name is compared: the part after the last '/'.
            const std::string name = file.substr(file.find_last_of('/') + 1);
            if (name != "l.gdb" && name != "l.dbf")
                return true;
            if (first.empty())
                first = name;
            if (name != first)
                ::_exit(0);
            return true;
        });
        // EndWrites never returns here; the hook ends the child first.
        source.EndWrites();
        return false;
    }));
    // Returning false above means WaitAll fails if the hook never fired.
    ASSERT_TRUE(child.WaitAll());

    CScriptedUserServices ui;
    std::vector<std::pair<int, int>> objects;
    // Only the 11 objects both tables hold are read: object 0 and the ten plain appends. The 50
    // records in one table are hidden.
    ASSERT_EQ(ReadWriterLines(path, objects, false), "");
    EXPECT_EQ(objects.size(), 11u);
    // The layer stays writable: the next write takes back what the
    // killed program left in one table.
    CGdbSource source;
    ASSERT_TRUE(source.Open(path));
    // The append first takes back the 50 leftover records.
    ASSERT_TRUE(AppendWriterLine(source, 3, 0));
    source.Close();
    // Both tables hold 12 records: the leftovers were dropped before record 11 was written.
    EXPECT_EQ(DbfOpen(path)->RecordCount(), 12);
    EXPECT_EQ(DbfOpen(dir.File("l.dbf"))->RecordCount(), 12);
    ASSERT_EQ(ReadWriterLines(path, objects, false), "");
    ASSERT_EQ(objects.size(), 12u);
    EXPECT_EQ(objects.back(), std::make_pair(3, 0));
    EXPECT_TRUE(ui.messages.empty());
}

TEST(GdbSource, TablesApartByMoreThanAnUnfinishedWriteLeavesAreNeitherCutNorWritten)
{
    // Another program cut the attribute table: the geometry records past
    // its end are the user's objects, not the leftovers of an append.
    for (const int kept : {12, 18}) {
        // The attribute table is cut to 12 or 18 records, 8 or 2 fewer than the geometry table's
        // 20.
        SCOPED_TRACE(kept);
        CTempDir dir;
        const std::string path = dir.File("l.gdb");
        std::vector<std::string> lines;
        // Twenty vertical two-point lines at x = 0 to 19.
        for (int i = 0; i < 20; ++i)
            lines.push_back(std::to_string(i) + " 0, " + std::to_string(i) + " 1");
        {
            CGdbSource source;
            MakeShapeLayer(source, path, CFeatureSource::kLine, lines);
        }
        // before opens the layer while both tables still hold 20 records.
        CGdbSource before;
        ASSERT_TRUE(before.Open(path));
        {
            auto table = DbfOpen(dir.File("l.dbf"));
            // The attribute table is truncated from outside the layer, with no note that a held
            // write sent records ahead.
            ASSERT_TRUE(table && DbfTruncate(*table, kept));
        }
        const std::vector<std::string> names = {"l.dbf", "l.gdb", "l.vec"};
        // Snapshot of all three files, compared once everything below has been refused.
        const std::vector<std::string> files = FileBytes(dir.Path(), names);

        // A program that had the layer open before refuses to write.
        CScriptedUserServices ui;
        // The source that was opened earlier notices the shorter table at its append and refuses
        // it with message 1030.
        EXPECT_FALSE(before.AppendShape(Shape("7 7, 8 8"), true));
        EXPECT_EQ(ui.MessageIds(), std::vector<unsigned>{1030});
        before.Close();
        // One that opens it now reads what both tables hold and writes nothing.
        ui.messages.clear();
        CGdbSource source;
        // A fresh Open shows message 1030 but still opens the layer.
        ASSERT_TRUE(source.Open(path));
        EXPECT_EQ(ui.MessageIds(), std::vector<unsigned>{1030});
        // Reads go only as far as the shorter table: kept objects in both counts.
        EXPECT_EQ(source.GetTable().GetRecordCount(), kept);
        EXPECT_EQ(ShapeRecords(source).size(), static_cast<size_t>(kept));
        ui.messages.clear();
        EXPECT_FALSE(source.AppendShape(Shape("7 7, 8 8"), true));
        EXPECT_FALSE(source.ReplaceShape(Shape("7 7, 8 8"), 0));
        EXPECT_EQ(ui.MessageIds(), (std::vector<unsigned>{1044, 1044}));
        source.Close();
        // Not a byte of any file changed, and the geometry table still holds all 20 records.
        EXPECT_EQ(FileBytes(dir.Path(), names), files);
        EXPECT_EQ(DbfOpen(path)->RecordCount(), 20);
    }
}

TEST(GdbSource, AHeldWriteThatFailsLeavesTheFilesAsTheyWere)
{
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    MakeWriterLayer(path);
    const std::vector<std::string> files = {path, dir.File("l.vec"), dir.File("l.dbf")};
    std::vector<std::string> before;
    for (const std::string& file : files)
        before.push_back(ReadWholeFile(file));
    CScriptedUserServices services;
    CChildProcesses children;
    ASSERT_TRUE(children.Start([&] {
        // No file may grow by a block: the first block to go out fails.
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of ending
        // the process. The limit is 100000 bytes above the geometry file's size, so many held
        // appends go through before the first block that goes out fails.
        const rlim_t most = before[1].size() + 100000;
        const rlimit limit = {most, most};
        CGdbSource source;
        // The limit is set after Open, so opening is not affected by it.
        if (!source.Open(path) || ::setrlimit(RLIMIT_FSIZE, &limit) != 0 || !source.BeginWrites())
            return false;
        int k = 0;
        // Appends continue until one fails; k counts the accepted ones.
        while (k < 3000 && AppendWriterLine(source, 1, k))
            ++k;
        // The child passes if some appends were accepted before one failed, the error is
        // kWriteError, and message 1045 was shown once.
        return k > 0 && k < 3000 && source.GetError() == CFeatureSource::kWriteError &&
               services.MessageIds() == std::vector<unsigned>{1045};
    }));
    EXPECT_TRUE(children.WaitAll());
    // None of the three files changed: the failed block took the whole hold with it.
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(ReadWholeFile(files[i]), before[i]) << files[i];
    CGdbSource source;
    ASSERT_TRUE(source.Open(path));
    // The layer takes a new append afterwards, without a message.
    EXPECT_TRUE(AppendWriterLine(source, 2, 0));
    EXPECT_TRUE(services.messages.empty());
}

TEST(GdbSource, HeldWritesReachTheGeometryFileBeforeTheHeaderThatCountsThem)
{
    // Held writes mix blocks rewritten in place, blocks past the end and
    // the header in any order: a full disk, or a kill, at any of them
    // must not leave a header longer than the file.
    // The middle object's block, which touches neither the header nor the end.
    const auto inPlace = [](CGdbSource& s) { return s.ReplaceShape(Shape("4 4, 5 5"), 1); };
    // A 20-vertex append needs a 348-byte block written past the old end.
    const auto append = [](CGdbSource& s) { return s.AppendShape(Shape(LongLine(20)), true); };
    const struct {
        const char* what;
        std::function<bool(CGdbSource&)> first, second;
        bool pastEnd; // the write met is the one past the end, else one in place
        // killed ends the process at the chosen write; otherwise that write fails with an error.
        bool killed;
    } cases[] = {
        {"the block past the end fails", inPlace, append, true, false},
        {"killed at the block past the end", inPlace, append, true, true},
        {"the block in place fails", append, inPlace, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTempDir dir;
        const std::string path = dir.File("l.gdb");
        {
            CGdbSource source;
            MakeShapeLayer(source, path, CFeatureSource::kLine, {"0 0, 1 1", "2 2, 3 3", "5 5, 6 6"});
        }
        // The file size before the held writes marks where "past the end" begins.
        const int64_t endBefore = static_cast<int64_t>(ReadWholeFile(dir.File("l.vec")).size());
        CChildProcesses child;
        ASSERT_TRUE(child.Start([&] {
            CScriptedUserServices ui;
            CGdbSource source;
            // Both changes are made while held, so nothing reaches the file until EndWrites, by
            // which time the hook is set.
            if (!source.Open(path) || !source.BeginWrites() || !c.first(source) || !c.second(source))
                return false;
            // The hook acts only on geometry-file writes that are not the header (offset 0) and
            // that fall on the chosen side of the old end. All other writes go through.
            SetWriteCheckForTesting([&](const std::string& file, int64_t offset, size_t) {
                if (!file.ends_with("/l.vec") || offset == 0 || (offset >= endBefore) != c.pastEnd)
                    return true;
                if (c.killed)
                    ::_exit(0); // as a kill would end it
                return false;
            });
            // A failing case must make EndWrites report false; a killed case never returns.
            return !source.EndWrites() && !c.killed;
        }));
        EXPECT_TRUE(child.WaitAll());

        CScriptedUserServices ui;
        CGdbSource source;
        ASSERT_TRUE(source.Open(path));
        // Whatever went out, the header never counts a block that is not there: all three objects
        // read, and objects 0 and 2 are unchanged.
        EXPECT_EQ(ShapeRecords(source), (std::vector<int>{0, 1, 2}));
        CShape shape;
        ASSERT_TRUE(source.ReadShape(0, shape));
        EXPECT_EQ(ShapeText(shape), "0 0, 1 1");
        ASSERT_TRUE(source.ReadShape(2, shape));
        EXPECT_EQ(ShapeText(shape), "5 5, 6 6");
        // The layer still takes appends, and the reopen showed no message.
        ASSERT_TRUE(source.AppendShape(Shape("7 7, 8 8"), true));
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST(GdbSource, ATypeSwitchBetweenLineAndAreaReachesTheFileWithTheNextWrite)
{
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    {
        CGdbSource source;
        MakeShapeLayer(source, path, CFeatureSource::kLine, {"0 0, 1 1"});
    }
    const std::string before = ReadWholeFile(dir.File("l.vec"));
    // Only read: the file stays as it was.
    CGdbSource source;
    ASSERT_TRUE(source.Open(path));
    // A line layer accepts the area type but not the point type. The accepted switch shows in
    // GetShapeType at once.
    EXPECT_FALSE(source.AcceptType(CFeatureSource::kPoint));
    EXPECT_TRUE(source.AcceptType(CFeatureSource::kArea));
    EXPECT_EQ(source.GetShapeType(), CFeatureSource::kArea);
    source.Close();
    // The switch was only in memory: closing without a write leaves the file as it was.
    EXPECT_EQ(ReadWholeFile(dir.File("l.vec")), before);
    // OpenTyped makes the same check when it opens the layer.
    ASSERT_TRUE(source.OpenTyped(path, CFeatureSource::kArea));
    EXPECT_FALSE(source.OpenTyped(path, CFeatureSource::kPoint));

    // Written: the header written with it carries the type.
    ASSERT_TRUE(source.OpenTyped(path, CFeatureSource::kArea));
    // The append writes the header, and the area type with it: 2 at offset 32.
    ASSERT_TRUE(source.AppendShape(Shape("2 2, 3 3, 2 3"), true));
    source.Close();
    EXPECT_EQ(Int32At(ReadWholeFile(dir.File("l.vec")), 32), 2);
    ASSERT_TRUE(source.Open(path));
    EXPECT_EQ(source.GetShapeType(), CFeatureSource::kArea);
}

TEST(GdbSource, AMalformedObjectIsPassedOverAndReportedOnce)
{
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    {
        CGdbSource source;
        MakeShapeLayer(source, path, CFeatureSource::kLine, {"0 0, 1 1", "2 2, 3 3, 4 4", "5 5, 6 6"});
    }
    const std::string goodVec = ReadWholeFile(dir.File("l.vec"));
    const std::string goodGdb = ReadWholeFile(path);
    // The second object: its block after the header and the first block,
    // its record after the table's header and the first record.
    constexpr size_t kBlock = 104 + 24 + 4 + 2 * 16;
    // The geometry table's header is 97 bytes and each record 37 bytes (a flag byte, RECTD 32, PTR
    // 4). The +1 skips record 1's flag, so kRecord is where its box starts, and kRecord + 32 is
    // its block pointer.
    constexpr size_t kRecord = 97 + 37 + 1;
    const double nan = std::nan("");
    // Each case spoils one thing about object 1, either in its block or in its geometry record.
    const struct {
        const char* what;
        std::function<void(std::string& vec, std::string& gdb)> spoil;
    } cases[] = {
        {"a lying point count", [](std::string& v, std::string&) { PutInt32At(v, kBlock + 20, 1 << 28); }},
        {"a block shorter than it holds", [](std::string& v, std::string&) { PutInt32At(v, kBlock + 4, 40); }},
        {"a huge part count", [](std::string& v, std::string&) { PutInt32At(v, kBlock + 16, 1 << 28); }},
        {"a negative part count", [](std::string& v, std::string&) { PutInt32At(v, kBlock + 16, -1); }},
        {"a negative point count", [](std::string& v, std::string&) { PutInt32At(v, kBlock + 20, -3); }},
        {"a part past the points", [](std::string& v, std::string&) { PutInt32At(v, kBlock + 24, 5); }},
        {"a negative part size", [](std::string& v, std::string&) { PutInt32At(v, kBlock + 24, -3); }},
        {"a coordinate that is no number", [=](std::string& v, std::string&) { PutDoubleAt(v, kBlock + 28 + 8, nan); }},
        {"a box that is no number", [=](std::string&, std::string& g) { PutDoubleAt(g, kRecord, nan); }},
        {"a block pointer past the end", [](std::string&, std::string& g) { PutInt32At(g, kRecord + 32, 100000); }},
        {"a block pointer into the header", [](std::string&, std::string& g) { PutInt32At(g, kRecord + 32, 50); }},
        {"a negative block pointer", [](std::string&, std::string& g) { PutInt32At(g, kRecord + 32, -8); }},
    };
    // Each case starts from the good bytes of both files.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string vec = goodVec, gdb = goodGdb;
        c.spoil(vec, gdb);
        WriteWholeFile(dir.File("l.vec"), vec);
        WriteWholeFile(path, gdb);
        CScriptedUserServices ui;
        CGdbSource source;
        // The layer still opens; the bad object shows up only when it is read.
        ASSERT_TRUE(source.Open(path));
        // Every good object before and after it is delivered, and the bad
        // one is told of in the error state, which reading survives.
        EXPECT_EQ(ShapeRecords(source), (std::vector<int>{0, 2}));
        EXPECT_EQ(source.GetError(), CFeatureSource::kBadStructure);
        // kBadStructure is reported but does not count as a stopping error, so reading goes on.
        EXPECT_FALSE(source.HasStoppingError());
        CShape shape;
        EXPECT_FALSE(source.ReadShape(1, shape));
        ASSERT_TRUE(source.ReadShape(2, shape));
        EXPECT_EQ(ShapeText(shape), "5 5, 6 6");
        // Searching sees what drawing sees.
        CRecordArray records;
        // The window covers all three lines, yet object 1 is left out, just as drawing leaves it
        // out.
        ASSERT_TRUE(source.SelectWithin(CMapRect(-1, 10, 10, -1), records));
        EXPECT_EQ(records, (CRecordArray{0, 2}));
        // From (2.5, 2.5), which lies on object 1, the nearest line delivered is object 0.
        ASSERT_TRUE(source.FindNearestLine(CMapPoint(2.5, 2.5), records, nullptr));
        EXPECT_EQ(records, CRecordArray{0});
        CMapPoint vertex;
        // (3, 3) is a vertex of object 1 and is not found; the vertex expected is (5, 5) of object
        // 2.
        ASSERT_TRUE(source.FindNearestVertex(CMapPoint(3, 3), vertex));
        EXPECT_EQ(vertex, CMapPoint(5, 5));
        EXPECT_TRUE(ui.messages.empty());
        // A pack would lose the object: it is refused and leaves no work files.
        EXPECT_FALSE(source.Pack());
        EXPECT_FALSE(FileExists(dir.File("~l.*")));
    }

    // Points that are no numbers are passed over the same way.
    const std::string points = dir.File("p.gdb");
    {
        CGdbSource source;
        MakePointLayer(source, points, {{1, 1}, {2, 2}, {3, 3}});
    }
    // A point layer keeps its coordinates in the geometry table's COORDD column. Its header is 65
    // bytes and its records 17 (a flag and 16 bytes), so offset 83 is the second record's x.
    std::string gdb = ReadWholeFile(points);
    PutDoubleAt(gdb, 65 + 17 + 1, nan); // the second record's x, after a header of one field
    WriteWholeFile(points, gdb);
    {
        CGdbSource pointSource;
        ASSERT_TRUE(pointSource.Open(points));
        // Records 0 and 2 are delivered, and record 1 puts the source in the kBadStructure state.
        EXPECT_EQ(PointRecords(pointSource), (std::vector<int>{0, 2}));
        EXPECT_EQ(pointSource.GetError(), CFeatureSource::kBadStructure);
        CMapPoint point;
        EXPECT_FALSE(pointSource.ReadPoint(1, point));
        EXPECT_TRUE(pointSource.ReadPoint(2, point));
        // Nor does a writer store such a point or shape.
        EXPECT_FALSE(pointSource.AppendPoint(CMapPoint(nan, 1), true));
        EXPECT_EQ(pointSource.GetTable().GetRecordCount(), 3);
        CGdbSource lines;
        WriteWholeFile(dir.File("l.vec"), goodVec);
        WriteWholeFile(path, goodGdb);
        ASSERT_TRUE(lines.Open(path));
        const CMapPoint twoPoints[] = {CMapPoint(0, 0), CMapPoint(nan, 1)};
        CShape shape;
        shape.SetPoints(2, twoPoints);
        // A shape with one NaN coordinate is refused the same way, and the line layer keeps its 3
        // records.
        EXPECT_FALSE(lines.AppendShape(shape, true));
        EXPECT_EQ(lines.GetTable().GetRecordCount(), 3);
    }

    // A free list that runs in a circle ends the append instead of the program.
    std::string vec = goodVec;
    // The free-list head at 96 and the link of block 104 both point to 104, a loop of one.
    // ResealHeader is applied so that Open accepts the header.
    PutInt32At(vec, 96, 104);
    PutInt32At(vec, 104, 104);
    ResealHeader(vec);
    WriteWholeFile(dir.File("l.vec"), vec);
    WriteWholeFile(path, goodGdb);
    CScriptedUserServices ui;
    CGdbSource source;
    ASSERT_TRUE(source.Open(path));
    // Five points need 108 bytes, more than any 60-byte block, so the append walks the list. It
    // must stop at the loop with kBadStructure and message 1030 and add no record.
    EXPECT_FALSE(source.AppendShape(Shape("0 0, 1 1, 2 2, 3 3, 4 4"), true));
    EXPECT_EQ(source.GetError(), CFeatureSource::kBadStructure);
    EXPECT_EQ(ui.MessageIds(), std::vector<unsigned>{1030});
    EXPECT_EQ(source.GetTable().GetRecordCount(), 3);
}

TEST(GdbSource, PackKeepsEveryLiveRecordAndReplacesTheFiles)
{
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    {
        // NOTE is a memo column, so the layer gets a memo file, l.FPT.
        const std::vector<CDbfFieldInfo> fields = FieldList({{"NAME", 'C', 12, 0}, {"N", 'N', 6, 0}, {"NOTE", 'M', 10, 0}});
        CGdbSource source;
        ASSERT_TRUE(source.Create(path, CFeatureSource::kArea, fields.data()));
        for (int i = 0; i < 4; ++i) {
            const CShape shape = Triangle(i);
            // Each triangle gets the name "S" plus i, N = i and a memo note.
            AppendWithAttributes(source, &shape, nullptr, "S" + std::to_string(i), i);
            CDbfTable& table = source.GetTable();
            ASSERT_TRUE(table.SetField(2, "note " + std::to_string(i)));
            ASSERT_TRUE(table.WriteRecord());
        }
        // An inner block left free by a replacement.
        ASSERT_TRUE(source.ReplaceShape(Shape("0 0, 1 0, 1 1, 0 1"), 0));
        // Record 1 is deleted and is the only record the pack drops.
        ASSERT_TRUE(source.DeleteRecord(1));
    }
    // The memo file as another system wrote its name, and an index.
    std::filesystem::rename(ResolvePath(dir.File("l.FPT")), ResolvePath(dir.Path()) + "/l.fpt");
    // l.spx holds no real index. After the pack it is gone, as the file list below shows.
    WriteWholeFile(dir.File("l.spx"), "an index of the old records");

    CGdbSource source;
    ASSERT_TRUE(source.Open(path));
    // Whatever the readers are restricted to, Pack keeps every live record.
    ASSERT_TRUE(source.SetFilter("N > 2"));
    const CMapRect window(0, 1, 0.5, 0);
    source.SetQueryRect(&window);
    const int32_t list[] = {0};
    source.SetRecordList(list, 1);
    source.SetExcludedRecord(2);
    // The pack succeeds with these restrictions set.
    ASSERT_TRUE(source.Pack());
    // Pack leaves the source closed, so it must be opened again to read the result.
    EXPECT_FALSE(source.IsOpen());

    // The four layer files only: the index is dropped and no work file remains.
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"l.dbf", "l.fpt", "l.gdb", "l.vec"}));
    ASSERT_TRUE(source.Open(path));
    ASSERT_EQ(source.GetTable().GetRecordCount(), 3);
    const char* shapes[] = {"0 0, 1 0, 1 1, 0 1", "2 0, 3 0, 2 1", "3 0, 4 0, 3 1"};
    const int names[] = {0, 2, 3};
    for (int n = 0; n < 3; ++n) {
        CShape shape;
        ASSERT_TRUE(source.ReadShape(n, shape));
        EXPECT_EQ(ShapeText(shape), shapes[n]);
        std::string text;
        source.GetFieldText(n, 0, text);
        EXPECT_EQ(text, "S" + std::to_string(names[n]));
        ASSERT_TRUE(source.GetRecordTable(n)->GetMemo(2, text));
        EXPECT_EQ(text, "note " + std::to_string(names[n]));
    }
    // The blocks lie one after another, nothing free.
    const std::string vec = ReadWholeFile(dir.File("l.vec"));
    // 104 + 92 for the square + 2 * 76 for the two triangles = 348 bytes: no room is left for the
    // freed block or for deleted record 1.
    EXPECT_EQ(vec.size(), size_t(104 + 24 + 4 + 4 * 16 + 2 * (24 + 4 + 3 * 16)));
    // The free list is empty after the pack.
    EXPECT_EQ(Int32At(vec, 96), 0);
    CMapRect extent;
    source.GetExtent(extent);
    // The extent covers only the live shapes, from x 0 to 4 and y 0 to 1.
    EXPECT_EQ(extent, CMapRect(0, 1, 4, 0));
}

// Tables the pack writes a megabyte at a time: every live object keeps its
// shape and its attributes, in order, across the runs' edges.
TEST(GdbSource, APackOfManyObjectsKeepsEachLiveOnesShapeAndAttributes)
{
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    // 30000 records with a 240-wide name column make an attribute table of about 7.5 MB, so the
    // pack writes it in many runs.
    const int objects = 30000;
    // Deleted are every k with k % 5 == 1, plus the first and the last object: 6000 + 2 = 6002 of
    // the 30000, leaving 23998 live.
    const auto deleted = [](int k) { return k % 5 == 1 || k == 0 || k == objects - 1; };
    {
        const std::vector<CDbfFieldInfo> fields = FieldList({{"NAME", 'C', 240, 0}, {"N", 'N', 8, 0}});
        CGdbSource source;
        ASSERT_TRUE(source.Create(path, CFeatureSource::kLine, fields.data()));
        // Held writes keep 30000 appends from each writing on its own.
        ASSERT_TRUE(source.BeginWrites());
        for (int k = 0; k < objects; ++k) {
            const std::string x = std::to_string(k);
            const CShape line = Shape(x + " 0, " + x + " 1");
            ASSERT_NO_FATAL_FAILURE(AppendWithAttributes(source, &line, nullptr, "S" + x, k));
        }
        for (int k = 0; k < objects; ++k)
            if (deleted(k))
                ASSERT_TRUE(source.DeleteRecord(k));
        ASSERT_TRUE(source.EndWrites());
    }
    CGdbSource source;
    ASSERT_TRUE(source.Open(path));
    ASSERT_TRUE(source.Pack());
    ASSERT_TRUE(source.Open(path));
    std::vector<int> live;
    for (int k = 0; k < objects; ++k)
        if (!deleted(k))
            live.push_back(k);
    ASSERT_EQ(source.GetTable().GetRecordCount(), static_cast<int>(live.size()));
    // Live object n is the n-th surviving k, so its shape, name and N must all carry that same
    // number.
    for (int n = 0; n < static_cast<int>(live.size()); ++n) {
        const std::string x = std::to_string(live[static_cast<size_t>(n)]);
        CShape shape;
        ASSERT_TRUE(source.ReadShape(n, shape)) << n;
        ASSERT_EQ(ShapeText(shape), x + " 0, " + x + " 1");
        std::string text;
        source.GetFieldText(n, 0, text);
        ASSERT_EQ(text, "S" + x);
        source.GetFieldText(n, 1, text);
        ASSERT_EQ(text, x);
    }
}

TEST(GdbSource, PackKeepsTheColumnsTheLayerHas)
{
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    {
        CGdbSource source;
        MakeShapeLayer(source, path, CFeatureSource::kLine, {"0 0, 1 1", "2 2, 3 3", "4 4, 5 5"});
    }
    // A geometry table written elsewhere: a wider pointer and a column of its own.
    const std::vector<CDbfFieldInfo> columns = FieldList({{"RECTD", 'C', 32, 0}, {"PTR", 'C', 8, 0}, {"OWN", 'C', 3, 0}});
    ASSERT_TRUE(RenameFile(path, dir.File("old.gdb")));
    auto plain = DbfOpen(dir.File("old.gdb"));
    // A new geometry table with the wider columns is written at the layer's name, while the old
    // one is kept aside as old.gdb.
    auto wide = DbfCreate(path, columns.data());
    ASSERT_TRUE(plain && wide);
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(DbfReadRecord(*plain, n));
        DbfAppendBlank(*wide);
        // The 36 bytes copied from field 0 are RECTD and the four-byte PTR together, since the two
        // fields lie side by side in the record. The next line clears the upper four bytes of the
        // eight-byte pointer.
        std::memcpy(DbfFieldPtr(*wide, 0), DbfFieldPtr(*plain, 0), 36);
        // The little-endian pointer keeps its value when widened this way.
        std::memset(DbfFieldPtr(*wide, 1) + 4, 0, 4);
        DbfPutString(*wide, 2, "ab" + std::to_string(n));
        ASSERT_TRUE(DbfWriteCurrent(*wide));
    }
    plain.reset();
    wide.reset();
    RemoveFile(dir.File("old.gdb"));

    CGdbSource source;
    ASSERT_TRUE(source.Open(path));
    ASSERT_TRUE(source.DeleteRecord(1));
    ASSERT_TRUE(source.Pack());
    // The packed table has the same three columns, the eight-byte pointer included.
    EXPECT_EQ(FieldNames(path), (std::vector<std::string>{"RECTD C32", "PTR C8", "OWN C3"}));
    ASSERT_TRUE(source.Open(path));
    EXPECT_EQ(ShapeRecords(source), (std::vector<int>{0, 1}));
    CShape shape;
    ASSERT_TRUE(source.ReadShape(1, shape));
    EXPECT_EQ(ShapeText(shape), "4 4, 5 5");
    auto packed = DbfOpen(path);
    ASSERT_TRUE(packed && DbfReadRecord(*packed, 1));
    // The table's own column survives the pack: packed record 1 is old record 2.
    EXPECT_EQ(DbfGetString(*packed, 2), "ab2");
}

TEST(GdbSource, APackThatCannotReplaceAFileSaysSoAndLeavesTheLayer)
{
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    {
        const std::vector<CDbfFieldInfo> fields = FieldList({{"NAME", 'C', 12, 0}, {"NOTE", 'M', 10, 0}});
        CGdbSource source;
        ASSERT_TRUE(source.Create(path, CFeatureSource::kLine, fields.data()));
        const CShape shape = Shape("0 0, 1 1");
        ASSERT_TRUE(source.AppendShape(shape, true));
        ASSERT_TRUE(source.AppendShape(shape, true));
        ASSERT_TRUE(source.DeleteRecord(0));
    }
    // Where the memo file belongs stands a folder that nothing can replace.
    RemoveFile(dir.File("l.FPT"));
    // A folder that is not empty stands where the memo file was, so renaming a file over it fails.
    ASSERT_TRUE(MakeFolder(dir.File("l.FPT")));
    WriteWholeFile(dir.File("l.FPT/keep"), "x");
    const std::vector<std::string> before = {ReadWholeFile(path), ReadWholeFile(dir.File("l.vec")),
                                             ReadWholeFile(dir.File("l.dbf"))};

    CScriptedUserServices ui;
    CGdbSource source;
    ASSERT_TRUE(source.Open(path));
    // Pack fails with kWriteError and message 1027.
    EXPECT_FALSE(source.Pack());
    EXPECT_EQ(source.GetError(), CFeatureSource::kWriteError);
    EXPECT_EQ(ui.MessageIds(), std::vector<unsigned>{1027});
    // Only the layer's files remain, and their bytes are unchanged: the failed pack left no work
    // file behind.
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"l.FPT", "l.dbf", "l.gdb", "l.vec"}));
    EXPECT_EQ(before, (std::vector<std::string>{ReadWholeFile(path), ReadWholeFile(dir.File("l.vec")),
                                                ReadWholeFile(dir.File("l.dbf"))}));
}

namespace {

// Every file a pack replaces.
const std::vector<std::string> kPackedNames = {"l.FPT", "l.dbf", "l.gdb", "l.spx", "l.vec"};

std::vector<std::string> PackedFiles(const CTempDir& dir)
{
    std::vector<std::string> files;
    // The files are read in kPackedNames order, so two snapshots compare file by file.
    for (const std::string& name : kPackedNames)
        files.push_back(ReadWholeFile(dir.File(name)));
    return files;
}

// A layer with memo texts, a deleted object and an index.
void MakePackedLayer(const std::string& path)
{
    const std::vector<CDbfFieldInfo> fields = FieldList({{"NAME", 'C', 12, 0}, {"NOTE", 'M', 10, 0}});
    CGdbSource source;
    ASSERT_TRUE(source.Create(path, CFeatureSource::kLine, fields.data()));
    for (int i = 0; i < 3; ++i) {
        // The three shapes differ only in the y of their last vertex, 0 to 2.
        ASSERT_TRUE(source.AppendShape(Shape("0 0, 1 1, 2 " + std::to_string(i)), false));
        ASSERT_TRUE(source.GetTable().SetField(0, "N" + std::to_string(i)));
        ASSERT_TRUE(source.GetTable().SetField(1, "memo text " + std::to_string(i)));
        ASSERT_TRUE(source.GetTable().WriteRecord());
    }
    // Object 0 is deleted, so a pack keeps two objects, old objects 1 and 2.
    ASSERT_TRUE(source.DeleteRecord(0));
    // The spatial index adds l.spx, a fifth file for the pack to deal with.
    ASSERT_TRUE(source.BuildSpatialIndex());
}

} // namespace

TEST(GdbSource, APackWhoseRenameFailsLeavesTheLayerAsItWas)
{
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    // Every rename of the pack fails in turn: what was replaced comes back.
    for (int failing = 0;; ++failing) {
        SCOPED_TRACE(failing);
        // Each pass builds the layer anew; a failing pass removes all five files at its end.
        ASSERT_NO_FATAL_FAILURE(MakePackedLayer(path));
        const std::vector<std::string> before = PackedFiles(dir);
        int renames = 0;
        // The hook refuses exactly the rename numbered failing, counting from 0, and lets every
        // other rename through.
        SetRenameCheckForTesting([&](std::string_view, std::string_view) { return renames++ != failing; });
        CScriptedUserServices ui;
        CGdbSource source;
        ASSERT_TRUE(source.Open(path));
        const bool packed = source.Pack();
        // The hook is removed before the checks, so the reopen renames freely.
        SetRenameCheckForTesting(nullptr);
        if (packed) {
            EXPECT_GT(failing, 8); // four files stepped aside and four put in place, the index aside
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"l.FPT", "l.dbf", "l.gdb", "l.vec"}));
            ASSERT_TRUE(source.Open(path));
            EXPECT_EQ(source.GetTable().GetRecordCount(), 2);
            std::string note;
            // Packed record 1 is old object 2, with its memo text.
            ASSERT_TRUE(source.GetRecordTable(1) && source.GetTable().GetMemo(1, note));
            EXPECT_EQ(note, "memo text 2");
            break;
        }
        // A failed rename is reported with message 1027, and the five files are back as they were,
        // index included.
        EXPECT_EQ(ui.MessageIds(), std::vector<unsigned>{1027});
        EXPECT_EQ(PackedFiles(dir), before);
        EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"l.FPT", "l.dbf", "l.gdb", "l.spx", "l.vec"}));
        // Whole: each object with its own memo text.
        ASSERT_TRUE(source.Open(path));
        // The old layer reads as before: object 0 deleted, objects 1 and 2 live.
        EXPECT_EQ(ShapeRecords(source), (std::vector<int>{1, 2}));
        std::string note;
        ASSERT_TRUE(source.GetRecordTable(2) && source.GetTable().GetMemo(1, note));
        EXPECT_EQ(note, "memo text 2");
        source.Close();
        for (const std::string& name : kPackedNames)
            RemoveFile(dir.File(name));
    }
}

TEST(GdbSource, APackWhoseWriteFailsLeavesTheLayerAsItWas)
{
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    ASSERT_NO_FATAL_FAILURE(MakePackedLayer(path));
    const std::vector<std::string> before = PackedFiles(dir);
    // Every write to a work file fails in turn, the last ones, where the
    // held records go out, included.
    const auto workFile = [](const std::string& name) { return name[0] == '~'; };
    for (int failing = 0;; ++failing) {
        SCOPED_TRACE(failing);
        CScriptedUserServices ui;
        CGdbSource source;
        ASSERT_TRUE(source.Open(path));
        bool packed = false, failed = false;
        {
            // The write numbered failing among those to work files fails; Failed reports whether
            // such a write happened.
            const CFailingWrite write(workFile, failing);
            packed = source.Pack();
            failed = write.Failed();
        }
        // No write failed, so failing is past the pack's last work-file write, and the pack must
        // have gone through.
        if (!failed) {
            EXPECT_GT(failing, 3);
            EXPECT_TRUE(packed);
            EXPECT_TRUE(ui.messages.empty());
            ASSERT_TRUE(source.Open(path));
            EXPECT_EQ(source.GetTable().GetRecordCount(), 2);
            break;
        }
        // The layer tells the user (1041).
        EXPECT_FALSE(packed);
        EXPECT_EQ(source.GetError(), CFeatureSource::kWriteError);
        // After a failed write, only the five original files are left, byte for byte.
        EXPECT_EQ(FilesIn(dir.Path()), kPackedNames);
        EXPECT_EQ(PackedFiles(dir), before);
        source.Close();
        ASSERT_TRUE(source.Open(path));
        EXPECT_EQ(ShapeRecords(source), (std::vector<int>{1, 2}));
    }
}

TEST(GdbSource, APackKilledAmongItsRenamesLeavesTheLayerAsBeforeOrAsAfter)
{
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    // The layer's own files, apart from work files a pack left unused.
    const auto ownFiles = [&]() {
        std::vector<std::string> own;
        for (const std::string& name : FilesIn(dir.Path()))
            if (name[0] != '~')
                own.push_back(name);
        return own;
    };
    const int renames = 9; // four files and the index aside, four put in place
    // killedAfter runs from 0, killed before any rename, to 9, killed after the last.
    for (int killedAfter = 0; killedAfter <= renames; ++killedAfter) {
        SCOPED_TRACE(killedAfter);
        // The directory is emptied each pass, so work files from an earlier pass cannot mislead
        // this one.
        std::filesystem::remove_all(ResolvePath(dir.Path()));
        std::filesystem::create_directory(ResolvePath(dir.Path()));
        ASSERT_NO_FATAL_FAILURE(MakePackedLayer(path));
        const std::vector<std::string> before = PackedFiles(dir);
        ASSERT_TRUE(KilledInCommitAfter(killedAfter, [&path] {
            CGdbSource source;
            if (source.Open(path))
                source.Pack();
        }));
        CScriptedUserServices ui;
        CGdbSource source;
        // Open itself must bring the layer back to one whole state, without a message.
        ASSERT_TRUE(source.Open(path));
        EXPECT_TRUE(ui.messages.empty());
        std::string note;
        // After all nine renames the pack has finished; before that, the old layer comes back with
        // its index.
        if (killedAfter == renames) {
            EXPECT_EQ(ownFiles(), (std::vector<std::string>{"l.FPT", "l.dbf", "l.gdb", "l.vec"}));
            EXPECT_EQ(source.GetTable().GetRecordCount(), 2);
            ASSERT_TRUE(source.GetRecordTable(1) && source.GetTable().GetMemo(1, note));
        } else {
            EXPECT_EQ(ownFiles(), kPackedNames);
            // The work files the journal named went with it.
            EXPECT_EQ(FilesIn(dir.Path()), kPackedNames);
            EXPECT_EQ(PackedFiles(dir), before);
            EXPECT_EQ(ShapeRecords(source), (std::vector<int>{1, 2}));
            ASSERT_TRUE(source.GetRecordTable(2) && source.GetTable().GetMemo(1, note));
        }
        EXPECT_EQ(note, "memo text 2");
    }
}

namespace {

// A cleaner takes a pack's work files for litter.
void RemoveWorkFiles(const CTempDir& dir)
{
    for (const std::string& name : FilesIn(dir.Path()))
        if (name[0] == '~')
            RemoveFile(dir.File(name));
}

} // namespace

TEST(GdbSource, APackWhoseUndoFailsTooLosesNoFileOfTheLayer)
{
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    ASSERT_NO_FATAL_FAILURE(MakePackedLayer(path));
    // Without an index, only the four layer files take part in the pack.
    RemoveFile(dir.File("l.spx"));
    const std::vector<std::string> before = {ReadWholeFile(path), ReadWholeFile(dir.File("l.vec")),
                                             ReadWholeFile(dir.File("l.dbf")), ReadWholeFile(dir.File("l.FPT"))};
    {
        // l.gdb takes no file: neither the packed one nor, putting it back, the old one.
        SetRenameCheckForTesting([](std::string_view, std::string_view to) { return !to.ends_with("/l.gdb"); });
        CScriptedUserServices ui;
        CGdbSource source;
        ASSERT_TRUE(source.Open(path));
        // The pack fails, showing message 1027.
        EXPECT_FALSE(source.Pack());
        SetRenameCheckForTesting(nullptr);
        EXPECT_EQ(ui.MessageIds(), std::vector<unsigned>{1027});
        // l.gdb is missing now: neither the packed file nor the old one could be renamed into
        // place.
        EXPECT_FALSE(PathExists(path));
    }
    // Every file whose name starts with '~' is removed. The old geometry table must still be found
    // under another name, since the next Open brings it back.
    RemoveWorkFiles(dir);
    CScriptedUserServices ui;
    CGdbSource source;
    // Open restores the layer without a message.
    ASSERT_TRUE(source.Open(path));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"l.FPT", "l.dbf", "l.gdb", "l.vec"}));
    EXPECT_EQ(ShapeRecords(source), (std::vector<int>{1, 2}));
    source.Close();
    // All four files are byte for byte as before the pack.
    EXPECT_EQ(before, (std::vector<std::string>{ReadWholeFile(path), ReadWholeFile(dir.File("l.vec")),
                                                ReadWholeFile(dir.File("l.dbf")), ReadWholeFile(dir.File("l.FPT"))}));
}

TEST(GdbSource, APackKilledBeforeItsFirstRenameInComesBackWithoutItsWorkFiles)
{
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    ASSERT_NO_FATAL_FAILURE(MakePackedLayer(path));
    const std::vector<std::string> before = PackedFiles(dir);
    // Every old file aside (four and the index), none of the new ones in.
    ASSERT_TRUE(KilledInCommitAfter(5, [&path] {
        CGdbSource source;
        if (source.Open(path))
            source.Pack();
    }));
    // A cleaner removes the work files after the kill.
    RemoveWorkFiles(dir);
    CScriptedUserServices ui;
    CGdbSource source;
    ASSERT_TRUE(source.Open(path));
    EXPECT_TRUE(ui.messages.empty());
    // All five files come back byte for byte, index included, with the old objects live.
    EXPECT_EQ(FilesIn(dir.Path()), kPackedNames);
    EXPECT_EQ(PackedFiles(dir), before);
    EXPECT_EQ(ShapeRecords(source), (std::vector<int>{1, 2}));
}

TEST(GdbSource, ANewerLayerCopiedOverAPackKilledMidwayStaysAsItIs)
{
    CTempDir dir, elsewhere;
    const std::string path = dir.File("l.gdb");
    const auto lines = [](int count) {
        std::vector<std::string> shapes;
        for (int i = 0; i < count; ++i)
            shapes.push_back(std::to_string(i) + " 0, " + std::to_string(i) + " 1");
        return shapes;
    };
    {
        CGdbSource newer;
        // The newer layer has 25 lines and the old one 21 with one deleted, so which layer a table
        // came from shows in its record count.
        MakeShapeLayer(newer, elsewhere.File("l.gdb"), CFeatureSource::kLine, lines(25));
    }
    // Killed with the old files aside, with some new ones in, and at the end.
    for (int killedAfter : {2, 4, 6}) {
        SCOPED_TRACE(killedAfter);
        std::filesystem::remove_all(ResolvePath(dir.Path()));
        std::filesystem::create_directory(ResolvePath(dir.Path()));
        {
            CGdbSource old;
            MakeShapeLayer(old, path, CFeatureSource::kLine, lines(21));
            ASSERT_TRUE(old.DeleteRecord(20));
        }
        ASSERT_TRUE(KilledInCommitAfter(killedAfter, [&path] {
            CGdbSource source;
            if (source.Open(path))
                source.Pack();
        }));
        // The user copies the newer layer in over whatever stands there.
        for (const char* name : {"l.gdb", "l.vec", "l.dbf"})
            std::filesystem::copy_file(ResolvePath(elsewhere.File(name)), ResolvePath(dir.File(name)),
                                       std::filesystem::copy_options::overwrite_existing);
        CScriptedUserServices ui;
        // The layer is opened twice: only one message may be shown across both opens.
        for (int open = 0; open < 2; ++open) {
            CGdbSource source;
            ASSERT_TRUE(source.Open(path));
            EXPECT_EQ(source.GetTable().GetRecordCount(), 25);
        }
        EXPECT_EQ(ui.messages.size(), 1u) << "told once";
        // Recovery left the copied files alone; none was replaced by what the killed pack had set
        // aside.
        for (const char* name : {"l.gdb", "l.vec", "l.dbf"})
            EXPECT_EQ(ReadWholeFile(dir.File(name)), ReadWholeFile(elsewhere.File(name))) << name;
    }
}

TEST(GdbSource, APackOfLinkedFilesPacksTheirTargetsAndKeepsTheLinks)
{
    CTempDir dir, store;
    ASSERT_NO_FATAL_FAILURE(MakePackedLayer(store.File("l.gdb")));
    RemoveFile(store.File("l.spx"));
    for (const char* name : {"l.gdb", "l.vec", "l.dbf", "l.FPT"})
        ASSERT_EQ(::symlink(ResolvePath(store.File(name)).c_str(), ResolvePath(dir.File(name)).c_str()), 0);
    CScriptedUserServices ui;
    {
        CGdbSource source;
        ASSERT_TRUE(source.Open(dir.File("l.gdb")));
        ASSERT_TRUE(source.Pack());
    }
    EXPECT_TRUE(ui.messages.empty());
    // Each name in dir is still a link after the pack.
    for (const char* name : {"l.gdb", "l.vec", "l.dbf", "l.FPT"})
        EXPECT_TRUE(std::filesystem::is_symlink(ResolvePath(dir.File(name)))) << name;
    // The store holds the packed files, with no index and no work file.
    EXPECT_EQ(FilesIn(store.Path()), (std::vector<std::string>{"l.FPT", "l.dbf", "l.gdb", "l.vec"}));
    CGdbSource packed;
    ASSERT_TRUE(packed.Open(store.File("l.gdb")));
    EXPECT_EQ(packed.GetTable().GetRecordCount(), 2);
    std::string note;
    ASSERT_TRUE(packed.GetRecordTable(1) && packed.GetTable().GetMemo(1, note));
    EXPECT_EQ(note, "memo text 2");
}

TEST(GdbSource, AReplacementThatFailsForWantOfSpaceLeavesTheObjectAsItWas)
{
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    {
        CGdbSource source;
        MakeShapeLayer(source, path, CFeatureSource::kLine, {"0 0, 1 1", "2 2, 3 3"});
    }
    const std::vector<std::string> files = {path, dir.File("l.vec"), dir.File("l.dbf")};
    std::vector<std::string> before;
    for (const std::string& file : files)
        before.push_back(ReadWholeFile(file));
    // The last object, whose block ends the file, replaced by a larger one.
    const std::string larger = LongLine(20);
    CScriptedUserServices services;
    CChildProcesses children;
    ASSERT_TRUE(children.Start([&] {
        // No file may grow by the new block: the disk is full.
        ::signal(SIGXFSZ, SIG_IGN);
        // Only 50 bytes over the current size: the 348-byte block for 20 vertices cannot be
        // written past the end.
        const rlim_t most = before[1].size() + 50;
        const rlimit limit = {most, most};
        CGdbSource source;
        if (!source.Open(path) || ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return false;
        // The child passes if the replacement fails with kWriteError and message 1045.
        return !source.ReplaceShape(Shape(larger), 1) && source.GetError() == CFeatureSource::kWriteError &&
               services.MessageIds() == std::vector<unsigned>{1045};
    }));
    EXPECT_TRUE(children.WaitAll());
    // All three files are unchanged in the parent's view.
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(ReadWholeFile(files[i]), before[i]) << files[i];
    CGdbSource source;
    ASSERT_TRUE(source.Open(path));
    CShape shape;
    ASSERT_TRUE(source.ReadShape(1, shape));
    // The object is still the old line; below, without the limit, the same replacement succeeds.
    EXPECT_EQ(ShapeText(shape), "2 2, 3 3");
    // With room, the same replacement is made.
    ASSERT_TRUE(source.ReplaceShape(Shape(larger), 1));
    ASSERT_TRUE(source.ReadShape(1, shape));
    EXPECT_EQ(ShapeText(shape), larger);
    EXPECT_TRUE(services.messages.empty());
}

// Program A has the layers open, its object read, when another program
// deletes it: A's move of the point or change of the line is refused, and
// not a byte of the files changes.
TEST(GdbSource, AnObjectAnotherProgramDeletedIsNotReplaced)
{
    // A point layer and a line layer, each with two objects.
    CTempDir dir;
    const std::string points = dir.File("p.gdb"), lines = dir.File("l.gdb");
    CGdbSource pointSource, lineSource;
    MakePointLayer(pointSource, points, {CMapPoint(1, 1), CMapPoint(2, 2)});
    MakeShapeLayer(lineSource, lines, CFeatureSource::kLine, {"0 0, 1 1", "2 2, 3 3"});
    CMapPoint point;
    CShape shape;
    // Both sources read object 1 before the other program deletes it.
    ASSERT_TRUE(pointSource.ReadPoint(1, point));
    ASSERT_TRUE(lineSource.ReadShape(1, shape));

    CScriptedUserServices services;
    CChildProcesses other;
    ASSERT_TRUE(other.Start([&] {
        CGdbSource p, l;
        // The child's sources each delete object 1 and close when the function ends.
        return p.Open(points) && p.DeleteRecord(1) && l.Open(lines) && l.DeleteRecord(1);
    }));
    ASSERT_TRUE(other.WaitAll());
    std::vector<std::string> files;
    for (const char* name : {"p.gdb", "p.vec", "p.dbf", "l.gdb", "l.vec", "l.dbf"})
        files.push_back(dir.File(name));
    std::vector<std::string> before;
    for (const std::string& file : files)
        before.push_back(ReadWholeFile(file));

    // The replacement is refused with kObjectDeleted and message 1140, once for each layer.
    EXPECT_FALSE(pointSource.ReplacePoint(CMapPoint(500, 500), 1));
    EXPECT_EQ(pointSource.GetError(), CFeatureSource::kObjectDeleted);
    EXPECT_FALSE(lineSource.ReplaceShape(Shape("2 2, 300 300, 3 3"), 1));
    EXPECT_EQ(lineSource.GetError(), CFeatureSource::kObjectDeleted);
    EXPECT_EQ(services.MessageIds(), (std::vector<unsigned>{1140, 1140}));
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(ReadWholeFile(files[i]), before[i]) << files[i];

    // The objects left are written as before.
    services.messages.clear();
    // Object 0 of each layer can still be replaced, without a message.
    EXPECT_TRUE(pointSource.ReplacePoint(CMapPoint(5, 5), 0));
    EXPECT_TRUE(lineSource.ReplaceShape(Shape("0 0, 5 5"), 0));
    EXPECT_TRUE(services.messages.empty());
}

// A new object is taken back (its form cancelled): the extent it widened
// is what it was, unless another program wrote objects beyond it meanwhile.
TEST(GdbSource, TakingBackAnAppendPutsTheExtentBack)
{
    struct Case {
        const char* name;
        int type;
        std::vector<std::string> objects;
        std::string appended;
        std::string othersAppend; // another program's object, after ours; "" for none
        CMapRect expected;
    };
    // The expected extent lists min x, max y, max x, min y: the last case keeps (-7, 40) from the
    // other program's point and drops ours at (500, 500).
    const Case cases[] = {
        {"far point", CFeatureSource::kPoint, {"1 1", "3 2"}, "280000 214000", "", CMapRect(1, 2, 3, 1)},
        {"point inside", CFeatureSource::kPoint, {"1 1", "3 2"}, "2 1.5", "", CMapRect(1, 2, 3, 1)},
        {"far line", CFeatureSource::kLine, {"0 0, 1 1", "2 2, 3 3"}, "-900 0, -800 5", "", CMapRect(0, 3, 3, 0)},
        {"into an empty layer", CFeatureSource::kArea, {}, "0 0, 9 0, 9 9", "", CMapRect()},
        {"beside another's", CFeatureSource::kPoint, {"1 1", "3 2"}, "500 500", "-7 40", CMapRect(-7, 40, 3, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTempDir dir;
        const std::string path = dir.File("a.gdb");
        {
            CGdbSource source;
            if (c.type == CFeatureSource::kPoint) {
                std::vector<CMapPoint> points;
                for (const std::string& text : c.objects)
                    points.push_back(Shape(text).GetPoint(0));
                MakePointLayer(source, path, points);
            } else {
                MakeShapeLayer(source, path, c.type, c.objects);
            }
        }
        const std::string vecBefore = ReadWholeFile(dir.File("a.vec"));
        CScriptedUserServices services;
        CGdbSource source;
        ASSERT_TRUE(source.Open(path));
        CMapRect before;
        // The extent before the append, which TakeBackAppend is given to put back.
        ASSERT_TRUE(source.GetExtent(before));
        const CShape appended = Shape(c.appended);
        if (c.type == CFeatureSource::kPoint) {
            ASSERT_TRUE(source.AppendPoint(appended.GetPoint(0), true));
        } else {
            ASSERT_TRUE(source.AppendShape(appended, true));
        }
        // The record number the append made, read right after it.
        const int record = source.GetTable().GetCurrentRecord();
        if (!c.othersAppend.empty()) {
            CChildProcesses other;
            ASSERT_TRUE(other.Start([&] {
                CGdbSource theirs;
                return theirs.Open(path) && theirs.AppendPoint(Shape(c.othersAppend).GetPoint(0), true);
            }));
            ASSERT_TRUE(other.WaitAll());
        }

        // Taking back the append must work and show no message.
        ASSERT_TRUE(source.TakeBackAppend(record, before));
        EXPECT_TRUE(services.messages.empty());
        CGdbSource again;
        ASSERT_TRUE(again.Open(path));
        CMapRect extent;
        ASSERT_TRUE(again.GetExtent(extent));
        EXPECT_EQ(extent, c.expected);
        // The taken-back record stays in the table, marked deleted.
        EXPECT_TRUE(again.GetRecordTable(record)->IsDeleted());
        // A point's append is taken back to the byte in the geometry file.
        if (c.type == CFeatureSource::kPoint && c.othersAppend.empty()) {
            EXPECT_EQ(ReadWholeFile(dir.File("a.vec")), vecBefore);
        }
    }
}

TEST(GdbSource, AReplacementTellsOnlyOfTheWritesThatCostTheObject)
{
    // A larger shape for the first object: its block, the header, the
    // record's pointer switched to the block, then the old block put on
    // the free list and the header again. The geometry table takes the
    // record, then its header.
    const std::string larger = LongLine(20);
    const struct {
        const char* file;
        int failing; // among the writes to the file
        bool replaced;
        bool told; // the failed write of a replaced object, with its file
    } cases[] = {{"l.vec", 0, false, false}, {"l.vec", 1, false, false}, {"l.vec", 2, true, false},
                 {"l.vec", 3, true, false},  {"l.gdb", 0, false, false}, {"l.gdb", 1, true, true}};
    // l.vec writes 0 and 1 are the block and the header, made before the record points at the
    // block, so failing either keeps the old object. Writes 2 and 3 come after the record was
    // switched, so the object is replaced and the failure goes unreported. For l.gdb, write 0 is
    // the record and write 1 the table's header.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.failing));
        CTempDir dir;
        const std::string path = dir.File("l.gdb");
        {
            CGdbSource source;
            MakeShapeLayer(source, path, CFeatureSource::kLine, {"0 0, 1 1", "2 2, 3 3"});
        }
        CScriptedUserServices ui;
        CGdbSource source;
        ASSERT_TRUE(source.Open(path));
        bool replaced = false;
        {
            // Only writes to c.file are counted, and the one numbered c.failing fails.
            const CFailingWrite write([&c](const std::string& name) { return name == c.file; }, c.failing);
            replaced = source.ReplaceShape(Shape(larger), 0);
            ASSERT_TRUE(write.Failed());
        }
        EXPECT_EQ(replaced, c.replaced);
        if (c.told) {
            ASSERT_EQ(ui.messages.size(), 1u);
            // The message names the file, and its help id is not 1045.
            EXPECT_NE(ui.messages[0].text.find(c.file), std::string::npos) << ui.messages[0].text;
            EXPECT_NE(ui.messages[0].helpId, 1045u);
            ui.messages.clear();
        }
        // Message 1045 is shown exactly when the replacement is lost.
        EXPECT_EQ(ui.MessageIds(), c.replaced ? std::vector<unsigned>{} : std::vector<unsigned>{1045});
        EXPECT_EQ(source.GetError(), c.replaced ? CFeatureSource::kNoError : CFeatureSource::kWriteError);
        source.Close();
        ASSERT_TRUE(source.Open(path));
        CShape shape;
        ASSERT_TRUE(source.ReadShape(0, shape));
        EXPECT_EQ(ShapeText(shape), c.replaced ? larger : "0 0, 1 1");
        ASSERT_TRUE(source.ReadShape(1, shape));
        EXPECT_EQ(ShapeText(shape), "2 2, 3 3");
        // The layer takes further writes.
        ASSERT_TRUE(source.AppendShape(Shape("7 7, 8 8"), true));
        EXPECT_EQ(ShapeRecords(source), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(ui.MessageIds(), c.replaced ? std::vector<unsigned>{} : std::vector<unsigned>{1045});
    }
}

TEST(GdbSource, AHeldReplacementWhoseRecordMissesTheFileKeepsItsOldBlock)
{
    // Held, the geometry file goes out before the records: the old block
    // of a larger shape must not be free while the record on the disk
    // still points at it, or the next object takes it over.
    const std::string larger = LongLine(20);
    // Two cases: the held record reaches the geometry table, or its write fails.
    for (const bool recordFails : {false, true}) {
        SCOPED_TRACE(recordFails);
        CTempDir dir;
        const std::string path = dir.File("l.gdb");
        {
            CGdbSource source;
            MakeShapeLayer(source, path, CFeatureSource::kLine, {"0 0, 1 1", "2 2, 3 3"});
        }
        CScriptedUserServices ui;
        {
            CGdbSource source;
            ASSERT_TRUE(source.Open(path));
            ASSERT_TRUE(source.BeginWrites());
            ASSERT_TRUE(source.ReplaceShape(Shape(larger), 0));
            // When recordFails, the first write to l.gdb, the held record, fails after the
            // geometry file's writes have gone out.
            const CFailingWrite write([recordFails](const std::string& name) { return recordFails && name == "l.gdb"; },
                                      0);
            // EndWrites reports false exactly when the record write failed.
            EXPECT_EQ(source.EndWrites(), !recordFails);
            EXPECT_EQ(write.Failed(), recordFails);
        }
        const auto vecSize = [&dir] { return std::filesystem::file_size(ResolvePath(dir.File("l.vec"))); };
        const auto before = vecSize();
        CGdbSource source;
        ASSERT_TRUE(source.Open(path));
        // A two-point append fits exactly into the old 60-byte block, if that block was freed.
        ASSERT_TRUE(source.AppendShape(Shape("7 7, 8 8"), true));
        CShape shape;
        ASSERT_TRUE(source.ReadShape(0, shape));
        EXPECT_EQ(ShapeText(shape), recordFails ? "0 0, 1 1" : larger);
        ASSERT_TRUE(source.ReadShape(2, shape));
        EXPECT_EQ(ShapeText(shape), "7 7, 8 8");
        // Given back once the record is in the file, the old block takes the next object.
        EXPECT_EQ(vecSize() == before, !recordFails);
    }
}

TEST(GdbSource, ReadsTextObjects)
{
    CTempDir dir;
    const std::string path = dir.File("t.gdb");
    {
        CGdbSource source;
        ASSERT_TRUE(source.Create(path, CFeatureSource::kText, nullptr));
    }
    // Text objects come from elsewhere: one written straight into the tables.
    auto geo = DbfOpen(path);
    // The layer's geometry table is opened raw to write one text record into it.
    ASSERT_TRUE(geo);
    DbfAppendBlank(*geo);
    // RECTD gets the four doubles 10, 20, 10, 20.
    auto* rect = reinterpret_cast<unsigned char*>(DbfFieldPtr(*geo, 0));
    for (int i = 0; i < 4; ++i)
        PutLittleEndian<double>(rect + 8 * i, i % 2 ? 20.0 : 10.0);
    // Field 2, COORDD, holds the anchor (12.5, 17.5).
    auto* anchor = reinterpret_cast<unsigned char*>(DbfFieldPtr(*geo, 2));
    PutLittleEndian<double>(anchor, 12.5);
    PutLittleEndian<double>(anchor + 8, 17.5);
    // Field 3, PARAM, gets values at byte offsets 0, 12, 21 and 40, read back below as param0,
    // fontAttributes[1], param21 and param40.
    auto* param = reinterpret_cast<unsigned char*>(DbfFieldPtr(*geo, 3));
    PutLittleEndian<int32_t>(param, 7);
    PutLittleEndian<int32_t>(param + 12, 700);
    param[21] = 3;
    PutLittleEndian<double>(param + 40, 45.0);
    DbfPutString(*geo, 4, "Vilnius");
    DbfPutString(*geo, 5, "Arial");
    ASSERT_TRUE(DbfWriteCurrent(*geo));
    geo.reset();
    // A blank attribute record keeps both tables at one record each.
    auto attributes = DbfOpen(dir.File("t.dbf"));
    DbfAppendBlank(*attributes);
    ASSERT_TRUE(DbfWriteCurrent(*attributes));
    attributes.reset();

    CGdbSource source;
    ASSERT_TRUE(source.Open(path));
    CGdbText text;
    ASSERT_TRUE(source.ReadNextText(text));
    EXPECT_EQ(text.text, "Vilnius");
    EXPECT_EQ(text.font, "Arial");
    EXPECT_EQ(text.box, CMapRect(10, 20, 10, 20));
    EXPECT_EQ(text.anchor, CMapPoint(12.5, 17.5));
    EXPECT_EQ(text.param0, 7);
    EXPECT_EQ(text.fontAttributes[1], 700);
    EXPECT_EQ(text.param21, 3);
    EXPECT_EQ(text.param40, 45.0);
    // Running past the last record is not an error: GetError stays 0.
    EXPECT_FALSE(source.ReadNextText(text));
    EXPECT_EQ(source.GetError(), 0);
    CShape shape;
    {
        CScriptedUserServices ui;
        // Reading a shape from a text layer fails with kWrongType and message 1034.
        EXPECT_FALSE(source.ReadNextShape(shape));
        EXPECT_EQ(source.GetError(), CFeatureSource::kWrongType);
        EXPECT_EQ(ui.MessageIds(), std::vector<unsigned>{1034});
    }

    // A text's block that does not read does not stop a pack.
    ASSERT_TRUE(source.Open(path));
    // The pack keeps the text record and its fields, even though the record's block does not read.
    ASSERT_TRUE(source.Pack());
    ASSERT_TRUE(source.Open(path));
    ASSERT_TRUE(source.ReadNextText(text));
    EXPECT_EQ(text.text, "Vilnius");
    EXPECT_EQ(text.anchor, CMapPoint(12.5, 17.5));
}

TEST(GdbSource, IndexQueriesDeliverWhatTheWalkDelivers)
{
    // Some lines deleted, and two objects in the small window spoilt in the
    // geometry file, which the index does not stamp: a lying point count
    // and a negative part count.
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    {
        CGdbSource source;
        MakeScatteredLines(source, path);
        // Every 501st line from number 3 on is deleted.
        for (int i = 3; i < kScatteredLines; i += 501)
            ASSERT_TRUE(source.DeleteRecord(i));
        ASSERT_TRUE(source.BuildSpatialIndex());
    }
    const std::vector<int> inSmall = IndexHitsOf<CGdbSource>(path, kSmallWindow);
    ASSERT_GT(inSmall.size(), 1100u); // more than one batch read ahead
    const std::string table = ReadWholeFile(path);
    // Record r's block pointer lies at 97 + 37 * r + 1 + 32 in the geometry table: past the
    // header, the flag byte and the 32-byte box.
    const auto blockOf = [&](int record) { return static_cast<size_t>(Int32At(table, 97 + 37 * record + 1 + 32)); };
    std::string vec = ReadWholeFile(dir.File("l.vec"));
    // The 11th and 101st hits of the small window get a huge point count and a negative part count
    // in their blocks.
    PutInt32At(vec, blockOf(inSmall[10]) + 20, 1 << 28);
    PutInt32At(vec, blockOf(inSmall[100]) + 16, -1);
    WriteWholeFile(dir.File("l.vec"), vec);
    // The index reads must deliver what a walk delivers: the window's hits minus the two spoiled
    // objects.
    ExpectIndexReadsAsTheWalk<CGdbSource>(path, dir.File("l.spx"), inSmall.size() - 2);
}

TEST(GdbSource, APackMakesItsWorkFilesAnewThroughNoLinkPlantedAtTheirNames)
{
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    ASSERT_NO_FATAL_FAILURE(MakePackedLayer(path));
    // Links are planted at the four work-file names before the pack runs.
    const CPlantedLinks links(dir.Path(), {"~l.gdb", "~l.vec", "~l.dbf", "~l.FPT"});
    CScriptedUserServices ui;
    {
        CGdbSource source;
        ASSERT_TRUE(source.Open(path));
        ASSERT_TRUE(source.Pack());
    }
    EXPECT_TRUE(ui.messages.empty());
    // No link was followed; each is unchanged.
    EXPECT_TRUE(links.Untouched());
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"l.FPT", "l.dbf", "l.gdb", "l.vec"}));
    CGdbSource packed;
    ASSERT_TRUE(packed.Open(path));
    EXPECT_EQ(packed.GetTable().GetRecordCount(), 2);
}

TEST(GdbSource, AnAttributeTableLongerThanAnUnfinishedWriteLeftIsNeitherCutNorWritten)
{
    // Rows another tool added to the attribute table of a layer closed
    // cleanly: few enough for a held write's block, but no write left them.
    for (const int added : {1, 40}) {
        SCOPED_TRACE(added);
        CTempDir dir;
        const std::string path = dir.File("l.gdb");
        MakeWriterLayer(path);
        {
            CGdbSource source;
            ASSERT_TRUE(source.Open(path));
            ASSERT_TRUE(source.BeginWrites());
            for (int k = 0; k < 10; ++k)
                ASSERT_TRUE(AppendWriterLine(source, 1, k));
            ASSERT_TRUE(source.EndWrites());
        }
        {
            CDbfTable table;
            ASSERT_TRUE(table.Open(dir.File("l.dbf")));
            for (int k = 0; k < added; ++k) {
                // Blank rows are added outside the layer, with no note from a held write.
                table.AppendBlank();
                ASSERT_TRUE(table.WriteRecord());
            }
        }
        const std::vector<std::string> names = {"l.dbf", "l.gdb", "l.vec"};
        const std::vector<std::string> files = FileBytes(dir.Path(), names);
        CScriptedUserServices ui;
        CGdbSource source;
        ASSERT_TRUE(source.Open(path));
        // Open shows message 1030 and goes by the geometry table's 11 records.
        EXPECT_EQ(ui.MessageIds(), std::vector<unsigned>{1030});
        EXPECT_EQ(source.GetTable().GetRecordCount(), 11);
        ui.messages.clear();
        // The append is refused rather than cutting the added rows.
        EXPECT_FALSE(AppendWriterLine(source, 2, 0));
        source.Close();
        EXPECT_FALSE(ui.messages.empty());
        EXPECT_EQ(FileBytes(dir.Path(), names), files);
        // The added rows are still there: 11 plus added records.
        EXPECT_EQ(DbfOpen(dir.File("l.dbf"))->RecordCount(), 11 + added);
    }
}

TEST(GdbSource, AKilledHeldWriteHasOnlyTheRecordsItSentAheadTakenBack)
{
    // Killed between the tables of its held writes: what it sent ahead
    // goes without a word; rows another tool added after it do not.
    for (const int addedSince : {0, 1}) {
        SCOPED_TRACE(addedSince);
        CTempDir dir;
        const std::string path = dir.File("l.gdb");
        MakeWriterLayer(path);
        CChildProcesses child;
        ASSERT_TRUE(child.Start([&] {
            CGdbSource source;
            if (!source.Open(path) || !source.BeginWrites())
                return false;
            for (int k = 0; k < 30; ++k)
                if (!AppendWriterLine(source, 1, k))
                    return false;
            // The child ends at its first write to l.gdb, by which time l.dbf has received all 31
            // records.
            SetWriteCheckForTesting([](const std::string& file, int64_t, size_t) {
                if (file.ends_with("/l.gdb"))
                    ::_exit(0);
                return true;
            });
            source.EndWrites();
            return false;
        }));
        ASSERT_TRUE(child.WaitAll());
        // The attribute table holds object 0 and the 30 records sent ahead.
        ASSERT_EQ(DbfOpen(dir.File("l.dbf"))->RecordCount(), 31);
        if (addedSince) {
            CDbfTable table;
            ASSERT_TRUE(table.Open(dir.File("l.dbf")));
            table.AppendBlank();
            ASSERT_TRUE(table.WriteRecord());
        }
        CScriptedUserServices ui;
        CGdbSource source;
        ASSERT_TRUE(source.Open(path));
        // Open goes by the geometry table's single record.
        EXPECT_EQ(source.GetTable().GetRecordCount(), 1);
        // The append takes back the 30 records sent ahead only when no row came after them; with
        // an added row it is refused.
        EXPECT_EQ(AppendWriterLine(source, 2, 0), !addedSince);
        source.Close();
        EXPECT_EQ(ui.MessageIds().empty(), !addedSince);
        EXPECT_EQ(DbfOpen(dir.File("l.dbf"))->RecordCount(), addedSince ? 32 : 2);
        EXPECT_EQ(DbfOpen(path)->RecordCount(), addedSince ? 1 : 2);
        // Without an added row, the file that noted the records sent ahead is gone after the
        // append.
        EXPECT_FALSE(PathExists(dir.File("l.gdb.~ahead")) && !addedSince) << "the note goes with the leftovers";
    }
}

TEST(GdbSource, APackWhoseLastFlushFindsTheDiskFullSaysWhichFile)
{
    CTempDir dir;
    const std::string path = dir.File("l.gdb");
    ASSERT_NO_FATAL_FAILURE(MakePackedLayer(path));
    const std::vector<std::string> before = PackedFiles(dir);
    CScriptedUserServices ui;
    CGdbSource source;
    ASSERT_TRUE(source.Open(path));
    {
        // The held records of the attribute table go out as the work files close.
        const CFailingWrite write([](const std::string& name) { return name == "~l.dbf"; }, -1);
        // A first pack succeeds and counts its writes to ~l.dbf.
        ASSERT_TRUE(source.Pack());
        ASSERT_GT(write.Writes(), 0);
        ASSERT_TRUE(source.Open(path));
        // The second pack fails the last write to ~l.dbf with ENOSPC.
        const CFailingWrite last([](const std::string& name) { return name == "~l.dbf"; }, write.Writes() - 1,
                                 ENOSPC);
        EXPECT_FALSE(source.Pack());
        ASSERT_TRUE(last.Failed());
    }
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("~l.dbf"), std::string::npos) << ui.messages[0].text;
    EXPECT_NE(ui.messages[0].text.find(SystemErrorText(ENOSPC)), std::string::npos) << ui.messages[0].text;
    // The system text for ENOSPC is compared with the literal converted from UTF-8 to code page
    // 1257.
    EXPECT_EQ(SystemErrorText(ENOSPC), Utf8ToCp1257("diske nebėra vietos"));
}
