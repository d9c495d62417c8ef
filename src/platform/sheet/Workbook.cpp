#include "platform/sheet/Workbook.h"
#include "platform/xml/OoxmlParts.h"
#include "platform/zip/ZipArchive.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace {

const char kMainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The parts of a new workbook.
QList<ZipEntry> emptyWorkbookParts(const QStringList& sheetNames)
{
    const QByteArray decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    const int count = static_cast<int>(sheetNames.size());
    QByteArray sheetTypes, sheets, sheetRels;
    for (int i = 1; i <= count; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray rel = "rId" + QByteArray::number(i == 1 ? 1 : i + 2);   // rId2 and rId3 are the styles and texts
        sheetTypes += "<Override PartName=\"/xl/worksheets/sheet" + n
                      + ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        QString escaped = sheetNames[i - 1];
        escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;")).replace(QLatin1Char('"'), QStringLiteral("&quot;"))
            .replace(QLatin1Char('<'), QStringLiteral("&lt;"));
        sheets += "<sheet name=\"" + escaped.toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"" + rel + "\"/>";
        sheetRels += "<Relationship Id=\"" + rel
                     + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet"
                     + n + ".xml\"/>";
    }
    QList<ZipEntry> e;
    e.append({QStringLiteral("[Content_Types].xml"),
              decl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                     "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                     "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                     "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                     + sheetTypes +
                     "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                     "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
                     "</Types>"});
    e.append({QStringLiteral("_rels/.rels"),
              decl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
                     "</Relationships>"});
    e.append({QStringLiteral("xl/workbook.xml"),
              decl + "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs + "\">"
                     "<bookViews><workbookView activeTab=\"0\"/></bookViews>"
                     "<sheets>" + sheets + "</sheets>"
                     "<calcPr calcId=\"191029\"/></workbook>"});
    e.append({QStringLiteral("xl/_rels/workbook.xml.rels"),
              decl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     + sheetRels +
                     "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
                     "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                     "</Relationships>"});
    for (int i = 1; i <= count; ++i)
        e.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i),
                  decl + "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs + "\">"
                         "<sheetViews><sheetView" + QByteArray(i == 1 ? " tabSelected=\"1\"" : "") + " workbookViewId=\"0\"/></sheetViews>"
                         "<sheetFormatPr defaultRowHeight=\"12.75\"/><sheetData/>"
                         "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
                         "</worksheet>"});
    SheetStyles styles;
    styles.createDefault();
    e.append({QStringLiteral("xl/styles.xml"), styles.save()});
    e.append({QStringLiteral("xl/sharedStrings.xml"),
              decl + "<sst xmlns=\"" + kMainNs + "\" count=\"0\" uniqueCount=\"0\"/>"});
    return e;
}

bool typeEndsWith(pugi::xml_node rel, const char* tail)
{
    const QByteArray type(rel.attribute("Type").value());
    return type.endsWith(QByteArray("/") + tail);
}

// The value of the r:id attribute, whatever its prefix.
QString relationshipId(pugi::xml_node n)
{
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        const char* colon = std::strchr(a.name(), ':');
        if (colon && std::strcmp(colon + 1, "id") == 0)
            return QString::fromUtf8(a.value());
    }
    return {};
}

bool validSheetName(const QString& name)
{
    if (name.trimmed().isEmpty() || name.size() > 31 || name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return false;
    for (QChar ch : name) {
        if (QStringLiteral(":\\/?*[]").contains(ch))
            return false;
    }
    return true;
}

} // namespace

namespace {

// A cell of a sheet of this workbook.
struct ComputedKey {
    const Worksheet* sheet;
    int row, col;
    bool operator==(const ComputedKey&) const = default;
};

struct ComputedKeyHash {
    size_t operator()(const ComputedKey& k) const { return qHashMulti(0, k.sheet, k.row, k.col); }
};

} // namespace

struct Workbook::SheetPart {
    QString part;  // "xl/worksheets/sheet1.xml"
    QString relId;
    pugi::xml_node node;  // its <sheet> in the workbook part
};

