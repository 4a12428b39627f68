#pragma once
// Placeholder: the engine interface is being written.
namespace tarn::data {
class Engine
{
public:
    virtual ~Engine() = default;
};
} // namespace tarn::data
