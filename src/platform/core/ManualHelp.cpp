/*
 * Sends F1 presses and help-button clicks to one opener callback, which shows the manual at a
 * chapter. A widget carries its chapter as a dynamic property, and a lookup climbs from a window
 * through its parents until it finds one. The callbacks are function-local statics set by
 * assigning through their accessors, and an empty one is skipped.
 */
#include "platform/core/ManualHelp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* kChapterProperty = "korvelManualChapter";

class F1Filter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        // The filter also sees the key on the native window object, which is no widget and must
        // not reach the cast.
        if (!watched->isWidgetType())
            return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        QWidget* modal = QApplication::activeModalWidget();
        if (modal) {
            if (window != modal)
                return false;
            QString chapter = ManualHelp::chapterOf(modal);
            // In a modal window F1 is consumed even when no chapter is found; outside one, an
            // empty name leaves the key alone.
            if (chapter.isEmpty() && ManualHelp::activeWindowChapter())
                chapter = ManualHelp::activeWindowChapter()();
            ManualHelp::open(chapter);
            return true;
        }
        // A window of its own beside the main window opens its chapter; the main window's F1 is its
        // menu command.
        const QString chapter = ManualHelp::chapterOf(window);
        if (chapter.isEmpty())
            return false;
        ManualHelp::open(chapter);
        return true;
    }
};

}  // namespace

namespace ManualHelp {

std::function<void(const QString& chapter)>& opener()
{
    static std::function<void(const QString&)> f;
    return f;
}

void open(const QString& chapter)
{
    if (opener())
        opener()(chapter);
}

std::function<QString()>& activeWindowChapter()
{
    static std::function<QString()> f;
    return f;
}

QString chapterOf(const QWidget* window)
{
    // parentWidget() crosses window borders, so a box that names nothing takes the chapter of the
    // dialog that is its parent.
    for (const QWidget* w = window; w; w = w->parentWidget()) {
        const QString chapter = w->property(kChapterProperty).toString();
        if (!chapter.isEmpty())
            return chapter;
    }
    return {};
}

namespace {
QString& boxChapter()
{
    static QString chapter;
    return chapter;
}
}  // namespace

// Scopes must end in reverse order, since the destructor puts back what the constructor found:
// "a", then "b" inside it, then "a" again, then empty.
BoxChapter::BoxChapter(const QString& chapter)
    : m_outer(boxChapter())
{
    boxChapter() = chapter;
}

BoxChapter::~BoxChapter() { boxChapter() = m_outer; }

QString BoxChapter::current() { return boxChapter(); }

void setChapter(QWidget* window, const QString& chapter)
{
    if (window)
        window->setProperty(kChapterProperty, chapter);
}

void connectButton(QAbstractButton* button, const QString& chapter)
{
    if (!button)
        return;
    // The chapter named is the window's own, whatever window stands under it: F1 and the button open
    // the same chapter, the one the window names at the time of the press.
    if (!chapter.isEmpty() && button->window()->property(kChapterProperty).toString().isEmpty())
        setChapter(button->window(), chapter);
    QPointer<QAbstractButton> guard(button);
    QObject::connect(button, &QAbstractButton::clicked, button, [guard] {
        if (guard)
            open(chapterOf(guard->window()));
    });
}

void installF1()
{
    static QPointer<F1Filter> filter;
    // Does nothing before the application object exists. That object owns the filter, and the
    // QPointer clears when it dies.
    if (filter || !qApp)
        return;
    filter = new F1Filter(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace ManualHelp
