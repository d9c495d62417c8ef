/*
 * Finds, creates and brings forward the program's windows by window code. An opening takes its
 * code from appState(), looks through loadedWindows() for the caption titleSought() gives, and
 * otherwise has the registered factory make a window. createWindow() stamps the new window with
 * its class and records it; showModal() then blocks until it closes and deletes it, while
 * showModeless() puts it in the MDI area and returns. Factories must be registered and the state
 * fields filled before an opening, because a factory is handed nothing but the parent.
 */
#include "data/common/WindowRouter.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/ChildWindowCommands.h"
#include "data/common/DbAccess.h"
#include "data/common/MainWindowHost.h"
#include "data/common/ManualChapters.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowPlacement.h"
#include "platform/controls/ToolBarRows.h"
#include "platform/core/ManualHelp.h"
#include "platform/core/Messages.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <map>
#include <vector>

namespace {

// An unset class property reads as an invalid QVariant, which is how windowClassOf() recognises
// windows the router did not make. An unset document property reads as 0, the same as a document
// not stored yet.
const char* const kClassProperty = "korvelWindowClass";
const char* const kDocumentProperty = "korvelDocument";

std::map<WindowClass, WindowRouter::Factory>& factories()
{
    // Built on the first call, so a registration made during static initialisation finds the map
    // ready whatever the order of the source files.
    static std::map<WindowClass, WindowRouter::Factory> map;
    return map;
}

// Windows the router made, in creation order (entries of closed windows turn null).
std::vector<QPointer<QWidget>>& createdWindows()
{
    static std::vector<QPointer<QWidget>> list;
    return list;
}

QMdiArea* mdiArea()
{
    MainWindowHost* host = MainWindowHost::instance();
    return host ? host->mdiArea() : nullptr;
}

// Null for modal and hidden windows, which are not in the MDI area. bringForward() and
// waitUntilClosed() then work on the window itself instead of its frame.
QMdiSubWindow* subWindowOf(QWidget* window)
{
    if (QMdiArea* area = mdiArea()) {
        for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
            if (sub->widget() == window)
                return sub;
        }
    }
    return nullptr;
}

void callFormActivate(QWidget* window)
{
    if (auto* commands = dynamic_cast<ChildWindowCommands*>(window))
        commands->refreshOnActivation();
}

// Brings a loaded window to the front and gives it the focus.
void bringForward(QWidget* window)
{
    if (QMdiSubWindow* sub = subWindowOf(window)) {
        // showNormal() is kept for minimised frames, because on a maximised one it would undo the
        // maximising.
        if (sub->isMinimized())
            sub->showNormal();
        else
            sub->show();
        window->show();
        if (QMdiArea* area = mdiArea())
            area->setActiveSubWindow(sub);
    } else {
        window->show();
        window->raise();
        window->activateWindow();
    }
    window->setFocus();
}

// Waits until the window is closed (destroyed or hidden), the user interface staying responsive.
void waitUntilClosed(QWidget* window)
{
    // In the MDI area the user closes the frame, so the frame is watched there; a top-level window
    // is watched itself.
    QWidget* watched = subWindowOf(window);
    if (!watched)
        watched = window;
    QPointer<QWidget> watchedGuard = watched;
    QEventLoop loop;
    QObject::connect(watched, &QObject::destroyed, &loop, &QEventLoop::quit);
    // A hidden window counts as closed as well.
    class HideWatcher : public QObject {
    public:
        explicit HideWatcher(QEventLoop* l) : m_loop(l) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Hide || e->type() == QEvent::Close)
                m_loop->quit();
            // False passes the event on, so the watcher does not alter how the window closes.
            return false;
        }
    private:
        QEventLoop* m_loop;
    } watcher(&loop);
    watched->installEventFilter(&watcher);
    // A window already hidden might send no further event to end the loop, so the loop is entered
    // only for a visible one.
    if (watched->isVisible())
        loop.exec();
    // The window may have been destroyed while the loop ran; the guard is then null and there is
    // no filter left to remove.
    if (watchedGuard)
        watchedGuard->removeEventFilter(&watcher);
}

// The name under which a window's size is remembered: its class and window code.
QString placementName(WindowClass windowClass, int code)
{
    // Indexed by the enum value, so the names must keep the order of WindowClass and a new class
    // needs an entry here. MenuRequirementWindow is 2, which with code 50 gives
    // "MenuRequirement50". Changing a name loses the sizes remembered under it.
    static const char* const names[] = {"List", "PlanMenu", "MenuRequirement", "Analysis", "TechCard", "Product", "Document"};
    return QString::fromLatin1(names[static_cast<int>(windowClass)]) + QString::number(code);
}

