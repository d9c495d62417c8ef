#pragma once
#include <QString>

// The first difference the structure check finds between a file's table and its description, with the
// message that tells the user about it.
struct SchemaMismatch {
    enum Kind {
        None,             // the table matches its description
        MissingTable,
        MissingField,
        FieldType,
        FieldSize,
        FieldAttributes,
        MissingIndex,
        IndexFields,
    };

    Kind kind = None;
    QString table;
    QString field;   // the field of a field check
    QString index;   // the index of an index check

    bool ok() const { return kind == None; }
    // The message shown for this difference (empty when there is none).
    QString message() const;

    // The missing-table message, also used by the steps that change a table which is absent.
    static QString missingTableMessage(const QString& table);
};
