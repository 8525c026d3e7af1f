// Written before the module reads it; the folder goes with the object.
#include "testconfigfile.h"

#include <QFile>

TestConfigFile::TestConfigFile(const QByteArray &content)
    : m_path(m_dir.filePath(QStringLiteral("Config.xml")))
{
    if (!content.isEmpty()) {
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
    qputenv("Q8_CONFIG_XML", QFile::encodeName(m_path));
}

TestConfigFile::~TestConfigFile()
{
    qunsetenv("Q8_CONFIG_XML");
}

QByteArray TestConfigFile::Content() const
{
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
