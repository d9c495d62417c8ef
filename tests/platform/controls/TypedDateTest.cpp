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

// A guarded date box refuses "31.02.2024" when Enter is pressed or the box is left, and goes back to
// the date it had; a real date typed over it is taken.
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

    for (const bool byEnter : {true, false}) {
        SCOPED_TRACE(byEnter ? "Enter" : "leaving");
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Дата \"31.02.2024\" не существует."));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        TypeKeys(box, QStringLiteral("31.02.2024"));
        if (byEnter)
            QTest::keyClick(box, Qt::Key_Return);
        else
            other->setFocus();
        EXPECT_TRUE(messages.allUsed());
        EXPECT_EQ(box->date(), QDate(2024, 1, 15));
        EXPECT_EQ(box->text(), QStringLiteral("15.01.2024"));
    }
    ScriptedMessages none;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    TypeKeys(box, QStringLiteral("29.02.2024"));
    other->setFocus();
    EXPECT_EQ(box->date(), QDate(2024, 2, 29));
}
