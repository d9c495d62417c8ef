// The product book of 2,000 products with 13 vitamins and minerals in calculations, printed by the
// program into its template, laid out on paper and saved, against the same queries through the raw
// SQLite C API with the same book written from the template with pugixml and zipped with libzip: the
// same cells, shared texts, number formats, fonts, frames, alignment, widths, heights, merged areas,
// paper layout and print titles. Before timing both saved books are read back and compared in all of
// these. The two sides are timed in turn, book against book, each on its own copy of the file, and the
// first book after a fresh opening apart (support/TurnTiming.h); layer/raw within 3, the first book
// within 1.5. Build with CMAKE_BUILD_TYPE=Release for meaningful figures.

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "platform/zip/ZipArchive.h"
#include "logic/forms/PrintOutput.h"
#include "printing/lists/ProductBookPrint.h"
#include "platform/db/ProcessConnections.h"
#include "support/RatioBenchmark.h"
#include "support/RawSql.h"
#include "support/SameSheets.h"
#include "support/TurnTiming.h"

#include <QFont>
#include <QFontMetricsF>
#include <pugixml.hpp>
#include <sqlite3.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr int Products = 2000;
constexpr int Groups = 20;
constexpr int Vitamins = 13;
QString g_path, g_rawPath;
QString g_template;

db::Database& database() { return *appState().currentDatabase; }

// The book as the program prints it: filled into its template, laid out for A4 paper as a print is,
// and saved.
void layerBook(const QString& out)
{
    auto book = Workbook::open(g_template);
    PrintProductBook(*book->activeSheet(), database(), true, 0);
    book->fitToPaper();
    book->save(out);
}

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

std::string cellName(int row, int col)
{
    std::string s;
    for (int c = col; c > 0; c = (c - 1) / 26)
        s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
    return s + std::to_string(row);
}

const char* const kPeriods[] = {"", "час.", "сут.", "нед.", "мес.", "г."};
const char* const kRules[] = {"", "целых (1)", "десятых (1,5)", "сотых (1,55)", "тысячных (1,555)"};

std::string text(sqlite3_stmt* st, int i)
{
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? reinterpret_cast<const char*>(t) : std::string();
}

// The template's parts in their order, read with libzip.
std::vector<std::pair<std::string, std::string>> readTemplate(const QString& path)
{
    std::vector<std::pair<std::string, std::string>> parts;
    int code = 0;
    zip_t* z = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &code);
    if (!z)
        return parts;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0)
            continue;
        std::string data(static_cast<size_t>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        if (f) {
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
        parts.emplace_back(st.name, std::move(data));
    }
    zip_close(z);
    return parts;
}

// The cell formats the book uses, added to the template's styles part: each asked by what it shows and
// written once.
class RawStyles {
public:
    enum Font { Small, SmallBold, Title };
    enum Line { None, Thin, Medium };
    struct Look {
        Font font = Small;
        int numFmt = 0;
        Line left = None, right = None, top = None, bottom = None;
        const char* horizontal = nullptr;
        const char* vertical = nullptr;
        int rotation = 0;
        bool wrap = false;
        using Key = std::tuple<int, int, int, int, int, int, std::string_view, std::string_view, int, bool>;
        Key key() const
        {
            const auto view = [](const char* t) { return t ? std::string_view(t) : std::string_view(); };
            return {int(font), numFmt, int(left), int(right), int(top), int(bottom), view(horizontal), view(vertical), rotation, wrap};
        }
    };

