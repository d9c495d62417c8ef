#include "printing/lists/KitchenCardParts.h"
#include "logic/forms/Requisites.h"
#include "printing/lists/KitchenCardPrints.h"
#include "platform/core/DialogParent.h"
#include "nutrition/SeasonalLosses.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "logic/planning/InstitutionKind.h"
#include "logic/lists/ListWindow.h"
#include "nutrition/CardCost.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PaperWriter.h"
#include "dialogs/ReportParameterDialog.h"
#include "logic/forms/PrintOutput.h"
#include "dialogs/InputCodes.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <optional>
#include <functional>

using namespace kitchencards;

namespace {

const QString kCostingCardTemplate = QStringLiteral("Калькуляционная карточка.xlsx");
const QString kMoney = paper::kMoney;

}  // namespace

CostingBasis CostingBasisFromSettings(db::Database& database)
{
    CostingBasis basis;
    // With store accounting the price basis 0 is the last receipt; without it there are planned prices only.
    const bool storeAccounting = StoreAccountingOn(&database);
    basis.lastReceipt = storeAccounting && GetSetting(QStringLiteral("user"), QStringLiteral("calcPrice")).trimmed() == QLatin1String("0");
    const QDate date = QDate::fromString(GetSetting(QStringLiteral("user"), QStringLiteral("dat")).trimmed(), QStringLiteral("dd.MM.yyyy"));
    basis.date = date.isValid() ? date : QDate::currentDate();
    basis.storeId = GetSetting(QStringLiteral("user"), QStringLiteral("calcStore")).trimmed().toLongLong();
    return basis;
}

