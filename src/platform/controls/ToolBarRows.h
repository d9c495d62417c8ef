#pragma once
#include <QList>
#include <QObject>

class QAction;
class QToolBar;
class QWidget;

// A toolbar that goes on in rows under itself wherever its window is narrower than its buttons, so that
// no button or field stands behind the toolbar's "››" extension. The buttons keep their order: the first
// row holds as many as fit, the next row the following ones, and so on; where the window is wide enough
// again they come back. The further rows are toolbars of the same look beside the first one: in the box
// layout that holds the first they stand right after it, in a main window's toolbar area each in a line
// of its own under it, otherwise `arrange` places them under it. They are shown and hidden with the first.
// A change of the buttons (one shown or hidden, a field grown) spreads them again and is told by
// `rowsChanged`.
class ToolBarRows : public QObject {
    Q_OBJECT
public:
    explicit ToolBarRows(QToolBar* first);

    // Whether `bar` is a row of a toolbar that goes on in rows.
    static bool holds(const QToolBar* bar);

    // Spreads the buttons over rows `width` pixels wide; without a box layout also places the rows, from
    // the first row's place down. Returns the height of the rows shown.
    int arrange(int width);

    QToolBar* first() const { return m_rows.first(); }
    // The rows that show buttons now, the first one first.
    QList<QToolBar*> shownRows() const;
    // Every action of the toolbar in order, whichever row shows it.
    QList<QAction*> actions() const;
    // The action named `name`, in whichever row.
    QAction* action(const QString& name) const;
    // The button or field that shows `action`, in whichever row.
    QWidget* widgetForAction(QAction* action) const;

signals:
    void rowsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolBar* row(int index);
    QList<int> split(int width) const;
    bool move(const QList<int>& rows);
    void keepTabOrder();
    void rearrangeLater();

    QList<QToolBar*> m_rows;
    int m_width = 0;
    bool m_pending = false;
    bool m_moving = false;
};
