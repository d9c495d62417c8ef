#pragma once
#include "platform/core/Messages.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

// Answers the program's message and input boxes from a script of expected prompts. A box that the
// script does not expect fails the running test (and is answered Cancel/No so nothing waits on it);
// a script left with unused expectations fails the test when the object goes away.
//
//   ScriptedMessages msgs;
//   msgs.expect("Удалить запись?", MsgAnswer::Yes);
//   msgs.expectInput("Введите номер", "12");
class ScriptedMessages {
public:
    ScriptedMessages();
    ~ScriptedMessages();
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    // The box's text must contain `textPart`.
    ScriptedMessages& expect(const QString& textPart, MsgAnswer answer = MsgAnswer::Ok);
    ScriptedMessages& expectInput(const QString& promptPart, const QString& typed, MsgAnswer answer = MsgAnswer::Ok);
    // Every box shown so far, in order ("text" of each).
    const QStringList& shown() const { return m_shown; }
    const std::deque<MessageRequest>& requests() const { return m_requests; }
    bool allUsed() const { return m_script.empty(); }
    // Boxes beyond the script are recorded and refused (Cancel, No, else OK) instead of failing the test:
    // for tests that walk commands and only need to know that a box was shown.
    ScriptedMessages& refuseUnexpected()
    {
        m_refuseUnexpected = true;
        return *this;
    }

    // With refuseUnexpected: a box beyond the script whose text contains `textPart` gets `answer` instead
    // of the refusal (a walk that closes what it opened answers "Сохранить изменения?" with No).
    ScriptedMessages& answerBeyondScript(const QString& textPart, MsgAnswer answer)
    {
        m_standing.push_back({MessageRequest::Message, textPart, answer, QString()});
        return *this;
    }

    // A standing answer (answerBeyondScript) given to a box that lacks its button fails the test, as a
    // scripted one does: «Да» to an OK/Cancel question is no press a user can make.
    ScriptedMessages& requireOfferedAnswers()
    {
        m_requireOffered = true;
        return *this;
    }

    // Each box is also written to standard output as it is shown ("[box] text"): a child process killed
    // at any instant has told its parent what the user saw up to then.
    ScriptedMessages& echoShown()
    {
        m_echo = true;
        return *this;
    }

    // Runs `look` whenever a box shows, before it is answered: a test sees what is so while the box is up.
    ScriptedMessages& whileShown(std::function<void(const QString& text)> look)
    {
        m_whileShown = std::move(look);
        return *this;
    }

    // The suite's default between scripts: any box fails the running test and is refused.
    static void installStrict();

private:
    struct Step {
        MessageRequest::Kind kind;
        QString textPart;
        MsgAnswer answer;
        QString typed;
    };
    MessageReply answer(const MessageRequest& req);

    std::deque<Step> m_script;
    std::deque<Step> m_standing;
    QStringList m_shown;
    std::deque<MessageRequest> m_requests;
    bool m_refuseUnexpected = false;
    bool m_echo = false;
    bool m_requireOffered = false;
    std::function<void(const QString&)> m_whileShown;
};
