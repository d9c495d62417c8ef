#include "logic/lists/ListToolbar.h"

#include "data/common/WindowCodes.h"

#include <QHash>
#include <set>

namespace {

using B = ListToolButton;

// A set of window codes: single codes and ranges.
struct Codes {
    std::set<int> codes;
    bool all = false;
    bool except = false;   // every code but the listed ones
    bool contains(int code) const { return all || (except ? !codes.count(code) : codes.count(code) > 0); }
};
Codes only(std::initializer_list<int> list) { return Codes{std::set<int>(list), false, false}; }
Codes allBut(std::initializer_list<int> list) { return Codes{std::set<int>(list), false, true}; }
Codes every() { return Codes{{}, true, false}; }
Codes none() { return Codes{}; }
Codes range(std::initializer_list<std::pair<int, int>> spans)
{
    Codes c;
    for (const auto& [from, to] : spans)
        for (int k = from; k <= to; ++k)
            c.codes.insert(k);
    return c;
}

// Which codes show each button after the load.
const QHash<QString, Codes>& shownFor()
{
    static const QHash<QString, Codes> table = {
        {QStringLiteral("keyAdd"), every()},
        {QStringLiteral("keyEdit"), every()},
        {QStringLiteral("keyCopy"), every()},
        {QStringLiteral("keyCopy1"), only({4, 5, 8, 15, 57})},
        {QStringLiteral("keyDel"), every()},
        {QStringLiteral("keySepAll1"), only({2})},
        {QStringLiteral("keyDelAll11"), none()},
        // The food norms import like the other reference books, through their own pass that refuses a
        // norm of an unknown product or eater type.
        {QStringLiteral("keySepImp"), range({{0, 0}, {1, 1}, {3, 3}, {7, 8}, {10, 10}, {13, 13}, {19, 19}, {29, 31}, {38, 38},
                                             {62, 63}})},
        {QStringLiteral("keyImp"), range({{0, 3}, {7, 8}, {10, 10}, {13, 13}, {19, 19}, {29, 31}, {38, 38}, {62, 63}})},
        {QStringLiteral("keyFi"), allBut({2, 11})},
        {QStringLiteral("keyExp"), only({2})},
        {QStringLiteral("keySEx"), only({2})},
        {QStringLiteral("PrintV"), range({{2, 2}, {9, 9}, {17, 18}, {20, 21}, {23, 23}, {26, 27}, {34, 34}, {39, 41}, {45, 49},
                                          {53, 53}, {58, 58}, {62, 63}, {67, 67}})},
        {QStringLiteral("PrintV1"), range({{12, 12}, {14, 16}, {32, 32}, {55, 55}, {68, 68}})},
        {QStringLiteral("keySep"), range({{2, 2}, {9, 9}, {11, 12}, {14, 18}, {20, 21}, {23, 23}, {26, 27}, {34, 34}, {39, 41},
                                          {44, 49}, {52, 53}, {55, 55}, {57, 58}, {62, 63}, {67, 68}})},
        {QStringLiteral("keyVich"), only({5})},
        // The vitaminisation journal shows its automatic fill: otherwise no click reaches it.
        {QStringLiteral("keyAvtoJ1"), only({KindVitaminisationJournal})},
        {QStringLiteral("keySyyy"), only({5})},
        {QStringLiteral("keyUp"), only({7, 31})},
        {QStringLiteral("keyDown"), only({7, 31})},
        {QStringLiteral("keySepP"), only({7, 31})},
        {QStringLiteral("keyAn"), none()},
        {QStringLiteral("keyAnPr"), none()},
        {QStringLiteral("keyAnPrPov"), none()},
        {QStringLiteral("keySepP1"), none()},
        {QStringLiteral("keyFind"), only({2, 4})},
        {QStringLiteral("SepBlu"), only({2, 32})},
        {QStringLiteral("keySepAll"), only({8})},
        {QStringLiteral("keysAllN"), only({8})},
        {QStringLiteral("keyDelAll"), only({8})},
        {QStringLiteral("keyStoimBl"), only({2, 32})},
        {QStringLiteral("keySepF"), only({2, 4, 32})},
        {QStringLiteral("keyper"), only({4, 13, 32})},
        {QStringLiteral("keySepF1"), only({4, 13, 32})},
        {QStringLiteral("keyVvesti"), only({11, 28})},
        {QStringLiteral("ks"), only({11, 28})},
        // The menu-requirement journal shows "Обновить МТ": otherwise no click reaches it.
        {QStringLiteral("keyPeresch"), only({KindMenuRequirements})},
        {QStringLiteral("keyPfff"), none()},
        {QStringLiteral("keyPl"), allBut({7, 8})},
        {QStringLiteral("keySepUD"), range({{2, 2}, {4, 5}, {9, 9}, {11, 12}, {14, 21}, {23, 23}, {26, 27}, {32, 32}, {34, 49},
                                            {52, 53}, {55, 55}, {57, 59}, {62, 69}})},
        {QStringLiteral("keySepKA"), none()},
        {QStringLiteral("keyBall5"), none()},
        {QStringLiteral("keySepKB"), none()},
    };
    return table;
}

}  // namespace