// A QDialog runs its own loop in exec(); any other widget becomes an application-modal top-level
// window and is waited for. The window is gone when this returns, so callers must not use the
// pointer afterwards.
void showModal(QWidget* window, const QString& placement)
{
    // Closing can already destroy the window, for example with WA_DeleteOnClose; the guard
    // prevents a second delete.
    QPointer<QWidget> guard = window;
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        WindowPlacement::placeDialog(dialog, placement);
        dialog->exec();
    } else {
        // Without this flag a widget with a parent would appear inside that parent. Changing the
        // flag hides a widget, so it has to come before show().
        window->setWindowFlag(Qt::Window, true);
        window->setWindowModality(Qt::ApplicationModal);
        WindowPlacement::placeDialog(window, placement);
        window->show();
        waitUntilClosed(window);
    }
    // The router keeps no reference to a modal window once it has closed.
    if (guard)
        delete guard.data();
}

// A child window made as narrow as it lets itself be still shows every button and field of its toolbars,
// not some of them behind a toolbar's "››" (never more than the work area holds). A toolbar that goes on
// in rows shows them all at any width and is left as it is.
void keepToolBarsWhole(QWidget* window, int widest)
{
    // With a work area 1000 pixels wide `widest` is 900: a bar asking for 600 gets 600, one asking
    // for 1100 gets 900.
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        if (bar->orientation() == Qt::Horizontal && !ToolBarRows::holds(bar))
            bar->setMinimumWidth(std::min(bar->sizeHint().width(), widest));
}

// Closing the frame deletes it together with the window, whose entry in createdWindows() then
// turns null. The link from the window's destruction to the frame is queued, so the frame closes
// after the destruction has finished, and the call is dropped if the frame itself goes first.
void showModeless(QWidget* window, const QString& placement)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (QMdiArea* area = mdiArea()) {
        keepToolBarsWhole(window, area->viewport()->width() * 9 / 10);
        QMdiSubWindow* sub = area->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        WindowPlacement::placeChild(sub, area, placement);
        // A window that closes itself (its "OK", "Отмена", a second window of one document) takes its
        // frame with it: no empty child window stays behind.
        QObject::connect(window, &QObject::destroyed, sub, [sub] { sub->close(); }, Qt::QueuedConnection);
        sub->show();
        window->show();
        area->setActiveSubWindow(sub);
    } else {
        window->show();
    }
    window->setFocus();
}

// Null when the class has no factory, the factory throws or it returns no window; callers cannot
// tell these apart. windowCode must still hold the code being opened, since it selects the manual
// chapter unless the factory has set one.
QWidget* createWindow(WindowClass windowClass, QWidget* parent)
{
    auto it = factories().find(windowClass);
    if (it == factories().end() || !it->second)
        return nullptr;
    QWidget* window = nullptr;
    try {
        window = it->second(parent);
    } catch (...) {
        window = nullptr;
    }
    if (!window)
        return nullptr;
    window->setProperty(kClassProperty, static_cast<int>(windowClass));
    // "Помощь" and F1 in the window open the manual at the chapter about what its code shows.
    if (ManualHelp::chapterOf(window).isEmpty())
        ManualHelp::setChapter(window, ManualChapters::forWindowCode(appState().windowCode));
    // Recorded before it is shown, so that loadedWindows() also finds modal and hidden windows.
    createdWindows().emplace_back(window);
    return window;
}

// For these codes titleSought() gives no caption, so each opening creates another window. Code 33
// leads to an analysis window too but is not listed, so an open one is looked for by its title.
bool isAnalysisCode(int code)
{
    return code == 51 || code == 60 || code == 61 || code == 70;
}

}  // namespace

void WindowRouter::registerFactory(WindowClass windowClass, Factory factory)
{
    // Registering a class again replaces its factory; windows already made stay as they are.
    factories()[windowClass] = std::move(factory);
}

void WindowRouter::unregisterFactory(WindowClass windowClass)
{
    factories().erase(windowClass);
}

// Unlisted codes fall to ListWindow, so a new code with a window class of its own needs a case
// here. StoreDocumentEditor is never returned: OpenDocumentEditor() asks for it directly.
WindowClass WindowRouter::windowClassFor(int code)
{
    switch (code) {
    case KindProductCalculation:
    case 51:
    case KindDistributionAnalysis:
    case KindDishRepetitionAnalysis:
    case KindProductsByDishAnalysis:
        return WindowClass::AnalysisWindow;
    case KindTechCard: return WindowClass::TechCardEditor;
    case KindProduct: return WindowClass::ProductEditor;
    case KindPlanMenu: return WindowClass::PlanMenuWindow;
    case KindMenuRequirement: return WindowClass::MenuRequirementWindow;
    default: return WindowClass::ListWindow;
    }
}

bool WindowRouter::canOpen(int code)
{
    const auto it = factories().find(windowClassFor(code));
    // An entry holding an empty std::function counts as missing, just as in createWindow().
    return it != factories().end() && it->second;
}

