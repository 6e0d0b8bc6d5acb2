// The program on a copy of the demo town: an edit not saved yet (a
// street's dragged vertex, a street half drawn) is never dropped unasked,
// whichever way the user leaves it: quitting, closing the map window,
// another map opened, removing the layer, or another layer made active.
// Yes writes it, No drops it, Cancel keeps the program, the map and the
// edit. Packing the layer asks too.
#include "tests/search/widgets/app/ObjectEditingFixture.h"

#include "mapdoc/LineEditTool.h"
#include "mapdoc/NewObjectTool.h"
#include "mapdoc/SelectObjectsTool.h"
#include "platform/Strings.h"
#include "res/CommandIds.h"
#include "tools/demo/DemoMapWriter.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QTimer>

#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kDrawObject = 30058;

class LeavingEditsAppTest : public CObjectEditingFixture {
protected:
    // Mode 7 on "Gatvės" with two vertices of a new street clicked in a
    // free place: the drawing tool, null when it did not come to that.
    CNewObjectTool* DrawHalfStreet(CLayer*& streets)
    {
        streets = Select("Gatvės");
        const QPoint at = streets ? EmptyPlaceFor(*streets, 40) : QPoint();
        if (at.isNull() || !Run(kDrawObject))
            return nullptr;
        Click(at);
        Click(at + QPoint(30, 20));
        auto* drawing = dynamic_cast<CNewObjectTool*>(View().GetTool());
        return drawing && drawing->GetVertices().GetSize() == 2 ? drawing : nullptr;
    }
    // The street's points in the file, read without the map.
    static std::vector<CMapPoint> StreetInFile(const std::string& path, int record)
    {
        return FileObjects(CLayer("Gatvės", path, CLayer::kLine))[record];
    }
    static std::string Question() { return LoadStringArg(2003, Utf8ToCp1257("Gatvės")); }
};

} // namespace

TEST_F(LeavingEditsAppTest, QuittingOrClosingTheMapWindowAsksForADraggedVertex)
{
    enum Way { kExit, kCloseMapWindow, kCloseMap };
    const struct {
        Way way;
        int answer;
        bool written;
        bool staysOpen;
    } cases[] = {
        {kExit, IDYES, true, false},          {kExit, IDNO, false, false},          {kExit, IDCANCEL, false, true},
        {kCloseMapWindow, IDYES, true, false}, {kCloseMapWindow, IDNO, false, false}, {kCloseMapWindow, IDCANCEL, false, true},
        {kCloseMap, IDNO, false, false},       {kCloseMap, IDCANCEL, false, true},
    };
    const char* const names[] = {"exit", "map window", "File, Close"};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(names[c.way]) + " answered " + std::to_string(c.answer));
        ASSERT_TRUE(StartOnCopy());
        CStreetEdit edit;
        ASSERT_TRUE(DragStreetVertex(edit));
        const std::string path = edit.streets->GetPath();
        shown.clear();
        answers = {c.answer};
        if (c.way == kExit)
            EXPECT_TRUE(Run(kCmdAppExit));
        else if (c.way == kCloseMap)
            EXPECT_TRUE(Run(kCmdFileClose));
        else
            MapWindow()->close();
        FlushDeletes();
        Settle();
        EXPECT_EQ(shown, std::vector<std::string>{Question()});
        EXPECT_EQ(StreetInFile(path, edit.record), c.written ? edit.edited : edit.before);
        EXPECT_EQ(frame->isVisible(), c.way != kExit || c.staysOpen);
        EXPECT_EQ(MapDocuments().size(), c.staysOpen ? 1u : 0u);
        if (c.staysOpen) {
            // The edit goes on as it was.
            ASSERT_TRUE(MapWindow());
            auto* editor = dynamic_cast<CLineEditTool*>(View().GetTool());
            ASSERT_TRUE(editor);
            EXPECT_TRUE(editor->IsModified());
            EXPECT_EQ(std::vector<CMapPoint>(editor->GetShape().Points().begin(), editor->GetShape().Points().end()),
                      edit.edited);
        }
        Stop();
    }
}

