/*
 * Tests of layer drawing against a fake view, each building small GDB, track, shapefile or picture
 * files in a temporary directory and wrapping them in CLayer objects. Styles come from the helpers
 * Pen, Fill, DoubleLine, Symbol and Classify. A layer is drawn into a CDC on the view's window,
 * sometimes with a back buffer beside it. Checks read pixels at map points through Pixel, the
 * symbol calls gathered in g_symbols, the labels and quads the view recorded, and the messages the
 * scripted user services received. As the expectations show, a map point (x, y) lies on pixel
 * column x, row -y, and at logical point (10x, -10y).
 */
#include "render/LayerDrawing.h"

#include "core/Shape.h"
#include "layers/GdbSource.h"
#include "layers/GridLayer.h"
#include "layers/Layer.h"
#include "layers/LayerArray.h"
#include "layers/LayerDrawer.h"
#include "layers/LonLatTableSource.h"
#include "layers/Sublayer.h"
#include "platform/Codepage.h"
#include "platform/DC.h"
#include "platform/VirtualKeys.h"
#include "render/PointSymbolHook.h"
#include "render/RasterLayerPicture.h"
#include "tests/core/FieldLists.h"
#include "tests/core/GeometryText.h"
#include "tests/render/FakeDrawingView.h"
#include "tests/render/GifFixtures.h"
#include "tests/render/JpegFixtures.h"
#include "tests/render/PictureFixtures.h"
#include "tests/render/PngFixtures.h"
#include "tests/render/RasterFixtures.h"
#include "tests/layers/GdbTestSupport.h"
#include "tests/layers/ShapefileTestSupport.h"
#include "tests/render/TiffFixtures.h"
#include "tests/support/ScriptedInputQueue.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Serves as the inner pen or fill, so its pixels can be told apart from the black outer pens, the
// white background and the named colours.
constexpr COLORREF kYellowish = RGB(250, 220, 60);
// The label placement that the line label cases call centred; the same value is used when the
// register refuses a place.
constexpr int kCentred = 24;

// The symbols asked for; each is drawn as a 3 x 3 pixel square in its colour.
struct CDrawnSymbol {
    // The context the symbol was asked for, compared with the window's and the back buffer's CDC
    // to show that both received it.
    CDC* dc;
    // Logical position of the symbol: map (20, -30) arrives as (200, 300).
    CPoint at;
    CPointStyle style;
    // Passed through unchanged; one check expects 1000 for the view's drawing.
    int scale;
};
// Global so that the free function RecordSymbol, installed as a plain function pointer, can reach
// it; SetUp empties it and some tests empty it again before a draw whose symbols they count.
std::vector<CDrawnSymbol> g_symbols;

// Matches the point symbol drawer hook: it records the call, then paints so that pixel checks see
// the symbol too.
int RecordSymbol(CDC& dc, int x, int y, const CPointStyle& style, int scale)
{
    g_symbols.push_back({&dc, CPoint(x, y), style, scale});
    // A square 30 logical units wide centred on the point: for (200, 300) it covers 185 to 215,
    // map x 18.5 to 21.5, so a probe at map x 23 stays white.
    dc.FillSolidRect(CRect(x - 15, y - 15, x + 15, y + 15), style.color);
    return 1;
}

// One object of a test file: its geometry as GeometryText writes it and
// its field values in field order.
struct CObjectSpec {
    // Text parsed by ParsePoints for point files (only the first point is used) or by Shape for
    // lines and areas.
    std::string geometry;
    // Written to fields 0, 1, ... in order; fewer values than fields leave the rest as the record
    // has them.
    std::vector<std::string> values;
};

// A hollow brush, so on an area this style draws the outline alone; with PS_NULL as well, an area
// drawn in it leaves nothing.
CDrawStyle Pen(COLORREF colour, uint32_t width, uint32_t code = PS_SOLID)
{
    CDrawStyle style;
    style.penStyle = code;
    style.penWidth = width;
    style.penColor = colour;
    style.brushStyle = BS_HOLLOW;
    return style;
}

// Pen first so the outline keeps its colour and width, then a solid brush for the inside.
CDrawStyle Fill(COLORREF outline, COLORREF fill, uint32_t width = 10)
{
    CDrawStyle style = Pen(outline, width);
    style.brushStyle = BS_SOLID;
    style.brushColor = fill;
    return style;
}

CDrawStyle DoubleLine(COLORREF outer, uint32_t outerWidth, COLORREF inner, uint32_t innerWidth)
{
    // Both widths share penWidth: the inner in the high 16 bits, the outer in the low ones, e.g.
    // outer 90 and inner 30 give (30 << 16) | 90 = 1966170; the inner colour goes in backColor.
    CDrawStyle style = Pen(outer, (innerWidth << 16) | outerWidth, CDrawStyle::kDoubleLine);
    style.backColor = inner;
    return style;
}

CPointStyle Symbol(int number, COLORREF colour)
{
    CPointStyle style;
    // The number is cut to 16 bits as the symbol field holds it.
    style.symbol = static_cast<uint16_t>(number);
    style.color = colour;
    return style;
}

// A pen of its own colour for every number class: the values 1, 2, ... in
// order, then the other values.
void Classify(CSublayer& sublayer, const std::string& field, int geometryType,
              const std::vector<CStyleRecord>& styles, const CStyleRecord& others)
{
    // Makes the sublayer draw by classes of the named field instead of by its own m_style.
    sublayer.m_kind = CSublayer::kClassified;
    sublayer.m_classField = field;
    sublayer.m_classes.SetKind(true, true);
    // Class k takes the value k + 1, so styles[0] styles the records whose value is 1 and
    // styles[1] those of value 2.
    for (size_t k = 0; k < styles.size(); ++k)
        sublayer.m_classes.InsertNumberClass(static_cast<int>(k), geometryType, static_cast<double>(k + 1))->m_style =
            styles[k];
    // Added after the number classes, this class catches every other value: a value of 3 with two
    // classes lands here.
    sublayer.m_classes.AddClass(geometryType)->m_style = others;
}

class LayerDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drawing needs a GUI application object before any CDC work.
        NeedGuiApplication();
        InstallLayerDrawing();
        // Every point symbol from here on goes through RecordSymbol instead of the real drawer.
        SetPointSymbolDrawer(RecordSymbol);
        g_symbols.clear();
        // An Esc test leaves the stop flag set; clearing it keeps a draw from stopping before its
        // first object.
        SetDrawStopFlag(0);
        // Gives the window's context the view's mapping, the one under which map (20, -30) is
        // logical (200, 300).
        view.PrepareDCMapping(dc);
    }
    void TearDown() override
    {
        // Both hooks point into code of this file, so they are cleared before the fixture goes.
        SetLayerDrawer(nullptr);
        SetPointSymbolDrawer(nullptr);
        SetDrawStopFlag(0);
    }

    // A GDB file of the objects with fields N (a number) and NAME, or those given.
    std::string MakeGdb(const std::string& name, int type, const std::vector<CObjectSpec>& objects,
                        std::initializer_list<FieldSpec> fields = {{"N", 'N', 6, 0}, {"NAME", 'C', 20, 0}})
    {
        // The file lands in the fixture's temporary directory, so names only need to differ within
        // one test.
        const std::string path = dir.File(name + ".gdb");
        CGdbSource source;
        // EXPECT rather than ASSERT: the helper returns a path and the test goes on, with the
        // failure recorded.
        EXPECT_TRUE(source.Create(path, type, FieldList(fields).data()));
        for (const CObjectSpec& object : objects) {
            // A point file takes only the first parsed point; every other type builds a Shape from
            // the whole text.
            const bool appended = type == CFeatureSource::kPoint
                                      ? source.AppendPoint(ParsePoints(object.geometry).at(0), false)
                                      : source.AppendShape(Shape(object.geometry), false);
            EXPECT_TRUE(appended) << object.geometry;
            for (size_t i = 0; i < object.values.size(); ++i)
                source.GetTable().SetField(static_cast<int>(i), object.values[i]);
            // Each object's record is written before the next is appended, so shapes and records
            // keep the same numbering.
            EXPECT_TRUE(source.GetTable().WriteRecord());
        }
        return path;
    }

    // A track of fixes in map units, each with its START text when the
    // table has the field.
    std::string MakeTrack(const std::string& name, const std::vector<CMapPoint>& fixes,
                          const std::vector<std::string>& starts = {})
    {
        const std::string path = dir.File(name + ".trk");
        // Longitude and latitude with eight decimals, in map units here; START follows as field 2
        // when asked for.
        std::vector<FieldSpec> fields = {{"Lon", 'N', 13, 8}, {"Lat", 'N', 13, 8}};
        if (!starts.empty())
            fields.push_back({"START", 'C', 1, 0});
        std::vector<CDbfFieldInfo> list;
        for (const FieldSpec& f : fields)
            list.emplace_back().Set(f.name, f.type, static_cast<unsigned>(f.length), static_cast<unsigned>(f.decimals));
        // An entry with an empty name and zero type closes the list handed to Create.
        list.emplace_back().Set("", 0, 0, 0);
        CLonLatTableSource source;
        EXPECT_TRUE(source.Create(path, CFeatureSource::kPoint, list.data()));
        for (size_t i = 0; i < fixes.size(); ++i) {
            EXPECT_TRUE(source.AppendPoint(fixes[i], false));
            // starts must then hold at least one entry per fix, since starts[i] is read for each.
            if (!starts.empty())
                source.GetTable().SetField(2, starts[i]);
            EXPECT_TRUE(source.GetTable().WriteRecord());
        }
        return path;
    }

    std::unique_ptr<CLayer> MakeLayer(const std::string& path, int type)
    {
        auto layer = std::make_unique<CLayer>("Layer", path, type);
        CSublayer& sublayer = *layer->GetSublayer(0);
        // Tracks and rasters get no style here, so tests of them set m_style themselves.
        if (type == CLayer::kLine)
            sublayer.m_style = Pen(kBlack, 10);
        else if (type == CLayer::kArea)
            sublayer.m_style = Fill(kBlack, kBlue);
        else if (type == CLayer::kPoint)
            sublayer.m_style = Symbol(3, kRed);
        return layer;
    }

    // The window white again.
    void Clear() { dc.FillSolidRect(view.GetDeviceRect(), kWhite); }

    // The pixel at a map point of the window (or the back buffer).
    COLORREF Pixel(double x, double y, bool back = false)
    {
        // Drawing may still be queued on the context; without the flush the bitmap could show the
        // state before the last draw.
        dc.Flush();
        // Map y is negative down the view, so its negation is the row; back reads the back buffer
        // instead of the window.
        return At(back ? view.backBuffer : view.window, static_cast<int>(x), static_cast<int>(-y));
    }

    // Owns the directory the GDB, track and picture files are written to.
    CTempDir dir;
    // Collects the messages a layer reports, read through MessageIds and messages.
    CScriptedUserServices user;
    // A view of 100 by 80 map units, so points at x 101 or beyond lie outside it.
    CFakeDrawingView view{100, 80};
    // Built on view.window, so it must be declared after view: members are constructed in
    // declaration order.
    CDC dc{view.window};
};