    explicit RawStyles(const std::string& xml)
    {
        m_doc.load_buffer(xml.data(), xml.size());
        pugi::xml_node sheet = m_doc.document_element();
        pugi::xml_node numFmts = sheet.child("numFmts");
        if (!numFmts)
            numFmts = sheet.prepend_child("numFmts");
        for (const auto& [id, code] : {std::pair{164, "0.0"}, {165, "0.##"}}) {
            pugi::xml_node f = numFmts.append_child("numFmt");
            f.append_attribute("numFmtId").set_value(id);
            f.append_attribute("formatCode").set_value(code);
        }
        numFmts.remove_attribute("count");
        numFmts.prepend_attribute("count").set_value(std::distance(numFmts.begin(), numFmts.end()));
        // The template's normal font at 8 pt, bold at 8 pt and bold at 14 pt.
        pugi::xml_node fonts = sheet.child("fonts");
        const pugi::xml_node normal = fonts.first_child();
        m_fontName = normal.child("name").attribute("val").value();
        if (m_fontName.empty())
            m_fontName = "Arial";
        m_fontSize = normal.child("sz").attribute("val").as_double();
        if (m_fontSize <= 0)
            m_fontSize = 10;
        m_firstFont = static_cast<int>(std::distance(fonts.begin(), fonts.end()));
        for (const auto& [bold, size] : {std::pair{false, 8}, {true, 8}, {true, 14}}) {
            pugi::xml_node f = fonts.append_copy(normal);
            f.remove_child("b");
            f.child("sz").attribute("val").set_value(size);
            if (bold)
                f.prepend_child("b");
        }
        fonts.attribute("count").set_value(std::distance(fonts.begin(), fonts.end()));
        m_borders = sheet.child("borders");
        m_xfs = sheet.child("cellXfs");
    }

    int index(const Look& look)
    {
        const auto found = m_known.find(look.key());
        if (found != m_known.end())
            return found->second;
        pugi::xml_node xf = m_xfs.append_child("xf");
        xf.append_attribute("numFmtId").set_value(look.numFmt);
        xf.append_attribute("fontId").set_value(m_firstFont + int(look.font));
        xf.append_attribute("fillId").set_value(0);
        xf.append_attribute("borderId").set_value(border(look));
        xf.append_attribute("xfId").set_value(0);
        if (look.numFmt)
            xf.append_attribute("applyNumberFormat").set_value(1);
        xf.append_attribute("applyFont").set_value(1);
        xf.append_attribute("applyBorder").set_value(1);
        if (look.horizontal || look.vertical || look.rotation || look.wrap) {
            xf.append_attribute("applyAlignment").set_value(1);
            pugi::xml_node a = xf.append_child("alignment");
            if (look.horizontal)
                a.append_attribute("horizontal").set_value(look.horizontal);
            if (look.vertical)
                a.append_attribute("vertical").set_value(look.vertical);
            if (look.rotation)
                a.append_attribute("textRotation").set_value(look.rotation);
            if (look.wrap)
                a.append_attribute("wrapText").set_value(1);
        }
        const int made = static_cast<int>(std::distance(m_xfs.begin(), m_xfs.end())) - 1;
        m_xfs.attribute("count").set_value(made + 1);
        m_known.emplace(look.key(), made);
        return made;
    }

    // The template's normal font, which a column's width counts digits of.
    const std::string& fontName() const { return m_fontName; }
    double fontSize() const { return m_fontSize; }

    std::string xml()
    {
        StringWriter w;
        m_doc.save(w, "", pugi::format_raw);
        return std::move(w.out);
    }

private:
    int border(const Look& look)
    {
        const auto key = std::make_tuple(int(look.left), int(look.right), int(look.top), int(look.bottom));
        const auto found = m_knownBorders.find(key);
        if (found != m_knownBorders.end())
            return found->second;
        static const char* const styles[] = {nullptr, "thin", "medium"};
        pugi::xml_node b = m_borders.append_child("border");
        for (const auto& [edge, line] : {std::pair{"left", look.left}, {"right", look.right}, {"top", look.top}, {"bottom", look.bottom}}) {
            pugi::xml_node e = b.append_child(edge);
            if (line != None) {
                e.append_attribute("style").set_value(styles[line]);
                e.append_child("color").append_attribute("auto").set_value(1);
            }
        }
        b.append_child("diagonal");
        const int made = static_cast<int>(std::distance(m_borders.begin(), m_borders.end())) - 1;
        m_borders.attribute("count").set_value(made + 1);
        m_knownBorders.emplace(key, made);
        return made;
    }

    pugi::xml_document m_doc;
    pugi::xml_node m_borders, m_xfs;
    int m_firstFont = 0;
    std::string m_fontName;
    double m_fontSize = 10;
    std::map<Look::Key, int> m_known;
    std::map<std::tuple<int, int, int, int>, int> m_knownBorders;
};

