#include "data/common/ManualChapters.h"

#include "data/common/WindowCodes.h"

#include <map>

namespace ManualChapters {

const std::vector<ManualChapter>& all()
{
    static const std::vector<ManualChapter> chapters = {
        {Upgrade, QStringLiteral("Обновление и удаление")},
        {FirstDay, QStringLiteral("Первый день: от первого запуска до меню-требования")},
        {DietitianWeek, QStringLiteral("Неделя диетсестры")},
        {StorekeeperMonth, QStringLiteral("Неделя и конец месяца кладовщика")},
        {Start, QStringLiteral("Запуск программы и рабочая база данных")},
        {MainWindow, QStringLiteral("Главное окно и команды меню")},
        {Lists, QStringLiteral("Окна справочников и журналов")},
        {Reference, QStringLiteral("Справочники")},
        {TechCards, QStringLiteral("Блюда и технологические карты")},
        {PlanMenu, QStringLiteral("План-меню")},
        {Analyses, QStringLiteral("Анализы плана-меню")},
        {DayMenus, QStringLiteral("Меню на день и количество довольствующихся")},
        {MenuRequirement, QStringLiteral("Меню-требование")},
        {Store, QStringLiteral("Склад")},
        {Printing, QStringLiteral("Печатные формы")},
        {Kitchen, QStringLiteral("Журналы кухни и документы ХАССП")},
        {Import, QStringLiteral("Импорт из электронных таблиц")},
        {Packages, QStringLiteral("Пакеты справочников и переход на действующий правовой акт")},
        {Database, QStringLiteral("Команды базы данных")},
        {Backup, QStringLiteral("Резервное копирование и восстановление")},
        {Options, QStringLiteral("Параметры программы")},
        {Assistant, QStringLiteral("Ваш Помощник")},
        {Support, QStringLiteral("Справка и техническая поддержка")},
        {Messages, QStringLiteral("Сообщения программы и что делать")},
    };
    return chapters;
}

QString forWindowCode(int code)
{
    // Codes not listed are list windows and dialogs the chapter on list windows explains.
    static const std::map<int, QString> chapters = {
        {KindDishCategories, TechCards}, {KindProcessingTypes, TechCards}, {KindDishes, TechCards},
        {KindRecipes, TechCards}, {KindOutputs, TechCards}, {KindTechCards, TechCards}, {KindRecipeCollections, TechCards},
        {KindTechCard, TechCards}, {KindNormsAnalysis, Analyses},
        {KindEaterTypes, Reference}, {KindMeals, Reference}, {KindFoodNorms, Reference}, {KindProductGroups, Reference},
        {KindProducts, Reference}, {KindVitamins, Reference}, {KindVitaminContents, Reference},
        {KindReplacements, Reference}, {KindUnits, Reference}, {KindOrganisation, Reference}, {KindUsers, Reference},
        {KindPhysiologicalNorms, Reference}, {KindCurrencies, Reference}, {KindFixedPlannedCost, Reference},
        {KindTotalDishVolumes, Reference}, {KindProduct, Reference}, {KindSeasonalLosses, Reference},
        {KindNutrientDistribution, Reference}, {KindNormLines, Reference},
        {KindPlanMenu, PlanMenu}, {KindPlanDays, PlanMenu}, {KindMenuTypes, PlanMenu},
        {KindProductCalculation, Analyses}, {KindDistributionAnalysis, Analyses},
        {KindDishRepetitionAnalysis, Analyses}, {KindProductsByDishAnalysis, Analyses},
        {KindEaterCounts, DayMenus}, {KindDayMenus, DayMenus}, {KindDayMenuLines, DayMenus},
        {KindMenuRequirements, MenuRequirement}, {KindMenuRequirementDishes, MenuRequirement},
        {KindMenuRequirementProducts, MenuRequirement}, {KindMenuRequirementsWork, MenuRequirement},
        {KindMenuRequirementDishesWork, MenuRequirement}, {KindMenuRequirementProductsWork, MenuRequirement},
        {KindMenuRequirement, MenuRequirement},
        // The storekeeper's documents and their journals open the chapter that walks through them step by
        // step; the store's reference books and balances, the chapter that describes them.
        {KindReceipts, StorekeeperMonth}, {KindExpenseDocuments, StorekeeperMonth}, {KindExpense, StorekeeperMonth},
        {KindWriteOffs, StorekeeperMonth}, {KindWriteOffLines, StorekeeperMonth}, {KindOrders, StorekeeperMonth},
        {KindOrderLines, StorekeeperMonth},
        {KindStoreReturns, Store}, {KindStoreBalances, Store}, {KindReturnLines, Store}, {KindSupplierReturns, Store},
        {KindSuppliers, Store}, {KindStores, Store},
        // The tech cards' print options are explained where the print of tech cards is.
        {KindPrintOptions, TechCards}, {KindCardPrintOptions, TechCards},
        {KindVitaminisationJournal, Kitchen}, {KindFryingFatTypes, Kitchen}, {KindFryerTypes, Kitchen},
        {KindRooms, Kitchen}, {KindRoomEquipment, Kitchen}, {KindEquipment, Kitchen}, {KindFryingFatJournal, Kitchen},
    };
    const auto it = chapters.find(code);
    return it == chapters.end() ? Lists : it->second;
}

}  // namespace ManualChapters
