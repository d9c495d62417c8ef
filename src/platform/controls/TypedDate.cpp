#include "platform/controls/TypedDate.h"

#include "platform/core/Messages.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QValidator>

#include <algorithm>

static void refuseTypedDate(QDateTimeEdit& box, const QString& typed, const QDateTime& before);

namespace {

const char* const BeforeProperty = "typedDateBefore";
const char* const AskingProperty = "typedDateAsking";
const char* const MovedOnProperty = "typedDateMovedOn";
const char* const ClickedInProperty = "typedDateClickedIn";
// What is typed over a selection that takes more than one part of the date (the whole text after
// Ctrl+A, or a box that shows no date) is kept here as typed and read as a whole date when the typing
// ends; the box's own part-by-part typing would keep the parts not yet typed.
const char* const WholeTextProperty = "typedDateWholeText";
// The date shown when a whole date began to be typed from its day on over a box that holds one: the
// parts not typed (the month and year after a day alone) are taken from it.
const char* const WholeFromProperty = "typedDateWholeFrom";
// How many digits were typed in a row into the day part.
const char* const DayDigitsProperty = "typedDateDayDigits";
// The digits typed in a row from the day on, part by part (day, month, year), and the date shown when
// they began ("dd.MM.yyyy"): the date being typed, which the box may not hold yet.
const char* const RunProperty = "typedDateRun";
const char* const RunFromProperty = "typedDateRunFrom";

bool IsDateSeparator(QChar c);
void leaveBox(QDateTimeEdit& box, bool forward);

bool showsDate(const QDateTimeEdit& box)
{
    return box.displayedSections() & QDateTimeEdit::DateSections_Mask;
}

const QDateTimeEdit::Section DateSections[] = {QDateTimeEdit::DaySection, QDateTimeEdit::MonthSection,
                                                QDateTimeEdit::YearSection};

QLineEdit* textOf(const QDateTimeEdit& box) { return box.findChild<QLineEdit*>(); }

// The text the box shows for what it holds.
QString shownDate(const QDateTimeEdit& box)
{
    if (!box.specialValueText().isEmpty() && box.dateTime() == box.minimumDateTime())
        return box.specialValueText();
    return box.dateTime().toString(box.displayFormat());
}

bool typingWhole(const QDateTimeEdit& box) { return box.property(WholeTextProperty).isValid(); }

// Shows `typed` in the box's text field without the box reading it part by part.
void showWhole(QDateTimeEdit& box, const QString& typed)
{
    box.setProperty(WholeTextProperty, typed);
    if (QLineEdit* text = textOf(box)) {
        const QSignalBlocker quiet(text);
        // The box's validator would settle a whole text such as "31.02.2027" on a date of its own.
        const QValidator* validator = text->validator();
        text->setValidator(nullptr);
        text->setText(typed);
        text->setCursorPosition(static_cast<int>(typed.size()));
        text->setValidator(validator);
    }
}

// A selection that takes more than one part of the date, or a box that shows no date at all.
bool selectionTakesWholeDate(const QDateTimeEdit& box)
{
    const QLineEdit* text = textOf(box);
    if (!text)
        return false;
    const QString shown = text->text().trimmed();
    if (shown.isEmpty() || (!box.specialValueText().trimmed().isEmpty() && shown == box.specialValueText().trimmed()))
        return true;
    const QString selected = text->selectedText();
    return std::any_of(selected.begin(), selected.end(), [](QChar c) { return !c.isDigit(); });
}

// The whole date typed: digits alone stand for "ddMMyyyy" or "ddMMyy".
QString wholeDateText(const QString& typed)
{
    const QString t = typed.trimmed();
    if (std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }) && (t.size() == 8 || t.size() == 6))
        return t.left(2) + QLatin1Char('.') + t.mid(2, 2) + QLatin1Char('.') + t.mid(4);
    QString normal = t;
    for (QChar& c : normal)
        if (IsDateSeparator(c))
            c = QLatin1Char('.');
    // "1.2.2025": a one-digit day or month.
    const QStringList parts = normal.split(QLatin1Char('.'));
    if (parts.size() == 3 && parts[0].size() <= 2 && parts[1].size() <= 2)
        return parts[0].rightJustified(2, QLatin1Char('0')) + QLatin1Char('.') + parts[1].rightJustified(2, QLatin1Char('0')) +
               QLatin1Char('.') + parts[2];
    return normal;
}

