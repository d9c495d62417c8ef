#include "platform/sheet/SheetStyles.h"
#include "platform/xml/OoxmlParts.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char kDefaultStyles[] =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"10\"/><name val=\"Arial\"/><family val=\"2\"/><charset val=\"204\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

// The built-in number formats a file may name by number only.
QString builtinFormat(int id)
{
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?" "?/??");
    case 14: return QStringLiteral("dd.mm.yyyy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("dd.mm.yyyy h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mmss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return QStringLiteral("General");
    }
}

const char* alignName(HAlign a)
{
    switch (a) {
    case HAlign::Left: return "left";
    case HAlign::Center: return "center";
    case HAlign::Right: return "right";
    case HAlign::General: return nullptr;
    }
    return nullptr;
}

const char* alignName(VAlign a)
{
    switch (a) {
    case VAlign::Top: return "top";
    case VAlign::Center: return "center";
    case VAlign::Bottom: return nullptr;
    }
    return nullptr;
}

std::string keyOf(pugi::xml_node n)
{
    const QByteArray b = ooxml::nodeText(n);
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// The element's child, made when missing; `before` names children that must follow it.
pugi::xml_node ensureChild(pugi::xml_node parent, const char* local, std::initializer_list<const char*> before)
{
    if (pugi::xml_node c = ooxml::child(parent, local))
        return c;
    const QByteArray name = ooxml::prefixOf(parent) + local;
    for (const char* b : before) {
        if (pugi::xml_node next = ooxml::child(parent, b))
            return parent.insert_child_before(name.constData(), next);
    }
    return parent.append_child(name.constData());
}

void setBoolAttr(pugi::xml_node n, const char* name, bool on)
{
    if (on) {
        (n.attribute(name) ? n.attribute(name) : n.append_attribute(name)).set_value("1");
    } else {
        n.remove_attribute(name);
    }
}

} // namespace

QString BorderChange::key() const
{
    auto part = [](const std::optional<QString>& e) { return e ? *e : QStringLiteral("="); };
    return QStringLiteral("B%1|%2|%3|%4|%5").arg(part(left), part(right), part(top), part(bottom)).arg(clearDiagonals);
}

SheetStyles::SheetStyles() : m_doc(std::make_unique<pugi::xml_document>()) {}
SheetStyles::~SheetStyles() = default;

bool SheetStyles::load(const QByteArray& xml)
{
    m_doc->reset();
    if (!ooxml::load(*m_doc, xml) || !ooxml::is(m_doc->document_element(), "styleSheet"))
        return false;
    index();
    m_changed = false;
    return true;
}

void SheetStyles::createDefault()
{
    load(QByteArray(kDefaultStyles));
    m_changed = true;
}

void SheetStyles::index()
{
    pugi::xml_node root = m_doc->document_element();
    m_fonts = ensureChild(root, "fonts", {"fills", "borders", "cellStyleXfs", "cellXfs"});
    if (!ooxml::child(m_fonts, "font")) {
        pugi::xml_node f = m_fonts.append_child((ooxml::prefixOf(root) + "font").constData());
        f.append_child((ooxml::prefixOf(root) + "sz").constData()).append_attribute("val").set_value("10");
        f.append_child((ooxml::prefixOf(root) + "name").constData()).append_attribute("val").set_value("Arial");
    }
    m_borders = ensureChild(root, "borders", {"cellStyleXfs", "cellXfs"});
    if (!ooxml::child(m_borders, "border"))
        m_borders.append_child((ooxml::prefixOf(root) + "border").constData());
    m_cellXfs = ensureChild(root, "cellXfs", {"cellStyles", "dxfs", "tableStyles", "colors", "extLst"});
    if (!ooxml::child(m_cellXfs, "xf"))
        m_cellXfs.append_child((ooxml::prefixOf(root) + "xf").constData());
    m_numFmts = ooxml::child(root, "numFmts");
    m_fontList.clear();
    m_borderList.clear();
    m_xfs.clear();
    m_fontIndex.clear();
    m_borderIndex.clear();
    m_xfIndex.clear();
    m_customFormats.clear();
    m_derived.clear();
    m_sizeDerived.clear();
    m_simpleDerived.clear();
    m_formatDerived.clear();
    m_figureDigits.clear();
    for (pugi::xml_node f = ooxml::child(m_fonts, "font"); f; f = ooxml::nextSibling(f, "font")) {
        m_fontIndex.emplace(keyOf(f), static_cast<int>(m_fontList.size()));
        m_fontList.push_back(f);
    }
    for (pugi::xml_node b = ooxml::child(m_borders, "border"); b; b = ooxml::nextSibling(b, "border")) {
        m_borderIndex.emplace(keyOf(b), static_cast<int>(m_borderList.size()));
        m_borderList.push_back(b);
    }
    for (pugi::xml_node x = ooxml::child(m_cellXfs, "xf"); x; x = ooxml::nextSibling(x, "xf")) {
        m_xfIndex.emplace(keyOf(x), static_cast<int>(m_xfs.size()));
        m_xfs.push_back(x);
    }
    for (pugi::xml_node n = ooxml::child(m_numFmts, "numFmt"); n; n = ooxml::nextSibling(n, "numFmt"))
        m_customFormats.insert(n.attribute("numFmtId").as_int(), QString::fromUtf8(n.attribute("formatCode").value()));
}

