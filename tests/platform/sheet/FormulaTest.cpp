#include "platform/sheet/Formula.h"

#include <gtest/gtest.h>

TEST(Formula, LocalR1C1FormsOfTheFormsAreStoredAsAbsoluteA1)
{
    struct Case {
        const char* local;
        const char* stored;
        const char* readBack;
    };
    const Case cases[] = {
        {"сумм(R7C9:R9C10)", "SUM($I$7:$J$9)", "=СУММ(R7C9:R9C10)"},
        {"СУММ(R8C7;R8C9;R8C11)", "SUM($G$8,$I$8,$K$8)", "=СУММ(R8C7;R8C9;R8C11)"},
        {"R13C11", "$K$13", "=R13C11"},
        {"R26C9 +R26C12 ", "$I$26+$L$26", "=R26C9+R26C12"},
        {"(R26C19*R26C14)/1000", "($S$26*$N$26)/1000", "=(R26C19*R26C14)/1000"},
        {"(R26C19*R26C14)/0,5", "($S$26*$N$26)/0.5", "=(R26C19*R26C14)/0,5"},
        {"СУММ(R23C10+R24C10)", "SUM($J$23+$J$24)", "=СУММ(R23C10+R24C10)"},
        {"R9C8*R9C10", "$H$9*$J$9", "=R9C8*R9C10"},
        {"сумм(R9C10;R10C10)", "SUM($J$9,$J$10)", "=СУММ(R9C10;R10C10)"},
        {"R30C12 - 2", "$L$30-2", "=R30C12-2"},
    };
    for (const Case& c : cases) {
        const auto f = Formula::fromLocalR1C1(QString::fromUtf8(c.local));
        ASSERT_TRUE(f.has_value()) << c.local;
        EXPECT_EQ(f->toA1(), QString::fromUtf8(c.stored)) << c.local;
        EXPECT_EQ(f->toLocalR1C1(1, 1), QString::fromUtf8(c.readBack)) << c.local;
    }
}

TEST(Formula, TextsThatAreNotSuchFormulasAreRefused)
{
    for (const char* bad : {"foo(R1C1)", "R0C1", "R1C0", "(R1C1", "R1C1;", "R1C1 R2C2", "R1C1+", "сумм(R1C1", "R1C1:", "\"a\""}) {
        EXPECT_FALSE(Formula::fromLocalR1C1(QString::fromUtf8(bad)).has_value()) << bad;
    }
}

TEST(Formula, RelativeReferencesCountFromTheFormulasCell)
{
    struct Case {
        const char* local;
        int row, col;
        const char* stored;    // empty: refused
    };
    const Case cases[] = {
        {"RC[-3] +RC[-1]", 26, 12, "I26+K26"},
        {"R[-1]C[2]*rc", 5, 5, "G4*E5"},
        {"R18C +R22C", 30, 11, "K$18+K$22"},
        {"сумм(R[-3]C:R[-1]C[1])", 10, 4, "SUM(D7:E9)"},
        {"R[+2]C[-1]:R7C9", 3, 3, "B5:$I$7"},
        {"RC[-1]", 5, 1, ""},              // left of column A
        {"R[-5]C", 5, 3, ""},              // above row 1
        {"RC[-1]", 0, 0, ""},              // no cell to count from
        {"R[1C", 5, 5, ""},
    };
    for (const Case& c : cases) {
        const auto f = Formula::fromLocalR1C1(QString::fromUtf8(c.local), c.row, c.col);
        if (QByteArray(c.stored).isEmpty()) {
            EXPECT_FALSE(f.has_value()) << c.local;
            continue;
        }
        ASSERT_TRUE(f.has_value()) << c.local;
        EXPECT_EQ(f->toA1(), QString::fromUtf8(c.stored)) << c.local;
        // Read back from the same cell it gives the text it was written in, the way the forms write it.
        const auto again = Formula::fromLocalR1C1(f->toLocalR1C1(c.row, c.col).mid(1), c.row, c.col);
        ASSERT_TRUE(again.has_value()) << c.local;
        EXPECT_EQ(again->toA1(), f->toA1()) << c.local;
    }
}

