// A stand-in user inside the real program. With the program's map window
// up it makes the edit that DREL_DRIVER_SCRIPT names:
//   reshape  mode 9 on a street of "Gatvės", one vertex dragged;
//   point    mode 7 on "Adresai", a click that adds a point (its dialog
//            stays open).
// Then it answers each modal window that shows with the next control id
// of DREL_DRIVER_ANSWERS (comma-separated; none left: the window stays).
// What it does and sees goes to standard output, one line each:
//   ready <record> <x y of each vertex as edited>
//   modal <control id> <the window's texts>
//   answered <control id>
//   running                  (after an answer, the program goes on)
//   failed <why>
#include "core/Shape.h"
#include "layers/FeatureSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/LegendView.h"
#include "mapdoc/LineEditTool.h"
#include "mapdoc/MapTool.h"
#include "platform/Codepage.h"
#include "platform/DrawInterrupt.h"
#include "shell/widgets/CommandActions.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/FrameworkApp.h"
#include "shell/widgets/MainFrame.h"
#include "shell/widgets/MapFrame.h"
#include "shell/widgets/StaticText.h"

#include <QApplication>
#include <QGenericPlugin>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::vector<int> AnswersFromEnvironment()
{
    std::vector<int> answers;
    for (const QString& id : qEnvironmentVariable("DREL_DRIVER_ANSWERS").split(',', Qt::SkipEmptyParts))
        answers.push_back(id.toInt());
    return answers;
}

class CDriver : public QObject {
public:
    CDriver() : m_script(qEnvironmentVariable("DREL_DRIVER_SCRIPT")), m_answers(AnswersFromEnvironment())
    {
        connect(&m_tick, &QTimer::timeout, this, [this] { Tick(); });
        m_tick.start(20);
    }

private:
    CMapFrame* MapWindow() const
    {
        CFrameworkApp* app = CFrameworkApp::Instance();
        auto* main = app ? dynamic_cast<CMainFrame*>(app->GetMainFrame()) : nullptr;
        return main ? dynamic_cast<CMapFrame*>(main->ActiveChild()) : nullptr;
    }
    // A map is being drawn: its queue of waiting input is set.
    static bool AnyDrawing()
    {
        IDrawInputQueue* queue = SetDrawInputQueue(nullptr);
        SetDrawInputQueue(queue);
        return queue != nullptr;
    }
    // Input waits while a map draws: the events go through first.
    static void Settle(CMapFrame& map)
    {
        for (int i = 0; i < 20 || AnyDrawing(); ++i)
            QCoreApplication::processEvents();
    }
    CLayer* Select(CMapFrame& map, const char* name)
    {
        CLayer* layer = map.GetMapView()->GetDocument().Layers().FindByName(Utf8ToCp1257(name));
        if (layer)
            map.GetLegend()->SelectLayer(layer);
        Settle(map);
        return layer;
    }
    bool Run(int command)
    {
        auto* main = dynamic_cast<CMainFrame*>(CFrameworkApp::Instance()->GetMainFrame());
        return main && main->Actions().Execute(command);
    }
    QPoint WidgetPoint(CMapFrame& map, const CMapPoint& p) const
    {
        const CPoint client = map.GetMapView()->MapToClient(p);
        const qreal ratio = map.GetViewWidget()->devicePixelRatioF();
        return QPoint(static_cast<int>(client.x / ratio), static_cast<int>(client.y / ratio));
    }
    bool Inside(CMapFrame& map, const CMapPoint& p, int margin) const
    {
        const QPoint q = WidgetPoint(map, p);
        const QWidget* view = map.GetViewWidget();
        return q.x() > margin && q.y() > margin && q.x() < view->width() - margin && q.y() < view->height() - margin;
    }

    // The window's texts, UTF-8, joined by '|'.
    static std::string Texts(const QWidget& window)
    {
        std::string texts;
        for (const QWidget* child : window.findChildren<QWidget*>()) {
            std::string text;
            if (const auto* label = qobject_cast<const QLabel*>(child))
                text = label->text().toStdString();
            else if (const auto* own = dynamic_cast<const CStaticText*>(child))
                text = Cp1257ToUtf8(own->GetText());
            if (!text.empty())
                texts += (texts.empty() ? "" : "|") + text;
        }
        return texts;
    }

