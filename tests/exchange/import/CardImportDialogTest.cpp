/*
 * Drives the card import dialog through its own widgets and checks the two functions beside it,
 * diet paging and the reading of output weights. The window tests share FilledCardImportDialog,
 * which first resets the global appState and techCardHandOver and then fills a dialog that would
 * pass the check on OK; each test changes a few values from there. Results are read back from the
 * same two globals: OK sets dialogResult to 1 and fills the hand-over, while a refusal or Esc
 * leaves dialogResult at 0 and the card name empty. Tests that check focus must call showActive
 * first.
 */
#include "exchange/import/CardImportDialog.h"

#include "data/common/AppState.h"
#include "logic/exchange/TechCardHandOver.h"
#include "support/ScriptedMessages.h"
#include "support/TypeKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The page value moves in steps of 2, and one step covers 30 diets: at 2 the dialog shows diets 30
// to 39. So 31 diets allow a step forward from 0 to 2, while exactly 30 do not. Stepping back from
// 0, stepping past the end or having no diets at all keeps the value in range.
TEST(CardImportRules, DietPagesStayWithinTheDiets)
{
    struct Case {
        int first;
        bool forward;
        int diets;
        int expected;
    };
    const Case cases[] = {
        {0, true, 10, 0},  {0, true, 40, 2}, {2, true, 40, 2}, {0, false, 40, 0},
        {2, false, 40, 0}, {0, true, 31, 2}, {0, true, 30, 0}, {0, true, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cardimport::NextDietPage(c.first, c.forward, c.diets), c.expected) << c.first << c.forward << c.diets;
}

// Text after the number is dropped, so "180 г" gives 180, and a text with no leading number gives
// 0. A minus survives, which lets OK tell -5 from a valid weight. "сто" also gives 0, so this
// result alone cannot separate a typed word from a real zero.
TEST(CardImportRules, OutputsReadEitherDecimalMarkAndTheLeadingNumber)
{
    const std::pair<const char*, double> cases[] = {{"12,5", 12.5}, {"12.5", 12.5}, {"180 г", 180}, {"0", 0},
                                                    {"-5", -5},     {"сто", 0},     {"", 0}};
    for (const auto& [text, grams] : cases)
        EXPECT_DOUBLE_EQ(cardimport::OutputGrams(QString::fromUtf8(text)), grams) << text;
}

namespace {

// The dialog as an opener fills it: a card from the file, the entry boxes with a "no choice" item, a
// new entry and existing rows, three eater types of the database, two XML eater types and 40 diets.
struct FilledCardImportDialog {
    // The member initializer runs before the constructor body, so the dialog already exists when
    // the globals are reset below.
    std::unique_ptr<CardImportDialog> dialog = std::make_unique<CardImportDialog>();
    FilledCardImportDialog()
    {
        // The refusal and Esc tests expect to find this 0 again, so a 1 left by an earlier OK must
        // be cleared here.
        appState().dialogResult = 0;
        TechCardHandOver& h = techCardHandOver();
        // Assigning a fresh object drops the names, ids and outputs of an earlier test; otherwise
        // the checks for an empty cardName could see old data.
        h = TechCardHandOver();
        // One record per XML eater type, in the order of the names added to the tabs below; the
        // chosen item's key picks the record.
        h.xmlTypeOutputs = {{180, 0, 0}, {200, 150, 50}};
        h.dietCount = 40;
        CardImportDialog& d = *dialog;
        d.setCard(QStringLiteral("Каша манная"), QStringLiteral("12"), QStringLiteral("3"));
        // The id tells the three kinds of item apart: -1 is no choice, 0 a new entry taken from
        // the file, and a positive number an existing row. They sit at indexes 0, 1 and 2, which
        // the tests use to select them.
        for (auto e : {CardImportDialog::Collection, CardImportDialog::Category, CardImportDialog::Culinary}) {
            d.addEntryItem(e, QStringLiteral("(не выбрано)"), -1);
            d.addEntryItem(e, QStringLiteral("Из файла"), 0);
            d.addEntryItem(e, QStringLiteral("Имеющийся"), 12);
        }
        // Selecting the existing row, id 12, in all three boxes makes the dialog valid, so a test
        // has to spoil just one value to be refused.
        for (auto e : {CardImportDialog::Collection, CardImportDialog::Category, CardImportDialog::Culinary})
            d.entryBox(e).setCurrentIndex(2);
        const QStringList xml{QStringLiteral("Ясли"), QStringLiteral("Сад")};
        // The second argument is the id of the database's eater type; it comes back as eaterType
        // in the hand-over (4, 5 and 7).
        d.addEaterTab(QStringLiteral("Ясли"), QStringLiteral("4"), xml);
        d.addEaterTab(QStringLiteral("Сад"), QStringLiteral("5"), xml);
        d.addEaterTab(QStringLiteral("Персонал"), QStringLiteral("7"), xml);
        // Record 1 puts 200, 150 and 50 into the output boxes of all three tabs, the starting
        // values that later checks rely on.
        for (int k = 0; k < 3; ++k)
            d.xmlTypeBox(k).setCurrentIndex(1);
        for (int i = 0; i < 40; ++i)
            d.addDiet(QStringLiteral("Диета %1").arg(i + 1));
    }
    CardImportDialog& operator*() { return *dialog; }
    CardImportDialog* operator->() { return dialog.get(); }
};

// Qt reports a focus widget only for an active window, and showing and activating both work
// through events. Without the activation and processEvents, focusWidget() could still be null when
// a test reads it.
void showActive(CardImportDialog& d)
{
    d.show();
    QApplication::setActiveWindow(&d);
    QApplication::processEvents();
}

}  // namespace

// Each case spoils one value of a dialog that is otherwise valid, so the message and the focus can
// come only from that value. An entry box counts as empty both with the -1 item chosen and with no
// item chosen at all.
TEST(CardImportDialog, OkRefusesEachMissingValueWithTheFocusOnItsBox)
{
    struct Case {
        const char* what;
        std::function<QWidget*(CardImportDialog&)> spoil;   // returns the box that must get the focus
        const char* message;
        // -1 marks a box outside the tabs, for which the tab checks are skipped.
        int tab = -1;
    };
    const Case cases[] = {
        {"name", [](CardImportDialog& d) { d.nameBox().clear(); return &d.nameBox(); }, "Обязательно заполните название технологической карты."},
        {"number", [](CardImportDialog& d) { d.numberBox().clear(); return &d.numberBox(); }, "Обязательно заполните номер технологической карты."},
        {"collection -1", [](CardImportDialog& d) { d.entryBox(CardImportDialog::Collection).setCurrentIndex(0); return &d.entryBox(CardImportDialog::Collection); },
         "Обязательно выберите сборник рецептур."},
        {"category none", [](CardImportDialog& d) { d.entryBox(CardImportDialog::Category).setCurrentIndex(-1); return &d.entryBox(CardImportDialog::Category); },
         "Обязательно выберите категорию блюд."},
        {"culinary -1", [](CardImportDialog& d) { d.entryBox(CardImportDialog::Culinary).setCurrentIndex(0); return &d.entryBox(CardImportDialog::Culinary); },
         "Обязательно выберите вид кулинарной обработки."},
        {"output -5", [](CardImportDialog& d) { d.outputBox(0, 0).setText(QStringLiteral("-5")); return &d.outputBox(0, 0); },
         "Выход блюда должен быть числом не меньше нуля.", 0},
        // The last tab is handed over too, so it is checked as well.
        {"output text, last tab", [](CardImportDialog& d) { d.outputBox(2, 0).setText(QStringLiteral("сто")); return &d.outputBox(2, 0); },
         "Выход блюда должен быть числом не меньше нуля.", 2},
    };
    for (const Case& c : cases) {
        // A new fixture for each case also resets the globals, so no case sees what the one before
        // it left.
        FilledCardImportDialog d;
        showActive(*d);
        QWidget* box = c.spoil(*d);
        ScriptedMessages messages;
        // The message has to be scripted before the click, because click() runs the whole OK
        // handling before it returns.
        messages.expect(QString::fromUtf8(c.message));
        d->okButton().click();
        EXPECT_TRUE(messages.allUsed()) << c.what;
        EXPECT_TRUE(d->isVisible()) << c.what;
        EXPECT_EQ(appState().dialogResult, 0) << c.what;
        // The name is still absent from the hand-over, so the checks come before the card is
        // handed over, even when the bad value is on the last tab.
        EXPECT_TRUE(techCardHandOver().cardName.isEmpty()) << c.what;
        EXPECT_EQ(QApplication::focusWidget(), box) << c.what;
        // A box on a hidden tab cannot show the focus, so the dialog must first switch to the tab
        // with the bad value, as from tab 0 to tab 2 in the last case.
        if (c.tab >= 0) {
            EXPECT_EQ(d->tabs().currentIndex(), c.tab) << c.what;
            EXPECT_TRUE(d->outputBox(c.tab, 0).isVisible()) << c.what;
        }
    }
}

TEST(CardImportDialog, OkHandsOverTheCardEntriesAndTheOutputsOfEveryTab)
{
    FilledCardImportDialog d;
    d->nameBox().setText(QStringLiteral("   "));   // blanks are a name
    d->recipeNumberBox().clear();                   // the recipe number is not checked
    // Index 1 is the item with id 0, so the note beside the box announces a new collection; the
    // category stays on an existing row and its note stays empty.
    d->entryBox(CardImportDialog::Collection).setCurrentIndex(1);
    EXPECT_EQ(d->entryNote(CardImportDialog::Collection).text(), QStringLiteral("Новый сборник"));
    EXPECT_EQ(d->entryNote(CardImportDialog::Category).text(), QString());
    d->outputBox(0, 0).setText(QStringLiteral("12,5"));
    d->outputBox(1, 0).setText(QStringLiteral("12.5"));
    // A word in the third output box is handed over as 0, although a word in the first box is
    // refused.
    d->outputBox(1, 2).setText(QStringLiteral("нет"));
    // An output of 0 (the dish is not served to that eater type, as the program's own export says) is kept.
    d->outputBox(2, 0).setText(QStringLiteral("0"));
    // These two values are planted so that the checks after OK can tell a field left alone from
    // one that was written.
    techCardHandOver().collectionId = -1;
    techCardHandOver().categoryName = QStringLiteral("прежнее");
    ScriptedMessages messages;
    d->okButton().click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(appState().dialogResult, 1);
    const TechCardHandOver& h = techCardHandOver();
    EXPECT_EQ(h.cardName, QStringLiteral("   "));
    EXPECT_EQ(h.cardNumber, QStringLiteral("12"));
    EXPECT_EQ(h.recipeNumber, QString());
    // A new entry gives its name and leaves the id; an existing one gives its id and leaves the name.
    EXPECT_EQ(h.collectionName, QStringLiteral("Из файла"));
    EXPECT_EQ(h.collectionId, -1);
    EXPECT_EQ(h.categoryName, QStringLiteral("прежнее"));
    EXPECT_EQ(h.categoryId, 12);
    EXPECT_EQ(h.culinaryId, 12);
    // An assert rather than an expect, since the loop below indexes three entries.
    ASSERT_EQ(h.outputs.size(), 3);
    const long long types[3] = {4, 5, 7};
    // One row per tab. Boxes the test did not touch keep 150 and 50 from record 1, and both
    // spellings of 12.5 give the same number.
    const double grams[3][3] = {{12.5, 150, 50}, {12.5, 150, 0}, {0, 150, 50}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(h.outputs[k].eaterType, types[k]) << k;
        for (int o = 0; o < 3; ++o)
            EXPECT_DOUBLE_EQ(h.outputs[k].output[o], grams[k][o]) << k << "," << o;
    }
}

TEST(CardImportDialog, AnXmlEaterTypeFillsTheOutputsOfItsOwnTab)
{
    FilledCardImportDialog d;
    // Record 0 holds 180, 0 and 0. Only tab 1 takes them; tabs 0 and 2 keep the 200 that the
    // fixture loaded.
    d->xmlTypeBox(1).setCurrentIndex(0);
    EXPECT_EQ(d->outputBox(1, 0).text(), QStringLiteral("180"));
    EXPECT_EQ(d->outputBox(1, 1).text(), QStringLiteral("0"));
    EXPECT_EQ(d->outputBox(1, 2).text(), QStringLiteral("0"));
    EXPECT_EQ(d->outputBox(0, 0).text(), QStringLiteral("200"));
    EXPECT_EQ(d->outputBox(2, 0).text(), QStringLiteral("200"));
    // An item whose key indexes no record leaves the boxes as they are.
    d->xmlTypeBox(2).addItem(QStringLiteral("Лишний"), 9);
    d->xmlTypeBox(2).setCurrentIndex(2);
    EXPECT_EQ(d->outputBox(2, 0).text(), QStringLiteral("200"));
    // A click on a tab shows that tab's boxes only.
    showActive(*d);
    // isVisible() is false for every child of a hidden window, so these checks mean something only
    // after the dialog has been shown.
    d->showTab(2);
    EXPECT_TRUE(d->xmlTypeBox(2).isVisible());
    EXPECT_FALSE(d->xmlTypeBox(0).isVisible());
    EXPECT_FALSE(d->outputBox(1, 0).isVisible());
}

TEST(CardImportDialog, EnterWalksTheChainCtrlEnterIsOkEscIsCancel)
{
    {
        FilledCardImportDialog d;
        showActive(*d);
        d->nameBox().setFocus();
        // The order Enter must follow from the name box: the card's fields, the three entry boxes,
        // the first tab from its XML type through its outputs, then OK.
        QWidget* chain[] = {&d->numberBox(), &d->recipeNumberBox(), &d->entryBox(CardImportDialog::Collection), &d->entryBox(CardImportDialog::Category),
                            &d->entryBox(CardImportDialog::Culinary), &d->xmlTypeBox(0), &d->outputBox(0, 0), &d->outputBox(0, 1),
                            &d->outputBox(0, 2), &d->okButton()};
        // Each key goes to whatever holds the focus at that moment, so one broken link also fails
        // the steps after it.
        for (QWidget* next : chain) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), next);
        }
        // Plain Enter on Cancel does not close the dialog but leads the chain back to the name
        // box.
        d->cancelButton().setFocus();
        QTest::keyClick(&d->cancelButton(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), &d->nameBox());
        // From the processing type the chain goes to the first tab's box: hidden on another tab, the
        // focus stays.
        d->showTab(1);
        d->entryBox(CardImportDialog::Culinary).setFocus();
        QTest::keyClick(&d->entryBox(CardImportDialog::Culinary), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), &d->entryBox(CardImportDialog::Culinary));
        // Within a tab the chain stays on that tab: output 1 leads to output 2 of tab 1, not to a
        // box of tab 0.
        d->outputBox(1, 1).setFocus();
        QTest::keyClick(&d->outputBox(1, 1), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), &d->outputBox(1, 2));
        // Ctrl+Enter in any box is OK.
        ScriptedMessages messages;
        QTest::keyClick(&d->outputBox(1, 2), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(appState().dialogResult, 1);
    }
    // The block above has destroyed its dialog, and this fixture clears the result 1 and the
    // hand-over which that OK left behind.
    FilledCardImportDialog d;
    showActive(*d);
    d->nameBox().setFocus();
    // The name is edited first, so the checks below show that Esc drops typed text too.
    TypeKeys(&d->nameBox(), QStringLiteral(" новая"));
    QTest::keyClick(&d->nameBox(), Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(appState().dialogResult, 0);
    EXPECT_TRUE(techCardHandOver().cardName.isEmpty());
    EXPECT_TRUE(techCardHandOver().outputs.isEmpty());
}

