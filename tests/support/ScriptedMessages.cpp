#include "support/ScriptedMessages.h"

#include <gtest/gtest.h>
#include <iostream>

namespace {
// The answer that lets nothing happen: Cancel where there is one, No for Yes/No, else OK.
MsgAnswer refusal(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok: return MsgAnswer::Ok;
    case MsgButtons::YesNo: return MsgAnswer::No;
    default: return MsgAnswer::Cancel;
    }
}

// Whether a box with these buttons can give this answer at all (a script must press a button the box has).
bool offers(MsgButtons buttons, MsgAnswer answer)
{
    switch (buttons) {
    case MsgButtons::Ok: return answer == MsgAnswer::Ok;
    case MsgButtons::OkCancel: return answer == MsgAnswer::Ok || answer == MsgAnswer::Cancel;
    case MsgButtons::YesNo: return answer == MsgAnswer::Yes || answer == MsgAnswer::No;
    case MsgButtons::YesNoCancel: return answer != MsgAnswer::Ok;
    }
    return false;
}

MessageReply failUnexpected(const MessageRequest& req)
{
    ADD_FAILURE() << "unexpected box: " << req.text.toStdString();
    MessageReply r;
    r.answer = refusal(req.buttons);
    return r;
}
}

void ScriptedMessages::installStrict()
{
    Messages::setResponder(failUnexpected);
}

ScriptedMessages::ScriptedMessages()
{
    Messages::setResponder([this](const MessageRequest& req) { return answer(req); });
}

ScriptedMessages::~ScriptedMessages()
{
    for (const Step& s : m_script)
        ADD_FAILURE() << "an expected box was never shown: " << s.textPart.toStdString();
    installStrict();
}

ScriptedMessages& ScriptedMessages::expect(const QString& textPart, MsgAnswer answer)
{
    m_script.push_back({MessageRequest::Message, textPart, answer, QString()});
    return *this;
}

ScriptedMessages& ScriptedMessages::expectInput(const QString& promptPart, const QString& typed, MsgAnswer answer)
{
    m_script.push_back({MessageRequest::Input, promptPart, answer, typed});
    return *this;
}

MessageReply ScriptedMessages::answer(const MessageRequest& req)
{
    m_shown << req.text;
    m_requests.push_back(req);
    if (m_whileShown)
        m_whileShown(req.text);
    if (m_echo) {
        std::cout << "[box] " << req.text.toStdString() << std::endl;
    }
    if (m_script.empty()) {
        if (!m_refuseUnexpected)
            return failUnexpected(req);
        MessageReply reply;
        reply.answer = refusal(req.buttons);
        for (const Step& standing : m_standing)
            if (standing.kind == req.kind && req.text.contains(standing.textPart))
                reply.answer = standing.answer;
        if (m_requireOffered && req.kind == MessageRequest::Message && !offers(req.buttons, reply.answer)) {
            ADD_FAILURE() << "the standing answers give a box a button it does not have: \"" << req.text.toStdString() << "\"";
            reply.answer = refusal(req.buttons);
        }
        return reply;
    }
    MessageReply reply;
    const Step step = m_script.front();
    m_script.pop_front();
    if (step.kind != req.kind || !req.text.contains(step.textPart)) {
        ADD_FAILURE() << "expected a box with \"" << step.textPart.toStdString() << "\", got \"" << req.text.toStdString()
                      << "\"";
        reply.answer = refusal(req.buttons);
        return reply;
    }
    if (!offers(req.buttons, step.answer)) {
        ADD_FAILURE() << "the script answers a box with a button it does not have: \"" << req.text.toStdString() << "\"";
        reply.answer = refusal(req.buttons);
        return reply;
    }
    reply.answer = step.answer;
    reply.text = step.typed;
    return reply;
}
