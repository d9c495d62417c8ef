#include "support/PdfText.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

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

QString decode(const QByteArray& bytes, const UnicodeMap* map)
{
    if (!map)
        return QString::fromLatin1(bytes);
    QString out;
    for (qsizetype i = 0; i + map->codeBytes <= bytes.size(); i += map->codeBytes) {
        uint code = 0;
        for (int k = 0; k < map->codeBytes; ++k)
            code = code << 8 | static_cast<uchar>(bytes[i + k]);
        out += map->codes.value(code);
    }
    return out;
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
};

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
        QHash<QByteArray, const UnicodeMap*> fontMaps;
        static const QRegularExpression fontRef(QStringLiteral("/([A-Za-z0-9_.+-]+)\\s+(\\d+) 0 R"));
        for (auto f = fontRef.globalMatch(QString::fromLatin1(fonts)); f.hasNext();) {
            const auto m = f.next();
            const int fontObject = m.captured(2).toInt();
            const int cmap = reference(objects.value(fontObject).dict, "/ToUnicode");
            if (cmap && !maps.contains(cmap))
                maps.insert(cmap, readCMap(objects.value(cmap).stream));
            fontMaps.insert(m.captured(1).toLatin1(), cmap ? &maps[cmap] : nullptr);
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
        QList<Matrix> stack;
        Matrix ctm, tm;
        const UnicodeMap* font = nullptr;
        double size = 0;
        QList<Token> operands;
        bool inArray = false;
        QString arrayText;
        auto show = [&](const QString& piece) {
            text += piece;
            const double printed = size * tm.times(ctm).verticalScale();
            if (!piece.trimmed().isEmpty() && printed > 0 && (smallest == 0 || printed < smallest))
                smallest = printed;
        };
        for (const Token& t : tokenize(content)) {
            if (t.kind == Token::ArrayStart) {
                inArray = true;
                arrayText.clear();
                continue;
            }
            if (inArray) {
                if (t.kind == Token::String)
                    arrayText += decode(t.text, font);
                else if (t.kind == Token::Number && t.number < -200)
                    arrayText += QLatin1Char(' ');
                else if (t.kind == Token::ArrayEnd)
                    inArray = false;
                continue;
            }
            if (t.kind != Token::Operator) {
                operands.append(t);
                continue;
            }
            const QByteArray& op = t.text;
            auto num = [&](int i) { return i < operands.size() ? operands[i].number : 0.0; };
            if (op == "q") {
                stack.append(ctm);
            } else if (op == "Q") {
                if (!stack.isEmpty())
                    ctm = stack.takeLast();
            } else if (op == "cm" && operands.size() >= 6) {
                ctm = Matrix{num(0), num(1), num(2), num(3), num(4), num(5)}.times(ctm);
            } else if (op == "BT") {
                tm = Matrix{};
            } else if (op == "ET") {
                text += QLatin1Char('\n');
            } else if (op == "Tm" && operands.size() >= 6) {
                tm = Matrix{num(0), num(1), num(2), num(3), num(4), num(5)};
                text += QLatin1Char(' ');
            } else if (op == "Td" || op == "TD" || op == "T*") {
                text += QLatin1Char(' ');
            } else if (op == "Tf" && operands.size() >= 2) {
                font = fontMaps.value(operands[0].text);
                size = num(1);
            } else if ((op == "Tj" || op == "'" || op == "\"") && !operands.isEmpty() && operands.last().kind == Token::String) {
                show(decode(operands.last().text, font));
            } else if (op == "TJ") {
                show(arrayText);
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
