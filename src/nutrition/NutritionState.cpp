#include "nutrition/NutritionState.h"

NutritionState& nutritionState()
{
    static NutritionState state;
    return state;
}
