#include "cards/ProductEditor.h"
#include "data/common/ManualChapters.h"
#include "data/common/StoredWindowNames.h"
#include "platform/core/ManualHelp.h"

#include "logic/cards/CardLayout.h"
#include "cards/CompositionPanel.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "nutrition/NutritionState.h"
#include "platform/core/Messages.h"
#include "platform/core/StatusReporter.h"
#include "platform/core/Twips.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/controls/ComboBoxControl.h"
#include "logic/records/FieldInputRules.h"
#include "dialogs/FieldPanel.h"
#include "dialogs/RecordDialogEntry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

QString title() { return kindWindowTitle(KindProduct); }

}  // namespace

ProductEditor::ProductEditor(QWidget* parent)
    : CardEditorBase(parent)
{
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    AppState& s = appState();
    m_state.productId = s.productDialogProductId;
    m_state.copyMark = s.copyRecord;
    s.copyRecord = false;
    setWindowTitle(m_state.productId == 0 || m_state.copyMark
                       ? title() + QStringLiteral(": Новый продукт")
                       : title() + QStringLiteral(": ") + ProductCaptionName(m_state.productId));
    m_loading = true;
    s.dialogResult = 0;
    m_changed = m_state.copyMark;
    std::unique_ptr<db::Recordset> record;
    if (m_state.productId >= 1 && currentDatabase()) {
        try {
            record = currentDatabase()->openRecordset(QStringLiteral("SELECT * FROM products WHERE id=?;"),
                                                      db::RecordsetType::Dynaset, {m_state.productId});

        } catch (const std::exception&) {
        }
        if (!record || record->eof()) {
            Messages::warning(QStringLiteral("Не найдена ") +
                              (m_state.copyMark ? QStringLiteral("копируемая") : QStringLiteral("редактируемая")) +
                              QStringLiteral(" запись. Обновите окно (F5), выделите другую строку."));
            m_loaded = false;
            return;
        }
    }
    m_panel = new FieldPanel(this);
    m_panel->setObjectName(QStringLiteral("Frame1"));
    const FieldDescriptors fields = ProductGeneralFields(MainCurrencyShortName());
    buildFieldPanel(fields, 12);
    QList<int> zeroFields;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].controlType == FieldText && fields[i].numberFormat > 0)
            zeroFields << i;
    loadFieldValues(record.get(), product_field::Group, s.productDialogFilterId, {}, zeroFields);
    connect(m_panel, &FieldPanel::fieldEntered, this, [this](int i) {
        if (i == product_field::Vat)
            offerVatRate(i);
    });

    m_entries = BuildCompositionEntries(true);
    m_composition = new CompositionPanel(QStringLiteral("Химический состав на 100 г:"),
                                         composition_layout::ProductRowsPerPage, this);
    m_composition->setObjectName(QStringLiteral("Frame3"));
    m_composition->build(m_entries, QString());
    m_composition->setTexts(LoadProductComposition(m_state.productId, m_entries), true);
    for (int i = 0; i < m_composition->count(); ++i)
        watchKeys(m_composition->box(i));
    connect(m_composition, &CompositionPanel::boxEdited, this, [this](int i) {
        if (!m_loading && m_composition->text(i) != m_composition->tag(i))
            MarkChanged();
    });
    connect(m_composition, &CompositionPanel::boxLeft, this, [this](int i) { compositionBoxLeft(m_composition, i); });
    connect(m_composition, &CompositionPanel::enterPressed, this, [this](int i) { FocusNextField(i, 1); });

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("Ok"));
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("Cancel"));
    m_help = new QPushButton(QStringLiteral("Помощь"), this);
    m_help->setObjectName(QStringLiteral("Комманда2"));
    for (QPushButton* b : {m_ok, m_cancel, m_help})
        b->setAutoDefault(false);
    // "Отмена" and "Помощь" take no focus from a click: a value a field would refuse is not checked on
    // the way to them, so cancelling never has to get past a refusal.
    m_cancel->setFocusPolicy(Qt::TabFocus);
    m_help->setFocusPolicy(Qt::TabFocus);
    connect(m_ok, &QPushButton::clicked, this, [this] { saveAndClose(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeWindow(); });
    ManualHelp::connectButton(m_help, ManualChapters::Reference);

    m_loading = false;
    takePendingLosses();
    ComboBoxControl* group = m_panel->combo(product_field::Group);
    if (group && group->currentText().isEmpty())
        group->setFocus();
    else if (QWidget* name = m_panel->control(product_field::Name))
        name->setFocus();
    applyLayout();
}