QByteArray SheetStyles::save() const
{
    auto setCount = [](pugi::xml_node list, size_t n) {
        if (list)
            (list.attribute("count") ? list.attribute("count") : list.append_attribute("count")).set_value(n);
    };
    setCount(m_fonts, m_fontList.size());
    setCount(m_borders, m_borderList.size());
    setCount(m_cellXfs, m_xfs.size());
    setCount(m_numFmts, static_cast<size_t>(m_customFormats.size()));
    return ooxml::save(*m_doc);
}

pugi::xml_node SheetStyles::fontOf(int xf) const
{
    if (xf < 0 || xf >= count())
        xf = 0;
    const int id = m_xfs[static_cast<size_t>(xf)].attribute("fontId").as_int();
    return id >= 0 && id < static_cast<int>(m_fontList.size()) ? m_fontList[static_cast<size_t>(id)] : m_fontList[0];
}

QString SheetStyles::numberFormat(int xf) const
{
    if (xf < 0 || xf >= count())
        return builtinFormat(0);
    const int id = m_xfs[static_cast<size_t>(xf)].attribute("numFmtId").as_int();
    return m_customFormats.contains(id) ? m_customFormats.value(id) : builtinFormat(id);
}

bool SheetStyles::isDateCode(const QString& code)
{
    // Quoted texts, escaped characters and bracketed colours or conditions say nothing of dates.
    static const QRegularExpression noise(QStringLiteral("\"[^\"]*\"|\\\\.|\\[[^\\]]*\\]"));
    QString plain = code;
    plain.remove(noise);
    if (plain.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return false;
    for (QChar ch : plain) {
        const QChar l = ch.toLower();
        if (l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u's' || l == u'д' || l == u'г' || l == u'м')
            return true;
    }
    return false;
}

bool SheetStyles::isDateFormat(int xf) const
{
    if (xf < 0 || xf >= count())
        return false;
    const int id = m_xfs[static_cast<size_t>(xf)].attribute("numFmtId").as_int();
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47))
        return true;
    return m_customFormats.contains(id) && isDateCode(m_customFormats.value(id));
}

int SheetStyles::fixedDecimals(int xf) const
{
    const QString code = numberFormat(xf).section(QLatin1Char(';'), 0, 0);
    if (code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 || code == QLatin1String("@"))
        return -1;
    const qsizetype dot = code.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return code.contains(QLatin1Char('0')) || code.contains(QLatin1Char('#')) ? 0 : -1;
    int n = 0;
    for (qsizetype i = dot + 1; i < code.size() && (code.at(i) == u'0' || code.at(i) == u'#'); ++i)
        ++n;
    return n;
}

int SheetStyles::figureDigits(int xf) const
{
    if (xf < 0 || xf >= count())
        xf = 0;
    if (m_figureDigits.size() < m_xfs.size())
        m_figureDigits.resize(m_xfs.size(), kUnknownFigure);
    signed char& known = m_figureDigits[static_cast<size_t>(xf)];
    if (known != kUnknownFigure)
        return known;
    // Quoted texts, escaped characters and bracketed colours or conditions are not digits.
    static const QRegularExpression noise(QStringLiteral("\"[^\"]*\"|\\\\.|\\[[^\\]]*\\]"));
    QString plain = numberFormat(xf).section(QLatin1Char(';'), 0, 0);
    plain.remove(noise);
    int digits = fixedDecimals(xf);
    if (isDateFormat(xf))
        digits = kAnyFigure;
    else if (digits < 0)
        digits = kGeneralFigure;
    else if (plain.contains(QLatin1Char('E'), Qt::CaseInsensitive))
        digits = kAnyFigure;
    else if (plain.contains(QLatin1Char('%')))
        digits += 2;
    known = static_cast<signed char>(std::min(digits, 15));
    return known;
}

