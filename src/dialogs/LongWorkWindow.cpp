#include "dialogs/LongWorkWindow.h"
#include "platform/core/DialogParent.h"
#include "platform/core/Messages.h"

#include <QApplication>
#include <algorithm>

LongWorkWindow::LongWorkWindow(const QString& text) : m_dialog(text, QStringLiteral("Прервать"), 0, 1, DialogParent::current())
{
    // Captioned as the program's every box is.
    m_dialog.setWindowTitle(Messages::appTitle());
    m_dialog.setWindowModality(Qt::ApplicationModal);
    m_dialog.setMinimumDuration(0);
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
    m_dialog.show();
}

void LongWorkWindow::progress(int done, int steps)
{
    // Work of no known length shows that it goes on, not a share done.
    if (steps <= 0) {
        m_dialog.setRange(0, 0);
        return;
    }
    m_dialog.setMaximum(steps);
    m_dialog.setValue(std::clamp(done, 0, m_dialog.maximum()));
}

bool LongWorkWindow::stopRequested()
{
    // The window is modal: only its own button takes the user's input here.
    QApplication::processEvents();
    return m_dialog.wasCanceled();
}
