#include "shell/dialogs/WebPageDialog.h"

#include "data/common/AppState.h"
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
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    WebBrowser1 = new QTextBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setOpenExternalLinks(false);
    WebBrowser1->setOpenLinks(false);
    WebBrowser1->setHtml(UpdateNews::toPage(updateNewsText, ProgramInfo::versionNumber(ProgramVersion::majorNumber(), ProgramVersion::minorNumber(), ProgramVersion::revisionNumber())));
    Text2 = new QPlainTextEdit(UpdateNews::notice(), this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setReadOnly(true);
    Text2->setMaximumHeight(Twips::toPixelsY(900));
    Ok = new QPushButton(QStringLiteral("Обновить"), this);
    Ok->setObjectName(QStringLiteral("Ok"));
    Cancel = new QPushButton(QStringLiteral("Закрыть"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok);
    buttons->addWidget(Cancel);
    layout->addWidget(WebBrowser1, 1);
    layout->addWidget(Text2);
    layout->addLayout(buttons);
    setFixedWidth(Twips::toPixelsX(8000));
    resize(Twips::toPixelsX(8000), Twips::toPixelsY(6000));

    connect(Ok, &QPushButton::clicked, this, [this] {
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
    const bool opened = !address.trimmed().isEmpty() && DesktopLinks::open(QUrl(address.trimmed()));
    appState().dialogResult = opened ? -1 : 0;
    return opened;
}
