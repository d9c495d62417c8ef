#include "menus/AnalysisParametersDialog.h"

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
    Check1 = new QCheckBox(QStringLiteral("Расчет по всем дням план-меню"), this);
    auto* label2 = new QLabel(QStringLiteral("Выберите день и количество дней, с которого начать расчет:"), this);
    auto* label3 = new QLabel(QStringLiteral("День:"), this);
    Combo1 = new ComboBoxControl(this, true);
    auto* label1 = new QLabel(QStringLiteral("Количество:"), this);
    Txt = new QLineEdit(this);
    up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);

    auto* grid = new QGridLayout;
    grid->addWidget(label3, 0, 0);
    grid->addWidget(Combo1, 0, 1, 1, 3);
    grid->addWidget(label1, 1, 0);
    grid->addWidget(Txt, 1, 1);
    grid->addWidget(up, 1, 2);
    grid->addWidget(down, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Check1);
    layout->addWidget(label2);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    m_rangeControls = {Txt, up, down, Combo1, label1, label2, label3};

    connect(Check1, &QCheckBox::toggled, this, [this] { Check1_Click(); });
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Combo1_Click(); });
    connect(up, &QToolButton::clicked, this, [this] { upClick(); });
    connect(down, &QToolButton::clicked, this, [this] { downClick(); });
    connect(ok, &QPushButton::clicked, this, [this] { Ok_Click(); });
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
    Check1->setChecked(range.allDays);
    Check1_Click();
    try {
        auto days = currentDatabase()->openRecordset(
            QStringLiteral("select * from days where id_type_menu=? order by id"), db::RecordsetType::Snapshot,
            {typeMenuId});
        for (; !days->eof(); days->moveNext()) {
            Combo1->addItem(AnalysisCellText(days->value(QStringLiteral("dname"))));
            Combo1->setItemKey(Combo1->count() - 1, days->value(QStringLiteral("id")).toInt());
        }
    } catch (const std::exception&) {
    }
    m_dayCount = Combo1->count();
    if (range.startDayId <= 0 || !Combo1->selectKey(static_cast<int>(range.startDayId)))
        Combo1->setCurrentIndex(Combo1->count() > 0 ? 0 : -1);
    Combo1_Click();
    Txt->setText(range.dayCount > 0 && range.dayCount <= m_dayCount ? QString::number(range.dayCount) : QStringLiteral("1"));
}

void AnalysisParametersDialog::Check1_Click()
{
    for (QWidget* w : m_rangeControls)
        w->setEnabled(!Check1->isChecked());
}

long long AnalysisParametersDialog::typedCount() const
{
    const std::optional<double> n = db::JetValue::textToNumber(QStringLiteral("0") + Txt->text().trimmed());
    return n && std::isfinite(*n) ? static_cast<long long>(db::JetValue::roundHalfEven(*n)) : 0;
}

void AnalysisParametersDialog::Combo1_Click()
{
    m_daysFromStart = std::max<long long>(1, m_dayCount - std::max(0, Combo1->currentIndex()));
    if (typedCount() > m_daysFromStart)
        Txt->setText(QStringLiteral("1"));
}

void AnalysisParametersDialog::upClick()
{
    const long long n = Txt->text().trimmed().isEmpty() ? 0 : typedCount();
    Txt->setText(QString::number(std::clamp<long long>(n + 1, 1, m_daysFromStart)));
}

void AnalysisParametersDialog::downClick()
{
    const long long n = typedCount();
    Txt->setText(QString::number(std::clamp<long long>(n - 1, 1, m_daysFromStart)));
}

void AnalysisParametersDialog::Ok_Click()
{
    AnalysisRangeSetting range;
    range.allDays = Check1->isChecked();
    if (!range.allDays) {
        long long start = 1;
        if (Combo1->currentIndex() >= 0)
            start = Combo1->itemKey(Combo1->currentIndex());
        range.startDayId = start;
        // The count stays within the days that follow the start day.
        range.dayCount = std::clamp<long long>(typedCount(), 1, m_daysFromStart);
    }
    if (!SaveAnalysisRange(appState().currentTypeMenuId, range))
        return;
    appState().dialogResult = -1;
    accept();
}
