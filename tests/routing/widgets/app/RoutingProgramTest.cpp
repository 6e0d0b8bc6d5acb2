// Routing in the program on the demo town: the route tools placing points
// on its streets, the route computed and shown with its length, saved into
// a new layer through dialog 30817 and cleared, all through InstallRouting().
#include "tests/shell/widgets/app/AppFixture.h"

#include "core/DbfTable.h"
#include "core/FileUtil.h"
#include "core/Shape.h"
#include "layers/FeatureSource.h"
#include "layers/GdbSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/MapTool.h"
#include "mapdoc/widgets/MapViewWidget.h"
#include "platform/Codepage.h"
#include "routing/GrainDistance.h"
#include "routing/RoutePoints.h"
#include "routing/SaveRoute.h"
#include "routing/widgets/RoutingInstall.h"
#include "search/widgets/SearchInstall.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/MainFrameBars.h"
#include "shell/widgets/MapFrame.h"
#include "tests/shell/ClipboardDouble.h"
#include "tools/demo/DemoTown.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class RoutingProgramTest : public CAppFixture {
protected:
    // The remembered save name is kept and then set to "Route" so the save dialog offers it; the
    // destructor puts the kept name back and resets the tool mode.
    RoutingProgramTest() : m_saveName(CSaveRouteRules::GetName())
    {
        InstallMainFrameBars();
        InstallSearchDialogs(app);
        InstallRouting();
        CSaveRouteRules::Remember("Route");
    }
    ~RoutingProgramTest() override
    {
        // Stop runs before the hooks are cleared, so the program ends while they are still in
        // place.
        Stop();
        MainFrameHooks().makeBars = nullptr;
        MainFrameHooks().makeObjectInfo = nullptr;
        CMapFrame::Hooks().boxes = {};
        MapToolMode = 0;
        CSaveRouteRules::Remember(m_saveName);
    }

    // The demo town in a folder of its own, for the route is saved beside
    // it; its files may be changed before the program opens it.
    bool StartInTown(const std::function<void()>& change = nullptr)
    {
        // EXPECT rather than ASSERT, since ASSERT_* can be used only in functions returning void;
        // a failed MakeDemoMap is reported and Start is still tried.
        std::string error;
        EXPECT_TRUE(MakeDemoMap(town.Path(), Options(), error)) << error;
        // The change runs after the demo files are written and before the program opens them, so
        // edits made there are what the program loads.
        if (change)
            change();
        if (!Start({town.File(CDemoMapWriter::kMapFile)}))
            return false;
        Settle();
        // Also false when the program started but no map window is active.
        return MapWindow() != nullptr;
    }
    static CDemoOptions Options()
    {
        // The same 40-street options that StreetPoints regenerates, so its points fall on the
        // opened town's streets.
        CDemoOptions options;
        options.streets = 40;
        return options;
    }
    CMapFrame* MapWindow() const { return dynamic_cast<CMapFrame*>(frame->ActiveChild()); }
    CMapViewWidget* ViewWidget() const { return MapWindow()->GetViewWidget(); }
    CDrelView& View() const { return *MapWindow()->GetMapView(); }
    CDrelDoc& Map() const { return MapWindow()->GetMapDocument(); }
    CRoutePoints* Points() const { return dynamic_cast<CRoutePoints*>(View().GetRoutePoints()); }
    void Settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    QPoint WidgetPoint(const CMapPoint& p)
    {
        const CPoint client = View().MapToClient(p);
        // The client point is divided by the pixel ratio to give the widget coordinates QTest
        // takes: at ratio 2, client (400, 300) becomes widget (200, 150).
        const qreal ratio = ViewWidget()->devicePixelRatioF();
        return QPoint(static_cast<int>(client.x / ratio), static_cast<int>(client.y / ratio));
    }
    void ClickAt(const QPoint& p)
    {
        QTest::mouseMove(ViewWidget(), p);
        QTest::mouseClick(ViewWidget(), Qt::LeftButton, {}, p);
        Settle();
    }
    // The middles of the first stretches of the westernmost, the
    // easternmost and the northernmost streets.
    static std::vector<CMapPoint> StreetPoints()
    {
        const CDemoTown demo = CDemoTown::Generate(Options());
        std::vector<CMapPoint> middles;
        for (const CDemoStreet& s : demo.streets)
            if (s.line.size() >= 2)
                middles.emplace_back((s.line[0].x + s.line[1].x) / 2, (s.line[0].y + s.line[1].y) / 2);
        // min_element with a "greater" comparator returns the largest element, so the three calls
        // give the smallest x, the largest x and the largest y.
        auto by = [&](auto less) { return *std::min_element(middles.begin(), middles.end(), less); };
        return {by([](const CMapPoint& a, const CMapPoint& b) { return a.x < b.x; }),
                by([](const CMapPoint& a, const CMapPoint& b) { return a.x > b.x; }),
                by([](const CMapPoint& a, const CMapPoint& b) { return a.y > b.y; })};
    }
    static std::vector<std::string> Ids(CLayer& layer)
    {
        std::vector<std::string> ids;
        CLayerReader reader;
        // A layer that fails to open gives an empty list.
        if (!reader.OpenLayer(&layer))
            return ids;
        CFeatureSource& source = *reader.GetSource();
        const int id = source.GetTable().FindField("Id");
        for (CShape shape; source.ReadNextShape(shape);) {
            std::string text;
            source.GetFieldText(source.GetCurrentRecord(), id, text);
            // Leading spaces are dropped: "  1" becomes "1"; text of only spaces gives npos, which
            // std::min clamps to the length, leaving "".
            ids.push_back(text.substr(std::min(text.size(), text.find_first_not_of(' '))));
        }
        return ids;
    }

    CTempDir town;

