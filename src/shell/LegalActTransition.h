#pragma once
#include <QDate>
#include <QString>

// "Переход на действующий правовой акт": moves the database to the amended sanitary rules
// "СанПиН 2.3/2.4.3590-20 (ред. 23г)" (code 4 for kindergarten and school groups). Decides from the
// date and the legal-act codes of INF what to ask and hands the update of the reference books to the
// transition routine (a command hook), which records the new codes with the new norms.
class LegalActTransition {
public:
    // The date from which the amended act is in force.
    static QDate switchDate() { return QDate(2023, 9, 1); }
    static void run(const QDate& today);
    // The names shown in the early question.
    static QString kindergartenActName(int code);
    static QString schoolActName(int code);
};
