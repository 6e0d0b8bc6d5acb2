/*
 * Tests the message boxes that MessageBoxFromTemplate shows for each type: which buttons appear,
 * in what order and with which ids and answers, what Help, Enter, Escape and closing do, which
 * icon is shown, and how the box is sized and laid out. Every test goes through Run.
 * MessageBoxFromTemplate blocks in the box's modal loop, so a 5 ms timer polls inside that loop
 * for the active modal dialog and hands it once to a lambda. The lambda inspects the box and then
 * answers it, and the returned id is the answer under test. The fixture's shown owner window is
 * the parent of every box and collects the help requests the boxes send.
 */
#include "shell/widgets/MessageBox.h"

#include "platform/Codepage.h"
#include "platform/DC.h"
#include "platform/UserServices.h"
#include "shell/DialogFont.h"
#include "shell/widgets/ControlIds.h"
#include "shell/widgets/StaticText.h"
#include "tests/shell/widgets/ShellWidgetSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace {

// An owner window that keeps the help requests it gets.
class COwner : public QWidget {
public:
    int helpRequests = 0;
    int helpControl = 0;

protected:
    // Help requests are counted and consumed by returning true, so they never reach
    // QWidget::event. Every other event passes through unchanged.
    bool event(QEvent* event) override
    {
        if (event->type() == CHelpRequestEvent::EventType()) {
            ++helpRequests;
            helpControl = static_cast<CHelpRequestEvent*>(event)->controlId;
            return true;
        }
        return QWidget::event(event);
    }
};

// The buttons of a box, left to right.
std::vector<QPushButton*> Buttons(QDialog& box)
{
    std::vector<QPushButton*> buttons;
    for (QPushButton* b : box.findChildren<QPushButton*>())
        buttons.push_back(b);
    // findChildren gives no on-screen order, so the buttons are sorted by x to match the
    // left-to-right label and id lists the tests compare against.
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    return buttons;
}

class MessageBoxTest : public ::testing::Test, private CWithApplication {
protected:
    MessageBoxTest()
    {
        // The owner is shown and exposed before any box opens, so every box has a visible parent
        // to sit over.
        owner.resize(400, 300);
        owner.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }

    // Shows the box (the text in UTF-8 here) and hands it to act once it is up; the box's answer.
    int Run(const std::string& text, unsigned type, const std::function<void(QDialog&)>& act)
    {
        // The timer keeps firing for as long as the box is open, and acted makes act run only once
        // per box.
        bool acted = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // The box is handed over only once it is visible, so its geometry, focus and children
            // are settled when act reads them.
            if (acted || !box || !box->isVisible())
                return;
            acted = true;
            act(*box);
        });
        poll.start(5);
        // The text goes in as CP1257, the encoding the function takes. The caption passed here is
        // the one the tests later read back from windowTitle.
        const int answer = MessageBoxFromTemplate(&owner, Utf8ToCp1257(text), "Drel Lite", type);
        EXPECT_TRUE(acted);
        return answer;
    }
    static void Key(QDialog& box, Qt::Key key)
    {
        // Keys go to the focused widget, where a user's key press would go, or to the box itself
        // when nothing has focus.
        QWidget* target = box.focusWidget() ? box.focusWidget() : &box;
        QTest::keyClick(target, key);
    }

    COwner owner;
};

