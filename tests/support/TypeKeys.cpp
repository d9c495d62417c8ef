#include "support/TypeKeys.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

void TypeKeys(QWidget* w, const QString& text)
{
    for (const QChar ch : text) {
        const Qt::Key key = ch.isDigit() ? Qt::Key(Qt::Key_0 + ch.digitValue()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, w, key, QString(ch), Qt::NoModifier);
    }
}

void PasteText(QWidget* w, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
}