// A date typed from its day on but not to its end ("31", "31.03", "3103") completed with the parts of
// `from` ("dd.MM.yyyy") that were not typed.
QString completedDate(const QString& typed, const QString& from)
{
    QString normal = typed.trimmed();
    for (QChar& c : normal)
        if (IsDateSeparator(c))
            c = QLatin1Char('.');
    while (normal.endsWith(QLatin1Char('.')))
        normal.chop(1);
    QStringList parts = normal.split(QLatin1Char('.'));
    if (parts.size() == 1 && parts[0].size() <= 4 && parts[0].size() > 2)
        parts = QStringList{parts[0].left(2), parts[0].mid(2)};
    const QStringList fromParts = from.split(QLatin1Char('.'));
    if (parts.size() >= 3 || fromParts.size() != 3 || (parts.size() == 1 && parts[0].size() > 2))
        return typed;
    while (parts.size() < 3)
        parts << fromParts[parts.size()];
    return parts.join(QLatin1Char('.'));
}

// Ends the typing of a whole date: a date of the calendar is taken, anything else refused. True when
// the box now holds a date that was typed or nothing was being typed.
bool finishWhole(QDateTimeEdit& box)
{
    if (!typingWhole(box))
        return true;
    QString typed = box.property(WholeTextProperty).toString();
    const QString from = box.property(WholeFromProperty).toString();
    box.setProperty(WholeTextProperty, QVariant());
    box.setProperty(WholeFromProperty, QVariant());
    const QDateTime before = box.property(BeforeProperty).toDateTime();
    if (typed.trimmed().isEmpty()) {
        box.setDateTime(before.isValid() ? before : box.dateTime());
        return true;
    }
    if (!from.isEmpty())
        typed = completedDate(typed, from);
    const QDate date = ReadTypedDate(wholeDateText(typed), box.displayFormat());
    if (!date.isValid()) {
        refuseTypedDate(box, wholeDateText(typed), before);
        return false;
    }
    if (date < box.minimumDate() || date > box.maximumDate()) {
        refuseTypedDate(box, wholeDateText(typed), before);
        return false;
    }
    box.setDate(date);
    // The box shows what it holds again, also when the date did not change.
    if (QLineEdit* text = textOf(box))
        if (text->text() != shownDate(box)) {
            const QSignalBlocker quiet(text);
            text->setText(shownDate(box));
        }
    return true;
}