TEST_F(MessageBoxTest, EachTypesButtonsInOrderAndTheAnswerOfEach)
{
    struct Case {
        unsigned type;
        QStringList labels;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {MB_OK, {"OK"}, {IDOK}},
        {MB_OKCANCEL, {"OK", "Atsisakyti"}, {IDOK, IDCANCEL}},
        {MB_ABORTRETRYIGNORE, {"&Nutraukti", "&Kartoti", "Nepa&isyti"}, {IDABORT, IDRETRY, IDIGNORE}},
        {MB_YESNOCANCEL, {"&Taip", "&Ne", "Atsisakyti"}, {IDYES, IDNO, IDCANCEL}},
        {MB_YESNO, {"&Taip", "&Ne"}, {IDYES, IDNO}},
        {MB_RETRYCANCEL, {"&Kartoti", "Atsisakyti"}, {IDRETRY, IDCANCEL}},
    };
    for (const Case& c : cases) {
        // Each button of each type gets its own box. For example, MB_YESNOCANCEL with press 1
        // clicks the second button from the left, "&Ne", and expects IDNO.
        for (size_t press = 0; press < c.ids.size(); ++press) {
            QStringList labels;
            std::vector<int> ids;
            QString title;
            const int answer = Run("Tęsti?", c.type, [&](QDialog& box) {
                title = box.windowTitle();
                for (QPushButton* b : Buttons(box)) {
                    labels << b->text();
                    ids.push_back(GetControlId(b));
                }
                Buttons(box)[press]->click();
            });
            EXPECT_EQ(labels, c.labels) << c.type;
            EXPECT_EQ(ids, c.ids) << c.type;
            EXPECT_EQ(answer, c.ids[press]) << c.type;
            EXPECT_EQ(title, "Drel Lite");
        }
    }
}

TEST_F(MessageBoxTest, HelpComesLastAndLeavesTheBoxOpen)
{
    bool openAfterHelp = false;
    QStringList labels;
    const int answer = Run("Pašalinti sluoksnį?", MB_YESNO | MB_HELP, [&](QDialog& box) {
        for (QPushButton* b : Buttons(box))
            labels << b->text();
        // The Help click must not end the modal loop. processEvents lets any close or event it
        // posts be delivered before the box's visibility is checked.
        FindControl<QPushButton>(&box, IDHELP)->click();
        QCoreApplication::processEvents();
        openAfterHelp = box.isVisible();
        FindControl<QPushButton>(&box, IDNO)->click();
    });
    // Help comes after the type's own buttons.
    EXPECT_EQ(labels, (QStringList{"&Taip", "&Ne", "&Pagalba"}));
    EXPECT_TRUE(openAfterHelp);
    EXPECT_EQ(owner.helpRequests, 1);
    EXPECT_EQ(owner.helpControl, IDHELP);
    EXPECT_EQ(answer, IDNO);
}

TEST_F(MessageBoxTest, DefaultButtonFromTheTypeTakesTheFocusAndEnter)
{
    QString focused;
    bool isDefault = false;
    // MB_DEFBUTTON3 picks the third button, "Atsisakyti", which must have both the focus and the
    // default flag, so Return answers IDCANCEL. With no default flag, the first button answers,
    // and MB_DEFBUTTON2 on a yes/no box answers No.
    EXPECT_EQ(Run("Išsaugoti?", MB_YESNOCANCEL | MB_DEFBUTTON3, [&](QDialog& box) {
                  auto* button = qobject_cast<QPushButton*>(box.focusWidget());
                  focused = button ? button->text() : QString();
                  isDefault = button && button->isDefault();
                  Key(box, Qt::Key_Return);
              }),
              IDCANCEL);
    EXPECT_EQ(focused, "Atsisakyti");
    EXPECT_TRUE(isDefault);
    EXPECT_EQ(Run("Išsaugoti?", MB_YESNOCANCEL, [&](QDialog& box) {
                  focused = qobject_cast<QPushButton*>(box.focusWidget())->text();
                  Key(box, Qt::Key_Return);
              }),
              IDYES);
    EXPECT_EQ(focused, "&Taip");
    EXPECT_EQ(Run("Išsaugoti?", MB_YESNO | MB_DEFBUTTON2, [&](QDialog& box) { Key(box, Qt::Key_Return); }), IDNO);
}

