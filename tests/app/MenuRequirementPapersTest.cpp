// The four menu-requirement forms of the sample day (the general form, the cook's form, form No. 299 and
// form OKUD 0504202), printed on the shipped database and read back as PDF pages: each page can be read
// alone, the requisites stand whole on page 1, the weights are said, and the money figures are those
// of the stored expense. The PDFs stay in KORVEL_TEST_OUTPUT/menu-requirement for a reviewer.
#include "OnAShippedDatabase.h"
#include "support/PaperCheck.h"
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"

#include "RunningProgram.h"
#include "data/common/AppState.h"
#include "data/common/OfficeHelpers.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "logic/forms/menureq/SignatureBlock.h"
#include "logic/planning/MenuReqPrint.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "printing/menureq/FrmParamMT.h"
#include "printing/statutory/StatutoryPrint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class MenuRequirementPapers : public OnAShippedDatabase {};

QString text(db::Database& database, const QString& sql)
{
    auto rs = database.openRecordset(sql);
    return rs->eof() ? QString() : rs->value(0).toString().simplified();
}

}  // namespace

TEST_F(MenuRequirementPapers, EveryPageOfEachFormCanBeReadAloneAndTheSumsAreTheExpenses)
{
    RunningProgram program;
    db::Database& database = *appState().currentDatabase;
    const long long dayMenu = database.openRecordset(QStringLiteral("select min(id) from day_menu"))->value(0).toLongLong();
    const long long saved = database.openRecordset(QStringLiteral("select idm from menutm where id_day_menu=%1").arg(dayMenu))->value(0).toLongLong();
    const long long store = database.openRecordset(QStringLiteral("select min(IDSS) from STORAGES"))->value(0).toLongLong();
    ASSERT_GT(saved, 0);
    const QDate date = database.openRecordset(QStringLiteral("select ddate from day_menu where id=%1").arg(dayMenu))->value(0).toDate();
    const QString number = text(database, QStringLiteral("select nom from day_menu where id=%1").arg(dayMenu));
    // The organisation's requisites as a user types them once.
    database.execute(QStringLiteral("update INF set okpo='12345678', INN='6950012345', KPP='695001001', struktur='Пищеблок', famK='Соколова', "
                                    "ImK='Анна', OtchK='Ивановна'"));
    const QString organisation = text(database, QStringLiteral("select naim from INF"));
    const QString okpo = text(database, QStringLiteral("select okpo from INF"));
    // The taxpayer number is printed with the registration reason code.
    const QString inn = text(database, QStringLiteral("select INN from INF")) + QLatin1Char('/') + text(database, QStringLiteral("select KPP from INF"));
    ASSERT_EQ(inn, QStringLiteral("6950012345/695001001"));
    ASSERT_FALSE(organisation.isEmpty() || okpo.isEmpty());

    // What the expense of the menu-requirement issued, at the prices of its batches.
    const double issued = database.openRecordset(QStringLiteral("select sum(x.quantity*s.cost) from menutr as m, expense as x, storage as s "
                                                                "where m.idm=%1 and x.id_expence_docum=m.id_ex and s.id=x.id_storage").arg(saved))
                              ->value(0).toDouble();
    ASSERT_GT(issued, 0);
    QStringList products;
    for (auto rs = database.openRecordset(QStringLiteral("select distinct p.pname from products as p, menutr_point as m where m.id_product=p.id and m.idm=%1").arg(saved));
         !rs->eof(); rs->moveNext())
        products << rs->value(0).toString().simplified();
    QStringList dishes;
    for (auto rs = database.openRecordset(QStringLiteral("select distinct c.cname from card_recipes as c, day_menu_point as p where c.id=p.id_card_recipe and p.id_day_menu=%1").arg(dayMenu));
         !rs->eof(); rs->moveNext())
        dishes << rs->value(0).toString().simplified();
    ASSERT_GE(products.size(), 2);
    ASSERT_GE(dishes.size(), 2);

    const menureqprint::MenuReqPrintDocument document = menureqprint::PrintDocumentOf(dayMenu, saved, store);
    const MenuReqPrintContext context{dayMenu, 0, saved, store};
    const auto title = [&](const QString& head, bool gross) { return menureqprint::MenuRequirementTitle(head, gross, number, date); };
    QList<FormPaper> forms;
    ScriptedMessages msgs;
    msgs.refuseUnexpected().answerBeyondScript(QStringLiteral("Печатная форма меню-требования выполнена и сохранена в файле"), MsgAnswer::Ok);
    for (const bool gross : {false, true}) {
        FormPaper general{menureqprint::PrintMenuRequirementForm(document, gross), title(QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ НА ВЫДАЧУ ПРОДУКТОВ ПИТАНИЯ"), gross),
                          {organisation, okpo, inn}};
        general.maxPages = 15;
        general.weights = menureqprint::WeightsWord(gross);
        forms << general;
        FormPaper cook{menureqprint::PrintCookForm(document, true, gross), title(QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ ДЛЯ ПОВАРА"), gross)};
        cook.header = QStringLiteral("Наименование продукта");
        cook.rowNames = products;
        cook.maxPages = 15;
        cook.weights = menureqprint::WeightsWord(gross);
        forms << cook;
    }
    // The statutory forms print what the store issues: gross.
    FormPaper form299{statutory::PrintForm299(context, true), QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ НА ВЫДАЧУ ПРОДУКТОВ ПИТАНИЯ (брутто) № %1 от %2").arg(number, date.toString(QStringLiteral("dd.MM.yyyy"))),
                      {organisation, QStringLiteral("по ОКПО"), okpo, QStringLiteral("ИНН/КПП"), inn, QStringLiteral("Кладовщик"), QStringLiteral("Соколова А.И.")}};
    form299.header = QStringLiteral("Наименование продукта");
    form299.rowNames = products;
    form299.totalSum = issued;
    form299.maxPages = 4;
    form299.weights = QStringLiteral("брутто");
    forms << form299;
    whenModal<menureqprint::FrmParamMT>([](menureqprint::FrmParamMT* d) { d->Ok_Click(); });
    FormPaper okud{statutory::PrintFormOkud0504202(context, true), title(QStringLiteral("МЕНЮ-ТРЕБОВАНИЕ НА ВЫДАЧУ ПРОДУКТОВ ПИТАНИЯ"), true),
                   {organisation, QStringLiteral("0504202"), QStringLiteral("ИНН/КПП"), inn}};
    okud.rowNames = products;
    okud.totalSum = issued;
    okud.maxPages = 4;
    okud.weights = QStringLiteral("брутто");
    forms << okud;
    for (const FormPaper& f : forms)
        ASSERT_TRUE(QFileInfo::exists(f.file)) << f.title.toStdString();

    // Form No. 299 adds each product's sum for all its eaters into its total; the figures are the expense's.
    {
        auto book = Workbook::open(form299.file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        bool found = false;
        for (int r = 1; r <= sheet.lastUsedCell().first && !found; ++r)
            if (sheet.text(r, 4) == QStringLiteral("Итого"))
                for (int c = 9; c <= sheet.lastUsedCell().second; ++c)
                    if (!sheet.formulaLocal(r, c).isEmpty()) {
                        EXPECT_NEAR(sheet.value(r, c).number, issued, 0.005);
                        found = true;
                    }
        EXPECT_TRUE(found);
    }
    const QString out = QStringLiteral(KORVEL_TEST_OUTPUT) + QStringLiteral("/menu-requirement");
    QDir(out).removeRecursively();
    CheckFormPapers(forms, out);
    // The workbooks stay beside their PDFs.
    for (const FormPaper& f : forms)
        QFile::copy(f.file, out + QLatin1Char('/') + QFileInfo(f.file).fileName());
}
