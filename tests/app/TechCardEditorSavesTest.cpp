// The tech card editor on a database made through the first start: what "Сохранить карту" wrote stays
// whatever is answered later (a line's dialog refused, "Нет" at closing), and the composition boxes
// show a vitamin's content to its own precision after the save, and keep it at the next.
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/StoredRows.h"
#include "support/WhenModal.h"

#include "cards/CompositionPanel.h"
#include "cards/TechCardEditor.h"
#include "data/common/AppState.h"
#include "dialogs/FieldPanel.h"
#include "logic/cards/CardDescriptors.h"
#include "logic/records/FieldInputRules.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "platform/db/PlainNumberText.h"
#include "platform/db/Recordset.h"
#include "records/RecordDialogWidget.h"
#include "records/saving/SavingRules.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<TechCardEditor> openCard(long long id)
{
    appState().cardDialogCardId = id;
    appState().copyRecord = false;
    auto w = std::make_unique<TechCardEditor>();
    EXPECT_TRUE(w->loaded());
    w->show();
    QApplication::setActiveWindow(w.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    return w;
}

// Everything the file holds of card `id`: its row, its recipe lines, its outputs and its vitamin rows.
QStringList cardRows(ShippedDatabase& file, long long id)
{
    QStringList rows;
    for (const QString& sql : {QStringLiteral("select * from card_recipes where id=%1"),
                               QStringLiteral("select * from recipes where id_card_recipes=%1 order by id"),
                               QStringLiteral("select * from output where id_card_recipe=%1 order by id"),
                               QStringLiteral("select * from card_vitamin where id_card_recipes=%1 order by id_vitamin")})
        rows << StoredRows(file.database(), sql.arg(id));
    return rows;
}

int entryOf(const QString& field)
{
    const CompositionEntries entries = BuildCompositionEntries(false);
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].field == field)
            return i;
    return -1;
}

// The shipped card with the fewest recipe lines (one product at least) that has outputs.
long long plainShippedCard(ShippedDatabase& file)
{
    return file
        .value(QStringLiteral("select top 1 c.id, (select count(*) from recipes as r where r.id_card_recipes=c.id) as n from card_recipes as c "
                              "where exists (select * from recipes as r where r.id_card_recipes=c.id and r.iscard=0 and r.iscomment=0 "
                              "and r.netto>0) and exists (select * from output as o where o.id_card_recipe=c.id) order by 2, c.id"),
               QStringLiteral("id"))
        .toLongLong();
}

// Every product of card `id` holds `quantity` mg in 100 g of the calculation vitamin `entry`; its id.
long long giveVitamin(ShippedDatabase& file, long long id, const CompositionEntry& entry, double quantity)
{
    const long long vitamin =
        file.value(QStringLiteral("select id from vitamin where shname=\"%1\"").arg(entry.vitaminShortName()), QStringLiteral("id")).toLongLong();
    EXPECT_GT(vitamin, 0) << entry.vitaminShortName().toStdString();
    file.exec(QStringLiteral("delete from vitamin_quantity where id_vitamin=%1 and id_product in (select id_product from recipes where "
                             "id_card_recipes=%2)").arg(vitamin).arg(id));
    file.exec(QStringLiteral("insert into vitamin_quantity (id_product, id_vitamin, quantity) select distinct id_product, %1, %2 from recipes "
                             "where id_card_recipes=%3 and iscard=0 and iscomment=0").arg(vitamin).arg(quantity).arg(id));
    return vitamin;
}

