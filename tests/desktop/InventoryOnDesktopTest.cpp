// The inventory window on a real desktop: opened from the menu for a store and a day of the shipped
// database, looked at on the screen (whole, readable, the focus in the count field), a count typed and
// saved, the inventory and comparison statements printed from it and read back as LibreOffice prints
// them: the counted quantity, the shortage it makes in quantity and money, and the signatures of the
// commission. A screenshot of the window goes to the screens folder for a reviewer.
#include "shell/dialogs/DesktopLinks.h"
#include "app/OnAShippedDatabase.h"
#include "app/RunningProgram.h"
#include "desktop/WhatTheUserSees.h"
#include "support/OfficeCheck.h"
#include "support/RequiredProgram.h"
#include "support/PdfText.h"
#include "support/ScriptedMessages.h"
#include "support/StatementCheck.h"
#include "support/TypeKeys.h"
#include "support/WhenModal.h"

#include "data/common/OfficeHelpers.h"
#include "dialogs/ReportParameterDialog.h"
#include "logic/forms/PaperWriter.h"
#include "logic/stock/StoreReports.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "store/InventoryCountDialog.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QWindow>
#include <cmath>
#include <gtest/gtest.h>

namespace {

QString newestPrint(const QString& start)
{
    const QFileInfoList files = QDir(DocumentsFolder()).entryInfoList({start + QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

class InventoryOnDesktop : public OnAShippedDatabase {};

}  // namespace

TEST_F(InventoryOnDesktop, ACountTypedAndSavedPrintsItsStatements)
{
    // The prints are noted, not handed to the desktop (the walk before may have taken the suite's recorder away).
    DesktopLinks::setOpener([](const QUrl&) { return true; });
    RunningProgram program;
    ASSERT_NE(program.main.data(), nullptr);
    db::Database& database = *appState().currentDatabase;
    const QDate day = ShippedDatabase::kSampleDay;
    const long long store = database.openRecordset(QStringLiteral("select min(IDSS) as s from STORAGES"))->value(0).toLongLong();
    // A delivery of the day besides what the examples keep gives the count something to find.
    const QString jetDay = day.toString(QStringLiteral("MM/dd/yyyy"));
    database.execute(QStringLiteral("insert into receipt ([№docum], rdate, status) values (\"7\", #%1#, -1)").arg(jetDay));
    const long long receipt = database.openRecordset(QStringLiteral("select max(id) as r from receipt"))->value(0).toLongLong();
    database.execute(QStringLiteral("insert into storage (id_receipt, id_product, quantity, cost, IDSS, status, id_ed_izmer, date_realization) "
                                    "select %1, min(id), 12.5, 40, %2, 0, min(id_ed_izmer), #%3# from products")
                         .arg(receipt)
                         .arg(store)
                         .arg(day.addDays(10).toString(QStringLiteral("MM/dd/yyyy"))));
    const std::vector<StoreInventoryLine> before = StoreInventory(database, store, day);
    ASSERT_FALSE(before.empty());
    const StoreInventoryLine first = before.front();
    ASSERT_GT(first.book.quantity, 0.002);
    // Half of the book quantity counted on the first line; the others are not counted.
    const double counted = std::round(first.book.quantity * 500) / 1000;
    const double shortage = first.book.quantity - counted;

    ScriptedMessages msgs;
    // The new file's organisation card names no OKPO and no person: each unified form asks first, and
    // prints at "Да".
    msgs.expect(QStringLiteral("не заполнено: ОКПО, кладовщик (материально ответственное лицо), руководитель. Без этого форма «Инвентаризационная ведомость (ОКУД 0504087)»"),
                MsgAnswer::Yes);
    msgs.expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"Инвентаризационная ведомость (ОКУД 0504087) склада"));
    msgs.expect(QStringLiteral("не заполнено: ОКПО, кладовщик (материально ответственное лицо), руководитель. Без этого форма «Сличительная ведомость (ОКУД 0504092)»"),
                MsgAnswer::Yes);
    msgs.expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"Сличительная ведомость (ОКУД 0504092) склада"));
    QStringList faults;
    bool shown = false;
    whenModal<ReportParameterDialog>([&](ReportParameterDialog* d) {
        for (int i = 0; i < d->storeCombo->count(); ++i)
            if (d->storeCombo->itemKey(i) == store)
                d->storeCombo->setCurrentIndex(i);
        d->stockToDate->setDate(day);
        // The parameters dialog shows its title whole.
        seen::waitUntilShown(d);
        faults << seen::titleFaults(d) << seen::sizeFaults(d, QSize(200, 100));
        whenModal<InventoryCountDialog>([&](InventoryCountDialog* w) {
            shown = true;
            seen::waitUntilShown(w);
            faults << seen::sizeFaults(w, QSize(600, 400)) << seen::unreadableTexts(w);
            // Every column stands whole in the list at the window's default size, the last one too.
            const QHeaderView* header = w->list()->header();
            for (int c = 0; c < header->count(); ++c)
                if (!header->isSectionHidden(c) && header->sectionViewportPosition(c) + header->sectionSize(c) > w->list()->viewport()->width())
                    faults << QStringLiteral("column «%1» is cut: it ends at %2 of a list %3 wide")
                                  .arg(w->list()->headerItem()->text(c))
                                  .arg(header->sectionViewportPosition(c) + header->sectionSize(c))
                                  .arg(w->list()->viewport()->width());
            if (QApplication::focusWidget() != w->countField())
                faults << QStringLiteral("the focus is on %1, not in the count field").arg(seen::focusHolder(w));
            EXPECT_EQ(w->list()->currentRow(), 1);
            QTest::keyClicks(w->countField(), QString::number(counted, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(',')));
            QTest::keyClick(w->countField(), Qt::Key_Return);
            seen::waitUntilShown(w);
            QDir().mkpath(QStringLiteral(KORVEL_DESKTOP_SCREENS));
            w->screen()->grabWindow(0).save(QStringLiteral(KORVEL_DESKTOP_SCREENS) + QStringLiteral("/inventory-count.png"));
            QTest::mouseClick(w->saveButton(), Qt::LeftButton);
            EXPECT_FALSE(w->modified());
            QTest::mouseClick(w->printButton(), Qt::LeftButton);
            QTest::mouseClick(w->comparisonButton(), Qt::LeftButton);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        d->confirm();
    });
    program.main->menuItem(QStringLiteral("mnuInVed"))->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(shown);
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");

    // Exactly the counted line is stored.
    auto rs = database.openRecordset(QStringLiteral("select id_product, kolf from INVENT where IDSS=%1").arg(store));
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->value(0).toLongLong(), first.productId);
    EXPECT_NEAR(rs->value(1).toDouble(), counted, 1e-9);
    rs->moveNext();
    EXPECT_TRUE(rs->eof());

    const QString inventory = newestPrint(QStringLiteral("Инвентаризационная ведомость"));
    const QString comparison = newestPrint(QStringLiteral("Сличительная ведомость"));
    ASSERT_FALSE(inventory.isEmpty());
    ASSERT_FALSE(comparison.isEmpty());
    SKIP_WITHOUT_OFFICE();
    const QString out = dir.file(QStringLiteral("pdf"));
    QDir().mkpath(out);
    QString log;
    ASSERT_TRUE(OfficeCheck::convert({inventory, comparison}, QStringLiteral("pdf"), out, &log)) << log.toStdString();
    const auto pdf = [&out](const QString& file) {
        return PdfText::load(out + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf"));
    };
    const QLocale english(QLocale::English);
    // A quantity as the statements print it: in its product's digits, and every digit it holds.
    const int digits = paper::quantityDecimals(
        database.openRecordset(QStringLiteral("select rule_okr from products where id=%1").arg(first.productId))->value(0));
    const auto printed = [&](double quantity) { return english.toString(quantity, 'f', paper::storedQuantityDecimals(quantity, digits)); };
    const PdfText compared = pdf(comparison);
    const StoreInventoryLine after = StoreInventory(database, store, day).front();
    // The counted quantity, the shortage and its sum at the line's price, and the totals.
    EXPECT_TRUE(compared.contains(printed(counted))) << compared.all().toStdString();
    EXPECT_TRUE(compared.contains(printed(shortage))) << compared.all().toStdString();
    EXPECT_FALSE(compared.contains(QStringLiteral("Итого количество"))) << compared.all().toStdString();
    EXPECT_TRUE(compared.contains(english.toString(-after.difference().sum, 'f', 2))) << compared.all().toStdString();
    EXPECT_TRUE(pdf(inventory).contains(printed(first.book.quantity)));
    StatementRequisites commission;
    commission.organisation = database.openRecordset(QStringLiteral("select Naim from INF"))->value(0).toString().simplified();
    commission.signatures = {QStringLiteral("Председатель комиссии"), QStringLiteral("Члены комиссии"),
                             QStringLiteral("Материально ответственное лицо"), QStringLiteral("Руководитель учреждения")};
    CheckStatements({inventory, comparison}, commission, out);
}
