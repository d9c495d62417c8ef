#include "printing/haccp/InspectionJournals.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/SqlLiterals.h"
#include "logic/stock/DayMenuServing.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/menureq/SignatureBlock.h"
#include "dialogs/InputCodes.h"
#include "dialogs/ReportParameterDialog.h"
#include "platform/db/StoredValue.h"

#include <QApplication>
#include <QLocale>
#include <functional>
#include <cmath>
#include <QDateEdit>

namespace {

const QString kFinishedTemplate = QStringLiteral("Бракеражный журнал готовой продукции.xlsx");
const QString kPerishableTemplate = QStringLiteral("Бракеражный журнал скоропортящихся пищевых продуктов.xlsx");

// The date of a finished dish with the blanks for the hour of its making, where its meal has no hour.
const QString kMadeAtFormat = QStringLiteral("dd.mm.yyyy\" __:__\"");
const QString kDayAndHourFormat = QStringLiteral("dd.mm.yyyy hh:mm");

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString periodText(const QDate& from, const QDate& to)
{
    return QStringLiteral("с ") + dayText(from) + QStringLiteral(" по ") + dayText(to);
}

using db::stored::dayOf;

// Writes `day` with the hour of `time` (a stored time of day) into the cell, "dd.mm.yyyy hh:mm"; false,
// writing nothing, when either is missing.
QString storageTemperatureText(double degrees)
{
    const QString figure = QLocale(QLocale::Russian).toString(std::abs(degrees), 'f', std::abs(degrees - std::round(degrees)) < 1e-9 ? 0 : 1);
    return QStringLiteral("при ") + (degrees > 0 ? QStringLiteral("+") : QStringLiteral("-")) + figure + QStringLiteral(" °C");
}

bool writeDayAndHour(paper::Writer& w, int col, const QDate& day, const QVariant& time)
{
    const std::optional<double> t = db::JetValue::toDateNumber(time);
    if (!t || !day.isValid())
        return false;
    const double whole = static_cast<double>(QDate(1899, 12, 30).daysTo(day));
    w.sheet().setNumber(w.row, col, whole + std::abs(*t - std::trunc(*t)));
    w.sheet().setNumberFormat(CellRange::cell(w.row, col), kDayAndHourFormat);
    return true;
}

QString gramsText(double grams)
{
    return QLocale(QLocale::Russian).toString(grams, 'f', std::abs(grams - std::round(grams)) < 1e-9 ? 0 : 1);
}

// The title rows, the header (printed on every page) and the body's start.
int writeHead(paper::Writer& w, Workbook& book, db::Database& database, const QString& title, const QDate& from, const QDate& to,
              const QStringList& captions, double headerHeight)
{
    const int lastCol = static_cast<int>(captions.size());
    w.wrappedLine(paper::organisationName(database), lastCol);
    ++w.row;
    w.line(title, lastCol, true);
    ++w.row;
    w.line(periodText(from, to), lastCol);
    w.row += 2;
    const int top = w.row;
    w.header(captions, headerHeight);
    // The journal's long column names in a smaller plain type, so that their words fit the columns.
    w.sheet().setBold({top, 1, top, lastCol}, false);
    w.sheet().setFontSize({top, 1, top, lastCol}, QStringLiteral("9"));
    ++w.row;
    // The numbers of the columns under the header, as the journal's form has them.
    for (int c = 1; c <= lastCol; ++c)
        w.number(c, c, paper::kWhole);
    w.sheet().setHorizontalAlignment({w.row, 1, w.row, lastCol}, HAlign::Center);
    ++w.row;
    w.beginPages(book, true, lastCol, top, top + 1);
    // Each page of a journal can be read alone: its foot names the journal and its period.
    paper::nameEachPage(w.sheet(), title + QLatin1Char(' ') + periodText(from, to));
    return top;
}

void finishTable(paper::Writer& w, int top, int lastCol)
{
    --w.row;
    w.frame(top, lastCol);
    ++w.row;
}

// A worker the organisation's card names: the post and "Фамилия И.О.".
struct Worker {
    QString post, name;
};

QList<Worker> workersOfTheCard(db::Database& database, const QList<std::pair<const char*, QString>>& posts)
{
    QList<Worker> out;
    auto rs = database.openRecordset(QStringLiteral("select * from INF;"), db::RecordsetType::Snapshot);
    if (rs->eof())
        return out;
    for (const auto& [field, post] : posts) {
        const QString f = QString::fromLatin1(field);
        const QString name = menureqprint::SignatureName(rs->value(QStringLiteral("Fam") + f), rs->value(QStringLiteral("Im") + f),
                                                         rs->value(QStringLiteral("Otch") + f))
                                 .trimmed();
        if (!name.isEmpty())
            out.append({post, name});
    }
    return out;
}

// The signature of the person who keeps a journal, under its table.
void keeperLine(paper::Writer& w, int lastCol)
{
    ++w.row;
    w.text(1, paper::signatureLine(QStringLiteral("Ответственный за ведение журнала")));
    w.sheet().merge({w.row, 1, w.row, lastCol});
    ++w.row;
}

}  // namespace

