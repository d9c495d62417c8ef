#include "logic/planning/ProductCalculation.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "logic/stock/ProductNeed.h"
#include "nutrition/CalculationTransaction.h"
#include "nutrition/CardExpansion.h"
#include "nutrition/NutritionState.h"
#include "nutrition/SqlNumber.h"
#include "platform/db/Database.h"
#include "platform/db/JetParameters.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredValue.h"

#include <cmath>
#include <map>

namespace {

void replaceQuery(db::Database& database, const QString& name, const QString& sql)
{
    try {
        if (database.queryDefNames().contains(name))
            database.deleteQueryDef(name);
    } catch (const std::exception&) {
    }
    ReplaceStoredQuery(name, sql);
}

// The number at the start of a cell, up to its first blank; false when it is none.
bool leadingNumber(const QString& text, double& value)
{
    const QString head = text.section(QLatin1Char(' '), 0, 0);
    const std::optional<double> n = db::JetValue::textToNumber(head);
    if (!n)
        return false;
    value = *n;
    return true;
}

// A product's need in its unit, as every need of a product for a day is reckoned (the rows added up
// and rounded once by the product's rule), per eater type (its share of the day's need) and in all.
struct UnitNeed {
    QString unit;
    std::map<long long, double> perEaterType;
    double total = 0;
};

std::map<long long, UnitNeed> unitNeeds(db::Database& database)
{
    std::map<long long, UnitNeed> result;
    std::vector<needs::NeedLine> lines;
    QHash<long long, int> digits;
    auto rs = database.openRecordset(QStringLiteral("select p.id, c.tid, c.kol1, p.rule_okr, e.koef, e.ename from ccRefR as c, products as p, "
                                                    "ed_izmer as e where p.id=cint(c.id) and e.id=p.id_ed_izmer"),
                                     db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext()) {
        const double factor = db::stored::number(rs->value(4));
        if (factor == 0)
            continue;
        const long long productId = static_cast<long long>(db::stored::number(rs->value(0)));
        result[productId].unit = db::JetValue::toText(rs->value(5));
        digits.insert(productId, ProductQuantityDigits(rs->value(3)));
        lines.push_back({productId, static_cast<long long>(db::stored::number(rs->value(1))), db::stored::number(rs->value(2)) / factor});
    }
    for (const auto& [productId, need] : needs::DayNeeds(lines, digits, ReadRoundingDigits())) {
        result[productId].perEaterType = need.perEaterType;
        result[productId].total = need.total;
    }
    return result;
}

}  // namespace

