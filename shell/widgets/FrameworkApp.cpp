#include "shell/widgets/FrameworkApp.h"

#include "res/CommandIds.h"
#include "shell/AppLocale.h"
#include "shell/widgets/EndSignals.h"
#include "shell/widgets/FilePrompt.h"
#include "shell/widgets/MdiFrame.h"

#include <QDialog>
#include <QThread>
#include <QTimer>

CFrameworkApp::CFrameworkApp(int& argc, char** argv)
    : QApplication(argc, argv), m_prompt(std::make_unique<CQtFilePrompt>())
{
    SetProgramLocale();
    m_docManager.SetFilePrompt(m_prompt.get());

    m_commands.On(kCmdFileOpen, [this] { m_docManager.PromptAndOpen(); });
    m_commands.OnRange(kCmdFileRecentFirst, kCmdFileRecentLast, [this](int id) {
        const std::string path = m_docManager.RecentFiles().GetAt(id - kCmdFileRecentFirst);
        if (!path.empty())
            m_docManager.OpenDocumentFile(path);
    });
    m_commands.OnUpdateRange(kCmdFileRecentFirst, kCmdFileRecentLast, [this](CCommandState& state) {
        const CRecentFileList& recent = m_docManager.RecentFiles();
        const int index = state.GetId() - kCmdFileRecentFirst;
        if (index == 0) {
            std::vector<CCommandState::MenuEntry> entries;
            for (int i = 0; i < recent.GetSize(); ++i)
                entries.push_back({kCmdFileRecentFirst + i, recent.GetMenuText(i)});
            state.SetMenuEntries(std::move(entries));
        }
        state.Enable(index < recent.GetSize());
    });
    // A loop ended without the main window's close (an exit) closes it as
    // the user would: modified maps and edits ask first. The end can no
    // longer be refused there, so no question offers Cancel.
    connect(this, &QCoreApplication::aboutToQuit, this, [this] {
        if (!m_mainFrame || !m_mainFrame->isVisible())
            return;
        m_endCannotBeRefused = true;
        m_mainFrame->close();
        m_endCannotBeRefused = false;
    });
    m_commands.On(kCmdAppExit, [this] {
        if (m_mainFrame)
            m_mainFrame->close();
        else
            quit();
    });
}

CFrameworkApp::~CFrameworkApp()
{
    delete m_mainFrame.data();
}

void CFrameworkApp::EndOnSignals()
{
    if (!m_endSignals)
        m_endSignals = std::make_unique<CEndSignals>([this] {
            if (m_endAsked)
                return;
            m_endAsked = true;
            EndFromOutermostLoop();
        });
}

void CFrameworkApp::EndFromOutermostLoop()
{
    // A window's own loop (a form, a question, a menu) returns before the
    // maps are asked about and closed: the code that opened it still uses
    // them. It is cancelled, so what it was opened for is not done (a new
    // object's form takes the object back), and so is a running
    // operation, whose progress window holds the main window disabled.
    bool waiting = QThread::currentThread()->loopLevel() > 1 || (m_mainFrame && !m_mainFrame->isEnabled());
    if (QWidget* popup = activePopupWidget()) {
        popup->close();
        waiting = true;
    }
    if (QWidget* modal = activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        waiting = true;
    } else if (waiting) {
        for (QWidget* window : topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
                dialog->reject();
    }
    if (waiting) {
        QTimer::singleShot(10, this, [this] { EndFromOutermostLoop(); });
        return;
    }
    // As Exit: the same questions, and Cancel keeps the program.
    OnCommand(kCmdAppExit);
    m_endAsked = false;
}

CFrameworkApp* CFrameworkApp::Instance()
{
    return dynamic_cast<CFrameworkApp*>(QCoreApplication::instance());
}

void CFrameworkApp::SetMainFrame(CMdiFrame* frame)
{
    m_mainFrame = frame;
}
