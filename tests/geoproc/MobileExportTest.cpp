// The street data export for the handheld companion: the three special
// files against tables written out by hand, and the batch.
#include "geoproc/MobileExport.h"
#include "platform/AppFolders.h"
#include "platform/AppProfile.h"
#include "tests/geoproc/GeoprocTestSupport.h"
#include "tests/geoproc/MobileExportSupport.h"

namespace {

// A dBASE III table as the export's tables must be: the header (its date
// taken from the file written), the fields, the records of space-padded
// texts and right-aligned numbers, the end mark.
std::string HandMadeDbf(const std::string& written, const std::vector<FieldSpec>& fields,
                        const std::vector<std::vector<std::string>>& rows)
{
    // Each record starts with one flag byte, written as a space below, so the record length is 1
    // plus the field widths; for NAME 30 and DIRECTION 1 it is 32.
    int recordLength = 1;
    for (const FieldSpec& f : fields)
        recordLength += f.length;
    // A 32-byte header, one 32-byte descriptor per field, and the 0x0D byte that ends them; with
    // two fields this gives 32 + 64 + 1 = 97.
    const int headerLength = 32 + 32 * static_cast<int>(fields.size()) + 1;
    std::string bytes(32, '\0');
    bytes[0] = 0x03;
    // Bytes 1 to 3 are copied from the file under test, so the comparison does not depend on the
    // day it was written; a shorter input leaves them zero.
    if (written.size() >= 4)
        bytes.replace(1, 3, written.substr(1, 3));
    PutInt32At(bytes, 4, static_cast<int32_t>(rows.size()));
    // Header and record lengths are stored as 16-bit little-endian values at bytes 8 and 10; 97
    // gives 0x61 then 0x00.
    bytes[8] = static_cast<char>(headerLength & 0xFF);
    bytes[9] = static_cast<char>(headerLength >> 8);
    bytes[10] = static_cast<char>(recordLength & 0xFF);
    bytes[11] = static_cast<char>(recordLength >> 8);
    int offset = 1;
    for (const FieldSpec& f : fields) {
        std::string descriptor(32, '\0');
        // The name sits at the start of the zero-filled descriptor, followed by the type at byte
        // 11 and the width and decimals at bytes 16 and 17.
        descriptor.replace(0, std::strlen(f.name), f.name);
        descriptor[11] = f.type;
        // Where the field starts in the record.
        PutInt32At(descriptor, 12, offset);
        offset += f.length;
        descriptor[16] = static_cast<char>(f.length);
        descriptor[17] = static_cast<char>(f.decimals);
        bytes += descriptor;
    }
    bytes += '\x0D';
    for (const std::vector<std::string>& row : rows) {
        bytes += ' ';
        for (size_t i = 0; i < fields.size(); ++i) {
            const std::string& value = row[i];
            const size_t width = static_cast<size_t>(fields[i].length);
            // The padding is the width minus the value's length, kept from going below zero; a
            // value longer than its field gets no padding and is not cut.
            const std::string pad(width - std::min(width, value.size()), ' ');
            bytes += fields[i].type == 'N' ? pad + value : value + pad;
        }
    }
    bytes += '\x1A';
    return bytes;
}

// Each test gets its own user folder and settings file inside the fixture's directory; the
// destructor clears both paths again.
class MobileExportTest : public CGeoprocFixture {
protected:
    MobileExportTest()
    {
        SetUserFolderForTesting(dir.File("user/"));
        CAppProfile::Instance().SetFilePathForTesting(dir.File("Drel.ini"));
    }
    ~MobileExportTest() override
    {
        SetUserFolderForTesting("");
        CAppProfile::Instance().SetFilePathForTesting("");
    }

