#include "shell/dialogs/PasswordDialog.h"

#include "data/common/AppState.h"
#include "data/common/StoredWindowNames.h"
#include "platform/core/Messages.h"
#include "shell/dialogs/PasswordForm.h"
#include "shell/dialogs/ProgramPassword.h"
#include "shell/dialogs/PasswordConfirmationDialog.h"

#include <QLineEdit>

PasswordDialog::PasswordDialog(bool setMode, QWidget* parent)
    : QDialog(parent)
    , m_setMode(setMode)
{
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    setWindowTitle(Messages::appTitle());
    PasswordForm::build(this, QStringLiteral("OK"), lblLabels, txtPassword, cmdOK, cmdCancel, cmdApply);
    connect(cmdOK, &QPushButton::clicked, this, &PasswordDialog::checkPassword);
    connect(cmdCancel, &QPushButton::clicked, this, &PasswordDialog::cancel);
    m_confirm = [this](QString& typed) {
        PasswordConfirmationDialog confirm(this);
        if (confirm.exec() != QDialog::Accepted)
            return false;
        typed = confirm.confirmedText();
        return true;
    };
}

void PasswordDialog::selectEntry()
{
    txtPassword->setFocus();
    txtPassword->selectAll();
}

void PasswordDialog::checkPassword()
{
    if (!m_setMode) {
        if (ProgramPassword::check(txtPassword->text())) {
            Ok = true;
            accept();
            return;
        }
        Messages::error(QStringLiteral("Неверный пароль, введите заново!"));
        selectEntry();
        return;
    }

    // A cancelled confirmation counts as a mismatch; nothing left from an earlier use is compared.
    pas.clear();
    QString typed;
    const bool confirmed = m_confirm && m_confirm(typed);
    if (confirmed)
        pas = typed;
    if (confirmed && txtPassword->text().trimmed() == pas.trimmed()) {
        const bool stored = ProgramPassword::store(pas);
        Messages::info(QStringLiteral("Пароль ") + (stored ? QStringLiteral("установлен.") : QStringLiteral("снят.")));
        accept();
        return;
    }
    Messages::error(QStringLiteral("Повторный ввод неверен."));
    selectEntry();
}

void PasswordDialog::cancel()
{
    Ok = false;
    reject();
}

bool PasswordDialog::runCheck()
{
    if (!ProgramPassword::isSet())
        return true;
    PasswordDialog dialog(false);
    dialog.exec();
    return dialog.Ok;
}

void PasswordDialog::runSet(QWidget* owner)
{
    appState().passwordSetMode = true;
    PasswordDialog dialog(true, owner);
    dialog.exec();
    appState().passwordSetMode = false;
}
