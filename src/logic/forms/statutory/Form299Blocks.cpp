#include "logic/forms/statutory/Form299Blocks.h"

#include "logic/forms/menureq/MenuReqPrintSettings.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/JetValue.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/menureq/SignatureBlock.h"
#include "logic/forms/statutory/SheetSteps.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace statutory {

namespace {

const QString kProgress = QStringLiteral("Идет создание печатной формы меню-требования...");
const QString kMoneyFormat = QStringLiteral("#,##0.00");

// The organisation's caption and name on the head's first line, right of the approval.
constexpr int kInstitutionColumn299 = 13;
constexpr int kNameColumn299 = 15;

void status(const QString& suffix) { StatusReporter::current().setStatusText(kProgress + suffix); }

// A cell of the formula's own row, `by` columns right of the formula's cell (left when negative).
QString inRow(int by) { return QStringLiteral("RC[%1]").arg(by); }

// "=RC[a] +RC[b] ..." adding the cells of the formula's row in `columns`, seen from column `col`;
// empty for no columns.
QString rowSum(const std::vector<int>& columns, int col)
{
    QString f = QStringLiteral("=");
    for (int c : columns)
        f += inRow(c - col) + QStringLiteral(" +");
    f.chop(1);
    return f;
}

// The first rows of the rows under a product left at several prices, one for each price, as the product
// rows are laid out from s+26, two a row.
std::vector<int> PriceLineRows(const StatutorySnapshot& snap, int s)
{
    std::vector<int> rows;
    int k = 0;
    for (const StatProduct& p : snap.products) {
        ++k;
        if (p.isPriceLine)
            rows.push_back(s + 24 + 2 * k);
    }
    return rows;
}

bool IsPriceLineRow(const std::vector<int>& rows, int row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); }

bool LabelTypesByCode(const StatutorySnapshot& snap) { return TypesHaveCodes(snap.eaterTypes); }

QString TypeLabel(const StatutorySnapshot& snap, long long typeId, const QString& name) { return TypeLabel(snap.eaterTypes, typeId, name); }

// Packs the finished form: narrow figure columns, so that as many dish columns as the paper holds
// stand on each page, and rows as tall as a line of their fonts. `eaterRows` is the number of
// eater-type rows with their totals row; the rows left empty under them up to the table head shrink
// to a gap. The product rows run in pairs from `firstProduct` (for one eater, then for all of them).
void PackForm299(Worksheet& sheet, const StatutoryFonts& fonts, int s, int eaterRows, int lastColumn, int firstProduct,
                 int lastRow)
{
    sheet.setColumnWidth(1, 1, 0.5);
    sheet.setColumnWidth(2, 2, 1);
    sheet.setColumnWidth(3, 3, 3);
    sheet.setColumnWidth(4, 4, 9);
    sheet.setColumnWidth(5, 8, 4.5);
    sheet.setColumnWidth(9, lastColumn, 4.5);
    sheet.setColumnWidth(lastColumn - 1, lastColumn, 6.5);
    // The requisites and the eater types' lines as tall as a line of their type, as the products' are.
    for (int r : {1, 2, 4})
        sheet.setRowHeight(r, r, LineHeight(fonts.schrif));
    sheet.setRowHeight(7, 6 + eaterRows, LineHeight(fonts.schrif));
    if (7 + eaterRows <= s + 11)
        sheet.setRowHeight(7 + eaterRows, s + 11, 3);
    // The head's rows grow, when the form is saved, to what their dish and eater-type names need.
    const double line = LineHeight(fonts.schrif);
    sheet.setRowHeight(s + 12, lastRow, line);
    const double all = std::max({line, LineHeight(fonts.schrif1), LineHeight(fonts.schrif2)});
    for (int r = firstProduct; r < lastRow; r += 2) {
        if (fonts.perPortion) {
            sheet.setRowHeight(r + 1, r + 1, all);
        } else {
            sheet.setRowHeight(r, r + 1, all / 2);
        }
    }
    // The total under the products stands under the table's frame, its sum framed.
    sheet.setRowHeight(lastRow, lastRow, FramedLineHeight(fonts.schrif));
}

}  // namespace

StatutoryFonts ReadStatutoryFonts()
{
    using namespace menureqprint;
    StatutoryFonts f;
    f.schrif = Schrif();
    f.schrif1 = Schrif1();
    f.schrif2 = Schrif2();
    // The statutory forms set a whole day's products on a few pages: the bold quantities for all eaters
    // print no larger than the form's other figures, which the two lines of a product are sized for.
    for (QString* size : {&f.schrif1, &f.schrif2}) {
        bool ok = false, okBase = false;
        const double points = size->toDouble(&ok);
        const double base = f.schrif.toDouble(&okBase);
        if (ok && okBase && points > base)
            *size = f.schrif;
    }
    f.perPortion = printsOnePortion() != 0;
    f.dub = SwitchValue(PrintSettingKeys::dub);
    return f;
}

