// The reasons a shipped stay's menu gives for what it cannot bring within its band travel with the menu into
// the user's file at the first start and are shown by the analyses beside the values still outside.
#include "OnAShippedDatabase.h"
#include "RunningProgram.h"
#include "support/MenuWindows.h"
#include "support/StoredRows.h"
#include "support/PaperCheck.h"
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"

#include "data/common/AppState.h"
#include "dialogs/ReportParameterDialog.h"
#include "logic/planning/PlanMenuNotes.h"
#include "menus/AnalysisWindow.h"
#include "nutrition/PlanMenuIndicators.h"
#include "platform/controls/ComboBoxControl.h"
#include "data/common/OfficeHelpers.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QAction>
#include <QDir>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <gtest/gtest.h>

namespace {

class OutsideReasons : public OnAShippedEightToTenHoursDatabase {
protected:
    KeptSetting chosenMenu{QStringLiteral("User"), QStringLiteral("an")};
};
// The 24-hour stay's menu, whose energy of the day stays above the need with its reason.
class OutsideReasonsOfTheDay : public OnAShippedTwentyFourHoursDatabase {
protected:
    KeptSetting chosenMenu{QStringLiteral("User"), QStringLiteral("an")};
};

// The rows of a table of the shipped reference data, each by its columns' names.
QList<QHash<QString, QString>> referenceRows(const QString& table)
{
    QList<QHash<QString, QString>> rows;
    QFile file(QStringLiteral(KORVEL_REFERENCE_DATA "/") + table);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << table.toStdString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList header = lines.value(0).split(QLatin1Char('\t'));
    for (const QString& line : lines.mid(1)) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        QHash<QString, QString> row;
        for (qsizetype c = 0; c < header.size(); ++c)
            row.insert(header[c].trimmed(), cells.value(c).trimmed());
        rows << row;
    }
    return rows;
}

// The groups and figures a stay's menu is shipped with as out of its reach, each reason with the season's menu
// and the age it is true of (none named: every season, every age).
struct ShippedReasons {
    struct Row {
        QString season, age, group, reason;
    };
    QList<Row> rows;
    QHash<QString, QString> ages;   // eater type: its age

    // The reason of `group` under eater type `eaterType` of menu type `menu`; empty when none.
    QString reason(long long menu, const QString& eaterType, const QString& group) const
    {
        const QString season = RowsOf(QStringLiteral("select sezon from type_menu where id = ?"), {menu}).value(0) == QStringLiteral("1")
                                   ? QStringLiteral("(осенне-зимний)")
                                   : QStringLiteral("(весенне-летний)");
        for (const Row& r : rows)
            if (r.group == group && (r.season.isEmpty() || r.season == season) && (r.age.isEmpty() || r.age == ages.value(eaterType)))
                return r.reason;
        return QString();
    }
};
ShippedReasons shippedReasons(const QString& stayKey = QStringLiteral("8-10 часов"))
{
    ShippedReasons shipped;
    for (const auto& row : referenceRows(QStringLiteral("menus/stay_groups_outside.tsv")))
        if (row.value(QStringLiteral("stay")) == stayKey)
            shipped.rows.append({row.value(QStringLiteral("season")), row.value(QStringLiteral("age")), row.value(QStringLiteral("group")),
                                 row.value(QStringLiteral("reason"))});
    for (const auto& row : referenceRows(QStringLiteral("act/eater_types.tsv")))
        shipped.ages.insert(row.value(QStringLiteral("shname")), row.value(QStringLiteral("age")));
    return shipped;
}

