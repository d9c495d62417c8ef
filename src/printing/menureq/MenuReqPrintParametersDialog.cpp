#include "printing/menureq/MenuReqPrintParametersDialog.h"
#include "platform/controls/SaveKeys.h"
#include "data/common/StoredControlNames.h"
#include "data/common/ManualChapters.h"
#include "data/common/StoredWindowNames.h"
#include "platform/core/ManualHelp.h"

#include "data/common/DbAccess.h"
#include "data/common/MainWindowHost.h"
#include "platform/db/JetFunctions.h"
#include "logic/forms/menureq/MenuReqPrintSettings.h"

#include <QAction>
#include <algorithm>
#include <QCheckBox>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace menureqprint {

namespace {

QString sizeText(double v)
{
    return QString::number(v, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(','));
}

const std::array<const QString*, 5> kSwitchKeys{&PrintSettingKeys::dub, &PrintSettingKeys::prodMT, &PrintSettingKeys::groupMT,
                                                &PrintSettingKeys::minGr, &PrintSettingKeys::sortShif};
const std::array<const QString*, 3> kSizeKeys{&PrintSettingKeys::schrif, &PrintSettingKeys::schrif1, &PrintSettingKeys::schrif2};

}  // namespace

QString StepFontSize(const QString& text, bool up)
{
    QString t = text.isEmpty() ? QStringLiteral("3") : text;
    if (!up && t == QLatin1String("3"))
        return t;
    if (up && t == QLatin1String("25"))
        return t;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    double v = db::JetFunctions::leadingNumber(t);
    v += up ? 0.5 : -0.5;
    v = std::clamp(v, 3.0, 25.0);
    return sizeText(v);
}

void ApplyProductNamesRule(ParamBoxes& boxes)
{
    if (boxes.checked[1]) {
        boxes.checked[3] = true;
        boxes.enabled[3] = false;
        boxes.checked[0] = false;
        boxes.enabled[0] = false;
    } else {
        boxes.enabled[3] = true;
        boxes.enabled[0] = true;
    }
}

bool& mtPrintParamsOk()
{
    static bool ok = false;
    return ok;
}

MenuReqPrintParametersDialog::MenuReqPrintParametersDialog(QWidget* parent) : QDialog(parent)
{
    mtPrintParamsOk() = false;
    setWindowTitle(QStringLiteral("Параметры печати меню-требования"));
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    settingsFrame = new QGroupBox(QStringLiteral("Настройки"), this);
    const std::array<QString, 5> captions{QStringLiteral("Дублировать шапку таблицы на каждой странице"),
                                          QStringLiteral("Выводить название продуктов в шапке таблицы"),
                                          QStringLiteral("Группировать по блюдам, затем по типам довольствующихся"),
                                          QStringLiteral("Минимизировать графы"), QStringLiteral("Сортировать продукты по шифру")};
    for (int i = 0; i < 5; ++i) {
        optionChecks[i] = new QCheckBox(captions[i], settingsFrame);
        optionChecks[i]->setObjectName(StoredControlNames::of(staticMetaObject.className(), "optionChecks").arg(i));
        connect(optionChecks[i], &QCheckBox::toggled, this, [this, i] { applyOptionRules(i); });
    }
    optionChecks[4]->setVisible(false);
    const std::array<QString, 3> labels{QStringLiteral("Общий размер шрифта"),
                                        QStringLiteral("Размер шрифта количества продукта на все порции"),
                                        QStringLiteral("Размер шрифта итогового количества на все блюда")};
    for (int i = 0; i < 3; ++i) {
        fontSizeLabels[i] = new QLabel(labels[i], settingsFrame);
        fontSizeEdits[i] = new QLineEdit(settingsFrame);
        fontSizeEdits[i]->setObjectName(StoredControlNames::of(staticMetaObject.className(), "fontSizeEdits").arg(i));
        fontUpButtons[i] = new QToolButton(settingsFrame);
        fontUpButtons[i]->setArrowType(Qt::UpArrow);
        fontUpButtons[i]->setObjectName(StoredControlNames::of(staticMetaObject.className(), "fontUpButtons").arg(i));
        fontDownButtons[i] = new QToolButton(settingsFrame);
        fontDownButtons[i]->setArrowType(Qt::DownArrow);
        fontDownButtons[i]->setObjectName(StoredControlNames::of(staticMetaObject.className(), "fontDownButtons").arg(i));
        // Each arrow is read by what it changes: «Увеличить общий размер шрифта», not the frame's caption.
        const QString sizeOf = labels[i].left(1).toLower() + labels[i].mid(1);
        fontUpButtons[i]->setToolTip(QStringLiteral("Увеличить ") + sizeOf);
        fontDownButtons[i]->setToolTip(QStringLiteral("Уменьшить ") + sizeOf);
        connect(fontUpButtons[i], &QToolButton::clicked, this, [this, i] { fontSizeEdits[i]->setText(StepFontSize(fontSizeEdits[i]->text(), true)); });
        connect(fontDownButtons[i], &QToolButton::clicked, this, [this, i] { fontSizeEdits[i]->setText(StepFontSize(fontSizeEdits[i]->text(), false)); });
    }
    Ok = new QPushButton(QStringLiteral("OK"), this);
    GiveDialogKeys(this, Ok);
    Cancel = new QPushButton(QStringLiteral("Отмена"), this);
    Help = new QPushButton(QStringLiteral("Помощь"), this);
    Ok->setObjectName(QStringLiteral("Ok"));
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Help->setObjectName(QStringLiteral("Комманда2"));
    // Enter is OK from a check box or a font size, and presses a button that has the focus; Escape is
    // "Отмена".
    Ok->setDefault(true);
    connect(Ok, &QPushButton::clicked, this, &MenuReqPrintParametersDialog::saveSettings);
    connect(Cancel, &QPushButton::clicked, this, &MenuReqPrintParametersDialog::cancel);
    ManualHelp::connectButton(Help, ManualChapters::MenuRequirement);

    optionChecks[0]->setChecked(SwitchValue(PrintSettingKeys::dub) != 0);
    m_compact = static_cast<int>(db::JetFunctions::leadingNumber(DbLookupValue(QStringLiteral("select * from INF;"),
                                                                               QStringLiteral("schab")).toString())) == 2;
    if (!m_compact) {
        for (int i = 1; i <= 4; ++i) {
            optionChecks[i]->setVisible(true);
            optionChecks[i]->setChecked(SwitchValue(*kSwitchKeys[static_cast<size_t>(i)]) != 0);
        }
    } else {
        for (int i = 1; i <= 3; ++i) {
            optionChecks[i]->setChecked(false);
            optionChecks[i]->setVisible(false);
        }
    }
    for (int i = 0; i < 3; ++i)
        fontSizeEdits[i]->setText(FontSizeText(*kSizeKeys[static_cast<size_t>(i)]));
    placeControls();
}

