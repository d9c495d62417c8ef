#pragma once
#include <QLayout>
#include <QList>

// A row of controls that goes on to a further line where the room it is given is narrower than the row:
// each control keeps the width it asks for and stands beside the one before it, in the order they were
// added, never over it. A spacer adds its width between the two controls it stands between on one line
// and is dropped where the line breaks there; a spacer that may grow (an expanding one) also takes the
// line's room left over, moving the controls after it to the line's end. The controls of a line are
// centred on the line's height; the lines stand as far apart as the controls.
class WrappingRowLayout : public QLayout {
public:
    explicit WrappingRowLayout(QWidget* parent = nullptr);
    ~WrappingRowLayout() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // All the controls on one line.
    QSize sizeHint() const override;
    // As narrow as the widest control: one control to a line.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in `rect` (moving them when `place`) and returns the height they take.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> m_items;
};
