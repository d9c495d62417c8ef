#include "shell/MainWindowItems.h"

QStringList MainWindowItems::hiddenAtLoad()
{
    return {QStringLiteral("mnuToolsLock"), QStringLiteral("mnuTools0"),    QStringLiteral("mnuSprUsers"),
            QStringLiteral("mnuExportXML"), QStringLiteral("mnuImpSbor"),   QStringLiteral("mnuFileBar33"),
            QStringLiteral("mnuFileBar3")};
}

QStringList MainWindowItems::hiddenFryerAndDietItems()
{
    return {QStringLiteral("mnuDiet"),    QStringLiteral("mnuFileBar25"), QStringLiteral("mnuUchetZhirov"),
            QStringLiteral("mnuVidZhir"), QStringLiteral("mnuTipZhar"),   QStringLiteral("mnuFileBar24")};
}

QStringList MainWindowItems::normItems()
{
    return {QStringLiteral("mnuNorms"), QStringLiteral("mnuVedKon"), QStringLiteral("mnuVedKon1"),
            QStringLiteral("mnuSostav"), QStringLiteral("mnuSostav1"), QStringLiteral("mnuPM"),
            QStringLiteral("keyPl"),    QStringLiteral("keyVedKontr"), QStringLiteral("keyVed")};
}

QStringList MainWindowItems::databaseShownItems()
{
    return {QStringLiteral("mnuEdit"),        QStringLiteral("mnuView"),         QStringLiteral("mnuSpravohnik"),
            QStringLiteral("mnuStorage"),     QStringLiteral("mnuReports"),      QStringLiteral("mnuMenu"),
            QStringLiteral("mnuWindow"),      QStringLiteral("mnuOtJ1"),         QStringLiteral("mnuJur1"),
            QStringLiteral("MnuBookUschOtch"), QStringLiteral("mnuReceptur"),    QStringLiteral("mnuFilePrint"),
            QStringLiteral("mnufilebar1"),    QStringLiteral("mnuTools1"),       QStringLiteral("Toolbar11")};
}

QStringList MainWindowItems::databaseEnabledItems()
{
    return {QStringLiteral("mnuFileSaveAs"), QStringLiteral("mnuFileSaveTo"), QStringLiteral("mnuFileClose"),
            QStringLiteral("mnuToolsAcc"),   QStringLiteral("mnuToolsArh"),   QStringLiteral("mnuDelPrimer"),   QStringLiteral("mnuToolsMail"),
            QStringLiteral("mnu1C"),         QStringLiteral("keyHASSP"),      QStringLiteral("mnuAvtPrich"),
            QStringLiteral("mnuNevDB"),      QStringLiteral("mnuProverka"),   QStringLiteral("mnuImpSbor")};
}

QStringList MainWindowItems::alwaysEnabledButtons()
{
    return {QStringLiteral("keyNew"), QStringLiteral("Open"), QStringLiteral("keyHelp"), QStringLiteral("keyMailTP")};
}

QStringList MainWindowItems::storeItems()
{
    return {QStringLiteral("Toolbar11"),    QStringLiteral("mnuStorage"),    QStringLiteral("mnuOper"),
            QStringLiteral("mnuBrakerajProd"), QStringLiteral("mnuFileBar12"), QStringLiteral("mnuVedNacop"),
            QStringLiteral("mnuVed"),       QStringLiteral("mnuVed1"),       QStringLiteral("mnuVed2"),
            QStringLiteral("mnuVed3"),      QStringLiteral("mnuAnDD"),       QStringLiteral("mnuJur1"),
            QStringLiteral("mnuJur"),       QStringLiteral("MnuBookUschOtch"), QStringLiteral("mnuFileBar15"),
            QStringLiteral("mnuFileBar155"), QStringLiteral("mnuObr22"),     QStringLiteral("mnuObr1"),
            QStringLiteral("mnuVedost"),    QStringLiteral("mnuStr"),        QStringLiteral("mnuNaklSkl"),
            QStringLiteral("mnuSlVed"),     QStringLiteral("mnuInVed"),      QStringLiteral("mnuFileBar22"),
            QStringLiteral("mnufilebar23"), QStringLiteral("mnuOtJ1"),       QStringLiteral("mnuTools1"),
            QStringLiteral("mnuAvtPrich"),  QStringLiteral("keyBr")};
}
