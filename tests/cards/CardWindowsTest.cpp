// The tech card editor, its technology text editor and the product editor as windows, under the
// offscreen platform: opening, captions, focus, keys, paging, commands and the closing questions.
#include "CardsDatabase.h"

#include "cards/CompositionPanel.h"
#include "cards/ProductEditor.h"
#include "cards/TechCardEditor.h"
#include "cards/TechnologyTextEditor.h"
#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "nutrition/CardNutrients.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "dialogs/FieldPanel.h"
#include "support/ScriptedMessages.h"
#include "support/StatusLog.h"
#include "support/StoredRows.h"
#include "support/WhenModal.h"
#include "records/RecordDialogWidget.h"
#include "records/saving/SavingRules.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>

namespace {

template <class Window>
std::unique_ptr<Window> open()
{
    auto w = std::make_unique<Window>();
    if (w->loaded()) {
        w->show();
        QApplication::setActiveWindow(w.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    return w;
}

std::unique_ptr<TechCardEditor> openCard(long long id, bool copy = false)
{
    appState().cardDialogCardId = id;
    appState().copyRecord = copy;
    return open<TechCardEditor>();
}

std::unique_ptr<ProductEditor> openProduct(long long id, bool copy = false)
{
    appState().productDialogProductId = id;
    appState().copyRecord = copy;
    return open<ProductEditor>();
}

QWidget* focused() { return QApplication::focusWidget(); }

void enter(QWidget* w, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(w, Qt::Key_Return, mods); }

// A saved card with a category, a processing type and a collection.
long long fullCard(CardsDatabase& d, const QString& name)
{
    const long long id = d.card(name);
    d.exec(QStringLiteral("UPDATE card_recipes SET protein=12.5, fat=1, carbohyd=2, calories=30, pr_protein=0, pr_fat=0, "
                          "pr_carbohyd=0, pr_calories=0 WHERE id=%1")
               .arg(id));
    return id;
}

}  // namespace

TEST(TechCardEditor, NewCardAsksBeforeClosingAndWritesNothing)
{
    CardsDatabase d;
    d.vitamins(2);
    auto w = openCard(0);
    ASSERT_TRUE(w->loaded());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Технологическая карта: Новая карта *"));
    EXPECT_EQ(focused(), w->fieldPanel()->control(1));   // the empty category box
    EXPECT_EQ(w->fieldPanel()->text(8), QStringLiteral("0"));
    EXPECT_EQ(w->fieldPanel()->text(6), QStringLiteral("Без обработки"));   // first processing type
    EXPECT_EQ(w->baseWeightBox()->text(), QStringLiteral("100"));
    EXPECT_EQ(w->compositionPanel()->title(), QStringLiteral("Химический состав на 100 г:"));
    EXPECT_EQ(w->compositionPanel()->count(), 6);
    // A card not yet stored has nothing to go back to.
    EXPECT_FALSE(w->toolAction(QStringLiteral("keyRevert"))->isEnabled());
    EXPECT_EQ(w->compositionPanel()->label(4)->text(), QStringLiteral("V1, мг"));
    EXPECT_EQ(w->lossPanel()->label(4)->text(), QStringLiteral("V1"));
    EXPECT_EQ(w->lossPanel()->text(0), QStringLiteral("0"));

    // A row command first asks for the card to be saved; its checks refuse the empty card.
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Карта не сохранена. Сохранить карту?"), MsgAnswer::Yes);
        msgs.expect(QStringLiteral("Необходимо обязательно выбрать строку в списке \"Категория блюда\"."));
        w->ingredientList()->setFocus();
        w->toolAction(QStringLiteral("keyAdd"))->trigger();
    }
    {
        ScriptedMessages msgs;
        w->fieldPanel()->lineEdit(2)->setText(QStringLiteral("5"));
        // The caption carries its change mark once.
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Технологическая карта: Новая карта *"));
        msgs.expect(QStringLiteral("Были внесены изменения. Сохранить и закрыть?"), MsgAnswer::Cancel);
        QTest::keyClick(w.get(), Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible());
        msgs.expect(QStringLiteral("Были внесены изменения. Сохранить и закрыть?"), MsgAnswer::No);
        QTest::keyClick(w.get(), Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
    }
    EXPECT_EQ(d.count(QStringLiteral("select * from card_recipes")), 0);
    EXPECT_EQ(appState().cardDialogCardId, 0);
    // Untouched, a new card closes without the question.
    auto untouched = openCard(0);
    QTest::keyClick(untouched.get(), Qt::Key_Escape);
    EXPECT_FALSE(untouched->isVisible());
}

TEST(TechCardEditor, ExistingCardEnterOrderChangeMarkAndCtrlEnter)
{
    CardsDatabase d;
    d.vitamins(1);
    const long long id = fullCard(d, QStringLiteral("Суп*"));
    appState().cardDialogFilterId = d.category;
    auto w = openCard(id);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Технологическая карта: Суп"));
    FieldPanel* p = w->fieldPanel();
    EXPECT_EQ(focused(), p->control(2));   // the number box
    EXPECT_EQ(w->compositionPanel()->text(0), QStringLiteral("12,5"));

    enter(p->control(2));
    EXPECT_EQ(focused(), p->control(3));
    enter(p->control(8));
    EXPECT_EQ(focused(), p->control(10));   // over the heading
    enter(p->control(10));
    EXPECT_EQ(focused(), w->compositionPanel()->box(0));
    enter(w->compositionPanel()->box(4));   // the last box: on to the heat losses
    EXPECT_EQ(focused(), w->lossPanel()->box(0));
    enter(w->lossPanel()->box(4));
    EXPECT_EQ(focused(), w->okButton());

    p->lineEdit(4)->setText(QStringLiteral("Суп овощной"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Технологическая карта: Суп *"));
    p->lineEdit(2)->setFocus();
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Вы не внесли данные об ингредиентах. Закрыть окно?"), MsgAnswer::Yes);
        enter(p->lineEdit(2), Qt::ControlModifier);
    }
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(d.value(QStringLiteral("select cname from card_recipes where id=%1").arg(id), QStringLiteral("cname")).toString(),
              QStringLiteral("Суп овощной"));
    EXPECT_EQ(appState().cardDialogCardId, id);
    EXPECT_EQ(appState().cardDialogFilterId, d.category);
    EXPECT_EQ(appState().dialogResult, 1);
}

TEST(TechCardEditor, CopyIsSavedAsANewCardWithItsRows)
{
    CardsDatabase d;
    const long long id = fullCard(d, QStringLiteral("Каша"));
    const long long rice = d.product(QStringLiteral("Рис"));
    d.recipeRow(id, rice, 50, 45);
    d.output(id, d.eaterA, 150);
    auto w = openCard(id, true);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Технологическая карта: Каша *"));
    EXPECT_EQ(w->ingredientList()->rowCount(), 1);   // the source's rows are shown
    w->fieldPanel()->lineEdit(4)->setText(QStringLiteral("Каша рисовая"));
    ScriptedMessages msgs;
    ASSERT_TRUE(w->saveAndClose());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Технологическая карта: Каша рисовая"));
    const long long copy = w->state().cardId;
    EXPECT_NE(copy, id);
    EXPECT_FALSE(w->state().copyMark);
    EXPECT_EQ(w->ingredientList()->rowCount(), 1);
    EXPECT_EQ(w->ingredientList()->text(1, 3), QStringLiteral("Рис"));
    EXPECT_EQ(w->outputList()->rowCount(), 2);   // menu type and the output
    EXPECT_EQ(w->outputList()->text(2, 3), QStringLiteral("150"));
    // A second save edits the copy.
    w->fieldPanel()->lineEdit(3)->setText(QStringLiteral("245"));
    ASSERT_TRUE(w->saveAndClose());
    EXPECT_EQ(d.count(QStringLiteral("select * from card_recipes")), 2);
}

TEST(TechCardEditor, CompositionPagesWithManyVitamins)
{
    CardsDatabase d;
    d.vitamins(22);
    auto w = openCard(0);
    CompositionPanel* c = w->compositionPanel();
    ASSERT_EQ(c->count(), 26);
    EXPECT_TRUE(c->box(12)->isVisible());
    EXPECT_FALSE(c->box(13)->isVisible());
    EXPECT_TRUE(c->forwardButton()->isVisible());
    QTest::mouseClick(c->forwardButton(), Qt::LeftButton);
    EXPECT_FALSE(c->box(12)->isVisible());
    EXPECT_TRUE(c->box(13)->isVisible());
    EXPECT_TRUE(c->box(25)->isVisible());
    QTest::mouseClick(c->forwardButton(), Qt::LeftButton);
    EXPECT_EQ(c->page(), 1);
    QTest::mouseClick(c->backButton(), Qt::LeftButton);
    EXPECT_TRUE(c->box(0)->isVisible());
    // Enter in the last box of a page turns to the next one.
    enter(c->box(12));
    EXPECT_EQ(c->page(), 1);
    EXPECT_EQ(focused(), c->box(13));
    w->close();
    EXPECT_FALSE(w->isVisible());
}

TEST(TechCardEditor, RawProcessingDisablesHeatLossesAndBaseWeightIsChecked)
{
    CardsDatabase d;
    const long long id = fullCard(d, QStringLiteral("Салат"));
    d.exec(QStringLiteral("UPDATE card_recipes SET id_type_culinary=%1, vih=250 WHERE id=%2").arg(d.raw).arg(id));
    auto w = openCard(id);
    EXPECT_FALSE(w->lossPanel()->box(0)->isEnabled());
    EXPECT_EQ(w->baseWeightBox()->text(), QStringLiteral("250"));
    EXPECT_EQ(w->compositionPanel()->title(), QStringLiteral("Химический состав на 250 г:"));

    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Введите целое число. Здесь можно вводить только цифры!"));
    w->baseWeightBox()->setFocus();
    w->baseWeightBox()->setText(QStringLiteral("2,5"));
    w->okButton()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w->compositionPanel()->title(), QStringLiteral("Химический состав на 250 г:"));
    w->baseWeightBox()->setText(QStringLiteral("200"));
    w->okButton()->setFocus();
    EXPECT_EQ(w->compositionPanel()->title(), QStringLiteral("Химический состав на 200 г:"));

    // "Пересчитать" converts the stored values per 100 g without saving.
    w->recalculateButton()->click();
    EXPECT_EQ(w->compositionPanel()->text(0), QStringLiteral("25"));
    EXPECT_EQ(d.value(QStringLiteral("select vih from card_recipes where id=%1").arg(id), QStringLiteral("vih")).toInt(), 250);
    msgs.expect(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
    w->close();
}

TEST(TechCardEditor, ListsDeleteRowsAfterTheQuestion)
{
    CardsDatabase d;
    const long long id = fullCard(d, QStringLiteral("Рагу"));
    const long long p = d.product(QStringLiteral("Картофель"));
    d.recipeRow(id, p, 50, 40);
    d.recipeRow(id, d.product(QStringLiteral("Лук")), 10, 8);
    auto w = openCard(id);
    ListViewControl* list = w->ingredientList();
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->text(1, 3), QStringLiteral("Картофель"));
    EXPECT_EQ(list->text(1, 4), QStringLiteral("50"));
    list->setFocus();
    list->setCurrentRow(2);
    list->setRowSelected(2, true);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Удалить выделенную строку?"), MsgAnswer::No);
        QTest::keyClick(list, Qt::Key_Delete);
        EXPECT_EQ(list->rowCount(), 2);
        msgs.expect(QStringLiteral("Удалить выделенную строку?"), MsgAnswer::Yes);
        msgs.expect(QStringLiteral("Вы изменили рецептуру. Пересчитать пищевую ценность технологической карты \"Рагу\""),
                    MsgAnswer::No);
        QTest::keyClick(list, Qt::Key_Delete);
    }
    EXPECT_EQ(list->rowCount(), 1);
    EXPECT_EQ(d.count(QStringLiteral("select * from recipes where id_card_recipes=%1").arg(id)), 1);
    EXPECT_TRUE(w->windowTitle().endsWith(QLatin1Char('*')));
    // Esc on a list closes the window as Esc in its boxes does, after the question: "Отмена" keeps it
    // open with the keyboard in the list, "Нет" closes it.
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Были внесены изменения"), MsgAnswer::Cancel);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(focused(), list);
    msgs.expect(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
    QTest::keyClick(w->outputList(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(msgs.allUsed());
}

// "Нет" to the outputs warning deletes nothing and leaves the card as it was, and the status line ends
// with the count, not with the text of a deletion still under way.
TEST(TechCardEditor, NoToTheOutputsWarningEndsTheDeletionWithItsCount)
{
    CardsDatabase d;
    const long long id = fullCard(d, QStringLiteral("Рагу"));
    d.output(id, d.eaterA, 150);
    auto w = openCard(id);
    ListViewControl* list = w->outputList();
    ASSERT_EQ(list->rowCount(), 2);   // menu type and the output
    list->setFocus();
    list->setCurrentRow(2);
    list->setRowSelected(2, true);
    StatusLog status;
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Удалить выделенную строку?"), MsgAnswer::Yes);
    msgs.expect(QStringLiteral("Внимание! Для корректной работы в технологических картах"), MsgAnswer::No);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_TRUE(msgs.allUsed());
    EXPECT_EQ(d.count(QStringLiteral("select * from output")), 1);
    EXPECT_EQ(list->rowCount(), 2);
    ASSERT_FALSE(status.texts.isEmpty());
    EXPECT_EQ(status.texts.last(), QStringLiteral("Удалено строк: 0"));
    EXPECT_FALSE(w->windowTitle().endsWith(QLatin1Char('*')));
}

TEST(TechCardEditor, TechnologyTextThroughItsEditor)
{
    CardsDatabase d;
    appState().dialogMode = 0;
    struct Case {
        const char* what;
        std::function<void(TechnologyTextEditor&)> act;
        const char* question;
        MsgAnswer answer;
        bool closed;
        int dialogResult;
        const char* text;
    } cases[] = {
        {"OK trims blanks", [](TechnologyTextEditor& e) { e.textBox()->setPlainText(QStringLiteral("  Варить 20 мин  ")); e.okButton()->click(); },
         nullptr, MsgAnswer::Ok, true, 0, "Варить 20 мин"},
        {"Ctrl+Enter takes the text", [](TechnologyTextEditor& e) {
             e.textBox()->setPlainText(QStringLiteral("Жарить"));
             QTest::keyClick(e.textBox(), Qt::Key_Return, Qt::ControlModifier);
         },
         nullptr, MsgAnswer::Ok, true, 0, "Жарить"},
        {"Отмена discards", [](TechnologyTextEditor& e) { e.textBox()->setPlainText(QStringLiteral("x")); e.cancelButton()->click(); },
         nullptr, MsgAnswer::Ok, true, 1, "исходный"},
        {"Esc, Отмена keeps it open", [](TechnologyTextEditor& e) { e.textBox()->setPlainText(QStringLiteral("x")); QTest::keyClick(&e, Qt::Key_Escape); },
         "Сохранить изменения?", MsgAnswer::Cancel, false, 0, "исходный"},
        {"Esc, Да takes the text", [](TechnologyTextEditor& e) { e.textBox()->setPlainText(QStringLiteral("y ")); QTest::keyClick(&e, Qt::Key_Escape); },
         "Сохранить изменения?", MsgAnswer::Yes, true, 0, "y"},
        {"Esc, Нет leaves the text", [](TechnologyTextEditor& e) { e.textBox()->setPlainText(QStringLiteral("z")); QTest::keyClick(&e, Qt::Key_Escape); },
         "Сохранить изменения?", MsgAnswer::No, true, 0, "исходный"},
        {"close box, Нет discards", [](TechnologyTextEditor& e) { e.textBox()->setPlainText(QStringLiteral("z")); e.close(); },
         "Сохранить изменения?", MsgAnswer::No, true, 1, "исходный"},
        {"close box, Отмена keeps it open", [](TechnologyTextEditor& e) { e.textBox()->setPlainText(QStringLiteral("z")); e.close(); },
         "Сохранить изменения?", MsgAnswer::Cancel, false, 0, "исходный"},
        {"Esc without a change", [](TechnologyTextEditor& e) { QTest::keyClick(&e, Qt::Key_Escape); }, nullptr, MsgAnswer::Ok, true, 0,
         "исходный"},
    };
    for (const Case& c : cases) {
        appState().technologyText = QStringLiteral("исходный");
        appState().dialogResult = 0;
        ScriptedMessages msgs;
        if (c.question)
            msgs.expect(QString::fromUtf8(c.question), c.answer);
        TechnologyTextEditor editor;
        editor.show();
        EXPECT_EQ(editor.textBox()->toPlainText(), QStringLiteral("исходный")) << c.what;
        c.act(editor);
        EXPECT_EQ(editor.isVisible(), !c.closed) << c.what;
        EXPECT_EQ(appState().dialogResult, c.dialogResult) << c.what;
        EXPECT_EQ(appState().technologyText, QString::fromUtf8(c.text)) << c.what;
    }
}

TEST(ProductEditor, NewProductChecksSavesAndAdvisesNorms)
{
    CardsDatabase d;
    d.vitamins(2, 24);
    appState().productDialogFilterId = d.group;
    auto w = openProduct(0);
    ASSERT_TRUE(w->loaded());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Продукт: Новый продукт"));
    FieldPanel* p = w->fieldPanel();
    EXPECT_EQ(focused(), p->control(1));   // a group was preset: the name
    for (int i : {4, 7, 8, 9})
        EXPECT_EQ(p->text(i), QStringLiteral("0")) << i;
    CompositionPanel* c = w->compositionPanel();
    ASSERT_EQ(c->count(), 30);
    EXPECT_TRUE(c->box(11)->isVisible());
    EXPECT_FALSE(c->box(12)->isVisible());
    QTest::mouseClick(c->forwardButton(), Qt::LeftButton);
    QTest::mouseClick(c->forwardButton(), Qt::LeftButton);
    EXPECT_TRUE(c->box(29)->isVisible());
    EXPECT_FALSE(c->box(23)->isVisible());
    QTest::mouseClick(c->forwardButton(), Qt::LeftButton);
    EXPECT_EQ(c->page(), 2);

    {
        // OK on the untouched new product runs the checks: nothing is written for a product without a row.
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Необходимо обязательно заполнить поле \"Наименование\"."));
        EXPECT_FALSE(w->saveAndClose());
        EXPECT_TRUE(w->isVisible());
    }
    EXPECT_EQ(d.count(QStringLiteral("select * from products")), 0);
    p->lineEdit(1)->setText(QStringLiteral("Тыква"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Продукт: Новый продукт *"));
    p->combo(2)->setCurrentIndex(0);
    p->combo(5)->setCurrentIndex(0);
    p->combo(6)->setCurrentIndex(0);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Рекомендуется добавить продукт в справочник \"Нормы питания\""), MsgAnswer::No);
        enter(p->lineEdit(1), Qt::ControlModifier);
    }
    EXPECT_FALSE(w->isVisible());
    const long long id = appState().productDialogProductId;
    EXPECT_GT(id, 0);
    EXPECT_EQ(d.count(QStringLiteral("select * from vitamin_quantity where id_product=%1").arg(id)), 26);
    EXPECT_EQ(appState().dialogResult, 1);
}

TEST(ProductEditor, ExistingAndCopiedProducts)
{
    CardsDatabase d;
    d.vitamins(1);
    const long long id = d.product(QStringLiteral("Морковь*"));
    d.exec(QStringLiteral("UPDATE products SET protein=1.3, fat=0.1, carbohyd=6.9, time_storage=5 WHERE id=%1").arg(id));
    {
        auto w = openProduct(id);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Продукт: Морковь"));
        EXPECT_EQ(w->compositionPanel()->text(0), QStringLiteral("1,3"));
        EXPECT_EQ(w->fieldPanel()->text(4), QStringLiteral("5"));
        // An empty composition box is refused when left.
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Введите целое или дробное число."));
        w->compositionPanel()->box(1)->setFocus();
        w->compositionPanel()->box(1)->clear();
        w->okButton()->setFocus();
        QApplication::processEvents();
        w->compositionPanel()->box(1)->setText(QStringLiteral("0,1"));
        msgs.expect(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
        w->close();
        EXPECT_FALSE(w->isVisible());
    }
    {
        auto w = openProduct(id, true);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Продукт: Новый продукт"));
        EXPECT_EQ(w->fieldPanel()->text(1), QStringLiteral("Морковь*"));
        ScriptedMessages msgs;
        // The copy keeps the source's name: refused until it gets its own.
        msgs.expect(QStringLiteral("уже имеется в другой строке справочника. Измените введенное значение."));
        EXPECT_FALSE(w->saveAndClose());
        w->fieldPanel()->lineEdit(1)->setText(QStringLiteral("Морковь мытая"));
        msgs.expect(QStringLiteral("Рекомендуется добавить продукт"), MsgAnswer::No);
        EXPECT_TRUE(w->saveAndClose());
    }
    EXPECT_EQ(d.count(QStringLiteral("select * from products")), 2);
    EXPECT_DOUBLE_EQ(d.value(QStringLiteral("select carbohyd from products where pname=\"Морковь мытая\""),
                             QStringLiteral("carbohyd"))
                         .toDouble(),
                     6.9);
}

TEST(TechCardEditor, RowDialogsOpenForTheCardShown)
{
    CardsDatabase d;
    const long long id = fullCard(d, QStringLiteral("Плов"));
    d.output(id, d.eaterA, 200);
    auto w = openCard(id);
    struct Seen {
        int code = 0;
        long long preset = 0;
        bool fromCard = false;
        bool owner = false;
        QString title;
    };
    // Looks at the record dialog while it is open, then closes it.
    auto closeRecordDialog = [](Seen& seen) {
        QTimer::singleShot(50, [&seen] {
            QWidget* modal = QApplication::activeModalWidget();
            const AppState& s = appState();
            seen = {s.windowCode, s.windowCode == KindRecipes ? s.presetId3 : s.presetId2, s.recordDialogFromCard,
                    s.cardDialogHasOwner, modal ? modal->windowTitle() : QString()};
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
    };
    ScriptedMessages msgs;
    msgs.refuseUnexpected();
    Seen ingredient;
    closeRecordDialog(ingredient);
    w->ingredientList()->setFocus();
    QTest::keyClick(w->ingredientList(), Qt::Key_Insert);
    EXPECT_EQ(ingredient.code, KindRecipes);
    EXPECT_EQ(ingredient.preset, id);
    EXPECT_TRUE(ingredient.fromCard);
    EXPECT_TRUE(ingredient.owner);
    EXPECT_FALSE(ingredient.title.isEmpty());

    Seen output;
    closeRecordDialog(output);
    w->outputList()->setFocus();
    w->outputList()->setCurrentRow(2);
    QTest::keyClick(w->outputList(), Qt::Key_Return);
    EXPECT_EQ(output.code, KindOutputs);
    EXPECT_EQ(output.preset, id);
    EXPECT_EQ(appState().currentRecordId, d.value(QStringLiteral("select id from output"), QStringLiteral("id")).toLongLong());

    EXPECT_EQ(appState().windowCode, KindTechCard);
    EXPECT_FALSE(appState().recordDialogFromCard);
    EXPECT_FALSE(appState().cardDialogHasOwner);
    // The output opened is selected again.
    EXPECT_EQ(w->outputList()->selectedRows(), QList<int>({2}));
    w->close();
}

TEST(TechCardEditor, CtrlEnterWithARefusedCheckAsksBeforeClosing)
{
    CardsDatabase d;
    const long long id = fullCard(d, QStringLiteral("Компот"));
    auto w = openCard(id);
    FieldPanel* p = w->fieldPanel();
    p->lineEdit(4)->setText(QString());
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Необходимо обязательно заполнить поле \"Наименование\"."));
    msgs.expect(QStringLiteral("Были внесены изменения. Сохранить и закрыть?"), MsgAnswer::Cancel);
    enter(p->lineEdit(2), Qt::ControlModifier);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(d.value(QStringLiteral("select cname from card_recipes where id=%1").arg(id), QStringLiteral("cname")).toString(),
              QStringLiteral("Компот"));
    msgs.expect(QStringLiteral("Были внесены изменения. Сохранить и закрыть?"), MsgAnswer::No);
    w->close();
    EXPECT_FALSE(w->isVisible());
}

namespace {

// Every row of `table` (all columns), in the order of its first columns, as text.
std::string tableRows(const QString& table)
{
    QStringList rows;
    auto rs = appState().currentDatabase->openRecordset(QStringLiteral("select * from %1 order by 1, 2, 3").arg(table),
                                                        db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs->fieldCount(); ++i)
            cells << (rs->value(i).isNull() ? QStringLiteral("<null>") : rs->value(i).toString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n')).toStdString();
}

// A card shown for 150 g: per 100 g protein 10, fat 2, vitamin V1 4 mg; as shown 15, 3 and 6.
long long cardAt150(CardsDatabase& d)
{
    d.vitamins(1);
    const long long id = fullCard(d, QStringLiteral("Омлет"));
    d.exec(QStringLiteral("UPDATE card_recipes SET protein=10, protein_vih=15, fat=2, fat_vih=3, carbohyd=0, carbohyd_vih=0, "
                          "calories=0, calories_vih=0, vih=150 WHERE id=%1")
               .arg(id));
    d.exec(QStringLiteral("INSERT INTO card_vitamin (id_vitamin, id_card_recipes, kol, kol_vih, kolpr, vih) SELECT id, %1, 4, 6, 0, 150 "
                          "FROM vitamin")
               .arg(id));
    return id;
}

}  // namespace

// Whatever grams the boxes show, the card stores its composition per 100 g: a base weight typed over
// converts the boxes to it, and a value typed afterwards is for the new grams.
TEST(TechCardEditor, ANewBaseWeightStoresTheSameCompositionPer100Grams)
{
    struct Case {
        const char* name;
        bool leaveTheBox;        // the focus leaves the base weight before the save
        const char* typedFat;    // typed into the fat box after the base weight (nullptr: none)
        double fat, fatShown;
    } cases[] = {
        {"left, then saved", true, nullptr, 2, 2},
        {"saved with Ctrl+Enter from the box", false, nullptr, 2, 2},
        {"a value typed for the new grams", true, "5", 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardsDatabase d;
        const long long id = cardAt150(d);
        auto w = openCard(id);
        CompositionPanel* boxes = w->compositionPanel();
        ASSERT_EQ(boxes->text(0), QStringLiteral("15"));
        ASSERT_EQ(boxes->text(4), QStringLiteral("6"));
        w->baseWeightBox()->setFocus();
        w->baseWeightBox()->setText(QStringLiteral("100"));
        ScriptedMessages msgs;
        if (c.leaveTheBox) {
            boxes->box(1)->setFocus();
            EXPECT_EQ(boxes->title(), QStringLiteral("Химический состав на 100 г:"));
            EXPECT_EQ(boxes->text(0), QStringLiteral("10"));
            EXPECT_EQ(boxes->text(4), QStringLiteral("4"));
            if (c.typedFat)
                boxes->box(1)->setText(QString::fromLatin1(c.typedFat));
            ASSERT_TRUE(w->saveAndClose());
        } else {
            msgs.expect(QStringLiteral("Вы не внесли данные об ингредиентах. Закрыть окно?"), MsgAnswer::Yes);
            enter(w->baseWeightBox(), Qt::ControlModifier);
        }
        const QString card = QStringLiteral("select * from card_recipes where id=%1").arg(id);
        EXPECT_DOUBLE_EQ(d.value(card, QStringLiteral("protein")).toDouble(), 10);
        EXPECT_DOUBLE_EQ(d.value(card, QStringLiteral("protein_vih")).toDouble(), 10);
        EXPECT_DOUBLE_EQ(d.value(card, QStringLiteral("fat")).toDouble(), c.fat);
        EXPECT_DOUBLE_EQ(d.value(card, QStringLiteral("fat_vih")).toDouble(), c.fatShown);
        EXPECT_EQ(d.value(card, QStringLiteral("vih")).toInt(), 100);
        EXPECT_EQ(d.count(QStringLiteral("select * from card_vitamin")), 1);
        const QString vitamin = QStringLiteral("select * from card_vitamin where id_card_recipes=%1").arg(id);
        EXPECT_DOUBLE_EQ(d.value(vitamin, QStringLiteral("kol")).toDouble(), 4);
        EXPECT_DOUBLE_EQ(d.value(vitamin, QStringLiteral("kol_vih")).toDouble(), 4);
        EXPECT_EQ(d.value(vitamin, QStringLiteral("vih")).toInt(), 100);
        EXPECT_EQ(d.count(QStringLiteral("select * from card_recipes")), 1);
    }
}

// A save that changes no composition leaves every vitamin row as it was: rows the recalculation wrote
// (values to 4 decimals), a row without grams of its own, and the row of a vitamin the panel does not show.
TEST(TechCardEditor, ARenameLeavesTheCompositionAndEveryVitaminRowAsTheyWere)
{
    CardsDatabase d;
    d.vitamins(2, 1);
    const long long id = fullCard(d, QStringLiteral("Рагу"));
    const long long potato = d.product(QStringLiteral("Картофель"));
    d.exec(QStringLiteral("UPDATE products SET protein=2, fat=0.4, carbohyd=16.3, calories=77 WHERE id=%1").arg(potato));
    d.exec(QStringLiteral("INSERT INTO vitamin_quantity (id_product, id_vitamin, quantity) SELECT %1, id, 1.2345 FROM vitamin "
                          "WHERE shname='V1'")
               .arg(potato));
    d.recipeRow(id, potato, 70, 53);
    d.exec(QStringLiteral("UPDATE card_recipes SET vih=7 WHERE id=%1").arg(id));
    d.exec(QStringLiteral("INSERT INTO card_vitamin (id_vitamin, id_card_recipes, kol, kol_vih, kolpr) SELECT id, %1, 15, 15, 0 "
                          "FROM vitamin WHERE shname='V3'")
               .arg(id));
    ASSERT_TRUE(ComputeCardNutrients(id, false));
    // The row the editor shows without grams of its own: 15 mg per 100 g is 37.5 mg for 250 g.
    d.exec(QStringLiteral("UPDATE card_recipes SET vih=250, protein_vih=round(protein*2.5,2), fat_vih=round(fat*2.5,2), "
                          "carbohyd_vih=round(carbohyd*2.5,2), calories_vih=round(calories*2.5,2) WHERE id=%1").arg(id));
    d.exec(QStringLiteral("UPDATE card_vitamin SET kol=15, kol_vih=37.5, vih=null WHERE id_card_recipes=%1 AND id_vitamin=(SELECT id "
                          "FROM vitamin WHERE shname='V2')")
               .arg(id));
    d.exec(QStringLiteral("UPDATE card_vitamin SET vih=250, kol_vih=round(kol*2.5,2) WHERE id_card_recipes=%1 AND id_vitamin=(SELECT "
                          "id FROM vitamin WHERE shname='V1')")
               .arg(id));
    const std::string vitaminsBefore = tableRows(QStringLiteral("card_vitamin"));
    ASSERT_EQ(d.count(QStringLiteral("select * from card_vitamin")), 3);
    const QStringList columns = {QStringLiteral("protein"), QStringLiteral("fat"), QStringLiteral("carbohyd"), QStringLiteral("calories")};
    auto composition = [&] {
        QStringList values;
        for (const QString& c : columns)
            for (const QString& f : {c, c + QStringLiteral("_vih"), QStringLiteral("pr_") + c})
                values << d.value(QStringLiteral("select %1 as v from card_recipes where id=%2").arg(f).arg(id), QStringLiteral("v")).toString();
        return values;
    };
    const QStringList compositionBefore = composition();

    auto w = openCard(id);
    EXPECT_EQ(w->compositionPanel()->text(5), QStringLiteral("37,5"));
    w->fieldPanel()->lineEdit(4)->setText(QStringLiteral("Рагу овощное"));
    ScriptedMessages msgs;
    ASSERT_TRUE(w->saveAndClose());
    ASSERT_TRUE(w->saveAndClose());
    EXPECT_EQ(d.value(QStringLiteral("select cname from card_recipes where id=%1").arg(id), QStringLiteral("cname")).toString(), QStringLiteral("Рагу овощное"));
    EXPECT_EQ(composition().join(QLatin1Char(' ')).toStdString(), compositionBefore.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(tableRows(QStringLiteral("card_vitamin")), vitaminsBefore);
    EXPECT_EQ(d.count(QStringLiteral("select * from recipes")), 1);
}

// "Новая строка" on a card with unsaved changes asks first: "Отмена" does nothing, "Нет" opens the row
// dialog and leaves the stored card as it was, "Да" stores the card and then opens the row dialog.
TEST(TechCardEditor, NewRowAsksBeforeSavingTheCard)
{
    CardsDatabase d;
    const long long id = fullCard(d, QStringLiteral("Плов"));
    auto w = openCard(id);
    w->fieldPanel()->lineEdit(card_field::Name)->setText(QStringLiteral("Плов с курицей"));
    ASSERT_TRUE(w->windowTitle().endsWith(QLatin1Char('*')));
    const QString question = QStringLiteral("Есть несохраненные данные карты. Сохранить карту?");
    auto storedName = [&] {
        return d.value(QStringLiteral("select cname from card_recipes where id=%1").arg(id), QStringLiteral("cname")).toString();
    };
    int rowDialogs = 0;
    auto closeRowDialog = [&] {
        whenModal<RecordDialogWidget>([&](RecordDialogWidget* dialog) {
            ++rowDialogs;
            EXPECT_EQ(appState().presetId3, id);
            dialog->cancel();
        });
    };
    auto newRow = [&] {
        w->ingredientList()->setFocus();
        w->toolAction(QStringLiteral("keyAdd"))->trigger();
        QApplication::processEvents();
    };
    {
        ScriptedMessages msgs;
        msgs.expect(question, MsgAnswer::Cancel);
        newRow();
    }
    EXPECT_EQ(rowDialogs, 0);
    EXPECT_EQ(storedName(), QStringLiteral("Плов"));
    EXPECT_TRUE(w->windowTitle().endsWith(QLatin1Char('*')));
    {
        ScriptedMessages msgs;
        msgs.expect(question, MsgAnswer::No);
        closeRowDialog();
        newRow();
    }
    EXPECT_EQ(rowDialogs, 1);
    EXPECT_EQ(storedName(), QStringLiteral("Плов"));
    EXPECT_TRUE(w->windowTitle().endsWith(QLatin1Char('*')));
    {
        ScriptedMessages msgs;
        msgs.expect(question, MsgAnswer::Yes);
        closeRowDialog();
        newRow();
    }
    EXPECT_EQ(rowDialogs, 2);
    EXPECT_EQ(storedName(), QStringLiteral("Плов с курицей"));
    EXPECT_EQ(d.count(QStringLiteral("select * from card_recipes")), 1);
    EXPECT_EQ(d.count(QStringLiteral("select * from recipes")), 0);
    EXPECT_FALSE(w->windowTitle().endsWith(QLatin1Char('*')));
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Вы не внесли данные об ингредиентах. Закрыть окно?"), MsgAnswer::Yes);
    w->close();
}

// The toolbar's «Новая» pressed with the mouse while the cursor is in a box of the card, as a user
// does after typing its name: it asks to save, then opens the row dialog of the ingredients (a new
// card's rows start there), and keeps doing so at every later press; after the outputs list had the
// focus it opens the output dialog, as Insert there does.
TEST(TechCardEditor, TheToolbarsNewOpensTheRowDialogAsInsertDoes)
{
    CardsDatabase d;
    const long long id = fullCard(d, QStringLiteral("Плов"));
    auto w = openCard(id);
    QToolBar* toolbar = w->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    ASSERT_NE(toolbar, nullptr);
    QWidget* newButton = toolbar->widgetForAction(w->toolAction(QStringLiteral("keyAdd")));
    ASSERT_NE(newButton, nullptr);
    QLineEdit* name = w->fieldPanel()->lineEdit(card_field::Name);
    name->setFocus();
    name->setText(QStringLiteral("Плов с курицей"));
    QList<int> opened;   // the window code of each row dialog shown
    auto press = [&] {
        whenModal<RecordDialogWidget>([&](RecordDialogWidget* dialog) {
            opened << appState().windowCode;
            EXPECT_EQ(appState().windowCode == KindRecipes ? appState().presetId3 : appState().presetId2, id);
            dialog->cancel();
        });
        QTest::mouseClick(newButton, Qt::LeftButton);
        QApplication::processEvents();
        dropPendingModalHandlers();
    };
    {
        ScriptedMessages msgs;
        msgs.refuseUnexpected();
        msgs.expect(QStringLiteral("Есть несохраненные данные карты. Сохранить карту?"), MsgAnswer::Yes);
        press();
        EXPECT_TRUE(msgs.allUsed());
    }
    EXPECT_EQ(d.value(QStringLiteral("select cname from card_recipes where id=%1").arg(id), QStringLiteral("cname")).toString(),
              QStringLiteral("Плов с курицей"));
    ScriptedMessages msgs;
    msgs.refuseUnexpected();
    press();
    press();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->outputList()->setFocus();
    name->setFocus();
    press();
    EXPECT_EQ(opened, (QList<int>{KindRecipes, KindRecipes, KindRecipes, KindOutputs}));
    msgs.answerBeyondScript(QStringLiteral("Вы не внесли данные об ингредиентах. Закрыть окно?"), MsgAnswer::Yes);
    w->close();
}

// A value its column cannot hold is refused naming the box by its caption and saying what the column
// allows, with no engine code and no hint of another user; nothing is written.
TEST(ProductEditor, ValueBeyondItsColumnNamesTheBox)
{
    CardsDatabase d;
    d.vitamins(1);
    appState().productDialogFilterId = d.group;
    auto w = openProduct(0);
    FieldPanel* p = w->fieldPanel();
    p->lineEdit(product_field::Name)->setText(QStringLiteral("Тыква"));
    p->combo(2)->setCurrentIndex(0);
    p->combo(5)->setCurrentIndex(0);
    p->combo(6)->setCurrentIndex(0);
    p->lineEdit(product_field::ShelfLife)->setText(QStringLiteral("99999999999"));
    const QString shelfLife = p->descriptor(product_field::ShelfLife).caption;
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Значение \"99999999999\" поля \"") + shelfLife +
                    QStringLiteral("\" не может быть сохранено: число больше возможного для поля (100000). Измените введенное значение."));
        EXPECT_FALSE(w->saveAndClose());
        ASSERT_EQ(msgs.shown().size(), 1);
        EXPECT_FALSE(msgs.shown().front().contains(QStringLiteral("Ошибка")));
        EXPECT_FALSE(msgs.shown().front().contains(QStringLiteral("изменились")));
    }
    EXPECT_EQ(focused(), p->control(product_field::ShelfLife));
    p->lineEdit(product_field::ShelfLife)->setText(QStringLiteral("5"));
    w->compositionPanel()->setText(0, QStringLiteral("1e308"));
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Значение \"1e308\" поля \"") + w->compositionPanel()->label(0)->text().section(QLatin1Char(':'), 0, 0));
        EXPECT_FALSE(w->saveAndClose());
        ASSERT_EQ(msgs.shown().size(), 1);
        EXPECT_TRUE(msgs.shown().front().contains(QStringLiteral("не может быть сохранено: число больше возможного для поля (100)")));
    }
    EXPECT_EQ(d.count(QStringLiteral("select * from products")), 0);
    EXPECT_EQ(d.count(QStringLiteral("select * from vitamin_quantity")), 0);
    w->compositionPanel()->setText(0, QStringLiteral("1,2"));
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Рекомендуется добавить продукт"), MsgAnswer::No);
        EXPECT_TRUE(w->saveAndClose());
    }
    EXPECT_EQ(d.count(QStringLiteral("select * from products where pname=\"Тыква\" and time_storage=5")), 1);
}