private:
    std::string m_saveName;
};

} // namespace

TEST_F(RoutingProgramTest, ARouteIsPlacedComputedSavedAndCleared)
{
    ASSERT_TRUE(StartInTown());
    // Before any route, compute (30035) and clear (30036) are on and save (30620) is off.
    EXPECT_TRUE(IsEnabled(30035));
    EXPECT_TRUE(IsEnabled(30036));
    EXPECT_FALSE(IsEnabled(30620));

    const std::vector<CMapPoint> streets = StreetPoints();
    for (int i = 0; i < 3; ++i) {
        // Commands 30032 to 30034 select tool modes 13 to 15, start, finish and intermediate, each
        // then placed by a click on one street point.
        EXPECT_TRUE(Run(30032 + i));
        EXPECT_EQ(MapToolMode, 13 + i);
        ClickAt(WidgetPoint(streets[static_cast<size_t>(i)]));
    }
    ASSERT_TRUE(Points());
    ASSERT_EQ(Points()->Model().GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Points()->Model().Get(i)->IsSet()) << i;
    EXPECT_TRUE(shown.empty());
    // A found place marked earlier goes when the route is computed.
    View().AddOverlayPoint(streets[2]);
    View().AddOverlayText(streets[2], "Rasta", 0);

    EXPECT_TRUE(Run(30035));
    Settle();
    EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown[0]);
    // Computing the route removes both overlays, the point and its text.
    EXPECT_EQ(View().GetOverlayCount(), 0);
    ASSERT_EQ(Points()->GetLegCount(), 2);
    EXPECT_GT(Points()->GetTotalLength(), 0);
    // Computing also leaves the placing tool, back at mode 0.
    EXPECT_EQ(MapToolMode, 0);
    QWidget* box = FindControl<QWidget>(ViewWidget(), 30741);
    ASSERT_TRUE(box);
    auto* length = FindControl<QLineEdit>(box, 1017);
    ASSERT_TRUE(length);
    // Box 30741 on the view widget shows the route length in kilometres.
    EXPECT_TRUE(length->text().endsWith(" km")) << length->text().toStdString();
    EXPECT_TRUE(IsEnabled(30620));
    EXPECT_TRUE(box->isVisible());
    SaveScreenshot(*frame, "routing-app-computed-route");
    SaveScreenshot(*box, "routing-app-30741-route-length");

    int looked = 0;
    WithModal([&] { Run(30620); },
              [&](QWidget& dialog) {
                  ++looked;
                  EXPECT_EQ(GetControlId(&dialog), 30817);
                  auto* combo = FindControl<QComboBox>(&dialog, 1012);
                  ASSERT_TRUE(combo);
                  // "Route" is the name the fixture remembered.
                  EXPECT_EQ(combo->currentText(), "Route");
                  auto* ok = FindControl<QAbstractButton>(&dialog, IDOK);
                  ASSERT_TRUE(ok);
                  QTest::mouseClick(ok, Qt::LeftButton);
              });
    EXPECT_EQ(looked, 1);
    CLayer* saved = Map().Layers().FindByName("Route");
    ASSERT_TRUE(saved);
    // The layer's file name is compared without regard to case.
    EXPECT_TRUE(EqualsNoCase1257(GetPathFileName(saved->GetPath()), "Route1.gdb"));
    // One record per leg: the two legs joining three points get ids 1 and 2.
    EXPECT_EQ(Ids(*saved), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(Map().IsModified());

    // Kept in the map: there after reopening.
    const std::string path = Map().GetPathName();
    // The map is saved to its own path so the restarted program opens it together with the new
    // layer.
    ASSERT_TRUE(Map().OnSaveDocument(path));
    Stop();
    ASSERT_TRUE(Start({path}));
    Settle();
    ASSERT_TRUE(MapWindow());
    CLayer* reopened = Map().Layers().FindByName("Route");
    ASSERT_TRUE(reopened);
    EXPECT_EQ(Ids(*reopened), (std::vector<std::string>{"1", "2"}));

    // A new route, then cleared: no points, no legs, no box.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(Run(30032 + i));
        ClickAt(WidgetPoint(streets[static_cast<size_t>(i)]));
    }
    EXPECT_TRUE(Run(30035));
    Settle();
    ASSERT_TRUE(Points());
    // Two points give one leg.
    EXPECT_EQ(Points()->GetLegCount(), 1);
    EXPECT_TRUE(FindControl<QWidget>(ViewWidget(), 30741));
    EXPECT_TRUE(Run(30036));
    Settle();
    EXPECT_EQ(Points()->Model().GetCount(), 0);
    EXPECT_EQ(Points()->GetLegCount(), 0);
    // Clearing removes the length box from the view widget and turns save off again.
    EXPECT_FALSE(FindControl<QWidget>(ViewWidget(), 30741));
    EXPECT_FALSE(IsEnabled(30620));
    EXPECT_TRUE(shown.empty());
}

