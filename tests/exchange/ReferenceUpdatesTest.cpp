/*
 * Checks the update of a preschool's or school's reference data from zipped XML packages: the move
 * to a new legal act, the ideal menu import, the choice of a recipe collection and the recipe
 * import under it. The fixture points the program folder at a temporary directory and fills a
 * template database with one eater type and one milk norm. Tests write packages into that
 * directory or a temporary one, script the message boxes, queue clicks for the modal dialogs, then
 * run the code and read the database back. The inf table, the global appState() and the archive
 * folder are the shared state they inspect. One test starts itself again as a child process that
 * is killed in mid-update.
 */
#include "app/ProgramWiring.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "logic/exchange/CollectionCatalogue.h"
#include "logic/exchange/ReferenceUpdates.h"
#include "logic/exchange/TechCardImport.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Folders.h"
#include "platform/db/UnfinishedAction.h"
#include "platform/db/Database.h"
#include "platform/xml/XmlDocument.h"
#include "platform/zip/ZipArchive.h"
#include "dialogs/OptionListDialog.h"
#include "shell/LegalActTransition.h"
#include "shell/dialogs/DesktopLinks.h"
#include "shell/dialogs/TransitionParametersDialog.h"
#include "support/KilledChild.h"
#include "support/ScriptedMessages.h"
#include "support/StatusLog.h"
#include "support/TemplateDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <iostream>
#include <gtest/gtest.h>

namespace {

const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Builds a small collection with one eater type, one recipe and one plan-menu line, tied together
// by the names Сад, 3-7 and Каша. rootAttributes lands directly behind "<entities", so it must
// begin with a space. The name goes in as raw XML, which the nesting case uses to place whole
// elements inside it.
QByteArray collectionFile(const char* name, const QByteArray& rootAttributes = QByteArray())
{
    return kDeclaration + "<entities" + rootAttributes + "><sbornik>" + name + R"(</sbornik>
      <type_eating><shname>3-7</shname><ename>Сад</ename><type_menu><tname>Сад</tname><status>2</status></type_menu></type_eating>
      <recipe><name>Каша</name><number>1</number><type>Каши</type><author><namev>Образец</namev><namesh>О</namesh></author>
        <weight><type>3-7</type><output1>200</output1></weight>
        <ingredient><name>Молоко</name><netto>100</netto><brutto>100</brutto></ingredient></recipe>
      <plans><planStr><type_menu_Name>Сад</type_menu_Name><day><d>День 1</d></day><eating><n>Завтрак</n><t>08:30</t></eating>
        <cards><cname>Каша</cname><number>1</number></cards></planStr></plans>
    </entities>)";
}

// The new act offers two eater types, but only the first brings a norm: milk at 450, under a group
// name worded differently from the one SetUp stores. Transitions scale this figure by the
// organisation's share of the day, so a share of 90 gives 450 * 0.9 = 405.
const QByteArray kAmendedAct = kDeclaration + R"(<entities><sanpin>СанПиН 2.3/2.4.3590-20 (ред. 23г)</sanpin>
  <type_eating><shname>Дети 3-7 лет</shname><sumdolpotr>100</sumdolpotr>
    <normss><n><gname>Молоко, молочная и кисломолочная продукция</gname><pname>Молоко</pname><norm>450</norm></n></normss></type_eating>
  <type_eating><shname>Дети 1-3 лет</shname></type_eating>
</entities>)";

// Runs `action` on the next modal dialog of type T once it shows.
template <class T>
void onDialog(std::function<void(T&)> action)
{
    // A zero timer fires only when an event loop runs, here the nested loop of the modal dialog.
    // So onDialog must be called before the code that opens the dialog, which blocks until the
    // queued action closes it. The action is captured by copy because onDialog has long returned
    // by then.
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves just this lambda, not the test that queued it.
        ASSERT_NE(dialog, nullptr);
        action(*dialog);
    });
}

