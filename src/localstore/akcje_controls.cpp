#include "akcje_controls.h"

#include "action_controls.h"
#include "guard.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace tarn::localstore {

namespace {

framework::SpeedButton* button(QWidget* host, const QString& name, const QRect& at)
{
    auto* b = new framework::SpeedButton(host);
    b->setObjectName(name);
    b->setGeometry(at);
    b->setVisible(false);
    return b;
}

QTableView* grid(QWidget* host, const QString& name, const QRect& at, LocalRowsModel* model)
{
    auto* g = new QTableView(host);
    g->setObjectName(name);
    g->setGeometry(at);
    g->setModel(model);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setFocusPolicy(Qt::NoFocus);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setDefaultSectionSize(85);
    g->setVisible(false);
    return g;
}

} // namespace

AkcjeControls::AkcjeControls(QWidget* host, std::function<QList<QVariantMap>()> tasks, QString path)
    : QObject(host), m_tasks(std::move(tasks)), m_store(std::move(path))
{
    setObjectName(u"FDConnection1"_s);
    // `a`, `b` and `r` are no columns of `akcje`: their cells stay empty.
    m_byGrid2 = new LocalRowsModel(
        {u"lp"_s, u"nazwisko"_s, u"imie"_s, u"a"_s, u"b"_s, u"r"_s, u"adres"_s, u"seria_a"_s, u"seria_b"_s, u"razem"_s},
        this);
    m_byGrid3 = new LocalRowsModel(
        {u"lp"_s, u"dt"_s, u"nazwisko"_s, u"imie"_s, u"seria_a"_s, u"seria_b"_s, u"razem"_s, u"adres"_s}, this);

    SpeedButton4 = button(host, u"SpeedButton4"_s, {1079, 323, 23, 22});
    SpeedButton5 = button(host, u"SpeedButton5"_s, {1108, 323, 23, 22});
    SpeedButton6 = button(host, u"SpeedButton6"_s, {1079, 295, 23, 22});
    SpeedButton10 = button(host, u"SpeedButton10"_s, {320, 503, 23, 22});
    DBGrid2 = grid(host, u"DBGrid2"_s, {1108, 10, 73, 120}, m_byGrid2);
    DBGrid3 = grid(host, u"DBGrid3"_s, {1108, 136, 93, 120}, m_byGrid3);

    using session::guarded;
    connect(SpeedButton4, &QAbstractButton::clicked, this, guarded([this] { SpeedButton4Click(); }));
    connect(SpeedButton5, &QAbstractButton::clicked, this, guarded([this] { SpeedButton5Click(); }));
    connect(SpeedButton6, &QAbstractButton::clicked, this, guarded([this] { SpeedButton6Click(); }));
    connect(SpeedButton10, &QAbstractButton::clicked, this, guarded([this] { SpeedButton10Click(); }));
}

void AkcjeControls::SpeedButton4Click()
{
    m_store.create();
}

void AkcjeControls::SpeedButton5Click()
{
    m_store.copyTasks(m_tasks ? m_tasks() : QList<QVariantMap>{});
}

void AkcjeControls::SpeedButton6Click()
{
    show(QString::fromLatin1(kAkcjeByName));
}

void AkcjeControls::SpeedButton10Click()
{
    show(QString::fromLatin1(kAkcjeByTotal));
}

void AkcjeControls::show(const QString& statement)
{
    // Both grids show the one query, so both follow the statement last run.
    LocalRows rows = m_store.query(statement);
    m_byGrid2->setRows(rows);
    m_byGrid3->setRows(std::move(rows));
}

} // namespace tarn::localstore
