#pragma once
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The technology text editor: a large text box for a memo field of the card editor. The text comes in
// and goes back through appState().technologyText; dialogResult is set when the user discards the edit
// and stays as the opener set it (false) when the text is to be taken. With dialogMode 100 it only
// shows the text (the protocol of the legal act transition) and closes on any key.
class TechnologyTextEditor : public QDialog {
    Q_OBJECT
public:
    explicit TechnologyTextEditor(QWidget* parent = nullptr);

    QPlainTextEdit* textBox() const { return m_text; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* helpButton() const { return m_help; }

    // Opens a text for editing: puts `text` in, shows the editor modally and answers the text to keep
    // (the edited text, trimmed), or `text` itself when the edit was discarded.
    static QString EditText(const QString& text, QWidget* parent);

    void reject() override;   // the close box and Esc

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void accept() override;   // OK
    void discard();           // "Отмена"
    bool protocolMode() const;
    // The closing question; true when the window may close.
    bool mayClose(bool escape);

    QPlainTextEdit* m_text;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_help;
    bool m_changed = false;
    bool m_closing = false;
};
