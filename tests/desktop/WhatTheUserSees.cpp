#include "desktop/WhatTheUserSees.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextEdit>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>

namespace seen {

namespace {

QString name(const QWidget* w)
{
    QString n = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        n += QStringLiteral(" ") + w->objectName();
    return n;
}

// A caption as it is drawn: without the mnemonic marks.
QString shownText(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

int textWidth(const QFontMetrics& fm, const QString& text)
{
    int width = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        width = std::max(width, fm.horizontalAdvance(line));
    return width;
}

// The part of `w` (in its own coordinates) that its parents let be seen, up to the window. A control
// inside a scrolled area counts as seen: the user reaches it by scrolling.
QRect seenRect(const QWidget* w, const QWidget* window)
{
    QRect r = w->rect();
    const QWidget* child = w;
    QPoint offset(0, 0);   // from `w` to `child`'s parent
    while (child != window && child->parentWidget()) {
        const QWidget* parent = child->parentWidget();
        offset += child->pos();
        if (qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) && parent != window)
            break;   // a viewport: what lies beyond is scrolled to
        r &= parent->rect().translated(-offset);
        child = parent;
    }
    return r;
}

// The first visible control painted over `area` of `w` (in `w`'s coordinates): a later sibling of `w` or
// of one of its parents up to the window. Null when nothing covers it.
const QWidget* coveredBy(const QWidget* w, const QRect& area, const QWidget* window)
{
    const QWidget* child = w;
    QPoint offset(0, 0);   // from `w` to `child`'s parent
    while (child != window && child->parentWidget()) {
        const QWidget* parent = child->parentWidget();
        offset += child->pos();
        const QObjectList& siblings = parent->children();
        bool above = false;
        for (const QObject* o : siblings) {
            if (o == child) {
                above = true;
                continue;
            }
            const auto* sibling = qobject_cast<const QWidget*>(o);
            // A size grip paints only its corner.
            if (!above || !sibling || sibling->isWindow() || !sibling->isVisible() || qobject_cast<const QSizeGrip*>(sibling))
                continue;
            if (sibling->geometry().translated(-offset).intersects(area))
                return sibling;
        }
        if (qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) && parent != window)
            break;
        child = parent;
    }
    return nullptr;
}

QString coverFault(const QWidget* w, const QString& text, const QWidget* cover)
{
    return QStringLiteral("%1 \"%2\" is covered by %3").arg(name(w), text, name(cover));
}

QString fault(const QWidget* w, const QString& text, int needed, int room, const char* what = "wide")
{
    return QStringLiteral("%1 \"%2\" needs %3 px %4 but shows %5").arg(name(w), text).arg(needed).arg(QString::fromLatin1(what)).arg(room);
}

void checkLabel(QLabel* label, const QWidget* window, QStringList& faults)
{
    if (label->text().trimmed().isEmpty() || !label->pixmap().isNull())
        return;
    const QRect room = seenRect(label, window);
    const QString text = label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()) ? label->text() : shownText(label->text());
    if (label->wordWrap()) {
        // Wrapped lines break between words only: a word wider than the label is cut all the same.
        const int frame = label->width() - label->contentsRect().width() + 2 * label->margin() + label->indent();
        int widest = 0;
        if (label->textFormat() != Qt::RichText && !Qt::mightBeRichText(label->text()))
            for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                widest = std::max(widest, label->fontMetrics().horizontalAdvance(word));
        const int height = label->heightForWidth(label->width());
        if (widest + frame > room.width())
            faults << fault(label, text, widest + frame, room.width());
        else if (height > room.height())
            faults << fault(label, text, height, room.height(), "high");
        else if (const QWidget* cover = coveredBy(label, QRect(0, 0, label->width(), std::min(height, label->height())), window))
            faults << coverFault(label, text, cover);
        return;
    }
    const QSize hint = label->sizeHint();
    if (hint.width() > room.width())
        faults << fault(label, text, hint.width(), room.width());
    else if (label->fontMetrics().height() > room.height())
        faults << fault(label, text, label->fontMetrics().height(), room.height(), "high");
    else if (const QWidget* cover = coveredBy(label, QStyle::alignedRect(label->layoutDirection(), label->alignment(), hint.boundedTo(label->size()), label->rect()), window))
        faults << coverFault(label, text, cover);
}

void checkButton(QAbstractButton* button, const QWidget* window, QStringList& faults)
{
    const QString text = shownText(button->text());
    if (text.trimmed().isEmpty())
        return;
    const QRect room = seenRect(button, window);
    const QFontMetrics fm = button->fontMetrics();
    int needed = textWidth(fm, text);
    int available = 0;
    if (auto* tool = qobject_cast<QToolButton*>(button)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return;
        needed = tool->sizeHint().width();
        available = room.width();
    } else {
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = room;
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        if (!button->icon().isNull())
            needed += button->iconSize().width() + 4;
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox*>(button))
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton*>(button))
            contents = QStyle::SE_RadioButtonContents;
        else if (auto* push = qobject_cast<QPushButton*>(button)) {
            if (push->isDefault())
                option.features |= QStyleOptionButton::DefaultButton;
            if (push->autoDefault())
                option.features |= QStyleOptionButton::AutoDefaultButton;
        }
        available = button->style()->subElementRect(contents, &option, button).width();
    }
    if (needed > available)
        faults << fault(button, text, needed, available);
    else if (fm.height() > room.height())
        faults << fault(button, text, fm.height(), room.height(), "high");
    else if (const QWidget* cover = coveredBy(button, button->rect(), window))
        faults << coverFault(button, text, cover);
}