TEST_F(MessageBoxTest, EscapeNeverAnswersYes)
{
    // The overwrite question: a caller that tests for No must not read Yes.
    EXPECT_EQ(Run("Failas jau yra. Perrašyti?", MB_YESNO | MB_ICONQUESTION,
                  [&](QDialog& box) { Key(box, Qt::Key_Escape); }),
              IDNO);
    // When a box has Cancel, Escape answers Cancel. A box with only OK answers OK, and closing an
    // OK/Cancel box answers Cancel.
    EXPECT_EQ(Run("Išsaugoti?", MB_YESNOCANCEL, [&](QDialog& box) { Key(box, Qt::Key_Escape); }), IDCANCEL);
    EXPECT_EQ(Run("Gerai.", MB_OK, [&](QDialog& box) { Key(box, Qt::Key_Escape); }), IDOK);
    EXPECT_EQ(Run("Gerai.", MB_OKCANCEL, [&](QDialog& box) { box.close(); }), IDCANCEL);
    // A box without Cancel or No keeps waiting for an answer.
    bool open = false;
    EXPECT_EQ(Run("Nepavyko.", MB_ABORTRETRYIGNORE, [&](QDialog& box) {
                  // On an abort/retry/ignore box, neither Escape nor close ends the loop. The box
                  // is still visible after the events are processed, and only Retry answers it.
                  Key(box, Qt::Key_Escape);
                  box.close();
                  QCoreApplication::processEvents();
                  open = box.isVisible();
                  FindControl<QPushButton>(&box, IDRETRY)->click();
              }),
              IDRETRY);
    EXPECT_TRUE(open);
}

TEST_F(MessageBoxTest, IconByType)
{
    const std::pair<unsigned, QStyle::StandardPixmap> icons[] = {
        {MB_ICONERROR, QStyle::SP_MessageBoxCritical},
        {MB_ICONQUESTION, QStyle::SP_MessageBoxQuestion},
        {MB_ICONWARNING, QStyle::SP_MessageBoxWarning},
        {MB_ICONINFORMATION, QStyle::SP_MessageBoxInformation},
    };
    for (const auto& [type, standard] : icons) {
        int system = 0;
        bool same = false;
        Run("Pranešimas.", MB_OK | type, [&](QDialog& box) {
            QLabel* icon = nullptr;
            // The last label that has a pixmap is taken as the icon.
            for (QLabel* label : box.findChildren<QLabel*>())
                if (!label->pixmap().isNull())
                    icon = label;
            if (icon) {
                system = icon->property("systemIcon").toInt();
                const int side = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
                // The icon is compared as an image against the style's standard icon, drawn at the
                // style's message-box icon size.
                same = icon->pixmap().toImage() == box.style()->standardIcon(standard, nullptr, &box).pixmap(side, side).toImage();
            }
            Key(box, Qt::Key_Escape);
        });
        // The expected systemIcon property is 32512 plus the icon flag shifted right by four bits,
        // so each flag in the table expects a different number.
        EXPECT_EQ(system, 32512 + static_cast<int>(type >> 4)) << type;
        EXPECT_TRUE(same) << type;
    }
    // Starting at -1 tells "act never ran" apart from "no pictures found". Without an icon flag,
    // no label may carry a picture.
    int labelsWithPictures = -1;
    Run("Pranešimas.", MB_OK, [&](QDialog& box) {
        labelsWithPictures = 0;
        for (QLabel* label : box.findChildren<QLabel*>())
            labelsWithPictures += !label->pixmap().isNull();
        Key(box, Qt::Key_Escape);
    });
    EXPECT_EQ(labelsWithPictures, 0);
}