void ProductEditor::applyLayout()
{
    const FieldPanelGeometry& g = m_panel->geometry();
    const int rowsUsed = g.firstColumnRows > 0 ? g.firstColumnRows : g.lastRow;
    const int okWidth = Twips::fromPixelsX(m_ok->sizeHint().width());
    const int cancelWidth = Twips::fromPixelsX(m_cancel->sizeHint().width());
    const int helpWidth = Twips::fromPixelsX(m_help->sizeHint().width());
    const ProductEditorLayout l = ComputeProductEditorLayout(g.frameWidth, rowsUsed, m_composition->paged(),
                                                             m_composition->rowsOnPage(), okWidth, cancelWidth, helpWidth);
    Twips::place(m_panel, l.generalFrame);
    Twips::place(m_composition, l.compositionFrame);
    const int buttonHeight = Twips::fromPixelsY(m_ok->sizeHint().height());
    Twips::place(m_ok, QRect(l.okLeft, l.buttonTop, okWidth, buttonHeight));
    Twips::place(m_cancel, QRect(l.cancelLeft, l.buttonTop, cancelWidth, buttonHeight));
    Twips::place(m_help, QRect(l.helpLeft, l.buttonTop, helpWidth, buttonHeight));
    const QSize size(Twips::toPixelsX(l.windowWidth), Twips::toPixelsY(l.windowHeight - 360));
    setFixedSize(size);
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.topLeft() + CentredOrigin(r.width(), r.height(), size.width(), size.height()));
    }
}

void ProductEditor::takePendingLosses()
{
    StatusReporter::current().setStatusText(QString());
    QList<double>& pending = nutritionState().lossFieldList;
    if (pending.isEmpty())
        return;
    m_loading = true;
    for (int i = 0; i < pending.size() && i < m_composition->count(); ++i)
        m_composition->setText(i, NumberText(pending[i]));
    pending.clear();
    m_loading = false;
}

void ProductEditor::offerVatRate(int field)
{
    if (DbLookupValue(QStringLiteral("select * from INF;"), QStringLiteral("NDS")).toLongLong() == 0)
        return;
    const QString text = m_panel->text(field).trimmed();
    if (text != QLatin1String("0") && !text.isEmpty())
        return;
    const QVariant rate = DbLookupValue(QStringLiteral("select * from INF;"), QStringLiteral("NDS_PR"));
    m_panel->setText(field, rate.toDouble() == 0 ? QStringLiteral("0") : NumberText(rate.toDouble()));
    if (QLineEdit* e = m_panel->lineEdit(field))
        e->selectAll();
}

bool ProductEditor::saveAndClose()
{
    m_state.changed = m_changed;
    ProductFormValues form{m_panel->descriptors(), panelValues(), m_entries, m_composition->texts()};
    const ProductSaveResult result = SaveProduct(m_state, form);
    if (!result.saved) {
        if (result.compositionAtFault)
            m_composition->focusBox(result.index);
        else if (QWidget* w = m_panel->control(result.index))
            w->setFocus();
        else
            MarkChanged();   // the database refused: the mark stays, so closing asks again
        return false;
    }
    OfferFoodNorms(m_state.productId);
    m_changed = false;
    if (windowTitle().endsWith(QLatin1Char('*')))
        setWindowTitle(windowTitle().chopped(2));
    appState().productDialogProductId = m_state.productId;
    m_closeDecided = true;
    done(QDialog::Accepted);
    return true;
}

bool ProductEditor::closeWindow()
{
    AppState& s = appState();
    s.productDialogProductId = m_state.productId;
    if (windowTitle().endsWith(QLatin1Char('*'))) {
        const MsgAnswer answer = Messages::askSaveBeforeClosing();
        if (answer == MsgAnswer::Yes)
            return saveAndClose();
        if (answer != MsgAnswer::No)
            return false;
    }
    m_closeDecided = true;
    done(QDialog::Rejected);
    return true;
}

void ProductEditor::FocusNextField(int index, int area)
{
    if (area == 0)
        return CardEditorBase::FocusNextField(index, area);
    if (index + 1 >= m_composition->count())
        m_ok->setFocus();
    else
        m_composition->focusBox(index + 1);
}

void ProductEditor::ctrlEnter() { saveAndClose(); }

void ProductEditor::reject()
{
    if (m_closeDecided || !m_loaded)
        return QDialog::reject();
    closeWindow();
}

void ProductEditor::closeEvent(QCloseEvent* event)
{
    if (m_closeDecided || !m_loaded) {
        event->accept();
        return;
    }
    event->ignore();
    closeWindow();
}
