#pragma once

namespace Pelmora::Core::StateModule::Models {

// One step of a StateHandler's sequence.
class IState {
public:
    virtual ~IState() = default;
    // The state has become current.
    virtual void Begin() = 0;
    // The state is being left.
    virtual void Complete() = 0;
};

}  // namespace Pelmora::Core::StateModule::Models