TEST_F(LayerDrawingTest, AFileThatWillNotOpenIsReportedOnceAndOneOutsideTheViewIsNotOpened)
{
    // The file is never created, so every open fails.
    const std::string gone = dir.File("gone.gdb");
    auto layer = MakeLayer(gone, CLayer::kLine);
    layer->GetSublayer(0)->m_labelField = "NAME";
    // Three passes of drawing and labelling in all, yet only one message must come out of them.
    for (int pass = 0; pass < 3; ++pass) {
        layer->Draw(dc, view);
        layer->DrawLabels(dc, view);
    }
    // ASSERT so that messages[0] below exists.
    ASSERT_EQ(user.MessageIds(), std::vector<unsigned>{1007});
    EXPECT_NE(user.messages[0].text.find(gone), std::string::npos);

    // Wholly left of the view: the file is never opened, so never reported.
    auto outside = MakeLayer(dir.File("also-gone.gdb"), CLayer::kLine);
    // Extent x from -300 to -200, wholly left of the view's 0 to 100.
    outside->SetExtent(CMapRect(-300, -10, -200, -70));
    outside->Draw(dc, view);
    EXPECT_EQ(user.messages.size(), 1u);

    // A file that comes back draws, and is told of again when it goes again.
    MakeGdb("gone", CFeatureSource::kLine, {{"10 -40, 90 -40", {"1", "A"}}});
    layer->Draw(dc, view);
    EXPECT_EQ(Pixel(50, -40), kBlack);
    // Drawing the restored file adds no message to the one from before.
    EXPECT_EQ(user.messages.size(), 1u);
}

TEST_F(LayerDrawingTest, ObjectsLandOnTheirPixelsInBothContexts)
{
    // A second context on the back buffer with the same mapping; set as the view's memoryDC,
    // drawing goes to both.
    CDC back(view.backBuffer);
    view.PrepareDCMapping(back);
    view.memoryDC = &back;

    auto points = MakeLayer(MakeGdb("points", CFeatureSource::kPoint, {{"20 -30", {"1"}}}), CLayer::kPoint);
    auto lines = MakeLayer(MakeGdb("lines", CFeatureSource::kLine, {{"10 -10, 90 -10", {"1"}}}), CLayer::kLine);
    auto areas = MakeLayer(MakeGdb("areas", CFeatureSource::kArea, {{"40 -40, 70 -40, 70 -70, 40 -70", {"1"}}}),
                           CLayer::kArea);
    areas->GetSublayer(0)->m_style = Fill(kRed, kBlue, 20);
    auto track = MakeLayer(MakeTrack("track", {{10, -75}, {50, -75}, {90, -75}}), CLayer::kTrack);
    CTrackStyle trackStyle;
    trackStyle.symbol = 7;
    trackStyle.penWidth = 10;
    trackStyle.penColor = kGreen;
    track->GetSublayer(0)->m_style = trackStyle;
    // Points, lines, areas and track in that order, so later layers lie over earlier ones where
    // they meet.
    for (CLayer* layer : {points.get(), lines.get(), areas.get(), track.get()})
        layer->Draw(dc, view);

    const struct {
        const char* what;
        double x, y;
        COLORREF colour;
    } probes[] = {
        {"the point's symbol", 20, -30, kRed},
        {"beside it", 23, -30, kWhite},
        {"on the line", 50, -10, kBlack},
        {"off the line", 50, -14, kWhite},
        {"inside the area", 55, -55, kBlue},
        {"its outline", 40, -55, kRed},
        {"outside it", 35, -55, kWhite},
        {"the track line", 30, -75, kGreen},
        {"beside it", 30, -72, kWhite},
    };
    // The same probes in the window and in the back buffer, so both contexts received identical
    // pixels.
    for (bool inBack : {false, true})
        for (const auto& p : probes)
            EXPECT_EQ(Pixel(p.x, p.y, inBack), p.colour) << p.what << (inBack ? " in the back buffer" : "");

    // Each symbol into both contexts; the track's fixes with its symbol.
    ASSERT_EQ(g_symbols.size(), 8u);
    EXPECT_EQ(g_symbols[0].at, CPoint(200, 300));
    EXPECT_EQ(g_symbols[0].dc, &dc);
    // The same symbol sent next to the back buffer, right after the window.
    EXPECT_EQ(g_symbols[1].dc, &back);
    EXPECT_EQ(g_symbols[0].scale, 1000);
    // From index 2 on every call is a track fix, carrying the track's symbol 7 and the library
    // kind.
    for (size_t i = 2; i < g_symbols.size(); ++i) {
        EXPECT_EQ(g_symbols[i].style.symbol, 7);
        EXPECT_EQ(g_symbols[i].style.kind, CPointStyle::kLibrary);
    }
    // Symbols go in pairs, window then back buffer, so index 6 is the third fix (90, -75), at
    // logical (900, 750).
    EXPECT_EQ(g_symbols[6].at, CPoint(900, 750));

    // The source told the layers where their objects lie.
    EXPECT_EQ(lines->GetExtent(), CMapRect(10, -10, 90, -10));
}

TEST_F(LayerDrawingTest, PointsAreReadInTheViewAndLinesAndAreasAlittleBeyondItAndClipped)
{
    // One point just inside the right edge at x 99, one just outside at 101.
    auto points = MakeLayer(MakeGdb("points", CFeatureSource::kPoint, {{"99 -40", {}}, {"101 -40", {}}}),
                            CLayer::kPoint);
    points->Draw(dc, view);
    ASSERT_EQ(g_symbols.size(), 1u);
    // Only the point at x 99 reached the symbol drawer, at (990, 400).
    EXPECT_EQ(g_symbols[0].at, CPoint(990, 400));

    // A wide line just right of the view still reaches into it; one beyond
    // the margin of a tenth is not read at all.
    auto nearLine = MakeLayer(MakeGdb("near", CFeatureSource::kLine, {{"102 -10, 102 -30", {}}}), CLayer::kLine);
    // Wide enough that, drawn from x 102, it reaches pixel 99.
    nearLine->GetSublayer(0)->m_style = Pen(kRed, 60);
    auto farLine = MakeLayer(MakeGdb("far", CFeatureSource::kLine, {{"106 -50, 106 -70", {}}}), CLayer::kLine);
    // Wider still, so pixel 99 staying white below shows the line was not drawn at all.
    farLine->GetSublayer(0)->m_style = Pen(kRed, 160);
    // From far out of the conversion's range into the view.
    auto longLine = MakeLayer(MakeGdb("long", CFeatureSource::kLine, {{"-1e12 -40, 50 -40", {}}}), CLayer::kLine);
    for (CLayer* layer : {nearLine.get(), farLine.get(), longLine.get()})
        layer->Draw(dc, view);
    EXPECT_EQ(Pixel(99, -20), kRed);
    EXPECT_EQ(Pixel(99, -60), kWhite);
    // Pixels 1 and 49 black and 52 white show the clipped line keeps its true course and ends
    // where the file says.
    EXPECT_EQ(Pixel(1, -40), kBlack);
    EXPECT_EQ(Pixel(49, -40), kBlack);
    EXPECT_EQ(Pixel(52, -40), kWhite);
}

