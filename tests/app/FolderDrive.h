#pragma once
#include "shell/DriveChooserDialog.h"
#include "support/WhenModal.h"

#include <QListWidget>
#include <QPushButton>

// A removable disk that is a folder of the test.
class FolderDrive : public DriveList {
public:
    explicit FolderDrive(QString root) : m_root(std::move(root)) {}
    QStringList drives() const override { return {m_root}; }
    bool isReady(const QString& drive) const override { return drive == m_root; }
    QString currentDrive() const override { return QString(); }

private:
    QString m_root;
};

// The next drive chooser takes the first drive.
inline void chooseTheDrive()
{
    whenModal<DriveChooserDialog>([](DriveChooserDialog* chooser) {
        chooser->driveChoices->setCurrentRow(0);
        chooser->OKButton->click();
    });
}