// The columns' widths as the book is fitted to paper: each starts at the width it is laid out with, a
// column too narrow for a figure it shows at 8 pt grows to the figure's width and a digit, then one too
// narrow for a word of a text that wraps in it grows to the word's width and three quarters of a digit.
// Texts are measured with the template's font at 8 pt in digits of its normal size, each text once.
class RawWidths {
public:
    RawWidths(const std::string& fontName, double baseSize, double size) : m_baseSize(baseSize), m_size(size)
    {
        QFont base(QString::fromStdString(fontName));
        base.setPointSizeF(baseSize);
        m_digit = QFontMetricsF(base).horizontalAdvance(QLatin1Char('0'));
        for (const bool bold : {false, true}) {
            QFont f(QString::fromStdString(fontName));
            f.setPointSizeF(size);
            f.setBold(bold);
            m_fonts[bold] = std::make_unique<QFontMetricsF>(f);
        }
    }

    void setWidth(int from, int to, double width)
    {
        if (static_cast<int>(m_widths.size()) < to)
            m_widths.resize(static_cast<size_t>(to), 0);
        std::fill(m_widths.begin() + from - 1, m_widths.begin() + to, width);
    }

    // A figure in a format of `decimals` fixed decimals, or of the general format when negative.
    void figure(int col, double number, int decimals)
    {
        // The longest text the figure can show; a column that roomy for it at a digit and a half a
        // sign needs no measuring.
        double longest;
        char shown[64];
        if (decimals >= 0) {
            longest = (std::floor(std::log10(std::max(1.0, std::abs(number)))) + 1) * 4 / 3 + 1 + decimals + 1;
        } else if (number == std::floor(number) && std::abs(number) < 1e10) {
            int length = number < 0 ? 2 : 1;
            for (auto n = static_cast<long long>(std::abs(number)); n >= 10; n /= 10)
                ++length;
            longest = length;
        } else {
            longest = std::snprintf(shown, sizeof shown, "%.10g", number);
        }
        const double room = width(col);
        if (longest * 1.5 * m_size / m_baseSize + 1.0 <= room)
            return;
        if (decimals >= 0)
            std::snprintf(shown, sizeof shown, "%.*f", decimals, number);
        else if (number == 0)
            std::snprintf(shown, sizeof shown, "0");
        else
            std::snprintf(shown, sizeof shown, "%.10g", number);
        std::replace(shown, shown + std::strlen(shown), '.', ',');
        const double w = line(shown, false) + 1.0;
        if (w > room)
            grow(m_figures, col, w);
    }

    // A text that wraps in its column.
    void words(int col, const std::string& text, bool bold)
    {
        double longest = 0;
        size_t start = std::string::npos;
        for (size_t i = 0; i <= text.size(); ++i) {
            const char ch = i < text.size() ? text[i] : ' ';
            if (ch == ' ' || (ch >= '\t' && ch <= '\r')) {
                if (start != std::string::npos)
                    longest = std::max(longest, line(text.substr(start, i - start), bold));
                start = std::string::npos;
            } else if (start == std::string::npos) {
                start = i;
            }
        }
        if (longest > 0)
            grow(m_words, col, longest + 0.75);
    }

    // The widths after both steps: the figures' first, the words' after them.
    double width(int col) const { return col <= static_cast<int>(m_widths.size()) ? m_widths[static_cast<size_t>(col - 1)] : 0; }
    void fit()
    {
        for (const std::map<int, double>* needed : {&m_figures, &m_words})
            for (const auto& [col, w] : *needed)
                if (w > width(col))
                    setWidth(col, col, std::min(255.0, std::ceil(w * 100) / 100));
    }

private:
    double line(const std::string& text, bool bold)
    {
        auto [known, added] = m_lines[bold].try_emplace(text, 0.0);
        if (added)
            known->second = m_fonts[bold]->horizontalAdvance(QString::fromStdString(text)) / m_digit;
        return known->second;
    }
    static void grow(std::map<int, double>& needed, int col, double w)
    {
        double& n = needed[col];
        n = std::max(n, w);
    }

    double m_baseSize, m_size, m_digit = 1;
    std::unique_ptr<QFontMetricsF> m_fonts[2];
    std::unordered_map<std::string, double> m_lines[2];
    std::vector<double> m_widths;
    std::map<int, double> m_figures, m_words;
};

