#pragma once
#include "logic/cards/CardDescriptors.h"

#include <QGroupBox>
#include <QStringList>
#include <QVector>

class QLabel;
class QLineEdit;
class QPushButton;

// The chemical composition panel of the card and product editors (also the card editor's heat-loss
// panel): one value box and one caption per composition entry, in pages of a fixed number of rows
// turned with "<" and ">". Each box keeps the value it was loaded with as its tag. The panel reports
// what happens in its boxes; the window decides what that means.
class CompositionPanel : public QGroupBox {
    Q_OBJECT
public:
    // `rowsPerPage` is 13 in the card editor, 12 in the product editor.
    CompositionPanel(const QString& title, int rowsPerPage, QWidget* parent = nullptr);

    // What a screen reader calls a box: `pattern`'s %1 is its caption (the heat-loss panel's «Потери: белки, %»);
    // without one, the caption as shown. Set before build().
    void setBoxNames(const QString& pattern) { m_namePattern = pattern; }
    // Makes a box and a caption per entry; a vitamin's caption gets `vitaminSuffix` (", мг").
    void build(const CompositionEntries& entries, const QString& vitaminSuffix);

    int count() const { return m_boxes.size(); }
    QLineEdit* box(int i) const { return m_boxes.value(i); }
    QLabel* label(int i) const { return m_labels.value(i); }
    QPushButton* backButton() const { return m_back; }
    QPushButton* forwardButton() const { return m_forward; }
    // The box that holds `w`, -1 for none.
    int boxOf(const QObject* w) const;

    QString text(int i) const;
    void setText(int i, const QString& text);
    QString tag(int i) const;
    // Puts `texts` into the boxes; with `asLoaded` they also become the tags.
    void setTexts(const QStringList& texts, bool asLoaded);
    QStringList texts() const;

    int page() const { return m_page; }
    bool paged() const { return m_boxes.size() > m_rowsPerPage; }
    int rowsOnPage() const;
    // Turns one page (never past the first or the last) and shows it.
    void turnPage(bool forward);
    void showPage(int page);
    // Gives box i the focus, turning to its page first.
    void focusBox(int i);

    void setBoxesEnabled(bool enabled);
    // The size the panel needs, in twips.
    int contentHeightTwips() const;

signals:
    void boxEdited(int i);        // the text of box i changed
    void boxLeft(int i);          // box i lost the focus
    void enterPressed(int i);     // Enter without a modifier in box i

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_namePattern;
    int m_rowsPerPage;
    int m_page = 0;
    QVector<QLineEdit*> m_boxes;
    QVector<QLabel*> m_labels;
    QPushButton* m_back = nullptr;
    QPushButton* m_forward = nullptr;
};

// What a composition box does with its text when left: a point becomes a comma; false (with the
// number refusal to show) when the text is no number. An empty text passes when `emptyAllowed`.
bool TidyCompositionText(QString& text, bool emptyAllowed);
// "Введите целое или дробное число. …"
QString NumberRefusalMessage();
