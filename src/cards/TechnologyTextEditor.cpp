/*
 * Shows the technology text in a modal window and passes the result back through the shared
 * AppState. The OK button, Ctrl+Enter, Cancel, Esc and the close box end in accept, discard,
 * reject or closeEvent, with mayClose asking about unsaved changes for the last two. m_changed
 * says whether there is something to ask about, and m_closing that the matter is settled, so the
 * question is not repeated. dialogMode and technologyText have to be set before the window is
 * built, and dialogMode must stay unchanged while it is open because protocolMode reads it on each
 * call.
 */
#include "cards/TechnologyTextEditor.h"
#include "data/common/ManualChapters.h"
#include "data/common/StoredWindowNames.h"
#include "platform/core/ManualHelp.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "platform/core/Messages.h"
#include "dialogs/RecordDialogEntry.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int DialogModeTransitionProtocol = 100;

// Blanks (spaces) at either end go; line breaks stay.
QString trimBlanks(const QString& text)
{
    // Two spaces, "a b", a space, a line break and a space come out as "a b", a space and the line
    // break: the scan from the end stops at the break. A text of spaces only gives an empty
    // string, since `from` reaches `to`.
    int from = 0;
    int to = text.size();
    while (from < to && text[from] == QLatin1Char(' '))
        ++from;
    while (to > from && text[to - 1] == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}
}  // namespace

TechnologyTextEditor::TechnologyTextEditor(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    setWindowTitle(QStringLiteral("Технология приготовления"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Text2"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_help = new QPushButton(QStringLiteral("Помощь"), this);
    // Keeps QDialog from picking one of these buttons to press on a plain Enter.
    for (QPushButton* b : {m_ok, m_cancel, m_help})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    resize(640, 420);

    if (protocolMode()) {
        WriteLog(QStringLiteral("Открыли протокол перехода"));
        m_ok->hide();
        m_cancel->hide();
        m_text->setReadOnly(true);
    } else {
        WriteLog(QStringLiteral("Открыли окно редактора технологии"));
    }
    m_text->setPlainText(appState().technologyText);
    // The text box has the focus and would consume the keys itself, so the filter has to see them
    // first.
    m_text->installEventFilter(this);
    m_changed = false;
    // Connected after the text is filled in, so that loading it does not count as an edit.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { m_changed = true; });
    connect(m_ok, &QPushButton::clicked, this, &TechnologyTextEditor::accept);
    connect(m_cancel, &QPushButton::clicked, this, &TechnologyTextEditor::discard);
    ManualHelp::connectButton(m_help, ManualChapters::TechCards);
}

QString TechnologyTextEditor::EditText(const QString& text, QWidget* parent)
{
    AppState& s = appState();
    s.technologyText = text;
    s.dialogResult = 0;
    TechnologyTextEditor editor(parent);
    editor.exec();
    // After OK the result is 0 and technologyText holds the trimmed edit; after Cancel it is 1 and
    // the original is returned. Esc answered with No leaves 0, but technologyText was never
    // overwritten, so the original comes back too.
    return s.dialogResult ? text : s.technologyText;
}

bool TechnologyTextEditor::protocolMode() const { return appState().dialogMode == DialogModeTransitionProtocol; }

// Leaves dialogResult alone, which is how the opener learns that the text is to be taken.
void TechnologyTextEditor::accept()
{
    appState().technologyText = trimBlanks(m_text->toPlainText());
    m_changed = false;
    m_closing = true;
    QDialog::accept();
}

void TechnologyTextEditor::discard()
{
    appState().dialogResult = 1;
    m_changed = false;
    m_closing = true;
    QDialog::reject();
}

bool TechnologyTextEditor::mayClose(bool escape)
{
    if (!m_changed)
        return true;
    // "Отмена" keeps the window open in both questions: nothing typed is lost by a stray key.
    switch (Messages::show(QStringLiteral("Сохранить изменения?"), MsgIcon::Question, MsgButtons::YesNoCancel)) {
    case MsgAnswer::Yes:
        // accept has already closed the window, so false tells the caller not to close it a second
        // time.
        accept();
        return false;
    case MsgAnswer::No:
        m_changed = false;
        if (!escape)
            appState().dialogResult = 1;
        return true;
    default:
        return false;
    }
}

void TechnologyTextEditor::reject()
{
    if (m_closing)
        return QDialog::reject();
    if (protocolMode() || mayClose(true)) {
        m_closing = true;
        QDialog::reject();
    }
}

void TechnologyTextEditor::closeEvent(QCloseEvent* event)
{
    if (m_closing || protocolMode()) {
        event->accept();
        return;
    }
    if (mayClose(false)) {
        m_closing = true;
        event->accept();
        QDialog::reject();
        return;
    }
    // Answering Yes ran accept, which set m_closing; the event then stays accepted. Only an answer
    // that keeps the window open ignores it.
    if (!m_closing)
        event->ignore();
}

void TechnologyTextEditor::keyPressEvent(QKeyEvent* event)
{
    if (protocolMode()) {
        m_changed = false;
        m_closing = true;
        QDialog::reject();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the numeric keypad carries KeypadModifier, so that bit is masked out. The
    // comparison is exact: Ctrl+Shift+Enter does not save.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TechnologyTextEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Returning true keeps the key from the text box, which would otherwise handle it as well;
        // other keys pass through for typing.
        if (protocolMode() || (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier)) {
            keyPressEvent(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
