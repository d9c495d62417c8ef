#include "shell/DatabaseProblemDialog.h"

#include "data/common/StoredWindowNames.h"
#include "platform/core/Messages.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QHBoxLayout>
#include <QVBoxLayout>

DatabaseProblemDialog::DatabaseProblemDialog(QWidget* parent, const QString& text, bool canOpenAsItIs)
    : QDialog(parent)
{
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    setWindowTitle(Messages::appTitle());
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    top->addWidget(icon, 0, Qt::AlignTop);
    Message = new QLabel(text, this);
    Message->setObjectName(QStringLiteral("Message"));
    Message->setWordWrap(true);
    Message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Message->setMinimumWidth(480);
    top->addWidget(Message, 1);
    layout->addLayout(top);
    auto* buttons = new QVBoxLayout;
    const auto add = [this, buttons](const QString& caption, const char* name, Choice choice) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QPushButton::clicked, this, [this, choice] {
            m_choice = choice;
            if (choice == Exit)
                reject();
            else
                accept();
        });
        buttons->addWidget(button);
        return button;
    };
    RestoreButton = add(QStringLiteral("Восстановить базу данных из копии..."), "RestoreButton", Restore);
    FindButton = add(QStringLiteral("Найти файл базы данных..."), "FindButton", Find);
    OpenButton = add(QStringLiteral("Открыть поврежденный файл как есть"), "OpenButton", OpenAsItIs);
    OpenButton->setVisible(canOpenAsItIs);
    CreateButton = add(QStringLiteral("Создать новую базу данных"), "CreateButton", CreateNew);
    ExitButton = add(QStringLiteral("Выход"), "ExitButton", Exit);
    RestoreButton->setDefault(true);
    layout->addLayout(buttons);
}
