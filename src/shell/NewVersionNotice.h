#pragma once
#include <QString>
#include <optional>

// The first start of a new version says so once: the version now installed and the one that ran
// before, from the version each start records in the user's settings ("User", "ProgramVersion"). A
// user's settings that name a database but no version are those of a version that did not record it.
class NewVersionNotice {
public:
    // The message for a start of `current` after `recorded`; nullopt when there is nothing to say (the
    // same version, or the very first start: no version recorded and no database used before). It sends
    // the user to the news of the versions only when `newsPage` names their page.
    static std::optional<QString> text(const QString& recorded, const QString& current, bool usedBefore,
                                       const QString& newsPage = QString());
    // Says it, when there is something to say, and records the running version. `usedBefore`: the
    // settings named a database before this start.
    static void showOnce(bool usedBefore);
    static QString settingKey() { return QStringLiteral("ProgramVersion"); }
};
