#pragma once

// The program's own version, the one the opening compares with a database's stamp and writes into it.
struct ProgramVersion {
    static int majorNumber();
    static int minorNumber();
    static int revisionNumber();
    // major x 1000000 + minor x 1000 + revision.
    static long long number();
};
