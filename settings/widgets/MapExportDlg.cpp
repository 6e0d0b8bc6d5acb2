/*
 * Builds and runs the map export settings dialog, whose controls are found again by the integer
 * ids given to them in BuildControls. OnInitDialog applies the resolution, scale and extent
 * choices to m_values while m_silent is set, then draws the preview once the flag is cleared.
 * Picking a combo entry refills the edits from that choice through ShowChoiceValues. Typing in an
 * edit moves its combo to the user entry and parses the text back into m_values. Each change ends
 * in UpdatePreview, which recomputes the picture and byte size texts from m_values and the view
 * snapshot. On OK, DoDataExchange also runs CheckExportValues, and EditMapExportSettings keeps the
 * accepted values for the next run.
 */
#include "settings/widgets/MapExportDlg.h"

#include "mapdoc/DrelView.h"
#include "platform/NumberText.h"
#include "platform/QtText.h"
#include "platform/UserServices.h"
#include "settings/MapExport.h"
#include "settings/widgets/SheetControls.h"
#include "shell/widgets/DataExchange.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <iterator>

namespace {

// Each control is tagged with one of these ids, and Combo, Edit, FindControl and the data exchange
// all look controls up by them.
constexpr int kColoursCombo = 1012;
constexpr int kResolutionCombo = 1021;
constexpr int kDpiEdit = 1017;
constexpr int kScaleCombo = 1022;
constexpr int kScaleEdit = 1007;
constexpr int kExtentCombo = 1024;
constexpr int kLeftEdit = 1008;
constexpr int kRightEdit = 1009;
constexpr int kBottomEdit = 1010;
constexpr int kTopEdit = 1011;
constexpr int kRowsEdit = 1018;
constexpr int kColumnsEdit = 1019;
constexpr int kGeoreferenceCheck = 1015;
constexpr int kTransparentCheck = 1016;
constexpr int kScreenRadio = 1025;
constexpr int kPrintRadio = 1026;
constexpr int kSizeText = 1059;
constexpr int kBytesText = 1060;
// The order is left, right, bottom, top, and OnEdgeTyped relies on it when it maps texts[0] to
// texts[3] onto the four fields.
constexpr int kEdges[] = {kLeftEdit, kRightEdit, kBottomEdit, kTopEdit};

// The edit that takes the focus when the values give no picture.
int FaultyControl(MapExportFault fault)
{
    // Any fault not listed here, including every other value of MapExportFault, sends the focus to
    // the dpi edit.
    switch (fault) {
    case kExportNoScale:
        return kScaleEdit;
    case kExportRightNotPastLeft:
        return kRightEdit;
    case kExportTopNotAboveBottom:
        return kTopEdit;
    case kExportTooManyColumns:
        return kColumnsEdit;
    case kExportTooManyRows:
        return kRowsEdit;
    default:
        return kDpiEdit;
    }
}

// "%.15g" keeps up to 15 significant digits and drops trailing zeros, so 25000.0 shows as "25000"
// and 0.1 as "0.1".
std::string NumberText(double value)
{
    return FormatC("%.15g", value);
}

// N is deduced from the array, so the items are added in array order and a combo index stored in
// m_values means the item at that position.
template <size_t N>
QComboBox* MakeChoiceCombo(QWidget* parent, int id, const char* const (&items)[N])
{
    auto* combo = WithId(id, new QComboBox(parent));
    for (const char* item : items)
        combo->addItem(QString::fromUtf8(item));
    return combo;
}

QLineEdit* MakeEdit(QWidget* parent, int id, int digits)
{
    auto* edit = WithId(id, new QLineEdit(parent));
    // The minimum width is that of `digits` zero characters plus 12 pixels, so the dpi edit fits
    // five digits.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(digits, QChar('0'))) + 12);
    return edit;
}

} // namespace

// m_view is a snapshot taken from the view, and m_picture is true for every layout except
// kMetafileExportLayout.
CMapExportDlg::CMapExportDlg(int layout, CDrelView& view, const CMapExportValues& values, QWidget* parent)
    : CDialogBase(parent), m_values(values), m_view(ExportViewInfo(view)), m_picture(layout != kMetafileExportLayout)
{
    BuildControls(layout);
}

