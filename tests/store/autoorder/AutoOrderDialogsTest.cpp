#include "AutoOrderDatabase.h"

#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Twips.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "store/autoorder/AutoOrderLaunch.h"
#include "store/autoorder/EaterCountDialog.h"
#include "store/autoorder/AutoOrderDayDialog.h"
#include "store/autoorder/AutoOrderParametersDialog.h"
#include "dialogs/ReportParameterDialog.h"
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Two menu types with eater types on allowance and two stores.
class AutoOrderDialogTest : public ::testing::Test {
protected:
    AutoOrderDatabase w;
    long long nursery = w.menuType(QStringLiteral("Ясли"));
    long long little = w.eaterType(nursery, QStringLiteral("Ясли"));
    long long older = w.eaterType(nursery, QStringLiteral("Сад"));
    long long school = w.menuType(QStringLiteral("Школа"));
    long long pupils = w.eaterType(school, QStringLiteral("1-4 кл"));
    long long main = w.store(QStringLiteral("Основной"));
    long long second = w.store(QStringLiteral("Второй"));

    QStringList listed(AutoOrderParametersDialog& dialog)
    {
        QStringList out;
        for (int r = 1; r <= dialog.eaterList->rowCount(); ++r)
            out << dialog.eaterList->text(r, AutoOrderParametersDialog::ColumnName) + QLatin1Char('=') + dialog.eaterList->text(r, AutoOrderParametersDialog::ColumnEaters);
        return out;
    }
};

TEST_F(AutoOrderDialogTest, AFirstOpeningShowsEveryMenuTypeWithNothingInUse)
{
    // A setting left from a menu type that has lost its eater types is removed at once.
    const long long gone = w.menuType(QStringLiteral("Лагерь"));
    w.setting(gone, main, 3, {{9999, 5}});
    AutoOrderParametersDialog dialog(w.db());
    ASSERT_TRUE(dialog.load());
    EXPECT_EQ(w.count(QStringLiteral("select * from AVTZAK")), 0);
    EXPECT_EQ(w.count(QStringLiteral("select * from AVTZAK_POINT")), 0);
    EXPECT_FALSE(dialog.useCheck->isChecked());
    for (QWidget* control : {static_cast<QWidget*>(dialog.menuTypeTabs), static_cast<QWidget*>(dialog.includeCheck),
                             static_cast<QWidget*>(dialog.storeCombo), static_cast<QWidget*>(dialog.eaterList),
                             static_cast<QWidget*>(dialog.daysAheadSpin)})
        EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
    EXPECT_TRUE(dialog.Ok->isEnabled());
    EXPECT_EQ(dialog.daysAheadSpin->value(), 3);
    ASSERT_EQ(dialog.menuTypeTabs->count(), 2);
    EXPECT_EQ(dialog.menuTypeTabs->tabText(1), QStringLiteral("Школа"));
    EXPECT_EQ(dialog.menuTypeTabs->tabData(1).toLongLong(), school);
    EXPECT_EQ(listed(dialog), (QStringList{QStringLiteral("Ясли=0"), QStringLiteral("Сад=0")}));
    EXPECT_EQ(dialog.storeCombo->currentText(), QStringLiteral("Все склады"));
    EXPECT_EQ(w.rows(QStringLiteral("select id_type_menu, id_storge, day, kol, status from AVTZAK1 order by IDAv")),
              (QStringList{QStringLiteral("%1|0|3|0|0").arg(nursery), QStringLiteral("%1|0|3|0|0").arg(nursery)}));
    EXPECT_FALSE(dialog.changed());
    // Ticking the use box only: nothing takes part yet, so nothing is saved.
    dialog.useCheck->setChecked(true);
    dialog.saveSettings();
    EXPECT_EQ(w.count(QStringLiteral("select * from AVTZAK")), 0);
}

