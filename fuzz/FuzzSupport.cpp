#include "FuzzHarness.h"

#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void startQuietly(int* argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QCoreApplication app(*argc, argv);
    Messages::setResponder([](const MessageRequest& r) {
        MessageReply reply;
        reply.answer = r.buttons == MsgButtons::Ok ? MsgAnswer::Ok
                       : r.buttons == MsgButtons::OkCancel || r.buttons == MsgButtons::YesNoCancel ? MsgAnswer::Cancel
                                                                                                   : MsgAnswer::No;
        return reply;
    });
}

QString workFolder()
{
    static QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "fuzz: no temporary folder\n");
        std::exit(2);
    }
    return folder.path();
}

QString databaseTemplate(const QStringList& emptied)
{
    const QString file = workFolder() + QStringLiteral("/template.db");
    if (!OpenAndVerifyDatabase(file, true) || !OpenAndVerifyDatabase(file, false)) {
        std::fprintf(stderr, "fuzz: the database could not be made\n");
        std::exit(2);
    }
    if (!emptied.isEmpty()) {
        auto database = db::Database::open(file);
        database->beginTrans();
        for (const QString& table : emptied)
            database->execute(QStringLiteral("DELETE FROM ") + table);
        database->commitTrans();
        database->close();
    }
    return file;
}

std::unique_ptr<db::Database> openCopy(const QString& templateFile)
{
    const QString work = workFolder() + QStringLiteral("/work.db");
    QFile::remove(work);
    QFile::copy(templateFile, work);
    QFile::setPermissions(work, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return db::Database::open(work);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace fuzz