struct Workbook::Impl {
    QList<ZipEntry> entries;
    QHash<QString, qsizetype> entryIndex;
    QString workbookPart;
    QString stylesPart;
    QString sharedStringsPart;
    pugi::xml_document workbook, workbookRels, contentTypes;
    bool relsChanged = false;
    std::vector<SheetPart> parts;
    QStringList droppedParts;
    // Shared texts: the template's items as written (rich runs kept), their plain texts, and new ones.
    QList<QByteArray> sharedItems;
    QStringList sharedTexts;
    QHash<QString, int> plainShared;
    int originalSharedCount = 0;
    struct DefinedName {
        pugi::xml_node node;
        Formula formula;
    };
    std::vector<DefinedName> definedNames;
    bool formulasChanged = false;
    // The values of formula cells computed since the last change (nothing: the stored value
    // stands), and the cells whose computation has begun and not ended.
    std::unordered_map<ComputedKey, std::optional<CellValue>, ComputedKeyHash> computed;
    std::unordered_set<ComputedKey, ComputedKeyHash> computing;
};

class Workbook::Evaluation : public FormulaContext {
public:
    explicit Evaluation(Workbook& b) : book(b) {}
    CellValue cellValue(const QString& sheet, int row, int col) override
    {
        const Worksheet* s = book.sheet(sheet);
        if (!s)
            return CellValue::error(QStringLiteral("#REF!"));
        const Worksheet::Cell* c = s->findCell(row, col);
        return c ? book.cellResult(*s, row, *c) : CellValue();
    }
    void visitRange(const QString& sheet, const CellRange& range, const std::function<void(const CellValue&)>& visit) override
    {
        const Worksheet* s = book.sheet(sheet);
        if (!s) {
            visit(CellValue::error(QStringLiteral("#REF!")));
            return;
        }
        forEachCell(*s, range, [&](int row, const Worksheet::Cell& c) { visit(book.cellResult(*s, row, c)); });
    }

    // Every cell the sheet holds in the range, row by row; only the rows and cells inside are visited.
    template <typename F> static void forEachCell(const Worksheet& s, const CellRange& range, F f)
    {
        auto r = std::lower_bound(s.m_rows.begin(), s.m_rows.end(), range.row1,
                                  [](const Worksheet::Row& row, int v) { return row.index < v; });
        for (; r != s.m_rows.end() && r->index <= range.row2; ++r) {
            auto c = std::lower_bound(r->cells.begin(), r->cells.end(), range.col1,
                                      [](const Worksheet::Cell& cell, int v) { return cell.col < v; });
            for (; c != r->cells.end() && c->col <= range.col2; ++c)
                f(r->index, *c);
        }
    }

    Workbook& book;
};

Workbook::Workbook() : Workbook(QStringList{QStringLiteral("Лист1")}) {}

Workbook::Workbook(const QStringList& sheetNames) : d(std::make_unique<Impl>()), m_styles(std::make_unique<SheetStyles>())
{
    loadEntries(emptyWorkbookParts(sheetNames.isEmpty() ? QStringList{QStringLiteral("Лист1")} : sheetNames), nullptr);
}

Workbook::~Workbook() = default;

std::unique_ptr<Workbook> Workbook::open(const QString& path, QString* error)
{
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("Файл «%1» не найден.").arg(path);
        return nullptr;
    }
    QString why;
    auto entries = ZipArchive::readAll(path, &why);
    if (!entries) {
        if (error)
            *error = QStringLiteral("Файл «%1» не является книгой Excel (.xlsx): %2").arg(path, why);
        return nullptr;
    }
    std::unique_ptr<Workbook> book(new Workbook());
    book->d = std::make_unique<Impl>();
    book->m_styles = std::make_unique<SheetStyles>();
    book->m_sheets.clear();
    if (!book->loadEntries(std::move(*entries), &why)) {
        if (error)
            *error = QStringLiteral("Файл «%1» не является книгой Excel (.xlsx): %2").arg(path, why);
        return nullptr;
    }
    return book;
}

