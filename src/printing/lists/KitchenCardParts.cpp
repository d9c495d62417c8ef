#include "printing/lists/KitchenCardParts.h"
#include "data/common/DbAccess.h"
#include "nutrition/CardNutrients.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "logic/forms/menureq/SignatureBlock.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PaperWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace kitchencards {

QString fieldText(db::Recordset& rs, const char* name)
{
    return rs.value(QString::fromLatin1(name)).toString().trimmed();
}

double fieldNumber(db::Recordset& rs, const char* name)
{
    return rs.value(QString::fromLatin1(name)).toDouble();
}

CardHead readHead(db::Database& database, long long cardId)
{
    CardHead h;
    auto rs = database.openRecordset(QStringLiteral("select * from card_recipes where id=?;"), db::RecordsetType::Snapshot, {cardId});
    if (rs->eof())
        return h;
    h.found = true;
    h.name = fieldText(*rs, "cname");
    h.number = fieldText(*rs, "number");
    h.recipeNumber = fieldText(*rs, "numRec");
    h.technology = fieldText(*rs, "description");
    h.organoleptic = fieldText(*rs, "orgOc");
    h.protein = fieldNumber(*rs, "protein");
    h.fat = fieldNumber(*rs, "fat");
    h.carbohydrates = fieldNumber(*rs, "carbohyd");
    h.energy = fieldNumber(*rs, "calories");
    const long long collection = rs->value(QStringLiteral("id_receptur")).toLongLong();
    if (collection > 0)
        h.collection = DbLookupValue(&database, QStringLiteral("select namev from RECEPTUR where ID=?;"), QStringLiteral("namev"), {collection})
                           .toString()
                           .trimmed();
    return h;
}

QList<std::pair<QString, std::optional<double>>> readLosses(db::Database& database, long long cardId)
{
    QList<std::pair<QString, std::optional<double>>> out;
    auto rs = database.openRecordset(QStringLiteral("select * from card_recipes where id=?;"), db::RecordsetType::Snapshot, {cardId});
    if (rs->eof())
        return out;
    const auto stored = [&](const char* field) -> std::optional<double> {
        const QVariant v = rs->value(QString::fromLatin1(field));
        return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
    };
    // The energy's loss the composition is reckoned with; the card editor's own field where only it holds one.
    std::optional<double> energy = stored("pr_calories");
    if (!energy)
        energy = stored("pr_call");
    out = {{QStringLiteral("белки"), stored("pr_protein")}, {QStringLiteral("жиры"), stored("pr_fat")},
           {QStringLiteral("углеводы"), stored("pr_carbohyd")}, {QStringLiteral("энерг. ценность"), energy}};
    const std::optional<double> ownC = stored("pr_c");
    rs.reset();
    // The vitamins' losses are kept in the card's vitamin rows; the card's own field of vitamin C where
    // no row holds one.
    bool vitaminC = false;
    auto vs = database.openRecordset(QStringLiteral("select v.shname, v.vname, cv.kolpr from CARD_VITAMIN as cv, vitamin as v where "
                                                    "v.id=cv.id_vitamin and cv.id_card_recipes=? and cv.kolpr is not null order by v.id;"),
                                     db::RecordsetType::Snapshot, {cardId});
    for (; !vs->eof(); vs->moveNext()) {
        QString name = fieldText(*vs, "shname");
        if (name.isEmpty())
            name = fieldText(*vs, "vname");
        vitaminC = vitaminC || name == QStringLiteral("C");
        out.append({name, vs->value(QStringLiteral("kolpr")).toDouble()});
    }
    if (!vitaminC && ownC)
        out.append({QStringLiteral("C"), ownC});
    return out;
}

// The composition of 100 g a card's portions are reckoned from: protein, fat, carbohydrates and energy
// as the card's products give them before the card stores them rounded to hundredths, so that a portion
// is not the rounded figure multiplied (3,26 for 3,268 g); the stored figures where the products no
// longer give them (a composition typed in, or products changed since).
std::array<double, 4> nutrientsPer100(const CardHead& head, long long cardId)
{
    const std::array<double, 4> stored{head.protein, head.fat, head.carbohydrates, head.energy};
    const std::optional<std::array<double, 4>> reckoned = ReckonCardNutrientsPer100(cardId);
    if (!reckoned)
        return stored;
    // Stored figures are rounded at each card that holds products; a nested card or two may add a
    // hundredth.
    for (size_t i = 0; i < stored.size(); ++i)
        if (std::abs((*reckoned)[i] - stored[i]) > 0.015)
            return stored;
    return *reckoned;
}

// The portions of a card for the active eater types, of one institution kind (0 a kindergarten, 1 a
// school) when it is given and the card has outputs for it.
QList<Portion> readPortions(db::Database& database, long long cardId, std::optional<int> kind)
{
    QList<Portion> out;
    db::SqlParams params{cardId};
    if (kind)
        params.push_back(*kind);
    auto rs = database.openRecordset(QStringLiteral("select o.output1, o.output2, o.output3, t.shname, t.ename from output as o, type_eating as t "
                                                    "where o.id_type_eating=t.id and t.status=-1 and o.id_card_recipe=?%1 order by t.id;")
                                         .arg(kind ? QStringLiteral(" and t.tip=?") : QString()),
                                     db::RecordsetType::Snapshot, params);
    for (; !rs->eof(); rs->moveNext()) {
        QStringList parts;
        double grams = 0;
        for (const char* f : {"output1", "output2", "output3"}) {
            const double g = fieldNumber(*rs, f);
            if (g > 0) {
                parts << QString::number(g);
                grams += g;
            }
        }
        if (grams <= 0)
            continue;
        QString name = fieldText(*rs, "shname");
        if (name.isEmpty())
            name = fieldText(*rs, "ename");
        out.append({name, parts.join(QLatin1Char('/')), grams});
    }
    if (out.isEmpty() && kind)
        return readPortions(database, cardId);
    return out;
}

