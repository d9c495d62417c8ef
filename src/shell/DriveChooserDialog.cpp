#include "shell/DriveChooserDialog.h"

#include "data/common/StoredWindowNames.h"
#include "platform/core/Messages.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QDir>
#include <QStorageInfo>
#include <QVBoxLayout>

QString DriveChooserDialog::chosenDrive;
bool DriveChooserDialog::dialogResult = false;

namespace {

class MountedVolumes : public DriveList {
public:
    explicit MountedVolumes(bool removableOnly = false) : m_removableOnly(removableOnly) {}
    QStringList drives() const override
    {
        QStringList result;
        for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
            if (!m_removableOnly || isRemovableMedium(volume.rootPath()))
                result.append(volume.rootPath());
        result.removeDuplicates();
        return result;
    }
    static bool isRemovableMedium(const QString& root)
    {
        return root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/"));
    }
    bool isReady(const QString& drive) const override
    {
        if (drive.isEmpty())
            return false;
        const QStorageInfo volume(drive);
        return volume.isValid() && volume.isReady() && volume.rootPath() == drive;
    }
    QString currentDrive() const override { return QStorageInfo(QDir::currentPath()).rootPath(); }

private:
    bool m_removableOnly;
};

}  // namespace

const DriveList& DriveList::mounted()
{
    static const MountedVolumes volumes;
    return volumes;
}

const DriveList& DriveList::removable()
{
    static const MountedVolumes volumes(true);
    return volumes;
}

DriveChooserDialog::DriveChooserDialog(QWidget* parent, const DriveList& driveList)
    : QDialog(parent)
    , m_drives(driveList)
{
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    setWindowTitle(QStringLiteral("Выбор диска"));
    setModal(true);
    Frame1 = new QGroupBox(QStringLiteral("Выберите диск:"), this);
    Drive1 = new QListWidget(Frame1);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    auto* frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addWidget(Drive1);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &DriveChooserDialog::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &DriveChooserDialog::CancelButton_Click);
    Form_Load();
}

void DriveChooserDialog::Form_Load()
{
    Drive1->addItems(m_drives.drives());
    // The current drive (the one of the current folder) is shown first selected.
    const QString current = m_drives.currentDrive();
    auto select = [this](const QString& drive) {
        const QList<QListWidgetItem*> found = Drive1->findItems(drive, Qt::MatchExactly);
        if (found.isEmpty())
            return false;
        Drive1->setCurrentItem(found.first());
        return true;
    };
    if (chosenDrive.isEmpty() || !select(chosenDrive))
        select(current);
    dialogResult = false;
}

void DriveChooserDialog::OKButton_Click()
{
    const QString drive = Drive1->currentItem() ? Drive1->currentItem()->text() : QString();
    if (!m_drives.isReady(drive)) {
        Messages::warning(QStringLiteral("Выбранный диск не существует, либо не готов носитель. Выберите другой диск "
                                         "или нажмите Отмена."));
        return;
    }
    chosenDrive = drive;
    dialogResult = true;
    accept();
}

void DriveChooserDialog::CancelButton_Click()
{
    dialogResult = false;
    chosenDrive.clear();
    reject();
}
