// Reading and writing a worksheet part: the cells, rows, columns, merged areas and page breaks go
// into the model; everything else of the part stays as written and is put back around them.
#include "platform/xml/OoxmlParts.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

#include <QDateTime>
#include <QHash>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

const char kSheetDataMark[] = "\x7F\x7F" "korvel-sheet-data" "\x7F\x7F";

const char* const kWorksheetOrder[] = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr", "sheetProtection",
    "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate", "customSheetViews", "mergeCells",
    "phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions", "pageMargins",
    "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors",
    "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls",
    "webPublishItems", "tableParts", "extLst",
};

int positionOf(const char* local)
{
    for (size_t i = 0; i < std::size(kWorksheetOrder); ++i) {
        if (std::strcmp(kWorksheetOrder[i], local) == 0)
            return static_cast<int>(i);
    }
    return static_cast<int>(std::size(kWorksheetOrder));
}

pugi::xml_node placeChild(pugi::xml_node root, const char* local)
{
    const int k = positionOf(local);
    const QByteArray name = ooxml::prefixOf(root) + local;
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element && positionOf(ooxml::localName(n.name())) > k)
            return root.insert_child_before(name.constData(), n);
    }
    return root.append_child(name.constData());
}

void removeChildren(pugi::xml_node root, const char* local)
{
    while (pugi::xml_node n = ooxml::child(root, local))
        root.remove_child(n);
}

bool readRange(QStringView text, CellRange* out)
{
    const qsizetype colon = text.indexOf(u':');
    int r1, c1, r2, c2;
    if (colon < 0) {
        if (!parseCellAddress(text, &r1, &c1))
            return false;
        *out = CellRange::cell(r1, c1);
        return true;
    }
    if (!parseCellAddress(text.left(colon), &r1, &c1) || !parseCellAddress(text.mid(colon + 1), &r2, &c2))
        return false;
    *out = CellRange{r1, c1, r2, c2}.normalized();
    return true;
}

QString rangeText(const CellRange& r)
{
    return r.isSingleCell() ? cellAddress(r.row1, r.col1)
                            : cellAddress(r.row1, r.col1) + QLatin1Char(':') + cellAddress(r.row2, r.col2);
}

QByteArray number(double v)
{
    return QByteArray::number(v, 'g', QLocale::FloatingPointShortest);
}

void setAttr(pugi::xml_node n, const char* name, const char* value)
{
    (n.attribute(name) ? n.attribute(name) : n.append_attribute(name)).set_value(value);
}

QString innerText(pugi::xml_node n)
{
    // The texts of a rich string's runs, phonetic guides left out.
    QByteArray out;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (ooxml::is(c, "t"))
            out.append(c.child_value());
        else if (ooxml::is(c, "r"))
            out.append(ooxml::child(c, "t").child_value());
    }
    return QString::fromUtf8(out);
}

} // namespace

