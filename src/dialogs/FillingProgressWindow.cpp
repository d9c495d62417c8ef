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
    Label1 = new QLabel(QStringLiteral("Пожалуйста, подождите! Идет заполнение базы данных. Это может занять несколько минут..."), this);
    Label1->setWordWrap(true);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(1, 12);
    ProgressBar1->setValue(1);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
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
    Label1->setText(text);
    repaintNow();
}

void FillingProgressWindow::setProgressRange(int max)
{
    if (max > 0)
        ProgressBar1->setRange(1, max);
    repaintNow();
}

void FillingProgressWindow::setProgressValue(int value)
{
    ProgressBar1->setValue(std::clamp(value, ProgressBar1->minimum(), ProgressBar1->maximum()));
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
