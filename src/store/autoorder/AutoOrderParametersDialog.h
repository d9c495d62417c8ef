#pragma once
#include <QDialog>

class ComboBoxControl;
class ListViewControl;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabBar;

namespace db {
class Database;
}

// The automatic-order parameters "Параметры автозаказа": whether automatic ordering is used, and for
// each menu type (one tab each) whether it takes part, its store and its number of eaters per eater
// type; the number of plan days one order covers is shared by all. The dialog edits the work copy of the
// settings (see AutoOrderSettings.h) and writes the settings only on OK.
class AutoOrderParametersDialog : public QDialog {
    Q_OBJECT
public:
    AutoOrderParametersDialog(db::Database& database, QWidget* parent = nullptr);

    // Prepares the dialog on the saved settings. False when no menu type has an eater type on allowance
    // (the user is told; there is nothing to show).
    bool load();
    // True once OK (or Yes to Cancel's question) has saved the settings.
    bool saved() const { return m_saved; }
    // The caption shows "*" once something changed.
    bool changed() const { return m_changed; }

    void saveSettings();
    void cancel();
    // A double-click on a row of the list (numbered from 1): asks its number of eaters.
    void askEaterCount(int row);

    QCheckBox* useCheck = nullptr;
    QTabBar* menuTypeTabs = nullptr;
    QCheckBox* includeCheck = nullptr;
    ComboBoxControl* storeCombo = nullptr;
    ListViewControl* eaterList = nullptr;
    QLabel* daysLabel = nullptr;
    QSpinBox* daysAheadSpin = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;

    // Columns of the list (numbered from 1; the first one is kept empty).
    static constexpr int ColumnName = 2;
    static constexpr int ColumnEaters = 3;
    static constexpr int ColumnWorkId = 4;

private:
    void markChanged();
    void showTab();
    void useToggled();
    void includeToggled();
    void storeChosen();
    long long selectedStore() const;

    db::Database& m_db;
    long long m_shownTypeMenuId = 0;
    bool m_loading = false;
    bool m_skipTabReload = false;
    bool m_changed = false;
    bool m_saved = false;
};