// Gives the tests a private program folder, a seeded database and a recorder in place of the
// desktop's file opener.
class ReferenceUpdatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The example packages are looked for under the program folder, so the override keeps the
        // tests away from an installed program's own examples.
        Folders::setProgramFolderOverride(m_program.path());
        QDir(m_program.path()).mkpath(QStringLiteral("Примеры/Детский сад"));
        // The inserts run from parent to child: the menu type's id goes into the eater type, and
        // the ids of the eater type and the product go into the norm.
        m_menu = m_db.insert(QStringLiteral("type_menu"), {{"tname", QStringLiteral("Сад")}}).toLongLong();
        m_type = m_db.insert(QStringLiteral("type_eating"), {{"shname", QStringLiteral("3-7")}, {"id_type_menu", m_menu}, {"tip", 0}}).toLongLong();
        m_milk = m_db.insert(QStringLiteral("products"), {{"PNAME", QStringLiteral("Молоко")}}).toLongLong();
        // Both values differ from the act's, 390 against 450 and another wording of the group, so
        // a transition that did its work shows in either column.
        m_db.insert(QStringLiteral("norms"), {{"id_type_eating", m_type}, {"gname", QStringLiteral("Молоко, молочные и кисломолочные продукты")},
                                              {"id_product", m_milk}, {"norm", 390}});
        // Files the program would open on the desktop are noted in m_opened, and true reports them
        // as opened. The lambda holds this, so it must not outlive the fixture.
        DesktopLinks::setOpener([this](const QUrl& url) {
            m_opened << url.toLocalFile();
            return true;
        });
    }
    void TearDown() override
    {
        // The opener and the folder override are global; left in place, they would point the next
        // test at a destroyed fixture and a deleted directory.
        DesktopLinks::setOpener({});
        Folders::setProgramFolderOverride(QString());
    }
    // Writes a package into a subfolder of Примеры. SetUp creates Детский сад; a test that ships
    // to another subfolder makes it first.
    void shipPackage(const char* folder, const char* file, const QList<ZipEntry>& entries)
    {
        ASSERT_TRUE(ZipArchive::write(QDir(m_program.path()).filePath(QStringLiteral("Примеры/%1/%2").arg(QString::fromUtf8(folder), QString::fromUtf8(file))),
                                      entries));
    }
    // Tests compare this listing before and after an action instead of expecting a fixed count, so
    // archives already in the folder do not disturb them.
    QStringList archives() { return QDir(Folders::dataSubfolder(QStringLiteral("Архив"))).entryList(QDir::Files); }

    TempDir m_program;
    // The import tests rely on card_recipes starting without rows: they expect 0 cards after a
    // refused package and 1 after an accepted one.
    TemplateDatabase m_db{1, {QStringLiteral("type_eating"), QStringLiteral("type_menu"), QStringLiteral("norms"), QStringLiteral("products"),
                              QStringLiteral("card_recipes"), QStringLiteral("recipes"), QStringLiteral("output"), QStringLiteral("days"),
                              QStringLiteral("plan_menu"), QStringLiteral("RECEPTUR")}};
    long long m_menu = 0, m_type = 0, m_milk = 0;
    // Local paths in the order the program asked for them to be opened.
    QStringList m_opened;
};

