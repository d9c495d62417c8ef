#pragma once
#include <QString>
#include <QStringList>

// A user action that changes the books is written in one transaction, so a kill or a power cut in the
// middle of it loses nothing: the file stays as it was before the action. What the user needs to hear
// at the next start of that database is that the action did not happen, and what was left. While an
// UnfinishedAction lives, a small marker file in the data folder names the database, what is under way
// and what is left if it never ends; it goes when the object does. The next start of that database
// finds the markers whose program is gone and tells the user, one line each; a start of another
// database of the folder leaves them for their own.
//
// An action whose words only a part of it knows (a document's OK, which executes it or not) is begun
// with none: it leaves a marker once a part begun inside it gives its words.
//
// An action made of steps that each commit (a menu-requirement saved, then its expense issued, then
// approved) says what each step leaves as it commits (`setLeftAs`). The commit that finishes the action
// is told at once (`setDone`, or `setDoneWhenRenamed` before a file's last rename), so that what runs
// after it (windows, messages, settings) never makes a stored action look undone. An action begun inside another one
// on the same database is a part of it: it leaves no marker of its own, the outer one says it all.
class UnfinishedAction {
public:
    // `what`: the action in the user's words ("выполнение документа «Приход № 5 от 01.12.2026»");
    // `leftAs`: what stays if it never ends ("документ остался черновиком"); `database`: the file the
    // action changes.
    UnfinishedAction(const QString& what, const QString& leftAs, const QString& database);
    ~UnfinishedAction();
    UnfinishedAction(const UnfinishedAction&) = delete;
    UnfinishedAction& operator=(const UnfinishedAction&) = delete;

    // What stays from now on if the action never ends (a step of it has committed).
    void setLeftAs(const QString& leftAs);
    // The action is stored (its last commit returned): what follows it (a window, a message, a setting)
    // can no longer undo it, and a kill from now on is told as an action done. Called first thing after
    // the commit, before anything that can fail. `doneAs`: what is stored, in the user's words.
    void setDone(const QString& doneAs = QString());
    // The action's last step is the rename of `partialPath` to `finalPath`: from now on a kill is told as
    // an action done when the file under `finalPath` is that very file (the rename happened), else as
    // not done. Called before the rename.
    void setDoneWhenRenamed(const QString& partialPath, const QString& finalPath, const QString& doneAs);

    // The lines for the actions on `database` a kill cut short (their markers are removed); markers of
    // a running program (another copy at work) and of other databases are left alone.
    static QStringList takeInterrupted(const QString& database);
    // The one line said of one interrupted action.
    static QString interruptedLine(const QString& what, const QString& leftAs);
    // The one line said of an action a kill cut short after it was stored.
    static QString doneLine(const QString& what, const QString& doneAs);

private:
    void open();
    void write();

    QString m_what;
    QString m_leftAs;
    QString m_database;
    // How the next start tells whether the action was stored: "" (not), "done", or "renamed\t<dev>\t<ino>\t<path>".
    QString m_doneWhen;
    QString m_doneAs;
    QString m_path;
    int m_fd = -1;
    bool m_part = false;
};
