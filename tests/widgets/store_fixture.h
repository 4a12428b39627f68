#pragma once

#include "connection.h"
#include "data_source.h"
#include "prompt_double.h"
#include "record_set.h"
#include "temp_store.h"

#include <QDate>
#include <memory>

/// Offers and employees in a temporary store, each opened in a record set with a data source, and a
/// prompt double answering the boxes.
struct StoreFixture
{
    StoreFixture();

    /// Opens the offers again with another statement.
    void reopenOffers(const QString& statement);

    tarn::testsupport::TempStore store;
    tarn::testsupport::PromptDouble prompt;
    tarn::data::Connection connection;
    tarn::data::RecordSet offers;
    tarn::data::RecordSet employees;
    tarn::data::DataSource offersSource;
    tarn::data::DataSource employeesSource;
    qint64 firstOffer = 0;
};
