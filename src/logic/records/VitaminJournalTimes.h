#pragma once
#include <QTime>

// The times a new entry of the vitaminisation journal takes when nothing else gives them: the time of
// adding (`time1`) and of the meal (`time2`) that the journal's entries hold most often, 8:00 and 8:05
// for an empty journal.
QTime UsualVitaminAddingTime();
QTime UsualVitaminMealTime();
