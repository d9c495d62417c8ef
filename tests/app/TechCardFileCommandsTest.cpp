// "Экспорт технологических карт" and "Импорт технологических карт из XML" of the dish list in the
// running program: the selected cards go to the chosen file, and the file read back finds them stored.
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"
#include "support/WhenModal.h"

#include "RunningProgram.h"
#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "exchange/import/CardImportDialog.h"
#include "logic/exchange/TechCardExchange.h"
#include "lists/ListWindowWidget.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/xml/XmlDocument.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMap>
#include <gtest/gtest.h>

// Runs the card export and import inside a started program and checks the outcome in the written
// XML, in the import dialog and with SQL. Test rows are inserted first, a card is exported, and
// the dish list's import action then reads the file. In the first test the card is still stored,
// so the import adds nothing; in the other two it is deleted after the export, so it comes back as
// new and CardImportDialog opens. File chooser, message script and dialog handler have to be set
// before the action they serve is triggered. The chooser is shared by the program, so each test
// saves it and puts it back.
TEST(TechCardFileCommands, TheDishListExportsTheSelectedCardsAndReadsThemBack)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    // The rows go into the running program's current database, because the dish list must find the
    // card there and the import compares the file with it.
    db::Database& database = *currentDatabase();
    database.execute(QStringLiteral("INSERT INTO products (pname, fat, protein, carbohyd, calories) VALUES ('Крупа манная', 1, 10, 70, 330)"));
    database.execute(QStringLiteral("INSERT INTO type_meal (tname) VALUES ('Каши')"));
    // The category id comes from a SELECT without WHERE, so the statement inserts one card for
    // each row type_meal holds and none if it is empty.
    database.execute(QStringLiteral("INSERT INTO card_recipes (cname, number, fat, protein, carbohyd, calories, cost, id_type_meal) SELECT "
                                    "'Каша манная', '101', 3, 3, 15, 98, 7.5, id FROM type_meal"));
    // This card is never selected. It is there to show that the export follows the selection: with
    // it in the list, the file must still hold a single recipe.
    database.execute(QStringLiteral("INSERT INTO card_recipes (cname, number, fat, protein, carbohyd, calories, cost, id_type_meal) SELECT "
                                    "'Чай', '703', 0, 0, 5, 20, 1.2, id FROM type_meal"));
    // Gives the first column of the first row as a 64-bit number, for ids and for count(*) alike.
    // No row gives 0, so a failed lookup shows as id 0.
    auto id = [&](const QString& sql) {
        auto rs = database.openRecordset(sql);
        return rs->eof() ? 0LL : rs->value(0).toLongLong();
    };
    const long long porridge = id(QStringLiteral("SELECT id FROM card_recipes WHERE cname = 'Каша манная'"));
    // The ingredient can be added only now, since its row needs the card's id. The id fills %1 as
    // a constant column, while the product id is found by name.
    database.execute(QStringLiteral("INSERT INTO recipes (id_card_recipes, id_product, brutto, netto, iscard, isvariant, iscomment) "
                                    "SELECT %1, id, 15, 15, 0, 0, 0 FROM products WHERE pname = 'Крупа манная'").arg(porridge));

    main->menuItem(QStringLiteral("mnuCards1"))->trigger();
    QApplication::processEvents();
    QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    auto* list = qobject_cast<ListWindowWidget*>(sub->widget());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->ownWindowCode(), KindDishes);
    // The export works on the selection, so the card has to be selected before the action is
    // triggered.
    ASSERT_TRUE(list->selectRowById(porridge));

    TempDir dir;
    // The name has no extension here: the export is given "Каша" and must write "Каша.xml", which
    // is the path loaded below and the one handed to the import.
    const QString file = dir.file(QStringLiteral("Каша"));
    // A copy of the current chooser, kept so that it can be put back once the test's own answers
    // are no longer needed.
    const auto chooser = techCardFileChooser();
    QStringList asked;
    // Stands in for the file dialog and records each call. The + binds before <<, so a call adds
    // one entry, the mode followed by the suggested name, such as "save Технологические
    // карты.xml". The lambda refers to local variables and must not stay installed after they are
    // gone.
    techCardFileChooser() = [&](bool save, const QString& suggested) {
        asked << (save ? QStringLiteral("save ") : QStringLiteral("open ")) + suggested;
        return save ? file : file + QStringLiteral(".xml");
    };
    {
        // The message text is announced before the trigger, since the message comes up while the
        // export runs. The block ends this script before the import step makes its own.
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
    // Stops the test unless there is exactly one recipe, which also makes the recipes[0] accesses
    // below valid.
    ASSERT_EQ(recipes.size(), 1);
    EXPECT_EQ(recipes[0].firstChildElement(QStringLiteral("name")).text(), QStringLiteral("Каша манная"));
    // The stored 7.5 must appear with a decimal point and no padding, whatever decimal sign the
    // user's locale has.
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
    // Put back before file and asked go out of scope, because the test's lambda holds references
    // to both.
    techCardFileChooser() = chooser;
    EXPECT_EQ(id(QStringLiteral("SELECT count(*) FROM card_recipes")), cards);
    // Checks the order of the calls as well as their number: the export proposes a default file
    // name, the import proposes none.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("save Технологические карты.xml"), QStringLiteral("open ")}));
}

