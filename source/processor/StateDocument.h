#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The saved form of the parameter tree: the tree as a single-line XML document
    with "version" = 1, in JUCE's binary wrapping ("VC2!", a little-endian text
    length, the UTF-8 text and a zero byte).

    Reading is deliberately stricter than JUCE's own XML parser, which accepts
    documents that were cut off in the middle: a host that hands back a damaged
    block must never reset the user's settings. The functions here touch no
    processor state, so a fuzzer can drive them directly.
*/
class StateDocument
{
public:
    /** The value of the root's "version" attribute that every save writes. */
    static constexpr int version = 1;

    /** Replaces destData with the byte form of a tree; an invalid tree leaves
        destData as it was.
    */
    static void write (const juce::ValueTree& tree, juce::MemoryBlock& destData);

    /** Returns the document held by a block, or nothing when the block is too
        short, lacks the magic number, has a length of zero or less, holds text
        that is not valid UTF-8 or not one complete XML document, has a root
        tag other than stateType (letter case ignored), or has an element that
        names an attribute twice. A length larger than
        the data present is cut to the data; the text ends at its first zero byte.
    */
    static std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes,
                                                   const juce::Identifier& stateType);

    /** True when text holds exactly one element, properly closed, with every
        start tag matched by its end tag and nothing but white space, comments
        and processing instructions around it.
    */
    static bool isCompleteDocument (juce::String::CharPointerType text);

    /** True when text is a decimal number (surrounding white space allowed)
        whose value is finite as a 32-bit float. "nan", "inf", "" and "1x" are not.
    */
    static bool isFiniteNumber (const juce::String& text);

    /** Turns a document into a tree for the parameters, giving every child
        whose "id" names a parameter a usable "value": one that is missing or
        not a finite number becomes the parameter's default. Other children
        stay as they are.
    */
    static juce::ValueTree toTree (const juce::XmlElement& document,
                                   const juce::AudioProcessorValueTreeState& parameters);
};