void CMapExportDlg::BuildControls(int layout)
{
    SetControlId(this, layout);
    setWindowTitle(QString::fromUtf8("Žemėlapio eksportas"));

    // The combo's index, 0 or 1, is exchanged as m_values.colourIndex.
    static constexpr const char* kColours[] = {"RGB (24 bitai)", "256 spalvos (8 bitai)"};
    auto* colours = MakeChoiceCombo(this, kColoursCombo, kColours);
    auto* resolution = MakeChoiceCombo(this, kResolutionCombo, kResolutionChoices);
    auto* dpi = MakeEdit(this, kDpiEdit, 5);
    auto* scale = MakeChoiceCombo(this, kScaleCombo, kScaleChoices);
    auto* denominator = MakeEdit(this, kScaleEdit, 9);

    auto* picture = new QGridLayout;
    picture->addWidget(MakeLabel(this, 0, "&Spalvos:", colours), 0, 0);
    picture->addWidget(colours, 0, 1);
    picture->addWidget(MakeLabel(this, 0, "&Rezoliucija:", resolution), 1, 0);
    picture->addWidget(resolution, 1, 1);
    picture->addWidget(dpi, 1, 2);
    picture->addWidget(MakeLabel(this, 0, "dpi"), 1, 3);
    picture->addWidget(MakeLabel(this, 0, "&Mastelis:", scale), 2, 0);
    picture->addWidget(scale, 2, 1);
    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(MakeLabel(this, 0, "1:"));
    scaleRow->addWidget(denominator, 1);
    // The "1:" label and the denominator span columns 2 and 3, so they line up under the dpi edit
    // and its "dpi" label.
    picture->addLayout(scaleRow, 2, 2, 1, 2);
    picture->setColumnStretch(1, 1);

    auto* extentGroup = new QGroupBox(QString::fromUtf8("Eksportuojamo žemėlapio ribos"), this);
    auto* extent = new QGridLayout(extentGroup);
    auto* extentCombo = MakeChoiceCombo(extentGroup, kExtentCombo, kExtentChoices);
    extent->addWidget(extentCombo, 0, 0, 1, 4);
    // Left and right share row 1, bottom and top share row 2, each label in an even column with
    // its edit beside it, under the combo that spans all four columns.
    const struct {
        int id;
        const char* label;
        int row;
        int column;
    } edges[] = {
        {kLeftEdit, "&Kairė:", 1, 0},
        {kRightEdit, "&Dešinė:", 1, 2},
        {kBottomEdit, "&Apačia:", 2, 0},
        {kTopEdit, "&Viršus:", 2, 2},
    };
    for (const auto& edge : edges) {
        auto* edit = MakeEdit(extentGroup, edge.id, 12);
        extent->addWidget(MakeLabel(extentGroup, 0, edge.label, edit), edge.row, edge.column);
        extent->addWidget(edit, edge.row, edge.column + 1);
    }

    auto* tilesGroup = new QGroupBox(QString::fromUtf8("Žemėlapio suskaidymas"), this);
    auto* tiles = new QHBoxLayout(tilesGroup);
    auto* rows = MakeEdit(tilesGroup, kRowsEdit, 3);
    auto* columns = MakeEdit(tilesGroup, kColumnsEdit, 3);
    // Capped at twice the minimum width, so these small count edits do not stretch across the
    // group box.
    for (QLineEdit* count : {rows, columns})
        count->setMaximumWidth(count->minimumWidth() * 2);
    tiles->addWidget(MakeLabel(tilesGroup, 0, "&Eilučių:", rows));
    tiles->addWidget(rows);
    tiles->addSpacing(12);
    tiles->addWidget(MakeLabel(tilesGroup, 0, "S&tulpelių:", columns));
    tiles->addWidget(columns);
    tiles->addStretch(1);

    auto* optimise = new QHBoxLayout;
    optimise->addWidget(MakeRadio(this, kScreenRadio, "Optimizuoti &ekranui"));
    optimise->addWidget(MakeRadio(this, kPrintRadio, "Optimizuoti s&pausdinimui"));
    optimise->addStretch(1);

    auto* preview = new QGridLayout;
    preview->addWidget(MakeLabel(this, 0, "Piešinio dydis:"), 0, 0);
    QLabel* size = MakeLabel(this, kSizeText, "");
    preview->addWidget(size, 0, 1);
    preview->addWidget(MakeLabel(this, 0, "Nesuspausto failo dydis (baitais):"), 1, 0);
    preview->addWidget(MakeLabel(this, kBytesText, ""), 1, 1);
    preview->setColumnStretch(1, 1);
    // Room for the sizes a picture usually has; a longer text widens the
    // dialog, whose layout keeps it as wide as its texts.
    preview->setColumnMinimumWidth(
        1, size->fontMetrics().horizontalAdvance(QStringLiteral("99999x99999 piks. (999.9x999.9 cm)")));

    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->addLayout(picture);
    layoutBox->addWidget(extentGroup);
    layoutBox->addWidget(tilesGroup);
    layoutBox->addWidget(MakeCheck(this, kGeoreferenceCheck, "Sukurti &koordinačių failą"));
    layoutBox->addWidget(MakeCheck(this, kTransparentCheck, "Peršviečiamas &fonas"));
    layoutBox->addLayout(optimise);
    layoutBox->addLayout(preview);
    layoutBox->addLayout(MakeOkCancelRow());

    connect(resolution, &QComboBox::activated, this, &CMapExportDlg::OnResolutionChoice);
    connect(scale, &QComboBox::activated, this, &CMapExportDlg::OnScaleChoice);
    connect(extentCombo, &QComboBox::activated, this, &CMapExportDlg::OnExtentChoice);
    // The colour choice changes no edit; UpdatePreview reads it straight from the combo.
    connect(colours, &QComboBox::activated, this, [this] { UpdatePreview(); });
    connect(dpi, &QLineEdit::textEdited, this, [this] { OnDpiTyped(); });
    connect(denominator, &QLineEdit::textEdited, this, [this] { OnScaleTyped(); });
    // All four edges share one handler, which rereads all of them whenever any one changes.
    for (const int id : kEdges)
        connect(Edit(id), &QLineEdit::textEdited, this, [this] { OnEdgeTyped(); });
    for (const int id : {kRowsEdit, kColumnsEdit})
        connect(Edit(id), &QLineEdit::textEdited, this, [this] { UpdatePreview(); });
}