bool Worksheet::load(const QByteArray& xml, const QStringList& sharedStrings, QString* error)
{
    m_original = xml;
    m_dirty = false;
    if (!ooxml::load(*m_doc, xml)) {
        if (error)
            *error = QStringLiteral("лист «%1» повреждён").arg(m_name);
        return false;
    }
    const pugi::xml_node root = m_doc->document_element();
    if (!ooxml::is(root, "worksheet"))
        return true;  // a chart sheet or a dialog sheet: kept as it is, no cells
    if (const pugi::xml_node fmt = ooxml::child(root, "sheetFormatPr")) {
        m_defaultRowHeight = fmt.attribute("defaultRowHeight").as_double(m_defaultRowHeight);
        if (fmt.attribute("defaultColWidth"))
            m_defaultColumnWidth = fmt.attribute("defaultColWidth").as_double();
        else if (fmt.attribute("baseColWidth"))
            m_defaultColumnWidth = fmt.attribute("baseColWidth").as_double() + 0.71;
    }
    for (pugi::xml_node cols = ooxml::child(root, "cols"); cols; cols = ooxml::nextSibling(cols, "cols")) {
        for (pugi::xml_node c = ooxml::child(cols, "col"); c; c = ooxml::nextSibling(c, "col")) {
            const int min = std::max(1, c.attribute("min").as_int());
            const int max = std::min(kSheetMaxColumn, c.attribute("max").as_int());
            if (max < min)
                continue;
            if (static_cast<int>(m_columns.size()) < max)
                m_columns.resize(static_cast<size_t>(max));
            Column col;
            col.described = true;
            col.width = c.attribute("width") ? c.attribute("width").as_double() : -1;
            col.customWidth = c.attribute("customWidth").as_bool();
            col.style = c.attribute("style") ? c.attribute("style").as_int() : -1;
            for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
                const char* n = a.name();
                if (std::strcmp(n, "min") && std::strcmp(n, "max") && std::strcmp(n, "width") && std::strcmp(n, "customWidth")
                    && std::strcmp(n, "style"))
                    col.attributes.append({QByteArray(n), QByteArray(a.value())});
            }
            for (int i = min; i <= max; ++i)
                m_columns[static_cast<size_t>(i - 1)] = col;
        }
    }
    removeChildren(root, "cols");

    struct SharedFormula {
        Formula formula;
        int row, col;
        qsizetype length;
    };
    QHash<int, SharedFormula> shared;
    pugi::xml_node data = ooxml::child(root, "sheetData");
    int rowNumber = 0;
    for (pugi::xml_node rn = ooxml::child(data, "row"); rn; rn = ooxml::nextSibling(rn, "row")) {
        rowNumber = rn.attribute("r") ? rn.attribute("r").as_int() : rowNumber + 1;
        if (rowNumber < 1 || rowNumber > kSheetMaxRow || (!m_rows.empty() && m_rows.back().index >= rowNumber))
            continue;
        Row row;
        row.index = rowNumber;
        if (rn.attribute("ht"))
            row.height = rn.attribute("ht").as_double();
        row.customHeight = rn.attribute("customHeight").as_bool();
        if (rn.attribute("customFormat").as_bool() && rn.attribute("s"))
            row.style = rn.attribute("s").as_int();
        for (pugi::xml_attribute a = rn.first_attribute(); a; a = a.next_attribute()) {
            const char* n = a.name();
            if (std::strcmp(n, "r") && std::strcmp(n, "spans") && std::strcmp(n, "ht") && std::strcmp(n, "customHeight")
                && std::strcmp(n, "s") && std::strcmp(n, "customFormat"))
                row.attributes.append({QByteArray(n), QByteArray(a.value())});
        }
        int colNumber = 0;
        // A cell whose address or value the file gets wrong refuses the sheet, with the cell and the
        // reason: read as something else it would put a wrong value where the user does not see it.
        const auto refuse = [&](const QString& place, const QString& reason) {
            if (error)
                *error = QStringLiteral("лист «%1», %2: %3").arg(m_name, place, reason);
            return false;
        };
        for (pugi::xml_node cn = ooxml::child(rn, "c"); cn; cn = ooxml::nextSibling(cn, "c")) {
            int r = rowNumber, c = colNumber + 1;
            if (const char* ref = cn.attribute("r").value(); *ref) {
                if (!parseCellAddress(QString::fromLatin1(ref), &r, &c))
                    return refuse(QStringLiteral("строка %1").arg(rowNumber),
                                  QStringLiteral("адрес ячейки «%1» неверен или лежит за пределами листа").arg(QString::fromUtf8(ref)));
                if (r != rowNumber)
                    return refuse(QStringLiteral("ячейка %1").arg(QString::fromUtf8(ref)),
                                  QStringLiteral("ячейка записана в строке %1").arg(rowNumber));
            } else if (c > kSheetMaxColumn) {
                return refuse(QStringLiteral("строка %1").arg(rowNumber), QStringLiteral("в строке больше ячеек, чем столбцов на листе"));
            }
            const QString place = QStringLiteral("ячейка ") + columnLetters(c) + QString::number(r);
            if (c <= colNumber)
                continue;
            colNumber = c;
            Cell cell;
            cell.col = c;
            cell.style = cn.attribute("s") ? cn.attribute("s").as_int() : -1;
            const char* t = cn.attribute("t").value();
            const pugi::xml_node v = ooxml::child(cn, "v");
            if (std::strcmp(t, "s") == 0) {
                const QByteArray index = QByteArray(v.child_value()).trimmed();
                bool ok = !index.isEmpty();
                for (const char ch : index)
                    ok = ok && ch >= '0' && ch <= '9';
                const qlonglong idx = ok ? index.toLongLong(&ok) : -1;
                if (!ok || idx < 0 || idx >= sharedStrings.size())
                    return refuse(place, QStringLiteral("номер общей строки «%1» не является номером одной из %2 строк книги")
                                             .arg(QString::fromUtf8(index))
                                             .arg(sharedStrings.size()));
                cell.kind = CellValue::Text;
                cell.text = sharedStrings.at(int(idx));
                cell.sharedString = int(idx);
            } else if (std::strcmp(t, "inlineStr") == 0) {
                cell.kind = CellValue::Text;
                cell.text = innerText(ooxml::child(cn, "is"));
            } else if (std::strcmp(t, "str") == 0) {
                cell.kind = CellValue::Text;
                cell.text = QString::fromUtf8(v.child_value());
            } else if (std::strcmp(t, "b") == 0) {
                cell.kind = CellValue::Boolean;
                cell.number = v.text().as_int() != 0;
            } else if (std::strcmp(t, "e") == 0) {
                cell.kind = CellValue::Error;
                cell.text = QString::fromUtf8(v.child_value());
            } else if (std::strcmp(t, "d") == 0) {
                const QDateTime dt = QDateTime::fromString(QString::fromUtf8(v.child_value()), Qt::ISODate);
                if (dt.isValid()) {
                    cell.kind = CellValue::Number;
                    const QDate d = dt.date();
                    const QTime tm = dt.time();
                    cell.number = dateToSerial(d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second());
                }
            } else if (v && !QByteArray(v.child_value()).trimmed().isEmpty()) {
                bool ok = false;
                const QByteArray text = QByteArray(v.child_value()).trimmed();
                const double number = text.toDouble(&ok);
                if (!ok || !std::isfinite(number)) {
                    // A number no spreadsheet can hold ("inf", "NaN", letters) reads as the error value a
                    // spreadsheet shows for it: the one cell is no number, the rest of the sheet stands.
                    cell.kind = CellValue::Error;
                    cell.text = QStringLiteral("#NUM!");
                } else {
                    cell.kind = CellValue::Number;
                    cell.number = number;
                }
            }
            // A file's figures are held as it gives them.
            cell.given = cell.number;
            if (const pugi::xml_node f = ooxml::child(cn, "f")) {
                const size_t length = std::strlen(f.child_value());
                const bool shares = std::strcmp(f.attribute("t").value(), "shared") == 0;
                const int si = shares ? f.attribute("si").as_int(-1) : -1;
                const bool copy = shares && length == 0 && shared.contains(si);
                // No spreadsheet program writes a formula longer than kMaxTextLength: the cell shows an
                // error rather than what the file claims the formula gave.
                if (length > size_t(Formula::kMaxTextLength) * 3) {
                    cell.kind = CellValue::Error;
                    cell.text = QStringLiteral("#VALUE!");
                } else if (!m_book->takeFormulaText(copy ? shared[si].length : qsizetype(length))) {
                    // Past the workbook's share of formula text the cells keep their saved values.
                } else if (copy) {
                    const SharedFormula& master = shared[si];
                    Formula formula = master.formula;
                    formula.offset(r - master.row, c - master.col);
                    cell.formula = std::move(formula);
                } else if (const QString text = QString::fromUtf8(f.child_value()); text.size() > Formula::kMaxTextLength) {
                    cell.kind = CellValue::Error;
                    cell.text = QStringLiteral("#VALUE!");
                } else if (auto parsed = Formula::fromA1(text); parsed && length > 0) {
                    if (shares)
                        shared.insert(si, {*parsed, r, c, qsizetype(length)});
                    cell.formula = std::move(*parsed);
                }
            }
            row.cells.push_back(std::move(cell));
        }
        m_rows.push_back(std::move(row));
    }
    if (data)
        data.remove_children();

    for (pugi::xml_node mc = ooxml::child(ooxml::child(root, "mergeCells"), "mergeCell"); mc;
         mc = ooxml::nextSibling(mc, "mergeCell")) {
        CellRange r;
        if (readRange(QString::fromLatin1(mc.attribute("ref").value()), &r) && !r.isSingleCell())
            m_merges.append(r);
    }
    removeChildren(root, "mergeCells");
    const auto readBreaks = [&](const char* name, QList<int>& list) {
        for (pugi::xml_node b = ooxml::child(ooxml::child(root, name), "brk"); b; b = ooxml::nextSibling(b, "brk")) {
            const int id = b.attribute("id").as_int();
            if (id >= 1 && !list.contains(id))
                list.append(id);
        }
        std::sort(list.begin(), list.end());
        removeChildren(root, name);
    };
    readBreaks("rowBreaks", m_rowBreaks);
    readBreaks("colBreaks", m_colBreaks);

    const pugi::xml_node view = ooxml::child(ooxml::child(root, "sheetViews"), "sheetView");
    const pugi::xml_node selection = ooxml::child(view, "selection");
    CellRange active;
    if (readRange(QString::fromLatin1(selection.attribute("activeCell").value()), &active))
        m_selection = active;
    return true;
}

