/*
 * Passes each call straight to the combo box, which must outlive this object; nothing is cached.
 */
#include "data/views/ComboSearchSections.h"

#include "platform/controls/ComboBoxControl.h"

int ComboSearchSections::count() const { return m_cbo.count(); }
int ComboSearchSections::currentIndex() const { return m_cbo.currentIndex(); }
void ComboSearchSections::setCurrentIndex(int index) { m_cbo.setCurrentIndex(index); }