TEST(TechCardEditor, GrowsWithItsWindowAndItsListsTakeTheRoom)
{
    CardsDatabase d;
    d.vitamins(2);
    auto w = openCard(fullCard(d, QStringLiteral("Каша")));
    ASSERT_TRUE(w->loaded());
    EXPECT_GT(w->maximumWidth(), w->width()) << "the editor can be widened and maximised";
    EXPECT_GT(w->maximumHeight(), w->height());
    // Every command of the toolbar is in sight.
    EXPECT_GE(w->toolBar()->width(), w->toolBar()->sizeHint().width());
    const int listsHeight = w->ingredientList()->height();
    const int nameColumn = w->ingredientList()->columnWidth(2);
    w->resize(w->width() + 300, w->height() + 200);
    QApplication::processEvents();
    EXPECT_EQ(w->ingredientList()->height(), listsHeight + 200);
    EXPECT_GT(w->ingredientList()->columnWidth(2), nameColumn) << "the columns share the wider list";
    QTest::keyClick(w.get(), Qt::Key_Escape);
}

namespace {

// Opens the selected ingredient row in its record dialog, types a new net weight and presses OK, as
// the cook does; the row is stored at that OK and the card's composition recalculated.
void retypeNetInRowDialog(TechCardEditor& w, const QString& netto)
{
    QTimer::singleShot(0, [netto] {
        auto* dialog = qobject_cast<RecordDialogWidget*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setFieldText(5, netto);
        ASSERT_TRUE(dialog->okButton()->isEnabled());
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        if (dialog->isVisible())
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    w.ingredientList()->setFocus();
    w.ingredientList()->setCurrentRow(1);
    QTest::keyClick(w.ingredientList(), Qt::Key_Return);
}

}  // namespace

// A recipe row is stored at its dialog's OK; "Нет" at closing and the command "Вернуть карту" both
// put the card back as it was when the editor opened, rows and recalculated composition included:
// the file is the same to the byte. "Да" keeps the row and saves the card.
TEST(TechCardEditor, NoAndRevertPutTheCardBackAsItWasOpened)
{
    CardsDatabase d;
    RegisterSavingRules();
    const long long id = fullCard(d, QStringLiteral("Суп картофельный"));
    d.recipeRow(id, d.product(QStringLiteral("Картофель")), 60, 45);
    d.output(id, d.eaterA, 200);
    const QString before = d.dump();
    const QString netOf = QStringLiteral("select netto from recipes where id_card_recipes=%1").arg(id);
    for (const char* way : {"Нет", "Вернуть карту"}) {
        SCOPED_TRACE(way);
        auto w = openCard(id);
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Пересчитать пищевую ценность"), MsgAnswer::Yes);
        retypeNetInRowDialog(*w, QStringLiteral("30"));
        ASSERT_EQ(d.value(netOf, QStringLiteral("netto")).toDouble(), 30.0);
        if (QByteArray(way) == "Нет") {
            msgs.expect(QStringLiteral("Строки рецептуры и выходы уже записаны"), MsgAnswer::No);
            w->close();
            EXPECT_FALSE(w->isVisible());
        } else {
            msgs.expect(QStringLiteral("Вернуть карту к виду при открытии окна"), MsgAnswer::Yes);
            ASSERT_NE(w->toolAction(QStringLiteral("keyRevert")), nullptr);
            ASSERT_TRUE(w->toolAction(QStringLiteral("keyRevert"))->isEnabled());
            w->toolAction(QStringLiteral("keyRevert"))->trigger();
            EXPECT_TRUE(w->isVisible());
            EXPECT_FALSE(w->windowTitle().endsWith(QLatin1Char('*')));
            EXPECT_EQ(w->ingredientList()->text(1, 5), QStringLiteral("45"));
            // Nothing is left to ask about.
            w->close();
        }
        w.reset();
        // Line by line, so that a difference shows what it is; the work query and table that every
        // composition recalculation replaces hold nothing of the card and are left out.
        auto lines = [](const QString& dump) {
            QStringList kept;
            for (const QString& line : dump.split(QLatin1Char('\n')))
                if (!line.contains(QLatin1String("korvel_querydefs")) && !line.contains(QLatin1String("ccTable")))
                    kept << line;
            return kept;
        };
        const QStringList now = lines(d.dump());
        const QStringList then = lines(before);
        for (qsizetype i = 0; i < std::max(now.size(), then.size()); ++i)
            ASSERT_EQ(now.value(i).toStdString(), then.value(i).toStdString()) << "line " << i;
    }

    auto w = openCard(id);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Пересчитать пищевую ценность"), MsgAnswer::Yes);
        retypeNetInRowDialog(*w, QStringLiteral("30"));
        msgs.expect(QStringLiteral("Строки рецептуры и выходы уже записаны"), MsgAnswer::Yes);
        w->close();
    }
    EXPECT_EQ(d.value(netOf, QStringLiteral("netto")).toDouble(), 30.0);
    EXPECT_EQ(d.count(QStringLiteral("select * from recipes where id_card_recipes=%1").arg(id)), 1);
    RegisterRecordSavingRules(nullptr);
}

namespace {

// A puree of 45 g net potatoes (2 g protein per 100 g) served 150 g: 0,9 g protein per 100 g of dish.
long long potatoPuree(CardsDatabase& d)
{
    const long long id = fullCard(d, QStringLiteral("Пюре"));
    const long long potato = d.product(QStringLiteral("Картофель"));
    d.exec(QStringLiteral("UPDATE products SET protein=2, fat=0.4, carbohyd=16.3, calories=77 WHERE id=%1").arg(potato));
    d.recipeRow(id, potato, 60, 45);
    d.output(id, d.eaterA, 150);
    return id;
}

}  // namespace

// "Пересчитать" works the composition out anew from the card's rows: a value typed over the protein
// gives way to what the potatoes hold (45 g net of 2 g protein per 100 g: 0,9 g per 100 g of dish).
TEST(TechCardEditor, RecalculateReplacesATypedValueWithTheComputedOne)
{
    CardsDatabase d;
    const long long id = potatoPuree(d);
    auto w = openCard(id);
    w->compositionPanel()->box(0)->setText(QStringLiteral("12"));
    w->recalculateButton()->click();
    EXPECT_EQ(w->compositionPanel()->text(0), QStringLiteral("0,9"));
    EXPECT_DOUBLE_EQ(d.value(QStringLiteral("select protein from card_recipes where id=%1").arg(id), QStringLiteral("protein")).toDouble(), 0.9);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
    w->close();
    // "Нет" puts back the composition the card had when the editor opened.
    EXPECT_DOUBLE_EQ(d.value(QStringLiteral("select protein from card_recipes where id=%1").arg(id), QStringLiteral("protein")).toDouble(), 12.5);
}

// A heat loss changed and saved ("Да" at closing) while the recalculation is on gives the card the
// composition it leads to, as "Пересчитать" would: 0,9 g of protein less 10 %.
TEST(TechCardEditor, AHeatLossSavedWithTheRecalculationOnRecomputesTheComposition)
{
    CardsDatabase d;
    const long long id = potatoPuree(d);
    auto w = openCard(id);
    w->lossPanel()->box(0)->setText(QStringLiteral("10"));
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Были внесены изменения"), MsgAnswer::Yes);
    w->close();
    EXPECT_TRUE(msgs.allUsed());
    const QString card = QStringLiteral("select * from card_recipes where id=%1").arg(id);
    EXPECT_DOUBLE_EQ(d.value(card, QStringLiteral("pr_protein")).toDouble(), 10);
    EXPECT_NEAR(d.value(card, QStringLiteral("protein")).toDouble(), 0.81, 1e-9);
}

// A recipe row changed in its dialog and "Да" to "Пересчитать пищевую ценность…" and to the cost question:
// before the card shows again the file holds the composition, energy, vitamin content and cost of the new
// recipe (30 g net of potatoes: 0,6 g protein), the very rows "Пересчитать" stores, and the closing
// question says the composition was recalculated with the rows. Then "Нет" to the recount: the closing
// question promises no recount, and "Да" to it keeps the composition as stored.
TEST(TechCardEditor, YesToTheRecountStoresTheCompositionOfTheNewRecipe)
{
    CardsDatabase d;
    d.vitamins(1);
    RegisterSavingRules();
    const long long id = potatoPuree(d);
    const long long potato = d.product(QStringLiteral("Картофель"));
    const long long vitamin = d.value(QStringLiteral("select id from vitamin where shname='V1'"), QStringLiteral("id")).toLongLong();
    ASSERT_GT(vitamin, 0);
    d.exec(QStringLiteral("INSERT INTO vitamin_quantity (id_product, id_vitamin, quantity) VALUES (%1, %2, 0.00037)").arg(potato).arg(vitamin));
    d.exec(QStringLiteral("UPDATE products SET plpris=40 WHERE id=%1").arg(potato));
    const auto stored = [&] {
        return StoredRows(d.database(), QStringLiteral("select fat, protein, carbohyd, calories, fat_vih, protein_vih, carbohyd_vih, calories_vih, cost "
                                                       "from card_recipes where id=%1").arg(id)) +
               StoredRows(d.database(), QStringLiteral("select id_vitamin, kol, kolpr from card_vitamin where id_card_recipes=%1 order by id_vitamin")
                                            .arg(id));
    };
    const QString proteinOf = QStringLiteral("select protein from card_recipes where id=%1").arg(id);
    {
        auto w = openCard(id);
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Вы изменили рецептуру. Пересчитать пищевую ценность"), MsgAnswer::Yes);
        msgs.expect(QStringLiteral("Вы изменили рецептуру, пересчитать стоимость"), MsgAnswer::Yes);
        retypeNetInRowDialog(*w, QStringLiteral("30"));
        QApplication::processEvents();
        EXPECT_TRUE(msgs.allUsed());
        const QStringList afterYes = stored();
        EXPECT_DOUBLE_EQ(d.value(proteinOf, QStringLiteral("protein")).toDouble(), 0.6);
        EXPECT_EQ(w->compositionPanel()->text(0), QStringLiteral("0,6"));
        w->recalculateButton()->click();
        EXPECT_EQ(stored(), afterYes) << "«Пересчитать» stored another composition than «Да» did";
        msgs.expect(QStringLiteral("Строки рецептуры и выходы уже записаны"), MsgAnswer::Yes);
        w->close();
        EXPECT_EQ(stored(), afterYes);
        ASSERT_FALSE(msgs.shown().isEmpty());
        EXPECT_TRUE(msgs.shown().last().contains(QStringLiteral("с ними пересчитанный состав"))) << msgs.shown().last().toStdString();
    }
    {
        auto w = openCard(id);
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Вы изменили рецептуру. Пересчитать пищевую ценность"), MsgAnswer::No);
        msgs.expect(QStringLiteral("Вы изменили рецептуру, пересчитать стоимость"), MsgAnswer::No);
        retypeNetInRowDialog(*w, QStringLiteral("15"));
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(d.value(proteinOf, QStringLiteral("protein")).toDouble(), 0.6);
        msgs.expect(QStringLiteral("Строки рецептуры и выходы уже записаны"), MsgAnswer::Yes);
        w->close();
        EXPECT_TRUE(msgs.allUsed());
        ASSERT_FALSE(msgs.shown().isEmpty());
        EXPECT_FALSE(msgs.shown().last().contains(QStringLiteral("пересчитанный состав"))) << msgs.shown().last().toStdString();
        EXPECT_DOUBLE_EQ(d.value(proteinOf, QStringLiteral("protein")).toDouble(), 0.6);
    }
    RegisterRecordSavingRules(nullptr);
}

// "Печать" of the editor prints the card shown through the tech card list's print; a changed card is
// first offered for saving.
TEST(TechCardEditor, PrintsTheCardShownAsTheListDoes)
{
    CardsDatabase d;
    const long long id = fullCard(d, QStringLiteral("Каша"));
    d.recipeRow(id, d.product(QStringLiteral("Пшено")), 50, 50);
    d.output(id, d.eaterA, 150);
    QList<long long> printed;
    techCardPrintHook() = [&printed](long long card) { printed << card; };
    auto w = openCard(id);
    QAction* print = w->toolAction(QStringLiteral("keyPrint"));
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->isEnabled());
    print->trigger();
    EXPECT_EQ(printed, QList<long long>{id});
    w->fieldPanel()->lineEdit(4)->setText(QStringLiteral("Каша пшенная"));
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Есть несохраненные данные карты. Сохранить карту?"), MsgAnswer::Yes);
        print->trigger();
    }
    EXPECT_EQ(printed, (QList<long long>{id, id}));
    EXPECT_EQ(d.value(QStringLiteral("select cname from card_recipes where id=%1").arg(id), QStringLiteral("cname")).toString(),
              QStringLiteral("Каша пшенная"));
    w->close();
    techCardPrintHook() = nullptr;
    // Without an installed print the editor offers none.
    auto bare = openCard(id);
    EXPECT_FALSE(bare->toolAction(QStringLiteral("keyPrint"))->isEnabled());
    bare->close();
}

