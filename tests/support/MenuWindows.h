#pragma once
#include "data/common/AppState.h"
#include "shell/MainWindow.h"
#include "support/StoreDocumentPreset.h"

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