TEST_F(LayerDrawingTest, ClassesStyleTheirObjectsAndInvisibleClassesAreLeftOut)
{
    const std::vector<CObjectSpec> rows = {{"10 -10, 90 -10", {"1"}}, {"10 -20, 90 -20", {"2"}},
                                           {"10 -30, 90 -30", {"3"}}};
    auto lines = MakeLayer(MakeGdb("lines", CFeatureSource::kLine, rows), CLayer::kLine);
    // Value 1 red, value 2 an invisible pen, anything else blue; row 3 holds value 3.
    Classify(*lines->GetSublayer(0), "N", CLayer::kLine, {Pen(kRed, 10), Pen(kRed, 10, PS_NULL)}, Pen(kBlue, 10));
    lines->Draw(dc, view);
    EXPECT_EQ(Pixel(50, -10), kRed);
    EXPECT_EQ(Pixel(50, -20), kWhite) << "pen style 5 is not drawn";
    EXPECT_EQ(Pixel(50, -30), kBlue) << "a value in no class takes the last class";

    // A classification field the table lacks: all in the sublayer's style.
    lines->GetSublayer(0)->m_classField = "NONE";
    lines->GetSublayer(0)->m_style = Pen(kGreen, 10);
    lines->Draw(dc, view);
    for (double y : {-10, -20, -30})
        EXPECT_EQ(Pixel(50, y), kGreen);

    // Areas: an invisible pen leaves them out only with a hollow brush.
    auto areas = MakeLayer(MakeGdb("areas", CFeatureSource::kArea,
                                   {{"10 -40, 30 -40, 30 -60, 10 -60", {"1"}},
                                    {"40 -40, 60 -40, 60 -60, 40 -60", {"2"}},
                                    {"70 -40, 90 -40, 90 -60, 70 -60", {"7"}}}),
                           CLayer::kArea);
    // Invisible pen and hollow brush: the area of value 1 must leave no mark.
    CDrawStyle hidden = Pen(kBlack, 10, PS_NULL);
    CDrawStyle fillOnly = Fill(kBlack, kYellowish);
    // A visible fill with an invisible pen still draws, so the area of value 2 shows its fill.
    fillOnly.penStyle = PS_NULL;
    // The third area has value 7, in no number class, so it takes the red fill of the last class.
    Classify(*areas->GetSublayer(0), "N", CLayer::kArea, {hidden, fillOnly}, Fill(kBlack, kRed));
    areas->Draw(dc, view);
    EXPECT_EQ(Pixel(20, -50), kWhite);
    EXPECT_EQ(Pixel(50, -50), kYellowish);
    EXPECT_EQ(Pixel(80, -50), kRed);

    // Points take the symbol of their class.
    auto points = MakeLayer(MakeGdb("points", CFeatureSource::kPoint, {{"10 -70", {"2"}}, {"20 -70", {"5"}}}),
                            CLayer::kPoint);
    // Value 2 takes class 1's symbol 2; value 5 falls to the last class, symbol 3.
    Classify(*points->GetSublayer(0), "N", CLayer::kPoint, {Symbol(1, kRed), Symbol(2, kGreen)}, Symbol(3, kBlue));
    points->Draw(dc, view);
    ASSERT_EQ(g_symbols.size(), 2u);
    EXPECT_EQ(g_symbols[0].style.symbol, 2);
    EXPECT_EQ(g_symbols[1].style.symbol, 3);
}

TEST_F(LayerDrawingTest, RecordStylesFollowTheClassOfTheirValue)
{
    // The geometry hardly matters: only the records' N values are used here.
    auto layer = MakeLayer(MakeGdb("lines", CFeatureSource::kLine,
                                   {{"0 0, 1 1", {"1"}}, {"0 0, 1 1", {"2"}}, {"0 0, 1 1", {"9"}}}),
                           CLayer::kLine);
    CSublayer& sublayer = *layer->GetSublayer(0);
    Classify(sublayer, "N", CLayer::kLine, {Pen(kRed, 1), Pen(kGreen, 1)}, Pen(kBlue, 1));
    CGdbSource source;
    // A separate handle on the same file, whose table is handed to GetRecordStyle.
    ASSERT_TRUE(source.Open(layer->GetPath()));
    CDbfTable& table = source.GetTable();
    // Each call returns a pointer into the sublayer's classes, so identity is compared, not style
    // contents.
    EXPECT_EQ(layer->GetRecordStyle(1000, table, 0), &sublayer.m_classes.GetClass(0)->m_style);
    EXPECT_EQ(layer->GetRecordStyle(1000, table, 1), &sublayer.m_classes.GetClass(1)->m_style);
    // Value 9 is in no number class, so it takes the last class.
    EXPECT_EQ(layer->GetRecordStyle(1000, table, 2), &sublayer.m_classes.GetClass(2)->m_style);
    // Record -1 stands for the table's current record; after Open that one must be in the last
    // class too.
    EXPECT_EQ(layer->GetRecordStyle(1000, table, -1), &sublayer.m_classes.GetClass(2)->m_style)
        << "the record the table stands on";
    // With no such field, the sublayer's own style answers.
    sublayer.m_classField = "NONE";
    EXPECT_EQ(layer->GetRecordStyle(1000, table, 0), &sublayer.m_style);
    // A lower limit of 5000 puts the 1000 asked for outside the sublayer's range, so no style at
    // all.
    sublayer.m_lowerLimit = 5000;
    EXPECT_EQ(layer->GetRecordStyle(1000, table, 0), nullptr) << "no sublayer in force";
}

TEST_F(LayerDrawingTest, DoubleLinesLayEveryOuterPenBeforeAnyInnerPen)
{
    // A road along row 40 crossing one along column 50: the outer pen 9
    // pixels wide, the inner one 3.
    const std::vector<CObjectSpec> roads = {{"10 -40, 90 -40", {"1"}}, {"50 -10, 50 -70", {"1"}}};
    for (bool classified : {false, true}) {
        SCOPED_TRACE(classified ? "classified" : "one style");
        // Each run starts on a white window, so the second cannot pass by what the first drew.
        Clear();
        auto layer = MakeLayer(MakeGdb(classified ? "classified" : "plain", CFeatureSource::kLine, roads),
                               CLayer::kLine);
        // Outer 90 logical units wide, inner 30; in pixels 9 and 3, so about 4.5 and 1.5 either
        // side of the centre.
        const CDrawStyle road = DoubleLine(kBlack, 90, kYellowish, 30);
        if (classified)
            Classify(*layer->GetSublayer(0), "N", CLayer::kLine, {road}, Pen(kRed, 10));
        else
            layer->GetSublayer(0)->m_style = road;
        layer->Draw(dc, view);
        EXPECT_EQ(Pixel(50, -40), kYellowish) << "the crossing";
        // Three pixels left of the crossing: inside the first road's inner pen but within the
        // second road's outer pen, so yellow here means no outer pen came after any inner pen.
        EXPECT_EQ(Pixel(47, -40), kYellowish) << "the first road's inside over the second road's outside";
        EXPECT_EQ(Pixel(50, -47), kYellowish) << "the second road's inside";
        // Three pixels off both centrelines: within each outer pen, outside each inner pen.
        EXPECT_EQ(Pixel(47, -37), kBlack) << "outsides";
        EXPECT_EQ(Pixel(20, -37), kBlack);
        EXPECT_EQ(Pixel(20, -40), kYellowish);
    }
}

