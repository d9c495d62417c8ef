/*
 * Shows update news in a dialog, or hands an address to the desktop's browser without creating the
 * dialog. Either way the outcome goes to the shared appState().dialogResult, -1 for yes and 0 for
 * no, and the news text reaches the view by way of UpdateNews::toPage.
 */
#include "shell/dialogs/WebPageDialog.h"

#include "data/common/AppState.h"
#include "data/common/StoredControlNames.h"
#include "data/common/StoredWindowNames.h"
#include "data/maintenance/ProgramVersion.h"
#include "platform/core/Twips.h"
#include "shell/dialogs/DesktopLinks.h"
#include "shell/dialogs/ProgramInfo.h"
#include "shell/dialogs/UpdateNews.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

WebPageDialog::WebPageDialog(const QString& updateNewsText, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    setWindowTitle(QStringLiteral("Информация об обновлениях"));
    // Closing destroys the dialog, so it has to be created with new, and its answer has to live
    // outside it, in appState().
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    pageView = new QTextBrowser(this);
    pageView->setObjectName(StoredControlNames::of(staticMetaObject.className(), "pageView"));
    pageView->setOpenExternalLinks(false);
    // Links that stripLinks left in the text must not lead the view away from the news; with both
    // settings off a click loads nothing.
    pageView->setOpenLinks(false);
    pageView->setHtml(UpdateNews::toPage(updateNewsText, ProgramInfo::versionNumber(ProgramVersion::majorNumber(), ProgramVersion::minorNumber(), ProgramVersion::revisionNumber())));
    newsText = new QPlainTextEdit(UpdateNews::notice(), this);
    newsText->setObjectName(StoredControlNames::of(staticMetaObject.className(), "newsText"));
    newsText->setReadOnly(true);
    newsText->setMaximumHeight(Twips::toPixelsY(900));
    Ok = new QPushButton(QStringLiteral("Обновить"), this);
    Ok->setObjectName(QStringLiteral("Ok"));
    Cancel = new QPushButton(QStringLiteral("Закрыть"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok);
    buttons->addWidget(Cancel);
    // The stretch of 1 gives extra height to the news, while the notice stays within its maximum.
    layout->addWidget(pageView, 1);
    layout->addWidget(newsText);
    layout->addLayout(buttons);
    setFixedWidth(Twips::toPixelsX(8000));
    resize(Twips::toPixelsX(8000), Twips::toPixelsY(6000));

    connect(Ok, &QPushButton::clicked, this, [this] {
        // The result is written before accept(), so code woken by the closing dialog already finds
        // it.
        appState().dialogResult = -1;
        accept();
    });
    connect(Cancel, &QPushButton::clicked, this, [this] {
        appState().dialogResult = 0;
        reject();
    });
}

bool WebPageDialog::showWebPage(const QString& address)
{
    // A blank address counts as not opened and never reaches the desktop.
    const bool opened = !address.trimmed().isEmpty() && DesktopLinks::open(QUrl(address.trimmed()));
    appState().dialogResult = opened ? -1 : 0;
    return opened;
}