double FillCostingCard(Workbook& book, db::Database& database, long long cardId, bool per100, const CostingBasis& basis, bool school,
                       const QString& planMenu)
{
    Worksheet& sheet = *book.activeSheet();
    const CardHead head = readHead(database, cardId);
    const double markup = DbLookupValue(&database, QStringLiteral("select nacenka from card_recipes where id=?;"), QStringLiteral("nacenka"), {cardId}).toDouble();
    QList<Portion> portions;
    if (per100)
        portions.append({QStringLiteral("100 г"), QStringLiteral("100"), 100});
    else
        portions = readPortions(database, cardId, school ? 1 : 0);
    // A dish no eater type of the database has an output of (a diet's dish where no type keeps the diet) is
    // priced for 100 dishes of 100 g.
    if (portions.isEmpty()) {
        per100 = true;
        portions.append({QStringLiteral("100 г"), QStringLiteral("100"), 100});
    }
    const int lastCol = std::max(5, 3 + 2 * static_cast<int>(portions.size()));
    // A landscape page holds the names, the price and five eater types; more are written in bands one
    // under another, each on a page of its own with the names and the prices.
    constexpr int kTypesAPage = 5;
    const int headCol = std::min(lastCol, 3 + 2 * kTypesAPage);
    CardWriter w(sheet, 3);
    // Narrow figure columns, so that a school's six eater types stand on one landscape page; the product
    // names, the price and the head's approval stand on the first page whatever the width.
    sheet.setColumnWidth(1, 1, 4);
    sheet.setColumnWidth(2, 2, 28);
    sheet.setColumnWidth(3, 3, 9);
    for (int i = 0; i < portions.size(); ++i) {
        sheet.setColumnWidth(4 + 2 * i, 4 + 2 * i, 9);
        sheet.setColumnWidth(5 + 2 * i, 5 + 2 * i, 10);
    }
    writeApproval(w, database, std::min(lastCol, 7), organisationName(database));
    w.text(1, QStringLiteral("Калькуляционная карточка № ") + (head.number.isEmpty() ? QString::number(cardId) : head.number), true);
    sheet.merge({w.row, 1, w.row, headCol});
    sheet.setHorizontalAlignment(CellRange::cell(w.row, 1), HAlign::Center);
    sheet.setFontSize(CellRange::cell(w.row, 1), QStringLiteral("12"));
    ++w.row;
    // The lines under the title wrap within the first page's width (about a character a width unit).
    double width = 0;
    for (int c = 1; c <= headCol; ++c)
        width += sheet.columnWidth(c);
    w.paragraph(QStringLiteral("Наименование блюда: ") + head.name, headCol, width * 0.85);
    sheet.setBold(CellRange::cell(w.row, 1), true);
    ++w.row;
    if (!planMenu.isEmpty()) {
        w.paragraph(QStringLiteral("План-меню: ") + planMenu, headCol, width * 0.85);
        ++w.row;
    }
    const QString priced = basis.lastReceipt ? QStringLiteral("по ценам последней поставки на ") + basis.date.toString(QStringLiteral("dd.MM.yyyy"))
                                             : QStringLiteral("по плановым ценам");
    w.paragraph(per100 ? QStringLiteral("Расчет на 100 блюд выходом 100 г и на 100 г блюда ") + priced
                       : QStringLiteral("Расчет на 100 блюд и на 1 порцию по выходам категорий довольствующихся, ") + priced,
                headCol, width * 0.9);
    // The gross the sums rest on: the seasonal loss of the month of the date chosen for the card, planned
    // prices or not (today when none is chosen).
    const QDate costDate = basis.date.isValid() ? basis.date : QDate::currentDate();
    if (const QString gross = SeasonalGrossStatement(costDate); !gross.isEmpty()) {
        ++w.row;
        w.paragraph(gross, headCol, width * 0.9);
    }
    const std::vector<CardCostLine> lines =
        basis.lastReceipt ? CardLastReceiptCostLines(cardId, costDate, basis.storeId) : CardPlannedCostLines(cardId, costDate);
    std::vector<CardCosting> costings;
    for (const Portion& p : portions)
        costings.push_back(CostCardFor100Dishes(lines, p.grams));
    const auto costing = [&](int i) -> const CardCosting& { return costings[static_cast<size_t>(i)]; };
    // A band of the table: its header, a row per line and the totals for the eater types first..last,
    // each in its pair of columns from column 4 on. More eater types than a page holds are written in
    // bands one under another, each with the products' names and prices.
    const auto band = [&](int first, int last) {
        const int bandLast = 3 + 2 * (last - first + 1);
        const int top = w.row;
        w.text(1, QStringLiteral("№"));
        w.text(2, QStringLiteral("Наименование продукта"));
        w.text(3, QStringLiteral("Цена за 1 кг, руб."));
        for (int i = first; i <= last; ++i) {
            const int c = 4 + 2 * (i - first);
            w.text(c, per100 ? QStringLiteral("Выход блюда 100 г") : portions[i].eaterType + QStringLiteral(" (выход ") + portions[i].outputText + QStringLiteral(" г)"));
            sheet.merge({top, c, top, c + 1});
        }
        ++w.row;
        for (int i = first; i <= last; ++i) {
            w.text(4 + 2 * (i - first), QStringLiteral("Норма на 100 блюд, кг"));
            w.text(5 + 2 * (i - first), QStringLiteral("Сумма, руб."));
        }
        sheet.merge({top, 1, top + 1, 1});
        sheet.merge({top, 2, top + 1, 2});
        sheet.merge({top, 3, top + 1, 3});
        sheet.setRowHeight(top, top, 27);
        sheet.setRowHeight(top + 1, top + 1, 40);
        w.headerStyle(top, bandLast);
        ++w.row;
        int n = 0;
        for (size_t k = 0; k < lines.size(); ++k) {
            const CardCostLine& line = lines[k];
            w.number(1, ++n, QStringLiteral("0"));
            w.text(2, line.name, line.dish);
            w.fitRow({{2, line.name}});
            // The card is checked by hand: each sum is the printed norm times the printed price.
            w.number(3, costings.empty() ? CostingPrice(line) : costings.front().lines[k].price, kMoney);
            for (int i = first; i <= last; ++i) {
                const CostedLine& costed = costings[static_cast<size_t>(i)].lines[k];
                w.number(4 + 2 * (i - first), costed.norm, CostingNormFormat(costed.normDigits));
                w.number(5 + 2 * (i - first), costed.sum, kMoney);
            }
            ++w.row;
        }
        const auto totalRow = [&](const QString& caption, const std::function<void(int i, int col)>& put) {
            w.text(2, caption, true);
            w.fitRow({{2, caption}});
            for (int i = first; i <= last; ++i)
                put(i, 5 + 2 * (i - first));
            ++w.row;
        };
        totalRow(QStringLiteral("Общая стоимость сырьевого набора на 100 блюд, руб."), [&](int i, int c) { w.number(c, costing(i).total, kMoney); });
        totalRow(per100 ? QStringLiteral("Стоимость сырьевого набора 100 г блюда, руб.") : QStringLiteral("Стоимость сырьевого набора 1 порции, руб."),
                 [&](int i, int c) { w.number(c, costing(i).dish, kMoney); });
        totalRow(QStringLiteral("Наценка, %"), [&](int, int c) { w.number(c, markup, QStringLiteral("0.00")); });
        totalRow(per100 ? QStringLiteral("Цена продажи 100 г блюда, руб.") : QStringLiteral("Цена продажи 1 порции, руб."),
                 [&](int i, int c) { w.number(c, db::JetValue::roundHalfEven(costing(i).dish * (1 + markup / 100.0), 2), kMoney); });
        --w.row;
        w.frame(top, bandLast);
        return top;
    };
    const int count = std::max(1, static_cast<int>(portions.size()));
    for (int first = 0; first < count; first += kTypesAPage) {
        w.row += 2;
        const int bandStart = w.row;
        const int top = band(first, std::min(count, first + kTypesAPage) - 1);
        // A single band's header is printed again on the pages it runs on to; a later band starts a page
        // with its own header.
        if (count <= kTypesAPage)
            book.setPrintTitleRows(book.activeSheetIndex(), top, top + 1);
        else if (first > 0)
            sheet.addPageBreakAfter(bandStart - 1);
        ++w.row;
    }
    --w.row;
    // The day menu prices a portion by the cost of 100 g the dishes' list stores; where that was reckoned
    // before the prices or the recipe changed, the card says so.
    if (!basis.lastReceipt) {
        const double stored = DbLookupValue(&database, QStringLiteral("select cost from card_recipes where id=?;"), QStringLiteral("cost"), {cardId}).toDouble();
        const double reckoned = CostCardFor100Dishes(lines, 100).dish;
        if (std::abs(stored - reckoned) >= 0.01) {
            w.row += 2;
            w.paragraph(QStringLiteral("В справочнике блюд записана стоимость 100 г блюда %1 руб., по ней считается меню на день; по этой карточке — "
                                       "%2 руб. Пересчитайте стоимость технологических карт, чтобы они совпали.")
                            .arg(db::moneyText(stored), db::moneyText(reckoned)),
                        headCol, width * 0.9);
        }
    }
    w.row += 3;
    // The kitchen's head and the executive who reckoned the card sign it, by the names of the organisation card.
    const paper::Requisites people = paper::LoadRequisites(database);
    w.text(2, paper::signatureLine(QStringLiteral("Заведующий производством"), people.cook));
    w.row += 2;
    w.text(2, paper::signatureLine(QStringLiteral("Калькуляцию составил"), people.executive));
    if (std::optional<SheetPageSetup> setup = sheet.pageSetup()) {
        // Up to four eater types stand on a portrait page, whose height takes the card whole; five need the
        // width of a landscape one.
        setup->landscape = portions.size() > 4;
        setup->fitToWidth = true;
        sheet.setPageSetup(*setup);
    }
    // Every page names the card at its foot, so that a page of a later band read alone says whose it is.
    paper::nameEachPage(sheet, QStringLiteral("Калькуляционная карточка № ") + (head.number.isEmpty() ? QString::number(cardId) : head.number) +
                                   QStringLiteral(", ") + head.name);
    return costings.empty() ? 0.0 : costings.front().dish;
}

