#pragma once

#include "data_error.h"

#include <QString>
#include <functional>

namespace tarn::testsupport {

/// The message of the DataError the action throws; empty when it throws none.
inline QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const data::DataError& e) {
        return e.message();
    }
    return {};
}

} // namespace tarn::testsupport
