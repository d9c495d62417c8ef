#include "logic/forms/haccp/EquipmentList.h"

#include "data/common/AppState.h"
#include "data/common/OfficeHelpers.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PaperWriter.h"
#include "logic/forms/PrintOutput.h"
#include "logic/forms/Requisites.h"

namespace {

const QString kTemplate = QStringLiteral("Перечень технологического оборудования.xlsx");

}  // namespace

int FillEquipmentList(Workbook& book, db::Database& database)
{
    Worksheet& sheet = *book.activeSheet();
    paper::Writer w(sheet);
    const int lastCol = 4;
    w.wrappedLine(paper::organisationName(database), lastCol);
    ++w.row;
    w.line(QStringLiteral("Перечень технологического оборудования"), lastCol, true);
    w.row += 2;
    const int top = w.row;
    w.header({QStringLiteral("№"), QStringLiteral("Оборудование"), QStringLiteral("Марка"), QStringLiteral("Примечание")}, 20);
    ++w.row;
    w.beginPages(book, false, lastCol, top, top);
    int count = 0;
    QString room;
    auto rs = database.openRecordset(QStringLiteral("select r.Name as rn, o.Naim as en, o.Marka as mk, rj.Prim as pr from ROOM_JUR as rj, OBORUDOV as o, "
                                                    "ROOM as r where r.idRoom=rj.idRoom and o.idObor=rj.idObor order by r.Name, r.idRoom, o.Naim, rj.IDRJ;"),
                                     db::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext()) {
        const int first = w.row;
        const QString name = rs->value(QStringLiteral("rn")).toString().trimmed();
        if (count == 0 || name != room) {
            room = name;
            w.text(1, QStringLiteral("Помещение: ") + room, true);
            sheet.merge({w.row, 1, w.row, lastCol});
            ++w.row;
        }
        w.number(1, ++count, paper::kWhole);
        const QString equipment = rs->value(QStringLiteral("en")).toString().trimmed();
        const QString make = rs->value(QStringLiteral("mk")).toString().trimmed();
        const QString note = rs->value(QStringLiteral("pr")).toString().trimmed();
        w.text(2, equipment);
        w.text(3, make);
        w.text(4, note);
        w.fitRow({{2, equipment}, {3, make}, {4, note}});
        sheet.setVerticalAlignment({w.row, 1, w.row, lastCol}, VAlign::Top);
        ++w.row;
        w.keep(first);
    }
    if (count == 0)
        ++w.row;
    --w.row;
    w.frame(top, lastCol);
    // The list is signed by who keeps the equipment and approved by the head; each page names the list
    // beside "Лист N из M".
    w.row += 2;
    const int signatures = w.row;
    const paper::Requisites people = paper::LoadRequisites(database);
    for (const auto& [role, name] : {std::pair{QStringLiteral("Заведующий производством"), people.cook},
                                     std::pair{QStringLiteral("Руководитель учреждения"), people.head}}) {
        w.text(1, paper::signatureLine(role, name));
        sheet.merge({w.row, 1, w.row, lastCol});
        sheet.setRowHeight(w.row, w.row, 20);
        sheet.setVerticalAlignment(CellRange::cell(w.row, 1), VAlign::Bottom);
        ++w.row;
    }
    w.keep(signatures);
    paper::nameEachPage(sheet, QStringLiteral("Перечень технологического оборудования"));
    return count;
}

bool PrintEquipmentList(bool announce)
{
    db::Database* database = currentDatabase();
    if (!database)
        return false;
    if (!paper::templateOrConsent(kTemplate, QStringLiteral("перечня оборудования ")))
        return false;
    StatusReporter::current().setStatusText(QStringLiteral("Идет создание печатной формы перечня оборудования."));
    std::unique_ptr<Workbook> book = paper::openTemplate(kTemplate);
    if (FillEquipmentList(*book, *database) == 0) {
        if (announce)
            Messages::info(QStringLiteral("В перечне технологического оборудования нет записей. Печать невозможна."));
        StatusReporter::current().setStatusText(QStringLiteral("Печатная форма не создана."));
        return false;
    }
    QString base = QStringLiteral("Перечень технологического оборудования");
    SanitizeFileName(base);
    return !SavePrintForm([&book](const QString& path, QString* error) { return book->save(path, error); }, base, QStringLiteral(".xlsx"),
                          PrintResultTexts::forKind(QStringLiteral("перечня оборудования ")), announce)
                .isEmpty();
}
