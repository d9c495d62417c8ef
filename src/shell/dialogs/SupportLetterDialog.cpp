#include "shell/dialogs/SupportLetterDialog.h"
#include "data/common/ManualChapters.h"
#include "data/common/StoredControlNames.h"
#include "data/common/StoredWindowNames.h"
#include "platform/core/ManualHelp.h"

#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"
#include "shell/dialogs/DialogKeyFilter.h"
#include "shell/dialogs/ProgramInfo.h"
#include "shell/dialogs/ServiceConfig.h"
#include "data/common/ActionLog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kUser = QStringLiteral("User");
}

SupportLetterDialog::SupportLetterDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    setWindowTitle(QStringLiteral("Письмо в техническую поддержку"));
    ManualHelp::setChapter(this, ManualChapters::Support);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    if (parent)
        setWindowIcon(parent->windowIcon());

    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("Заполните форму обращения"), this);
    auto* form = new QVBoxLayout(frame);
    auto addRow = [&](QLabel*& label, const QString& caption, QWidget* field) {
        label = new QLabel(caption, frame);
        label->setBuddy(field);
        form->addWidget(label);
        form->addWidget(field);
    };
    subjectEdit = new QLineEdit(frame);
    subjectEdit->setObjectName(StoredControlNames::of(staticMetaObject.className(), "subjectEdit"));
    addRow(subjectLabel, QStringLiteral("! Тема сообщения"), subjectEdit);
    senderNameEdit = new QLineEdit(frame);
    senderNameEdit->setObjectName(StoredControlNames::of(staticMetaObject.className(), "senderNameEdit"));
    addRow(senderNameLabel, QStringLiteral("! Ваши фамилия, имя, отчество"), senderNameEdit);
    replyOptions[0] = new QRadioButton(QStringLiteral("Получить ответ по эл. почте"), frame);
    replyOptions[0]->setObjectName(QStringLiteral("Option1_0"));
    replyOptions[1] = new QRadioButton(QStringLiteral("Получить ответ по телефону"), frame);
    replyOptions[1]->setObjectName(QStringLiteral("Option1_1"));
    auto* options = new QHBoxLayout;
    options->addWidget(replyOptions[0]);
    options->addWidget(replyOptions[1]);
    options->addStretch();
    form->addLayout(options);
    replyAddressEdit = new QLineEdit(frame);
    replyAddressEdit->setObjectName(StoredControlNames::of(staticMetaObject.className(), "replyAddressEdit"));
    addRow(replyAddressLabel, QStringLiteral("! Эл. почта для обратной связи"), replyAddressEdit);
    siteLoginEdit = new QLineEdit(frame);
    siteLoginEdit->setObjectName(StoredControlNames::of(staticMetaObject.className(), "siteLoginEdit"));
    const QString site = ServiceConfig::load().site;
    addRow(siteLoginLabel, QStringLiteral("! Логин для входа на сайт") + (site.isEmpty() ? QString() : QLatin1Char(' ') + site), siteLoginEdit);
    messageEdit = new QPlainTextEdit(frame);
    messageEdit->setObjectName(StoredControlNames::of(staticMetaObject.className(), "messageEdit"));
    messageEdit->setTabChangesFocus(true);
    addRow(messageLabel, QStringLiteral("! Текст сообщения"), messageEdit);

    form->addWidget(new QLabel(QStringLiteral("Файлы вложения"), frame));
    auto* files = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        attachmentEdits[i] = new QLineEdit(frame);
        attachmentEdits[i]->setObjectName(QStringLiteral("Text3_%1").arg(i));
        attachmentEdits[i]->setReadOnly(true);
        attachmentEdits[i]->setProperty("Tag", QString());
        chooseAttachmentButtons[i] = new QPushButton(QStringLiteral("..."), frame);
        chooseAttachmentButtons[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        chooseAttachmentButtons[i]->setAutoDefault(false);
        chooseAttachmentButtons[i]->setMaximumWidth(40);
        removeAttachmentButtons[i] = new QToolButton(frame);
        removeAttachmentButtons[i]->setObjectName(QStringLiteral("Command2_%1").arg(i));
        removeAttachmentButtons[i]->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
        removeAttachmentButtons[i]->setToolTip(QStringLiteral("Очистить"));
        files->addWidget(attachmentEdits[i], i, 0);
        files->addWidget(chooseAttachmentButtons[i], i, 1);
        files->addWidget(removeAttachmentButtons[i], i, 2);
        connect(chooseAttachmentButtons[i], &QPushButton::clicked, this, [this, i] { chooseAttachment(i); });
        connect(removeAttachmentButtons[i], &QToolButton::clicked, this, [this, i] { removeAttachment(i); });
    }
    form->addLayout(files);
    outer->addWidget(frame);

    Ok = new QPushButton(QStringLiteral("OK"), this);
    Ok->setObjectName(QStringLiteral("Ok"));
    Ok->setAutoDefault(false);
    Cancel = new QPushButton(QStringLiteral("Отмена"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok);
    buttons->addWidget(Cancel);
    outer->addLayout(buttons);
    setMinimumWidth(520);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    connect(replyOptions[0], &QRadioButton::clicked, this, &SupportLetterDialog::showReplyChannel);
    connect(replyOptions[1], &QRadioButton::clicked, this, &SupportLetterDialog::showReplyChannel);
    connect(Ok, &QPushButton::clicked, this, &SupportLetterDialog::okCommand);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_picker = [this](const QString& folder) {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Письмо в техническую поддержку"), folder,
                                            QStringLiteral("Все файлы (*)"));
    };

    // Load: the subject, the remembered user fields and the answer channel.
    subjectEdit->setText(ProgramInfo::productName());
    senderNameEdit->setText(GetSetting(kUser, QStringLiteral("mailTPNaim"), QString()));
    const bool byPhone = GetSetting(kUser, QStringLiteral("mailOrTelTPmail"), QStringLiteral("0")).trimmed().toInt() != 0;
    replyOptions[byPhone ? 1 : 0]->setChecked(true);
    showReplyChannel();
    replyAddressEdit->setText(GetSetting(kUser, QStringLiteral("mailTPmail"), QString()));
    siteLoginEdit->setText(GetSetting(kUser, QStringLiteral("mailTPlogin"),
                              GetSetting(QStringLiteral("Settings"), QStringLiteral("Логин"), QString())));

    DialogKeyFilter::install(this, [this](QKeyEvent* key) { return keyDown(key); });
    messageEdit->setFocus();
}