// A group line of the norms' upper list as the window shows it.
struct GroupLine {
    int row = 0;
    QString eaterType, group, percent;
    bool red = false;
};
QList<GroupLine> groupLines(const ListViewControl& list)
{
    QList<GroupLine> lines;
    QString eaterType;
    for (int r = 1; r <= list.rowCount(); ++r) {
        const QString first = list.text(r, 2).trimmed();
        if (list.isBold(r, 2) && list.text(r, 3).trimmed().isEmpty() && list.text(r, 4).trimmed().isEmpty()) {
            eaterType = first;   // an eater type's heading
            continue;
        }
        if (!list.isBold(r, 2) || list.text(r, 4).trimmed().isEmpty() || list.text(r, 4).trimmed() == QStringLiteral("-"))
            continue;
        lines.append({r, eaterType, first, list.text(r, 6).trimmed(), list.textColor(r, 2) == QColor(255, 0, 0)});
    }
    return lines;
}

// Opens an analysis by its menu item, of the plan-menu that serves the eater types (the season of the day the
// file was made for), chosen in the chooser as the last choice is kept.
// With `menu`, of that plan-menu.
AnalysisWindow* openAnalysis(MainWindow& main, const char* item, long long menu = 0)
{
    const QStringList served = RowsOf(QStringLiteral("select min(id_type_menu) from type_eating where status = true"));
    EXPECT_EQ(served.size(), 1);
    SaveSetting(QStringLiteral("User"), QStringLiteral("an"), menu > 0 ? QString::number(menu) : served.value(0));
    whenModal<ReportParameterDialog>([](ReportParameterDialog* dialog) { dialog->printButton->click(); });
    ScriptedMessages msgs;
    msgs.refuseUnexpected();
    main.menuItem(QString::fromLatin1(item))->trigger();
    QApplication::processEvents();
    return ActiveChildWindow<AnalysisWindow>(main);
}

// Prints the active analysis; the texts of every cell of the saved paper, whose file goes to `file`.
QStringList printedTexts(MainWindow& main, bool asks, QString* file = nullptr)
{
    const QStringList before = QDir(DocumentsFolder()).entryList(QDir::Files);
    {
        ScriptedMessages msgs;
        if (asks)
            msgs.expect(QStringLiteral("Печатать Анализ \"План-меню\"?"), MsgAnswer::Yes);
        msgs.expect(QStringLiteral("Печатная форма анализа выполнена и сохранена в файле"));
        main.menuItem(QStringLiteral("mnuFilePrint"))->trigger();
        QApplication::processEvents();
    }
    QStringList made = QDir(DocumentsFolder()).entryList(QDir::Files);
    for (const QString& f : before)
        made.removeAll(f);
    EXPECT_EQ(made.size(), 1);
    QStringList texts;
    if (made.isEmpty())
        return texts;
    if (file)
        *file = DocumentsFolder() + QLatin1Char('/') + made.first();
    auto book = Workbook::open(DocumentsFolder() + QLatin1Char('/') + made.first());
    EXPECT_TRUE(book);
    if (!book)
        return texts;
    const Worksheet& sheet = *book->activeSheet();
    for (int r = 1; r <= sheet.lastUsedCell().first; ++r)
        for (int c = 1; c <= sheet.lastUsedCell().second; ++c)
            if (!sheet.text(r, c).trimmed().isEmpty())
                texts << sheet.text(r, c).trimmed();
    return texts;
}

}  // namespace

