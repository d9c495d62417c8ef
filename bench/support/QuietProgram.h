#pragma once
// What a benchmark of the program's own code sets up around it: the offscreen platform, a data folder
// and settings of its own, and every question answered with its affirmative button, so that nothing
// waits for a user and nothing of the machine's own settings is read or written.

#include "platform/core/Messages.h"

#include <QTemporaryDir>

namespace bench {

// Before the application is made: offscreen unless a platform is named, data and settings in `home`.
inline void QuietSurroundings(const QTemporaryDir& home)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KORVEL_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
}

// Every question the code asks gets "Да" (or "ОК" where it only informs).
inline void AnswerEveryQuestionYes()
{
    Messages::setResponder([](const MessageRequest& request) {
        const bool yesNo = request.buttons == MsgButtons::YesNo || request.buttons == MsgButtons::YesNoCancel;
        return MessageReply{yesNo ? MsgAnswer::Yes : MsgAnswer::Ok, QString()};
    });
}

}  // namespace bench
