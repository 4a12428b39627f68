// The Task register window on the large registers: opening it (show sequence to first paint), a
// period filter run and searches by client and subject, each painted.
#include "bench_stores.h"

#include "db_grid.h"
#include "filter_controls.h"
#include "session.h"
#include "task_register_window.h"

#include <QApplication>
#include <QPixmap>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using tarn::windows::TaskRegisterWindow;

/// A window on the register of `rows` tasks, shown offscreen; its show sequence has run.
std::unique_ptr<TaskRegisterWindow> openWindow(int rows)
{
    tarn::session::Session session;
    session.today = QDate(2024, 7, 8);
    session.storeConnection = tarn::bench::jetConnectionString(tarn::bench::taskStorePath(rows));
    tarn::session::setCurrent(session);
    auto w = std::make_unique<TaskRegisterWindow>();
    w->resize(1100, 555);
    w->show();
    QApplication::processEvents();
    return w;
}

void paint(TaskRegisterWindow& w)
{
    static QPixmap canvas(1100, 555);
    QApplication::processEvents();
    w.render(&canvas);
}

void BM_TaskRegisterOpen(benchmark::State& state)
{
    for (auto _ : state) {
        auto w = openWindow(int(state.range(0)));
        paint(*w);
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}
TARN_STORE_BENCHMARK(BM_TaskRegisterOpen);

void BM_TaskRegisterPeriod(benchmark::State& state)
{
    auto w = openWindow(int(state.range(0)));
    auto* from = w->findChild<tarn::framework::DatePicker*>(u"DateTimePicker1"_s);
    bool second = false;
    for (auto _ : state) {
        // A day picked by the user runs the period statement.
        second = !second;
        from->setDate(QDate(2024, 7, second ? 2 : 1));
        paint(*w);
    }
    state.counters["rows"] = w->tasks().recordCount();
}
TARN_STORE_BENCHMARK(BM_TaskRegisterPeriod);

void search(benchmark::State& state, const QString& by, const QString& text)
{
    auto w = openWindow(int(state.range(0)));
    auto* searchBy = w->findChild<tarn::framework::FilterComboBox*>(u"ComboBox1"_s);
    searchBy->setCurrentIndexQuietly(searchBy->findText(by));
    w->findChild<tarn::framework::SearchEdit*>(u"Edit1"_s)->setText(text);
    for (auto _ : state) {
        w->applyFilter();
        paint(*w);
    }
    state.counters["rows"] = w->tasks().recordCount();
}

void BM_SearchKlient3(benchmark::State& state)
{
    search(state, u"Klient"_s, u"pol"_s);
}
TARN_STORE_BENCHMARK(BM_SearchKlient3);

void BM_SearchKlientLong(benchmark::State& state)
{
    search(state, u"Klient"_s, u"Agromax"_s);
}
TARN_STORE_BENCHMARK(BM_SearchKlientLong);

void BM_SearchTemat3(benchmark::State& state)
{
    search(state, u"Temat"_s, u"ser"_s);
}
TARN_STORE_BENCHMARK(BM_SearchTemat3);

void BM_SearchTematLong(benchmark::State& state)
{
    search(state, u"Temat"_s, u"wózka widłowego"_s);
}
TARN_STORE_BENCHMARK(BM_SearchTematLong);

} // namespace
