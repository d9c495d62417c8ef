// The print of tech cards from the dishes list asks its options first ("Параметры печати") and prints
// as they say: which cards (the selected, the list's category, every card of the institution kind),
// per 100 g or per the outputs of the eater types, with or without the nested dishes' recipes and the
// total use of products with the nested dishes. Cancel prints nothing and stores nothing; the choices
// made are stored in the settings row and offered at the next print.
#include "OnAShippedDatabase.h"
#include "PrintOptionsAnswer.h"
#include "support/ScriptedMessages.h"

#include "RunningProgram.h"
#include "data/common/AppState.h"
#include "data/common/OfficeHelpers.h"
#include "lists/ListWindowWidget.h"
#include "menus/PlanMenuWindow.h"
#include "platform/controls/ComboBoxControl.h"
#include "logic/lists/ListWindow.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class TechCardPrintOptions : public OnAShippedDatabase {};

const QString kSaved = QStringLiteral("Печатная форма технологической карты выполнена и сохранена в файле");

QFileInfoList techCardFiles()
{
    return QDir(DocumentsFolder()).entryInfoList({QStringLiteral("Технологическ*.xlsx")}, QDir::Files);
}

QString text(db::Database& database, const QString& sql)
{
    auto rs = database.openRecordset(sql);
    return rs->eof() ? QString() : rs->value(0).toString().trimmed();
}

double number(db::Database& database, const QString& sql, const db::SqlParams& params = {})
{
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, params);
    return rs->eof() ? 0 : rs->value(0).toDouble();
}

// The dishes named by the cards of the newest tech card file, sorted, and the plan day it names.
QStringList printedDishes(QString* day = nullptr)
{
    const QFileInfoList files = techCardFiles();
    if (files.size() != 1)
        return {QStringLiteral("%1 files").arg(files.size())};
    auto book = Workbook::open(files.first().absoluteFilePath());
    if (!book)
        return {};
    const Worksheet& sheet = *book->activeSheet();
    QStringList printed;
    for (int r = 1; r <= sheet.lastUsedCell().first; ++r) {
        const QString t = sheet.text(r, 1);
        if (t.startsWith(QStringLiteral("Наименование блюда: ")))
            printed << t.mid(20);
        if (day && t.startsWith(QStringLiteral("План-меню: ")))
            *day = t;
    }
    printed.sort();
    return printed;
}

// The settings row's print options as stored: allPrint, out, vloj, genVloj.
QString storedOptions(db::Database& database)
{
    auto rs = database.openRecordset(QStringLiteral("select allPrint, [out], vloj, genVloj from INF where idlu=1"));
    QStringList values;
    for (int i = 0; i < 4; ++i)
        values << QString::number(rs->value(i).toInt());
    return values.join(QLatin1Char(' '));
}

}  // namespace

