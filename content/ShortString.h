// A string of at most 255 characters: longer values are cut to their first 255
// when they are assigned, as the codes, titles and node texts of the reader are.
#pragma once

#include <QString>

class ShortString
{
public:
    static constexpr qsizetype MaxLength = 255;

    ShortString() = default;
    ShortString(const QString &value) : m_value(value.left(MaxLength)) {}
    ShortString(const char16_t *value) : ShortString(QString::fromUtf16(value)) {}
    ShortString &operator=(const QString &value)
    {
        m_value = value.left(MaxLength);
        return *this;
    }

    const QString &str() const { return m_value; }
    operator const QString &() const { return m_value; }
    bool isEmpty() const { return m_value.isEmpty(); }
    qsizetype size() const { return m_value.size(); }

    friend bool operator==(const ShortString &a, const ShortString &b) { return a.m_value == b.m_value; }

private:
    QString m_value;
};
