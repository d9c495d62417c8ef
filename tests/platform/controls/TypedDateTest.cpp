#include "platform/controls/TypedDate.h"
#include "support/ScriptedMessages.h"
#include "support/TypeKeys.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A shown window with a guarded date box holding `date` and another box to leave it for.
struct GuardedBoxWindow {
    QWidget window;
    QDateEdit* box;
    QDateEdit* other;
    explicit GuardedBoxWindow(const QDate& date)
        : box(new QDateEdit(date, &window)), other(new QDateEdit(&window))
    {
        box->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        GuardTypedDates(box);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    bool active() { return QTest::qWaitForWindowActive(&window); }
};

// Types `typed` into the day part of a guarded box showing `shown` (or pastes it over the whole text) and
// leaves the box: it then holds `expected`, or, where that is invalid, keeps `shown` after one message
// naming the date `named`; its text is its date.
void expectTypedDate(const QDate& shown, const char* typed, bool pasted, const QDate& expected, const char* named)
{
    GuardedBoxWindow window(shown);
    ASSERT_TRUE(window.active());
    QDateEdit* box = window.box;
    ScriptedMessages messages;
    if (named)
        messages.expect(QStringLiteral("Дата \"") + QString::fromUtf8(named) + QStringLiteral("\" не существует."));
    box->setFocus();
    box->setSelectedSection(QDateTimeEdit::DaySection);
    (pasted ? PasteText : TypeKeys)(box, QString::fromUtf8(typed));
    window.other->setFocus();
    EXPECT_TRUE(messages.allUsed()) << messages.shown().join('|').toStdString() << " / " << box->text().toStdString();
    EXPECT_EQ(box->date(), expected.isValid() ? expected : shown) << box->date().toString("dd.MM.yyyy").toStdString();
    EXPECT_EQ(box->text(), box->date().toString(QStringLiteral("dd.MM.yyyy")));
}

}  // namespace

TEST(TypedDate, OnlyDaysOfTheCalendarAreRead)
{
    struct Case {
        const char* text;
        QDate date;
    };
    const Case cases[] = {{"29.02.2024", QDate(2024, 2, 29)}, {" 31.12.2023 ", QDate(2023, 12, 31)},
                          {"31.02.2024", QDate()},             {"29.02.2023", QDate()},
                          {"31.04.2024", QDate()},             {"01.13.2024", QDate()},
                          {"00.01.2024", QDate()},             {"", QDate()}};
    for (const Case& c : cases)
        EXPECT_EQ(ReadTypedDate(QString::fromUtf8(c.text), QStringLiteral("dd.MM.yyyy")), c.date) << c.text;
}

// A guarded date box refuses a day its month does not have, whether the box would change it while the
// month or year is typed or the text is left standing, and goes back to the date it had; a real date
// typed over it is taken.
TEST(TypedDate, GuardedBoxKeepsItsDateOnAnImpossibleDay)
{
    GuardedBoxWindow shown(QDate(2024, 1, 15));
    ASSERT_TRUE(shown.active());
    QDateEdit* box = shown.box;
    QDateEdit* other = shown.other;
    auto typeOver = [&](const QString& digits) {
        box->setFocus();
        box->setSelectedSection(QDateTimeEdit::DaySection);
        TypeKeys(box, digits);
    };

    struct Case {
        const char* digits;
        const char* shown;   // the date the message names
    };
    for (const Case& c : {Case{"31022024", "31.02.2024"}, Case{"29022023", "29.02.2023"}, Case{"31042024", "31.04.2024"}}) {
        SCOPED_TRACE(c.digits);
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Дата \"") + QString::fromUtf8(c.shown) + QStringLiteral("\" не существует."));
        typeOver(QString::fromUtf8(c.digits));
        other->setFocus();
        EXPECT_TRUE(messages.allUsed());
        EXPECT_EQ(box->date(), QDate(2024, 1, 15));
        EXPECT_EQ(box->text(), QStringLiteral("15.01.2024"));
    }
    ScriptedMessages none;
    typeOver(QStringLiteral("29022024"));
    QTest::keyClick(box, Qt::Key_Return);
    other->setFocus();
    EXPECT_EQ(box->date(), QDate(2024, 2, 29));
}