QByteArray Worksheet::save(const std::function<int(const QString&)>& sharedString)
{
    pugi::xml_node root = m_doc->document_element();
    if (!m_dirty || !ooxml::is(root, "worksheet"))
        return m_original;
    const QByteArray prefix = ooxml::prefixOf(root);

    const auto [lastRow, lastCol] = lastUsedCell();
    pugi::xml_node dimension = ooxml::child(root, "dimension");
    if (!dimension)
        dimension = placeChild(root, "dimension");
    setAttr(dimension, "ref",
            (lastRow == 0 ? QStringLiteral("A1") : QStringLiteral("A1:") + cellAddress(lastRow, lastCol)).toLatin1().constData());

    pugi::xml_node views = ooxml::child(root, "sheetViews");
    if (!views)
        views = placeChild(root, "sheetViews");
    pugi::xml_node view = ooxml::child(views, "sheetView");
    if (!view) {
        view = views.append_child((prefix + "sheetView").constData());
        view.append_attribute("workbookViewId").set_value("0");
    }
    if (m_book->activeSheet() == this)
        setAttr(view, "tabSelected", "1");
    else
        view.remove_attribute("tabSelected");
    if (m_activeCell) {
        pugi::xml_node sel = ooxml::child(view, "selection");
        while (sel && sel.attribute("pane"))
            sel = ooxml::nextSibling(sel, "selection");
        if (!sel) {
            const QByteArray name = prefix + "selection";
            pugi::xml_node ext = ooxml::child(view, "extLst");
            sel = ext ? view.insert_child_before(name.constData(), ext) : view.append_child(name.constData());
        }
        const QByteArray cell = cellAddress(m_activeCell->first, m_activeCell->second).toLatin1();
        setAttr(sel, "activeCell", cell.constData());
        setAttr(sel, "sqref", cell.constData());
    }

    removeChildren(root, "cols");
    bool anyColumn = false;
    for (const Column& c : m_columns)
        anyColumn = anyColumn || c.described;
    if (anyColumn) {
        pugi::xml_node cols = placeChild(root, "cols");
        for (size_t i = 0; i < m_columns.size();) {
            const Column& c = m_columns[i];
            size_t j = i + 1;
            while (j < m_columns.size() && m_columns[j] == c)
                ++j;
            if (c.described) {
                pugi::xml_node col = cols.append_child((prefix + "col").constData());
                col.append_attribute("min").set_value(i + 1);
                col.append_attribute("max").set_value(j);
                col.append_attribute("width").set_value(number(c.width >= 0 ? c.width : m_defaultColumnWidth).constData());
                if (c.style >= 0)
                    col.append_attribute("style").set_value(c.style);
                for (const auto& [name, value] : c.attributes)
                    col.append_attribute(name.constData()).set_value(value.constData());
                if (c.customWidth)
                    col.append_attribute("customWidth").set_value("1");
            }
            i = j;
        }
    }

    pugi::xml_node data = ooxml::child(root, "sheetData");
    if (!data)
        data = placeChild(root, "sheetData");
    data.remove_children();
    data.text().set(kSheetDataMark);

    removeChildren(root, "mergeCells");
    if (!m_merges.isEmpty()) {
        pugi::xml_node merges = placeChild(root, "mergeCells");
        merges.append_attribute("count").set_value(m_merges.size());
        for (const CellRange& m : std::as_const(m_merges))
            merges.append_child((prefix + "mergeCell").constData()).append_attribute("ref").set_value(rangeText(m).toLatin1().constData());
    }
    // The manual page breaks: after a row (across the columns) and after a column (down the rows).
    const auto writeBreaks = [&](const char* name, const QList<int>& list, int max) {
        removeChildren(root, name);
        if (list.isEmpty())
            return;
        pugi::xml_node breaks = placeChild(root, name);
        breaks.append_attribute("count").set_value(list.size());
        breaks.append_attribute("manualBreakCount").set_value(list.size());
        for (int b : list) {
            pugi::xml_node brk = breaks.append_child((prefix + "brk").constData());
            brk.append_attribute("id").set_value(b);
            brk.append_attribute("max").set_value(max);
            brk.append_attribute("man").set_value("1");
        }
    };
    writeBreaks("rowBreaks", m_rowBreaks, kSheetMaxColumn - 1);
    writeBreaks("colBreaks", m_colBreaks, kSheetMaxRow - 1);

    QByteArray xml = ooxml::save(*m_doc);
    QByteArray rows;
    qsizetype cells = 0;
    for (const Row& row : m_rows)
        cells += static_cast<qsizetype>(row.cells.size());
    rows.reserve(static_cast<qsizetype>(m_rows.size()) * 64 + cells * 48);
    writeSheetData(rows, sharedString);
    const qsizetype at = xml.indexOf(kSheetDataMark);
    if (at >= 0)
        xml.replace(at, static_cast<qsizetype>(std::strlen(kSheetDataMark)), rows);
    return xml;
}

