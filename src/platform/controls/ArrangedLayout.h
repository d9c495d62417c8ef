#pragma once
#include <QLayout>
#include <QSize>

// The layout of a form whose controls its own arithmetic places (in twips, from the form's size, when it
// is resized): it tells the frame around the form (a child window, a dialog) the size the form wants and
// the least it can do with, so that the frame opens the form at a usable size and lets it be resized.
// It holds no items of its own.
class ArrangedLayout : public QLayout {
public:
    ArrangedLayout(QWidget* form, const QSize& hint, const QSize& minimum);

    QSize sizeHint() const override { return m_hint; }
    QSize minimumSize() const override { return m_minimum; }
    // The form's own arithmetic found it needs more room (its lines, say, at its width): the frame is told.
    void setLeast(const QSize& minimum);
    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int) const override { return nullptr; }
    QLayoutItem* takeAt(int) override { return nullptr; }
    int count() const override { return 0; }

private:
    QSize m_hint;
    QSize m_minimum;
};
