/*
 * Shows the rows of a workbook in a list where they can be sorted, checked and added to the
 * database. The way in is run: it fetches the column set, asks for the file, loads the rows and
 * then runs the dialog modally. The list holds the visible order and m_rows the data; fillList
 * writes indexes into m_rows as row keys, and readList uses them to bring m_rows into the visible
 * order before a pass. CheckIt and OKButton both hand m_rows to RunImportPass, the first as a
 * check, the second as the real import with the selected rows.
 */
#include "exchange/import/SpreadsheetImportDialog.h"
#include "platform/controls/SaveKeys.h"
#include "data/common/ManualChapters.h"
#include "data/common/StoredWindowNames.h"
#include "platform/core/ManualHelp.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/FailedAction.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"
#include "platform/sheet/WorkbookReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// 1 is right, 2 is centred, and other values fall back to left.
int listAlignment(int alignment)
{
    switch (alignment) {
    case 1: return ListViewControl::AlignRight;
    case 2: return ListViewControl::AlignCenter;
    default: return ListViewControl::AlignLeft;
    }
}

// Judges by the first four bytes and not by the extension, so a renamed workbook is recognised as
// well. A file that cannot be opened counts as not .xls.
bool isXls(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("\xD0\xCF\x11\xE0", 4);
}

}  // namespace

std::function<void(SpreadsheetImportDialog&)>& SpreadsheetImportDialog::shownHook()
{
    static std::function<void(SpreadsheetImportDialog&)> hook;
    return hook;
}

SpreadsheetImportDialog::SpreadsheetImportDialog(int windowCode, std::vector<ImportColumn> columns, std::vector<ImportRow> rows, long long storeId,
                     QWidget* parent)
    : QDialog(parent), m_code(windowCode), m_columns(std::move(columns)), m_rows(std::move(rows)), m_storeId(storeId)
{
    setWindowTitle(QStringLiteral("Импорт данных"));
    resize(760, 480);
    auto* layout = new QVBoxLayout(this);
    m_list = new ListViewControl(this);
    m_list->setMultiSelect(true);
    layout->addWidget(m_list);
    m_status = new QLabel(this);
    layout->addWidget(m_status);
    auto* buttons = new QHBoxLayout;
    m_check = new QPushButton(QStringLiteral("Проверка"), this);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    GiveDialogKeys(this, m_ok);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    auto* help = new QPushButton(QStringLiteral("Помощь"), this);
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(m_check);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    m_ok->setAutoDefault(false);
    m_check->setAutoDefault(false);
    connect(m_check, &QPushButton::clicked, this, &SpreadsheetImportDialog::CheckIt);
    connect(m_ok, &QPushButton::clicked, this, &SpreadsheetImportDialog::OKButton);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    ManualHelp::connectButton(help, ManualChapters::Import);
    connect(m_list, &ListViewControl::columnClicked, this, &SpreadsheetImportDialog::sortByColumn);

    // List column 1 has zero width and carries the row's mark, so the import columns begin at list
    // column 2, as sortByColumn expects.
    m_list->addColumn(QStringLiteral("Сортировка"), ListViewControl::AlignLeft, 0);
    // Widths are fractions of 11400 (760 times 15): a divisor of 4 gives 2850. A divisor of 0 or
    // less gives zero width.
    const int listTwips = 760 * 15;
    for (const ImportColumn& c : m_columns)
        m_list->addColumn(c.caption, listAlignment(c.alignment), c.widthDivisor > 0 ? int(listTwips / c.widthDivisor) : 0);
    fillList();
    setLoadNote(QString());
}

void SpreadsheetImportDialog::setLoadNote(const QString& note)
{
    m_note = note;
    m_status->setText(QStringLiteral("Строк: %1. Требуется проверка качества данных. Нажмите кнопку \"Проверка\".%2")
                          .arg(m_rows.size())
                          .arg(note.isEmpty() ? QString() : u' ' + note));
}

void SpreadsheetImportDialog::fillList()
{
    std::vector<ListViewControl::RowData> data;
    data.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        ListViewControl::RowData row;
        // The key is the row's index in m_rows and stays with the row when the list is sorted;
        // readList finds the data by it.
        row.key = QString::number(i);
        row.cells.push_back({m_rows[i].mark, false, QColor()});
        for (const QString& text : m_rows[i].cells)
            row.cells.push_back({text, false, QColor()});
        data.push_back(std::move(row));
    }
    m_list->clearRows();
    m_list->appendRows(data);
}

// The rows in the list's order (after a sort), as the passes see them.
void SpreadsheetImportDialog::readList()
{
    std::vector<ImportRow> rows;
    rows.reserve(size_t(m_list->rowCount()));
    // List rows count from 1, while the keys are indexes from 0 into m_rows as fillList saw it.
    // With keys 2, 0, 1 down the list, the new m_rows starts with the old third row.
    for (int r = 1; r <= m_list->rowCount(); ++r)
        rows.push_back(m_rows[size_t(m_list->rowKey(r).toLongLong())]);
    m_rows = std::move(rows);
}

