#include "shell/dialogs/SplashScreen.h"

#include "data/common/StoredControlNames.h"
#include "data/common/StoredWindowNames.h"
#include "platform/core/Twips.h"
#include "shell/dialogs/ProgramInfo.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

SplashScreen::SplashScreen(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    setWindowTitle(ProgramInfo::productName());
    setStyleSheet(QStringLiteral("SplashScreen { background: #fdfbf5; border: 2px solid #6b8e23; }"));

    // The program's picture fills the 2800 twips left of the title.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 24, 32, 24);
    outer->setSpacing(0);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setFixedWidth(Twips::toPixelsX(2800));
    picture->setAlignment(Qt::AlignCenter);
    if (!QApplication::windowIcon().isNull())
        picture->setPixmap(QApplication::windowIcon().pixmap(96, 96));
    outer->addWidget(picture);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(layout);
    lblProductName = new QLabel(ProgramInfo::productName(), this);
    lblProductName->setObjectName(QStringLiteral("lblProductName"));
    QFont big = lblProductName->font();
    big.setPointSize(28);
    big.setBold(true);
    lblProductName->setFont(big);
    lblVersion = new QLabel(ProgramInfo::versionText(), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblDescription = new QLabel(ProgramInfo::splashDescription(), this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    noticeLabel = new QLabel(this);
    noticeLabel->setObjectName(StoredControlNames::of(staticMetaObject.className(), "noticeLabel"));
    noticeLabel->hide();
    layout->addWidget(lblProductName);
    layout->addWidget(lblVersion);
    layout->addSpacing(12);
    layout->addWidget(lblDescription);
    layout->addWidget(noticeLabel);
    setFixedWidth(Twips::toPixelsX(9000));

    closeTimer = new QTimer(this);
    closeTimer->setObjectName(StoredControlNames::of(staticMetaObject.className(), "closeTimer"));
    closeTimer->setSingleShot(true);
    closeTimer->setInterval(2000);
    // A coarse timer may fire up to a twentieth early: the splash stays its whole two seconds.
    closeTimer->setTimerType(Qt::PreciseTimer);
    connect(closeTimer, &QTimer::timeout, this, &QDialog::accept);
    closeTimer->start();
}

void SplashScreen::keyPressEvent(QKeyEvent* event)
{
    if (!event->text().isEmpty()) {
        if (m_startWorksBehind)
            m_keyPressed = true;
        else
            accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SplashScreen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A key press closes the splash, so it takes the keyboard when it appears.
    raise();
    activateWindow();
}

void SplashScreen::showModalSplash()
{
    SplashScreen splash;
    splash.exec();
}

SplashScreen* SplashScreen::showModelessSplash()
{
    auto* splash = new SplashScreen;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->m_startWorksBehind = true;
    splash->show();
    splash->repaint();
    return splash;
}

void SplashScreen::waitUntilClosed()
{
    // (a key still queued reaches the splash in the wait below, and closes it at once)
    m_startWorksBehind = false;
    if (!isVisible())
        return;
    if (m_keyPressed) {
        accept();
        return;
    }
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}
