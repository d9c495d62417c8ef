#include "platform/controls/TypedDate.h"
#include "support/ScriptedMessages.h"
#include "support/TypeKeys.h"

#include <QApplication>
#include <QDateEdit>
#include <QTest>
#include <gtest/gtest.h>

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
    QWidget window;
    auto* box = new QDateEdit(QDate(2024, 1, 15), &window);
    box->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    GuardTypedDates(box);
    auto* other = new QDateEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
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
