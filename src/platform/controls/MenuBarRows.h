#pragma once
#include <QList>
#include <QPointer>
#include <QMenuBar>
#include <memory>
#include <utility>

class QAction;
class QMenu;
class QStyle;

// A window's menu bar that goes on in rows wherever the window is narrower than its menus, so that no
// menu stands behind the bar's "››" extension: the first row holds as many menus as fit, the next row
// the following ones, and so on; where the window is wide enough again they come back onto one row.
// The menus are built on `first()`; set the whole as the window's menu bar (QMainWindow::setMenuBar)
// and reach the menus through `menus()`. The whole is a menu bar of no menus of its own that holds the
// rows: a maximized sub-window of a work area finds it as the window's menu bar, puts its buttons in its
// corners (beside the first row, which then leaves them room) and its title into the window's.
//
// The rows work as one bar: Alt and a letter open any menu of any row; Alt alone highlights the first
// row; Left and Right, on the bar or in an open menu, go from the last menu of a row to the first of the
// next and round from the last menu of all to the first; with a menu open, the pointer moving onto a
// menu of another row opens that one. A hidden menu takes no room, and the rows take only the height
// of those that show menus. The rows stand in the window even where the desktop would take a window's
// menu bar into its own.
class MenuBarRows : public QMenuBar {
    Q_OBJECT
public:
    explicit MenuBarRows(QWidget* parent = nullptr);
    ~MenuBarRows() override;

    // The bar the menus are built on: the first row.
    QMenuBar* first() const { return m_rows.first(); }
    // Every menu of the bar (the menus' own actions) in order, whichever row shows it.
    QList<QAction*> menus() const;
    // The rows that show menus now, the first one first.
    QList<QMenuBar*> shownRows() const;
    // The row that holds `menu`, or nullptr.
    QMenuBar* rowOf(const QAction* menu) const;

    // The least width that shows every menu on one row.
    int oneRowWidth() const;
    // The row of every action of `menus()` when the rows are `width` pixels wide, the first row leaving
    // room for the corner widgets shown.
    QList<int> split(int width) const;

    bool hasHeightForWidth() const override { return true; }
    using QMenuBar::heightForWidth;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class RowStyle;

    QMenuBar* row(int index);
    // How a bar lays out its menus: its frame, the spacing after each menu, and where the first begins.
    struct RowMetrics {
        int frame = 0, spacing = 0, start = 0;
    };
    RowMetrics rowMetrics() const;
    // The room the corner widgets shown take from the first row, on its left and on its right.
    std::pair<int, int> cornerRoom() const;
    int rowHeight() const;
    QList<int> itemWidths() const;
    void arrange();
    void arrangeLater();
    // The row that answers the keyboard now: the one with the keyboard or an open menu, else the first.
    QMenuBar* keyboardRow() const;
    // The row whose menu is open, or nullptr.
    QMenuBar* openRow() const;
    // The menu after (or before) `current` that the keys move to, whichever row shows it.
    QAction* neighbour(const QAction* current, bool forward) const;
    // Leaves `from`'s open menu or keyboard highlight and goes on at `to` in its row: opening its menu
    // (with its first item chosen when `firstItem`) where a menu was open, highlighting it otherwise.
    void moveTo(QMenuBar* from, QAction* to, bool firstItem);
    void watchMenu(QMenu* menu);
    // What the rows do with an event of theirs or of an open menu: true when it was taken.
    bool rowEvent(QObject* watched, QEvent* event);

    QList<QMenuBar*> m_rows;
    std::unique_ptr<QStyle> m_style;
    QList<QPointer<QMenu>> m_watched;
    QMenuBar* m_enteringRow = nullptr;   // the row being given the keyboard by `moveTo`
    int m_height = -1;                   // the rows' height when last arranged
    bool m_pending = false;
    bool m_destroying = false;
    bool m_moving = false;
    bool m_watchingPointer = false;
};