TEST_F(AutoOrderDialogTest, TheIncludeBoxTheStoreAndTheEatersAreSavedOneSettingPerMenuType)
{
    w.setting(nursery, main, 4, {{little, 10}});
    AutoOrderParametersDialog dialog(w.db());
    ASSERT_TRUE(dialog.load());
    dialog.show();
    // The saved setting, with the eater type it did not list yet added with 0 eaters.
    EXPECT_TRUE(dialog.useCheck->isChecked());
    EXPECT_TRUE(dialog.includeCheck->isChecked());
    EXPECT_EQ(dialog.daysAheadSpin->value(), 4);
    EXPECT_EQ(dialog.storeCombo->currentText(), QStringLiteral("Основной"));
    EXPECT_EQ(listed(dialog), (QStringList{QStringLiteral("Ясли=10"), QStringLiteral("Сад=0")}));

    // The school's tab, shown for the first time: not taking part, all stores, a changed caption.
    dialog.menuTypeTabs->setCurrentIndex(1);
    EXPECT_FALSE(dialog.includeCheck->isChecked());
    EXPECT_FALSE(dialog.storeCombo->isEnabled());
    EXPECT_TRUE(dialog.windowTitle().endsWith(QLatin1Char('*')));
    EXPECT_EQ(listed(dialog), QStringList{QStringLiteral("1-4 кл=0")});
    dialog.askEaterCount(1);   // nothing to ask while the menu type does not take part

    dialog.includeCheck->setChecked(true);
    EXPECT_TRUE(dialog.storeCombo->isEnabled());
    dialog.storeCombo->setCurrentIndex(dialog.storeCombo->findKey(static_cast<int>(second)));
    whenModal<EaterCountDialog>([](EaterCountDialog* prompt) {
        EXPECT_EQ(prompt->countFrame->title(), QStringLiteral("1-4 кл"));
        prompt->countEdit->setText(QStringLiteral("25"));
        QTest::mouseClick(prompt->Ok, Qt::LeftButton);
    });
    dialog.askEaterCount(1);
    EXPECT_EQ(listed(dialog), QStringList{QStringLiteral("1-4 кл=25")});
    EXPECT_FALSE(dialog.eaterList->text(1, AutoOrderParametersDialog::ColumnWorkId).isEmpty());

    // Back on the nursery: its state comes back from the work rows.
    dialog.menuTypeTabs->setCurrentIndex(0);
    EXPECT_TRUE(dialog.includeCheck->isChecked());
    EXPECT_EQ(listed(dialog), (QStringList{QStringLiteral("Ясли=10"), QStringLiteral("Сад=0")}));

    QTest::mouseClick(dialog.Ok, Qt::LeftButton);
    EXPECT_TRUE(dialog.saved());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(w.rows(QStringLiteral("select id_type_menu, id_storge, day from AVTZAK order by id_type_menu")),
              (QStringList{QStringLiteral("%1|%2|4").arg(nursery).arg(main), QStringLiteral("%1|%2|4").arg(school).arg(second)}));
    EXPECT_EQ(w.rows(QStringLiteral("select AVTZAK.id_type_menu, id_type_eating, kol from AVTZAK, AVTZAK_POINT where "
                                          "AVTZAK.IDAvt=AVTZAK_POINT.IDAvt order by IDAP")),
              (QStringList{QStringLiteral("%1|%2|10").arg(nursery).arg(little), QStringLiteral("%1|%2|0").arg(nursery).arg(older),
                           QStringLiteral("%1|%2|25").arg(school).arg(pupils)}));
}

TEST_F(AutoOrderDialogTest, CancelAlwaysAsksWhetherToSave)
{
    for (const bool save : {false, true}) {
        w.exec(QStringLiteral("delete * from AVTZAK"));
        w.exec(QStringLiteral("delete * from AVTZAK_POINT"));
        w.setting(nursery, main, 3, {{little, 10}, {older, 5}});
        AutoOrderParametersDialog dialog(w.db());
        ASSERT_TRUE(dialog.load());
        dialog.includeCheck->setChecked(false);   // the nursery no longer takes part
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Были внесены изменения. Сохранить?"), save ? MsgAnswer::Yes : MsgAnswer::No);
        dialog.cancel();
        EXPECT_EQ(dialog.saved(), save);
        EXPECT_EQ(w.count(QStringLiteral("select * from AVTZAK")), save ? 0 : 1) << save;
        EXPECT_EQ(w.count(QStringLiteral("select * from AVTZAK1")), save ? 2 : 0) << save;
    }
}