SupportLetterDialog::~SupportLetterDialog()
{
    QString& temp = SupportLetter::letterTempFile();
    if (!temp.isEmpty() && QFileInfo::exists(temp))
        QFile::remove(temp);
}

void SupportLetterDialog::showLetter(QWidget* owner)
{
    SupportLetterDialog letter(owner);
    letter.exec();
}

SupportLetter::Fields SupportLetterDialog::fields() const
{
    SupportLetter::Fields f;
    f.subject = subjectEdit->text();
    f.fullName = senderNameEdit->text();
    f.byPhone = replyOptions[1]->isChecked();
    f.contact = replyAddressEdit->text();
    f.login = siteLoginEdit->text();
    f.text = messageEdit->toPlainText();
    for (int i = 0; i < 3; ++i)
        f.attachments[i] = attachmentEdits[i]->property("Tag").toString();
    return f;
}

void SupportLetterDialog::showReplyChannel()
{
    replyAddressLabel->setText(replyOptions[0]->isChecked() ? QStringLiteral("! Эл. почта для обратной связи")
                                            : QStringLiteral("! Телефон для обратной связи"));
}

void SupportLetterDialog::chooseAttachment(int row)
{
    const QString folder = GetSetting(kUser, StoredWindowNames::SupportLetterFolderKey, Folders::dataFolder());
    const QString chosen = m_picker ? m_picker(folder) : QString();
    if (chosen.isNull())
        return;
    if (chosen.trimmed().isEmpty()) {
        attachmentEdits[row]->clear();
        attachmentEdits[row]->setProperty("Tag", QString());
        return;
    }
    SaveSetting(kUser, StoredWindowNames::SupportLetterFolderKey, QFileInfo(chosen).absolutePath());
    attach(row, chosen);
}

void SupportLetterDialog::attach(int row, const QString& path)
{
    const QFileInfo info(path);
    attachmentEdits[row]->setText(info.fileName());
    attachmentEdits[row]->setProperty("Tag", info.absoluteFilePath());
}

void SupportLetterDialog::removeAttachment(int row)
{
    if (attachmentEdits[row]->text().isEmpty())
        return;
    if (Messages::askYesNo(QStringLiteral("Очистить поле?"), MsgAnswer::No)) {
        attachmentEdits[row]->clear();
        attachmentEdits[row]->setProperty("Tag", QString());
    }
}

QLabel* SupportLetterDialog::labelOf(SupportLetter::Field f) const
{
    switch (f) {
    case SupportLetter::Field::Subject: return subjectLabel;
    case SupportLetter::Field::FullName: return senderNameLabel;
    case SupportLetter::Field::Contact: return replyAddressLabel;
    case SupportLetter::Field::Login: return siteLoginLabel;
    case SupportLetter::Field::Text: return messageLabel;
    }
    return subjectLabel;
}

