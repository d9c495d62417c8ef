#include "data/common/DbAccess.h"
#include "data/common/PerEaterQuantity.h"

#include "data/common/AppState.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetValue.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

void CloseRecordset(std::unique_ptr<db::Recordset>& rs)
{
    if (rs) {
        try {
            rs->close();
        } catch (...) {
        }
    }
    rs.reset();
}

QVariant DbLookupValue(db::Database* database, const QString& sql, const QString& fieldName)
{
    const QVariant empty = QStringLiteral("");
    if (!database)
        return empty;
    try {
        std::optional<QVariant> value = database->lookupValue(sql, fieldName);
        return value ? *value : empty;
    } catch (...) {
        return empty;
    }
}

QString WriteFailureCause(const std::exception& error, const QString& databasePath)
{
    if (db::isDiskFull(error))
        return QStringLiteral("На диске недостаточно места: освободите место на диске с базой данных (папка %1) и повторите. "
                              "Изменения не записаны.")
            .arg(QDir::toNativeSeparators(QFileInfo(databasePath).absolutePath()));
    const auto* failure = dynamic_cast<const db::DbError*>(&error);
    QString why = (failure ? failure->message() : QString::fromUtf8(error.what())).trimmed();
    if (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    return QStringLiteral("Причина: %1. Изменения не записаны.").arg(why);
}

QVariant DbLookupValue(const QString& sql, const QString& fieldName)
{
    return DbLookupValue(currentDatabase(), sql, fieldName);
}

QVariant DbLookupValue(db::Database* database, const QString& sql, const QString& fieldName,
                       const std::vector<QVariant>& params)
{
    const QVariant empty = QStringLiteral("");
    if (!database)
        return empty;
    try {
        std::optional<QVariant> value = database->lookupValue(sql, fieldName, params);
        return value ? *value : empty;
    } catch (...) {
        return empty;
    }
}

QVariant DbLookupValue(const QString& sql, const QString& fieldName, const std::vector<QVariant>& params)
{
    return DbLookupValue(currentDatabase(), sql, fieldName, params);
}

bool StoreAccountingOn(db::Database* database)
{
    const QVariant v = DbLookupValue(database, QStringLiteral("select * from INF"), QStringLiteral("VestSkl"));
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const std::optional<int> b = db::JetValue::textToBoolean(v.toString());
        return b && *b != 0;
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const std::optional<double> n = db::JetValue::toNumber(v);
    return n && *n != 0.0;
}

bool StoreAccountingOn()
{
    return StoreAccountingOn(currentDatabase());
}

long long DbRecordCount(db::Database* database, const QString& sql)
{
    if (!database)
        return 0;
    try {
        return database->countRows(sql);
    } catch (...) {
        return 0;
    }
}

long long DbRecordCount(const QString& sql)
{
    return DbRecordCount(currentDatabase(), sql);
}

long long DbRecordCount(db::Database* database, const QString& sql, const std::vector<QVariant>& params)
{
    if (!database)
        return 0;
    try {
        return database->countRows(sql, params);
    } catch (...) {
        return 0;
    }
}

long long DbRecordCount(const QString& sql, const std::vector<QVariant>& params)
{
    return DbRecordCount(currentDatabase(), sql, params);
}

QString SqlEscape(QString& text, bool cutAtNumberSign)
{
    if (cutAtNumberSign) {
        const qsizetype k = text.indexOf(QChar(0x2116));   // "№", 0-based
        if (k >= 1)
            text = text.left(k - 1);
    }
    return SqlEscape(static_cast<const QString&>(text));
}

QString SqlEscape(const QString& text)
{
    QString out = text;
    out.replace(QChar('"'), QStringLiteral("\"\""));
    return out;
}

int RoundingDigitsFromText(const QString& text)
{
    const double rounded = std::nearbyint(db::JetFunctions::val(text));   // halves to the even neighbour
    if (!std::isfinite(rounded) || rounded < -32768 || rounded > 32767)
        return 3;
    return static_cast<int>(rounded);
}

int ReadRoundingDigits()
{
    return RoundingDigitsFromText(GetSetting(QStringLiteral("Settings"), QStringLiteral("tochOkrugl"), QStringLiteral("3")));
}

double VitaminPerEater(double issued, double eaters)
{
    // The dose in milligrams to the thousandth, given back in grams.
    return PerEaterShare(issued * 1000, eaters, 3) / 1000;
}

double VitaminJournalAmount(double eaters, double perEater) { return db::JetValue::roundHalfEven(eaters * perEater, 3); }

double RoundQuantity(double value, int digits)
{
    if (digits == 0) {
        const int precision = ReadRoundingDigits();
        // The value as it stands at the precision, raised to the next whole number when a fraction is
        // left: 2.0004 gives 2 and 2.001 gives 3 at three decimals; a negative value goes to its ceiling
        // the same way (-2.3 gives -2, -2.9996 gives -3).
        const double whole = std::ceil(db::JetValue::roundHalfEven(value, precision));
        return whole == 0.0 ? 0.0 : whole;
    }
    double result = 0.0;
    for (int extra = 0; extra <= 3; ++extra) {
        result = db::JetValue::roundHalfEven(value, digits + extra);
        if (result != 0.0)
            break;
    }
    return result == 0.0 ? 0.0 : result;   // no negative zero
}

int ProductQuantityDigits(int rule)
{
    return rule >= 1 ? rule - 1 : ReadRoundingDigits();
}

int ProductQuantityDigits(const QVariant& rule)
{
    return ProductQuantityDigits(static_cast<int>(db::JetValue::toNumber(rule).value_or(0)));
}

bool SetCurrentFolder(const QString& path)
{
    if (path.isEmpty())
        return true;
    return QDir::setCurrent(path);
}

void DeleteTypeEatingNorms(long long typeEatingId)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    auto run = [database](const QString& sql, const QVariant& key) {
        try {
            database->execute(sql, {key});
        } catch (...) {
        }
    };
    run(QStringLiteral("DELETE output.* From output WHERE output.id_type_eating=?;"), typeEatingId);
    std::unique_ptr<db::Recordset> rs;
    try {
        rs = database->openRecordset(
            QStringLiteral("select * from norms,norms_point where norms_point.id_norms=norms.id and  id_type_eating=?;"),
            db::RecordsetType::Snapshot, {typeEatingId});
        while (rs && !rs->eof()) {
            run(QStringLiteral("DELETE norms_point.* From norms_point WHERE norms_point.id_norms=?;"), rs->value(QStringLiteral("ID")));
            rs->moveNext();
        }
    } catch (...) {
    }
    CloseRecordset(rs);
    run(QStringLiteral("DELETE norms.* From norms WHERE norms.id_type_eating=?;"), typeEatingId);
    run(QStringLiteral("DELETE fnorms_vit.* From fnorms_vit,fnorms WHERE fnorms.id_type_eating=? and fnorms.idf=fnorms_vit.idf;"),
        typeEatingId);
    run(QStringLiteral("DELETE fnorms.* From fnorms WHERE fnorms.id_type_eating=?;"), typeEatingId);

}
