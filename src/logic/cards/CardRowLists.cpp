#include "logic/cards/CardRowLists.h"

#include "platform/db/JetFunctions.h"

#include "data/common/AppState.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/records/FieldInputRules.h"
#include "nutrition/SeasonalLosses.h"

#include <algorithm>
#include <optional>

namespace {

QString cell(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral(" ");
    QString text = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float ? NumberText(v.toDouble())
                                                                                     : v.toString();
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

bool truthy(const QVariant& v) { return v.isValid() && !v.isNull() && v.toLongLong() != 0; }

QString headWord(const QString& name)
{
    const int blank = name.indexOf(QLatin1Char(' '));
    return blank < 0 ? name + QLatin1Char(' ') : name.left(blank + 1);
}

QString scaled(const QVariant& v, double netto)
{
    return NumberText(db::JetValue::roundHalfEven(v.toDouble() * netto / 100.0, 2));
}

// The nested card's own main rows, scaled to the netto the card uses; dishes nested further are named
// but not opened.
// The gross of a product row for the month chosen (none: as stored).
// A nested dish's rows are scaled to the net weight the card uses (`scale`).
QString grossFor(const QVariant& stored, long long productId, int month, std::optional<double> scale = std::nullopt)
{
    if (month < 1 || month > 12 || stored.isNull())
        return scale ? scaled(stored, *scale) : cell(stored);
    const double gross = scale ? db::JetValue::roundHalfEven(stored.toDouble() * *scale / 100.0, 2) : stored.toDouble();
    return NumberText(ApplySeasonalLoss(QDate(QDate::currentDate().year(), month, 15), productId, gross));
}

void appendNestedIngredients(db::Database& db, QVector<IngredientRow>& rows, long long nestedId, double netto, int month)
{
    auto rs = db.openRecordset(QStringLiteral("select r.id_product, r.brutto, r.netto, r.isCard, p.pname from recipes as r "
                                              "left join products as p on p.id=r.id_product where r.id_card_recipes=? "
                                              "and r.iscard=0 and r.isvariant=0 and r.iscomment=0 order by r.id;"),
                                              db::RecordsetType::Dynaset, {nestedId});
    for (; !rs->eof(); rs->moveNext())
        rows.push_back({QStringLiteral("   "), QStringLiteral("      >") + cell(rs->value(QStringLiteral("pname"))).trimmed(),
                        grossFor(rs->value(QStringLiteral("brutto")), rs->value(QStringLiteral("id_product")).toLongLong(), month, netto),
                        scaled(rs->value(QStringLiteral("netto")), netto),
                        rs->value(QStringLiteral("id_product")).toLongLong(), 0, false});
    auto dishes = db.openRecordset(QStringLiteral("select r.id_product, r.netto, c.cname, c.number from recipes as r, "
                                                  "card_recipes as c where c.id=r.id_product and r.id_card_recipes=? and "
                                                  "r.iscard<>0 and r.isvariant=0 and r.iscomment=0 order by r.id;"),
                                                  db::RecordsetType::Dynaset, {nestedId});
    for (; !dishes->eof(); dishes->moveNext())
        rows.push_back({QStringLiteral("   "),
                        QStringLiteral("    >") + headWord(dishes->value(QStringLiteral("cname")).toString()) +
                            QStringLiteral("№") + cell(dishes->value(QStringLiteral("number"))).trimmed(),
                        QString(), scaled(dishes->value(QStringLiteral("netto")), netto),
                        dishes->value(QStringLiteral("id_product")).toLongLong(), 0, true});
}

}  // namespace

QString NestedDishText(const QString& name, const QString& number, long long recipeNumber, bool variant)
{
    QString text = headWord(name) + QStringLiteral("№") + number;
    if (recipeNumber != 0)
        text += QStringLiteral(" (") + QString::number(recipeNumber) + QLatin1Char(')');
    if (!variant)
        text += QLatin1Char(':');
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

QString OutputsText(long long output1, long long output2, long long output3)
{
    if (output3 > 0)
        return QStringLiteral("%1/%2/%3").arg(output1).arg(output2).arg(output3);
    if (output2 > 0)
        return QStringLiteral("%1/%2").arg(output1).arg(output2);
    if (output1 > 0)
        return QString::number(output1);
    return QStringLiteral("0");
}

double RecipeSortKey(long long rowId, long long mainRowId)
{
    if (mainRowId == 0)
        return double(rowId);
    return QStringLiteral("%1.%1%2").arg(mainRowId).arg(rowId).toDouble();
}

QVector<IngredientRow> ReadIngredientRows(long long cardId, int seasonMonth)
{
    QVector<IngredientRow> rows;
    db::Database* db = currentDatabase();
    if (cardId < 1 || !db)
        return rows;
    try {
        struct Source {
            IngredientRow row;
            double key = 0;
            bool expand = false;
            double netto = 0;
        };
        QVector<Source> sources;
        auto rs = db->openRecordset(QStringLiteral("select r.*, p.pname from recipes as r left join products as p on "
                                                   "p.id=r.id_product where r.id_card_recipes=?;"),
                                                   db::RecordsetType::Dynaset, {cardId});
        for (; !rs->eof(); rs->moveNext()) {
            Source s;
            const bool comment = truthy(rs->value(QStringLiteral("isComment")));
            const bool variant = truthy(rs->value(QStringLiteral("isVariant")));
            const bool card = truthy(rs->value(QStringLiteral("isCard")));
            IngredientRow& r = s.row;
            r.rowId = rs->value(QStringLiteral("id")).toLongLong();
            r.itemId = rs->value(QStringLiteral("id_product")).toLongLong();
            r.label = comment ? QStringLiteral("Комментарий") : variant ? QStringLiteral("или") : QStringLiteral(" ");
            r.netto = cell(rs->value(QStringLiteral("netto")));
            s.key = RecipeSortKey(r.rowId, rs->value(QStringLiteral("id_MainCard")).toLongLong());
            if (comment) {
                r.name = cell(rs->value(QStringLiteral("comment")));
                r.brutto = cell(rs->value(QStringLiteral("brutto")));
            } else if (card) {
                auto nested = db->openRecordset(QStringLiteral("select cname, number, numrec from card_recipes where id=?;"),
                                                db::RecordsetType::Dynaset, {r.itemId});
                if (!nested->eof())
                    r.name = NestedDishText(nested->value(QStringLiteral("cname")).toString(),
                                            cell(nested->value(QStringLiteral("number"))).trimmed(),
                                            static_cast<long long>(db::JetFunctions::leadingNumber(
                                                QLatin1Char('0') + nested->value(QStringLiteral("numrec")).toString(), false)),
                                            variant);
                r.bold = true;
                s.expand = !variant;
                s.netto = rs->value(QStringLiteral("netto")).toDouble();
            } else {
                r.name = cell(rs->value(QStringLiteral("pname")));
                r.brutto = grossFor(rs->value(QStringLiteral("brutto")), r.itemId, seasonMonth);
            }
            if (r.name.isEmpty())
                r.name = QStringLiteral(" ");
            sources.push_back(s);
        }
        std::stable_sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) {
            return a.key != b.key ? a.key < b.key : a.row.rowId < b.row.rowId;
        });
        for (const Source& s : std::as_const(sources)) {
            rows.push_back(s.row);
            if (s.expand)
                appendNestedIngredients(*db, rows, s.row.itemId, s.netto, seasonMonth);
        }
    } catch (const std::exception&) {
    }
    return rows;
}

