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

std::optional<int> AcceptedQuantity(QString& text)
{
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d+)(,\\d*)?\\s*$"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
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
    Frame1 = new QGroupBox(caption, this);
    Label1 = new QLabel(QStringLiteral("Количество"), Frame1);
    Text1 = new QLineEdit(QString::number(value), Frame1);
    auto* frameLayout = new QHBoxLayout(Frame1);
    frameLayout->addWidget(Label1);
    frameLayout->addWidget(Text1);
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
    layout->addWidget(Frame1);
    layout->addLayout(buttons);
    connect(Ok, &QPushButton::clicked, this, &EaterCountDialog::Ok_Click);
    connect(Cancel, &QPushButton::clicked, this, &EaterCountDialog::Cancel_Click);
    for (QWidget* w : {static_cast<QWidget*>(Text1), static_cast<QWidget*>(Ok), static_cast<QWidget*>(Cancel)})
        w->installEventFilter(this);
}

void EaterCountDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Text1->selectAll();
    Text1->setFocus();
}

bool EaterCountDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && mods == Qt::ControlModifier) {
        Ok_Click();
        return true;
    }
    if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        Cancel_Click();
        return true;
    }
    if (enter && mods == Qt::NoModifier) {
        if (watched == Text1)
            Ok->setFocus();
        else if (watched == Ok)
            Ok_Click();
        else if (watched == Cancel)
            Cancel_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void EaterCountDialog::Ok_Click()
{
    QString text = Text1->text();
    const std::optional<int> number = autoorder::AcceptedQuantity(text);
    Text1->setText(text);
    if (!number) {
        Messages::warning(QStringLiteral("Количество должно быть больше нуля."));
        Text1->setFocus();
        return;
    }
    Text1->setText(QString::number(*number));
    m_value = *number;
    accept();
}

void EaterCountDialog::Cancel_Click()
{
    reject();
}
