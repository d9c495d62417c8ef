#pragma once
#include "logic/exchange/TechCardImport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace db {
class Database;
}

// Tech cards exchanged between kitchens as XML files in the card format of the recipe-collection
// package ("entities" holding one "recipe" per card). The export writes each chosen card with its
// collection, category, processing type, composition, vitamins, outputs per eater type and recipe
// rows, every product a row uses described in full (its seasonal losses included) and every nested
// dish written before the dishes that use it; besides the package's elements each card, vitamin row
// and recipe row carries its other columns ("stored": heat losses, the composition as typed for its
// base weight, the base weight), so that the card arrives as it is here. The import reads such a file
// through the collection package's card reader.

// The file of chosen cards. Throws db::DbError on a database failure; `error` (when given) names a
// card that cannot be written (a vitamin short name that cannot be an XML element name) and the
// result is then empty.
QByteArray TechCardsXml(db::Database& database, const QList<long long>& cardIds, QString* error = nullptr);

// Writes the cards to `path` (the file appears whole or not at all). False after a message when a card
// cannot be written or the file cannot be saved.
bool ExportTechCardsFile(db::Database& database, const QList<long long>& cardIds, const QString& path);

struct TechCardFileImport {
    bool imported = false;   // the file was read and its cards stored (one transaction)
    int added = 0;           // cards new to the database
    int known = 0;           // cards the database held already (only missing outputs were added)
    int skipped = 0;         // new cards the user chose not to write
    int refused = 0;         // cards holding a value their fields do not allow (not written)
    QString firstName;       // the name of the file's first card
    // Per card written or completed, the eater types it has no output for (the file held none for
    // them): "«name»: type, type".
    QStringList withoutOutputs;
    // The products the cards' rows named and the database did not hold (no product of the same name),
    // added with the cards: "«product» (карта «name»)" each.
    QStringList addedProducts;
    // The outputs the file gives for eater types the database has not, which were not written:
    // "«type» (карта «name»)" each.
    QStringList droppedOutputs;
};

// Asked before each card new to the database is written (the import parameters dialog, installed by the
// program's start); empty: every card is written as the file gives it.
TechCardQuestion& techCardImportQuestion();

// Imports the cards of a file in one transaction; a file that cannot be read, holds no card or fails
// part-way changes nothing, after a message naming the file. Says how many cards were added.
TechCardFileImport ImportTechCardsFile(db::Database& database, const QString& path);

// Asks for the file to read (`save` false) or to write (`save` true, `suggested` the proposed name);
// "" when the user cancels. Tests replace it.
std::function<QString(bool save, const QString& suggested)>& techCardFileChooser();

// The list's export: asks for the file and writes the cards. Nothing happens without a card.
void ExportTechCards(const QList<long long>& cardIds);
// The import of the dish choice and the tech card list: asks for the file and imports it. True when
// something was imported.
bool ImportTechCardsFromChosenFile(TechCardFileImport* result = nullptr);