TEST(Formula, ReferencesFollowStructuralEdits)
{
    const QString own = QStringLiteral("Лист1");
    struct Case {
        const char* name;
        const char* formula;
        std::function<void(Formula&)> edit;
        const char* expected;
    };
    const Case cases[] = {
        {"row inserted inside a range", "SUM($I$7:$J$9)", [&](Formula& f) { f.insertRows(own, own, 8, 1); }, "SUM($I$7:$J$10)"},
        {"row inserted above", "SUM($I$7:$J$9)", [&](Formula& f) { f.insertRows(own, own, 7, 1); }, "SUM($I$8:$J$10)"},
        {"row inserted below", "SUM($I$7:$J$9)", [&](Formula& f) { f.insertRows(own, own, 10, 1); }, "SUM($I$7:$J$9)"},
        {"row inserted on another sheet", "SUM($I$7:$J$9)", [&](Formula& f) { f.insertRows(own, QStringLiteral("Лист2"), 1, 1); }, "SUM($I$7:$J$9)"},
        {"reference to the edited sheet", "Лист2!A5+A5", [&](Formula& f) { f.insertRows(own, QStringLiteral("Лист2"), 1, 2); }, "Лист2!A7+A5"},
        {"rows deleted inside", "SUM($I$7:$J$9)", [&](Formula& f) { f.deleteRows(own, own, 8, 8); }, "SUM($I$7:$J$8)"},
        {"rows deleted over the top", "SUM($I$7:$J$9)", [&](Formula& f) { f.deleteRows(own, own, 5, 7); }, "SUM($I$5:$J$6)"},
        {"whole range deleted", "SUM($I$7:$J$9)", [&](Formula& f) { f.deleteRows(own, own, 7, 9); }, "SUM(#REF!)"},
        {"cell deleted", "$I$7*2", [&](Formula& f) { f.deleteRows(own, own, 7, 7); }, "#REF!*2"},
        {"first column deleted", "$I$7+$A$1", [&](Formula& f) { f.deleteColumns(own, own, 1, 1); }, "$H$7+#REF!"},
        {"cells moved right in rows 1-14", "$I$7+$I$20", [&](Formula& f) { f.insertCellsRight(own, own, 1, 14, 9, 1); }, "$J$7+$I$20"},
        {"range inside the moved rows", "SUM($I$7:$J$9)", [&](Formula& f) { f.insertCellsRight(own, own, 1, 14, 10, 1); }, "SUM($I$7:$K$9)"},
        {"range cut by the moved rows", "SUM($I$10:$I$20)", [&](Formula& f) { f.insertCellsRight(own, own, 1, 14, 9, 1); }, "SUM($I$10:$I$20)"},
        {"copy moves relative references only", "A1+$B$2+B$3", [&](Formula& f) { f.offset(2, 1); }, "B3+$B$2+C$3"},
        {"print area with a quoted sheet", "'Лист 1'!$A$1:$Z$40", [&](Formula& f) { f.insertRows(QString(), QStringLiteral("Лист 1"), 3, 1); }, "'Лист 1'!$A$1:$Z$41"},
        {"print titles", "Лист1!$5:$7", [&](Formula& f) { f.deleteRows(QString(), own, 1, 2); }, "Лист1!$3:$5"},
        {"sheet renamed", "Лист1!A1+Лист2!B2", [&](Formula& f) { f.renameSheet(own, QStringLiteral("Итог")); }, "Итог!A1+Лист2!B2"},
    };
    for (const Case& c : cases) {
        auto f = Formula::fromA1(QString::fromUtf8(c.formula));
        ASSERT_TRUE(f.has_value()) << c.name;
        c.edit(*f);
        EXPECT_EQ(f->toA1(), QString::fromUtf8(c.expected)) << c.name;
    }
}

namespace {
class Cells : public FormulaContext {
public:
    CellValue cellValue(const QString&, int row, int col) override
    {
        if (row == 1)
            return CellValue::fromNumber(col);  // A1=1, B1=2, C1=3
        if (row == 2 && col == 1)
            return CellValue::fromText(QStringLiteral("текст"));
        if (row == 3 && col == 1)
            return CellValue::error(QStringLiteral("#N/A"));
        return {};
    }
    void visitRange(const QString& sheet, const CellRange& r, const std::function<void(const CellValue&)>& visit) override
    {
        for (int row = r.row1; row <= std::min(r.row2, 3); ++row) {
            for (int col = r.col1; col <= std::min(r.col2, 3); ++col)
                visit(cellValue(sheet, row, col));
        }
    }
};
} // namespace

TEST(Formula, EvaluatesSumsAndArithmetic)
{
    Cells cells;
    struct Case {
        const char* formula;
        CellValue::Kind kind;
        double number;
        const char* text;
    };
    const Case cases[] = {
        {"SUM(A1:C1)", CellValue::Number, 6, ""},
        {"SUM(A1:C2)", CellValue::Number, 6, "text in a range is skipped"},
        {"SUM(A1,C1,5)", CellValue::Number, 9, ""},
        {"(A1+B1)*C1/2", CellValue::Number, 4.5, ""},
        {"-A1+D9", CellValue::Number, -1, "an empty cell counts as 0"},
        {"A1/D9", CellValue::Error, 0, "#DIV/0!"},
        {"A2+1", CellValue::Error, 0, "#VALUE!"},
        {"SUM(A1:A3)", CellValue::Error, 0, "#N/A"},
        {"#REF!+1", CellValue::Error, 0, "#REF!"},
    };
    for (const Case& c : cases) {
        const auto f = Formula::fromA1(QString::fromUtf8(c.formula));
        ASSERT_TRUE(f.has_value()) << c.formula;
        const auto v = f->evaluate(cells, QStringLiteral("Лист1"));
        ASSERT_TRUE(v.has_value()) << c.formula;
        EXPECT_EQ(v->kind, c.kind) << c.formula;
        if (c.kind == CellValue::Number) {
            EXPECT_DOUBLE_EQ(v->number, c.number) << c.formula;
        } else {
            EXPECT_EQ(v->text, QString::fromUtf8(c.text)) << c.formula;
        }
    }
    EXPECT_FALSE(Formula::fromA1(QStringLiteral("VLOOKUP(A1,B1:C3,2)"))->evaluate(cells, QString()).has_value())
        << "functions the layer does not compute give no value";
}