// Deletes records of a layer through a second handle at the pass's first
// poll, as another program might while the map draws.
class CDeletingInputQueue : public CScriptedInputQueue {
public:
    // Path of the layer's file and the record numbers to delete there.
    CDeletingInputQueue(std::string path, std::vector<int> records)
        : m_path(std::move(path)), m_records(std::move(records))
    {
    }
    // The layer's drawing calls Poll between objects; the first call also deletes, every later
    // call only polls.
    void Poll(const std::function<WaitingInputAction(const CWaitingInput&)>& judge) override
    {
        if (!m_records.empty()) {
            // A handle of its own, so the layer's open source sees the deletions only through the
            // file.
            CGdbSource other;
            ASSERT_TRUE(other.Open(m_path));
            for (int n : m_records)
                EXPECT_TRUE(other.DeleteRecord(n));
            // Emptied so the deletion happens once, at the first poll only.
            m_records.clear();
        }
        // After deleting, the waiting input is handled as the scripted queue does.
        CScriptedInputQueue::Poll(judge);
    }

private:
    std::string m_path;
    std::vector<int> m_records;
};

TEST_F(LayerDrawingTest, TheInnerPassPassesOverRecordsGoneSinceTheOuterPass)
{
    // Eight roads, rows 5 to 40, of two classes taken in turn; the first
    // poll comes after the eighth, when every outer pen is down. Road 2 and
    // the last two go then: the others keep the inner pen of their class.
    std::vector<CObjectSpec> roads;
    for (int i = 0; i < 8; ++i)
        roads.push_back({"10 -" + std::to_string(5 * (i + 1)) + ", 90 -" + std::to_string(5 * (i + 1)),
                         {std::to_string(i % 2 + 1)}});
    const std::string path = MakeGdb("roads", CFeatureSource::kLine, roads);
    auto layer = MakeLayer(path, CLayer::kLine);
    Classify(*layer->GetSublayer(0), "N", CLayer::kLine,
             {DoubleLine(kBlack, 30, kYellowish, 10), DoubleLine(kBlack, 30, kGreen, 10)}, Pen(kRed, 10));
    // Records 2, 6 and 7 go at the first poll, after the outer pass has drawn all eight.
    CDeletingInputQueue queue(path, {2, 6, 7});
    layer->Draw(dc, view);
    for (int i = 0; i < 8; ++i) {
        // A deleted road keeps only the black outer pen; the inner pass leaves it out.
        const bool gone = i == 2 || i >= 6;
        EXPECT_EQ(Pixel(50, -5 * (i + 1)), gone ? kBlack : i % 2 ? kGreen : kYellowish) << "road " << i;
    }
}

TEST_F(LayerDrawingTest, SymbolsTurnByTheRotationFieldWithItsFlag)
{
    // A single numeric field ROT with two decimals, so values are field 0.
    auto points = MakeLayer(MakeGdb("points", CFeatureSource::kPoint,
                                    {{"10 -10", {"12.34"}}, {"20 -10", {"-7.99"}}, {"30 -10", {""}}},
                                    {{"ROT", 'N', 8, 2}}),
                            CLayer::kPoint);
    CSublayer& sublayer = *points->GetSublayer(0);
    sublayer.m_rotationField = "ROT";
    // The first draw is without kRotatedSymbols: the field is ignored and every angle is 0.
    points->Draw(dc, view);
    sublayer.m_labelFlags = CSublayer::kRotatedSymbols;
    points->Draw(dc, view);
    std::vector<int> angles;
    for (const CDrawnSymbol& s : g_symbols)
        angles.push_back(s.style.angle);
    // Angles are in tenths of a degree: 12.34 gives 123, -7.99 gives -79, so tenths are cut toward
    // zero; an empty value gives 0.
    EXPECT_EQ(angles, (std::vector<int>{0, 0, 0, 123, -79, 0}));
}

TEST_F(LayerDrawingTest, TracksSplitAtStartAndAreReadWholeSoTheyDoNotJumpAcrossTheView)
{
    CTrackStyle style;
    style.symbol = 4;
    style.penWidth = 10;
    style.penColor = kRed;
    const std::vector<CMapPoint> fixes = {{10, -40}, {20, -40}, {30, -40}, {40, -40}, {50, -40},
                                          {60, -40}, {70, -40}, {80, -40}, {90, -40}};
    // START marks record 0 and record 5, so the fixes form two pieces, 0 to 4 and 5 to 8.
    auto trips = MakeLayer(MakeTrack("trips", fixes, {"*", "", "", "", "", "*", "", "", ""}), CLayer::kTrack);
    trips->GetSublayer(0)->m_style = style;
    trips->Draw(dc, view);
    EXPECT_EQ(Pixel(35, -40), kRed);
    // Between fix 4 at x 50 and fix 5 at x 60 no line runs, as they belong to different pieces.
    EXPECT_EQ(Pixel(55, -40), kWhite) << "records 0-4 and 5 on";
    EXPECT_EQ(Pixel(75, -40), kRed);

    auto whole = MakeLayer(MakeTrack("whole", {{10, -60}, {50, -60}, {90, -60}}), CLayer::kTrack);
    whole->GetSublayer(0)->m_style = style;
    whole->Draw(dc, view);
    // With no START field the three fixes form one line.
    EXPECT_EQ(Pixel(55, -60), kRed) << "without START one line";

    // Out of the view to the right and back: the line goes round, not
    // straight down the left; only the fixes in the view get symbols.
    Clear();
    g_symbols.clear();
    // Goes right out of the view to x 150, down, and back to x 20; only the first and last fixes
    // lie in the view.
    auto away = MakeLayer(MakeTrack("away", {{20, -20}, {150, -20}, {150, -60}, {20, -60}}), CLayer::kTrack);
    away->GetSublayer(0)->m_style = style;
    away->Draw(dc, view);
    // Joining just the two fixes in the view would draw straight down x 20; the track is read
    // whole instead, so that column stays white.
    EXPECT_EQ(Pixel(20, -40), kWhite);
    EXPECT_EQ(Pixel(60, -20), kRed);
    EXPECT_EQ(Pixel(60, -60), kRed);
    // The vertical part runs at x 150, outside the view, so the right edge stays white.
    EXPECT_EQ(Pixel(99, -40), kWhite);
    // Symbols only for the two fixes in the view, though every fix is read.
    EXPECT_EQ(g_symbols.size(), 2u);

    // No line when it is not shown or its pen is invisible; the fixes still show.
    for (const bool shown : {false, true}) {
        Clear();
        g_symbols.clear();
        CTrackStyle hidden = style;
        // Shown is 0 on the first run; on the second the line is shown but its pen is PS_NULL.
        hidden.lineShown = shown ? 1 : 0;
        if (shown)
            hidden.penStyle = PS_NULL;
        away->GetSublayer(0)->m_style = hidden;
        away->Draw(dc, view);
        EXPECT_EQ(Pixel(60, -20), kWhite);
        // In both runs the two fixes still get their symbols.
        EXPECT_EQ(g_symbols.size(), 2u);
    }
}

TEST_F(LayerDrawingTest, ATrackPenWithMarksDrawsTheFixesInPairs)
{
    // Arrows at both ends of each piece: with the track every fix gets
    // them, a line of the same pen only its two ends.
    const CDrawStyle arrows = Pen(kBlack, 10, 14);
    CTrackStyle style;
    style.penStyle = 14;
    style.penWidth = 10;
    style.penColor = kBlack;
    auto track = MakeLayer(MakeTrack("arrows", {{10, -20}, {50, -20}, {90, -20}}), CLayer::kTrack);
    track->GetSublayer(0)->m_style = style;
    // The middle fix at x 50 ends two pieces of the track, so it gets marks.
    track->Draw(dc, view);
    auto line = MakeLayer(MakeGdb("arrows", CFeatureSource::kLine, {{"10 -60, 50 -60, 90 -60", {}}}), CLayer::kLine);
    line->GetSublayer(0)->m_style = arrows;
    // Drawn as one line the same pen marks only the two ends, at x 10 and 90, not at x 50.
    line->Draw(dc, view);
    // Counts non-white pixels in a strip 2 to 6 map units above the line near x 50; the 10-unit
    // pen itself does not reach that far.
    const auto inkAround = [&](double y) {
        int ink = 0;
        for (int x = 40; x <= 60; ++x)
            for (int dy = 2; dy <= 6; ++dy)
                ink += Pixel(x, y + dy) != kWhite;
        return ink;
    };
    EXPECT_GT(inkAround(-20), 0);
    EXPECT_EQ(inkAround(-60), 0);
}