TEST(CardImportDialog, DietPagesAndMarks)
{
    FilledCardImportDialog d;
    showActive(*d);
    // Collects the indexes of the diets on the current page. isVisibleTo asks whether a box would
    // show inside the dialog, whatever the state of the window itself.
    auto shown = [&] {
        QList<int> v;
        for (int k = 0; k < d->dietCount(); ++k)
            if (d->diet(k).isVisibleTo(d.dialog.get()))
                v << k;
        return v;
    };
    EXPECT_EQ(shown().size(), 30);
    EXPECT_EQ(shown().first(), 0);
    d->previousDiets().click();
    EXPECT_EQ(d->dietPage(), 0);
    d->nextDiets().click();
    EXPECT_EQ(d->dietPage(), 2);
    EXPECT_EQ(shown(), (QList<int>{30, 31, 32, 33, 34, 35, 36, 37, 38, 39}));
    // A second step would start past the 40th diet, so the page stays at 2.
    d->nextDiets().click();
    EXPECT_EQ(d->dietPage(), 2);
    d->markDiets().click();
    EXPECT_EQ(d->markDiets().toolTip(), QStringLiteral("Отметить все"));
    // Marking covers all 40 diets, including the 30 that are hidden while the second page is
    // shown.
    for (int k = 0; k < d->dietCount(); ++k)
        EXPECT_TRUE(d->diet(k).isChecked()) << k;
    d->clearDiets().click();
    for (int k = 0; k < d->dietCount(); ++k)
        EXPECT_FALSE(d->diet(k).isChecked()) << k;
    d->previousDiets().click();
    EXPECT_EQ(shown().size(), 30);

    // Ten diets fit one page: ">" keeps it.
    CardImportDialog few;
    // The fixture has set the hand-over's dietCount to 40, yet this dialog must page by the ten
    // diets added to it.
    for (int i = 0; i < 10; ++i)
        few.addDiet(QString::number(i));
    few.nextDiets().click();
    EXPECT_EQ(few.dietPage(), 0);
    // This dialog is never shown, so isVisible() would be false for all ten boxes.
    for (int k = 0; k < 10; ++k)
        EXPECT_TRUE(few.diet(k).isVisibleTo(&few)) << k;
    // The window opens narrower than its diet panel.
    EXPECT_GT(d->diet(0).mapTo(d.dialog.get(), QPoint(0, 0)).x(), d->width() - 10);
}
