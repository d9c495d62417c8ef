// makescreens: the pictures of the user manual, taken from the running program. It makes a working
// database as a user's first start does (the shipped kindergarten collection with its plan-menus and
// the sample documents of 01.09.2026), starts the program on it without a display, opens each window
// the manual shows and saves its picture.
//
//   makescreens <output folder>
//
// Every message box is answered with its default button and printed, so the run never waits. A window
// that does not open leaves a picture saying so, and the run reports it; the manual is still made.
#include "app/ProgramWiring.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "data/maintenance/NewDatabaseCreation.h"
#include "logic/exchange/CollectionCatalogue.h"
#include "logic/exchange/NewDatabasePackages.h"
#include "exchange/import/frmImport.h"
#include "logic/lists/editing/ListEditing.h"
#include "logic/planning/AnalysisLaunchers.h"
#include "printing/menureq/FrmParamMT.h"
#include "shell/dialogs/frmSpros.h"
#include "store/flows/FrmDayMenu.h"
#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "shell/StartUp.h"
#include "shell/frmMain.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/stock/menureq/SampleDocuments.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

QString g_folder;
int g_missing = 0;

class SilentProgress : public StatusReporter {
public:
    void setStatusText(const QString&) override {}
    void setProgressRange(int) override {}
    void setProgressValue(int) override {}
};

void settle(int ms = 60)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void save(const QPixmap& picture, const QString& name)
{
    if (!picture.save(QDir(g_folder).filePath(name), "PNG"))
        std::fprintf(stderr, "makescreens: cannot write %s\n", qPrintable(name));
}

void saveMissing(const QString& name)
{
    ++g_missing;
    std::fprintf(stderr, "makescreens: no window for %s\n", qPrintable(name));
    QPixmap picture(480, 80);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Снимок окна не получен"));
    p.end();
    save(picture, name);
}

// The working database as the first start leaves it, made by the program's own creation.
bool makeDatabase(const QString& path)
{
    RegisterMenuRequirementRoutines();
    NewDatabaseCreation::Hooks hooks;
    hooks.chooseCollection = [] {
        currentDatabase()->execute(QStringLiteral("update inf set nazvSbornik=\"%1\", nazvSbornikSCH=\"%2\"")
                                       .arg(kDefaultCollectionName, kOwnCollectionName));
        return true;
    };
    hooks.askParameters = [](NewDatabaseAnswers& answers) {
        answers.sampleDocuments = true;
        return true;
    };
    SetNewDatabasePackageHooks(hooks);
    const auto kindergarten = hooks.collectionPackage;
    hooks.collectionPackage = [kindergarten](bool school) { return school ? QString() : kindergarten(false); };
    hooks.writeSampleDocuments = [] { return WriteSampleDocuments(QDate(2026, 9, 1)); };
    SilentProgress progress;
    NewDatabaseCreation creation(hooks, progress);
    if (!creation.run(path)) {
        std::fprintf(stderr, "makescreens: the database was not made: %s\n", qPrintable(creation.failedStep()));
        return false;
    }
    if (appState().currentDatabase)
        appState().currentDatabase->close();
    appState().currentDatabase.reset();
    return true;
}

QMdiSubWindow* activeChild(frmMain* main)
{
    return main->mdiArea()->activeSubWindow();
}

// Runs `open`, which shows a child window of the work area, and saves the picture of that window.
void shootChild(frmMain* main, const QString& name, const std::function<void()>& open, QSize size = QSize(900, 540))
{
    QMdiSubWindow* before = activeChild(main);
    open();
    settle();
    QMdiSubWindow* sub = activeChild(main);
    if (!sub || sub == before) {
        saveMissing(name);
        return;
    }
    sub->showNormal();
    sub->move(0, 0);
    sub->resize(size);
    // Journals open on the last week; the sample documents are of 01.09.2026.
    const QList<QDateEdit*> period = sub->findChildren<QDateEdit*>();
    if (period.size() >= 2) {
        period.at(0)->setDate(QDate(2026, 8, 25));
        period.at(1)->setDate(QDate(2026, 9, 7));
    }
    settle();
    save(sub->grab(), name);
    sub->close();
    settle();
}

// Runs `open`, which shows a modal dialog and returns when it closes, and saves the dialog's picture.
void shootModal(const QString& name, const std::function<void()>& open)
{
    bool shot = false;
    QTimer timer;
    timer.setInterval(30);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer.stop();
        QApplication::processEvents();
        if (!shot) {
            save(modal->grab(), name);
            shot = true;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        timer.start();
    });
    timer.start();
    open();
    timer.stop();
    settle();
    if (!shot)
        saveMissing(name);
}

long long firstId(const QString& sql, const QString& field)
{
    return DbLookupValue(sql, field).toLongLong();
}

