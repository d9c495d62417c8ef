#pragma once
#include <QDialog>

class ComboBoxControl;
class QLabel;
class QLineEdit;
class QPushButton;

// The sign-in dialog for a database shared by several users: a user picked from USERS (administrators
// first), a password typed. It judges nothing: OK hands over the name and the password and remembers
// the name in "User", "Login". No command of the program opens it.
class SignInDialog : public QDialog {
    Q_OBJECT
public:
    explicit SignInDialog(QWidget* parent = nullptr);

    // Results after OK (left unchanged by Отмена).
    static QString& currentUserLogin();
    static QString& enteredUserPassword();

    ComboBoxControl* txtLogin = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;

    // Отмена, Esc and the close box: dialogResult becomes false.
    void reject() override;

private:
    void listUsers();
    void signIn();
};
