#include "printing/lists/KitchenCardPrints.h"
#include "platform/core/DialogParent.h"
#include "nutrition/SeasonalLosses.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/OfficeHelpers.h"
#include "logic/planning/InstitutionKind.h"
#include "logic/lists/ListWindow.h"
#include "nutrition/CardCost.h"
#include "nutrition/CardNutrients.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"
#include "logic/forms/menureq/SignatureBlock.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PaperWriter.h"
#include "dialogs/InputCodes.h"
#include "dialogs/frmInput.h"
#include "logic/forms/PrintOutput.h"
#include "logic/forms/SheetCellValue.h"
#include "printing/lists/ListPrintSnapshot.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <functional>

namespace {

const QString kTechCardTemplate = QStringLiteral("Технологическая карта.xlsx");
const QString kCompositionTemplate = QStringLiteral("Химический состав блюд.xlsx");
const QString kVitaminJournalTemplate = QStringLiteral("Журнал проведения витаминизации.xlsx");
const QString kCostingCardTemplate = QStringLiteral("Калькуляционная карточка.xlsx");
const QString kMoney = paper::kMoney;
const QString kKilograms = paper::kThousandths;
const int kFirstOutputCol = 5;  // A №, B product, C:D per 100 g, then two columns an output
// The widths of the tech card's columns. With more than two eater types the products' names wrap in B
// and the figures stand in narrow columns, so that a school's eater types are printed on one landscape
// page at a readable size.
const double kCardNumberWidth = 4;
const double kCardNameWidth = 30, kCardNarrowNameWidth = 22;
const double kCardFigureWidth = 10, kCardNarrowFigureWidth = 7;

QString fieldText(db::Recordset& rs, const char* name)
{
    return rs.value(QString::fromLatin1(name)).toString().trimmed();
}

double fieldNumber(db::Recordset& rs, const char* name)
{
    return rs.value(QString::fromLatin1(name)).toDouble();
}


struct CardHead {
    bool found = false;
    QString name, number, recipeNumber, collection, technology, organoleptic;
    double protein = 0, fat = 0, carbohydrates = 0, energy = 0;
    double lossProtein = 0, lossFat = 0, lossCarbohydrates = 0, lossEnergy = 0, lossVitaminC = 0;
};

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
    h.lossProtein = fieldNumber(*rs, "pr_protein");
    h.lossFat = fieldNumber(*rs, "pr_fat");
    h.lossCarbohydrates = fieldNumber(*rs, "pr_carbohyd");
    h.lossEnergy = fieldNumber(*rs, "pr_calories");
    h.lossVitaminC = fieldNumber(*rs, "pr_c");
    const long long collection = rs->value(QStringLiteral("id_receptur")).toLongLong();
    if (collection > 0)
        h.collection = DbLookupValue(&database, QStringLiteral("select namev from RECEPTUR where ID=?;"), QStringLiteral("namev"), {collection})
                           .toString()
                           .trimmed();
    return h;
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

// One portion of an eater type: its short name and the grams of the portion.
struct Portion {
    QString eaterType;
    QString outputText;
    double grams = 0;
};

// The portions of a card for the active eater types, of one institution kind (0 a kindergarten, 1 a
// school) when it is given and the card has outputs for it.
QList<Portion> readPortions(db::Database& database, long long cardId, std::optional<int> kind = std::nullopt)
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

// A recipe line per 100 g of the dish's output; nested dishes bring their own lines, scaled.
struct RecipeLine {
    QString name;
    long long productId = 0;   // a product's line: its product
    double gross = 0, net = 0;
    bool dish = false;      // a nested dish: its net weight only
    bool comment = false;
    bool variant = false;   // "или": a replacement of the line above
    int depth = 0;
};

void readRecipe(db::Database& database, long long cardId, double factor, int depth, QSet<long long>& path, QList<RecipeLine>& out)
{
    path.insert(cardId);
    auto rs = database.openRecordset(QStringLiteral("select r.*, p.pname from recipes as r left join products as p on p.id=r.id_product "
                                                    "where r.id_card_recipes=? order by r.id;"),
                                     db::RecordsetType::Snapshot, {cardId});
    struct Row {
        RecipeLine line;
        long long nested = 0;
    };
    QList<Row> rows;
    for (; !rs->eof(); rs->moveNext()) {
        Row r;
        r.line.depth = depth;
        r.line.comment = rs->value(QStringLiteral("isComment")).toBool();
        r.line.variant = rs->value(QStringLiteral("isVariant")).toBool();
        r.line.gross = fieldNumber(*rs, "brutto") * factor;
        r.line.net = fieldNumber(*rs, "netto") * factor;
        if (r.line.comment) {
            r.line.name = fieldText(*rs, "comment");
        } else if (rs->value(QStringLiteral("isCard")).toBool()) {
            r.line.dish = true;
            r.nested = rs->value(QStringLiteral("id_product")).toLongLong();
            r.line.name = DbLookupValue(&database, QStringLiteral("select cname from card_recipes where id=?;"),
                                        QStringLiteral("cname"), {r.nested})
                              .toString()
                              .trimmed();
        } else {
            r.line.name = fieldText(*rs, "pname");
            r.line.productId = rs->value(QStringLiteral("id_product")).toLongLong();
        }
        if (r.line.variant)
            r.line.name = QStringLiteral("или ") + r.line.name;
        rows.append(r);
    }
    rs.reset();
    for (const Row& r : rows) {
        out.append(r.line);
        // A nested dish shows what it is made of for the grams the card takes of it; a dish met again on
        // its own path is not opened again.
        if (r.nested > 0 && !r.line.variant && !path.contains(r.nested) && depth < 8)
            readRecipe(database, r.nested, r.line.net / 100.0, depth + 1, path, out);
    }
    path.remove(cardId);
}

struct VitaminValue {
    QString name;
    double per100 = 0;
};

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

using CardWriter = paper::Writer;

using paper::organisationName;

// A thin empty row between the parts of a card.
void gap(CardWriter& w)
{
    w.sheet().setRowHeight(w.row, w.row, 5);
    ++w.row;
}

// The head's approval over a card, at its right: "УТВЕРЖДАЮ", the post, a line for the signature with the
// head's name and a line for the date; the organisation beside it at the left.
void writeApproval(CardWriter& w, db::Database& database, int lastCol, const QString& organisation)
{
    // The block takes the columns at the right its lines need, at least three.
    int col = std::max(1, lastCol - 2);
    double width = 0;
    for (int c = col; c <= lastCol; ++c)
        width += w.sheet().columnWidth(c);
    for (; col > 2 && width < 30; --col)
        width += w.sheet().columnWidth(col - 1);
    // Beside the block the organisation needs room for its name (the card holds up to 200 characters)
    // in the approval's four lines; where the columns at the left are narrower, it stands over the whole
    // width above the block.
    double left = 0;
    for (int c = 1; c < col; ++c)
        left += w.sheet().columnWidth(c);
    const int nameLines = col > 1 ? paper::wrappedLines(organisation, left) : 0;
    if (col > 1 && nameLines <= 4) {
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

// The line under the card's title that tells the form apart: the institution kind and the rules it follows.
QString formLine(const TechCardForm& form)
{
    const QString who = form.school ? QStringLiteral("для обучающихся общеобразовательных организаций")
                                    : QStringLiteral("для детей дошкольных образовательных организаций");
    switch (form.variant) {
    case TechCardVariant::Sanpin2020: return QStringLiteral("Форма по СанПиН 2.3/2.4.3590-20, ") + who;
    case TechCardVariant::Acts2013: return QStringLiteral("Форма по санитарным правилам 2013 года, ") + who;
    case TechCardVariant::Older: break;
    }
    return QStringLiteral("Форма прежних санитарных правил, ") + who;
}

// The last column of a tech card's table that `portions` eater types give it.
int techCardTableEnd(qsizetype portions)
{
    return std::max(kFirstOutputCol + 2 * static_cast<int>(portions) - 1, 8);
}

// The columns of a tech card that stand whole on a page: the names with the figures of 100 g, then each
// eater type's pair.
QList<int> techCardGroups(int tableEnd)
{
    QList<int> ends{kFirstOutputCol - 1};
    for (int c = kFirstOutputCol + 1; c <= tableEnd; c += 2)
        ends << c;
    return ends;
}

// The last column of the card's first page: the approval, the title and the texts of the card stand
// within it.
int techCardFirstPageEnd(const Worksheet& sheet, int tableEnd)
{
    return std::max(paper::firstPageEnd(sheet, techCardGroups(tableEnd)), std::min(tableEnd, 8));
}

// Writes one card from row w.row on; the rows of each block of its composition table, its head (and
// the table's title over the first) to its last row, are added to `blocks`.
void writeTechCard(CardWriter& w, db::Database& database, long long cardId, const QString& organisation, const TechCardForm& form,
                   QList<std::pair<int, int>>& blocks)
{
    const CardHead head = readHead(database, cardId);
    if (!head.found)
        return;
    const QList<Portion> portions = readPortions(database, cardId, form.school ? 1 : 0);
    // The texts over the whole card stand within its first page.
    const int lastCol = techCardFirstPageEnd(w.sheet(), techCardTableEnd(portions.size()));
    double textWidth = 0;
    for (int c = 1; c <= lastCol; ++c)
        textWidth += w.sheet().columnWidth(c);
    const double charsPerLine = std::max(20.0, textWidth * 0.9);

    writeApproval(w, database, lastCol, organisation);
    w.text(1, QStringLiteral("Технологическая карта № ") + (head.number.isEmpty() ? QString::number(cardId) : head.number), true);
    w.sheet().merge({w.row, 1, w.row, lastCol});
    w.sheet().setHorizontalAlignment(CellRange::cell(w.row, 1), HAlign::Center);
    w.sheet().setFontSize(CellRange::cell(w.row, 1), QStringLiteral("12"));
    ++w.row;
    // The form's line wraps only where the card is too narrow for it.
    if (const QString line = formLine(form); line.size() > charsPerLine) {
        w.paragraph(line, lastCol, charsPerLine);
    } else {
        w.text(1, line);
        w.sheet().merge({w.row, 1, w.row, lastCol});
    }
    w.sheet().setHorizontalAlignment(CellRange::cell(w.row, 1), HAlign::Center);
    ++w.row;
    w.text(1, QStringLiteral("Наименование блюда: ") + head.name, true);
    w.sheet().merge({w.row, 1, w.row, lastCol});
    ++w.row;
    QString source = QStringLiteral("Номер рецептуры: ") + (head.recipeNumber.isEmpty() ? QStringLiteral("—") : head.recipeNumber);
    if (!head.collection.isEmpty())
        source += QStringLiteral("; сборник рецептур: ") + head.collection;
    w.paragraph(source, lastCol, charsPerLine);
    ++w.row;
    if (!form.planMenu.isEmpty()) {
        w.paragraph(QStringLiteral("План-меню: ") + form.planMenu, lastCol, charsPerLine);
        ++w.row;
    }
    gap(w);

    // The recipe.
    const int top = w.row;
    w.text(1, QStringLiteral("№"));
    w.text(2, QStringLiteral("Наименование продукта"));
    w.text(3, QStringLiteral("Расход на 100 г, г"));
    w.sheet().merge({top, 3, top, 4});
    // The eater types' captions wrap over their pair of narrow columns; the row takes the lines the
    // longest needs.
    // A width unit holds somewhat more than a letter of the caption's type.
    const auto pairWidth = [&](int c) { return 1.2 * (w.sheet().columnWidth(c) + w.sheet().columnWidth(c + 1)); };
    int captionLines = paper::wrappedLines(QStringLiteral("Расход на 100 г, г"), pairWidth(3));
    for (int i = 0; i < portions.size(); ++i) {
        const int c = kFirstOutputCol + 2 * i;
        const QString caption = QStringLiteral("Расход на 1 порцию ") + portions[i].eaterType + QStringLiteral(" (выход ") + portions[i].outputText +
                                QStringLiteral(" г), г");
        w.text(c, caption);
        w.sheet().merge({top, c, top, c + 1});
        captionLines = std::max(captionLines, paper::wrappedLines(caption, pairWidth(c)));
    }
    ++w.row;
    for (int c = 3; c < kFirstOutputCol + 2 * portions.size(); c += 2) {
        w.text(c, QStringLiteral("брутто"));
        w.text(c + 1, QStringLiteral("нетто"));
    }
    w.sheet().merge({top, 1, top + 1, 1});
    w.sheet().merge({top, 2, top + 1, 2});
    w.sheet().setRowHeight(top, top, std::max(27.0, 12.75 * captionLines + 1.5));
    w.headerStyle(top, std::max(4, kFirstOutputCol + 2 * static_cast<int>(portions.size()) - 1));
    const int tableLast = std::max(4, kFirstOutputCol + 2 * static_cast<int>(portions.size()) - 1);
    ++w.row;
    QList<RecipeLine> lines;
    QSet<long long> path;
    readRecipe(database, cardId, 1.0, 0, path, lines);
    // The gross of a vegetable is that of its seasonal loss in the month the card is printed for, each
    // figure rescaled from its own grams, as the menu-requirement rescales the grams it issues.
    const QDate grossDate = form.grossDate.isValid() ? form.grossDate : QDate::currentDate();
    const bool seasonal = SeasonalLossesSwitchedOn();
    SeasonalLossTable losses(grossDate);
    const auto gross = [&](const RecipeLine& line, double grams) {
        return seasonal && line.productId > 0 ? losses.apply(line.productId, grams) : grams;
    };
    int n = 0;
    for (const RecipeLine& line : lines) {
        if (line.depth == 0 && !line.comment && !line.variant)
            w.number(1, ++n, QStringLiteral("0"));
        const QString name = QString(line.depth * 3, QLatin1Char(' ')) + line.name;
        w.text(2, name, line.dish);
        w.fitRow({{2, name}});
        if (!line.comment) {
            if (!line.dish)
                w.grams(3, gross(line, line.gross));
            w.grams(4, line.net);
            for (int i = 0; i < portions.size(); ++i) {
                const int c = kFirstOutputCol + 2 * i;
                const double share = portions[i].grams / 100.0;
                if (!line.dish)
                    w.grams(c, gross(line, line.gross * share));
                w.grams(c + 1, line.net * share);
            }
        }
        ++w.row;
    }
    w.text(2, QStringLiteral("Выход, г"), true);
    w.number(4, 100, QStringLiteral("0"));
    for (int i = 0; i < portions.size(); ++i)
        w.text(kFirstOutputCol + 2 * i + 1, portions[i].outputText);
    w.frame(top, tableLast);
    ++w.row;
    gap(w);

    // The chemical composition per 100 g and per portion; the forms of the older rules without the
    // vitamins and minerals.
    const QList<VitaminValue> vitamins = form.variant == TechCardVariant::Older ? QList<VitaminValue>() : readVitamins(database, cardId);
    const int titleRow = w.row;
    w.text(1, QStringLiteral("Химический состав и энергетическая ценность"), true);
    w.sheet().merge({w.row, 1, w.row, lastCol});
    ++w.row;
    const int chemTop = w.row;
    QStringList captions{QStringLiteral("Белки, г"), QStringLiteral("Жиры, г"), QStringLiteral("Углеводы, г"), QStringLiteral("Энерг. ценн., ккал")};
    for (const VitaminValue& v : vitamins)
        captions << v.name + QStringLiteral(", мг");
    // The composition table runs from column B: the output, then one column a value, as many rows as needed.
    const int perRow = std::max(1, lastCol - 2);
    const std::array<double, 4> nutrients = nutrientsPer100(head, cardId);
    QList<std::pair<QString, double>> per100{{captions[0], nutrients[0]}, {captions[1], nutrients[1]}, {captions[2], nutrients[2]}, {captions[3], nutrients[3]}};
    for (int i = 0; i < vitamins.size(); ++i)
        per100.append({captions[4 + i], vitamins[i].per100});
    for (int start = 0; start < per100.size(); start += perRow) {
        const int headRow = w.row;
        // The outputs are named over columns A and B.
        w.text(1, QStringLiteral("Выход"));
        w.sheet().merge({headRow, 1, headRow, 2});
        for (int k = start; k < std::min<int>(start + perRow, per100.size()); ++k)
            w.text(3 + k - start, per100[k].first);
        w.sheet().setRowHeight(headRow, headRow, 40);
        w.headerStyle(headRow, 2 + std::min<int>(perRow, per100.size() - start));
        ++w.row;
        QList<std::pair<QString, double>> outputs{{QStringLiteral("100 г"), 100}};
        for (const Portion& p : portions)
            outputs.append({p.eaterType + QStringLiteral(", ") + p.outputText + QStringLiteral(" г"), p.grams});
        for (const auto& [label, grams] : outputs) {
            w.text(1, label);
            w.sheet().merge({w.row, 1, w.row, 2});
            if (const int lines = paper::wrappedLines(label, w.sheet().columnWidth(1) + w.sheet().columnWidth(2)); lines > 1) {
                w.sheet().setWrapText(CellRange::cell(w.row, 1), true);
                w.sheet().setRowHeight(w.row, w.row, 12.75 * lines + 2.5);
            }
            for (int k = start; k < std::min<int>(start + perRow, per100.size()); ++k)
                w.number(3 + k - start, per100[k].second * grams / 100.0, QStringLiteral("0.00"));
            ++w.row;
        }
        --w.row;
        w.sheet().setBorders({headRow, 1, w.row, 2 + std::min<int>(perRow, per100.size() - start)}, QStringLiteral("thin"), QStringLiteral("thin"));
        // The first block goes with the table's title.
        blocks.append({start == 0 ? titleRow : headRow, w.row});
        ++w.row;
        gap(w);
    }
    (void)chemTop;

    w.paragraph(QStringLiteral("Технология приготовления: ") + (head.technology.isEmpty() ? QStringLiteral("—") : head.technology), lastCol,
                charsPerLine);
    ++w.row;
    gap(w);
    w.paragraph(QStringLiteral("Органолептическая оценка: ") + (head.organoleptic.isEmpty() ? QStringLiteral("—") : head.organoleptic), lastCol,
                charsPerLine);
    ++w.row;
    gap(w);
    if (form.variant == TechCardVariant::Sanpin2020) {
        // Every loss the card's composition was reckoned with, the vitamin C's among them.
        const QLocale russian(QLocale::Russian);
        w.text(1, QStringLiteral("Потери при тепловой обработке, %: белки %1, жиры %2, углеводы %3, энерг. ценность %4, вит. C %5")
                      .arg(russian.toString(head.lossProtein, 'f', 1), russian.toString(head.lossFat, 'f', 1),
                           russian.toString(head.lossCarbohydrates, 'f', 1), russian.toString(head.lossEnergy, 'f', 1),
                           russian.toString(head.lossVitaminC, 'f', 1)));
        w.sheet().merge({w.row, 1, w.row, lastCol});
        ++w.row;
        gap(w);
    }
    if (const QString statement = SeasonalGrossStatement(grossDate); !statement.isEmpty()) {
        w.paragraph(statement, lastCol, charsPerLine);
        ++w.row;
        gap(w);
    }
    w.text(1, QStringLiteral("Ответственный исполнитель: ____________________"));
    w.sheet().merge({w.row, 1, w.row, lastCol});
    ++w.row;
}

// A card longer than a page keeps each block of its composition table whole: where a page would end
// inside a block, the block starts the next page, its head over its figures. A card the page holds
// is left to the office suite, whose page holds a little more than the rows' heights say: a break
// written on an estimate would push such a card on to a page of its own.
void keepCompositionBlocksWhole(Worksheet& sheet, int first, int last, const QList<std::pair<int, int>>& blocks, int lastCol)
{
    const SheetPageSetup page = sheet.pageSetup().value_or(SheetPageSetup{});
    const double width = sheet.widthInPoints(lastCol);
    const double body = page.printableHeight() / (page.fitToWidth && width > page.printableWidth() ? page.printableWidth() / width : 1.0);
    const auto height = [&](int from, int to) {
        double h = 0;
        for (int r = from; r <= to; ++r)
            h += sheet.rowHeight(r);
        return h;
    };
    if (blocks.isEmpty() || height(first, last) <= body)
        return;
    // The pages are reckoned a little short, as the texts may still grow a line when the paper is fitted.
    const double limit = body * 0.97;
    double used = 0;
    for (int r = first; r <= last; ++r) {
        used += sheet.rowHeight(r);
        if (used <= limit)
            continue;
        const auto block = std::find_if(blocks.begin(), blocks.end(), [&](const std::pair<int, int>& b) { return b.first < r && r <= b.second; });
        if (block != blocks.end() && height(block->first, block->second) <= limit) {
            sheet.addPageBreakAfter(block->first - 1);
            used = height(block->first, r);
        } else {
            used = sheet.rowHeight(r);
        }
    }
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

// The cards to print: the selected rows of a list that allows several, else, after a question, every
// card of the list or the selected one. Empty when the user cancels or the list is empty.
QList<long long> cardsToPrint(ListWindow& window)
{
    QList<long long> ids = window.selectedIds(ListWindow::Which::Master);
    ids.removeIf([](long long id) { return id <= 0; });
    if (ids.size() > 1)
        return ids;
    ListViewControl& list = window.masterList();
    if (list.rowCount() > 1) {
        const MsgAnswer answer = Messages::show(QStringLiteral("Печатать технологические карты всех блюд списка? \"Да\" - всех, "
                                                               "\"Нет\" - выбранного блюда, \"Отмена\" - не печатать."),
                                                MsgIcon::Question, MsgButtons::YesNoCancel, MsgAnswer::No);
        if (answer == MsgAnswer::Cancel)
            return {};
        if (answer == MsgAnswer::Yes)
            return everyRowId(list);
    }
    if (ids.isEmpty())
        if (const long long id = window.selectedId(ListWindow::Which::Master); id > 0)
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

}  // namespace

TechCardForm TechCardFormFor(bool school, int legalActCode)
{
    TechCardForm form;
    form.school = school;
    form.variant = legalActCode == 1                         ? TechCardVariant::Acts2013
                   : legalActCode == 3 || legalActCode == 4 ? TechCardVariant::Sanpin2020
                                                             : TechCardVariant::Older;
    return form;
}

void FillTechCards(Workbook& book, db::Database& database, const QList<long long>& cardIds, int roundingDigits, const TechCardForm& form)
{
    Worksheet& sheet = *book.activeSheet();
    const QString organisation = organisationName(database);
    int widest = 0;
    for (long long id : cardIds)
        widest = std::max<int>(widest, readPortions(database, id, form.school ? 1 : 0).size());
    const int tableEnd = techCardTableEnd(widest);
    sheet.setColumnWidth(1, 1, kCardNumberWidth);
    sheet.setColumnWidth(2, 2, widest > 2 ? kCardNarrowNameWidth : kCardNameWidth);
    sheet.setColumnWidth(3, tableEnd, widest > 2 ? kCardNarrowFigureWidth : kCardFigureWidth);
    CardWriter w(sheet, roundingDigits);
    struct WrittenCard {
        int first = 0, last = 0;
        QList<std::pair<int, int>> blocks;
    };
    QList<WrittenCard> written;
    for (long long id : cardIds) {
        WrittenCard card;
        card.first = w.row;
        writeTechCard(w, database, id, organisation, form, card.blocks);
        if (w.row == card.first)
            continue;
        card.last = w.row - 1;
        written.append(card);
        sheet.addPageBreakAfter(w.row - 1);
        ++w.row;
    }
    // Cards with many eater types need the paper turned. A card wider than a page runs on to pages
    // further right, each ending after an eater type's pair of columns and repeating the products' names.
    paper::setA4(sheet, widest > 2);
    paper::breakAcross(book, sheet, 2, techCardGroups(tableEnd));
    for (const WrittenCard& card : written)
        keepCompositionBlocksWhole(sheet, card.first, card.last, card.blocks, techCardFirstPageEnd(sheet, tableEnd));
}

void PrintTechCardsOf(const QList<long long>& ids, const TechCardForm& form)
{
    db::Database* database = currentDatabase();
    if (!database || ids.isEmpty())
        return;
    if (!QFileInfo::exists(PrintTemplatePath(kTechCardTemplate)) && !AskPrintWithoutTemplate(QStringLiteral("технологической карты "), kTechCardTemplate))
        return;
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы технологических карт."));
    std::unique_ptr<Workbook> book = openOrEmpty(kTechCardTemplate);
    FillTechCards(*book, *database, ids, ReadRoundingDigits(), form);
    QString base = ids.size() == 1
                       ? QStringLiteral("Технологическая карта ") +
                             DbLookupValue(database, QStringLiteral("select cname from card_recipes where id=?;"), QStringLiteral("cname"), {ids.first()}).toString().trimmed()
                       : QStringLiteral("Технологические карты (%1)").arg(ids.size());
    // Cards of a plan day name its plan-menu and season, so the two seasons' files differ.
    if (!form.planMenu.isEmpty())
        base += QLatin1Char(' ') + form.planMenu;
    savePaper(*book, base, QStringLiteral("технологической карты "));
}

void PrintTechCards(ListWindow& window)
{
    db::Database* database = currentDatabase();
    if (!database || window.masterList().rowCount() == 0) {
        Messages::warning(QStringLiteral("Справочник пуст. Печать невозможна."));
        return;
    }
    const QList<long long> ids = cardsToPrint(window);
    if (ids.isEmpty())
        return;
    // The institution kind of the list's filter (0 a kindergarten; without a choice the database's own)
    // and the legal act in force for it.
    const bool school = window.filterKey(1).value_or(DatabaseInstitutionKind()) != 0;
    const int act = DbLookupValue(database, QStringLiteral("select * from INF"), school ? QStringLiteral("NewSanpinSCH") : QStringLiteral("NewSanpin")).toInt();
    PrintTechCardsOf(ids, TechCardFormFor(school, act));
}

CostingBasis CostingBasisFromSettings(db::Database& database)
{
    CostingBasis basis;
    // With store accounting the price basis 0 is the last receipt; without it there are planned prices only.
    const bool storeAccounting = StoreAccountingOn(&database);
    basis.lastReceipt = storeAccounting && GetSetting(QStringLiteral("user"), QStringLiteral("calcPrice")).trimmed() == QLatin1String("0");
    const QDate date = QDate::fromString(GetSetting(QStringLiteral("user"), QStringLiteral("dat")).trimmed(), QStringLiteral("dd.MM.yyyy"));
    basis.date = date.isValid() ? date : QDate::currentDate();
    basis.storeId = GetSetting(QStringLiteral("user"), QStringLiteral("calcStore")).trimmed().toLongLong();
    return basis;
}

double FillCostingCard(Workbook& book, db::Database& database, long long cardId, bool per100, const CostingBasis& basis, bool school,
                       const QString& planMenu)
{
    Worksheet& sheet = *book.activeSheet();
    const CardHead head = readHead(database, cardId);
    const double markup = DbLookupValue(&database, QStringLiteral("select nacenka from card_recipes where id=?;"), QStringLiteral("nacenka"), {cardId}).toDouble();
    QList<Portion> portions;
    if (per100)
        portions.append({QStringLiteral("100 г"), QStringLiteral("100"), 100});
    else
        portions = readPortions(database, cardId, school ? 1 : 0);
    // A dish no eater type of the database has an output of (a diet's dish where no type keeps the diet) is
    // priced for 100 dishes of 100 g.
    if (portions.isEmpty()) {
        per100 = true;
        portions.append({QStringLiteral("100 г"), QStringLiteral("100"), 100});
    }
    const int lastCol = std::max(5, 3 + 2 * static_cast<int>(portions.size()));
    // A landscape page holds the names, the price and five eater types; more are written in bands one
    // under another, each on a page of its own with the names and the prices.
    constexpr int kTypesAPage = 5;
    const int headCol = std::min(lastCol, 3 + 2 * kTypesAPage);
    CardWriter w(sheet, 3);
    // Narrow figure columns, so that a school's six eater types stand on one landscape page; the product
    // names, the price and the head's approval stand on the first page whatever the width.
    sheet.setColumnWidth(1, 1, 4);
    sheet.setColumnWidth(2, 2, 28);
    sheet.setColumnWidth(3, 3, 9);
    for (int i = 0; i < portions.size(); ++i) {
        sheet.setColumnWidth(4 + 2 * i, 4 + 2 * i, 9);
        sheet.setColumnWidth(5 + 2 * i, 5 + 2 * i, 10);
    }
    writeApproval(w, database, std::min(lastCol, 7), organisationName(database));
    w.text(1, QStringLiteral("Калькуляционная карточка № ") + (head.number.isEmpty() ? QString::number(cardId) : head.number), true);
    sheet.merge({w.row, 1, w.row, headCol});
    sheet.setHorizontalAlignment(CellRange::cell(w.row, 1), HAlign::Center);
    sheet.setFontSize(CellRange::cell(w.row, 1), QStringLiteral("12"));
    ++w.row;
    // The lines under the title wrap within the first page's width (about a character a width unit).
    double width = 0;
    for (int c = 1; c <= headCol; ++c)
        width += sheet.columnWidth(c);
    w.paragraph(QStringLiteral("Наименование блюда: ") + head.name, headCol, width * 0.85);
    sheet.setBold(CellRange::cell(w.row, 1), true);
    ++w.row;
    if (!planMenu.isEmpty()) {
        w.paragraph(QStringLiteral("План-меню: ") + planMenu, headCol, width * 0.85);
        ++w.row;
    }
    const QString priced = basis.lastReceipt ? QStringLiteral("по ценам последней поставки на ") + basis.date.toString(QStringLiteral("dd.MM.yyyy"))
                                             : QStringLiteral("по плановым ценам");
    w.paragraph(per100 ? QStringLiteral("Расчет на 100 блюд выходом 100 г и на 100 г блюда ") + priced
                       : QStringLiteral("Расчет на 100 блюд и на 1 порцию по выходам категорий довольствующихся, ") + priced,
                headCol, width * 0.9);
    // The gross the sums rest on: the seasonal loss of the month of the date chosen for the card, planned
    // prices or not (today when none is chosen).
    const QDate costDate = basis.date.isValid() ? basis.date : QDate::currentDate();
    if (const QString gross = SeasonalGrossStatement(costDate); !gross.isEmpty()) {
        ++w.row;
        w.paragraph(gross, headCol, width * 0.9);
    }
    const std::vector<CardCostLine> lines =
        basis.lastReceipt ? CardLastReceiptCostLines(cardId, costDate, basis.storeId) : CardPlannedCostLines(cardId, costDate);
    std::vector<CardCosting> costings;
    for (const Portion& p : portions)
        costings.push_back(CostCardFor100Dishes(lines, p.grams));
    const auto costing = [&](int i) -> const CardCosting& { return costings[static_cast<size_t>(i)]; };
    // A band of the table: its header, a row per line and the totals for the eater types first..last,
    // each in its pair of columns from column 4 on. More eater types than a page holds are written in
    // bands one under another, each with the products' names and prices.
    const auto band = [&](int first, int last) {
        const int bandLast = 3 + 2 * (last - first + 1);
        const int top = w.row;
        w.text(1, QStringLiteral("№"));
        w.text(2, QStringLiteral("Наименование продукта"));
        w.text(3, QStringLiteral("Цена за 1 кг, руб."));
        for (int i = first; i <= last; ++i) {
            const int c = 4 + 2 * (i - first);
            w.text(c, per100 ? QStringLiteral("Выход блюда 100 г") : portions[i].eaterType + QStringLiteral(" (выход ") + portions[i].outputText + QStringLiteral(" г)"));
            sheet.merge({top, c, top, c + 1});
        }
        ++w.row;
        for (int i = first; i <= last; ++i) {
            w.text(4 + 2 * (i - first), QStringLiteral("Норма на 100 блюд, кг"));
            w.text(5 + 2 * (i - first), QStringLiteral("Сумма, руб."));
        }
        sheet.merge({top, 1, top + 1, 1});
        sheet.merge({top, 2, top + 1, 2});
        sheet.merge({top, 3, top + 1, 3});
        sheet.setRowHeight(top, top, 27);
        sheet.setRowHeight(top + 1, top + 1, 40);
        w.headerStyle(top, bandLast);
        ++w.row;
        int n = 0;
        for (size_t k = 0; k < lines.size(); ++k) {
            const CardCostLine& line = lines[k];
            w.number(1, ++n, QStringLiteral("0"));
            w.text(2, line.name, line.dish);
            w.fitRow({{2, line.name}});
            // The card is checked by hand: each sum is the printed norm times the printed price.
            w.number(3, costings.empty() ? CostingPrice(line) : costings.front().lines[k].price, kMoney);
            for (int i = first; i <= last; ++i) {
                const CostedLine& costed = costings[static_cast<size_t>(i)].lines[k];
                w.number(4 + 2 * (i - first), costed.norm, CostingNormFormat(costed.normDigits));
                w.number(5 + 2 * (i - first), costed.sum, kMoney);
            }
            ++w.row;
        }
        const auto totalRow = [&](const QString& caption, const std::function<void(int i, int col)>& put) {
            w.text(2, caption, true);
            w.fitRow({{2, caption}});
            for (int i = first; i <= last; ++i)
                put(i, 5 + 2 * (i - first));
            ++w.row;
        };
        totalRow(QStringLiteral("Общая стоимость сырьевого набора на 100 блюд, руб."), [&](int i, int c) { w.number(c, costing(i).total, kMoney); });
        totalRow(per100 ? QStringLiteral("Стоимость сырьевого набора 100 г блюда, руб.") : QStringLiteral("Стоимость сырьевого набора 1 порции, руб."),
                 [&](int i, int c) { w.number(c, costing(i).dish, kMoney); });
        totalRow(QStringLiteral("Наценка, %"), [&](int, int c) { w.number(c, markup, QStringLiteral("0.00")); });
        totalRow(per100 ? QStringLiteral("Цена продажи 100 г блюда, руб.") : QStringLiteral("Цена продажи 1 порции, руб."),
                 [&](int i, int c) { w.number(c, db::JetValue::roundHalfEven(costing(i).dish * (1 + markup / 100.0), 2), kMoney); });
        --w.row;
        w.frame(top, bandLast);
        return top;
    };
    const int count = std::max(1, static_cast<int>(portions.size()));
    for (int first = 0; first < count; first += kTypesAPage) {
        w.row += 2;
        const int bandStart = w.row;
        const int top = band(first, std::min(count, first + kTypesAPage) - 1);
        // A single band's header is printed again on the pages it runs on to; a later band starts a page
        // with its own header.
        if (count <= kTypesAPage)
            book.setPrintTitleRows(book.activeSheetIndex(), top, top + 1);
        else if (first > 0)
            sheet.addPageBreakAfter(bandStart - 1);
        ++w.row;
    }
    --w.row;
    // The day menu prices a portion by the cost of 100 g the dishes' list stores; where that was reckoned
    // before the prices or the recipe changed, the card says so.
    if (!basis.lastReceipt) {
        const double stored = DbLookupValue(&database, QStringLiteral("select cost from card_recipes where id=?;"), QStringLiteral("cost"), {cardId}).toDouble();
        const double reckoned = CostCardFor100Dishes(lines, 100).dish;
        if (std::abs(stored - reckoned) >= 0.01) {
            w.row += 2;
            w.paragraph(QStringLiteral("В справочнике блюд записана стоимость 100 г блюда %1 руб., по ней считается меню на день; по этой карточке — "
                                       "%2 руб. Пересчитайте стоимость технологических карт, чтобы они совпали.")
                            .arg(db::moneyText(stored), db::moneyText(reckoned)),
                        headCol, width * 0.9);
        }
    }
    w.row += 3;
    w.text(2, QStringLiteral("Заведующий производством ____________________"));
    w.row += 2;
    w.text(2, QStringLiteral("Калькуляцию составил ____________________"));
    if (std::optional<SheetPageSetup> setup = sheet.pageSetup()) {
        // Up to four eater types stand on a portrait page, whose height takes the card whole; five need the
        // width of a landscape one.
        setup->landscape = portions.size() > 4;
        setup->fitToWidth = true;
        sheet.setPageSetup(*setup);
    }
    // Every page names the card at its foot, so that a page of a later band read alone says whose it is.
    paper::nameEachPage(sheet, QStringLiteral("Калькуляционная карточка № ") + (head.number.isEmpty() ? QString::number(cardId) : head.number) +
                                   QStringLiteral(", ") + head.name);
    return costings.empty() ? 0.0 : costings.front().dish;
}

void PrintCostingCardOf(long long cardId, bool per100, bool school, const QString& planMenu)
{
    db::Database* database = currentDatabase();
    if (!database || cardId <= 0) {
        Messages::warning(QStringLiteral("Справочник пуст. Печать невозможна."));
        return;
    }
    // The price basis, its date and store, as the costing card's dialog keeps them.
    AppState& state = appState();
    state.dialogResult = false;
    state.windowCode = InputCostingCard;
    {
        frmInput dialog(DialogParent::current());
        dialog.exec();
    }
    if (!state.dialogResult)
        return;
    if (!QFileInfo::exists(PrintTemplatePath(kCostingCardTemplate)) &&
        !AskPrintWithoutTemplate(QStringLiteral("калькуляционной карточки "), kCostingCardTemplate))
        return;
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы калькуляционной карточки."));
    std::unique_ptr<Workbook> book = openOrEmpty(kCostingCardTemplate);
    FillCostingCard(*book, *database, cardId, per100, CostingBasisFromSettings(*database), school, planMenu);
    QString base = QStringLiteral("Калькуляционная карточка ") + (per100 ? QStringLiteral("на 100 г ") : QStringLiteral("по выходам ")) +
                   DbLookupValue(database, QStringLiteral("select cname from card_recipes where id=?;"), QStringLiteral("cname"), {cardId}).toString().trimmed();
    if (!planMenu.isEmpty())
        base += QLatin1Char(' ') + planMenu;
    savePaper(*book, base, QStringLiteral("калькуляционной карточки "));
}

void PrintCostingCard(ListWindow& window)
{
    const MsgAnswer answer = Messages::show(QStringLiteral("Печатать Калькуляционную карточку? \"Да\" - на 100 г, \"Нет\" - по выходам категорий "
                                                           "довольствующихся, \"Отмена\" - не печатать."),
                                            MsgIcon::Question, MsgButtons::YesNoCancel);
    if (answer == MsgAnswer::Cancel)
        return;
    if (window.masterList().rowCount() == 0) {
        Messages::warning(QStringLiteral("Справочник пуст. Печать невозможна."));
        return;
    }
    // The outputs of the eater types of the list's institution kind (0 a kindergarten; without a choice
    // the database's own).
    PrintCostingCardOf(window.selectedId(ListWindow::Which::Master), answer == MsgAnswer::Yes,
                       window.filterKey(1).value_or(DatabaseInstitutionKind()) != 0);
}

int FillDishComposition(Workbook& book, db::Database& database, const QList<long long>& cardIds)
{
    Worksheet& sheet = *book.activeSheet();
    CardWriter w(sheet, 2);
    QStringList captions{QStringLiteral("Белки, г"), QStringLiteral("Жиры, г"), QStringLiteral("Углеводы, г"), QStringLiteral("Энергетическая ценность, ккал")};
    for (const VitaminValue& v : readVitamins(database, 0))
        captions << v.name + QStringLiteral(", мг");
    const int lastCol = 3 + static_cast<int>(captions.size());
    w.wrappedLine(organisationName(database), lastCol);
    ++w.row;
    w.text(1, QStringLiteral("Химический состав и энергетическая ценность блюд"), true);
    sheet.merge({w.row, 1, w.row, lastCol});
    sheet.setHorizontalAlignment(CellRange::cell(w.row, 1), HAlign::Center);
    sheet.setFontSize(CellRange::cell(w.row, 1), QStringLiteral("12"));
    w.row += 2;
    const int top = w.row;
    w.text(1, QStringLiteral("№"));
    w.text(2, QStringLiteral("Наименование блюда"));
    w.text(3, QStringLiteral("Выход"));
    for (int i = 0; i < captions.size(); ++i)
        w.text(4 + i, captions[i]);
    sheet.setRowHeight(top, top, 96);
    w.headerStyle(top, lastCol);
    sheet.setOrientation({top, 4, top, lastCol}, 90);
    book.setPrintTitleRows(book.activeSheetIndex(), 1, top);
    ++w.row;
    int printed = 0;
    for (long long id : cardIds) {
        const CardHead head = readHead(database, id);
        if (!head.found)
            continue;
        const std::array<double, 4> nutrients = nutrientsPer100(head, id);
        QList<double> per100(nutrients.begin(), nutrients.end());
        for (const VitaminValue& v : readVitamins(database, id))
            per100 << v.per100;
        QList<std::pair<QString, double>> outputs{{QStringLiteral("100 г"), 100}};
        for (const Portion& p : readPortions(database, id))
            outputs.append({p.eaterType + QStringLiteral(" ") + p.outputText + QStringLiteral(" г"), p.grams});
        const int first = w.row;
        w.number(1, ++printed, QStringLiteral("0"));
        w.text(2, head.name);
        sheet.setWrapText(CellRange::cell(w.row, 2), true);
        sheet.setVerticalAlignment({first, 1, first, 2}, VAlign::Top);
        for (const auto& [label, grams] : outputs) {
            w.text(3, label);
            for (int i = 0; i < per100.size(); ++i)
                w.number(4 + i, per100[i] * grams / 100.0, i == 3 ? QStringLiteral("0.0") : QStringLiteral("0.00"));
            ++w.row;
        }
        // One dish's rows form one block: its name over them all, never split by a page.
        sheet.merge({first, 1, w.row - 1, 1});
        sheet.merge({first, 2, w.row - 1, 2});
    }
    if (w.row > top + 1)
        sheet.setBorders({top, 1, w.row - 1, lastCol}, QStringLiteral("thin"), QStringLiteral("thin"));
    return printed;
}

void PrintDishComposition(ListWindow& window)
{
    db::Database* database = currentDatabase();
    ListViewControl& list = window.masterList();
    if (!database || list.rowCount() == 0) {
        Messages::warning(QStringLiteral("Справочник пуст. Печать невозможна."));
        return;
    }
    if (!QFileInfo::exists(PrintTemplatePath(kCompositionTemplate)) && !AskPrintWithoutTemplate(QStringLiteral("справочника "), kCompositionTemplate))
        return;
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы справочника."));
    std::unique_ptr<Workbook> book = openOrEmpty(kCompositionTemplate);
    FillDishComposition(*book, *database, everyRowId(list));
    savePaper(*book, QStringLiteral("Химический состав блюд"), QStringLiteral("справочника "));
}

QHash<QString, QString> VitaminPreparationNames(db::Database& database)
{
    // The vitamins the journal meets by their chemical name as well.
    static const QHash<QString, QString> chemical{{QStringLiteral("C"), QStringLiteral("аскорбиновая кислота")},
                                                  {QStringLiteral("С"), QStringLiteral("аскорбиновая кислота")}};
    QHash<QString, QString> names;
    for (auto rs = database.openRecordset(QStringLiteral("select shname, vname from vitamin;"), db::RecordsetType::Snapshot); !rs->eof(); rs->moveNext()) {
        const QString shortName = fieldText(*rs, "shname");
        QString name = fieldText(*rs, "vname");
        if (shortName.isEmpty() || name.isEmpty())
            continue;
        if (chemical.contains(shortName))
            name += QStringLiteral(" (") + chemical.value(shortName) + QLatin1Char(')');
        names.insert(shortName, name);
    }
    return names;
}

int FillVitaminisationJournal(Workbook& book, const ListPrintSnapshot& list, const QString& organisation, const QHash<QString, QString>& preparations)
{
    Worksheet& sheet = *book.activeSheet();
    CardWriter w(sheet, 2);
    const int lastCol = 10;
    w.wrappedLine(organisation, lastCol);
    ++w.row;
    w.text(1, QStringLiteral("Журнал проведения витаминизации третьих и сладких блюд"), true);
    sheet.merge({w.row, 1, w.row, lastCol});
    sheet.setHorizontalAlignment(CellRange::cell(w.row, 1), HAlign::Center);
    sheet.setFontSize(CellRange::cell(w.row, 1), QStringLiteral("12"));
    ++w.row;
    if (list.periodStart.isValid() && list.periodEnd.isValid()) {
        w.text(1, QStringLiteral("за период с ") + list.periodStart.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" по ") +
                      list.periodEnd.toString(QStringLiteral("dd.MM.yyyy")));
        sheet.merge({w.row, 1, w.row, lastCol});
        sheet.setHorizontalAlignment(CellRange::cell(w.row, 1), HAlign::Center);
    }
    w.row += 2;
    const int top = w.row;
    const QStringList captions{QStringLiteral("Дата"), QStringLiteral("Наименование витаминного препарата"), QStringLiteral("Наименование блюда"),
                               QStringLiteral("Количество питающихся"), QStringLiteral("Количество внесенного витаминного препарата на одного, мг"),
                               QStringLiteral("Общее количество внесенного витаминного препарата, г"),
                               QStringLiteral("Время внесения препарата или приготовления витаминизированного блюда"),
                               QStringLiteral("Время приема блюда"), QStringLiteral("Примечание"), QStringLiteral("Подпись ответственного")};
    for (int i = 0; i < captions.size(); ++i)
        w.text(1 + i, captions[i]);
    sheet.setRowHeight(top, top, 80);
    w.headerStyle(top, lastCol);
    book.setPrintTitleRows(book.activeSheetIndex(), top, top);
    ++w.row;
    int printed = 0;
    for (const ListPrintRow& row : list.master) {
        // cells[1] is the date column; cells[0] the list's own sort text.
        const QDate date = QDate::fromString(row.subItem(1).trimmed(), QStringLiteral("dd.MM.yyyy"));
        if (date.isValid())
            sheet.setDate(w.row, 1, date);
        else
            w.text(1, row.subItem(1));
        for (int k = 2; k <= 9; ++k)
            WriteCellByValueRule(sheet, w.row, k, k == 2 ? preparations.value(row.subItem(2).trimmed(), row.subItem(2)) : row.subItem(k));
        // The total is what the entry holds (what the menu-requirements issued); the dose of one eater is
        // that total shared among the eaters, in milligrams, where a few milligrams are not rounded away.
        const std::optional<double> eaters = db::JetValue::textToNumber(row.subItem(4).trimmed());
        const std::optional<double> dose = db::JetValue::textToNumber(row.subItem(5).trimmed());
        const std::optional<double> total = db::JetValue::textToNumber(row.subItem(6).trimmed());
        if (eaters && *eaters > 0 && total)
            sheet.setNumber(w.row, 5, db::JetValue::roundHalfEven(*total / *eaters * 1000, 3));
        else if (dose)
            sheet.setNumber(w.row, 5, db::JetValue::roundHalfEven(*dose * 1000, 3));
        sheet.setNumberFormat(CellRange::cell(w.row, 1), QStringLiteral("dd.mm.yyyy"));
        sheet.setNumberFormat(CellRange::cell(w.row, 4), QStringLiteral("0"));
        sheet.setNumberFormat(CellRange::cell(w.row, 5), QStringLiteral("0.0##"));
        sheet.setNumberFormat(CellRange::cell(w.row, 6), QStringLiteral("0.000"));
        sheet.setWrapText({w.row, 2, w.row, 3}, true);
        sheet.setWrapText(CellRange::cell(w.row, 9), true);
        // Wrapped names get the lines they need: the office suite keeps a row's height as the file says.
        int lines = 1;
        for (const int k : {2, 3, 9})
            lines = std::max(lines, 1 + static_cast<int>(sheet.text(w.row, k).size() / std::max(1.0, sheet.columnWidth(k) - 2)));
        sheet.setRowHeight(w.row, w.row, 13.0 * lines + 2);
        ++w.row;
        ++printed;
    }
    if (w.row > top + 1)
        sheet.setBorders({top, 1, w.row - 1, lastCol}, QStringLiteral("thin"), QStringLiteral("thin"));
    else
        sheet.setBorders({top, 1, top, lastCol}, QStringLiteral("thin"), QStringLiteral("thin"));
    return printed;
}

void PrintVitaminisationJournal(ListWindow& window)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    if (!QFileInfo::exists(PrintTemplatePath(kVitaminJournalTemplate)) &&
        !AskPrintWithoutTemplate(QStringLiteral("журнала "), kVitaminJournalTemplate))
        return;
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы журнала."));
    const ListPrintSnapshot list = TakeListPrintSnapshot(window);
    std::unique_ptr<Workbook> book = openOrEmpty(kVitaminJournalTemplate);
    FillVitaminisationJournal(*book, list, organisationName(*database), VitaminPreparationNames(*database));
    QString base = QStringLiteral("Журнал проведения витаминизации");
    if (list.periodStart.isValid() && list.periodEnd.isValid())
        base += QStringLiteral(" с ") + list.periodStart.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" по ") +
                list.periodEnd.toString(QStringLiteral("dd.MM.yyyy"));
    savePaper(*book, base, QStringLiteral("журнала "));
}
