#include "logic/forms/haccp/HaccpDocuments.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/core/SavedFileMessage.h"
#include "platform/core/StatusReporter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/document/WordDocument.h"
#include "logic/forms/haccp/EquipmentList.h"
#include "logic/forms/PrintOutput.h"
#include "logic/forms/Requisites.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace {

void status(const QString& text)
{
    StatusReporter::current().setStatusText(text);
}

QString templatePath(const QString& name)
{
    return Folders::programFile(QStringLiteral("Шаблоны ХАССП/") + name + QStringLiteral(".docx"));
}

PrintResultTexts haccpTexts()
{
    return {QStringLiteral("Печатная форма выполнена и сохранена в файле "), QStringLiteral("Печатная форма выполнена и сохранена."),
            QStringLiteral("Печатная форма документа выполнена, но не сохранена в файле."),
            QStringLiteral("Печатная форма документа выполнена, но не сохранена.")};
}

enum class Outcome { Saved, Skipped, Stop };

Outcome makeOne(const HaccpDocumentKind& kind, bool single, QStringList& saved)
{
    const QString name = QString::fromUtf16(kind.templateName);
    const QString path = templatePath(name);
    if (!QFileInfo::exists(path)) {
        status(QStringLiteral("Печатная форма документа не выполнена."));
        Messages::warning(QStringLiteral("Шаблон документа по ХАССП не найден. Без шаблона документ не может быть распечатан."));
        return single ? Outcome::Stop : Outcome::Skipped;
    }
    QString error;
    std::unique_ptr<WordDocument> document = WordDocument::open(path, &error);
    if (!document) {
        status(QStringLiteral("Готово."));
        Messages::info(QStringLiteral("Произошла непредвиденная ошибка: ") + error);
        return Outcome::Stop;
    }
    db::Database* database = currentDatabase();
    const std::optional<HaccpValues> values = database ? ReadHaccpValues(*database, QDate::currentDate()) : std::nullopt;
    if (!values) {
        status(QStringLiteral("Готово."));
        Messages::warning(QStringLiteral("Произошла непредвиденная ошибка. Нет информации для заполнения. Проверьте полноту и корректность "
                                         "заполнения информации в программе и попробуйте снова."));
        return Outcome::Stop;
    }
    status(QStringLiteral("Идет заполнение текстовых полей в документе..."));
    document->replaceText(QStringLiteral("<ДОО>"), values->organisation);
    document->replaceText(QStringLiteral("<ФИОЗавДОО>"), values->head);
    document->replaceText(QStringLiteral("<ДатаТек>"), values->date);
    document->replaceText(QStringLiteral("<НомерПриказа>"), values->number);
    document->replaceText(QStringLiteral("<ФИОРуководитель>"), values->leader);
    document->replaceText(QStringLiteral("<ФИОПовар>"), values->cook);
    document->replaceText(QStringLiteral("<ФИОМедРаботник>"), values->medical);
    document->replaceText(QStringLiteral("<ФИОКладовщик>"), values->storekeeper);
    status(QStringLiteral("Сохранение документа..."));
    const QString file = SavePrintForm([&document](const QString& p, QString* e) { return document->save(p, e); }, name,
                                       QStringLiteral(".docx"), haccpTexts(), single);
    if (file.isEmpty())
        return Outcome::Stop;
    saved.append(file);
    return Outcome::Saved;
}

}  // namespace

const QList<HaccpDocumentKind>& HaccpDocumentKinds()
{
    static const QList<HaccpDocumentKind> kinds = {
        {8, u"Все документы по ХАССП", u"", u"Кнопка все документы ХАССП"},
        {0, u"Политика организации", u"Политика организации", u"Кнопка Политика организации"},
        {1, u"План ХАССП", u"План ХАССП", u"Кнопка План ХАССП"},
        {2, u"Приказ о создании рабочей группы", u"Приказ о создании рабочей группы ХАССП", u"Кнопка Приказ о создании рабочей группы"},
        {3, u"План работы рабочей группы", u"План работы рабочей группы", u"Кнопка План работы рабочей группы"},
        {4, u"Блок-схема производства", u"Блок-схема-производства", u"Кнопка Блок-схема-производства"},
        {5, u"Перечень тех. оборудования", u"", u""},
        {6, u"Таблица анализа риска", u"Таблица анализа риска", u"Кнопка Таблица анализа риска"},
        {7, u"Рабочий лист ХАССП", u"Рабочий лист ХАССП", u"Кнопка Рабочий лист ХАССП"},
    };
    return kinds;
}