// The card's gross is that of the smallest seasonal loss (potatoes 20 % from March to November); the
// list shows the gross of a chosen month (25 % in December) and says which it shows.
TEST(TechCardEditor, IngredientsShowTheGrossOfAChosenMonth)
{
    CardsDatabase d;
    if (d.count(QStringLiteral("select * from INF")) == 0)
        d.exec(QStringLiteral("INSERT INTO INF (Sezonnost) VALUES (-1)"));
    d.exec(QStringLiteral("UPDATE INF SET Sezonnost=-1"));
    const long long id = fullCard(d, QStringLiteral("Суп картофельный"));
    const long long potato = d.product(QStringLiteral("Картофель"));
    // Months are stored from 0 (January) to 11 (December).
    d.exec(QStringLiteral("INSERT INTO SEZON (id_PRODUCT, DAY_N, MES_N, DAY_O, MES_O, PROZ) VALUES (%1, 1, 2, 30, 10, 20)").arg(potato));
    d.exec(QStringLiteral("INSERT INTO SEZON (id_PRODUCT, DAY_N, MES_N, DAY_O, MES_O, PROZ) VALUES (%1, 1, 11, 31, 11, 25)").arg(potato));
    d.recipeRow(id, potato, 53.33, 40);
    d.output(id, d.eaterA, 200);
    auto w = openCard(id);
    ASSERT_TRUE(w->grossMonthBox()->isVisible());
    EXPECT_EQ(w->ingredientList()->text(1, 4), QStringLiteral("53,33"));
    EXPECT_TRUE(w->grossNote()->text().startsWith(QStringLiteral("брутто карты: период наименьших сезонных потерь")));
    w->grossMonthBox()->selectKey(12);
    // (100 − 20) × 53,33 / (100 − 25)
    EXPECT_EQ(w->ingredientList()->text(1, 4), QStringLiteral("56,89"));
    EXPECT_EQ(w->ingredientList()->text(1, 5), QStringLiteral("40"));
    EXPECT_TRUE(w->grossNote()->text().contains(QStringLiteral("декабрь")));
    // Only the view changes.
    EXPECT_FALSE(w->windowTitle().endsWith(QLatin1Char('*')));
    EXPECT_DOUBLE_EQ(d.value(QStringLiteral("select brutto from recipes where id_card_recipes=%1").arg(id), QStringLiteral("brutto")).toDouble(), 53.33);
    w->close();
}

