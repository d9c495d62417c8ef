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

// Guards `box`: digits typed from the day on are the date typed, whatever day the month shown has (31
// typed over 30.11 waits for the month 12; 29.02 waits for a leap year): where the box would cut a part
// to the date it shows, the typing is read whole when it ends. A date the calendar does not have is
// refused with "Дата … не существует…" and the box goes back to the value it had when it got the
// focus; so is a digit typed into the month or year alone that would make the box change another part
// by itself, and a text that is no date when the box is left or Enter is pressed in it.
void GuardTypedDates(QDateTimeEdit* box);

// Checks what was typed into a guarded `box` now (a window that must not act on a refused date runs it
// before acting): true when its text is a date of the calendar, or the box shows no date. Otherwise the
// refusal as above, and false.
bool AcceptTypedDate(QDateTimeEdit& box);