// Opens the card's first ingredient line in its dialog, types `netto` and presses OK, or Cancel when
// `refuse` (the line's dialog then asks whether to save, which the caller answers).
void editFirstLine(TechCardEditor& w, const QString& netto, bool refuse)
{
    whenModal<RecordDialogWidget>([netto, refuse](RecordDialogWidget* dialog) {
        dialog->setFieldText(5, netto);
        QTest::mouseClick(refuse ? dialog->cancelButton() : dialog->okButton(), Qt::LeftButton);
        if (dialog->isVisible())
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    w.ingredientList()->setFocus();
    w.ingredientList()->setCurrentRow(1);
    QTest::keyClick(w.ingredientList(), Qt::Key_Return);
    QApplication::processEvents();
}

class SavingRulesRegistered : public ::testing::Test {
protected:
    void SetUp() override { RegisterSavingRules(); }
    void TearDown() override { RegisterRecordSavingRules(nullptr); }
};

class TechCardEditorSaves : public SavingRulesRegistered {};

}  // namespace

// Losses of 8 % of the proteins and 12 % of the fats saved with "Сохранить карту" (on a card holding a
// vitamin to more than hundredths, which the save's recalculation shows); then a line's dialog
// refused, which leaves the card unmarked and its rows as saved; then either a line stored at its
// dialog's OK or a box typed, and the card closed with "Нет": the file holds the card as it was saved
// (the losses 8 and 12), no more and no less.
TEST_F(TechCardEditorSaves, ASavedCardStaysSavedWhateverIsAnsweredLater)
{
    for (const bool lineStored : {true, false}) {
        SCOPED_TRACE(lineStored ? "a line stored, then Нет" : "a box typed, then Нет");
        ShippedDatabase file;
        const long long card = plainShippedCard(file);
        ASSERT_GT(card, 0);
        const int protein = entryOf(QStringLiteral("protein")), fat = entryOf(QStringLiteral("fat"));
        ASSERT_GE(protein, 0);
        ASSERT_GE(fat, 0);
        // A vitamin of more than hundredths, as vitamin C's 0,4234 mg.
        const CompositionEntries entries = BuildCompositionEntries(false);
        const auto vitamin = std::find_if(entries.begin(), entries.end(), [](const CompositionEntry& e) { return e.isVitamin(); });
        ASSERT_NE(vitamin, entries.end());
        giveVitamin(file, card, *vitamin, 0.12345);
        auto w = openCard(card);
        ScriptedMessages msgs;
        w->lossPanel()->box(protein)->setText(QStringLiteral("8"));
        w->lossPanel()->box(fat)->setText(QStringLiteral("12"));
        ASSERT_TRUE(w->windowTitle().endsWith(QLatin1Char('*')));
        QTest::mouseClick(w->okButton(), Qt::LeftButton);
        ASSERT_FALSE(w->windowTitle().endsWith(QLatin1Char('*')));
        const QString lossesOf = QStringLiteral("select pr_protein, pr_fat from card_recipes where id=%1").arg(card);
        ASSERT_EQ(StoredRows(file.database(), lossesOf), QStringList{QStringLiteral("8|12")});
        const QStringList saved = cardRows(file, card);

        msgs.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
        editFirstLine(*w, QStringLiteral("1"), true);
        EXPECT_FALSE(w->windowTitle().endsWith(QLatin1Char('*'))) << "a refused line marked the card";
        EXPECT_EQ(cardRows(file, card), saved);
        EXPECT_EQ(w->lossPanel()->text(protein), QStringLiteral("8"));

        if (lineStored) {
            msgs.expect(QStringLiteral("Пересчитать пищевую ценность"), MsgAnswer::Yes);
            msgs.expect(QStringLiteral("пересчитать стоимость технологической карты"), MsgAnswer::Yes);
            editFirstLine(*w, QStringLiteral("1"), false);
            ASSERT_NE(cardRows(file, card), saved) << "the line's OK stored nothing";
            msgs.expect(QStringLiteral("Строки рецептуры и выходы уже записаны"), MsgAnswer::No);
        } else {
            w->lossPanel()->box(protein)->setText(QStringLiteral("30"));
            msgs.expect(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
        }
        w->close();
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(msgs.allUsed());
        w.reset();
        EXPECT_EQ(StoredRows(file.database(), lossesOf), QStringList{QStringLiteral("8|12")});
        const QStringList now = cardRows(file, card);
        for (qsizetype i = 0; i < std::max(now.size(), saved.size()); ++i)
            EXPECT_EQ(now.value(i).toStdString(), saved.value(i).toStdString()) << "row " << i;
    }
}

// Every product of a card holding a few micrograms of one vitamin (0,1 µg in 100 g) and more than two
// decimals' worth of another: a heat loss saved recomputes the composition, and every vitamin box shows
// what the card stores for its grams, to its own precision (not 0 and not rounded to hundredths); a
// rename saved next, the boxes untouched, keeps every stored vitamin figure as it was.
TEST_F(TechCardEditorSaves, AVitaminsContentShowsAndStaysToItsOwnPrecision)
{
    ShippedDatabase file;
    const long long card = plainShippedCard(file);
    ASSERT_GT(card, 0);
    const CompositionEntries entries = BuildCompositionEntries(false);
    QList<int> vitamins;
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].isVitamin())
            vitamins << i;
    ASSERT_GE(vitamins.size(), 2);
    const auto vitaminId = [&](int entry) {
        return file.value(QStringLiteral("select id from vitamin where shname=\"%1\"").arg(entries[entry].vitaminShortName()), QStringLiteral("id")).toLongLong();
    };
    giveVitamin(file, card, entries[vitamins[0]], 0.0001);
    giveVitamin(file, card, entries[vitamins[1]], 0.12345);
    const auto storedFigures = [&] {
        return StoredRows(file.database(), QStringLiteral("select id_vitamin, kol, kol_vih, vih from card_vitamin where id_card_recipes=%1 "
                                                          "order by id_vitamin").arg(card));
    };

    auto w = openCard(card);
    ScriptedMessages msgs;
    w->lossPanel()->box(entryOf(QStringLiteral("protein")))->setText(QStringLiteral("8"));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    ASSERT_FALSE(w->windowTitle().endsWith(QLatin1Char('*')));
    for (const int i : vitamins) {
        SCOPED_TRACE(entries[i].vitaminShortName().toStdString());
        const QVariant stored = file.value(QStringLiteral("select kol_vih from card_vitamin where id_card_recipes=%1 and id_vitamin=%2")
                                               .arg(card).arg(vitaminId(i)),
                                           QStringLiteral("kol_vih"));
        ASSERT_TRUE(stored.isValid());
        EXPECT_EQ(w->compositionPanel()->text(i), db::numberToPlainText(stored.toDouble(), true));
    }
    const QString tinyShown = w->compositionPanel()->text(vitamins[0]);
    EXPECT_NE(tinyShown, QStringLiteral("0"));
    EXPECT_TRUE(tinyShown.startsWith(QStringLiteral("0,0000"))) << tinyShown.toStdString();
    EXPECT_GT(w->compositionPanel()->text(vitamins[1]).size(), 4) << w->compositionPanel()->text(vitamins[1]).toStdString();

    const QStringList saved = storedFigures();
    QLineEdit* name = w->fieldPanel()->lineEdit(card_field::Name);
    ASSERT_NE(name, nullptr);
    name->setText(name->text() + QStringLiteral(" (проба)"));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    ASSERT_FALSE(w->windowTitle().endsWith(QLatin1Char('*')));
    EXPECT_EQ(storedFigures(), saved);
    w->close();
}