// The guard of the boxes of GuardTypedDates.
class DateGuard : public QObject {
public:
    explicit DateGuard(QObject* parent)
        : QObject(parent)
    {
    }
    // A typed digit is being passed to the box.
    bool typing() const { return m_passing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QDateTimeEdit*>(watched);
        // Clicks on the text land on the box's own text field.
        const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
        if (!box && mouse && qobject_cast<QLineEdit*>(watched))
            box = qobject_cast<QDateTimeEdit*>(watched->parent());
        else if (box && mouse && box->findChild<QLineEdit*>())
            return false;
        if (!box || m_passing)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            box->setProperty(BeforeProperty, box->dateTime());
            box->setProperty(DayDigitsProperty, 0);
            box->setProperty(RunProperty, QVariant());
            // The focus comes before the click that brought it is handled.
            box->setProperty(ClickedInProperty, static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason);
            break;
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                AcceptTypedDate(*box);
            break;
        }
        case QEvent::MouseButtonRelease:
            box->setProperty(DayDigitsProperty, 0);
            box->setProperty(RunProperty, QVariant());
            // A click readies the box for typing: into a box entered by this click a date is typed from
            // its day on; in a box that had the focus, the part clicked is typed over.
            if (showsDate(*box) && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                QPointer<QDateTimeEdit> clicked(box);
                const bool fresh = box->property(ClickedInProperty).toBool();
                box->setProperty(ClickedInProperty, false);
                QTimer::singleShot(0, box, [clicked, fresh] {
                    if (!clicked || !clicked->hasFocus())
                        return;
                    const QDateTimeEdit::Section section =
                        fresh || clicked->currentSection() == QDateTimeEdit::NoSection ? clicked->sectionAt(0) : clicked->currentSection();
                    clicked->setSelectedSection(section);
                    clicked->setProperty(MovedOnProperty, false);
                });
            }
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                return !AcceptTypedDate(*box);
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                // Tab goes on to the next box, as from any other field: a box that stepped through its
                // parts on Tab kept the user in it, and a Down or a digit meant for the next box changed
                // this one. The parts are reached with Left and Right. A refused date keeps the focus.
                if (!AcceptTypedDate(*box))
                    return true;
                leaveBox(*box, key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
                return true;
            }
            if (!showsDate(*box))
                return false;
            // A pasted text is read as a whole date, as if typed: the box would settle a day its month
            // lacks on another date by itself.
            if (key->matches(QKeySequence::Paste)) {
                showWhole(*box, QGuiApplication::clipboard()->text().trimmed());
                box->setProperty(WholeFromProperty, QVariant());
                finishWhole(*box);
                return true;
            }
            if (typingWhole(*box))
                return typeWhole(*box, key);
            if (key->text().isEmpty()) {
                box->setProperty(DayDigitsProperty, 0);
                box->setProperty(RunProperty, QVariant());
                return false;
            }
            const QChar typed = key->text().front();
            if ((typed.isDigit() || IsDateSeparator(typed)) && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                selectionTakesWholeDate(*box)) {
                showWhole(*box, QString(typed));
                return true;
            }
            if (!typed.isDigit()) {
                box->setProperty(DayDigitsProperty, 0);
                if (!IsDateSeparator(typed))
                    box->setProperty(RunProperty, QVariant());
                // The separator after a day or month typed in full: the box has already moved on to the
                // next part by itself, and must not skip it.
                if (IsDateSeparator(typed) && box->property(MovedOnProperty).toBool()) {
                    box->setProperty(MovedOnProperty, false);
                    return true;
                }
                box->setProperty(MovedOnProperty, false);
                return false;
            }
            return typeDigit(*box, key);
        }
        default:
            break;
        }
        return false;
    }

