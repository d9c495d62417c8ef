// The kitchen's papers made from the running program's commands on the shipped database with its sample
// documents, then opened in LibreOffice and printed to PDF: each paper shows the names and figures the
// program computed, with readable text, without "###", on a bounded number of pages.
#include "support/OfficeCheck.h"
#include "support/PdfText.h"
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/TempDir.h"

#include "RunningProgram.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/OfficeHelpers.h"
#include "data/common/WindowCodes.h"
#include "lists/frmSprav.h"
#include "nutrition/CardCost.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {

// A paper made by a command, with what its PDF must show.
struct Paper {
    QString file;
    QStringList mustShow;
    int maxPages = 1;
    int minPages = 1;
    QString onEveryPage;   // the repeated column header
};

class KitchenPapers : public ::testing::Test {
protected:
    TempDir dir;
    QList<Paper> papers;

    void SetUp() override
    {
        const QString copy = dir.file(QStringLiteral("shipped.db"));
        ASSERT_TRUE(QFile::copy(ShippedDatabaseFile(), copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        SaveSetting(QStringLiteral("User"), QStringLiteral("DB"), copy);
    }
    void TearDown() override { DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("DB")); }

    static frmSprav* openList(frmMain& main, const QString& menuItem)
    {
        main.menuItem(menuItem)->trigger();
        QApplication::processEvents();
        QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
        return sub ? qobject_cast<frmSprav*>(sub->widget()) : nullptr;
    }

    // The file a command saved in "Документы" under a name beginning with `start`.
    static QString savedPrint(const QString& start)
    {
        const QFileInfoList files = QDir(DocumentsFolder()).entryInfoList({start + QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
        return files.isEmpty() ? QString() : files.first().absoluteFilePath();
    }

    // Converts every paper in one LibreOffice run and checks each PDF.
    void checkPapers()
    {
        if (!OfficeCheck::available())
            GTEST_SKIP() << OfficeCheck::missingMessage().toStdString();
        QStringList files;
        for (const Paper& p : papers)
            files << p.file;
        const QString out = dir.file(QStringLiteral("pdf"));
        QDir().mkpath(out);
        QString log;
        ASSERT_TRUE(OfficeCheck::convert(files, QStringLiteral("pdf"), out, &log)) << log.toStdString();
        for (const Paper& p : papers) {
            const QString pdf = out + QLatin1Char('/') + QFileInfo(p.file).completeBaseName() + QStringLiteral(".pdf");
            const PdfText text = PdfText::load(pdf);
            ASSERT_TRUE(text.read) << pdf.toStdString();
            SCOPED_TRACE(QFileInfo(p.file).fileName().toStdString());
            EXPECT_GE(text.pages.size(), p.minPages);
            EXPECT_LE(text.pages.size(), p.maxPages);
            EXPECT_FALSE(text.all().contains(QStringLiteral("###")));
            EXPECT_GE(text.smallestSize, 7.95);
            for (int i = 0; i < text.pages.size() && !p.onEveryPage.isEmpty(); ++i)
                EXPECT_TRUE(text.pages[i].contains(p.onEveryPage)) << "page " << i + 1;
            for (const QString& s : p.mustShow)
                EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.all().left(3000).toStdString();
        }
    }
};

}  // namespace

TEST_F(KitchenPapers, EachPrintMakesItsPaper)
{
    RunningProgram program;
    frmMain* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;

    // Tech cards: every dish of the dishes list as the window opens, each card starting a page.
    {
        frmSprav* dishes = openList(*main, QStringLiteral("mnuCards1"));
        ASSERT_NE(dishes, nullptr);
        ListViewControl& list = dishes->masterList();
        ASSERT_GE(list.rowCount(), 2);
        QList<long long> ids;
        for (int row = 1; row <= list.rowCount(); ++row)
            ids << list.text(row, list.columnCount()).trimmed().toLongLong();
        {
            ScriptedMessages msgs;
            msgs.expect(QStringLiteral("Печатать технологические карты всех блюд списка?"), MsgAnswer::Yes);
            msgs.expect(QStringLiteral("Печатная форма технологической карты выполнена и сохранена в файле \"Технологические карты ("));
            main->menuItem(QStringLiteral("mnuFilePrint"))->trigger();
            QApplication::processEvents();
        }
        Paper paper{savedPrint(QStringLiteral("Технологические карты")), {}, 2 * static_cast<int>(ids.size())};
        ASSERT_TRUE(QFileInfo(paper.file).fileName().startsWith(QStringLiteral("Технологические карты"))) << paper.file.toStdString();
        paper.mustShow << QStringLiteral("Технологическая карта №");
        for (long long id : ids) {
            auto rs = database.openRecordset(QStringLiteral("select cname, protein from card_recipes where id=%1").arg(id));
            // The name and the protein of 100 g of the dish, as the office suite shows numbers here.
            paper.mustShow << rs->value(QStringLiteral("cname")).toString().trimmed()
                           << QString::number(rs->value(QStringLiteral("protein")).toDouble(), 'f', 2);
            auto product = database.openRecordset(
                QStringLiteral("select p.pname from recipes as r, products as p where p.id=r.id_product and r.iscard=0 and r.iscomment=0 "
                               "and r.id_card_recipes=%1 order by r.id").arg(id));
            if (!product->eof())
                paper.mustShow << product->value(QStringLiteral("pname")).toString().trimmed();
        }
        paper.minPages = static_cast<int>(ids.size());
        papers << paper;

        // The chemical composition of the same dishes from the list's print menu.
        {
            ScriptedMessages msgs;
            msgs.expect(QStringLiteral("Печатная форма справочника выполнена и сохранена в файле \"Химический состав блюд"));
            dishes->printMenuItem(QStringLiteral("HimSostav"))->trigger();
            QApplication::processEvents();
        }
        Paper composition{savedPrint(QStringLiteral("Химический состав блюд")), {QStringLiteral("Энергетическая ценность, ккал")}, 8};
        for (long long id : ids) {
            auto rs = database.openRecordset(QStringLiteral("select cname, calories from card_recipes where id=%1").arg(id));
            composition.mustShow << rs->value(QStringLiteral("cname")).toString().trimmed()
                                 << QString::number(rs->value(QStringLiteral("calories")).toDouble(), 'f', 1);
        }
        composition.minPages = 2;
        composition.onEveryPage = QStringLiteral("Наименование блюда");
        papers << composition;
    }

    // The costing card of the first tech card, per 100 g and by the outputs of the eater types.
    {
        frmSprav* cards = openList(*main, QStringLiteral("mnuCards2"));
        ASSERT_NE(cards, nullptr);
        ListViewControl& list = cards->masterList();
        ASSERT_GE(list.rowCount(), 1);
        list.setCurrentRow(1);
        const long long card = cards->selectedId(ListWindow::Which::Master);
        ASSERT_GT(card, 0);
        const QString name = database.openRecordset(QStringLiteral("select cname from card_recipes where id=%1").arg(card))
                                 ->value(QStringLiteral("cname")).toString().trimmed();
        double total = 0;
        QStringList products;
        for (const CardCostLine& line : CardPlannedCostLines(card)) {
            total += line.sum;
            products << line.name;
        }
        ASSERT_FALSE(products.isEmpty());
        ASSERT_GT(total, 0);
        for (const bool per100 : {true, false}) {
            {
                ScriptedMessages msgs;
                msgs.expect(QStringLiteral("Печатать Калькуляционную карточку в Excel?"), per100 ? MsgAnswer::Yes : MsgAnswer::No);
                msgs.expect(QStringLiteral("Печатная форма калькуляционной карточки выполнена и сохранена в файле \"Калькуляционная карточка ") +
                            (per100 ? QStringLiteral("на 100 г ") : QStringLiteral("по выходам ")));
                main->menuItem(QStringLiteral("mnuFilePrint"))->trigger();
                QApplication::processEvents();
            }
            Paper paper{savedPrint(QStringLiteral("Калькуляционная карточка ") + (per100 ? QStringLiteral("на 100 г") : QStringLiteral("по выходам"))), {name, products.first(), products.last(), QStringLiteral("Цена продажи")}, 1};
            if (per100)
                paper.mustShow << QString::number(total, 'f', 2);
            papers << paper;
        }
    }

    // The vitaminisation journal: an entry of today for the first dish, printed from the journal window.
    {
        const long long vitamin = database.openRecordset(QStringLiteral("select id from vitamin where shname='C'"))->value(QStringLiteral("id")).toLongLong();
        const auto dish = database.openRecordset(QStringLiteral("select id, cname from card_recipes order by id"));
        const long long dishId = dish->value(QStringLiteral("id")).toLongLong();
        const QString dishName = dish->value(QStringLiteral("cname")).toString().trimmed();
        database.execute(QStringLiteral("insert into vitamin_report (id_vitamin, id_cards_recipes, vdate, time1, time2, notes, quantity_eatings, "
                                        "quantity_vita, pro, qv) values (%1, %2, date(), #10:30#, #12:15#, 'Журнальная отметка', 37, 0.035, 0, 1.295)")
                             .arg(vitamin).arg(dishId));
        frmSprav* journal = openList(*main, QStringLiteral("mnuRVitamin"));
        ASSERT_NE(journal, nullptr);
        ASSERT_EQ(journal->masterList().rowCount(), 1);
        {
            ScriptedMessages msgs;
            msgs.expect(QStringLiteral("Печатать журнал витаминизации в Excel?"), MsgAnswer::Yes);
            msgs.expect(QStringLiteral("Печатная форма журнала выполнена и сохранена в файле \"Журнал проведения витаминизации"));
            main->menuItem(QStringLiteral("mnuFilePrint"))->trigger();
            QApplication::processEvents();
        }
        papers << Paper{savedPrint(QStringLiteral("Журнал проведения витаминизации")),
                        {dishName, QStringLiteral("Журнальная отметка"), QStringLiteral("37"), QStringLiteral("1.295"), QStringLiteral("0.035"), QStringLiteral("10:30"),
                         QStringLiteral("12:15"), QStringLiteral("Подпись ответственного")},
                        1};
    }

    checkPapers();
}
