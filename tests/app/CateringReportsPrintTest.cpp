// The ration-control statements, the chemical-composition reports and the book of material values made
// from the running program's menu and toolbar on the shipped data with the sample documents, their
// parameters typed into the report parameter dialog, then printed to PDF by LibreOffice.
#include "OnAShippedDatabase.h"
#include "support/PaperCheck.h"
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/WhenModal.h"

#include "RunningProgram.h"
#include "data/common/AppState.h"
#include "data/common/OfficeHelpers.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/db/Database.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "dialogs/ReportParameterDialog.h"
#include "logic/stock/RationReports.h"
#include "logic/stock/StoreReports.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <cmath>
#include <functional>

namespace {

const QDate kDay = ShippedDatabase::kSampleDay;

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

class CateringReportsPrint : public OnAShippedDatabase {
protected:
    // Runs `action` with the dialog answered by `answer` and OK; the saved file, which the message names.
    QString print(QAction* action, const QString& saved, const std::function<void(ReportParameterDialog*)>& answer)
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"") + saved);
        EXPECT_TRUE(action->isEnabled()) << saved.toStdString();
        whenModal<ReportParameterDialog>([answer](ReportParameterDialog* dialog) {
            answer(dialog);
            dialog->confirm();
        });
        action->trigger();
        QApplication::processEvents();
        // The newest of the name: the test program's earlier tests may have printed one too.
        const QFileInfoList files = QDir(DocumentsFolder()).entryInfoList({saved + QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
        EXPECT_FALSE(files.isEmpty()) << saved.toStdString();
        return files.isEmpty() ? QString() : files.first().absoluteFilePath();
    }
    // The row whose column `column` reads `text`; 0 when none.
    static int rowOf(const Worksheet& sheet, int column, const QString& text, int from = 1)
    {
        const int last = sheet.lastUsedCell().first;
        for (int r = from; r <= last; ++r)
            if (sheet.text(r, column).simplified() == text)
                return r;
        return 0;
    }
};

// Chooses the eater type in the dialog's list (the store list of the store statements).
void chooseEaterType(ReportParameterDialog* dialog, long long type)
{
    for (int i = 0; i < dialog->storeCombo->count(); ++i)
        if (dialog->storeCombo->itemKey(i) == type)
            dialog->storeCombo->setCurrentIndex(i);
}

}  // namespace

