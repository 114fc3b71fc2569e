#pragma once

#include <juce_core/juce_core.h>

// A text the message thread writes while the host's save thread may be
// reading it (an MSEG curve, a drawn cycle's model). A juce::String copied
// on one thread while another assigns it can take a reference to a string
// that is being freed, so every read copies and every write assigns under a
// lock. Only the message thread and the save thread use it, never the
// audio thread.
class FenkGuardedText
{
public:
    FenkGuardedText() = default;
    FenkGuardedText (const FenkGuardedText& other) : text (other.get()) {}

    FenkGuardedText& operator= (const FenkGuardedText& other)
    {
        if (this != &other)
            set (other.get());
        return *this;
    }
    FenkGuardedText& operator= (const juce::String& newText)
    {
        set (newText);
        return *this;
    }

    juce::String get() const
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        return text;
    }
    operator juce::String() const { return get(); }

    void set (juce::String newText)
    {
        {
            const juce::SpinLock::ScopedLockType sl (lock);
            std::swap (text, newText);
        }
        // The old text is released here, outside the lock.
    }
    void clear() { set ({}); }

    bool isEmpty() const { return get().isEmpty(); }
    bool isNotEmpty() const { return ! isEmpty(); }

    bool operator== (const juce::String& other) const { return get() == other; }
    bool operator== (const char* other) const { return get() == other; }
    bool operator== (const FenkGuardedText& other) const { return get() == other.get(); }
    template <typename T> bool operator!= (const T& other) const { return ! (*this == other); }

private:
    mutable juce::SpinLock lock;
    juce::String text;
};
