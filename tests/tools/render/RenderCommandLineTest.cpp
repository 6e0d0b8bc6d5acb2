/*
 * Tests the render tool's argument parser and the built program. The first two tests hand argument
 * lists straight to CRenderCommandLine::Parse and check the parsed fields or the error text. The
 * RenderTool fixture builds a demo map in a temporary folder before each test. Each test then runs
 * the tool binary through the shell, with its output sent to a file, and checks the exit status,
 * what the tool printed and the picture it wrote. The status is 2 for a bad argument, 1 for a map,
 * layer or output that fails, and 0 on success. Runs that should draw the same thing are compared
 * pixel for pixel.
 */
#include "tools/render/RenderCommandLine.h"

#include "core/FileUtil.h"
#include "layers/Layer.h"
#include "mapdoc/DrelDoc.h"
#include "platform/Codepage.h"
#include "platform/MetaFile.h"
#include "platform/MetaFileDC.h"
#include "platform/NumberText.h"
#include "platform/Path.h"
#include "tests/mapdoc/PdfReadBack.h"
#include "tests/settings/WideMap.h"
#include "tests/support/TestSupport.h"
#include "tools/demo/DemoMapWriter.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

TEST(RenderCommandLine, TakesAMapAPictureASizeAndAnExtentOrABookmark)
{
    // Accepted command lines: options and the two file names may come in any order, the size
    // separator may be upper case, and the extent may use exponents. The extent is typed
    // LEFT,BOTTOM,RIGHT,TOP, but CMapRect takes left, top, right, bottom, so "-10.5,2,1e3,4"
    // becomes CMapRect(-10.5, 4, 1000, 2).
    const struct {
        std::vector<std::string> arguments;
        int width, height;
        bool hasExtent;
        CMapRect extent;
        std::string bookmark;
    } good[] = {
        {{"demo.map", "out.png", "--size", "800x600"}, 800, 600, false, {}, ""},
        {{"--size", "1X1", "a/demo.map", "OUT.PNG"}, 1, 1, false, {}, ""},
        {{"m.map", "o.png", "--size", "30000x20", "--extent", "-10.5,2,1e3,4"},
         30000, 20, true, CMapRect(-10.5, 4, 1000, 2), ""},
        {{"m.map", "o.png", "--bookmark", "Senamiestis", "--size", "640x480"}, 640, 480, false, {}, "Senamiestis"},
    };
    for (const auto& c : good) {
        // The last argument differs in every row, so it names the failing case.
        SCOPED_TRACE(c.arguments.back());
        CRenderCommandLine command;
        std::string error;
        ASSERT_TRUE(command.Parse(c.arguments, error)) << error;
        EXPECT_EQ(command.width, c.width);
        EXPECT_EQ(command.height, c.height);
        EXPECT_EQ(command.hasExtent, c.hasExtent);
        // The parsed extent is compared only when one was given, since no value is expected
        // otherwise.
        if (c.hasExtent) {
            EXPECT_EQ(command.extent, c.extent);
        }
        EXPECT_EQ(command.bookmark, c.bookmark);
        EXPECT_FALSE(command.help);
    }
    // The first file name is taken as the map and the second as the output.
    CRenderCommandLine command;
    std::string error;
    ASSERT_TRUE(command.Parse({"x.map", "y.png", "--size", "2x3"}, error));
    EXPECT_EQ(command.mapPath, "x.map");
    EXPECT_EQ(command.outPath, "y.png");
    CRenderCommandLine help;
    // With --help, Parse succeeds even though the output file and --size are absent.
    EXPECT_TRUE(help.Parse({"m.map", "--help"}, error));
    EXPECT_TRUE(help.help);
}