TEST_F(AutoOrderDialogTest, WithoutEaterTypesOnAllowanceThereIsNothingToSet)
{
    w.exec(QStringLiteral("update type_eating set status=0"));
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Для создания параметров автоматического заказа необходимо сначала внести данные о плане-меню."));
    AutoOrderParametersDialog dialog(w.db());
    EXPECT_FALSE(dialog.load());
}

TEST(EaterCountDialog, TheNumberOfEatersIsAWholeNumberFromOneOn)
{
    struct Case {
        const char* typed;
        int accepted;      // 0: refused
        const char* kept;  // the text left in the box
    };
    const Case cases[] = {
        {"25", 25, "25"},   {"12.9", 12, "12"}, {"12,9", 12, "12"},   {"0", 0, "0"},       {"0,7", 0, "0,7"},
        {"", 0, ""},        {"-5", 0, "-5"},    {"abc", 0, "abc"},    {"40000", 0, "40000"}, {"32767", 32767, "32767"},
    };
    for (const Case& c : cases) {
        EaterCountDialog prompt(QStringLiteral("Ясли"), 0);
        prompt.show();
        ScriptedMessages messages;
        if (c.accepted == 0)
            messages.expect(QStringLiteral("Количество должно быть больше нуля."));
        prompt.countEdit->setText(QString::fromUtf8(c.typed));
        prompt.takeCount();
        EXPECT_EQ(prompt.result() == QDialog::Accepted, c.accepted != 0) << c.typed;
        EXPECT_EQ(prompt.isVisible(), c.accepted == 0) << c.typed;
        if (c.accepted != 0)
            EXPECT_EQ(prompt.value(), c.accepted) << c.typed;
        EXPECT_EQ(prompt.countEdit->text(), QString::fromUtf8(c.kept)) << c.typed;
    }
}

TEST(EaterCountDialog, EnterMovesToOkCtrlEnterAcceptsEscCancels)
{
    EaterCountDialog prompt(QStringLiteral("Ясли"), 7);
    prompt.show();
    EXPECT_EQ(prompt.countEdit->text(), QStringLiteral("7"));
    EXPECT_EQ(prompt.countEdit->selectedText(), QStringLiteral("7"));
    QTest::keyClick(prompt.countEdit, Qt::Key_Return);
    EXPECT_EQ(prompt.focusWidget(), prompt.Ok);
    EXPECT_TRUE(prompt.isVisible());
    prompt.countEdit->setText(QStringLiteral("9"));
    QTest::keyClick(prompt.countEdit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
    EXPECT_EQ(prompt.value(), 9);

    EaterCountDialog cancelled(QStringLiteral("Ясли"), 7);
    cancelled.show();
    cancelled.countEdit->setText(QStringLiteral("9"));
    QTest::keyClick(cancelled.countEdit, Qt::Key_Escape);
    EXPECT_FALSE(cancelled.isVisible());
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_EQ(cancelled.value(), 7);
}

TEST(AutoOrderDayDialog, TheTwoLayoutsTakeTheirSizesInTwips)
{
    struct Case {
        QString hint;
        int formHeight;
        int frameHeight;
        int buttonTop;
    };
    const Case cases[] = {
        {QStringLiteral("Примечание: Рекомендуем начать с День 2."), 2250, 1435, 1440},
        {QString(), 1755, 855, 960},
    };
    for (const Case& c : cases) {
        AutoOrderDayDialog chooser;
        chooser.setHint(c.hint);
        chooser.show();
        EXPECT_EQ(chooser.height(), Twips::toPixelsY(c.formHeight));
        EXPECT_EQ(chooser.dayFrame->height(), Twips::toPixelsY(c.frameHeight));
        EXPECT_EQ(chooser.Ok->y(), Twips::toPixelsY(c.buttonTop));
        EXPECT_EQ(chooser.Cancel->y(), Twips::toPixelsY(c.buttonTop));
        EXPECT_EQ(chooser.noteLabel->isVisible(), !c.hint.isEmpty());
        EXPECT_EQ(chooser.noteLabel->text(), c.hint);
        if (!c.hint.isEmpty())
            EXPECT_EQ(chooser.noteLabel->height(), Twips::toPixelsY(550));
    }
}

TEST(AutoOrderDayDialog, OkNeedsADay)
{
    AutoOrderDayDialog chooser;
    chooser.dayCombo->addItem(QStringLiteral("День 1"));
    chooser.dayCombo->setItemKey(0, 41);
    chooser.dayCombo->setCurrentIndex(-1);
    chooser.show();
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Необходимо обязательно выбрать день из плана-меню."));
        chooser.takeChosenDay();
        EXPECT_TRUE(chooser.isVisible());
    }
    chooser.dayCombo->setCurrentIndex(0);
    chooser.takeChosenDay();
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(chooser.chosenDayId(), 41);
}

