/*
 * Shows the assistant's local pages in a text browser and turns each click into an action. The
 * browser does not follow links itself: clicks arrive in navigate, which asks
 * AssistantLinks::decide and then runs a command, opens the manual, thanks the user or loads a
 * page. After a page loads, showDeadLinksAsText takes away the links whose command is not offered,
 * and refreshLinks repeats this when the commands have changed. startPageShown links
 * loadStartPage, which clears it, with decide, which sets it. The placement functions are static
 * and work apart from the page, in twips.
 */
#include "shell/dialogs/AssistantWindow.h"

#include "data/common/ManualChapters.h"
#include "data/common/StoredControlNames.h"
#include "data/common/StoredWindowNames.h"
#include "platform/core/ManualHelp.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/core/Twips.h"
#include "shell/dialogs/AssistantLinks.h"
#include "shell/dialogs/DesktopLinks.h"
#include "shell/dialogs/OpenAssistant.h"
#include "shell/dialogs/ShellHooks.h"
#include "shell/dialogs/UserManual.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
double settingNumber(const QString& key, double fallback)
{
    bool ok = false;
    const double v = GetSetting(QStringLiteral("Settings"), key, QString()).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? v : fallback;
}
}

AssistantWindow::AssistantWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    setWindowTitle(QStringLiteral("Ваш Помощник"));
    ManualHelp::setChapter(this, ManualChapters::Assistant);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pageView = new QTextBrowser(this);
    pageView->setObjectName(StoredControlNames::of(staticMetaObject.className(), "pageView"));
    // With link opening off, the browser still emits anchorClicked but leaves its source alone.
    // Otherwise it would try to load a link word as a page.
    pageView->setOpenLinks(false);
    pageView->setOpenExternalLinks(false);
    openAtStartCheck = new QCheckBox(QStringLiteral("Открывать Помощник при запуске программы"), this);
    openAtStartCheck->setObjectName(StoredControlNames::of(staticMetaObject.className(), "openAtStartCheck"));
    openAtStartCheck->setFixedHeight(Twips::toPixelsY(300));
    openAtStartCheck->setContentsMargins(Twips::toPixelsX(120), 0, 0, 0);
    layout->addWidget(pageView, 1);
    // A row of its own indents the check box. A twip is 1/1440 inch, so 120 twips are 8 pixels at
    // 96 dpi.
    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(Twips::toPixelsX(120), 0, 0, 0);
    strip->addWidget(openAtStartCheck);
    layout->addLayout(strip);

    connect(pageView, &QTextBrowser::anchorClicked, this, &AssistantWindow::navigate);
    connect(pageView, &QTextBrowser::sourceChanged, this, &AssistantWindow::showDeadLinksAsText);
    // Unlike toggled, clicked is not emitted by setChecked, so setting the initial state below
    // neither writes the setting nor shows the message.
    connect(openAtStartCheck, &QCheckBox::clicked, this, &AssistantWindow::saveStartChoice);
    openAtStartCheck->setChecked(assistantWish() > 0);
}

bool AssistantWindow::loadStartPage()
{
    // Without this reset decide would cancel the start page on a second load.
    startPageShown = false;
    const QString page = assistantPagePath();
    if (!QFileInfo::exists(page))
        return false;
    navigate(QUrl::fromLocalFile(page));
    // decide sets the flag when it lets the start page through, so the flag serves as the result.
    return startPageShown;
}

void AssistantWindow::navigate(const QUrl& link)
{
    const QUrl url = pageView->source().isValid() ? pageView->source().resolved(link) : link;
    const AssistantLinks::Decision d =
        AssistantLinks::decide(url, QFileInfo(assistantPagePath()).fileName(), startPageShown);
    switch (d.action) {
    case AssistantLinks::Action::Cancel:
        return;
    case AssistantLinks::Action::RunCommand:
        // An unset hook counts as "available". The check comes before the signal, so listeners do
        // not hear of a command that is not offered.
        if (shellHooks().isCommandAvailable && !shellHooks().isCommandAvailable(d.member))
            return;
        // Emitted before the command runs, and also when no runCommand hook is set.
        emit linkActivated(d.linkWord, d.member);
        if (shellHooks().runCommand) {
            // The call usually comes from a signal of the browser, and Qt does not support
            // exceptions passing through its signal delivery, so they end here.
            try {
                shellHooks().runCommand(d.member);
            } catch (...) {
                // A failing command leaves the assistant as it was.
            }
        }
        return;
    case AssistantLinks::Action::Thanks:
        Messages::info(AssistantLinks::thanksText());
        return;
    case AssistantLinks::Action::OpenManual:
        OpenUserManual(d.chapter);
        return;
    case AssistantLinks::Action::Navigate:
        break;
    }
    if (url.isLocalFile()) {
        // Lower case lets "Page.HTM" open in the window as well; a local file of another type goes
        // to the desktop.
        const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
        if (suffix == QLatin1String("htm") || suffix == QLatin1String("html")) {
            pageView->setSource(url);
            return;
        }
    }
    // Web addresses, mail links and documents go to the desktop's browser or default program.
    DesktopLinks::open(url);
}

bool AssistantWindow::linkWorks(const QUrl& link) const
{
    // Resolves the link as navigate does, but reads the table directly: decide would set
    // startPageShown, and this question must change nothing.
    const QUrl url = pageView->source().isValid() ? pageView->source().resolved(link) : link;
    const QString word = AssistantLinks::fileNameOf(url);
    for (const auto& [linkWord, member] : AssistantLinks::table()) {
        if (linkWord != word)
            continue;
        if (member.isEmpty())
            return false;
        return !shellHooks().isCommandAvailable || shellHooks().isCommandAvailable(member);
    }
    return true;
}

