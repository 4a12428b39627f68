#pragma once

#include <QString>

namespace tarn::storetool {

class Dice;

/// Rich-text bodies of the generated rows, as the windows' rich edits store them.
namespace demo {
/// A task's description: the fault, a contact person, sometimes a remark (a few lines).
QString taskNote(Dice& dice);
/// A longer task description of about 1 KB of markup, as a detailed order reads.
QString detailedTaskNote(Dice& dice);
/// What was done on a task: work, materials, time.
QString realisationNote(Dice& dice);
/// An offer's description: subject, price, terms.
QString offerDescription(Dice& dice, const QString& subject);
} // namespace demo

} // namespace tarn::storetool
