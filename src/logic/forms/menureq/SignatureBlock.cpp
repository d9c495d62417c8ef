#include "logic/forms/menureq/SignatureBlock.h"

#include "data/common/InstitutionParts.h"
#include "data/common/OnePortionSetting.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/SheetPageSetup.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/menureq/MenuReqPrintSettings.h"

#include <array>
#include <memory>

namespace menureqprint {

namespace {

bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

QString initial(const QVariant& v)
{
    const QString t = v.toString();
    return t.isEmpty() ? QString() : t.left(1).toUpper();
}

struct PostFields {
    const char* surname;
    const char* firstName;
    const char* patronymic;
};

// The foot line of a signature or name area.
void footLine(Worksheet& ws, const CellRange& area)
{
    ws.select(area);
    ws.setBottomLine(area);
}

}  // namespace

QString SignatureName(const QVariant& surname, const QVariant& firstName, const QVariant& patronymic)
{
    if (isNull(surname))
        return QString();
    QString name = surname.toString() + QLatin1Char(' ');
    if (isNull(firstName))
        return name;
    name += initial(firstName) + QLatin1Char('.');
    if (!isNull(patronymic))
        name += initial(patronymic) + QLatin1Char('.');
    return name;
}

void PrintSignatureBlock(Workbook& book, db::Database& database, int startRow)
{
    PrintSignatureBlock(book, database, startRow, SignaturePlace{});
}

int SignaturePlace::columns() const
{
    return 2 * (label + line + name) + gap;
}

void PrintSignatureBlock(Workbook& book, db::Database& database, int r, const SignaturePlace& place)
{
    Worksheet* sheet = book.activeSheet();
    if (!sheet)
        return;
    Worksheet& ws = *sheet;
    const QString size = Schrif();
    // Each half: the post's caption over three columns, the signature line and the name after it; the
    // right half (cook, storekeeper) beside the left one after a gap.
    const int s0 = place.column;
    const int lineWidth = place.line;
    const int nameWidth = place.name;
    const int right = place.label + place.line + place.name + place.gap;
    const int labelEnd = place.label - 1;
    auto post = [&](int row, int col, int lastRow, int lastCol, const QString& text) {
        const CellRange area{row, col, lastRow, lastCol};
        ws.merge(area);
        ws.setText(row, col, text);
        ws.setWrapText(area, true);
        ws.setFontSize(CellRange::cell(row, col), size);
    };
    post(r, s0, r + 1, s0 + labelEnd, QStringLiteral("Бухгалтер"));
    for (const CellRange& area : {CellRange{r, s0, r + 6, s0 + labelEnd}, CellRange{r, s0 + right, r + 6, s0 + right + labelEnd}}) {
        ws.setHorizontalAlignment(area, HAlign::Right);
        ws.setVerticalAlignment(area, VAlign::Bottom);
    }
    post(r + 3, s0, r + 4, s0 + labelEnd, QStringLiteral("Врач (диетсестра)"));
    post(r + 6, s0, r + 8, s0 + labelEnd, QStringLiteral("Ответственный исполнитель"));
    post(r, s0 + right, r + 1, s0 + right + labelEnd, QStringLiteral("Повар"));
    post(r + 3, s0 + right, r + 4, s0 + right + labelEnd, QStringLiteral("Кладовщик"));

    // The five names come from the one settings row; without it the areas stay empty.
    std::array<QString, 5> names;
    bool haveNames = false;
    try {
        std::unique_ptr<db::Recordset> inf = database.openRecordset(QStringLiteral("select * from INF"), db::RecordsetType::Snapshot);
        if (inf && !inf->eof()) {
            static constexpr std::array<PostFields, 5> fields{{{"famB", "ImB", "OtchB"},
                                                               {"famMS", "ImMS", "OtchMS"},
                                                               {"famMat", "ImMat", "OtchMat"},
                                                               {"famP", "ImP", "OtchP"},
                                                               {"famK", "ImK", "OtchK"}}};
            for (size_t i = 0; i < fields.size(); ++i) {
                auto field = [&](const char* name) {
                    const QString n = QString::fromLatin1(name);
                    return inf->hasField(n) ? inf->value(n) : QVariant();
                };
                names[i] = SignatureName(field(fields[i].surname), field(fields[i].firstName), field(fields[i].patronymic));
            }
            haveNames = true;
        }
    } catch (...) {
        haveNames = false;
    }

    for (int pass = 0; pass < 3; ++pass) {
        const int j = r + 3 * pass;
        const int h = pass == 2 ? 2 : 1;
        // The columns of a half's signature line and name.
        const auto lineOf = [&](int half) { return s0 + half + place.label; };
        const auto nameOf = [&](int half) { return lineOf(half) + lineWidth; };
        const CellRange leftLine{j, lineOf(0), j + h, nameOf(0) - 1};
        ws.merge(leftLine);
        footLine(ws, leftLine);
        if (pass < 2) {
            const CellRange rightLine{j, lineOf(right), j + 1, nameOf(right) - 1};
            ws.merge(rightLine);
            footLine(ws, rightLine);
        }
        const CellRange leftName{j, nameOf(0), j + h, nameOf(0) + nameWidth - 1};
        ws.merge(leftName);
        if (haveNames)
            ws.setText(j, nameOf(0), names[static_cast<size_t>(pass)]);
        ws.setFontSize(CellRange::cell(j, nameOf(0)), size);
        ws.setHorizontalAlignment(leftName, HAlign::Left);
        ws.setVerticalAlignment(leftName, VAlign::Bottom);
        footLine(ws, leftName);
        if (pass < 2) {
            const CellRange rightName{j, nameOf(right), j + 1, nameOf(right) + nameWidth - 1};
            ws.merge(rightName);
            // The right post of the pass decides whose name stands beside it.
            const bool cook = ws.value(j, s0 + right).text == QStringLiteral("Повар");
            if (haveNames)
                ws.setText(j, nameOf(right), names[cook ? 3 : 4]);
            ws.setFontSize(CellRange::cell(j, nameOf(right)), size);
            ws.setHorizontalAlignment(rightName, HAlign::Left);
            ws.setVerticalAlignment(rightName, VAlign::Bottom);
            footLine(ws, rightName);
        }
        const int c = j + h + 1;
        // In the usual columns "(подпись)" stands under the middle of the line and the name's caption from
        // the line's last column; in others, each under the whole of its line or name.
        const SignaturePlace usual;
        const bool wide = place.label == usual.label && lineWidth == usual.line && nameWidth == usual.name;
        auto captions = [&](int lineCol, int nameCol) {
            const int signatureCol = wide ? lineCol + 1 : lineCol;
            ws.setWrapText(CellRange::cell(c, signatureCol), false);
            ws.merge(CellRange{c, signatureCol, c, wide ? signatureCol + 1 : lineCol + lineWidth - 1});
            ws.setText(c, signatureCol, QStringLiteral("(подпись)"));
            ws.setFontSize(CellRange::cell(c, signatureCol), size);
            // Under the whole line of the name, centred: it stays within the width the line has on its
            // page, wrapped when the columns there are narrow.
            const int captionCol = wide ? nameCol - 1 : nameCol;
            const CellRange nameCaption{c, captionCol, c, captionCol + nameWidth - 1};
            ws.merge(nameCaption);
            ws.setText(c, captionCol, QStringLiteral("(расшифровка подписи)"));
            ws.setHorizontalAlignment(nameCaption, HAlign::Center);
            ws.setWrapText(nameCaption, true);
            ws.setFontSize(CellRange::cell(c, captionCol), size);
        };
        captions(lineOf(0), nameOf(0));
        if (pass < 2)
            captions(lineOf(right), nameOf(right));
    }
    // The block stands whole on one page, with the last line of what it signs.
    if (place.withLastLine)
        ws.keepWithRowAbove(r, r + 9);
    else
        ws.keepTogether(r, r + 9);
}

void SetFormPage(Worksheet& sheet)
{
    SheetPageSetup page = sheet.pageSetup().value_or(SheetPageSetup{});
    page.landscape = true;
    page.left = page.right = 0.25;
    page.top = 0.3;
    page.bottom = 0.45;
    page.header = 0.15;
    page.footer = 0.2;
    sheet.setPageSetup(page);
}

ChosenPaper ChosenPaperOf(db::Database& database, long long dayMenuId)
{
    // The eater types the day feeds tell its parts: a day of the school's eaters is the school's.
    const QString fed = QStringLiteral("id in (select q.id_type_eating from quantity_eating as q, day_menu_point as d where "
                                       "q.id_day_menu_point=d.id and d.id_day_menu=? and q.quantity>0)");
    ChosenPaper paper;
    for (const int kind : {0, 1})
        paper.large = paper.large || (LargePaperSetting(kind) && EaterTypesFeedKind(fed, {dayMenuId}, kind, &database));
    paper.onA4 = paper.large && LargePaperOnA4Setting();
    return paper;
}

bool LaysOutOnChosenPaper(const Worksheet& sheet, const ChosenPaper& paper)
{
    if (!paper.large)
        return false;
    if (!paper.onA4)
        return true;
    SheetPageSetup page = sheet.pageSetup().value_or(SheetPageSetup{});
    page.paperSize = SheetPageSetup::kA3;
    page.printedOn = SheetPageSetup::kA4;
    return Workbook::smallestPrintedType(sheet, page) >= Workbook::kReadableType;
}

void UseChosenPaper(Worksheet& sheet, const ChosenPaper& paper)
{
    if (!paper.large)
        return;
    SheetPageSetup page = sheet.pageSetup().value_or(SheetPageSetup{});
    page.paperSize = SheetPageSetup::kA3;
    page.printedOn = paper.onA4 ? SheetPageSetup::kA4 : 0;
    // A3 pages shrunk onto A4 that would print type too small to read: the form is laid out on A4 sheets
    // at its own size instead, on more of them.
    if (!LaysOutOnChosenPaper(sheet, paper))
        return;
    sheet.setPageSetup(page);
}

QString WeightsWord(bool gross)
{
    return gross ? QStringLiteral("брутто") : QStringLiteral("нетто");
}

QString MenuRequirementTitle(const QString& head, bool gross, const QString& number, const QDate& date)
{
    QString title = head + QStringLiteral(" (") + WeightsWord(gross) + QLatin1Char(')');
    if (!number.trimmed().isEmpty())
        title += QStringLiteral(" № ") + number.trimmed();
    if (date.isValid())
        title += QStringLiteral(" от ") + date.toString(QStringLiteral("dd.MM.yyyy"));
    return title;
}

}  // namespace menureqprint
