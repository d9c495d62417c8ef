#pragma once
#include <QString>
#include <QList>
#include <QStringList>

// The program-wide results of the nutrition and cost calculations. A calculation leaves its results
// here and the caller reads them right after the call; the next calculation of the same kind
// overwrites them. Everything runs on the one user-interface thread, so one instance serves all.
struct NutritionState {
    // The union query text the expansion builders assemble branch by branch.
    QString accumulatedSql;
    // Nested-dish expansions of the current costing calculation; the expansion stops above 3000.
    int cardExpandCount = 0;
    // The cost at planned prices left by the last dish costing by prices.
    double costTotal = 0.0;
    // The per-output composition of the last computed tech card for the card editor: empty, or
    // protein, fat, carbohydrates, energy and then each calculation vitamin.
    QList<double> lossFieldList;

    // The "/"-joined vitamin description lists (see BuildVitaminColumnLists). The column set uses the
    // first six, the field set the four shared ones and the last four.
    QString vitaminCaptions;
    QString vitaminSpecOnes;
    QString vitaminWidths;
    QString vitaminAligns;
    QString vitaminFields;
    QString vitaminNumeric;
    QString vitaminFieldSpecA;
    QString vitaminFieldSpecB;
    QString vitaminFieldSpecC;
    QString vitaminFieldTypes;
};

// The one instance.
NutritionState& nutritionState();