QWidget* SupportLetterDialog::widgetOf(SupportLetter::Field f) const
{
    switch (f) {
    case SupportLetter::Field::Subject: return subjectEdit;
    case SupportLetter::Field::FullName: return senderNameEdit;
    case SupportLetter::Field::Contact: return replyAddressEdit;
    case SupportLetter::Field::Login: return siteLoginEdit;
    case SupportLetter::Field::Text: return messageEdit;
    }
    return subjectEdit;
}

void SupportLetterDialog::saveSettings()
{
    SaveSetting(kUser, QStringLiteral("mailTPNaim"), senderNameEdit->text());
    SaveSetting(kUser, QStringLiteral("mailTPmail"), replyAddressEdit->text());
    SaveSetting(kUser, QStringLiteral("mailTPlogin"), siteLoginEdit->text());
    SaveSetting(kUser, QStringLiteral("mailOrTelTPmail"), replyOptions[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
}

void SupportLetterDialog::okCommand()
{
    const SupportLetter::Fields f = fields();
    if (const auto empty = SupportLetter::firstEmptyField(f)) {
        Messages::warning(QStringLiteral("Необходимо обязательно заполнить поле \"") + labelOf(*empty)->text()
                          + QStringLiteral("\"."));
        widgetOf(*empty)->setFocus();
        return;
    }
    if (SupportLetter::attachmentMissing(f)
        && Messages::show(QStringLiteral("Некоторых приложенных файлов не обнаружено на вашем компьютере. Продолжить отправку без них?"),
                          MsgIcon::Warning, MsgButtons::YesNo)
            != MsgAnswer::Yes)
        return;
    if (!f.byPhone) {
        QString reason;
        if (!SupportLetter::IsValidEmailAddress(f.contact, &reason)) {
            Messages::warning(QStringLiteral("Сообщение не отправлено. Введенная электронная почта некорректна. ") + reason);
            replyAddressEdit->setFocus();
            return;
        }
    } else if (!SupportLetter::IsValidPhone(f.contact)) {
        Messages::warning(QStringLiteral("Сообщение не отправлено. Введенный номер телефона некорректен. "));
        replyAddressEdit->setFocus();
        return;
    }

    // The file holds the mailbox's password: nothing is sent while others may read it.
    if (MailConfig::readableByOthers()) {
        const QString file = QDir::toNativeSeparators(MailConfig::defaultPath());
        Messages::warning(QStringLiteral("Сообщение не отправлено: файл настроек почты ") + file
                          + QStringLiteral(" доступен для чтения другим пользователям компьютера, а в нем хранится пароль "
                                           "почтового ящика. Закройте к нему доступ командой «chmod 600 ")
                          + file + QStringLiteral("» и отправьте сообщение снова."));
        return;
    }
    WriteLog(QStringLiteral("Отправка письма в ТП"));
    Ok->setEnabled(false);
    Cancel->setEnabled(false);
    StatusReporter::current().setStatusText(QStringLiteral("Подождите, идет отправка письма в техническую поддержку"));
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const MailResult result = SupportLetter::Send_Mail(f);
    QApplication::restoreOverrideCursor();
    Ok->setEnabled(true);
    Cancel->setEnabled(true);
    saveSettings();

    const SupportLetter::Outcome o = SupportLetter::outcome(result);
    if (o.statusFirst)
        StatusReporter::current().setStatusText(o.status);
    Messages::show(o.message, o.icon);
    if (!o.statusFirst)
        StatusReporter::current().setStatusText(o.status);
    if (o.closeDialog)
        accept();
}

void SupportLetterDialog::reject()
{
    // While the letter is on its way the dialog stays, so the result can still be shown in it.
    if (!Cancel->isEnabled())
        return;
    QDialog::reject();
}

bool SupportLetterDialog::keyDown(QKeyEvent* key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    QWidget* focus = focusWidget();
    if (enter && mods == Qt::ControlModifier) {
        if (focus == messageEdit) {
            // Ctrl+Enter in the message text starts a new line; it never sends.
            messageEdit->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        okCommand();
        return true;
    }
    if (enter && mods == Qt::NoModifier) {
        const std::pair<QWidget*, QWidget*> order[] = {
            {subjectEdit, senderNameEdit}, {senderNameEdit, replyOptions[0]}, {replyOptions[0], replyOptions[1]}, {replyOptions[1], replyAddressEdit},
            {replyAddressEdit, siteLoginEdit}, {siteLoginEdit, messageEdit},      {messageEdit, Ok},
        };
        // Enter on OK sends, as on any dialog's OK: the walk through the fields ends there.
        if (focus == Ok) {
            okCommand();
            return true;
        }
        for (const auto& [from, to] : order) {
            if (focus == from) {
                to->setFocus();
                return true;
            }
        }
        return false;
    }
    if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        reject();
        return true;
    }
    return false;
}
