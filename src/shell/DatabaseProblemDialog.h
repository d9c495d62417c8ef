#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// The question of a start that cannot open the working database as it is: the file named by the
// settings is missing, is not a database, or has damaged pages. It says which file and what is wrong,
// and offers to find the file, restore a copy, create a new database, open a damaged file as it is
// (only when it opens at all) or end the program.
class DatabaseProblemDialog : public QDialog {
    Q_OBJECT
public:
    enum Choice { Exit, Find, Restore, CreateNew, OpenAsItIs };
    DatabaseProblemDialog(QWidget* parent, const QString& text, bool canOpenAsItIs);

    Choice choice() const { return m_choice; }

    QLabel* Message = nullptr;
    QPushButton* FindButton = nullptr;
    QPushButton* RestoreButton = nullptr;
    QPushButton* CreateButton = nullptr;
    QPushButton* OpenButton = nullptr;
    QPushButton* ExitButton = nullptr;

private:
    Choice m_choice = Exit;
};
