#pragma once
#include <QDateTime>
#include <QString>

class QDateTimeEdit;

// The one reading of a date typed into a date box, for every box where dates are typed. A date box lets
// the user type a day that its month does not have ("31.02.2024"); the box would then settle on some
// other date by itself. Instead the typed text is read as the box shows it, in its display format, and
// a text that is no date of the calendar is refused with a message, the box going back to the value it
// had before the typing.

// The date `text` stands for in `format` ("dd.MM.yyyy"); an invalid QDate when it is no date.
QDate ReadTypedDate(const QString& text, const QString& format);

// Checks what was typed into `box`: true when its text is a date of the calendar (or the box shows no
// date at all, or only a time). Otherwise shows "Дата … не существует…", puts `before` back into the box
// and answers false.
bool AcceptTypedDate(QDateTimeEdit& box, const QDateTime& before);

// Runs AcceptTypedDate on `box` each time it is left or Enter is pressed in it, against the value the box
// had when it got the focus.
void GuardTypedDates(QDateTimeEdit* box);
