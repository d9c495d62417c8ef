#include "logic/cards/CardLayout.h"

#include "platform/db/JetValue.h"

using namespace composition_layout;

namespace {
constexpr int PanelWidth = ValueLeft + WidthUnit * 3 / 2;   // 3300
constexpr int ListHeight = 2415;
}

CompositionPlace PlaceCompositionEntry(int i, int rowsPerPage)
{
    CompositionPlace p;
    p.page = i / rowsPerPage;
    const int row = i % rowsPerPage;
    p.box = QRect(ValueLeft, row * RowPitch + 240, WidthUnit, 315);
    p.label = QRect(120, row * RowPitch + 340, ValueLeft - 225, 255);
    return p;
}

QRect PageBackButton(int rowsPerPage)
{
    return QRect(ValueLeft, rowsPerPage * RowPitch + 240, PageButtonSize, PageButtonSize);
}

QRect PageForwardButton(int rowsPerPage)
{
    return QRect(ValueLeft + WidthUnit - PageButtonSize, rowsPerPage * RowPitch + 240, PageButtonSize, PageButtonSize);
}

int CompositionRowsOnPage(int entryCount, int rowsPerPage)
{
    if (entryCount >= rowsPerPage)
        return rowsPerPage - 1;
    return entryCount - 1;
}

int TurnCompositionPage(int page, bool forward, int entryCount, int rowsPerPage)
{
    if (!forward)
        return page > 0 ? page - 1 : 0;
    return (page + 1) * rowsPerPage < entryCount ? page + 1 : page;
}

std::pair<int, int> CompositionPageRange(int page, int entryCount, int rowsPerPage)
{
    const int first = page * rowsPerPage;
    return {first, std::min(first + rowsPerPage - 1, entryCount - 1)};
}

CardEditorLayout ComputeCardEditorLayout(int toolbarHeight, int generalWidth, int generalHeight)
{
    CardEditorLayout l;
    const int top = toolbarHeight + 50;
    l.generalFrame = QRect(0, top, generalWidth, generalHeight);
    l.compositionFrame = QRect(generalWidth + 50, top, PanelWidth, generalHeight);
    l.lossFrame = QRect(generalWidth + 50 + PanelWidth + 50, top, PanelWidth, generalHeight);
    l.baseWeightLeft = l.compositionFrame.left();
    l.windowWidth = generalWidth + 2 * PanelWidth + 200;
    l.windowHeight = generalHeight + 360 + 500 + ListHeight;
    const int listTop = toolbarHeight + generalHeight + 50;
    l.ingredientList = QRect(0, listTop, generalWidth, ListHeight);
    l.outputList = QRect(l.compositionFrame.left(), listTop, l.windowWidth - generalWidth, ListHeight);
    return l;
}

ProductEditorLayout ComputeProductEditorLayout(int generalWidth, int generalRowsUsed, bool paged,
                                               int compositionRowsOnPage, int okWidth, int cancelWidth,
                                               int helpWidth)
{
    ProductEditorLayout l;
    const int height = paged ? (compositionRowsOnPage + 2) * RowPitch + 340 : (generalRowsUsed + 1) * RowPitch + 340;
    l.generalFrame = QRect(0, 0, generalWidth, height);
    l.compositionFrame = QRect(generalWidth + 50, 0, PanelWidth, height);
    l.windowWidth = generalWidth + PanelWidth + 200;
    l.windowHeight = height + 360 + 500;
    const int right = l.compositionFrame.left() + PanelWidth;
    l.helpLeft = right - helpWidth;
    l.cancelLeft = l.helpLeft - cancelWidth - 50;
    l.okLeft = right - helpWidth - cancelWidth - okWidth - 100;
    l.buttonTop = height + 50;
    return l;
}

QPoint CentredOrigin(int screenWidth, int screenHeight, int windowWidth, int windowHeight)
{
    return QPoint((screenWidth - windowWidth) / 2, (screenHeight - windowHeight) / 2);
}
