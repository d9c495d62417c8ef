#pragma once
#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTextBrowser;

// The web page window. Update-news mode shows the cleaned news with the notice and the buttons
// "Обновить" (dialogResult true) and "Закрыть" (false). Web-page mode hands the address to the
// desktop's browser, which stands in for the embedded browser.
class WebPageDialog : public QDialog {
    Q_OBJECT
public:
    explicit WebPageDialog(const QString& updateNewsText, QWidget* parent = nullptr);

    // Web-page mode: opens the address in the desktop's browser; dialogResult becomes true when the
    // desktop took it.
    static bool showWebPage(const QString& address);

    QTextBrowser* pageView = nullptr;
    QPlainTextEdit* newsText = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;
};