// Follows the whole command: question, parameters dialog, archive copy, new norms and group name,
// then the protocol handed to the desktop opener.
TEST_F(ReferenceUpdatesTest, LegalActTransitionThroughItsMenuCommand)
{
    const int archived = archives().size();
    shipPackage("Детский сад", "ds.zip", {{QStringLiteral("Сборник.xml"), collectionFile("178 блюд, мет. указания, Москва, 2007 г.")},
                                          {QStringLiteral("СанПиН 23.xml"), kAmendedAct}});
    // Needed before LegalActTransition::run, which takes its dialogs from the program's wiring.
    // The test of RunLegalActTransition does without it by passing its own TransitionDialogs.
    WireProgram();
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Выполнить обновление автоматически?"), MsgAnswer::Yes);
    // Queued before run(), because run() does not return while the dialog is open.
    onDialog<TransitionParametersDialog>([](TransitionParametersDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Параметры перехода: ДС"));
        // One row stands for the single eater type stored by SetUp, and its combo lists the two
        // types of the new act.
        ASSERT_EQ(dialog.eaterTypeLabels.size(), 1);
        EXPECT_EQ(dialog.eaterTypeLabels[0]->text(), QStringLiteral("3-7"));
        EXPECT_EQ(dialog.eaterTypeCombos[0]->count(), 2);
        dialog.eaterTypeCombos[0]->setCurrentIndex(0);   // "Дети 3-7 лет"
        dialog.stayCombo->selectKey(2);            // 11-12 hours
        // Together with the stay of 11-12 hours this leads to the share of 90 checked below; the
        // same stay is also valid with 100, as the cases of the next test show.
        dialog.compactSnackCheck->setChecked(true);
        dialog.okButton->click();
    });

    LegalActTransition::run(QDate(2024, 1, 10));

    // The act code 4 in inf marks the transition as done; the tests that refuse it start from 3
    // and expect 3 to remain.
    EXPECT_EQ(m_db.value(QStringLiteral("select * from inf"), QStringLiteral("NewSanpin")).toInt(), 4);
    EXPECT_EQ(m_db.value(QStringLiteral("select * from inf"), QStringLiteral("tupe_dou")).toString(), QStringLiteral("11-12 часов"));
    EXPECT_EQ(m_db.value(QStringLiteral("select * from inf"), QStringLiteral("type_dou_proc")).toInt(), 90);
    EXPECT_EQ(appState().regimeVariant, 5);
    const QString milkNorm = QStringLiteral("SELECT * FROM norms WHERE id_product = %1").arg(m_milk);
    EXPECT_DOUBLE_EQ(m_db.value(milkNorm, QStringLiteral("norm")).toDouble(), 405) << "450 for the whole day, 90 % of it";
    EXPECT_EQ(m_db.value(milkNorm, QStringLiteral("gname")).toString(), QStringLiteral("Молоко, молочная и кисломолочная продукция"));
    EXPECT_EQ(archives().size(), archived + 1) << "the database is copied before it changes";
    // The protocol is the one file opened, and its recorded path is used to read it back.
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_TRUE(m_opened[0].endsWith(QStringLiteral("logNewSanpin.txt")));
    QFile protocol(m_opened[0]);
    ASSERT_TRUE(protocol.open(QIODevice::ReadOnly));
    // The protocol prints the group in capitals, and the text sought is the start of the new act's
    // wording, not of the stored one.
    EXPECT_TRUE(QString::fromUtf8(protocol.readAll()).contains(QStringLiteral("Изменена норма для типа: 3-7 в группе МОЛОКО, МОЛОЧНАЯ")));
}

// The transition's dialog opens with the organisation's own stay and regime: a plain OK keeps the share
// of the day the norms are reckoned for, and the new act's norms are taken at that share.
TEST_F(ReferenceUpdatesTest, TransitionDialogOpensWithTheOwnStayAndAPlainOkKeepsIt)
{
    // A stored stay text, the stored share in percent and the milk norm expected from them, which
    // is 450 * share / 100: 75 gives 337.5 and 25 gives 112.5.
    struct Case {
        const char* stay;
        int share;
        double milkNorm;
    };
    // Two stays occur with two shares, 11-12 hours with 100 and 90, and up to 5 hours with 40 and
    // 25. The dialog therefore cannot work the share out from the stay alone and has to take up
    // the stored one.
    const Case cases[] = {
        {"11-12 часов", 100, 450}, {"11-12 часов", 90, 405}, {"10,5-12 часов", 100, 450}, {"8-10 часов", 75, 337.5},
        {"до 5 часов", 40, 180},   {"до 5 часов", 25, 112.5}, {"24 часа", 100, 450}, {"13-14 часов", 95, 427.5},
    };
    shipPackage("Детский сад", "ds.zip", {{QStringLiteral("Сборник.xml"), collectionFile("Другой")}, {QStringLiteral("СанПиН 23.xml"), kAmendedAct}});
    WireProgram();
    for (const Case& c : cases) {
        const QString stay = QString::fromUtf8(c.stay);
        SCOPED_TRACE(stay.toStdString() + " " + std::to_string(c.share));
        // Puts the file back under the old act with this case's stay and share; otherwise the code
        // 4 left by the previous round would satisfy the check below without a transition.
        m_db.exec(QStringLiteral("UPDATE inf SET NewSanpin = 3, NewSanpinSCH = 3, tupe_dou = \"%1\", type_dou_proc = %2").arg(stay).arg(c.share));
        // Undoes the norm of the previous round, so a transition that wrote nothing would show up
        // as 390.
        m_db.exec(QStringLiteral("UPDATE norms SET norm = 390"));
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Выполнить обновление автоматически?"), MsgAnswer::Yes);
        // Captured by reference, which holds because run() returns after the dialog has closed,
        // while this variable is still in scope.
        QString offered;
        onDialog<TransitionParametersDialog>([&offered](TransitionParametersDialog& dialog) {
            offered = dialog.stayCombo->currentText();
            dialog.okButton->click();
        });
        LegalActTransition::run(QDate(2024, 1, 10));
        // The combo has no entry of its own for 10,5-12 hours and shows 11-12 instead; the other
        // stays come back word for word.
        EXPECT_EQ(offered, stay == QStringLiteral("10,5-12 часов") ? QStringLiteral("11-12 часов") : stay);
        EXPECT_EQ(m_db.value(QStringLiteral("select * from inf"), QStringLiteral("type_dou_proc")).toInt(), c.share);
        EXPECT_EQ(m_db.value(QStringLiteral("select * from inf"), QStringLiteral("NewSanpin")).toInt(), 4);
        EXPECT_DOUBLE_EQ(m_db.value(QStringLiteral("SELECT * FROM norms WHERE id_product = %1").arg(m_milk), QStringLiteral("norm")).toDouble(),
                         c.milkNorm);
    }
}

