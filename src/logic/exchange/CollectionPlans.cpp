#include "logic/exchange/CollectionPlans.h"

#include "data/common/DbAccess.h"
#include "data/common/MenuTypeSeasons.h"
#include "logic/exchange/PackageText.h"
#include "logic/planning/PlanMenuNotes.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

namespace {

struct PlanLine {
    long long dayId = 0, typeMenuId = 0, eatingId = 0, typeMealId = 0, cardId = 0;
    bool menuTypeMissing = false;
};

// The child node at `index` when it is an element, else a null node.
XmlNode elementAt(const XmlNode& node, int index)
{
    const QList<XmlNode> children = node.childNodes();
    return index < children.size() && children[index].isElement() ? children[index] : XmlNode();
}

long long idOf(db::Database& database, const QString& sql, const db::SqlParams& params)
{
    return DbLookupValue(&database, sql, QStringLiteral("id"), params).toLongLong();
}

long long menuTypeOf(db::Database& database, const QString& text)
{
    const qsizetype at = text.indexOf(QStringLiteral(" Сезон:"));
    if (text.contains(QStringLiteral("Сезон:"))) {
        if (at < 0)
            return 0;
        const QString name = text.left(at);
        const QString season = text.mid(at + 8);
        return idOf(database, QStringLiteral("SELECT * FROM type_menu WHERE tname = ? AND sezon = ?"),
                    {name, PlanSeasonCode(season)});
    }
    return idOf(database, QStringLiteral("SELECT * FROM type_menu WHERE tname = ?"), {text});
}

long long dayOf(db::Database& database, const QString& name, long long typeMenu)
{
    const QString sql = QStringLiteral("SELECT * FROM days WHERE dname = ? AND id_type_menu = ?");
    if (DbRecordCount(&database, sql, {name, typeMenu}) > 0)
        return idOf(database, sql, {name, typeMenu});
    auto rs = packageNewRows(database, QStringLiteral("days"));
    rs->addNew();
    const long long id = rs->value(QStringLiteral("id")).toLongLong();
    rs->setValue(QStringLiteral("dname"), name);
    rs->setValue(QStringLiteral("id_type_menu"), typeMenu);
    rs->update();
    return id;
}

long long mealOf(db::Database& database, const XmlNode& eating)
{
    const XmlNode name = elementAt(eating, 0);
    if (name.isNull())
        return 0;
    const long long id = idOf(database, QStringLiteral("SELECT * FROM eating WHERE ename = ?"), {name.text()});
    if (id > 0)
        return id;
    auto rs = packageNewRows(database, QStringLiteral("eating"));
    rs->addNew();
    const long long added = rs->value(QStringLiteral("id")).toLongLong();
    rs->setValue(QStringLiteral("ename"), name.text());
    if (const XmlNode time = elementAt(eating, 1); !time.isNull() && !time.text().isEmpty()) {
        try {
            rs->setValue(QStringLiteral("TIME"), time.text());
        } catch (const db::ConversionError&) {
        }
    }
    rs->update();
    return added;
}

long long cardOf(db::Database& database, const XmlNode& cards)
{
    QString name, number, recipeNumber;
    for (const XmlNode& child : elementChildren(cards)) {
        if (child.baseName() == QLatin1String("cname"))
            name = child.text();
        else if (child.baseName() == QLatin1String("number"))
            number = child.text();
        else if (child.baseName() == QLatin1String("numrec"))
            recipeNumber = child.text();
    }
    // Cards loaded without a number carry "б/н".
    QString sql = QStringLiteral("SELECT * FROM card_recipes WHERE cname = ? AND number = ?");
    db::SqlParams params{name, number.isEmpty() ? QStringLiteral("б/н") : number};
    if (!recipeNumber.isEmpty()) {
        sql += QStringLiteral(" AND numRec = ?");
        params.push_back(recipeNumber);
    }
    return idOf(database, sql, params);
}

PlanLine readLine(db::Database& database, const XmlNode& line)
{
    PlanLine p;
    for (const XmlNode& child : elementChildren(line)) {
        const QString n = child.baseName();
        if (n == QLatin1String("type_menu_Name")) {
            if (!child.text().isEmpty()) {
                p.typeMenuId = menuTypeOf(database, child.text());
                p.menuTypeMissing = p.typeMenuId <= 0;
            }
        } else if (n == QLatin1String("day")) {
            // A day is never made for a menu type that is not there: it would belong to no menu.
            const XmlNode day = elementAt(child, 0);
            if (!day.isNull() && !p.menuTypeMissing && p.typeMenuId > 0)
                p.dayId = dayOf(database, day.text(), p.typeMenuId);
        } else if (n == QLatin1String("eating")) {
            p.eatingId = mealOf(database, child);
        } else if (n == QLatin1String("type_meal")) {
            const XmlNode category = elementAt(child, 0);
            if (!category.isNull() && !category.text().isEmpty())
                p.typeMealId = idOf(database, QStringLiteral("SELECT * FROM type_meal WHERE tname = ?"), {category.text()});
        } else if (n == QLatin1String("cards")) {
            p.cardId = cardOf(database, child);
        }
    }
    return p;
}

// The reasons the collection gives for what its ready menus cannot bring within their band: each
// "planNote" names its menu type as a plan line does, the group or figure and the reason, and a note of
// a diet the eater type ("type_eating", its short name) that keeps it. A note is kept only with a menu
// type of the file that holds plan days, so it stays with the menu it explains, and a diet's only with
// an eater type of the file.
void importPlanNotes(db::Database& database, const XmlDocument& document)
{
    for (const XmlNode& notes : elementChildren(document.documentElement())) {
        if (notes.baseName() != QLatin1String("planNotes"))
            continue;
        for (const XmlNode& note : elementChildren(notes)) {
            QString menuType, eaterType, group, reason;
            for (const XmlNode& child : elementChildren(note)) {
                if (child.baseName() == QLatin1String("type_menu_Name"))
                    menuType = child.text();
                else if (child.baseName() == QLatin1String("type_eating"))
                    eaterType = child.text().trimmed();
                else if (child.baseName() == QLatin1String("group"))
                    group = child.text().trimmed();
                else if (child.baseName() == QLatin1String("reason"))
                    reason = child.text().trimmed();
            }
            if (menuType.isEmpty() || group.isEmpty() || reason.isEmpty())
                continue;
            const long long typeMenuId = menuTypeOf(database, menuType);
            if (typeMenuId <= 0 || DbRecordCount(&database, QStringLiteral("SELECT * FROM days WHERE id_type_menu = ?"), {typeMenuId}) == 0)
                continue;
            long long eaterTypeId = 0;
            if (!eaterType.isEmpty()) {
                eaterTypeId = idOf(database, QStringLiteral("SELECT * FROM type_eating WHERE shname = ?"), {eaterType});
                if (eaterTypeId <= 0)
                    continue;
            }
            StorePlanMenuNote(database, typeMenuId, group, reason, eaterTypeId);
        }
    }
}

}  // namespace

