#include "shell/dialogs/SupportLetter.h"

#include "platform/core/Folders.h"
#include "shell/dialogs/ProgramInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

std::optional<SupportLetter::Field> SupportLetter::firstEmptyField(const Fields& f)
{
    if (f.subject.trimmed().isEmpty())
        return Field::Subject;
    if (f.fullName.trimmed().isEmpty())
        return Field::FullName;
    if (f.contact.trimmed().isEmpty())
        return Field::Contact;
    if (f.login.trimmed().isEmpty())
        return Field::Login;
    if (f.text.trimmed().isEmpty())
        return Field::Text;
    return std::nullopt;
}

bool SupportLetter::attachmentMissing(const Fields& f)
{
    for (const QString& path : f.attachments) {
        if (!path.isEmpty() && !QFileInfo::exists(path))
            return true;
    }
    return false;
}

namespace {

// The reason one address is refused, "" when it is accepted.
QString judgeAddress(const QString& address)
{
    const QString a = address.trimmed().toLower();
    if (a.size() < 7)
        return a + QStringLiteral(": Слишком короткая!");
    for (const QChar c : a) {
        const ushort u = c.unicode();
        const bool ok = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || u == '@' || u == '.' || u == '_' || u == '+'
            || u == '-';
        if (!ok)
            return a + QStringLiteral(": Встречаются невалидные символы!");
    }
    const qsizetype at = a.indexOf(QLatin1Char('@'));
    if (at < 0 || a.indexOf(QLatin1Char('.'), at + 1) < 0)
        return a + QStringLiteral(": Отсутствуют @ или .!");
    if (a.count(QLatin1Char('@')) >= 2)
        return a + QStringLiteral(": Очень много @!");
    // "?*@?*.*?": something before "@", and after it something, a "." and something again.
    const QString domain = a.mid(at + 1);
    const qsizetype innerDot = domain.indexOf(QLatin1Char('.'), 1);
    const bool shapeOk = at >= 1 && innerDot >= 1 && innerDot < domain.size() - 1;
    if (a.endsWith(QLatin1Char('@')) || a.endsWith(QLatin1Char('.')) || a.startsWith(QLatin1Char('@'))
        || a.startsWith(QLatin1Char('.')) || a.contains(QStringLiteral("..")) || !shapeOk)
        return a + QStringLiteral(": Невалидная электронная почта!");
    const qsizetype suffix = a.size() - a.lastIndexOf(QLatin1Char('.')) - 1;
    if (suffix > 10)
        return a + QStringLiteral(": Суффикс слишком длинный!");
    if (suffix < 2)
        return a + QStringLiteral(": Суффикс слишком короткий!");
    return QString();
}

}

bool SupportLetter::IsValidEmailAddress(const QString& strEmail, QString* reason)
{
    QString list = strEmail;
    if (list.endsWith(QLatin1Char(';')))
        list.chop(1);
    const QStringList addresses = list.split(QLatin1Char(';'));
    for (const QString& one : addresses) {
        const QString why = judgeAddress(one);
        if (!why.isEmpty()) {
            if (reason)
                *reason = why;
            return false;
        }
    }
    if (reason)
        reason->clear();
    return true;
}

bool SupportLetter::IsValidPhone(const QString& phone)
{
    static const QRegularExpression withHyphens(QStringLiteral("\\A[0-9]+(\\([0-9]+\\)){0,1}[0-9]{3}-[0-9]{2}-[0-9]{2}\\z"));
    static const QRegularExpression plain(QStringLiteral("\\A[0-9]+(\\([0-9]+\\)){0,1}[0-9]{3}[0-9]{2}[0-9]{2}\\z"));
    return withHyphens.match(phone).hasMatch() || plain.match(phone).hasMatch();
}

