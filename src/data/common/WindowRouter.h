#pragma once
#include <QList>
#include <QString>
#include <functional>

class QWidget;

// The window classes that window codes call for. Each comes with its own subsystem and registers a
// factory here; until it has, the router opens nothing for the codes of that class.
enum class WindowClass {
    ListWindow,             // ListWindowWidget: reference books and document journals
    PlanMenuWindow,         // PlanMenuWindow: code 6
    MenuRequirementWindow,  // MenuReqWindow: code 50
    AnalysisWindow,         // AnalysisWindow: codes 33, 51, 60, 61, 70
    TechCardEditor,         // TechCardEditor: code 54
    ProductEditor,          // ProductEditor: code 56
    StoreDocumentEditor,    // StoreDocumentWindow: one food norm, day menu or store document (codes 8, 11, 22, 24, 25, 28)
};

// The registry of window classes and the rules by which the router finds and opens windows.
class WindowRouter {
public:
    // Makes a new, not yet shown window of its class; the window reads what it shows (its code, the card
    // or product handed to it) from the program-wide state and sets its own caption. `parent` is the
    // main window's widget for modal windows, nullptr otherwise.
    using Factory = std::function<QWidget*(QWidget* parent)>;

    static void registerFactory(WindowClass windowClass, Factory factory);
    static void unregisterFactory(WindowClass windowClass);

    // The class a window code calls for.
    static WindowClass windowClassFor(int code);
    // True when the class of `code` has registered its factory, so that opening the code shows a window.
    // Commands that open a code are offered only then.
    static bool canOpen(int code);
    // The caption of an open window of `code` that the router brings forward instead of opening a new
    // one; empty for codes that never look for an open window (51, 60, 61, 70) or have no title.
    static QString titleSought(int code);
    // Every loaded window in the order of their creation: the child windows of the main window, then the
    // router's own windows outside it (modal or hidden ones).
    static QList<QWidget*> loadedWindows();
    // The class the router created `window` as; false when the router did not create it.
    static bool windowClassOf(const QWidget* window, WindowClass& windowClass);
    // Marks `window` as showing the stored document `documentId` (0: a document not stored yet), so that
    // opening that document again brings this window forward instead of a second one.
    static void setDocumentOf(QWidget* window, long long documentId);
};

// Brings forward the open window of class `windowClass` that shows the stored document `documentId`;
// false when none shows it (or `documentId` is 0), and then nothing changes.
bool BringDocumentWindowForward(WindowClass windowClass, long long documentId);

// Opens the window of the program-wide `windowCode`: writes "Открытие окна <title> (<code>)" to the
// action log, brings forward every open window whose caption is the code's title, or else creates the
// window of the code's class, modeless in the main window or modal. `openHidden` (code 50 only) loads
// the menu-requirement window without showing it and keeps it in `hiddenMenuRequirementWindow`.
void OpenReferenceWindow(bool openHidden = false);

// Opens the store document editor modally on the program-wide opening values (windowCode, currentRecordId,
// copyRecord, normsId and the presets), as the list windows' add, open and copy commands do. False when
// its class is not registered yet or it found nothing to show.
bool OpenDocumentEditor();

// Gives the focus to the first open list window and has it reload (Form_Activate).
void FocusReferenceWindow();

// Brings the open dishes window ("Блюда") forward and has it reload.
void ShowDishesWindow();

// True when the records of window code `code` may be edited; false when a reference book it depends
// on is still empty. The user is then asked whether to open that book, and it opens on "Да".
bool EnsureReferencesFilled(int code);