ProductCalculationResult ProductCalculationRows(long long dayMenuId, const QDate& date)
{
    ProductCalculationResult result;
    result.date = date;
    db::Database* database = currentDatabase();
    if (!database)
        return result;
    const std::optional<double> dayDate =
        db::JetValue::toDateNumber(DbLookupValue(QStringLiteral("select * from day_menu where id=?;"), QStringLiteral("ddate"),
                                                 {dayMenuId}));
    if (dayDate)
        result.date = db::JetValue::fromJetDate(*dayDate).date();
    // The stored queries hold the date in their text: the database layer writes it in.
    const db::SqlParams d{result.date};

    CalculationTransaction transaction(database);
    replaceQuery(*database, QStringLiteral("rashodRefR"),
                 db::FillJetParameters(QStringLiteral("SELECT expense.id_storage, sum(quantity) AS r FROM expense LEFT JOIN expence_docum ON "
                                                      "expense.id_expence_docum=expence_docum.id Where expence_docum.Status = -1 and ddate<=? "
                                                      "GROUP BY expense.id_storage;"),
                                       d));
    replaceQuery(*database, QStringLiteral("spisanoRefR"),
                 db::FillJetParameters(QStringLiteral("SELECT spisanie_point.id_storage, sum(quantity) AS s FROM spisanie_point LEFT JOIN "
                                                      "spisanie ON spisanie.id=spisanie_point.id_spisanie Where spisanie.Status = -1 and "
                                                      "wdate<=? GROUP BY spisanie_point.id_storage;"),
                                       d));
    replaceQuery(*database, QStringLiteral("kol_na_skladeRefR"),
                 db::FillJetParameters(QStringLiteral("SELECT storage.id_product, storage.id, storage.quantity FROM storage LEFT JOIN receipt ON "
                                                      "storage.id_receipt=receipt.id WHERE (((IIf(storage.status=-1,storage.status,"
                                                      "receipt.status))=-1)) and iif(storage.status=-1,iif(not rddate is null,rddate,"
                                                      "#01/01/1990#),rdate)<=?;"),
                                       d));
    replaceQuery(*database, QStringLiteral("ostatokStorRefR"),
                 QStringLiteral("SELECT kol_na_skladeRefR.id, quantity-iif(r>0,r,0)-iif(s>0,s,0) AS ostatok FROM (kol_na_skladeRefR "
                                "LEFT JOIN rashodRefR ON kol_na_skladeRefR.id=rashodRefR.id_storage) LEFT JOIN spisanoRefR ON "
                                "spisanoRefR.id_storage=kol_na_skladeRefR.id;"));
    replaceQuery(*database, QStringLiteral("ostGrammRefR"),
                 QStringLiteral("SELECT p.id, sum(ostatok*koef) AS ost FROM ostatokStorRefR AS os, products AS p, storage AS s, "
                                "ed_izmer AS e Where os.id = s.id And p.id = s.id_product And s.id_ed_izmer = e.id GROUP BY e.id,  "
                                "pname, ename,p.id;"));
    replaceQuery(*database, QStringLiteral("ostEd_izmerRefR"),
                 QStringLiteral("SELECT p.id as pid,p.pname, round(sum(ostGrammRefR.ost),0) & \" г\" & \" (\"  & "
                                "round(sum(ostGrammRefR.ost/koef),0) & \" \" & e.ename & \")\"  as ostEd FROM ostGrammRefR, products AS "
                                "p, ed_izmer AS e Where ostGrammRefR.id =p.id And p.id_ed_izmer = e.id GROUP BY p.id, p.pname, "
                                "e.ename,e.id;"));

    QString need;
    try {
        auto types = database->openRecordset(QStringLiteral("SELECT distinct id_type_eating from quantity_eating as q,day_menu_point as d "
                                                            "where d.id_day_menu=? and d.id=q.id_day_menu_point;"),
                                             db::RecordsetType::Snapshot, {dayMenuId});
        for (; !types->eof(); types->moveNext()) {
            nutritionState().accumulatedSql.clear();
            BuildDayMenuProductsQuery(dayMenuId, static_cast<long long>(db::stored::number(types->value(0))));
            need += QStringLiteral("union all ") + nutritionState().accumulatedSql;
        }
        CloseRecordset(types);
    } catch (const std::exception&) {
    }
    for (const char* name : {"ccRefR", "itogoRefR", "itogoTypeRefR", "rrRefR"}) {
        try {
            if (database->queryDefNames().contains(QLatin1String(name)))
                database->deleteQueryDef(QLatin1String(name));
        } catch (const std::exception&) {
        }
    }
    if (!need.isEmpty())
        ReplaceStoredQuery(QStringLiteral("ccRefR"), need.mid(9));
    // The grams come from the queries, the quantities in the product's unit from the need rows (below).
    ReplaceStoredQuery(QStringLiteral("itogoRefR"),
                       QStringLiteral("SELECT p.id,pname, round(sum(kol1),0) & \" г\" AS kol FROM ccRefR,products AS p,ed_izmer AS e Where "
                                      "e.id = p.id_ed_izmer And p.id = ccRefR.id GROUP BY p.id, pname;"));
    ReplaceStoredQuery(QStringLiteral("itogoTypeRefR"),
                       QStringLiteral("SELECT p.id,p.pname, iif(round(sum(kol1),0)=0,round(sum(kol1),2),round(sum(kol1),0)) & \" г\" AS kolgr,"
                                      "cint(tid) as tid,shname FROM ccRefR,type_eating AS t,products AS p,ed_izmer AS e Where e.id = "
                                      "p.id_ed_izmer And p.id = cint(ccRefR.id) And cint(ccRefR.tid) = t.id and t.status=-1 GROUP BY "
                                      "cint(tid),p.id, p.pname,shname"));
    ReplaceStoredQuery(QStringLiteral("rrRefR"),
                       QStringLiteral("SELECT it.pname, it.shname, kolgr,kol,iif(ostEd =\" г ( )\",0,ostEd) as os,it.id,it.tid FROM "
                                      "(itogoTypeRefR as it left join itogoRefR as i on cint(i.id)=cint(it.id)) left join "
                                      "ostEd_izmerRefR as oe on cint(it.id)=cint(oe.pid) GROUP BY it.id, it.pname,kolgr,kol,ostEd, "
                                      "it.shname,it.tid order by it.pname,it.shname;"));
    transaction.commit();

    if (!need.isEmpty()) {
        try {
            const std::map<long long, UnitNeed> units = unitNeeds(*database);
            auto rs = database->openRecordset(QStringLiteral("select * from rrRefR"), db::RecordsetType::Snapshot);
            for (; !rs->eof(); rs->moveNext()) {
                AnalysisRow row;
                const char* fields[] = {"pname", "shname", "kolgr", "kol", "os", "id"};
                for (int c = 0; c < 6; ++c)
                    row.cell(c + 1).text = AnalysisCellText(rs->value(QLatin1String(fields[c])));
                const auto product = units.find(static_cast<long long>(db::stored::number(rs->value(QStringLiteral("id")))));
                if (product != units.end()) {
                    const UnitNeed& u = product->second;
                    const auto type = u.perEaterType.find(static_cast<long long>(db::stored::number(rs->value(QStringLiteral("tid")))));
                    const double typeUnits = type == u.perEaterType.end() ? 0.0 : type->second;
                    row.cell(3).text += QStringLiteral(" (%1 %2)").arg(db::JetValue::numberToText(db::JetValue::roundHalfEven(typeUnits, 3)), u.unit);
                    row.cell(4).text += QStringLiteral(" (%1 %2)").arg(db::JetValue::numberToText(db::JetValue::roundHalfEven(u.total, 9)), u.unit);
                }
                result.rows.push_back(row);
            }
            CloseRecordset(rs);
        } catch (const std::exception&) {
        }
    }

    AnalysisRows& rows = result.rows;
    for (AnalysisRow& row : rows) {
        const QString total = row.cells[3].text;
        const QString stock = row.cells[4].text;
        if (stock.size() == 1 && stock == QStringLiteral("0") && !total.startsWith(QStringLiteral("0 г")))
            result.stockShortage = true;
        double needGrams = 0;
        double stockGrams = 0;
        if (!leadingNumber(total, needGrams) || !leadingNumber(stock, stockGrams) || stockGrams < needGrams)
            row.markRed(6);
    }
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        if (rows[i].cells[5].text == rows[i + 1].cells[5].text) {
            rows[i + 1].cells[0].text = QStringLiteral(" ");
            rows[i].cells[3].text = QStringLiteral(" ");
            rows[i].cells[4].text = QStringLiteral(" ");
        }
    }
    return result;
}