TEST_F(TechCardPrintOptions, TheDishListPrintsTheCardsItsOptionsChooseAsTheyChoose)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;

    // A kindergarten's dish with a nested dish and outputs for a kindergarten's eater type.
    const long long card = number(database, QStringLiteral(
        "select top 1 c.id from card_recipes as c, recipes as r, output as o, type_eating as t where r.id_card_recipes=c.id and "
        "r.iscard<>0 and r.isvariant=0 and c.id_type_meal<>0 and o.id_card_recipe=c.id and o.id_type_eating=t.id and t.tip=0 and "
        "t.status<>0 and o.output1>0 order by c.id"));
    ASSERT_GT(card, 0);
    const long long nestedCard = number(database, QStringLiteral("select top 1 id_product from recipes where iscard<>0 and isvariant=0 and "
                                                                 "id_card_recipes=%1 order by id").arg(card));
    // A product of the nested dish that the dish itself does not hold.
    const QString nestedProduct = text(database, QStringLiteral(
        "select top 1 p.pname from recipes as r, products as p where p.id=r.id_product and r.iscard=0 and r.iscomment=0 and "
        "r.isvariant=0 and r.id_card_recipes=%1 and r.id_product not in (select id_product from recipes where iscard=0 and "
        "id_card_recipes=%2) order by r.id").arg(nestedCard).arg(card));
    ASSERT_FALSE(nestedProduct.isEmpty());
    // The dish's own first product, its net weight per 100 g and the first eater type's output.
    auto first = database.openRecordset(QStringLiteral("select top 1 p.pname, r.netto from recipes as r, products as p where p.id=r.id_product "
                                                       "and r.iscard=0 and r.iscomment=0 and r.isvariant=0 and r.id_card_recipes=%1 order by r.id")
                                            .arg(card));
    ASSERT_FALSE(first->eof());
    const QString product = first->value(0).toString().trimmed();
    const double net = first->value(1).toDouble();
    first.reset();
    auto output = database.openRecordset(QStringLiteral("select top 1 o.output1, o.output2, o.output3 from output as o, type_eating as t where "
                                                        "o.id_type_eating=t.id and t.status<>0 and t.tip=0 and o.id_card_recipe=%1 and "
                                                        "(o.output1>0 or o.output2>0 or o.output3>0) order by t.id").arg(card));
    ASSERT_FALSE(output->eof());
    const double grams = output->value(0).toDouble() + output->value(1).toDouble() + output->value(2).toDouble();
    output.reset();

    main->menuItem(QStringLiteral("mnuCards1"))->trigger();
    QApplication::processEvents();
    auto* list = qobject_cast<ListWindowWidget*>(main->mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->chooseFilterKey(0, static_cast<int>(number(database, QStringLiteral("select id_type_meal from card_recipes where id=%1").arg(card)))));
    QApplication::processEvents();
    ASSERT_EQ(list->filterKey(1).value_or(-1), 0);
    // The cards a user sees: the category's rows, and the rows of every category of the filter.
    const auto rowsShown = [&] {
        QList<long long> ids;
        ListViewControl& rows = list->masterList();
        for (int row = 1; row <= rows.rowCount(); ++row)
            ids << rows.text(row, rows.columnCount()).trimmed().toLongLong();
        return ids;
    };
    const QList<long long> category = rowsShown();
    ASSERT_GE(category.size(), 2);
    QList<long long> everyCard;
    const int chosen = *list->filterKey(0);
    for (const auto& [name, key] : list->filterItems(0)) {
        ASSERT_TRUE(list->chooseFilterKey(0, key));
        for (long long id : rowsShown())
            if (!everyCard.contains(id))
                everyCard << id;
    }
    ASSERT_TRUE(list->chooseFilterKey(0, chosen));
    ASSERT_GT(everyCard.size(), category.size());
    ASSERT_TRUE(list->selectRowById(card));

    const auto names = [&](const QList<long long>& ids) {
        QStringList out;
        for (long long id : ids)
            out << QStringLiteral("Наименование блюда: ") + text(database, QStringLiteral("select cname from card_recipes where id=%1").arg(id));
        out.sort();
        return out;
    };
    const QString totalTitle = QStringLiteral("Общий расход продуктов на блюдо с учетом вложенных блюд");
    const QString nestedLine = QStringLiteral("   ") + nestedProduct;
    const struct Case {
        PrintOptionsAnswer answer;
        QList<long long> cards;
        bool nested, total;
    } cases[] = {
        {{1, 1, false, false}, {card}, false, false},
        {{1, 2, true, false}, {card}, true, false},
        {{1, 1, false, true}, {card}, false, true},
        {{2, 1, false, false}, category, false, false},
        {{3, 2, true, false}, everyCard, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("range %1, basis %2, nested %3, total %4").arg(c.answer.range).arg(c.answer.basis).arg(c.answer.nested).arg(c.answer.total).toStdString());
        for (const QFileInfo& f : techCardFiles())
            QFile::remove(f.absoluteFilePath());
        const auto seen = answerPrintOptions(c.answer);
        {
            ScriptedMessages msgs;
            msgs.refuseUnexpected();
            msgs.expect(kSaved);
            main->menuItem(QStringLiteral("mnuFilePrint"))->trigger();
            QApplication::processEvents();
            EXPECT_TRUE(msgs.allUsed());
        }
        EXPECT_TRUE(seen->opened);
        EXPECT_EQ(seen->caption, QStringLiteral("Параметры печати"));
        EXPECT_EQ(seen->rangeCaption3, QStringLiteral("все технологические карты"));
        // The choices are stored.
        EXPECT_EQ(storedOptions(database), QStringLiteral("%1 %2 %3 %4").arg(c.answer.range).arg(c.answer.basis).arg(c.answer.nested ? -1 : 0).arg(c.answer.total ? -1 : 0));
        const QFileInfoList files = techCardFiles();
        ASSERT_EQ(files.size(), 1);
        auto book = Workbook::open(files.first().absoluteFilePath());
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        QStringList cells, printed;
        int productRow = 0;
        const auto [rows, cols] = sheet.lastUsedCell();
        for (int r = 1; r <= rows; ++r)
            for (int col = 1; col <= cols; ++col) {
                const QString t = sheet.text(r, col);
                cells << t;
                if (t.startsWith(QStringLiteral("Наименование блюда: ")))
                    printed << t;
                if (col == 2 && t == product && productRow == 0)
                    productRow = r;
            }
        printed.sort();
        EXPECT_EQ(printed, names(c.cards));
        // The basis: per 100 g every card; per the portions of the eater types (a card that has no outputs
        // for them per 100 g); the dish's first product by it.
        const qsizetype per100 = cells.count(QStringLiteral("Расход на 100 г, г"));
        if (c.answer.basis == 1)
            EXPECT_EQ(per100, c.cards.size() + (c.total ? 1 : 0));  // the total use has the same head
        else
            EXPECT_LT(per100, c.cards.size() == 1 ? 1 : c.cards.size());
        EXPECT_EQ(!cells.filter(QStringLiteral("Расход на 1 порцию ")).isEmpty(), c.answer.basis == 2);
        if (c.cards.size() == 1) {
            ASSERT_GT(productRow, 0);
            EXPECT_NEAR(sheet.value(productRow, 4).toNumber(), c.answer.basis == 1 ? net : net * grams / 100.0, 1e-6);
        }
        // A kindergarten's cards show the kindergarten's eater types only.
        for (const QString& caption : cells.filter(QStringLiteral("Расход на 1 порцию "))) {
            const QString type = caption.mid(19).section(QStringLiteral(" (выход"), 0, 0);
            EXPECT_GT(number(database, QStringLiteral("select count(*) from type_eating where status<>0 and tip=0 and shname=?"), {type}), 0) << type.toStdString();
            EXPECT_EQ(number(database, QStringLiteral("select count(*) from type_eating where status<>0 and tip<>0 and shname=?"), {type}), 0) << type.toStdString();
        }
        EXPECT_EQ(cells.contains(nestedLine), c.nested);
        if (c.cards.size() == 1)
            EXPECT_EQ(cells.contains(nestedProduct), c.total);
        EXPECT_EQ(cells.contains(totalTitle), c.total);
    }

    // Cancel prints nothing and stores nothing; the dialog offered the choices stored by the last print.
    for (const QFileInfo& f : techCardFiles())
        QFile::remove(f.absoluteFilePath());
    const QString before = storedOptions(database);
    PrintOptionsAnswer cancel;
    cancel.cancel = true;
    const auto seen = answerPrintOptions(cancel);
    {
        ScriptedMessages msgs;
        msgs.refuseUnexpected();
        main->menuItem(QStringLiteral("mnuFilePrint"))->trigger();
        QApplication::processEvents();
    }
    EXPECT_TRUE(seen->opened);
    EXPECT_EQ(seen->ticked, (QList<int>{3, 6, 8}));
    EXPECT_TRUE(techCardFiles().isEmpty());
    EXPECT_EQ(storedOptions(database), before);
}

