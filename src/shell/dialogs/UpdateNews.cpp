/*
 * Turns raw update news into an HTML page in a fixed order: decode entities, cut, wrap, strip
 * links, drop a leftover caption. Decoding has to come first, because the later steps search for
 * literal "<" and ">".
 */
#include "shell/dialogs/UpdateNews.h"

#include "shell/dialogs/ProgramInfo.h"

QString UpdateNews::stripLinks(QString html)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype a = html.indexOf(QStringLiteral("<a"), from);
        if (a < 0 || a + 1 >= html.size())
            break;
        const qsizetype close = html.indexOf(QStringLiteral("</a>"), a);
        const qsizetype gt = html.indexOf(QLatin1Char('>'), a);
        if (close < 0 || gt < 0)
            break;
        // A ">" found after the start of "</a>" is that tag's own, so such a link has no text and
        // vanishes whole.
        const QString text = gt < close ? html.mid(gt + 1, close - gt - 1) : QString();
        html.replace(a, close + 4 - a, text);
        // The next search starts at the text just put in, so a "<a" inside it is found too.
        from = a;
    }
    return html;
}

QString UpdateNews::toPage(QString news, const QString& versionNumber)
{
    news.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    news.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    news.replace(QStringLiteral("&gt;"), QStringLiteral(">"));

    const qsizetype at = versionNumber.isEmpty() ? -1 : news.indexOf(versionNumber);
    if (at >= 0) {
        // The last "<br" lying wholly within the first p - 3 characters (p = 1-based position).
        const qsizetype limit = at + 1 - 3;
        // With the number at index 20, limit is 18, and a "<br" at index 10 leaves the first ten
        // characters. A number at index 0 to 2 causes no cut.
        if (limit > 0) {
            const qsizetype br = news.left(limit).lastIndexOf(QStringLiteral("<br"));
            if (br >= 0)
                news = news.left(br);
        }
    }
    QString page = QStringLiteral("<HTML><body>") + news + QStringLiteral("</body></HTML>");
    page = stripLinks(page);
    page.remove(QStringLiteral("Смотреть все изменения >>"));
    return page;
}

QString UpdateNews::notice()
{
    return QStringLiteral("Обратите внимание!\r\nДля обновления программа \"") + ProgramInfo::productName()
        + QStringLiteral("\" обязательно должна быть запущена от имени администратора");
}
