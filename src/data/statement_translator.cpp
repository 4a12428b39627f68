#include "statement_translator.h"

#include "statement_lexer.h"
#include "statement_parser.h"

using namespace Qt::StringLiterals;

namespace tarn::data {

SelectStatement translateStatement(const QString& text, const TextCollation& collation, const SearchIndexes& indexes)
{
    if (text.trimmed().isEmpty())
        throw DataError(u"Pusta instrukcja SQL."_s);
    return sql::parse(text, sql::tokenize(text), collation, indexes);
}

} // namespace tarn::data
