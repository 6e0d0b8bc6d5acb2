/*
 * Gives modal dialogs an exchange between their controls and members, and routes every ending
 * through OnOK and OnCancel. On the first show, OnInitDialog runs before the buttons are looked up
 * by control ids 1 and 2, so buttons it creates are connected too. Qt's accept and reject, which
 * Escape and the close box reach, go through the same handlers, and OnOK ends the dialog only when
 * UpdateData(true) accepts every field.
 */
#include "shell/widgets/DialogBase.h"

#include "platform/UserServices.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/DataExchange.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

int CaptionFrameWidth(const QWidget& window)
{
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const int bar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    // Example: a title 200 pixels wide with a 20-pixel bar gives 200 + 4 × 20 = 280.
    return QFontMetrics(titleFont).horizontalAdvance(window.windowTitle()) + 4 * bar;
}

void WidenForWholeTitle(QWidget& window)
{
    // The width the window manager's frame adds; the client width needed is the caption width less
    // this.
    const int frame = window.frameGeometry().width() - window.geometry().width();
    const int wide = CaptionFrameWidth(window) - frame;
    // A window whose maximum width is below the needed width keeps its size.
    if (window.width() < wide && window.maximumWidth() >= wide)
        window.resize(wide, window.height());
}

CDialogBase::CDialogBase(QWidget* parent) : QDialog(parent) {}

int CDialogBase::DoModal()
{
    return exec();
}

bool CDialogBase::UpdateData(bool save)
{
    CDataExchange dx(this, save);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CDialogBase::EndDialog(int result)
{
    done(result);
}

void CDialogBase::OnInitDialog()
{
    UpdateData(false);
}

void CDialogBase::OnOK()
{
    if (UpdateData(true))
        EndDialog(IDOK);
}

void CDialogBase::OnCancel()
{
    EndDialog(IDCANCEL);
}

QHBoxLayout* CDialogBase::MakeOkCancelRow()
{
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok, IDOK);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QString::fromUtf8("Atsisakyti"), this);
    SetControlId(cancel, IDCANCEL);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

void CDialogBase::showEvent(QShowEvent* event)
{
    // The flag keeps later shows, after a hide, from reloading the controls and connecting the
    // buttons a second time.
    if (!m_initialized) {
        m_initialized = true;
        OnInitDialog();
        ConnectButtons();
    }
    QDialog::showEvent(event);
}

void CDialogBase::reject()
{
    OnCancel();
}

void CDialogBase::accept()
{
    OnOK();
}

void CDialogBase::ConnectButtons()
{
    if (auto* ok = FindControl<QAbstractButton>(this, IDOK))
        connect(ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = FindControl<QAbstractButton>(this, IDCANCEL))
        connect(cancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
}
