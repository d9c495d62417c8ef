#include "store/ShortageReportDialog.h"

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

ShortageReportDialog::ShortageReportDialog(const ShortageReport& report, QWidget* parent)
    : QDialog(parent), m_report(report)
{
    setWindowTitle(QStringLiteral("Нехватка продуктов"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(report.title, this);
    title->setWordWrap(true);
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(title);

    const QStringList lines = ShortageReportText(report).split(QLatin1Char('\n'));
    const int headingLine = report.title.isEmpty() ? 0 : 1;
    m_table = new QTableWidget(static_cast<int>(report.rows.size()), 5, this);
    m_table->setHorizontalHeaderLabels(lines.value(headingLine).split(QLatin1Char('\t')));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    for (int r = 0; r < m_table->rowCount(); ++r) {
        const QStringList cells = lines.value(headingLine + 1 + r).split(QLatin1Char('\t'));
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(cells.value(c));
            if (c >= 2)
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
    resize(640, 360);
}

void ShortageReportDialog::copyToClipboard()
{
    QApplication::clipboard()->setText(ShortageReportText(m_report));
}

QString ShortageReportDialog::print()
{
    Workbook book;
    Worksheet& sheet = *book.activeSheet();
    sheet.setText(1, 1, m_report.title);
    for (int c = 0; c < m_table->columnCount(); ++c)
        sheet.setText(3, c + 1, m_table->horizontalHeaderItem(c)->text());
    int row = 4;
    for (const ProductShortage& s : m_report.rows) {
        sheet.setText(row, 1, s.product);
        sheet.setText(row, 2, s.unit);
        sheet.setNumber(row, 3, s.need);
        sheet.setNumber(row, 4, s.issued);
        sheet.setNumber(row, 5, s.shortage());
        ++row;
    }
    return SavePrintForm(WorkbookPrintSaver(book),
                         QStringLiteral("Нехватка продуктов"), QStringLiteral(".xlsx"),
                         PrintResultTexts::forKind(QStringLiteral("документа ")));
}

void RegisterShortageReportDialog()
{
    shortageReportViewer() = [](const ShortageReport& report) {
        ShortageReportDialog dialog(report, QApplication::activeWindow());
        dialog.exec();
    };
}

namespace {
// Linking the dialog in makes it the table a window shows when the user asks for the shortages.
const bool registered = (shortageTableWindow() =
                             [](const ShortageReport& report) {
                                 ShortageReportDialog dialog(report, QApplication::activeWindow());
                                 dialog.exec();
                             },
                         true);
}  // namespace
