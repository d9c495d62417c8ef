#include "support/ScriptedMessages.h"

#include <gtest/gtest.h>

namespace {
thread_local Messages::Responder* g_previousHolder = nullptr;
}

ScriptedMessages::ScriptedMessages()
{
    Messages::setResponder([this](const MessageRequest& req) { return answer(req); });
}

ScriptedMessages::~ScriptedMessages()
{
    for (const Step& s : m_script)
        ADD_FAILURE() << "an expected box was never shown: " << s.textPart.toStdString();
    // Back to the suite's default: any box fails the test.
    Messages::setResponder([](const MessageRequest& req) {
        ADD_FAILURE() << "unexpected box: " << req.text.toStdString();
        MessageReply r;
        r.answer = req.buttons == MsgButtons::Ok ? MsgAnswer::Ok : (req.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel);
        return r;
    });
    (void)g_previousHolder;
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
    MessageReply reply;
    const MsgAnswer refuse = req.buttons == MsgButtons::Ok ? MsgAnswer::Ok
                           : req.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
    if (m_script.empty()) {
        ADD_FAILURE() << "unexpected box: " << req.text.toStdString();
        reply.answer = refuse;
        return reply;
    }
    const Step step = m_script.front();
    m_script.pop_front();
    if (step.kind != req.kind || !req.text.contains(step.textPart)) {
        ADD_FAILURE() << "expected a box with \"" << step.textPart.toStdString() << "\", got \"" << req.text.toStdString()
                      << "\"";
        reply.answer = refuse;
        return reply;
    }
    reply.answer = step.answer;
    reply.text = step.typed;
    return reply;
}
