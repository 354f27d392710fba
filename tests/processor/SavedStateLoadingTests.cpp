/*
 * Checks how setStateInformation treats blocks that differ from a clean save. An accepted document
 * sets each named parameter, resets every other one to its default, and keeps children with
 * unknown ids so the next save writes them back. A rejected block leaves both the values and the
 * next saved bytes exactly as they were. This holds whether the fault is in the header, the
 * length, the XML or the UTF-8. Documents are built with document, framed with wrap, and inspected
 * through rawValuePointers, valuesOf and save.
 */
#include "helpers/SavedStateBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

using namespace SavedStateBlocks;

namespace
{
// A declaration followed by one space, matching the head a save writes, so built documents differ
// from saved ones only where a test means them to.
const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8"?> )";

// rootTag lets a test change only the root name while the version attribute and the rest stay the
// same.
std::string document (const std::string& children, const std::string& rootTag = "QuenfoldParameters")
{
    return declaration + "<" + rootTag + R"( version="1">)" + children + "</" + rootTag + ">";
}

/** The child ids of a saved block, in document order. */
std::vector<std::string> savedIds (ChannelAudioProcessor& processor)
{
    std::vector<std::string> ids;
    // The ids are read from a fresh save, so their order shows how loading left the stored
    // document.
    auto xml = juce::parseXML (juce::String (textOf (save (processor))));

    for (auto* child : xml->getChildIterator())
        ids.push_back (child->getStringAttribute ("id").toStdString());

    return ids;
}

/** Every parameter but those named stands at its default. */
void expectDefaultsExcept (ChannelAudioProcessor& processor, const std::map<std::string, float>& expected)
{
    // Walks every parameter through the member pointers in rawValuePointers, so a parameter that
    // no case names is still checked against its default.
    for (const auto& [id, pointer] : ChannelAudioProcessor::rawValuePointers)
    {
        SCOPED_TRACE (id);
        const auto found = expected.find (id);
        const auto value = (processor.*pointer)->load();

        if (found == expected.end())
            EXPECT_EQ (value, defaultOf (processor, id));
        else
            EXPECT_EQ (value, throughRange (processor, id, found->second));
    }
}

// Catches NaN or infinity left in any parameter after a load.
void expectAllFinite (const ChannelAudioProcessor& processor)
{
    for (auto value : valuesOf (processor))
        EXPECT_TRUE (std::isfinite (value)) << value;
}
} // namespace

//==============================================================================
TEST (SavedStateLoading, PartialDocumentResetsTheRestToDefaultsAndAppendsThem)
{
    ChannelAudioProcessor processor;
    // Editing first makes the reset visible: a parameter the document omits must return to its
    // default, not keep its edited value.
    applyEditedSettings (processor);

    load (processor, wrap (document (R"(<PARAM id="width" value="0.75"/><PARAM id="hpFreq" value="200"/>)")));

    expectDefaultsExcept (processor, { { "width", 0.75f }, { "hpFreq", 200.0f } });

    // The stored children keep their order; the missing ones follow in ascending id order.
    const auto ids = savedIds (processor);
    // 48 children: the two stored ones plus the 46 parameters the document lacked.
    ASSERT_EQ (ids.size(), 48u);
    EXPECT_EQ (ids[0], "width");
    EXPECT_EQ (ids[1], "hpFreq");
    EXPECT_EQ (ids[2], "dynAdaptability");
    EXPECT_TRUE (std::is_sorted (ids.begin() + 2, ids.end()));
}

