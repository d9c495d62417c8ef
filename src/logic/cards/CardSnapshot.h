#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <exception>
#include <vector>

// What the database holds of one tech card: its row of card_recipes, its recipe rows, its outputs and
// its vitamin rows, every column as stored, with the counters of those tables. The tech card editor
// takes one when it opens and after each save, so that the card can be put back exactly as it was
// saved, rows stored meanwhile by the row dialogs and the composition they recalculated included.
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
    std::vector<std::pair<QString, QVariant>> counters;   // sqlite counters of those tables as they stood
    bool countersRead = false;                            // the file keeps counters, and they were read
    bool empty() const { return cardId <= 0; }
    // Same rows of the card (the counters aside).
    bool sameRows(const CardSnapshot& other) const { return cardId == other.cardId && tables == other.tables; }
};

// Reads the card's stored rows; an empty snapshot for a card id below 1.
CardSnapshot TakeCardSnapshot(long long cardId);

// Puts the card's rows back as `snapshot` holds them, in one transaction: rows added since are
// removed, changed ones restored, removed ones written again under their own ids, and the counters set
// back. False (nothing changed) when the database refused; `failure` (when given) then gets why.
bool RestoreCardSnapshot(const CardSnapshot& snapshot, std::exception_ptr* failure = nullptr);

#include <functional>

// The print of one tech card from its editor: the tech card list's print of that card, installed at
// start-up; empty while no print is installed (the editor then offers none).
std::function<void(long long cardId)>& techCardPrintHook();
