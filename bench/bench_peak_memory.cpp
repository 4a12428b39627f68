/*
 * Reports how much resident memory it takes to open a register and jump to its last row. VmRSS is
 * read before the connection is made, VmHWM after the last row's fields are read. VmHWM covers the
 * whole life of the process, so when the store has to be built first, the program runs itself
 * again and the child does the measuring.
 */
#include "bench_peak_memory.h"

#include "bench_stores.h"
#include "connection.h"
#include "record_set.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace tarn::bench {

namespace {

// A line of /proc/self/status in megabytes ("VmHWM:  41236 kB").
double statusMegabytes(const QByteArray& key)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // "VmHWM:  41236 kB" loses its key and colon, is trimmed to "41236 kB", and 41236 / 1024 gives
    // about 40.3.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Must look where taskStorePath writes: a child that still found no file would start another
// child.
bool storeExists(int rows)
{
    const QString dir = qEnvironmentVariable("TARN_BENCH_DIR", QDir::home().filePath(u".cache/tarn-bench"_s));
    return QFile::exists(QDir(dir).filePath(u"tasks-%1.mdb"_s.arg(rows)));
}

} // namespace

int reportPeakMemory(int rows)
{
    QTextStream out(stdout);
    if (rows < 1) {
        out << u"Użycie: tarn-bench --peak-memory LICZBA_WIERSZY\n"_s;
        return 1;
    }
    // Building a register takes far more memory than reading it: measure in a fresh process.
    if (!storeExists(rows)) {
        taskStorePath(rows);
        // Blocks until the child ends and passes on its exit code.
        return QProcess::execute(QCoreApplication::applicationFilePath(), {u"--peak-memory"_s, QString::number(rows)});
    }
    const double before = statusMegabytes("VmRSS");
    data::Connection connection;
    connection.setConnectionString(jetConnectionString(taskStorePath(rows)));
    data::RecordSet records;
    records.setConnection(&connection);
    records.setCommandText(u"select * from lista_zadan"_s);
    records.open();
    records.last();
    qsizetype bytes = 0;
    for (const QString& name : records.fieldNames())
        bytes += records.fieldText(name).size();
    out << u"lista_zadan: %1 wierszy, ostatni lp %2 (%3 znaków w polach)\n"_s.arg(records.recordCount())
               .arg(records.fieldText(u"lp"_s))
               .arg(bytes);
    out << u"Pamięć procesu przed otwarciem (VmRSS): %1 MB\n"_s.arg(before, 0, 'f', 1);
    out << u"Szczytowa pamięć procesu (VmHWM): %1 MB\n"_s.arg(statusMegabytes("VmHWM"), 0, 'f', 1);
    return 0;
}

} // namespace tarn::bench