    CLayer& AddStreets(const std::vector<CStreetRow>& streets)
    {
        WriteStreetLayer(dir.File("gatves.gdb"), streets);
        // The document's settings name this layer as the streets layer, in the cp1257 form the
        // layer is added under.
        doc.Settings().streetsLayer = Utf8ToCp1257("Gatvės");
        return Add(Utf8ToCp1257("Gatvės"), "gatves.gdb", CLayer::kLine);
    }
    CLayer& AddAddresses(const std::vector<CAddressRow>& addresses)
    {
        WriteAddressLayer(dir.File("adresai.gdb"), addresses);
        return Add("Adresai", "adresai.gdb", CLayer::kPoint);
    }
    CLayer& DefaultStreets() { return AddStreets(kSampleStreets); }
    std::string Out(const std::string& file) const { return dir.File("out/" + file); }
    // The labels of the streets, each as its line and its "ID".
    std::vector<std::string> Labels(CLayer& streets, CStreetIdMap& ids)
    {
        MakeFolders(dir.File("out/"));
        std::vector<std::string> labels;
        // An export that fails gives an empty list, so the comparison in the test fails and shows
        // no labels.
        if (!ExportStreetLabels(&streets, Out("gatves.gdb"), ids))
            return labels;
        for (const CReadObject& label : ReadObjects(Out("gatves.gdb"), CLayer::kLine))
            labels.push_back(ShapeText(label.shape) + " " + label.fields.at("Id"));
        return labels;
    }
    // The attribute table is the .dbf file beside the .gdb, read whole.
    static std::string Dbf(const std::string& gdb) { return ReadWholeFile(ChangeExtensionCopy(gdb, "dbf")); }
};

TEST_F(MobileExportTest, StreetNumbersAreSixHexDigitsAfter06)
{
    // The number is written in hex after "06"; 26 is 0x1A, which gives "0600001A".
    EXPECT_EQ(StreetIdText(26), "0600001A");
    EXPECT_EQ(StreetIdText(0), "06000000");
    EXPECT_EQ(StreetIdText(0xABCDEF), "06ABCDEF");
}

TEST_F(MobileExportTest, StreetLinesAreANetworkOfNamedDirectedLinks)
{
    CLayer& streets = DefaultStreets();
    // The filter is set here to show that the export gives it back unchanged, as checked just
    // after.
    streets.SetFilter("TIPAS > 0");
    MakeFolders(dir.File("out/"));
    ASSERT_TRUE(ExportStreetLines(doc, &streets, Out("gat_topo.gdb")));
    EXPECT_EQ(streets.GetFilter(), "TIPAS > 0");
    const std::string dbf = Dbf(Out("gat_topo.gdb"));
    EXPECT_EQ(dbf, HandMadeDbf(dbf, {{"NAME", 'C', 30, 0}, {"DIRECTION", 'N', 1, 0}},
                               {{"Vilniaus g.", "2"}, {"Vilniaus g.", "3"}, {"Be pavadinimo", ""}}));
    const std::vector<CReadObject> links = ReadObjects(Out("gat_topo.gdb"), CLayer::kLine);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(ShapeText(links[0].shape), "0 0, 100 0");
    // Densified to pieces of at most 100.
    EXPECT_EQ(ShapeText(links[1].shape), "100 0, 183.3333333 0, 266.6666667 0, 350 0");
    EXPECT_EQ(ShapeText(links[2].shape), "500 500, 600 500");
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].text, Utf8ToCp1257("Pridėta taškų: 2\nKryptis neįrašyta objektų: 1"));
    // The temporary network is gone.
    EXPECT_EQ(FindMatchingFiles(dir.File("out/*")).size(), FindMatchingFiles(dir.File("out/gat_topo.*")).size());
}

TEST_F(MobileExportTest, ABlankDirectionCountsAsZero)
{
    // The street's direction field is blank, and it is written to the table as 3.
    CLayer& streets = AddStreets({{"0 0, 50 0", "Tilto g.", "", 1, 0, 1, "", "0"}});
    MakeFolders(dir.File("out/"));
    ASSERT_TRUE(ExportStreetLines(doc, &streets, Out("gat_topo.gdb")));
    const std::string dbf = Dbf(Out("gat_topo.gdb"));
    EXPECT_EQ(dbf, HandMadeDbf(dbf, {{"NAME", 'C', 30, 0}, {"DIRECTION", 'N', 1, 0}}, {{"Tilto g.", "3"}}));
    ASSERT_EQ(user.messages.size(), 1u);
    // The line is 50 long, so it needs no extra points, and with no missing direction the message
    // has only this one line.
    EXPECT_EQ(user.messages[0].text, Utf8ToCp1257("Pridėta taškų: 0"));
}

