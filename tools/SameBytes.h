// For the build-time generators: whether a file already holds exactly these bytes, so
// that a generator run again leaves an output untouched (its time too) when nothing in it
// changed, and the steps after it in the chain of book data have nothing to redo.
#pragma once

#include <QByteArrayView>
#include <QFile>

inline bool holdsBytes(const QString &path, QByteArrayView bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != bytes.size())
        return false;
    return file.readAll() == bytes;
}