TEST_F(LayerDrawingTest, StylePassesReplaceTheSublayerStyle)
{
    auto lines = MakeLayer(MakeGdb("lines", CFeatureSource::kLine, {{"10 -10, 90 -10", {}}}), CLayer::kLine);
    // The pass list takes over from the black sublayer pen: the line shows the red pen.
    lines->StylePasses() = {{2, Fill(kBlack, kGreen)}, {1, Pen(kRed, 10)}};
    lines->Draw(dc, view);
    EXPECT_EQ(Pixel(50, -10), kRed);

    auto areas = MakeLayer(MakeGdb("areas", CFeatureSource::kArea, {{"20 -30, 80 -30, 80 -70, 20 -70", {}}}),
                           CLayer::kArea);
    // A green fill with no outline width, then a red outline 30 wide.
    areas->StylePasses() = {{2, Fill(kBlack, kGreen, 0)}, {1, Pen(kRed, 30)}};
    areas->Draw(dc, view);
    EXPECT_EQ(Pixel(50, -50), kGreen);
    EXPECT_EQ(Pixel(50, -30), kRed);
    // The left edge, from (20, -70) back to (20, -30), is the closing segment, so red there shows
    // the outline is closed.
    EXPECT_EQ(Pixel(20, -50), kRed) << "outlines are closed";

    // They draw even where the sublayer draws nothing.
    Clear();
    // Hidden draws nothing of the sublayer's own, yet the passes still draw the fill.
    areas->GetSublayer(0)->m_kind = CSublayer::kHidden;
    areas->Draw(dc, view);
    EXPECT_EQ(Pixel(50, -50), kGreen);
}

// Pictures placed on the map as the georeferenced rasters will give them.
class CFakePictures : public IRasterLayerPictureOpener {
public:
    // Each opened picture reports the owner's extent and records what it is asked to draw into the
    // owner, so the test reads all calls in one place.
    struct CPicture : IRasterLayerPicture {
        explicit CPicture(CFakePictures& owner) : owner(owner) {}
        bool GetMapExtent(CMapRect& extent) override
        {
            extent = owner.extent;
            return true;
        }
        void SetTransparent(bool transparent) override { owner.transparent = transparent; }
        void SetExtentDeviceRect(const CRect& rect) override { owner.wholeRect = rect; }
        // Only the map part and device rectangle are recorded; the contexts are ignored and
        // drawing always succeeds.
        bool DrawPart(CDC& dc, const CMapRect& part, const CRect& device, CDC* second) override
        {
            owner.parts.push_back(part);
            owner.devices.push_back(device);
            return true;
        }
        CFakePictures& owner;
    };

    // The opener is installed for this object's lifetime and removed by the destructor, so a
    // test's raster layers use it only while it exists.
    CFakePictures() { SetRasterLayerPictureOpener(this); }
    ~CFakePictures() override { SetRasterLayerPictureOpener(nullptr); }
    std::unique_ptr<IRasterLayerPicture> OpenPicture(const std::string& path) override
    {
        opened.push_back(path);
        // With opens false no picture is returned, as when a file will not open.
        return opens ? std::make_unique<CPicture>(*this) : nullptr;
    }

    // Covers x 50 to 150 and y -40 to -120, so it overlaps the view's lower right quarter.
    CMapRect extent{50, -40, 150, -120};
    bool opens = true;
    std::vector<std::string> opened;
    bool transparent = false;
    CRect wholeRect;
    std::vector<CMapRect> parts;
    std::vector<CRect> devices;
};

TEST_F(LayerDrawingTest, RastersDrawThePartOfTheViewTheyCover)
{
    CFakePictures pictures;
    CLayer plain("Picture", dir.File("relief.bmp"), CLayer::kRaster);
    plain.Draw(dc, view);
    ASSERT_EQ(pictures.parts.size(), 1u);
    // The part is the overlap with the 100 by 80 view: x 50 to 100, y -40 to -80.
    EXPECT_EQ(pictures.parts[0], CMapRect(50, -40, 100, -80));
    // The same part in logical units, ten per map unit.
    EXPECT_EQ(pictures.devices[0], CRect(500, 400, 1000, 800));
    EXPECT_FALSE(pictures.transparent);
    EXPECT_TRUE(pictures.wholeRect.IsRectNull()) << "only .img pictures are told their whole rectangle";

    // The extension in capitals still counts as .img, so the match ignores case.
    CLayer img("Image", dir.File("scan.IMG"), CLayer::kRaster);
    img.SetFlag(CLayer::kTransparent, true);
    img.Draw(dc, view);
    EXPECT_TRUE(pictures.transparent);
    // The whole extent, 50 to 150 by 40 to 120 map units, as logical units.
    EXPECT_EQ(pictures.wholeRect, CRect(500, 400, 1500, 1200));

    // Outside the view, or a sublayer that draws nothing: no drawing.
    pictures.extent = CMapRect(200, -10, 300, -70);
    plain.Draw(dc, view);
    img.GetSublayer(0)->m_kind = CSublayer::kHidden;
    img.Draw(dc, view);
    // Still the two parts from the first two draws.
    EXPECT_EQ(pictures.parts.size(), 2u);
    EXPECT_EQ(pictures.opened.size(), 3u);

    // A picture that does not open is told of once.
    pictures.opens = false;
    plain.Draw(dc, view);
    plain.Draw(dc, view);
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1007});
}

TEST_F(LayerDrawingTest, RealPicturesLandOnTheirWorldFilePlaces)
{
    // A 20 x 10 picture, two map units a pixel, its top-left corner at (10, -10).
    WriteWholeFile(dir.File("relief.bmp"), PlainBmp(20, 10, 24));
    WriteWholeFile(dir.File("relief.wld"), "2\n0\n0\n-2\n11\n-11\n");
    CxImage decoded(dir.File("relief.bmp"), CXIMAGE_FORMAT_BMP);
    CLayer picture("Relief", dir.File("relief.bmp"), CLayer::kRaster);
    CMapRect extent;
    ASSERT_TRUE(picture.GetExtent(extent));
    // 20 pixels of 2 units from x 10 to 50, 10 pixels from y -10 to -30.
    EXPECT_EQ(extent, CMapRect(10, -10, 50, -30));
    picture.SetExtent(extent);

    CDC back(view.backBuffer);
    view.PrepareDCMapping(back);
    view.memoryDC = &back;
    picture.Draw(dc, view);
    for (const auto& [x, y] : {std::pair{0, 0}, {19, 9}, {7, 3}, {12, 8}}) {
        // Centre of picture pixel (x, y) on the map: (11 + 2x, -11 - 2y).
        const double mx = 11 + 2 * x, my = -11 - 2 * y;
        EXPECT_EQ(Pixel(mx, my), PictureColour(decoded, x, y)) << x << ", " << y;
        // One unit up and left of the centre: the other map pixel of the same 2 by 2 block.
        EXPECT_EQ(Pixel(mx - 1, my + 1), PictureColour(decoded, x, y)) << x << ", " << y;
        EXPECT_EQ(Pixel(mx, my, true), PictureColour(decoded, x, y)) << "in the back buffer too";
    }
    // One unit beyond the left, right and bottom edges nothing is drawn.
    EXPECT_EQ(Pixel(9, -20), kWhite);
    EXPECT_EQ(Pixel(51, -20), kWhite);
    EXPECT_EQ(Pixel(30, -31), kWhite);

    // Transparent: the picture is ANDed over what lies below.
    WriteWholeFile(dir.File("white.bmp"), PlainBmp(4, 4, 1));
    // One map unit a pixel with its corner at (70, -60), so the four by four pixels fall on the
    // green square painted below.
    WriteWholeFile(dir.File("white.wld"), "1\n0\n0\n-1\n70.5\n-60.5\n");
    CLayer marks("Marks", dir.File("white.bmp"), CLayer::kRaster);
    marks.SetFlag(CLayer::kTransparent, true);
    ASSERT_TRUE(marks.GetExtent(extent));
    marks.SetExtent(extent);
    // Without a memory context the picture goes to the window only.
    view.memoryDC = nullptr;
    // Logical (700, 600) to (740, 640) is map x 70 to 74, y -60 to -64, the picture's place.
    dc.FillSolidRect(CRect(700, 600, 740, 640), kGreen);
    marks.Draw(dc, view);
    CxImage marksImage(dir.File("white.bmp"), CXIMAGE_FORMAT_BMP);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const COLORREF c = PictureColour(marksImage, x, y);
            // ANDed with green (0, 255, 0), a picture colour keeps only its green part, so each
            // pixel is green where the picture has green and black where it has none.
            const COLORREF expected = RGB(0, GetGValue(c) & 0xFF, 0);
            EXPECT_EQ(Pixel(70.5 + x, -60.5 - y), expected) << x << ", " << y;
        }
    // A picture that opens reports nothing.
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(LayerDrawingTest, AStripThatCannotBeReadIsToldOnce)
{
    // One strip of 600 bytes, of which the file holds 10.
    WriteWholeFile(dir.File("foto.tif"), HandMadeTiff({{TIFFTAG_IMAGEWIDTH, 30},
                                                       {TIFFTAG_IMAGELENGTH, 20},
                                                       {TIFFTAG_BITSPERSAMPLE, 8},
                                                       {TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK},
                                                       {TIFFTAG_STRIPOFFSETS, 0},
                                                       {TIFFTAG_ROWSPERSTRIP, 20},
                                                       {TIFFTAG_STRIPBYTECOUNTS, 600}},
                                                      std::string(10, '\x80')));
    // Pixel size 1 with the top-left pixel centred at (10.5, -10.5), so the corner is (10, -10).
    WriteWholeFile(dir.File("foto.tfw"), "1 0 0 -1 10.5 -10.5");
    CLayer layer("Foto", dir.File("foto.tif"), CLayer::kRaster);
    CMapRect extent;
    ASSERT_TRUE(layer.GetExtent(extent));
    // 30 pixels wide and 20 high from that corner.
    EXPECT_EQ(extent, CMapRect(10, -10, 40, -30));
    layer.SetExtent(extent);
    for (int pass = 0; pass < 3; ++pass)
        layer.Draw(dc, view);
    // Three draws meet the short strip, and it is told only once.
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1028});
}

