#include "cards/ProductEditor.h"
#include "cards/TechCardEditor.h"
#include "cards/TechnologyTextEditor.h"
#include "data/common/StoredControlNames.h"
#include "data/common/StoredWindowNames.h"
#include "lists/ListWindowWidget.h"
#include "menus/DishSelectionDialog.h"
#include "menus/PlanMenuWindow.h"
#include "printing/haccp/HaccpDocumentsWindow.h"
#include "printing/menureq/MenuReqPrintParametersDialog.h"
#include "records/RecordDialogWidget.h"
#include "shell/DatabaseCheckDialog.h"
#include "shell/DatabaseProblemDialog.h"
#include "shell/DriveChooserDialog.h"
#include "shell/MainWindow.h"
#include "shell/RestoreCopyDialog.h"
#include "shell/dialogs/AboutDialog.h"
#include "shell/dialogs/AssistantWindow.h"
#include "shell/dialogs/PasswordConfirmationDialog.h"
#include "shell/dialogs/PasswordDialog.h"
#include "shell/dialogs/ProgramOptionsDialog.h"
#include "shell/dialogs/SignInDialog.h"
#include "shell/dialogs/SplashScreen.h"
#include "shell/dialogs/SupportLetterDialog.h"
#include "shell/dialogs/WebPageDialog.h"
#include "store/StoreDocumentWindow.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTimer>
#include <QSet>
#include <functional>
#include <memory>

namespace {

// Each window class and the name the previous version stored for it and looked it up by. A window class
// renamed or a row of the table changed fails here, before a user's remembered placement or an
// open-window lookup is lost.
struct StoredCase {
    const QMetaObject* windowClass;
    const char* storedName;
};

const StoredCase StoredCases[] = {
    {&MainWindow::staticMetaObject, "frmMain"},
    {&SplashScreen::staticMetaObject, "frmSplash"},
    {&AboutDialog::staticMetaObject, "frmAbout"},
    {&AssistantWindow::staticMetaObject, "frmBrowser"},
    {&PasswordDialog::staticMetaObject, "frmLogin"},
    {&PasswordConfirmationDialog::staticMetaObject, "frmLogin2"},
    {&SignInDialog::staticMetaObject, "frmLoginMulti"},
    {&ProgramOptionsDialog::staticMetaObject, "frmParameters"},
    {&SupportLetterDialog::staticMetaObject, "frmTPmail"},
    {&WebPageDialog::staticMetaObject, "FrmObnova"},
    {&DatabaseCheckDialog::staticMetaObject, "frmDatabaseCheck"},
    {&DatabaseProblemDialog::staticMetaObject, "frmDatabaseProblem"},
    {&RestoreCopyDialog::staticMetaObject, "frmRestoreCopy"},
    {&DriveChooserDialog::staticMetaObject, "frmDrive"},
    {&ListWindowWidget::staticMetaObject, "frmSprav"},
    {&RecordDialogWidget::staticMetaObject, "frmSD1"},
    {&StoreDocumentWindow::staticMetaObject, "frmPFSch"},
    {&TechCardEditor::staticMetaObject, "FrmSprav2"},
    {&ProductEditor::staticMetaObject, "FrmProd"},
    {&TechnologyTextEditor::staticMetaObject, "frmEditTech"},
    {&PlanMenuWindow::staticMetaObject, "frmPM"},
    {&DishSelectionDialog::staticMetaObject, "frmSD1Map"},
    {&HaccpDocumentsWindow::staticMetaObject, "frmHASSP"},
    {&menureqprint::MenuReqPrintParametersDialog::staticMetaObject, "FrmParamMT"},
};

}  // namespace

TEST(StoredWindowNames, EveryWindowClassKeepsTheNameThePreviousVersionStored)
{
    for (const StoredCase& c : StoredCases) {
        SCOPED_TRACE(c.windowClass->className());
        EXPECT_EQ(StoredWindowNames::of(c.windowClass->className()), QString::fromLatin1(c.storedName));
    }
}

TEST(StoredWindowNames, EveryRowOfTheTableNamesAWindowClassOfTheProgram)
{
    QSet<QString> classes;
    for (const StoredCase& c : StoredCases)
        classes.insert(QString::fromLatin1(c.windowClass->className()));
    QSet<QString> stored;
    for (const StoredWindowNames::Entry* e = StoredWindowNames::begin(); e != StoredWindowNames::end(); ++e) {
        EXPECT_TRUE(classes.contains(QString::fromLatin1(e->windowClass))) << "no window class " << e->windowClass;
        EXPECT_FALSE(stored.contains(QString::fromLatin1(e->storedName))) << "stored twice: " << e->storedName;
        stored.insert(QString::fromLatin1(e->storedName));
    }
    EXPECT_EQ(StoredWindowNames::of("QDialog"), QString());
}

