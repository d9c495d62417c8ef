#include "printing/lists/KitchenCardPrints.h"
#include "printing/lists/KitchenCardParts.h"
#include "nutrition/SeasonalLosses.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "dialogs/RecordDialogEntry.h"
#include "logic/lists/ListQueryBuilder.h"
#include "logic/planning/InstitutionKind.h"
#include "logic/lists/ListWindow.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/PrintOutput.h"
#include "logic/forms/Requisites.h"
#include "platform/sheet/SheetPageSetup.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <array>
#include <optional>

using namespace kitchencards;

namespace {

const QString kTechCardTemplate = QStringLiteral("Технологическая карта.xlsx");
const QString kKilograms = paper::kThousandths;
const int kFirstBasisCol = 3;  // A №, B product, then two columns a basis (per 100 g, each output)
// The widths of the tech card's columns. With more than two eater types the products' names wrap in B
// and the figures stand in narrow columns, so that a school's eater types are printed on one landscape
// page at a readable size.
const double kCardNumberWidth = 4;
const double kCardNameWidth = 30, kCardNarrowNameWidth = 22;
const double kCardFigureWidth = 10, kCardNarrowFigureWidth = 7;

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

// One pair of columns of the recipe (gross and net) and one row of the composition: per 100 g or per
// the portion of an eater type.
struct Basis {
    QString caption;     // over the recipe's pair of columns
    QString output;      // the output's grams as stated
    QString label;       // naming the composition's row
    double share = 1;    // of the figures per 100 g
    bool per100 = false;
};

QList<Basis> basesOf(const QList<Portion>& portions, TechCardBasis basis)
{
    QList<Basis> bases;
    if (basis != TechCardBasis::Outputs || portions.isEmpty())
        bases.append({QStringLiteral("Расход на 100 г, г"), QStringLiteral("100"), QStringLiteral("100 г"), 1.0, true});
    if (basis != TechCardBasis::Per100)
        for (const Portion& p : portions)
            bases.append({QStringLiteral("Расход на 1 порцию ") + p.eaterType + QStringLiteral(" (выход ") + p.outputText + QStringLiteral(" г), г"),
                          p.outputText, p.eaterType + QStringLiteral(", ") + p.outputText + QStringLiteral(" г"), p.grams / 100.0, false});
    return bases;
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

// The last column of a tech card's table that `bases` pairs of columns give it.
int techCardTableEnd(qsizetype bases)
{
    return std::max(kFirstBasisCol + 2 * static_cast<int>(bases) - 1, 8);
}

// The columns of a tech card that stand whole on a page: the names with the first pair of figures, then
// each further pair.
QList<int> techCardGroups(int tableEnd)
{
    QList<int> ends{kFirstBasisCol + 1};
    for (int c = kFirstBasisCol + 3; c <= tableEnd; c += 2)
        ends << c;
    return ends;
}

// The last column of the card's first page: the approval, the title and the texts of the card stand
// within it.
int techCardFirstPageEnd(const Worksheet& sheet, int tableEnd)
{
    return std::max(paper::firstPageEnd(sheet, techCardGroups(tableEnd)), std::min(tableEnd, 8));
}

// A thin empty row between the parts of a tech card: a card of many vitamins' losses stays on its page.
void thinGap(CardWriter& w)
{
    w.sheet().setRowHeight(w.row, w.row, 2.5);
    ++w.row;
}

// A text over columns first..last of the row, wrapped at their width, the row as high as its lines need.
void textOver(CardWriter& w, int first, int last, const QString& text, bool bold = false)
{
    double width = 0;
    for (int c = first; c <= last; ++c)
        width += w.sheet().columnWidth(c);
    w.text(first, text, bold);
    w.sheet().merge({w.row, first, w.row, last});
    w.sheet().setWrapText(CellRange::cell(w.row, first), true);
    w.sheet().setVerticalAlignment(CellRange::cell(w.row, first), VAlign::Top);
    // A bold letter takes a little more than a width unit.
    w.sheet().setRowHeight(w.row, w.row, std::min(409.0, 13.0 * paper::wrappedLines(text, bold ? width * 0.9 : width) + 2));
}

// Where a card's tables stand: the recipe's head and last row, each block of the composition table (its
// head, with the table's title over the first, to its last row).
struct CardTables {
    int nameRow = 0;   // the dish's name, over every page of the card
    int recipeHead = 0, recipeEnd = 0;
    int totalsHead = 0, totalsEnd = 0;   // the total use with the nested dishes, where printed
    QList<std::pair<int, int>> blocks;
};

// Writes one card from row w.row on; `tables` gets where its tables stand.
void writeTechCard(CardWriter& w, db::Database& database, long long cardId, const QString& organisation, const QString& executive,
                   const TechCardForm& form, bool across, CardTables& tables)
{
    const CardHead head = readHead(database, cardId);
    if (!head.found)
        return;
    const QList<Basis> bases = basesOf(readPortions(database, cardId, form.school ? 1 : 0), form.basis);
    // The texts over the whole card stand within its first page.
    const int lastCol = techCardFirstPageEnd(w.sheet(), techCardTableEnd(bases.size()));
    double textWidth = 0;
    for (int c = 1; c <= lastCol; ++c)
        textWidth += w.sheet().columnWidth(c);
    const double charsPerLine = std::max(20.0, textWidth * 0.9);

    // A card laid on pages across repeats its first two columns (the products' names) on every page
    // across: the organisation's and the dish's names stand in them, wrapped, so that every page carries
    // them whole, and the other texts over the card start right of them, where no page cuts them.
    const int textCol = across ? kFirstBasisCol : 1;
    const auto textLine = [&](const QString& text) {
        if (across)
            textOver(w, textCol, lastCol, text);
        else
            w.paragraph(text, lastCol, charsPerLine);
    };
    writeApproval(w, database, lastCol, organisation, across ? kFirstBasisCol - 1 : 0);
    w.text(textCol, QStringLiteral("Технологическая карта № ") + (head.number.isEmpty() ? QString::number(cardId) : head.number), true);
    w.sheet().merge({w.row, textCol, w.row, lastCol});
    w.sheet().setHorizontalAlignment(CellRange::cell(w.row, textCol), HAlign::Center);
    w.sheet().setFontSize(CellRange::cell(w.row, textCol), QStringLiteral("12"));
    ++w.row;
    // The form's line wraps only where the card is too narrow for it.
    if (const QString line = formLine(form); across || line.size() > charsPerLine) {
        textLine(line);
    } else {
        w.text(1, line);
        w.sheet().merge({w.row, 1, w.row, lastCol});
    }
    w.sheet().setHorizontalAlignment(CellRange::cell(w.row, textCol), HAlign::Center);
    ++w.row;
    if (across) {
        textOver(w, 1, kFirstBasisCol - 1, QStringLiteral("Наименование блюда: ") + head.name, true);
    } else {
        w.text(1, QStringLiteral("Наименование блюда: ") + head.name, true);
        w.sheet().merge({w.row, 1, w.row, lastCol});
    }
    tables.nameRow = w.row;
    ++w.row;
    QString source = QStringLiteral("Номер рецептуры: ") + (head.recipeNumber.isEmpty() ? QStringLiteral("—") : head.recipeNumber);
    if (!head.collection.isEmpty())
        source += QStringLiteral("; сборник рецептур: ") + head.collection;
    textLine(source);
    ++w.row;
    if (!form.planMenu.isEmpty()) {
        textLine(QStringLiteral("План-меню: ") + form.planMenu);
        ++w.row;
    }
    thinGap(w);

    // The recipe.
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
    const int tableLast = kFirstBasisCol + 2 * static_cast<int>(bases.size()) - 1;
    // A table's head: the number, the name and the captions of the pairs over gross and net.
    const auto tableHead = [&](const QString& nameCaption) {
        const int top = w.row;
        w.text(1, QStringLiteral("№"));
        w.text(2, nameCaption);
        // The captions wrap over their pair of narrow columns; the row takes the lines the longest needs.
        // A width unit holds somewhat more than a letter of the caption's type.
        const auto pairWidth = [&](int c) { return 1.2 * (w.sheet().columnWidth(c) + w.sheet().columnWidth(c + 1)); };
        int captionLines = 1;
        for (int i = 0; i < bases.size(); ++i) {
            const int c = kFirstBasisCol + 2 * i;
            w.text(c, bases[i].caption);
            w.sheet().merge({top, c, top, c + 1});
            captionLines = std::max(captionLines, paper::wrappedLines(bases[i].caption, pairWidth(c)));
        }
        ++w.row;
        for (int c = kFirstBasisCol; c < tableLast; c += 2) {
            w.text(c, QStringLiteral("брутто"));
            w.text(c + 1, QStringLiteral("нетто"));
        }
        w.sheet().merge({top, 1, top + 1, 1});
        w.sheet().merge({top, 2, top + 1, 2});
        w.sheet().setRowHeight(top, top, std::max(27.0, 12.75 * captionLines + 1.5));
        w.headerStyle(top, tableLast);
        ++w.row;
        return top;
    };
    // A line's figures in every pair; a nested dish states its net weight only.
    const auto figures = [&](const RecipeLine& line) {
        for (int i = 0; i < bases.size(); ++i) {
            const int c = kFirstBasisCol + 2 * i;
            if (!line.dish)
                w.grams(c, gross(line, line.gross * bases[i].share));
            w.grams(c + 1, line.net * bases[i].share);
        }
    };
    const int top = tableHead(QStringLiteral("Наименование продукта"));
    int n = 0;
    for (const RecipeLine& line : lines) {
        if (line.depth > 0 && !form.nestedRecipes)
            continue;
        if (line.depth == 0 && !line.comment && !line.variant)
            w.number(1, ++n, QStringLiteral("0"));
        const QString name = QString(line.depth * 3, QLatin1Char(' ')) + line.name;
        w.text(2, name, line.dish);
        w.fitRow({{2, name}});
        if (!line.comment)
            figures(line);
        ++w.row;
    }
    w.text(2, QStringLiteral("Выход, г"), true);
    for (int i = 0; i < bases.size(); ++i) {
        if (bases[i].per100)
            w.number(kFirstBasisCol + 2 * i + 1, 100, QStringLiteral("0"));
        // An output of one figure is a number; one of parts ("150/50") is stated as it is.
        else if (const std::optional<double> grams = db::JetValue::textToNumber(bases[i].output.trimmed()))
            w.number(kFirstBasisCol + 2 * i + 1, *grams, paper::quantityFormat(std::min(3, paper::decimalsShown(*grams))));
        else
            w.text(kFirstBasisCol + 2 * i + 1, bases[i].output);
    }
    w.frame(top, tableLast);
    tables.recipeHead = top;
    tables.recipeEnd = w.row;
    ++w.row;
    // The total use of each product with the nested dishes' products counted in, where the card has
    // nested dishes: the products in the order they first appear, a replacement ("или") not counted.
    const bool nested = std::any_of(lines.begin(), lines.end(), [](const RecipeLine& l) { return l.depth > 0; });
    if (form.totalWithNested && nested) {
        QList<RecipeLine> totals;
        for (const RecipeLine& line : lines) {
            if (line.comment || line.dish || line.variant || line.productId <= 0)
                continue;
            auto same = std::find_if(totals.begin(), totals.end(), [&](const RecipeLine& t) { return t.productId == line.productId; });
            if (same == totals.end()) {
                RecipeLine t = line;
                t.depth = 0;
                t.name = line.name.trimmed();
                totals.append(t);
            } else {
                same->gross += line.gross;
                same->net += line.net;
            }
        }
        thinGap(w);
        w.text(1, QStringLiteral("Общий расход продуктов на блюдо с учетом вложенных блюд"), true);
        w.sheet().merge({w.row, 1, w.row, lastCol});
        ++w.row;
        const int totalTop = tableHead(QStringLiteral("Наименование продукта"));
        int k = 0;
        for (const RecipeLine& t : totals) {
            w.number(1, ++k, QStringLiteral("0"));
            w.text(2, t.name);
            w.fitRow({{2, t.name}});
            figures(t);
            ++w.row;
        }
        w.frame(totalTop, tableLast);
        tables.totalsHead = totalTop;
        tables.totalsEnd = w.row;
        ++w.row;
    }
    // A recipe wider than a page is printed on its pages across before the rest of the card, which opens
    // the next band of pages with the organisation's and the card's names.
    if (across) {
        w.sheet().addPageBreakAfter(tables.recipeEnd);
        if (!organisation.isEmpty()) {
            textOver(w, 1, lastCol, organisation);
            ++w.row;
        }
        textOver(w, 1, lastCol,
                 QStringLiteral("Технологическая карта № ") + (head.number.isEmpty() ? QString::number(cardId) : head.number) + QStringLiteral(" «") +
                     head.name + QStringLiteral("» (продолжение)"),
                 true);
        ++w.row;
    }
    thinGap(w);

    // The chemical composition per 100 g and per portion; the forms of the older rules without the
    // vitamins and minerals.
    const QList<VitaminValue> vitamins = form.variant == TechCardVariant::Older ? QList<VitaminValue>() : readVitamins(database, cardId);
    const int titleRow = w.row;
    w.text(1, QStringLiteral("Химический состав и энергетическая ценность"), true);
    w.sheet().merge({w.row, 1, w.row, lastCol});
    ++w.row;
    const int chemTop = w.row;
    QStringList captions{QStringLiteral("Белки, г"), QStringLiteral("Жиры, г"), QStringLiteral("Углеводы, г"), QStringLiteral("Энерг. ценн., ккал")};
    // The heat losses the card holds, each figure as stored, all in one line under the card: the
    // nutrients', then each vitamin's and mineral's (the form of the older rules states none).
    QList<std::pair<QString, QString>> heatLosses;
    if (form.variant == TechCardVariant::Sanpin2020)
        for (const auto& [what, loss] : readLosses(database, cardId))
            heatLosses.append({what, loss ? formatSheetNumber(*loss, 6) : QStringLiteral("—")});
    for (const VitaminValue& v : vitamins)
        captions << v.name + QStringLiteral(", мг");
    // The composition table runs from column B: the output, then one column a value, as many rows as needed.
    const int perRow = std::max(1, lastCol - 2);
    const std::array<double, 4> nutrients = nutrientsPer100(head, cardId);
    const std::array<double, 4> stored{head.protein, head.fat, head.carbohydrates, head.energy};
    QList<std::pair<QString, double>> per100{{captions[0], nutrients[0]}, {captions[1], nutrients[1]}, {captions[2], nutrients[2]}, {captions[3], nutrients[3]}};
    for (int i = 0; i < vitamins.size(); ++i)
        per100.append({captions[4 + i], vitamins[i].per100});
    for (int start = 0; start < per100.size(); start += perRow) {
        const int headRow = w.row;
        // The outputs are named over columns A and B.
        w.text(1, QStringLiteral("Выход"));
        w.sheet().merge({headRow, 1, headRow, 2});
        // The head is as tall as its longest caption wrapped in its column.
        int captionLines = 1;
        for (int k = start; k < std::min<int>(start + perRow, per100.size()); ++k) {
            w.text(3 + k - start, per100[k].first);
            captionLines = std::max(captionLines, paper::wrappedLines(per100[k].first, w.sheet().columnWidth(3 + k - start)));
        }
        w.sheet().setRowHeight(headRow, headRow, std::max(15.0, 12.75 * captionLines + 2.5));
        w.headerStyle(headRow, 2 + std::min<int>(perRow, per100.size() - start));
        ++w.row;
        for (const Basis& b : bases) {
            const QString& label = b.label;
            const double grams = 100.0 * b.share;
            w.text(1, label);
            w.sheet().merge({w.row, 1, w.row, 2});
            if (const int lines = paper::wrappedLines(label, w.sheet().columnWidth(1) + w.sheet().columnWidth(2)); lines > 1) {
                w.sheet().setWrapText(CellRange::cell(w.row, 1), true);
                w.sheet().setRowHeight(w.row, w.row, 12.75 * lines + 2.5);
            }
            // The vitamins and minerals (after the four nutrients) to their own precision. The nutrients of
            // 100 g are the card's as it stores them; another portion's are worked out from the unrounded
            // composition and rounded once, on the paper.
            for (int k = start; k < std::min<int>(start + perRow, per100.size()); ++k) {
                const double value = (b.per100 || grams == 100.0) && k < 4 ? stored[static_cast<size_t>(k)] : per100[k].second * grams / 100.0;
                w.number(3 + k - start, value, k < 4 ? paper::kHundredths : vitaminFormat(value));
            }
            ++w.row;
        }
        --w.row;
        w.sheet().setBorders({headRow, 1, w.row, 2 + std::min<int>(perRow, per100.size() - start)}, QStringLiteral("thin"), QStringLiteral("thin"));
        // The first block goes with the table's title.
        tables.blocks.append({start == 0 ? titleRow : headRow, w.row});
        ++w.row;
        thinGap(w);
    }
    (void)chemTop;

    w.paragraph(QStringLiteral("Технология приготовления: ") + (head.technology.isEmpty() ? QStringLiteral("—") : head.technology), lastCol,
                charsPerLine);
    ++w.row;
    thinGap(w);
    w.paragraph(QStringLiteral("Органолептическая оценка: ") + (head.organoleptic.isEmpty() ? QStringLiteral("—") : head.organoleptic), lastCol,
                charsPerLine);
    ++w.row;
    thinGap(w);
    if (form.variant == TechCardVariant::Sanpin2020) {
        QStringList figures;
        for (const auto& [what, figure] : heatLosses)
            figures << what + QLatin1Char(' ') + figure;
        const QString lossLine = QStringLiteral("Потери при тепловой обработке, %: ") + figures.join(QStringLiteral(", "));
        w.wrappedLine(lossLine, lastCol);
        ++w.row;
        thinGap(w);
    }
    if (const QString statement = SeasonalGrossStatement(grossDate); !statement.isEmpty()) {
        w.paragraph(statement, lastCol, charsPerLine);
        ++w.row;
        thinGap(w);
    }
    // The responsible executive the organisation's card names, a line for the signature where it names none.
    w.text(1, paper::signatureLine(QStringLiteral("Ответственный исполнитель:"), executive));
    w.sheet().merge({w.row, 1, w.row, lastCol});
    ++w.row;
}

// A card longer than a page keeps its tables' heads with their rows where the pages end: the recipe's
// head stands with its first lines and opens again a page the recipe runs on to, each block of the
// composition table stands whole on one page. A card the page holds is left to the office suite, whose
// page holds a little more than the rows' heights say: pages ended on an estimate would push its last
// lines on to a page of their own.
void keepTablesWithTheirHeads(Worksheet& sheet, int first, int last, const CardTables& tables, int lastCol)
{
    const SheetPageSetup page = sheet.pageSetup().value_or(SheetPageSetup{});
    const double width = sheet.widthInPoints(lastCol);
    const double body = page.printableHeight() / (page.fitToWidth && width > page.printableWidth() ? page.printableWidth() / width : 1.0);
    double height = 0;
    for (int r = first; r <= last; ++r)
        height += sheet.rowHeight(r);
    if (height <= body)
        return;
    // A page the card runs on to opens with the dish's name (and, inside the recipe, with its head).
    if (tables.nameRow > 0)
        sheet.repeatHead(tables.nameRow, tables.nameRow, last);
    if (tables.recipeHead > 0)
        sheet.repeatHead(tables.recipeHead, tables.recipeHead + 1, tables.recipeEnd);
    if (tables.totalsHead > 0)
        sheet.repeatHead(tables.totalsHead, tables.totalsHead + 1, tables.totalsEnd);
    for (const auto& [from, to] : tables.blocks)
        sheet.keepTogether(from, to);
}

// Every card the list shows under any of its categories of dishes, for its institution kind, in the
// order of the categories.
QList<long long> everyCardOfTheList(ListWindow& window, db::Database& database)
{
    QList<long long> ids;
    for (const auto& [text, category] : window.filterItems(0)) {
        const std::optional<MasterStatement> statement =
            MasterListStatement(window.ownWindowCode(), ListQueryInputs{category, window.filterKey(1)});
        if (!statement)
            continue;
        for (auto rs = database.openRecordset(statement->sql, db::RecordsetType::Snapshot, statement->params); !rs->eof(); rs->moveNext())
            if (const long long id = rs->value(QStringLiteral("id")).toLongLong(); id > 0 && !ids.contains(id))
                ids.append(id);
    }
    return ids;
}

// The cards the print options choose: the selected rows of the list (the current one where none is
// selected), every row of the list (the cards of its category), or every card of the list's institution
// kind. Empty when nothing is selected.
QList<long long> cardsToPrint(ListWindow& window, db::Database& database, const TechCardPrintChoices& choices)
{
    if (choices.range == 2)
        return everyRowId(window.masterList());
    if (choices.range == 3)
        return everyCardOfTheList(window, database);
    QList<long long> ids = window.selectedIds(ListWindow::Which::Master);
    ids.removeIf([](long long id) { return id <= 0; });
    if (ids.isEmpty())
        if (const long long id = window.selectedId(ListWindow::Which::Master); id > 0)
            ids.append(id);
    return ids;
}

}  // namespace

TechCardPrintChoices ReadTechCardPrintChoices(db::Database& database)
{
    TechCardPrintChoices choices;
    auto inf = database.openRecordset(QStringLiteral("select * from inf where idlu=1;"), db::RecordsetType::Snapshot);
    if (inf->eof())
        return choices;
    const int range = inf->value(QStringLiteral("allPrint")).toInt();
    choices.range = range >= 1 && range <= 3 ? range : 1;
    choices.basis = inf->value(QStringLiteral("out")).toInt() == 2 ? TechCardBasis::Outputs : TechCardBasis::Per100;
    choices.nestedRecipes = inf->value(QStringLiteral("vloj")).toInt() != 0;
    choices.totalWithNested = inf->value(QStringLiteral("genVloj")).toInt() != 0;
    return choices;
}

std::optional<TechCardPrintChoices> AskTechCardPrintChoices(bool fromPlanMenu, int presetRange)
{
    db::Database* database = currentDatabase();
    if (!database)
        return std::nullopt;
    AppState& s = appState();
    s.cardPrintFromPlanMenu = fromPlanMenu;
    const bool chosen = ShowPrintOptions(KindPrintOptions, presetRange);
    s.cardPrintFromPlanMenu = false;
    if (!chosen)
        return std::nullopt;
    return ReadTechCardPrintChoices(*database);
}

void ApplyTechCardPrintChoices(TechCardForm& form, const TechCardPrintChoices& choices)
{
    form.basis = choices.basis;
    form.nestedRecipes = choices.nestedRecipes;
    form.totalWithNested = choices.totalWithNested;
}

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
    const QString executive = paper::LoadRequisites(database).executive;
    // The widest card's pairs of figures set the columns; more than three pairs narrow them.
    int widest = 0;
    for (long long id : cardIds)
        widest = std::max<int>(widest, basesOf(readPortions(database, id, form.school ? 1 : 0), form.basis).size() - 1);
    const int tableEnd = techCardTableEnd(widest + 1);
    sheet.setColumnWidth(1, 1, kCardNumberWidth);
    sheet.setColumnWidth(2, 2, widest > 2 ? kCardNarrowNameWidth : kCardNameWidth);
    sheet.setColumnWidth(3, tableEnd, widest > 2 ? kCardNarrowFigureWidth : kCardFigureWidth);
    // Whether the recipes run on to pages across (as breakAcross lays them out below).
    const QList<int> groups = techCardGroups(tableEnd);
    const bool across = paper::firstPageEnd(sheet, groups) < groups.last();
    CardWriter w(sheet, roundingDigits);
    struct WrittenCard {
        long long id = 0;
        int first = 0, last = 0;
        CardTables tables;
    };
    QList<WrittenCard> written;
    for (long long id : cardIds) {
        WrittenCard card;
        card.id = id;
        card.first = w.row;
        writeTechCard(w, database, id, organisation, executive, form, across, card.tables);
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
    if (paper::breakAcross(book, sheet, 2, groups)) {
        // The pages across a recipe come one after another, before the composition, the texts and the
        // signature below it: each band of pages down is printed across before the next.
        SheetPageSetup page = sheet.pageSetup().value_or(SheetPageSetup{});
        page.acrossThenDown = true;
        sheet.setPageSetup(page);
    }
    for (const WrittenCard& card : written)
        keepTablesWithTheirHeads(sheet, card.first, card.last, card.tables, techCardFirstPageEnd(sheet, tableEnd));
    // Every page of a card printed alone says which card it belongs to. A page's foot holds at most 255
    // characters in the workbook format: a name longer than a foot has room for is cut short there.
    if (written.size() == 1) {
        const long long id = written.first().id;
        const CardHead head = readHead(database, id);
        const QString name = head.name.size() > 180 ? head.name.left(179) + QChar(0x2026) : head.name;
        paper::nameEachPage(sheet, QStringLiteral("Технологическая карта № ") + (head.number.isEmpty() ? QString::number(id) : head.number) +
                                       QStringLiteral(" «") + name + QStringLiteral("»"));
    }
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
    const std::optional<TechCardPrintChoices> choices = AskTechCardPrintChoices(false);
    if (!choices)
        return;
    const QList<long long> ids = cardsToPrint(window, *database, *choices);
    if (ids.isEmpty()) {
        Messages::warning(QStringLiteral("Не выбраны технологические карты для печати."));
        return;
    }
    // The institution kind of the list's filter (0 a kindergarten; without a choice the database's own)
    // and the legal act in force for it.
    const bool school = window.filterKey(1).value_or(DatabaseInstitutionKind()) != 0;
    const int act = DbLookupValue(database, QStringLiteral("select * from INF"), school ? QStringLiteral("NewSanpinSCH") : QStringLiteral("NewSanpin")).toInt();
    TechCardForm form = TechCardFormFor(school, act);
    ApplyTechCardPrintChoices(form, *choices);
    PrintTechCardsOf(ids, form);
}

