#include "data/maintenance/ColumnFixUps.h"

#include "data/common/DbAccess.h"
#include "data/maintenance/OpeningFailure.h"
#include "data/maintenance/TableLookup.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"

#include <functional>

namespace {

enum class Rule { IgnoreErrors, FailureRule };

// Runs `work`; under the failure rule any error becomes the structure-update failure of `table`.
void run(Rule rule, const QString& table, const std::function<void()>& work)
{
    try {
        work();
    } catch (const OpeningFailure&) {
        throw;
    } catch (...) {
        if (rule == Rule::FailureRule)
            throw OpeningFailure::structureNotUpdated(table);
    }
}

// Sets a column created in this opening to a constant (a Jet SQL literal) in every row.
void fillColumn(db::Database& database, Rule rule, const QString& table, const QString& column, const QString& literal)
{
    run(rule, table, [&] {
        database.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + Bracketed(column)
                         + QStringLiteral(" = ") + literal + QLatin1Char(';'));
    });
}

// Visits every row of `table` with `perRow`, which edits the current row when it has something to write.
// With errors ignored a failing row keeps its values and the walk goes on; under the failure rule the
// first failure ends the walk. Rows written before a failure stay written.
void walkRows(db::Database& database, Rule rule, const QString& table,
              const std::function<void(db::Recordset&)>& perRow)
{
    run(rule, table, [&] {
        std::unique_ptr<db::Recordset> rs = database.openRecordset(table);
        try {
            while (!rs->eof()) {
                run(rule, table, [&] {
                    try {
                        perRow(*rs);
                    } catch (...) {
                        if (rs->editMode() != db::EditMode::None)
                            rs->cancelUpdate();
                        throw;
                    }
                });
                rs->moveNext();
            }
        } catch (...) {
            CloseRecordset(rs);
            throw;
        }
        CloseRecordset(rs);
    });
}

// Copies `from` into `to` in every row, converted to the type of `to`; an empty value stays empty.
void copyColumn(db::Database& database, Rule rule, const QString& table, const QString& from, const QString& to)
{
    walkRows(database, rule, table, [&](db::Recordset& rs) {
        const QVariant value = rs.value(from);
        if (value.isNull())
            return;
        rs.edit();
        rs.setValue(to, value);
        rs.update();
    });
}

// Edits the first row of INF; without a row the write fails under the failure rule.
void editFirstInfRow(db::Database& database, const std::function<void(db::Recordset&)>& write, bool requireRow)
{
    run(Rule::FailureRule, QStringLiteral("INF"), [&] {
        std::unique_ptr<db::Recordset> rs = database.openRecordset(QStringLiteral("INF"));
        if (rs->eof()) {
            CloseRecordset(rs);
            if (requireRow)
                throw OpeningFailure::structureNotUpdated(QStringLiteral("INF"));
            return;
        }
        rs->edit();
        write(*rs);
        rs->update();
        CloseRecordset(rs);
    });
}

const QString kTrue = QStringLiteral("-1");

} // namespace

