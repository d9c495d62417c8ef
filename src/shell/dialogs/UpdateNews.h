#pragma once
#include <QString>

// The update news turned into the page the web page window shows: entities decoded, the text cut
// before the line break that precedes the running version's number, links reduced to their text.
class UpdateNews {
public:
    static QString toPage(QString news, const QString& versionNumber);
    // Links reduced to their text; a "<a" without a following ">" or "</a>" ends the clean-up and the
    // rest stays as it is.
    static QString stripLinks(QString html);
    static QString notice();
};
