#pragma once
#include "logic/flows/FlowHooks.h"

#include <QDialog>
#include <QList>
#include <functional>

class ComboBoxControl;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;

// "Создание меню на день": one row per menu type that has plan days, a check box with the menu type's
// name and a list of its plan days. The user ticks menu types of one kind of formation and picks a plan
// day for each; OK hands back the pairs in row order (`choices`) and accepts. Rows are shown nine to a
// screen and paged with "<" and ">".
class DayMenuCreationDialog : public QDialog {
    Q_OBJECT
public:
    explicit DayMenuCreationDialog(QWidget* parent = nullptr);

    // The rows as built at load, in the order of their display names.
    int rowCount() const { return int(m_rows.size()); }
    int page() const { return m_page; }
    QCheckBox* menuCheck(int row) const { return m_rows[row].check; }
    ComboBoxControl* dayCombo(int row) const { return m_rows[row].combo; }

    void enableMenuTypeRows(int row);
    void turnPage(int index);   // 0 "<", 1 ">"
    void takeChosenDays();
    void cancel();

    // The choice of the last OK that accepted.
    const QList<PlanDayChoice>& choices() const { return m_choices; }

    QGroupBox* menusFrame = nullptr;
    QPushButton* pageButtons[2] = {nullptr, nullptr};
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* helpButton = nullptr;
    // Where the eater counts of a day menu of several menus go.
    QLabel* note() const { return m_note; }

private:
    struct Row {
        long long typeMenuId = 0;
        QString formation;
        QCheckBox* check = nullptr;
        ComboBoxControl* combo = nullptr;
    };
    void buildRows();
    void addRow(long long typeMenuId, const QString& displayName, const QString& formation);
    QList<Row> m_rows;
    QList<PlanDayChoice> m_choices;
    int m_page = 0;
    QGridLayout* m_rowsGrid = nullptr;
    QLabel* m_note = nullptr;
};

// Shows the dialog modally; the chosen pairs, or nullopt when it was cancelled or closed.
std::optional<QList<PlanDayChoice>> ChoosePlanDaysInDialog();
