#pragma once
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QListWidget;
class QPushButton;

// One copy of a database found for the restore: an archive in "Архив" (zipped, or a plain file of an
// earlier version) or a copy on a removable disk or in another folder. Its file, the time it was made,
// its size, where it lies in the user's words and the organisation it belongs to ("" when the file is
// not a database of the program). Whether the program made it as a copy (an archive of its own, a copy
// it wrote) or it is another file (the file of a working database copied by other means, which may lack
// the last changes). An archive may hold several databases: which one is restored is asked first.
struct DatabaseCopyFound {
    QString path;
    QDateTime madeAt;
    qint64 size = 0;
    QString where;
    QString organisation;
    bool isProgramDatabase = false;
    bool madeByProgram = false;
    bool zipped = false;
    int databases = 1;   // the databases in an archive
    QString entry;       // the archive's database chosen to restore ("" until chosen)
};

// "Восстановить базу данных": every copy found, newest first, each with its date, organisation, size
// and place; "Другая папка..." adds the copies of a folder the user picks. The user picks the copy to
// restore.
class RestoreCopyDialog : public QDialog {
    Q_OBJECT
public:
    using FolderReader = std::function<QList<DatabaseCopyFound>(const QString& folder)>;
    RestoreCopyDialog(QWidget* parent, const QList<DatabaseCopyFound>& copies, FolderReader readFolder = {});

    // The copy picked, nullptr when none.
    const DatabaseCopyFound* chosen() const;
    const QList<DatabaseCopyFound>& copies() const { return m_copies; }
    // Adds the copies of `folder` (what "Другая папка..." does with the folder picked).
    void addFolder(const QString& folder);

    QListWidget* Copies = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* FolderButton = nullptr;

    // The line shown for a copy.
    static QString describe(const DatabaseCopyFound& copy);

private:
    void fill();
    QList<DatabaseCopyFound> m_copies;
    FolderReader m_readFolder;
};