// The plan-menu's tech cards ask the same options with the plan-menu's words, every card of the
// plan-menu ticked: the selected day's cards, or every day's, each card once.
TEST_F(TechCardPrintOptions, ThePlanMenuPrintsTheSelectedDaysCardsOrEveryDays)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    main->menuItem(QStringLiteral("mnuPlan"))->trigger();
    QApplication::processEvents();
    auto* window = main->findChild<PlanMenuWindow*>();
    ASSERT_NE(window, nullptr);
    const int menuType = window->menuTypeCombo()->selectedKey(0);
    ASSERT_GT(menuType, 0);
    const auto dishesOf = [&](const QString& where) {
        QStringList names;
        for (auto rs = database.openRecordset(QStringLiteral("select distinct c.id, c.cname from card_recipes as c, plan_menu as p, days as d where "
                                                             "p.id_card_recipes=c.id and p.id_day=d.id and ") + where);
             !rs->eof(); rs->moveNext())
            names << rs->value(1).toString().trimmed();
        names.sort();
        return names;
    };
    const QStringList everyDay = dishesOf(QStringLiteral("d.id_type_menu=%1").arg(menuType));
    for (const int range : {2, 3}) {
        SCOPED_TRACE(range);
        for (const QFileInfo& f : techCardFiles())
            QFile::remove(f.absoluteFilePath());
        const auto seen = answerPrintOptions({range, 1, false, false});
        {
            ScriptedMessages msgs;
            msgs.refuseUnexpected();
            msgs.expect(kSaved);
            window->findChild<QAction*>(QStringLiteral("keyCard"))->trigger();
            QApplication::processEvents();
            EXPECT_TRUE(msgs.allUsed());
        }
        EXPECT_TRUE(seen->opened);
        EXPECT_EQ(seen->rangeCaption3, QStringLiteral("все технологические карты плана-меню"));
        EXPECT_TRUE(seen->ticked.contains(3));
        QString from;
        const QStringList printed = printedDishes(&from);
        if (range == 3) {
            EXPECT_EQ(printed, everyDay);
            continue;
        }
        // The cards of the day the paper names.
        const QString dayName = from.section(QStringLiteral(", "), -1);
        const long long day = number(database, QStringLiteral("select id from days where id_type_menu=? and dname=?"), {menuType, dayName});
        ASSERT_GT(day, 0) << from.toStdString();
        const QStringList dayDishes = dishesOf(QStringLiteral("d.id=%1").arg(day));
        EXPECT_EQ(printed, dayDishes);
        EXPECT_LT(dayDishes.size(), everyDay.size());
    }
}
