#pragma once
#include <QString>
#include <functional>

class QWidget;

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
    static void info(const QString& text) { show(text, MsgIcon::Information); }
    static void warning(const QString& text) { show(text, MsgIcon::Warning); }
    static void error(const QString& text) { show(text, MsgIcon::Error); }
    static bool askYesNo(const QString& text, MsgAnswer defaultButton = MsgAnswer::Yes)
    {
        return show(text, MsgIcon::Question, MsgButtons::YesNo, defaultButton) == MsgAnswer::Yes;
    }

    // An input box: returns the typed text, or "" when cancelled (as the program expects).
    static QString input(const QString& prompt, const QString& caption = QString(), const QString& defaultText = QString());

    using Responder = std::function<MessageReply(const MessageRequest&)>;
    // Installs a responder that answers every box instead of showing it; an empty one restores the boxes.
    static void setResponder(Responder responder);
    // The parent of the boxes when no other window of the program is in front (the main window once it
    // exists); a box asked from a window in front stands over that window.
    static void setParentWindow(QWidget* parent);
};
