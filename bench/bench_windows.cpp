// Opening the Realisation, Offers and Clients windows on large stores, and one run of the Clients
// and Offers searches, each beside a raw full read of the same table in the same run.
#include "bench_prompt.h"
#include "bench_stores.h"

#include "clients_window.h"
#include "data_source.h"
#include "db_grid.h"
#include "demo_parties.h"
#include "dice.h"
#include "filter_controls.h"
#include "offers_window.h"
#include "realisation_window.h"
#include "row_writer.h"
#include "session.h"
#include "sqlite_database.h"
#include "store_builder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
namespace s = tarn::session;

namespace {

using tarn::bench::kClients;
using tarn::bench::kOffers;
using tarn::bench::partiesStorePath;

using tarn::bench::BenchPrompt;

void useStore(const QString& path)
{
    s::Session session;
    session.today = QDate(2023, 7, 8);
    session.storeConnection = tarn::bench::jetConnectionString(path);
    s::setCurrent(session);
}

/// Counts the grids painted, so that a window "open" includes painting its first rows.
struct PaintCounter : QObject
{
    int paints = 0;
    bool eventFilter(QObject* object, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint && qobject_cast<QAbstractItemView*>(object->parent());
        return false;
    }
};

/// Until the window shows its first rows or, given the table's row count, until the grid holds
/// every row (the rest of a long result is read while the program is idle).
template <typename Window>
void openWindow(benchmark::State& state, const QString& path, int allRows = 0)
{
    useStore(path);
    BenchPrompt prompt;
    s::setPrompt(&prompt);
    PaintCounter painted;
    qApp->installEventFilter(&painted);
    for (auto _ : state) {
        painted.paints = 0;
        auto* w = new Window;
        w->resize(1100, 555);
        w->show();
        // Laid out and painted; not processEvents(), which would also run the idle reading. An
        // offscreen window is not exposed yet, so it is painted into a pixmap.
        QCoreApplication::sendPostedEvents();
        benchmark::DoNotOptimize(w->grab());
        if (painted.paints == 0)
            state.SkipWithError("the window's grid was not painted");
        if (allRows > 0) {
            auto* grid = w->template findChild<tarn::widgets::DBGrid*>(u"DBGrid1"_s);
            auto* records = grid && grid->dataSource() ? grid->dataSource()->dataSet() : nullptr;
            while (records && records->rowsRead() < allRows)
                QApplication::processEvents();
        }
        state.PauseTiming();
        delete w;
        state.ResumeTiming();
    }
    s::setPrompt(nullptr);
    if (!prompt.errors.isEmpty())
        state.SkipWithError(qPrintable(prompt.errors.first()));
}

void BM_OpenRealisation(benchmark::State& state)
{
    openWindow<tarn::windows::RealisationWindow>(state, tarn::bench::taskStorePath(int(state.range(0))));
}
TARN_STORE_BENCHMARK(BM_OpenRealisation);

void BM_OpenOffers(benchmark::State& state)
{
    openWindow<tarn::windows::OffersWindow>(state, partiesStorePath(true));
}
BENCHMARK(BM_OpenOffers)->Unit(benchmark::kMillisecond);

void BM_OpenOffersAllRows(benchmark::State& state)
{
    openWindow<tarn::windows::OffersWindow>(state, partiesStorePath(true), kOffers);
}
BENCHMARK(BM_OpenOffersAllRows)->Unit(benchmark::kMillisecond);

void BM_RawReadOffers(benchmark::State& state)
{
    const QString path = partiesStorePath(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(tarn::bench::fileRawRead(path, u"select * from oferty"_s));
}
BENCHMARK(BM_RawReadOffers)->Unit(benchmark::kMillisecond);

void BM_OpenClients(benchmark::State& state)
{
    openWindow<tarn::windows::ClientsWindow>(state, partiesStorePath(false));
}
BENCHMARK(BM_OpenClients)->Unit(benchmark::kMillisecond);

void BM_OpenClientsAllRows(benchmark::State& state)
{
    openWindow<tarn::windows::ClientsWindow>(state, partiesStorePath(false), kClients);
}
BENCHMARK(BM_OpenClientsAllRows)->Unit(benchmark::kMillisecond);

void BM_RawReadClients(benchmark::State& state)
{
    const QString path = partiesStorePath(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(tarn::bench::fileRawRead(path, u"select * from klienci"_s));
}
BENCHMARK(BM_RawReadClients)->Unit(benchmark::kMillisecond);

/// What the grid's first screen needs from the store: its rows' values.
int readFirstScreen(const tarn::data::RecordSet& set)
{
    int values = 0;
    const int fields = int(set.fieldNames().size());
    for (int row = 0; row < std::min(set.rowsRead(), 30); ++row)
        for (int field = 0; field < fields; ++field)
            values += set.valueAt(row, field).isValid();
    return values;
}

/// One run of the search as the user starts it: "Pełna nazwa" and Enter in the Clients window.
/// Argument 0: until the first screen of rows is there (the rest is read while idle); 1: until
/// every row is.
void BM_ClientsSearch(benchmark::State& state)
{
    useStore(partiesStorePath(false));
    BenchPrompt prompt;
    s::setPrompt(&prompt);
    tarn::windows::ClientsWindow w;
    w.show();
    QApplication::processEvents();
    auto* search = w.findChild<tarn::framework::SearchEdit*>(u"Edit1"_s);
    bool shorter = false;
    for (auto _ : state) {
        // Another text each time: the same statement again, with nothing written, keeps its list.
        state.PauseTiming();
        shorter = !shorter;
        search->setText(shorter ? u"Han"_s : u"Hand"_s);
        state.ResumeTiming();
        w.applyFilter();
        if (state.range(0) == 0)
            benchmark::DoNotOptimize(readFirstScreen(w.clients()));
        else
            benchmark::DoNotOptimize(w.clients().recordCount());
    }
    state.counters["rows"] = w.clients().recordCount();
    s::setPrompt(nullptr);
    if (!prompt.errors.isEmpty())
        state.SkipWithError(qPrintable(prompt.errors.first()));
}
BENCHMARK(BM_ClientsSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// One key of the Offers search by "Klient": every key re-runs the statement with the text so far.
/// First argument: the start month (0) or every offer (1); second: until the first screen of rows
/// (0) or every row (1).
void BM_OffersSearchKey(benchmark::State& state)
{
    useStore(partiesStorePath(true));
    BenchPrompt prompt;
    s::setPrompt(&prompt);
    tarn::windows::OffersWindow w;
    w.show();
    QApplication::processEvents();
    w.findChild<tarn::framework::FilterComboBox*>(u"ComboBox1"_s)->setCurrentIndexQuietly(1);
    // The period the window shows (the start month) or, with the argument 1, every offer's.
    if (state.range(0) == 1) {
        w.findChild<tarn::framework::DatePicker*>(u"DateTimePicker1"_s)->setDate(QDate(2000, 1, 1));
        w.findChild<tarn::framework::DatePicker*>(u"DateTimePicker2"_s)->setDate(QDate(2100, 12, 31));
    }
    auto* search = w.findChild<tarn::framework::SearchEdit*>(u"Edit1"_s);
    bool shorter = false;
    for (auto _ : state) {
        // Another text each time: the same statement again, with nothing written, keeps its list.
        state.PauseTiming();
        shorter = !shorter;
        search->setText(shorter ? u"Han"_s : u"Hand"_s);
        state.ResumeTiming();
        w.applyFilter();
        if (state.range(1) == 0)
            benchmark::DoNotOptimize(readFirstScreen(w.offers()));
        else
            benchmark::DoNotOptimize(w.offers().recordCount());
    }
    state.counters["rows"] = w.offers().recordCount();
    s::setPrompt(nullptr);
    if (!prompt.errors.isEmpty())
        state.SkipWithError(qPrintable(prompt.errors.first()));
}
BENCHMARK(BM_OffersSearchKey)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace

namespace tarn::bench {

static QString storeBesideTasks(const QString& name)
{
    return QFileInfo(tarn::bench::taskStorePath(10000)).dir().filePath(name);
}

QString partiesStorePath(bool offers)
{
    const QString path = storeBesideTasks(offers ? u"offers-%1.mdb"_s.arg(kOffers) : u"clients-%1.mdb"_s.arg(kClients));
    if (QFile::exists(path))
        return path;
    const QString building = path + u".building"_s;
    QFile::remove(building);
    tarn::storetool::createStore(building);
    {
        tarn::data::SqliteDatabase file(building, tarn::data::SqliteDatabase::Mode::Existing);
        file.exec(u"PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF"_s);
        tarn::storetool::Dice dice(20230708u);
        file.exec(u"BEGIN"_s);
        const auto staff = tarn::storetool::insertStaff(file);
        // The demo's clients are unique names from short lists: enough for the offers, not for the register.
        const auto clients = tarn::storetool::insertClients(file, dice, 200, QDate(2018, 1, 2), QDate(2018, 12, 28));
        if (!offers) {
            tarn::storetool::RowWriter writer(file, u"klienci"_s,
                                              {u"Pelna_nazwa"_s, u"Skrocona_nazwa"_s, u"Nip"_s, u"Miejscowosc"_s,
                                               u"Ulica"_s, u"dom"_s, u"Dostawca"_s, u"Odbiorca"_s});
            for (int i = 200; i < kClients; ++i) {
                const auto& model = dice.pick(clients);
                writer.insert({u"%1 %2"_s.arg(model.name).arg(i), u"K%1"_s.arg(i),
                               u"%1-%2"_s.arg(500 + i % 400).arg(i, 6, 10, QChar(u'0')), u"Miasto %1"_s.arg(i % 97),
                               u"Ulica %1"_s.arg(i % 53), QString::number(i % 120), u"Nie"_s, u"Tak"_s});
            }
        }
        if (offers) {
            tarn::storetool::RowWriter writer(file, u"oferty"_s,
                                              {u"dt"_s, u"z_dnia"_s, u"na_dzien"_s, u"autor"_s, u"id_autora"_s,
                                               u"temat_oferty"_s, u"pracownik"_s, u"id_pracownika"_s, u"id_klienta"_s,
                                               u"nazwa_klienta"_s, u"status"_s});
            const QDate first(2019, 1, 1);
            for (int i = 0; i < kOffers; ++i) {
                const QDate day = first.addDays(i % 2500);
                const auto& owner = dice.pick(staff);
                const auto& client = dice.pick(clients);
                writer.insert({QDateTime(day, QTime(9, 0)), day, day.addDays(14), owner.name, 1, u"Oferta %1"_s.arg(i),
                               owner.name, owner.lp, client.lp, client.name, u"Oczekujące"_s});
            }
        }
        file.exec(u"COMMIT"_s);
    }
    if (!QFile::rename(building, path))
        qFatal("Cannot rename %s", qPrintable(building));
    return path;
}

qint64 fileRawRead(const QString& path, const QString& statement)
{
    const QByteArray file = path.toUtf8();
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = statement.toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    const int columns = sqlite3_column_count(stmt);
    qint64 bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
            bytes += sqlite3_column_bytes(stmt, c);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return bytes;
}

} // namespace tarn::bench
