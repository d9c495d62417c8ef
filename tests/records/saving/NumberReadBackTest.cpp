// Every number the program writes into a field reads back when the user leaves the field.
#include "dialogs/FieldDescriptor.h"
#include "logic/records/FieldInputRules.h"

#include <QLocale>
#include <gtest/gtest.h>

// What the Russian format writes (with group separators or without, decimal comma) the dialog's one
// number reader reads back; blanks elsewhere are not a number.
TEST(NumberReadBack, TheReaderTakesWhatTheFormatWrites)
{
    QLocale ru(QLocale::Russian, QLocale::Russia);
    // A field never shows a number in exponent form (vitamin D per 100 g is a few millionths), and reads
    // back what it shows.
    for (double v : {0.000006, 0.00005, -0.0000125, 1e16}) {
        const QString shown = NumberText(v);
        EXPECT_FALSE(shown.contains(QLatin1Char('E'), Qt::CaseInsensitive)) << shown.toStdString();
        double read = 0;
        EXPECT_TRUE(StrictNumber(shown, read)) << shown.toStdString();
        EXPECT_DOUBLE_EQ(read, v) << shown.toStdString();
    }
    for (double v : {1650.0, 82.5 * 20, 1234567.25, -1000.0, 0.5, 999.0, 1000.0, 12345678.5}) {
        for (const QString& shown : {ru.toString(v, 'f', 2), ru.toString(v, 'g', 15), NumberText(v)}) {
            double read = 0;
            EXPECT_TRUE(StrictNumber(shown, read)) << shown.toStdString();
            EXPECT_DOUBLE_EQ(read, v) << shown.toStdString();
        }
    }
    for (const char* text : {"1 2", "12,5 0", "1  650", "1 65", "1 6500", "1 650 кг", "1,650,5"}) {
        double read = 0;
        EXPECT_FALSE(StrictNumber(QString::fromUtf8(text), read)) << text;
    }
    for (const char* text : {"1 650", "1\u202f650,5", "12 345 678,25", "-1 000"}) {
        double read = 0;
        EXPECT_TRUE(StrictNumber(QString::fromUtf8(text), read)) << text;
    }
    for (const QString& text : {QStringLiteral("1 650"), QStringLiteral("1") + QChar(0x00A0) + QStringLiteral("650,00")}) {
        const LeaveOutcome out = ApplyLeaveRules(text, NumberFraction, 0);
        EXPECT_EQ(out.failure, LeaveFailure::None) << out.text.toStdString();
        EXPECT_DOUBLE_EQ(FieldNumber(out.text), 1650);
    }
}

