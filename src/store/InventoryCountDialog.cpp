#include "store/InventoryCountDialog.h"

#include "data/common/AppState.h"
#include "data/common/FailedAction.h"
#include "data/common/ManualChapters.h"
#include "platform/core/ManualHelp.h"
#include "platform/controls/ListViewControl.h"
#include "platform/controls/TypedDate.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"
#include "platform/db/UnfinishedAction.h"
#include "logic/records/FieldInputRules.h"
#include "logic/stock/InventoryDifference.h"
#include "logic/stock/SettledBooksCheck.h"
#include "store/StoreReportPrint.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace {

enum Column { ProductColumn = 1, UnitColumn, BookColumn, CountedColumn, DifferenceColumn, SettledColumn, LeftColumn };

QString quantityText(double value)
{
    return db::numberToPlainText(value);
}

QPushButton* button(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    // Enter belongs to the count field: no button is pressed by it.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

}  // namespace

InventoryCountDialog::InventoryCountDialog(long long storeId, const QString& storeName, const QDate& date, QWidget* parent)
    : QDialog(parent), m_storeId(storeId), m_storeName(storeName), m_date(date)
{
    setWindowTitle(QStringLiteral("Инвентаризационная ведомость"));
    // The storekeeper's chapter walks the inventory: the count, the two statements and the documents.
    ManualHelp::setChapter(this, ManualChapters::StorekeeperMonth);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Склад: %1. Фактическое наличие на %2.").arg(storeName, date.toString(QStringLiteral("dd.MM.yyyy"))), this);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    layout->addLayout(basisRow());

    m_list = new ListViewControl(this);
    m_list->addColumn(QStringLiteral("Продукт"), ListViewControl::AlignLeft, 5000);
    m_list->addColumn(QStringLiteral("Ед. изм."), ListViewControl::AlignLeft, 1000);
    m_list->addColumn(QStringLiteral("По учету"), ListViewControl::AlignRight, 1500);
    m_list->addColumn(QStringLiteral("Фактически"), ListViewControl::AlignRight, 1500);
    m_list->addColumn(QStringLiteral("Разница"), ListViewControl::AlignRight, 1500);
    // What the executed documents of the count settled of the difference, and what is left to settle.
    m_list->addColumn(QStringLiteral("Оформлено"), ListViewControl::AlignRight, 1500);
    m_list->addColumn(QStringLiteral("Осталось"), ListViewControl::AlignRight, 1500);
    layout->addWidget(m_list, 1);

    auto* entry = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Фактически:"), this);
    m_count = new QLineEdit(this);
    m_count->setToolTip(QStringLiteral("Введите пересчитанное количество и нажмите Enter; пустое поле: продукт не пересчитан"));
    caption->setBuddy(m_count);
    auto* hint = new QLabel(QStringLiteral("Enter: в строку и к следующей"), this);
    entry->addWidget(caption);
    entry->addWidget(m_count);
    entry->addWidget(hint, 1);
    layout->addLayout(entry);

    auto* buttons = new QHBoxLayout;
    m_save = button(QStringLiteral("Сохранить"), this);
    m_print = button(QStringLiteral("Печать ведомости"), this);
    m_print->setToolTip(QStringLiteral("Инвентаризационная ведомость: данные учета, колонки фактического наличия пустые"));
    m_comparison = button(QStringLiteral("Сличительная ведомость"), this);
    m_comparison->setToolTip(QStringLiteral("Сохраняет введенное и печатает излишки и недостачи"));
    m_documents = button(QStringLiteral("Списать недостачу, оприходовать излишки"), this);
    m_documents->setToolTip(QStringLiteral("Сохраняет введенное и создает черновики списания недостачи и прихода излишков "
                                           "на дату инвентаризации"));
    m_close = button(QStringLiteral("Закрыть"), this);
    buttons->addWidget(m_save);
    buttons->addWidget(m_print);
    buttons->addWidget(m_comparison);
    buttons->addWidget(m_documents);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    if (db::Database* database = currentDatabase())
        m_lines = StoreInventory(*database, storeId, date);
    std::vector<ListViewControl::RowData> rows(m_lines.size());
    m_list->appendRows(rows);
    for (int row = 1; row <= static_cast<int>(m_lines.size()); ++row)
        fillRow(row);

    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { showLine(m_list->currentRow()); });
    connect(m_list, &ListViewControl::rowActivated, this, [this](int) { m_count->setFocus(); });
    connect(m_count, &QLineEdit::returnPressed, this, [this] { takeCount(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_print, &QPushButton::clicked, this, [this] { printInventory(); });
    connect(m_comparison, &QPushButton::clicked, this, [this] { printComparison(); });
    connect(m_documents, &QPushButton::clicked, this, [this] { makeDocuments(); });
    connect(m_close, &QPushButton::clicked, this, [this] { reject(); });

    // Wide enough for every column of the list beside its scroll bar: the last one, what is left to
    // settle, is not cut at the default size.
    int columns = 0;
    for (int c = 0; c < m_list->header()->count(); ++c)
        columns += m_list->header()->sectionSize(c);
    const QMargins margins = layout->contentsMargins();
    const int listWidth = columns + 2 * m_list->frameWidth() + m_list->verticalScrollBar()->sizeHint().width();
    resize(std::max(900, listWidth + margins.left() + margins.right()), 520);
    if (!m_lines.empty())
        m_list->setCurrentRow(1);
    m_count->setFocus();
}

QLayout* InventoryCountDialog::basisRow()
{
    if (db::Database* database = currentDatabase())
        m_savedBasis = StoreInventoryBasis(*database, m_storeId, m_date);
    const auto dateBox = [this](const QDate& value) {
        auto* box = new QDateEdit(value.isValid() ? value : m_date, this);
        box->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        box->setCalendarPopup(true);
        GuardTypedDates(box);
        connect(box, &QDateEdit::dateChanged, this, [this] { m_modified = m_modified || basis() != m_savedBasis; });
        return box;
    };
    m_orderNumber = new QLineEdit(m_savedBasis.orderNumber, this);
    m_orderNumber->setMaxLength(50);
    m_orderNumber->setToolTip(QStringLiteral("Номер приказа (распоряжения) о проведении инвентаризации"));
    connect(m_orderNumber, &QLineEdit::textEdited, this, [this] { m_modified = m_modified || basis() != m_savedBasis; });
    m_orderDate = dateBox(m_savedBasis.orderDate);
    m_begun = dateBox(m_savedBasis.begun);
    m_ended = dateBox(m_savedBasis.ended);
    auto* row = new QHBoxLayout;
    auto* order = new QLabel(QStringLiteral("Основание: приказ №"), this);
    order->setBuddy(m_orderNumber);
    auto* begun = new QLabel(QStringLiteral("Инвентаризация начата"), this);
    begun->setBuddy(m_begun);
    row->addWidget(order);
    row->addWidget(m_orderNumber);
    row->addWidget(new QLabel(QStringLiteral("от"), this));
    row->addWidget(m_orderDate);
    row->addSpacing(12);
    row->addWidget(begun);
    row->addWidget(m_begun);
    row->addWidget(new QLabel(QStringLiteral("окончена"), this));
    row->addWidget(m_ended);
    row->addStretch(1);
    return row;
}

InventoryBasis InventoryCountDialog::basis() const
{
    InventoryBasis b;
    b.orderNumber = m_orderNumber->text().trimmed();
    // An order is named by its number: a date without one names nothing.
    if (!b.orderNumber.isEmpty())
        b.orderDate = m_orderDate->date();
    b.begun = m_begun->date();
    b.ended = m_ended->date();
    // Days left as the count's day are the count's own: nothing to keep of them.
    if (b.begun == m_date && b.ended == m_date && !m_savedBasis.begun.isValid())
        b.begun = b.ended = QDate();
    return b;
}

void InventoryCountDialog::printInventory()
{
    // The statement is printed for the count before it is made: the counts as saved, the basis as typed.
    for (QDateEdit* box : {m_orderDate, m_begun, m_ended})
        if (!AcceptTypedDate(*box))
            return;
    PrintStoreInventory(m_storeId, m_date, basis());
}

void InventoryCountDialog::run(long long storeId, const QString& storeName, const QDate& date, QWidget* parent)
{
    InventoryCountDialog dialog(storeId, storeName, date, parent);
    if (dialog.m_lines.empty()) {
        Messages::info(QStringLiteral("На складе «%1» на %2 нет остатков продуктов и ничего не пересчитано.")
                           .arg(storeName, date.toString(QStringLiteral("dd.MM.yyyy"))));
        return;
    }
    dialog.exec();
}

void InventoryCountDialog::fillRow(int row)
{
    const StoreInventoryLine& line = m_lines[static_cast<size_t>(row - 1)];
    m_list->setText(row, ProductColumn, line.product);
    m_list->setText(row, UnitColumn, line.unit);
    m_list->setText(row, BookColumn, quantityText(line.book.quantity));
    m_list->setText(row, CountedColumn, line.counted ? quantityText(line.countedQuantity) : QString());
    m_list->setText(row, DifferenceColumn, line.counted ? quantityText(line.difference().quantity) : QString());
    m_list->setText(row, SettledColumn, line.settled.quantity != 0 ? quantityText(line.settled.quantity) : QString());
    m_list->setText(row, LeftColumn, line.counted ? quantityText(line.leftQuantity()) : QString());
}

void InventoryCountDialog::showLine(int row)
{
    if (row < 1 || row > static_cast<int>(m_lines.size()))
        return;
    m_count->setText(m_list->text(row, CountedColumn));
    m_count->selectAll();
}

bool InventoryCountDialog::takeCount()
{
    const int row = m_list->currentRow();
    if (row < 1 || row > static_cast<int>(m_lines.size()))
        return false;
    StoreInventoryLine& line = m_lines[static_cast<size_t>(row - 1)];
    const QString text = m_count->text().trimmed();
    double value = 0;
    if (!text.isEmpty() && (!StrictNumber(text, value) || value < 0)) {
        Messages::warning(QStringLiteral("Фактическое количество «%1» не принято: введите число не меньше нуля "
                                         "(или оставьте поле пустым, если продукт не пересчитан).")
                              .arg(text));
        m_count->setFocus();
        m_count->selectAll();
        return false;
    }
    const bool counted = !text.isEmpty();
    value = db::JetValue::roundHalfEven(value, 3);
    if (counted != line.counted || (counted && value != line.countedQuantity)) {
        line.counted = counted;
        line.countedQuantity = counted ? value : 0;
        m_modified = true;
        fillRow(row);
    }
    if (row < static_cast<int>(m_lines.size()))
        m_list->setCurrentRow(row + 1);
    else
        showLine(row);
    m_count->setFocus();
    return true;
}

bool InventoryCountDialog::save()
{
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    for (QDateEdit* box : {m_orderDate, m_begun, m_ended})
        if (!AcceptTypedDate(*box))
            return false;
    if (m_begun->date() > m_ended->date()) {
        Messages::warning(QStringLiteral("Инвентаризация окончена (%2) раньше, чем начата (%1): исправьте даты. Ничего не сохранено.")
                              .arg(m_begun->date().toString(QStringLiteral("dd.MM.yyyy")),
                                   m_ended->date().toString(QStringLiteral("dd.MM.yyyy"))));
        m_ended->setFocus();
        return false;
    }
    try {
        // A settled count changed under its documents is put to the user first: «Нет» keeps the file
        // as it was and the typed counts in the window.
        const QString question = SettledCountQuestion(*database, m_storeId, m_date, m_lines);
        if (!question.isEmpty()
            && Messages::show(question, MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
            return false;
        SaveStoreInventory(*database, m_storeId, m_date, m_lines, basis());
        m_savedBasis = basis();
    } catch (const std::exception& e) {
        if (!FailedAction::tellFileFailure(e))
            Messages::error(QStringLiteral("Фактическое наличие не сохранено: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    m_modified = false;
    return true;
}

void InventoryCountDialog::printComparison()
{
    if (m_modified && !save())
        return;
    PrintStoreComparison(m_storeId, m_date);
}

bool InventoryCountDialog::makeDocuments()
{
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    // The typed counts are saved with the documents, as one action: «Нет» (or a failure) on the way
    // leaves the file as it was and the typed counts in the window, still to be saved.
    const bool modified = m_modified;
    QString report;
    // A kill on the way is told at the next start as the file holds it, as every action that changes the books.
    UnfinishedAction underWay(QStringLiteral("оформление расхождений инвентаризации склада «%1» на %2")
                                  .arg(m_storeName, m_date.toString(QStringLiteral("dd.MM.yyyy"))),
                              QStringLiteral("черновики списания недостачи и прихода излишков не созданы, введенное наличие не "
                                             "сохранено"),
                              database->path());
    const int outer = database->transactionLevel();
    database->beginTrans();
    try {
        const Composed composed = composeDocuments(*database, report);
        if (composed != Composed::Refused) {
            underWay.storedByNextCommit(composed == Composed::Made
                                            ? QStringLiteral("созданы черновики списания недостачи и прихода излишков")
                                            : QStringLiteral("введенное наличие сохранено, документы не понадобились"));
            database->commitTrans();
            Messages::info(report);
            return composed == Composed::Made;
        }
    } catch (const std::exception& e) {
        if (!FailedAction::tellFileFailure(e))
            Messages::error(QStringLiteral("Документы не созданы: %1. База данных не изменена.").arg(QString::fromUtf8(e.what())));
    }
    try {
        if (database->transactionLevel() > outer)
            database->rollback();
    } catch (const std::exception&) {
    }
    m_modified = modified;
    return false;
}

InventoryCountDialog::Composed InventoryCountDialog::composeDocuments(db::Database& database, QString& report)
{
    if (m_modified && !save())
        return Composed::Refused;
    const int shortages = InventoryShortages(m_lines);
    const int surpluses = InventorySurpluses(m_lines);
    const QString on = m_date.toString(QStringLiteral("dd.MM.yyyy"));
    const QStringList made = InventoryDocumentsMade(database, m_storeId, m_date);
    const bool anySettled = std::any_of(m_lines.begin(), m_lines.end(), [](const StoreInventoryLine& line) {
        return line.settled.quantity != 0;
    });
    if (shortages == 0 && surpluses == 0) {
        // The count is kept: there is nothing to make of it.
        if (anySettled)
            report = QStringLiteral("Расхождения этой инвентаризации уже оформлены документами: %1. Оформлять больше нечего.")
                         .arg(InventoryDocumentsMade(database, m_storeId, m_date, true).join(QStringLiteral(", ")));
        else
            report = QStringLiteral("Пересчитанное наличие совпадает с учетом: недостачи и излишков нет, документы не нужны.");
        return Composed::NothingToMake;
    }
    QString question = QStringLiteral("Создать черновики документов от %1: списание недостачи (продуктов: %2) и приход излишков "
                                      "(продуктов: %3)? Недостача списывается с партий склада, начиная с самой ранней, излишки "
                                      "приходуются по цене последнего прихода продукта.")
                           .arg(on)
                           .arg(shortages)
                           .arg(surpluses);
    if (anySettled)
        question = QStringLiteral("Оформляется только то, что осталось после документов, уже выполненных по этой инвентаризации. ") + question;
    if (!made.isEmpty())
        question = QStringLiteral("По этой инвентаризации уже созданы документы: %1. ").arg(made.join(QStringLiteral(", "))) + question;
    if (!Messages::askYesNo(question))
        return Composed::Refused;
    report = InventoryDocumentsReport(MakeInventoryDocuments(database, m_storeId, m_storeName, m_date), m_date);
    return Composed::Made;
}

void InventoryCountDialog::reject()
{
    if (m_modified) {
        const MsgAnswer answer = Messages::show(QStringLiteral("Сохранить введенное фактическое наличие?"), MsgIcon::Question,
                                                MsgButtons::YesNoCancel);
        if (answer == MsgAnswer::Cancel || (answer == MsgAnswer::Yes && !save()))
            return;
    }
    QDialog::reject();
}
