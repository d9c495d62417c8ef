#include "data/views/ComboAutoComplete.h"

#include "platform/controls/ComboBoxControl.h"

namespace {
bool g_comboAutoComplete = true;
}

void SetComboAutoCompleteEnabled(bool enabled) { g_comboAutoComplete = enabled; }
bool IsComboAutoCompleteEnabled() { return g_comboAutoComplete; }

void ComboAutoComplete(ComboBoxControl& cbo)
{
    if (g_comboAutoComplete)
        cbo.completeTypedText();
}

void ComboSelectTypedItem(ComboBoxControl& cbo, int keyCode)
{
    if (g_comboAutoComplete)
        cbo.selectTypedItem(keyCode);
}

void ComboAutoCompleteBackspace(ComboBoxControl& cbo)
{
    if (g_comboAutoComplete)
        cbo.extendCompletionBack();
}

void AttachComboAutoComplete(ComboBoxControl& cbo)
{
    cbo.setTyped(true);
    QObject::connect(&cbo, &ComboBoxControl::textTyped, &cbo, [&cbo] { ComboAutoComplete(cbo); });
    QObject::connect(&cbo, &ComboBoxControl::backspacePressed, &cbo, [&cbo] { ComboAutoCompleteBackspace(cbo); });
    QObject::connect(&cbo, &ComboBoxControl::focusLost, &cbo, [&cbo] { ComboSelectTypedItem(cbo, 0); });
}