QString SupportLetter::composeBody(const Fields& f)
{
    QStringList lines;
    lines << QStringLiteral("Программа: ") + ProgramInfo::productName() + QStringLiteral(" Версии:")
            + ProgramInfo::versionNumber();
    lines << QStringLiteral("ФИО пользователя: ") + f.fullName;
    lines << QStringLiteral("Логин пользователя: ") + f.login;
    lines << (f.byPhone ? QStringLiteral("Телефон для обратной связи: ") : QStringLiteral("Эл. почта для обратной связи: "))
            + f.contact;
    lines << QStringLiteral("Текст сообщения: ");
    lines << f.text;
    return lines.join(QStringLiteral("\r\n"));
}

QStringList SupportLetter::attachmentsToSend(const Fields& f)
{
    QStringList files;
    for (const QString& path : f.attachments) {
        if (!path.isEmpty() && QFileInfo::exists(path))
            files << path;
    }
    for (const QString& log : {QStringLiteral("logger_backup"), QStringLiteral("logger")}) {
        const QString path = Folders::dataFile(log);
        if (QFileInfo::exists(path))
            files << path;
    }
    return files;
}

MailResult SupportLetter::Send_Mail(const Fields& f, const MailConfig& config)
{
    MailMessage message;
    message.from = config.account;
    message.to = QStringList{config.mailbox};
    message.subject = f.subject;
    message.body = composeBody(f);
    message.attachments = attachmentsToSend(f);
    return MailSender::send(config, message);
}

SupportLetter::Outcome SupportLetter::outcome(const MailResult& r)
{
    Outcome o;
    o.status = QStringLiteral("При отправке сообщения произошла ошибка");
    switch (r.code) {
    case MailResult::Sent:
        o.message = QStringLiteral("Сообщение успешно отправлено. Ждите ответа на указанную вами почту. Срок ответа на "
                                   "обращения составляет от 1 до 3 рабочих дней.");
        o.icon = MsgIcon::Information;
        o.status = QStringLiteral("Сообщение успешно отправлено");
        o.closeDialog = true;
        break;
    case MailResult::NotConfigured:
        o.message = QStringLiteral("Сообщение не отправлено: отправка почты не настроена. Укажите почтовый сервер, учетную "
                                   "запись, ее пароль и адрес технической поддержки в файле ")
            + QDir::toNativeSeparators(MailConfig::defaultPath()) + QStringLiteral(".");
        o.status = QStringLiteral("Сообщение не отправлено");
        o.statusFirst = true;
        break;
    case MailResult::AttachmentUnreadable:
        o.message = QStringLiteral("Сообщение не отправлено. Не удается прочитать приложенный файл ")
            + QDir::toNativeSeparators(r.detail) + QStringLiteral(", возможно, он занят другим процессом.");
        o.status = QStringLiteral("Сообщение не отправлено");
        o.statusFirst = true;
        break;
    case MailResult::ConnectionFailed:
        o.message = QStringLiteral("При отправке сообщения произошла ошибка. Проверьте интернет соединение или повторите "
                                   "попытку позже.");
        break;
    case MailResult::Refused:
        o.statusFirst = true;
        if (r.serverCode >= 400 && r.serverCode < 500)
            o.message = QStringLiteral("Превышен лимит отправок сообщений в техническую поддержку. Попробуйте позже.");
        else
            o.message = QStringLiteral("SMTP сервер ответил отказом. Сообщение не отправлено: ") + r.detail;
        break;
    case MailResult::TlsUnavailable:
        o.statusFirst = true;
        o.message = QStringLiteral("Сообщение не отправлено: почтовый сервер не предложил защищенное соединение (TLS), а без "
                                   "него пароль почтового ящика ушел бы по сети открытым текстом. Укажите в файле ")
            + QDir::toNativeSeparators(MailConfig::defaultPath())
            + QStringLiteral(" ssl=true и порт сервера для SSL (обычно 465). Отправлять без защиты можно, только указав там "
                             "insecure=true.");
        break;
    case MailResult::OtherError:
        o.statusFirst = true;
        o.message = QStringLiteral("Произошел сбой при отправке. Сообщение не отправлено: ") + r.detail;
        break;
    }
    return o;
}

QString& SupportLetter::letterTempFile()
{
    static QString path;
    return path;
}
