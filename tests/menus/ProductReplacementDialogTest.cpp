// The product replacement dialog on the fixture's copy: groats in the children's soup at lunch
// (10 g gross and 8 g net per child, 0,1 and 0,08 kg for the ten), with rice as the groats' variant.
#include "MenuReqFixture.h"
#include "support/ScriptedMessages.h"
#include "support/TypeKeys.h"

#include "data/common/AppState.h"
#include "data/common/ManualChapters.h"
#include "platform/core/ManualHelp.h"
#include "menus/ProductReplacementDialog.h"
#include "menus/MenuReqWindow.h"
#include "platform/controls/ComboBoxControl.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

class ProductReplacementDialogTest : public ::testing::Test {
protected:
    MenuReqFixture f;
    long long id = f.computeCopy();

    ProductReplacementLine line() const
    {
        ProductReplacementLine l;
        l.productId = f.groats;
        l.mealId = f.lunch;
        l.cardId = f.soup;
        l.eaterTypeId = f.children;
        l.eaterCount = 10;
        l.stockText = QStringLiteral("3 кг (3000г)");
        l.menuReqId = id;
        l.dayMenuDate = MenuReqFixture::kDay;
        l.dayMenuId = f.menu;
        l.typeMenuStatus = 2;
        return l;
    }
    void leave(ProductReplacementDialog& dialog, int box, const QString& text)
    {
        dialog.box(box)->setText(text);
        if (box == 2)
            dialog.grossRemainderLeft();
        else if (box == 3)
            dialog.grossAllEatersLeft();
        else if (box == 5)
            dialog.netAllEatersLeft();
        else
            dialog.netRemainderLeft();
    }
    long long rows(long long product)
    {
        return f.w.count(QStringLiteral("select * from menutr_point1 where idm1=%1 and id_product=%2 and id_card=%3")
                             .arg(id).arg(product).arg(f.soup));
    }
    void SetUp() override
    {
        appState().menuReqModified = false;
        menuReqProgramState().pendingProductId = 0;
    }
};

} // namespace

TEST_F(ProductReplacementDialogTest, TheThreeSourcesOfferTheirSubstitutesAndQuantities)
{
    f.w.exec(QStringLiteral("insert into replace (id_product, id_product_replace, pr_weight, repl_weight) values (%1, %2, 100, 80)")
                 .arg(f.groats).arg(f.water));
    f.batch(f.rice, 1, 100, f.store1, f.kg);   // rice twice in the store: offered once
    ProductReplacementDialog dialog(line());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Замена продукта Крупа"));
    EXPECT_EQ(dialog.lineLabel(1)->text(), QStringLiteral("Обед"));
    EXPECT_EQ(dialog.lineLabel(6)->text(), QStringLiteral("0,1"));
    // Variants: rice's own recipe row, 6 g gross and 5 g net per 100 g of the 200 g output.
    EXPECT_TRUE(dialog.option(ProductReplacementSource::Variants)->isChecked());
    ASSERT_EQ(dialog.combo()->count(), 1);
    EXPECT_EQ(dialog.combo()->currentText(), QStringLiteral("Рис"));
    EXPECT_EQ(dialog.box(1)->text(), "12");
    EXPECT_EQ(dialog.box(4)->text(), "10");
    EXPECT_EQ(dialog.box(3)->text(), "0,12");
    EXPECT_EQ(dialog.box(5)->text(), "0,1");
    EXPECT_EQ(dialog.balanceLabel()->text(), "4");
    EXPECT_FALSE(appState().menuReqModified);
    EXPECT_FALSE(dialog.windowTitle().contains(QLatin1Char('*')));
    // The reference book: water at 80 for 100 of groats, in grams.
    dialog.option(ProductReplacementSource::ReferenceBook)->setChecked(true);
    dialog.chooseSource(ProductReplacementSource::ReferenceBook);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Замена продукта Крупа *"));
    EXPECT_TRUE(appState().menuReqModified);
    EXPECT_EQ(dialog.combo()->currentText(), QStringLiteral("Вода"));
    EXPECT_EQ(dialog.box(1)->text(), "8");
    EXPECT_EQ(dialog.box(4)->text(), "7");     // 6,4 g of a rule-1 product: whole grams rounded up
    EXPECT_EQ(dialog.box(3)->text(), "80");
    // The store: every other product held there, once.
    dialog.option(ProductReplacementSource::Store)->setChecked(true);
    dialog.chooseSource(ProductReplacementSource::Store);
    EXPECT_EQ(dialog.windowTitle().count(QLatin1Char('*')), 1);
    ASSERT_EQ(dialog.combo()->count(), 1);
    EXPECT_EQ(dialog.box(1)->text(), "10");
    EXPECT_EQ(dialog.box(3)->text(), "0,1");
}