void trigger(frmMain* main, const char* item)
{
    if (QAction* a = main->menuItem(QString::fromLatin1(item)))
        a->trigger();
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("KORVEL_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvel"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: makescreens <output folder>\n");
        return 2;
    }
    g_folder = app.arguments().at(1);
    QDir().mkpath(g_folder);
    Messages::setResponder([](const MessageRequest& request) {
        std::fprintf(stderr, "makescreens: message: %s\n", qPrintable(request.text));
        MessageReply reply;
        reply.answer = request.buttons == MsgButtons::YesNo || request.buttons == MsgButtons::YesNoCancel ? MsgAnswer::No
                                                                                                          : MsgAnswer::Cancel;
        if (request.buttons == MsgButtons::Ok)
            reply.answer = MsgAnswer::Ok;
        return reply;
    });

    WireProgram();
    if (!makeDatabase(StartUp::databasePathSetting()))
        return 1;
    StartUp::Options options;
    options.showSplash = false;
    QPointer<frmMain> main = StartUp::Main({}, options);
    if (!main) {
        std::fprintf(stderr, "makescreens: the program did not start\n");
        return 1;
    }
    main->resize(1024, 700);
    settle(200);
    save(main->grab(), QStringLiteral("screen-main.png"));
    // The assistant stays out of the other pictures.
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
        sub->close();
    settle();

    AppState& s = appState();
    shootModal(QStringLiteral("screen-organisation.png"), [&] { trigger(main, "mnuUchr"); });
    shootModal(QStringLiteral("screen-options.png"), [&] { trigger(main, "mnuToolsOptions"); });
    shootChild(main, QStringLiteral("screen-products.png"), [&] { trigger(main, "mnuProducts1"); });
    shootModal(QStringLiteral("screen-product.png"), [&] {
        s.productDialogProductId = firstId(QStringLiteral("select min(id) as id from products where pname like 'Молоко 3,2*'"), QStringLiteral("id"));
        s.windowCode = KindProduct;
        OpenReferenceWindow();
    });
    shootChild(main, QStringLiteral("screen-techcards.png"), [&] { trigger(main, "mnuCards2"); });
    shootModal(QStringLiteral("screen-techcard.png"), [&] {
        s.cardDialogCardId = firstId(QStringLiteral("select min(id) as id from card_recipes where cname like 'Каша манная*'"), QStringLiteral("id"));
        s.windowCode = KindTechCard;
        OpenReferenceWindow();
    });
    shootChild(main, QStringLiteral("screen-planmenu.png"), [&] { trigger(main, "mnuPlan"); }, QSize(1000, 600));
    shootChild(main, QStringLiteral("screen-analysis.png"), [&] {
        s.currentTypeMenuId = firstId(QStringLiteral("select min(id_type_menu) as id from days"), QStringLiteral("id"));
        s.analysisOnCurrentMenu = true;
        AnalyzePlanMenuNorms();
    }, QSize(1000, 600));
    shootChild(main, QStringLiteral("screen-daymenus.png"), [&] { trigger(main, "mnuDayMenu"); });
    shootModal(QStringLiteral("screen-daymenu.png"), [&] {
        SaveSetting(QStringLiteral("User"), QStringLiteral("vopr"), QStringLiteral("0"));
        s.windowCode = KindDayMenus;
        s.currentRecordId = firstId(QStringLiteral("select min(id) as id from day_menu"), QStringLiteral("id"));
        s.copyRecord = false;
        s.normsId = 0;
        s.documentTypeMenuId = firstId(QStringLiteral("select id_type_menu from day_menu where id=") + QString::number(s.currentRecordId),
                                       QStringLiteral("id_type_menu"));
        OpenDocumentEditor();
    });
    shootChild(main, QStringLiteral("screen-menureqs.png"), [&] { trigger(main, "mnuM"); });
    shootChild(main, QStringLiteral("screen-menureq.png"), [&] {
        s.currentRecordId = firstId(QStringLiteral("select min(idm) as idm from menutm"), QStringLiteral("idm"));
        // As the journal opens a saved menu-requirement: its lines with the store's balances first.
        if (listEditingHooks().fillMenuRequirementFromStock)
            listEditingHooks().fillMenuRequirementFromStock();
        s.windowCode = KindMenuRequirement;
        s.openerWindowCode = KindMenuRequirement;
        OpenReferenceWindow();
    }, QSize(1000, 600));
    shootChild(main, QStringLiteral("screen-receipts.png"), [&] { trigger(main, "mnuReceip"); });
    shootChild(main, QStringLiteral("screen-balances.png"), [&] { trigger(main, "mnuOstatok"); });
    shootModal(QStringLiteral("screen-support.png"), [&] { trigger(main, "mnuTPemail"); });
    shootModal(QStringLiteral("screen-import.png"), [&] {
        const QString sample = Folders::programFile(QStringLiteral("Примеры/Импорт/Поставщики.xlsx"));
        frmImport::run(KindSuppliers, 0, QString(), [sample](const QString&, const QString&, const QString&) { return sample; }, main);
    });
    shootModal(QStringLiteral("screen-daymenu-new.png"), [&] {
        FrmDayMenu dialog(main);
        dialog.exec();
    });
    shootModal(QStringLiteral("screen-menureq-print.png"), [&] { menureqprint::ShowPrintParameters(main); });
    // The dialogs of a new database last: choosing a collection writes it into the organisation's row.
    shootModal(QStringLiteral("screen-new-parameters.png"), [&] {
        NewDatabaseAnswers answers;
        frmSpros::ask(answers, &NewDatabasePlanMenuOffered, main);
    });
    shootModal(QStringLiteral("screen-new-collection.png"), [&] { ChooseRecipeCollection(false); });

    main->close();
    settle();
    delete main.data();
    appState().currentDatabase.reset();
    if (g_missing > 0)
        std::fprintf(stderr, "makescreens: %d window(s) not shown\n", g_missing);
    return 0;
}
