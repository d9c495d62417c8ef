// Reports of the kitchen's store made from the running program's menu on the shipped data with the
// sample documents, their parameters typed into the report parameter dialog, then printed to PDF by
// LibreOffice.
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
#include "printing/dialogs/frmInput.h"
#include "store/StoreReports.h"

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
    QString print(QAction* action, const QString& saved, const std::function<void(frmInput*)>& answer)
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"") + saved);
        EXPECT_TRUE(action->isEnabled()) << saved.toStdString();
        whenModal<frmInput>([answer](frmInput* dialog) {
            answer(dialog);
            dialog->bPrint_Click();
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

}  // namespace

// The book of the sample month for every store: a page per product and price with the documents of the
// sample day, whom they came from or went to, and the balance the balance service gives.
TEST_F(CateringReportsPrint, TheBookOfMaterialValuesKeepsAPagePerProductAndPrice)
{
    RunningProgram program;
    frmMain* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *appState().currentDatabase;
    const QDate from = kDay.addDays(-30);
    const std::vector<StoreProductJournal> pages = StoreMaterialBook(database, 0, from, kDay);
    ASSERT_FALSE(pages.empty());
    const QString name = QStringLiteral("Книга учета материальных ценностей с %1 по %2").arg(dayText(from), dayText(kDay));
    const QString file = print(main->menuItem(QStringLiteral("MnuBookUschOtch")), name, [&](frmInput* d) {
        d->DTP3->setDate(from);
        d->DTP1->setDate(kDay);
    });
    EXPECT_TRUE(main->menuItem(QStringLiteral("MnuBookUsch"))->isEnabled());
    auto book = Workbook::open(file);
    ASSERT_TRUE(book);
    const Worksheet& sheet = *book->activeSheet();
    // Each page closes on its line "Итого" with the receipts, the issues and the closing balance.
    int closings = 0;
    const int last = sheet.lastUsedCell().first;
    size_t page = 0;
    for (int r = 1; r <= last && page < pages.size(); ++r) {
        if (sheet.text(r, 2) != QStringLiteral("Итого"))
            continue;
        const StoreProductJournal& p = pages[page++];
        EXPECT_EQ(sheet.value(r, 8).kind, CellValue::Number);
        EXPECT_NEAR(sheet.value(r, 8).number, p.closing.quantity, 1e-9) << p.product.toStdString();
        EXPECT_NEAR(sheet.value(r, 9).number, p.closing.sum, 1e-9) << p.product.toStdString();
        ++closings;
    }
    EXPECT_EQ(closings, static_cast<int>(pages.size()));
    Paper paper{file, {QStringLiteral("Книга учета материальных ценностей"), QStringLiteral("Пищеблок"), pages.front().product}, 12, 1, {}};
    CheckPapers({paper}, dir.file(QStringLiteral("pdf")));
}
