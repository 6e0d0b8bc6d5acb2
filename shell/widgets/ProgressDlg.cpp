/*
 * Keeps each bar's wanted state in a CBarState and copies it to the QProgressBar controls only at
 * throttled turns. Create disables the owner's top-level window, builds the controls for the
 * template id and shows the window centred on the owner; DestroyWindow, also run by the
 * destructor, enables the owner again. A progress call draws the bars and runs processEvents at
 * most once per 100 ms, and calls in between arm the single-shot m_showLater to draw once the
 * event loop runs. The button, Escape, reject and the close box only set m_cancel, which
 * CheckCancel returns and clears.
 */
#include "shell/widgets/ProgressDlg.h"

#include "platform/QtText.h"
#include "platform/Strings.h"
#include "shell/widgets/ControlIds.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// Only these two template ids build controls; any other makes Create fail.
constexpr int kSingleTemplate = 123, kDoubleTemplate = 276;
// Controls are found again by these ids through FindControl.
constexpr int kFirstBarId = 1003, kSecondBarId = 1004, kTextId = 1005;

QProgressBar* AddBar(QWidget* dialog, QVBoxLayout* layout, int id)
{
    auto* bar = new QProgressBar(dialog);
    SetControlId(bar, id);
    bar->setMinimumWidth(260);
    layout->addWidget(bar);
    return bar;
}

} // namespace

// Captions with string 125 when captionId is 0.
CProgressDlg::CProgressDlg(int captionId) : CProgressDlg(captionId, 125, kSingleTemplate) {}

CProgressDlg::CProgressDlg(int captionId, int defaultCaptionId, int templateId)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_captionId(captionId ? captionId : defaultCaptionId), m_templateId(templateId)
{
    m_showLater.setSingleShot(true);
    connect(&m_showLater, &QTimer::timeout, this, [this] { ShowBars(); });
}

CProgressDlg::~CProgressDlg()
{
    DestroyWindow();
}

bool CProgressDlg::MakeControls()
{
    // An unknown template returns false, and Create then enables the owner again.
    if (m_templateId != kSingleTemplate && m_templateId != kDoubleTemplate)
        return false;
    auto* layout = new QVBoxLayout(this);
    AddBar(this, layout, kFirstBarId);
    if (m_templateId == kDoubleTemplate) {
        auto* text = new QLabel(this);
        SetControlId(text, kTextId);
        text->setTextFormat(Qt::PlainText);
        layout->addWidget(text);
        AddBar(this, layout, kSecondBarId);
    }
    auto* cancel = new QPushButton(QStringLiteral("Nutraukti"), this);
    SetControlId(cancel, IDCANCEL);
    // Enter must not reach it: only a deliberate press cancels.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { m_cancel = true; });
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel);
    row->addStretch();
    layout->addLayout(row);
    // The dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return true;
}

