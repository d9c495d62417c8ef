#include "store/StoreDocumentHooks.h"

StoreDocumentHooks& storeDocumentHooks()
{
    static StoreDocumentHooks hooks;
    return hooks;
}
