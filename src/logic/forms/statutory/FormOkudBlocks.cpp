#include "logic/forms/statutory/FormOkudBlocks.h"

#include "platform/core/StatusReporter.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PaperWriter.h"
#include "platform/db/JetValue.h"
#include "logic/forms/menureq/SignatureBlock.h"
#include "logic/forms/statutory/SheetSteps.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <tuple>

namespace statutory {

namespace {

const QString kProgress = QStringLiteral("Идет создание печатной формы меню-требования...");
const QString kMoneyFormat = QStringLiteral("#,##0.00");

void status(const QString& suffix) { StatusReporter::current().setStatusText(kProgress + suffix); }

// The column the organisation's name opens at, right of its caption.
constexpr int kNameColumnOkud = 11;
// The lines a dish's name takes at most in the head: a longer name widens its columns instead, so that
// the head is as tall whatever widths the figures under it give the columns.
constexpr int kDishNameLines = 4;

QString rc(int r, int c) { return QStringLiteral("R%1C%2").arg(r).arg(c); }

// Packs the finished form (column 1 gone, every column one left of where it was written): narrow
// figure columns, so that as many dish columns as the paper holds stand on each page, and rows as
// tall as a line of their fonts; the dish names' row grows, when the form is saved, to what they need.
void PackFormOkud(Worksheet& sheet, const StatutoryFonts& fonts, int R, const OkudColumns& cols, const OkudPagePlan& plan,
                  int total, int signatureRow)
{
    sheet.setColumnWidth(1, 1, 0.5);
    sheet.setColumnWidth(2, 5, 5.5);
    sheet.setColumnWidth(6, 6, 5);
    sheet.setColumnWidth(7, 7, 4.5);
    if (cols.dishEnd - 1 >= 8)
        sheet.setColumnWidth(8, cols.dishEnd - 1, 4.5);
    sheet.setColumnWidth(cols.firstPair - 1, cols.lastColumn - 1, 4);
    sheet.setColumnWidth(cols.totalColumn() - 1, cols.totalColumn() - 1, 7);
    sheet.setColumnWidth(cols.priceColumn() - 1, cols.priceColumn() - 1, 6.5);
    sheet.setColumnWidth(cols.sumColumn() - 1, cols.sumColumn() - 1, 7.5);
    for (int c = 8; c <= cols.dishEnd - 1;) {
        const CellRange name = sheet.mergedAreaAt(R + 4, c).value_or(CellRange::cell(R + 4, c));
        sheet.widenForLines(name, kDishNameLines);
        c = name.col2 + 1;
    }
    const double line = LineHeight(fonts.schrif);
    const double all = std::max({line, LineHeight(fonts.schrif1), LineHeight(fonts.schrif2)});
    // The requisites and the eater types' lines as tall as a line of their type, as the products' are.
    for (int r : {1, 2, 4, 5, 6})
        sheet.setRowHeight(r, r, line);
    sheet.setRowHeight(9, R - 1, line);
    sheet.setRowHeight(R, R, 3);
    sheet.setRowHeight(R + 1, R + 7, line);
    // The row over the dishes holds nothing of its own; the pairs' heading runs on into the meals' row.
    sheet.setRowHeight(R + 1, R + 1, 3);
    for (int t : plan.topRows) {
        if (fonts.perPortion) {
            sheet.setRowHeight(t - 2, t - 2, line);
            sheet.setRowHeight(t - 1, t - 1, all);
        } else {
            sheet.setRowHeight(t - 2, t - 1, all / 2);
        }
    }
    // The total stands under the table's frame, its sum framed.
    sheet.setRowHeight(total, total, FramedLineHeight(fonts.schrif));
    sheet.setRowHeight(total + 1, signatureRow - 1, 3);
    sheet.setRowHeight(signatureRow, signatureRow + 9, line);
}

}  // namespace

void WriteHeaderOkud(Worksheet& sheet, const StatutorySnapshot& snap, const StatutoryFonts& fonts)
{
    SheetSteps x(sheet);
    const StatutoryOrganisation& o = snap.organisation;
    auto put = [&](int r, int c, const QVariant& v) {
        if (v.isValid() && !v.isNull())
            x.text(r, c, v.toString());
    };
    // The approval, the title, the requisites and the eater types stand right of the product columns
    // that every page repeats, whole within the first page's width: a page further right repeats only
    // the table head and the products' names, and no piece of these. The organisation, its subdivision,
    // taxpayer number and responsible executive stand on the left, the codes block (form, date, OKPO,
    // number) on the right.
    // The organisation's name opens right after its caption: a long one wraps on fewer lines.
    const CellRange nameArea = sheet.mergedAreaAt(4, 13).value_or(CellRange::cell(4, 13));
    x.merge(4, kNameColumnOkud, 4, nameArea.col2);
    x.font(4, kNameColumnOkud, fonts.schrif);
    x.font(2, 16, fonts.schrif);
    if (o.naim.isValid() && !o.naim.isNull())
        x.text(4, kNameColumnOkud, o.naim.toString().replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    x.wrap(4, kNameColumnOkud);
    x.text(2, 16, ApprovalLine(menureqprint::SignatureName(o.famDir, o.imDir, o.otchDir)));
    x.font(2, 16, fonts.schrif);
    x.text(6, 13, menureqprint::SignatureName(o.famMat, o.imMat, o.otchMat));
    put(5, 26, o.okpo);
    put(5, 14, o.struktur);
    x.wrap(5, 14);
    put(5, 19, o.inn);
    if (snap.date.isValid())
        sheet.setDate(4, 26, snap.date);
    for (auto [r, c] : {std::pair{6, 13}, {5, 26}, {5, 14}, {5, 19}, {4, 26}, {6, 26}})
        x.font(r, c, fonts.schrif);
    put(6, 26, snap.number);
    // The title reads as one line with its number and date, and says whether the quantities are gross
    // (what the store issues) or net (what the dishes take).
    // Left of the codes block, wrapped rather than run into it where the columns are narrow.
    x.merge(3, kTitleColumnOkud + 1, 3, 25);
    x.wrap(3, kTitleColumnOkud + 1);
    x.text(3, kTitleColumnOkud + 1,
           menureqprint::MenuRequirementTitle(QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ НА ВЫДАЧУ ПРОДУКТОВ ПИТАНИЯ"), snap.request.gross,
                                              snap.number.isNull() ? QString() : snap.number.toString(), snap.date));
}

int WriteEaterBlockOkud(Worksheet& sheet, const StatutorySnapshot& snap, const StatutoryFonts& fonts)
{
    SheetSteps x(sheet);
    status(QStringLiteral("1%"));
    int r = 9;
    QString counts = QStringLiteral("=сумм(");
    QString plannedSums = counts;
    // The block's areas: the name, the planned cost per person, the count, the planned sum, the actual
    // cost per person and the staff.
    // The type's code, when the types have codes, is the key to the codes that name them over the
    // table's columns.
    const bool byCode = TypesHaveCodes(snap.childTypesCounted);
    const int code = 9;
    const std::pair<int, int> name{byCode ? 10 : 9, 13}, planned{14, 15}, count{16, 18}, sum{19, 20}, actual{21, 22}, staff{23, 24};
    if (byCode) {
        // The caption of the names moves right of the codes' column, which takes a caption of its own.
        const CellRange head = sheet.mergedAreaAt(r - 2, code).value_or(CellRange{r - 2, code, r - 1, name.second});
        const QString caption = sheet.text(head.row1, code);
        x.merge(head.row1, name.first, head.row2, head.col2);
        x.text(head.row1, name.first, caption);
        x.merge(head.row1, code, head.row2, code);
        x.text(head.row1, code, QStringLiteral("Код"));
        x.center(head.row1, code);
        x.font(head.row1, code, fonts.schrif);
    }
    // Before the issue the cost per person is the day's planned cost, and its head says so.
    if (!snap.cover.issued())
        x.text(7, actual.first, QStringLiteral("Стоимость по меню на 1 чел.") + menureqprint::NotIssuedMark());
    for (const StatEaterType& t : snap.childTypesCounted) {
        status(QString());
        if (r > 10)
            sheet.insertRow(r);
        for (auto [a, b] : {name, planned, count, sum, actual, staff})
            x.merge(r, a, r, b);
        if (byCode) {
            x.literal(r, code, t.code.trimmed());
            x.center(r, code);
            x.font(r, code, fonts.schrif);
        }
        x.literal(r, name.first, t.shortName);
        x.align(r, name.first, HAlign::Left);
        x.font(r, name.first, fonts.schrif);
        x.number(r, planned.first, t.planned);
        x.font(r, planned.first, fonts.schrif);
        x.number(r, count.first, static_cast<double>(t.count));
        x.font(r, count.first, fonts.schrif);
        x.formula(r, sum.first, QStringLiteral("=R%1C%2*R%1C%3").arg(r).arg(planned.first).arg(count.first));
        x.font(r, sum.first, fonts.schrif);
        x.number(r, actual.first, t.actual);
        x.font(r, actual.first, fonts.schrif);
        for (int c : {planned.first, sum.first, actual.first})
            sheet.setNumberFormat(CellRange::cell(r, c), kMoneyFormat);
        counts += rc(r, count.first) + QLatin1Char(';');
        plannedSums += rc(r, sum.first) + QLatin1Char(';');
        status(QStringLiteral("3%"));
        ++r;
    }
    if (r > 10)
        sheet.insertRow(r);
    for (auto [a, b] : {std::pair{code, planned.second}, count, sum, actual, staff})
        x.merge(r, a, r, b);
    x.text(r, code, QStringLiteral("Всего"));
    x.font(r, code, fonts.schrif);
    x.align(r, code, HAlign::Right);
    x.bold(r, code);
    if (!snap.childTypesCounted.empty()) {
        // The eaters and the planned costs of each type's eaters add up; the actual cost per person does not.
        for (auto [c, text] : {std::pair{count.first, counts}, {sum.first, plannedSums}}) {
            text.chop(1);
            x.formula(r, c, text + QLatin1Char(')'));
            x.font(r, c, fonts.schrif);
            x.bold(r, c);
            if (c == sum.first)
                sheet.setNumberFormat(CellRange::cell(r, c), kMoneyFormat);
        }
    }
    // Every staff type with eaters counts in the staff headcount with its largest count.
    x.number(r, staff.first, static_cast<double>(snap.staffHeadcount));
    x.font(r, staff.first, fonts.schrif);
    x.frame(9, code, r, staff.second);
    if (byCode)
        x.frame(7, code, 8, staff.second);
    return r + 1;
}

OkudColumns WriteHeaderColumnsOkud(Worksheet& sheet, const StatutorySnapshot& snap, const StatutoryFonts& fonts, int R)
{
    SheetSteps x(sheet);
    status(QStringLiteral("10%"));
    auto dishColumn = [&](int c, const StatDishColumn& d) {
        x.runningNumber(R + 5, c);
        x.center(R + 5, c);
        x.bold(R + 5, c);
        x.font(R + 5, c, fonts.schrif);
        x.text(R + 4, c, d.cardName);
        x.bold(R + 4, c);
        x.wrap(R + 4, c);
        x.center(R + 4, c);
        x.font(R + 4, c, fonts.schrif);
        x.number(R + 8, c, static_cast<double>(d.cardId));
        x.number(R + 7, c, d.output);
        x.bold(R + 7, c);
        x.font(R + 7, c, fonts.schrif);
        if (d.eaterCount) {
            x.number(R + 6, c, static_cast<double>(*d.eaterCount));
            x.bold(R + 6, c);
            x.font(R + 6, c, fonts.schrif);
        }
        x.number(R + 9, c, static_cast<double>(d.typeId));
    };
    // A dish served to several eater types of a meal is named once over its columns, across the
    // page, wrapped: a few short lines where upright names took a tall row.
    auto nameRuns = [&](int first, const std::vector<StatDishColumn>& columns) {
        size_t start = 0;
        for (size_t k = 1; k <= columns.size(); ++k) {
            if (k < columns.size() && columns[k].cardId == columns[start].cardId && columns[k].groupId == columns[start].groupId)
                continue;
            const int c1 = first + static_cast<int>(start);
            const int c2 = first + static_cast<int>(k) - 1;
            for (int c = c1 + 1; c <= c2; ++c)
                sheet.clearValue(R + 4, c);
            if (c2 > c1)
                x.merge(R + 4, c1, R + 4, c2);
            start = k;
        }
    };
    const auto& kids = snap.dishColumns;
    const int n = static_cast<int>(kids.size());
    for (int k = 0; k < n; ++k)
        dishColumn(9 + k, kids[static_cast<size_t>(k)]);
    nameRuns(9, kids);
    // Group labels over runs of one group; eater-type labels over runs of one type within a group.
    int groupStart = 0;
    int runStart = 0;
    for (int k = 1; k <= n; ++k) {
        const bool end = k == n;
        const bool groupChange = end || kids[static_cast<size_t>(k)].groupId != kids[static_cast<size_t>(groupStart)].groupId;
        const bool runChange = groupChange || kids[static_cast<size_t>(k)].typeId != kids[static_cast<size_t>(runStart)].typeId;
        if (groupChange) {
            const int c1 = 9 + groupStart;
            x.merge(R + 2, c1, R + 2, 8 + k);
            x.font(R + 2, c1, fonts.schrif);
            x.text(R + 2, c1, kids[static_cast<size_t>(groupStart)].groupName);
            x.wrap(R + 2, c1);
            x.bold(R + 2, c1);
            x.center(R + 2, c1);
            groupStart = k;
        }
        if (runChange) {
            const int c1 = 9 + runStart;
            x.merge(R + 3, c1, R + 3, 8 + k);
            x.font(R + 3, c1, fonts.schrif);
            x.bold(R + 3, c1);
            const StatDishColumn& run = kids[static_cast<size_t>(runStart)];
            const QString type = TypeLabel(snap.childTypesCounted, run.typeId, run.typeShortName);
            x.literal(R + 3, c1, type);
            // A code stands on one line; a name wraps over its columns.
            if (type == run.typeShortName)
                x.wrap(R + 3, c1);
            x.center(R + 3, c1);
            // A name with a word wider than its one narrow column ("Ст.школьники") stands upright, so
            // that the column keeps the width of its figures.
            const QStringList words = type.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (c1 == 8 + k && std::any_of(words.cbegin(), words.cend(), [](const QString& w) { return w.size() > 5; }))
                x.orient(R + 3, c1, 90);
            runStart = k;
        }
    }
    OkudColumns out;
    out.firstStaff = 9 + n;
    const int S = out.firstStaff;
    out.staffCount = static_cast<int>(snap.staffColumns.size());
    const int m = out.staffCount;
    if (m > 0) {
        x.font(R + 2, S, fonts.schrif);
        x.center(R + 2, S);
        x.text(R + 2, S, QStringLiteral("Для обслуживающего персонала"));
        x.wrap(R + 2, S);
    }
    for (int k = 0; k < m; ++k)
        dishColumn(S + k, snap.staffColumns[static_cast<size_t>(k)]);
    nameRuns(S, snap.staffColumns);
    if (m > 0) {
        x.merge(R + 2, S, R + 3, S + m - 1);
        x.merge(R + 1, 9, R + 1, S + m - 1);
    } else if (S > 9) {
        x.merge(R + 1, 9, R + 1, S - 1);
    }
    // Without staff columns the dish area ends at the last children's column.
    out.dishEnd = S + m - 1;
    out.firstPair = S + m;
    const int X0 = out.firstPair;
    x.font(R + 1, X0, fonts.schrif);
    x.center(R + 1, X0);
    x.text(R + 1, X0, QStringLiteral("Расход продуктов питания (количество)"));
    x.wrap(R + 1, X0);
    x.bold(R + 1, X0);
    x.font(R + 3, X0, fonts.schrif);
    x.center(R + 3, X0);
    x.text(R + 3, X0, QStringLiteral("операция"));
    x.bold(R + 3, X0);
    double next = sheet.value(R + 5, X0 - 1).toNumber() + 1;
    int c = X0;
    auto pair = [&](const QString& name, const QVariant& typeId) {
        x.merge(R + 4, c, R + 4, c + 1);
        x.text(R + 4, c, name);
        x.center(R + 4, c);
        x.bold(R + 4, c);
        x.wrap(R + 4, c);
        x.font(R + 4, c, fonts.schrif);
        x.font(R + 5, c, fonts.schrif);
        if (typeId.isValid() && !typeId.isNull() && typeId.toString() != QString())
            x.number(R + 9, c, typeId.toDouble());
        x.merge(R + 5, c, R + 5, c + 1);
        x.number(R + 5, c, next);
        x.center(R + 5, c);
        x.bold(R + 5, c);
        x.merge(R + 7, c, R + 7, c + 1);
        x.merge(R + 6, c, R + 6, c + 1);
        next += 1;
        c += 2;
    };
    for (const StatEaterType& t : snap.childTypesCounted)
        pair(TypeLabel(snap.childTypesCounted, t.id, t.shortName), QVariant(t.id));
    pair(QStringLiteral("на персонал"), snap.firstStaffTypeId);
    out.lastColumn = c - 1;
    const int L = out.lastColumn;
    x.merge(R + 1, X0, R + 2, L);
    x.merge(R + 3, X0, R + 3, L);
    // What the store issued in all, at what price and for what sum: the accounting columns of the form.
    // Net, before the issue, the sum is the net quantity beside it at the planned price.
    const bool plannedNet = !snap.request.gross && !snap.cover.issued();
    for (auto [col, caption, width] : {std::tuple{out.totalColumn(), "Всего выдано (количество)", 9.0},
                                       {out.priceColumn(), "Цена, руб.", 9.0}, {out.sumColumn(), "Сумма, руб.", 11.0}}) {
        x.merge(R + 1, col, R + 4, col);
        // (before the issue the quantity is what is to be issued, not what was)
        const QString heading = col == out.totalColumn() && !snap.cover.issued() ? QStringLiteral("Всего к выдаче") + menureqprint::NotIssuedMark()
                                : col == out.sumColumn() && plannedNet         ? QString::fromUtf8(caption) + kPlannedNetSumMark
                                                                               : QString::fromUtf8(caption);
        x.text(R + 1, col, heading);
        x.center(R + 1, col);
        x.bold(R + 1, col);
        x.wrap(R + 1, col);
        x.font(R + 1, col, fonts.schrif);
        x.number(R + 5, col, next);
        x.font(R + 5, col, fonts.schrif);
        x.center(R + 5, col);
        x.bold(R + 5, col);
        next += 1;
        x.merge(R + 6, col, R + 7, col);
        sheet.setColumnWidth(col, col, width);
    }
    // The products' captions, which every page repeats with the head and the products' columns.
    // Each stands in one merged area over the head's rows, so no cell border crosses it.
    for (auto [col, last, caption] : {std::tuple{3, 6, "Наименование продукта"}, {7, 7, "Код"}, {8, 8, "Ед. изм."}}) {
        x.merge(R + 1, col, R + 4, last);
        x.text(R + 1, col, QString::fromUtf8(caption));
        x.center(R + 1, col);
        x.wrap(R + 1, col);
        x.bold(R + 1, col);
        x.font(R + 1, col, fonts.schrif);
    }
    // The dishes' eaters and outputs under their numbers are named in the products' columns, which every
    // page repeats with the head.
    for (auto [row, caption] : {std::pair{R + 6, "Количество довольствующихся, чел."}, {R + 7, "Выход порции, г"}}) {
        x.merge(row, 3, row, 8);
        x.text(row, 3, QString::fromUtf8(caption));
        x.align(row, 3, HAlign::Right);
        x.font(row, 3, fonts.schrif);
    }
    x.frame(R + 1, 3, R + 7, 8);
    if (out.dishEnd >= 9)
        x.frame(R + 1, 9, R + 7, out.dishEnd);
    x.frame(R + 1, out.dishEnd + 1, R + 7, out.tableEnd());
    x.center(R + 1, 9);
    return out;
}

OkudPagePlan PlanOkudPages(int R, bool repeatHead, int productCount)
{
    OkudPagePlan p;
    int B = R + 9;
    int k = -1;
    int allowance = 19 - R;
    if (allowance % 2 == 0)
        allowance += 1;
    allowance = std::max(allowance, 1);
    int page = 0;
    p.pageFirstRows.push_back(R + 10);
    for (int i = 0; i < productCount; ++i) {
        if (repeatHead) {
            const int capacity = page == 0 ? allowance : 25;
            if (k % capacity == 0) {
                p.pageEnds.push_back(B + k + 1);
                k += 3;
                p.headerCopies.push_back(B + k + 1);
                B = B + k + 5;
                k = 1;
                ++page;
                p.pageFirstRows.push_back(B + k + 2);
            }
        }
        k += 2;
        p.topRows.push_back(B + k);
        p.pageOf.push_back(page);
    }
    p.lastRow = B + k + 1;
    return p;
}

OkudPagePlan WriteProductRowsOkud(Worksheet& sheet, const StatutorySnapshot& snap, const StatutoryFonts& fonts, int R,
                                  const OkudColumns& cols)
{
    SheetSteps x(sheet);
    status(QStringLiteral("15%"));
    const int n = static_cast<int>(snap.products.size());
    // The head repeated on every page is the sheet's print title (set when the form is closed): it
    // follows the pages as they are printed, where copies at counted page ends would not.
    const OkudPagePlan plan = PlanOkudPages(R, false, n);
    const int S = cols.firstStaff;
    const int E = cols.dishEnd;
    const int L = cols.tableEnd();
    auto frames = [&](int first, int last) {
        x.frame(first, 3, last, 8);
        if (S > 9)
            x.frame(first, 9, last, S - 1);
        if (cols.staffCount > 0)
            x.frame(first, S, last, E);
        x.frame(first, E + 1, last, L);
    };
    int progress = 10;
    for (size_t j = 0; j < plan.pageEnds.size(); ++j) {
        const int end = plan.pageEnds[j];
        if (progress + 25 <= 75)
            status(QString::number(progress + 25) + QLatin1Char('%'));
        progress += 10;
        if (end >= plan.pageFirstRows[j])
            frames(plan.pageFirstRows[j], end);
        sheet.pasteFrom(sheet, CellRange::rows(R + 1, R + 7), plan.headerCopies[j], 1);
        // The computed page end is also where the paper page ends.
        sheet.addPageBreakAfter(end);
    }
    for (int i = 0; i < n; ++i) {
        const StatProduct& p = snap.products[static_cast<size_t>(i)];
        const int t = plan.topRows[static_cast<size_t>(i)];
        x.merge(t, 1, t + 1, 1);
        x.number(t, 1, static_cast<double>(p.id));
        x.font(t, 1, fonts.schrif);
        x.bold(t, 1, false);
        x.merge(t, 3, t + 1, 6);
        x.text(t, 3, p.isPriceLine ? QStringLiteral("   ") + p.name : p.name);
        x.wrap(t, 3);
        x.font(t, 3, fonts.schrif);
        x.bold(t, 3, false);
        x.align(t, 3, HAlign::Left);
        x.merge(t, 8, t + 1, 8);
        x.text(t, 8, p.unit);
        x.center(t, 8);
        x.font(t, 8, fonts.schrif);
        x.bold(t, 8, false);
        x.merge(t, 7, t + 1, 7);
        x.literal(t, 7, p.code);
        x.font(t, 7, fonts.schrif);
        x.center(t, 7);
        x.bold(t, 7, false);
        if (!fonts.perPortion)
            for (int c = 9; c <= L; ++c)
                x.merge(t, c, t + 1, c);
        else
            for (int c = cols.totalColumn(); c <= L; ++c)
                x.merge(t, c, t + 1, c);
    }
    if (n > 0)
        frames(plan.pageFirstRows.back(), plan.lastRow);
    status(QStringLiteral("80%"));
    return plan;
}

void WriteQuantitiesOkud(Worksheet& sheet, const StatutorySnapshot& snap, const StatutoryFonts& fonts, int R,
                         const OkudColumns& cols, const OkudPagePlan& plan)
{
    SheetSteps x(sheet);
    QHash<long long, int> topRowOf;
    for (size_t i = 0; i < snap.products.size(); ++i)
        if (!snap.products[i].isPriceLine)
            topRowOf.insert(snap.products[i].id, plan.topRows[i]);
    struct Column {
        const StatDishColumn* dish;
        bool staff;
    };
    std::vector<Column> columns;
    for (const StatDishColumn& d : snap.dishColumns)
        columns.push_back({&d, false});
    for (const StatDishColumn& d : snap.staffColumns)
        columns.push_back({&d, true});
    for (size_t i = 0; i < columns.size(); ++i) {
        const int c = 9 + static_cast<int>(i);
        for (auto it = columns[i].dish->quantities.cbegin(); it != columns[i].dish->quantities.cend(); ++it) {
            const auto row = topRowOf.constFind(it.key());
            if (row == topRowOf.constEnd())
                continue;
            const int t = *row;
            const StatQuantity& q = it.value();
            x.font(t, c, fonts.schrif);
            x.bold(t, c, false);
            x.align(t, c, HAlign::Right);
            if (!fonts.perPortion) {
                x.number(t, c, q.allEaters(snap.request.gross));
                x.bold(t, c);
                x.font(t, c, fonts.schrif1);
            } else {
                x.number(t, c, snap.perEater(it.key(), q, columns[i].dish->eaterCount));
                x.number(t + 1, c, q.allEaters(snap.request.gross));
                x.align(t + 1, c, HAlign::Right);
                x.bold(t + 1, c);
                x.font(t + 1, c, fonts.schrif1);
            }
        }
    }
    // One pair per children's type; every staff type feeds the pair "на персонал".
    // Issued, a pair's quantity for all its eaters is what the expense gave its eater types.
    // `oneType`: the pair is one eater type's, whose grams for one eater mean something added over its
    // dishes; the grams of different types added together mean nothing, and that row stays empty.
    auto sums = [&](int X, const std::function<bool(const Column&)>& belongs, const std::function<bool(long long)>& ownType, bool oneType) {
        for (size_t i = 0; i < plan.topRows.size(); ++i) {
            // A row of one of a product's prices has no eater types' figures.
            if (i < snap.products.size() && snap.products[i].isPriceLine)
                continue;
            const int t = plan.topRows[i];
            const int expected = plan.pageOf[i] % 2 == 0 ? 1 : 0;
            if (!fonts.perPortion) {
                x.merge(t, X, t + 1, X + 1);
                x.font(t, X, fonts.schrif2);
            } else {
                x.merge(t, X, t, X + 1);
                x.merge(t + 1, X, t + 1, X + 1);
                x.font(t, X, t % 2 == expected ? fonts.schrif : fonts.schrif2);
                x.font(t + 1, X, fonts.schrif2);
            }
            auto formula = [&](int row) {
                QString f = QStringLiteral("=");
                for (size_t k = 0; k < columns.size(); ++k) {
                    const int c = 9 + static_cast<int>(k);
                    if (belongs(columns[k]) && !sheet.value(row, c).isEmpty())
                        f += rc(row, c) + QStringLiteral(" +");
                }
                f.chop(1);
                return f;
            };
            const int allEaters = fonts.perPortion ? t + 1 : t;
            for (int row : fonts.perPortion ? std::vector<int>{t + 1, t} : std::vector<int>{t}) {
                if (row != allEaters && !oneType)
                    continue;
                if (row == allEaters && snap.hasIssue && i < snap.products.size()) {
                    double issued = 0;
                    for (auto it = snap.issued.cbegin(); it != snap.issued.cend(); ++it)
                        if (it.key().first == snap.products[i].id && ownType(it.key().second))
                            issued += it.value();
                    x.number(row, X, issued);
                } else {
                    x.formula(row, X, formula(row));
                }
                x.align(row, X, HAlign::Right);
            }
        }
    };
    int X = cols.firstPair;
    std::vector<long long> children;
    for (const StatEaterType& type : snap.childTypesCounted) {
        const long long id = type.id;
        children.push_back(id);
        sums(X, [&](const Column& c) { return !c.staff && c.dish->typeId == id; }, [id](long long type) { return type == id; }, true);
        X += 2;
    }
    std::vector<long long> staffTypes;
    for (const StatDishColumn& d : snap.staffColumns)
        if (std::find(staffTypes.begin(), staffTypes.end(), d.typeId) == staffTypes.end())
            staffTypes.push_back(d.typeId);
    sums(cols.staffPair(), [&](const Column& c) { return c.staff; },
         [&](long long type) { return std::find(children.begin(), children.end(), type) == children.end(); }, staffTypes.size() <= 1);
}

void CloseFormOkud(Workbook& book, const StatutorySnapshot& snap, const StatutoryFonts& fonts, int R, const OkudColumns& cols,
                   const OkudPagePlan& plan, const std::function<void(Workbook&, int row)>& signatureBlock)
{
    Worksheet& sheet = *book.activeSheet();
    SheetSteps x(sheet);
    status(QStringLiteral("95%"));
    if (cols.staffCount == 0) {
        const int X = cols.staffPair();
        for (size_t i = 0; i < plan.topRows.size(); ++i) {
            if (i < snap.products.size() && snap.products[i].isPriceLine)
                continue;
            const int t = plan.topRows[i];
            const int expected = plan.pageOf[i] % 2 == 0 ? 1 : 0;
            if (!fonts.perPortion) {
                x.merge(t, X, t + 1, X + 1);
                x.font(t, X, fonts.schrif2);
                x.formula(t, X, QStringLiteral("0"));
                x.align(t, X, HAlign::Right);
                continue;
            }
            for (int r : {t, t + 1}) {
                x.merge(r, X, r, X + 1);
                x.font(r, X, r % 2 == expected ? fonts.schrif2 : fonts.schrif);
                x.formula(r, X, QStringLiteral("0"));
                x.align(r, X, HAlign::Right);
            }
        }
    }
    // Each product's quantity issued in all (its pairs' quantities for all eaters), price and sum, and the
    // total sum under the sums.
    QString total = QStringLiteral("=");
    for (size_t i = 0; i < plan.topRows.size() && i < snap.products.size(); ++i) {
        const int t = plan.topRows[i];
        const int all = fonts.perPortion ? t + 1 : t;
        const StatProduct& p = snap.products[i];
        if (p.isPriceLine) {
            // One price of the product above: what left the store at it, the price and their product,
            // within the product's sum.
            x.number(t, cols.totalColumn(), p.priceLine.quantity);
            x.font(t, cols.totalColumn(), fonts.schrif2);
            x.align(t, cols.totalColumn(), HAlign::Right);
            x.number(t, cols.priceColumn(), p.priceLine.price);
            sheet.setNumberFormat(CellRange::cell(t, cols.priceColumn()), paper::priceFormat(p.priceLine.price));
            x.font(t, cols.priceColumn(), fonts.schrif);
            x.number(t, cols.sumColumn(), p.priceLine.sum);
            sheet.setNumberFormat(CellRange::cell(t, cols.sumColumn()), menureqprint::LineSumFormat(p.priceLine));
            x.font(t, cols.sumColumn(), fonts.schrif);
            continue;
        }
        // Issued, what was issued in all is what left the store, net form and gross alike; before the
        // issue, what the pairs need.
        if (snap.hasIssue) {
            x.number(t, cols.totalColumn(), db::JetValue::roundHalfEven(snap.issuedQuantityOf(p.id, [](long long) { return true; }), 6));
        } else {
            QString quantity = QStringLiteral("=");
            for (int X = cols.firstPair; X <= cols.staffPair(); X += 2)
                quantity += rc(all, X) + QLatin1Char('+');
            quantity.chop(1);
            x.formula(t, cols.totalColumn(), quantity);
        }
        x.font(t, cols.totalColumn(), fonts.schrif2);
        x.bold(t, cols.totalColumn());
        x.align(t, cols.totalColumn(), HAlign::Right);
        const QVariant price = p.price;
        if (p.issuedPrices.size() == 1) {
            x.number(t, cols.priceColumn(), p.issuedPrices.front());
            sheet.setNumberFormat(CellRange::cell(t, cols.priceColumn()), paper::priceFormat(p.issuedPrices.front()));
        } else if (p.issuedPrices.empty()) {
            if (!price.isValid() || price.isNull())
                continue;
            x.number(t, cols.priceColumn(), price.toDouble());
            sheet.setNumberFormat(CellRange::cell(t, cols.priceColumn()), kMoneyFormat);
        }
        x.font(t, cols.priceColumn(), fonts.schrif);
        // Once issued, the sum is what the issued quantities cost at their prices, a line for each price,
        // so that the form's total is the expense's; before the issue the product's line of the day's
        // planned cost.
        // planned cost; a net form's, the net quantity it prints at the planned price.
        QString sumFormat = kMoneyFormat;
        if (snap.pricesIssued) {
            double sum = 0;
            for (const menureqprint::PricedLine& l : p.priced)
                sum += l.sum;
            x.number(t, cols.sumColumn(), sum);
            // A line whose sum is not its quantity times its price is marked for the note.
            if (p.priced.size() == 1)
                sumFormat = menureqprint::LineSumFormat(p.priced.front());
        } else if (!snap.cover.issued() && !snap.request.gross) {
            const menureqprint::PricedLine line = snap.netLine(sheet.value(t, cols.totalColumn()).toNumber(), price.toDouble());
            x.number(t, cols.sumColumn(), line.sum);
            sumFormat = menureqprint::LineSumFormat(line);
        } else if (!snap.cover.issued()) {
            x.number(t, cols.sumColumn(), snap.planned.sumOf(p.id));
        } else {
            x.formula(t, cols.sumColumn(), QLatin1Char('=') + rc(t, cols.totalColumn()) + QLatin1Char('*') + rc(t, cols.priceColumn()));
        }
        sheet.setNumberFormat(CellRange::cell(t, cols.sumColumn()), sumFormat);
        x.font(t, cols.sumColumn(), fonts.schrif);
        total += rc(t, cols.sumColumn()) + QLatin1Char('+');
    }
    const int T = plan.lastRow + 1;
    bool notesWritten = false;
    if (!plan.topRows.empty()) {
        x.merge(T, 3, T, 8);
        x.text(T, 3, snap.cover.issued() ? QStringLiteral("Итого") : QStringLiteral("Итого") + menureqprint::NotIssuedMark());
        // Under the total, beside the products' names that every page repeats: what a day not issued is
        // costed at, and the kopeck a cost per person times its eaters misses their cost by.
        QStringList notes;
        if (!snap.cover.issued())
            notes << menureqprint::PlannedDayBasisLine(snap.planned) << snap.plannedNetNote(snap.planned.total);
        notes << snap.perEaterNote(snap.childTypesCounted);
        // A sum that took a kopeck of its price's rounding.
        notes << menureqprint::KopeckNote(snap.notedLines(), snap.cover.issued());
        notes.removeAll(QString());
        if (!notes.isEmpty()) {
            WriteTotalNotes(sheet, T + 1, 3, 8, notes.join(QLatin1Char(' ')), fonts.schrif);
            notesWritten = true;
        }
        x.align(T, 3, HAlign::Right);
        x.bold(T, 3);
        x.font(T, 3, fonts.schrif);
        if (total.size() > 1) {
            total.chop(1);
            x.formula(T, cols.sumColumn(), total);
        }
        sheet.setNumberFormat(CellRange::cell(T, cols.sumColumn()), kMoneyFormat);
        x.bold(T, cols.sumColumn());
        x.font(T, cols.sumColumn(), fonts.schrif);
        x.frame(T, cols.sumColumn(), T, cols.sumColumn());
    }
    sheet.deleteRows(R + 8, R + 9);
    sheet.deleteColumns(1, 1);
    const int Z = plan.lastRow;
    // The signature block stands a row below the total sum.
    if (signatureBlock)
        signatureBlock(book, Z + 1);
    status(QStringLiteral("100%"));
    // The head's texts of columns 8 and 9 wrap; the requisites above, the numbers of the columns, the
    // eaters and the outputs under them and the figures below keep their lines.
    sheet.setWrapText({R + 1, 8, R + 4, 9}, true);
    if (TypesHaveCodes(snap.childTypesCounted))
        sheet.setWrapText({R + 3, 8, R + 3, 9}, false);
    // The form repeats its table head at each of its page breaks; pages that the dish columns run on to
    // repeat each product's name, code and unit.
    const int sheetIndex = book.sheetNames().indexOf(sheet.name());
    book.setPrintTitleColumns(sheetIndex, 1, 7);
    if (fonts.dub == 1)
        book.setPrintTitleRows(sheetIndex, R + 1, R + 7);
    // A product's two lines stay on one page; the last three products with the total and the signatures
    // under it too, so that the last page down is never one of a line or two.
    const int totalRow = plan.lastRow - 1;
    if (!plan.topRows.empty()) {
        PackFormOkud(sheet, fonts, R, cols, plan, totalRow, Z + 1);
        const double gapUnderTotal = sheet.rowHeight(totalRow + 1);
        // The gross quantities say, under the eater types, which month's seasonal loss they carry.
        if (snap.request.gross)
            SeasonalGrossLine(sheet, R, 8, 23, snap.date, fonts.schrif);
        const size_t tail = plan.topRows.size() > 3 ? plan.topRows.size() - 3 : 0;
        for (size_t i = 0; i < tail; ++i)
            sheet.keepTogether(plan.topRows[i] - 2, plan.topRows[i] - 1);
        sheet.keepTogether(plan.topRows[tail] - 2, signatureBlock ? Z + 10 : totalRow);
        // A page across ends where a dish's columns end, the first one too, within which the head of the
        // form and the signatures close up; a meal, its eater types or the pairs' heading a page ends
        // inside are named again on the next one. Reckoned on the widths the paper will have, before the
        // pages down, which take the heights the head closed up has.
        menureqprint::UseChosenPaper(sheet, snap.paper);
        FitToPaperKeepingLayout(book, sheet);
        BreakAcrossBetweenHeadings(sheet, 7, cols.tableEnd() - 1, R + 1, R + 3, R + 7, signatureBlock ? Z + 1 : 0);
        // The notes under the total take the lines they need from the gap under it on, beside the
        // signatures once these stand where they are read (the fitting to paper grew the gap for them).
        if (notesWritten) {
            sheet.setRowHeight(totalRow + 1, totalRow + 1, gapUnderTotal);
            FitTotalNotes(sheet, totalRow + 1, 2, 7, fonts.schrif);
        }
    }
    // The organisation's name stands whole in its own cell at the head (its column one to the left now
    // that the work column is gone).
    FitNameInItsCell(sheet, 4, kNameColumnOkud - 1, fonts.schrif);
    // The codes over the dish columns are keyed right above the table head on every sheet, a sheet
    // further right or down too, whether the head itself repeats or not.
    KeyOverEveryPage(book, sheet, EaterTypeCodesKey(snap.childTypesCounted), R + 1, fonts.dub == 1 ? R + 7 : R, 7, cols.tableEnd() - 1,
                     fonts.schrif);
    TitleAtTheFoot(sheet, sheet.text(3, kTitleColumnOkud));
    sheet.setActiveCell(4, 19);
}

}  // namespace statutory
