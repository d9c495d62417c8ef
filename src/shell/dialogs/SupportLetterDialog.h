#pragma once
#include "shell/dialogs/SupportLetter.h"

#include <QDialog>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QKeyEvent;
class QToolButton;

// "Письмо в техническую поддержку": the user's request, checked and sent over SMTP with the action
// log attached. The fields describing the user are remembered for the next letter.
class SupportLetterDialog : public QDialog {
    Q_OBJECT
public:
    explicit SupportLetterDialog(QWidget* parent = nullptr);
    ~SupportLetterDialog() override;
    static void showLetter(QWidget* owner);

    // The file picker of the attachment rows; the default shows the file-open dialog. It gets the
    // initial folder and returns the chosen path, or "" when cancelled.
    using Picker = std::function<QString(const QString& folder)>;
    void setPicker(Picker picker) { m_picker = std::move(picker); }

    SupportLetter::Fields fields() const;
    // Puts a file into attachment row `row` (0 to 2), as the row's picker would.
    void attach(int row, const QString& path);
    // The OK command (button or Ctrl+Enter).
    void okCommand();

    QLineEdit* subjectEdit = nullptr;
    QLineEdit* senderNameEdit = nullptr;
    std::array<QRadioButton*, 2> replyOptions{};
    QLineEdit* replyAddressEdit = nullptr;
    QLineEdit* siteLoginEdit = nullptr;
    QPlainTextEdit* messageEdit = nullptr;
    QLabel* subjectLabel = nullptr;
    QLabel* senderNameLabel = nullptr;
    QLabel* replyAddressLabel = nullptr;
    QLabel* siteLoginLabel = nullptr;
    QLabel* messageLabel = nullptr;
    std::array<QLineEdit*, 3> attachmentEdits{};
    std::array<QPushButton*, 3> chooseAttachmentButtons{};
    std::array<QToolButton*, 3> removeAttachmentButtons{};
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;

    // Отмена, Esc and the close box; refused while the letter is being sent.
    void reject() override;

private:
    bool keyDown(QKeyEvent* key);
    void showReplyChannel();
    void chooseAttachment(int row);
    void removeAttachment(int row);
    void saveSettings();
    QLabel* labelOf(SupportLetter::Field f) const;
    QWidget* widgetOf(SupportLetter::Field f) const;

    Picker m_picker;
};