void Worksheet::writeSheetData(QByteArray& out, const std::function<int(const QString&)>& sharedString)
{
    const QByteArray prefix = ooxml::prefixOf(m_doc->document_element());
    const QByteArray rowOpen = "<" + prefix + "row r=\"";
    const QByteArray rowClose = "</" + prefix + "row>";
    const QByteArray cellOpen = "<" + prefix + "c r=\"";
    const QByteArray cellClose = "</" + prefix + "c>";
    const QByteArray vOpen = "<" + prefix + "v>";
    const QByteArray vClose = "</" + prefix + "v>";
    const QByteArray fOpen = "<" + prefix + "f>";
    const QByteArray fClose = "</" + prefix + "f>";
    const QByteArray figureOpen = ">" + vOpen;
    const QByteArray sharedTextOpen = " t=\"s\">" + vOpen;
    const QByteArray valueClose = vClose + cellClose;
    // A sheet holds the same figures again and again: each is written out once.
    QHash<quint64, QByteArray> figures;
    const auto figure = [&figures](double v) -> const QByteArray& {
        auto it = figures.constFind(std::bit_cast<quint64>(v));
        if (it == figures.constEnd())
            it = figures.insert(std::bit_cast<quint64>(v), number(v));
        return *it;
    };
    for (const Row& row : m_rows) {
        if (row.cells.empty() && row.height < 0 && row.style < 0 && row.attributes.isEmpty())
            continue;
        out.append(rowOpen);
        appendInteger(out, row.index);
        out.append('"');
        if (row.style >= 0)
            out.append(" s=\"").append(QByteArray::number(row.style)).append("\" customFormat=\"1\"");
        if (row.height >= 0)
            out.append(" ht=\"").append(number(row.height)).append('"');
        if (row.customHeight)
            out.append(" customHeight=\"1\"");
        for (const auto& [name, value] : row.attributes) {
            out.append(' ').append(name).append("=\"");
            ooxml::appendEscaped(out, QString::fromUtf8(value));
            out.append('"');
        }
        if (row.cells.empty()) {
            out.append("/>");
            continue;
        }
        out.append('>');
        for (const Cell& c : row.cells) {
            // The cell's address and format put together first, then added at once.
            char head[48];
            char* end = putCellAddress(head, row.index, c.col);
            *end++ = '"';
            if (c.style > 0) {
                std::memcpy(end, " s=\"", 4);
                end = std::to_chars(end + 4, head + sizeof head, c.style).ptr;
                *end++ = '"';
            }
            out.append(cellOpen).append(head, end - head);
            if (!c.formula) {
                // A value: a figure, a shared text, a truth value or an error, or nothing.
                switch (c.kind) {
                case CellValue::Number: out.append(figureOpen).append(figure(c.number)).append(valueClose); continue;
                case CellValue::Boolean: out.append(" t=\"b\">").append(vOpen).append(c.number != 0 ? '1' : '0'); break;
                case CellValue::Text:
                    out.append(sharedTextOpen);
                    appendInteger(out, c.sharedString >= 0 ? c.sharedString : sharedString(c.text));
                    out.append(valueClose);
                    continue;
                case CellValue::Error:
                    out.append(" t=\"e\">").append(vOpen);
                    ooxml::appendEscaped(out, c.text);
                    break;
                case CellValue::Empty: out.append("/>"); continue;
                }
                out.append(vClose).append(cellClose);
                continue;
            }
            CellValue v;
            std::optional<CellValue> result;
            if (c.formula) {
                result = m_book->formulaValue(*this, row.index, c);
                if (!result && c.kind != CellValue::Empty)
                    result = storedValue(c);
            }
            const CellValue& shown = c.formula ? (result ? *result : v) : v;
            QByteArray type;
            QByteArray value;
            bool haveValue = false;
            if (c.formula) {
                switch (shown.kind) {
                case CellValue::Number: value = number(heldFigure(shown.number, c.style)); haveValue = result.has_value(); break;
                case CellValue::Boolean: type = "b"; value = shown.number != 0 ? "1" : "0"; haveValue = true; break;
                case CellValue::Text: type = "str"; haveValue = true; break;
                case CellValue::Error: type = "e"; haveValue = true; break;
                case CellValue::Empty: break;
                }
            } else {
                switch (c.kind) {
                case CellValue::Number: value = number(c.number); haveValue = true; break;
                case CellValue::Boolean: type = "b"; value = c.number != 0 ? "1" : "0"; haveValue = true; break;
                case CellValue::Text:
                    type = "s";
                    value = QByteArray::number(c.sharedString >= 0 ? c.sharedString : sharedString(c.text));
                    haveValue = true;
                    break;
                case CellValue::Error: type = "e"; haveValue = true; break;
                case CellValue::Empty: break;
                }
            }
            if (!type.isEmpty())
                out.append(" t=\"").append(type).append('"');
            if (!c.formula && !haveValue) {
                out.append("/>");
                continue;
            }
            out.append('>');
            if (c.formula) {
                out.append(fOpen);
                ooxml::appendEscaped(out, c.formula->toA1());
                out.append(fClose);
            }
            if (haveValue) {
                out.append(vOpen);
                if (type == "str" || type == "e")
                    ooxml::appendEscaped(out, c.formula ? shown.text : c.text);
                else
                    out.append(value);
                out.append(vClose);
            }
            out.append(cellClose);
        }
        out.append(rowClose);
    }
}

