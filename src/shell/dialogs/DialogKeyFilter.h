#pragma once
#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

// Lets a dialog see every key before its focused control does (F1 for help, Enter to move on,
// Ctrl+Enter for OK, Esc for Отмена). The handler returns true when it took the key; the key then
// goes no further.
class DialogKeyFilter : public QObject {
public:
    using Handler = std::function<bool(QKeyEvent* key)>;
    // Installs the filter on the dialog and every control it holds now.
    static DialogKeyFilter* install(QWidget* dialog, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DialogKeyFilter(QWidget* dialog, Handler handler);
    Handler m_handler;
};
