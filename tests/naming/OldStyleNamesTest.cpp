// No handler of the program is named for a control and an event of the earlier program's forms, and no
// control by a number or a cipher: each says what it does or holds, so that a reader needs no key to
// the old forms. The names a control is found by (object names, settings keys) are strings, kept in the
// table of stored names, and are not looked at. The few names left are listed below, each with its
// reason.
#include "naming/OldStyleNameScan.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

#include <iterator>

namespace {

struct Reviewed {
    const char* file;     // under src/
    const char* name;     // the name found
    const char* reason;
};

// clang-format off
const Reviewed kReviewed[] = {
#include "naming/ReviewedNames.inc"
    {nullptr, nullptr, nullptr},
};
// clang-format on
constexpr int kReviewedCount = int(std::size(kReviewed)) - 1;

bool allowed(const QString& file, const OldStyleName& found, QSet<int>& used)
{
    for (int i = 0; i < kReviewedCount; ++i) {
        const Reviewed& r = kReviewed[i];
        if (file == QLatin1String(r.file) && found.name == QString::fromUtf8(r.name)) {
            used.insert(i);
            return true;
        }
    }
    return false;
}

}  // namespace

// The scan reads names in code only, and finds each way the old names were made.
TEST(OldStyleNameScan, FindsHandlersAndControlsNamedForTheOldFormsInCodeOnly)
{
    struct Case { const char* source; const char* found; };   // found: the first name found, "" for none
    const Case cases[] = {
        {"void Ok_Click();", "Ok_Click"},
        {"void AnalysisWindow::Command1_Click() {}", "Command1_Click"},
        {"bool Form_Activate() override;", "Form_Activate"},
        {"connect(b, &QPushButton::clicked, this, &D::cmdOK_Click);", "cmdOK_Click"},
        {"void Text1_LostFocus(int i);", "Text1_LostFocus"},
        {"void Комманда2_Click();", "Комманда2_Click"},
        {"QComboBox* Combo1 = nullptr;", "Combo1"},
        {"Check15->setChecked(true);", "Check15"},
        {"dialog.Frame2->show();", "Frame2"},
        {"QPushButton* Комманда2;", "Комманда2"},
        {"auto* grid = HF;", "HF"},
        {"CmPrActSch->clear();", "CmPrActSch"},
        {"if (key == Qt::Key_Enter) accept();", ""},
        {"printButton->setObjectName(QStringLiteral(\"Combo1\"));", ""},
        {"// Combo1_Click fills the list", ""},
        {"/* Check1 */ wholeDayCheck->setChecked(true);", ""},
        {"const char* s = R\"(Ok_Click Frame1)\";", ""},
        {"void recomputeAnalysis(); QComboBox* mealCombo;", ""},
        {"int64 v = qint64(1'000); QList<int> list1;", ""},
        {"void onTextChanged(); void setDT(); bool DTfilled;", ""},
    };
    for (const Case& c : cases) {
        const std::vector<OldStyleName> found = FindOldStyleNames(QString::fromUtf8(c.source));
        EXPECT_EQ(found.empty() ? QString() : found.front().name, QString::fromUtf8(c.found)) << c.source;
    }
}

TEST(OldStyleNames, NoHandlerOrControlInSourcesIsNamedForTheOldFormsOutsideTheReviewedList)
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
        for (const OldStyleName& n : FindOldStyleNames(QString::fromUtf8(f.readAll())))
            if (!allowed(file, n, used))
                ADD_FAILURE() << file.toStdString() << ":" << n.line << ": a " << KindName(n.kind) << " named for the old forms, "
                              << "name it for what it " << (n.kind == OldStyleName::Handler ? "does" : "holds or does")
                              << ": " << n.name.toStdString();
    }
    EXPECT_GT(files, 100);
    // an entry that no longer matches is taken off the list, so that the list says what is left
    for (int i = 0; i < kReviewedCount; ++i)
        EXPECT_TRUE(used.contains(i)) << "a reviewed entry finds nothing now: " << kReviewed[i].file << " " << kReviewed[i].name;
}