TEST_F(LayerDrawingTest, APictureThatWillNotOpenIsDecodedOnceAndToldOnceWithItsReason)
{
    // Two bytes of data for each of 300 frames of 16 million pixels,
    // padded by a comment of 400 KB.
    WriteWholeFile(dir.File("hostile.gif"), FramesLargerThanTheirDataGif(300, 400000));
    PngFixture small;
    small.pixel = [](int x, int y) { return std::vector<unsigned>{unsigned(x + y)}; };
    // Only the first 40 bytes of a valid PNG.
    WriteWholeFile(dir.File("cut.png"), WritePng(small).substr(0, 40));
    // Pictures of 60000 x 60000 pixels, and one strip of 40000 x 40000
    // compressed pixels, which the TIFF library would decode whole.
    PngFixture png;
    png.pixel = [](int x, int y) { return std::vector<unsigned>{unsigned(x + y)}; };
    // A valid small PNG with its header size set to 60000 by 60000.
    WriteWholeFile(dir.File("huge.png"), WithPngSize(WritePng(png), 60000, 60000));
    JpegFixture jpeg;
    jpeg.pixel = [](int x, int y) { return std::vector<int>{x * 8, y * 8, 0}; };
    WriteWholeFile(dir.File("huge.jpg"), WithJpegSize(WriteJpeg(jpeg), 60000, 60000));
    // 40000 by 40000 pixels of 8 bits in one deflate strip of only 16 bytes.
    WriteWholeFile(dir.File("huge.tif"), HandMadeTiff({{TIFFTAG_IMAGEWIDTH, 40000},
                                                       {TIFFTAG_IMAGELENGTH, 40000},
                                                       {TIFFTAG_BITSPERSAMPLE, 8},
                                                       {TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE},
                                                       {TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK},
                                                       {TIFFTAG_STRIPOFFSETS, 0},
                                                       {TIFFTAG_ROWSPERSTRIP, 40000},
                                                       {TIFFTAG_STRIPBYTECOUNTS, 16}},
                                                      std::string(16, 'x')));
    // Elevations in floats and samples of 64 bits have no levels a TIFF
    // picture could show; the reason is told.
    TiffPage elevation;
    elevation.bits = 32;
    elevation.sampleFormat = SAMPLEFORMAT_IEEEFP;
    // Each sample is the bit pattern of a float, 120.5 plus x times y.
    elevation.sample = [](int x, int y, int) { return std::bit_cast<std::uint32_t>(120.5f + float(x * y)); };
    WriteWholeFile(dir.File("elevation.tif"), WriteTiff({elevation}));
    // 2 by 2 samples of 64 bits, 32 bytes in one strip.
    WriteWholeFile(dir.File("wide-samples.tif"), HandMadeTiff({{TIFFTAG_IMAGEWIDTH, 2},
                                                               {TIFFTAG_IMAGELENGTH, 2},
                                                               {TIFFTAG_BITSPERSAMPLE, 64},
                                                               {TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK},
                                                               {TIFFTAG_STRIPOFFSETS, 0},
                                                               {TIFFTAG_ROWSPERSTRIP, 2},
                                                               {TIFFTAG_STRIPBYTECOUNTS, 32}},
                                                              std::string(32, '\x01')));
    const struct {
        const char* file;
        int format; // the decoder run once, or none for a strip raster
        unsigned message;
        // Text the message must contain; most cases give none.
        const char* reason = "";
    } cases[] = {
        // Opened, not decoded: the decoder's reason, not a bare "cannot open".
        {"hostile.gif", CXIMAGE_FORMAT_GIF, 1125, "GIF frames too large for their data"},
        {"cut.png", CXIMAGE_FORMAT_PNG, 1125, "Read Error"},
        {"huge.png", CXIMAGE_FORMAT_PNG, 1124},
        {"huge.jpg", CXIMAGE_FORMAT_JPG, 1124},
        {"huge.tif", CXIMAGE_FORMAT_UNKNOWN, 1124},
        {"elevation.tif", CXIMAGE_FORMAT_UNKNOWN, 1125, "can not handle images with IEEE floating-point samples"},
        {"wide-samples.tif", CXIMAGE_FORMAT_UNKNOWN, 1125, "can not handle images with 64-bit samples"},
    };
    // Each case starts with no messages and its decoder's run count noted, so both counts belong
    // to this file alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        user.messages.clear();
        const int before = CxImage::GetDecodeRuns(c.format);
        CLayer layer("Picture", dir.File(c.file), CLayer::kRaster);
        // Three passes of extent and drawing; none yields an extent.
        for (int pass = 0; pass < 3; ++pass) {
            CMapRect extent;
            EXPECT_FALSE(layer.GetExtent(extent));
            layer.Draw(dc, view);
        }
        // Strip rasters do not go through a counted decoder, so only the other formats are checked
        // for one decode run.
        if (c.format != CXIMAGE_FORMAT_UNKNOWN) {
            EXPECT_EQ(CxImage::GetDecodeRuns(c.format), before + 1) << "not again until the file changes";
        }
        // Exactly one message, the one the case names, for the three passes.
        ASSERT_EQ(user.MessageIds(), std::vector<unsigned>{c.message});
        EXPECT_NE(user.messages[0].text.find(dir.File(c.file)), std::string::npos);
        // Messages are in code page 1257; a failure prints the text converted to UTF-8.
        EXPECT_NE(user.messages[0].text.find(c.reason), std::string::npos) << Cp1257ToUtf8(user.messages[0].text);
    }

    // Changed, the file is read again: a picture now.
    const int before = CxImage::GetDecodeRuns(CXIMAGE_FORMAT_GIF);
    // A 4 by 4 GIF of four colours, valid, written over the hostile file with the same name.
    WriteWholeFile(dir.File("hostile.gif"), CGifBuilder(4, 4, GifTestTable(4)).Frame(GifTestFrame(4, 4, 4)).Bytes());
    CLayer layer("Picture", dir.File("hostile.gif"), CLayer::kRaster);
    CMapRect extent;
    EXPECT_TRUE(layer.GetExtent(extent));
    // The changed file is decoded once more and now gives an extent.
    EXPECT_EQ(CxImage::GetDecodeRuns(CXIMAGE_FORMAT_GIF), before + 1);
}

// A picture of another kind named as a TIFF is read, and found to be no
// TIFF: that is what the user is told, not that it could not be opened.
TEST_F(LayerDrawingTest, APictureOfAnotherKindNamedTifIsToldToBeOfTheWrongFormat)
{
    PngFixture png;
    png.pixel = [](int x, int y) { return std::vector<unsigned>{unsigned(x * 40 + y)}; };
    // A PNG's bytes under a TIFF name, and below a BMP's.
    WriteWholeFile(dir.File("sights.tif"), WritePng(png));
    WriteWholeFile(dir.File("plan.tif"), PlainBmp(5, 4, 24));
    for (const char* file : {"sights.tif", "plan.tif"}) {
        SCOPED_TRACE(file);
        user.messages.clear();
        CLayer layer("Picture", dir.File(file), CLayer::kRaster);
        for (int pass = 0; pass < 3; ++pass)
            layer.Draw(dc, view);
        // Message 1030, the wrong-format one, once for three draws, not the message for a file
        // that will not open.
        ASSERT_EQ(user.MessageIds(), std::vector<unsigned>{1030});
        // The text is compared in code page 1257, converted from the UTF-8 literal.
        EXPECT_EQ(user.messages[0].text, Utf8ToCp1257("Nekorektiškas failo formatas."));
    }
}

