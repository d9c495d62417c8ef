#pragma once

class QWidget;

// A dialog of fixed size laid out by hand is widened, before it shows, until the window manager can write
// its whole title beside its buttons; its controls are moved over to stay in the middle and a dialog
// already placed keeps its centre. Never wider than the screen's work area. Nothing happens when the title
// already fits.
void widenToTitle(QWidget* dialog);