// A new card saved part-way (the card by "Сохранить карту", then an output of 150 g in its dialog) and
// closed with "Нет" keeps what its save wrote and drops the output stored since: the file is the same
// to the byte as right after the save, counters included. "Да" keeps the card with its output.
TEST(TechCardEditor, NoOnANewCardSavedPartWayKeepsWhatItsSaveWrote)
{
    CardsDatabase d;
    d.vitamins(1);
    RegisterSavingRules();
    for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        SCOPED_TRACE(answer == MsgAnswer::No ? "Нет" : "Да");
        appState().cardDialogFilterId = d.category;
        auto w = openCard(0);
        FieldPanel* p = w->fieldPanel();
        p->lineEdit(card_field::Number)->setText(answer == MsgAnswer::No ? QStringLiteral("77") : QStringLiteral("78"));
        p->lineEdit(card_field::Name)->setText(answer == MsgAnswer::No ? QStringLiteral("Омлет") : QStringLiteral("Омлет натуральный"));
        ScriptedMessages msgs;
        ASSERT_TRUE(w->saveAndClose());
        const long long id = w->state().cardId;
        ASSERT_GT(id, 0);
        const QString afterSave = d.dump();
        whenModal<RecordDialogWidget>([&](RecordDialogWidget* dialog) {
            dialog->selectComboKey(1, d.eaterA);
            dialog->setFieldText(2, QStringLiteral("150"));
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            if (dialog->isVisible())
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        });
        w->outputList()->setFocus();
        w->toolAction(QStringLiteral("keyAdd"))->trigger();
        QApplication::processEvents();
        ASSERT_EQ(d.count(QStringLiteral("select * from output where id_card_recipe=%1 and output1=150").arg(id)), 1);
        msgs.expect(QStringLiteral("вернуть карту, ее строки, выходы и состав к виду при последнем сохранении"), answer);
        w->close();
        EXPECT_FALSE(w->isVisible());
        w.reset();
        EXPECT_EQ(appState().cardDialogCardId, id);
        if (answer == MsgAnswer::No) {
            EXPECT_EQ(d.dump().toStdString(), afterSave.toStdString());
            EXPECT_EQ(d.count(QStringLiteral("select * from card_recipes where id=%1 and cname=\"Омлет\"").arg(id)), 1);
        } else {
            EXPECT_EQ(d.count(QStringLiteral("select * from card_recipes where id=%1 and cname=\"Омлет натуральный\"").arg(id)), 1);
            EXPECT_EQ(d.count(QStringLiteral("select * from output where id_card_recipe=%1 and output1=150").arg(id)), 1);
        }
    }
    RegisterRecordSavingRules(nullptr);
}

