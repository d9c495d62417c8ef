#include "data/maintenance/ProgramVersion.h"

#include "BuildNumber.h"

int ProgramVersion::majorNumber()
{
    return KORVEL_VERSION_MAJOR;
}

int ProgramVersion::minorNumber()
{
    return KORVEL_VERSION_MINOR;
}

int ProgramVersion::revisionNumber()
{
    return KORVEL_VERSION_PATCH;
}

long long ProgramVersion::number()
{
    return majorNumber() * 1000000LL + minorNumber() * 1000LL + revisionNumber();
}

int ProgramVersion::buildNumber()
{
    return KORVEL_BUILD_NUMBER;
}

QString ProgramVersion::text()
{
    return QStringLiteral("%1.%2.%3.%4").arg(majorNumber()).arg(minorNumber()).arg(revisionNumber()).arg(buildNumber());
}
