#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// "О программе": title, version, description, and the system information (what Qt knows of this
// computer) in place of the Windows System Information program.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    static void showAbout(QWidget* owner);

    // Shows the system information text.
    void StartSysInfo();
    static QString systemInformation();

    QLabel* pictureLabel = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;
};