int PlanSeasonCode(const QString& seasonText)
{
    // The file writes the season as a menu type's name shows it, in parentheses.
    for (int code = 1; code < 8; ++code)
        if (seasonText == QLatin1Char('(') + SeasonName(code) + QLatin1Char(')'))
            return code;
    return 8;
}

void ImportCollectionPlans(db::Database& database, const XmlDocument& document)
{
    QList<PlanLine> lines;
    for (const XmlNode& plans : elementChildren(document.documentElement()))
        if (plans.baseName() == QLatin1String("plans"))
            for (const XmlNode& line : elementChildren(plans))
                lines.append(readLine(database, line));
    auto rs = packageNewRows(database, QStringLiteral("plan_menu"));
    for (const PlanLine& p : lines) {
        if (p.cardId <= 0 || p.dayId <= 0 || (p.eatingId <= 0 && p.typeMealId <= 0))
            continue;
        // A line already on its day is not placed twice when the collection is loaded again.
        if (DbRecordCount(&database,
                          QStringLiteral("SELECT * FROM plan_menu WHERE id_day = ? AND id_eating = ? AND id_card_recipes = ? "
                                         "AND id_type_meal = ?"),
                          {p.dayId, p.eatingId, p.cardId, p.typeMealId}) > 0)

            continue;
        rs->addNew();
        rs->setValue(QStringLiteral("id_day"), p.dayId);
        rs->setValue(QStringLiteral("id_eating"), p.eatingId);
        rs->setValue(QStringLiteral("id_card_recipes"), p.cardId);
        rs->setValue(QStringLiteral("id_type_meal"), p.typeMealId);
        rs->update();
    }
    importPlanNotes(database, document);
}