TEST_F(MobileExportTest, MarkedStreetsStayOutAndEndsWithinTwoMetresJoin)
{
    const std::vector<CDbfFieldInfo> fields =
        FieldList({{"PAVADINIM", 'C', 30, 0}, {"KRYPTIS", 'N', 2, 0}, {"TIPAS", 'N', 4, 0}, {"PG_NOTOPO", 'C', 1, 0}});
    {
        CGdbSource source;
        ASSERT_TRUE(source.Create(dir.File("gatves.gdb"), CLayer::kLine, fields.data()));
        const std::pair<const char*, const char*> rows[] = {
            {"0 0, 50 0", ""},   {"51.5 0, 90 0", ""},   {"0 10, 50 10", "1"},
            {"0 20, 50 20", ""}, {"0 30, 50 30", ""}, {"52.5 30, 90 30", ""}};
        // The counter reaches 4 on the fourth row, "0 20, 50 20", so that row gets type 101.
        int tipas = 1;
        for (const auto& [line, noTopo] : rows) {
            ASSERT_TRUE(source.AppendShape(Shape(line), false));
            CDbfTable& table = source.GetTable();
            table.SetField(0, "A");
            table.SetFieldLong(1, 1);
            // The last street is of a type the network leaves out.
            table.SetFieldLong(2, tipas++ == 4 ? 101 : 1);
            table.SetField(3, noTopo);
            ASSERT_TRUE(table.WriteRecord());
        }
    }
    // No filter is set on this layer, so it should still have an empty filter after the export.
    CLayer& streets = Add("Gatvės", "gatves.gdb", CLayer::kLine);
    MakeFolders(dir.File("out/"));
    ASSERT_TRUE(ExportStreetLines(doc, &streets, Out("gat_topo.gdb")));
    std::vector<std::string> links;
    for (const CReadObject& link : ReadObjects(Out("gat_topo.gdb"), CLayer::kLine))
        links.push_back(ShapeText(link.shape));
    EXPECT_EQ(links,
              (std::vector<std::string>{"0 0, 50 0", "50 0, 90 0", "0 30, 50 30", "52.5 30, 90 30"}));
    EXPECT_EQ(streets.GetFilter(), "");
}

TEST_F(MobileExportTest, AVilniusMapIsThinnedBeforeDensifyingTo150)
{
    // The map's file name decides the rules used, and this name gives the thinning and the 150
    // piece length.
    doc.SetPathName(dir.File("Vilnius.map"));
    CLayer& streets = AddStreets({{"0 0, 100 0.5, 200 0, 400 0", "Gedimino pr.", "3", 1, 0, 1, "", "1"}});
    MakeFolders(dir.File("out/"));
    ASSERT_TRUE(ExportStreetLines(doc, &streets, Out("gat_topo.gdb")));
    const std::vector<CReadObject> links = ReadObjects(Out("gat_topo.gdb"), CLayer::kLine);
    ASSERT_EQ(links.size(), 1u);
    // Thinning takes out the two inner points, then the 400 line is split into three pieces of
    // 133.33, which puts two points back.
    EXPECT_EQ(ShapeText(links[0].shape), "0 0, 133.3333333 0, 266.6666667 0, 400 0");
    EXPECT_EQ(links[0].fields.at("Direction"), "0");
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].text, Utf8ToCp1257("Pašalinta taškų: 2\nPridėta taškų: 2"));
}

TEST_F(MobileExportTest, ThinningAndPieceLengthsAreMetresInEveryUnit)
{
    // The Vilnius street above and a 350 m one elsewhere, on maps in
    // metres and in kilometres: the same links, the same counts.
    struct Case {
        const char* what;
        const char* map;
        int units;
        double metresPerUnit;
        const char* street;
        const char* links;
        const char* message;
    } const cases[] = {
        {"Vilnius, metres", "Vilnius.map", kUnitsMetres, 1, "0 0, 100 0.5, 200 0, 400 0",
         "0 0, 133.3333333 0, 266.6666667 0, 400 0", "Pašalinta taškų: 2\nPridėta taškų: 2"},
        {"Vilnius, kilometres", "Vilnius.map", kUnitsKilometres, 1000, "0 0, 0.1 0.0005, 0.2 0, 0.4 0",
         "0 0, 0.1333333333 0, 0.2666666667 0, 0.4 0", "Pašalinta taškų: 2\nPridėta taškų: 2"},
        {"elsewhere, metres", "map.map", kUnitsMetres, 1, "0 0, 350 0", "0 0, 87.5 0, 175 0, 262.5 0, 350 0",
         "Pridėta taškų: 3"},
        {"elsewhere, kilometres", "map.map", kUnitsKilometres, 1000, "0 0, 0.35 0",
         "0 0, 0.0875 0, 0.175 0, 0.2625 0, 0.35 0", "Pridėta taškų: 3"},
    };
    // The layer is added once with a placeholder line; each case then rewrites its file and
    // changes the map's name and units.
    CLayer& streets = AddStreets({{"0 0, 1 0", "Gedimino pr.", "3", 1, 0, 1, "", "1"}});
    MakeFolders(dir.File("out/"));
    for (const Case& c : cases) {
        doc.SetPathName(dir.File(c.map));
        doc.Settings().mapUnits = c.units;
        WriteStreetLayer(dir.File("gatves.gdb"), {{c.street, "Gedimino pr.", "3", 1, 0, 1, "", "1"}});
        // Messages are cleared so that each case checks only the one message from its own export.
        user.messages.clear();
        ASSERT_TRUE(ExportStreetLines(doc, &streets, Out("gat_topo.gdb"))) << c.what;
        const std::vector<CReadObject> links = ReadObjects(Out("gat_topo.gdb"), CLayer::kLine);
        ASSERT_EQ(links.size(), 1u) << c.what;
        EXPECT_EQ(ShapeText(links[0].shape), c.links) << c.what;
        ASSERT_EQ(user.messages.size(), 1u) << c.what;
        EXPECT_EQ(user.messages[0].text, Utf8ToCp1257(c.message)) << c.what;
    }
}

