#include "helpers/ChannelAudioProcessorEditorInspector.h"
#include "helpers/MessagePump.h"
#include "helpers/SliderDrag.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

namespace
{
/** Counts each parameter's change gestures as a host sees them. */
class GestureCounter : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter (ChannelAudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~GestureCounter() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    int begins (const juce::String& id) const { return count (beginCounts, id); }
    int ends (const juce::String& id) const { return count (endCounts, id); }

    /** True when every parameter's gestures that began have ended. */
    bool allBalanced() const
    {
        for (const auto& [id, n] : beginCounts)
            if (ends (id) != n)
                return false;
        return endCounts.size() <= beginCounts.size();
    }

private:
    static int count (const std::map<juce::String, int>& counts, const juce::String& id)
    {
        const auto found = counts.find (id);
        return found == counts.end() ? 0 : found->second;
    }

    void parameterValueChanged (int, float) override {}

    void parameterGestureChanged (int index, bool starting) override
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index])->getParameterID();
        ++(starting ? beginCounts : endCounts)[id];
    }

    ChannelAudioProcessor& processor;
    std::map<juce::String, int> beginCounts, endCounts;
};

juce::Slider& shownSlider (ChannelAudioProcessorEditor& editor, const juce::String& id)
{
    auto* control = ChannelAudioProcessorEditorInspector (editor).findVisibleControl (id);
    EXPECT_NE (control, nullptr) << id;
    return *control->slider;
}
} // namespace

TEST (EditorCloseSafety, DragGesturesStayBalancedWhenTheControlGoesMidDrag)
{
    enum class Ending { release, rebuild, close };
    struct Case { const char* id; Ending ending; };
    const Case cases[] = {
        { "fxLoopMix", Ending::release }, // the ordinary drag, for reference
        { "fxLoopMix", Ending::rebuild }, // automation switches the layout under the pointer
        { "dynAttackTime", Ending::close }, // the window closes under the pointer
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " / " + juce::String (static_cast<int> (c.ending)));
        ChannelAudioProcessor processor;
        GestureCounter gestures (processor);
        auto editor = std::make_unique<ChannelAudioProcessorEditor> (processor);
        ChannelAudioProcessorEditorInspector inspector (*editor);
        const auto before = processor.parameters.getParameter (c.id)->getValue();

        SliderDrag drag (shownSlider (*editor, c.id));
        drag.moveBy (30.0f, -30.0f);
        EXPECT_EQ (gestures.begins (c.id), 1);
        EXPECT_EQ (gestures.ends (c.id), 0);
        EXPECT_NE (processor.parameters.getParameter (c.id)->getValue(), before) << "the drag moved nothing";

        switch (c.ending)
        {
            case Ending::release:
                drag.release (30.0f, -30.0f);
                setNormalisedParameter (processor, "liveMode", 1.0f);
                inspector.deliverUpdate();
                break;
            case Ending::rebuild:
                setNormalisedParameter (processor, "liveMode", 1.0f);
                inspector.deliverUpdate();
                break;
            case Ending::close:
                editor.reset();
                break;
        }

        EXPECT_EQ (gestures.begins (c.id), 1);
        EXPECT_EQ (gestures.ends (c.id), 1);
        EXPECT_TRUE (gestures.allBalanced());
    }
}

TEST (EditorCloseSafety, DraggingTheLiveModeCellDownReturnsToTheFullLayout)
{
    ChannelAudioProcessor processor;
    GestureCounter gestures (processor);
    setNormalisedParameter (processor, "liveMode", 1.0f);
    ChannelAudioProcessorEditor editor (processor);
    ChannelAudioProcessorEditorInspector inspector (editor);
    ASSERT_EQ (editor.getWidth(), 410);

    // 20 pixels down is the whole range of an on/off cell. The cell is destroyed
    // by the update that follows, while its drag is still under way.
    SliderDrag drag (shownSlider (editor, "liveMode"));
    drag.moveBy (0.0f, 20.0f);
    EXPECT_EQ (processor.liveModeValue->load(), 0.0f);
    EXPECT_EQ (editor.getWidth(), 410) << "never rebuilt inside the slider's own callback";

    inspector.deliverUpdate();
    EXPECT_EQ (editor.getWidth(), 1420);
    EXPECT_EQ (gestures.begins ("liveMode"), 1);
    EXPECT_EQ (gestures.ends ("liveMode"), 1);
}

TEST (EditorCloseSafety, UpdatePendingWhenTheWindowClosesNeverRuns)
{
    ChannelAudioProcessor processor;
    deliverPendingMessages (50);

    for (const auto* id : { "pan", "liveMode" })
    {
        auto editor = std::make_unique<ChannelAudioProcessorEditor> (processor);
        setNormalisedParameter (processor, id, 1.0f);
        ASSERT_TRUE (ChannelAudioProcessorEditorInspector (*editor).isUpdatePending());
        editor.reset();

        // The update's message is still queued; delivering it must not reach the
        // deleted editor (a sanitizer build reports it if it does).
        deliverPendingMessages (50);
    }
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

TEST (EditorCloseSafety, WindowOpensAndClosesWhileAnotherThreadAutomates)
{
    ChannelAudioProcessor processor;
    std::atomic<bool> stop { false };

    // Automation on another thread, "liveMode" included, as a host's audio thread sends it.
    std::thread automation ([&processor, &stop]
    {
        juce::Random random (7);
        const auto& parameters = processor.getParameters();
        while (! stop.load())
        {
            auto* parameter = parameters[random.nextInt (parameters.size())];
            parameter->setValueNotifyingHost (random.nextFloat());
        }
    });

    for (int i = 0; i < 20; ++i)
    {
        ChannelAudioProcessorEditor editor (processor);
        ChannelAudioProcessorEditorInspector (editor).deliverUpdate();
    }

    stop = true;
    automation.join();

    // Updates the closed windows left queued are delivered to nobody.
    deliverPendingMessages (50);
    SUCCEED();
}

TEST (EditorCloseSafety, LiveModeChangedWhileTheWindowOpensIsNotMissed)
{
    // Another thread flips "liveMode" while the window is being built and stops
    // at some point during the build. Whatever value it leaves, the window shows
    // its layout once the pending update has been delivered.
    ChannelAudioProcessor processor;
    auto* liveMode = processor.parameters.getParameter ("liveMode");
    juce::Random random (11);

    for (int i = 0; i < 40; ++i)
    {
        std::atomic<bool> go { false };
        const auto flips = 1 + random.nextInt (400);
        std::thread automation ([liveMode, &go, flips]
        {
            while (! go.load())
                std::this_thread::yield();
            for (int n = 0; n < flips; ++n)
            {
                liveMode->setValueNotifyingHost (n % 2 == 0 ? 1.0f : 0.0f);
                std::this_thread::yield();
            }
        });

        go = true;
        ChannelAudioProcessorEditor editor (processor);
        automation.join();

        ChannelAudioProcessorEditorInspector (editor).deliverUpdate();
        const auto expectedWidth = processor.liveModeValue->load() == 0.0f ? 1420 : 410;
        ASSERT_EQ (editor.getWidth(), expectedWidth) << "attempt " << i << " after " << flips << " flips";
    }
}