void MenuReqPrintParametersDialog::placeControls()
{
    // Laid out rather than placed: every caption stands whole at the font the desktop gives, and the
    // dialog is as large as its options need (smaller in the compact layout, which hides four boxes).
    auto* options = new QVBoxLayout(settingsFrame);
    for (QCheckBox* box : optionChecks)
        options->addWidget(box);
    auto* sizes = new QGridLayout;
    sizes->setColumnStretch(0, 1);
    for (int i = 0; i < 3; ++i) {
        sizes->addWidget(fontSizeLabels[i], i, 0);
        fontSizeEdits[i]->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00,00")) + 16);
        sizes->addWidget(fontSizeEdits[i], i, 1);
        auto* arrows = new QVBoxLayout;
        arrows->setSpacing(0);
        arrows->addWidget(fontUpButtons[i]);
        arrows->addWidget(fontDownButtons[i]);
        sizes->addLayout(arrows, i, 2);
    }
    options->addLayout(sizes);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {Ok, Cancel, Help})
        buttons->addWidget(b);
    auto* whole = new QVBoxLayout(this);
    whole->addWidget(settingsFrame);
    whole->addLayout(buttons);
    whole->setSizeConstraint(QLayout::SetFixedSize);
    whole->activate();
}

void MenuReqPrintParametersDialog::applyOptionRules(int index)
{
    if (index != 1)
        return;
    ParamBoxes boxes;
    for (size_t i = 0; i < 5; ++i) {
        boxes.checked[i] = optionChecks[i]->isChecked();
        boxes.enabled[i] = optionChecks[i]->isEnabled();
    }
    ApplyProductNamesRule(boxes);
    for (size_t i = 0; i < 5; ++i) {
        const QSignalBlocker block(optionChecks[i]);
        optionChecks[i]->setChecked(boxes.checked[i]);
        optionChecks[i]->setEnabled(boxes.enabled[i]);
    }
}

void MenuReqPrintParametersDialog::saveSettings()
{
    mtPrintParamsOk() = true;
    // The compact layout keeps the options it does not show as they are.
    for (int i = 0; i < 5; ++i)
        if (!m_compact || i == 0)
            SaveSwitch(*kSwitchKeys[static_cast<size_t>(i)], optionChecks[i]->isChecked());
    for (int i = 0; i < 3; ++i)
        SaveFontSize(*kSizeKeys[static_cast<size_t>(i)], fontSizeEdits[i]->text());
    accept();
}

void MenuReqPrintParametersDialog::cancel()
{
    mtPrintParamsOk() = false;
    reject();
}

bool ShowPrintParameters(QWidget* parent)
{
    mtPrintParamsOk() = false;
    MenuReqPrintParametersDialog dialog(parent);
    dialog.exec();
    return mtPrintParamsOk();
}

}  // namespace menureqprint
