// The sample day of a database made by the first start, through the program's windows: the
// menu-requirement's total is read, never typed, and stored from the lines; the question of the day's
// one menu-requirement names it and says what «Да» and «Нет» do, and a recount that would lose products
// replaced by hand asks first; the day menu's cost column and basis box say what the figures stand on,
// and its caption follows its date as it is typed.
#include "support/IssuedSampleDay.h"

#include "dialogs/FieldPanel.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <algorithm>

namespace {

const QString kOpen = QStringLiteral("Открыть меню-требование?");
const QString kOneOfTheDay = QStringLiteral("По этому меню на день уже составлено меню-требование");
const QString kReplaced = QStringLiteral("есть замены продуктов, сделанные вручную");

}  // namespace

class DayFiguresShown : public OnTheIssuedSampleDay {
protected:
    MenuReqWindow* menuRequirementWindow()
    {
        QMdiSubWindow* sub = program->main->mdiArea()->activeSubWindow();
        return sub ? qobject_cast<MenuReqWindow*>(sub->widget()) : nullptr;
    }

    // The sample day made a draft from its editor («Нет» to opening the menu-requirement, «Да» to the day
    // becoming a draft): its expense and menu-requirement drafts, nothing of them recounted.
    void makeTheDayADraft()
    {
        ScriptedMessages script;
        script.expect(kOpen, MsgAnswer::No).expect(QStringLiteral("Меню на день станет черновиком"), MsgAnswer::Yes);
        inDayMenuEditor(nullptr);
        SettleEvents();
        EXPECT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(NumberOf(QStringLiteral("select status as n from expence_docum where id=?"), {expense}), 0);
    }

    // The saved menu-requirement's lines.
    QStringList savedLines()
    {
        return RowsOf(QStringLiteral("select id_product, id_type_eating, id_eating, id_card, kol, kolv from menutr_point where idm=? order by idmp"),
                      {requirement});
    }
    QStringList workLines(long long workId)
    {
        return RowsOf(QStringLiteral("select id_product, id_type_eating, id_eating, id_card, kol, kolv from menutr_point1 where idm1=? order by "
                                     "idmp1"),
                      {workId});
    }
};

// The draft day's menu-requirement opened from the day menu and recounted: its total stands in a read-only
// box that keeps the focus and is named by its caption; text put into the box by any means is not what a
// save stores: the saved menu-requirement's cost is the lines' total the window shows after the save.
TEST_F(DayFiguresShown, TheMenuRequirementsTotalIsReadAndStoredFromItsLines)
{
    makeTheDayADraft();
    if (HasFatalFailure())
        return;
    ScriptedMessages script;
    script.expect(kOpen, MsgAnswer::Yes).expect(kOneOfTheDay, MsgAnswer::Yes);
    inDayMenuEditor(nullptr);
    SettleEvents();
    ASSERT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
    MenuReqWindow* w = menuRequirementWindow();
    ASSERT_TRUE(w);
    QLineEdit* total = w->totalText();
    EXPECT_TRUE(total->isReadOnly());
    EXPECT_TRUE(total->isEnabled());
    EXPECT_NE(total->focusPolicy() & Qt::TabFocus, 0) << "a screen reader's user cannot reach the total";
    EXPECT_EQ(w->totalCaption()->buddy(), total);
    EXPECT_EQ(total->accessibleName(), w->totalCaption()->text());
    const QString shown = total->text();
    ASSERT_FALSE(shown.isEmpty());

    total->setText(QStringLiteral("999"));
    script.refuseUnexpected().answerBeyondScript(QStringLiteral("Выполнить расход?"), MsgAnswer::No);
    w->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
    SettleEvents();
    const double stored = db::JetValue::toNumber(DbLookupValue(QStringLiteral("select stoim from menutr where idm=?"), QStringLiteral("stoim"),
                                                               {requirement}))
                              .value_or(-1);
    EXPECT_NE(db::moneyText(stored), db::moneyText(999));
    if (MenuReqWindow* after = menuRequirementWindow()) {
        EXPECT_EQ(after->totalText()->text(), db::moneyText(stored)) << "the window shows another total than it stored";
        EXPECT_EQ(after->totalText()->text(), shown);
    }
}

