// The restore's list of copies with an organisation of a long name: each line says first, right after
// its date, whether it is the program's own copy or a plain copy of a working file, and the line wraps
// within the list instead of running past its edge.
#include "shell/RestoreCopyDialog.h"

#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

TEST(RestoreCopyList, ALongOrganisationNameHidesNeitherTheProgramsCopyNorThePlainOne)
{
    const QString organisation = QStringLiteral("Муниципальное бюджетное дошкольное образовательное учреждение «Детский сад "
                                                "комбинированного вида № 127 с приоритетным осуществлением деятельности по "
                                                "физическому развитию детей» городского округа");
    DatabaseCopyFound own;
    own.path = QStringLiteral("/archive/Korvel 14.12.2026.zip");
    own.madeAt = QDateTime(QDate(2026, 12, 14), QTime(9, 30));
    own.size = 5 * 1024 * 1024;
    own.where = QStringLiteral("Архив");
    own.organisation = organisation;
    own.isProgramDatabase = true;
    own.madeByProgram = true;
    own.zipped = true;
    DatabaseCopyFound plain = own;
    plain.path = QStringLiteral("/media/disk/korvel.db");
    plain.madeAt = QDateTime(QDate(2026, 12, 13), QTime(18, 5));
    plain.where = QStringLiteral("Съемный диск");
    plain.madeByProgram = false;
    plain.zipped = false;

    RestoreCopyDialog dialog(nullptr, {own, plain});
    dialog.resize(dialog.sizeHint());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(dialog.Copies->count(), 2);
    const struct {
        int row;
        QString kind;
        bool plainCopy;
    } lines[] = {{0, QStringLiteral("копия программы"), false},
                 {1, QStringLiteral("не копия программы: файл рабочей базы данных, скопированный другим способом"), true}};
    for (const auto& line : lines) {
        const QString text = dialog.Copies->item(line.row)->text();
        SCOPED_TRACE(text.toStdString());
        // The kind stands before the organisation's name, right after the date.
        const qsizetype kindAt = text.indexOf(QStringLiteral("  —  ") + line.kind);
        ASSERT_GE(kindAt, 0);
        EXPECT_EQ(kindAt, QStringLiteral("dd.MM.yyyy HH:mm").size());
        EXPECT_LT(kindAt, text.indexOf(organisation));
        EXPECT_EQ(text.contains(QStringLiteral("не копия программы")), line.plainCopy);
        // The whole line is there to read: wrapped within the list, not cut at its edge.
        const QRect shown = dialog.Copies->visualItemRect(dialog.Copies->item(line.row));
        EXPECT_LE(shown.right(), dialog.Copies->viewport()->width());
        EXPECT_GT(shown.height(), dialog.Copies->fontMetrics().height() * 3 / 2);
    }
}
