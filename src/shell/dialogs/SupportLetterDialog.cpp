#include "shell/dialogs/SupportLetterDialog.h"
#include "data/common/ManualChapters.h"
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
    Text1 = new QLineEdit(frame);
    Text1->setObjectName(QStringLiteral("Text1"));
    addRow(Label1, QStringLiteral("! Тема сообщения"), Text1);
    Text4 = new QLineEdit(frame);
    Text4->setObjectName(QStringLiteral("Text4"));
    addRow(Label4, QStringLiteral("! Ваши фамилия, имя, отчество"), Text4);
    Option1[0] = new QRadioButton(QStringLiteral("Получить ответ по эл. почте"), frame);
    Option1[0]->setObjectName(QStringLiteral("Option1_0"));
    Option1[1] = new QRadioButton(QStringLiteral("Получить ответ по телефону"), frame);
    Option1[1]->setObjectName(QStringLiteral("Option1_1"));
    auto* options = new QHBoxLayout;
    options->addWidget(Option1[0]);
    options->addWidget(Option1[1]);
    options->addStretch();
    form->addLayout(options);
    Text5 = new QLineEdit(frame);
    Text5->setObjectName(QStringLiteral("Text5"));
    addRow(Label5, QStringLiteral("! Эл. почта для обратной связи"), Text5);
    Text6 = new QLineEdit(frame);
    Text6->setObjectName(QStringLiteral("Text6"));
    const QString site = ServiceConfig::load().site;
    addRow(Label6, QStringLiteral("! Логин для входа на сайт") + (site.isEmpty() ? QString() : QLatin1Char(' ') + site), Text6);
    Text2 = new QPlainTextEdit(frame);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setTabChangesFocus(true);
    addRow(Label2, QStringLiteral("! Текст сообщения"), Text2);

    form->addWidget(new QLabel(QStringLiteral("Файлы вложения"), frame));
    auto* files = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        Text3[i] = new QLineEdit(frame);
        Text3[i]->setObjectName(QStringLiteral("Text3_%1").arg(i));
        Text3[i]->setReadOnly(true);
        Text3[i]->setProperty("Tag", QString());
        Command1[i] = new QPushButton(QStringLiteral("..."), frame);
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        Command1[i]->setAutoDefault(false);
        Command1[i]->setMaximumWidth(40);
        Command2[i] = new QToolButton(frame);
        Command2[i]->setObjectName(QStringLiteral("Command2_%1").arg(i));
        Command2[i]->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
        Command2[i]->setToolTip(QStringLiteral("Очистить"));
        files->addWidget(Text3[i], i, 0);
        files->addWidget(Command1[i], i, 1);
        files->addWidget(Command2[i], i, 2);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        connect(Command2[i], &QToolButton::clicked, this, [this, i] { Command2_Click(i); });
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

    connect(Option1[0], &QRadioButton::clicked, this, &SupportLetterDialog::Option1_Click);
    connect(Option1[1], &QRadioButton::clicked, this, &SupportLetterDialog::Option1_Click);
    connect(Ok, &QPushButton::clicked, this, &SupportLetterDialog::okCommand);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_picker = [this](const QString& folder) {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Письмо в техническую поддержку"), folder,
                                            QStringLiteral("Все файлы (*)"));
    };

    // Load: the subject, the remembered user fields and the answer channel.
    Text1->setText(ProgramInfo::productName());
    Text4->setText(GetSetting(kUser, QStringLiteral("mailTPNaim"), QString()));
    const bool byPhone = GetSetting(kUser, QStringLiteral("mailOrTelTPmail"), QStringLiteral("0")).trimmed().toInt() != 0;
    Option1[byPhone ? 1 : 0]->setChecked(true);
    Option1_Click();
    Text5->setText(GetSetting(kUser, QStringLiteral("mailTPmail"), QString()));
    Text6->setText(GetSetting(kUser, QStringLiteral("mailTPlogin"),
                              GetSetting(QStringLiteral("Settings"), QStringLiteral("Логин"), QString())));

    DialogKeyFilter::install(this, [this](QKeyEvent* key) { return keyDown(key); });
    Text2->setFocus();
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
    f.subject = Text1->text();
    f.fullName = Text4->text();
    f.byPhone = Option1[1]->isChecked();
    f.contact = Text5->text();
    f.login = Text6->text();
    f.text = Text2->toPlainText();
    for (int i = 0; i < 3; ++i)
        f.attachments[i] = Text3[i]->property("Tag").toString();
    return f;
}