// The first start at «8-10 часов» fills the stay's own ready menu and stores with both seasons' menu types what
// that menu cannot bring within its band, each with its reason; the norms analysis names the reason of a group
// still outside (on the line and in the note under the list) and none for a group within. Once the dietitian
// changes the portions so that such a group comes within, its reason is no longer shown.
TEST_F(OutsideReasons, TheAnalysisOfAStaysReadyMenuSaysWhyAGroupStaysOutsideWhileItDoes)
{
    RunningProgram program;
    ASSERT_NE(program.main, nullptr);
    db::Database& database = *appState().currentDatabase;
    const ShippedReasons shipped = shippedReasons();
    ASSERT_FALSE(shipped.rows.isEmpty());

    // The stored rows: each menu type of the stay, both seasons, with each reason of its season under each eater type
    // of the reason's age (every type for a reason of none), and nothing else.
    QStringList expected;
    const QStringList menus = RowsOf(QStringLiteral("select id, sezon from type_menu where id in (select id_type_menu from days) order by id"));
    ASSERT_EQ(menus.size(), 2);
    const QStringList eaterTypes = RowsOf(QStringLiteral("select shname from type_eating where status = true"));
    for (const QString& menu : menus) {
        const QString season = menu.section(QLatin1Char('|'), 1) == QStringLiteral("1") ? QStringLiteral("(осенне-зимний)") : QStringLiteral("(весенне-летний)");
        for (const ShippedReasons::Row& r : shipped.rows)
            if (r.season.isEmpty() || r.season == season)
                for (const QString& eaterType : r.age.isEmpty() ? QStringList{QString()} : eaterTypes)
                    if (r.age.isEmpty() || shipped.ages.value(eaterType) == r.age)
                        expected << menu.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|') + eaterType + QLatin1Char('|') + r.group + QLatin1Char('|') + r.reason;
    }
    expected.sort();
    QStringList stored = RowsOf(QStringLiteral("select n.id_type_menu, t.shname, n.gname, n.reason from plan_menu_notes as n left join type_eating as t "
                                               "on t.id = n.id_type_eating"));
    stored.sort();
    EXPECT_EQ(stored, expected);

    AnalysisWindow* window = openAnalysis(*program.main, "mnuPM");
    ASSERT_NE(window, nullptr);
    const long long menu = appState().currentTypeMenuId;
    const QStringList notes = window->outsideReasons->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(window->outsideReasons->isVisibleTo(window));
    const auto noteOf = [&notes](const GroupLine& g) {
        for (const QString& n : notes)
            if (n.startsWith(g.eaterType + QStringLiteral(": ") + g.group + QStringLiteral(" — ")))
                return n;
        return QString();
    };
    GroupLine outside, within;
    int reasoned = 0;
    for (const GroupLine& g : groupLines(*window->resultList)) {
        SCOPED_TRACE((g.eaterType + QStringLiteral(": ") + g.group).toStdString());
        const QString tip = window->resultList->toolTip(g.row, 2);
        const QString reason = shipped.reason(menu, g.eaterType, g.group);
        if (g.red && !reason.isEmpty()) {
            ++reasoned;
            EXPECT_TRUE(tip.contains(reason)) << tip.toStdString();
            EXPECT_EQ(noteOf(g), g.eaterType + QStringLiteral(": ") + g.group + QStringLiteral(" — ") + g.percent +
                                     QStringLiteral(" % нормы; причина: ") + reason);
            if (outside.group.isEmpty())
                outside = g;
        } else {
            EXPECT_TRUE(tip.isEmpty()) << tip.toStdString();
            EXPECT_TRUE(noteOf(g).isEmpty()) << noteOf(g).toStdString();
            if (!g.red && within.group.isEmpty())
                within = g;
        }
    }
    EXPECT_GT(reasoned, 0) << "a group the stay's menu cannot reach is shown with its reason";
    EXPECT_FALSE(within.group.isEmpty()) << "a group within its band shows none";
    EXPECT_EQ(notes.size(), reasoned + 1) << "the heading and a line for each";
    ASSERT_FALSE(outside.group.isEmpty());
    // The paper says it under its tables as the window does.
    QString paper;
    const QStringList printed = printedTexts(*program.main, true, &paper);
    for (const QString& n : notes)
        EXPECT_TRUE(printed.contains(n)) << n.toStdString();

    // The dietitian sets the portions of that eater type so that the group meets its norm.
    const double percent = QString(outside.percent).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    ASSERT_GT(percent, 0);
    const long long eaterType =
        database.lookupValue(QStringLiteral("select id from type_eating where (shname = ? or ename = ?) and id_type_menu = ?"), QStringLiteral("id"), {outside.eaterType, outside.eaterType, menu})
            .value_or(QVariant())
            .toLongLong();
    ASSERT_GT(eaterType, 0);
    database.execute(QStringLiteral("update output set output1 = round(output1 * ?, 0) where id_type_eating = ?"), {100.0 / percent, eaterType});
    window->ref();
    bool seen = false;
    for (const GroupLine& g : groupLines(*window->resultList))
        if (g.eaterType == outside.eaterType && g.group == outside.group) {
            seen = true;
            EXPECT_FALSE(g.red) << g.percent.toStdString();
            EXPECT_TRUE(window->resultList->toolTip(g.row, 2).isEmpty());
        }
    EXPECT_TRUE(seen);
    for (const QString& n : window->outsideReasons->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_FALSE(n.startsWith(outside.eaterType + QStringLiteral(": ") + outside.group + QStringLiteral(" — "))) << n.toStdString();
    // The reasons stay stored with the menu: a group that leaves its band again is explained again.
    EXPECT_EQ(RowsOf(QStringLiteral("select count(*) from plan_menu_notes")), QStringList{QString::number(expected.size())});
    window->close();
    QApplication::processEvents();
    // On paper the reasons read whole, none cut by its row.
    CheckPapers({Paper{paper, {notes.front(), notes.back()}, 12, 1, QStringLiteral("Продукт")}},
                QStringLiteral(KORVEL_TEST_OUTPUT "/outside-reasons"));
}

// The distribution of a stay's ready menu (the 24-hour stay's) names the reason of a figure of the day (energy,
// protein, fat, carbohydrates) under its eater type exactly while the plan-menu's indicators mark that figure of
// the menu's average day, for each figure the factor list offers.
TEST_F(OutsideReasonsOfTheDay, TheDistributionSaysWhyAFigureOfTheDayStaysOutside)
{
    RunningProgram program;
    ASSERT_NE(program.main, nullptr);
    const ShippedReasons shipped = shippedReasons(QStringLiteral("24 часа"));
    AnalysisWindow* window = openAnalysis(*program.main, "mnuAnKall");
    ASSERT_NE(window, nullptr);
    const long long menu = appState().currentTypeMenuId;
    const char* const figures[] = {"энергия", "белки", "жиры", "углеводы"};
    const int indicatorColumns[] = {8, 2, 4, 6};
    int explained = 0;
    for (int factor = 0; factor < 4; ++factor) {
        const QString figure = QString::fromUtf8(figures[factor]);
        SCOPED_TRACE(figure.toStdString());
        window->selectorCombo->setCurrentIndex(factor);
        window->ref();
        const QString shown = window->outsideReasons->toPlainText();
        for (auto rs = appState().currentDatabase->openRecordset(QStringLiteral("select id, shname from type_eating where status = true and id_type_menu = ?"),
                                                                   db::RecordsetType::Snapshot, {menu});
             !rs->eof(); rs->moveNext()) {
            IndicatorRequest request;
            request.eaterTypeId = rs->value(0).toLongLong();
            request.menuTypeId = menu;
            const ListTableModel table = ShowSelectedCellIndicators(request);
            ASSERT_GE(table.rows.size(), 4);
            const bool marked = table.rows[3][indicatorColumns[factor]].red;
            const QString line = rs->value(1).toString() + QStringLiteral(": ") + figure + QStringLiteral(" — ");
            const bool named = shown.contains(line);
            const QString reason = shipped.reason(menu, rs->value(1).toString(), figure);
            EXPECT_EQ(named, marked && !reason.isEmpty()) << rs->value(1).toString().toStdString();
            if (named) {
                ++explained;
                EXPECT_TRUE(shown.contains(QStringLiteral("; причина: ") + reason));
                const QStringList printed = printedTexts(*program.main, false);
                EXPECT_TRUE(std::any_of(printed.cbegin(), printed.cend(), [&](const QString& t) { return t.startsWith(line); }));
            }
        }
    }
    EXPECT_GT(explained, 0) << "the energy of the 24-hour menu stays above its need, with its reason";
    window->close();
    QApplication::processEvents();
}

namespace {

// A file whose first start filled the full-day ready menus of its parts.
struct FullDayFile {
    const char* name;
    QString (*file)();
};
void PrintTo(const FullDayFile& file, std::ostream* os) { *os << file.name; }

class FullDayReasons : public OnAShippedDatabase, public ::testing::WithParamInterface<FullDayFile> {
protected:
    QString shippedFile() const override { return GetParam().file(); }
    KeptSetting chosenMenu{QStringLiteral("User"), QStringLiteral("an")};
};

}  // namespace

// The full-day ready menus carry what the act lets them leave outside (act/groups_outside.tsv) into the
// file: each group of the school with both seasons' school menu types, a group named without a diet for
// every eater type of the menu, a diet's for each eater type that keeps the diet, each with its reason,
// and nothing of it with another menu type. The norms analysis of the school's ready menu names the yeast
// under each eater type while it stays outside, and the sugar under a diabetic type only.
TEST_P(FullDayReasons, TheSchoolsReadyMenuSaysWhyTheActsGroupsStayOutside)
{
    RunningProgram program;
    ASSERT_NE(program.main, nullptr);
    QString schoolMenuName;
    for (const auto& row : referenceRows(QStringLiteral("collection/collection.tsv")))
        if (row.value(QStringLiteral("key")) == QStringLiteral("menu_type_school"))
            schoolMenuName = row.value(QStringLiteral("value"));
    ASSERT_FALSE(schoolMenuName.isEmpty());
    QStringList schoolMenus;
    for (auto rs = appState().currentDatabase->openRecordset(QStringLiteral("select id from type_menu where tname = ? order by id"),
                                                               db::RecordsetType::Snapshot, {schoolMenuName});
         !rs->eof(); rs->moveNext())
        schoolMenus << rs->value(0).toString();
    ASSERT_EQ(schoolMenus.size(), 2) << "both seasons' school menus";
    QHash<QString, QStringList> typesOfDiet;
    for (const auto& row : referenceRows(QStringLiteral("act/eater_types.tsv")))
        if (row.value(QStringLiteral("part")) == QStringLiteral("Школа") && !row.value(QStringLiteral("diet")).isEmpty())
            typesOfDiet[row.value(QStringLiteral("diet"))] << row.value(QStringLiteral("shname"));

    // The stored rows of the school's menus: exactly the act's rows of the school, per menu type and eater type.
    QStringList expected;
    QSet<QString> actReasons;
    QHash<QString, QString> everyType;                     // group: reason
    QHash<QString, QHash<QString, QString>> byEaterType;   // eater type: group: reason
    for (const auto& row : referenceRows(QStringLiteral("act/groups_outside.tsv"))) {
        if (row.value(QStringLiteral("part")) != QStringLiteral("Школа"))
            continue;
        const QString group = row.value(QStringLiteral("group")), reason = row.value(QStringLiteral("reason")),
                      diet = row.value(QStringLiteral("diet"));
        actReasons.insert(reason);
        const QStringList types = diet.isEmpty() ? QStringList{QString()} : typesOfDiet.value(diet);
        EXPECT_FALSE(types.isEmpty()) << diet.toStdString();
        for (const QString& type : types) {
            (type.isEmpty() ? everyType : byEaterType[type]).insert(group, reason);
            for (const QString& menu : schoolMenus)
                expected << QStringList{menu, type, group, reason}.join(QLatin1Char('|'));
        }
    }
    // The figures of a day the menu holds outside their rule, for the eater types of their age (and diet).
    const QHash<QString, QString> figureNames = {{QStringLiteral("kcal"), QStringLiteral("энергия")},
                                                 {QStringLiteral("protein"), QStringLiteral("белки")},
                                                 {QStringLiteral("fat"), QStringLiteral("жиры")},
                                                 {QStringLiteral("carbohydrate"), QStringLiteral("углеводы")}};
    for (const auto& row : referenceRows(QStringLiteral("act/nutrients_held.tsv"))) {
        if (row.value(QStringLiteral("part")) != QStringLiteral("Школа"))
            continue;
        const QString figure = figureNames.value(row.value(QStringLiteral("nutrient"))), reason = row.value(QStringLiteral("reason"));
        actReasons.insert(reason);
        for (const auto& type : referenceRows(QStringLiteral("act/eater_types.tsv")))
            if (type.value(QStringLiteral("part")) == QStringLiteral("Школа") && type.value(QStringLiteral("age")) == row.value(QStringLiteral("age")) &&
                type.value(QStringLiteral("share")) == QStringLiteral("70") &&
                (row.value(QStringLiteral("diet")).isEmpty() || type.value(QStringLiteral("diet")) == row.value(QStringLiteral("diet")))) {
                byEaterType[type.value(QStringLiteral("shname"))].insert(figure, reason);
                for (const QString& menu : schoolMenus)
                    expected << QStringList{menu, type.value(QStringLiteral("shname")), figure, reason}.join(QLatin1Char('|'));
            }
    }
    ASSERT_TRUE(everyType.contains(QStringLiteral("Дрожжи хлебопекарные")));
    expected.sort();
    QStringList stored;
    for (const QString& menu : schoolMenus)
        stored << RowsOf(QStringLiteral("select n.id_type_menu, t.shname, n.gname, n.reason from plan_menu_notes as n left join type_eating as t on "
                                        "t.id = n.id_type_eating where n.id_type_menu = ?"),
                         {menu.toLongLong()});
    stored.sort();
    EXPECT_EQ(stored, expected);
    // The other menu types (the kindergarten's, the school's regimes of another share) have none of them: their own
    // reasons stand for every eater type or for eater types that menu serves.
    for (const QString& other : RowsOf(QStringLiteral("select n.id_type_menu, n.id_type_eating, n.reason, m.tname, (select s.tname from type_eating as t, "
                                                      "type_menu as s where t.id = n.id_type_eating and s.id = t.id_type_menu) from plan_menu_notes as n, "
                                                      "type_menu as m where m.id = n.id_type_menu"))) {
        if (schoolMenus.contains(other.section(QLatin1Char('|'), 0, 0)))
            continue;
        if (other.section(QLatin1Char('|'), 1, 1) != QStringLiteral("0"))
            EXPECT_EQ(other.section(QLatin1Char('|'), 4, 4), other.section(QLatin1Char('|'), 3, 3)) << other.toStdString();
        EXPECT_FALSE(actReasons.contains(other.section(QLatin1Char('|'), 2, 2))) << other.toStdString();
    }

    // The norms analysis of the school's menu that serves its eater types.
    long long served = 0;
    for (const QString& menu : schoolMenus)
        if (RowsOf(QStringLiteral("select count(*) from type_eating where status = true and id_type_menu = ?"), {menu.toLongLong()}).value(0).toInt() > 0)
            served = menu.toLongLong();
    ASSERT_GT(served, 0);
    AnalysisWindow* window = openAnalysis(*program.main, "mnuPM", served);
    ASSERT_NE(window, nullptr);
    const QStringList notes = window->outsideReasons->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(notes.value(0), kOutsideReasonsHeading);
    int yeast = 0, sugar = 0, reasoned = 0;
    QSet<QString> eaterTypes;
    for (const GroupLine& g : groupLines(*window->resultList)) {
        SCOPED_TRACE((g.eaterType + QStringLiteral(": ") + g.group).toStdString());
        eaterTypes.insert(g.eaterType);
        const QString reason = byEaterType.value(g.eaterType).value(g.group, everyType.value(g.group));
        const QString line = g.eaterType + QStringLiteral(": ") + g.group + QStringLiteral(" — ") + g.percent + QStringLiteral(" % нормы; причина: ") + reason;
        const QString tip = window->resultList->toolTip(g.row, 2);
        if (g.group == QStringLiteral("Дрожжи хлебопекарные"))
            EXPECT_TRUE(g.red) << "the yeast stays outside";
        if (g.red && !reason.isEmpty()) {
            ++reasoned;
            EXPECT_TRUE(notes.contains(line)) << line.toStdString();
            EXPECT_TRUE(tip.contains(reason)) << tip.toStdString();
            yeast += g.group == QStringLiteral("Дрожжи хлебопекарные") ? 1 : 0;
            sugar += g.group == QStringLiteral("Сахар") ? 1 : 0;
        } else {
            EXPECT_TRUE(tip.isEmpty()) << tip.toStdString();
        }
    }
    EXPECT_EQ(notes.size(), reasoned + 1) << "the heading and a line for each group outside with a reason";
    EXPECT_EQ(yeast, eaterTypes.size()) << "the yeast under each eater type";
    int diabetic = 0;
    for (const QString& type : typesOfDiet.value(QStringLiteral("сахарный диабет")))
        diabetic += eaterTypes.contains(type) ? 1 : 0;
    EXPECT_GT(diabetic, 0) << "the menu serves a diabetic type";
    EXPECT_EQ(sugar, diabetic) << "the sugar under each diabetic type, under no other";
    // The paper says it under its tables as the window does.
    const QStringList printed = printedTexts(*program.main, true);
    for (const QString& n : notes)
        EXPECT_TRUE(printed.contains(n)) << n.toStdString();
    window->close();
    QApplication::processEvents();

    // The distribution names a figure of the day under an eater type exactly while the plan-menu's
    // indicators mark it and the type has its reason: the diabetic types' carbohydrates among them.
    window = openAnalysis(*program.main, "mnuAnKall", served);
    ASSERT_NE(window, nullptr);
    const char* const figures[] = {"энергия", "белки", "жиры", "углеводы"};
    const int indicatorColumns[] = {8, 2, 4, 6};
    QStringList explained;
    for (int factor = 0; factor < 4; ++factor) {
        const QString figure = QString::fromUtf8(figures[factor]);
        SCOPED_TRACE(figure.toStdString());
        window->selectorCombo->setCurrentIndex(factor);
        window->ref();
        const QStringList shown = window->outsideReasons->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (auto rs = appState().currentDatabase->openRecordset(QStringLiteral("select id, shname from type_eating where id_type_menu = ?"),
                                                                   db::RecordsetType::Snapshot, {served});
             !rs->eof(); rs->moveNext()) {
            IndicatorRequest request;
            request.eaterTypeId = rs->value(0).toLongLong();
            request.menuTypeId = served;
            const ListTableModel table = ShowSelectedCellIndicators(request);
            ASSERT_GE(table.rows.size(), 4);
            const QString type = rs->value(1).toString();
            const QString reason = byEaterType.value(type).value(figure, everyType.value(figure));
            const bool marked = table.rows[3][indicatorColumns[factor]].red;
            const QString start = type + QStringLiteral(": ") + figure + QStringLiteral(" — ");
            const auto line = std::find_if(shown.cbegin(), shown.cend(), [&](const QString& n) { return n.startsWith(start); });
            EXPECT_EQ(line != shown.cend(), marked && !reason.isEmpty()) << type.toStdString();
            if (line != shown.cend()) {
                EXPECT_TRUE(line->endsWith(QStringLiteral("; причина: ") + reason)) << line->toStdString();
                explained << start;
            }
        }
    }
    EXPECT_TRUE(std::any_of(explained.cbegin(), explained.cend(), [](const QString& n) { return n.contains(QStringLiteral("(с/д): углеводы")); }))
        << explained.join(QLatin1Char('\n')).toStdString();
    window->close();
    QApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(, FullDayReasons,
                         ::testing::Values(FullDayFile{"School", ShippedSchoolDatabaseFile}, FullDayFile{"BothParts", ShippedBothKindsDatabaseFile}),
                         [](const ::testing::TestParamInfo<FullDayFile>& info) { return std::string(info.param.name); });
