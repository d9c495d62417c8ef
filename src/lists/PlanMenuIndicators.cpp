#include "lists/PlanMenuIndicators.h"

IndicatorServices& indicatorServices()
{
    static IndicatorServices services;
    return services;
}

IndicatorTable BuildPlanMenuIndicators(const IndicatorInputs& in)
{
    IndicatorTable table;
    if (!in.hasMasterRows || !in.hasDetailRows)
        return table;
    table.hide = true;
    return table;
}