// The automatic ordering from its command: the parameters saved with OK, the reminder, the plan-day
// chooser and the new order handed to the editor.
TEST_F(AutoOrderDialogTest, SavingTheParametersRunsTheDueOrderThroughTheChooserToTheEditor)
{
    const long long kg = w.unit(QStringLiteral("кг"), 1000);
    const long long groats = w.product(QStringLiteral("Крупа"), kg, 2, 80);
    const long long day1 = w.planDays(nursery, 5);
    const long long porridge = w.card(QStringLiteral("Каша"));
    w.recipe(porridge, groats, 50);
    w.output(porridge, little, 200);
    for (int d = 0; d < 5; ++d)
        w.plan(day1 + d, porridge);
    w.stock(groats, kg, 1, 0, main);
    w.setting(nursery, 0, 2, {{little, 10}});
    w.setStoreAccounting(true);
    w.exec(QStringLiteral("update inf set AvtSpis=-1"));

    long long shownOrder = 0;
    autoorder::AutoOrderDialogs& dialogs = autoOrderDialogs();
    const auto realEditor = dialogs.showOrder;
    dialogs.showOrder = [&](long long id) { shownOrder = id; };

    ScriptedMessages messages;
    messages.expect(QStringLiteral("Необходимо выполнить заказ продуктов."));
    bool chooserSeen = false;
    whenModal<AutoOrderParametersDialog>([&](AutoOrderParametersDialog* dialog) {
        whenModal<AutoOrderDayDialog>([&](AutoOrderDayDialog* chooser) {
            chooserSeen = true;
            EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Ясли"));
            EXPECT_EQ(chooser->dayCombo->count(), 5);
            EXPECT_EQ(chooser->dayCombo->currentIndex(), 0);
            EXPECT_FALSE(chooser->noteLabel->isVisible());
            chooser->dayCombo->setCurrentIndex(3);
            QTest::mouseClick(chooser->Ok, Qt::LeftButton);
        });
        QTest::mouseClick(dialog->Ok, Qt::LeftButton);
    });
    ShowAutoOrderParameters();
    dialogs.showOrder = realEditor;

    EXPECT_TRUE(chooserSeen);
    ASSERT_GT(shownOrder, 0);
    // Days 4 and 5: 1 kg a day against 1 kg in stock.
    EXPECT_EQ(w.rows(QStringLiteral("select id_product, quantity, IDSS, cost from order_point where id_orders=%1").arg(shownOrder)),
              QStringList{QStringLiteral("%1|1|%2|80").arg(groats).arg(main)});
    EXPECT_EQ(w.rows(QStringLiteral("select id_type_menu, id_day from ZAKAZ where id_orders=%1").arg(shownOrder)),
              QStringList{QStringLiteral("%1|%2").arg(nursery).arg(day1 + 3)});
    EXPECT_EQ(w.value(QStringLiteral("select status from orders where id=%1").arg(shownOrder)).toInt(), -1);
}

}  // namespace

