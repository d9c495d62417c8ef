#pragma once
#include <QString>
#include <functional>

// What the plan-menu prints are handed, apart from the forms themselves: the products of a dish with its
// nested dishes expanded as one query text, whether a menu type is a school one, and which layout the
// legal act in force asks for.

// Appends to `accumulated` one "union all SELECT ..." part per card, for `cardId` at `grams` and then
// for each nested dish at its net weight scaled to those grams, depth first, and returns the whole text.
// A card already on the way down is skipped, so a card that holds itself ends the expansion.
QString ProductsOfDishSql(long long cardId, float grams, QString& accumulated);

// True when the menu type belongs to a school's plan-menu (MenuTypeInstitutionKind), whichever season
// serves its eater types now.
bool SchoolMenuType(long long menuTypeId);
// The legal-act code in force for the menu type: INF.NewSanpinSCH for a school menu type, else INF.NewSanpin.
int PlanMenuLegalActCode(long long menuTypeId);
// True when a plan-menu print of that legal act takes the SanPiN layout (codes 1, 3 and 4).
bool SanpinLayout(int legalActCode);

// One plan-menu print as the print question chooses it: by dishes or by products, for a menu type formed
// by dish categories or by meals (then in the SanPiN or the plain layout), for the plan day selected.
enum class PlanMenuPrintKind {
    CategoryDishes,
    CategoryProducts,
    Dishes,
    Products,
    DishesCosting,
    ProductsCosting,
    Grid,          // "План-меню (планшет)"
    TechCards,     // the tech cards of the plan-menu
    CostingCard,   // the costing card of one dish
};
struct PlanMenuPrintJob {
    PlanMenuPrintKind kind = PlanMenuPrintKind::Dishes;
    long long menuTypeId = 0;
    long long dayId = 0;
    bool sanpinLayout = false;
    bool schoolSanpin = false;   // a school menu type: the print uses the school form
    bool gridViewMode = false;
    int legalActCode = 0;        // the tech card print picks its form by it
    long long cardId = 0;        // the dish of the costing card, or of the grid cell for the tech cards
    bool per100Grams = false;    // the costing card per 100 g, else by the outputs of the eater types
    long long eaterTypeId = 0;   // the eater type the window's grid shows
    bool visas = false;          // the approval and agreement visas over a print in the SanPiN layout
};

// True when the options ask for the visas over the plan-menu prints in the SanPiN layout
// ("Выводить визы утверждения/согласования при печати плана-меню по СанПиН", on unless turned off).
bool PlanMenuVisasWanted();

// The job of a print item of the plan-menu window's print menu ("keyPrintPMP", "keyPlan", "keyPlanCalcS",
// "keyPlanCalc", "keypl", "keyplCalcS", "keyplCalc", "keyCard", "keyCalc") for the menu type, plan day
// and dish; false for another key, for the grid print outside the grid view and for a costing card
// whose question was cancelled.
bool PlanMenuMenuPrintJob(const QString& key, long long menuTypeId, long long dayId, long long cardId, bool gridViewMode,
                          PlanMenuPrintJob& job);

// Where the plan-menu prints are made; empty until the printing subsystem installs itself, and the
// print commands of the plan-menu window are offered only then.
using PlanMenuPrinter = std::function<void(const PlanMenuPrintJob&)>;
PlanMenuPrinter& planMenuPrinter();

// Asks "Печатать план-меню? ..." and, unless the answer is Cancel, fills `job` for the menu type
// and plan day; false on Cancel.
bool AskPlanMenuPrint(long long menuTypeId, long long dayId, bool gridViewMode, PlanMenuPrintJob& job);
