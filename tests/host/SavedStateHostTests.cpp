#include "helpers/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <filesystem>
#include <memory>

namespace
{
/** An instance of the built bundle, created as a VST 3 host creates one. */
std::unique_ptr<juce::AudioPluginInstance> createHostedInstance()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    const auto bundle = std::filesystem::weakly_canonical (QUENFOLD_VST3_BUNDLE).string();
    format.findAllTypesForFile (types, juce::String (bundle));

    if (types.size() != 1)
    {
        ADD_FAILURE() << types.size() << " plug-ins found in " << bundle;
        return nullptr;
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);

    if (instance == nullptr)
        ADD_FAILURE() << error;

    return instance;
}

juce::StringArray textsOf (juce::AudioPluginInstance& instance)
{
    juce::StringArray texts;

    for (auto* parameter : instance.getParameters())
        texts.add (parameter->getName (100) + ": " + parameter->getCurrentValueAsText());

    return texts;
}

juce::AudioProcessorParameter& parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return *parameter;

    throw std::runtime_error ("no parameter named " + name.toStdString());
}
} // namespace

// A host stores one instance's settings with its document and gives them to another.
TEST (SavedStateInHost, SecondInstanceShowsTheSameTextsAfterLoading)
{
    auto first = createHostedInstance();
    auto second = createHostedInstance();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    const std::pair<const char*, float> edits[] {
        { "position", 1.0f }, { "polarity", 1.0f },  { "order", 1.0f },    { "live mode", 1.0f },
        { "xover 1", 0.0f },  { "slew", 0.8f },      { "width", 0.25f },   { "hp", 0.3f },
        { "eq peak", 0.2f },  { "attack", 0.65f },   { "output", 0.55f },  { "low-comp detection power", 0.75f },
    };

    for (const auto& [name, normalised] : edits)
        parameterNamed (*first, name).setValueNotifyingHost (normalised);

    deliverPendingMessages();
    const auto fresh = textsOf (*second);
    const auto edited = textsOf (*first);
    ASSERT_NE (edited, fresh);
    EXPECT_EQ (parameterNamed (*first, "xover 1").getCurrentValueAsText(), "off");

    juce::MemoryBlock state;
    first->getStateInformation (state);
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    deliverPendingMessages();

    EXPECT_EQ (textsOf (*second), edited);
    EXPECT_EQ (textsOf (*first), edited);

    juce::MemoryBlock stateOfSecond;
    second->getStateInformation (stateOfSecond);
    EXPECT_EQ (stateOfSecond, state);
}