// The school part opens with its own shift mode and after-school group.
TEST_F(ReferenceUpdatesTest, SchoolTransitionDialogOpensWithTheOwnRegime)
{
    AppState& state = appState();
    // Mode 1 opens the dialog for the school part. The mapping is emptied because appState() is
    // global and could still hold rows from an earlier transition.
    state.dialogMode = 1;
    state.eaterTypeMapping.clear();
    // The texts cover a shift mode with a group, one without a group, and another mode with
    // another group, so an element dropped or added on the way would change the text.
    for (const char* stored : {"ДС: 11-12 часов ШК: двухсменный/до 17:00 - 18:00", "ДС: 11-12 часов ШК: двухсменный", "ДС: 8-10 часов ШК: односменный/до 14:00"}) {
        const QString text = QString::fromUtf8(stored);
        SCOPED_TRACE(text.toStdString());
        m_db.exec(QStringLiteral("UPDATE inf SET tupe_dou = \"%1\"").arg(text));
        // A fresh dialog is built after the UPDATE so that it starts from the text just stored. It
        // is shown without a modal loop, so its button can be clicked directly instead of through
        // onDialog.
        TransitionParametersDialog dialog;
        dialog.show();
        dialog.okButton->click();
        // OK rewrites the whole field, so equality also proves that the preschool part before
        // "ШК:" survives.
        EXPECT_EQ(m_db.value(QStringLiteral("select * from inf"), QStringLiteral("tupe_dou")).toString(), text);
    }
}

TEST_F(ReferenceUpdatesTest, TransitionRefusedOrWithoutNormsChangesNothing)
{
    TransitionDialogs dialogs;
    // Stands in for the parameters dialog and answers as if it had been cancelled.
    dialogs.askParameters = [](bool) { return false; };
    ScriptedMessages messages;
    // Belongs to the first call, made while the examples folder is still empty. The second call
    // finds a package and fails on the cancelled parameters instead.
    messages.expect(QStringLiteral("нет норм"));
    EXPECT_FALSE(RunLegalActTransition(4, false, dialogs)) << "no package in the examples folder";

    shipPackage("Детский сад", "ds.zip", {{QStringLiteral("Сборник.xml"), collectionFile("Другой")}, {QStringLiteral("СанПиН.xml"), kAmendedAct}});
    // Taken right before the cancelled call, to show that the parameters are asked for before the
    // database is copied to the archive.
    const QStringList before = archives();
    EXPECT_FALSE(RunLegalActTransition(4, false, dialogs)) << "Отмена in the parameters";
    EXPECT_EQ(archives(), before);
    EXPECT_DOUBLE_EQ(m_db.value(QStringLiteral("norms"), QStringLiteral("norm")).toDouble(), 390);
}

