#pragma once
#include <QString>
#include <QStringList>

// The program's options as the options dialog shows and saves them: per-user settings and the
// organisation-wide options of the one row of table INF. Loading and saving skip what fails and go on.
class ProgramOptions {
public:
    struct Values {
        // Per-user settings.
        bool zapretPlM = false;        // "User", "zapretPlM"
        bool ispAvtRas = true;         // "User", "ispAvtRas"
        bool printPMSogls = true;      // "User", "PrintPMSogls"
        bool chOdin = true;            // "User", "ChOdin"
        bool listA3 = false;           // "User", "ListA3": the kindergarten's wide forms on A3
        bool listA3Sch = false;        // "User", "ListA3SCH": the school's
        bool listA3OnA4 = false;       // "User", "ListA3NaA4": A3 sheets shrunk onto an A4 printer's paper
        bool sumBludOb = true;         // "User", "sumBludOb" (shown only for legal act 1)
        bool shablonPM = true;         // "Settings", "ШаблонПМ"
        QString login;                 // "Settings", "Логин"
        QString password;              // "Settings", "Пароль" (stored enciphered)
        int roundingDigits = 3;        // "Settings", "tochOkrugl"
        // INF.
        int week = 0;                  // 5week: 0 five days, 1 six days, 2 seven days
        bool dopRekvizit = false;
        bool galka = true;
        bool tkList = false;
        bool nds = false;
        QString ndsRate;               // NDS_PR as text, "" for 0
        bool eatings = true;
        bool norms = true;
        int schab = -1;                // the menu-requirement form; -1 none
        int newSanpin = -1;            // kindergarten legal act; -1 when the stored code is not offered
        int newSanpinSch = -1;         // school legal act; the same
        bool sezonnost = false;
        bool vestSkl = true;
        bool avtSpis = false;
        QString timeout;               // TaimOut as text
        // As stored when loaded.
        int storedNewSanpin = 0;
        int storedNewSanpinSch = 0;
    };

    struct SaveResult {
        bool legalActChanged = false;
        bool seasonalChanged = false;
    };

    // Legal acts offered by the dialog (text, code).
    static QList<QPair<QString, int>> legalActs();

    static Values load();
    // Writes the values: per-user settings, the INF row, then the vitamin list after a legal-act
    // change. The run's rounding precision follows the saved value.
    static SaveResult save(const Values& v);

    // The vitamin and mineral codes that take part in calculations for a pair of legal acts; empty for
    // a pair the program names no list for (the vitamins are then left as they are).
    static QStringList vitaminCodes(int kindergartenAct, int schoolAct);
    static QString vitaminName(const QString& code);
    // Switches off every vitamin and switches on (adding when missing) the list of the pair.
    static void updateVitaminList(int kindergartenAct, int schoolAct);

    static QString legalActMessage();
};
