#pragma once
#include <QDate>
#include <QString>

// The ration-control statements and the chemical-composition reports on paper, made from the figures of
// RationReports on the store reports' sheet: a section per eater type. Each print returns the saved
// file's path, or "" when nothing was saved (a period without eaters or issues says so).

// "Ведомость контроля за рационом питания": per food norm group its norm, what was issued per eater on
// each day, the average per child-day and its deviation from the norm, the group's products under it.
QString PrintRationControl(long long eaterTypeId, const QDate& from, const QDate& to, bool net);
// "Отчет о химическом составе": per indicator the physiological norm, the average per child-day and the
// share of the norm it reaches.
QString PrintChemicalComposition(long long eaterTypeId, const QDate& from, const QDate& to, bool gross);

// The commands of the main menu, the toolbar and the assistant: each asks the period and the eater type
// (or all) with the report parameter dialog and prints.
void RationControlCommand(bool net);
void ChemicalCompositionCommand(bool gross);
