#include "ShippedPackages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

// The tool that makes the packages refuses tables that break a rule of the shipped data, naming the
// rule, and writes no package; the tables as shipped pass.

namespace {

// A copy of the reference tables; in `table`, the line that starts with `start` is replaced by `line`
// (removed when `line` is empty).
QString copyTables(const QTemporaryDir& dir, const QString& table, const QString& start, const QString& line)
{
    const QString source = QStringLiteral(KORVEL_REFERENCE_DATA);
    const QString target = dir.filePath(QStringLiteral("reference"));
    QDirIterator it(source, {QStringLiteral("*.tsv")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(source).relativeFilePath(file);
        QDir().mkpath(QFileInfo(QDir(target).filePath(relative)).path());
        QFile in(file);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(in.readAll());
        if (relative == table) {
            QStringList lines = text.split(QLatin1Char('\n'));
            const qsizetype at = lines.indexOf(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(start) + QStringLiteral(".*")));
            EXPECT_GE(at, 0) << start.toStdString();
            if (at >= 0) {
                if (line.isEmpty())
                    lines.removeAt(at);
                else
                    lines[at] = line;
            }
            text = lines.join(QLatin1Char('\n'));
        }
        QFile out(QDir(target).filePath(relative));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    return target;
}

struct ToolRun {
    int code = -1;
    QString errors;
};

ToolRun makePackages(const QString& tables, const QString& examples)
{
    QProcess tool;
    tool.start(QStringLiteral(KORVEL_MAKEPACKAGES), {tables, examples});
    EXPECT_TRUE(tool.waitForFinished(60000));
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardError())};
}

}  // namespace

