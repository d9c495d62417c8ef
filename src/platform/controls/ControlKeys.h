#pragma once

// The keys every window of the program obeys, whoever built its controls: Tab and Shift+Tab leave a grid
// for the next and the previous control (the arrows move between its cells; Ctrl+Tab stays the child
// windows' own key), and Enter presses the focused button as Space does. One watcher of the application
// applies them to every control as it is polished and to every key before the control takes it.
class ControlKeys {
public:
    // Gives the whole program the keys above; once is enough, more calls do nothing.
    static void install();
};
