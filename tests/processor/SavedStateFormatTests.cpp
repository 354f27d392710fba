/*
 * Fixes the exact bytes getStateInformation writes, and checks that save, load and save again
 * reproduces them. A block is a four-byte tag, a little-endian 32-bit length, the XML text and a
 * trailing zero byte. The text is one line: a declaration, a versioned root and one PARAM element
 * per parameter, ordered by id.
 */
#include "helpers/SavedStateBlocks.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace SavedStateBlocks;

namespace
{
// The children of a new instance: ascending id order, capitals before small letters.
const char* const idsInSavedOrder[] {
    "dynAdaptability", "dynAttackTime", "dynBandLink", "dynCompensation", "dynCrossover1",
    "dynCrossover2", "dynDriveDB", "dynHighCompOffset", "dynHighCompPower", "dynKneeDB",
    "dynLowCompOffset", "dynLowCompPower", "dynLowerThreshold", "dynMakeupDB", "dynMix",
    "dynNegMix", "dynRatio", "dynReleaseTime", "dynResponsePower", "dynSagTime", "dynSlew",
    "dynSmoothTime", "dynStereoLink", "dynThreshold", "dynThreshold2", "dynTransientTime",
    "dynVariMuMult", "eqFreq", "eqPeakDB", "eqPosition", "eqQ", "eqTiltDB", "filterAndDynByp",
    "fxLoopMix", "fxLoopPosition", "fxLoopReturnDB", "fxLoopSendDB", "hpFreq", "hpQ", "liveMode",
    "lpFreq", "lpQ", "outputDB", "pan", "polarity", "stereoOrder", "volumeLinear", "width",
};

// Builds the value byte by byte, so the result does not depend on the host's byte order or on
// alignment.
std::uint32_t littleEndianAt (const juce::MemoryBlock& block, size_t offset)
{
    const auto* bytes = static_cast<const unsigned char*> (block.getData()) + offset;
    return static_cast<std::uint32_t> (bytes[0]) | static_cast<std::uint32_t> (bytes[1]) << 8
         | static_cast<std::uint32_t> (bytes[2]) << 16 | static_cast<std::uint32_t> (bytes[3]) << 24;
}
} // namespace

TEST (SavedStateFormat, NewInstanceWritesTheExactByteForm)
{
    ChannelAudioProcessor processor;

    // Whatever the destination held before is replaced, not appended to.
    juce::MemoryBlock block (5000);
    // A large block filled with 0xaa makes any leftover or appended bytes show up in the size and
    // content checks.
    block.fillWith (0xaa);
    processor.getStateInformation (block);

    // Nine bytes are the tag, the length field and the closing zero, so anything larger carries
    // text.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (block.getData(), "VC2!", 4), 0);
    // The length field counts only the text, excluding the tag, the field itself and the trailing
    // zero.
    EXPECT_EQ (littleEndianAt (block, 4), block.getSize() - 9);
    EXPECT_EQ (static_cast<const char*> (block.getData())[block.getSize() - 1], 0);
    // Saving into a dirty block must give the same bytes as the helper's fresh save.
    EXPECT_EQ (block, save (processor));

    const auto text = textOf (block);
    const std::string head = R"(<?xml version="1.0" encoding="UTF-8"?> <QuenfoldParameters version="1">)";
    const std::string tail = R"(<PARAM id="width" value="1.0"/></QuenfoldParameters>)";
    EXPECT_EQ (text.substr (0, head.size()), head);
    ASSERT_GE (text.size(), tail.size());
    EXPECT_EQ (text.substr (text.size() - tail.size()), tail);
    // No line breaks or tabs: the whole document is written on one line with single spaces.
    EXPECT_EQ (text.find_first_of ("\r\n\t"), std::string::npos);

    // One empty PARAM element per parameter, "id" before "value", nothing between them.
    auto xml = juce::parseXML (juce::String (text));
    ASSERT_NE (xml, nullptr);
    // 48 is the size of idsInSavedOrder, which the loop below indexes by child position.
    ASSERT_EQ (xml->getNumChildElements(), 48);

    std::string expected = head;
    auto index = 0;

    for (auto* child : xml->getChildIterator())
    {
        const auto* id = idsInSavedOrder[index++];
        SCOPED_TRACE (id);
        EXPECT_TRUE (child->hasTagName ("PARAM"));
        EXPECT_EQ (child->getNumAttributes(), 2);
        EXPECT_EQ (child->getStringAttribute ("id"), id);
        // Compared as float because the parameter holds a float while the attribute is parsed as a
        // double.
        EXPECT_EQ (static_cast<float> (child->getDoubleAttribute ("value")), defaultOf (processor, id));

        // Rebuilding the text from each child's own value string shows that nothing but these
        // elements lies between the head and the closing tag.
        expected += std::string (R"(<PARAM id=")") + id + R"(" value=")"
                  + child->getStringAttribute ("value").toStdString() + R"("/>)";
    }

    EXPECT_EQ (text, expected + "</QuenfoldParameters>");
}

TEST (SavedStateFormat, RoundTripRestoresEverySettingAndSavesTheSameBytes)
{
    ChannelAudioProcessor processor;
    applyEditedSettings (processor);
    // Every edited setting is confirmed to differ from its default, so defaults alone cannot
    // satisfy the round trip.
    const auto edited = valuesOf (processor);

    for (const auto& [id, value] : editedSettings())
        EXPECT_NE (valueOf (processor, id), defaultOf (processor, id)) << id;

    const auto first = save (processor);
    // At least one value is written with a negative exponent, so that spelling is part of the byte
    // form being round-tripped.
    EXPECT_NE (textOf (first).find ("e-"), std::string::npos) << "the tiny tilt should be written with an exponent";

    // Move every setting somewhere else, then restore.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (0.37f);

    // 0.37 is a normalised position; this guards against it happening to reproduce the edited
    // values.
    ASSERT_NE (valuesOf (processor), edited);

    load (processor, first);
    EXPECT_EQ (valuesOf (processor), edited);
    // After a load, the next save must give identical bytes, not only equal values.
    EXPECT_EQ (save (processor), first);

    // A second instance that loads the block saves it unchanged too.
    ChannelAudioProcessor other;
    load (other, first);
    EXPECT_EQ (valuesOf (other), edited);
    EXPECT_EQ (save (other), first);
}
