#include "platform/core/Messages.h"
#include "platform/core/DialogParent.h"
#include "platform/core/ManualHelp.h"
#include "platform/core/SavedFileMessage.h"

#include <QAbstractButton>
#include <algorithm>
#include <memory>
#include <QPushButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

namespace {
Messages::Responder& responder()
{
    static Messages::Responder r;
    return r;
}
MessageReplay*& currentReplay()
{
    static MessageReplay* r = nullptr;
    return r;
}
QString& lastProblemText()
{
    static QString text;
    return text;
}

// A message box whose text is too tall for the screen would push its buttons below the screen's edge.
// Such a text is shown in a scrolling area as high as the screen leaves room for, so the buttons stay in
// view and every line can still be read.
class ScreenFittingBox : public QMessageBox {
public:
    explicit ScreenFittingBox(QWidget* parent)
        : QMessageBox(parent)
    {
    }

    // Puts the text, set before with the icon, into a scrolling area when it is taller than the screen allows.
    void fitToScreen()
    {
        QLabel* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        auto* grid = qobject_cast<QGridLayout*>(layout());
        const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (!label || !grid || !screen || m_text)
            return;
        const QRect room = screen->availableGeometry();
        // The width the box gives a long text of its own accord, and the share of the screen's height
        // left to the text beside the title bar, the margins and the buttons.
        const int width = std::max(200, std::min(room.width() / 2, 500));
        const int height = std::max(120, room.height() * 55 / 100);
        label->setWordWrap(true);
        if (label->heightForWidth(width) <= height)
            return;
        auto* area = new QScrollArea(this);
        area->setObjectName(QStringLiteral("messageTextArea"));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        delete grid->replaceWidget(label, area);
        area->setWidget(label);
        area->setMinimumSize(width + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2, height);
        area->setMaximumHeight(height);
        m_text = label;
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        // The box sizes itself on showing, turning the wrapping of its text off for a short text.
        if (m_text)
            m_text->setWordWrap(true);
    }

private:
    QLabel* m_text = nullptr;
};

// Enter and Escape close a message as "OK" does also while the caret is in its selectable text, which
// would otherwise take the keys for itself.
class ClosingKeys : public QObject {
public:
    explicit ClosingKeys(QMessageBox& box)
        : QObject(&box), m_box(box)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                if (event->type() == QEvent::ShortcutOverride) {
                    event->accept();
                    return true;
                }
                if (QAbstractButton* ok = m_box.button(QMessageBox::Ok))
                    ok->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMessageBox& m_box;
};

QMessageBox::StandardButton toStandard(MsgAnswer a)
{
    switch (a) {
    case MsgAnswer::Ok: return QMessageBox::Ok;
    case MsgAnswer::Cancel: return QMessageBox::Cancel;
    case MsgAnswer::Yes: return QMessageBox::Yes;
    case MsgAnswer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}
}

const QString& Messages::appTitle()
{
    static const QString title = QStringLiteral("Korvel");
    return title;
}

MessageReplay::MessageReplay() : m_outer(currentReplay())
{
    currentReplay() = this;
}

MessageReplay::~MessageReplay()
{
    currentReplay() = m_outer;
}

void MessageReplay::replay()
{
    m_replaying = true;
    m_next = 0;
}

MsgAnswer Messages::show(const QString& text, MsgIcon icon, MsgButtons buttons, MsgAnswer defaultButton,
                         const QString& caption)
{
    return showRequest(text, icon, buttons, defaultButton, caption, QString());
}

MsgAnswer Messages::showWithDetails(const QString& text, const QString& details, MsgIcon icon, MsgButtons buttons,
                                    MsgAnswer defaultButton)
{
    return showRequest(text, icon, buttons, defaultButton, QString(), details);
}

MsgAnswer Messages::showRequest(const QString& text, MsgIcon icon, MsgButtons buttons, MsgAnswer defaultButton,
                                const QString& caption, const QString& details)
{
    MessageReplay* replay = currentReplay();
    if (replay && replay->m_replaying) {
        if (replay->m_next < replay->m_kept.size()) {
            const MessageReplay::Kept& kept = replay->m_kept[replay->m_next];
            if (kept.text == text && kept.icon == icon && kept.buttons == buttons) {
                ++replay->m_next;
                return kept.answer;
            }
        }
        // Past the kept answers, or another box: the boxes are asked from here on, and kept after the
        // ones given again.
        replay->m_replaying = false;
        replay->m_kept.erase(replay->m_kept.begin() + static_cast<std::ptrdiff_t>(replay->m_next), replay->m_kept.end());
    }
    const MsgAnswer answer = ask(text, icon, buttons, defaultButton, caption, details);
    if (replay && !replay->m_replaying)
        replay->m_kept.push_back({text, icon, buttons, answer});
    return answer;
}

MsgAnswer Messages::ask(const QString& text, MsgIcon icon, MsgButtons buttons, MsgAnswer defaultButton, const QString& caption,
                        const QString& details)
{
    MessageRequest req;
    req.kind = MessageRequest::Message;
    req.text = text;
    req.caption = caption.isEmpty() ? appTitle() : caption;
    req.icon = icon;
    req.buttons = buttons;
    req.defaultButton = defaultButton;
    req.details = details;
    req.chapter = ManualHelp::BoxChapter::current();
    if (icon == MsgIcon::Error || icon == MsgIcon::Warning)
        lastProblemText() = text.simplified();
    if (responder())
        return responder()(req).answer;

    // F1 in the box opens the chapter the box names, else that of the dialog it is asked from; over the
    // main window, that of the main window's active window.
    const QString chapter = req.chapter.isEmpty() ? ManualHelp::chapterOf(QApplication::activeModalWidget()) : req.chapter;
    ScreenFittingBox box(DialogParent::current());
    ManualHelp::setChapter(&box, chapter);
    box.setWindowTitle(req.caption);
    box.setText(text);
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    }
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case MsgButtons::Ok: set = QMessageBox::Ok; break;
    case MsgButtons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MsgButtons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case MsgButtons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    box.setStandardButtons(set);
    if (set.testFlag(toStandard(defaultButton)))
        box.setDefaultButton(toStandard(defaultButton));
    // Each answer of a question has its letter: Alt with it (or the letter alone) gives that answer.
    const std::pair<QMessageBox::StandardButton, QString> captions[] = {
        {QMessageBox::Yes, QStringLiteral("&Да")}, {QMessageBox::No, QStringLiteral("&Нет")},
        {QMessageBox::Cancel, QStringLiteral("&Отмена")}};
    for (const auto& [which, caption] : captions) {
        if (QAbstractButton* b = box.button(which))
            b->setText(caption);
    }
    if (!details.isEmpty()) {
        // The details under the text on request; the button says so in Russian whatever Qt's own texts.
        box.setDetailedText(details);
        for (QAbstractButton* b : box.buttons())
            if (box.buttonRole(b) == QMessageBox::ActionRole) {
                const auto caption = [b](bool shown) {
                    b->setText(shown ? QStringLiteral("Скрыть подробности") : QStringLiteral("Подробнее..."));
                };
                caption(false);
                auto shown = std::make_shared<bool>(false);
                // After the box has put its own caption on the button.
                QObject::connect(
                    b, &QAbstractButton::clicked, b,
                    [caption, shown] {
                        *shown = !*shown;
                        caption(*shown);
                    },
                    Qt::QueuedConnection);
            }
    }
    // A question asked with OK and "Отмена" is answered as any other: "Да" goes on, "Нет" stops, each by
    // its letter (OK has none a Russian keyboard types). A question is a box with the question icon or
    // one whose text asks, whatever its icon ("Удалить документ №5 вместе со строками?" warns as it asks);
    // a message that tells what OK does ("…нажмите OK…") keeps its OK.
    const bool asks = icon == MsgIcon::Question || text.trimmed().endsWith(QLatin1Char('?'));
    if (asks && buttons == MsgButtons::OkCancel) {
        box.button(QMessageBox::Ok)->setText(QStringLiteral("&Да"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("&Нет"));
    }
    box.fitToScreen();
    switch (box.exec()) {
    case QMessageBox::Ok: return MsgAnswer::Ok;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    default: break;
    }
    // Closing a box by its title bar answers Cancel where there is one, else the only button.
    if (buttons == MsgButtons::YesNo)
        return MsgAnswer::No;
    return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
}

QString Messages::input(const QString& prompt, const QString& caption, const QString& defaultText)
{
    return inputOrCancel(prompt, caption, defaultText).value_or(QString());
}

std::optional<QString> Messages::inputOrCancel(const QString& prompt, const QString& caption, const QString& defaultText)
{
    MessageRequest req;
    req.kind = MessageRequest::Input;
    req.text = prompt;
    req.caption = caption.isEmpty() ? appTitle() : caption;
    req.buttons = MsgButtons::OkCancel;
    req.defaultText = defaultText;
    if (responder()) {
        const MessageReply r = responder()(req);
        return r.answer == MsgAnswer::Ok ? std::optional<QString>(r.text) : std::nullopt;
    }
    QInputDialog dlg(DialogParent::current());
    dlg.setWindowTitle(req.caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(defaultText);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("&Отмена"));
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

void Messages::setResponder(Responder r)
{
    responder() = std::move(r);
}

void SavedFileMessage::show(const QString& text, const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (const QString refusal = folderRefusal() ? folderRefusal()(folder) : QString(); !refusal.isEmpty()) {
        showUnopenedFolder(text + QStringLiteral("\n\n") + refusal, QDir::toNativeSeparators(folder));
        return;
    }
    if (responder() || !folderOpener()) {
        Messages::show(text, MsgIcon::Information);
        return;
    }
    ScreenFittingBox box(DialogParent::current());
    box.setWindowTitle(Messages::appTitle());
    box.setText(text);
    box.setIcon(QMessageBox::Information);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    QAbstractButton* openFolder = box.addButton(QStringLiteral("Открыть &папку"), QMessageBox::ActionRole);
    // Esc closes the message as OK does; with a second button the box would not take Esc by itself.
    box.setEscapeButton(QMessageBox::Ok);
    box.fitToScreen();
    box.exec();
    if (box.clickedButton() == openFolder)
        folderOpener()(QFileInfo(path).absolutePath());
}

void SavedFileMessage::showUnopenedFolder(const QString& text, const QString& folder)
{
    if (responder()) {
        Messages::show(text, MsgIcon::Warning);
        return;
    }
    ShownProblems::remember(text);
    ScreenFittingBox box(DialogParent::current());
    ManualHelp::setChapter(&box, ManualHelp::chapterOf(QApplication::activeModalWidget()));
    box.setWindowTitle(Messages::appTitle());
    box.setText(text);
    box.setIcon(QMessageBox::Warning);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->installEventFilter(new ClosingKeys(box));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    QAbstractButton* copy = box.addButton(QStringLiteral("&Скопировать путь"), QMessageBox::ActionRole);
    // The copy is made as the button is pressed, before the box closes.
    QObject::connect(copy, &QAbstractButton::clicked, [folder] { QGuiApplication::clipboard()->setText(folder); });
    box.setEscapeButton(QMessageBox::Ok);
    box.fitToScreen();
    box.exec();
}

std::function<void(const QString& folder)>& SavedFileMessage::folderOpener()
{
    static std::function<void(const QString&)> opener;
    return opener;
}

std::function<QString(const QString& folder)>& SavedFileMessage::folderRefusal()
{
    static std::function<QString(const QString&)> refusal;
    return refusal;
}

QString ShownProblems::last()
{
    return lastProblemText();
}

void ShownProblems::remember(const QString& text)
{
    lastProblemText() = text.simplified();
}

void ShownProblems::forget()
{
    lastProblemText().clear();
}
