// Writing outputs so that an unchanged file keeps its time stamp.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace cb {

// Writes the bytes unless the file already holds exactly them; creates the folder.
// A failure is appended to `errors`.
void WriteIfChanged(const QString& path, const QByteArray& bytes, QStringList& errors);

}  // namespace cb
