#include "dialogs/OptionListDialog.h"
#include "platform/controls/SaveKeys.h"
#include "data/common/ManualChapters.h"
#include "platform/core/ManualHelp.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/InstitutionParts.h"
#include "data/common/MainWindowHost.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "platform/core/Twips.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int kOptionsPerPage = 9;
constexpr int kBoxesPerColumn = 15;

// A stored index of a collection list: a number within the range, else the first entry.
int storedPick(const char* field, int highest)
{
    bool ok = false;
    const long long value = DbLookupValue(QStringLiteral("select * from inf"), QString::fromLatin1(field)).toString().toLongLong(&ok);
    return ok && value >= 0 && value <= highest ? static_cast<int>(value) : 0;
}

Qt::CheckState stateOf(QChar c)
{
    if (c == QLatin1Char('1'))
        return Qt::Checked;
    if (c == QLatin1Char('2'))
        return Qt::PartiallyChecked;
    return Qt::Unchecked;
}

}  // namespace

OptionListDialog::OptionListDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Печатная форма"));
    // The entries of a page stand in a grid in each frame; the frames, their page buttons and the dialog's
    // buttons in the dialog's grid, so that every caption gets its room at the user's font.
    firstFrame = new QGroupBox(QStringLiteral("Выберите графы для печати"), this);
    new QGridLayout(firstFrame);
    secondFrame = new QGroupBox(QStringLiteral("Выберите графы для печати"), this);
    new QGridLayout(secondFrame);
    secondFrame->hide();
    // An organisation of one part declines the other's collection: its file then holds that part only.
    PartNotHeld[0] = new QRadioButton(QStringLiteral("В организации нет детского сада"), firstFrame);
    PartNotHeld[1] = new QRadioButton(QStringLiteral("В организации нет школы"), secondFrame);
    for (QRadioButton* option : PartNotHeld)
        option->hide();
    columnChecks.append(new QCheckBox(QStringLiteral("Дата"), firstFrame));
    auto* grid = new QGridLayout(this);
    grid->addWidget(firstFrame, 0, 0);
    grid->addWidget(secondFrame, 0, 1);
    for (int i = 0; i < 2; ++i) {
        firstPageButtons[i] = new QPushButton(i == 0 ? QStringLiteral("<") : QStringLiteral(">"), this);
        secondPageButtons[i] = new QPushButton(i == 0 ? QStringLiteral("<") : QStringLiteral(">"), this);
        for (QPushButton* b : {firstPageButtons[i], secondPageButtons[i]}) {
            b->setAutoDefault(false);
            b->setFixedWidth(Twips::toPixelsX(375));
        }
        connect(firstPageButtons[i], &QPushButton::clicked, this, [this, i] { turnFirstPage(i); });
        connect(secondPageButtons[i], &QPushButton::clicked, this, [this, i] { turnSecondPage(i); });
    }
    for (int frame = 0; frame < 2; ++frame) {
        auto* pages = new QHBoxLayout;
        pages->addWidget(frame == 0 ? firstPageButtons[0] : secondPageButtons[0]);
        pages->addStretch(1);
        pages->addWidget(frame == 0 ? firstPageButtons[1] : secondPageButtons[1]);
        grid->addLayout(pages, 1, frame);
    }
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    GiveDialogKeys(this, OKButton);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    helpButton = new QPushButton(QStringLiteral("Помощь"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(helpButton);
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setRowStretch(0, 1);
    connect(OKButton, &QPushButton::clicked, this, [this] { keepChoice(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    connect(helpButton, &QPushButton::clicked, this, [this] { openHelp(); });
}

OptionListDialog::~OptionListDialog() = default;

void OptionListDialog::univers(const QVariantList& sc, const QVariantList& sC1, const QString& settingKey, int nper,
                        const QString& naim, int minus, bool rper)
{
    m_entryCaptions.clear();
    m_secondEntryCaptions.clear();
    auto second = [&](int index) { return index < sC1.size() ? sC1[index] : QVariant(); };
    // Entries 1 .. upper bound − 1 − minus: the first and the last caption are never offered.
    const int last = static_cast<int>(sc.size()) - 3 - minus;
    for (int k = 0; k <= last; ++k) {
        const bool grouped = k == nper - 1;
        if (grouped && rper) {
            const QVariantList members = sc.value(nper).toList();
            const QVariantList secondMembers = second(nper).toList();
            for (int j = 0; j < members.size(); ++j) {
                m_entryCaptions.append(members[j].toString());
                m_secondEntryCaptions.append(secondMembers.value(j).toString());
            }
        } else if (grouped) {
            m_entryCaptions.append(naim);
            m_secondEntryCaptions.append(naim);
        } else {
            m_entryCaptions.append(sc.value(k + 1).toString());
            m_secondEntryCaptions.append(second(k + 1).toString());
        }
    }
    m_settingKey = settingKey;
}

void OptionListDialog::universDSSCH(const QStringList& kindergarten, const QStringList& school, const QString& settingKey)
{
    m_entryCaptions = kindergarten;
    m_secondEntryCaptions = school;
    m_settingKey = settingKey;
}

void OptionListDialog::showEvent(QShowEvent* event)
{
    if (!m_loaded) {
        m_loaded = true;
        loadOptions();
        fitToMode();
    }
    QDialog::showEvent(event);
}

void OptionListDialog::done(int result)
{
    // The next showing loads the lists again.
    m_loaded = false;
    QDialog::done(result);
}

void OptionListDialog::clearControls()
{
    for (int i = 1; i < columnChecks.size(); ++i)
        delete columnChecks[i];
    columnChecks = columnChecks.mid(0, 1);
    qDeleteAll(firstOptions);
    qDeleteAll(secondOptions);
    firstOptions.clear();
    secondOptions.clear();
}

void OptionListDialog::loadOptions()
{
    AppState& state = appState();
    state.dialogResult = 0;
    m_mode = state.dialogMode;
    // The collection and sample-data choices belong to the creation of a database.
    ManualHelp::setChapter(this, m_mode == DialogModeColumnChooser ? ManualChapters::Printing : ManualChapters::FirstDay);
    clearControls();
    if (m_mode == DialogModeSampleData || m_mode == DialogModeRecipeCollection)
        setWindowTitle(QStringLiteral("Создание файла"));
    if (m_mode == DialogModeSampleData)
        firstFrame->setTitle(QStringLiteral("Заполнить справочники демо-данными:"));
    if (m_mode == DialogModeRecipeCollection) {
        firstFrame->setTitle(QStringLiteral("Выберите сборник рецептур для ДС:"));
        secondFrame->setTitle(QStringLiteral("Выберите сборник рецептур для ШК:"));
        // The designed box "Дата" belongs to the column chooser only.
        columnChecks[0]->hide();
        loadOptions(firstOptions, firstFrame, m_entryCaptions, storedPick("vidsbornik", 5));
        loadOptions(secondOptions, secondFrame, m_secondEntryCaptions, storedPick("vidsbornikSCH", 1));
        for (int part = 0; part < 2; ++part) {
            QList<QRadioButton*>& options = part == 0 ? firstOptions : secondOptions;
            QGroupBox* frame = part == 0 ? firstFrame : secondFrame;
            // Below every page of the list; the only choice of a part with no collection to offer.
            static_cast<QGridLayout*>(frame->layout())->addWidget(PartNotHeld[part], static_cast<int>(options.size()) + 1, 0);
            PartNotHeld[part]->show();
            PartNotHeld[part]->setChecked(options.isEmpty());
        }
    } else {
        for (QRadioButton* option : PartNotHeld)
            option->hide();
        loadCheckBoxes();
    }
    m_entryCount = static_cast<int>(m_entryCaptions.size());
    m_secondEntryCount = static_cast<int>(m_secondEntryCaptions.size());
    m_pageIndex = 0;

    if (m_mode == DialogModeRecipeCollection) {
        const bool firstPages = m_entryCount >= kOptionsPerPage;
        const bool secondPages = m_secondEntryCount >= kOptionsPerPage;
        for (QPushButton* b : firstPageButtons)
            b->setVisible(firstPages);
        for (QPushButton* b : secondPageButtons)
            b->setVisible(secondPages);
    } else {
        for (QPushButton* b : firstPageButtons)
            b->show();
        for (QPushButton* b : secondPageButtons)
            b->hide();
    }
}

void OptionListDialog::loadOptions(QList<QRadioButton*>& buttons, QGroupBox* frame, const QStringList& captions, int pick)
{
    for (int i = 0; i < captions.size(); ++i) {
        auto* option = new QRadioButton(captions[i], frame);
        static_cast<QGridLayout*>(frame->layout())->addWidget(option, i, 0);
        option->setVisible(i < kOptionsPerPage);
        buttons.append(option);
    }
    // A stored index past the list selects nothing.
    if (pick < buttons.size())
        buttons[pick]->setChecked(true);
}

void OptionListDialog::loadCheckBoxes()
{
    const int n = static_cast<int>(m_entryCaptions.size());
    QString choice = GetSetting(QStringLiteral("User"), m_settingKey, QString(n, QLatin1Char('1')));
    if (choice.size() < n)
        choice = QString(n, QLatin1Char('1'));
    for (int i = 0; i < n; ++i) {
        QCheckBox* box = i == 0 ? columnChecks[0] : new QCheckBox(firstFrame);
        if (i > 0)
            columnChecks.append(box);
        box->setText(m_entryCaptions[i]);
        const Qt::CheckState state = stateOf(choice.at(i));
        box->setTristate(state == Qt::PartiallyChecked);
        box->setCheckState(state);
        box->show();
    }
    if (n == 0)
        columnChecks[0]->hide();
    placeCheckBoxes(0);
}

void OptionListDialog::placeCheckBoxes(int first)
{
    // Two columns of boxes from `first` on; the others wait hidden for their page.
    auto* grid = static_cast<QGridLayout*>(firstFrame->layout());
    for (QCheckBox* box : columnChecks)
        grid->removeWidget(box);
    for (int j = 0; j < columnChecks.size(); ++j) {
        const int p = j - first;
        const bool shown = j < m_entryCaptions.size() && p >= 0 && p < 2 * kBoxesPerColumn;
        if (shown) {
            const int column = p < kBoxesPerColumn ? 0 : 1;
            grid->addWidget(columnChecks[j], p - column * kBoxesPerColumn, column);
        }
        columnChecks[j]->setVisible(shown);
    }
    grid->activate();
}

void OptionListDialog::fitToMode()
{
    secondFrame->setVisible(m_mode == DialogModeRecipeCollection);
    layout()->activate();
    adjustSize();
}

void OptionListDialog::showOptionPage(QList<QRadioButton*>& buttons, int count)
{
    for (int j = 0; j < buttons.size(); ++j)
        buttons[j]->setVisible(j < count && j >= kOptionsPerPage * m_pageIndex && j < kOptionsPerPage * (m_pageIndex + 1));
}

void OptionListDialog::turnFirstPage(int index)
{
    const bool options = m_mode == DialogModeRecipeCollection;
    const int lastPage = options ? (m_entryCount - 1) / kOptionsPerPage : (m_entryCount - 1) / kBoxesPerColumn - 1;
    m_pageIndex = index == 0 ? std::max(m_pageIndex - 1, 0) : std::min(m_pageIndex + 1, lastPage);
    if (m_pageIndex < 0)
        return;
    if (options) {
        showOptionPage(firstOptions, m_entryCount);
        return;
    }
    placeCheckBoxes(kBoxesPerColumn * m_pageIndex);
}

void OptionListDialog::turnSecondPage(int index)
{
    if (m_mode != DialogModeRecipeCollection)
        return;
    const int lastPage = (m_secondEntryCount - 1) / kOptionsPerPage;
    m_pageIndex = index == 0 ? std::max(m_pageIndex - 1, 0) : std::min(m_pageIndex + 1, lastPage);
    showOptionPage(secondOptions, m_secondEntryCount);
}

QString OptionListDialog::choiceString() const
{
    QString choice;
    for (int i = 0; i < m_entryCaptions.size() && i < columnChecks.size(); ++i)
        choice += QString::number(static_cast<int>(columnChecks[i]->checkState() == Qt::Checked ? 1 : columnChecks[i]->checkState() == Qt::PartiallyChecked ? 2 : 0));
    return choice;
}

void OptionListDialog::writeCollectionChoice(const QList<QRadioButton*>& buttons, bool partHeld, const char* indexField, const char* nameField)
{
    db::Database* database = currentDatabase();
    if (!database)
        return;
    int chosen = -1;
    for (int i = 0; i < buttons.size() && chosen < 0; ++i)
        if (buttons[i]->isChecked())
            chosen = i;
    if (partHeld && chosen < 0)
        return;
    auto rs = database->openRecordset(QStringLiteral("select * from inf"));
    if (!rs->eof()) {
        rs->edit();
        if (partHeld)
            rs->setValue(QString::fromLatin1(indexField), chosen);
        rs->setValue(QString::fromLatin1(nameField), partHeld ? buttons[chosen]->text() : kPartNotHeldCollection);
        rs->update();
    }
    CloseRecordset(rs);
}

void OptionListDialog::keepChoice()
{
    try {
        if (m_mode == DialogModeRecipeCollection) {
            if (PartNotHeld[0]->isChecked() && PartNotHeld[1]->isChecked()) {
                Messages::warning(QStringLiteral("Выберите сборник рецептур для детского сада или для школы: в организации должен "
                                                 "быть хотя бы один из них."));
                return;
            }
            writeCollectionChoice(firstOptions, !PartNotHeld[0]->isChecked(), "vidsbornik", "nazvSbornik");
            writeCollectionChoice(secondOptions, !PartNotHeld[1]->isChecked(), "vidsbornikSCH", "nazvSbornikSCH");
        } else {
            if (m_mode == DialogModeSampleData && currentDatabase()) {
                int lastTicked = -1;
                for (int i = 0; i < m_entryCaptions.size() && i < columnChecks.size(); ++i)
                    if (columnChecks[i]->checkState() != Qt::Unchecked)
                        lastTicked = i;
                if (lastTicked >= 0)
                    currentDatabase()->execute(QStringLiteral("UPDATE inf SET vidsbornik = ?"), {lastTicked});

            }
            SaveSetting(QStringLiteral("User"), m_settingKey, choiceString());
        }
    } catch (const std::exception&) {
        // A failing write is passed over: the dialog still closes with OK.
    }
    appState().dialogResult = 1;
    accept();
}

void OptionListDialog::cancel()
{
    appState().dialogResult = 0;
    reject();
}

void OptionListDialog::openHelp()
{
    ManualHelp::open(ManualHelp::chapterOf(this));
}
