// "Экспорт технологических карт" and "Импорт технологических карт из XML" of the dish list in the
// running program: the selected cards go to the chosen file, and the file read back finds them stored.
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include "RunningProgram.h"
#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "logic/exchange/TechCardExchange.h"
#include "lists/frmSprav.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/xml/XmlDocument.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

TEST(TechCardFileCommands, TheDishListExportsTheSelectedCardsAndReadsThemBack)
{
    RunningProgram program;
    frmMain* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *currentDatabase();
    database.execute(QStringLiteral("INSERT INTO products (pname, fat, protein, carbohyd, calories) VALUES ('Крупа манная', 1, 10, 70, 330)"));
    database.execute(QStringLiteral("INSERT INTO type_meal (tname) VALUES ('Каши')"));
    database.execute(QStringLiteral("INSERT INTO card_recipes (cname, number, fat, protein, carbohyd, calories, cost, id_type_meal) SELECT "
                                    "'Каша манная', '101', 3, 3, 15, 98, 7.5, id FROM type_meal"));
    database.execute(QStringLiteral("INSERT INTO card_recipes (cname, number, fat, protein, carbohyd, calories, cost, id_type_meal) SELECT "
                                    "'Чай', '703', 0, 0, 5, 20, 1.2, id FROM type_meal"));
    auto id = [&](const QString& sql) {
        auto rs = database.openRecordset(sql);
        return rs->eof() ? 0LL : rs->value(0).toLongLong();
    };
    const long long porridge = id(QStringLiteral("SELECT id FROM card_recipes WHERE cname = 'Каша манная'"));
    database.execute(QStringLiteral("INSERT INTO recipes (id_card_recipes, id_product, brutto, netto, iscard, isvariant, iscomment) "
                                    "SELECT %1, id, 15, 15, 0, 0, 0 FROM products WHERE pname = 'Крупа манная'").arg(porridge));

    main->menuItem(QStringLiteral("mnuCards1"))->trigger();
    QApplication::processEvents();
    QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    auto* list = qobject_cast<frmSprav*>(sub->widget());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->ownWindowCode(), KindDishes);
    ASSERT_TRUE(list->selectRowById(porridge));

    TempDir dir;
    const QString file = dir.file(QStringLiteral("Каша"));
    const auto chooser = techCardFileChooser();
    QStringList asked;
    techCardFileChooser() = [&](bool save, const QString& suggested) {
        asked << (save ? QStringLiteral("save ") : QStringLiteral("open ")) + suggested;
        return save ? file : file + QStringLiteral(".xml");
    };
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("выгружены в файл"));
        QAction* exportCards = list->button(QStringLiteral("keyExp"));
        ASSERT_NE(exportCards, nullptr);
        ASSERT_TRUE(exportCards->isEnabled());
        exportCards->trigger();
        QApplication::processEvents();
    }
    XmlDocument written;
    ASSERT_TRUE(written.load(file + QStringLiteral(".xml")));
    const QList<XmlNode> recipes = written.documentElement().childElements(QStringLiteral("recipe"));
    ASSERT_EQ(recipes.size(), 1);
    EXPECT_EQ(recipes[0].firstChildElement(QStringLiteral("name")).text(), QStringLiteral("Каша манная"));
    EXPECT_EQ(recipes[0].firstChildElement(QStringLiteral("cost")).text(), QStringLiteral("7.5"));
    EXPECT_EQ(recipes[0].firstChildElement(QStringLiteral("ingredient")).firstChildElement(QStringLiteral("name")).text(),
              QStringLiteral("Крупа манная"));

    // Read back into the same database: the card is known, nothing is added.
    const long long cards = id(QStringLiteral("SELECT count(*) FROM card_recipes"));
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Загружено технологических карт: 0. Уже были в базе данных"));
        QAction* importCards = list->button(QStringLiteral("keyImp"));
        ASSERT_NE(importCards, nullptr);
        ASSERT_TRUE(importCards->isEnabled());
        importCards->trigger();
        QApplication::processEvents();
    }
    techCardFileChooser() = chooser;
    EXPECT_EQ(id(QStringLiteral("SELECT count(*) FROM card_recipes")), cards);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("save Технологические карты.xml"), QStringLiteral("open ")}));
}
