#pragma once
#include <QDialog>

class QLabel;
class QTimer;

// The splash window shown while the program starts: title, version and description. It closes
// itself 2 seconds after it is shown, or when a key that types a character is pressed: at once when
// the start only waits for it, else as soon as the start's work behind it is done (waitUntilClosed),
// so that the screen is never left empty between the splash and the main window.
class SplashScreen : public QDialog {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);

    // Shows the splash and waits until it has closed.
    static void showModalSplash();
    // Shows the splash without waiting, for the start to work behind it; it deletes itself when it
    // closes. A key pressed while the start works ends its 2 seconds: it stays up until the start
    // calls waitUntilClosed.
    static SplashScreen* showModelessSplash();
    // Waits until the splash has closed (its 2 seconds from showing are over, or a key was pressed);
    // at once when it is closed already, or closes it at once when a key was pressed while the caller
    // worked. From then on a key closes it at once.
    void waitUntilClosed();

    QLabel* lblProductName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* noticeLabel = nullptr;
    QTimer* closeTimer = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool m_startWorksBehind = false;   // shown modeless, its waitUntilClosed not yet called
    bool m_keyPressed = false;         // a key ended its 2 seconds while the start worked
};
