#include "shell/LaterFileCheck.h"

#include "data/common/ActionLog.h"
#include "data/maintenance/DatabaseCheck.h"
#include "platform/core/Messages.h"
#include "shell/CommandHooks.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

struct Check {
    std::unique_ptr<QThread> thread;
    std::atomic<bool> stop{false};
    QString path;
    bool told = false;
};

std::unique_ptr<Check>& current()
{
    static std::unique_ptr<Check> check;
    return check;
}

// Told on the window's thread once the check's thread has ended.
void tell(Check* check, const DatabaseFileCheck& found)
{
    check->told = true;
    const QString native = QDir::toNativeSeparators(check->path);
    switch (found.state) {
    case DatabaseFileCheck::Sound:
        WriteLog(found.finished ? QStringLiteral("Проверка файла базы данных %1 завершена: повреждений не найдено.").arg(native)
                                : QStringLiteral("Проверка файла базы данных %1 не завершена: программа в это время записывала его.")
                                      .arg(native));
        return;
    case DatabaseFileCheck::CannotTell:
        WriteLog(QStringLiteral("Проверка файла базы данных %1 не выполнена: файл не читается.").arg(native));
        return;
    case DatabaseFileCheck::NotADatabase:
    case DatabaseFileCheck::Damaged: {
        if (commandHooks().workingDatabaseFoundDamaged)
            commandHooks().workingDatabaseFoundDamaged(check->path);
        const QString damaged = found.damaged.isEmpty() ? QStringLiteral("служебные страницы файла") : found.damaged.join(QStringLiteral(", "));
        const QString text = QStringLiteral("Проверка файла базы данных %1 нашла повреждения. Повреждены: %2.\n\nВ поврежденном "
                                            "файле часть данных может быть потеряна, а новые записи — испорчены. Завершите работу "
                                            "и восстановите базу данных из архивной копии или из копии на съемном диске; подробный "
                                            "отчет дает «Сервис» → «Проверить базу данных».")
                                 .arg(native, damaged);
        WriteLog(text);
        Messages::warning(text);
        return;
    }
    }
}

}  // namespace

namespace LaterFileCheck {

void start(const QString& path)
{
    stop();
    auto check = std::make_unique<Check>();
    check->path = path;
    Check* raw = check.get();
    check->thread.reset(QThread::create([raw] {
        const DatabaseFileCheck found = CheckDatabaseFileInUse(raw->path, raw->stop);
        if (raw->stop.load())
            return;
        // (the check object lives until the window's thread has told what it found, or stop() waited)
        QMetaObject::invokeMethod(qApp, [raw, found] {
            if (current().get() == raw && !raw->stop.load())
                tell(raw, found);
        }, Qt::QueuedConnection);
    }));
    WriteLog(QStringLiteral("Проверка файла базы данных %1 идет во время работы программы.").arg(QDir::toNativeSeparators(path)));
    current() = std::move(check);
    current()->thread->start(QThread::LowPriority);
}

void stop()
{
    std::unique_ptr<Check>& check = current();
    if (!check)
        return;
    check->stop.store(true);
    check->thread->wait();
    check.reset();
}

bool underWay()
{
    return current() && !current()->thread->isFinished();
}

bool waitForEnd(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (current() && !current()->told) {
        if (deadline.hasExpired())
            return false;
        current()->thread->wait(10);
        QCoreApplication::processEvents();
    }
    return true;
}

}  // namespace LaterFileCheck
