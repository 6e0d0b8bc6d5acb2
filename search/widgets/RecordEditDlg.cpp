/*
 * Runs the record form: a dialog that first lets the address-entry step handle a record and
 * otherwise shows one labelled row per field in a panel scrolled by whole rows.
 * CRecordEditDlg::DoModal checks the table and record, tries EditAddressRecord when a document and
 * layer are set, then BuildRows makes the labels, line edits and memo buttons and passes them to
 * CRecordFormPanel::SetRows, which moves them into its viewport and filters their events. The
 * panel turns navigation keys into RecordForm::MoveFocus moves and passes the focus to Save or
 * Cancel at its ends, while the dialog's filter on those buttons sends it back into the rows. OnOK
 * gathers each row's flag and text for RecordForm::Save.
 */
#include "search/widgets/RecordEditDlg.h"

#include "core/DbfTable.h"
#include "platform/QtText.h"
#include "platform/Strings.h"
#include "platform/UserServices.h"
#include "search/RecordForm.h"
#include "search/widgets/AddressEntryDlg.h"
#include "search/widgets/MemoEditDlg.h"
#include "shell/widgets/ControlIds.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

// A string resource id that LoadString turns into the memo buttons' caption; the label and edit
// widths below are counted in widths of the letter 'x', kGap in pixels.
constexpr int kMemoButtonText = 3024;
// Labels are cut to at most this many character widths; edits always get the full edit width, memo
// buttons less when their size hint is smaller.
constexpr int kLabelCharacters = 24;
constexpr int kEditCharacters = 36;
// Pixels before the label, between label and control, and after the control, so the viewport is 3
// * kGap + label width + edit width wide.
constexpr int kGap = 4;

// The form's key of a key press; false for other keys.
bool FormKey(const QKeyEvent& key, RecordForm::Key& formKey)
{
    // The keypad modifier is dropped so arrows and page keys on the numeric keypad count as plain
    // keys.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    switch (key.key()) {
    case Qt::Key_Tab:
        // With Shift held, Tab is Backtab whatever other modifiers are down; without Shift, Tab
        // with Ctrl or Alt sets the key but returns false, so it is not a form key.
        if (modifiers & Qt::ShiftModifier) {
            formKey = RecordForm::Key::kBacktab;
            return true;
        }
        formKey = RecordForm::Key::kTab;
        return modifiers == Qt::NoModifier;
    // Key_Backtab is taken with any modifiers, like the Shift branch above.
    case Qt::Key_Backtab: formKey = RecordForm::Key::kBacktab; return true;
    // Arrows and page keys count only without modifiers, so Shift+Up and the like still reach the
    // edit box.
    case Qt::Key_Up: formKey = RecordForm::Key::kUp; return modifiers == Qt::NoModifier;
    case Qt::Key_Down: formKey = RecordForm::Key::kDown; return modifiers == Qt::NoModifier;
    case Qt::Key_PageUp: formKey = RecordForm::Key::kPageUp; return modifiers == Qt::NoModifier;
    case Qt::Key_PageDown: formKey = RecordForm::Key::kPageDown; return modifiers == Qt::NoModifier;
    default: return false;
    }
}

} // namespace

// ------------------------------------------------------------ panel

CRecordFormPanel::CRecordFormPanel(QWidget* parent)
    : QFrame(parent), m_viewport(new QWidget(this)), m_bar(new QScrollBar(Qt::Vertical, this))
{
    // The scroll bar's value is the index of the first shown row; every change of it places the
    // rows again through PlaceRows.
    SetControlId(this, kPanelId);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* layout = new QHBoxLayout(this);
    // Margins equal to the frame width keep the viewport and bar inside the sunken frame.
    layout->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
    layout->setSpacing(0);
    layout->addWidget(m_viewport);
    layout->addWidget(m_bar);
    // Scrolling is counted in rows, so one arrow click of the bar moves by one row.
    m_bar->setSingleStep(1);
    connect(m_bar, &QScrollBar::valueChanged, this, [this] { PlaceRows(); });
}

