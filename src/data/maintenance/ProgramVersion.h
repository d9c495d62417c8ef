#pragma once
#include <QString>

// The program's own version: the three numbers the opening compares with a database's stamp and writes
// into it, and the build number that rises with every change of the program, which the package, the
// about box, `--version` and the manual show after them.
struct ProgramVersion {
    static int majorNumber();
    static int minorNumber();
    static int revisionNumber();
    // major x 1000000 + minor x 1000 + revision.
    static long long number();
    // The count of the commits the program was built from (0 when the build could not tell).
    static int buildNumber();
    // "11.0.16.868": the three numbers and the build number, as the package is versioned.
    static QString text();
};
