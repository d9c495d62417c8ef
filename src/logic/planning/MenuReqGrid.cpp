#include "logic/planning/MenuReqGrid.h"

#include "data/common/DbAccess.h"

#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/StoredValue.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

const QString kTotal = QStringLiteral("Итого");
const QString kBlank = QStringLiteral(" ");
constexpr int kDataRowHeight = 500;

// A stored quantity and whether the row holds one (Null or no number: 0, not held).
double heldQuantity(const QVariant& v, bool* present)
{
    const std::optional<double> n = db::stored::optionalNumber(v);
    *present = n.has_value();
    return n.value_or(0);
}

// One dish column pair: the dish and the group it stands under.
struct DishColumn {
    long long cardId = 0;
    long long groupId = 0;
    QString groupName;
    QString dishLabel;
};

bool hasGroup(const MenuReqLine& l, int grouping)
{
    return grouping == 1 ? !l.categoryName.isNull() : !l.mealName.isNull();
}

long long groupOf(const MenuReqLine& l, int grouping)
{
    return grouping == 1 ? l.categoryId : l.eatingId;
}

// The dish columns, by group id then dish id: every dish of the copy, or only those with a line of
// `productId` (any eater type) when `onlyWithProduct`.
std::vector<DishColumn> dishColumns(const std::vector<MenuReqLine>& lines, int grouping, bool onlyWithProduct,
                                    long long productId)
{
    std::map<std::pair<long long, long long>, DishColumn> found;
    for (const MenuReqLine& l : lines) {
        if (l.dishLabel.isNull() || !hasGroup(l, grouping))
            continue;
        if (onlyWithProduct && l.productId != productId)
            continue;
        const long long group = groupOf(l, grouping);
        DishColumn& c = found[{group, l.cardId}];
        c.cardId = l.cardId;
        c.groupId = group;
        c.groupName = grouping == 1 ? l.categoryName : l.mealName;
        c.dishLabel = l.dishLabel;
    }
    std::vector<DishColumn> result;
    for (auto& [key, column] : found)
        result.push_back(column);
    return result;
}

// Does line `l` belong to the cell of dish column `c`?
bool inColumn(const MenuReqLine& l, const DishColumn& c, int grouping)
{
    if (l.cardId != c.cardId || !hasGroup(l, grouping))
        return false;
    return grouping == 1 || l.eatingId == c.groupId;
}

// The summed quantities of the lines of one cell.
struct Quantities {
    double kol = 0, kolv = 0, kolN = 0, kolNv = 0;
    bool hasKol = false, hasKolv = false, hasKolN = false, hasKolNv = false;
    bool any = false;
    void add(const MenuReqLine& l)
    {
        any = true;
        if (l.hasKol) { kol += l.kol; hasKol = true; }
        if (l.hasKolv) { kolv += l.kolv; hasKolv = true; }
        if (l.hasKolN) { kolN += l.kolN; hasKolN = true; }
        if (l.hasKolNv) { kolNv += l.kolNv; hasKolNv = true; }
    }
};

QString part(double value, bool present)
{
    return present ? MenuReqNumberText(value) : QString();
}

// The per-eater and all-eaters texts of the display mode.
QString perEaterText(const Quantities& q, int mode)
{
    if (mode == 1)
        return part(q.kolN, q.hasKolN);
    if (mode == 2)
        return part(q.kol, q.hasKol) + QLatin1Char('/') + part(q.kolN, q.hasKolN);
    return part(q.kol, q.hasKol);
}

QString allEatersText(const Quantities& q, int mode)
{
    if (mode == 1)
        return part(q.kolNv, q.hasKolNv);
    if (mode == 2)
        return part(q.kolv, q.hasKolv) + QLatin1Char('/') + part(q.kolNv, q.hasKolNv);
    return part(q.kolv, q.hasKolv);
}

