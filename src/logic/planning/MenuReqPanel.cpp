#include "logic/planning/MenuReqPanel.h"

#include "data/common/DbAccess.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"

namespace {

const QString kDash = QStringLiteral("-");
const QString kBlank = QStringLiteral(" ");

QString dashIfBlank(const QString& text)
{
    return text == kBlank ? kDash : text;
}

bool meaningless(const QString& text)
{
    return text == kDash || text.isEmpty() || text == kBlank;
}

// A looked-up number as text, or std::nullopt when the lookup gave nothing.
std::optional<QString> numberText(const QVariant& v)
{
    if (v.isNull() || v.toString().isEmpty())
        return std::nullopt;
    return db::JetValue::numberToText(db::JetFunctions::leadingNumber(v.toString()));
}

QString eatersText(const MenuReqPanelTexts& t, long long card, const MenuReqPanelInput& in, const QString& previous)
{
    if (card == 0)
        return kDash;
    const long long dm = in.dayMenuId;
    QVariant v;
    if (in.eaterChoiceText == kAllEatersText) {
        if (in.typeMenuStatus == 1)
            v = DbLookupValue(QStringLiteral("select sum(quantity) as q from quantity_eating as q,type_eating as t,day_menu_point as d,"
                                             "card_recipes as c where c.id=d.id_card_recipe and t.id=q.id_type_eating and "
                                             "d.id=q.id_day_menu_point and d.id_day_menu=? and c.id=?;"),
                              QStringLiteral("q"), {dm, card});
        else
            v = DbLookupValue(QStringLiteral("select iif(sum(quantity) is null,\"0\",sum(quantity)) as q from quantity_eating as q,"
                                             "type_eating as t,day_menu_point as d,card_recipes as c,eating as e where "
                                             "e.id=d.id_eating and c.id=d.id_card_recipe and t.id=q.id_type_eating and "
                                             "d.id=q.id_day_menu_point and d.id_day_menu=? and e.ename=? and c.id=?;"),
                              QStringLiteral("q"), {dm, t.group, card});
        // A count looked up as Null leaves the line as it was.
        if (v.isNull())
            return previous;
        return numberText(v).value_or(QStringLiteral("0"));
    }
    if (in.typeMenuStatus == 1)
        v = DbLookupValue(QStringLiteral("select quantity from quantity_eating as q,type_eating as t,day_menu_point as d,"
                                         "card_recipes as c where c.id=d.id_card_recipe and t.id=q.id_type_eating and "
                                         "d.id=q.id_day_menu_point and d.id_day_menu=? and shname=? and c.id=?;"),
                          QStringLiteral("quantity"), {dm, t.eaterType, card});
    else
        v = DbLookupValue(QStringLiteral("select quantity from quantity_eating as q,type_eating as t,day_menu_point as d,"
                                         "card_recipes as c,eating as e where e.id=d.id_eating and c.id=d.id_card_recipe and "
                                         "t.id=q.id_type_eating and d.id=q.id_day_menu_point and d.id_day_menu=? and "
                                         "shname=? and e.ename=? and c.id=?;"),
                          QStringLiteral("quantity"), {dm, t.eaterType, t.group, card});
    if (v.isNull())
        return previous;
    return numberText(v).value_or(QStringLiteral("0"));
}

} // namespace

QString MenuReqBalanceText(const QString& productName, long long workId, bool storeAccounting, bool withGrams, bool oddRow)
{
    if (!storeAccounting)
        return kDash;
    const QVariant ost = DbLookupValue(QStringLiteral("select m.ost, p.rule_okr from menutr_point1 as m,products as p where "
                                                      "p.id=m.id_product and pname=? and idm1 = ?;"),
                                       QStringLiteral("ost"), {productName, workId});
    if (ost.typeId() == QMetaType::QString && ost.toString().isEmpty())
        return kDash;
    const QString unitSql = QStringLiteral("select * from products as p,ed_izmer as e where p.id_ed_izmer=e.id and pname=?;");
    const double factor = db::JetFunctions::leadingNumber(DbLookupValue(unitSql, QStringLiteral("koef"), {productName}).toString());
    const QString unit = DbLookupValue(unitSql, QStringLiteral("ename"), {productName}).toString();
    QVariant rule = DbLookupValue(QStringLiteral("select * from products as p where pname=?;"), QStringLiteral("rule_okr"), {productName});
    int digits = rule.toInt();
    if (digits == -1)
        digits = ReadRoundingDigits();
    const double balance = ost.toDouble();
    QString text = MenuReqNumberText(RoundQuantity(balance, digits)) + QLatin1Char(' ') + unit;
    if (withGrams) {
        if (!oddRow)
            text += QLatin1Char(' ');
        else
            text += QStringLiteral(" (") + MenuReqNumberText(RoundQuantity(factor * balance, digits)) + QStringLiteral(" г)");
    }
    return text;
}

