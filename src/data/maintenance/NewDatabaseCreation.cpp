#include "data/maintenance/NewDatabaseCreation.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/InstitutionParts.h"
#include "data/maintenance/DatabaseCheckAndRepair.h"
#include "data/maintenance/NutrientDistribution.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "data/maintenance/OrganisationParameters.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

namespace {

const QString kLabel = QStringLiteral("Пожалуйста, подождите! Идет заполнение базы данных. Это может занять несколько минут...");

// A step that did not do its work; it has shown its own message.
struct StepFailure : std::runtime_error {
    explicit StepFailure(const char* what) : std::runtime_error(what) {}
};

void removeWithCompanions(const QString& file)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

// The working database open before the creation is set aside while the new file is filled through
// the program's one connection, and comes back whatever happens.
class WorkingDatabaseSwap {
public:
    WorkingDatabaseSwap() : m_database(std::move(appState().currentDatabase)), m_path(appState().databasePath) {}
    ~WorkingDatabaseSwap()
    {
        if (appState().currentDatabase)
            appState().currentDatabase->close();
        appState().currentDatabase = std::move(m_database);
        appState().databasePath = m_path;
    }
    WorkingDatabaseSwap(const WorkingDatabaseSwap&) = delete;
    WorkingDatabaseSwap& operator=(const WorkingDatabaseSwap&) = delete;

private:
    std::unique_ptr<db::Database> m_database;
    QString m_path;
};

void writeOrganisationRow(db::Database& database, const NewDatabaseAnswers& a, bool withKindergarten, bool withSchool)
{
    auto rs = database.openRecordset(QStringLiteral("INF"));
    if (rs->eof())
        rs->addNew();
    else
        rs->edit();
    // The organisation card names no person: the head, the accountant and the others are typed by the
    // user, and the papers that need them ask for them until they are.
    const std::pair<const char*, QVariant> values[] = {
        {"REF", 0},
        {"appMajor", 4},
        {"appMinor", 0},
        {"appRevision", 0},
        {"AREF", 0},
        {"ASEC", 0},
        {"norms", -1},
        {"eatings", -1},
        {"5week", a.workingWeek},
        {"NewSanpin", a.newSanpin},
        {"NewSanpinSCH", a.newSanpinSch},
        {"tupe_dou", StayRegimeText(withKindergarten || !withSchool ? a.stayText : QString(), withSchool, a.schoolRegimeText,
                                    a.afterSchoolHoursText)},
        {"type_dou_proc", appState().dailyRequirementShareByRegime.at(std::clamp(a.regimeVariant, 0, 10))},
    };
    for (const auto& [field, value] : values)
        rs->setValue(QString::fromLatin1(field), value);
    rs->update();
    auto users = database.openRecordset(QStringLiteral("SELECT * FROM USERS WHERE 0 = 1"));
    for (const auto& [name, role] : {std::pair{QStringLiteral("Оператор"), 1}, std::pair{QStringLiteral("Пользователь"), 2}}) {
        users->addNew();
        users->setValue(QStringLiteral("NAIM"), name);
        users->setValue(QStringLiteral("ROLE"), role);
        users->update();
    }
}

// Until the user names the organisation, the papers name its kind, as the parts loaded make it: a
// school's file is a school's, a file of both parts names both.
void nameOrganisationByKind(db::Database& database)
{
    auto rs = database.openRecordset(QStringLiteral("INF"));
    if (rs->eof())
        return;
    const InstitutionParts parts = DatabaseInstitutionParts(&database);
    rs->edit();
    rs->setValue(QStringLiteral("Naim"), parts.kindergarten && parts.school ? QStringLiteral("Детский сад и школа")
                                                                            : InstitutionKindName(DatabaseInstitutionKind(&database)));
    rs->update();
}

// Tried by writing, since the permission bits do not tell everything (a read-only mount, a full disk).
bool folderWritable(const QString& folder)
{
    QDir().mkpath(folder);
    QFile probe(QDir(folder).filePath(QStringLiteral(".korvel-write-test")));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

}  // namespace

QString LegalActNameForCode(int code, bool school)
{
    switch (code) {
    case 0: return school ? QStringLiteral("СанПиН 2.4.5.2409-08") : QStringLiteral("СанПиН 2.4.1.2660-10");
    case 1: return school ? QStringLiteral("СанПиН 2.4.4.3155-13") : QStringLiteral("СанПиН 2.4.1.3049-13");
    case 3: return QStringLiteral("СанПиН 2.3/2.4.3590-20");
    default: return QStringLiteral("СанПиН 2.3/2.4.3590-20 (ред. 23г)");
    }
}

NewDatabaseCreation::NewDatabaseCreation(Hooks hooks, StatusReporter& progress) : m_hooks(std::move(hooks)), m_progress(progress) {}

void NewDatabaseCreation::step(const QString& name)
{
    m_step = name;
    ++m_counter;
    m_progress.setStatusText(kLabel);
    m_progress.setProgressValue(m_counter);
}

bool NewDatabaseCreation::run(const QString& path)
{
    m_failedStep.clear();
    m_cancelled = false;
    const QString folder = QFileInfo(path).absolutePath();
    if (!folderWritable(folder)) {
        Messages::warning(QStringLiteral("Папка %1 недоступна для записи. База данных не может быть создана.")
                              .arg(QDir::toNativeSeparators(folder)));
        m_failedStep = QStringLiteral("проверка папки данных");
        return false;
    }
    WorkingDatabaseSwap swap;
    NewDatabaseAnswers answers;
    bool done = false;
    QString reason;
    try {
        m_step = QStringLiteral("создание структуры базы данных");
        appState().currentDatabase = CreateDatabaseAtCurrentSchema(path);
        if (!appState().currentDatabase)
            throw StepFailure("");
        appState().databasePath = path;
        m_step = QStringLiteral("выбор сборника рецептур");
        if (m_hooks.chooseCollection && !m_hooks.chooseCollection()) {
            m_cancelled = true;
        } else {
            m_step = QStringLiteral("параметры базы данных");
            if (m_hooks.askParameters && !m_hooks.askParameters(answers))
                m_cancelled = true;
            else
                done = fill(answers);
        }
    } catch (const std::exception& e) {
        done = false;
        reason = QString::fromUtf8(e.what());
    }
    if (!done && appState().currentDatabase)
        while (appState().currentDatabase->transactionLevel() > 0)
            appState().currentDatabase->rollback();
    if (!done && !m_cancelled) {
        m_failedStep = m_step;
        Messages::warning(reason.isEmpty()
                              ? QStringLiteral("Произошла ошибка при создании файла базы данных. Ошибка: шаг «%1» не выполнен.").arg(m_step)
                              : QStringLiteral("Произошла ошибка при создании файла базы данных. Ошибка: шаг «%1»: %2.").arg(m_step, reason));
    }
    m_progress.setProgressRange(0);
    if (appState().currentDatabase)
        appState().currentDatabase->close();
    if (!done)
        removeWithCompanions(path);
    else
        WriteLog(QStringLiteral("Создана база данных ") + path);
    return done;
}

bool NewDatabaseCreation::fill(const NewDatabaseAnswers& answers)
{
    AppState& state = appState();
    db::Database& database = *state.currentDatabase;
    state.newSanpin = answers.newSanpin;
    state.newSanpinSch = answers.newSanpinSch;
    state.regimeVariant = answers.regimeVariant;
    m_progress.setProgressRange(12);
    m_counter = 0;
    const QString schoolPackage = m_hooks.collectionPackage ? m_hooks.collectionPackage(true) : QString();
    const QString kindergartenPackage = m_hooks.collectionPackage ? m_hooks.collectionPackage(false) : QString();
    // Everything after the schema lands in one transaction: a failure leaves nothing half-filled.
    database.beginTrans();
    step(QStringLiteral("организация и пользователи"));
    writeOrganisationRow(database, answers, !kindergartenPackage.isEmpty(), !schoolPackage.isEmpty());
    step(QStringLiteral("справочники детского сада"));
    if (!kindergartenPackage.isEmpty()
        && !m_hooks.loadPackage(kindergartenPackage, LegalActNameForCode(answers.newSanpin, false), true, answers, m_counter))
        return false;
    step(QStringLiteral("справочники школы"));
    // The school part counts its steps from the start of the bar again.
    m_counter = 1;
    m_progress.setProgressValue(m_counter);
    if (!schoolPackage.isEmpty() && !m_hooks.loadPackage(schoolPackage, LegalActNameForCode(answers.newSanpinSch, true), false, answers, m_counter))
        return false;
    nameOrganisationByKind(database);
    m_step = QStringLiteral("распределение пищевых веществ");
    // After every column addition, so each row gets its institution kind.
    FillNutrientDistributionIfEmpty(&database);
    step(QStringLiteral("типы меню"));
    database.execute(QStringLiteral("UPDATE type_menu SET allDays = True"));
    m_step = QStringLiteral("типы довольствующихся сезона");
    if (m_hooks.attachEaterTypesToSeason)
        m_hooks.attachEaterTypesToSeason();
    m_step = QStringLiteral("примеры документов");
    if (answers.sampleDocuments && m_hooks.writeSampleDocuments && !m_hooks.writeSampleDocuments())
        return false;
    m_step = QStringLiteral("проверка базы данных");
    DatabaseCheckAndRepair(true, true, &database);
    database.commitTrans();
    step(QStringLiteral("завершение"));
    return true;
}
