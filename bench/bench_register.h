#pragma once

#include "change_history.h"
#include "connection.h"
#include "record_set.h"

#include <QString>
#include <benchmark/benchmark.h>

// What a window does with its register, shared by the cases on the file store and on the server.
namespace tarn::bench {

/// Reads every field of the current row, as the bound controls do.
inline void readAllFields(const data::RecordSet& records)
{
    for (const QString& name : records.fieldNames()) {
        QVariant value = records.fieldValue(name);
        benchmark::DoNotOptimize(value);
    }
}

/// Confirm in the task register: Post, remember RecNo, close, reconnect, reopen, return to RecNo.
inline void confirmAndReload(data::Connection& connection, data::RecordSet& records, int round)
{
    records.edit();
    records.setFieldValue(QStringLiteral("temat"), QStringLiteral("Przegląd okresowy – poprawka %1").arg(round));
    records.post();
    const int recNo = records.recNo();
    records.close();
    connection.setConnected(false);
    connection.setConnected(true);
    records.open();
    records.setRecNo(recNo);
    benchmark::DoNotOptimize(records.fieldValue(QStringLiteral("temat")));
}

/// For its lifetime every post is recorded in the change history, as it is for a signed-in user.
class RecordingHistory
{
public:
    RecordingHistory() { data::setChangeAuthor({QStringLiteral("bench"), QStringLiteral("Pomiar Czasu")}); }
    ~RecordingHistory() { data::clearChangeAuthor(); }
    RecordingHistory(const RecordingHistory&) = delete;
    RecordingHistory& operator=(const RecordingHistory&) = delete;
};

} // namespace tarn::bench