namespace {
// Calls `visit` with each anchor fragment of the document.
template <class F>
void forEachAnchor(const QTextDocument* document, F&& visit)
{
    // A fragment is a run of text with one format, so a link with a bold word inside is visited in
    // several pieces. The visitor must not edit the document, as that would disturb the iterators.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isAnchor() && !fragment.charFormat().anchorHref().isEmpty())
                visit(fragment);
        }
    }
}
}  // namespace

QStringList AssistantWindow::links() const
{
    QStringList result;
    forEachAnchor(pageView->document(), [&result](const QTextFragment& fragment) {
        const QString href = fragment.charFormat().anchorHref();
        // One target may come up several times, from repeated links or from split fragments; it is
        // listed once, at its first place.
        if (!result.contains(href))
            result.append(href);
    });
    return result;
}

void AssistantWindow::refreshLinks()
{
    if (!pageView->source().isValid())
        return;
    // A link once shown as text has lost its target: the page is read again.
    const int position = pageView->verticalScrollBar()->value();
    // Reading the page again loses the scroll position, hence the value saved above and restored
    // at the end.
    pageView->reload();
    // Harmless if sourceChanged has already done this work: treated links are no longer anchors
    // and are not found again.
    showDeadLinksAsText();
    pageView->verticalScrollBar()->setValue(position);
}

void AssistantWindow::showDeadLinksAsText()
{
    // The links whose command the program does not offer read as plain, greyed text: a click on them
    // would do nothing.
    struct Range {
        int position;
        int length;
        QTextCharFormat format;
    };
    // The ranges are collected first and changed afterwards, because a format change during the
    // walk could split or merge the fragments being visited. The positions stay true, since only
    // formats change and no text is added or removed.
    QList<Range> dead;
    forEachAnchor(pageView->document(), [this, &dead](const QTextFragment& fragment) {
        if (!linkWorks(QUrl(fragment.charFormat().anchorHref())))
            dead.append({fragment.position(), fragment.length(), fragment.charFormat()});
    });
    for (const Range& range : dead) {
        QTextCursor cursor(pageView->document());
        cursor.setPosition(range.position);
        // Selects the whole fragment: position 40 and length 6 put the anchor at 40 and the cursor
        // at 46.
        cursor.setPosition(range.position + range.length, QTextCursor::KeepAnchor);
        // Starting from the fragment's own format keeps its font and size.
        QTextCharFormat format = range.format;
        format.setAnchor(false);
        format.setAnchorHref(QString());
        format.setFontUnderline(false);
        format.setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
        cursor.setCharFormat(format);
    }
}

void AssistantWindow::saveStartChoice(bool checked)
{
    if (!checked) {
        Messages::info(QStringLiteral("При снятой галочке окно \"Ваш Помощник\" не будет отображаться при запуске программы. "
                                      "В случае необходимости Вы всегда сможете его открыть с помощью кнопки на панели "
                                      "инструментов \"Ваш Помощник\", либо через меню Справка - Ваш Помощник."));
    }
    // Written after the message is closed; ticking the box writes "1" without any message.
    SaveSetting(QStringLiteral("User"), QStringLiteral("IsOurHelp"), checked ? QStringLiteral("1") : QStringLiteral("0"));
}

AssistantWindow::Placement AssistantWindow::storedPlacement()
{
    // These are the raw stored values; clampPlacement has to fit them to the client area.
    Placement p;
    p.state = static_cast<int>(settingNumber(QStringLiteral("BrowserState"), 0));
    p.left = settingNumber(QStringLiteral("BrowserLeft"), 0);
    p.top = settingNumber(QStringLiteral("BrowserTop"), 0);
    p.width = settingNumber(QStringLiteral("BrowserWidth"), 11000);
    p.height = settingNumber(QStringLiteral("BrowserHeight"), 6500);
    return p;
}

AssistantWindow::Placement AssistantWindow::clampPlacement(Placement p, double clientWidth, double clientHeight)
{
    // A window closed while minimized comes back normal.
    if (p.state == 1)
        p.state = 0;
    // At least 400 twips must remain between the left edge and the right border: with a client
    // width of 12000, a left of 11700 exceeds 11600 and becomes 0. The top follows the same rule.
    if (p.left < 0 || p.left > clientWidth - 400)
        p.left = 0;
    if (p.top < 0 || p.top > clientHeight - 400)
        p.top = 0;
    // A width outside 400 to the client width is replaced, not cut to the limit: 13000 in a client
    // area of 12000 becomes 11600. The height is treated alike.
    if (p.width > clientWidth || p.width < 400)
        p.width = clientWidth - 400;
    if (p.height > clientHeight || p.height < 400)
        p.height = clientHeight - 400;
    return p;
}

void AssistantWindow::savePlacement(QWidget* window)
{
    const QString s = QStringLiteral("Settings");
    const int state = window->isMinimized() ? 1 : (window->isMaximized() ? 2 : 0);
    // The geometry of a minimized window is not worth keeping, so the values stored earlier stay
    // and only the state is written.
    if (state != 1) {
        // For a maximized window the normal geometry is stored, so that the window has a sensible
        // size to return to.
        const QRect g = state == 2 ? window->normalGeometry() : window->geometry();
        SaveSetting(s, QStringLiteral("BrowserLeft"), QString::number(Twips::fromPixelsX(g.x())));
        SaveSetting(s, QStringLiteral("BrowserTop"), QString::number(Twips::fromPixelsY(g.y())));
        SaveSetting(s, QStringLiteral("BrowserWidth"), QString::number(Twips::fromPixelsX(g.width())));
        SaveSetting(s, QStringLiteral("BrowserHeight"), QString::number(Twips::fromPixelsY(g.height())));
    }
    SaveSetting(s, QStringLiteral("BrowserState"), QString::number(state));
}
