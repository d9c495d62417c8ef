#pragma once
#include "data/common/AppState.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>

// The active window of the main window's work area as a T; null when there is none or it is another kind.
template <class T>
T* ActiveChildWindow(const MainWindow& main)
{
    QMdiSubWindow* sub = main.findChild<QMdiArea*>()->activeSubWindow();
    return sub ? qobject_cast<T*>(sub->widget()) : nullptr;
}

// The opening values a store document's editor reads, as its journal sets them before opening document
// `id` of window code `code` (11 a day menu, 22 an expense, 24 a receipt, 25 a write-off, 28 an order).
inline void PresetStoreDocument(int code, long long id)
{
    AppState& app = appState();
    app.windowCode = code;
    app.currentRecordId = id;
    app.copyRecord = false;
    app.documentFromBasis = false;
    app.documentJustMade = false;
}

// Chooses a main-menu item and returns the window it made active, as a T. The main window is made and
// shown on first use.
template <class T>
T* OpenFromMenu(std::unique_ptr<MainWindow>& main, const char* item)
{
    if (!main) {
        main = std::make_unique<MainWindow>();
        main->show();
    }
    main->menuItem(QString::fromLatin1(item))->trigger();
    QApplication::processEvents();
    return ActiveChildWindow<T>(*main);
}
