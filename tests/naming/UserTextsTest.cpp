// The texts the user reads (messages, captions, menu items, the manual) are typed in one alphabet a word:
// no Latin letter that looks like a Russian one stands in a Russian word or as a Russian preposition
// («(c учетом» with a Latin «c»), and no two spaces part the words of a caption.
#include "support/SourceFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The string literals of one line of code: what stands between a pair of double quotes.
QStringList literalsOf(const QString& line)
{
    QStringList found;
    qsizetype open = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (open >= 0 && c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('"')) {
            if (open < 0) {
                open = i + 1;
            } else {
                found << line.mid(open, i - open);
                open = -1;
            }
        } else if (open < 0 && c == QLatin1Char('/') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('/')) {
            break;   // a comment: its words are no text of the program
        }
    }
    return found;
}

bool isCyrillic(QChar c)
{
    return c.script() == QChar::Script_Cyrillic && c.isLetter();
}

bool isLatin(QChar c)
{
    return c.script() == QChar::Script_Latin && c.isLetter();
}

// What is wrong in one text the user reads: a word of both alphabets, a Latin look-alike of a Russian
// preposition before a Russian word, two spaces between words. Empty when nothing is.
QString faultOf(const QString& text)
{
    // A pattern's set of letters ("[!а-яёa-z0-9]") is no text the user reads.
    static const QRegularExpression letterSet(QStringLiteral("\\[[^\\]]*-[^\\]]*\\]"));
    if (letterSet.match(text).hasMatch())
        return QString();
    // Escapes (\n), the marks of a sheet's footer (&P, &N) and of an access key (&Файл) stand apart.
    QString words = text;
    words.replace(QRegularExpression(QStringLiteral("\\\\[nrt]|&[A-Z&]?")), QStringLiteral(" "));
    static const QRegularExpression word(QStringLiteral("[\\p{L}]+"));
    for (auto it = word.globalMatch(words); it.hasNext();) {
        const QString w = it.next().captured();
        const bool cyrillic = std::any_of(w.begin(), w.end(), isCyrillic);
        const bool latin = std::any_of(w.begin(), w.end(), isLatin);
        if (cyrillic && latin)
            return QStringLiteral("the word «%1» mixes Latin and Cyrillic letters").arg(w);
    }
    // «c», «o», «a», «y» alone before a Russian word: the Russian preposition typed in Latin.
    static const QRegularExpression preposition(QStringLiteral("(?:^|[\\s(«\"])([aceopxy]) +(?=\\p{Cyrillic})"));
    if (const QRegularExpressionMatch m = preposition.match(words); m.hasMatch())
        return QStringLiteral("the Latin «%1» stands as a Russian word before «%2»").arg(m.captured(1), words.mid(m.capturedEnd()).section(QLatin1Char(' '), 0, 0));
    static const QRegularExpression doubled(QStringLiteral("[\\p{Cyrillic}.,;:!?»)]  (?=[\\p{Cyrillic}«])"));
    if (const QRegularExpressionMatch m = doubled.match(text); m.hasMatch())
        return QStringLiteral("two spaces after «%1»").arg(text.left(m.capturedEnd()).trimmed().section(QLatin1Char(' '), -1));
    return QString();
}

}  // namespace

// The check finds what it is for, and passes what is sound.
TEST(UserTexts, TheCheckTellsEachKindOfFault)
{
    const struct {
        const char* text;
        bool faulty;
    } cases[] = {
        {" (c учетом округлений по каждому блюду)", true},
        {"Печать меню  без калькуляции", true},
        {"Рецептура Мoлoко", true},
        {" (с учетом округлений по каждому блюду)", false},
        {"Потери витамина C при тепловой обработке, %", false},
        {"&CЛист &P из &N", false},
        {"Экран %1: %2 x %3, %4 точек на дюйм", false},
        {"\\n\\nЗакройте программу", false},
        {"Экспорт данных в XML...", false},
        {"  ФАЙЛ           открыть этот файл", false},
        {"[!а-яёa-z0-9]", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!faultOf(QString::fromUtf8(c.text)).isEmpty(), c.faulty) << c.text;
}

TEST(UserTexts, NoTextOfTheProgramMixesAlphabetsOrDoublesItsSpaces)
{
    const QString root = QStringLiteral(KORVEL_SOURCE_DIR);
    QStringList faults;
    const int files = ForEachSourceFile(root, [&faults](const QString& file, const QString& text, bool readable) {
        if (!readable) {
            faults << file + QStringLiteral(": not read");
            return;
        }
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype n = 0; n < lines.size(); ++n)
            for (const QString& literal : literalsOf(lines.at(n)))
                if (const QString fault = faultOf(literal); !fault.isEmpty())
                    faults << QStringLiteral("%1:%2: %3").arg(file).arg(n + 1).arg(fault);
    });
    EXPECT_GT(files, 100);

    // The manual's text, read without its tags.
    QFile manual(root + QStringLiteral("/../docs/manual/manual.html"));
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(manual.readAll()).split(QLatin1Char('\n'));
    // (a page shows a run of spaces as one: only the letters are looked at there)
    static const QRegularExpression tag(QStringLiteral("<[^>]*>|&[a-z]+;"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    for (qsizetype n = 0; n < lines.size(); ++n)
        if (const QString fault = faultOf(QString(lines.at(n)).replace(tag, QStringLiteral(" ")).replace(spaces, QStringLiteral(" ")));
            !fault.isEmpty())
            faults << QStringLiteral("manual.html:%1: %2").arg(n + 1).arg(fault);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
