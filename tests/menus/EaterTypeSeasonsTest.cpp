// The seasons of the shipped plan-menus: the first start attaches the eater types to the plan-menu of
// the season of its date, and an analysis of the other season's plan-menu, which then serves nobody,
// says where the eater types are and moves them in one step when the user agrees.
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/StoredRows.h"

#include "data/common/AppState.h"
#include "logic/planning/AnalysisLaunchers.h"
#include "logic/planning/EaterTypeSeasons.h"
#include "logic/planning/InstitutionKind.h"
#include "logic/planning/PlanMenuPrintRules.h"
#include "menus/AnalysisWindowRegistration.h"
#include "menus/AnalysisWindow.h"
#include "data/common/WindowRouter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

long long menuOfSeason(ShippedDatabase& file, int season)
{
    return file.value(QStringLiteral("select id from type_menu where tname=\"Меню детского сада\" and sezon=%1").arg(season), QStringLiteral("id"))
        .toLongLong();
}

// Every eater type with its menu type, in id order: "shname=menu".
QStringList eaterTypeMenus(ShippedDatabase& file)
{
    QStringList out;
    auto rs = file.database().openRecordset(QStringLiteral("select shname, id_type_menu from type_eating order by id"));
    for (; !rs->eof(); rs->moveNext())
        out << rs->value(0).toString() + QLatin1Char('=') + rs->value(1).toString();
    return out;
}

QList<AnalysisWindow*> analysisWindows()
{
    return ShownLoadedWindows<AnalysisWindow>();
}

}  // namespace

TEST(EaterTypeSeasons, EachSeasonHoldsItsMonths)
{
    const struct {
        int season;
        const char* months;   // the months 1..12 it holds, as "x" or "."
    } cases[] = {
        {0, "xxxxxxxxxxxx"}, {1, "xx......xxxx"}, {2, "..xxxxxx...."}, {3, "..xxx......."},
        {4, ".....xxx...."}, {5, "xx.........x"}, {6, "........xxx."}, {7, "xxxxx......x"}, {8, ".....xxxxxx."},
    };
    for (const auto& c : cases)
        for (int month = 1; month <= 12; ++month)
            EXPECT_EQ(SeasonHoldsMonth(c.season, month), c.months[month - 1] == 'x') << "season " << c.season << ", month " << month;
}

// The shipped file was made for the sample day, 1 September: its eater types serve the autumn-winter
// menu. Made in March they serve the spring-summer one; every other row, the sample day menu's
// included, stays as it was.
TEST(EaterTypeSeasons, TheFirstStartAttachesTheEaterTypesToTheSeasonOfItsDate)
{
    ShippedDatabase file;
    const long long autumn = menuOfSeason(file, 1), spring = menuOfSeason(file, 2);
    ASSERT_GT(autumn, 0);
    ASSERT_GT(spring, 0);
    const QStringList before = eaterTypeMenus(file);
    ASSERT_FALSE(before.isEmpty());
    for (const QString& t : before)
        EXPECT_TRUE(t.endsWith(QLatin1Char('=') + QString::number(autumn))) << t.toStdString();
    EXPECT_EQ(file.count(QStringLiteral("select id from type_eating where id_type_menu=%1").arg(spring)), 0);

    // The sample day menu counts its eaters by these eater types; it keeps its rows as they are.
    const QString sampleDay = file.dump({QStringLiteral("type_eating")});
    EXPECT_EQ(AttachEaterTypesToSeason(file.database(), QDate(2027, 2, 28)), 0) << "February is autumn-winter";
    EXPECT_EQ(AttachEaterTypesToSeason(file.database(), QDate(2027, 3, 1)), before.size());
    QStringList moved = before;
    for (QString& t : moved)
        t = t.section(QLatin1Char('='), 0, 0) + QLatin1Char('=') + QString::number(spring);
    EXPECT_EQ(eaterTypeMenus(file), moved);
    EXPECT_EQ(file.count(QStringLiteral("select * from type_menu")), 2);
    EXPECT_EQ(file.dump({QStringLiteral("type_eating")}), sampleDay);
}