// An area layer on a file of PolygonZ shapes draws nothing and says why
// once, not that the layer should be a line or an area at every redraw.
TEST_F(LayerDrawingTest, AnAreaLayerOnShapesNotReadSaysWhichOnce)
{
    // One record of shape type 15, a closed ring from (10, -10) to (60, -60), with the bounding
    // box of the file.
    const CWrittenFiles files =
        Files(15, {Record(1, ShapeContent(15, {{{10, -10}, {60, -10}, {60, -60}, {10, -10}}}))}, CMapRect(10, -10, 60, -60));
    WriteWholeFile(dir.File("plots.shp"), std::string(files.main.begin(), files.main.end()));
    WriteWholeFile(dir.File("plots.shx"), std::string(files.index.begin(), files.index.end()));
    // A table of one record so the shapefile has its .dbf.
    MakeTable(dir.File("plots.dbf"), FieldList({{"NAME", 'C', 10, 0}}), {{"A"}});
    CLayer layer("Plots", dir.File("plots.shp"), CLayer::kArea);
    layer.GetSublayer(0)->m_style = Pen(kRed, 10);
    for (int pass = 0; pass < 3; ++pass) {
        layer.Draw(dc, view);
        layer.DrawLabels(dc, view);
    }
    // One message for three passes of drawing and labelling.
    EXPECT_EQ(user.MessageIds(), std::vector<unsigned>{1127});
    // The area's inside did not get the red pen.
    EXPECT_NE(Pixel(30, -30), kRed);
}

// A layer that draws each of its files its own way.
class CCountingLayer : public CLayer {
public:
    using CLayer::CLayer;
    void Draw(CDC& dc, IDrawingView& view) override
    {
        // While the layer draws as a whole its flag kManyFiles is set, so the entry is "all"; the
        // calls for single files see it cleared and record the file's path.
        drawn.push_back(HasFlag(kManyFiles) ? "all" : GetPath());
        // The base class does the real drawing, including the calls made for each file.
        CLayer::Draw(dc, view);
    }
    std::vector<std::string> drawn;
};

TEST_F(LayerDrawingTest, LayersOfManyFilesDrawEachFileInTheView)
{
    const std::string west = MakeGdb("west", CFeatureSource::kLine, {{"5 -20, 45 -20", {"1", "West"}}});
    const std::string east = MakeGdb("east", CFeatureSource::kLine, {{"55 -20, 95 -20", {"1", "East"}}});
    // The layer's own path names no file written here; only the added files hold data.
    CCountingLayer layer("Roads", dir.File("roads.gdb"), CLayer::kLine);
    layer.GetSublayer(0)->m_style = Pen(kRed, 10);
    layer.AddFile(west);
    layer.AddFile(east);
    const CMapRect away(500, -10, 600, -70);
    // An extent given with the file, wholly right of the view, so that file is skipped without
    // being opened.
    layer.AddFile(dir.File("away.gdb"), &away);
    // Noted before drawing, to show the per-file draws put back the layer's flags and extent.
    const uint32_t flags = layer.GetFlags();
    const CMapRect extent = layer.GetExtent();

    layer.Draw(dc, view);
    // Drawing the whole layer, then each file in the view in the order added; the far file is
    // missing.
    EXPECT_EQ(layer.drawn, (std::vector<std::string>{"all", west, east}));
    EXPECT_EQ(Pixel(20, -20), kRed);
    EXPECT_EQ(Pixel(80, -20), kRed);
    EXPECT_TRUE(user.messages.empty()) << "the file outside the view is not opened";
    // Each file's extent is learned from its source as it is drawn.
    EXPECT_EQ(layer.Files()[0].extent, CMapRect(5, -20, 45, -20));
    EXPECT_EQ(layer.Files()[1].extent, CMapRect(55, -20, 95, -20));
    // The per-file draws leave the layer's own path, flags and extent as they were.
    EXPECT_EQ(layer.GetPath(), dir.File("roads.gdb"));
    EXPECT_EQ(layer.GetFlags(), flags);
    EXPECT_EQ(layer.GetExtent(), extent);

    // Labels go file by file the same way.
    layer.GetSublayer(0)->m_labelField = "NAME";
    layer.DrawLabels(dc, view);
    // One line label for each of the two files in the view.
    EXPECT_EQ(view.quads.size(), 2u);

    // A sublayer that draws nothing draws no file, unless there are style passes.
    layer.drawn.clear();
    layer.GetSublayer(0)->m_kind = CSublayer::kHidden;
    layer.Draw(dc, view);
    // A hidden sublayer: only the whole layer is entered, no file.
    EXPECT_EQ(layer.drawn, std::vector<std::string>{"all"});
    layer.StylePasses() = {{1, Pen(kGreen, 10)}};
    layer.Draw(dc, view);
    // One "all" from before, then the whole layer and both files again: 1 + 3 = 4.
    EXPECT_EQ(layer.drawn.size(), 4u);
    EXPECT_EQ(Pixel(20, -20), kGreen);
}

TEST_F(LayerDrawingTest, PointLabelsStandAtThePointOrTurnedByTheirAngle)
{
    auto points = MakeLayer(MakeGdb("points", CFeatureSource::kPoint, {{"20 -40", {"1", "Ab"}}}), CLayer::kPoint);
    CSublayer& sublayer = *points->GetSublayer(0);
    sublayer.m_labelField = "NAME";
    points->DrawLabels(dc, view);
    ASSERT_EQ(view.labels.size(), 1u);
    // The point is at logical (200, 400); the label starts the label distance to the right of it
    // and straddles its row.
    EXPECT_EQ(view.labels[0].rect.left, 200 + sublayer.m_labelDistance);
    EXPECT_LT(view.labels[0].rect.top, 400);
    EXPECT_GT(view.labels[0].rect.bottom, 400);
    // A normal label is not forced; kShowAllLabels makes the next one forced.
    EXPECT_EQ(view.labels[0].force, 0);
    sublayer.m_labelFlags = CSublayer::kShowAllLabels;
    points->DrawLabels(dc, view);
    EXPECT_EQ(view.labels.back().force, 1);

    // With "_Angle" the label turns about the point; a turned label that
    // would leave the view is not drawn.
    auto turned = MakeLayer(MakeGdb("turned", CFeatureSource::kPoint,
                                    {{"20 -40", {"Ab", "90"}}, {"50 -2", {"Ab", "90"}}, {"80 -40", {"Ab", "0.04"}}},
                                    {{"NAME", 'C', 20, 0}, {"_Angle", 'N', 6, 2}}),
                            CLayer::kPoint);
    turned->GetSublayer(0)->m_labelField = "NAME";
    turned->DrawLabels(dc, view);
    // Two quads: the first and third points; the second label was dropped.
    ASSERT_EQ(view.quads.size(), 2u);
    const auto& up = view.quads[0].corners;
    // Reading upwards: along the text is up the device, across it to the right.
    EXPECT_EQ(up[0].y, 400);
    EXPECT_LT(up[0].x, 200);
    EXPECT_LT(up[1].y, up[0].y);
    EXPECT_EQ(up[1].x, up[0].x);
    EXPECT_GT(up[3].x, 200);
    // 0.04 degrees rounds to 0 tenths: upright.
    const auto& flat = view.quads[1].corners;
    // Corner 0 starts at the point's x, 800, and the top edge is level; the label straddles row
    // 400.
    EXPECT_EQ(flat[0].x, 800);
    EXPECT_EQ(flat[0].y, flat[1].y);
    EXPECT_LT(flat[0].y, 400);
    EXPECT_GT(flat[3].y, 400);
    // Still the two labels from the earlier draws: an angle field adds quads, never upright
    // labels.
    EXPECT_TRUE(view.labels.size() == 2u) << "no upright place is asked for with an angle field";
}

