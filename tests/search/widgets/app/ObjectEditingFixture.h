#pragma once

// The program on a copy of the demo town with the object-editing tools:
// the user's clicks, drags and keys on the map view, the modal windows
// answered, and what the layers' files hold.
#include "tests/search/widgets/app/DemoCopyFixture.h"

#include "core/Shape.h"
#include "layers/FeatureSource.h"
#include "layers/Layer.h"
#include "layers/LayerReader.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "mapdoc/LineEditTool.h"
#include "mapdoc/ObjectEditTool.h"
#include "platform/Codepage.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/MapFrame.h"
#include "tests/layers/LayerFileSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>


// Answers the modal windows that show while it lives, by their ids: the
// handler of the id runs on the window, which is then closed when still
// open. The ids seen are kept in order.
class CModalAnswers {
public:
    explicit CModalAnswers(std::map<int, std::function<void(QWidget&)>> handlers) : m_handlers(std::move(handlers))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_last || !modal->isVisible())
                return;
            m_last = modal;
            const int id = GetControlId(modal);
            seen.push_back(id);
            if (auto it = m_handlers.find(id); it != m_handlers.end())
                it->second(*modal);
            if (modal->isVisible())
                modal->close();
        });
        m_poll.start(10);
    }

    std::vector<int> seen;

private:
    std::map<int, std::function<void(QWidget&)>> m_handlers;
    QTimer m_poll;
    QPointer<QWidget> m_last;
};

inline void PressOk(QWidget& dialog)
{
    QTest::mouseClick(FindControl<QPushButton>(&dialog, IDOK), Qt::LeftButton);
}

inline std::map<int, std::vector<CMapPoint>> FileObjects(const CLayer& layer)
{
    return FileObjects(layer.GetPath(), layer.GetType() == CLayer::kPoint);
}

class CObjectEditingFixture : public CDemoCopyFixture {
protected:
    CObjectEditingFixture() { InstallObjectEditing(); }
    ~CObjectEditingFixture() override
    {
        Stop();
        SetEditToolMaker(nullptr);
        MapToolMode = 0;
        // The next start in this process opens its map window as this one did.
        app.SetMapWindowShowState(m_mapWindowShowState);
    }
    const int m_mapWindowShowState = app.GetMapWindowShowState();