namespace {

// Sixty products no store has received yet, with long names: the chooser of their store names every
// one of them in a box that wraps and scrolls, and keeps to the screen.
TEST_F(AutoOrderDialogTest, TheProductsNoStoreHasReceivedAreAllNamedInAChooserThatFitsTheScreen)
{
    QStringList products;
    for (int i = 1; i <= 60; ++i)
        products << QStringLiteral("Продукт длинного наименования с уточнением сорта и фасовки № %1").arg(i);
    const QList<std::pair<QString, long long>> stores{{QStringLiteral("Основной"), main}, {QStringLiteral("Овощной"), main + 100}};
    bool seen = false;
    whenModal<ReportParameterDialog>([&](ReportParameterDialog* chooser) {
        seen = true;
        const QRect screen = chooser->screen()->availableGeometry();
        EXPECT_LE(chooser->frameGeometry().height(), screen.height());
        EXPECT_LE(chooser->frameGeometry().width(), screen.width());
        QPlainTextEdit* detail = chooser->findChild<QPlainTextEdit*>(QStringLiteral("chooserDetail"));
        if (!detail) {
            ADD_FAILURE() << "no list of the products: " << chooser->listFrame->title().toStdString();
            chooser->cancel();
            return;
        }
        EXPECT_TRUE(detail->isVisible());
        EXPECT_TRUE(detail->toPlainText().startsWith(QStringLiteral("Ни на один склад еще не поступали: ")));
        for (const QString& name : products)
            EXPECT_TRUE(detail->toPlainText().contains(name + QLatin1Char(',')) || detail->toPlainText().contains(name + QLatin1Char('.')))
                << name.toStdString();
        // Within the dialog, the rest reached by scrolling.
        EXPECT_LE(detail->geometry().right(), chooser->width());
        EXPECT_LE(detail->geometry().bottom(), chooser->listFrame->geometry().top());
        EXPECT_GT(detail->verticalScrollBar()->maximum(), 0);
        EXPECT_LE(chooser->printButton->geometry().bottom(), chooser->height());
        chooser->listCombo->setCurrentIndex(1);
        chooser->confirm();
    });
    const std::optional<long long> chosen = autoOrderDialogs().chooseStoreForNew(products, stores);
    EXPECT_TRUE(seen);
    EXPECT_EQ(chosen, std::optional<long long>(main + 100));
}

}  // namespace

// A save the database refuses for a cause other than its file (here a table of the settings gone under
// the open dialog) is told once, in plain words: what was not saved, the cause, and
// that nothing was written.
TEST_F(AutoOrderDialogTest, ASaveRefusedByTheDatabaseIsToldOnceWithItsCause)
{
    w.setting(nursery, main, 4, {{little, 10}});
    const QStringList before = w.rows(QStringLiteral("select IDAvt, id_type_menu, id_storge, day from AVTZAK"));
    AutoOrderParametersDialog dialog(w.db());
    ASSERT_TRUE(dialog.load());
    dialog.show();
    w.exec(QStringLiteral("drop table AVTZAK_POINT"));
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Не удалось сохранить параметры автозаказа."));
    QTest::mouseClick(dialog.Ok, Qt::LeftButton);
    ASSERT_EQ(messages.shown().size(), 1);
    const QString told = messages.shown().front();
    EXPECT_TRUE(told.contains(QStringLiteral("Причина: "))) << told.toStdString();
    // "Not done" is said once: no second opening of its own after the first.
    EXPECT_FALSE(told.contains(QStringLiteral("Действие не выполнено"))) << told.toStdString();
    EXPECT_EQ(told.count(QStringLiteral("не записаны")), 1) << told.toStdString();
    EXPECT_FALSE(dialog.saved());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(w.rows(QStringLiteral("select IDAvt, id_type_menu, id_storge, day from AVTZAK")), before);
}
