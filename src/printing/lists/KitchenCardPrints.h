#pragma once
#include <QHash>
#include <QDate>
#include <QList>
#include <QString>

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
struct TechCardForm {
    TechCardVariant variant = TechCardVariant::Sanpin2020;
    bool school = false;
    // The plan-menu and plan day the cards are printed from, as "Меню школы (весенне-летний), День 1":
    // each card and the file name say it; "" for cards printed from the card lists.
    QString planMenu;
    // The day whose month's seasonal loss the vegetables' gross weights carry, when the organisation
    // reckons seasonal losses (the card says which month); invalid: the day of printing.
    QDate grossDate;
};
TechCardForm TechCardFormFor(bool school, int legalActCode);

// Fills the template's sheet with the technological card of each card in `cardIds`, each starting a
// new page: the recipe per 100 g and per output of each eater type (nested dishes with their own
// rows), the chemical composition and energy per 100 g and per output, the technology, the
// organoleptic assessment and the heat losses, as the form has them.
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
// an empty signature column. A preparation the window names by a vitamin's short name ("C") is printed
// by the names `preparations` gives that short name. Returns the number of rows.
int FillVitaminisationJournal(Workbook& book, const ListPrintSnapshot& list, const QString& organisation,
                              const QHash<QString, QString>& preparations = {});

// The preparation of each vitamin by its short name, as the journal prints it: "Витамин С
// (аскорбиновая кислота)" for "C", else the vitamin's full name.
QHash<QString, QString> VitaminPreparationNames(db::Database& database);

// The print commands: the tech cards of the selected rows of the window's main list, and the costing
// card (after its question) of its selected dish.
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