QString WindowRouter::titleSought(int code)
{
    if (isAnalysisCode(code))
        return QString();
    if (code == KindTechCard) {
        // The card's name is part of the caption, so an editor open on a card of another name does
        // not match. cardDialogCardId must be set beforehand.
        const QString name = DbLookupValue(QStringLiteral("select * from card_recipes where id=?;"), QStringLiteral("cname"),
                                           {appState().cardDialogCardId})

                                 .toString();
        return kindWindowTitle(code) + QStringLiteral(": ") + name;
    }
    if (code == KindProduct)
        return kindSingularCaption(code);
    return kindWindowTitle(code);
}

QList<QWidget*> WindowRouter::loadedWindows()
{
    QList<QWidget*> list;
    if (QMdiArea* area = mdiArea()) {
        for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
            if (sub->widget())
                list.append(sub->widget());
        }
    }
    auto& created = createdWindows();
    created.erase(std::remove_if(created.begin(), created.end(), [](const QPointer<QWidget>& w) { return w.isNull(); }),
                  created.end());
    // Modeless windows are in both lists; the check keeps them from being returned twice.
    for (const QPointer<QWidget>& w : created) {
        if (!list.contains(w.data()))
            list.append(w.data());
    }
    return list;
}

// `windowClass` is written only on success, so callers must test the result before reading it.
bool WindowRouter::windowClassOf(const QWidget* window, WindowClass& windowClass)
{
    if (!window)
        return false;
    const QVariant v = window->property(kClassProperty);
    if (!v.isValid())
        return false;
    windowClass = static_cast<WindowClass>(v.toInt());
    return true;
}

void WindowRouter::setDocumentOf(QWidget* window, long long documentId)
{
    if (window)
        window->setProperty(kDocumentProperty, documentId);
}

// Class, document and visibility must all match, so a window loaded hidden is passed over. Windows
// never marked read as document 0, which is turned away first and so cannot match them.
bool BringDocumentWindowForward(WindowClass windowClass, long long documentId)
{
    if (documentId == 0)
        return false;
    for (QWidget* window : WindowRouter::loadedWindows()) {
        WindowClass shown;
        if (!WindowRouter::windowClassOf(window, shown) || shown != windowClass || !window->isVisible())
            continue;
        if (window->property(kDocumentProperty).toLongLong() != documentId)
            continue;
        bringForward(window);
        callFormActivate(window);
        return true;
    }
    return false;
}

void OpenReferenceWindow(bool openHidden)
{
    AppState& s = appState();
    // Copied because the windows shown below process events, during which windowCode can change.
    const int code = s.windowCode;
    WriteLog(QStringLiteral("Открытие окна ") + kindWindowTitle(code) + QStringLiteral(" (") + QString::number(code)
             + QStringLiteral(")"));

    // With a shortage found, these two windows block: the caller goes on only once the user has
    // closed them.
    const bool shortageModal = (code == KindStoreBalances || code == KindReceipts) && s.stockShortageFound;
    bool found = false;
    const QString title = WindowRouter::titleSought(code);
    if (!title.isEmpty()) {
        for (QWidget* window : WindowRouter::loadedWindows()) {
            QPointer<QWidget> guard = window;
            // The plan-menu window's caption changes with its edit lock: it is found by its class.
            WindowClass windowClass;
            const bool planMenu = code == KindPlanMenu && guard && WindowRouter::windowClassOf(window, windowClass)
                && windowClass == WindowClass::PlanMenuWindow;
            if (!guard || (window->windowTitle() != title && !planMenu))
                continue;
            found = true;
            if (shortageModal) {
                // Each match is waited for in turn. `found` is already set, so no new window opens
                // after they close.
                bringForward(window);
                waitUntilClosed(window);
                continue;
            }
            bringForward(window);
            if (s.gotoProductMode) {
                window->repaint();
                callFormActivate(window);
            }
        }
    }

    if (!found) {
        const WindowClass windowClass = WindowRouter::windowClassFor(code);
        const bool modal = code == KindProductCalculation || code == KindTechCard || code == KindProduct
            || (windowClass == WindowClass::ListWindow && shortageModal);
        MainWindowHost* host = MainWindowHost::instance();
        // Modeless windows get no parent here, since addSubWindow() puts them into a frame.
        QWidget* parent = modal && host ? host->mainWidget() : nullptr;
        QWidget* window = createWindow(windowClass, parent);
        if (!window) {
            WriteLog(QStringLiteral("Окно кода ") + QString::number(code)
                     + QStringLiteral(" не открыто: его класс окна еще не подключен"));
        } else if (code == KindMenuRequirement && openHidden) {
            // Neither shown nor set to delete itself on closing here; the state keeps the pointer
            // for later use.
            s.hiddenMenuRequirementWindow = window;
        } else {
            if (modal)
                showModal(window, placementName(windowClass, code));
            else
                showModeless(window, placementName(windowClass, code));
            // Every new list window, modal ones included, makes "Найти..." and "Найти далее..." available.
            if (windowClass == WindowClass::ListWindow) {
                // Asked for again, because a modal window has run an event loop since `host` was
                // read.
                if (MainWindowHost* current = MainWindowHost::instance())
                    current->setSearchItemsEnabled(true);
            }
        }
    }

    // The flag serves one opening; left set, it would still be there at the next opening of this
    // code.
    if (code == KindMenuRequirements && s.expenseFromMenuReq)
        s.expenseFromMenuReq = false;
}

