#include "support/PaperCheck.h"

#include "support/OfficeCheck.h"
#include "support/PdfText.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A sum of money as the office suite may show it in "#,##0.00": "6,522.40", "6 522,40" or plain.
QString money(double value)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value, 'f', 2);
}

bool showsMoney(const PdfText& text, double value)
{
    const QString en = money(value);
    QString ru = en;
    ru.replace(QLatin1Char(','), QLatin1Char(' ')).replace(QLatin1Char('.'), QLatin1Char(','));
    return text.contains(en) || text.contains(ru) || text.contains(QString::number(value, 'f', 2));
}

}  // namespace

void CheckPapers(const QList<Paper>& papers, const QString& outDir)
{
    if (!OfficeCheck::available())
        GTEST_SKIP() << OfficeCheck::missingMessage().toStdString();
    QStringList files;
    for (const Paper& p : papers)
        files << p.file;
    QDir().mkpath(outDir);
    QString log;
    ASSERT_TRUE(OfficeCheck::convert(files, QStringLiteral("pdf"), outDir, &log)) << log.toStdString();
    for (const Paper& p : papers) {
        SCOPED_TRACE(QFileInfo(p.file).fileName().toStdString());
        const QString pdf = outDir + QLatin1Char('/') + QFileInfo(p.file).completeBaseName() + QStringLiteral(".pdf");
        const PdfText text = PdfText::load(pdf);
        EXPECT_TRUE(text.read) << pdf.toStdString();
        if (!text.read)
            continue;
        EXPECT_GE(text.pages.size(), p.minPages);
        EXPECT_LE(text.pages.size(), p.maxPages);
        EXPECT_FALSE(text.all().contains(QStringLiteral("###")));
        EXPECT_GE(text.smallestSize, 7.95);
        static const QRegularExpression space(QStringLiteral("\\s+"));
        const QString header = QString(p.onEveryPage).remove(space);
        for (int i = 0; i < text.pages.size() && !header.isEmpty(); ++i)
            EXPECT_TRUE(QString(text.pages[i]).remove(space).contains(header)) << "page " << i + 1 << ": " << p.onEveryPage.toStdString();
        for (const QString& s : p.mustShow)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.all().left(3000).toStdString();
        for (const QStringList& either : p.mustShowOneOf)
            EXPECT_TRUE(std::any_of(either.cbegin(), either.cend(), [&](const QString& s) { return text.contains(s); }))
                << either.join(QStringLiteral(" | ")).toStdString() << "\n" << text.all().left(3000).toStdString();
        for (const double sum : p.sums)
            EXPECT_TRUE(showsMoney(text, sum)) << money(sum).toStdString() << "\n" << text.all().left(3000).toStdString();
    }
}
