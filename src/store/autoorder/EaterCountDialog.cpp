/*
 * Parses a typed quantity and runs a small modal prompt around it. Button clicks, and key presses
 * caught by one event filter on the number box and both buttons, all end in takeCount or cancel,
 * so a count passes the same check however it is confirmed. m_value changes only after that check,
 * so after a cancel value() still gives the number the prompt opened with.
 */
#include "store/autoorder/EaterCountDialog.h"

#include "platform/core/Messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace autoorder {

// The fraction is dropped, not rounded: "12.5" becomes "12,5" and gives 12, while "0,9" has the
// whole part 0 and is refused. Digits are required before the comma, so ",5" and an empty text are
// refused too.
std::optional<int> AcceptedQuantity(QString& text)
{
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d+)(,\\d*)?\\s*$"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    // Cutting to 12 digits keeps the conversion in range. The size test below then refuses longer
    // input: eleven zeros followed by 15 would otherwise be cut to 1 and pass.
    const qlonglong whole = match.captured(1).left(12).toLongLong(&ok);
    if (!ok || whole < 1 || whole > 32767 || match.captured(1).size() > 12)
        return std::nullopt;
    return static_cast<int>(whole);
}

}  // namespace autoorder

EaterCountDialog::EaterCountDialog(const QString& caption, int value, QWidget* parent)
    : QDialog(parent), m_value(value)
{
    setWindowTitle(QStringLiteral("Количество"));
    countFrame = new QGroupBox(caption, this);
    countLabel = new QLabel(QStringLiteral("Количество"), countFrame);
    countEdit = new QLineEdit(QString::number(value), countFrame);
    auto* frameLayout = new QHBoxLayout(countFrame);
    frameLayout->addWidget(countLabel);
    frameLayout->addWidget(countEdit);
    Ok = new QPushButton(QStringLiteral("OK"), this);
    Cancel = new QPushButton(QStringLiteral("Отмена"), this);
    // Enter is read by the dialog itself, not by a default button.
    for (QPushButton* button : {Ok, Cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok);
    buttons->addWidget(Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(countFrame);
    layout->addLayout(buttons);
    connect(Ok, &QPushButton::clicked, this, &EaterCountDialog::takeCount);
    connect(Cancel, &QPushButton::clicked, this, &EaterCountDialog::cancel);
    // The filter sees a key before the widget it was typed in, which lets Enter mean something
    // different in each of the three.
    for (QWidget* w : {static_cast<QWidget*>(countEdit), static_cast<QWidget*>(Ok), static_cast<QWidget*>(Cancel)})
        w->installEventFilter(this);
}

void EaterCountDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    countEdit->selectAll();
    countEdit->setFocus();
}

bool EaterCountDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is masked out, so Enter on the numeric keypad still compares equal to
    // NoModifier.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && mods == Qt::ControlModifier) {
        takeCount();
        return true;
    }
    if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        cancel();
        return true;
    }
    if (enter && mods == Qt::NoModifier) {
        if (watched == countEdit)
            Ok->setFocus();
        else if (watched == Ok)
            takeCount();
        else if (watched == Cancel)
            cancel();
        // The key is consumed here, so the dialog's own Enter handling does not run after it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void EaterCountDialog::takeCount()
{
    QString text = countEdit->text();
    const std::optional<int> number = autoorder::AcceptedQuantity(text);
    // The text goes back with its comma even when refused, so the user sees what was read.
    countEdit->setText(text);
    if (!number) {
        Messages::warning(QStringLiteral("Количество должно быть больше нуля."));
        countEdit->setFocus();
        return;
    }
    countEdit->setText(QString::number(*number));
    m_value = *number;
    accept();
}

void EaterCountDialog::cancel()
{
    reject();
}
