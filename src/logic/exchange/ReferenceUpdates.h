#pragma once
#include <QString>
#include <functional>

// The two updates of an existing database's reference books from the shipped packages: the move to
// the amended legal act and the import of an ideal menu. Both first copy the database into "Архив" of
// the data folder and change it in one transaction: a failure leaves it as it was and says so.

// The legal act every transition moves to.
inline const QString kTransitionLegalAct = QStringLiteral("СанПиН 2.3/2.4.3590-20 (ред. 23г)");

struct TransitionDialogs {
    // Asks the transition parameters of one part (the mapping and the new act's eater types are in the
    // program-wide state); true after OK.
    std::function<bool(bool school)> askParameters;
    // Shows the finished protocol.
    std::function<void(const QString& protocolPath)> openProtocol;
};

// Moves the norms, distribution, replacements, volumes and vitamins to the amended legal act, taking
// its legal-act file from the package of the database's collection in "Примеры", for each part the
// database holds (DatabaseInstitutionParts: "Детский сад", "Школа"). `code` and `flag` are those of the command (the
// target code, and whether the codes of the organisation row still have to be set). Writes the change
// protocol "logNewSanpin.txt" anew. False when nothing was changed (a refusal, a missing package, a failure).
bool RunLegalActTransition(int code, bool flag, const TransitionDialogs& dialogs);

// The ideal-menu import: checks that the package is an ideal menu (its collection root carries
// attributes), archives the database into "Архив", records the copy in INF.arhividmenu and loads the
// package's collection with its ready plan-menus. False when nothing was imported.
bool ImportIdealMenuPackage(const QString& packagePath);
