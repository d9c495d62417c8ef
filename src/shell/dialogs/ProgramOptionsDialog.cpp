#include "shell/dialogs/ProgramOptionsDialog.h"
#include "platform/controls/SaveKeys.h"
#include "data/common/StoredControlNames.h"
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

// A control of the dialog with its object name from the table of stored names (`member` is the name it has
// in the code).
template <class W>
W* named(W* w, const char* member)
{
    w->setObjectName(StoredControlNames::of(ProgramOptionsDialog::staticMetaObject.className(), member));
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
    dishTotalsCheck = named(new QCheckBox(QStringLiteral("Печатать суммарные объемы блюд"), gMenu), "dishTotalsCheck");
    byMealsCheck = named(new QCheckBox(QStringLiteral("План-меню и меню на день по приемам пищи"), gMenu), "byMealsCheck");
    useNormsCheck = named(new QCheckBox(QStringLiteral("Использовать справочник \"Нормы питания\""), gMenu), "useNormsCheck");
    lockPlanMenuCheck = named(new QCheckBox(QStringLiteral("Запретить изменения в план-меню"), gMenu), "lockPlanMenuCheck");
    for (QWidget* w : {static_cast<QWidget*>(dishTotalsCheck), static_cast<QWidget*>(byMealsCheck), static_cast<QWidget*>(useNormsCheck),
                       static_cast<QWidget*>(lockPlanMenuCheck)})
        lMenu->addWidget(w);
    left->addWidget(gMenu);

    auto* gWeek = group(this, QStringLiteral("Рабочая неделя:"));
    auto* lWeek = new QHBoxLayout(gWeek);
    fiveDayWeekOption = named(new QRadioButton(QStringLiteral("5-дневная"), gWeek), "fiveDayWeekOption");
    sixDayWeekOption = named(new QRadioButton(QStringLiteral("6-дневная"), gWeek), "sixDayWeekOption");
    sevenDayWeekOption = named(new QRadioButton(QStringLiteral("7-дневная"), gWeek), "sevenDayWeekOption");
    lWeek->addWidget(fiveDayWeekOption);
    lWeek->addWidget(sixDayWeekOption);
    lWeek->addWidget(sevenDayWeekOption);
    left->addWidget(gWeek);

    auto* gForm = group(this, QStringLiteral("Выберите шаблон меню-требования:"));
    auto* lForm = new QVBoxLayout(gForm);
    requirementTemplateCombo = named(new ComboBoxControl(gForm), "requirementTemplateCombo");
    onePortionCheck = named(new QCheckBox(QStringLiteral("Выводить в печатной форме МТ количество продукта на 1 порцию"), gForm), "onePortionCheck");
    lForm->addWidget(requirementTemplateCombo);
    lForm->addWidget(onePortionCheck);
    // A3 is chosen for each part of the organisation: the school's many eater types need it where the
    // kindergarten's day stands on a few A4 sheets.
    lForm->addWidget(new QLabel(QStringLiteral("Меню-требования на листах A3:"), gForm));
    auto* lPaper = new QHBoxLayout;
    kindergartenA3Check = named(new QCheckBox(QStringLiteral("детского сада"), gForm), "kindergartenA3Check");
    schoolA3Check = named(new QCheckBox(QStringLiteral("школы"), gForm), "schoolA3Check");
    lPaper->addWidget(kindergartenA3Check);
    lPaper->addWidget(schoolA3Check);
    lPaper->addStretch();
    lForm->addLayout(lPaper);
    shrinkA3ToA4Check = named(new QCheckBox(QStringLiteral("Уменьшать листы A3 до A4 (принтер A4)"), gForm), "shrinkA3ToA4Check");
    // Shrunk, an A3 page's type comes to some seven tenths of its size: a form whose type would print
    // smaller than can be read is laid out on A4 at its own size instead, and the option says so.
    shrinkA3ToA4Check->setToolTip(QStringLiteral("Лист A3, уменьшенный до A4, печатается шрифтом не мельче 6 пт. Форма, шрифт которой "
                                                 "при уменьшении стал бы мельче, печатается на листах A4 в натуральную величину — "
                                                 "на большем числе листов."));
    lForm->addWidget(shrinkA3ToA4Check);
    // The parts the organisation has: the other one's choice would change nothing.
    const InstitutionParts parts = DatabaseInstitutionParts();
    kindergartenA3Check->setEnabled(parts.kindergarten);
    schoolA3Check->setEnabled(parts.school);
    left->addWidget(gForm);

    auto* gStore = group(this, QStringLiteral("Настройки складского учета:"));
    auto* lStore = new QVBoxLayout(gStore);
    storeAccountingCheck = named(new QCheckBox(QStringLiteral("Вести складской учет"), gStore), "storeAccountingCheck");
    noAutoWriteOffCheck = named(new QCheckBox(QStringLiteral("Отключение автоматического списания"), gStore), "noAutoWriteOffCheck");
    lStore->addWidget(storeAccountingCheck);
    lStore->addWidget(noAutoWriteOffCheck);
    left->addWidget(gStore);

    auto* gSeason = group(this, QStringLiteral("Сезонность, доп. реквизиты:"));
    auto* lSeason = new QVBoxLayout(gSeason);
    seasonalLossesCheck = named(new QCheckBox(QStringLiteral("Использовать справочник \"Сезонные проценты потерь\""), gSeason), "seasonalLossesCheck");
    cardRequisitesCheck = named(new QCheckBox(QStringLiteral("Выводить доп. реквизиты (организация, директор, ст. медсестра) при печати ТК"), gSeason), "cardRequisitesCheck");
    dishOutputsCheck = named(new QCheckBox(QStringLiteral("Выводить выходы блюд"), gSeason), "dishOutputsCheck");
    categoryTemplateCheck = named(new QCheckBox(QStringLiteral("Использовать шаблон для печати план-меню по категориям блюд"), gSeason), "categoryTemplateCheck");
    autoCalculationCheck = named(new QCheckBox(QStringLiteral("Использовать автоматический расчет химического состава и стоимости блюда"), gSeason), "autoCalculationCheck");
    cardPerPageCheck = named(new QCheckBox(QStringLiteral("Печатать каждую ТК на отдельной странице"), gSeason), "cardPerPageCheck");
    approvalVisasCheck = named(new QCheckBox(QStringLiteral("Выводить визы утверждения/согласования при печати плана-меню по СанПиН"), gSeason), "approvalVisasCheck");
    for (QCheckBox* c : {seasonalLossesCheck, cardRequisitesCheck, dishOutputsCheck, categoryTemplateCheck, autoCalculationCheck, cardPerPageCheck, approvalVisasCheck})
        lSeason->addWidget(c);
    left->addWidget(gSeason);
    left->addStretch();

    // Right column.
    auto* gVat = group(this, QStringLiteral("НДС:"));
    auto* lVat = new QGridLayout(gVat);
    vatCheck = named(new QCheckBox(QStringLiteral("Использовать НДС"), gVat), "vatCheck");
    vatRateEdit = named(new QLineEdit(gVat), "vatRateEdit");
    lVat->addWidget(vatCheck, 0, 0, 1, 2);
    lVat->addWidget(named(new QLabel(QStringLiteral("НДС, %"), gVat), "lblNds"), 1, 0);
    lVat->addWidget(vatRateEdit, 1, 1);
    lVat->addWidget(named(new QLabel(QStringLiteral("Ставка НДС начисляется на стоимость товара"), gVat), "lblNdsNote"), 2, 0, 1, 2);
    right->addWidget(gVat);

    auto* gAct = group(this, QStringLiteral("Выберите правовой акт ДС:"));
    auto* lAct = new QVBoxLayout(gAct);
    kindergartenActCombo = named(new ComboBoxControl(gAct), "kindergartenActCombo");
    lAct->addWidget(kindergartenActCombo);
    right->addWidget(gAct);
    auto* gActSch = group(this, QStringLiteral("Выберите правовой акт ШК:"));
    auto* lActSch = new QVBoxLayout(gActSch);
    schoolActCombo = named(new ComboBoxControl(gActSch), "schoolActCombo");
    lActSch->addWidget(schoolActCombo);
    right->addWidget(gActSch);

    auto* gUpd = group(this, QStringLiteral("Автоматическое обновление:"));
    auto* lUpd = new QGridLayout(gUpd);
    updateServerEdit = named(new QLineEdit(gUpd), "updateServerEdit");
    updateTimeoutEdit = named(new QLineEdit(gUpd), "updateTimeoutEdit");
    updateLoginEdit = named(new QLineEdit(gUpd), "updateLoginEdit");
    updatePasswordEdit = named(new QLineEdit(gUpd), "updatePasswordEdit");
    updatePasswordEdit->setEchoMode(QLineEdit::Password);
    lUpd->addWidget(named(new QLabel(QStringLiteral("Сервер"), gUpd), "lblServer"), 0, 0);
    lUpd->addWidget(updateServerEdit, 0, 1);
    lUpd->addWidget(named(new QLabel(QStringLiteral("Таймаут"), gUpd), "lblTimeout"), 1, 0);
    lUpd->addWidget(updateTimeoutEdit, 1, 1);
    auto* authLabel = named(new QLabel(QStringLiteral("Авторизация для сервиса автообновления:"), gUpd), "lblAuth");
    authLabel->setWordWrap(true);
    lUpd->addWidget(authLabel, 2, 0, 1, 2);
    lUpd->addWidget(named(new QLabel(QStringLiteral("Логин"), gUpd), "lblLogin"), 3, 0);
    lUpd->addWidget(updateLoginEdit, 3, 1);
    lUpd->addWidget(named(new QLabel(QStringLiteral("Пароль"), gUpd), "lblPassword"), 4, 0);
    lUpd->addWidget(updatePasswordEdit, 4, 1);
    right->addWidget(gUpd);

    auto* gRound = group(this, QStringLiteral("Точность округления при расчетах:"));
    auto* lRound = new QHBoxLayout(gRound);
    roundingDigitsSpin = named(new QSpinBox(gRound), "roundingDigitsSpin");
    roundingDigitsSpin->setRange(1, 5);
    roundingDigitsSpin->setSingleStep(1);
    lRound->addWidget(named(new QLabel(QStringLiteral("Округлять до:"), gRound), "lblRound"));
    lRound->addWidget(roundingDigitsSpin);
    lRound->addWidget(named(new QLabel(QStringLiteral("знаков"), gRound), "lblDigits"));
    lRound->addStretch();
    right->addWidget(gRound);
    right->addStretch();

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    GiveDialogKeys(this, OKButton);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    helpButton = new QPushButton(QStringLiteral("Помощь"), this);
    helpButton->setObjectName(StoredControlNames::of(staticMetaObject.className(), "helpButton"));
    helpButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(helpButton);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(columns);
    outer->addLayout(buttons);

    // The state before loading.
    dishTotalsCheck->hide();
    dishTotalsCheck->setChecked(true);
    for (QCheckBox* c : {byMealsCheck, useNormsCheck, storeAccountingCheck, autoCalculationCheck, dishOutputsCheck, categoryTemplateCheck, approvalVisasCheck})
        c->setChecked(true);
    fiveDayWeekOption->setChecked(true);
    vatRateEdit->setEnabled(false);

    connect(storeAccountingCheck, &QCheckBox::toggled, this, &ProgramOptionsDialog::enableStoreOptions);
    connect(vatCheck, &QCheckBox::toggled, this, &ProgramOptionsDialog::enableVatRate);
    connect(OKButton, &QPushButton::clicked, this, &ProgramOptionsDialog::saveOptions);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    ManualHelp::setChapter(this, ManualChapters::Options);
    ManualHelp::connectButton(helpButton);

    loadOptions();
}