// «Батон с маслом сливочным» of a first start, the recalculation on: its butter changed in the line's dialog
// and "Да" to "Пересчитать пищевую ценность…" and to the cost question. Right after "Да" the file holds the
// composition, energy, vitamins and cost of the new recipe, the very rows "Пересчитать" then stores, and
// "Сохранить карту" keeps them.
TEST_F(TechCardEditorSaves, YesToTheRecountStoresWhatRecalculateGives)
{
    ShippedDatabase file;
    const long long card = file.value(QStringLiteral("select id from card_recipes where cname=\"Батон с маслом сливочным\""), QStringLiteral("id"))
                               .toLongLong();
    ASSERT_GT(card, 0);
    const QString butterRow = QStringLiteral("select r.id from recipes as r, products as p where r.id_card_recipes=%1 and p.id=r.id_product and "
                                             "p.pname=\"Масло сливочное 72,5%\"").arg(card);
    ASSERT_GT(file.value(butterRow, QStringLiteral("id")).toLongLong(), 0);
    const auto stored = [&] {
        return StoredRows(file.database(), QStringLiteral("select fat, protein, carbohyd, calories, fat_vih, protein_vih, carbohyd_vih, calories_vih, "
                                                          "cost from card_recipes where id=%1").arg(card)) +
               StoredRows(file.database(), QStringLiteral("select id_vitamin, kol, kol_vih, kolpr from card_vitamin where id_card_recipes=%1 "
                                                          "order by id_vitamin").arg(card));
    };
    const QStringList before = stored();
    auto w = openCard(card);
    // The butter's line.
    int row = 0;
    for (int r = 1; r <= w->ingredientList()->rowCount() && row == 0; ++r)
        if (w->ingredientList()->text(r, 3).startsWith(QStringLiteral("Масло сливочное")))
            row = r;
    ASSERT_GT(row, 0);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Вы изменили рецептуру. Пересчитать пищевую ценность"), MsgAnswer::Yes);
    msgs.expect(QStringLiteral("Вы изменили рецептуру, пересчитать стоимость"), MsgAnswer::Yes);
    whenModal<RecordDialogWidget>([](RecordDialogWidget* dialog) {
        dialog->setFieldText(4, QStringLiteral("15"));
        dialog->setFieldText(5, QStringLiteral("15"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        if (dialog->isVisible())
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    w->ingredientList()->setFocus();
    w->ingredientList()->setCurrentRow(row);
    QTest::keyClick(w->ingredientList(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(msgs.allUsed());
    const QStringList afterYes = stored();
    EXPECT_NE(afterYes, before) << "«Да» stored nothing";
    ASSERT_NE(w->recalculateButton(), nullptr);
    w->recalculateButton()->click();
    const QStringList afterRecalculate = stored();
    for (qsizetype i = 0; i < std::max(afterYes.size(), afterRecalculate.size()); ++i)
        EXPECT_EQ(afterYes.value(i).toStdString(), afterRecalculate.value(i).toStdString()) << "row " << i;
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    EXPECT_EQ(stored(), afterRecalculate);
    w->close();
}

// «Батон с маслом сливочным» recounted once with «Пересчитать», then its butter retyped in the line's dialog by
// keys, without Enter (the line stored by a click on OK, or by Escape and "Да" to "Сохранить изменения?"), and "Да"
// to "Пересчитать пищевую ценность…" while another list of the file is still being read front to back: right after
// "Да" the file holds the composition, energy, vitamins and cost of the new recipe, the very rows «Пересчитать»
// stores, not those of the recount before.
TEST_F(TechCardEditorSaves, YesToTheRecountWhileTheFileIsReadElsewhereStoresTheNewRecipe)
{
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape, then Да to save the line" : "OK clicked");
        ShippedDatabase file;
        const long long card =
            file.value(QStringLiteral("select id from card_recipes where cname=\"Батон с маслом сливочным\""), QStringLiteral("id")).toLongLong();
        ASSERT_GT(card, 0);
        const auto stored = [&] {
            return StoredRows(file.database(), QStringLiteral("select fat, protein, carbohyd, calories, fat_vih, protein_vih, carbohyd_vih, "
                                                              "calories_vih, cost from card_recipes where id=%1").arg(card)) +
                   StoredRows(file.database(), QStringLiteral("select id_vitamin, kol, kol_vih, kolpr from card_vitamin where id_card_recipes=%1 "
                                                              "order by id_vitamin").arg(card));
        };
        auto w = openCard(card);
        int row = 0;
        for (int r = 1; r <= w->ingredientList()->rowCount() && row == 0; ++r)
            if (w->ingredientList()->text(r, 3).startsWith(QStringLiteral("Масло сливочное")))
                row = r;
        ASSERT_GT(row, 0);
        ASSERT_NE(w->recalculateButton(), nullptr);
        w->recalculateButton()->click();
        const QStringList before = stored();

        ScriptedMessages msgs;
        if (byEscape)
            msgs.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::Yes);
        msgs.expect(QStringLiteral("Вы изменили рецептуру. Пересчитать пищевую ценность"), MsgAnswer::Yes);
        msgs.expect(QStringLiteral("Вы изменили рецептуру, пересчитать стоимость"), MsgAnswer::Yes);
        whenModal<RecordDialogWidget>([byEscape](RecordDialogWidget* dialog) {
            for (const int field : {4, 5}) {
                QLineEdit* box = dialog->panel()->lineEdit(field);
                box->setFocus();
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(box, QStringLiteral("12"));
            }
            if (byEscape)
                QTest::keyClick(dialog->panel()->lineEdit(5), Qt::Key_Escape);
            else
                QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            if (dialog->isVisible())
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        });
        QStringList afterYes;
        {
            // Another window's list, read a row at a time, holds the file open for reading.
            auto reading = file.database().openRecordset(QStringLiteral("select * from products"), db::RecordsetType::ForwardOnly);
            ASSERT_FALSE(reading->eof());
            reading->moveNext();
            w->ingredientList()->setFocus();
            w->ingredientList()->setCurrentRow(row);
            QTest::keyClick(w->ingredientList(), Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_TRUE(msgs.allUsed());
            afterYes = stored();
        }
        EXPECT_EQ(StoredRows(file.database(), QStringLiteral("select brutto, netto from recipes where id_card_recipes=%1 and id_product in (select id "
                                                             "from products where pname=\"Масло сливочное 72,5%\")").arg(card)),
                  QStringList{QStringLiteral("12|12")});
        EXPECT_NE(afterYes, before) << "«Да» kept the composition of the recount before";
        w->recalculateButton()->click();
        const QStringList afterRecalculate = stored();
        for (qsizetype i = 0; i < std::max(afterYes.size(), afterRecalculate.size()); ++i)
            EXPECT_EQ(afterYes.value(i).toStdString(), afterRecalculate.value(i).toStdString()) << "row " << i;
        QTest::mouseClick(w->okButton(), Qt::LeftButton);
        EXPECT_EQ(stored(), afterRecalculate);
        w->close();
    }
}

namespace {

// The shipped card with the most recipe lines of products (two at least), every product of it given a
// planned price, so that a change of its recipe asks to recount its cost.
long long pricedCard(ShippedDatabase& file)
{
    const long long card =
        file.value(QStringLiteral("select top 1 c.id, (select count(*) from recipes as r where r.id_card_recipes=c.id and r.iscard=0 and "
                                  "r.iscomment=0 and r.netto>0) as n from card_recipes as c where exists (select * from output as o where "
                                  "o.id_card_recipe=c.id) order by 2 desc, c.id"),
                   QStringLiteral("id"))
            .toLongLong();
    file.exec(QStringLiteral("update products set plpris=40 where id in (select id_product from recipes where id_card_recipes=%1)").arg(card));
    return card;
}

QString storedCost(ShippedDatabase& file, long long card)
{
    return StoredRows(file.database(), QStringLiteral("select cost from card_recipes where id=%1").arg(card)).value(0);
}

}  // namespace

// A card whose stored planned cost is an old 3,5: its first ingredient deleted with «Да» to both recounts.
// The file holds the recounted cost, «План. стоимость» shows it at once, and «Сохранить карту» keeps it (it
// writes back nothing the user did not change); a cost the user types is the one a save writes.
TEST_F(TechCardEditorSaves, ACostRecountedAfterADeletionIsShownAndKeptBySaving)
{
    ShippedDatabase file;
    const long long card = pricedCard(file);
    ASSERT_GT(card, 0);
    file.exec(QStringLiteral("update card_recipes set cost=3.5 where id=%1").arg(card));
    auto w = openCard(card);
    QLineEdit* cost = w->fieldPanel()->lineEdit(card_field::Cost);
    ASSERT_NE(cost, nullptr);
    EXPECT_EQ(cost->text(), QStringLiteral("3,5"));
    ASSERT_GE(w->ingredientList()->rowCount(), 2);
    const int linesBefore = file.value(QStringLiteral("select count(*) as n from recipes where id_card_recipes=%1").arg(card), QStringLiteral("n")).toInt();

    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Удалить выделенную строку?"), MsgAnswer::Yes);
    msgs.expect(QStringLiteral("Пересчитать пищевую ценность"), MsgAnswer::Yes);
    msgs.expect(QStringLiteral("пересчитать стоимость технологической карты"), MsgAnswer::Yes);
    w->ingredientList()->setFocus();
    w->ingredientList()->clearSelection();
    w->ingredientList()->setCurrentRow(1);
    w->ingredientList()->setRowSelected(1, true);
    w->runToolbarCommand(QStringLiteral("keyDel"));
    QApplication::processEvents();
    EXPECT_TRUE(msgs.allUsed());
    EXPECT_EQ(file.value(QStringLiteral("select count(*) as n from recipes where id_card_recipes=%1").arg(card), QStringLiteral("n")).toInt(),
              linesBefore - 1);
    const QString recounted = storedCost(file, card);
    ASSERT_NE(recounted, QStringLiteral("3.5")) << "«Да» recounted no cost";
    EXPECT_EQ(cost->text(), NumberText(recounted.toDouble())) << "the box shows another cost than the file holds";

    // «Сохранить карту» keeps the recount, and the card as stored.
    // The computed figures of the card and its rows as the recount left them (a card stored without a
    // base weight or a loss gets the 100 g and the 0 % it is read with).
    const auto figures = [&] {
        return StoredRows(file.database(), QStringLiteral("select fat, protein, carbohyd, calories, fat_vih, protein_vih, carbohyd_vih, "
                                                          "calories_vih, cost from card_recipes where id=%1").arg(card)) +
               cardRows(file, card).mid(1);
    };
    const QStringList beforeSave = figures();
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    EXPECT_EQ(storedCost(file, card), recounted);
    const QStringList afterSave = figures();
    for (qsizetype i = 0; i < std::max(afterSave.size(), beforeSave.size()); ++i)
        EXPECT_EQ(afterSave.value(i).toStdString(), beforeSave.value(i).toStdString()) << "row " << i;
    EXPECT_EQ(cost->text(), NumberText(recounted.toDouble()));

    // A cost typed by the user is written.
    cost->setText(QStringLiteral("7,25"));
    EXPECT_TRUE(w->windowTitle().endsWith(QLatin1Char('*')));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    EXPECT_EQ(storedCost(file, card), QStringLiteral("7.25"));
    w->close();
}

// A saved card whose first line is changed twice in its dialog, the last change's recount answered as in
// the table: the closing question promises the recounted composition only when the last change was
// recounted, and «Да» then leaves the composition the rows give; refused, «Да» keeps the composition as the
// file held it after that refusal.
TEST_F(TechCardEditorSaves, TheClosingQuestionPromisesARecountOnlyWhenTheLastLineWasRecounted)
{
    for (const MsgAnswer last : {MsgAnswer::Yes, MsgAnswer::No}) {
        SCOPED_TRACE(last == MsgAnswer::Yes ? "last recount «Да»" : "last recount «Нет»");
        ShippedDatabase file;
        const long long card = pricedCard(file);
        ASSERT_GT(card, 0);
        auto w = openCard(card);
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Пересчитать пищевую ценность"), MsgAnswer::Yes);
        msgs.expect(QStringLiteral("пересчитать стоимость технологической карты"), MsgAnswer::No);
        editFirstLine(*w, QStringLiteral("11"), false);
        // The recount marked the card: the next line goes on without saving it.
        msgs.expect(QStringLiteral("Есть несохраненные данные карты"), MsgAnswer::No);
        msgs.expect(QStringLiteral("Пересчитать пищевую ценность"), last);
        msgs.expect(QStringLiteral("пересчитать стоимость технологической карты"), MsgAnswer::No);
        editFirstLine(*w, QStringLiteral("13"), false);
        EXPECT_TRUE(msgs.allUsed());
        const QString composition = QStringLiteral("select protein, fat, carbohyd, calories from card_recipes where id=%1").arg(card);
        const QStringList afterLines = StoredRows(file.database(), composition);
        msgs.expect(QStringLiteral("Строки рецептуры и выходы уже записаны"), MsgAnswer::Yes);
        w->close();
        EXPECT_TRUE(msgs.allUsed());
        ASSERT_FALSE(msgs.shown().isEmpty());
        EXPECT_EQ(msgs.shown().last().contains(QStringLiteral("пересчитанный состав")), last == MsgAnswer::Yes)
            << msgs.shown().last().toStdString();
        if (last == MsgAnswer::No)
            EXPECT_EQ(StoredRows(file.database(), composition), afterLines) << "«Да» recounted what the user refused";
        EXPECT_EQ(StoredRows(file.database(), QStringLiteral("select netto from recipes where id_card_recipes=%1 and iscard=0 and iscomment=0 "
                                                             "and netto=13").arg(card)).size(),
                  1);
    }
}
