#include "shell/dialogs/ProgramOptions.h"

#include "data/common/OnePortionSetting.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "nutrition/VitaminLists.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/JetFunctions.h"
#include "shell/dialogs/SettingCipher.h"

#include <QLocale>
#include <cmath>

namespace {

const QString kUser = QStringLiteral("User");
const QString kSettings = QStringLiteral("Settings");
const QString kInf = QStringLiteral("select * from INF;");

QVariant inf(const QString& field)
{
    return DbLookupValue(kInf, field);
}

bool isTrue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        return db::JetFunctions::leadingNumber(s) != 0;
    }
    return v.toDouble() != 0;
}

int infNumber(const QString& field)
{
    const QVariant v = inf(field);
    if (!v.isValid() || v.isNull())
        return 0;
    return static_cast<int>(db::JetFunctions::leadingNumber(v.toString()));
}

// A per-user check box: the stored number, or `fallback` when the setting is empty or not a number.
bool settingFlag(const QString& section, const QString& key, bool fallback)
{
    const QString s = GetSetting(section, key, QString()).trimmed();
    bool ok = false;
    const double n = s.toDouble(&ok);
    if (!ok)
        return fallback;
    return n != 0;
}

QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

int offeredAct(int code)
{
    for (const auto& act : ProgramOptions::legalActs()) {
        if (act.second == code)
            return code;
    }
    return -1;
}

}

QList<QPair<QString, int>> ProgramOptions::legalActs()
{
    return {{QStringLiteral("СанПиН 2.3/2.4.3590-20"), 3}, {QStringLiteral("СанПиН 2.3/2.4.3590-20 (ред. 23г)"), 4}};
}

ProgramOptions::Values ProgramOptions::load()
{
    Values v;
    v.zapretPlM = settingFlag(kUser, QStringLiteral("zapretPlM"), false);
    v.ispAvtRas = settingFlag(kUser, QStringLiteral("ispAvtRas"), true);
    v.printPMSogls = settingFlag(kUser, QStringLiteral("PrintPMSogls"), true);
    v.chOdin = OnePortionSetting() != 0;
    v.listA3 = LargePaperSetting(0);
    v.listA3Sch = LargePaperSetting(1);
    v.listA3OnA4 = LargePaperOnA4Setting();
    v.shablonPM = settingFlag(kSettings, QStringLiteral("ШаблонПМ"), true);
    v.login = GetSetting(kSettings, QStringLiteral("Логин"), QString());
    v.password = DecryptSettingText(GetSetting(kSettings, QStringLiteral("Пароль"), QString()));
    v.roundingDigits = appState().roundingDigits;

    const int week = infNumber(QStringLiteral("5week"));
    v.week = week == 0 ? 0 : (week == 1 ? 1 : 2);
    v.dopRekvizit = isTrue(inf(QStringLiteral("DopRekvizit")));
    v.galka = isTrue(inf(QStringLiteral("Galka")));
    v.tkList = isTrue(inf(QStringLiteral("TKlist")));
    v.nds = isTrue(inf(QStringLiteral("NDS")));
    const double rate = db::JetFunctions::leadingNumber(inf(QStringLiteral("NDS_PR")).toString());
    v.ndsRate = rate == 0 ? QString() : QLocale().toString(rate, 'g', 10);
    v.storedNewSanpin = infNumber(QStringLiteral("NewSanpin"));
    v.storedNewSanpinSch = infNumber(QStringLiteral("NewSanpinSCH"));
    appState().newSanpin = v.storedNewSanpin;
    appState().newSanpinSch = v.storedNewSanpinSch;
    if (v.storedNewSanpin == 1)
        v.sumBludOb = settingFlag(kUser, QStringLiteral("sumBludOb"), false);
    v.eatings = isTrue(inf(QStringLiteral("eatings")));
    v.norms = isTrue(inf(QStringLiteral("norms")));
    const QVariant schab = inf(QStringLiteral("schab"));
    v.schab = (schab.isValid() && !schab.isNull() && !schab.toString().isEmpty()) ? infNumber(QStringLiteral("schab")) : -1;
    v.newSanpin = offeredAct(v.storedNewSanpin);
    v.newSanpinSch = offeredAct(v.storedNewSanpinSch);
    v.sezonnost = isTrue(inf(QStringLiteral("Sezonnost")));
    v.vestSkl = isTrue(inf(QStringLiteral("VestSkl")));
    v.avtSpis = v.vestSkl ? isTrue(inf(QStringLiteral("AvtSpis"))) : true;
    const QVariant timeout = inf(QStringLiteral("TaimOut"));
    v.timeout = timeout.isValid() && !timeout.isNull() ? timeout.toString() : QString();
    return v;
}

