#pragma once
#include "logic/stock/StoreReports.h"

#include <QDate>
#include <QDialog>
#include <vector>

class ListViewControl;
class QDateEdit;
class QLineEdit;
class QLayout;
class QPushButton;

// The window where the storekeeper types what an inventory counted in a store at the end of a day: a
// line per product with its book balance, the counted quantity typed into the field under the list
// (Enter gives it to the selected line and moves to the next one; an emptied field leaves the line not
// counted), all of it saved in one go. It prints the inventory statement and, from what is saved, the
// comparison statement, and makes the documents that bring the books to what was counted.
class InventoryCountDialog : public QDialog {
    Q_OBJECT
public:
    InventoryCountDialog(long long storeId, const QString& storeName, const QDate& date, QWidget* parent = nullptr);

    // Shows the window for the store and day modally; says so and shows nothing when the store holds
    // nothing that day and nothing was counted there.
    static void run(long long storeId, const QString& storeName, const QDate& date, QWidget* parent);

    ListViewControl* list() const { return m_list; }
    QLineEdit* countField() const { return m_count; }
    // The basis of the count, saved with it: the order's number and date (the date only with a number)
    // and the days the count began and ended.
    QLineEdit* orderNumberField() const { return m_orderNumber; }
    QDateEdit* orderDateBox() const { return m_orderDate; }
    QDateEdit* begunBox() const { return m_begun; }
    QDateEdit* endedBox() const { return m_ended; }
    InventoryBasis basis() const;
    QPushButton* saveButton() const { return m_save; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* comparisonButton() const { return m_comparison; }
    QPushButton* documentsButton() const { return m_documents; }
    bool modified() const { return m_modified; }

    // Gives the typed quantity to the selected line and selects the next; a text that is no quantity is
    // refused with a message and changes nothing. False when refused.
    bool takeCount();
    // Saves the counts; a failure is told and keeps what was typed. A changed count of a settled
    // inventory asks first (SettledCountQuestion); «Нет» saves nothing. True when saved.
    bool save();
    // Saves the counts, then, when the user agrees, makes the draft write-off of the shortages and the
    // draft receipt of the surpluses in one go and tells what was made. True when they were made; else
    // nothing of it is stored and the counts typed are still to be saved.
    bool makeDocuments();

protected:
    // Closing with counts not saved asks whether to save them.
    void reject() override;

private:
    void showLine(int row);
    void fillRow(int row);
    void printComparison();
    void printInventory();
    // The row of the order and the count's days over the list.
    QLayout* basisRow();
    // makeDocuments' work inside its transaction; `report` tells what was made, or why nothing is to be
    // made (the counts are then kept).
    enum class Composed { Made, NothingToMake, Refused };
    Composed composeDocuments(db::Database& database, QString& report);

    long long m_storeId = 0;
    QString m_storeName;
    QDate m_date;
    std::vector<StoreInventoryLine> m_lines;
    bool m_modified = false;
    ListViewControl* m_list = nullptr;
    QLineEdit* m_count = nullptr;
    QLineEdit* m_orderNumber = nullptr;
    QDateEdit* m_orderDate = nullptr;
    QDateEdit* m_begun = nullptr;
    QDateEdit* m_ended = nullptr;
    InventoryBasis m_savedBasis;
    QPushButton* m_save = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_comparison = nullptr;
    QPushButton* m_documents = nullptr;
    QPushButton* m_close = nullptr;
};
