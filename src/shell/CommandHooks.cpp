/*
 * Holds the single hook table, created on the first call.
 */
#include "shell/CommandHooks.h"

CommandHooks& commandHooks()
{
    static CommandHooks hooks;
    return hooks;
}
