#pragma once
#include "cards/CardEditorBase.h"
#include "logic/cards/ProductStore.h"

// The product editor (window code 56): one product with its general fields and its composition per
// 100 g with every vitamin. It takes the product from appState().productDialogProductId (0 for a new
// one; with copyRecord a copy of it), checks and saves it on OK, and hands the product shown back when
// it closes; dialogResult tells whether a save wrote it.
class ProductEditor : public CardEditorBase {
    Q_OBJECT
public:
    explicit ProductEditor(QWidget* parent = nullptr);

    bool loaded() const { return m_loaded; }
    const ProductState& state() const { return m_state; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* helpButton() const { return m_help; }

    // OK: checks and saves; the window closes after a completed save. True when it saved.
    bool saveAndClose();
    void takePendingLosses();
    // The closing question; true when the window closed.
    bool closeWindow();

    void FocusNextField(int index, int area) override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void ctrlEnter() override;
    bool emptyCompositionRefused() const override { return true; }

private:
    void applyLayout();
    void offerVatRate(int field);

    ProductState m_state;
    CompositionEntries m_entries;
    bool m_loaded = true;
    bool m_closeDecided = false;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
};
