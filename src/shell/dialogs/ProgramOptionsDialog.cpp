#include "shell/dialogs/ProgramOptionsDialog.h"
#include "data/common/StoredWindowNames.h"
#include "platform/core/ManualHelp.h"
#include "data/common/ManualChapters.h"

#include "data/common/InstitutionParts.h"
#include "data/common/ListCatalogue.h"
#include "data/common/WindowRouter.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Messages.h"
#include "shell/dialogs/ServiceConfig.h"
#include "shell/dialogs/ShellHooks.h"
#include "shell/dialogs/UserManual.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QGroupBox* group(QWidget* parent, const QString& caption)
{
    auto* box = new QGroupBox(caption, parent);
    QFont f = box->font();
    f.setBold(true);
    box->setFont(f);
    return box;
}

template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    QFont f = w->font();
    f.setBold(false);
    w->setFont(f);
    return w;
}

}

ProgramOptionsDialog::ProgramOptionsDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    setWindowTitle(QStringLiteral("Параметры"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);

    // Left column.
    auto* gMenu = group(this, QStringLiteral("Меню и нормы:"));
    auto* lMenu = new QVBoxLayout(gMenu);
    Check5 = named(new QCheckBox(QStringLiteral("Печатать суммарные объемы блюд"), gMenu), "Check5");
    Check1 = named(new QCheckBox(QStringLiteral("План-меню и меню на день по приемам пищи"), gMenu), "Check1");
    Check2 = named(new QCheckBox(QStringLiteral("Использовать справочник \"Нормы питания\""), gMenu), "Check2");
    Check13 = named(new QCheckBox(QStringLiteral("Запретить изменения в план-меню"), gMenu), "Check13");
    for (QWidget* w : {static_cast<QWidget*>(Check5), static_cast<QWidget*>(Check1), static_cast<QWidget*>(Check2),
                       static_cast<QWidget*>(Check13)})
        lMenu->addWidget(w);
    left->addWidget(gMenu);

    auto* gWeek = group(this, QStringLiteral("Рабочая неделя:"));
    auto* lWeek = new QHBoxLayout(gWeek);
    Option1 = named(new QRadioButton(QStringLiteral("5-дневная"), gWeek), "Option1");
    Option2 = named(new QRadioButton(QStringLiteral("6-дневная"), gWeek), "Option2");
    Option3 = named(new QRadioButton(QStringLiteral("7-дневная"), gWeek), "Option3");
    lWeek->addWidget(Option1);
    lWeek->addWidget(Option2);
    lWeek->addWidget(Option3);
    left->addWidget(gWeek);

    auto* gForm = group(this, QStringLiteral("Выберите шаблон меню-требования:"));
    auto* lForm = new QVBoxLayout(gForm);
    Combo1 = named(new ComboBoxControl(gForm), "Combo1");
    ChOdin = named(new QCheckBox(QStringLiteral("Выводить в печатной форме МТ количество продукта на 1 порцию"), gForm), "ChOdin");
    lForm->addWidget(Combo1);
    lForm->addWidget(ChOdin);
    // A3 is chosen for each part of the organisation: the school's many eater types need it where the
    // kindergarten's day stands on a few A4 sheets.
    lForm->addWidget(new QLabel(QStringLiteral("Меню-требования на листах A3:"), gForm));
    auto* lPaper = new QHBoxLayout;
    ListA3 = named(new QCheckBox(QStringLiteral("детского сада"), gForm), "ListA3");
    ListA3SCH = named(new QCheckBox(QStringLiteral("школы"), gForm), "ListA3SCH");
    lPaper->addWidget(ListA3);
    lPaper->addWidget(ListA3SCH);
    lPaper->addStretch();
    lForm->addLayout(lPaper);
    ListA3NaA4 = named(new QCheckBox(QStringLiteral("Уменьшать листы A3 до A4 (принтер A4)"), gForm), "ListA3NaA4");
    lForm->addWidget(ListA3NaA4);
    // The parts the organisation has: the other one's choice would change nothing.
    const InstitutionParts parts = DatabaseInstitutionParts();
    ListA3->setEnabled(parts.kindergarten);
    ListA3SCH->setEnabled(parts.school);
    left->addWidget(gForm);

    auto* gStore = group(this, QStringLiteral("Настройки складского учета:"));
    auto* lStore = new QVBoxLayout(gStore);
    Check3 = named(new QCheckBox(QStringLiteral("Вести складской учет"), gStore), "Check3");
    Check4 = named(new QCheckBox(QStringLiteral("Отключение автоматического списания"), gStore), "Check4");
    lStore->addWidget(Check3);
    lStore->addWidget(Check4);
    left->addWidget(gStore);

    auto* gSeason = group(this, QStringLiteral("Сезонность, доп. реквизиты:"));
    auto* lSeason = new QVBoxLayout(gSeason);
    Check6 = named(new QCheckBox(QStringLiteral("Использовать справочник \"Сезонные проценты потерь\""), gSeason), "Check6");
    Check9 = named(new QCheckBox(QStringLiteral("Выводить доп. реквизиты (организация, директор, ст. медсестра) при печати ТК"), gSeason), "Check9");
    Check10 = named(new QCheckBox(QStringLiteral("Выводить выходы блюд"), gSeason), "Check10");
    Check12 = named(new QCheckBox(QStringLiteral("Использовать шаблон для печати план-меню по категориям блюд"), gSeason), "Check12");
    Check7 = named(new QCheckBox(QStringLiteral("Использовать автоматический расчет химического состава и стоимости блюда"), gSeason), "Check7");
    Check11 = named(new QCheckBox(QStringLiteral("Печатать каждую ТК на отдельной странице"), gSeason), "Check11");
    Check15 = named(new QCheckBox(QStringLiteral("Выводить визы утверждения/согласования при печати плана-меню по СанПиН"), gSeason), "Check15");
    for (QCheckBox* c : {Check6, Check9, Check10, Check12, Check7, Check11, Check15})
        lSeason->addWidget(c);
    left->addWidget(gSeason);
    left->addStretch();

    // Right column.
    auto* gVat = group(this, QStringLiteral("НДС:"));
    auto* lVat = new QGridLayout(gVat);
    Check8 = named(new QCheckBox(QStringLiteral("Использовать НДС"), gVat), "Check8");
    Text1 = named(new QLineEdit(gVat), "Text1");
    lVat->addWidget(Check8, 0, 0, 1, 2);
    lVat->addWidget(named(new QLabel(QStringLiteral("НДС, %"), gVat), "lblNds"), 1, 0);
    lVat->addWidget(Text1, 1, 1);
    lVat->addWidget(named(new QLabel(QStringLiteral("Ставка НДС начисляется на стоимость товара"), gVat), "lblNdsNote"), 2, 0, 1, 2);
    right->addWidget(gVat);

    auto* gAct = group(this, QStringLiteral("Выберите правовой акт ДС:"));
    auto* lAct = new QVBoxLayout(gAct);
    CmPrAct = named(new ComboBoxControl(gAct), "CmPrAct");
    lAct->addWidget(CmPrAct);
    right->addWidget(gAct);
    auto* gActSch = group(this, QStringLiteral("Выберите правовой акт ШК:"));
    auto* lActSch = new QVBoxLayout(gActSch);
    CmPrActSch = named(new ComboBoxControl(gActSch), "CmPrActSch");
    lActSch->addWidget(CmPrActSch);
    right->addWidget(gActSch);

    auto* gUpd = group(this, QStringLiteral("Автоматическое обновление:"));
    auto* lUpd = new QGridLayout(gUpd);
    Text2 = named(new QLineEdit(gUpd), "Text2");
    Text3 = named(new QLineEdit(gUpd), "Text3");
    Text4 = named(new QLineEdit(gUpd), "Text4");
    Text5 = named(new QLineEdit(gUpd), "Text5");
    Text5->setEchoMode(QLineEdit::Password);
    lUpd->addWidget(named(new QLabel(QStringLiteral("Сервер"), gUpd), "lblServer"), 0, 0);
    lUpd->addWidget(Text2, 0, 1);
    lUpd->addWidget(named(new QLabel(QStringLiteral("Таймаут"), gUpd), "lblTimeout"), 1, 0);
    lUpd->addWidget(Text3, 1, 1);
    auto* authLabel = named(new QLabel(QStringLiteral("Авторизация для сервиса автообновления:"), gUpd), "lblAuth");
    authLabel->setWordWrap(true);
    lUpd->addWidget(authLabel, 2, 0, 1, 2);
    lUpd->addWidget(named(new QLabel(QStringLiteral("Логин"), gUpd), "lblLogin"), 3, 0);
    lUpd->addWidget(Text4, 3, 1);
    lUpd->addWidget(named(new QLabel(QStringLiteral("Пароль"), gUpd), "lblPassword"), 4, 0);
    lUpd->addWidget(Text5, 4, 1);
    right->addWidget(gUpd);

    auto* gRound = group(this, QStringLiteral("Точность округления при расчетах:"));
    auto* lRound = new QHBoxLayout(gRound);
    UpDn1 = named(new QSpinBox(gRound), "UpDn1");
    UpDn1->setRange(1, 5);
    UpDn1->setSingleStep(1);
    lRound->addWidget(named(new QLabel(QStringLiteral("Округлять до:"), gRound), "lblRound"));
    lRound->addWidget(UpDn1);
    lRound->addWidget(named(new QLabel(QStringLiteral("знаков"), gRound), "lblDigits"));
    lRound->addStretch();
    right->addWidget(gRound);
    right->addStretch();

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    Комманда2 = new QPushButton(QStringLiteral("Помощь"), this);
    Комманда2->setObjectName(QStringLiteral("Комманда2"));
    Комманда2->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(Комманда2);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(columns);
    outer->addLayout(buttons);

    // The state before loading.
    Check5->hide();
    Check5->setChecked(true);
    for (QCheckBox* c : {Check1, Check2, Check3, Check7, Check10, Check12, Check15})
        c->setChecked(true);
    Option1->setChecked(true);
    Text1->setEnabled(false);

    connect(Check3, &QCheckBox::toggled, this, &ProgramOptionsDialog::Check3_Click);
    connect(Check8, &QCheckBox::toggled, this, &ProgramOptionsDialog::Check8_Click);
    connect(OKButton, &QPushButton::clicked, this, &ProgramOptionsDialog::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(Комманда2, &QPushButton::clicked, this, [] { OpenUserManual(ManualChapters::Options); });
    ManualHelp::setChapter(this, ManualChapters::Options);

    Form_Load();
}

void ProgramOptionsDialog::showOptions(QWidget* owner)
{
    ProgramOptionsDialog dialog(owner);
    dialog.exec();
}

void ProgramOptionsDialog::Form_Load()
{
    const ProgramOptions::Values v = ProgramOptions::load();
    Check13->setChecked(v.zapretPlM);
    Check7->setChecked(v.ispAvtRas);
    Check15->setChecked(v.printPMSogls);
    (v.week == 0 ? Option1 : (v.week == 1 ? Option2 : Option3))->setChecked(true);
    Check9->setChecked(v.dopRekvizit);
    Check10->setChecked(v.galka);
    Check12->setChecked(v.shablonPM);
    Check11->setChecked(v.tkList);
    Check8->setChecked(v.nds);
    Text1->setText(v.ndsRate);
    if (v.storedNewSanpin == 1) {
        Check5->show();
        Check5->setChecked(v.sumBludOb);
    }
    Check1->setChecked(v.eatings);
    Check2->setChecked(v.norms);
    FillList(*Combo1, ListMenuRequirementForms);
    Combo1->setCurrentIndex(-1);
    if (v.schab >= 0)
        Combo1->selectKey(v.schab);
    for (ComboBoxControl* box : {CmPrAct, CmPrActSch}) {
        box->clearListItems();
        for (const auto& act : ProgramOptions::legalActs()) {
            box->addListItem(act.first);
            box->setItemKey(box->count() - 1, act.second);
        }
        box->setCurrentIndex(-1);
    }
    if (v.newSanpin >= 0)
        CmPrAct->selectKey(v.newSanpin);
    if (v.newSanpinSch >= 0)
        CmPrActSch->selectKey(v.newSanpinSch);
    Check6->setChecked(v.sezonnost);
    Check3->setChecked(v.vestSkl);
    Check3_Click();
    if (v.vestSkl)
        Check4->setChecked(v.avtSpis);
    Text2->setText(ServiceConfig::load().updateService);
    Text2->setReadOnly(true);
    Text3->setText(v.timeout);
    Text4->setText(v.login);
    Text5->setText(v.password);
    UpDn1->setValue(v.roundingDigits >= 1 && v.roundingDigits <= 5 ? v.roundingDigits : 3);
    ChOdin->setChecked(v.chOdin);
    ListA3->setChecked(v.listA3);
    ListA3SCH->setChecked(v.listA3Sch);
    ListA3NaA4->setChecked(v.listA3OnA4);
}

ProgramOptions::Values ProgramOptionsDialog::values() const
{
    ProgramOptions::Values v;
    v.zapretPlM = Check13->isChecked();
    v.ispAvtRas = Check7->isChecked();
    v.printPMSogls = Check15->isChecked();
    v.chOdin = ChOdin->isChecked();
    v.listA3 = ListA3->isChecked();
    v.listA3Sch = ListA3SCH->isChecked();
    v.listA3OnA4 = ListA3NaA4->isChecked();
    v.sumBludOb = Check5->isChecked();
    v.shablonPM = Check12->isChecked();
    v.login = Text4->text();
    v.password = Text5->text();
    v.roundingDigits = UpDn1->value();
    v.week = Option1->isChecked() ? 0 : (Option2->isChecked() ? 1 : 2);
    v.dopRekvizit = Check9->isChecked();
    v.galka = Check10->isChecked();
    v.tkList = Check11->isChecked();
    v.nds = Check8->isChecked();
    v.ndsRate = Text1->text();
    v.eatings = Check1->isChecked();
    v.norms = Check2->isChecked();
    v.schab = Combo1->currentIndex() >= 0 ? Combo1->selectedKey() : -1;
    v.newSanpin = CmPrAct->currentIndex() >= 0 ? CmPrAct->selectedKey() : -1;
    v.newSanpinSch = CmPrActSch->currentIndex() >= 0 ? CmPrActSch->selectedKey() : -1;
    v.sezonnost = Check6->isChecked();
    v.vestSkl = Check3->isChecked();
    v.avtSpis = Check4->isChecked();
    v.timeout = Text3->text();
    return v;
}

void ProgramOptionsDialog::OKButton_Click()
{
    const ProgramOptions::Values v = values();
    const ProgramOptions::SaveResult saved = ProgramOptions::save(v);
    if (saved.legalActChanged)
        Messages::info(ProgramOptions::legalActMessage());
    if (shellHooks().setNormsCommandsEnabled)
        shellHooks().setNormsCommandsEnabled(v.norms);
    if (shellHooks().switchStore)
        shellHooks().switchStore(v.vestSkl);
    if (saved.seasonalChanged)
        ShowDishesWindow();
    accept();
}

void ProgramOptionsDialog::Check3_Click()
{
    if (Check3->isChecked()) {
        Check4->setEnabled(true);
    } else {
        Check4->setEnabled(false);
        Check4->setChecked(true);
    }
}

void ProgramOptionsDialog::Check8_Click()
{
    if (Check8->isChecked()) {
        Text1->setEnabled(true);
        if (Text1->text().isEmpty())
            Text1->setText(QStringLiteral("18"));
    } else {
        Text1->setEnabled(false);
    }
}
