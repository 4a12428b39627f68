#pragma once

#include "statement_lexer.h"
#include "statement_translator.h"

namespace tarn::data::sql {

/// The statement the tokens of `statement` spell (see translateStatement). Throws DataError for
/// anything outside the accepted grammar.
SelectStatement parse(const QString& statement, std::vector<Token> tokens, const TextCollation& collation,
                      const SearchIndexes& indexes);

} // namespace tarn::data::sql