TEST_F(LayerDrawingTest, LineLabelsLieAlongTheLongestVisibleSegmentAsPlaced)
{
    // A short first segment of 10 units, then a long one from (20, -10) to (90, -40).
    auto lines = MakeLayer(MakeGdb("lines", CFeatureSource::kLine, {{"10 -10, 20 -10, 90 -40", {"1", "Ab"}}}),
                           CLayer::kLine);
    CSublayer& sublayer = *lines->GetSublayer(0);
    sublayer.m_labelField = "NAME";
    const struct {
        int placement;
        const char* where;
    } cases[] = {{24, "centred"}, {0, "top edge on the line"}, {8, "bottom edge on the line"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        view.quads.clear();
        sublayer.m_labelPlacement = static_cast<int16_t>(c.placement);
        lines->DrawLabels(dc, view);
        ASSERT_EQ(view.quads.size(), 1u);
        const auto& q = view.quads[0].corners;
        // Along the long segment: from (200, 100) down to (900, 400), centre (550, 250).
        EXPECT_LT(q[0].x, q[1].x);
        EXPECT_LT(q[0].y, q[1].y);
        // Midpoints of the top edge (corners 0 and 1) and the bottom edge (corners 2 and 3), and
        // between them the label's centre.
        const CPoint topMiddle((q[0].x + q[1].x) / 2, (q[0].y + q[1].y) / 2);
        const CPoint bottomMiddle((q[2].x + q[3].x) / 2, (q[2].y + q[3].y) / 2);
        const CPoint centre((topMiddle.x + bottomMiddle.x) / 2, (topMiddle.y + bottomMiddle.y) / 2);
        // The point that should fall on the segment's middle for this placement.
        const CPoint onLine = c.placement == 0 ? topMiddle : c.placement == 8 ? bottomMiddle : centre;
        EXPECT_NEAR(onLine.x, 550, 2);
        EXPECT_NEAR(onLine.y, 250, 2);
    }

    // Where the register refuses the longest segment, the next segment that takes the label has it.
    view.quads.clear();
    sublayer.m_labelPlacement = kCentred;
    // Refuses any quad centred within 20 of x 550, the long segment's middle.
    view.acceptQuad = [](const std::array<CPoint, 4>& q, int) { return std::abs((q[0].x + q[2].x) / 2 - 550) > 20; };
    lines->DrawLabels(dc, view);
    // Two quads: the refused one on the long segment, then the one on the first segment.
    ASSERT_EQ(view.quads.size(), 2u);
    // The first segment runs along row 100 in logical units.
    EXPECT_NEAR((view.quads[1].corners[0].y + view.quads[1].corners[2].y) / 2, 100, 2) << "along the first segment";
    view.acceptQuad = nullptr;

    // A label far longer than a bent line has no place on it.
    view.quads.clear();
    // Four segments of 4 units each, none long enough for the name.
    auto bent = MakeLayer(MakeGdb("bent", CFeatureSource::kLine,
                                  {{"10 -40, 14 -40, 14 -44, 18 -44, 18 -48", {"1", "Long name"}}}),
                          CLayer::kLine);
    bent->GetSublayer(0)->m_labelField = "NAME";
    bent->DrawLabels(dc, view);
    EXPECT_TRUE(view.quads.empty());
    // On a straight line as long it finds one.
    auto straight = MakeLayer(MakeGdb("straight", CFeatureSource::kLine,
                                      {{"5 -60, 15 -60, 95 -60", {"1", "Long name"}}}),
                              CLayer::kLine);
    straight->GetSublayer(0)->m_labelField = "NAME";
    straight->DrawLabels(dc, view);
    EXPECT_EQ(view.quads.size(), 1u);
}

TEST_F(LayerDrawingTest, AreaLabelsStandAtTheirInteriorPoints)
{
    auto areas = MakeLayer(MakeGdb("areas", CFeatureSource::kArea,
                                   {{"10 -10, 50 -10, 50 -50, 10 -50", {"1", "Ab"}},
                                    {"200 -10, 250 -10, 250 -50, 200 -50", {"2", "Far"}}}),
                           CLayer::kArea);
    CSublayer& sublayer = *areas->GetSublayer(0);
    sublayer.m_labelField = "NAME";
    // The placement these area labels use; the check is on where the label lands.
    sublayer.m_labelPlacement = 512;
    areas->DrawLabels(dc, view);
    ASSERT_EQ(view.labels.size(), 1u);
    const CRect& r = view.labels[0].rect;
    // The first square's centre, (30, -30), lies at logical (300, 300); the second area is far
    // outside the view and gets no label.
    EXPECT_NEAR((r.left + r.right) / 2, 300, 10);
    EXPECT_TRUE(r.top < 300 && r.bottom > 250);

    // No labels without the field in the table.
    sublayer.m_labelField = "MISSING";
    // With a field the table lacks no label is added: still the one from before.
    areas->DrawLabels(dc, view);
    EXPECT_EQ(view.labels.size(), 1u);
}

TEST_F(LayerDrawingTest, AnOlderGridLayerFromAMapFileDrawsAsAPlainLayerOfItsType)
{
    const std::string areas = MakeGdb("areas", CFeatureSource::kArea, {{"20 -20, 60 -20, 60 -60, 20 -60", {"1", "A"}}});
    const std::string lines = MakeGdb("lines", CFeatureSource::kLine, {{"10 -70, 90 -70", {"1", "Upe"}}});
    CLayerArray stored;
    for (const auto& [path, type] : {std::pair{areas, CLayer::kArea}, std::pair{lines, CLayer::kLine}}) {
        // Stored as grid layers with a Lithuanian name, one area and one line layer, each with a
        // style and a label field.
        auto old = std::make_unique<CGridLayer>("Senas", path, type);
        CSublayer& sublayer = *old->GetSublayer(0);
        sublayer.m_style = type == CLayer::kArea ? Fill(kRed, kBlue) : Pen(kGreen, 20);
        sublayer.m_labelField = "NAME";
        stored.Add(std::move(old));
    }
    // Written out and read back, the layers come back as CGridLayer objects.
    ASSERT_TRUE(stored.WriteMapFile(dir.File("old.map")));
    CLayerArray read;
    ASSERT_TRUE(read.ReadMapFile(dir.File("old.map")));
    ASSERT_EQ(read.GetSize(), 2);

    // Draws one layer on a clean window with fresh label lists and returns a copy of the window
    // and its label count.
    const auto drawn = [&](CLayer& layer) {
        Clear();
        view.labels.clear();
        view.quads.clear();
        layer.Draw(dc, view);
        layer.DrawLabels(dc, view);
        // Flushed before copying, so the copy holds all the layer drew.
        dc.Flush();
        return std::pair{view.window.copy(), view.labels.size() + view.quads.size()};
    };
    for (int i = 0; i < 2; ++i) {
        CLayer& old = *read.GetAt(i);
        SCOPED_TRACE(old.GetType());
        EXPECT_EQ(old.GetRuntimeClass(), &CGridLayer::kClass);
        // Copying into a plain CLayer yields the plain class, which must draw pixel for pixel the
        // same.
        CLayer plain(old);
        ASSERT_EQ(plain.GetRuntimeClass(), &CLayer::kClass);
        const auto [oldPicture, oldLabels] = drawn(old);
        const auto [plainPicture, plainLabels] = drawn(plain);
        EXPECT_TRUE(oldPicture == plainPicture);
        EXPECT_EQ(oldLabels, plainLabels);
        // Both layers have one label, drawn the same way.
        EXPECT_EQ(oldLabels, 1u);
    }
    // The window still holds the last draw of the loop, the plain line layer.
    EXPECT_EQ(Pixel(50, -70), kGreen);
    // The area layer again, to check its blue fill and red outline on the window.
    drawn(*read.GetAt(0));
    EXPECT_EQ(Pixel(40, -40), kBlue);
    EXPECT_EQ(Pixel(20, -40), kRed);
}

TEST_F(LayerDrawingTest, EscStopsAPassAtItsNextPoll)
{
    std::vector<CObjectSpec> points, lines;
    for (int i = 0; i < 200; ++i)
        points.push_back({std::to_string(5 + i % 50) + " -" + std::to_string(30 + i / 50), {"1", "x"}});
    for (int i = 0; i < 50; ++i)
        lines.push_back({"10 -" + std::to_string(i + 1) + ", 90 -" + std::to_string(i + 1), {"1", "x"}});
    auto pointLayer = MakeLayer(MakeGdb("points", CFeatureSource::kPoint, points), CLayer::kPoint);
    pointLayer->GetSublayer(0)->m_labelField = "NAME";
    pointLayer->GetSublayer(0)->m_labelFlags = CSublayer::kShowAllLabels;
    auto lineLayer = MakeLayer(MakeGdb("lines", CFeatureSource::kLine, lines), CLayer::kLine);

    const auto pressEsc = [](CScriptedInputQueue& queue) {
        // Clears the stop flag left by the previous Esc, so each pass starts unstopped and stops
        // only at its own poll.
        SetDrawStopFlag(0);
        // The Esc is already waiting before the draw starts, so the first poll of the pass finds
        // it.
        queue.waiting.push_back({CWaitingInput::kKeyDown, VK_ESCAPE});
    };
    CScriptedInputQueue queue;
    pressEsc(queue);
    pointLayer->Draw(dc, view);
    // The pass stopped after 64 of the 200 symbols.
    EXPECT_EQ(g_symbols.size(), 64u);
    // The poll took the Esc out of the queue.
    EXPECT_EQ(queue.removed, std::vector<int>{VK_ESCAPE});

    pressEsc(queue);
    lineLayer->Draw(dc, view);
    int rows = 0;
    for (int y = 1; y <= 50; ++y)
        rows += Pixel(50, -y) == kBlack;
    // The line pass stopped after 8 of its 50 lines.
    EXPECT_EQ(rows, 8);

    pressEsc(queue);
    pointLayer->DrawLabels(dc, view);
    // The labelling pass stopped after 8 labels.
    EXPECT_EQ(view.labels.size(), 8u);
}

} // namespace