    // Mode 9 on a street of "Gatvės" with one of its vertices dragged:
    // the street's record, its points in the file and as edited.
    struct CStreetEdit {
        CLayer* streets = nullptr;
        int record = -1;
        std::vector<CMapPoint> before;
        std::vector<CMapPoint> edited;
    };
    bool DragStreetVertex(CStreetEdit& edit)
    {
        edit.streets = Select("Gatvės");
        if (!edit.streets || !Run(30037)) // mode 9
            return false;
        const auto objects = FileObjects(*edit.streets);
        const auto inside = [this](const CMapPoint& p, int margin) {
            const QPoint q = WidgetPoint(p);
            return q.x() > margin && q.y() > margin && q.x() < ViewWidget()->width() - margin &&
                   q.y() < ViewWidget()->height() - margin;
        };
        for (const auto& [record, points] : objects)
            for (size_t i = 0; i + 1 < points.size(); ++i) {
                const CMapPoint middle((points[i].x + points[i + 1].x) / 2, (points[i].y + points[i + 1].y) / 2);
                if (!inside(points[i], 60) || !inside(middle, 60))
                    continue;
                Click(WidgetPoint(middle));
                auto* editor = dynamic_cast<CLineEditTool*>(View().GetTool());
                if (!editor || editor->GetRecord() < 0)
                    return false;
                edit.record = editor->GetRecord();
                edit.before = objects.at(edit.record);
                const CShape& shape = editor->GetShape();
                for (int v = 0; v < shape.GetPointCount(); ++v) {
                    if (!inside(shape.GetPoint(v), 30))
                        continue;
                    const QPoint from = WidgetPoint(shape.GetPoint(v));
                    Drag(from, from + QPoint(15, 10));
                    edit.edited.assign(shape.Points().begin(), shape.Points().end());
                    return editor->IsModified() && edit.edited != edit.before;
                }
                return false;
            }
        return false;
    }
    // The layer of the name (UTF-8), selected in the legend.
    CLayer* Select(const char* name)
    {
        CLayer* layer = Document().Layers().FindByName(Utf8ToCp1257(name));
        if (layer)
            MapWindow()->GetLegend()->SelectLayer(layer);
        Settle();
        return layer;
    }
    QPoint WidgetPoint(const CMapPoint& p) const
    {
        const CPoint client = View().MapToClient(p);
        const qreal ratio = ViewWidget()->devicePixelRatioF();
        return QPoint(static_cast<int>(client.x / ratio), static_cast<int>(client.y / ratio));
    }
    CMapPoint MapPoint(const QPoint& p) const
    {
        const qreal ratio = ViewWidget()->devicePixelRatioF();
        return View().ClientToMap(static_cast<int>(p.x() * ratio), static_cast<int>(p.y() * ratio));
    }
    // The map size of a pixel of the view.
    double PixelSize() const
    {
        double x, y;
        View().ClientSizeToMap(1, 1, x, y);
        return std::max(std::fabs(x), std::fabs(y));
    }
    void Click(const QPoint& p)
    {
        QTest::mouseMove(ViewWidget(), p);
        QTest::mouseClick(ViewWidget(), Qt::LeftButton, {}, p);
        Settle();
    }
    void DoubleClick(const QPoint& p)
    {
        QTest::mouseDClick(ViewWidget(), Qt::LeftButton, {}, p);
        Settle();
    }
    void Drag(const QPoint& from, const QPoint& to)
    {
        QTest::mouseMove(ViewWidget(), from);
        QTest::mousePress(ViewWidget(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step) {
            const QPoint p = from + (to - from) * step / 4;
            QMouseEvent move(QEvent::MouseMove, p, ViewWidget()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(ViewWidget(), &move);
        }
        QTest::mouseRelease(ViewWidget(), Qt::LeftButton, {}, to);
        Settle();
    }
    void Key(int key)
    {
        QTest::keyClick(ViewWidget(), static_cast<Qt::Key>(key));
        Settle();
    }
    // Every byte of the map's files, by name.
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(mapDir.Path()))
            if (entry.is_regular_file())
                files[entry.path().filename().string()] = ReadWholeFile(entry.path().string());
        return files;
    }
    // The area object of the layer's file whose inner point lies nearest
    // the middle of the view: its record (-1 for none) and that point.
    int ObjectNearTheMiddle(const CLayer& layer, CMapPoint& inside) const
    {
        const QPoint middle(ViewWidget()->width() / 2, ViewWidget()->height() / 2);
        int record = -1;
        int best = INT_MAX;
        for (const auto& [r, points] : FileObjects(layer)) {
            CShape shape;
            shape.SetPoints(static_cast<int>(points.size()), points.data());
            CMapPoint p;
            if (!shape.GetInteriorPoint(p))
                continue;
            const QPoint q = WidgetPoint(p);
            const int distance = std::abs(q.x() - middle.x()) + std::abs(q.y() - middle.y());
            if (distance < best) {
                best = distance;
                record = r;
                inside = p;
            }
        }
        return record;
    }
    // A point of the map where the layer's file has nothing within
    // 30 pixels, inside the view.
    QPoint EmptyPlaceFor(const CLayer& layer, int margin = 30)
    {
        const auto objects = FileObjects(layer);
        for (int y = 40; y < ViewWidget()->height() - 40; y += 10)
            for (int x = 40; x < ViewWidget()->width() - 40; x += 10) {
                bool free = true;
                for (const auto& [record, points] : objects)
                    for (const CMapPoint& p : points) {
                        const QPoint q = WidgetPoint(p);
                        free = free && (std::abs(q.x() - x) > margin || std::abs(q.y() - y) > margin);
                    }
                if (free)
                    return QPoint(x, y);
            }
        return QPoint();
    }
};

