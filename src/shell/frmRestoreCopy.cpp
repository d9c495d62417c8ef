/*
 * Lists database copies and lets the user pick one by row. The rows keep the order of the list
 * passed in, so chosen() is an index into the caller's own list, which must stay unchanged until
 * it is read; the dialog keeps no copy of it.
 */
#include "shell/frmRestoreCopy.h"

#include <QDir>
#include <QFileInfo>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmRestoreCopy::frmRestoreCopy(QWidget* parent, const QList<DatabaseCopyFound>& copies)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRestoreCopy"));
    setWindowTitle(QStringLiteral("Восстановление базы данных"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Выберите копию базы данных для восстановления:"), this));
    Copies = new QListWidget(this);
    Copies->setObjectName(QStringLiteral("Copies"));
    for (const DatabaseCopyFound& copy : copies)
        Copies->addItem(describe(copy));
    // Nothing is sorted here, so the preselected first row is the newest copy only if the caller
    // sorted the list that way. An empty list leaves the row at -1.
    if (!copies.isEmpty())
        Copies->setCurrentRow(0);
    Copies->setMinimumWidth(520);
    layout->addWidget(Copies);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    OKButton = buttons->button(QDialogButtonBox::Ok);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    CancelButton = buttons->button(QDialogButtonBox::Cancel);
    CancelButton->setText(QStringLiteral("Отмена"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    layout->addWidget(buttons);
    // OK is ignored while no row is chosen, so an accepted dialog has an index of 0 or more.
    connect(OKButton, &QPushButton::clicked, this, [this] {
        if (chosen() >= 0)
            accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // A double click needs no such test, as it happens on an existing row.
    connect(Copies, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

int frmRestoreCopy::chosen() const
{
    return Copies->currentRow();
}

QString frmRestoreCopy::describe(const DatabaseCopyFound& copy)
{
    // The organisation is shown just for a database of the program, with a wording of its own when
    // the name is empty.
    const QString organisation = copy.isProgramDatabase
                                     ? (copy.organisation.isEmpty() ? QStringLiteral("организация не указана") : copy.organisation)
                                     : QStringLiteral("не является базой данных программы");
    // Passing all three texts to one arg() call fills them in a single pass, so a "%1" inside an
    // organisation or file name stays as written.
    return QStringLiteral("%1  —  %2  (%3)")
        .arg(copy.madeAt.toString(QStringLiteral("dd.MM.yyyy HH:mm")), organisation, QFileInfo(copy.path).fileName());
}
