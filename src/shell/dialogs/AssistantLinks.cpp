/*
 * Decides what a link of the assistant should do, without doing it. decide reduces the URL to its
 * last part with fileNameOf and tests that name in a fixed order: start page, manual chapter, word
 * of the table, thank-you word, and otherwise plain navigation. The answer is a Decision that the
 * caller carries out. The class keeps nothing but the constant table; the one thing that changes
 * between calls is the caller's startPageShown flag, which decide reads and sets.
 */
#include "shell/dialogs/AssistantLinks.h"

#include "platform/core/Messages.h"

const std::vector<std::pair<QString, QString>>& AssistantLinks::table()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. Searches stop at the first equal word, so a second row with the same word would never
    // be reached. Several words may share one member: "СправочникМенюНаДень" and "МенюТребование"
    // both give mnuDayMenu_Click. An empty member marks a word that is known but runs nothing. The
    // members are plain strings, so the compiler does not notice a misspelt one.
    static const std::vector<std::pair<QString, QString>> t = {
        {QStringLiteral("АнализПланаМенюПродуктыИБлюда"), QStringLiteral("mnuAnProdCard_Click")},
        {QStringLiteral("РуководствоПользователя"), QStringLiteral("mnuHelpManual_Click")},
        {QStringLiteral("АнализПовтораБлюд"), QStringLiteral("mnuPMPovtor_Click")},
        {QStringLiteral("ОтчетПоДетодням"), QStringLiteral("mnuOtchDetodni_Click")},
        {QStringLiteral("Инвентаризация"), QStringLiteral("mnuInVed_Click")},
        {QStringLiteral("ДокументыХАССП"), QStringLiteral("keyHass_Click")},
        {QStringLiteral("СправочникКалорийности"), QStringLiteral("mnuRaspred_Click")},
        {QStringLiteral("ОстаткиНаДату"), QStringLiteral("mnuStr_Click")},
        {QStringLiteral("АнализКалорийности"), QStringLiteral("mnuAnKall_Click")},
        {QStringLiteral("СправочникСезонныеПроцентыПотерь"), QStringLiteral("mnuSSezon_Click")},
        {QStringLiteral("СправочникСуммарныеОбъемыБлюд"), QStringLiteral("mnuObjem_Click")},
        {QStringLiteral("Отделения"), QString()},
        {QStringLiteral("СправочникРаспределенияКалорийности"), QStringLiteral("mnuRaspred_Click")},
        {QStringLiteral("СервисПараметрыАвтозаказа"), QStringLiteral("mnuAvtPrich_Click")},
        {QStringLiteral("СервисПараметры"), QStringLiteral("mnuToolsOptions_Click")},
        {QStringLiteral("БлюдаДиеты"), QStringLiteral("mnuDiet_Click")},
        {QStringLiteral("СоздатьБазуДанных"), QStringLiteral("mnuFileCr_Click")},
        {QStringLiteral("СправочникУчреждение"), QStringLiteral("mnuUchr_Click")},
        {QStringLiteral("СправочникПриемыПищи"), QStringLiteral("mnuEating_Click")},
        {QStringLiteral("СправочникТипыДовольствующихся"), QStringLiteral("mnuTEating_Click")},
        {QStringLiteral("СправочникНормыПитания"), QStringLiteral("mnuNorms_Click")},
        {QStringLiteral("СправочникФизиологическиеНормы"), QStringLiteral("mnuFnorms_Click")},
        {QStringLiteral("СправочникВалюты"), QStringLiteral("mnuVal_Click")},
        {QStringLiteral("СправочникФикс"), QStringLiteral("mnuFPLS_Click")},
        {QStringLiteral("СправочникГруппыПродуктов"), QStringLiteral("mnuPGroup_Click")},
        {QStringLiteral("СправочникЕдиницыИзмерения"), QStringLiteral("mnuEdIzmer_Click")},
        {QStringLiteral("Накладная"), QStringLiteral("mnuNaklSkl_Click")},
        {QStringLiteral("СправочникВитаминыМинералы"), QStringLiteral("mnuVitamin_Click")},
        {QStringLiteral("СправочникПродукты"), QStringLiteral("mnuProducts1_Click")},
        {QStringLiteral("СправочникСодержаниеВитаминовМинералов"), QStringLiteral("mnuVitaKol_Click")},
        {QStringLiteral("СправочникЗамена"), QStringLiteral("mnuReplace_Click")},
        {QStringLiteral("СправочникКатегорииБлюд"), QStringLiteral("mnuTMeal_Click")},
        {QStringLiteral("СправочникВидыКулинарнойОбработки"), QStringLiteral("mnuCType_Click")},
        {QStringLiteral("СправочникТехнологическиеКарты"), QStringLiteral("mnuCards2_Click")},
        {QStringLiteral("СправочникВыходы"), QStringLiteral("mnuOutput_Click")},
        {QStringLiteral("СправочникРецептуры"), QStringLiteral("mnuRecipes_Click")},
        {QStringLiteral("СправочникТипыМеню"), QStringLiteral("mnuTypeMenu_Click")},
        {QStringLiteral("СправочникПлановыеДни"), QStringLiteral("mnuDays_Click")},
        {QStringLiteral("СправочникСклады"), QStringLiteral("mnuStorage1_Click")},
        {QStringLiteral("СправочникПоставщики"), QStringLiteral("mnuSupplier1_Click")},
        {QStringLiteral("СправочникРецептурники"), QStringLiteral("mnuReceptur_Click")},
        {QStringLiteral("СправочникПланМеню"), QStringLiteral("mnuPlan_Click")},
        {QStringLiteral("АнализПланаМеню"), QStringLiteral("mnuPM_Click")},
        {QStringLiteral("СправочникМенюНаДень"), QStringLiteral("mnuDayMenu_Click")},
        {QStringLiteral("МенюТребование"), QStringLiteral("mnuDayMenu_Click")},
        {QStringLiteral("Заказы"), QStringLiteral("mnuOrder_Click")},
        {QStringLiteral("Приходы"), QStringLiteral("mnuReceip_Click")},
        {QStringLiteral("Расходы"), QStringLiteral("mnuExpense_Click")},
        {QStringLiteral("Списание"), QStringLiteral("mnuSpisanie_Click")},
        {QStringLiteral("СправочникОстатки"), QStringLiteral("mnuOstatok_Click")},
        {QStringLiteral("БракеражПродукции"), QStringLiteral("mnuBrakeragGP_Click")},
        {QStringLiteral("ЖурналВитаминизации"), QStringLiteral("mnuRVitamin_Click")},
        {QStringLiteral("ВедомостьРациона"), QStringLiteral("mnuVedKon_Click")},
        {QStringLiteral("ВедомостьРациона1"), QStringLiteral("mnuVedKon1_Click")},
        {QStringLiteral("СправочникБлюда"), QStringLiteral("mnuCards1_Click")},
        {QStringLiteral("АнСебестоим"), QStringLiteral("mnuAnDD_Click")},
        {QStringLiteral("Брутто"), QStringLiteral("mnuSostav1_Click")},
        {QStringLiteral("Нетто"), QStringLiteral("mnuSostav_Click")},
        {QStringLiteral("БракеражПродуктов"), QStringLiteral("mnuBrakerajProd_Click")},
        {QStringLiteral("ОСВедомость"), QStringLiteral("mnuObr1_Click")},
        {QStringLiteral("ВедомостьОстатков"), QStringLiteral("mnuVedost_Click")},
        {QStringLiteral("НакопительнаяПрихода"), QStringLiteral("mnuVed3_Click")},
        {QStringLiteral("НакопительнаяПриходаНарастающая"), QStringLiteral("mnuVed2_Click")},
        {QStringLiteral("НакопительнаяРасхода"), QStringLiteral("mnuVed1_Click")},
        {QStringLiteral("НакопительнаяРасходаНарастающая"), QStringLiteral("mnuVed_Click")},
        {QStringLiteral("ЖурналУчета"), QStringLiteral("mnuJur_Click")},
    };
    return t;
}