QString HeadInitialsWithSurname(const QVariant& surname, const QVariant& name, const QVariant& patronymic)
{
    QString text;
    if (!name.isNull())
        text += name.toString().left(1);
    if (!patronymic.isNull())
        text += QLatin1Char('.') + patronymic.toString().left(1);
    if (!surname.isNull())
        text += QLatin1Char('.') + surname.toString();
    return text;
}

std::optional<HaccpValues> ReadHaccpValues(db::Database& database, const QDate& today)
{
    try {
        auto rs = database.openRecordset(QStringLiteral("select * from inf"), db::RecordsetType::Snapshot);
        if (rs->eof())
            return std::nullopt;
        HaccpValues v;
        v.organisation = rs->value(QStringLiteral("naim")).toString();
        v.organisation.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
        v.head = HeadInitialsWithSurname(rs->value(QStringLiteral("famdir")), rs->value(QStringLiteral("imdir")),
                                         rs->value(QStringLiteral("otchdir")));
        v.date = today.toString(QStringLiteral("dd.MM.yyyy"));
        const QString blank = QStringLiteral("____________________");
        v.number = QStringLiteral("______");
        const auto person = [&rs, &blank](const char* surname, const char* name, const char* patronymic) {
            const auto field = [&rs](const char* f) {
                const QString n = QString::fromLatin1(f);
                return rs->hasField(n) ? rs->value(n).toString() : QString();
            };
            const QString text = paper::SurnameWithInitials(field(surname), field(name), field(patronymic));
            return text.isEmpty() ? blank : text;
        };
        v.leader = person("famdir", "imdir", "otchdir");
        v.cook = person("famP", "ImP", "OtchP");
        v.medical = person("famMS", "ImMS", "OtchMS");
        v.storekeeper = person("famK", "ImK", "OtchK");
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

QStringList MakeHaccpDocuments(int index)
{
    QStringList saved;
    const QList<HaccpDocumentKind>& kinds = HaccpDocumentKinds();
    const auto kindOf = [&kinds](int i) {
        for (const HaccpDocumentKind& k : kinds)
            if (k.index == i)
                return k;
        return HaccpDocumentKind();
    };
    const HaccpDocumentKind pressed = kindOf(index);
    WriteLog(QString::fromUtf16(pressed.logText));
    const bool all = index == HaccpAllDocuments;
    status(all ? QStringLiteral("Идет формирование печатных форм документов...") : QStringLiteral("Идет формирование печатной формы документа..."));
    const QList<int> indexes = all ? QList<int>{0, 1, 2, 3, 4, 6, 7} : QList<int>{index};
    for (int i : indexes)
        if (makeOne(kindOf(i), !all, saved) == Outcome::Stop)
            return saved;
    if (all) {
        // The equipment list is made beside the documents. When it is not (an empty list), the closing
        // message and the status bar both say so, instead of one reporting success and the other failure.
        const QString equipment =
            PrintEquipmentList(false) ? QString() : QStringLiteral(" Перечень технологического оборудования не создан.");
        status(QStringLiteral("Печатные формы документов по ХАССП выполнены.") + equipment);
        if (saved.isEmpty())
            Messages::info(QStringLiteral("Печатные формы документов по ХАССП выполнены.") + equipment);
        else
            SavedFileMessage::show(QStringLiteral("Печатные формы документов по ХАССП выполнены и сохранены в папке \"")
                                        + QDir::toNativeSeparators(QFileInfo(saved.first()).absolutePath()) + QStringLiteral("\".")
                                        + equipment,
                                    saved.first());
    }
    return saved;
}