namespace {

// A point layer "PAV", "KVIECIAI", "MIEZIAI", "UZIMTAS" over the points,
// each taking wheat, added to the map under the name.
void AddWheatPlaces(CDrelDoc& map, const std::string& path, const std::string& name,
                    const std::vector<std::pair<std::string, CMapPoint>>& places)
{
    // Create gets no count, so the fifth entry, with an empty name and zero sizes, ends the list
    // of four fields.
    CDbfFieldInfo fields[5];
    fields[0].Set("PAV", 'C', 20, 0);
    fields[1].Set("KVIECIAI", 'C', 1, 0);
    fields[2].Set("MIEZIAI", 'C', 1, 0);
    fields[3].Set("UZIMTAS", 'C', 1, 0);
    fields[4].Set("", 0, 0, 0);
    CGdbSource source;
    ASSERT_TRUE(source.Create(path, CLayer::kPoint, fields));
    for (const auto& [placeName, at] : places) {
        ASSERT_TRUE(source.AppendPoint(at, false));
        // Only two fields are written: PAV, with the name in code page 1257, and KVIECIAI with
        // "+"; MIEZIAI and UZIMTAS are left unwritten.
        source.GetTable().SetField(0, Utf8ToCp1257(placeName));
        source.GetTable().SetField(1, "+");
        ASSERT_TRUE(source.GetTable().WriteRecord());
    }
    source.Close();
    auto layer = std::make_unique<CLayer>(name, path, CLayer::kPoint);
    // PAV is the id field, so the places are told apart by their names.
    layer->SetIdField("PAV");
    map.AddLayer(std::move(layer), true);
}

// Two short streets on nodes no street of the town has, across the middle
// of the town: their four ends are dead ends the town cannot reach, and
// the ends of the second cannot be reached from the first either.
std::vector<CShape> AddLoneStreets(const std::string& streetsPath, const std::vector<CDemoStreet>& townStreets)
{
    // Bounds over every point of every town street, starting from plus and minus 1e300 so the
    // first point sets them.
    double left = 1e300, right = -1e300, low = 1e300, high = -1e300;
    for (const CDemoStreet& s : townStreets)
        for (const CMapPoint& p : s.line) {
            left = std::min(left, p.x), right = std::max(right, p.x);
            low = std::min(low, p.y), high = std::max(high, p.y);
        }
    const double w = right - left, y = (low + high) / 2;
    std::vector<CShape> lone(2);
    // Both streets run at the town's middle height, one from 20% to 35% of its width and one from
    // 65% to 80%: with left 0 and width 1000, (200, y) to (350, y) and (650, y) to (800, y).
    lone[0].SetPoints(2, std::vector<CMapPoint>{{left + 0.2 * w, y}, {left + 0.35 * w, y}}.data());
    lone[1].SetPoints(2, std::vector<CMapPoint>{{left + 0.65 * w, y}, {left + 0.8 * w, y}}.data());
    CLayerReader streets;
    EXPECT_TRUE(streets.Open(streetsPath));
    // If the street file does not open, no streets come back and the caller's size check for 2
    // fails.
    if (!streets.GetSource())
        return {};
    CDbfTable& table = streets.GetSource()->GetTable();
    // Four fresh node numbers, 900001 to 900004, one per street end, so no two ends share a node.
    long node = 900001;
    for (CShape& street : lone) {
        street.RecalcBounds();
        EXPECT_TRUE(streets.GetSource()->AppendShape(street, false));
        table.SetField(table.FindField("PAVAD"), "Vienkiemio g.");
        table.SetFieldLong(table.FindField("NUO"), node++);
        table.SetFieldLong(table.FindField("IKI"), node++);
        // 0.15 * w is each street's drawn length, 35% - 20% or 80% - 65% of the width.
        table.SetFieldDouble(table.FindField("ILGIS"), 0.15 * w);
        table.SetFieldDouble(table.FindField("SVORIS"), 1);
        table.SetFieldLong(table.FindField("RANGAS"), 1);
        EXPECT_TRUE(table.WriteRecord());
    }
    return lone;
}

// The pixels of the colour inside the box, on the image.
int PixelsOf(const QImage& image, const CRect& box, COLORREF colour)
{
    int count = 0;
    // The COLORREF parts are put into a QRgb; both sides are masked to 24 bits so alpha plays no
    // part.
    const QRgb wanted = qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    // The box is clipped to the image, so a marker partly off the image counts only its visible
    // pixels and no read goes outside.
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, image.height()); ++y)
        for (int x = std::max(box.left, 0); x < std::min(box.right, image.width()); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF) ? 1 : 0;
    return count;
}

} // namespace

