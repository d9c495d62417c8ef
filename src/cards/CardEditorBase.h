#pragma once
#include "logic/cards/CardDescriptors.h"
#include "logic/cards/EditorChecks.h"

#include <QDialog>

class CompositionPanel;
class FieldPanel;
class QPushButton;

namespace db {
class Recordset;
}

// What the tech card editor and the product editor share: the general field panel built from their
// descriptor table, the composition panel, the change mark of the caption, the tidying of numbers
// when a box is left and the Enter order from field to field. Each editor adds its own commands.
class CardEditorBase : public QDialog {
    Q_OBJECT
public:
    FieldPanel* fieldPanel() const { return m_panel; }
    CompositionPanel* compositionPanel() const { return m_composition; }
    QPushButton* okButton() const { return m_ok; }
    bool isChanged() const { return m_changed; }
    bool isLoading() const { return m_loading; }

    // " *" after the caption and the changed flag (once).
    void MarkChanged();
    // Moves the focus on from field `index` of `area` (0 general fields, 1 composition, 2 heat losses).
    virtual void FocusNextField(int index, int area);

protected:
    explicit CardEditorBase(QWidget* parent);

    // Builds the general fields (with `maxRows` rows before a second column) and fills the lists.
    void buildFieldPanel(const FieldDescriptors& fields, int maxRows);
    // Puts the record's values into the fields and their tags; the list `filterField` first selects
    // `filterId`, the lists `firstItemFields` their first item. A new record shows "0" in `zeroFields`.
    void loadFieldValues(db::Recordset* record, int filterField, long long filterId, const QList<int>& firstItemFields,
                         const QList<int>& zeroFields);
    QVector<PanelValue> panelValues() const;
    // After a save: what the fields show is what is stored, so a value refilled later marks the card
    // only when it differs from the saved one.
    void takeShownValuesAsStored();

    // Called when a list field was left (after its text was settled).
    virtual void comboLeft(int field) {}
    // Ctrl+Enter.
    virtual void ctrlEnter() = 0;
    // True when an empty composition box is refused when left (the product editor).
    virtual bool emptyCompositionRefused() const { return false; }
    // A composition panel box of `panel` was left.
    void compositionBoxLeft(CompositionPanel* panel, int i);
    // Ctrl+Enter and the Enter order on a widget of the window.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void watchKeys(QWidget* w);

    FieldPanel* m_panel = nullptr;
    CompositionPanel* m_composition = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_loading = false;
    bool m_changed = false;

private:
    void fieldLeft(int i);
    void fieldTextChanged(int i);
};
