/*
 * Declares a notification link in which observers are attached by reference and Update receives
 * the observable.
 */
#pragma once

namespace Pelmora::Core::Patterns::Behavioral {

// Declared early because the two interfaces refer to each other.
template <class T>
class IObservable;

template <class T>
class IObserver {
public:
    virtual ~IObserver() = default;
    virtual void Update(IObservable<T>& observable) = 0;
};

template <class T>
class IObservable {
public:
    virtual ~IObservable() = default;
    virtual void Attach(IObserver<T>& observer) = 0;
    virtual void Detach(IObserver<T>& observer) = 0;
    virtual void Notify() = 0;
};

}  // namespace Pelmora::Core::Patterns::Behavioral
