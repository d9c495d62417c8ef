#pragma once
#include "platform/core/LongWork.h"

#include <QProgressDialog>

// The window of long work (LongWork): the work's text, its progress and "Прервать". It keeps the
// rest of the program from the user's input while the work runs, and takes the click that stops it.
class LongWorkWindow : public LongWork::Window {
public:
    explicit LongWorkWindow(const QString& text);
    void progress(int done, int steps) override;
    bool stopRequested() override;

private:
    QProgressDialog m_dialog;
};
