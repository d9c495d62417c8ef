#include "shell/dialogs/PasswordForm.h"
#include "platform/controls/SaveKeys.h"
#include "platform/core/ManualHelp.h"
#include "data/common/ManualChapters.h"

#include "shell/dialogs/DialogKeyFilter.h"
#include "shell/dialogs/UserManual.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QVBoxLayout>

void PasswordForm::build(QDialog* dialog, const QString& okCaption, QLabel*& label, QLineEdit*& password,
                         QPushButton*& ok, QPushButton*& cancel, QPushButton*& help)
{
    auto* layout = new QVBoxLayout(dialog);
    label = new QLabel(QStringLiteral("Введите пароль:"), dialog);
    label->setObjectName(QStringLiteral("lblLabels"));
    password = new QLineEdit(dialog);
    password->setObjectName(QStringLiteral("txtPassword"));
    password->setEchoMode(QLineEdit::Password);
    label->setBuddy(password);
    auto* buttons = new QDialogButtonBox(dialog);
    ok = buttons->addButton(okCaption, QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    GiveDialogKeys(dialog, ok);
    cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    help = buttons->addButton(QStringLiteral("Помощь"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("cmdApply"));
    help->setAutoDefault(false);
    layout->addWidget(label);
    layout->addWidget(password);
    layout->addWidget(buttons);
    dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialog->setMinimumWidth(320);

    ManualHelp::setChapter(dialog, ManualChapters::Start);
    ManualHelp::connectButton(help);
    DialogKeyFilter::install(dialog, [](QKeyEvent* key) {
        if (key->key() != Qt::Key_F1)
            return false;
        OpenUserManual(ManualChapters::Start);
        return true;
    });
}
