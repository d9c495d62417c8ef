#pragma once
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// The user manual: the online manual when the maker's update service answers with something other
// than "N " or "N|", else the local "Руководство пользователя.pdf" of the program folder, shown at the
// page where `chapter` starts when the desktop's PDF viewer can be asked for a page, else at its first
// page. Chapters are named in data/common/ManualChapters.h. False when nothing opened it (the user has
// been told why and what to install).
bool OpenUserManual(const QString& chapter = {});

// The decision of the manual query: true when the answer sends the user to the online manual.
bool manualAnswerMeansOnline(const QString& answer);
// The local manual's path in the program folder.
QString localManualPath();
// The page index made with the manual: one line a chapter, its anchor, a tab and its first page.
QString manualPageIndexPath();
// The chapters of the page index in their order, each with its first page; empty when there is no index.
std::vector<std::pair<QString, int>> manualPageIndex();
// The page on which `chapter` starts in the local manual; 0 when the index does not name it.
int manualChapterPage(const QString& chapter);

// How a PDF viewer is asked to open `file` at `page`: the program and its arguments. `execLine` is the
// Exec line of the viewer's desktop entry. An empty program means the viewer is not one that takes a
// page (the file is then opened at its first page).
struct PdfViewerLaunch {
    QString program;
    QStringList arguments;
};
PdfViewerLaunch pdfViewerLaunch(const QString& execLine, const QString& file, int page);

// The Exec line of the desktop's default program for PDF files, as the desktop's opener finds it; empty
// when none is installed.
QString defaultPdfViewerExec();
