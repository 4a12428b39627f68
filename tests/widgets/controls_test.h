/*
 * Declares the slots that QTest::qExec() finds through the meta-object and calls in the order
 * written here. A slot whose name ends in _data runs first and fills a table for the slot of the
 * same name without the suffix, which then runs once per row. The others run once.
 */
#pragma once

#include <QObject>

class ControlsTest : public QObject
{
    Q_OBJECT
private slots:
    void dbTextShowsFieldText_data();
    void dbTextShowsFieldText();
    void typingRefused_data();
    void typingRefused();
    void typingWritten_data();
    void typingWritten();
    void unfinishedDateIsNotWritten();
    void dateEditKeepsTimeOfDayAcrossClockChange();
    void keyDownComesFirst();
    void fixedListShowsOnlyItems();
    void lookupKeepsListOnFieldRow();
    void lookupChoiceMovesListToChosenRow();
    void lookupChoiceRefusedWhileBrowsing();
    void richEditRoundTrip();
    void richEditUntouchedWhileBrowsing();
    void richEditClearField();
    void enterThatStartsEditingTypesNothing();
    void typedValueWrittenWithRow_data();
    void typedValueWrittenWithRow();
    void badTypedValueStopsPost_data();
    void badTypedValueStopsPost();
    void pendingTextFollowsSourceToAnotherRecordSet();
    void wholeNumberTyping_data();
    void wholeNumberTyping();
    void richEditKeepsWhatItCannotShow_data();
    void richEditKeepsWhatItCannotShow();
};