private:
    // A key while a whole date is being typed: digits and separators are added, Backspace takes the
    // last one back, Escape puts back the date the box had; any other key ends the typing first.
    bool typeWhole(QDateTimeEdit& box, QKeyEvent* key)
    {
        QString typed = box.property(WholeTextProperty).toString();
        const QString text = key->text();
        if (key->key() == Qt::Key_Backspace) {
            typed.chop(1);
            showWhole(box, typed);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            box.setProperty(WholeTextProperty, QVariant());
            box.setProperty(WholeFromProperty, QVariant());
            const QDateTime before = box.property(BeforeProperty).toDateTime();
            box.setDateTime(before.isValid() ? before : box.dateTime());
            if (QLineEdit* line = textOf(box)) {
                const QSignalBlocker quiet(line);
                line->setText(shownDate(box));
            }
            return true;
        }
        if (!text.isEmpty() && (text.front().isDigit() || IsDateSeparator(text.front())) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // No date is longer than its format with a separator too many.
            const QChar c = text.front();
            if (IsDateSeparator(c)) {
                // A separator after a separator, or before any digit, separates nothing.
                if (!typed.isEmpty() && !IsDateSeparator(typed.back()) && typed.size() < box.displayFormat().size() + 2)
                    typed += QLatin1Char('.');
            } else if (typed.size() < box.displayFormat().size() + 2) {
                // Typed with separators, a day or a month of two digits is whole: the next digit begins
                // the next part.
                const bool separated = std::any_of(typed.begin(), typed.end(), IsDateSeparator);
                int lastPart = 0;
                for (qsizetype i = typed.size(); i > 0 && !IsDateSeparator(typed[i - 1]); --i)
                    ++lastPart;
                if (separated && lastPart >= 2 && typed.count(QLatin1Char('.')) < 2)
                    typed += QLatin1Char('.');
                typed += c;
            }
            showWhole(box, typed);
            return true;
        }
        // Arrows, Delete and letters act on the date the typing gave; a refused one is not acted on.
        return !finishWhole(box);
    }

    // A digit typed into one part of the date may make the box change another part by itself (the day
    // 31 becomes 29 when the month 02 is typed). Such a date was never typed: it is refused.
    bool typeDigit(QDateTimeEdit& box, QKeyEvent* key)
    {
        const QDateTimeEdit::Section typedInto = box.currentSection();
        QString before[3];
        for (int s = 0; s < 3; ++s)
            before[s] = box.sectionText(DateSections[s]);
        m_passing = true;
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(&box, &copy);
        m_passing = false;
        bool changedByItself = false;
        QString meant[3];
        for (int s = 0; s < 3; ++s) {
            const QString now = box.sectionText(DateSections[s]);
            const bool keepsTyped = DateSections[s] != typedInto && !before[s].isEmpty() && now != before[s];
            changedByItself = changedByItself || keepsTyped;
            meant[s] = keepsTyped ? before[s] : now;
        }
        // A day typed from its first digit that the month shown cannot take with a second one (a "3" in
        // February) makes the box move on to the month by itself, and the next digit would go there: the
        // day is typed on as the start of a whole date, its month and year kept unless typed too.
        const int dayDigits = box.property(DayDigitsProperty).toInt();
        box.setProperty(DayDigitsProperty, typedInto == QDateTimeEdit::DaySection ? dayDigits + 1 : 0);
        // The digits typed from the day on are the date typed. Where the box holds another one than they
        // say (the day 31 cut to 30 before the month 12 is typed, the 29th of February cut to the 28th
        // before the year 2028), the typing goes on as that of a whole date, read when it ends.
        QStringList run = box.property(RunProperty).toStringList();
        if (typedInto == QDateTimeEdit::DaySection && dayDigits == 0) {
            run = QStringList{QString(), QString(), QString()};
            box.setProperty(RunFromProperty, before[0] + QLatin1Char('.') + before[1] + QLatin1Char('.') + before[2]);
        }
        if (run.size() == 3) {
            const int part = typedInto == QDateTimeEdit::DaySection ? 0 : typedInto == QDateTimeEdit::MonthSection ? 1 : 2;
            run[part] += key->text();
            box.setProperty(RunProperty, run);
            const bool dayCut = run[0].size() == 2 && box.sectionText(QDateTimeEdit::DaySection).toInt() != run[0].toInt();
            // A day and month no year has (31.02, 31.04) are refused as soon as they are typed.
            const bool noYearHasIt = run[0].size() == 2 && run[1].size() == 2 && !QDate(2000, run[1].toInt(), run[0].toInt()).isValid();
            if ((dayCut || changedByItself) && !noYearHasIt) {
                QString typed = run[0];
                for (int p = 1; p < 3 && !run[p].isEmpty(); ++p)
                    typed += QLatin1Char('.') + run[p];
                box.setProperty(RunProperty, QVariant());
                // Until the typing ends the box holds the date it had, not the one it made by itself.
                if (const QDateTime held = box.property(BeforeProperty).toDateTime(); held.isValid())
                    box.setDateTime(held);
                showWhole(box, typed);
                box.setProperty(WholeFromProperty, box.property(RunFromProperty));
                box.setProperty(MovedOnProperty, false);
                return true;
            }
        }
        if (!changedByItself && typedInto == QDateTimeEdit::DaySection && dayDigits == 0 && box.currentSection() != typedInto &&
            key->text() == QStringLiteral("3")) {
            const QString from = before[0] + QLatin1Char('.') + before[1] + QLatin1Char('.') + before[2];
            showWhole(box, key->text());
            box.setProperty(WholeFromProperty, from);
            box.setProperty(MovedOnProperty, false);
            return true;
        }
        if (changedByItself) {
            const QString typed = meant[0] + QLatin1Char('.') + meant[1] + QLatin1Char('.') + meant[2];
            box.setProperty(RunProperty, QVariant());
            refuseTypedDate(box, typed, box.property(BeforeProperty).toDateTime());
        }
        box.setProperty(MovedOnProperty, !changedByItself && box.currentSection() != typedInto);
        return true;
    }

    bool m_passing = false;
};

