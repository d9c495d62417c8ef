#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>
#include <utility>
#include <vector>

// The assistant's navigation rules: a link whose file name is a link word runs a command of the main
// window instead of navigating; "РуководствоПользователя#<chapter>" opens the user manual at a chapter;
// the start page passes once; "Отделения" does nothing; "Ссылка" thanks the user; every other link
// navigates.
class AssistantLinks {
public:
    // Link words and the main-window member each runs, in the order of comparison.
    static const std::vector<std::pair<QString, QString>>& table();
    // The member of a link word (exact, case-sensitive), or "" when it is not a link word.
    static QString memberFor(const QString& linkWord);
    // The text after the last "/" or "\" of a URL, percent-decoded.
    static QString fileNameOf(const QUrl& url);

    enum class Action {
        Navigate,      // let the navigation go on
        Cancel,        // cancelled, nothing runs
        RunCommand,    // cancelled; run `member`
        Thanks,        // cancelled; show the thank-you message
        OpenManual,    // cancelled; open the user manual at `chapter`
    };
    struct Decision {
        Action action = Action::Navigate;
        QString linkWord;
        QString member;
        QString chapter;
    };
    // Decides one navigation. `startPageShown` is the window's flag and is updated.
    static Decision decide(const QUrl& url, const QString& startPageFileName, bool& startPageShown);

    static QString thanksText();
};
