#include "nutrition/ServedDishes.h"

bool ServedToEaterType(double output, double largestOutput)
{
    return output != 0 || largestOutput <= 0;
}
