/*
 * Runs the main window around a QMdiArea. The constructor makes the command actions, which build
 * the route at command time, and registers the Window menu commands in the frame's own table. Each
 * activation change rebuilds the menu bar and accelerators only when the menu id changes, then
 * updates the caption and the command states. Only sub-windows that are CMdiChild and still have a
 * document count as children. Closing asks the document manager to save every modified document,
 * and a refusal keeps the window open.
 */
#include "shell/widgets/MdiFrame.h"

#include "platform/QtText.h"
#include "res/CommandIds.h"
#include "shell/DocManager.h"
#include "shell/WindowPlacement.h"
#include "shell/widgets/CommandActions.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/FrameworkApp.h"
#include "shell/widgets/MdiChild.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStyle>

#include <algorithm>

CMdiFrame::CMdiFrame(int resourceId, QWidget* parent)
    : QMainWindow(parent),
      m_resourceId(resourceId),
      m_area(new QMdiArea(this)),
      m_frameTitle(FromQString(QCoreApplication::applicationName()))
{
    SetControlId(this, resourceId);
    setCentralWidget(m_area);
    // The route is built again for each command, so it always follows the current child.
    m_actions = new CCommandActions(this, [this] { return BuildRoute(); });

    // Cascade, tile and next are enabled only while some child has a document.
    const auto anyChild = [this](CCommandState& state) { state.Enable(!Children().isEmpty()); };
    m_commands.On(kCmdWindowCascade, [this] { CascadeChildren(); });
    m_commands.On(kCmdWindowTile, [this] { m_area->tileSubWindows(); });
    m_commands.On(kCmdWindowNext, [this] { m_area->activateNextSubWindow(); });
    m_commands.OnUpdateRange(kCmdWindowCascade, kCmdWindowTile, anyChild);
    m_commands.OnUpdate(kCmdWindowNext, anyChild);
    // The command id is turned into a list index, so the first child command selects index 0.
    m_commands.OnRange(kCmdWindowFirstChild, kCmdWindowLastChild,
                       [this](int id) { ActivateChild(id - kCmdWindowFirstChild); });
    m_commands.OnUpdateRange(kCmdWindowFirstChild, kCmdWindowLastChild,
                             [this](CCommandState& state) { UpdateWindowList(state); });

    connect(m_area, &QMdiArea::subWindowActivated, this, [this] { OnChildActivated(); });
    // Called once so the menu bar, caption and states are set before any child exists.
    OnChildActivated();
}

CMdiFrame::~CMdiFrame()
{
    // The area's windows go with the window's base, after this frame's
    // members: their activation must not reach them.
    disconnect(m_area, nullptr, this, nullptr);
    // The signal is cut first so deleting the children triggers no OnChildActivated.
    DestroyChildren();
}

int CMdiFrame::CascadeStep(const QMdiSubWindow& window)
{
    // The next window's caption shows below the one behind it.
    return window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
}

void CMdiFrame::CascadeChildren()
{
    // Only windows that are shown and not minimised take part, in stacking order. The topmost
    // window therefore gets the last place and is raised last.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : m_area->subWindowList(QMdiArea::StackingOrder))
        if (window->isVisible() && !window->isMinimized())
            windows.append(window);
    if (windows.isEmpty())
        return;
    // The step is taken from the first window's style and used for all of them.
    const int step = CascadeStep(*windows.front());
    const QSize area = m_area->viewport()->size();
    const std::vector<CRect> places =
        CascadeWindowRects(CSize(area.width(), area.height()), static_cast<int>(windows.size()), step);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* window = windows[i];
        const CRect& r = places[static_cast<size_t>(i)];
        if (window->isMaximized())
            window->showNormal();
        window->setGeometry(r.left, r.top, r.Width(), r.Height());
        window->raise();
    }
}

void CMdiFrame::ActivateChild(int index)
{
    const QList<CMdiChild*> children = Children();
    // An index outside the list does nothing.
    if (index < 0 || index >= children.size())
        return;
    CMdiChild* child = children[index];
    if (child->isMinimized())
        child->showNormal();
    m_area->setActiveSubWindow(child);
}

