#include "processor/StateDocument.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using Cursor = juce::String::CharPointerType;

// "VC2!" read as a little-endian 32-bit integer: the mark JUCE puts before XML it wraps.
constexpr juce::uint32 xmlMagic = 0x21324356;
constexpr int headerSize = 8;

const juce::Identifier idKey ("id");
const juce::Identifier valueKey ("value");

bool startsWith (Cursor p, const char* prefix)
{
    return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (prefix),
                                                  static_cast<int> (std::strlen (prefix))) == 0;
}

/** Moves p past an opening of the given size and then past the next occurrence
    of terminator; false when the text ends first.
*/
bool skipPast (Cursor& p, int openingSize, const char* terminator)
{
    p += openingSize;
    const auto index = p.indexOf (juce::CharPointer_ASCII (terminator));

    if (index < 0)
        return false;

    p += index + static_cast<int> (std::strlen (terminator));
    return true;
}

/** Moves p past a declaration such as <!DOCTYPE ...>, whose brackets may nest. */
bool skipDeclaration (Cursor& p)
{
    for (int depth = 0;;)
    {
        const auto c = p.getAndAdvance();

        if (c == 0)
            return false;
        if (c == '<')
            ++depth;
        else if (c == '>' && --depth == 0)
            return true;
    }
}

juce::String readTagName (Cursor& p)
{
    const auto start = p;

    while (! p.isEmpty() && ! p.isWhitespace() && *p != '/' && *p != '>' && *p != '<')
        ++p;

    return { start, p };
}

/** Moves p past the attributes of a start tag. Returns 0 when the text ends
    inside the tag, '>' for a tag that opens content, '/' for an empty element.
*/
juce::juce_wchar skipToEndOfStartTag (Cursor& p)
{
    for (;;)
    {
        const auto c = *p;

        if (c == 0 || c == '<')
            return 0;

        if (c == '"' || c == '\'')
        {
            ++p;

            while (*p != c)
                if (p.getAndAdvance() == 0)
                    return 0;

            ++p;
            continue;
        }

        if (c == '/' && p[1] == '>')
        {
            p += 2;
            return '/';
        }

        ++p;

        if (c == '>')
            return '>';
    }
}
/** True when an element, or one inside it, names an attribute twice. XML forbids
    it, but JUCE's parser keeps both and the value tree would then save a value
    the parameter does not hold.
*/
bool repeatsAnAttribute (const juce::XmlElement& element)
{
    const auto numAttributes = element.getNumAttributes();

    for (int i = 1; i < numAttributes; ++i)
        for (int j = 0; j < i; ++j)
            if (element.getAttributeName (i) == element.getAttributeName (j))
                return true;

    for (const auto* child : element.getChildIterator())
        if (repeatsAnAttribute (*child))
            return true;

    return false;
}
} // namespace

void StateDocument::write (const juce::ValueTree& tree, juce::MemoryBlock& destData)
{
    if (auto xml = tree.createXml())
    {
        xml->setAttribute ("version", version);
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
    }
}

std::unique_ptr<juce::XmlElement> StateDocument::read (const void* data, int sizeInBytes,
                                                       const juce::Identifier& stateType)
{
    if (data == nullptr || sizeInBytes <= headerSize)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != xmlMagic)
        return {};

    const auto length = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (length <= 0)
        return {};

    const auto* text = bytes + headerSize;
    auto textSize = std::min (length, sizeInBytes - headerSize);

    if (const auto* zero = std::memchr (text, 0, static_cast<size_t> (textSize)))
        textSize = static_cast<int> (static_cast<const char*> (zero) - text);

    // Checked first: JUCE's converter reads past the end of a cut multi-byte sequence.
    if (textSize == 0 || ! juce::CharPointer_UTF8::isValidString (text, textSize))
        return {};

    const auto documentText = juce::String::fromUTF8 (text, textSize);

    if (! isCompleteDocument (documentText.getCharPointer()))
        return {};

    auto document = juce::parseXML (documentText);

    if (document == nullptr || ! document->getTagName().equalsIgnoreCase (stateType.toString()))
        return {};

    if (repeatsAnAttribute (*document))
        return {};

    return document;
}

bool StateDocument::isCompleteDocument (juce::String::CharPointerType p)
{
    std::vector<juce::String> openTags;
    auto rootClosed = false;

    for (;;)
    {
        const auto c = *p;

        if (c == 0)
            return rootClosed;

        if (c != '<')
        {
            // Character data belongs inside the root; around it only white space.
            if (openTags.empty() && ! p.isWhitespace())
                return false;

            ++p;
            continue;
        }

        if (startsWith (p, "<!--"))
        {
            if (! skipPast (p, 4, "-->"))
                return false;
        }
        else if (startsWith (p, "<?"))
        {
            if (! skipPast (p, 2, "?>"))
                return false;
        }
        else if (startsWith (p, "<![CDATA["))
        {
            if (openTags.empty() || ! skipPast (p, 9, "]]>"))
                return false;
        }
        else if (startsWith (p, "<!"))
        {
            if (rootClosed || ! openTags.empty() || ! skipDeclaration (p))
                return false;
        }
        else if (startsWith (p, "</"))
        {
            p += 2;
            const auto name = readTagName (p);
            p.incrementToEndOfWhitespace();

            if (*p != '>' || openTags.empty() || openTags.back() != name)
                return false;

            ++p;
            openTags.pop_back();
            rootClosed = openTags.empty();
        }
        else
        {
            if (rootClosed)
                return false; // a second root element

            const auto name = readTagName (++p);

            if (name.isEmpty())
                return false;

            const auto end = skipToEndOfStartTag (p);

            if (end == 0)
                return false;

            if (end == '>')
                openTags.push_back (name);
            else
                rootClosed = openTags.empty();
        }
    }
}

bool StateDocument::isFiniteNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    auto p = trimmed.getCharPointer();
    auto digits = 0;

    if (*p == '+' || *p == '-')
        ++p;

    for (; p.isDigit(); ++p)
        ++digits;

    if (*p == '.')
        for (++p; p.isDigit(); ++p)
            ++digits;

    if (digits == 0)
        return false;

    if (*p == 'e' || *p == 'E')
    {
        ++p;

        if (*p == '+' || *p == '-')
            ++p;

        if (! p.isDigit())
            return false;

        while (p.isDigit())
            ++p;
    }

    // The parameters read the text the way juce::var does, as a double cut to float.
    return p.isEmpty() && std::isfinite (trimmed.getFloatValue());
}

juce::ValueTree StateDocument::toTree (const juce::XmlElement& document,
                                      const juce::AudioProcessorValueTreeState& parameters)
{
    auto tree = juce::ValueTree::fromXml (document);

    for (auto child : tree)
    {
        const auto* parameter = parameters.getParameter (child.getProperty (idKey).toString());

        if (parameter == nullptr)
            continue;

        // juce::var reads "nan" and "inf" as such and any other text as 0.
        const auto* stored = child.getPropertyPointer (valueKey);

        if (stored == nullptr || ! isFiniteNumber (stored->toString()))
            child.setProperty (valueKey, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
    }

    return tree;
}
