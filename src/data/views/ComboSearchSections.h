#pragma once
#include "data/views/SearchSections.h"

class ComboBoxControl;

// A list window's section combo box as the section list of a reference search. Choosing an entry
// makes the box report the change, on which the window reloads its rows.
class ComboSearchSections : public SearchSections {
public:
    explicit ComboSearchSections(ComboBoxControl& cbo) : m_cbo(cbo) {}
    int count() const override;
    int currentIndex() const override;
    void setCurrentIndex(int index) override;

private:
    ComboBoxControl& m_cbo;
};
