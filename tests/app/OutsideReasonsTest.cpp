// The reasons a shipped stay's menu gives for what it cannot bring within its band travel with the menu into
// the user's file at the first start and are shown by the analyses beside the values still outside.
#include "OnAShippedDatabase.h"
#include "RunningProgram.h"
#include "support/MenuWindows.h"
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

// The groups and figures the 8-10 hours' menu is shipped with as out of its reach, with their reasons.
QHash<QString, QString> shippedReasons()
{
    QHash<QString, QString> reasons;
    QFile file(QStringLiteral(KORVEL_REFERENCE_DATA "/menus/stay_groups_outside.tsv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList header = lines.value(0).split(QLatin1Char('\t'));
    const qsizetype stay = header.indexOf(QStringLiteral("stay")), group = header.indexOf(QStringLiteral("group")),
                    reason = header.indexOf(QStringLiteral("reason"));
    for (const QString& line : lines.mid(1)) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.value(stay) == QStringLiteral("8-10 часов"))
            reasons.insert(cells.value(group), cells.value(reason));
    }
    return reasons;
}

QStringList rowsOf(const QString& sql)
{
    QStringList rows;
    for (auto rs = appState().currentDatabase->openRecordset(sql, db::RecordsetType::Snapshot); !rs->eof(); rs->moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs->fieldCount(); ++i)
            cells << rs->value(i).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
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
AnalysisWindow* openAnalysis(MainWindow& main, const char* item)
{
    const QStringList served = rowsOf(QStringLiteral("select min(id_type_menu) from type_eating where status = true"));
    EXPECT_EQ(served.size(), 1);
    SaveSetting(QStringLiteral("User"), QStringLiteral("an"), served.value(0));
    whenModal<ReportParameterDialog>([](ReportParameterDialog* dialog) { dialog->bPrint->click(); });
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
    const QHash<QString, QString> shipped = shippedReasons();
    ASSERT_FALSE(shipped.isEmpty());

    // The stored rows: each menu type of the stay, both seasons, with every reason of the stay once, and nothing else.
    QStringList expected;
    const QStringList menus = rowsOf(QStringLiteral("select id from type_menu where id in (select id_type_menu from days) order by id"));
    ASSERT_EQ(menus.size(), 2);
    for (const QString& menu : menus)
        for (auto it = shipped.cbegin(); it != shipped.cend(); ++it)
            expected << menu + QLatin1Char('|') + it.key() + QLatin1Char('|') + it.value();
    expected.sort();
    QStringList stored = rowsOf(QStringLiteral("select id_type_menu, gname, reason from plan_menu_notes"));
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
        if (g.red && shipped.contains(g.group)) {
            ++reasoned;
            EXPECT_TRUE(tip.contains(shipped.value(g.group))) << tip.toStdString();
            EXPECT_EQ(noteOf(g), g.eaterType + QStringLiteral(": ") + g.group + QStringLiteral(" — ") + g.percent +
                                     QStringLiteral(" % нормы; причина: ") + shipped.value(g.group));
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
    EXPECT_EQ(rowsOf(QStringLiteral("select count(*) from plan_menu_notes")), QStringList{QString::number(expected.size())});
    window->close();
    QApplication::processEvents();
    // On paper the reasons read whole, none cut by its row.
    CheckPapers({Paper{paper, {notes.front(), notes.back()}, 12, 1, QStringLiteral("Продукт")}},
                QStringLiteral(KORVEL_TEST_OUTPUT "/outside-reasons"));
}

// The distribution of the same menu names the reason of a figure of the day (energy, protein, fat,
// carbohydrates) under its eater type exactly while the plan-menu's indicators mark that figure of the menu's
// average day, for each figure the factor list offers.
TEST_F(OutsideReasons, TheDistributionSaysWhyAFigureOfTheDayStaysOutside)
{
    RunningProgram program;
    ASSERT_NE(program.main, nullptr);
    const QHash<QString, QString> shipped = shippedReasons();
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
            EXPECT_EQ(named, marked && shipped.contains(figure)) << rs->value(1).toString().toStdString();
            if (named) {
                ++explained;
                EXPECT_TRUE(shown.contains(QStringLiteral("; причина: ") + shipped.value(figure)));
                const QStringList printed = printedTexts(*program.main, false);
                EXPECT_TRUE(std::any_of(printed.cbegin(), printed.cend(), [&](const QString& t) { return t.startsWith(line); }));
            }
        }
    }
    EXPECT_GT(explained, 0) << "the fat of the 8-10 hours' menu stays below its need, with its reason";
    window->close();
    QApplication::processEvents();
}
