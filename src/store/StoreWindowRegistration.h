#pragma once

// Registers the store document editor with the window router and fills the editor's own hooks that
// open a second editor (the write-off of expired batches shown from a day menu's OK).
void RegisterStoreDocumentEditor();
