// makescreens: the pictures of the user manual, taken from the running program. It makes a working
// database as a user's first start does (the shipped kindergarten collection with its plan-menus and
// the example documents, dated the working day before today as the first start dates them), adds a
// delivery of that day for the store's pictures, starts the program on it without a display as the
// program prepares itself (its icon, the Russian locale, the toolbars' pictures of the desktop icon
// theme), opens each window the manual shows and saves its picture. A dialog's picture gets a title
// bar with the program's icon and the window's title, as the desktop shows it. The printed forms the
// manual shows are printed by the program into its "Документы" folder and their first page is rendered
// by LibreOffice (soffice, to PDF, in the Russian locale) and pdftoppm.
//
//   makescreens <output folder>
//
// The manual prints a picture at 96 pixels per inch, narrowed to its column of 640 pixels when wider. A
// window's picture is at most as wide as lets the window's text print at 7 pt or more: a wider window
// is taken narrower when it can be, else cut in two at a blank column between its parts: its left part
// under its name and its right part under the name with "-2" ("screen-options-2.png"); a window with a
// row of buttons across that column is shown without that row. A window with no such column (a toolbar
// or a list across it) is cut by its controls' places, so that every control narrower than a picture is
// whole in one of the two parts, which overlap where a control crosses the cut.
// The pixel size of the windows' text is written to "window-font.txt" beside the pictures. A printed
// form is shown at its natural size: the upper left part of its first page, 640 pixels wide. Every message box is answered with its default button and printed, so the run never
// waits. A window or form that does not come leaves a picture saying so, and the run reports it; the
// manual is still made.
#include "app/ProgramWiring.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "data/maintenance/NewDatabaseCreation.h"
#include "logic/exchange/CollectionCatalogue.h"
#include "logic/exchange/NewDatabasePackages.h"
#include "exchange/import/SpreadsheetImportDialog.h"
#include "logic/lists/editing/ListEditing.h"
#include "logic/planning/AnalysisLaunchers.h"
#include "printing/menureq/MenuReqPrintParametersDialog.h"
#include "shell/dialogs/NewDatabaseParametersDialog.h"
#include "store/flows/DayMenuCreationDialog.h"
#include "platform/controls/ScreenFit.h"
#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "shell/StartUp.h"
#include "logic/forms/PrintOutput.h"
#include "platform/core/SavedFileMessage.h"
#include "store/InventoryCountDialog.h"
#include "platform/controls/ListViewControl.h"
#include "store/StoreReportPrint.h"
#include "shell/MainWindow.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/stock/menureq/SampleDocuments.h"
#include "logic/stock/DocumentTotal.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

QString g_folder;
// The pictures that could not be made.
QStringList g_missingNames;

// The manual's text column in the pixels of its pictures, and the smallest print of a window's text.
constexpr int kColumnPixels = 640;
constexpr double kSmallestPoints = 7;

// The widest window picture whose text, of `textPixels` pixels, prints at kSmallestPoints or more.
int widestReadable(int textPixels)
{
    return static_cast<int>(kColumnPixels * textPixels * 72.0 / 96.0 / kSmallestPoints);
}

int windowTextPixels()
{
    return QFontInfo(QApplication::font()).pixelSize();
}
QDate g_day;   // the examples' day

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
    g_missingNames << name;
    std::fprintf(stderr, "makescreens: no window for %s\n", qPrintable(name));
    QPixmap picture(480, 80);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Снимок окна не получен"));
    p.end();
    save(picture, name);
}

// Whether column `x` of `image` holds only `background` from its top down to `bottom`.
bool blankColumn(const QImage& image, int x, int bottom, QRgb background)
{
    for (int y = 0; y < bottom; ++y)
        if (image.pixel(x, y) != background)
            return false;
    return true;
}

// Whether row `y` of `image` holds only `background`, the window's outermost pixels aside.
bool blankRow(const QImage& image, int y, QRgb background)
{
    for (int x = 2; x < image.width() - 2; ++x)
        if (image.pixel(x, y) != background)
            return false;
    return true;
}

