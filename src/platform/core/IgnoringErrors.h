#pragma once
#include <exception>

// Runs a step whose failure (a query that cannot be opened, a missing row, a file that is not there) must
// not stop the next one: an exception it raises ends the step and nothing else.
template <class F>
void ignoringErrors(F&& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}
