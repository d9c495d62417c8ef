#include "menus/AnalysisParametersDialog.h"
#include "platform/controls/SaveKeys.h"

#include "data/common/AppState.h"
#include "logic/planning/AnalysisDayRange.h"
#include "logic/planning/AnalysisRows.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

AnalysisParametersDialog::AnalysisParametersDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Параметры"));
    allDaysCheck = new QCheckBox(QStringLiteral("Расчет по всем дням план-меню"), this);
    auto* rangeLabel = new QLabel(QStringLiteral("Выберите день и количество дней, с которого начать расчет:"), this);
    auto* dayLabel = new QLabel(QStringLiteral("День:"), this);
    startDayCombo = new ComboBoxControl(this, true);
    auto* countLabel = new QLabel(QStringLiteral("Количество:"), this);
    dayCountEdit = new QLineEdit(this);
    up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    GiveDialogKeys(this, ok);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);

    auto* grid = new QGridLayout;
    grid->addWidget(dayLabel, 0, 0);
    grid->addWidget(startDayCombo, 0, 1, 1, 3);
    grid->addWidget(countLabel, 1, 0);
    grid->addWidget(dayCountEdit, 1, 1);
    grid->addWidget(up, 1, 2);
    grid->addWidget(down, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(allDaysCheck);
    layout->addWidget(rangeLabel);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    m_rangeControls = {dayCountEdit, up, down, startDayCombo, countLabel, rangeLabel, dayLabel};

    connect(allDaysCheck, &QCheckBox::toggled, this, [this] { enableRangeControls(); });
    connect(startDayCombo, &QComboBox::currentIndexChanged, this, [this] { limitCountToStartDay(); });
    connect(up, &QToolButton::clicked, this, [this] { upClick(); });
    connect(down, &QToolButton::clicked, this, [this] { downClick(); });
    connect(ok, &QPushButton::clicked, this, [this] { saveRange(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        appState().dialogResult = 0;
        reject();
    });

    const long long typeMenuId = appState().currentTypeMenuId;
    AnalysisRangeSetting range;
    if (!ReadAnalysisRange(typeMenuId, range)) {
        Messages::warning(QStringLiteral("Что-то пошло не так, обратитесь в службу технической поддержки. "));
        return;
    }
    m_loaded = true;
    allDaysCheck->setChecked(range.allDays);
    enableRangeControls();
    try {
        auto days = currentDatabase()->openRecordset(
            QStringLiteral("select * from days where id_type_menu=? order by id"), db::RecordsetType::Snapshot,
            {typeMenuId});
        for (; !days->eof(); days->moveNext()) {
            startDayCombo->addItem(AnalysisCellText(days->value(QStringLiteral("dname"))));
            startDayCombo->setItemKey(startDayCombo->count() - 1, days->value(QStringLiteral("id")).toInt());
        }
    } catch (const std::exception&) {
    }
    m_dayCount = startDayCombo->count();
    if (range.startDayId <= 0 || !startDayCombo->selectKey(static_cast<int>(range.startDayId)))
        startDayCombo->setCurrentIndex(startDayCombo->count() > 0 ? 0 : -1);
    limitCountToStartDay();
    dayCountEdit->setText(range.dayCount > 0 && range.dayCount <= m_dayCount ? QString::number(range.dayCount) : QStringLiteral("1"));
}

void AnalysisParametersDialog::enableRangeControls()
{
    for (QWidget* w : m_rangeControls)
        w->setEnabled(!allDaysCheck->isChecked());
}

long long AnalysisParametersDialog::typedCount() const
{
    const std::optional<double> n = db::JetValue::textToNumber(QStringLiteral("0") + dayCountEdit->text().trimmed());
    return n && std::isfinite(*n) ? static_cast<long long>(db::JetValue::roundHalfEven(*n)) : 0;
}

void AnalysisParametersDialog::limitCountToStartDay()
{
    m_daysFromStart = std::max<long long>(1, m_dayCount - std::max(0, startDayCombo->currentIndex()));
    if (typedCount() > m_daysFromStart)
        dayCountEdit->setText(QStringLiteral("1"));
}

void AnalysisParametersDialog::upClick()
{
    const long long n = dayCountEdit->text().trimmed().isEmpty() ? 0 : typedCount();
    dayCountEdit->setText(QString::number(std::clamp<long long>(n + 1, 1, m_daysFromStart)));
}

void AnalysisParametersDialog::downClick()
{
    const long long n = typedCount();
    dayCountEdit->setText(QString::number(std::clamp<long long>(n - 1, 1, m_daysFromStart)));
}

void AnalysisParametersDialog::saveRange()
{
    AnalysisRangeSetting range;
    range.allDays = allDaysCheck->isChecked();
    if (!range.allDays) {
        long long start = 1;
        if (startDayCombo->currentIndex() >= 0)
            start = startDayCombo->itemKey(startDayCombo->currentIndex());
        range.startDayId = start;
        // The count stays within the days that follow the start day.
        range.dayCount = std::clamp<long long>(typedCount(), 1, m_daysFromStart);
    }
    if (!SaveAnalysisRange(appState().currentTypeMenuId, range))
        return;
    appState().dialogResult = -1;
    accept();
}
