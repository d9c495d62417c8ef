#include "store/ShortageReportDialog.h"
#include "platform/core/DialogParent.h"

#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "logic/forms/PrintOutput.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A quantity cell read back as a number.
double quantityOf(const QString& text)
{
    QString plain = text;
    plain.remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
    return plain.toDouble();
}

} // namespace

ShortageReportDialog::ShortageReportDialog(const ShortageReport& report, QWidget* parent)
    : ShortageReportDialog(ShortageTable(report), parent)
{
}

ShortageReportDialog::ShortageReportDialog(const ReportTable& table, QWidget* parent)
    : QDialog(parent), m_report(table)
{
    setWindowTitle(table.windowTitle.isEmpty() ? QStringLiteral("Нехватка продуктов") : table.windowTitle);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(table.title, this);
    title->setWordWrap(true);
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(title);

    const int columns = static_cast<int>(table.headings.size());
    m_table = new QTableWidget(static_cast<int>(table.rows.size()), columns, this);
    m_table->setHorizontalHeaderLabels(table.headings);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    for (int r = 0; r < m_table->rowCount(); ++r) {
        const QStringList& cells = table.rows.at(r);
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem(cells.value(c));
            if (table.numberColumns.contains(c))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(r, c, item);
        }
    }
    m_table->resizeColumnsToContents();
    layout->addWidget(m_table);

    auto* buttons = new QHBoxLayout;
    m_copy = new QPushButton(QStringLiteral("Копировать"), this);
    m_print = new QPushButton(QStringLiteral("Печать"), this);
    m_close = new QPushButton(QStringLiteral("Закрыть"), this);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_print);
    buttons->addStretch();
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    connect(m_copy, &QPushButton::clicked, this, &ShortageReportDialog::copyToClipboard);
    connect(m_print, &QPushButton::clicked, this, [this] { print(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    m_close->setDefault(true);
    resize(columns > 5 ? 860 : 640, 360);
}

void ShortageReportDialog::copyToClipboard()
{
    QApplication::clipboard()->setText(ReportTableText(m_report));
}

QString ShortageReportDialog::print()
{
    Workbook book;
    Worksheet& sheet = *book.activeSheet();
    sheet.setText(1, 1, m_report.title);
    for (int c = 0; c < m_report.headings.size(); ++c)
        sheet.setText(3, c + 1, m_report.headings.at(c));
    int row = 4;
    for (const QStringList& cells : m_report.rows) {
        for (int c = 0; c < cells.size(); ++c) {
            if (m_report.numberColumns.contains(c))
                sheet.setNumber(row, c + 1, quantityOf(cells.at(c)));
            else
                sheet.setText(row, c + 1, cells.at(c));
        }
        ++row;
    }
    return SavePrintForm(WorkbookPrintSaver(book), m_report.windowTitle.isEmpty() ? QStringLiteral("Нехватка продуктов") : m_report.windowTitle,
                         QStringLiteral(".xlsx"), PrintResultTexts::forKind(QStringLiteral("документа ")));
}

void RegisterShortageReportDialog()
{
    shortageReportViewer() = [](const ShortageReport& report) {
        ShortageReportDialog dialog(report, DialogParent::current());
        dialog.exec();
    };
    reportTableWindow() = [](const ReportTable& table) {
        ShortageReportDialog dialog(table, DialogParent::current());
        dialog.exec();
    };
}

namespace {
// Linking the dialog in makes it the table a window shows when the user asks for the shortages.
const bool registered = (shortageTableWindow() =
                             [](const ShortageReport& report) {
                                 ShortageReportDialog dialog(report, DialogParent::current());
                                 dialog.exec();
                             },
                         true);
}  // namespace
