/*
 * Holds a fixed table of columns to add to existing tables and turns one numbered addition into a
 * schema descriptor. ColumnAdditionCatalogue() picks the rows with the number asked for and
 * appends their names, types, sizes and initial values to parallel lists, so one index means the
 * same column in each. RecreatedColumnName() complements it for the two additions whose listed
 * column stands for an older one. Nothing here reads or changes a database; the caller receives
 * only a description.
 */
#include "data/maintenance/ColumnAdditionCatalogue.h"

namespace {

using namespace daocode;

// One added column. `initial` is the initial value of an addition that has a value list (an empty
// text writes nothing), nullptr for the columns of additions without one.
struct AddedColumn {
    // Rows with the same number form one addition. They must all name the same table, because the
    // descriptor holds a single table name for them.
    int addition;
    const char* table;
    const char* column;
    // A type code from daocode, such as Text or Long, handed on unchanged.
    int type;
    // Handed on unchanged as well. Memo rows carry 0, Text rows a length from 9 (KPP) to 255.
    int size;
    const char* initial;
};

// Not the same as "". A null says that the addition has no value list, while "" is an entry in
// such a list that writes nothing. In addition 3, rdtime has "" so that the values stay in step
// with the columns, next to IDSS with "1".
constexpr const char* none = nullptr;

// The catalogue, one row per column, the rows of one addition together and in column order.
const AddedColumn kAdditions[] = {
    {1, "PRODUCTS", "schif", Text, 100, none},
    {1, "PRODUCTS", "plpris", Single, 4, none},
    {1, "PRODUCTS", "trueVit", Boolean, 1, none},
    {1, "PRODUCTS", "trueLak", Boolean, 1, none},

    {2, "PRODUCTS", "rule_okr", Long, 4, none},
    {2, "PRODUCTS", "procNe", Single, 4, none},

    {3, "STORAGE", "IDSS", Long, 4, "1"},
    {3, "STORAGE", "sum_NDS", Single, 4, "0"},
    {3, "STORAGE", "OrgOc", Memo, 0, ""},
    {3, "STORAGE", "tempHr", Single, 4, "0"},
    {3, "STORAGE", "rdtime", Date, 4, ""},
    {3, "STORAGE", "date_izg", Date, 4, ""},
    {3, "STORAGE", "izg", Text, 255, ""},
    {3, "STORAGE", "nom_sert", Text, 255, ""},

    {4, "ORDER_POINT", "IDSS", Long, 4, none},

    {5, "CARD_RECIPES", "cost", Single, 4, none},
    {5, "CARD_RECIPES", "pr_fat", Single, 4, none},
    {5, "CARD_RECIPES", "pr_protein", Single, 4, none},
    {5, "CARD_RECIPES", "pr_carbohyd", Single, 4, none},
    {5, "CARD_RECIPES", "pr_c", Single, 4, none},
    {5, "CARD_RECIPES", "pr_ca", Single, 4, none},
    {5, "CARD_RECIPES", "pr_fe", Single, 4, none},
    {5, "CARD_RECIPES", "pr_call", Single, 4, none},
    {5, "CARD_RECIPES", "pr_b1", Single, 4, none},
    {5, "CARD_RECIPES", "pr_b2", Single, 4, none},
    {5, "CARD_RECIPES", "orgOc", Text, 255, none},
    {5, "CARD_RECIPES", "numRec", Text, 50, none},
    {5, "CARD_RECIPES", "fat_vih", Single, 4, none},
    {5, "CARD_RECIPES", "protein_vih", Single, 4, none},
    {5, "CARD_RECIPES", "carbohyd_vih", Single, 4, none},
    {5, "CARD_RECIPES", "calories_vih", Single, 4, none},
    {5, "CARD_RECIPES", "vih", Long, 4, none},
    {5, "CARD_RECIPES", "pr_calories", Single, 4, none},
    {5, "CARD_RECIPES", "depthLevel", Long, 4, none},
    {5, "CARD_RECIPES", "nacenka", Single, 4, none},

    {6, "ORDER_POINT", "quantity1", Single, 4, none},

    {7, "INF", "wordAll", Boolean, 1, none},
    {7, "INF", "allrazd", Boolean, 1, none},
    {7, "INF", "famMat", Text, 100, none},
    {7, "INF", "ImMat", Text, 100, none},
    {7, "INF", "OtchMat", Text, 100, none},
    {7, "INF", "famB", Text, 100, none},
    {7, "INF", "ImB", Text, 100, none},
    {7, "INF", "OtchB", Text, 100, none},
    {7, "INF", "famMS", Text, 100, none},
    {7, "INF", "ImMS", Text, 100, none},
    {7, "INF", "OtchMS", Text, 100, none},
    {7, "INF", "famK", Text, 100, none},
    {7, "INF", "ImK", Text, 100, none},
    {7, "INF", "OtchK", Text, 100, none},
    {7, "INF", "famP", Text, 100, none},
    {7, "INF", "ImP", Text, 100, none},
    {7, "INF", "OtchP", Text, 100, none},
    {7, "INF", "Sezonnost", Boolean, 1, none},
    {7, "INF", "ImPP", Text, 100, none},
    {7, "INF", "Galka", Boolean, 1, none},
    {7, "INF", "arhividmenu", Memo, 0, none},
    {7, "INF", "struktur", Text, 255, none},
    {7, "INF", "okpo", Text, 255, none},
    {7, "INF", "tupe_dou", Text, 255, none},
    {7, "INF", "TKlist", Boolean, 1, none},
    {7, "INF", "type_dou_proc", Long, 4, none},
    {7, "INF", "tipAndtip", Boolean, 1, none},
    {7, "INF", "INN", Text, 255, none},

    {8, "INF", "allPrint", Long, 4, "1"},
    {8, "INF", "out", Long, 4, "1"},
    {8, "INF", "vloj", Boolean, 1, "0"},
    {8, "INF", "genVloj", Boolean, 1, "0"},
    {8, "INF", "schab", Long, 4, "0"},
    {8, "INF", "sanPin", Boolean, 1, "0"},
    {8, "INF", "VestSkl", Boolean, 1, "1"},
    {8, "INF", "AvtSpis", Boolean, 1, "0"},
    {8, "INF", "vidsbornik", Long, 4, "-1"},
    {8, "INF", "NewSanpin", Long, 4, ""},   // derived from sanPin by the fix-up
    {8, "INF", "NDS_PR", Single, 4, "0"},
    {8, "INF", "NDS", Boolean, 1, "0"},
    {8, "INF", "TaimOut", Long, 4, "150"},
    {8, "INF", "nazvSbornik", Memo, 0, ""},
    {8, "INF", "DopRekvizit", Boolean, 1, "0"},

    {9, "RECIPES", "isCard", Boolean, 1, "0"},
    {9, "RECIPES", "vih_kol", Long, 4, "100"},
    {9, "RECIPES", "brutto2", Single, 4, "0"},
    {9, "RECIPES", "netto2", Single, 4, "0"},

    {10, "CARD_RECIPES", "number1", Text, 10, none},

    {11, "PRODUCTS", "ProcNe", Long, 4, none},
    {11, "PRODUCTS", "P_NDS", Single, 4, none},

    {12, "STORAGE", "rddate", Date, 8, none},

    {13, "DAY_MENU", "nom", Text, 10, "1"},
    {13, "DAY_MENU", "filtr", Long, 4, "0"},
    {13, "DAY_MENU", "idd_tm", Text, 255, ""},

    {14, "VITAMIN_REPORT", "PRO", Boolean, 1, none},

    {15, "VITAMIN_REPORT", "qv", Single, 4, none},

    {16, "EATING", "TIME", Date, 8, none},

    {17, "MENUTM", "IDSkl", Long, 4, none},

    {18, "MENUTM1", "IDSkl", Long, 4, none},

    {19, "TYPE_EATING", "Pes", Boolean, 1, "0"},
    {19, "TYPE_EATING", "Kod", Text, 10, "1"},
    {19, "TYPE_EATING", "tip", Long, 4, "0"},

    {20, "VITAMIN", "ispCard", Boolean, 1, none},

    {21, "CARD_VITAMIN", "kol_vih", Single, 4, none},
    {21, "CARD_VITAMIN", "vih", Long, 4, none},

    {22, "CARD_RECIPES", "id_receptur", Long, 4, none},

    {23, "AVTZAK1", "status", Boolean, 1, none},

    {24, "VREM_TAB_KOL", "idss_verm", Long, 4, none},

    {25, "RECEPTUR", "OsnSbor", Boolean, 1, none},

    {26, "TYPE_MENU", "sumdolpotr", Single, 4, none},
    {26, "TYPE_MENU", "sezon", Long, 4, none},
    {26, "TYPE_MENU", "allDays", Boolean, 1, none},
    {26, "TYPE_MENU", "countDays", Long, 4, none},
    {26, "TYPE_MENU", "sDay", Long, 4, none},

    {27, "RECEIPT", "nomerNakl", Long, 4, none},
    {27, "RECEIPT", "nomerNaklText", Text, 255, none},
    {27, "RECEIPT", "rtime", Date, 4, none},

    {28, "INF", "vidsbornikSCH", Long, 4, "0"},
    {28, "INF", "NewSanpinSCH", Long, 4, "1"},
    {28, "INF", "nazvSbornikSCH", Memo, 0, ""},

    {29, "SOBBLUD", "status", Boolean, 1, none},

    {30, "EXPENCE_DOCUM", "dtime", Date, 4, none},

    {31, "SPISANIE", "wtime", Date, 4, none},

    {32, "MENUTR_POINT", "kolN", Double, 4, "0"},
    {32, "MENUTR_POINT", "kolNv", Double, 4, "0"},

    {33, "MENUTR_POINT1", "kolN", Double, 4, "0"},
    {33, "MENUTR_POINT1", "kolNv", Double, 4, "0"},

    {34, "RASPS_CALL", "vidTipDovl", Boolean, 1, none},

    {35, "INF", "KPP", Text, 9, none},

    {36, "PRODUCTS", "perishable", Boolean, 1, none},
};

} // namespace

