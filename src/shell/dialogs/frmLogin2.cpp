/*
 * Asks for the password a second time and accepts whatever is typed, leaving the comparison to
 * frmLogin, which reads confirmedText() before the dialog object goes out of scope.
 */
#include "shell/dialogs/frmLogin2.h"

#include "shell/dialogs/PasswordForm.h"

#include <QLineEdit>

frmLogin2::frmLogin2(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin2"));
    setWindowTitle(QStringLiteral("Подтверждение пароля"));
    PasswordForm::build(this, QStringLiteral("ОК"), lblLabels, txtPassword, cmdOK, cmdCancel, cmdApply);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString frmLogin2::confirmedText() const
{
    return txtPassword->text();
}