TEST_F(LeavingEditsAppTest, AHalfDrawnStreetIsAskedForToo)
{
    ASSERT_TRUE(StartOnCopy());
    CLayer* streets = nullptr;
    auto* drawing = DrawHalfStreet(streets);
    ASSERT_TRUE(drawing);
    const std::string path = streets->GetPath();
    const size_t count = FileObjects(*streets).size();

    // Cancel: the program and the drawing stay.
    answers = {IDCANCEL};
    EXPECT_TRUE(Run(kCmdAppExit));
    EXPECT_EQ(shown, std::vector<std::string>{Question()});
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(View().GetTool(), drawing);
    EXPECT_EQ(drawing->GetVertices().GetSize(), 2);
    // No: the program ends and the file has no new street.
    shown.clear();
    answers = {IDNO};
    EXPECT_TRUE(Run(kCmdAppExit));
    EXPECT_EQ(shown, std::vector<std::string>{Question()});
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(FileObjects(CLayer("Gatvės", path, CLayer::kLine)).size(), count);
}

// Another layer made active while a street is half drawn (here by the
// program, as the objects at a point or a new layer make one) asks too:
// Cancel goes on drawing the street, No drops it.
TEST_F(LeavingEditsAppTest, AHalfDrawnStreetIsAskedForWhenAnotherLayerBecomesActive)
{
    ASSERT_TRUE(StartOnCopy());
    CLayer* streets = nullptr;
    auto* drawing = DrawHalfStreet(streets);
    ASSERT_TRUE(drawing);
    CLayer* addresses = Document().Layers().FindByName(Utf8ToCp1257("Adresai"));
    ASSERT_TRUE(addresses);
    const size_t count = FileObjects(*streets).size();

    answers = {IDCANCEL};
    MapWindow()->GetLegend()->SelectLayer(addresses);
    Settle();
    EXPECT_EQ(shown, std::vector<std::string>{Question()});
    EXPECT_EQ(drawing->GetVertices().GetSize(), 2);
    // Its own layer active again: nothing to ask.
    shown.clear();
    MapWindow()->GetLegend()->SelectLayer(streets);
    Settle();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(drawing->GetVertices().GetSize(), 2);

    answers = {IDNO};
    MapWindow()->GetLegend()->SelectLayer(addresses);
    Settle();
    EXPECT_EQ(shown, std::vector<std::string>{Question()});
    EXPECT_EQ(drawing->GetVertices().GetSize(), 0);
    EXPECT_EQ(FileObjects(*streets).size(), count);
}

TEST_F(LeavingEditsAppTest, RemovingTheEditedLayerAsksFirst)
{
    ASSERT_TRUE(StartOnCopy());
    CStreetEdit edit;
    ASSERT_TRUE(DragStreetVertex(edit));
    // Cancel keeps the edit, and so the layer.
    answers = {IDCANCEL};
    EXPECT_FALSE(Document().CanRemoveLayer(*edit.streets));
    EXPECT_EQ(shown, (std::vector<std::string>{Question(), LoadString(1056)}));
    ASSERT_TRUE(View().GetTool());
    EXPECT_TRUE(View().GetTool()->IsModified());
    EXPECT_EQ(FileObjects(*edit.streets)[edit.record], edit.before);
    // Yes writes the vertex; the edit ends and the layer may go.
    shown.clear();
    answers = {IDYES};
    EXPECT_TRUE(Document().CanRemoveLayer(*edit.streets));
    EXPECT_EQ(shown, std::vector<std::string>{Question()});
    EXPECT_EQ(FileObjects(*edit.streets)[edit.record], edit.edited);
    EXPECT_EQ(View().GetTool(), nullptr);
    EXPECT_EQ(MapToolMode, 9);
}

