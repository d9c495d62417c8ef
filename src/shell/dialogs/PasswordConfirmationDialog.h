#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Подтверждение пароля": the new program password typed a second time. exec() returns Accepted
// only after OK; the typed text is then in confirmedText().
class PasswordConfirmationDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswordConfirmationDialog(QWidget* parent = nullptr);
    QString confirmedText() const;

    QLabel* lblLabels = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;
};
