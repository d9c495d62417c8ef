#pragma once
#include "platform/core/StatusReporter.h"

#include <QDialog>

class QLabel;
class QProgressBar;

// "Заполнение БД": the modeless progress window of a new database's filling. It stands in for the
// status sink while it is shown, so the package imports and the creation steps move its bar (1 to 12)
// and set its label; it repaints at every step, since the work runs on the window thread. The sink that
// was in place before comes back when the window goes.
class FillingProgressWindow : public QDialog, public StatusReporter {
    Q_OBJECT
public:
    explicit FillingProgressWindow(QWidget* parent = nullptr);
    ~FillingProgressWindow() override;

    void setStatusText(const QString& text) override;
    void setProgressRange(int max) override;
    void setProgressValue(int value) override;

    QLabel* stepLabel = nullptr;
    QProgressBar* progressBar = nullptr;

private:
    void repaintNow();
    StatusReporter* m_previous = nullptr;
};
