#include "support/TempDir.h"

TempDir::TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/korvel-test-XXXXXX")) {}
