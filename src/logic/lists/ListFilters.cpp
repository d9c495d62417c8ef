#include "logic/lists/ListFilters.h"

#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "data/common/WindowCodes.h"
#include "logic/planning/InstitutionKind.h"
#include "platform/core/Settings.h"
#include "platform/db/JetFunctions.h"

#include <cmath>

ListFilterSpec ListFilters(int code)
{
    ListFilterSpec f;
    const QString categories = QStringLiteral("Выберите категорию блюд");
    const QString kinds = QStringLiteral("Выберите тип категории довольствующихся");
    const QString groups = QStringLiteral("Выберите группу продуктов");
    const QString eaterType = QStringLiteral("Выберите тип довольствующего");
    switch (code) {
    case KindDishes:
    case KindRecipes:
    case KindOutputs:
    case KindTechCards:
        f.firstList = ListDishCategories;
        f.firstTooltip = categories;
        f.secondList = ListInstitutionKinds;
        f.secondTooltip = kinds;
        f.restoreFirst = true;
        break;
    case KindFoodNorms:
        f.firstList = ListEaterTypesAlt;
        f.firstTooltip = eaterType;
        f.restoreFirst = true;
        break;
    case KindProducts:
    case KindVitaminContents:
    case KindReplacements:
        f.firstList = ListProductGroups;
        f.firstTooltip = groups;
        f.restoreFirst = true;
        break;
    case KindStoreBalances:
        f.firstList = ListStores;
        f.firstTooltip = QStringLiteral("Выберите Склад");
        f.restoreFirst = true;
        f.balanceDate = true;
        break;
    case KindPlanDays:
        f.firstList = ListMenuTypes;
        f.firstTooltip = QStringLiteral("Выберите Тип меню");
        f.restoreFirst = true;
        break;
    case KindRecipeCollections:
        f.refillFirst = false;
        f.restoreFirst = true;
        f.hideFirstAfter = true;
        break;
    case 53:
        f.refillFirst = false;
        f.restoreFirst = true;
        break;
    case KindFixedPlannedCost:
    case KindTotalDishVolumes:
        f.firstList = ListEaterTypes;
        f.firstTooltip = eaterType;
        f.restoreFirst = true;
        break;
    case KindSeasonalLosses:
        f.firstList = ListProducts;
        f.firstTooltip = QStringLiteral("Выберите продукт");
        f.restoreFirst = true;
        break;
    case KindDayMenus:
    case KindVitaminisationJournal:
    case KindExpense:
    case KindReceipts:
    case KindWriteOffs:
    case KindOrders:
    case KindMenuRequirements:
        f.bothPickers = true;
        break;
    default:
        break;
    }
    return f;
}

QString SavedFirstChoiceKey(int code)
{
    return QStringLiteral("DG") + QString::number(code);
}

QString SavedSecondChoiceKey(int code)
{
    return QStringLiteral("DG_TIP") + QString::number(code);
}

int InstitutionKindToOpen(const QString& saved)
{
    if (saved.trimmed().isEmpty())
        return DatabaseInstitutionKind();
    const int kind = ReadSavedIndex(saved);
    // The choice is kept per user, not per database: a kind this database has no part of (a choice made
    // on another database) gives way to the database's own.
    const InstitutionParts parts = DatabaseInstitutionParts();
    if ((kind == 0 && !parts.kindergarten) || (kind == 1 && !parts.school))
        return DatabaseInstitutionKind();
    return kind;
}

int ReadSavedIndex(const QString& stored)
{
    const double v = db::JetFunctions::val(QStringLiteral("0") + stored);
    if (!std::isfinite(v) || v > 1e9 || v < -1e9)
        return 0;
    return static_cast<int>(v);
}

int ClampSavedIndex(int saved, int count)
{
    int n = saved;
    if (n > count - 1)
        n = count - 1;
    if (count > 0 && n < 0)
        n = 0;
    if (n < -1)
        n = -1;
    return n;
}

namespace {

const QString DateFormat = QStringLiteral("dd.MM.yyyy");

QString periodKey(bool start, int code)
{
    return (start ? QStringLiteral("PeriodStart") : QStringLiteral("PeriodEnd")) + QString::number(code);
}

// A kept day: a date, or a signed number of days from today.
QDate keptDay(const QString& text, const QDate& today)
{
    const QString t = text.trimmed();
    const QDate date = QDate::fromString(t, DateFormat);
    if (date.isValid())
        return date;
    bool number = false;
    const int days = t.toInt(&number);
    if (number && days > -36600 && days < 36600)
        return today.addDays(days);
    return QDate();
}

}  // namespace

JournalPeriod ReadJournalPeriod(int code, const QDate& today)
{
    JournalPeriod period{keptDay(GetSetting(QStringLiteral("User"), periodKey(true, code)), today),
                         keptDay(GetSetting(QStringLiteral("User"), periodKey(false, code)), today)};
    if (!period.start.isValid() || !period.end.isValid() || period.start > period.end)
        period = {today.addDays(-7), today};
    return period;
}

void SaveJournalPeriod(int code, const JournalPeriod& period, const QDate& today)
{
    if (!period.start.isValid() || !period.end.isValid())
        return;
    const bool moving = period.end >= today;
    const auto text = [&](const QDate& day) {
        return moving ? QString::number(today.daysTo(day)) : day.toString(DateFormat);
    };
    SaveSetting(QStringLiteral("User"), periodKey(true, code), text(period.start));
    SaveSetting(QStringLiteral("User"), periodKey(false, code), text(period.end));
}

JournalPeriod WidenedJournalPeriod(const JournalPeriod& period, const QDate& day)
{
    JournalPeriod wide = period;
    if (!day.isValid())
        return wide;
    if (day < wide.start)
        wide.start = day;
    if (day > wide.end)
        wide.end = day;
    return wide;
}

QDate JournalRecordDate(int code, long long id)
{
    struct Source {
        int code;
        const char* table;
        const char* idField;
        const char* dateField;
    };
    static const Source sources[] = {
        {KindDayMenus, "day_menu", "id", "ddate"},
        {KindVitaminisationJournal, "vitamin_report", "id", "vdate"},
        {KindExpense, "expence_docum", "id", "ddate"},
        {KindReceipts, "receipt", "id", "rdate"},
        {KindWriteOffs, "spisanie", "id", "wdate"},
        {KindOrders, "orders", "id", "odate"},
        {KindMenuRequirements, "menutr", "idm", "date"},
    };
    if (id <= 0)
        return QDate();
    for (const Source& source : sources) {
        if (source.code != code)
            continue;
        const QString field = QString::fromLatin1(source.dateField);
        return DbLookupValue(QStringLiteral("select ") + field + QStringLiteral(" from ") + QString::fromLatin1(source.table)
                                 + QStringLiteral(" where ") + QString::fromLatin1(source.idField) + QStringLiteral("=")
                                 + QString::number(id) + QStringLiteral(";"),
                             field)
            .toDateTime()
            .date();
    }
    return QDate();
}
