#pragma once
#include <QDate>
#include <QString>

// Proposed numbers of new documents: the number of the latest document of the kind dated in the
// current year (the one created last) whose number holds a digit, plus one, skipped past numbers already used in that year.
// Nothing is reserved. A failing lookup counts as no document found or as a free number.

// The next number after `number`, continuing the user's own pattern: its first run of digits raised by
// one, keeping its width and whatever stands before and after it ("099" gives "100", "15-А" gives
// "16-А", "Н-3" gives "Н-4", "Н-09/2026" gives "Н-10/2026"); a number without a digit gives "1".
QString IncrementNumberString(const QString& number);

// The proposed number of a new day menu. `today` fixes the current year (the system date by default).
QString NextDayMenuNumber(const QDate& today = QDate::currentDate());

// The proposed number of a new store document of the window code `docKind`: 22 expense (searched in
// the expense documents), 24 receipt, 25 write-off, 28 order; any other code is searched in its own
// table by the date field "wdate".
QString NextDocumentNumber(int docKind, const QDate& today = QDate::currentDate());
