#pragma once
#include <QString>

class QProcess;

// Helpers of the print forms and of the programs the system starts.

// Makes `name` fit as a spreadsheet sheet name together with `suffix`: removes "/", "\", "?", ":", "*",
// "[" and "]" and leading or trailing apostrophes, and cuts it so that name and suffix hold at most
// 31 characters (a suffix of more than 31 characters leaves the name uncut). `name` itself is changed.
// Returns name followed by suffix, or "Лист1" when nothing is left of either.
QString MakeExcelSheetName(QString& name, const QString& suffix);

// The first 31 characters of `text`.
QString CutTo31Chars(const QString& text);

// Replaces each of * | \ : " < > ? / in `name` by a blank, in `name` itself too; the length stays.
QString SanitizeFileName(QString& name);

// The folder the print forms are saved in: "Документы" of the data folder, made when missing.
QString DocumentsFolder();

// The first free file name for a print form in `folder`: `baseName` (its runs of blanks made one blank, none
// at either end) + `extension` when no such file exists, else `baseName` + " (1)" + `extension`, " (2)" … with the smallest number whose file does not
// exist (so with only " (1)" taken the plain name is used again). `extension` includes its dot.
// Returns the file name without the folder.
QString FirstFreeFileName(const QString& folder, const QString& baseName, const QString& extension);

// Waits for a started process while the user interface keeps processing its events; returns its exit
// code (0 when it was never started, -1 when it crashed).
int WaitForProcess(QProcess& process);

// Starts the command line `exePath` + " " + `arguments` (quotes in either are honoured) and waits for it
// with the user interface responsive. The exit code arrives in `exitCode`. Returns false, leaving
// `exitCode` unchanged, when the program cannot be started. `windowStyle` (0 hidden, 1 normal) is
// accepted for the callers' sake; programs open their own windows, if any.
bool ShellAndWait(const QString& exePath, const QString& arguments, short& exitCode, short windowStyle = 0);