QComboBox* CMapExportDlg::Combo(int id) const
{
    return FindControl<QComboBox>(this, id);
}

QLineEdit* CMapExportDlg::Edit(int id) const
{
    return FindControl<QLineEdit>(this, id);
}

void CMapExportDlg::SetEditText(int id, const std::string& text)
{
    // An unknown id is ignored.
    if (QLineEdit* edit = Edit(id))
        edit->setText(ToQString(text));
}

std::string CMapExportDlg::EditText(int id) const
{
    const QLineEdit* edit = Edit(id);
    // An unknown id gives an empty string. Surrounding spaces are trimmed, so text made only of
    // spaces also counts as empty.
    return edit ? FromQString(edit->text().trimmed()) : std::string();
}

void CMapExportDlg::OnInitDialog()
{
    // While set, every handler and UpdatePreview returns at once, so the base initialisation can
    // fill the controls without them reacting.
    m_silent = true;
    ApplyResolutionChoice(m_values, m_view);
    ApplyScaleChoice(m_values, m_view);
    ApplyExtentChoice(m_values, m_view);
    CDialogBase::OnInitDialog();
    m_silent = false;
    // This has to follow the reset, because UpdatePreview does nothing while m_silent is set.
    UpdatePreview();
}

void CMapExportDlg::DoDataExchange(CDataExchange& dx)
{
    dx.ComboIndex(kColoursCombo, m_values.colourIndex);
    dx.ComboIndex(kResolutionCombo, m_values.resolutionChoice);
    // dpi is unsigned but the exchange works on an int, so it is capped at kMostDpi before the
    // cast. A negative result is then held at 0 on the way back.
    int dpi = static_cast<int>(std::min<unsigned>(m_values.dpi, kMostDpi));
    dx.Int(kDpiEdit, dpi, 1, kMostDpi);
    m_values.dpi = static_cast<unsigned>(std::max(dpi, 0));
    dx.ComboIndex(kScaleCombo, m_values.scaleChoice);
    dx.Real(kScaleEdit, m_values.scale);
    dx.ComboIndex(kExtentCombo, m_values.extentChoice);
    dx.Real(kLeftEdit, m_values.left);
    dx.Real(kRightEdit, m_values.right);
    dx.Real(kBottomEdit, m_values.bottom);
    dx.Real(kTopEdit, m_values.top);
    dx.Int(kRowsEdit, m_values.rows, 1, kMostTiles);
    dx.Int(kColumnsEdit, m_values.columns, 1, kMostTiles);
    dx.Check(kGeoreferenceCheck, m_values.georeference);
    dx.Check(kTransparentCheck, m_values.transparent);
    dx.Radio({kScreenRadio, kPrintRadio}, m_values.optimisation);
    // The cross-field check runs only when saving, and only after every field above has parsed
    // within its range.
    if (!dx.IsSaving() || dx.Failed())
        return;
    // Nothing is written for a picture the preview cannot show.
    const CExportValuesCheck check = CheckExportValues(m_values, m_view, m_picture);
    // The failure carries the check's message and puts the focus on the edit that FaultyControl
    // picks for the fault.
    if (check.fault != kExportValuesFine)
        dx.Fail(Edit(FaultyControl(check.fault)), check.message);
}