// The menu command asks before anything is written: "Нет", or "Отмена" in the transition's parameters,
// leaves the file under its old act with its old norms, so the question comes again.
TEST_F(ReferenceUpdatesTest, LegalActStaysOldUntilTheTransitionIsDone)
{
    shipPackage("Детский сад", "ds.zip", {{QStringLiteral("Сборник.xml"), collectionFile("Другой")}, {QStringLiteral("СанПиН.xml"), kAmendedAct}});
    m_db.exec(QStringLiteral("UPDATE inf SET NewSanpin = 3, NewSanpinSCH = 3"));
    WireProgram();
    const int archived = archives().size();
    // Joins the preschool and school act codes, so that one comparison such as "3/3" shows neither
    // has moved.
    auto codes = [this] {
        return m_db.value(QStringLiteral("select * from inf"), QStringLiteral("NewSanpin")).toString() + QLatin1Char('/') +
               m_db.value(QStringLiteral("select * from inf"), QStringLiteral("NewSanpinSCH")).toString();
    };
    {
        // The inner block ends this script before the next one is set up, so the two runs do not
        // share expectations.
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Выполнить обновление автоматически?"), MsgAnswer::No);
        LegalActTransition::run(QDate(2024, 1, 10));
    }
    EXPECT_EQ(codes(), QStringLiteral("3/3"));
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Выполнить обновление автоматически?"), MsgAnswer::Yes);
        // Here the question is accepted and the refusal comes one step later, in the dialog, after
        // the package has been found.
        onDialog<TransitionParametersDialog>([](TransitionParametersDialog& dialog) { dialog.cancelButton->click(); });
        LegalActTransition::run(QDate(2024, 1, 10));
    }
    EXPECT_EQ(codes(), QStringLiteral("3/3"));
    EXPECT_DOUBLE_EQ(m_db.value(QStringLiteral("norms"), QStringLiteral("norm")).toDouble(), 390);
    EXPECT_EQ(archives().size(), archived);
}

// Tries an ordinary collection first, which must leave no cards and no archive, then a package
// accepted as an ideal menu, whose cards, plan-menu and archive path must all be stored.
TEST_F(ReferenceUpdatesTest, IdealMenuLoadsOnceIntoAnArchivedDatabase)
{
    const int archived = archives().size();
    TempDir packages;
    // This package differs from the accepted one in its file name, its collection name and the
    // missing version attribute.
    const QString plain = packages.file(QStringLiteral("plain.zip"));
    ASSERT_TRUE(ZipArchive::write(plain, {{QStringLiteral("Сборник.xml"), collectionFile("Меню")}}));
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("не соответствует файлу идеального меню"));
        EXPECT_FALSE(ImportIdealMenuPackage(plain));
    }
    EXPECT_EQ(m_db.count(QStringLiteral("card_recipes")), 0);
    EXPECT_EQ(archives().size(), archived);

    const QString ideal = packages.file(QStringLiteral("Menu_deti_3-7.zip"));
    ASSERT_TRUE(ZipArchive::write(ideal, {{QStringLiteral("Сборник.xml"), collectionFile("Идеальное меню", " version=\"2\"")}}));
    ASSERT_TRUE(ImportIdealMenuPackage(ideal));
    EXPECT_EQ(m_db.count(QStringLiteral("card_recipes")), 1);
    EXPECT_EQ(m_db.count(QStringLiteral("plan_menu")), 1) << "the ready plan-menu comes with it";
    // The import records where it put the copy of the database, and the file must really exist at
    // that path.
    const QString archive = m_db.value(QStringLiteral("select * from inf"), QStringLiteral("arhividmenu")).toString();
    EXPECT_TRUE(QFile::exists(archive)) << archive.toStdString();
}