constexpr int kGapPixels = 16;

// Where a window's picture is cut: the middle of a run of blank columns, and the run's width (at most
// kGapPixels).
struct Cut {
    int x = -1;
    int run = 0;
};

// The cut of `image` (down to `bottom`) into two parts no wider than `widest`: in the widest run of
// blank columns, a run of kGapPixels or more counting as a gap between the window's parts (the one
// nearest the image's middle is taken among those), a narrower one as the space between a caption and
// its field; none when there is no blank column.
Cut cutOf(const QImage& image, int bottom, QRgb background, int widest)
{
    Cut best;
    const int from = std::max(1, image.width() - widest), to = std::min(image.width() - 1, widest);
    const int middle = image.width() / 2;
    for (int x = from; x < to;) {
        if (!blankColumn(image, x, bottom, background)) {
            ++x;
            continue;
        }
        int end = x;
        while (end + 1 < to && blankColumn(image, end + 1, bottom, background))
            ++end;
        const Cut cut{(x + end) / 2, std::min(end - x + 1, kGapPixels)};
        if (cut.run > best.run || (cut.run == best.run && std::abs(cut.x - middle) < std::abs(best.x - middle)))
            best = cut;
        x = end + 1;
    }
    return best;
}

// The height of `image` down to its last row that holds something, and a little margin.
int usedHeight(const QImage& image, QRgb background)
{
    int bottom = image.height();
    while (bottom > 1 && blankRow(image, bottom - 1, background))
        --bottom;
    return std::min(image.height(), bottom + 6);
}

// The narrowest run of blank columns a cut is made in: narrower ones are the spaces between the letters
// and words of a caption.
constexpr int kNarrowestCut = 6;

// The places of the controls a user reads or works (buttons, fields, lists, captions) in `window`,
// from its left edge: the parts of a control (a combo box's field, a list's header) count as the control.
QList<std::pair<int, int>> controlSpans(QWidget* window)
{
    QList<std::pair<int, int>> spans;
    const auto whole = [](const QWidget* w) {
        return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
               qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractScrollArea*>(w);
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!whole(w) || !w->isVisibleTo(window) || w->width() <= 0)
            continue;
        bool part = false;
        for (QWidget* up = w->parentWidget(); up && up != window; up = up->parentWidget())
            part = part || whole(up);
        if (part)
            continue;
        const int left = w->mapTo(window, QPoint(0, 0)).x();
        spans << std::make_pair(left, left + w->width());
    }
    return spans;
}

// The picture of a window with no gap between its parts, wider than `widest`, cut in two that each
// control narrow enough to be shown whole is whole in: the left part up to column `left`, the right part
// from column `right` (at most `left`, the parts overlapping where a control crosses the middle). The
// edges cross as few controls as they can, then the parts overlap as little as they can.
QList<QImage> overlappingParts(const QImage& image, int widest, QWidget* window, const QString& name)
{
    const int width = image.width();
    QList<std::pair<int, int>> spans;
    for (const auto& span : controlSpans(window))
        if (span.first >= width - widest || span.second <= widest)   // one that can be shown whole
            spans << span;
    // How many controls column x cuts through.
    QList<int> crossing(width + 1, 0);
    for (const auto& [from, to] : spans)
        for (int x = std::max(0, from + 1); x < std::min(width + 1, to); ++x)
            ++crossing[x];
    int bestLeft = widest, bestRight = width - widest;
    long long bestCost = -1;
    for (int right = width - widest; right <= widest; ++right) {
        // Every control that begins left of the right part ends in the left part.
        int least = right;
        for (const auto& [from, to] : spans)
            if (from < right)
                least = std::max(least, to);
        for (int left = least; left <= widest; ++left) {
            const long long cost = (crossing[right] + crossing[left]) * 100000LL + (left - right) * 100LL
                                   + std::abs(left + right - width) / 2;
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                bestLeft = left;
                bestRight = right;
            }
        }
    }
    if (bestCost < 0)
        std::fprintf(stderr, "makescreens: %s has a control across its middle: its parts are taken as wide as they print\n", qPrintable(name));
    else if (bestLeft > bestRight)
        std::fprintf(stderr, "makescreens: %s is shown in two parts that overlap by %d pixels\n", qPrintable(name), bestLeft - bestRight);
    return {image.copy(0, 0, bestLeft, image.height()), image.copy(bestRight, 0, width - bestRight, image.height())};
}

