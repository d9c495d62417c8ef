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

// Guards `box`: a digit typed into one part of its date that would make the box change another part by
// itself (the day 31 turned into 29 when the month 02 is typed) is refused with "Дата … не существует…"
// and the box goes back to the value it had when it got the focus; so is a text that is no date when
// the box is left or Enter is pressed in it.
void GuardTypedDates(QDateTimeEdit* box);

// Checks what was typed into a guarded `box` now (a window that must not act on a refused date runs it
// before acting): true when its text is a date of the calendar, or the box shows no date. Otherwise the
// refusal as above, and false.
bool AcceptTypedDate(QDateTimeEdit& box);
