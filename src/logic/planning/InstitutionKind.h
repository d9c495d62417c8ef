#pragma once
#include <QString>

// The institution kind that eater types feed: 0 a kindergarten (preschool children), 1 a school
// (type_eating.tip). A database is of one kind, and so is each part of it, a plan-menu under all its
// seasons: the school's when its eater types feed school children and no preschool children, else the
// kindergarten's. The dish lists open on the database's kind; the plan-menu's papers take the form of
// its part's kind.

// Whether the eater types that `eaterTypes` selects (a condition on type_eating) feed children of `kind`.
bool EaterTypesFeedKind(const QString& eaterTypes, int kind);
// The kind of the eater types that `eaterTypes` selects; -1 when there are none.
int EaterTypesInstitutionKind(const QString& eaterTypes);
// The kind of the working database: that of its eater types on allowance (a kindergarten when it has
// none).
int DatabaseInstitutionKind();
// The kind of the part plan-menu `menuTypeId` belongs to: that of the eater types of every season of
// it, whichever season serves them now, so that a season serving nobody keeps its part's kind; the
// database's kind when no season of the part serves any.
int MenuTypeInstitutionKind(long long menuTypeId);