// Another map opened over an edit leaves the edit waiting in its own
// window: quitting from the other map still asks for it.
TEST_F(LeavingEditsAppTest, AnEditLeftForAnotherMapIsAskedForOnQuitting)
{
    ASSERT_TRUE(StartOnCopy());
    CStreetEdit edit;
    ASSERT_TRUE(DragStreetVertex(edit));
    const std::string path = edit.streets->GetPath();
    CDrelView* edited = &View();
    CTempDir otherDir;
    std::string error;
    ASSERT_TRUE(MakeDemoMap(otherDir.Path(), CDemoOptions(), error)) << error;
    ASSERT_TRUE(app.DocManager().OpenDocumentFile(otherDir.File(CDemoMapWriter::kMapFile)));
    Settle();
    ASSERT_EQ(MapDocuments().size(), 2u);
    ASSERT_NE(&View(), edited);

    shown.clear();
    answers = {IDCANCEL};
    EXPECT_TRUE(Run(kCmdAppExit));
    Settle();
    EXPECT_EQ(shown, std::vector<std::string>{Question()});
    EXPECT_TRUE(frame->isVisible());
    ASSERT_TRUE(edited->GetTool());
    EXPECT_TRUE(edited->GetTool()->IsModified());

    shown.clear();
    answers = {IDYES};
    EXPECT_TRUE(Run(kCmdAppExit));
    FlushDeletes();
    Settle();
    EXPECT_EQ(shown, std::vector<std::string>{Question()});
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(StreetInFile(path, edit.record), edit.edited);
}

// The event loop ended without the main window's close (an exit no
// window was asked about): the program ends whatever the answer, so the
// question offers Yes and No only, and a box closed unanswered writes
// the vertex as Yes does.
TEST_F(LeavingEditsAppTest, AnEndThatCannotBeRefusedDropsNoEditUnasked)
{
    const struct {
        const char* name;
        int answer;
        bool written;
    } cases[] = {{"yes", IDYES, true}, {"no", IDNO, false}, {"closed unanswered", IDCANCEL, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartOnCopy());
        CStreetEdit edit;
        ASSERT_TRUE(DragStreetVertex(edit));
        const std::string path = edit.streets->GetPath();
        shown.clear();
        buttons.clear();
        answers = {c.answer};
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        EXPECT_EQ(CDrelApp::exec(), 0);
        FlushDeletes();
        EXPECT_EQ(shown, std::vector<std::string>{Question()});
        EXPECT_EQ(buttons, std::vector<unsigned>{MB_YESNO});
        EXPECT_FALSE(frame->isVisible());
        EXPECT_EQ(StreetInFile(path, edit.record), c.written ? edit.edited : edit.before);
        Stop();
    }
    // Questions while the program runs keep their Cancel.
    ASSERT_TRUE(StartOnCopy());
    CStreetEdit edit;
    ASSERT_TRUE(DragStreetVertex(edit));
    buttons.clear();
    answers = {IDCANCEL};
    EXPECT_TRUE(Run(kCmdAppExit));
    EXPECT_EQ(buttons, std::vector<unsigned>{MB_YESNOCANCEL});
    EXPECT_TRUE(frame->isVisible());
}

// A street drawn to its end leaves nothing to edit: with the layer's table
// window open, its removal names the table, not an edit.
TEST_F(LeavingEditsAppTest, AStreetDrawnToItsEndLeavesTheTableAsTheOnlyReason)
{
    ASSERT_TRUE(StartOnCopy());
    CMapFrame* map = MapWindow();
    ASSERT_TRUE(Select("Gatvės"));
    ASSERT_TRUE(Run(30068));
    Settle();
    frame->MdiArea()->setActiveSubWindow(map);
    Settle();
    ASSERT_EQ(MapWindow(), map);
    CLayer* streets = nullptr;
    ASSERT_TRUE(DrawHalfStreet(streets));
    {
        CModalAnswers form({{172, PressOk}});
        Key(Qt::Key_Return);
        Settle();
        EXPECT_EQ(form.seen, std::vector<int>{172});
    }
    ASSERT_TRUE(View().GetTool());
    ASSERT_EQ(View().GetTool()->IsModified(), 0);
    shown.clear();
    EXPECT_FALSE(map->GetMapDocument().CanRemoveLayer(*streets));
    EXPECT_EQ(shown, std::vector<std::string>{LoadString(1087)});
}

namespace {

constexpr int kPack = 30128;

// The objects of the file as a pack leaves them: the deleted ones gone,
// the others in their order on the records from 0.
std::vector<std::vector<CMapPoint>> Packed(const std::map<int, std::vector<CMapPoint>>& objects)
{
    std::vector<std::vector<CMapPoint>> packed;
    for (const auto& [record, points] : objects)
        packed.push_back(points);
    return packed;
}

// Deletes the record as another program would, beside the map.
bool DeleteInFile(const CLayer& layer, int record)
{
    CLayerReader reader;
    return reader.Open(layer.GetPath()) && reader.GetSource()->DeleteRecord(record);
}

} // namespace

