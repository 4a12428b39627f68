/*
 * Declares the grid tests for QTest::qExec(), which calls these private slots in order and feeds
 * each _data slot's rows to its partner.
 */
#pragma once

#include <QObject>

class GridTest : public QObject
{
    Q_OBJECT
private slots:
    void modelStaysConsistent();
    void cellText_data();
    void cellText();
    void columnListSurvivesReopen();
    void currentRowFollowsRecordSet();
    void choosingRowMovesRecordSet();
    void ctrlEndReachesLastRowOfLongList();
    void choosingRowDropsUnchangedNewRow();
    void escCancelsPendingRow();
    void ctrlDelete_data();
    void ctrlDelete();
};
