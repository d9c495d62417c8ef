#pragma once
#include <QList>
#include <QString>
#include <QStringList>

struct PdfText;

// What an accounting statement of the store must show once printed, beside what every paper shows
// (PaperCheck): the organisation on its first page, the signature lines of who signs it, "Лист N из M"
// at the foot of every page, and for a unified form its codes block on the first page: the form code
// by OKUD, OKPO and the date.
struct StatementRequisites {
    QString organisation;       // as the organisation card names it
    QString okpo;               // the card's OKPO code; checked on the unified forms
    QStringList signatures;     // the roles that sign, "Материально ответственное лицо", "бухгалтер" …
};

// The form code by OKUD of a statement by its file name: the code of a store statement that is a unified
// form (the turnover statement, the two accumulation statements, the inventory and comparison
// statements) whatever else its name says, else the code the name gives ("… (ОКУД 0504202) …"); empty
// for none.
QString UnifiedFormCode(const QString& fileName);

// What the printed statement lacks, a text each ("нет организации на листе 1"); empty when it is whole.
QStringList StatementFaults(const PdfText& text, const StatementRequisites& expected, const QString& formCode);

// Checks each of `files` in its PDF that CheckPapers left in `pdfDir`: none lacks anything. A statement
// whose file name gives a form code by OKUD is checked for its codes block too.
void CheckStatements(const QStringList& files, const StatementRequisites& expected, const QString& pdfDir);