bool Workbook::loadEntries(QList<ZipEntry> entries, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    d->entries = std::move(entries);
    for (qsizetype i = 0; i < d->entries.size(); ++i)
        d->entryIndex.insert(d->entries.at(i).name, i);
    auto part = [&](const QString& name) -> QByteArray {
        const auto it = d->entryIndex.constFind(name);
        return it == d->entryIndex.constEnd() ? QByteArray() : d->entries.at(it.value()).data;
    };
    if (!ooxml::load(d->contentTypes, part(QStringLiteral("[Content_Types].xml"))))
        return fail(QStringLiteral("нет описания частей файла"));
    pugi::xml_document rootRels;
    d->workbookPart = QStringLiteral("xl/workbook.xml");
    if (ooxml::load(rootRels, part(QStringLiteral("_rels/.rels")))) {
        for (pugi::xml_node r = rootRels.document_element().first_child(); r; r = r.next_sibling()) {
            if (typeEndsWith(r, "officeDocument"))
                d->workbookPart = ooxml::resolveTarget(QString(), QString::fromUtf8(r.attribute("Target").value()));
        }
    }
    if (!ooxml::load(d->workbook, part(d->workbookPart)) || !ooxml::is(d->workbook.document_element(), "workbook"))
        return fail(QStringLiteral("в файле нет книги"));
    ooxml::load(d->workbookRels, part(ooxml::relsPartOf(d->workbookPart)));
    QHash<QString, QString> targets;
    for (pugi::xml_node r = d->workbookRels.document_element().first_child(); r; r = r.next_sibling()) {
        const QString target = ooxml::resolveTarget(d->workbookPart, QString::fromUtf8(r.attribute("Target").value()));
        targets.insert(QString::fromUtf8(r.attribute("Id").value()), target);
        if (typeEndsWith(r, "styles"))
            d->stylesPart = target;
        else if (typeEndsWith(r, "sharedStrings"))
            d->sharedStringsPart = target;
    }

    pugi::xml_document sst;
    if (!d->sharedStringsPart.isEmpty() && ooxml::load(sst, part(d->sharedStringsPart))) {
        for (pugi::xml_node si = ooxml::child(sst.document_element(), "si"); si; si = ooxml::nextSibling(si, "si")) {
            QByteArray text;
            for (pugi::xml_node c = si.first_child(); c; c = c.next_sibling()) {
                if (ooxml::is(c, "t"))
                    text.append(c.child_value());
                else if (ooxml::is(c, "r"))
                    text.append(ooxml::child(c, "t").child_value());
            }
            const QString t = QString::fromUtf8(text);
            if (!ooxml::child(si, "r") && !d->plainShared.contains(t))
                d->plainShared.insert(t, static_cast<int>(d->sharedTexts.size()));
            d->sharedTexts.append(t);
            d->sharedItems.append(ooxml::nodeText(si));
        }
    }
    d->originalSharedCount = static_cast<int>(d->sharedTexts.size());

    if (d->stylesPart.isEmpty() || !m_styles->load(part(d->stylesPart)))
        m_styles->createDefault();

    const pugi::xml_node root = d->workbook.document_element();
    for (pugi::xml_node s = ooxml::child(ooxml::child(root, "sheets"), "sheet"); s; s = ooxml::nextSibling(s, "sheet")) {
        SheetPart p;
        p.relId = relationshipId(s);
        p.part = targets.value(p.relId);
        p.node = s;
        auto sheet = std::make_unique<Worksheet>(this, QString::fromUtf8(s.attribute("name").value()));
        QString why;
        if (!sheet->load(part(p.part), d->sharedTexts, &why))
            return fail(why);
        d->parts.push_back(p);
        m_sheets.push_back(std::move(sheet));
    }
    if (m_sheets.empty())
        return fail(QStringLiteral("в книге нет листов"));
    const pugi::xml_node view = ooxml::child(ooxml::child(root, "bookViews"), "workbookView");
    m_active = std::clamp(view.attribute("activeTab").as_int(), 0, sheetCount() - 1);
    for (pugi::xml_node n = ooxml::child(ooxml::child(root, "definedNames"), "definedName"); n;
         n = ooxml::nextSibling(n, "definedName")) {
        if (auto f = Formula::fromA1(QString::fromUtf8(n.child_value())))
            d->definedNames.push_back({n, std::move(*f)});
    }
    return true;
}

QStringList Workbook::sheetNames() const
{
    QStringList out;
    for (const auto& s : m_sheets)
        out.append(s->name());
    return out;
}