JournalResult FillFinishedDishJournal(Workbook& book, db::Database& database, const QDate& from, const QDate& to)
{
    JournalResult result;
    Worksheet& sheet = *book.activeSheet();
    paper::Writer w(sheet);
    const QStringList captions{QStringLiteral("Дата и час изготовления блюда"),
                               QStringLiteral("Время снятия бракеража"),
                               QStringLiteral("Наименование готового блюда"),
                               QStringLiteral("Результаты органолептической оценки качества готовых блюд"),
                               QStringLiteral("Разрешение к реализации блюда, кулинарного изделия"),
                               QStringLiteral("Подписи членов бракеражной комиссии"),
                               QStringLiteral("Результаты взвешивания порционных блюд"),
                               QStringLiteral("Примечание")};
    const int lastCol = static_cast<int>(captions.size());
    const int top = writeHead(w, book, database, QStringLiteral("Журнал бракеража готовой пищевой продукции"), from, to, captions, 66);
    struct Dish {
        long long point = 0, card = 0, dayMenu = 0;
        QDate date;
        QString meal, name;
        QVariant hour;
        bool draft = false;   // the day menu's expense is not executed
    };
    QList<Dish> dishes;
    auto rs = database.openRecordset(QStringLiteral("select p.id as pid, p.id_card_recipe as cid, d.id as did, d.ddate as dd, e.ename as meal, e.[TIME] as mt, c.cname as cname, "
                                                    "d.status as st from day_menu as d, day_menu_point as p, card_recipes as c, eating as e where "
                                                    "p.id_day_menu=d.id and c.id=p.id_card_recipe and e.id=p.id_eating and d.ddate>=? "
                                                    "and d.ddate<=? order by d.ddate, d.id, e.id, p.id;"),
                                     db::RecordsetType::Snapshot, {from, to});
    for (; !rs->eof(); rs->moveNext())
        dishes.append({rs->value(QStringLiteral("pid")).toLongLong(), rs->value(QStringLiteral("cid")).toLongLong(),
                       rs->value(QStringLiteral("did")).toLongLong(), dayOf(rs->value(QStringLiteral("dd"))), rs->value(QStringLiteral("meal")).toString().trimmed(),
                       rs->value(QStringLiteral("cname")).toString().trimmed(), rs->value(QStringLiteral("mt")),
                       db::JetValue::toNumber(rs->value(QStringLiteral("st"))).value_or(0) == 0});
    rs.reset();
    for (const Dish& d : dishes) {
        // Each eater type the day menu counts on the dish, with the output it was served: the output the day's
        // approved menu-requirement issued the dish at, else the dish's output as it stands.
        QStringList outputs;
        auto o = database.openRecordset(QStringLiteral("select t.id as tid, t.shname as sn from quantity_eating as q, type_eating as t "
                                                       "where q.id_day_menu_point=? and q.quantity>0 and t.id=q.id_type_eating order by t.id;"),
                                        db::RecordsetType::Snapshot, {d.point});
        for (; !o->eof(); o->moveNext()) {
            const long long type = o->value(QStringLiteral("tid")).toLongLong();
            double grams[3] = {0, 0, 0};
            auto card = database.openRecordset(QStringLiteral("select output1, output2, output3 from output where id_card_recipe=? and "
                                                              "id_type_eating=? order by id;"),
                                               db::RecordsetType::Snapshot, {d.card, type});
            if (!card->eof())
                for (int i = 0; i < 3; ++i)
                    grams[i] = card->value(i).toDouble();
            card.reset();
            grams[0] = ServedOutput(database, d.dayMenu, d.card, type, grams[0]);
            QStringList parts;
            for (const double g : grams)
                if (g > 0)
                    parts << gramsText(g);
            if (!parts.isEmpty())
                outputs << o->value(QStringLiteral("sn")).toString().trimmed() + QLatin1Char(' ') + parts.join(QLatin1Char('/')) +
                               QStringLiteral(" г");
        }
        o.reset();
        // The dish is made for its meal's hour; without one the hour is written in by hand beside the date.
        if (!writeDayAndHour(w, 1, d.date, d.hour)) {
            w.date(1, d.date);
            w.sheet().setNumberFormat(CellRange::cell(w.row, 1), kMadeAtFormat);
        }
        QString name = d.name + QStringLiteral("\n") + d.meal;
        if (!outputs.isEmpty())
            name += QStringLiteral("; выход: ") + outputs.join(QStringLiteral(", "));
        w.text(3, name);
        // A draft day (never issued, or its issue taken back) has served nothing the program knows of: its
        // outputs are the draft's, its dishes' as they stand, and the row says so.
        const QString note = d.draft ? QStringLiteral("Меню на день — черновик: расход не выполнен, выход — по действующей "
                                                      "технологической карте")
                                     : QString();
        if (d.draft)
            w.text(lastCol, note);
        w.fitRow({{3, name}, {lastCol, note}});
        w.sheet().setVerticalAlignment({w.row, 1, w.row, lastCol}, VAlign::Top);
        ++w.row;
        w.keep(w.row - 1);
        ++result.rows;
    }
    if (dishes.isEmpty())
        ++w.row;
    finishTable(w, top, lastCol);
    return result;
}

