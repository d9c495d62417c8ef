#pragma once

class SearchRows;
class SearchSections;

// What a window that can be searched offers the search: its rows, and its section list (nullptr for a
// window without sections). The list windows implement it.
class SearchableWindow {
public:
    virtual ~SearchableWindow() = default;
    virtual SearchRows& searchRows() = 0;
    virtual SearchSections* searchSections() = 0;
    // A search step is over (it may have chosen another row, or another section with rows of its own):
    // the window shows what now stands current, as it does when the user moves there.
    virtual void showFoundRow() {}
};
