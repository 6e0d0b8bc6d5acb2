/*
 * A property page that edits a point symbol drawn from a picture file: the file, the anchor point,
 * a transparent colour and the size. Edits go into m_style, the page's own style, and Changed
 * passes every change to the symbol sheet. RefreshPicturePage and the other point symbol rules
 * decide what each control shows or enables. m_writing counts the page's own writes to its edits,
 * so their textChanged handlers skip text the page set itself. SetPickMode keeps the two pick
 * buttons and the picture's cursor in the same mode.
 */
#include "settings/widgets/DlgSymbPicture.h"

#include "platform/Icon.h"
#include "platform/NumberText.h"
#include "platform/QtText.h"
#include "platform/Strings.h"
#include "render/Picture.h"
#include "settings/PointSymbolRules.h"
#include "settings/widgets/DlgSymbols.h"
#include "settings/widgets/SheetControls.h"
#include "settings/widgets/SpinButton.h"
#include "shell/widgets/ColorButton.h"
#include "shell/widgets/DlgItems.h"
#include "shell/widgets/FilePrompt.h"
#include "shell/widgets/PictureCtrl.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// Control ids, used by EnableDlgItem, ShowDlgItem and FindControl to reach the controls.
constexpr int kFileEdit = 1005;
constexpr int kScaledCheck = 1009;
constexpr int kBaseScaleEdit = 1010;
constexpr int kBrowseButton = 1015;
constexpr int kPictureWindow = 1017;
constexpr int kSizeEdit = 1026;
constexpr int kCentreButton = 1027;
constexpr int kSizeSpin = 1030;
constexpr int kColourSample = 1031;
constexpr int kSizeGroup = 1033;
constexpr int kPercentLabel = 1034;
constexpr int kBaseScaleLabel = 1035;
constexpr int kAnchorXEdit = 1036;
constexpr int kAnchorYEdit = 1037;
constexpr int kAnchorXSpin = 1038;
constexpr int kAnchorYSpin = 1039;
constexpr int kColourButton = 1066;
constexpr int kTransparentCheck = 1071;
// Resource ids: the file filter text, then the icons of the anchor and colour pick buttons.
constexpr int kPicturesFilter = 110;
constexpr int kAnchorIcon = 137;
constexpr int kColourIcon = 139;

// Enabled together by state.anchor, including the anchor pick button.
constexpr int kAnchorControls[] = {kAnchorXEdit, kAnchorYEdit, kAnchorXSpin, kAnchorYSpin, kCentreButton,
                                   kAnchorPickButton};
// Shown or hidden together by state.transparency.
constexpr int kTransparencyControls[] = {kColourSample, kTransparentCheck, kColourButton, kTransparentPickButton};
// The group last, so a focused control in it passes the focus on first.
constexpr int kSizeControls[] = {kSizeEdit,       kSizeSpin,      kPercentLabel, kScaledCheck,
                                 kBaseScaleLabel, kBaseScaleEdit, kSizeGroup};

QIcon ResourceIcon(int id)
{
    CIcon icon;
    // An icon that fails to load gives an empty QIcon, so the button has no image.
    return icon.LoadResource(id) ? QIcon(QPixmap::fromImage(*icon.Image())) : QIcon();
}

// A pick button shows only its icon, with the text as its tooltip and accessible name. Its checked
// state follows m_pickMode.
QPushButton* MakePickButton(QWidget* parent, int id, int icon, const char* text)
{
    auto* button = MakeButton(parent, id, "");
    button->setIcon(ResourceIcon(icon));
    button->setToolTip(QString::fromUtf8(text));
    button->setAccessibleName(QString::fromUtf8(text));
    button->setCheckable(true);
    return button;
}

// The percentage spin: 10 a step, never below 0.
class CPercentSpin : public CSpinButton {
public:
    CPercentSpin(QLineEdit* buddy, QWidget* parent) : CSpinButton(buddy, 0, 0, parent) {}
    // The buddy's text is parsed as a percentage and stepped by StepPercent. The text is rewritten
    // only when stepping succeeds, so unreadable text stays as typed.
    void Step(int steps) override
    {
        int32_t size = 0;
        if (StepPercent(FromQString(Buddy()->text()), steps, size))
            Buddy()->setText(ToQString(PercentText(size)));
    }
};

} // namespace

