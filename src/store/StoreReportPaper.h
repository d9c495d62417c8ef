#pragma once
#include "logic/forms/PaperWriter.h"
#include "logic/forms/Requisites.h"

#include <QDate>
#include <QString>
#include <QVariant>

// What the store's papers share: the texts of days, periods and stores, the cells of quantities and
// money, and the head of a statement.
namespace storereport {

QString dayText(const QDate& date);
QString storeName(long long storeId);
QVariant quantityCell(double value);
QVariant moneyCell(double value);
double money(double value);
// "Нет данных …" when a report has nothing to show; nothing is saved then.
QString nothingToPrint(const QString& text);
paper::Requisites requisites();
QString periodText(const QDate& from, const QDate& to);
// The head of a statement of store `storeId`.
paper::StatementHead headOf(const paper::Requisites& r, long long storeId, const QString& period, const QString& pageTitle,
                            const QString& formCode = QString(), const QDate& date = QDate());

}  // namespace storereport
