#include "printing/haccp/frmHASSP.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "platform/core/Twips.h"
#include "printing/haccp/HaccpDocuments.h"

#include <QPushButton>

frmHASSP::frmHASSP(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Документы по ХАССП"));
    setObjectName(QStringLiteral("frmHASSP"));
    setFixedSize(Twips::toPixelsX(5535), Twips::toPixelsY(1995));
    // Buttons by index: column and row of each, as the window places them.
    static const int kColumn[9] = {0, 0, 1, 1, 1, 2, 2, 2, 0};
    static const int kRow[9] = {1, 2, 0, 1, 2, 0, 1, 2, 0};
    for (int i = 0; i < 9; ++i) {
        QString caption;
        for (const HaccpDocumentKind& k : HaccpDocumentKinds())
            if (k.index == i)
                caption = QString::fromUtf16(k.caption);
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QStringLiteral("Command1_%1").arg(i));
        button->setGeometry(Twips::toPixelsX(120 + 1800 * kColumn[i]), Twips::toPixelsY(120 + 600 * kRow[i]), Twips::toPixelsX(1695),
                            Twips::toPixelsY(555));
        connect(button, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1.append(button);
    }
}

void frmHASSP::Command1_Click(int index)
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
    frmHASSP window;
    window.exec();
}
