#include "shell/DriveChooserDialog.h"
#include "platform/controls/SaveKeys.h"

#include "data/common/StoredControlNames.h"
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
    driveFrame = new QGroupBox(QStringLiteral("Выберите диск:"), this);
    driveChoices = new QListWidget(driveFrame);
    driveChoices->setObjectName(StoredControlNames::of(staticMetaObject.className(), "driveChoices"));
    auto* frameLayout = new QVBoxLayout(driveFrame);
    frameLayout->addWidget(driveChoices);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    GiveDialogKeys(this, OKButton);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(driveFrame);
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &DriveChooserDialog::chooseDrive);
    connect(CancelButton, &QPushButton::clicked, this, &DriveChooserDialog::cancel);
    listDrives();
}

void DriveChooserDialog::listDrives()
{
    driveChoices->addItems(m_drives.drives());
    // The current drive (the one of the current folder) is shown first selected.
    const QString current = m_drives.currentDrive();
    auto select = [this](const QString& drive) {
        const QList<QListWidgetItem*> found = driveChoices->findItems(drive, Qt::MatchExactly);
        if (found.isEmpty())
            return false;
        driveChoices->setCurrentItem(found.first());
        return true;
    };
    if (chosenDrive.isEmpty() || !select(chosenDrive))
        select(current);
    dialogResult = false;
}

void DriveChooserDialog::chooseDrive()
{
    const QString drive = driveChoices->currentItem() ? driveChoices->currentItem()->text() : QString();
    if (!m_drives.isReady(drive)) {
        Messages::warning(QStringLiteral("Выбранный диск не существует, либо не готов носитель. Выберите другой диск "
                                         "или нажмите Отмена."));
        return;
    }
    chosenDrive = drive;
    dialogResult = true;
    accept();
}

void DriveChooserDialog::cancel()
{
    dialogResult = false;
    chosenDrive.clear();
    reject();
}
