/*
 * Gives map tools their default behaviour: every mouse, key, cursor, focus and drawing call goes
 * to the child tool when there is one, and otherwise returns 0 as unhandled. AskSave and Save form
 * the unsaved-changes protocol that editing tools build on through m_modified and m_editedLayer,
 * and MapToolMode holds the current mode for all views.
 */
#include "mapdoc/MapTool.h"

#include "layers/Layer.h"
#include "mapdoc/DrelDoc.h"
#include "mapdoc/DrelView.h"
#include "platform/UserServices.h"

// Starts at 0, which is kModeZoomWindow.
int MapToolMode = 0;

CMapTool::~CMapTool() = default;

void CMapTool::DrawFinal(CDC& dc)
{
    if (m_child)
        m_child->DrawFinal(dc);
}

void CMapTool::DrawAfterCopy(CDC& dc)
{
    if (m_child)
        m_child->DrawAfterCopy(dc);
}

void CMapTool::DrawAfterRebuild(CDC& dc)
{
    if (m_child)
        m_child->DrawAfterRebuild(dc);
}

int CMapTool::OnLButtonDown(unsigned flags, int x, int y)
{
    return m_child ? m_child->OnLButtonDown(flags, x, y) : 0;
}

int CMapTool::OnLButtonUp(unsigned flags, int x, int y)
{
    return m_child ? m_child->OnLButtonUp(flags, x, y) : 0;
}

int CMapTool::OnLButtonDblClk(unsigned flags, int x, int y)
{
    return m_child ? m_child->OnLButtonDblClk(flags, x, y) : 0;
}

int CMapTool::OnMouseMove(unsigned flags, int x, int y)
{
    return m_child ? m_child->OnMouseMove(flags, x, y) : 0;
}

int CMapTool::OnSetCursor()
{
    if (m_child)
        return m_child->OnSetCursor();
    // A cursor id of 0 means the tool sets no cursor of its own.
    if (!m_cursorId)
        return 0;
    m_view->SetCursor(m_cursorId);
    return 1;
}

int CMapTool::OnKeyDown(int key, int repeat, unsigned flags)
{
    return m_child ? m_child->OnKeyDown(key, repeat, flags) : 0;
}

int CMapTool::OnKeyUp(int key, int repeat, unsigned flags)
{
    return m_child ? m_child->OnKeyUp(key, repeat, flags) : 0;
}

void CMapTool::OnKillFocus()
{
    if (m_child)
        m_child->OnKillFocus();
}

int CMapTool::OnUpdateCommand(CCommandState& state)
{
    return m_child ? m_child->OnUpdateCommand(state) : 0;
}

int CMapTool::OnMouseLeave()
{
    return m_child ? m_child->OnMouseLeave() : 0;
}

int CMapTool::AskSave()
{
    if (!m_modified)
        return 1;
    const std::string name = m_editedLayer ? m_editedLayer->GetName() : std::string();
    // Message 2003 names the edited layer, or gets an empty name when the tool has none.
    switch (AppMessageBoxArg(2003, name, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL:
        return 0;
    case IDYES:
        return Save();
    // No and any other answer give 1 without clearing m_modified; dropping the changes is left to
    // the caller.
    default:
        return 1;
    }
}

int CMapTool::Save()
{
    // The base writes nothing; it only forgets the changes.
    m_modified = 0;
    return 1;
}

CLayer* CMapTool::GetLiveEditedLayer() const
{
    // The stored pointer stays after the layer leaves the document, so liveness is judged by
    // whether the document still finds its index.
    return m_editedLayer && m_view->GetDocument().FindLayerIndex(m_editedLayer) >= 0 ? m_editedLayer : nullptr;
}
