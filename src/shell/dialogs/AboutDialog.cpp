/*
 * Builds a modal box with the program's icon, title, version and description, and composes a
 * plain-text report on the computer from what Qt can tell. The constructor creates the widgets and
 * lays them out in one grid; showAbout runs the box until the user closes it. The second button
 * leads to StartSysInfo, which shows the text made by the static systemInformation in a message
 * box and leaves the dialog open behind it.
 */
#include "shell/dialogs/AboutDialog.h"
#include "platform/controls/SaveKeys.h"
#include "data/common/ManualChapters.h"
#include "data/common/StoredControlNames.h"
#include "data/common/StoredWindowNames.h"
#include "platform/core/ManualHelp.h"

#include "platform/core/Messages.h"
#include "shell/dialogs/ProgramInfo.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSysInfo>

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    setWindowTitle(QStringLiteral("О программе"));
    ManualHelp::setChapter(this, ManualChapters::Support);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* grid = new QGridLayout(this);
    pictureLabel = new QLabel(this);
    pictureLabel->setObjectName(StoredControlNames::of(staticMetaObject.className(), "pictureLabel"));
    // An application without a window icon would leave the label blank, so the style's desktop
    // icon stands in.
    pictureLabel->setPixmap(QApplication::windowIcon().isNull()
                            ? style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(48, 48)
                            : QApplication::windowIcon().pixmap(48, 48));
    lblTitle = new QLabel(Messages::appTitle(), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont f = lblTitle->font();
    f.setPointSize(10);
    f.setBold(true);
    lblTitle->setFont(f);
    lblVersion = new QLabel(ProgramInfo::versionText(), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblDescription = new QLabel(ProgramInfo::aboutDescription(), this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    auto* line1 = new QFrame(this);
    line1->setFrameShape(QFrame::HLine);
    auto* line2 = new QFrame(this);
    line2->setFrameShape(QFrame::HLine);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    GiveDialogKeys(this, cmdOK);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("Сведения о &системе..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    // The picture spans the three text rows in column 0, the texts span columns 1 and 2, and both
    // buttons sit in column 2.
    grid->addWidget(pictureLabel, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(lblTitle, 0, 1, 1, 2);
    grid->addWidget(lblVersion, 1, 1, 1, 2);
    grid->addWidget(lblDescription, 2, 1, 1, 2);
    grid->addWidget(line1, 3, 0, 1, 3);
    grid->addWidget(line2, 4, 0, 1, 3);
    grid->addWidget(cmdOK, 5, 2);
    grid->addWidget(cmdSysInfo, 6, 2);
    // Column 1 takes the spare width, so the icon and the buttons keep their natural size when the
    // dialog is widened.
    grid->setColumnStretch(1, 1);
    setMinimumWidth(420);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this, &AboutDialog::StartSysInfo);
}

void AboutDialog::showAbout(QWidget* owner)
{
    // The box lives on the stack: exec returns when it is closed, and its widgets go with it.
    AboutDialog box(owner);
    box.exec();
}

QString AboutDialog::systemInformation()
{
    // The values are read anew at each call. A running QGuiApplication is needed, because the
    // screens and the platform name come from it.
    QStringList lines;
    lines << QStringLiteral("Операционная система: ") + QSysInfo::prettyProductName();
    lines << QStringLiteral("Ядро: ") + QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion();
    lines << QStringLiteral("Архитектура: ") + QSysInfo::currentCpuArchitecture();
    lines << QStringLiteral("Имя компьютера: ") + QSysInfo::machineHostName();
    lines << QStringLiteral("Версия Qt: ") + QString::fromLatin1(qVersion());
    lines << QStringLiteral("Графическая платформа: ") + QGuiApplication::platformName();
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        const QScreen* s = screens.at(i);
        // Each arg fills the lowest marker still left, so the calls must keep the order number,
        // width, height, density. The first screen of 1920 x 1080 at 96 dpi reads "Экран 1: 1920 x
        // 1080, 96 точек на дюйм".
        lines << QStringLiteral("Экран %1: %2 x %3, %4 точек на дюйм")
                     .arg(i + 1)
                     .arg(s->size().width())
                     .arg(s->size().height())
                     .arg(qRound(s->logicalDotsPerInch()));
    }
    return lines.join(QLatin1Char('\n'));
}

void AboutDialog::StartSysInfo()
{
    const QString text = systemInformation();
    if (text.isEmpty()) {
        Messages::show(QStringLiteral("Сведения о системе сейчас недоступны."));
        return;
    }
    Messages::show(text, MsgIcon::None, MsgButtons::Ok, MsgAnswer::Ok, QStringLiteral("Сведения о системе"));
}
