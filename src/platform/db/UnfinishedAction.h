#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// A user action that changes the books is written in one transaction, so a kill or a power cut in the
// middle of it loses nothing: the file stays as it was before the action. What the user needs to hear
// at the next start of that database is whether the action happened, and what was left. While an
// UnfinishedAction lives, a small marker file in the data folder names the database, what is under way
// and what is left if it never ends; it goes when the object does. The next start of that database
// finds the markers whose program is gone and tells the user, one line each; a start of another
// database of the folder leaves them for their own.
//
// Whether the action was stored is read from the database itself, never from the marker: the action
// says, before the commit that stores it, what that commit means (`storedByNextCommit`), and the
// database layer writes the action's mark into the file in that very transaction (a row of table
// korvel_actions the next start reads). A kill at any instant after the commit is then told as an
// action done, and before it as one not done, whatever the program was doing around the commit.
//
// An action whose words only a part of it knows (a document's OK, which executes it or not) is begun
// with none: it leaves a marker once a part begun inside it gives its words.
//
// An action made of steps that each commit says, before a step's commit, what that step leaves
// (`leftByNextCommit`). An action whose last step is the rename of a whole new file says so before the
// rename (`setDoneWhenRenamed`): the file under the name then tells. An action begun inside another one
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

    // The next commit that ends the outermost transaction on the action's database stores the action:
    // from the moment that commit is in the file, a kill is told as an action done. Called right before
    // that commit, inside its transaction (a failed or undone one takes the word back). `doneAs`: what
    // is stored, in the user's words.
    void storedByNextCommit(const QString& doneAs = QString());
    // The same for a step of the action: once the next such commit is in the file, what stays if the
    // action never ends is `leftAs`.
    void leftByNextCommit(const QString& leftAs);
    // The action's last step is the rename of `partialPath` to `finalPath`: from now on a kill is told as
    // an action done when the file under `finalPath` is that very file (the rename happened), else as
    // not done. Called before the rename.
    void setDoneWhenRenamed(const QString& partialPath, const QString& finalPath, const QString& doneAs);

    // The lines for the actions on `database` a kill cut short (their markers are removed), each told
    // as done or not as the file says; markers of a running program (another copy at work) and of
    // other databases are left alone.
    static QStringList takeInterrupted(const QString& database);
    // The one line said of one interrupted action.
    static QString interruptedLine(const QString& what, const QString& leftAs);
    // The one line said of an action a kill cut short after it was stored.
    static QString doneLine(const QString& what, const QString& doneAs);

    // For the database layer. The mark the commit ending the outermost transaction on `database` writes
    // with its changes: the action's token and the step it stores; nothing when no action under way
    // there has said what that commit means. Taken once: the commit that follows uses it up, stored or not.
    struct CommitMark {
        QString token;
        int step = 0;
    };
    static std::optional<CommitMark> takeCommitMark(const QString& database);
    // The outermost transaction on `database` was undone, or a new one begins: what was said of the
    // commit of an earlier one is void.
    static void commitAbandoned(const QString& database);

private:
    void open();
    void write();
    void declare(bool done, const QString& words);

    QString m_what;
    QString m_leftAs;
    QString m_database;
    QString m_token;
    // What each commit declared so far means ("done\t<words>" or "left\t<words>"), by step from 1.
    QStringList m_steps;
    int m_declared = 0;   // the step the next commit stores; 0: none said
    // How the next start tells a rename stored the action: "" or "renamed\t<dev>\t<ino>\t<path>\t<words>".
    QString m_renamed;
    QString m_path;
    int m_fd = -1;
    bool m_part = false;
};
