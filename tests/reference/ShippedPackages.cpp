/*
 * Loads a shipped collection package into a private copy of the empty reference books template, so
 * that a test can query what the load produced. Construction opens the copy and publishes it as
 * the current database; one of the two load methods then sets the edition and regime and fills it,
 * and the query methods read the result. The database, edition and regime live in the global
 * appState() and packageChoices(), so two objects alive at once would overwrite each other's
 * state. The free functions supply the editions to load and rows read from the reference data
 * folder.
 */
#include "ShippedPackages.h"
#include "support/TemplateDatabase.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/InstitutionParts.h"
#include "data/maintenance/NewDatabaseCreation.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "logic/exchange/CollectionCatalogue.h"
#include "logic/exchange/LegalActImport.h"
#include "logic/exchange/NewDatabasePackages.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

const QList<ShippedEdition>& ShippedEditions()
{
    static const QList<ShippedEdition> editions = {{QStringLiteral("СанПиН 2.3/2.4.3590-20"), 3},
                                                   {QStringLiteral("СанПиН 2.3/2.4.3590-20 (ред. 23г)"), 4}};
    return editions;
}

int ShippedCardCount()
{
    QFile file(QStringLiteral(KORVEL_REFERENCE_DATA "/collection/cards.tsv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // The header line is subtracted: four non-empty lines mean three cards. An unreadable or empty
    // file gives -1, not 0.
    return int(QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) - 1;
}

QList<QHash<QString, QString>> ReferenceTableRows(const QString& name)
{
    QFile file(QStringLiteral(KORVEL_REFERENCE_DATA "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QList<QHash<QString, QString>> rows;
    const QStringList header = lines.value(0).split(QLatin1Char('\t'));
    for (const QString& line : lines.mid(1)) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        QHash<QString, QString> row;
        // Cells are matched to columns by position. A short line gets empty strings for its
        // missing cells, and cells beyond the header are dropped.
        for (int i = 0; i < header.size(); ++i)
            row.insert(header[i], cells.value(i));
        rows.append(row);
    }
    return rows;
}

ShippedPackageDatabase::ShippedPackageDatabase()
{
    const QString file = m_dir.file(QStringLiteral("work.db"));
    EXPECT_TRUE(QFile::copy(EmptyReferenceBooksTemplate(), file));
    // QFile::copy carries the permissions over, so a read-only template would otherwise give a
    // database that cannot be written.
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    appState().currentDatabase = db::Database::open(file);
    // A borrowed pointer: appState() keeps ownership, so the context must not be used once the
    // destructor has reset the database.
    m_context.database = appState().currentDatabase.get();
    m_context.unpackFolder = m_dir.file(QStringLiteral("Tempp"));
    m_context.fillPlanMenu = true;
}

ShippedPackageDatabase::~ShippedPackageDatabase()
{
    // Closing happens in the destructor body because members, m_dir included, are destroyed only
    // after it.
    appState().currentDatabase->close();
    appState().currentDatabase.reset();
    // These globals outlive the object, so they go back to fixed defaults, not to the values found
    // at construction, and the next test does not inherit this edition or regime.
    appState().newSanpin = 0;
    appState().newSanpinSch = 0;
    appState().currentTypeMenuId = 0;
    appState().regimeVariant = NewDatabaseAnswers().regimeVariant;
    packageChoices() = PackageChoices();
}

QString ShippedPackageDatabase::packagePath(bool school)
{
    return FindCollectionPackage(CollectionFolder(school), kDefaultCollectionName, QDir::temp().filePath(QStringLiteral("korvel-shipped-names")));
}

void ShippedPackageDatabase::load(bool school, const ShippedEdition& edition, const FirstStartRegime& regime)
{
    appState().newSanpin = edition.edition;
    appState().newSanpinSch = edition.edition;
    // The kindergarten stay, whose share of the day the norms are scaled to, and the school regime.
    appState().regimeVariant = regime.regimeVariant >= 0 ? regime.regimeVariant : NewDatabaseAnswers().regimeVariant;
    packageChoices().schoolShiftMode = regime.schoolShiftMode;
    packageChoices().afterSchoolGroup = regime.afterSchoolGroup;
    packageChoices().schoolHoursMode = regime.schoolHoursMode;
    const QString path = packagePath(school);
    // A fatal assertion returns from this method only; the calling test carries on with an
    // unfilled database unless it checks for the failure.
    ASSERT_FALSE(path.isEmpty()) << "no package of the default collection in " << CollectionFolder(school).toStdString();
    LoadReferencePackage(m_context, path, edition.act, !school);
}

void ShippedPackageDatabase::loadAsFirstStart(bool school, const ShippedEdition& edition, const FirstStartRegime& regime)
{
    appState().newSanpin = edition.edition;
    appState().newSanpinSch = edition.edition;
    // A negative variant means "not chosen" and takes the default of NewDatabaseAnswers; 0 is kept
    // as a real choice.
    appState().regimeVariant = regime.regimeVariant >= 0 ? regime.regimeVariant : NewDatabaseAnswers().regimeVariant;
    // The collection choice: the default collection for the part, none for the other.
    currentDatabase()->execute(QStringLiteral("UPDATE inf SET nazvSbornik = ?, nazvSbornikSCH = ?"),
                               db::SqlParams{school ? kPartNotHeldCollection : kDefaultCollectionName,
                                             school ? kDefaultCollectionName : kPartNotHeldCollection});
    NewDatabaseAnswers answers;
    answers.fillPlanMenuDs = !school;
    answers.fillPlanMenuSch = school;
    answers.newSanpin = answers.newSanpinSch = edition.edition;
    // Read back from appState() so that the answers hold the resolved variant, never the negative
    // marker.
    answers.regimeVariant = appState().regimeVariant;
    answers.schoolShiftMode = regime.schoolShiftMode;
    answers.afterSchoolGroup = regime.afterSchoolGroup;
    answers.schoolHoursMode = regime.schoolHoursMode;
    answers.stayMenu = regime.stayMenu;
    const QString package = ChosenCollectionPackage(school);
    ASSERT_FALSE(package.isEmpty()) << "no package of the default collection in " << CollectionFolder(school).toStdString();
    int progress = 0;
    EXPECT_TRUE(LoadNewDatabasePackage(package, edition.act, !school, answers, progress));
}

long long ShippedPackageDatabase::count(const QString& sql) const { return DbRecordCount(sql); }

double ShippedPackageDatabase::number(const QString& sql, const char* field) const
{
    // A value that does not convert to a number comes back as 0, so a result of 0 alone does not
    // prove that the field holds zero.
    return DbLookupValue(sql, QString::fromLatin1(field)).toDouble();
}

// Gives one "table count" string per table, such as "inf 1" for a single row, in the order of
// ReferenceBookTables(), so the lists from two loads can be compared directly.
QStringList ShippedPackageDatabase::tableCounts() const
{
    QStringList counts;
    for (const QString& table : ReferenceBookTables())
        counts.append(QStringLiteral("%1 %2").arg(table).arg(count(QStringLiteral("SELECT * FROM ") + table)));
    return counts;
}
