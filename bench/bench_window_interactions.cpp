// Every interaction a user starts in the Task register, Offers and Clients windows, on their largest
// stores (1,000,000 tasks, 1,000,000 offers, 100,000 clients), on the file store and on the server:
// timed from the user's key or click to the first paint of its result, and given as a ratio
// ("ratio") to a raw full read of the window's table in the same run (a COPY on the server).
//
// Names: BM_Window/<window>/<interaction>/<engine>. The server cases run under pg_virtualenv or
// with TARN_BENCH_PG_SERVICE, as the other server cases do.
#include "bench_prompt.h"
#include "bench_register.h"
#include "bench_server.h"
#include "bench_stores.h"

#include "data_error.h"
#include "data_source.h"
#include "db_grid.h"
#include "filter_controls.h"
#include "record_set.h"
#include "session.h"
#include "window_numbers.h"
#include "window_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QPixmap>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <map>
#include <optional>

using namespace Qt::StringLiterals;
namespace s = tarn::session;

namespace {

enum class StoreEngine { File, Server };
enum class WindowKind { TaskRegister, Offers, Clients };
enum class Interaction {
    Open,
    Period,
    SearchCommon,
    SearchRare,
    ConfirmStart,
    ConfirmEnd,
    ConfirmEndWithHistory,
    CtrlEnd,
    ClientPick
};

/// What a window needs and shows: its store, its table and the names of its controls.
struct WindowSetup
{
    int number;
    QString table;
    qint64 rows;
    QString database; ///< the bench database of the same store on the server
    QString editedField;
    QString editButton, confirmButton; ///< object names
    QString searchBy;                  ///< the search-by item of both searches
    QString commonText, rareText;
    bool searchOnEveryKey;
    QString storePath() const
    {
        switch (number) {
        case s::registry::kOffers: return tarn::bench::partiesStorePath(true);
        case s::registry::kClients: return tarn::bench::partiesStorePath(false);
        default: return tarn::bench::taskStorePath(int(rows));
        }
    }
};

WindowSetup setupOf(WindowKind kind)
{
    switch (kind) {
    case WindowKind::TaskRegister:
        return {s::registry::kTaskRegister, u"lista_zadan"_s, 1'000'000, u"tarn_bench_1000000"_s, u"temat"_s,
                u"SpeedButton2"_s, u"SpeedButton4"_s, u"Temat"_s, u"ser"_s, u"wózka widłowego"_s, false};
    case WindowKind::Offers:
        return {s::registry::kOffers, u"oferty"_s, tarn::bench::kOffers, u"tarn_bench_offers"_s, u"temat_oferty"_s,
                u"SpeedButton2"_s, u"SpeedButton4"_s, u"Temat"_s, u"Oferta 1"_s, u"Oferta 99999"_s, true};
    case WindowKind::Clients:
        return {s::registry::kClients, u"klienci"_s, tarn::bench::kClients, u"tarn_bench_clients"_s, u"Ulica"_s,
                u"StaticText2"_s, u"StaticText4"_s, u"Pełna nazwa"_s, u"Hand"_s, u" 99999"_s, false};
    }
    return {};
}

using tarn::bench::BenchPrompt;

/// The windows live in an MDI area as in the program, so that one can open another.
void prepareArea()
{
    static QMdiArea* area = nullptr;
    if (area)
        return;
    QStandardPaths::setTestModeEnabled(true); // the engine setting goes to a settings file of its own
    QCoreApplication::setOrganizationName(u"TarnBench"_s);
    tarn::app::registerWindowFactories();
    area = new QMdiArea;
    area->resize(1280, 900);
    area->show();
    s::registry::setMdiArea(area);
}

/// The raw full read of a table, taken once per run: the better of two reads.
double rawReadMs(StoreEngine engine, const QString& store, const QString& table)
{
    static std::map<QString, double> known;
    const QString key = u"%1|%2|%3"_s.arg(int(engine)).arg(store, table);
    if (const auto it = known.find(key); it != known.end())
        return it->second;
    double best = 1e300;
    for (int i = 0; i < 2; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (engine == StoreEngine::File)
            tarn::bench::fileRawRead(store, u"select * from \"%1\""_s.arg(table));
        else
            tarn::bench::serverRawRead(store, table);
        best = std::min(best, double(clock.nsecsElapsed()) / 1e6);
    }
    known[key] = best;
    return best;
}

/// For the case's lifetime the windows open the window's store on the engine asked for.
class StoreInUse
{
public:
    StoreInUse(StoreEngine engine, const WindowSetup& setup)
    {
        prepareArea();
        const QString path = setup.storePath();
        s::Session session = s::current();
        session.today = setup.number == s::registry::kTaskRegister ? QDate(2024, 7, 8) : QDate(2023, 7, 8);
        QSettings settings;
        if (engine == StoreEngine::File) {
            settings.setValue(u"store/engine"_s, u"sqlite"_s);
            session.storeConnection = tarn::bench::jetConnectionString(path);
            rawMs = rawReadMs(engine, path, setup.table);
        } else {
            const QString service = tarn::bench::serverCopyOf(setup.database, path, setup.table, setup.rows);
            settings.setValue(u"store/engine"_s, u"postgresql"_s);
            settings.setValue(u"store/service"_s, service);
            session.storeConnection = QString::fromLatin1(s::kStoreConnectionString);
            rawMs = rawReadMs(engine, service, setup.table);
        }
        s::setCurrent(session);
        s::setPrompt(&prompt);
    }

