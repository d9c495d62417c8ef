#pragma once
#include "data/maintenance/DatabaseCheck.h"

#include <QDialog>
#include <functional>

class QPlainTextEdit;
class QPushButton;

// "Проверка базы данных": the report of the check, which the user reads and may save as a text file,
// and the repair of the working database on demand (after which the check runs again).
class DatabaseCheckDialog : public QDialog {
    Q_OBJECT
public:
    using Check = std::function<DatabaseCheckReport()>;
    using Repair = std::function<void()>;
    DatabaseCheckDialog(QWidget* parent, Check check, Repair repair);

    const DatabaseCheckReport& report() const { return m_report; }
    void repairCommand();
    void saveCommand();

    QPlainTextEdit* ReportText = nullptr;
    QPushButton* RepairButton = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* CloseButton = nullptr;

private:
    void runCheck();

    Check m_check;
    Repair m_repair;
    DatabaseCheckReport m_report;
};