void SupportLetterDialog::Option1_Click()
{
    Label5->setText(Option1[0]->isChecked() ? QStringLiteral("! Эл. почта для обратной связи")
                                            : QStringLiteral("! Телефон для обратной связи"));
}

void SupportLetterDialog::Command1_Click(int row)
{
    const QString folder = GetSetting(kUser, StoredWindowNames::SupportLetterFolderKey, Folders::dataFolder());
    const QString chosen = m_picker ? m_picker(folder) : QString();
    if (chosen.isNull())
        return;
    if (chosen.trimmed().isEmpty()) {
        Text3[row]->clear();
        Text3[row]->setProperty("Tag", QString());
        return;
    }
    SaveSetting(kUser, StoredWindowNames::SupportLetterFolderKey, QFileInfo(chosen).absolutePath());
    attach(row, chosen);
}

void SupportLetterDialog::attach(int row, const QString& path)
{
    const QFileInfo info(path);
    Text3[row]->setText(info.fileName());
    Text3[row]->setProperty("Tag", info.absoluteFilePath());
}

void SupportLetterDialog::Command2_Click(int row)
{
    if (Text3[row]->text().isEmpty())
        return;
    if (Messages::askYesNo(QStringLiteral("Очистить поле?"), MsgAnswer::No)) {
        Text3[row]->clear();
        Text3[row]->setProperty("Tag", QString());
    }
}

QLabel* SupportLetterDialog::labelOf(SupportLetter::Field f) const
{
    switch (f) {
    case SupportLetter::Field::Subject: return Label1;
    case SupportLetter::Field::FullName: return Label4;
    case SupportLetter::Field::Contact: return Label5;
    case SupportLetter::Field::Login: return Label6;
    case SupportLetter::Field::Text: return Label2;
    }
    return Label1;
}

QWidget* SupportLetterDialog::widgetOf(SupportLetter::Field f) const
{
    switch (f) {
    case SupportLetter::Field::Subject: return Text1;
    case SupportLetter::Field::FullName: return Text4;
    case SupportLetter::Field::Contact: return Text5;
    case SupportLetter::Field::Login: return Text6;
    case SupportLetter::Field::Text: return Text2;
    }
    return Text1;
}

void SupportLetterDialog::saveSettings()
{
    SaveSetting(kUser, QStringLiteral("mailTPNaim"), Text4->text());
    SaveSetting(kUser, QStringLiteral("mailTPmail"), Text5->text());
    SaveSetting(kUser, QStringLiteral("mailTPlogin"), Text6->text());
    SaveSetting(kUser, QStringLiteral("mailOrTelTPmail"), Option1[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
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
            Text5->setFocus();
            return;
        }
    } else if (!SupportLetter::IsValidPhone(f.contact)) {
        Messages::warning(QStringLiteral("Сообщение не отправлено. Введенный номер телефона некорректен. "));
        Text5->setFocus();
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
        if (focus == Text2) {
            // Ctrl+Enter in the message text starts a new line; it never sends.
            Text2->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        okCommand();
        return true;
    }
    if (enter && mods == Qt::NoModifier) {
        const std::pair<QWidget*, QWidget*> order[] = {
            {Text1, Text4}, {Text4, Option1[0]}, {Option1[0], Option1[1]}, {Option1[1], Text5},
            {Text5, Text6}, {Text6, Text2},      {Text2, Ok},              {Ok, Cancel},
        };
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