// m_style starts from the default picture style until a file is chosen. The page's id lets the
// sheet find it.
CDlgSymbPicture::CDlgSymbPicture() : CPropertyPage("Pie\xF0inys"), m_style(DefaultPictureStyle())
{
    SetControlId(this, kDialogId);
}

void CDlgSymbPicture::OnInitDialog()
{
    m_file = WithId(kFileEdit, new QLineEdit(this));
    m_file->setReadOnly(true);
    auto* browse = MakeButton(this, kBrowseButton, "Fai&lai...");
    m_picture = WithId(kPictureWindow, new CPictureCtrl(this));
    m_picture->setMinimumSize(200, 150);
    // While a pick mode is on, a click on the picture reports either a point or a colour.
    m_picture->SetPointPicked([this](CPoint point) { SetAnchor(point); });
    m_picture->SetColourPicked([this](COLORREF colour) { SetTransparentColor(colour); });

    // The edits are wide enough for six digits plus room for the frame.
    const int digits = fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12;
    CSpinButton* anchorSpins[2];
    const int edits[2] = {kAnchorXEdit, kAnchorYEdit}, spins[2] = {kAnchorXSpin, kAnchorYSpin};
    for (int i = 0; i < 2; ++i) {
        m_anchor[i] = WithId(edits[i], new QLineEdit(this));
        m_anchor[i]->setFixedWidth(digits);
        // The anchor spins start with a range of 0; Refresh sets it to the picture's size.
        anchorSpins[i] = WithId(spins[i], new CSpinButton(m_anchor[i], 0, 0, this));
    }
    auto* centre = MakeButton(this, kCentreButton, "centre");
    m_anchorPick = MakePickButton(this, kAnchorPickButton, kAnchorIcon, "Pririšimo tašką nurodyti piešinyje");
    m_colourPick = MakePickButton(this, kTransparentPickButton, kColourIcon, "Peršviečiamą spalvą nurodyti piešinyje");
    auto* transparent = MakeCheck(this, kTransparentCheck, "&Peršviečiama spalva:");
    m_colour = WithId(kColourButton, new CColorButton(this));
    m_colour->SetDefaultText({});
    m_colour->setText(QStringLiteral("..."));
    m_colourSample = WithId(kColourSample, new QLabel(this));
    m_colourSample->setFixedSize(24, 20);
    m_colourSample->setFrameShape(QFrame::Box);
    m_colourSample->setAutoFillBackground(true);

    auto* sizeGroup = WithId(kSizeGroup, new QGroupBox(QString::fromUtf8("Dydis"), this));
    m_size = WithId(kSizeEdit, new QLineEdit(sizeGroup));
    m_size->setFixedWidth(digits + 10);
    auto* sizeSpin = WithId(kSizeSpin, new CPercentSpin(m_size, sizeGroup));
    auto* scaled = MakeCheck(sizeGroup, kScaledCheck, "Priklauso nuo &mastelio");
    m_baseScale = WithId(kBaseScaleEdit, new QLineEdit(sizeGroup));
    auto* sizeRows = new QGridLayout(sizeGroup);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(0);
    sizeRow->addWidget(m_size);
    sizeRow->addWidget(sizeSpin);
    sizeRow->addWidget(MakeLabel(sizeGroup, kPercentLabel, " %"));
    sizeRow->addStretch();
    sizeRows->addLayout(sizeRow, 0, 0, 1, 2);
    sizeRows->addWidget(scaled, 1, 0, 1, 2);
    sizeRows->addWidget(MakeLabel(sizeGroup, kBaseScaleLabel, "B&azinis mast.:", m_baseScale), 2, 0);
    sizeRows->addWidget(m_baseScale, 2, 1);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(MakeLabel(this, 0, "&Failo vardas:", m_file));
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);

    auto* anchorRow = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        anchorRow->addWidget(MakeLabel(this, 0, i == 0 ? "&X:" : "&Y:", m_anchor[i]));
        auto* pair = new QHBoxLayout;
        pair->setSpacing(0);
        pair->addWidget(m_anchor[i]);
        pair->addWidget(anchorSpins[i]);
        anchorRow->addLayout(pair);
    }
    anchorRow->addWidget(centre);
    anchorRow->addWidget(m_anchorPick);
    anchorRow->addStretch();

    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(transparent);
    colourRow->addWidget(m_colour);
    colourRow->addWidget(m_colourSample);
    colourRow->addWidget(m_colourPick);
    colourRow->addStretch();

    auto* right = new QVBoxLayout;
    right->addWidget(sizeGroup);
    right->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(m_picture, 1);
    body->addLayout(right);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addLayout(anchorRow);
    layout->addLayout(colourRow);
    layout->addLayout(body, 1);

    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    for (int i = 0; i < 2; ++i) {
        // Skipped during the page's own writes and while no picture is loaded. HeldAnchor keeps
        // the typed value inside the picture's side on that axis.
        connect(m_anchor[i], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            if (m_writing || !m_picture->IsLoaded())
                return;
            const CSize size = m_picture->GetPicture().GetSize();
            const int16_t value = HeldAnchor(AtoiC(FromQString(text)), i == 0 ? size.cx : size.cy);
            (i == 0 ? m_style.anchorX : m_style.anchorY) = value;
            Changed();
        });
        // What was kept inside the picture shows once the edit is left.
        connect(m_anchor[i], &QLineEdit::editingFinished, this, [this] { WriteAnchor(); });
    }
    // Centres the anchor on the loaded picture's size. With no picture, nothing happens.
    connect(centre, &QPushButton::clicked, this, [this] {
        if (!m_picture->IsLoaded())
            return;
        CentreAnchor(m_style, m_picture->GetPicture().GetSize());
        WriteAnchor();
        Changed();
    });
    // PickModeAfter works out the new mode from the current one, the button and its state.
    // SetPickMode then sets both buttons to match.
    connect(m_anchorPick, &QPushButton::toggled, this, [this](bool on) {
        SetPickMode(PickModeAfter(m_pickMode, kAnchorPickButton, on));
    });
    connect(m_colourPick, &QPushButton::toggled, this, [this](bool on) {
        SetPickMode(PickModeAfter(m_pickMode, kTransparentPickButton, on));
    });
    // The rule may end a colour pick in progress, so the mode is passed in and written back
    // through SetPickMode. Refresh then shows or clears the colour.
    connect(transparent, &QCheckBox::clicked, this, [this](bool on) {
        int mode = m_pickMode;
        ::SetTransparentColour(m_style, on, mode);
        SetPickMode(mode);
        Refresh(false);
    });
    // Only a final selection sets the colour; other notifications are ignored.
    m_colour->SetNotify([this](int notification, COLORREF colour, int) {
        if (notification == CColorButton::kSelEndOk)
            SetTransparentColor(colour);
    });
    // Only text that reads as a percentage changes the size. Other text leaves the style's size as
    // it was.
    connect(m_size, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_writing && ReadPercent(FromQString(text), m_style.size))
            Changed();
    });
    // The base scale edit is filled under m_writing, and the reference scale is then read back
    // from its text, so the style holds the number exactly as shown.
    connect(scaled, &QCheckBox::clicked, this, [this](bool on) {
        SetScalesWithMap(m_style, on);
        ++m_writing;
        m_baseScale->setText(QString::number(ShownBaseScale(m_style)));
        --m_writing;
        m_style.referenceScale = AtoiC(FromQString(m_baseScale->text()));
        Refresh(false);
    });
    connect(m_baseScale, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_writing)
            return;
        m_style.referenceScale = AtoiC(FromQString(text));
        Changed();
    });

    // Loads the picture named by the style before the base class finishes initialising the page.
    Refresh(true);
    CPropertyPage::OnInitDialog();
}

