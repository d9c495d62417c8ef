#pragma once
#include "logic/stock/ShortageReport.h"

#include <QDialog>

class QTableWidget;
class QPushButton;

// The report of what an issue could not give out, as a table (product, unit, need, issued or balance,
// missing) with "Копировать" (the table as text to the clipboard), "Печать" (a printed form saved in
// "Документы" and opened) and "Закрыть".
class ShortageReportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShortageReportDialog(const ShortageReport& report, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* closeButton() const { return m_close; }

    void copyToClipboard();
    // Saves the printed form; its path, "" when nothing was saved.
    QString print();

private:
    ShortageReport m_report;
    QTableWidget* m_table = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_close = nullptr;
};

// Makes the program show every shortage report in this dialog, modally.
void RegisterShortageReportDialog();
