// Each journal's toolbar command reaches its flow in the running program: the list window opened
// from the main menu, with the document flows installed as the program installs them.
#include "support/MenuWindows.h"
#include "FlowTest.h"

#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "lists/ListWindowRegistration.h"
#include "lists/ListWindowWidget.h"
#include "shell/MainWindow.h"
#include "store/flows/NewListRecord.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>

namespace {

class JournalWindows : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        RegisterListWindow();
        InstallDocumentFlows();
    }
    void TearDown() override
    {
        if (m_main)
            m_main->close();
        m_main.reset();
        WindowRouter::unregisterFactory(WindowClass::ListWindow);
        FlowTest::TearDown();
    }
    ListWindowWidget* open(const char* item) { return OpenFromMenu<ListWindowWidget>(m_main, item); }
    static void press(ListWindowWidget* list, const char* key)
    {
        QAction* button = list->button(QString::fromLatin1(key));
        ASSERT_NE(button, nullptr) << key;
        ASSERT_TRUE(button->isEnabled()) << key;
        button->trigger();
    }
    std::unique_ptr<MainWindow> m_main;
};

TEST_F(JournalWindows, DayMenus)
{
    ListWindowWidget* dayMenus = open("mnuDayMenu");
    ASSERT_NE(dayMenus, nullptr);
    msgs.expect(QStringLiteral("Заполнить меню из плана-меню?"), MsgAnswer::No);
    press(dayMenus, "keyAdd");
    EXPECT_EQ(log, QStringList{"plan days"});
    msgs.expect(QStringLiteral("Нет документов для выполнения данной функции."));
    press(dayMenus, "keyVvesti");
}

TEST_F(JournalWindows, MenuRequirements)
{
    ListWindowWidget* requirements = open("mnuM");
    ASSERT_NE(requirements, nullptr);
    msgs.expect(QStringLiteral("Нет документов меню на день. Создание меню-требования невозможно."));
    press(requirements, "keyAdd");
    msgs.expect(QStringLiteral("Не найдены меню-требования"));
    press(requirements, "keyPeresch");
}

TEST_F(JournalWindows, Receipts)
{
    ListWindowWidget* receipts = open("mnuReceip");
    ASSERT_NE(receipts, nullptr);
    press(receipts, "keyAdd");
    EXPECT_EQ(log, QStringList{"document 24 0"});
}

TEST_F(JournalWindows, Orders)
{
    ListWindowWidget* orders = open("mnuOrder");
    ASSERT_NE(orders, nullptr);
    msgs.expect(QStringLiteral("Нет документов для выполнения данной функции."));
    press(orders, "keyVvesti");
}

TEST_F(JournalWindows, Vitaminisation)
{
    ListWindowWidget* vitaminisation = open("mnuRVitamin");
    ASSERT_NE(vitaminisation, nullptr);
    msgs.expect(QStringLiteral("Нет группы продуктов \"Витамины\"."));
    press(vitaminisation, "keyAvtoJ1");
}

}  // namespace