JournalResult FillPerishableJournal(Workbook& book, db::Database& database, const QDate& from, const QDate& to)
{
    JournalResult result;
    Worksheet& sheet = *book.activeSheet();
    paper::Writer w(sheet);
    const QStringList captions{QStringLiteral("Дата и час поступления пищевой продукции"),
                               QStringLiteral("Наименование"),
                               QStringLiteral("Фасовка"),
                               QStringLiteral("Дата выработки"),
                               QStringLiteral("Изготовитель"),
                               QStringLiteral("Поставщик"),
                               QStringLiteral("Количество поступившего продукта (в килограммах, литрах, штуках)"),
                               QStringLiteral("Номер документа, подтверждающего безопасность принятой пищевой продукции"),
                               QStringLiteral("Результаты органолептической оценки поступившей пищевой продукции"),
                               QStringLiteral("Условия хранения, конечный срок реализации"),
                               QStringLiteral("Дата и час фактической реализации пищевой продукции по дням"),
                               QStringLiteral("Подпись ответственного лица"),
                               QStringLiteral("Примечание")};
    const int lastCol = static_cast<int>(captions.size());
    const int top = writeHead(w, book, database, QStringLiteral("Журнал бракеража скоропортящейся пищевой продукции"), from, to, captions, 92);
    auto rs = database.openRecordset(
        QStringLiteral("select r.rdate as rd, r.rtime as rt, p.pname as pn, e.ename as un, s.date_izg as made, s.izg as maker, "
                       "sp.sname as supplier, s.quantity as q, s.nom_sert as cert, s.date_realization as useby, s.temphr as kept, p.rule_okr as ro, e.koef as kf from "
                       "((((receipt as r inner join storage as s on s.id_receipt=r.id) inner join products as p on p.id=s.id_product) "
                       "left join ed_izmer as e on e.id=s.id_ed_izmer) left join supplier as sp on sp.id=r.id_supplier) "
                       "where r.status=true and p.perishable=true and r.rdate>=? and r.rdate<=? order by r.rdate, r.id, s.id;"),
        db::RecordsetType::Snapshot, {from, to});
    for (; !rs->eof(); rs->moveNext()) {
        // The day and the hour the receipt came, as it records them.
        const QDate came = dayOf(rs->value(QStringLiteral("rd")));
        if (!writeDayAndHour(w, 1, came, rs->value(QStringLiteral("rt"))))
            w.date(1, came);
        const QString name = rs->value(QStringLiteral("pn")).toString().trimmed();
        w.text(2, name);
        // The packaging is seen on the goods and written by hand; the unit of the quantity is column 7's.
        const QString unit = rs->value(QStringLiteral("un")).toString().trimmed();
        w.date(4, dayOf(rs->value(QStringLiteral("made"))));
        const QString maker = rs->value(QStringLiteral("maker")).toString().trimmed();
        w.text(5, maker);
        const QString supplier = rs->value(QStringLiteral("supplier")).toString().trimmed();
        w.text(6, supplier);
        // The quantity as the receipt holds it: 0,0005 kg is not 0,001, and pieces are whole.
        const double quantity = db::stored::number(rs->value(QStringLiteral("q")));
        const QString format = paper::storedQuantityFormat(quantity, paper::quantityDecimals(rs->value(QStringLiteral("ro")), rs->value(QStringLiteral("kf"))));
        w.number(7, quantity, format);
        if (!unit.isEmpty())
            w.sheet().setNumberFormat(CellRange::cell(w.row, 7), format + QStringLiteral(" \"") + unit + QLatin1Char('"'));
        // The safety document (a certificate or declaration) as the batch records it; a waybill is none.
        const QString document = rs->value(QStringLiteral("cert")).toString().trimmed();
        w.text(8, document);
        // The storage conditions the batch records (its temperature) before the use-by date.
        const QDate useBy = dayOf(rs->value(QStringLiteral("useby")));
        const double kept = rs->value(QStringLiteral("kept")).toDouble();
        QString conditions;
        if (kept == 0) {
            w.date(10, useBy);
        } else {
            conditions = storageTemperatureText(kept) + (useBy.isValid() ? QStringLiteral("\nдо ") + dayText(useBy) : QString());
            w.text(10, conditions);
        }
        w.fitRow({{2, name}, {5, maker}, {6, supplier}, {8, document}, {10, conditions}});
        w.sheet().setVerticalAlignment({w.row, 1, w.row, lastCol}, VAlign::Top);
        ++w.row;
        w.keep(w.row - 1);
        ++result.rows;
    }
    if (result.rows == 0)
        ++w.row;
    // The rows in the header's type: a batch's long word (a maker's name) widens its column less, and the
    // thirteen columns of the form stand on one page across.
    if (w.row > top + 2)
        sheet.setFontSize({top + 2, 1, w.row - 1, lastCol}, QStringLiteral("9"));
    finishTable(w, top, lastCol);
    return result;
}

