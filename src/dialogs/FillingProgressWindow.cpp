#include "dialogs/FillingProgressWindow.h"

#include "platform/core/Twips.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

FillingProgressWindow::FillingProgressWindow(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Заполнение БД"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    stepLabel = new QLabel(QStringLiteral("Пожалуйста, подождите! Идет заполнение базы данных. Это может занять несколько минут..."), this);
    stepLabel->setWordWrap(true);
    progressBar = new QProgressBar(this);
    progressBar->setRange(1, 12);
    progressBar->setValue(1);
    layout->addWidget(stepLabel);
    layout->addWidget(progressBar);
    setFixedWidth(Twips::toPixelsX(6000));
    m_previous = &StatusReporter::current();
    StatusReporter::install(this);
}

FillingProgressWindow::~FillingProgressWindow()
{
    StatusReporter::install(m_previous);
}

void FillingProgressWindow::setStatusText(const QString& text)
{
    stepLabel->setText(text);
    repaintNow();
}

void FillingProgressWindow::setProgressRange(int max)
{
    if (max > 0)
        progressBar->setRange(1, max);
    repaintNow();
}

void FillingProgressWindow::setProgressValue(int value)
{
    progressBar->setValue(std::clamp(value, progressBar->minimum(), progressBar->maximum()));
    repaintNow();
}

void FillingProgressWindow::repaintNow()
{
    if (!isVisible())
        return;
    repaint();
    // Paint events only: the user's input waits until the filling has finished.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
