// The program with two maps over the demo town's files, as two maps share
// a layer: a street reshaped and saved in one map is never overwritten by
// an edit the other map began before. That edit is refused with a
// message, and the other map shows the street as stored.
#include "tests/search/widgets/app/ObjectEditingFixture.h"

#include "mapdoc/LineEditTool.h"
#include "platform/Strings.h"
#include "shell/widgets/MessageBox.h"
#include "tests/shell/widgets/ShellWidgetSupport.h"

#include <QMdiArea>
#include <QPainter>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

class SharedLayerAppTest : public CObjectEditingFixture {
protected:
    // The street's vertices as the view's tool edits them.
    static std::vector<CMapPoint> Edited(const CLineEditTool& editor)
    {
        return std::vector<CMapPoint>(editor.GetShape().Points().begin(), editor.GetShape().Points().end());
    }
    // Mode 9 on the street of the record in the active map: its edit
    // begun by a click on it and its last vertex inside the view dragged by
    // the offset. The editor, null when it did not come to that.
    CLineEditTool* ReshapeStreet(CLayer& streets, int record, const QPoint& offset)
    {
        MapWindow()->GetLegend()->SelectLayer(&streets);
        Settle();
        const std::vector<CMapPoint> points = FileObjects(streets)[record];
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            Click(WidgetPoint(CMapPoint((points[i].x + points[i + 1].x) / 2, (points[i].y + points[i + 1].y) / 2)));
            auto* editor = dynamic_cast<CLineEditTool*>(View().GetTool());
            if (!editor || editor->GetRecord() != record)
                continue;
            for (int v = editor->GetShape().GetPointCount() - 1; v >= 0; --v) {
                const QPoint from = WidgetPoint(editor->GetShape().GetPoint(v));
                if (ViewWidget()->rect().adjusted(30, 30, -30, -30).contains(from)) {
                    Drag(from, from + offset);
                    return editor->IsModified() ? editor : nullptr;
                }
            }
        }
        return nullptr;
    }
};

} // namespace

TEST_F(SharedLayerAppTest, AnEditBegunBeforeAnotherMapSavedTheStreetIsRefused)
{
    ASSERT_TRUE(StartOnCopy());
    CMapFrame* first = MapWindow();
    const std::string second = mapDir.File("antras.map");
    // Its layers name the same files; its settings are the first map's.
    const std::string demo = mapDir.File(CDemoMapWriter::kMapFile);
    std::filesystem::copy_file(demo, second);
    if (std::filesystem::exists(CDrelDoc::GetSettingsFilePath(demo)))
        std::filesystem::copy_file(CDrelDoc::GetSettingsFilePath(demo), CDrelDoc::GetSettingsFilePath(second));
    ASSERT_TRUE(app.DocManager().OpenDocumentFile(second));
    Settle();
    ASSERT_EQ(MapDocuments().size(), 2u);
    CMapFrame* other = MapWindow();
    ASSERT_NE(other, first);

    // The second map's edit waits, unsaved.
    CStreetEdit stale;
    ASSERT_TRUE(DragStreetVertex(stale));
    auto* staleEditor = dynamic_cast<CLineEditTool*>(View().GetTool());
    ASSERT_TRUE(staleEditor);

    // The first map reshapes the same street and saves it.
    frame->MdiArea()->setActiveSubWindow(first);
    Settle();
    ASSERT_EQ(MapWindow(), first);
    CLayer* streets = Document().Layers().FindByName(Utf8ToCp1257("Gatvės"));
    ASSERT_TRUE(streets);
    CLineEditTool* editor = ReshapeStreet(*streets, stale.record, QPoint(-12, 14));
    ASSERT_TRUE(editor);
    const std::vector<CMapPoint> saved = Edited(*editor);
    ASSERT_NE(saved, stale.edited);
    Key(Qt::Key_Return);
    ASSERT_EQ(FileObjects(*streets)[stale.record], saved);
    ASSERT_TRUE(shown.empty());

    // Back in the second map, Enter: refused, the saved street kept and shown.
    frame->MdiArea()->setActiveSubWindow(other);
    Settle();
    ASSERT_EQ(View().GetTool(), staleEditor);
    ASSERT_TRUE(staleEditor->IsModified());
    // The real message box shows, and a picture is taken of it over the
    // window once the map is drawn (the drawing lets timers through).
    std::function<void()> picture = [this, &picture] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || View().IsDrawing()) {
            QTimer::singleShot(20, picture);
            return;
        }
        QImage window = frame->grab().toImage();
        {
            QPainter painter(&window);
            painter.drawImage(box->frameGeometry().topLeft() - frame->geometry().topLeft(), box->grab().toImage());
        }
        SaveScreenshotImage(window, "stale-edit-refused");
        if (auto* ok = FindControl<QPushButton>(box, IDOK))
            ok->click();
        else
            box->close();
    };
    app.SetOwnMessageBox([this, &picture](QWidget* owner, const std::string& text, const std::string& caption,
                                          unsigned type) {
        shown.push_back(text);
        QTimer::singleShot(20, picture);
        return MessageBoxFromTemplate(owner, text, caption, type);
    });
    Key(Qt::Key_Return);
    EXPECT_EQ(shown, std::vector<std::string>{LoadString(1161)});
    EXPECT_EQ(FileObjects(*stale.streets)[stale.record], saved);
    EXPECT_FALSE(staleEditor->IsModified());
    EXPECT_EQ(Edited(*staleEditor), saved);
}