void ApplyColumnFixUps(db::Database& database, int additionNumber, const QString& table, const QString& column)
{
    const auto is = [&](const char* name) { return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    switch (additionNumber) {
    case 4:   // ORDER_POINT.IDSS: order lines belong to the first store
        if (is("IDSS"))
            fillColumn(database, Rule::IgnoreErrors, table, column, QStringLiteral("1"));
        break;
    case 5:   // CARD_RECIPES: the loss percentages start at 0
        for (const char* loss : {"pr_fat", "pr_protein", "pr_carbohyd", "pr_c", "pr_ca", "pr_fe", "pr_call", "pr_b1", "pr_b2"}) {
            if (is(loss))
                fillColumn(database, Rule::IgnoreErrors, table, column, QStringLiteral("0"));
        }
        break;
    case 6:   // ORDER_POINT: the re-created quantity takes the old values
        if (is("quantity1"))
            copyColumn(database, Rule::IgnoreErrors, table, QStringLiteral("quantity1"), QStringLiteral("quantity"));
        break;
    case 7:   // INF: search options and the cook's first name
        if (is("ImPP"))
            editFirstInfRow(database, [](db::Recordset& rs) { rs.setValue(QStringLiteral("ImPP"), rs.value(QStringLiteral("imp"))); }, true);
        if (is("Galka"))
            editFirstInfRow(database, [](db::Recordset& rs) { rs.setValue(QStringLiteral("Galka"), -1); }, true);
        if (is("wordAll"))
            fillColumn(database, Rule::IgnoreErrors, table, column, QStringLiteral("0"));
        if (is("allrazd"))
            fillColumn(database, Rule::IgnoreErrors, table, column, kTrue);
        break;
    case 8:   // INF.NewSanpin: the legal act follows the old flag
        if (is("NewSanpin")) {
            editFirstInfRow(database, [](db::Recordset& rs) {
                const auto flag = db::JetValue::toNumber(rs.value(QStringLiteral("sanpin")));
                rs.setValue(QStringLiteral("NewSanpin"), flag && *flag != 0 ? 1 : 0);
            }, false);
        }
        break;
    case 10:   // CARD_RECIPES: the re-created card number takes the old values
        if (is("number1"))
            copyColumn(database, Rule::IgnoreErrors, table, QStringLiteral("number1"), QStringLiteral("number"));
        break;
    case 15:   // VITAMIN_REPORT.qv = eaters x quantity per eater
        if (is("qv")) {
            walkRows(database, Rule::FailureRule, table, [](db::Recordset& rs) {
                const auto eaters = db::JetValue::toNumber(rs.value(QStringLiteral("quantity_eatings")));
                const auto perEater = db::JetValue::toNumber(rs.value(QStringLiteral("quantity_vita")));
                if (!eaters || !perEater)
                    return;
                rs.edit();
                rs.setValue(QStringLiteral("qv"), VitaminJournalAmount(*eaters, *perEater));
                rs.update();
            });
        }
        break;
    case 20:   // VITAMIN.ispCard: the vitamins the cards used to hold take part in calculations
        if (is("ispCard")) {
            run(Rule::IgnoreErrors, table, [&] {
                database.execute(QStringLiteral("UPDATE VITAMIN SET ispCard = -1 WHERE UCase(shname) In "
                                                "(\"CA\", \"FE\", \"B1\", \"B2\", \"C\");"));
            });
        }
        break;
    case 22:   // CARD_RECIPES.id_receptur: existing cards belong to the first collection
        if (is("id_receptur"))
            fillColumn(database, Rule::IgnoreErrors, table, column, QStringLiteral("1"));
        break;
    case 26:   // TYPE_MENU: season 1, every day
        if (is("sezon"))
            fillColumn(database, Rule::IgnoreErrors, table, column, QStringLiteral("1"));
        if (is("allDays"))
            fillColumn(database, Rule::IgnoreErrors, table, QStringLiteral("alldays"), kTrue);
        break;
    case 27:   // RECEIPT: the invoice number as text
        if (is("nomerNaklText"))
            copyColumn(database, Rule::FailureRule, table, QStringLiteral("nomerNakl"), QStringLiteral("nomerNaklText"));
        break;
    case 29:   // SOBBLUD: volume norms are intervals
        if (is("status"))
            fillColumn(database, Rule::FailureRule, table, column, kTrue);
        break;
    case 36:   // PRODUCTS.perishable: the products that keep at most a week (hours, days, weeks) are marked
        if (is("perishable")) {
            fillColumn(database, Rule::IgnoreErrors, table, column, QStringLiteral("0"));
            run(Rule::IgnoreErrors, table, [&] {
                database.execute(QStringLiteral("UPDATE PRODUCTS SET perishable = -1 WHERE time_storage > 0 AND ((time_period = 1 AND "
                                                "time_storage <= 168) OR (time_period = 2 AND time_storage <= 7) OR (time_period = 3 AND "
                                                "time_storage <= 1));"));
            });
        }
        break;
    default:
        break;
    }
}

void FillMenuTypeNeedShares(db::Database& database)
{
    std::unique_ptr<db::Recordset> menuTypes;
    std::unique_ptr<db::Recordset> sum;
    try {
        menuTypes = database.openRecordset(QStringLiteral("select * from type_menu"));
        sum = database.openRecordset(QStringLiteral("select sum(iif(status=0,proz1,proz2)) as s from rasps_call"));
    } catch (...) {
    }
    if (menuTypes) {
        QVariant share = 100;
        try {
            if (sum && !sum->eof()) {
                const QVariant s = sum->value(QStringLiteral("s"));
                const double v = db::JetValue::toNumber(s).value_or(0.0);
                if (v > 0 && v < 100)
                    share = s;
            }
        } catch (...) {
        }
        while (!menuTypes->eof()) {
            try {
                const QVariant current = menuTypes->value(QStringLiteral("sumdolpotr"));
                if (current.isNull() || db::JetValue::toNumber(current).value_or(0.0) == 0) {
                    menuTypes->edit();
                    menuTypes->setValue(QStringLiteral("sumdolpotr"), share);
                    menuTypes->update();
                }
            } catch (...) {
                try {
                    menuTypes->cancelUpdate();
                } catch (...) {
                }
            }
            menuTypes->moveNext();
        }
    }
    CloseRecordset(sum);
    CloseRecordset(menuTypes);
}
