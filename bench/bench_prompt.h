#pragma once

#include "prompt.h"

#include <QStringList>

namespace tarn::bench {

/// Errors end the case instead of waiting for a box nobody answers.
class BenchPrompt final : public session::Prompt
{
public:
    void error(const QString& message) override { errors << message; }
    void information(const QString&, const QString&) override {}
    bool confirm(const QString&, const QString&) override { return false; }
    int exec(QDialog&) override { return 0; }
    QStringList errors;
};

} // namespace tarn::bench
