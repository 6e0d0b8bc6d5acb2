/*
 * Tests for the INI reader and writer. CIniFile parses text or a file into sections and keys whose
 * names match without regard to case, keeps comments, blank lines and unknown keys, and writes the
 * text back with only the edited lines changed. Free functions such as WritePrivateProfileString
 * load, edit and save a file in one call and return false when the write fails. The tests cover
 * lookups with defaults, in-place updates, line-end handling, failed saves, the application
 * profile wrapper, and the hex-plus-checksum form used for structs.
 */
#include "platform/IniFile.h"
#include "tests/support/TestSupport.h"

#include "platform/AppProfile.h"

#include <cctype>
#include <gtest/gtest.h>

namespace {
// The names are in mixed case, one key has spaces around '=', one value is quoted, and the file
// has a comment line, a blank line and CRLF ends, so the tests read a file shaped as a person
// would write it.
const char kHandWritten[] =
    "; written by hand\r\n"
    "[Map]\r\n"
    "MapUnits = 0\r\n"
    "Limits=21.0 53.9 26.8 56.45\r\n"
    "Title=\"Šiaurė\"\r\n"
    "Unknown=keep me\r\n"
    "\r\n"
    "[scalebar]\r\n"
    "Pos=10 20\r\n";
}

TEST(IniFile, ReadsHandWrittenFileIgnoringCase)
{
    CIniFile ini;
    ini.LoadFromText(kHandWritten);
    // The stored 0 wins over the default 5, so the default is used only when the key is absent.
    EXPECT_EQ(ini.GetInt("MAP", "mapunits", 5), 0);
    EXPECT_EQ(ini.GetString("map", "LIMITS"), "21.0 53.9 26.8 56.45");
    EXPECT_EQ(ini.GetString("Map", "Title"), "Šiaurė"); // one pair of quotes removed
    EXPECT_EQ(ini.GetString("ScaleBar", "Pos"), "10 20");
    EXPECT_EQ(ini.GetString("Map", "Missing", "def"), "def");
    EXPECT_EQ(ini.GetInt("Map", "Missing", 7), 7);
    // The last argument is a buffer size that counts the terminating null, so 5 leaves room for
    // four characters: '21.0'.
    EXPECT_EQ(ini.GetString("Map", "Limits", "", 5), "21.0"); // a 5-character buffer
    // Section names come back in file order and spelled as in the file, not as in the queries.
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"Map", "scalebar"}));
    // The keys are MapUnits, Limits, Title and Unknown; the comment and blank lines are not keys.
    EXPECT_EQ(ini.KeyNames("map").size(), 4u);
}

TEST(IniFile, UpdatingOneKeyLeavesEveryOtherLineAsItWas)
{
    CTempDir dir;
    std::string path = dir.File("x.ini");
    WriteWholeFile(path, kHandWritten);
    // Only the changed line is rewritten, as Key=Value with no spaces, and the comment, the blank
    // line and the CRLF ends stay byte for byte.
    ASSERT_TRUE(WritePrivateProfileString("MAP", "mapunits", "1", path));
    std::string expected = kHandWritten;
    // 12 is the length of 'MapUnits = 0', the text that is replaced.
    expected.replace(expected.find("MapUnits = 0"), 12, "MapUnits=1");
    EXPECT_EQ(ReadWholeFile(path), expected);

    ASSERT_TRUE(WritePrivateProfileString("Map", "NewKey", "v", path));
    ASSERT_TRUE(WritePrivateProfileString("Routes", "Layer", "streets", path));
    CIniFile ini(path);
    ASSERT_TRUE(ini.Load());
    EXPECT_EQ(ini.GetString("Map", "NewKey"), "v");
    EXPECT_EQ(ini.GetString("Map", "Unknown"), "keep me");
    std::string text = ReadWholeFile(path);
    // The new key joins its section before the blank line; the new section goes last.
    EXPECT_NE(text.find("Unknown=keep me\r\nNewKey=v\r\n\r\n[scalebar]"), std::string::npos) << text;
    // 25 characters are '[Routes]' with CRLF (10) plus 'Layer=streets' with CRLF (15).
    EXPECT_EQ(text.substr(text.size() - 25), "[Routes]\r\nLayer=streets\r\n");

    ASSERT_TRUE(DeletePrivateProfileKey("map", "unknown", path));
    ASSERT_TRUE(DeletePrivateProfileSection("SCALEBAR", path));
    // The same object reloads the file so it sees the deletions the free functions wrote.
    ini.Load();
    EXPECT_FALSE(ini.HasKey("Map", "Unknown"));
    EXPECT_FALSE(ini.HasSection("ScaleBar"));
}

