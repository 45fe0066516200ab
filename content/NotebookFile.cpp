// Reading and writing a notebook's file: QSaveFile for every write (a temporary file beside
// it, flushed and renamed over it), the backup written the same way first.
#include "NotebookFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#ifndef Q_OS_WIN
#include <cstdio>
#include <unistd.h>
#endif

namespace {
// A notebook larger than this is no notebook (a hundred thousand long notes).
constexpr qint64 MaxFileSize = 256 * 1024 * 1024;

bool readAll(const QString &path, QByteArray &bytes, bool &exists, QString &error)
{
    QFile file(path);
    exists = file.exists();
    if (!exists) {
        bytes.clear();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    if (file.size() > MaxFileSize) {
        error = QStringLiteral("файл слишком велик для тетради");
        return false;
    }
    bytes = file.readAll();
    return true;
}
// Keeps the file now on disk as the backup, replacing the one before in one step: a second
// name for the same file where the file system allows it (no copy, nothing to flush), else
// a copy written as the notebook is.
bool keepBackup(const QString &path, const QString &backup, const QByteArray &bytes, QString &error)
{
#ifndef Q_OS_WIN
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(backup);
    const QByteArray temporary = to + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
    if (::link(from.constData(), temporary.constData()) == 0) {
        if (std::rename(temporary.constData(), to.constData()) == 0)
            return true;
        ::unlink(temporary.constData());
    }
#else
    Q_UNUSED(path);
#endif
    QSaveFile file(backup);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}
}  // namespace

bool NotebookFile::open(const QString &path, NotebookRead &read, QString &error)
{
    QByteArray bytes;
    bool exists = false;
    if (!readAll(path, bytes, exists, error))
        return false;
    if (!exists) {
        error = QStringLiteral("файла нет");
        return false;
    }
    read = Notebook::parse(bytes);
    m_path = QFileInfo(path).absoluteFilePath();
    m_known = bytes;
    m_knownExists = true;
    m_readOnly = !read.ok();
    return true;
}

void NotebookFile::bind(const QString &path)
{
    m_path = QFileInfo(path).absoluteFilePath();
    m_readOnly = false;
    // What is there now is the reader's to replace: the write keeps it as the backup.
    QString ignored;
    if (!readAll(m_path, m_known, m_knownExists, ignored)) {
        m_known.clear();
        m_knownExists = false;
    }
}

void NotebookFile::close()
{
    m_path.clear();
    m_known.clear();
    m_knownExists = false;
    m_readOnly = false;
}

bool NotebookFile::writeWhole(const QString &path, const QByteArray &bytes, QString &error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

NotebookFile::Outcome NotebookFile::write(Notebook &notebook, QString &error, int *added)
{
    if (added)
        *added = 0;
    if (m_path.isEmpty() || m_readOnly) {
        error = QStringLiteral("тетрадь открыта только для чтения");
        return Outcome::Failed;
    }
    QByteArray onDisk;
    bool exists = false;
    if (!readAll(m_path, onDisk, exists, error))
        return Outcome::Failed;
    Outcome outcome = Outcome::Written;
    if (exists && (!m_knownExists || onDisk != m_known)) {
        // Changed since it was read: by a sync tool, a second copy of the program, an editor.
        const NotebookRead theirs = Notebook::parse(onDisk);
        if (!theirs.foreign) {
            const int n = notebook.mergeFrom(theirs.notebook);
            if (added)
                *added = n;
            outcome = Outcome::Merged;
        }
    }
    if (exists && !keepBackup(m_path, backupPath(m_path), onDisk, error))
        return Outcome::Failed;
    const QByteArray bytes = notebook.serialize();
    if (!writeWhole(m_path, bytes, error))
        return Outcome::Failed;
    m_known = bytes;
    m_knownExists = true;
    return outcome;
}