CellFormat SheetStyles::format(int xf) const
{
    CellFormat f;
    if (xf < 0 || xf >= count())
        xf = 0;
    const pugi::xml_node x = m_xfs[static_cast<size_t>(xf)];
    f.numberFormat = numberFormat(xf);
    const pugi::xml_node font = fontOf(xf);
    f.fontName = QString::fromUtf8(ooxml::child(font, "name").attribute("val").value());
    f.fontSize = ooxml::child(font, "sz").attribute("val").as_double();
    const pugi::xml_node b = ooxml::child(font, "b");
    f.bold = b && b.attribute("val").as_bool(true);
    const pugi::xml_node al = ooxml::child(x, "alignment");
    const QString h = QString::fromUtf8(al.attribute("horizontal").value());
    f.horizontal = h == QLatin1String("center") || h == QLatin1String("centerContinuous") ? HAlign::Center
        : h == QLatin1String("left")                                                    ? HAlign::Left
        : h == QLatin1String("right")                                                   ? HAlign::Right
                                                                                        : HAlign::General;
    const QString v = QString::fromUtf8(al.attribute("vertical").value());
    f.vertical = v == QLatin1String("top") ? VAlign::Top : v == QLatin1String("center") ? VAlign::Center : VAlign::Bottom;
    f.rotation = al.attribute("textRotation").as_int();
    f.wrap = al.attribute("wrapText").as_bool();
    f.quotePrefix = x.attribute("quotePrefix").as_bool();
    const int borderId = x.attribute("borderId").as_int();
    if (borderId >= 0 && borderId < static_cast<int>(m_borderList.size())) {
        const pugi::xml_node border = m_borderList[static_cast<size_t>(borderId)];
        auto edge = [&](const char* name) { return QString::fromUtf8(ooxml::child(border, name).attribute("style").value()); };
        f.left = edge("left");
        f.right = edge("right");
        f.top = edge("top");
        f.bottom = edge("bottom");
        f.diagonal = (border.attribute("diagonalUp").as_bool() || border.attribute("diagonalDown").as_bool())
            && !edge("diagonal").isEmpty();
    }
    return f;
}

QString SheetStyles::defaultFontName() const
{
    const QString name = QString::fromUtf8(ooxml::child(m_fontList[0], "name").attribute("val").value());
    return name.isEmpty() ? QStringLiteral("Arial") : name;
}

double SheetStyles::defaultFontSize() const
{
    const double size = ooxml::child(m_fontList[0], "sz").attribute("val").as_double();
    return size > 0 ? size : 10;
}

template <typename F> int SheetStyles::memoized(int xf, char property, int value, F make)
{
    if (xf < 0 || xf >= count())
        xf = 0;
    const auto key = std::make_tuple(xf, property, value);
    if (const auto it = m_simpleDerived.find(key); it != m_simpleDerived.end())
        return it->second;
    const int result = make(xf);
    m_simpleDerived.emplace(key, result);
    return result;
}

int SheetStyles::derive(int xf, const QString& key, const std::function<void(pugi::xml_node)>& edit)
{
    if (xf < 0 || xf >= count())
        xf = 0;
    const QString memo = QString::number(xf) + QLatin1Char('|') + key;
    if (const auto it = m_derived.constFind(memo); it != m_derived.constEnd())
        return it.value();
    pugi::xml_document scratch;
    pugi::xml_node copy = scratch.append_copy(m_xfs[static_cast<size_t>(xf)]);
    edit(copy);
    const std::string k = keyOf(copy);
    int result;
    if (const auto it = m_xfIndex.find(k); it != m_xfIndex.end()) {
        result = it->second;
    } else {
        result = static_cast<int>(m_xfs.size());
        m_xfs.push_back(m_cellXfs.append_copy(copy));
        m_xfIndex.emplace(k, result);
        m_changed = true;
    }
    m_derived.insert(memo, result);
    return result;
}

int SheetStyles::internFont(pugi::xml_node font)
{
    const std::string k = keyOf(font);
    if (const auto it = m_fontIndex.find(k); it != m_fontIndex.end())
        return it->second;
    const int id = static_cast<int>(m_fontList.size());
    m_fontList.push_back(m_fonts.append_copy(font));
    m_fontIndex.emplace(k, id);
    m_changed = true;
    return id;
}

