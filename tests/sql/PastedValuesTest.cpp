// No statement of the program pastes a runtime value (an id, a number, a date, a text) into its SQL
// text: values reach SQL as parameters through the database layer. The few places that must write a
// value into the text are listed below, each with its reason.
#include "sql/PastedValueScan.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {

struct Reviewed {
    const char* file;        // under src/
    const char* fragment;    // a piece of the literal found; empty: every finding of the file
    const char* reason;
};

// clang-format off
const Reviewed kReviewed[] = {
#include "sql/ReviewedPastes.inc"
};
// clang-format on

bool allowed(const QString& file, const PastedValue& found, QSet<int>& used)
{
    for (int i = 0; i < int(std::size(kReviewed)); ++i) {
        const Reviewed& r = kReviewed[i];
        if (file != QLatin1String(r.file))
            continue;
        if (*r.fragment == 0 || found.literal.contains(QString::fromUtf8(r.fragment))) {
            used.insert(i);
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(PastedValues, NoStatementPastesAValueOutsideTheReviewedList)
{
    const QString root = QStringLiteral(KORVEL_SOURCE_DIR);
    QSet<int> used;
    int files = 0;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString file = path.mid(root.size() + 1);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        ++files;
        for (const PastedValue& p : FindPastedValues(QString::fromUtf8(f.readAll())))
            if (!allowed(file, p, used))
                ADD_FAILURE() << file.toStdString() << ":" << p.line << ": a value pasted into SQL text, give it as a parameter: \""
                              << p.literal.toStdString() << "\"";
    }
    EXPECT_GT(files, 100);
    // an entry that no longer matches is taken off the list, so that the list says what is left
    for (int i = 0; i < int(std::size(kReviewed)); ++i)
        EXPECT_TRUE(used.contains(i)) << "a reviewed entry finds nothing now: " << kReviewed[i].file << " \""
                                      << kReviewed[i].fragment << "\"";
}
