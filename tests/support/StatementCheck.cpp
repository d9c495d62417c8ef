#include "support/StatementCheck.h"

#include "support/OfficeCheck.h"
#include "support/RequiredProgram.h"
#include "support/PdfText.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString squeezed(QString text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.remove(space).toLower();
}

}  // namespace

QString UnifiedFormCode(const QString& fileName)
{
    // The store's statements that are unified forms, by the start of their file name: each must carry
    // its codes block whatever its file is called.
    static const std::pair<QString, QString> unified[] = {
        {QStringLiteral("Оборотная ведомость"), QStringLiteral("0504035")},
        {QStringLiteral("Накопительная ведомость по приходу продуктов питания"), QStringLiteral("0504037")},
        {QStringLiteral("Накопительная ведомость по расходу продуктов питания"), QStringLiteral("0504038")},
        {QStringLiteral("Инвентаризационная ведомость"), QStringLiteral("0504087")},
        {QStringLiteral("Сличительная ведомость"), QStringLiteral("0504092")},
    };
    const QString name = QFileInfo(fileName).fileName();
    for (const auto& [start, formCode] : unified)
        if (name.startsWith(start))
            return formCode;
    static const QRegularExpression code(QStringLiteral("ОКУД (\\d{7})"));
    const QRegularExpressionMatch m = code.match(fileName);
    return m.hasMatch() ? m.captured(1) : QString();
}

QStringList StatementFaults(const PdfText& text, const StatementRequisites& expected, const QString& formCode)
{
    QStringList faults;
    if (text.pages.isEmpty())
        return {QStringLiteral("нет ни одного листа")};
    const QString first = squeezed(text.pages.first());
    if (expected.organisation.isEmpty() || !first.contains(squeezed(expected.organisation)))
        faults << QStringLiteral("нет организации на листе 1");
    if (!first.contains(squeezed(QStringLiteral("Структурное подразделение"))))
        faults << QStringLiteral("нет структурного подразделения на листе 1");
    if (!first.contains(squeezed(QStringLiteral("Материально ответственное лицо"))))
        faults << QStringLiteral("нет материально ответственного лица на листе 1");
    // The signatures stand under the table (on its last page down, which need not be the last page of
    // a table that runs on to pages at the right).
    const QString all = squeezed(text.all());
    for (const QString& role : expected.signatures)
        if (!all.contains(squeezed(role) + QStringLiteral("_")))
            faults << QStringLiteral("нет строки подписи «%1»").arg(role);
    for (int i = 0; i < text.pages.size(); ++i)
        if (!squeezed(text.pages[i]).contains(squeezed(QStringLiteral("Лист %1 из %2").arg(i + 1).arg(text.pages.size()))))
            faults << QStringLiteral("нет «Лист %1 из %2»").arg(i + 1).arg(text.pages.size());
    if (!formCode.isEmpty()) {
        for (const QString& label : {QStringLiteral("Форма по ОКУД"), QStringLiteral("по ОКПО"), QStringLiteral("Коды")})
            if (!first.contains(squeezed(label)))
                faults << QStringLiteral("нет «%1» в блоке кодов на листе 1").arg(label);
        if (!first.contains(squeezed(QStringLiteral("Форма по ОКУД") + formCode)))
            faults << QStringLiteral("нет кода формы %1 на листе 1").arg(formCode);
        if (!expected.okpo.isEmpty() && !first.contains(squeezed(QStringLiteral("по ОКПО") + expected.okpo)))
            faults << QStringLiteral("нет кода ОКПО %1 на листе 1").arg(expected.okpo);
        static const QRegularExpression date(QStringLiteral("дата\\d\\d\\.\\d\\d\\.\\d{4}"));
        if (!date.match(first).hasMatch())
            faults << QStringLiteral("нет даты в блоке кодов на листе 1");
    }
    return faults;
}

void CheckStatements(const QStringList& files, const StatementRequisites& expected, const QString& pdfDir)
{
    SKIP_WITHOUT_OFFICE();
    for (const QString& file : files) {
        SCOPED_TRACE(QFileInfo(file).fileName().toStdString());
        const PdfText text = PdfText::load(pdfDir + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf"));
        ASSERT_TRUE(text.read);
        EXPECT_EQ(StatementFaults(text, expected, UnifiedFormCode(QFileInfo(file).fileName())).join(QStringLiteral("; ")).toStdString(), "")
            << "page 1:\n" << text.pages.value(0).toStdString();
    }
}