MenuReqPanelResult ComputeMenuReqPanel(const MenuReqGrid& grid, const MenuReqPanelInput& in, const MenuReqPanelTexts& previous)
{
    MenuReqPanelResult result;
    MenuReqPanelTexts& t = result.texts;
    t = previous;
    const int r = in.row, c = in.column, n = grid.rows, m = grid.columns;
    if (in.listRowCount == 0) {
        t = {QString(), kDash, kDash, kDash, kDash, kDash, kDash, QStringLiteral("0")};
        return result;
    }
    const bool allEaters = in.eaterChoiceText == kAllEatersText;
    if (r == n - 1 || r == n - 2 || c == m - 1) {
        t.product = in.listSelectedProductName;
        t.group = t.dish = t.output = t.eaterType = t.eaters = kDash;
        t.balance = MenuReqBalanceText(in.listSelectedProductName, in.workId, in.storeAccounting, false, false);
        t.need = QStringLiteral("0");
    } else {
        t.product = allEaters ? dashIfBlank(grid.text(r, 0)) : in.listProductName;
        t.group = dashIfBlank(grid.text(1, c));
        t.dish = dashIfBlank(grid.text(2, c));
        if (in.eaterChoiceKey != 0)
            t.eaterType = in.eaterChoiceText;
        else
            t.eaterType = meaningless(grid.text(r, 0)) ? kDash : grid.text(r, 0);
        const long long card = meaningless(t.dish) ? 0 : grid.cardAt(c);
        long long type = 0;
        if (!meaningless(t.eaterType))
            type = db::JetFunctions::leadingNumber(
                DbLookupValue(QStringLiteral("SELECT * from type_eating where shname=?;"), QStringLiteral("id"), {t.eaterType}).toString());
        if (t.eaterType == kAllEatersText || card == 0) {
            t.output = kDash;
        } else {
            // The output of the dish for the eater type in this window's own copy.
            const QVariant v = DbLookupValue(QStringLiteral("SELECT * from menutr_point1 where id_card=? and id_type_eating =? "
                                                            "and idm1=?;"),
                                             QStringLiteral("output"), {card, type, in.workId});
            t.output = v.isNull() || v.toString().isEmpty() ? QString() : MenuReqNumberText(v.toDouble());
        }
        if (r != 1 && r != 2 && c != 0) {
            t.need = grid.text(r, c).isEmpty() ? QStringLiteral("0") : grid.text(r, c);
            if (grid.text(r - 1, 0) == grid.text(r, 0)) {
                t.need += QLatin1Char(' ')
                    + DbLookupValue(QStringLiteral("select * from products as p,ed_izmer as e where p.id_ed_izmer=e.id and pname=?;"),
                                    QStringLiteral("ename"), {t.product})
                          .toString();
            } else {
                t.need += QStringLiteral(" г");
            }
        } else {
            t.need = QStringLiteral("0");
        }
        if (t.need != QStringLiteral("0"))
            t.balance = MenuReqBalanceText(t.product, in.workId, in.storeAccounting, true, r % 2 == 1);
        t.eaters = eatersText(t, card, in, previous.eaters);
    }
    if (!allEaters) {
        const int cr = in.currentRow;
        const bool enable = !grid.text(cr, in.currentColumn).isEmpty() && cr != 1 && cr != 2 && cr != n - 1 && cr != n - 2;
        result.replaceButton = enable ? MenuReqButtonState::Enable : MenuReqButtonState::Disable;
    }
    return result;
}
