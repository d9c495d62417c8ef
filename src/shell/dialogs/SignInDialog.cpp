#include "shell/dialogs/SignInDialog.h"
#include "platform/controls/SaveKeys.h"
#include "data/common/StoredWindowNames.h"
#include "platform/core/ManualHelp.h"
#include "data/common/ManualChapters.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/views/ComboAutoComplete.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "shell/dialogs/DialogKeyFilter.h"
#include "shell/dialogs/UserManual.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QVBoxLayout>

SignInDialog::SignInDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    setWindowTitle(Messages::appTitle());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("Введите данные для входа"), this);
    auto* grid = new QGridLayout(frame);
    txtLogin = new ComboBoxControl(frame, true);
    txtLogin->setObjectName(QStringLiteral("txtLogin"));
    txtPassword = new QLineEdit(frame);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    auto* l0 = new QLabel(QStringLiteral("Пользователь:"), frame);
    l0->setObjectName(QStringLiteral("lblLabels_0"));
    auto* l1 = new QLabel(QStringLiteral("Пароль:"), frame);
    l1->setObjectName(QStringLiteral("lblLabels_1"));
    grid->addWidget(l0, 0, 0);
    grid->addWidget(txtLogin, 0, 1);
    grid->addWidget(l1, 1, 0);
    grid->addWidget(txtPassword, 1, 1);
    outer->addWidget(frame);
    auto* buttons = new QDialogButtonBox(this);
    cmdOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    GiveDialogKeys(this, cmdOK);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdApply = buttons->addButton(QStringLiteral("Помощь"), QDialogButtonBox::HelpRole);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    cmdApply->setAutoDefault(false);
    outer->addWidget(buttons);
    setTabOrder(txtPassword, txtLogin);

    connect(cmdOK, &QPushButton::clicked, this, &SignInDialog::signIn);
    connect(cmdCancel, &QPushButton::clicked, this, &SignInDialog::reject);
    ManualHelp::setChapter(this, ManualChapters::Start);
    ManualHelp::connectButton(cmdApply);
    DialogKeyFilter::install(this, [](QKeyEvent* key) {
        if (key->key() != Qt::Key_F1)
            return false;
        OpenUserManual(ManualChapters::Start);
        return true;
    });
    connect(txtLogin, &ComboBoxControl::textTyped, this, [this] { ComboAutoComplete(*txtLogin); });

    listUsers();
    txtPassword->setFocus();
}

QString& SignInDialog::currentUserLogin()
{
    static QString login;
    return login;
}

QString& SignInDialog::enteredUserPassword()
{
    static QString password;
    return password;
}

void SignInDialog::listUsers()
{
    const QString remembered = GetSetting(QStringLiteral("User"), QStringLiteral("Login"), QStringLiteral("Администратор"));
    int position = 0;
    if (db::Database* database = currentDatabase()) {
        try {
            std::unique_ptr<db::Recordset> rs =
                database->openRecordset(QStringLiteral("select * from users order by role"), db::RecordsetType::Snapshot);
            while (!rs->eof()) {
                const QString name = rs->value(QStringLiteral("NAIM")).toString();
                txtLogin->addListItem(name);
                if (name == remembered)
                    position = txtLogin->count() - 1;
                rs->moveNext();
            }
            CloseRecordset(rs);
        } catch (...) {
            // A failing query leaves the list as far as it was filled.
        }
    }
    if (txtLogin->count() > 0)
        txtLogin->setCurrentIndex(position);
}

void SignInDialog::reject()
{
    appState().dialogResult = 0;
    QDialog::reject();
}

void SignInDialog::signIn()
{
    appState().dialogResult = -1;
    currentUserLogin() = txtLogin->currentText();
    enteredUserPassword() = txtPassword->text();
    SaveSetting(QStringLiteral("User"), QStringLiteral("Login"), currentUserLogin());
    accept();
}
