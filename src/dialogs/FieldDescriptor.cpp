#include "dialogs/FieldDescriptor.h"

FieldDescriptor Field(const QString& caption, int width, int controlType, const QString& name, int size, int locked,
                      int numberFormat, int check)
{
    return FieldDescriptor{caption, width, controlType, name, size, locked, numberFormat, check};
}
