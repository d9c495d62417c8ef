#pragma once
#include <QHash>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class ListWindow;
class Workbook;
struct ListPrintSnapshot;
namespace db {
class Database;
}

// The kitchen's card papers: the technological card of dishes and the costing card of a dish. Both
// start from the shipped templates "Технологическая карта.xlsx" and "Калькуляционная карточка.xlsx".

// The form of a tech card: it follows the sanitary rules in force for the institution kind (the legal-act
// code of the settings: 1 the rules of 2013, 3 and 4 "СанПиН 2.3/2.4.3590-20", any other the older ones)
// and names the institution kind. The older rules' form has no vitamins and minerals; only the form of
// "СанПиН 2.3/2.4.3590-20" states the heat losses.
enum class TechCardVariant { Acts2013, Sanpin2020, Older };
// The quantities a card states: per 100 g of output, per the portion of each eater type of the
// institution kind (a card without outputs for it per 100 g), or both side by side.
enum class TechCardBasis { Both, Per100, Outputs };
struct TechCardForm {
    TechCardVariant variant = TechCardVariant::Sanpin2020;
    bool school = false;
    // The plan-menu and plan day the cards are printed from, as "Меню школы (весенне-летний), День 1":
    // each card and the file name say it; "" for cards printed from the card lists.
    QString planMenu;
    // The day whose month's seasonal loss the vegetables' gross weights carry, when the organisation
    // reckons seasonal losses (the card says which month); invalid: the day of printing.
    QDate grossDate;
    TechCardBasis basis = TechCardBasis::Both;
    // A nested dish's products under its line, for the grams the card takes of it.
    bool nestedRecipes = true;
    // A card with nested dishes adds the total use of each product, its nested dishes' products counted in.
    bool totalWithNested = false;
};
TechCardForm TechCardFormFor(bool school, int legalActCode);

// The print options of tech cards as the settings row keeps them: which cards (1 the selected, 2 those of
// the selected category of dishes or plan day, 3 all), the basis and the two switches.
struct TechCardPrintChoices {
    int range = 1;
    TechCardBasis basis = TechCardBasis::Per100;
    bool nestedRecipes = false;
    bool totalWithNested = false;
};
TechCardPrintChoices ReadTechCardPrintChoices(db::Database& database);
// Shows the print options (with `presetRange` ticked in place of the stored range when not 0; the plan-menu's
// texts of the range when `fromPlanMenu`) and returns the choices stored by OK; nullopt on Cancel.
std::optional<TechCardPrintChoices> AskTechCardPrintChoices(bool fromPlanMenu, int presetRange = 0);
// The form with the choices' basis and switches.
void ApplyTechCardPrintChoices(TechCardForm& form, const TechCardPrintChoices& choices);

// Fills the template's sheet with the technological card of each card in `cardIds`, each starting a
// new page: the recipe per 100 g and per output of each eater type, or by the one basis the form
// names (nested dishes with their own rows where the form asks for them, then the total use of
// products where it asks for that), the chemical composition and energy by the same basis, the
// technology, the organoleptic assessment and the heat losses, as the form has them.
void FillTechCards(Workbook& book, db::Database& database, const QList<long long>& cardIds, int roundingDigits,
                   const TechCardForm& form = {});

// Fills the costing card of one dish: per 100 g (`per100`) or per portion of the output of each eater
// type of one institution kind (`school`; all kinds when the card has outputs for none of it);
// products with the norm, the planned price per kilogram (or unit), the sum; the cost, the markup and
// the sale price. Returns the card's cost of 100 g as printed.
// The prices of the costing card: planned, or (with store accounting) the last receipt of each product
// up to a date from a store (0 every store), as the card's price setting ("calcPrice", "dat",
// "calcStore") says.
struct CostingBasis {
    bool lastReceipt = false;
    QDate date;
    long long storeId = 0;
};
CostingBasis CostingBasisFromSettings(db::Database& database);
// A card printed from a plan-menu names it under the dish (`planMenu`, the menu type with its season).
double FillCostingCard(Workbook& book, db::Database& database, long long cardId, bool per100, const CostingBasis& basis = {},
                       bool school = false, const QString& planMenu = QString());

// Fills the chemical composition of the dishes `cardIds`: per dish its rows for 100 g and for each eater
// type's output, with protein, fat, carbohydrates, energy and each calculation vitamin and mineral.
// Returns the number of dishes printed.
int FillDishComposition(Workbook& book, db::Database& database, const QList<long long>& cardIds);

// Fills the vitaminisation journal with the rows of the journal window as shown (date, preparation,
// dish, eaters, the amount per person and in total, the times of adding and of serving, the note) and
// an empty signature column. A total that the dose as printed times the eaters misses is marked «*» and
// explained under the table. A preparation the window names by a vitamin's short name ("C") is printed
// by the names `preparations` gives that short name. Returns the number of rows.
int FillVitaminisationJournal(Workbook& book, const ListPrintSnapshot& list, const QString& organisation,
                              const QHash<QString, QString>& preparations = {});
// The note under the journal where a total, what was issued, is not the dose as printed (to the
// milligram) times the eaters: the total then carries «*».
QString VitaminisationRoundedDoseNote();

// The preparation of each vitamin by its short name, as the journal prints it: "Витамин С
// (аскорбиновая кислота)" for "C", else the vitamin's full name.
QHash<QString, QString> VitaminPreparationNames(db::Database& database);

// The print commands: the tech cards the print options choose among the window's main list (its
// selected rows, every row of its category, every card of its institution kind), and the costing card
// (after its question) of its selected dish.
void PrintTechCards(ListWindow& window);
void PrintCostingCard(ListWindow& window);
// The same for given cards: the tech cards in a form, the costing card per 100 g or by the outputs.
void PrintTechCardsOf(const QList<long long>& cardIds, const TechCardForm& form);
// A costing card printed from a plan-menu names it (the menu type with its season) on the card and in
// its file name, so the two seasons' cards of a dish are told apart; "" from the card lists.
void PrintCostingCardOf(long long cardId, bool per100, bool school, const QString& planMenu = QString());
// The chemical composition of the dishes the list shows.
void PrintDishComposition(ListWindow& window);
// The vitaminisation journal of the rows the journal window shows.
void PrintVitaminisationJournal(ListWindow& window);