// A click makes a date box ready for typing: a box entered by the click takes a whole date typed from
// its day on, with or without separators and with a two-digit year; in a box that has the focus the
// part clicked is typed over.
TEST(TypedDate, ADateIsTypedRightAfterAClick)
{
    QWidget window;
    auto* box = new QDateEdit(QDate(2024, 1, 15), &window);
    box->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    box->setGeometry(10, 10, 160, 28);
    GuardTypedDates(box);
    auto* other = new QDateEdit(&window);
    other->setGeometry(10, 50, 160, 28);
    window.resize(200, 100);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QLineEdit* text = box->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    // Where a user clicks: at the middle of the shown date, or at its end.
    const auto clickAt = [&](int x) {
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x, text->height() / 2));
        QApplication::processEvents();
    };
    const int middle = text->fontMetrics().horizontalAdvance(QStringLiteral("15.01.2")) - 2;
    const int end = text->fontMetrics().horizontalAdvance(QStringLiteral("15.01.202")) + 2;

    struct Case {
        const char* typed;
        int x;
        QDate date;
    };
    ScriptedMessages none;
    for (const Case& c : {Case{"13.12.2026", middle, QDate(2026, 12, 13)}, Case{"131226", end, QDate(2026, 12, 13)},
                          Case{"1.2.2025", middle, QDate(2025, 2, 1)}, Case{"05032027", end, QDate(2027, 3, 5)}}) {
        SCOPED_TRACE(c.typed);
        other->setFocus();
        box->setDate(QDate(2024, 1, 15));
        clickAt(c.x);
        ASSERT_TRUE(box->hasFocus());
        TypeKeys(box, QString::fromUtf8(c.typed));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->date(), c.date) << box->text().toStdString();
    }
    // The box has the focus: a click on the year types over the year only.
    box->setDate(QDate(2024, 1, 15));
    clickAt(end);
    TypeKeys(box, QStringLiteral("2027"));
    other->setFocus();
    EXPECT_EQ(box->date(), QDate(2027, 1, 15));
}

// A whole date typed over the whole text (Ctrl+A, or a box showing no date) is taken as typed, not part
// by part over the parts it had; a day the calendar does not have is refused and the box keeps its date.
TEST(TypedDate, AWholeDateTypedOverTheWholeTextIsTakenWhole)
{
    QWidget window;
    auto* box = new QDateEdit(QDate(2026, 12, 13), &window);
    box->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    GuardTypedDates(box);
    auto* blank = new QDateEdit(&window);
    blank->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    blank->setMinimumDate(QDate(1899, 12, 30));
    blank->setSpecialValueText(QStringLiteral(" "));
    blank->setDate(QDate(1899, 12, 30));
    GuardTypedDates(blank);
    auto* other = new QDateEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct Case {
        QDateEdit* box;
        const char* typed;
        Qt::Key end;         // how the typing ends
        QDate date;          // invalid: refused, the box keeps its date
    };
    const Case cases[] = {{box, "02.11.2026", Qt::Key_Tab, QDate(2026, 11, 2)},
                          {box, "02112026", Qt::Key_Return, QDate(2026, 11, 2)},
                          {box, "1.2.2025", Qt::Key_Return, QDate(2025, 2, 1)},
                          {box, "31.02.2026", Qt::Key_Tab, QDate()},
                          {box, "31.02.2026", Qt::Key_Return, QDate()},
                          {box, "29.02.2023", Qt::Key_Tab, QDate()},
                          {blank, "02.11.2026", Qt::Key_Tab, QDate(2026, 11, 2)},
                          {blank, "31.04.2026", Qt::Key_Return, QDate()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.box == blank ? " (blank box)" : ""));
        const QDate start = c.box == box ? QDate(2026, 12, 13) : QDate(1899, 12, 30);
        c.box->setDate(start);
        c.box->setFocus();
        QTest::keyClick(c.box, Qt::Key_A, Qt::ControlModifier);
        ScriptedMessages messages;
        if (!c.date.isValid())
            messages.expect(QStringLiteral("Дата \"") + QString::fromUtf8(c.typed) + QStringLiteral("\" не существует."));
        TypeKeys(c.box, QString::fromUtf8(c.typed));
        if (c.end == Qt::Key_Tab)
            other->setFocus();
        else
            QTest::keyClick(c.box, c.end);
        EXPECT_TRUE(messages.allUsed());
        EXPECT_EQ(c.box->date(), c.date.isValid() ? c.date : start);
        if (c.box == box)
            EXPECT_EQ(c.box->text(), c.box->date().toString(QStringLiteral("dd.MM.yyyy")));
    }

    // Backspace takes a typed character back; Escape puts the date back.
    box->setDate(QDate(2026, 12, 13));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    TypeKeys(box, QStringLiteral("03.11.2027"));
    QTest::keyClick(box, Qt::Key_Backspace);
    TypeKeys(box, QStringLiteral("6"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->date(), QDate(2026, 11, 3));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    TypeKeys(box, QStringLiteral("01.01"));
    QTest::keyClick(box, Qt::Key_Escape);
    other->setFocus();
    EXPECT_EQ(box->date(), QDate(2026, 11, 3));
}

