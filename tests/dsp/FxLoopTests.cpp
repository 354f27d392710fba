#include "helpers/AudioTestSignals.h"
#include "helpers/PreparedProcessor.h"

#include <gtest/gtest.h>

using namespace testsignals;

namespace
{
double decibelsToGain (double dB) { return std::pow (10.0, dB / 20.0); }
using Layout = PreparedProcessor::Layout;
using MainInput = PreparedProcessor::MainInput;
} // namespace

TEST (FxLoop, SendCarriesTheMainInputAtItsLevel)
{
    // The send is taken at the input, before the stereo stage.
    auto fixture = PreparedProcessor::withSectionBypassed ({ { "fxLoopSendDB", -6.0f }, { "width", 0.0f } });

    const auto left = noise (512, 0.5, 1);
    const auto right = noise (512, 0.5, 2);
    const auto out = fixture.run ({ left, right, Signal (512, 0.0), Signal (512, 0.0) });

    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_NEAR (out[2][i], left[i] * decibelsToGain (-6.0), 1e-12) << i;
        ASSERT_NEAR (out[3][i], right[i] * decibelsToGain (-6.0), 1e-12) << i;
    }
}

// The return shares buffer channels with the send: the mix must use the host's return,
// not the send just written over it.
TEST (FxLoop, ReturnIsMixedByFxLoopMix)
{
    for (float mix : { 0.0f, 0.25f, 1.0f })
    {
        auto fixture = PreparedProcessor::withSectionBypassed ({ { "fxLoopMix", mix }, { "fxLoopReturnDB", 6.0f } });

        const auto main = noise (512, 0.5, 3);
        const auto returned = noise (512, 0.5, 4);
        const auto out = fixture.run ({ main, main, returned, returned });

        for (size_t i = 0; i < main.size(); ++i)
        {
            const auto expected = (1.0 - mix) * main[i] + mix * returned[i] * decibelsToGain (6.0);
            ASSERT_NEAR (out[0][i], expected, 1e-12) << "mix " << mix << " sample " << i;
            ASSERT_NEAR (out[2][i], main[i], 1e-12) << "mix " << mix << " sample " << i;
        }
    }
}

// At the end, the loop follows the section: the send carries the processed signal and the
// return, not delayed, meets the main signal after the section's latency.
TEST (FxLoop, AtTheEndTheLoopFollowsTheSection)
{
    auto fixture = PreparedProcessor::withSectionBypassed ({ { "fxLoopPosition", 1.0f }, { "fxLoopMix", 0.5f } }, 48000.0);

    const auto main = noise (1024, 0.5, 5);
    const auto returned = noise (1024, 0.5, 6);
    const auto out = fixture.run ({ main, main, returned, returned });

    for (size_t i = 49; i < main.size(); ++i)
    {
        ASSERT_NEAR (out[2][i], main[i - 49], 1e-12) << i; // send: the delayed dry path
        ASSERT_NEAR (out[0][i], 0.5 * main[i - 49] + 0.5 * returned[i], 1e-12) << i;
    }
}

TEST (FxLoop, DisabledReturnLeavesTheMainSignalAlone)
{
    auto fixture = PreparedProcessor::withSectionBypassed ({ { "fxLoopMix", 1.0f }, { "fxLoopSendDB", 3.0f } },
                                                           96000.0, 256, Layout { MainInput::stereo, true, false });

    const auto main = noise (512, 0.5, 7);
    const auto out = fixture.run ({ main, main });

    EXPECT_EQ (out[0], main);
    for (size_t i = 0; i < main.size(); ++i)
        ASSERT_NEAR (out[2][i], main[i] * decibelsToGain (3.0), 1e-12) << i;
}

TEST (FxLoop, DisabledSendStillMixesTheReturn)
{
    auto fixture = PreparedProcessor::withSectionBypassed ({ { "fxLoopMix", 1.0f } }, 96000.0, 256, Layout { MainInput::stereo, false, true });

    const auto main = noise (512, 0.5, 8);
    const auto returned = noise (512, 0.5, 9);
    const auto out = fixture.run ({ main, main, returned, returned });
    EXPECT_EQ (out[0], returned);
}

// Mono main input: buffer channel 1 is the return's left input; the main output still gets
// the input on both channels and the mix still gets the host's return.
TEST (FxLoop, MonoInputWithStereoReturn)
{
    for (float mix : { 0.0f, 1.0f })
    {
        auto fixture = PreparedProcessor::withSectionBypassed ({ { "fxLoopMix", mix } }, 96000.0, 256, Layout { MainInput::mono, true, true });
        ASSERT_EQ (fixture.bufferChannels(), 4);

        const auto main = noise (512, 0.5, 10);
        const auto returnLeft = noise (512, 0.5, 11);
        const auto returnRight = noise (512, 0.5, 12);
        const auto out = fixture.run ({ main, returnLeft, returnRight });

        EXPECT_EQ (out[0], mix == 0.0f ? main : returnLeft) << "mix " << mix;
        EXPECT_EQ (out[1], mix == 0.0f ? main : returnRight) << "mix " << mix;
        EXPECT_EQ (out[2], main) << "mix " << mix;
        EXPECT_EQ (out[3], main) << "mix " << mix;
    }
}
