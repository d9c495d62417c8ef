#pragma once
// Shared by the kitchen card papers (tech cards, costing card, dish composition, vitaminisation
// journal); not for use outside them.
#include "logic/forms/PaperWriter.h"

#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class ListViewControl;
class Workbook;
namespace db {
class Database;
class Recordset;
}

namespace kitchencards {

struct CardHead {
    bool found = false;
    QString name, number, recipeNumber, collection, technology, organoleptic;
    double protein = 0, fat = 0, carbohydrates = 0, energy = 0;
};

// The heat losses a card holds, in per cent, as its fields and vitamin rows store them: {what, figure}
// each, "белки", "жиры", "углеводы", "энерг. ценность" (a figure not stored is empty), then each vitamin
// the card stores a loss of by its short name.
QList<std::pair<QString, std::optional<double>>> readLosses(db::Database& database, long long cardId);

// One portion of an eater type: its short name and the grams of the portion.
struct Portion {
    QString eaterType;
    QString outputText;
    double grams = 0;
};

struct VitaminValue {
    QString name;
    double per100 = 0;
};

using CardWriter = paper::Writer;

using paper::organisationName;

QString fieldText(db::Recordset& rs, const char* name);
double fieldNumber(db::Recordset& rs, const char* name);
CardHead readHead(db::Database& database, long long cardId);
std::array<double, 4> nutrientsPer100(const CardHead& head, long long cardId);
QList<Portion> readPortions(db::Database& database, long long cardId, std::optional<int> kind = std::nullopt);
QList<VitaminValue> readVitamins(db::Database& database, long long cardId);
// The number format of a vitamin's or a mineral's content: two decimals, and as many more as its first
// three significant digits need, so that a content of a few micrograms is printed, not 0,00.
QString vitaminFormat(double value);

void gap(CardWriter& w);
// The head's approval at the right of columns 1..lastCol, the organisation at its left; with
// `nameColumns`, the organisation held to columns 1..nameColumns.
void writeApproval(CardWriter& w, db::Database& database, int lastCol, const QString& organisation, int nameColumns = 0);
QList<long long> everyRowId(ListViewControl& list);
void savePaper(Workbook& book, const QString& base, const QString& kindWord);
std::unique_ptr<Workbook> openOrEmpty(const QString& templateName);

}  // namespace kitchencards