QList<VitaminValue> readVitamins(db::Database& database, long long cardId)
{
    QList<VitaminValue> out;
    auto rs = database.openRecordset(QStringLiteral("select v.id, v.shname, v.vname from vitamin as v where v.ispCard=true order by v.id;"),
                                     db::RecordsetType::Snapshot);
    QList<std::pair<long long, QString>> vitamins;
    for (; !rs->eof(); rs->moveNext()) {
        QString name = fieldText(*rs, "shname");
        if (name.isEmpty())
            name = fieldText(*rs, "vname");
        vitamins.append({rs->value(QStringLiteral("id")).toLongLong(), name});
    }
    rs.reset();
    for (const auto& [id, name] : vitamins) {
        const double v = DbLookupValue(&database,
                                       QStringLiteral("select kol from CARD_VITAMIN where id_card_recipes=? and id_vitamin=?;"),
                                       QStringLiteral("kol"), {cardId, id})
                             .toDouble();
        out.append({name, v});
    }
    return out;
}

QString vitaminFormat(double value)
{
    const double size = std::fabs(value);
    int decimals = 2;
    if (size > 0 && std::isfinite(size)) {
        // The decimals of the first three significant digits, less the zeros that end them.
        decimals = std::clamp(2 - static_cast<int>(std::floor(std::log10(size))), 2, 9);
        const QString digits = QString::number(size, 'f', decimals);
        int zeros = 0;
        while (zeros < decimals - 2 && digits.at(digits.size() - 1 - zeros) == QLatin1Char('0'))
            ++zeros;
        decimals -= zeros;
    }
    return QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
}

// A thin empty row between the parts of a card.
void gap(CardWriter& w)
{
    w.sheet().setRowHeight(w.row, w.row, 5);
    ++w.row;
}

// The head's approval over a card, at its right: "УТВЕРЖДАЮ", the post, a line for the signature with the
// head's name and a line for the date; the organisation beside it at the left.
void writeApproval(CardWriter& w, db::Database& database, int lastCol, const QString& organisation, int nameColumns)
{
    // The block takes the columns at the right its lines need, at least three.
    int col = std::max(1, lastCol - 2);
    double width = 0;
    for (int c = col; c <= lastCol; ++c)
        width += w.sheet().columnWidth(c);
    for (; col > std::max(2, nameColumns + 1) && width < 30; --col)
        width += w.sheet().columnWidth(col - 1);
    // Beside the block the organisation needs room for its name (the card holds up to 200 characters)
    // in the approval's four lines; where the columns at the left are narrower, it stands over the whole
    // width above the block. Held to its own columns, it wraps in them over the block's four lines, which
    // grow as its lines need.
    double left = 0;
    for (int c = 1; c < (nameColumns > 0 ? nameColumns + 1 : col); ++c)
        left += w.sheet().columnWidth(c);
    const int nameLines = col > 1 ? paper::wrappedLines(organisation, left) : 0;
    if (nameColumns > 0 && col > nameColumns) {
        w.text(1, organisation);
        w.sheet().merge({w.row, 1, w.row + 3, nameColumns});
        w.sheet().setWrapText(CellRange::cell(w.row, 1), true);
        w.sheet().setVerticalAlignment(CellRange::cell(w.row, 1), VAlign::Top);
        if (nameLines > 4)
            w.sheet().setRowHeight(w.row, w.row + 3, std::min(409.0, (13.0 * nameLines + 2) / 4));
    } else if (col > 1 && nameLines <= 4) {
        w.text(1, organisation);
        w.sheet().merge({w.row, 1, w.row + (nameLines <= 2 ? 1 : 3), col - 1});
        w.sheet().setWrapText(CellRange::cell(w.row, 1), true);
        w.sheet().setVerticalAlignment(CellRange::cell(w.row, 1), VAlign::Top);
    } else if (!organisation.isEmpty()) {
        w.wrappedLine(organisation, lastCol);
        ++w.row;
    }
    const QString head = menureqprint::SignatureName(DbLookupValue(&database, QStringLiteral("select * from INF"), QStringLiteral("FamDir")),
                                                     DbLookupValue(&database, QStringLiteral("select * from INF"), QStringLiteral("ImDir")),
                                                     DbLookupValue(&database, QStringLiteral("select * from INF"), QStringLiteral("OtchDir")));
    for (const QString& line : {QStringLiteral("УТВЕРЖДАЮ"), QStringLiteral("Руководитель"), QStringLiteral("__________ ") + head,
                                QStringLiteral("«___» ____________ 20___ г.")}) {
        w.text(col, line, line == QStringLiteral("УТВЕРЖДАЮ"));
        w.sheet().merge({w.row, col, w.row, lastCol});
        ++w.row;
    }
    gap(w);
}

// The record ids of every row of a list (its last column).
QList<long long> everyRowId(ListViewControl& list)
{
    QList<long long> ids;
    const int last = list.columnCount();
    for (int row = 1; row <= list.rowCount(); ++row)
        if (const auto id = static_cast<long long>(list.text(row, last).trimmed().toDouble()); id > 0)
            ids.append(id);
    return ids;
}

void savePaper(Workbook& book, const QString& base, const QString& kindWord)
{
    paper::save(book, base, kindWord);
}

std::unique_ptr<Workbook> openOrEmpty(const QString& templateName)
{
    return paper::openTemplate(templateName);
}

}  // namespace kitchencards
