#pragma once
#include "dialogs/FieldDescriptor.h"

#include <QString>
#include <QVariant>
#include <vector>

// Lookups the forms' descriptors make while they are built.

// The short name of the base currency (the currency row whose status is -1); "" when there is none.
QString BaseCurrencyShortName();

// The number a lookup gives, a missing row or an empty value reading as 0. The values of the
// statement's `?` marks are `params`, in their order.
double LookupNumber(const QString& sql, const QString& field, const std::vector<QVariant>& params = {});

// A Boolean a lookup gives; a missing row or an empty value reads as False.
bool LookupFlag(const QString& sql, const QString& field, const std::vector<QVariant>& params = {});

// The fields of a form whose own part is written as eight "/"-joined texts (captions, widths, control
// types, names, sizes, checks, locked, number formats), followed by one field per vitamin from the
// vitamin lists the nutrition calculations built last.
FieldDescriptors FieldsWithVitamins(const QString (&ownTexts)[8]);
