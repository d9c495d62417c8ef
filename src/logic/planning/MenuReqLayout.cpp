#include "logic/planning/MenuReqLayout.h"

MenuReqControlPlaces InitialMenuReqPlaces()
{
    MenuReqControlPlaces p;
    p.store = QRect(0, 360, 1920, 315);
    p.shortage = QRect(0, 720, 1920, 315);
    p.list = QRect(0, 1080, 1815, 3375);
    p.allDishes = QRect(120, 4560, 1695, 435);
    p.grid = QRect(1920, 480, 3735, 855);
    p.panel = QRect(1920, 2400, 7815, 2280);
    p.replace = QRect(6120, 1680, 1545, 315);
    p.valueLabelWidth = 4815;
    return p;
}

namespace {

// Sets a rectangle only when its size is not negative, as a failing resize step leaves the control.
void place(QRect& rect, int left, int top, int width, int height)
{
    if (width < 0 || height < 0)
        return;
    rect = QRect(left, top, width, height);
}

} // namespace

double MenuReqExtraColumnWidth(int outerWidth)
{
    if (outerWidth < 15000)
        return 0;
    return (outerWidth - 15000) / 39 + 400;
}

MenuReqResizeResult ResizeMenuReqWindow(const MenuReqControlPlaces& current, const MenuReqResizeInput& in)
{
    MenuReqResizeResult result;
    MenuReqControlPlaces& p = result.places;
    p = current;
    place(p.allDishes, p.allDishes.left(), p.allDishes.top(), p.list.width(), p.allDishes.height());
    if (in.storeAccounting) {
        place(p.list, 0, p.list.top(), p.list.width(),
              in.innerHeight - p.shortage.height() - p.store.height() - 500 - p.allDishes.height());
    } else {
        place(p.list, 0, p.shortage.top() - p.shortage.height(), p.list.width(), in.innerHeight - 500 - p.allDishes.height());
    }
    place(p.shortage, p.shortage.left(), p.shortage.top(), p.list.width(), p.shortage.height());
    place(p.store, p.store.left(), p.store.top(), p.shortage.width(), p.store.height());
    if (in.listVisible) {
        const int left = p.list.width() + 100;
        const int height = in.innerHeight - p.store.top() - p.panel.height();
        place(p.grid, left, p.store.top(), in.innerWidth - left, height);
        place(p.panel, left, in.toolbarHeight + height, in.innerWidth - left, p.panel.height());
    } else {
        place(p.grid, 10, p.grid.top(), in.innerWidth - 10, in.innerHeight - p.grid.top() - 150);
    }
    if (p.panel.width() - 500 - in.needCaptionWidth >= 0)
        p.valueLabelWidth = p.panel.width() - 500 - in.needCaptionWidth;
    place(p.allDishes, 50, p.panel.top() + p.panel.height() - p.allDishes.height(), p.allDishes.width(),
          p.allDishes.height());
    place(p.replace, p.panel.width() - p.replace.width() - 150, p.replace.top(), p.replace.width(), p.replace.height());
    result.extraColumnWidth = MenuReqExtraColumnWidth(in.outerWidth);
    return result;
}
