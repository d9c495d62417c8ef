#pragma once
#include "logic/exchange/PackageLoader.h"
#include "support/TempDir.h"

#include <QHash>
#include <QString>
#include <QStringList>

// A fresh working database with empty reference books, into which a test loads one of the shipped
// packages of the examples folder through the program's loader.
struct ShippedEdition {
    QString act;
    int edition = 3;   // the settings code of the sanitary rules the database is made for
};
const QList<ShippedEdition>& ShippedEditions();
// What a first start answers that decides what a package loads: the kindergarten's stay (its regime code, the
// share of the day its norms are scaled to) and the school's regime (which eater types come).
struct FirstStartRegime {
    int regimeVariant = -1;   // -1: the stay a first start offers first
    int schoolShiftMode = 0, afterSchoolGroup = 0, schoolHoursMode = 0;   // 0: every school eater type
    QString stayMenu;   // the stay whose kindergarten menu is one of its own (StayMenuKey); "" for the full day
    QString what;   // as the parameters dialog shows it
};
// The number of tech cards of the shipped collection (the lines of collection/cards.tsv).
int ShippedCardCount();
// The rows of a table of data/reference (its path below the folder) by its header's column names.
QList<QHash<QString, QString>> ReferenceTableRows(const QString& name);

class ShippedPackageDatabase {
public:
    ShippedPackageDatabase();
    ~ShippedPackageDatabase();
    ShippedPackageDatabase(const ShippedPackageDatabase&) = delete;
    ShippedPackageDatabase& operator=(const ShippedPackageDatabase&) = delete;

    // Loads the part's package (with its cycle menus) for one edition of the rules.
    void load(bool school, const ShippedEdition& edition, const FirstStartRegime& regime = {});
    // Loads the part's package as a first start does once its parameters are answered: the default collection
    // chosen for the part, the package of the stay's own menu where it has one, the plan-menu filled, and every
    // season of the plan-menu given the part's share of the day.
    void loadAsFirstStart(bool school, const ShippedEdition& edition, const FirstStartRegime& regime);
    static QString packagePath(bool school);

    long long count(const QString& sql) const;
    double number(const QString& sql, const char* field) const;
    // Every row count of the reference books, to compare before and after a second load.
    QStringList tableCounts() const;

private:
    TempDir m_dir;
    PackageLoadContext m_context;
};
