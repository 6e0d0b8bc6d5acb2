/*
 * Builds and runs a modal Qt dialog that stands in for a message box, from a text, a caption and a
 * type bit-set. The constructor measures the dialog font on a scratch image and gathers the screen
 * width and the frame sizes into MessageBoxMetrics. LayOutMessageBox turns those metrics into
 * rectangles for the icon, the text and one button per id. A click ends the dialog with that
 * button's id, except help, which sends a CHelpRequestEvent to the owner and leaves the box open.
 * Escape or the close box end it with the type's escape result, or do nothing when that result is
 * zero.
 */
#include "shell/widgets/MessageBox.h"

#include "platform/DC.h"
#include "platform/QtText.h"
#include "platform/UserServices.h"
#include "shell/DialogFont.h"
#include "shell/MessageBoxLayout.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/DialogBase.h"
#include "shell/widgets/StaticText.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

// The static controls of the box share this id.
constexpr int kStaticId = 0xFFFF;

// The three listed values pick the critical, question and warning pixmaps; every other value gets
// the information pixmap.
QStyle::StandardPixmap StandardIcon(int icon)
{
    switch (icon) {
    case 32513:
        return QStyle::SP_MessageBoxCritical;
    case 32514:
        return QStyle::SP_MessageBoxQuestion;
    case 32515:
        return QStyle::SP_MessageBoxWarning;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

class CMessageBoxDlg : public QDialog {
public:
    CMessageBoxDlg(QWidget* owner, const std::string& text, const std::string& caption, unsigned type);

protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    void OnButton(int id);

    // Receives help requests; when it is null, help does nothing.
    QWidget* m_owner;
    // Kept for reject and showEvent, which read the escape result and the foreground bit from it.
    unsigned m_type;
};

CMessageBoxDlg::CMessageBoxDlg(QWidget* owner, const std::string& text, const std::string& caption, unsigned type)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      m_owner(owner), m_type(type)
{
    setWindowModality(Qt::ApplicationModal);
    if (type & (MB_SYSTEMMODAL | MB_TOPMOST))
        setWindowFlag(Qt::WindowStaysOnTopHint);
    if (!caption.empty())
        setWindowTitle(ToQString(caption));

    const CFont font = MakeDialogFont();
    // Realized at 96 DPI from the log font's own height, so the widgets draw with the font the
    // metrics are taken from.
    setFont(font.Realize(font.LogFont().lfHeight, 96));
    MessageBoxMetrics metrics;
    {
        // The scratch image gives CDC something to draw on, so no window is needed to read the
        // metrics; the scope ends the DC before the image.
        QImage scratch(1, 1, QImage::Format_RGB32);
        CDC dc(scratch);
        dc.SelectObject(font);
        TEXTMETRIC tm;
        dc.GetTextMetrics(&tm);
        metrics.charWidth = tm.tmAveCharWidth;
        metrics.charHeight = tm.tmHeight;
    }
    const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    // Without any screen, 640 pixels is used as the work area width.
    metrics.workAreaWidth = screen ? screen->availableGeometry().width() : 640;
    // Creates the native window first, then compares frame and client geometry to get the
    // non-client size.
    winId();
    metrics.nonClient = CSize(frameGeometry().width() - geometry().width(), frameGeometry().height() - geometry().height());
    if (!caption.empty())
        metrics.captionWidth = CaptionFrameWidth(*this) - metrics.nonClient.cx;

    const int icon = GetMessageBoxIcon(type);
    QLabel* iconLabel = nullptr;
    if (icon) {
        const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        iconLabel = new QLabel(this);
        SetControlId(iconLabel, kStaticId);
        iconLabel->setPixmap(style()->standardIcon(StandardIcon(icon), nullptr, this).pixmap(side, side));
        // Keeps the raw icon value on the label alongside its pixmap.
        iconLabel->setProperty("systemIcon", icon);
        metrics.icon = CSize(side, side);
    }

    const std::vector<int> buttons = GetMessageBoxButtons(type);
    // The callback captures the text and font by reference and is called with the widest width the
    // layout allows.
    const MessageBoxLayout layout = LayOutMessageBox(metrics, static_cast<int>(buttons.size()), [&](int maxWidth) {
        return CStaticText::Measure(text, font, maxWidth);
    });
    const auto place = [](QWidget* w, const CRect& r) { w->setGeometry(r.left, r.top, r.Width(), r.Height()); };
    if (iconLabel)
        place(iconLabel, layout.icon);
    auto* label = new CStaticText(text, font, (type & MB_RIGHT) != 0, this);
    SetControlId(label, kStaticId);
    place(label, layout.text);

    // The default is a position in the button list, compared with i and not with a button id.
    const int defaultButton = GetMessageBoxDefaultButton(type);
    for (size_t i = 0; i < buttons.size(); ++i) {
        const int id = buttons[i];
        auto* button = new QPushButton(QString::fromUtf8(GetMessageBoxButtonLabel(id)), this);
        SetControlId(button, id);
        place(button, layout.buttons[i]);
        // The id is captured by value, so each button reports its own id.
        connect(button, &QPushButton::clicked, this, [this, id] { OnButton(id); });
        if (static_cast<int>(i) == defaultButton) {
            button->setDefault(true);
            button->setFocus(Qt::OtherFocusReason);
        }
    }
    setFixedSize(layout.client.cx, layout.client.cy);
}

void CMessageBoxDlg::OnButton(int id)
{
    // Help never closes the box; it only forwards a help event carrying the cursor position.
    if (id == IDHELP) {
        if (m_owner) {
            CHelpRequestEvent help(IDHELP, this, QCursor::pos());
            QCoreApplication::sendEvent(m_owner, &help);
        }
        return;
    }
    // An id of 0 is ignored.
    if (id != 0)
        done(id);
}

void CMessageBoxDlg::reject()
{
    // A zero escape result leaves the box open after Escape or the close box.
    if (const int answer = GetMessageBoxEscapeResult(m_type))
        done(answer);
}

void CMessageBoxDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Raised and activated only after the base show, once the window is on screen.
    if (m_type & MB_SETFOREGROUND) {
        raise();
        activateWindow();
    }
}

} // namespace

QEvent::Type CHelpRequestEvent::EventType()
{
    // The static is initialized once, so every CHelpRequestEvent shares a single registered type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

int MessageBoxFromTemplate(QWidget* owner, const std::string& text, const std::string& caption, unsigned type)
{
    // Without a QApplication no dialog can be shown, and 0 is returned.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    CMessageBoxDlg box(owner, text, caption, type);
    return box.exec();
}