// Packing gives the objects after a deleted one other records: an edit
// waiting is asked for first (Yes writes it onto its own street before the
// pack; Cancel keeps edit and files and refuses the pack), as removing the
// layer does.
TEST_F(LeavingEditsAppTest, PackingTheEditedLayerAsksFirst)
{
    for (const int answer : {IDCANCEL, IDYES}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(StartOnCopy());
        CStreetEdit edit;
        ASSERT_TRUE(DragStreetVertex(edit));
        // A street before the edited one is deleted: the pack moves the
        // edited one and every one after it.
        const int gone = edit.record > 0 ? 0 : 1;
        ASSERT_TRUE(DeleteInFile(*edit.streets, gone));
        auto expected = FileObjects(*edit.streets);
        const auto files = Files();
        const std::string question = LoadStringArg(2007, Utf8ToCp1257("Gatvės"));
        shown.clear();
        answers = {answer, IDYES, IDOK};
        EXPECT_TRUE(Run(kPack));
        Settle();
        if (answer == IDCANCEL) {
            EXPECT_EQ(shown, (std::vector<std::string>{Question(), LoadStringArg(1160, Utf8ToCp1257("Gatvės"))}));
            EXPECT_EQ(Files(), files);
            ASSERT_TRUE(View().GetTool());
            EXPECT_TRUE(View().GetTool()->IsModified());
        } else {
            EXPECT_EQ(shown, (std::vector<std::string>{Question(), question, LoadString(3011)}));
            expected[edit.record] = edit.edited;
            EXPECT_EQ(Packed(FileObjects(*edit.streets)), Packed(expected));
            // Nothing is left to write onto the street now on that record.
            EXPECT_EQ(View().GetTool(), nullptr);
            shown.clear();
            Key(Qt::Key_Return);
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(Packed(FileObjects(*edit.streets)), Packed(expected));
        }
        Stop();
    }
}

// A point selected in mode 8 is no longer selected after a pack: mode 10
// then deletes nothing, least of all the point the pack put on its record.
TEST_F(LeavingEditsAppTest, PackingDropsTheSelectionOfTheLayer)
{
    ASSERT_TRUE(StartOnCopy());
    CLayer* addresses = Select("Adresai");
    ASSERT_TRUE(addresses);
    auto objects = FileObjects(*addresses);
    ASSERT_GE(objects.size(), 3u);
    // A point inside the view, not the first.
    int selected = -1;
    for (auto it = std::next(objects.begin()); it != objects.end() && selected < 0; ++it) {
        const QPoint p = WidgetPoint(it->second.front());
        if (p.x() > 30 && p.y() > 30 && p.x() < ViewWidget()->width() - 30 && p.y() < ViewWidget()->height() - 30)
            selected = it->first;
    }
    ASSERT_GT(selected, 0);
    ASSERT_TRUE(Run(30084));
    Click(WidgetPoint(objects[selected].front()));
    auto* selection = dynamic_cast<CSelectObjectsTool*>(View().GetTool());
    ASSERT_TRUE(selection);
    ASSERT_TRUE(selection->IsSelected(selected));
    ASSERT_TRUE(DeleteInFile(*addresses, objects.begin()->first));
    objects.erase(objects.begin());

    shown.clear();
    answers = {IDYES, IDOK};
    EXPECT_TRUE(Run(kPack));
    Settle();
    EXPECT_EQ(shown, (std::vector<std::string>{LoadStringArg(2007, Utf8ToCp1257("Adresai")), LoadString(3011)}));
    const auto* left = dynamic_cast<CSelectObjectsTool*>(View().GetTool());
    EXPECT_TRUE(!left || left->GetSelectedCount() == 0);
    shown.clear();
    answers = {IDYES};
    EXPECT_TRUE(Run(30060));
    Settle();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Packed(FileObjects(*addresses)), Packed(objects));
}