TEST_F(MobileExportTest, LabelsJoinLinesOfOneCodeAndAddressesTakeTheirNumbers)
{
    CLayer& streets = DefaultStreets();
    // The first address lies on the corner of streets 26 and 28. Street 27 has no label, and the
    // third address has a number and letter longer than their fields.
    CLayer& addresses = AddAddresses({
        {{10, 10}, "Vilniaus 5A", 26, "5", "A", 28, "7", ""},
        {{20, 20}, "Kita", 27, "1", "", 0, "0", ""},
        {{30, 30}, "Kauno", 28, "1234", "BC", 0, "", ""},
    });
    MakeFolders(dir.File("out/"));
    CStreetIdMap ids;
    ASSERT_TRUE(ExportStreetLabels(&streets, Out("gatves.gdb"), ids));
    // Street codes are numbered in the order their labels are written: 26 gets 0 and 28 gets 1.
    EXPECT_EQ(ids, (CStreetIdMap{{26, 0}, {28, 1}}));
    std::string dbf = Dbf(Out("gatves.gdb"));
    EXPECT_EQ(dbf, HandMadeDbf(dbf, {{"LABEL", 'C', 30, 0}, {"NAME", 'C', 30, 0}, {"TOWN", 'C', 30, 0}, {"ID", 'C', 8, 0}},
                               {{"Vilniaus g.", "Vilniaus g.", "Kaunas", "06000000"}, {"", "", "", "06000001"}}));
    const std::vector<CReadObject> labels = ReadObjects(Out("gatves.gdb"), CLayer::kLine);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(ShapeText(labels[0].shape), "0 0, 100 0, 350 0");
    EXPECT_EQ(ShapeText(labels[1].shape), "500 500, 600 500");

    ASSERT_TRUE(ExportAddresses(&addresses, Out("adresai.gdb"), ids));
    dbf = Dbf(Out("adresai.gdb"));
    EXPECT_EQ(dbf, HandMadeDbf(dbf,
                               {{"NAME", 'C', 8, 0}, {"NOMER", 'C', 4, 0}, {"DROB", 'C', 4, 0}, {"KORPUS", 'C', 2, 0},
                                {"IDULITSY", 'C', 8, 0}},
                               {{"Vilniaus", "5A", "7", "", "06000000"},
                                {"Vilniaus", "7", "5A", "", "06000001"},
                                {"Kauno", "123B", "", "", "06000001"}}));
    const std::vector<CReadObject> points = ReadObjects(Out("adresai.gdb"), CLayer::kPoint);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].point, CMapPoint(10, 10));
    // Both records of the corner address keep its one point.
    EXPECT_EQ(points[1].point, CMapPoint(10, 10));
    EXPECT_EQ(points[2].point, CMapPoint(30, 30));
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(MobileExportTest, ALabelNeedsANamedPieceOfItsOwnJoinedLine)
{
    // Street 30 runs in two pieces apart, only the lone one named; of
    // street 31's two joined lines one is named.
    CLayer& streets = AddStreets({
        {"0 0, 10 0", "Pirma g.", "0", 1, 1, 30, "", "0"},
        {"10 0, 20 0", "Pirma g.", "0", 1, 1, 30, "", "0"},
        {"100 0, 110 0", "Pirma g.", "0", 1, 0, 30, "", "0"},
        {"0 50, 10 50", "Antra g.", "0", 1, 1, 31, "", "0"},
        {"10 50, 20 50", "Antra g.", "0", 1, 0, 31, "", "0"},
    });
    CStreetIdMap ids;
    EXPECT_EQ(Labels(streets, ids),
              (std::vector<std::string>{"100 0, 110 0 06000000", "0 50, 10 50, 20 50 06000001"}));
    EXPECT_EQ(ids, (CStreetIdMap{{30, 0}, {31, 1}}));
}