const std::vector<ListToolButton>& ListToolButtons()
{
    static const std::vector<ListToolButton> buttons = {
        {u"keyAdd", B::Button, 1, u"Новая запись"},
        {u"keyEdit", B::Button, 3, u"Изменить"},
        {u"keyCopy", B::Button, 4, u"Копировать"},
        {u"keyCopy1", B::Button, 13, u"Копировать день"},
        {u"keyDel", B::Button, 5, u"Удалить"},
        {u"keySepAll1", B::Separator, 0, u""},
        {u"keyDelAll11", B::Button, 6, u"Удалить план-меню"},
        {u"keySepImp", B::Separator, 0, u""},
        {u"keyImp", B::Button, 9, u"Импорт"},
        {u"keyFi", B::Separator, 0, u""},
        {u"keyExp", B::Button, 52, u"Экспорт технологических карт"},
        {u"keySEx", B::Separator, 0, u""},
        {u"PrintV", B::DropDown, 2, u"Печать"},
        {u"PrintV1", B::Button, 2, u"Печать"},
        {u"keySep", B::Separator, 0, u""},
        {u"keyVich", B::Button, 40, u"Выход для категории блюд"},
        {u"keyAvtoJ1", B::Button, 41, u"Автоматический расчет"},
        {u"keySyyy", B::Separator, 0, u""},
        {u"keyUp", B::Button, 35, u"Переместить строку вверх"},
        {u"keyDown", B::Button, 34, u"Переместить строку вниз"},
        {u"keySepP", B::Separator, 0, u""},
        {u"keyAn", B::Button, 55, u"Анализ плана-меню на соответствие нормам питания"},
        {u"keyAnPr", B::Button, 57, u"Анализ распределения калорийности плана-меню"},
        {u"keyAnPrPov", B::Button, 58, u"Анализ плана-меню на повтор блюд в разрезе 3х дней"},
        {u"keySepP1", B::Separator, 0, u""},
        {u"keyFind", B::Button, 39, u"Открыть блюдо"},
        {u"SepBlu", B::Separator, 0, u""},
        {u"keySepAll", B::Placeholder, 0, u""},
        {u"keysAllN", B::Separator, 0, u""},
        {u"keyDelAll", B::Button, 6, u"Удалить план-меню"},
        {u"keyStoimBl", B::Button, 54, u"Рассчитать стоимость блюд"},
        {u"keySepF", B::Separator, 0, u""},
        {u"keyper", B::Button, 37, u"Расчет химического состава блюд"},
        {u"keySepF1", B::Separator, 0, u""},
        {u"keyVvesti", B::Button, 49, u"Ввести на основании"},
        {u"ks", B::Separator, 0, u""},
        {u"keyPeresch", B::Button, 37, u"Обновить МТ"},
        {u"keyPfff", B::Separator, 0, u""},
        {u"keyPl", B::Placeholder, 0, u""},
        {u"keySepUD", B::Separator, 0, u""},
        {u"keySepKA", B::Separator, 0, u""},
        {u"keyBall5", B::Button, 0, u"Отметка 5 (отлично)"},
        {u"keySepKB", B::Separator, 0, u""},
    };
    return buttons;
}

bool IsListButtonShown(const QString& key, int code)
{
    const auto it = shownFor().constFind(key);
    return it != shownFor().constEnd() && it->contains(code);
}

bool IsPrintDropDownEnabled(int code)
{
    static const Codes disabled = range({{0, 1}, {3, 5}, {7, 8}, {10, 10}, {12, 15}, {19, 19}, {22, 22}, {24, 25}, {28, 32},
                                         {35, 36}, {38, 38}, {42, 43}, {59, 59}, {69, 69}});
    return !disabled.contains(code);
}

QString ListButtonTooltip(const QString& key, int code)
{
    struct Override {
        int code;
        const char16_t* key;
        const char16_t* tooltip;
    };
    static const Override overrides[] = {
        {2, u"keyImp", u"Импорт технологических карт из XML"},
        {2, u"keyExp", u"Экспорт технологических карт в XML"},
        {4, u"keyCopy1", u"Копировать рецептуру"},
        {5, u"keyCopy1", u"Копировать все строки выходов"},
        {8, u"keyCopy1", u"Копировать все строки норм"},
        {8, u"keyDelAll", u"Удалить нормы полностью"},
        {13, u"keyper", u"Включить все витамины"},
        {15, u"keyCopy1", u"Копировать все продукты-заменители"},
        {32, u"PrintV1", u"Печать калькуляционной карточки"},
        {57, u"keyCopy1", u"Копировать все проценты потерь"},
    };
    for (const Override& o : overrides)
        if (o.code == code && key == QString::fromUtf16(o.key))
            return QString::fromUtf16(o.tooltip);
    for (const ListToolButton& b : ListToolButtons())
        if (key == QString::fromUtf16(b.key))
            return QString::fromUtf16(b.tooltip);
    return QString();
}

const std::vector<PrintMenuItem>& PrintDropDownItems()
{
    static const std::vector<PrintMenuItem> items = {
        {u"keyPlan", u"План-меню по блюдам (по СанПиН)"},
        {u"keyPlanCalc", u"План-меню по блюдам (с калькуляцией)"},
        {u"keypl", u"План-меню по продуктам (по СанПиН)"},
        {u"keyplCalc", u"План-меню по продуктам (с калькуляцией)"},
        {u"keyCard", u"Технологические карты"},
        {u"keyCalc", u"Калькуляционная карточка"},
        {u"HimSostav", u"Химический состав блюд"},
        {u"", u"-"},
    };
    return items;
}

bool IsPrintItemShown(int index, int code)
{
    return code == KindDishes && index >= 4 && index <= 6;
}

bool IsListWindowCode(int code)
{
    switch (code) {
    case 6:
    case 33:
    case 50:
    case 51:
    case 54:
    case 56:
    case 60:
    case 61:
    case 70:
        return false;
    default:
        return code >= 0 && code <= 70;
    }
}
