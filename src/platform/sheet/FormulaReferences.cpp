#include "platform/sheet/Formula.h"

namespace {

// A coordinate pair [lo, hi] after lines first..last were deleted; false when nothing is left.
bool shrink(int* lo, int* hi, int first, int last)
{
    const int n = last - first + 1;
    int a = *lo, b = *hi;
    if (a >= first && b <= last)
        return false;
    if (a > last)
        a -= n;
    else if (a >= first)
        a = first;
    if (b > last)
        b -= n;
    else if (b >= first)
        b = first - 1;
    if (a > b)
        return false;
    *lo = a;
    *hi = b;
    return true;
}

void grow(int* v, int at, int count, int max, bool* broken)
{
    if (*v >= at) {
        *v += count;
        if (*v > max)
            *broken = true;
    }
}

} // namespace

template <typename F> bool Formula::forRefsOn(const QString& ownSheet, const QString& editedSheet, F f)
{
    bool changed = false;
    for (FormulaToken& t : m_tokens) {
        if (t.kind != FormulaToken::Ref || t.ref.broken)
            continue;
        const QString& target = t.ref.sheet.isEmpty() ? ownSheet : t.ref.sheet;
        if (target.compare(editedSheet, Qt::CaseInsensitive) == 0) {
            const FormulaRef before = t.ref;
            f(t.ref);
            changed = changed || !(before == t.ref);
        }
    }
    return changed;
}

bool Formula::insertRows(const QString& ownSheet, const QString& editedSheet, int at, int count)
{
    return forRefsOn(ownSheet, editedSheet, [&](FormulaRef& r) {
        if (r.shape == FormulaRef::WholeColumns)
            return;
        grow(&r.row1, at, count, kSheetMaxRow, &r.broken);
        grow(&r.row2, at, count, kSheetMaxRow, &r.broken);
    });
}

bool Formula::deleteRows(const QString& ownSheet, const QString& editedSheet, int first, int last)
{
    return forRefsOn(ownSheet, editedSheet, [&](FormulaRef& r) {
        if (r.shape == FormulaRef::WholeColumns)
            return;
        if (!shrink(&r.row1, &r.row2, first, last))
            r.broken = true;
    });
}

bool Formula::deleteColumns(const QString& ownSheet, const QString& editedSheet, int first, int last)
{
    return forRefsOn(ownSheet, editedSheet, [&](FormulaRef& r) {
        if (r.shape == FormulaRef::WholeRows)
            return;
        if (!shrink(&r.col1, &r.col2, first, last))
            r.broken = true;
    });
}

bool Formula::insertCellsRight(const QString& ownSheet, const QString& editedSheet, int first, int last, int at,
                               int count)
{
    return forRefsOn(ownSheet, editedSheet, [&](FormulaRef& r) {
        if (r.shape == FormulaRef::WholeRows || r.shape == FormulaRef::WholeColumns)
            return;
        // Only references lying wholly in the moved rows follow them, as a range cut by the band
        // cannot move in part.
        if (r.row1 < first || r.row2 > last)
            return;
        grow(&r.col1, at, count, kSheetMaxColumn, &r.broken);
        grow(&r.col2, at, count, kSheetMaxColumn, &r.broken);
    });
}

bool Formula::deleteCellsLeft(const QString& ownSheet, const QString& editedSheet, int first, int last, int col)
{
    return forRefsOn(ownSheet, editedSheet, [&](FormulaRef& r) {
        if (r.shape == FormulaRef::WholeRows || r.shape == FormulaRef::WholeColumns)
            return;
        if (r.row1 < first || r.row2 > last)
            return;
        if (!shrink(&r.col1, &r.col2, col, col))
            r.broken = true;
    });
}

bool Formula::offset(int rows, int cols)
{
    bool onSheet = true;
    for (FormulaToken& t : m_tokens) {
        if (t.kind != FormulaToken::Ref || t.ref.broken)
            continue;
        FormulaRef& r = t.ref;
        auto move = [&](int* v, bool abs, int by, int max) {
            if (!abs) {
                *v += by;
                if (*v < 1 || *v > max) {
                    r.broken = true;
                    onSheet = false;
                }
            }
        };
        if (r.shape != FormulaRef::WholeColumns) {
            move(&r.row1, r.absRow1, rows, kSheetMaxRow);
            move(&r.row2, r.absRow2, rows, kSheetMaxRow);
        }
        if (r.shape != FormulaRef::WholeRows) {
            move(&r.col1, r.absCol1, cols, kSheetMaxColumn);
            move(&r.col2, r.absCol2, cols, kSheetMaxColumn);
        }
    }
    return onSheet;
}

void Formula::fixReferences()
{
    for (FormulaToken& t : m_tokens) {
        if (t.kind != FormulaToken::Ref)
            continue;
        t.ref.absRow1 = t.ref.absCol1 = t.ref.absRow2 = t.ref.absCol2 = true;
    }
}

bool Formula::renameSheet(const QString& from, const QString& to)
{
    bool changed = false;
    for (FormulaToken& t : m_tokens) {
        if (t.kind == FormulaToken::Ref && t.ref.sheet.compare(from, Qt::CaseInsensitive) == 0) {
            t.ref.sheet = to;
            changed = true;
        }
    }
    return changed;
}