// The perishable mark is set in the product editor: ticked and saved it is stored (-1) and nothing else
// of the product changes; the editor opens with it ticked; unticked and saved it is 0 again.
TEST(ProductEditor, ThePerishableMarkIsSetInTheEditor)
{
    CardsDatabase d;
    const long long id = d.product(QStringLiteral("Творог 9%"));
    d.exec(QStringLiteral("UPDATE products SET protein=16.7, fat=9, carbohyd=2, calories=159, time_storage=3, perishable=0 WHERE id=%1").arg(id));
    auto row = [&] {
        QStringList cells;
        auto rs = currentDatabase()->openRecordset(QStringLiteral("select * from products where id=%1").arg(id));
        for (const QString& name : rs->fieldNames())
            if (name.compare(QLatin1String("perishable"), Qt::CaseInsensitive) != 0)
                cells << name + QLatin1Char('=') + rs->value(name).toString();
        return cells;
    };
    const QStringList others = row();
    const auto perishable = [&] {
        return d.value(QStringLiteral("select perishable from products where id=%1").arg(id), QStringLiteral("perishable")).toInt();
    };
    for (const bool tick : {true, false}) {
        SCOPED_TRACE(tick);
        auto w = openProduct(id);
        QCheckBox* box = w->fieldPanel()->checkBox(product_field::Perishable);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(w->fieldPanel()->descriptors().at(product_field::Perishable).caption, QStringLiteral("Скоропортящийся (в журнал бракеража)"));
        EXPECT_EQ(box->isChecked(), !tick) << "the editor shows the stored mark";
        EXPECT_FALSE(w->windowTitle().endsWith(QLatin1Char('*')));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        EXPECT_EQ(box->isChecked(), tick);
        EXPECT_TRUE(w->windowTitle().endsWith(QLatin1Char('*')));
        ScriptedMessages msgs;
        msgs.refuseUnexpected();
        EXPECT_TRUE(w->saveAndClose());
        w->close();
        EXPECT_EQ(perishable(), tick ? -1 : 0);
        EXPECT_EQ(row(), others);
    }
}

