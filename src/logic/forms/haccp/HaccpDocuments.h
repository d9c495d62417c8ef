#pragma once
#include <QString>
#include <QDate>
#include <QList>
#include <QVariant>
#include <QStringList>

#include <optional>

namespace db {
class Database;
}

// The organisation's HACCP documents: Word documents made from the templates of "Шаблоны ХАССП", their
// placeholders <ДОО>, <ФИОЗавДОО> and <ДатаТек> (in the text and in text boxes), and those of the
// order's number and the working group's members, filled from the organisation row, saved in "Документы" under the template's name, the first free one.

// The document buttons of the window, by index: caption, template base name and action-log text.
struct HaccpDocumentKind {
    int index = 0;
    const char16_t* caption = u"";
    const char16_t* templateName = u"";
    const char16_t* logText = u"";
};
const QList<HaccpDocumentKind>& HaccpDocumentKinds();
// The index of "Все документы по ХАССП" and of "Перечень тех. оборудования".
inline constexpr int HaccpAllDocuments = 8;
inline constexpr int HaccpEquipmentList = 5;

// The placeholder values: the organisation, the head as "И.О.Фамилия" and the date; nothing without an
// organisation row.
// The order on the working group also names its members from the organisation card ("Фамилия И.О.", a
// line to write a name on where the card has none) and leaves a line for the order's number.
struct HaccpValues {
    QString organisation;
    QString head;
    QString date;
    QString number;
    QString leader, cook, medical, storekeeper;
};
std::optional<HaccpValues> ReadHaccpValues(db::Database& database, const QDate& today);
// "И.О.Фамилия" with each part left out when its field is Null: the initial of the name, then "." and
// the initial of the patronymic, then "." and the surname.
QString HeadInitialsWithSurname(const QVariant& surname, const QVariant& name, const QVariant& patronymic);

// Runs a button of the HACCP window (every index but the equipment list): makes its document or all
// seven, with the status texts and messages of the window. Returns the paths saved.
QStringList MakeHaccpDocuments(int index);
