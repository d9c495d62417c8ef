#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Writes small .xlsx files part by part, as other programs write them, for the tests of reading
// and of keeping what the layer does not model.
struct HandMadeSheet {
    QString name;
    QByteArray sheetData;  // the inside of <sheetData>
    QByteArray afterData;  // elements after </sheetData> (mergeCells, pageSetup, …)
};

struct HandMadeWorkbook {
    QList<HandMadeSheet> sheets;
    QList<QByteArray> sharedStrings;  // whole <si> elements
    QByteArray numFmts;               // the inside of <numFmts>
    QByteArray cellXfs = "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>";
    QByteArray definedNames;          // the inside of <definedNames>
    int activeTab = 0;
    QList<QPair<QString, QByteArray>> extraParts;

    bool write(const QString& path) const;
};
