#pragma once
#include "platform/core/Folders.h"
#include "platform/core/StopPoint.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstring>
#include <memory>

// A test run again as a child of this test program, in the same data folder, and killed at a named step:
// what it left is what a user finds after a kill or a power cut there. The child test tells the file it
// works on by a line "[file] <path>"; `childCase` reaches it as KORVEL_CHILD_CASE.
struct KilledChild {
    bool finished = false;   // within the time given
    bool killed = false;     // ended by the kill, not by itself
    QString file;            // the database the child named
    QString output;          // all it printed, for the failure messages
    // The child's temporary folder, where its own files are (the database it named among them): kept
    // while the result lives.
    std::shared_ptr<TempDir> scratch = std::make_shared<TempDir>();
};

inline KilledChild RunKilledAt(const QString& test, const char* step, const QString& childCase = QString(), int timeoutMs = 120000)
{
    KilledChild result;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("KORVEL_CHILD_HOME"), Folders::dataFolder());
    if (!childCase.isEmpty())
        env.insert(QStringLiteral("KORVEL_CHILD_CASE"), childCase);
    env.insert(QStringLiteral("KORVEL_STOP_AT"), QString::fromLatin1(step));
    env.insert(QStringLiteral("TMPDIR"), result.scratch->path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    result.finished = child.waitForFinished(timeoutMs);
    result.output = QString::fromUtf8(child.readAll());
    result.killed = result.finished && child.exitStatus() == QProcess::CrashExit;
    for (const QString& line : result.output.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("[file] ")))
            result.file = line.mid(7).trimmed();
    return result;
}

// In the child: from now on the program is killed at the step `step` (a stop point of the database
// layer's commit that stores a user action: "action-commit-due" right before it, "action-committed" right
// after it returned), so that the commits of what the test did before do not count.
inline void KillAtStepFromNowOn(const QByteArray& step)
{
    static QByteArray wanted;
    wanted = step;
    SetStopPointHook([](const char* at) {
        if (!wanted.isEmpty() && std::strcmp(at, wanted.constData()) == 0)
            std::raise(SIGKILL);
    });
}

// A child's case as the parent names it: "<name>@<step>" is the case <name> killed at <step> from the
// moment the child's action begins (see KillAtStepFromNowOn); a name alone is killed where the parent's
// step says.
struct ChildCase {
    QString name;
    QByteArray step;
};
inline ChildCase SplitChildCase(const QString& childCase)
{
    const qsizetype at = childCase.indexOf(QLatin1Char('@'));
    if (at < 0)
        return {childCase, QByteArray()};
    return {childCase.left(at), childCase.mid(at + 1).toLatin1()};
}
