#pragma once
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The program password dialog. In check mode (start-up) it lets the program go on only when the
// stored password is typed; in set mode (the menu command) it stores a new password, confirmed by
// typing it a second time, or removes the password when both entries are empty.
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswordDialog(bool setMode, QWidget* parent = nullptr);

    // Start-up: shows the dialog when a password is stored; true when the program may go on.
    static bool runCheck();
    // The menu command "Установить пароль...".
    static void runSet(QWidget* owner = nullptr);

    // The second entry of set mode; the default shows PasswordConfirmationDialog. Returns false when it was cancelled.
    using Confirmation = std::function<bool(QString& typed)>;
    void setConfirmation(Confirmation confirm) { m_confirm = std::move(confirm); }

    QString pas;       // set mode: the confirmation typed
    bool Ok = false;   // check mode: the stored password was typed

    QLabel* lblLabels = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;

private:
    void checkPassword();
    void cancel();
    void selectEntry();

    bool m_setMode;
    Confirmation m_confirm;
};