void SpreadsheetImportDialog::sortByColumn(int column)
{
    if (column <= 1)
        return;
    // A second click on the same column flips the direction; another column starts ascending.
    m_sortDescending = column == m_sortColumn ? !m_sortDescending : false;
    m_sortColumn = column;
    const ImportColumn& col = m_columns[size_t(column - 2)];
    // Lookup columns hold names whatever the type of the field they fill, so they sort as text;
    // dates also sort by the characters shown.
    const bool numeric = col.type != db::DaoType::Text && col.type != db::DaoType::Memo && !col.isLookup()
                         && col.type != db::DaoType::Date && col.type != db::DaoType(0);
    for (int r = 1; r <= m_list->rowCount(); ++r) {
        const QString text = m_list->text(r, column);
        // Comma and point both work as the decimal sign: "1,5" sorts as 1.5. Text that is no
        // number sorts as 0.
        m_list->setSortKey(r, numeric ? QVariant(QString(text).replace(u',', u'.').toDouble()) : QVariant(text.toCaseFolded()));
    }
    m_list->sortRows([numeric](const QVariant& a, const QVariant& b) {
        return numeric ? a.toDouble() < b.toDouble() : a.toString() < b.toString();
    }, m_sortDescending);
}

void SpreadsheetImportDialog::CheckIt()
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    readList();
    const ImportPassResult result = RunImportPass(*database, m_code, m_columns, m_rows, true, {}, m_storeId);
    // Refilled even after a failure, because readList has already reordered m_rows and the keys
    // must match it again. After a successful check the rejected rows are gone from m_rows and so
    // leave the list.
    fillList();
    if (result.failed) {
        if (!FailedAction::tellFileFailure(result.failure))
            Messages::error(QStringLiteral("Проверка не выполнена: ") + result.error);
        return;
    }
    m_status->setText(QStringLiteral("Строк к добавлению: %1").arg(result.accepted));
    if (!result.refusals.isEmpty())
        Messages::warning(ImportRefusalReport(result.refusals, 30, m_fileName));
    m_list->setFocus();
}

void SpreadsheetImportDialog::OKButton()
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    WriteLog(QStringLiteral("Импорт данных"));
    // the selected rows by their place in the list, after any sort
    std::vector<int> selected;
    for (int r : m_list->selectedRows())
        selected.push_back(r - 1);
    // Brings m_rows into list order, so that the places collected above point at the same rows:
    // the third list row is index 2. A single selected row does not limit the import, see
    // RunImportPass.
    readList();
    const ImportPassResult result = RunImportPass(*database, m_code, m_columns, m_rows, false, selected, m_storeId);
    if (result.declined) {
        // «Нет» to the question about settled books: nothing was written, the rows stay to be changed.
        WriteLog(QStringLiteral("Окончание Импорт данных"));
        return;
    }
    if (result.failed) {
        if (!FailedAction::tellFileFailure(result.failure))
            Messages::error(QStringLiteral("Импорт не выполнен, справочник не изменен: ") + result.error);
        WriteLog(QStringLiteral("Окончание Импорт данных"));
        return;
    }
    // Reached even when no row was accepted, so run returns true then as well. exec() returns
    // after this handler ends, so the members used for the report are still alive.
    accept();
    QString text = QStringLiteral("Импортировано строк: %1.").arg(result.accepted);
    if (!result.refusals.isEmpty())
        text += u'\n' + ImportRefusalReport(result.refusals, 30, m_fileName);
    Messages::info(text);
    WriteLog(QStringLiteral("Окончание Импорт данных"));
}

bool SpreadsheetImportDialog::run(int windowCode, long long storeId, const QString& foodNormGroup, const FileChooser& chooseFile,
                    QWidget* parent)
{
    if (!HasImportColumnSet(windowCode) || !currentDatabase())
        return false;
    std::vector<ImportColumn> columns = ImportColumnSet(windowCode, currentDatabase());

    const QString folder = GetSetting(QStringLiteral("User"), StoredWindowNames::SpreadsheetImportFolderKey, QCoreApplication::applicationDirPath());
    const QString path = chooseFile(folder, QStringLiteral("Импорт"), QStringLiteral("Книги Excel (*.xlsx *.xls)"));
    // A null path means the choice was cancelled and ends quietly. It must be tested before
    // isEmpty, which is true for null as well.
    if (path.isNull())
        return false;
    if (path.trimmed().isEmpty()) {
        Messages::warning(QStringLiteral("Не было выбрано имя файла."));
        return false;
    }
    // Stored before the workbook is opened, so the folder is remembered even if loading fails.
    SaveSetting(QStringLiteral("User"), StoredWindowNames::SpreadsheetImportFolderKey, QFileInfo(path).absolutePath());
    SaveSetting(QStringLiteral("User"), StoredWindowNames::SpreadsheetImportFilterKey, QStringLiteral("1"));

    QString error;
    std::unique_ptr<WorkbookReader> reader = WorkbookReader::open(path, &error);
    std::vector<ImportRow> rows;
    // A workbook that cannot be read is the file's fault, said as it is; nothing was imported.
    if (!reader) {
        Messages::warning(QStringLiteral("Книга не загружена: ") + error);
        return false;
    }
    if (!LoadImportRows(*reader, windowCode, columns, foodNormGroup, rows, &error)) {
        Messages::warning(error);
        return false;
    }
    // The reader is let go before the modal dialog, which works from the loaded rows alone.
    reader.reset();

    SpreadsheetImportDialog dialog(windowCode, std::move(columns), std::move(rows), storeId, parent);
    dialog.setFileName(QFileInfo(path).fileName());
    if (isXls(path))
        dialog.setLoadNote(QStringLiteral("Формулы в файлах .xls не читаются; для них сохраните книгу в формате .xlsx."));
    StatusReporter::current().setStatusText(QStringLiteral("Данные загружены в окно диалога."));
    // Queued, so the hook runs from the event loop that exec() starts and can press buttons or
    // close the dialog.
    if (shownHook())
        QMetaObject::invokeMethod(&dialog, [&dialog] { shownHook()(dialog); }, Qt::QueuedConnection);
    return dialog.exec() == QDialog::Accepted;
}