bool CProgressDlg::Create(QWidget* parent)
{
    if (m_created)
        return false;
    // The window is no child of its owner: a disabled owner would disable it too.
    m_owner = parent ? parent->window() : nullptr;
    // The owner is disabled only when it was enabled, and that is recorded, so EnableOwner leaves
    // alone an owner someone else disabled.
    if (m_owner && m_owner->isEnabled()) {
        m_owner->setEnabled(false);
        m_ownerDisabled = true;
    }
    // Controls are made only once; a Create after DestroyWindow reuses the existing layout.
    if (layout() == nullptr && !MakeControls()) {
        EnableOwner();
        return false;
    }
    setWindowTitle(ToQString(LoadString(m_captionId)));
    // Resets the first bar to the range set before Create, at its lower end: after SetRange(0, 50)
    // it shows 0 of 50, not an empty bar.
    m_firstState.SetRange(m_lower, m_upper);
    m_firstState.position = m_lower;
    ShowBars();
    if (m_owner) {
        winId();
        if (m_owner->windowHandle())
            windowHandle()->setTransientParent(m_owner->windowHandle());
        adjustSize();
        // An owner frame centred at (400, 300) and a 300x120 dialog give a top-left corner of
        // (250, 240).
        move(m_owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    show();
    m_created = true;
    return true;
}

void CProgressDlg::EnableOwner()
{
    if (m_ownerDisabled && m_owner)
        m_owner->setEnabled(true);
    m_ownerDisabled = false;
}

void CProgressDlg::DestroyWindow()
{
    if (!m_created)
        return;
    m_created = false;
    // The owner is enabled before the hide, so it can take activation; the window is hidden, not
    // deleted, so Create may run again.
    EnableOwner();
    hide();
    if (m_owner && m_owner->isVisible())
        m_owner->activateWindow();
}

QProgressBar* CProgressDlg::Bar(int id) const
{
    return FindControl<QProgressBar>(this, id);
}

void CProgressDlg::CBarState::SetRange(int low, int high)
{
    // A position outside the new range empties the bar, as the control does.
    lower = low;
    upper = std::max(low, high);
    // With range 0..100, position 150 becomes -1 (empty) and -1 stays; an inverted range such as
    // 5..2 becomes 5..5.
    if (position < static_cast<long long>(lower) - 1 || position > upper)
        position = static_cast<long long>(lower) - 1;
}

void CProgressDlg::CBarState::SetPos(long long at)
{
    // A position outside the range stops at its end, as the control does.
    position = std::clamp<long long>(at, lower, upper);
}

void CProgressDlg::ShowBars()
{
    m_showLater.stop();
    const auto show = [](QProgressBar* bar, const CBarState& state) {
        if (!bar)
            return;
        bar->setRange(state.lower, state.upper);
        // A position is either lower minus 1, which resets the bar, or lies within the int range,
        // so the cast cannot overflow.
        if (state.position < state.lower)
            bar->reset();
        else
            bar->setValue(static_cast<int>(state.position));
    };
    show(Bar(kFirstBarId), m_firstState);
    show(Bar(kSecondBarId), m_secondState);
}

void CProgressDlg::ShowLater()
{
    // A pending timer already covers the latest state.
    if (m_showLater.isActive())
        return;
    // Rounded up so the timer cannot fire before the turn: 37.2 ms left gives 38; a past turn
    // gives 0.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_nextTurn - std::chrono::steady_clock::now());
    m_showLater.start(static_cast<int>(std::max<long long>(wait.count(), 0)));
}

void CProgressDlg::Progress()
{
    constexpr auto kTurn = std::chrono::milliseconds(100);
    const auto now = std::chrono::steady_clock::now();
    if (now < m_nextTurn) {
        ShowLater();
        return;
    }
    ShowBars();
    // Lets a click on the button or a key press set m_cancel before CheckCancel reads it.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Measured after processEvents, so the time spent handling events counts toward the gap.
    m_nextTurn = std::chrono::steady_clock::now() + kTurn;
}

void CProgressDlg::SetRange(int lower, int upper)
{
    // Kept so Create can reset the first bar to this range.
    m_lower = lower;
    m_upper = upper;
    m_firstState.SetRange(lower, upper);
    ShowLater();
}

void CProgressDlg::SetStep(int step)
{
    m_step = step;
}

void CProgressDlg::SetPos(int position)
{
    m_firstState.SetPos(position);
    Progress();
}

void CProgressDlg::StepIt()
{
    m_firstState.Step(m_step);
    Progress();
}

bool CProgressDlg::CheckCancel()
{
    Progress();
    // Read and cleared, so each request is reported once.
    const bool cancel = m_cancel;
    m_cancel = false;
    return cancel;
}

void CProgressDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        m_cancel = true;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is swallowed, so it cannot press a button.
        break;
    default:
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CProgressDlg::reject()
{
    // Escape and the close box never close the window; they only ask to cancel.
    m_cancel = true;
}

void CProgressDlg::closeEvent(QCloseEvent* event)
{
    m_cancel = true;
    event->ignore();
}

// Captions with string 126 by default and uses the two-bar template.
CDoubleProgressDlg::CDoubleProgressDlg(int captionId) : CProgressDlg(captionId, 126, kDoubleTemplate) {}

void CDoubleProgressDlg::SetText(const std::string& text)
{
    // The label exists only with the two-bar template; otherwise nothing happens.
    if (auto* label = FindControl<QLabel>(this, kTextId))
        label->setText(ToQString(text));
}

void CDoubleProgressDlg::CSecondBar::SetRange(int lower, int upper)
{
    // Changes go through the owner, so both bars share one throttle and one timer.
    m_owner.m_secondState.SetRange(lower, upper);
    m_owner.ShowLater();
}

void CDoubleProgressDlg::CSecondBar::SetPos(int position)
{
    m_owner.m_secondState.SetPos(position);
    m_owner.Progress();
}

void CDoubleProgressDlg::CSecondBar::StepIt()
{
    // Uses this bar's own step, independent of the first bar's.
    m_owner.m_secondState.Step(m_step);
    m_owner.Progress();
}