// A sum of cell texts, split at "/" in the gross/net mode.
struct CellSum {
    double a = 0, b = 0;
    void add(const QString& text, int mode)
    {
        if (text.isEmpty())
            return;
        if (mode == 2) {
            const qsizetype slash = text.indexOf(QLatin1Char('/'));
            a += MenuReqCellNumber(slash < 0 ? text : text.left(slash));
            if (slash >= 0)
                b += MenuReqCellNumber(text.mid(slash + 1));
        } else {
            a += MenuReqCellNumber(text);
        }
    }
    QString text(int mode) const
    {
        return mode == 2 ? MenuReqNumberText(a) + QLatin1Char('/') + MenuReqNumberText(b) : MenuReqNumberText(a);
    }
};

// The column pairs with their headers: group names in row 1, dish labels in row 2, card ids, and the
// merge and centring of each pair. Leaves the grid with the total pair at the end.
void addDishColumns(MenuReqGrid& g, const std::vector<DishColumn>& dishes)
{
    g.resize(g.rows, 3 + 2 * static_cast<int>(dishes.size()));
    int i = 1;
    for (const DishColumn& d : dishes) {
        g.cells[1][i].text = d.groupName;
        g.cells[1][i + 1].text = d.groupName;
        g.cells[2][i + 1].text = d.dishLabel;
        g.columnCardIds[i + 1] = d.cardId;
        g.columnMerge[i] = g.columnMerge[i + 1] = true;
        g.rowMerge[0] = g.rowMerge[1] = true;
        g.cells[1][i].centred = true;
        i += 2;
    }
}

// Total rows' labels and the header blanks of column 0.
void labelTotals(MenuReqGrid& g)
{
    const int last = g.rows - 1;
    g.cells[last - 1][0].text = kTotal;
    g.cells[last][0].text = kTotal;
    g.columnMerge[0] = true;
    g.rowMerge[last - 1] = g.rowMerge[last] = true;
    g.cells[last - 1][0].bold = true;
    g.cells[last - 1][0].centred = true;
    g.cells[2][0].text = kBlank;
    g.cells[1][0].text = kBlank;
    g.rowMerge[1] = g.rowMerge[2] = true;
}

// Column sums into the total rows: `perEaterRows` into Rows-2, `allEatersRows` into Rows-1.
void columnSums(MenuReqGrid& g, const std::vector<int>& perEaterRows, const std::vector<int>& allEatersRows, int mode)
{
    const int last = g.rows - 1;
    for (int c = 1; c < g.columns; ++c) {
        CellSum a, b;
        for (int r : perEaterRows)
            a.add(g.cells[r][c].text, mode);
        for (int r : allEatersRows)
            b.add(g.cells[r][c].text, mode);
        g.cells[last - 1][c] = {a.text(mode), true, false, false};
        g.cells[last][c] = {b.text(mode), true, true, false};
        g.columnMerge[c] = false;
    }
}

// Row sums into the total column for `rows`; `large` says which of them get 12 points.
void rowSums(MenuReqGrid& g, const std::vector<int>& rows, const std::function<bool(int)>& large, int mode)
{
    const int total = g.columns - 1;
    for (int r : rows) {
        CellSum s;
        for (int c = 1; c < total; ++c)
            s.add(g.cells[r][c].text, mode);
        s.add(g.cells[r][total].text, mode);
        g.cells[r][total] = {s.text(mode), true, large(r), false};
    }
    g.rowMerge[g.rows - 1] = g.rowMerge[g.rows - 2] = false;
}

void totalHeader(MenuReqGrid& g)
{
    const int total = g.columns - 1;
    g.cells[1][total].text = kTotal;
    g.cells[2][total].text = kTotal;
    g.columnMerge[total] = true;
    g.rowMerge[1] = g.rowMerge[2] = true;
    g.cells[1][total].bold = true;
    g.cells[1][total].centred = true;
}

// The followed product's lines of one eater type in one dish column, added up: per eater into `row`,
// for all eaters into `row` + 2 (12 points). Cells without a line stay empty.
void writeFollowedProduct(MenuReqGrid& g, const std::vector<MenuReqLine>& lines, const DishColumn& dish, int col,
                          long long typeId, int row, const MenuReqGridInput& input)
{
    Quantities q;
    for (const MenuReqLine& l : lines) {
        if (l.typeEatingId == typeId && l.productId == input.productId && inColumn(l, dish, input.grouping))
            q.add(l);
    }
    if (!q.any)
        return;
    g.cells[row][col].text = perEaterText(q, input.displayMode);
    g.cells[row + 2][col].text = allEatersText(q, input.displayMode);
    g.cells[row + 2][col].large = true;
}

