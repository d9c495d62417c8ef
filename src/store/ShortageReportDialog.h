#pragma once
#include "logic/stock/ShortageReport.h"

#include <QDialog>

class QTableWidget;
class QPushButton;

// A report of the store as a table: what an issue could not give out (document, product, unit, need,
// issued or balance, missing), or what a re-issue changed. "Копировать" puts the table as text on the
// clipboard, "Печать" saves a printed form in "Документы" and opens it, "Закрыть" closes.
class ShortageReportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShortageReportDialog(const ShortageReport& report, QWidget* parent = nullptr);
    explicit ShortageReportDialog(const ReportTable& table, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* closeButton() const { return m_close; }

    void copyToClipboard();
    // Saves the printed form; its path, "" when nothing was saved.
    QString print();

private:
    ReportTable m_report;
    QTableWidget* m_table = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_close = nullptr;
};

// Makes the program show every shortage report and report table in this dialog, modally.
void RegisterShortageReportDialog();