TEST(RenderCommandLine, RefusesWhatItCannotDraw)
{
    // Rejected command lines, each with a fragment its error must contain. They cover the size
    // bounds of 1 to 30000, a number too large for the type, and extents that lack four values.
    // They also cover a right edge not past the left, a top not above the bottom, spaces, nan or
    // inf, and trailing text.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } bad[] = {
        {{}, "the map file is missing"},
        {{"m.map"}, "the output file is missing"},
        {{"m.map", "o.png"}, "--size is missing"},
        {{"m.map", "o.png", "x.png", "--size", "2x2"}, "one map and one output file only, not also x.png"},
        {{"m.map", "o.gif", "--size", "2x2"}, "the output file must end in .png, .pdf, .emf, .wmf or .html, not \"o.gif\""},
        {{"m.map", "o.svg", "--size", "2x2"}, "the output file must end in .png, .pdf, .emf, .wmf or .html"},
        {{"m.map", "png", "--size", "2x2"}, "the output file must end in .png"},
        {{"m.map", "o.png", "--size"}, "--size needs a value"},
        {{"m.map", "o.png", "--size", "0x10"}, "the size must be WIDTHxHEIGHT in pixels, each from 1 to 30000"},
        {{"m.map", "o.png", "--size", "30001x10"}, "the size must be"},
        {{"m.map", "o.png", "--size", "10"}, "the size must be"},
        {{"m.map", "o.png", "--size", "10x"}, "the size must be"},
        {{"m.map", "o.png", "--size", "-5x10"}, "the size must be"},
        {{"m.map", "o.png", "--size", "99999999999x10"}, "the size must be"},
        {{"m.map", "o.png", "--size", "4x4", "--extent", "1,2,3"}, "the extent must be LEFT,BOTTOM,RIGHT,TOP"},
        {{"m.map", "o.png", "--size", "4x4", "--extent", "1,2,3,4,5"}, "the extent must be"},
        {{"m.map", "o.png", "--size", "4x4", "--extent", "3,2,1,4"}, "the extent must be"},
        {{"m.map", "o.png", "--size", "4x4", "--extent", "1,2,2,2"}, "the extent must be"},
        {{"m.map", "o.png", "--size", "4x4", "--extent", "1, 2,3,4"}, "the extent must be"},
        {{"m.map", "o.png", "--size", "4x4", "--extent", "nan,2,3,4"}, "the extent must be"},
        {{"m.map", "o.png", "--size", "4x4", "--extent", "1,2,inf,4"}, "the extent must be"},
        {{"m.map", "o.png", "--size", "4x4", "--extent", "1,2,3,4x"}, "the extent must be"},
        {{"m.map", "o.png", "--size", "4x4", "--bookmark", ""}, "the bookmark name is empty"},
        {{"m.map", "o.png", "--size", "4x4", "--bookmark", "A", "--extent", "1,2,3,4"},
         "--extent and --bookmark exclude each other"},
        {{"m.map", "o.png", "--size", "4x4", "--scale", "5"}, "unknown option --scale"},
        {{"", "o.png", "--size", "4x4"}, "the map file name is empty"},
        {{"m.map", "", "--size", "4x4"}, "the output file name is empty"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.message);
        CRenderCommandLine command;
        std::string error;
        EXPECT_FALSE(command.Parse(c.arguments, error));
        // The message is matched with find, so a row may give only the start of a longer error.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// The program itself: a clear message and a non-zero exit on a bad
// argument or a map that does not open, the picture on a good one.
class RenderTool : public ::testing::Test {
protected:
    // The ASSERT stops the test if the demo map cannot be made, seed 3 with the fewest streets
    // allowed, in the folder "town".
    void SetUp() override
    {
        CScriptedUserServices user;
        std::string error;
        ASSERT_TRUE(MakeDemoMap(dir.File("town"), {3, CDemoOptions::kMinStreets}, error)) << error;
    }
    // The tool's exit status; what it said is in the output file.
    int Run(const std::string& arguments) const
    {
        // The arguments go through the shell, so quoting such as 'Centrinė sankryža' keeps a name
        // with a space as one argument. Both output streams go to out, and each run overwrites it.
        const int status = std::system((std::string(DREL_RENDER_TOOL) + " " + arguments + " >" + out + " 2>&1").c_str());
        // A run killed by a signal gives -1, which matches none of the expected statuses.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Said() const { return ReadWholeFile(out); }

    // dir must come first: members are initialized in declaration order, and map and out are built
    // from it.
    CTempDir dir;
    const std::string map = dir.File("town/demo.map");
    const std::string out = dir.File("out.txt");
};

TEST_F(RenderTool, ExitsWithAMessageOrWritesThePicture)
{

    // A size with no height is refused with status 2, the reason and the usage text.
    EXPECT_EQ(Run(map + " " + dir.File("a.png") + " --size 20"), 2);
    EXPECT_NE(Said().find("the size must be WIDTHxHEIGHT"), std::string::npos) << Said();
    EXPECT_NE(Said().find("Usage: drel-render MAP OUT --size WxH"), std::string::npos) << Said();
    EXPECT_NE(Said().find("OUT ends in .png, .pdf, .emf, .wmf or .html"), std::string::npos) << Said();

    // A map file that does not exist gives status 1, with a message other than the one for a file
    // that exists but is not a map.
    EXPECT_EQ(Run(dir.File("none.map") + " " + dir.File("a.png") + " --size 20x20"), 1);
    EXPECT_NE(Said().find("the map " + dir.File("none.map") + " does not exist"), std::string::npos) << Said();
    WriteWholeFile(dir.File("broken.map"), "not a map at all");
    EXPECT_EQ(Run(dir.File("broken.map") + " " + dir.File("a.png") + " --size 20x20"), 1);
    EXPECT_NE(Said().find("the map " + dir.File("broken.map") + " does not open"), std::string::npos) << Said();
    // The saved places in Lithuanian, given and listed in UTF-8.
    EXPECT_EQ(Run(map + " " + dir.File("a.png") + " --size 20x20 --bookmark Niekur"), 1);
    // An unknown bookmark lists every saved place, in the map's order, in UTF-8.
    EXPECT_NE(Said().find("the map has no saved place \"Niekur\"; it has \"Visas miestas\", \"Senamiestis\", "
                          "\"Prie upės\", \"Centrinė sankryža\""),
              std::string::npos)
        << Said();
    // The output folder does not exist, so the run fails; a.png must still be absent at this
    // point.
    EXPECT_EQ(Run(map + " " + dir.File("no/such/folder/a.png") + " --size 20x20"), 1);
    EXPECT_FALSE(Said().empty());
    EXPECT_FALSE(PathExists(dir.File("a.png")));

    // The bookmark name holds a space and a non-ASCII letter, given in UTF-8.
    ASSERT_EQ(Run(map + " " + dir.File("a.png") + " --size 320x200 --bookmark 'Centrinė sankryža'"), 0) << Said();
    EXPECT_NE(Said().find("drel-render: wrote " + dir.File("a.png") + " (320 x 200, scale 1:"), std::string::npos)
        << Said();
    QImage picture(QString::fromStdString(dir.File("a.png")));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), 320);
    EXPECT_EQ(picture.height(), 200);
    // Counts pixels that are not pure white; more than a tenth of 320 x 200, that is 6400, must be
    // inked.
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            inked += picture.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(inked, 320 * 200 / 10) << "the streets round the crossing on the white of the map";

    // The place's extent given in map units draws the same picture.
    CMapRect crossing;
    {
        // The map is opened in this process to read the bookmark's rectangle. FindBookmark is
        // given the name converted to code page 1257.
        CScriptedUserServices user;
        CDrelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(map));
        ASSERT_TRUE(doc.FindBookmark(Utf8ToCp1257("Centrinė sankryža"), crossing));
    }
    // %.17g prints each double with enough digits to read back the same value, so the extent
    // equals the bookmark's exactly.
    ASSERT_EQ(Run(map + " " + dir.File("b.png") + " --size 320x200 --extent " +
                  FormatC("%.17g,%.17g,%.17g,%.17g", crossing.left, crossing.bottom, crossing.right, crossing.top)),
              0)
        << Said();
    // QImage equality compares size, format and every pixel.
    EXPECT_EQ(QImage(QString::fromStdString(dir.File("b.png"))), picture);
}

