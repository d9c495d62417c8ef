#include "cards/CardWindows.h"

#include "cards/ProductEditor.h"
#include "cards/TechCardEditor.h"
#include "data/common/WindowRouter.h"

#include <QTimer>

namespace {

// A window that found nothing to show has already said so; the router gets nothing to show.
template <class Window>
QWidget* make(QWidget* parent)
{
    auto* w = new Window(parent);
    if (w->loaded())
        return w;
    delete w;
    return nullptr;
}

}  // namespace

void RegisterCardWindows()
{
    WindowRouter::registerFactory(WindowClass::TechCardEditor, [](QWidget* parent) { return make<TechCardEditor>(parent); });
    WindowRouter::registerFactory(WindowClass::ProductEditor, [](QWidget* parent) { return make<ProductEditor>(parent); });
}