void ProgramOptionsDialog::showOptions(QWidget* owner)
{
    ProgramOptionsDialog dialog(owner);
    dialog.exec();
}

void ProgramOptionsDialog::loadOptions()
{
    const ProgramOptions::Values v = ProgramOptions::load();
    lockPlanMenuCheck->setChecked(v.zapretPlM);
    autoCalculationCheck->setChecked(v.ispAvtRas);
    approvalVisasCheck->setChecked(v.printPMSogls);
    (v.week == 0 ? fiveDayWeekOption : (v.week == 1 ? sixDayWeekOption : sevenDayWeekOption))->setChecked(true);
    cardRequisitesCheck->setChecked(v.dopRekvizit);
    dishOutputsCheck->setChecked(v.galka);
    categoryTemplateCheck->setChecked(v.shablonPM);
    cardPerPageCheck->setChecked(v.tkList);
    vatCheck->setChecked(v.nds);
    vatRateEdit->setText(v.ndsRate);
    if (v.storedNewSanpin == 1) {
        dishTotalsCheck->show();
        dishTotalsCheck->setChecked(v.sumBludOb);
    }
    byMealsCheck->setChecked(v.eatings);
    useNormsCheck->setChecked(v.norms);
    FillList(*requirementTemplateCombo, ListMenuRequirementForms);
    requirementTemplateCombo->setCurrentIndex(-1);
    if (v.schab >= 0)
        requirementTemplateCombo->selectKey(v.schab);
    for (ComboBoxControl* box : {kindergartenActCombo, schoolActCombo}) {
        box->clearListItems();
        for (const auto& act : ProgramOptions::legalActs()) {
            box->addListItem(act.first);
            box->setItemKey(box->count() - 1, act.second);
        }
        box->setCurrentIndex(-1);
    }
    if (v.newSanpin >= 0)
        kindergartenActCombo->selectKey(v.newSanpin);
    if (v.newSanpinSch >= 0)
        schoolActCombo->selectKey(v.newSanpinSch);
    seasonalLossesCheck->setChecked(v.sezonnost);
    storeAccountingCheck->setChecked(v.vestSkl);
    enableStoreOptions();
    if (v.vestSkl)
        noAutoWriteOffCheck->setChecked(v.avtSpis);
    updateServerEdit->setText(ServiceConfig::load().updateService);
    updateServerEdit->setReadOnly(true);
    updateTimeoutEdit->setText(v.timeout);
    updateLoginEdit->setText(v.login);
    updatePasswordEdit->setText(v.password);
    roundingDigitsSpin->setValue(v.roundingDigits >= 1 && v.roundingDigits <= 5 ? v.roundingDigits : 3);
    onePortionCheck->setChecked(v.chOdin);
    kindergartenA3Check->setChecked(v.listA3);
    schoolA3Check->setChecked(v.listA3Sch);
    shrinkA3ToA4Check->setChecked(v.listA3OnA4);
}

