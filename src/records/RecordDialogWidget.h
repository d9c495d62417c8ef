#pragma once
#include "dialogs/FieldPanel.h"
#include "logic/records/RecordDialog.h"

#include <QDialog>
#include <QHash>
#include <memory>

class ComboBoxControl;
class QPushButton;

// The record dialog: adds, edits or copies one record of a window code, with one labelled control per
// field of the code's form. It loads from the program-wide opening values, marks the record changed as
// the user edits, checks typed numbers when a field is left, and hands OK to the registered saving
// rules; it writes nothing itself. It also serves as the search dialog (code 40) and the print options
// (39, 58).
class RecordDialogWidget : public QDialog, public RecordDialog {
    Q_OBJECT
public:
    explicit RecordDialogWidget(QWidget* parent = nullptr);
    ~RecordDialogWidget() override;

    // Loads the dialog for the program-wide opening values. False when the record is no longer there
    // (the warning has been shown; the dialog must not be shown).
    bool load();

    FieldPanel* panel() const { return m_panel; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* helpButton() const { return m_help; }
    QPushButton* fillButton() const { return m_fill; }
    // The window code the dialog was loaded for.
    int dialogKind() const override { return m_kind; }

    // RecordDialog.
    int fieldCount() const override;
    FieldDescriptor& descriptor(int i) override;
    const FieldDescriptor& descriptor(int i) const override;
    int FieldIndexByCaption(const QString& caption) const override;
    QWidget* FieldControl(int i) const override;
    QString fieldText(int i) const override;
    void setFieldText(int i, const QString& text) override;
    bool fieldEnabled(int i) const override;
    void setFieldEnabled(int i, bool enabled) override;
    QString labelText(int i) const override;
    void setLabelText(int i, const QString& text) override;
    void focusField(int i, bool selectAll = true) override;
    int focusedField() const override;
    bool okButtonHasFocus() const override;
    QString tag(int i) const override;
    void setTag(int i, const QString& tag) override;
    int comboIndex(int i) const override;
    void setComboIndex(int i, int index) override;
    long long comboKey(int i, long long none = 0) const override;
    bool selectComboKey(int i, long long key) override;
    int comboCount(int i) const override;
    QString comboItemText(int i, int index) const override;
    long long comboItemKey(int i, int index) const override;
    void insertComboItem(int i, int index, const QString& text, long long key) override;
    void renameComboItem(int i, int index, const QString& text) override;
    void clearCombo(int i) override;
    void refillCombo(int i, int listId, int id1 = 0, bool useExtra = false, int id2 = 0,
                     const QString& filter = QString()) override;
    int checkValue(int i) const override;
    void setCheckValue(int i, int value) override;
    QDateTime dateValue(int i) const override;
    void setDateValue(int i, const QDateTime& value) override;
    bool optionValue(int i) const override;
    void setOptionValue(int i, bool on) override;
    bool isLoading() const override { return m_loading; }
    void setLoading(bool loading) override { m_loading = loading; }
    bool recordModified() const override { return m_modified; }
    void setRecordModified(bool modified) override { m_modified = modified; }
    void MarkRecordModified() override;
    QString caption() const override;
    void setCaption(const QString& caption) override;
    RecordDialogState& state() override { return m_state; }
    db::Recordset* editedRecord() override { return m_edited.get(); }
    std::unique_ptr<db::Recordset>& auxRecordset() override { return m_aux; }
    void setEditedRecord(std::unique_ptr<db::Recordset> recordset) override;
    void pressOk() override;
    QWidget* window() override { return this; }

    // Closes the dialog as Esc and "Отмена" do: asks "Сохранить изменения?" for a changed record.
    void cancel();
    // Ends the dialog without any question.
    void unload();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    // Load phases.
    bool openEditedRecord();
    void fillField(int i);
    void fillText(int i);
    void fillNewText(int i);
    void fillStoredText(int i);
    void fillList(int i);
    void fillListItems(int i);
    void rememberIndex(int i, int index);
    void selectAfterFilling(int i);
    void selectStoredItem(int i);
    void trackCategory(int i);
    void preselectByCode(int i);
    void fillOther(int i);
    void completeLoad();
    void runActivationSteps();
    void fillCombo(ComboBoxControl& combo, int listId, int id1 = 0, bool useExtra = false, int id2 = 0,
                   const QString& filter = QString());
    void computeLineShares();
    QVariant storedValue(int i) const;
    QVariant storedColumn(const QString& name) const;
    bool hasStoredRow() const;
    bool isNewRecord() const;
    bool fieldMade(int i) const;
    int titleField() const;

    // Events.
    void onTextChanged(int i);
    void onFieldEntered(int i);
    void onFieldLeft(int i);
    void applyTextFieldRules(int i);
    void holdFocusAfterRefusal(int i, bool selectAll);
    void recalcMenuRequirementLine(int i);
    void followListChoice(int k);
    void followListTyping(int k);
    void followListKey(int k, int key, Qt::KeyboardModifiers modifiers);
    void settleListField(int k);
    void onComboClicked(int k);
    void onComboTyped(int k);
    void onDateChanged(int k);
    void stepSearchReset();
    void stepCategoryToggle();
    bool stepMenuTypeStatus(bool refillDays, int k);
    void stepDishRefill(int k);
    void stepEquipmentMake(int k);
    void stepBatchUnit(int k);
    void stepRecipeDish(int k);
    void stepMenuChain(int k, bool refillDays);
    void stepDependentLookups(int k);
    void FocusNextField(int i);
    void runOk();
    bool askToSave();
    void ShowDialogHelp();

    int m_kind = 0;
    FieldPanel* m_panel = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_fill = nullptr;
    std::unique_ptr<db::Recordset> m_edited;
    std::unique_ptr<db::Recordset> m_aux;
    RecordDialogState m_state;
    bool m_loading = false;
    bool m_modified = false;
    bool m_unloading = false;
    bool m_leaveFailed = false;   // a field just refused its text: the OK that follows does nothing
    int m_fillIndex = -1;         // while loading: the field being filled (later fields do not exist yet)
    QString m_caption;
    QHash<QString, std::pair<QStringList, QList<int>>> m_listCache;   // while loading: rows by list query
};
