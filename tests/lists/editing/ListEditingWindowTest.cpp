#include "support/MenuWindows.h"
#include "EditingDatabase.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "data/common/WindowRouter.h"
#include "logic/lists/ListOperations.h"
#include "lists/ListWindowRegistration.h"
#include "logic/lists/editing/ListEditing.h"
#include "lists/ListWindowWidget.h"
#include "platform/controls/ListViewControl.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The real list window of the product groups over a small database, with the editing commands installed
// and the record dialog replaced by a fake that renames the record it is handed.
class ListEditingWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterListWindow();
        appState().assistantPagePath = QString();
        listOperations() = ListOperations();
        saved = listEditingHooks();
        listEditingHooks() = ListEditingHooks();
        listEditingHooks().showRecordDialog = [this] {
            opened << appState().currentRecordId;
            return false;
        };
        InstallListEditing();
        db.run({"INSERT INTO product_group (id, pname) VALUES (1, 'Бакалея')", "INSERT INTO product_group (id, pname) VALUES (2, 'Крупы')",
                "INSERT INTO product_group (id, pname) VALUES (3, 'Мясо')", "INSERT INTO product_group (id, pname) VALUES (4, 'Овощи')",
                "INSERT INTO products (id, pname, id_product_group) VALUES (1, 'Говядина', 3)"});
        list = OpenFromMenu<ListWindowWidget>(m_main, "mnuPGroup");
        if (list)
            list->ref();
    }
    void TearDown() override
    {
        m_main->close();
        m_main.reset();
        WindowRouter::unregisterFactory(WindowClass::ListWindow);
        listOperations() = ListOperations();
        listEditingHooks() = saved;
    }
    QStringList names()
    {
        QStringList texts;
        for (int row = 1; row <= list->masterList().rowCount(); ++row)
            texts << list->masterList().text(row, 2);
        return texts;
    }
    void choose(QList<int> rows)
    {
        ListViewControl& lv = list->masterList();
        lv.clearSelection();
        lv.setCurrentRow(rows.first());
        for (int r : rows)
            lv.setRowSelected(r, true);
    }
    EditingDatabase db;
    ListEditingHooks saved;
    std::unique_ptr<MainWindow> m_main;
    ListWindowWidget* list = nullptr;
    QList<long long> opened;
};

TEST_F(ListEditingWindow, DeleteKeyToolbarAndActionsDeleteUnderTheGuardsAndSelectTheNextRow)
{
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(names(), (QStringList{"Бакалея", "Крупы", "Мясо", "Овощи"}));
    choose({2, 3});
    {
        ScriptedMessages msgs;
        msgs.expect("Удалить выделенные строки?", MsgAnswer::Yes);
        msgs.expect("Невозможно удалить группу продуктов \"Мясо\", так как она используется в справочнике продуктов.", MsgAnswer::Yes);
        QTest::keyClick(&list->masterList(), Qt::Key_Delete);
        EXPECT_TRUE(msgs.allUsed());
    }
    EXPECT_EQ(names(), (QStringList{"Бакалея", "Мясо", "Овощи"}));
    EXPECT_EQ(list->masterList().selectedRows(), QList<int>{2});
    EXPECT_EQ(m_main->panelText(1), QStringLiteral("Удалено строк: 1"));

    choose({3});
    {
        ScriptedMessages msgs;
        // The question names the one row it deletes.
        msgs.expect("Удалить выделенную строку «Овощи»?", MsgAnswer::Yes);
        list->button(QStringLiteral("keyDel"))->trigger();
    }
    EXPECT_EQ(names(), (QStringList{"Бакалея", "Мясо"}));
    EXPECT_EQ(list->masterList().selectedRows(), QList<int>{2});

    choose({1});
    {
        ScriptedMessages msgs;
        msgs.expect("Удалить выделенную строку «Бакалея»?", MsgAnswer::No);
        m_main->menuItem(QStringLiteral("mnuDS4"))->trigger();
    }
    EXPECT_EQ(db.number("SELECT Count(*) FROM product_group"), 2);
}

TEST_F(ListEditingWindow, EditAndCopyFromToolbarKeysAndActionsOpenTheSelectedRecord)
{
    ASSERT_NE(list, nullptr);
    choose({3});
    list->button(QStringLiteral("keyEdit"))->trigger();
    QTest::keyClick(&list->masterList(), Qt::Key_Return);
    m_main->menuItem(QStringLiteral("mnuDS2"))->trigger();
    QTest::keyClick(&list->masterList(), Qt::Key_F9);
    m_main->menuItem(QStringLiteral("mnuDS3"))->trigger();
    EXPECT_EQ(opened, (QList<long long>{3, 3, 3, 3, 3}));
    EXPECT_TRUE(list->button(QStringLiteral("keyEdit"))->isEnabled());
    EXPECT_TRUE(list->button(QStringLiteral("keyDel"))->isEnabled());
}

}  // namespace