// The picture of a window wider than `widest`, made readable: cut in two at the widest run of blank
// columns, the left part and the right part, each a picture of its own; when a row of buttons at the bottom crosses the
// widest gap between the window's parts, the cut is made above it and the buttons are left out. A
// window with no such run (a toolbar or a list across it) is cut in two by its controls' places.
QList<QImage> readable(const QImage& image, int widest, QRgb background, const QString& name, QWidget* window)
{
    if (image.width() <= widest)
        return {image};
    int bottom = image.height();
    Cut cut = cutOf(image, bottom, background, widest);
    // The row of buttons: the last band of rows with something in them, under a blank row.
    int y = image.height() - 1;
    while (y > 0 && blankRow(image, y, background))
        --y;
    const int bandEnd = y;
    while (y > 0 && !blankRow(image, y, background))
        --y;
    if (y > 0 && bandEnd - y <= 48) {
        const Cut above = cutOf(image, y, background, widest);
        if (above.run > cut.run) {
            cut = above;
            bottom = y;
            std::fprintf(stderr, "makescreens: %s is shown without its row of buttons\n", qPrintable(name));
        }
    }
    if (cut.x < 0 || cut.run < kNarrowestCut)
        return overlappingParts(image, widest, window, name);
    const QImage left = image.copy(0, 0, cut.x, bottom), right = image.copy(cut.x, 0, image.width() - cut.x, bottom);
    return {left.copy(0, 0, left.width(), usedHeight(left, background)), right.copy(0, 0, right.width(), usedHeight(right, background))};
}

// The name of part `index` (from 0) of picture `name`: the name itself, then "-2" before its extension.
QString partName(const QString& name, int index)
{
    return index == 0 ? name : QStringLiteral("%1-%2.png").arg(QFileInfo(name).completeBaseName()).arg(index + 1);
}

// The picture of a dialog under a title bar with the program's icon and the dialog's title, as the
// desktop frames it; a dialog too wide to print its text at 7 pt is taken narrower when it can be, else
// cut in two.
QList<QPixmap> framed(QWidget* window, const QString& name = QString())
{
    const int widest = widestReadable(windowTextPixels()) - 2;
    if (window->width() > widest && window->minimumSizeHint().width() <= widest && window->minimumWidth() <= widest &&
        window->maximumWidth() >= widest) {
        window->resize(widest, window->height());
        settle();
    }
    const QList<QImage> parts = readable(window->grab().toImage(), widest, window->palette().color(QPalette::Window).rgb(), name, window);
    QList<QPixmap> pictures;
    for (const QImage& inside : parts) {
        const int bar = 24;
        QPixmap picture(inside.width() + 2, inside.height() + bar + 1);
        picture.fill(QColor(0x3b, 0x6e, 0xa8));
        QPainter p(&picture);
        p.drawImage(1, bar, inside);
        QApplication::windowIcon().paint(&p, QRect(5, 4, 16, 16));
        p.setPen(Qt::white);
        QFont font = window->font();
        font.setBold(true);
        p.setFont(font);
        // The right part of a window cut in two says so in its title bar, whole: a long title gives way,
        // as the desktop shortens it.
        const QRect room(26, 0, picture.width() - 30, bar);
        const QString part = pictures.isEmpty() ? QString() : QStringLiteral(" (правая часть)");
        const QFontMetrics metrics(font);
        const QString title = metrics.elidedText(window->windowTitle(), Qt::ElideRight, room.width() - metrics.horizontalAdvance(part)) + part;
        p.drawText(room, Qt::AlignVCenter | Qt::AlignLeft, title);
        p.end();
        pictures << picture;
    }
    return pictures;
}