// The panel takes the rows; their widgets are made as children of the dialog and are reparented
// into the viewport here.
void CRecordFormPanel::SetRows(std::vector<Row> rows, int rowHeight, int visibleRows, int labelWidth, int editWidth)
{
    m_rows = std::move(rows);
    // Clamped to at least 1 so a zero or negative height still gives each row its own position.
    m_rowHeight = std::max(rowHeight, 1);
    m_visible = visibleRows;
    const int count = static_cast<int>(m_rows.size());
    for (int r = 0; r < count; ++r) {
        Row& row = m_rows[static_cast<size_t>(r)];
        // RowControl reads m_rows, so the rows must be moved in before this loop.
        QWidget* control = RowControl(r);
        row.label->setParent(m_viewport);
        row.label->setGeometry(kGap, 0, labelWidth, m_rowHeight);
        control->setParent(m_viewport);
        // A memo button is as wide as its hint plus two gaps, never wider than the edits: with
        // editWidth 252 and a hint of 80 it gets 88.
        const int width = row.memo ? std::min(editWidth, row.memo->sizeHint().width() + 2 * kGap) : editWidth;
        control->setGeometry(2 * kGap + labelWidth, 0, width, m_rowHeight);
        // The panel watches every control to scroll on focus-in and to take the navigation keys in
        // eventFilter.
        control->installEventFilter(this);
    }
    // The viewport is exactly m_visible rows tall; rows above or below it are placed outside its
    // area and clipped. With labelWidth 100 and editWidth 252 it is 364 pixels wide.
    m_viewport->setFixedSize(3 * kGap + labelWidth + editWidth, m_visible * m_rowHeight);
    // The page step equals the visible rows, so a click in the bar's track moves by a screenful.
    m_bar->setRange(0, RecordForm::ScrollMax(count, m_visible));
    m_bar->setPageStep(m_visible);
    // When every row fits, ScrollMax leaves the maximum at 0 and the bar is hidden.
    m_bar->setVisible(m_bar->maximum() > 0);
    PlaceRows();
}

int CRecordFormPanel::GetScroll() const
{
    return m_bar->value();
}

void CRecordFormPanel::SetScroll(int scroll)
{
    // The value is clamped by RecordForm::ClampScroll before it reaches the bar; the rows move
    // only when the value actually changes.
    m_bar->setValue(RecordForm::ClampScroll(scroll, static_cast<int>(m_rows.size()), m_visible));
}

QWidget* CRecordFormPanel::RowControl(int row) const
{
    // Out-of-range rows, including -1 and any row of an empty panel, give null.
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return nullptr;
    const Row& r = m_rows[static_cast<size_t>(row)];
    // A memo row has no edit, so its button is returned.
    return r.edit ? static_cast<QWidget*>(r.edit) : static_cast<QWidget*>(r.memo);
}