void WriteHeader299(Worksheet& sheet, const StatutorySnapshot& snap, const StatutoryFonts& fonts)
{
    SheetSteps x(sheet);
    const StatutoryOrganisation& o = snap.organisation;
    auto put = [&](int r, int c, const QVariant& v) {
        if (v.isValid() && !v.isNull())
            x.text(r, c, v.toString());
    };
    // The approval, the title, the requisites and the eater types stand right of the product columns
    // that every page repeats, whole within the first page's width: a page further right repeats only
    // the table head and the products' names, and no piece of these. The organisation and its
    // subdivision wrap in their areas; the taxpayer codes, the storekeeper, the date and the OKPO code
    // stand on one line under the title.
    // The organisation's line opens right after its caption, beside the approval, and takes the width
    // of the dishes' columns under it (closed up later within the first page): a long name wraps on a
    // line or two of the page's width rather than on many lines of a few narrow columns.
    const QString institution = sheet.text(1, 20);
    sheet.clearValue(1, 20);
    x.text(1, kInstitutionColumn299, institution);
    x.font(1, kInstitutionColumn299, fonts.schrif);
    x.font(1, kNameColumn299, fonts.schrif);
    x.font(2, 12, fonts.schrif);
    if (o.naim.isValid() && !o.naim.isNull())
        x.text(1, kNameColumn299, o.naim.toString().replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    const int lastDish = 8 + static_cast<int>(snap.dishColumns.size());
    x.merge(1, kNameColumn299, 1, std::max(lastDish, 27));
    x.wrap(1, kNameColumn299);
    // The approval: the head's signature line with the name, and the date to be written in.
    x.text(2, 12, ApprovalLine(menureqprint::SignatureName(o.famDir, o.imDir, o.otchDir)));
    x.font(2, 12, fonts.schrif);
    x.text(4, 18, menureqprint::SignatureName(o.famK, o.imK, o.otchK));
    x.font(4, 18, fonts.schrif);
    put(4, 26, o.okpo);
    x.font(4, 26, fonts.schrif);
    x.font(2, 24, fonts.schrif);
    put(2, 24, o.struktur);
    x.wrap(2, 24);
    put(4, 12, o.inn);
    x.font(4, 12, fonts.schrif);
    if (snap.date.isValid())
        sheet.setDate(4, 22, snap.date);
    // The date in the type of the requisites beside it, which their row is as tall as.
    x.font(4, 22, fonts.schrif);
    // The title reads as one line with its number and date, and says whether the quantities are gross
    // (what the store issues) or net (what the dishes take).
    x.text(kTitleRow299, kTitleColumn299,
           menureqprint::MenuRequirementTitle(QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ НА ВЫДАЧУ ПРОДУКТОВ ПИТАНИЯ"), snap.request.gross,
                                              snap.number.isNull() ? QString() : snap.number.toString(), snap.date));
}

EaterBlockResult WriteEaterBlock299(Worksheet& sheet, const StatutorySnapshot& snap, const StatutoryFonts& fonts)
{
    SheetSteps x(sheet);
    EaterBlockResult out;
    status(QStringLiteral("1%"));
    int r = 7;
    auto insertIfNeeded = [&] {
        if (r > 10) {
            sheet.insertRow(r);
            ++out.inserted;
        }
    };
    // The block's areas under their heads: the name, the code, the count, the planned and the actual
    // cost per person, the code over three of the narrow figure columns, the others over four; no column
    // stands without a head.
    const std::pair<int, int> name{9, 12}, codeArea{13, 15}, count{16, 19}, planned{20, 23}, actual{24, 27};
    const int code = codeArea.first;
    // Before the issue the cost per person is the day's planned cost, and its head says so.
    if (!snap.cover.issued())
        x.text(5, actual.first, QStringLiteral("Стоимость по меню на 1 чел., руб.") + menureqprint::NotIssuedMark());
    for (const StatEaterType& t : snap.eaterTypes) {
        status(QString());
        insertIfNeeded();
        x.merge(r, name.first, r, name.second);
        x.font(r, name.first, fonts.schrif);
        x.text(r, name.first, t.shortName);
        x.font(r, code, fonts.schrif);
        x.literal(r, code, t.code);
        x.merge(r, codeArea.first, r, codeArea.second);
        x.merge(r, count.first, r, count.second);
        x.font(r, count.first, fonts.schrif);
        x.number(r, count.first, t.count);
        x.merge(r, planned.first, r, planned.second);
        x.font(r, planned.first, fonts.schrif);
        x.number(r, planned.first, t.planned);
        sheet.setNumberFormat(CellRange::cell(r, planned.first), kMoneyFormat);
        status(QStringLiteral("3%"));
        x.merge(r, actual.first, r, actual.second);
        x.font(r, actual.first, fonts.schrif);
        x.number(r, actual.first, t.actual);
        sheet.setNumberFormat(CellRange::cell(r, actual.first), kMoneyFormat);
        ++r;
    }
    insertIfNeeded();
    for (auto [c1, c2] : {name, codeArea, count, planned, actual})
        x.merge(r, c1, r, c2);
    x.font(r, name.first, fonts.schrif);
    x.text(r, name.first, QStringLiteral("Всего"));
    // Only the eaters add up; a cost per person of one eater type added to another's means nothing.
    x.font(r, count.first, fonts.schrif);
    x.formula(r, count.first, QStringLiteral("=сумм(R7C%1:R%2C%3)").arg(count.first).arg(r - 1).arg(count.first + 1));
    x.frame(5, name.first, r, actual.second);
    out.totalsRow = r;
    out.nextRow = r + 1;
    return out;
}

int WriteDishColumns299(Worksheet& sheet, const StatutorySnapshot& snap, const StatutoryFonts& fonts, int s)
{
    SheetSteps x(sheet);
    const auto& cols = snap.dishColumns;
    const int n = static_cast<int>(cols.size());
    status(QStringLiteral("10%"));
    for (int i = 0; i < n; ++i) {
        const StatDishColumn& d = cols[static_cast<size_t>(i)];
        const int c = 9 + i;
        x.merge(s + 17, c, s + 19, c);
        x.literal(s + 17, c, TypeLabel(snap, d.typeId, d.typeShortName));
        x.bold(s + 17, c, false);
        x.font(s + 17, c, fonts.schrif);
        x.orient(s + 17, c, LabelTypesByCode(snap) ? 0 : 90);
        x.center(s + 17, c);
        x.runningNumber(s + 20, c);
        x.font(s + 20, c, fonts.schrif);
        x.center(s + 20, c);
        x.number(s + 21, c, d.output);
        x.font(s + 21, c, fonts.schrif);
        x.center(s + 21, c);
        if (d.eaterCount) {
            x.number(s + 22, c, db::JetValue::roundHalfEven(d.output * static_cast<double>(*d.eaterCount), 2));
            x.font(s + 22, c, fonts.schrif);
            x.center(s + 22, c);
        }
        x.number(s + 23, c, static_cast<double>(d.cardId));
        x.font(s + 23, c, fonts.schrif);
        x.center(s + 23, c);
        x.number(s + 25, c, static_cast<double>(d.typeId));
        x.font(s + 25, c, fonts.schrif);
        x.center(s + 25, c);
    }
    // Group headings over runs of one group, dish headings over runs of one dish within a group.
    int groupStart = 0;
    int dishStart = 0;
    for (int i = 1; i <= n; ++i) {
        const bool end = i == n;
        const bool groupChange = end || cols[static_cast<size_t>(i)].groupId != cols[static_cast<size_t>(groupStart)].groupId;
        const bool dishChange = groupChange || cols[static_cast<size_t>(i)].cardId != cols[static_cast<size_t>(dishStart)].cardId;
        if (groupChange) {
            const int c1 = 9 + groupStart;
            x.merge(s + 12, c1, s + 12, 8 + i);
            x.font(s + 12, c1, fonts.schrif);
            if (!end)
                x.orient(s + 12, c1, 0);
            x.center(s + 12, c1);
            x.text(s + 12, c1, cols[static_cast<size_t>(groupStart)].groupName);
            // A meal over two narrow columns is wider than they are.
            x.wrap(s + 12, c1);
            groupStart = i;
        }
        if (dishChange) {
            const int c1 = 9 + dishStart;
            x.merge(s + 13, c1, s + 16, 8 + i);
            x.bold(s + 13, c1);
            x.font(s + 13, c1, fonts.schrif);
            if (!end)
                x.orient(s + 13, c1, 0);
            x.center(s + 13, c1);
            // A dish over one or two eater types' columns is narrower than its name. Over one column, a
            // name with a word wider than the column's figures stands upright, so that the column keeps
            // the width of its figures and the page across its dishes.
            x.wrap(s + 13, c1);
            const QStringList words = cols[static_cast<size_t>(dishStart)].cardName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (c1 == 8 + i && std::any_of(words.cbegin(), words.cend(), [](const QString& w) { return w.size() > 6; }))
                x.orient(s + 13, c1, 90);
            x.text(s + 13, c1, cols[static_cast<size_t>(dishStart)].cardName);
            dishStart = i;
        }
    }
    if (n > 0) {
        x.frame(s + 12, 9, s + 22, 8 + n);
        x.frame(s + 20, 3, s + 20, 8 + n);
    }
    return 9 + n;
}

ChildColumnsResult WriteChildColumns299(Worksheet& sheet, const StatutorySnapshot& snap, const StatutoryFonts& fonts, int s,
                                        int F)
{
    SheetSteps x(sheet);
    auto numberCell = [&](int c) {
        x.runningNumber(s + 20, c);
        x.center(s + 20, c);
        x.font(s + 20, c, fonts.schrif);
        x.bold(s + 20, c);
    };
    auto typeCell = [&](int c, const StatEaterType& t, bool bold) {
        x.merge(s + 17, c, s + 19, c);
        x.literal(s + 17, c, TypeLabel(snap, t.id, t.shortName));
        x.center(s + 17, c);
        x.orient(s + 17, c, LabelTypesByCode(snap) ? 0 : 90);
        x.bold(s + 17, c, bold);
        x.font(s + 17, c, fonts.schrif);
    };
    x.font(s + 12, F, fonts.schrif);
    x.center(s + 12, F);
    x.text(s + 12, F, QStringLiteral("Выход на день (дети)"));
    x.wrap(s + 12, F);
    int c = F;
    status(QStringLiteral("15%"));
    for (const StatEaterType& t : snap.childTypes) {
        typeCell(c, t, false);
        numberCell(c);
        ++c;
    }
    if (c > F)
        x.merge(s + 12, F, s + 16, c - 1);
    ChildColumnsResult out;
    out.expenseColumn = c;
    x.merge(s + 12, c, s + 19, c);
    x.center(s + 12, c);
    x.font(s + 12, c, fonts.schrif);
    x.bold(s + 12, c);
    x.text(s + 12, c, QStringLiteral("Отпуск продуктов питания со склада (дети)"));
    x.wrap(s + 12, c);
    numberCell(c);
    ++c;
    // The corrections are written in by hand, a column for each children's eater type under one heading,
    // and their total beside them, which the actual issue adds to the store's expense.
    out.firstCorrectionColumn = c;
    x.font(s + 12, c, fonts.schrif);
    x.center(s + 12, c);
    x.bold(s + 12, c);
    x.text(s + 12, c, QStringLiteral("Снятие (-) добавление (+)"));
    x.wrap(s + 12, c);
    for (const StatEaterType& t : snap.childTypes) {
        typeCell(c, t, true);
        numberCell(c);
        ++c;
    }
    out.correctionTotalColumn = c;
    x.merge(s + 17, c, s + 19, c);
    x.literal(s + 17, c, QStringLiteral("Всего"));
    x.orient(s + 17, c, 90);
    x.center(s + 17, c);
    x.font(s + 17, c, fonts.schrif);
    x.bold(s + 17, c);
    numberCell(c);
    x.merge(s + 12, out.firstCorrectionColumn, s + 16, c);
    ++c;
    // Once issued at the batches' prices, a product's sum is what the expense's lines of it cost (its
    // total the expense's), beside what left the store, and the heading says so. Before the issue a net
    // form's sum is the net quantity beside it at the planned price, and its heading says that.
    const QString sum = !snap.request.gross && snap.pricesIssued ? kIssuedGrossSumHeading
                        : !snap.request.gross && !snap.cover.issued() ? QStringLiteral("Сумма") + kPlannedNetSumMark
                                                                      : QStringLiteral("Сумма");
    // What the children were given with the corrections: before the issue nothing was, and the column
    // holds what is to be issued.
    const QString given = snap.cover.issued()
                              ? QStringLiteral("Фактически выдано продуктов питания на детей с учетом снятия и добавления")
                              : QStringLiteral("Подлежит выдаче продуктов питания на детей с учетом снятия и добавления") +
                                    menureqprint::NotIssuedMark();
    for (const QString& heading : {given, QStringLiteral("Цена"), sum}) {
        x.merge(s + 12, c, s + 19, c);
        x.center(s + 12, c);
        x.font(s + 12, c, fonts.schrif);
        x.orient(s + 12, c, 0);
        x.bold(s + 12, c);
        x.text(s + 12, c, heading);
        x.wrap(s + 12, c);
        numberCell(c);
        ++c;
    }
    out.nextColumn = c;
    return out;
}

int WriteStaffColumns299(Worksheet& sheet, const StatutoryFonts& fonts, int s, int F, int D)
{
    SheetSteps x(sheet);
    const int L = D + 5;
    auto numberCell = [&](int c) {
        x.runningNumber(s + 20, c);
        x.font(s + 20, c, fonts.schrif);
        x.center(s + 20, c);
        x.bold(s + 20, c);
    };
    auto title = [&](int r1, int c1, int r2, int c2, const char* text, bool centred) {
        x.merge(r1, c1, r2, c2);
        if (centred)
            x.center(r1, c1);
        x.font(r1, c1, fonts.schrif);
        x.text(r1, c1, QString::fromUtf8(text));
        x.bold(r1, c1);
        x.wrap(r1, c1);
    };
    title(s + 12, D, s + 12, L, "Меню сотрудников", false);
    for (int r = s + 13; r <= s + 16; ++r)
        x.merge(r, D, r, L);
    title(s + 17, D, s + 19, D + 1, "выдано продуктов питания на сотрудников", false);
    numberCell(D);
    numberCell(D + 1);
    title(s + 17, D + 2, s + 17, D + 3, "снятие (-) добавление (+)", true);
    title(s + 18, D + 2, s + 19, D + 2, "на 1-го чел.", true);
    numberCell(D + 2);
    title(s + 18, D + 3, s + 19, D + 3, "всего", true);
    numberCell(D + 3);
    title(s + 17, D + 4, s + 19, D + 4, "фактически выдано продуктов питания на сотрудников с учетом снятия и добавления", true);
    numberCell(D + 4);
    title(s + 17, D + 5, s + 19, D + 5, "сумма", true);
    numberCell(D + 5);
    x.frame(s + 12, F, s + 20, L);
    x.frame(s + 20, F, s + 20, L);
    return L;
}

int WriteProductRows299(Worksheet& sheet, const StatutorySnapshot& snap, const StatutoryFonts& fonts, int s, int F, int X, int L)
{
    SheetSteps x(sheet);
    const int P = L - 7;
    const int Q = L - 6;
    sheet.setColumnWidth(L - 8, L - 6, 10);
    // Prices and sums are money: two decimals, thousands grouped.
    const QString amountFormat = kMoneyFormat;
    // Price times quantity in the product's row: one text for every product.
    const QString amount = QStringLiteral("=(%1*%2)").arg(inRow(P - Q), inRow(X - Q));
    const QString amountOfAll = QStringLiteral("=R[-1]C[%1]*%2").arg(QString::number(P - Q), inRow(X - Q));
    int k = 0;
    int number = 0;
    for (const StatProduct& p : snap.products) {
        ++k;
        const int r = s + 24 + 2 * k;
        x.merge(r, 1, r + 1, 1);
        x.font(r, 1, fonts.schrif);
        x.number(r, 1, static_cast<double>(p.id));
        x.merge(r, 4, r + 1, 7);
        x.font(r, 4, fonts.schrif);
        x.text(r, 4, p.isPriceLine ? QStringLiteral("   ") + p.name : p.name);
        x.wrap(r, 4);
        x.align(r, 4, HAlign::Left);
        x.merge(r, 8, r + 1, 8);
        x.center(r, 8);
        x.font(r, 8, fonts.schrif);
        x.text(r, 8, p.unit);
        x.merge(r, 3, r + 1, 3);
        x.center(r, 3);
        x.font(r, 3, fonts.schrif);
        if (!p.isPriceLine)
            x.number(r, 3, ++number);
        if (p.isPriceLine) {
            // One price of the product above: what left the store at it, the price and their product.
            const int all = fonts.perPortion ? r + 1 : r;
            x.number(all, L - 8, p.priceLine.quantity);
            x.font(all, L - 8, fonts.schrif2);
            x.align(all, L - 8, HAlign::Right);
            x.number(r, P, p.priceLine.price);
            sheet.setNumberFormat(CellRange::cell(r, P), paper::priceFormat(p.priceLine.price));
            x.number(all, Q, p.priceLine.sum);
            sheet.setNumberFormat(CellRange::cell(all, Q), menureqprint::LineSumFormat(p.priceLine));
        } else if (p.issuedPrices.size() == 1) {
            x.number(r, P, p.issuedPrices.front());
            sheet.setNumberFormat(CellRange::cell(r, P), paper::priceFormat(p.issuedPrices.front()));
        } else if (p.issuedPrices.empty()) {
            if (p.price.isValid() && !p.price.isNull())
                x.number(r, P, p.price.toDouble());
            sheet.setNumberFormat(CellRange::cell(r, P), kMoneyFormat);
        }
        x.font(r, P, fonts.schrif);
        x.font(r, Q, fonts.schrif);
        x.merge(r, P, r + 1, P);
        // Before the issue the sum is the children's part of the product's line of the day's planned cost,
        // as the issued form's is the children's part of what the expense gave. A net form's sum is its
        // net quantity's own, written once the quantity stands (CloseForm299).
        const bool planned = !snap.cover.issued() && p.price.isValid() && !p.price.isNull();
        const bool netPlanned = planned && !snap.request.gross;
        if (p.isPriceLine) {
            if (!fonts.perPortion)
                x.merge(r, Q, r + 1, Q);
            x.font(fonts.perPortion ? r + 1 : r, Q, fonts.schrif);
        } else if (!fonts.perPortion) {
            x.merge(r, Q, r + 1, Q);
            if (planned) {
                if (!netPlanned)
                    x.number(r, Q, snap.plannedChildrenSumOf(p.id));
            } else {
                x.formula(r, Q, amount);
            }
        } else {
            // The sum is the product's for all its eaters, on its second line; the first line (one eater)
            // has no sum: a figure there would be added into nothing and named nowhere.
            sheet.setNumberFormat(CellRange::cell(r + 1, Q), amountFormat);
            if (planned) {
                if (!netPlanned)
                    x.number(r + 1, Q, snap.plannedChildrenSumOf(p.id));
            } else {
                x.formula(r + 1, Q, amountOfAll);
            }
            x.font(r + 1, Q, fonts.schrif);
        }
        sheet.setNumberFormat(CellRange::cell(r, Q), amountFormat);
    }
    const int Z = s + 25 + 2 * k;
    if (!fonts.perPortion)
        for (int c = 9; c < F; ++c)
            for (int r = s + 26; r < Z; r += 2)
                x.merge(r, c, r + 1, c);
    if (k > 0) {
        x.frame(s + 26, 3, Z, 9);
        if (F > 9)
            x.frame(s + 26, 9, Z, F - 1);
    }
    x.frame(s + 21, F, s + 22, L);
    if (k > 0)
        x.frame(s + 26, F, Z, L);
    status(QStringLiteral("80%"));
    return Z;
}

void WriteQuantities299(Worksheet& sheet, const StatutorySnapshot& snap, const StatutoryFonts& fonts, int s, int F, int Z)
{
    SheetSteps x(sheet);
    QHash<long long, int> productRow;
    for (int r = s + 26; r <= Z; r += 2)
        if (const long long id = static_cast<long long>(sheet.value(r, 1).toNumber()); id > 0)
            productRow.insert(id, r);
    const std::vector<int> priceLines = PriceLineRows(snap, s);
    for (int i = 0; i < static_cast<int>(snap.dishColumns.size()) && 9 + i < F; ++i) {
        const int c = 9 + i;
        // Row by row, so that the saved file's formats come out in one order whatever the hash's.
        const QHash<long long, StatQuantity>& quantities = snap.dishColumns[static_cast<size_t>(i)].quantities;
        std::vector<std::pair<int, const StatQuantity*>> cells;
        for (auto it = quantities.cbegin(); it != quantities.cend(); ++it)
            if (const auto rowIt = productRow.constFind(it.key()); rowIt != productRow.constEnd())
                cells.emplace_back(*rowIt, &it.value());
        std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [r, quantity] : cells) {
            const StatQuantity& q = *quantity;
            const long long product = static_cast<long long>(sheet.value(r, 1).toNumber());
            x.font(r, c, fonts.schrif);
            if (!fonts.perPortion) {
                x.number(r, c, q.allEaters(snap.request.gross));
                x.bold(r, c);
                x.font(r, c, fonts.schrif1);
                x.align(r, c, HAlign::Right);
            } else {
                x.number(r, c, snap.perEater(product, q, snap.dishColumns[static_cast<size_t>(i)].eaterCount));
                x.number(r + 1, c, q.allEaters(snap.request.gross));
                x.align(r + 1, c, HAlign::Right);
                x.bold(r + 1, c);
                x.font(r + 1, c, fonts.schrif1);
                x.align(r, c, HAlign::Right);
            }
        }
    }
    const int step = fonts.perPortion ? 1 : 2;
    QHash<int, long long> productOfRow;
    for (auto it = productRow.cbegin(); it != productRow.cend(); ++it)
        productOfRow.insert(it.value(), it.key());
    int k = 0;
    for (const StatEaterType& t : snap.childTypes) {
        const int col = F + k++;
        std::vector<int> own;
        for (int cc = 9; cc < F; ++cc)
            if (static_cast<long long>(sheet.value(s + 25, cc).toNumber()) == t.id)
                own.push_back(cc);
        // The type's own dish columns of the product's row: one text for the whole column.
        const QString f = rowSum(own, col);
        for (int r = s + 26; r <= Z; r += step) {
            if (IsPriceLineRow(priceLines, r - (r - (s + 26)) % 2))
                continue;
            if (!fonts.perPortion) {
                x.merge(r, col, r + 1, col);
                x.font(r, col, fonts.schrif2);
            } else {
                x.font(r, col, r % 2 == 1 ? fonts.schrif2 : fonts.schrif);
            }
            // Issued, a type's quantity for all its eaters is what the expense gave it.
            const int first = r - (r - (s + 26)) % 2;
            const bool allEaters = !fonts.perPortion || r != first;
            if (snap.hasIssue && allEaters && productOfRow.contains(first))
                x.number(r, col, snap.issued.value({productOfRow.value(first), t.id}, 0.0));
            else
                x.formula(r, col, f);
            x.align(r, col, HAlign::Right);
        }
    }
}