TEST(ReferenceCheck, TablesThatBreakARuleMakeNoPackageAndNameTheRule)
{
    struct Case {
        const char* what;
        const char* table;
        const char* start;
        const char* line;
        const char* named;   // nullptr: the tables pass
    };
    const Case cases[] = {
        {"as shipped", "", "", "", nullptr},
        // A meat cutlet of twice the beef: far above the energy of a main dish.
        {"implausible energy", "collection/card_rows.tsv", "301\tГовядина (мякоть)\t", "301\tГовядина (мякоть)\t300\t300\t0", "карта 301"},
        // A cucumber salad of a few grams of cucumber per 100 g: its rows together fall far below its output.
        {"rows far below the output", "collection/card_rows.tsv", "505\tОгурцы свежие\t", "505\tОгурцы свежие\t5.25\t5\t0",
         "г закладки на 100 г выхода, для класса salad"},
        // A liquid porridge served as 300 g to a child of 1-3 years.
        {"output above the portion masses", "collection/outputs.tsv", "101\t", "101\t300\t200\t150\t200", "карта 101"},
        // An omelette of more egg than the limit of its row.
        {"row above its limit", "collection/row_limits.tsv", "109\tЯйцо куриное\t", "109\tЯйцо куриное\t\t50\tменьше", "Яйцо куриное"},
        // Ten times the cocoa of the menus as the kindergarten norm: the group is far outside it.
        {"group outside its norm", "act/food_sets.tsv", "cocoa\t", "cocoa\tКакао-порошок\t5\t6\tКакао-порошок\t1.2\t1.2\tпроверка",
         "3-7 лет: Какао-порошок"},
        // Shchi seasoned with 40 g of tomato paste per 100 g: a cook takes a few grams.
        {"product outside its own range", "collection/card_rows.tsv", "202\tТоматная паста\t", "202\tТоматная паста\t40\t40\t0",
         "строки вида Томатная паста — 40.00 г на 100 г, допустимо 0.3–2 г"},
        // A portion of sweets larger than a child of 1-3 years is served.
        {"portion outside its range", "collection/outputs.tsv", "909\t", "909\t60\t29\t30\t40", "карта 909 «Зефир»: выход 60 г для 1-3 лет вне 10–20 г"},
        // A group named to stay outside its norm that the part has no norm for.
        {"group outside that the part has not", "act/groups_outside.tsv", "Школа\t", "Школа\tХлеб белый\tпроверка\t",
         "у части Школа нет группы норм «Хлеб белый»"},
        // A least protein of the food sets that is not what they allow.
        {"protein ceiling off its derivation", "act/protein_ceiling.tsv", "3-7\t", "3-7\t54\t60\t79.4\t82.1\tпроверка",
         "protein_ceiling.tsv, 3-7 лет: наименьший белок, который допускают наборы продуктов, 66.1 г, потолок 82.10 г при наименьшем белке "
         "блюд меню 79.4 г (в таблице 60.0 и 82.10 г)"},
        // The ceiling of the food sets' least plus 5 % of the need, below what the shipped dishes allow.
        {"protein ceiling not the least of the dishes plus 5 % of the need", "act/protein_ceiling.tsv", "3-7\t", "3-7\t54\t66.1\t79.4\t68.8\tпроверка",
         "потолок 82.10 г при наименьшем белке блюд меню 79.4 г (в таблице 66.1 и 68.80 г)"},
        // A least of the dishes, and so a ceiling, below where the kindergarten's menus stand.
        {"protein above its ceiling", "act/protein_ceiling.tsv", "1-3\t", "1-3\t42\t55.8\t60\t62.1\tпроверка",
         "Детский сад (осенне-зимний), 1-3 лет: белки: 64.27 вне 42.00–62.10"},
        // A dish the coeliac diet excludes (the wheat bread) with no dish in its place.
        {"excluded dish without a substitute", "menus/diet_substitutes.tsv", "целиакия\t902\t", "целиакия\t902\t9999\town\tпроверка",
         "нет замены карты 902 для диеты «целиакия»"},
        // The diabetic menu's sugar named outside its norm for another diet: the diabetic types' sugar is far below it.
        {"a diet's group outside not named with its diet", "act/groups_outside.tsv", "Школа\tСахар\t", "Школа\tСахар\tпроверка\tцелиакия",
         "12-18 лет, сахарный диабет: Сахар"},
        // The diabetic carbohydrate held above where its menus stand: it stands below the line.
        {"a diet's figure below where it is held", "act/nutrients_held.tsv", "Школа\t7-11\tcarbohydrate\t",
         "Школа\t7-11\tcarbohydrate\t315\tпроверка\tсахарный диабет", "7-11 лет, сахарный диабет: углеводы"},
        // The coeliac copy of the wheat bread holding wheat bread: a copy's products are its base card's with the
        // diet's replacements.
        {"a diet's copy whose products are not its base card's", "collection/card_rows.tsv", "1902\tХлеб безглютеновый\t",
         "1902\tХлеб пшеничный\t102\t102\t0", "карта 1902 «Хлеб безглютеновый»: продукты не те, что дает карта 902 с заменами диеты «целиакия»"},
        // The fish cutlets of the first day's supper again at the second day's.
        {"dish repeated within two days", "menus/menus.tsv", "Детский сад\t(осенне-зимний)\tДень 2\tУжин\t113",
         "Детский сад\t(осенне-зимний)\tДень 2\tУжин\t318", "карта 318"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString tables = copyTables(dir, QString::fromUtf8(c.table), QString::fromUtf8(c.start), QString::fromUtf8(c.line));
        const QString examples = dir.filePath(QStringLiteral("Примеры"));
        const ToolRun run = makePackages(tables, examples);
        const bool made = QFile::exists(QDir(examples).filePath(QStringLiteral("Детский сад/Корвел 2026.zip")));
        if (!c.named) {
            EXPECT_EQ(run.code, 0) << run.errors.toStdString();
            EXPECT_TRUE(made);
            continue;
        }
        EXPECT_EQ(run.code, 1);
        EXPECT_FALSE(made);
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.named))) << run.errors.toStdString();
    }
}