// ---------------------------------------------------------------- paper layout
// The layout lives in the part's own elements (sheetPr/pageSetUpPr, pageMargins, pageSetup), which the
// sheet keeps as written: a template's layout stays with every form made from it.

bool Worksheet::setPageSetup(const SheetPageSetup& p)
{
    pugi::xml_node root = m_doc->document_element();
    if (!ooxml::is(root, "worksheet") || p.paperSize < 1 || p.scale < 10 || p.scale > 400 || p.left < 0 || p.right < 0
        || p.top < 0 || p.bottom < 0 || p.header < 0 || p.footer < 0)
        return false;
    pugi::xml_node sheetPr = ooxml::child(root, "sheetPr");
    if (!sheetPr)
        sheetPr = placeChild(root, "sheetPr");
    pugi::xml_node fit = ooxml::child(sheetPr, "pageSetUpPr");
    if (!fit) {
        // It comes after tabColor and outlinePr, before anything else.
        pugi::xml_node after;
        for (pugi::xml_node c = sheetPr.first_child(); c; c = c.next_sibling())
            if (ooxml::is(c, "tabColor") || ooxml::is(c, "outlinePr"))
                after = c;
        const QByteArray name = ooxml::prefixOf(root) + "pageSetUpPr";
        fit = after ? sheetPr.insert_child_after(name.constData(), after) : sheetPr.prepend_child(name.constData());
    }
    setAttr(fit, "fitToPage", p.fitToWidth ? "1" : "0");

    pugi::xml_node margins = ooxml::child(root, "pageMargins");
    if (!margins)
        margins = placeChild(root, "pageMargins");
    const std::pair<const char*, double> sides[] = {{"left", p.left}, {"right", p.right}, {"top", p.top},
                                                    {"bottom", p.bottom}, {"header", p.header}, {"footer", p.footer}};
    for (const auto& [side, inches] : sides)
        setAttr(margins, side, number(inches).constData());

    pugi::xml_node setup = ooxml::child(root, "pageSetup");
    if (!setup)
        setup = placeChild(root, "pageSetup");
    setAttr(setup, "paperSize", QByteArray::number(p.paperSize).constData());
    setAttr(setup, "scale", QByteArray::number(p.scale).constData());
    setup.remove_attribute("fitToWidth");
    setup.remove_attribute("fitToHeight");
    if (p.fitToWidth) {
        setAttr(setup, "fitToWidth", "1");
        setAttr(setup, "fitToHeight", "0");
    }
    setAttr(setup, "orientation", p.landscape ? "landscape" : "portrait");
    if (p.acrossThenDown)
        setAttr(setup, "pageOrder", "overThenDown");
    else
        setup.remove_attribute("pageOrder");
    // Only the footer of the pages is the layout's; a template's other headers and footers stay.
    pugi::xml_node headerFooter = ooxml::child(root, "headerFooter");
    if (headerFooter)
        removeChildren(headerFooter, "oddFooter");
    if (!p.footerText.isEmpty()) {
        if (!headerFooter)
            headerFooter = placeChild(root, "headerFooter");
        const QByteArray name = ooxml::prefixOf(root) + "oddFooter";
        // The odd footer follows the odd header.
        const pugi::xml_node header = ooxml::child(headerFooter, "oddHeader");
        pugi::xml_node footer = header ? headerFooter.insert_child_after(name.constData(), header)
                                       : headerFooter.prepend_child(name.constData());
        footer.text().set(p.footerText.toUtf8().constData());
    } else if (headerFooter && !headerFooter.first_child()) {
        root.remove_child(headerFooter);
    }
    m_printedOn = p.printedOn;
    touch();
    return true;
}

