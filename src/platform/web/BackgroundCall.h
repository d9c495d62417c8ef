#pragma once
#include <functional>

// Runs a blocking call (a network request) on a worker thread while the calling thread keeps its
// event loop running, so the windows repaint and timers fire; returns when the call has finished.
// User input to the windows is not blocked by this helper: callers disable their own buttons.
class BackgroundCall {
public:
    static void run(const std::function<void()>& work);
};