QString AssistantLinks::memberFor(const QString& linkWord)
{
    // The result is empty both for an unknown word and for "Отделения", whose member is empty.
    // Code that must tell the two apart has to walk the table itself, as decide does.
    for (const auto& [word, member] : table()) {
        if (word == linkWord)
            return member;
    }
    return QString();
}

QString AssistantLinks::fileNameOf(const QUrl& url)
{
    // Decoding turns the percent-encoded UTF-8 of Cyrillic names back into letters, so that they
    // can equal the words of the table. The query and the fragment stay in the text, which is how
    // the "#" of a manual link reaches decide. A slash in the fragment counts as a separator too,
    // so a chapter name must not contain one.
    const QString text = QUrl::fromPercentEncoding(url.toEncoded());
    const qsizetype cut = qMax(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
    return cut >= 0 ? text.mid(cut + 1) : text;
}

AssistantLinks::Decision AssistantLinks::decide(const QUrl& url, const QString& startPageFileName, bool& startPageShown)
{
    Decision d;
    const QString name = fileNameOf(url);
    d.linkWord = name;
    // The first request for the start page passes and sets the flag; later ones are cancelled
    // until the caller clears it. The whole name is compared, so the same page with a "#" part
    // after it is not taken for the start page and falls through to plain navigation.
    if (name == startPageFileName) {
        d.action = startPageShown ? Action::Cancel : Action::Navigate;
        startPageShown = true;
        return d;
    }
    static const QString manualChapter = QStringLiteral("РуководствоПользователя#");
    // "РуководствоПользователя#Склады" gives the chapter "Склады". The size check keeps an empty
    // chapter out of OpenManual. The word without "#" does not match here and is found in the
    // table below, where it runs mnuHelpManual_Click.
    if (name.startsWith(manualChapter) && name.size() > manualChapter.size()) {
        d.action = Action::OpenManual;
        d.chapter = name.mid(manualChapter.size());
        return d;
    }
    // The table is walked here instead of calling memberFor, because a word with an empty member
    // must be cancelled while an unknown word goes on to the tests below.
    for (const auto& [word, member] : table()) {
        if (word == name) {
            d.member = member;
            d.action = member.isEmpty() ? Action::Cancel : Action::RunCommand;
            return d;
        }
    }
    // These two spellings are the only ones accepted, since the comparison is case-sensitive.
    if (name == QStringLiteral("Ссылка") || name == QStringLiteral("ссылка")) {
        d.action = Action::Thanks;
        return d;
    }
    // Whatever matched nothing above navigates, with member and chapter left empty; linkWord still
    // holds the file name.
    d.action = Action::Navigate;
    return d;
}

QString AssistantLinks::thanksText()
{
    return QStringLiteral("Вы нажали на ссылку. С помощью других ссылок можно открывать справочники программы и другие "
                          "возможности. Спасибо за работу в программе \"")
        + Messages::appTitle() + QStringLiteral("\".");
}
