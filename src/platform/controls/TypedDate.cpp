#include "platform/controls/TypedDate.h"

#include "platform/core/Messages.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>

namespace {

const char* const BeforeProperty = "typedDateBefore";
const char* const AskingProperty = "typedDateAsking";

bool showsDate(const QDateTimeEdit& box)
{
    return box.displayedSections() & QDateTimeEdit::DateSections_Mask;
}

// The guard of the boxes of GuardTypedDates.
class DateGuard : public QObject {
public:
    explicit DateGuard(QObject* parent)
        : QObject(parent)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QDateTimeEdit*>(watched);
        if (!box)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            box->setProperty(BeforeProperty, box->dateTime());
            break;
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                AcceptTypedDate(*box, box->property(BeforeProperty).toDateTime());
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
                !AcceptTypedDate(*box, box->property(BeforeProperty).toDateTime()))
                return true;
            break;
        }
        default:
            break;
        }
        return false;
    }
};

}  // namespace

QDate ReadTypedDate(const QString& text, const QString& format)
{
    return QDate::fromString(text.trimmed(), format);
}

bool AcceptTypedDate(QDateTimeEdit& box, const QDateTime& before)
{
    if (!showsDate(box) || box.property(AskingProperty).toBool())
        return true;
    const QString text = box.text().trimmed();
    // A box that may stay empty shows a blank for "no date".
    if (text.isEmpty() || (!box.specialValueText().trimmed().isEmpty() && text == box.specialValueText().trimmed()))
        return true;
    if (ReadTypedDate(text, box.displayFormat()).isValid())
        return true;
    QPointer<QDateTimeEdit> guarded(&box);
    box.setProperty(AskingProperty, true);
    Messages::warning(QStringLiteral("Дата \"") + text + QStringLiteral("\" не существует. Введите правильную дату в формате ") +
                      QStringLiteral("ДД.ММ.ГГГГ."));
    if (!guarded)
        return false;
    box.setProperty(AskingProperty, false);
    if (before.isValid())
        box.setDateTime(before);
    else
        box.setDateTime(box.dateTime());
    return false;
}

void GuardTypedDates(QDateTimeEdit* box)
{
    if (!box)
        return;
    box->setProperty(BeforeProperty, box->dateTime());
    box->installEventFilter(new DateGuard(box));
}
