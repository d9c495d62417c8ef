#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

// The text of an XML file as UTF-8, honouring the encoding its declaration names
// (<?xml version="1.0" encoding="windows-1251"?>), so that a file saved by another program in a
// Cyrillic code page reads right. A file without a declared encoding is UTF-8, as XML says. Text
// that is not what it declares, or an encoding the system cannot convert, gives nothing and a
// reason in Russian: a file is read right or not at all, never with broken letters.
struct XmlUtf8 {
    QByteArray text;    // UTF-8, or the bytes as they came for a file in UTF-16 or UTF-32
    bool wide = false;  // true: UTF-16 or UTF-32 (told by its first bytes), left to the parser
};

std::optional<XmlUtf8> xmlTextAsUtf8(const QByteArray& bytes, QString* reason);

// The encoding named in the XML declaration at the start of `bytes`; "" when none is named.
QString declaredXmlEncoding(const QByteArray& bytes);
