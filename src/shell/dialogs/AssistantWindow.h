#pragma once
#include <QRect>
#include <QWidget>

class QCheckBox;
class QTextBrowser;
class QUrl;

// "Ваш Помощник": the assistant's local pages. A link whose file name is a link word runs a command
// of the main window (through ShellHooks::runCommand, and the signal linkActivated); other links
// navigate: pages of the assistant in the window, web addresses and documents on the desktop.
// Placement is kept in "Settings", "BrowserLeft/Top/Width/Height/State" in twips.
class AssistantWindow : public QWidget {
    Q_OBJECT
public:
    explicit AssistantWindow(QWidget* parent = nullptr);

    // Loads the start page; false when it is missing (the window is then not shown).
    bool loadStartPage();
    // Handles one navigation as the user's click would.
    void navigate(const QUrl& url);
    // The links the shown page offers as links (their targets as written in the page). A link whose
    // command the program does not offer is shown as plain text and is not among them.
    QStringList links() const;
    // True when following the link does something: it navigates, thanks the user, or runs a command
    // that the main window offers now.
    bool linkWorks(const QUrl& link) const;
    // Shows the page again with its links as the commands now stand.
    void refreshLinks();

    // The stored placement checked against the client area (all in twips), as the window's load does.
    struct Placement {
        double left = 0, top = 0, width = 11000, height = 6500;
        int state = 0;   // 0 normal, 1 minimized, 2 maximized
    };
    static Placement clampPlacement(Placement stored, double clientWidth, double clientHeight);
    static Placement storedPlacement();
    // Writes the placement of `window` (the sub-window or the top-level window holding the assistant).
    static void savePlacement(QWidget* window);

    QTextBrowser* pageView = nullptr;
    QCheckBox* openAtStartCheck = nullptr;
    bool startPageShown = false;

signals:
    void linkActivated(const QString& linkWord, const QString& member);

private:
    void saveStartChoice(bool checked);
    void showDeadLinksAsText();
};