TEST_F(RoutingProgramTest, TheNetworkCheckShowsTheDeadEndsTheFirstCannotReach)
{
    std::vector<CShape> lone;
    ASSERT_TRUE(StartInTown([&] {
        // The lone streets go into the street file before the program opens the map.
        lone = AddLoneStreets(town.File("gatves.gdb"), CDemoTown::Generate(Options()).streets);
    }));
    ASSERT_EQ(lone.size(), 2u);
    Settle();
    // copy() takes a snapshot, since the surface image is drawn over by the check.
    const QImage before = ViewWidget()->Surface().Image().copy();
    EXPECT_TRUE(IsEnabled(30354));
    EXPECT_TRUE(Run(30354));
    Settle();
    EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown[0]);
    ASSERT_TRUE(Points());
    const CRoutePointsModel& model = Points()->Model();
    // The town has no dead end of its own (the next test), so the first is
    // the first lone street's west end, and the second street's two ends
    // are out of its reach.
    ASSERT_EQ(model.GetCount(), 4);
    // The first two points share a serial as well as a position, both at the first lone street's
    // west end.
    EXPECT_EQ(model.Get(0)->serial, model.Get(1)->serial);
    const CMapPoint marked[] = {lone[0].GetPoint(0), lone[0].GetPoint(0), lone[1].GetPoint(0), lone[1].GetPoint(1)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(model.Get(i)->position, marked[i]) << i;

    // On the screen as the check ends, with no other repaint asked for:
    // each marker in its colour where the view's window shows it.
    const QImage& screen = ViewWidget()->Surface().Image();
    for (int i = 0; i < model.GetCount(); ++i) {
        std::string text;
        COLORREF colour = 0;
        ASSERT_TRUE(model.MarkerLook(i, false, text, colour)) << i;
        const CRect& box = model.Get(i)->marker;
        ASSERT_FALSE(box.IsRectEmpty()) << i << " " << text;
        // More pixels of the marker's colour in its box than before the check show that the marker
        // was drawn.
        EXPECT_GT(PixelsOf(screen, box, colour), PixelsOf(before, box, colour)) << i << " " << text;
    }
    SaveScreenshot(*frame, "routing-app-network-check");
}

