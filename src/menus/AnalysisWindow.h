#pragma once
#include "data/common/ChildWindowCommands.h"
#include "logic/planning/AnalysisRows.h"

#include <QDate>
#include <QTime>
#include <QWidget>
#include <vector>

class ComboBoxControl;
class ListViewControl;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// One column of an analysis list: header, share of the list's width (width / divisor, 0 for none),
// smallest width in twips, alignment (0 left, 1 right, 2 centre) and the field it shows. A column with
// divisor 0 and minimum 0 is hidden (the key columns).
struct AnalysisColumn {
    QString caption;
    int widthDivisor = 0;
    int minWidth = 0;
    int alignment = 0;
    QString fieldName;
};

// The analysis window: the result of one analysis of a plan-menu in an upper and a lower list. The mode
// is the window code it was opened with (copied from `windowCode` when it loads); the menu type is the
// shared `currentTypeMenuId`, read anew by every run. The analysis runs when the window loads and every
// time the user returns to it, and on "Обновить".
class AnalysisWindow : public QWidget, public ChildWindowCommands {
    Q_OBJECT
public:
    explicit AnalysisWindow(QWidget* parent = nullptr);
    ~AnalysisWindow() override;

    int analysisMode() const { return m_mode; }
    // The SQL text of the list filled last (what a print of the analysis reads).
    const QString& listSql() const { return m_listSql; }
    ListViewControl* resultList = nullptr;
    ListViewControl* detailList = nullptr;
    ComboBoxControl* selectorCombo = nullptr;
    QFrame* selectorFrame = nullptr;
    QPushButton* parametersButton = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QLabel* rangeLabel = nullptr;
    // Under the upper list of the norms and the distribution: why a value a shipped menu leaves outside its
    // band stays there, one line each, as the menu's package gave the reasons; hidden when no marked value
    // has one.
    QPlainTextEdit* outsideReasons = nullptr;
    // The note that opens those lines, what the analysed days are ("День без блюд: …"); empty when there is
    // none. A paper of the analysis states it with its heading.
    const QString& analysedDaysNote() const { return m_analysedDaysNote; }
    // The reasons under the upper list, the note on the analysed days left out; empty when there are none.
    QStringList outsideReasonLines() const { return m_outsideReasonLines; }

    bool ref() override;
    bool printWindow() override;
    bool refreshOnActivation() override;
    // A click on row `row` (from 1) of the upper list.
    void showRowDetails(int row);
    // OK: closes the window; in the product calculation it first issues the need as an expense.
    void finish();

    // The menu type's name as the caption shows it: its name with the season, "*" removed.
    static QString menuTypeDisplayName(long long typeMenuId);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setColumns(ListViewControl* list, const std::vector<AnalysisColumn>& columns);
    void applyColumnWidths(ListViewControl* list, const std::vector<AnalysisColumn>& columns);
    static void paint(ListViewControl* list, const AnalysisRows& rows);
    static void fitHeadings(ListViewControl* list);
    void commonEnd();
    void updateListStatus(ListViewControl* list);
    void unload();
    void showRangeStatus();
    void fillDayCombo();
    void refreshDetailList();
    void changeParameters();
    // The notes under the upper list: `lead` (what the analysed days are) first, then the reasons.
    void showOutsideReasons(const QStringList& lines, const QString& lead = QString());

    int m_mode = 0;
    std::vector<AnalysisColumn> m_mainColumns;
    std::vector<AnalysisColumn> m_detailColumns;
    QTime m_lastActiveTime;
    bool m_unloaded = false;
    bool m_fillingCombo = false;
    QString m_listSql;
    long long m_selectedProductId = 0;
    long long m_calcDocumentId = 0;
    long long m_calcDayMenuId = 0;   // the day menu the opener handed over
    QDate m_calcDate;
    QFrame* m_rangeFrame = nullptr;
    QString m_analysedDaysNote;
    QStringList m_outsideReasonLines;
};
