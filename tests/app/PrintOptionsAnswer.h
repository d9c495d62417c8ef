#pragma once
// Answers the print options of tech cards ("Параметры печати") as the user does: the boxes of the
// range, the basis and the two switches ticked, then OK, or Cancel without a touch. What the dialog
// offered on opening is kept for the test.
#include "records/RecordDialogWidget.h"
#include "support/WhenModal.h"

#include <QList>
#include <QPushButton>
#include <QTest>
#include <memory>

struct PrintOptionsAnswer {
    int range = 1;     // 1 the selected cards, 2 the category's (the day's), 3 all
    int basis = 1;     // 1 per 100 g, 2 per the outputs of the eater types
    bool nested = false;
    bool total = false;
    bool cancel = false;
};

struct PrintOptionsSeen {
    bool opened = false;
    QString caption;
    QList<int> ticked;   // the boxes ticked on opening, by field index
    QString rangeCaption3;
};

inline std::shared_ptr<PrintOptionsSeen> answerPrintOptions(const PrintOptionsAnswer& a)
{
    auto seen = std::make_shared<PrintOptionsSeen>();
    whenModal<RecordDialogWidget>([a, seen](RecordDialogWidget* d) {
        seen->opened = true;
        seen->caption = d->windowTitle();
        for (int i = 0; i < d->fieldCount(); ++i)
            if (d->descriptor(i).controlType == FieldCheck && d->checkValue(i) == 1)
                seen->ticked << i;
        seen->rangeCaption3 = d->descriptor(3).caption;
        if (!a.cancel) {
            for (int i : {1, 2, 3})
                d->setCheckValue(i, i == a.range ? 1 : 0);
            if (d->fieldCount() > 9) {
                for (int i : {5, 6})
                    d->setCheckValue(i, i == a.basis + 4 ? 1 : 0);
                d->setCheckValue(8, a.nested ? 1 : 0);
                d->setCheckValue(9, a.total ? 1 : 0);
            }
        }
        QTest::mouseClick(a.cancel ? d->cancelButton() : d->okButton(), Qt::LeftButton);
    });
    return seen;
}