// A card new to the database is shown in "Параметры импорта" before it is written: filled from the file,
// it is written as the user leaves it; "Отмена" skips it and nothing of it is stored.
TEST(TechCardFileCommands, EachNewCardIsWrittenAsTheImportParametersLeaveItOrSkipped)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *currentDatabase();
    auto id = [&](const QString& sql) {
        auto rs = database.openRecordset(sql);
        return rs->eof() ? 0LL : rs->value(0).toLongLong();
    };
    // Turns a query result into one string per record with the cells joined by '|', so that whole
    // rows compare in one step: number 9101 and recipe 12 read as "9101|12". No records give an
    // empty list, and a NULL cell looks the same as an empty text.
    auto rows = [&](const QString& sql) {
        QStringList out;
        for (auto rs = database.openRecordset(sql); !rs->eof(); rs->moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->fieldCount(); ++i)
                cells << rs->value(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };
    database.execute(QStringLiteral("INSERT INTO products (pname) VALUES ('Крупа пшенная')"));
    database.execute(QStringLiteral("INSERT INTO type_meal (tname) VALUES ('Каши на молоке')"));
    database.execute(QStringLiteral("INSERT INTO type_meal (tname) VALUES ('Супы на молоке')"));
    database.execute(QStringLiteral("INSERT INTO receptur (namev, namesh) VALUES ('Сборник рецептур 2011 года', 'Сб2011г')"));
    database.execute(QStringLiteral("INSERT INTO type_eating (ename, shname, status) VALUES ('Ясли (импорт)', 'яи', True)"));
    // A second eater type without an output in the file, so the dialog has a tab for an age the
    // card says nothing about.
    database.execute(QStringLiteral("INSERT INTO type_eating (ename, shname, status) VALUES ('Сад (импорт)', 'си', True)"));
    // The card starts in the other category; this id is what the stored card must carry after the
    // category is changed in the dialog.
    const long long soups = id(QStringLiteral("SELECT id FROM type_meal WHERE tname = 'Супы на молоке'"));
    const long long collection = id(QStringLiteral("SELECT id FROM receptur WHERE namesh = 'Сб2011г'"));
    const long long nursery = id(QStringLiteral("SELECT id FROM type_eating WHERE shname = 'яи'"));
    database.execute(QStringLiteral("INSERT INTO card_recipes (cname, number, numrec, id_receptur, id_type_meal) SELECT 'Каша пшенная', '9101', "
                                    "'12', %1, id FROM type_meal WHERE tname = 'Каши на молоке'").arg(collection));
    const long long porridge = id(QStringLiteral("SELECT id FROM card_recipes WHERE cname = 'Каша пшенная'"));
    database.execute(QStringLiteral("INSERT INTO recipes (id_card_recipes, id_product, brutto, netto, iscard, isvariant, iscomment) "
                                    "SELECT %1, id, 15, 15, 0, 0, 0 FROM products WHERE pname = 'Крупа пшенная'").arg(porridge));
    // Only the nursery gets an output, so the 180 must turn up on that type's tab in the dialog.
    database.execute(QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating, output1, output2, output3) VALUES (%1, %2, 180, 0, 0)")
                         .arg(porridge)
                         .arg(nursery));
    TempDir dir;
    const QString file = dir.file(QStringLiteral("Каша.xml"));
    // Calls the export directly, as the list's own export action is covered by the first test. The
    // path already ends in ".xml" and is reused unchanged for the import.
    ASSERT_TRUE(ExportTechCardsFile(database, {porridge}, file));
    // Removes the card after it is safely in the file, dependent rows first, so the import meets
    // it as new. Product, category, collection and eater types stay, which lets the import match
    // the file's entries to existing rows.
    for (const char* sql : {"DELETE FROM recipes WHERE id_card_recipes = %1", "DELETE FROM output WHERE id_card_recipe = %1",
                            "DELETE FROM card_recipes WHERE id = %1"})
        database.execute(QString::fromLatin1(sql).arg(porridge));
    // Read after both inserts and sorted by id. The list serves twice: its size is the expected
    // number of tabs, and its order is the expected order of the stored outputs.
    const QStringList eaterTypes = rows(QStringLiteral("SELECT id FROM type_eating ORDER BY id"));
    const long long cardsBefore = id(QStringLiteral("SELECT count(*) FROM card_recipes"));

    const auto chooser = techCardFileChooser();
    // Only the import asks for a file in this test, so the mode and the suggestion are ignored.
    techCardFileChooser() = [&](bool, const QString&) { return file; };
    main->menuItem(QStringLiteral("mnuCards1"))->trigger();
    QApplication::processEvents();
    auto* list = qobject_cast<ListWindowWidget*>(main->mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(list, nullptr);
    QAction* importCards = list->button(QStringLiteral("keyImp"));
    ASSERT_NE(importCards, nullptr);

    // "Отмена": the card is skipped.
    {
        bool shown = false;
        // Registered before the trigger because the dialog is modal: the import waits inside
        // trigger() until a button is clicked. The flag proves that the dialog really opened,
        // which the unchanged card count alone would not show.
        whenModal<CardImportDialog>([&](CardImportDialog* dialog) {
            shown = true;
            dialog->cancelButton().click();
        });
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Загружено технологических карт: 0. Пропущено по выбору пользователя: 1."));
        importCards->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(shown);
    }
    EXPECT_EQ(id(QStringLiteral("SELECT count(*) FROM card_recipes")), cardsBefore);

    // OK after changes: the card is written as the dialog hands it over.
    QString shownName, shownNumber, shownRecipe, shownCollection, shownCategory, nurseryOutput;
    // Starts at -1, a count no dialog can report, so a handler that never ran fails the later
    // comparison.
    int tabs = -1;
    // Copies what the dialog shows before changing anything, then edits and accepts. The values
    // are checked after the import has returned, when the dialog is no longer needed.
    whenModal<CardImportDialog>([&](CardImportDialog* dialog) {
        shownName = dialog->nameBox().text();
        shownNumber = dialog->numberBox().text();
        shownRecipe = dialog->recipeNumberBox().text();
        shownCollection = dialog->entryBox(CardImportDialog::Collection).currentText();
        shownCategory = dialog->entryBox(CardImportDialog::Category).currentText();
        tabs = dialog->tabs().count();
        // Each tab carries its eater type's id as data, so the nursery's tab is found by id and
        // not by an assumed position.
        for (int k = 0; k < tabs; ++k)
            if (dialog->tabs().tabData(k).toString() == QString::number(nursery))
                nurseryOutput = dialog->outputBox(k, 0).text();
        dialog->nameBox().setText(QStringLiteral("Каша пшенная жидкая"));
        QComboBox& category = dialog->entryBox(CardImportDialog::Category);
        // findText gives -1 for a missing text, which would clear the selection; the check of the
        // stored category id below would then fail.
        category.setCurrentIndex(category.findText(QStringLiteral("Супы на молоке")));
        // Each tab gets a different value, 100, 110, 120 and so on, so outputs stored under the
        // wrong eater type would be noticed.
        for (int k = 0; k < tabs; ++k)
            dialog->outputBox(k, 0).setText(QString::number(100 + 10 * k));
        dialog->okButton().click();
    });
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Загружено технологических карт: 1."));
        importCards->trigger();
        QApplication::processEvents();
    }
    techCardFileChooser() = chooser;
    EXPECT_EQ(shownName, QStringLiteral("Каша пшенная"));
    EXPECT_EQ(shownNumber, QStringLiteral("9101"));
    EXPECT_EQ(shownRecipe, QStringLiteral("12"));
    EXPECT_EQ(shownCollection, QStringLiteral("Сб2011г"));
    EXPECT_EQ(shownCategory, QStringLiteral("Каши на молоке"));
    EXPECT_EQ(nurseryOutput, QStringLiteral("180"));
    EXPECT_EQ(tabs, eaterTypes.size());

    EXPECT_EQ(id(QStringLiteral("SELECT count(*) FROM card_recipes")), cardsBefore + 1);
    // Looked up by the name typed into the dialog, so finding it already proves that the edited
    // name was stored and not the one from the file.
    const long long card = id(QStringLiteral("SELECT id FROM card_recipes WHERE cname = 'Каша пшенная жидкая'"));
    ASSERT_GT(card, 0);
    // Only the category was changed, so number, recipe number and collection must come through as
    // the file gave them, next to the id of the soups.
    EXPECT_EQ(rows(QStringLiteral("SELECT number, numrec, id_receptur, id_type_meal FROM card_recipes WHERE id = %1").arg(card)),
              (QStringList{QStringLiteral("9101|12|%1|%2").arg(collection).arg(soups)}));
    // Builds the expected rows from the tab formula, taking tab k to belong to the k-th id in
    // ascending order. With ids 3 and 7 that would be "3|100" and "7|110".
    QStringList outputs;
    for (int k = 0; k < eaterTypes.size(); ++k)
        outputs << QStringLiteral("%1|%2").arg(eaterTypes[k]).arg(100 + 10 * k);
    EXPECT_EQ(rows(QStringLiteral("SELECT id_type_eating, output1 FROM output WHERE id_card_recipe = %1 ORDER BY id_type_eating").arg(card)), outputs);
    // The join shows that the ingredient was linked to the product already stored, and that there
    // is exactly one such line.
    EXPECT_EQ(rows(QStringLiteral("SELECT p.pname FROM recipes AS r, products AS p WHERE r.id_product = p.id AND r.id_card_recipes = %1").arg(card)),
              (QStringList{QStringLiteral("Крупа пшенная")}));

    // The working database is left as the test found it for the tests after it.
    for (const QString& sql : {QStringLiteral("DELETE FROM recipes WHERE id_card_recipes = %1").arg(card),
                               QStringLiteral("DELETE FROM output WHERE id_card_recipe = %1").arg(card),
                               QStringLiteral("DELETE FROM card_recipes WHERE id = %1").arg(card),
                               QStringLiteral("DELETE FROM type_eating WHERE shname IN ('яи', 'си')"),
                               QStringLiteral("DELETE FROM type_meal WHERE tname IN ('Каши на молоке', 'Супы на молоке')"),
                               QStringLiteral("DELETE FROM receptur WHERE namesh = 'Сб2011г'"),
                               QStringLiteral("DELETE FROM products WHERE pname = 'Крупа пшенная'")})
        database.execute(sql);
}

