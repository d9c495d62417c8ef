#pragma once
#include "logic/planning/ProductReplacementRules.h"

#include <QDialog>
#include <memory>

class ComboBoxControl;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The product replacement dialog: replaces the product of one dish line of a menu-requirement work
// copy by a substitute from the dish's variants, the replacement reference book or the store, fully
// or in part ("Частичная замена"). Any change marks the caption with " *" and the program-wide
// "menu-requirement changed" flag; OK (or Enter) rewrites the line's rows, Cancel asks before it drops
// changes, Esc drops them without a word.
class ProductReplacementDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProductReplacementDialog(const ProductReplacementLine& line, QWidget* parent = nullptr);
    ~ProductReplacementDialog() override;

    void chooseSource(ProductReplacementSource source);
    void showSubstituteQuantities();
    void togglePartialReplacement();
    void replaceProduct();
    void cancel();
    // Esc and the close box: nothing replaced, the change mark as it was at opening.
    void reject() override;
    void done(int result) override;
    // The lost-focus handlers of the quantity boxes.
    void grossRemainderLeft() { remainderLeft(true); }
    void netRemainderLeft() { remainderLeft(false); }
    void grossAllEatersLeft() { allEatersLeft(true); }
    void netAllEatersLeft() { allEatersLeft(false); }

    QRadioButton* option(ProductReplacementSource source) const;
    ComboBoxControl* combo() const { return m_combo; }
    QCheckBox* partial() const { return m_partial; }
    // Text1..Text6 by their number.
    QLineEdit* box(int number) const;
    QLabel* balanceLabel() const { return m_balance; }
    QLabel* substituteAllGross() const { return m_substituteAllGross; }
    QLabel* substituteAllNet() const { return m_substituteAllNet; }
    QLabel* lineLabel(int index) const;   // 0 product, 1 group, 2 dish, 3 eater type, 4 eaters, 5 stock, 6 gross, 7 net

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void load();
    void MarkReplacementChanged();
    void setPartialControls(bool on);
    void selectOption(ProductReplacementSource source, bool available);
    ProductReplacementSource chosenSource() const;
    long long substitute() const;
    void setComputed(QLineEdit* box, const QString& text);
    void remainderLeft(bool gross);
    void allEatersLeft(bool gross);
    // The common first steps of a lost-focus handler; false when the box holds no valid quantity.
    bool checkBox(QLineEdit* box);
    void refuse(QLineEdit* box);

    ProductReplacementLine m_line;
    std::unique_ptr<ProductReplacementRules> m_rules;
    QRadioButton* m_options[3] = {};
    QCheckBox* m_partial = nullptr;
    ComboBoxControl* m_combo = nullptr;
    QLineEdit* m_boxes[6] = {};
    QLabel* m_lineLabels[8] = {};
    QLabel* m_captions[8] = {};
    QLabel* m_balance = nullptr;
    QLabel* m_substituteAllGross = nullptr;
    QLabel* m_substituteAllNet = nullptr;
    QLabel* m_partialLabels[6] = {};
    QLabel* m_allCaption = nullptr;
    QLabel* m_partialCaptions[2] = {};
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
    QString m_productUnit;
    bool m_chainedRecalc = false;
    bool m_refocusing = false;
    bool m_modifiedAtOpening = false;
    bool m_closing = false;
};
