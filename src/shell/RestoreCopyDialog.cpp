#include "shell/RestoreCopyDialog.h"
#include "platform/controls/SaveKeys.h"
#include "data/common/ManualChapters.h"
#include "data/common/StoredWindowNames.h"
#include "platform/core/ManualHelp.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

RestoreCopyDialog::RestoreCopyDialog(QWidget* parent, const QList<DatabaseCopyFound>& copies, FolderReader readFolder)
    : QDialog(parent)
    , m_copies(copies)
    , m_readFolder(std::move(readFolder))
{
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    setWindowTitle(QStringLiteral("Восстановить базу данных"));
    ManualHelp::setChapter(this, ManualChapters::Backup);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Выберите копию базы данных для восстановления. Выбранная копия будет "
                                                "проверена, текущая база данных сохранится в папке \"Архив\"."),
                                 this));
    Copies = new QListWidget(this);
    Copies->setObjectName(QStringLiteral("Copies"));
    Copies->setMinimumWidth(640);
    // A long line (an organisation's full name) wraps within the list rather than running past its edge.
    Copies->setWordWrap(true);
    Copies->setTextElideMode(Qt::ElideNone);
    Copies->setResizeMode(QListView::Adjust);
    layout->addWidget(Copies);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    OKButton = buttons->button(QDialogButtonBox::Ok);
    GiveDialogKeys(this, OKButton);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setText(QStringLiteral("Восстановить"));
    CancelButton = buttons->button(QDialogButtonBox::Cancel);
    CancelButton->setText(QStringLiteral("Отмена"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    FolderButton = buttons->addButton(QStringLiteral("Другая папка..."), QDialogButtonBox::ActionRole);
    FolderButton->setObjectName(QStringLiteral("FolderButton"));
    FolderButton->setVisible(bool(m_readFolder));
    layout->addWidget(buttons);
    connect(OKButton, &QPushButton::clicked, this, [this] {
        if (chosen())
            accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(FolderButton, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Папка с копиями базы данных"), QDir::homePath());
        if (!folder.isEmpty())
            addFolder(folder);
    });
    connect(Copies, &QListWidget::itemDoubleClicked, this, [this] {
        if (chosen())
            accept();
    });
    fill();
}

void RestoreCopyDialog::fill()
{
    std::stable_sort(m_copies.begin(), m_copies.end(),
                     [](const DatabaseCopyFound& a, const DatabaseCopyFound& b) { return a.madeAt > b.madeAt; });
    Copies->clear();
    for (const DatabaseCopyFound& copy : std::as_const(m_copies)) {
        Copies->addItem(describe(copy));
        Copies->item(Copies->count() - 1)->setToolTip(describe(copy));
    }
    if (!m_copies.isEmpty())
        Copies->setCurrentRow(0);
    OKButton->setEnabled(!m_copies.isEmpty());
}

void RestoreCopyDialog::addFolder(const QString& folder)
{
    if (!m_readFolder)
        return;
    for (const DatabaseCopyFound& copy : m_readFolder(folder)) {
        const bool known = std::any_of(m_copies.cbegin(), m_copies.cend(), [&copy](const DatabaseCopyFound& c) {
            return QFileInfo(c.path).canonicalFilePath() == QFileInfo(copy.path).canonicalFilePath();
        });
        if (!known)
            m_copies << copy;
    }
    fill();
}

const DatabaseCopyFound* RestoreCopyDialog::chosen() const
{
    const int row = Copies->currentRow();
    return row >= 0 && row < m_copies.size() ? &m_copies.at(row) : nullptr;
}

QString RestoreCopyDialog::describe(const DatabaseCopyFound& copy)
{
    // What kind of copy a line is stands right after its date, before the organisation's name, which may
    // be long: a plain copy of a working file is told from the program's own copy at a glance.
    const QString kind = copy.databases > 1 ? QStringLiteral("копия программы, баз данных в архиве: %1").arg(copy.databases)
                         : !copy.isProgramDatabase ? QStringLiteral("не является базой данных программы")
                         : copy.madeByProgram      ? QStringLiteral("копия программы")
                                                   : QStringLiteral("не копия программы: файл рабочей базы данных, скопированный "
                                                                    "другим способом");
    const QString organisation = copy.databases == 1 && copy.isProgramDatabase
                                     ? (copy.organisation.isEmpty() ? QStringLiteral("организация не указана") : copy.organisation)
                                     : QString();
    const QString size = copy.size < 1024 * 1024
                             ? QStringLiteral("%1 КБ").arg(QLocale().toString(double(copy.size) / 1024.0, 'f', 0))
                             : QStringLiteral("%1 МБ").arg(QLocale().toString(double(copy.size) / 1024.0 / 1024.0, 'f', 1));
    QString line = QStringLiteral("%1  —  %2  —  %3  —  %4  (%5)")
                       .arg(copy.madeAt.toString(QStringLiteral("dd.MM.yyyy HH:mm")), kind, size, copy.where,
                            QFileInfo(copy.path).fileName());
    if (!organisation.isEmpty())
        line += QStringLiteral("  —  ") + organisation;
    return line;
}