// Saves the parts of a window's picture under `name` and the names of its further parts.
void save(const QList<QPixmap>& parts, const QString& name)
{
    for (int i = 0; i < parts.size(); ++i)
        save(parts.at(i), partName(name, i));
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
    hooks.writeSampleDocuments = [] { return WriteSampleDocuments(g_day); };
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

QMdiSubWindow* activeChild(MainWindow* main)
{
    return main->mdiArea()->activeSubWindow();
}

// Runs `open`, which shows a child window of the work area, and saves the picture of that window.
void shootChild(MainWindow* main, const QString& name, const std::function<void()>& open, QSize size = QSize(800, 500))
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
    // A window shows the dates it opens on, as the user sees them: a journal the last week up to today,
    // which holds the examples' day, the store's balances today.
    settle();
    save(sub->grab(), name);
    sub->close();
    settle();
}

// Runs `open`, which shows a modal dialog and returns when it closes, and saves the dialog's picture
// (after `prepare`, when given, has filled it as the manual shows it).
void shootModal(const QString& name, const std::function<void()>& open, const std::function<void(QWidget*)>& prepare = {})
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
            shot = true;
            if (prepare) {
                prepare(modal);
                settle();
            }
            save(framed(modal, name), name);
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

// A delivery of the examples' day into the first store, approved: the examples leave the store empty,
// the store's pictures show what a delivery brings.
void addDelivery(long long store)
{
    db::Database& database = *currentDatabase();
    const QString day = g_day.toString(QStringLiteral("MM/dd/yyyy"));
    database.execute(QStringLiteral("insert into receipt ([№docum], rdate, rtime, status, nomerNaklText) values (\"12\", #%1#, #10:30:00#, -1, \"245\")")
                         .arg(day));
    const long long receipt = firstId(QStringLiteral("select max(id) as r from receipt"), QStringLiteral("r"));
    struct Line {
        const char* product;
        double quantity;
        double price;
        int days;
    };
    for (const Line& l : {Line{"Молоко 3,2*", 20, 89.5, 5}, Line{"Масло сливочное*", 2.5, 780, 30}, Line{"Крупа гречневая*", 10, 96.4, 180},
                          Line{"Яблоки*", 12, 135, 20}, Line{"Говядина*", 8, 620, 3}, Line{"Картофель*", 30, 38.2, 60}}) {
        const long long product = firstId(QStringLiteral("select min(id) as id from products where pname like '%1'").arg(QString::fromUtf8(l.product)),
                                          QStringLiteral("id"));
        if (product <= 0)
            continue;
        database.execute(QStringLiteral("insert into storage (id_receipt, id_product, quantity, cost, IDSS, status, id_ed_izmer, "
                                        "date_realization) select %1, id, %2, %3, %4, 0, id_ed_izmer, #%5# "
                                        "from products where id=%6")
                             .arg(receipt)
                             .arg(l.quantity)
                             .arg(l.price)
                             .arg(store)
                             .arg(g_day.addDays(l.days).toString(QStringLiteral("MM/dd/yyyy")))
                             .arg(product));
    }
    // The delivery comes from the first supplier, and its total is written as the receipt's editor writes
    // it: the journal's picture shows the sum the program shows.
    const long long supplier = firstId(QStringLiteral("select min(id) as id from supplier"), QStringLiteral("id"));
    if (supplier > 0)
        database.execute(QStringLiteral("update receipt set id_supplier=%1 where id=%2").arg(supplier).arg(receipt));
    UpdateDocumentTotal(KindReceipts, receipt);
}

