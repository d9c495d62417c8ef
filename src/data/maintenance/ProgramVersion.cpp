#include "data/maintenance/ProgramVersion.h"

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