// Windows that need no database carry their stored name as their object name once made.
TEST(StoredWindowNames, AWindowCarriesItsStoredNameAsItsObjectName)
{
    struct MadeCase {
        const char* storedName;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    const MadeCase cases[] = {
        {"frmSplash", [] { return std::make_unique<SplashScreen>(); }},
        {"frmAbout", [] { return std::make_unique<AboutDialog>(); }},
        {"frmLogin2", [] { return std::make_unique<PasswordConfirmationDialog>(); }},
        {"frmEditTech", [] { return std::make_unique<TechnologyTextEditor>(); }},
        {"FrmObnova", [] { return std::make_unique<WebPageDialog>(QString()); }},
    };
    for (const MadeCase& c : cases) {
        SCOPED_TRACE(c.storedName);
        const std::unique_ptr<QWidget> window = c.make();
        EXPECT_EQ(window->objectName(), QString::fromLatin1(c.storedName));
    }
}

// Settings the windows wrote under their old names are read back under the same keys.
TEST(StoredWindowNames, SettingsNamedAfterWindowsKeepTheirKeys)
{
    EXPECT_EQ(StoredWindowNames::IdealMenuImportFolderKey, QStringLiteral("frmEXPFile"));
    EXPECT_EQ(StoredWindowNames::SpreadsheetImportFolderKey, QStringLiteral("frmImpFile"));
    EXPECT_EQ(StoredWindowNames::SpreadsheetImportFilterKey, QStringLiteral("frmImpFltr"));
    EXPECT_EQ(StoredWindowNames::SupportLetterFolderKey, QStringLiteral("frmMAILFile"));
}

// A control named in the code for what it holds keeps the object name earlier versions found it by.
TEST(StoredControlNames, ARenamedControlIsFoundByItsEarlierName)
{
    struct ControlCase {
        const char* storedName;
        std::function<std::unique_ptr<QWidget>()> make;
        std::function<QObject*(QWidget*)> control;
    };
    const auto splash = [] { return std::make_unique<SplashScreen>(); };
    const auto news = [] { return std::make_unique<WebPageDialog>(QString()); };
    const ControlCase cases[] = {
        {"Label2", splash, [](QWidget* w) -> QObject* { return static_cast<SplashScreen*>(w)->noticeLabel; }},
        {"Timer1", splash, [](QWidget* w) -> QObject* { return static_cast<SplashScreen*>(w)->closeTimer; }},
        {"Picture1", [] { return std::make_unique<AboutDialog>(); },
         [](QWidget* w) -> QObject* { return static_cast<AboutDialog*>(w)->pictureLabel; }},
        {"WebBrowser1", news, [](QWidget* w) -> QObject* { return static_cast<WebPageDialog*>(w)->pageView; }},
        {"Text2", news, [](QWidget* w) -> QObject* { return static_cast<WebPageDialog*>(w)->newsText; }},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.storedName);
        const std::unique_ptr<QWidget> window = c.make();
        QObject* control = c.control(window.get());
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(window->findChild<QObject*>(QString::fromUtf8(c.storedName)), control);
    }
}

TEST(StoredControlNames, EveryRowIsOneControlOfOneWindowWithANameOfItsOwn)
{
    QSet<QString> controls;
    QSet<QString> stored;
    for (const StoredControlNames::Entry* e = StoredControlNames::begin(); e != StoredControlNames::end(); ++e) {
        const QString window = QString::fromLatin1(e->windowClass) + QLatin1Char(' ');
        EXPECT_FALSE(controls.contains(window + QString::fromUtf8(e->control))) << "two rows for " << e->windowClass << " " << e->control;
        EXPECT_FALSE(stored.contains(window + QString::fromUtf8(e->storedName))) << "stored twice: " << e->windowClass << " " << e->storedName;
        controls.insert(window + QString::fromUtf8(e->control));
        stored.insert(window + QString::fromUtf8(e->storedName));
        EXPECT_EQ(StoredControlNames::of(e->windowClass, e->control), QString::fromUtf8(e->storedName));
    }
    // a control without a row (a new one) is found by its own name
    EXPECT_EQ(StoredControlNames::of("SplashScreen", "newControl"), QStringLiteral("newControl"));
}
