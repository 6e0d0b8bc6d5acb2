/*
 * Builds the window of an attribute table and keeps the main window's table toolbar in step with
 * it. The constructor gives the frame a CTableView when the document is a CTableDoc and hooks up
 * printing, page setup and registered commands. Changes to the window's state feed OnActivation,
 * which shows the toolbar at once. Deactivation and destruction only schedule
 * FitTableBarToCurrentWindow, which hides the toolbar unless the area's current subwindow is
 * another CDbfFrame.
 */
#include "search/widgets/DbfFrame.h"

#include "mapdoc/PageSetup.h"
#include "res/CommandIds.h"
#include "search/TableDoc.h"
#include "search/widgets/TablePrinting.h"
#include "search/widgets/TableView.h"
#include "shell/MainToolbars.h"
#include "shell/widgets/DrelApp.h"
#include "shell/widgets/MainFrame.h"

#include <QMdiArea>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int kCmdTablePageSetup = 30091;
// A window made outside a multi-document area.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 400;

// The printer handed to every print job; null when no application instance exists.
QPrinter* AppPrinter()
{
    CDrelApp* app = CDrelApp::Instance();
    return app ? &app->Printer() : nullptr;
}

// Once the activation that is going on is done; an application that merely
// lost the focus keeps its current window.
void HideTableBarUnlessTableCurrent()
{
    // Nothing is scheduled without a main frame. The timer is tied to that frame, so the check is
    // dropped if the frame goes first.
    const CDrelApp* app = CDrelApp::Instance();
    if (CMainFrame* main = app ? app->GetMainFrame() : nullptr)
        QTimer::singleShot(0, main, [] { CDbfFrame::FitTableBarToCurrentWindow(); });
}

} // namespace

void CDbfFrame::FitTableBarToCurrentWindow()
{
    const CDrelApp* app = CDrelApp::Instance();
    const CMainFrame* main = app ? app->GetMainFrame() : nullptr;
    // A null current subwindow also fails the cast, so the toolbar is hidden when no window is
    // current.
    if (main && !dynamic_cast<CDbfFrame*>(main->MdiArea()->currentSubWindow())) {
        MainToolbars().ShowBar(kTableBar, false);
        MainToolbars().SetAttributeTableBarFlag(false);
    }
}

CDbfFrame::CDbfFrame(CShellDocument& document, CDocTemplate& docTemplate) : CMdiChild(document, docTemplate)
{
    // Any other document gets no view, which leaves GetView null and the print commands disabled.
    if (auto* table = dynamic_cast<CTableDoc*>(&document)) {
        m_view = new CTableView(*table);
        setWidget(m_view);
        AddView(m_view, &m_view->Commands());
    }
    resize(kDefaultWidth, kDefaultHeight);
    // Only changes that flip WindowActive against m_active reach OnActivation, so maximizing or
    // minimizing alone does nothing.
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
        const bool active = now.testFlag(Qt::WindowActive);
        if (active != m_active)
            OnActivation(active);
    });

    // Printing is enabled only while GetView is non-null: the document is still held and the view
    // still exists.
    const auto withView = [this](CCommandState& state) { state.Enable(GetView() != nullptr); };
    Commands().On(kCmdFilePrint, [this] {
        if (CTableView* view = GetView())
            RunPrintJob(TablePrintJob(*view), this, AppPrinter());
    });
    Commands().On(kCmdFilePrintDirect, [this] {
        if (CTableView* view = GetView())
            RunPrintJob(TablePrintJob(*view), this, AppPrinter(), true);
    });
    Commands().On(kCmdFilePrintPreview, [this] {
        if (CTableView* view = GetView())
            RunPrintPreview(TablePrintJob(*view), this, AppPrinter());
    });
    for (const int id : {kCmdFilePrint, kCmdFilePrintDirect, kCmdFilePrintPreview})
        Commands().OnUpdate(id, withView);
    Commands().On(kCmdTablePageSetup, [] { PageSetup().EditTableSetup(); });
    Commands().OnUpdate(kCmdTablePageSetup,
                        [](CCommandState& state) { state.Enable(PageSetup().CanEditTableSetup()); });
    // Added after the frame's own handlers.
    InstallRegisteredCommands(*this);
}

CDbfFrame::~CDbfFrame()
{
    // The view goes before this frame's members.
    TearDown();
    // This runs after TearDown, so the deferred check looks at whichever window is current once
    // this frame is gone.
    HideTableBarUnlessTableCurrent();
}

CTableView* CDbfFrame::GetView() const
{
    // QPointer turns null once the view is deleted, and the document check covers a frame that has
    // let its document go.
    return GetDocument() ? m_view.data() : nullptr;
}

CTableDoc* CDbfFrame::GetTableDocument() const
{
    return dynamic_cast<CTableDoc*>(GetDocument());
}

void CDbfFrame::OnInitialUpdate()
{
    if (CTableView* view = GetView())
        view->OnInitialUpdate();
}

void CDbfFrame::ActivateFrame()
{
    // Opened restored: a useful size, not the small one it was made with.
    const CDrelApp* app = CDrelApp::Instance();
    // Only a frame in the main window's area that is not yet shown and not maximized is placed.
    // Others keep their size.
    if (CMainFrame* main = app ? app->GetMainFrame() : nullptr;
        main && !isVisible() && !isMaximized() && mdiArea() == main->MdiArea())
        main->PlaceAtNextCascade(*this);
    CMdiChild::ActivateFrame();
}

void CDbfFrame::OnActivation(bool active)
{
    m_active = active;
    // Showing is immediate, while hiding is deferred. Moving from one table window to another
    // leaves the toolbar shown.
    if (active) {
        MainToolbars().ShowBar(kTableBar, true);
        MainToolbars().SetAttributeTableBarFlag(true);
        return;
    }
    HideTableBarUnlessTableCurrent();
}
