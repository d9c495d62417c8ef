#pragma once
#include <QDate>
#include <QString>

// The state of one open document of the store document editor, shared by its header writing, its OK
// command and its line commands. The window owns one; tests make their own.
struct StoreDocumentState {
    int code = 0;                  // 8, 11, 22, 24, 25 or 28
    long long documentId = 0;      // the header row; 0 while it has never been written
    long long dayMenuId = 0;       // a day menu's own row (the day menu keeps its id here)
    bool documentChanged = false;  // the header has changes not written
    bool headerSaved = false;      // the header was written while the window is open
    bool copyRecord = false;       // the document is a copy still to be written as a new row
    bool pendingCopy = false;      // a copy written at opening that OK has not confirmed
    bool unconfirmed = false;      // the row was written for this window (a new document saved for its lines,
                                   // a copy, or one another window made to open here) and OK has not
                                   // confirmed it: leaving without saving removes it
    bool dayLinesChanged = false;  // a stored day menu's lines or counts differ from what is stored: held by
                                   // the editor, not yet written
    long long normsId = 0;         // the document a copy is made from
    long long typeMenuId = 0;      // a day menu's menu type
    bool expenseCreated = false;   // an expense another window creates (numbered without a question)
    int normGroupIndex = -1;       // a stored food norm's group as loaded (index in the group list)
    QString loadedGroupName;       // and its name

    // The id of the header row the document works on (a day menu's own id for code 11).
    long long headerId() const { return code == 11 ? dayMenuId : documentId; }
    bool isNew() const { return headerId() < 1; }
};
