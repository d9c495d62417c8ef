#pragma once
#include <QStandardPaths>
#include <QString>
#include <gtest/gtest.h>

// The programs a check starts by name (the office suite, xmllint…) are installed by scripts/install-deps.sh
// and found when the build is configured. Should one be missing when a check runs, the check skips on a
// developer's machine, naming the program and its Debian package; under CI (CI=true) it fails instead,
// so that a run which left a check out is never reported green.
namespace RequiredProgram {

inline bool underCi()
{
    return qEnvironmentVariable("CI").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Empty when the program is on the PATH, else what to tell about it.
inline QString missing(const QString& program, const QString& package)
{
    if (!QStandardPaths::findExecutable(program).isEmpty())
        return QString();
    return QStringLiteral("the program %1 is not installed (Debian package %2; scripts/install-deps.sh installs it): "
                          "the check that starts it did not run")
        .arg(program, package);
}

}  // namespace RequiredProgram

// Leaves the current test (a void function) when `program` is missing: a skip, or a failure under CI.
#define SKIP_WITHOUT_PROGRAM(program, package)                                                       \
    do {                                                                                             \
        const QString korvelMissingProgram = RequiredProgram::missing(QStringLiteral(program), QStringLiteral(package)); \
        if (!korvelMissingProgram.isEmpty()) {                                                       \
            if (RequiredProgram::underCi())                                                          \
                FAIL() << korvelMissingProgram.toStdString();                                        \
            GTEST_SKIP() << korvelMissingProgram.toStdString();                                      \
        }                                                                                            \
    } while (0)

// The office suite the checks open printed workbooks and documents in.
#define SKIP_WITHOUT_OFFICE() SKIP_WITHOUT_PROGRAM("soffice", "libreoffice-calc-nogui")