TEST_F(ProductReplacementDialogTest, AFullReplacementGivesTheLineToTheSubstitute)
{
    ProductReplacementDialog dialog(line());
    dialog.togglePartialReplacement();   // marks the dialog; cleared again it recomputes the full replacement
    dialog.partial()->setChecked(false);
    dialog.togglePartialReplacement();
    dialog.replaceProduct();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(rows(f.groats), 0);
    ASSERT_EQ(rows(f.rice), 1);
    EXPECT_DOUBLE_EQ(f.lineValue(id, f.rice, f.children, "kol", f.soup), 12);
    EXPECT_DOUBLE_EQ(f.lineValue(id, f.rice, f.children, "kolv", f.soup), 0.12);
    EXPECT_DOUBLE_EQ(f.lineValue(id, f.rice, f.children, "kolNv", f.soup), 0.1);
    EXPECT_DOUBLE_EQ(f.lineValue(id, f.rice, f.children, "ost", f.soup), 3);
    EXPECT_EQ(menuReqProgramState().pendingProductId, f.rice);
}

TEST_F(ProductReplacementDialogTest, APartialReplacementChainsTheRemainderIntoTheSubstitute)
{
    ProductReplacementDialog dialog(line());
    dialog.partial()->setChecked(true);
    dialog.togglePartialReplacement();
    EXPECT_EQ(dialog.box(2)->text(), "0,1");
    EXPECT_EQ(dialog.box(3)->text(), "0");
    // The groats keep 0,04 kg: rice covers 0,06 kg, 6 g a child.
    leave(dialog, 2, QStringLiteral("0.04"));
    EXPECT_EQ(dialog.box(2)->text(), "0,04");
    EXPECT_EQ(dialog.substituteAllGross()->text(), "0,06");
    EXPECT_EQ(dialog.box(3)->text(), "0,06");
    EXPECT_EQ(dialog.box(1)->text(), "6");
    leave(dialog, 6, QStringLiteral("0,03"));
    EXPECT_EQ(dialog.box(5)->text(), "0,05");
    EXPECT_EQ(dialog.box(4)->text(), "5");
    // Typing the substitute's quantity works the other way, through grams.
    leave(dialog, 5, QStringLiteral("0,05"));
    EXPECT_EQ(dialog.box(6)->text(), "0,03");
    dialog.replaceProduct();
    EXPECT_DOUBLE_EQ(f.lineValue(id, f.groats, f.children, "kol", f.soup), 4);
    EXPECT_DOUBLE_EQ(f.lineValue(id, f.groats, f.children, "kolv", f.soup), 0.04);
    EXPECT_DOUBLE_EQ(f.lineValue(id, f.groats, f.children, "kolN", f.soup), 3);
    EXPECT_DOUBLE_EQ(f.lineValue(id, f.rice, f.children, "kol", f.soup), 6);
    EXPECT_DOUBLE_EQ(f.lineValue(id, f.rice, f.children, "kolNv", f.soup), 0.05);
    EXPECT_EQ(f.w.value(QStringLiteral("select id_eating from menutr_point1 where idm1=%1 and id_product=%2").arg(id).arg(f.rice)).toLongLong(),
              f.lunch);
}

TEST_F(ProductReplacementDialogTest, BadInputIsRefusedAndCancelAsksBeforeDroppingChanges)
{
    ProductReplacementDialog dialog(line());
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Здесь можно вводить только цифры!"), MsgAnswer::Ok);
    leave(dialog, 3, QStringLiteral("-1"));
    EXPECT_TRUE(appState().menuReqModified);
    msgs.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::Cancel);
    dialog.cancel();
    EXPECT_EQ(dialog.result(), 0);
    msgs.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
    dialog.cancel();
    EXPECT_FALSE(appState().menuReqModified);
    EXPECT_EQ(rows(f.groats), 1);
    EXPECT_EQ(rows(f.rice), 0);
}

TEST_F(ProductReplacementDialogTest, NothingIsWrittenUnderAllEaters)
{
    ProductReplacementLine all = line();
    all.eaterTypeId = 0;
    ProductReplacementDialog dialog(all);
    EXPECT_EQ(dialog.lineLabel(3)->text(), QStringLiteral("Все довольствующиеся"));
    appState().menuReqModified = true;
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Продукт не заменен"), MsgAnswer::Ok);
    dialog.replaceProduct();
    EXPECT_EQ(rows(f.groats), 1);
    EXPECT_EQ(rows(f.rice), 0);
}