// "Нет" leaves the eater types where they are and analyses nothing; "Да" moves all of them in one step
// (the sample day menu counting them stays as it is) and the analysis runs.
TEST(EaterTypeSeasons, AnAnalysisOfTheOtherSeasonOffersToMoveTheEaterTypes)
{
    ShippedDatabase file;
    RegisterAnalysisWindows();
    const long long autumn = menuOfSeason(file, 1), spring = menuOfSeason(file, 2);
    const MenuTypeChooser saved = analysisMenuTypeChooser();
    analysisMenuTypeChooser() = [spring](const QString&, const QString&, const std::vector<MenuTypeChoiceItem>&, int, long long& chosen) {
        chosen = spring;
        return true;
    };
    appState().analysisOnCurrentMenu = false;
    const QStringList before = eaterTypeMenus(file);
    const QString question = QStringLiteral("План-меню \"Меню детского сада (весенне-летний)\" не обслуживает ни одного типа "
                                            "довольствующихся");
    {
        ScriptedMessages msgs;
        msgs.expect(question, MsgAnswer::No);
        AnalyzePlanMenuNorms();
    }
    EXPECT_EQ(eaterTypeMenus(file), before);
    EXPECT_TRUE(analysisWindows().isEmpty());
    {
        ScriptedMessages msgs;
        msgs.expect(question + QStringLiteral(": выходы блюд, нормы и анализы берутся по типам довольствующихся, отнесенным к "
                                              "план-меню. Типы довольствующихся этой части (Ясли, Сад) относятся к план-меню "
                                              "\"Меню детского сада (осенне-зимний)\".\r\nПеренести их"),
                    MsgAnswer::Yes);
        AnalyzePlanMenuNorms();
    }
    EXPECT_EQ(file.count(QStringLiteral("select id from type_eating where id_type_menu=%1").arg(autumn)), 0);
    EXPECT_EQ(file.count(QStringLiteral("select id from type_eating where id_type_menu=%1").arg(spring)), before.size());
    ASSERT_EQ(analysisWindows().size(), 1);
    EXPECT_TRUE(analysisWindows().front()->windowTitle().contains(QStringLiteral("Меню детского сада (весенне-летний)")));
    // Served now, the plan-menu is analysed without a question.
    {
        ScriptedMessages msgs;
        AnalyzePlanMenuNorms();
    }
    EXPECT_EQ(analysisWindows().size(), 2);
    for (AnalysisWindow* w : analysisWindows())
        w->close();
    QApplication::processEvents();
    analysisMenuTypeChooser() = saved;
}

// A plan-menu's part keeps its institution kind whichever of its seasons serves the eater types: the
// season serving nobody takes the kind of the part's eater types on the other season; a part none of
// whose seasons serves anyone takes the database's kind; the plan-menu papers (SchoolMenuType) follow it.
TEST(EaterTypeSeasons, EachSeasonOfAPartIsOfThePartsInstitutionKind)
{
    ShippedDatabase file;
    const long long autumn = menuOfSeason(file, 1), spring = menuOfSeason(file, 2);
    ASSERT_GT(file.count(QStringLiteral("select id from type_eating where id_type_menu=%1").arg(autumn)), 0);
    ASSERT_EQ(file.count(QStringLiteral("select id from type_eating where id_type_menu=%1").arg(spring)), 0);
    file.exec(QStringLiteral("insert into type_menu (tname, status, sezon) values (\"Меню для других\", 2, 0)"));
    const long long elsewhere = file.value(QStringLiteral("select max(id) as id from type_menu"), QStringLiteral("id")).toLongLong();
    const struct {
        const char* what;
        int tip;                 // the eater types' kind
        bool movedElsewhere;     // the eater types attached to a plan-menu of another name
        int kind;                // of either season of "Меню детского сада"
    } cases[] = {
        {"kindergarten eater types on the autumn plan-menu", 0, false, 0},
        {"school eater types on the autumn plan-menu", 1, false, 1},
        {"school eater types on another plan-menu: the database's kind", 1, true, 1},
        {"kindergarten eater types on another plan-menu: the database's kind", 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        file.exec(QStringLiteral("update type_eating set tip=%1, id_type_menu=%2").arg(c.tip).arg(c.movedElsewhere ? elsewhere : autumn));
        for (const long long season : {autumn, spring}) {
            EXPECT_EQ(MenuTypeInstitutionKind(season), c.kind) << season;
            EXPECT_EQ(SchoolMenuType(season), c.kind == 1) << season;
        }
        EXPECT_EQ(MenuTypeInstitutionKind(elsewhere), c.tip);
    }
}