// The newest file of the "Документы" folder.
QString newestDocument()
{
    const QFileInfoList files = QDir(Folders::dataSubfolder(QStringLiteral("Документы")))
                                    .entryInfoList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

// The first page of each printed form as a picture: LibreOffice makes a PDF of the form in the Russian
// locale, pdftoppm renders its first page at the paper's size (96 per inch); a page wider than the
// manual's pictures shows its upper left part.
void renderForms(const QList<std::pair<QString, QString>>& forms, const QString& work)
{
    // The office program reads the forms under plain names, whatever locale the build runs in.
    QDir().mkpath(work);
    QStringList files;
    QList<std::pair<QString, QString>> copies;
    for (const auto& [form, name] : forms) {
        const QString copy = form.isEmpty() ? QString() : QStringLiteral("%1/%2.xlsx").arg(work, QFileInfo(name).completeBaseName());
        if (!copy.isEmpty() && QFile::copy(form, copy))
            files << copy;
        copies << std::make_pair(files.contains(copy) ? copy : QString(), name);
    }
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (!files.isEmpty() && !soffice.isEmpty() && !pdftoppm.isEmpty()) {
        const QString profile = work + QStringLiteral("/office");
        QDir().mkpath(profile + QStringLiteral("/user"));
        QFile settings(profile + QStringLiteral("/user/registrymodifications.xcu"));
        if (settings.open(QIODevice::WriteOnly)) {
            settings.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\""
                           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                           "<item oor:path=\"/org.openoffice.Setup/L10N\"><prop oor:name=\"ooSetupSystemLocale\" oor:op=\"fuse\">"
                           "<value>ru-RU</value></prop></item>\n"
                           "</oor:items>\n");
            settings.close();
        }
        QProcess office;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        office.setProcessEnvironment(environment);
        office.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        office.setStandardOutputFile(QProcess::nullDevice());
        // A busy machine (a whole build beside it) can take minutes for the office program's first start:
        // the forms it has not made by then are asked for once more, each wait up to ten minutes.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QStringList missing;
            for (const QString& file : files)
                if (!QFileInfo::exists(work + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf")))
                    missing << file;
            if (missing.isEmpty())
                break;
            office.start(soffice, QStringList{QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                              QStringLiteral("-env:UserInstallation=file://") + profile, QStringLiteral("--convert-to"),
                                              QStringLiteral("pdf"), QStringLiteral("--outdir"), work}
                                      + missing);
            if (!office.waitForFinished(600000)) {
                std::fprintf(stderr, "makescreens: the office program made no PDF in ten minutes, stopped\n");
                office.kill();
                office.waitForFinished(10000);
            }
        }
    }
    for (const auto& [form, name] : copies) {
        const QString pdf = work + QLatin1Char('/') + QFileInfo(form).completeBaseName() + QStringLiteral(".pdf");
        const QString stem = work + QStringLiteral("/page");
        QFile::remove(stem + QStringLiteral(".png"));
        if (!form.isEmpty() && QFileInfo::exists(pdf) && !pdftoppm.isEmpty()) {
            QProcess::execute(pdftoppm, {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-f"), QStringLiteral("1"),
                                         QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf,
                                         stem});
        }
        QImage page(stem + QStringLiteral(".png"));
        if (page.isNull()) {
            saveMissing(name);
            continue;
        }
        if (page.width() > kColumnPixels)
            page = page.copy(0, 0, kColumnPixels, std::min(page.height(), 560));
        save(QPixmap::fromImage(page), name);
    }
}

void trigger(MainWindow* main, const char* item)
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
    PrepareApplication();
    g_day = SampleDocumentsDate(QDate::currentDate());
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: makescreens <output folder>\n");
        return 2;
    }
    // The printed forms' pictures need the office program and a PDF renderer: without either, say which
    // before anything is taken (scripts/install-deps.sh installs both).
    for (const auto& [program, package] : {std::pair{"soffice", "libreoffice-calc-nogui"}, std::pair{"pdftoppm", "poppler-utils"}}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            std::fprintf(stderr, "makescreens: the program %s is missing (Debian package %s): the printed forms' pictures cannot be made\n",
                         program, package);
            return 1;
        }
    }
    g_folder = app.arguments().at(1);
    QDir().mkpath(g_folder);
    {
        QFile font(QDir(g_folder).filePath(QStringLiteral("window-font.txt")));
        if (font.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            font.write(QByteArray::number(windowTextPixels()) + '\n');
    }
    Messages::setResponder([](const MessageRequest& request) {
        std::fprintf(stderr, "makescreens: message: %s\n", qPrintable(request.text));
        MessageReply reply;
        reply.answer = request.buttons == MsgButtons::YesNo || request.buttons == MsgButtons::YesNoCancel ? MsgAnswer::No
                                                                                                          : MsgAnswer::Cancel;
        if (request.buttons == MsgButtons::Ok)
            reply.answer = MsgAnswer::Ok;
        // The menu-requirement is saved as a draft for its print.
        if (request.text.startsWith(QStringLiteral("Печатается сохраненное меню-требование")))
            reply.answer = MsgAnswer::Yes;
        return reply;
    });

    WireProgram();
    // Each window is pictured whole at its own size: the offscreen screen is smaller than some.
    ScreenFit::fitEveryWindow(false);
    // The forms are printed for their pictures, not shown.
    printedFileOpener() = [](const QString&) {};
    SavedFileMessage::folderOpener() = [](const QString&) {};
    if (!makeDatabase(StartUp::databasePathSetting()))
        return 1;
    StartUp::Options options;
    options.showSplash = false;
    QPointer<MainWindow> main = StartUp::Main({}, options);
    if (!main) {
        std::fprintf(stderr, "makescreens: the program did not start\n");
        return 1;
    }
    main->resize(800, 560);
    settle(200);
    // The toolbars show the desktop icon theme's pictures, as on the user's desktop: a run where no
    // button has one (the theme not installed, or not found on this platform) would picture Qt's own.
    {
        const QList<QToolButton*> buttons = main->findChildren<QToolButton*>();
        const bool themed = std::any_of(buttons.cbegin(), buttons.cend(), [](const QToolButton* b) { return !b->icon().name().isEmpty(); });
        if (!themed) {
            std::fprintf(stderr, "makescreens: no toolbar button shows a picture of the icon theme (Debian package adwaita-icon-theme): "
                                 "the pictures would show Qt's own icons\n");
            return 1;
        }
    }
    save(framed(main), QStringLiteral("screen-main.png"));
    // The assistant stays out of the other pictures.
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
        sub->close();
    settle();

    AppState& s = appState();
    const long long store = firstId(QStringLiteral("select min(IDSS) as s from STORAGES"), QStringLiteral("s"));
    addDelivery(store);
    // The organisation's card as a kindergarten fills it on its first day: its forms print whole.
    currentDatabase()->execute(QStringLiteral(
        "update INF set Naim=\"МБДОУ «Детский сад № 7 „Солнышко“»\", okpo=\"12345678\", FamDir=\"Иванова\", ImDir=\"Мария\", "
        "OtchDir=\"Петровна\", famB=\"Смирнова\", ImB=\"Ольга\", OtchB=\"Ивановна\", famMat=\"Кузнецова\", ImMat=\"Анна\", "
        "OtchMat=\"Сергеевна\", famK=\"Попова\", ImK=\"Елена\", OtchK=\"Николаевна\""));
    QList<std::pair<QString, QString>> forms;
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
    shootChild(main, QStringLiteral("screen-planmenu.png"), [&] { trigger(main, "mnuPlan"); }, QSize(820, 520));
    shootChild(main, QStringLiteral("screen-analysis.png"), [&] {
        s.currentTypeMenuId = firstId(QStringLiteral("select min(id_type_menu) as id from days"), QStringLiteral("id"));
        s.analysisOnCurrentMenu = true;
        AnalyzePlanMenuNorms();
    }, QSize(820, 520));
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
        // The form chosen in the parameters, printed as "Печать" prints it.
        if (QMdiSubWindow* sub = activeChild(main)) {
            const QString before = newestDocument();
            for (QAbstractButton* button : sub->findChildren<QAbstractButton*>())
                if (button->text() == QStringLiteral("Печать")) {
                    button->click();
                    break;
                }
            settle();
            const QString printed = newestDocument();
            forms << std::make_pair(printed != before ? printed : QString(), QStringLiteral("form-menureq.png"));
        }
    }, QSize(820, 520));
    shootChild(main, QStringLiteral("screen-receipts.png"), [&] { trigger(main, "mnuReceip"); });
    shootModal(QStringLiteral("screen-receipt.png"), [&] {
        s.windowCode = KindReceipts;
        s.currentRecordId = firstId(QStringLiteral("select max(id) as id from receipt"), QStringLiteral("id"));
        s.currentDocumentId = s.currentRecordId;
        s.copyRecord = false;
        OpenDocumentEditor();
    });
    shootModal(QStringLiteral("screen-inventory.png"),
               [&] {
                   InventoryCountDialog dialog(store, DbLookupValue(QStringLiteral("select name from STORAGES where IDSS=%1").arg(store),
                                                                    QStringLiteral("name")).toString(),
                                               g_day, main);
                   dialog.exec();
               },
               [](QWidget* window) {
                   auto* dialog = qobject_cast<InventoryCountDialog*>(window);
                   if (!dialog)
                       return;
                   // Two lines counted: one short of the books, one as the books say.
                   for (int row = 1; row <= 2; ++row) {
                       const QString book = dialog->list()->text(row, 3);
                       bool ok = false;
                       const double quantity = QLocale().toDouble(book, &ok);
                       dialog->list()->setCurrentRow(row);
                       dialog->countField()->setText(QLocale().toString(row == 1 && ok ? quantity - 0.5 : quantity, 'f', 3));
                       dialog->takeCount();
                   }
                   dialog->save();
               });
    forms << std::make_pair(PrintStoreComparison(store, g_day), QStringLiteral("form-comparison.png"));
    forms << std::make_pair(PrintStoreExpenseAccumulationOkud(store, QDate(g_day.year(), g_day.month(), 1), g_day.addDays(1)),
                            QStringLiteral("form-0504038.png"));
    forms << std::make_pair(PrintStoreTurnoverOkud(store, QDate(g_day.year(), g_day.month(), 1), g_day.addDays(1)),
                            QStringLiteral("form-0504035.png"));
    shootChild(main, QStringLiteral("screen-balances.png"), [&] { trigger(main, "mnuOstatok"); });
    shootModal(QStringLiteral("screen-support.png"), [&] { trigger(main, "mnuTPemail"); });
    shootModal(QStringLiteral("screen-import.png"), [&] {
        const QString sample = Folders::programFile(QStringLiteral("Примеры/Импорт/Поставщики.xlsx"));
        SpreadsheetImportDialog::run(KindSuppliers, 0, QString(), [sample](const QString&, const QString&, const QString&) { return sample; }, main);
    });
    shootModal(QStringLiteral("screen-daymenu-new.png"), [&] {
        DayMenuCreationDialog dialog(main);
        dialog.exec();
    });
    shootModal(QStringLiteral("screen-menureq-print.png"), [&] { menureqprint::ShowPrintParameters(main); });
    // The dialogs of a new database last: choosing a collection writes it into the organisation's row.
    shootModal(QStringLiteral("screen-new-parameters.png"), [&] {
        // As on a first start, the collection dialog has chosen the shipped collection for the school too,
        // so the school's "Заполнить план-меню" is offered as the user sees it.
        if (db::Database* database = appState().currentDatabase.get())
            database->execute(QStringLiteral("update INF set nazvSbornikSCH = nazvSbornik"));
        NewDatabaseAnswers answers;
        NewDatabaseParametersDialog::ask(answers, &NewDatabasePlanMenuOffered, main, &NewDatabasePlanMenuShare);
    });
    shootModal(QStringLiteral("screen-new-collection.png"), [&] { ChooseRecipeCollection(false); });

    main->close();
    settle();
    delete main.data();
    appState().currentDatabase.reset();
    renderForms(forms, home.filePath(QStringLiteral("forms")));
    // A picture the manual would show as a placeholder fails the build, named above and here.
    if (!g_missingNames.isEmpty()) {
        std::fprintf(stderr, "makescreens: %lld picture(s) not made: %s\n", static_cast<long long>(g_missingNames.size()),
                     qPrintable(g_missingNames.join(QStringLiteral(", "))));
        return 1;
    }
    return 0;
}
