// The program's layers, read off its include lines: every include looks down the picture in
// docs/architecture.md, and no window area includes another.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// The layers from the bottom up; each may include those below it.
enum class Layer { Platform, Data, Dialogs, Nutrition, Logic, Windows, App };

// The logic areas from the bottom up: an area's logic uses only its own and the areas before it.
const QStringList& logicAreas()
{
    static const QStringList areas = {"stock", "planning", "records", "lists", "cards", "flows", "exchange", "forms"};
    return areas;
}

struct Place {
    Layer layer;
    QString area;  // the logic area, or the window area (the top directory), or the layer's directory
};

Place placeOf(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    const QString top = parts.value(0);
    if (top == QLatin1String("platform"))
        return {Layer::Platform, top};
    if (top == QLatin1String("data"))
        return {Layer::Data, top};
    if (top == QLatin1String("dialogs"))
        return {Layer::Dialogs, top};
    if (top == QLatin1String("nutrition"))
        return {Layer::Nutrition, top};
    if (top == QLatin1String("logic"))
        return {Layer::Logic, parts.value(1)};
    if (top == QLatin1String("app"))
        return {Layer::App, top};
    return {Layer::Windows, top};
}

// Why `from` may not include `to` (paths under src/), or an empty text when it may.
QString refusal(const QString& from, const QString& to)
{
    const Place a = placeOf(from);
    const Place b = placeOf(to);
    if (b.layer < a.layer)
        return {};
    if (b.layer > a.layer)
        return QStringLiteral("upward: a lower layer includes a higher one");
    if (a.layer == Layer::Logic) {
        const int fromIndex = logicAreas().indexOf(a.area);
        const int toIndex = logicAreas().indexOf(b.area);
        if (fromIndex < 0)
            return QStringLiteral("a logic area the picture does not name: ") + a.area;
        if (toIndex < 0)
            return QStringLiteral("a logic area the picture does not name: ") + b.area;
        if (toIndex > fromIndex)
            return QStringLiteral("upward between logic areas: ") + a.area + QStringLiteral(" comes before ") + b.area;
        return {};
    }
    if (a.layer == Layer::Windows && a.area != b.area)
        return QStringLiteral("between two window areas: ") + a.area + QStringLiteral(" and ") + b.area +
               QStringLiteral(" (open the other area's window through the router or a command hook)");
    return {};
}

QString sourceDir() { return QStringLiteral(KORVEL_SOURCE_DIR); }

// Every source file of the program, as a path under src/.
QStringList sourceFiles()
{
    QStringList files;
    QDirIterator it(sourceDir(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(sourceDir()).relativeFilePath(it.next());
    files.sort();
    return files;
}

struct Include {
    int line = 0;
    bool quoted = false;
    QString name;
};

QList<Include> includesOf(const QString& file)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    QList<Include> out;
    QFile f(sourceDir() + QLatin1Char('/') + file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    QTextStream in(&f);
    int number = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++number;
        const auto m = include.match(line);
        if (m.hasMatch())
            out.append({number, m.captured(1) == QLatin1String("\""), m.captured(2)});
    }
    return out;
}

TEST(Layers, EveryIncludeOfTheProgramLooksDown)
{
    const QStringList files = sourceFiles();
    ASSERT_FALSE(files.isEmpty()) << "no sources under " << sourceDir().toStdString();
    const QSet<QString> known(files.begin(), files.end());
    QStringList faults;
    for (const QString& file : files)
        for (const Include& inc : includesOf(file)) {
            if (!inc.quoted || !known.contains(inc.name))
                continue;
            const QString why = refusal(file, inc.name);
            if (!why.isEmpty())
                faults << QStringLiteral("src/%1:%2: #include \"%3\" — %4").arg(file).arg(inc.line).arg(inc.name, why);
        }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST(Layers, LogicAndNutritionHoldNoWidget)
{
    const QDir widgets(QStringLiteral(KORVEL_QTWIDGETS_DIR));
    const QStringList names = widgets.entryList(QDir::Files);
    ASSERT_TRUE(names.contains(QStringLiteral("QWidget"))) << "Qt's widget headers not found in "
                                                           << widgets.path().toStdString();
    const QSet<QString> widgetHeaders(names.begin(), names.end());
    QStringList faults;
    for (const QString& file : sourceFiles()) {
        const Layer layer = placeOf(file).layer;
        if (layer != Layer::Logic && layer != Layer::Nutrition)
            continue;
        for (const Include& inc : includesOf(file)) {
            const QString base = inc.name.section(QLatin1Char('/'), -1);
            if (!inc.quoted && (widgetHeaders.contains(base) || inc.name.startsWith(QLatin1String("QtWidgets"))))
                faults << QStringLiteral("src/%1:%2: #include <%3> — a widget below the windows").arg(file).arg(inc.line).arg(inc.name);
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST(Layers, TheRulesRefuseWhatThePictureForbids)
{
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    const Case cases[] = {
        {"data/common/DbAccess.cpp", "platform/db/Database.h", true},
        {"platform/db/Database.cpp", "data/common/DbAccess.h", false},
        {"dialogs/ReportParameterDialog.cpp", "data/common/AppState.h", true},
        {"dialogs/ReportParameterDialog.cpp", "logic/stock/BatchBalance.h", false},
        {"nutrition/Lookups.cpp", "dialogs/ReportParameterDialog.h", true},
        {"logic/stock/BatchBalance.cpp", "nutrition/Lookups.h", true},
        {"logic/stock/BatchBalance.cpp", "logic/stock/menureq/MenuReq.h", true},
        {"logic/forms/PaperWriter.cpp", "logic/stock/BatchBalance.h", true},
        {"logic/stock/BatchBalance.cpp", "logic/forms/PaperWriter.h", false},
        {"logic/stock/BatchBalance.cpp", "store/StoreDocumentWindow.h", false},
        {"logic/planning/PlanMenuDays.cpp", "menus/PlanMenuWindow.h", false},
        {"logic/unknown/Thing.cpp", "logic/stock/BatchBalance.h", false},
        {"store/StoreDocumentWindow.cpp", "logic/records/Anything.h", true},
        {"store/StoreDocumentWindow.cpp", "store/flows/DayMenuCreationDialog.h", true},
        {"store/StoreDocumentWindow.cpp", "records/RecordDialogWidget.h", false},
        {"menus/PlanMenuWindow.cpp", "lists/ListWindowWidget.h", false},
        {"shell/MainWindow.cpp", "menus/PlanMenuWindow.h", false},
        {"app/ProgramWiring.cpp", "menus/PlanMenuWindow.h", true},
        {"menus/PlanMenuWindow.cpp", "app/ProgramWiring.h", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal(QString::fromUtf8(c.from), QString::fromUtf8(c.to)).isEmpty(), c.allowed)
            << c.from << " -> " << c.to;
}

}  // namespace
