/*
 * Asks for the program password, or sets a new one, depending on m_setMode. Checking compares one
 * entry and reports through Ok; setting asks for the entry again in frmLogin2 by way of m_confirm
 * and then stores it. runCheck and runSet are the modal entry points for the two modes.
 */
#include "shell/dialogs/frmLogin.h"

#include "data/common/AppState.h"
#include "platform/core/Messages.h"
#include "shell/dialogs/PasswordForm.h"
#include "shell/dialogs/ProgramPassword.h"
#include "shell/dialogs/frmLogin2.h"

#include <QLineEdit>

frmLogin::frmLogin(bool setMode, QWidget* parent)
    : QDialog(parent)
    , m_setMode(setMode)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(Messages::appTitle());
    PasswordForm::build(this, QStringLiteral("OK"), lblLabels, txtPassword, cmdOK, cmdCancel, cmdApply);
    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);
    // Fills typed only when the second dialog is accepted; false tells cmdOK_Click that there is
    // nothing to compare.
    m_confirm = [this](QString& typed) {
        frmLogin2 confirm(this);
        if (confirm.exec() != QDialog::Accepted)
            return false;
        typed = confirm.confirmedText();
        return true;
    };
}

void frmLogin::selectEntry()
{
    txtPassword->setFocus();
    txtPassword->selectAll();
}

void frmLogin::cmdOK_Click()
{
    if (!m_setMode) {
        if (ProgramPassword::check(txtPassword->text())) {
            Ok = true;
            accept();
            return;
        }
        Messages::error(QStringLiteral("Неверный пароль, введите заново!"));
        // The dialog stays open with the wrong entry selected, so that typing replaces it.
        selectEntry();
        return;
    }

    // A cancelled confirmation counts as a mismatch; nothing left from an earlier use is compared.
    pas.clear();
    QString typed;
    const bool confirmed = m_confirm && m_confirm(typed);
    if (confirmed)
        pas = typed;
    // Blanks around either entry do not count: "abc " matches "abc".
    if (confirmed && txtPassword->text().trimmed() == pas.trimmed()) {
        // The answer of store() chooses the wording: true reports the password as set, false as
        // removed.
        const bool stored = ProgramPassword::store(pas);
        Messages::info(QStringLiteral("Пароль ") + (stored ? QStringLiteral("установлен.") : QStringLiteral("снят.")));
        accept();
        return;
    }
    Messages::error(QStringLiteral("Повторный ввод неверен."));
    selectEntry();
}

void frmLogin::cmdCancel_Click()
{
    Ok = false;
    reject();
}

bool frmLogin::runCheck()
{
    // With no password set there is nothing to ask, and access is granted without a dialog.
    if (!ProgramPassword::isSet())
        return true;
    frmLogin dialog(false);
    dialog.exec();
    return dialog.Ok;
}

void frmLogin::runSet(QWidget* owner)
{
    // The shared flag is up while the dialog is built and runs; exec() blocks, so it is lowered
    // after closing.
    appState().passwordSetMode = true;
    frmLogin dialog(true, owner);
    dialog.exec();
    appState().passwordSetMode = false;
}
