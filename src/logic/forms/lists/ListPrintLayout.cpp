/*
 * Keeps the constant table of printable lists and looks entries up by window code. The methods of
 * an entry work from its code and title alone: the code decides between journal and reference
 * book, which in turn picks the kind word that opens the template's name. The column plan stands
 * apart from the table: its caller passes in the caption bound, the stored choice and the
 * running-number offset.
 */
#include "logic/forms/lists/ListPrintLayout.h"

#include "data/common/WindowCodes.h"

#include <QList>

namespace {

using S = ListPrintLayout::Subtitle;
using T = ListPrintLayout::Title;

// Entries are filled by position, and the column count and running-number flag are both plain
// ints, so swapping those two fields in the struct would compile and silently change the meaning.
// The title also becomes part of the template's base name.
const ListPrintLayout kLayouts[] = {
    {KindDishCategories, u"Категории блюд", 1, 1, S::None, T::Centred},
    {KindProcessingTypes, u"Виды кулинарной обработки", 1, 1, S::None, T::LeftWide},
    {KindEaterTypes, u"Типы довольствующихся", 7, 1, S::None, T::Centred},
    {KindMeals, u"Приемы пищи", 2, 1, S::None, T::Centred},
    {KindProductGroups, u"Группы продуктов", 1, 1, S::None, T::Centred},
    {KindDayMenus, u"Меню на день", 7, 1, S::Period, T::Template},
    {KindProducts, u"Продукты", 13, 1, S::Group, T::Centred},
    {KindVitamins, u"Витамины", 3, 1, S::None, T::Centred},
    {KindVitaminContents, u"Содержание витаминов и минералов", 2, 1, S::Product, T::Centred},
    {KindReplacements, u"Замена", 3, 1, S::Product, T::Centred},
    {KindExpense, u"Расход", 5, 1, S::Period, T::Template},
    {KindReceipts, u"Приход", 7, 1, S::Period, T::Template},
    {KindWriteOffs, u"Списание", 5, 1, S::Period, T::Template},
    {KindOrders, u"Заказы", 7, 1, S::Period, T::Template},
    {KindSuppliers, u"Поставщики", 6, 1, S::None, T::Centred},
    {KindUnits, u"Единицы измерения", 2, 1, S::None, T::Centred},
    {KindPlanDays, u"Плановые дни", 1, 1, S::None, T::Centred},
    {KindMenuTypes, u"Типы меню", 3, 1, S::None, T::Centred},
    {KindUsers, u"Пользователи", 3, 1, S::None, T::Centred},
    {KindStores, u"Склады", 1, 1, S::None, T::Centred},
    {KindPhysiologicalNorms, u"Физиологические нормы", 5, 1, S::None, T::Centred},
    {KindCurrencies, u"Валюты", 3, 0, S::None, T::Centred},
    {KindRecipeCollections, u"Сборники рецептур", 2, 1, S::None, T::Centred},
    {KindFixedPlannedCost, u"Фиксированная плановая стоимость", 2, 1, S::Filter, T::LeftWideSmall},
    {KindTotalDishVolumes, u"Суммарный объем блюд по приемам пищи", 2, 0, S::Volumes, T::Centred},
    {KindNutrientDistribution, u"Распределение пищевых веществ и энергии", 4, 1, S::None, T::Centred},
    {KindRooms, u"Помещения", 1, 1, S::None, T::Centred},
    {KindEquipment, u"Оборудование", 0, 1, S::None, T::Centred},
};

}  // namespace

std::optional<ListPrintLayout> ListPrintLayoutOf(int code)
{
    // The first match wins, so a second entry with the same code would never be reached.
    for (const ListPrintLayout& l : kLayouts)
        if (l.code == code)
            return l;
    return std::nullopt;
}

bool ListPrintLayout::isJournal() const
{
    // A new journal has to be added here as well as to the table, or it is named as a reference
    // book.
    return code == KindDayMenus || code == KindExpense || code == KindReceipts || code == KindWriteOffs || code == KindOrders;
}

QString ListPrintLayout::kindWord() const
{
    return isJournal() ? QStringLiteral("Журнал документов ") : QStringLiteral("Справочник ");
}

QString ListPrintLayout::kindWordLower() const
{
    return isJournal() ? QStringLiteral("журнал документов ") : QStringLiteral("справочник ");
}

QString ListPrintLayout::kindWordGenitive() const
{
    return isJournal() ? QStringLiteral("журнала документов ") : QStringLiteral("справочника ");
}

QString ListPrintLayout::templateBaseName() const
{
    // The kind word brings its own trailing space, so units give "Справочник Единицы измерения
    // (шаблон)".
    return kindWord() + QString::fromUtf16(title) + QStringLiteral(" (шаблон)");
}

int ListPrintLayout::sumColumn() const
{
    if (code == KindOrders)
        return 6;
    if (code == KindExpense || code == KindReceipts || code == KindWriteOffs)
        return 5;
    // Day menus are a journal too, yet end here with 0.
    return 0;
}

QList<int> ColumnDeletionPlan(int upperBound, const QString& storedChoice, int rowNumbers)
{
    QList<int> plan;
    if (upperBound < 4)
        return plan;
    const int m = upperBound - 1;
    QString choice = storedChoice.trimmed();
    // With five columns "10" becomes "10111", and an empty choice keeps every column.
    if (choice.size() < m)
        choice += QString(m - choice.size(), QLatin1Char('1'));
    choice.truncate(m);
    int removed = 0;
    for (int p = 1; p <= m; ++p) {
        const QChar c = choice.at(p - 1);
        if (c < QLatin1Char('1') || c > QLatin1Char('9')) {
            // For "10101" with a running number, p = 2 gives 3 and p = 4 gives 4 + 1 - 1 = 4,
            // since one column has already gone.
            plan.append(p + rowNumbers - removed);
            ++removed;
        }
    }
    return plan;
}