JournalResult FillTemperatureJournal(Workbook& book, db::Database& database, const QDate& from, const QDate& to)
{
    JournalResult result;
    Worksheet& sheet = *book.activeSheet();
    paper::Writer w(sheet);
    // The refrigerating units of the rooms, by room.
    QList<std::pair<QString, QString>> units;
    auto rs = database.openRecordset(QStringLiteral("select r.Name as room, o.Naim as unit, o.Marka as mark from (ROOM_JUR as j inner join ROOM as r "
                                                    "on r.idRoom=j.idRoom) inner join OBORUDOV as o on o.idObor=j.idObor "
                                                    "order by r.Name, o.Naim, j.IDRJ;"),
                                     db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext()) {
        const QString unit = rs->value(QStringLiteral("unit")).toString().trimmed();
        if (!unit.contains(QStringLiteral("холод"), Qt::CaseInsensitive) && !unit.contains(QStringLiteral("мороз"), Qt::CaseInsensitive))
            continue;
        const QString mark = rs->value(QStringLiteral("mark")).toString().trimmed();
        units.append({rs->value(QStringLiteral("room")).toString().trimmed(), mark.isEmpty() ? unit : unit + QStringLiteral(" ") + mark});
    }
    rs.reset();
    const int days = 31;
    const int lastCol = 2 + days;
    // The days narrow, so that the month stands on one landscape page at 8 pt.
    sheet.setColumnWidth(1, 1, 15);
    sheet.setColumnWidth(2, 2, 20);
    sheet.setColumnWidth(3, lastCol, 3.2);
    w.wrappedLine(paper::organisationName(database), lastCol);
    ++w.row;
    w.line(QStringLiteral("Журнал учета температурного режима холодильного оборудования"), lastCol, true);
    ++w.row;
    w.line(periodText(from, to), lastCol);
    w.row += 2;
    const int top = w.row;
    w.text(1, QStringLiteral("Наименование производственного помещения"));
    w.text(2, QStringLiteral("Наименование холодильного оборудования"));
    w.text(3, QStringLiteral("Температура в градусах Цельсия по дням месяца"));
    sheet.merge({top, 3, top, lastCol});
    ++w.row;
    for (int d = 1; d <= days; ++d)
        w.number(2 + d, d, paper::kWhole);
    sheet.merge({top, 1, top + 1, 1});
    sheet.merge({top, 2, top + 1, 2});
    sheet.setRowHeight(top, top, 40);
    w.headerStyle(top, lastCol);
    sheet.setFontSize({top, 1, top + 1, lastCol}, QStringLiteral("9"));
    ++w.row;
    w.beginPages(book, true, lastCol, top, top + 1);
    paper::nameEachPage(sheet, QStringLiteral("Журнал учета температурного режима холодильного оборудования ") + periodText(from, to));
    // A month a block: its name, then a row a unit (empty rows when the rooms list none).
    for (QDate month(from.year(), from.month(), 1); month <= to; month = month.addMonths(1)) {
        const int first = w.row;
        QString monthName = QLocale(QLocale::Russian).standaloneMonthName(month.month());
        monthName[0] = monthName[0].toUpper();
        w.text(1, monthName + QStringLiteral(" ") + QString::number(month.year()), true);
        sheet.merge({w.row, 1, w.row, lastCol});
        ++w.row;
        const int count = units.isEmpty() ? 6 : static_cast<int>(units.size());
        for (int i = 0; i < count; ++i) {
            if (!units.isEmpty()) {
                w.text(1, units[i].first);
                w.text(2, units[i].second);
                w.fitRow({{1, units[i].first}, {2, units[i].second}});
            } else {
                sheet.setRowHeight(w.row, w.row, 20);
            }
            // Days the month has not, and days outside the period, are struck out.
            for (int d = 1; d <= days; ++d)
                if (d > month.daysInMonth() || QDate(month.year(), month.month(), d) < from || QDate(month.year(), month.month(), d) > to)
                    w.text(2 + d, QStringLiteral("—"));
            sheet.setHorizontalAlignment({w.row, 3, w.row, lastCol}, HAlign::Center);
            ++w.row;
            ++result.rows;
        }
        w.keep(first);
    }
    finishTable(w, top, lastCol);
    keeperLine(w, lastCol);
    return result;
}

