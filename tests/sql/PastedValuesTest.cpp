// No statement of the program pastes a runtime value (an id, a number, a date, a text) into its SQL
// text: values reach SQL as parameters through the database layer. The few places that must write a
// value into the text are listed below, each with its reason.
#include "sql/PastedValueScan.h"
#include "support/SourceFiles.h"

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
    const int files = ForEachSourceFile(root, [&](const QString& file, const QString& text, bool readable) {
        EXPECT_TRUE(readable) << file.toStdString();
        for (const PastedValue& p : FindPastedValues(text))
            if (!allowed(file, p, used))
                ADD_FAILURE() << file.toStdString() << ":" << p.line << ": a value pasted into SQL text, give it as a parameter: \""
                              << p.literal.toStdString() << "\"";
    });
    EXPECT_GT(files, 100);
    // an entry that no longer matches is taken off the list, so that the list says what is left
    for (int i = 0; i < int(std::size(kReviewed)); ++i)
        EXPECT_TRUE(used.contains(i)) << "a reviewed entry finds nothing now: " << kReviewed[i].file << " \""
                                      << kReviewed[i].fragment << "\"";
}