// The draft day's saved menu-requirement holding a product replaced by hand on one line: the question of
// the day's one menu-requirement names it and says what each answer does; «Да» to recount it then asks
// whether to lose the replacement: «Нет» opens the saved one as it is, the replacement in its copy and the
// file as it was; «Да» recounts it from the day menu, the replaced product gone from the copy.
TEST_F(DayFiguresShown, ARecountAsksBeforeItLosesAProductReplacedByHand)
{
    makeTheDayADraft();
    if (HasFatalFailure())
        return;
    const long long line = NumberOf(QStringLiteral("select min(idmp) as n from menutr_point where idm=?"), {requirement});
    const long long stranger = NumberOf(QStringLiteral("select min(id) as n from products where id not in (select id_product from menutr_point "
                                                       "where idm=?)"),
                                        {requirement});
    ASSERT_GT(line, 0);
    ASSERT_GT(stranger, 0);
    currentDatabase()->execute(QStringLiteral("update menutr_point set id_product=? where idmp=?"), {stranger, line});
    const QStringList saved = savedLines();
    const QString number = RowsOf(QStringLiteral("select nom_m from menutr where idm=?"), {requirement}).value(0).trimmed();

    for (const MsgAnswer lose : {MsgAnswer::No, MsgAnswer::Yes}) {
        SCOPED_TRACE(lose == MsgAnswer::Yes ? "«Да»: recounted without the replacement" : "«Нет»: opened as stored");
        ScriptedMessages script;
        script.expect(kOpen, MsgAnswer::Yes).expect(kOneOfTheDay, MsgAnswer::Yes).expect(kReplaced, lose);
        inDayMenuEditor(nullptr);
        SettleEvents();
        ASSERT_TRUE(script.allUsed()) << script.shown().join(QLatin1Char('\n')).toStdString();
        const QString asked = script.shown().value(1);
        EXPECT_TRUE(asked.contains(QStringLiteral("\"Да\" – пересчитать"))) << asked.toStdString();
        EXPECT_TRUE(asked.contains(QStringLiteral("\"Нет\" – открыть меню-требование как оно сохранено"))) << asked.toStdString();
        if (!number.isEmpty())
            EXPECT_TRUE(asked.contains(QStringLiteral("№ ") + number)) << asked.toStdString();
        MenuReqWindow* w = menuRequirementWindow();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->savedId(), requirement);
        const QStringList copy = workLines(w->workId());
        const bool keeps = std::any_of(copy.begin(), copy.end(),
                                       [&](const QString& row) { return row.section(QLatin1Char('|'), 0, 0).toLongLong() == stranger; });
        EXPECT_EQ(keeps, lose == MsgAnswer::No);
        if (lose == MsgAnswer::No)
            EXPECT_EQ(copy, saved);
        EXPECT_EQ(savedLines(), saved) << "the question wrote the saved menu-requirement";
        closeMenuRequirementWindows();
    }
}

// The issued sample day in its editor: the cost column heads what the expense issued and the basis box,
// which changes none of its figures, is not offered and says why. Made a draft, the day is costed by the
// planned cost of its menu-requirement's papers, headed as not issued, and the box is offered again.
TEST_F(DayFiguresShown, TheDayMenusCostColumnNamesTheBasisOfItsFigures)
{
    const auto look = [](bool issued) {
        return [issued](StoreDocumentWindow& window) {
            QString heading;
            for (int c = 1; c <= window.lines()->columnCount(); ++c)
                if (window.lines()->columnCaption(c).startsWith(QStringLiteral("Стоимость")))
                    heading = window.lines()->columnCaption(c);
            if (issued) {
                EXPECT_TRUE(heading.startsWith(QStringLiteral("Стоимость по выданному со склада"))) << heading.toStdString();
                EXPECT_FALSE(window.costMethodCombo()->isEnabled());
                EXPECT_TRUE(window.costMethodCombo()->toolTip().contains(QStringLiteral("по выданному со склада")));
            } else {
                EXPECT_TRUE(heading.contains(QStringLiteral("(не выдано)"))) << heading.toStdString();
                EXPECT_FALSE(heading.contains(QStringLiteral("выданному"))) << heading.toStdString();
                EXPECT_TRUE(window.costMethodCombo()->isEnabled());
            }
            EXPECT_TRUE(window.totalLabel()->text().contains(issued ? QStringLiteral("по выданному со склада")
                                                                    : QStringLiteral("расход не проведен")))
                << window.totalLabel()->text().toStdString();
        };
    };
    const auto leave = [](StoreDocumentWindow& window) { window.cancelButton()->click(); };
    const QStringList before = RowsOf(QStringLiteral("select id, filtr, [sum], status from day_menu order by id"));
    {
        ScriptedMessages script;
        inDayMenuEditor(look(true), leave);
        EXPECT_TRUE(script.shown().isEmpty()) << script.shown().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(RowsOf(QStringLiteral("select id, filtr, [sum], status from day_menu order by id")), before);
    makeTheDayADraft();
    if (HasFatalFailure())
        return;
    ScriptedMessages script;
    inDayMenuEditor(look(false), leave);
}

// The day menu's date changed in its editor: the caption names the new date at once, marked unsaved; the
// file keeps the old one until the save.
TEST_F(DayFiguresShown, TheDayMenusCaptionFollowsItsDate)
{
    const QDate next = ShippedDatabase::kSampleDay.addDays(1);
    const QStringList before = RowsOf(QStringLiteral("select id, ddate from day_menu order by id"));
    ScriptedMessages script;
    script.refuseUnexpected().answerBeyondScript(QStringLiteral("Сохранить"), MsgAnswer::No);
    inDayMenuEditor(
        [&](StoreDocumentWindow& window) {
            ASSERT_TRUE(window.windowTitle().contains(ShippedDatabase::kSampleDay.toString(QStringLiteral("dd.MM.yyyy"))))
                << window.windowTitle().toStdString();
            DateField* date = window.headerPanel()->dateField(1);
            ASSERT_NE(date, nullptr);
            date->setDate(next);
            EXPECT_TRUE(window.windowTitle().contains(QStringLiteral(" от ") + next.toString(QStringLiteral("dd.MM.yyyy"))))
                << window.windowTitle().toStdString();
            EXPECT_TRUE(window.windowTitle().endsWith(QLatin1Char('*'))) << window.windowTitle().toStdString();
        },
        [](StoreDocumentWindow& window) { window.cancelButton()->click(); });
    EXPECT_EQ(RowsOf(QStringLiteral("select id, ddate from day_menu order by id")), before);
}
