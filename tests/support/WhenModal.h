#pragma once
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QObject>
#include <QTimer>
#include <functional>

// Acts once on the next modal dialog of class T, as soon as it is the active modal widget: for a test
// that starts a command which shows a dialog with exec(). Register the handler before the command; a
// handler may register the next one before it clicks what opens a further dialog.
// The handlers still waiting for their dialog. A test's handler that found no dialog is dropped when
// the test ends, so it never acts on a dialog of the next test.
inline QObject& pendingModalHandlers()
{
    static QObject* holder = new QObject;
    return *holder;
}

inline void dropPendingModalHandlers()
{
    qDeleteAll(pendingModalHandlers().findChildren<QTimer*>(Qt::FindDirectChildrenOnly));
}

template <class T>
void whenModal(std::function<void(T*)> act)
{
    auto* timer = new QTimer(&pendingModalHandlers());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

// Answers a file dialog as the user does: `path` typed into its file name field. (Choosing the file
// with QFileDialog::selectFile leaves the field as it is once the field has the focus, which it gets
// when the dialog's window is activated: on a slow machine the dialog then waits for ever.) The
// caller accepts the dialog; acceptFileDialog does both.
inline void typeFileName(QFileDialog* dialog, const QString& path)
{
    if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        field->setText(path);
    else
        dialog->selectFile(path);
}

// Types `path` and accepts. A dialog that stays open (the name refused) is rejected, so the command
// returns and the test fails on what follows instead of waiting.
inline void acceptFileDialog(QFileDialog* dialog, const QString& path)
{
    typeFileName(dialog, path);
    QMetaObject::invokeMethod(dialog, "accept");
    if (dialog->isVisible()) {
        qWarning("the file dialog did not take %s", qPrintable(path));
        QMetaObject::invokeMethod(dialog, "reject");
    }
}

// The next file dialog gets `path` typed in and accepted.
inline void answerFileDialog(const QString& path)
{
    whenModal<QFileDialog>([path](QFileDialog* dialog) { acceptFileDialog(dialog, path); });
}