QVector<OutputRow> ReadOutputRows(long long cardId)
{
    QVector<OutputRow> rows;
    db::Database* db = currentDatabase();
    if (cardId < 1 || !db)
        return rows;
    try {
        struct Source {
            QString menuType, eaterName, shortName, outputs;
            long long id = 0;
        };
        QVector<Source> sources;
        auto rs = db->openRecordset(QStringLiteral("select o.id, o.output1, o.output2, o.output3, t.shname, t.ename, tp.tname "
                                                   "from (output as o left join type_eating as t on o.id_type_eating=t.id) "
                                                   "left join type_menu as tp on tp.id=t.id_type_menu where t.status=-1 and "
                                                   "o.id_card_recipe=?;"), db::RecordsetType::Dynaset, {cardId});
        for (; !rs->eof(); rs->moveNext())
            sources.push_back({rs->value(QStringLiteral("tname")).toString(), rs->value(QStringLiteral("ename")).toString(),
                               rs->value(QStringLiteral("shname")).toString(),
                               OutputsText(rs->value(QStringLiteral("output1")).toLongLong(),
                                           rs->value(QStringLiteral("output2")).toLongLong(),
                                           rs->value(QStringLiteral("output3")).toLongLong()),
                               rs->value(QStringLiteral("id")).toLongLong()});
        std::stable_sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) {
            if (a.menuType != b.menuType)
                return QString::compare(a.menuType, b.menuType, Qt::CaseInsensitive) < 0;
            if (a.eaterName != b.eaterName)
                return QString::compare(a.eaterName, b.eaterName, Qt::CaseInsensitive) < 0;
            return a.outputs < b.outputs;
        });
        QString previous;
        for (const Source& s : std::as_const(sources)) {
            if (s.menuType != previous) {
                rows.push_back({QString(s.menuType).replace(QStringLiteral("\r\n"), QStringLiteral(" ")), QString(), 0, true});
                previous = s.menuType;
            }
            rows.push_back({s.shortName, s.outputs, s.id, false});
        }
    } catch (const std::exception&) {
    }
    return rows;
}
