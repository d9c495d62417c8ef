#pragma once
#include <QPushButton>
#include <QString>

class QDialog;
class QLabel;
class QLineEdit;

// The common look of the two password dialogs: the label "Введите пароль:", a masked text box and
// the buttons OK, "Отмена" and "Помощь"; F1 anywhere in the dialog opens the user manual and goes
// no further.
class PasswordForm {
public:
    static void build(QDialog* dialog, const QString& okCaption, QLabel*& label, QLineEdit*& password,
                      QPushButton*& ok, QPushButton*& cancel, QPushButton*& help);
};