// A package the import cannot take, whether it is not an ideal menu or its collection cannot be read,
// is named in a warning and the status line says the import was not made; nothing is written.
TEST_F(ReferenceUpdatesTest, AnIdealMenuNotImportedSaysSoInTheStatusLine)
{
    // Opens one element more than the reader's depth limit and closes them all, so the XML is well
    // formed and depth is the sole reason to reject it.
    const QByteArray deep = QByteArray("<a>").repeated(XmlDocument::kMaxDepth + 1) + QByteArray("</a>").repeated(XmlDocument::kMaxDepth + 1);
    // The file name counts as well as the contents: the second case has the name and version of an
    // ideal menu, so it gets past that check and fails on reading the collection.
    struct Case {
        QString file;
        QByteArray collection;
        QString warning;
    };
    const Case cases[] = {
        {QStringLiteral("plain.zip"), collectionFile("Меню"), QStringLiteral("не соответствует файлу идеального меню")},
        {QStringLiteral("Menu_deti_3-7.zip"), collectionFile(("Идеальное меню" + deep).constData(), " version=\"2\""),
         QStringLiteral("Сборник из пакета \"Menu_deti_3-7.zip\" не прочитан: в файле «Сборник.xml» элементы вложены глубже")},
    };
    const int archived = archives().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        TempDir packages;
        const QString package = packages.file(c.file);
        ASSERT_TRUE(ZipArchive::write(package, {{QStringLiteral("Сборник.xml"), c.collection}}));
        // Set up before the import so that it catches the status texts the import sends.
        StatusLog status;
        ScriptedMessages messages;
        messages.expect(c.warning);
        EXPECT_FALSE(ImportIdealMenuPackage(package));
        // Without this an import that failed silently would pass, since the return value alone
        // does not show that the warning appeared.
        EXPECT_TRUE(messages.allUsed()) << messages.shown().join(QLatin1Char('\n')).toStdString();
        ASSERT_FALSE(status.texts.isEmpty());
        // The last text counts: progress messages may come earlier, but the line left standing
        // must tell of the failure.
        EXPECT_EQ(status.texts.last(), QStringLiteral("Импорт идеального меню не выполнен"));
        EXPECT_EQ(m_db.count(QStringLiteral("card_recipes")), 0);
        EXPECT_TRUE(m_db.value(QStringLiteral("select * from inf"), QStringLiteral("arhividmenu")).toString().isEmpty());
    }
    EXPECT_EQ(archives().size(), archived);
}

// The transition to the new act and the ideal menu's import killed right after their commit: the file
// holds what they wrote, and its next start tells them as done, never as actions that did not happen.
TEST_F(ReferenceUpdatesTest, AnUpdateKilledRightAfterItsCommitIsToldAsDone)
{
    // name selects the branch the child runs, stopAt is the step where it is killed, and action
    // with doneAs form the line expected at the next start.
    struct Case {
        QString name;
        const char* stopAt;
        QString action;
        QString doneAs;
        QString stored;   // a query of one row when it was stored
    };
    const Case cases[] = {
        {QStringLiteral("transition"), "transition-stored", QStringLiteral("переход на ") + kTransitionLegalAct,
         QStringLiteral("нормы питания и справочники — по новому СанПиН"), QStringLiteral("select * from inf where NewSanpin=4")},
        {QStringLiteral("ideal"), "ideal-menu-stored", QStringLiteral("импорт идеального меню из файла Menu_deti_3-7.zip"),
         QStringLiteral("технологические карты и план-меню идеального меню загружены"),
         QStringLiteral("select * from inf where arhividmenu<>''")},
    };
    // The same test body plays both parts. The variable is set in the child alone; the parent
    // finds it empty, skips this branch and starts one child per case.
    const QString childCase = qEnvironmentVariable("KORVEL_CHILD_CASE");
    if (!childCase.isEmpty()) {
        // The child: a kill ends it at the named step; its markers go to the data folder of its parent.
        qputenv("KORVEL_HOME", qgetenv("KORVEL_CHILD_HOME"));
        // Tells the parent which database to examine. std::endl flushes the line, which matters
        // because a killed process does not write out its buffers.
        std::cout << "[file] " << m_db.path().toStdString() << std::endl;
        ScriptedMessages messages;
        // No one can answer a message box in the child, so unforeseen ones are refused and those
        // shown are echoed into the output that the parent prints on failure.
        messages.refuseUnexpected().echoShown();
        if (childCase == QLatin1String("transition")) {
            shipPackage("Детский сад", "ds.zip", {{QStringLiteral("Сборник.xml"), collectionFile("Другой")}, {QStringLiteral("СанПиН 23.xml"), kAmendedAct}});
            WireProgram();
            messages.answerBeyondScript(QStringLiteral("Выполнить обновление автоматически?"), MsgAnswer::Yes);
            onDialog<TransitionParametersDialog>([](TransitionParametersDialog& dialog) { dialog.okButton->click(); });
            LegalActTransition::run(QDate(2024, 1, 10));
        } else {
            TempDir packages;
            const QString ideal = packages.file(QStringLiteral("Menu_deti_3-7.zip"));
            ASSERT_TRUE(ZipArchive::write(ideal, {{QStringLiteral("Сборник.xml"), collectionFile("Идеальное меню", " version=\"2\"")}}));
            ImportIdealMenuPackage(ideal);
        }
        // Reached only if the kill did not come, meaning the named step was never passed.
        ADD_FAILURE() << "the update was not stored";
        return;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The filter names this very test, so a rename must be made here too, or the child would
        // run nothing and never be killed.
        const KilledChild child =
            RunKilledAt(QStringLiteral("ReferenceUpdatesTest.AnUpdateKilledRightAfterItsCommitIsToldAsDone"), c.stopAt, c.name);
        const QString& output = child.output;
        const QString& childFile = child.file;
        ASSERT_TRUE(child.killed) << output.toStdString();
        ASSERT_FALSE(childFile.isEmpty()) << output.toStdString();
        {
            // The block closes the child's database before its interruption markers are read
            // below. The count of 1 proves that the commit came before the kill.
            auto database = db::Database::open(childFile, true);
            EXPECT_EQ(DbRecordCount(database.get(), c.stored), 1) << output.toStdString();
            database->close();
        }
        // Taking the markers also removes them: the first call returns the single line of the
        // finished action, and the second must return nothing, so the user is told once.
        const QStringList told = UnfinishedAction::takeInterrupted(childFile);
        EXPECT_EQ(told, QStringList{UnfinishedAction::doneLine(c.action, c.doneAs)}) << told.join('\n').toStdString();
        EXPECT_TRUE(UnfinishedAction::takeInterrupted(childFile).isEmpty());
    }
}