// Paths stored in a map are relative to the map's folder, whichever folder
// the tool runs in and however the map is named; a layer that cannot be
// read fails the tool, with no picture.
TEST_F(RenderTool, DrawsEveryLayerFromAnotherFolder)
{
    // The town again, its layers stored as "..\..\town\..." from deep/work/.
    ASSERT_TRUE(MakeFolder(dir.File("deep")));
    ASSERT_TRUE(MakeFolder(dir.File("deep/work")));
    {
        CScriptedUserServices user;
        CDrelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(map));
        ASSERT_TRUE(doc.OnSaveDocument(dir.File("deep/work/roads.map")));
    }
    // Saving the map from deep/work rewrote its layer paths relative to the new file, with
    // backslashes, as "..\..\town\".
    ASSERT_NE(ReadWholeFile(dir.File("deep/work/roads.map")).find("..\\..\\town\\"), std::string::npos);

    const std::string size = " --size 320x200";
    ASSERT_EQ(Run(map + " " + dir.File("whole.png") + size), 0) << Said();
    const QImage whole(QString::fromStdString(dir.File("whole.png")));
    ASSERT_FALSE(whole.isNull());
    // Working folders and map names in several forms, with "./", "../" and a folder prefix; each
    // must draw the same picture as the map given by its full path.
    const struct {
        const char* folder;
        const char* map;
    } cases[] = {
        {"town", "./demo.map"},
        {"town", "demo.map"},
        {"deep", "work/roads.map"},
        {"deep/work", "../work/./roads.map"},
        {"town", "../deep/work/roads.map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.map);
        const std::string picture = dir.File("from.png");
        // The cd runs in the same shell as the tool, so the tool starts in that folder.
        const int status = std::system(("cd '" + dir.File(c.folder) + "' && " + DREL_RENDER_TOOL + " " + c.map + " " +
                                        picture + size + " >" + out + " 2>&1")
                                           .c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << Said();
        // The output must not contain "Nepavyko".
        EXPECT_EQ(Said().find("Nepavyko"), std::string::npos) << Said();
        EXPECT_TRUE(QImage(QString::fromStdString(picture)) == whole) << "a layer is missing";
        RemoveFile(picture);
    }

    // A layer file gone: the tool says which and writes nothing.
    ASSERT_TRUE(RenameFile(dir.File("town/upe.shp"), dir.File("town/upe.off")));
    EXPECT_EQ(Run(map + " " + dir.File("less.png") + size), 1);
    EXPECT_NE(Said().find("upe.shp"), std::string::npos) << Said();
    EXPECT_FALSE(PathExists(dir.File("less.png")));
}

// The demo tool given its folder relative to the working folder, in any
// form, as tools/bootstrap gives it: its map names every layer where the
// files lie, so that it draws whole from another working folder.
TEST_F(RenderTool, ADemoMadeIntoARelativeFolderDrawsWholeFromAnother)
{
    const std::string size = " --size 320x200";
    ASSERT_EQ(Run(map + " " + dir.File("whole.png") + size), 0) << Said();
    const QImage whole(QString::fromStdString(dir.File("whole.png")));
    ASSERT_FALSE(whole.isNull());
    ASSERT_TRUE(MakeFolder(dir.File("elsewhere")));
    // dir.Path() ends in a slash, which is cut off before taking the folder's name. For /tmp/abc/
    // this gives "../abc/", a path that leaves the folder and comes back into it.
    const std::string up = "../" + GetPathFileName(dir.Path().substr(0, dir.Path().size() - 1)) + "/";
    // Output folders for the demo tool: a plain name, one with "./" and a trailing slash, one
    // through a sibling and back, and one up and back in.
    const std::string folders[] = {"made", "./made2/", "elsewhere/../made3", up + "made4"};
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        const auto inFolder = [&](const std::string& working, const std::string& command) {
            const int status = std::system(("cd '" + working + "' && " + command + " >" + out + " 2>&1").c_str());
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        };
        // The demo tool runs in dir, so each folder is resolved from there.
        ASSERT_EQ(inFolder(dir.Path(), std::string(DREL_DEMO_TOOL) + " " + folder + " --seed 3 --streets " +
                                           std::to_string(CDemoOptions::kMinStreets)),
                  0)
            << Said();
        // elsewhere sits one level below dir, so the made map is reached through "../".
        const std::string made = "../" + folder + "/demo.map";
        const std::string picture = dir.File("from.png");
        EXPECT_EQ(inFolder(dir.File("elsewhere"), std::string(DREL_RENDER_TOOL) + " " + made + " " + picture + size), 0)
            << Said();
        EXPECT_EQ(Said().find("Nepavyko"), std::string::npos) << Said();
        EXPECT_TRUE(QImage(QString::fromStdString(picture)) == whole) << "a layer is missing";
        RemoveFile(picture);

        // The hidden ones too: every layer's files are there.
        CScriptedUserServices user;
        CDrelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(dir.File(folder + "/demo.map")));
        for (int i = 0; i < doc.GetLayerCount(); ++i) {
            const CLayer& layer = *doc.GetLayer(i);
            if (!layer.HasFlag(CLayer::kGroup)) {
                EXPECT_TRUE(PathExists(layer.GetPath())) << layer.GetPath();
            }
        }
    }
}

