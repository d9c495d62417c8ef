#include "printing/haccp/HaccpDocumentsWindow.h"
#include "data/common/StoredControlNames.h"
#include "data/common/ManualChapters.h"
#include "data/common/StoredWindowNames.h"
#include "platform/core/ManualHelp.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowPlacement.h"
#include "data/common/WindowRouter.h"
#include "platform/core/Twips.h"
#include "logic/forms/haccp/HaccpDocuments.h"

#include <QGridLayout>
#include <QPushButton>

HaccpDocumentsWindow::HaccpDocumentsWindow(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Документы по ХАССП"));
    ManualHelp::setChapter(this, ManualChapters::Kitchen);
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    // Buttons by index: column and row of each, as the window places them; the grid gives every caption
    // its room at the user's font and grows the buttons with the window.
    static const int kColumn[9] = {0, 0, 1, 1, 1, 2, 2, 2, 0};
    static const int kRow[9] = {1, 2, 0, 1, 2, 0, 1, 2, 0};
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 9; ++i) {
        QString caption;
        for (const HaccpDocumentKind& k : HaccpDocumentKinds())
            if (k.index == i)
                caption = QString::fromUtf16(k.caption);
        auto* button = new QPushButton(caption, this);
        button->setObjectName(StoredControlNames::of(staticMetaObject.className(), "documentButtons").arg(i));
        button->setAutoDefault(false);
        button->setMinimumHeight(Twips::toPixelsY(555));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        grid->addWidget(button, kRow[i], kColumn[i]);
        connect(button, &QPushButton::clicked, this, [this, i] { makeDocument(i); });
        documentButtons.append(button);
    }
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
}

void HaccpDocumentsWindow::makeDocument(int index)
{
    if (index == HaccpEquipmentList) {
        appState().windowCode = KindRoomEquipment;
        OpenReferenceWindow(false);
        close();
        return;
    }
    MakeHaccpDocuments(index);
}

void ShowHaccpDocuments()
{
    HaccpDocumentsWindow window;
    WindowPlacement::placeDialog(&window, StoredWindowNames::of(HaccpDocumentsWindow::staticMetaObject.className()));
    window.exec();
}