// The statements of the sample day, gross from the menu and net from the toolbar's drop-down, for one
// eater type chosen in the dialog: each norm group's line holds its norm, the grams per eater of the day
// and the deviation the calculation gives, stored as numbers.
TEST_F(CateringReportsPrint, TheRationControlStatementsPrintTheGramsPerEaterBesideTheNorms)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    const std::vector<RationEaterType> all = RationControlOf(database, 0, kDay, kDay, false);
    ASSERT_FALSE(all.empty());
    const RationEaterType& type = all.front();
    ASSERT_GT(type.childDays, 0);

    // The dialog asks the period and the eater type; its captions are whole.
    QList<Paper> papers;
    for (bool net : {false, true}) {
        const std::vector<RationEaterType> expected = RationControlOf(database, type.id, kDay, kDay, net);
        ASSERT_EQ(expected.size(), 1u);
        const QString title = QStringLiteral("Ведомость контроля за рационом питания (%1)").arg(net ? QStringLiteral("нетто") : QStringLiteral("брутто"));
        QAction* action = net ? main->toolMenuItem(QStringLiteral("keyVedNt")) : main->menuItem(QStringLiteral("mnuVedKon"));
        ASSERT_NE(action, nullptr);
        const QString file = print(action, title + QStringLiteral(" с %1 по %1").arg(dayText(kDay)), [&](ReportParameterDialog* d) {
            EXPECT_EQ(d->windowTitle(), title);
            EXPECT_GE(d->storeLabel->width(), d->storeLabel->sizeHint().width());
            EXPECT_LE(d->storeCombo->geometry().right(), d->stockReportFrame->width());
            EXPECT_EQ(d->storeCombo->itemText(0), QStringLiteral("Все"));
            EXPECT_FALSE(d->includeSumsCheck->isVisible());
            d->stockFromDate->setDate(kDay);
            d->stockToDate->setDate(kDay);
            chooseEaterType(d, type.id);
        });
        auto book = Workbook::open(file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        // Columns: №, name, norm, the day, average, deviation.
        // The groups and their products take three pages at most for a day.
        Paper paper{file, {title, type.name, QStringLiteral("Количество питающихся")}, 3, 1, {}};
        int groupsWithNorm = 0;
        for (const RationGroup& g : expected.front().groups) {
            const int r = rowOf(sheet, 2, g.name);
            ASSERT_GT(r, 0) << g.name.toStdString();
            EXPECT_EQ(sheet.value(r, 5).kind, CellValue::Number) << g.name.toStdString();
            EXPECT_NEAR(sheet.value(r, 5).number, g.average, 1e-9);
            EXPECT_NEAR(sheet.value(r, 4).number, g.perEater.front().value_or(0), 1e-9);
            if (g.norm) {
                ++groupsWithNorm;
                EXPECT_NEAR(sheet.value(r, 3).number, *g.norm, 1e-6);
                EXPECT_NEAR(sheet.value(r, 6).number, g.deviation().value_or(0), 1e-9);
            }
            for (const RationProduct& p : g.products)
                EXPECT_GT(rowOf(sheet, 2, p.name, r), 0) << p.name.toStdString();
            // Long names wrap in their cell and read apart on the page.
            if (g.name.size() < 24)
                paper.mustShow << g.name;
        }
        EXPECT_GT(groupsWithNorm, 0);
        papers << paper;
    }
    // The toolbar button runs the net statement itself; its menu offers both.
    EXPECT_TRUE(main->toolButton(QStringLiteral("keyVedKontr"))->isEnabled());
    EXPECT_EQ(main->toolButton(QStringLiteral("keyVedKontr"))->popupMode(), QToolButton::MenuButtonPopup);

    // A period without eaters says so and saves nothing.
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("С 01.01.2025 по 31.01.2025 нет ни меню на день с количеством питающихся, ни расхода продуктов на "
                                   "питающихся."));
        whenModal<ReportParameterDialog>([](ReportParameterDialog* d) {
            d->stockFromDate->setDate(QDate(2025, 1, 31));   // typed the wrong way round
            d->stockToDate->setDate(QDate(2025, 1, 1));
            d->confirm();
        });
        main->menuItem(QStringLiteral("mnuVedKon1"))->trigger();
        QApplication::processEvents();
    }
    CheckPapers(papers, dir.file(QStringLiteral("pdf")));
}

