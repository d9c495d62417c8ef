/*
 * Runs a database check supplied by the caller, shows its report, and offers to repair and to save
 * the report. The check runs once while the dialog is built and again after each repair. Its
 * latest result stays in m_report, which feeds both the text shown and the file written, so the
 * two agree.
 */
#include "shell/DatabaseCheckDialog.h"
#include "data/common/ManualChapters.h"
#include "data/common/StoredWindowNames.h"
#include "platform/core/ManualHelp.h"

#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/core/SavedFileMessage.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

DatabaseCheckDialog::DatabaseCheckDialog(QWidget* parent, Check check, Repair repair)
    : QDialog(parent)
    , m_check(std::move(check))
    , m_repair(std::move(repair))
{
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    setWindowTitle(QStringLiteral("Проверка базы данных"));
    ManualHelp::setChapter(this, ManualChapters::Database);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    ReportText = new QPlainTextEdit(this);
    ReportText->setObjectName(QStringLiteral("ReportText"));
    ReportText->setReadOnly(true);
    ReportText->setMinimumSize(560, 300);
    layout->addWidget(ReportText);
    RepairButton = new QPushButton(QStringLiteral("Устранить ошибки"), this);
    RepairButton->setObjectName(QStringLiteral("RepairButton"));
    RepairButton->setToolTip(QStringLiteral("Удалить неполные меню-требования, повторяющиеся строки состава блюд и "
                                            "плана-меню, затем проверить базу данных снова"));
    SaveButton = new QPushButton(QStringLiteral("Сохранить отчет..."), this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    // Makes closing the default action, rather than the repair, which deletes rows.
    CloseButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RepairButton);
    buttons->addStretch();
    buttons->addWidget(SaveButton);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    connect(RepairButton, &QPushButton::clicked, this, &DatabaseCheckDialog::repairCommand);
    connect(SaveButton, &QPushButton::clicked, this, &DatabaseCheckDialog::saveCommand);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    // Must stay after the widgets are created, since it writes to ReportText. The caller waits
    // here for the whole check, before the dialog is shown.
    runCheck();
}

void DatabaseCheckDialog::runCheck()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The check is called without a test for an empty one, unlike the repair, so the caller must
    // always supply it. The wait cursor is stacked by Qt, and each set needs its own restore.
    m_report = m_check();
    QApplication::restoreOverrideCursor();
    ReportText->setPlainText(m_report.text());
}

void DatabaseCheckDialog::repairCommand()
{
    if (m_repair)
        m_repair();
    // The check is repeated even when no repair was supplied, so the report shows the state after
    // the click.
    runCheck();
}

void DatabaseCheckDialog::saveCommand()
{
    QFileDialog dialog(this, QStringLiteral("Сохранить отчет о проверке"), Folders::dataSubfolder(QStringLiteral("Документы")),
                       QStringLiteral("Текстовые файлы (*.txt)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // The name carries the time of the check, not of saving: a check on 05.03.2026 at 14:07
    // suggests "Проверка базы данных 05.03.2026 14.07.txt". The dot between hours and minutes
    // avoids a colon, which Windows doesn't allow in file names.
    dialog.selectFile(QStringLiteral("Проверка базы данных %1.txt")
                          .arg(m_report.checkedAt.toString(QStringLiteral("dd.MM.yyyy HH.mm"))));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    QSaveFile file(path);
    // The three calls run in this order and stop at the first failure. QSaveFile replaces the
    // target only on commit, so a failed write leaves an existing report of that name as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_report.text().toUtf8() + '\n') < 0 || !file.commit()) {
        Messages::error(QStringLiteral("Не удалось сохранить отчет в файл ") + QDir::toNativeSeparators(path)
                        + QStringLiteral(": ") + file.errorString());
        return;
    }
    SavedFileMessage::show(QStringLiteral("Отчет сохранен в файл ") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), path);
}
