/*
 * Puts the box's own completion methods behind one program-wide switch. The switch is read at each
 * event, not when the box is attached.
 */
#include "data/views/ComboAutoComplete.h"

#include "data/common/AppState.h"

#include "platform/controls/ComboBoxControl.h"


void ComboAutoComplete(ComboBoxControl& cbo)
{
    if (appState().comboAutoComplete)
        cbo.completeTypedText();
}

void ComboSelectTypedItem(ComboBoxControl& cbo, int keyCode)
{
    if (appState().comboAutoComplete)
        cbo.selectTypedItem(keyCode);
}

void ComboAutoCompleteBackspace(ComboBoxControl& cbo)
{
    if (appState().comboAutoComplete)
        cbo.extendCompletionBack();
}

void AttachComboAutoComplete(ComboBoxControl& cbo)
{
    cbo.setTyped(true);
    // The box is also the context of each connection, so Qt drops them with it and the captured
    // reference cannot dangle.
    QObject::connect(&cbo, &ComboBoxControl::textTyped, &cbo, [&cbo] { ComboAutoComplete(cbo); });
    QObject::connect(&cbo, &ComboBoxControl::backspacePressed, &cbo, [&cbo] { ComboAutoCompleteBackspace(cbo); });
    QObject::connect(&cbo, &ComboBoxControl::focusLost, &cbo, [&cbo] { ComboSelectTypedItem(cbo, 0); });
}