JournalResult FillHygieneJournal(Workbook& book, db::Database& database, const QDate& from, const QDate& to)
{
    JournalResult result;
    Worksheet& sheet = *book.activeSheet();
    paper::Writer w(sheet);
    const QStringList captions{QStringLiteral("№ п/п"),
                               QStringLiteral("Дата"),
                               QStringLiteral("Ф.И.О. работника"),
                               QStringLiteral("Должность"),
                               QStringLiteral("Подпись сотрудника об отсутствии признаков инфекционных заболеваний у сотрудника и членов семьи"),
                               QStringLiteral("Подпись сотрудника об отсутствии заболеваний верхних дыхательных путей и гнойничковых "
                                              "заболеваний кожи рук и открытых поверхностей тела"),
                               QStringLiteral("Результат осмотра медицинским работником (ответственным лицом) (допущен / отстранен)"),
                               QStringLiteral("Подпись медицинского работника (ответственного лица)")};
    const int lastCol = static_cast<int>(captions.size());
    const double widths[] = {5, 11, 24, 16, 22, 26, 22, 18};
    for (int c = 1; c <= lastCol; ++c)
        sheet.setColumnWidth(c, c, widths[c - 1]);
    const int top = writeHead(w, book, database, QStringLiteral("Гигиенический журнал (сотрудники)"), from, to, captions, 92);
    const QList<Worker> workers =
        workersOfTheCard(database, {{"P", QStringLiteral("Повар")}, {"K", QStringLiteral("Кладовщик")}});
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        if (day.dayOfWeek() > 5)
            continue;
        const int first = w.row;
        for (int i = 0; i <= workers.size(); ++i) {
            w.number(1, ++result.rows, paper::kWhole);
            w.date(2, day);
            if (i < workers.size()) {
                w.text(3, workers[i].name);
                w.text(4, workers[i].post);
            }
            sheet.setRowHeight(w.row, w.row, 20);
            ++w.row;
        }
        w.keep(first);
    }
    if (result.rows == 0)
        ++w.row;
    finishTable(w, top, lastCol);
    keeperLine(w, lastCol);
    return result;
}

