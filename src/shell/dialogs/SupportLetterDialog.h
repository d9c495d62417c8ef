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

    QLineEdit* Text1 = nullptr;
    QLineEdit* Text4 = nullptr;
    std::array<QRadioButton*, 2> Option1{};
    QLineEdit* Text5 = nullptr;
    QLineEdit* Text6 = nullptr;
    QPlainTextEdit* Text2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label2 = nullptr;
    std::array<QLineEdit*, 3> Text3{};
    std::array<QPushButton*, 3> Command1{};
    std::array<QToolButton*, 3> Command2{};
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;

    // Отмена, Esc and the close box; refused while the letter is being sent.
    void reject() override;

private:
    bool keyDown(QKeyEvent* key);
    void Option1_Click();
    void Command1_Click(int row);
    void Command2_Click(int row);
    void saveSettings();
    QLabel* labelOf(SupportLetter::Field f) const;
    QWidget* widgetOf(SupportLetter::Field f) const;

    Picker m_picker;
};
