// The error types of the reader, each carrying the fixed text that the user is shown.
#pragma once

#include <QString>

#include <exception>

class TarvelError : public std::exception
{
public:
    explicit TarvelError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// No stored document answers to the given book code.
class ResourceNotFound : public TarvelError
{
public:
    explicit ResourceNotFound(const QString &name)
        : TarvelError(QStringLiteral("Resource %1 not found").arg(name)) {}
};

// The text view could not read the document it was given.
class StreamLoadError : public TarvelError
{
public:
    StreamLoadError() : TarvelError(QStringLiteral("Failed to Load Stream")) {}
};