bool OpenDocumentEditor()
{
    MainWindowHost* host = MainWindowHost::instance();
    // Read before the modal loop, in which another opening can change it. currentRecordId is read
    // after the loop instead, to get the record as the editor left it.
    const int code = appState().windowCode;
    QWidget* window = createWindow(WindowClass::StoreDocumentEditor, host ? host->mainWidget() : nullptr);
    if (!window)
        return false;
    showModal(window, placementName(WindowClass::StoreDocumentEditor, code));
    // Wherever the document was opened from (its journal, an automatic order, another document), the open
    // journals of its kind show it as it now is.
    const long long saved = appState().currentRecordId;
    const QString title = kindWindowTitle(code);
    for (QWidget* open : WindowRouter::loadedWindows()) {
        if (open->windowTitle() != title)
            continue;
        if (auto* commands = dynamic_cast<ChildWindowCommands*>(open))
            commands->showSavedRecord(saved);
    }
    // True means that the editor was shown, not that anything was saved.
    return true;
}

void FocusReferenceWindow()
{
    for (QWidget* window : WindowRouter::loadedWindows()) {
        WindowClass windowClass;
        // Matched by class, not caption: the first list window in loadedWindows() order is taken,
        // whatever it lists.
        if (WindowRouter::windowClassOf(window, windowClass) && windowClass == WindowClass::ListWindow) {
            bringForward(window);
            window->repaint();
            callFormActivate(window);
            return;
        }
    }
}

// Does nothing when no dishes window is loaded; unlike OpenReferenceWindow() it never creates one.
void ShowDishesWindow()
{
    const QString title = kindWindowTitle(KindDishes);
    for (QWidget* window : WindowRouter::loadedWindows()) {
        if (window->windowTitle() == title) {
            bringForward(window);
            callFormActivate(window);
            return;
        }
    }
}

bool EnsureReferencesFilled(int code)
{
    // The books are checked in the order given here. A code without an entry depends on none and
    // passes at once.
    static const std::map<int, std::vector<int>> required = {
        {KindDishes, {KindDishCategories, KindProcessingTypes, KindRecipeCollections}},
        {KindTechCards, {KindDishCategories, KindProcessingTypes, KindRecipeCollections}},
        {KindEaterTypes, {KindMenuTypes}},
        {KindRecipes, {KindProducts}},
        {KindOutputs, {KindEaterTypes}},
        {KindPlanMenu, {KindMenuTypes, KindPlanDays, KindMeals, KindTechCards}},
        {KindFoodNorms, {KindEaterTypes, KindProducts}},
        {KindProducts, {KindUnits, KindProductGroups}},
        {KindVitaminContents, {KindProducts, KindVitamins}},
        {KindReplacements, {KindProducts}},
        {KindStoreBalances, {KindStores, KindProducts}},
        {KindPlanDays, {KindMeals}},
        {KindPhysiologicalNorms, {KindEaterTypes}},
        {KindFixedPlannedCost, {KindEaterTypes}},
        {KindTotalDishVolumes, {KindEaterTypes, KindMeals}},
    };
    auto it = required.find(code);
    if (it == required.end())
        return true;
    for (int r : it->second) {
        if (DbRecordCount(QStringLiteral("select * from ") + kindTableName(r)) != 0)
            continue;
        const bool open = Messages::show(QStringLiteral("Сначала необходимо заполнить данные в справочнике \"")
                                             + kindWindowTitle(r) + QStringLiteral("\". Открыть справочник?"),
                                         MsgIcon::Question, MsgButtons::YesNo)
            == MsgAnswer::Yes;
        if (open) {
            // OpenReferenceWindow() takes its code from here, and the earlier value is not put
            // back.
            appState().windowCode = r;
            OpenReferenceWindow(false);
        }
        // Only the first empty book is asked about, and the result is false even if the user
        // opened it, so the command has to be started again. For the plan menu with menu types
        // filled but plan days and meals empty, the question names plan days alone.
        return false;
    }
    return true;
}
