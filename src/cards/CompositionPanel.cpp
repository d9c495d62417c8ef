#include "cards/CompositionPanel.h"

#include "logic/cards/CardLayout.h"
#include "logic/cards/CardNumbers.h"
#include "platform/core/Twips.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include "platform/controls/ControlNames.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const char* const TagProperty = "compositionTag";
}  // namespace

bool TidyCompositionText(QString& text, bool emptyAllowed)
{
    if (text.isEmpty() && emptyAllowed)
        return true;
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    double v = 0;
    return ReadDecimal(text, v);
}

QString NumberRefusalMessage()
{
    return QStringLiteral("Введите целое или дробное число. Здесь можно вводить только цифры, а целая часть от дробной "
                          "отделяется запятой!");
}

CompositionPanel::CompositionPanel(const QString& title, int rowsPerPage, QWidget* parent)
    : QGroupBox(title, parent)
    , m_rowsPerPage(rowsPerPage)
{
    m_back = new QPushButton(QStringLiteral("<"), this);
    m_forward = new QPushButton(QStringLiteral(">"), this);
    m_back->setObjectName(QStringLiteral("Cmd0"));
    m_forward->setObjectName(QStringLiteral("Cmd1"));
    // Each panel's page buttons by its own caption: a card has two panels of pages.
    const QString of = QStringLiteral(": ") + ControlNames::plainLabel(title);
    m_back->setAccessibleName(QStringLiteral("Предыдущая страница") + of);
    m_forward->setAccessibleName(QStringLiteral("Следующая страница") + of);
    m_back->setAutoDefault(false);
    m_forward->setAutoDefault(false);
    m_back->hide();
    m_forward->hide();
    connect(m_back, &QPushButton::clicked, this, [this] { turnPage(false); });
    connect(m_forward, &QPushButton::clicked, this, [this] { turnPage(true); });
}

void CompositionPanel::build(const CompositionEntries& entries, const QString& vitaminSuffix)
{
    for (int i = 0; i < entries.size(); ++i) {
        const CompositionPlace at = PlaceCompositionEntry(i, m_rowsPerPage);
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("TextH%1").arg(i));
        Twips::place(box, at.box);
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this, i] { emit boxEdited(i); });
        auto* label = new QLabel(entries[i].caption + (entries[i].isVitamin() ? vitaminSuffix : QString()), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QRect labelRect = at.label;
        // A caption wider than its label takes two lines.
        if (Twips::fromPixelsX(label->fontMetrics().horizontalAdvance(label->text())) > labelRect.width()) {
            labelRect.adjust(0, -120, 0, 180 - 0);
            labelRect.setHeight(435);
            label->setWordWrap(true);
        }
        Twips::place(label, labelRect);
        label->setBuddy(box);
        const QString caption = ControlNames::plainLabel(label->text());
        box->setAccessibleName(m_namePattern.isEmpty() || caption.isEmpty() ? caption
                                                                            : m_namePattern.arg(caption.at(0).toLower() + caption.mid(1)));
        m_boxes.push_back(box);
        m_labels.push_back(label);
    }
    if (paged()) {
        Twips::place(m_back, PageBackButton(m_rowsPerPage));
        Twips::place(m_forward, PageForwardButton(m_rowsPerPage));
        m_back->show();
        m_forward->show();
        // Tab goes through the boxes first, then to the page buttons under them.
        if (!m_boxes.isEmpty()) {
            setTabOrder(m_boxes.back(), m_back);
            setTabOrder(m_back, m_forward);
        }
    }
    showPage(0);
}

int CompositionPanel::boxOf(const QObject* w) const
{
    for (int i = 0; i < m_boxes.size(); ++i)
        if (m_boxes[i] == w)
            return i;
    return -1;
}

QString CompositionPanel::text(int i) const { return m_boxes.value(i) ? m_boxes[i]->text() : QString(); }

void CompositionPanel::setText(int i, const QString& text)
{
    if (QLineEdit* b = m_boxes.value(i))
        b->setText(text);
}

QString CompositionPanel::tag(int i) const
{
    return m_boxes.value(i) ? m_boxes[i]->property(TagProperty).toString() : QString();
}

void CompositionPanel::setTexts(const QStringList& texts, bool asLoaded)
{
    for (int i = 0; i < m_boxes.size() && i < texts.size(); ++i) {
        m_boxes[i]->setText(texts[i]);
        if (asLoaded)
            m_boxes[i]->setProperty(TagProperty, texts[i]);
    }
}

QStringList CompositionPanel::texts() const
{
    QStringList out;
    for (const QLineEdit* b : m_boxes)
        out << b->text();
    return out;
}

int CompositionPanel::rowsOnPage() const { return CompositionRowsOnPage(m_boxes.size(), m_rowsPerPage); }

void CompositionPanel::turnPage(bool forward)
{
    showPage(TurnCompositionPage(m_page, forward, m_boxes.size(), m_rowsPerPage));
}

void CompositionPanel::showPage(int page)
{
    m_page = page;
    const auto [first, last] = CompositionPageRange(page, m_boxes.size(), m_rowsPerPage);
    for (int i = 0; i < m_boxes.size(); ++i) {
        const bool on = i >= first && i <= last;
        m_boxes[i]->setVisible(on);
        m_labels[i]->setVisible(on);
    }
}

void CompositionPanel::focusBox(int i)
{
    if (i < 0 || i >= m_boxes.size())
        return;
    if (m_boxes[i]->isHidden())
        showPage(i / m_rowsPerPage);
    m_boxes[i]->setFocus();
    m_boxes[i]->selectAll();
}

void CompositionPanel::setBoxesEnabled(bool enabled)
{
    for (int i = 0; i < m_boxes.size(); ++i) {
        m_boxes[i]->setEnabled(enabled);
        m_labels[i]->setEnabled(enabled);
    }
}

int CompositionPanel::contentHeightTwips() const
{
    return (rowsOnPage() + (paged() ? 2 : 1)) * composition_layout::RowPitch + 340;
}

bool CompositionPanel::eventFilter(QObject* watched, QEvent* event)
{
    const int i = boxOf(watched);
    if (i >= 0) {
        if (event->type() == QEvent::FocusIn) {
            QMetaObject::invokeMethod(m_boxes[i], &QLineEdit::selectAll, Qt::QueuedConnection);
        } else if (event->type() == QEvent::FocusOut) {
            emit boxLeft(i);
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
                emit enterPressed(i);
                return true;
            }
        }
    }
    return QGroupBox::eventFilter(watched, event);
}