void CRecordFormPanel::FocusRow(int row, Qt::FocusReason reason)
{
    QWidget* control = RowControl(row);
    // Rows that do not exist are ignored, so callers may pass 0 or the last index of an empty
    // panel.
    if (!control)
        return;
    // Scrolled first so the control is already inside the viewport when it takes the focus and the
    // FocusIn filter finds nothing to move.
    SetScroll(RecordForm::ScrollToShow(GetScroll(), row, static_cast<int>(m_rows.size()), m_visible));
    control->setFocus(reason);
    // Only Tab and Shift+Tab select the whole text; focus by arrows or clicks keeps the cursor
    // where Qt puts it.
    if (auto* edit = qobject_cast<QLineEdit*>(control);
        edit && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
        edit->selectAll();
}

void CRecordFormPanel::SetNeighbours(QWidget* next, QWidget* previous)
{
    // When a neighbour is null, a key that would leave the panel on that side is still swallowed
    // and the focus stays.
    m_next = next;
    m_previous = previous;
}

int CRecordFormPanel::RowOf(const QObject* control) const
{
    // A linear search; the panel itself and any other watched object give -1.
    for (int r = 0, count = static_cast<int>(m_rows.size()); r < count; ++r)
        if (RowControl(r) == control)
            return r;
    return -1;
}

void CRecordFormPanel::PlaceRows()
{
    const int scroll = GetScroll();
    for (int r = 0, count = static_cast<int>(m_rows.size()); r < count; ++r) {
        // With scroll 3 and row height 20, row 5 sits at y 40 and row 0 at -60, above the
        // viewport.
        const int y = (r - scroll) * m_rowHeight;
        Row& row = m_rows[static_cast<size_t>(r)];
        // The x positions set in SetRows are kept; only the height changes.
        row.label->move(row.label->x(), y);
        QWidget* control = RowControl(r);
        control->move(control->x(), y);
    }
}

bool CRecordFormPanel::eventFilter(QObject* watched, QEvent* event)
{
    const int row = RowOf(watched);
    // Events of objects that are not row controls go to the base filter.
    if (row < 0)
        return QFrame::eventFilter(watched, event);
    const int count = static_cast<int>(m_rows.size());
    // A row focused by a click or from elsewhere is scrolled into view; false lets the control
    // still get the event.
    if (event->type() == QEvent::FocusIn) {
        SetScroll(RecordForm::ScrollToShow(GetScroll(), row, count, m_visible));
        return false;
    }
    RecordForm::Key key;
    // Other events and other keys pass on to the control untouched.
    if (event->type() != QEvent::KeyPress || !FormKey(*static_cast<QKeyEvent*>(event), key))
        return false;
    // MoveFocus decides from the key, the row, the row count, the visible rows and the scroll
    // whether the focus leaves the panel or which row and scroll it goes to.
    const RecordForm::Move move = RecordForm::MoveFocus(key, row, count, m_visible, GetScroll());
    switch (move.kind) {
    case RecordForm::Move::kNextControl:
        if (m_next)
            m_next->setFocus(Qt::TabFocusReason);
        break;
    case RecordForm::Move::kPreviousControl:
        if (m_previous)
            m_previous->setFocus(Qt::BacktabFocusReason);
        break;
    case RecordForm::Move::kRow: {
        // The scroll is set before FocusRow, whose own ScrollToShow then finds the target already
        // shown.
        SetScroll(move.scroll);
        const bool tab = key == RecordForm::Key::kTab || key == RecordForm::Key::kBacktab;
        FocusRow(move.row, tab ? (key == RecordForm::Key::kTab ? Qt::TabFocusReason : Qt::BacktabFocusReason)
                               : Qt::OtherFocusReason);
        break;
    }
    }
    // Every form key is consumed, also when the neighbour it would go to is null.
    return true;
}

void CRecordFormPanel::wheelEvent(QWheelEvent* event)
{
    // The wheel is handed to the scroll bar at once, so it scrolls by whole rows like the bar.
    QCoreApplication::sendEvent(m_bar, event);
}

// ------------------------------------------------------------ dialog

CRecordEditDlg::CRecordEditDlg(CDbfTable* table, int record, CDrelDoc* document, CLayer* layer, QWidget* parent)
    : CDialogBase(parent), m_table(table), m_record(record), m_document(document), m_layer(layer),
      m_panel(new CRecordFormPanel(this)), m_save(new QPushButton(QString::fromUtf8("Išsaugoti"), this)),
      m_cancel(new QPushButton(QString::fromUtf8("Atsisakyti"), this))
{
    SetControlId(this, kDialogId);
    setWindowTitle(QString::fromUtf8("Informacijos redagavimas"));
    SetControlId(m_save, kSaveButton);
    SetControlId(m_cancel, kCancelButton);
    m_save->setDefault(true);
    // Its own filter on both buttons lets Shift+Tab on Save and Tab on Cancel go back into the
    // rows.
    m_save->installEventFilter(this);
    m_cancel->installEventFilter(this);
    // Tab past the last row goes to Save and Shift+Tab before the first to Cancel, closing the
    // focus cycle with eventFilter below.
    m_panel->SetNeighbours(m_save, m_cancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_panel);
    layout->addLayout(buttons);
    // The dialog takes its size from the panel's fixed viewport and the button row, and cannot be
    // resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int CRecordEditDlg::DoModal()
{
    // Without an open table, or when the given record cannot be reached, it ends with IDCANCEL
    // unshown; record -1 keeps the current one.
    if (!m_table || !m_table->IsOpen())
        return IDCANCEL;
    if (m_record >= 0 && !m_table->GoToRecord(m_record))
        return IDCANCEL;
    if (m_document && m_layer) {
        // A copy of the set prompt; with none, the default runs RunAddressEntry over this dialog's
        // parent.
        CAddressEntryPrompt prompt = m_addressPrompt;
        if (!prompt)
            prompt = [this](CAddressEntryValues& values, CLayer& streets, CDrelDoc& document) {
                return RunAddressEntry(values, streets, document, parentWidget());
            };
        // A record handled whole needs no form, unless writing it failed:
        // then the form keeps what was set for another try.
        if (EditAddressRecord(*m_table, *m_document, *m_layer, prompt) == kRecordHandled && m_table->WriteRecord())
            return IDOK;
    }
    // Rows are built only now, so they show what the address step left in the record buffer.
    BuildRows();
    // With no fields to show the call ends with IDOK without a dialog.
    if (m_panel->Rows().empty())
        return IDOK;
    return CDialogBase::DoModal();
}

void CRecordEditDlg::BuildRows()
{
    const QFontMetrics metrics(font());
    // The width of 'x' in the dialog's font is the unit of kLabelCharacters and kEditCharacters.
    const int charWidth = metrics.horizontalAdvance(QLatin1Char('x'));
    std::vector<CRecordFormPanel::Row> rows;
    int labelWidth = 0;
    int rowHeight = 0;
    for (int field : RecordForm::RowFields(*m_table)) {
        // Each row's control id is kFirstRowId plus the row's index.
        const int id = RecordForm::kFirstRowId + static_cast<int>(rows.size());
        CRecordFormPanel::Row& row = rows.emplace_back();
        row.field = field;
        row.label = new QLabel(ToQString(m_table->GetFieldCaption(field) + ":"), this);
        // The widest label hint decides the label column, capped below.
        labelWidth = std::max(labelWidth, row.label->sizeHint().width());
        if (m_table->GetFieldType(field) == 'M') {
            row.memo = new QPushButton(ToQString(LoadString(kMemoButtonText)), this);
            SetControlId(row.memo, id);
            m_table->GetMemo(field, row.memoText);
            // The handler captures the row index, not the Row: the vector grows and is then moved
            // into the panel, and OnMemo looks the row up there.
            const int r = static_cast<int>(rows.size()) - 1;
            connect(row.memo, &QPushButton::clicked, this, [this, r] { OnMemo(r); });
            // Not auto-default, so focusing the button leaves Save as the default that Enter
            // presses.
            row.memo->setAutoDefault(false);
            continue;
        }
        row.edit = new QLineEdit(this);
        SetControlId(row.edit, id);
        // A number box keeps all that is typed: cut to the field's width,
        // "3.7" would be kept as "3." and saved as a whole number without
        // a word; the check on OK refuses what the field cannot hold.
        const char type = m_table->GetFieldType(field);
        if (type != 'N' && type != 'F')
            row.edit->setMaxLength(std::max(m_table->GetFieldLength(field), 1));
        std::string text;
        m_table->GetFieldString(field, text);
        row.edit->setText(ToQString(text));
        // The tallest edit hint sets the height of every row.
        rowHeight = std::max(rowHeight, row.edit->sizeHint().height());
    }
    // A form of memo rows only has no edit, so a temporary line edit gives the height.
    if (rowHeight == 0)
        rowHeight = QLineEdit().sizeHint().height();
    // With an 'x' 7 pixels wide the labels get at most 168 pixels.
    labelWidth = std::min(labelWidth, charWidth * kLabelCharacters);
    const int count = static_cast<int>(rows.size());
    // VisibleRows gets the template area's height, kAreaRows rows, with the row height and the
    // count of rows.
    const int visible = RecordForm::VisibleRows(kAreaRows * rowHeight, rowHeight, count);
    m_panel->SetRows(std::move(rows), rowHeight, visible, labelWidth, charWidth * kEditCharacters);
}

void CRecordEditDlg::OnInitDialog()
{
    // Tab as the reason selects the first row's text.
    m_panel->FocusRow(0, Qt::TabFocusReason);
}

void CRecordEditDlg::OnMemo(int row)
{
    // The index comes from the handler made in BuildRows and stays valid while the panel keeps its
    // rows.
    CRecordFormPanel::Row& r = m_panel->Rows()[static_cast<size_t>(row)];
    CMemoEditDlg dialog(m_table->GetFieldTitle(r.field), r.memoText, this);
    if (dialog.DoModal() != IDOK)
        return;
    // Only OK stores the text and marks it changed, so a memo left alone is not written by Save.
    r.memoText = dialog.GetText();
    r.memoChanged = true;
}

void CRecordEditDlg::OnOK()
{
    std::vector<RecordForm::RowValue> values;
    for (const CRecordFormPanel::Row& row : m_panel->Rows()) {
        RecordForm::RowValue& value = values.emplace_back();
        value.field = row.field;
        // QLineEdit::isModified is set by typing and cleared by setText, so texts loaded in
        // BuildRows count as changed only when the user edited them.
        value.changed = row.edit ? row.edit->isModified() : row.memoChanged;
        value.text = row.edit ? FromQString(row.edit->text()) : row.memoText;
    }
    // Save gives the index of a refused row in refused; when it fails with -1 the dialog stays
    // open with the focus unchanged.
    int refused = -1;
    if (RecordForm::Save(*m_table, m_record, values, &refused))
        EndDialog(IDOK);
    else if (refused >= 0)
        m_panel->FocusRow(refused, Qt::TabFocusReason);
}

void CRecordEditDlg::OnCancel()
{
    // What the step before the form or a failed save left in the buffer
    // must not be written with the record later.
    m_table->Reread();
    CDialogBase::OnCancel();
}

bool CRecordEditDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the two buttons are handled; other keys follow the base's focus chain.
    if (event->type() == QEvent::KeyPress && (watched == m_save || watched == m_cancel)) {
        RecordForm::Key key;
        if (FormKey(*static_cast<QKeyEvent*>(event), key)) {
            // With no rows last is -1 and FocusRow does nothing, yet the key is still consumed.
            const int last = static_cast<int>(m_panel->Rows().size()) - 1;
            if (watched == m_save && key == RecordForm::Key::kBacktab) {
                m_panel->FocusRow(last, Qt::BacktabFocusReason);
                return true;
            }
            if (watched == m_cancel && key == RecordForm::Key::kTab) {
                m_panel->FocusRow(0, Qt::TabFocusReason);
                return true;
            }
        }
    }
    return CDialogBase::eventFilter(watched, event);
}