// A picture 4000 pixels wide or wider is drawn to its last column, the
// raster as the vector layer. With DREL_PICTURE_DIR set the 4096-pixel one
// is kept there.
TEST_F(RenderTool, WidePicturesAreDrawnToTheirLastColumn)
{
    NeedGuiApplication();
    // Widths just under, at and over 4000 pixels.
    for (const int width : {3999, 4000, 4096}) {
        SCOPED_TRACE(width);
        CWideMap wide(width);
        const std::string map = wide.dir.File("wide.map");
        ASSERT_TRUE(wide.doc.OnSaveDocument(map));
        const std::string picture = wide.dir.File("wide.png");
        // The extent is width map units across and 40 units high, so each pixel column covers one
        // map unit.
        ASSERT_EQ(Run(map + " " + picture + " --size " + std::to_string(width) + "x300 --extent 0,0," +
                      std::to_string(width) + ",40"),
                  0)
            << Said();
        // CMapRect(0, 40, width, 0) is the same extent in the constructor's left, top, right,
        // bottom order.
        ExpectEveryColumnDrawn(QImage(QString::fromStdString(picture)), CMapRect(0, 40, width, 0));
        // Only the 4096-wide picture is copied, and only when DREL_PICTURE_DIR is set.
        if (const char* pictures = std::getenv("DREL_PICTURE_DIR"); pictures && width == 4096)
            WriteWholeFile(std::string(pictures) + "/drel-render-4096-wide.png", ReadWholeFile(picture));
    }
}

