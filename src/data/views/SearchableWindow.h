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
};
