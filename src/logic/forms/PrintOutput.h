#pragma once
#include <QString>

#include <functional>

class Workbook;

// What every print form does with its finished file: it is saved in "Документы" of the data folder
// under the first free name, the result goes to the status line and a message, and the saved file is
// handed to the desktop's default program for it. A save that fails is reported, and the user may
// keep the form in a file of their choice instead; declining discards it.

// The result texts of one kind of print.
struct PrintResultTexts {
    QString savedMessage;     // followed by the quoted file name and "."
    QString savedStatus;
    QString notSavedMessage;
    QString notSavedStatus;

    // "Печатная форма " + kindWord + "выполнена…" (kindWord "справочника ", "документа " …).
    static PrintResultTexts forKind(const QString& kindWord);
};

// Writes the form to a path; false with a reason when it cannot.
using PrintSaver = std::function<bool(const QString& path, QString* error)>;

// The saver of a workbook print form: the workbook is laid out for A4 paper (Workbook::fitToPaper), its
// pages down end where no rows kept together are cut (Workbook::layOutPagesDown), and it is saved.
PrintSaver WorkbookPrintSaver(Workbook& book);

// Saves under DocumentsFolder() with FirstFreeFileName(baseName, extension), reports as `texts` say
// (the saved message only when `announce`, with the reason where nothing can open the file) and opens
// the file. Returns the saved path, or "" when
// nothing was saved.
QString SavePrintForm(const PrintSaver& save, const QString& baseName, const QString& extension,
                      const PrintResultTexts& texts, bool announce = true);

// "Шаблон <what>не найден! Он должен находиться в файле "<fileName>" в папке "Шаблоны". Выполнить
// печать без шаблона?" ("Нет" preselected); true for "Да".
bool AskPrintWithoutTemplate(const QString& what, const QString& fileName);

// The full path of a shipped template: "Шаблоны/<fileName>" of the program folder.
QString PrintTemplatePath(const QString& fileName);

// Hands a saved print form to the desktop; empty (nothing opened) until the program sets it at start.
std::function<void(const QString& path)>& printedFileOpener();
// Why nothing on this computer can open a saved print form ("" when something can, or when that cannot
// be known beforehand); the program sets it at start. A form nothing opens is told in its "saved"
// message, the one message of the print, and is not handed to the desktop.
std::function<QString(const QString& path)>& printedFileRefusal();
// Asks where to keep a form whose save failed; returns "" when the user declines. The default asks
// with a file dialog.
std::function<QString(const QString& suggestedName)>& printFileChooser();
