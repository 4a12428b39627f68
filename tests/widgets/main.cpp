/*
 * Runs both test objects under one QApplication and returns their summed failures, so zero means
 * everything passed.
 */
#include "controls_test.h"
#include "grid_test.h"

#include <QApplication>
#include <QTest>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failed = 0;
    {
        ControlsTest controls;
        failed += QTest::qExec(&controls, argc, argv);
    }
    {
        GridTest grid;
        failed += QTest::qExec(&grid, argc, argv);
    }
    return failed;
}
