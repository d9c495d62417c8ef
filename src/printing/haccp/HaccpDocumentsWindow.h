#pragma once
#include <QDialog>
#include <QList>

class QPushButton;

// The HACCP documents window: nine buttons, seven making one document each, one making all seven and
// one opening the room equipment list (which closes this window).
class HaccpDocumentsWindow : public QDialog {
    Q_OBJECT
public:
    explicit HaccpDocumentsWindow(QWidget* parent = nullptr);

    void makeDocument(int index);
    QList<QPushButton*> documentButtons;
};

// Shows the window modally (the main window's "Документы по организации ХАССП").
void ShowHaccpDocuments();
