#include "logic/lists/ListOperations.h"

ListOperations& listOperations()
{
    static ListOperations operations;
    return operations;
}

long long& seasonalCopyProductId()
{
    static long long id = 0;
    return id;
}