std::optional<SheetPageSetup> Worksheet::pageSetup() const
{
    const pugi::xml_node root = m_doc->document_element();
    const pugi::xml_node setup = ooxml::child(root, "pageSetup");
    if (!setup)
        return std::nullopt;
    SheetPageSetup p;
    p.landscape = std::strcmp(setup.attribute("orientation").value(), "landscape") == 0;
    p.paperSize = setup.attribute("paperSize").as_int(p.paperSize);
    p.scale = setup.attribute("scale").as_int(p.scale);
    p.acrossThenDown = std::strcmp(setup.attribute("pageOrder").value(), "overThenDown") == 0;
    p.fitToWidth = ooxml::child(ooxml::child(root, "sheetPr"), "pageSetUpPr").attribute("fitToPage").as_bool()
                   && setup.attribute("fitToWidth").as_int(1) == 1 && setup.attribute("fitToHeight").as_int(1) == 0;
    if (const pugi::xml_node m = ooxml::child(root, "pageMargins")) {
        p.left = m.attribute("left").as_double(p.left);
        p.right = m.attribute("right").as_double(p.right);
        p.top = m.attribute("top").as_double(p.top);
        p.bottom = m.attribute("bottom").as_double(p.bottom);
        p.header = m.attribute("header").as_double(p.header);
        p.footer = m.attribute("footer").as_double(p.footer);
    }
    p.footerText = QString::fromUtf8(ooxml::child(ooxml::child(root, "headerFooter"), "oddFooter").child_value());
    p.printedOn = m_printedOn;
    return p;
}
