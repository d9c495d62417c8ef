#include "shell/dialogs/PasswordConfirmationDialog.h"

#include "data/common/StoredWindowNames.h"
#include "shell/dialogs/PasswordForm.h"

#include <QLineEdit>

PasswordConfirmationDialog::PasswordConfirmationDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    setWindowTitle(QStringLiteral("Подтверждение пароля"));
    PasswordForm::build(this, QStringLiteral("ОК"), lblLabels, txtPassword, cmdOK, cmdCancel, cmdApply);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString PasswordConfirmationDialog::confirmedText() const
{
    return txtPassword->text();
}