// A solve of tables that break a rule (a diet's copy served above its portion masses) brings them back within
// every rule, moving the diets' copies only while the menus served to everyone hold, and leaves a row held at
// a dose of its own (the ascorbic acid of the third courses and of their copies, three decimals) where it
// stands: the package tool then makes the packages from what it wrote.
TEST(ReferenceCheck, ASolveKeepsTheRowsHeldAtTheirDose)
{
    QTemporaryDir dir;
    const QString tables = copyTables(dir, QStringLiteral("collection/outputs.tsv"), QStringLiteral("2102\t"), QStringLiteral("2102\t300\t200\t150\t250"));
    const auto table = [&](const QString& name) {
        QFile file(QDir(tables).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    };
    // The rows and outputs of the cards the menus serve everyone: as they were.
    const auto baseCards = [&] {
        QStringList lines;
        for (const QString& name : {QStringLiteral("collection/card_rows.tsv"), QStringLiteral("collection/outputs.tsv")})
            for (const QString& line : table(name))
                if (line.section(QLatin1Char('\t'), 0, 0).size() < 4)
                    lines << line;
        return lines;
    };
    const QStringList baseBefore = baseCards();
    const auto held = [&] {
        QStringList rows;
        QFile file(QDir(tables).filePath(QStringLiteral("collection/card_rows.tsv")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("\tКислота аскорбиновая\t")))
                rows << line;
        return rows;
    };
    const QStringList before = held();
    ASSERT_FALSE(before.isEmpty());
    QProcess solve;
    solve.start(QStringLiteral(KORVEL_MAKEPACKAGES), {QStringLiteral("--solve"), tables});
    ASSERT_TRUE(solve.waitForFinished(600000));
    EXPECT_EQ(solve.exitCode(), 0) << solve.readAllStandardError().right(2000).toStdString();
    EXPECT_EQ(held(), before);
    EXPECT_EQ(baseCards(), baseBefore);
    EXPECT_FALSE(table(QStringLiteral("collection/outputs.tsv")).contains(QStringLiteral("2102\t300\t200\t150\t250")));
    const ToolRun run = makePackages(tables, dir.filePath(QStringLiteral("Примеры")));
    EXPECT_EQ(run.code, 0) << run.errors.toStdString();
}

// The least protein the shipped menus can hold with their dishes, days and meals while every rule and range is
// kept: for each age, not above where the menus stand and not below the least the food sets allow, the same
// figures on a second run; tables that break a rule are refused.
TEST(ReferenceCheck, LeastProteinOfTheMenusLiesBetweenTheFoodSetsAndThePresent)
{
    const auto run = [](const QString& tables, QString* errors = nullptr) {
        QProcess tool;
        tool.start(QStringLiteral(KORVEL_MAKEPACKAGES), {QStringLiteral("--least-protein-menus"), tables});
        EXPECT_TRUE(tool.waitForFinished(600000));
        if (errors)
            *errors = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_EQ(tool.exitCode(), errors ? 1 : 0);
        return QString::fromUtf8(tool.readAllStandardOutput());
    };
    QTemporaryDir dir;
    const QString shipped = copyTables(dir, QString(), QString(), QString());
    const QString output = run(shipped);
    const QRegularExpression summary(QStringLiteral("^(\\S+(?: \\S+)?), (\\S+) лет: больший из сезонов ([0-9.]+) г, наименьший при тех же блюдах ([0-9.]+) г, "
                                                    "наименьший по наборам продуктов ([0-9.]+) г"));
    // The protein ceiling of each age is the least of the shipped dishes, up to a tenth of a gram, plus 5 % of the need.
    QHash<QString, QHash<QString, QString>> ceilings;
    for (const auto& row : ReferenceTableRows(QStringLiteral("act/protein_ceiling.tsv")))
        ceilings.insert(row.value(QStringLiteral("age")), row);
    QStringList ages;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = summary.match(line);
        if (!m.hasMatch())
            continue;
        SCOPED_TRACE(line.toStdString());
        ages << m.captured(2);
        const double present = m.captured(3).toDouble(), least = m.captured(4).toDouble(), foodSets = m.captured(5).toDouble();
        EXPECT_LE(least, present);
        EXPECT_GE(least, foodSets);
        const QHash<QString, QString> ceiling = ceilings.value(m.captured(2));
        EXPECT_NEAR(ceiling.value(QStringLiteral("least_menus")).toDouble(), std::ceil(least * 10 - 1e-6) / 10, 1e-9)
            << "act/protein_ceiling.tsv: the least protein of the shipped dishes";
        EXPECT_NEAR(ceiling.value(QStringLiteral("ceiling")).toDouble(),
                    std::ceil(least * 10 - 1e-6) / 10 + ceiling.value(QStringLiteral("need")).toDouble() * 0.05, 1e-9);
    }
    EXPECT_EQ(ages, (QStringList{QStringLiteral("1-3"), QStringLiteral("3-7"), QStringLiteral("7-11"), QStringLiteral("12-18")}));
    EXPECT_EQ(run(shipped), output) << "the same figures on a second run";

    QTemporaryDir broken;
    QString errors;
    run(copyTables(broken, QStringLiteral("collection/outputs.tsv"), QStringLiteral("101\t"), QStringLiteral("101\t300\t200\t150\t250")), &errors);
    EXPECT_TRUE(errors.contains(QStringLiteral("таблицы не выдерживают правил"))) << errors.toStdString();
}
