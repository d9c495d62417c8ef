#pragma once
#include <QDialog>

class QLabel;
class QTimer;

// The splash window shown while the program starts: title, version and description. It closes
// itself 2 seconds after it is shown, or at once when a key that types a character is pressed.
class SplashScreen : public QDialog {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);

    // Shows the splash and waits until it has closed.
    static void showModalSplash();
    // Shows the splash without waiting; it deletes itself when it closes.
    static SplashScreen* showModelessSplash();
    // Waits until the splash has closed (its 2 seconds from showing are over, or a key was pressed);
    // at once when it is closed already. The key presses that came while the caller worked close it now.
    void waitUntilClosed();

    QLabel* lblProductName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* noticeLabel = nullptr;
    QTimer* closeTimer = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