// A date pasted into a guarded box, or typed from its day on where the box would move on to the month
// after the first digit (a "3" in February), is read whole as it was meant: a day its month lacks is
// refused with a message naming it and the box keeps its date; a day alone keeps the month and year.
TEST(TypedDate, APastedDateOrADayTypedInFebruaryIsReadWhole)
{
    struct Case {
        const char* what;
        QDate shown;
        const char* typed;     // typed into the day, or pasted over the whole text
        bool pasted;
        QDate expected;        // invalid: refused, the box keeping `shown`
        const char* named;     // the date the refusal names
    };
    const Case cases[] = {
        {"31.02 pasted", QDate(2027, 1, 15), "31.02.2027", true, QDate(), "31.02.2027"},
        {"31.04 pasted", QDate(2027, 1, 15), "31.04.2027", true, QDate(), "31.04.2027"},
        {"a text pasted", QDate(2027, 1, 15), "завтра", true, QDate(), "завтра"},
        {"28.02 pasted", QDate(2027, 1, 15), "28.02.2027", true, QDate(2027, 2, 28), nullptr},
        {"31.02 typed in February", QDate(2027, 2, 15), "31022027", false, QDate(), "31.02.2027"},
        {"31.02 typed with points in February", QDate(2027, 2, 15), "31.02.2027", false, QDate(), "31.02.2027"},
        {"31 typed in February", QDate(2027, 2, 15), "31", false, QDate(), "31.02.2027"},
        {"31.03 typed in February", QDate(2027, 2, 15), "31032027", false, QDate(2027, 3, 31), nullptr},
        {"3103 typed in February", QDate(2027, 2, 15), "3103", false, QDate(2027, 3, 31), nullptr},
        {"3 typed in February", QDate(2027, 2, 15), "3", false, QDate(2027, 2, 3), nullptr},
        {"30.11 typed in February", QDate(2027, 2, 15), "30.11.2027", false, QDate(2027, 11, 30), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectTypedDate(c.shown, c.typed, c.pasted, c.expected, c.named);
    }
}

// Digits typed over a date from its day on are the date typed, whatever day the month shown has: the
// box does not cut the day to the month shown before the month is typed, nor the day of February to
// the year shown before the year is typed. A date the calendar does not have is refused with a message
// naming it, and the box keeps its date.
TEST(TypedDate, DigitsTypedOverADateAreTheDateTyped)
{
    struct Case {
        QDate shown;
        const char* typed;     // typed into the day part, then the box is left
        QDate expected;        // invalid: refused, the box keeping `shown`
        const char* named;     // the date the refusal names
    };
    const Case cases[] = {
        {QDate(2026, 11, 30), "31122026", QDate(2026, 12, 31), nullptr},
        {QDate(2026, 11, 30), "31.12.2026", QDate(2026, 12, 31), nullptr},
        {QDate(2026, 4, 30), "31052026", QDate(2026, 5, 31), nullptr},
        {QDate(2026, 11, 30), "29022028", QDate(2028, 2, 29), nullptr},
        {QDate(2026, 11, 30), "3112", QDate(2026, 12, 31), nullptr},
        {QDate(2026, 11, 30), "15", QDate(2026, 11, 15), nullptr},
        {QDate(2026, 11, 30), "01122026", QDate(2026, 12, 1), nullptr},
        {QDate(2026, 11, 30), "31112026", QDate(), "31.11.2026"},
        {QDate(2026, 11, 30), "31", QDate(), "31.11.2026"},
        {QDate(2026, 11, 30), "29022027", QDate(), "29.02.2027"},
        {QDate(2026, 1, 15), "31042026", QDate(), "31.04.2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " over " + c.shown.toString("dd.MM.yyyy").toStdString());
        expectTypedDate(c.shown, c.typed, false, c.expected, c.named);
    }
    // While the date is typed the box holds the date it had, never the one it would have cut the day to.
    GuardedBoxWindow shown(QDate(2026, 11, 30));
    ASSERT_TRUE(shown.active());
    ScriptedMessages none;
    shown.box->setFocus();
    shown.box->setSelectedSection(QDateTimeEdit::DaySection);
    TypeKeys(shown.box, QStringLiteral("31"));
    EXPECT_EQ(shown.box->date(), QDate(2026, 11, 30));
    TypeKeys(shown.box, QStringLiteral("12"));
    QTest::keyClick(shown.box, Qt::Key_Return);
    EXPECT_EQ(shown.box->date(), QDate(2026, 12, 31));
}