void checkCombo(QComboBox* combo, const QWidget* window, QStringList& faults)
{
    if (combo->isEditable() || combo->currentText().isEmpty())
        return;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.rect = seenRect(combo, window);
    option.editable = false;
    option.frame = combo->hasFrame();
    option.currentText = combo->currentText();
    const int room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
    int needed = combo->fontMetrics().horizontalAdvance(combo->currentText());
    if (!combo->itemIcon(combo->currentIndex()).isNull())
        needed += combo->iconSize().width() + 4;
    if (needed > room)
        faults << fault(combo, combo->currentText(), needed, room);
}

void checkGroupBox(QGroupBox* box, const QWidget* window, QStringList& faults)
{
    const QString title = shownText(box->title());
    if (title.trimmed().isEmpty())
        return;
    const int needed = box->fontMetrics().horizontalAdvance(title) + 8;
    const int room = seenRect(box, window).width();
    if (needed > room)
        faults << fault(box, title, needed, room);
}

void checkHeader(QHeaderView* header, const QWidget* window, QStringList& faults)
{
    QAbstractItemModel* model = header->model();
    if (!model || !header->isVisible())
        return;
    const QFontMetrics fm = header->fontMetrics();
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i) || header->sectionSize(i) <= 0)
            continue;
        const QString text = model->headerData(i, header->orientation(), Qt::DisplayRole).toString();
        if (text.trimmed().isEmpty())
            continue;
        int needed = textWidth(fm, text) + margin;
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == i)
            needed += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
        const int room = header->orientation() == Qt::Horizontal ? header->sectionSize(i) : header->width();
        if (needed > room)
            faults << QStringLiteral("%1 column \"%2\" needs %3 px but is %4 px").arg(name(header), text).arg(needed).arg(room);
    }
}

bool shown(const QWidget* w, const QWidget* window)
{
    return w->isVisibleTo(window) && w->isVisible() && !seenRect(w, window).isEmpty();
}

}  // namespace

QStringList unreadableTexts(QWidget* window)
{
    QStringList faults;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (shown(label, window))
            checkLabel(label, window, faults);
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (shown(button, window) && button->objectName() != QLatin1String("qt_toolbar_ext_button"))
            checkButton(button, window, faults);
    for (QComboBox* combo : window->findChildren<QComboBox*>())
        if (shown(combo, window))
            checkCombo(combo, window, faults);
    for (QGroupBox* box : window->findChildren<QGroupBox*>())
        if (shown(box, window))
            checkGroupBox(box, window, faults);
    for (QHeaderView* header : window->findChildren<QHeaderView*>())
        if (shown(header, window))
            checkHeader(header, window, faults);
    faults << hiddenToolButtons(window);
    return faults;
}

QStringList squashedControls(QWidget* window)
{
    QStringList faults;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const bool measured = qobject_cast<QComboBox*>(w) || qobject_cast<QGroupBox*>(w) || qobject_cast<QCheckBox*>(w)
            || qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w);
        if (!measured || !shown(w, window) || qobject_cast<QComboBox*>(w->parentWidget()))
            continue;
        const int needed = w->minimumSizeHint().height();
        const int room = seenRect(w, window).height();
        if (room < needed)
            faults << QStringLiteral("%1 is %2×%3 px, lower than the %4 px it needs").arg(name(w)).arg(w->width()).arg(room).arg(needed);
    }
    return faults;
}

QStringList cutCells(QTreeWidget* list)
{
    QStringList faults;
    // A view item's text stands inside a margin on either side of its cell.
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = list->topLevelItem(r);
        for (int c = 0; c < list->columnCount(); ++c) {
            const QString text = item->text(c);
            if (list->isColumnHidden(c) || list->columnWidth(c) <= 0 || text.trimmed().isEmpty())
                continue;
            const QVariant font = item->data(c, Qt::FontRole);
            const QFontMetrics fm = font.isValid() ? QFontMetrics(font.value<QFont>()) : list->fontMetrics();
            int room = list->columnWidth(c) - margin;
            if (list->header()->logicalIndex(0) == c && list->rootIsDecorated())
                room -= list->indentation();
            if (fm.horizontalAdvance(text) > room)
                faults << QStringLiteral("%1 row %2 «%3» needs %4 px but its column %5 gives %6").arg(name(list)).arg(r).arg(text).arg(fm.horizontalAdvance(text)).arg(c).arg(room);
        }
    }
    return faults;
}

