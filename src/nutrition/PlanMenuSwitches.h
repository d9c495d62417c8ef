#pragma once
#include <functional>

// The cost and vitamin switches of the plan-menu window: "Рассчитать стоимость" and "Рассчитать
// витамины" on its list page and again on its grid page. A click recomputes the list of its own page
// and gives the same-named box of the other page the same value; the twin's handler, raised by that
// change, finds the mirroring under way and does nothing, so only the clicked page's list is rebuilt.

enum class PlanMenuSwitch {
    ListCost,       // list page, "Рассчитать стоимость"
    ListVitamins,   // list page, "Рассчитать витамины"
    GridCost,       // grid page, "Рассчитать стоимость"
    GridVitamins,   // grid page, "Рассчитать витамины"
};

// The box of the other page with the same caption.
PlanMenuSwitch SwitchTwin(PlanMenuSwitch box);

class PlanMenuSwitches {
public:
    // What the plan-menu window offers the switches.
    struct Window {
        std::function<int()> ownWindowCode;                 // the list page acts only in the plan-menu window proper (6)
        std::function<long long()> chosenMenuTypeId;        // 0 when no menu type is chosen
        std::function<long long()> chosenEaterTypeId;       // 0 when no eater type is chosen
        std::function<void(PlanMenuSwitch, bool)> setBox;   // gives a box a value; the window routes its change back to clicked()
        std::function<void()> fillTotals;                   // rebuilds the totals list of the list page
        std::function<void(long long menuType, long long eaterType)> showIndicators;   // rebuilds the grid page's indicator list
    };

    explicit PlanMenuSwitches(Window window) : m_window(std::move(window)) {}

    // The handler of a box whose value became `value` (by the user or by the mirroring).
    void clicked(PlanMenuSwitch box, bool value);
    bool mirroring() const { return m_mirroring; }

private:
    void mirror(PlanMenuSwitch box, bool value);
    Window m_window;
    bool m_mirroring = false;
};