JournalResult FillMedicalExaminationJournal(Workbook& book, db::Database& database)
{
    JournalResult result;
    Worksheet& sheet = *book.activeSheet();
    paper::Writer w(sheet);
    const QStringList captions{QStringLiteral("№ п/п"),
                               QStringLiteral("Ф.И.О. работника"),
                               QStringLiteral("Должность"),
                               QStringLiteral("Дата медицинского осмотра"),
                               QStringLiteral("Результат осмотра (допущен / не допущен)"),
                               QStringLiteral("Дата следующего медицинского осмотра"),
                               QStringLiteral("Дата профессиональной гигиенической подготовки и аттестации"),
                               QStringLiteral("Подпись работника"),
                               QStringLiteral("Подпись ответственного лица")};
    const int lastCol = static_cast<int>(captions.size());
    const double widths[] = {5, 26, 20, 14, 18, 14, 20, 14, 16};
    for (int c = 1; c <= lastCol; ++c)
        sheet.setColumnWidth(c, c, widths[c - 1]);
    w.wrappedLine(paper::organisationName(database), lastCol);
    ++w.row;
    w.line(QStringLiteral("Журнал учета результатов медицинских осмотров работников"), lastCol, true);
    w.row += 2;
    const int top = w.row;
    w.header(captions, 66);
    sheet.setBold({top, 1, top, lastCol}, false);
    sheet.setFontSize({top, 1, top, lastCol}, QStringLiteral("9"));
    ++w.row;
    for (int c = 1; c <= lastCol; ++c)
        w.number(c, c, paper::kWhole);
    sheet.setHorizontalAlignment({w.row, 1, w.row, lastCol}, HAlign::Center);
    ++w.row;
    w.beginPages(book, true, lastCol, top, top + 1);
    paper::nameEachPage(sheet, QStringLiteral("Журнал учета результатов медицинских осмотров работников"));
    const QList<Worker> workers = workersOfTheCard(database, {{"Dir", QStringLiteral("Руководитель")},
                                                              {"Mat", QStringLiteral("Ответственный исполнитель")},
                                                              {"B", QStringLiteral("Бухгалтер")},
                                                              {"MS", QStringLiteral("Медицинская сестра")},
                                                              {"K", QStringLiteral("Кладовщик")},
                                                              {"P", QStringLiteral("Повар")}});
    // The workers the card names, then empty rows for the others to a page's worth.
    const int count = std::max<int>(20, workers.size() + 5);
    for (int i = 0; i < count; ++i) {
        w.number(1, i + 1, paper::kWhole);
        if (i < workers.size()) {
            w.text(2, workers[i].name);
            w.text(3, workers[i].post);
        }
        sheet.setRowHeight(w.row, w.row, 20);
        ++w.row;
        ++result.rows;
    }
    finishTable(w, top, lastCol);
    keeperLine(w, lastCol);
    return result;
}