// The card opens with its rows in sight: each ingredient and each output (under its menu type's name)
// is a row of the list's text height, not one drawn a pixel high.
TEST(TechCardEditor, OpensWithEveryIngredientAndOutputRowInSight)
{
    CardsDatabase d;
    const long long id = fullCard(d, QStringLiteral("Каша"));
    d.recipeRow(id, d.product(QStringLiteral("Крупа")), 50, 50);
    d.output(id, d.eaterA, 150);
    const long long second = d.output(id, d.eaterB, 200);
    // The row the last list chose, which this card's output may share the key of.
    appState().currentRecordId = second;
    auto w = openCard(id);
    ASSERT_TRUE(w->loaded());
    QApplication::processEvents();
    for (ListViewControl* list : {w->ingredientList(), w->outputList()}) {
        ASSERT_GT(list->rowCount(), 0) << qPrintable(list->objectName());
        const int textHeight = list->fontMetrics().height();
        for (int row = 0; row < list->rowCount(); ++row) {
            const QRect shown = list->visualItemRect(list->topLevelItem(row));
            EXPECT_GE(shown.height(), textHeight) << qPrintable(list->objectName()) << " row " << row + 1;
            EXPECT_TRUE(list->viewport()->rect().intersects(shown)) << qPrintable(list->objectName()) << " row " << row + 1;
        }
    }
    EXPECT_EQ(w->outputList()->rowCount(), 3) << "the menu type's name and its two eater types";
    w->close();
}