// A card from another database gives each eater type the output the file holds for it: the school's
// 150 g goes to the school's eater type only; the toddlers, whom the file holds no output for, get none
// (never a copy of another age's portion) and the import's summary names them, so the user sets them.
TEST(TechCardFileCommands, EachEaterTypeGetsItsOwnOutputAndTheSummaryNamesTheOnesWithout)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *currentDatabase();
    auto id = [&](const QString& sql) {
        auto rs = database.openRecordset(sql);
        return rs->eof() ? 0LL : rs->value(0).toLongLong();
    };
    auto rows = [&](const QString& sql) {
        QStringList out;
        for (auto rs = database.openRecordset(sql); !rs->eof(); rs->moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->fieldCount(); ++i)
                cells << rs->value(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };
    database.execute(QStringLiteral("INSERT INTO type_meal (tname) VALUES ('Вторые блюда (импорт)')"));
    database.execute(QStringLiteral("INSERT INTO type_eating (ename, shname, status) VALUES ('Ясли (импорт)', 'яи', True)"));
    database.execute(QStringLiteral("INSERT INTO type_eating (ename, shname, status) VALUES ('Школа (импорт)', 'ши', True)"));
    const long long toddlers = id(QStringLiteral("SELECT id FROM type_eating WHERE shname = 'яи'"));
    const long long pupils = id(QStringLiteral("SELECT id FROM type_eating WHERE shname = 'ши'"));
    database.execute(QStringLiteral("INSERT INTO card_recipes (cname, number, id_type_meal) SELECT 'Запеканка (импорт)', '8801', id FROM type_meal "
                                    "WHERE tname = 'Вторые блюда (импорт)'"));
    const long long source = id(QStringLiteral("SELECT id FROM card_recipes WHERE cname = 'Запеканка (импорт)'"));
    // Only the school's type has an output when the card is exported; the nursery type exists but
    // has no row, which is the case the summary must report.
    database.execute(QStringLiteral("INSERT INTO output (id_card_recipe, id_type_eating, output1, output2, output3) VALUES (%1, %2, 150, 0, 0)")
                         .arg(source)
                         .arg(pupils));
    TempDir dir;
    const QString file = dir.file(QStringLiteral("Запеканка.xml"));
    ASSERT_TRUE(ExportTechCardsFile(database, {source}, file));
    database.execute(QStringLiteral("DELETE FROM output WHERE id_card_recipe = %1").arg(source));
    database.execute(QStringLiteral("DELETE FROM card_recipes WHERE id = %1").arg(source));
    // Counted with both new types present, as the dialog is expected to show one tab for each.
    const long long eaterTypes = id(QStringLiteral("SELECT count(*) FROM type_eating"));

    const auto chooser = techCardFileChooser();
    techCardFileChooser() = [&](bool, const QString&) { return file; };
    main->menuItem(QStringLiteral("mnuCards1"))->trigger();
    QApplication::processEvents();
    auto* list = qobject_cast<ListWindowWidget*>(main->mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(list, nullptr);
    QMap<QString, QString> shown;   // eater type id -> its output box as the dialog opens
    // Notes the outputs as they stand on opening, before anything is picked, so the later checks
    // see what the import filled in.
    whenModal<CardImportDialog>([&](CardImportDialog* dialog) {
        for (int k = 0; k < dialog->tabs().count(); ++k)
            shown.insert(dialog->tabs().tabData(k).toString(), dialog->outputBox(k, 0).text());
        // The file names no collection, category or processing the database holds: the user picks them.
        for (auto e : {CardImportDialog::Collection, CardImportDialog::Category, CardImportDialog::Culinary})
            if (dialog->entryBox(e).currentIndex() < 0)
                dialog->entryBox(e).setCurrentIndex(0);
        dialog->okButton().click();
        // If OK did not close the dialog, Cancel does. Otherwise the modal dialog would keep
        // trigger() from returning and the test would hang instead of failing on its message.
        if (dialog->isVisible())
            dialog->cancelButton().click();
    });
    {
        ScriptedMessages messages;
        // The expected text runs across the line break, so the count of loaded cards and the list
        // of missing outputs must come in one message.
        messages.expect(QStringLiteral("Загружено технологических карт: 1.\nВ файле нет выходов для типов довольствующихся"));
        QAction* importCards = list->button(QStringLiteral("keyImp"));
        ASSERT_NE(importCards, nullptr);
        importCards->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(messages.allUsed());
        // last() must not be called on an empty list, so the test stops here if no message was
        // shown.
        ASSERT_FALSE(messages.shown().isEmpty());
        const QString summary = messages.shown().last();
        EXPECT_TRUE(summary.contains(QStringLiteral("«Запеканка (импорт)»: "))) << summary.toStdString();
        // The type without an output must be named and the school, which has its 150, must not, so
        // a summary that simply listed all types would fail.
        EXPECT_TRUE(summary.contains(QStringLiteral("Ясли (импорт)")));
        EXPECT_FALSE(summary.contains(QStringLiteral("Школа (импорт)")));
    }
    techCardFileChooser() = chooser;
    // The map is keyed by eater type id, so equal sizes mean a separate tab for each type. This
    // also gives weight to the empty value expected for the toddlers, since value() returns an
    // empty string for a missing key too.
    EXPECT_EQ(shown.size(), eaterTypes);
    EXPECT_EQ(shown.value(QString::number(pupils)), QStringLiteral("150"));
    EXPECT_EQ(shown.value(QString::number(toddlers)), QString());
    const long long card = id(QStringLiteral("SELECT id FROM card_recipes WHERE cname = 'Запеканка (импорт)'"));
    ASSERT_GT(card, 0);
    // The whole result is compared: the school's row is the only one, so the toddlers must have no
    // row at all, not even one with a zero output.
    EXPECT_EQ(rows(QStringLiteral("SELECT id_type_eating, output1 FROM output WHERE id_card_recipe = %1").arg(card)),
              (QStringList{QStringLiteral("%1|150").arg(pupils)}));

    // Removes what this test added so later tests don't meet it, the card's outputs before the
    // card, and the card before the eater types and category it was tied to.
    for (const QString& sql : {QStringLiteral("DELETE FROM output WHERE id_card_recipe = %1").arg(card),
                               QStringLiteral("DELETE FROM card_recipes WHERE id = %1").arg(card),
                               QStringLiteral("DELETE FROM type_eating WHERE shname IN ('яи', 'ши')"),
                               QStringLiteral("DELETE FROM type_meal WHERE tname = 'Вторые блюда (импорт)'")})
        database.execute(sql);
}