TEST_F(MessageBoxTest, SizesFromTheFontAndLongWordsBroken)
{
    NeedGuiApplication();
    TEXTMETRIC tm;
    {
        // A 1×1 image serves as the device context, so the dialog font is measured without any
        // window.
        QImage scratch(1, 1, QImage::Format_RGB32);
        CDC dc(scratch);
        dc.SelectObject(MakeDialogFont());
        ASSERT_TRUE(dc.GetTextMetrics(&tm));
    }
    // Button sizes are in dialog units of the font's average width and height. For example, w 8
    // and h 16 give a 100 × 28 button.
    const int w = tm.tmAveCharWidth, h = tm.tmHeight;
    const int workArea = QGuiApplication::primaryScreen()->availableGeometry().width();

    // One word far wider than the widest line the box allows.
    const std::string word(400, 'W');
    QSize button, textSize, boxSize;
    int lines = 0;
    Run("Kelias: " + word, MB_OK | MB_ICONERROR, [&](QDialog& box) {
        button = FindControl<QPushButton>(&box, IDOK)->size();
        CStaticText* text = nullptr;
        for (QWidget* child : box.findChildren<QWidget*>())
            if (auto* t = dynamic_cast<CStaticText*>(child))
                text = t;
        ASSERT_TRUE(text);
        textSize = text->size();
        // The line count is the text control's height divided by the height of one measured line.
        lines = textSize.height() / CStaticText::Measure("W", MakeDialogFont(), 1000).cy;
        boxSize = box.size();
        SaveScreenshot(box, "message-box-long-word");
        Key(box, Qt::Key_Return);
    });
    EXPECT_EQ(button, QSize(MulDiv(50, w, 4), MulDiv(14, h, 8)));
    // The limit is five eighths of the screen's work area, with the division done first. For
    // example, a work area of 1920 allows 240 × 5 = 1200 pixels.
    EXPECT_LE(textSize.width(), (workArea / 8) * 5);
    EXPECT_LE(boxSize.width(), (workArea / 8) * 5);
    // Every letter is there, on lines no wider than the text control.
    const int perLine = std::max(1, textSize.width() / CStaticText::Measure("W", MakeDialogFont(), 1000).cx);
    EXPECT_GE(lines, 1 + 400 / perLine);
}

// A box narrower than its caption grows to show the caption whole.
TEST_F(MessageBoxTest, ANarrowBoxShowsItsWholeCaption)
{
    NeedGuiApplication();
    int width = 0, needed = 0;
    Run("Gerai.", MB_OK, [&](QDialog& box) {
        EXPECT_EQ(box.windowTitle(), "Drel Lite");
        QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
        titleFont.setBold(true);
        // The caption's text beside the window's icon and two buttons of
        // the title bar, each about as wide as the bar is high.
        needed = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) +
                 3 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
        width = box.frameGeometry().width();
        SaveScreenshot(box, "message-box-narrow");
        Key(box, Qt::Key_Return);
    });
    EXPECT_GE(width, needed);
}

// The lines a text control shows: for each band of rows with ink, the
// first and last column inked.
std::vector<std::pair<int, int>> InkedLines(QWidget& control)
{
    // The control is rendered and every pixel not of the palette's window colour counts as ink.
    // Consecutive inked rows form one line, whose column range widens to cover them all. For
    // example, rows 3–10 inked in columns 2–80, a blank row, then rows 14–21 inked in columns 2–40
    // give {(2,80),(2,40)}.
    const QImage image = control.grab().toImage();
    const QRgb paper = control.palette().color(QPalette::Window).rgb();
    std::vector<std::pair<int, int>> lines;
    bool inLine = false;
    for (int y = 0; y < image.height(); ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != paper) {
                last = x;
                if (first < 0)
                    first = x;
            }
        // A row without ink ends the current line, so the next inked row starts a new one.
        if (first < 0) {
            inLine = false;
            continue;
        }
        if (!inLine)
            lines.emplace_back(first, last);
        lines.back().first = std::min(lines.back().first, first);
        lines.back().second = std::max(lines.back().second, last);
        inLine = true;
    }
    return lines;
}

