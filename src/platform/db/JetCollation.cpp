#include "platform/db/JetCollation.h"

#include <QChar>

namespace db {

char32_t JetCollation::decode(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char c = *p++;
    if (c < 0x80) return c;
    int extra = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
    else return c;
    for (int i = 0; i < extra && p < end && (*p & 0xC0) == 0x80; ++i) cp = (cp << 6) | (*p++ & 0x3F);
    return cp;
}

char32_t JetCollation::fold(char32_t c)
{
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;     // А..Я
    if (c >= 0x430 && c <= 0x44F) return c;            // а..я
    if (c == 0x401) return 0x451;                      // Ё
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;     // Ѐ..Џ
    return QChar::toCaseFolded(c);
}

unsigned JetCollation::weight(char32_t f)
{
    if (f == 0x451) return 0x435 * 2 + 1;              // ё right after е
    return unsigned(f) * 2;
}

// The code point at `p` of UTF-16 text, a lone surrogate read as "?" (what its UTF-8 form holds).
static char32_t decode16(const char16_t*& p, const char16_t* end)
{
    const char16_t c = *p++;
    if (c < 0xD800 || c > 0xDFFF)
        return c;
    if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
        return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
    return '?';
}

// One order for both encodings: plain ASCII letters compared directly, every other letter by its weight.
template <typename Unit, typename Decode>
static int compareUnits(const Unit* pa, const Unit* ea, const Unit* pb, const Unit* eb, Decode decodeOne)
{
    while (pa < ea && pb < eb) {
        if (*pa < 0x80 && *pb < 0x80) {
            unsigned ca = *pa++, cb = *pb++;
            if (ca >= 'A' && ca <= 'Z') ca += 32;
            if (cb >= 'A' && cb <= 'Z') cb += 32;
            if (ca != cb) return ca < cb ? -1 : 1;
            continue;
        }
        const unsigned wa = JetCollation::weight(JetCollation::fold(decodeOne(pa, ea)));
        const unsigned wb = JetCollation::weight(JetCollation::fold(decodeOne(pb, eb)));
        if (wa != wb) return wa < wb ? -1 : 1;
    }
    if (pa < ea) return 1;
    if (pb < eb) return -1;
    return 0;
}

// The length of the units both texts begin with, cut back to a place where neither text is inside a
// character (`inside` tells a unit that continues one): the characters before it are the same.
template <typename Unit, typename Inside>
static int commonStart(const Unit* a, int na, const Unit* b, int nb, Inside inside)
{
    const int n = na < nb ? na : nb;
    int i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    while (i > 0 && ((i < na && inside(a[i])) || (i < nb && inside(b[i]))))
        --i;
    return i;
}

int JetCollation::compare(const char* a, int na, const char* b, int nb)
{
    auto* pa = reinterpret_cast<const unsigned char*>(a);
    auto* pb = reinterpret_cast<const unsigned char*>(b);
    const int same = commonStart(pa, na, pb, nb, [](unsigned char c) { return (c & 0xC0) == 0x80; });
    if (same == na && same == nb)
        return 0;
    return compareUnits(pa + same, pa + na, pb + same, pb + nb,
                        [](const unsigned char*& p, const unsigned char* e) { return decode(p, e); });
}

// The same order as the UTF-8 comparison, read straight from the UTF-16 texts.
int JetCollation::compare(const QString& a, const QString& b)
{
    const auto* pa = reinterpret_cast<const char16_t*>(a.constData());
    const auto* pb = reinterpret_cast<const char16_t*>(b.constData());
    const int na = int(a.size()), nb = int(b.size());
    const int same = commonStart(pa, na, pb, nb, [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; });
    if (same == na && same == nb)
        return 0;
    return compareUnits(pa + same, pa + na, pb + same, pb + nb, decode16);
}

std::u32string JetCollation::sortKey(const QString& text)
{
    std::u32string key;
    key.reserve(size_t(text.size()));
    const auto* p = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* end = p + text.size();
    while (p < end)
        key.push_back(char32_t(weight(fold(decode16(p, end)))));
    return key;
}

std::u32string JetCollation::folded(const char* text, int length)
{
    std::u32string out;
    out.reserve(size_t(length));
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* e = p + length;
    while (p < e) out.push_back(fold(decode(p, e)));
    return out;
}

} // namespace db
