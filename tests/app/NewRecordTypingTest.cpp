// Typing into the windows that make a new record, in the running program on the shipped database: the
// first field takes what is typed and no key typed into a field presses a button.
#include "OnAShippedDatabase.h"
#include "support/MenuWindows.h"
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/TempDir.h"
#include "support/TypeKeys.h"
#include "support/WhenModal.h"
#include "RunningProgram.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "lists/ListWindowWidget.h"
#include "platform/db/Database.h"
#include "platform/core/Folders.h"
#include "platform/core/Settings.h"
#include "records/RecordDialogWidget.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <optional>
#include <gtest/gtest.h>

namespace {

class NewRecordTyping : public OnAShippedDatabase {
protected:
};

// The text a field shows, for the kinds of field that take typing; nullopt for anything else.
std::optional<QString> typedText(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w); e && !e->isReadOnly())
        return e->text();
    if (auto* n = qobject_cast<QPlainTextEdit*>(w); n && !n->isReadOnly())
        return n->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable())
        return c->currentText();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w); s && !s->isReadOnly())
        return s->text();
    return std::nullopt;
}

ListWindowWidget* OpenFromMenuOf(MainWindow& main, const char* item)
{
    main.menuItem(QString::fromLatin1(item))->trigger();
    QApplication::processEvents();
    return ActiveChildWindow<ListWindowWidget>(main);
}

}  // namespace

// Every window that makes a new record from a list or journal opens with the focus on a field: "ООО "
// typed at once lands there and the window stays open; no button is the default a key in a field would
// press. Left with Esc and "Нет", it stores nothing.
TEST_F(NewRecordTyping, TheFirstFieldTakesWhatIsTypedAndNoButtonIsPressed)
{
    RunningProgram program;
    ASSERT_NE(program.main, nullptr);
    const struct {
        const char* menuItem;
        const char* table;
    } lists[] = {
        {"mnuSupplier1", "supplier"}, {"mnuEdIzmer", "ed_izmer"}, {"mnuStorage1", "STORAGES"}, {"mnuProducts1", "products"},
        {"mnuCards2", "card_recipes"}, {"mnuReceip", "receipt"}, {"mnuOrder", "orders"}, {"mnuDayMenu", "day_menu"},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.menuItem);
        auto* journal = OpenFromMenuOf(*program.main, list.menuItem);
        ASSERT_NE(journal, nullptr);
        const long long rowsBefore = DbRecordCount(QStringLiteral("select * from ") + QString::fromLatin1(list.table));
        bool shown = false;
        whenModal<QDialog>([&](QDialog* dialog) {
            shown = true;
            QTest::qWaitForWindowActive(dialog, 2000);
            [&] {
                QWidget* field = dialog->focusWidget();
                ASSERT_NE(field, nullptr) << dialog->windowTitle().toStdString();
                const bool takesText = typedText(field).has_value();
                ASSERT_TRUE(takesText || qobject_cast<QCheckBox*>(field) || qobject_cast<QComboBox*>(field))
                    << dialog->windowTitle().toStdString() << ": the focus is on " << field->metaObject()->className() << " "
                    << field->objectName().toStdString();
                // Enter may press OK; no other button is pressed by a key typed elsewhere.
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    if (button->text() != QLatin1String("OK"))
                        EXPECT_FALSE(button->isDefault() || button->autoDefault()) << button->text().toStdString();
                TypeKeys(field, QStringLiteral("ООО "));
                EXPECT_TRUE(dialog->isVisible());
                if (takesText)
                    EXPECT_TRUE(typedText(field).value_or(QString()).contains(QStringLiteral("ООО ")))
                        << typedText(field).value_or(QString()).toStdString();
                QTest::keyClick(field, Qt::Key_Escape);
            }();
            if (dialog->isVisible())
                dialog->reject();
        });
        ScriptedMessages messages;
        // Questions on the way in (a receipt by an order, a hint) and the leaving question are answered No.
        messages.refuseUnexpected().answerBeyondScript(QStringLiteral("Сохран"), MsgAnswer::No);
        journal->button(QStringLiteral("keyAdd"))->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(shown);
        EXPECT_EQ(DbRecordCount(QStringLiteral("select * from ") + QString::fromLatin1(list.table)), rowsBefore);
        journal->parentWidget()->close();
        QApplication::processEvents();
    }
}