    ~StoreInUse()
    {
        for (int number : {s::registry::kTaskRegister, s::registry::kOffers, s::registry::kClients})
            if (QWidget* w = s::registry::openWindow(number))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        s::setPrompt(nullptr);
        QSettings().setValue(u"store/engine"_s, u"sqlite"_s); // the other cases read the file store
    }

    StoreInUse(const StoreInUse&) = delete;
    StoreInUse& operator=(const StoreInUse&) = delete;

    double rawMs = 0;
    BenchPrompt prompt;
};

/// Laid out and painted, as the screen would show it next. Not processEvents(), which would also
/// run the reading the program does between the user's events.
void paint(QWidget* window)
{
    QCoreApplication::sendPostedEvents();
    benchmark::DoNotOptimize(window->grab());
}

template <typename Work>
double secondsOf(Work work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e9;
}

template <typename T>
T* control(QWidget* window, const QString& name)
{
    T* found = window->findChild<T*>(name);
    if (!found)
        throw tarn::data::DataError(u"Brak kontrolki %1"_s.arg(name));
    return found;
}

tarn::data::RecordSet& recordsOf(QWidget* window)
{
    auto* grid = control<tarn::widgets::DBGrid>(window, u"DBGrid1"_s);
    auto* records = grid->dataSource() ? grid->dataSource()->dataSet() : nullptr;
    if (!records || !records->isActive())
        throw tarn::data::DataError(u"Siatka okna nie ma otwartego zbioru danych."_s);
    return *records;
}

QWidget* openWindow(int number)
{
    QWidget* w = s::registry::openOrRaise(number);
    paint(w);
    return w;
}

void closeWindow(QWidget* window)
{
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// Every row of the table in the window's list: a period from long before the first row to long after the last.
void showEveryRow(QWidget* window)
{
    if (auto* from = window->findChild<tarn::framework::DatePicker*>(u"DateTimePicker1"_s)) {
        from->setDate(QDate(2000, 1, 1));
        control<tarn::framework::DatePicker>(window, u"DateTimePicker2"_s)->setDate(QDate(2100, 12, 31));
    }
}

void click(QWidget* window, const QString& name)
{
    QWidget* target = control<QWidget>(window, name);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
}

void runCase(benchmark::State& state, StoreEngine engine, WindowKind kind, Interaction what)
{
    const WindowSetup setup = setupOf(kind);
    try {
        StoreInUse store(engine, setup);
        double total = 0;
        std::map<std::string, double> parts; // seconds per step, for the steps of the client pick
        QWidget* w = what == Interaction::Open ? nullptr : openWindow(setup.number);
        auto* searchEdit = w ? w->findChild<tarn::framework::SearchEdit*>(u"Edit1"_s) : nullptr;
        if (what == Interaction::SearchCommon || what == Interaction::SearchRare) {
            showEveryRow(w);
            auto* searchBy = control<tarn::framework::FilterComboBox>(w, u"ComboBox1"_s);
            searchBy->setCurrentIndexQuietly(searchBy->findText(setup.searchBy));
        }
        if (what == Interaction::ConfirmStart || what == Interaction::ConfirmEnd ||
            what == Interaction::ConfirmEndWithHistory || what == Interaction::CtrlEnd)
            showEveryRow(w);
        // A signed-in user's saves are entered in the change history, in the same transaction.
        std::optional<tarn::bench::RecordingHistory> history;
        if (what == Interaction::ConfirmEndWithHistory)
            history.emplace();
        const QString text = what == Interaction::SearchRare ? setup.rareText : setup.commonText;
        bool secondDay = false;
        int round = 0;
        for (auto _ : state) {
            double seconds = 0;
            switch (what) {
            case Interaction::Open:
                seconds = secondsOf([&] { w = openWindow(setup.number); });
                closeWindow(w);
                w = nullptr;
                break;
            case Interaction::Period: {
                auto* from = control<tarn::framework::DatePicker>(w, u"DateTimePicker1"_s);
                const QDate month = from->date();
                secondDay = !secondDay;
                seconds = secondsOf([&] {
                    from->setDate(QDate(month.year(), month.month(), secondDay ? 2 : 1));
                    paint(w);
                });
                break;
            }
            case Interaction::SearchCommon:
            case Interaction::SearchRare:
                // The list shows what the text but its last letter found; the key typed is the last letter.
                if (setup.searchOnEveryKey) {
                    searchEdit->setText(text.chopped(2));
                    QTest::keyClicks(searchEdit, text.mid(text.size() - 2, 1));
                    seconds = secondsOf([&] {
                        QTest::keyClicks(searchEdit, text.right(1));
                        paint(w);
                    });
                } else {
                    searchEdit->setText(text.chopped(1));
                    QTest::keyClick(searchEdit, Qt::Key_Return);
                    searchEdit->setText(text);
                    seconds = secondsOf([&] {
                        QTest::keyClick(searchEdit, Qt::Key_Return);
                        paint(w);
                    });
                }
                // Not part of the interaction: the rest of the list, read while the program is idle.
                parts["rest"] += secondsOf([&] { recordsOf(w).recordCount(); });
                break;
            case Interaction::ConfirmStart:
            case Interaction::ConfirmEnd:
            case Interaction::ConfirmEndWithHistory: {
                // The user takes seconds to edit: the list has been read to its end meanwhile.
                auto& records = recordsOf(w);
                const int count = records.recordCount();
                const int target = what == Interaction::ConfirmStart ? 5 : count - 5;
                records.setRecNo(target);
                const QVariant key = records.fieldValue(u"lp"_s);
                click(w, setup.editButton);
                records.setFieldValue(setup.editedField, u"Poprawka %1"_s.arg(++round));
                seconds = secondsOf([&] {
                    click(w, setup.confirmButton);
                    paint(w);
                });
                if (records.isEditing() || records.recNo() != target || records.fieldValue(u"lp"_s) != key)
                    state.SkipWithError("Confirm did not save and come back to the same row");
                break;
            }
            case Interaction::CtrlEnd: {
                // Right after the window opened on every row: the list's keys are only partly read.
                closeWindow(w);
                w = openWindow(setup.number);
                showEveryRow(w);
                auto* grid = control<tarn::widgets::DBGrid>(w, u"DBGrid1"_s);
                grid->setFocus();
                seconds = secondsOf([&] {
                    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
                    paint(w);
                });
                auto& records = recordsOf(w);
                if (records.recNo() != records.recordCount())
                    state.SkipWithError("Ctrl+End did not reach the last row");
                break;
            }
            case Interaction::ClientPick: {
                auto& records = recordsOf(w);
                records.setRecNo(3);
                click(w, setup.editButton);
                const QVariant before = records.fieldValue(u"nazwa_klienta"_s);
                QWidget* clients = nullptr;
                const double opening = secondsOf([&] {
                    click(w, setup.number == s::registry::kOffers ? u"SpeedButton5"_s : u"SpeedButton6"_s);
                    clients = s::registry::openWindow(s::registry::kClients);
                    if (clients)
                        paint(clients);
                });
                if (!clients) {
                    state.SkipWithError("the Clients window did not open");
                    break;
                }
                auto* clientsGrid = control<tarn::widgets::DBGrid>(clients, u"DBGrid1"_s);
                const QString movedTo = [&] {
                    auto& list = recordsOf(clients);
                    list.setRecNo(list.recNo() + 1);
                    const QString name = list.fieldText(u"Pelna_nazwa"_s);
                    list.setRecNo(list.recNo() - 1);
                    return name;
                }();
                const double moving = secondsOf([&] {
                    QTest::keyClick(clientsGrid, Qt::Key_Down);
                    paint(clients);
                });
                const double closing = secondsOf([&] {
                    clients->close();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    paint(w);
                });
                parts["open"] += opening;
                parts["move"] += moving;
                parts["close"] += closing;
                seconds = opening + moving + closing;
                if (records.fieldText(u"nazwa_klienta"_s) != movedTo)
                    state.SkipWithError("the picked client was not handed back");
                click(w, u"SpeedButton3"_s); // Anuluj
                benchmark::DoNotOptimize(before);
                break;
            }
            }
            state.SetIterationTime(seconds);
            total += seconds;
        }
        const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["ratio"] = total / iterations * 1000.0 / store.rawMs;
        state.counters["raw_ms"] = store.rawMs;
        for (const auto& [step, sum] : parts) {
            state.counters[step + "_ms"] = sum / iterations * 1000.0;
            if (step != "rest")
                state.counters[step + "_ratio"] = sum / iterations * 1000.0 / store.rawMs;
        }
        if (w && (what != Interaction::Open))
            state.counters["rows"] = recordsOf(w).recordCount();
        if (!store.prompt.errors.isEmpty())
            state.SkipWithError(qPrintable(store.prompt.errors.first()));
    } catch (const tarn::data::DataError& e) {
        state.SkipWithError(e.what());
    }
}

bool registerWindowInteractions()
{
    const std::pair<WindowKind, const char*> windows[] = {
        {WindowKind::TaskRegister, "TaskRegister"}, {WindowKind::Offers, "Offers"}, {WindowKind::Clients, "Clients"}};
    const std::pair<Interaction, const char*> interactions[] = {
        {Interaction::Open, "Open"},
        {Interaction::Period, "Period"},
        {Interaction::SearchCommon, "SearchCommon"},
        {Interaction::SearchRare, "SearchRare"},
        {Interaction::ConfirmStart, "ConfirmNearStart"},
        {Interaction::ConfirmEnd, "ConfirmNearEnd"},
        {Interaction::ConfirmEndWithHistory, "ConfirmNearEndWithHistory"},
        {Interaction::CtrlEnd, "CtrlEnd"},
        {Interaction::ClientPick, "ClientPick"},
    };
    std::vector<std::pair<StoreEngine, const char*>> engines{{StoreEngine::File, "sqlite"}};
    if (tarn::bench::serverConfigured())
        engines.emplace_back(StoreEngine::Server, "postgresql");
    for (const auto& [kind, windowName] : windows) {
        for (const auto& [what, interactionName] : interactions) {
            // The Clients window has no period and picks no client.
            if (kind == WindowKind::Clients && (what == Interaction::Period || what == Interaction::ClientPick))
                continue;
            for (const auto& [engine, engineName] : engines) {
                const std::string name =
                    std::string("BM_Window/") + windowName + "/" + interactionName + "/" + engineName;
                benchmark::RegisterBenchmark(name.c_str(), [engine, kind, what](benchmark::State& state) {
                    runCase(state, engine, kind, what);
                })->UseManualTime()->Unit(benchmark::kMillisecond);
            }
        }
    }
    return true;
}

[[maybe_unused]] const bool registered = registerWindowInteractions();

} // namespace
