#include "printing/menureq/FrmParamMT.h"
#include "data/common/ManualChapters.h"
#include "platform/core/ManualHelp.h"

#include "data/common/DbAccess.h"
#include "data/common/MainWindowHost.h"
#include "platform/core/Twips.h"
#include "platform/db/JetFunctions.h"
#include "logic/forms/menureq/MenuReqPrintSettings.h"

#include <QAction>
#include <algorithm>
#include <QCheckBox>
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

FrmParamMT::FrmParamMT(QWidget* parent) : QDialog(parent)
{
    mtPrintParamsOk() = false;
    setWindowTitle(QStringLiteral("Параметры печати меню-требования"));
    setObjectName(QStringLiteral("FrmParamMT"));
    Frame1 = new QGroupBox(QStringLiteral("Настройки"), this);
    const std::array<QString, 5> captions{QStringLiteral("Дублировать шапку таблицы на каждой странице"),
                                          QStringLiteral("Выводить название продуктов в шапке таблицы"),
                                          QStringLiteral("Группировать по блюдам, затем по типам довольствующихся"),
                                          QStringLiteral("Минимизировать графы"), QStringLiteral("Сортировать продукты по шифру")};
    for (int i = 0; i < 5; ++i) {
        Check1[i] = new QCheckBox(captions[i], Frame1);
        Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        connect(Check1[i], &QCheckBox::toggled, this, [this, i] { Check1_Click(i); });
    }
    Check1[4]->setVisible(false);
    const std::array<QString, 3> labels{QStringLiteral("Общий размер шрифта"),
                                        QStringLiteral("Размер шрифта количества продукта на все порции"),
                                        QStringLiteral("Размер шрифта итогового количества на все блюда")};
    for (int i = 0; i < 3; ++i) {
        Label1[i] = new QLabel(labels[i], Frame1);
        Label1[i]->setWordWrap(true);
        Text1[i] = new QLineEdit(Frame1);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        UpDn1Up[i] = new QToolButton(Frame1);
        UpDn1Up[i]->setArrowType(Qt::UpArrow);
        UpDn1Up[i]->setObjectName(QStringLiteral("UpDn1Up_%1").arg(i));
        UpDn1Down[i] = new QToolButton(Frame1);
        UpDn1Down[i]->setArrowType(Qt::DownArrow);
        UpDn1Down[i]->setObjectName(QStringLiteral("UpDn1Down_%1").arg(i));
        connect(UpDn1Up[i], &QToolButton::clicked, this, [this, i] { Text1[i]->setText(StepFontSize(Text1[i]->text(), true)); });
        connect(UpDn1Down[i], &QToolButton::clicked, this, [this, i] { Text1[i]->setText(StepFontSize(Text1[i]->text(), false)); });
    }
    Ok = new QPushButton(QStringLiteral("OK"), this);
    Cancel = new QPushButton(QStringLiteral("Отмена"), this);
    Help = new QPushButton(QStringLiteral("Помощь"), this);
    Ok->setObjectName(QStringLiteral("Ok"));
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Help->setObjectName(QStringLiteral("Комманда2"));
    connect(Ok, &QPushButton::clicked, this, &FrmParamMT::Ok_Click);
    connect(Cancel, &QPushButton::clicked, this, &FrmParamMT::Cancel_Click);
    ManualHelp::connectButton(Help, ManualChapters::MenuRequirement);

    Check1[0]->setChecked(SwitchValue(PrintSettingKeys::dub) != 0);
    m_compact = static_cast<int>(db::JetFunctions::leadingNumber(DbLookupValue(QStringLiteral("select * from INF;"),
                                                                               QStringLiteral("schab")).toString())) == 2;
    if (!m_compact) {
        for (int i = 1; i <= 4; ++i) {
            Check1[i]->setVisible(true);
            Check1[i]->setChecked(SwitchValue(*kSwitchKeys[static_cast<size_t>(i)]) != 0);
        }
    } else {
        for (int i = 1; i <= 3; ++i) {
            Check1[i]->setChecked(false);
            Check1[i]->setVisible(false);
        }
    }
    for (int i = 0; i < 3; ++i)
        Text1[i]->setText(FontSizeText(*kSizeKeys[static_cast<size_t>(i)]));
    placeControls();
}

void FrmParamMT::placeControls()
{
    auto place = [](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(Twips::toPixelsX(left), Twips::toPixelsY(top), Twips::toPixelsX(width), Twips::toPixelsY(height));
    };
    const std::array<int, 5> boxTops{240, 600, 960, 1440, 1800};
    for (int i = 0; i < 5; ++i)
        place(Check1[i], 120, boxTops[i], 4695, 375);
    const std::array<int, 3> rowTops = m_compact ? std::array<int, 3>{720, 1200, 1680} : std::array<int, 3>{2160, 2520, 3120};
    for (int i = 0; i < 3; ++i) {
        place(Label1[i], 120, rowTops[i], 3495, i == 0 ? 255 : 495);
        place(Text1[i], 3720, rowTops[i], 615, 285);
        place(UpDn1Up[i], 4320, rowTops[i], 255, 143);
        place(UpDn1Down[i], 4320, rowTops[i] + 143, 255, 142);
    }
    place(Frame1, 120, 120, 4935, m_compact ? 2295 : 3855);
    const int buttonsTop = m_compact ? 2520 : 4080;
    place(Ok, 1200, buttonsTop, 1215, 315);
    place(Cancel, 2520, buttonsTop, 1215, 315);
    place(Help, 3840, buttonsTop, 1215, 315);
    setFixedSize(Twips::toPixelsX(5175), Twips::toPixelsY(m_compact ? 3435 : 5025) - Twips::toPixelsY(400));
}

void FrmParamMT::Check1_Click(int index)
{
    if (index != 1)
        return;
    ParamBoxes boxes;
    for (size_t i = 0; i < 5; ++i) {
        boxes.checked[i] = Check1[i]->isChecked();
        boxes.enabled[i] = Check1[i]->isEnabled();
    }
    ApplyProductNamesRule(boxes);
    for (size_t i = 0; i < 5; ++i) {
        const QSignalBlocker block(Check1[i]);
        Check1[i]->setChecked(boxes.checked[i]);
        Check1[i]->setEnabled(boxes.enabled[i]);
    }
}

void FrmParamMT::Ok_Click()
{
    mtPrintParamsOk() = true;
    // The compact layout keeps the options it does not show as they are.
    for (int i = 0; i < 5; ++i)
        if (!m_compact || i == 0)
            SaveSwitch(*kSwitchKeys[static_cast<size_t>(i)], Check1[i]->isChecked());
    for (int i = 0; i < 3; ++i)
        SaveFontSize(*kSizeKeys[static_cast<size_t>(i)], Text1[i]->text());
    accept();
}

void FrmParamMT::Cancel_Click()
{
    mtPrintParamsOk() = false;
    reject();
}

bool ShowPrintParameters(QWidget* parent)
{
    mtPrintParamsOk() = false;
    FrmParamMT dialog(parent);
    dialog.exec();
    return mtPrintParamsOk();
}

}  // namespace menureqprint
