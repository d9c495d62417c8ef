#pragma once
#include "logic/lists/ListWindow.h"

#include <QDate>
#include <functional>

// The list editing commands of the list window: opening the selected or a new record in its editor
// and selecting it again, editing and copying rows, deleting the selected rows under the rules of the
// window code.

// The editors the commands open, and the neighbouring work they start. The record dialog and the
// window router are there from the start; the others stay empty until their subsystems set them, and
// an empty one does nothing.
struct ListEditingHooks {
    std::function<bool()> showRecordDialog;        // modal, for the program-wide opening values; true when saved
    std::function<void()> openRouterWindow;        // the window of `windowCode` through the router (54, 56, 50)
    std::function<bool()> showStoreDocument;       // the store document editor, modal; true when saved
    std::function<bool(const QDate& day)> writeOffExpiredStock;    // true when it wrote an approved write-off (its id in expiredWriteOffId)
    // A menu-requirement's work copy made (StoreDocumentHooks); false after the user was told why not.
    std::function<bool()> fillMenuRequirementFromStock;
    std::function<bool()> computeMenuRequirement;
    // Lets the user choose one of the day menu's saved menu-requirements; false when cancelled, true
    // with `chosen` -1 when confirmed without a choice.
    std::function<bool(long long& chosen)> chooseMenuRequirement;
    // The store's recalculation of the batches after balance rows dated from `changeDate` on are deleted
    // (StoreDocumentHooks); what it gives is told once the deletion is kept.
    std::function<std::function<void()>(const QDate& changeDate)> recalcBatchesAfterChange;
};
ListEditingHooks& listEditingHooks();

// The record of the selected row, or a new one when currentRecordId is 0, in the editor of the window
// code; the list is reloaded and the record selected again when the editor closes.
void OpenSelectedRecord(ListWindow& window, ListWindow::Which list);
void EditSelectedRow(ListWindow& window, ListWindow::Which list);
void CopySelectedRow(ListWindow& window, ListWindow::Which list);
void AddNewRecord(ListWindow& window);
void DeleteSelectedRows(ListWindow& window, ListWindow::Which list);

// Before a menu-requirement is made: unless the automatic write-off is switched off ("AvtSpis"), the
// write-off of expired stock is offered, and the write-off written is shown in the store document
// editor; `windowCode` then returns to `entryCode`. `currentRecordId` is kept. Expiry is judged at
// `day`, the date of the day menu the menu-requirement serves.
void OfferExpiredStockWriteOff(int entryCode, const QDate& day);
// The date of day menu `dayMenuId`; of the day menu of the saved menu-requirement `menuRequirementId`
// when that is not 0. Today when it has none.
QDate MenuRequirementDay(long long dayMenuId, long long menuRequirementId = 0);
// The menu-requirement of the day menu `currentDayMenuId`: a new work copy, or, when it has saved ones
// and the user does not want a new one, a saved one loaded (chosen among several), then the
// menu-requirement window. False when the choice was cancelled or nothing was chosen (no window).
bool OpenDayMenuRequirement();

// Selects row `row` of a list alone and scrolls to it.
void SelectListRow(ListViewControl& list, int row);
// The record id in the row's id cell (0 when empty).
long long ListRowId(ListViewControl& list, int row);
// Selects the first row of the list whose id is `id`; false when none has it.
bool SelectListRowById(ListViewControl& list, long long id);

// Fills the list window's editing slots.
void InstallListEditing();
