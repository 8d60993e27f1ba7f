#pragma once

#include "platform/base/event.h"

namespace Pelmora::Core::UI {

// A model that a UIView shows; it raises OnUpdatedEvent after it has changed.
class IPresentable {
public:
    virtual ~IPresentable() = default;
    virtual platform::Event<>& OnUpdatedEvent() = 0;
};

}  // namespace Pelmora::Core::UI
