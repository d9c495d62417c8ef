#pragma once

// The section list of a sectioned list window (products by product group and the like): choosing
// another entry reloads the window's rows at once. Entries are counted from 0; -1 is "none".
class SearchSections {
public:
    virtual ~SearchSections() = default;
    virtual int count() const = 0;
    virtual int currentIndex() const = 0;
    virtual void setCurrentIndex(int index) = 0;
};
