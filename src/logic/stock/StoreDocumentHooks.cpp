/*
 * Keeps the single StoreDocumentHooks, created on first call and shared by reference.
 */
#include "logic/stock/StoreDocumentHooks.h"

StoreDocumentHooks& storeDocumentHooks()
{
    static StoreDocumentHooks hooks;
    return hooks;
}
