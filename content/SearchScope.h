// SearchScope: the part of the Bible a search runs in, typed as places are typed in "Перейти
// к месту": a book ("Пс"), books from one to another ("Мф–Ин"), chapters or verses of a book
// ("Рим 1–8", "Ин 3:1–21"), several of them separated by ";" or ",".
#pragma once

#include "ConcordanceSearch.h"

#include <QString>
#include <QStringView>

#include <vector>

struct SearchScope
{
    std::vector<ConcordancePlace> places;
    QString error;  // the Russian message for what was not understood; empty when read

    bool ok() const { return error.isEmpty(); }

    static SearchScope parse(QStringView text);
};