void ColumnAdditionCatalogue(int number, SchemaDescriptor& d)
{
    // Leaves before anything is cleared, so a number out of range keeps `d` as it was. A new
    // addition needs both its rows and a higher kColumnAdditionCount; with the rows alone, number
    // 37 would be turned away here.
    if (number < 1 || number > kColumnAdditionCount)
        return;
    // The lists are appended to below, so a descriptor used for an earlier addition must be
    // emptied first or its columns would be described again.
    d.schemaFieldNames.clear();
    d.schemaFieldTypes.clear();
    d.schemaFieldSizes.clear();
    d.schemaFieldValues.clear();
    bool hasValues = false;
    // Reads the whole table on each call, so rows are found wherever they stand. Their order
    // within an addition becomes the column order in the descriptor.
    for (const AddedColumn& c : kAdditions) {
        if (c.addition != number)
            continue;
        // Written again for each row of the addition; as the rows share one table, the value stays
        // the same.
        d.schemaTableName = QString::fromUtf8(c.table);
        d.schemaFieldNames << QString::fromUtf8(c.column);
        d.schemaFieldTypes << c.type;
        d.schemaFieldSizes << c.size;
        // A null is stored as an empty text for now, which keeps the values parallel to the names.
        // Whether the list stays is decided after the loop, when all rows have been seen.
        d.schemaFieldValues << QVariant(QString::fromUtf8(c.initial ? c.initial : ""));
        // One non-null initial is enough, even an empty text, because the test is on the pointer
        // and not on the content.
        hasValues = hasValues || c.initial != nullptr;
    }
    // Addition 1 has four rows with null initials: the loop collects four empty texts, and they
    // are dropped here, so an empty list tells the caller that there are no initial values.
    // Addition 32 has "0" twice and keeps both.
    if (!hasValues)
        d.schemaFieldValues.clear();
}

// The catalogue lists only the new name of the older column, quantity1 or number1; this gives the
// name it had before, which the caller needs to create the successor column.
QString RecreatedColumnName(int additionNumber)
{
    if (additionNumber == kAdditionOrderQuantity)
        return QStringLiteral("quantity");
    if (additionNumber == kAdditionCardNumber)
        return QStringLiteral("number");
    // A null QString, for which isEmpty() is true, so callers can test for the two special
    // additions that way.
    return QString();
}
