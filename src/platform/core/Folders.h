#pragma once
#include <QString>

// Where the program's files are: the program folder holds what ships with the program and is only
// read; the data folder holds everything the program writes.
class Folders {
public:
    // The folder that holds "Шаблоны", "Помощник", "Примеры" and the user manual. Found relative to
    // the executable: <bin>/../share/korvel in an installed tree, <bin>/../resources in the build tree.
    static QString programFolder();
    // $KORVEL_HOME when set, else the per-user data folder (~/.local/share/Korvel). Created on demand.
    static QString dataFolder();
    // A path under the data folder; the folder itself is created on demand ("Документы", "Tempp", ...).
    static QString dataSubfolder(const QString& name);
    // A file under the program folder ("Шаблоны/…", "Помощник/index.htm").
    static QString programFile(const QString& relativePath);
    // A file directly under the data folder ("logger", "revoded.db").
    static QString dataFile(const QString& fileName);
    // This copy of the program's own scratch folder, "Tempp/<process number>" of the data folder, for
    // unpacked packages, probes and letters' attachments. Made on demand and held locked while the
    // program runs, so that no other copy takes it or clears it; `removeScratchFolder` removes it when
    // the program ends (and "Tempp" with it when nothing else is left there).
    static QString scratchFolder();
    static void removeScratchFolder();
    // True when `folder` is a scratch folder of a copy of the program that has ended (killed): its lock
    // is free. Links and anything but a real folder give false.
    static bool isAbandonedScratchFolder(const QString& folder);
    // Tests and tools may point the program folder elsewhere; an empty text restores the search.
    static void setProgramFolderOverride(const QString& path);
};
