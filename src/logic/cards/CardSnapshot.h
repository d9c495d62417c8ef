#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

// What the database holds of one tech card: its row of card_recipes, its recipe rows, its outputs and
// its vitamin rows, every column as stored. The tech card editor takes one when it opens and after each
// save, to tell whether the row dialogs (or the composition they recalculated) stored anything since.
struct CardSnapshot {
    struct Table {
        QString name;
        QString keyColumn;   // the column that names the card
        QStringList columns;
        std::vector<std::vector<QVariant>> rows;
        bool operator==(const Table&) const = default;
    };
    long long cardId = 0;
    std::vector<Table> tables;
    bool empty() const { return cardId <= 0; }
    // Same rows of the card.
    bool sameRows(const CardSnapshot& other) const { return cardId == other.cardId && tables == other.tables; }
};

// Reads the card's stored rows; an empty snapshot for a card id below 1.
CardSnapshot TakeCardSnapshot(long long cardId);

#include <functional>

// The print of one tech card from its editor: the tech card list's print of that card, installed at
// start-up; empty while no print is installed (the editor then offers none).
std::function<void(long long cardId)>& techCardPrintHook();
