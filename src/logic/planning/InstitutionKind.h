#pragma once
#include "data/common/InstitutionParts.h"

// The institution kind of a part plan-menu. A database is of one kind (DatabaseInstitutionKind), and so
// is each part of it, a plan-menu under all its seasons: the school's when its eater types feed school
// children and no preschool children, else the kindergarten's. The plan-menu's papers take the form of
// its part's kind.

// The kind of the part plan-menu `menuTypeId` belongs to: that of the eater types of every season of
// it, whichever season serves them now, so that a season serving nobody keeps its part's kind; the
// database's kind when no season of the part serves any.
int MenuTypeInstitutionKind(long long menuTypeId);
