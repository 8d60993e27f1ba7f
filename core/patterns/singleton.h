#pragma once

#include <memory>

namespace Rolvand::Scripts::Others {

// A plain object made once, on first read of Instance, and kept for the rest of the process.
//
// Requirements:
// - Instance is made only through a parameterless constructor that is not public (T befriends Singleton<T>).
//   A T whose parameterless constructor is public is taken to be made by its users and never by Instance,
//   which then returns null every time.
// - No lock: the first read is meant for the main thread.
template <class T>
class Singleton {
public:
    static T* Instance()
    {
        if (!_instance)
            _instance = CreateInstance();
        return _instance.get();
    }

protected:
    Singleton() = default;

private:
    static std::unique_ptr<T> CreateInstance()
    {
        if constexpr (std::is_default_constructible_v<T>)
            return nullptr;
        else if constexpr (requires { new T(); })
            return std::unique_ptr<T>(new T());
        else
            return nullptr;
    }

    static inline std::unique_ptr<T> _instance;
};

}  // namespace Rolvand::Scripts::Others