    void Tick()
    {
        if (m_step == kWaitForMap) {
            CMapFrame* map = MapWindow();
            if (!map || !map->GetMapView() || AnyDrawing() || !map->GetViewWidget()->isVisible())
                return;
            // One step a tick: an edit that opens a window runs our ticks inside it.
            m_step = kEdit;
            QTimer::singleShot(0, this, [this] { Edit(); });
            return;
        }
        if (m_step != kAnswer)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            CFrameworkApp* app = CFrameworkApp::Instance();
            if (m_answered && app && app->GetMainFrame() && app->GetMainFrame()->isVisible()) {
                m_answered = false;
                Say("running");
            }
            return;
        }
        if (modal == m_lastModal)
            return;
        m_lastModal = modal;
        Say("modal " + std::to_string(GetControlId(modal)) + " " + Texts(*modal));
        if (m_answers.empty())
            return;
        const int answer = m_answers.front();
        m_answers.erase(m_answers.begin());
        QPushButton* button = FindControl<QPushButton>(modal, answer);
        if (!button) {
            Say("failed no button " + std::to_string(answer));
            return;
        }
        Say("answered " + std::to_string(answer));
        m_answered = true;
        // Clicked from the loop, not from inside this tick.
        QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    }

    void Edit()
    {
        CMapFrame* map = MapWindow();
        if (!map) {
            Say("failed no map window");
            return;
        }
        // Come inside a drawing pass of any map (it lets events through,
        // holding the input): after it.
        if (AnyDrawing()) {
            m_step = kWaitForMap;
            return;
        }
        if (m_script == QLatin1String("reshape"))
            Reshape(*map);
        else if (m_script == QLatin1String("point"))
            AddPoint(*map);
        else
            Say("failed unknown script");
    }

    void Reshape(CMapFrame& map)
    {
        CLayer* streets = Select(map, "Gatvės");
        if (!streets || !Run(30037)) {
            Say("failed no mode 9 on the streets");
            return;
        }
        Settle(map);
        QWidget* view = map.GetViewWidget();
        CLayerReader reader;
        if (!reader.Open(streets->GetPath())) {
            Say("failed streets unread");
            return;
        }
        CShape shape;
        while (reader.GetSource()->ReadNextShape(shape)) {
            for (int i = 0; i + 1 < shape.GetPointCount(); ++i) {
                const CMapPoint a = shape.GetPoint(i), b = shape.GetPoint(i + 1);
                const CMapPoint middle((a.x + b.x) / 2, (a.y + b.y) / 2);
                if (!Inside(map, a, 60) || !Inside(map, middle, 60))
                    continue;
                reader.Close();
                const QPoint at = WidgetPoint(map, middle);
                QTest::mouseMove(view, at);
                QTest::mouseClick(view, Qt::LeftButton, {}, at);
                Settle(map);
                auto* editor = dynamic_cast<CLineEditTool*>(map.GetMapView()->GetTool());
                if (!editor || editor->GetRecord() < 0) {
                    // The window was still finding its size: again at the
                    // next tick, with whatever the click began dropped.
                    QTest::keyClick(view, Qt::Key_Escape);
                    if (++m_tries < 100) {
                        m_step = kWaitForMap;
                        return;
                    }
                    Say("failed no street under the click");
                    return;
                }
                const CShape& edited = editor->GetShape();
                for (int v = 0; v < edited.GetPointCount(); ++v) {
                    if (!Inside(map, edited.GetPoint(v), 30))
                        continue;
                    const QPoint from = WidgetPoint(map, edited.GetPoint(v)), to = from + QPoint(15, 10);
                    QTest::mouseMove(view, from);
                    QTest::mousePress(view, Qt::LeftButton, {}, from);
                    QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                                     Qt::NoModifier);
                    QApplication::sendEvent(view, &move);
                    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
                    Settle(map);
                    if (!editor->IsModified()) {
                        Say("failed the drag changed nothing");
                        return;
                    }
                    std::string line = "ready " + std::to_string(editor->GetRecord());
                    char number[64];
                    for (const CMapPoint& p : edited.Points()) {
                        std::snprintf(number, sizeof number, " %.17g %.17g", p.x, p.y);
                        line += number;
                    }
                    m_step = kAnswer;
                    Say(line);
                    return;
                }
            }
        }
        Say("failed no street in the view");
    }

    void AddPoint(CMapFrame& map)
    {
        if (!Select(map, "Adresai") || !Run(30058)) {
            Say("failed no mode 7 on the addresses");
            return;
        }
        Settle(map);
        QWidget* view = map.GetViewWidget();
        const QPoint at(view->width() / 2, view->height() / 2);
        m_step = kAnswer;
        Say("ready");
        QTest::mouseMove(view, at);
        // The click opens the new point's window; its loop runs the ticks.
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
    }

    enum Step { kWaitForMap, kEdit, kAnswer };
    Step m_step = kWaitForMap;
    QString m_script;
    std::vector<int> m_answers;
    QTimer m_tick;
    QPointer<QWidget> m_lastModal;
    bool m_answered = false;
    int m_tries = 0;
};

} // namespace

class CDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "driver.json")
public:
    QObject* create(const QString& /*key*/, const QString& /*parameters*/) override
    {
        // The application deletes it at its end.
        return new CDriver;
    }
};

#include "DriverPlugin.moc"
