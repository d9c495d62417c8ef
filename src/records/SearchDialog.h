#pragma once
#include <QStringList>
#include <functional>

class QWidget;
#include "data/views/SearchableWindow.h"

// "Найти..." and "Найти далее..." over the list windows: the search dialog (the record dialog with
// window code 40) opened for the list window being searched.

// "Найти...": the window `searched` (the active child window) becomes the searched one; when its caption
// is the title of a list window with search fields, the search dialog opens for it without blocking
// the program (the dialog kept from the last search of that list shows again as it was left). Returns
// false, opening nothing, for a window that cannot be searched.
bool FindInList(QWidget* searched);

// "Найти далее...": with the search dialog loaded and the searched list open and active, `runStep` runs
// one search step; with the list open but not active nothing happens; otherwise the search dialog opens
// for `active` as "Найти..." does.
void FindNextInList(QWidget* active, const QStringList& openWindowCaptions, const std::function<void()>& runStep);

// One search step with the kept search parameters in the searched window (searchState().searchForm);
// nothing when that window is gone or cannot be searched. When the search finishes the kept search
// dialog shows again. The "Найти далее" button of the search dialog and "Найти далее..." both use it.
void RunSearchStep();
