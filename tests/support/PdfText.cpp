#include "support/PdfText.h"

#include <QFile>
#include <QHash>
#include <QPointF>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <zlib.h>

namespace {

struct PdfObject {
    QByteArray dict;
    QByteArray stream;  // decoded
};

QByteArray inflate(const QByteArray& data)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    QByteArray out;
    char buffer[65536];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = static_cast<uInt>(data.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - z.avail_out));
    }
    inflateEnd(&z);
    return out;
}

QHash<int, PdfObject> readObjects(const QByteArray& file)
{
    QHash<int, PdfObject> objects;
    static const QRegularExpression start(QStringLiteral("(\\d+) 0 obj"));
    qsizetype pos = 0;
    const QString latin = QString::fromLatin1(file);
    auto it = start.globalMatch(latin);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.capturedStart() < pos)
            continue;
        const int number = m.captured(1).toInt();
        const qsizetype bodyStart = m.capturedEnd();
        const qsizetype end = file.indexOf("endobj", bodyStart);
        if (end < 0)
            break;
        PdfObject o;
        const qsizetype streamAt = file.indexOf("stream", bodyStart);
        if (streamAt >= 0 && streamAt < end) {
            o.dict = file.mid(bodyStart, streamAt - bodyStart);
            qsizetype dataStart = streamAt + 6;
            if (file[dataStart] == '\r')
                ++dataStart;
            if (file[dataStart] == '\n')
                ++dataStart;
            const qsizetype dataEnd = file.lastIndexOf("endstream", end);
            QByteArray raw = file.mid(dataStart, dataEnd - dataStart);
            o.stream = o.dict.contains("/FlateDecode") ? inflate(raw) : raw;
        } else {
            o.dict = file.mid(bodyStart, end - bodyStart);
        }
        objects.insert(number, o);
        pos = end;
    }
    return objects;
}