void CMapExportDlg::ShowChoiceValues()
{
    // The flag brackets the edit writes so that no handler reacts to text the dialog sets itself.
    m_silent = true;
    SetEditText(kDpiEdit, std::to_string(m_values.dpi));
    SetEditText(kScaleEdit, NumberText(m_values.scale));
    SetEditText(kLeftEdit, NumberText(m_values.left));
    SetEditText(kRightEdit, NumberText(m_values.right));
    SetEditText(kBottomEdit, NumberText(m_values.bottom));
    SetEditText(kTopEdit, NumberText(m_values.top));
    m_silent = false;
}

// Each choice handler stores the index, lets the rules recompute the values it governs from the
// view, shows them, and refreshes the preview.
void CMapExportDlg::OnResolutionChoice(int index)
{
    if (m_silent)
        return;
    m_values.resolutionChoice = index;
    ApplyResolutionChoice(m_values, m_view);
    ShowChoiceValues();
    UpdatePreview();
}

void CMapExportDlg::OnScaleChoice(int index)
{
    if (m_silent)
        return;
    m_values.scaleChoice = index;
    ApplyScaleChoice(m_values, m_view);
    ShowChoiceValues();
    UpdatePreview();
}

void CMapExportDlg::OnExtentChoice(int index)
{
    if (m_silent)
        return;
    m_values.extentChoice = index;
    ApplyExtentChoice(m_values, m_view);
    ShowChoiceValues();
    UpdatePreview();
}

void CMapExportDlg::OnDpiTyped()
{
    if (m_silent)
        return;
    // setCurrentIndex is not a user activation, so OnResolutionChoice does not run and the typed
    // dpi is not overwritten. The text is held to 0..kMostDpi, so "-5" stores 0.
    Combo(kResolutionCombo)->setCurrentIndex(kUserResolution);
    m_values.resolutionChoice = kUserResolution;
    m_values.dpi = static_cast<unsigned>(std::clamp(AtoiC(EditText(kDpiEdit)), 0, kMostDpi));
    UpdatePreview();
}

void CMapExportDlg::OnScaleTyped()
{
    if (m_silent)
        return;
    Combo(kScaleCombo)->setCurrentIndex(kUserScale);
    m_values.scaleChoice = kUserScale;
    const std::string text = EditText(kScaleEdit);
    // An empty edit keeps the last scale and skips the preview, although the combo has already
    // moved to the user entry.
    if (text.empty())
        return;
    m_values.scale = AtofC(text);
    UpdatePreview();
}

void CMapExportDlg::OnEdgeTyped()
{
    if (m_silent)
        return;
    Combo(kExtentCombo)->setCurrentIndex(kUserExtent);
    m_values.extentChoice = kUserExtent;
    // If any edge is empty, the handler returns before any field changes, so a half-typed extent
    // keeps the last complete four values.
    std::string texts[std::size(kEdges)];
    for (size_t i = 0; i < std::size(kEdges); ++i)
        if ((texts[i] = EditText(kEdges[i])).empty())
            return;
    m_values.left = AtofC(texts[0]);
    m_values.right = AtofC(texts[1]);
    m_values.bottom = AtofC(texts[2]);
    m_values.top = AtofC(texts[3]);
    UpdatePreview();
}

void CMapExportDlg::UpdatePreview()
{
    if (m_silent)
        return;
    m_values.colourIndex = Combo(kColoursCombo)->currentIndex();
    // The counts are stored unclamped for the preview. The 1..kMostTiles range is enforced only by
    // DoDataExchange on OK.
    m_values.rows = AtoiC(EditText(kRowsEdit));
    m_values.columns = AtoiC(EditText(kColumnsEdit));
    const CExportPreview preview = ComputeExportPreview(m_values, m_view);
    if (auto* size = FindControl<QLabel>(this, kSizeText))
        size->setText(ToQString(preview.sizeText));
    if (auto* bytes = FindControl<QLabel>(this, kBytesText))
        bytes->setText(ToQString(preview.bytesText));
}

bool EditMapExportSettings(int layout, CDrelView& view, CExportSettings& settings)
{
    CMapExportDlg dialog(layout, view, LastMapExportValues(), QApplication::activeWindow());
    if (dialog.DoModal() != IDOK)
        return false;
    // The values are kept only on OK, so cancelling leaves the previous run's values in place.
    LastMapExportValues() = dialog.GetValues();
    settings = ExportSettingsFrom(dialog.GetValues(), dialog.GetViewInfo());
    return true;
}