void PrintCostingCardOf(long long cardId, bool per100, bool school, const QString& planMenu)
{
    db::Database* database = currentDatabase();
    if (!database || cardId <= 0) {
        Messages::warning(QStringLiteral("Справочник пуст. Печать невозможна."));
        return;
    }
    // The price basis, its date and store, as the costing card's dialog keeps them.
    AppState& state = appState();
    state.dialogResult = false;
    state.windowCode = InputCostingCard;
    {
        ReportParameterDialog dialog(DialogParent::current());
        dialog.exec();
    }
    if (!state.dialogResult)
        return;
    if (!QFileInfo::exists(PrintTemplatePath(kCostingCardTemplate)) &&
        !AskPrintWithoutTemplate(QStringLiteral("калькуляционной карточки "), kCostingCardTemplate))
        return;
    const QString name =
        DbLookupValue(database, QStringLiteral("select cname from card_recipes where id=?;"), QStringLiteral("cname"), {cardId}).toString().trimmed();
    // A dish no eater type has an output of is priced for 100 g: the card and its file say so, and the
    // user is told why it is not the card by the outputs asked for.
    if (!per100 && readPortions(*database, cardId, school ? 1 : 0).isEmpty()) {
        Messages::info(QStringLiteral("У блюда \"") + name + QStringLiteral("\" нет выходов ни для одного типа довольствующихся. "
                                                                        "Калькуляционная карточка будет напечатана на 100 г."));
        per100 = true;
    }
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы калькуляционной карточки."));
    std::unique_ptr<Workbook> book = openOrEmpty(kCostingCardTemplate);
    FillCostingCard(*book, *database, cardId, per100, CostingBasisFromSettings(*database), school, planMenu);
    QString base = QStringLiteral("Калькуляционная карточка ") + (per100 ? QStringLiteral("на 100 г ") : QStringLiteral("по выходам ")) + name;
    if (!planMenu.isEmpty())
        base += QLatin1Char(' ') + planMenu;
    savePaper(*book, base, QStringLiteral("калькуляционной карточки "));
}

void PrintCostingCard(ListWindow& window)
{
    const MsgAnswer answer = Messages::show(QStringLiteral("Печатать Калькуляционную карточку? \"Да\" - на 100 г, \"Нет\" - по выходам категорий "
                                                           "довольствующихся, \"Отмена\" - не печатать."),
                                            MsgIcon::Question, MsgButtons::YesNoCancel);
    if (answer == MsgAnswer::Cancel)
        return;
    if (window.masterList().rowCount() == 0) {
        Messages::warning(QStringLiteral("Справочник пуст. Печать невозможна."));
        return;
    }
    // The outputs of the eater types of the list's institution kind (0 a kindergarten; without a choice
    // the database's own).
    PrintCostingCardOf(window.selectedId(ListWindow::Which::Master), answer == MsgAnswer::Yes,
                       window.filterKey(1).value_or(DatabaseInstitutionKind()) != 0);
}