QStringList hiddenToolButtons(QWidget* window)
{
    QStringList faults;
    for (QToolBar* bar : window->findChildren<QToolBar*>()) {
        if (!shown(bar, window))
            continue;
        for (QToolButton* more : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
            if (more->isVisible())
                faults << QStringLiteral("%1 does not show all its buttons (they are behind \"››\")").arg(name(bar));
        // Each button or field of the toolbar stands whole inside it.
        for (QAction* action : bar->actions()) {
            QWidget* w = bar->widgetForAction(action);
            if (!action->isVisible() || action->isSeparator() || !w)
                continue;
            if (!w->isVisible() || !bar->rect().contains(w->geometry()))
                faults << QStringLiteral("%1 does not show «%2»")
                              .arg(name(bar), !action->text().isEmpty() ? shownText(action->text())
                                                  : !action->toolTip().isEmpty() ? action->toolTip() : action->objectName());
        }
    }
    return faults;
}

void waitUntilShown(QWidget* window)
{
    QElapsedTimer clock;
    clock.start();
    // Exposed, and placed in its frame: on a busy machine the window manager's frame may come after
    // the window is exposed, and until then the window's frame reads 0×0 (seen to take over 3 seconds
    // with the whole suite and a benchmark beside it).
    const auto placed = [window] {
        const QRect frame = window->frameGeometry();
        return window->windowHandle() && window->windowHandle()->isExposed() && frame.width() >= window->width()
               && frame.height() >= window->height();
    };
    while (clock.elapsed() < 10000 && !placed())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
}

QStringList sizeFaults(QWidget* window, const QSize& minimum)
{
    QStringList faults;
    if (window->isMinimized())
        return {name(window) + QStringLiteral(" opened minimised")};
    const QSize size = window->size();
    if (size.width() < minimum.width() || size.height() < minimum.height())
        faults << QStringLiteral("%1 is %2×%3 px, less than %4×%5").arg(name(window)).arg(size.width()).arg(size.height()).arg(minimum.width()).arg(minimum.height());
    QWidget* form = window;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window))
        form = sub->widget();
    if (form && form->layout()) {
        const QSize needs = form->layout()->minimumSize();
        if (form->width() < needs.width() || form->height() < needs.height())
            faults << QStringLiteral("%1 is %2×%3 px, less than its layout needs (%4×%5)").arg(name(form)).arg(form->width()).arg(form->height()).arg(needs.width()).arg(needs.height());
    }
    if (window->isWindow()) {
        const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (screen && !screen->availableGeometry().contains(window->frameGeometry()))
            faults << QStringLiteral("%1 leaves the screen: %2,%3 %4×%5 on %6×%7").arg(name(window)).arg(window->frameGeometry().x()).arg(window->frameGeometry().y()).arg(window->frameGeometry().width()).arg(window->frameGeometry().height()).arg(screen->availableGeometry().width()).arg(screen->availableGeometry().height());
    }
    return faults;
}

QStringList titleFaults(QWidget* window)
{
    // openbox writes the title in sans bold 8 pt between the window's icon and its iconify, maximise and
    // close buttons (about 22 px each with their spacing), inside the frame's edges.
    QFont titleFont(QStringLiteral("sans"));
    titleFont.setPointSize(8);
    titleFont.setBold(true);
    const QString title = window->windowTitle();
    const int needed = QFontMetrics(titleFont).horizontalAdvance(title) + 4 * 22 + 12;
    // Read before the window manager's frame is known, the frame may still be a pixel wide: the window
    // itself is then the least it has.
    const int has = std::max(window->frameGeometry().width(), window->width());
    if (has < needed)
        return {QStringLiteral("%1 is %2 px wide with its frame: its title \"%3\" needs %4 px").arg(name(window)).arg(has).arg(title).arg(needed)};
    return {};
}

bool isEditableField(const QWidget* w)
{
    if (!w || !w->isEnabled())
        return false;
    if (auto* line = qobject_cast<const QLineEdit*>(w))
        return !line->isReadOnly();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return !spin->isReadOnly();
    if (auto* text = qobject_cast<const QTextEdit*>(w))
        return !text->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        return !plain->isReadOnly();
    if (qobject_cast<const QComboBox*>(w))
        return true;
    return false;
}

bool hasFieldToTypeIn(QWidget* window)
{
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisible() && !qobject_cast<QComboBox*>(w->parentWidget()) && isEditableField(w))
            return true;
    return false;
}

QString focusHolder(QWidget* window)
{
    QWidget* focus = window->focusWidget();
    if (!focus)
        return QStringLiteral("(none)");
    // An editable combo box keeps the focus in its line.
    if (auto* combo = qobject_cast<QComboBox*>(focus->parentWidget()); combo && combo->lineEdit() == focus)
        focus = combo;
    return name(focus);
}

}  // namespace seen