ProgramOptions::Values ProgramOptionsDialog::values() const
{
    ProgramOptions::Values v;
    v.zapretPlM = lockPlanMenuCheck->isChecked();
    v.ispAvtRas = autoCalculationCheck->isChecked();
    v.printPMSogls = approvalVisasCheck->isChecked();
    v.chOdin = onePortionCheck->isChecked();
    v.listA3 = kindergartenA3Check->isChecked();
    v.listA3Sch = schoolA3Check->isChecked();
    v.listA3OnA4 = shrinkA3ToA4Check->isChecked();
    v.sumBludOb = dishTotalsCheck->isChecked();
    v.shablonPM = categoryTemplateCheck->isChecked();
    v.login = updateLoginEdit->text();
    v.password = updatePasswordEdit->text();
    v.roundingDigits = roundingDigitsSpin->value();
    v.week = fiveDayWeekOption->isChecked() ? 0 : (sixDayWeekOption->isChecked() ? 1 : 2);
    v.dopRekvizit = cardRequisitesCheck->isChecked();
    v.galka = dishOutputsCheck->isChecked();
    v.tkList = cardPerPageCheck->isChecked();
    v.nds = vatCheck->isChecked();
    v.ndsRate = vatRateEdit->text();
    v.eatings = byMealsCheck->isChecked();
    v.norms = useNormsCheck->isChecked();
    v.schab = requirementTemplateCombo->currentIndex() >= 0 ? requirementTemplateCombo->selectedKey() : -1;
    v.newSanpin = kindergartenActCombo->currentIndex() >= 0 ? kindergartenActCombo->selectedKey() : -1;
    v.newSanpinSch = schoolActCombo->currentIndex() >= 0 ? schoolActCombo->selectedKey() : -1;
    v.sezonnost = seasonalLossesCheck->isChecked();
    v.vestSkl = storeAccountingCheck->isChecked();
    v.avtSpis = noAutoWriteOffCheck->isChecked();
    v.timeout = updateTimeoutEdit->text();
    return v;
}

void ProgramOptionsDialog::saveOptions()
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

void ProgramOptionsDialog::enableStoreOptions()
{
    if (storeAccountingCheck->isChecked()) {
        noAutoWriteOffCheck->setEnabled(true);
    } else {
        noAutoWriteOffCheck->setEnabled(false);
        noAutoWriteOffCheck->setChecked(true);
    }
}

void ProgramOptionsDialog::enableVatRate()
{
    if (vatCheck->isChecked()) {
        vatRateEdit->setEnabled(true);
        if (vatRateEdit->text().isEmpty())
            vatRateEdit->setText(QStringLiteral("18"));
    } else {
        vatRateEdit->setEnabled(false);
    }
}