void CMdiFrame::UpdateWindowList(CCommandState& state)
{
    const QList<CMdiChild*> children = Children();
    const int index = state.GetId() - kCmdWindowFirstChild;
    // Only the first list id builds the menu entries, up to as many as the id range holds; every
    // id then sets its own enable and check state.
    if (index == 0) {
        std::vector<CCommandState::MenuEntry> entries;
        const int count = std::min(static_cast<int>(children.size()), kCmdWindowLastChild - kCmdWindowFirstChild + 1);
        for (int i = 0; i < count; ++i) {
            // The first nine are reached by their digit.
            QString title = children[i]->windowTitle();
            // A '&' in a title is doubled so it shows as itself instead of marking a mnemonic.
            title.replace(QLatin1Char('&'), QStringLiteral("&&"));
            // Worked example: i 0 gives "&1 title", and i 9 gives "10 title" with no mnemonic.
            const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QString::number(i + 1);
            entries.push_back({kCmdWindowFirstChild + i, FromQString(number + QLatin1Char(' ') + title)});
        }
        state.SetMenuEntries(std::move(entries));
    }
    // An id past the last child is disabled and unchecked.
    const bool listed = index < children.size();
    state.Enable(listed);
    state.SetCheck(listed && children[index] == ActiveChild() ? 1 : 0);
}

void CMdiFrame::DestroyChildren()
{
    // Children() returns a copy, so deleting inside the loop leaves the iteration intact.
    for (CMdiChild* child : Children()) {
        child->DestroyFrame();
        // No event loop may come to delete it later.
        delete child;
    }
}

void CMdiFrame::AddChild(CMdiChild* child)
{
    // The child is added hidden; showing it is up to the caller.
    m_area->addSubWindow(child);
    child->hide();
    // A document saved under another name renames its window, and so the caption.
    connect(child, &QWidget::windowTitleChanged, this, [this] { UpdateTitle(); });
}

void CMdiFrame::PlaceAtNextCascade(QMdiSubWindow& window)
{
    const QSize area = m_area->viewport()->size();
    // With an empty viewport, for example before the frame has a size, the window keeps its
    // geometry.
    if (area.isEmpty())
        return;
    int others = 0;
    for (QMdiSubWindow* other : m_area->subWindowList())
        others += other != &window && other->isVisible() && !other->isMinimized();
    const CRect place = CascadeWindowRects(CSize(area.width(), area.height()), others + 1, CascadeStep(window)).back();
    window.setGeometry(place.left, place.top, place.Width(), place.Height());
}

CMdiChild* CMdiFrame::ActiveChild() const
{
    // The current window, not the active one: it stays while a dialog or
    // a floating bar has the focus.
    auto* child = dynamic_cast<CMdiChild*>(m_area->currentSubWindow());
    // A sub-window whose document is gone does not count as active.
    return child && child->GetDocument() ? child : nullptr;
}

QList<CMdiChild*> CMdiFrame::Children() const
{
    QList<CMdiChild*> children;
    for (QMdiSubWindow* window : m_area->subWindowList())
        if (auto* child = dynamic_cast<CMdiChild*>(window); child && child->GetDocument())
            children.append(child);
    return children;
}

CCommandRoute CMdiFrame::BuildRoute() const
{
    CCommandRoute route;
    // The route runs from the most specific target outward: focused view, document,
    // document-manager commands, child, then this frame and the application.
    if (CMdiChild* child = ActiveChild()) {
        route.Add(child->GetActiveViewTarget());
        CShellDocument* document = child->GetDocument();
        route.Add(document->GetCommandTarget());
        if (CDocManager* manager = document->GetDocManager())
            route.Add(&manager->DocumentCommands(*document));
        route.Add(child);
    }
    route.Add(const_cast<CMdiFrame*>(this));
    route.Add(dynamic_cast<ICommandTarget*>(QCoreApplication::instance()));
    return route;
}

void CMdiFrame::SetFrameTitle(const std::string& title)
{
    m_frameTitle = title;
    UpdateTitle();
}

void CMdiFrame::UpdateTitle()
{
    QString title = ToQString(m_frameTitle);
    if (CMdiChild* child = ActiveChild())
        title += QStringLiteral(" - [") + child->windowTitle() + QStringLiteral("]");
    setWindowTitle(title);
}

void CMdiFrame::OnChildActivated()
{
    CMdiChild* child = ActiveChild();
    const int menuId = child ? child->GetResourceId() : m_resourceId;
    // The menu bar and accelerators are rebuilt only when the document kind, and so the menu id,
    // changes.
    if (menuId != m_shownMenu) {
        m_actions->FillMenuBar(menuBar(), menuId);
        m_actions->ApplyAccelerators(menuId);
        m_shownMenu = menuId;
    }
    UpdateTitle();
    m_actions->UpdateAll();
}

void CMdiFrame::closeEvent(QCloseEvent* event)
{
    if (CFrameworkApp* app = CFrameworkApp::Instance()) {
        // If saving is refused, the close event is ignored; otherwise every document is closed
        // before the window closes.
        if (!app->DocManager().SaveAllModified()) {
            event->ignore();
            return;
        }
        app->DocManager().CloseAllDocuments();
    }
    QMainWindow::closeEvent(event);
}