void CloseForm299(Workbook& book, const StatutorySnapshot& snap, const StatutoryFonts& fonts, int s, int F, int L, int Z,
                  const std::function<void(Workbook&, int row)>& signatureBlock)
{
    Worksheet& sheet = *book.activeSheet();
    SheetSteps x(sheet);
    status(QStringLiteral("95%"));
    const int K = static_cast<int>(snap.childTypes.size());
    const int X = F + K;
    const int step = fonts.perPortion ? 1 : 2;
    std::vector<int> types;
    for (int c = F; c < X; ++c)
        types.push_back(c);
    const QString f = rowSum(types, X);
    const auto child = [&](long long type) {
        return std::any_of(snap.childTypes.cbegin(), snap.childTypes.cend(), [type](const StatEaterType& t) { return t.id == type; });
    };
    const std::vector<int> priceLines = PriceLineRows(snap, s);
    QHash<long long, const StatProduct*> productOf;
    for (const StatProduct& p : snap.products)
        if (!p.isPriceLine)
            productOf.insert(p.id, &p);
    for (int r = s + 26; r <= Z; r += step) {
        if (IsPriceLineRow(priceLines, r - (r - (s + 26)) % 2))
            continue;
        if (!fonts.perPortion) {
            x.merge(r, X, r + 1, X);
            x.font(r, X, fonts.schrif2);
        } else {
            x.font(r, X, r % 2 == 1 ? fonts.schrif2 : fonts.schrif);
        }
        // Issued, the store's expense for all eaters is what left the store for the children, net form
        // and gross alike: the net shares of the eater types beside it are what the dishes used of it.
        const int first = r - (r - (s + 26)) % 2;
        const long long product = static_cast<long long>(sheet.value(first, 1).toNumber());
        // One eater's grams of one type added to another's mean nothing: the store's expense is given for
        // all eaters only, each type's grams for one eater standing in its own column.
        if (fonts.perPortion && r == first)
            continue;
        if (snap.hasIssue && product > 0)
            x.number(r, X, db::JetValue::roundHalfEven(snap.issuedQuantityOf(product, child), 6));
        else
            x.formula(r, X, f);
        x.align(r, X, HAlign::Right);
    }
    // What was actually given the children: issued, what the expense gave all child types; before the
    // issue, the store's expense with the corrections.
    const int actual = L - 8;
    const int sumColumn = L - 6;
    const int corrections = X + K + 1;
    std::vector<int> correctionColumns;
    for (int c = X + 1; c < corrections; ++c)
        correctionColumns.push_back(c);
    // Before the issue, the children's planned sums that are not their quantity times the price.
    std::vector<std::pair<QString, menureqprint::PricedLine>> shares;
    for (int r = s + 26; r <= Z; r += step) {
        const int first = r - (r - (s + 26)) % 2;
        if ((fonts.perPortion && r == first) || IsPriceLineRow(priceLines, first))
            continue;
        // The corrections written in by hand add up in their total; with none written it shows nothing.
        if (!correctionColumns.empty()) {
            x.formula(r, corrections, rowSum(correctionColumns, corrections));
            sheet.setNumberFormat(CellRange::cell(r, corrections), QStringLiteral("0.000;-0.000;"));
            x.font(r, corrections, fonts.schrif);
            x.align(r, corrections, HAlign::Right);
        }
        const long long product = static_cast<long long>(sheet.value(first, 1).toNumber());
        if (snap.hasIssue && product > 0) {
            // What was actually given is what left the store, net form and gross alike.
            x.number(r, actual, db::JetValue::roundHalfEven(snap.issuedQuantityOf(product, child), 6));
            // The sum is what the issued quantities cost at their prices, a line for each price, so that the
            // form's total is the expense's.
            if (snap.pricesIssued) {
                double sum = 0;
                const StatProduct* p = productOf.value(product);
                if (p)
                    for (const menureqprint::PricedLine& l : p->priced)
                        sum += l.sum;
                x.number(r, sumColumn, sum);
                // A line whose sum is not its quantity times its price is marked for the note.
                if (p && p->priced.size() == 1)
                    sheet.setNumberFormat(CellRange::cell(r, sumColumn), menureqprint::LineSumFormat(p->priced.front()));
            }
        } else {
            x.formula(r, actual, QStringLiteral("=%1+%2").arg(inRow(X - actual), inRow(corrections - actual)));
            // Before the issue a net form prices the net quantity it prints: that quantity times the
            // planned price, to the kopeck.
            const StatProduct* p = productOf.value(product);
            if (!snap.request.gross && !snap.cover.issued() && p && p->price.isValid() && !p->price.isNull()) {
                const menureqprint::PricedLine line = snap.netLine(sheet.value(r, actual).toNumber(), p->price.toDouble());
                x.number(r, sumColumn, line.sum);
                sheet.setNumberFormat(CellRange::cell(r, sumColumn), menureqprint::LineSumFormat(line));
            } else if (!snap.cover.issued() && p && p->price.isValid() && !p->price.isNull()) {
                // The children's part of the product's planned sum: where the kopeck its sharing among the
                // eater types gave the staff (or took from them) keeps it from the quantity times the
                // price, the line is marked and noted.
                menureqprint::PricedLine line = snap.netLine(sheet.value(r, actual).toNumber(), p->price.toDouble());
                const double share = snap.plannedChildrenSumOf(p->id);
                line.noted = std::llround(share * 100) != std::llround(line.sum * 100);
                line.sum = share;
                sheet.setNumberFormat(CellRange::cell(r, sumColumn), menureqprint::LineSumFormat(line));
                if (line.noted)
                    shares.emplace_back(p->name, line);
            }
        }
        x.font(r, actual, fonts.schrif2);
        x.align(r, actual, HAlign::Right);
    }
    if (!fonts.perPortion)
        for (int r = s + 26; r < Z; r += 2)
            for (int c = F + 2; c <= L; ++c)
                x.merge(r, c, r + 1, c);
    sheet.deleteRows(s + 23, s + 25);
    for (int r = s + 23; r <= Z; ++r)
        sheet.clearValue(r, 1);
    // The total sum under the sums of the products: each product's sum for all its eaters.
    const int lastProduct = Z - 3;
    const int T = lastProduct + 1;
    const int Q = L - 6;
    QStringList notes;
    if (lastProduct >= s + 23) {
        // The rows of a product's prices are within its sum, not added again.
        QString total = QStringLiteral("=");
        for (int r = s + 23 + (fonts.perPortion ? 1 : 0); r <= lastProduct; r += 2)
            if (!IsPriceLineRow(priceLines, r - (fonts.perPortion ? 1 : 0) + 3))
                total += QStringLiteral("R%1C%2+").arg(r).arg(Q);
        total.chop(1);
        x.merge(T, 4, T, 8);
        x.text(T, 4, snap.cover.issued() ? QStringLiteral("Итого") : QStringLiteral("Итого") + menureqprint::NotIssuedMark());
        x.bold(T, 4);
        x.font(T, 4, fonts.schrif);
        // Under the total, beside the products' names that every page repeats (once the signatures' foot
        // has moved to the last page across): what a day not issued is costed at, and the kopeck a cost
        // per person times its eaters misses their cost by.
        if (!snap.cover.issued())
            notes << menureqprint::PlannedDayBasisLine(snap.planned) << snap.plannedNetNote(snap.childrenPlannedCost());
        notes << snap.perEaterNote(snap.eaterTypes);
        // A sum that took a kopeck of its price's rounding.
        std::vector<std::pair<QString, menureqprint::PricedLine>> noted = snap.notedLines();
        noted.insert(noted.end(), shares.begin(), shares.end());
        notes << menureqprint::KopeckNote(noted, snap.cover.issued());
        notes.removeAll(QString());
        x.formula(T, Q, total);
        sheet.setNumberFormat(CellRange::cell(T, Q), kMoneyFormat);
        x.bold(T, Q);
        x.font(T, Q, fonts.schrif);
        x.frame(T, Q, T, Q);
    }
    if (signatureBlock) {
        // The signatures follow the total: on their page the form's total sum stands again over them.
        if (lastProduct >= s + 23) {
            x.merge(Z - 1, 9, Z - 1, 18);
            x.text(Z - 1, 9, QStringLiteral("Итого по меню-требованию на сумму, руб.") +
                                 (snap.cover.issued() ? QString() : menureqprint::NotIssuedMark()));
            x.bold(Z - 1, 9);
            x.font(Z - 1, 9, fonts.schrif);
            x.align(Z - 1, 9, HAlign::Right);
            x.merge(Z - 1, 19, Z - 1, 22);
            x.formula(Z - 1, 19, QStringLiteral("=R%1C%2").arg(T).arg(Q));
            sheet.setNumberFormat(CellRange::cell(Z - 1, 19), kMoneyFormat);
            x.bold(Z - 1, 19);
            x.font(Z - 1, 19, fonts.schrif);
        }
        signatureBlock(book, Z);
        // The block's lines, as tall as the product rows' lines.
        sheet.setRowHeight(Z - 1, Z + 9, LineHeight(fonts.schrif));
    }
    // The staff columns are filled by hand; a day without staff eaters prints none.
    if (snap.staffTypeCount == 0)
        sheet.deleteColumns(L - 5, L);
    PackForm299(sheet, fonts, s, static_cast<int>(snap.eaterTypes.size()) + 1, snap.staffTypeCount == 0 ? L - 6 : L, s + 23,
                lastProduct + 1);
    // The store's columns read their long captions across a few lines, so that the table's head is no
    // taller than the dishes' names and the eater types' codes make it; the corrections are as narrow as
    // the figures.
    sheet.setColumnWidth(X, X, 8.5);
    sheet.setColumnWidth(X + 1, corrections, 4.5);
    sheet.setColumnWidth(actual, actual, 14);
    if (snap.staffTypeCount == 0)
        sheet.setRowHeight(s + 18, s + 19, 1.5);
    // The gross quantities say, under the eater types, which month's seasonal loss they carry.
    if (snap.request.gross)
        SeasonalGrossLine(sheet, s + 11, 9, 27, snap.date, fonts.schrif);
    // Pages that the dish columns run on to repeat the table head and each product's number, name and
    // unit.
    const int sheetIndex = book.sheetNames().indexOf(sheet.name());
    book.setPrintTitleRows(sheetIndex, s + 12, s + 22);
    book.setPrintTitleColumns(sheetIndex, 1, 8);
    // A product's two lines stay on one page; the last three products with the total and the signatures
    // under it too, so that the last page down is never one of a line or two.
    const int tail = std::max(s + 23, lastProduct - 5);
    for (int r = s + 23; r < tail; r += 2)
        sheet.keepTogether(r, r + 1);
    if (lastProduct > s + 23)
        sheet.keepTogether(tail, signatureBlock ? Z + 9 : T);
    // A page across ends where a dish's columns end, the first one too, within which the head of the form
    // and the signatures close up; a meal a page ends inside is named again on the next. Reckoned on the
    // widths the paper will have, before the pages down, which take the heights the head closed up has.
    menureqprint::UseChosenPaper(sheet, snap.paper);
    FitToPaperKeepingLayout(book, sheet);
    BreakAcrossBetweenHeadings(sheet, 8, snap.staffTypeCount == 0 ? L - 6 : L, s + 12, s + 12, s + 22, signatureBlock ? Z - 1 : 0, F);
    if (!notes.isEmpty()) {
        WriteTotalNotes(sheet, T + 1, 3, 8, notes.join(QLatin1Char(' ')), fonts.schrif);
        FitTotalNotes(sheet, T + 1, 3, 8, fonts.schrif);
    }
    // The organisation's name stands whole in its own cell at the head, as wide as the head closed up.
    FitNameInItsCell(sheet, 1, kNameColumn299, fonts.schrif);
    status(QStringLiteral("100%"));
    // The codes over the dish columns are keyed right above the table head on every sheet, a sheet
    // further right or down too.
    KeyOverEveryPage(book, sheet, EaterTypeCodesKey(snap.eaterTypes), s + 12, s + 22, 8, snap.staffTypeCount == 0 ? L - 6 : L, fonts.schrif);
    // Every sheet names the form by its code, as 0504202 names its own, beside its title.
    TitleAtTheFoot(sheet, kFormCode299 + QStringLiteral(". ") + sheet.text(kTitleRow299, kTitleColumn299));
    sheet.setActiveCell(3, 24);
}

}  // namespace statutory