TEST_F(RoutingProgramTest, TheNetworkCheckSaysATownWithoutLoneStreetsHasNoFaults)
{
    ASSERT_TRUE(StartInTown());
    EXPECT_TRUE(Run(30354));
    Settle();
    // Exactly one message, and no points placed.
    EXPECT_EQ(shown, std::vector<std::string>{Utf8ToCp1257("Klaidų nėra.")});
    ASSERT_TRUE(Points());
    EXPECT_EQ(Points()->Model().GetCount(), 0);
}

TEST_F(RoutingProgramTest, TheImportedPointsGetTheirDistanceTable)
{
    ASSERT_TRUE(StartInTown());
    EXPECT_TRUE(IsEnabled(30196));
    const std::vector<CMapPoint> streets = StreetPoints();
    // ID is a 10-character text field; the empty entry ends the list.
    CDbfFieldInfo fields[2];
    fields[0].Set("ID", 'C', 10, 0);
    fields[1].Set("", 0, 0, 0);
    {
        // Held inside braces, so the source is gone before command 30196 opens the file.
        CGdbSource source;
        ASSERT_TRUE(source.Create(town.File("imported.gdb"), CLayer::kPoint, fields));
        for (size_t i = 0; i < streets.size(); ++i) {
            ASSERT_TRUE(source.AppendPoint(streets[i], false));
            source.GetTable().SetField(0, "T" + std::to_string(i + 1));
            ASSERT_TRUE(source.GetTable().WriteRecord());
        }
    }
    // IDNO answers the one question the command asks, which is why shown ends with one entry.
    answers = {IDNO};
    int looked = 0;
    WithModal([&] { Run(30196); },
              [&](QWidget& dialog) {
                  ++looked;
                  EXPECT_EQ(GetControlId(&dialog), 250);
                  auto* points = FindControl<QLineEdit>(&dialog, 1017);
                  auto* results = FindControl<QLineEdit>(&dialog, 1007);
                  ASSERT_TRUE(points && results);
                  points->setText(QString::fromStdString(town.File("imported.gdb")));
                  results->setText(QString::fromStdString(town.File("Results1.dbf")));
                  QTest::mouseClick(FindControl<QAbstractButton>(&dialog, IDOK), Qt::LeftButton);
              });
    Settle();
    EXPECT_EQ(looked, 1);
    ASSERT_EQ(shown.size(), 1u) << "the question only";
    CDbfTable table;
    ASSERT_TRUE(table.Open(town.File("Results1.dbf")));
    // Three points give two rows, each with T1 in field 0 and a distance in field 2.
    ASSERT_EQ(table.GetRecordCount(), 2);
    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(table.GoToRecord(n));
        std::string from, dist;
        table.GetFieldString(0, from);
        table.GetFieldString(2, dist);
        EXPECT_EQ(from, "T1");
        EXPECT_FALSE(dist.empty()) << n;
    }
}