ProgramOptions::SaveResult ProgramOptions::save(const Values& v)
{
    SaveResult result;
    SaveSetting(kUser, QStringLiteral("PrintPMSogls"), flagText(v.printPMSogls));
    SaveSetting(kSettings, QStringLiteral("Логин"), v.login);
    SaveSetting(kSettings, QStringLiteral("Пароль"), EncryptSettingText(v.password));
    SaveSetting(kUser, QStringLiteral("zapretPlM"), flagText(v.zapretPlM));
    SaveOnePortionSetting(v.chOdin);
    SaveLargePaperSetting(0, v.listA3);
    SaveLargePaperSetting(1, v.listA3Sch);
    SaveLargePaperOnA4Setting(v.listA3OnA4);
    SaveSetting(kUser, QStringLiteral("sumBludOb"), flagText(v.sumBludOb));
    SaveSetting(kUser, QStringLiteral("ispAvtRas"), flagText(v.ispAvtRas));
    SaveSetting(kSettings, QStringLiteral("tochOkrugl"), QString::number(v.roundingDigits));
    appState().roundingDigits = v.roundingDigits;
    SaveSetting(kSettings, QStringLiteral("ШаблонПМ"), flagText(v.shablonPM));

    db::Database* database = currentDatabase();
    if (!database)
        return result;
    std::unique_ptr<db::Recordset> rs;
    try {
        rs = database->openRecordset(QStringLiteral("INF"), db::RecordsetType::Table);
    } catch (...) {
        return result;
    }
    if (!rs || rs->eof()) {
        CloseRecordset(rs);
        return result;
    }
    auto set = [&](const char* field, const QVariant& value) {
        try {
            rs->setValue(QLatin1String(field), value);
        } catch (...) {
            // A field that cannot take the value keeps what it held.
        }
    };
    auto boolean = [](bool on) { return QVariant(on ? -1 : 0); };
    try {
        rs->edit();
        set("DopRekvizit", boolean(v.dopRekvizit));
        set("Galka", boolean(v.galka));
        set("NDS", boolean(v.nds));
        set("NDS_PR", db::JetFunctions::leadingNumber(v.ndsRate));
        set("eatings", boolean(v.eatings));
        set("norms", boolean(v.norms));
        set("5week", v.week);
        set("TKlist", boolean(v.tkList));
        const double timeout = db::JetFunctions::leadingNumber(v.timeout);
        set("TaimOut", timeout == 0 ? 150 : static_cast<long long>(timeout));
        if (v.schab >= 0)
            set("schab", v.schab);
        const int oldKg = static_cast<int>(db::JetFunctions::leadingNumber(rs->value(QStringLiteral("NewSanpin")).toString()));
        if (v.newSanpin >= 0) {
            set("NewSanpin", v.newSanpin);
            if (v.newSanpin != oldKg)
                result.legalActChanged = true;
        }
        const int oldSch = static_cast<int>(db::JetFunctions::leadingNumber(rs->value(QStringLiteral("NewSanpinSCH")).toString()));
        if (v.newSanpinSch >= 0) {
            set("NewSanpinSCH", v.newSanpinSch);
            if (v.newSanpinSch != oldSch)
                result.legalActChanged = true;
        }
        set("VestSkl", boolean(v.vestSkl));
        set("AvtSpis", boolean(v.vestSkl ? v.avtSpis : true));
        const QVariant oldSeason = rs->value(QStringLiteral("Sezonnost"));
        if (!oldSeason.isValid() || oldSeason.isNull() || oldSeason.toString().isEmpty() || isTrue(oldSeason) != v.sezonnost)
            result.seasonalChanged = true;
        set("Sezonnost", boolean(v.sezonnost));
        rs->update();
    } catch (...) {
        try {
            rs->cancelUpdate();
        } catch (...) {
        }
        result = SaveResult();
    }
    CloseRecordset(rs);

    if (result.legalActChanged) {
        appState().newSanpin = infNumber(QStringLiteral("NewSanpin"));
        appState().newSanpinSch = infNumber(QStringLiteral("NewSanpinSCH"));
        updateVitaminList(appState().newSanpin, appState().newSanpinSch);
    }
    return result;
}

QStringList ProgramOptions::vitaminCodes(int kg, int sch)
{
    static const QStringList thirteen = {QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("C"),
                                         QStringLiteral("Fe"), QStringLiteral("Ca"), QStringLiteral("A"),
                                         QStringLiteral("Mg"), QStringLiteral("D"),  QStringLiteral("K"),
                                         QStringLiteral("P"),  QStringLiteral("I"),  QStringLiteral("Se"),
                                         QStringLiteral("F")};
    if (kg == 3 && sch == 0)
        return QStringList{QStringLiteral("Zn"), QStringLiteral("E")} + thirteen;
    if ((kg == 3 && (sch == 1 || sch == 3 || sch == 4)) || (kg == 4 && (sch == 3 || sch == 4)) || (kg == 1 && sch == 3))
        return thirteen;
    return {};
}

QString ProgramOptions::vitaminName(const QString& code)
{
    return VitaminFullName(code);
}

void ProgramOptions::updateVitaminList(int kg, int sch)
{
    const QStringList codes = vitaminCodes(kg, sch);
    if (!codes.isEmpty())
        MarkCalculationVitamins(codes);
}

QString ProgramOptions::legalActMessage()
{
    return QStringLiteral("Внимание! При смене правового акта суточные нормы питания не изменяются. Данный параметр "
                          "влияет только на выбор печатных форм документов.\r\nДля применения норм действующего СанПиН к "
                          "рабочей базе данных воспользуйтесь командой \"Переход на действующий правовой акт\" в меню "
                          "\"Сервис\".");
}
