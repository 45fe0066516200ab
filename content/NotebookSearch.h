// Which marks of a notebook a text line finds, with the rules of "Поиск по Библии" (word
// forms, ё as е, whole words): a mark is found when its note holds the query or when one of
// the verses it covers does.
#pragma once

#include "Concordance.h"
#include "Notebook.h"

#include <QStringView>

#include <vector>

// One flag per mark of the notebook; all true for a blank query. The verses are searched in
// `bible` (the books the marks are in), the notes with the same word forms.
std::vector<bool> marksMatching(const Notebook &notebook, const ConcordanceCorpus &bible, QStringView query);
