#include "logic/exchange/import/ImportColumns.h"

#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/TableDef.h"

namespace {

struct ColumnRow {
    int code;
    const char16_t* caption;   // nullptr: the price caption
    const char16_t* field;
    const char16_t* lookup;    // "table.field" or empty
    ImportRole role;
    int alignment;
    double divisor;
    bool numeric;
};

constexpr ImportRole O = ImportRole::Optional, R = ImportRole::Required, K = ImportRole::Key;
constexpr int L = 0, Rt = 1, C = 2;

// The column sets, in set order within each code.
const ColumnRow kColumns[] = {
    {0, u"Наименование", u"tname", u"", K, L, 1.5, false},
    {1, u"Наименование", u"cname", u"", K, L, 1.5, false},
    {3, u"Наименование", u"ename", u"", K, L, 4, false},
    {3, u"Краткое наименование", u"shname", u"", K, L, 4, false},
    {3, u"Стоит на довольствии", u"status", u"", R, C, 4, false},
    {7, u"Наименование", u"ename", u"", K, L, 1.5, false},
    {8, u"Группа", u"gname", u"", R, L, 8, false},
    {8, u"Продукт", u"id_product", u"products.pname", R, L, 8, false},
    {8, u"Норма", u"norm", u"", R, L, 8, false},
    {8, u"Тип", u"id_type_eating", u"type_eating.shname", R, L, 8, false},
    {10, u"Наименование", u"pname", u"", K, L, 1.5, false},
    {13, u"Наименование", u"vname", u"", K, L, 1.5, false},
    {13, u"Краткое наименование", u"shname", u"", K, L, 1.5, false},
    {19, u"Продукт", u"id_product", u"products.pname", R, L, 4, false},
    {19, u"Ед.изм.", u"id_ed_izmer", u"ed_izmer.ename", R, L, 12, false},
    {19, u"Количество", u"quantity", u"", R, Rt, 8, true},
    {19, nullptr, u"cost", u"", R, C, 9, true},
    {19, u"Реализовать до", u"date_realization", u"", R, Rt, 7, false},
    {19, u"Дата поставки", u"rddate", u"", R, Rt, 7, false},
    {29, u"Наименование", u"sname", u"", K, L, 8, false},
    {29, u"Контактное лицо", u"contact", u"", O, L, 8, false},
    {29, u"Телефон", u"phone", u"", O, L, 8, false},
    {29, u"Адрес", u"address", u"", O, L, 8, false},
    {29, u"Директор", u"director", u"", O, L, 8, false},
    {29, u"Примечание", u"notes", u"", O, L, 8, false},
    {30, u"Наименование", u"ename", u"", K, L, 1.5, false},
    {30, u"Коэффициент пересчета в граммы", u"koef", u"", R, L, 1.5, false},
    {31, u"День", u"dname", u"", K, L, 1.5, false},
    // An eater type has one set of physiological norms: a second would make its analyses depend on which is read.
    {38, u"Тип довольствующихся", u"id_type_eating", u"type_eating.shname", K, L, 8, false},
    {38, u"Жиры, г", u"nfat", u"", R, L, 8, false},
    {38, u"Белки, г", u"nprotein", u"", R, L, 8, false},
    {38, u"Углеводы, г", u"ncarbohyd", u"", R, L, 8, false},
    {38, u"Калорийность, г", u"ncalories", u"", R, L, 8, false},
    {38, u"B1, мг", u"nB1", u"", R, L, 8, false},
    {38, u"B2, мг", u"nB2", u"", R, L, 8, false},
    {38, u"C, мг", u"nC", u"", R, L, 8, false},
    {38, u"Ca, мг", u"nCa", u"", R, L, 8, false},
    {38, u"Fe, мг", u"nFe", u"", R, L, 8, false},
    {62, u"Вид фритюрного жира", u"naim", u"", K, L, 1.5, false},
    {63, u"Тип жарочного оборудования", u"naim", u"", K, L, 1.5, false},
};

}  // namespace

QString ImportPriceCaption()
{
    const QVariant currency = DbLookupValue(QStringLiteral("select * from valuta where status=-1"), QStringLiteral("shnamev"));
    return QStringLiteral("Цена, ") + currency.toString();
}

bool HasImportColumnSet(int windowCode)
{
    for (const ColumnRow& row : kColumns) {
        if (row.code == windowCode)
            return true;
    }
    return false;
}

QString ImportTableName(int windowCode)
{
    return windowCode >= 0 && windowCode < KindCount ? kindTableNames[size_t(windowCode)] : QString();
}

std::vector<ImportColumn> ImportColumnSet(int windowCode, db::Database* database)
{
    std::vector<ImportColumn> columns;
    for (const ColumnRow& row : kColumns) {
        if (row.code != windowCode)
            continue;
        ImportColumn c;
        c.caption = row.caption ? QString::fromUtf16(row.caption) : ImportPriceCaption();
        c.field = QString::fromUtf16(row.field);
        const QString lookup = QString::fromUtf16(row.lookup);
        if (!lookup.isEmpty()) {
            c.lookupTable = lookup.section(u'.', 0, 0);
            c.lookupField = lookup.section(u'.', 1);
        }
        c.role = row.role;
        c.alignment = row.alignment;
        c.widthDivisor = row.divisor;
        c.numeric = row.numeric;
        columns.push_back(c);
    }
    if (database && !columns.empty()) {
        try {
            const db::TableDef def = database->tableDef(ImportTableName(windowCode));
            for (ImportColumn& c : columns) {
                if (const db::FieldDef* f = def.field(c.field)) {
                    c.type = f->type;
                    c.size = f->size;
                }
            }
        } catch (const db::DbError&) {
            // a table that cannot be read leaves the types 0: the loading cuts nothing
        }
    }
    return columns;
}
