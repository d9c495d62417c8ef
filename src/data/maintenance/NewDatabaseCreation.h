#pragma once
#include <QString>
#include <functional>

class StatusReporter;

// Making a complete new working database: the schema through the create and open calls, the recipe
// collection chosen, the organisation's parameters asked, then in one transaction the organisation row
// and the users, the kindergarten and (when a school collection was chosen) the school reference
// packages, the default nutrient distribution, the menu types' day setting, the sample documents and
// the final check, with the progress shown in twelve steps. A refusal or a failure at any step removes
// the half-made file and says which step failed; the working database open before stays the working
// database throughout and afterwards.

// What the new-database parameters dialog answers.
struct NewDatabaseAnswers {
    bool fillPlanMenuDs = true;
    bool fillPlanMenuSch = false;
    int workingWeek = 0;          // INF.5week: 0 five days, 1 six, 2 seven
    int newSanpin = 3;            // kindergarten legal-act code
    int newSanpinSch = 3;         // school legal-act code
    int regimeVariant = 4;        // the stay-regime code (index into the daily-requirement shares): 10,5-12 hours
    int schoolShiftMode = 1;
    int afterSchoolGroup = 0;
    int schoolHoursMode = 1;
    // Texts of the choices, for the stay-regime text of the organisation row.
    QString stayText = QStringLiteral("11-12 часов");
    // The stay whose kindergarten menu is a menu of its own (StayMenuKey); "" for the full-day stay.
    QString stayMenu;
    QString schoolRegimeText = QStringLiteral("односменный");
    QString afterSchoolHoursText;   // empty without an after-school group
    // Example documents are written only when the user asks for them.
    bool sampleDocuments = false;
};

// The legal act a package part is loaded with, by its code.
QString LegalActNameForCode(int code, bool school);

class NewDatabaseCreation {
public:
    // The work of the other subsystems, handed in so that every step runs (and is tested) without windows.
    struct Hooks {
        // Lets the user choose the kindergarten and school collections; writes them to the INF row.
        // False: the user cancelled the making of the database (after the hook's own message).
        std::function<bool()> chooseCollection;
        // Asks the organisation's parameters (the answers hold the defaults); false: "Отмена".
        std::function<bool(NewDatabaseAnswers& answers)> askParameters;
        // The package of the chosen collection of one part; "" when none was chosen or found.
        std::function<QString(bool school)> collectionPackage;
        // Loads one package part into the working database, moving the progress counter on; false when
        // a file of it was not loaded.
        std::function<bool(const QString& package, const QString& legalAct, bool kindergarten, const NewDatabaseAnswers& answers,
                           int& progressCounter)>
            loadPackage;
        // Attaches the eater types to the plan-menus of the running season (a menu type held under
        // several seasons serves its part's eater types in the season of the date only).
        std::function<void()> attachEaterTypesToSeason;
        // Writes the sample documents; false after its own message.
        std::function<bool()> writeSampleDocuments;
    };

    NewDatabaseCreation(Hooks hooks, StatusReporter& progress);

    // Makes the complete database at `path`, which must not exist yet, and closes it again: the caller
    // opens it as the working database. False after "Отмена" or a failure (reported), with no file left.
    bool run(const QString& path);

    // The step that failed ("" when none did, or the creation was refused).
    QString failedStep() const { return m_failedStep; }
    bool cancelled() const { return m_cancelled; }

private:
    bool fill(const NewDatabaseAnswers& answers);
    void step(const QString& name);

    Hooks m_hooks;
    StatusReporter& m_progress;
    int m_counter = 0;
    QString m_step;
    QString m_failedStep;
    bool m_cancelled = false;
};