QString FinishedDishJournalName(const QDate& from, const QDate& to)
{
    return QStringLiteral("Бракеражный журнал готовой продукции ") + periodText(from, to);
}

QString PerishableJournalName(const QDate& from, const QDate& to)
{
    return QStringLiteral("Бракеражный журнал скоропортящихся пищевых продуктов ") + periodText(from, to);
}

namespace {

void printJournal(const QString& title, const QString& templateName,
                  JournalResult (*fill)(Workbook&, db::Database&, const QDate&, const QDate&), QString (*name)(const QDate&, const QDate&),
                  const QString& nothing)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    QDate from, to;
    if (!AskReportPeriod(title, from, to))
        return;
    if (!paper::templateOrConsent(templateName, QStringLiteral("журнала ")))
        return;
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы журнала."));
    std::unique_ptr<Workbook> book = paper::openTemplate(templateName);
    if (fill(*book, *database, from, to).rows == 0) {
        Messages::info(nothing + periodText(from, to) + QLatin1Char('.'));
        StatusReporter::current().setStatusText(QStringLiteral("Печатная форма не создана."));
        return;
    }
    paper::save(*book, name(from, to), QStringLiteral("журнала "));
}

}  // namespace

void PrintFinishedDishJournal()
{
    printJournal(QStringLiteral("Журнал бракеража готовой продукции"), kFinishedTemplate, FillFinishedDishJournal, FinishedDishJournalName,
                 QStringLiteral("Нет меню на день за период "));
}

namespace {

// A journal without a shipped template, on a new workbook.
void printFillInJournal(const std::function<JournalResult(Workbook&, db::Database&)>& fill, const QString& name)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы журнала."));
    Workbook book(QStringList{QStringLiteral("Журнал")});
    fill(book, *database);
    paper::save(book, name, QStringLiteral("журнала "));
}

}  // namespace

void PrintTemperatureJournal()
{
    QDate from, to;
    if (!AskReportPeriod(QStringLiteral("Журнал учета температурного режима холодильного оборудования"), from, to))
        return;
    printFillInJournal([&](Workbook& book, db::Database& database) { return FillTemperatureJournal(book, database, from, to); },
                       QStringLiteral("Журнал учета температурного режима холодильного оборудования ") + periodText(from, to));
}

void PrintHygieneJournal()
{
    QDate from, to;
    if (!AskReportPeriod(QStringLiteral("Гигиенический журнал (сотрудники)"), from, to))
        return;
    printFillInJournal([&](Workbook& book, db::Database& database) { return FillHygieneJournal(book, database, from, to); },
                       QStringLiteral("Гигиенический журнал (сотрудники) ") + periodText(from, to));
}

void PrintMedicalExaminationJournal()
{
    printFillInJournal([](Workbook& book, db::Database& database) { return FillMedicalExaminationJournal(book, database); },
                       QStringLiteral("Журнал учета результатов медицинских осмотров работников"));
}

void PrintPerishableJournal()
{
    printJournal(QStringLiteral("Журнал бракеража скоропортящихся пищевых продуктов"), kPerishableTemplate, FillPerishableJournal,
                 PerishableJournalName, QStringLiteral("Нет проведенных приходов за период "));
}
