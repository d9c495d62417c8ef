#pragma once
#include <QString>
#include <QStringList>

// A user action that changes the books is written in one transaction, so a kill or a power cut in the
// middle of it loses nothing: the file stays as it was before the action. What the user needs to hear
// at the next start is that the action did not happen. While an UnfinishedAction lives, a small marker
// file in the data folder says what is under way and what is left if it never ends; it goes when the
// object does. The next start finds the markers whose program is gone and tells the user, one line each.
class UnfinishedAction {
public:
    // `what`: the action in the user's words ("выполнение документа «Приход № 5 от 01.12.2026»");
    // `leftAs`: what stays if it never ends ("документ остался черновиком").
    UnfinishedAction(const QString& what, const QString& leftAs);
    ~UnfinishedAction();
    UnfinishedAction(const UnfinishedAction&) = delete;
    UnfinishedAction& operator=(const UnfinishedAction&) = delete;

    // The lines for the actions a kill cut short (their markers are removed); markers of a running
    // program (another copy at work) are left alone.
    static QStringList takeInterrupted();
    // The one line said of one interrupted action.
    static QString interruptedLine(const QString& what, const QString& leftAs);

private:
    QString m_path;
    int m_fd = -1;
};