// The book as a hand-made writer makes it from the template with pugixml and libzip: the template's
// captions less the planned price and the vitaminisation flag, the vitamins' captions after them, a row
// per product with its group's name once beside the group (merged over its rows), every cell of rows 2
// on at 8 pt, the captions bold, centred and wrapped, those of the figures' columns and the groups'
// names turned upright, the products' names and codes wrapped, the figures in their number formats, a
// medium frame round the captions and round the products with thin lines inside, the title over the
// whole width; the widths the book is laid out with at 8 pt, widened for its figures and for the words of
// its wrapped texts as the program fits a book to paper, landscape A4 one page wide with narrow
// side margins, "Лист N из M" at the foot of every page, and every page repeating the captions and
// each product's number and name.
void writeRaw(sqlite3* h, const QString& templatePath, const QString& out)
{
    std::vector<std::pair<std::string, std::string>> parts = readTemplate(templatePath);
    const auto part = [&parts](const char* name) -> std::string& {
        for (auto& p : parts)
            if (p.first == name)
                return p.second;
        static std::string none;
        return none;
    };
    // The shared texts: the template's, then the book's.
    std::vector<std::string> shared;
    std::unordered_map<std::string, int> sharedIndex;
    {
        pugi::xml_document sst;
        const std::string& xml = part("xl/sharedStrings.xml");
        sst.load_buffer(xml.data(), xml.size());
        for (pugi::xml_node si : sst.document_element().children("si")) {
            std::string t;
            for (const pugi::xpath_node& n : si.select_nodes(".//t"))
                t += n.node().child_value();
            sharedIndex.emplace(t, static_cast<int>(shared.size()));
            shared.push_back(std::move(t));
        }
    }
    const auto sharedOf = [&](const std::string& t) {
        const auto [it, added] = sharedIndex.emplace(t, static_cast<int>(shared.size()));
        if (added)
            shared.push_back(t);
        return it->second;
    };
    // The template's captions by column, and its sheet's view and row format.
    pugi::xml_document templateSheet;
    {
        const std::string& xml = part("xl/worksheets/sheet1.xml");
        templateSheet.load_buffer(xml.data(), xml.size());
    }
    const pugi::xml_node templateRoot = templateSheet.document_element();
    std::map<int, int> captions;   // column -> shared text
    for (pugi::xml_node row : templateRoot.child("sheetData").children("row"))
        if (row.attribute("r").as_int() == 3)
            for (pugi::xml_node c : row.children("c")) {
                const std::string ref = c.attribute("r").value();
                int col = 0;
                for (char ch : ref)
                    if (ch >= 'A' && ch <= 'Z')
                        col = col * 26 + (ch - 'A' + 1);
                captions[col] = c.child("v").text().as_int();
            }

    // The vitamins and every content of them.
    std::vector<std::pair<long long, std::string>> vitamins;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT id, shname FROM vitamin WHERE ispCard=-1", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        vitamins.emplace_back(sqlite3_column_int64(st, 0), text(st, 1));
    sqlite3_finalize(st);
    std::map<std::pair<long long, long long>, double> contents;
    sqlite3_prepare_v2(h, "SELECT q.id_product, q.id_vitamin, q.quantity FROM vitamin_quantity q JOIN vitamin v ON v.id=q.id_vitamin "
                          "WHERE v.ispCard=-1", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        contents[{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1)}] = sqlite3_column_double(st, 2);
    sqlite3_finalize(st);
    int total = 0;
    sqlite3_prepare_v2(h, "SELECT count(*) FROM products", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW)
        total = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    const int lastCol = 13 + static_cast<int>(vitamins.size());
    const int lastRow = total + 3;

    RawStyles styles(part("xl/styles.xml"));
    using Look = RawStyles::Look;
    // The frame of a cell of the rows first..last across the book's width.
    const auto framed = [lastCol](Look look, int row, int col, int first, int last) {
        look.left = col == 1 ? RawStyles::Medium : RawStyles::Thin;
        look.right = col == lastCol ? RawStyles::Medium : RawStyles::Thin;
        look.top = row == first ? RawStyles::Medium : RawStyles::Thin;
        look.bottom = row == last ? RawStyles::Medium : RawStyles::Thin;
        return look;
    };

    pugi::xml_document doc;
    pugi::xml_node ws = doc.append_child("worksheet");
    ws.append_attribute("xmlns").set_value("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    ws.append_attribute("xmlns:r").set_value("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    ws.append_child("sheetPr").append_child("pageSetUpPr").append_attribute("fitToPage").set_value(1);
    ws.append_child("dimension").append_attribute("ref").set_value(("A1:" + cellName(lastRow, lastCol)).c_str());
    ws.append_copy(templateRoot.child("sheetViews"));
    ws.append_copy(templateRoot.child("sheetFormatPr"));
    // Filled in when the rows have been measured.
    pugi::xml_node cols = ws.append_child("cols");
    // The widths at 8 pt: the group, the number, the name, the unit, the code, the composition, the
    // storage time, the rounding rule on one line, the waste, the lactose flag and the vitamins.
    RawWidths widths(styles.fontName(), styles.fontSize(), 8);
    for (const auto& [from, to, width] : {std::tuple{1, 1, 3.2}, {2, 2, 3.2}, {3, 3, 18.0}, {4, 4, 3.4}, {5, 5, 4.0}, {6, 9, 4.2},
                                         {10, 10, 6.2}, {11, 11, 10.5}, {12, 12, 3.6}, {13, lastCol, 4.2}})
        widths.setWidth(from, to, width);
    pugi::xml_node data = ws.append_child("sheetData");
    const auto cell = [](pugi::xml_node row, int r, int c, int style) {
        pugi::xml_node n = row.append_child("c");
        n.append_attribute("r").set_value(cellName(r, c).c_str());
        n.append_attribute("s").set_value(style);
        return n;
    };
    const auto textCell = [&](pugi::xml_node row, int r, int c, int style, const std::string& value) {
        pugi::xml_node n = cell(row, r, c, style);
        if (!value.empty()) {
            n.append_attribute("t").set_value("s");
            n.append_child("v").text().set(sharedOf(value));
        }
    };
    const auto numberCell = [&](pugi::xml_node row, int r, int c, int style, double value) {
        cell(row, r, c, style).append_child("v").text().set(value);
    };
    const auto newRow = [&data](int r, double height = 0) {
        pugi::xml_node row = data.append_child("row");
        row.append_attribute("r").set_value(r);
        if (height > 0) {
            row.append_attribute("ht").set_value(height);
            row.append_attribute("customHeight").set_value(1);
        }
        return row;
    };
    // The title, the empty row under it and the captions.
    textCell(newRow(1, 40), 1, 1, styles.index({RawStyles::Title, 0, RawStyles::None, RawStyles::None, RawStyles::None, RawStyles::None, "center", "center"}),
             "Продукты");
    pugi::xml_node row2 = newRow(2);
    const int small = styles.index(Look{});
    for (int c = 1; c <= lastCol; ++c)
        cell(row2, 2, c, small);
    pugi::xml_node row3 = newRow(3, 80);
    for (int c = 1; c <= lastCol; ++c) {
        Look look;
        if (c <= 13) {
            look.font = RawStyles::SmallBold;
            look.horizontal = look.vertical = "center";
            look.wrap = true;
        }
        if (c >= 4)
            look.rotation = 90;
        const int style = styles.index(framed(look, 3, c, 3, 3));
        if (c <= 13) {
            const auto caption = captions.find(c <= 12 ? c : 15);
            pugi::xml_node n = cell(row3, 3, c, style);
            if (caption != captions.end()) {
                n.append_attribute("t").set_value("s");
                n.append_child("v").text().set(caption->second);
                // The captions turned upright take no width of their columns.
                if (c < 4)
                    widths.words(c, shared[size_t(caption->second)], true);
            }
        } else {
            textCell(row3, 3, c, style, vitamins[size_t(c - 14)].second + ", мг");
        }
    }
    // The products in book order.
    sqlite3_prepare_v2(h,
                       "SELECT p.id, pg.id, pg.pname, p.pname, e.ename, p.schif, p.protein, p.fat, p.carbohyd, p.calories, p.time_storage, "
                       "p.time_period, p.rule_okr, p.procne, p.trueLak FROM products p LEFT JOIN product_group pg ON pg.id=p.id_product_group "
                       "LEFT JOIN ed_izmer e ON e.id=p.id_ed_izmer ORDER BY pg.pname, pg.id, p.pname",
                       -1, &st, nullptr);
    std::vector<std::pair<int, int>> groups;   // first and last row of each group
    long long previous = -1;
    int count = 0;
    std::map<std::tuple<int, int, int>, int> rowStyles;   // (column, top, bottom) -> format
    const auto styleOf = [&](int r, int c) {
        const int first = r == 4, last = r == lastRow;
        const auto known = rowStyles.find({c, first, last});
        if (known != rowStyles.end())
            return known->second;
        Look look;
        if (c == 1) {
            look.rotation = 90;
            look.horizontal = look.vertical = "center";
        }
        look.wrap = c == 3 || c == 5;
        look.numFmt = c >= 6 && c <= 8 ? 164 : c == 9 ? 1 : c == 12 ? 165 : 0;
        const int made = styles.index(framed(look, r, c, 4, lastRow));
        rowStyles.emplace(std::make_tuple(c, first, last), made);
        return made;
    };
    const auto figure = [&](pugi::xml_node row, int r, int c, int i) {
        if (sqlite3_column_type(st, i) == SQLITE_NULL)
            cell(row, r, c, styleOf(r, c));
        else {
            // A cell holds its figure to the digits its format shows.
            const int digits = c >= 6 && c <= 8 ? 1 : c == 9 ? 0 : 2;
            const double value = figureToDecimals(sqlite3_column_double(st, i), digits);
            numberCell(row, r, c, styleOf(r, c), value);
            widths.figure(c, value, digits);
        }
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++count;
        const int r = count + 3;
        pugi::xml_node row = newRow(r);
        const long long group = sqlite3_column_int64(st, 1);
        if (count == 1 || group != previous) {
            previous = group;
            groups.emplace_back(r, r);
            textCell(row, r, 1, styleOf(r, 1), text(st, 2));
        } else {
            groups.back().second = r;
            cell(row, r, 1, styleOf(r, 1));
        }
        numberCell(row, r, 2, styleOf(r, 2), count);
        widths.figure(2, count, -1);
        const std::string name = text(st, 3), code = text(st, 5);
        textCell(row, r, 3, styleOf(r, 3), name);
        widths.words(3, name, false);
        textCell(row, r, 4, styleOf(r, 4), text(st, 4));
        textCell(row, r, 5, styleOf(r, 5), code);
        widths.words(5, code, false);
        for (int i = 6; i <= 9; ++i)
            figure(row, r, i, i);
        const int period = sqlite3_column_int(st, 11), rule = sqlite3_column_int(st, 12);
        textCell(row, r, 10, styleOf(r, 10), text(st, 10) + " " + (period >= 1 && period <= 5 ? kPeriods[period] : ""));
        textCell(row, r, 11, styleOf(r, 11), rule >= 1 && rule <= 4 ? kRules[rule] : "");
        figure(row, r, 12, 13);
        textCell(row, r, 13, styleOf(r, 13), sqlite3_column_int(st, 14) ? "Да" : "Нет");
        const long long product = sqlite3_column_int64(st, 0);
        for (size_t v = 0; v < vitamins.size(); ++v) {
            const auto found = contents.find({product, vitamins[v].first});
            const int c = 14 + static_cast<int>(v);
            const double value = found == contents.end() ? 0 : found->second;
            numberCell(row, r, c, styleOf(r, c), value);
            widths.figure(c, value, -1);
        }
    }
    sqlite3_finalize(st);
    widths.fit();
    for (int from = 1; from <= lastCol;) {
        int to = from;
        while (to < lastCol && widths.width(to + 1) == widths.width(from))
            ++to;
        pugi::xml_node c = cols.append_child("col");
        c.append_attribute("min").set_value(from);
        c.append_attribute("max").set_value(to);
        c.append_attribute("width").set_value(widths.width(from));
        c.append_attribute("customWidth").set_value(1);
        from = to + 1;
    }
    pugi::xml_node merges = ws.append_child("mergeCells");
    for (const auto& [first, last] : groups)
        if (last > first)
            merges.append_child("mergeCell").append_attribute("ref").set_value((cellName(first, 1) + ":" + cellName(last, 1)).c_str());
    merges.append_child("mergeCell").append_attribute("ref").set_value(("A1:" + cellName(1, lastCol)).c_str());
    merges.prepend_attribute("count").set_value(std::distance(merges.begin(), merges.end()));
    pugi::xml_node margins = ws.append_child("pageMargins");
    for (const auto& [side, inches] : {std::pair{"left", 0.2}, {"right", 0.2}, {"top", 0.75}, {"bottom", 0.75}, {"header", 0.3}, {"footer", 0.3}})
        margins.append_attribute(side).set_value(inches);
    pugi::xml_node setup = ws.append_child("pageSetup");
    setup.append_attribute("paperSize").set_value(9);
    setup.append_attribute("scale").set_value(100);
    setup.append_attribute("orientation").set_value("landscape");
    setup.append_attribute("fitToWidth").set_value(1);
    setup.append_attribute("fitToHeight").set_value(0);
    ws.append_child("headerFooter").append_child("oddFooter").text().set("&CЛист &P из &N");
    StringWriter sheetXml;
    doc.save(sheetXml, "", pugi::format_raw);
    part("xl/worksheets/sheet1.xml") = std::move(sheetXml.out);
    part("xl/styles.xml") = styles.xml();
    // The shared texts.
    {
        pugi::xml_document sst;
        pugi::xml_node root = sst.append_child("sst");
        root.append_attribute("xmlns").set_value("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
        root.append_attribute("count").set_value(shared.size());
        root.append_attribute("uniqueCount").set_value(shared.size());
        for (const std::string& t : shared) {
            pugi::xml_node tn = root.append_child("si").append_child("t");
            tn.append_attribute("xml:space").set_value("preserve");
            tn.text().set(t.c_str());
        }
        StringWriter w;
        sst.save(w, "", pugi::format_raw);
        part("xl/sharedStrings.xml") = std::move(w.out);
    }
    // Every page repeats the captions and each product's number and name.
    {
        pugi::xml_document book;
        std::string& xml = part("xl/workbook.xml");
        book.load_buffer(xml.data(), xml.size());
        pugi::xml_node root = book.document_element();
        const std::string sheetName = root.child("sheets").child("sheet").attribute("name").value();
        pugi::xml_node names = root.child("definedNames");
        if (!names)
            names = root.insert_child_after("definedNames", root.child("sheets"));
        pugi::xml_node titles = names.find_child_by_attribute("definedName", "name", "_xlnm.Print_Titles");
        if (!titles) {
            titles = names.append_child("definedName");
            titles.append_attribute("name").set_value("_xlnm.Print_Titles");
            titles.append_attribute("localSheetId").set_value(0);
        }
        titles.text().set((sheetName + "!$B:$C," + sheetName + "!$3:$3").c_str());
        StringWriter w;
        book.save(w, "", pugi::format_raw);
        xml = std::move(w.out);
    }
    int code = 0;
    zip_t* z = zip_open(out.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    for (const auto& [name, bytes] : parts) {
        zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, ZipArchive::kCompressionLevel);
    }
    zip_close(z);
}

// Both books read back: the same cells, merged areas, formats, widths, heights and paper layout.
bool sameBooks()
{
    const QString folder = QFileInfo(g_path).absolutePath();
    const QString layerPath = folder + QStringLiteral("/check-layer.xlsx"), rawPath = folder + QStringLiteral("/check-raw.xlsx");
    layerBook(layerPath);
    sqlite3* h = bench::RawOpen(g_rawPath, SQLITE_OPEN_READONLY);
    if (!h)
        return bench::Agree("ProductBook", false, "the raw side's file does not open");
    writeRaw(h, g_template, rawPath);
    sqlite3_close(h);
    auto layer = Workbook::open(layerPath), raw = Workbook::open(rawPath);
    if (!layer || !raw)
        return bench::Agree("ProductBook", false, "a book does not read");
    const bool cells = bench::SameSheets("ProductBook", *layer->activeSheet(), *raw->activeSheet());
    return bench::SameLayout("ProductBook", *layer, *raw) && cells;
}

bool prepare(const QString& path)
{
    g_path = path;
    g_template = PrintTemplatePath(QStringLiteral("Справочник Продукты (шаблон) все.xlsx"));
    if (!QFileInfo::exists(g_template) || !OpenAndVerifyDatabase(g_path, true) || !OpenAndVerifyDatabase(g_path, false))
        return false;
    appState().currentDatabase = db::Database::open(g_path, true);
    db::Database& d = database();
    d.beginTrans();
    d.execute(QStringLiteral("delete from vitamin"));
    d.execute(QStringLiteral("delete from products"));
    for (int v = 0; v < Vitamins; ++v)
        d.execute(QStringLiteral("insert into vitamin (id, vname, shname, ispCard) values (%1, \"Витамин %1\", \"V%1\", -1)").arg(v + 1));
    for (int g = 0; g < Groups; ++g)
        d.execute(QStringLiteral("insert into product_group (id, pname) values (%1, \"Группа %1\")").arg(1000 + g));
    for (int p = 0; p < Products; ++p) {
        d.execute(QStringLiteral("insert into products (id, pname, id_ed_izmer, id_product_group, schif, protein, fat, carbohyd, calories, "
                                 "time_storage, time_period, rule_okr, procne, plpris, trueVit, trueLak) values (%1, \"Продукт %1\", 1, %2, "
                                 "\"%3\", 2.5, 3.25, 4.5, 58, 2, 2, 3, 5, 80.5, 0, -1)")
                      .arg(p + 1)
                      .arg(1000 + p % Groups)
                      .arg(100000 + p));
        for (int v = 0; v < Vitamins; v += 2)
            d.execute(QStringLiteral("insert into vitamin_quantity (id_product, id_vitamin, quantity) values (%1, %2, %3)")
                          .arg(p + 1)
                          .arg(v + 1)
                          .arg(0.25 * (v + 1)));
    }
    d.commitTrans();
    // The raw side reads a copy of the file: the program's connection holds its own locked.
    g_rawPath = g_path + QStringLiteral(".raw");
    d.backupTo(g_rawPath);
    return sameBooks();
}

// A book is a tenth of a second or more of CPU time: one a run is work enough for the clock. Each
// side's run saves a book on its connection, open the whole time; the first book after an opening is
// timed apart, each side's file opened afresh (for the program, the statement translations of its
// earlier connections forgotten) and one book saved, the sides in turn. The book within 3 of the raw
// side's; the first within 1.5 (it took 1.10 to 1.21 of the raw side's in seven runs on a busy
// machine: the book's queries are few, its cells many).
constexpr int BookRuns = 15;
constexpr int BookOpenings = 11;

bool bookInTurn()
{
    const QString folder = QFileInfo(g_path).absolutePath();
    const QString layerOut = folder + QStringLiteral("/layer.xlsx"), rawOut = folder + QStringLiteral("/raw.xlsx");
    sqlite3* h = bench::RawOpen(g_rawPath, SQLITE_OPEN_READONLY);
    if (!h)
        return false;
    const auto [layer, raw] = bench::TimeInTurn(bench::RepeatedSide("ProductBook_Layer", 1, [&] { layerBook(layerOut); },
                                                             [] {
                                                                 appState().currentDatabase.reset();
                                                                 db::forgetSharedTranslations();
                                                                 appState().currentDatabase = db::Database::open(g_path, true);
                                                             }),
                                                bench::RepeatedSide("ProductBook_Raw", 1, [&] { writeRaw(h, g_template, rawOut); },
                                                             [&] {
                                                                 sqlite3_close(h);
                                                                 h = bench::RawOpen(g_rawPath, SQLITE_OPEN_READONLY);
                                                             }),
                                                BookRuns, BookOpenings);
    sqlite3_close(h);
    return bench::PrintGrowth("ProductBook", layer, raw, 3, "one book saved", 1.5);
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarkProgram(argc, argv,
                                      {[](const QString& home) { return prepare(home + QStringLiteral("/revoded.db")); },
                                       [] { return bookInTurn() ? bench::Outcome::GoalsMet : bench::Outcome::GoalMissed; },
                                       [] { appState().currentDatabase.reset(); }});
}