// Every caption of the dialog stands in its frame's layout: none is left at the frame's corner over its
// title ("Параметры замены:").
TEST_F(ProductReplacementDialogTest, EveryCaptionStandsInItsFramesLayout)
{
    ProductReplacementDialog dialog(line());
    const std::function<bool(QLayout*, QWidget*)> holds = [&holds](QLayout* layout, QWidget* w) {
        for (int i = 0; layout && i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (item->widget() == w || (item->layout() && holds(item->layout(), w)))
                return true;
        }
        return false;
    };
    QStringList stray;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        QWidget* frame = label->parentWidget();
        if (frame && frame->layout() && !holds(frame->layout(), label))
            stray << label->text();
    }
    EXPECT_TRUE(stray.isEmpty()) << stray.join(QStringLiteral(" | ")).toStdString();
}

// «Помощь» and F1 open one chapter, the menu-requirement's, where the replacement is told, whatever
// window stands under the dialog.
TEST_F(ProductReplacementDialogTest, HelpAndF1OpenTheMenuRequirementsChapter)
{
    QWidget under;
    ManualHelp::setChapter(&under, ManualChapters::Lists);
    QStringList opened;
    const auto saved = ManualHelp::opener();
    ManualHelp::opener() = [&opened](const QString& chapter) { opened << chapter; };
    ProductReplacementDialog dialog(line(), &under);
    QPushButton* help = nullptr;
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Помощь"))
            help = b;
    ASSERT_NE(help, nullptr);
    help->click();
    EXPECT_EQ(opened, QStringList{ManualChapters::MenuRequirement});
    EXPECT_EQ(ManualHelp::chapterOf(&dialog), ManualChapters::MenuRequirement) << "the chapter F1 opens";
    ManualHelp::opener() = saved;
}

// Enter replaces wherever the user stands: in the substitute's list, in «Количество на всех» (what was
// typed there taken first, as leaving the field takes it) and on OK; Esc and a refused quantity replace
// nothing.
TEST_F(ProductReplacementDialogTest, EnterReplacesFromTheListTheQuantityOrOk)
{
    struct Case {
        const char* name;
        int box;          // the quantity box typed into; 0: the substitute's list, -1: OK
        const char* typed;
        double grossPerChild;
        double grossAll;
    } cases[] = {
        {"the substitute's list", 0, "", 12, 0.12},
        {"«Количество на всех»", 3, "0,2", 20, 0.2},
        {"OK", -1, "", 12, 0.12},
    };
    for (const Case& c : cases) {
        id = f.computeCopy();
        appState().menuReqModified = false;
        ProductReplacementDialog dialog(line());
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog)) << c.name;
        QWidget* at = c.box > 0 ? static_cast<QWidget*>(dialog.box(c.box)) : c.box == 0 ? static_cast<QWidget*>(dialog.combo())
                                                                                        : dialog.findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
        if (c.box < 0) {
            for (QPushButton* b : dialog.findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("OK"))
                    at = b;
        }
        at->setFocus();
        if (c.box > 0) {
            dialog.box(c.box)->selectAll();
            TypeKeys(at, QString::fromUtf8(c.typed));
        }
        QTest::keyClick(at, Qt::Key_Return);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(rows(f.groats), 0) << c.name;
        ASSERT_EQ(rows(f.rice), 1) << c.name;
        EXPECT_DOUBLE_EQ(f.lineValue(id, f.rice, f.children, "kol", f.soup), c.grossPerChild) << c.name;
        EXPECT_DOUBLE_EQ(f.lineValue(id, f.rice, f.children, "kolv", f.soup), c.grossAll) << c.name;
        EXPECT_EQ(menuReqProgramState().pendingProductId, f.rice) << c.name;
    }
}

TEST_F(ProductReplacementDialogTest, EscAndARefusedQuantityReplaceNothing)
{
    const QString before = f.w.dump();
    ProductReplacementDialog dialog(line());
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.box(3)->setFocus();
    dialog.box(3)->selectAll();
    TypeKeys(dialog.box(3), QStringLiteral("абв"));
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Здесь можно вводить только цифры!"), MsgAnswer::Ok);
        QTest::keyClick(dialog.box(3), Qt::Key_Return);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), dialog.box(3));
    EXPECT_EQ(f.w.dump(), before);
    // The dialog was changed (the typed quantity); Esc drops it all without a word.
    EXPECT_TRUE(appState().menuReqModified);
    QTest::keyClick(dialog.box(3), Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(appState().menuReqModified);
    EXPECT_EQ(f.w.dump(), before);
    EXPECT_EQ(menuReqProgramState().pendingProductId, 0);
}
