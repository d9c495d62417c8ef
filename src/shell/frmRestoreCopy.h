#pragma once
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>

class QListWidget;
class QPushButton;

// One copy of a database found on a removable disk: its file, the time it was made and the
// organisation it belongs to ("" when the file is not a database of the program).
struct DatabaseCopyFound {
    QString path;
    QDateTime madeAt;
    QString organisation;
    bool isProgramDatabase = false;
};

// "Восстановление базы данных": the copies found, newest first, each with its date and organisation;
// the user picks the one to restore.
class frmRestoreCopy : public QDialog {
    Q_OBJECT
public:
    frmRestoreCopy(QWidget* parent, const QList<DatabaseCopyFound>& copies);

    // The copy picked, -1 when none.
    int chosen() const;
    QListWidget* Copies = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // The line shown for a copy.
    static QString describe(const DatabaseCopyFound& copy);
};