void CDlgSymbPicture::OnSetActive()
{
    CPropertyPage::OnSetActive();
    // Each time the page becomes active, the sheet is shown this page's style again.
    Changed();
}

void CDlgSymbPicture::Changed()
{
    ShowInSymbolSheet(*this, m_style);
}

void CDlgSymbPicture::Refresh(bool load)
{
    // m_writing stays raised until the controls are filled, so no textChanged handler reads them
    // back. WriteAnchor and Changed run after it is lowered.
    ++m_writing;
    const std::string name = m_style.GetName();
    m_file->setText(ToQString(name));
    if (load)
        m_picture->SetPicture(name);
    const CPicture& picture = m_picture->GetPicture();
    const bool loaded = m_picture->IsLoaded();
    const CPicturePageState state =
        RefreshPicturePage(m_style, loaded, picture.GetKind(), picture.GetPictureType(), picture.GetSize());

    for (const int id : kAnchorControls)
        EnableDlgItem(this, id, state.anchor);
    FindControl<CSpinButton>(this, kAnchorXSpin)->SetRange(0, state.anchorWidth);
    FindControl<CSpinButton>(this, kAnchorYSpin)->SetRange(0, state.anchorHeight);

    // Hiding the transparency controls also ends a colour pick in progress.
    if (!state.transparency) {
        FindControl<QCheckBox>(this, kTransparentCheck)->setChecked(false);
        SetPickMode(PickModeAfter(m_pickMode, kTransparentPickButton, false));
    }
    for (const int id : kTransparencyControls)
        ShowDlgItem(this, id, state.transparency);
    FindControl<QCheckBox>(this, kTransparentCheck)->setChecked(state.transparentColourShown);
    EnableDlgItem(this, kTransparentPickButton, state.transparentPick);
    EnableDlgItem(this, kColourButton, state.transparentPick);
    // A colour pick that can no longer be made is ended, as is one whose controls are hidden.
    if (!state.transparentPick)
        SetPickMode(PickModeAfter(m_pickMode, kTransparentPickButton, false));
    // The sample keeps the page's palette unless a transparent colour is shown.
    QPalette sample = palette();
    if (state.transparentColourShown) {
        const COLORREF c = m_style.color;
        sample.setColor(QPalette::Window, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        m_colour->SetColor(c);
    }
    m_colourSample->setPalette(sample);

    for (const int id : kSizeControls)
        ShowDlgItem(this, id, state.size);
    EnableDlgItem(this, kBaseScaleEdit, state.baseScale);
    FindControl<QCheckBox>(this, kScaledCheck)->setChecked((m_style.options & CPointStyle::kScalesWithMap) != 0);
    m_size->setText(ToQString(PercentText(m_style.size)));
    m_baseScale->setText(QString::number(ShownBaseScale(m_style)));
    --m_writing;
    WriteAnchor();
    Changed();
}

void CDlgSymbPicture::WriteAnchor()
{
    // Raised so that the anchor handlers do not take these numbers as typed input.
    ++m_writing;
    m_anchor[0]->setText(QString::number(m_style.anchorX));
    m_anchor[1]->setText(QString::number(m_style.anchorY));
    --m_writing;
}

void CDlgSymbPicture::SetPickMode(int mode)
{
    m_pickMode = mode;
    // The blockers stop setChecked from firing the toggled handlers again while the buttons are
    // set to match the mode.
    const QSignalBlocker quietAnchor(m_anchorPick), quietColour(m_colourPick);
    m_anchorPick->setChecked(mode == kAnchorPickButton);
    m_colourPick->setChecked(mode == kTransparentPickButton);
    m_picture->SetPickCursor(mode);
}

// The style gets the path, along with the picture's size, or an empty size when nothing loaded.
// The picture is already loaded here, so Refresh does not load it again.
void CDlgSymbPicture::SetPictureFile(const std::string& path)
{
    // A picture read but not shown (floating-point samples, say) is told
    // why, rather than left an empty box.
    if (!m_picture->SetPicture(path) && !m_picture->GetPicture().GetUnshowableReason().empty())
        ShowUnshowablePicture(path, m_picture->GetPicture().GetUnshowableReason());
    ::SetPictureFile(m_style, path, m_picture->IsLoaded() ? m_picture->GetPicture().GetSize() : CSize());
    Refresh(false);
}

void CDlgSymbPicture::SetAnchor(CPoint point)
{
    // With no picture loaded, a pick gives no anchor. Each axis is held inside the picture's size.
    if (!m_picture->IsLoaded())
        return;
    const CSize size = m_picture->GetPicture().GetSize();
    m_style.anchorX = HeldAnchor(point.x, size.cx);
    m_style.anchorY = HeldAnchor(point.y, size.cy);
    WriteAnchor();
    Changed();
}

void CDlgSymbPicture::SetTransparentColor(COLORREF colour)
{
    m_style.color = colour;
    // Refresh redraws the sample and sets the colour on the colour button.
    Refresh(false);
}

void CDlgSymbPicture::OnBrowse()
{
    // The prompt starts from the current file name. When it is cancelled, nothing changes.
    std::string path = m_style.GetName();
    CQtFilePrompt prompt;
    if (prompt.PromptFileName(path, true, LoadString(kPicturesFilter), {}))
        SetPictureFile(path);
}