// The reports of the sample day for every eater type: net from the day menu's dishes, gross from the
// products issued; per eater type each indicator's norm, average per child-day and share of the norm as
// the calculation gives them.
TEST_F(CateringReportsPrint, TheChemicalCompositionReportsPrintEachIndicatorBesideItsNorm)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    QList<Paper> papers;
    for (bool gross : {false, true}) {
        const std::vector<CompositionEaterType> expected = ChemicalCompositionOf(database, 0, kDay, kDay, gross);
        ASSERT_FALSE(expected.empty());
        const QString title = QStringLiteral("Отчет о химическом составе (%1)").arg(gross ? QStringLiteral("брутто") : QStringLiteral("нетто"));
        QAction* action = gross ? main->menuItem(QStringLiteral("mnuSostav1")) : main->toolMenuItem(QStringLiteral("keyNet"));
        ASSERT_NE(action, nullptr);
        const QString file = print(action, title + QStringLiteral(" с %1 по %1").arg(dayText(kDay)), [](ReportParameterDialog* d) {
            d->stockFromDate->setDate(kDay);
            d->stockToDate->setDate(kDay);
        });
        auto book = Workbook::open(file);
        ASSERT_TRUE(book);
        const Worksheet& sheet = *book->activeSheet();
        Paper paper{file, {title}, 1, 1, {}};
        bool normed = false;
        int from = 1;
        for (const CompositionEaterType& t : expected) {
            const int caption = rowOf(sheet, 1, QStringLiteral("Тип питающихся: %1. Детодней за период: %2").arg(t.name).arg(t.childDays), from);
            ASSERT_GT(caption, 0) << t.name.toStdString();
            ASSERT_GT(t.childDays, 0);
            for (size_t k = 0; k < t.rows.size(); ++k) {
                const CompositionRow& row = t.rows[k];
                const int r = caption + 1 + static_cast<int>(k);
                EXPECT_EQ(sheet.text(r, 1), row.name);
                EXPECT_EQ(sheet.value(r, 4).kind, CellValue::Number);
                // Each cell holds its figure to the digits it shows.
                EXPECT_EQ(sheet.value(r, 4).number, figureToDecimals(row.average, sheet.text(r, 4).section(QLatin1Char(','), 1).size()));
                EXPECT_EQ(sheet.value(r, 6).number, figureToDecimals(row.amount, sheet.text(r, 6).section(QLatin1Char(','), 1).size()));
                if (row.norm) {
                    EXPECT_NEAR(sheet.value(r, 3).number, *row.norm, 1e-4);
                    EXPECT_NEAR(sheet.value(r, 5).number, row.percent().value_or(0), 1e-9);
                    normed = normed || *row.norm > 0;
                }
            }
            EXPECT_GT(t.rows.front().average, 0) << t.name.toStdString();
            paper.mustShow << t.name;
            from = caption + 1;
        }
        EXPECT_TRUE(normed);
        papers << paper;
    }
    CheckPapers(papers, dir.file(QStringLiteral("pdf")));
}

// The book of the sample month for every store: a line per product and price with the balance the
// balance service gives at both ends.
TEST_F(CateringReportsPrint, TheBookOfMaterialValuesKeepsALinePerProductAndPrice)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    const QDate from = kDay.addDays(-30);
    const std::vector<StoreProductJournal> pages = StoreMaterialBook(database, 0, from, kDay);
    ASSERT_FALSE(pages.empty());
    const QString name = QStringLiteral("Книга учета материальных ценностей с %1 по %2").arg(dayText(from), dayText(kDay));
    const QString file = print(main->menuItem(QStringLiteral("MnuBookUschOtch")), name, [&](ReportParameterDialog* d) {
        d->stockFromDate->setDate(from);
        d->stockToDate->setDate(kDay);
    });
    EXPECT_TRUE(main->menuItem(QStringLiteral("MnuBookUsch"))->isEnabled());
    auto book = Workbook::open(file);
    ASSERT_TRUE(book);
    const Worksheet& sheet = *book->activeSheet();
    // Each product's line, in the book's order, closes on the balance at the end of the period.
    int lines = 0;
    const int last = sheet.lastUsedCell().first;
    size_t page = 0;
    for (int r = 1; r <= last && page < pages.size(); ++r) {
        const StoreProductJournal& p = pages[page];
        if (sheet.text(r, 2) != p.product || sheet.value(r, 1).kind != CellValue::Number)
            continue;
        ++page;
        EXPECT_EQ(sheet.value(r, 12).kind, CellValue::Number);
        EXPECT_NEAR(sheet.value(r, 12).number, p.closing.quantity, 1e-9) << p.product.toStdString();
        EXPECT_NEAR(sheet.value(r, 13).number, p.closing.sum, 1e-9) << p.product.toStdString();
        ++lines;
    }
    EXPECT_EQ(lines, static_cast<int>(pages.size()));
    Paper paper{file, {QStringLiteral("Книга учета материальных ценностей"), pages.front().product}, 4, 1, {}};
    CheckPapers({paper}, dir.file(QStringLiteral("pdf")));
}
