#include "shell/LegalActTransition.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/core/Messages.h"
#include "shell/CommandHooks.h"

namespace {

long long lookupLong(const QString& field)
{
    bool ok = false;
    const long long value = DbLookupValue(QStringLiteral("select * from inf"), field).toLongLong(&ok);
    return ok ? value : 0;
}

void callTransition(int code, bool flag)
{
    if (commandHooks().legalActTransition)
        commandHooks().legalActTransition(code, flag);
}

}  // namespace

QString LegalActTransition::kindergartenActName(int code)
{
    switch (code) {
    case 0: return QStringLiteral("СанПиН 2.4.1.2660-10");
    case 2: return QStringLiteral("СанПиН 2.4.1.3147-13");
    case 3: return QStringLiteral("СанПиН 2.3/2.4.3590-20");
    case 4: return QStringLiteral("СанПиН 2.3/2.4.3590-20 (ред. 23г)");
    default: return QStringLiteral("СанПиН 2.4.1.3049-13");
    }
}

QString LegalActTransition::schoolActName(int code)
{
    switch (code) {
    case 0: return QStringLiteral("СанПиН 2.4.5.2409-08");
    case 3: return QStringLiteral("СанПиН 2.3/2.4.3590-20");
    case 4: return QStringLiteral("СанПиН 2.3/2.4.3590-20 (ред. 23г)");
    default: return QStringLiteral("СанПиН 2.4.4.3155-13");
    }
}

void LegalActTransition::run(const QDate& today)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString updateQuestion =
        QStringLiteral("Для применения норм СанПиН 2.3/2.4.3590-20 (ред. 23г) к текущей базе данных требуется "
                       "обновление общих справочников программы. Выполнить обновление автоматически?")
        + crlf
        + QStringLiteral("\"Да\" - создать резервную копию базы данных и продолжить обновление справочников.")
        + crlf
        + QStringLiteral("\"Нет\" - отказ от автоматического обновления. В этом случае новому СанПиН будут "
                         "соответствовать только печатные формы документов.");

    const long long kindergartenCode = lookupLong(QStringLiteral("newsanpin"));
    // The school code is read from INF each time, so a stale program-wide value never decides a write.
    const long long schoolCode = lookupLong(QStringLiteral("newsanpinsch"));

    if (today <= switchDate() && kindergartenCode != 4) {
        appState().newSanpinSch = static_cast<int>(schoolCode);
        const QString question =
            QStringLiteral("Вы используете правовой акт - ДС: ") + kindergartenActName(static_cast<int>(kindergartenCode))
            + QStringLiteral(" ШК: ") + schoolActName(static_cast<int>(schoolCode)) + QStringLiteral(".") + crlf
            + QStringLiteral("С 01.09.2023 вступил в силу СанПиН 2.3/2.4.3590-20 (ред. 23г). Для применения новых "
                             "норм к текущей базе данных требуется обновление общих справочников программы. "
                             "Выполнить переход на новый СанПиН сейчас?");
        if (Messages::show(question, MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes)
            callTransition(0, true);
        return;
    }

    // The file is marked as kept under the new act by the transition itself, in the transaction that
    // brings its norms over: "Нет", a cancelled dialog or a failure leave the old act's codes with the
    // old norms, and the question comes again.
    if (Messages::show(updateQuestion, MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes)
        callTransition(4, false);
}
