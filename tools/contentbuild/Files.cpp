/*
 * Compares the bytes on disk first, then replaces the file through a temporary one that takes its
 * name on commit.
 */
#include "Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace cb {

void WriteIfChanged(const QString& path, const QByteArray& bytes, QStringList& errors)
{
  QFile old(path);
  // Comparing sizes first avoids reading a file that must differ.
  if (old.open(QIODevice::ReadOnly) && old.size() == bytes.size() && old.readAll() == bytes)
    return;
  old.close();
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
    errors << QStringLiteral("%1: cannot write the file").arg(path);
}

}  // namespace cb
