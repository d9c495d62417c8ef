/*
 * Asks for a period and six kinds of documents and keeps the answers in the "Settings" section
 * between runs. The constructor builds the controls and then fills them from the stored texts,
 * with today's date and checked boxes as defaults. Ok writes the same keys back and sets the
 * shared appState().dialogResult to 1, while the cancel button goes straight to reject and writes
 * nothing. ExportStoreDocumentsCommand clears dialogResult before exec() and reads the controls
 * afterwards, so the dialog object has to outlive that reading.
 */
#include "exchange/import/Export1cDialog.h"
#include "platform/controls/SaveKeys.h"
#include "data/common/ManualChapters.h"
#include "platform/core/ManualHelp.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/controls/TypedDate.h"
#include "platform/core/Settings.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// The index counts from 0 and is part of the stored key: box 4 is kept under "Ch1(4)". Reordering
// the boxes would give them one another's saved states.
QString kindKey(int index)
{
    return QStringLiteral("Ch1(%1)").arg(index);
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

Export1cDialog::Export1cDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Параметры экспорта в 1С"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading(QStringLiteral("Выберите период:"), this));
    auto* period = new QFormLayout;
    m_start = new QDateEdit(this);
    m_end = new QDateEdit(this);
    for (QDateEdit* edit : {m_start, m_end}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(kDateFormat);
        GuardTypedDates(edit);
    }
    period->addRow(QStringLiteral("С:"), m_start);
    period->addRow(QStringLiteral("По:"), m_end);
    layout->addLayout(period);
    layout->addWidget(heading(QStringLiteral("Выберите виды документов:"), this));
    // The position here is the index used by kind(), by kindKey() and by the test for 4 below, so
    // a caption cannot be moved alone.
    const QString captions[6] = {QStringLiteral("Приход"), QStringLiteral("Расход"), QStringLiteral("Списание"),
                                 QStringLiteral("Заказ"), QStringLiteral("Меню-требование"),
                                 QStringLiteral("Остатки на начало периода")};
    for (int i = 0; i < 6; ++i) {
        m_kinds[size_t(i)] = new QCheckBox(captions[i], this);
        layout->addWidget(m_kinds[size_t(i)]);
    }
    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    GiveDialogKeys(this, m_ok);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    auto* help = new QPushButton(QStringLiteral("Помощь"), this);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &Export1cDialog::Ok);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    ManualHelp::connectButton(help, ManualChapters::Import);

    const bool storeAccounting = StoreAccountingOn();
    for (auto [edit, key] : {std::pair{m_start, QStringLiteral("PeriodS")}, std::pair{m_end, QStringLiteral("PeriodPo")}}) {
        const QString text = GetSetting(QStringLiteral("Settings"), key);
        // Today's date stays when the setting is blank or does not parse as dd.MM.yyyy.
        edit->setDate(QDate::currentDate());
        if (!text.trimmed().isEmpty()) {
            const QDate stored = QDate::fromString(text.trimmed(), kDateFormat);
            if (stored.isValid())
                edit->setDate(stored);
        }
    }
    for (int i = 0; i < 6; ++i) {
        QCheckBox* box = m_kinds[size_t(i)];
        box->setChecked(true);
        bool ok = false;
        // A blank or non-numeric setting fails toInt and leaves the box checked; "0" clears it and
        // other numbers check it.
        const int stored = GetSetting(QStringLiteral("Settings"), kindKey(i)).trimmed().toInt(&ok);
        if (ok)
            box->setChecked(stored != 0);
        // Without store accounting just "Меню-требование" (index 4) stays usable; Ok then saves
        // "0" for the disabled boxes.
        if (!storeAccounting && i != 4) {
            box->setChecked(false);
            box->setEnabled(false);
        }
    }
}

// The order of the two dates is not tested here; ExportStoreDocumentsCommand does that after the
// dialog closes.
void Export1cDialog::Ok()
{
    appState().dialogResult = 1;
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("PeriodS"), m_start->date().toString(kDateFormat));
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("PeriodPo"), m_end->date().toString(kDateFormat));
    for (int i = 0; i < 6; ++i)
        SaveSetting(QStringLiteral("Settings"), kindKey(i), m_kinds[size_t(i)]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    WriteLog(QStringLiteral("Экспорт в 1С"));
    accept();
}