int reference(const QByteArray& dict, const QByteArray& key)
{
    static const QRegularExpression ref(QStringLiteral("^\\s*(\\d+) 0 R"));
    const qsizetype at = dict.indexOf(key);
    if (at < 0)
        return 0;
    const auto m = ref.match(QString::fromLatin1(dict.mid(at + key.size(), 40)));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The body of a "<< … >>" that follows `key` in `dict`, or of the object it refers to.
QByteArray subDictionary(const QByteArray& dict, const QByteArray& key, const QHash<int, PdfObject>& objects)
{
    const qsizetype at = dict.indexOf(key);
    if (at < 0)
        return {};
    if (const int r = reference(dict, key))
        return objects.value(r).dict;
    const qsizetype open = dict.indexOf("<<", at);
    if (open < 0)
        return {};
    int depth = 0;
    for (qsizetype i = open; i + 1 < dict.size(); ++i) {
        if (dict[i] == '<' && dict[i + 1] == '<') {
            ++depth;
            ++i;
        } else if (dict[i] == '>' && dict[i + 1] == '>') {
            if (--depth == 0)
                return dict.mid(open, i + 2 - open);
            ++i;
        }
    }
    return {};
}

struct UnicodeMap {
    int codeBytes = 1;
    QHash<uint, QString> codes;
};

QString utf16Hex(const QByteArray& hex)
{
    QString s;
    for (qsizetype i = 0; i + 3 < hex.size(); i += 4)
        s.append(QChar(static_cast<char16_t>(hex.mid(i, 4).toUInt(nullptr, 16))));
    return s;
}

UnicodeMap readCMap(const QByteArray& text)
{
    UnicodeMap map;
    static const QRegularExpression space(QStringLiteral("begincodespacerange\\s*<([0-9A-Fa-f]+)>"));
    if (const auto m = space.match(QString::fromLatin1(text)); m.hasMatch())
        map.codeBytes = static_cast<int>(m.captured(1).size() / 2);
    static const QRegularExpression chars(QStringLiteral("beginbfchar(.*?)endbfchar"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression pair(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    static const QRegularExpression ranges(QStringLiteral("beginbfrange(.*?)endbfrange"), QRegularExpression::DotMatchesEverythingOption);
    const QString latin = QString::fromLatin1(text);
    for (auto b = chars.globalMatch(latin); b.hasNext();)
        for (auto p = pair.globalMatch(b.next().captured(1)); p.hasNext();) {
            const auto m = p.next();
            map.codes.insert(m.captured(1).toUInt(nullptr, 16), utf16Hex(m.captured(2).toLatin1()));
        }
    // A range maps its codes either to consecutive characters from one start ("<a> <b> <u>") or to
    // the characters of a list, one per code ("<a> <b> [<u1> <u2> ...]", as Qt's PDF writer has it).
    static const QRegularExpression rangeItem(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(?:<([0-9A-Fa-f]+)>|\\[([^\\]]*)\\])"));
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    for (auto b = ranges.globalMatch(latin); b.hasNext();)
        for (auto p = rangeItem.globalMatch(b.next().captured(1)); p.hasNext();) {
            const auto m = p.next();
            const uint first = m.captured(1).toUInt(nullptr, 16), last = m.captured(2).toUInt(nullptr, 16);
            if (m.capturedLength(3) > 0) {
                const uint target = m.captured(3).toUInt(nullptr, 16);
                for (uint c = first; c <= last && c - first < 65536; ++c)
                    map.codes.insert(c, QString(QChar(static_cast<char16_t>(target + (c - first)))));
            } else {
                uint c = first;
                for (auto h = hex.globalMatch(m.captured(4)); h.hasNext() && c <= last; ++c)
                    map.codes.insert(c, utf16Hex(h.next().captured(1).toLatin1()));
            }
        }
    return map;
}

// A content stream's tokens: numbers, names, strings (as their bytes) and operators.
struct Token {
    enum Kind { Number, Name, String, ArrayStart, ArrayEnd, Operator } kind;
    QByteArray text;
    double number = 0;
};

QList<Token> tokenize(const QByteArray& s)
{
    QList<Token> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto isDelimiter = [](char c) { return std::isspace(static_cast<uchar>(c)) || QByteArray("()<>[]{}/%").contains(c); };
    while (i < n) {
        const char c = s[i];
        if (std::isspace(static_cast<uchar>(c))) {
            ++i;
        } else if (c == '%') {
            while (i < n && s[i] != '\n' && s[i] != '\r')
                ++i;
        } else if (c == '(') {
            QByteArray str;
            int depth = 1;
            ++i;
            while (i < n && depth > 0) {
                char d = s[i++];
                if (d == '\\' && i < n) {
                    const char e = s[i++];
                    if (e >= '0' && e <= '7') {
                        int v = e - '0';
                        for (int k = 0; k < 2 && i < n && s[i] >= '0' && s[i] <= '7'; ++k)
                            v = v * 8 + (s[i++] - '0');
                        str.append(static_cast<char>(v));
                    } else {
                        str.append(e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e);
                    }
                    continue;
                }
                if (d == '(')
                    ++depth;
                if (d == ')' && --depth == 0)
                    break;
                str.append(d);
            }
            out.append({Token::String, str});
        } else if (c == '<' && i + 1 < n && s[i + 1] == '<') {
            i += 2;
            out.append({Token::Operator, "<<"});
        } else if (c == '>' && i + 1 < n && s[i + 1] == '>') {
            i += 2;
            out.append({Token::Operator, ">>"});
        } else if (c == '<') {
            const qsizetype end = s.indexOf('>', i);
            QByteArray hex = s.mid(i + 1, end - i - 1);
            hex.replace(" ", "").replace("\n", "").replace("\r", "");
            out.append({Token::String, QByteArray::fromHex(hex)});
            i = end + 1;
        } else if (c == '[') {
            out.append({Token::ArrayStart, "["});
            ++i;
        } else if (c == ']') {
            out.append({Token::ArrayEnd, "]"});
            ++i;
        } else if (c == '/') {
            qsizetype j = i + 1;
            while (j < n && !isDelimiter(s[j]))
                ++j;
            out.append({Token::Name, s.mid(i + 1, j - i - 1)});
            i = j;
        } else {
            qsizetype j = i;
            while (j < n && !isDelimiter(s[j]))
                ++j;
            if (j == i)
                j = i + 1;
            const QByteArray word = s.mid(i, j - i);
            bool ok = false;
            const double v = word.toDouble(&ok);
            out.append(ok ? Token{Token::Number, word, v} : Token{Token::Operator, word});
            i = j;
        }
    }
    return out;
}

struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Matrix times(const Matrix& m) const
    {
        return {a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c, c * m.b + d * m.d, e * m.a + f * m.c + m.e, e * m.b + f * m.d + m.f};
    }
    double verticalScale() const { return std::sqrt(c * c + d * d); }
    QPointF map(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
};

// An upright rectangle on the page; empty when nothing is known of it.
struct Box {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool known = false;
    static Box around(const QList<QPointF>& points)
    {
        Box b{points[0].x(), points[0].y(), points[0].x(), points[0].y(), true};
        for (const QPointF& p : points)
            b = b.joined(Box{p.x(), p.y(), p.x(), p.y(), true});
        return b;
    }
    Box joined(const Box& o) const
    {
        if (!known)
            return o;
        return {std::min(x1, o.x1), std::min(y1, o.y1), std::max(x2, o.x2), std::max(y2, o.y2), true};
    }
    Box within(const Box& o) const
    {
        if (!known)
            return o;
        if (!o.known)
            return *this;
        return {std::max(x1, o.x1), std::max(y1, o.y1), std::min(x2, o.x2), std::min(y2, o.y2), true};
    }
};

// A font of a page: its Unicode map and the advance of each code in thousandths of the size.
struct PageFont {
    const UnicodeMap* map = nullptr;
    QHash<uint, double> widths;
};

QHash<uint, double> readWidths(const QByteArray& dict, const QHash<int, PdfObject>& objects)
{
    QHash<uint, double> widths;
    static const QRegularExpression first(QStringLiteral("/FirstChar\\s+(\\d+)"));
    const auto f = first.match(QString::fromLatin1(dict));
    const qsizetype at = dict.indexOf("/Widths");
    if (!f.hasMatch() || at < 0)
        return widths;
    QByteArray list = dict.mid(at + 7);
    if (const int r = reference(dict, "/Widths"))
        list = objects.value(r).dict;
    const qsizetype open = list.indexOf('['), close = list.indexOf(']');
    if (open < 0 || close < open)
        return widths;
    uint code = f.captured(1).toUInt();
    for (const QByteArray& w : list.mid(open + 1, close - open - 1).simplified().split(' '))
        if (!w.isEmpty())
            widths.insert(code++, w.toDouble());
    return widths;
}

}  // namespace

PdfText PdfText::load(const QString& path)
{
    PdfText result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QHash<int, PdfObject> objects = readObjects(file.readAll());
    QHash<int, UnicodeMap> maps;
    QList<int> pageNumbers;
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        static const QRegularExpression pageType(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
        if (pageType.match(QString::fromLatin1(it->dict)).hasMatch())
            pageNumbers.append(it.key());
    }
    std::sort(pageNumbers.begin(), pageNumbers.end());
    result.read = true;
    double smallest = 0;
    for (int pageNumber : pageNumbers) {
        const QByteArray page = objects.value(pageNumber).dict;
        const QByteArray resources = subDictionary(page, "/Resources", objects);
        const QByteArray fonts = subDictionary(resources, "/Font", objects);
        QHash<QByteArray, PageFont> pageFonts;
        static const QRegularExpression fontRef(QStringLiteral("/([A-Za-z0-9_.+-]+)\\s+(\\d+) 0 R"));
        for (auto f = fontRef.globalMatch(QString::fromLatin1(fonts)); f.hasNext();) {
            const auto m = f.next();
            const int fontObject = m.captured(2).toInt();
            const int cmap = reference(objects.value(fontObject).dict, "/ToUnicode");
            if (cmap && !maps.contains(cmap))
                maps.insert(cmap, readCMap(objects.value(cmap).stream));
            pageFonts.insert(m.captured(1).toLatin1(), {cmap ? &maps[cmap] : nullptr, readWidths(objects.value(fontObject).dict, objects)});
        }
        QByteArray content;
        const qsizetype at = page.indexOf("/Contents");
        if (at >= 0) {
            static const QRegularExpression refs(QStringLiteral("(\\d+) 0 R"));
            const qsizetype close = page.indexOf(page.mid(at + 9).trimmed().startsWith('[') ? "]" : "R", at);
            for (auto r = refs.globalMatch(QString::fromLatin1(page.mid(at, close - at + 1))); r.hasNext();)
                content += objects.value(r.next().captured(1).toInt()).stream + "\n";
        }
        QString text;
        struct State {
            Matrix ctm;
            Box clip;
        };
        QList<State> stack;
        State g;
        Box path;             // the rectangles of the path being built
        bool rectangles = true;
        bool clipNext = false;
        Matrix tm, lm;
        PageFont font;
        double size = 0, charSpacing = 0, wordSpacing = 0, scale = 1, leading = 0;
        QList<Token> operands;
        bool inArray = false;
        QList<Token> array;
        // Shows strings and the array's shifts from the text position, moving it on; a text whose ink
        // runs past the clipping area is cut.
        auto show = [&](const QList<Token>& items) {
            QString piece;
            double x = 0, inkStart = -1, inkEnd = 0;
            const int codeBytes = font.map ? font.map->codeBytes : 1;
            for (const Token& item : items) {
                if (item.kind == Token::Number) {
                    x -= item.number / 1000 * size * scale;
                    if (item.number < -200)
                        piece += QLatin1Char(' ');
                    continue;
                }
                for (qsizetype i = 0; i + codeBytes <= item.text.size(); i += codeBytes) {
                    uint code = 0;
                    for (int k = 0; k < codeBytes; ++k)
                        code = code << 8 | static_cast<uchar>(item.text[i + k]);
                    const QString ch = font.map ? font.map->codes.value(code) : QString(QChar(static_cast<char16_t>(code)));
                    const double advance = font.widths.value(code) / 1000 * size;
                    if (!ch.trimmed().isEmpty()) {
                        if (inkStart < 0)
                            inkStart = x;
                        inkEnd = x + advance * scale;
                    }
                    x += (advance + charSpacing + (codeBytes == 1 && code == 32 ? wordSpacing : 0)) * scale;
                    piece += ch;
                }
            }
            text += piece;
            const Matrix device = tm.times(g.ctm);
            const double printed = size * device.verticalScale();
            if (!piece.trimmed().isEmpty() && printed > 0 && (smallest == 0 || printed < smallest))
                smallest = printed;
            if (inkStart >= 0 && g.clip.known && !font.widths.isEmpty()) {
                const QPointF a = device.map(inkStart, 0), b = device.map(inkEnd, 0);
                const double tolerance = 1;
                const bool across = std::abs(b.x() - a.x()) >= std::abs(b.y() - a.y());
                const bool inside = across ? std::min(a.x(), b.x()) >= g.clip.x1 - tolerance && std::max(a.x(), b.x()) <= g.clip.x2 + tolerance
                                           : std::min(a.y(), b.y()) >= g.clip.y1 - tolerance && std::max(a.y(), b.y()) <= g.clip.y2 + tolerance;
                if (!inside)
                    result.cut << QStringLiteral("page %1: «%2»").arg(result.pages.size() + 1).arg(piece.trimmed());
            }
            tm = Matrix{1, 0, 0, 1, x, 0}.times(tm);
        };
        for (const Token& t : tokenize(content)) {
            if (t.kind == Token::ArrayStart) {
                inArray = true;
                array.clear();
                continue;
            }
            if (inArray) {
                if (t.kind == Token::ArrayEnd)
                    inArray = false;
                else
                    array.append(t);
                continue;
            }
            if (t.kind != Token::Operator) {
                operands.append(t);
                continue;
            }
            const QByteArray& op = t.text;
            auto num = [&](int i) { return i < operands.size() ? operands[i].number : 0.0; };
            auto moveLine = [&](double tx, double ty) {
                lm = Matrix{1, 0, 0, 1, tx, ty}.times(lm);
                tm = lm;
                text += QLatin1Char(' ');
            };
            if (op == "q") {
                stack.append(g);
            } else if (op == "Q") {
                if (!stack.isEmpty())
                    g = stack.takeLast();
            } else if (op == "cm" && operands.size() >= 6) {
                g.ctm = Matrix{num(0), num(1), num(2), num(3), num(4), num(5)}.times(g.ctm);
            } else if (op == "re" && operands.size() >= 4) {
                const double x = num(0), y = num(1), w = num(2), h = num(3);
                path = path.joined(Box::around({g.ctm.map(x, y), g.ctm.map(x + w, y), g.ctm.map(x, y + h), g.ctm.map(x + w, y + h)}));
            } else if (op == "m" || op == "l" || op == "c" || op == "v" || op == "y" || op == "h") {
                rectangles = false;
            } else if (op == "W" || op == "W*") {
                clipNext = true;
            } else if (op == "n" || op == "S" || op == "s" || op == "f" || op == "F" || op == "f*" || op == "B" || op == "B*" || op == "b"
                       || op == "b*") {
                // Only a clip of rectangles is followed; any other leaves the texts unchecked.
                if (clipNext)
                    g.clip = rectangles && path.known ? g.clip.within(path) : Box{};
                path = Box{};
                rectangles = true;
                clipNext = false;
            } else if (op == "BT") {
                tm = lm = Matrix{};
            } else if (op == "ET") {
                text += QLatin1Char('\n');
            } else if (op == "Tm" && operands.size() >= 6) {
                tm = lm = Matrix{num(0), num(1), num(2), num(3), num(4), num(5)};
                text += QLatin1Char(' ');
            } else if (op == "Td" && operands.size() >= 2) {
                moveLine(num(0), num(1));
            } else if (op == "TD" && operands.size() >= 2) {
                leading = -num(1);
                moveLine(num(0), num(1));
            } else if (op == "T*") {
                moveLine(0, -leading);
            } else if (op == "TL") {
                leading = num(0);
            } else if (op == "Tc") {
                charSpacing = num(0);
            } else if (op == "Tw") {
                wordSpacing = num(0);
            } else if (op == "Tz") {
                scale = num(0) / 100;
            } else if (op == "Tf" && operands.size() >= 2) {
                font = pageFonts.value(operands[0].text);
                size = num(1);
            } else if ((op == "Tj" || op == "'" || op == "\"") && !operands.isEmpty() && operands.last().kind == Token::String) {
                if (op != "Tj")
                    moveLine(0, -leading);
                show({operands.last()});
            } else if (op == "TJ") {
                show(array);
            }
            operands.clear();
        }
        result.pages.append(text);
    }
    result.smallestSize = smallest;
    return result;
}

bool PdfText::contains(const QString& needle) const
{
    QString hay = all();
    QString want = needle;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    hay.remove(space);
    want.remove(space);
    return hay.contains(want);
}