// Other formats by the output's extension, letter case ignored; what no
// format has is refused before anything is drawn.
TEST_F(RenderTool, WritesPdfAndMetafilesByTheExtension)
{
    NeedGuiApplication();
    const auto draw = [&](const std::string& picture) {
        return Run(map + " " + dir.File(picture) + " --size 320x200 --bookmark 'Centrinė sankryža'");
    };
    // The upper-case extension still selects PDF.
    ASSERT_EQ(draw("map.PDF"), 0) << Said();
    std::string pages;
    // pdftoppm renders the page at 96 dpi to page-1.png; its size must be within one pixel of 320
    // x 200.
    ASSERT_EQ(RunCommand("pdftoppm -r 96 -png '" + dir.File("map.PDF") + "' '" + dir.File("page") + "'", pages), 0)
        << pages;
    QImage page(QString::fromStdString(dir.File("page-1.png")));
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), 320, 1);
    EXPECT_NEAR(page.height(), 200, 1);
    int inked = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            inked += page.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(inked, 320 * 200 / 10) << "the streets round the crossing";

    ASSERT_EQ(draw("map.emf"), 0) << Said();
    CMetaFile emf;
    ASSERT_TRUE(emf.Load(dir.File("map.emf")));
    EXPECT_EQ(emf.GetKind(), CMetaFile::Kind::Enhanced);
    // The EMF's frame must be exactly what CMetaFileDC::FrameFor gives for 320 x 200 with no
    // device.
    EXPECT_EQ(emf.GetEnhHeader().frame, CMetaFileDC::FrameFor(nullptr, 320, 200));

    ASSERT_EQ(draw("map.wmf"), 0) << Said();
    CMetaFile wmf;
    ASSERT_TRUE(wmf.Load(dir.File("map.wmf")));
    EXPECT_EQ(wmf.GetKind(), CMetaFile::Kind::Placeable);
    // The WMF must have a placeable header whose bounding box equals these fixed values.
    EXPECT_EQ(wmf.GetPlaceableHeader().boundingBox, CRect(0, 0, 3333, 2083));

    // An unsupported extension is refused with status 2 before drawing, and no file is created.
    EXPECT_EQ(draw("map.svg"), 2);
    EXPECT_NE(Said().find("the output file must end in .png, .pdf, .emf, .wmf or .html"), std::string::npos);
    EXPECT_FALSE(PathExists(dir.File("map.svg")));
}

} // namespace
