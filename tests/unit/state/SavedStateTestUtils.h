#pragma once

#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"

namespace fenktest
{
// Runs the message loop (the tests' main thread is JUCE's message thread)
// until done() holds: a host's thread that saves or restores hands its tree
// work to the message thread and waits for it.
template <typename Done>
inline void dispatchMessagesUntil (Done done)
{
    while (! done())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
}

inline juce::MemoryBlock saveState (FenkAudioProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

inline void restoreState (FenkAudioProcessor& p, const juce::MemoryBlock& blob)
{
    p.setStateInformation (blob.getData(), (int) blob.getSize());
}

// A blob around any text: "VC2!", the given length field (text size when
// negative), the text and, when asked, the final zero byte.
inline juce::MemoryBlock blobAround (const juce::String& text, bool finalZero = true, juce::int64 lengthField = -1)
{
    juce::MemoryBlock blob;
    blob.append ("VC2!", 4);
    const auto bytes = text.getNumBytesAsUTF8();
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (lengthField < 0 ? (juce::int64) bytes : lengthField));
    blob.append (&length, 4);
    blob.append (text.toRawUTF8(), bytes);
    if (finalZero)
        blob.append ("", 1);
    return blob;
}

// The tree inside one of our blobs (the blob must be valid).
inline juce::ValueTree treeOf (const juce::MemoryBlock& blob)
{
    const auto* bytes = static_cast<const char*> (blob.getData());
    const auto text = juce::String::fromUTF8 (bytes + 8, (int) blob.getSize() - 9);
    const auto xml = juce::parseXML (text);
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

inline juce::String xmlOf (const juce::ValueTree& tree)
{
    return tree.toXmlString (juce::XmlElement::TextFormat().singleLine());
}

// Puts every parameter at a reproducible position away from its default.
inline void scrambleParameters (FenkAudioProcessor& p, juce::int64 seed)
{
    juce::Random random (seed);
    for (auto* param : p.getParameters())
    {
        float v = random.nextFloat();
        if (std::abs (v - param->getDefaultValue()) < 0.05f)
            v = 1.0f - v;
        param->setValueNotifyingHost (v);
    }
}

inline float plainValue (FenkAudioProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

inline float defaultPlain (FenkAudioProcessor& p, const char* id)
{
    auto* param = p.parameters.getParameter (id);
    return param->convertFrom0to1 (param->getDefaultValue());
}
// Two full states hold the same sound: equal root properties, equal
// parameter values and equivalent child trees (order aside).
inline ::testing::AssertionResult sameSound (const juce::ValueTree& a, const juce::ValueTree& b)
{
    for (const auto& [x, y] : { std::pair { a, b }, std::pair { b, a } })
        for (int i = 0; i < x.getNumProperties(); ++i)
        {
            const auto key = x.getPropertyName (i);
            if (! y.hasProperty (key) || y.getProperty (key) != x.getProperty (key))
                return ::testing::AssertionFailure() << "property " << key.toString();
        }
    for (const auto& [x, y] : { std::pair { a, b }, std::pair { b, a } })
        for (const auto& child : x)
        {
            if (child.hasType ("PARAM"))
            {
                const auto other = y.getChildWithProperty ("id", child.getProperty ("id"));
                if (std::abs ((double) other.getProperty ("value") - (double) child.getProperty ("value")) > 1.0e-6)
                    return ::testing::AssertionFailure() << "param " << child.getProperty ("id").toString();
                continue;
            }
            if (! child.isEquivalentTo (y.getChildWithName (child.getType())))
                return ::testing::AssertionFailure() << "child " << child.getType().toString();
        }
    return ::testing::AssertionSuccess();
}

} // namespace fenktest