void dataRowHeights(MenuReqGrid& g)
{
    for (int r = 2; r < g.rows; ++r)
        g.rowHeights[r] = kDataRowHeight;
}

} // namespace

const QString& MenuReqGrid::text(int row, int column) const
{
    static const QString none;
    if (row < 0 || row >= rows || column < 0 || column >= columns)
        return none;
    return cells[row][column].text;
}

long long MenuReqGrid::cardAt(int column) const
{
    return column >= 0 && column < static_cast<int>(columnCardIds.size()) ? columnCardIds[column] : 0;
}

void MenuReqGrid::resize(int rowCount, int columnCount)
{
    rows = rowCount;
    columns = columnCount;
    cells.resize(rows);
    for (auto& row : cells)
        row.resize(columns);
    rowHeights.resize(rows, kDefaultHeight);
    rowMerge.resize(rows, false);
    rowProductIds.resize(rows, 0);
    rowTypeEatingIds.resize(rows, 0);
    columnWidths.resize(columns, 0);
    columnMerge.resize(columns, false);
    columnCardIds.resize(columns, 0);
}

std::vector<MenuReqLine> ReadMenuReqLines(db::Database& database, long long workId)
{
    const QString sql = QStringLiteral(
        "select m.idmp1, m.id_product, p.pname, p.rule_okr, m.id_card, card.id as cid, card.cname, card.[number] as cnum, "
        "card.numrec, card.id_type_meal, t.id as tid, t.tname, m.id_eating, e.id as eid, e.ename, m.id_type_eating, "
        "te.shname, m.kol, m.kolv, m.kolN, m.kolNv, m.ost, m.output "
        "from ((((menutr_point1 as m left join products as p on p.id=m.id_product) "
        "left join card_recipes as card on card.id=m.id_card) left join type_meal as t on t.id=card.id_type_meal) "
        "left join eating as e on e.id=m.id_eating) left join type_eating as te on te.id=m.id_type_eating "
        "where m.idm1=? order by m.idmp1");
    auto rs = database.openRecordset(sql, db::RecordsetType::Snapshot, {workId});
    std::vector<MenuReqLine> lines;
    lines.reserve(rs->recordCount());
    for (; !rs->eof(); rs->moveNext()) {
        MenuReqLine l;
        bool present = false;
        l.lineId = rs->value(0).toLongLong();
        l.productId = rs->value(1).toLongLong();
        l.productName = rs->value(2).toString();
        l.rule = rs->value(3);
        l.cardId = rs->value(4).toLongLong();
        if (!rs->value(5).isNull()) {
            l.dishLabel = rs->value(6).toString();
            if (!rs->value(7).isNull())
                l.dishLabel += QStringLiteral(" №") + rs->value(7).toString();
            if (!rs->value(8).isNull())
                l.dishLabel += QLatin1Char('/') + rs->value(8).toString();
            if (l.dishLabel.isNull())
                l.dishLabel = QLatin1String("");
        }
        l.categoryId = rs->value(9).toLongLong();
        if (!rs->value(10).isNull()) {
            l.categoryName = rs->value(11).toString();
            if (l.categoryName.isNull())
                l.categoryName = QLatin1String("");
        }
        l.eatingId = rs->value(12).toLongLong();
        if (!rs->value(13).isNull()) {
            l.mealName = rs->value(14).toString();
            if (l.mealName.isNull())
                l.mealName = QLatin1String("");
        }
        l.typeEatingId = rs->value(15).toLongLong();
        l.typeShortName = rs->value(16).toString().trimmed();
        l.kol = heldQuantity(rs->value(17), &l.hasKol);
        l.kolv = heldQuantity(rs->value(18), &l.hasKolv);
        l.kolN = heldQuantity(rs->value(19), &l.hasKolN);
        l.kolNv = heldQuantity(rs->value(20), &l.hasKolNv);
        l.ost = heldQuantity(rs->value(21), &present);
        l.output = heldQuantity(rs->value(22), &present);
        lines.push_back(std::move(l));
    }
    return lines;
}

