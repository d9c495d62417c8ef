// The list print reached from a real list window: "Печать..." of the main menu calls the window's
// print, and the items of the print drop-down of the dishes list.
#include "support/LogLines.h"
#include "PrintDatabase.h"

#include "data/common/AppState.h"
#include "data/common/OfficeHelpers.h"
#include "data/common/WindowCodes.h"
#include "logic/lists/ListOperations.h"
#include "lists/ListWindowWidget.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Folders.h"
#include "platform/core/StatusReporter.h"
#include "platform/sheet/Workbook.h"
#include "printing/lists/ListPrint.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Stands in as the process-wide status reporter for its own lifetime and keeps each status text in
// order; progress calls are dropped. The destructor installs nullptr whatever is current, so two
// of these must not overlap.
class StatusRecorder : public StatusReporter {
public:
    StatusRecorder() { StatusReporter::install(this); }
    ~StatusRecorder() override { StatusReporter::install(nullptr); }
    void setStatusText(const QString& text) override { texts << text; }
    void setProgressRange(int) override {}
    void setProgressValue(int) override {}
    QStringList texts;
};

// Registers the list prints before each test and puts a default-constructed ListOperations back
// afterwards, so the registrations do not reach later tests. The destructor body runs while data
// and status are still alive.
class ListWindowPrint : public ::testing::Test {
protected:
    ListWindowPrint() { RegisterListPrints(); }
    ~ListWindowPrint() override { listOperations() = ListOperations(); }
    std::unique_ptr<ListWindowWidget> open(int code)
    {
        // The code has to be in the shared state before the window is constructed, because the
        // constructor takes no argument that could carry it.
        appState().windowCode = code;
        auto window = std::make_unique<ListWindowWidget>();
        window->show();
        window->refreshOnActivation();
        return window;
    }
    PrintDatabase data;
    StatusRecorder status;
};

}  // namespace

// Prints the same list twice, first refused and then accepted, so the file's absence and presence
// are both tied to the answer.
TEST_F(ListWindowPrint, MainMenuPrintOfAFewColumnList)
{
    data.unit(QStringLiteral("коробка"));
    auto window = open(KindUnits);
    ASSERT_GT(window->masterList().rowCount(), 0);
    // Taken before printing: once the print has saved its file this name is no longer free, and a
    // later call would give a different one.
    const QString name = FirstFreeFileName(DocumentsFolder(), QStringLiteral("Справочник Единицы измерения"), QStringLiteral(".xlsx"));
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатать справочник Единицы измерения?"), MsgAnswer::No);
        // True comes back even though the user answers No, so the result does not tell whether a
        // file was made.
        EXPECT_TRUE(window->printWindow());
    }
    EXPECT_FALSE(QFile::exists(DocumentsFolder() + QLatin1Char('/') + name));
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатать справочник Единицы измерения?"), MsgAnswer::Yes);
        msgs.expect(QStringLiteral("Печатная форма справочника выполнена и сохранена в файле \"") + name + QStringLiteral("\"."));
        window->printWindow();
    }
    EXPECT_EQ(status.texts.last(), QStringLiteral("Печатная форма справочника выполнена."));
    auto book = Workbook::open(DocumentsFolder() + QLatin1Char('/') + name);
    ASSERT_TRUE(book);
    const Worksheet& s = *book->activeSheet();
    EXPECT_EQ(s.text(1, 1), kindWindowTitle(KindUnits));
    EXPECT_EQ(s.text(3, 2), QStringLiteral("Наименование"));
    // The header stands in row 3 and the numbered rows start in row 4, so the last number equals
    // the row count: with 5 units, cell (8, 1) holds 5.
    EXPECT_EQ(s.value(3 + window->masterList().rowCount(), 1).number, window->masterList().rowCount());
}

TEST_F(ListWindowPrint, DropDownItemsOfTheDishList)
{
    auto window = open(KindDishes);
    QAction* calc = window->printMenuItem(QStringLiteral("keyCalc"));
    ASSERT_TRUE(calc);
    EXPECT_TRUE(calc->isEnabled());
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатать Калькуляционную карточку?"), MsgAnswer::Cancel);
        calc->trigger();
    }
    // The click is logged with the item's caption and the window title even though the print was
    // then cancelled.
    EXPECT_TRUE(LastLogLine().endsWith(QStringLiteral("Кнопка тулбара Калькуляционная карточка (") + window->windowTitle() + QLatin1Char(')')));
    // The chemical composition of an empty dish list has nothing to print and says so.
    status.texts.clear();
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Справочник пуст. Печать невозможна."));
        window->printMenuItem(QStringLiteral("HimSostav"))->trigger();
    }
    // An empty list ends with the message alone; the status line must not report a failed form as
    // well.
    EXPECT_FALSE(status.texts.contains(QStringLiteral("Печатная форма не создана.")));
}

// The same missing template is met twice, with the offer to print without it first declined and
// then accepted.
TEST_F(ListWindowPrint, WithoutItsTemplateAListPrintsIntoAnEmptyWorkbookWhenTheUserAgrees)
{
    // The window is opened while the usual program folder is still in force; the override below
    // affects just the printing.
    auto window = open(KindUnits);
    TempDir empty;
    QDir().mkpath(empty.file(QStringLiteral("Помощник")));
    Folders::setProgramFolderOverride(empty.path());
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатать справочник Единицы измерения?"), MsgAnswer::Yes);
        msgs.expect(QStringLiteral("Шаблон справочника не найден! Он должен находиться в файле \"Справочник Единицы измерения (шаблон).xlsx\" "
                                   "в папке \"Шаблоны\". Выполнить печать без шаблона?"),
                    MsgAnswer::No);
        window->printWindow();
        // No is the default button, so confirming without reading does not print without a
        // template.
        EXPECT_EQ(msgs.requests().back().defaultButton, MsgAnswer::No);
    }
    // After the refusal the print must stop before it starts a worksheet; the same text is
    // required after the second round.
    EXPECT_FALSE(status.texts.contains(QStringLiteral("Создаем рабочий лист")));
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печатать справочник Единицы измерения?"), MsgAnswer::Yes);
        // Here parts of the messages are enough: this is the end of the question spelled out in
        // full above.
        msgs.expect(QStringLiteral("Выполнить печать без шаблона?"), MsgAnswer::Yes);
        msgs.expect(QStringLiteral("Печатная форма справочника выполнена и сохранена в файле"));
        window->printWindow();
    }
    // The fixture does not touch the folder override, so the test has to replace it itself before
    // it ends.
    Folders::setProgramFolderOverride(QString());
    EXPECT_TRUE(status.texts.contains(QStringLiteral("Создаем рабочий лист")));
}