// Moves the focus from `box` to the next (or the previous) control of its window, as Tab does from any
// field: the box's parent is asked to step, from the box that has the focus.
void leaveBox(QDateTimeEdit& box, bool forward)
{
    QWidget* parent = box.parentWidget();
    if (!parent)
        return;
    QKeyEvent step(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    QCoreApplication::sendEvent(parent, &step);
}

bool IsDateSeparator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('/') || c == QLatin1Char('-');
}

}  // namespace

// Tells the user that `typed` is no date and puts `before` back into the box.
static void refuseTypedDate(QDateTimeEdit& box, const QString& typed, const QDateTime& before)
{
    QPointer<QDateTimeEdit> guarded(&box);
    box.setProperty(AskingProperty, true);
    Messages::warning(QStringLiteral("Дата \"") + typed + QStringLiteral("\" не существует. Введите правильную дату в формате ") +
                      QStringLiteral("ДД.ММ.ГГГГ."));
    if (!guarded)
        return;
    box.setProperty(AskingProperty, false);
    box.setDateTime(before.isValid() ? before : box.dateTime());
}


QDate ReadTypedDate(const QString& text, const QString& format)
{
    const QString t = text.trimmed();
    const QDate full = QDate::fromString(t, format);
    if (full.isValid() || !format.contains(QStringLiteral("yyyy")))
        return full;
    // A year typed with two digits is one of this century: "13.12.26" is 13.12.2026.
    const QDate shortYear = QDate::fromString(t, QString(format).replace(QStringLiteral("yyyy"), QStringLiteral("yy")));
    if (!shortYear.isValid())
        return shortYear;
    return QDate(2000 + shortYear.year() % 100, shortYear.month(), shortYear.day());
}

bool AcceptTypedDate(QDateTimeEdit& box)
{
    const QDateTime before = box.property(BeforeProperty).toDateTime();
    if (!showsDate(box) || box.property(AskingProperty).toBool())
        return true;
    if (typingWhole(box))
        return finishWhole(box);
    const QString text = box.text().trimmed();
    // A box that may stay empty shows a blank for "no date".
    if (text.isEmpty() || (!box.specialValueText().trimmed().isEmpty() && text == box.specialValueText().trimmed()))
        return true;
    const QDate typed = ReadTypedDate(text, box.displayFormat());
    if (typed.isValid()) {
        // The box keeps what was read ("131226" typed is 13.12.2026, not the year 26).
        if (typed != box.date())
            box.setDate(typed);
        return true;
    }
    refuseTypedDate(box, text, before);
    return false;
}

void GuardTypedDates(QDateTimeEdit* box)
{
    if (!box)
        return;
    box->setProperty(BeforeProperty, box->dateTime());
    auto* guard = new DateGuard(box);
    box->installEventFilter(guard);
    if (QLineEdit* text = box->findChild<QLineEdit*>())
        text->installEventFilter(guard);
    // The value to go back to is the last one not made by typed digits: set by the program, chosen in the
    // calendar or stepped with the arrow keys.
    QObject::connect(box, &QDateTimeEdit::dateTimeChanged, guard, [box, guard] {
        if (!guard->typing())
            box->setProperty(BeforeProperty, box->dateTime());
    });
}