MenuReqGrid FillGridAllEaters(const std::vector<MenuReqLine>& lines, const MenuReqGridInput& input)
{
    MenuReqGrid g;
    g.layout = MenuReqLayout::AllEaters;
    // Products by name, each product its own pair of rows even when two share a name.
    std::map<std::pair<QString, long long>, int> productRow;
    for (const MenuReqLine& l : lines)
        productRow[{l.productName, l.productId}] = 0;
    g.resize(5 + 2 * static_cast<int>(productRow.size()), 3);
    int r = 3;
    for (auto& [key, row] : productRow) {
        row = r;
        g.cells[r][0].text = g.cells[r + 1][0].text = key.first;
        g.rowMerge[r] = g.rowMerge[r + 1] = true;
        g.rowProductIds[r] = g.rowProductIds[r + 1] = key.second;
        r += 2;
    }
    dataRowHeights(g);
    const std::vector<DishColumn> dishes = dishColumns(lines, input.grouping, false, 0);
    addDishColumns(g, dishes);
    for (size_t d = 0; d < dishes.size(); ++d) {
        const int col = 2 + 2 * static_cast<int>(d);
        std::map<int, Quantities> byRow;
        std::map<int, QVariant> rules;
        for (const MenuReqLine& l : lines) {
            if (!inColumn(l, dishes[d], input.grouping))
                continue;
            const int row = productRow[{l.productName, l.productId}];
            byRow[row].add(l);
            rules[row] = l.rule;
        }
        for (auto& [row, q] : byRow) {
            // A product counted in whole units shows whole units, rounded as its need is.
            if (ProductQuantityDigits(rules[row]) == 0) {
                q.kol = RoundQuantity(q.kol, 0);
                q.kolN = RoundQuantity(q.kolN, 0);
                q.kolv = RoundQuantity(q.kolv, 0);
                q.kolNv = RoundQuantity(q.kolNv, 0);
            }
            g.cells[row][col].text = perEaterText(q, input.displayMode);
            g.cells[row + 1][col].text = allEatersText(q, input.displayMode);
            g.cells[row + 1][col].large = true;
        }
    }
    labelTotals(g);
    std::vector<int> perEater, allEaters, dataRows;
    for (int row = 3; row <= g.rows - 1; row += 2) {
        perEater.push_back(row);
        if (row + 1 < g.rows - 1)
            allEaters.push_back(row + 1);
    }
    columnSums(g, perEater, allEaters, input.displayMode);
    for (int row = 3; row < g.rows; ++row)
        dataRows.push_back(row);
    rowSums(g, dataRows, [](int row) { return row % 2 == 0; }, input.displayMode);
    totalHeader(g);
    SetGridGeometry(g, input.extraColumnWidth);
    return g;
}

MenuReqGrid FillGridOneEaterType(const std::vector<MenuReqLine>& lines, const MenuReqGridInput& input)
{
    MenuReqGrid g;
    g.layout = MenuReqLayout::OneEaterType;
    g.resize(8, 1);
    for (int r = 3; r <= 5; ++r) {
        g.cells[r][0].text = input.typeEatingName.trimmed();
        g.rowMerge[r] = true;
        g.rowTypeEatingIds[r] = input.typeEatingId;
    }
    dataRowHeights(g);
    const std::vector<DishColumn> dishes = dishColumns(lines, input.grouping, !input.allDishes, input.productId);
    addDishColumns(g, dishes);
    for (size_t d = 0; d < dishes.size(); ++d) {
        const int col = 2 + 2 * static_cast<int>(d);
        writeFollowedProduct(g, lines, dishes[d], col, input.typeEatingId, 3, input);
        g.rowHeights[4] = 0;
    }
    labelTotals(g);
    columnSums(g, {3}, {5}, input.displayMode);
    rowSums(g, {3, 4, 5, 6, 7}, [](int row) { return row == 5 || row == 7; }, input.displayMode);
    totalHeader(g);
    SetGridGeometry(g, input.extraColumnWidth);
    return g;
}

