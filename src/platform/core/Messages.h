#pragma once
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;
class MessageReplay;

// The program's message boxes and input boxes. Every box has the application title "Korvel" as its
// caption unless a caption is given. A responder can be installed (tests do) to answer boxes without
// showing them.
enum class MsgIcon { None, Information, Warning, Question, Error };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct MessageRequest {
    enum Kind { Message, Input } kind = Message;
    QString text;
    QString caption;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    MsgAnswer defaultButton = MsgAnswer::Ok;
    QString defaultText;   // input boxes
    QString details;       // what a message shows on request only (its «Подробнее» button); empty: none
    QString chapter;       // the manual's chapter F1 opens in the box; empty: that of the window under it
};

struct MessageReply {
    MsgAnswer answer = MsgAnswer::Ok;
    QString text;          // input boxes: the typed text ("" when cancelled)
};

class Messages {
public:
    static const QString& appTitle();

    static MsgAnswer show(const QString& text, MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok,
                          MsgAnswer defaultButton = MsgAnswer::Ok, const QString& caption = QString());
    // A box whose `details` (a long list the text sums up) are shown on request, under its text.
    static MsgAnswer showWithDetails(const QString& text, const QString& details, MsgIcon icon, MsgButtons buttons,
                                     MsgAnswer defaultButton);
    static void info(const QString& text) { show(text, MsgIcon::Information); }
    static void warning(const QString& text) { show(text, MsgIcon::Warning); }
    static void error(const QString& text) { show(text, MsgIcon::Error); }
    static bool askYesNo(const QString& text, MsgAnswer defaultButton = MsgAnswer::Yes)
    {
        return show(text, MsgIcon::Question, MsgButtons::YesNo, defaultButton) == MsgAnswer::Yes;
    }

    // The one question of a window closed with unsaved changes (Escape, the close box): "Да" saves and
    // closes, "Нет" closes without saving, "Отмена" keeps the window open.
    static MsgAnswer askSaveBeforeClosing() { return show(saveBeforeClosingText(), MsgIcon::Question, MsgButtons::YesNoCancel); }
    static QString saveBeforeClosingText()
    {
        return QStringLiteral("Были внесены изменения. Сохранить и закрыть? \"Да\" – сохранить, \"Нет\" – не сохранять, "
                              "\"Отмена\" – не выходить.");
    }

    // An input box: returns the typed text, or "" when cancelled (as the program expects).
    static QString input(const QString& prompt, const QString& caption = QString(), const QString& defaultText = QString());
    // The same, telling "Отмена" (nullopt) from OK with nothing typed ("").
    static std::optional<QString> inputOrCancel(const QString& prompt, const QString& caption = QString(),
                                                const QString& defaultText = QString());

    using Responder = std::function<MessageReply(const MessageRequest&)>;
    // Installs a responder that answers every box instead of showing it; an empty one restores the boxes.
    static void setResponder(Responder responder);

private:
    static MsgAnswer ask(const QString& text, MsgIcon icon, MsgButtons buttons, MsgAnswer defaultButton, const QString& caption,
                         const QString& details = QString());
    static MsgAnswer showRequest(const QString& text, MsgIcon icon, MsgButtons buttons, MsgAnswer defaultButton,
                                 const QString& caption, const QString& details);
};

// Keeps the answers of the message boxes asked while it lives, so that work undone and done again
// asks nothing twice: after replay() each box asked again gets the answer its first asking got, in
// order, as long as it asks what that one asked; any other box is asked. One at a time; an inner one
// stands in for the outer one while it lives.
class MessageReplay {
public:
    MessageReplay();
    ~MessageReplay();
    MessageReplay(const MessageReplay&) = delete;
    MessageReplay& operator=(const MessageReplay&) = delete;
    // From now on the boxes asked get the kept answers again, from the first on.
    void replay();

private:
    friend class Messages;
    struct Kept {
        QString text;
        MsgIcon icon;
        MsgButtons buttons;
        MsgAnswer answer;
    };
    std::vector<Kept> m_kept;
    size_t m_next = 0;
    bool m_replaying = false;
    MessageReplay* m_outer = nullptr;
};
