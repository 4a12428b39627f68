// The task register's grid on a large register: showing it and jumping to its last row, painted.
#include "bench_stores.h"

#include "connection.h"
#include "data_source.h"
#include "db_grid.h"
#include "record_set.h"

#include <QApplication>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace {

void BM_GridLast(benchmark::State& state)
{
    tarn::data::Connection connection;
    connection.setConnectionString(tarn::bench::jetConnectionString(tarn::bench::taskStorePath(int(state.range(0)))));
    tarn::data::RecordSet records;
    records.setConnection(&connection);
    records.setCommandText(u"select * from lista_zadan"_s);
    tarn::data::DataSource source;
    source.setDataSet(&records);
    tarn::widgets::DBGrid grid;
    grid.resize(1000, 400);
    grid.setColumns({{u"lp"_s},
                     {u"dt"_s},
                     {u"status"_s},
                     {u"z_dnia"_s},
                     {u"odpowiedzialny"_s},
                     {u"temat"_s},
                     {u"nazwa_klienta"_s}});
    grid.setDataSource(&source);
    grid.show();
    QPixmap canvas(grid.size());
    for (auto _ : state) {
        state.PauseTiming();
        records.close();
        records.open();
        QApplication::processEvents();
        state.ResumeTiming();
        // What Ctrl+End costs the user: the move, the grid following it, and a repaint.
        records.last();
        QApplication::processEvents();
        grid.render(&canvas);
    }
}
TARN_STORE_BENCHMARK(BM_GridLast);

} // namespace