TEST (SavedStateLoading, ToleratedDocuments)
{
    const std::string width = R"(<PARAM id="width" value="0.75"/>)";

    struct Case
    {
        const char* name;
        std::string text;
        std::map<std::string, float> loaded; // all other parameters at their defaults
        // A substring the next save must contain, showing what the loaded document kept or
        // rewrote.
        std::string nextSaveContains;
    };

    // The root name matches in any case and keeps its spelling. Unknown ids and ids in the wrong
    // case are kept as written and change nothing. Among duplicates, the later one counts. A child
    // without a value loads the default and is written with it. The version is rewritten as 1.
    // Line layout and comments are accepted, as are other number spellings, and pan's spelling is
    // written back as it stood. Out-of-range numbers are clamped, and the clamped value is
    // written.
    const Case cases[] {
        { "root tag in another case", document (width, "quenfoldPARAMETERS"), { { "width", 0.75f } },
          R"(<quenfoldPARAMETERS version="1">)" },
        { "unknown id is kept as it stands", document (R"(<PARAM id="noSuchParameter" value="abc"/>)" + width),
          { { "width", 0.75f } }, R"(<PARAM id="noSuchParameter" value="abc"/>)" },
        { "id in another case names no parameter", document (R"(<PARAM id="Width" value="0.75"/>)"), {},
          R"(<PARAM id="Width" value="0.75"/>)" },
        { "later duplicate wins", document (R"(<PARAM id="width" value="0.3"/>)" + width), { { "width", 0.75f } },
          R"(<PARAM id="width" value="0.75"/>)" },
        { "missing value gives the default", document (R"(<PARAM id="width"/><PARAM id="pan" value="0.2"/>)"),
          { { "pan", 0.2f } }, R"(<PARAM id="width" value="1.0"/>)" },
        { "version 7", declaration + R"(<QuenfoldParameters version="7">)" + width + "</QuenfoldParameters>",
          { { "width", 0.75f } }, R"(<QuenfoldParameters version="1">)" },
        { "no version, no declaration", "<QuenfoldParameters>" + width + "</QuenfoldParameters>",
          { { "width", 0.75f } }, R"(<QuenfoldParameters version="1">)" },
        { "laid out over lines with a comment",
          "<?xml version=\"1.0\"?>\n<!-- kept by hand -->\n<QuenfoldParameters version=\"1\">\n  "
          + width + "\n  <PARAM id=\"pan\" value=\"0.2\" />\n</QuenfoldParameters >\n",
          { { "width", 0.75f }, { "pan", 0.2f } }, R"(<PARAM id="pan" value="0.2"/>)" },
        { "numbers in other spellings", document (R"(<PARAM id="width" value=" 7.5e-1 "/><PARAM id="pan" value="+.2"/>)"),
          { { "width", 0.75f }, { "pan", 0.2f } }, R"(<PARAM id="pan" value="+.2"/>)" },
        { "values outside a range are held to it", document (R"(<PARAM id="width" value="5"/><PARAM id="hpFreq" value="-1e6"/>)"),
          { { "width", 1.0f }, { "hpFreq", 20.0f } }, R"(<PARAM id="width" value="1.0"/>)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh, edited processor per case keeps cases apart and makes the reset to defaults
        // visible.
        ChannelAudioProcessor processor;
        applyEditedSettings (processor);

        load (processor, wrap (c.text));

        expectDefaultsExcept (processor, c.loaded);
        EXPECT_NE (textOf (save (processor)).find (c.nextSaveContains), std::string::npos) << textOf (save (processor));
    }
}

TEST (SavedStateLoading, ValuesThatAreNotFiniteNumbersLoadTheDefault)
{
    // Each text is refused as a number: non-finite words, empty or blank text, junk after a valid
    // prefix, hex, a float overflow such as 1e39, and a doubled sign.
    for (const char* bad : { "nan", "NaN", "-nan", "inf", "-Infinity", "", " ", "abc", "1.5abc", "0x10", "1e39", "--1" })
    {
        SCOPED_TRACE (bad);
        ChannelAudioProcessor processor;
        applyEditedSettings (processor);

        // Width and dynSlew both get the bad text while pan gets a good value, so the document as
        // a whole still loads.
        load (processor, wrap (document (std::string (R"(<PARAM id="width" value=")") + bad
                                         + R"("/><PARAM id="dynSlew" value=")" + bad
                                         + R"("/><PARAM id="pan" value="0.2"/>)")));

        expectDefaultsExcept (processor, { { "pan", 0.2f } });
        expectAllFinite (processor);

        // The next save writes the defaults, not the bad text.
        const auto text = textOf (save (processor));
        EXPECT_NE (text.find (R"(<PARAM id="width" value="1.0"/>)"), std::string::npos) << text;
        EXPECT_EQ (text.find (std::string ("value=\"") + bad + "\""), std::string::npos) << text;
    }
}

//==============================================================================
TEST (SavedStateLoading, RejectedBlocksChangeNothing)
{
    const auto goodText = document (R"(<PARAM id="width" value="0.75"/>)");
    const auto goodLength = static_cast<std::int32_t> (goodText.size());
    // Text that stops inside the root start tag, used once with the original length field and once
    // with a length that matches the cut.
    const auto cutAfterRootTag = declaration + "<QuenfoldParameters";

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };

    // Framing cases cover size, tag and a length field of zero, -1 or the most negative int32. XML
    // cases cover a wrong or prefix-only root name, truncation, unclosed or crossed tags, a
    // repeated attribute, a second root and trailing text. Encoding cases cover a stray 0xff byte
    // and a UTF-8 sequence cut off by the end of the block.
    const Case cases[] {
        { "empty block", {} },
        { "header only", juce::MemoryBlock (wrap (goodText).getData(), 8) },
        { "wrong magic", wrap (goodText, goodLength, "VC2?") },
        { "length zero", wrap (goodText, 0) },
        { "length negative", wrap (goodText, -1) },
        { "length most negative", wrap (goodText, std::numeric_limits<std::int32_t>::min()) },
        { "empty text", wrap ("", 1) },
        { "not XML", wrap ("QuenfoldParameters width=0.75") },
        { "root of another name", wrap (document (R"(<PARAM id="width" value="0.75"/>)", "OtherParameters")) },
        { "root name only a prefix", wrap (document (R"(<PARAM id="width" value="0.75"/>)", "Quenfold")) },
        { "cut after the root tag, length field unchanged",
          juce::MemoryBlock (wrap (goodText).getData(), 8 + cutAfterRootTag.size()) },
        { "cut after the root tag, length field cut", wrap (cutAfterRootTag) },
        { "root never closed", wrap (declaration + R"(<QuenfoldParameters><PARAM id="width" value="0.75"/>)") },
        { "end tag never finished", wrap (declaration + R"(<QuenfoldParameters><PARAM id="width" value="0.75"/></QuenfoldParameters)") },
        { "child never closed", wrap (declaration + R"(<QuenfoldParameters><PARAM id="width" value="0.75"></QuenfoldParameters>)") },
        { "end tags crossed", wrap (declaration + R"(<QuenfoldParameters><PARAM id="width" value="0.75"></QuenfoldParameters></PARAM>)") },
        { "quote never closed", wrap (declaration + R"(<QuenfoldParameters><PARAM id="width" value="0.75/></QuenfoldParameters>)") },
        { "second root element", wrap (goodText + "<QuenfoldParameters/>") },
        { "an attribute named twice", wrap (document (R"(<PARAM id="width" value="abc" value="0.3"/>)")) },
        { "text after the root", wrap (goodText + " trailing") },
        { "invalid UTF-8", wrap (document ("<PARAM id=\"width\" value=\"0.75\xff\"/>")) },
        { "block ends inside a UTF-8 sequence", juce::MemoryBlock (wrap (goodText + "\xe2\x82").getData(), 8 + goodText.size() + 2) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ChannelAudioProcessor processor;
        applyEditedSettings (processor);
        const auto before = valuesOf (processor);
        // Both the values and the saved bytes are taken after editing, so any partial use of a
        // rejected block would show.
        const auto savedBefore = save (processor);

        load (processor, c.block);

        EXPECT_EQ (valuesOf (processor), before);
        // Matching bytes show that a rejected block does not replace the stored document, unknown
        // children included.
        EXPECT_EQ (save (processor), savedBefore);
    }
}

TEST (SavedStateLoading, OnlyACompleteBlockOrOneWithoutItsZeroByteIsAccepted)
{
    ChannelAudioProcessor source;
    applyEditedSettings (source);
    // The source is edited so that an accepted load would be visibly different from the target's
    // defaults.
    const auto block = save (source);
    const auto size = static_cast<int> (block.getSize());
    const auto* bytes = static_cast<const char*> (block.getData());

    ChannelAudioProcessor target;
    const auto untouched = valuesOf (target);

    // Cut the block itself, the length field left as it was.
    for (int length = 0; length < size - 1; ++length)
    {
        // The size passed is shorter while the length field still claims the full text; every cut
        // up to two bytes short of the whole block must be refused.
        target.setStateInformation (bytes, length);
        ASSERT_EQ (valuesOf (target), untouched) << "block cut to " << length << " of " << size << " bytes";
    }

    // Keep the block whole and shorten the length field instead.
    for (std::int32_t length = 1; length < size - 9; ++length)
    {
        // The block keeps its full size while the field claims between 1 and one byte fewer than
        // the real text length.
        auto shortened = block;
        // Overwrites bytes 4 to 7, the length field, with the shorter count.
        shortened.copyFrom (&length, 4, sizeof (length));
        load (target, shortened);
        ASSERT_EQ (valuesOf (target), untouched) << "length field " << length << " of " << size - 9;
    }

    // size - 1 drops only the trailing zero byte; both that and the full size must restore the
    // source's values.
    for (auto length : { size - 1, size })
    {
        ChannelAudioProcessor restored;
        restored.setStateInformation (bytes, length);
        EXPECT_EQ (valuesOf (restored), valuesOf (source)) << "block of " << length << " bytes";
    }
}