MenuReqGrid FillGridByEaterTypes(const std::vector<MenuReqLine>& lines, const MenuReqGridInput& input)
{
    MenuReqGrid g;
    g.layout = MenuReqLayout::ByEaterTypes;
    std::map<long long, QString> types;
    for (const MenuReqLine& l : lines)
        types[l.typeEatingId] = l.typeShortName;
    const int n = static_cast<int>(types.size());
    g.resize(4 * n + 5, 1);
    int r = 3;
    std::vector<long long> typeIds;
    for (const auto& [id, name] : types) {
        for (int k = 0; k < 3; ++k) {
            g.cells[r + k][0].text = name;
            g.rowTypeEatingIds[r + k] = id;
        }
        g.columnMerge[0] = true;
        g.rowMerge[r] = g.rowMerge[r + 2] = true;
        typeIds.push_back(id);
        r += 4;
    }
    dataRowHeights(g);
    const std::vector<DishColumn> dishes = dishColumns(lines, input.grouping, !input.allDishes, input.productId);
    addDishColumns(g, dishes);
    for (size_t d = 0; d < dishes.size(); ++d) {
        const int col = 2 + 2 * static_cast<int>(d);
        for (int k = 0; k < n; ++k) {
            const int row = 3 + 4 * k;
            writeFollowedProduct(g, lines, dishes[d], col, typeIds[k], row, input);
            g.rowHeights[row + 1] = 0;
            g.rowHeights[row + 3] = 0;
        }
    }
    labelTotals(g);
    std::vector<int> perEater, allEaters, summed;
    for (int row = 3; row <= g.rows - 2; row += 4) {
        perEater.push_back(row);
        if (row + 2 < g.rows - 2)
            allEaters.push_back(row + 2);
    }
    columnSums(g, perEater, allEaters, input.displayMode);
    for (int row = 3; row < g.rows; ++row) {
        if (row % 2 == 1 || row == g.rows - 1)
            summed.push_back(row);
    }
    const int last = g.rows - 1;
    rowSums(g, summed, [last](int row) { return row == last; }, input.displayMode);
    totalHeader(g);
    SetGridGeometry(g, input.extraColumnWidth);
    return g;
}

void SetGridGeometry(MenuReqGrid& g, double extraColumnWidth)
{
    if (g.columns == 0)
        return;
    g.columnWidths[0] = static_cast<int>(std::lround(900 + extraColumnWidth));
    for (int c = g.columns - 1; c >= 1; c -= 2)
        g.columnWidths[c] = static_cast<int>(std::lround(1300 + extraColumnWidth));
    for (int c = g.columns - 2; c >= 1; c -= 2)
        g.columnWidths[c] = 0;
    if (g.rows > 0)
        g.rowHeights[0] = 5;
}

std::vector<MenuReqSpan> ComputeMergeSpans(const MenuReqGrid& g)
{
    std::vector<MenuReqSpan> spans;
    std::vector<std::vector<bool>> joined(g.rows, std::vector<bool>(g.columns, false));
    for (int r = 0; r < g.rows; ++r) {
        if (!g.rowMerge[r])
            continue;
        int c = 0;
        while (c < g.columns) {
            int end = c + 1;
            const QString& t = g.cells[r][c].text;
            while (!t.isEmpty() && end < g.columns && g.cells[r][end].text == t)
                ++end;
            if (end - c > 1) {
                spans.push_back({r, c, 1, end - c});
                for (int k = c; k < end; ++k)
                    joined[r][k] = true;
            }
            c = end;
        }
    }
    for (int c = 0; c < g.columns; ++c) {
        if (!g.columnMerge[c])
            continue;
        int r = 0;
        while (r < g.rows) {
            int end = r + 1;
            const QString& t = g.cells[r][c].text;
            if (!joined[r][c]) {
                while (!t.isEmpty() && end < g.rows && !joined[end][c] && g.cells[end][c].text == t)
                    ++end;
            }
            if (end - r > 1)
                spans.push_back({r, c, end - r, 1});
            r = end;
        }
    }
    return spans;
}

QString MenuReqNumberText(double value)
{
    return db::JetValue::numberToText(value);
}

double MenuReqCellNumber(const QString& text)
{
    return db::JetValue::textToNumber(text.trimmed()).value_or(0);
}
