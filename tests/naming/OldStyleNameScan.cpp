/*
 * Finds identifiers in C++ source text that follow an older naming pattern and reports each with
 * its line and kind. The source is first copied with its comments and literals blanked, then three
 * regular expressions run over that copy, and the hits are merged in line order. Blanking replaces
 * one character with one space, so an offset in the copy is the same offset in the source.
 */
#include "naming/OldStyleNameScan.h"

#include <QRegularExpression>

namespace {

// The source with every comment, string and character literal blanked (line breaks kept, so that
// positions and lines stay those of the source).
QString codeOnly(const QString& s)
{
    QString out = s;
    const qsizetype n = s.size();
    auto blank = [&](qsizetype from, qsizetype to) {
        // The bound on n lets callers pass an end beyond the text, as happens when a literal is
        // still open at the end.
        for (qsizetype k = from; k < to && k < n; ++k)
            if (out[k] != QLatin1Char('\n'))
                out[k] = QLatin1Char(' ');
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        // Tells a raw string's R from the last letter of a longer identifier.
        const bool afterWord = i > 0 && (s.at(i - 1).isLetterOrNumber() || s.at(i - 1) == QLatin1Char('_'));
        if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('/')) {
            qsizetype end = s.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
            blank(i, end);
            i = end;
        } else if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
            const qsizetype close = s.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype end = close < 0 ? n : close + 2;
            blank(i, end);
            i = end - 1;
        } else if (c == QLatin1Char('R') && i + 1 < n && s.at(i + 1) == QLatin1Char('"') && !afterWord) {
            const qsizetype open = s.indexOf(QLatin1Char('('), i);
            // For R"ab( at i = 0, open is 4, the two characters from index 2 are ab, and the text
            // to look for is )ab".
            const QString delimiter = QLatin1Char(')') + s.mid(i + 2, open - i - 2) + QLatin1Char('"');
            const qsizetype close = open < 0 ? -1 : s.indexOf(delimiter, open);
            const qsizetype end = close < 0 ? n : close + delimiter.size();
            blank(i, end);
            i = end - 1;
        } else if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && !afterWord)) {
            // a digit separator (1'000) follows a digit and opens no literal
            qsizetype j = i + 1;
            // Stopping at the line break keeps an unclosed quote from swallowing the lines after
            // it.
            while (j < n && s.at(j) != c && s.at(j) != QLatin1Char('\n')) {
                // Skips the escaped character, so \" doesn't end the literal.
                if (s.at(j) == QLatin1Char('\\'))
                    ++j;
                ++j;
            }
            blank(i, j + 1);
            i = j;
        }
    }
    return out;
}

// The events of the earlier program's forms and controls, as they ended a handler's name.
const QString kEvents = QStringLiteral(
    "Click|DblClick|Activate|Deactivate|Load|Unload|QueryUnload|Initialize|Terminate|Resize|Paint|Change|"
    "KeyDown|KeyUp|KeyPress|GotFocus|LostFocus|Validate|Timer|MouseDown|MouseUp|MouseMove|Scroll|ItemClick|"
    "ColumnClick|NodeClick|ButtonClick|ButtonMenuClick|RowColChange|EnterCell|LeaveCell|SelChange|AfterUpdate|"
    "BeforeUpdate|DropDown|Dropdown|CloseUp|BeforeEdit|AfterEdit|AfterLabelEdit|DragDrop|OLEDragDrop");
// The kinds of control a numbered name began with (`Combo1`, `Комманда2`).
const QString kControls = QStringLiteral(
    "Combo|Check|Cm|Cmb|Cmd|Command|Комманда|Кнопка|Frame|Frm|Рамка|Text|Txt|Option|Opt|Label|Lbl|Lb|Надпись|"
    "Ch|Chk|DT|DTP|DTPicker|UpDown|UpDn|List|Picture|Pic|Image|Img|Timer|Toolbar|ProgressBar|WebBrowser|Drive|"
    "Dir|File|HF|Grid|MSFlexGrid|Shape|Line|VScroll|HScroll|Spr|Спр");
// Ciphers that named a control without a number.
const QString kCiphers = QStringLiteral(
    "HF|DT|DTP|Cm|Cmb|Ch|Lb|CmT|CmPrAct|CmPrActSch|ChP|ChPr|ChEx|ChOdin|CmSm|CmCh|CmNed|LbDsMenu|UpDn");

// Spelled out with Unicode classes because \w and \b cover just ASCII by default, and the lists
// hold Cyrillic names.
const QString kWordChar = QStringLiteral("[\\p{L}\\p{N}_]");

}  // namespace

// Returns string literals, so the caller frees nothing.
const char* KindName(OldStyleName::Kind kind)
{
    switch (kind) {
    case OldStyleName::Handler: return "handler";
    case OldStyleName::NumberedControl: return "numbered control";
    case OldStyleName::CipherControl: return "cipher control";
    }
    return "";
}

std::vector<OldStyleName> FindOldStyleNames(const QString& source)
{
    // The first part allows no underscore, so Combo1_Click matches but my_btn_Click doesn't.
    static const QRegularExpression handler(QStringLiteral("(?<!%1)\\p{L}[\\p{L}\\p{N}]*_(?:%2)(?!%1)").arg(kWordChar, kEvents));
    // The lookahead rejects Combo1 inside Combo1_Click, so that name is reported once, as a
    // handler.
    static const QRegularExpression numbered(QStringLiteral("(?<!%1)(?:%2)\\d+(?!%1)").arg(kWordChar, kControls));
    static const QRegularExpression cipher(QStringLiteral("(?<!%1)(?:%2)(?!%1)").arg(kWordChar, kCiphers));
    const QString code = codeOnly(source);
    std::vector<OldStyleName> out;
    auto scan = [&](const QRegularExpression& re, OldStyleName::Kind kind) {
        for (auto it = re.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out.push_back({int(code.left(m.capturedStart()).count(QLatin1Char('\n'))) + 1, m.captured(), kind});
        }
    };
    scan(handler, OldStyleName::Handler);
    scan(numbered, OldStyleName::NumberedControl);
    scan(cipher, OldStyleName::CipherControl);
    // Hits on the same line may come out in any order, since std::sort isn't stable.
    std::sort(out.begin(), out.end(), [](const OldStyleName& a, const OldStyleName& b) { return a.line < b.line; });
    return out;
}