TEST_F(MobileExportTest, LabelsComeFromEveryFileOfAStreetLayerOfSeveralFiles)
{
    WriteStreetLayer(dir.File("rytai.gdb"), {{"0 0, 10 0", "Rytu g.", "0", 1, 0, 40, "", "0"}});
    WriteStreetLayer(dir.File("vakarai.gdb"), {{"10 0, 20 0", "Rytu g.", "0", 1, 0, 40, "", "0"},
                                               {"0 9, 9 9", "Vakaru g.", "0", 1, 0, 41, "", "0"}});
    CLayer& streets = Add("Gatves", "rytai.gdb", CLayer::kLine);
    // Both files are added to the layer, so the labels must come from each of them.
    streets.AddFile(dir.File("rytai.gdb"));
    streets.AddFile(dir.File("vakarai.gdb"));
    CStreetIdMap ids;
    // Street 40's pieces come from the two files and still join into one line through 10 0.
    EXPECT_EQ(Labels(streets, ids), (std::vector<std::string>{"0 0, 10 0, 20 0 06000000", "0 9, 9 9 06000001"}));
    EXPECT_EQ(ids, (CStreetIdMap{{40, 0}, {41, 1}}));
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(MobileExportTest, AddressesWithoutTheirFieldsAreAnError)
{
    CLayer& points = AddPointLayer("Adresai", "taskai.gdb", {{0, 0}});
    MakeFolders(dir.File("out/"));
    // A point layer without the address fields fails, and so does a null layer; each failure adds
    // a message.
    EXPECT_FALSE(ExportAddresses(&points, Out("adresai.gdb"), {}));
    EXPECT_FALSE(ExportAddresses(nullptr, Out("adresai.gdb"), {}));
    ASSERT_EQ(user.messages.size(), 2u);
    // The first message names the output path after "Error: ", and no output file is made.
    EXPECT_EQ(user.messages[0].text, "Error: " + Out("adresai.gdb"));
    EXPECT_FALSE(FileExists(Out("adresai.gdb")));
}

TEST_F(MobileExportTest, TheBatchWritesEveryFileItCanAndTellsOfTheMissingOnes)
{
    CLayer& streets = DefaultStreets();
    streets.SetFilter("TIPAS <> 99");
    AddAddresses({{{10, 10}, "Vilniaus 5A", 26, "5", "A", 0, "", ""}});
    // The second building lies outside the 0 to 100 frame, yet both are exported.
    AddShapeLayer("Pastatai", "pastatai.gdb", CLayer::kArea, {"0 0, 10 0, 10 10, 0 0", "50 50, 60 50, 60 60, 50 50"});
    AddShapeLayer(Utf8ToCp1257("Rėmelis"), "remelis.gdb", CLayer::kArea, {"0 0, 100 0, 100 100, 0 100, 0 0"});
    // The bank at 500 500 lies outside the frame, so two of the three points are exported.
    AddPointLayer("POI-bankai", "bankai.gdb", {{5, 5}, {500, 500}, {50, 50}});
    AddShapeLayer(Utf8ToCp1257("Kvartalų ribos"), "kvartalai.gdb", CLayer::kArea, {"0 0, 20 0, 20 20, 0 20, 0 0"});
    AddShapeLayer("Sodai", "sodai.gdb", CLayer::kArea, {"10 10, 30 10, 30 30, 10 30, 10 10"});
    // An old file of a layer the map lacks stays as it was.
    MakeFolders(dir.File("user/temp/"));
    WriteWholeFile(dir.File("user/temp/tiltai.gdb"), "old");

    PrepareMobileData(doc);
    const std::string out = dir.File("user/temp/");
    for (const char* file : {"gatves.gdb", "adresai.gdb", "gat_topo.gdb", "pastatai.gdb", "Bankai.gdb",
                             "p_gatves.gdb", "kvartalai.gdb", "sodai.gdb"})
        EXPECT_TRUE(FileExists(out + file)) << file;
    EXPECT_EQ(ReadWholeFile(out + "tiltai.gdb"), "old");
    EXPECT_EQ(ReadObjects(out + "pastatai.gdb", CLayer::kArea).size(), 2u);
    EXPECT_EQ(ReadObjects(out + "Bankai.gdb", CLayer::kPoint).size(), 2u);
    const std::vector<CReadObject> gardens = ReadObjects(out + "sodai.gdb", CLayer::kArea);
    ASSERT_EQ(gardens.size(), 1u);
    // The 20 by 20 garden square is cut to its overlap with the quarter from 0 to 20, which leaves
    // a 10 by 10 area.
    EXPECT_DOUBLE_EQ(gardens[0].shape.Area(), 100);
    // The main streets, and the user's own filter back.
    EXPECT_EQ(ReadObjects(out + "p_gatves.gdb", CLayer::kLine).size(), 2u);
    EXPECT_EQ(streets.GetFilter(), "TIPAS <> 99");

    // What the batch told, in order: the added points, then each layer the map lacks.
    std::vector<std::string> errors;
    for (const auto& message : user.messages)
        if (message.text.rfind("Error: ", 0) == 0)
            errors.push_back(message.text.substr(7 + out.size()));
    EXPECT_EQ(errors, (std::vector<std::string>{"p_upes.gdb", "temp.gdb", "baznyc.gdb", "gelezink.gdb", "linijos.gdb",
                                                "stadion.gdb", "tiltai.gdb", "upeliai.gdb", "gyd_ist.gdb",
                                                "St_aikst.gdb", "Degalin.gdb", "Kavines.gdb", "pc.gdb",
                                                "Restoran.gdb", "Viesb.gdb", "aikstel.gdb", "kapines.gdb",
                                                "gyvenami.gdb", "pramon.gdb", "zali.gdb", "vandenys.gdb"}));
}

TEST_F(MobileExportTest, ALayerTheClipRefusesIsToldByTheFileOfTheFolder)
{
    // A frame of lines and a quarter layer of several files: neither can be clipped.
    AddShapeLayer(Utf8ToCp1257("Rėmelis"), "remelis.gdb", CLayer::kLine, {"0 0, 100 0"});
    AddPointLayer("POI-bankai", "bankai.gdb", {{5, 5}});
    AddShapeLayer(Utf8ToCp1257("Kvartalų ribos"), "kvartalai.gdb", CLayer::kArea, {"0 0, 20 0, 20 20, 0 20, 0 0"});
    CLayer& gardens = AddShapeLayer("Sodai", "sodai.gdb", CLayer::kArea, {"10 10, 30 10, 30 30, 10 30, 10 10"});
    // The layer's own file is added a second time, so the layer has more than one file.
    gardens.AddFile(gardens.GetPath());
    PrepareMobileData(doc);
    const std::string out = dir.File("user/temp/");
    std::vector<std::string> errors;
    for (const auto& message : user.messages)
        errors.push_back(message.text);
    for (const char* file : {"Bankai.gdb", "sodai.gdb"}) {
        // Each layer that could not be clipped is reported with the path of its would-be file in
        // the folder, and that file is not written.
        EXPECT_NE(std::find(errors.begin(), errors.end(), "Error: " + out + file), errors.end()) << file;
        EXPECT_FALSE(FileExists(out + file)) << file;
    }
    // No file starting with "~" stays in the output folder.
    EXPECT_TRUE(FindMatchingFiles(out + "~*").empty());
}

TEST_F(MobileExportTest, AKaunasMapCopiesTheQuartersAndTheProfileNamesTheFolder)
{
    doc.SetPathName(dir.File("Kaunas.map"));
    // The folder set in the profile replaces the default user/temp folder.
    CAppProfile::Instance().WriteString("MobileExport", "Folder", dir.File("kitur"));
    AddShapeLayer("Sodai", "sodai.gdb", CLayer::kArea, {"10 10, 30 10, 30 30, 10 30, 10 10"});
    PrepareMobileData(doc);
    const std::vector<CReadObject> gardens = ReadObjects(dir.File("kitur/sodai.gdb"), CLayer::kArea);
    ASSERT_EQ(gardens.size(), 1u);
    // The garden keeps its full 400 area here, while the other map's run cut it to 100.
    EXPECT_DOUBLE_EQ(gardens[0].shape.Area(), 400);
    // Nothing is written to the default folder.
    EXPECT_FALSE(FileExists(dir.File("user/temp/sodai.gdb")));
}

} // namespace
