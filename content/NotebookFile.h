// NotebookFile: the one file a notebook is kept in, read and written whole. A write is
// atomic (the file on disk is always the old or the new whole file), keeps the previous
// version beside it as "NAME.tarvel~", and first looks whether another program changed the
// file since it was read: then the other version's marks are taken in before writing.
#pragma once

#include "Notebook.h"

#include <QByteArray>
#include <QString>

class NotebookFile
{
public:
    // The suffix of the previous version kept beside the file.
    static QString backupPath(const QString &path) { return path + u'~'; }

    // Reads the file. A damaged or foreign one is read as far as it goes and left
    // read-only; `error` says why a file could not be read at all (then false).
    bool open(const QString &path, NotebookRead &read, QString &error);
    // From now on the notebook is kept in `path` (a new file, or one to be replaced).
    void bind(const QString &path);
    void close();

    enum class Outcome { Written, Merged, Failed };
    // Writes the notebook. When the file on disk is not what was last read or written, its
    // marks are merged into `notebook` first (Merged, `added` counting them); a damaged
    // version there is kept as the backup and not merged. Failed leaves `error` saying why.
    Outcome write(Notebook &notebook, QString &error, int *added = nullptr);

    QString path() const { return m_path; }
    bool isOpen() const { return !m_path.isEmpty(); }
    bool readOnly() const { return m_readOnly; }

private:
    static bool writeWhole(const QString &path, const QByteArray &bytes, QString &error);

    QString m_path;
    QByteArray m_known;  // the file's bytes as last read or written
    bool m_knownExists = false;
    bool m_readOnly = false;
};