// What each box shows: its text, drawn on its lines and aligned by the
// type, its icon and buttons side by side within the box, none over
// another, and the focus on the default button.
TEST_F(MessageBoxTest, EachBoxShowsItsTextIconAndButtonsApart)
{
    struct Case {
        const char* shot;
        const char* text;
        unsigned type;
        int press; // a button id, or 0 for Escape
        int answer;
        int lines;
        QStringList buttons;
        QString focused;
    };
    const Case cases[] = {
        {"message-box-yes-no", "Failas \"keliai.gdb\" jau yra.\nPerrašyti jį?", MB_YESNO | MB_ICONQUESTION, 0, IDNO,
         2, {"&Taip", "&Ne"}, "&Taip"},
        {"message-box-ok", "Nepasirinktas sluoksnis.", MB_OK | MB_ICONWARNING, 0, IDOK, 1, {"OK"}, "OK"},
        {"message-box-abort-retry-ignore-help",
         "Nepavyko atidaryti failo \"C:\\Žemėlapiai\\Vilnius\\gatvės.gdb\".",
         MB_ABORTRETRYIGNORE | MB_ICONERROR | MB_HELP, IDIGNORE, IDIGNORE, 1,
         {"&Nutraukti", "&Kartoti", "Nepa&isyti", "&Pagalba"}, "&Nutraukti"},
        {"message-box-yes-no-cancel", "Išsaugoti žemėlapio \"Lietuva\"\npakeitimus?",
         MB_YESNOCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON3 | MB_RIGHT, 0, IDCANCEL, 2,
         {"&Taip", "&Ne", "Atsisakyti"}, "Atsisakyti"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        std::string text;
        std::vector<std::pair<int, int>> lines;
        std::vector<QRect> parts; // the icon, the text, the buttons
        QRect client;
        QStringList buttons;
        QString focused;
        // Everything is read inside the box while it is up, because it is gone once Run returns.
        const int answer = Run(c.text, c.type, [&](QDialog& box) {
            SaveScreenshot(box, c.shot);
            client = box.rect();
            for (QLabel* label : box.findChildren<QLabel*>())
                if (!label->pixmap().isNull())
                    parts.push_back(label->geometry());
            for (QWidget* child : box.findChildren<QWidget*>())
                if (auto* shown = dynamic_cast<CStaticText*>(child)) {
                    text = shown->GetText();
                    lines = InkedLines(*shown);
                    parts.push_back(shown->geometry());
                }
            for (QPushButton* button : Buttons(box)) {
                buttons << button->text();
                parts.push_back(button->geometry());
            }
            if (auto* button = qobject_cast<QPushButton*>(box.focusWidget()))
                focused = button->text();
            // A press of 0 means Escape, so the answer checks Escape's mapping for that type.
            if (c.press)
                FindControl<QPushButton>(&box, c.press)->click();
            else
                Key(box, Qt::Key_Escape);
        });
        EXPECT_EQ(answer, c.answer);
        // The control holds the text in CP1257, so the expected text is converted before
        // comparing.
        EXPECT_EQ(text, Utf8ToCp1257(c.text));
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(focused, c.focused);
        ASSERT_EQ(lines.size(), static_cast<size_t>(c.lines));
        // Two lines of different lengths: their ends meet on the aligned side.
        if (c.lines == 2) {
            // Right-aligned text is compared by the lines' last inked columns and left-aligned
            // text by their first. Within 2 pixels counts as aligned, and the other ends must
            // differ by more than 20 pixels, which shows the lines really are of different
            // lengths.
            const bool right = (c.type & MB_RIGHT) != 0;
            const int aligned = right ? lines[0].second - lines[1].second : lines[0].first - lines[1].first;
            const int ragged = right ? lines[1].first - lines[0].first : lines[0].second - lines[1].second;
            EXPECT_LE(std::abs(aligned), 2);
            EXPECT_GT(ragged, 20);
        }
        // Every case sets an icon flag, so the parts are one icon, one text and each button.
        ASSERT_EQ(parts.size(), 2 + c.buttons.size()) << "an icon, a text, the buttons";
        for (size_t i = 0; i < parts.size(); ++i) {
            // Each part must lie inside the client area, and each pair is checked once for
            // overlap.
            EXPECT_TRUE(client.contains(parts[i])) << i;
            for (size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(parts[i].intersects(parts[j])) << i << " " << j;
        }
    }
}

} // namespace
