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
#include <vector>

namespace {

struct Check {
    unsigned number = 0;   // told apart from a later check made where an ended one stood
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

// Checks stopped while the engine was inside one table's check, which it cannot break off: they are left
// to end on their own (they only read the file, taking no lock of it, and tell nothing once stopped),
// so that the file is closed and free at once; never destroyed while they may run.
std::vector<Check*>& leftRunning()
{
    static auto* checks = new std::vector<Check*>;
    return *checks;
}

// How long a stop waits for the check to end before it leaves it running.
constexpr int kStopWaitMilliseconds = 50;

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
    static unsigned made = 0;
    auto check = std::make_unique<Check>();
    check->number = ++made;
    check->path = path;
    Check* raw = check.get();
    check->thread.reset(QThread::create([raw] {
        const DatabaseFileCheck found = CheckDatabaseFileInUse(raw->path, raw->stop);
        if (raw->stop.load())
            return;
        // (told only while this check is still the current one: a stopped one may be gone by then)
        QMetaObject::invokeMethod(qApp, [number = raw->number, found] {
            if (Check* now = current().get(); now && now->number == number && !now->stop.load())
                tell(now, found);
        }, Qt::QueuedConnection);
    }));
    WriteLog(QStringLiteral("Проверка файла базы данных %1 идет во время работы программы.").arg(QDir::toNativeSeparators(path)));
    current() = std::move(check);
    // (at the least priority: the user's work never waits for it)
    current()->thread->start(QThread::IdlePriority);
}

void stop()
{
    std::unique_ptr<Check>& check = current();
    if (!check)
        return;
    check->stop.store(true);
    if (!check->thread->wait(QDeadlineTimer(kStopWaitMilliseconds))) {
        leftRunning().push_back(check.release());
        return;
    }
    check.reset();
}

bool stillReading()
{
    for (const Check* check : leftRunning())
        if (!check->thread->isFinished())
            return true;
    return false;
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