int SheetStyles::internBorder(pugi::xml_node border)
{
    const std::string k = keyOf(border);
    if (const auto it = m_borderIndex.find(k); it != m_borderIndex.end())
        return it->second;
    const int id = static_cast<int>(m_borderList.size());
    m_borderList.push_back(m_borders.append_copy(border));
    m_borderIndex.emplace(k, id);
    m_changed = true;
    return id;
}

int SheetStyles::numberFormatId(const QString& code)
{
    for (int id : {0, 1, 2, 3, 4, 9, 10, 49}) {
        if (builtinFormat(id) == code)
            return id;
    }
    for (auto it = m_customFormats.constBegin(); it != m_customFormats.constEnd(); ++it) {
        if (it.value() == code)
            return it.key();
    }
    int id = 164;
    for (auto it = m_customFormats.constBegin(); it != m_customFormats.constEnd(); ++it)
        id = std::max(id, it.key() + 1);
    pugi::xml_node root = m_doc->document_element();
    if (!m_numFmts) {
        const QByteArray name = ooxml::prefixOf(root) + "numFmts";
        m_numFmts = root.prepend_child(name.constData());
    }
    pugi::xml_node n = m_numFmts.append_child((ooxml::prefixOf(root) + "numFmt").constData());
    n.append_attribute("numFmtId").set_value(id);
    n.append_attribute("formatCode").set_value(code.toUtf8().constData());
    m_customFormats.insert(id, code);
    m_changed = true;
    return id;
}

int SheetStyles::withNumberFormat(int xf, const QString& code)
{
    if (xf < 0 || xf >= count())
        xf = 0;
    const std::pair<int, QString> memo(xf, code);
    if (const auto it = m_formatDerived.constFind(memo); it != m_formatDerived.constEnd())
        return it.value();
    const int id = numberFormatId(code);
    return m_formatDerived[memo] = derive(xf, QStringLiteral("N") + code, [&](pugi::xml_node x) {
        (x.attribute("numFmtId") ? x.attribute("numFmtId") : x.append_attribute("numFmtId")).set_value(id);
        setBoolAttr(x, "applyNumberFormat", true);
    });
}

namespace {
void setFont(pugi::xml_node x, int fontId)
{
    (x.attribute("fontId") ? x.attribute("fontId") : x.append_attribute("fontId")).set_value(fontId);
    setBoolAttr(x, "applyFont", true);
}

pugi::xml_node alignmentOf(pugi::xml_node x)
{
    if (pugi::xml_node a = ooxml::child(x, "alignment"))
        return a;
    const QByteArray name = ooxml::prefixOf(x) + "alignment";
    pugi::xml_node a = x.first_child() ? x.insert_child_before(name.constData(), x.first_child()) : x.append_child(name.constData());
    setBoolAttr(x, "applyAlignment", true);
    return a;
}

void setAlignAttr(pugi::xml_node x, const char* name, const char* value)
{
    pugi::xml_node a = alignmentOf(x);
    setBoolAttr(x, "applyAlignment", true);
    if (value)
        (a.attribute(name) ? a.attribute(name) : a.append_attribute(name)).set_value(value);
    else
        a.remove_attribute(name);
}
} // namespace

int SheetStyles::withFontSize(int xf, double points)
{
    if (xf < 0 || xf >= count())
        xf = 0;
    const std::pair<int, double> memo(xf, points);
    if (const auto it = m_sizeDerived.find(memo); it != m_sizeDerived.end())
        return it->second;
    const pugi::xml_node font = fontOf(xf);
    return m_sizeDerived[memo] = derive(xf, QStringLiteral("S%1").arg(points), [&](pugi::xml_node x) {
        pugi::xml_document scratch;
        pugi::xml_node f = scratch.append_copy(font);
        pugi::xml_node sz = ensureChild(f, "sz", {"color", "name", "family", "charset", "scheme"});
        (sz.attribute("val") ? sz.attribute("val") : sz.append_attribute("val")).set_value(points);
        setFont(x, internFont(f));
    });
}