TEST(IniFile, LineEndsReadAndWriteBackTheSame)
{
    struct Case {
        const char* what;
        std::string text;
        std::string value; // of k in [A]
        std::string written;
    };
    // In every case a file with only LF ends keeps LF, and any CRLF makes every line CRLF. A lone
    // CR at the very end counts as a cut line end and is written in the file's style, which is
    // CRLF when there is no other line end. A CR inside a line stays part of the value.
    const Case cases[] = {
        {"line feeds", "[A]\nj=0\nk=1\n", "1", "[A]\nj=0\nk=1\n"},
        {"carriage returns and line feeds", "[A]\r\nk=1\r\n", "1", "[A]\r\nk=1\r\n"},
        {"both: written with carriage returns", "[A]\nj=0\r\nk=1\n", "1", "[A]\r\nj=0\r\nk=1\r\n"},
        {"line feeds, cut after a carriage return", "[A]\nj=0\nk=1\r", "1", "[A]\nj=0\nk=1\n"},
        {"line feeds, cut after two carriage returns", "[A]\nk=1\r\r", "1", "[A]\nk=1\n"},
        {"no line end, cut after a carriage return", "[A]\r", "", "[A]\r\n"},
        {"a carriage return inside a line", "[A]\nk=1\r2\n", "1\r2", "[A]\nk=1\r2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CIniFile ini;
        ini.LoadFromText(c.text);
        EXPECT_TRUE(ini.HasSection("A"));
        EXPECT_EQ(ini.GetString("A", "k"), c.value);
        EXPECT_EQ(ini.ToText(), c.written);
        // Loading the written text again must give the same value and the same text, so a second
        // round trip changes nothing.
        CIniFile again;
        again.LoadFromText(ini.ToText());
        EXPECT_EQ(again.GetString("A", "k"), c.value);
        EXPECT_EQ(again.ToText(), c.written);
    }
}

TEST(IniFile, FailedWriteLeavesTheOldFileWhole)
{
    CTempDir dir;
    std::string path = dir.File("ro/x.ini");
    // The folder does not exist: nothing can be written, and nothing is claimed.
    EXPECT_FALSE(WritePrivateProfileString("A", "b", "c", path));
    std::string good = dir.File("x.ini");
    WriteWholeFile(good, "[A]\nb=1\n");
    CIniFile ini(good);
    ASSERT_TRUE(ini.Load());
    ini.SetString("A", "b", "2");
    // The edited object is pointed at a path in an absent folder, so Save fails and the loaded
    // file keeps its old text.
    ini.SetPath(dir.File("missing/x.ini"));
    EXPECT_FALSE(ini.Save());
    EXPECT_EQ(ReadWholeFile(good), "[A]\nb=1\n");
    // A file with LF line ends keeps them.
    ASSERT_TRUE(WritePrivateProfileString("A", "c", "3", good));
    // The new key goes at the end of its section with the file's LF end.
    EXPECT_EQ(ReadWholeFile(good), "[A]\nb=1\nc=3\n");
}

TEST(AppProfile, KeepsValuesInTheUserConfigFile)
{
    CTempDir dir;
    // The profile is a single shared instance, so the test points it at a temporary file and sets
    // the path back to empty at the end.
    CAppProfile& profile = CAppProfile::Instance();
    profile.SetFilePathForTesting(dir.File("Drel.ini"));
    EXPECT_EQ(profile.GetInt("Settings", "LayerOrderInLegend", 1), 1);
    EXPECT_TRUE(profile.WriteInt("Settings", "ShowCmd", 3));
    // Binary values are stored as text and read back byte for byte, including 0x00 and 0xFF.
    EXPECT_TRUE(profile.WriteBinary("Settings", "WindowPos", {0x00, 0x7F, 0xFF}));
    EXPECT_EQ(profile.GetInt("settings", "showcmd", 0), 3);
    std::vector<unsigned char> data;
    EXPECT_TRUE(profile.GetBinary("Settings", "WindowPos", data));
    EXPECT_EQ(data, (std::vector<unsigned char>{0x00, 0x7F, 0xFF}));
    // '0G' is not hexadecimal, so GetBinary refuses it even though the key exists.
    EXPECT_TRUE(profile.WriteString("Settings", "Bad", "0G"));
    EXPECT_FALSE(profile.GetBinary("Settings", "Bad", data));
    profile.SetFilePathForTesting("");
}

TEST(IniFile, StructFormIsHexDigitsAndAByteChecksum)
{
    // Four little-endian doubles 21.25, 56.5, 27.0, 53.75; the checksum is
    // 0x40 * 6 + 0x35 + 0x4C + 0x3B + 0xE0 + 0x4A = 0x366, low byte 0x66.
    const double rect[4] = {21.25, 56.5, 27.0, 53.75};
    // 32 bytes give 64 upper-case hex digits, and two more hold the checksum: 66 characters.
    const std::string encoded = "00000000004035400000000000404C400000000000003B400000000000E04A4066";
    EXPECT_EQ(EncodeProfileStruct(rect, sizeof rect), encoded);
    EXPECT_EQ(encoded.size(), 66u);

    double back[4] = {};
    ASSERT_TRUE(DecodeProfileStruct(encoded, back, sizeof back));
    EXPECT_EQ(std::vector<double>(back, back + 4), std::vector<double>(rect, rect + 4));
    std::string lower = encoded;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Decoding also accepts lower-case hex digits.
    EXPECT_TRUE(DecodeProfileStruct(lower, back, sizeof back));

    struct Case {
        const char* what;
        std::string text;
    };
    // Each bad text must make decoding return false and leave the destination as it was, which the
    // check on untouched[0] confirms.
    const Case bad[] = {
        {"wrong checksum", encoded.substr(0, 64) + "67"},
        {"one byte short", encoded.substr(2)},
        {"one byte long", "00" + encoded},
        {"not hex", "0G" + encoded.substr(2)},
        {"empty", ""},
    };
    for (const Case& c : bad) {
        double untouched[4] = {1, 2, 3, 4};
        EXPECT_FALSE(DecodeProfileStruct(c.text, untouched, sizeof untouched)) << c.what;
        EXPECT_EQ(untouched[0], 1) << c.what;
    }

    CTempDir dir;
    std::string path = dir.File("s.ini");
    ASSERT_TRUE(WritePrivateProfileStruct("Bookmarks", "Extent0", rect, sizeof rect, path));
    // A new file gets CRLF line ends.
    EXPECT_EQ(ReadWholeFile(path), "[Bookmarks]\r\nExtent0=" + encoded + "\r\n");
    // Struct lookups also ignore the case of section and key names.
    EXPECT_TRUE(GetPrivateProfileStruct("bookmarks", "extent0", back, sizeof back, path));
    EXPECT_FALSE(GetPrivateProfileStruct("Bookmarks", "Extent1", back, sizeof back, path));
    // A value of another size is refused.
    EXPECT_FALSE(GetPrivateProfileStruct("Bookmarks", "Extent0", back, 3 * sizeof(double), path));
}