// Covers a choice confirmed with OK and then one cancelled over the values the first has stored.
TEST_F(ReferenceUpdatesTest, CollectionChoiceWritesTheChosenNamesOrRefuses)
{
    // SetUp creates the preschool folder only.
    QDir(m_program.path()).mkpath(QStringLiteral("Примеры/Школа"));
    shipPackage("Детский сад", "a.zip", {{QStringLiteral("Сборник.xml"), collectionFile("Первый")}});
    shipPackage("Детский сад", "b.zip", {{QStringLiteral("Сборник.xml"), collectionFile("Второй")}});
    shipPackage("Школа", "s.zip", {{QStringLiteral("Сборник.xml"), collectionFile("Школьный")}});
    // Two preschool packages make a choice of two; the second is taken. The school has a single
    // package, and its name is stored without a click on it.
    onDialog<OptionListDialog>([](OptionListDialog& dialog) {
        ASSERT_EQ(dialog.firstOptions.size(), 2);
        EXPECT_EQ(dialog.firstOptions[1]->text(), QStringLiteral("Второй"));
        dialog.firstOptions[1]->setChecked(true);
        dialog.OKButton->click();
    });
    EXPECT_TRUE(ChooseRecipeCollection(false));
    EXPECT_FALSE(planMenuFillLocked());
    EXPECT_EQ(m_db.value(QStringLiteral("select * from inf"), QStringLiteral("nazvSbornik")).toString(), QStringLiteral("Второй"));
    EXPECT_EQ(m_db.value(QStringLiteral("select * from inf"), QStringLiteral("nazvSbornikSCH")).toString(), QStringLiteral("Школьный"));

    // Cancelled, with «В организации нет школы» marked first: nothing is asked and nothing of the choice is written;
    // the making of the database is cancelled.
    ScriptedMessages messages;
    const QStringList before = {m_db.value(QStringLiteral("select * from inf"), QStringLiteral("nazvSbornik")).toString(),
                                m_db.value(QStringLiteral("select * from inf"), QStringLiteral("nazvSbornikSCH")).toString()};
    onDialog<OptionListDialog>([](OptionListDialog& dialog) {
        // The option for the part not held may be absent from the dialog, hence the null check
        // before it is marked.
        if (dialog.PartNotHeld[1])
            dialog.PartNotHeld[1]->setChecked(true);
        dialog.CancelButton->click();
    });
    EXPECT_FALSE(ChooseRecipeCollection(false));
    EXPECT_FALSE(planMenuFillLocked());
    EXPECT_EQ((QStringList{m_db.value(QStringLiteral("select * from inf"), QStringLiteral("nazvSbornik")).toString(),
                           m_db.value(QStringLiteral("select * from inf"), QStringLiteral("nazvSbornikSCH")).toString()}),
              before);
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(ReferenceUpdatesTest, TransitionDialogPagesItsMappingRowsAndComposesTheSchoolText)
{
    AppState& state = appState();
    state.dialogMode = 1;
    state.newEaterTypeList = QStringLiteral("А/*/Б/*/9");
    state.eaterTypeMapping.clear();
    for (int i = 1; i <= 9; ++i)
        state.eaterTypeMapping += QStringLiteral("%1||%1/*/").arg(i);
    m_db.exec(QStringLiteral("UPDATE inf SET tupe_dou = \"ДС: 8-10 часов ШК: односменный\""));
    TransitionParametersDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Параметры перехода: ШК"));
    // A page shows eight rows: the label at index 7 is still on the first page and the one at
    // index 8 is not.
    EXPECT_TRUE(dialog.eaterTypeLabels[7]->isVisible());
    EXPECT_FALSE(dialog.eaterTypeLabels[8]->isVisible());
    EXPECT_EQ(dialog.eaterTypeCombos[8]->currentText(), QStringLiteral("9")) << "a new type of the same name is preselected";
    // No new type is called 1, so the row falls back to the first entry of the list.
    EXPECT_EQ(dialog.eaterTypeCombos[0]->currentText(), QStringLiteral("А"));
    // The second click has no further page to go to and must leave the dialog on page 1; the same
    // holds below for going back from page 0.
    dialog.pageButtons[1]->click();
    dialog.pageButtons[1]->click();
    EXPECT_EQ(dialog.currentPage(), 1);
    EXPECT_TRUE(dialog.eaterTypeLabels[8]->isVisible());
    EXPECT_FALSE(dialog.eaterTypeLabels[0]->isVisible());
    dialog.pageButtons[0]->click();
    dialog.pageButtons[0]->click();
    EXPECT_EQ(dialog.currentPage(), 0);

    // Key 2 gives "двухсменный" and key 1 of the group gives "до 14:00", joined by a slash in the
    // stored text.
    dialog.shiftCombo->selectKey(2);
    dialog.extendedDayCheck->setChecked(true);
    dialog.extendedDayCombo->selectKey(1);
    dialog.eaterTypeCombos[1]->setCurrentIndex(1);
    dialog.okButton->click();
    EXPECT_EQ(state.dialogResult, 1);
    EXPECT_EQ(m_db.value(QStringLiteral("select * from inf"), QStringLiteral("tupe_dou")).toString(),
              QStringLiteral("ДС: 8-10 часов ШК: двухсменный/до 14:00"))
        << "a second school answer replaces the school part instead of nesting it";
    // Row 1 keeps the fallback А, row 2 takes the Б chosen by index 1, and row 3, untouched and
    // without a namesake, falls back to А as well.
    EXPECT_TRUE(state.eaterTypeMapping.startsWith(QStringLiteral("1||А/*/2||Б/*/3||А/*/")));
}

TEST_F(ReferenceUpdatesTest, NamelessRecipeOfAStoredCollectionIsTheStoredNamelessCard)
{
    // Has the same namev and namesh as the author in the file below, which is how the import can
    // recognise the collection as already stored.
    const long long collection = m_db.insert(QStringLiteral("RECEPTUR"), {{"namev", QStringLiteral("Образец")}, {"namesh", QStringLiteral("О")}}).toLongLong();
    // The stored card carries the number "б/н", while the recipe in the file has neither a name
    // nor a number element; the import has to see the two as one card.
    const long long card = m_db.insert(QStringLiteral("card_recipes"), {{"cname", QStringLiteral("")}, {"number", QStringLiteral("б/н")},
                                                                        {"id_receptur", collection}}).toLongLong();
    XmlDocument file;
    ASSERT_TRUE(file.loadText(kDeclaration + R"(<entities><sbornik>С</sbornik>
      <recipe><author><namev>Образец</namev><namesh>О</namesh></author><weight><type>3-7</type><output1>150</output1></weight></recipe>
    </entities>)"));
    // Called directly on the database and the parsed document, with no package, archive or dialog
    // involved.
    ASSERT_TRUE(ImportCollectionRecipes(m_db.database(), file));
    EXPECT_EQ(m_db.count(QStringLiteral("card_recipes")), 1) << "no second nameless card";
    // The recipe's output for 3-7 must be attached to the id of the card stored beforehand, which
    // shows that the card was reused and not replaced.
    EXPECT_EQ(m_db.count(QStringLiteral("SELECT * FROM output WHERE id_card_recipe = %1").arg(card)), 1);
}

}  // namespace