int SheetStyles::withBold(int xf, bool bold)
{
    return memoized(xf, 'W', bold ? 1 : 0, [&](int base) {
        const pugi::xml_node font = fontOf(base);
        return derive(base, QStringLiteral("W%1").arg(bold), [&](pugi::xml_node x) {
            pugi::xml_document scratch;
            pugi::xml_node f = scratch.append_copy(font);
            while (pugi::xml_node b = ooxml::child(f, "b"))
                f.remove_child(b);
            if (bold)
                f.prepend_child((ooxml::prefixOf(f) + "b").constData());
            setFont(x, internFont(f));
        });
    });
}

int SheetStyles::withHorizontal(int xf, HAlign a)
{
    return memoized(xf, 'H', static_cast<int>(a), [&](int base) {
        return derive(base, QStringLiteral("H%1").arg(static_cast<int>(a)), [&](pugi::xml_node x) { setAlignAttr(x, "horizontal", alignName(a)); });
    });
}

int SheetStyles::withVertical(int xf, VAlign a)
{
    return memoized(xf, 'V', static_cast<int>(a), [&](int base) {
        return derive(base, QStringLiteral("V%1").arg(static_cast<int>(a)), [&](pugi::xml_node x) { setAlignAttr(x, "vertical", alignName(a)); });
    });
}

int SheetStyles::withRotation(int xf, int degrees)
{
    return memoized(xf, 'R', degrees, [&](int base) {
        const QByteArray value = QByteArray::number(degrees);
        return derive(base, QStringLiteral("R%1").arg(degrees), [&](pugi::xml_node x) {
            setAlignAttr(x, "textRotation", degrees == 0 ? nullptr : value.constData());
        });
    });
}

int SheetStyles::withWrap(int xf, bool wrap)
{
    return memoized(xf, 'P', wrap ? 1 : 0, [&](int base) {
        return derive(base, QStringLiteral("P%1").arg(wrap), [&](pugi::xml_node x) { setAlignAttr(x, "wrapText", wrap ? "1" : nullptr); });
    });
}

int SheetStyles::withQuotePrefix(int xf, bool on)
{
    return memoized(xf, 'Q', on ? 1 : 0, [&](int base) {
        return derive(base, QStringLiteral("Q%1").arg(on), [&](pugi::xml_node x) { setBoolAttr(x, "quotePrefix", on); });
    });
}

int SheetStyles::withBorders(int xf, const BorderChange& change)
{
    if (xf < 0 || xf >= count())
        xf = 0;
    const int oldId = m_xfs[static_cast<size_t>(xf)].attribute("borderId").as_int();
    const pugi::xml_node old = oldId >= 0 && oldId < static_cast<int>(m_borderList.size())
        ? m_borderList[static_cast<size_t>(oldId)]
        : m_borderList[0];
    return derive(xf, change.key(), [&](pugi::xml_node x) {
        pugi::xml_document scratch;
        const QByteArray prefix = ooxml::prefixOf(old);
        pugi::xml_node b = scratch.append_child((prefix + "border").constData());
        for (pugi::xml_attribute a = old.first_attribute(); a; a = a.next_attribute()) {
            if (!change.clearDiagonals || (std::strcmp(a.name(), "diagonalUp") != 0 && std::strcmp(a.name(), "diagonalDown") != 0))
                b.append_attribute(a.name()).set_value(a.value());
        }
        auto edge = [&](const char* name, const std::optional<QString>& style) {
            pugi::xml_node existing = ooxml::child(old, name);
            if (!style) {
                if (existing)
                    b.append_copy(existing);
                else
                    b.append_child((prefix + name).constData());
                return;
            }
            pugi::xml_node e = b.append_child((prefix + name).constData());
            if (!style->isEmpty()) {
                e.append_attribute("style").set_value(style->toUtf8().constData());
                e.append_child((prefix + "color").constData()).append_attribute("auto").set_value("1");
            }
        };
        for (const char* lead : {"start", "end"}) {
            if (pugi::xml_node e = ooxml::child(old, lead))
                b.append_copy(e);
        }
        edge("left", change.left);
        edge("right", change.right);
        edge("top", change.top);
        edge("bottom", change.bottom);
        if (change.clearDiagonals)
            b.append_child((prefix + "diagonal").constData());
        else
            edge("diagonal", std::nullopt);
        for (const char* tail : {"vertical", "horizontal"}) {
            if (pugi::xml_node e = ooxml::child(old, tail))
                b.append_copy(e);
        }
        const int id = internBorder(b);
        (x.attribute("borderId") ? x.attribute("borderId") : x.append_attribute("borderId")).set_value(id);
        setBoolAttr(x, "applyBorder", true);
    });
}
