#pragma once
#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;
class QGroupBox;

// The drives the chooser offers and whether one is ready. The program reads the mounted volumes of
// the machine; tests hand in a list of their own, since a container or a build machine may have none.
class DriveList {
public:
    virtual ~DriveList() = default;
    // The root paths of the drives, each once.
    virtual QStringList drives() const = 0;
    // True when the drive exists and its medium is ready.
    virtual bool isReady(const QString& drive) const = 0;
    // The drive that holds the current folder ("" when none of the list does).
    virtual QString currentDrive() const = 0;

    // The mounted volumes of this machine.
    static const DriveList& mounted();
    // The mounted removable media: the volumes the desktop mounts under /media/<user> and
    // /run/media/<user> (or directly under /media).
    static const DriveList& removable();
};

// "Выбор диска": picks a drive (a mounted volume) that exists and is ready. The opener sets
// `chosenDrive` (the drive to preselect, "" for none), shows the dialog modally and reads
// `dialogResult` and `chosenDrive` afterwards.
class DriveChooserDialog : public QDialog {
    Q_OBJECT
public:
    explicit DriveChooserDialog(QWidget* parent = nullptr, const DriveList& driveList = DriveList::mounted());

    static QString chosenDrive;
    static bool dialogResult;

    QGroupBox* driveFrame = nullptr;
    QListWidget* driveChoices = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    void listDrives();
    void chooseDrive();
    void cancel();

    const DriveList& m_drives;
};
