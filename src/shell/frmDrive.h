#pragma once
#include <QDialog>

class QListWidget;
class QPushButton;
class QGroupBox;

// "Выбор диска": picks a drive (a mounted volume) that exists and is ready. The opener sets
// `chosenDrive` (the drive to preselect, "" for none), shows the dialog modally and reads
// `dialogResult` and `chosenDrive` afterwards.
class frmDrive : public QDialog {
    Q_OBJECT
public:
    explicit frmDrive(QWidget* parent = nullptr);

    static QString chosenDrive;
    static bool dialogResult;

    QGroupBox* Frame1 = nullptr;
    QListWidget* Drive1 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // The drives offered: the root paths of the mounted volumes.
    static QStringList drives();
    // True when the drive exists and its medium is ready.
    static bool isDriveReady(const QString& drive);

private:
    void Form_Load();
    void OKButton_Click();
    void CancelButton_Click();
};