int Workbook::indexOf(const QString& name) const
{
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        if (m_sheets[i]->name().compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

Worksheet* Workbook::sheet(int index) const
{
    return index >= 0 && index < sheetCount() ? m_sheets[static_cast<size_t>(index)].get() : nullptr;
}

Worksheet* Workbook::sheet(const QString& name) const
{
    return sheet(indexOf(name));
}

Worksheet* Workbook::activeSheet() const
{
    return sheet(m_active);
}

bool Workbook::selectSheet(const QString& name)
{
    const int i = indexOf(name);
    if (i < 0)
        return false;
    if (i != m_active) {
        // Both sheets are written again so that only one of them shows as selected.
        m_sheets[static_cast<size_t>(m_active)]->touch();
        m_sheets[static_cast<size_t>(i)]->touch();
        m_active = i;
        markWorkbookChanged();
    }
    return true;
}

bool Workbook::renameSheet(const QString& from, const QString& to)
{
    const int i = indexOf(from);
    if (i < 0 || !validSheetName(to))
        return false;
    const int other = indexOf(to);
    if (other >= 0 && other != i)
        return false;
    const QString old = m_sheets[static_cast<size_t>(i)]->name();
    m_sheets[static_cast<size_t>(i)]->m_name = to;
    d->parts[static_cast<size_t>(i)].node.attribute("name").set_value(to.toUtf8().constData());
    adjustFormulas([&](Formula& f, const QString&) { return f.renameSheet(old, to); });
    markWorkbookChanged();
    return true;
}

bool Workbook::deleteSheet(const QString& name)
{
    const int i = indexOf(name);
    if (i < 0 || sheetCount() == 1)
        return false;
    SheetPart p = d->parts[static_cast<size_t>(i)];
    p.node.parent().remove_child(p.node);
    for (pugi::xml_node r = d->workbookRels.document_element().first_child(); r; r = r.next_sibling()) {
        if (QString::fromUtf8(r.attribute("Id").value()) == p.relId) {
            r.parent().remove_child(r);
            break;
        }
    }
    const QByteArray partName = "/" + p.part.toUtf8();
    for (pugi::xml_node o = d->contentTypes.document_element().first_child(); o; o = o.next_sibling()) {
        if (partName == o.attribute("PartName").value()) {
            o.parent().remove_child(o);
            break;
        }
    }
    d->droppedParts << p.part << ooxml::relsPartOf(p.part);
    // Names that belong to the deleted sheet go; those of later sheets keep their sheet.
    for (auto it = d->definedNames.begin(); it != d->definedNames.end();) {
        pugi::xml_attribute local = it->node.attribute("localSheetId");
        if (local && local.as_int() == i) {
            it->node.parent().remove_child(it->node);
            it = d->definedNames.erase(it);
            continue;
        }
        if (local && local.as_int() > i)
            local.set_value(local.as_int() - 1);
        ++it;
    }
    d->parts.erase(d->parts.begin() + i);
    m_sheets.erase(m_sheets.begin() + i);
    if (m_active >= i && m_active > 0)
        --m_active;
    m_sheets[static_cast<size_t>(m_active)]->touch();
    d->relsChanged = true;
    markWorkbookChanged();
    return true;
}

void Workbook::adjustFormulas(const std::function<bool(Formula&, const QString&)>& edit)
{
    // Only sheets whose formulas changed are written anew; the others keep their bytes.
    for (const auto& s : m_sheets) {
        for (Worksheet::Row& r : s->m_rows) {
            for (Worksheet::Cell& c : r.cells) {
                if (c.formula && edit(*c.formula, s->m_name))
                    s->touch();
            }
        }
    }
    for (Impl::DefinedName& n : d->definedNames) {
        if (edit(n.formula, QString()))
            d->formulasChanged = true;
    }
}

std::optional<CellValue> Workbook::formulaValue(const Worksheet& owner, int row, const Worksheet::Cell& cell)
{
    const ComputedKey root{&owner, row, cell.col};
    if (const auto it = d->computed.find(root); it != d->computed.end())
        return it->second;
    if (!cell.formula)
        return std::nullopt;
    if (d->computing.contains(root))
        return CellValue::error(QStringLiteral("#REF!"));
    // The cells a formula names are computed before it, depth first on a stack of our own rather
    // than by recursion, so that neither a long chain of references nor a cycle can run away. Each
    // step walks the cells its formula names from where it stopped and goes down into the first one
    // still to be computed; a step is computed when none is left. The steps on the stack are the
    // chain from the first cell down, so a cell named again while on it is a cycle. Every cell is
    // put on the stack once, and every named cell is looked at once per formula naming it.
    struct Step {
        ComputedKey key;
        const Formula* formula;
        size_t token = 0;                  // the reference being walked
        const Worksheet* target = nullptr;  // its sheet, once its walk has begun
        size_t row = 0, cell = 0;          // where the walk goes on in it
    };
    auto nextToCompute = [this](Step& s) -> std::optional<Step> {
        const std::vector<FormulaToken>& tokens = s.formula->tokens();
        for (; s.token < tokens.size(); ++s.token, s.target = nullptr) {
            const FormulaToken& t = tokens[s.token];
            if (t.kind != FormulaToken::Ref || t.ref.broken)
                continue;
            const CellRange range = t.ref.range();
            if (!s.target) {
                s.target = t.ref.sheet.isEmpty() ? s.key.sheet : sheet(t.ref.sheet);
                if (!s.target)
                    continue;
                const auto& rows = s.target->m_rows;
                s.row = size_t(std::lower_bound(rows.begin(), rows.end(), range.row1,
                                                [](const Worksheet::Row& r, int v) { return r.index < v; })
                               - rows.begin());
                s.cell = 0;
            }
            const auto& rows = s.target->m_rows;
            for (; s.row < rows.size() && rows[s.row].index <= range.row2; ++s.row, s.cell = 0) {
                const auto& cells = rows[s.row].cells;
                if (s.cell == 0)
                    s.cell = size_t(std::lower_bound(cells.begin(), cells.end(), range.col1,
                                                     [](const Worksheet::Cell& c, int v) { return c.col < v; })
                                    - cells.begin());
                while (s.cell < cells.size() && cells[s.cell].col <= range.col2) {
                    const Worksheet::Cell& c = cells[s.cell++];
                    const ComputedKey key{s.target, rows[s.row].index, c.col};
                    if (c.formula && !d->computed.contains(key) && !d->computing.contains(key))
                        return Step{key, &*c.formula};
                }
            }
        }
        return std::nullopt;
    };
    std::vector<Step> steps{{root, &*cell.formula}};
    d->computing.insert(root);
    while (!steps.empty()) {
        if (std::optional<Step> named = nextToCompute(steps.back())) {
            d->computing.insert(named->key);
            steps.push_back(*named);
            continue;
        }
        const Step& step = steps.back();
        Evaluation context(*this);
        auto value = step.formula->evaluate(context, step.key.sheet->name());
        d->computing.erase(step.key);
        d->computed.emplace(step.key, std::move(value));
        steps.pop_back();
    }
    return d->computed.at(root);
}

CellValue Workbook::cellResult(const Worksheet& owner, int row, const Worksheet::Cell& cell)
{
    if (cell.formula) {
        // A function this layer does not compute keeps the value the file was saved with.
        if (auto v = formulaValue(owner, row, cell))
            return *v;
    }
    return Worksheet::storedValue(cell);
}

void Workbook::dropComputedValues()
{
    // Called on every change of a cell: nothing to do while no formula has been computed.
    if (!d->computed.empty())
        d->computed.clear();
    if (!d->computing.empty())
        d->computing.clear();
}

bool Workbook::takeFormulaText(qsizetype length)
{
    if (length > m_formulaTextLeft) {
        m_formulaTextLeft = 0;
        return false;
    }
    m_formulaTextLeft -= length;
    return true;
}

void Workbook::markWorkbookChanged()
{
    m_workbookChanged = true;
    dropComputedValues();
}

namespace {
const char kPrintTitles[] = "_xlnm.Print_Titles";

pugi::xml_node printTitlesNode(pugi::xml_node root, int sheetIndex)
{
    for (pugi::xml_node n = ooxml::child(ooxml::child(root, "definedNames"), "definedName"); n; n = ooxml::nextSibling(n, "definedName"))
        if (std::strcmp(n.attribute("name").value(), kPrintTitles) == 0 && n.attribute("localSheetId") &&
            n.attribute("localSheetId").as_int() == sheetIndex)
            return n;
    return {};
}
}  // namespace

namespace {

// The rows and columns of a print-titles name: "'Лист1'!$A:$B,'Лист1'!$1:$3".
struct PrintTitles {
    std::optional<std::pair<int, int>> rows;
    std::optional<std::pair<int, int>> columns;
};

PrintTitles parsePrintTitles(const QString& text)
{
    PrintTitles t;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QStringList ends = part.mid(part.lastIndexOf(QLatin1Char('!')) + 1).remove(QLatin1Char('$')).split(QLatin1Char(':'));
        if (ends.size() != 2)
            continue;
        bool ok1 = false, ok2 = false;
        const int first = ends[0].toInt(&ok1), last = ends[1].toInt(&ok2);
        if (ok1 && ok2) {
            t.rows = std::make_pair(first, last);
        } else {
            const int c1 = columnFromLetters(ends[0]), c2 = columnFromLetters(ends[1]);
            if (c1 > 0 && c2 > 0)
                t.columns = std::make_pair(c1, c2);
        }
    }
    return t;
}

}  // namespace

bool Workbook::setPrintTitleRows(int sheetIndex, int firstRow, int lastRow)
{
    if (sheetIndex < 0 || sheetIndex >= sheetCount() || firstRow < 1 || lastRow < firstRow || lastRow > 1048576)
        return false;
    PrintTitles t;
    if (const pugi::xml_node n = printTitlesNode(d->workbook.document_element(), sheetIndex))
        t = parsePrintTitles(QString::fromUtf8(n.child_value()));
    t.rows = std::make_pair(firstRow, lastRow);
    writePrintTitles(sheetIndex, t.rows, t.columns);
    return true;
}

bool Workbook::setPrintTitleColumns(int sheetIndex, int firstCol, int lastCol)
{
    if (sheetIndex < 0 || sheetIndex >= sheetCount() || firstCol < 1 || lastCol < firstCol || lastCol > kSheetMaxColumn)
        return false;
    PrintTitles t;
    if (const pugi::xml_node n = printTitlesNode(d->workbook.document_element(), sheetIndex))
        t = parsePrintTitles(QString::fromUtf8(n.child_value()));
    t.columns = std::make_pair(firstCol, lastCol);
    writePrintTitles(sheetIndex, t.rows, t.columns);
    return true;
}

void Workbook::writePrintTitles(int sheetIndex, std::optional<std::pair<int, int>> rows, std::optional<std::pair<int, int>> columns)
{
    pugi::xml_node root = d->workbook.document_element();
    const QByteArray prefix = ooxml::prefixOf(root);
    pugi::xml_node names = ooxml::child(root, "definedNames");
    if (!names) {
        pugi::xml_node after = ooxml::child(root, "externalReferences");
        if (!after)
            after = ooxml::child(root, "functionGroups");
        if (!after)
            after = ooxml::child(root, "sheets");
        names = root.insert_child_after((prefix + "definedNames").constData(), after);
    }
    pugi::xml_node n = printTitlesNode(root, sheetIndex);
    if (!n) {
        n = names.append_child((prefix + "definedName").constData());
        n.append_attribute("name").set_value(kPrintTitles);
        n.append_attribute("localSheetId").set_value(sheetIndex);
    }
    QString sheetName = m_sheets[static_cast<size_t>(sheetIndex)]->name();
    sheetName.replace(QLatin1Char('\''), QStringLiteral("''"));
    QStringList parts;
    if (columns)
        parts << QStringLiteral("'%1'!$%2:$%3").arg(sheetName, columnLetters(columns->first), columnLetters(columns->second));
    if (rows)
        parts << QStringLiteral("'%1'!$%2:$%3").arg(sheetName).arg(rows->first).arg(rows->second);
    const QString text = parts.join(QLatin1Char(','));
    n.text().set(text.toUtf8().constData());
    // The defined names are written back from their formulas, which follow inserted and deleted rows.
    auto known = std::find_if(d->definedNames.begin(), d->definedNames.end(), [&n](const Impl::DefinedName& e) { return e.node == n; });
    if (auto formula = Formula::fromA1(text)) {
        if (known != d->definedNames.end())
            known->formula = std::move(*formula);
        else
            d->definedNames.push_back({n, std::move(*formula)});
    } else if (known != d->definedNames.end()) {
        d->definedNames.erase(known);
    }
    markWorkbookChanged();
}

std::optional<std::pair<int, int>> Workbook::printTitleRows(int sheetIndex) const
{
    const pugi::xml_node n = printTitlesNode(d->workbook.document_element(), sheetIndex);
    if (!n)
        return std::nullopt;
    return parsePrintTitles(QString::fromUtf8(n.child_value())).rows;
}

std::optional<std::pair<int, int>> Workbook::printTitleColumns(int sheetIndex) const
{
    const pugi::xml_node n = printTitlesNode(d->workbook.document_element(), sheetIndex);
    if (!n)
        return std::nullopt;
    return parsePrintTitles(QString::fromUtf8(n.child_value())).columns;
}

void Workbook::fitToPaper(double smallestPoints)
{
    for (int i = 0; i < sheetCount(); ++i) {
        Worksheet& sheet = *m_sheets[static_cast<size_t>(i)];
        const int lastCol = sheet.lastUsedCell().second;
        if (lastCol == 0)
            continue;
        sheet.raiseFontsTo(smallestPoints);
        // Each step measures texts the others measure again: with one set of measures for them all.
        sheet.keepMeasures(true);
        sheet.widenForFigures();
        sheet.wrapClippedTexts();
        sheet.widenForWords();
        sheet.growRowsForTexts();
        sheet.keepMeasures(false);
        SheetPageSetup page = sheet.pageSetup().value_or(SheetPageSetup{});
        // A4 unless the sheet was laid out for A3, which a form of many columns may be printed on.
        if (page.paperSize != SheetPageSetup::kA3)
            page.paperSize = SheetPageSetup::kA4;
        const double width = sheet.widthInPoints(lastCol);
        const double smallest = std::max(smallestPoints, sheet.smallestFontSize());
        // The least scale that keeps the smallest text at its size on paper, with a little room for the
        // office suite measuring the columns somewhat wider than we do.
        const double leastScale = std::min(1.0, smallestPoints / smallest * 1.06);
        const auto printable = [&page](bool landscape) {
            SheetPageSetup turned = page;
            turned.landscape = landscape;
            return turned.printableWidth();
        };
        if (width * leastScale <= printable(page.landscape)) {
            page.fitToWidth = true;
        } else if (!page.landscape && width * leastScale <= printable(true)) {
            page.landscape = true;
            page.fitToWidth = true;
        } else {
            page.landscape = true;
            page.fitToWidth = false;
            page.scale = std::clamp(static_cast<int>(std::ceil(leastScale * 100)), 10, 100);
        }
        // Each page can be read alone: it says which sheet of how many it is, unless the form has a footer.
        if (page.footerText.isEmpty())
            page.footerText = QStringLiteral("&CЛист &P из &N");
        sheet.setPageSetup(page);
    }
}

void Workbook::layOutPagesDown()
{
    for (int i = 0; i < sheetCount(); ++i) {
        Worksheet& sheet = *m_sheets[static_cast<size_t>(i)];
        const int lastCol = sheet.lastUsedCell().second;
        if (lastCol == 0)
            continue;
        const SheetPageSetup page = sheet.pageSetup().value_or(SheetPageSetup{});
        const double across = page.printableWidth();
        const double down = page.printableHeight();
        // A sheet fitted to the width is shrunk as far as its columns need; the office suite sets them a
        // little wider than the sheet counts, and rounds the rows' heights: a page is reckoned to hold a
        // little less than it does, so that rows kept together are never cut.
        const double width = sheet.widthInPoints(lastCol);
        const double scale = page.fitToWidth && width > across ? across / width : (page.fitToWidth ? 1.0 : page.scale / 100.0);
        sheet.breakPagesDown(down / scale * 0.99, printTitleRows(i));
        if (page.printedOn != 0 && page.printedOn != page.paperSize)
            shrinkPagesOnto(sheet, page, scale);
    }
}

int Workbook::shrunkScale(const SheetPageSetup& page, double scale)
{
    SheetPageSetup smaller = page;
    smaller.paperSize = page.printedOn;
    // The margins stay as they are on the smaller paper: the pages shrink by the lesser of what its
    // printable width and height leave of the larger one's, a per cent less for the office suite's
    // rounding, so that no page laid out runs on to a second sheet.
    const double ratio = std::min(smaller.printableWidth() / page.printableWidth(), smaller.printableHeight() / page.printableHeight());
    return std::clamp(static_cast<int>(std::floor(scale * ratio * 99)), 10, 400);
}

void Workbook::shrinkPagesOnto(Worksheet& sheet, SheetPageSetup page, double scale)
{
    SheetPageSetup smaller = page;
    smaller.paperSize = page.printedOn;
    smaller.printedOn = 0;
    smaller.fitToWidth = false;
    smaller.scale = shrunkScale(page, scale);
    sheet.setPageSetup(smaller);
}

double Workbook::smallestPrintedType(const Worksheet& sheet, const SheetPageSetup& page, double smallestPoints)
{
    // As fitToPaper fits a table wider than its page: its fonts raised to the least size, the scale as
    // small as keeps its smallest text at that size.
    const double smallest = std::max(smallestPoints, sheet.smallestFontSize());
    const double leastScale = std::min(1.0, smallestPoints / smallest * 1.06);
    const double scale = std::clamp(std::ceil(leastScale * 100), 10.0, 100.0) / 100;
    if (page.printedOn == 0 || page.printedOn == page.paperSize)
        return smallest * scale;
    return smallest * shrunkScale(page, scale) / 100;
}

int Workbook::sharedStringIndex(const QString& text)
{
    if (const auto it = d->plainShared.constFind(text); it != d->plainShared.constEnd())
        return it.value();
    const int index = static_cast<int>(d->sharedTexts.size());
    d->sharedTexts.append(text);
    QByteArray item("<si><t xml:space=\"preserve\">");
    ooxml::appendEscaped(item, text);
    item.append("</t></si>");
    d->sharedItems.append(item);
    d->plainShared.insert(text, index);
    return index;
}

QByteArray Workbook::sharedStringsPart() const
{
    QByteArray out("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<sst xmlns=\"");
    out.append(kMainNs).append("\" count=\"").append(QByteArray::number(d->sharedItems.size()));
    out.append("\" uniqueCount=\"").append(QByteArray::number(d->sharedItems.size())).append("\">");
    for (const QByteArray& item : d->sharedItems)
        out.append(item);
    out.append("</sst>");
    return out;
}

bool Workbook::save(const QString& path, QString* error)
{
    QHash<QString, QByteArray> written;
    bool anySheetChanged = false;
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        Worksheet& s = *m_sheets[i];
        anySheetChanged = anySheetChanged || s.m_dirty;
        written.insert(d->parts[i].part, s.save([this](const QString& t) { return sharedStringIndex(t); }));
    }
    pugi::xml_node root = d->workbook.document_element();
    if (anySheetChanged || m_workbookChanged || d->formulasChanged) {
        const QByteArray prefix = ooxml::prefixOf(root);
        pugi::xml_node views = ooxml::child(root, "bookViews");
        if (!views)
            views = root.insert_child_before((prefix + "bookViews").constData(), ooxml::child(root, "sheets"));
        pugi::xml_node view = ooxml::child(views, "workbookView");
        if (!view)
            view = views.append_child((prefix + "workbookView").constData());
        (view.attribute("activeTab") ? view.attribute("activeTab") : view.append_attribute("activeTab")).set_value(m_active);
        if (view.attribute("firstSheet") && view.attribute("firstSheet").as_int() >= sheetCount())
            view.remove_attribute("firstSheet");
        for (Impl::DefinedName& n : d->definedNames)
            n.node.text().set(n.formula.toA1().toUtf8().constData());
        // Programs that open the file compute the formulas again rather than trust the saved values.
        pugi::xml_node calc = ooxml::child(root, "calcPr");
        if (!calc) {
            static const char* const after[] = {"oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr",
                                                "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst"};
            pugi::xml_node before;
            for (const char* a : after) {
                if ((before = ooxml::child(root, a)))
                    break;
            }
            const QByteArray name = prefix + "calcPr";
            calc = before ? root.insert_child_before(name.constData(), before) : root.append_child(name.constData());
        }
        (calc.attribute("fullCalcOnLoad") ? calc.attribute("fullCalcOnLoad") : calc.append_attribute("fullCalcOnLoad")).set_value("1");
        written.insert(d->workbookPart, ooxml::save(d->workbook));
    }
    if (m_styles->changed()) {
        if (d->stylesPart.isEmpty()) {
            d->stylesPart = ooxml::resolveTarget(d->workbookPart, QStringLiteral("styles.xml"));
            pugi::xml_node rel = d->workbookRels.document_element().append_child("Relationship");
            rel.append_attribute("Id").set_value("rIdKorvelStyles");
            rel.append_attribute("Type").set_value("http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles");
            rel.append_attribute("Target").set_value("styles.xml");
            pugi::xml_node o = d->contentTypes.document_element().append_child("Override");
            o.append_attribute("PartName").set_value(("/" + d->stylesPart.toUtf8()).constData());
            o.append_attribute("ContentType").set_value("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
            d->relsChanged = true;
        }
        written.insert(d->stylesPart, m_styles->save());
    }
    if (d->sharedItems.size() > d->originalSharedCount) {
        if (d->sharedStringsPart.isEmpty()) {
            d->sharedStringsPart = ooxml::resolveTarget(d->workbookPart, QStringLiteral("sharedStrings.xml"));
            pugi::xml_node rel = d->workbookRels.document_element().append_child("Relationship");
            rel.append_attribute("Id").set_value("rIdKorvelStrings");
            rel.append_attribute("Type").set_value("http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings");
            rel.append_attribute("Target").set_value("sharedStrings.xml");
            pugi::xml_node o = d->contentTypes.document_element().append_child("Override");
            o.append_attribute("PartName").set_value(("/" + d->sharedStringsPart.toUtf8()).constData());
            o.append_attribute("ContentType").set_value("application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml");
            d->relsChanged = true;
        }
        written.insert(d->sharedStringsPart, sharedStringsPart());
    }
    if (d->relsChanged) {
        written.insert(ooxml::relsPartOf(d->workbookPart), ooxml::save(d->workbookRels));
        written.insert(QStringLiteral("[Content_Types].xml"), ooxml::save(d->contentTypes));
    }

    QList<ZipEntry> out;
    for (const ZipEntry& e : std::as_const(d->entries)) {
        if (d->droppedParts.contains(e.name))
            continue;
        out.append({e.name, written.contains(e.name) ? written.take(e.name) : e.data});
    }
    for (auto it = written.constBegin(); it != written.constEnd(); ++it)
        out.append({it.key(), it.value()});

    QString why;
    if (!ZipArchive::write(path, out, &why)) {
        if (error)
            *error = QStringLiteral("Не удалось сохранить файл «%1»: %2").arg(path, why);
        return false;
    }
    return true;
}