TEST_F(RoutingProgramTest, TheCalculatorFindsTheNearestPlacesAndCopiesTheReport)
{
    ASSERT_TRUE(StartInTown());
    const std::vector<CMapPoint> streets = StreetPoints();
    // One place per layer, under GrainDistance's layer names: the settlement on the west street,
    // the centre on the east street and the warehouse on the north street.
    AddWheatPlaces(Map(), town.File("g.gdb"), GrainDistance::SettlementsLayerName(), {{"Vakarai", streets[0]}});
    AddWheatPlaces(Map(), town.File("c.gdb"), GrainDistance::CentresLayerName(), {{"Rytai", streets[1]}});
    AddWheatPlaces(Map(), town.File("s.gdb"), GrainDistance::WarehousesLayerName(), {{"Šiaurė", streets[2]}});
    Settle();
    EXPECT_TRUE(IsEnabled(30635));
    // The test clipboard is made before the command so it receives the copied report.
    CTestClipboard clipboard;
    int looked = 0;
    WithModal([&] { Run(30635); },
              [&](QWidget& dialog) {
                  ++looked;
                  EXPECT_EQ(GetControlId(&dialog), 30820);
                  auto* location = FindControl<QComboBox>(&dialog, 1021);
                  ASSERT_TRUE(location);
                  ASSERT_EQ(location->count(), 1);
                  location->setCurrentIndex(0);
                  QTest::mouseClick(FindControl<QAbstractButton>(&dialog, IDOK), Qt::LeftButton);
                  // After OK the dialog shows Rytai, the only centre, and Šiaurė, the only
                  // warehouse, with 1017 and 1007 filled.
                  EXPECT_EQ(FindControl<QLineEdit>(&dialog, 1008)->text(), "Rytai");
                  EXPECT_FALSE(FindControl<QLineEdit>(&dialog, 1017)->text().isEmpty());
                  EXPECT_EQ(FindControl<QComboBox>(&dialog, 1024)->currentText(), QString::fromUtf8("Šiaurė"));
                  EXPECT_FALSE(FindControl<QLineEdit>(&dialog, 1007)->text().isEmpty());
                  // Button 1055 is pressed before cancel; afterwards the view holds two overlays,
                  // and the clipboard holds UTF-8 text with the centre's line ended by CRLF.
                  QTest::mouseClick(FindControl<QAbstractButton>(&dialog, 1055), Qt::LeftButton);
                  SaveScreenshot(*frame, "routing-app-30820-calculator-routes");
                  QTest::mouseClick(FindControl<QAbstractButton>(&dialog, IDCANCEL), Qt::LeftButton);
              });
    EXPECT_EQ(looked, 1);
    EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown[0]);
    EXPECT_EQ(View().GetOverlayCount(), 2);
    Settle();
    SaveScreenshot(*frame, "routing-app-calculator-routes");
    EXPECT_EQ(clipboard.held, "text/plain;charset=utf-8");
    EXPECT_NE(clipboard.Text().find("Intervencinis centras: Rytai\r\n"), std::string::npos) << clipboard.Text();
}
