#pragma once
#include "logic/exchange/import/ImportPasses.h"

#include <QDialog>
#include <functional>

class ListViewControl;
class QLabel;
class QPushButton;

// "Импорт данных": the rows of a workbook under the column set of a window code, checked by
// "Проверка" and added to the reference book by "OK".
class SpreadsheetImportDialog : public QDialog {
    Q_OBJECT
public:
    SpreadsheetImportDialog(int windowCode, std::vector<ImportColumn> columns, std::vector<ImportRow> rows, long long storeId,
              QWidget* parent = nullptr);

    ListViewControl& list() { return *m_list; }
    QLabel& statusLine() { return *m_status; }
    QPushButton& checkButton() { return *m_check; }
    QPushButton& okButton() { return *m_ok; }
    QPushButton& cancelButton() { return *m_cancel; }
    // Shown in the status line after the row count (an .xls says its formulas are not read).
    void setLoadNote(const QString& note);
    // The workbook's name, for the report of refused rows.
    void setFileName(const QString& name) { m_fileName = name; }

    void CheckIt();
    void OKButton();

    // Opens the dialog for the window code: asks for the workbook through `chooseFile` (start folder,
    // title, filter; a null text when cancelled), loads it and shows the dialog modally. For store
    // balances `storeId` is the store of the imported batches; for food norms `foodNormGroup` fills
    // empty groups. True when rows were imported (the opener reloads then).
    using FileChooser = std::function<QString(const QString& startFolder, const QString& title, const QString& filter)>;
    static bool run(int windowCode, long long storeId, const QString& foodNormGroup, const FileChooser& chooseFile,
                    QWidget* parent = nullptr);
    // Called with the dialog just before it is shown (tests script it).
    static std::function<void(SpreadsheetImportDialog&)>& shownHook();

private:
    void fillList();
    void readList();
    void sortByColumn(int column);

    int m_code;
    std::vector<ImportColumn> m_columns;
    std::vector<ImportRow> m_rows;
    long long m_storeId;
    QString m_note;
    QString m_fileName;
    ListViewControl* m_list = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_check = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    int m_sortColumn = 0;
    bool m_sortDescending = false;
};
