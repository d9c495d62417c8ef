#pragma once
#include <QDialog>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace autoorder {

// The number typed as a number of eaters: "." read as ","; the whole part (before the first ",") must be
// from 1 to 32767 and the rest digits. `text` gets the "." replaced. std::nullopt when refused.
std::optional<int> AcceptedQuantity(QString& text);

}  // namespace autoorder

// The quantity prompt "Количество": the number of eaters of one eater type. Enter in the number box
// moves to OK, Ctrl+Enter accepts, Esc cancels. A refused number is named to the user and the prompt
// stays open.
class EaterCountDialog : public QDialog {
    Q_OBJECT
public:
    // `caption`: the eater type's short name (the frame's caption); `value`: the number shown at first.
    EaterCountDialog(const QString& caption, int value, QWidget* parent = nullptr);

    // The accepted number (the value shown at first until OK accepts one).
    int value() const { return m_value; }

    void takeCount();
    void cancel();

    QGroupBox* countFrame = nullptr;
    QLabel* countLabel = nullptr;
    QLineEdit* countEdit = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int m_value = 0;
};
