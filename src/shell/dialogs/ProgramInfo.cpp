#include "shell/dialogs/ProgramInfo.h"

#include "data/maintenance/ProgramVersion.h"
#include "platform/core/Messages.h"

QString ProgramInfo::productName()
{
    return Messages::appTitle();
}

QString ProgramInfo::versionNumber()
{
    return ProgramVersion::text();
}

QString ProgramInfo::versionNumber(int major, int minor, int revision)
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
}

QString ProgramInfo::versionText()
{
    return QStringLiteral("Версия ") + versionNumber();
}

QString ProgramInfo::versionText(int major, int minor, int revision)
{
    return QStringLiteral("Версия ") + versionNumber(major, minor, revision);
}

QString ProgramInfo::splashDescription()
{
    return QStringLiteral("Программа для организации питания и учета продуктов в дошкольных и общеобразовательных организациях");
}

QString ProgramInfo::aboutDescription()
{
    return QStringLiteral("Программа для организации питания и учета продуктов в дошкольных образовательных организациях, "
                          "общеобразовательных организациях");
}
